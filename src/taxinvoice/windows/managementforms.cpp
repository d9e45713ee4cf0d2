/*
 * Runs the windows that list issued tax invoices, one for paper and one for electronic invoices,
 * with a search dialog for the paper list. A handler reads the period, runs a query, loads the
 * rows into the dataset behind a grid and writes their totals into a strip of labels; take-back
 * and clean-up then run the list again. The paper window uses a dataset of the data module, while
 * the electronic window owns four. There a SettleRun asks in the background about unsettled sends:
 * settle_ is set while a round is under way, a timer records its answers, and the button joins a
 * running round.
 */
#include "taxinvoice/windows/managementforms.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "core/builtinsettings.h"
#include "core/changes.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/editrights.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/showreport.h"
#include "core/printtables.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/ui/datebox.h"
#include "core/ui/formkit.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/radiogroup.h"
#include "core/ui/subscreen.h"
#include "core/ui/theme.h"
#include "core/ui/waitwindow.h"
#include "core/ui/windowshell.h"
#include "customers/customerhub.h"
#include "customers/windows/pickers.h"
#include "platform/platform.h"
#include "platform/taxagent.h"
#include "taxinvoice/einvoice.h"
#include "taxinvoice/electronicinvoice.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/windows/invoiceformkit.h"
#include "taxinvoice/windows/pendingrecordsform.h"
#include "ui_mainsaegumform.h"
#include "ui_mainsaegumjjform.h"
#include "ui_saegumsearchform.h"

namespace vimbo::taxinvoice {

namespace {

// Stands for "no date", since a QDateEdit cannot be empty. dateOf() turns it into an invalid
// QDate.
const QDate kEmptyDate(1900, 1, 1);

QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }
QDate dateOf(const QDateEdit* e) { return e->date() == kEmptyDate ? QDate() : e->date(); }

// A list's period: the start or end searched by.
void prepareDate(QDateEdit* d, QObject* filter) {
    ui::setSearchDates({d});
    // Qt shows the special text only at the minimum date, so the minimum and kEmptyDate have to
    // stay the same day for the box to look blank.
    d->setMinimumDate(kEmptyDate);
    d->setSpecialValueText(QStringLiteral(" "));
    d->installEventFilter(filter);
}

// Only Shift, Ctrl and Alt count as modifiers here; F12 together with one of them is not taken and
// goes on to the widget.
bool isF12(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    return k->key() == Qt::Key_F12 &&
           !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Fields and kDetailTitles pair up by position, 17 each, so a column has to be added to or moved
// in both. TOPGITAN2 is the supply amount and stands before TOPGITAN1, the VAT.
const QStringList kDetailFields{
    QStringLiteral("JUNPU_GUBUN_S"), QStringLiteral("PANMAEDATE"),    QStringLiteral("GOGAEKNAME"),
    QStringLiteral("PANMAENAME"),    QStringLiteral("TOPGITAN2"),     QStringLiteral("TOPGITAN1"),
    QStringLiteral("PANMAEPAY"),     QStringLiteral("HAISA_SANGHO_NAME"), QStringLiteral("SAUPNO"),
    QStringLiteral("SAUPNAME"),      QStringLiteral("UPTAE"),         QStringLiteral("JONGMUK"),
    QStringLiteral("ADDR1"),         QStringLiteral("ADDR2"),         QStringLiteral("NMONEY"),
    QStringLiteral("NCACHE"),        QStringLiteral("BANGK")};
const QStringList kDetailTitles{
    QStringLiteral("계산서구분"), QStringLiteral("발행일자"), QStringLiteral("거래처명"),
    QStringLiteral("품명-내역"),  QStringLiteral("공급가"),   QStringLiteral("세액"),
    QStringLiteral("합계금액"),   QStringLiteral("청구/영수"), QStringLiteral("사업자No"),
    QStringLiteral("대표자명"),   QStringLiteral("업태"),     QStringLiteral("종목"),
    QStringLiteral("주소1"),      QStringLiteral("주소2"),    QStringLiteral("현금결제"),
    QStringLiteral("카드결제"),   QStringLiteral("어음통장")};

// The detail lists' display formats (after-open of the lists).
void formatDetail(db::Dataset& d) {
    // A list has only some of these columns; the ones it lacks are skipped.
    auto set = [&d](const char* fields, const char* format) {
        for (const QString& f : QString::fromLatin1(fields).split(QLatin1Char(',')))
            if (d.hasField(f)) d.setDisplayFormat(f, QString::fromLatin1(format));
    };
    set("PanMaePay,TopGitaN1,TopGitaN2,TopGitaN3,GitaPay4,T28N1", "#,##0");
    set("IBGumPay,NMoney,NCaChe,BanGk,Misupay,Pay_Jun_NuJuk,Pay_NuJuk,IBGUM_PAY1,MAEIB_MISU_PAY,"
        "BANK_NAME_PAY,Top_PanMae_MiSu_Pay,Top_MaeIB_Pay,Top_MaeIB_MiSu_Pay",
        "#,###");
    set("DCPay,DCPay_1,DCPay_2,TOP_PANMAE_PAY,TOP_PANMAE_MISU_PAY,TOP_MAEIB_PAY,TOP_MAEIB_MISU_PAY",
        "#,###.##");
    set("PANMAEDATE,SEVER_DATA_IN_DATE", "yyyy-mm-dd");
}

void load(db::Dataset& d, db::QueryResult r) {
    // The rows go in first because formatDetail() asks the dataset which fields it has.
    d.setRows(std::move(r.columns), std::move(r.rows));
    formatDetail(d);
}

// One strip: count, sales, purchases and, where named, the net.
struct StripNames {
    // Object names of labels; each group of three is in the order supply, VAT, total. A null name
    // means the strip has no such label, and writeStrip() skips it.
    const char* count;
    const char* sales[3];
    const char* purchases[3];
    const char* net[3];
};
void writeStrip(QWidget* form, const StripNames& n, const InvoiceTotals& t, int blanks,
                bool purchasesMinusSales) {
    // Skips a null name and a name the form does not have, so one routine serves strips with and
    // without net labels.
    auto set = [form](const char* name, const QString& text) {
        if (!name) return;
        if (auto* l = form->findChild<QLabel*>(QString::fromLatin1(name))) l->setText(text);
    };
    set(n.count, stripCount(t.count));
    const double s[3] = {t.salesSupply, t.salesVat, t.salesTotal};
    const double p[3] = {t.purchaseSupply, t.purchaseVat, t.purchaseTotal};
    // The flag sets the sign of the net. With sales of 300 and purchases of 100 it shows 200, or
    // -200 when purchasesMinusSales is set.
    for (int i = 0; i < 3; ++i) {
        set(n.sales[i], stripMoney(s[i], blanks));
        set(n.purchases[i], stripMoney(p[i], blanks));
        set(n.net[i], stripMoney(purchasesMinusSales ? p[i] - s[i] : s[i] - p[i], blanks));
    }
}

const StripNames kPaperStrip{"RzPanel77",
                             {"RzPanel78", "RzPanel194", "RzPanel198"},
                             {"RzPanel79", "RzPanel80", "RzPanel202"},
                             {"RzPanel116", "RzPanel209", "RzPanel208"}};

std::vector<int> keysOf(const db::Dataset& d) {
    std::vector<int> out;
    const int c = d.fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"));
    // A missing column gives index -1, which ends the loop before it starts, so the result is
    // empty.
    for (int r = 0; c >= 0 && r < d.rowCount(); ++r) out.push_back(d.valueAt(r, c).toInt());
    return out;
}

void exportGrid(const db::Dataset* d, ui::TkccxGrid* grid) {
    if (!d->isOpen() || d->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."), QStringLiteral("엑셀불가"),
                        ui::Icon::Information);
        return;
    }
    ui::Grid_To_Excel(grid);
}

// Steps 1-3 of the take-back on the list's current row: a row there, the
// right, the user's yes. The row's key, or 0 when it stops.
int askTakeBack(const db::Dataset* list) {
    // 0 is the signal to stop, which the callers test before they touch the database.
    if (!list->isOpen() || list->isEmpty()) {
        ui::showMessage(kNoRowsMessage, kNoRowsTitle, ui::Icon::Information);
        return 0;
    }
    const int key = list->value(QStringLiteral("PANMAE_TOP_COUNT")).toInt();
    const QString refusal = takeBackRefusal(*DM1->pFIBDatabase1, key);
    if (!refusal.isEmpty()) {
        // The title is chosen by comparing the refusal's text with the known messages; any other
        // text gets the "no rights" title. A new kind of refusal therefore needs its own case
        // here.
        const QString title = refusal == kNoRowsMessage ? kNoRowsTitle
                              : refusal == kUnsettledTakeBack || refusal == kSendingTakeBack
                                  ? QStringLiteral("삭제불가")
                                  : rights::kNoRightsTitle;
        ui::showMessage(refusal, title, ui::Icon::Information);
        return 0;
    }
    // The question is asked only after the checks have passed. The take-back itself may still
    // refuse, so callers look at its result too.
    return ui::askYesNo(takeBackQuestion(*DM1->pFIBDatabase1, key), kTakeBackTitle,
                        ui::Icon::Warning)
               ? key
               : 0;
}

void sortOnTitles(ui::TkccxGrid* grid, QObject* owner) {
    // One direction flag per grid, off at first: the first click sorts ascending.
    auto ascending = std::make_shared<bool>(false);
    // The flag belongs to the grid, not to the column: a first click on one title sorts ascending,
    // and a click on another title next sorts descending. The lambda's shared pointer keeps the
    // flag alive as long as the connection.
    QObject::connect(grid, &ui::TkccxGrid::titleClicked, owner, [grid, ascending](int column) {
        *ascending = !*ascending;
        grid->sortLocally(column, *ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
}

}  // namespace

// ---- paper window -------------------------------------------------------------------------

namespace {

// A strip of ten sums fits a 1024-pixel screen with its panes set close.
void fitSumStrip(QFrame* strip) {
    strip->layout()->setSpacing(2);
    strip->layout()->setContentsMargins(4, 2, 4, 2);
    // Direct children only, so frames nested inside a pane keep their own margins.
    for (QFrame* pane : strip->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
        if (pane->layout()) pane->layout()->setContentsMargins(4, 2, 4, 2);
}

}  // namespace

TMain_SaeGum_Form::TMain_SaeGum_Form(QWidget* parent, const QVariantMap& args)
    : QDialog(parent), ui(std::make_unique<Ui::TMain_SaeGum_Form>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("Main_SaeGum_Form"));
    // The working date comes from the opener, else from the session, else it is today. The presets
    // and fallbacks of the period count from it, so it has to be valid before the boxes are set.
    workingDate_ = args.value(QStringLiteral("workingDate")).toDate();
    if (!workingDate_.isValid())
        workingDate_ = QDate::fromString(session().workingDate, Qt::ISODate);
    if (!workingDate_.isValid()) workingDate_ = QDate::currentDate();
    for (QDateEdit* d : {ui->SaeGum_RzDateTimeEdit1, ui->SaeGum_RzDateTimeEdit2})
        prepareDate(d, this);
    // For a working date of 2024-05-17 the list starts as 2024-05-01 to 2024-05-17.
    ui->SaeGum_RzDateTimeEdit1->setDate(firstOfMonth(workingDate_));
    ui->SaeGum_RzDateTimeEdit2->setDate(workingDate_);

    QStringList fields = kDetailFields, titles = kDetailTitles;
    fields << QStringLiteral("TOP_SG_BIGO_1") << QStringLiteral("TOP_SG_BIGO_2");
    titles << QStringLiteral("세금-비고1") << QStringLiteral("세금-비고2");
    ui->DBGridEh2->setDataSource(list());
    ui->DBGridEh2->setColumns(fields, titles);
    sortOnTitles(ui->DBGridEh2, this);
    fitSumStrip(ui->pn_Totals);

    PopupMenu4 = new QMenu(ui->RzMenuButton4);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    // The tag chooses the report in SaeGum_PrintClick(); an entry without a caption becomes a
    // separator. From 303 to 306 odd tags are sales and even ones purchases, and 305 and 306 are
    // the pair ordered by business number.
    const std::pair<int, const char*> prints[] = {
        {301, "세금계산서 내역 리스트 [일자별]"}, {302, "세금계산서 내역 리스트 [업체별]"},
        {0, nullptr},
        {303, "[세무] 매출 세금계산 합계표-상호순"}, {304, "[세무] 매입 세금계산 합계표-상호순"},
        {0, nullptr},
        {305, "[세무] 매출 세금계산 합계표-사업순"}, {306, "[세무] 매입 세금계산 합계표-사업순"}};
    for (const auto& [tag, caption] : prints) {
        if (!caption) {
            PopupMenu4->addSeparator();
            continue;
        }
        QAction* a = PopupMenu4->addAction(QString::fromUtf8(caption));
        a->setData(tag);
        // The tag is copied into the lambda, which runs long after the loop has ended.
        connect(a, &QAction::triggered, this, [this, tag = tag] { SaeGum_PrintClick(tag); });
    }
    ui->RzMenuButton4->setMenu(PopupMenu4);

    connect(ui->RzBitBtn64, &QPushButton::clicked, this, &TMain_SaeGum_Form::RzBitBtn64Click);
    connect(ui->RzBitBtn95, &QPushButton::clicked, this, &TMain_SaeGum_Form::RzBitBtn95Click);
    connect(ui->RzBitBtn96, &QPushButton::clicked, this, &TMain_SaeGum_Form::RzBitBtn96Click);
    connect(ui->RzBitBtn67, &QPushButton::clicked, this, &TMain_SaeGum_Form::RzBitBtn67Click);
    connect(ui->RzBitBtn68, &QPushButton::clicked, this, &TMain_SaeGum_Form::RzBitBtn68Click);
    connect(ui->RzBitBtn63, &QPushButton::clicked, this, &TMain_SaeGum_Form::RzBitBtn63Click);
    connect(ui->bt_VAT_JungLi, &QPushButton::clicked, this, &TMain_SaeGum_Form::bt_VAT_JungLiClick);
    connect(ui->RzBitBtn54, &QPushButton::clicked, this, &QDialog::close);
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b != ui->RzBitBtn95 && b != ui->RzBitBtn96) ui::installHoverEmphasis(b, true);
    // A key press goes to the focused child, so the window filters all its children to catch F12
    // wherever the focus is. The date boxes already have the filter; Qt does not call one twice
    // for being installed again.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    ui::Form_Theme_Set(this);
    // The first list runs last, when the period, the columns and the strip are ready.
    RzBitBtn64Click();
    // The main window's "조건검색" opens the search once the window shows.
    if (args.value(QStringLiteral("search")).toBool())
        QTimer::singleShot(0, this, &TMain_SaeGum_Form::RzBitBtn68Click);
}

TMain_SaeGum_Form::~TMain_SaeGum_Form() = default;

db::Dataset* TMain_SaeGum_Form::list() const {
    // The dataset belongs to the data module and is looked up by name on each call; the search
    // dialog fills the same one through showList().
    return DM1->dataset(QStringLiteral("PanTop_SAEGUM_Query1"));
}

void TMain_SaeGum_Form::showList(const db::QueryResult& rows, bool onLastRow) {
    // Totals are taken from the query's rows, with codes 16 and 18 handed over as the sales codes.
    // The rows are const here, so load() works on a copy of them.
    const InvoiceTotals t = invoiceTotals(rows, QStringLiteral("SAEGUM_CODE_GUBUN"), {"16", "18"});
    db::Dataset* d = list();
    load(*d, rows);
    // This window shows its net as purchases minus sales, the reverse of the electronic window's
    // strips.
    writeStrip(this, kPaperStrip, t, 1, true);
    // The period list ends on its last row; a search result is left at the row where loading put
    // it.
    if (onLastRow) d->last();
}

void TMain_SaeGum_Form::RzBitBtn64Click() {
    guard([&] {
        // A blank start means the first of the working month and a blank end the working date. The
        // boxes themselves are not changed by this.
        const QDate from = dateOf(ui->SaeGum_RzDateTimeEdit1), to = dateOf(ui->SaeGum_RzDateTimeEdit2);
        showList(paperInvoiceList(*DM1->pFIBDatabase1,
                                  from.isValid() ? from : firstOfMonth(workingDate_),
                                  to.isValid() ? to : workingDate_),
                 true);
    });
}

void TMain_SaeGum_Form::RzBitBtn95Click() {
    // Both ends come from the first of the working month: for 2024-03-15 they are 2024-02-01 and,
    // one day before 2024-03-01, 2024-02-29. Month lengths and leap years need no special case.
    const QDate first = firstOfMonth(workingDate_).addMonths(-1);
    ui->SaeGum_RzDateTimeEdit1->setDate(first);
    ui->SaeGum_RzDateTimeEdit2->setDate(firstOfMonth(workingDate_).addDays(-1));
    RzBitBtn64Click();
}

void TMain_SaeGum_Form::RzBitBtn96Click() {
    ui->SaeGum_RzDateTimeEdit1->setDate(firstOfMonth(workingDate_));
    ui->SaeGum_RzDateTimeEdit2->setDate(workingDate_);
    RzBitBtn64Click();
}

void TMain_SaeGum_Form::RzBitBtn67Click() {
    guard([&] {
        db::Dataset* d = list();
        const int key = askTakeBack(d);
        if (key == 0) return;
        // Taken before the reload, while the dataset still holds the old rows; the key of the
        // following row is read from them as well.
        const int row = d->recNo();
        const TakeBackResult r =
            takeBackInvoice(*DM1->pFIBDatabase1, key, TakeBackButton::PaperWindow);
        // A refusal leaves the list and its current row as they are.
        if (!r.done) {
            ui::showMessage(r.refusal, kNoRowsTitle, ui::Icon::Information);
            return;
        }
        // After a delete the row that followed stands where it was.
        const int follow = r.deleted && row + 1 < d->rowCount()
                               ? d->valueAt(row + 1, d->fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"))).toInt()
                               : key;
        // The reload ends on the last row, so the wanted row has to be looked up again afterwards.
        RzBitBtn64Click();
        // When the last row was deleted there is no following row and its own key is gone, so the
        // list goes to its first row.
        if (!d->locate(QStringLiteral("PANMAE_TOP_COUNT"), follow)) d->first();
    });
}

void TMain_SaeGum_Form::RzBitBtn68Click() {
    // The dialog starts with this window's period and writes what it finds straight into this
    // window's list, so nothing is read from it after exec().
    TSaeGum_Search_Form dlg(this, workingDate_);
    dlg.ui->RzDateTimeEdit1->setDate(ui->SaeGum_RzDateTimeEdit1->date());
    dlg.ui->RzDateTimeEdit2->setDate(ui->SaeGum_RzDateTimeEdit2->date());
    dlg.exec();
}

void TMain_SaeGum_Form::RzBitBtn63Click() {
    guard([&] { exportGrid(list(), ui->DBGridEh2); });
}

void TMain_SaeGum_Form::bt_VAT_JungLiClick() {
    guard([&] {
        // The clean-up works through the list: its fixed period goes into the boxes, the list is
        // loaded, and the keys of the listed rows are what gets cleaned. The boxes keep that
        // period afterwards.
        ui->SaeGum_RzDateTimeEdit1->setDate(kCleanUpFrom);
        ui->SaeGum_RzDateTimeEdit2->setDate(kCleanUpTo);
        RzBitBtn64Click();
        // With nothing listed there is nothing to clean, and no message of completion is shown.
        if (list()->isEmpty()) return;
        cleanUpExemptVat(*DM1->pFIBDatabase1, keysOf(*list()));
        // Loads the list a second time so that the grid and the strip show the amounts after the
        // clean-up.
        RzBitBtn64Click();
        ui::showMessage(
            QStringLiteral("[자료 재정리 완료] 기간내의 면세자료 부가세 나오는 부분을 재정리했습니다..."),
            QStringLiteral("자료정리완료"), ui::Icon::Information);
    });
}

void TMain_SaeGum_Form::SaeGum_PrintClick(int tag) {
    guard([&] {
        if (list()->isEmpty()) {
            ui::showMessage(kNothingToPrint, kNoRowsTitle, ui::Icon::Information);
            return;
        }
        // The by-date report is the default and serves tag 301; the lines below replace it for the
        // other tags.
        const char* file = "R_세금계산_일자별_1.fr3";
        if (tag == 302) file = "R_세금계산_업체별_1.fr3";
        if (tag == 303 || tag == 305) file = "R_세금계산_세무_매출_1.fr3";
        if (tag == 304 || tag == 306) file = "R_세금계산_세무_매입_1.fr3";
        // The four summaries are not printed from the list: they are calculated again for the
        // dates in the boxes. Tag 306, for example, passes true for purchases and true for the
        // order by business number.
        if (tag >= 303 && tag <= 306) {
            const std::optional<HalfYearSummary> s = halfYearSummary(
                *DM1->pFIBDatabase1, ui->SaeGum_RzDateTimeEdit1->date(),
                ui->SaeGum_RzDateTimeEdit2->date(), tag == 304 || tag == 306, tag >= 305);
            if (!s) {
                ui::showMessage(kNothingToPrint, kNoRowsTitle, ui::Icon::Information);
                return;
            }
            // The tables are filled before the report data is put together from the same data
            // module.
            fillSummaryTables(*DM1, *s);
        }
        report::ReportData data = report::standardReportData(*DM1, report::VariableScope::Preview);
        const QString from = ui->SaeGum_RzDateTimeEdit1->date().toString(Qt::ISODate);
        const QString to = ui->SaeGum_RzDateTimeEdit2->date().toString(Qt::ISODate);
        // Answers the two period variables of the templates and returns false for any other name.
        // The dates are captured as text, so the handler does not depend on the boxes.
        data.addHandler([from, to](const QString& name, QVariant& value) {
            if (name == QLatin1String("SaeGum_Date1")) value = from;
            else if (name == QLatin1String("SaeGum_Date2")) value = to;
            else return false;
            return true;
        });
        preview::ShowOptions o;
        o.design = ui->Print_RzCheckBox4->isChecked();
        o.parent = this;
        o.dimmed = Main_Form;
        preview::showTemplate(QString::fromUtf8(file), data, o);
    });
}

bool TMain_SaeGum_Form::eventFilter(QObject* watched, QEvent* event) {
    if (isF12(event)) {
        close();
        return true;
    }
    // The event is not consumed, so the box still does its own work on losing the focus.
    if (event->type() == QEvent::FocusOut) {
        // An emptied date is filled again when it is left; the list stays.
        if (watched == ui->SaeGum_RzDateTimeEdit1 && ui->SaeGum_RzDateTimeEdit1->date() == kEmptyDate)
            ui->SaeGum_RzDateTimeEdit1->setDate(firstOfMonth(workingDate_));
        if (watched == ui->SaeGum_RzDateTimeEdit2 && ui->SaeGum_RzDateTimeEdit2->date() == kEmptyDate)
            ui->SaeGum_RzDateTimeEdit2->setDate(workingDate_);
    }
    return QDialog::eventFilter(watched, event);
}

void TMain_SaeGum_Form::done(int result) {
    // Esc, the close button and F12 all end in done() while the dialog is visible, which makes
    // this the one place for giving the sub screen back.
    ui::releaseSubScreen(this);
    Sub_Screen_Name.clear();
    QDialog::done(result);
}

// ---- search dialog ------------------------------------------------------------------------

TSaeGum_Search_Form::TSaeGum_Search_Form(TMain_SaeGum_Form* window, const QDate& workingDate)
    : QDialog(window),
      ui(std::make_unique<Ui::TSaeGum_Search_Form>()),
      window_(window),
      workingDate_(workingDate) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("SaeGum_Search_Form"));
    // Dates that are not set by the opener show whatever prepareDate() leaves; RzBitBtn68Click()
    // copies the window's period in before the dialog is shown.
    for (QDateEdit* d : {ui->RzDateTimeEdit1, ui->RzDateTimeEdit2}) prepareDate(d, this);
    ui->RadioGroup1->setItemIndex(0);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TSaeGum_Search_Form::RzBitBtn1Click);
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, &TSaeGum_Search_Form::RzBitBtn2Click);
    connect(ui->RzBitBtn6, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Go_RzBitBtn1, &QPushButton::clicked, this, &TSaeGum_Search_Form::Go_RzBitBtn1Click);
    ui::installHoverEmphasis(ui->RzBitBtn1, true);
    ui::installHoverEmphasis(ui->RzBitBtn2, true);
    ui::installHoverEmphasis(ui->RzBitBtn6, false);
    // Down and Up move between the fields; Enter in the name runs the picker.
    ui::installFieldNavigation(
        {ui->RzDateTimeEdit1, ui->RzDateTimeEdit2, ui->RzEdit2, ui->RadioGroup1}, true);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    ui::Form_Theme_Set(this);
}

TSaeGum_Search_Form::~TSaeGum_Search_Form() = default;

void TSaeGum_Search_Form::RzBitBtn1Click() {
    guard([&] {
        InvoiceSearch s;
        // A blank box goes into the search as an invalid date. Unlike the window's own list, no
        // month or working date is put in its place here.
        s.from = dateOf(ui->RzDateTimeEdit1);
        s.to = dateOf(ui->RzDateTimeEdit2);
        s.name = ui->RzEdit1->text();
        s.number = ui->RzEdit2->text();
        // A group with no choice made may report -1; it is then searched as item 0.
        s.item = std::max(0, ui->RadioGroup1->itemIndex());
        const db::QueryResult r = searchPaperInvoices(*DM1->pFIBDatabase1, s);
        // The window's list is replaced even when nothing was found, so it is empty behind the
        // message. The dialog then stays open for another try and closes only on a result.
        window_->showList(r, false);
        if (r.rows.empty()) {
            ui::showMessage(QStringLiteral("[ 검색자료없음 ] 검색한 자료가 없습니다.."),
                            kNoRowsTitle, ui::Icon::Information);
            return;
        }
        accept();
    });
}

void TSaeGum_Search_Form::RzBitBtn2Click() {
    // The blanks last until one of the date boxes loses the focus; eventFilter() then fills that
    // box with the first of the working month.
    ui->RzDateTimeEdit1->setDate(kEmptyDate);
    ui->RzDateTimeEdit2->setDate(kEmptyDate);
    ui->RzEdit1->clear();
    ui->RzEdit2->clear();
    ui->RadioGroup1->setItemIndex(0);
}

void TSaeGum_Search_Form::Go_RzBitBtn1Click() {
    guard([&] {
        // The typed name is read before the boxes are overwritten below.
        const bool found = customers::pickCustomerBySimilarName(this, ui->RzEdit1->text());
        const db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
        // The dataset may still hold a customer from earlier, so its row counts only when the
        // picker reported a choice. Without one both boxes are cleared.
        const bool row = found && go->isOpen() && !go->isEmpty();
        ui->RzEdit1->setText(row ? go->text(QStringLiteral("GOGAEKNAME")) : QString());
        ui->RzEdit2->setText(row ? go->text(QStringLiteral("SAUPNO")) : QString());
    });
}

bool TSaeGum_Search_Form::eventFilter(QObject* watched, QEvent* event) {
    if (isF12(event)) {
        close();
        return true;
    }
    // The name box is not in the list given to installFieldNavigation(), so its keys are handled
    // here. Consuming Enter also keeps the dialog from pressing its default button.
    if (event->type() == QEvent::KeyPress && watched == ui->RzEdit1) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Go_RzBitBtn1Click();
            return true;
        }
        if (k->modifiers() == Qt::NoModifier && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            // Down goes to the next field in the tab order and Up to the one before; with a
            // modifier held the key is left to the box.
            focusNextPrevChild(k->key() == Qt::Key_Down);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut)
        for (QDateEdit* d : {ui->RzDateTimeEdit1, ui->RzDateTimeEdit2})
            if (watched == d && d->date() == kEmptyDate) d->setDate(firstOfMonth(workingDate_));
    return QDialog::eventFilter(watched, event);
}

// ---- electronic window --------------------------------------------------------------------

namespace {

// The empty last group leaves the net names null. Of the electronic window's strips only the
// combined one and the submission one show a net.
const StripNames kElectronicStrip{"pn_Count", {"p_1", "p_2", "p_3"}, {"m_1", "m_2", "m_3"}, {}};
const StripNames kCardStrip{"pn_Count_2",
                            {"p_1_2", "p_2_2", "p_3_2"},
                            {"m_1_2", "m_2_2", "m_3_2"},
                            {}};
const StripNames kPaperPageStrip{"RzPanel50",
                                 {"RzPanel51", "RzPanel55", "RzPanel57"},
                                 {"RzPanel52", "RzPanel53", "RzPanel58"},
                                 {}};
const StripNames kCombinedStrip{"J_pn_Count",
                                {"J_p_1", "J_p_2", "J_p_3"},
                                {"J_m_1", "J_m_2", "J_m_3"},
                                {"FlatPanel24", "FlatPanel26", "FlatPanel28"}};
const StripNames kSubmissionStrip{"RzPanel14",
                                  {"RzPanel17", "RzPanel26", "RzPanel28"},
                                  {"RzPanel19", "RzPanel20", "RzPanel30"},
                                  {"RzPanel21", "RzPanel36", "RzPanel38"}};

}  // namespace

TMain_SaeGum_JJ_Form::TMain_SaeGum_JJ_Form(QWidget* parent, const QVariantMap& args)
    : QDialog(parent), ui(std::make_unique<Ui::TMain_SaeGum_JJ_Form>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("Main_SaeGum_JJ_Form"));
    // The four datasets are children of the window and go with it. They hold rows handed over by
    // setRows() after a query.
    Top_SaeGum_Q1 = new db::Dataset(nullptr, QStringLiteral("Top_SaeGum_Q1"), this);
    Top_SaeGum_Q12 = new db::Dataset(nullptr, QStringLiteral("Top_SaeGum_Q12"), this);
    Top_SaeGum_Q1_1 = new db::Dataset(nullptr, QStringLiteral("Top_SaeGum_Q1_1"), this);
    Top_GR_Q2 = new db::Dataset(nullptr, QStringLiteral("Top_GR_Q2"), this);
    workingDate_ = args.value(QStringLiteral("workingDate")).toDate();
    if (!workingDate_.isValid())
        workingDate_ = QDate::fromString(session().workingDate, Qt::ISODate);
    if (!workingDate_.isValid()) workingDate_ = QDate::currentDate();
    // While this is set, SpeedButton1Click() and reloadKeepingRows() return at once, so presetting
    // the widgets runs no query. The first load comes when the flag is cleared at the end.
    building_ = true;
    for (QDateEdit* d : {ui->DateEdit1, ui->DateEdit2}) prepareDate(d, this);
    ui->DateEdit1->setDate(firstOfMonth(workingDate_));
    ui->DateEdit2->setDate(workingDate_);
    ui->Edit1->clear();
    ui->Edit1->installEventFilter(this);
    // Item 5 falls to the default case of RadioGroup2Click(), the working month up to the working
    // date, which is the period just set above.
    ui->RadioGroup2->setItemIndex(5);
    ui->RadioGroup1->setItemIndex(0);
    ui->rgSelect->setItemIndex(0);

    // Where each send stands shows beside the kind and the date, in sight
    // without scrolling.
    QStringList sFields = kDetailFields, sTitles = kDetailTitles;
    // Position 2 is right after the kind and the date. The title has to go in at the same
    // position, or each later column would carry its neighbour's heading.
    sFields.insert(2, kSendStateColumn);
    sTitles.insert(2, QStringLiteral("전송상태"));
    // The electronic page adds the serial number and the remarks to the card page's columns. The
    // paper page uses the plain list, without a send state.
    QStringList eFields = sFields, eTitles = sTitles;
    eFields << QStringLiteral("TOP_SG_SERIALNUM") << QStringLiteral("TOP_SG_BIGO_1")
            << QStringLiteral("TOP_SG_BIGO_2");
    eTitles << QStringLiteral("전자세금SN") << QStringLiteral("세금-비고1")
            << QStringLiteral("세금-비고2");
    ui->DBGridEh1->setDataSource(Top_SaeGum_Q1);
    ui->DBGridEh1->setColumns(eFields, eTitles);
    ui->DBGridEh3->setDataSource(Top_SaeGum_Q12);
    ui->DBGridEh3->setColumns(sFields, sTitles);
    ui->DBGridEh2->setDataSource(Top_SaeGum_Q1_1);
    ui->DBGridEh2->setColumns(kDetailFields, kDetailTitles);
    ui->DBGridEh4->setDataSource(Top_GR_Q2);
    ui->DBGridEh4->setColumns(
        {QStringLiteral("JUNPU_GUBUN_S"), QStringLiteral("SAUPNO"), QStringLiteral("GOGAEKNAME"),
         QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("SUM1"), QStringLiteral("SUM2")},
        {QStringLiteral("구분"), QStringLiteral("사업자No"), QStringLiteral("거래처명"),
         QStringLiteral("매수"), QStringLiteral("공급가"), QStringLiteral("세액"),
         QStringLiteral("합계금액")});
    for (ui::TkccxGrid* g : {ui->DBGridEh1, ui->DBGridEh3, ui->DBGridEh2, ui->DBGridEh4})
        sortOnTitles(g, this);
    // A whole serial in sight; a layout the user saved still wins.
    ui->DBGridEh1->view()->setColumnWidth(
        ui->DBGridEh1->columnOf(QStringLiteral("TOP_SG_SERIALNUM")),
        ui->DBGridEh1->fontMetrics().horizontalAdvance(QStringLiteral("V_D20240531235959_000000")) +
            16);
    for (QFrame* strip : {ui->pn_Combined, ui->pn_Strip4}) fitSumStrip(strip);

    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::SpeedButton1Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::BitBtn2Click);
    // Changing a tab loads the lists again, because SpeedButton1Click() decides by the current tab
    // which page to fill.
    connect(ui->pc, &QTabWidget::currentChanged, this, &TMain_SaeGum_JJ_Form::SpeedButton1Click);
    connect(ui->JJ_PC, &QTabWidget::currentChanged, this, &TMain_SaeGum_JJ_Form::SpeedButton1Click);
    // clicked comes once for a user's choice, whereas toggled would also come from the button that
    // loses its mark and load everything twice.
    for (QRadioButton* b : ui->RadioGroup2->items())
        connect(b, &QRadioButton::clicked, this, &TMain_SaeGum_JJ_Form::RadioGroup2Click);
    for (ui::RadioGroup* g : {ui->RadioGroup1, ui->rgSelect})
        for (QRadioButton* b : g->items())
            connect(b, &QRadioButton::clicked, this, &TMain_SaeGum_JJ_Form::SpeedButton1Click);
    connect(ui->suiButton7, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::suiButton7Click);
    connect(ui->btDelete, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::btDeleteClick);
    connect(ui->btSendCheck, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::settleSends);
    // Beside "전송확인": the records it still asks about or asks no more.
    btPendingRecords = new QPushButton(kPendingRecordsButton, ui->ts_Electronic);
    btPendingRecords->setObjectName(QStringLiteral("btPendingRecords"));
    btPendingRecords->setAutoDefault(false);
    btPendingRecords->setToolTip(
        QStringLiteral("발행 요청을 취소했지만 서비스가 받았는지 아직 확인되지 않은 "
                       "전자세금계산서를 모두 봅니다."));
    // Placed by the position of its neighbour in the layout, so it stays next to that button if
    // others are added before it.
    ui->lay132->insertWidget(ui->lay132->indexOf(ui->btSendCheck) + 1, btPendingRecords);
    connect(btPendingRecords, &QPushButton::clicked, this,
            &TMain_SaeGum_JJ_Form::pendingRecordsClick);
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::RzBitBtn3Click);
    connect(ui->RzBitBtn9, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::RzBitBtn9Click);
    connect(ui->bt_VAT_JungLi, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::bt_VAT_JungLiClick);
    connect(ui->RzBitBtn63, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::RzBitBtn63Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TMain_SaeGum_JJ_Form::Button1Click);
    connect(ui->RzBitBtn54, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->RzBitBtn8, &QPushButton::clicked, this, [this] { excel(Top_SaeGum_Q1, ui->DBGridEh1); });
    connect(ui->RzBitBtn7, &QPushButton::clicked, this, [this] { excel(Top_SaeGum_Q12, ui->DBGridEh3); });
    connect(ui->RzBitBtn4, &QPushButton::clicked, this, [this] { excel(Top_SaeGum_Q1_1, ui->DBGridEh2); });
    connect(ui->RzBitBtn5, &QPushButton::clicked, this, [this] { webPage(QStringLiteral("DTI_S_SEARCH")); });
    connect(ui->RzBitBtn6, &QPushButton::clicked, this, [this] { webPage(QStringLiteral("DTI_LARGE_SEARCH")); });
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, [this] { homePage("INVOICE_SERVICE_URL"); });
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, [this] { homePage("TAX_OFFICE_URL"); });
    for (QPushButton* b : findChildren<QPushButton*>()) ui::installHoverEmphasis(b, true);
    // Comes after btPendingRecords was created, so that button is among the children and F12 works
    // there too.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Runs after the columns and the default width are set, since a saved layout is meant to
    // replace them. The destructor saves it again.
    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
    building_ = false;
    SpeedButton1Click();
    // What the engine changes (a settle's answers, another window's issue) is
    // shown once a burst of changes has passed.
    reloadTimer_ = new QTimer(this);
    // start() on a running single-shot timer begins its 150 ms again, so ten changes in quick
    // succession lead to one reload, 150 ms after the last of them.
    reloadTimer_->setSingleShot(true);
    reloadTimer_->setInterval(150);
    connect(reloadTimer_, &QTimer::timeout, this, &TMain_SaeGum_JJ_Form::reloadKeepingRows);
    connect(&changes(), &ChangeNotifier::slipsChanged, this, [this] { reloadTimer_->start(); });
    settleTimer_ = new QTimer(this);
    // Every 50 ms pumpSettle() records the answers that have come in; the timer runs only while a
    // round is under way.
    settleTimer_->setInterval(50);
    connect(settleTimer_, &QTimer::timeout, this, &TMain_SaeGum_JJ_Form::pumpSettle);
    // Sends left unsettled (a program, agent or server that ended between the
    // send and its record) are settled in the background once the window shows.
    QTimer::singleShot(0, this, &TMain_SaeGum_JJ_Form::startSettle);
}

// Saved here while the grids still exist; the child widgets are destroyed only after this body has
// run.
TMain_SaeGum_JJ_Form::~TMain_SaeGum_JJ_Form() { ui::Grid_Layout_Save(this); }

namespace {

// A whole round may take its time: the user closes the progress window, or
// the window's closing stops it.
constexpr int kSettleRoundMs = 10 * 60 * 1000;

// The progress of "전송확인": closed by the user (Esc, the close box,
// "닫기") the round stops; it closes itself when the round has ended.
class SettleProgress : public QDialog {
  public:
    // Knows nothing of the run itself: one function gives the recorded and total counts, the other
    // says whether the round has ended.
    SettleProgress(QWidget* parent, std::function<std::pair<int, int>()> progress,
                   std::function<bool()> done)
        : QDialog(parent), progress_(std::move(progress)), done_(std::move(done)) {
        setObjectName(QStringLiteral("SettleProgress"));
        setWindowTitle(QStringLiteral("전송확인"));
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("SettleProgressText"));
        label_->setWordWrap(true);
        layout->addWidget(label_);
        bar_ = new QProgressBar(this);
        layout->addWidget(bar_);
        auto* close = new QPushButton(QStringLiteral("닫기"), this);
        close->setObjectName(QStringLiteral("SettleProgressClose"));
        // reject() marks a close by the user and follow() calls accept() at the end of a round;
        // the caller tells the two apart by the result of exec().
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(close, 0, Qt::AlignRight);
        resize(420, sizeHint().height());
        poll_.setInterval(50);
        connect(&poll_, &QTimer::timeout, this, [this] { follow(); });
        // Fills the text and the bar right away instead of leaving them empty until the first
        // tick.
        follow();
        poll_.start();
    }

  private:
    void follow() {
        // Asked before the counts, because the run they come from is gone once the round has
        // ended.
        if (done_()) {
            poll_.stop();
            accept();
            return;
        }
        const auto [recorded, total] = progress_();
        // A QProgressBar with the range 0 to 0 shows a busy animation, so the upper end is at
        // least 1.
        bar_->setRange(0, std::max(1, total));
        bar_->setValue(recorded);
        label_->setText(QStringLiteral("전자세금계산서의 전송 결과를 확인하고 있습니다... "
                                       "(%1 / %2건)\n닫으면 확인을 멈춥니다.")
                            .arg(recorded)
                            .arg(total));
    }
    std::function<std::pair<int, int>()> progress_;
    std::function<bool()> done_;
    QLabel* label_;
    QProgressBar* bar_;
    QTimer poll_;
};

}  // namespace

void TMain_SaeGum_JJ_Form::startSettle() {
    // One round at a time; settle_ is the mark that one is running.
    if (settle_) return;
    guard([&] {
        // The start in the background is silent: with no agent, or when the run does not start, it
        // simply ends. The button says why in the same cases.
        if (!platform::taxInvoiceAgentInstalled()) return;
        auto run = std::make_unique<SettleRun>(*DM1->pFIBDatabase1, readAccount());
        if (!run->start(QDeadlineTimer(kSettleRoundMs))) return;
        // Kept only after a successful start, so a set settle_ means a round that pumpSettle() has
        // to finish.
        settle_ = std::move(run);
        settleTimer_->start();
    });
}

void TMain_SaeGum_JJ_Form::pumpSettle() {
    if (!settle_) {
        settleTimer_->stop();
        return;
    }
    // guard() swallows the exception, so this flag is how an error in record() is noticed. The
    // round then ends, rather than showing the same error box again at every tick.
    bool failed = true;
    guard([&] {
        settle_->record();
        failed = false;
    });
    if (failed || settle_->finished()) {
        settleTimer_->stop();
        // The result is copied before the run is destroyed; settleSends() reads it from here when
        // the round ended under its progress window.
        lastSettle_ = settle_->result();
        settle_.reset();
        // A round in the background that stood an accepted invoice again says
        // so: the user may have one supply with two invoices to sort out. A
        // record it stopped asking about is named, once, to be checked at the
        // service's site.
        const size_t shown = std::exchange(lateShown_, 0);
        // Both counts say how many entries the user was already told of, and are set back to 0 for
        // the next round. If two of three late acceptances were told, shown is 2 and only the
        // third is named below.
        const size_t stoppedShown = std::exchange(stoppedShown_, 0);
        const std::vector<slips::StoppedAsking>& stopped = lastSettle_.stoppedAsking;
        // While the progress window is open, settleSends() reports the result itself, so nothing
        // is shown here.
        if (!settleWatched_ &&
            (lastSettle_.lateAccepted.size() > shown || stopped.size() > stoppedShown)) {
            QStringList texts;
            for (size_t i = shown; i < lastSettle_.lateAccepted.size(); ++i)
                texts << lateAcceptanceText(lastSettle_.lateAccepted[i]);
            if (stopped.size() > stoppedShown)
                texts << stoppedAskingText(
                    {stopped.begin() + qsizetype(stoppedShown), stopped.end()});
            // Reloaded before the message, so the list behind the box already shows the new
            // states.
            reloadKeepingRows();
            ui::showMessage(QStringLiteral("[ 전송확인 ] ") + texts.join(QStringLiteral("\r\r")),
                            QStringLiteral("전송확인"), ui::Icon::Warning);
        }
    }
}

void TMain_SaeGum_JJ_Form::settleSends() {
    guard([&] {
        db::Connection& c = *DM1->pFIBDatabase1;
        // A round that is already running, such as the one begun when the window opened, is
        // joined: the progress window then follows it and no second one starts.
        if (!settle_) {
            if (!platform::taxInvoiceAgentInstalled()) {
                ui::showMessage(platform::agentNotInstalledMessage(), ui::Icon::Warning);
                return;
            }
            auto run = std::make_unique<SettleRun>(c, readAccount());
            // Nothing to ask about is told without starting a run; the message takes the count of
            // sends still marked as sending.
            if (run->total() == 0) {
                ui::showMessage(nothingToSettleMessage(sendingCount(c)), QStringLiteral("전송확인"),
                                ui::Icon::Information);
                return;
            }
            if (!run->start(QDeadlineTimer(kSettleRoundMs))) {
                ui::showMessage(run->result().message, QStringLiteral("전송확인"),
                                ui::Icon::Warning);
                return;
            }
            settle_ = std::move(run);
            settleTimer_->start();
        }
        // exec() runs an event loop, so the settle timer keeps firing and pumpSettle() goes on
        // recording. When that resets settle_, the second function turns true and the window
        // closes itself.
        SettleProgress progress(
            this,
            [this] {
                return settle_ ? std::pair{settle_->recorded(), settle_->total()} : std::pair{0, 0};
            },
            [this] { return !settle_; });
        // Set only around exec(), so that a round going on after the user closed the window
        // reports its later findings through pumpSettle().
        settleWatched_ = true;
        const bool closed = progress.exec() != QDialog::Accepted;
        settleWatched_ = false;
        // Closed by the user: no further question begins; what is under way
        // is still recorded when it comes.
        if (closed && settle_) settle_->stop();
        // A finished round has left its result in lastSettle_; a stopped one that is still running
        // gives what it has so far.
        const SettleResult r = settle_ ? settle_->result() : lastSettle_;
        // What the round still records after the user closed it is told when it ends.
        if (settle_) {
            // Remembers how much of the partial result the message below tells, so pumpSettle()
            // names only what is added afterwards.
            lateShown_ = r.lateAccepted.size();
            stoppedShown_ = r.stoppedAsking.size();
        }
        reloadKeepingRows();
        ui::showMessage(settleMessage(r), QStringLiteral("전송확인"),
                        r.left > 0 ? ui::Icon::Warning : ui::Icon::Information);
    });
}

void TMain_SaeGum_JJ_Form::reloadKeepingRows() {
    if (building_) return;
    std::vector<std::pair<db::Dataset*, QVariant>> kept;
    // Loading puts each list back on its first row, so the current row is remembered by its key.
    // An empty or closed list gets a null value and is skipped later.
    for (db::Dataset* d : {Top_SaeGum_Q1, Top_SaeGum_Q12, Top_SaeGum_Q1_1})
        kept.emplace_back(d, d->isOpen() && !d->isEmpty()
                                 ? d->value(QStringLiteral("PANMAE_TOP_COUNT"))
                                 : QVariant());
    SpeedButton1Click();
    // A key that is no longer listed, for example after a take-back, finds nothing.
    for (const auto& [d, key] : kept)
        if (!key.isNull() && d->isOpen()) d->locate(QStringLiteral("PANMAE_TOP_COUNT"), key);
}

void TMain_SaeGum_JJ_Form::pendingRecordsClick() {
    guard([&] {
        PendingRecordsForm f(this);
        f.exec();
    });
    // Outside guard(), so the lists are loaded again even when the dialog ended in an error.
    reloadKeepingRows();
}

bool TMain_SaeGum_JJ_Form::releaseUnsettled(db::Dataset* list) {
    // False means "not handled here", and takeBack() goes on with the ordinary way. That is also
    // the answer for anyone but an administrator.
    if (!session().administrator || !list->isOpen() || list->isEmpty()) return false;
    db::Connection& c = *DM1->pFIBDatabase1;
    const int key = list->value(QStringLiteral("PANMAE_TOP_COUNT")).toInt();
    // The service is asked first, on the agent's thread, with the wait window.
    const ReleaseCheck check =
        checkRelease(c, readAccount(), key, ui::windowWaiter(this, ui::kAgentWaitText));
    switch (check.status) {
        // The row's send is not an open one, so it is left to the ordinary take-back with no
        // message.
        case ReleaseCheck::Status::NotUnsettled:
            return false;
        case ReleaseCheck::Status::Refused:
            ui::showMessage(check.message, kReleaseCaption, ui::Icon::Warning);
            break;
        case ReleaseCheck::Status::Released:
            ui::showMessage(check.message, kReleaseCaption, ui::Icon::Information);
            break;
        case ReleaseCheck::Status::Ask:
            // Only this state needs the administrator's decision. A "no" changes nothing, yet the
            // row still counts as handled.
            if (ui::askYesNo(check.message, kReleaseCaption, ui::Icon::Warning)) {
                // Passes on the serial that the check just looked at, together with the row's key.
                const AdministratorRelease r = releaseByAdministrator(c, key, check.serial);
                ui::showMessage(r.released ? r.message : r.refusal, kReleaseCaption,
                                r.released ? ui::Icon::Information : ui::Icon::Warning);
            }
            break;
    }
    reloadKeepingRows();
    // True stops takeBack(), whether the release went through, was refused or was declined.
    return true;
}

ListFilter TMain_SaeGum_JJ_Form::filter() const {
    ListFilter f;
    // A blank box becomes an invalid date here; the fallback to the working month happens only in
    // eventFilter(), when the box is left.
    f.from = dateOf(ui->DateEdit1);
    f.to = dateOf(ui->DateEdit2);
    // A radio group without a choice may report -1, which is taken as its first item.
    f.kind = std::max(0, ui->RadioGroup1->itemIndex());
    f.tax = std::max(0, ui->rgSelect->itemIndex());
    f.name = ui->Edit1->text();
    return f;
}

void TMain_SaeGum_JJ_Form::SpeedButton1Click() {
    if (building_) return;
    // Tab 1 is the submission summary; any other tab loads the detail lists.
    if (ui->pc->currentIndex() == 1)
        BitBtn2Click();
    else
        BitBtn1Click();
}

void TMain_SaeGum_JJ_Form::BitBtn1Click() {
    guard([&] {
        db::Connection& c = *DM1->pFIBDatabase1;
        const ListFilter f = filter();
        InvoiceTotals all;
        // Each page has its own query, sales code and strip: 18 counts as sales on the electronic
        // and card pages, 16 on the paper page. All three are loaded whichever is in view, because
        // the combined strip adds them up.
        const struct {
            db::Dataset* list;
            DetailPage page;
            const char* sales;
            const StripNames* strip;
        } pages[] = {{Top_SaeGum_Q1, DetailPage::Electronic, "18", &kElectronicStrip},
                     {Top_SaeGum_Q12, DetailPage::Card, "18", &kCardStrip},
                     {Top_SaeGum_Q1_1, DetailPage::Paper, "16", &kPaperPageStrip}};
        for (const auto& p : pages) {
            db::QueryResult r = detailList(c, f, p.page);
            // The totals have to be taken before the rows are moved into the dataset, which leaves
            // r without them.
            const InvoiceTotals t =
                invoiceTotals(r, QStringLiteral("SAEGUM_CODE_GUBUN"), {QString::fromLatin1(p.sales)});
            load(*p.list, std::move(r));
            p.list->first();
            writeStrip(this, *p.strip, t, 2, false);
            // Adds the page to the sums that kCombinedStrip shows after the loop.
            all += t;
        }
        writeStrip(this, kCombinedStrip, all, 2, false);
    });
}

void TMain_SaeGum_JJ_Form::BitBtn2Click() {
    guard([&] {
        db::QueryResult r = submissionList(*DM1->pFIBDatabase1, filter());
        // Taken first, since the next line moves the columns and rows out of r.
        const InvoiceTotals t = submissionTotals(r);
        Top_GR_Q2->setRows(std::move(r.columns), std::move(r.rows));
        for (const char* f : {"COUNT", "SUM", "SUM1", "SUM2"})
            Top_GR_Q2->setDisplayFormat(QString::fromLatin1(f), QStringLiteral("#,##0"));
        Top_GR_Q2->first();
        writeStrip(this, kSubmissionStrip, t, 2, false);
    });
}

void TMain_SaeGum_JJ_Form::RadioGroup2Click() {
    const int y = workingDate_.year();
    const QDate month = firstOfMonth(workingDate_);
    QDate from = month, to = workingDate_;
    // Items 0 to 3 are the quarters of the working date's year, item 4 the month before, and
    // anything else the working month so far. With a working date of 2024-03-15, item 1 gives
    // 2024-04-01 to 2024-06-30 and item 4 gives 2024-02-01 to 2024-02-29.
    switch (ui->RadioGroup2->itemIndex()) {
        case 0: from = QDate(y, 1, 1), to = QDate(y, 3, 31); break;
        case 1: from = QDate(y, 4, 1), to = QDate(y, 6, 30); break;
        case 2: from = QDate(y, 7, 1), to = QDate(y, 9, 30); break;
        case 3: from = QDate(y, 10, 1), to = QDate(y, 12, 31); break;
        case 4: from = month.addMonths(-1), to = month.addDays(-1); break;
        default: break;
    }
    ui->DateEdit1->setDate(from);
    ui->DateEdit2->setDate(to);
    // Setting the dates does not load anything by itself, so the lists are loaded here, once for
    // both ends.
    SpeedButton1Click();
}

void TMain_SaeGum_JJ_Form::suiButton7Click() {
    guard([&] {
        db::Dataset& go = *DM1->dataset(QStringLiteral("Go_Query1"));
        openSelect(go, customerSearchSelect(ui->Edit1->text()));
        // No match puts the cursor back in the search box, a single match is taken without asking,
        // and several open the picker over the same dataset.
        if (go.isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음] 찾고자 하는 고객/거래처가 없습니다."),
                            QStringLiteral("자료없음"), ui::Icon::Information);
            ui->Edit1->setFocus();
        } else if (go.rowCount() > 1) {
            customers::TGoGaek_Dong_Form picker(this);
            picker.exec();
        }
        // The name is read from the dataset's current row after the picker has closed; with no
        // match the box is emptied.
        ui->Edit1->setText(go.isEmpty() ? QString() : go.text(QStringLiteral("GOGAEKNAME")));
        // The hook is optional and is tested before the call.
        if (const auto& reload = customers::customerHub().reloadSlipList) reload();
    });
}

void TMain_SaeGum_JJ_Form::takeBack(db::Dataset* list, TakeBackButton button) {
    guard([&] {
        // A claim whose answer never came is not taken back; the administrator
        // may release it once the service is known not to hold it.
        if (button != TakeBackButton::PaperPage && releaseUnsettled(list)) return;
        // Does its own checks and asks the user; a key of 0 means it has already said why it
        // stopped.
        const int key = askTakeBack(list);
        if (key == 0) return;
        const TakeBackResult r = takeBackInvoice(*DM1->pFIBDatabase1, key, button);
        if (!r.done) ui::showMessage(r.refusal, kNoRowsTitle, ui::Icon::Information);
        // Runs after a refusal too, so the list shows the invoice's present state.
        SpeedButton1Click();
    });
}

void TMain_SaeGum_JJ_Form::btDeleteClick() { takeBack(Top_SaeGum_Q1, TakeBackButton::ElectronicPage); }
void TMain_SaeGum_JJ_Form::RzBitBtn3Click() { takeBack(Top_SaeGum_Q12, TakeBackButton::CardPage); }
void TMain_SaeGum_JJ_Form::RzBitBtn9Click() { takeBack(Top_SaeGum_Q1_1, TakeBackButton::PaperPage); }

void TMain_SaeGum_JJ_Form::bt_VAT_JungLiClick() {
    guard([&] {
        // Keeps the changes to the boxes from loading lists; the one load follows when the flag is
        // cleared. The period and both choices stay changed afterwards.
        building_ = true;
        ui->DateEdit1->setDate(kCleanUpFrom);
        ui->DateEdit2->setDate(kCleanUpTo);
        ui->rgSelect->setItemIndex(0);
        ui->RadioGroup1->setItemIndex(0);
        building_ = false;
        SpeedButton1Click();
        // The lists just loaded decide what is cleaned: the keys of the electronic rows, followed
        // by those of the paper rows.
        std::vector<int> keys = keysOf(*Top_SaeGum_Q1);
        const std::vector<int> paper = keysOf(*Top_SaeGum_Q1_1);
        keys.insert(keys.end(), paper.begin(), paper.end());
        cleanUpExemptVat(*DM1->pFIBDatabase1, keys);
        // Loads again to show the corrected amounts before the message appears.
        SpeedButton1Click();
        ui::showMessage(QStringLiteral("[자료 재정리 완료] 세액부분 자료를 재정리했습니다..."),
                        QStringLiteral("자료정리완료"), ui::Icon::Information);
    });
}

void TMain_SaeGum_JJ_Form::excel(db::Dataset* list, ui::TkccxGrid* grid) {
    guard([&] { exportGrid(list, grid); });
}

void TMain_SaeGum_JJ_Form::RzBitBtn63Click() {
    // This button exports what belongs to the tab: the submission summary on tab 1, else the
    // electronic list. The card and paper lists have buttons of their own.
    if (ui->pc->currentIndex() == 1)
        excel(Top_GR_Q2, ui->DBGridEh4);
    else
        excel(Top_SaeGum_Q1, ui->DBGridEh1);
}

void TMain_SaeGum_JJ_Form::Button1Click() {
    guard([&] {
        // Loads the card page alone, with the same filter as the full load.
        load(*Top_SaeGum_Q12, detailList(*DM1->pFIBDatabase1, filter(), DetailPage::Card));
        Top_SaeGum_Q12->first();
    });
}

void TMain_SaeGum_JJ_Form::webPage(const QString& page) {
    guard([&] {
        // The page is opened through the agent, so without it there is only the message. The
        // waiter shows the wait window during the call.
        if (!platform::taxInvoiceAgentInstalled()) {
            ui::showMessage(platform::agentNotInstalledMessage(), ui::Icon::Warning);
            return;
        }
        openServicePage(ui::windowWaiter(this, ui::kAgentWaitText), readAccount(), page);
    });
}

void TMain_SaeGum_JJ_Form::homePage(const char* setting) {
    const QString url = builtinSetting(QString::fromLatin1(setting)).trimmed();
    // The setting is trimmed first, so one that holds only spaces counts as not set.
    if (url.isEmpty()) {
        ui::showMessage(QStringLiteral("[ 주소없음 ] 홈페이지 주소가 설정되지 않았습니다."),
                        ui::Icon::Information);
        return;
    }
    platform::openUrl(url);
}

bool TMain_SaeGum_JJ_Form::eventFilter(QObject* watched, QEvent* event) {
    if (isF12(event)) {
        close();
        return true;
    }
    // Enter in the name box runs the customer search and is consumed, so the dialog does not also
    // press its default button.
    if (event->type() == QEvent::KeyPress && watched == ui->Edit1) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            suiButton7Click();
            return true;
        }
    }
    // An emptied start becomes the first of the working month and an emptied end the working date.
    // The lists are not loaded by this, and the event goes on to the box.
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->DateEdit1 && ui->DateEdit1->date() == kEmptyDate)
            ui->DateEdit1->setDate(firstOfMonth(workingDate_));
        if (watched == ui->DateEdit2 && ui->DateEdit2->date() == kEmptyDate)
            ui->DateEdit2->setDate(workingDate_);
    }
    return QDialog::eventFilter(watched, event);
}

void TMain_SaeGum_JJ_Form::done(int result) {
    // Reached by every way of closing the visible dialog, as in the paper window, so the sub
    // screen is given back once and in one place.
    ui::releaseSubScreen(this);
    Sub_Screen_Name.clear();
    QDialog::done(result);
}

}  // namespace vimbo::taxinvoice
