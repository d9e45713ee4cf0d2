// The slip editors' input row and lines: the live amount and the Enter walk,
// the product search, the line save and the line commands, the lines' export.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/db/dataset.h"
#include "core/db/sinceread.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/ui/formkit.h"
#include "core/ui/gridexcel.h"
#include "core/ui/radiogroup.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/newslipcontract.h"
#include "customers/slipconflict.h"
#include "products/windows/jaepumform.h"
#include "products/windows/productpickers.h"
#include "sales/editorlines.h"
#include "sales/pricechoice.h"
#include "sales/salerules.h"
#include "sales/windows/slipeditorbase.h"

namespace vimbo::sales {

namespace newslip = customers::newslip;

// Carries a slip line between the input row, the open lines dataset and the database. Typing
// recalculates figures, Enter walks the fields, and a product search fills the row. saveLine
// checks the row, stores it, puts the new totals on the slip header, reopens the lines and clears
// the row again. settingRow_ is shared by these steps: code that writes into the edits raises it
// so that liveChange does not take the change for typing, and it has to be lowered again on
// failure too. The line commands act on the current row of lines_, so they test that it is open
// and not empty first.
void SlipEditorBase::RzBitBtn5Click() {
    rowLine_.reset();
    settingRow_ = true;
    clearRow();
    settingRow_ = false;
    w_.Label19->setProperty("text", QStringLiteral("단 가"));
    w_.Label19->setPalette(QPalette());
}

// Hands the three figures to liveAmount together with the one that was typed, then writes back
// what came out different. The P_PAN_HAP option and whether the price edit is enabled both steer
// the calculation.
void SlipEditorBase::liveChange(QLineEdit* edit) {
    // A change made by code, or in an edit that does not have the focus, must not start another
    // calculation.
    if (settingRow_ || edit != focused_) return;
    LiveField f = LiveField::None;
    if (edit == w_.CurrencyEdit3 || (w_.JR_ne && edit == w_.JR_ne)) f = LiveField::Quantity;
    if (edit == w_.CurrencyEdit2) f = LiveField::Price;
    if (edit == w_.CurrencyEdit4) {
        // In editors where the amount does not set the price, a typed amount stands alone and the
        // price stays as it is.
        if (!traits_.amountSetsPrice) return;
        f = LiveField::Amount;
    }
    // Read before anything is written, so the comparison below can tell which figures the
    // calculation moved.
    const RowValues before{numberOf(w_.CurrencyEdit3), numberOf(w_.CurrencyEdit2),
                           numberOf(w_.CurrencyEdit4)};
    const RowValues after = liveAmount(f, before, w_.CurrencyEdit2->isEnabled(),
                                       settings::option(QStringLiteral("P_PAN_HAP")));
    settingRow_ = true;
    // Only changed figures are written, so the edit being typed in keeps its text and cursor as
    // long as its own value is unchanged.
    if (after.price != before.price) setNumber(w_.CurrencyEdit2, after.price);
    if (after.amount != before.amount) setNumber(w_.CurrencyEdit4, after.amount, true);
    settingRow_ = false;
}

// Switches an amount edit between its typing form and its display form: a shown 12,500 becomes
// 12500 on entry and is formatted again on leaving. The value is the same in both, so settingRow_
// keeps the rewrite from counting as input.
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

// Decides where Enter leads from a given field. The quantity, price and material number steps
// depend on the P_JUL_MOVE2 option, the first two also on the customer; the other fields have
// fixed steps.
void SlipEditorBase::enterIn(QWidget* field) {
    const QString choice = settings::option(QStringLiteral("P_JUL_MOVE2"));
    // With no customer row open, -1 is passed on in place of a customer key.
    const int customer =
        go_->isOpen() && !go_->isEmpty() ? go_->integer(QStringLiteral("GOGAEKCOUNT")) : -1;
    EnterStep step = EnterStep::NextField;
    // Enter in the product name starts the search instead of walking on, so it leaves before the
    // steps below.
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
    // An editor that does not compute on Enter still goes to the unit price, only without touching
    // the amount.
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
            // A plain product that bypasses liveAmount: quantity 3 at 1,500 gives 4,500. The guard
            // stops the new amount from being worked back into a price.
            settingRow_ = true;
            setNumber(w_.CurrencyEdit4, numberOf(w_.CurrencyEdit3) * numberOf(w_.CurrencyEdit2),
                      true);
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
            // The focus moves before the click, so a focus set while saving, such as the one on a
            // refused price, is the one that stays.
            w_.RzEdit2->setFocus();
            RzBitBtn1Click();
            break;
        case EnterStep::Save:
            RzBitBtn1Click();
            break;
    }
}

// Searches again for the product of the current line by putting its name into the search edit.
// Without a line, whatever is already typed there is searched.
void SlipEditorBase::RzEdit2F3() {
    if (lines_->isOpen() && !lines_->isEmpty())
        w_.RzEdit2->setText(lines_->text(QStringLiteral("S_JAEPUM_NAME")));
    RzBitBtn8Click();
}

// Runs one of two search styles, chosen by the P_GITA_12 option: "2" takes the one with
// quantities, any other value the single choice. Exceptions from either are shown here and do not
// reach the caller.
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
        // The search may have thrown while it was filling the row, and a guard left raised would
        // silence the live calculation from then on.
        settingRow_ = false;
        showError(e);
    }
}

// Fills price and amount for a chosen product. The amount uses the price that offeredPrice
// returns, not the one passed in: 1,200 returned for a quantity of 5 gives 6,000.
void SlipEditorBase::putPrice(double price, double quantity) {
    // A disabled price edit means the price is withheld, so offeredPrice starts from 0.
    if (!w_.CurrencyEdit2->isEnabled()) price = 0;
    price = offeredPrice(price);
    setNumber(w_.CurrencyEdit2, price);
    setNumber(w_.CurrencyEdit4, price * quantity, true);
}

// Treats a zero or empty quantity as one and also writes the 1 into the row, so the figure used
// and the figure shown agree. A negative quantity is returned unchanged.
double SlipEditorBase::quantityOrOne() {
    const double q = numberOf(w_.CurrencyEdit3);
    if (q != 0) return q;
    setNumber(w_.CurrencyEdit3, 1);
    return 1;
}

// Leaves Jae_Q1 on the product to use when the result is Chosen. Stopped means the user declined
// or left the list, while NoneFound means the question was dealt with and there is still no
// product.
SlipEditorBase::ProductSearch SlipEditorBase::chooseProduct(const products::ProductQuery& query,
                                                            bool beep) {
    db::Connection& conn = *DM1->pFIBDatabase1;
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    products::openProductQuery(conn, *jae, query);
    if (jae->isEmpty()) {
        // Created before the registration window can open, so that added() can tell which product
        // came in while it was up.
        const products::NewProductWatch registered(conn, w_.RzEdit2->text());
        if (!noProductFound(beep)) return ProductSearch::Stopped;
        // The product just registered under the typed name becomes the current one.
        if (jae->isEmpty())
            if (const std::optional<int> key = registered.added()) reopenProduct(*key);
        return jae->isEmpty() ? ProductSearch::NoneFound : ProductSearch::Chosen;
    }
    // A single match is taken without showing the list.
    if (jae->rowCount() > 1 &&
        products::pickFromProductList(this, query) != products::PickOutcome::Chosen)
        return ProductSearch::Stopped;
    // Even after a choice the dataset is tested again, because callers read the current product
    // straight away.
    return jae->isEmpty() ? ProductSearch::Stopped : ProductSearch::Chosen;
}

// Returns false only when the user declines to register a new product. True therefore does not
// mean that a product exists: it also follows the plain message shown when P_GITA_11 is not "1",
// so chooseProduct looks at the dataset again.
bool SlipEditorBase::noProductFound(bool beep) {
    if (beep) QApplication::beep();
    if (settings::option(QStringLiteral("P_GITA_11")) != QLatin1String("1")) {
        ui::showMessage(QStringLiteral("검색한 상품(제품) 자료가 없습니다."));
        return true;
    }
    if (!ui::askYesNo(
            QStringLiteral("[상품없음] 찾는 상품이 없습니다.\r\r 혹시 신규상품 입력 할까요."),
            QStringLiteral("상품없음"), ui::Icon::Warning)) {
        w_.RzEdit2->setFocus();
        return false;
    }
    products::registerProductFromSlip(this, w_.RzEdit2->text());
    return true;
}

// Fills the row from each picked product in turn and returns the key of the last one handled, or 0
// when nothing was taken. The caller names the column that supplies the price.
int SlipEditorBase::pickProductsWithQuantities(const char* priceColumn) {
    const products::QuantityChoice ch =
        products::pickProductsWithQuantities(this, quantityProductSearch(w_.RzEdit2->text()));
    if (ch.outcome == products::PickOutcome::NoRows) {
        noProductFound(false);
        return 0;
    }
    if (ch.outcome == products::PickOutcome::Cancelled) return 0;
    int last = 0;
    for (const ProductValues& row : ch.rows) {
        const QString mark = row.value(QStringLiteral("TEMP_CHEK_NUMERIC")).toString().trimmed();
        // In a multiple choice, rows with an empty or zero mark were not picked; text that is no
        // number converts to 0 and is skipped as well. A single choice needs no mark.
        if (ch.outcome != products::PickOutcome::Single && (mark.isEmpty() || mark.toDouble() == 0))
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
        // With a filter count of "2" each product is stored as a line at once. A save that fails
        // ends the loop: lines already stored stay, and the refused product remains in the row
        // with its key in last.
        if (ch.filterCount == QLatin1String("2") && !saveLine(LineAction::Append)) break;
    }
    // Brings Jae_Q1 to the product whose key is returned, whatever the picker and the saves left
    // in it.
    if (last != 0) reopenProduct(last);
    return last;
}

// Replaces the content of Jae_Q1, including any search result, with the one product of this key.
void SlipEditorBase::reopenProduct(int productKey) {
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (!jae) return;
    DM1->Open_Select(jae, QStringLiteral("JaePum"), QStringLiteral("*"),
                     QStringLiteral("(JaePumcount = :A_J1)"), QString(),
                     QStringLiteral("JAEPUMNAME,GUGAEK,JAEGUBUNK1"), 0,
                     {{QStringLiteral("A_J1"), productKey}});
}

// Takes a snapshot of the edits for the line checks. The weight edit and the kind box do not exist
// in every editor; without them the weight is 0 and the kind keeps its default.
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

// Checks the row, stores the line and then brings the window up to date. Returns true only when
// the whole run succeeded; refusals, conflicts and exceptions are told to the user here and give
// false, so callers need only the result.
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
        // Modify and Delete need a current line. Append and Insert also work on a slip without
        // lines.
        const bool onLine = action == LineAction::Modify || action == LineAction::Delete;
        if (onLine && (!lines_->isOpen() || lines_->isEmpty())) {
            if (action == LineAction::Delete) RzBitBtn5Click();
            return false;
        }
        // A delete takes nothing from the row, so the input checks and the credit warning are
        // passed over.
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
            // The check may change the kind and the quantity. Both go into the row before the
            // empty name is tested, so the switch remains visible even if the save is then
            // refused.
            if (chk.kindSwitched) {
                QApplication::beep();
                ui::showMessage(chk.message, chk.title);
                w_.SaeBu_GuBun_RzComboBox1->setCurrentText(chk.line.kind);
                setNumber(w_.CurrencyEdit3, chk.line.quantity);
            }
            settingRow_ = false;
            if (chk.refusal == LineCheck::Refusal::EmptyName) {
                ui::showMessage(QStringLiteral("품명을 입력하세요."), QStringLiteral("자료입력"));
                if (w_.RzBitBtn1->isEnabled()) w_.RzEdit2->setFocus();
                return false;
            }
            // The row shows the checked price and amount, while the save takes its figures from
            // the check result and not from the edits.
            settingRow_ = true;
            setNumber(w_.CurrencyEdit2, chk.line.price);
            // The interior amount keeps its cents: a save that fails leaves it as typed.
            setNumber(w_.CurrencyEdit4, chk.line.amount, traits_.family != SlipFamily::Interior);
            settingRow_ = false;
            save.line = chk.line;
            if (traits_.family == SlipFamily::Sale &&
                (action == LineAction::Append || action == LineAction::Insert) && go_->isOpen() &&
                !go_->isEmpty()) {
                // A return lowers what the customer owes: a returned 50,000 counts as -50,000
                // against the limit. The warning only informs, and the save goes on.
                const double signedAmount =
                    chk.line.kind == kReturnKind ? -chk.line.amount : chk.line.amount;
                const QString warning = creditLimitWarning(
                    go_->value(QStringLiteral("TOTALMISUPAY")).toDouble(),
                    go_->value(QStringLiteral("TOTAL_YEISIN_PAY")).toDouble(), signedAmount);
                if (!warning.isEmpty()) ui::showMessage(warning, ui::Icon::Warning);
            }
        }
        // The position is needed after a delete, when the line's key can no longer be located.
        const int row = lines_->isOpen() ? lines_->recNo() : -1;
        const bool onRow = lines_->isOpen() && !lines_->isEmpty();
        // An insert passes the key of the current line; with no line there the key keeps its
        // default, as it does for an append.
        if (onLine || (action == LineAction::Insert && onRow))
            save.lineKey = lines_->integer(QStringLiteral("PANMAE_COUNT"));
        // The line as the window read it, before the check below reads the slip again.
        const LineAsRead lineAsRead = onLine ? currentLineAsRead() : LineAsRead{};
        // Only a change sends the values it was based on. A delete keeps them just to name the
        // line if it turns out to be gone.
        if (action == LineAction::Modify) save.asRead = lineAsRead;
        if (traits_.conflictCheck && !slipStillThere()) return false;
        completeSave(save);
        LineSaveResult r;
        try {
            r = saveSaleLine(*DM1->pFIBDatabase1, save);
        } catch (const db::ChangedSinceReadError& refusal) {
            // A conflict on anything but this line goes to the outer handler, which shows it like
            // other errors.
            if (!refusal.isAbout(QStringLiteral("PANMAE"), save.lineKey)) throw;
            // The row and the slip's figures show what another PC stored
            // before anything is pressed again; a line deleted since is told
            // as gone.
            showStoredFigures();
            // If the stored line could be shown, the refusal is still reported through the outer
            // handler. If not, the line no longer exists and the branch for a lost line takes
            // over.
            if (showStoredLine(refusal, save.lineKey)) throw;
            r.status = LineSaveResult::Status::LineGone;
        }
        if (r.status == LineSaveResult::Status::SlipGone) {
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            return false;
        }
        if (r.status == LineSaveResult::Status::LineGone) {
            // The row no longer belongs to a stored line, though the typed text stays in it.
            rowLine_.reset();
            // Named as the window read it, before the header is read again.
            const QString gone = customers::hub::lineGoneMessage(shownLine(lineAsRead.stored));
            showStoredFigures();
            ui::showMessage(gone, customers::hub::kConflictTitle);
            // Reopens the lines so that the deleted one disappears from the grid.
            RzBitBtn22Click();
            return false;
        }
        // Committed: the datasets read what the save wrote.
        money::applyTotals(*top_, save.headerKey, r.totals);
        // Runs after the totals went into top_, so the header edits pick up the new figures.
        topBinder_->refresh();
        if (lines_->isOpen()) lines_->close();
        lines_->open();
        // The reopened dataset has lost its place. Changed and inserted lines are found by key, an
        // appended one is last, and a delete uses the old position: of five lines, deleting the
        // one at 4 gives min(4, 3) = 3, the new last line.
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
        // Puts the cursor back on the product name, ready for the next line.
        if (action != LineAction::Delete && w_.RzBitBtn1->isEnabled()) w_.RzEdit2->setFocus();
        return true;
    } catch (const std::exception& e) {
        // Nothing was stored; the row keeps what was typed.
        settingRow_ = false;
        showError(e);
        return false;
    }
}

// Copies the current line into the input row and brings its product into Jae_Q1. The figures
// callback comes last because it may rely on both; it is not run when there is no line or no
// Jae_Q1.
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
        // The stored amount is loaded as it is. With the guard raised it is not recalculated from
        // quantity and price, which could differ from an amount entered by hand.
        setNumber(w_.CurrencyEdit4, lines_->number(QStringLiteral("MAECHUL_MAEIB_HAP")), true);
        settingRow_ = false;
        rememberRowLine();
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        if (!jae) return;
        // A line without a product key searches for -1, so that Jae_Q1 does not go on showing the
        // previous product.
        DM1->Open_Select(jae, QStringLiteral("JaePum"), QStringLiteral("*"),
                         QStringLiteral("(JAEPUMCOUNT = :A_JAEPUMCOUNT)"), QString(), QString(), 1,
                         {{QStringLiteral("A_JAEPUMCOUNT"),
                           lines_->isNull(QStringLiteral("JAEPUMCOUNT"))
                               ? QVariant(-1)
                               : lines_->value(QStringLiteral("JAEPUMCOUNT"))}});
        figures();
    });
    // Lowered once more outside the guarded block, since an exception while filling the row skips
    // the reset inside it.
    settingRow_ = false;
}

void SlipEditorBase::RzBitBtn22Click() {
    guard([&] { reopenLines(); });
}

// Reads the lines again from the database and ends on the last one, so the former position is
// lost.
void SlipEditorBase::reopenLines() {
    if (lines_->isOpen()) lines_->close();
    lines_->open();
    lines_->last();
}

void SlipEditorBase::bt_UpClick() { moveLine(true); }

void SlipEditorBase::bt_DownClick() { moveLine(false); }

// Moves the current line one way within its slip, in the database first and then on screen. A slip
// without a key or without a current line gets the same message as one with too few lines.
void SlipEditorBase::moveLine(bool up) {
    guard([&] {
        const int key = slipKey();
        const bool onRow = lines_->isOpen() && !lines_->isEmpty();
        const LineMove m = key == 0 || !onRow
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
        // The key is read before closing. The line's position has changed, so only its key finds
        // it again.
        const QVariant line = lines_->value(QStringLiteral("PANMAE_COUNT"));
        lines_->close();
        lines_->open();
        lines_->locate(QStringLiteral("PANMAE_COUNT"), line);
    });
}

// Runs the ordinary save click under a different button caption. The caption has to be restored on
// both ways out, which is why the exception is caught and thrown on.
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
    // Returns to the line number that was current before the click, whichever line carries it now.
    if (number != 0 && lines_->isOpen()) lines_->locate(QStringLiteral("PANMAE_NO"), number);
}

// Opens the line history, preset with the current line's product. The typed header is posted
// first, and if that is refused no window opens.
void SlipEditorBase::bt_JaePumClick() {
    if (!w_.bt_JaePum->isEnabled()) return;
    QWidget* history = nullptr;
    guard([&] {
        if (!postTypedHeader()) return;
        const bool onRow = lines_->isOpen() && !lines_->isEmpty();
        newslip::LineHistoryPreset preset;
        if (onRow) preset.name = lines_->text(QStringLiteral("S_JAEPUM_NAME"));
        // The specification narrows the preset unless P_GuGaek5 is "2"; then the name alone is
        // used.
        if (onRow && settings::option(QStringLiteral("P_GuGaek5")) != QLatin1String("2"))
            preset.spec = lines_->text(QStringLiteral("S_GUGAEK"));
        history = openWindow(kLineHistory, this, {}, preset);
        if (!history) return;
        // Closing must not delete the window, because this method deletes it itself after exec
        // returns.
        history->setAttribute(Qt::WA_DeleteOnClose, false);
        if (auto* d = qobject_cast<QDialog*>(history)) d->exec();
    });
    // Outside the guarded block, so the window is also freed when exec or the setup throws.
    // Deleting a null pointer does nothing.
    delete history;
}

// Posts the typed header before testing for lines, so the export belongs to a stored slip; a
// refused header or an empty slip ends it.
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

// Reopens the lines first, so the exported grid holds what is stored now and not what was read
// earlier.
void SlipEditorBase::exportLines() {
    if (lines_->isOpen()) lines_->close();
    lines_->open();
    ui::Grid_To_Excel(w_.SB_dbgd);
}

}  // namespace vimbo::sales
