/*
 * Edits an interior quotation: a header with a title, and lines entered through one input row. A
 * product search fills that row by way of the Jae_Q1 dataset, the amount follows quantity and
 * price, and Enter moves through the fields or adds the line. Add, change and delete each post the
 * header before the line is saved, and printing loads the slip into two memory tables before the
 * template is shown. settingRow_ marks the stretches in which code, not the user, is writing the
 * input row. The base classes carry the shared slip work and learn this form's widgets and
 * settings in the constructor.
 */
#include "purchases/windows/geuninform2.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/ui/availability.h"
#include "core/ui/formkit.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/radiogroup.h"
#include "customers/hub/newslipcontract.h"
#include "products/windows/jaepumform.h"
#include "products/windows/productdialogs.h"
#include "products/windows/productpickers.h"
#include "purchases/interiorquote.h"
#include "purchases/quotationprint.h"
#include "purchases/windows/geuninhangform.h"
#include "ui_geuninform2.h"

namespace vimbo::purchases {

namespace newslip = customers::newslip;
using sales::LineAction;

const QString TGeun_IN_Form_2::kCaption = QStringLiteral("인테리어 견적작성");
const QString TGeun_IN_Form_2::kFormName = QStringLiteral("Geun_IN_Form_2");
const QString TGeun_IN_Form_2::kVariantSection = QStringLiteral("인테리어견적");
// Offered as choices in eJaJaeNO, in this order; the list sets no limit in the code here.
const QStringList TGeun_IN_Form_2::kRooms = {
    QStringLiteral("거실"),         QStringLiteral("안방"),     QStringLiteral("거실옆방"),
    QStringLiteral("현관옆방"),     QStringLiteral("현관입구방"), QStringLiteral("보조거실옆방"),
    QStringLiteral("보조거실"),     QStringLiteral("창고"),     QStringLiteral("주방"),
    QStringLiteral("전실"),         QStringLiteral("세탁실"),   QStringLiteral("현관입구방"),
    QStringLiteral("주방옆거실방")};
const QStringList TGeun_IN_Form_2::kCurtainKinds = {
    QStringLiteral("속지"), QStringLiteral("겉지"), QStringLiteral("드레스"),
    QStringLiteral("발코니"), QStringLiteral("보일러")};

namespace {

// A QPointer turns null by itself when the form is destroyed, so interiorEditor() yields nullptr
// rather than a dangling pointer once no editor exists.
QPointer<TGeun_IN_Form_2> g_editor;

const QString kTitleColumn = QStringLiteral("PANMAENAME");
const QString kNoProduct =
    QStringLiteral("[상품없음] 찾는 상품이 없습니다.\r\r 혹시 신규상품 입력 할까요.");
// The quantity shows one decimal until it is first left.
const QString kFirstQuantity = QStringLiteral("0.0");

// Built as an argument of the base constructor, before the form's own members exist, which is why
// it is a free function using static strings.
sales::SlipEditorTraits traits() {
    sales::SlipEditorTraits t;
    t.formName = TGeun_IN_Form_2::kFormName;
    t.variantSection = TGeun_IN_Form_2::kVariantSection;
    t.storageCaption = QStringLiteral("견적-상품 보관위치");
    t.copyTitle = newslip::kInteriorSlipCopyTitle;
    t.copyKind = QStringLiteral("견적");
    t.copyBanner = QStringLiteral("전표내역을 인테리어 견적서로 자동입력함.");
    t.copyFromStart = true;
    t.family = sales::SlipFamily::Interior;
    t.vatFromSettings = false;
    // No closing date and no edit-conflict check here: the last save wins.
    t.closingDateApplies = false;
    t.conflictCheck = false;
    return t;
}

// Typed text does not join the list, because of NoInsert. The index is set to -1 after the items
// are added, since filling an empty combo box selects its first item. The popup has room for every
// entry: the 13 rooms show as 13 rows without scrolling.
void fillList(QComboBox* box, const QStringList& items) {
    box->addItems(items);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCurrentIndex(-1);
    box->setMaxVisibleItems(int(items.size()));
}

}  // namespace

TGeun_IN_Form_2* interiorEditor() { return g_editor.data(); }

TGeun_IN_Form_2::TGeun_IN_Form_2(QWidget* parent)
    : QuotationFamilyEditor(parent, traits()), ui(new Ui::Geun_IN_Form_2) {
    ui->setupUi(this);
    setWindowTitle(kCaption);
    g_editor = this;
    fillList(ui->eJaJaeNO, kRooms);
    fillList(ui->eBigo_Name, kCurtainKinds);

    sales::SlipEditorWidgets w = quotationEditorWidgets(ui);
    // The base's RzBitBtn7 is the button for copying an earlier slip. On this form that button is
    // RzBitBtn6, while RzBitBtn7 starts the product search, so the two must not be matched by
    // name.
    w.RzBitBtn7 = ui->RzBitBtn6;  // "이전전표입력"
    w.titleEdit = ui->RzDBEdit5;
    // The base constructor ran before setupUi built any widget, so the widgets are handed over
    // here.
    initFamily(ui, w);

    const QString cents = QStringLiteral("#,##0.##");
    topBinder_->bindText(ui->RzDBEdit5, kTitleColumn);
    topBinder_->bindNumber(ui->RzDBLabel5, QStringLiteral("NMONEY"), cents);
    topBinder_->bindNumber(ui->RzDBLabel6, QStringLiteral("DCPAY"), cents);
    topBinder_->bindNumber(ui->RzDBLabel7, QStringLiteral("IBGUM_PAY1"), cents);
    topBinder_->bindText(ui->RzDBLabel8, QStringLiteral("NABPUM_DATE"));

    // The title is always the quotation's.
    ui->RzComboBox2->addItem(sales::quotationTitle(0)->listText);
    ui->RzComboBox2->setCurrentIndex(0);
    ui->RzDBEdit5->setMaxLength(30);

    // The grid: the curtain kind is kept but not shown.
    ui->SB_dbgd->setColumns(
        {QStringLiteral("PANMAE_NO"), QStringLiteral("S_JAEPUM_NAME"), QStringLiteral("S_GUGAEK"),
         QStringLiteral("SURANG"), QStringLiteral("S_DANWI"), QStringLiteral("DANGA"),
         QStringLiteral("PANMAEPAY"), QStringLiteral("S_COLOR"), QStringLiteral("S_BIGO"),
         QStringLiteral("S_BOGUANWICHI"), QStringLiteral("S_JAEPUMCODE"),
         QStringLiteral("SAEBU_GIBUN_NAME"), QStringLiteral("MAECHUL_MAEIB_HAP_SURANG"),
         QStringLiteral("MAECHUL_MAEIB_HAP"), QStringLiteral("DATA_EDIT_GUBUN"),
         QStringLiteral("DATA_EDIT_DATE")},
        {QStringLiteral("No"), QStringLiteral("품명"), QStringLiteral("규격"),
         QStringLiteral("수량"), QStringLiteral("단위"), QStringLiteral("단가"),
         QStringLiteral("금액"), QStringLiteral("자재번호"), QStringLiteral("비고"),
         QStringLiteral("보관위치"), QStringLiteral("품명-바코드"), QStringLiteral("구분"),
         QStringLiteral("실수량"), QStringLiteral("실금액"), QStringLiteral("자료_구분"),
         QStringLiteral("자료수정일")});

    // The amount is never typed: it follows quantity and price, also when
    // code puts them there.
    ui->CurrencyEdit4->setEnabled(false);
    for (QLineEdit* e : {ui->CurrencyEdit3, ui->CurrencyEdit2})
        connect(e, &QLineEdit::textChanged, this, &TGeun_IN_Form_2::amountFollows);

    connect(ui->RzBitBtn2, &QPushButton::clicked, this, &TGeun_IN_Form_2::RzBitBtn2Click);
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, &TGeun_IN_Form_2::RzBitBtn3Click);
    connect(ui->RzBitBtn8, &QPushButton::clicked, this, &TGeun_IN_Form_2::RzBitBtn8Click);
    // Both search buttons go through RzBitBtn8Click, which wraps the search in guard and resets
    // settingRow_ afterwards. Connecting this one straight to RzBitBtn7Click would lose both.
    connect(ui->RzBitBtn7, &QPushButton::clicked, this, &TGeun_IN_Form_2::RzBitBtn8Click);
    connect(ui->RzBitBtn12, &QPushButton::clicked, this, &TGeun_IN_Form_2::RzBitBtn12Click);
    ui::offerIfRegistered(ui->RzBitBtn6, {newslip::kSlipCopyDialog});
    // Comes last because the common set-up should find the bindings, grid columns and connections
    // in place.
    FormCreate();
}

TGeun_IN_Form_2::~TGeun_IN_Form_2() {
    // The test keeps an older form, destroyed late, from clearing the pointer to a newer one.
    if (g_editor == this) g_editor = nullptr;
    delete ui;
}

void TGeun_IN_Form_2::FormCreate() {
    createCommon(nullptr);
    finishCreate();
    resize(1024, 768);
}

// ---- title ----------------------------------------------------------------------------------

void TGeun_IN_Form_2::RzDBEdit5Enter() {
    guard([&] {
        if (!top_->isOpen() || top_->isEmpty()) return;
        // Only the exact writing mark is emptied, so that the user can type at once; a real title
        // stays as it is and the header is not put into edit.
        if (top_->text(kTitleColumn) != Slip_Writing_Mark) return;
        if (!top_->editing()) top_->edit();
        top_->setValue(kTitleColumn, QString());
        topBinder_->refresh();
    });
}

void TGeun_IN_Form_2::RzDBEdit5Exit() {
    guard([&] {
        if (!top_->isOpen() || top_->isEmpty()) return;
        // A title of blanks counts as empty. Entering the field on the mark and leaving without
        // typing therefore goes mark, empty, mark. This branch returns without posting, so the
        // header stays in edit until a later step posts it; a real title is posted right away.
        if (top_->text(kTitleColumn).trimmed().isEmpty()) {
            if (!top_->editing()) top_->edit();
            top_->setValue(kTitleColumn, Slip_Writing_Mark);
            topBinder_->refresh();
            return;
        }
        if (top_->editing()) top_->post();
    });
}

// ---- input row ------------------------------------------------------------------------------

void TGeun_IN_Form_2::amountFollows() {
    // The earlier flag is put back, not simply cleared, because this also runs in the middle of a
    // row fill, when code changes the quantity or price. Clearing it would end the fill's
    // protection early. Example: quantity 2.5 and price 1000 give 2500.
    const bool was = settingRow_;
    settingRow_ = true;
    sales::setNumber(ui->CurrencyEdit4,
                     sales::numberOf(ui->CurrencyEdit3) * sales::numberOf(ui->CurrencyEdit2));
    settingRow_ = was;
}

// Tells whether the line may be saved. The flag turns true only after the post has returned, so a
// post that throws leaves it false and the callers skip saveLine. A header that is not being
// edited needs no post and gives true.
bool TGeun_IN_Form_2::postHeader() {
    bool posted = false;
    guard([&] {
        if (top_->editing()) top_->post();
        posted = true;
    });
    return posted;
}

void TGeun_IN_Form_2::RzBitBtn1Click() {
    // Emitted before the header is posted, so directly connected receivers run first, and they are
    // told even when the post or the save then fails.
    emit appendSaveRequested();
    if (postHeader()) saveLine(LineAction::Append);
}

void TGeun_IN_Form_2::RzBitBtn2Click() {
    if (postHeader()) saveLine(LineAction::Modify);
}

void TGeun_IN_Form_2::RzBitBtn3Click() {
    // The move to the last line happens only after a successful delete; otherwise the current line
    // stays where it was.
    if (!postHeader() || !saveLine(LineAction::Delete)) return;
    lines_->last();
}

void TGeun_IN_Form_2::clearRow() {
    for (QLineEdit* e : {ui->RzEdit2, ui->RzEdit3, ui->eDanWi, ui->eBigo}) e->clear();
    for (QComboBox* b : {ui->eJaJaeNO, ui->eBigo_Name}) {
        // Index -1 drops the choice; the edit text is cleared as well, since a room or kind may
        // have been typed instead of picked.
        b->setCurrentIndex(-1);
        b->clearEditText();
    }
    // This text reads as zero, which lets the next product search replace it with 1.
    ui->CurrencyEdit3->setText(kFirstQuantity);
    for (QLineEdit* e :
         {ui->CurrencyEdit2, ui->CurrencyEdit4, ui->RzNumericEdit1, ui->RzNumericEdit2})
        sales::setNumber(e, 0);
}

void TGeun_IN_Form_2::showLineProduct() {
    const auto product =
        productInUse(*DM1->pFIBDatabase1, ui->RzEdit2->text(), ui->RzEdit3->text());
    // A product that is not found shows 0 for stock and price, the same as one whose values really
    // are 0.
    sales::setNumber(ui->RzNumericEdit1, product ? product->stock : 0);
    sales::setNumber(ui->RzNumericEdit2, product ? product->salePrice : 0);
    settingRow_ = false;
}

// ---- product search and price -----------------------------------------------------------

void TGeun_IN_Form_2::RzBitBtn8Click() {
    guard([&] { RzBitBtn7Click(); });
    // The search raises the flag while it fills the row; if it breaks off in between, this line
    // still lowers it.
    settingRow_ = false;
}

void TGeun_IN_Form_2::priceRow(const ProductValues& row) {
    showPrice(interiorPrice(*DM1->pFIBDatabase1, row, customerPriceContext()));
}

void TGeun_IN_Form_2::RzBitBtn7Click() {
    if (Main_Form) Main_Form->bt_TimeClick();
    db::Connection& conn = *DM1->pFIBDatabase1;
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    const products::ProductQuery query = interiorSearch(ui->RzEdit2->text());
    // Jae_Q1 carries the result through the whole search: the product form and the picker are
    // expected to leave it on the product to use, and the code below reads its current row.
    products::openProductQuery(conn, *jae, query);
    // No match offers to register a new product, and a refusal returns to the name field. Several
    // matches open the picker, and anything but a choice ends the search with the input row
    // unchanged. A single match is taken without asking.
    if (jae->isEmpty()) {
        if (!ui::askYesNo(kNoProduct, QStringLiteral("상품없음"), ui::Icon::Warning)) {
            ui->RzEdit2->setFocus();
            return;
        }
        // The product form leaves Jae_Q1 on what it saved, or empty.
        products::registerProductFromSlip(this, QString());
    } else if (jae->rowCount() > 1 &&
               products::pickFromProductList(this, query) != products::PickOutcome::Chosen) {
        return;
    }
    // Needed after the registration path, where the product form may have been closed without
    // saving anything.
    if (!jae->isOpen() || jae->isEmpty()) return;
    const ProductValues p = products::rowValues(*jae, jae->recNo());
    const double stock = p.value(QStringLiteral("HEUNJAEGO")).toDouble();
    products::warnOfShortStock(this, stock, false);
    settingRow_ = true;
    ui->RzEdit2->setText(p.value(QStringLiteral("JAEPUMNAME")).toString());
    ui->eDanWi->setText(p.value(QStringLiteral("DANWI")).toString());
    settingRow_ = false;
    priceRow(p);
    settingRow_ = true;
    sales::setNumber(ui->RzNumericEdit1, stock);
    ui->Label4->setText(QStringLiteral("매출"));
    sales::setNumber(ui->RzNumericEdit2, p.value(QStringLiteral("MAECHULDANGA")).toDouble());
    settingRow_ = false;
    // A quantity already entered is kept: 3 stays 3, while 0 or the initial "0.0" becomes 1. The
    // text change then runs amountFollows, so a price of 12000 gives an amount of 12000.
    if (sales::numberOf(ui->CurrencyEdit3) == 0) sales::setNumber(ui->CurrencyEdit3, 1);
    // The size is the user's: kept and skipped under P_GuGaek5 "1", else cleared.
    if (settings::option(QStringLiteral("P_GuGaek5")) == QLatin1String("1")) {
        ui->CurrencyEdit3->setFocus();
    } else {
        ui->RzEdit3->clear();
        ui->RzEdit3->setFocus();
    }
}

// ---- commands -------------------------------------------------------------------------------

void TGeun_IN_Form_2::RzBitBtn6Click() { SlipEditorBase::RzBitBtn7Click(); }

void TGeun_IN_Form_2::RzBitBtn12Click() {
    guard([&] {
        if (!hasLines()) return;
        // The dialog writes the header itself: nothing unposted may later
        // overwrite what it stored.
        if (top_->editing()) top_->post();
        TGeun_IN_Hang_Form dialog(this);
        dialog.exec();
        // Until this runs, the header held here still has the values from before the dialog.
        rereadHeader();
    });
}

void TGeun_IN_Form_2::RzBitBtn9Click() {
    // A disabled button cannot be clicked, but the method can also be called from code, so the
    // state is tested here too.
    if (!ui->RzBitBtn9->isEnabled()) return;
    guard([&] {
        if (!readyToPrint()) return;
        const auto slip = loadForPrint(sales::LineOrder::ByNumber);
        if (!slip) return;
        // Both memory tables must be filled before the template is shown.
        fillInteriorPrint(*slip, printsDate(), *DM1->dataset(QStringLiteral("kbmMemTable1")),
                          *DM1->dataset(QStringLiteral("kbmMemTable2")));
        showPrint(kInteriorTemplate);
    });
}

// ---- keys -------------------------------------------------------------------------------------

bool TGeun_IN_Form_2::enterIn(QObject* field) {
    // With P_JUL_MOVE2 at "2", Enter in the quantity adds the line at once, with the price as it
    // stands; otherwise it goes on to the price.
    if (field == ui->CurrencyEdit3) {
        if (settings::option(QStringLiteral("P_JUL_MOVE2")) == QLatin1String("2"))
            RzBitBtn1Click();
        else
            ui->CurrencyEdit2->setFocus();
        return true;
    }
    if (field == ui->CurrencyEdit2) {
        // With "1" the price leads on to the room, the curtain kind and the remark; with any other
        // value Enter in the price adds the line.
        if (TDM1::ExeIni_Read(kVariantSection, QStringLiteral("단가후적요")) == QLatin1String("1"))
            ui->eJaJaeNO->setFocus();
        else
            RzBitBtn1Click();
        return true;
    }
    // An editable combo box gets its keys in its inner line edit, so both objects are compared.
    if (field == ui->eJaJaeNO->lineEdit() || field == ui->eJaJaeNO) {
        ui->eBigo_Name->setFocus();
        return true;
    }
    if (field == ui->eBigo_Name->lineEdit() || field == ui->eBigo_Name) {
        ui->eBigo->setFocus();
        return true;
    }
    return false;
}

bool TGeun_IN_Form_2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->RzDBEdit5) {
        // The focus events are not consumed here; they go on to the base filter below.
        if (event->type() == QEvent::FocusIn) RzDBEdit5Enter();
        if (event->type() == QEvent::FocusOut) RzDBEdit5Exit();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The keypad modifier is left out of the mask on purpose of the test: Enter on the number
        // pad carries it and must count as plain.
        const bool plain =
            !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (plain && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            bool used = false;
            // If enterIn throws, used stays false and the key goes on to the base filter.
            guard([&] { used = enterIn(watched); });
            if (used) return true;
        }
    }
    return QuotationFamilyEditor::eventFilter(watched, event);
}

// ---- closing -----------------------------------------------------------------------------------

void TGeun_IN_Form_2::FormCloseQuery() {
    // A title left as typed is kept; an emptied one is the writing mark again.
    if (top_->isOpen() && !top_->isEmpty() && top_->editing() &&
        top_->text(kTitleColumn).trimmed().isEmpty())
        top_->setValue(kTitleColumn, Slip_Writing_Mark);
    // The blank title is replaced before this call, so closeSlip meets the mark in the title
    // column it is given.
    closeSlip({QStringLiteral("PANMAEDATE"), QStringLiteral("GITANAME2"), kTitleColumn,
               QStringLiteral("TOPGITAS3")});
}

}  // namespace vimbo::purchases
