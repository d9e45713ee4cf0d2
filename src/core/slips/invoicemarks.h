#pragma once
// The tax-invoice marks of a slip header, read one way everywhere: the
// dispatcher's editor lock, the slip delete's refusal, the consolidation's
// choice of slips and the invoice lists.
//
// SAEGUM_PRINT as stored: "0" available (a new header's default), NULL
// covered by a consolidated invoice, "1" the slip is itself an invoice or
// flagged as invoiced, "False" taken back by the sales editor (editable, yet
// not available to a consolidation). SAEGUM_PRINT_INT holds the covering
// invoice's key (0 none); an invoice row holds its own key.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/dberror.h"

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo {

struct InvoiceMarks {
    QVariant print;        // SAEGUM_PRINT
    QVariant coveringKey;  // SAEGUM_PRINT_INT
    QString serial;        // TOP_SG_SERIALNUM

    // Summed by a consolidation and marked by a batch issue: exactly "0".
    bool available() const;
    // NULL or empty: covered by a consolidated invoice.
    bool markEmpty() const;
    // Exactly "1": shown in the invoice lists.
    bool listed() const;
    bool hasSerial() const;
    // Locked in its entry window: a sale or purchase slip when "1", a serial
    // or an empty mark; a collection or payment slip when a serial or an
    // empty mark. Other kinds are never locked.
    bool lockedInEditor(int kind) const;
    // Covered by a consolidated invoice that is another row than slipKey.
    bool coveredByOtherInvoice(int slipKey) const;
};

// InvoiceMarks::listed as an SQL condition on the header under alias (a
// table's alias, or its name): the one rule by which every invoice list,
// their totals, the tax-office summaries and the daily ledger count an
// invoice. A taken-back invoice row, which stays unmarked, is counted by none.
QString listedInvoiceSql(const QString& alias);

// The stored SAEGUM_PRINT values.
namespace InvoiceMark {
inline const QString Available = QStringLiteral("0");
inline const QString Invoiced = QStringLiteral("1");
}  // namespace InvoiceMark

// An electronic invoice's send (TOP_SG_SEND_STATE): "SENDING" from the claim
// until the agent's answer is recorded, "CHECK" when none came ("전송확인
// 필요"), "ACCEPTED"; empty for anything never sent under a claim.
namespace SendState {
inline const QString Sending = QStringLiteral("SENDING");
inline const QString Unsettled = QStringLiteral("CHECK");
inline const QString Accepted = QStringLiteral("ACCEPTED");
// The claim was released: on the serial's own row (TOP_SG_SERIAL). A
// consolidated or batch invoice's row goes with its release; the serial
// keeps the slips it named (TOP_SG_SERIAL_SLIP).
inline const QString Released = QStringLiteral("RELEASED");
}  // namespace SendState
// "SENDING" or "CHECK": the service may hold the invoice, so its slip keeps
// every mark until the send is settled.
bool sendUnsettled(const QVariant& state);
// A claim still "SENDING" this long after it was made has lost its sender:
// every send gives up at its 30-second ceiling and records what it knows.
inline constexpr int kStaleClaimSeconds = 60;
// How long after a claim's ceiling a send the service answered nothing
// definite about may be released: by the settles once such answers span it,
// by the administrator's "자료삭제" from then on.
inline constexpr int kReleaseAfterCeilingSeconds = 600;
// "SENDING", claimed (TOP_SG_SEND_TIME) less than kStaleClaimSeconds before
// serverNow: the send may be under way here or on another PC, and nothing
// asks the service about it yet.
bool sendUnderWay(const QVariant& state, const QVariant& claimedAt, const QDateTime& serverNow);
// What the issues and saves of a slip say when its electronic invoice
// (serial) is claimed and not settled: under way, or "전송확인 필요".
QString unsettledSendMessage(const QString& serial, bool underWay);
// Throws the Korean refusal of a take-back or cancel of such a slip.
void refuseUnsettledSend(const QVariant& state);
inline const QString kUnsettledSendRefusal = QStringLiteral(
    "[ 취소불가 ] 전송 결과를 확인하지 못한 전자세금계산서(전송확인 필요)입니다.\r"
    "전자세금계산관리에서 먼저 [전송확인]을 하시기 바랍니다.");

// The serial of an electronic invoice saved by hand ("수동저장"): issued
// outside the program and only its content kept here; the program never
// sent it.
inline const QString kManualInvoiceSerial = QStringLiteral("수동저장");

// The invoice that holds a slip: the slip issued as an invoice of its own
// (its mark "1" or a serial) or covered by a consolidated invoice. Such a
// slip is changed, deleted or freed only through that invoice's take-back;
// the database itself refuses every other write (invoiceguard.h).
struct InvoiceHold {
    bool own = false;         // the slip is itself the invoice
    bool electronic = false;  // an electronic invoice, in any send state
    int invoiceKey = 0;       // the invoice's row (the slip's own key when own)
    QDate date;               // the invoice's date (작성일자); invalid when its row is gone
    QString serial;           // the electronic invoice's serial
    QString sendState;        // its TOP_SG_SEND_STATE
    bool row = false;         // an invoice row of its own (invoiceRowHoldOf)
    int slips = 0;            // of such a row, the slips it covers
    // Holds only the slip's card payment, which the invoice took off its sums
    // (core/slips/cardsoff.h): the slip's customer, date and card payment.
    bool cards = false;
    QDate cardsFrom, cardsTo;  // the period whose card payments it took off
    QString cardsCustomer;     // whose card payments: the customer's name
    // Saved by hand ("수동저장"): named as such, never as sent.
    bool manual() const { return serial == kManualInvoiceSerial; }
};
// What a message calls the hold's invoice: "전자세금계산서", "수동저장한
// 전자세금계산서", "세금계산서" (a slip's own paper invoice) or "일괄
// 세금계산서".
QString invoiceHoldName(const InvoiceHold& hold);
// "작성일자 …, 일련번호 …" as far as known (a manual save by its date only),
// with "전송확인 필요" for a send not settled when asked;
// empty when nothing is known.
QString invoiceHoldNames(const InvoiceHold& hold, bool withSendState);
// Inside tr, on the slip as stored (the caller holds its row): the invoice
// that holds it, by the guard's rule (slips::heldSlipSql: sales and
// collections, a serial released or a covering invoice released holding
// nothing); nullopt when free, gone, or covered by an invoice that is not
// there (nothing to take back).
std::optional<InvoiceHold> invoiceHoldOf(db::Connection& conn, db::Transaction& tr, int slipKey);
// Inside tr, for an invoice row of its own (kind 16 or 18): the row as the
// guard holds it (a live serial, or slips it covers: slips::heldInvoiceRowSql),
// with own and row set; nullopt for any other row, or one not held.
std::optional<InvoiceHold> invoiceRowHoldOf(db::Connection& conn, db::Transaction& tr, int key);
// Inside tr: the standing invoice that took the slip's card payment off its
// sums (slips::cardHeldSql), with cards set; nullopt when none.
std::optional<InvoiceHold> cardHoldOf(db::Connection& conn, db::Transaction& tr, int slipKey);
// Inside tr: invoice invoiceKey as a standing invoice that took card payments
// off its sums, with cards and its period set; nullopt when it does not stand.
std::optional<InvoiceHold> cardInvoiceHold(db::Connection& conn, db::Transaction& tr,
                                           int invoiceKey);
// The refusal of a change or delete of such a slip's customer, date or card
// payment (deleting: of the slip's delete): which invoice took it off and
// how it is taken back.
QString cardHoldMessage(const InvoiceHold& hold, bool deleting = false);
// A refused write that brought a card payment into such an invoice's
// customer and period, and its slip as it stands (the write undone): its day,
// card payment and customer's name; none when the slip was new.
struct CardEntry {
    db::CardWrite write = db::CardWrite::Enter;
    QDate date;
    double cards = 0;
    QString customer;
};
// The refusal of that write (a new one, a card amount typed on a slip of the
// period, a raise, a slip moved in by its date or from another customer):
// which invoice, whose card payments of which period, and what the clerk can
// do for that write.
QString cardEntryMessage(const InvoiceHold& hold, const CardEntry& entry);
// The refusal of a change or delete of such a row outside its invoice's
// paths: what it is and how it is taken back (then issued anew); the
// remarks and item text still save.
QString invoiceRowHoldMessage(const InvoiceHold& hold);
// Inside tr, for any header: the electronic invoice it is (a serial of its
// own, a "매출전자" row) or that covers it; nullopt when none.
std::optional<InvoiceHold> electronicHoldOf(db::Connection& conn, db::Transaction& tr, int slipKey);
// The refusal of a cancel that would free a slip from an electronic invoice:
// only that invoice's take-back in the management window frees it.
QString electronicReleaseRefusal(const InvoiceHold& hold);
// Inside tr: the invoice that a cancel of one slip (the sales editor's
// "발행취소", the customer window's "세금일괄발행 취소") must not free the slip
// from: an electronic one (its own or covering it), or a consolidated
// invoice that covers it, which is taken back whole. Nullopt when the slip
// is free or its own paper invoice.
std::optional<InvoiceHold> releaseRefusedBy(db::Connection& conn, db::Transaction& tr, int slipKey);
// The refusal of that cancel: which invoice holds the slip and how it is
// taken back (an electronic one in its management window; a consolidated
// paper one by 세금계산관리's delete, then a new consolidation).
QString releaseRefusal(const InvoiceHold& hold);
// A slip freed from its own paper invoice by a cancel, in one transaction
// under its customer's lock and its own: SAEGUM_PRINT set to mark, the serial
// (NULL) and send emptied, the further columns written, stamped as a change.
// Refused (an Error) for a send not settled and as releaseRefusedBy says.
// False when the slip is gone.
bool releasePaperInvoiceMark(db::Connection& conn, int slipKey, const QString& mark,
                             const std::vector<std::pair<QString, QVariant>>& also = {});
// The refusal of a change: which invoice holds the slip and where to take
// it back.
QString invoiceHoldMessage(const InvoiceHold& hold);
// The customer window's "전표삭제" of a slip an electronic invoice holds
// (its own or one that covers it): only that invoice's take-back frees it.
QString electronicDeleteRefusal(const InvoiceHold& hold);
// Throws the refusal (an Error with invoiceHoldMessage) when an invoice
// holds the slip.
void refuseInvoicedSlip(db::Connection& conn, db::Transaction& tr, int slipKey);
// The same read in a transaction of its own, for a window before it opens a
// dialog or asks a question: invoiceHoldMessage, nullopt when no invoice
// holds the slip (or it is gone).
std::optional<QString> invoiceHoldRefusal(db::Connection& conn, int slipKey);

// Who, when and what a slip is, as an invoice form was filled from it: the
// slip-bound issue checks the slip against it under its claim.
struct SlipIdentity {
    int customerKey = 0;                    // GOGAEKCOUNT
    int headOfficeKey = 0;                  // TOP_GG_SG_M_GOGAEKCOUNT
    int kind = 0;                           // JUNPU_GUBUN
    QDate date;                             // PANMAEDATE
    double supply = 0, vat = 0, total = 0;  // TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY
};
// The slip as stored (inside tr when given); nullopt when it is gone.
std::optional<SlipIdentity> readSlipIdentity(db::Connection& conn, int slipKey,
                                             db::Transaction* tr = nullptr);
bool sameSlipIdentity(const SlipIdentity& a, const SlipIdentity& b);
inline const QString kSlipChangedMessage = QStringLiteral(
    "[ 전표 변경 ] 이 세금계산서 화면을 연 뒤에 전표의 거래처, 날짜나 금액이 바뀌었습니다.\r"
    "세금계산서는 발행하거나 저장하지 않았습니다. 판매 전표에서 세금계산서 화면을 다시 열어 "
    "발행하시기 바랍니다.");

// Invoice titles (SS_GUBUN_S) in the order of every invoice form's list.
namespace InvoiceTitleText {
inline const QString Tax = QStringLiteral("세 금 계 산 서");
inline const QString Exempt = QStringLiteral("(면세)계 산 서");
inline const QString ZeroRated = QStringLiteral("(영세)계 산 서");
}  // namespace InvoiceTitleText

// Claim marks (HAISA_SANGHO_NAME) in the order of the forms' choice; the
// batch paper issue stores BatchNeither for the third.
namespace ClaimMark {
inline const QString Claim = QStringLiteral("청구");
inline const QString Receipt = QStringLiteral("영수");
inline const QString Neither = QStringLiteral("****");
inline const QString BatchNeither = QStringLiteral("없음");
}  // namespace ClaimMark

}  // namespace vimbo
