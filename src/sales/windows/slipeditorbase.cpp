/*
 * Holds what the slip editors have in common: the header, line and customer datasets, the input
 * row, the grids, the product panel and the window's keys. A derived form passes its traits to the
 * constructor and its widgets to initEditor, which has to come first because the other steps read
 * them from w_. createCommon then applies layout, theme and options, finishCreate sets captions
 * and sizes, and each show event runs FormShow to set the earliest date and refill the bound
 * fields. While the window is open, one event filter on the child widgets routes keys and focus
 * changes to the handlers.
 */
#include "sales/windows/slipeditorbase.h"

#include <QCalendarWidget>
#include <QComboBox>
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
#include <QValidator>
#include <utility>

#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/captions.h"
#include "core/ui/datebox.h"
#include "core/ui/formkit.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/radiogroup.h"
#include "core/ui/theme.h"
#include "core/ui/typedfigure.h"
#include "core/ui/windowshell.h"
#include "customers/hub/newslipcontract.h"
#include "sales/salerules.h"

namespace vimbo::sales {

namespace newslip = customers::newslip;

const QString SlipEditorBase::kEdited = QStringLiteral("수정...");
const QString SlipEditorBase::kInsertCaption = QStringLiteral("삽입저장");
const QString SlipEditorBase::kInserting = QStringLiteral("삽입저장...");
const QString SlipEditorBase::kNoLinesTitle = QStringLiteral("자료입력요망");
const QString SlipEditorBase::kLineHistory = QStringLiteral("TPanMae_SaeBuList_2_Form");
const QString SlipEditorBase::kPanelHiddenKey = QStringLiteral("상품정보숨김");

namespace {

const QString kKey = QStringLiteral("PANMAE_TOP_COUNT");

// Tests only these three modifiers, because Qt also sets KeypadModifier for number pad keys, which
// must still count as plain.
bool plainKey(Qt::KeyboardModifiers m) {
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Setting equal text again would move the cursor to the end and clear the undo history, so it is
// skipped.
void setEditText(QLineEdit* e, const QString& text) {
    if (e->text() != text) e->setText(text);
}

// Typing stops at a number of cp949 bytes; text set by code passes.
class ByteLimit : public QValidator {
  public:
    ByteLimit(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
    State validate(QString& input, int&) const override {
        // Counts bytes, not characters: a Hangul syllable takes two in cp949, so a limit of 38
        // holds 19 syllables or 38 Latin letters. Invalid makes the line edit refuse the
        // keystroke.
        return codec::byteLength(input) <= bytes_ ? Acceptable : Invalid;
    }

  private:
    int bytes_;
};

// A customer's text cut to its label's width ends in "…"; the tooltip keeps
// it whole.
void showElided(QLabel* label) {
    // Always cuts from the tooltip, never from the text shown, so a label that grows again gets
    // its lost characters back. Callers must set the tooltip first.
    label->setText(label->fontMetrics().elidedText(label->toolTip(), Qt::ElideRight,
                                                   label->contentsRect().width()));
}

// To be installed on labels only, since the cast is not checked. It returns false so that the
// label still handles its own resize.
class ElideOnResize : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) showElided(static_cast<QLabel*>(watched));
        return false;
    }
};

// Decides by object name which labels open the caption editor on a double click. The number after
// the seven letters of "RzLabel" has to lie in one of the ranges: RzLabel14 passes, RzLabel12 and
// RzLabel20 do not, and a name with no number or with other text after it fails the conversion.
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
    // The C locale leaves out group separators by default; resetting the options turns the
    // thousands commas on.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    QString s = c.toString(v, 'f', whole ? 0 : 2);
    // Two decimals are always produced and the idle zeros then dropped: 1234.5 becomes "1,234.50"
    // and then "1,234.5", while 3 becomes "3.00", "3." and "3". Whole numbers skip this, or 100
    // would lose its zeros.
    if (!whole && s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

// Reads back what numberText writes: "1,234.5" loses its comma and gives 1234.5. Empty or
// unreadable text gives 0, so a caller cannot tell it from a typed zero.
double numberOf(const QLineEdit* edit) {
    QString t = edit->text();
    t.remove(QLatin1Char(','));
    return t.trimmed().toDouble();
}

void setNumber(QLineEdit* edit, double value, bool whole) {
    setEditText(edit, numberText(value, whole));
}

SlipEditorBase::SlipEditorBase(QWidget* parent, SlipEditorTraits traits)
    : QDialog(parent), traits_(std::move(traits)) {
    setProperty(ui::kCloseSavesProperty, true);
    // The datasets are fetched by name from DM1 and not owned here; they stay when the editor is
    // deleted, along with any state left in them.
    top_ = DM1->dataset(QStringLiteral("PanTop_Query1"));
    lines_ = DM1->dataset(QStringLiteral("SaeBu_Query1"));
    go_ = DM1->dataset(QStringLiteral("Go_Query1"));
}

// Runs while the grids still exist, because Qt deletes child widgets only later, in the QWidget
// destructor. createCommon loads the saved layout again.
SlipEditorBase::~SlipEditorBase() { ui::Grid_Layout_Save(this); }

void SlipEditorBase::showError(const std::exception& e) { ui::showError(e, ui::Icon::Error); }

void SlipEditorBase::cancelHeaderEdit() {
    if (top_->isOpen() && top_->editing()) top_->cancel();
}

// The main window's date comes first; the session's is used only when there is no main window.
QString SlipEditorBase::workingDate() {
    return Main_Form ? Main_Form->workingDate() : session().workingDate;
}

bool SlipEditorBase::isAdministrator() {
    return Main_Form ? Main_Form->administrator() : session().administrator;
}

// Stores the widgets and wires them once. RzDBComboBox1, RzDBEdit4, SaeBu_GuBun_RzComboBox1,
// RzBitBtn11 and JR_ne may be null and are tested before use; the others used here have to exist.
void SlipEditorBase::initEditor(const SlipEditorWidgets& widgets) {
    w_ = widgets;
    setObjectName(traits_.formName);

    topBinder_ = new ui::FieldBinder(top_, this);
    topBinder_->bindDate(w_.RzDBDateTimeEdit1, QStringLiteral("PANMAEDATE"));
    if (w_.RzDBComboBox1)
        topBinder_->bindCombo(w_.RzDBComboBox1, QStringLiteral("TOP_CHAMGO_GUBUN_S"));
    topBinder_->bindText(w_.RzDBEdit3, QStringLiteral("GITANAME2"));
    if (w_.RzDBEdit4) topBinder_->bindText(w_.RzDBEdit4, QStringLiteral("PANMAE_TOP_JUNPU_NAME"));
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
        // Tab and Enter moves pass the kind box by; it takes the focus only from a click.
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
        // activated fires only for a choice by the user, unlike currentIndexChanged, so a kind set
        // by code leaves userKind_ as it was.
        connect(kind, &QComboBox::activated, this,
                [this, kind] { userKind_ = kind->currentText(); });
    }
    // Two limits apply to each field. The number here stops typing, counted in bytes or characters
    // as the traits say; the column's own width then cuts whatever text arrives. With the
    // character limit, 38 Hangul syllables can be typed, which are 76 bytes, so a narrower column
    // still shortens them.
    const struct {
        QLineEdit* edit;
        int chars;
        const char* column;
    } limits[] = {{w_.RzEdit2, 38, "S_JAEPUM_NAME"},
                  {w_.RzEdit3, 38, "S_GUGAEK"},
                  {w_.eDanWi, 30, "S_DANWI"},
                  {w_.eJaJaeNO, 30, "S_COLOR"},
                  {w_.eBigo, 150, "S_BIGO"}};
    for (const auto& l : limits) {
        if (traits_.typingLimitsInBytes)
            l.edit->setValidator(new ByteLimit(l.chars, l.edit));
        else
            l.edit->setMaxLength(l.chars);
        const int bytes = lines_->fieldWidth(QString::fromLatin1(l.column));
        // A width of zero or less gives nothing to cut to, so the field keeps only its typing
        // limit.
        if (bytes <= 0) continue;
        QLineEdit* e = l.edit;
        // Also catches text set by code, which the byte validator lets pass. Setting the shortened
        // text fires this handler again, and that second run stops because the text already fits.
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
    // Fields and titles pair by position: DANGA is sixth and so is its title 단가. A column added,
    // removed or moved in one list needs the same change in the other, here and in the product
    // grid below.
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
    w_.JP_DB_1->setColumns({QStringLiteral("JAEPUMNAME"),    QStringLiteral("GUGAEK"),
                            QStringLiteral("JAEPUMCODE"),    QStringLiteral("COLOR"),
                            QStringLiteral("DANWI"),         QStringLiteral("BOGUANWICHI"),
                            QStringLiteral("JAEGUBUNK2_S"),  QStringLiteral("HEUNJAEGO"),
                            QStringLiteral("ANJUNGJAEGO"),   QStringLiteral("BUJOKJAEGO"),
                            QStringLiteral("MAECHULDANGA"),  QStringLiteral("SOBIJAGA"),
                            QStringLiteral("PANMAEPAY1"),    QStringLiteral("PANMAEPAY2"),
                            QStringLiteral("PANMAEPAY3"),    QStringLiteral("MAEIBDANGA"),
                            QStringLiteral("JAE_IBGO_DATE"), QStringLiteral("JAE_CHULGO_DATE"),
                            QStringLiteral("JAEGOJASAN"),    QStringLiteral("JAEGUBUNK1_S"),
                            QStringLiteral("JAE_STOP"),      QStringLiteral("DATA_EDIT_GUBUN"),
                            QStringLiteral("DATA_EDIT_DATE")},
                           {QStringLiteral("품명"),           QStringLiteral("규격"),
                            QStringLiteral("바코드"),         QStringLiteral("자재번호"),
                            QStringLiteral("단위"),           QStringLiteral("보관위치"),
                            QStringLiteral("주구입처"),       QStringLiteral("현재고"),
                            QStringLiteral("안전재고"),       QStringLiteral("부족재고"),
                            QStringLiteral("매출단가"),       QStringLiteral("소매단가"),
                            QStringLiteral("A_단가"),         QStringLiteral("B_단가"),
                            QStringLiteral("C_단가"),         QStringLiteral("매입단가"),
                            QStringLiteral("마지막구매일자"), QStringLiteral("마지막판매일자"),
                            QStringLiteral("재고자산"),       QStringLiteral("품목분류"),
                            QStringLiteral("사용여부"),       QStringLiteral("자료_구분"),
                            QStringLiteral("자료수정일")});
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
    // Together with the key and wheel handling in eventFilter this leaves the calendar as the way
    // to choose a date.
    w_.RzDBDateTimeEdit1->setCalendarOnly(true);
    todayButton = ui::addCalendarButton(w_.RzDBDateTimeEdit1, QStringLiteral("오늘"));
    todayButton->setObjectName(QStringLiteral("bt_Today"));
    connect(todayButton, &QPushButton::clicked, this, &SlipEditorBase::todayClick);
}

// Takes today from the program's working date, not from the computer's clock. A date that does not
// parse as ISO leaves the slip's date alone.
void SlipEditorBase::todayClick() {
    guard([&] {
        const QDate today = QDate::fromString(workingDate(), Qt::ISODate);
        if (!today.isValid()) return;
        QCalendarWidget* cal = w_.RzDBDateTimeEdit1->calendarWidget();
        // A closed period stays closed, also for "오늘".
        if (earliest_.isValid() && today < earliest_) return;
        cal->setSelectedDate(today);
        w_.RzDBDateTimeEdit1->setDate(today);
        // Hides the popup that holds the calendar. Were the calendar part of the dialog itself,
        // window() would be this editor, and hiding that would take the whole window away.
        if (cal->window() != this) cal->window()->hide();
    });
}

// Needs initEditor first, and goes by the customer row open at that moment: the invoice button and
// the locked fields are settled here. The invoice button may be null.
void SlipEditorBase::createCommon(QPushButton* invoiceButton) {
    ui::Grid_Layout_Load(this);
    w_.JP_DB_1->view()->horizontalHeader()->setFixedHeight(14);
    // Branches invoiced with their head office get no invoice of their own here.
    if (settings::option(QStringLiteral("P_GITA_15")) == QLatin1String("2") && go_->isOpen() &&
        !go_->isEmpty() && go_->integer(QStringLiteral("GG_SG_GG_N")) == 2 && invoiceButton)
        invoiceButton->hide();
    ui::Form_Theme_Set(this);
    // Read after Form_Theme_Set, so the buttons take the panel's colour as the theme leaves it.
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
        // An editor that supplies the category box must also supply its label Top_BuLu_1 and the
        // button RzBitBtn11, which are used here without a test.
        const bool categories = settings::slipCategoriesOffered();
        w_.Top_BuLu_1->setVisible(categories);
        w_.RzDBComboBox1->setVisible(categories);
        w_.RzBitBtn11->setVisible(categories);
        if (categories) loadCategories();
    }

    // Only the value "1" locks the amount; any other value, or an empty one, leaves it open for
    // typing.
    const bool amountEditable = settings::option(QStringLiteral("P_PAN_HAP")) != QLatin1String("1");
    w_.CurrencyEdit4->setEnabled(amountEditable);
    w_.CurrencyEdit4->setReadOnly(!amountEditable);
    fitCustomerPanel();

    const bool hasCustomer = go_->isOpen() && !go_->isEmpty();
    // Has to follow the amount option above, because it overrides it: for such a customer the
    // amount stays disabled even when the option allows typing. Unit and price are disabled with
    // it, while quantity is not touched.
    if (hasCustomer && isStockKeepingCustomer(go_->integer(QStringLiteral("GOGAEKCOUNT")),
                                              go_->text(QStringLiteral("GOGAEKNAME")))) {
        w_.eDanWi->setEnabled(false);
        w_.CurrencyEdit2->setEnabled(false);
        w_.CurrencyEdit4->setEnabled(false);
    }
}

// Shares out the window's height: the slip lines get at least six rows and all the room left over,
// the product panel just its fixed height. The stretch factors apply only when the window's main
// layout is a box layout; otherwise the minimum and fixed heights do the work alone.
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
    // The items every editor's form captions alike; a form without one of
    // these widgets leaves its item to the shared title.
    std::vector<ui::CaptionedColumn> captioned = {
        {"PANMAETOP", "PANMAEDATE", "Top_Date_1"},
        {"PANMAETOP", "PANMAE_TOP_JUNPU_NAME", "RzLabel2"},
        {"PANMAETOP", "TOP_CHAMGO_GUBUN_S", "Top_BuLu_1"},
        {"PANMAETOP", "GITANAME2", "RzLabel3"},
        {"PANMAETOP", "TOPGITAS3", "RzComboBox1"},
        {"GOGAEK", "MEMOTOP", "RzLabel25"},
        {"GOGAEK", "MISU_PRINT", "RzDBCheckBox1"},
        {"GOGAEK", "DATE_PRINT", "RzDBCheckBox2"}};
    // Added after the shared items, so each editor brings its own captions without repeating the
    // common ones.
    for (const ui::CaptionedColumn& c : ownCaptions()) captioned.push_back(c);
    captions_ = ui::windowCaptions(this, captioned);
    linesBeforeProducts();
    // The size caption takes an earlier price's date ("규   격(… 이전단가)").
    ui::keepToColumn(w_.Label17);
    resize(1024, 769);
    if (variant_) {
        // A hidden panel chosen on this PC stays hidden.
        const bool hidden =
            TDM1::ExeIni_Read(traits_.variantSection, kPanelHiddenKey) == QLatin1String("1");
        // Only a stored "1" hides the panel; a PC without the entry shows it. The width goes with
        // it, 1505 with the panel and 1059 without.
        pn_JP->setVisible(!hidden);
        resize(hidden ? 1059 : 1505, 769);
        showProductPanel();
    }
    showCustomer();
    RzBitBtn5Click();
}

// Works out the earliest date the calendar offers. Editors to which the closing date does not
// apply get no limit; with closingDayOpen the closing date itself can still be chosen; the others
// start where earliestSlipDate says. todayClick tests the same earliest_, so both follow one rule.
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
        // An invalid earliest_ means no limit, but the minimum must still be set, or the one from
        // an earlier showing would stay.
        cal->setMinimumDate(earliest_.isValid() ? earliest_ : QDate(1900, 1, 1));
    }
    // The refreshes come after the limit is set, so the fields end up showing what the datasets
    // hold.
    topBinder_->refresh();
    goBinder_->refresh();
    showCustomer();
}

// Runs at each showing, so a window used again asks about closing afresh, takes the slip's present
// place as its starting point and picks up a changed closing date.
void SlipEditorBase::showEvent(QShowEvent* event) {
    checked_ = false;
    noteSlipPlace();
    FormShow();
    QDialog::showEvent(event);
}

// Also runs whenever the customer dataset changes its current row. With no customer, or a field
// the dataset lacks, the label and its tooltip are emptied instead of keeping the last customer's
// text.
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
    // One filter object serves all the labels and is deleted with the window.
    auto* cutter = new ElideOnResize(this);
    for (const auto& [label, field] : w_.customerLabels) {
        // Ignored keeps the text's length out of the layout. Otherwise a shortened text set during
        // a resize would change the size wished for and could start another resize.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(
            label->fontMetrics().horizontalAdvance(QStringLiteral("010-0000-0000")) + 2);
        label->installEventFilter(cutter);
        int row = 0, column = 0, rows = 0, columns = 0;
        const int at = w_.glc->indexOf(label);
        // A label outside the grid layout still gets its minimum width and its cutting, but has no
        // column to stretch.
        if (at < 0) continue;
        w_.glc->getItemPosition(at, &row, &column, &rows, &columns);
        w_.glc->setColumnStretch(column, 1);
    }
}

void SlipEditorBase::loadCategories() {
    if (!w_.RzDBComboBox1) return;
    // The category comes from the slip, not from the box, so a refill after the list was edited
    // returns to what the slip holds.
    const QString current = top_->isOpen() && !top_->isEmpty()
                                ? top_->text(QStringLiteral("TOP_CHAMGO_GUBUN_S"))
                                : QString();
    QStringList names;
    for (const db::Row& r : DM1->pFIBDatabase1
                                ->select(QStringLiteral("SELECT GUBUN2_NAME FROM PANMAETOP_GUBUN2 "
                                                        "ORDER BY GUBUN_COUNT2"))
                                .rows)
        names << r.at(0).toString();
    // Clearing and filling the box would otherwise signal changes as if a category had been
    // chosen.
    const QSignalBlocker block(w_.RzDBComboBox1);
    w_.RzDBComboBox1->clear();
    w_.RzDBComboBox1->addItems(names);
    // A category no longer in the list gives index -1: the box shows no choice, while the slip
    // keeps its text.
    w_.RzDBComboBox1->setCurrentIndex(w_.RzDBComboBox1->findText(current));
}

// The memo's text change serves as the signal that another customer may be showing, so the three
// colours are read again from the customer row. A field that is absent or holds no valid colour
// leaves its widget as it is.
void SlipEditorBase::RzDBMemo3Change() {
    if (!go_->isOpen() || go_->isEmpty()) return;
    auto colour = [&](QWidget* w, const char* field) {
        const QString f = QString::fromLatin1(field);
        if (!w || !go_->hasField(f)) return;
        const QColor c = settings::colourFromText(go_->text(f));
        if (!c.isValid()) return;
        QPalette p = w->palette();
        // The memo takes its colour as background, the two labels as text colour.
        p.setColor(w == w_.RzDBMemo3 ? QPalette::Base : QPalette::WindowText, c);
        w->setPalette(p);
    };
    colour(w_.k_G1_GOGAEKNAME, "GG_NAME_COLOR");
    colour(w_.Go_Gita1, "GG_GITA_COLOR");
    colour(w_.RzDBMemo3, "GG_MEMO_COLOR");
}

// Returns 0 when no slip is open, and callers such as hasLines take 0 as no slip.
int SlipEditorBase::slipKey() const {
    return top_->isOpen() && !top_->isEmpty() ? top_->integer(kKey) : 0;
}

// Counts in the database and not in the line grid, so a line not yet stored does not count. A key
// of 0 skips the query.
bool SlipEditorBase::hasLines() const {
    const int key = slipKey();
    return key != 0 && slipLineCount(*DM1->pFIBDatabase1, key) > 0;
}

void SlipEditorBase::Caption_List_Button1Click() { ui::applyUserCaptions(this); }

void SlipEditorBase::k_G1_GOGAEKNAMEDblClick(QLabel* label) {
    // The caption editor refuses users who are not administrators.
    if (Main_Form && Main_Form->Caption_Button1Click(label))
        label->setText(Main_Form->Caption_Edit_Result);
}

void SlipEditorBase::keyPressEvent(QKeyEvent* event) {
    // FormKeyDown sees the key first and ends the matter by returning true; what it declines goes
    // to QDialog.
    if (plainKey(event->modifiers()) && FormKeyDown(event->key(), event->modifiers())) return;
    // Esc closes through the same path as the close button.
    QDialog::keyPressEvent(event);
}

// Sees the events of the child widgets before they do. Returning true consumes an event; a break
// hands it to the base class and so on to the widget.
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
                // focused_ names the figure box the user is in. JR_ne is tracked the same way but
                // is not reformatted on entering or leaving.
                focused_ = e;
                focusFormat(e, true);
            } else if (w_.JR_ne && watched == w_.JR_ne) {
                focused_ = w_.JR_ne;
            } else if (watched == w_.RzDBEdit3 ||
                       w_.headerEdits.contains(qobject_cast<QLineEdit*>(watched))) {
                // Entering a header text field already opens the header for editing, before a key
                // is typed. Without a slip, or in an edit already begun, nothing happens.
                guard([&] {
                    if (top_->isOpen() && !top_->isEmpty() && !top_->editing()) top_->edit();
                });
            } else if (watched == w_.RzDBMemo3) {
                // The busy mark lasts as long as the memo has the focus; the FocusOut branch
                // clears it, and the two have to stay paired.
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
            // For a widget that is not a line edit the cast gives null, which the list does not
            // hold, so the index is -1 and the test fails.
            if (const qsizetype at = w_.headerEdits.indexOf(qobject_cast<QLineEdit*>(watched));
                at >= 0 && plainKey(k->modifiers()) &&
                (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
                // RzDBEdit1KeyDown: the arrows walk the header's text fields.
                focusNextPrevChild(k->key() == Qt::Key_Down);
                return true;
            }
            if (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) {
                // F3 in the product name field has its own meaning and must be tested before
                // FormKeyDown, which would otherwise get the key as a window key.
                if (watched == w_.RzEdit2 && k->key() == Qt::Key_F3 && plainKey(k->modifiers())) {
                    guard([&] { RzEdit2F3(); });
                    return true;
                }
                // A function key that FormKeyDown declines, or one with Shift, Ctrl or Alt, goes
                // on to the widget.
                if (plainKey(k->modifiers()) && FormKeyDown(k->key(), k->modifiers())) return true;
                break;
            }
            if (watched == w_.RzDBDateTimeEdit1 || (w && w->parent() == w_.RzDBDateTimeEdit1)) {
                // The date comes from the calendar only: Tab, Esc and the
                // calendar key pass, and typing, which the box answers with
                // its word that the date is chosen from the calendar.
                const int key = k->key();
                // Function keys never get this far, as the block above has dealt with them. A bare
                // Down is swallowed unless editsDateText claims it, while Alt+Down passes and
                // opens the calendar.
                if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape &&
                    !(key == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) &&
                    !ui::editsDateText(k))
                    return true;
                break;
            }
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (enter) {
                // Enter in one of these eight input fields goes to enterIn and is consumed. Passed
                // on, it would reach the dialog, where Qt lets Enter press the default button.
                for (QWidget* f :
                     {static_cast<QWidget*>(w_.RzEdit2), static_cast<QWidget*>(w_.RzEdit3),
                      static_cast<QWidget*>(w_.CurrencyEdit3), static_cast<QWidget*>(w_.eDanWi),
                      static_cast<QWidget*>(w_.CurrencyEdit2),
                      static_cast<QWidget*>(w_.CurrencyEdit4), static_cast<QWidget*>(w_.eJaJaeNO),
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

}  // namespace vimbo::sales
