/*
 * Builds two small dialogs for one customer: one sends a period's slips to a workbook, the other
 * writes, saves and prints a demand letter. The export loads its rows into a dataset, gives them
 * display formats and hands the hidden grid bound to that dataset to the Excel export. The letter
 * gets its number and receivable from customerdocs, appends a slip through the customer window's
 * dataset and prints from its own input fields. The caption of its print button decides whether a
 * slip is saved. Both dialogs read through DM1's connection.
 */
#include "ledgers/windows/customerdocforms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/preview/showreport.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/slips/slips.h"
#include "core/ui/datebox.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/theme.h"
#include "core/ui/namedwidgets.h"
#include "ledgers/customerdocs.h"
#include "ledgers/windows/currencyedit.h"

namespace vimbo::ledgers {

namespace cd = customerdocs;

namespace {

using ui::button;

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = new ui::DateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Today for both dialogs, asked of cd::documentDay over the shared connection instead of
// QDate::currentDate, so DM1 must be set up before a call.
QDate workingDay() { return cd::documentDay(*DM1->pFIBDatabase1); }

// F12 together with Shift, Ctrl or Alt does not count; the key then goes on to QDialog.
bool plainF12(QKeyEvent* e) {
    return e->key() == Qt::Key_F12 &&
           !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

// ---- the period's slips to a workbook ------------------------------------------------

TPanMae_Excel_Fm::TPanMae_Excel_Fm(int customerKey, QWidget* parent)
    : QDialog(parent), customer_(customerKey) {
    setObjectName(QStringLiteral("PanMae_Excel_Fm"));
    setWindowTitle(QStringLiteral("기간별 엑셀전환"));
    Top_Query1 = new db::Dataset(nullptr, QStringLiteral("Top_Query1"), this);

    auto* grid = new QGridLayout(this);
    RzLabel1 = new QLabel(QStringLiteral("기간별 엑셀전환"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    grid->addWidget(RzLabel1, 0, 0);
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    auto* page = new QWidget(RzPageControl1);
    RzPageControl1->addTab(page, QStringLiteral("목록전표-LIST"));
    grid->addWidget(RzPageControl1, 1, 0);

    auto* rows = new QGridLayout(page);
    DateEdit1 = dateEdit(page, "DateEdit1");
    DateEdit2 = dateEdit(page, "DateEdit2");
    ui::setSearchDates({DateEdit1, DateEdit2});
    RzBitBtn1 = button(page, "RzBitBtn1", QStringLiteral("당월"));
    RzBitBtn2 = button(page, "RzBitBtn2", QStringLiteral("전월"));
    RzBitBtn3 = button(page, "RzBitBtn3", QStringLiteral("엑셀보네기"));
    RzBitBtn4 = button(this, "RzBitBtn4", QStringLiteral("닫기[F12]"));
    rows->addWidget(new QLabel(QStringLiteral("기간"), page), 0, 0);
    rows->addWidget(DateEdit1, 0, 1);
    rows->addWidget(new QLabel(QStringLiteral("~"), page), 0, 2);
    rows->addWidget(DateEdit2, 0, 3);
    rows->addWidget(RzBitBtn1, 1, 1);
    rows->addWidget(RzBitBtn2, 1, 3);
    rows->addWidget(RzBitBtn3, 2, 1, 1, 3);
    grid->addWidget(RzBitBtn4, 2, 0, Qt::AlignRight);

    // Grid_To_Excel works on a grid, so this one carries the export's columns and titles without
    // being shown. It stays bound to Top_Query1, and RzBitBtn3Click just has to refill that
    // dataset.
    DBGridEh1 = new ui::TkccxGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(cd::exportColumns(), cd::exportTitles());
    DBGridEh1->setDataSource(Top_Query1);
    DBGridEh1->hide();

    connect(RzBitBtn1, &QPushButton::clicked, this, &TPanMae_Excel_Fm::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TPanMae_Excel_Fm::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TPanMae_Excel_Fm::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &QDialog::close);
    ui::Form_Theme_Set(this);
    // The dialog opens on the current month through the button's own slot, so the starting range
    // and the button cannot differ.
    ui::runGuarded([this] { RzBitBtn1Click(); });
}

TPanMae_Excel_Fm::~TPanMae_Excel_Fm() = default;

void TPanMae_Excel_Fm::RzBitBtn1Click() {
    const QDate today = workingDay();
    DateEdit1->setDate(QDate(today.year(), today.month(), 1));
    DateEdit2->setDate(today);
}

void TPanMae_Excel_Fm::RzBitBtn2Click() {
    // The last day of the previous month is the day before the first of this one. From 15 March it
    // steps from 1 March to 28 or 29 February, and from January to 31 December of the year before,
    // so leap years and the turn of the year need no case of their own.
    const QDate last = QDate(workingDay().year(), workingDay().month(), 1).addDays(-1);
    DateEdit1->setDate(QDate(last.year(), last.month(), 1));
    DateEdit2->setDate(last);
}

void TPanMae_Excel_Fm::RzBitBtn3Click() {
    ui::runGuarded([this] {
        db::QueryResult r =
            cd::exportRows(*DM1->pFIBDatabase1, customer_, DateEdit1->date(), DateEdit2->date());
        // Stops before Top_Query1 is touched, so an empty period leaves the rows of an earlier
        // export in place and makes no workbook.
        if (r.rows.empty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("엑셀불가"));
            return;
        }
        // The rows go in first, since the formats below name fields of this result. A field
        // renamed in exportRows loses its format unless these lists follow.
        Top_Query1->setRows(std::move(r.columns), std::move(r.rows));
        for (const char* c : {"PANMAEDATE", "TOP_PANMAEDATE_2"})
            Top_Query1->setDisplayFormat(QString::fromLatin1(c), QStringLiteral("yy-mm-dd"));
        for (const char* c :
             {"PANMAEPAY", "TOPGITAN2", "TOPGITAN1", "T28N1", "TOPGITAN3", "TOP_PANMAE_PAY",
              "TOP_PANMAE_MISU_PAY", "IBGUM_PAY1", "TOP_MAEIB_PAY", "TOP_MAEIB_MISU_PAY",
              "MAEIB_MISU_PAY", "NMONEY", "NCACHE", "BANGK", "DCPAY_1", "DCPAY_2", "GITAPAY4",
              "IBGUMPAY", "MISUPAY"})
            Top_Query1->setDisplayFormat(QString::fromLatin1(c), QStringLiteral("#,##0"));
        Top_Query1->setDisplayFormat(QStringLiteral("TOP_GITAPAY4_PER"),
                                     QStringLiteral("#,###.##"));
        ui::Grid_To_Excel(DBGridEh1);
    });
}

void TPanMae_Excel_Fm::keyPressEvent(QKeyEvent* event) {
    if (plainF12(event)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the demand letter ------------------------------------------------------------------

const QString TPanMae_Name_PRT_fm::kSaveAndPrint = QStringLiteral("저장+인쇄하기");
const QString TPanMae_Name_PRT_fm::kPrintOnly = QStringLiteral("인쇄하기");

TPanMae_Name_PRT_fm::TPanMae_Name_PRT_fm(int customerKey, int slipKey, QWidget* parent)
    : QDialog(parent), customer_(customerKey) {
    setObjectName(QStringLiteral("PanMae_Name_PRT_fm"));
    setWindowTitle(QStringLiteral("내용증명서 출력"));
    auto* grid = new QGridLayout(this);
    RzLabel1 = new QLabel(QStringLiteral("내용증명서-출력"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    grid->addWidget(RzLabel1, 0, 0);
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    auto* page = new QWidget(RzPageControl1);
    RzPageControl1->addTab(page, QStringLiteral("출력-내역"));
    grid->addWidget(RzPageControl1, 1, 0);

    auto* form = new QGridLayout(page);
    DateEdit1 = dateEdit(page, "DateEdit1");
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(cd::kLetterTitle, page);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Both texts go into slip fields when save() runs, the number into PANMAENAME and the title
    // into NABPUM_YESNO; the limit already holds while they are typed.
    for (QLineEdit* e : {Edit1, Edit2}) e->setMaxLength(cd::kLetterTextLimit);
    CurrencyEdit1 = new CurrencyEdit(page);
    CurrencyEdit1->setObjectName(QStringLiteral("CurrencyEdit1"));
    RzBitBtn1 = button(page, "RzBitBtn1", QStringLiteral("<== 미수금"));
    RzBitBtn2 = button(this, "RzBitBtn2", kSaveAndPrint);
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("닫기[F12]"));
    RzCheckBox1 = new QCheckBox(QStringLiteral("출력물편집"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    form->addWidget(new QLabel(QStringLiteral("일  자"), page), 0, 0);
    form->addWidget(DateEdit1, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("문서No"), page), 1, 0);
    form->addWidget(Edit1, 1, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("제  목"), page), 2, 0);
    form->addWidget(Edit2, 2, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("금  액"), page), 3, 0);
    form->addWidget(CurrencyEdit1, 3, 1);
    form->addWidget(RzBitBtn1, 3, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(RzCheckBox1);
    bottom->addStretch();
    bottom->addWidget(RzBitBtn2);
    bottom->addWidget(RzBitBtn3);
    grid->addLayout(bottom, 2, 0);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TPanMae_Name_PRT_fm::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TPanMae_Name_PRT_fm::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &QDialog::close);
    ui::Form_Theme_Set(this);

    // A reprint takes its fields from the slip (the customer window sets them).
    if (slipKey > 0) return;
    // A new letter's number is made once, from the customer and today's date. Picking a different
    // date later leaves the number in Edit1 as it is.
    ui::runGuarded([this] {
        const QDate today = workingDay();
        DateEdit1->setDate(today);
        Edit1->setText(cd::letterNumber(*DM1->pFIBDatabase1, customer_, today));
    });
}

void TPanMae_Name_PRT_fm::RzBitBtn1Click() {
    ui::runGuarded([this] {
        CurrencyEdit1->setValue(cd::storedReceivable(*DM1->pFIBDatabase1, customer_));
    });
}

void TPanMae_Name_PRT_fm::RzBitBtn2Click() {
    ui::runGuarded([this] {
        // The test is "not greater than 0", so a blank field, which counts as 0, and a negative
        // amount such as -500 are both refused before anything is saved or printed.
        if (!(CurrencyEdit1->value() > 0)) {
            ui::showMessage(QStringLiteral("금액부분을 입력해 주세요"));
            CurrencyEdit1->setFocus();
            return;
        }
        // The caption is the switch: with kPrintOnly, or a text other than kSaveAndPrint, no slip
        // is added. Rewording the button in one place without the constant would therefore turn
        // saving off. A failed save throws, so the letter is not printed without its slip.
        if (RzBitBtn2->text() == kSaveAndPrint) save();
        for (QWidget* w : std::initializer_list<QWidget*>{DateEdit1, Edit1, Edit2, CurrencyEdit1})
            w->setEnabled(false);
        print();
        close();
    });
}

void TPanMae_Name_PRT_fm::save() {
    // Through the customer window's slip list, so the letter gets a new
    // slip's defaults and stamps and lists there at once.
    db::Dataset& top = *DM1->dataset(QStringLiteral("PanTop_Query1"));
    if (!top.isOpen()) top.open();
    top.append();
    try {
        top.setValue(QStringLiteral("GOGAEKCOUNT"), customer_);
        top.setValue(QStringLiteral("PANMAEDATE"), DateEdit1->date());
        top.setValue(QStringLiteral("PANMAENAME"), Edit1->text());
        // The slip carries its kind twice, as a code and as text. The all-slips search leaves
        // slips out by the code and filters by the text, so the two must be written together.
        top.setValue(QStringLiteral("JUNPU_GUBUN"), JunPu_GuBun_Code::CertifiedLetter);
        top.setValue(QStringLiteral("JUNPU_GUBUN_S"),
                     JunPu_GuBun_Code::text(JunPu_GuBun_Code::CertifiedLetter));
        top.setValue(QStringLiteral("NABPUM_YESNO"), Edit2->text());
        top.setValue(QStringLiteral("PANMAEPAY"), CurrencyEdit1->value());
        top.post();
    } catch (...) {
        // The dataset is shared with the customer window, so a row still in edit mode must not
        // stay behind half filled; cancel is skipped when the edit has already ended. Rethrowing
        // keeps RzBitBtn2Click from going on to print.
        if (top.editing()) top.cancel();
        throw;
    }
}

void TPanMae_Name_PRT_fm::print() {
    // The figures come from the input fields and not from the saved slip, so a new letter and a
    // reprint take the same path. The template finds the variables by name, so the spellings below
    // must match it.
    report::ReportData data = report::standardReportData(*DM1);
    data.setVariable(QStringLiteral("합계액"),
                     fmt::formatFloat(CurrencyEdit1->value(), QStringLiteral(" #,0")));
    data.setVariable(QStringLiteral("발신일자"), cd::letterDate(DateEdit1->date()));
    data.setVariable(QStringLiteral("문서번호"), Edit1->text());
    data.setVariable(QStringLiteral("S_Name"), Edit2->text());
    preview::ShowOptions options;
    options.design = RzCheckBox1->isChecked();
    options.parent = this;
    preview::showTemplate(cd::kLetterTemplate, data, options);
}

void TPanMae_Name_PRT_fm::keyPressEvent(QKeyEvent* event) {
    if (plainF12(event)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Filling the fields from an existing letter is left to the customers module; this class just
// passes itself as the target.
void TPanMae_Name_PRT_fm::takePreset(const customers::newslip::DemandLetterPreset& preset) {
    customers::newslip::showDemandLetterPreset(this, preset);
}

}  // namespace vimbo::ledgers
