/*
 * Builds and runs the per-product totals window: it sets up the pages, queries the database and
 * fills in-memory datasets that grids, footers and reports read. A run passes through run(), which
 * loads the product table or, on tab 2, the detail table; on tab 0 Button2Click() then reads the
 * lines and customers of the current product. The searches and the opener set input fields and
 * start that same run, while the conditions dialog enters through Go_Button_2Click(). Prints per
 * product first fill two further datasets and raise groupPrint_, which addReportDatasets()
 * consumes.
 */
#include "reports/windows/jibgaejaepumnewform.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/captions.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/listcombo.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "customers/windows/pickers.h"
#include "products/productpicks.h"
#include "products/windows/productpickers.h"
#include "reports/producttotals.h"
#include "reports/windows/figures.h"
#include "reports/windows/jaepumsearchform.h"
#include "ui_jibgaejaepumnewform.h"

namespace vimbo::reports {

namespace {

const QString kFormName = QStringLiteral("Main_JibGae_JaePum_New_Form");
const QString kSection = QStringLiteral("상품_집계");
const QString kWaitText = QStringLiteral("제품별 자료(Data) 집계중 입니다...");

// Serves both product grids, JP_DB_1 and DBGridEh6, so a column added here appears on both. The
// quantity columns come through withQuantitySums(); their formats and report aliases come from
// quantitySumFormats() and quantitySumAliases().
const Columns kProductColumns = withQuantitySums({
    {"JAEPUMNAME", "품명"},
    {"GUGAEK", "규격"},
    {"COLOR", "자재번호"},
    {"DANWI", "단위"},
    {"EJUN_JAEGO", "이전재고수량"},
});

const Columns kLineColumns = {
    {"PANMAEDATE", "전표일자"},          {"JUNPU_GUBUN_S", "구분"},
    {"TOP_GOGAEKNAME", "거래처명"},      {"S_JAEPUM_NAME", "품명"},
    {"S_GUGAEK", "규격"},                {"SURANG", "수량"},
    {"DANGA", "단가"},                   {"PANMAEPAY", "금액"},
    {"MAECHUL_GIBUN_SURANG", "매출수량"}, {"MAECHUL_BANIB_SURANG", "반입수량"},
    {"MAEIB_GIBUN_SURANG", "매입수량"},  {"MAEIB_BANCHUL_SURANG", "반출수량"},
    {"SAEBU_CHANGGO_INT", "창고번호"},   {"J_MAEIB_DANGA_SUN", "판매이익"},
};

const Columns kCustomerColumns = withQuantitySums({
    {"S_TOP_GOGAEKNAME", "거래처명"},
    {"S_TOP_GOGUBUN_S", "업체구분"},
    {"S_TOP_DAMDANGNAME_S", "영업담당"},
});

// Columns of the period's lines on tab 2. Their display formats come from lineFormats(), so a new
// numeric or date column needs an entry there as well.
const Columns kDetailColumns = {
    {"PANMAEDATE", "전표일자"},          {"JUNPU_GUBUN_S", "구분"},
    {"S_JAEPUM_NAME", "품명"},           {"S_GUGAEK", "규격"},
    {"SURANG", "수량"},                  {"S_DANWI", "단위"},
    {"DANGA", "단가"},                   {"SB_J_MAEIB_DANGA_N", "상품매입단가"},
    {"PANMAEPAY", "금액"},               {"MAEIB_GIBUN_SURANG", "매입수량"},
    {"MAECHUL_GIBUN_SURANG", "매출수량"}, {"MAEIB_BANCHUL_SURANG", "반출수량"},
    {"MAECHUL_BANIB_SURANG", "반입수량"}, {"S_COLOR", "자재번호"},
    {"S_BIGO", "비고"},                  {"S_BOGUANWICHI", "보관위치"},
    {"S_JAEGUBUNK2_S", "품목_주거래처"}, {"S_JAEPUMCODE", "품명-바코드"},
    {"J_MAEIB_DANGA_SUN", "판매이익"},   {"S_TOP_GO_JIYEG_S", "지역그룹"},
    {"S_TOP_GOGAEKNAME", "거래처명"},    {"S_TOP_GOGUBUN_S", "업체구분"},
    {"S_TOP_DAMDANGNAME_S", "영업담당"},
};

// Copies the shared quantity formats and adds the opening stock. The map is built on the first
// call and lives until the program ends, so handing out a reference is fine.
const QHash<QString, QString>& productFormats() {
    static const auto f = [] {
        QHash<QString, QString> h = quantitySumFormats();
        h.insert(QStringLiteral("EJUN_JAEGO"), QStringLiteral("#,##0.##"));
        return h;
    }();
    return f;
}

// Lists the columns under each pattern and lets formatsOf() turn that into a lookup by column
// name: DANGA leads to "#,##0.##", PANMAEPAY to "#,##0". The one map formats JibGae_Query1_2,
// JibGae_Query1_5 and GroupLines, so a change here shows on screen and in the prints.
const QHash<QString, QString>& lineFormats() {
    static const auto f = formatsOf(
        {{"#,##0.##", {"SURANG", "DANGA", "BOX_JAEGO", "J_MAEIB_DANGA_SUN", "SB_J_MAEIB_DANGA_N"}},
         {"#,###.##", {"MAECHUL_GIBUN_SURANG", "MAECHUL_BANIB_SURANG", "MAEIB_GIBUN_SURANG",
                       "MAEIB_BANCHUL_SURANG"}},
         {"#,##0", {"PANMAEPAY", "PANMAE_NO"}},
         {"yyyy-mm-dd", {"PANMAEDATE"}}});
    return f;
}

TotalsOptions productOptions() {
    TotalsOptions o;
    o.formName = kFormName;
    o.caption = QStringLiteral("지료집계 제품별");
    o.header = QStringLiteral("[제품] 제품별 거래 및 판매내역 조회/인쇄 (제품관리 - 제품재정리 권장)");
    o.prefix = QStringLiteral("JibGae_JaePum");
    o.kindItems = 5;
    o.categoryList = false;
    o.warehouseList = false;
    o.deferredRefresh = true;
    // These are object names of labels. showFooter() writes the profit to RzPanel1_Top_6 and
    // RzPanel1_Top_6_a, and showDetails() writes it to RzLabel20, so a label renamed on the pages
    // has to be renamed here too.
    o.profitLabels = {QStringLiteral("RzLabel12"), QStringLiteral("RzPanel1_Top_6"),
                      QStringLiteral("RzLabel15"), QStringLiteral("RzPanel1_Top_6_a"),
                      QStringLiteral("RzLabel19"), QStringLiteral("RzLabel20")};
    o.modalCentre = TotalsOptions::Centre::MainWindow;
    return o;
}

// Trimmed, so that blanks around the stored value do not defeat the comparison with "2" in
// runProducts().
QString guGaek5() { return settings::lanCon1(QStringLiteral("P_GuGaek5")).trimmed(); }

}  // namespace

// The order matters. The datasets come first because buildPages() binds grids to them and
// buildReports() stores their pointers; readSettings() comes last because it needs the splitter
// and the check box that buildPages() set up.
TMain_JibGae_JaePum_New_Form::TMain_JibGae_JaePum_New_Form(QWidget* parent)
    : TotalsWindow(productOptions(), parent), ui_(std::make_unique<Ui::JibGae_JaePum_Pages>()) {
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    Gib_kbmMemTable1 = memoryDataset("Gib_kbmMemTable1");
    JibGae_Query1_2 = memoryDataset("JibGae_Query1_2");
    JibGae_Query1_3 = memoryDataset("JibGae_Query1_3");
    JibGae_Query1_5 = memoryDataset("JibGae_Query1_5");
    GroupLines = memoryDataset("GroupLines");
    GroupCustomers = memoryDataset("GroupCustomers");
    buildPages();
    buildReports();
    followGroupRows(Gib_kbmMemTable1);
    FormCreate();
    // Printing is for administrators: any other session gets the button disabled.
    if (!session().administrator) RzMenuButton3->setEnabled(false);
    readSettings();
}

// Defined here, where the generated ui header is included: unique_ptr needs the complete type to
// delete it, and the class header only declares it.
TMain_JibGae_JaePum_New_Form::~TMain_JibGae_JaePum_New_Form() = default;

// Takes the designed pages into the frame, adds the search fields to the strip, moves some of the
// frame's own widgets into slots on the pages, and binds each grid to its columns and dataset.
// adoptForm() has to come first, since the lines after it copy widget pointers out of ui_.
void TMain_JibGae_JaePum_New_Form::buildPages() {
    adoptForm(*ui_);
    JP_DB_1 = ui_->JP_DB_1;
    DBGridEh4 = ui_->DBGridEh4;
    DBGridEh5 = ui_->DBGridEh5;
    DBGridEh6 = ui_->DBGridEh6;
    DBGridEh10 = ui_->DBGridEh10;
    J_RzCheckBox1 = ui_->J_RzCheckBox1;
    J_RzCheckBox2 = ui_->J_RzCheckBox2;
    cb_JaeGo_Data = ui_->cb_JaeGo_Data;
    // A starting state only: readSettings() replaces it at the end of the constructor, with off
    // when the INI file has no entry.
    cb_JaeGo_Data->setChecked(true);
    Go_RzEdit1 = ui_->Go_RzEdit1;

    // The strip: name, size, the hidden colour and "조건검색"; "제품전체보기" in the banner.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(SUB_RzPanel1);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(38);
        e->setMinimumWidth(120);
        return e;
    };
    RzLabel68 = new QLabel(QStringLiteral("품명"), SUB_RzPanel1);
    RzLabel68->setObjectName(QStringLiteral("RzLabel68"));
    RzLabel74 = new QLabel(QStringLiteral("규격"), SUB_RzPanel1);
    RzLabel74->setObjectName(QStringLiteral("RzLabel74"));
    JaePum_RzEdit1 = edit("JaePum_RzEdit1");
    JaePum_RzEdit2 = edit("JaePum_RzEdit2");
    JaePum_RzEdit3 = edit("JaePum_RzEdit3");
    JaePum_RzEdit3->hide();
    // Routes Enter in the name field through eventFilter(), which starts the product search.
    JaePum_RzEdit1->installEventFilter(this);
    A_RzBitBtn27 = new QPushButton(QStringLiteral("조건검색"), SUB_RzPanel1);
    A_RzBitBtn27->setObjectName(QStringLiteral("A_RzBitBtn27"));
    // Keeps a QDialog from pressing this button on Enter, the key the name and customer fields use
    // for their searches.
    A_RzBitBtn27->setAutoDefault(false);
    connect(A_RzBitBtn27, &QPushButton::clicked, this,
            &TMain_JibGae_JaePum_New_Form::A_RzBitBtn27Click);
    // Counting the slot up keeps the widgets in the order of the list; inserting each at the same
    // index would reverse them.
    int at = stripSlot;
    for (QWidget* w : std::initializer_list<QWidget*>{RzLabel68, JaePum_RzEdit1, RzLabel74,
                                                      JaePum_RzEdit2, JaePum_RzEdit3})
        stripLayout->insertWidget(at++, w);
    // The position is looked up after the loop above, because those insertions shift the widgets
    // behind them. The button lands directly after RzBitBtn89.
    stripLayout->insertWidget(stripLayout->indexOf(RzBitBtn89) + 1, A_RzBitBtn27);
    RzBitBtn2 = new QPushButton(QStringLiteral("제품전체보기"), SUB_RzPanel1);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setAutoDefault(false);
    // "제품전체보기" stands in the banner, before the print button.
    QLayoutItem* first = SUB_RzPanel1->layout()->itemAt(0);
    // Null when the first item is missing, is not a layout or is a layout of another kind. The
    // button then goes to the end of the strip instead of the banner.
    auto* banner = first ? qobject_cast<QHBoxLayout*>(first->layout()) : nullptr;
    if (banner && banner->indexOf(RzMenuButton3) >= 0)
        banner->insertWidget(banner->indexOf(RzMenuButton3), RzBitBtn2);
    else
        stripLayout->addWidget(RzBitBtn2);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TMain_JibGae_JaePum_New_Form::RzBitBtn2Click);

    // The kind list sits on tab 0 and refreshes only the line lists.
    QObject::disconnect(List_RzComboBox1, nullptr, this, nullptr);
    if (auto* l = SUB_RzPanel1->findChild<QLabel*>(QStringLiteral("RzLabel_List_RzComboBox1")))
        l->hide();
    // Adding the list to another layout also gives it a new parent, so it moves from the strip
    // onto the page.
    ui_->KindSlot->layout()->addWidget(List_RzComboBox1);
    connect(List_RzComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        // A change of the kind leaves the product rows alone and reads only the two lower lists
        // again. During a run it does nothing, as runProducts() calls Button2Click() itself where
        // it is needed.
        if (!running()) ui::runGuarded([this] { Button2Click(); });
    });
    // clicked is emitted for the user's clicks but not for setChecked(), so restoring the stored
    // state in readSettings() starts no run.
    connect(cb_JaeGo_Data, &QCheckBox::clicked, this, &TotalsWindow::RzBitBtn89Click);

    // Tab 2's kind list, customer and button.
    List_RzComboBox3 = new ListCombo(ui_->Kind3Slot, "List_RzComboBox3");
    // Filled and set to the first kind before the connect below, so that building the list does
    // not start a run.
    List_RzComboBox3->addItems(kindItems(false));
    List_RzComboBox3->setCurrentIndex(0);
    List_RzComboBox3->takeFirstWhenClosedEmpty();
    ui_->Kind3Slot->layout()->addWidget(List_RzComboBox3);
    connect(List_RzComboBox3, &QComboBox::currentIndexChanged, this,
            &TotalsWindow::RzBitBtn89Click);
    connect(ui_->RzBitBtn1, &QPushButton::clicked, this, &TotalsWindow::RzBitBtn89Click);
    connect(ui_->Go_RzBitBtn1, &QPushButton::clicked, this,
            &TMain_JibGae_JaePum_New_Form::Go_RzBitBtn1Click);
    Go_RzEdit1->installEventFilter(this);

    setColumns(JP_DB_1, kProductColumns);
    setColumns(DBGridEh6, kProductColumns);
    setColumns(DBGridEh4, kLineColumns);
    setColumns(DBGridEh5, kCustomerColumns);
    setColumns(DBGridEh10, kDetailColumns);
    // Both product grids show the same dataset, so tabs 0 and 1 have the same rows and one load
    // serves both.
    JP_DB_1->setDataSource(Gib_kbmMemTable1);
    DBGridEh6->setDataSource(Gib_kbmMemTable1);
    DBGridEh4->setDataSource(JibGae_Query1_2);
    DBGridEh5->setDataSource(JibGae_Query1_3);
    DBGridEh10->setDataSource(JibGae_Query1_5);
    new ui::FrozenColumns(JP_DB_1, 2);
    new ui::FrozenColumns(DBGridEh4, 4);
    new ui::FrozenColumns(DBGridEh5, 1);
    new ui::FrozenColumns(DBGridEh10, 2);
    ui_->ExSlot1->layout()->addWidget(Ex_RzBitBtn_1);
    ui_->ExSlot2->layout()->addWidget(Ex_RzBitBtn_2);
    // The first list follows the tab order: products with details, products alone, period lines.
    // The two grids after it are the line and customer lists of tab 0.
    setExcelGrids({JP_DB_1, DBGridEh6, DBGridEh10}, DBGridEh4, DBGridEh5);
    ui::enableCaptionEditing(RzLabel74);
}

void TMain_JibGae_JaePum_New_Form::buildReports() {
    auto sep = [](ReportEntry e) {
        e.separatorAfter = true;
        return e;
    };
    db::Dataset* rows = Gib_kbmMemTable1;
    // The prints per product take every listed product's lines.
    auto perProduct = [this](ReportEntry e, bool lines) {
        // Runs ahead of the print and fills the per-product dataset. The flag is captured by
        // value: true loads the lines, false the customer totals, as entry 7202 asks for.
        e.before = [this, lines] { loadGroupPrint(lines); };
        return e;
    };
    setReportEntries({
        reportEntry(7001, "[선택자료] 제품 전표업체 원장", 0, rows, "K_집계_제품별_제품원장_1"),
        reportEntry(7101, "[선택자료] 제품 상세자료 원장", 0, rows, "K_집계_제품별_제품원장_2"),
        sep(reportEntry(7201, "[선택자료] 제품 업체자료 원장", 0, rows, "K_집계_제품별_제품원장_3")),
        perProduct(reportEntry(7002, "[제품별] 제품별 전표업체 원장", 0, rows,
                               "K_집계_제품별_그룹원장_1"),
                   true),
        perProduct(reportEntry(7102, "[제품별] 제품별 상세자료 원장", 0, rows,
                               "K_집계_제품별_그룹원장_2"),
                   true),
        sep(perProduct(reportEntry(7202, "[제품별] 제품별 업체자료 원장", 0, rows,
                                   "K_집계_제품별_그룹원장_3"),
                       false)),
        reportEntry(7003, "[제품별] 판매수금 그래프 집계", 1, rows, "K_집계_제품별_판매수금_1"),
        reportEntry(7005, "[제품별] 기간별 상세내역 원장", 2, JibGae_Query1_5,
                    "K_집계_제품별_상세내역_1"),
    });
}

void TMain_JibGae_JaePum_New_Form::readSettings() {
    const IniFile ini(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"));
    // The share is held between 5 and 95 percent so that neither pane is restored to nothing; a
    // missing entry gives 23. The splitter goes by the proportion of the sizes, so 23 is passed as
    // 230 and 770.
    const int percent = std::clamp(ini.readInteger(kSection, QStringLiteral("바"), 23), 5, 95);
    ui_->RzSplitter1->setSizes({percent * 10, (100 - percent) * 10});
    cb_JaeGo_Data->setChecked(ini.readInteger(kSection, QStringLiteral("재고관리안보이게함바"), 0) != 0);
}

void TMain_JibGae_JaePum_New_Form::writeSettings() {
    IniFile ini(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"));
    const QList<int> sizes = ui_->RzSplitter1->sizes();
    // Panes of 230 and 770 are stored as 100 * 230 / 1000 = 23, the percentage readSettings()
    // expects. A missing pane counts as 0; with a total of 0 nothing is written, which avoids the
    // division and keeps the stored share.
    const int total = sizes.value(0) + sizes.value(1);
    if (total > 0)
        ini.writeInteger(kSection, QStringLiteral("바"), qRound(100.0 * sizes.value(0) / total));
    ini.writeInteger(kSection, QStringLiteral("재고관리안보이게함바"),
                     cb_JaeGo_Data->isChecked() ? 1 : 0);
}

void TMain_JibGae_JaePum_New_Form::closeEvent(QCloseEvent* event) {
    // Saved before the event reaches the base class, so the settings are written even if the close
    // is then refused.
    ui::runGuarded([this] { writeSettings(); });
    TotalsWindow::closeEvent(event);
}

QWidget* TMain_JibGae_JaePum_New_Form::firstField() const { return PanMae_DateEdit1; }

// Docked, the frame's openAt() does everything. Otherwise the period becomes the single given day,
// and the name field decides between a real run and the empty list.
void TMain_JibGae_JaePum_New_Form::openOver(const QDate& day, bool docked, const QString& over) {
    if (docked) {
        openAt(day, true);
        return;
    }
    PanMae_DateEdit1->setDate(day);
    PanMae_DateEdit2->setDate(day);
    if (over == QStringLiteral("Main_JaePum_Form")) {
        const db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        // The product window's current row is read from the shared Jae_Q1 dataset. If it is closed
        // or empty the fields stay as they are, and with an empty name the window opens with an
        // empty list.
        if (jae && jae->isOpen() && !jae->isEmpty()) {
            JaePum_RzEdit1->setText(jae->text(QStringLiteral("JAEPUMNAME")));
            JaePum_RzEdit2->setText(jae->text(QStringLiteral("GUGAEK")));
        }
    }
    if (!JaePum_RzEdit1->text().isEmpty())
        RzBitBtn89Click();
    else
        RzBitBtn3Click();
}

// Catches Enter from the main keys (Key_Return) and the keypad (Key_Enter) in the two watched
// fields. Returning true consumes the key, so neither the field nor the base class handles it a
// second time; everything else is passed on.
bool TMain_JibGae_JaePum_New_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == JaePum_RzEdit1) {
                JaePum_RzBitBtn1Click();
                return true;
            }
            if (watched == Go_RzEdit1) {
                Go_RzBitBtn1Click();
                return true;
            }
        }
    }
    return TotalsWindow::eventFilter(watched, event);
}

void TMain_JibGae_JaePum_New_Form::run(int tab) {
    if (tab == 2)
        runDetails();
    else
        runProducts(tab);
}

void TMain_JibGae_JaePum_New_Form::runProducts(int tab) {
    // With this setting at "2" the size field is emptied before each run, so it does not narrow
    // the products. It has to happen before rq.spec is read below.
    if (guGaek5() == QStringLiteral("2")) JaePum_RzEdit2->clear();
    // QPointer becomes null if that window is destroyed while the query runs, and the activation
    // at the end is then skipped.
    const QPointer<QWidget> active = QApplication::activeWindow();
    TMain_Temp_Form wait(this);
    wait.RzLabel1->setText(kWaitText);
    wait.show();
    wait.keepPainting();
    ProductRun rq;
    rq.from = PanMae_DateEdit1->date();
    rq.to = PanMae_DateEdit2->date();
    rq.name = JaePum_RzEdit1->text();
    rq.spec = JaePum_RzEdit2->text();
    rq.hideStockKeeper = cb_JaeGo_Data->isChecked();
    // Either check box is enough. Go_Button_2Click() combines the two in the same way, so both
    // places have to change together.
    rq.allProducts = J_RzCheckBox1->isChecked() || J_RzCheckBox2->isChecked();
    rq.guGaek5 = guGaek5();
    db::QueryResult rows = productRows(*DM1->pFIBDatabase1, rq);
    loadRows(*Gib_kbmMemTable1, std::move(rows), productFormats());
    wait.close();
    // The wait window took the activation; the window the user worked in gets it back.
    if (active) active->activateWindow();
    showFooter();
    // Tab 1 has no line or customer lists, so it is spared the two extra queries.
    if (tab != 1) Button2Click();
}

// Rebuilds a query result from the loaded product dataset and has productFooter() total it.
// Reading the dataset lets runProducts() and Go_Button_2Click() share this step, as both have
// already handed their result to loadRows(). It must therefore run after the load.
void TMain_JibGae_JaePum_New_Form::showFooter() {
    const ProductFooter f = productFooter(
        [&] {
            db::QueryResult r;
            r.columns = Gib_kbmMemTable1->columns();
            for (int i = 0; i < Gib_kbmMemTable1->rowCount(); ++i) {
                db::Row row;
                for (int c = 0; c < int(r.columns.size()); ++c)
                    row.push_back(Gib_kbmMemTable1->valueAt(i, c));
                r.rows.push_back(std::move(row));
            }
            return r;
        }());
    // The labels are the form's own: docked, the pages live in the main window.
    auto put = [&](QLabel* l, double v) {
        // An empty list shows "0 " in all the figures; otherwise the value goes through
        // amountText().
        l->setText(f.count == 0 ? QStringLiteral("0 ") : amountText(v));
    };
    // Each figure is paired with two labels, so the one loop keeps both copies of the footer
    // equal.
    const std::pair<QLabel*, double> values[] = {
        {ui_->RzPanel1_Top_2, f.sold},           {ui_->RzPanel1_Top_2_a, f.sold},
        {ui_->RzPanel1_Top_3, f.returnedIn},     {ui_->RzPanel1_Top_3_a, f.returnedIn},
        {ui_->RzPanel1_Top_4, f.bought},         {ui_->RzPanel1_Top_4_a, f.bought},
        {ui_->RzPanel1_Top_5, f.returnedOut},    {ui_->RzPanel1_Top_5_a, f.returnedOut},
        {ui_->RzPanel1_Top_6, f.profit},         {ui_->RzPanel1_Top_6_a, f.profit},
        {ui_->RzPanel1_Pay_1, f.salesPay},       {ui_->RzPanel1_Pay_5, f.salesPay},
        {ui_->RzPanel1_Pay_2, f.returnInPay},    {ui_->RzPanel1_Pay_6, f.returnInPay},
        {ui_->RzPanel1_Pay_3, f.purchasePay},    {ui_->RzPanel1_Pay_7, f.purchasePay},
        {ui_->RzPanel1_Pay_4, f.returnOutPay},   {ui_->RzPanel1_Pay_8, f.returnOutPay}};
    for (const auto& [l, v] : values) put(l, v);
    const QString count = amountText(f.count).trimmed() + QStringLiteral(" 건");
    ui_->RzPanel1_Top_0->setText(count);
    ui_->RzPanel1_Top_0_a->setText(count);
}

void TMain_JibGae_JaePum_New_Form::Button2Click() {
    const db::Dataset& p = *Gib_kbmMemTable1;
    // Without a current product the key keeps its defaults and the queries still run, so both
    // lists are loaded anew instead of keeping the rows of an earlier product.
    ProductKey key;
    if (p.isOpen() && !p.isEmpty() && p.recNo() >= 0) {
        key.key = p.value(QStringLiteral("JAEPUMCOUNT"));
        key.name = p.text(QStringLiteral("JAEPUMNAME"));
        key.spec = p.text(QStringLiteral("GUGAEK"));
    }
    TotalsFilter f = filter();
    db::Connection& conn = *DM1->pFIBDatabase1;
    const bool hide = cb_JaeGo_Data->isChecked();
    db::QueryResult lines, customers;
    // Both queries use one transaction, so lines and customer totals describe the same state of
    // the data even if a slip is saved in between. The grids are loaded after the snapshot has
    // ended.
    inSnapshot(conn, [&](db::Transaction& tr) {
        lines = productLines(conn, f, key, hide, &tr);
        customers = productCustomers(conn, f, key, hide, &tr);
    });
    loadRows(*JibGae_Query1_2, std::move(lines), lineFormats());
    loadRows(*JibGae_Query1_3, std::move(customers), quantitySumFormats());
}

void TMain_JibGae_JaePum_New_Form::runDetails() {
    TotalsFilter f = filter();
    // Tab 2 has its own kind list, which overrides the kind in the frame's filter. A combo box
    // without a selection reports -1, which is raised to 0, the first kind.
    f.kindItem = std::max(0, List_RzComboBox3->currentIndex());
    showDetails(productDetails(*DM1->pFIBDatabase1, f,
                               {JaePum_RzEdit1->text(), JaePum_RzEdit2->text(), Go_RzEdit1->text()}));
}

void TMain_JibGae_JaePum_New_Form::showDetails(db::QueryResult rows) {
    // The totals have to be taken first: the next line moves the rows away.
    const DetailFooter d = detailFooter(rows);
    loadRows(*JibGae_Query1_5, std::move(rows), lineFormats());
    ui_->RzLabel45->setText(amountText(d.lines.count).trimmed() + QStringLiteral(" 건"));
    auto text = [&](double v) { return footerText(d.lines, v); };
    ui_->RzLabel49->setText(text(d.lines.sold));
    ui_->RzLabel51->setText(text(d.lines.returnedIn));
    ui_->RzLabel64->setText(text(d.lines.bought));
    ui_->RzLabel66->setText(text(d.lines.returnedOut));
    ui_->RzLabel67->setText(text(d.salesPay));
    ui_->RzLabel22->setText(text(d.purchasePay));
    ui_->RzLabel20->setText(text(d.lines.profit));
}

// Looks the typed text up as a part of the product name. No match shows a message, a single match
// is taken at once, and several open the pick list. The chosen name and size replace the typed
// text, and then the run starts.
void TMain_JibGae_JaePum_New_Form::JaePum_RzBitBtn1Click() {
    bool found = false;
    ui::runGuarded([&] {
        const QString typed = JaePum_RzEdit1->text();
        products::ProductQuery q;
        q.where = QStringLiteral("( JAEPUMNAME like :SJuso1 )");
        q.orderBy = QStringLiteral("JAEGUBUNK1_S,JAEGUBUNK2_S,JAEPUMNAME,GUGAEK");
        // A name of the field's full width is a pattern of its own.
        q.params.insert(QStringLiteral("SJUSO1"), typed.size() == 40
                                                      ? typed
                                                      : QLatin1Char('%') + typed + QLatin1Char('%'));
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        // This refills Jae_Q1, the shared dataset that openOver() also reads, and its current row
        // supplies the name and size below.
        products::openProductQuery(*DM1->pFIBDatabase1, *jae, q);
        if (jae->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 입력하신 제품명이 없습니다.. 다시한번 "
                                           "확인하시기 바랍니다."),
                            QStringLiteral("자료없음"));
            return;
        }
        if (jae->rowCount() > 1 &&
            products::pickFromProductList(this, q) != products::PickOutcome::Chosen)
            return;
        JaePum_RzEdit1->setText(jae->text(QStringLiteral("JAEPUMNAME")));
        JaePum_RzEdit2->setText(jae->text(QStringLiteral("GUGAEK")));
        found = true;
    });
    // Only a product that was found starts a run; no match, a cancelled pick or an error leaves
    // found false and the lists untouched.
    if (found) RzBitBtn89Click();
}

void TMain_JibGae_JaePum_New_Form::A_RzBitBtn27Click() {
    ui::runGuarded([this] {
        ui::execModal(new TMain_JibGae_JaePum_Search_Form(this));
    });
}

// Does the work of run() with the dialog's conditions, on whichever tab is open. The product name,
// size, customer and the all-products choice still come from the window's own fields and replace
// what the caller passed in.
int TMain_JibGae_JaePum_New_Form::Go_Button_2Click(const ProductConditions& given) {
    ProductConditions c = given;
    // The dialog's period and kind become the window's.
    PanMae_DateEdit1->setDate(c.from);
    PanMae_DateEdit2->setDate(c.to);
    {
        // A change of this list normally starts a run through RzBitBtn89Click(). Blocking its
        // signals keeps that ordinary run from being made in addition to the one below.
        const QSignalBlocker block(List_RzComboBox3);
        List_RzComboBox3->setCurrentIndex(c.kind);
    }
    c.allProducts = J_RzCheckBox1->isChecked() || J_RzCheckBox2->isChecked();
    c.detail = {JaePum_RzEdit1->text(), JaePum_RzEdit2->text(), Go_RzEdit1->text()};
    db::Connection& conn = *DM1->pFIBDatabase1;
    const int tab = RzPageControl1->currentIndex();
    if (tab == 2) {
        showDetails(conditionDetails(conn, c));
        return JibGae_Query1_5->rowCount();
    }
    // Filled by conditionRows() and returned to the caller; it is a separate count from the rows
    // that end up in the grid.
    int periodRows = 0;
    {
        TMain_Temp_Form wait(this);
        wait.RzLabel1->setText(kWaitText);
        wait.show();
        wait.keepPainting();
        loadRows(*Gib_kbmMemTable1, conditionRows(conn, c, &periodRows), productFormats());
    }
    showFooter();
    if (tab != 1) {
        Button2Click();
        // The lists have just been read, so a refresh still waiting on Timer1 would only repeat
        // the same queries.
        Timer1->stop();
    }
    return periodRows;
}

void TMain_JibGae_JaePum_New_Form::RzBitBtn2Click() {
    JaePum_RzEdit1->clear();
    JaePum_RzEdit2->clear();
    Go_RzEdit1->clear();
    RzBitBtn89Click();
}

void TMain_JibGae_JaePum_New_Form::RzBitBtn3Click() {
    // Only a product or customer named "." could be found: an empty list.
    for (QLineEdit* e : {JaePum_RzEdit1, JaePum_RzEdit2, Go_RzEdit1}) e->setText(QStringLiteral("."));
    RzBitBtn89Click();
    // The dots are needed only while the run reads the fields. Clearing them afterwards leaves the
    // user with empty inputs above the empty list.
    for (QLineEdit* e : {JaePum_RzEdit1, JaePum_RzEdit2, Go_RzEdit1}) e->clear();
}

void TMain_JibGae_JaePum_New_Form::Go_RzBitBtn1Click() {
    ui::runGuarded([this] {
        const bool any = customers::pickCustomerBySimilarName(this, Go_RzEdit1->text());
        const db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
        // Without a pick the field is emptied, and the run below still starts, now without a
        // customer. The pick itself is read from the current row of the shared Go_Query1 dataset.
        Go_RzEdit1->setText(any && go && !go->isEmpty() ? go->text(QStringLiteral("GOGAEKNAME"))
                                                         : QString());
    });
    RzBitBtn89Click();
}

// Uses the queries of Button2Click(), but with a key that stands for every product. It fills
// separate datasets, so the lists on screen stay on the current product.
void TMain_JibGae_JaePum_New_Form::loadGroupPrint(bool lines) {
    ProductKey every;
    every.every = true;
    const TotalsFilter f = filter();
    db::Connection& conn = *DM1->pFIBDatabase1;
    const bool hide = cb_JaeGo_Data->isChecked();
    if (lines)
        loadRows(*GroupLines, productLines(conn, f, every, hide), lineFormats());
    else
        loadRows(*GroupCustomers, productCustomers(conn, f, every, hide), quantitySumFormats());
    // Raised only after the load: if the query throws, the flag keeps its value and the next
    // report does not switch to the print datasets.
    groupPrint_ = true;
}

void TMain_JibGae_JaePum_New_Form::addReportDatasets(report::ReportData& data) {
    // Reads the flag and lowers it in one step. A print per product gets the group datasets once,
    // and the next report without that preparation is back on the lists of the current product.
    const bool group = std::exchange(groupPrint_, false);
    const QStringList sums = quantitySumAliases();
    addAliased(data, QStringLiteral("집계_제품별_그룹내역"), Gib_kbmMemTable1,
               texts({"JAEPUMNAME=품   명", "GUGAEK=규   격", "COLOR=자재번호", "DANWI=단위",
                     "EJUN_JAEGO=이전재고수량"}) +
                   sums);
    addAliased(data, QStringLiteral("집계_제품별_그룹거래"), group ? GroupLines : JibGae_Query1_2,
               texts({"PANMAEDATE=전표날짜", "JUNPU_GUBUN_S=구 분", "TOP_GOGAEKNAME=거래처/업체명",
                     "S_JAEPUM_NAME=품   명", "S_GUGAEK=규   격", "S_COLOR=자재번호",
                     "SURANG=수 량", "DANGA=단 가", "PANMAEPAY=금 액",
                     "J_MAEIB_DANGA_SUN=판매이익"}));
    addAliased(data, QStringLiteral("집계_제품별_그룹상세"),
               group ? GroupCustomers : JibGae_Query1_3,
               texts({"S_TOP_GOGAEKNAME=거래처/업체명", "S_TOP_GOGUBUN_S=업체분류",
                     "S_TOP_DAMDANGNAME_S=영업담당"}) +
                   sums);
    // MAEIBDANGA is no column of the lines: it reads empty.
    addAliased(data, QStringLiteral("집계_제품별_상세내역"), JibGae_Query1_5,
               texts({"S_JAEPUM_NAME=품   명", "S_GUGAEK=규   격", "S_COLOR=자재번호",
                     "MAEIBDANGA=매입단가", "SURANG=수 량", "DANGA=단 가", "PANMAEPAY=금 액",
                     "S_DANWI=단위", "TOP_GOGAEKNAME=거래처/업체명", "TOP_GOGUBUN_S=업체분류",
                     "TOP_DAMDANGNAME_S=영업담당", "PANMAEDATE=전표날짜", "JUNPU_GUBUN_S=구 분",
                     "J_MAEIB_DANGA_SUN=판매이익", "MAECHUL_GIBUN_SURANG=매출수량",
                     "MAECHUL_BANIB_SURANG=반입수량", "MAEIB_GIBUN_SURANG=매입수량",
                     "MAEIB_BANCHUL_SURANG=반출수량"}));
}

// Registered with its own opener: the screen it opens over decides its start.
void registerProductTotalsWindow() {
    registerWindow(kFormName, [](QWidget* parent, const QVariantMap& args) -> QWidget* {
        auto* w = new TMain_JibGae_JaePum_New_Form(parent);
        // Only the first ten characters are parsed, so a timestamp that begins with yyyy-MM-dd is
        // accepted too. A missing or malformed value gives an invalid date, and the window then
        // opens on today.
        const QDate day = QDate::fromString(
            args.value(QStringLiteral("workingDate")).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        w->openOver(day.isValid() ? day : QDate::currentDate(),
                    args.value(QStringLiteral("embedded")).toBool(),
                    args.value(QStringLiteral("over")).toString());
        return w;
    });
}

}  // namespace vimbo::reports
