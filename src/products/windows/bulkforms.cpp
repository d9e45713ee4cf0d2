/*
 * Builds three dialogs for work on many products and passes the database changes to the bulk
 * functions. The maintenance dialog wraps each tool in runTool, which shows progress while the
 * tool runs, and then reports the outcome. The delete and date dialogs share a base with a search
 * bar, a status filter and a grid over an in-memory copy of the rows. A mark is written to the
 * database first and then to that copy, and the commands pass on the keys of the listed rows. The
 * base remembers the last query, so a command can rerun it and return to a row by key. The base
 * constructor opens no list; each derived constructor adds its commands, loads the grid layout and
 * then fills the grid.
 */
#include "products/windows/bulkforms.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/db/keys.h"
#include "core/dm1.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/connectguarded.h"
#include "core/ui/datebox.h"
#include "core/ui/formkit.h"
#include "core/ui/gridlayout.h"
#include "core/ui/texthelpers.h"
#include "core/ui/windowshell.h"
#include "core/ui/namedwidgets.h"
#include "products/bulktools.h"
#include "products/productbrowse.h"

namespace vimbo::products {

namespace {

// The mark field holds 1 for a marked product. Drawing, toggling and the delete window's row
// search all compare with exactly 1, so any other value, an empty one included, counts as
// unmarked.
const QString kMark = QStringLiteral("GU_JAEPUMCOUNT");
const QString kKey = QStringLiteral("JAEPUMCOUNT");
const QString kNoProducts = QStringLiteral("제품(상품) 자료가 없습니다.");
const char* const kExplainNote1 = "[참고] 본 기능은 시간이 많이 소요돼는 기능으로, 업무가 끝난후에";
const char* const kExplainNote2 = "기능을 이용하시기 바랍니다.";

// Dereferences the shared data module without a test, so DM1 and its connection must exist before
// one of these windows is built.
db::Connection& conn() { return *DM1->pFIBDatabase1; }

using ui::hoverButton;

using ui::label;

QDateEdit* dateEdit(QWidget* parent, const char* name, const QDate& date) {
    auto* d = new ui::DateBox(date, parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// True for the key without Shift, Ctrl or Alt, so Ctrl+F12 or Shift+Space do not trigger the
// window's shortcuts. Other modifiers, such as the keypad flag, are ignored.
bool plain(QKeyEvent* e, int key) {
    return e->key() == key &&
           !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// A colour value of the form designer (blue, green, red from the high byte down).
QColor bgr(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// The mark column drawn as a check box.
class MarkDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // The base call fills the option from the model, so the check box state has to be set after it
    // or it would be overwritten. The text is cleared because the raw 0 or 1 would otherwise be
    // drawn beside the box. This class only draws; clicks and Space are handled in
    // BulkProductListForm::eventFilter.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState =
            index.data(Qt::EditRole).toDouble() == 1 ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    }
};

// One grid column: the dataset field it shows and its heading. The field is read as Latin-1 and
// the title as UTF-8, so Korean text belongs in the title only.
struct Column {
    const char* field;
    const char* title;
};
// The order here is the column order of the grid. The mark must stay first, because the check box
// delegate is set on column 0 and eventFilter toggles only on clicks in column 0.
const Column kListColumns[] = {
    {"GU_JAEPUMCOUNT", "선택"},   {"JAEGUBUNK1_S", "품목분류"}, {"JAEPUMNAME", "품명"},
    {"GUGAEK", "규격"},           {"JAEPUMCODE", "바코드"},     {"COLOR", "자재번호"},
    {"DANWI", "단위"},            {"HEUNJAEGO", "현재고"},      {"MAEIBDANGA", "매입단가"},
    {"MAECHULDANGA", "매출단가"}, {"SOBIJAGA", "소매단가"},     {"JAEPUMDATE", "조정기준일"},
    {"JP_JAEPUM_DATE_2", "인상예정일"}, {"JAE_STOP", "사용여부"},
};

}  // namespace

// Text that does not parse as yyyy-MM-dd, an empty one included, gives an invalid date, and only
// then is the server asked for its date.
QDate productWorkingDate() {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : Server_Now(conn()).date();
}

// ---------------------------------------------------------------------------
// Maintenance tools.

TJaePum_GuGaek_Space_Form::TJaePum_GuGaek_Space_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TJaePum_GuGaek_Space_Form"));
    setWindowTitle(QStringLiteral("제품(상품)명 재정리 부분"));
    resize(640, 380);
    auto* top = new QVBoxLayout(this);
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    top->addWidget(RzPageControl1, 1);

    // Adds one tab with the explanation, followed by the shared note about the running time, and
    // returns the tab's layout. The text box has stretch 1, so the controls that the caller adds
    // afterwards sit below it at their natural height.
    auto page = [this](const char* name, const char* tab, const QStringList& explain) {
        auto* w = new QWidget(RzPageControl1);
        w->setObjectName(QString::fromLatin1(name));
        auto* v = new QVBoxLayout(w);
        auto* box = new QLabel(explain.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                                   QString::fromUtf8(kExplainNote1) + QLatin1Char('\n') +
                                   QString::fromUtf8(kExplainNote2),
                               w);
        box->setFrameShape(QFrame::Panel);
        box->setFrameShadow(QFrame::Sunken);
        box->setWordWrap(true);
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        v->addWidget(box, 1);
        RzPageControl1->addTab(w, QString::fromUtf8(tab));
        return v;
    };

    QVBoxLayout* p1 = page("TabSheet1", "공백제거",
                           {QStringLiteral("- 기존 제품(상품)의 규격부분이 공백일 경우, 정확한 "
                                           "재고관리를 위하여"),
                            QStringLiteral("  규격부분을 점(.)으로 적용합니다.")});
    bt_Space = hoverButton(this, "bt_Space", QStringLiteral("규격 공백을 점(.) 적용"));
    p1->addWidget(bt_Space);

    QVBoxLayout* p2 = page("TabSheet2", "거래내역변경",
                           {QStringLiteral("- 기존 제품(상품)의 품명규격의 내부코드 기준으로 "
                                           "거래내역 전표상세 자료를"),
                            QStringLiteral("  제품(상품)의 품명규격과 일치시킵니다.")});
    // The row has no parent widget while it is being filled. Adding it to the page's layout is
    // what moves its widgets onto the tab, so they show and hide with it. The price date row works
    // the same way.
    auto* r2 = new QHBoxLayout;
    r2->addWidget(label(this, "lb_SyncDate", QStringLiteral("세부전표 정리기준일 : ")));
    // Opens on a fixed date, not on the working date, so the user is expected to check it before
    // starting the tool.
    Sync_DateEdit = dateEdit(this, "Sync_DateEdit", QDate(2024, 1, 30));
    r2->addWidget(Sync_DateEdit);
    bt_LineSync = hoverButton(this, "bt_LineSync", QStringLiteral("품명규격,거래내역과일치작업"));
    r2->addWidget(bt_LineSync, 1);
    p2->addLayout(r2);

    QVBoxLayout* p3 = page("TabSheet3", "분류동기화",
                           {QStringLiteral("- 제품(상품)분류의 순서대로 제품자료를 동기화 시킴니다.")});
    bt_BuLu = hoverButton(this, "bt_BuLu", QStringLiteral("제품분류순서에 맞게 제품자료 재정렬"));
    bt_TopGb = hoverButton(this, "bt_TopGb", QStringLiteral("상품(구분별)-->새부자료정리"));
    p3->addWidget(bt_BuLu);
    p3->addWidget(bt_TopGb);

    QVBoxLayout* p4 = page("TabSheet4", "단가적용일자",
                           {QStringLiteral("- 제품(상품)의 단가인상적용일자를 모두 변경합니다.")});
    auto* r4 = new QHBoxLayout;
    r4->addWidget(label(this, "lb_PriceDate", QStringLiteral("제품 단가 적용일자 변경일자 : ")));
    // productWorkingDate may query the server, so building this dialog can already need a working
    // connection.
    Price_DateEdit = dateEdit(this, "Price_DateEdit", productWorkingDate());
    r4->addWidget(Price_DateEdit);
    bt_Date = hoverButton(this, "bt_Date", QStringLiteral("일괄 제품(상품) 단가조정기준일 적용"));
    r4->addWidget(bt_Date, 1);
    p4->addLayout(r4);

    auto* bottom = new QHBoxLayout;
    RzMeter1 = new QProgressBar(this);
    RzMeter1->setObjectName(QStringLiteral("RzMeter1"));
    // The bar has two states, 0 before or during a tool and 1 after it. A range of 0 to 0 would
    // make Qt show a moving busy bar instead.
    RzMeter1->setRange(0, 1);
    RzMeter1->setValue(0);
    RzBitBtn2 = hoverButton(this, "RzBitBtn2", QStringLiteral("닫기[F12]"));
    bottom->addWidget(RzMeter1, 1);
    bottom->addWidget(RzBitBtn2);
    top->addLayout(bottom);

    ui::connectGuarded(bt_Space, &QPushButton::clicked, this,
                       &TJaePum_GuGaek_Space_Form::bt_SpaceClick);
    ui::connectGuarded(bt_LineSync, &QPushButton::clicked, this,
                       &TJaePum_GuGaek_Space_Form::bt_LineSyncClick);
    ui::connectGuarded(bt_BuLu, &QPushButton::clicked, this,
                       &TJaePum_GuGaek_Space_Form::bt_BuLuClick);
    ui::connectGuarded(bt_TopGb, &QPushButton::clicked, this,
                       &TJaePum_GuGaek_Space_Form::bt_TopGbClick);
    ui::connectGuarded(bt_Date, &QPushButton::clicked, this,
                       &TJaePum_GuGaek_Space_Form::bt_DateClick);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TJaePum_GuGaek_Space_Form::keyPressEvent(QKeyEvent* event) {
    if (plain(event, Qt::Key_F12)) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs the work synchronously on the calling thread, between showing the progress window and
// setting both meters to done. If work throws, the final steps are skipped, RzMeter1 stays at 0
// and the exception passes to the caller, so the caller's completion message and accept() are not
// reached.
bool TJaePum_GuGaek_Space_Form::runTool(const QString& text, const std::function<void()>& work) {
    TMain_Temp_Bar_2_Form meter(this);
    meter.Label6->setText(text);
    meter.start(1);
    meter.show();
    meter.keepPainting();
    RzMeter1->setRange(0, 1);
    RzMeter1->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out, an exception included. Override cursors are stacked
    // in Qt, so each set needs exactly one restore. It runs before the caller opens its message
    // box, which therefore appears with the normal cursor.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    work();
    meter.step(1);
    RzMeter1->setValue(1);
    return true;
}

// The product count only chooses the first message. The second message, about the transaction
// lines, follows in both cases, and the dialog then closes.
void TJaePum_GuGaek_Space_Form::bt_SpaceClick() {
    bulk::BlankSpecResult r;
    runTool(QStringLiteral("제품(상품) 규격 자료 재정리"), [&] { r = bulk::fillBlankSpecs(conn()); });
    ui::showMessage(r.products == 0 ? kNoProducts
                                    : QStringLiteral("[규격 적용 완료]\r\r제품(상품)의 모든자료의 "
                                                     "규격부분의 공백을 점(.)으로 적용했습니다."));
    ui::showMessage(QStringLiteral("[거래내역 적용 완료]\r\r거래내역의 모든자료의 규격부분의 공백을 "
                                   "점(.)으로 적용했습니다."));
    accept();
}

// A negative result is the signal for no products and leaves the dialog open. Zero changed lines
// is a normal outcome: it gets the completion message and closes the dialog.
void TJaePum_GuGaek_Space_Form::bt_LineSyncClick() {
    int lines = 0;
    runTool(QStringLiteral("제품(상품) 규격 자료 재정리"),
            [&] { lines = bulk::resyncLinesFrom(conn(), Sync_DateEdit->date()); });
    if (lines < 0) {
        ui::showMessage(kNoProducts);
        return;
    }
    ui::showMessage(
        QStringLiteral("[규격 적용 완료]\r\r제품(상품)의 거래내역자료를 모든 적용했습니다."));
    accept();
}

// Here zero, not a negative number, means that there are no products. The dialog stays open after
// success too, unlike with the other tools, so another tool can follow directly.
void TJaePum_GuGaek_Space_Form::bt_BuLuClick() {
    int products = 0;
    runTool(QStringLiteral("제품(상품)분류 자료 동기화"),
            [&] { products = bulk::reorderByCategories(conn()); });
    if (products == 0) {
        ui::showMessage(kNoProducts);
        return;
    }
    ui::showMessage(QStringLiteral("[제품(상품)분류 자료 동기화 완료]\r\r제품(상품)의 모든자료의 "
                                   "분류부분을 동기화 했습니다."));
}

void TJaePum_GuGaek_Space_Form::bt_TopGbClick() {
    runTool(QStringLiteral("상품-대분류 자료 동기화"), [&] { bulk::copyGroupingToLines(conn()); });
    ui::showMessage(QStringLiteral("상품-대분류 자료 동기화 완료"));
    accept();
}

// The date is read inside the work function, when the tool runs, so it is the one in the field at
// that moment and not the default from the constructor.
void TJaePum_GuGaek_Space_Form::bt_DateClick() {
    runTool(QStringLiteral("제품(상품) 단가조정기준일 적용"),
            [&] { bulk::setPriceDateOfAll(conn(), Price_DateEdit->date()); });
    ui::showMessage(QStringLiteral("일괄 제품(상품) 단가조정기준일 적용 완료했습니다."));
    accept();
}

// ---------------------------------------------------------------------------
// The shared list of the bulk windows.

BulkProductListForm::BulkProductListForm(const QString& formName, const QString& title,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(formName);
    setWindowTitle(title);
    resize(1000, 640);
    // A copy of the rows: the marks are written to JAEPUM by key, never by a
    // save of the row.
    q_ = new db::Dataset(nullptr, QStringLiteral("JaePum_Bulk_Q"), this);

    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(label(this, "k_Search", QStringLiteral("제품검색")));
    JaePum_RzEdit1 = new QLineEdit(this);
    JaePum_RzEdit1->setObjectName(QStringLiteral("JaePum_RzEdit1"));
    JaePum_RzEdit1->setMaxLength(38);
    bar->addWidget(JaePum_RzEdit1);
    JaePum_SearchButton = hoverButton(this, "JaePum_SearchButton", QStringLiteral("검색"));
    bar->addWidget(JaePum_SearchButton);
    bar->addSpacing(12);
    bar->addWidget(label(this, "k_GuBun", QStringLiteral("구분")));
    JP_GuBun_ComboBox = new QComboBox(this);
    JP_GuBun_ComboBox->setObjectName(QStringLiteral("JP_GuBun_ComboBox"));
    JP_GuBun_ComboBox->addItems(
        {QStringLiteral("등록제품"), QStringLiteral("중지제품"), QStringLiteral("전체제품")});
    bar->addWidget(JP_GuBun_ComboBox);
    bar->addSpacing(12);
    bt_All = hoverButton(this, "bt_All", QStringLiteral("전체선택"));
    bt_None = hoverButton(this, "bt_None", QStringLiteral("선택취소"));
    bar->addWidget(bt_All);
    bar->addWidget(bt_None);
    bar->addStretch(1);
    RzBitBtn2 = hoverButton(this, "RzBitBtn2", QStringLiteral("닫기[F12]"));
    bar->addWidget(RzBitBtn2);
    top->addLayout(bar);

    JP_DB_1 = new QTableView(this);
    JP_DB_1->setObjectName(QStringLiteral("JP_DB_1"));
    JP_DB_1->setAlternatingRowColors(true);
    QStringList fields, titles;
    for (const Column& c : kListColumns) {
        fields << QString::fromLatin1(c.field);
        titles << QString::fromUtf8(c.title);
    }
    // The grid must be bound before a derived constructor loads the saved layout, since the
    // columns come from this call.
    ui::bindGrid(JP_DB_1, q_, fields, titles);
    JP_DB_1->setItemDelegateForColumn(0, new MarkDelegate(JP_DB_1));
    // Two filters are needed: mouse events of a table view arrive at its viewport, while key
    // presses arrive at the view itself.
    JP_DB_1->viewport()->installEventFilter(this);
    JP_DB_1->installEventFilter(this);
    top->addWidget(JP_DB_1, 1);

    lastBar_ = new QWidget(this);
    auto* lb = new QHBoxLayout(lastBar_);
    lb->setContentsMargins(0, 0, 0, 0);
    // Left empty without a layout on purpose: each derived constructor installs its own layout
    // here, and a widget can hold only one.
    commands_ = new QWidget(lastBar_);
    lb->addWidget(commands_, 1);
    top->addWidget(lastBar_);

    ui::connectGuarded(JaePum_SearchButton, &QPushButton::clicked, this,
                       [](BulkProductListForm* w) { w->searchClick(); });
    ui::connectGuarded(JaePum_RzEdit1, &QLineEdit::returnPressed, this,
                       [](BulkProductListForm* w) { w->searchClick(); });
    // Connected after the items were added. Filling an empty combo box changes its index from -1
    // to 0, which would otherwise run a query before the derived window is ready.
    ui::connectGuarded(JP_GuBun_ComboBox, &QComboBox::currentIndexChanged, this,
                       [](BulkProductListForm* w) { w->listByStatus(); });
    ui::connectGuarded(bt_All, &QPushButton::clicked, this,
                       [](BulkProductListForm* w) { w->markListed(true); });
    ui::connectGuarded(bt_None, &QPushButton::clicked, this,
                       [](BulkProductListForm* w) { w->markListed(false); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// The layout is saved here because the grid still exists at this point; Qt deletes the child
// widgets later, in the QWidget destructor.
BulkProductListForm::~BulkProductListForm() { ui::Grid_Layout_Save(this); }

// Every list goes through here so that last_ matches what the grid shows. A query opened past it
// would make reopenOn return to an older list.
void BulkProductListForm::openList(const ProductQuery& q) {
    last_ = q;
    openProductQuery(conn(), *q_, q);
}

// Rerunning the query picks up what a command changed in the database. A key that is no longer
// listed, or the -1 that callers pass when they have no row, falls back to the last row; an empty
// list has no row to go to.
void BulkProductListForm::reopenOn(int key) {
    openProductQuery(conn(), *q_, last_);
    if (q_->isEmpty()) return;
    if (!q_->locate(kKey, key)) q_->last();
}

// Rejected text stays in the field for correction. Accepted text is copied before the search and
// the field is cleared afterwards, so the next search starts empty. The status filter applies to
// the search as well.
void BulkProductListForm::searchClick() {
    const QString text = JaePum_RzEdit1->text();
    if (!ui::acceptsText(text, QStringLiteral("제품검색"))) return;
    // The combo index is cast straight to InUse, so the order of the items must match the order of
    // the enum's values. std::max turns the -1 of a combo box without a selection into 0.
    openList(browse::searchQuery(browse::InUse(std::max(0, JP_GuBun_ComboBox->currentIndex())),
                                 browse::Order::ByName, text, false));
    JaePum_RzEdit1->clear();
    if (q_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 찾고자 하는 제품/상품이 없습니다."),
                        QStringLiteral("자료없음"));
        JaePum_RzEdit1->setFocus();
    }
}

// Lists by status alone: a search made before is dropped, not narrowed, when the filter changes.
void BulkProductListForm::listByStatus() {
    openList(browse::listQuery(browse::InUse(std::max(0, JP_GuBun_ComboBox->currentIndex())),
                               browse::Order::ByName));
}

// The keys in row order, or an empty list while the dataset is closed. Marking all, deleting and
// redating take their scope from this, so what they are given depends on the current search and
// filter.
QList<int> BulkProductListForm::listedKeys() const {
    QList<int> keys;
    if (!q_->isOpen()) return keys;
    const int c = q_->fieldIndex(kKey);
    keys.reserve(q_->rowCount());
    for (int r = 0; r < q_->rowCount(); ++r) keys << q_->valueAt(r, c).toInt();
    return keys;
}

// The database is written first, so an exception there leaves the shown marks as they were. The
// loop then moves the dataset's cursor through the rows to update the copy, and the starting row
// is restored at the end: with 10 rows and the cursor on row 3, it visits 0 to 9 and returns to 3.
void BulkProductListForm::markListed(bool on) {
    if (!q_->isOpen() || q_->isEmpty()) return;
    bulk::setMarks(conn(), listedKeys(), on);
    const int row = q_->recNo();
    for (int r = 0; r < q_->rowCount(); ++r) {
        q_->moveTo(r);
        q_->edit();
        q_->setValue(kMark, on ? 1 : 0);
        q_->post();
    }
    q_->moveTo(row);
}

// Works on the dataset's current row, so a caller that means another row must move there first. A
// mark of 1 becomes 0; 0 or an empty mark becomes 1. As in markListed, the database comes before
// the copy.
void BulkProductListForm::toggleCurrentMark() {
    if (!q_->isOpen() || q_->isEmpty() || q_->recNo() < 0) return;
    const bool on = q_->number(kMark) != 1;
    bulk::setMarks(conn(), {q_->integer(kKey)}, on);
    q_->edit();
    q_->setValue(kMark, on ? 1 : 0);
    q_->post();
}

void BulkProductListForm::keyPressEvent(QKeyEvent* event) {
    if (plain(event, Qt::Key_F12)) {
        reject();
        return;
    }
    if (plain(event, Qt::Key_F9)) {
        JaePum_RzEdit1->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool BulkProductListForm::eventFilter(QObject* watched, QEvent* event) {
    // A click on the check box of a row, or Space on the grid, turns its mark.
    if (watched == JP_DB_1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(event);
        const QModelIndex at = JP_DB_1->indexAt(m->position().toPoint());
        if (at.isValid() && at.column() == 0 && m->button() == Qt::LeftButton) {
            // toggleCurrentMark knows only the current row, so the cursor has to be on the clicked
            // row first. This relies on the grid's rows and the dataset's rows having the same
            // numbers.
            q_->moveTo(at.row());
            ui::runGuarded([this] { toggleCurrentMark(); });
            return true;
        }
    }
    if (watched == JP_DB_1 && event->type() == QEvent::KeyPress &&
        plain(static_cast<QKeyEvent*>(event), Qt::Key_Space)) {
        // No move is needed here, since Space applies to the row the dataset already stands on.
        // Returning true keeps the key from the table view's own handling of Space.
        ui::runGuarded([this] { toggleCurrentMark(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Bulk delete.

TJaePum_Delete_Form::TJaePum_Delete_Form(QWidget* parent)
    : BulkProductListForm(QStringLiteral("TJaePum_Delete_Form"),
                          QStringLiteral("제품(상품) 선택부분만 일괄삭제"), parent) {
    auto* h = new QHBoxLayout(commands_);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    bt_Delete = hoverButton(commands_, "bt_Delete", QStringLiteral("선택 일괄삭제"));
    h->addWidget(bt_Delete);
    connect(bt_Delete, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { bt_DeleteClick(); }); });
    ui::Grid_Layout_Load(this);
    // Called directly because the filter's change signal has not fired. The combo box stands at
    // index 0, so the window opens with that status listed.
    ui::runGuarded([this] { listByStatus(); });
}

void TJaePum_Delete_Form::bt_DeleteClick() {
    db::Dataset* q = list();
    if (!q->isOpen() || q->isEmpty()) return;
    // The row to come back to: the current one, or the first unmarked one after it.
    const int markColumn = q->fieldIndex(kMark);
    const int keyColumn = q->fieldIndex(kKey);
    int remembered = -1;
    // This has to run before the delete, while the rows and marks are still there. With keys 11,
    // 12, 13, 14, marks on 12 and 13 and the cursor on 12, it remembers 14; with the cursor on 11
    // it remembers 11. If every row from the cursor down is marked, it stays -1 and reopenOn goes
    // to the last row. Without a current row the search starts at the top.
    for (int r = std::max(0, q->recNo()); r < q->rowCount(); ++r)
        if (q->valueAt(r, markColumn).toDouble() != 1) {
            remembered = q->valueAt(r, keyColumn).toInt();
            break;
        }
    // All listed keys are passed, not just the marked ones; this method does no selection by mark
    // itself.
    bulk::deleteMarked(conn(), listedKeys());
    reopenOn(remembered);
}

// ---------------------------------------------------------------------------
// Bulk date.

TJaePum_Edit_Form::TJaePum_Edit_Form(QWidget* parent)
    : BulkProductListForm(QStringLiteral("TJaePum_Edit_Form"),
                          QStringLiteral("제품(상품) 단가조정일자 일괄수정"), parent) {
    auto* h = new QHBoxLayout(commands_);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    rb_JaePumDate = new QRadioButton(QStringLiteral("조정기준일"), commands_);
    rb_JaePumDate->setObjectName(QStringLiteral("rb_JaePumDate"));
    rb_Date2 = new QRadioButton(QStringLiteral("인상예정일"), commands_);
    rb_Date2->setObjectName(QStringLiteral("rb_Date2"));
    rb_Date2->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(rb_JaePumDate);
    group->addButton(rb_Date2);
    lb_Set = label(commands_, "lb_Set", QStringLiteral("설정"));
    // The bulk date is the only window that takes the computer's own date.
    Edit_DateEdit = dateEdit(commands_, "Edit_DateEdit", QDate::currentDate());
    bt_Apply = hoverButton(commands_, "bt_Apply", QStringLiteral("자료 일괄수정 적용"));
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(rb_JaePumDate), static_cast<QWidget*>(rb_Date2),
                       static_cast<QWidget*>(lb_Set), static_cast<QWidget*>(Edit_DateEdit),
                       static_cast<QWidget*>(bt_Apply)}) {
        // Without this, a child widget does not paint the Window colour of its palette, and the
        // colour set by tint() would not show behind the label.
        w->setAutoFillBackground(true);
        h->addWidget(w);
    }
    // One button's signal is enough: the two exclude each other, so rb_Date2 toggles whenever the
    // choice changes.
    connect(rb_Date2, &QRadioButton::toggled, this, [this] { tint(); });
    // An emptied field gives the computer's date back.
    connect(Edit_DateEdit, &QDateEdit::editingFinished, this, [this] {
        if (Edit_DateEdit->text().trimmed().isEmpty() || !Edit_DateEdit->date().isValid())
            Edit_DateEdit->setDate(QDate::currentDate());
    });
    connect(bt_Apply, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { bt_ApplyClick(); }); });
    // rb_Date2 was checked before its signal was connected, so the first colouring has to be done
    // by hand.
    tint();
    ui::Grid_Layout_Load(this);
    ui::runGuarded([this] {
        // Runs before anything is listed, so marks left from earlier work are not carried into
        // this window. The delete window does not do this.
        bulk::clearAllMarks(conn());
        ProductQuery none = browse::listQuery(browse::InUse::Registered, browse::Order::ByName);
        // Opens the dataset with its columns but no rows, unless a product bears exactly this
        // name, so that the user searches or picks a status first. The condition is appended with
        // "and", so it relies on listQuery having set one already.
        none.where += QStringLiteral(" and JAEPUMNAME = :A_NONE");
        none.params.insert(QStringLiteral("A_NONE"), QStringLiteral("-123123"));
        openList(none);
    });
}

void TJaePum_Edit_Form::tint() {
    // The colour shows which date column will be changed. 14352099 is 0xDAFEE3, which bgr reads as
    // red 227, green 254, blue 218, a light green for the planned date. 14803455 is 0xE1E1FF,
    // giving red 255, green 225, blue 225, a light pink for the base date.
    const QColor c = bgr(rb_Date2->isChecked() ? 14352099 : 14803455);
    for (QWidget* w : {static_cast<QWidget*>(rb_JaePumDate), static_cast<QWidget*>(rb_Date2),
                       static_cast<QWidget*>(lb_Set), static_cast<QWidget*>(bt_Apply)}) {
        // Changes a copy of the widget's palette, so its other colours stay. Both roles are set
        // because labels and radio buttons fill with Window while a push button uses Button.
        QPalette p = w->palette();
        p.setColor(QPalette::Window, c);
        p.setColor(QPalette::Button, c);
        w->setPalette(p);
    }
}

void TJaePum_Edit_Form::bt_ApplyClick() {
    db::Dataset* q = list();
    if (!q->isOpen() || q->isEmpty()) return;
    // The position is kept by key, since the query is rerun after the change and row numbers may
    // then differ. Without a current row it is -1, which makes reopenOn go to the last row.
    const int current = q->recNo() >= 0 ? q->integer(kKey) : -1;
    // The radio button decides which column receives the date: rb_Date2 selects Planned, otherwise
    // PriceBase. As with the delete, all listed keys are passed and no mark is tested here.
    bulk::redateMarked(conn(), listedKeys(),
                       rb_Date2->isChecked() ? bulk::DateColumn::Planned : bulk::DateColumn::PriceBase,
                       Edit_DateEdit->date());
    reopenOn(current);
    ui::showMessage(QStringLiteral("*** 자료 일괄수정 적용을 처리했습니다. *** "));
}

}  // namespace vimbo::products
