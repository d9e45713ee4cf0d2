#include "sales/windows/slipeditorbase.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimer>
#include <QValidator>
#include <algorithm>

#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/db/savewait.h"
#include "core/db/sinceread.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/money/detail.h"
#include "core/payment/paymentsplit.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/invoicenotice.h"
#include "core/ui/captions.h"
#include "core/ui/datebox.h"
#include "core/ui/formkit.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/radiogroup.h"
#include "core/ui/settingshandover.h"
#include "core/ui/theme.h"
#include "core/ui/typedfigure.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "customers/customerhub.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/slipconflict.h"
#include "platform/platform.h"
#include "products/windows/jaepumform.h"
#include "products/windows/productdialogs.h"
#include "products/windows/productpickers.h"
#include "sales/editorlines.h"
#include "sales/linesave.h"
#include "sales/pricechoice.h"
#include "sales/salerules.h"
#include "sales/slipclose.h"
#include "sales/stockrecheck.h"

namespace vimbo::sales {

namespace newslip = customers::newslip;

const QString SlipEditorBase::kEdited = QStringLiteral("수정...");
const QString SlipEditorBase::kInsertCaption = QStringLiteral("삽입저장");
const QString SlipEditorBase::kInserting = QStringLiteral("삽입저장...");
const QString SlipEditorBase::kWritingName = QStringLiteral("전표작성중..");
const QString SlipEditorBase::kNoLinesTitle = QStringLiteral("자료입력요망");
const QString SlipEditorBase::kLineHistory = QStringLiteral("TPanMae_SaeBuList_2_Form");

namespace {

const QString kKey = QStringLiteral("PANMAE_TOP_COUNT");
const QString kHiddenKey = QStringLiteral("상품정보숨김");
// The line history of the current line's product.

bool plainKey(Qt::KeyboardModifiers m) {
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

void setEditText(QLineEdit* e, const QString& text) {
    if (e->text() != text) e->setText(text);
}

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

void pauseWithEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Typing stops at a number of cp949 bytes; text set by code passes.
class ByteLimit : public QValidator {
  public:
    ByteLimit(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
    State validate(QString& input, int&) const override {
        return codec::byteLength(input) <= bytes_ ? Acceptable : Invalid;
    }

  private:
    int bytes_;
};

// A customer's text cut to its label's width ends in "…"; the tooltip keeps
// it whole.
void showElided(QLabel* label) {
    label->setText(label->fontMetrics().elidedText(label->toolTip(), Qt::ElideRight,
                                                   label->contentsRect().width()));
}

class ElideOnResize : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) showElided(static_cast<QLabel*>(watched));
        return false;
    }
};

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

void SlipEditorBase::takePreset(const newslip::EditorPreset& preset) {
    newslip::showEditorPreset(this, preset, presetControls());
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

double numberOf(const QLineEdit* edit) {
    QString t = edit->text();
    t.remove(QLatin1Char(','));
    return t.trimmed().toDouble();
}

void setNumber(QLineEdit* edit, double value, bool whole) {
    setEditText(edit, numberText(value, whole));
}

// ---- creation -----------------------------------------------------------------------

SlipEditorBase::SlipEditorBase(QWidget* parent, SlipEditorTraits traits)
    : QDialog(parent), traits_(std::move(traits)) {
    setProperty(ui::kCloseSavesProperty, true);
    top_ = DM1->dataset(QStringLiteral("PanTop_Query1"));
    lines_ = DM1->dataset(QStringLiteral("SaeBu_Query1"));
    go_ = DM1->dataset(QStringLiteral("Go_Query1"));
}

SlipEditorBase::~SlipEditorBase() { ui::Grid_Layout_Save(this); }

void SlipEditorBase::showError(const std::exception& e) { ui::showError(e, ui::Icon::Error); }

void SlipEditorBase::cancelHeaderEdit() {
    if (top_->isOpen() && top_->editing()) top_->cancel();
}

QString SlipEditorBase::workingDate() {
    return Main_Form ? Main_Form->workingDate() : session().workingDate;
}

bool SlipEditorBase::isAdministrator() {
    return Main_Form ? Main_Form->administrator() : session().administrator;
}

void SlipEditorBase::initEditor(const SlipEditorWidgets& widgets) {
    w_ = widgets;
    setObjectName(traits_.formName);

    topBinder_ = new ui::FieldBinder(top_, this);
    topBinder_->bindDate(w_.RzDBDateTimeEdit1, QStringLiteral("PANMAEDATE"));
    if (w_.RzDBComboBox1)
        topBinder_->bindCombo(w_.RzDBComboBox1, QStringLiteral("TOP_CHAMGO_GUBUN_S"));
    topBinder_->bindText(w_.RzDBEdit3, QStringLiteral("GITANAME2"));
    if (w_.RzDBEdit4)
        topBinder_->bindText(w_.RzDBEdit4, QStringLiteral("PANMAE_TOP_JUNPU_NAME"));
    goBinder_ = new ui::FieldBinder(go_, this);
    goBinder_->bindMemo(w_.RzDBMemo3, QStringLiteral("MEMOTOP"));
    // A header posted before the close (a button posts it first) may have
    // moved the slip: the close walks from the first place it had.
    noteSlipPlace();
    connect(top_, &db::Dataset::rowUpdated, this, [this](int row) {
        if (row == top_->recNo()) noteSlipPlace();
    });
    connect(go_, &db::Dataset::currentChanged, this, &SlipEditorBase::showCustomer);

    // Input row: kinds, limits cut to the line columns' cp949 widths.
    if (QComboBox* kind = w_.SaeBu_GuBun_RzComboBox1) {
        kind->addItems(traits_.kinds);
        kind->setCurrentIndex(0);
        kind->setFocusPolicy(Qt::ClickFocus);
        // A return ("반입", "반출") is marked while the row stands on it.
        connect(kind, &QComboBox::currentIndexChanged, this, [kind](int i) {
            kind->setStyleSheet(i == 1 ? QStringLiteral("QComboBox:enabled { color: white; "
                                                        "background-color: #c00000; "
                                                        "font-weight: bold; }")
                                       : QString());
        });
        // The user's own choice stays for the lines after.
        userKind_ = kind->currentText();
        connect(kind, &QComboBox::activated, this,
                [this, kind] { userKind_ = kind->currentText(); });
    }
    const struct {
        QLineEdit* edit;
        int chars;
        const char* column;
    } limits[] = {{w_.RzEdit2, 38, "S_JAEPUM_NAME"}, {w_.RzEdit3, 38, "S_GUGAEK"},
                  {w_.eDanWi, 30, "S_DANWI"},        {w_.eJaJaeNO, 30, "S_COLOR"},
                  {w_.eBigo, 150, "S_BIGO"}};
    for (const auto& l : limits) {
        if (traits_.typingLimitsInBytes)
            l.edit->setValidator(new ByteLimit(l.chars, l.edit));
        else
            l.edit->setMaxLength(l.chars);
        const int bytes = lines_->fieldWidth(QString::fromLatin1(l.column));
        if (bytes <= 0) continue;
        QLineEdit* e = l.edit;
        connect(e, &QLineEdit::textChanged, this, [e, bytes](const QString& t) {
            const QString cut = codec::cutToBytes(t, bytes);
            if (cut != t) e->setText(cut);
        });
    }
    for (QLineEdit* e : {w_.CurrencyEdit3, w_.CurrencyEdit2, w_.CurrencyEdit4, w_.JR_ne})
        if (e) connect(e, &QLineEdit::textChanged, this, [this, e] { liveChange(e); });
    // The figures show what their save would store, each within its measure's range.
    ui::takeFiguresOnly({w_.CurrencyEdit3}, Measure::Quantity);
    ui::takeFiguresOnly({w_.CurrencyEdit2, w_.CurrencyEdit4});

    // Grids.
    lines_->setDisplayFormat(QStringLiteral("SURANG"), QStringLiteral("#,##0.##"));
    w_.SB_dbgd->setColumns(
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
    w_.SB_dbgd->setDataSource(lines_);
    w_.JP_DB_1->setColumns(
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
    w_.JP_DB_1->setDataSource(DM1->dataset(QStringLiteral("Jae_Q1")));

    // Buttons shared by the editors; virtual handlers are reached through lambdas.
    connect(w_.RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(w_.RzBitBtn5, &QPushButton::clicked, this, [this] { RzBitBtn5Click(); });
    if (w_.RzBitBtn11)
        connect(w_.RzBitBtn11, &QPushButton::clicked, this, &SlipEditorBase::RzBitBtn11Click);
    connect(w_.A_RzBitBtn11, &QPushButton::clicked, this, &SlipEditorBase::A_RzBitBtn11Click);
    connect(w_.RzBitBtn16, &QPushButton::clicked, this, &SlipEditorBase::RzBitBtn16Click);
    connect(w_.RzBitBtn21, &QPushButton::clicked, this,
            [this] { guard([&] { RzBitBtn21Click(); }); });
    connect(w_.RzBitBtn22, &QPushButton::clicked, this, &SlipEditorBase::RzBitBtn22Click);
    connect(w_.RzBitBtn7, &QPushButton::clicked, this, &SlipEditorBase::RzBitBtn7Click);
    connect(w_.bt_HDP, &QPushButton::clicked, this, &SlipEditorBase::bt_HDPClick);
    connect(w_.Caption_List_Button1, &QPushButton::clicked, this,
            &SlipEditorBase::Caption_List_Button1Click);
    for (QRadioButton* r : w_.RzComboBox1->items())
        connect(r, &QRadioButton::clicked, this, &SlipEditorBase::RzComboBox1Click);
    if (w_.RzDBComboBox1)
        connect(w_.RzDBComboBox1, &ui::DropDownComboBox::dropDown, this,
                &SlipEditorBase::RzDBComboBox1DropDown);
    connect(w_.RzDBMemo3, &QPlainTextEdit::textChanged, this, &SlipEditorBase::RzDBMemo3Change);
    connect(w_.bt_Up, &QPushButton::clicked, this, &SlipEditorBase::bt_UpClick);
    connect(w_.bt_Down, &QPushButton::clicked, this, &SlipEditorBase::bt_DownClick);
    connect(w_.bt_Insert, &QPushButton::clicked, this, &SlipEditorBase::bt_InsertClick);
    connect(w_.bt_JaePum, &QPushButton::clicked, this, &SlipEditorBase::bt_JaePumClick);
    connect(w_.closeButton, &QPushButton::clicked, this, [this] { close(); });
    connect(w_.newSlipButton, &QPushButton::clicked, this, &SlipEditorBase::newSlipClick);
    // Hover: the title bar's close and new-slip buttons bold, the others blue and bold.
    for (QPushButton* b : findChildren<QPushButton*>())
        ui::installHoverEmphasis(b, b != w_.closeButton && b != w_.newSlipButton);
    buildProductPanel();
    buildCalendar();
    // The window's keys come first, wherever the focus is; Enter and focus
    // in the input row are handled per field.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    w_.RzDBDateTimeEdit1->calendarWidget()->installEventFilter(this);
}

void SlipEditorBase::buildCalendar() {
    QCalendarWidget* cal = w_.RzDBDateTimeEdit1->calendarWidget();
    // Sundays red and Saturdays blue; days of other months stay greyed.
    QTextCharFormat sunday = cal->weekdayTextFormat(Qt::Sunday);
    sunday.setForeground(QColor(Qt::red));
    cal->setWeekdayTextFormat(Qt::Sunday, sunday);
    QTextCharFormat saturday = cal->weekdayTextFormat(Qt::Saturday);
    saturday.setForeground(QColor(Qt::blue));
    cal->setWeekdayTextFormat(Qt::Saturday, saturday);
    w_.RzDBDateTimeEdit1->setCalendarOnly(true);
    todayButton = ui::addCalendarButton(w_.RzDBDateTimeEdit1, QStringLiteral("오늘"));
    todayButton->setObjectName(QStringLiteral("bt_Today"));
    connect(todayButton, &QPushButton::clicked, this, &SlipEditorBase::todayClick);
}

void SlipEditorBase::todayClick() {
    guard([&] {
        const QDate today = QDate::fromString(workingDate(), Qt::ISODate);
        if (!today.isValid()) return;
        QCalendarWidget* cal = w_.RzDBDateTimeEdit1->calendarWidget();
        // A closed period stays closed, also for "오늘".
        if (earliest_.isValid() && today < earliest_) return;
        cal->setSelectedDate(today);
        w_.RzDBDateTimeEdit1->setDate(today);
        if (cal->window() != this) cal->window()->hide();
    });
}

void SlipEditorBase::createCommon(QPushButton* invoiceButton) {
    ui::Grid_Layout_Load(this);
    w_.JP_DB_1->view()->horizontalHeader()->setFixedHeight(14);
    // Branches invoiced with their head office get no invoice of their own here.
    if (settings::option(QStringLiteral("P_GITA_15")) == QLatin1String("2") && go_->isOpen() &&
        !go_->isEmpty() && go_->integer(QStringLiteral("GG_SG_GG_N")) == 2 && invoiceButton)
        invoiceButton->hide();
    ui::Form_Theme_Set(this);
    const QColor panel = w_.RzPanel11->palette().color(QPalette::Window);
    for (QPushButton* b : {w_.bt_HDP, w_.RzBitBtn11, w_.bt_Insert, w_.RzBitBtn7, w_.bt_Up,
                           w_.bt_Down, w_.bt_JaePum}) {
        if (!b) continue;
        QPalette p = b->palette();
        p.setColor(QPalette::Button, panel);
        b->setPalette(p);
    }
    if (Main_Form) Main_Form->setSlipEditorMark(newslip::kEditorShowing);
    if (db::Dataset* parts = DM1->dataset(QStringLiteral("JP_M_Q"))) parts->close();
    Caption_List_Button1Click();

    // Editors without slip categories have none of their controls.
    if (w_.RzDBComboBox1) {
        const bool categories = settings::slipCategoriesOffered();
        w_.Top_BuLu_1->setVisible(categories);
        w_.RzDBComboBox1->setVisible(categories);
        w_.RzBitBtn11->setVisible(categories);
        if (categories) loadCategories();
    }

    const bool amountEditable = settings::option(QStringLiteral("P_PAN_HAP")) != QLatin1String("1");
    w_.CurrencyEdit4->setEnabled(amountEditable);
    w_.CurrencyEdit4->setReadOnly(!amountEditable);
    fitCustomerPanel();

    const bool hasCustomer = go_->isOpen() && !go_->isEmpty();
    if (hasCustomer && isStockKeepingCustomer(go_->integer(QStringLiteral("GOGAEKCOUNT")),
                                              go_->text(QStringLiteral("GOGAEKNAME")))) {
        w_.eDanWi->setEnabled(false);
        w_.CurrencyEdit2->setEnabled(false);
        w_.CurrencyEdit4->setEnabled(false);
    }
}

void SlipEditorBase::linesBeforeProducts() {
    constexpr int kLinesShown = 6;
    // No column is summed under either grid.
    w_.SB_dbgd->footer()->hide();
    w_.JP_DB_1->footer()->hide();
    w_.SB_dbgd->setMinimumHeight(w_.SB_dbgd->heightForRows(kLinesShown));
    // The product panel shows its titles and one row.
    w_.JP_DB_1->setFixedHeight(w_.JP_DB_1->heightForRows(1));
    QWidget* products = w_.JP_DB_1->parentWidget();
    if (auto* box = qobject_cast<QGroupBox*>(products); box && box->layout())
        box->layout()->setContentsMargins(4, 0, 4, 2);
    if (auto* column = qobject_cast<QBoxLayout*>(layout())) {
        column->setStretchFactor(w_.SB_dbgd, 1);
        column->setStretchFactor(products, 0);
    }
    // The customer memo takes what is left beside the slip header, not more.
    w_.RzDBMemo3->setMaximumHeight(3 * w_.RzDBMemo3->fontMetrics().lineSpacing() + 12);
}

void SlipEditorBase::finishCreate() {
    linesBeforeProducts();
    // The size caption takes an earlier price's date ("규   격(… 이전단가)").
    ui::keepToColumn(w_.Label17);
    resize(1024, 769);
    if (variant_) {
        // A hidden panel chosen on this PC stays hidden.
        const bool hidden = TDM1::ExeIni_Read(traits_.variantSection, kHiddenKey) == QLatin1String("1");
        pn_JP->setVisible(!hidden);
        resize(hidden ? 1059 : 1505, 769);
        showProductPanel();
    }
    showCustomer();
    RzBitBtn5Click();
}

void SlipEditorBase::FormShow() {
    // Closed periods are not offered; a date already stored is left as it is.
    earliest_ = !traits_.closingDateApplies ? QDate()
                : traits_.closingDayOpen    ? settings::closingDate()
                                            : earliestSlipDate(settings::closingDate());
    QCalendarWidget* cal = w_.RzDBDateTimeEdit1->calendarWidget();
    {
        // The calendar's own clamp must not reach the date edit.
        const QSignalBlocker quietCalendar(cal);
        const QSignalBlocker quietEdit(w_.RzDBDateTimeEdit1);
        cal->setMinimumDate(earliest_.isValid() ? earliest_ : QDate(1900, 1, 1));
    }
    topBinder_->refresh();
    goBinder_->refresh();
    showCustomer();
}

void SlipEditorBase::showEvent(QShowEvent* event) {
    checked_ = false;
    noteSlipPlace();
    FormShow();
    QDialog::showEvent(event);
}

void SlipEditorBase::showCustomer() {
    const bool row = go_->isOpen() && !go_->isEmpty();
    for (const auto& [label, field] : w_.customerLabels) {
        label->setToolTip(row && go_->hasField(field) ? go_->displayText(field) : QString());
        showElided(label);
    }
}

// The customer's texts take at least a mobile number's width, and the room
// the panel has beyond its captions; a longer text is cut rather than widen
// the window past a small screen.
void SlipEditorBase::fitCustomerPanel() {
    auto* cutter = new ElideOnResize(this);
    for (const auto& [label, field] : w_.customerLabels) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(
            label->fontMetrics().horizontalAdvance(QStringLiteral("010-0000-0000")) + 2);
        label->installEventFilter(cutter);
        int row = 0, column = 0, rows = 0, columns = 0;
        const int at = w_.glc->indexOf(label);
        if (at < 0) continue;
        w_.glc->getItemPosition(at, &row, &column, &rows, &columns);
        w_.glc->setColumnStretch(column, 1);
    }
}

void SlipEditorBase::loadCategories() {
    if (!w_.RzDBComboBox1) return;
    const QString current = top_->isOpen() && !top_->isEmpty()
                                ? top_->text(QStringLiteral("TOP_CHAMGO_GUBUN_S"))
                                : QString();
    QStringList names;
    for (const db::Row& r : DM1->pFIBDatabase1
                                ->select(QStringLiteral("SELECT GUBUN2_NAME FROM PANMAETOP_GUBUN2 "
                                                        "ORDER BY GUBUN_COUNT2"))
                                .rows)
        names << r.at(0).toString();
    const QSignalBlocker block(w_.RzDBComboBox1);
    w_.RzDBComboBox1->clear();
    w_.RzDBComboBox1->addItems(names);
    w_.RzDBComboBox1->setCurrentIndex(w_.RzDBComboBox1->findText(current));
}

// ---- slip, balance and list ---------------------------------------------------------

void SlipEditorBase::noteSlipPlace() {
    const int key = slipKey();
    if (key == 0) return;
    if (key != placedSlip_) {
        placedSlip_ = key;
        datesHad_.clear();
        customersHad_.clear();
    }
    auto note = [](auto& list, const auto& value) {
        if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    };
    const QString date = QStringLiteral("PANMAEDATE");
    note(datesHad_, top_->value(date).toDateTime());
    // Stored before the edit under way, if any.
    if (top_->state() == db::Dataset::State::Edit)
        note(datesHad_, top_->oldValue(date).toDateTime());
    const QVariant customer = top_->value(QStringLiteral("GOGAEKCOUNT"));
    if (!customer.isNull()) note(customersHad_, customer.toInt());
}

int SlipEditorBase::slipKey() const {
    return top_->isOpen() && !top_->isEmpty() ? top_->integer(kKey) : 0;
}

bool SlipEditorBase::hasLines() const {
    const int key = slipKey();
    return key != 0 && slipLineCount(*DM1->pFIBDatabase1, key) > 0;
}

void SlipEditorBase::RzBitBtn5Click() {
    rowLine_.reset();
    settingRow_ = true;
    clearRow();
    settingRow_ = false;
    w_.Label19->setProperty("text", QStringLiteral("단 가"));
    w_.Label19->setPalette(QPalette());
}

void SlipEditorBase::searchClick(const std::function<void()>& quantities,
                                 const std::function<void()>& single) {
    try {
        if (Main_Form) Main_Form->bt_TimeClick();
        if (settings::option(QStringLiteral("P_GITA_12")) == QLatin1String("2")) {
            quantities();
            return;
        }
        single();
    } catch (const std::exception& e) {
        settingRow_ = false;
        showError(e);
    }
}

void SlipEditorBase::putPrice(double price, double quantity) {
    if (!w_.CurrencyEdit2->isEnabled()) price = 0;
    price = offeredPrice(price);
    setNumber(w_.CurrencyEdit2, price);
    setNumber(w_.CurrencyEdit4, price * quantity, true);
}

double SlipEditorBase::quantityOrOne() {
    const double q = numberOf(w_.CurrencyEdit3);
    if (q != 0) return q;
    setNumber(w_.CurrencyEdit3, 1);
    return 1;
}

void SlipEditorBase::exportLinesClick() {
    guard([&] {
        if (!postTypedHeader()) return;
        if (!hasLines()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("엑셀불가"));
            return;
        }
        exportLines();
    });
}

void SlipEditorBase::lineIntoRow(const std::function<void()>& figures) {
    guard([&] {
        if (!lines_->isOpen() || lines_->isEmpty()) return;
        settingRow_ = true;
        w_.SaeBu_GuBun_RzComboBox1->setCurrentText(
            rowKindOfLine(traits_.family, lines_->text(QStringLiteral("SAEBU_GIBUN_NAME")),
                          lines_->number(QStringLiteral("SURANG"))));
        w_.RzEdit2->setText(lines_->text(QStringLiteral("S_JAEPUM_NAME")));
        w_.RzEdit3->setText(lines_->text(QStringLiteral("S_GUGAEK")));
        w_.eDanWi->setText(lines_->text(QStringLiteral("S_DANWI")));
        w_.eJaJaeNO->setText(lines_->text(QStringLiteral("S_COLOR")));
        w_.eBigo->setText(lines_->text(QStringLiteral("S_BIGO")));
        setNumber(w_.CurrencyEdit3, lines_->number(QStringLiteral("MAECHUL_MAEIB_HAP_SURANG")));
        setNumber(w_.CurrencyEdit2, lines_->number(QStringLiteral("DANGA")));
        setNumber(w_.CurrencyEdit4, lines_->number(QStringLiteral("MAECHUL_MAEIB_HAP")), true);
        settingRow_ = false;
        rememberRowLine();
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        if (!jae) return;
        DM1->Open_Select(jae, QStringLiteral("JaePum"), QStringLiteral("*"),
                         QStringLiteral("(JAEPUMCOUNT = :A_JAEPUMCOUNT)"), QString(), QString(), 1,
                         {{QStringLiteral("A_JAEPUMCOUNT"),
                           lines_->isNull(QStringLiteral("JAEPUMCOUNT"))
                               ? QVariant(-1)
                               : lines_->value(QStringLiteral("JAEPUMCOUNT"))}});
        figures();
    });
    settingRow_ = false;
}

void SlipEditorBase::beginClose() {
    if (Main_Form) Main_Form->setSlipEditorMark(QStringLiteral("^^*"));
    if (db::Dataset* parts = DM1->dataset(QStringLiteral("JP_M_Q"))) parts->close();
    flagBeforeClose_ = std::exchange(Slip_Editor_Flag, QString());
}

void SlipEditorBase::dropEdits() {
    if (top_->isOpen() && top_->editing()) top_->cancel();
    if (go_->isOpen() && go_->editing()) go_->cancel();
}

bool SlipEditorBase::untouchedSlip() {
    if (w_.lb_1->text() != newslip::kEditMarkerText) return false;
    if (go_->editing() || top_->editing() ||
        w_.RzDBDateTimeEdit1->text() != w_.JP_Date->text()) {
        w_.lb_1->setText(kEdited);
        return false;
    }
    return true;
}

void SlipEditorBase::commitClose(const SlipClose& slipClose) {
    SlipClose close = slipClose;
    if (placedSlip_ == close.headerKey) {
        close.earlierDates = datesHad_;
        close.earlierCustomers = customersHad_;
    }
    const QString slip = shownSlipName();
    // The slip list is read once below, not also on the close's change notice.
    const db::Dataset::Hold hold(*top_);
    const SlipCloseResult r = closeSaleSlip(*DM1->pFIBDatabase1, close);
    // Committed: the datasets read what the close wrote.
    dropEdits();
    if (go_->isOpen() && !go_->isEmpty()) go_->refreshRow();
    const bool oldestFirst = customers::hub::oldestFirst();
    if (r.slipGone) tellSlipGone(slip, close, r);
    if (r.deleted || r.slipGone) {
        customers::hub::reloadSlipList(*DM1, oldestFirst);
        return;
    }
    reopenProduct(r.firstProduct);
    Relocate_Top_Count = close.headerKey;
    // The newest slips, where a closed slip mostly is; all only when it is not.
    customers::hub::locateSlip(*DM1, close.headerKey);
}

void SlipEditorBase::checkedClose(const std::function<SlipClose()>& make) {
    db::Connection& conn = *DM1->pFIBDatabase1;
    const SlipClose asTyped = make();
    // Deleted already: the close itself says what it could not save.
    if (!slipStored(conn, asTyped.headerKey)) {
        commitClose(asTyped);
        return;
    }
    if (!slipStillThere()) {
        // Deleted just now (the check said so), or the current line gone.
        if (!slipStored(conn, asTyped.headerKey))
            commitClose(asTyped);
        else
            dropEdits();
        return;
    }
    commitClose(make());
}

QString SlipEditorBase::shownSlipName() const {
    const QString number = top_->isOpen() && !top_->isEmpty() &&
                                   top_->hasField(QStringLiteral("PANMAE_TOP_JUNPU_NAME"))
                               ? top_->text(QStringLiteral("PANMAE_TOP_JUNPU_NAME")).trimmed()
                               : QString();
    if (!number.isEmpty()) return QStringLiteral("이 전표(전표번호 %1)").arg(number);
    return QStringLiteral("이 %1 전표").arg(w_.RzDBDateTimeEdit1->date().toString(Qt::ISODate));
}

void SlipEditorBase::tellSlipGone(const QString& slip, const SlipClose& close,
                                  const SlipCloseResult& result) {
    auto titles = [](const QString& table, const std::optional<ColumnValues>& edits) {
        QStringList out;
        if (edits)
            for (const auto& [column, value] : *edits) {
                const QString t = db::columnTitle(table, column);
                out << (t.isEmpty() ? column : t);
            }
        return out.join(QStringLiteral(", "));
    };
    QString text = QStringLiteral("[ 자료없음 ] %1는 다른 PC에서 삭제되었습니다.").arg(slip);
    const QString header = titles(QStringLiteral("PANMAETOP"), close.headerEdits);
    if (!header.isEmpty())
        text += QStringLiteral("\r이 창에서 고친 전표 내용(%1)은 저장하지 않았습니다.").arg(header);
    const QString customer = titles(QStringLiteral("GOGAEK"), close.customerEdits);
    if (!customer.isEmpty()) {
        if (result.customerSaved)
            text += QStringLiteral("\r거래처 내용(%1)은 저장했습니다.").arg(customer);
        else
            text += QStringLiteral("\r거래처 내용(%1)도 저장하지 않았습니다.\r\r%2")
                        .arg(customer, result.customerRefusal);
    }
    ui::showMessage(text, customers::hub::kConflictTitle);
}

void SlipEditorBase::takeEdits(SlipClose& close, const QStringList& headerFields,
                               const QStringList& customerFields) const {
    auto edits = [](const db::Dataset& d, const QStringList& fields, ColumnValues& asRead) {
        ColumnValues out;
        for (const QString& field : fields)
            if (d.hasField(field) && !money::detail::sameValue(d.value(field), d.oldValue(field))) {
                out.emplace_back(field, d.value(field));
                asRead.emplace_back(field, d.oldValue(field));
            }
        return out;
    };
    if (top_->editing()) close.headerEdits = edits(*top_, headerFields, close.headerAsRead);
    if (go_->isOpen() && !go_->isEmpty() && go_->editing()) {
        close.customerEdits = edits(*go_, customerFields, close.customerAsRead);
        if (close.customerKey == 0) close.customerKey = go_->integer(QStringLiteral("GOGAEKCOUNT"));
    }
}

bool SlipEditorBase::showStoredValues(const std::exception& e) {
    const auto* refusal = dynamic_cast<const db::ChangedSinceReadError*>(&e);
    if (!refusal) return false;
    for (db::Dataset* d : {top_, go_})
        if (d->isOpen() && !d->isEmpty()) d->takeStoredValues(*refusal);
    topBinder_->refresh();
    goBinder_->refresh();
    // The VAT box is no binding of its own.
    if (refusal->storedValue(QStringLiteral("TOPGITAS3"))) {
        const QSignalBlocker quiet(w_.RzComboBox1);
        w_.RzComboBox1->setItemIndex(vatKindIndex(top_->text(QStringLiteral("TOPGITAS3"))));
    }
    return true;
}

bool SlipEditorBase::keepTyping(const std::exception& e) {
    if (!db::gaveUpWaiting(e)) return false;
    ui::showSaveGivenUp(e);
    return true;
}

void SlipEditorBase::closeFailed(const std::exception& e) {
    const bool refused = showStoredValues(e);
    if (refused || db::gaveUpWaiting(e)) {
        keepOpen_ = true;
        // Undone what beginClose did for a closing editor.
        if (Main_Form) Main_Form->setSlipEditorMark(newslip::kEditorShowing);
        Slip_Editor_Flag = flagBeforeClose_;
    } else {
        dropEdits();
    }
    if (!refused && keepTyping(e)) return;
    showError(e);
}

bool SlipEditorBase::switchVatMode() {
    const int key = slipKey();
    const VatSwitch r = switchToVatAdded(*DM1->pFIBDatabase1, key, traits_.family);
    if (r.slipGone) {
        ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
        return false;
    }
    if (!r.totals) {
        // Changed on another PC meanwhile: the editor shows what is stored.
        rereadHeader();
        w_.RzComboBox1->setItemIndex(vatKindIndex(top_->text(QStringLiteral("TOPGITAS3"))));
        return true;
    }
    money::applyTotals(*top_, key, *r.totals);
    w_.RzComboBox1->setItemIndex(1);
    // The radio's own handler only marks the change: the close walks the receivable.
    w_.lb_1->setText(kEdited);
    if (lines_->isOpen()) lines_->close();
    lines_->open();
    lines_->last();
    topBinder_->refresh();
    return true;
}

void SlipEditorBase::rereadHeader() {
    if (top_->isOpen() && !top_->isEmpty() && !top_->editing()) top_->refreshRow();
    topBinder_->refresh();
}

bool SlipEditorBase::relocateSlip(int key) {
    const bool found = customers::hub::relocateSlip(*DM1, key);
    topBinder_->refresh();
    return found;
}

bool SlipEditorBase::slipStillThere() {
    try {
        if (const auto& check = customers::customerHub().slipStillThere) return check();
        const customers::hub::SlipConflict r =
            customers::hub::checkSlipConflict(*DM1, customers::hub::oldestFirst());
        if (r == customers::hub::SlipConflict::SlipGone)
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
        else if (r == customers::hub::SlipConflict::LineGone)
            ui::showMessage(customers::hub::kLineGoneMessage, customers::hub::kConflictTitle);
        return r != customers::hub::SlipConflict::SlipGone &&
               r != customers::hub::SlipConflict::LineGone;
    } catch (const db::ChangedSinceReadError& refusal) {
        // Reloaded with a field the clerk typed that another PC changed too:
        // the boxes show the stored value before the caller reports it.
        showStoredValues(refusal);
        throw;
    }
}

bool SlipEditorBase::postTypedHeader() {
    if (!top_->isOpen() || !top_->editing()) return true;
    // An item another PC changed as well is refused here, not written over.
    if (traits_.conflictCheck && !slipStillThere()) return false;
    if (top_->editing()) top_->post();
    return true;
}

void SlipEditorBase::reopenProduct(int productKey) {
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (!jae) return;
    DM1->Open_Select(jae, QStringLiteral("JaePum"), QStringLiteral("*"),
                     QStringLiteral("(JaePumcount = :A_J1)"), QString(),
                     QStringLiteral("JAEPUMNAME,GUGAEK,JAEGUBUNK1"), 0,
                     {{QStringLiteral("A_J1"), productKey}});
}

void SlipEditorBase::RzBitBtn21Click() {
    if (Main_Form) {
        mainFormTotals();
    } else {
        const int key = slipKey();
        if (key == 0) return;
        // The totals derive from the header as stored: what was typed goes in first.
        if (!postTypedHeader()) return;
        const money::TotalsResult r = computeSlipTotals(*DM1->pFIBDatabase1, key, traits_.family);
        money::applyTotals(*top_, key, r);
        if (lines_->isOpen()) lines_->close();
        lines_->open();
        lines_->last();
    }
    topBinder_->refresh();
}

void SlipEditorBase::RzBitBtn22Click() {
    guard([&] {
        if (lines_->isOpen()) lines_->close();
        lines_->open();
        lines_->last();
    });
}

void SlipEditorBase::A_RzBitBtn11Click() {
    guard([&] { relocateSlip(slipKey()); });
}

// ---- input row ------------------------------------------------------------------------

void SlipEditorBase::liveChange(QLineEdit* edit) {
    if (settingRow_ || edit != focused_) return;
    LiveField f = LiveField::None;
    if (edit == w_.CurrencyEdit3 || (w_.JR_ne && edit == w_.JR_ne)) f = LiveField::Quantity;
    if (edit == w_.CurrencyEdit2) f = LiveField::Price;
    if (edit == w_.CurrencyEdit4) {
        if (!traits_.amountSetsPrice) return;
        f = LiveField::Amount;
    }
    const RowValues before{numberOf(w_.CurrencyEdit3), numberOf(w_.CurrencyEdit2),
                           numberOf(w_.CurrencyEdit4)};
    const RowValues after = liveAmount(f, before, w_.CurrencyEdit2->isEnabled(),
                                       settings::option(QStringLiteral("P_PAN_HAP")));
    settingRow_ = true;
    if (after.price != before.price) setNumber(w_.CurrencyEdit2, after.price);
    if (after.amount != before.amount) setNumber(w_.CurrencyEdit4, after.amount, true);
    settingRow_ = false;
}

void SlipEditorBase::focusFormat(QLineEdit* edit, bool in) {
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

void SlipEditorBase::enterIn(QWidget* field) {
    const QString choice = settings::option(QStringLiteral("P_JUL_MOVE2"));
    const int customer = go_->isOpen() && !go_->isEmpty()
                             ? go_->integer(QStringLiteral("GOGAEKCOUNT"))
                             : -1;
    EnterStep step = EnterStep::NextField;
    if (field == w_.RzEdit2) {
        RzBitBtn8Click();
        return;
    }
    if (field == w_.CurrencyEdit3)
        step = quantityEnter(choice, customer, w_.CurrencyEdit2->isEnabled());
    else if (field == w_.CurrencyEdit2)
        step = priceEnter(choice, customer);
    else if (field == w_.eJaJaeNO)
        step = materialNoEnter(choice);
    else if (field == w_.eBigo)
        step = EnterStep::Save;
    else if (field == w_.CurrencyEdit4)
        step = EnterStep::ProductThenSave;
    if (step == EnterStep::ComputeThenUnitPrice && !traits_.computeOnQuantityEnter)
        step = EnterStep::UnitPrice;
    switch (step) {
        case EnterStep::NextField:
            // Size goes on to the quantity, the unit to the unit price.
            (field == w_.eDanWi ? w_.CurrencyEdit2 : w_.CurrencyEdit3)->setFocus();
            break;
        case EnterStep::UnitPrice:
            w_.CurrencyEdit2->setFocus();
            break;
        case EnterStep::ComputeThenUnitPrice:
            settingRow_ = true;
            setNumber(w_.CurrencyEdit4,
                      numberOf(w_.CurrencyEdit3) * numberOf(w_.CurrencyEdit2), true);
            settingRow_ = false;
            w_.CurrencyEdit2->setFocus();
            break;
        case EnterStep::MaterialNo:
            w_.eJaJaeNO->setFocus();
            break;
        case EnterStep::Remark:
            w_.eBigo->setFocus();
            break;
        case EnterStep::ProductThenSave:
            w_.RzEdit2->setFocus();
            RzBitBtn1Click();
            break;
        case EnterStep::Save:
            RzBitBtn1Click();
            break;
    }
}

void SlipEditorBase::RzEdit2F3() {
    if (lines_->isOpen() && !lines_->isEmpty())
        w_.RzEdit2->setText(lines_->text(QStringLiteral("S_JAEPUM_NAME")));
    RzBitBtn8Click();
}

// ---- line save -------------------------------------------------------------------------

LineInput SlipEditorBase::inputRow() const {
    LineInput in;
    in.name = w_.RzEdit2->text();
    in.spec = w_.RzEdit3->text();
    in.unit = w_.eDanWi->text();
    in.materialNo = w_.eJaJaeNO->text();
    in.remark = w_.eBigo->text();
    in.roomName = w_.eBigo_Name->text();
    in.quantity = numberOf(w_.CurrencyEdit3);
    in.price = numberOf(w_.CurrencyEdit2);
    in.amount = numberOf(w_.CurrencyEdit4);
    in.weight = w_.JR_ne ? numberOf(w_.JR_ne) : 0;
    in.priceEnabled = w_.CurrencyEdit2->isEnabled();
    if (w_.SaeBu_GuBun_RzComboBox1) in.kind = w_.SaeBu_GuBun_RzComboBox1->currentText();
    return in;
}

bool SlipEditorBase::saveLine(LineAction action) {
    try {
        if (Main_Form) Main_Form->bt_TimeClick();
        w_.lb_1->setText(kEdited);
        const bool purchase = traits_.family == SlipFamily::Purchase;
        const bool quotation = traits_.family == SlipFamily::Quotation;
        LineSave save;
        save.family = traits_.family;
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
                traits_.family == SlipFamily::Interior
                    ? checkInteriorLine(inputRow(), top_->text(QStringLiteral("PANMAENAME")))
                : quotation
                    ? checkQuotationLine(inputRow(), top_->text(QStringLiteral("JUNPU_GUBUN_S")))
                    : checkLineInput(inputRow(), settings::option(QStringLiteral("P_PAN_HAP")),
                                     traits_.family);
            if (chk.refusal == LineCheck::Refusal::NoTitle) {
                if (w_.titleEdit) w_.titleEdit->setFocus();
                ui::showMessage(chk.message, chk.title);
                return false;
            }
            if (chk.refusal == LineCheck::Refusal::NegativePrice) {
                // The purchase editor beeps only when a line is changed.
                if (!purchase || action == LineAction::Modify) QApplication::beep();
                ui::showMessage(chk.message, chk.title);
                w_.CurrencyEdit2->setFocus();
                return false;
            }
            settingRow_ = true;
            if (chk.kindSwitched) {
                QApplication::beep();
                ui::showMessage(chk.message, chk.title);
                w_.SaeBu_GuBun_RzComboBox1->setCurrentText(chk.line.kind);
                setNumber(w_.CurrencyEdit3, chk.line.quantity);
            }
            if (chk.line.spec != w_.RzEdit3->text()) w_.RzEdit3->setText(chk.line.spec);
            settingRow_ = false;
            if (chk.refusal == LineCheck::Refusal::EmptyName) {
                ui::showMessage(QStringLiteral("품명을 입력하세요."), QStringLiteral("자료입력"));
                if (w_.RzBitBtn1->isEnabled()) w_.RzEdit2->setFocus();
                return false;
            }
            settingRow_ = true;
            setNumber(w_.CurrencyEdit2, chk.line.price);
            // The interior amount keeps its cents: a save that fails leaves it as typed.
            setNumber(w_.CurrencyEdit4, chk.line.amount, traits_.family != SlipFamily::Interior);
            settingRow_ = false;
            save.line = chk.line;
            if (traits_.family == SlipFamily::Sale &&
                (action == LineAction::Append || action == LineAction::Insert) &&
                go_->isOpen() && !go_->isEmpty()) {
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
        // The line as the window read it, before the check below reads the slip again.
        const LineAsRead lineAsRead = onLine ? currentLineAsRead() : LineAsRead{};
        if (action == LineAction::Modify) save.asRead = lineAsRead;
        if (traits_.conflictCheck && !slipStillThere()) return false;
        completeSave(save);
        LineSaveResult r;
        try {
            r = saveSaleLine(*DM1->pFIBDatabase1, save);
        } catch (const db::ChangedSinceReadError& refusal) {
            if (!refusal.isAbout(QStringLiteral("PANMAE"), save.lineKey)) throw;
            // The row shows what another PC stored before anything is pressed
            // again; a line deleted since is told as gone.
            if (showStoredLine(refusal, save.lineKey)) throw;
            r.status = LineSaveResult::Status::LineGone;
        }
        if (r.status == LineSaveResult::Status::SlipGone) {
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            return false;
        }
        if (r.status == LineSaveResult::Status::LineGone) {
            rowLine_.reset();
            ui::showMessage(db::rowGoneMessage(lineRecordName(lineAsRead.stored)),
                            customers::hub::kConflictTitle);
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
        // A kind set for that line alone (a negative quantity's switch, a line
        // brought into the row, a copied line) gives way to the user's own.
        if (w_.SaeBu_GuBun_RzComboBox1) w_.SaeBu_GuBun_RzComboBox1->setCurrentText(userKind_);
        showProductFigures();
        if (action != LineAction::Delete && w_.RzBitBtn1->isEnabled()) w_.RzEdit2->setFocus();
        return true;
    } catch (const std::exception& e) {
        // Nothing was stored; the row keeps what was typed.
        settingRow_ = false;
        showError(e);
        return false;
    }
}

SlipEditorBase::ProductSearch SlipEditorBase::chooseProduct(const products::ProductQuery& query,
                                                            bool beep) {
    db::Connection& conn = *DM1->pFIBDatabase1;
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    products::openProductQuery(conn, *jae, query);
    if (jae->isEmpty()) {
        const products::NewProductWatch registered(conn, w_.RzEdit2->text());
        if (!noProductFound(beep)) return ProductSearch::Stopped;
        // The product just registered under the typed name becomes the current one.
        if (jae->isEmpty())
            if (const std::optional<int> key = registered.added()) reopenProduct(*key);
        return jae->isEmpty() ? ProductSearch::NoneFound : ProductSearch::Chosen;
    }
    if (jae->rowCount() > 1 &&
        products::pickFromProductList(this, query) != products::PickOutcome::Chosen)
        return ProductSearch::Stopped;
    return jae->isEmpty() ? ProductSearch::Stopped : ProductSearch::Chosen;
}

bool SlipEditorBase::noProductFound(bool beep) {
    if (beep) QApplication::beep();
    if (settings::option(QStringLiteral("P_GITA_11")) != QLatin1String("1")) {
        ui::showMessage(QStringLiteral("검색한 상품(제품) 자료가 없습니다."));
        return true;
    }
    if (!ui::askYesNo(QStringLiteral("[상품없음] 찾는 상품이 없습니다.\r\r 혹시 신규상품 입력 할까요."),
                      QStringLiteral("상품없음"), ui::Icon::Warning)) {
        w_.RzEdit2->setFocus();
        return false;
    }
    products::registerProductFromSlip(this, w_.RzEdit2->text());
    return true;
}

int SlipEditorBase::pickProductsWithQuantities(const char* priceColumn) {
    const products::QuantityChoice ch = products::pickProductsWithQuantities(
        this, quantityProductSearch(w_.RzEdit2->text()));
    if (ch.outcome == products::PickOutcome::NoRows) {
        noProductFound(false);
        return 0;
    }
    if (ch.outcome == products::PickOutcome::Cancelled) return 0;
    int last = 0;
    for (const ProductValues& row : ch.rows) {
        const QString mark = row.value(QStringLiteral("TEMP_CHEK_NUMERIC")).toString().trimmed();
        if (ch.outcome != products::PickOutcome::Single &&
            (mark.isEmpty() || mark.toDouble() == 0))
            continue;
        settingRow_ = true;
        w_.RzEdit2->setText(row.value(QStringLiteral("JAEPUMNAME")).toString());
        w_.RzEdit3->setText(row.value(QStringLiteral("GUGAEK")).toString());
        w_.eDanWi->setText(row.value(QStringLiteral("DANWI")).toString());
        w_.eJaJaeNO->setText(row.value(QStringLiteral("COLOR")).toString());
        if (ch.outcome == products::PickOutcome::Single) setNumber(w_.CurrencyEdit3, 1);
        setNumber(w_.CurrencyEdit2, row.value(QString::fromLatin1(priceColumn)).toDouble());
        pickedRow(row);
        settingRow_ = false;
        priceRow(row);
        last = row.value(QStringLiteral("JAEPUMCOUNT")).toInt();
        if (ch.filterCount == QLatin1String("2") && !saveLine(LineAction::Append)) break;
    }
    if (last != 0) reopenProduct(last);
    return last;
}

void SlipEditorBase::bt_JaePumClick() {
    if (!w_.bt_JaePum->isEnabled()) return;
    QWidget* history = nullptr;
    guard([&] {
        if (!postTypedHeader()) return;
        const bool onRow = lines_->isOpen() && !lines_->isEmpty();
        newslip::LineHistoryPreset preset;
        if (onRow) preset.name = lines_->text(QStringLiteral("S_JAEPUM_NAME"));
        if (onRow && settings::option(QStringLiteral("P_GuGaek5")) != QLatin1String("2"))
            preset.spec = lines_->text(QStringLiteral("S_GUGAEK"));
        history = openWindow(kLineHistory, this, {}, preset);
        if (!history) return;
        history->setAttribute(Qt::WA_DeleteOnClose, false);
        if (auto* d = qobject_cast<QDialog*>(history)) d->exec();
    });
    delete history;
}

// ---- payment ---------------------------------------------------------------------------

void SlipEditorBase::paymentClick(const PaymentTexts& texts) {
    QWidget* dialog = nullptr;
    guard([&] {
        if (!postTypedHeader()) return;
        if (Main_Form) Main_Form->bt_TimeClick();
        if (!hasLines()) {
            ui::showMessage(texts.noLines, kNoLinesTitle);
            return;
        }
        w_.lb_1->setText(kEdited);
        // Another PC may have deleted the slip: no payment lands on another one.
        if (const auto& check = customers::customerHub().slipStillThere; check && !check())
            return;
        // Issued since the editor opened (here or on another PC): the invoice
        // keeps the slip's date and payments, and the dialog does not open.
        if (w_.pn_ILForm->isHidden())
            if (const std::optional<QString> held =
                    invoiceHoldRefusal(*DM1->pFIBDatabase1, slipKey())) {
                ui::showMessage(*held);
                return;
            }
        dialog = openWindow(newslip::kCollectionWindow, this);
        if (!dialog) return;
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        RzBitBtn21Click();
        // The dialog shows the customer's receivable with this slip in it: the
        // walk that counts the slip otherwise runs only after a close.
        customers::hub::recomputeCurrentBalance(*DM1);
        rereadHeader();
        dialog->setWindowTitle(texts.caption);
        newslip::CollectionPreset preset;
        preset.split = payment::splitPayment(*top_);
        const QString bank = top_->text(QStringLiteral("BANK_NAME_S1"));
        if (!bank.isEmpty()) {
            preset.account = bank;
            preset.accountNumber = top_->text(QStringLiteral("BANK_NAME_S2"));
        } else {
            newslip::CollectionAccount start;
            if (auto* target = dynamic_cast<newslip::CollectionTarget*>(dialog))
                start = target->startAccount();
            top_->edit();
            top_->setValue(QStringLiteral("BANK_NAME_S1"), start.name);
            top_->setValue(QStringLiteral("BANK_NAME_S2"), start.number);
            top_->post();
        }
        if (!w_.pn_ILForm->isHidden()) {
            preset.locked = preset.viewOnly = true;
            preset.viewOnlyLabels = texts.viewOnlyLabels;
            // Which invoice holds the slip and where it is taken back.
            if (!texts.viewOnlyLabels)
                preset.invoiceNotice = invoiceLockNotice(*DM1->pFIBDatabase1, slipKey(), true);
        }
        handPreset(dialog, preset);
        if (auto* d = qobject_cast<QDialog*>(dialog)) d->exec();
        delete dialog;
        dialog = nullptr;
        RzBitBtn21Click();
        if (texts.settleBalance) {
            // The dialog's save walked the balance; what the totals above
            // changed without a save is walked here, and only that.
            customers::hub::recomputeCurrentBalance(*DM1);
            // The walks may have rewritten this slip's balance columns.
            rereadHeader();
        }
    });
    delete dialog;
}

void SlipEditorBase::exportLines() {
    if (lines_->isOpen()) lines_->close();
    lines_->open();
    ui::Grid_To_Excel(w_.SB_dbgd);
}

// ---- header ---------------------------------------------------------------------------

void SlipEditorBase::RzDBDateTimeEdit1Exit() {
    guard([&] {
        if (!top_->isOpen() || top_->isEmpty() || !top_->isNull(QStringLiteral("PANMAEDATE")))
            return;
        if (!top_->editing()) top_->edit();
        top_->setValue(QStringLiteral("PANMAEDATE"), QDate::fromString(workingDate(), Qt::ISODate));
        topBinder_->refresh();
    });
}

void SlipEditorBase::RzDBComboBox1DropDown() {
    guard([&] { loadCategories(); });
}

void SlipEditorBase::RzDBMemo3Change() {
    if (!go_->isOpen() || go_->isEmpty()) return;
    auto colour = [&](QWidget* w, const char* field) {
        const QString f = QString::fromLatin1(field);
        if (!w || !go_->hasField(f)) return;
        const QColor c = settings::colourFromText(go_->text(f));
        if (!c.isValid()) return;
        QPalette p = w->palette();
        p.setColor(w == w_.RzDBMemo3 ? QPalette::Base : QPalette::WindowText, c);
        w->setPalette(p);
    };
    colour(w_.k_G1_GOGAEKNAME, "GG_NAME_COLOR");
    colour(w_.Go_Gita1, "GG_GITA_COLOR");
    colour(w_.RzDBMemo3, "GG_MEMO_COLOR");
}

void SlipEditorBase::RzComboBox1Click() {
    guard([&] {
        w_.lb_1->setText(kEdited);
        if (!top_->isOpen() || top_->isEmpty()) return;
        const QString chosen = vatKindText(w_.RzComboBox1->itemIndex());
        if (chosen == top_->text(QStringLiteral("TOPGITAS3"))) return;
        try {
            if (!applyVatMode(chosen)) return;
        } catch (...) {
            // Refused (an invoice holds the slip): the box shows the stored mode.
            const QSignalBlocker quiet(w_.RzComboBox1);
            w_.RzComboBox1->setItemIndex(vatKindIndex(top_->text(QStringLiteral("TOPGITAS3"))));
            throw;
        }
        // Typed header edits stay for the close: the row already holds the
        // stored mode and totals, and a list reload would drop the edits.
        if (top_->editing()) {
            topBinder_->refresh();
            return;
        }
        if (top_->text(QStringLiteral("PANMAENAME")) == kWritingName) {
            // The list reload leaves out slips still being written: staying
            // on this header keeps the next line on it.
            rereadHeader();
            return;
        }
        customers::hub::showSlipInList(*DM1, slipKey());
        topBinder_->refresh();
    });
}

bool SlipEditorBase::applyVatMode(const QString& mode) {
    const int key = slipKey();
    const VatModeChange r = changeVatMode(*DM1->pFIBDatabase1, key, traits_.family, mode,
                                          top_->oldValue(QStringLiteral("TOPGITAS3")));
    if (r.slipGone) {
        ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
        return false;
    }
    // Unposted header edits stay unposted (the close or a command writes
    // them, each checked as read); the mode and the totals are stored.
    if (top_->editing()) {
        top_->setStoredValue(QStringLiteral("TOPGITAS3"), mode);
        if (r.totals)
            for (const auto& [column, value] : r.totals->header)
                if (top_->hasField(column)) top_->setStoredValue(column, value);
    } else if (r.totals) {
        money::applyTotals(*top_, key, *r.totals);
    } else {
        rereadHeader();
    }
    if (lines_->isOpen()) lines_->close();
    lines_->open();
    lines_->last();
    topBinder_->refresh();
    return true;
}

void SlipEditorBase::RzBitBtn11Click() {
    guard([&] {
        if (Main_Form) Main_Form->Top_RzBitBtn1Click();
        if (db::Dataset* cats = DM1->dataset(QStringLiteral("PanTop_BuLu_Query1"))) {
            if (cats->isOpen()) cats->close();
            cats->open();
        }
        loadCategories();
    });
}

void SlipEditorBase::RzBitBtn16Click() {
    if (!isAdministrator()) {
        ui::showMessage(QStringLiteral("[ 관리자용 ] 관리자 비밀번호로 로고인한 경우에만 기초설정을 "
                                       "할수 있습니다."),
                        QStringLiteral("관리자용"));
        return;
    }
    QWidget* config = nullptr;
    auto after = [&] {
        auto* settingsWindow = dynamic_cast<ui::SettingsWindow*>(config);
        if (!settingsWindow) return;
        const ui::SettingsOutcome outcome = settingsWindow->settingsOutcome();
        if (traits_.vatFromSettings && outcome.taxMode == 1 && top_->isOpen() && !top_->isEmpty()) {
            w_.RzComboBox1->setItemIndex(0);
            applyVatMode(vatKindText(0));
        }
        afterSettings(outcome);
    };
    guard([&] {
        config = openWindow(QStringLiteral("TConfig_Form"), this, {{QStringLiteral("page"), 1}});
        if (!config) return;
        config->setAttribute(Qt::WA_DeleteOnClose, false);
        if (const std::optional<ui::SettingsPreset> preset = settingsPreset())
            handPreset(config, *preset);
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

void SlipEditorBase::RzBitBtn7Click() {
    if (!w_.RzBitBtn7->isEnabled()) return;
    QWidget* copy = nullptr;
    guard([&] {
        newslip::SlipCopyPreset preset;
        preset.title = traits_.copyTitle;
        preset.kind = traits_.copyKind;
        preset.banner = traits_.copyBanner;
        if (traits_.copyFromStart) {
            preset.from = QDate(1900, 1, 1);
            preset.to = QDate::fromString(workingDate(), Qt::ISODate);
        }
        // The dialog loads its list when it takes the preset.
        copy = openWindow(newslip::kSlipCopyDialog, this, {}, preset);
        if (!copy) return;
        copy->setAttribute(Qt::WA_DeleteOnClose, false);
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        if (auto* d = qobject_cast<QDialog*>(copy)) d->exec();
    });
    delete copy;
}

void SlipEditorBase::bt_HDPClick() {
    if (const auto& send = customers::customerHub().messageCustomer) send();
}

void SlipEditorBase::newSlipClick() {
    guard([&] {
        if (!hasLines()) {
            ui::showMessage(
                QStringLiteral("자료가 없는 상태에서는 새로운 전표를 작성할수 없습니다."),
                kNoLinesTitle);
            return;
        }
        // A close refused over another PC's change keeps this slip open.
        if (close()) newslip::askForNextSlip();
    });
}

// ---- line commands ------------------------------------------------------------------

void SlipEditorBase::bt_UpClick() { moveLine(true); }
void SlipEditorBase::bt_DownClick() { moveLine(false); }

void SlipEditorBase::moveLine(bool up) {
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

void SlipEditorBase::bt_InsertClick() {
    if (!w_.bt_Insert->isEnabled()) return;
    const bool onRow = lines_->isOpen() && !lines_->isEmpty();
    const int number = onRow ? lines_->integer(QStringLiteral("PANMAE_NO")) : 0;
    w_.bt_Insert->setText(kInserting);
    try {
        RzBitBtn1Click();
    } catch (...) {
        w_.bt_Insert->setText(kInsertCaption);
        throw;
    }
    w_.bt_Insert->setText(kInsertCaption);
    if (number != 0 && lines_->isOpen()) lines_->locate(QStringLiteral("PANMAE_NO"), number);
}

// ---- product panel and attachments (installation variant) ----------------------------

void SlipEditorBase::buildProductPanel() {
    variant_ = TDM1::ExeIni_Read(traits_.variantSection, QStringLiteral("상품정보패널")) ==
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
    auto button = [](QWidget* parent, const char* name, const QString& text) {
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
        QWidget* parent = p.product ? static_cast<QWidget*>(pn_JP) : w_.RzGroupBox2;
        QPushButton* b =
            button(parent, p.button, QStringLiteral("첨부%1").arg(pictureButtons.size() + 1));
        if (p.product)
            pictures->addWidget(b);
        else
            w_.glc->addWidget(b, 8, customerColumn++ % 4);
        const QString name = b->objectName();
        connect(b, &QPushButton::clicked, this, [this, name] { openAttachment(name); });
        pictureButtons << b;
    }
    w_.hlm->addWidget(pn_JP);
    bt_E_1 = button(w_.RzPanel1, "bt_E_1", QStringLiteral("Move All Right"));
    bt_E_2 = button(w_.RzPanel1, "bt_E_2", QStringLiteral("Move All Left"));
    w_.hl1->addWidget(bt_E_1);
    w_.hl1->addWidget(bt_E_2);
    connect(bt_E_1, &QPushButton::clicked, this, &SlipEditorBase::bt_E_1Click);
    connect(bt_E_2, &QPushButton::clicked, this, &SlipEditorBase::bt_E_2Click);
    connect(bt_JP_BOGUANWICHI, &QPushButton::clicked, this,
            &SlipEditorBase::bt_JP_BOGUANWICHIClick);
    connect(RzBitBtn15, &QPushButton::clicked, this, &SlipEditorBase::recheckStock);
    if (db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1")))
        connect(jae, &db::Dataset::currentChanged, this, &SlipEditorBase::showProductPanel);
    // The standard layout has neither the panel nor the pictures.
    for (QWidget* w : {static_cast<QWidget*>(pn_JP), static_cast<QWidget*>(bt_E_1),
                       static_cast<QWidget*>(bt_E_2)})
        w->setVisible(variant_);
    for (QPushButton* b : pictureButtons)
        if (b->parent() != pn_JP) b->setVisible(variant_);
}

void SlipEditorBase::showProductPanel() {
    if (!variant_ || !pn_JP) return;
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    const bool row = jae && jae->isOpen() && !jae->isEmpty();
    for (const auto& f : kPanelFields) {
        const QString column = QString::fromLatin1(f[1]);
        if (auto* l = pn_JP->findChild<QLabel*>(QStringLiteral("JP_") + column))
            l->setText(row && jae->hasField(column) ? jae->displayText(column) : QString());
    }
}

void SlipEditorBase::bt_E_1Click() {
    pn_JP->show();
    resize(1505, height());
    TDM1::ExeIni_Write(traits_.variantSection, kHiddenKey, QString());
}

void SlipEditorBase::bt_E_2Click() {
    pn_JP->hide();
    resize(1059, height());
    TDM1::ExeIni_Write(traits_.variantSection, kHiddenKey, QStringLiteral("1"));
}

void SlipEditorBase::bt_JP_BOGUANWICHIClick() {
    guard([&] {
        products::editStorageLocation(this, DM1->dataset(QStringLiteral("Jae_Q1")),
                                      traits_.storageCaption);
        showProductPanel();
    });
}

void SlipEditorBase::recheckStock() {
    guard([&] {
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        if (!jae || !jae->isOpen() || jae->isEmpty()) return;
        const int key = jae->integer(QStringLiteral("JAEPUMCOUNT"));
        recheckProductStock(*DM1->pFIBDatabase1, key);
        reopenProduct(key);
        showProductPanel();
    });
}

void SlipEditorBase::openAttachment(const QString& button) {
    guard([&] {
        for (const Picture& p : kPictures) {
            if (button != QLatin1String(p.button)) continue;
            db::Dataset* ds = p.product ? DM1->dataset(QStringLiteral("Jae_Q1")) : go_;
            if (!ds || !ds->isOpen() || ds->isEmpty()) return;
            const QString nameColumn = QString::fromLatin1(p.nameColumn);
            const QString stored =
                ds->hasField(nameColumn) ? ds->text(nameColumn).trimmed() : QString();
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

void SlipEditorBase::Caption_List_Button1Click() { ui::applyUserCaptions(this); }

void SlipEditorBase::k_G1_GOGAEKNAMEDblClick(QLabel* label) {
    // The caption editor refuses users who are not administrators.
    if (Main_Form && Main_Form->Caption_Button1Click(label))
        label->setText(Main_Form->Caption_Edit_Result);
}

// ---- keys and events ------------------------------------------------------------------------

void SlipEditorBase::keyPressEvent(QKeyEvent* event) {
    if (plainKey(event->modifiers()) && FormKeyDown(event->key(), event->modifiers())) return;
    // Esc closes through the same path as the close button.
    QDialog::keyPressEvent(event);
}

bool SlipEditorBase::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    const auto numberEdit = [&](QObject* o) -> QLineEdit* {
        for (QLineEdit* e : {w_.CurrencyEdit3, w_.CurrencyEdit2, w_.CurrencyEdit4})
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
            } else if (w_.JR_ne && watched == w_.JR_ne) {
                focused_ = w_.JR_ne;
            } else if (watched == w_.RzDBEdit3 ||
                       w_.headerEdits.contains(qobject_cast<QLineEdit*>(watched))) {
                guard([&] {
                    if (top_->isOpen() && !top_->isEmpty() && !top_->editing()) top_->edit();
                });
            } else if (watched == w_.RzDBMemo3) {
                DM1->setBusy(true);
            }
            break;
        case QEvent::FocusOut:
            if (QLineEdit* e = numberEdit(watched)) {
                if (focused_ == e) focused_ = nullptr;
                focusFormat(e, false);
            } else if (w_.JR_ne && watched == w_.JR_ne && focused_ == w_.JR_ne) {
                focused_ = nullptr;
            } else if (watched == w_.RzDBMemo3) {
                DM1->setBusy(false);
            } else if (watched == w_.RzDBDateTimeEdit1 || watched == w_.RzDBEdit3) {
                RzDBDateTimeEdit1Exit();
            }
            break;
        case QEvent::Wheel:
            // The date is chosen from the calendar only.
            if (watched == w_.RzDBDateTimeEdit1) return true;
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            if (const qsizetype at = w_.headerEdits.indexOf(qobject_cast<QLineEdit*>(watched));
                at >= 0 && plainKey(k->modifiers()) &&
                (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
                // RzDBEdit1KeyDown: the arrows walk the header's text fields.
                focusNextPrevChild(k->key() == Qt::Key_Down);
                return true;
            }
            if (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) {
                if (watched == w_.RzEdit2 && k->key() == Qt::Key_F3 && plainKey(k->modifiers())) {
                    guard([&] { RzEdit2F3(); });
                    return true;
                }
                if (plainKey(k->modifiers()) && FormKeyDown(k->key(), k->modifiers())) return true;
                break;
            }
            if (watched == w_.RzDBDateTimeEdit1 || (w && w->parent() == w_.RzDBDateTimeEdit1)) {
                // The date comes from the calendar only: Tab, Esc and the
                // calendar key pass, and typing, which the box answers with
                // its word that the date is chosen from the calendar.
                const int key = k->key();
                if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape &&
                    !(key == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) &&
                    !ui::editsDateText(k))
                    return true;
                break;
            }
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (enter) {
                for (QWidget* f : {static_cast<QWidget*>(w_.RzEdit2),
                                   static_cast<QWidget*>(w_.RzEdit3),
                                   static_cast<QWidget*>(w_.CurrencyEdit3),
                                   static_cast<QWidget*>(w_.eDanWi),
                                   static_cast<QWidget*>(w_.CurrencyEdit2),
                                   static_cast<QWidget*>(w_.CurrencyEdit4),
                                   static_cast<QWidget*>(w_.eJaJaeNO),
                                   static_cast<QWidget*>(w_.eBigo)})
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

void SlipEditorBase::closeEvent(QCloseEvent* event) {
    if (!closeCheckOnce()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void SlipEditorBase::done(int result) {
    if (!closeCheckOnce()) return;
    QDialog::done(result);
}

bool SlipEditorBase::closeCheckOnce() {
    if (checked_) return true;
    if (!ui::typedDatesTaken(this)) return false;
    checked_ = true;
    FormCloseQuery();
    if (!std::exchange(keepOpen_, false)) return true;
    // Refused: the next close runs the check again.
    checked_ = false;
    return false;
}

}  // namespace vimbo::sales
