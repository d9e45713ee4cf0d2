// The customer window's commands on an existing slip: "전표수정" opens it in
// its entry window by kind under the edit rights, the closing date and the
// invoice lock; "전표삭제" deletes it whole; bt_Top_BiGoClick is the
// edit-conflict check the entry windows run before they save.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/editrights.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/invoicenotice.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"
#include "core/ui/subscreen.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/newslips.h"
#include "customers/slipconflict.h"

namespace vimbo::customers {

namespace {

namespace K = JunPu_GuBun_Code;

// The result is dereferenced unchecked, so the name must be one that DM1 knows.
db::Dataset& dataset(const char* name) { return *DM1->dataset(QString::fromLatin1(name)); }

// Returns the position of the group that holds the text, not of the single spelling. In
// electronicKindItem both "세 금 계 산 서" and "세금계산서" give 0, and "면세계산서" gives 1. The comparison is
// exact, so callers trim first; -1 means that no group matched.
int indexOf(const QString& text, std::initializer_list<std::initializer_list<const char*>> items) {
    int n = 0;
    for (const auto& spellings : items) {
        for (const char* s : spellings)
            if (text == QString::fromUtf8(s)) return n;
        ++n;
    }
    return -1;
}

// A blank mode counts as the first item, the same as "면세". "세포함" gives 2, and a text outside the
// four gives -1.
int vatItem(const QString& mode) {
    const QString m = mode.trimmed();
    if (m.isEmpty()) return 0;
    return indexOf(m, {{"면세"}, {"세별도"}, {"세포함"}, {"영세"}});
}

int receiptItem(const QString& t) { return indexOf(t.trimmed(), {{"청구"}, {"영수"}, {"****"}}); }

int paperKindItem(const QString& t) {
    return indexOf(t.trimmed(), {{"세 금 계 산 서"}, {"(면세)계 산 서"}, {"(영세)계 산 서"}});
}

// Takes the spellings with and without inner spaces, while paperKindItem knows only the spaced
// ones. The index is the same for both windows, so "(영세)계 산 서" is item 2 in either.
int electronicKindItem(const QString& t) {
    return indexOf(t.trimmed(), {{"세 금 계 산 서", "세금계산서"},
                                 {"(면세)계 산 서", "면세계산서"},
                                 {"(영세)계 산 서", "영세계산서"}});
}

// ---- what the slip is ----------------------------------------------------------------

struct Slip {
    // A reference to the live dataset, not a copy. text(), value() and marks() read whatever row
    // is current when they are called, whereas key, kind, kindText and mayEdit keep what they held
    // when the Slip was built. Code that moves the cursor must therefore have read its fields
    // before.
    db::Dataset& top;
    int key;
    int kind;
    QString kindText;
    bool mayEdit;
    QString text(const char* field) const { return top.text(QString::fromLatin1(field)); }
    QVariant value(const char* field) const { return top.value(QString::fromLatin1(field)); }
    InvoiceMarks marks() const {
        return {value("SAEGUM_PRINT"), value("SAEGUM_PRINT_INT"), text("TOP_SG_SERIALNUM")};
    }
    bool invoiceMarkEmpty() const { return marks().markEmpty(); }
    bool hasSerial() const { return marks().hasSerial(); }
    // The sales and purchase editors' lock.
    bool invoiceLocked() const { return marks().lockedInEditor(K::Sale); }
};

// The window gets its typed preset before anything shows it.
template <class Preset>
QWidget* openOwned(const QString& form, QWidget* parent, int key, const Preset& preset) {
    QWidget* w = openWindow(form, parent, {{newslip::kArgSlipKey, key}}, preset);
    // The callers hold the window in a unique_ptr. With delete-on-close left on, closing the
    // window would delete it once and the pointer a second time. A null window is handed on, and
    // the openers return on it.
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

// exec() blocks until the dialog is closed, so what a caller does next happens after the user has
// finished. A widget that is not a QDialog is passed over and the call returns at once.
void execWindow(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
}

// The warehouse label shows the slip's warehouse when several are kept.
QString warehouseShown(const Slip& s) {
    // Any option value other than "2" leaves the label text empty. With "2", a slip that has no
    // warehouse number is shown under warehouse 1.
    if (settings::option(QStringLiteral("P_NEW_6")) != QLatin1String("2")) return {};
    const QVariant n = s.value("JAEPUM_SAEBU_CHANGGO_INT");
    return newslips::warehouseName(n.isNull() ? 1 : n.toInt());
}

// Invoice lock, edit marker and view only of the sales and purchase editors;
// the lock's notice names the invoice and where it is taken back.
newslip::EditorPreset saleOrPurchasePreset(const Slip& s, bool saleEditor) {
    newslip::EditorPreset p;
    p.newSlipButtonHidden = true;
    p.vatItem = vatItem(s.text("TOPGITAS3"));
    p.warehouse = warehouseShown(s);
    // The invoice lock and the user's rights travel as separate fields. A user who may edit can
    // still get a locked slip, and one who may not can get an unlocked slip for viewing. The
    // notice is fetched only when the lock holds.
    p.invoiceLocked = s.invoiceLocked();
    if (p.invoiceLocked)
        p.invoiceNotice = invoiceLockNotice(*s.top.connection(), s.key, saleEditor);
    p.openedDate = rights::dateText(s.value("PANMAEDATE"));
    p.viewOnly = !s.mayEdit;
    return p;
}

// ---- the windows by kind ----------------------------------------------------------------

using Opener = void (*)(TMain_GoGaek_Form&, const Slip&);

// The flag is set just before the dialog runs and cleared as soon as it closes, so it tells other
// code that an editor is showing. The window still exists when btSaeBeClick runs, because the
// caller's unique_ptr destroys it only after this returns.
void runEditor(TMain_GoGaek_Form& hub, QWidget* editor) {
    Slip_Editor_Flag = newslip::kEditorShowing;
    execWindow(editor);
    Slip_Editor_Flag.clear();
    hub.btSaeBeClick();
}

void openSale(TMain_GoGaek_Form& hub, const Slip& s) {
    hub.btSaeBeClick();
    newslip::EditorPreset preset = saleOrPurchasePreset(s, true);
    // The route to this editor also takes slips by their text alone, whatever their kind number.
    // This flag is how the editor learns that it was opened for such a slip.
    preset.processing = s.kindText == K::ProcessingText;
    std::unique_ptr<QWidget> w(openOwned(newslip::kSaleEditor, &hub, s.key, preset));
    if (!w) return;
    w->setWindowTitle(newslip::kSaleCaption);
    runEditor(hub, w.get());
}

void openPurchase(TMain_GoGaek_Form& hub, const Slip& s) {
    std::unique_ptr<QWidget> w(
        openOwned(newslip::kPurchaseEditor, &hub, s.key, saleOrPurchasePreset(s, false)));
    // Leaving here comes before the correction fields are filled below, so a window that could not
    // be made causes no write to the slip.
    if (!w) return;
    w->setWindowTitle(newslip::kPurchaseCaption);
    hub.btSaeBeClick();
    // Old slips hold no VAT corrections; zeros are written by key without
    // stamps, so opening a slip never makes the viewer its last saver.
    if (fillEmptyPurchaseCorrections(*DM1->pFIBDatabase1, s.key)) s.top.refreshRow();
    runEditor(hub, w.get());
}

void openQuotation(TMain_GoGaek_Form& hub, const Slip& s) {
    newslip::EditorPreset preset;
    preset.newSlipButtonHidden = true;
    preset.vatItem = vatItem(s.text("TOPGITAS3"));
    // The title item is the distance from Quotation: Quotation itself gives 0, the next kind
    // number 1, and so on up to Statement. OfficialLetter does not follow this count and is set to
    // 7 below. Other kinds that the route lets in keep the preset's default title.
    if (s.kind >= K::Quotation && s.kind <= K::Statement) preset.titleItem = s.kind - K::Quotation;
    if (s.kind == K::OfficialLetter) {
        preset.titleItem = 7;
        preset.wideText = true;
    }
    preset.viewOnly = !s.mayEdit;
    std::unique_ptr<QWidget> w(openOwned(newslip::kQuotationEditor, &hub, s.key, preset));
    if (!w) return;
    w->setWindowTitle(newslip::kQuotationCaption);
    hub.btSaeBeClick();
    runEditor(hub, w.get());
}

// An interior quotation ("견적2") in its own editor: no new-slip button, its
// VAT mode, view only without the rights; no closing date applies to it.
void openInterior(TMain_GoGaek_Form& hub, const Slip& s) {
    newslip::EditorPreset preset;
    preset.newSlipButtonHidden = true;
    preset.vatItem = vatItem(s.text("TOPGITAS3"));
    preset.viewOnly = !s.mayEdit;
    std::unique_ptr<QWidget> w(openOwned(newslip::kInteriorEditor, &hub, s.key, preset));
    // No caption is set after this, unlike in the sale, purchase and quotation openers, so the
    // window keeps the title it was made with.
    if (!w) return;
    hub.btSaeBeClick();
    runEditor(hub, w.get());
}

void openCollection(TMain_GoGaek_Form& hub, const Slip& s) {
    // The command follows the state of this hub button: while it is disabled, a collection or
    // payment is not opened and no message appears.
    if (!hub.RzBitBtn10->isEnabled()) return;
    newslip::CollectionPreset preset;
    preset.account = s.text("BANK_NAME_S1");
    preset.accountNumber = s.text("BANK_NAME_S2");
    const QVariant date = s.value("PANMAEDATE");
    // The column may arrive as a date with a time or as a plain date. The date part of a valid
    // date-time is taken first and toDate() is the fallback, so a null value ends as an invalid
    // QDate.
    preset.date = date.toDateTime().isValid() ? date.toDateTime().date() : date.toDate();
    // The route lets in only Collection and Payment, so 5 is the value for a payment.
    preset.firstAmount = s.kind == K::Collection ? 1 : 5;
    preset.amounts = {s.value("NMONEY"), s.value("NCACHE"), s.value("BANGK"), s.value("DCPAY")};
    // locked covers both reasons, the invoice lock and missing rights, while viewOnly and its
    // notice stand for missing rights alone. An invoice-locked slip of a user with rights is thus
    // locked but not view only, and gets the invoice notice below.
    preset.locked = s.marks().lockedInEditor(s.kind) || !s.mayEdit;
    preset.viewOnly = preset.viewOnlyNotice = !s.mayEdit;
    // A collection its own electronic invoice holds says which one.
    if (s.marks().lockedInEditor(s.kind))
        preset.invoiceNotice = invoiceLockNotice(*s.top.connection(), s.key, false);
    std::unique_ptr<QWidget> w(openOwned(newslip::kCollectionWindow, &hub, s.key, preset));
    if (!w) return;
    execWindow(w.get());
    // Destroys the window now rather than at the end of the function, so that it is gone before
    // the hub's handlers below run.
    w.reset();
    hub.RzBitBtn22_1_JCHEClick();
    // The key was copied when the Slip was built, so it still finds the slip if the call above has
    // moved the cursor. The cursor is put back before btSaeBeClick, in the same order as after a
    // delete.
    s.top.locate(QStringLiteral("PANMAE_TOP_COUNT"), s.key);
    hub.btSaeBeClick();
}

// Unlike runEditor, this neither raises Slip_Editor_Flag nor calls a hub handler once the window
// is closed. The demand letter, pallet and invoice openers run their windows in the same way.
void openMemo(TMain_GoGaek_Form& hub, const Slip& s) {
    std::unique_ptr<QWidget> w(
        openOwned(newslip::kMemoWindow, &hub, s.key, newslip::MemoPreset{true, !s.mayEdit}));
    if (!w) return;
    execWindow(w.get());
}

void openDemandLetter(TMain_GoGaek_Form& hub, const Slip& s) {
    const newslip::DemandLetterPreset preset{s.value("PANMAEDATE"), s.text("PANMAENAME"),
                                             s.text("NABPUM_YESNO"), s.value("PANMAEPAY")};
    std::unique_ptr<QWidget> w(openOwned(newslip::kDemandLetterWindow, &hub, s.key, preset));
    if (!w) return;
    execWindow(w.get());
}

void openPallet(TMain_GoGaek_Form& hub, const Slip& s) {
    const newslip::PalletPreset preset{s.value("PANMAEDATE"), s.value("TOP_N_1"), s.value("TOP_N_2"),
                                       s.text("GITANAME1"), !s.mayEdit};
    std::unique_ptr<QWidget> w(openOwned(newslip::kPalletWindow, &hub, s.key, preset));
    if (!w) return;
    execWindow(w.get());
}

using InvoicePreset = newslip::InvoiceWindowPreset;

// Date, item text and amounts of a stored invoice.
void invoiceAmounts(InvoicePreset& p, const Slip& s, bool quantities) {
    p.date = s.value("PANMAEDATE");
    InvoicePreset::Amounts a;
    a.item = s.text("PANMAENAME");
    a.quantities = quantities;
    // Only the paper purchase invoice passes false and leaves out spec, quantity and unit price. A
    // blank quantity or price is not copied, so the field keeps its default instead of receiving
    // an empty database value.
    if (quantities) {
        a.spec = s.text("TOP_SG_GUGAEK");
        if (!s.text("TOP_SG_SURANG").isEmpty()) a.quantity = s.value("TOP_SG_SURANG");
        if (!s.text("TOP_SG_DANGA").isEmpty()) a.unitPrice = s.value("TOP_SG_DANGA");
    }
    // The three amounts are handed over as stored. None is worked out from the other two, so the
    // window shows what was saved even if they do not add up.
    a.total = s.value("PANMAEPAY");
    a.vat = s.value("TOPGITAN1");
    a.supply = s.value("TOPGITAN2");
    p.amounts = a;
}

void openPaperPurchaseInvoice(TMain_GoGaek_Form& hub, const Slip& s) {
    InvoicePreset p;
    invoiceAmounts(p, s, false);
    p.saveCaption = QStringLiteral("수정 저장");
    p.receiptItem = receiptItem(s.text("HAISA_SANGHO_NAME"));
    p.kindItem = paperKindItem(s.text("SS_GUBUN_S"));
    std::unique_ptr<QWidget> w(openOwned(newslip::kPaperPurchaseInvoice, &hub, s.key, p));
    if (!w) return;
    execWindow(w.get());
}

void openPaperSalesInvoice(TMain_GoGaek_Form& hub, const Slip& s) {
    InvoicePreset p;
    invoiceAmounts(p, s, true);
    p.remarks = {s.text("TOP_SG_BIGO_1"), s.text("TOP_SG_BIGO_2")};
    p.saveCaption = QStringLiteral("수정 저장");
    // An empty column and a stored zero both mean no VAT. For example, 0 gives the Exempt title
    // and 1500 gives Tax; a negative amount is not zero, so it gives Tax as well.
    const bool withVat =
        !s.text("TOPGITAN1").isEmpty() && s.top.number(QStringLiteral("TOPGITAN1")) != 0;
    p.vatTitle = withVat ? InvoicePreset::VatTitle::Tax : InvoicePreset::VatTitle::Exempt;
    p.receiptItem = receiptItem(s.text("HAISA_SANGHO_NAME"));
    p.kindItem = paperKindItem(s.text("SS_GUBUN_S"));
    std::unique_ptr<QWidget> w(openOwned(newslip::kPaperSalesInvoice, &hub, s.key, p));
    if (!w) return;
    execWindow(w.get());
}

// The current customer as the electronic invoices show the buyer.
InvoicePreset::Buyer buyerOf(bool withBranch) {
    // The trade-condition search opens this dataset too, so its columns need not be the same each
    // time. A column that the open query lacks gives an empty string instead of being read. The
    // values fill Buyer by position, so their order here must match the struct.
    db::Dataset& go = dataset("Go_Query1");
    auto text = [&go](const char* column) {
        const QString c = QString::fromLatin1(column);
        return go.hasField(c) ? go.text(c) : QString();
    };
    return {text("SAUPNO"), text("SAEGUM_BU_NO"), text("GOGAEKNAME"), text("SAUPNAME"),
            text("UPTAE"),  text("JONGMUK"),      text("ADDR1"),      text("ADDR2"),
            text("NAME2"),  text("TEL1"),         text("DAMDANGNAME_S"), withBranch};
}

void openElectronicSalesInvoice(TMain_GoGaek_Form& hub, const Slip& s) {
    InvoicePreset p;
    p.title = QStringLiteral("전자세금계산서 매출.");
    p.buyer = buyerOf(false);
    invoiceAmounts(p, s, true);
    p.remarks = {s.text("TOP_SG_BIGO_1"), s.text("TOP_SG_BIGO_2")};
    p.issued = true;
    p.kindItem = electronicKindItem(s.text("SS_GUBUN_S"));
    p.receiptItem = receiptItem(s.text("HAISA_SANGHO_NAME"));
    p.serial = s.text("TOP_SG_SERIALNUM").trimmed();
    // While the sending is unsettled the window gets a notice and resending is blocked, whether or
    // not the sending is still under way; that only changes the notice. The stored send time is
    // weighed against Server_Now rather than this PC's clock.
    if (sendUnsettled(s.value("TOP_SG_SEND_STATE"))) {
        p.notice = newslip::unsettledInvoiceNotice(
            p.serial, sendUnderWay(s.value("TOP_SG_SEND_STATE"), s.value("TOP_SG_SEND_TIME"),
                                   Server_Now(*DM1->pFIBDatabase1)));
        p.resendBlocked = true;
    }
    std::unique_ptr<QWidget> w(openOwned(newslip::kElectronicSalesInvoice, &hub, s.key, p));
    if (!w) return;
    execWindow(w.get());
}

void openElectronicPurchaseInvoice(TMain_GoGaek_Form& hub, const Slip& s) {
    InvoicePreset p;
    p.buyer = buyerOf(false);
    invoiceAmounts(p, s, true);
    // The remarks come from the GITANAME columns here, while the sales invoices read theirs from
    // TOP_SG_BIGO_1 and TOP_SG_BIGO_2.
    p.remarks = {s.text("GITANAME1"), s.text("GITANAME2")};
    p.title = QStringLiteral("매입 전자세금계산서 수정");
    p.titleAfterCells = true;
    p.kindItem = electronicKindItem(s.text("SS_GUBUN_S"));
    std::unique_ptr<QWidget> w(openOwned(newslip::kElectronicPurchaseInvoice, &hub, s.key, p));
    if (!w) return;
    execWindow(w.get());
}

// The kinds in the order they are tried; the first that matches opens.
struct Route {
    // Gets both the kind number and the trimmed kind text, because some slips are told apart by
    // the text alone.
    std::function<bool(int kind, const QString& text)> matches;
    // A reference, so it must be bound to a string that lives as long as the static table in
    // routes(). A temporary string here would dangle.
    const QString& form;
    bool needsRights;  // refused, rather than opened view only, without the rights
    Opener open;
};

const QList<Route>& routes() {
    // Built on the first call and kept. The order decides where conditions overlap: a slip of kind
    // Purchase whose text is ProcessingText fits both the sale and the purchase row, and the sale
    // row wins because it stands first. The same text on a Memo opens the memo window, which is
    // listed earlier still.
    static const QList<Route> table = {
        {[](int k, const QString&) { return k == K::PurchaseTaxInvoice; },
         newslip::kPaperPurchaseInvoice, true, openPaperPurchaseInvoice},
        {[](int k, const QString&) { return k == K::SalesTaxInvoice; }, newslip::kPaperSalesInvoice,
         true, openPaperSalesInvoice},
        {[](int k, const QString&) { return k == K::SalesElectronicInvoice; },
         newslip::kElectronicSalesInvoice, true, openElectronicSalesInvoice},
        {[](int k, const QString&) { return k == K::PurchaseElectronicInvoice; },
         newslip::kElectronicPurchaseInvoice, true, openElectronicPurchaseInvoice},
        {[](int k, const QString&) { return k == K::Memo; }, newslip::kMemoWindow, false, openMemo},
        {[](int k, const QString& t) { return k == K::Sale || t == K::ProcessingText; },
         newslip::kSaleEditor, false, openSale},
        {[](int k, const QString&) { return k == K::Purchase; }, newslip::kPurchaseEditor, false,
         openPurchase},
        {[](int k, const QString& t) { return k == K::Quotation && t == K::InteriorQuotationText; },
         newslip::kInteriorEditor, false, openInterior},
        {[](int k, const QString& t) {
             // Both ranges include their ends: 20000 and 20999 match, 21000 does not. Shutting out
             // the interior text keeps this row from taking an interior quotation even if the rows
             // are reordered.
             return ((k >= K::Quotation && k <= K::Statement) || (k >= 20000 && k <= 20999)) &&
                    t != K::InteriorQuotationText;
         },
         newslip::kQuotationEditor, false, openQuotation},
        {[](int k, const QString&) { return k == K::Collection || k == K::Payment; },
         newslip::kCollectionWindow, false, openCollection},
        {[](int k, const QString&) { return k == K::CertifiedLetter; },
         newslip::kDemandLetterWindow, false, openDemandLetter},
        {[](int k, const QString&) { return k >= K::OutPallet && k <= K::InOutPallet; },
         newslip::kPalletWindow, false, openPallet},
    };
    return table;
}

void focusSearch(TMain_GoGaek_Form& hub) { hub.Go_RzEdit1->setFocus(); }

// The search box, then the command's button; false when that button is disabled.
bool focusButton(TMain_GoGaek_Form& hub, const char* name) {
    // The focus moves to the search box even when the result is false. A button found neither on
    // the hub nor on the moved panel counts as disabled.
    focusSearch(hub);
    auto* b = hub.findChild<QPushButton*>(QString::fromLatin1(name));
    // Docked in the main window, the buttons live on the moved panel.
    if (!b)
        if (QWidget* panel = ui::movedPanel(&hub))
            b = panel->findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b || !b->isEnabled()) return false;
    b->setFocus();
    return true;
}

// True means that the message has already been shown and the caller only has to return. Both lists
// must be open and hold a row, so a customer without slips counts as no data too.
bool noData(const QString& text) {
    db::Dataset& go = dataset("Go_Query1");
    db::Dataset& top = dataset("PanTop_Query1");
    if (go.isOpen() && !go.isEmpty() && top.isOpen() && !top.isEmpty()) return false;
    ui::showMessage(text, hub::kConflictTitle);
    return true;
}

QString customerName() { return dataset("Go_Query1").text(QStringLiteral("GOGAEKNAME")).trimmed(); }

}  // namespace

// The line text is filled for the message about a lost line and is used only then. The result goes
// back to the caller, which must decide whether to stop; the button's own click ignores it, since
// showing the message is all it needs.
hub::SlipConflict TMain_GoGaek_Form::bt_Top_BiGoClick() {
    QString line;
    const hub::SlipConflict r = hub::checkSlipConflict(*DM1, hub::oldestFirst(), &line);
    if (r == hub::SlipConflict::SlipGone)
        ui::showMessage(hub::kSlipGoneMessage, hub::kConflictTitle);
    else if (r == hub::SlipConflict::LineGone)
        ui::showMessage(hub::lineGoneMessage(line), hub::kConflictTitle);
    return r;
}

void TMain_GoGaek_Form::installSlipCommands() {
    // bt_Top_BiGoClick catches nothing itself, and Qt does not support exceptions leaving a slot,
    // so the click goes through runGuarded.
    connect(bt_Top_BiGo, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { bt_Top_BiGoClick(); }); });
}

// Stops at the first check that fails: pending search, disabled button, no customer, edit
// conflict, no slip, closing date, protected customer. What remains is handed to the first
// matching route, where missing rights or an unregistered window can still refuse it.
void TMain_GoGaek_Form::RzBitBtn34Click() {
    if (Search_Pending == 1) return;
    if (!focusButton(*this, "RzBitBtn34")) return;
    const QString noDataText =
        QStringLiteral("[ 자료없음 ] 자료가 없는 상태에서는 수정할수 없습니다..");
    try {
        db::Dataset& go = dataset("Go_Query1");
        db::Dataset& top = dataset("PanTop_Query1");
        if (!go.isOpen() || go.isEmpty()) {
            ui::showMessage(noDataText, hub::kConflictTitle);
            return;
        }
        // Loads the slip list when it has not been opened yet, since the conflict check and the
        // tests after it work on the current slip.
        if (!top.isOpen()) RzBitBtn22_1Click();
        const hub::SlipConflict conflict = bt_Top_BiGoClick();
        if (conflict == hub::SlipConflict::SlipGone || conflict == hub::SlipConflict::LineGone)
            return;
        // The customer list was tested above; this adds the slip list, which may have been opened
        // only a moment ago and may be empty.
        if (noData(noDataText)) return;
        const QDate closing = settings::closingDate();
        // Tested before the kind and the rights are looked at, so a slip in the closed period is
        // refused whatever its kind and whoever saved it.
        if (rights::closedBy(closing, top.value(QStringLiteral("PANMAEDATE")))) {
            ui::showMessage(rights::closedMessage(closing, rights::SlipAction::Change));
            return;
        }
        if (rights::isProtectedCustomer(customerName())) {
            ui::showMessage(
                QStringLiteral("[ 자료접근 권한없음 ] 본 자료는 수정할수 없는 자료입니다."),
                rights::kProtectedTitle);
            return;
        }
        // The kind text is trimmed because the routes compare it exactly. The edit right is
        // settled once here, and the openers read the result instead of asking again.
        const Slip slip{top, top.integer(QStringLiteral("PANMAE_TOP_COUNT")),
                        top.integer(QStringLiteral("JUNPU_GUBUN")),
                        top.text(QStringLiteral("JUNPU_GUBUN_S")).trimmed(),
                        rights::mayEdit(top.text(QStringLiteral("LOGIN_NAME")),
                                        top.value(QStringLiteral("DATA_EDIT_DATE")))};
        for (const Route& r : routes()) {
            if (!r.matches(slip.kind, slip.kindText)) continue;
            if (r.needsRights && !slip.mayEdit) {
                ui::showMessage(rights::kNoRights, rights::kNoRightsTitle);
                return;
            }
            // One button serves every kind, so it stays enabled and says so here.
            if (!windowRegistered(r.form)) {
                ui::showMessage(TMain_Form::kNotAvailable);
                return;
            }
            r.open(*this, slip);
            return;
        }
    } catch (const std::exception& e) {
        // An exception out of the editor skips the clear in runEditor. Without this one the flag
        // would go on saying that an editor is showing.
        Slip_Editor_Flag.clear();
        ui::showError(e, ui::Icon::Error);
    }
}

namespace {

// The delete's question; for an invoice row also what becomes of the slips it
// covers and of the invoice the service holds.
QString deleteQuestion(db::Connection& conn, int key) {
    const QString question = QStringLiteral(
        "[삭제] 전표목록를 삭제하시겠습니까?\r\r주의! 목록을 삭제시 세부내역도 같이 "
        "삭제됩니다.");
    // An empty note leaves the plain question; otherwise the note follows it after a blank line.
    const QString note = slips::invoiceRemovalNote(conn, key);
    return note.isEmpty() ? question : question + QStringLiteral("\r\r") + note;
}

}  // namespace

// Tests the refusals on a plain read, asks the user, then tests them again and deletes within one
// transaction. The row is locked only after the answer, so a question left standing on the screen
// does not block other PCs.
void TMain_GoGaek_Form::RzBitBtn35Click() {
    if (Search_Pending == 1) return;
    focusButton(*this, "RzBitBtn35");
    const QString noDataText =
        QStringLiteral("[ 자료없음 ] 자료가 없는 상태에서는 삭제할수 없습니다..");
    db::Dataset& go = dataset("Go_Query1");
    db::Dataset& top = dataset("PanTop_Query1");
    // The slip to return to once the list is read again: the slip itself if it was not deleted,
    // its neighbour if it was, or -1 for none.
    int keep = -1;
    // Turns true just before the question is put. A refusal or an empty list before that leaves it
    // false, and the list is not read again.
    bool asked = false;
    try {
        if (!go.isOpen() || go.isEmpty()) {
            ui::showMessage(noDataText, hub::kConflictTitle);
            return;
        }
        if (!top.isOpen()) RzBitBtn22_1Click();
        if (noData(noDataText)) return;
        db::Connection& conn = *DM1->pFIBDatabase1;
        const int key = top.integer(QStringLiteral("PANMAE_TOP_COUNT"));
        keep = key;
        // Worked out once so that both refusal checks use the same answer. A user dataset that is
        // missing, closed or empty counts as false.
        const bool firstAdministrator = [] {
            db::Dataset* user = DM1->dataset(QStringLiteral("ID_Pass_Query1"));
            return user && user->isOpen() && !user->isEmpty() &&
                   user->integer(QStringLiteral("ID_COUNT")) == 1;
        }();
        auto refuse = [](const slips::Refusal& r) {
            if (r.title.isEmpty())
                ui::showMessage(r.text);
            else
                ui::showMessage(r.text, r.title);
        };
        const std::optional<slips::SlipHeader> cached = slips::readSlipHeader(conn, key);
        if (!cached) {
            ui::showMessage(noDataText, hub::kConflictTitle);
        } else if (const slips::Refusal r =
                       slips::deleteRefusal(conn, nullptr, *cached, firstAdministrator);
                   r.refused()) {
            refuse(r);
        } else if (asked = true; ui::askYesNo(deleteQuestion(conn, key), QStringLiteral("삭제확인"),
                                              ui::Icon::Warning)) {
            // The refusals again on the locked row: another PC may have
            // changed it while the question was open.
            enum class Outcome { Deleted, Gone, Refused };
            slips::Refusal refusal;
            const Outcome outcome = db::runInTransaction(conn, [&](db::Transaction& tr) {
                const auto h = slips::lockSlipHeader(conn, tr, key);
                // The slip was deleted elsewhere while the question was open. This return and the
                // refused one come before deleteSlip, so neither deletes anything.
                if (!h) return Outcome::Gone;
                refusal = slips::deleteRefusal(conn, &tr, *h, firstAdministrator);
                if (refusal.refused()) return Outcome::Refused;
                slips::deleteSlip(conn, tr, key);
                return Outcome::Deleted;
            });
            // The messages wait until runInTransaction has returned, so the row is not kept locked
            // while a message box waits for a click.
            if (outcome == Outcome::Gone) ui::showMessage(noDataText, hub::kConflictTitle);
            if (outcome == Outcome::Refused) refuse(refusal);
            if (outcome == Outcome::Deleted) {
                go.refreshRow();
                // The row after the deleted one takes its place.
                const int row = top.recNo();
                keep = -1;
                if (top.rowCount() > 1) {
                    // The list has not been read again yet, so positions still count the deleted
                    // row. Of 5 rows, deleting row 1 gives row 2, and deleting the last, row 4,
                    // gives row 3. A list of one row skips this and leaves keep at -1.
                    const int next = row + 1 < top.rowCount() ? row + 1 : row - 1;
                    keep = top.valueAt(next, top.fieldIndex(QStringLiteral("PANMAE_TOP_COUNT")))
                               .toInt();
                }
            }
        }
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
    // Confirmed or not, the list is read again and the cursor put back.
    if (!asked) return;
    // A separate try, so the list is read again even when the delete above failed and its error
    // has been shown. In that case keep still holds the slip's own key.
    try {
        if (go.isOpen() && !go.isEmpty()) {
            RzBitBtn22_1Click();
            if (keep >= 0) top.locate(QStringLiteral("PANMAE_TOP_COUNT"), keep);
            btSaeBeClick();
        }
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

}  // namespace vimbo::customers
