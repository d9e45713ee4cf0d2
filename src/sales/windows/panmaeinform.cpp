#include "sales/windows/panmaeinform.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <algorithm>

#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/inifile.h"
#include "core/builtinsettings.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/availability.h"
#include "core/ui/captions.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/theme.h"
#include "core/ui/windowregistry.h"
#include "customers/customerhub.h"
#include "platform/platform.h"
#include "customers/windows/formkit.h"
#include "customers/hubqueries.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/slipconflict.h"
#include "products/productpicks.h"
#include "products/windows/jaepumform.h"
#include "products/windows/productdialogs.h"
#include "products/windows/productpickers.h"
#include "sales/editorlines.h"
#include "sales/linesave.h"
#include "sales/stockrecheck.h"
#include "sales/pricechoice.h"
#include "sales/slipclose.h"
#include "sales/windows/panmaeindangaform.h"
#include "sales/salerules.h"
#include "signin/windows/radiogroup.h"
#include "ui_panmaeinform.h"

namespace vimbo::sales {

namespace newslip = customers::newslip;
using customers::Main_GoGaek_Form;
using customers::TMain_GoGaek_Form;

const QString TPanMae_IN_Form::kCaption = QStringLiteral("판매전표 작성");
const QString TPanMae_IN_Form::kFormName = QStringLiteral("PanMae_IN_Form");
const QString TPanMae_IN_Form::kEdited = QStringLiteral("수정...");
const QString TPanMae_IN_Form::kInsertCaption = QStringLiteral("삽입저장");
const QString TPanMae_IN_Form::kInserting = QStringLiteral("삽입저장...");

namespace {

QPointer<TPanMae_IN_Form> g_editor;

const QString kKey = QStringLiteral("PANMAE_TOP_COUNT");
const QString kWritingName = QStringLiteral("전표작성중..");
const QString kPrintSection = QStringLiteral("프로그램정보");
const QString kPrintKey = QStringLiteral("전표작성인쇄종류");
// Delphi's clWindow-like input panel colour the small buttons take.
const QString kNoLines = QStringLiteral("자료입력요망");
// The line history of the current line's product.
const QString kLineHistory = QStringLiteral("TPanMae_SaeBuList_2_Form");

IniFile configIni() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); }

bool plainKey(Qt::KeyboardModifiers m) {
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

QString errorText(const std::exception& e) {
    if (auto* v = dynamic_cast<const vimbo::Error*>(&e)) return v->userMessage();
    return QString::fromUtf8(e.what());
}

void setEditText(QLineEdit* e, const QString& text) {
    if (e->text() != text) e->setText(text);
}

QString numberText(double v, bool whole) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    QString s = c.toString(v, 'f', whole ? 0 : 2);
    if (!whole && s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

bool isAdministrator() { return Main_Form ? Main_Form->administrator() : session().administrator; }

}  // namespace

TPanMae_IN_Form* saleEditor() { return g_editor.data(); }

double numberOf(const QLineEdit* edit) {
    QString t = edit->text();
    t.remove(QLatin1Char(','));
    return t.trimmed().toDouble();
}

void setNumber(QLineEdit* edit, double value, bool whole) {
    setEditText(edit, numberText(value, whole));
}

// ---- creation -----------------------------------------------------------------------

TPanMae_IN_Form::TPanMae_IN_Form(QWidget* parent) : QDialog(parent), ui(new Ui::PanMae_IN_Form) {
    ui->setupUi(this);
    setObjectName(kFormName);
    setWindowTitle(kCaption);
    g_editor = this;
    top_ = DM1->dataset(QStringLiteral("PanTop_Query1"));
    lines_ = DM1->dataset(QStringLiteral("SaeBu_Query1"));
    go_ = DM1->dataset(QStringLiteral("Go_Query1"));

    topBinder_ = new customers::FieldBinder(top_, this);
    topBinder_->bindDate(ui->RzDBDateTimeEdit1, QStringLiteral("PANMAEDATE"));
    topBinder_->bindCombo(ui->RzDBComboBox1, QStringLiteral("TOP_CHAMGO_GUBUN_S"));
    topBinder_->bindText(ui->RzDBEdit3, QStringLiteral("GITANAME2"));
    topBinder_->bindText(ui->RzDBEdit4, QStringLiteral("PANMAE_TOP_JUNPU_NAME"));
    topBinder_->bindText(ui->RzDBEdit12, QStringLiteral("TOP_SG_SERIALNUM"));
    const QString money = QStringLiteral("#,##0");
    topBinder_->bindNumber(ui->RzDBEdit5, QStringLiteral("TOPGITAN2"), money);
    topBinder_->bindNumber(ui->RzDBEdit6, QStringLiteral("TOPGITAN1"), money);
    topBinder_->bindNumber(ui->RzDBEdit7, QStringLiteral("PANMAEPAY"), money);
    topBinder_->bindNumber(ui->RzDBEdit8, QStringLiteral("TOPGITAN3"), money);
    topBinder_->bindNumber(ui->RzDBEdit9, QStringLiteral("IBGUM_PAY1"), money);
    topBinder_->bindNumber(ui->RzDBEdit10, QStringLiteral("T28N1"), money);
    topBinder_->bindNumber(ui->RzDBEdit11, QStringLiteral("DC_COUNT"), QStringLiteral("#,##0.##"));
    goBinder_ = new customers::FieldBinder(go_, this);
    goBinder_->bindMemo(ui->RzDBMemo3, QStringLiteral("MEMOTOP"));
    goBinder_->bindCheck(ui->RzDBCheckBox1, QStringLiteral("MISU_PRINT"), QStringLiteral("True"),
                         QStringLiteral("False"));
    goBinder_->bindCheck(ui->RzDBCheckBox2, QStringLiteral("DATE_PRINT"), QStringLiteral("True"),
                         QStringLiteral("False"));
    connect(go_, &db::Dataset::currentChanged, this, &TPanMae_IN_Form::showCustomer);

    // Input row: kinds, limits cut to the line columns' cp949 widths.
    ui->SaeBu_GuBun_RzComboBox1->addItems({QStringLiteral("매출"), QStringLiteral("반입")});
    ui->SaeBu_GuBun_RzComboBox1->setCurrentIndex(0);
    ui->SaeBu_GuBun_RzComboBox1->setFocusPolicy(Qt::ClickFocus);
    const struct {
        QLineEdit* edit;
        int chars;
        const char* column;
    } limits[] = {{ui->RzEdit2, 38, "S_JAEPUM_NAME"}, {ui->RzEdit3, 38, "S_GUGAEK"},
                  {ui->eDanWi, 30, "S_DANWI"},        {ui->eJaJaeNO, 30, "S_COLOR"},
                  {ui->eBigo, 150, "S_BIGO"}};
    for (const auto& l : limits) {
        l.edit->setMaxLength(l.chars);
        const int bytes = lines_->fieldWidth(QString::fromLatin1(l.column));
        if (bytes <= 0) continue;
        QLineEdit* e = l.edit;
        connect(e, &QLineEdit::textChanged, this, [e, bytes](const QString& t) {
            const QString cut = codec::cutToBytes(t, bytes);
            if (cut != t) e->setText(cut);
        });
    }
    for (QLineEdit* e : {ui->CurrencyEdit3, ui->CurrencyEdit2, ui->CurrencyEdit4, ui->JR_ne})
        connect(e, &QLineEdit::textChanged, this, [this, e] { liveChange(e); });
    for (QLineEdit* w : {ui->eBigo_Name, ui->JR_ne, ui->GG_ne, ui->RzNumericEdit2}) w->hide();
    for (QLineEdit* e : {ui->RzNumericEdit1, ui->RzNumericEdit3, ui->RzNumericEdit2})
        e->setReadOnly(true);

    // Grids.
    lines_->setDisplayFormat(QStringLiteral("SURANG"), QStringLiteral("#,##0.##"));
    ui->SB_dbgd->setColumns(
        {QStringLiteral("PANMAE_NO"), QStringLiteral("S_JAEPUM_NAME"), QStringLiteral("S_GUGAEK"),
         QStringLiteral("SURANG"), QStringLiteral("S_DANWI"), QStringLiteral("DANGA"),
         QStringLiteral("PANMAEPAY"), QStringLiteral("SB_VAT__PAY"), QStringLiteral("S_COLOR"),
         QStringLiteral("S_BIGO"), QStringLiteral("S_BOGUANWICHI"), QStringLiteral("S_JAEPUMCODE"),
         QStringLiteral("SAEBU_GIBUN_NAME"), QStringLiteral("MAECHUL_MAEIB_HAP_SURANG"),
         QStringLiteral("MAECHUL_MAEIB_HAP"), QStringLiteral("DATA_EDIT_GUBUN"),
         QStringLiteral("DATA_EDIT_DATE")},
        {QStringLiteral("No"), QStringLiteral("품명"), QStringLiteral("규격"),
         QStringLiteral("수량"), QStringLiteral("단위"), QStringLiteral("단가"),
         QStringLiteral("금액"), QStringLiteral("세액"), QStringLiteral("자재번호"),
         QStringLiteral("비고"), QStringLiteral("보관위치"), QStringLiteral("품명-바코드"),
         QStringLiteral("구분"), QStringLiteral("실수량"), QStringLiteral("실금액"),
         QStringLiteral("자료_구분"), QStringLiteral("자료수정일")});
    ui->SB_dbgd->setDataSource(lines_);
    ui->JP_DB_1->setColumns(
        {QStringLiteral("JAEPUMNAME"), QStringLiteral("GUGAEK"), QStringLiteral("JAEPUMCODE"),
         QStringLiteral("COLOR"), QStringLiteral("DANWI"), QStringLiteral("BOGUANWICHI"),
         QStringLiteral("JAEGUBUNK2_S"), QStringLiteral("HEUNJAEGO"), QStringLiteral("ANJUNGJAEGO"),
         QStringLiteral("BUJOKJAEGO"), QStringLiteral("MAECHULDANGA"), QStringLiteral("SOBIJAGA"),
         QStringLiteral("PANMAEPAY1"), QStringLiteral("PANMAEPAY2"), QStringLiteral("PANMAEPAY3"),
         QStringLiteral("MAEIBDANGA"), QStringLiteral("JAE_IBGO_DATE"),
         QStringLiteral("JAE_CHULGO_DATE"), QStringLiteral("JAEGOJASAN"),
         QStringLiteral("JAEGUBUNK1_S"), QStringLiteral("JAE_STOP"),
         QStringLiteral("DATA_EDIT_GUBUN"), QStringLiteral("DATA_EDIT_DATE")},
        {QStringLiteral("품명"), QStringLiteral("규격"), QStringLiteral("바코드"),
         QStringLiteral("자재번호"), QStringLiteral("단위"), QStringLiteral("보관위치"),
         QStringLiteral("주구입처"), QStringLiteral("현재고"), QStringLiteral("안전재고"),
         QStringLiteral("부족재고"), QStringLiteral("매출단가"), QStringLiteral("소매단가"),
         QStringLiteral("A_단가"), QStringLiteral("B_단가"), QStringLiteral("C_단가"),
         QStringLiteral("매입단가"), QStringLiteral("마지막구매일자"),
         QStringLiteral("마지막판매일자"), QStringLiteral("재고자산"), QStringLiteral("품목분류"),
         QStringLiteral("사용여부"), QStringLiteral("자료_구분"), QStringLiteral("자료수정일")});
    ui->JP_DB_1->setDataSource(DM1->dataset(QStringLiteral("Jae_Q1")));

    // Buttons.
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn1Click);
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn2Click);
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn3Click);
    connect(ui->RzBitBtn4, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn4Click);
    connect(ui->RzBitBtn5, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn5Click);
    connect(ui->RzBitBtn6, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn6Click);
    connect(ui->RzBitBtn9, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn9Click);
    connect(ui->RzBitBtn11, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn11Click);
    connect(ui->A_RzBitBtn11, &QPushButton::clicked, this, &TPanMae_IN_Form::A_RzBitBtn11Click);
    connect(ui->RzBitBtn12, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn12Click);
    connect(ui->RzBitBtn16, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn16Click);
    connect(ui->RzBitBtn21, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn21Click);
    connect(ui->RzBitBtn22, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn22Click);
    connect(ui->bt_HDP, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_HDPClick);
    connect(ui->Label19, &QPushButton::clicked, this, &TPanMae_IN_Form::Label19Click);
    connect(ui->Caption_List_Button1, &QPushButton::clicked, this,
            &TPanMae_IN_Form::Caption_List_Button1Click);
    for (QRadioButton* r : ui->RzComboBox1->items())
        connect(r, &QRadioButton::clicked, this, &TPanMae_IN_Form::RzComboBox1Click);
    for (QRadioButton* r : ui->RzRadioGroup1->items())
        connect(r, &QRadioButton::clicked, this, &TPanMae_IN_Form::RzRadioGroup1Click);
    connect(ui->RzDBComboBox1, &customers::DropDownComboBox::dropDown, this,
            &TPanMae_IN_Form::RzDBComboBox1DropDown);
    connect(ui->RzDBMemo3, &QPlainTextEdit::textChanged, this, &TPanMae_IN_Form::RzDBMemo3Change);
    connect(ui->cbPrint_Miri, &QCheckBox::clicked, this, &TPanMae_IN_Form::cbPrint_MiriClick);
    // Hover: the top panel's close and new-slip buttons bold, the others blue and bold.
    for (QPushButton* b : findChildren<QPushButton*>())
        customers::installHoverEmphasis(b, b != ui->RzBitBtn6 && b != ui->RzBitBtn4);

    connect(ui->bt_Up, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_UpClick);
    connect(ui->bt_Down, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_DownClick);
    connect(ui->bt_Insert, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_InsertClick);
    connect(ui->bt_JaePum, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_JaePumClick);
    connect(ui->RzBitBtn10, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn10Click);
    connect(ui->RzBitBtn13, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn13Click);
    connect(ui->RzBitBtn7, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn7Click);
    connect(ui->bt_Excel, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_ExcelClick);
    connect(ui->SB_dbgd, &ui::TkccxGrid::doubleClicked, this, &TPanMae_IN_Form::SB_dbgdDblClick);
    offerRegisteredWindows();
    if (builtinSetting(QStringLiteral("INSTALL_BUILTIN_STATEMENT")).trimmed() ==
        QLatin1String("1")) {
        bt_GuRaePRK = new QPushButton(QStringLiteral("거래명세서인쇄"), ui->RzPanel1);
        bt_GuRaePRK->setObjectName(QStringLiteral("bt_GuRaePRK"));
        bt_GuRaePRK->setAutoDefault(false);
        ui->hl1->insertWidget(ui->hl1->indexOf(ui->RzBitBtn9) + 1, bt_GuRaePRK);
        connect(bt_GuRaePRK, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_GuRaePRKClick);
        ui::offerIfRegistered(bt_GuRaePRK, {QStringLiteral("TGuRaePRKForm")});
    }
    buildProductPanel();

    // The window's keys come first, wherever the focus is; Enter and focus
    // in the input row are handled per field.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    ui->RzDBDateTimeEdit1->calendarWidget()->installEventFilter(this);
    FormCreate();
}

TPanMae_IN_Form::~TPanMae_IN_Form() {
    ui::Grid_Layout_Save(this);
    if (g_editor == this) g_editor = nullptr;
    delete ui;
}

void TPanMae_IN_Form::FormCreate() {
    ui::Grid_Layout_Load(this);
    ui->JP_DB_1->view()->horizontalHeader()->setFixedHeight(14);
    // Branches invoiced with their head office get no invoice of their own here.
    if (settings::option(QStringLiteral("P_GITA_15")) == QLatin1String("2") && go_->isOpen() &&
        !go_->isEmpty() && go_->integer(QStringLiteral("GG_SG_GG_N")) == 2)
        ui->RzBitBtn10->hide();
    ui::Form_Theme_Set(this);
    const QColor panel = ui->RzPanel11->palette().color(QPalette::Window);
    for (QPushButton* b : {ui->bt_HDP, ui->Label19, ui->RzBitBtn11, ui->bt_Insert, ui->RzBitBtn7,
                           ui->bt_Up, ui->bt_Down, ui->bt_JaePum}) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, panel);
        b->setPalette(p);
    }
    ui->cbPrint_Miri->setChecked(
        !configIni().readString(QStringLiteral("GuRae"), QStringLiteral("MiRi")).isEmpty());
    if (Main_Form)
        if (auto* e = Main_Form->findChild<QLineEdit*>(QStringLiteral("e_TOP")))
            e->setText(newslip::kEditorShowing);
    if (db::Dataset* parts = DM1->dataset(QStringLiteral("JP_M_Q"))) parts->close();
    ui->cb_PRT_TIME->setChecked(TDM1::ExeIni_Read(QStringLiteral("미리보기"),
                                                  QStringLiteral("출력일자인쇄")) ==
                                QLatin1String("OK"));
    Caption_List_Button1Click();
    int kind = configIni().readString(kPrintSection, kPrintKey, QStringLiteral("0")).toInt();
    if (kind < 0 || kind > 4) kind = 0;
    ui->RzRadioGroup1->setItemIndex(kind);

    const bool categories = settings::slipCategoriesOffered();
    ui->Top_BuLu_1->setVisible(categories);
    ui->RzDBComboBox1->setVisible(categories);
    ui->RzBitBtn11->setVisible(categories);
    if (categories) loadCategories();

    const bool amountEditable = settings::option(QStringLiteral("P_PAN_HAP")) != QLatin1String("1");
    ui->CurrencyEdit4->setEnabled(amountEditable);
    ui->CurrencyEdit4->setReadOnly(!amountEditable);

    const bool hasCustomer = go_->isOpen() && !go_->isEmpty();
    if (hasCustomer && isStockKeepingCustomer(go_->integer(QStringLiteral("GOGAEKCOUNT")),
                                              go_->text(QStringLiteral("GOGAEKNAME")))) {
        ui->eDanWi->setEnabled(false);
        ui->CurrencyEdit2->setEnabled(false);
        ui->CurrencyEdit4->setEnabled(false);
    }
    // Payment waits for its window.
    ui::offerIfRegistered(ui->RzBitBtn12, {newslip::kCollectionWindow});

    for (int column : {1, 3, 5}) ui->gl6->setColumnStretch(column, 1);
    // The whole slip number ("yymmdd-key") stays readable.
    ui->RzDBEdit4->setMinimumWidth(
        ui->RzDBEdit4->fontMetrics().horizontalAdvance(QStringLiteral("000000-0000000")) + 16);
    ui->SB_dbgd->setFixedHeight(260);
    resize(1024, 769);
    if (variant_) {
        // A hidden panel chosen on this PC stays hidden.
        const bool hidden =
            TDM1::ExeIni_Read(kVariantSection, QStringLiteral("상품정보숨김")) == QLatin1String("1");
        pn_JP->setVisible(!hidden);
        resize(hidden ? 1059 : 1505, 769);
        showProductPanel();
    }
    showCustomer();
    RzBitBtn5Click();
}

void TPanMae_IN_Form::FormShow() {
    // Closed periods are not offered; a date already stored is left as it is.
    earliest_ = earliestSlipDate(settings::closingDate());
    QCalendarWidget* cal = ui->RzDBDateTimeEdit1->calendarWidget();
    {
        // The calendar's own clamp must not reach the date edit.
        const QSignalBlocker quietCalendar(cal);
        const QSignalBlocker quietEdit(ui->RzDBDateTimeEdit1);
        cal->setMinimumDate(earliest_.isValid() ? earliest_ : QDate(1900, 1, 1));
    }
    topBinder_->refresh();
    goBinder_->refresh();
    showCustomer();
}

void TPanMae_IN_Form::showEvent(QShowEvent* event) {
    checked_ = false;
    FormShow();
    QDialog::showEvent(event);
}

void TPanMae_IN_Form::showCustomer() {
    const bool row = go_->isOpen() && !go_->isEmpty();
    const struct {
        QLabel* label;
        const char* field;
    } shown[] = {{ui->RzDBLabel19, "GOGAEKNAME"},        {ui->Go_SAUP_GOGAEKNAME, "SAUP_GOGAEKNAME"},
                 {ui->Go_Tel1, "TEL1"},                   {ui->Go_HandPhon, "HANDPHON"},
                 {ui->Go_FAX, "FAX"},                     {ui->Go_Gita1, "GITA1"},
                 {ui->Go_GOGAEKDATE, "GOGAEKDATE"},       {ui->Go_GO_JIYEG_S, "GO_JIYEG_S"},
                 {ui->Go_GOGUBUN_S, "GOGUBUN_S"},         {ui->Go_DAMDANGNAME_S, "DAMDANGNAME_S"},
                 {ui->Go_TEL2_NO, "TEL2_NO"}};
    for (const auto& s : shown) {
        const QString f = QString::fromLatin1(s.field);
        s.label->setText(row && go_->hasField(f) ? go_->displayText(f) : QString());
    }
}

void TPanMae_IN_Form::loadCategories() {
    const QString current = top_->isOpen() && !top_->isEmpty()
                                ? top_->text(QStringLiteral("TOP_CHAMGO_GUBUN_S"))
                                : QString();
    QStringList names;
    for (const db::Row& r : DM1->pFIBDatabase1
                                ->select(QStringLiteral("SELECT GUBUN2_NAME FROM PANMAETOP_GUBUN2 "
                                                        "ORDER BY GUBUN_COUNT2"))
                                .rows)
        names << r.at(0).toString();
    const QSignalBlocker block(ui->RzDBComboBox1);
    ui->RzDBComboBox1->clear();
    ui->RzDBComboBox1->addItems(names);
    ui->RzDBComboBox1->setCurrentIndex(ui->RzDBComboBox1->findText(current));
}

// ---- actions at the window's edge -------------------------------------------------

template <class F>
void TPanMae_IN_Form::guard(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        if (top_->isOpen() && top_->editing()) top_->cancel();
        ui::showMessage(errorText(e), ui::Icon::Error);
    }
}

int TPanMae_IN_Form::slipKey() const {
    return top_->isOpen() && !top_->isEmpty() ? top_->integer(kKey) : 0;
}

bool TPanMae_IN_Form::hasLines() const {
    const int key = slipKey();
    return key != 0 && slipLineCount(*DM1->pFIBDatabase1, key) > 0;
}

void TPanMae_IN_Form::recomputeBalance() { customers::hub::recomputeCurrentBalance(*DM1); }

void TPanMae_IN_Form::rereadHeader() {
    if (top_->isOpen() && !top_->isEmpty() && !top_->editing()) top_->refreshRow();
    topBinder_->refresh();
}

// ---- input row ------------------------------------------------------------------------

void TPanMae_IN_Form::RzBitBtn1Click() {
    emit appendSaveRequested();
    // The insert command marks its run in its own caption.
    saveLine(ui->bt_Insert->text() == kInserting ? LineAction::Insert : LineAction::Append);
}
void TPanMae_IN_Form::RzBitBtn2Click() { saveLine(LineAction::Modify); }
void TPanMae_IN_Form::RzBitBtn3Click() { saveLine(LineAction::Delete); }

LineInput TPanMae_IN_Form::inputRow() const {
    LineInput in;
    in.name = ui->RzEdit2->text();
    in.spec = ui->RzEdit3->text();
    in.unit = ui->eDanWi->text();
    in.materialNo = ui->eJaJaeNO->text();
    in.remark = ui->eBigo->text();
    in.roomName = ui->eBigo_Name->text();
    in.quantity = numberOf(ui->CurrencyEdit3);
    in.price = numberOf(ui->CurrencyEdit2);
    in.amount = numberOf(ui->CurrencyEdit4);
    in.weight = numberOf(ui->JR_ne);
    in.priceEnabled = ui->CurrencyEdit2->isEnabled();
    in.kind = ui->SaeBu_GuBun_RzComboBox1->currentText();
    return in;
}

bool TPanMae_IN_Form::slipStillThere() {
    customers::hub::SlipConflict r;
    if (Main_GoGaek_Form) {
        r = Main_GoGaek_Form->bt_Top_BiGoClick();
    } else {
        r = customers::hub::checkSlipConflict(*DM1, customers::hub::oldestFirst());
        if (r == customers::hub::SlipConflict::SlipGone)
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
        else if (r == customers::hub::SlipConflict::LineGone)
            ui::showMessage(customers::hub::kLineGoneMessage, customers::hub::kConflictTitle);
    }
    return r != customers::hub::SlipConflict::SlipGone &&
           r != customers::hub::SlipConflict::LineGone;
}

void TPanMae_IN_Form::reopenProduct(int productKey) {
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (!jae) return;
    DM1->Open_Select(jae, QStringLiteral("JaePum"), QStringLiteral("*"),
                     QStringLiteral("(JaePumcount = :A_J1)"), QString(),
                     QStringLiteral("JAEPUMNAME,GUGAEK,JAEGUBUNK1"), 0,
                     {{QStringLiteral("A_J1"), productKey}});
}

bool TPanMae_IN_Form::saveLine(LineAction action) {
    try {
        if (Main_Form) Main_Form->bt_TimeClick();
        ui->lb_1->setText(kEdited);
        LineSave save;
        save.action = action;
        save.headerKey = slipKey();
        if (save.headerKey == 0) return false;
        const bool onLine = action == LineAction::Modify || action == LineAction::Delete;
        if (onLine && (!lines_->isOpen() || lines_->isEmpty())) {
            if (action == LineAction::Delete) RzBitBtn5Click();
            return false;
        }
        if (action != LineAction::Delete) {
            const LineCheck chk =
                checkLineInput(inputRow(), settings::option(QStringLiteral("P_PAN_HAP")));
            if (chk.refusal == LineCheck::Refusal::NegativePrice) {
                QApplication::beep();
                ui::showMessage(chk.message, chk.title);
                ui->CurrencyEdit2->setFocus();
                return false;
            }
            settingRow_ = true;
            if (chk.kindSwitched) {
                QApplication::beep();
                ui::showMessage(chk.message, chk.title);
                ui->SaeBu_GuBun_RzComboBox1->setCurrentText(chk.line.kind);
                setNumber(ui->CurrencyEdit3, chk.line.quantity);
            }
            if (chk.line.spec != ui->RzEdit3->text()) ui->RzEdit3->setText(chk.line.spec);
            settingRow_ = false;
            if (chk.refusal == LineCheck::Refusal::EmptyName) {
                ui::showMessage(QStringLiteral("품명을 입력하세요."), QStringLiteral("자료입력"));
                if (ui->RzBitBtn1->isEnabled()) ui->RzEdit2->setFocus();
                return false;
            }
            settingRow_ = true;
            setNumber(ui->CurrencyEdit2, chk.line.price);
            setNumber(ui->CurrencyEdit4, chk.line.amount, true);
            settingRow_ = false;
            save.line = chk.line;
            if ((action == LineAction::Append || action == LineAction::Insert) && go_->isOpen() &&
                !go_->isEmpty()) {
                const double signedAmount =
                    chk.line.kind == kReturnKind ? -chk.line.amount : chk.line.amount;
                const QString warning = creditLimitWarning(
                    go_->value(QStringLiteral("TOTALMISUPAY")).toDouble(),
                    go_->value(QStringLiteral("TOTAL_YEISIN_PAY")).toDouble(), signedAmount);
                if (!warning.isEmpty()) ui::showMessage(warning, ui::Icon::Warning);
            }
        }
        const int row = lines_->isOpen() ? lines_->recNo() : -1;
        const bool onRow = lines_->isOpen() && !lines_->isEmpty();
        if (onLine || (action == LineAction::Insert && onRow))
            save.lineKey = lines_->integer(QStringLiteral("PANMAE_COUNT"));
        if (!slipStillThere()) return false;
        save.header = money::HeaderValues::fromDataset(*top_);
        const LineSaveResult r = saveSaleLine(*DM1->pFIBDatabase1, save);
        if (r.status == LineSaveResult::Status::SlipGone) {
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            return false;
        }
        if (r.status == LineSaveResult::Status::LineGone) {
            ui::showMessage(customers::hub::kLineGoneMessage, customers::hub::kConflictTitle);
            RzBitBtn22Click();
            return false;
        }
        // Committed: the datasets read what the save wrote.
        money::applyTotals(*top_, save.headerKey, r.totals);
        topBinder_->refresh();
        if (lines_->isOpen()) lines_->close();
        lines_->open();
        if (action == LineAction::Modify)
            lines_->locate(QStringLiteral("PANMAE_COUNT"), r.lineKey);
        else if (action == LineAction::Append)
            lines_->last();
        else if (action == LineAction::Insert)
            lines_->locate(QStringLiteral("PANMAE_COUNT"), r.lineKey);
        else if (!lines_->isEmpty())  // the line after the deleted one
            lines_->moveTo(std::min(row, lines_->rowCount() - 1));
        if (action != LineAction::Delete) reopenProduct(r.productKey);
        RzBitBtn5Click();
        if (action != LineAction::Delete && ui->RzBitBtn1->isEnabled()) ui->RzEdit2->setFocus();
        return true;
    } catch (const std::exception& e) {
        // Nothing was stored; the row keeps what was typed.
        settingRow_ = false;
        ui::showMessage(errorText(e), ui::Icon::Error);
        return false;
    }
}
// ---- product and price choice ----------------------------------------------------------

PriceContext TPanMae_IN_Form::priceContext(bool quantityPath) const {
    PriceContext ctx;
    ctx.gugaekChoice = settings::option(QStringLiteral("P_GuGaek5"));
    ctx.initialChoice = settings::option(QStringLiteral("CON_S_3"));
    ctx.quantityPath = quantityPath;
    if (go_->isOpen() && !go_->isEmpty()) {
        ctx.customerKey = go_->integer(QStringLiteral("GOGAEKCOUNT"));
        ctx.level = go_->text(QStringLiteral("DANGACHACK_NAME"));
        ctx.discount = go_->value(QStringLiteral("DAMDANGHAISA")).toDouble();
    }
    return ctx;
}

void TPanMae_IN_Form::showPrice(const PriceProposal& p) {
    if (!p.lookedUp) return;
    ui->Label19->setText(p.initialPrice ? kInitialPriceCaption : kPriceCaption);
    QPalette pal = ui->Label19->palette();
    pal.setColor(QPalette::ButtonText, p.initialPrice ? QColor(Qt::blue)
                                                      : palette().color(QPalette::ButtonText));
    ui->Label19->setPalette(pal);
    ui->Label17->setText(p.specCaption);
}

void TPanMae_IN_Form::fillSpec(const ProductValues& product) {
    if (settings::option(QStringLiteral("P_GuGaek5")) == QLatin1String("2")) {
        ui->RzEdit3->clear();
        ui->RzEdit3->setFocus();
        return;
    }
    ui->RzEdit3->setText(product.value(QStringLiteral("GUGAEK")).toString());
    ui->eJaJaeNO->setText(product.value(QStringLiteral("COLOR")).toString());
    ui->CurrencyEdit3->setFocus();
}

void TPanMae_IN_Form::fillFromProduct(const ProductValues& product) {
    auto num = [&](const char* c) { return product.value(QString::fromLatin1(c)).toDouble(); };
    settingRow_ = true;
    setNumber(ui->RzNumericEdit1, num("HEUNJAEGO"));
    setNumber(ui->RzNumericEdit3, num("MAECHULDANGA"));
    setNumber(ui->RzNumericEdit2, num("MAEIBDANGA"));
    ui->RzEdit2->setText(product.value(QStringLiteral("JAEPUMNAME")).toString());
    ui->eDanWi->setText(product.value(QStringLiteral("DANWI")).toString());
    const PriceProposal p = proposePrice(*DM1->pFIBDatabase1, product, priceContext(false));
    showPrice(p);
    if (p.price) setNumber(ui->CurrencyEdit2, *p.price);
    double price = numberOf(ui->CurrencyEdit2);
    double q = numberOf(ui->CurrencyEdit3);
    if (q == 0) {
        q = 1;
        setNumber(ui->CurrencyEdit3, q);
    }
    fillSpec(product);
    if (!ui->CurrencyEdit2->isEnabled()) price = 0;
    if (settings::option(QStringLiteral("CON_S_3")) == QLatin1String("2") &&
        ui->Label19->text() == kInitialPriceCaption)
        price = 0;
    setNumber(ui->CurrencyEdit2, price);
    setNumber(ui->CurrencyEdit4, price * q, true);
    settingRow_ = false;
}

bool TPanMae_IN_Form::noProductFound(bool beep) {
    if (beep) QApplication::beep();
    if (settings::option(QStringLiteral("P_GITA_11")) != QLatin1String("1")) {
        ui::showMessage(QStringLiteral("검색한 상품(제품) 자료가 없습니다."));
        return true;
    }
    if (!ui::askYesNo(QStringLiteral("[상품없음] 찾는 상품이 없습니다.\r\r 혹시 신규상품 입력 할까요."),
                      QStringLiteral("상품없음"), ui::Icon::Warning)) {
        ui->RzEdit2->setFocus();
        return false;
    }
    products::registerProductFromSlip(this, ui->RzEdit2->text());
    return true;
}

void TPanMae_IN_Form::repositionProduct() {
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (!jae) return;
    const QString gugaek = settings::option(QStringLiteral("P_GuGaek5"));
    products::ProductQuery q;
    if (ui->RzEdit2->text().isEmpty() && ui->RzEdit3->text().isEmpty()) {
        if (lines_->isOpen() && !lines_->isEmpty()) {
            q.where = QStringLiteral("(JaePumName = :A_JaePumName) and (GUGAEK = :A_GUGAEK)");
            q.params.insert(QStringLiteral("A_JaePumName"),
                            lines_->text(QStringLiteral("S_JAEPUM_NAME")));
            q.params.insert(QStringLiteral("A_GUGAEK"), lines_->text(QStringLiteral("S_GUGAEK")));
        } else {
            q.where = QStringLiteral("JAEPUMCOUNT = -123");
        }
    } else {
        q = productOfRow({ui->RzEdit2->text(), ui->RzEdit3->text(), ui->eDanWi->text(),
                          ui->eJaJaeNO->text()},
                         gugaek);
    }
    products::openProductQuery(*DM1->pFIBDatabase1, *jae, q);
}

void TPanMae_IN_Form::RzBitBtn8Click() {
    try {
        if (Main_Form) Main_Form->bt_TimeClick();
        if (settings::option(QStringLiteral("P_GITA_12")) == QLatin1String("2")) {
            bt_JP_DongClick();
            return;
        }
        const products::ProductChoice ch =
            products::pickProducts(this, productSearch(ui->RzEdit2->text()));
        if (ch.outcome == products::PickOutcome::Cancelled) return;
        if (ch.outcome == products::PickOutcome::NoRows) {
            if (noProductFound(true)) repositionProduct();
            return;
        }
        products::warnOfShortStock(this, ch.stock, true);
        for (const ProductValues& row : ch.rows) {
            fillFromProduct(row);
            if (ch.several && !saveLine(LineAction::Append)) break;
        }
        repositionProduct();
    } catch (const std::exception& e) {
        settingRow_ = false;
        ui::showMessage(errorText(e), ui::Icon::Error);
    }
}

void TPanMae_IN_Form::bt_JP_DongClick() {
    const products::QuantityChoice ch =
        products::pickProductsWithQuantities(this, quantityProductSearch(ui->RzEdit2->text()));
    if (ch.outcome == products::PickOutcome::NoRows) {
        noProductFound(false);
        return;
    }
    if (ch.outcome == products::PickOutcome::Cancelled) return;
    int last = 0;
    for (const ProductValues& row : ch.rows) {
        const QString mark = row.value(QStringLiteral("TEMP_CHEK_NUMERIC")).toString().trimmed();
        if (ch.outcome != products::PickOutcome::Single &&
            (mark.isEmpty() || mark.toDouble() == 0))
            continue;
        settingRow_ = true;
        ui->RzEdit2->setText(row.value(QStringLiteral("JAEPUMNAME")).toString());
        ui->RzEdit3->setText(row.value(QStringLiteral("GUGAEK")).toString());
        ui->eDanWi->setText(row.value(QStringLiteral("DANWI")).toString());
        ui->eJaJaeNO->setText(row.value(QStringLiteral("COLOR")).toString());
        if (ch.outcome == products::PickOutcome::Single) setNumber(ui->CurrencyEdit3, 1);
        setNumber(ui->CurrencyEdit2, row.value(QStringLiteral("MAECHULDANGA")).toDouble());
        setNumber(ui->RzNumericEdit1, row.value(QStringLiteral("HEUNJAEGO")).toDouble());
        setNumber(ui->RzNumericEdit3, row.value(QStringLiteral("MAECHULDANGA")).toDouble());
        settingRow_ = false;
        bt_Ejun_DangaClick(row);
        last = row.value(QStringLiteral("JAEPUMCOUNT")).toInt();
        if (ch.filterCount == QLatin1String("2") && !saveLine(LineAction::Append)) break;
    }
    if (last != 0) reopenProduct(last);
}

void TPanMae_IN_Form::bt_Ejun_DangaClick(const ProductValues& row) {
    products::warnOfShortStock(this, row.value(QStringLiteral("HEUNJAEGO")).toDouble(), true);
    const PriceProposal p = proposePrice(*DM1->pFIBDatabase1, row, priceContext(true));
    settingRow_ = true;
    showPrice(p);
    double price = p.price ? *p.price : numberOf(ui->CurrencyEdit2);
    double q = row.value(QStringLiteral("TEMP_CHEK_NUMERIC")).toDouble();
    if (q == 0) q = 1;
    setNumber(ui->CurrencyEdit3, q);
    fillSpec(row);
    if (!ui->CurrencyEdit2->isEnabled()) price = 0;
    if (settings::option(QStringLiteral("CON_S_3")) == QLatin1String("2") &&
        ui->Label19->text() == kInitialPriceCaption)
        price = 0;
    setNumber(ui->CurrencyEdit2, price);
    setNumber(ui->CurrencyEdit4, price * q, true);
    settingRow_ = false;
    // The hidden purchase-price field follows the current line's product.
    const int lineProduct =
        lines_->isOpen() && !lines_->isEmpty() ? lines_->integer(QStringLiteral("JAEPUMCOUNT")) : -123;
    reopenProduct(lineProduct);
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (jae && jae->isOpen() && !jae->isEmpty())
        setNumber(ui->RzNumericEdit2, jae->number(QStringLiteral("MAECHULDANGA")));
}

void TPanMae_IN_Form::Label19Click() {
    try {
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        products::openProductQuery(*DM1->pFIBDatabase1, *jae,
                                   productForPriceDialog(ui->RzEdit2->text(), ui->RzEdit3->text()));
        if (jae->isEmpty()) {
            ui::showMessage(QStringLiteral("제품명을 입력하십시요...."), kNoLines);
            return;
        }
        TPanMae_IN_DanGa_Form dialog(this);
        if (dialog.exec() != QDialog::Accepted) return;
        const double price = dialog.price();
        settingRow_ = true;
        setNumber(ui->CurrencyEdit2, price);
        setNumber(ui->CurrencyEdit4, numberOf(ui->CurrencyEdit3) * price, true);
        settingRow_ = false;
        // The editor's own price rule, as typing the price would run it.
        QLineEdit* before = focused_;
        focused_ = ui->CurrencyEdit2;
        liveChange(ui->CurrencyEdit2);
        focused_ = before;
    } catch (const std::exception& e) {
        settingRow_ = false;
        ui::showMessage(errorText(e), ui::Icon::Error);
    }
}

void TPanMae_IN_Form::RzBitBtn5Click() {
    settingRow_ = true;
    for (QLineEdit* e : {ui->RzEdit2, ui->RzEdit3, ui->eDanWi, ui->eJaJaeNO, ui->eBigo})
        e->clear();
    for (QLineEdit* e : {ui->CurrencyEdit3, ui->CurrencyEdit2, ui->CurrencyEdit4, ui->JR_ne})
        setNumber(e, 0);
    settingRow_ = false;
    ui->Label19->setText(QStringLiteral("단 가"));
    ui->Label19->setPalette(QPalette());
}

void TPanMae_IN_Form::RzBitBtn21Click() {
    if (Main_Form) {
        Main_Form->RzBitBtn15Click();
    } else {
        const int key = slipKey();
        if (key == 0) return;
        const money::TotalsResult r = money::computeSaleTotals(
            *DM1->pFIBDatabase1, key, money::HeaderValues::fromDataset(*top_));
        money::applyTotals(*top_, key, r);
        if (lines_->isOpen()) lines_->close();
        lines_->open();
        lines_->last();
    }
    topBinder_->refresh();
}

void TPanMae_IN_Form::RzBitBtn22Click() {
    guard([&] {
        if (lines_->isOpen()) lines_->close();
        lines_->open();
        lines_->last();
    });
}

void TPanMae_IN_Form::liveChange(QLineEdit* edit) {
    if (settingRow_ || edit != focused_) return;
    LiveField f = LiveField::None;
    if (edit == ui->CurrencyEdit3 || edit == ui->JR_ne) f = LiveField::Quantity;
    if (edit == ui->CurrencyEdit2) f = LiveField::Price;
    if (edit == ui->CurrencyEdit4) f = LiveField::Amount;
    const RowValues before{numberOf(ui->CurrencyEdit3), numberOf(ui->CurrencyEdit2),
                           numberOf(ui->CurrencyEdit4)};
    const RowValues after = liveAmount(f, before, ui->CurrencyEdit2->isEnabled(),
                                       settings::option(QStringLiteral("P_PAN_HAP")));
    settingRow_ = true;
    if (after.price != before.price) setNumber(ui->CurrencyEdit2, after.price);
    if (after.amount != before.amount) setNumber(ui->CurrencyEdit4, after.amount, true);
    settingRow_ = false;
}

void TPanMae_IN_Form::focusFormat(QLineEdit* edit, bool in) {
    settingRow_ = true;
    const double v = numberOf(edit);
    if (in) {
        // Plain digits while typing; a zero shows as nothing.
        edit->setText(v == 0 ? QString() : numberText(v, false).remove(QLatin1Char(',')));
        edit->selectAll();
    } else {
        setNumber(edit, v);
    }
    settingRow_ = false;
}

void TPanMae_IN_Form::enterIn(QWidget* field) {
    const QString choice = settings::option(QStringLiteral("P_JUL_MOVE2"));
    const int customer = go_->isOpen() && !go_->isEmpty()
                             ? go_->integer(QStringLiteral("GOGAEKCOUNT"))
                             : -1;
    EnterStep step = EnterStep::NextField;
    if (field == ui->RzEdit2) {
        RzBitBtn8Click();
        return;
    }
    if (field == ui->CurrencyEdit3)
        step = quantityEnter(choice, customer, ui->CurrencyEdit2->isEnabled());
    else if (field == ui->CurrencyEdit2)
        step = priceEnter(choice, customer);
    else if (field == ui->eJaJaeNO)
        step = materialNoEnter(choice);
    else if (field == ui->eBigo)
        step = EnterStep::Save;
    else if (field == ui->CurrencyEdit4)
        step = EnterStep::ProductThenSave;
    switch (step) {
        case EnterStep::NextField:
            // Spec goes on to the quantity, the unit to the unit price.
            (field == ui->eDanWi ? ui->CurrencyEdit2 : ui->CurrencyEdit3)->setFocus();
            break;
        case EnterStep::UnitPrice:
            ui->CurrencyEdit2->setFocus();
            break;
        case EnterStep::ComputeThenUnitPrice:
            settingRow_ = true;
            setNumber(ui->CurrencyEdit4,
                      numberOf(ui->CurrencyEdit3) * numberOf(ui->CurrencyEdit2), true);
            settingRow_ = false;
            ui->CurrencyEdit2->setFocus();
            break;
        case EnterStep::MaterialNo:
            ui->eJaJaeNO->setFocus();
            break;
        case EnterStep::Remark:
            ui->eBigo->setFocus();
            break;
        case EnterStep::ProductThenSave:
            ui->RzEdit2->setFocus();
            RzBitBtn1Click();
            break;
        case EnterStep::Save:
            RzBitBtn1Click();
            break;
    }
}

void TPanMae_IN_Form::RzEdit2F3() {
    if (lines_->isOpen() && !lines_->isEmpty())
        ui->RzEdit2->setText(lines_->text(QStringLiteral("S_JAEPUM_NAME")));
    RzBitBtn8Click();
}

// ---- header ---------------------------------------------------------------------------

void TPanMae_IN_Form::RzDBDateTimeEdit1Exit() {
    guard([&] {
        if (!top_->isOpen() || top_->isEmpty() || !top_->isNull(QStringLiteral("PANMAEDATE")))
            return;
        const QString working = Main_Form ? Main_Form->workingDate() : session().workingDate;
        if (!top_->editing()) top_->edit();
        top_->setValue(QStringLiteral("PANMAEDATE"), QDate::fromString(working, Qt::ISODate));
        topBinder_->refresh();
    });
}

void TPanMae_IN_Form::RzDBComboBox1DropDown() {
    guard([&] { loadCategories(); });
}

void TPanMae_IN_Form::RzDBMemo3Change() {
    if (!go_->isOpen() || go_->isEmpty()) return;
    auto colour = [&](QWidget* w, const char* field) {
        const QString f = QString::fromLatin1(field);
        if (!go_->hasField(f)) return;
        const QColor c = settings::colourFromText(go_->text(f));
        if (!c.isValid()) return;
        QPalette p = w->palette();
        p.setColor(w == ui->RzDBMemo3 ? QPalette::Base : QPalette::WindowText, c);
        w->setPalette(p);
    };
    colour(ui->k_G1_GOGAEKNAME, "GG_NAME_COLOR");
    colour(ui->Go_Gita1, "GG_GITA_COLOR");
    colour(ui->RzDBMemo3, "GG_MEMO_COLOR");
}

void TPanMae_IN_Form::RzComboBox1Click() {
    guard([&] {
        ui->lb_1->setText(kEdited);
        if (!top_->isOpen() || top_->isEmpty()) return;
        const QString chosen = vatKindText(ui->RzComboBox1->itemIndex());
        if (chosen == top_->text(QStringLiteral("TOPGITAS3"))) return;
        if (!top_->editing()) top_->edit();
        top_->setValue(QStringLiteral("TOPGITAS3"), chosen);
        top_->post();
        RzBitBtn21Click();
        if (top_->text(QStringLiteral("PANMAENAME")) == kWritingName) {
            // The list reload leaves out slips still being written: staying
            // on this header keeps the next line on it.
            recomputeBalance();
            rereadHeader();
            return;
        }
        A_RzBitBtn11Click();
    });
}

void TPanMae_IN_Form::A_RzBitBtn11Click() {
    guard([&] { relocateSlip(slipKey()); });
}

bool TPanMae_IN_Form::relocateSlip(int key) {
    const bool found = customers::hub::relocateSlip(*DM1, key);
    topBinder_->refresh();
    return found;
}

void TPanMae_IN_Form::RzRadioGroup1Click() {
    const int kind = ui->RzRadioGroup1->itemIndex();
    configIni().writeString(kPrintSection, kPrintKey, QString::number(kind < 0 ? 0 : kind));
}

void TPanMae_IN_Form::bt_HDPClick() {
    if (Main_GoGaek_Form) Main_GoGaek_Form->bt_HDPClick();
}

void TPanMae_IN_Form::RzBitBtn11Click() {
    guard([&] {
        if (Main_Form) Main_Form->Top_RzBitBtn1Click();
        if (db::Dataset* cats = DM1->dataset(QStringLiteral("PanTop_BuLu_Query1"))) {
            if (cats->isOpen()) cats->close();
            cats->open();
        }
        loadCategories();
    });
}

// ---- payment and settings ----------------------------------------------------------------

void TPanMae_IN_Form::RzBitBtn12Click() {
    if (!ui->RzBitBtn12->isEnabled()) return;
    QWidget* dialog = nullptr;
    guard([&] {
        if (top_->editing()) top_->post();
        if (Main_Form) Main_Form->bt_TimeClick();
        if (!hasLines()) {
            ui::showMessage(QStringLiteral("자료가 없는 상태에서는 수금결제를 입력할수 없습니다."),
                            kNoLines);
            return;
        }
        ui->lb_1->setText(kEdited);
        // Another PC may have deleted the slip: no payment lands on another one.
        if (Main_GoGaek_Form) {
            const customers::hub::SlipConflict c = Main_GoGaek_Form->bt_Top_BiGoClick();
            if (c == customers::hub::SlipConflict::SlipGone ||
                c == customers::hub::SlipConflict::LineGone)
                return;
        }
        dialog = openWindow(newslip::kCollectionWindow, this);
        if (!dialog) return;
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        RzBitBtn21Click();
        dialog->setWindowTitle(QStringLiteral("판매/수금 부분"));
        if (Main_Form) Main_Form->Pay_Button1Click();
        auto* account = dialog->findChild<QComboBox*>(newslip::kAccountCombo);
        auto* number = dialog->findChild<QLineEdit*>(newslip::kAccountNumber);
        const QString bank = top_->text(QStringLiteral("BANK_NAME_S1"));
        if (!bank.isEmpty()) {
            if (account) {
                account->setCurrentIndex(account->findText(bank));
                if (account->currentText().isEmpty()) {
                    account->setEditable(true);
                    account->setEditText(bank);
                    if (number) number->setEnabled(true);
                }
            }
            if (number) number->setText(top_->text(QStringLiteral("BANK_NAME_S2")));
        } else {
            top_->edit();
            top_->setValue(QStringLiteral("BANK_NAME_S1"), account ? account->currentText() : QString());
            top_->setValue(QStringLiteral("BANK_NAME_S2"), number ? number->text() : QString());
            top_->post();
        }
        if (!ui->pn_ILForm->isHidden()) {
            for (const char* n : {"RzGroupBox4", "RzGroupBox1", "RzBitBtn3"})
                if (QWidget* w = dialog->findChild<QWidget*>(QString::fromLatin1(n)))
                    w->setEnabled(false);
            if (QWidget* w = dialog->findChild<QWidget*>(QStringLiteral("RzBitBtn13"))) w->hide();
        }
        if (auto* d = qobject_cast<QDialog*>(dialog)) d->exec();
        delete dialog;
        dialog = nullptr;
        RzBitBtn21Click();
    });
    delete dialog;
}

void TPanMae_IN_Form::RzBitBtn16Click() {
    if (!isAdministrator()) {
        ui::showMessage(QStringLiteral("[ 관리자용 ] 관리자 비밀번호로 로고인한 경우에만 기초설정을 "
                                       "할수 있습니다."),
                        QStringLiteral("관리자용"));
        return;
    }
    QWidget* config = nullptr;
    auto after = [&] {
        if (!config) return;
        if (config->findChild<QWidget*>(QStringLiteral("RadioGroup12"))
                ->property("itemIndex")
                .toInt() == 1 &&
            top_->isOpen() && !top_->isEmpty()) {
            if (!top_->editing()) top_->edit();
            top_->setValue(QStringLiteral("TOPGITAS3"), vatKindText(0));
            top_->post();
            ui->RzComboBox1->setItemIndex(0);
            RzBitBtn21Click();
        }
        if (auto* box = config->findChild<QCheckBox*>(QStringLiteral("cbPrint_Miri")))
            ui->cbPrint_Miri->setChecked(box->isChecked());
    };
    guard([&] {
        config = openWindow(QStringLiteral("TConfig_Form"), this, {{QStringLiteral("page"), 1}});
        if (!config) return;
        config->setAttribute(Qt::WA_DeleteOnClose, false);
        if (auto* box = config->findChild<QCheckBox*>(QStringLiteral("cbPrint_Miri")))
            box->setChecked(ui->cbPrint_Miri->isChecked());
        try {
            if (auto* d = qobject_cast<QDialog*>(config)) d->exec();
        } catch (...) {
            after();
            throw;
        }
        after();
    });
    delete config;
}

// ---- line commands ------------------------------------------------------------------

void TPanMae_IN_Form::bt_UpClick() { moveLine(true); }
void TPanMae_IN_Form::bt_DownClick() { moveLine(false); }

void TPanMae_IN_Form::moveLine(bool up) {
    guard([&] {
        const int key = slipKey();
        const bool onRow = lines_->isOpen() && !lines_->isEmpty();
        const LineMove m =
            key == 0 || !onRow
                ? LineMove::TooFewLines
                : moveSaleLine(*DM1->pFIBDatabase1, key,
                               lines_->integer(QStringLiteral("PANMAE_COUNT")), up);
        if (m == LineMove::TooFewLines) {
            ui::showMessage(QStringLiteral("세부전표 자료가 없습니다."),
                            QStringLiteral("자료이동불가"));
            return;
        }
        if (m == LineMove::SlipGone) {
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            return;
        }
        const QVariant line = lines_->value(QStringLiteral("PANMAE_COUNT"));
        lines_->close();
        lines_->open();
        lines_->locate(QStringLiteral("PANMAE_COUNT"), line);
    });
}

void TPanMae_IN_Form::bt_InsertClick() {
    const bool onRow = lines_->isOpen() && !lines_->isEmpty();
    const int number = onRow ? lines_->integer(QStringLiteral("PANMAE_NO")) : 0;
    ui->bt_Insert->setText(kInserting);
    try {
        RzBitBtn1Click();
    } catch (...) {
        ui->bt_Insert->setText(kInsertCaption);
        throw;
    }
    ui->bt_Insert->setText(kInsertCaption);
    if (number != 0 && lines_->isOpen()) lines_->locate(QStringLiteral("PANMAE_NO"), number);
}

void TPanMae_IN_Form::SB_dbgdDblClick() {
    guard([&] {
        if (!lines_->isOpen() || lines_->isEmpty()) return;
        // A processing slip's "가공" goes out like a sale and "가입" comes back
        // like a return; reading either as a return would turn the stock around
        // when the line is saved again.
        const QString kind = lines_->text(QStringLiteral("SAEBU_GIBUN_NAME"));
        const bool out = kind == kSaleKind || kind == QStringLiteral("가공");
        settingRow_ = true;
        ui->SaeBu_GuBun_RzComboBox1->setCurrentIndex(out ? 0 : 1);
        ui->RzEdit2->setText(lines_->text(QStringLiteral("S_JAEPUM_NAME")));
        ui->RzEdit3->setText(lines_->text(QStringLiteral("S_GUGAEK")));
        ui->eDanWi->setText(lines_->text(QStringLiteral("S_DANWI")));
        ui->eJaJaeNO->setText(lines_->text(QStringLiteral("S_COLOR")));
        ui->eBigo->setText(lines_->text(QStringLiteral("S_BIGO")));
        setNumber(ui->CurrencyEdit3, lines_->number(QStringLiteral("MAECHUL_MAEIB_HAP_SURANG")));
        setNumber(ui->CurrencyEdit2, lines_->number(QStringLiteral("DANGA")));
        setNumber(ui->CurrencyEdit4, lines_->number(QStringLiteral("MAECHUL_MAEIB_HAP")), true);
        settingRow_ = false;
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        if (!jae) return;
        DM1->Open_Select(jae, QStringLiteral("JaePum"), QStringLiteral("*"),
                         QStringLiteral("(JAEPUMCOUNT = :A_JAEPUMCOUNT)"), QString(), QString(), 1,
                         {{QStringLiteral("A_JAEPUMCOUNT"),
                           lines_->isNull(QStringLiteral("JAEPUMCOUNT"))
                               ? QVariant(-1)
                               : lines_->value(QStringLiteral("JAEPUMCOUNT"))}});
        setNumber(ui->RzNumericEdit2,
                  jae->isOpen() && !jae->isEmpty() ? jae->number(QStringLiteral("MAEIBDANGA")) : 0);
    });
    settingRow_ = false;
}

void TPanMae_IN_Form::bt_JaePumClick() {
    if (!ui->bt_JaePum->isEnabled()) return;
    QWidget* history = nullptr;
    guard([&] {
        if (top_->editing()) top_->post();
        history = openWindow(kLineHistory, this);
        if (!history) return;
        history->setAttribute(Qt::WA_DeleteOnClose, false);
        const bool onRow = lines_->isOpen() && !lines_->isEmpty();
        const QString name = onRow ? lines_->text(QStringLiteral("S_JAEPUM_NAME")) : QString();
        const QString spec = onRow && settings::option(QStringLiteral("P_GuGaek5")) != QLatin1String("2")
                                 ? lines_->text(QStringLiteral("S_GUGAEK"))
                                 : QString();
        auto* nameEdit = history->findChild<QLineEdit*>(QStringLiteral("RzEdit2"));
        auto* specEdit = history->findChild<QLineEdit*>(QStringLiteral("RzEdit3"));
        if (nameEdit) nameEdit->setText(name);
        if (specEdit) specEdit->setText(spec);
        if (!name.isEmpty() && !spec.isEmpty())
            QMetaObject::invokeMethod(history, "RzBitBtn96Click", Qt::DirectConnection);
        if (auto* d = qobject_cast<QDialog*>(history)) d->exec();
    });
    delete history;
}

// ---- tax invoice, release, slip copy, Excel ------------------------------------------

namespace {

template <class T = QWidget>
T* named(QWidget* w, const QString& name) {
    return w->findChild<T*>(name);
}

void enableNamed(QWidget* w, const QStringList& names, bool on) {
    for (const QString& n : names)
        if (QWidget* c = named(w, n)) c->setEnabled(on);
}

void showNamed(QWidget* w, const QStringList& names, bool shown) {
    for (const QString& n : names)
        if (QWidget* c = named(w, n)) c->setVisible(shown);
}

// A value into an edit of whatever kind the invoice window uses.
void fillNamed(QWidget* w, const QString& name, const QVariant& value) {
    QWidget* c = named(w, name);
    if (!c) return;
    if (auto* e = qobject_cast<QLineEdit*>(c))
        e->setText(value.toString());
    else if (auto* d = qobject_cast<QDateTimeEdit*>(c))
        d->setDate(value.toDateTime().isValid() ? value.toDateTime().date() : value.toDate());
    else if (auto* n = qobject_cast<QDoubleSpinBox*>(c))
        n->setValue(value.toDouble());
    else if (auto* l = qobject_cast<QLabel*>(c))
        l->setText(value.toString());
    else
        c->setProperty("text", value.toString());
}

void chooseItem(QWidget* w, const QString& name, int item) {
    QWidget* c = named(w, name);
    if (!c || item < 0) return;
    if (auto* combo = qobject_cast<QComboBox*>(c))
        combo->setCurrentIndex(item);
    else
        c->setProperty("itemIndex", item);
}

void runByName(QWidget* w, const char* handler) {
    if (w->metaObject()->indexOfMethod(QByteArray(handler) + "()") >= 0) {
        QMetaObject::invokeMethod(w, handler, Qt::DirectConnection);
    } else if (auto* b = w->findChild<QPushButton*>(
                   QString::fromLatin1(handler).chopped(int(qstrlen("Click"))))) {
        b->click();
    }
}

int receiptItem(const QString& text, bool withStars) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QStringLiteral("청구")) return 0;
    if (t == QStringLiteral("영수")) return 1;
    if (withStars && t == QLatin1String("****")) return 2;
    return -1;
}

}  // namespace

QString TPanMae_IN_Form::invoiceWindow() const {
    bool electronic = false;
    try {
        electronic = settings::electronicInvoiceUsed();
    } catch (...) {
        // Without the company row the paper invoice is the one offered.
    }
    return electronic ? newslip::kElectronicSalesInvoice : newslip::kPaperSlipInvoice;
}

void TPanMae_IN_Form::offerRegisteredWindows() {
    const struct {
        QPushButton* button;
        QString form;
    } offered[] = {{ui->RzBitBtn10, invoiceWindow()},
                   {ui->RzBitBtn7, newslip::kSlipCopyDialog},
                   {ui->bt_JaePum, kLineHistory}};
    for (const auto& o : offered) {
        const bool on = windowRegistered(o.form);
        o.button->setEnabled(on);
        o.button->setToolTip(on ? QString() : TMain_Form::kNotAvailable);
    }
}

void TPanMae_IN_Form::RzBitBtn10Click() {
    if (!ui->RzBitBtn10->isEnabled() || ui->RzBitBtn10->isHidden()) return;
    QWidget* invoice = nullptr;
    guard([&] {
        if (top_->editing()) top_->post();
        if (Main_Form) Main_Form->bt_TimeClick();
        if (!hasLines()) {
            ui::showMessage(QStringLiteral("자료가 없는 상태에서는 세금계산서를 발행할수 없습니다."),
                            kNoLines);
            return;
        }
        if (top_->number(QStringLiteral("TOPGITAN1")) == 0 &&
            settings::option(QStringLiteral("P_SAUPJA_GUBUN12")) == QLatin1String("1") &&
            ui->RzComboBox1->itemIndex() == 0 &&
            ui::askYesNo(QStringLiteral("[전표전환] 면세에서 부가세 있음으로 전표전환하시겠습니다?"),
                         QStringLiteral("전표전환"), ui::Icon::Warning)) {
            if (!top_->editing()) top_->edit();
            top_->setValue(QStringLiteral("TOPGITAS3"), vatKindText(1));
            top_->post();
            ui->RzComboBox1->setItemIndex(1);
            // The radio's own handler only marks the change: the close walks the receivable.
            ui->lb_1->setText(kEdited);
            RzBitBtn21Click();
        }
        const QString form = invoiceWindow();
        invoice = openWindow(form, this, {{newslip::kArgSlipKey, slipKey()}});
        if (!invoice) return;
        invoice->setAttribute(Qt::WA_DeleteOnClose, false);
        const bool consolidated = !ui->pn_ILForm->isHidden();
        const QString receipt = top_->text(QStringLiteral("HAISA_SANGHO_NAME"));
        if (form == newslip::kPaperSlipInvoice) {
            invoice->setWindowTitle(newslip::kPaperSlipInvoiceTitle);
            chooseItem(invoice, newslip::kPaperSlipInvoiceKind, receiptItem(receipt, true));
            if (consolidated) enableNamed(invoice, newslip::kPaperSlipInvoiceLocked, false);
        } else {
            invoice->setWindowTitle(newslip::kElectronicSlipInvoiceTitle);
            enableNamed(invoice, newslip::kElectronicSlipInvoiceFixed, false);
            showNamed(invoice, {QStringLiteral("RzBitBtn5")}, false);
            const struct {
                const char* edit;
                const char* column;
            } buyer[] = {{"FlatEdit1", "SAUPNO"},         {"FlatEdit2", "GOGAEKNAME"},
                         {"FlatEdit3", "SAUPNAME"},       {"FlatEdit5", "UPTAE"},
                         {"FlatEdit6", "JONGMUK"},        {"FlatEdit4", "ADDR1"},
                         {"FlatEdit7", "ADDR2"},          {"FlatEdit1_7", "SAEGUM_BU_NO"},
                         {"eGo_Email", "NAME2"},          {"eGo_Tel", "TEL1"},
                         {"eGo_DamDang", "DAMDANGNAME_S"}};
            const bool customer = go_->isOpen() && !go_->isEmpty();
            for (const auto& b : buyer) {
                const QString column = QString::fromLatin1(b.column);
                fillNamed(invoice, QString::fromLatin1(b.edit),
                          customer && go_->hasField(column) ? go_->text(column) : QString());
            }
            const struct {
                const char* edit;
                const char* column;
            } amounts[] = {{"DateEdit1", "PANMAEDATE"},     {"Edit1", "PANMAENAME"},
                           {"Edit2", "TOP_SG_GUGAEK"},      {"CurrencyEdit3", "TOP_SG_SURANG"},
                           {"CurrencyEdit4", "TOP_SG_DANGA"}, {"CurrencyEdit1", "TOPGITAN2"},
                           {"CurrencyEdit2", "TOPGITAN1"},  {"RxCalcEdit1", "PANMAEPAY"}};
            for (const auto& a : amounts)
                fillNamed(invoice, QString::fromLatin1(a.edit),
                          top_->value(QString::fromLatin1(a.column)));
            const bool ownRemarks = !top_->text(QStringLiteral("TOP_SG_BIGO_1")).isEmpty();
            fillNamed(invoice, QStringLiteral("eBigo1"),
                      ownRemarks ? top_->text(QStringLiteral("TOP_SG_BIGO_1"))
                                 : settings::company(QStringLiteral("SYS_GITA_1")));
            fillNamed(invoice, QStringLiteral("eBigo2"),
                      ownRemarks ? top_->text(QStringLiteral("TOP_SG_BIGO_2"))
                                 : settings::company(QStringLiteral("SYS_GITA_2")));
            const QString vat = top_->text(QStringLiteral("TOPGITAS3")).trimmed();
            const int kind = vat == QStringLiteral("면세") ? 1 : vat == QStringLiteral("영세") ? 2 : 0;
            chooseItem(invoice, newslip::kInvoiceKindCombo, kind);
            enableNamed(invoice, {newslip::kInvoiceKindCombo}, false);
            const QString serial = top_->text(QStringLiteral("TOP_SG_SERIALNUM")).trimmed();
            if (!serial.isEmpty()) {
                enableNamed(invoice, {newslip::kElectronicResendButton}, true);
                enableNamed(invoice,
                            {QStringLiteral("RzBitBtn10"), QStringLiteral("Panel2"),
                             QStringLiteral("btSave")},
                            false);
                fillNamed(invoice, QStringLiteral("eSN"), serial);
                chooseItem(invoice, newslip::kInvoiceRadioGroup, receiptItem(receipt, false));
                showNamed(invoice, {QStringLiteral("RzBitBtn5")}, false);
                fillNamed(invoice, QStringLiteral("RzPanel4"),
                          QStringLiteral("발행된 전표의 전자세금계산서는 e메일 재발송만 "
                                         "가능합니다...(전송한 전자세금계산서는 수정불가)"));
            } else {
                enableNamed(invoice, {newslip::kElectronicResendButton}, false);
                enableNamed(invoice, {QStringLiteral("RzBitBtn10")}, true);
                fillNamed(invoice, QStringLiteral("RzPanel4"),
                          QStringLiteral("[참고] 매출전표에서는 전표메모내역이 있어, 세금계산서의 "
                                         "비고부분을 입력할수 없습니다."));
            }
            runByName(invoice, "Button1Click");
            const bool taxed = kind == 0;
            fillNamed(invoice, QStringLiteral("Label65"),
                      taxed ? QStringLiteral("세          액")
                            : QStringLiteral("                    비        고"));
            fillNamed(invoice, QStringLiteral("Label73"),
                      taxed ? QStringLiteral("세    액") : QStringLiteral("비           고"));
            showNamed(invoice, newslip::kElectronicSlipInvoiceTaxOnly, taxed);
            if (!taxed) fillNamed(invoice, QStringLiteral("RxCalcEdit1"), top_->value(QStringLiteral("TOPGITAN2")));
            if (consolidated) enableNamed(invoice, newslip::kElectronicSalesDisabled, false);
        }
        if (auto* d = qobject_cast<QDialog*>(invoice)) d->exec();
    });
    delete invoice;
}

void TPanMae_IN_Form::lockForIssuedInvoice() {
    for (QWidget* w : {static_cast<QWidget*>(ui->RzPanel11), static_cast<QWidget*>(ui->RzPanel6),
                       static_cast<QWidget*>(ui->RzComboBox1), static_cast<QWidget*>(ui->RzDBEdit3),
                       static_cast<QWidget*>(ui->RzBitBtn16), static_cast<QWidget*>(ui->RzBitBtn7),
                       static_cast<QWidget*>(ui->RzBitBtn4)})
        w->setEnabled(false);
}

void TPanMae_IN_Form::RzBitBtn13Click() {
    guard([&] {
        if (!ui::askYesNo(QStringLiteral("[발행취소] 계산서 전표를 취소하시겠습니까?"),
                          QStringLiteral("삭제확인"), ui::Icon::Warning))
            return;
        for (QWidget* w : {static_cast<QWidget*>(ui->RzPanel11),
                           static_cast<QWidget*>(ui->RzDBDateTimeEdit1),
                           static_cast<QWidget*>(ui->RzComboBox1),
                           static_cast<QWidget*>(ui->RzBitBtn16),
                           static_cast<QWidget*>(ui->RzBitBtn4)})
            w->setEnabled(true);
        ui->RzBitBtn7->setEnabled(windowRegistered(newslip::kSlipCopyDialog));
        ui->pn_ILForm->hide();
        if (!top_->isOpen() || top_->isEmpty()) return;
        // The invoice row and its history stay; "False" leaves the slip free
        // to change and out of later consolidated invoices.
        if (!top_->editing()) top_->edit();
        top_->setValue(QStringLiteral("SAEGUM_PRINT"), QStringLiteral("False"));
        top_->setValue(QStringLiteral("TOP_SG_SERIALNUM"), QString());
        top_->post();
        topBinder_->refresh();
    });
}

void TPanMae_IN_Form::RzBitBtn7Click() {
    if (!ui->RzBitBtn7->isEnabled()) return;
    QWidget* copy = nullptr;
    guard([&] {
        copy = openWindow(newslip::kSlipCopyDialog, this);
        if (!copy) return;
        copy->setAttribute(Qt::WA_DeleteOnClose, false);
        copy->setWindowTitle(newslip::kSlipCopyTitle);
        fillNamed(copy, QStringLiteral("l_INOUT"), kSaleKind);
        runByName(copy, "RzBitBtn2Click");
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        if (auto* d = qobject_cast<QDialog*>(copy)) d->exec();
    });
    delete copy;
}

void TPanMae_IN_Form::bt_ExcelClick() {
    guard([&] {
        if (top_->editing()) top_->post();
        if (Main_Form) Main_Form->bt_TimeClick();
        const int key = slipKey();
        const int count = key == 0 ? 0 : slipLineTotal(*DM1->pFIBDatabase1, key);
        const QString title = QStringLiteral("엑셀불가");
        if (count == 0) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."), title);
            return;
        }
        if (count > kExcelRowLimit) {
            ui::showMessage(QStringLiteral("[ 엑셀불가 ] 엑셀에서 표현할수 있는 자료가 너무 많이 "
                                           "있습니다.\r\r조건검색을 통해 자료의 검색수를 65,000개 "
                                           "이하로 하시기바랍니다."),
                            title);
            return;
        }
        ExportTable t = slipExportTable(*DM1->pFIBDatabase1, key);
        db::Dataset* table = DM1->dataset(QStringLiteral("SaeBU_KMB1"));
        if (!table) table = new db::Dataset(nullptr, QStringLiteral("SaeBU_KMB1"), this);
        table->close();
        table->setRows(t.columns, std::move(t.rows));
        for (size_t c = 0; c < t.columns.size(); ++c)
            table->setDisplayLabel(t.columns[c].name, t.labels.at(int(c)));
        if (Main_Form) {
            Main_Form->excelConv_2(table, kExportedFields);
            return;
        }
        const QString path = ui::newWorkbookPath(table->name());
        if (!ui::writeDatasetWorkbook(*table, kExportedFields, path)) {
            ui::showMessage(QStringLiteral("excel이 설치 되지 않았습니다."), QStringLiteral("확인"),
                            ui::Icon::Error);
            return;
        }
        ui::openWorkbook(path);
    });
}

// ---- product panel and attachments (installation variant) ----------------------------

namespace {

struct Picture {
    const char* button;
    bool product;  // Jae_Q1, else the customer
    const char* nameColumn;
    const char* blobColumn;
};
const Picture kPictures[] = {
    {"bt_IMG_2", false, "GG_IMAGE_S_01", "GG_IMAGE_DB_01"},
    {"bt_IMG_2b", false, "GG_IMAGE_S_02", "GG_IMAGE_DB_02"},
    {"bt_IMG_2c", false, "GG_IMAGE_S_03", "GG_IMAGE_DB_03"},
    {"bt_IMG_2d", false, "GG_IMAGE_S_04", "GG_IMAGE_DB_04"},
    {"bt_IMG_2e", false, "GG_IMAGE_S_05", "GG_IMAGE_DB_05"},
    {"bt_IMG_2_JP", true, "JP_IMAGE_S_01", "JP_IMAGE_DB_01"},
    {"bt_IMG_2_JP_b", true, "JP_IMAGE_S_02", "JP_IMAGE_DB_02"},
    {"bt_IMG_2_JP_c", true, "JP_IMAGE_S_03", "JP_IMAGE_DB_03"},
};

// The panel's fields: caption, product column.
const char* const kPanelFields[][2] = {
    {"품명", "JAEPUMNAME"},        {"규격", "GUGAEK"},
    {"바코드", "JAEPUMCODE"},      {"자재번호", "COLOR"},
    {"현재고", "HEUNJAEGO"},       {"출고일", "JAE_CHULGO_DATE"},
    {"입고일", "JAE_IBGO_DATE"},   {"보관위치", "BOGUANWICHI"},
    {"매입단가", "MAEIBDANGA"},    {"단가조정기준일", "JAEPUMDATE"},
    {"예정일", "JP_JAEPUM_DATE_2"}, {"메모", "JAEPUM_MEMO"},
};

const QString kHiddenKey = QStringLiteral("상품정보숨김");

void pauseWithEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

const QString TPanMae_IN_Form::kVariantSection = QStringLiteral("판매전표");

void TPanMae_IN_Form::buildProductPanel() {
    variant_ = TDM1::ExeIni_Read(kVariantSection, QStringLiteral("상품정보패널")) ==
               QLatin1String("1");
    pn_JP = new QGroupBox(QStringLiteral("[상품정보]"), this);
    pn_JP->setObjectName(QStringLiteral("pn_JP"));
    auto* form = new QFormLayout(pn_JP);
    for (const auto& f : kPanelFields) {
        auto* value = new QLabel(pn_JP);
        value->setObjectName(QStringLiteral("JP_") + QString::fromLatin1(f[1]));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf8(f[0]), value);
    }
    auto* parts = new ui::TkccxGrid(pn_JP);
    parts->setObjectName(QStringLiteral("JP_M_DB"));
    if (db::Dataset* m = DM1->dataset(QStringLiteral("JP_M_Q"))) parts->setDataSource(m);
    form->addRow(parts);
    auto button = [this](QWidget* parent, const char* name, const QString& text) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    bt_JP_BOGUANWICHI = button(pn_JP, "bt_JP_BOGUANWICHI", QStringLiteral("보관위치"));
    RzBitBtn15 = button(pn_JP, "RzBitBtn15", QStringLiteral("재고확인"));
    auto* row = new QHBoxLayout;
    row->addWidget(bt_JP_BOGUANWICHI);
    row->addWidget(RzBitBtn15);
    form->addRow(row);
    auto* pictures = new QHBoxLayout;
    form->addRow(pictures);
    int customerColumn = 0;
    for (const Picture& p : kPictures) {
        QWidget* parent = p.product ? static_cast<QWidget*>(pn_JP) : ui->RzGroupBox2;
        QPushButton* b = button(parent, p.button, QStringLiteral("첨부%1").arg(pictureButtons.size() + 1));
        if (p.product)
            pictures->addWidget(b);
        else
            ui->glc->addWidget(b, 8, customerColumn++ % 4);
        const QString name = b->objectName();
        connect(b, &QPushButton::clicked, this, [this, name] { openAttachment(name); });
        pictureButtons << b;
    }
    ui->hlm->addWidget(pn_JP);
    bt_E_1 = button(ui->RzPanel1, "bt_E_1", QStringLiteral("Move All Right"));
    bt_E_2 = button(ui->RzPanel1, "bt_E_2", QStringLiteral("Move All Left"));
    ui->hl1->addWidget(bt_E_1);
    ui->hl1->addWidget(bt_E_2);
    connect(bt_E_1, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_E_1Click);
    connect(bt_E_2, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_E_2Click);
    connect(bt_JP_BOGUANWICHI, &QPushButton::clicked, this,
            &TPanMae_IN_Form::bt_JP_BOGUANWICHIClick);
    connect(RzBitBtn15, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn15Click);
    if (db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1")))
        connect(jae, &db::Dataset::currentChanged, this, &TPanMae_IN_Form::showProductPanel);
    // The standard layout has neither the panel nor the pictures.
    for (QWidget* w : {static_cast<QWidget*>(pn_JP), static_cast<QWidget*>(bt_E_1),
                       static_cast<QWidget*>(bt_E_2)})
        w->setVisible(variant_);
    for (QPushButton* b : pictureButtons)
        if (b->parent() != pn_JP) b->setVisible(variant_);
}

void TPanMae_IN_Form::showProductPanel() {
    if (!variant_ || !pn_JP) return;
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    const bool row = jae && jae->isOpen() && !jae->isEmpty();
    for (const auto& f : kPanelFields) {
        const QString column = QString::fromLatin1(f[1]);
        if (auto* l = pn_JP->findChild<QLabel*>(QStringLiteral("JP_") + column))
            l->setText(row && jae->hasField(column) ? jae->displayText(column) : QString());
    }
}

void TPanMae_IN_Form::bt_E_1Click() {
    pn_JP->show();
    resize(1505, height());
    TDM1::ExeIni_Write(kVariantSection, kHiddenKey, QString());
}

void TPanMae_IN_Form::bt_E_2Click() {
    pn_JP->hide();
    resize(1059, height());
    TDM1::ExeIni_Write(kVariantSection, kHiddenKey, QStringLiteral("1"));
}

void TPanMae_IN_Form::bt_JP_BOGUANWICHIClick() {
    guard([&] {
        products::editStorageLocation(this, DM1->dataset(QStringLiteral("Jae_Q1")),
                                      QStringLiteral("판매-상품 보관위치"));
        showProductPanel();
    });
}

void TPanMae_IN_Form::RzBitBtn15Click() {
    guard([&] {
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        if (!jae || !jae->isOpen() || jae->isEmpty()) return;
        const int key = jae->integer(QStringLiteral("JAEPUMCOUNT"));
        recheckProductStock(*DM1->pFIBDatabase1, key);
        reopenProduct(key);
        showProductPanel();
    });
}

void TPanMae_IN_Form::openAttachment(const QString& button) {
    guard([&] {
        for (const Picture& p : kPictures) {
            if (button != QLatin1String(p.button)) continue;
            db::Dataset* ds = p.product ? DM1->dataset(QStringLiteral("Jae_Q1")) : go_;
            if (!ds || !ds->isOpen() || ds->isEmpty()) return;
            const QString nameColumn = QString::fromLatin1(p.nameColumn);
            const QString stored = ds->hasField(nameColumn) ? ds->text(nameColumn).trimmed() : QString();
            // Only the stored name's last part: no stored path leads out of Temp/.
            QString base = QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
            base = base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
            if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) {
                ui::showMessage(QStringLiteral("첨부파일이 없습니다..."));
                return;
            }
            const QString folder = ProgramFolder::path() + QStringLiteral("Temp/");
            QDir().mkpath(folder);
            const QString path = folder + base;
            QFile::remove(path);
            pauseWithEvents(1000);
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) ||
                out.write(ds->value(QString::fromLatin1(p.blobColumn)).toByteArray()) < 0) {
                ui::showMessage(QStringLiteral("첨부파일을 저장할수 없습니다.\r\r") +
                                    QDir::toNativeSeparators(path),
                                ui::Icon::Error);
                return;
            }
            out.close();
            QCoreApplication::processEvents();
            const auto& open = mainFormServices().openFile;
            if (open ? !open(path) : !platform::openFile(path))
                ui::showMessage(QStringLiteral("첨부파일을 열 프로그램이 없습니다.\r\r") +
                                QDir::toNativeSeparators(path));
            return;
        }
    });
}

// ---- captions ---------------------------------------------------------------------------

void TPanMae_IN_Form::Caption_List_Button1Click() { ui::applyUserCaptions(this); }

void TPanMae_IN_Form::k_G1_GOGAEKNAMEDblClick(QLabel* label) {
    // The caption editor refuses users who are not administrators.
    if (Main_Form && Main_Form->Caption_Button1Click(label))
        label->setText(Main_Form->Caption_Edit_Result);
}

namespace {
bool captionLabel(const QString& n) {
    static const QStringList fixed{QStringLiteral("JG_RzLabel_1"), QStringLiteral("Top_BuLu_1"),
                                   QStringLiteral("Top_Date_1")};
    if (fixed.contains(n) || n.startsWith(QLatin1String("k_G1_"))) return true;
    if (!n.startsWith(QLatin1String("RzLabel"))) return false;
    bool ok = false;
    const int i = n.mid(7).toInt(&ok);
    return ok && ((i >= 2 && i <= 10) || (i >= 14 && i <= 19) || (i >= 21 && i <= 26));
}
}  // namespace

// ---- keys and events ------------------------------------------------------------------------

bool TPanMae_IN_Form::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (!plainKey(modifiers)) return false;
    switch (key) {
        case Qt::Key_F12:
            RzBitBtn6Click();
            return true;
        case Qt::Key_F9:
            if (ui->RzBitBtn9->isEnabled()) RzBitBtn9Click();
            return true;
        case Qt::Key_F6:
            if (!ui->RzBitBtn4->isHidden() && ui->RzBitBtn4->isEnabled()) RzBitBtn4Click();
            return true;
        case Qt::Key_F5:
            // Slips without a payment button (processing slips) take none by key.
            if (!ui->RzBitBtn12->isHidden()) RzBitBtn12Click();
            return true;
        case Qt::Key_F8:
            if (ui->Label19->isEnabled()) Label19Click();
            return true;
        default:
            return false;
    }
}

void TPanMae_IN_Form::keyPressEvent(QKeyEvent* event) {
    if (FormKeyDown(event->key(), event->modifiers())) return;
    // Esc closes through the same path as the close button.
    QDialog::keyPressEvent(event);
}

bool TPanMae_IN_Form::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    const auto numberEdit = [&](QObject* o) -> QLineEdit* {
        for (QLineEdit* e : {ui->CurrencyEdit3, ui->CurrencyEdit2, ui->CurrencyEdit4})
            if (o == e) return e;
        return nullptr;
    };
    switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            if (auto* l = qobject_cast<QLabel*>(watched); l && captionLabel(l->objectName())) {
                k_G1_GOGAEKNAMEDblClick(l);
                return true;
            }
            break;
        case QEvent::FocusIn:
            if (QLineEdit* e = numberEdit(watched)) {
                focused_ = e;
                focusFormat(e, true);
            } else if (watched == ui->JR_ne) {
                focused_ = ui->JR_ne;
            } else if (watched == ui->RzDBEdit3) {
                guard([&] {
                    if (top_->isOpen() && !top_->isEmpty() && !top_->editing()) top_->edit();
                });
            } else if (watched == ui->RzDBMemo3) {
                DM1->setBusy(true);
            }
            break;
        case QEvent::FocusOut:
            if (QLineEdit* e = numberEdit(watched)) {
                if (focused_ == e) focused_ = nullptr;
                focusFormat(e, false);
            } else if (watched == ui->JR_ne && focused_ == ui->JR_ne) {
                focused_ = nullptr;
            } else if (watched == ui->RzDBMemo3) {
                DM1->setBusy(false);
            } else if (watched == ui->RzDBDateTimeEdit1 || watched == ui->RzDBEdit3) {
                RzDBDateTimeEdit1Exit();
            }
            break;
        case QEvent::Wheel:
            // The date is chosen from the calendar only.
            if (watched == ui->RzDBDateTimeEdit1) return true;
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) {
                if (watched == ui->RzEdit2 && k->key() == Qt::Key_F3 && plainKey(k->modifiers())) {
                    guard([&] { RzEdit2F3(); });
                    return true;
                }
                if (FormKeyDown(k->key(), k->modifiers())) return true;
                break;
            }
            if (watched == ui->RzDBDateTimeEdit1 || (w && w->parent() == ui->RzDBDateTimeEdit1)) {
                // Typing in the date changes nothing; Tab, Esc and the calendar key pass.
                const int key = k->key();
                if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape &&
                    !(key == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)))
                    return true;
                break;
            }
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (enter) {
                for (QWidget* f : {static_cast<QWidget*>(ui->RzEdit2), static_cast<QWidget*>(ui->RzEdit3),
                                   static_cast<QWidget*>(ui->CurrencyEdit3), static_cast<QWidget*>(ui->eDanWi),
                                   static_cast<QWidget*>(ui->CurrencyEdit2), static_cast<QWidget*>(ui->CurrencyEdit4),
                                   static_cast<QWidget*>(ui->eJaJaeNO), static_cast<QWidget*>(ui->eBigo)})
                    if (watched == f) {
                        guard([&] { enterIn(f); });
                        return true;
                    }
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- closing ------------------------------------------------------------------------------

void TPanMae_IN_Form::RzBitBtn6Click() { close(); }

void TPanMae_IN_Form::RzBitBtn4Click() {
    guard([&] {
        if (!hasLines()) {
            ui::showMessage(
                QStringLiteral("자료가 없는 상태에서는 새로운 전표를 작성할수 없습니다."), kNoLines);
            return;
        }
        newslip::askForNextSlip();
        close();
    });
}

void TPanMae_IN_Form::closeEvent(QCloseEvent* event) {
    closeCheckOnce();
    QDialog::closeEvent(event);
}

void TPanMae_IN_Form::done(int result) {
    closeCheckOnce();
    QDialog::done(result);
}

void TPanMae_IN_Form::closeCheckOnce() {
    if (checked_) return;
    checked_ = true;
    FormCloseQuery();
}

void TPanMae_IN_Form::FormCloseQuery() {
    if (Main_Form)
        if (auto* e = Main_Form->findChild<QLineEdit*>(QStringLiteral("e_TOP")))
            e->setText(QStringLiteral("^^*"));
    if (db::Dataset* parts = DM1->dataset(QStringLiteral("JP_M_Q"))) parts->close();
    TDM1::ExeIni_Write(QStringLiteral("미리보기"), QStringLiteral("출력일자인쇄"),
                       ui->cb_PRT_TIME->isChecked() ? QStringLiteral("OK") : QString());
    Slip_Editor_Flag.clear();
    // The window closes whatever happens here; an error is shown first.
    auto dropEdits = [this] {
        if (top_->isOpen() && top_->editing()) top_->cancel();
        if (go_->isOpen() && go_->editing()) go_->cancel();
    };
    try {
        const int key = slipKey();
        if (key == 0) return;
        db::Connection& conn = *DM1->pFIBDatabase1;
        if (!ui->pn_ILForm->isHidden()) {
            // An invoiced slip keeps everything but a changed memo.
            if (!top_->editing()) return;
            const QVariant memo = top_->value(QStringLiteral("GITANAME2"));
            top_->cancel();
            if (memo.toString() != top_->text(QStringLiteral("GITANAME2"))) {
                saveSlipMemo(conn, key, memo);
                top_->refreshRow();
            }
            return;
        }
        if (ui->lb_1->text() == newslip::kEditMarkerText) {
            if (go_->editing() || top_->editing() ||
                ui->RzDBDateTimeEdit1->text() != ui->JP_Date->text())
                ui->lb_1->setText(kEdited);
            else
                return;  // an existing slip left untouched stays as it was
        }
        if (!slipStillThere()) {
            dropEdits();
            return;
        }
        SlipClose close;
        close.headerKey = slipKey();
        close.customerKey = top_->integer(QStringLiteral("GOGAEKCOUNT"));
        if (top_->editing()) {
            ColumnValues edits;
            for (const char* f : {"PANMAEDATE", "TOP_CHAMGO_GUBUN_S", "GITANAME2",
                                  "PANMAE_TOP_JUNPU_NAME", "TOP_SG_SERIALNUM", "TOPGITAS3",
                                  "BANK_NAME_S1", "BANK_NAME_S2"}) {
                const QString field = QString::fromLatin1(f);
                if (top_->hasField(field)) edits.emplace_back(field, top_->value(field));
            }
            close.headerEdits = edits;
        }
        if (go_->isOpen() && !go_->isEmpty() && go_->editing()) {
            ColumnValues edits;
            for (const char* f : {"MEMOTOP", "MISU_PRINT", "DATE_PRINT"}) {
                const QString field = QString::fromLatin1(f);
                if (go_->hasField(field)) edits.emplace_back(field, go_->value(field));
            }
            close.customerEdits = edits;
            if (close.customerKey == 0) close.customerKey = go_->integer(QStringLiteral("GOGAEKCOUNT"));
        }
        close.header = money::HeaderValues::fromDataset(*top_);
        const SlipCloseResult r = closeSaleSlip(conn, close);
        // Committed: the datasets read what the close wrote.
        dropEdits();
        if (go_->isOpen() && !go_->isEmpty()) go_->refreshRow();
        const bool oldestFirst = customers::hub::oldestFirst();
        if (r.deleted || r.slipGone) {
            customers::hub::reloadSlipList(*DM1, oldestFirst);
            return;
        }
        reopenProduct(r.firstProduct);
        Relocate_Top_Count = close.headerKey;
        customers::hub::reloadAllSlips(*DM1, oldestFirst);
        top_->locate(kKey, close.headerKey);
    } catch (const std::exception& e) {
        dropEdits();
        ui::showMessage(errorText(e), ui::Icon::Error);
    }
}

}  // namespace vimbo::sales
