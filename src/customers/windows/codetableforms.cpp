/*
 * Provides the windows that maintain small code tables: regions, categories and salespeople. A
 * common base holds the dataset, the field binder, the edit buttons and the closing rules, and the
 * derived windows add their columns, fields and extra commands. A row is appended or put into edit
 * state, changed through the bound fields and then posted; closing the window settles a row still
 * being edited. The create functions at the end reopen the dataset before building a window, so it
 * starts on freshly read rows.
 */
#include "customers/windows/codetableforms.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/db/dberror.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/gridlayout.h"
#include "core/ui/captions.h"
#include "core/ui/formkit.h"
#include "core/ui/namedwidgets.h"
#include "core/ui/windowshell.h"

namespace vimbo::customers {

namespace {

using ui::label;
using ui::commandButton;

QLineEdit* field(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

void report(const std::exception& e) {
    // Overloads are chosen by the static type, so a DbError passed on as std::exception would get
    // the general message. The cast lets it reach its own overload.
    if (auto* d = dynamic_cast<const db::DbError*>(&e))
        ui::showError(*d, QStringLiteral("저장오류"), ui::Icon::Error);
    else
        ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
}

// Looks only at Shift, Ctrl and Alt. Other flags, such as the one for keypad keys, do not count as
// modifiers here.
bool plain(QKeyEvent* e) {
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

// ---------------------------------------------------------------------------

HeadingBand headingBand(QWidget* parent, const QString& title) {
    // Builds the band but neither places nor connects it: the caller adds the frame to a layout
    // and wires the close button it gets back.
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("RzPanel1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* hl = new QHBoxLayout(frame);
    QLabel* heading = label(frame, "RzLabel_Top_1", title);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    QPushButton* close = commandButton(frame, "RzBitBtn6", QStringLiteral("닫기[F12]"));
    hl->addWidget(heading);
    hl->addStretch();
    hl->addWidget(close);
    return {frame, heading, close};
}

CodeTableForm::CodeTableForm(const CodeTable& table, const QString& formName,
                             const QString& caption, const QString& heading, QWidget* parent)
    : QDialog(parent), table_(table), form_(formName) {
    setObjectName(formName);
    setWindowTitle(caption);
    // Must be set before the binder and before a derived constructor runs, since both work on this
    // dataset.
    ds_ = &codeDataset(table);
    binder_ = new ui::FieldBinder(ds_, this);

    const HeadingBand band = headingBand(this, heading);
    QFrame* header = band.frame;
    heading_ = band.heading;
    RzBitBtn6 = band.close;

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGridEh2"));
    RzDBEdit1 = field(this, "RzDBEdit1");
    // Left empty here. RzDBEdit1 is neither placed nor bound by the base; each derived constructor
    // adds it to this grid together with its label and column.
    fields_ = new QGridLayout;
    buttons_ = new QHBoxLayout;
    RzBitBtn1 = commandButton(this, "RzBitBtn1", QStringLiteral("등록[F2]"));
    RzBitBtn2 = commandButton(this, "RzBitBtn2", QStringLiteral("수정[F3]"));
    RzBitBtn3 = commandButton(this, "RzBitBtn3", QStringLiteral("삭제[F4]"));
    RzBitBtn4 = commandButton(this, "RzBitBtn4", QStringLiteral("저장[F5]"));
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4}) buttons_->addWidget(b);

    auto* v = new QVBoxLayout(this);
    v->addWidget(header);
    v->addWidget(grid, 1);
    v->addLayout(fields_);
    v->addLayout(buttons_);

    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
    connect(RzBitBtn3, &QPushButton::clicked, this, [this] { RzBitBtn3Click(); });
    connect(RzBitBtn4, &QPushButton::clicked, this, [this] { RzBitBtn4Click(); });
    connect(RzBitBtn6, &QPushButton::clicked, this, [this] { RzBitBtn6Click(); });
}

CodeTableForm::~CodeTableForm() {
    // Saved in the destructor body because the grid is a child widget, and children are deleted
    // only after this body has run.
    if (keepsGridLayout_) ui::Grid_Layout_Save(this);
}

void CodeTableForm::RzBitBtn1Click() {
    try {
        // When the append fails, the error is shown and the focus stays where it was; otherwise
        // the cursor goes to the first field, ready for typing.
        appendCodeRow(*ds_, table_);
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    RzDBEdit1->setFocus();
}

void CodeTableForm::RzBitBtn2Click() {
    // With no rows there is nothing to edit. A row just appended may not count as a row yet, so a
    // dataset in edit state is let through.
    if (ds_->isEmpty() && !ds_->editing()) return;
    ds_->edit();
    RzDBEdit1->setFocus();
}

void CodeTableForm::RzBitBtn3Click() {
    try {
        deleteCodeRow(*ds_, table_);
    } catch (const std::exception& e) {
        report(e);
    }
}

void CodeTableForm::RzBitBtn4Click() {
    try {
        // Saving with no row in edit does nothing. A failed post is reported, and the window stays
        // open either way.
        if (ds_->editing()) ds_->post();
    } catch (const std::exception& e) {
        report(e);
    }
}

void CodeTableForm::RzBitBtn6Click() { reject(); }

// Accept, reject, Esc and the window's close button all end here, so this is the one place where
// an unfinished row is settled. It is posted, or cancelled if the user declines to save. When
// posting fails, the return skips QDialog::done and the window stays open with the error shown.
void CodeTableForm::done(int result) {
    if (ds_->editing()) {
        try {
            if (!askOnClose_ || ui::askToSave())
                ds_->post();
            else
                ds_->cancel();
        } catch (const std::exception& e) {
            report(e);
            return;
        }
    }
    QDialog::done(result);
}

void CodeTableForm::keyPressEvent(QKeyEvent* event) {
    // Esc closes as "닫기[F12]" does (the dialog's reject, an unsaved row handled by done).
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

OrderedCodeTableForm::OrderedCodeTableForm(const CodeTable& table, const QString& formName,
                                           const QString& caption, const QString& heading,
                                           const QString& nameTitle, QWidget* parent,
                                           bool readUserCaptions, bool keepsGridLayout)
    : CodeTableForm(table, formName, caption, heading, parent) {
    // The flag governs both ends: the layout is loaded at the end of this constructor and saved in
    // the base destructor.
    keepsGridLayout_ = keepsGridLayout;
    // The table's name column serves both the grid and the edit field, so these windows show a
    // single column.
    const QString name = QString::fromLatin1(table.name);
    ui::bindGrid(grid, ds_, {name}, {nameTitle});
    grid->horizontalHeader()->setStretchLastSection(true);
    k_G1_GO_JIYEG = label(this, "k_G1_GO_JIYEG", nameTitle);
    fields_->addWidget(k_G1_GO_JIYEG, 0, 0);
    fields_->addWidget(RzDBEdit1, 0, 1);
    binder_->bindText(RzDBEdit1, name);
    RzBitBtn5 = commandButton(this, "RzBitBtn5", QStringLiteral("위로 이동"));
    RzBitBtn7 = commandButton(this, "RzBitBtn7", QStringLiteral("아래 이동"));
    buttons_->addWidget(RzBitBtn5);
    buttons_->addWidget(RzBitBtn7);
    connect(RzBitBtn5, &QPushButton::clicked, this, [this] { RzBitBtn5Click(); });
    connect(RzBitBtn7, &QPushButton::clicked, this, [this] { RzBitBtn7Click(); });
    // Enter in the name field acts like the append button, so several names can be entered in a
    // row without the mouse.
    ui::onEnter(RzDBEdit1, [this] { RzBitBtn1Click(); });
    if (readUserCaptions) ui::applyUserCaptions(this);
    ui::enableCaptionEditing(k_G1_GO_JIYEG);
    resize(360, 480);
    // Loaded last, after the columns are bound and the window has its default size, so that
    // neither step overrides the stored layout.
    if (keepsGridLayout_) ui::Grid_Layout_Load(this);
}

void OrderedCodeTableForm::RzBitBtn5Click() {
    try {
        // The base's dataset and table description are passed on, so the move acts on the current
        // row. An error is reported and the window stays open.
        moveCodeRowUp(*ds_, table_);
    } catch (const std::exception& e) {
        report(e);
    }
}

void OrderedCodeTableForm::RzBitBtn7Click() {
    try {
        moveCodeRowDown(*ds_, table_);
    } catch (const std::exception& e) {
        report(e);
    }
}

void OrderedCodeTableForm::keyPressEvent(QKeyEvent* event) {
    // F12 takes the same way as the close button, through reject and done, so an unsaved row is
    // settled first. The salesperson window does not inherit this and uses a shortcut action
    // instead.
    if (plain(event) && event->key() == Qt::Key_F12) {
        RzBitBtn6Click();
        return;
    }
    CodeTableForm::keyPressEvent(event);
}

TGO_JIYEG_GUBUN_Form::TGO_JIYEG_GUBUN_Form(QWidget* parent)
    : OrderedCodeTableForm(regionTable(), QStringLiteral("GO_JIYEG_GUBUN_Form"),
                           QStringLiteral("거래처/업체 지역관리"),
                           QStringLiteral("거래처[업체] 지역그룹"), QStringLiteral("지역그룹명"),
                           parent) {}

TGoGuBun_Form::TGoGuBun_Form(QWidget* parent)
    : OrderedCodeTableForm(categoryTable(), QStringLiteral("GoGuBun_Form"),
                           QStringLiteral("거래처[업체] 분류"),
                           QStringLiteral("거래처[업체]분류 (기초자료 분류)"),
                           QStringLiteral("업체분류명"), parent) {
    // On closing, done() now posts an unfinished row without asking the user.
    askOnClose_ = false;
}

// ---------------------------------------------------------------------------

TJikWon_Form::TJikWon_Form(QWidget* parent)
    : CodeTableForm(salespersonTable(), QStringLiteral("JikWon_Form"),
                    QStringLiteral("영업담당 관리"),
                    QStringLiteral("영업담당 관리 (등록,수정,삭제)"), parent) {
    ui::bindGrid(grid, ds_,
             {QStringLiteral("JIKWONNAME"), QStringLiteral("TEL1"), QStringLiteral("TEL2"),
              QStringLiteral("GITA")},
             {QStringLiteral("담당자명"), QStringLiteral("전화번호"), QStringLiteral("휴대폰"),
              QStringLiteral("메모내역")});
    grid->horizontalHeader()->setStretchLastSection(true);
    RzDBEdit2 = field(this, "RzDBEdit2");
    RzDBEdit3 = field(this, "RzDBEdit3");
    RzDBEdit4 = field(this, "RzDBEdit4");
    QLabel* labels[] = {label(this, "RzLabel1", QStringLiteral("영업담당")),
                        label(this, "RzLabel2", QStringLiteral("전화번호")),
                        label(this, "RzLabel3", QStringLiteral("휴대전화")),
                        label(this, "RzLabel4", QStringLiteral("메모내용"))};
    QLineEdit* edits[] = {RzDBEdit1, RzDBEdit2, RzDBEdit3, RzDBEdit4};
    const char* columns[] = {"JIKWONNAME", "TEL1", "TEL2", "GITA"};
    // The three arrays run in parallel, so their order must match. Index 1, for example, joins the
    // label "전화번호", RzDBEdit2 and the column TEL1 on the second line.
    for (int i = 0; i < 4; ++i) {
        fields_->addWidget(labels[i], i, 0);
        fields_->addWidget(edits[i], i, 1);
        binder_->bindText(edits[i], QString::fromLatin1(columns[i]));
        ui::enableCaptionEditing(labels[i]);
    }
    // The last field is left out because its Enter has another job: it starts a new row.
    ui::installFieldNavigation({RzDBEdit1, RzDBEdit2, RzDBEdit3}, false);
    ui::onEnter(RzDBEdit4, [this] { RzBitBtn1Click(); });

    auto* group = new QGroupBox(QStringLiteral("[영업담당 일괄적용] "), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* gl = new QGridLayout(group);
    gl->addWidget(
        label(group, "RzLabel5", QStringLiteral("- 거래처의 영업담당자를 일괄로 자료 변경합니다.")),
        0, 0, 1, 3);
    GO_YUDD = field(group, "GO_YUDD");
    GO_YUDD->setMaxLength(30);
    RzDBEdit5 = field(group, "RzDBEdit5");
    // Bound to the same column as RzDBEdit1, this field shows the current row's name as the target
    // of the bulk change. It is read-only and takes no focus, so the target is picked in the grid,
    // not typed.
    RzDBEdit5->setReadOnly(true);
    RzDBEdit5->setFocusPolicy(Qt::NoFocus);
    binder_->bindText(RzDBEdit5, QStringLiteral("JIKWONNAME"));
    gl->addWidget(GO_YUDD, 1, 0);
    gl->addWidget(label(group, "RzLabel6", QStringLiteral("===> ")), 1, 1);
    gl->addWidget(RzDBEdit5, 1, 2);
    RzBitBtn5 = commandButton(group, "RzBitBtn5", QStringLiteral("거래처 영업담당 일괄변경"));
    gl->addWidget(RzBitBtn5, 2, 0, 1, 3);
    // The cast relies on the base constructor having installed a QVBoxLayout. The group is added
    // at its end, below the buttons.
    static_cast<QVBoxLayout*>(layout())->addWidget(group);
    connect(RzBitBtn5, &QPushButton::clicked, this, [this] { RzBitBtn5Click(); });

    // The hidden menu: its shortcuts work wherever the focus is.
    const std::pair<Qt::Key, void (TJikWon_Form::*)()> keys[] = {
        {Qt::Key_F12, &TJikWon_Form::RzBitBtn6Click},
        {Qt::Key_F2, &TJikWon_Form::RzBitBtn1Click},
        {Qt::Key_F3, &TJikWon_Form::RzBitBtn2Click},
        {Qt::Key_F4, &TJikWon_Form::RzBitBtn3Click},
        {Qt::Key_F5, &TJikWon_Form::RzBitBtn4Click}};
    for (const auto& [key, handler] : keys) {
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        // The handler is copied into the lambda because keys is a local array that is gone by the
        // time a shortcut fires.
        connect(a, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
        addAction(a);
    }
    // Runs once the labels exist, since the user's captions are applied to the widgets of this
    // window.
    Caption_List_Button1Click();
    resize(520, 560);
    ui::Grid_Layout_Load(this);
}

void TJikWon_Form::Caption_List_Button1Click() { ui::applyUserCaptions(this); }

void TJikWon_Form::RzBitBtn5Click() {
    try {
        const BulkChangeResult r = bulkChangeSalesperson(
            *ds_, *DM1->dataset(QStringLiteral("Go_Query1")), GO_YUDD->text());
        // Only this result closes the window; after the others it stays open for another try. The
        // close goes through done(), so a row still in edit is settled there.
        if (r == BulkChangeResult::ChangedCloseWindow) reject();
    } catch (const std::exception& e) {
        report(e);
    }
}

// ---------------------------------------------------------------------------

QDialog* createCategoryWindow(QWidget* parent) {
    db::Dataset& ds = *DM1->dataset(QString::fromLatin1(categoryTable().dataset));
    // Closing first forces a fresh read, as the shared dataset may still be open with older rows.
    // The renumbering works on the opened rows and comes before the window is built, so the user
    // sees the final order.
    ds.close();
    ds.open();
    renumberWhenFirstEmpty(ds, categoryTable());
    return new TGoGuBun_Form(parent);
}

QDialog* createSalespersonWindow(QWidget* parent) {
    db::Dataset& ds = *DM1->dataset(QString::fromLatin1(salespersonTable().dataset));
    // Reads the rows anew as for the other tables, but without renumbering: the salesperson window
    // has no buttons for moving rows.
    ds.close();
    ds.open();
    return new TJikWon_Form(parent);
}

QDialog* createRegionWindow(QWidget* parent) {
    db::Dataset& ds = *DM1->dataset(QString::fromLatin1(regionTable().dataset));
    ds.close();
    ds.open();
    // Has to follow open(), because it works on the rows just read, and precede the window that
    // shows them.
    renumberWhenFirstEmpty(ds, regionTable());
    return new TGO_JIYEG_GUBUN_Form(parent);
}

}  // namespace vimbo::customers
