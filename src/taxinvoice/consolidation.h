#pragma once
// Invoice consolidation per customer and period (TSaeGum_GibGae_Form): the
// customer's available slips of the period summed by the chosen mode into
// one invoice's item and amounts. Nothing is written: the invoice form's save
// marks the slips (Temp_Query2 holds them until then).
//
//   TSaeGum_GibGae_Form::suiButton7Click ("세금계산서 적용") -> consolidate,
//   then the result is written into the opening form (ConsolidationTarget)
//   the saves and the issue of a consolidated invoice, under their claim
//       -> consolidationChanged
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "taxinvoice/selecttext.h"

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::taxinvoice {

// ComboBox1 "[ 집계설정 ]".
enum class ConsolidationMode {
    Sales = 0,        // "1. 판매한 전표 금액만 집계 - (면세,세액 포함)"
    Collections = 1,  // "2. 수금한 전표 금액만 집계 (DC제외)"
    TaxedSales = 2,   // "3. 판매 전표중 세액 전표만 집계 - (세금계산용지)"
    ExemptSales = 3,  // "4. 판매 전표중 면세 전표만 집계 - (세금계산용지)"
    ExemptSalesExemptTitle = 4,  // "5. 판매 전표중 면세 전표만 집계 - (계 산 서 용지)"
};
QStringList consolidationModeTexts();

struct ConsolidationRequest {
    int customerKey =
        0;           // sales are taken by the head-office link, collections as the customer's own
    QDate from, to;  // both included
    ConsolidationMode mode = ConsolidationMode::Sales;
    bool excludeCards = true;  // cb_CARD_1
    QString invoiceKind;       // P_SaUpJa_GuBun12 as stored
    // The target form: electronic (RzPanel3 "전자세금계산서") or paper, its
    // title as it stands and whether its own "일괄집계" button shows.
    bool electronic = false;
    bool targetExempt = false;
    bool targetButtonShown = true;
    // The working date: a date the period gives the invoice lies within the
    // record dates' range around it (core/recorddates.h).
    QDate workingDate;
};

// A slip as "일괄집계" summed it: the amounts it read, as stored.
struct SummedSlip {
    int key = 0;
    double supply = 0, vat = 0, total = 0, collected = 0;  // TOPGITAN2, TOPGITAN1,
                                                           // TOP_PANMAE_PAY, IBGUM_PAY1
    bool operator==(const SummedSlip&) const = default;
};

// Two readings of the same slips agree: the same keys, in any order, each
// with the same amounts to the hundredth.
bool sameSummedSlips(std::vector<SummedSlip> a, std::vector<SummedSlip> b);

// What "일괄집계" read, handed to the save or the issue of its invoice: the
// conditions that chose the slips (whose, which period, which mode), the
// slips with their amounts, and the card payments it took off. Under the
// claim the slips are chosen again by the same conditions and compared.
struct ConsolidationBasis {
    ConsolidationRequest request;
    std::vector<SummedSlip> summed;
    std::optional<double> cards;  // set when the sums took card payments off
    bool empty() const { return summed.empty(); }
};

struct ConsolidationResult {
    std::vector<int> keys;     // the selected slips, in the selection's order
    ConsolidationBasis basis;  // the request, the same slips as read, and the cards
    // The sums of step 3 (and after the card exclusion).
    double supplySum = 0, vatSum = 0, totalSum = 0, cards = 0;
    int lines = 0;

    // What the form receives. reset: item and size emptied, the five amounts 0,
    // the tax title, the panel hidden, the boxes enabled.
    bool reset = false;
    QString item;
    double supply = 0, vat = 0, total = 0;
    enum class Title { Keep, Tax, Exempt };
    Title title = Title::Keep;
    // The form's date becomes the period end: only a record date (within
    // ten years of the working date); a period searched wider leaves it.
    bool invoiceDateSet = false;
    // Asked first on the electronic form: No sets the three amounts to 0 and
    // ends the run with the dialog open.
    bool reverseQuestion = false;
    bool showPanel = false;         // the form's consolidation panel with the period
    QString message, messageTitle;  // empty: none
    bool closes = false;            // the dialog closes
};

inline const QString kReverseQuestion =
    QStringLiteral("[역세금계산서] 마이너스 역세금계산서를 발행하시겠습니까?");
inline const QString kReverseTitle = QStringLiteral("확인");

ConsolidationResult consolidate(db::Connection& conn, const ConsolidationRequest& request);

// The selection as a select of the shared datasets (":NAME" parameters), for
// Temp_Query2, the hand-over the invoice form's save marks.
SelectText consolidationSelect(const ConsolidationRequest& request);

// Inside tr, after holdSlipsToCover (the customer row held, the slips locked):
// the consolidation's own refusal when the slips to cover are not those
// "일괄집계" summed, as it summed them. The slips are chosen again, locked, by
// the very conditions of the basis (the customer or head office, the period,
// the kind and VAT mode of the mode, the mark "0" or, for ownInvoice, covered
// by it), and the set of keys and every amount compared, the card payments
// taken off too; the invoice must be the consolidated customer's. Nothing to
// compare (no basis) is refused as well: no consolidated invoice goes unchecked.
std::optional<QString> consolidationChanged(db::Connection& conn, db::Transaction& tr,
                                            int customerKey, const std::vector<int>& covered,
                                            const ConsolidationBasis& basis, int ownInvoice = 0);
// Inside tr, the customer row held, for a consolidated invoice's save or
// claim: its slips held (holdSlipsToCover) and compared with what "일괄집계"
// summed (consolidationChanged); the refusal, with its caption, when another
// invoice holds one or one changed.
struct ConsolidationRefusal {
    QString message, caption;
};
std::optional<ConsolidationRefusal> holdConsolidatedSlips(db::Connection& conn, db::Transaction& tr,
                                                          int customerKey,
                                                          const std::vector<int>& covered,
                                                          const ConsolidationBasis& basis,
                                                          int ownInvoice = 0);
// Inside tr, under the claim that holdConsolidatedSlips checked: the slips
// marked as covered by invoiceKey (markCoveredSlips), and the card payments
// the basis took off recorded with the slips they sit on, which the guard
// then holds as long as the invoice stands (core/slips/cardsoff.h). Returns
// how many slips it marked.
int coverConsolidatedSlips(db::Connection& conn, db::Transaction& tr, int invoiceKey,
                           const std::vector<int>& covered, const ConsolidationBasis& basis);
inline const QString kConsolidationChanged = QStringLiteral(
    "[ 집계 변경 ] '일괄집계' 뒤에 이 세금계산서에 들어갈 전표가 바뀌었거나 삭제되었습니다.\r"
    "세금계산서는 저장하거나 발행하지 않았습니다. '일괄집계'를 다시 한 뒤 발행하시기 바랍니다.");
inline const QString kConsolidationChangedCaption = QStringLiteral("집계변경");
inline const QString kConsolidationMissing = QStringLiteral(
    "[ 집계 변경 ] 이 세금계산서에 들어갈 전표를 '일괄집계'로 집계한 내용이 없습니다.\r"
    "세금계산서는 저장하거나 발행하지 않았습니다. '일괄집계'를 다시 한 뒤 발행하시기 바랍니다.");

}  // namespace vimbo::taxinvoice
