/*
 * Lists products with their production figures for one day, and takes in produced quantities that
 * are saved as a batch. Both windows get their rows from productionProducts() for the chosen
 * category. The view then completes them with the day's figures and copies them into an in-memory
 * dataset behind its grid; the entry keeps them in rows_, matched to its table by row index. The
 * entry must load before it can save, and after a save it loads again so that the quantities
 * return to zero.
 */
#include "products/windows/productionforms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/connectguarded.h"
#include "core/ui/datebox.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/subscreen.h"
#include "core/ui/typedfigure.h"
#include "core/ui/windowshell.h"

namespace vimbo::products {

namespace {

// An empty label marks a field that is kept in the list but gets no grid column; number gives it
// the figure format.
struct Field {
    const char* name;
    const char* label;
    bool number;
};
// The order is binding: fillList() supplies values by position, and the grid takes its columns in
// this order. A field added or moved here needs the same change there.
const Field kFields[] = {
    {"JP_BULU", "제품분류", false},     {"JAEPUMNAME", "품  명", false},
    {"GUGAEK", "규  격", false},        {"COLOR", "색  상", false},
    {"DANWI", "단위", false},           {"DANGA", "단  가", true},
    {"EW_JAEGO", "이월재고", true},     {"SS_JAEGO", "생산수량", true},
    {"OUT_JAEGO", "출고수량", true},    {"HAE_JAEGO", "현재재고", true},
    {"JP_DATE", "등록일자", false},     {"EDIT_DATE", "자료수정일자", false},
    {"JAEPUMCODE", "바코드", false},    {"JAEPUMCOUNT", "", false},
};
// Counts the fields from JP_BULU to EDIT_DATE; JAEPUMCODE and JAEPUMCOUNT stand after them in
// kFields.
constexpr int kExcelFields = 12;
constexpr int kExcelLimit = 65000;

// Auto-default is off so that Enter in the entry dialog, for instance after typing a quantity,
// does not press a button.
QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The session's working date, which may differ from the PC's date. Text that is not a real date in
// that pattern, an empty one included, falls back to today.
QDate workingDate() {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}

// The dataset gets its columns with no rows, so the grid can be bound to it before the first
// search; later rows come only from fillList().
db::Dataset* makeList(QObject* owner) {
    auto* mt = new db::Dataset(nullptr, QStringLiteral("SS_MT"), owner);
    std::vector<db::ColumnInfo> cols;
    for (const Field& f : kFields) {
        db::ColumnInfo c;
        c.name = c.field = QLatin1String(f.name);
        cols.push_back(c);
    }
    mt->setRows(cols, {});
    for (const Field& f : kFields) {
        if (f.number) mt->setDisplayFormat(QLatin1String(f.name), QStringLiteral("#,##0.##"));
        mt->setDisplayLabel(QLatin1String(f.name), QString::fromUtf8(f.label));
    }
    return mt;
}

// Fourteen values for the fourteen entries of kFields, in the same order, with the key last for
// JAEPUMCOUNT. The new rows replace the old ones as a whole.
void fillList(db::Dataset& mt, const std::vector<ProductionRow>& rows) {
    std::vector<db::Row> out;
    out.reserve(rows.size());
    for (const ProductionRow& r : rows)
        out.push_back({r.category, r.name, r.spec, r.colour, r.unit, r.price, r.carried, r.in,
                       r.out, r.current, r.registered, r.edited, r.code, r.key});
    mt.setRows(mt.columns(), std::move(out));
}

// The category drop-down, rebuilt each time it opens.
class CategoryCombo : public QComboBox {
  public:
    explicit CategoryCombo(QWidget* parent) : QComboBox(parent) {
        setObjectName(QStringLiteral("BuLu_Combo"));
        addItem(kAllCategories);
    }
    // The categories are read before clear(), so a failed query leaves the old items in place. The
    // choice is found again by its text, because its index may have moved; a category that no
    // longer exists falls back to item 0, which chosenCategory() takes as no filter.
    void showPopup() override {
        ui::runGuarded([this] {
            const QString current = currentText();
            const QStringList items = productionCategories(*DM1->pFIBDatabase1);
            clear();
            addItems(items);
            const int i = findText(current);
            setCurrentIndex(i >= 0 ? i : 0);
        });
        QComboBox::showPopup();
    }
};

// Index 0 is the "all" entry and -1 means nothing is selected. Both give an empty string, so the
// text of the "all" entry is not mistaken for a category name.
QString chosenCategory(QComboBox* c) {
    return c->currentIndex() <= 0 ? QString() : c->currentText();
}

}  // namespace

// Includes JAEPUMCOUNT, which has no label and so no grid column.
QStringList productionFields() {
    QStringList out;
    for (const Field& f : kFields) out << QLatin1String(f.name);
    return out;
}

// ---- view ----------------------------------------------------------------------------

TMain_JaePum_SS_Form::TMain_JaePum_SS_Form(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Main_JaePum_SS_Form"));
    setWindowTitle(QStringLiteral("제품[상품] 생산관리"));
    // The form deletes itself once a close is accepted, so a pointer to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    mt_ = makeList(this);
    const ui::SubScreenPanel sub = ui::makeSubScreenPanel(this);
    SUB_RzPanel1 = sub.panel;
    QVBoxLayout* box = sub.box;
    auto* title = new QLabel(QStringLiteral("제품생산관리"), SUB_RzPanel1);
    title->setObjectName(QStringLiteral("Label3"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    box->addWidget(title);

    auto* filter = new QFrame(SUB_RzPanel1);
    filter->setObjectName(QStringLiteral("RzPanel2"));
    auto* row = new QHBoxLayout(filter);
    Date_Edit = new ui::DateBox(filter);
    Date_Edit->setObjectName(QStringLiteral("Date_Edit"));
    ui::setSearchDates({Date_Edit});  // the day the list shows
    Date_Edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Date_Edit->setCalendarPopup(true);
    Date_Edit->setDate(workingDate());
    BuLu_Combo = new CategoryCombo(filter);
    RzBitBtn1 = button(filter, "RzBitBtn1", "확인");
    RzBitBtn2 = button(filter, "RzBitBtn2", "전일");
    RzBitBtn3 = button(filter, "RzBitBtn3", "당일");
    RzBitBtn4 = button(filter, "RzBitBtn4", "생산입력");
    RzBitBtn5 = button(filter, "RzBitBtn5", "엑셀전환");
    RzBitBtn6 = button(filter, "RzBitBtn6", "닫기[F12]");
    row->addWidget(new QLabel(QStringLiteral("기간"), filter));
    row->addWidget(Date_Edit);
    row->addWidget(RzBitBtn2);
    row->addWidget(RzBitBtn3);
    row->addWidget(new QLabel(QStringLiteral("제품분류"), filter));
    row->addWidget(BuLu_Combo);
    row->addWidget(RzBitBtn1);
    row->addStretch(1);
    row->addWidget(RzBitBtn4);
    row->addWidget(RzBitBtn5);
    row->addWidget(RzBitBtn6);
    box->addWidget(filter);

    SS_Grid = new ui::TkccxGrid(SUB_RzPanel1);
    SS_Grid->setObjectName(QStringLiteral("SS_Grid"));
    QStringList fields, titles;
    // Skips JAEPUMCOUNT, whose label is empty: the key stays in the rows of mt_ without being
    // shown.
    for (const Field& f : kFields)
        if (*f.label) {
            fields << QLatin1String(f.name);
            titles << QString::fromUtf8(f.label);
        }
    SS_Grid->setColumns(fields, titles);
    SS_Grid->setDataSource(mt_);
    box->addWidget(SS_Grid, 1);

    ui::connectGuarded(RzBitBtn1, &QPushButton::clicked, this,
                       &TMain_JaePum_SS_Form::RzBitBtn1Click);
    ui::connectGuarded(RzBitBtn2, &QPushButton::clicked, this,
                       &TMain_JaePum_SS_Form::RzBitBtn2Click);
    ui::connectGuarded(RzBitBtn3, &QPushButton::clicked, this,
                       &TMain_JaePum_SS_Form::RzBitBtn3Click);
    ui::connectGuarded(RzBitBtn4, &QPushButton::clicked, this,
                       &TMain_JaePum_SS_Form::RzBitBtn4Click);
    ui::connectGuarded(RzBitBtn5, &QPushButton::clicked, this,
                       &TMain_JaePum_SS_Form::RzBitBtn5Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TMain_JaePum_SS_Form::RzBitBtn6Click);
    // F12 travels with the panel into the main window.
    SUB_RzPanel1->installEventFilter(this);
    // Reaches only the widgets that exist now, so it has to stay after the last one is created; a
    // widget added later would not pass F12 to eventFilter().
    for (QWidget* w : SUB_RzPanel1->findChildren<QWidget*>()) w->installEventFilter(this);
    SS_Grid->setFooterText(0, QStringLiteral("검색수 : 0"));
}

TMain_JaePum_SS_Form::~TMain_JaePum_SS_Form() {
    // While the panel sits in the main window it is not a child of this form, and the usual
    // deletion of children would miss it.
    ui::deletePanelShownElsewhere(this, SUB_RzPanel1);
}

// Runs a search in three steps: the products of the category, the figures of the chosen day, then
// the list. The list is replaced only after both queries have succeeded, so an error leaves the
// earlier result on screen.
void TMain_JaePum_SS_Form::RzBitBtn1Click() {
    QWidget* panel = RzBitBtn1->parentWidget();
    panel->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor runs on an exception too. Without it, a failed query would leave the date,
    // category and buttons disabled under a wait cursor.
    struct Restore {
        QWidget* p;
        ~Restore() {
            p->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{panel};
    db::Connection& conn = *DM1->pFIBDatabase1;
    std::vector<ProductionRow> rows = productionProducts(conn, chosenCategory(BuLu_Combo));
    // Works on the rows just read, so productionProducts() must come first.
    fillProductionDay(conn, Date_Edit->date(), rows);
    fillList(*mt_, rows);
    mt_->first();
    // The fixed English locale groups the count the same way on every PC: 1234 shows as "1,234".
    SS_Grid->setFooterText(0, QStringLiteral("검색수 : ") +
                                  QLocale(QLocale::English).toString(mt_->rowCount()));
}

void TMain_JaePum_SS_Form::RzBitBtn2Click() {
    // Counts back from the working date, not from the date in the box, so pressing it twice still
    // shows the same day.
    Date_Edit->setDate(workingDate().addDays(-1));
    RzBitBtn1Click();
}

void TMain_JaePum_SS_Form::RzBitBtn3Click() {
    Date_Edit->setDate(workingDate());
    RzBitBtn1Click();
}

// Nothing here repeats the search after the entry closes; the list keeps its figures until the
// next one.
void TMain_JaePum_SS_Form::RzBitBtn4Click() {
    auto* entry = new TMain_JaePum_SS_IN_Form(this);
    ui::prepareWindow(entry);
    ui::execModal(entry);
}

void TMain_JaePum_SS_Form::RzBitBtn5Click() {
    // Both refusals come before the conversion starts, so an empty or too long list never reaches
    // the main window.
    if (mt_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."), QStringLiteral("엑셀불가"));
        return;
    }
    if (mt_->rowCount() >= kExcelLimit) {
        ui::showMessage(QStringLiteral("[ 엑셀불가 ] 엑셀에서 표현할수 있는 자료가 너무 많이 "
                                       "있습니다.\r\r조건검색을 통해 자료의 검색수를 65,000개 "
                                       "이하로 하시기바랍니다."),
                        QStringLiteral("엑셀불가"));
        return;
    }
    if (Main_Form) Main_Form->excelConv_2(mt_, kExcelFields);
}

void TMain_JaePum_SS_Form::RzBitBtn6Click() { TMain_Form::closeSubScreen(this); }

// Returning true ends the event here, so neither the focused widget nor its parents also handle
// F12. Modifiers are not looked at: Shift+F12 closes as well.
bool TMain_JaePum_SS_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) {
        RzBitBtn6Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The sub-screen is released and its name cleared while the form still exists; accepting the event
// then leads to its deletion.
void TMain_JaePum_SS_Form::closeEvent(QCloseEvent* event) {
    ui::releaseSubScreen(this);
    Sub_Screen_Name.clear();
    event->accept();
}

// ---- entry ---------------------------------------------------------------------------

TMain_JaePum_SS_IN_Form::TMain_JaePum_SS_IN_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Main_JaePum_SS_IN_Form"));
    setWindowTitle(QStringLiteral("제품[상품] 생산 입력부분"));
    resize(900, 600);
    auto* box = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("제품 생산 입력"), this);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    box->addWidget(title);
    auto* row = new QHBoxLayout;
    Date_Edit = new ui::DateBox(this);
    Date_Edit->setObjectName(QStringLiteral("Date_Edit"));
    Date_Edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Date_Edit->setCalendarPopup(true);
    Date_Edit->setDate(workingDate());
    BuLu_Combo = new CategoryCombo(this);
    RzBitBtn1 = button(this, "RzBitBtn1", "확인");
    RzBitBtn2 = button(this, "RzBitBtn2", "일괄저장");
    RzBitBtn3 = button(this, "RzBitBtn3", "닫기[F12]");
    row->addWidget(new QLabel(QStringLiteral("작성"), this));
    row->addWidget(Date_Edit);
    row->addWidget(new QLabel(QStringLiteral("제품분류"), this));
    row->addWidget(BuLu_Combo);
    row->addWidget(RzBitBtn1);
    row->addStretch(1);
    row->addWidget(RzBitBtn2);
    row->addWidget(RzBitBtn3);
    box->addLayout(row);
    auto* note = new QLabel(QStringLiteral("[참고] 거래처의 \"<<재고관리>>\" 검색하시면, "
                                           "구매전표에 수량이 자동입력합니다."),
                            this);
    note->setObjectName(QStringLiteral("Label2"));
    box->addWidget(note);

    SS_Grid = new QTableWidget(0, 7, this);
    SS_Grid->setObjectName(QStringLiteral("SS_Grid"));
    SS_Grid->setHorizontalHeaderLabels(
        {QStringLiteral("제품분류"), QStringLiteral("품  명"), QStringLiteral("규  격"),
         QStringLiteral("색  상"), QStringLiteral("단위"), QStringLiteral("단  가"),
         QStringLiteral("생산수량")});
    // Editing opens on a click or on moving into a cell, but only in the quantity column, since
    // the load gives the other items no editable flag.
    SS_Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    SS_Grid->setItemDelegateForColumn(kQuantityColumn,
                                      new ui::FigureDelegate(Measure::Quantity, SS_Grid));
    box->addWidget(SS_Grid, 1);

    connect(RzBitBtn1, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { RzBitBtn1Click(); }); });
    connect(RzBitBtn2, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { RzBitBtn2Click(); }); });
    connect(RzBitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

// F12 and Esc both end in reject(), which closes without asking: quantities typed but not saved
// are dropped.
void TMain_JaePum_SS_IN_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Fills the table so that table row r is rows_[r]. RzBitBtn2Click() relies on that match, so the
// table must not be sorted or have rows added without changing rows_ too.
void TMain_JaePum_SS_IN_Form::RzBitBtn1Click() {
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        QWidget* w;
        ~Restore() {
            w->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{this};
    rows_ = productionProducts(*DM1->pFIBDatabase1, chosenCategory(BuLu_Combo));
    // Going through zero rows drops the old items and the current cell before the table is filled
    // again.
    SS_Grid->setRowCount(0);
    SS_Grid->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const ProductionRow& p = rows_[size_t(r)];
        const QString cells[] = {p.category, p.name, p.spec, p.colour, p.unit,
                                 fmt::formatFloat(p.price, QStringLiteral("#,##0.##"))};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Leaving out Qt::ItemIsEditable makes the six descriptive columns read-only.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (c == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            SS_Grid->setItem(r, c, item);
        }
        // Every row gets a quantity item with the default, editable flags; the save reads these
        // items without a null check.
        auto* q = new QTableWidgetItem(QStringLiteral("0"));
        q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SS_Grid->setItem(r, kQuantityColumn, q);
    }
    if (!rows_.empty()) SS_Grid->setCurrentCell(0, kQuantityColumn);
    // Reached only when a load has run to its end; until then the save answers with the no-data
    // message.
    loaded_ = true;
}

// Reads all the quantities first and saves afterwards, so one bad cell stops the batch before
// anything is written. The values already put into rows_ do no harm, as each press reads every
// cell anew.
void TMain_JaePum_SS_IN_Form::RzBitBtn2Click() {
    const QString noData = QStringLiteral("[자료없음]\r\r생산수량에 입력하시기 바랍니다..");
    // A cell being typed in counts.
    if (QWidget* editor = SS_Grid->focusWidget(); editor && editor != SS_Grid)
        SS_Grid->setFocus();
    if (!loaded_ || rows_.empty()) {
        ui::showMessage(noData, QStringLiteral("자료없음"));
        return;
    }
    for (int r = 0; r < int(rows_.size()); ++r) {
        QString t = SS_Grid->item(r, kQuantityColumn)->text().trimmed();
        t.remove(QLatin1Char(','));
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!t.isEmpty() && !ok) {
            ui::showMessage(QStringLiteral("[입력오류]\r\r생산수량은 숫자로 입력하시기 바랍니다."),
                            QStringLiteral("입력오류"));
            // Moves to the offending cell so that it can be corrected at once.
            SS_Grid->setCurrentCell(r, kQuantityColumn);
            return;
        }
        // Only an empty cell gets here with ok false, and it counts as 0, meaning nothing
        // produced.
        rows_[size_t(r)].produced = ok ? v : 0;
    }
    const ProductionResult res =
        saveProduction(*DM1->pFIBDatabase1, *DM1, Date_Edit->date(), rows_);
    // The two refusals return without a reload, so the typed quantities stay in the table for
    // correction. Any other status goes on to the success message, so a new value of
    // ProductionSave needs its own branch here.
    if (res.status == ProductionSave::Negative) {
        ui::showMessage(QStringLiteral("[저장불가]\r\r생산수량에 마이너스(-)가 있어서 "
                                       "생산추가할수 없습니다."),
                        QStringLiteral("저장불가"));
        return;
    }
    if (res.status == ProductionSave::NoData) {
        ui::showMessage(noData, QStringLiteral("자료없음"));
        return;
    }
    ui::showMessage(QStringLiteral("[저장완료]\r\r거래처 \"<<재고관리>>\"업체에 구매부분에 "
                                   "생산수량을 추가했습니다.."),
                    QStringLiteral("저장완료"));
    // Loading again sets every quantity back to "0"; otherwise a second press would add the same
    // production once more.
    RzBitBtn1Click();
}

}  // namespace vimbo::products
