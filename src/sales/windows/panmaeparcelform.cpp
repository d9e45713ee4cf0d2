/*
 * Lists the parcels of a period, lets the user mark rows and set box count, box type and freight
 * terms, and writes the list to an Excel workbook. Both grids work on the one dataset KBMT_DB: the
 * left one edits it through EditModel and EditDelegate, the right one shows the main fields and
 * decides the column order of the workbook. A search replaces all rows of the dataset, so marks
 * and edits last only until the next one. The grid layout is loaded when the window is built and
 * saved when it is destroyed. A second dialog shows two help pictures.
 */
#include "sales/windows/panmaeparcelform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/db/datasetmodel.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/ui/datebox.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowshell.h"
#include "core/ui/namedwidgets.h"
#include "sales/parcel.h"

namespace vimbo::sales {

namespace {

// NO_N carries the selection, with 1 for a marked row. The model, the delegate and markAll() find
// their columns by these names.
const QString kSelect = QStringLiteral("NO_N");
const QString kBoxes = QStringLiteral("S_BOX_SR");
const QString kBoxType = QStringLiteral("S_BOX_TYPE");
const QString kTerms = QStringLiteral("PAY_GB");

// Falls back to today's date if the session's date cannot be parsed.
QDate workingDate() {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}

// The editing grid: the selection as a check box, the box count and the two
// pick lists; every change is posted to the table at once.
class EditModel : public db::DatasetModel {
  public:
    using db::DatasetModel::DatasetModel;

    // The selection column is checkable but not editable, so a click toggles the box and opens no
    // text editor over it.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = db::DatasetModel::flags(index) | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (fieldAt(index.column()) == kSelect) return f | Qt::ItemIsUserCheckable;
        return f | Qt::ItemIsEditable;
    }

    // Only the value 1 shows as checked; 0 and null both show as unchecked. The display text of
    // that column is left empty, or the number would stand next to the box. For the other columns
    // the edit role hands the stored value to the editor unformatted.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const QString field = fieldAt(index.column());
        const QVariant v = dataset()->valueAt(index.row(), dataset()->fieldIndex(field));
        if (field == kSelect) {
            if (role == Qt::CheckStateRole) return v.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole) return {};
        }
        if (role == Qt::EditRole) return v;
        return db::DatasetModel::data(index, role);
    }

    // Each column takes one role only: the check state for the selection, the edit role for the
    // rest. Everything else is refused before the dataset is touched.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid()) return false;
        const QString field = fieldAt(index.column());
        QVariant v = value;
        if (field == kSelect) {
            if (role != Qt::CheckStateRole) return false;
            // Qt::Checked is 2, but the dataset stores 1 for a marked row, so the state is
            // converted: 2 becomes 1 and 0 stays 0.
            v = value.toInt() == Qt::Checked ? 1 : 0;
        } else if (role != Qt::EditRole) {
            return false;
        }
        // A negative count becomes 0, and so does text that is no number, because toInt() gives 0
        // for it: -3 is stored as 0, 5 as 5.
        if (field == kBoxes) v = qMax(0, value.toInt());
        db::Dataset* ds = dataset();
        // edit(), setValue() and post() work on the current record, so the dataset must first
        // stand on the edited row. Posting at once leaves no record open when the user goes to
        // another row or starts the export.
        ds->moveTo(index.row());
        ds->edit();
        ds->setValue(field, v);
        ds->post();
        return true;
    }
};

// Pick lists of the box type and the freight terms; the box count takes
// whole numbers.
class EditDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Columns with a pick list get a combo box that takes no free text. The others, such as the
    // box count, get Qt's standard editor for the type of their value.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const QStringList items = itemsOf(index);
        if (items.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->addItems(items);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // findText() gives -1 for a value that is not in the list, and qMax() turns that into
            // the first entry. An empty cell thus opens on the first entry, and committing the
            // editor stores it.
            box->setCurrentIndex(qMax(0, box->findText(index.data(Qt::EditRole).toString())));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The edit role is needed here, since setData() refuses other roles for these columns.
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

  private:
    // The cast relies on the delegate being used only on DBGridEh1, whose model is an EditModel. A
    // proxy model between the two would make it invalid. An empty list means the column has no
    // pick list.
    static QStringList itemsOf(const QModelIndex& index) {
        const auto* m = static_cast<const db::DatasetModel*>(index.model());
        const QString field = m->fieldAt(index.column());
        if (field == kBoxType) return parcel::kBoxTypes;
        if (field == kTerms) return parcel::kFreightTerms;
        return {};
    }
};

using ui::button;

// Returns an empty string when the user cancels, which RzBitBtn7Click() takes as the sign to stop.
// The default suffix is added to a name typed without one, so "parcels" becomes "parcels.xlsx".
// AnyFile allows a name that does not exist yet.
QString askWithDialog(QWidget* parent, const QString& title) {
    QFileDialog d(parent, title);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilter(QStringLiteral("Excel files (*.xlsx)"));
    d.setDefaultSuffix(QStringLiteral("xlsx"));
    d.setFileMode(QFileDialog::AnyFile);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().first();
}

}  // namespace

// Returns a reference to the one stored function, so a caller can put another in its place and
// have the file name supplied without a dialog. The replacement then applies to all windows of
// this class.
TPanMae_Parcel::FileNameAsk& TPanMae_Parcel::askFileName() {
    static FileNameAsk ask = askWithDialog;
    return ask;
}

TPanMae_Parcel::TPanMae_Parcel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PanMae_Parcel"));
    setWindowTitle(QStringLiteral("CJ택배-엑셀"));
    resize(1100, 640);
    auto* top = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("CJ택배 - 엑셀파일"), this);
    title->setObjectName(QStringLiteral("RzLabel1"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    auto* note = new QLabel(QStringLiteral("[서버-사용자 전용]"), this);
    note->setObjectName(QStringLiteral("RzLabel2"));
    RzBitBtn10 = button(this, "RzBitBtn10", QStringLiteral("닫기[F12]"));
    head->addWidget(title);
    head->addWidget(note);
    head->addStretch(1);
    head->addWidget(RzBitBtn10);
    top->addLayout(head);

    auto* bar = new QHBoxLayout;
    DateEdit1 = new ui::DateBox(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new ui::DateBox(this);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    ui::setSearchDates({DateEdit1, DateEdit2});
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setDate(workingDate());
    }
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("전일"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("당일"));
    RzBitBtn4 = button(this, "RzBitBtn4", QStringLiteral("익일"));
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("확인"));
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("전체선택"));
    RzBitBtn6 = button(this, "RzBitBtn6", QStringLiteral("선택취소"));
    RzBitBtn7 = button(this, "RzBitBtn7", QStringLiteral("CJ택배 엑셀파일"));
    RzBitBtn8 = button(this, "RzBitBtn8", QStringLiteral("엑셀전환"));
    RzBitBtn9 = button(this, "RzBitBtn9", QStringLiteral("도움"));
    bar->addWidget(DateEdit1);
    bar->addWidget(new QLabel(QStringLiteral("~"), this));
    bar->addWidget(DateEdit2);
    for (QPushButton* b : {RzBitBtn2, RzBitBtn3, RzBitBtn4, RzBitBtn1, RzBitBtn5, RzBitBtn6})
        bar->addWidget(b);
    bar->addStretch(1);
    for (QPushButton* b : {RzBitBtn7, RzBitBtn8, RzBitBtn9}) bar->addWidget(b);
    top->addLayout(bar);

    KBMT_DB = new db::Dataset(nullptr, QStringLiteral("KBMT_DB"), this);
    // The columns are set with no rows first, so that both grids find their fields before the
    // first search has run.
    KBMT_DB->setRows(parcel::columns(), {});
    for (const parcel::Field& f : parcel::fields())
        KBMT_DB->setDisplayLabel(QString::fromLatin1(f.name), QString::fromUtf8(f.label));

    auto* split = new QSplitter(Qt::Horizontal, this);
    DBGridEh1 = new QTableView(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    auto* edits = new EditModel(KBMT_DB, DBGridEh1);
    edits->setColumns({kSelect, kBoxes, kBoxType, kTerms},
                      {QStringLiteral("선택"), QStringLiteral("박스수량"),
                       QStringLiteral("박스타입"), QStringLiteral("운임구분")});
    DBGridEh1->setModel(edits);
    DBGridEh1->setItemDelegate(new EditDelegate(DBGridEh1));
    // A single click is enough to open an editor or pick list.
    DBGridEh1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2 = new ui::TkccxGrid(split);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setColumns(parcel::mainFields(), parcel::mainTitles());
    DBGridEh2->setDataSource(KBMT_DB);
    // Dragging a column changes more than the view: shownColumns() passes this order on to the
    // workbook.
    DBGridEh2->view()->horizontalHeader()->setSectionsMovable(true);
    split->setStretchFactor(1, 1);
    top->addWidget(split, 1);
    // Both grids stay on one row.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                // The dataset is moved only if it stands on another row, so a row change that
                // follows from its own move does not start a second one.
                if (i.isValid() && i.row() != KBMT_DB->recNo()) KBMT_DB->moveTo(i.row());
            });

    auto* foot = new QLabel(
        QStringLiteral(" 본 자료는 택배엑셀로 전환하는 내역으로, 별도로 저장을 하지 않습니다."), this);
    foot->setObjectName(QStringLiteral("RzLabel3"));
    auto* hint = new QLabel(QStringLiteral("(CJ택배 P/G에서 파일 불러오기 기능 - 파일불러오기 "
                                           "화면에서 \"운임구분\"을 추가해주세요]"),
                            this);
    hint->setObjectName(QStringLiteral("RzLabel4"));
    top->addWidget(foot);
    top->addWidget(hint);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TPanMae_Parcel::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TPanMae_Parcel::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TPanMae_Parcel::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TPanMae_Parcel::RzBitBtn4Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TPanMae_Parcel::RzBitBtn5Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TPanMae_Parcel::RzBitBtn6Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &TPanMae_Parcel::RzBitBtn7Click);
    connect(RzBitBtn8, &QPushButton::clicked, this, &TPanMae_Parcel::RzBitBtn8Click);
    connect(RzBitBtn9, &QPushButton::clicked, this, &TPanMae_Parcel::RzBitBtn9Click);
    connect(RzBitBtn10, &QPushButton::clicked, this, &QDialog::close);

    // The stored layout can only be applied once both grids have their columns, so this comes
    // after they are set up.
    ui::runGuarded([this] { ui::Grid_Layout_Load(this); });
    // Opens with the search for the working date. It needs the date fields and KBMT_DB, and so
    // stands last.
    RzBitBtn3Click();
}

TPanMae_Parcel::~TPanMae_Parcel() {
    // Runs in the destructor's body because the grids still exist there; Qt deletes child widgets
    // later, in the base class destructor. The guard is there so that a failed save of the layout
    // does not throw out of the destructor.
    ui::runGuarded([this] { ui::Grid_Layout_Save(this); });
}

// The search is complete before setRows() is called, so a failing one leaves the former rows in
// the grids. A successful one replaces them all, together with marks and box counts entered so
// far.
void TPanMae_Parcel::RzBitBtn1Click() {
    ui::runGuarded([this] {
        std::vector<db::Row> rows =
            parcel::search(*DM1->pFIBDatabase1, DateEdit1->date(), DateEdit2->date());
        KBMT_DB->setRows(parcel::columns(), std::move(rows));
    });
}

// Counts from the working date and not from the dates in the fields. With the 15th as working
// date, -1 sets both fields to the 14th, and pressing the button again gives the 14th once more.
// The search follows at once.
void TPanMae_Parcel::setPeriod(int days) {
    const QDate d = workingDate().addDays(days);
    DateEdit1->setDate(d);
    DateEdit2->setDate(d);
    RzBitBtn1Click();
}

void TPanMae_Parcel::RzBitBtn2Click() { setPeriod(-1); }
void TPanMae_Parcel::RzBitBtn3Click() { setPeriod(0); }
void TPanMae_Parcel::RzBitBtn4Click() { setPeriod(1); }

// Posts the mark row by row, walking the dataset itself, so the current row moves along. first()
// puts it back at the top afterwards.
void TPanMae_Parcel::markAll(int mark) {
    ui::runGuarded([this, mark] {
        for (int r = 0; r < KBMT_DB->rowCount(); ++r) {
            KBMT_DB->moveTo(r);
            KBMT_DB->edit();
            KBMT_DB->setValue(kSelect, mark);
            KBMT_DB->post();
        }
        KBMT_DB->first();
    });
}

void TPanMae_Parcel::RzBitBtn5Click() { markAll(1); }
void TPanMae_Parcel::RzBitBtn6Click() { markAll(0); }

// Walks the header by position on screen and translates each position into the model's column. If
// the third column was dragged to the front, position 0 gives logical index 2, and its field and
// title come first. Both lists are filled in step, so the same index means the same column.
void TPanMae_Parcel::shownColumns(QStringList& fields, QStringList& titles) const {
    QTableView* v = DBGridEh2->view();
    QHeaderView* h = v->horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        fields << DBGridEh2->fieldAt(logical);
        titles << v->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    }
}

void TPanMae_Parcel::RzBitBtn7Click() {
    ui::runGuarded([this] {
        // A record still being edited is posted first, or its last change might not be among the
        // rows copied below.
        if (KBMT_DB->editing()) KBMT_DB->post();
        KBMT_DB->first();
        const QString path = askFileName()(this, QStringLiteral("저장할 Excel 파일명을 입력하세요."));
        // Cancelling the file dialog ends here, before a row is copied or a file written.
        if (path.isEmpty()) return;
        QStringList fields, titles;
        shownColumns(fields, titles);
        std::vector<db::Row> rows;
        // Copies all rows, marked or not, with every column in the dataset's own order. The order
        // on screen travels separately in fields and titles, so the two need not match.
        for (int r = 0; r < KBMT_DB->rowCount(); ++r) {
            db::Row row;
            for (int c = 0; c < int(KBMT_DB->columns().size()); ++c)
                row.push_back(KBMT_DB->valueAt(r, c));
            rows.push_back(std::move(row));
        }
        parcel::writeWorkbook(path, fields, titles, rows);
        // Reached only if writeWorkbook() did not throw. The message names the file without its
        // folder.
        ui::showMessage(parcel::kSavedMessage + QFileInfo(path).fileName());
    });
}

void TPanMae_Parcel::RzBitBtn8Click() {
    ui::runGuarded([this] {
        // An empty list gives a message instead of an empty sheet. Unlike the button before it,
        // this export hands the right grid itself to the general grid export and asks for no file
        // name here.
        if (KBMT_DB->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("엑셀불가"));
            return;
        }
        ui::Grid_To_Excel(DBGridEh2);
    });
}

void TPanMae_Parcel::RzBitBtn9Click() {
    ui::runGuarded([this] { ui::execModal(new TPanMae_Parcel_HelP(this)); });
}

void TPanMae_Parcel::keyPressEvent(QKeyEvent* event) {
    // Only F12 without modifiers closes the window; other keys, Esc among them, keep the behaviour
    // of QDialog.
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- help -------------------------------------------------------------------------------

TPanMae_Parcel_HelP::TPanMae_Parcel_HelP(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PanMae_Parcel_HelP"));
    setWindowTitle(QStringLiteral("CJ택배 설정"));
    resize(900, 650);
    auto* top = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("RzPageControl1"));
    // Builds one tab with a scrollable picture and returns its label for the member. The lambda
    // captures pages by reference, so it can be used only inside this constructor.
    auto page = [&](const char* name, const QString& caption, const QString& file) {
        auto* scroll = new QScrollArea(pages);
        auto* image = new QLabel(scroll);
        image->setObjectName(QString::fromLatin1(name));
        // Path and file name are joined as they are, so the program folder's path has to end with
        // a separator.
        const QString path = ProgramFolder::path() + file;
        const QPixmap picture(path);
        if (picture.isNull())
            // The pictures come with an installation, not with the program.
            image->setText(QStringLiteral("[그림 없음] ") + path);
        else
            image->setPixmap(picture);
        // The label needs its picture or text before this call, because the scroll area takes the
        // label's size from its size hint here. The scroll area owns the label from then on.
        scroll->setWidget(image);
        // A picture keeps its own size and gets scroll bars if it is larger than the tab, while
        // the replacement text stretches with the tab.
        scroll->setWidgetResizable(picture.isNull());
        pages->addTab(scroll, caption);
        return image;
    };
    Image1 = page("Image1", QStringLiteral("* 설명-1"), QStringLiteral("1_01.png"));
    Image2 = page("Image2", QStringLiteral("* 설명-2"), QStringLiteral("1_02.png"));
    top->addWidget(pages);
    auto* close = button(this, "RzBitBtn1", QStringLiteral("닫기[F12]"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    top->addWidget(close, 0, Qt::AlignRight);
}

}  // namespace vimbo::sales
