/*
 * Turns the invoice marks stored on a slip into two things: what holds the slip, and the Korean
 * text that tells the user so. The predicates on InvoiceMarks judge marks already loaded. The hold
 * readers query PANMAETOP inside the caller's transaction and fill an InvoiceHold, which the
 * message builders put into words. The data layer reaches the same readers and builders through a
 * describer registered at static initialisation, so a write refused by a trigger and an early
 * check mostly share their wording. The paper release at the end also writes: it locks, checks,
 * clears the marks and then hands the freed slip on, and those steps depend on their order.
 */
#include "core/slips/invoicemarks.h"

#include <QStringList>
#include <cmath>

#include "core/changes.h"
#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/db/heldslipwrite.h"
#include "core/db/txrunner.h"
#include "core/displayformat.h"
#include "core/error.h"
#include "core/money/balance.h"
#include "core/money/detail.h"
#include "core/slips/cardsoff.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/releasedrecord.h"
#include "core/slips/slips.h"
#include "core/stamps.h"

namespace vimbo {

namespace {
// Makes a NULL column and an empty one the same empty string, which the mark tests below rely on.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
}  // namespace

// An exact match: an empty mark is not available, because it may name a covering invoice.
bool InvoiceMarks::available() const { return text(print) == QLatin1String("0"); }

// True for NULL and for ''. The mark is not trimmed, so one made of blanks does not count as
// empty.
bool InvoiceMarks::markEmpty() const { return text(print).isEmpty(); }

bool InvoiceMarks::listed() const { return text(print) == QLatin1String("1"); }

// The set-based twin of listed(). The alias goes into the text as it is, so it has to come from
// code and not from input. A NULL mark makes the condition unknown: such a row drops out of a
// WHERE that uses it, and out of one that negates it too.
QString listedInvoiceSql(const QString& alias) {
    return QStringLiteral("(%1.SAEGUM_PRINT = '%2')").arg(alias, InvoiceMark::Invoiced);
}

// A serial of blanks alone counts as none.
bool InvoiceMarks::hasSerial() const { return !serial.trimmed().isEmpty(); }

// Judges the loaded marks only and never looks whether the covering invoice still exists, so it
// can lock a slip that invoiceHoldOf reports as free.
bool InvoiceMarks::lockedInEditor(int kind) const {
    namespace K = JunPu_GuBun_Code;
    if (kind == K::Sale || kind == K::Purchase) return listed() || hasSerial() || markEmpty();
    // Mark "1" is left out here: a collection with mark "1" and no serial stays editable, while a
    // sale with the same marks is locked.
    if (kind == K::Collection || kind == K::Payment) return hasSerial() || markEmpty();
    return false;
}

// Compares the keys as text. For slip 50 with an empty mark, covering key 71 gives true and
// covering key 50 gives false; a NULL key reads as "" and so gives true as well.
bool InvoiceMarks::coveredByOtherInvoice(int slipKey) const {
    return markEmpty() && text(coveringKey) != QString::number(slipKey);
}

// A NULL state counts as settled, so a slip that was never sent passes.
bool sendUnsettled(const QVariant& state) {
    const QString s = state.isNull() ? QString() : state.toString().trimmed();
    return s == SendState::Sending || s == SendState::Unsettled;
}

// Separates a send that is probably still running from one that was left behind. The caller passes
// the server's time so that a PC with a wrong clock does not misjudge the age of a claim. Without
// a valid claim time the send is not under way; a claim time later than serverNow gives a negative
// age and counts as under way.
bool sendUnderWay(const QVariant& state, const QVariant& claimedAt, const QDateTime& serverNow) {
    const QDateTime at = claimedAt.toDateTime();
    return text(state).trimmed() == SendState::Sending && at.isValid() &&
           at.secsTo(serverNow) < kStaleClaimSeconds;
}

QString unsettledSendMessage(const QString& serial, bool underWay) {
    if (underWay)
        return QStringLiteral(
                   "[ 전송중 ] 이 전표의 전자세금계산서(일련번호 %1)는 지금 전송 중입니다.\r"
                   "잠시 후(1분 뒤) 전자세금계산관리에서 [전송확인]을 하시기 바랍니다.")
            .arg(serial);
    return QStringLiteral(
               "[ 전송확인 필요 ] 이 전표의 전자세금계산서(일련번호 %1)는 전송 결과를 아직 "
               "확인하지 못했습니다.\r전자세금계산관리에서 [전송확인]을 하시기 바랍니다.")
        .arg(serial);
}

// The answer only lasts if the state was read under the row's lock, as releasePaperInvoiceMark
// does; otherwise a send may begin right after the check.
void refuseUnsettledSend(const QVariant& state) {
    if (sendUnsettled(state)) throw Error("send unsettled", kUnsettledSendRefusal);
}

namespace {

// One slip's marks together with the guard's verdict on them, read by a single statement so that
// the two cannot disagree.
struct StoredMarks {
    int kind = 0;
    InvoiceMarks marks;
    int code = 0;  // SAEGUM_CODE_GUBUN
    QDate date;
    QString sendState;
    // By the guard's own rule (invoiceguard.h), as the database decides it.
    bool heldAsOwn = false;
    // An empty mark alone does not set this: the invoice it names must be there and not released.
    bool heldCovered = false;
};

// Gives nullopt only when the slip's row does not exist; a free slip comes back with both held
// flags false.
std::optional<StoredMarks> readMarks(db::Connection& conn, db::Transaction& tr, int slipKey) {
    // One statement text, made once.
    static const QString sql =
        QStringLiteral(
            "SELECT T.JUNPU_GUBUN, T.SAEGUM_PRINT, T.SAEGUM_PRINT_INT, "
            "T.TOP_SG_SERIALNUM, T.SAEGUM_CODE_GUBUN, T.PANMAEDATE, "
            "T.TOP_SG_SEND_STATE, CASE WHEN %1 THEN 1 ELSE 0 END, CASE WHEN %2 THEN 1 "
            "ELSE 0 END FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = ?")
            .arg(slips::ownHoldSql(QStringLiteral("T")),
                 slips::coveredHoldSql(QStringLiteral("T")));
    const db::QueryResult slip = conn.select(sql, {slipKey}, &tr);
    if (slip.rows.empty()) return std::nullopt;
    const db::Row& s = slip.rows[0];
    // Filled by position: the SELECT's order, the fields of InvoiceMarks and the fields of
    // StoredMarks have to stay in step. A column added in the middle shifts every index after it.
    return StoredMarks{s[0].toInt(),         InvoiceMarks{s[1], s[2], text(s[3])},
                       s[4].toInt(),         s[5].toDateTime().date(),
                       text(s[6]).trimmed(), s[7].toInt() == 1,
                       s[8].toInt() == 1};
}

// The slip's own invoice, or the one that covers it (an empty mark); none
// when the invoice an empty mark names is not there to be taken back.
std::optional<InvoiceHold> holdOf(db::Connection& conn, db::Transaction& tr, int slipKey,
                                  const StoredMarks& m) {
    namespace K = JunPu_GuBun_Code;
    InvoiceHold hold;
    // The second half serves electronicHoldOf, which also asks about slips the guard does not
    // hold, such as one whose serial's send was released. Callers that come through invoiceHoldOf
    // have one of the two flags set and never depend on it.
    if (m.heldAsOwn || (!m.heldCovered && !m.marks.markEmpty())) {
        hold.own = true;
        hold.invoiceKey = slipKey;
        hold.serial = m.marks.serial.trimmed();
        // A sale can be electronic without a serial, when its code column says so; a manual save
        // is recognised in this way too.
        hold.electronic = !hold.serial.isEmpty() || m.kind == K::SalesElectronicInvoice ||
                          (m.kind == K::Sale && m.code == K::SalesElectronicInvoice);
        hold.date = m.date;
        hold.sendState = m.sendState;
        return hold;
    }
    // A NULL key becomes 0, which stands for no invoice, and nothing is looked up.
    hold.invoiceKey = m.marks.coveringKey.isNull() ? 0 : m.marks.coveringKey.toInt();
    if (hold.invoiceKey == 0) return std::nullopt;
    const db::QueryResult invoice = conn.select(
        QStringLiteral("SELECT JUNPU_GUBUN, PANMAEDATE, TOP_SG_SERIALNUM, TOP_SG_SEND_STATE FROM "
                       "PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
        {hold.invoiceKey}, &tr);
    if (invoice.rows.empty()) return std::nullopt;
    const db::Row& i = invoice.rows[0];
    hold.serial = text(i[2]).trimmed();
    // The covering invoice is a row of its own, so its kind or serial decides; the code column
    // that a sale needs above is not read.
    hold.electronic = i[0].toInt() == K::SalesElectronicInvoice || !hold.serial.isEmpty();
    hold.date = i[1].toDateTime().date();
    hold.sendState = text(i[3]).trimmed();
    return hold;
}

}  // namespace

// Answers by the guard's own SQL conditions, so a slip reported free here is one the slip triggers
// let through at that moment. A missing slip also gives nullopt.
std::optional<InvoiceHold> invoiceHoldOf(db::Connection& conn, db::Transaction& tr, int slipKey) {
    const std::optional<StoredMarks> m = readMarks(conn, tr, slipKey);
    if (!m || !(m->heldAsOwn || m->heldCovered)) return std::nullopt;
    return holdOf(conn, tr, slipKey, *m);
}

// Wider than invoiceHoldOf: it goes by the marks and not by the guard's flags, so a slip that
// still carries a serial is reported even after its send was released.
std::optional<InvoiceHold> electronicHoldOf(db::Connection& conn, db::Transaction& tr,
                                            int slipKey) {
    const std::optional<StoredMarks> m = readMarks(conn, tr, slipKey);
    if (!m) return std::nullopt;
    // A mark "1" without a serial on another kind is a paper invoice or a
    // card payment's mark.
    if (!m->marks.markEmpty() && !m->marks.hasSerial() &&
        m->kind != JunPu_GuBun_Code::SalesElectronicInvoice &&
        !(m->kind == JunPu_GuBun_Code::Sale && m->marks.listed() &&
          m->code == JunPu_GuBun_Code::SalesElectronicInvoice))
        return std::nullopt;
    // An empty mark passes the filter above whatever kind of invoice it names, so a slip under a
    // consolidated paper invoice is dropped only here, by the electronic flag.
    const std::optional<InvoiceHold> hold = holdOf(conn, tr, slipKey, *m);
    if (!hold || !hold->electronic) return std::nullopt;
    return hold;
}

// The order of the tests matters: a manual save is named before the general electronic case, which
// would hide it. For an invoice row the number of covered slips decides between single and
// consolidated; for a slip, own does.
QString invoiceHoldName(const InvoiceHold& hold) {
    if (hold.manual()) return QStringLiteral("수동저장한 전자세금계산서");
    if (hold.electronic) return QStringLiteral("전자세금계산서");
    if (hold.row)
        return hold.slips > 0 ? QStringLiteral("일괄 세금계산서") : QStringLiteral("세금계산서");
    return hold.own ? QStringLiteral("세금계산서") : QStringLiteral("일괄 세금계산서");
}

// Returns an empty string when nothing is known, and callers then leave out the parentheses. A
// paper invoice row covering three slips ends in "전표 3건 포함"; a slip's own hold has no such part.
QString invoiceHoldNames(const InvoiceHold& hold, bool withSendState) {
    QStringList names;
    if (hold.date.isValid())
        names
            << QStringLiteral("작성일자 %1").arg(hold.date.toString(QStringLiteral("yyyy-MM-dd")));
    // A manual save has no serial of the service: its name says what it is.
    if (!hold.serial.isEmpty() && !hold.manual())
        names << QStringLiteral("일련번호 %1").arg(hold.serial);
    if (hold.row && hold.slips > 0) names << QStringLiteral("전표 %1건 포함").arg(hold.slips);
    if (withSendState && sendUnsettled(hold.sendState)) names << QStringLiteral("전송확인 필요");
    return names.join(QStringLiteral(", "));
}

namespace {

// "이 전표는 <invoice>(작성일자 …, 일련번호 …)로 발행된 전표입니다." or, covered,
// "…에 포함된 전표입니다."; an unsettled send named as well when asked.
QString heldSlipText(const InvoiceHold& hold, bool withSendState) {
    QString invoice = invoiceHoldName(hold);
    const QString names = invoiceHoldNames(hold, withSendState);
    if (!names.isEmpty()) invoice += QStringLiteral("(%1)").arg(names);
    // Has to be tested before own, because invoiceRowHoldOf sets both flags and the row would
    // otherwise be described as a slip issued as an invoice.
    if (hold.row)
        return (hold.manual() ? QStringLiteral("이 전표는 %1입니다.")
                              : QStringLiteral("이 전표는 발행된 %1입니다."))
            .arg(invoice);
    if (hold.manual() && hold.own)
        return QStringLiteral("이 전표는 %1로 저장된 전표입니다.").arg(invoice);
    return (hold.own ? QStringLiteral("이 전표는 %1로 발행된 전표입니다.")
                     : QStringLiteral("이 전표는 %1에 포함된 전표입니다."))
        .arg(invoice);
}

// What stands of an electronic invoice after its take-back here: the
// service keeps what it was sent; a manual save was never sent by us.
QString keptAtTheService(const InvoiceHold& hold) {
    return hold.manual() ? QStringLiteral(
                               "(수동저장한 계산서는 이 프로그램에서 보낸 것이 아니므로, 밖에서 "
                               "발행한 계산서는 그곳에서 따로 정리하셔야 합니다.)")
                         : QStringLiteral("(국세청에 보낸 계산서는 그대로 남습니다.)");
}

}  // namespace

// Puts the hold condition in the WHERE clause, so a key that is missing, is not an invoice row or
// is not held gives no row and nullopt. The count of covered slips comes from the same statement
// and uses the same coversSql rule as the rest of the program.
std::optional<InvoiceHold> invoiceRowHoldOf(db::Connection& conn, db::Transaction& tr, int key) {
    static const QString sql =
        QStringLiteral(
            "SELECT T.JUNPU_GUBUN, T.PANMAEDATE, T.TOP_SG_SERIALNUM, T.TOP_SG_SEND_STATE, "
            "(SELECT COUNT(*) FROM PANMAETOP C WHERE %1) FROM PANMAETOP T WHERE "
            "T.PANMAE_TOP_COUNT = ? AND %2")
            .arg(slips::coversSql(QStringLiteral("C"), QStringLiteral("T.PANMAE_TOP_COUNT")),
                 slips::heldInvoiceRowSql(QStringLiteral("T")));
    const db::QueryResult r = conn.select(sql, {key}, &tr);
    if (r.rows.empty()) return std::nullopt;
    const db::Row& row = r.rows[0];
    InvoiceHold hold;
    hold.own = true;
    hold.row = true;
    hold.invoiceKey = key;
    hold.serial = text(row[2]).trimmed();
    hold.electronic =
        row[0].toInt() == JunPu_GuBun_Code::SalesElectronicInvoice || !hold.serial.isEmpty();
    hold.date = row[1].toDateTime().date();
    hold.sendState = text(row[3]).trimmed();
    hold.slips = row[4].toInt();
    return hold;
}

// The inner join means an invoice without a TOP_SG_CARDS_OFF record gives nullopt, as does one
// that no longer stands. The customer is only left joined: when it is gone the hold is still
// found, with an empty name that cardCustomerOf words around.
std::optional<InvoiceHold> cardInvoiceHold(db::Connection& conn, db::Transaction& tr,
                                           int invoiceKey) {
    static const QString sql =
        QStringLiteral(
            "SELECT CARD_I.JUNPU_GUBUN, CARD_I.PANMAEDATE, CARD_I.TOP_SG_SERIALNUM, "
            "CARD_I.TOP_SG_SEND_STATE, CARD_P.SG_FROM, CARD_P.SG_TO, G.GOGAEKNAME FROM "
            "PANMAETOP CARD_I JOIN TOP_SG_CARDS_OFF CARD_P ON CARD_P.SG_INVOICE = "
            "CARD_I.PANMAE_TOP_COUNT LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = CARD_P.SG_GOGAEKCOUNT "
            "WHERE CARD_I.PANMAE_TOP_COUNT = ? AND %1")
            .arg(slips::standingCardInvoiceSql(QStringLiteral("CARD_I")));
    const db::QueryResult r = conn.select(sql, {invoiceKey}, &tr);
    if (r.rows.empty()) return std::nullopt;
    const db::Row& row = r.rows[0];
    InvoiceHold hold;
    hold.cards = true;
    hold.invoiceKey = invoiceKey;
    hold.serial = text(row[2]).trimmed();
    hold.electronic =
        row[0].toInt() == JunPu_GuBun_Code::SalesElectronicInvoice || !hold.serial.isEmpty();
    hold.date = row[1].toDateTime().date();
    hold.sendState = text(row[3]).trimmed();
    hold.cardsFrom = row[4].toDateTime().date();
    hold.cardsTo = row[5].toDateTime().date();
    hold.cardsCustomer = text(row[6]).trimmed();
    return hold;
}

std::optional<InvoiceHold> cardHoldOf(db::Connection& conn, db::Transaction& tr, int slipKey) {
    // The earliest standing invoice that took the slip's card payment off.
    static const QString sql =
        QStringLiteral(
            "SELECT (SELECT FIRST 1 CARD_I.PANMAE_TOP_COUNT %1 ORDER BY CARD_I.PANMAEDATE, "
            "CARD_I.PANMAE_TOP_COUNT) FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = ?")
            .arg(slips::cardHoldersSql(QStringLiteral("T")));
    const db::QueryResult r = conn.select(sql, {slipKey}, &tr);
    // Two different misses: no row means the slip is not there, and a NULL in the row means no
    // standing invoice took its card payment off.
    if (r.rows.empty() || r.rows[0][0].isNull()) return std::nullopt;
    return cardInvoiceHold(conn, tr, r.rows[0][0].toInt());
}

namespace {

// Where a card-excluded invoice is taken back.
QString cardTakeBack(const InvoiceHold& hold) {
    // Completes a sentence the caller left open: the texts placed before it end in "…하려면 ", so new
    // wording there has to end the same way.
    return hold.electronic
               ? QStringLiteral(
                     "먼저 전자세금계산관리 → 자료삭제로 그 계산서를 정리하시기 "
                     "바랍니다. ") +
                     keptAtTheService(hold)
               : QStringLiteral("먼저 세금계산관리의 삭제로 그 계산서를 취소하시기 바랍니다.");
}

QString cardInvoiceNamed(const InvoiceHold& hold) {
    QString invoice = invoiceHoldName(hold);
    const QString names = invoiceHoldNames(hold, true);
    if (!names.isEmpty()) invoice += QStringLiteral("(%1)").arg(names);
    return invoice;
}

}  // namespace

namespace {

// "거래처 갑상사의 " as far as the name is known.
QString cardCustomerOf(const InvoiceHold& hold) {
    // Carries its own particle and trailing space, so the templates put the next word directly
    // after its placeholder.
    return hold.cardsCustomer.isEmpty() ? QStringLiteral("이 거래처의 ")
                                        : QStringLiteral("거래처 %1의 ").arg(hold.cardsCustomer);
}

QString dayOf(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
}

}  // namespace

// For a slip whose card payment is already off an invoice's sums. Both values go into one arg
// call, which replaces them in a single pass, so a percent sign in a customer's name is not taken
// for a placeholder.
QString cardHoldMessage(const InvoiceHold& hold, bool deleting) {
    return QStringLiteral(
               "[ 세금계산서 카드결제 전표 ] 이 전표의 카드결제 금액은 %1%2에서 빼고 발행한 "
               "금액입니다(카드수금액 제외 집계).\r")
               .arg(cardCustomerOf(hold), cardInvoiceNamed(hold)) +
           (deleting ? QStringLiteral("전표를 삭제하지 않았습니다. 삭제하려면 ")
                     : QStringLiteral("전표의 거래처, 날짜와 카드결제 금액은 바꾸거나 지우지 "
                                      "않았습니다. 고치거나 삭제하려면 ")) +
           cardTakeBack(hold);
}

// For a card payment that would come into an invoice's period, unlike cardHoldMessage. The text is
// built in three parts: the invoice with its period, what was not saved and what still can be, and
// how to take the invoice back.
QString cardEntryMessage(const InvoiceHold& hold, const CardEntry& entry) {
    const QString head =
        QStringLiteral(
            "[ 세금계산서 카드결제 전표 ] %1는 %2%3 ~ %4 카드결제를 빼고 발행한 "
            "계산서입니다(카드수금액 제외 집계). 그 계산서가 있는 동안 이 기간에는 카드결제가 "
            "새로 들어오거나 늘어나지 않습니다.\r")
            .arg(cardInvoiceNamed(hold), cardCustomerOf(hold), dayOf(hold.cardsFrom),
                 dayOf(hold.cardsTo));
    QString what;
    switch (entry.write) {
        case db::CardWrite::OnSlip:
            what = QStringLiteral(
                       "이 전표(전표일자 %1)에 카드결제 금액을 넣지 않았습니다.\r이 전표는 "
                       "카드결제 금액 없이 저장할 수 있습니다. 이 전표에 카드결제를 넣으려면 ")
                       .arg(dayOf(entry.date));
            break;
        case db::CardWrite::Raise:
            // Shows the amount the slip has now, not the one typed: a stored 55000 reads
            // "55,000원", the most it may keep while the invoice stands.
            what =
                QStringLiteral(
                    "이 전표(전표일자 %1)의 카드결제를 지금 금액 %2원보다 늘리지 "
                    "않았습니다.\r이 기간 안에서는 카드결제를 줄이거나 지우거나 날짜를 "
                    "옮기는 것만 저장됩니다. 늘리려면 ")
                    .arg(dayOf(entry.date), fmt::formatFloat(entry.cards, QStringLiteral("#,##0")));
            break;
        case db::CardWrite::MoveDate:
            what = QStringLiteral(
                       "이 카드결제 전표(전표일자 %1)를 그 기간의 날짜로 옮기지 않았습니다.\r"
                       "날짜는 그 기간 밖으로 하시거나, 이 기간으로 옮기려면 ")
                       .arg(dayOf(entry.date));
            break;
        // The slip's present customer fills both uses of %1; the invoice's customer, to whom the
        // slip was being moved, comes from the hold.
        case db::CardWrite::MoveCustomer:
            what = QStringLiteral(
                       "이 카드결제 전표(거래처 %1)를 %2그 기간으로 옮기지 않았습니다.\r"
                       "거래처는 %1 그대로 두시거나, 옮기려면 ")
                       .arg(entry.customer.isEmpty() ? QStringLiteral("-") : entry.customer,
                            cardCustomerOf(hold));
            break;
        // Also takes the insert of a new slip, for which there is no stored date, amount or
        // customer to show.
        default:
            what = QStringLiteral(
                "이 카드결제는 저장하지 않았습니다.\r카드결제는 그 기간 밖의 날짜로 "
                "저장하시거나, 이 기간에 넣으려면 ");
            break;
    }
    return head + what + cardTakeBack(hold);
}

// The last sentence promises that remarks and item text can still be saved. That is true only
// while invoiceRowBoundColumns leaves those columns out, so the two have to change together.
QString invoiceRowHoldMessage(const InvoiceHold& hold) {
    const QString where =
        hold.electronic
            ? QStringLiteral(
                  "바꾸려면 먼저 전자세금계산관리 → 자료삭제로 그 계산서를 정리한 뒤 새로 "
                  "발행하시기 바랍니다. ") +
                  keptAtTheService(hold)
            : QStringLiteral(
                  "바꾸려면 먼저 세금계산관리의 삭제(발행취소)로 이 계산서를 취소한 뒤 새로 "
                  "발행하시기 바랍니다. (포함된 전표는 다시 발행할 수 있게 됩니다.)");
    return QStringLiteral("[ 세금계산서 발행전표 ] ") + heldSlipText(hold, true) +
           QStringLiteral(
               "\r계산서의 작성일자, 거래처, 구분과 금액은 바꾸거나 삭제하지 않았습니다. ") +
           where + QStringLiteral("\r비고와 품목 내용은 그대로 고쳐서 저장할 수 있습니다.");
}

// Electronic is decided first, because an electronic invoice is taken back in the same place
// whether the slip is its own or covered. Only paper invoices need the split between cancelling
// one slip's invoice and deleting a consolidated one.
QString invoiceHoldMessage(const InvoiceHold& hold) {
    const QString where =
        hold.electronic ? QStringLiteral(
                              "고치거나 삭제하려면 먼저 전자세금계산관리 → 자료삭제로 그 계산서를 "
                              "정리하시기 바랍니다. ") +
                              keptAtTheService(hold)
        : hold.own ? QStringLiteral(
                         "고치거나 삭제하려면 먼저 판매 전표의 '발행취소'나 세금계산관리의 "
                         "삭제로 그 계산서를 취소하시기 바랍니다.")
                   : QStringLiteral(
                         "고치거나 삭제하려면 먼저 세금계산관리의 삭제로 그 일괄 세금계산서를 "
                         "취소하시기 바랍니다. (포함된 전표가 모두 다시 발행할 수 있게 "
                         "됩니다.)");
    return QStringLiteral("[ 세금계산서 발행전표 ] ") + heldSlipText(hold, true) +
           QStringLiteral("\r전표의 내용은 바꾸지 않았습니다. ") + where;
}

namespace {

// A card payment's refusal in the words of the write it refused: the invoice
// with its customer and period, and the slip as it stands (the failed write
// left it as it was; a new slip is not there).
QString describeCardRefusal(db::Connection& conn, db::Transaction& tr, const db::HeldSlipError& e) {
    const std::optional<InvoiceHold> cards = cardInvoiceHold(conn, tr, e.cardInvoiceKey());
    // If the invoice no longer stands when it is read, there is nothing to describe and the
    // exception's own text is used.
    if (!cards) return e.userMessage();
    // These two writes touch a payment the invoice already took off. The remaining ones bring a
    // payment in or raise it, and need the slip's present values for their text.
    if (e.cardWrite() == db::CardWrite::Change || e.cardWrite() == db::CardWrite::Delete)
        return cardHoldMessage(*cards, e.cardWrite() == db::CardWrite::Delete);
    CardEntry entry;
    const db::QueryResult slip = conn.select(
        QStringLiteral("SELECT T.PANMAEDATE, T.NCACHE, G.GOGAEKNAME FROM PANMAETOP T LEFT JOIN "
                       "GOGAEK G ON G.GOGAEKCOUNT = T.GOGAEKCOUNT WHERE T.PANMAE_TOP_COUNT = ?"),
        {e.slipKey()}, &tr);
    // A write of a slip that is not there was its insert.
    if (!slip.rows.empty()) {
        // Set only when the slip exists; for a refused insert the entry keeps its defaults.
        entry.write = e.cardWrite();
        entry.date = slip.rows[0][0].toDateTime().date();
        entry.cards = slip.rows[0][1].isNull() ? 0.0 : slip.rows[0][1].toDouble();
        entry.customer = text(slip.rows[0][2]).trimmed();
    }
    return cardEntryMessage(*cards, entry);
}

// What a write the database refused says: the invoice that holds the slip,
// or that took the card payments of its customer and period off.
QString describeHeldSlip(db::Connection& conn, db::Transaction& tr, const db::HeldSlipError& e) {
    // An exception that names a card invoice is settled first, since it already says which rule
    // refused. With only a slip key the rules are tried in turn: the slip's own hold, the invoice
    // row, then the card payments.
    if (e.cardInvoiceKey() != 0) return describeCardRefusal(conn, tr, e);
    const int slipKey = e.slipKey();
    if (const std::optional<InvoiceHold> hold = invoiceHoldOf(conn, tr, slipKey))
        return invoiceHoldMessage(*hold);
    if (const std::optional<InvoiceHold> row = invoiceRowHoldOf(conn, tr, slipKey))
        return invoiceRowHoldMessage(*row);
    // A card payment an invoice took off, refused by a trigger that names
    // the slip alone (a guard an earlier release built).
    if (const std::optional<InvoiceHold> cards = cardHoldOf(conn, tr, slipKey))
        return cardHoldMessage(*cards, db::heldSlipStatementDeletes());
    // Reached when none of the reads finds a hold, so the user still gets a text naming the slip.
    return db::heldSlipFallbackMessage(slipKey);
}

// Registers the describer during static initialisation; the comma expression makes the call and
// gives the constant its value. The data layer can then word refusals through a function it is
// handed, without calling the slip code by name.
const bool describerSet = (db::setHeldSlipDescriber(describeHeldSlip), true);

}  // namespace

// Meant for a hold whose electronic flag is set: the way out it names exists for electronic
// invoices only.
QString electronicDeleteRefusal(const InvoiceHold& hold) {
    return QStringLiteral("[ 전자세금계산서 발행전표 ] ") + heldSlipText(hold, true) +
           QStringLiteral(
               "\r전표를 삭제하지 않았습니다. 먼저 전자세금계산관리 → 자료삭제로 그 계산서를 "
               "정리하시면 전표를 삭제할 수 있습니다.\r") +
           keptAtTheService(hold);
}

// Lets a writer stop with the full message before it has changed anything, instead of failing at a
// trigger halfway through.
void refuseInvoicedSlip(db::Connection& conn, db::Transaction& tr, int slipKey) {
    if (const std::optional<InvoiceHold> hold = invoiceHoldOf(conn, tr, slipKey))
        throw Error("slip held by an invoice", invoiceHoldMessage(*hold));
}

// Opens and ends a read-only transaction of its own, so the answer is a snapshot: another PC can
// issue an invoice right after it. Use it to warn early; the write itself still has to meet the
// guard.
std::optional<QString> invoiceHoldRefusal(db::Connection& conn, int slipKey) {
    db::TxOptions read;
    read.readOnly = true;
    const std::unique_ptr<db::Transaction> tr = conn.begin(read);
    const std::optional<InvoiceHold> hold = invoiceHoldOf(conn, *tr, slipKey);
    tr->commit();
    if (!hold) return std::nullopt;
    return invoiceHoldMessage(*hold);
}

// NULL amounts and a NULL head office read as 0, so sameSlipIdentity sees no difference between
// NULL and 0. Values go in by position, and TOPGITAN2 is selected before TOPGITAN1 for that
// reason.
std::optional<SlipIdentity> readSlipIdentity(db::Connection& conn, int slipKey,
                                             db::Transaction* tr) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, "
                       "TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY FROM PANMAETOP WHERE "
                       "PANMAE_TOP_COUNT = ?"),
        {slipKey}, tr);
    if (r.rows.empty()) return std::nullopt;
    const db::Row& s = r.rows[0];
    auto number = [](const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); };
    return SlipIdentity{s[0].toInt(), s[1].toInt(), s[2].toInt(), s[3].toDateTime().date(),
                        number(s[4]), number(s[5]), number(s[6])};
}

// Amounts are doubles, so they match within half a hundredth: 100.00 and 100.004 are the same,
// 100.00 and 100.01 are not. The head office is compared as stored: an empty link, read as 0,
// differs from a link to the customer itself.
bool sameSlipIdentity(const SlipIdentity& a, const SlipIdentity& b) {
    const auto same = [](double x, double y) { return std::fabs(x - y) < 0.005; };
    return a.customerKey == b.customerKey && a.headOfficeKey == b.headOfficeKey &&
           a.kind == b.kind && a.date == b.date && same(a.supply, b.supply) && same(a.vat, b.vat) &&
           same(a.total, b.total);
}

QString electronicReleaseRefusal(const InvoiceHold& hold) {
    return QStringLiteral("[ 발행취소 불가 ] ") + heldSlipText(hold, false) +
           QStringLiteral(
               "\r전자세금계산서는 여기서 취소하지 않습니다. 전자세금계산관리에서 그 계산서를 "
               "자료삭제 하시기 바랍니다.\r") +
           (hold.manual() ? keptAtTheService(hold)
                          : QStringLiteral("(국세청에 보낸 계산서는 그대로 남으며, 전표를 다시 "
                                           "발행할 때는 재발행 여부를 먼저 묻습니다.)"));
}

// Nullopt covers two cases, a slip that is free and a slip with a paper invoice of its own; the
// caller may go on with both.
std::optional<InvoiceHold> releaseRefusedBy(db::Connection& conn, db::Transaction& tr,
                                            int slipKey) {
    // Asked first because it also reports slips with an electronic serial that the guard no longer
    // holds, which the second question would let pass.
    if (std::optional<InvoiceHold> e = electronicHoldOf(conn, tr, slipKey)) return e;
    // A consolidated invoice is taken back whole, never one slip of it.
    std::optional<InvoiceHold> hold = invoiceHoldOf(conn, tr, slipKey);
    if (hold && !hold->own) return hold;
    return std::nullopt;
}

// Once electronic is excluded the text speaks of a consolidated paper invoice. That fits holds
// from releaseRefusedBy, which returns no other paper kind.
QString releaseRefusal(const InvoiceHold& hold) {
    if (hold.electronic) return electronicReleaseRefusal(hold);
    return QStringLiteral("[ 발행취소 불가 ] ") + heldSlipText(hold, false) +
           QStringLiteral(
               "\r일괄 세금계산서는 전표 하나만 취소하지 않습니다. 그 계산서의 금액과 내용이 "
               "포함된 전표 전체로 발행되었기 때문입니다.\r세금계산관리에서 그 계산서를 "
               "삭제하면 포함된 전표가 모두 다시 발행할 수 있게 됩니다. 그 뒤 필요한 전표로 "
               "다시 일괄집계하여 발행하시기 바랍니다.");
}

// Gives false when the slip is not there and throws when the release is refused; in both cases
// nothing has been written yet.
bool releasePaperInvoiceMark(db::Connection& conn, int slipKey, const QString& mark,
                             const std::vector<std::pair<QString, QVariant>>& also) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The customer row first: the freed slip reads its head office under
        // the lock the link and unlink take.
        if (!money::holdSlipCustomer(conn, tr, slipKey)) return false;
        // Comes before the slip's row is locked, like the customer above. Keep customers before
        // slips: paths that take the same locks in opposite orders can block each other.
        slips::holdReturningCustomers(conn, tr, {slipKey}, slipKey);
        // WITH LOCK keeps the row from changing until the transaction ends, so the send state and
        // the marks checked next are still true when the update runs.
        const db::QueryResult r =
            conn.select(QStringLiteral("SELECT GOGAEKCOUNT, TOP_SG_SEND_STATE FROM PANMAETOP WHERE "
                                       "PANMAE_TOP_COUNT = ? WITH LOCK"),
                        {slipKey}, &tr);
        if (r.rows.empty()) return false;
        // Has to come before the update, which clears the send columns and would erase the trace
        // of a send whose result is not known.
        refuseUnsettledSend(r.rows[0][1]);
        if (const std::optional<InvoiceHold> refused = releaseRefusedBy(conn, tr, slipKey))
            throw Error("release of a slip another invoice holds", releaseRefusal(*refused));
        // The paper invoice's own cancel frees the slip.
        const slips::InvoicePath path(conn, tr);
        // The serial goes together with the send columns. A serial left behind with an empty state
        // would count as not released, and the guard would go on holding the slip.
        money::detail::ColumnValues cols{{QStringLiteral("SAEGUM_PRINT"), mark},
                                         {QStringLiteral("TOP_SG_SERIALNUM"), QVariant()},
                                         {QStringLiteral("TOP_SG_SEND_STATE"), QVariant()},
                                         {QStringLiteral("TOP_SG_SEND_TIME"), QVariant()},
                                         {QStringLiteral("TOP_SG_SEND_PRIOR"), QVariant()}};
        // Appended without a check for repeats, so the caller must not pass a column already set
        // above.
        cols.insert(cols.end(), also.begin(), also.end());
        money::detail::appendStamp(cols, makeAuditStamp(conn, false));
        // Runs while the path opened above is alive, since these are bound columns and the header
        // guard would refuse them otherwise. The path lasts to the end of the lambda and so covers
        // the return of the freed slip too.
        money::detail::updateRow(conn, tr, QStringLiteral("PANMAETOP"),
                                 QStringLiteral("PANMAE_TOP_COUNT"), slipKey, cols);
        // Free now: back to an accepted invoice that still names it.
        slips::returnFreedSlips(conn, tr, {slipKey}, slipKey);
        // Announced only after the commit, so that a list reloading on it reads the released slip;
        // a slip without a customer is announced with -1.
        announceAfterCommit(tr, Change::Slips, r.rows[0][0].isNull() ? -1 : r.rows[0][0].toInt());
        return true;
    });
}

}  // namespace vimbo
