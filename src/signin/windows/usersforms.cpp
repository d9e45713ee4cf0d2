/*
 * Lets the administrator edit users and their rights in a grid, add users and delete them, and
 * lets a signed-in user change the password. The windows share two datasets of the data module:
 * ID_Pass_Query1 with the signed-in user's row and ID_Pass_Query2 with the list behind the grid.
 * UsersModel shows the list as a table and writes a changed cell into the dataset's current row,
 * where it stays pending until the user moves to another row, saves or closes the window.
 * Passwords bypass that pending edit and go to the database through functions of their own. The
 * windows are opened by name, so registerUserWindows has to run before.
 */
#include "signin/windows/usersforms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/error.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/gridlayout.h"
#include "core/ui/windowshell.h"
#include "core/ui/windowregistry.h"
#include "core/ui/namedwidgets.h"
#include "signin/windows/hostedadminform.h"
#include "signin/users/users.h"

namespace vimbo::signin::users {

namespace {

// The rights columns hold these words. The comparison is exact, so a null or any other value shows
// as an unchecked box.
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");
// Position of PASS in UsersModel::fields(). It also divides the grid: columns before it are text,
// columns after it are check boxes, so it has to move along when the fields change.
constexpr int kPassColumn = 2;

// Does nothing for a result that refuses nothing, so callers can pass one on without testing it.
void tell(const Refusal& r, ui::Icon icon = ui::Icon::Information) {
    if (r.refused()) ui::showMessage(r.text, r.caption, icon);
}

using ui::button;

QLabel* label(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

// The validator tests the whole text, so pasted text is held to digits and letters as well. An
// empty field passes.
QValidator* alphanumeric(QObject* parent) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")),
                                           parent);
}

void passwordField(QLineEdit* e) {
    e->setEchoMode(QLineEdit::Password);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);  // no Hangul composition
    e->setValidator(alphanumeric(e));
}

// The password cell starts empty and hides what is typed.
class PasswordDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        passwordField(e);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex&) const override {
        static_cast<QLineEdit*>(editor)->clear();
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const QString typed = static_cast<QLineEdit*>(editor)->text();
        // An empty editor means no change: opening the cell and leaving it again does not erase
        // the password.
        if (!typed.isEmpty()) model->setData(index, typed, Qt::EditRole);
    }
};

}  // namespace

// ---------------------------------------------------------------- UsersModel

UsersModel::UsersModel(TDM1& dm, QObject* parent)
    : QAbstractTableModel(parent), dm_(dm), list_(*dm.dataset(QStringLiteral("ID_Pass_Query2"))) {
    // Inserted and removed rows are treated as a full reset. A reset clears the grid's current
    // cell and selection, which is why the window sets the current cell again after adding or
    // deleting a user.
    auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(&list_, &db::Dataset::rowsReset, this, reset);
    connect(&list_, &db::Dataset::released, this, reset);
    connect(&list_, &db::Dataset::rowInserted, this, reset);
    connect(&list_, &db::Dataset::rowRemoved, this, reset);
    // A changed row needs no reset, so the selection stays.
    connect(&list_, &db::Dataset::rowUpdated, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

// The order is the column order and pairs by position with the titles in headerData. The CON_
// numbers do not run in sequence: column 3 is CON_2 and column 4 is CON_1, so a field and its
// title have to be moved together.
const QStringList& UsersModel::fields() {
    static const QStringList f{"ID",    "ID_NAME", "PASS",  "CON_2", "CON_1", "CON_4",
                               "CON_3", "CON_6",   "CON_5", "CON_9", "ID_MEM"};
    return f;
}

int UsersModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no rows. A closed dataset shows as an empty grid.
    if (parent.isValid() || !list_.isOpen()) return 0;
    return list_.rowCount();
}

int UsersModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields().size());
}

QVariant UsersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // A field the dataset does not have gives an empty cell instead of an error.
    const int c = list_.fieldIndex(fields().at(index.column()));
    if (c < 0) return {};
    // Trimmed, so blanks stored around a value neither show in the grid nor spoil the comparison
    // with "Yes".
    const QString v = list_.valueAt(index.row(), c).toString().trimmed();
    if (index.column() == kPassColumn) {
        // The cell shows one fixed mask for any stored password, so its length cannot be read from
        // the grid.
        if (role == Qt::DisplayRole) return v.isEmpty() ? QString() : QString::fromLatin1(kMask);
        // The stored value is not handed to editors.
        if (role == Qt::EditRole) return QString();
        if (role == Qt::ToolTipRole)
            return v.isEmpty() ? QStringLiteral("비밀번호 없음: 입력하면 새 비밀번호로 지정됩니다.")
                               : QStringLiteral("입력하면 새 비밀번호로 바뀝니다.");
        return {};
    }
    if (index.column() > kPassColumn) {
        // These cells deliver a check state and no text, so the grid draws just the box.
        if (role == Qt::CheckStateRole) return v == kYes ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) return v;
    return {};
}

QVariant UsersModel::headerData(int section, Qt::Orientation o, int role) const {
    static const QStringList titles{"사용자-ID", "사용자명", "비밀번호", "전표관리",
                                    "업체관리",  "상품관리", "세금관리", "자료집계",
                                    "금전관리",  "일일원장", "관리권한"};
    // The field name keys the grid's stored column layout.
    if (o == Qt::Horizontal && role == Qt::UserRole) return fields().value(section);
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return titles.value(section);
    return {};
}

Qt::ItemFlags UsersModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Checkable but not editable: a click toggles the box, and no text editor opens on it.
    if (index.column() > kPassColumn) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

// Takes one of two ways. A password is written to the database at once; a text or a check box goes
// into the dataset's pending edit and is stored by a later post. False means the cell keeps its
// old value.
bool UsersModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    const QString field = fields().at(index.column());
    try {
        if (index.column() == kPassColumn) {
            if (role != Qt::EditRole) return false;
            if (list_.editing()) list_.post();  // its update must not carry an older PASS
            // ID_COUNT is read from the dataset's current row, so the dataset has to stand on the
            // edited row before the password is set.
            list_.moveTo(index.row());
            if (list_.isEmpty()) return false;
            const Refusal r = setPasswordByAdministrator(
                *dm_.pFIBDatabase1, list_.integer(QStringLiteral("ID_COUNT")), value.toString());
            if (r.refused()) {
                tell(r, ui::Icon::Warning);
                return false;
            }
            // The password was written outside the dataset, so the row is read again; otherwise
            // the cell would still show the old state, for example no mask for a first password.
            list_.refreshRow();
            emit dataChanged(index, index);
            return true;
        }
        QString v;
        if (index.column() > kPassColumn) {
            if (role != Qt::CheckStateRole) return false;
            v = value.toInt() == Qt::Checked ? kYes : kNo;
        } else {
            if (role != Qt::EditRole) return false;
            v = value.toString().trimmed();
        }
        // Several changes in one row gather in one edit. With row 3 being edited, a click on a box
        // in row 5 goes through moveTo(5), which posts row 3, and then opens an edit on row 5.
        const bool onRow = list_.editing() && list_.recNo() == index.row();
        if (!onRow) {
            list_.moveTo(index.row());  // posts the row being edited
            list_.edit();
        }
        list_.setValue(field, v);
    } catch (const std::exception& e) {
        ui::showError(e, QStringLiteral("저장실패"), ui::Icon::Warning);
        // Drops the row's whole pending edit, not just this cell. The test is needed because the
        // failure can come when no edit is open.
        if (list_.editing()) list_.cancel();
        return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

// ------------------------------------------------------------ shared pieces

void bindSaveCloseKeys(QDialog* w, std::function<void()> f5, std::function<void()> f12) {
    // The shortcuts belong to the window and go with it, so the callbacks, which capture that
    // window, are not called after its end. The window context lets the keys work wherever the
    // focus is inside it.
    auto* s5 = new QShortcut(QKeySequence(Qt::Key_F5), w);
    s5->setContext(Qt::WindowShortcut);
    QObject::connect(s5, &QShortcut::activated, w, std::move(f5));
    auto* s12 = new QShortcut(QKeySequence(Qt::Key_F12), w);
    s12->setContext(Qt::WindowShortcut);
    QObject::connect(s12, &QShortcut::activated, w, std::move(f12));
}

// Model and delegate are children of the grid and are deleted with it. The function also ties the
// dataset's position to the grid's current row, in both directions.
UsersModel* setUpUsersGrid(QTableView* grid, TDM1& dm) {
    auto* model = new UsersModel(dm, grid);
    grid->setModel(model);
    grid->setItemDelegateForColumn(kPassColumn, new PasswordDelegate(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a cell open its editor directly, without a double click.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->setColumnWidth(0, 110);
    grid->setColumnWidth(1, 110);
    grid->setColumnWidth(2, 90);
    for (int c = 3; c < model->columnCount(); ++c) grid->setColumnWidth(c, 66);
    // The list follows the grid; leaving a row posts its pending edit.
    db::Dataset* list = dm.dataset(QStringLiteral("ID_Pass_Query2"));
    // setModel creates the selection model, so this connection has to come after it and would be
    // lost if another model were set.
    QObject::connect(
        grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid, [grid, list] {
            const QModelIndex cur = grid->currentIndex();
            // Rows that already agree are left alone. Without this, placing the grid on the
            // dataset's record would move the dataset in turn and could post an edit too early.
            if (!list->isOpen() || !cur.isValid() || cur.row() == list->recNo()) return;
            try {
                if (cur.row() < list->rowCount()) list->moveTo(cur.row());
            } catch (const std::exception& e) {
                ui::showError(e, QStringLiteral("저장실패"), ui::Icon::Warning);
                // Gives up the edit that could not be posted; otherwise each further move would
                // try to post it and fail again.
                list->cancel();
            }
        });
    if (list->isOpen() && list->rowCount() > 0)
        grid->setCurrentIndex(model->index(list->recNo(), 0));
    return model;
}

// Moving the focus makes the delegate write the typed text through UsersModel::setData before this
// function returns. Callers need that before they ask whether the dataset is being edited. Focus
// outside the grid, or on the grid itself, means no editor is open.
void commitGridEditor(QTableView* grid) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != grid && grid->isAncestorOf(focus))
        grid->setFocus();  // an open cell editor commits when it loses the focus
}

// ---------------------------------------------------------- TPass_ToTal_2_Form

TPass_ToTal_2_Form::TPass_ToTal_2_Form(TDM1& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TPass_ToTal_2_Form"));
    setWindowTitle(QStringLiteral("비밀번호변경 및 사용자 권한설정"));
    setModal(true);

    db::Dataset& me = *dm.dataset(QStringLiteral("ID_Pass_Query1"));
    // Every user but the administrator, who is edited in the group above.
    openUserList(dm);

    auto* group = new QGroupBox(QStringLiteral("[관리자 등록 정보]"), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    adminId = new QLineEdit(group);
    adminId->setObjectName(QStringLiteral("DBEdit1"));
    adminName = new QLineEdit(group);
    adminName->setObjectName(QStringLiteral("DBEdit2"));
    // With no row both fields stay blank, and saving skips the administrator part under the same
    // condition.
    if (me.isOpen() && !me.isEmpty()) {
        adminId->setText(me.text(QStringLiteral("ID")).trimmed());
        adminName->setText(me.text(QStringLiteral("ID_NAME")).trimmed());
    }
    auto* gl = new QHBoxLayout(group);
    gl->addWidget(label(group, QStringLiteral("관리자 아이디[ID]")));
    gl->addWidget(adminId);
    gl->addSpacing(16);
    gl->addWidget(label(group, QStringLiteral("관리자성명")));
    gl->addWidget(adminName);
    gl->addStretch();

    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The list was opened above, so the set-up can already place the grid on the current record.
    model = setUpUsersGrid(DBGridEh1, dm);

    auto* note1 = label(this, QStringLiteral("(아이디와 사용자명을 중복으로 입력하지 마세요.)"));
    auto* note2 =
        label(this, QStringLiteral("☞ 사용자는 해당부분에 자료접근 권한이 있으나 익일후에는 "
                                   "수정,삭제가\n    불가능합니다. (관리자는 자료접근 가능)"));
    note1->setObjectName(QStringLiteral("Label1"));
    note2->setObjectName(QStringLiteral("Label2"));
    auto* note3 = label(this, QStringLiteral("비밀번호는 표시되지 않습니다. 비밀번호 칸에 입력하면 "
                                             "그 사용자의 새 비밀번호로 지정됩니다."));
    note3->setObjectName(QStringLiteral("Label3"));

    auto* add = button(this, "RzBitBtn16", QStringLiteral("ID 추가"));
    auto* edit = button(this, "RzBitBtn17", QStringLiteral("수정"));
    auto* del = button(this, "RzBitBtn47", QStringLiteral("삭제"));
    auto* save = button(this, "RzBitBtn1", QStringLiteral("저장[F5]"));
    auto* closeBtn = button(this, "RzBitBtn6", QStringLiteral("닫기[F12]"));
    connect(add, &QPushButton::clicked, this, &TPass_ToTal_2_Form::RzBitBtn16Click);
    connect(edit, &QPushButton::clicked, this, &TPass_ToTal_2_Form::RzBitBtn17Click);
    connect(del, &QPushButton::clicked, this, &TPass_ToTal_2_Form::RzBitBtn47Click);
    connect(save, &QPushButton::clicked, this, &TPass_ToTal_2_Form::RzBitBtn1Click);
    connect(closeBtn, &QPushButton::clicked, this, &TPass_ToTal_2_Form::RzBitBtn6Click);
    bindSaveCloseKeys(
        this, [this] { RzBitBtn1Click(); }, [this] { RzBitBtn6Click(); });

    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(edit);
    row->addWidget(del);
    row->addStretch();
    row->addWidget(save);
    row->addWidget(closeBtn);

    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(note1);
    v->addWidget(note2);
    v->addWidget(note3);
    v->addLayout(row);
    resize(900, 480);
    // Comes last, because the grid needs its model and columns before a stored layout can be
    // applied to them.
    ui::Grid_Layout_Load(this);
}

// Saving here covers every way of closing the window. The grid still exists at this point, as
// child widgets are deleted later, by the base class.
TPass_ToTal_2_Form::~TPass_ToTal_2_Form() { ui::Grid_Layout_Save(this); }

// Saves in two independent parts: the administrator's ID and name if they differ from the row,
// then the pending edit of the list. Saving the list closes the window; saving just the
// administrator leaves it open. With nothing changed, it does nothing.
void TPass_ToTal_2_Form::RzBitBtn1Click() {
    db::Dataset& me = *dm_.dataset(QStringLiteral("ID_Pass_Query1"));
    db::Dataset& list = *dm_.dataset(QStringLiteral("ID_Pass_Query2"));
    // Has to run before list.editing() is asked: text still in an open cell editor has not reached
    // the dataset, and the save would miss it.
    commitGridEditor(DBGridEh1);
    try {
        const QString id = adminId->text().trimmed();
        const QString name = adminName->text().trimmed();
        // Both sides are compared trimmed, so stored blanks alone do not cause a write or a
        // message.
        if (me.isOpen() && !me.isEmpty() &&
            (id != me.text(QStringLiteral("ID")).trimmed() ||
             name != me.text(QStringLiteral("ID_NAME")).trimmed())) {
            if (id.isEmpty()) {
                ui::showMessage(QStringLiteral("관리자 아이디를 입력하십시오."),
                                QStringLiteral("관리자 아이디 입력요망"));
                adminId->setFocus();
                return;
            }
            me.refreshRow();  // the password may have changed since the sign-in
            me.edit();
            me.setValue(QStringLiteral("ID"), id);
            me.setValue(QStringLiteral("ID_NAME"), name);
            if (Main_Form)
                Main_Form->setUserName(name);
            else
                session().userName = name;
            me.post();
            ui::showMessage(QStringLiteral("[저장완료] 관리자 정보를 정상적으로 저장했습니다..."),
                            QStringLiteral("저장완료"));
        }
        if (list.editing()) {
            list.post();
            ui::showMessage(QStringLiteral("[저장완료] 사용자 정보를 정상적으로 저장했습니다...."),
                            QStringLiteral("저장완료"));
            // While the window is closing, closeEvent has called this method, and another close()
            // would start the closing again from within.
            if (!closing_) close();
        }
    } catch (const std::exception& e) {
        // Just the administrator's edit is dropped. A list edit that could not be posted stays
        // pending, so the user can correct it and save again.
        if (me.editing()) me.cancel();
        ui::showError(e, QStringLiteral("저장실패"), ui::Icon::Warning);
    }
}

void TPass_ToTal_2_Form::RzBitBtn6Click() { close(); }

void TPass_ToTal_2_Form::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        // Set before the save, since a successful save of the list would otherwise call close()
        // and come back here.
        closing_ = true;
        RzBitBtn1Click();
    }
    QDialog::closeEvent(event);
}

void TPass_ToTal_2_Form::RzBitBtn16Click() {
    // Returns after the add window has closed. Users added there reset the model, so the current
    // cell is set again below.
    ui::execModal(openWindow(QStringLiteral("TPass_ToTal_2_IN_Form"), this));
    db::Dataset& list = *dm_.dataset(QStringLiteral("ID_Pass_Query2"));
    if (list.isOpen() && list.rowCount() > 0)
        DBGridEh1->setCurrentIndex(model->index(list.recNo(), 0));
}

void TPass_ToTal_2_Form::RzBitBtn17Click() {
    db::Dataset& list = *dm_.dataset(QStringLiteral("ID_Pass_Query2"));
    // Only opens the edit; the values come from the grid's editors, and UsersModel::setData joins
    // an edit already open on that row. Once it is open, saving posts the row and closes the
    // window even if no value was changed.
    if (list.isOpen() && !list.isEmpty()) list.edit();
    DBGridEh1->setFocus();
}

void TPass_ToTal_2_Form::RzBitBtn47Click() {
    db::Dataset& list = *dm_.dataset(QStringLiteral("ID_Pass_Query2"));
    if (!list.isOpen() || list.isEmpty()) {
        ui::showMessage(QStringLiteral("삭제할 자료가 없습니다.."), QStringLiteral("자료없음"));
        return;
    }
    try {
        // The row is about to go, so its pending changes are discarded rather than posted.
        if (list.editing()) list.cancel();
        // Remembered now, because reopening the list below loses the position.
        const int row = list.recNo();
        deleteUser(*dm_.pFIBDatabase1, list.integer(QStringLiteral("ID_COUNT")));
        list.open();
        if (!list.isEmpty()) {
            // Stays at the same place, or on the new last row: after deleting row 4 of rows 0 to
            // 4, four are left and min(4, 3) gives row 3.
            list.moveTo(qMin(row, list.rowCount() - 1));
            DBGridEh1->setCurrentIndex(model->index(list.recNo(), 0));
        }
    } catch (const std::exception& e) {
        ui::showError(e, QStringLiteral("삭제실패"), ui::Icon::Warning);
    }
}

// ------------------------------------------------------- TPass_ToTal_2_IN_Form

TPass_ToTal_2_IN_Form::TPass_ToTal_2_IN_Form(TDM1& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TPass_ToTal_2_IN_Form"));
    setWindowTitle(QStringLiteral("ID 추가"));
    setModal(true);

    auto* heading = label(this, QStringLiteral("신규 ID 추가"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);
    ID_RzEdit1 = new QLineEdit(this);
    ID_RzEdit1->setObjectName(QStringLiteral("ID_RzEdit1"));
    ID_RzEdit2 = new QLineEdit(this);
    ID_RzEdit2->setObjectName(QStringLiteral("ID_RzEdit2"));
    auto* add = button(this, "RzBitBtn5", QStringLiteral("연속 ID 입력"));
    auto* closeBtn = button(this, "RzBitBtn1", QStringLiteral("닫기[F12]"));
    connect(add, &QPushButton::clicked, this, &TPass_ToTal_2_IN_Form::RzBitBtn5Click);
    // Closing is not a cancel here: it runs closeEvent, which still adds a user when both fields
    // are filled.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::close);
    // F5 is bound to an empty function, so it does nothing in this window.
    bindSaveCloseKeys(
        this, [] {}, [this] { close(); });

    auto* form = new QGridLayout;
    form->addWidget(label(this, QStringLiteral("신규 ID 명")), 0, 0);
    form->addWidget(ID_RzEdit1, 0, 1);
    form->addWidget(label(this, QStringLiteral("사용자명")), 1, 0);
    form->addWidget(ID_RzEdit2, 1, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(label(this, QStringLiteral("(중복 ID/사용자명을 입력\n 불가.)")));
    row->addStretch();
    row->addWidget(add);
    row->addWidget(closeBtn);
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading);
    v->addLayout(form);
    v->addLayout(row);
    ID_RzEdit1->clear();
}

// The window stays open after an added user, so several can be entered in a row. After a refusal
// the typed text stays for correction, and incomplete input is passed over without a message.
void TPass_ToTal_2_IN_Form::RzBitBtn5Click() {
    const AddResult r = addUser(dm_, ID_RzEdit1->text(), ID_RzEdit2->text());
    switch (r.kind) {
        case AddResult::Kind::Incomplete:
            break;
        case AddResult::Kind::Duplicate:
            tell(r.message, ui::Icon::Warning);
            break;
        case AddResult::Kind::Failed:
            tell(r.message, ui::Icon::Error);
            break;
        case AddResult::Kind::Added:
            // Emptying the fields also keeps closeEvent from adding the same user a second time.
            ID_RzEdit1->clear();
            ID_RzEdit2->clear();
            break;
    }
    ID_RzEdit1->setFocus();
}

void TPass_ToTal_2_IN_Form::closeEvent(QCloseEvent* event) {
    // Closing with both fields filled still adds the user.
    if (!ID_RzEdit1->text().trimmed().isEmpty() && !ID_RzEdit2->text().trimmed().isEmpty())
        RzBitBtn5Click();
    QDialog::closeEvent(event);
}

// ------------------------------------------------------------------ TPass_Form

TPass_Form::TPass_Form(TDM1& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TPass_Form"));
    setWindowTitle(QStringLiteral("비밀번호 변경"));
    setModal(true);

    auto* heading = label(this, QStringLiteral("비밀번호변경"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    // This field hides its text but gets no validator, so an old password with characters other
    // than digits and letters can still be typed.
    RzEdit1->setEchoMode(QLineEdit::Password);
    RzEdit2 = new QLineEdit(this);
    RzEdit2->setObjectName(QStringLiteral("RzEdit2"));
    passwordField(RzEdit2);
    RzEdit3 = new QLineEdit(this);
    RzEdit3->setObjectName(QStringLiteral("RzEdit3"));
    passwordField(RzEdit3);
    // The filter sees a key before the field does, which lets the dialog take over the arrow,
    // function and Enter keys.
    for (QLineEdit* e : {RzEdit1, RzEdit2, RzEdit3}) e->installEventFilter(this);

    auto* save = button(this, "RzBitBtn4", QStringLiteral("저장[F5]"));
    auto* closeBtn = button(this, "RzBitBtn1", QStringLiteral("닫기[F12]"));
    connect(save, &QPushButton::clicked, this, &TPass_Form::RzBitBtn4Click);
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::close);

    auto* form = new QGridLayout;
    form->addWidget(label(this, QStringLiteral("기존비밀번호")), 0, 0);
    form->addWidget(RzEdit1, 0, 1);
    form->addWidget(label(this, QStringLiteral("신규비밀번호")), 1, 0);
    form->addWidget(RzEdit2, 1, 1);
    form->addWidget(label(this, QStringLiteral("비밀번호확인")), 2, 0);
    form->addWidget(RzEdit3, 2, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(closeBtn);
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading);
    v->addLayout(form);
    v->addWidget(label(this, QStringLiteral("[안내] 비밀번호는 숫자와 영문 대,소문자를\n"
                                            "구분하고있습니다.\n(한글및 특수기호는 입력불가)")));
    v->addLayout(row);
}

void TPass_Form::keyPressEvent(QKeyEvent* event) {
    // Combinations with Shift, Ctrl or Alt keep their usual meaning; the plain keys below are the
    // dialog's own.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Down:
            // Down and Up walk through the fields like Tab and Shift+Tab.
            focusNextChild();
            return;
        case Qt::Key_Up:
            focusPreviousChild();
            return;
        case Qt::Key_F12:
            close();
            return;
        case Qt::Key_F5:
            RzBitBtn4Click();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

bool TPass_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain =
        !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up ||
                  key->key() == Qt::Key_F5 || key->key() == Qt::Key_F12)) {
        keyPressEvent(key);
        // Ends the key here. A line edit leaves these keys to its parent, so the dialog would
        // otherwise handle them twice and, for example, skip a field on Down.
        return true;
    }
    if (watched == RzEdit2 || watched == RzEdit3) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter saves from the confirmation field and is swallowed in the new password field.
            // In both cases it does not reach the dialog, which could press a default button.
            if (watched == RzEdit3) RzBitBtn4Click();
            return true;
        }
        // Only digits and letters are typed; other characters are swallowed.
        const QString t = key->text();
        // Keys without printable text, such as Backspace or Tab, pass through, while "!" is
        // swallowed. Pasted text does not come this way and is left to the field's validator.
        if (!t.isEmpty() && t.at(0).isPrint() && !isAllowedPassword(t)) return true;
    }
    if (watched == RzEdit1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TPass_Form::RzBitBtn4Click() {
    // Looked up at each save rather than kept from the opening; without a valid user nothing
    // happens.
    const SignedInUser me = signedInUser(dm_);
    if (!me.valid) return;
    const ChangeResult r = changePassword(*dm_.pFIBDatabase1, me.idCount, RzEdit1->text(),
                                          RzEdit2->text(), RzEdit3->text());
    tell(r.message, r.changed ? ui::Icon::Information : ui::Icon::Warning);
    if (r.changed) {
        db::Dataset* row = dm_.dataset(QStringLiteral("ID_Pass_Query1"));
        // Brings the new password into the shared row, which other windows read and post. A row
        // being edited is left as it is.
        if (row && row->isOpen() && !row->editing()) row->refreshRow();
        close();
        return;
    }
    // A refusal can name the field to correct. If it names neither of these two, the focus stays
    // where it is.
    if (r.focus == ChangeResult::Focus::Old) RzEdit1->setFocus();
    if (r.focus == ChangeResult::Focus::New) RzEdit2->setFocus();
}

// ------------------------------------------------------------------ openers

bool administratorMayOpen() {
    // Without a data module nobody counts as administrator, and the message below is shown.
    if (DM1 && mayManageUsers(*DM1)) return true;
    ui::showMessage(QStringLiteral("관리자만 사용할수 있습니다."), QStringLiteral("관리자 전용"),
                    ui::Icon::Warning);
    return false;
}

void registerUserWindows() {
    // Wraps a window factory so that the right is checked at each opening, not at registration,
    // when nobody needs to be signed in yet. A null result means the window was refused.
    auto adminOnly = [](auto make) {
        return [make](QWidget* parent, const QVariantMap&) -> QWidget* {
            if (!administratorMayOpen()) return nullptr;
            // DM1 is not null here, since administratorMayOpen gives true only with a data module.
            return make(*DM1, parent);
        };
    };
    registerWindow(QStringLiteral("TPass_ToTal_2_Form"),
                   adminOnly([](TDM1& dm, QWidget* p) { return new TPass_ToTal_2_Form(dm, p); }));
    // Wrapped as well, so opening the add window directly by its name is checked just like the
    // list window.
    registerWindow(QStringLiteral("TPass_ToTal_2_IN_Form"), adminOnly([](TDM1& dm, QWidget* p) {
                       return new TPass_ToTal_2_IN_Form(dm, p);
                   }));
    registerWindow(QStringLiteral("TPass_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       // Any signed-in user may change the own password, so no administrator check
                       // is made. A refusal here shows no message.
                       if (!DM1 || !signedInUser(*DM1).valid) return nullptr;
                       return new TPass_Form(*DM1, parent);
                   });
    registerHostedAdminWindow();
}

}  // namespace vimbo::signin::users
