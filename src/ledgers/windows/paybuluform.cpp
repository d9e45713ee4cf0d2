/*
 * Maintains a four-level classification tree kept in four datasets of DM1: direction, category,
 * subject and memo, where a lower row carries the keys of the rows above it. The add and change
 * buttons lead through runDialog(), which stores a blank row first when adding, shows the entry
 * dialog on the page of that level and afterwards settles what was left unposted or unnamed. The
 * dialog holds no data of its own: its edits write into the current row of the same datasets, so
 * the current row decides what gets changed. Page p of the dialog belongs to level p + 2, as level
 * 1 has no page.
 */
#include "ledgers/windows/paybuluform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/captions.h"
#include "core/ui/connectguarded.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/theme.h"
#include "core/ui/windowshell.h"
#include "ledgers/paytree.h"
#include "ledgers/windows/cashbookkit.h"
#include "ledgers/windows/currencyedit.h"

namespace vimbo::ledgers {

using namespace cashbook;

// TPay_IN_Form compares windowTitle() with this text after exec(), so it must stay different from
// the caption the constructor sets; otherwise a plain close would count as a choice.
const QString TPay_BuLu_Form::kPicked = QStringLiteral("수입지출 분류부분-선택");

namespace {

// One level of the tree: the dataset it is read through, the column that identifies a row and the
// column with its name. A row whose name is blank counts as not filled in, and closeDialogRows()
// drops it.
struct Level {
    const char* dataset;
    const char* key;
    const char* name;  // the field the dialog's name edit holds
};
// Levels 1 to 4.
const Level kLevels[] = {
    {"PAY_SUIBJICHUL_Query1", "PAY_SJ_COUNT", "PAY_SELECT"},
    {"PAY_T_GRUB_Query1", "PAY_T_GRUB_COUNT", "PAY_T_NAME"},
    {"PAY_GRUB_Query1", "PAY_GRUB_COUNT", "PAY_GRUB_NAME"},
    {"PAY_HANGMUK_Query1", "PAY_HM_COUNT", "SAE_BULU_NAME"},
};

// Levels count from 1 while the array starts at 0, so levelSet(3) uses kLevels[2],
// PAY_GRUB_Query1. The three helpers expect n to be 1 to 4.
db::Dataset* levelSet(int n) { return DM1->dataset(QString::fromLatin1(kLevels[n - 1].dataset)); }
QString keyOf(int n) { return QString::fromLatin1(kLevels[n - 1].key); }
QString nameOf(int n) { return QString::fromLatin1(kLevels[n - 1].name); }

// The order of the tests matters: isOpen() needs a dataset, and isEmpty() is asked only of an open
// one.
bool hasRow(const db::Dataset* d) { return d && d->isOpen() && !d->isEmpty(); }

// Writes a value the user typed into the level's current row.
void put(int level, const char* field, const QVariant& value) {
    db::Dataset* d = levelSet(level);
    // A dataset in edit mode is accepted even when hasRow() says no, which leaves room for a row
    // still being inserted. With neither a row nor an edit in progress the typed value is dropped
    // silently.
    if (!hasRow(d) && !(d && d->editing())) return;
    // The first keystroke switches a stored row into edit mode. closeDialogRows() later recognises
    // the touched row by that state.
    if (!d->editing()) d->edit();
    d->setValue(QString::fromLatin1(field), value);
}

const QString kNoData = QStringLiteral("자료없음");

}  // namespace

// ---- the one-entry dialog ---------------------------------------------------------

TPay_BuLu_IN_Form::TPay_BuLu_IN_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Pay_BuLu_IN_Form"));
    setWindowTitle(QStringLiteral("수입/지출 자료 입력 부분 "));
    auto* box = new QVBoxLayout(this);
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    box->addWidget(RzPageControl1);
    // The edits start out as children of the dialog and are moved onto their page in the loop
    // below.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    RzDBEdit4 = edit("RzDBEdit4");
    RzDBEdit1 = edit("RzDBEdit1");
    RzDBEdit5 = edit("RzDBEdit5");
    RzDBEdit2 = edit("RzDBEdit2");
    RzDBEdit3 = new CurrencyEdit(this);
    RzDBEdit3->setObjectName(QStringLiteral("RzDBEdit3"));
    RzBitBtn10 = button(this, "RzBitBtn10", QStringLiteral("연속입력"));
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("연속입력"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("연속입력"));
    // Ties a page's title, its captioned edits and its continue button together. The position in
    // the array is the page index, which runDialog() turns into a level by adding 2: the second
    // entry is page 1 and edits level 3.
    struct PageDef {
        const char* title;
        std::vector<std::pair<const char*, QWidget*>> rows;
        QPushButton* next;
    };
    const PageDef pages[] = {
        {"2. 계정 분류", {{"분류명", RzDBEdit4}}, RzBitBtn10},
        {"3. 계정 과목 (계정코드)", {{"계정 과목", RzDBEdit1}, {"계정 코드", RzDBEdit5}}, RzBitBtn1},
        {"4. 참고 적요(내용) / 적요금액", {{"적요내용", RzDBEdit2}, {"적요금액", RzDBEdit3}},
         RzBitBtn2},
    };
    int n = 0;
    for (const PageDef& p : pages) {
        auto* page = new QWidget(RzPageControl1);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(++n));
        auto* g = new QGridLayout(page);
        int r = 0;
        for (const auto& [caption, w] : p.rows) {
            QLabel* l = label(page, "", QString::fromUtf8(caption));
            // n already holds the page number counted from 1 while r starts at 0, so the label of
            // the account code on the second page is RzLabel2_1.
            l->setObjectName(QStringLiteral("RzLabel%1_%2").arg(n).arg(r));
            ui::enableCaptionEditing(l);
            g->addWidget(l, r, 0);
            w->setParent(page);
            g->addWidget(w, r++, 1);
        }
        p.next->setParent(page);
        // r has moved past the last edit, so the button lands in the row beneath it: row 1 on the
        // first page, row 2 on the other two.
        g->addWidget(p.next, r, 1, Qt::AlignRight);
        RzPageControl1->addTab(page, QString::fromUtf8(p.title));
    }
    RzBitBtn6 = button(this, "RzBitBtn6", QStringLiteral("닫기[F12]"));
    box->addWidget(RzBitBtn6, 0, Qt::AlignRight);
    setFixedSize(420, 200);
    ui::Form_Theme_Set(this);
    ui::applyUserCaptions(this);

    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::close);
    connect(RzBitBtn10, &QPushButton::clicked, this, [this] { if (onContinue) onContinue(0); });
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { if (onContinue) onContinue(1); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { if (onContinue) onContinue(2); });
    // Sends typing straight to the dataset. textEdited is not emitted by setText(), so loading a
    // row does not come back through here.
    auto bind = [this](QLineEdit* e, int level, const char* field) {
        connect(e, &QLineEdit::textEdited, this, [this, level, field](const QString& t) {
            if (!loading_) ui::runGuarded([&] { put(level, field, t); });
        });
    };
    bind(RzDBEdit4, 2, "PAY_T_NAME");
    bind(RzDBEdit1, 3, "PAY_GRUB_NAME");
    bind(RzDBEdit5, 3, "PAY_GRUB_CODE_NAME");
    bind(RzDBEdit2, 4, "SAE_BULU_NAME");
    // Unlike textEdited, valueChanged also fires for setValue(). Without the loading_ check,
    // merely showing a memo could write its amount back and put the row into edit mode.
    connect(RzDBEdit3, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!loading_) ui::runGuarded([&] { put(4, "SAE_BULU_GIBUN_PAY", v); });
    });
    // Enter moves on.
    connect(RzDBEdit4, &QLineEdit::returnPressed, RzBitBtn10, qOverload<>(&QWidget::setFocus));
    connect(RzDBEdit1, &QLineEdit::returnPressed, RzBitBtn1, qOverload<>(&QWidget::setFocus));
    connect(RzDBEdit5, &QLineEdit::returnPressed, RzBitBtn1, qOverload<>(&QWidget::setFocus));
    connect(RzDBEdit2, &QLineEdit::returnPressed, RzDBEdit3, qOverload<>(&QWidget::setFocus));
    // editingFinished comes on Enter and also when the field loses focus. After Enter the field
    // still has the focus, so the check keeps a click on another field from being turned into a
    // jump to the button.
    connect(RzDBEdit3, &QAbstractSpinBox::editingFinished, this, [this] {
        if (RzDBEdit3->hasFocus()) RzBitBtn2->setFocus();
    });
}

// Copies the current rows of levels 2 to 4 into the edits, those on the other pages included. A
// level without a row gives empty text and the amount 0. loading_ stays set for the whole copy, so
// that the amount is not stored again by its own handler.
void TPay_BuLu_IN_Form::loadFields() {
    loading_ = true;
    auto text = [](int level, const char* f) {
        db::Dataset* d = levelSet(level);
        return hasRow(d) || (d && d->editing()) ? d->text(QString::fromLatin1(f)) : QString();
    };
    RzDBEdit4->setText(text(2, "PAY_T_NAME"));
    RzDBEdit1->setText(text(3, "PAY_GRUB_NAME"));
    RzDBEdit5->setText(text(3, "PAY_GRUB_CODE_NAME"));
    RzDBEdit2->setText(text(4, "SAE_BULU_NAME"));
    db::Dataset* memo = levelSet(4);
    RzDBEdit3->setValue(hasRow(memo) ? memo->number(QStringLiteral("SAE_BULU_GIBUN_PAY")) : 0);
    loading_ = false;
}

// When adding, runDialog() calls this after addRow(), so that the fields are read from the new
// row.
void TPay_BuLu_IN_Form::showPage(int page) {
    RzPageControl1->setCurrentIndex(page);
    loadFields();
}

// Puts the caret into the name edit of the page that showPage() chose before exec(). The clamp
// keeps the index inside the array of three, for instance when currentIndex() is -1.
void TPay_BuLu_IN_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QLineEdit* name[] = {RzDBEdit4, RzDBEdit1, RzDBEdit2};
    name[std::clamp(RzPageControl1->currentIndex(), 0, 2)]->setFocus();
}

// Swallows Enter before QDialog sees it, because QDialog answers that key by pressing its default
// button. The jumps between fields come from the connections made in the constructor. Escape still
// reaches QDialog and closes the dialog.
void TPay_BuLu_IN_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && plainKey(event)) {
        close();
        return;
    }
    // Enter moves between fields, it does not close the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// ---- the tree window ----------------------------------------------------------------

TPay_BuLu_Form::TPay_BuLu_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Pay_BuLu_Form"));
    setWindowTitle(QStringLiteral("수입지출 분류부분"));
    auto* box = new QVBoxLayout(this);
    QLabel* heading = label(this, "RzLabel1",
                            QStringLiteral("구분,과목,분류,항목명 부분 [주의] 분류명/과목명/적요내용을 "
                                           "같은이름으로 입력하지 마세요."));
    heading->setWordWrap(true);
    box->addWidget(heading);
    auto* row = new QHBoxLayout;
    box->addLayout(row, 1);
    // Each grid is attached to the shared dataset itself, so the buttons, the dialog and a caller
    // that uses the window as a picker all work on the same current rows. A double-click in any of
    // the four grids counts as a choice.
    auto grid = [this](const char* name, int level, QStringList fields, QStringList titles) {
        auto* g = new ui::TkccxGrid(this);
        g->setObjectName(QString::fromLatin1(name));
        g->setColumns(fields, titles);
        g->setDataSource(levelSet(level));
        connect(g, &ui::TkccxGrid::doubleClicked, this, &TPay_BuLu_Form::DBGridEh1DblClick);
        return g;
    };
    DBGridEh1 = grid("DBGridEh1", 1, {QStringLiteral("PAY_SELECT")}, {QStringLiteral("구분")});
    DBGridEh2 = grid("DBGridEh2", 2, {QStringLiteral("PAY_T_NAME")}, {QStringLiteral("분류명")});
    DBGridEh3 = grid("DBGridEh3", 3, {QStringLiteral("PAY_GRUB_NAME"), QStringLiteral("PAY_GRUB_CODE_NAME")},
                     {QStringLiteral("계정 과목"), QStringLiteral("계정 코드")});
    DBGridEh4 = grid("DBGridEh4", 4, {QStringLiteral("SAE_BULU_NAME"), QStringLiteral("SAE_BULU_GIBUN_PAY")},
                     {QStringLiteral("적요내용"), QStringLiteral("적요금액")});
    auto column = [&](ui::TkccxGrid* g, const char* capName, const QString& caption,
                      std::initializer_list<QPushButton*> buttons) {
        auto* c = new QVBoxLayout;
        QLabel* cap = label(this, capName, caption);
        ui::enableCaptionEditing(cap);
        c->addWidget(cap);
        auto* b = new QHBoxLayout;
        for (QPushButton* p : buttons) b->addWidget(p);
        c->addLayout(b);
        c->addWidget(g, 1);
        // The width is shared out in 1 + 2 + 2 + 2 = 7 parts: the direction grid asks for one, the
        // other grids for two each.
        row->addLayout(c, g == DBGridEh1 ? 1 : 2);
    };
    RzBitBtn10 = button(this, "RzBitBtn10", QStringLiteral("추가"));
    RzBitBtn11 = button(this, "RzBitBtn11", QStringLiteral("수정"));
    RzBitBtn12 = button(this, "RzBitBtn12", QStringLiteral("삭제"));
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("추가"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("수정"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("삭제"));
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("추가"));
    RzBitBtn7 = button(this, "RzBitBtn7", QStringLiteral("수정"));
    RzBitBtn8 = button(this, "RzBitBtn8", QStringLiteral("삭제"));
    column(DBGridEh1, "RzLabel2", QStringLiteral("1. 수입/지출 구분"), {});
    column(DBGridEh2, "RzLabel3", QStringLiteral("2. 계정 분류"), {RzBitBtn10, RzBitBtn11, RzBitBtn12});
    column(DBGridEh3, "RzLabel4", QStringLiteral("3. 계정 과목 (계정코드)"),
           {RzBitBtn1, RzBitBtn2, RzBitBtn3});
    column(DBGridEh4, "RzLabel5", QStringLiteral("4. 적요내용 / 적요금액(저장)"),
           {RzBitBtn5, RzBitBtn7, RzBitBtn8});
    RzBitBtn6 = button(this, "RzBitBtn6", QStringLiteral("닫기[F12]"));
    Button1 = button(this, "Button1", QStringLiteral("계정분류_등록"));
    Button2 = button(this, "Button2", QStringLiteral("계정과목_등록"));
    Button3 = button(this, "Button3", QStringLiteral("적요내용_등록"));
    Tab_Button1 = button(this, "Tab_Button1", QStringLiteral("Tab 제거"));
    // These buttons are connected below but not shown to the user. runDialog() calls
    // Tab_Button1Click() directly instead of through its button.
    for (QPushButton* b : {Button1, Button2, Button3, Tab_Button1}) b->hide();
    box->addWidget(RzBitBtn6, 0, Qt::AlignRight);
    resize(900, 520);

    ui::connectGuarded(RzBitBtn10, &QPushButton::clicked, this, &TPay_BuLu_Form::RzBitBtn10Click);
    ui::connectGuarded(RzBitBtn11, &QPushButton::clicked, this, &TPay_BuLu_Form::RzBitBtn11Click);
    ui::connectGuarded(RzBitBtn12, &QPushButton::clicked, this, &TPay_BuLu_Form::RzBitBtn12Click);
    ui::connectGuarded(RzBitBtn1, &QPushButton::clicked, this, &TPay_BuLu_Form::RzBitBtn1Click);
    ui::connectGuarded(RzBitBtn2, &QPushButton::clicked, this, &TPay_BuLu_Form::RzBitBtn2Click);
    ui::connectGuarded(RzBitBtn3, &QPushButton::clicked, this, &TPay_BuLu_Form::RzBitBtn3Click);
    ui::connectGuarded(RzBitBtn5, &QPushButton::clicked, this, &TPay_BuLu_Form::RzBitBtn5Click);
    ui::connectGuarded(RzBitBtn7, &QPushButton::clicked, this, &TPay_BuLu_Form::RzBitBtn7Click);
    ui::connectGuarded(RzBitBtn8, &QPushButton::clicked, this, &TPay_BuLu_Form::RzBitBtn8Click);
    ui::connectGuarded(Button1, &QPushButton::clicked, this, &TPay_BuLu_Form::Button1Click);
    ui::connectGuarded(Button2, &QPushButton::clicked, this, &TPay_BuLu_Form::Button2Click);
    ui::connectGuarded(Button3, &QPushButton::clicked, this, &TPay_BuLu_Form::Button3Click);
    connect(Tab_Button1, &QPushButton::clicked, this, &TPay_BuLu_Form::Tab_Button1Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::close);
    // Comes last because layouts, theme and captions are applied to the window's children, which
    // have to exist by then.
    ui::runGuarded([this] { FormCreate(); });
}

// The grids are still alive in this body, since QWidget deletes its children later in its own
// destructor, so their layout can still be read.
TPay_BuLu_Form::~TPay_BuLu_Form() { ui::Grid_Layout_Save(this); }

db::Dataset* TPay_BuLu_Form::level(int n) const { return levelSet(n); }

// Gives the shared datasets this window's queries, opens them and goes to the last direction.
// Levels 2 to 4 take the parent's key as a parameter and list keys above 2, so rows with the keys
// 1 and 2 do not show up in these grids; level 1 leaves out the key 0.
void TPay_BuLu_Form::FormCreate() {
    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
    ui::applyUserCaptions(this);
    static const char* const kSql[] = {
        "Select * From PAY_SUIBJICHUL\nWhere PAY_SJ_COUNT <> 0\nOrder By PAY_SJ_COUNT",
        "Select * From PAY_T_GRUB\nWhere PAY_SJ_COUNT= :PAY_SJ_COUNT\nAnd (PAY_T_GRUB_COUNT > 2)\n"
        "Order By PAY_T_GRUB_COUNT",
        "Select * From PAY_GRUB\nWhere PAY_T_GRUB_COUNT = :PAY_T_GRUB_COUNT\nAnd (PAY_GRUB_COUNT > "
        "2)\nOrder By PAY_GRUB_COUNT",
        "Select * From PAY_HANGMUK\nWhere PAY_GRUB_COUNT = :PAY_GRUB_COUNT\nAnd (PAY_HM_COUNT > "
        "2)\nOrder By PAY_HM_COUNT",
    };
    // From the bottom up, so a moving parent reopens only open children.
    for (int n = 4; n >= 1; --n) {
        db::Dataset* d = level(n);
        // A shared dataset can arrive here with an unfinished edit. It is discarded, not stored,
        // before the query is replaced.
        if (d->editing()) d->cancel();
        d->close();
        d->setSelectSql(QString::fromLatin1(kSql[n - 1]));
    }
    // Parents open first, so that the parameter of a child query has a row to come from.
    for (int n = 1; n <= 4; ++n) level(n)->open();
    // Done once all levels are open, so that the move takes the lower grids along to the rows of
    // the last direction.
    level(1)->last();
    level(4)->setDisplayFormat(QStringLiteral("SAE_BULU_GIBUN_PAY"), QStringLiteral("#,##0"));
}

// Stands in front of the change and delete buttons. It returns true when it has told the user why
// the action is refused, and the caller must then stop. The test for a row comes first because the
// key is read from the current row.
bool TPay_BuLu_Form::refuseChange(int n, bool deleting) {
    db::Dataset* d = level(n);
    if (!hasRow(d)) {
        ui::showMessage(deleting ? QStringLiteral("[ 자료없음 ] 삭제할 자료가 없습니다..")
                                 : QStringLiteral("[ 자료없음 ] 수정할 자료가 없습니다.."),
                        kNoData);
        return true;
    }
    if (paytree::builtIn(d->integer(keyOf(n)))) {
        if (deleting)
            ui::showMessage(QStringLiteral("[ 삭제불가 ] 기본 외상대금 및 이체부분은 삭제할수 없습니다.."),
                            QStringLiteral("삭제불가"));
        else
            ui::showMessage(QStringLiteral("[ 수정불가 ] 기본 외상대금 및 이체부분은 수정할수 없습니다.."),
                            QStringLiteral("수정불가"));
        return true;
    }
    return false;
}

// Steps 3 and 4 of adding: an unnamed row stored at once and made current.
void TPay_BuLu_Form::addRow(int n) {
    db::Dataset* d = level(n);
    db::Dataset* dir = level(1);
    db::Dataset* cat = level(2);
    db::Dataset* sub = level(3);
    // When the user continues with another entry, the one just typed is still in edit mode. It is
    // posted here before the next append() begins.
    if (d->editing()) d->post();
    d->append();
    // A row stores its ancestors' keys and copies of their names. The values come from levels
    // above n, so appending at level n does not disturb the rows being read. A memo takes the
    // direction key from level 1, the category key from level 2 and the rest from level 3.
    d->setValue(QStringLiteral("PAY_SJ_COUNT"), dir->value(QStringLiteral("PAY_SJ_COUNT")));
    if (n == 2) d->setValue(QStringLiteral("PAY_SELECT"), dir->value(QStringLiteral("PAY_SELECT")));
    if (n == 3) {
        d->setValue(QStringLiteral("PAY_T_GRUB_COUNT"), cat->value(QStringLiteral("PAY_T_GRUB_COUNT")));
        d->setValue(QStringLiteral("PAY_SELECT"), cat->value(QStringLiteral("PAY_SELECT")));
        d->setValue(QStringLiteral("PAY_T_NAME"), cat->value(QStringLiteral("PAY_T_NAME")));
    }
    if (n == 4) {
        d->setValue(QStringLiteral("PAY_T_GRUB_COUNT"), cat->value(QStringLiteral("PAY_T_GRUB_COUNT")));
        for (const char* f : {"PAY_GRUB_COUNT", "PAY_SELECT", "PAY_T_NAME", "PAY_GRUB_NAME",
                              "PAY_GRUB_CODE_NAME"})
            d->setValue(QString::fromLatin1(f), sub->value(QString::fromLatin1(f)));
        d->setValue(QStringLiteral("SAE_BULU_GIBUN_PAY"), 0);
    }
    // The key is read between append() and post(), so the code relies on append() having filled it
    // in. It is needed to find the row again after the dataset was reopened.
    const int key = d->integer(keyOf(n));
    d->post();
    // Noted after post() has succeeded, so a row that was refused is not listed for removal later.
    added_.emplace_back(n, key);
    // The rows are fetched again and the cursor is set by key. The query sorts by key, so last()
    // goes to the highest one; locate() then makes the new row current, which is the row the
    // dialog's edits write to.
    d->close();
    d->open();
    d->last();
    d->locate(keyOf(n), key);
}

// Handles one visit to the entry dialog, for a new entry or for the current row. There is no way
// to cancel: however the dialog is closed, closeDialogRows() runs and a typed name is stored.
void TPay_BuLu_Form::runDialog(int page, bool adding) {
    TPay_BuLu_IN_Form dialog(this);
    // Set before Tab_Button1Click(), which does nothing while IN_Form is null. The dialog lives on
    // the stack, so the pointer is cleared once exec() has returned.
    IN_Form = &dialog;
    Tab_Button1Click();
    dialog.onContinue = [this, &dialog](int p) {
        ui::runGuarded([&] {
            // addRow() posts the finished entry before it appends the next one. The dialog is
            // already visible and gets no new showEvent(), so the name edit is focused by hand.
            addRow(p + 2);
            dialog.showPage(p);
            QLineEdit* name[] = {dialog.RzDBEdit4, dialog.RzDBEdit1, dialog.RzDBEdit2};
            name[p]->setFocus();
        });
    };
    // The row has to exist before showPage() loads the fields. Page 1, for example, appends at
    // level 3, the subjects.
    if (adding) addRow(page + 2);
    dialog.showPage(page);
    dialog.exec();
    IN_Form = nullptr;
    closeDialogRows();
}

// Step 7 of adding: named rows are stored, unnamed ones removed, also rows
// "추가" stored that were never typed into.
void TPay_BuLu_Form::closeDialogRows() {
    // Example: a category is named, continue is pressed and the dialog is closed. addRow() has
    // posted the first row, and the second was stored blank and never edited, so the loop finds
    // nothing to do and removeUnnamed() gets both keys.
    db::Connection& conn = *DM1->pFIBDatabase1;
    for (int n = 2; n <= 4; ++n) {
        db::Dataset* d = level(n);
        if (!d->editing()) continue;
        // Spaces alone do not count as a name.
        if (!d->text(nameOf(n)).trimmed().isEmpty()) {
            d->post();
            continue;
        }
        // The state has to be read before cancel() ends it. An insert not yet posted is gone after
        // cancel(), but a row in Edit state exists in the table and needs remove(). This also
        // covers an older entry whose name was erased in the dialog: it is deleted unless it is
        // built in.
        const bool stored = d->state() == db::Dataset::State::Edit;
        d->cancel();
        if (stored && !paytree::builtIn(d->integer(keyOf(n)))) d->remove();
    }
    // Rows that never entered edit mode were skipped by the loop, so the keys noted by addRow()
    // are checked as well. This works over the connection and not through the datasets, hence the
    // reopening when something was removed.
    const bool removed = paytree::removeUnnamed(conn, added_);
    added_.clear();
    if (removed)
        for (int n = 2; n <= 4; ++n) level(n)->reopen();
}

// Add a row without showing the dialog. Its key stays in added_ until closeDialogRows() next runs.
void TPay_BuLu_Form::Button1Click() { addRow(2); }
void TPay_BuLu_Form::Button2Click() { addRow(3); }
void TPay_BuLu_Form::Button3Click() { addRow(4); }

// Hiding the tabs keeps the user on the page that runDialog() chose, whose level matches the row
// being entered.
void TPay_BuLu_Form::Tab_Button1Click() {
    if (IN_Form) IN_Form->RzPageControl1->tabBar()->hide();
}

void TPay_BuLu_Form::RzBitBtn10Click() { runDialog(0, true); }

void TPay_BuLu_Form::RzBitBtn1Click() {
    // A subject takes its category key and name from the current category row, so there has to be
    // one.
    if (!hasRow(level(2))) {
        ui::showMessage(QStringLiteral("[ 입력불가 ] 먼저 계정분류부터 등록하시기 바랍니다.."),
                        QStringLiteral("입력불가"));
        return;
    }
    runDialog(1, true);
}

void TPay_BuLu_Form::RzBitBtn5Click() {
    // The same rule one level down: a memo copies the key and the names of its subject.
    if (!hasRow(level(3))) {
        ui::showMessage(QStringLiteral("[ 입력불가 ] 먼저 계정과목부터 등록하시기 바랍니다.."),
                        QStringLiteral("입력불가"));
        return;
    }
    runDialog(2, true);
}

// The change buttons store nothing beforehand. Typing puts the current row into edit mode, and
// closing the dialog posts it.
void TPay_BuLu_Form::RzBitBtn11Click() {
    if (!refuseChange(2, false)) runDialog(0, false);
}
void TPay_BuLu_Form::RzBitBtn2Click() {
    if (!refuseChange(3, false)) runDialog(1, false);
}
void TPay_BuLu_Form::RzBitBtn7Click() {
    if (!refuseChange(4, false)) runDialog(2, false);
}

// Memos are the lowest level, so no rows hang below this one. It is removed through its own
// dataset, and the handler asks no question of its own.
void TPay_BuLu_Form::RzBitBtn8Click() {
    if (refuseChange(4, true)) return;
    level(4)->remove();
}

// Asks only when memos hang below the subject; one without memos is deleted at once. The deletion
// works by key over the connection, so the dataset is reopened afterwards to drop the row from the
// grid.
void TPay_BuLu_Form::RzBitBtn3Click() {
    if (refuseChange(3, true)) return;
    db::Connection& conn = *DM1->pFIBDatabase1;
    db::Dataset* d = level(3);
    const int key = d->integer(keyOf(3));
    if (paytree::memoCount(conn, key) > 0 &&
        !ui::askYesNo(QStringLiteral("[삭제확인] 계정과목에 등록된 참고 적요내용도 같이 삭제됩니다."),
                      QStringLiteral("삭제확인"), ui::Icon::Warning))
        return;
    paytree::deleteSubject(conn, key);
    d->reopen();
}

// The same steps one level up. Counting subjects is enough for the question, as memos are entered
// below a subject.
void TPay_BuLu_Form::RzBitBtn12Click() {
    if (refuseChange(2, true)) return;
    db::Connection& conn = *DM1->pFIBDatabase1;
    db::Dataset* d = level(2);
    const int key = d->integer(keyOf(2));
    if (paytree::subjectCount(conn, key) > 0 &&
        !ui::askYesNo(QStringLiteral("[삭제확인] 계정분류에 등록된 계정과목 및 적요내용도 같이 삭제됩니다."),
                      QStringLiteral("삭제확인"), ui::Icon::Warning))
        return;
    paytree::deleteCategory(conn, key);
    d->reopen();
}

// Closes without touching the datasets, because the caller reads the chosen rows from them after
// exec() has returned.
void TPay_BuLu_Form::DBGridEh1DblClick() {
    setWindowTitle(kPicked);
    close();
}

void TPay_BuLu_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && plainKey(event)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::ledgers
