/*
 * Runs the product list window. One shared dataset of the data module feeds a grid, a collapsible
 * detail panel, a footer with three figures, the print lists and the Excel export. Filter, order
 * and quick search each reopen that dataset with a new query; its signals then refresh panel and
 * footer, also when another form posted the change. Change and delete check the user's rights
 * first and then work on the current row. Widgets have to exist before stored layout, captions and
 * settings are applied, and the dataset signals are connected after that.
 */
#include "products/windows/productwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/builtinsettings.h"
#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/editrights.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/preview/showreport.h"
#include "core/programfolder.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/availability.h"
#include "core/ui/captions.h"
#include "core/ui/connectguarded.h"
#include "core/ui/flowlayout.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/subscreen.h"
#include "core/ui/texthelpers.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "customers/hubqueries.h"
#include "products/productbrowse.h"
#include "products/productdelete.h"
#include "products/stockrecompute.h"
#include "products/stocktools.h"
#include "products/windows/jaepumform.h"

namespace vimbo::products {

// Null while no window is open. The constructor sets it and the destructor clears it, so a user of
// it has to test it first.
TMain_JaePum_Form* Main_JaePum_Form = nullptr;
// More than a caption: N2Click compares the title label with this text and passes the result to
// the stock recompute.
const QString TMain_JaePum_Form::kTitle = QStringLiteral("제품[상품]관리");

namespace {

// Serves both as the object name and as the value openScreen puts into Sub_Screen_Name.
const QString kFormName = QStringLiteral("Main_JaePum_Form");
const QString kNoData = QStringLiteral("자료없음");
const QString kTotalsWindow = QStringLiteral("Main_JibGae_JaePum_New_Form");

// Grid columns: field, title ("A|B" shows A above B), display format.
const char* const kColumns[][3] = {
    {"JAEGUBUNK1_S", "품목분류", ""},
    {"JAEPUMNAME", "품명", ""},
    {"GUGAEK", "규격", ""},
    {"JAEPUMCODE", "바코드", ""},
    {"COLOR", "자재번호", ""},
    {"DANWI", "단위", ""},
    {"BOGUANWICHI", "보관위치", ""},
    {"JAEGUBUNK2_S", "주구입처", ""},
    {"HEUNJAEGO", "재고부분|현재고", "#,###.##"},
    {"ANJUNGJAEGO", "재고부분|안전재고", "#,###.##"},
    {"BUJOKJAEGO", "재고부분|부족재고", "#,###.##"},
    {"MAECHULDANGA", "매출단가", "#,##0.##"},
    {"SOBIJAGA", "소매단가", "#,##0.##"},
    {"PANMAEPAY1", "A_단가", "#,##0.##"},
    {"PANMAEPAY2", "B_단가", "#,##0.##"},
    {"PANMAEPAY3", "C_단가", "#,##0.##"},
    {"MAEIBDANGA", "매입단가", "#,##0.##"},
    {"JAEPUMDATE", "단가조정일", "yyyy-mm-dd"},
    {"JP_JAEPUM_DATE_2", "단가예정일", "yyyy-mm-dd"},
    {"JAE_IBGO_DATE", "거래일자|마지막구매일자", "yyyy-mm-dd"},
    {"JAE_CHULGO_DATE", "거래일자|마지막판매일자", "yyyy-mm-dd"},
    {"JAEGOJASAN", "재고자산", "#,##0"},
    {"JAE_STOP", "사용여부", ""},
    {"MEMO", "메모사항", ""},
    {"DATA_EDIT_GUBUN", "자료구분", ""},
    {"DATA_EDIT_DATE", "자료수정일", "yy-mm-dd hh:mm:ss"},
    {"JAEPUMCOUNT", "상품_고유No", "#,###"},
};

// Detail panel: caption label name, caption, field; stock rows are marked.
struct DetailRow {
    const char* label;
    const char* caption;
    const char* field;
    // True for captions the user may not rename; a double click on one shows a refusal instead. In
    // kDetails it also right-aligns the value.
    bool stock;
};
// The order here is the order on the panel. The warehouse rows follow, then kPrices, then the
// memo.
const DetailRow kDetails[] = {
    {"k_JAEPUMNAME", "품    명", "JAEPUMNAME", false},
    {"k_GUGAEK", "규    격", "GUGAEK", false},
    {"k_JAEPUMCODE", "바 코 드", "JAEPUMCODE", false},
    {"k_JAEGUBUNK1_S", "품목분류", "JAEGUBUNK1_S", false},
    {"k_COLOR", "자재번호", "COLOR", false},
    {"k_DANWI", "단    위", "DANWI", false},
    {"k_BOGUANWICHI", "보관위치", "BOGUANWICHI", false},
    {"k_JAEGUBUNK2_S", "주구입처", "JAEGUBUNK2_S", false},
    {"k_HEUNJAEGO", "현재재고", "HEUNJAEGO", true},
    {"k_ANJUNGJAEGO", "안전재고", "ANJUNGJAEGO", true},
    {"k_BUJOKJAEGO", "부족재고", "BUJOKJAEGO", true},
};
// These values are right-aligned although stock is false, because buildDetailPanel passes number =
// true for the whole table.
const DetailRow kPrices[] = {
    {"k_MAECHULDANGA", "매출단가", "MAECHULDANGA", false},
    {"k_SOBIJAGA", "소매단가", "SOBIJAGA", false},
    {"k_PANMAEPAY1", "A_단가", "PANMAEPAY1", false},
    {"k_PANMAEPAY2", "B_단가", "PANMAEPAY2", false},
    {"k_PANMAEPAY3", "C_단가", "PANMAEPAY3", false},
    {"k_MAEIBDANGA", "매입단가", "MAEIBDANGA", false},
};
// Position gives the warehouse number: SIL_HEUNJAEGO at index 0 is shown as 창고_01. The loop in
// buildDetailPanel runs to a fixed 6, so a change of length has to be made there as well.
const char* const kWarehouseFields[] = {"SIL_HEUNJAEGO", "CHANGGO_02", "CHANGGO_03",
                                        "CHANGGO_04",    "CHANGGO_05", "CHANGGO_06"};

struct PrintItem {
    int tag;
    const char* caption;
    const char* file;
    const char* filter;  // a column that must not be 0
};
// Tags must stay unique. The menu passes only the tag on, and printList searches this table for it
// without stopping at the first match, so the last of two equal tags would win.
const PrintItem kPrints[] = {
    {101, "제품(상품) 전체원장 리스트 [검색정렬]", "R_제품원장_1.fr3", nullptr},
    {102, "제품(상품) 단가표시 리스트 [매입단가]", "R_제품매입단가_1.fr3", nullptr},
    {103, "제품(상품) 단가표시 리스트 [매출소매]", "R_제품매출단가_1.fr3", nullptr},
    {104, "제품(상품) 재고현황 리스트 [현재재고]", "R_제품현재재고_1.fr3", "HEUNJAEGO"},
    {105, "제품(상품) 재고현황 리스트 [부족재고]", "R_제품부족재고_1.fr3", "BUJOKJAEGO"},
    {106, "제품(상품) 재고자산 리스트 [매입단가]", "R_제품재고자산_1.fr3", nullptr},
};

// Keeps one IniFile for the program folder and replaces it only when the path differs, which also
// ends the life of a reference returned earlier. The reload on every call picks up values written
// to the file since the last one.
IniFile& conIni() {
    static std::unique_ptr<IniFile> ini;
    const QString path = ProgramFolder::path() + QStringLiteral("VOSK_CON.ini");
    if (!ini || ini->path() != path) ini = std::make_unique<IniFile>(path);
    ini->reload();
    return *ini;
}


// Latin-1 is enough for field names, which are plain ASCII here. Captions hold Korean text and go
// through fromUtf8 instead.
QString f(const char* name) { return QString::fromLatin1(name); }

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Auto-default buttons answer the Enter key inside a QDialog. Switched off, so that Enter
    // never presses one of them there.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The value label of a detail row: sunken, selectable, right-aligned for numbers.
QLabel* valueLabel(QWidget* parent, const QString& field, bool number) {
    auto* l = new QLabel(parent);
    // The prefix keeps the value's object name apart from that of its caption, which begins with
    // "k_".
    l->setObjectName(QStringLiteral("v_") + field);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(120);
    if (number) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

// ---- creation ---------------------------------------------------------------------

TMain_JaePum_Form::TMain_JaePum_Form(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("제품/상품 관리"));
    // Closing destroys the window, so a pointer to it is dead once the close has been handled.
    setAttribute(Qt::WA_DeleteOnClose);
    // At most one window lives at a time. The old one goes first: its destructor still finds the
    // global pointing to itself and clears it, and only then is the new address stored.
    if (Main_JaePum_Form && Main_JaePum_Form != this) delete Main_JaePum_Form;
    Main_JaePum_Form = this;
    // Not owned here. The data module hands out the dataset by name, so rows and current position
    // are shared with other users of Jae_Q1.
    jae_ = DM1->dataset(QStringLiteral("Jae_Q1"));
    buildUi();
    // Needs every widget from buildUi. It fills the detail panel itself, because the dataset
    // signals are connected only after it.
    FormCreate();
    connect(jae_, &db::Dataset::currentChanged, this, &TMain_JaePum_Form::refreshDetails);
    connect(jae_, &db::Dataset::rowUpdated, this, &TMain_JaePum_Form::refreshDetails);
    // The footer follows the rows, whoever posts them (the registration form's
    // copy mode, a slip's stock through the data module).
    for (auto signal : {&db::Dataset::rowUpdated, &db::Dataset::rowInserted, &db::Dataset::rowRemoved})
        connect(jae_, signal, this, &TMain_JaePum_Form::refreshFooter);
    connect(jae_, &db::Dataset::rowsReset, this, &TMain_JaePum_Form::refreshFooter);
}

TMain_JaePum_Form::~TMain_JaePum_Form() {
    // Has to come first, while the child widgets are still there to be read; Qt deletes them after
    // this body has run.
    ui::Grid_Layout_Save(this);
    JP_Time->stop();
    // Clears the global only if it still means this window, so the address of another one would
    // survive.
    if (Main_JaePum_Form == this) Main_JaePum_Form = nullptr;
    // As a sub-screen the panel has a different parent, and Qt's deletion of this window's
    // children would not reach it.
    ui::deletePanelShownElsewhere(this, SUB_RzPanel1);
}

// Puts the whole screen into SUB_RzPanel1 instead of the window itself, so that the panel can be
// shown inside the main window. Most clicks go through connectGuarded, which keeps an error inside
// the window. The event filters are installed last, because findChildren sees only widgets that
// already exist.
void TMain_JaePum_Form::buildUi() {
    const ui::SubScreenPanel sub = ui::makeSubScreenPanel(this);
    SUB_RzPanel1 = sub.panel;
    QVBoxLayout* box = sub.box;
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(4);

    // Title and commands.
    auto* top = new QHBoxLayout;
    Label3 = label(SUB_RzPanel1, "Label3", kTitle);
    QFont tf = Label3->font();
    tf.setBold(true);
    // Relative to the default font, so the title grows with it: 10 points become 13.
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    Label3->setFont(tf);
    top->addWidget(Label3);
    auto* commands = new ui::FlowLayout;  // wraps on a narrow screen, keeps the title whole
    top->addLayout(commands, 1);
    RzBitBtn2 = button(SUB_RzPanel1, "RzBitBtn2", "조건검색");
    RzBitBtn16 = button(SUB_RzPanel1, "RzBitBtn16", "제품등록");
    RzBitBtn17 = button(SUB_RzPanel1, "RzBitBtn17", "수정");
    RzBitBtn47 = button(SUB_RzPanel1, "RzBitBtn47", "삭제");
    RzBitBtn26 = button(SUB_RzPanel1, "RzBitBtn26", "전체보기");
    RzBitBtn9 = button(SUB_RzPanel1, "RzBitBtn9", "제품재정리");
    bt_Move = button(SUB_RzPanel1, "bt_Move", "창고이동");
    bt_DanGa_Edit = button(SUB_RzPanel1, "bt_DanGa_Edit", "분류별-단가일괄수정");
    bt_DanGa_Edit->hide();  // installation-specific layouts only
    RzMenuButton1 = new QToolButton(SUB_RzPanel1);
    RzMenuButton1->setObjectName(QStringLiteral("RzMenuButton1"));
    RzMenuButton1->setText(QStringLiteral("인쇄하기"));
    RzMenuButton1->setPopupMode(QToolButton::InstantPopup);
    PopupMenu1 = new QMenu(RzMenuButton1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // One menu entry for each print item. The tag is copied into the lambda and is all that
    // printList needs to find file and filter again.
    for (const PrintItem& p : kPrints) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(p.caption));
        a->setObjectName(QStringLiteral("PrintItem%1").arg(p.tag));
        a->setData(p.tag);
        connect(a, &QAction::triggered, this, [this, tag = p.tag] { printList(tag); });
    }
    RzMenuButton1->setMenu(PopupMenu1);
    Print_RzCheckBox1 = new QCheckBox(QStringLiteral("인쇄편집"), SUB_RzPanel1);
    Print_RzCheckBox1->setObjectName(QStringLiteral("Print_RzCheckBox1"));
    RzBitBtn5 = button(SUB_RzPanel1, "RzBitBtn5", "엑셀전환");
    RzBitBtn6 = button(SUB_RzPanel1, "RzBitBtn6", "엑셀읽기");
    RzBitBtn44 = button(SUB_RzPanel1, "RzBitBtn44", "상세정보");
    RzBitBtn3 = button(SUB_RzPanel1, "RzBitBtn3", "닫기[F12]");
    // The casts give the braced list a single element type; without them the loop could not deduce
    // one from buttons, tool button and check box. The order here is the order on screen.
    for (QWidget* w : {static_cast<QWidget*>(RzBitBtn2), static_cast<QWidget*>(RzBitBtn16),
                       static_cast<QWidget*>(RzBitBtn17), static_cast<QWidget*>(RzBitBtn47),
                       static_cast<QWidget*>(RzBitBtn26), static_cast<QWidget*>(RzBitBtn9),
                       static_cast<QWidget*>(bt_Move), static_cast<QWidget*>(bt_DanGa_Edit),
                       static_cast<QWidget*>(RzMenuButton1),
                       static_cast<QWidget*>(Print_RzCheckBox1), static_cast<QWidget*>(RzBitBtn5),
                       static_cast<QWidget*>(RzBitBtn6), static_cast<QWidget*>(RzBitBtn44),
                       static_cast<QWidget*>(RzBitBtn3)})
        commands->addTrailingWidget(w);
    box->addLayout(top);

    // Filter, order and the quick search.
    auto* bar = new QHBoxLayout;
    bar->addWidget(label(SUB_RzPanel1, "k_GuBun", QStringLiteral("구분")));
    JP_GuBun_ComboBox = new QComboBox(SUB_RzPanel1);
    JP_GuBun_ComboBox->setObjectName(QStringLiteral("JP_GuBun_ComboBox"));
    // The index is cast straight to browse::InUse in the queries, so entries may not be reordered
    // or inserted without that enum.
    JP_GuBun_ComboBox->addItems({QStringLiteral("등록제품"), QStringLiteral("중지제품"),
                                 QStringLiteral("전체제품")});
    bar->addWidget(JP_GuBun_ComboBox);
    bar->addWidget(label(SUB_RzPanel1, "k_Sort", QStringLiteral("정렬순서")));
    JP_Sort_ComboBox = new QComboBox(SUB_RzPanel1);
    JP_Sort_ComboBox->setObjectName(QStringLiteral("JP_Sort_ComboBox"));
    // The index is cast to browse::Order, and closeEvent also stores it in the ini file. A new
    // order of entries would change the meaning of values already saved.
    JP_Sort_ComboBox->addItems({QStringLiteral("이름순 정렬"), QStringLiteral("입력순 정렬")});
    bar->addWidget(JP_Sort_ComboBox);
    bar->addSpacing(12);
    bar->addWidget(label(SUB_RzPanel1, "k_Search", QStringLiteral("제품검색")));
    JaePum_RzEdit1 = new QLineEdit(SUB_RzPanel1);
    JaePum_RzEdit1->setObjectName(QStringLiteral("JaePum_RzEdit1"));
    JaePum_RzEdit1->setMaxLength(38);
    JaePum_RzEdit1->setMinimumWidth(220);
    bar->addWidget(JaePum_RzEdit1);
    JaePum_SearchButton = button(SUB_RzPanel1, "JaePum_SearchButton", "검색");
    bar->addWidget(JaePum_SearchButton);
    bar->addStretch(1);
    box->addLayout(bar);

    // The list and the detail panel.
    auto* middle = new QHBoxLayout;
    JP_DB_1 = new ui::TkccxGrid(SUB_RzPanel1);
    JP_DB_1->setObjectName(QStringLiteral("JP_DB_1"));
    QStringList fields, titles;
    QHash<QString, QString> formats;
    for (const auto& c : kColumns) {
        fields << f(c[0]);
        titles << QString::fromUtf8(c[1]).replace(QLatin1Char('|'), QLatin1Char('\n'));
        // Columns with an empty format stay out of the map, and getCellText then leaves their text
        // as it came.
        if (*c[2]) formats.insert(f(c[0]), QString::fromLatin1(c[2]));
    }
    JP_DB_1->setColumns(fields, titles);
    JP_DB_1->setDataSource(jae_);
    // Adjusts a cell's text before it is shown. The row passed in is a dataset row, not a position
    // on screen. The formats are captured by value because the map is a local of buildUi and the
    // lambda is called long after it has returned.
    JP_DB_1->getCellText = [this, formats](int row, const QString& field, QString& text) {
        const int c = jae_->fieldIndex(field);
        // A field the current query does not deliver keeps the text it was given.
        if (c < 0) return;
        if (field == QLatin1String("JAEGUBUNK1_S")) {
            // A category repeated from the row above is left blank.
            const int view = JP_DB_1->viewRow(row);
            // "Above" means above on screen, which after a sort is not the previous dataset row.
            // If the view shows dataset rows 5 and then 2, row 2 is compared with row 5. The first
            // line has nothing above it and keeps its category.
            const int above = view > 0 ? JP_DB_1->datasetRow(view - 1) : -1;
            if (above >= 0 && jae_->valueAt(above, c) == jae_->valueAt(row, c)) text.clear();
            return;
        }
        const auto it = formats.constFind(field);
        if (it == formats.constEnd()) return;
        const QVariant v = jae_->valueAt(row, c);
        // Null becomes an empty cell, so a missing price or date is not mistaken for a zero.
        text = v.isNull() ? QString() : fmt::formatValue(v, *it);
    };
    JP_DB_1->setContextMenuPolicy(Qt::CustomContextMenu);
    middle->addWidget(JP_DB_1, 1);
    RzSizePanel2 = new QFrame(SUB_RzPanel1);
    RzSizePanel2->setObjectName(QStringLiteral("RzSizePanel2"));
    RzSizePanel2->setFrameShape(QFrame::StyledPanel);
    middle->addWidget(RzSizePanel2);
    box->addLayout(middle, 1);
    // Creates RzBitBtn48, the hide button, so it has to run before the connections below use that
    // pointer.
    buildDetailPanel();

    // Pop-up menu of the list.
    JP_PopupMenu = new QMenu(JP_DB_1);
    JP_PopupMenu->setObjectName(QStringLiteral("JP_PopupMenu"));
    JP_PopupMenu->setToolTipsVisible(true);
    const std::pair<const char*, const char*> popup[] = {
        {"MenuItem5", "한개의 제품(상품) 입고,출고 경로현황"},
        {"N2", "현재고 재계산 (총매입수량 - 총매출수량)"},
        {"N3", "제품(상품) 거내내역 자료 재정리"},
        {"N4", "제품고유키로 세부자료정렬"}};
    for (const auto& [name, caption] : popup) {
        QAction* a = JP_PopupMenu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
    }
    // Actions are children of the menu and are found by object name. A name missing from the popup
    // table would give null, and the connect would then have no sender.
    auto item = [this](const char* name) {
        return JP_PopupMenu->findChild<QAction*>(QString::fromLatin1(name));
    };
    connect(item("MenuItem5"), &QAction::triggered, this, &TMain_JaePum_Form::MenuItem5Click);
    connect(item("N2"), &QAction::triggered, this, &TMain_JaePum_Form::N2Click);
    connect(item("N3"), &QAction::triggered, this, &TMain_JaePum_Form::N3Click);
    connect(item("N4"), &QAction::triggered, this, &TMain_JaePum_Form::N4Click);
    // Registration of the totals window is looked up at every right click, so the first entry
    // follows the state at that moment. The position arrives in grid coordinates and has to be
    // mapped to the screen.
    connect(JP_DB_1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        ui::offerIfRegistered(JP_PopupMenu->findChild<QAction*>(QStringLiteral("MenuItem5")),
                              {kTotalsWindow});
        JP_PopupMenu->popup(JP_DB_1->mapToGlobal(p));
    });
    // With this policy Qt hands the right click on to the parent widget, so the grid's own signal
    // above opens the menu.
    JP_DB_1->view()->setContextMenuPolicy(Qt::NoContextMenu);

    // Footer.
    auto* foot = new QHBoxLayout;
    auto footPanel = [this, foot](const char* capName, const char* caption, const char* name) {
        foot->addWidget(label(SUB_RzPanel1, capName, QString::fromUtf8(caption)));
        QLabel* l = label(SUB_RzPanel1, name, QString());
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(120);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        foot->addWidget(l);
        return l;
    };
    L_Count = footPanel("k_Count", "검색수", "L_Count");
    L_Stock = footPanel("k_Stock", "재고수량집계", "L_Stock");
    L_Value = footPanel("k_Value", "재고자산합계", "L_Value");
    foot->addStretch(1);
    box->addLayout(foot);

    // A repeating timer used as a one-shot: the search stops it as its first step. Without that
    // stop the query would run again at every interval.
    JP_Time = new QTimer(this);
    JP_Time->setObjectName(QStringLiteral("JP_Time"));
    JP_Time->setInterval(10);
    connect(JP_Time, &QTimer::timeout, this, [this] { JaePum_RzEdit1ButtonClick(); });

    // Handlers; each catches its errors at the window's edge.
    ui::connectGuarded(RzBitBtn16, &QPushButton::clicked, this,
                       &TMain_JaePum_Form::RzBitBtn16Click);
    ui::connectGuarded(RzBitBtn17, &QPushButton::clicked, this,
                       &TMain_JaePum_Form::RzBitBtn17Click);
    ui::connectGuarded(RzBitBtn47, &QPushButton::clicked, this,
                       &TMain_JaePum_Form::RzBitBtn47Click);
    ui::connectGuarded(RzBitBtn26, &QPushButton::clicked, this,
                       &TMain_JaePum_Form::RzBitBtn26Click);
    ui::connectGuarded(RzBitBtn5, &QPushButton::clicked, this, &TMain_JaePum_Form::RzBitBtn5Click);
    connect(RzBitBtn44, &QPushButton::clicked, this, &TMain_JaePum_Form::RzBitBtn44Click);
    // Both buttons share one toggle. RzBitBtn48 sits on the panel and can only be clicked while
    // that is open; RzBitBtn44 opens it again.
    connect(RzBitBtn48, &QPushButton::clicked, this, &TMain_JaePum_Form::RzBitBtn44Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TMain_JaePum_Form::RzBitBtn3Click);
    ui::connectGuarded(JaePum_SearchButton, &QPushButton::clicked, this,
                       &TMain_JaePum_Form::JaePum_RzEdit1ButtonClick);
    ui::connectGuarded(JaePum_RzEdit1, &QLineEdit::returnPressed, this,
                       &TMain_JaePum_Form::JaePum_RzEdit1ButtonClick);
    // textEdited fires for typing only. The clear() calls in the code therefore do not start a
    // search, as textChanged would.
    connect(JaePum_RzEdit1, &QLineEdit::textEdited, this,
            [this](const QString&) { JaePum_RzEdit1Change(); });
    // Commands whose windows are opened by name through the window registry rather than built
    // here.
    const std::pair<QPushButton*, const char*> optional[] = {
        {RzBitBtn2, "TJaePum_Search_Form"},
        {RzBitBtn6, "TJaePum_Excel_Load_Form"},
        {RzBitBtn9, "TJaePum_JaeGo_JungLi_Form"},
        {bt_Move, "TJaePum_Move_Form"},
        {bt_DanGa_Edit, "TJaePum_DanGa_Form"}};
    for (const auto& [b, form] : optional) {
        const QString name = QString::fromLatin1(form);
        // The name is copied into both lambdas, since the loop variable is gone when the click
        // comes.
        connect(b, &QPushButton::clicked, this,
                [this, name] { ui::runGuarded([this, name] { openOptional(name); }); });
        // FormCreate reads this property back to decide whether the button is offered.
        b->setProperty("opens", name);
    }
    // Each new choice runs the full query at once. FormCreate therefore blocks the signals while
    // it sets the starting indexes.
    ui::connectGuarded(JP_GuBun_ComboBox, &QComboBox::currentIndexChanged, this,
                       &TMain_JaePum_Form::RzBitBtn26Click);
    ui::connectGuarded(JP_Sort_ComboBox, &QComboBox::currentIndexChanged, this,
                       &TMain_JaePum_Form::RzBitBtn26Click);
    connect(JP_DB_1, &ui::TkccxGrid::titleClicked, this, &TMain_JaePum_Form::titleClicked);
    ui::connectGuarded(JP_DB_1, &ui::TkccxGrid::doubleClicked, this,
                       &TMain_JaePum_Form::RzBitBtn17Click);
    // A click into the list cancels a search still waiting, which would otherwise replace the rows
    // under the user's hand.
    connect(JP_DB_1, &ui::TkccxGrid::clicked, JP_Time, &QTimer::stop);
    // Up on the first line goes back to the search field, the counterpart of Down in eventFilter.
    // The test <= 0 also covers a list without a current line.
    connect(JP_DB_1, &ui::TkccxGrid::keyPressed, this, [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Up && e->modifiers() == Qt::NoModifier &&
            JP_DB_1->currentViewRow() <= 0) {
            JaePum_RzEdit1->setFocus();
            e->accept();
        }
    });

    JaePum_RzEdit1->installEventFilter(this);
    SUB_RzPanel1->installEventFilter(this);
    // Key events reach the focused widget first, so F9 and F12 work everywhere on the screen only
    // if each child is filtered. The search field is in this list again, but Qt does not call the
    // same filter object twice for it.
    for (QWidget* w : SUB_RzPanel1->findChildren<QWidget*>()) w->installEventFilter(this);
}

// Fills details_ with pairs of value label and field name. refreshDetails walks that list, so a
// row added here needs no further code to be kept up to date.
void TMain_JaePum_Form::buildDetailPanel() {
    auto* outer = new QVBoxLayout(RzSizePanel2);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* head = new QHBoxLayout;
    QLabel* title = label(RzSizePanel2, "k_Detail", QStringLiteral("제품[상품]상세정보"));
    QFont bf = title->font();
    bf.setBold(true);
    title->setFont(bf);
    head->addWidget(title);
    head->addStretch(1);
    RzBitBtn48 = button(RzSizePanel2, "RzBitBtn48", "숨기기");
    head->addWidget(RzBitBtn48);
    outer->addLayout(head);

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one caption and value and moves row on. It captures the locals by reference and is
    // therefore good only within this method.
    auto addRow = [&](const DetailRow& d, bool number) {
        QLabel* cap = label(RzSizePanel2, d.label, QString::fromUtf8(d.caption));
        QLabel* val = valueLabel(RzSizePanel2, f(d.field), number);
        grid->addWidget(cap, row, 0);
        grid->addWidget(val, row, 1);
        details_ << qMakePair(val, f(d.field));
        if (d.stock)
            stockLabels_ << cap;
        else
            ui::enableCaptionEditing(cap);
        // Remembered because FormCreate words this caption differently for one warehouse and for
        // several.
        if (QLatin1String(d.field) == QLatin1String("HEUNJAEGO")) stockCaption_ = cap;
        ++row;
    };
    for (const DetailRow& d : kDetails) {
        addRow(d, d.stock);
        // The note takes a grid line of its own below the shortage, hence the extra step of row.
        if (QLatin1String(d.field) == QLatin1String("BUJOKJAEGO"))
            grid->addWidget(label(RzSizePanel2, "k_BuJok_Note",
                                  QStringLiteral("(현재고-안전재고=부족재고)")),
                            row++, 1);
    }
    for (int w = 0; w < 6; ++w) {
        // Two digits, padded with zero: w = 0 gives 창고_01. The object name set below has no
        // padding, k_ChangGo_1.
        const QString name = QStringLiteral("창고_%1").arg(w + 1, 2, 10, QLatin1Char('0'));
        QLabel* cap = new QLabel(name, RzSizePanel2);
        cap->setObjectName(QStringLiteral("k_ChangGo_%1").arg(w + 1));
        QLabel* val = valueLabel(RzSizePanel2, f(kWarehouseFields[w]), true);
        grid->addWidget(cap, row, 0);
        grid->addWidget(val, row, 1);
        details_ << qMakePair(val, f(kWarehouseFields[w]));
        // Caption and value go in together, so that showing or hiding the list never leaves half a
        // row.
        warehouseRows_ << cap << val;
        ++row;
    }
    for (const DetailRow& d : kPrices) addRow(d, true);
    QLabel* memoCap = label(RzSizePanel2, "k_MEMO", QStringLiteral("메모사항"));
    ui::enableCaptionEditing(memoCap);
    // Built without addRow because the memo wraps and sits at the top of its cell. It must
    // therefore be entered in details_ by hand below.
    QLabel* memo = valueLabel(RzSizePanel2, QStringLiteral("MEMO"), false);
    memo->setWordWrap(true);
    memo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    memo->setMinimumHeight(48);
    grid->addWidget(memoCap, row, 0, Qt::AlignTop);
    grid->addWidget(memo, row++, 1);
    details_ << qMakePair(memo, QStringLiteral("MEMO"));
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);
    for (QLabel* l : stockLabels_) l->installEventFilter(this);
}

// Applies the stored state from the general to the specific: saved layout, the user's captions,
// then settings. The later steps win, so a setting decides over what the layout restored.
void TMain_JaePum_Form::FormCreate() {
    ui::Grid_Layout_Load(this);
    ui::applyUserCaptions(this);
    const bool several = !settings::singleWarehouse();
    // Set after the user captions have been applied, so the wording follows the number of
    // warehouses.
    if (stockCaption_) stockCaption_->setText(several ? QStringLiteral("전체재고")
                                                      : QStringLiteral("현재재고"));
    for (QWidget* w : warehouseRows_) w->setVisible(several);
    bt_Move->setVisible(several);
    {
        // Without the blockers each index change would run RzBitBtn26Click and query the database
        // before the window is ready.
        const QSignalBlocker a(JP_Sort_ComboBox), b(JP_GuBun_ComboBox);
        const QString order = conIni().readString(QStringLiteral("상품관리"),
                                                  QStringLiteral("정렬순서"));
        // Only "1" selects entry order; a missing or empty value gives order by name.
        JP_Sort_ComboBox->setCurrentIndex(order.trimmed() == QLatin1String("1") ? 1 : 0);
        // Where products are registered automatically the window starts with index 2, all
        // products; otherwise with index 0, the registered ones.
        JP_GuBun_ComboBox->setCurrentIndex(settings::autoRegisterProducts() ? 2 : 0);
    }
    // Commands whose windows are not there yet stay grey.
    for (QPushButton* b : {RzBitBtn2, RzBitBtn6, RzBitBtn9, bt_Move, bt_DanGa_Edit})
        ui::offerIfRegistered(b, {b->property("opens").toString()});
    // Decides anew after the saved layout was loaded: only the value 1 shows the button, whatever
    // buildUi or the layout had set.
    bt_DanGa_Edit->setVisible(builtinSetting(QStringLiteral("INSTALL_BULK_PRICE")).trimmed() ==
                              QLatin1String("1"));
    // Comes after the warehouse rows were shown or hidden above, and hides everything on the panel
    // until the user opens it.
    setPanelWidth(kCollapsed);
    refreshDetails();
}

// Creates the window, runs the first query and returns it without showing it; that is left to the
// caller.
TMain_JaePum_Form* TMain_JaePum_Form::openScreen(QWidget* parent) {
    Sub_Screen_Name = kFormName;
    auto* w = new TMain_JaePum_Form(parent);
    w->setPanelWidth(kCollapsed);
    w->RzBitBtn26_1Click();
    w->JaePum_RzEdit1->clear();
    // Deferred to the event loop, so that the focus is set after the caller has had its turn with
    // the window. The edit field is the timer's context: if it is deleted before, the call is
    // dropped.
    QTimer::singleShot(0, w->JaePum_RzEdit1, [e = w->JaePum_RzEdit1] { e->setFocus(); });
    return w;
}

// ---- list and footer ----------------------------------------------------------------

int TMain_JaePum_Form::filterIndex() const { return std::max(0, JP_GuBun_ComboBox->currentIndex()); }
// A combo box without a selection reports -1. That counts as 0, so the cast to the enum gets a
// real entry, as in filterIndex.
int TMain_JaePum_Form::orderIndex() const { return std::max(0, JP_Sort_ComboBox->currentIndex()); }

// Reopens the shared dataset with the chosen filter and order. It leaves the footer alone; each
// caller decides how the totals are found.
void TMain_JaePum_Form::openList() {
    if (Main_Form) Main_Form->bt_TimeClick();
    openProductQuery(*DM1->pFIBDatabase1, *jae_,
                     browse::listQuery(browse::InUse(filterIndex()), browse::Order(orderIndex())));
}

// Totals computed by the database and totals added up from the rows both end here, so they are
// formatted alike.
void TMain_JaePum_Form::showFooter(int count, double stock, double value) {
    L_Count->setText(browse::countText(count));
    L_Stock->setText(browse::numberText(stock));
    L_Value->setText(browse::numberText(value));
}

// The first filling of the window. Totals come from an aggregate query here, while RzBitBtn26Click
// adds up the rows it fetched and then moves to the first one.
void TMain_JaePum_Form::RzBitBtn26_1Click() {
    openList();
    const browse::Footer t =
        browse::footerByAggregate(*DM1->pFIBDatabase1, browse::InUse(filterIndex()));
    showFooter(t.count, t.stock, t.value);
}

void TMain_JaePum_Form::RzBitBtn26Click() {
    openList();
    Hap_Button1Click();
}

// Recounts and then jumps to the first row. A caller that wants to keep its place has to remember
// the key and locate it afterwards, as the delete command does.
void TMain_JaePum_Form::Hap_Button1Click() {
    refreshFooter();
    if (jae_->isOpen() && !jae_->isEmpty()) jae_->first();
}

void TMain_JaePum_Form::refreshFooter() {
    // A closed or empty dataset shows zeros, so figures of an earlier list never stay behind.
    if (!jae_->isOpen() || jae_->isEmpty()) {
        showFooter(0, 0, 0);
        return;
    }
    const browse::Footer t = browse::footerOfRows(*jae_);
    showFooter(t.count, t.stock, t.value);
}

// Sorts the view only, without a query. One flag serves all columns, so each click reverses the
// direction even when it hits another title. printList follows the resulting order.
void TMain_JaePum_Form::titleClicked(int column) {
    ascending_ = !ascending_;
    JP_DB_1->sortLocally(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- quick search -------------------------------------------------------------------

void TMain_JaePum_Form::JaePum_RzEdit1ButtonClick() {
    // Ends the typing pause whichever way the search was started; Enter during the pause would
    // otherwise be followed by a second search.
    JP_Time->stop();
    const QString text = JaePum_RzEdit1->text();
    // Refused text leaves list and footer as they are.
    if (!ui::acceptsText(text, QStringLiteral("제품검색"))) return;
    if (Main_Form) Main_Form->bt_TimeClick();
    // Read once, so that the query and the handling afterwards agree on the mode.
    const bool typeAhead = settings::searchAsYouType();
    openProductQuery(*DM1->pFIBDatabase1, *jae_,
                     browse::searchQuery(browse::InUse(filterIndex()),
                                         browse::Order(orderIndex()), text, typeAhead));
    Hap_Button1Click();
    // While searching as the user types, the text has to stay for the next key, and a "not found"
    // message would interrupt the typing.
    if (typeAhead) return;
    JaePum_RzEdit1->clear();
    if (jae_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 찾고자 하는 제품/상품이 없습니다."), kNoData);
        JaePum_RzEdit1->setFocus();
    }
}

void TMain_JaePum_Form::JaePum_RzEdit1Change() {
    // Without the setting, or while the text does not yet qualify, typing starts nothing and the
    // user searches with Enter or the button.
    if (!settings::searchAsYouType() ||
        !customers::hub::typeAheadQualifies(JaePum_RzEdit1->text()))
        return;
    JP_Time->start();  // each key starts the pause again
}

// ---- change, delete, register -------------------------------------------------------

bool TMain_JaePum_Form::mayChange(bool deleting) {
    const QString verb = deleting ? QStringLiteral("삭제") : QStringLiteral("수정");
    // Has to come before the rights check, which reads the current row.
    if (!jae_->isOpen() || jae_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없는 상태에서는 %1할수 없습니다..").arg(verb),
                        kNoData);
        return false;
    }
    // An empty answer means allowed; otherwise it is the text to show. The row's LOGIN_NAME and
    // JAEPUMDATE enter into the decision along with the administrator flag.
    const QString refusal = rights::productChangeRefusal(
        administrator(), jae_->text(QStringLiteral("LOGIN_NAME")), jae_->value(QStringLiteral("JAEPUMDATE")),
        deleting ? rights::SlipAction::Delete : rights::SlipAction::Change);
    if (refusal.isEmpty()) return true;
    ui::showMessage(refusal, rights::kNoRightsTitle);
    return false;
}

// Without a main window the flag comes from the session.
bool TMain_JaePum_Form::administrator() const {
    return Main_Form ? Main_Form->administrator() : session().administrator;
}

// Also reached by a double click in the list, so the rights check has to be in here and not at the
// button.
void TMain_JaePum_Form::RzBitBtn17Click() {
    if (!mayChange(false)) return;
    changeCurrentProduct(this);
    // The row as stored, or gone: the footer counts what the list holds.
    refreshFooter();
}

void TMain_JaePum_Form::RzBitBtn47Click() {
    if (!mayChange(true)) return;
    db::Connection& conn = *DM1->pFIBDatabase1;
    // Held for the whole method. After the messages the row is looked up by this key and not taken
    // from wherever the dataset then stands.
    const int key = jae_->integer(QStringLiteral("JAEPUMCOUNT"));
    // An empty message means no objection. Otherwise the reason is shown and the caller stops.
    auto refused = [](const ProductDelete& r) {
        if (r.message.isEmpty()) return false;
        ui::showMessage(r.message, r.title);
        return true;
    };
    // Asked before the question, so the user does not confirm a deletion that is already known to
    // be refused.
    if (refused(deleteRefusal(conn, key, administrator()))) return;
    if (!ui::askYesNo(QStringLiteral("[삭제] 제품(상품)을 삭제하시겠습니까?"),
                      QStringLiteral("삭제확인"), ui::Icon::Warning))
        return;
    // Checked again under the row lock: another PC may have written a line meanwhile.
    if (refused(deleteProduct(conn, key, administrator()))) return;
    // The row is taken out of the list without a new query. If the key is not found, no other row
    // is dropped in its place.
    if (jae_->locate(QStringLiteral("JAEPUMCOUNT"), key)) jae_->forgetCurrentRow();
    if (jae_->isEmpty()) {
        Hap_Button1Click();
        return;
    }
    // Hap_Button1Click jumps to the first row, so the row now current is remembered and found
    // again. The empty list was dealt with above because it has no key to read.
    const QVariant next = jae_->value(QStringLiteral("JAEPUMCOUNT"));
    Hap_Button1Click();
    jae_->locate(QStringLiteral("JAEPUMCOUNT"), next);
}

void TMain_JaePum_Form::RzBitBtn16Click() {
    if (Main_Form) Main_Form->bt_TimeClick();
    registerNewProduct(this);
    Hap_Button1Click();
}

// ---- other commands -----------------------------------------------------------------

void TMain_JaePum_Form::openOptional(const QString& form) {
    // Null, when no window comes back for the name, simply shows nothing.
    if (QWidget* w = openWindow(form, this)) ui::execModal(w);
    // The prices of the category may have changed under the list.
    if (form == QLatin1String("TJaePum_DanGa_Form")) RzBitBtn26Click();
}

void TMain_JaePum_Form::MenuItem5Click() {
    if (!jae_->isOpen() || jae_->isEmpty()) return;
    if (Main_Form) Main_Form->MenuItem9Click();
}

void TMain_JaePum_Form::RzBitBtn5Click() {
    if (!jae_->isOpen() || jae_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."), QStringLiteral("엑셀불가"));
        return;
    }
    // The list holds every row it fetched.
    ui::Grid_To_Excel(JP_DB_1);
}

// Copies the rows into a temporary dataset and prints that, so filtering never touches the live
// list. The tag selects template and filter; an unknown one does nothing.
void TMain_JaePum_Form::printList(int tag) {
    const PrintItem* item = nullptr;
    for (const PrintItem& p : kPrints)
        if (p.tag == tag) item = &p;
    if (!item) return;
    if (!jae_->isOpen() || jae_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 출력하고자 하는 자료가 없습니다.."), kNoData);
        return;
    }
    ui::runGuarded([&] {
        // The rows as the list shows them, filtered for the stock lists; the
        // list itself stays as it is.
        db::Dataset rows(nullptr, QStringLiteral("제품상품"));
        // -1 stands for no filter, also when the query does not deliver the column.
        const int filter = item->filter ? jae_->fieldIndex(f(item->filter)) : -1;
        std::vector<db::Row> copy;
        const int n = jae_->rowCount();
        const int width = int(jae_->columns().size());
        copy.reserve(size_t(n));
        for (int v = 0; v < n; ++v) {
            // v counts lines on screen and r is the dataset row behind them, so the print keeps
            // the order the user sorted by.
            const int r = JP_DB_1->datasetRow(v);
            if (r < 0) continue;
            // Only an exact zero drops out: of the stocks 5, 0 and -2 the first and last are
            // printed. Null converts to 0 and is dropped too.
            if (filter >= 0 && jae_->valueAt(r, filter).toDouble() == 0) continue;
            db::Row row;
            row.reserve(size_t(width));
            for (int c = 0; c < width; ++c) row.push_back(jae_->valueAt(r, c));
            copy.push_back(std::move(row));
        }
        rows.setRows(jae_->columns(), std::move(copy));
        // The copy carries columns and values only, so the display formats are set on it
        // separately.
        setProductFormats(rows);
        report::ReportData data =
            report::standardReportData(*DM1, report::VariableScope::Preview);
        // The report gets the address of rows. These are declared before data and destroyed after
        // it, so the pointer holds for the whole preview.
        data.addDataset(QStringLiteral("제품상품"), &rows);
        preview::ShowOptions o;
        o.design = Print_RzCheckBox1->isChecked();
        o.parent = this;
        o.dimmed = Main_Form;
        preview::showTemplate(QString::fromUtf8(item->file), data, o);
    });
}

void TMain_JaePum_Form::N2Click() {
    if (!jae_->isOpen() || jae_->isEmpty()) return;
    // Kept because the recompute may ask the user first, and the row is located again by this key
    // afterwards.
    const int key = jae_->integer(QStringLiteral("JAEPUMCOUNT"));
    ui::runGuarded([&] {
        const RecomputeResult r =
            recomputeProductStock(*DM1->pFIBDatabase1, key, Label3->text() == kTitle);
        // The locate is part of the work: it makes the product current, which refreshRow below
        // relies on. A product no longer in the list ends the command here.
        if (r == RecomputeResult::Declined || !jae_->locate(QStringLiteral("JAEPUMCOUNT"), key))
            return;
        jae_->refreshRow();
        // The footer follows the new stock; the current row stays.
        const browse::Footer t = browse::footerOfRows(*jae_);
        showFooter(t.count, t.stock, t.value);
    });
}

void TMain_JaePum_Form::N3Click() {
    if (!jae_->isOpen() || jae_->isEmpty()) return;
    ui::runGuarded([&] {
        db::Connection& conn = *DM1->pFIBDatabase1;
        const int key = jae_->integer(QStringLiteral("JAEPUMCOUNT"));
        // Transaction lines are matched by name, specification, material number and unit, not by
        // key. The last argument is true only for the identity setting 3.
        const LineMatch m = relinkMatch(
            jae_->text(QStringLiteral("JAEPUMNAME")), jae_->text(QStringLiteral("GUGAEK")),
            jae_->text(QStringLiteral("COLOR")), jae_->text(QStringLiteral("DANWI")),
            settings::productIdentityChoice() == 3);
        // Counted first, so that nothing is written and no progress window appears when there are
        // no lines.
        const int lines = countMatchingLines(conn, m);
        if (lines == 0) {
            ui::showMessage(QStringLiteral("[거래내역 자료없음] \r\r거래내역의 자료가 없습니다."),
                            kNoData);
            return;
        }
        {
            // The block ends the progress window's life before the closing message opens. The
            // relinking is a single call, hence a meter with one step.
            TMain_Temp_Bar_2_Form meter(this);
            meter.Label6->setText(QStringLiteral("거래내역 제품(상품) 자료 재정리"));
            meter.start(1);
            meter.show();
            meter.keepPainting();
            relinkProductLines(conn, key, m);
            meter.step(1);
        }
        ui::showMessage(
            QStringLiteral("[거래내역 재정리 완료] \r\r제품(상품)의 거래내역 자료를 재정리했습니다."),
            QStringLiteral("재정리 완료"));
    });
}

void TMain_JaePum_Form::N4Click() {
    ui::runGuarded([&] {
        ProductQuery q;
        // Only the order is set, so the filter and order boxes have no influence on the list this
        // command leaves behind.
        q.orderBy = QStringLiteral("JAEGUBUNK1_S,JAEPUMNAME,GUGAEK,COLOR");
        openProductQuery(*DM1->pFIBDatabase1, *jae_, q);
        rewriteAllLineCopies(*DM1->pFIBDatabase1);
        Hap_Button1Click();
    });
}

// ---- detail panel -------------------------------------------------------------------

void TMain_JaePum_Form::setPanelWidth(int width) {
    // Everything up to kCollapsed counts as closed.
    const bool collapsed = width <= kCollapsed;
    // The children are switched one by one. The panel's layout is among them too, and the cast
    // passes over whatever is not a widget.
    for (QObject* o : RzSizePanel2->children())
        if (auto* w = qobject_cast<QWidget*>(o)) w->setVisible(!collapsed);
    if (!collapsed) {
        const bool several = !settings::singleWarehouse();
        // The loop above has just shown every child, so the warehouse rows must be hidden again
        // when there is only one warehouse.
        for (QWidget* w : warehouseRows_) w->setVisible(several);
    }
    RzSizePanel2->setFixedWidth(width);
    // RzBitBtn44Click reads the state from this property, not from the real width, which a layout
    // may not have applied yet.
    RzSizePanel2->setProperty("panelWidth", width);
}

void TMain_JaePum_Form::RzBitBtn44Click() {
    const bool collapsed = RzSizePanel2->property("panelWidth").toInt() <= kCollapsed;
    setPanelWidth(collapsed ? kDetailWidth : kCollapsed);
    // collapsed is the state before the click. If it was true, the panel is open now and "closed"
    // is stored as false.
    settings::pc::setProductDetailsClosed(!collapsed);
}

void TMain_JaePum_Form::refreshDetails() {
    // Without a current row every value is emptied, so the panel never shows a product that has
    // left the list.
    const bool has = jae_->isOpen() && !jae_->isEmpty() && jae_->recNo() >= 0;
    for (const auto& [l, field] : details_) {
        QString text;
        if (has && jae_->hasField(field)) {
            const QVariant v = jae_->value(field);
            // Doubles and warehouse stocks get one number format, 1234.5 becoming 1,234.5,
            // whatever type the warehouse columns arrive in. SIL_HEUNJAEGO is named on its own
            // because it lacks the CHANGGO prefix.
            if (v.metaType().id() == QMetaType::Double || field.startsWith(QLatin1String("CHANGGO")) ||
                field == QLatin1String("SIL_HEUNJAEGO"))
                text = v.isNull() ? QString() : fmt::formatFloat(v.toDouble(), QStringLiteral("#,##0.##"));
            else
                text = jae_->displayText(field);
        }
        l->setText(text);
    }
}

void TMain_JaePum_Form::stockLabelDoubleClicked() {
    ui::showMessage(QStringLiteral("[ 변경불가 ] 재고부분은 캡션을 변경할수 없습니다..."),
                    QStringLiteral("캡션변경불가"));
}

// ---- keys and closing ---------------------------------------------------------------

bool TMain_JaePum_Form::forwardMainKey(int key, int modifiers) {
    // True tells the caller the key was used. Combinations with Shift, Ctrl or Alt are never
    // taken.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
    // F12 is not handled here, so false goes back for it and the main window can close the
    // sub-screen.
    if (key == Qt::Key_F9) {
        JaePum_RzEdit1->setFocus();
        return true;
    }
    return false;
}

// Sees events of the panel's widgets before they do; true ends the event there, false lets it go
// on.
bool TMain_JaePum_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QLabel* l : stockLabels_)
            if (watched == l) {
                stockLabelDoubleClicked();
                return true;
            }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Down leaves the search field for the list. After a search the list stands on its first
        // row, so next() lands on the second. With an empty list the key is still swallowed and
        // the focus stays.
        if (watched == JaePum_RzEdit1 && key->key() == Qt::Key_Down &&
            key->modifiers() == Qt::NoModifier) {
            if (jae_->isOpen() && !jae_->isEmpty()) {
                jae_->next();
                JP_DB_1->setFocus();
            }
            return true;
        }
        const int k = key->key();
        if (k == Qt::Key_F9 || k == Qt::Key_F12) {
            // Shown on its own the window handles F12 itself; embedded, the
            // main window's item closes the sub-screen.
            if (SUB_RzPanel1->parentWidget() != this) return forwardMainKey(k, int(key->modifiers()));
            // Modified F9 and F12 pass through to the widget, as in forwardMainKey.
            if (key->modifiers() != Qt::NoModifier) return false;
            if (k == Qt::Key_F12)
                RzBitBtn3Click();
            else
                JaePum_RzEdit1->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMain_JaePum_Form::RzBitBtn3Click() { TMain_Form::closeSubScreen(this); }

void TMain_JaePum_Form::closeEvent(QCloseEvent* event) {
    // A search still waiting must not reopen the dataset while the window goes away.
    JP_Time->stop();
    // Stored as the bare index, 0 or 1, which FormCreate reads back the next time.
    conIni().writeString(QStringLiteral("상품관리"), QStringLiteral("정렬순서"),
                         QString::number(orderIndex()));
    ui::releaseSubScreen(this);
    // Takes back the name set by openScreen, so the screen no longer counts as the current one.
    Sub_Screen_Name.clear();
    event->accept();
}

}  // namespace vimbo::products
