/*
 * Finds customers by a fragment of text and lets the user choose one when several match. The first
 * picker searches into the shared dataset Go_Query1, and its result is that dataset's current row;
 * the second shows rows already loaded into Go_Temp_Query2 and reports only whether the user
 * confirmed. pickCustomerBySimilarName runs the search before showing anything, so the window
 * appears only for two or more matches. Both grids take their columns from one table, so a change
 * there reaches both.
 */
#include "customers/windows/pickers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/pickdialog.h"
#include "core/ui/texthelpers.h"
#include "core/ui/windowshell.h"
#include "customers/customerhub.h"
#include "customers/customersearch.h"
#include "customers/hub/mainhubform.h"
#include "customers/hubqueries.h"
#include "core/ui/formkit.h"

namespace vimbo::customers {

namespace {

const QString kCaption = QStringLiteral("거래처[업체]명이 비슷한 자료가 있으니 선택하세요.");

struct Column {
    const char* field;
    const char* title;
};
// The order here is the order of the grid columns. The titles are UTF-8 and the field names plain
// Latin, which is why gridColumns converts them differently.
const Column kColumns[] = {
    {"GOGAEKNAME", "고객/거래처"},
    {"GOGUBUN_S", "고객분류"},
    {"SAUP_GOGAEKNAME", "업체코드"},
    {"DAMDANGNAME_S", "영업사원"},
    {"TEL1", "대표전화"},
    {"HANDPHON", "휴대폰"},
    {"FAX", "팩스번호"},
    {"GITA1", "참고사항"},
    {"SAUPNO", "사업자No"},
    {"SAUPNAME", "대표자명"},
    {"UPTAE", "업태"},
    {"JONGMUK", "종목"},
    {"DONG", "홈페이지"},
    {"POST", "우편번호"},
    {"ADDR1", "업체주소"},
    {"ADDR2", "상세주소"},
    {"TOTALMISUPAY", "총미수금"},
    {"TEL2_NO", "업체직원"},
    {"NAME2", "e-메일"},
};

// Appends to both lists without clearing them, so callers pass empty ones. Each field and its
// title go in together and share an index: 19 pairs with the code, 18 without it.
void gridColumns(bool withCode, QStringList& fields, QStringList& titles) {
    for (const Column& c : kColumns) {
        if (!withCode && qstrcmp(c.field, "SAUP_GOGAEKNAME") == 0) continue;
        fields << QString::fromLatin1(c.field);
        titles << QString::fromUtf8(c.title);
    }
}

}  // namespace

// ---------------------------------------------------------------------------

TGoGaek_Dong_Form::TGoGaek_Dong_Form(QWidget* parent)
    : ui::PickDialog(parent, QStringLiteral("GoGaek_Dong_Form"), QStringLiteral("GoGaek_Dong_Form")) {
    setWindowTitle(kCaption);
    go_ = DM1->dataset(QStringLiteral("Go_Query1"));

    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("거래처/업체 찾기[F7]"), this);
    label->setObjectName(QStringLiteral("RzLabel1"));
    Go_RzEdit1 = new QLineEdit(this);
    Go_RzEdit1->setObjectName(QStringLiteral("Go_RzEdit1"));
    RzBitBtn4 = ui::pickerButton(this, "RzBitBtn4", QStringLiteral("검색"));
    RzBitBtn5 = ui::pickerButton(this, "RzBitBtn5", QStringLiteral("닫기[F12]"));
    top->addWidget(label);
    top->addWidget(Go_RzEdit1, 1);
    top->addWidget(RzBitBtn4);
    top->addStretch();
    top->addWidget(RzBitBtn5);

    // The hidden column switches and the totals switch.
    const char* const boxNames[] = {"고객업체", "업체코드",  "대표전화", "휴대전화",
                                    "참고사항", "업체메모1", "대표자명", "팩스번호"};
    // The configuration is read once, when the window is built. Later searches go by the hidden
    // boxes, so a changed setting takes effect in the next window.
    const SimilarNameColumns cols = SimilarNameColumns::fromConfig();
    // The order must match boxNames above and the indexes in RzBitBtn4Click. For example cols.fax
    // stands at index 7, becomes RzCheckBox8 and is read back from columnBoxes[7].
    const bool values[] = {cols.name,    cols.code, cols.tel1,           cols.mobile,
                           cols.remarks, cols.memo, cols.representative, cols.fax};
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(boxNames[i]), this);
        box->setObjectName(QStringLiteral("RzCheckBox%1").arg(i + 1));
        box->setChecked(values[i]);
        box->hide();
        columnBoxes << box;
    }
    JibGae_RzCheckBox1 = new QCheckBox(QStringLiteral("집계시에는 False"), this);
    JibGae_RzCheckBox1->setObjectName(QStringLiteral("JibGae_RzCheckBox1"));
    JibGae_RzCheckBox1->hide();

    grid = ui::pickerGrid(this, "DBGridEh1", 100);
    QStringList fields, titles;
    gridColumns(true, fields, titles);
    ui::bindGrid(grid, go_, fields, titles);
    auto* hint =
        new QLabel(QStringLiteral("☞ 원하는 자료에다 엔터를 치거나 더블클릭하세요."), this);
    hint->setObjectName(QStringLiteral("RzLabel2"));

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(grid, 1);
    v->addWidget(hint);

    // Typing is limited to the bytes the search uses.
    connect(Go_RzEdit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText does not emit textEdited, so the cut cannot call this handler again. Text set by
        // code skips it for the same reason and is only treated in RzBitBtn4Click.
        if (codec::byteLength(t) > kSimilarNameBytes)
            Go_RzEdit1->setText(codec::cutToBytes(t, kSimilarNameBytes));
    });
    ui::onEnter(Go_RzEdit1, [this] { RzBitBtn4Click(); });
    connect(RzBitBtn4, &QPushButton::clicked, this, [this] { RzBitBtn4Click(); });
    connect(RzBitBtn5, &QPushButton::clicked, this, &QDialog::reject);
    // Accepting passes no value on: the grid is bound to Go_Query1, and the caller goes on with
    // that dataset's current row.
    connect(grid, &QTableView::activated, this, &QDialog::accept);

    setEnterLeftToGrid(true);
    restoreLayout(800, 450);
}

TGoGaek_Dong_Form::~TGoGaek_Dong_Form() = default;

// Searches with the field's text and the hidden boxes, and needs no visible window, so callers may
// run it before exec(). A result of 0 can mean refused text, a failed search or no match; only the
// last shows the no-data message here.
int TGoGaek_Dong_Form::RzBitBtn4Click() {
    const QString text = similarNameText(Go_RzEdit1->text());
    // Puts the prepared text back, so the field shows exactly what is searched for.
    Go_RzEdit1->setText(text);
    if (!ui::acceptsText(text, QStringLiteral("업체검색"))) return 0;
    SimilarNameColumns cols;
    cols.name = columnBoxes[0]->isChecked();
    cols.code = columnBoxes[1]->isChecked();
    cols.tel1 = columnBoxes[2]->isChecked();
    cols.mobile = columnBoxes[3]->isChecked();
    cols.remarks = columnBoxes[4]->isChecked();
    cols.memo = columnBoxes[5]->isChecked();
    cols.representative = columnBoxes[6]->isChecked();
    cols.fax = columnBoxes[7]->isChecked();
    int found = 0;
    // The lambda writes found by reference. When the guarded call fails, the method leaves here,
    // before the totals, the slip list and the no-data message.
    if (!ui::runGuarded([&] {
            found = similarNameSearch(*go_, text, cols, customerSearchDuplicates(),
                                      seesAdministratorOnlyCustomers());
        }))
        return 0;
    // Follows the search because it has to work on the new list. The hook is tested first, as it
    // may not have been set.
    if (JibGae_RzCheckBox1->isChecked() && customerHub().recomputeListedTotals)
        customerHub().recomputeListedTotals();
    if (found > 0) {
        // The search has moved Go_Query1 to another customer, so the slips are loaded again, but
        // only while the main customer window exists.
        if (Main_GoGaek_Form) hub::reloadSlipList(*DM1, hub::oldestFirst());
    } else {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 찾고자 하는 거래처/업체가 없습니다."),
                        QStringLiteral("자료없음"));
    }
    return found;
}

void TGoGaek_Dong_Form::keyPressEvent(QKeyEvent* event) {
    // Only F7 without Shift, Ctrl or Alt is taken here. Selecting the old text lets the next typed
    // letter replace it.
    if (event->key() == Qt::Key_F7 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        Go_RzEdit1->setFocus();
        Go_RzEdit1->selectAll();
        return;
    }
    ui::PickDialog::keyPressEvent(event);
}

void TGoGaek_Dong_Form::showEvent(QShowEvent* event) {
    ui::PickDialog::showEvent(event);
    // With matches already loaded the user can move through the list at once; with none, the focus
    // is not sent to an empty grid.
    if (go_->isOpen() && !go_->isEmpty()) grid->setFocus();
}

// ---------------------------------------------------------------------------

TGoGaek_Dong_2_Form::TGoGaek_Dong_2_Form(QWidget* parent)
    : ui::PickDialog(parent, QStringLiteral("GoGaek_Dong_2_Form"), QStringLiteral("GoGaek_Dong_Form2")) {
    setWindowTitle(kCaption);
    db::Dataset* temp = DM1->dataset(QStringLiteral("Go_Temp_Query2"));

    grid = ui::pickerGrid(this, "DBGridEh1", 100);
    QStringList fields, titles;
    // Leaves out the code column, so the columns after it move up one place compared with the
    // first picker.
    gridColumns(false, fields, titles);
    ui::bindGrid(grid, temp, fields, titles);
    auto* hint = new QLabel(QStringLiteral("☞ 원하는 자료에다 더블클릭하세요."), this);
    hint->setObjectName(QStringLiteral("RzLabel2"));
    RzBitBtn1 = ui::pickerButton(this, "RzBitBtn1", QStringLiteral("확인[F9]"));
    RzBitBtn2 = ui::pickerButton(this, "RzBitBtn2", QStringLiteral("취소[F12]"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(RzBitBtn1);
    bottom->addWidget(RzBitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(grid, 1);
    v->addLayout(bottom);

    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
    // The button, the grid and the confirm hook all go through RzBitBtn1Click instead of straight
    // to accept(), because chosen() is true only after that method has changed the title.
    connect(grid, &QTableView::activated, this, [this] { RzBitBtn1Click(); });

    setConfirm([this] { RzBitBtn1Click(); });
    setPickGrid(grid);
    setEnterLeftToGrid(true);
    restoreLayout(800, 450);
}

TGoGaek_Dong_2_Form::~TGoGaek_Dong_2_Form() = default;

void TGoGaek_Dong_2_Form::RzBitBtn1Click() {
    // The title carries the answer to chosen(), so it is set before the window closes.
    setWindowTitle(QStringLiteral("선택"));
    accept();
}

void TGoGaek_Dong_2_Form::RzBitBtn2Click() { reject(); }

// The constructor sets another title, so cancelling or closing the window in any other way gives
// false. The text must stay the same as in RzBitBtn1Click.
bool TGoGaek_Dong_2_Form::chosen() const { return windowTitle() == QStringLiteral("선택"); }

// ---------------------------------------------------------------------------

bool pickCustomerBySimilarName(QWidget* parent, const QString& text, bool recomputeTotals) {
    auto picker = std::make_unique<TGoGaek_Dong_Form>(parent);
    ui::prepareWindow(picker.get());
    picker->Go_RzEdit1->setText(text);
    // Must be set before the search below, which reads the box.
    picker->JibGae_RzCheckBox1->setChecked(recomputeTotals);
    const int found = picker->RzBitBtn4Click();
    // One match opens no window, since the search has left it as the current row. With three, say,
    // the list starts on the first, and the dialog's result is not looked at: leaving it without a
    // choice still returns true.
    if (found > 1) {
        DM1->dataset(QStringLiteral("Go_Query1"))->first();
        picker->exec();
    }
    return found > 0;
}

void pickerGridColumns(bool withCode, QStringList& fields, QStringList& titles) {
    gridColumns(withCode, fields, titles);
}

bool chooseFromTempCustomers(QWidget* parent) {
    auto chooser = std::make_unique<TGoGaek_Dong_2_Form>(parent);
    ui::prepareWindow(chooser.get());
    chooser->exec();
    // The answer comes from the window's title, not from exec(), and has to be read before the
    // chooser is destroyed at the end of this function.
    return chooser->chosen();
}

}  // namespace vimbo::customers
