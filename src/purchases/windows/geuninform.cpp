#include "purchases/windows/geuninform.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/money/purchasetotals.h"
#include "core/payment/printmemory.h"
#include "core/preview/showreport.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/availability.h"
#include "core/ui/formkit.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/radiogroup.h"
#include "core/ui/screenfit.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/slipconflict.h"
#include "products/productpicks.h"
#include "products/windows/jaepumform.h"
#include "products/windows/productdialogs.h"
#include "products/windows/productpickers.h"
#include "purchases/quotationkinds.h"
#include "purchases/quotationprint.h"
#include "sales/pricechoice.h"
#include "sales/slipclose.h"
#include "sales/slipfamily.h"
#include "ui_geuninform.h"

namespace vimbo::purchases {

namespace newslip = customers::newslip;
using sales::LineAction;

const QString TGeun_IN_Form::kCaption = QStringLiteral("견적/발주서 작성");
const QString TGeun_IN_Form::kFormName = QStringLiteral("Geun_IN_Form");
const QString TGeun_IN_Form::kVariantSection = QStringLiteral("견적전표");

namespace {

QPointer<TGeun_IN_Form> g_editor;

constexpr int kNameWidth = 243;
constexpr int kLetterNameWidth = 709;
// What the name keeps on a small screen, where the input row shares 1024 px.
constexpr int kNameMinWidth = 150;

// The name field's width for a title: its full width where the window has
// room for it (a quotation's within the window's width, the official letter's
// as far as the screen lets the window grow); less on a small screen, so that
// the input row fits.
void fitName(QWidget* window, QLineEdit* name, int titleItem, int windowWidth) {
    const bool letter = titleItem == sales::kOfficialLetterItem;
    const int full = letter ? kLetterNameWidth : kNameWidth;
    int room = std::max(0, ui::screenRoom(window).width());
    if (!letter) room = std::min(room, windowWidth);
    name->setMaximumWidth(full);
    name->setMinimumWidth(kNameMinWidth);
    const int spare = room - window->minimumSizeHint().width();
    name->setMinimumWidth(std::clamp(kNameMinWidth + spare, kNameMinWidth, full));
}

sales::SlipEditorTraits traits() {
    sales::SlipEditorTraits t;
    t.formName = TGeun_IN_Form::kFormName;
    t.variantSection = TGeun_IN_Form::kVariantSection;
    t.storageCaption = QStringLiteral("견적-상품 보관위치");
    t.copyTitle = newslip::kQuotationSlipCopyTitle;
    t.copyKind = QStringLiteral("견적");
    t.family = sales::SlipFamily::Quotation;
    t.closingDayOpen = true;
    t.vatFromSettings = false;
    // The last save wins here: no edit-conflict check.
    t.conflictCheck = false;
    return t;
}

}  // namespace

TGeun_IN_Form* quotationEditor() { return g_editor.data(); }

TGeun_IN_Form::TGeun_IN_Form(QWidget* parent)
    : QuotationFamilyEditor(parent, traits()), ui(new Ui::Geun_IN_Form) {
    ui->setupUi(this);
    setWindowTitle(kCaption);
    g_editor = this;

    sales::SlipEditorWidgets w = quotationEditorWidgets(ui);
    w.JR_ne = ui->JR_ne;
    w.RzBitBtn7 = ui->RzBitBtn_7;  // "이전전표"
    w.headerEdits = {ui->RzDBEdit5, ui->RzDBEdit10, ui->RzDBEdit7,
                     ui->RzDBEdit11, ui->RzDBEdit8, ui->RzDBEdit9};
    initFamily(ui, w);
    wholeLineAmount_ = true;

    // Header fields of this family.
    const QString money = QStringLiteral("#,##0");
    topBinder_->bindText(ui->RzDBEdit5, QStringLiteral("NABPUM_YESNO"));
    topBinder_->bindText(ui->RzDBEdit10, QStringLiteral("NABPUM_DATE"));
    topBinder_->bindText(ui->RzDBEdit7, QStringLiteral("GULJAE_IF"));
    topBinder_->bindText(ui->RzDBEdit11, QStringLiteral("NABPUM_JANGSO"));
    topBinder_->bindText(ui->RzDBEdit8, QStringLiteral("BIGO_1"));
    topBinder_->bindText(ui->RzDBEdit9, QStringLiteral("BIGO_2"));
    topBinder_->bindNumber(ui->RzDBLabel19, QStringLiteral("DC_COUNT"), QStringLiteral("#,##0.##"));

    // The title list: the standard seven, the official letter where offered.
    officialLetterOffered_ =
        TDM1::ExeIni_Read(kVariantSection, QStringLiteral("공문서")) == QLatin1String("1");
    const int titles =
        officialLetterOffered_ ? sales::kOfficialLetterItem + 1 : sales::kQuotationStandardItems;
    for (int i = 0; i < titles; ++i) ui->RzComboBox2->addItem(sales::quotationTitle(i)->listText);
    ui->RzComboBox2->setCurrentIndex(0);
    if (officialLetterOffered_) ui->RzEdit2->setMaxLength(32767);
    twoStep_ = TDM1::ExeIni_Read(kVariantSection, QStringLiteral("품명그룹검색")) == QLatin1String("1");
    specFactor_ = TDM1::ExeIni_Read(kVariantSection, QStringLiteral("규격배수")) == QLatin1String("1");
    if (specFactor_) {
        connect(ui->RzEdit3, &QLineEdit::textChanged, this, &TGeun_IN_Form::RzEdit3Change);
        // The typed figures' amount follows the size too.
        for (QLineEdit* e : {ui->CurrencyEdit3, ui->CurrencyEdit2})
            connect(e, &QLineEdit::textChanged, this, [this] {
                if (!settingRow_) RzEdit3Change();
            });
    }

    // The grid in this family's column order.
    lines_->setDisplayFormat(QStringLiteral("SB_VAT__PAY"), money);
    ui->SB_dbgd->setColumns(
        {QStringLiteral("PANMAE_NO"), QStringLiteral("S_JAEPUM_NAME"), QStringLiteral("S_GUGAEK"),
         QStringLiteral("SURANG"), QStringLiteral("DANGA"), QStringLiteral("S_DANWI"),
         QStringLiteral("PANMAEPAY"), QStringLiteral("SB_VAT__PAY"), QStringLiteral("S_COLOR"),
         QStringLiteral("S_BIGO"), QStringLiteral("S_BOGUANWICHI"), QStringLiteral("S_JAEPUMCODE"),
         QStringLiteral("SAEBU_GIBUN_NAME"), QStringLiteral("MAECHUL_MAEIB_HAP_SURANG"),
         QStringLiteral("MAECHUL_MAEIB_HAP"), QStringLiteral("DATA_EDIT_GUBUN"),
         QStringLiteral("DATA_EDIT_DATE")},
        {QStringLiteral("No"), QStringLiteral("품명"), QStringLiteral("규격"),
         QStringLiteral("수량"), QStringLiteral("단가"), QStringLiteral("단위"),
         QStringLiteral("금액"), QStringLiteral("세액"), QStringLiteral("자재번호"),
         QStringLiteral("비고"), QStringLiteral("보관위치"), QStringLiteral("품명-바코드"),
         QStringLiteral("구분"), QStringLiteral("실수량"), QStringLiteral("실금액"),
         QStringLiteral("자료_구분"), QStringLiteral("자료수정일")});

    connect(ui->RzBitBtn2, &QPushButton::clicked, this, &TGeun_IN_Form::RzBitBtn2Click);
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, &TGeun_IN_Form::RzBitBtn3Click);
    connect(ui->RzBitBtn8, &QPushButton::clicked, this, &TGeun_IN_Form::RzBitBtn8Click);
    connect(ui->RzBitBtn7, &QPushButton::clicked, this, &TGeun_IN_Form::RzBitBtn7Click);
    connect(ui->RzBitBtn11, &QPushButton::clicked, this, &TGeun_IN_Form::RzBitBtn11Click);
    ui::offerIfRegistered(ui->bt_JaePum, {kLineHistory});
    // A title chosen by the user; the customer window's preset runs nothing.
    connect(ui->RzComboBox2, &QComboBox::activated, this, &TGeun_IN_Form::RzComboBox2Change);
    // The searches and the print come with their own work.
    connect(ui->bt_DanGa, &QPushButton::clicked, this, &TGeun_IN_Form::bt_DanGaClick);
    ui::offerIfRegistered(ui->RzBitBtn_7, {newslip::kSlipCopyDialog});
    FormCreate();
}

TGeun_IN_Form::~TGeun_IN_Form() {
    if (g_editor == this) g_editor = nullptr;
    delete ui;
}

void TGeun_IN_Form::FormCreate() {
    createCommon(nullptr);
    finishCreate();
    const int width = ownWidth();
    fitName(this, ui->RzEdit2, titleItem(), width);
    fittedName_ = ui->RzEdit2->minimumWidth();
    resize(width, 831);
}

int TGeun_IN_Form::titleItem() const { return ui->RzComboBox2->currentIndex(); }

// ---- header -------------------------------------------------------------------------------

void TGeun_IN_Form::RzComboBox2Change() {
    guard([&] {
        const int item = titleItem();
        fitName(this, ui->RzEdit2, item, width());
        fittedName_ = ui->RzEdit2->minimumWidth();
        const int key = slipKey();
        if (key == 0) return;
        // What was typed into the header goes in first.
        if (top_->editing()) top_->post();
        const KindChangeResult r = changeQuotationKind(*DM1->pFIBDatabase1, key, item);
        if (r.slipGone) {
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            return;
        }
        money::applyTotals(*top_, key, r.totals);
        rereadHeader();
        if (lines_->isOpen()) lines_->close();
        lines_->open();
        lines_->first();
    });
}

// ---- input row ------------------------------------------------------------------------------

void TGeun_IN_Form::RzBitBtn1Click() {
    emit appendSaveRequested();
    saveLine(ui->bt_Insert->text() == kInserting ? LineAction::Insert : LineAction::Append);
}
void TGeun_IN_Form::RzBitBtn2Click() { saveLine(LineAction::Modify); }
void TGeun_IN_Form::RzBitBtn3Click() { saveLine(LineAction::Delete); }

void TGeun_IN_Form::completeSave(sales::LineSave& save) const { save.titleItem = titleItem(); }

void TGeun_IN_Form::clearRow() {
    for (QLineEdit* e : {ui->RzEdit2, ui->RzEdit3, ui->eDanWi, ui->eJaJaeNO, ui->eBigo})
        e->clear();
    for (QLineEdit* e : {ui->CurrencyEdit3, ui->CurrencyEdit2, ui->CurrencyEdit4, ui->RzNumericEdit1,
                         ui->RzNumericEdit2, ui->JR_ne})
        sales::setNumber(e, 0);
    // The earlier price's date belonged to the line just written.
    if (ui->Label17->text() != sales::kSpecCaption) {
        ui->Label17->setText(sales::kSpecCaption);
        sizeCaptionChanged();
    }
}

// A longer size caption takes its room from the name field, not from the
// window or the fields after it: the input row keeps the window's width, and
// what still does not fit of the caption is cut (whole in its tooltip).
void TGeun_IN_Form::sizeCaptionChanged() {
    QLabel* caption = ui->Label17;
    QLineEdit* name = ui->RzEdit2;
    caption->setMinimumWidth(0);
    if (fittedName_ > 0) name->setMinimumWidth(fittedName_);
    if (!caption->isVisible() || !caption->parentWidget()->layout()) return;
    // The row as it stands without the longer caption.
    caption->parentWidget()->layout()->activate();
    const int want = caption->fontMetrics().horizontalAdvance(caption->text()) +
                     2 * caption->margin() + 2 * caption->frameWidth() - ui->RzEdit3->width();
    const int give = std::min(want, name->minimumWidth() - kNameMinWidth);
    if (give <= 0) return;
    name->setMinimumWidth(name->minimumWidth() - give);
    caption->setMinimumWidth(ui->RzEdit3->width() + give);
}

int TGeun_IN_Form::ownWidth() const { return variantLayout() && !pn_JP->isHidden() ? 1516 : 1034; }

// ---- product search and price -----------------------------------------------------------

void TGeun_IN_Form::RzBitBtn8Click() {
    guard([&] {
        if (Main_Form) Main_Form->bt_TimeClick();
        if (settings::option(QStringLiteral("P_GITA_12")) == QLatin1String("2"))
            twoStep_ ? bt_GrubClick() : bt_JP_DongClick();
        else if (side() == PriceSide::Purchase)
            RzBitBtn11Click();
        else
            twoStep_ ? bt_GrubClick() : RzBitBtn7Click();
        if (!ui->CurrencyEdit2->isEnabled()) {
            settingRow_ = true;
            sales::setNumber(ui->CurrencyEdit2, 0);
            sales::setNumber(ui->CurrencyEdit4, 0, true);
            settingRow_ = false;
        }
    });
    settingRow_ = false;
}

PriceSide TGeun_IN_Form::side() const {
    return titleItem() == sales::kPurchaseOrderItem ? PriceSide::Purchase : PriceSide::Sale;
}

void TGeun_IN_Form::RzBitBtn7Click() { searchSide(PriceSide::Sale); }
void TGeun_IN_Form::RzBitBtn11Click() { searchSide(PriceSide::Purchase); }

QuotationPriceContext TGeun_IN_Form::priceContext(PriceSide side) const {
    QuotationPriceContext c = customerPriceContext();
    c.side = side;
    c.zeroWithoutPrevious = settings::quotationNoPreviousPriceChoice() == 2;
    c.gugaekChoice = settings::option(QStringLiteral("P_GuGaek5"));
    return c;
}

void TGeun_IN_Form::fillSpec(const ProductValues& product) {
    const QString choice = settings::option(QStringLiteral("P_GuGaek5"));
    if (choice != QLatin1String("1") && choice != QLatin1String("3")) {
        ui->RzEdit3->clear();
        ui->RzEdit3->setFocus();
        return;
    }
    ui->RzEdit3->setText(product.value(QStringLiteral("GUGAEK")).toString());
    ui->eJaJaeNO->setText(product.value(QStringLiteral("COLOR")).toString());
    ui->CurrencyEdit3->setFocus();
}

void TGeun_IN_Form::searchSide(PriceSide side) {
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (chooseProduct(sales::productSearch(ui->RzEdit2->text(), true), true) !=
        ProductSearch::Chosen)
        return;
    const ProductValues p = products::rowValues(*jae, jae->recNo());
    const double stock = p.value(QStringLiteral("HEUNJAEGO")).toDouble();
    if (side == PriceSide::Sale) products::warnOfShortStock(this, stock, true);
    const bool sale = side == PriceSide::Sale;
    settingRow_ = true;
    ui->RzEdit2->setText(p.value(QStringLiteral("JAEPUMNAME")).toString());
    ui->eDanWi->setText(p.value(QStringLiteral("DANWI")).toString());
    showPrice(searchPrice(*DM1->pFIBDatabase1, p, priceContext(side)));
    sales::setNumber(ui->RzNumericEdit1, stock);
    ui->Label4->setText(sale ? QStringLiteral("매출") : QStringLiteral("매입"));
    sales::setNumber(ui->RzNumericEdit2,
                     p.value(sale ? QStringLiteral("MAECHULDANGA") : QStringLiteral("MAEIBDANGA"))
                         .toDouble());
    if (sales::numberOf(ui->CurrencyEdit3) == 0) sales::setNumber(ui->CurrencyEdit3, 1);
    sales::setNumber(ui->CurrencyEdit4,
                     sales::numberOf(ui->CurrencyEdit2) * sales::numberOf(ui->CurrencyEdit3));
    settingRow_ = false;
    fillSpec(p);
    if (specFactor_) applySpecFactor(true);
}

void TGeun_IN_Form::bt_JP_DongClick() {
    if (Main_Form) Main_Form->bt_TimeClick();
    const products::QuantityChoice ch = products::pickProductsWithQuantities(
        this, sales::quantityProductSearch(ui->RzEdit2->text()));
    const bool purchase = side() == PriceSide::Purchase;
    int last = 0;
    if (ch.outcome == products::PickOutcome::NoRows) {
        // A product registered here is not put into the row.
        noProductFound(false);
    } else if (ch.outcome != products::PickOutcome::Cancelled) {
        const bool single = ch.outcome == products::PickOutcome::Single;
        for (const ProductValues& row : ch.rows) {
            const QString mark = row.value(QStringLiteral("TEMP_CHEK_NUMERIC")).toString().trimmed();
            if (!single && (mark.isEmpty() || mark == QLatin1String("0"))) continue;
            settingRow_ = true;
            ui->RzEdit2->setText(row.value(QStringLiteral("JAEPUMNAME")).toString());
            ui->RzEdit3->setText(row.value(QStringLiteral("GUGAEK")).toString());
            ui->eDanWi->setText(row.value(QStringLiteral("DANWI")).toString());
            ui->eJaJaeNO->setText(row.value(QStringLiteral("COLOR")).toString());
            if (single) sales::setNumber(ui->CurrencyEdit3, 1);
            sales::setNumber(ui->CurrencyEdit2,
                             row.value(purchase && !single ? QStringLiteral("MAEIBDANGA")
                                                           : QStringLiteral("MAECHULDANGA"))
                                 .toDouble());
            settingRow_ = false;
            bt_Ejun_DangaClick(row);
            last = row.value(QStringLiteral("JAEPUMCOUNT")).toInt();
            // A refused line shows its message; the walk goes on.
            if (!single && ch.filterCount == QLatin1String("2"))
                saveLine(sales::LineAction::Append);
        }
    }
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (last != 0) reopenProduct(last);
    const bool row = last != 0 && jae->isOpen() && !jae->isEmpty();
    settingRow_ = true;
    sales::setNumber(ui->RzNumericEdit1, row ? jae->number(QStringLiteral("HEUNJAEGO")) : 0);
    sales::setNumber(ui->RzNumericEdit2,
                     row ? jae->number(purchase ? QStringLiteral("MAEIBDANGA")
                                                : QStringLiteral("MAECHULDANGA"))
                         : 0);
    settingRow_ = false;
    ui->Label4->setText(purchase ? QStringLiteral("매입") : QStringLiteral("매출"));
}

void TGeun_IN_Form::bt_Ejun_DangaClick(const ProductValues& row) {
    const PriceSide s = side();
    products::warnOfShortStock(this, row.value(QStringLiteral("HEUNJAEGO")).toDouble(), true);
    const QuotationPrice p = pickerPrice(*DM1->pFIBDatabase1, row, priceContext(s));
    settingRow_ = true;
    showPrice(p);
    double q = row.value(QStringLiteral("TEMP_CHEK_NUMERIC")).toDouble();
    if (q == 0) q = 1;
    sales::setNumber(ui->CurrencyEdit3, q);
    settingRow_ = false;
    fillSpec(row);
    if (specFactor_ && ui->RzEdit3->text().isEmpty()) ui->RzEdit3->setText(QStringLiteral("1"));
    settingRow_ = true;
    if (!ui->CurrencyEdit2->isEnabled()) {
        sales::setNumber(ui->CurrencyEdit2, 0);
        sales::setNumber(ui->CurrencyEdit4, 0, true);
    }
    // "2": a sale without an earlier price is offered at 0.
    if (settings::noPreviousPriceChoice() == 2 &&
        ui->Label19->text() == kInitialSaleCaption)
        sales::setNumber(ui->CurrencyEdit2, 0);
    sales::setNumber(ui->CurrencyEdit4,
                     sales::numberOf(ui->CurrencyEdit2) * sales::numberOf(ui->CurrencyEdit3));
    settingRow_ = false;
    if (specFactor_) RzEdit3Change();
}

// ---- lookup variants ------------------------------------------------------------------------

namespace {

const QString kRegisterNew = QStringLiteral(
    "[상품없음] 찾는 상품이 없습니다.\r\r 신규상품으로 등록하시겠습니까?");

// Whether a product query finds anything, without a window.
// No product: the offer to register one, else the focus back on the field.
void offerNewProduct(QWidget* parent, QLineEdit* back) {
    QApplication::beep();
    if (!ui::askYesNo(kRegisterNew, QStringLiteral("상품없음"), ui::Icon::Warning)) {
        back->setFocus();
        return;
    }
    products::registerProductFromSlip(parent, QString());
}

bool anyRow(const products::ProductQuery& query) {
    products::ProductQuery first = query;
    first.rows = 1;
    db::Dataset probe(nullptr, QStringLiteral("JP_Probe"));
    products::openProductQuery(*DM1->pFIBDatabase1, probe, first);
    return !probe.isEmpty();
}

}  // namespace

void TGeun_IN_Form::bt_GrubClick() {
    if (Main_Form) Main_Form->bt_TimeClick();
    const products::ProductQuery names = nameGroupSearch(ui->RzEdit2->text());
    if (!anyRow(names)) {
        offerNewProduct(this, ui->RzEdit2);
        return;
    }
    const std::optional<ProductValues> chosen = products::pickProductFromSearch(this, names);
    if (!chosen) return;
    ui->RzEdit2->setText(chosen->value(QStringLiteral("JAEPUMNAME")).toString());
    ui->RzEdit3->setFocus();
}

void TGeun_IN_Form::RzBitBtn14Click() {
    if (Main_Form) Main_Form->bt_TimeClick();
    db::Connection& conn = *DM1->pFIBDatabase1;
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    const products::ProductQuery query = specSearch(ui->RzEdit2->text(), ui->RzEdit3->text());
    products::openProductQuery(conn, *jae, query);
    if (jae->isEmpty()) {
        // Here the question is always asked.
        offerNewProduct(this, ui->RzEdit3);
        return;
    }
    if (jae->rowCount() > 1 &&
        products::pickFromProductList(this, query) != products::PickOutcome::Chosen)
        return;
    if (jae->isEmpty()) return;
    const ProductValues p = products::rowValues(*jae, jae->recNo());
    QuotationPriceContext ctx = priceContext(PriceSide::Sale);
    // The previous price by name and, under "1", size; no setting for none.
    ctx.gugaekChoice = ctx.gugaekChoice == QLatin1String("1") ? ctx.gugaekChoice : QString();
    ctx.zeroWithoutPrevious = false;
    settingRow_ = true;
    ui->eDanWi->setText(p.value(QStringLiteral("DANWI")).toString());
    showPrice(pickerPrice(conn, p, ctx));
    if (sales::numberOf(ui->CurrencyEdit3) == 0) sales::setNumber(ui->CurrencyEdit3, 1);
    sales::setNumber(ui->CurrencyEdit4,
                     sales::numberOf(ui->CurrencyEdit3) * sales::numberOf(ui->CurrencyEdit2));
    ui->RzEdit3->setText(p.value(QStringLiteral("GUGAEK")).toString());
    ui->eJaJaeNO->setText(p.value(QStringLiteral("COLOR")).toString());
    if (!ui->CurrencyEdit2->isEnabled()) {
        sales::setNumber(ui->CurrencyEdit2, 0);
        sales::setNumber(ui->CurrencyEdit4, 0, true);
    }
    settingRow_ = false;
    ui->CurrencyEdit3->setFocus();
    if (specFactor_) RzEdit3Change();
}

void TGeun_IN_Form::applySpecFactor(bool normalise) {
    const QString spec = ui->RzEdit3->text().trimmed();
    if (normalise && (spec.isEmpty() || spec == QLatin1String(".") || spec == QLatin1String("0")))
        ui->RzEdit3->setText(QStringLiteral("1"));
    RzEdit3Change();
}

void TGeun_IN_Form::RzEdit3Change() {
    if (!specFactor_) return;
    const QString bare = specFactorText(ui->RzEdit3->text());
    if (bare != ui->RzEdit3->text()) {
        const QSignalBlocker quiet(ui->RzEdit3);
        ui->RzEdit3->setText(bare);
    }
    const auto amount = specFactorAmount(bare, sales::numberOf(ui->CurrencyEdit3),
                                         sales::numberOf(ui->CurrencyEdit2));
    const bool was = settingRow_;
    settingRow_ = true;
    sales::setNumber(ui->CurrencyEdit4, amount.value_or(0));
    settingRow_ = was;
    if (!amount) ui->RzEdit3->setFocus();
}

bool TGeun_IN_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->RzEdit3 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (twoStep_ && enter) {
            guard([&] { RzBitBtn14Click(); });
            return true;
        }
        // The size is a number here: other keys beep, and are still typed.
        if (specFactor_ && !enter && !k->text().isEmpty() && k->key() != Qt::Key_Backspace &&
            !k->text().at(0).isDigit() && k->text() != QLatin1String("."))
            QApplication::beep();
    }
    return SlipEditorBase::eventFilter(watched, event);
}

void TGeun_IN_Form::showLineProduct() {
    settingRow_ = false;
    const int product = lines_->isNull(QStringLiteral("JAEPUMCOUNT"))
                            ? -1
                            : lines_->integer(QStringLiteral("JAEPUMCOUNT"));
    reopenProduct(product);
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    const bool found = product > 0 && jae && jae->isOpen() && !jae->isEmpty();
    sales::setNumber(ui->RzNumericEdit1, found ? jae->number(QStringLiteral("HEUNJAEGO")) : 0);
    sales::setNumber(ui->RzNumericEdit2, found ? jae->number(QStringLiteral("MAECHULDANGA")) : 0);
}

// ---- commands -------------------------------------------------------------------------------

void TGeun_IN_Form::RzBitBtn9Click() {
    if (!ui->RzBitBtn9->isEnabled()) return;
    guard([&] {
        if (!readyToPrint()) return;
        if (top_->text(QStringLiteral("JUNPU_GUBUN_S")) == sales::kOfficialLetterText) {
            bt_DanGaClick();
            return;
        }
        const auto slip = loadForPrint(sales::LineOrder::NewestFirstInANumber);
        if (!slip) return;
        if (quotationPrintRows(int(slip->lines.size())) == 0) {
            ui::showMessage(QStringLiteral("세부자료는 최대5장(147개)까지 출력할수 있습니다.\r\r"
                                           "(전표자료를 나누어서 출력하시기 바랍니다.)\r\r"
                                           "- 출력불가 -"),
                            QStringLiteral("[자료]"));
            return;
        }
        fillQuotationPrint(*slip, titleItem(), ui->RzComboBox1->itemIndex(), printsDate(), *DM1->dataset(QStringLiteral("kbmMemTable1")),
                           *DM1->dataset(QStringLiteral("kbmMemTable2")));
        showPrint(kQuotationTemplate);
    });
}

void TGeun_IN_Form::bt_DanGaClick() {
    guard([&] {
        if (!readyToPrint()) return;
        const auto slip = loadForPrint(sales::LineOrder::NewestFirstInANumber);
        if (!slip) return;
        fillPriceLetter(*slip, printsDate(),
                        *DM1->dataset(QStringLiteral("kbmMemTable1")),
                        *DM1->dataset(QStringLiteral("kbmMemTable2")));
        showPrint(kPriceLetterTemplate);
    });
}

void TGeun_IN_Form::RzBitBtn_7Click() { SlipEditorBase::RzBitBtn7Click(); }

// ---- closing -----------------------------------------------------------------------------------

void TGeun_IN_Form::FormCloseQuery() {
    closeSlip({QStringLiteral("PANMAEDATE"), QStringLiteral("GITANAME2"),
               QStringLiteral("NABPUM_YESNO"), QStringLiteral("NABPUM_DATE"),
               QStringLiteral("GULJAE_IF"), QStringLiteral("NABPUM_JANGSO"),
               QStringLiteral("BIGO_1"), QStringLiteral("BIGO_2"), QStringLiteral("TOPGITAS3")});
}

}  // namespace vimbo::purchases
