/*
 * Edits one sales slip: its header, its lines and the actions around it, such as payment, tax
 * invoice, Excel export and closing. The shared part lives in SlipEditorBase, and this class
 * supplies the sales-specific steps. A product goes from a picker into the input row, gets a
 * proposed price, and is then stored through saveLine. While settingRow_ is on, the row is being
 * filled by the program and not by typing. The visibility of pn_ILForm doubles as the flag for a
 * slip held by an invoice, and closing and invoicing both read it.
 */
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
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "core/builtinsettings.h"
#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/invoicenotice.h"
#include "core/ui/availability.h"
#include "core/ui/captions.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/noticearea.h"
#include "core/ui/radiogroup.h"
#include "core/ui/screenfit.h"
#include "core/ui/settingshandover.h"
#include "core/ui/theme.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "customers/customerhub.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/slipconflict.h"
#include "platform/platform.h"
#include "products/productpicks.h"
#include "products/windows/jaepumform.h"
#include "products/windows/productdialogs.h"
#include "products/windows/productpickers.h"
#include "sales/editorlines.h"
#include "sales/invoicepreset.h"
#include "sales/linesave.h"
#include "sales/pricechoice.h"
#include "sales/salerules.h"
#include "sales/slipclose.h"
#include "sales/stockrecheck.h"
#include "sales/windows/panmaeindangaform.h"
#include "ui_panmaeinform.h"

namespace vimbo::sales {

namespace newslip = customers::newslip;

const QString TPanMae_IN_Form::kCaption = QStringLiteral("판매전표 작성");
const QString TPanMae_IN_Form::kFormName = QStringLiteral("PanMae_IN_Form");

namespace {

// The editor built last. A QPointer turns null by itself when the window is destroyed, so no
// dangling pointer is handed out.
QPointer<TPanMae_IN_Form> g_editor;

const QString kPrintSection = QStringLiteral("프로그램정보");
const QString kPrintKey = QStringLiteral("전표작성인쇄종류");
// Delphi's clWindow-like input panel colour the small buttons take.
const QString kNoLines = QStringLiteral("자료입력요망");
// The line history of the current line's product.
const QString kLineHistory = QStringLiteral("TPanMae_SaeBuList_2_Form");

// A new object for each use, so readers and writers share no open instance.
IniFile configIni() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); }

// The keypad flag is not among the tested modifiers, so it does not stop a key from counting as
// plain.
bool plainKey(Qt::KeyboardModifiers m) {
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

// Null when no sales editor exists, which a caller has to expect.
TPanMae_IN_Form* saleEditor() { return g_editor.data(); }

// ---- creation -----------------------------------------------------------------------

TPanMae_IN_Form::TPanMae_IN_Form(QWidget* parent)
    : SlipEditorBase(parent, {kFormName, kVariantSection, QStringLiteral("판매-상품 보관위치"),
                              newslip::kSlipCopyTitle, kSaleKind, {kSaleKind, kReturnKind}, true, true}),
      ui(new Ui::PanMae_IN_Form) {
    // Comes first because the lines after it use the controls it creates.
    ui->setupUi(this);
    setWindowTitle(kCaption);
    g_editor = this;

    // The base works on controls it gets through this structure. Those common to the editors are
    // filled in by commonEditorWidgets, and the ones added here are particular to this form.
    SlipEditorWidgets w = commonEditorWidgets(ui);
    w.JR_ne = ui->JR_ne;
    w.newSlipButton = ui->RzBitBtn4;
    w.closeButton = ui->RzBitBtn6;
    initEditor(w);

    topBinder_->bindText(ui->RzDBEdit12, QStringLiteral("TOP_SG_SERIALNUM"));
    const QString money = QStringLiteral("#,##0");
    // Amounts are shown as whole numbers with separators; DC_COUNT below is the one that keeps up
    // to two decimals.
    topBinder_->bindNumber(ui->RzDBEdit5, QStringLiteral("TOPGITAN2"), money);
    topBinder_->bindNumber(ui->RzDBEdit6, QStringLiteral("TOPGITAN1"), money);
    topBinder_->bindNumber(ui->RzDBEdit7, QStringLiteral("PANMAEPAY"), money);
    topBinder_->bindNumber(ui->RzDBEdit8, QStringLiteral("TOPGITAN3"), money);
    topBinder_->bindNumber(ui->RzDBEdit9, QStringLiteral("IBGUM_PAY1"), money);
    topBinder_->bindNumber(ui->RzDBEdit10, QStringLiteral("T28N1"), money);
    topBinder_->bindNumber(ui->RzDBEdit11, QStringLiteral("DC_COUNT"), QStringLiteral("#,##0.##"));
    // The customer row stores these two switches as the texts True and False, so both spellings
    // are given to the binding.
    goBinder_->bindCheck(ui->RzDBCheckBox1, QStringLiteral("MISU_PRINT"), QStringLiteral("True"),
                         QStringLiteral("False"));
    goBinder_->bindCheck(ui->RzDBCheckBox2, QStringLiteral("DATE_PRINT"), QStringLiteral("True"),
                         QStringLiteral("False"));
    // Hidden, but not idle: RzNumericEdit2 still receives a product figure and clearRow still
    // resets JR_ne, so they cannot simply be dropped from the form.
    for (QLineEdit* w : {ui->eBigo_Name, ui->JR_ne, ui->GG_ne, ui->RzNumericEdit2}) w->hide();
    for (QLineEdit* e : {ui->RzNumericEdit1, ui->RzNumericEdit3, ui->RzNumericEdit2})
        e->setReadOnly(true);

    // The sales editor's own buttons.
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn2Click);
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn3Click);
    connect(ui->RzBitBtn9, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn9Click);
    connect(ui->RzBitBtn12, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn12Click);
    connect(ui->Label19, &QPushButton::clicked, this, &TPanMae_IN_Form::Label19Click);
    // clicked fires for the user's own choice and not for a selection set by code, so restoring
    // the stored kind in FormCreate does not write it straight back.
    for (QRadioButton* r : ui->RzRadioGroup1->items())
        connect(r, &QRadioButton::clicked, this, &TPanMae_IN_Form::RzRadioGroup1Click);
    connect(ui->cbPrint_Miri, &QCheckBox::clicked, this, &TPanMae_IN_Form::cbPrint_MiriClick);
    connect(ui->RzBitBtn10, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn10Click);
    connect(ui->RzBitBtn13, &QPushButton::clicked, this, &TPanMae_IN_Form::RzBitBtn13Click);
    connect(ui->bt_Excel, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_ExcelClick);
    connect(ui->SB_dbgd, &ui::TkccxGrid::doubleClicked, this, &TPanMae_IN_Form::SB_dbgdDblClick);
    offerRegisteredWindows();
    // This button exists only where the setting is exactly 1. Being built at run time, it gets its
    // name, place, connection and event filter here and not from setupUi.
    if (builtinSetting(QStringLiteral("INSTALL_BUILTIN_STATEMENT")).trimmed() ==
        QLatin1String("1")) {
        bt_GuRaePRK = new QPushButton(QStringLiteral("거래명세서인쇄"), ui->RzPanel1);
        bt_GuRaePRK->setObjectName(QStringLiteral("bt_GuRaePRK"));
        bt_GuRaePRK->setAutoDefault(false);
        // Placed directly after RzBitBtn9 by looking up its position, so it stays there if the
        // layout gains other buttons.
        ui->hl1->insertWidget(ui->hl1->indexOf(ui->RzBitBtn9) + 1, bt_GuRaePRK);
        connect(bt_GuRaePRK, &QPushButton::clicked, this, &TPanMae_IN_Form::bt_GuRaePRKClick);
        ui::offerIfRegistered(bt_GuRaePRK, {QStringLiteral("TGuRaePRKForm")});
        ui::installHoverEmphasis(bt_GuRaePRK, true);
        bt_GuRaePRK->installEventFilter(this);
    }
    FormCreate();
}

// A newer editor may have registered itself meanwhile, so the global is cleared only when it still
// points at this one.
TPanMae_IN_Form::~TPanMae_IN_Form() {
    if (g_editor == this) g_editor = nullptr;
    delete ui;
}

// Restores the stored print options into the controls and then finishes the layout. The base's
// createCommon runs first and its finishCreate near the end.
void TPanMae_IN_Form::FormCreate() {
    createCommon(ui->RzBitBtn10);
    QPalette p = ui->Label19->palette();
    p.setColor(QPalette::Button, ui->RzPanel11->palette().color(QPalette::Window));
    ui->Label19->setPalette(p);
    // Any text stored under this key ticks the box; only an empty or missing one leaves it clear.
    ui->cbPrint_Miri->setChecked(
        !configIni().readString(QStringLiteral("GuRae"), QStringLiteral("MiRi")).isEmpty());
    // Here the exact text OK is required. FormCloseQuery writes OK or an empty text to the same
    // key, so the two have to agree.
    ui->cb_PRT_TIME->setChecked(TDM1::ExeIni_Read(QStringLiteral("미리보기"),
                                                  QStringLiteral("출력일자인쇄")) ==
                                QLatin1String("OK"));
    // Text that is not a number reads as 0, and so does a number outside 0 to 4: a stored 7
    // selects the first button instead of an index the group does not have.
    int kind = configIni().readString(kPrintSection, kPrintKey, QStringLiteral("0")).toInt();
    if (kind < 0 || kind > 4) kind = 0;
    ui->RzRadioGroup1->setItemIndex(kind);
    // Payment waits for its window.
    ui::offerIfRegistered(ui->RzBitBtn12, {newslip::kCollectionWindow});

    for (int column : {1, 3, 5}) ui->gl6->setColumnStretch(column, 1);
    // The whole slip number ("yymmdd-key") stays readable.
    ui->RzDBEdit4->setMinimumWidth(
        ui->RzDBEdit4->fontMetrics().horizontalAdvance(QStringLiteral("000000-0000000")) + 16);
    finishCreate();
    // Runs after finishCreate because it looks at the product panel and whether that is already
    // hidden.
    fitSmallScreens();
}

// At 1024x768 the print options sit under the header so that the customer's
// texts get room beside it, and the variant's product panel starts folded on
// a screen too narrow for it (the choice stored stays).
void TPanMae_IN_Form::fitSmallScreens() {
    // Width the header does not need goes to the customer's texts.
    ui->hlm->setStretchFactor(ui->RzGroupBox2, 1);
    // The notice of a slip under an invoice: its lines close together,
    // "발행취소" beside them. The lines name the invoice and the window that
    // takes it back; on a small screen they scroll rather than squeeze the
    // header's controls, so what to do (the take-back and where) comes
    // right under the heading and which invoice holds the slip after it.
    auto* notice = new QHBoxLayout;
    notice->setContentsMargins(0, 0, 0, 0);
    // Each widget leaves the old layout before it joins the new one; removeWidget takes it out of
    // the layout without deleting it.
    for (QWidget* w : {static_cast<QWidget*>(ui->RzLabel11), static_cast<QWidget*>(ui->RzLabel12),
                       static_cast<QWidget*>(ui->RzLabel13), static_cast<QWidget*>(ui->RzBitBtn13)})
        ui->vli->removeWidget(w);
    notice->addWidget(
        ui::makeNoticeArea(ui->pn_ILForm, {ui->RzLabel11, ui->RzLabel13, ui->RzLabel12}, 3), 1);
    notice->addWidget(ui->RzBitBtn13, 0, Qt::AlignRight | Qt::AlignVCenter);
    ui->vli->addLayout(notice);
    ui->vli->setContentsMargins(4, 2, 4, 2);
    const QMargins header = ui->gl6->contentsMargins();
    ui->gl6->setContentsMargins(header.left(), 2, header.right(), 2);
    if (variantLayout() && !pn_JP->isHidden()) {
        // The test is on the room available: 1504 pixels fold the panel, 1505 leave it open.
        // Folding narrows the window to 1059 and keeps its height.
        if (ui::screenRoom(this).width() < 1505) {
            pn_JP->hide();
            resize(1059, height());
        }
    }
}

void TPanMae_IN_Form::mainFormTotals() { Main_Form->RzBitBtn15Click(); }

// ---- input row ------------------------------------------------------------------------

void TPanMae_IN_Form::RzBitBtn1Click() {
    // Sent before the line is stored, so directly connected listeners run while the input row
    // still holds the typed values.
    emit appendSaveRequested();
    // The insert command marks its run in its own caption.
    saveLine(ui->bt_Insert->text() == kInserting ? LineAction::Insert : LineAction::Append);
}
void TPanMae_IN_Form::RzBitBtn2Click() { saveLine(LineAction::Modify); }
void TPanMae_IN_Form::RzBitBtn3Click() { saveLine(LineAction::Delete); }

// ---- product and price choice ----------------------------------------------------------

PriceContext TPanMae_IN_Form::priceContext(bool quantityPath) const {
    // Gathers what a price proposal depends on besides the product. Without an open customer row,
    // the key, level and discount keep the defaults of PriceContext.
    PriceContext ctx;
    ctx.gugaekChoice = settings::option(QStringLiteral("P_GuGaek5"));
    ctx.initialChoice = settings::option(QStringLiteral("CON_S_3"));
    // Tells the two ways in apart: fillFromProduct passes false for a plain pick, priceRow passes
    // true for a pick that brings its own quantity.
    ctx.quantityPath = quantityPath;
    if (go_->isOpen() && !go_->isEmpty()) {
        ctx.customerKey = go_->integer(QStringLiteral("GOGAEKCOUNT"));
        ctx.level = go_->text(QStringLiteral("DANGACHACK_NAME"));
        ctx.discount = go_->value(QStringLiteral("DAMDANGHAISA")).toDouble();
    }
    return ctx;
}

// A proposal that was not looked up leaves caption, colour and size text alone. The caption is
// more than display: offeredPrice reads it back to tell a first-time price from a known one.
void TPanMae_IN_Form::showPrice(const PriceProposal& p) {
    if (!p.lookedUp) return;
    ui->Label19->setText(p.initialPrice ? kInitialPriceCaption : kPriceCaption);
    QPalette pal = ui->Label19->palette();
    // The ordinary colour is taken from the form's palette and set explicitly, since the label may
    // still be blue from the product before.
    pal.setColor(QPalette::ButtonText, p.initialPrice ? QColor(Qt::blue)
                                                      : palette().color(QPalette::ButtonText));
    ui->Label19->setPalette(pal);
    ui->Label17->setText(p.sizeCaption);
}

// Under option value 2 the specification is left for the user: the field is emptied and gets the
// focus. Otherwise specification and colour come from the product and the focus goes to the
// quantity.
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

// Copies a picked product into the input row. Stock and prices are shown first, then the price is
// proposed, and putPrice finishes with price and quantity together. The row is not stored here;
// the caller decides about that.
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
    // Without a proposed price the field keeps what it held. Reading it back on the next line
    // covers both cases: with 500 in the field and no proposal, the row goes on with 500.
    if (p.price) setNumber(ui->CurrencyEdit2, *p.price);
    const double price = numberOf(ui->CurrencyEdit2);
    const double q = quantityOrOne();
    fillSpec(product);
    putPrice(price, q);
    settingRow_ = false;
}

// With option value 2 and the first-time caption showing, a price of 1200 becomes 0; in any other
// state 1200 comes back unchanged. It relies on showPrice having set the caption for this product.
double TPanMae_IN_Form::offeredPrice(double price) const {
    // "2": a price offered for the first time starts at 0.
    if (settings::option(QStringLiteral("CON_S_3")) == QLatin1String("2") &&
        ui->Label19->text() == kInitialPriceCaption)
        return 0;
    return price;
}

// Points Jae_Q1 at the product the row is about. A typed name or specification decides first, then
// the current slip line, and with neither a query for key -123 is used to leave the dataset
// without a product.
void TPanMae_IN_Form::repositionProduct() {
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (!jae) return;
    const QString gugaek = settings::option(QStringLiteral("P_GuGaek5"));
    products::ProductQuery q;
    if (ui->RzEdit2->text().isEmpty() && ui->RzEdit3->text().isEmpty()) {
        if (lines_->isOpen() && !lines_->isEmpty()) {
            // Name and specification are bound as parameters, so quotes in a product name do not
            // disturb the condition.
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

// Hands the shared search two actions, the pick with quantities and the ordinary picker. In the
// picker, cancelling leaves the row untouched, while a search without result may still move the
// product panel.
void TPanMae_IN_Form::RzBitBtn8Click() {
    searchClick([this] { bt_JP_DongClick(); }, [this] {
        const products::ProductChoice ch =
            products::pickProducts(this, productSearch(ui->RzEdit2->text()));
        if (ch.outcome == products::PickOutcome::Cancelled) return;
        if (ch.outcome == products::PickOutcome::NoRows) {
            if (noProductFound(true)) repositionProduct();
            return;
        }
        // One warning for the whole pick, given before any row is filled or stored.
        products::warnOfShortStock(this, ch.stock, true);
        for (const ProductValues& row : ch.rows) {
            fillFromProduct(row);
            // Several picked products are stored one after another, and the first that fails to
            // save ends the run with its values still in the row. A single product is only filled
            // in, so the user can complete it first.
            if (ch.several && !saveLine(LineAction::Append)) break;
        }
        repositionProduct();
    });
}

void TPanMae_IN_Form::bt_JP_DongClick() { pickProductsWithQuantities("MAECHULDANGA"); }

// Shows the stock and sales price of the highlighted product; the input row itself is not touched.
void TPanMae_IN_Form::pickedRow(const ProductValues& row) {
    setNumber(ui->RzNumericEdit1, row.value(QStringLiteral("HEUNJAEGO")).toDouble());
    setNumber(ui->RzNumericEdit3, row.value(QStringLiteral("MAECHULDANGA")).toDouble());
}

// Takes one product that was picked together with a quantity and puts it into the input row. It
// differs from fillFromProduct in reading the quantity from the picked row and in asking for the
// price by the quantity path.
void TPanMae_IN_Form::priceRow(const ProductValues& row) {
    products::warnOfShortStock(this, row.value(QStringLiteral("HEUNJAEGO")).toDouble(), true);
    const PriceProposal p = proposePrice(*DM1->pFIBDatabase1, row, priceContext(true));
    settingRow_ = true;
    showPrice(p);
    // With no proposal, the price already in the field carries over.
    double price = p.price ? *p.price : numberOf(ui->CurrencyEdit2);
    double q = row.value(QStringLiteral("TEMP_CHEK_NUMERIC")).toDouble();
    // A picked product without a quantity counts as one piece: 0 becomes 1, while 3 stays 3.
    if (q == 0) q = 1;
    setNumber(ui->CurrencyEdit3, q);
    fillSpec(row);
    putPrice(price, q);
    settingRow_ = false;
    // The hidden purchase-price field follows the current line's product.
    const int lineProduct =
        lines_->isOpen() && !lines_->isEmpty() ? lines_->integer(QStringLiteral("JAEPUMCOUNT")) : -123;
    reopenProduct(lineProduct);
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (jae && jae->isOpen() && !jae->isEmpty())
        setNumber(ui->RzNumericEdit2, jae->number(QStringLiteral("MAECHULDANGA")));
}

// Lets the user set the price through the grade dialog. The product is opened in Jae_Q1 beforehand
// because the dialog reads its grade prices from there.
void TPanMae_IN_Form::Label19Click() {
    try {
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        products::openProductQuery(*DM1->pFIBDatabase1, *jae,
                                   productForPriceDialog(ui->RzEdit2->text(), ui->RzEdit3->text()));
        // With no matching product there is no grade price to show, so the user is asked for a
        // name and the dialog does not open.
        if (jae->isEmpty()) {
            ui::showMessage(QStringLiteral("제품명을 입력하십시요...."), kNoLines);
            return;
        }
        TPanMae_IN_DanGa_Form dialog(this);
        if (dialog.exec() != QDialog::Accepted) return;
        const double price = dialog.price();
        // The flag covers just these two writes and is off again before liveChange runs below. The
        // amount is quantity times price, so 3 pieces at 1500 give 4500.
        settingRow_ = true;
        setNumber(ui->CurrencyEdit2, price);
        setNumber(ui->CurrencyEdit4, numberOf(ui->CurrencyEdit3) * price, true);
        settingRow_ = false;
        // The editor's own price rule, as typing the price would run it.
        QLineEdit* before = focused_;
        // The price field is made to look focused for this one call, as it would be during typing,
        // and the real focus record is put back afterwards.
        focused_ = ui->CurrencyEdit2;
        liveChange(ui->CurrencyEdit2);
        focused_ = before;
    } catch (const std::exception& e) {
        // An exception between the two writes would leave the flag on and later typing would pass
        // for program input, so it is reset here as well.
        settingRow_ = false;
        ui::showError(e, ui::Icon::Error);
    }
}

// Texts are emptied and numbers go to 0 through setNumber. The stock and price figures below the
// row are not part of this and stay.
void TPanMae_IN_Form::clearRow() {
    for (QLineEdit* e : {ui->RzEdit2, ui->RzEdit3, ui->eDanWi, ui->eJaJaeNO, ui->eBigo})
        e->clear();
    for (QLineEdit* e : {ui->CurrencyEdit3, ui->CurrencyEdit2, ui->CurrencyEdit4, ui->JR_ne})
        setNumber(e, 0);
}



// ---- header ---------------------------------------------------------------------------

void TPanMae_IN_Form::RzRadioGroup1Click() {
    // Stored at once and not at closing, so the choice survives a cancelled close. No selection
    // reports a negative index and is stored as 0.
    const int kind = ui->RzRadioGroup1->itemIndex();
    configIni().writeString(kPrintSection, kPrintKey, QString::number(kind < 0 ? 0 : kind));
}

// ---- payment and settings ----------------------------------------------------------------

void TPanMae_IN_Form::RzBitBtn12Click() {
    // The F5 key calls this slot directly, without the button, so the disabled state has to be
    // tested here.
    if (!ui->RzBitBtn12->isEnabled()) return;
    PaymentTexts t;
    t.noLines = QStringLiteral("자료가 없는 상태에서는 수금결제를 입력할수 없습니다.");
    t.caption = QStringLiteral("판매/수금 부분");
    paymentClick(t);
}

// Hands the current state of the preview box to the settings window; afterSettings takes the
// possibly changed value back, which keeps both showing the same choice.
std::optional<ui::SettingsPreset> TPanMae_IN_Form::settingsPreset() const {
    return ui::SettingsPreset{ui->cbPrint_Miri->isChecked()};
}

void TPanMae_IN_Form::afterSettings(const ui::SettingsOutcome& outcome) {
    ui->cbPrint_Miri->setChecked(outcome.directStatementPrint);
}

// ---- line commands ------------------------------------------------------------------

void TPanMae_IN_Form::SB_dbgdDblClick() {
    // The figures are refreshed in a callback, so lineIntoRow decides when they are due.
    lineIntoRow([this] { showProductFigures(); });
}

void TPanMae_IN_Form::showProductFigures() {
    // The figures under the row follow the product the panel shows, as it is
    // stored now; a free-text line has none.
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    // Without an open product row each figure becomes 0, so the numbers of the product before do
    // not stay on screen.
    const bool row = jae && jae->isOpen() && !jae->isEmpty();
    auto figure = [&](const char* column) {
        return row ? jae->number(QString::fromLatin1(column)) : 0.0;
    };
    // The earlier value is restored instead of plain false: a caller that is itself filling the
    // row keeps its flag on after this returns.
    const bool setting = settingRow_;
    settingRow_ = true;
    setNumber(ui->RzNumericEdit1, figure("HEUNJAEGO"));
    setNumber(ui->RzNumericEdit3, figure("MAECHULDANGA"));
    setNumber(ui->RzNumericEdit2, figure("MAEIBDANGA"));
    settingRow_ = setting;
}

// ---- tax invoice, release, slip copy, Excel ------------------------------------------

QString TPanMae_IN_Form::invoiceWindow() const {
    // Decides which window the invoice button stands for when it is enabled or greyed. If the
    // setting cannot be read, the flag stays false and the paper form is named.
    bool electronic = false;
    try {
        electronic = settings::electronicInvoiceUsed();
    } catch (...) {
        // Without the company row the paper invoice is the one offered.
    }
    return electronic ? newslip::kElectronicSalesInvoice : newslip::kPaperSlipInvoice;
}

void TPanMae_IN_Form::offerRegisteredWindows() {
    // Each button is tied to the window it opens and is enabled only if that window is registered;
    // otherwise its tooltip says it is not available.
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

// Opens the tax invoice for this slip. Typed header values are posted first because the preset is
// read from the database, and the slip must have lines. The user may then be asked to switch the
// VAT mode before the preset is built and shown.
void TPanMae_IN_Form::RzBitBtn10Click() {
    if (!ui->RzBitBtn10->isEnabled() || ui->RzBitBtn10->isHidden()) return;
    // Declared outside the guarded block so that the delete at the end can reach it on the early
    // returns too; deleting a null pointer does nothing.
    QWidget* invoice = nullptr;
    guard([&] {
        if (!postTypedHeader()) return;
        if (Main_Form) Main_Form->bt_TimeClick();
        if (!hasLines()) {
            ui::showMessage(QStringLiteral("자료가 없는 상태에서는 세금계산서를 발행할수 없습니다."),
                            kNoLines);
            return;
        }
        // The conditions run left to right: the question appears only when a switch is due, and
        // the switch is made only on yes. Answering no goes on with the invoice; a switch that
        // fails stops it.
        if (vatSwitchDue(*DM1->pFIBDatabase1, slipKey(), SlipFamily::Sale) &&
            ui::askYesNo(QStringLiteral("[전표전환] 면세에서 부가세 있음으로 전표전환하시겠습니다?"),
                         QStringLiteral("전표전환"), ui::Icon::Warning) &&
            !switchVatMode())
            return;
        // Read after the possible VAT switch, so the figures follow the new mode. The last
        // argument tells whether the lock notice is showing.
        const std::optional<InvoicePreset> preset =
            invoicePreset(*DM1->pFIBDatabase1, slipKey(), !ui->pn_ILForm->isHidden());
        if (!preset) {
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            return;
        }
        // The preset decides between the two windows at this point, not the setting that was read
        // when the button was enabled.
        const QString form =
            preset->electronic ? newslip::kElectronicSalesInvoice : newslip::kPaperSlipInvoice;
        invoice = openWindow(form, this, {{newslip::kArgSlipKey, slipKey()}}, *preset);
        if (!invoice) return;
        // Closing must not free the window, because it is deleted explicitly after the block; both
        // together would free it twice.
        invoice->setAttribute(Qt::WA_DeleteOnClose, false);
        if (auto* d = qobject_cast<QDialog*>(invoice)) d->exec();
    });
    delete invoice;
}

// Disables the editing controls first and looks up the notice afterwards, so the slip is already
// locked if the lookup fails.
void TPanMae_IN_Form::lockForIssuedInvoice() {
    for (QWidget* w : {static_cast<QWidget*>(ui->RzPanel11), static_cast<QWidget*>(ui->RzPanel6),
                       static_cast<QWidget*>(ui->RzComboBox1), static_cast<QWidget*>(ui->RzDBEdit3),
                       static_cast<QWidget*>(ui->RzBitBtn16), static_cast<QWidget*>(ui->RzBitBtn7),
                       static_cast<QWidget*>(ui->RzBitBtn4)})
        w->setEnabled(false);
    // Says at once which invoice now holds the slip and where it is taken back.
    guard([&] {
        const QStringList notice = invoiceLockNotice(*DM1->pFIBDatabase1, slipKey(), true);
        // The panel has exactly three labels, so a notice of another length is not shown.
        if (notice.size() != 3) return;
        // Entry 0 goes to RzLabel11, 1 to RzLabel12 and 2 to RzLabel13. fitSmallScreens stacks
        // them as 11, 13, 12, so the third entry appears above the second.
        for (int i = 0; i < 3; ++i)
            (i == 0 ? ui->RzLabel11 : i == 1 ? ui->RzLabel12 : ui->RzLabel13)->setText(notice[i]);
        ui->pn_ILForm->show();
    });
}

// Takes back a paper invoice: check for a refusal, ask, release the mark in the database, and
// unlock the controls only after that has worked.
void TPanMae_IN_Form::RzBitBtn13Click() {
    guard([&] {
        if (!top_->isOpen() || top_->isEmpty()) return;
        // An electronic invoice is taken back only in its management window:
        // said before anything is asked.
        if (const std::optional<QString> refusal =
                paperReleaseRefusal(*DM1->pFIBDatabase1, slipKey())) {
            ui::showMessage(*refusal, QStringLiteral("발행취소불가"), ui::Icon::Warning);
            return;
        }
        if (!ui::askYesNo(QStringLiteral("[발행취소] 계산서 전표를 취소하시겠습니까?"),
                          QStringLiteral("삭제확인"), ui::Icon::Warning))
            return;
        // Tested again because the question box runs its own event loop, and the slip may have
        // been closed or emptied while it was open.
        if (!top_->isOpen() || top_->isEmpty()) return;
        // Refused for an electronic invoice: the editor stays locked.
        if (!releaseInvoiceMark(*DM1->pFIBDatabase1, slipKey())) {
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            return;
        }
        // Reverses much of the lock. The copy button is handled separately below, since it may be
        // enabled only when its dialog is registered.
        for (QWidget* w : {static_cast<QWidget*>(ui->RzPanel11),
                           static_cast<QWidget*>(ui->RzDBDateTimeEdit1),
                           static_cast<QWidget*>(ui->RzComboBox1),
                           static_cast<QWidget*>(ui->RzBitBtn16),
                           static_cast<QWidget*>(ui->RzBitBtn4)})
            w->setEnabled(true);
        ui->RzBitBtn7->setEnabled(windowRegistered(newslip::kSlipCopyDialog));
        // Hiding the panel also clears the lock flag: from here on, invoicing and closing treat
        // the slip as a free one.
        ui->pn_ILForm->hide();
        if (top_->editing()) {
            // Unposted header edits stay; a later post writes the release again.
            top_->setValue(QStringLiteral("SAEGUM_PRINT"), kReleasedMark);
            top_->setValue(QStringLiteral("TOP_SG_SERIALNUM"), QString());
        } else {
            // With no edit in progress, the row is simply read again and brings the released state
            // from the database.
            top_->refreshRow();
        }
        topBinder_->refresh();
    });
}

// Exports the slip's lines. The header is posted first and the lines are counted before they are
// loaded, so an empty or oversized slip is turned away without building the table.
void TPanMae_IN_Form::bt_ExcelClick() {
    guard([&] {
        if (!postTypedHeader()) return;
        if (Main_Form) Main_Form->bt_TimeClick();
        const int key = slipKey();
        // Key 0 stands for no slip and counts as no lines, without asking the database.
        const int count = key == 0 ? 0 : slipLineTotal(*DM1->pFIBDatabase1, key);
        const QString title = QStringLiteral("엑셀불가");
        if (count == 0) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."), title);
            return;
        }
        // A slip with exactly kExcelRowLimit lines still passes.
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
        // Only the rows are moved out; the columns are still needed by the loop that sets the
        // display labels.
        table->setRows(t.columns, std::move(t.rows));
        for (size_t c = 0; c < t.columns.size(); ++c)
            table->setDisplayLabel(t.columns[c].name, t.labels.at(int(c)));
        // The main form does the export when there is one. Otherwise the workbook is written here
        // under a new path and opened, and a failed write is reported without trying to open it.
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

const QString TPanMae_IN_Form::kVariantSection = QStringLiteral("판매전표");

// ---- keys and events ------------------------------------------------------------------------

bool TPanMae_IN_Form::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Returning true reports the key as taken, even when a disabled button keeps its action from
    // running; false leaves it to other handling.
    if (!plainKey(modifiers)) return false;
    switch (key) {
        case Qt::Key_F12:
            RzBitBtn6Click();
            return true;
        case Qt::Key_F9:
            if (ui->RzBitBtn9->isEnabled()) RzBitBtn9Click();
            return true;
        case Qt::Key_F6:
            // The shortcut follows the button: when it is hidden or disabled, F6 starts no new
            // slip.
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

// ---- closing ------------------------------------------------------------------------------

void TPanMae_IN_Form::RzBitBtn6Click() { close(); }

void TPanMae_IN_Form::RzBitBtn4Click() { newSlipClick(); }

// Settles what to store before the editor goes. In order: no slip, a slip under an invoice, an
// untouched slip, an empty slip to take back, and finally the checked save. Each earlier case
// returns, so the save is reached only by a free slip with something to keep.
void TPanMae_IN_Form::FormCloseQuery() {
    // Written before anything can stop the close, so this choice is kept even if the editor stays
    // open.
    TDM1::ExeIni_Write(QStringLiteral("미리보기"), QStringLiteral("출력일자인쇄"),
                       ui->cb_PRT_TIME->isChecked() ? QStringLiteral("OK") : QString());
    beginClose();
    // Whatever refuses the close, the editor stays with the typing after its
    // box (closeFailed); a slip another PC deleted is told and the editor goes.
    try {
        const int key = slipKey();
        if (key == 0) return;
        db::Connection& conn = *DM1->pFIBDatabase1;
        if (!ui->pn_ILForm->isHidden()) {
            // An invoiced slip keeps everything but a changed memo.
            if (!top_->editing()) return;
            const QString memoField = QStringLiteral("GITANAME2");
            const QVariant memo = top_->value(memoField);
            const QVariant memoAsRead = top_->oldValue(memoField);
            // Compared as text, so an empty memo and a null one count as equal and cause no save.
            if (memo.toString() == memoAsRead.toString()) {
                // Drops the remaining header edits of the invoiced slip; nothing but the memo
                // could have been stored.
                top_->cancel();
                return;
            }
            // Stays typed until stored: a save that gives up keeps it.
            if (!saveSlipMemo(conn, key, memo, memoAsRead)) {
                // The slip no longer exists. The typed memo goes into the message data before
                // cancel discards it, and the slip list is reloaded so the deleted slip leaves it.
                SlipClose memoOnly;
                memoOnly.headerEdits = ColumnValues{{memoField, memo}};
                tellSlipGone(shownSlipName(), memoOnly, {});
                top_->cancel();
                customers::hub::reloadSlipList(*DM1, customers::hub::oldestFirst());
                return;
            }
            // The memo is stored by now, so the pending edit can go; the row is then read again to
            // show what the database holds.
            top_->cancel();
            top_->refreshRow();
            return;
        }
        if (untouchedSlip()) return;
        const QStringList customerFields = {QStringLiteral("MEMOTOP"), QStringLiteral("MISU_PRINT"),
                                            QStringLiteral("DATE_PRINT")};
        // Comes before the checked save so that a slip this call takes back is not saved as well.
        if (takeBackEmptySlip(key, customerFields)) return;
        // The close data is passed as a function, so the edits are gathered when checkedClose asks
        // for them.
        checkedClose([&] {
            SlipClose close;
            close.headerKey = key;
            // Taken from the slip and not from the current customer row, so the customer's memo
            // and print switches go to the customer the slip belongs to.
            close.customerKey = top_->integer(QStringLiteral("GOGAEKCOUNT"));
            // What was edited since the editor read the slip: a stale column is
            // never written back over another PC's save.
            takeEdits(close,
                      {QStringLiteral("PANMAEDATE"), QStringLiteral("TOP_CHAMGO_GUBUN_S"),
                       QStringLiteral("GITANAME2"), QStringLiteral("PANMAE_TOP_JUNPU_NAME"),
                       QStringLiteral("TOP_SG_SERIALNUM"), QStringLiteral("TOPGITAS3"),
                       QStringLiteral("BANK_NAME_S1"), QStringLiteral("BANK_NAME_S2")},
                      customerFields);
            return close;
        });
    } catch (const std::exception& e) {
        closeFailed(e);
    }
}

}  // namespace vimbo::sales
