/*
 * Drives one window with two faces: a customer list with a detail panel, or a slip list with the
 * lines of the current slip. openHub loads the shared datasets of DM1 first, then builds the
 * window and arranges its panels for the chosen mode. From there data flows through dataset
 * signals: a customer move refreshes labels, a slip move refreshes the memo panel. Other modules
 * reach the window through callbacks in DM1 and customerHub, which the constructor sets and the
 * destructor clears. Search_Pending and the INI file are state shared beyond one method: the first
 * holds back commands during a type-ahead search, the second keeps sort order and panel sizes.
 */
#include "customers/hub/mainhubform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "core/db/codec.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/payment/printmemory.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/ui/captions.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/subscreen.h"
#include "core/ui/texthelpers.h"
#include "core/ui/windowshell.h"
#include "core/ui/windowregistry.h"
#include "customers/windows/customercommands.h"
#include "customers/customerhub.h"
#include "core/ui/formkit.h"
#include "customers/hubqueries.h"
#include "customers/hub/newslipcontract.h"
#include "ui_mainhubform.h"

namespace vimbo::customers {

// The live window, or null. The constructor deletes a former window before it registers itself
// here, so two of them do not stay registered side by side.
TMain_GoGaek_Form* Main_GoGaek_Form = nullptr;
// 1 from the moment typing arms GG_Time until Go_RzEdit1ButtonClick runs. While it is 1 the change
// and delete commands, guarded commands and the keys of FormKeyDown are refused, because the
// current customer is about to be replaced by the search.
int Search_Pending = 0;

namespace {

const QString kFormName = QStringLiteral("Main_GoGaek_Form");
// Goes into Sub_Screen_Name for slip mode. The object name stays kFormName in both modes, so code
// that tells the modes apart must not look at the object name.
const QString kSlipScreen = QStringLiteral("Main_JunPu_Form");
const QString kCustomerTitle = QStringLiteral("거래처[업체]관리");
const QString kSlipTitle = QStringLiteral("전표작성 - 판매,구매,견적,발주,메모 등등..");
const QString kProgramSection = QStringLiteral("프로그램정보");
// Holds the index of List_RzComboBox1 as text. List_RzComboBox1Change writes it and
// orderItemFromConfig reads it back for the next query.
const QString kOrderKey = QStringLiteral("고객자료정렬");
constexpr int kDetailWidth = 476;
constexpr int kOpenerListWidth = 255;
constexpr int kMemoWidth = 448;

// One sort direction for every column of the customer grid, for the program's life.
bool customerSortAscending = false;

// The main window's INI object is used when there is one, so both work on the same instance.
// Without it a private one is kept, replaced when the program folder changes and reloaded on each
// call so that values written elsewhere are seen. The folder path is joined to the file name as it
// stands, so it has to end with a separator. Don't keep the returned reference: a later call may
// replace the private object.
IniFile& configIni() {
    if (Main_Form) return Main_Form->Config_Ini();
    static std::unique_ptr<IniFile> own;
    const QString path = ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI");
    if (!own || own->path() != path) own = std::make_unique<IniFile>(path);
    own->reload();
    return *own;
}

// Trimmed because callers compare the result with bare texts such as "0", "1" or "2"; a padded
// value would otherwise miss its case.
QString option(const char* column) {
    return settings::lanCon1(QString::fromLatin1(column)).trimmed();
}

// Slip kinds and the colour setting of their rows.
int slipColourIndex(const QString& kind) {
    // The keys are matched exactly, with the blank inside "판 매" or "수 금". The paper and electronic
    // forms of an invoice share a colour: both sales kinds give 5, both purchase kinds 6.
    static const QHash<QString, int> table{
        {QStringLiteral("판 매"), 1},    {QStringLiteral("구 매"), 2},
        {QStringLiteral("수 금"), 3},    {QStringLiteral("지 불"), 4},
        {QStringLiteral("매출계산"), 5}, {QStringLiteral("전자매출"), 5},
        {QStringLiteral("매입계산"), 6}, {QStringLiteral("전자매입"), 6},
        {QStringLiteral("견적서"), 7},   {QStringLiteral("발주서"), 8},
        {QStringLiteral("청구서"), 9},   {QStringLiteral("납품서"), 10},
        {QStringLiteral("지시서"), 11},  {QStringLiteral("의뢰서"), 12},
        {QStringLiteral("내역서"), 13},  {QStringLiteral("공문서"), 14}};
    // 0 means "no colour of its own": the slip grid's paint hook skips it. The other results are
    // indexes into slipColours_, which cacheSlipPaint fills for 1 to 14, so a new kind beyond 14
    // needs a wider loop and array.
    return table.value(kind, 0);
}

// Year first with fixed widths, so comparing two texts gives the same answer as comparing the
// dates; the closing-date test of the slip grid relies on that. Null gives an empty text, and a
// value that is no date comes back in its own wording.
QString dateText(const QVariant& v) {
    if (v.isNull()) return {};
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : v.toString();
}

// The current customer's data in the detail panel, in its order.
const char* const kDetailFields[] = {
    "GOGAEKNAME",
    "SAUP_GOGAEKNAME",
    "TEL1",
    "TEL2_NO",
    "DAMDANGNAME_S",
    "GOGUBUN_S",
    "HANDPHON",
    "FAX",
    "GO_JIYEG_S",
    "GOGAEKDATE",
    "GITA1",
    "SAUPNO",
    "UPTAE",
    "JONGMUK",
    "SAUPNAME",
    "GO_JUMIN_NO",
    "NAME2",
    "NAME1",
    "DONG",
    "ADDR1",
    "ADDR2",
    "POST",
    "DANGACHACK_NAME",
    "DAMDANGHAISA",
    "TOTAL_YEISIN_PAY",
    "TOTALMISUPAY",
};

// The customer summary above the slips.
const char* const kSummaryFields[] = {
    "GOGAEKNAME",
    "SAUP_GOGAEKNAME",
    "TEL1",
    "TEL2_NO",
    "TOTALMISUPAY",
    "TOTAL_YEISIN_PAY",
    "DAMDANGHAISA",
    "GITA1",
    "HANDPHON",
    "FAX",
    "DONG",
    "GOGUBUN_S",
    "DAMDANGNAME_S",
    "GO_JIYEG_S",
    "DANGACHACK_NAME",
};

// Pairs of dataset field and grid title, in display order. POST, ADDR1 and ADDR2 stand here twice
// under different titles, so a field name alone does not identify one entry of this table.
const char* const kCustomerColumns[][2] = {
    {"GOGAEKNAME", "고객/거래처"},
    {"GOGUBUN_S", "업체분류"},
    {"SAUP_GOGAEKNAME", "업체코드"},
    {"DAMDANGNAME_S", "영업담당"},
    {"TEL1", "대표전화"},
    {"TEL2_NO", "업체직원"},
    {"TOTALMISUPAY", "총미수금"},
    {"TOTAL_YEISIN_PAY", "여신한도"},
    {"DANGACHACK_NAME", "가격등급"},
    {"JAMGO_1", "세액구분"},
    {"DAMDANGHAISA", "할인적용%"},
    {"HANDPHON", "휴대폰"},
    {"FAX", "팩스번호"},
    {"GITA1", "참고사항"},
    {"SAUPNO", "사업자No"},
    {"SAUPNAME", "대표자명"},
    {"SAEGUM_BU_NO", "종사업장"},
    {"UPTAE", "업태"},
    {"JONGMUK", "종목"},
    {"POST", "우편번호"},
    {"ADDR1", "업체주소"},
    {"ADDR2", "상세주소"},
    {"GO_JUMIN_NO", "주민등록번호"},
    {"NAME1", "받는이"},
    {"NAME2", "E-메일"},
    {"DONG", "홈페이지"},
    {"GOGAEKDATE", "등록일자"},
    {"GO_JIYEG_S", "지역그룹"},
    {"PC_POST", "업체_우편"},
    {"PC_ADDR1", "업체_주소1"},
    {"PC_ADDR2", "업체_주소2"},
    {"POST", "사업장우편"},
    {"ADDR1", "사업장주소1"},
    {"ADDR2", "사업장주소2"},
    {"MEMOTOP", "업체메모"},
    {"LOGIN_NAME", "자료입력자"},
    {"DATA_EDIT_GUBUN", "자료_구분"},
    {"DATA_EDIT_DATE", "자료수정일"},
};

// Decides what the grid shows, not what the code can read. The row filter and the paint hook look
// up PANMAENAME, JUNPU_GUBUN_S and PANMAEDATE in the dataset itself, so taking a column out here
// leaves them working.
const char* const kSlipColumns[][2] = {
    {"PANMAEDATE", "전표날짜"},
    {"JUNPU_GUBUN_S", "구분"},
    {"PANMAENAME", "거래내역"},
    {"PANMAEPAY", "합계금액"},
    {"IBGUM_PAY1", "수금액"},
    {"TOP_PANMAEDATE_2", "실결제일"},
    {"T28N1", "누적잔액"},
    {"TOPGITAN2", "공급가"},
    {"TOPGITAN1", "세액"},
    {"T32LOGI", "거래인쇄"},
    {"SAEGUM_PRINT", "세금인쇄"},
    {"TOPGITAN3", "전미수금"},
    {"GITANAME1", "적요내용"},
    {"GITANAME2", "전표메모"},
    {"TOP_PANMAE_PAY", "판매금액"},
    {"TOP_PANMAE_MISU_PAY", "미수잔액"},
    {"TOP_MAEIB_PAY", "구매금액"},
    {"TOP_MAEIB_MISU_PAY", "미지급잔액"},
    {"MAEIB_MISU_PAY", "지불액"},
    {"NMONEY", "현금결제"},
    {"NCACHE", "카드결제"},
    {"BANGK", "어음결제"},
    {"PANMAE_TOP_JUNPU_NAME", "전표번호"},
    {"DCPAY_1", "판매DC"},
    {"DCPAY_2", "구매DC"},
    {"GITAPAY4", "판매이익"},
    {"TOP_GITAPAY4_PER", "이익률%"},
    {"IBGUMPAY", "결제액"},
    {"MISUPAY", "당일미수"},
    {"TOP_SG_SERIALNUM", "전자세금SN"},
    {"GEUN_PRT", "견적인쇄"},
    {"DC_COUNT", "수량(합)"},
    {"SG_P_EDI_1", "전자발행"},
    {"SG_P_PRT_2", "전자저장"},
    {"BANK_NAME_S1", "통장명"},
    {"BANK_NAME_S2", "계좌번호"},
    {"TOP_SG_BIGO_1", "세금-비고1"},
    {"TOP_SG_BIGO_2", "세금-비고2"},
    {"LOGIN_NAME", "작성자"},
    {"DATA_EDIT_GUBUN", "자료구분"},
    {"DATA_EDIT_DATE", "자료수정일/시간"},
    {"LOGIN_NAME_1", "최초작성자"},
};

const char* const kLineColumns[][2] = {
    {"PANMAE_NO", "No"},
    {"S_JAEPUM_NAME", "품명"},
    {"S_GUGAEK", "규격"},
    {"SURANG", "수량"},
    {"S_DANWI", "단위"},
    {"DANGA", "단가"},
    {"PANMAEPAY", "금액"},
    {"SB_VAT__PAY", "세액"},
    {"S_COLOR", "자재번호"},
    {"S_BIGO", "비고"},
    {"S_BOGUANWICHI", "보관위치"},
    {"S_JAEPUMCODE", "품명-바코드"},
    {"SAEBU_GIBUN_NAME", "구분"},
    {"MAECHUL_MAEIB_HAP_SURANG", "실수량"},
    {"MAECHUL_MAEIB_HAP", "실금액"},
    {"SB_J_MAEIB_DANGA_N", "매입단가"},
    {"J_MAEIB_DANGA_SUN", "이익금"},
    {"SB_J_MAEIB_DANGA_SUN_PER", "이익률%"},
    {"DATA_EDIT_GUBUN", "자료_구분"},
    {"DATA_EDIT_DATE", "자료수정일"},
};

// The slip number is not among these columns; DBGridEh1DblClick reads PANMAE_TOP_JUNPU_NAME from
// the dataset, which therefore has to go on delivering it.
const char* const kMessageColumns[][2] = {{"PANMAEDATE", "전표일자"},
                                          {"TOP_GOGAEKNAME", "거래처명"},
                                          {"PANMAENAME", "메모제목"},
                                          {"SUB_MEMO", "메모내역"},
                                          {"JUNPU_GUBUN_S", "구분"}};

// The search boxes' icon, read from the style's images once: read again at
// every open of the window it costs more than the rest of both boxes.
const QIcon& searchIcon(const QStyle* style) {
    // Kept past the application's end: a pixmap must not outlive it in a destructor.
    static const QIcon* icon = new QIcon(style->standardIcon(QStyle::SP_FileDialogContentsView));
    // The style argument counts on the first call alone. Later calls get the same icon even if the
    // application's style has changed meanwhile.
    return *icon;
}

// N is deduced from the table, so a row can be added to a table without a count to maintain. Only
// arrays fit; a table passed as a pointer would not compile.
template <size_t N>
void setGridColumns(ui::TkccxGrid* grid, const char* const (&cols)[N][2]) {
    // The two lists grow in step: entry i of one belongs to entry i of the other. Titles are
    // decoded as UTF-8 because they hold Hangul, field names are plain ASCII.
    QStringList fields, titles;
    for (const auto& c : cols) {
        fields << QString::fromLatin1(c[0]);
        titles << QString::fromUtf8(c[1]);
    }
    grid->setColumns(fields, titles);
}

}  // namespace

// Maps a command name to the function that runs it; runCommand looks names up here. A static
// inside the function exists from its first use on, so registrations work even if they are made
// before main starts. The map is shared by successive windows and receives the window as an
// argument, so an entry needs no pointer to a particular one.
QHash<QString, TMain_GoGaek_Form::Command>& TMain_GoGaek_Form::commands() {
    static QHash<QString, Command> c;
    return c;
}

// Qt::Window makes this a top-level window even with a parent; the parent then owns it without
// containing it. Steps follow an order: retire the former window, fetch the datasets, build
// widgets, apply settings, and only then connect data signals and callbacks.
TMain_GoGaek_Form::TMain_GoGaek_Form(HubMode mode, QWidget* parent)
    : QWidget(parent, Qt::Window), mode_(mode) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("고객/업체 관리"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The former window goes before anything is registered. Its destructor sets the callbacks of
    // DM1 and customerHub to null, so run later it would wipe out the ones set below. It also
    // calls Grid_Layout_Save, ahead of the Grid_Layout_Load in FormCreate.
    if (Main_GoGaek_Form && Main_GoGaek_Form != this) delete Main_GoGaek_Form;
    Main_GoGaek_Form = this;
    // The three datasets are fetched from the data module and merely pointed to here. They were
    // opened by openHub before this window existed and stay open after it is gone, so the
    // destructor leaves them alone.
    go_ = DM1->dataset(QStringLiteral("Go_Query1"));
    top_ = DM1->dataset(QStringLiteral("PanTop_Query1"));
    lines_ = DM1->dataset(QStringLiteral("SaeBu_Query1"));
    buildUi();
    FormCreate();

    // The data module's deferred line refresh loads this window's lines.
    DM1->slipLinesReload = [this] { btSaeBeClick(); };
    DM1->slipModeShowing = [this] { return slipMode(); };
    // Connected after buildUi and FormCreate because the slots write to widgets those two prepare.
    // With this window as receiver, Qt drops the connections when it is destroyed; the plain
    // callbacks above and below have no such help and are cleared by hand.
    connect(top_, &db::Dataset::currentChanged, this, &TMain_GoGaek_Form::slipRowChanged);
    // Whoever reloads the slip list, its colours follow the settings of now.
    connect(top_, &db::Dataset::rowsReset, this, &TMain_GoGaek_Form::cacheSlipPaint);
    connect(go_, &db::Dataset::currentChanged, this, &TMain_GoGaek_Form::customerRowChanged);
    connect(go_, &db::Dataset::rowUpdated, this, &TMain_GoGaek_Form::refreshCustomerLabels);
    // A discarded new customer (F9 in the edit window) leaves the current row showing.
    connect(go_, &db::Dataset::stateChanged, this, &TMain_GoGaek_Form::refreshCustomerLabels);

    // Each callback captures this window. Whoever adds one here must also reset it in the
    // destructor, or the hub would call into a destroyed object.
    CustomerHub& hub = customerHub();
    hub.customerModeOnly = [this] { return !slipMode(); };
    hub.recomputeListedTotals = [this] { Go_Hap_Button1Click(); };
    hub.startSaleSlip = [this] { RzBitBtn38Click(); };
    hub.showCustomerCount = [this](int n) { showCount(n, !slipMode()); };
    hub.memoColoursChanged = [this] { customerRowChanged(); };
    // Two outcomes count as gone: the slip itself or one of its lines has disappeared. Other
    // results of the check, a conflict included, still answer true, since the slip exists.
    hub.slipStillThere = [this] {
        const hub::SlipConflict c = bt_Top_BiGoClick();
        return c != hub::SlipConflict::SlipGone && c != hub::SlipConflict::LineGone;
    };
    hub.messageCustomer = [this] { bt_HDPClick(); };
    hub.listAllCustomers = [this] { RzBitBtn8Click(); };
    hub.reloadSlipList = [this] { RzBitBtn22_1Click(); };
    // The customer list was opened before the signals were connected, so no signal announces the
    // row that is already current. This call fills the labels for it.
    refreshCustomerLabels();
}

TMain_GoGaek_Form::~TMain_GoGaek_Form() {
    // The content panel may still be shown in the main window: its grids count.
    ui::Grid_Layout_Save(this);
    GG_Time->stop();
    // The data module is tested because the window may be destroyed after DM1 has been reset. The
    // reload timer is stopped together with its callback, so no deferred line refresh stays armed
    // for this window.
    if (DM1) {
        DM1->slipLinesReload = nullptr;
        DM1->slipModeShowing = nullptr;
        DM1->saeBu_ThreadedTimer1->stop();
    }
    CustomerHub& hub = customerHub();
    hub.customerModeOnly = nullptr;
    hub.recomputeListedTotals = nullptr;
    hub.startSaleSlip = nullptr;
    hub.showCustomerCount = nullptr;
    hub.memoColoursChanged = nullptr;
    hub.slipStillThere = nullptr;
    hub.messageCustomer = nullptr;
    hub.listAllCustomers = nullptr;
    hub.reloadSlipList = nullptr;
    if (Main_GoGaek_Form == this) Main_GoGaek_Form = nullptr;
    // Embedded in the main window, the content panel has another parent, and Qt would not delete
    // it along with this window. When it is still a child here the base class destructor takes
    // care of it, and deleting it is left to that.
    if (SUB_RzPanel1 && SUB_RzPanel1->parentWidget() != this) delete SUB_RzPanel1;
}

// ---- layout ---------------------------------------------------------------------

void TMain_GoGaek_Form::buildUi() {
    // Creates the widgets from the generated form, keeps pointers to those the other methods need,
    // and connects their signals. What depends on settings or on the mode is left hidden here;
    // FormCreate and openHub show it later. The members are aliases into ui_ and not owned one by
    // one.
    ui_ = std::make_unique<Ui::TMain_GoGaek_Form>();
    Ui::TMain_GoGaek_Form& u = *ui_;
    u.setupUi(this);
    SUB_RzPanel1 = u.SUB_RzPanel1;

    // Title bar.
    Image1 = u.Image1;
    Image2 = u.Image2;
    Label3 = u.Label3;
    QFont tf = Label3->font();
    tf.setBold(true);
    // Scales whatever size the form gives: 10 points become 13. This presumes a font sized in
    // points, because pointSizeF gives -1 for one sized in pixels.
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    Label3->setFont(tf);
    pn_OnLine = u.pn_OnLine;
    pn_Parcel = u.pn_Parcel;
    connect(u.bt_Parcel, &QPushButton::clicked, this, &TMain_GoGaek_Form::bt_ParcelClick);
    // Both panels stay hidden unless FormCreate finds the session in the server product's mode.
    pn_OnLine->hide();
    pn_Parcel->hide();
    Print_RzCheckBox1 = u.Print_RzCheckBox1;
    RzMenuButton1 = u.RzMenuButton1;
    auto* printMenu = new QMenu(RzMenuButton1);
    printMenu->setObjectName(QStringLiteral("PopupMenu1"));
    RzMenuButton1->setMenu(printMenu);
    RzBitBtn5 = u.RzBitBtn5;
    RzBitBtn37 = u.RzBitBtn37;
    RzBitBtn3 = u.RzBitBtn3;
    connect(RzBitBtn5, &QPushButton::clicked, this,
            [this] { RzBitBtn5Click(); });
    connect(RzBitBtn37, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn37Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn3Click);

    // Search bar.
    Go_RzEdit1 = u.Go_RzEdit1;
    QAction* find = Go_RzEdit1->addAction(searchIcon(style()),
                                          QLineEdit::TrailingPosition);
    connect(find, &QAction::triggered, this, &TMain_GoGaek_Form::Go_RzEdit1ButtonClick);
    connect(Go_RzEdit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        // At most 18 bytes of cp949, never half a syllable.
        const QString cut = codec::cutToBytes(t, hub::kSearchBoxBytes);
        // setText does not emit textEdited, so this handler does not call itself, but it does emit
        // textChanged and Go_RzEdit1Change sees the shortened text. With a limit of 18 bytes, ten
        // Hangul syllables of two bytes each are cut to nine. The comparison matters: setting an
        // unchanged text would throw the cursor to the end while the user edits in the middle.
        if (cut != t) Go_RzEdit1->setText(cut);
    });
    connect(Go_RzEdit1, &QLineEdit::textChanged, this, &TMain_GoGaek_Form::Go_RzEdit1Change);
    connect(Go_RzEdit1, &QLineEdit::returnPressed, this, &TMain_GoGaek_Form::Go_RzEdit1ButtonClick);
    Go_RzEdit1->installEventFilter(this);
    RzBitBtn2 = u.RzBitBtn2;
    btTopList = u.btTopList;
    btSaeBuList = u.btSaeBuList;
    RzBitBtn44 = u.RzBitBtn44;
    // openHub shows this button again in slip mode; in customer mode it stays out of sight.
    btSaeBuList->hide();
    RzBitBtn44->hide();
    u.RzBitBtn30->hide();
    connect(u.RzBitBtn16, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn16Click);
    connect(u.RzBitBtn17, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn17Click);
    connect(u.RzBitBtn47, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn47Click);
    connect(u.RzBitBtn8, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn8Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn2Click);
    connect(btTopList, &QPushButton::clicked, this, &TMain_GoGaek_Form::btTopListClick);
    connect(btSaeBuList, &QPushButton::clicked, this, &TMain_GoGaek_Form::btSaeBuListClick);
    connect(RzBitBtn44, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn44Click);
    connect(u.RzBitBtn30, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn30Click);

    // Customer list.
    RzSizePanel3 = u.RzSizePanel3;
    Go_RzPanel_List = u.Go_RzPanel_List;
    BuLu_RzComboBox1 = u.BuLu_RzComboBox1;
    Go_GuBun_RzComboBox1 = u.Go_GuBun_RzComboBox1;
    // Index 0 has to be the "all" entry: Go_GuBun_RzComboBox1Change turns index 0 or less into an
    // empty filter value. It is added before currentIndexChanged is connected, so filling the box
    // does not start a query.
    Go_GuBun_RzComboBox1->addItem(hub::kAllRows);
    List_RzComboBox1 = u.List_RzComboBox1;
    connect(u.Go_GuBun_RzComboBox1, &ui::DropDownComboBox::dropDown, this,
            &TMain_GoGaek_Form::Go_GuBun_RzComboBox1DropDown);
    connect(Go_GuBun_RzComboBox1, &QComboBox::currentIndexChanged, this,
            &TMain_GoGaek_Form::Go_GuBun_RzComboBox1Change);
    connect(BuLu_RzComboBox1, &QComboBox::currentIndexChanged, this,
            &TMain_GoGaek_Form::BuLu_RzComboBox1Change);
    connect(List_RzComboBox1, &QComboBox::currentIndexChanged, this,
            &TMain_GoGaek_Form::List_RzComboBox1Change);
    GG_dbgd = u.GG_dbgd;
    setGridColumns(GG_dbgd, kCustomerColumns);
    GG_dbgd->setDataSource(go_);
    // The column argument is unnamed because the colour holds for the whole row. A missing field,
    // an empty text or a text that names no colour leaves the grid's own colour in place.
    GG_dbgd->getCellParams = [this](int row, const QString&, QColor& colour, QFont&) {
        if (go_->isEmpty()) return;
        const int c = go_->fieldIndex(QStringLiteral("GG_NAME_COLOR"));
        if (c < 0) return;
        const QString text = go_->valueAt(row, c).toString().trimmed();
        if (text.isEmpty()) return;
        const QColor named = settings::colourFromText(text);
        if (named.isValid()) colour = named;
    };
    connect(GG_dbgd, &ui::TkccxGrid::titleClicked, this, &TMain_GoGaek_Form::GG_dbgdTitleClick);
    connect(GG_dbgd, &ui::TkccxGrid::doubleClicked, this, &TMain_GoGaek_Form::RzBitBtn17Click);
    connect(GG_dbgd, &ui::TkccxGrid::clicked, this, [this] { GG_Time->stop(); });
    connect(GG_dbgd, &ui::TkccxGrid::keyPressed, this, [this](QKeyEvent* e) {
        // Up on the first two rows goes back to the search box.
        if (e->key() == Qt::Key_Up && GG_dbgd->currentViewRow() <= 1) {
            Go_RzEdit1->setFocus();
            e->accept();
        }
    });

    // Customer details.
    RzSizePanel1 = u.RzSizePanel1;
    // Only the values of the detail panel can be marked and copied with the mouse; those of the
    // summary panel below are created without that.
    for (const char* field : kDetailFields)
        customerField(u.RzSizePanel1_Content, "G1", field)
            ->setTextInteractionFlags(Qt::TextSelectableByMouse);
    vatRadios_ << u.RzDBRadioGroup1_1 << u.RzDBRadioGroup1_2 << u.RzDBRadioGroup1_3;
    // A null label stands for the memo box, which is no QLabel. refreshCustomerLabels recognises
    // the null and writes the field to DB_G1_MEMOTOP instead.
    customerLabels_ << qMakePair(static_cast<QLabel*>(nullptr), QStringLiteral("MEMOTOP"));
    RzBitBtn48 = u.RzBitBtn48;
    connect(RzBitBtn48, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn44Click);

    // Slip area: the customer summary, its memo and messages.
    RzPanel16 = u.RzPanel16;
    RzPanel34 = u.RzPanel34;
    for (const char* field : kSummaryFields) customerField(RzPanel34, "G2", field);
    RzDBLabel1 = u.RzDBLabel1;
    QFont bf = RzDBLabel1->font();
    bf.setBold(true);
    RzDBLabel1->setFont(bf);
    RzDBLabel8 = u.RzDBLabel8;
    bt_HDP = u.bt_HDP;
    connect(bt_HDP, &QPushButton::clicked, this, &TMain_GoGaek_Form::bt_HDPClick);
    vatRadios_ << u.RzDBRadioGroup2_1 << u.RzDBRadioGroup2_2 << u.RzDBRadioGroup2_3;
    RzPageControl2 = u.RzPageControl2;
    RzDBMemo1 = u.RzDBMemo1;
    DBGridEh1 = u.DBGridEh1;
    setGridColumns(DBGridEh1, kMessageColumns);
    DBGridEh1->setDataSource(DM1->dataset(QStringLiteral("Temp_Message_Query1")));
    connect(DBGridEh1, &ui::TkccxGrid::doubleClicked, this, &TMain_GoGaek_Form::DBGridEh1DblClick);
    // A change of page reloads the message list, as the button RzBitBtn1 does. Code that sets the
    // page has to block the signal if it wants no reload, as openHub does.
    connect(RzPageControl2, &QTabWidget::currentChanged, this, &TMain_GoGaek_Form::RzBitBtn1Click);
    connect(u.RzBitBtn33, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn33Click);
    connect(u.RzBitBtn28, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn28Click);
    connect(u.RzBitBtn1, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn1Click);

    RzEdit2 = u.RzEdit2;
    JP_Label = u.JP_Label;
    QAction* findSlip = RzEdit2->addAction(searchIcon(style()),
                                           QLineEdit::TrailingPosition);
    connect(findSlip, &QAction::triggered, this, &TMain_GoGaek_Form::RzBitBtn45Click);
    connect(RzEdit2, &QLineEdit::returnPressed, this, &TMain_GoGaek_Form::RzBitBtn45Click);
    RzBitBtn22_1_JCHE = u.RzBitBtn22_1_JCHE;
    connect(RzBitBtn22_1_JCHE, &QPushButton::clicked, this,
            &TMain_GoGaek_Form::RzBitBtn22_1_JCHEClick);

    // Slips and their lines.
    TOP_dbgd_1 = u.TOP_dbgd_1;
    setGridColumns(TOP_dbgd_1, kSlipColumns);
    TOP_dbgd_1->setDataSource(top_);
    // A new slip's header stays the list's current row for its editor, out of
    // sight: what is still being written is in no list.
    TOP_dbgd_1->setRowShown([this](int row) {
        // If the dataset lacks the field, the test is skipped and the rows are shown. Hiding
        // depends on an exact match with the writing mark.
        const int name = top_->fieldIndex(QStringLiteral("PANMAENAME"));
        return name < 0 || top_->valueAt(row, name).toString() != Slip_Writing_Mark;
    });
    // Called while the grid paints, so it works from the cached colours and closing date and reads
    // no settings. After a change of those settings, cacheSlipPaint has to run before the list
    // shows it.
    TOP_dbgd_1->getCellParams = [this](int row, const QString&, QColor& colour, QFont& font) {
        if (top_->isEmpty()) return;
        const int kind = top_->fieldIndex(QStringLiteral("JUNPU_GUBUN_S"));
        const int date = top_->fieldIndex(QStringLiteral("PANMAEDATE"));
        if (kind >= 0) {
            const int n = slipColourIndex(top_->valueAt(row, kind).toString());
            if (n > 0 && slipColours_[n].isValid()) colour = slipColours_[n];
        }
        // Marks slips dated on or before the closing date. With a closing date of 2024-03-31,
        // slips of 2024-03-05 and 2024-03-31 are underlined and one of 2024-04-01 is not. Without
        // a closing date the text is empty, which sorts before every written date, so dated slips
        // stay plain.
        if (date >= 0 && closingText_ >= dateText(top_->valueAt(row, date))) {
            // Underline alone, replacing any other style.
            font.setBold(false);
            font.setItalic(false);
            font.setStrikeOut(false);
            font.setUnderline(true);
        }
    };
    ui::tickPrintMarks(TOP_dbgd_1);
    // Neither grid sums a column: their rows take the footer's room.
    TOP_dbgd_1->footer()->hide();
    connect(TOP_dbgd_1, &ui::TkccxGrid::doubleClicked, this, &TMain_GoGaek_Form::RzBitBtn34Click);
    RzSizePanel2 = u.RzSizePanel2;
    SB_dbgd = u.SB_dbgd;
    setGridColumns(SB_dbgd, kLineColumns);
    SB_dbgd->setDataSource(lines_);
    SB_dbgd->footer()->hide();
    connect(SB_dbgd, &ui::TkccxGrid::doubleClicked, this, &TMain_GoGaek_Form::RzBitBtn34Click);
    // The first pane takes the extra height when the window grows, so the line panel keeps the
    // height that openHub gave it and FormCloseQuery stores.
    u.Slip_Splitter->setStretchFactor(0, 1);

    pn_Memo = u.pn_Memo;
    pn_Right_bt = u.pn_Right_bt;
    // Member pointers let one loop make the connections. A handler listed here must take no
    // argument and return nothing; the checked flag that clicked sends is dropped.
    const std::pair<QPushButton*, void (TMain_GoGaek_Form::*)()> slipButtons[] = {
        {u.RzBitBtn34, &TMain_GoGaek_Form::RzBitBtn34Click},
        {u.RzBitBtn35, &TMain_GoGaek_Form::RzBitBtn35Click},
        {u.RzBitBtn38, &TMain_GoGaek_Form::RzBitBtn38Click},
        {u.RzBitBtn10, &TMain_GoGaek_Form::RzBitBtn10Click},
        {u.RzBitBtn18, &TMain_GoGaek_Form::RzBitBtn18Click},
        {u.RzBitBtn29, &TMain_GoGaek_Form::RzBitBtn29Click},
        {u.bt_JaeJu, &TMain_GoGaek_Form::bt_JaeJuClick}};
    for (const auto& [b, slot] : slipButtons) connect(b, &QPushButton::clicked, this, slot);
    RzBitBtn10 = u.RzBitBtn10;

    // Bottom strip.
    RzPageControl1 = u.RzPageControl1;
    L_GG_Count = u.L_GG_Count;
    L_1 = u.L_1;
    L_11 = u.L_11;
    L_2 = u.L_2;
    L_22 = u.L_22;
    L_3 = u.L_3;
    L_33 = u.L_33;
    // Hidden labels also switch off the writing of totals: writeTotals tests L_1 before it fills
    // the three amounts.
    for (QLabel* l : {L_1, L_11, L_2, L_22, L_3, L_33}) l->hide();
    RzPanel15 = u.RzPanel15;
    RzBitBtn22_1 = u.RzBitBtn22_1;
    connect(RzBitBtn22_1, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn22_1Click);
    RzBitBtn40_1 = u.RzBitBtn40_1;
    connect(u.RzBitBtn14, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn14Click);
    connect(RzBitBtn40_1, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn40_1Click);
    connect(u.RzBitBtn42, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn42Click);
    connect(u.RzBitBtn43, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn43Click);
    connect(u.RzBitBtn80, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn80Click);
    RzBitBtn40_1->hide();
    bt_Pallet = u.bt_Pallet;
    connect(bt_Pallet, &QPushButton::clicked, this, &TMain_GoGaek_Form::bt_PalletClick);
    bt_Pallet->hide();

    // Parts that stay on the window and are never embedded.
    bt_Top_BiGo = u.bt_Top_BiGo;
    bt_Top_BiGo->hide();
    pn_GG_Search = u.pn_GG_Search;
    pn_GG_Search->hide();
    RzCheckBox1 = u.RzCheckBox1;
    RzCheckBox2 = u.RzCheckBox2;
    RzCheckBox3 = u.RzCheckBox3;
    RzCheckBox4 = u.RzCheckBox4;
    RzCheckBox5 = u.RzCheckBox5;
    RzCheckBox6 = u.RzCheckBox6;
    RzCheckBox7 = u.RzCheckBox7;
    RzCheckBox8 = u.RzCheckBox8;
    GG_Time = new QTimer(this);
    GG_Time->setObjectName(QStringLiteral("GG_Time"));
    // Repeating by setting, but its handler ends in Go_RzEdit1ButtonClick, which stops it first,
    // so one start leads to one search.
    GG_Time->setSingleShot(false);
    connect(GG_Time, &QTimer::timeout, this, &TMain_GoGaek_Form::GG_TimeTimer);

    // Key events go to the focused widget, and while the panel is embedded this window is not
    // among its parents. So the filter sits on the panel and on each widget inside it. A widget
    // created after this point has to be given the filter separately. Installing it a second time
    // on the search box does no harm, as Qt keeps one entry per filter object.
    SUB_RzPanel1->installEventFilter(this);
    for (QWidget* w : SUB_RzPanel1->findChildren<QWidget*>()) w->installEventFilter(this);
}

// The caption and the sunken value label of one customer column: the caption
// is editable, the value is kept in step with the current customer.
QLabel* TMain_GoGaek_Form::customerField(QWidget* panel, const char* group, const char* field) {
    // Finds the two labels by name: group G1 and field TEL1 give the caption k_G1_TEL1 and the
    // value DB_G1_TEL1. A field added to the detail or summary table therefore needs both labels
    // in the form. The assertion is absent from builds without debug checks, and a null value
    // label would be taken for the memo box by refreshCustomerLabels.
    const QString name = QString::fromLatin1(field);
    const QString prefix = QString::fromLatin1(group) + QLatin1Char('_');
    auto* cap = panel->findChild<QLabel*>(QStringLiteral("k_") + prefix + name);
    // Two summary values have names of their own.
    QString valueName = QStringLiteral("DB_") + prefix + name;
    if (prefix == QLatin1String("G2_") && name == QLatin1String("GOGAEKNAME"))
        valueName = QStringLiteral("RzDBLabel1");
    if (prefix == QLatin1String("G2_") && name == QLatin1String("GITA1"))
        valueName = QStringLiteral("RzDBLabel8");
    auto* val = panel->findChild<QLabel*>(valueName);
    Q_ASSERT(cap && val);
    ui::enableCaptionEditing(cap);
    customerLabels_ << qMakePair(val, name);
    return val;
}

// A width up to kCollapsed hides the direct children, a larger one shows them, including any that
// had been hidden separately; such a child has to be hidden again afterwards. The width is also
// kept in the property panelWidth, from which RzBitBtn44Click learns the present state.
void TMain_GoGaek_Form::setPanelWidth(QFrame* panel, int width) {
    const bool collapsed = width <= kCollapsed;
    for (QObject* o : panel->children())
        if (auto* w = qobject_cast<QWidget*>(o)) w->setVisible(!collapsed);
    panel->setFixedWidth(width);
    panel->setProperty("panelWidth", width);
}

// Undoes setPanelWidth: a fixed width is a minimum and a maximum, so both are released. The -1 in
// panelWidth stands for "no fixed width".
void TMain_GoGaek_Form::fillPanel(QFrame* panel) {
    for (QObject* o : panel->children())
        if (auto* w = qobject_cast<QWidget*>(o)) w->setVisible(true);
    panel->setMinimumWidth(0);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
    panel->setProperty("panelWidth", -1);
    // Relies on the form: the third item of the content panel's layout has to be there and is
    // expected to be the box holding the side panels. If that item is another kind of layout, the
    // cast gives null and no stretch is set.
    if (auto* box = qobject_cast<QBoxLayout*>(SUB_RzPanel1->layout()->itemAt(2)->layout()))
        box->setStretchFactor(panel, 1);
}

// ---- creation ---------------------------------------------------------------------

void TMain_GoGaek_Form::FormCreate() {
    // Second half of construction: applies saved grid layouts, settings and rights to the finished
    // widgets and leaves both side panels collapsed. It knows nothing of the final arrangement,
    // which openHub makes afterwards.
    ui::Grid_Layout_Load(this);
    RzPanel34->setAutoFillBackground(true);
    bt_HDP->setPalette(RzPanel34->palette());
    RzBitBtn22_1_JCHE->setPalette(QPalette(QColor(231, 231, 231)));
    // The flag is global and outlives a window. One closed with a search still waiting would
    // otherwise leave the new window refusing its commands.
    Search_Pending = 0;
    // The Hangul input mode of VOSK_CON.ini [Hanguel] Mode is the input
    // method's own business here; the search box takes whatever it sends.
    const settings::pc::CustomerSearchColumns c = settings::pc::customerSearchColumns();
    // These boxes carry the search settings rather than serve as visible controls: their panel is
    // hidden, and Go_SearchClick reads boxes 2 to 8 to decide which columns to search.
    RzCheckBox1->setChecked(c.name);
    RzCheckBox2->setChecked(c.code);
    RzCheckBox3->setChecked(c.tel);
    RzCheckBox4->setChecked(c.mobile);
    RzCheckBox5->setChecked(c.remark);
    RzCheckBox7->setChecked(c.owner);
    RzCheckBox8->setChecked(c.fax);
    RzCheckBox6->setChecked(c.memo);
    Caption_List_Button1Click();
    // The user's right to the money book, whether or not its window exists yet.
    if (Main_Form && !Main_Form->groupAllowed(5)) RzBitBtn10->setEnabled(false);
    // A neutral start for both modes. openHub then opens the detail panel to 476 and lets the list
    // fill the rest in customer mode, or gives the list 255 in slip mode.
    setPanelWidth(RzSizePanel1, kCollapsed);
    setPanelWidth(RzSizePanel3, kCollapsed);
    pn_Memo->hide();
    RzPageControl1->setFixedHeight(37);
    // Without its tab bar the user cannot turn the page; openHub selects page 0 for customers and
    // page 1 for slips.
    RzPageControl1->tabBar()->hide();
    if (option("P_GITA_14") == QLatin1String("2")) RzBitBtn40_1->show();
    if (palletKeeping()) bt_Pallet->show();
    installMaintenanceCommands();
    installSlipCommands();
    installPrintCommands();
    if (session().mode == QStringLiteral("서버 제품")) {
        pn_OnLine->show();
        pn_Parcel->show();
    }
    // Last: after every command is installed.
    disableUnbuiltCommands();
}

void TMain_GoGaek_Form::Caption_List_Button1Click() {
    ui::applyUserCaptions(this);  // the panel too, wherever it is shown
}

// Opens the data first and builds the window second, so the new window's slots do not run for each
// step of the loading. The caller gets a window that deletes itself on close and is also deleted
// by the next openHub, so the pointer must not be kept past either event.
TMain_GoGaek_Form* TMain_GoGaek_Form::openHub(HubMode mode, QWidget* parent) {
    const int listSetting = option("P_GURAE_PRINT9").toInt();
    TDM1& dm = *DM1;
    {
        // The slip list follows the new customer list once, not per move.
        const db::Dataset::Hold hold(*dm.dataset(QStringLiteral("PanTop_Query1")));
        hub::openOpenerCustomers(dm, listSetting);
        if (mode == HubMode::Slip) {
            // The order is customers, slips, lines, since each list belongs to the current row of
            // the one before. Setting 3 therefore moves to the first customer before the slips are
            // opened; moved later, the slips would be those of another customer.
            if (listSetting == 3) dm.dataset(QStringLiteral("Go_Query1"))->first();
            hub::openOpenerSlips(dm, hub::oldestFirst());
            hub::reloadLines(dm);
        }
    }
    // Tells the rest of the program which screen is open. It can be set before the constructor
    // runs, because the destructor of a former window does not touch it; only FormCloseQuery
    // clears it.
    Sub_Screen_Name = mode == HubMode::Slip ? kSlipScreen : kFormName;
    auto* w = new TMain_GoGaek_Form(mode, parent);
    w->RzBitBtn44->setVisible(false);
    if (mode == HubMode::Customer) {
        w->btTopList->hide();
        w->btSaeBuList->hide();
        w->setWindowTitle(QStringLiteral("고객/업체 관리"));
        // More than a label: RzBitBtn44Click decides by this text which panel it toggles. The
        // button itself stays hidden in customer mode, but RzBitBtn48 runs the same handler and
        // needs the right caption here.
        w->RzBitBtn44->setText(QStringLiteral("상세정보"));
        w->RzPanel16->hide();
        w->fillPanel(w->RzSizePanel3);
        w->Label3->setText(kCustomerTitle);
        w->Image2->hide();
        w->Image1->show();
        w->RzPageControl1->setCurrentIndex(0);
        for (QWidget* b :
             {static_cast<QWidget*>(w->RzBitBtn2), static_cast<QWidget*>(w->Print_RzCheckBox1),
              static_cast<QWidget*>(w->RzMenuButton1), static_cast<QWidget*>(w->RzBitBtn5),
              static_cast<QWidget*>(w->RzBitBtn37)})
            b->show();
        const QString order =
            configIni().readString(kProgramSection, kOrderKey, QStringLiteral("0")).trimmed();
        // Empty or "0" selects the first item, "1" the second, other values the third.
        // setComboIndex keeps the change handler quiet, which would otherwise write the INI key
        // again and repeat the query.
        w->setComboIndex(w->List_RzComboBox1, order.isEmpty() || order == QLatin1String("0") ? 0
                                              : order == QLatin1String("1")                  ? 1
                                                                                             : 2);
        w->setComboIndex(w->Go_GuBun_RzComboBox1, 0);
        w->RzBitBtn8_1Click();
        w->Go_RzEdit1->clear();
        w->setPanelWidth(w->RzSizePanel1, kDetailWidth);
        w->RzSizePanel1->show();
        // Has to follow fillPanel, which makes every direct child of the panel it widens visible.
        w->Go_RzPanel_List->hide();
    } else {
        w->setWindowTitle(QStringLiteral("전표작성 관리"));
        w->RzBitBtn44->setText(QStringLiteral("업체목록"));
        w->RzBitBtn44->show();
        w->RzPanel16->show();
        w->setPanelWidth(w->RzSizePanel3, kOpenerListWidth);
        w->RzSizePanel1->hide();
        w->Label3->setText(kSlipTitle);
        w->Image1->hide();
        w->Image2->show();
        w->RzPageControl1->setCurrentIndex(1);
        for (QWidget* b :
             {static_cast<QWidget*>(w->Print_RzCheckBox1), static_cast<QWidget*>(w->RzMenuButton1),
              static_cast<QWidget*>(w->RzBitBtn5), static_cast<QWidget*>(w->RzBitBtn37)})
            b->hide();
        // The page change would otherwise run RzBitBtn1Click and reload the message list while the
        // window is still being set up.
        w->RzPageControl2->blockSignals(true);
        w->RzPageControl2->setCurrentIndex(0);
        w->RzPageControl2->blockSignals(false);
        w->btSaeBuList->show();
        // With setting 1 the count is that of the rows already loaded. Otherwise RzBitBtn8_1Click
        // asks the database for the number of all customers, which may be larger than the list.
        if (listSetting == 1)
            w->RzPanel15->setText(hub::countText(w->go_->rowCount()));
        else
            w->RzBitBtn8_1Click();
        w->setComboIndex(w->Go_GuBun_RzComboBox1, 0);
        // Settings 1 to 4 stand for items 0 to 3, so setting 3 selects item 2. Anything outside
        // that range selects item 0.
        w->setComboIndex(w->List_RzComboBox1,
                         listSetting >= 1 && listSetting <= 4 ? listSetting - 1 : 0);
        w->Go_RzEdit1->clear();
        int height = configIni().readInteger(QStringLiteral("Main_Form_TOP"),
                                             QStringLiteral("TOP_Height"), kLinePanelHeight);
        // Too low to show a line (as customer mode once stored it): the default.
        if (height < kMinLinePanelHeight) height = kLinePanelHeight;
        // A stored height below the room for six lines is raised to linePanelFloor, which depends
        // on the fonts and style of now and not on those at the time of storing.
        height = std::max(height, w->linePanelFloor());
        if (auto* split = qobject_cast<QSplitter*>(w->RzSizePanel2->parentWidget())) {
            // Before its first layout the splitter may report a small height. Counting at least
            // 200 above the line panel keeps the slip list from getting nothing: a splitter height
            // of 30 and a line panel of 220 give a total of 420, divided into 200 and 220.
            const int total = std::max(split->height(), height + 200);
            split->setSizes({total - height, height});
        }
        // The slip list was filled before this window listened to rowsReset and currentChanged.
        // Both reactions are therefore run once by hand, or the first display would lack colours,
        // underlines and the memo panel.
        w->cacheSlipPaint();
        w->slipRowChanged();
    }
    // Put off until control returns to the event loop, so the focus is set after the caller has
    // had its chance to show or embed the window. The edit is the timer's context: if it is
    // destroyed first, the call is dropped.
    QTimer::singleShot(0, w->Go_RzEdit1, [e = w->Go_RzEdit1] { e->setFocus(); });
    return w;
}

void TMain_GoGaek_Form::setComboIndex(QComboBox* combo, int index) {
    // Setting an item from code runs no change handler.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
}

// ---- lists ------------------------------------------------------------------------

void TMain_GoGaek_Form::cacheSlipPaint() {
    // Reads the colours and the closing date once per reload, because the paint hook needs them
    // for every cell. Slots 1 to 14 match slipColourIndex; no valid closing date leaves an empty
    // text, which marks no dated slip.
    for (int n = 1; n <= 14; ++n) slipColours_[n] = settings::slipListColour(n);
    const QDate closing = settings::closingDate();
    closingText_ = closing.isValid() ? closing.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void TMain_GoGaek_Form::RzBitBtn22_1Click() { hub::reloadSlipList(*DM1, hub::oldestFirst()); }

void TMain_GoGaek_Form::RzBitBtn22_1_JCHEClick() { hub::reloadAllSlips(*DM1, hub::oldestFirst()); }

void TMain_GoGaek_Form::btSaeBeClick() { hub::reloadLines(*DM1); }

// Drops the filter and lists the customers afresh. The filter box is reset without its handler,
// which would start a query of its own. Slip mode then reads the slips of the new current
// customer, customer mode recomputes the totals.
void TMain_GoGaek_Form::RzBitBtn8Click() {
    if (Main_Form) Main_Form->bt_TimeClick();
    hub::openAllCustomers(*DM1, option("P_GURAE_PRINT9").toInt());
    setComboIndex(Go_GuBun_RzComboBox1, 0);
    if (slipMode()) {
        RzPanel15->setText(hub::countText(go_->rowCount()));
        RzBitBtn22_1Click();
    } else {
        Go_Hap_Button1Click();
        L_GG_Count->setText(hub::countText(go_->rowCount()));
        RzPanel15->setText(hub::countText(go_->rowCount()));
    }
    // Moving is tried only on an open dataset, as the list may not have come open.
    if (go_->isOpen()) go_->first();
}

// Tolerates a hand-edited file: " 2 " gives 2, while "7", "abc" and an empty value give 0.
int TMain_GoGaek_Form::orderItemFromConfig() const {
    bool ok = false;
    const int item = configIni()
                         .readString(kProgramSection, kOrderKey, QStringLiteral("0"))
                         .trimmed()
                         .toInt(&ok);
    // Only 0..3 are ever written; anything else is read as 0.
    return ok && item >= 0 && item <= 3 ? item : 0;
}

// Builds the query from the kind box, the value box and the stored order. A box without a
// selection has index -1; it counts as the first kind or as no filter.
void TMain_GoGaek_Form::Go_GuBun_RzComboBox1Change() {
    const int kind = std::max(0, BuLu_RzComboBox1->currentIndex());
    const QString value =
        Go_GuBun_RzComboBox1->currentIndex() <= 0 ? QString() : Go_GuBun_RzComboBox1->currentText();
    const int order = orderItemFromConfig();
    // The order comes from the INI file, not from the box, and the box is made to show it. In slip
    // mode openHub may have preset a different item; from the first filtering on, the stored order
    // governs.
    setComboIndex(List_RzComboBox1, order);
    hub::openCustomerList(*DM1, hub::FilterKind(kind), value, order);
    if (slipMode()) {
        RzPanel15->setText(hub::countText(go_->rowCount()));
        RzBitBtn22_1Click();
    } else {
        const hub::ListTotals t = hub::listedCustomerTotals(*go_, false);
        writeTotals(go_->rowCount(), t.receivable, t.payable);
    }
}

void TMain_GoGaek_Form::Go_GuBun_RzComboBox1DropDown() {
    // The values are read from the database each time the box is opened, so new ones appear
    // without reopening the window. The blocker keeps the refill from being taken for a choice by
    // the user.
    const int kind = std::max(0, BuLu_RzComboBox1->currentIndex());
    const QString current = Go_GuBun_RzComboBox1->currentText();
    const QStringList items = hub::filterValues(*DM1->pFIBDatabase1, hub::FilterKind(kind));
    const QSignalBlocker block(Go_GuBun_RzComboBox1);
    Go_GuBun_RzComboBox1->clear();
    Go_GuBun_RzComboBox1->addItems(items);
    // Selects the former text wherever it now stands: an entry that moved from place 4 to 5 stays
    // chosen. If it is gone, indexOf gives -1 and the first entry is taken.
    Go_GuBun_RzComboBox1->setCurrentIndex(std::max(0, int(items.indexOf(current))));
}

void TMain_GoGaek_Form::List_RzComboBox1Change() {
    const int item = std::max(0, List_RzComboBox1->currentIndex());
    // Written before the list is queried again, because Go_GuBun_RzComboBox1Change takes the order
    // from the file. In the other sequence the list would show the previous order.
    configIni().writeString(kProgramSection, kOrderKey, QString::number(item));
    Go_GuBun_RzComboBox1Change();
}

void TMain_GoGaek_Form::BuLu_RzComboBox1Change() {
    // The old values belong to another kind and are removed. With the signal blocked the customer
    // list stays as it is until the user picks a value; the values themselves are fetched when the
    // box opens.
    const QSignalBlocker block(Go_GuBun_RzComboBox1);
    Go_GuBun_RzComboBox1->clear();
    Go_GuBun_RzComboBox1->addItem(hub::kAllRows);
    Go_GuBun_RzComboBox1->setCurrentIndex(0);
}

void TMain_GoGaek_Form::RzBitBtn8_1Click() {
    setComboIndex(Go_GuBun_RzComboBox1, 0);
    const int all = hub::countAllCustomers(*DM1->pFIBDatabase1);
    Go_Hap_Button1Click();
    // Set last on purpose: Go_Hap_Button1Click writes the number of listed customers to the same
    // panel, and this line replaces it with the number of all customers.
    RzPanel15->setText(hub::countText(all));
}

void TMain_GoGaek_Form::Go_Hap_Button1Click() {
    const hub::ListTotals t = hub::listedCustomerTotals(*go_, true);
    // An empty list writes zero to the amounts as well, whether or not their labels are shown, so
    // no total of an earlier list remains behind.
    if (t.count == 0) {
        for (QLabel* l : {L_GG_Count, RzPanel15, L_11, L_22, L_33}) l->setText(hub::countText(0));
        return;
    }
    writeTotals(t.count, t.receivable, t.payable);
}

void TMain_GoGaek_Form::writeTotals(int count, double receivable, double payable) {
    L_GG_Count->setText(hub::countText(count));
    RzPanel15->setText(hub::countText(count));
    // isHidden tells whether the label itself was hidden. isVisible would also be false on a page
    // not in front or in a window not yet shown, and the amounts would then be left out.
    if (!L_1->isHidden()) {
        L_11->setText(hub::totalText(receivable));
        L_22->setText(hub::totalText(payable));
        L_33->setText(hub::totalText(receivable + payable));
    }
}

void TMain_GoGaek_Form::showCount(int count, bool customerPane) {
    (customerPane ? L_GG_Count : RzPanel15)->setText(hub::countText(count));
}

void TMain_GoGaek_Form::RzBitBtn44Click() {
    // Toggles one of two panels, told apart by the button's caption that openHub sets. Both
    // buttons, RzBitBtn44 and RzBitBtn48, end up here.
    if (RzBitBtn44->text() == QStringLiteral("상세정보")) {
        const bool collapsed = RzSizePanel1->property("panelWidth").toInt() == kCollapsed;
        setPanelWidth(RzSizePanel1, collapsed ? kDetailWidth : kCollapsed);
        // collapsed describes the state before the click. A panel that was closed is open now and
        // is stored as "0"; one that was open is now closed and stored as "1".
        configIni().writeString(kProgramSection, QStringLiteral("고객상세정보"),
                                collapsed ? QStringLiteral("0") : QStringLiteral("1"));
    } else {
        const int width = RzSizePanel3->property("panelWidth").toInt();
        const bool collapsed = width == kCollapsed;
        // The list comes back as wide as it was, its filters whole.
        if (!collapsed) RzSizePanel3->setProperty("openWidth", width);
        // The width was noted above before setPanelWidth overwrites panelWidth. A list 255 wide is
        // closed with openWidth at 255 and comes back at 255. If no width was ever noted, the
        // property reads as 0 and kOpenerListWidth is used.
        const int open = RzSizePanel3->property("openWidth").toInt();
        setPanelWidth(RzSizePanel3, !collapsed          ? kCollapsed
                                    : open > kCollapsed ? open
                                                        : kOpenerListWidth);
        configIni().writeString(kProgramSection, QStringLiteral("전표작성정보"),
                                collapsed ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

// ---- search -----------------------------------------------------------------------

void TMain_GoGaek_Form::Go_RzEdit1ButtonClick() {
    // Cleared before the text is checked, so a rejected text does not leave the commands locked.
    // The timer is stopped as well: Enter pressed while a type-ahead search waits leads to one
    // search, not two.
    Search_Pending = 0;
    GG_Time->stop();
    if (!ui::acceptsText(Go_RzEdit1->text(), QStringLiteral("업체검색"))) return;
    if (Main_Form) Main_Form->bt_TimeClick();
    // The search moves the customer list and the slip list is read below: the
    // slip list is read once, not again for each move of the list.
    std::optional<db::Dataset::Hold> hold;
    // Setting "0" searches through a picker window, other values search the list directly. Only
    // the direct way holds the slip list, and the hold lasts until this method returns, past the
    // reload at its end.
    if (option("GG_JP_SEARCH_N") != QLatin1String("0")) {
        hold.emplace(*top_);
        Go_SearchClick();
    } else {
        QWidget* picker = openWindow(
            QStringLiteral("TGoGaek_Dong_Form"), this,
            {{QStringLiteral("text"), Go_RzEdit1->text()}, {QStringLiteral("jibGae"), true}});
        if (picker) {
            // The number of rows is looked at after the picker has been opened. With two or more
            // the user chooses in it; with one or none there is nothing to choose, and the picker
            // is deleted unseen because execModal does not get to handle it.
            if (go_->rowCount() > 1) {
                go_->first();
                ui::execModal(picker);
            } else {
                delete picker;
            }
        }
        Go_RzEdit1->clear();
    }
    if (slipMode()) {
        RzPanel15->setText(hub::countText(go_->rowCount()));
        RzBitBtn22_1Click();
    } else {
        Go_Hap_Button1Click();
        RzPanel15->setText(hub::countText(go_->rowCount()));
    }
}

void TMain_GoGaek_Form::Go_SearchClick() {
    hub::SearchColumns c;
    c.code = RzCheckBox2->isChecked();
    c.remarks = RzCheckBox5->isChecked();
    c.representative = RzCheckBox7->isChecked();
    c.tel = RzCheckBox3->isChecked();
    c.fax = RzCheckBox8->isChecked();
    c.mobile = RzCheckBox4->isChecked();
    c.memo = RzCheckBox6->isChecked();
    try {
        // The last argument is true for setting "1", the same value that lets Go_RzEdit1Change
        // search while typing.
        hub::searchCustomers(*go_, Go_RzEdit1->text(), c,
                             option("GG_JP_SEARCH_N") == QLatin1String("1"));
    } catch (...) {
        // After a failure the list is closed rather than left with a partial or former result. The
        // error ends here, so Go_RzEdit1ButtonClick goes on and refreshes the counts. It has to be
        // shown inside the catch block, where the exception is still the current one.
        go_->close();
        ui::showCurrentError();
    }
}

void TMain_GoGaek_Form::Go_RzEdit1Change() {
    // Searching while typing needs both a text that qualifies and setting "1"; otherwise the
    // search waits for Enter or the icon.
    if (!hub::typeAheadQualifies(Go_RzEdit1->text()) ||
        option("GG_JP_SEARCH_N") != QLatin1String("1"))
        return;
    GG_Time->setInterval(10);
    // Raised before the timer starts. Until the search has run, the current row still belongs to
    // the old list, and a change or delete command would hit the wrong customer.
    Search_Pending = 1;
    if (!GG_Time->isActive()) GG_Time->start();
}

void TMain_GoGaek_Form::GG_TimeTimer() { Go_RzEdit1ButtonClick(); }

void TMain_GoGaek_Form::GG_dbgdTitleClick(int column) {
    // One direction for every column, flipped before sorting. It starts as false, so the first
    // click on a title sorts ascending and the second descending, even if that second click is on
    // another column.
    customerSortAscending = !customerSortAscending;
    GG_dbgd->sortLocally(column, customerSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- small commands ----------------------------------------------------------------

void TMain_GoGaek_Form::takePreset(const ui::SlipNumberSearch& search) {
    // Runs a slip search by number on behalf of another screen. The caption has an extra dot while
    // the search runs and is put back afterwards. The emitted signal calls its slot directly, so
    // the search is finished before the last line.
    JP_Label->setText(QStringLiteral("전표번호검색."));
    RzEdit2->setText(search.number);
    // The slip search runs on Enter in the edit.
    emit RzEdit2->returnPressed();
    JP_Label->setText(QStringLiteral("전표번호검색"));
}

// Goes through the button instead of its handler, so nothing happens while the button is disabled.
void TMain_GoGaek_Form::takePreset(const ui::ListAllCustomers&) { ui_->RzBitBtn8->click(); }

void TMain_GoGaek_Form::DBGridEh1DblClick() {
    db::Dataset* messages = DM1->dataset(QStringLiteral("Temp_Message_Query1"));
    if (!messages->isOpen() || messages->isEmpty()) return;
    // Uses the slip number as the link between the two lists: the search below makes the slip the
    // current one, and RzBitBtn34Click then works on that row. The two calls cannot change places.
    RzEdit2->setText(messages->text(QStringLiteral("PANMAE_TOP_JUNPU_NAME")));
    RzBitBtn45Click();
    RzBitBtn34Click();
}

void TMain_GoGaek_Form::bt_HDPClick() {
    if (!go_->isOpen() || go_->isEmpty()) return;
    // The outside messaging program in mode 1 with the mobile number as stored,
    // started with an argument list; its result is not awaited, its start is.
    const QString program = ProgramFolder::path() + QStringLiteral("VU_VAD.exe");
    // A missing file and a failed start end in the same message. The test for the file comes
    // first, and the program is not started if it fails.
    if (!QFileInfo(program).isFile() ||
        !QProcess::startDetached(program,
                                 {QStringLiteral("1"), go_->text(QStringLiteral("HANDPHON"))},
                                 ProgramFolder::path()))
        ui::showStartFailure(QStringLiteral("문자/팩스 프로그램을 실행할 수 없습니다."),
                             QDir::toNativeSeparators(program));
}

void TMain_GoGaek_Form::bt_ParcelClick() {
    ui::execModal(openWindow(QStringLiteral("TPanMae_Parcel"), this));
}

void TMain_GoGaek_Form::bt_PalletClick() {
    if (!go_->isOpen() || go_->isEmpty()) return;
    // Qt does not support exceptions that leave a slot, so an error while the window opens or runs
    // is caught and shown here.
    try {
        ui::execModal(openWindow(newslip::kPalletWindow, this));
    } catch (...) {
        ui::showCurrentError();
    }
}

void TMain_GoGaek_Form::btTopListClick() {
    if (QWidget* w = openWindow(QStringLiteral("TPanMae_TopList_Form"), this,
                                {{QStringLiteral("preset"), QStringLiteral("today")}})) {
        ui::execModal(w);
    }
}

void TMain_GoGaek_Form::btSaeBuListClick() {
    // Both ends of the range are the session's working date, so the list starts with that single
    // day, which need not be today.
    if (QWidget* w = openWindow(QStringLiteral("TPanMae_SaeBuList_Form"), this,
                                {{QStringLiteral("dateFrom"), session().workingDate},
                                 {QStringLiteral("dateTo"), session().workingDate}})) {
        ui::execModal(w);
    }
}

void TMain_GoGaek_Form::RzBitBtn1Click() { payment::reloadMessageList(*DM1); }

void TMain_GoGaek_Form::RzBitBtn2Click() {
    if (Main_Form) Main_Form->bt_TimeClick();
    ui::execModal(openWindow(QStringLiteral("TGo_Search_Form"), this));
}

void TMain_GoGaek_Form::RzBitBtn33Click() {
    ui::execModal(openWindow(QStringLiteral("TMessage_Form"), this));
}

void TMain_GoGaek_Form::RzBitBtn16Click() {
    if (Main_Form) Main_Form->bt_TimeClick();
    newCustomer(this);
}

void TMain_GoGaek_Form::RzBitBtn17Click() {
    // A waiting search would exchange the current customer under the command, and the edit window
    // would open for someone else.
    if (Search_Pending == 1) return;
    if (Main_Form) Main_Form->bt_TimeClick();
    changeCustomer(this);
}

void TMain_GoGaek_Form::RzBitBtn47Click() {
    // Same guard as for changing, with more at stake: the row deleted would be the one current
    // before the search.
    if (Search_Pending == 1) return;
    if (Main_Form) Main_Form->bt_TimeClick();
    deleteCustomer(this);
}

void TMain_GoGaek_Form::runCommand(const QString& name, bool guarded) {
    // Runs a registered command by name. guarded adds the test for a waiting search; commands that
    // do not depend on the current customer can go without it. A name that is unknown or has no
    // function is passed over silently, and constFind keeps the lookup from adding an empty entry.
    if (guarded && Search_Pending == 1) return;
    const auto it = commands().constFind(name);
    if (it != commands().constEnd() && *it) (*it)(*this);
}

// ---- keys -------------------------------------------------------------------------

bool TMain_GoGaek_Form::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Keys of the window standing on its own. True means the key is used up. Nothing is taken
    // while a search waits, with a modifier or mouse button held, or while the panel of slip
    // buttons is disabled.
    if (Search_Pending == 1 || modifiers != Qt::NoModifier ||
        QApplication::mouseButtons() != Qt::NoButton || !pn_Right_bt->isEnabled())
        return false;
    switch (key) {
        case Qt::Key_F12:
            RzBitBtn3Click();
            return true;
        case Qt::Key_F11:
            // F11 is taken without any effect, so that it does not reach another handler.
            return true;
        case Qt::Key_F9:
            Go_RzEdit1->setFocus();
            return true;
        default:
            return runSlipKey(key);
    }
}

bool TMain_GoGaek_Form::forwardMainKey(int key, int modifiers) {
    // Keys while the panel is embedded. F9 works in both modes, the slip keys in slip mode only.
    // F11 and F12 are not taken here, unlike in FormKeyDown, and go on to the other handlers.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
    if (key == Qt::Key_F9) {
        Go_RzEdit1->setFocus();
        return true;
    }
    return slipMode() && runSlipKey(key);
}

// The slip keys the window's own key handling and the main window's forwarding share.
bool TMain_GoGaek_Form::runSlipKey(int key) {
    // Names the button behind each key, so a key is checked for availability like its button. The
    // table and the switch below belong together: a key missing here would run without that check.
    static const QHash<int, const char*> buttons{{Qt::Key_F6, "RzBitBtn38"},
                                                 {Qt::Key_F7, "RzBitBtn18"},
                                                 {Qt::Key_F5, "RzBitBtn10"},
                                                 {Qt::Key_F8, "RzBitBtn29"},
                                                 {Qt::Key_F10, "RzBitBtn28"}};
    // The key of a command that is not there yet is taken and does nothing.
    if (buttons.contains(key) && !commandAvailable(buttons.value(key))) return true;
    switch (key) {
        case Qt::Key_F6:
            RzBitBtn38Click();
            return true;
        case Qt::Key_F7:
            RzBitBtn18Click();
            return true;
        case Qt::Key_F5:
            RzBitBtn10Click();
            return true;
        case Qt::Key_F8:
            RzBitBtn29Click();
            return true;
        case Qt::Key_F10:
            RzBitBtn28Click();
            return true;
        default:
            return false;
    }
}

bool TMain_GoGaek_Form::eventFilter(QObject* watched, QEvent* event) {
    // The line edit would keep Ctrl+B (cursor back) from the main menu's
    // password command; the search box leaves it to the menu.
    if (watched == Go_RzEdit1 && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_B && key->modifiers() == Qt::ControlModifier) {
            // Two signals at once: the ignored event tells Qt that no widget claims the key, so
            // the menu shortcut gets it, and returning true keeps the line edit from claiming it
            // after all.
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == Go_RzEdit1 && key->key() == Qt::Key_Down &&
            key->modifiers() == Qt::NoModifier) {
            if (go_->isOpen() && go_->rowCount() >= 1) {
                // Down leaves the search box for the grid and moves on one row, so from the first
                // customer it lands on the second. With an empty list the key is still consumed
                // and the focus stays.
                go_->next();
                GG_dbgd->setFocus();
            }
            return true;
        }
        const int k = key->key();
        // Works because Qt numbers F1 to F12 without a gap. A key that is not used below continues
        // to the widget as usual.
        if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
            // Embedded, the keys follow the main window's forwarding; shown on
            // its own, the window's own key preview.
            const bool used = SUB_RzPanel1->parentWidget() == this
                                  ? FormKeyDown(k, key->modifiers())
                                  : forwardMainKey(k, int(key->modifiers()));
            if (used) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- data-module reactions --------------------------------------------------------

void TMain_GoGaek_Form::refreshCustomerLabels() {
    // Without an open list or a current row the labels are emptied, so no data of a former
    // customer remains visible. A field that the query does not deliver is shown as empty as well.
    const bool has = go_->isOpen() && !go_->isEmpty();
    for (const auto& [l, field] : customerLabels_) {
        const QString text = has && go_->hasField(field) ? go_->displayText(field) : QString();
        if (l) {
            l->setText(text);
        } else {
            // The panel lives in the main window while embedded: reach it directly.
            ui_->DB_G1_MEMOTOP->setPlainText(text);
        }
    }
    if (RzDBMemo1) RzDBMemo1->setPlainText(has ? go_->text(QStringLiteral("MEMOTOP")) : QString());
    const QString vat = has ? go_->text(QStringLiteral("JAMGO_1")).trimmed() : QString();
    // The match is made on the caption, so the texts of these radio buttons are data: they have to
    // equal what JAMGO_1 stores. Both groups, in the detail and summary panels, are handled in one
    // pass.
    for (QRadioButton* r : vatRadios_) r->setChecked(r->text() == vat);
}

void TMain_GoGaek_Form::customerRowChanged() {
    // The chosen customer read again: its receivable as shown now.
    ui::runGuarded([] { hub::rereadCurrentCustomer(*DM1); });
    refreshCustomerLabels();
    // What follows is for slip mode with the slips listed oldest first. There the newest slip
    // stands at the bottom, and last() below moves to it. While the data module is busy the
    // position is left alone.
    if (!go_->isOpen() || !top_->isOpen() || DM1->busy() || !hub::oldestFirst() || !slipMode()) return;
    // A customer still being entered is left out, as its row is not a stored one yet. The other
    // two colours are looked at only if the name has one.
    if (!go_->isEmpty() && go_->state() != db::Dataset::State::Insert) {
        const QString name = go_->text(QStringLiteral("GG_NAME_COLOR")).trimmed();
        if (!name.isEmpty()) {
            auto paint = [](QWidget* w, const QString& text) {
                const QColor c = settings::colourFromText(text.trimmed());
                // A text that names no colour leaves the widget as it is. Two palette roles are
                // set because labels draw with WindowText and the memo box with Text.
                if (!c.isValid()) return;
                QPalette p = w->palette();
                p.setColor(QPalette::WindowText, c);
                p.setColor(QPalette::Text, c);
                w->setPalette(p);
            };
            paint(RzDBLabel1, name);
            paint(RzDBLabel8, go_->text(QStringLiteral("GG_GITA_COLOR")));
            paint(RzDBMemo1, go_->text(QStringLiteral("GG_MEMO_COLOR")));
        }
    }
    top_->last();
}

void TMain_GoGaek_Form::slipRowChanged() {
    if (!slipMode() || !go_->isOpen() || !top_->isOpen()) return;
    // The kind is compared with the blank it is stored with; "메모" without it would not match.
    const bool memo =
        !top_->isEmpty() && top_->text(QStringLiteral("JUNPU_GUBUN_S")) == QStringLiteral("메 모");
    if (memo) {
        pn_Memo->setFixedWidth(kMemoWidth);
        // Labels that carry a property "field" are filled with that column, others are plain
        // captions and left alone. A further value in the memo panel needs only a label with this
        // property in the form.
        for (QLabel* l : pn_Memo->findChildren<QLabel*>()) {
            const QString field = l->property("field").toString();
            if (!field.isEmpty()) l->setText(top_->displayText(field));
        }
    }
    pn_Memo->setVisible(memo);
}

void TMain_GoGaek_Form::RzBitBtn5Click() {
    // The list holds every row it fetched: exporting needs no further fetch.
    if (!go_->isOpen() || go_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."), QStringLiteral("엑셀불가"));
        return;
    }
    ui::Grid_To_Excel(GG_dbgd);
}

// ---- closing ----------------------------------------------------------------------

void TMain_GoGaek_Form::RzBitBtn3Click() { TMain_Form::closeSubScreen(this); }

// The height at which six lines fit, including the header and the horizontal scroll bar whether it
// is shown or not. With rows of 24, a header of 28, a bar of 17, frames of 1 and no margins: 144 +
// 28 + 17 + 2 + 2 + 0 + 4 = 197. openHub does not let the line panel start lower than this.
int TMain_GoGaek_Form::linePanelFloor() const {
    QTableView* v = SB_dbgd->view();
    const int margins = RzSizePanel2->layout()
                            ? RzSizePanel2->layout()->contentsMargins().top() +
                                  RzSizePanel2->layout()->contentsMargins().bottom()
                            : 0;
    const int header = std::max(v->horizontalHeader()->sizeHint().height(),
                                v->horizontalHeader()->minimumHeight());
    const int bar = std::max(v->horizontalScrollBar()->sizeHint().height(),
                             v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v));
    return 6 * v->verticalHeader()->defaultSectionSize() + header + bar + 2 * v->frameWidth() +
           2 * RzSizePanel2->frameWidth() + margins + 4;
}

bool TMain_GoGaek_Form::FormCloseQuery() {
    // Runs on every close, before the window is deleted. The name of the open screen is cleared,
    // and in slip mode the height of the line panel is stored under the key that openHub reads at
    // the next opening. It returns true in all cases, so closing is not refused here.
    ui::releaseSubScreen(this);
    Sub_Screen_Name.clear();
    // Only slip mode shows the line panel; customer mode's hidden one has no height to keep.
    if (slipMode())
        configIni().writeInteger(QStringLiteral("Main_Form_TOP"), QStringLiteral("TOP_Height"),
                                 RzSizePanel2->height());
    return true;
}

void TMain_GoGaek_Form::closeEvent(QCloseEvent* event) {
    // Accepting the event deletes the window, since WA_DeleteOnClose is set. The destructor then
    // saves the grid layouts and withdraws the callbacks.
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

}  // namespace vimbo::customers
