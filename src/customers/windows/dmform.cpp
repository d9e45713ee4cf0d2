/*
 * Searches the customers by category, registration date, address and name, and prints the result
 * as labels, envelopes and similar mailings. The search reopens the shared Go_Query1, which the
 * grid shows. Printing then takes the data module's report data, a template picked from the output
 * list and two position offsets. The offsets are read from the configuration file when the window
 * is built and written back whenever it closes.
 */
#include "customers/windows/dmform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/messages.h"
#include "core/preview/showreport.h"
#include "core/programfolder.h"
#include "core/report/reportdata.h"
#include "core/ui/connectguarded.h"
#include "core/ui/datebox.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/waitcursor.h"
#include "core/ui/namedwidgets.h"
#include "customers/customerprints.h"
#include "customers/directmail.h"
#include "customers/windows/pickers.h"

namespace vimbo::customers {

namespace {

const QString kSection = QStringLiteral("DM_Form");
// Stands for "no date": the date fields use it as their minimum, and the search compares against
// it.
const QDate kBlankDate(1900, 1, 1);

// Each call builds a new object on the same file, so reading at the start and writing at the close
// do not share state.
IniFile configIni() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); }

// The category list fills itself when it opens.
class DropDownCombo : public QComboBox {
  public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override {
        // The callback runs before the base class opens the popup, so the list is already filled
        // when Qt measures and draws it.
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

using ui::button;

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = new ui::DateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumDate(kBlankDate);
    // Qt shows this text in place of the date whenever the date equals the minimum, so 1900-01-01
    // looks like an empty field.
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kBlankDate);
    return d;
}

}  // namespace

TGoGaek_DM_Form::TGoGaek_DM_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TGoGaek_DM_Form"));
    setWindowTitle(QStringLiteral("거래처/고객 DM발송(봉투,스티커)"));
    resize(1100, 680);
    auto* top = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("거래처/고객 DM발송(봉투,스티커)"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() + 3);
    title->setFont(big);
    header->addWidget(title, 1);
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("닫기(F12)"));
    header->addWidget(RzBitBtn2);
    top->addLayout(header);

    auto* search = new QGroupBox(QStringLiteral("[ 자료 검색 조건 ]"), this);
    auto* sg = new QGridLayout(search);
    auto* combo = new DropDownCombo(search);
    combo->beforePopup = [this] { RzComboBox1DropDown(); };
    RzComboBox1 = combo;
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    // Editable, so a category can be typed without opening the list; the search reads the text and
    // not the chosen item.
    RzComboBox1->setEditable(true);
    RzDateTimeEdit1 = dateEdit(search, "RzDateTimeEdit1");
    RzDateTimeEdit2 = dateEdit(search, "RzDateTimeEdit2");
    ui::setSearchDates({RzDateTimeEdit1, RzDateTimeEdit2});
    RzEdit1 = new QLineEdit(search);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit2 = new QLineEdit(search);
    RzEdit2->setObjectName(QStringLiteral("RzEdit2"));
    RzRadioButton1 = new QRadioButton(QStringLiteral("그리고(AND)"), search);
    RzRadioButton1->setObjectName(QStringLiteral("RzRadioButton1"));
    RzRadioButton2 = new QRadioButton(QStringLiteral("또는(OR)"), search);
    RzRadioButton2->setObjectName(QStringLiteral("RzRadioButton2"));
    // With Qt's own exclusivity off, the two click handlers alone keep exactly one of the buttons
    // checked.
    RzRadioButton1->setAutoExclusive(false);
    RzRadioButton2->setAutoExclusive(false);
    RzRadioButton1->setChecked(true);
    RzComboBox2 = new QComboBox(search);
    RzComboBox2->setObjectName(QStringLiteral("RzComboBox2"));
    RzComboBox2->addItems({QStringLiteral("입력순"), QStringLiteral("이름순")});
    RzBitBtn3 = button(search, "RzBitBtn3", QStringLiteral("검색시작"));
    // The grid shows what the shared customer list holds already: counted too.
    db::Dataset* listed = DM1 ? DM1->dataset(QStringLiteral("Go_Query1")) : nullptr;
    RzPanel_Result = new QLabel(
        QStringLiteral(" 검색결과: %1 건").arg(listed && listed->isOpen() ? listed->rowCount() : 0),
        search);
    RzPanel_Result->setObjectName(QStringLiteral("RzPanel_Result"));
    // Running column of the first grid row. Each call of add takes two columns, label then field,
    // so the five pairs fill columns 0 to 9. The second row's spans, 2+2+1+1+2+2, cover the same
    // ten.
    int c = 0;
    auto add = [&](const QString& label, QWidget* w) {
        sg->addWidget(new QLabel(label, search), 0, c++);
        sg->addWidget(w, 0, c++);
    };
    add(QStringLiteral("업체분류"), RzComboBox1);
    add(QStringLiteral("등록일자"), RzDateTimeEdit1);
    add(QStringLiteral("~"), RzDateTimeEdit2);
    add(QStringLiteral("주소검색"), RzEdit1);
    add(QStringLiteral("업체/고객"), RzEdit2);
    sg->addWidget(RzRadioButton1, 1, 0, 1, 2);
    sg->addWidget(RzRadioButton2, 1, 2, 1, 2);
    sg->addWidget(new QLabel(QStringLiteral("보기순서"), search), 1, 4);
    sg->addWidget(RzComboBox2, 1, 5);
    sg->addWidget(RzBitBtn3, 1, 6, 1, 2);
    sg->addWidget(RzPanel_Result, 1, 8, 1, 2);
    top->addWidget(search);

    auto* middle = new QHBoxLayout;
    GG_dbgd = new ui::TkccxGrid(this);
    GG_dbgd->setObjectName(QStringLiteral("GG_dbgd"));
    QStringList fields, titles;
    pickerGridColumns(false, fields, titles);
    GG_dbgd->setColumns(fields, titles);
    // Without a data module the window still opens, with an empty grid and a count of 0.
    if (listed) GG_dbgd->setDataSource(listed);
    middle->addWidget(GG_dbgd, 1);
    auto* output = new QGroupBox(QStringLiteral("[ 출력물 선택 ]"), this);
    auto* og = new QVBoxLayout(output);
    RzListBox1 = new QListWidget(output);
    RzListBox1->setObjectName(QStringLiteral("RzListBox1"));
    // The row number in this list is later passed on as the choice of template, so the order of
    // these entries carries meaning.
    RzListBox1->addItems(dm::outputChoices());
    og->addWidget(RzListBox1, 1);
    RzCheckBox1 = new QCheckBox(QStringLiteral("레이져 프린터"), output);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    og->addWidget(RzCheckBox1);
    og->addWidget(new QLabel(QStringLiteral("출력물 위치조정 :"), output));
    auto* offsets = new QHBoxLayout;
    // Builds one offset box and returns it. It takes whole numbers from -100 to 300, so a print
    // can be shifted either way.
    auto offset = [&](const char* name, const QString& label) {
        auto* e = new QDoubleSpinBox(output);
        e->setObjectName(QString::fromLatin1(name));
        e->setRange(-100, 300);
        e->setDecimals(0);
        offsets->addWidget(new QLabel(label, output));
        offsets->addWidget(e);
        return e;
    };
    RzNumericEdit1 = offset("RzNumericEdit1", QStringLiteral("가로"));
    RzNumericEdit2 = offset("RzNumericEdit2", QStringLiteral("세로"));
    og->addLayout(offsets);
    RzBitBtn4 = button(output, "RzBitBtn4", QStringLiteral("인쇄하기"));
    og->addWidget(RzBitBtn4);
    middle->addWidget(output);
    top->addLayout(middle, 1);

    ui::connectGuarded(RzBitBtn3, &QPushButton::clicked, this, &TGoGaek_DM_Form::RzBitBtn3Click);
    ui::connectGuarded(RzBitBtn4, &QPushButton::clicked, this, &TGoGaek_DM_Form::RzBitBtn4Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TGoGaek_DM_Form::RzBitBtn2Click);
    connect(RzRadioButton1, &QRadioButton::clicked, this, &TGoGaek_DM_Form::RzRadioButton1Click);
    connect(RzRadioButton2, &QRadioButton::clicked, this, &TGoGaek_DM_Form::RzRadioButton2Click);
    // Has to come last: it writes into the offset boxes created above.
    FormCreate();
}

void TGoGaek_DM_Form::FormCreate() {
    const IniFile ini = configIni();
    // Both offsets start at 10 when the file holds no value yet.
    RzNumericEdit1->setValue(ini.readInteger(kSection, QStringLiteral("Garo_Value"), 10));
    RzNumericEdit2->setValue(ini.readInteger(kSection, QStringLiteral("Saero_Value"), 10));
}

bool TGoGaek_DM_Form::FormCloseQuery() {
    IniFile ini = configIni();
    // The boxes hold doubles although they show no decimals, so the value is rounded to the
    // nearest integer before it is written.
    ini.writeInteger(kSection, QStringLiteral("Garo_Value"),
                     int(std::lround(RzNumericEdit1->value())));
    ini.writeInteger(kSection, QStringLiteral("Saero_Value"),
                     int(std::lround(RzNumericEdit2->value())));
    return true;
}

// Qt's accept, reject, Escape and the title bar's close button all lead here, so the offsets are
// saved however the window closes. A failed write is only shown as a warning and does not keep the
// window open.
void TGoGaek_DM_Form::done(int result) {
    try {
        FormCloseQuery();
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Warning);
    }
    QDialog::done(result);
}

void TGoGaek_DM_Form::keyPressEvent(QKeyEvent* event) {
    // Only the bare key closes; F12 with Shift, Ctrl or Alt goes on to the dialog.
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        RzBitBtn2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TGoGaek_DM_Form::RzBitBtn2Click() { reject(); }

void TGoGaek_DM_Form::RzRadioButton1Click() {
    // Clicking a checked button would uncheck it, as exclusivity is off; setting it again leaves
    // it checked, and the other one is cleared by hand.
    RzRadioButton1->setChecked(true);
    RzRadioButton2->setChecked(false);
}

void TGoGaek_DM_Form::RzRadioButton2Click() {
    RzRadioButton2->setChecked(true);
    RzRadioButton1->setChecked(false);
}

void TGoGaek_DM_Form::RzComboBox1DropDown() {
    if (!DM1) return;
    db::Dataset* codes = DM1->dataset(QStringLiteral("Go_GuBun_Query1"));
    if (!codes) return;
    if (!codes->isOpen()) codes->open();
    // clear() also empties the edit line, so the typed text is kept aside and put back after the
    // list is refilled.
    const QString typed = RzComboBox1->currentText();
    RzComboBox1->clear();
    const int c = codes->fieldIndex(QStringLiteral("GOSELECT"));
    for (int r = 0; r < codes->rowCount(); ++r)
        RzComboBox1->addItem(codes->valueAt(r, c).toString());
    RzComboBox1->setEditText(typed);
}

void TGoGaek_DM_Form::RzBitBtn3Click() {
    dm::SearchCriteria c;
    c.category = RzComboBox1->currentText();
    // The range applies only when both dates are filled in. With 2024-01-01 as the start and a
    // blank end, the dates do not limit the search at all.
    if (RzDateTimeEdit1->date() != kBlankDate && RzDateTimeEdit2->date() != kBlankDate) {
        c.from = RzDateTimeEdit1->date();
        c.to = RzDateTimeEdit2->date();
    }
    c.address = RzEdit1->text();
    c.name = RzEdit2->text();
    c.joinWithOr = RzRadioButton2->isChecked();
    // Follows the order in which the constructor added the entries: 0 is the order of entry, 1 the
    // order by name.
    c.byName = RzComboBox2->currentIndex() == 1;
    const dm::SearchStatement s = dm::searchStatement(c);
    db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
    // The dataset is shared, so parameters left by an earlier statement are dropped before this
    // search supplies its own.
    go->clearParams();
    {
        // The block limits the wait cursor to the query; it ends before the result is written to
        // the label.
        ui::WaitCursor wait;
        // Reopening Go_Query1 replaces the rows for everything that shows this dataset, not just
        // for this window's grid.
        DM1->Open_Select(go, QStringLiteral("GoGaek"), QStringLiteral("*"), s.where, QString(),
                         s.orderBy, 0, s.params);
    }
    RzPanel_Result->setText(QStringLiteral("결과: %1 건").arg(go->isOpen() ? go->rowCount() : 0));
}

void TGoGaek_DM_Form::RzBitBtn4Click() {
    db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
    if (!go->isOpen() || go->isEmpty()) {
        ui::showMessage(QStringLiteral("자료가 없습니다... "), QStringLiteral("자료없음"));
        return;
    }
    const int choice = RzListBox1->currentRow();
    // Qt can keep a current row after its selection was removed, for example by Ctrl and click, so
    // both the row number and the selection are tested.
    if (choice < 0 || !RzListBox1->currentItem()->isSelected()) {
        ui::showMessage(QStringLiteral("출력물을 먼저 선택하시기 바랍니다.... "),
                        QStringLiteral("출력물 선택요망"));
        return;
    }
    // The print menu's mailing templates; the offsets become the margins.
    const double offsetX = RzNumericEdit1->value(), offsetY = RzNumericEdit2->value();
    // The chosen output decides whether the business address is used; the layout adjustment needs
    // to know this.
    const bool business = prints::mailUsesBusinessAddress(choice);
    preview::ShowOptions options;
    options.parent = this;
    // Captures by value, so the callback keeps its own copies of the offsets and does not depend
    // on this method's locals.
    options.adjust = [=](report::Report& r) {
        prints::adjustMailLayout(r, offsetX, offsetY, business);
    };
    // The check box selects between templates for the same choice, so the laser printer setting
    // takes effect here and not in the adjustment.
    preview::showTemplate(prints::mailTemplateFor(choice, RzCheckBox1->isChecked()),
                          report::standardReportData(*DM1, report::VariableScope::Preview),
                          options);
}

}  // namespace vimbo::customers
