#include "core/slips/invoicecleanup.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>

#include "core/slips/invoiceguard.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/releasedrecord.h"
#include "core/slips/slipplans.h"
#include "core/slips/slips.h"

namespace vimbo::slips {

namespace {

namespace K = JunPu_GuBun_Code;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString inSet(const CleanUpSet& set, const QString& alias) {
    if (set.condition.isEmpty()) return QStringLiteral("(1 = 1)");
    return QStringLiteral("(%1)").arg(QString(set.condition).replace(QStringLiteral("%1"), alias));
}

// Outside the set; a row the condition cannot decide (a NULL) stays as well.
QString outsideSet(const CleanUpSet& set, const QString& alias) {
    return QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END) = 0").arg(inSet(set, alias));
}

QString planOf(const CleanUpSet& set, const QString& alias) {
    return set.index.isEmpty() ? QString() : plan({byIndex(alias, set.index)});
}

// An invoice as its row stands: its kind, date, serial, send, and customer.
struct Described {
    InvoiceHold hold;
    QString customer;
    QVariant claimedAt;
};

std::optional<Described> describeRow(db::Connection& conn, db::Transaction& tr, int key) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT T.JUNPU_GUBUN, T.SAEGUM_CODE_GUBUN, T.PANMAEDATE, "
                       "T.TOP_SG_SERIALNUM, T.TOP_SG_SEND_STATE, T.TOP_SG_SEND_TIME, "
                       "COALESCE(G.GOGAEKNAME, T.TOP_GOGAEKNAME) FROM PANMAETOP T LEFT JOIN "
                       "GOGAEK G ON G.GOGAEKCOUNT = T.GOGAEKCOUNT WHERE T.PANMAE_TOP_COUNT = ?"),
        {key}, &tr);
    if (r.rows.empty()) return std::nullopt;
    const db::Row& row = r.rows[0];
    const int kind = row[0].toInt();
    Described d;
    d.hold.invoiceKey = key;
    // An invoice row of its own covers slips; any other row is its own invoice.
    d.hold.own = kind < K::SalesTaxInvoice || kind > K::PurchaseElectronicInvoice;
    d.hold.serial = text(row[3]);
    d.hold.electronic = !d.hold.serial.isEmpty() || kind == K::SalesElectronicInvoice ||
                        row[1].toInt() == K::SalesElectronicInvoice;
    d.hold.date = row[2].toDateTime().date();
    d.hold.sendState = text(row[4]);
    d.claimedAt = row[5];
    d.customer = text(row[6]);
    return d;
}

// "전자세금계산서(작성일자 …, 일련번호 …, 거래처 …)", the send's state added when given.
QString named(const Described& d, const QString& sendState = {}) {
    QStringList names;
    const QString known = invoiceHoldNames(d.hold, false);
    if (!known.isEmpty()) names << known;
    if (!d.customer.isEmpty()) names << QStringLiteral("거래처 %1").arg(d.customer);
    if (!sendState.isEmpty()) names << sendState;
    return invoiceHoldName(d.hold) + QStringLiteral("(%1)").arg(names.join(QStringLiteral(", ")));
}

QString takeBackWindow(const Described& d) {
    if (d.hold.electronic) return QStringLiteral("전자세금계산관리 → 자료삭제로");
    // A consolidated invoice is taken back whole.
    return d.hold.own ? QStringLiteral("세금계산관리의 삭제나 판매 전표의 '발행취소'로")
                      : QStringLiteral("세금계산관리의 삭제로");
}

// "거래처 …, 전표일자 …" of a slip.
QString slipNamed(db::Connection& conn, db::Transaction& tr, int key) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT COALESCE(G.GOGAEKNAME, T.TOP_GOGAEKNAME), T.PANMAEDATE FROM "
                       "PANMAETOP T LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = T.GOGAEKCOUNT WHERE "
                       "T.PANMAE_TOP_COUNT = ?"),
        {key}, &tr);
    if (r.rows.empty()) return QStringLiteral("전표번호 %1").arg(key);
    const QDate date = r.rows[0][1].toDateTime().date();
    return QStringLiteral("거래처 %1, 전표일자 %2")
        .arg(text(r.rows[0][0]),
             date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-"));
}

[[noreturn]] void refuse(const char* what, const QString& message) {
    throw CleanUpRefused(what, message);
}

// A row of the set whose send the service may be taking.
void refuseUnsettledSend(db::Connection& conn, db::Transaction& tr, const CleanUpSet& set) {
    const db::QueryResult r =
        conn.select(QStringLiteral("SELECT FIRST 1 T.PANMAE_TOP_COUNT FROM PANMAETOP T WHERE "
                                   "T.TOP_SG_SEND_STATE IN (?, ?) AND %1")
                            .arg(inSet(set, QStringLiteral("T"))) +
                        planOf(set, QStringLiteral("T")),
                    db::Params{SendState::Sending, SendState::Unsettled} + set.params, &tr);
    if (r.rows.empty()) return;
    const std::optional<Described> d = describeRow(conn, tr, r.rows[0][0].toInt());
    if (!d) return;
    const QDateTime now =
        conn.scalar(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"), {}, &tr)
            .toDateTime();
    const bool underWay = sendUnderWay(d->hold.sendState, d->claimedAt, now);
    // Until when the wait may last: the administrator may release the claim
    // this long after its ceiling.
    const QDateTime ceiling =
        d->hold.serial.isEmpty()
            ? QDateTime()
            : conn.scalar(QStringLiteral("SELECT SG_CEILING FROM TOP_SG_SERIAL WHERE "
                                         "SG_SERIALNUM = ?"),
                          {d->hold.serial}, &tr)
                  .toDateTime();
    // A fixed time, or none when it has come: the promise holds whenever it is read.
    const QDateTime offered =
        ceiling.isValid() ? ceiling.addSecs(kReleaseAfterCeilingSeconds) : QDateTime();
    const QString until =
        !offered.isValid() ? QString()
        : offered > now    ? QStringLiteral(
                                 "\r서비스의 답이 끝내 확인되지 않으면 관리자가 %1 이후 "
                                    "전자세금계산관리에서 그 계산서의 [자료삭제]로 발행 요청을 취소할 수 "
                                    "있으며, 그 뒤에는 이 계산서를 기다리지 않습니다.")
                              .arg(offered.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                        : QStringLiteral(
                              "\r서비스의 답이 끝내 확인되지 않으면 관리자가 "
                              "전자세금계산관리에서 그 계산서의 [자료삭제]로 발행 요청을 취소할 수 "
                              "있으며, 그 뒤에는 이 계산서를 기다리지 않습니다.");
    refuse("clean-up of an unsettled send",
           QStringLiteral("[ 삭제불가 ] 지울 자료에 전송 결과를 아직 모르는 전자세금계산서가 "
                          "있습니다.\r%1\r")
                   .arg(named(
                       *d, underWay ? QStringLiteral("전송중") : QStringLiteral("전송확인 필요"))) +
               (underWay ? QStringLiteral("지금 전송하고 있는 계산서이므로 아무것도 지우지 "
                                          "않았습니다. 잠시 후(1분 뒤) 전자세금계산관리에서 "
                                          "[전송확인]을 하신 뒤 다시 하시기 바랍니다.")
                         : QStringLiteral("서비스가 받았는지 모르는 계산서이므로 아무것도 지우지 "
                                          "않았습니다. 전자세금계산관리에서 [전송확인]을 하신 "
                                          "뒤 다시 하시기 바랍니다.") +
                               until));
}

// A record of an invoice released without proof that the settles still ask
// about, and that the set would take: a slip it names, or the invoice as it
// would stand again (its date and customer). The service's acceptance may
// yet come and stand it again in what was cleaned up.
void refusePendingRecord(db::Connection& conn, db::Transaction& tr, const CleanUpSet& set) {
    const QString slipIn = inSet(set, QStringLiteral("S"));
    const db::QueryResult r = conn.select(
        QStringLiteral(
            "SELECT FIRST 1 RR.SG_SERIALNUM, RR.SG_DATE, RR.SG_OWN_ROW, G.GOGAEKNAME, RR.SG_ROW, "
            "%4, CURRENT_TIMESTAMP FROM (SELECT R.*, R.SG_DATE AS PANMAEDATE, "
            "R.SG_GOGAEKCOUNT AS GOGAEKCOUNT FROM "
            "TOP_SG_RELEASED R WHERE %1) RR LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = "
            "RR.SG_GOGAEKCOUNT WHERE %2 OR EXISTS (SELECT 1 FROM PANMAETOP S WHERE "
            "S.PANMAE_TOP_COUNT = RR.SG_TOP_COUNT AND %3) OR EXISTS (SELECT 1 FROM "
            "TOP_SG_SERIAL_SLIP X JOIN PANMAETOP S ON S.PANMAE_TOP_COUNT = X.SG_SLIP WHERE "
            "X.SG_SERIALNUM = RR.SG_SERIALNUM AND %3) OR EXISTS (SELECT 1 FROM TOP_SG_HISTORY H "
            "JOIN PANMAETOP S ON S.PANMAE_TOP_COUNT = H.TOP_SG_PANMAE_TOP_COUNT WHERE "
            "H.TOP_SG_SAEGUM_PRINT_INT = RR.SG_TOP_COUNT AND %3) OR EXISTS (SELECT 1 FROM "
            "TOP_SG_CARD_SLIP C JOIN PANMAETOP S ON S.PANMAE_TOP_COUNT = C.SG_SLIP WHERE "
            "C.SG_INVOICE = RR.SG_TOP_COUNT AND %3) ORDER BY RR.SG_DATE, RR.SG_SERIALNUM")
            .arg(waitedRecordSql(QStringLiteral("R")), inSet(set, QStringLiteral("RR")), slipIn,
                 undecidedSinceSql(QStringLiteral("RR"))),
        set.params + set.params + set.params + set.params + set.params, &tr);
    if (r.rows.empty()) return;
    const db::Row& row = r.rows[0];
    Described d;
    d.hold.electronic = true;
    d.hold.serial = text(row[0]);
    d.hold.date = row[1].toDateTime().date();
    d.hold.own = row[2].toInt() != 1;
    d.customer = text(row[3]);
    // A customer deleted since: the name the invoice carried.
    if (d.customer.isEmpty())
        for (const auto& [column, value] : columnValuesFrom(row[4].toString()))
            if (column == QLatin1String("TOP_GOGAEKNAME")) d.customer = text(value);
    const QDate until = askedUntil(row[5], row[6].toDateTime());
    refuse(
        "clean-up of a released invoice still asked about",
        QStringLiteral("[ 삭제불가 ] 지울 자료에 서비스가 받았는지 아직 모르는 전자세금계산서가 "
                       "있습니다.\r%1\r발행 요청은 취소했지만 서비스가 나중에 받았다고 답하면 "
                       "다시 기록되는 계산서이므로 아무것도 지우지 않았습니다. 전자세금계산관리의 "
                       "[전송확인]으로 서비스의 답이 확인된 뒤 다시 하시기 바랍니다.\r서비스가 "
                       "계속 확인해 주지 않으면 %2부터의 [전송확인]에서는 이 계산서를 더 묻지 "
                       "않게 되고, 그 뒤에는 지울 수 있습니다. 그 전이라도 관리자는 "
                       "전자세금계산관리의 [취소요청 내역]에서 이 계산서의 확인을 끝낼 수 "
                       "있습니다.")
            .arg(named(d, QStringLiteral("발행 요청 취소")),
                 until.toString(QStringLiteral("yyyy-MM-dd"))));
}

// An invoice of the set that covers slips which would stay.
void refuseInvoiceLeavingSlips(db::Connection& conn, db::Transaction& tr, const CleanUpSet& set) {
    const QString covered =
        QStringLiteral("%1 AND %2")
            .arg(coversSql(QStringLiteral("S"), QStringLiteral("I.PANMAE_TOP_COUNT")),
                 outsideSet(set, QStringLiteral("S")));
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 I.PANMAE_TOP_COUNT FROM PANMAETOP I WHERE %1 AND EXISTS "
                       "(SELECT 1 FROM PANMAETOP S WHERE %2)")
                .arg(inSet(set, QStringLiteral("I")), covered) +
            planOf(set, QStringLiteral("I")),
        set.params + set.params, &tr);
    if (r.rows.empty()) return;
    const int invoice = r.rows[0][0].toInt();
    const db::QueryResult left = conn.select(
        QStringLiteral("SELECT S.PANMAE_TOP_COUNT FROM PANMAETOP I JOIN PANMAETOP S ON %1 WHERE "
                       "I.PANMAE_TOP_COUNT = ? ORDER BY S.PANMAEDATE, S.PANMAE_TOP_COUNT")
            .arg(covered),
        set.params + db::Params{invoice}, &tr);
    const std::optional<Described> d = describeRow(conn, tr, invoice);
    if (!d || left.rows.empty()) return;
    refuse("clean-up of an invoice whose slips stay",
           QStringLiteral("[ 삭제불가 ] 지울 %1에 지우지 않는 전표 %2건이 포함되어 "
                          "있습니다(%3%4).\r계산서만 지우면 그 전표가 계산서 없이 남으므로 "
                          "아무것도 지우지 않았습니다.\r먼저 %5 그 계산서를 정리하시거나, 그 "
                          "전표까지 함께 지워지도록 다시 정하시기 바랍니다.")
               // In one pass: a name may carry a '%'.
               .arg(named(*d), QString::number(left.rows.size()),
                    slipNamed(conn, tr, left.rows[0][0].toInt()),
                    left.rows.size() > 1 ? QStringLiteral(" 외") : QString(), takeBackWindow(*d)));
}

// Slips of the set (count, the first of them) that an invoice which would
// stay covers, or names and would get back (returning).
[[noreturn]] void refuseSlipsOfStayingInvoice(db::Connection& conn, db::Transaction& tr,
                                              const Described& d, int count, int firstSlip,
                                              bool returning) {
    const QString refusal =
        returning ? QStringLiteral(
                        "[ 삭제불가 ] 지울 전표 %1건은 지우지 않는 %2로 돌아갈 전표입니다"
                        "(%3%4).\r같은 공급에 이중 발행된 그 계산서는 지금 전표를 포함한 "
                        "계산서가 지워지면 전표를 다시 가져가므로, 전표를 지우면 전표 없이 "
                        "남게 되어 아무것도 지우지 않았습니다.\r먼저 %5 그 계산서를 "
                        "정리하시거나, 그 계산서까지 함께 지워지도록 다시 정하시기 "
                        "바랍니다.")
                  : QStringLiteral(
                        "[ 삭제불가 ] 지울 전표 %1건이 지우지 않는 %2에 포함되어 "
                        "있습니다(%3%4).\r전표만 지우면 계산서가 없는 전표를 가리키게 "
                        "되므로 아무것도 지우지 않았습니다.\r먼저 %5 그 계산서를 "
                        "정리하시거나, 그 계산서까지 함께 지워지도록 다시 정하시기 "
                        "바랍니다.");
    refuse(
        returning ? "clean-up of slips an invoice that stays would get back"
                  : "clean-up of slips an invoice that stays covers",
        refusal.arg(QString::number(std::max(count, 1)), named(d), slipNamed(conn, tr, firstSlip),
                    count > 1 ? QStringLiteral(" 외") : QString(), takeBackWindow(d)));
}

// A slip of the set covered by an invoice that would stay.
void refuseSlipLeavingInvoice(db::Connection& conn, db::Transaction& tr, const CleanUpSet& set) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 S.PANMAE_TOP_COUNT, S.SAEGUM_PRINT_INT FROM PANMAETOP S "
                       "WHERE %1 AND S.SAEGUM_PRINT_INT <> S.PANMAE_TOP_COUNT AND %2 AND NOT "
                       "EXISTS (SELECT 1 FROM PANMAETOP I WHERE I.PANMAE_TOP_COUNT = "
                       "S.SAEGUM_PRINT_INT AND %3)")
                .arg(inSet(set, QStringLiteral("S")), coveredHoldSql(QStringLiteral("S")),
                     inSet(set, QStringLiteral("I"))) +
            planOf(set, QStringLiteral("S")),
        set.params + set.params, &tr);
    if (r.rows.empty()) return;
    const int invoice = r.rows[0][1].toInt();
    const int slips =
        conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP S WHERE S.SAEGUM_PRINT_INT = ? "
                                   "AND S.PANMAE_TOP_COUNT <> ? AND %1 AND %2")
                        .arg(inSet(set, QStringLiteral("S")), coveredHoldSql(QStringLiteral("S"))),
                    db::Params{invoice, invoice} + set.params, &tr)
            .toInt();
    const std::optional<Described> d = describeRow(conn, tr, invoice);
    if (!d) return;
    refuseSlipsOfStayingInvoice(conn, tr, *d, slips, r.rows[0][0].toInt(), false);
}

// A slip of the set that a standing accepted invoice which would stay names
// (an invoice doubled by a late acceptance): the take-back of the invoice
// covering it, in this very clean-up or later, gives it back to that one.
void refuseSlipReturningToInvoice(db::Connection& conn, db::Transaction& tr,
                                  const CleanUpSet& set) {
    std::vector<int> candidates;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT S.PANMAE_TOP_COUNT FROM PANMAETOP S WHERE %1 AND "
                                    "EXISTS (SELECT 1 FROM TOP_SG_SERIAL_SLIP N WHERE N.SG_SLIP "
                                    "= S.PANMAE_TOP_COUNT)")
                             .arg(inSet(set, QStringLiteral("S"))) +
                         planOf(set, QStringLiteral("S")),
                     set.params, &tr)
             .rows)
        candidates.push_back(r[0].toInt());
    if (candidates.empty()) return;
    std::map<int, std::vector<int>> slipsOf;  // invoice -> its slips of the set, by key
    for (const ReturningSlip& r : standingNamers(conn, &tr, candidates))
        if (!r.alongside) slipsOf[r.invoiceKey].push_back(r.slip);
    const QString inside =
        QStringLiteral("SELECT COUNT(*) FROM PANMAETOP I WHERE I.PANMAE_TOP_COUNT = ? AND %1")
            .arg(inSet(set, QStringLiteral("I")));
    for (const auto& [invoice, slips] : slipsOf) {
        if (conn.scalar(inside, db::Params{invoice} + set.params, &tr).toInt() > 0) continue;
        const std::optional<Described> d = describeRow(conn, tr, invoice);
        if (!d) continue;
        refuseSlipsOfStayingInvoice(conn, tr, *d, int(slips.size()), slips.front(), true);
    }
}

// A slip of the set whose card payment an invoice that would stay took off
// its sums (core/slips/cardsoff.h).
void refuseCardSlipOfStayingInvoice(db::Connection& conn, db::Transaction& tr,
                                    const CleanUpSet& set) {
    namespace K = JunPu_GuBun_Code;
    const QString staying =
        QStringLiteral(
            "FROM TOP_SG_CARD_SLIP C JOIN PANMAETOP I ON I.PANMAE_TOP_COUNT = "
            "C.SG_INVOICE WHERE C.SG_SLIP = S.PANMAE_TOP_COUNT AND I.JUNPU_GUBUN IN "
            "(%1, %2) AND I.SAEGUM_PRINT = '1' AND COALESCE(I.TOP_SG_SEND_STATE, '') "
            "<> '%3' AND %4")
            .arg(K::SalesTaxInvoice)
            .arg(K::SalesElectronicInvoice)
            .arg(SendState::Released, outsideSet(set, QStringLiteral("I")));
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 S.PANMAE_TOP_COUNT, (SELECT FIRST 1 C.SG_INVOICE %1) FROM "
                       "PANMAETOP S WHERE %2 AND EXISTS (SELECT 1 %1)")
                .arg(staying, inSet(set, QStringLiteral("S"))) +
            planOf(set, QStringLiteral("S")),
        set.params + set.params + set.params, &tr);
    if (r.rows.empty()) return;
    const std::optional<Described> d = describeRow(conn, tr, r.rows[0][1].toInt());
    if (!d) return;
    refuse(
        "clean-up of a card payment an invoice that stays took off",
        QStringLiteral("[ 삭제불가 ] 지울 전표(%1)의 카드결제 금액은 지우지 않는 %2에서 빼고 "
                       "발행한 금액입니다(카드수금액 제외 집계).\r전표를 지우면 계산서의 "
                       "금액이 남은 전표와 맞지 않게 되므로 아무것도 지우지 않았습니다.\r먼저 "
                       "%3 그 계산서를 정리하시거나, 그 계산서까지 함께 지워지도록 다시 정하시기 "
                       "바랍니다.")
            .arg(slipNamed(conn, tr, r.rows[0][0].toInt()), named(*d), takeBackWindow(*d)));
}

}  // namespace

void refuseCuttingInvoices(db::Connection& conn, db::Transaction& tr, const CleanUpSet& set) {
    refuseUnsettledSend(conn, tr, set);
    refusePendingRecord(conn, tr, set);
    if (set.condition.isEmpty()) return;
    refuseInvoiceLeavingSlips(conn, tr, set);
    refuseSlipLeavingInvoice(conn, tr, set);
    refuseSlipReturningToInvoice(conn, tr, set);
    refuseCardSlipOfStayingInvoice(conn, tr, set);
}

}  // namespace vimbo::slips
