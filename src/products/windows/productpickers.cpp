/*
 * Lets the user choose products in modal dialogs when a search matches several. The functions at
 * the end run the whole path: open the query, return early when it has no rows, show the dialog,
 * then read the outcome. Acceptance is carried by the window title, set just before accept(), so a
 * title change affects the result. Two pickers leave the choice as the current row; the other two
 * write marks or quantities into a dataset without a connection. Except for the shared Jae_Q1, the
 * dataset belongs to the dialog, so chosen rows are copied out while the dialog still exists.
 */
#include "products/windows/productpickers.h"

#include <functional>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/inifile.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/ui/gridlayout.h"
#include "core/ui/pickdialog.h"
#include "core/ui/windowshell.h"
#include "core/ui/formkit.h"

namespace vimbo::products {

using ui::bindGrid;
using ui::installHoverEmphasis;

namespace {

// The title before any choice. It has to differ from both result captions below, because chosen()
// tells an accepted dialog from a cancelled one by comparing titles.
const QString kSimilarCaption = QStringLiteral("제품[상품]명이 비슷한 자료가 있으니 선택하세요.");
// Both a result caption and the heading of the mark and quantity columns.
const QString kChosen = QStringLiteral("선택");
const QString kChosenSeveral = QStringLiteral("선택...");
// Holds 1 for a marked row in the second picker; the counting and collecting loops compare with
// exactly 1.
const QString kMark = QStringLiteral("GU_JAEPUMCOUNT");
// Holds the quantity in the fourth picker, where any value other than null and 0 selects the row.
const QString kQuantity = QStringLiteral("TEMP_CHEK_NUMERIC");
const QString kKey = QStringLiteral("JAEPUMCOUNT");

struct Column {
    const char* field;
    const char* title;
};

const Column kListColumns[] = {
    {"JAEPUMNAME", "품명"},          {"GUGAEK", "규격"},
    {"JAEPUMCODE", "바코드"},        {"COLOR", "자재번호"},
    {"DANWI", "단위"},               {"BOGUANWICHI", "보관위치"},
    {"JAEGUBUNK2_S", "주구입처"},    {"HEUNJAEGO", "현재고"},
    {"ANJUNGJAEGO", "안전재고"},     {"BUJOKJAEGO", "부족재고"},
    {"MAECHULDANGA", "매출단가"},    {"SOBIJAGA", "소매단가"},
    {"PANMAEPAY1", "A_단가"},        {"PANMAEPAY2", "B_단가"},
    {"PANMAEPAY3", "C_단가"},        {"MAEIBDANGA", "매입단가"},
    {"JAE_IBGO_DATE", "마지막구매일자"}, {"JAE_CHULGO_DATE", "마지막판매일자"},
    {"JAEGOJASAN", "재고자산"},      {"JAEGUBUNK1_S", "품목분류"},
    {"JAE_STOP", "사용여부"},        {"DATA_EDIT_GUBUN", "자료_구분"},
    {"DATA_EDIT_DATE", "자료수정일"},
};

const Column kQuantityColumns[] = {
    {"JAEPUMNAME", "상품명"},     {"GUGAEK", "규격"},         {"HEUNJAEGO", "현재고"},
    {"MAECHULDANGA", "매출단가"}, {"SOBIJAGA", "소매단가"},   {"JAEGUBUNK1_S", "분류명"},
    {"JAEPUMCODE", "바코드"},     {"COLOR", "자재번호"},      {"DANWI", "단위"},
    {"BOGUANWICHI", "보관위치"},  {"JAEGUBUNK2_S", "주구입처"}, {"ANJUNGJAEGO", "안전재고"},
    {"PANMAEPAY1", "A_단가"},     {"PANMAEPAY2", "B_단가"},   {"PANMAEPAY3", "C_단가"},
    {"MAEIBDANGA", "매입단가"},
};

// Appends to the two lists instead of replacing them, so a caller can put its own column in front,
// as the second picker does with its mark. Both lists grow in step, which keeps each title at the
// index of its field.
template <size_t N>
void columns(const Column (&cols)[N], QStringList& fields, QStringList& titles) {
    for (const Column& c : cols) {
        fields << QString::fromLatin1(c.field);
        titles << QString::fromUtf8(c.title);
    }
}

// The mark column of the multi-select picker drawn as a check box.
class MarkDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // The base call fills the option from the model first, then the check box replaces the number.
    // The edit value decides the state, so a display format has no effect, and null converts to 0
    // and shows unchecked. This only draws; the mark itself is changed by toggleMark() and
    // markAll().
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool on = index.data(Qt::EditRole).toDouble() == 1;
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = on ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    }
};

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The keypad modifier is deliberately absent from the test, so digits from the numeric keypad
// count as plain keys too.
bool plainKey(QKeyEvent* e) {
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

bool isEnter(QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

void showError(const std::exception& e, const QString& caption) {
    ui::showError(e, caption, ui::Icon::Error);
}

// Every user action of a picker ends here on an error: shown, window usable.
template <class F>
void guarded(F&& f) {
    // Qt does not support exceptions leaving a slot or event handler, so they are stopped here.
    // Only types derived from std::exception are caught.
    try {
        f();
    } catch (const std::exception& e) {
        showError(e, QStringLiteral("오류"));
    }
}

// 1 and 25 count as marked; null and 0 do not.
bool marked(const QVariant& v) { return !v.isNull() && v.toDouble() != 0; }

IniFile configIni() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); }

const QString kQuantitySection = QStringLiteral("Ini_JP_DongName_22a_FM");

}  // namespace

// Copies every column of the row, marks and quantities included, keyed by column name. It reads by
// index and leaves the current row alone, so it can be called in a loop. The row must exist;
// callers check for an empty dataset first.
ProductValues rowValues(const db::Dataset& ds, int row) {
    ProductValues v;
    const auto& cols = ds.columns();
    for (int c = 0; c < int(cols.size()); ++c) v.insert(cols[size_t(c)].name, ds.valueAt(row, c));
    return v;
}

// ---------------------------------------------------------------------------
// First picker: over Jae_Q1.

// The body the two similar-name lists share: the product grid over their
// dataset, the hint and the two buttons; a double-click chooses as 확인 does.
template <class Form>
void buildSimilarList(Form* f, db::Dataset* data) {
    // A template because the two forms share no base class that has these members: a Form needs
    // DBGridEh1, both buttons and RzBitBtn1Click().
    f->DBGridEh1 = ui::pickerGrid(f, "DBGridEh1", 90);
    QStringList fields, titles;
    columns(kListColumns, fields, titles);
    bindGrid(f->DBGridEh1, data, fields, titles);
    auto* hint = makeLabel(f, "RzLabel1",
                           QStringLiteral("☞ 원하는 자료에다 더블클릭하세요.  (최대검색 300개)"));
    f->RzBitBtn1 = ui::pickerButton(f, "RzBitBtn1", QStringLiteral("확인[F9]"));
    f->RzBitBtn2 = ui::pickerButton(f, "RzBitBtn2", QStringLiteral("취소[F12]"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(f->RzBitBtn1);
    bottom->addWidget(f->RzBitBtn2);
    auto* v = new QVBoxLayout(f);
    v->addWidget(f->DBGridEh1, 1);
    v->addLayout(bottom);

    QObject::connect(f->RzBitBtn1, &QPushButton::clicked, f, [f] { f->RzBitBtn1Click(); });
    QObject::connect(f->RzBitBtn2, &QPushButton::clicked, f, &QDialog::reject);
    // activated also fires for the platform's activation key, usually Enter, so keyboard and mouse
    // confirm through the same method.
    QObject::connect(f->DBGridEh1, &QTableView::activated, f, [f] { f->RzBitBtn1Click(); });
}

TJaePum_DongName_Form::TJaePum_DongName_Form(QWidget* parent)
    : ui::PickDialog(parent, QStringLiteral("JaePum_DongName_Form"), QStringLiteral("Jae_Dong_Form")) {
    setWindowTitle(kSimilarCaption);
    // The dataset is shared and is not opened here; pickFromProductList() opens it before building
    // the dialog. Moving in the grid moves the row that the rest of the program sees.
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));

    buildSimilarList(this, jae);
    setConfirm([this] { RzBitBtn1Click(); });
    setPickGrid(DBGridEh1);
    restoreLayout(820, 460);
}

TJaePum_DongName_Form::~TJaePum_DongName_Form() = default;

// The title is set before accept() because it is all that chosen() looks at once exec() returns.
// Cancelling skips this method and leaves the original title.
void TJaePum_DongName_Form::RzBitBtn1Click() {
    setWindowTitle(kChosen);
    accept();
}

bool TJaePum_DongName_Form::chosen() const { return windowTitle() == kChosen; }

// ---------------------------------------------------------------------------
// Second picker: marks in a cached copy.

TJaePum_DongName_2_Form::TJaePum_DongName_2_Form(QWidget* parent)
    : ui::PickDialog(parent, QStringLiteral("JaePum_DongName_2_Form"), QStringLiteral("Jae_Dong_Form2")) {
    setWindowTitle(kSimilarCaption);
    // No connection: the rows are a copy, so marks never reach JAEPUM.
    q_ = new db::Dataset(nullptr, QStringLiteral("JP_Dong_Q"), this);

    DBGridEh1 = ui::pickerGrid(this, "DBGridEh1", 90);
    // The mark has to be the first column, since the check box delegate is installed on column 0
    // below.
    QStringList fields{kMark}, titles{kChosen};
    columns(kListColumns, fields, titles);
    bindGrid(DBGridEh1, q_, fields, titles);
    // A view does not take ownership of its delegate, so the grid is made its parent to have it
    // freed.
    DBGridEh1->setItemDelegateForColumn(0, new MarkDelegate(DBGridEh1));

    auto* hint = makeLabel(
        this, "RzLabel1",
        QStringLiteral("☞ [알림] 전표를 더블클릭하면, 선택/취소를 할수있습니다. (최대검색 300개)"));
    // The two hidden edits are storage, not input: RzBitBtn1Click() writes the stock figures into
    // them and stock() and safety() read them back.
    JP_JaeGo = new QLineEdit(this);
    JP_JaeGo->setObjectName(QStringLiteral("JP_JaeGo"));
    JP_JaeGo->hide();
    JP_JaeGo_anjun = new QLineEdit(this);
    JP_JaeGo_anjun->setObjectName(QStringLiteral("JP_JaeGo_anjun"));
    JP_JaeGo_anjun->hide();
    RzBitBtn1 = ui::pickerButton(this, "RzBitBtn1", QStringLiteral("확인[F9]"));
    RzBitBtn2 = ui::pickerButton(this, "RzBitBtn2", QStringLiteral("취소[F12]"));
    RzBitBtn3 = ui::pickerButton(this, "RzBitBtn3", QStringLiteral("품목코드 동기화"));
    RzBitBtn3->hide();
    bt_All = ui::pickerButton(this, "bt_All", QStringLiteral("전체선택"));
    bt_None = ui::pickerButton(this, "bt_None", QStringLiteral("선택취소"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(RzBitBtn3);
    bottom->addWidget(bt_All);
    bottom->addWidget(bt_None);
    bottom->addWidget(RzBitBtn1);
    bottom->addWidget(RzBitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(bottom);

    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { RzBitBtn1Click(); }); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Not wrapped in guarded() because this method catches its own errors, closes its progress
    // window and uses its own error title.
    connect(RzBitBtn3, &QPushButton::clicked, this, [this] { RzBitBtn3Click(); });
    connect(bt_All, &QPushButton::clicked, this, [this] { guarded([this] { markAll(true); }); });
    connect(bt_None, &QPushButton::clicked, this, [this] { guarded([this] { markAll(false); }); });
    // A double-click only flips the mark here, unlike in the single-row pickers where it confirms.
    // Enter confirms.
    connect(DBGridEh1, &QTableView::doubleClicked, this,
            [this] { guarded([this] { toggleMark(); }); });
    ui::onEnter(DBGridEh1, [this] { guarded([this] { RzBitBtn1Click(); }); });

    setConfirm([this] { guarded([this] { RzBitBtn1Click(); }); });
    setPickGrid(DBGridEh1);
    restoreLayout(820, 460);
}

TJaePum_DongName_2_Form::~TJaePum_DongName_2_Form() = default;

// The query is stored before it is opened, so the resync can open the same one again. The
// connection is passed in because q_ has none of its own.
void TJaePum_DongName_2_Form::openQuery(const ProductQuery& q) {
    query_ = q;
    openProductQuery(*DM1->pFIBDatabase1, *q_, q);
    setProductFormats(*q_, true);
}

// Confirming also marks the current row, so a user who marked nothing still gets the row under the
// cursor. With rows 2 and 5 marked and the cursor on row 7, three rows are returned. The stock
// figures come from the current row alone.
void TJaePum_DongName_2_Form::RzBitBtn1Click() {
    if (q_->isOpen() && !q_->isEmpty()) {
        q_->edit();
        q_->setValue(kMark, 1);
        q_->post();
        // Fifteen significant digits are kept because the text is parsed back into a number. The
        // default of six would turn 1234567.5 into 1.23457e+06.
        JP_JaeGo->setText(QString::number(q_->number(QStringLiteral("HEUNJAEGO")), 'g', 15));
        JP_JaeGo_anjun->setText(
            QString::number(q_->number(QStringLiteral("ANJUNGJAEGO")), 'g', 15));
    }
    // Counted after the current row was marked, so one mark gives the single caption and two or
    // more give the other. A missing mark column skips the loop and leaves the count at 0.
    int count = 0;
    const int markColumn = q_->fieldIndex(kMark);
    for (int r = 0; markColumn >= 0 && r < q_->rowCount(); ++r)
        if (q_->valueAt(r, markColumn).toDouble() == 1) ++count;
    setWindowTitle(count < 2 ? kChosen : kChosenSeveral);
    // The move to the first row comes last, since the stock figures above had to be read from the
    // row the user was on.
    if (q_->isOpen() && !q_->isEmpty()) q_->first();
    accept();
}

// Flips the current row: 1 becomes 0 and any other value becomes 1.
void TJaePum_DongName_2_Form::toggleMark() {
    if (!q_->isOpen() || q_->isEmpty()) return;
    q_->edit();
    q_->setValue(kMark, q_->number(kMark) == 1 ? 0 : 1);
    q_->post();
}

// Edits apply to the current row, so the cursor has to visit each row and post it before moving
// on. Afterwards it rests on the first row, not where the user had it.
void TJaePum_DongName_2_Form::markAll(bool on) {
    if (!q_->isOpen() || q_->isEmpty()) return;
    for (int r = 0; r < q_->rowCount(); ++r) {
        q_->moveTo(r);
        q_->edit();
        q_->setValue(kMark, on ? 1 : 0);
        q_->post();
    }
    q_->first();
}

// The progress window is declared outside the try block so that the error path can close it as
// well. Whether the resync succeeds or fails, the list is opened again at the end with the query
// kept by openQuery().
void TJaePum_DongName_2_Form::RzBitBtn3Click() {
    std::unique_ptr<TMain_Temp_Bar_2_Form> meter;
    try {
        const int products =
            resyncCategoryCodes(*DM1->pFIBDatabase1, [&](int done, int total) {
                // Built on the first progress call, because the total is known only then. Without
                // any progress call no window appears.
                if (!meter) {
                    meter = std::make_unique<TMain_Temp_Bar_2_Form>(this);
                    meter->Label6->setText(QStringLiteral("제품(상품)분류 자료 동기화"));
                    meter->start(total);
                    meter->show();
                }
                meter->RzMeter1->setValue(done);
                meter->keepPainting();
            });
        // Closed before the message, so the progress window does not stay up beside a modal box.
        meter.reset();
        if (products == 0)
            ui::showMessage(QStringLiteral("제품(상품) 자료가 없습니다."));
        else
            ui::showMessage(QStringLiteral("[제품(상품)분류 자료 동기화 완료]\r\r제품(상품)의 "
                                           "모든자료의 분류부분을 동기화 했습니다."));
    } catch (const std::exception& e) {
        meter.reset();
        showError(e, QStringLiteral("동기화오류"));
    }
    guarded([this] { openQuery(query_); });
}

// Either caption means accepted; pickProducts() tells them apart to fill its several flag.
bool TJaePum_DongName_2_Form::chosen() const {
    return windowTitle() == kChosen || windowTitle() == kChosenSeveral;
}

double TJaePum_DongName_2_Form::stock() const { return JP_JaeGo->text().toDouble(); }
double TJaePum_DongName_2_Form::safety() const { return JP_JaeGo_anjun->text().toDouble(); }

// ---------------------------------------------------------------------------
// Third picker: one row of its own query.

TJaePum_DongName_3_Form::TJaePum_DongName_3_Form(QWidget* parent)
    : ui::PickDialog(parent, QStringLiteral("JaePum_DongName_3_Form"), QStringLiteral("Jae_Dong_Form3")) {
    setWindowTitle(QStringLiteral("제품[상품]명이 비슷한 자료검색"));
    // This dataset has a connection, a table and a key, unlike the copies in the second and fourth
    // pickers, because nothing is marked in it. The choice is its current row.
    q_ = new db::Dataset(DM1->pFIBDatabase1, QStringLiteral("JP_Dong_Q"), this);
    q_->setTable(QStringLiteral("JAEPUM"), kKey);

    buildSimilarList(this, q_);
    setConfirm([this] { RzBitBtn1Click(); });
    setPickGrid(DBGridEh1);
    restoreLayout(820, 460);
}

TJaePum_DongName_3_Form::~TJaePum_DongName_3_Form() = default;

void TJaePum_DongName_3_Form::openQuery(const ProductQuery& q) {
    openProductQuery(*DM1->pFIBDatabase1, *q_, q);
}

void TJaePum_DongName_3_Form::RzBitBtn1Click() {
    setWindowTitle(kChosen);
    accept();
}

bool TJaePum_DongName_3_Form::chosen() const { return windowTitle() == kChosen; }

// ---------------------------------------------------------------------------
// Fourth picker: quantities.

TJP_DongName_22a_FM::TJP_DongName_22a_FM(QWidget* parent)
    : ui::PickDialog(parent, QStringLiteral("JP_DongName_22a_FM"), QString()) {
    setWindowTitle(QStringLiteral("*** 상품(제품]명이 비슷한 자료가 있으니 선택하세요."));
    q_ = new db::Dataset(nullptr, QStringLiteral("JP_Dong_Q"), this);

    DBGridEh1 = ui::pickerGrid(this, "DBGridEh1", 90);
    QStringList fields, titles;
    columns(kQuantityColumns, fields, titles);
    bindGrid(DBGridEh1, q_, fields, titles);
    DBGridEh2 = ui::pickerGrid(this, "DBGridEh2", 90);
    // Both grids show the same dataset and so share its rows and current row. The narrow one holds
    // only the quantity, which lets typeDigit() tell from the focused grid whether a digit starts
    // or extends a number.
    bindGrid(DBGridEh2, q_, {kQuantity}, {kChosen});
    DBGridEh2->setFixedWidth(70);
    DBGridEh2->verticalHeader()->hide();

    ne_N = new QSpinBox(this);
    ne_N->setObjectName(QStringLiteral("ne_N"));
    // 0 is allowed and means no row limit, see openQuery().
    ne_N->setRange(0, 999999);
    L_JP_Filter_CNT = makeLabel(this, "L_JP_Filter_CNT", QString());
    L_JP_Filter_CNT->hide();
    bt_Apply = ui::pickerButton(this, "bt_Apply", QStringLiteral("전표적용[F9]"));
    bt_All = ui::pickerButton(this, "bt_All", QStringLiteral("전체선택"));
    bt_None = ui::pickerButton(this, "bt_None", QStringLiteral("선택취소"));
    bt_Close = ui::pickerButton(this, "bt_Close", QStringLiteral("닫기[F12]"));

    auto* grids = new QHBoxLayout;
    grids->setSpacing(0);
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(makeLabel(this, "Label1", QStringLiteral("검색수")));
    bottom->addWidget(ne_N);
    bottom->addStretch(1);
    bottom->addWidget(bt_All);
    bottom->addWidget(bt_None);
    bottom->addWidget(bt_Apply);
    bottom->addWidget(bt_Close);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grids, 1);
    v->addLayout(bottom);

    connect(bt_Apply, &QPushButton::clicked, this, [this] { guarded([this] { bt_ApplyClick(); }); });
    connect(bt_All, &QPushButton::clicked, this, [this] { guarded([this] { markAll(true); }); });
    connect(bt_None, &QPushButton::clicked, this, [this] { guarded([this] { markAll(false); }); });
    connect(bt_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh2, &QTableView::clicked, this, [this] { guarded([this] { markIfEmpty(); }); });
    connect(DBGridEh1, &QTableView::doubleClicked, this,
            [this] { guarded([this] { markIfEmpty(); }); });
    // Moving to another row ends the number being typed, so the next digit there starts a new
    // quantity instead of extending the old one.
    connect(q_, &db::Dataset::currentChanged, this, [this] { typing_ = false; });
    // The filter sees keys before the grids do, so digits and Enter never reach the grids' own key
    // handling.
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);

    const IniFile ini = configIni();
    int w = ini.readInteger(kQuantitySection, QStringLiteral("Width"), 780);
    int h = ini.readInteger(kQuantitySection, QStringLiteral("Height"), 548);
    // A stored size under 100 is replaced by the default, each side on its own: a width of 60
    // becomes 780 while a height of 600 is kept.
    if (w < 100) w = 780;
    if (h < 100) h = 548;
    resize(w, h);
    // Has to be set before openQuery(), which takes the row limit from this box.
    ne_N->setValue(ini.readInteger(kQuantitySection, QStringLiteral("Data_SR"), 300));
    ui::Grid_CFG_Load(this);
    setConfirm([this] { guarded([this] { bt_ApplyClick(); }); });
    setPickGrid(DBGridEh1);
}

TJP_DongName_22a_FM::~TJP_DongName_22a_FM() = default;

// The query is taken by value so the limit can be set without touching the caller's query.
// Whatever limit the caller had put in is overwritten.
void TJP_DongName_22a_FM::openQuery(ProductQuery q) {
    q.rows = ne_N->value() > 0 ? ne_N->value() : 0;
    openProductQuery(*DM1->pFIBDatabase1, *q_, q);
}

// Posts an open edit and ends the number being typed. It runs before quantities are read or
// written in bulk, so that no edit is left half done.
void TJP_DongName_22a_FM::savePending() {
    if (q_->editing()) q_->post();
    typing_ = false;
}

// Typing 2 in the list sets 2 and moves the focus to the mark grid; typing 5 there gives 2 * 10 +
// 5 = 25. A 5 typed in the list instead replaces the quantity with 5. A lone 0 leaves the row
// unselected, because marked() treats it as empty.
void TJP_DongName_22a_FM::typeDigit(int digit, bool inMarkGrid) {
    if (!q_->isOpen() || q_->isEmpty()) return;
    // A digit in the list starts a new mark; further digits in the mark grid
    // make it a larger quantity.
    const bool append = inMarkGrid && typing_;
    q_->edit();
    const double now = append ? q_->number(kQuantity) * 10 + digit : digit;
    q_->setValue(kQuantity, now);
    q_->post();
    // Set after post(), so a row-change signal sent while posting cannot clear it before the next
    // digit.
    typing_ = true;
    DBGridEh2->setFocus();
}

// Gives the current row quantity 1 only when it has none, so a click on a row with 25 keeps the
// 25. The click also ends the typed number, and the next digit starts a new one.
void TJP_DongName_22a_FM::markIfEmpty() {
    savePending();
    if (!q_->isOpen() || q_->isEmpty() || marked(q_->value(kQuantity))) return;
    q_->edit();
    q_->setValue(kQuantity, 1);
    q_->post();
}

// Enter on a row without a quantity takes it with 1, then applies together with all rows already
// marked.
void TJP_DongName_22a_FM::enterPressed() {
    markIfEmpty();
    bt_ApplyClick();
}

// Selecting all overwrites typed quantities with 1; clearing writes 0, which marked() reads as not
// selected. The user's row is remembered and restored, because the loop has to move the cursor.
void TJP_DongName_22a_FM::markAll(bool on) {
    savePending();
    if (!q_->isOpen() || q_->isEmpty()) return;
    const int keep = q_->recNo();
    for (int r = 0; r < q_->rowCount(); ++r) {
        q_->moveTo(r);
        q_->edit();
        q_->setValue(kQuantity, on ? 1 : 0);
        q_->post();
    }
    q_->moveTo(keep);
}

// Reduces the dataset itself to the selected rows, so the caller can take everything left in it.
// Quantities null, 3, 0, 1 leave two rows, with 3 and 1. When nothing is marked, the dialog still
// counts as chosen and the row list is empty, which callers have to expect.
void TJP_DongName_22a_FM::bt_ApplyClick() {
    savePending();
    if (q_->isOpen()) {
        const int column = q_->fieldIndex(kQuantity);
        std::vector<db::Row> kept;
        for (int r = 0; r < q_->rowCount(); ++r) {
            if (column < 0 || !marked(q_->valueAt(r, column))) continue;
            db::Row row;
            for (int c = 0; c < int(q_->columns().size()); ++c) row.push_back(q_->valueAt(r, c));
            kept.push_back(std::move(row));
        }
        // The rows were collected in a separate list first because this call replaces the
        // dataset's contents. The formats are then applied again to the new rows.
        q_->setRows(q_->columns(), std::move(kept));
        setProductFormats(*q_);
    }
    // The text is "2" when the first two kept rows have different product keys, however many rows
    // follow; otherwise it is "1", also for no rows.
    const int key = q_->fieldIndex(kKey);
    const bool two = q_->rowCount() >= 2 && key >= 0 && q_->valueAt(0, key) != q_->valueAt(1, key);
    L_JP_Filter_CNT->setText(two ? QStringLiteral("2") : QStringLiteral("1"));
    setWindowTitle(kChosen);
    accept();
}

bool TJP_DongName_22a_FM::chosen() const { return windowTitle() == kChosen; }
QString TJP_DongName_22a_FM::filterCount() const { return L_JP_Filter_CNT->text(); }

// Returning true stops the key from going further. Digits pressed with Shift, Ctrl or Alt and all
// other keys go on to the base class.
bool TJP_DongName_22a_FM::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == DBGridEh1 || watched == DBGridEh2)) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (isEnter(k)) {
            guarded([this] { enterPressed(); });
            return true;
        }
        // The digit keys have consecutive codes, so subtracting Key_0 gives the number: Key_7
        // gives 7.
        if (k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9 && plainKey(k)) {
            const int digit = k->key() - Qt::Key_0;
            guarded([&] { typeDigit(digit, watched == DBGridEh2); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting and rejecting both end here, so size, row limit and grid layout are stored even on
// cancel. Posting is guarded so that a failure is shown but does not keep the window open. The
// base call comes last because it closes the dialog.
void TJP_DongName_22a_FM::done(int result) {
    guarded([this] { savePending(); });
    IniFile ini = configIni();
    // Very small sizes are not stored, which leaves the last usable size in the file.
    if (width() > 100 && height() > 100) {
        ini.writeInteger(kQuantitySection, QStringLiteral("Width"), width());
        ini.writeInteger(kQuantitySection, QStringLiteral("Height"), height());
    }
    ini.writeInteger(kQuantitySection, QStringLiteral("Data_SR"), ne_N->value());
    ui::Grid_CFG_Save(this);
    ui::PickDialog::done(result);
}

// ---------------------------------------------------------------------------
// Caller contracts

PickOutcome pickFromProductList(QWidget* parent, const ProductQuery& q) {
    // Opened before the dialog is built, so an empty result costs no window. A single row is still
    // shown, unlike in pickProducts(). The shared dataset keeps this query's rows after a cancel
    // too.
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    openProductQuery(*DM1->pFIBDatabase1, *jae, q);
    if (jae->isEmpty()) return PickOutcome::NoRows;
    jae->first();
    auto picker = std::make_unique<TJaePum_DongName_Form>(parent);
    ui::prepareWindow(picker.get());
    picker->exec();
    return picker->chosen() ? PickOutcome::Chosen : PickOutcome::Cancelled;
}

// The query is opened outside guarded(), so an error from it reaches the caller instead of being
// shown here.
ProductChoice pickProducts(QWidget* parent, const ProductQuery& q, bool offerResync) {
    ProductChoice out;
    auto picker = std::make_unique<TJaePum_DongName_2_Form>(parent);
    ui::prepareWindow(picker.get());
    picker->openQuery(q);
    db::Dataset* rows = picker->JP_Dong_Q();
    if (rows->isEmpty()) return out;
    // A single match needs no question. It is marked all the same, so its row carries the value 1
    // like rows confirmed in the dialog.
    if (rows->rowCount() == 1) {
        rows->edit();
        rows->setValue(kMark, 1);
        rows->post();
        out.outcome = PickOutcome::Single;
        out.stock = rows->number(QStringLiteral("HEUNJAEGO"));
        out.safety = rows->number(QStringLiteral("ANJUNGJAEGO"));
        out.rows << rowValues(*rows, 0);
        return out;
    }
    picker->RzBitBtn3->setVisible(offerResync);
    picker->exec();
    if (!picker->chosen()) {
        out.outcome = PickOutcome::Cancelled;
        return out;
    }
    out.outcome = PickOutcome::Chosen;
    out.several = picker->windowTitle() == kChosenSeveral;
    out.stock = picker->stock();
    out.safety = picker->safety();
    const int markColumn = rows->fieldIndex(kMark);
    // Walks the rows in dataset order and copies the marked ones while the picker, which owns the
    // dataset, is alive.
    for (int r = 0; markColumn >= 0 && r < rows->rowCount(); ++r)
        if (rows->valueAt(r, markColumn).toDouble() == 1) out.rows << rowValues(*rows, r);
    return out;
}

std::optional<ProductValues> pickProductFromSearch(QWidget* parent, const ProductQuery& q) {
    auto picker = std::make_unique<TJaePum_DongName_3_Form>(parent);
    ui::prepareWindow(picker.get());
    picker->openQuery(q);
    db::Dataset* rows = picker->JP_Dong_Q();
    if (rows->isEmpty()) return std::nullopt;
    picker->exec();
    // The choice is whatever row is current after exec(), so the dataset is checked again before
    // that row is read.
    if (!picker->chosen() || rows->isEmpty()) return std::nullopt;
    return rowValues(*rows, rows->recNo());
}

QuantityChoice pickProductsWithQuantities(QWidget* parent, const ProductQuery& q) {
    QuantityChoice out;
    auto picker = std::make_unique<TJP_DongName_22a_FM>(parent);
    ui::prepareWindow(picker.get());
    picker->openQuery(q);
    db::Dataset* rows = picker->JP_Dong_Q();
    if (rows->isEmpty()) return out;
    if (rows->rowCount() == 1) {
        out.outcome = PickOutcome::Single;
        out.filterCount = QStringLiteral("1");
        ProductValues row = rowValues(*rows, 0);
        // The quantity goes into the copied values only; the dataset is not edited, as it is about
        // to be destroyed with the picker.
        row.insert(kQuantity, 1);
        out.rows << row;
        return out;
    }
    picker->exec();
    if (!picker->chosen()) {
        out.outcome = PickOutcome::Cancelled;
        return out;
    }
    out.outcome = PickOutcome::Chosen;
    out.filterCount = picker->filterCount();
    // No test for marks is needed, because bt_ApplyClick() has already removed the unselected
    // rows.
    for (int r = 0; r < rows->rowCount(); ++r) out.rows << rowValues(*rows, r);
    return out;
}

}  // namespace vimbo::products
