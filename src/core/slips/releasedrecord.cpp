#include "core/slips/releasedrecord.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "core/db/fbconnection.h"
#include "core/db/keychunks.h"
#include "core/db/keys.h"
#include "core/displayformat.h"
#include "core/money/balance.h"
#include "core/slips/cardsoff.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"

namespace vimbo::slips {

namespace {

QJsonObject valueJson(const QString& column, const QVariant& v) {
    QJsonObject o{{QStringLiteral("c"), column}};
    if (v.isNull()) {
        o.insert(QStringLiteral("t"), QStringLiteral("n"));
        return o;
    }
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
            o.insert(QStringLiteral("t"), QStringLiteral("i"));
            o.insert(QStringLiteral("v"), double(v.toLongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            o.insert(QStringLiteral("t"), QStringLiteral("d"));
            o.insert(QStringLiteral("v"), v.toDouble());
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            o.insert(QStringLiteral("t"), QStringLiteral("t"));
            o.insert(QStringLiteral("v"), v.toDateTime().toString(Qt::ISODateWithMs));
            break;
        default:
            o.insert(QStringLiteral("t"), QStringLiteral("s"));
            o.insert(QStringLiteral("v"), v.toString());
            break;
    }
    return o;
}

QVariant valueFrom(const QJsonObject& o) {
    const QString t = o.value(QStringLiteral("t")).toString();
    const QJsonValue v = o.value(QStringLiteral("v"));
    if (t == QLatin1String("i")) return qlonglong(v.toDouble());
    if (t == QLatin1String("d")) return v.toDouble();
    if (t == QLatin1String("t")) return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (t == QLatin1String("s")) return v.toString();
    return {};
}

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

QJsonArray columnValuesJson(const QStringList& columns, const db::Row& row) {
    QJsonArray out;
    for (int i = 0; i < columns.size() && size_t(i) < row.size(); ++i)
        out.append(valueJson(columns[i], row[size_t(i)]));
    return out;
}

ColumnValues columnValuesFrom(const QString& json) {
    ColumnValues out;
    // Our own column names only: anything else in the text is not used.
    static const QRegularExpression name(QStringLiteral("^[A-Z][A-Z0-9_]{0,30}$"));
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        const QString column = o.value(QStringLiteral("c")).toString();
        if (name.match(column).hasMatch()) out.emplace_back(column, valueFrom(o));
    }
    return out;
}

bool keepReleasedRecord(db::Connection& conn, db::Transaction& tr, const QString& serial, int key,
                        bool ownRow) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {key}, &tr);
    if (r.rows.empty()) return false;
    const db::Row& row = r.rows[0];
    QStringList columns;
    for (const db::ColumnInfo& c : r.columns) columns << c.name;
    const auto value = [&](const char* column) {
        const int i = r.indexOf(QLatin1String(column));
        return i < 0 ? QVariant() : row[size_t(i)];
    };
    const QString json = QString::fromUtf8(
        QJsonDocument(columnValuesJson(columns, row)).toJson(QJsonDocument::Compact));
    // A record kept already (an earlier try of the same release) stays.
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_RELEASED WHERE SG_SERIALNUM = ?"),
                    {serial}, &tr)
            .toInt() > 0)
        return true;
    conn.execute(
        QStringLiteral("INSERT INTO TOP_SG_RELEASED (SG_SERIALNUM, SG_TOP_COUNT, "
                       "SG_OWN_ROW, SG_GOGAEKCOUNT, SG_DATE, SG_SUPPLY, SG_VAT, SG_TOTAL, "
                       "SG_ITEM, SG_ROW, SG_RELEASED_AT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, CURRENT_TIMESTAMP)"),
        {serial, key, ownRow ? 1 : 0, value("GOGAEKCOUNT"), value("PANMAEDATE"), value("TOPGITAN2"),
         value("TOPGITAN1"), value("PANMAEPAY"), textOf(value("PANMAENAME")).left(50), json},
        &tr);
    return true;
}

std::optional<ReleasedRecord> readReleasedRecord(db::Connection& conn, db::Transaction& tr,
                                                 const QString& serial) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT SG_TOP_COUNT, SG_OWN_ROW, SG_GOGAEKCOUNT, SG_DATE, SG_SUPPLY, "
                       "SG_VAT, SG_TOTAL, SG_ITEM, SG_ROW, SG_ANSWER FROM TOP_SG_RELEASED WHERE "
                       "SG_SERIALNUM = ? WITH LOCK"),
        {serial}, &tr);
    if (r.rows.empty()) return std::nullopt;
    const db::Row& row = r.rows[0];
    ReleasedRecord out;
    out.serial = serial;
    out.key = row[0].toInt();
    out.ownRow = row[1].toInt() == 1;
    out.customerKey = row[2].toInt();
    out.date = row[3].toDateTime().date();
    out.supply = row[4].toDouble();
    out.vat = row[5].toDouble();
    out.total = row[6].toDouble();
    out.item = textOf(row[7]);
    out.row = columnValuesFrom(row[8].toString());
    out.answer = textOf(row[9]);
    return out;
}

// ---- the slips a serial named ---------------------------------------------------------------

namespace {

double number(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// What TOP_SG_SERIAL_SLIP keeps of a slip under N, as invoicedSlipWasFrom reads it.
const QString& keptColumns() {
    static const QString columns = QStringLiteral(
        "N.SG_GOGAEKCOUNT, N.SG_HEAD, N.SG_SLIP_DATE, N.SG_SUPPLY, N.SG_VAT, N.SG_TOTAL, "
        "N.SG_COLLECTED, N.SG_CARDS, N.SG_KIND, N.SG_VAT_MODE");
    return columns;
}

QVariant kept(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

// A slip named under a serial, as TOP_SG_SERIAL_SLIP keeps it, and the
// customer it stands on now (-1 when gone).
struct Named {
    int slip = 0;
    bool recorded = false;
    // Recorded with the figures of every mode (kind, total, collected amount,
    // cards): the previous release kept only who, when, supply and VAT.
    bool complete = false;
    InvoicedSlip was;
    int customerNow = -1;
};

std::vector<Named> namedUnder(db::Connection& conn, db::Transaction& tr, const QString& serial) {
    std::vector<Named> out;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT N.SG_SLIP, %1, T.GOGAEKCOUNT FROM "
                                    "TOP_SG_SERIAL_SLIP N LEFT JOIN PANMAETOP T ON "
                                    "T.PANMAE_TOP_COUNT = N.SG_SLIP WHERE N.SG_SERIALNUM = ? "
                                    "ORDER BY N.SG_SLIP, N.SG_GOGAEKCOUNT NULLS LAST")
                         .arg(keptColumns()),
                     {serial}, &tr)
             .rows) {
        // A slip named twice counts once, by what was recorded of it.
        if (!out.empty() && out.back().slip == r[0].toInt()) continue;
        Named n;
        n.slip = r[0].toInt();
        n.recorded = !r[1].isNull() && !r[3].isNull();
        n.complete = n.recorded && !r[9].isNull();
        if (n.recorded) n.was = invoicedSlipWasFrom(r, 1);
        n.customerNow =
            r[1 + kInvoicedSlipColumns].isNull() ? -1 : r[1 + kInvoicedSlipColumns].toInt();
        out.push_back(n);
    }
    return out;
}

// The period an invoice summed: its "일괄처리 from~to", else the month of its date.
std::pair<QDate, QDate> periodOf(const IssuedInvoice& invoice) {
    static const QRegularExpression range(
        QStringLiteral("(\\d{4}-\\d{2}-\\d{2})\\s*~\\s*(\\d{4}-\\d{2}-\\d{2})"));
    const QRegularExpressionMatch m = range.match(invoice.period);
    if (m.hasMatch()) {
        const QDate from = QDate::fromString(m.captured(1), Qt::ISODate);
        const QDate to = QDate::fromString(m.captured(2), Qt::ISODate);
        if (from.isValid() && to.isValid()) return {from, to};
    }
    if (!invoice.date.isValid()) return {};
    const QDate first(invoice.date.year(), invoice.date.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

// Whether a slip stands on the invoice's buyer: its own, or a branch's.
bool onBuyer(const InvoicedSlip& now, int buyer) {
    return now.customerKey == buyer || now.headOfficeKey == buyer;
}

// The day the invoice's history gives a slip it covered; invalid when none.
QDate historyDate(db::Connection& conn, db::Transaction& tr, const IssuedInvoice& invoice,
                  int slip) {
    return conn
        .scalar(QStringLiteral("SELECT FIRST 1 TOP_SG_DATE FROM TOP_SG_HISTORY WHERE "
                               "TOP_SG_PANMAE_TOP_COUNT = ? AND TOP_SG_SAEGUM_PRINT_INT = ? "
                               "ORDER BY TOP_SG_HISTORY_COUNT DESC"),
                {slip, invoice.historyKey}, &tr)
        .toDateTime()
        .date();
}

// What is known of a slip an older release named without its figures: gone,
// moved off the buyer, or dated otherwise than its history says (within the
// invoice's period when its history has no date). Empty when none of these.
QString knownChange(db::Connection& conn, db::Transaction& tr, const IssuedInvoice& invoice,
                    int slip, const InvoicedSlip& now) {
    if (!onBuyer(now, invoice.buyerKey)) return QStringLiteral("거래처(본사) 변경");
    const QDate dated = historyDate(conn, tr, invoice, slip);
    const auto [from, to] = periodOf(invoice);
    if (dated.isValid() ? now.date != dated : (!from.isValid() || now.date < from || now.date > to))
        return QStringLiteral("날짜 변경");
    return {};
}

// Whether the slips as they stand give the invoice's figures by their sums,
// as a consolidation in the invoice's mode sums them: collections their
// collected amounts as its total; sales their supply and VAT (a slip without
// VAT counted at a tenth of its supply), or their totals less the card
// payments of the buyer's own slips of its period. viaCards: only with the
// cards taken off. Otherwise what is known is said (note), and what is not:
// every slip's figures when they were named without (figuresKnown false), or,
// named with their supply and VAT (the previous release), a collection's
// collected amount or the card payments the invoice took off.
struct Sums {
    bool same = false;
    bool viaCards = false;
    QString note;
    // The figures judged: the invoice's total, the sales' total of its
    // slips (their collected sum for a collections' invoice) and the card
    // payments of its period (looked up only when the two differ).
    bool collections = false;
    qint64 invoiceTotal = 0, slipsTotal = 0, cards = 0;
};
Sums judgeSums(db::Connection& conn, db::Transaction* tr, const IssuedInvoice& invoice,
               const std::vector<InvoicedSlip>& nows, int leaveOut, bool figuresKnown = false) {
    Sums out;
    qint64 supply = 0, vat = 0, summedVat = 0, total = 0, collected = 0;
    bool collections = !nows.empty();
    for (const InvoicedSlip& now : nows) {
        supply += std::llround(now.supply);
        vat += std::llround(now.vat);
        summedVat += std::llround(now.vat) != 0 ? std::llround(now.vat)
                                                : std::llround(now.supply * 1.1 - now.supply);
        total += std::llround(now.total.value_or(0));
        collected += std::llround(now.collected.value_or(0));
        collections = collections && now.kind == JunPu_GuBun_Code::Collection;
    }
    const qint64 invoiceSupply = std::llround(invoice.supply);
    const qint64 invoiceVat = std::llround(invoice.vat);
    const qint64 invoiceTotal = invoiceSupply + invoiceVat;
    const auto amount = [](qint64 v) {
        return fmt::formatFloat(double(v), QStringLiteral("#,##0")) + QStringLiteral("원");
    };
    const QString unknown = QStringLiteral(
        "  전표별 금액이 기록되지 않은 계산서입니다. 전표의 날짜와 거래처는 그대로이나, %1(어느 "
        "전표가 바뀌었는지는 알 수 없습니다).");
    out.collections = collections;
    out.invoiceTotal = invoiceTotal;
    out.slipsTotal = collections ? collected : total;
    if (collections) {
        out.same = collected == invoiceTotal;
        const QString differs =
            QStringLiteral("지금 전표의 수금액 합계(%1)가 계산서 합계(%2)와 다릅니다")
                .arg(amount(collected), amount(invoiceTotal));
        if (!out.same)
            out.note = figuresKnown
                           ? QStringLiteral(
                                 "  이전 버전이 기록한 계산서라 전표별 수금액은 기록되어 "
                                 "있지 않습니다. 전표의 날짜와 거래처는 그대로이나, %1(어느 "
                                 "전표가 바뀌었는지는 알 수 없습니다).")
                                 .arg(differs)
                           : unknown.arg(differs);
        return out;
    }
    // Without cards: the paper and electronic forms' splits of the same sums,
    // and an exempt-only business's supply alone.
    if ((supply == invoiceSupply && (vat == invoiceVat || summedVat == invoiceVat)) ||
        supply + summedVat == invoiceTotal || (invoiceVat == 0 && supply == invoiceTotal)) {
        out.same = !nows.empty();
        return out;
    }
    const auto [from, to] = periodOf(invoice);
    const qint64 cards = from.isValid()
                             ? std::llround(cardSum(periodCardSlips(conn, tr, invoice.buyerKey,
                                                                    from, to, false, leaveOut)))
                             : 0;
    out.cards = cards;
    if (cards != 0 &&
        (total - cards == invoiceTotal || (invoiceVat == 0 && supply - cards == invoiceTotal))) {
        out.same = out.viaCards = true;
        return out;
    }
    if (figuresKnown) {
        // The slips give what they were named with: only the card payments
        // taken off are not known.
        out.note =
            QStringLiteral(
                "  이전 버전이 기록한 계산서라 계산서에서 뺀 카드결제는 기록되어 있지 않습니다. "
                "전표의 날짜, 거래처, 공급가액과 세액은 그대로이나, %1(어느 카드결제가 "
                "바뀌었는지는 알 수 없습니다).")
                .arg(cards != 0 ? QStringLiteral("지금 판매 합계(%1)에서 기간의 카드결제(%2)를 뺀 "
                                                 "금액이 계산서 합계(%3)가 되지 않습니다")
                                      .arg(amount(total), amount(cards), amount(invoiceTotal))
                                : QStringLiteral("지금 기간에 카드결제가 없어 판매 합계(%1)가 "
                                                 "계산서 합계(%2)가 되지 않습니다")
                                      .arg(amount(total), amount(invoiceTotal)));
        return out;
    }
    out.note = unknown.arg(
        cards != 0
            ? QStringLiteral("지금 전표의 공급가액 합계(%1)·세액 합계(%2)도, 판매 합계(%3)에서 "
                             "기간의 카드결제(%4)를 뺀 금액도 계산서 합계(%5)가 되지 않습니다")
                  .arg(amount(supply), amount(summedVat), amount(total), amount(cards),
                       amount(invoiceTotal))
            : QStringLiteral("지금 전표의 공급가액 합계(%1)·세액 합계(%2)가 계산서의 "
                             "공급가액(%3)·세액(%4)과 다릅니다")
                  .arg(amount(supply), amount(summedVat), amount(invoiceSupply),
                       amount(invoiceVat)));
    return out;
}

// Whether the card payments the serial's sums took may have come off them
// with no record of which (a claim of an earlier release).
bool cardsMayBeOff(db::Connection& conn, db::Transaction* tr, const QString& serial) {
    const QVariant off =
        conn.scalar(QStringLiteral("SELECT SG_CARDS_OFF FROM TOP_SG_SERIAL WHERE SG_SERIALNUM = ?"),
                    {serial}, tr);
    return off.isNull() || off.toInt() != 0;
}

// The figures of its mode written for each slip named without them, as it
// stands (the sums said they are the invoice's: viaCards, its card payments
// taken off), and the card payments of its period recorded under cardsKey.
void completeFigures(db::Connection& conn, db::Transaction& tr, const QString& serial,
                     const IssuedInvoice& invoice, const std::vector<Named>& named, bool viaCards,
                     int cardsKey) {
    for (const Named& n : named) {
        if (n.complete) continue;
        const std::optional<InvoicedSlip> now = invoicedSlipNow(conn, tr, n.slip);
        if (!now) continue;
        conn.execute(
            QStringLiteral("UPDATE TOP_SG_SERIAL_SLIP SET SG_GOGAEKCOUNT = ?, SG_HEAD = ?, "
                           "SG_SLIP_DATE = ?, SG_SUPPLY = ?, SG_VAT = ?, SG_TOTAL = ?, "
                           "SG_COLLECTED = ?, SG_CARDS = ?, SG_KIND = ?, SG_VAT_MODE = ? WHERE "
                           "SG_SERIALNUM = ? AND SG_SLIP = ?"),
            {now->customerKey, now->headOfficeKey, now->date, now->supply, now->vat,
             kept(now->total),
             now->kind == JunPu_GuBun_Code::Collection ? kept(now->collected) : QVariant(),
             viaCards ? kept(now->cards) : QVariant(), now->kind.value_or(0),
             now->vatMode.value_or(QString()), serial, n.slip},
            &tr);
    }
    conn.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CARDS_OFF = ? WHERE SG_SERIALNUM = ?"),
                 {viaCards ? 1 : 0, serial}, &tr);
    const auto [from, to] = periodOf(invoice);
    if (viaCards)
        keepCardsTakenOff(conn, tr, cardsKey, invoice.buyerKey, from, to,
                          periodCardSlips(conn, &tr, invoice.buyerKey, from, to, true, cardsKey));
}

// Slips an older release named without their figures get them when, all of
// them there, none changed as far as known (knownChange), and together they
// give the invoice's figures as a consolidation sums them (judgeSums).
// Otherwise none does: their figures are only known together.
void completeNamedFigures(db::Connection& conn, db::Transaction& tr, const QString& serial,
                          const IssuedInvoice& invoice, const std::vector<Named>& named,
                          int standingAs) {
    std::vector<InvoicedSlip> nows;
    for (const Named& n : named) {
        if (n.recorded) continue;
        const std::optional<InvoicedSlip> now = invoicedSlipNow(conn, tr, n.slip);
        if (!now || !knownChange(conn, tr, invoice, n.slip, *now).isEmpty()) return;
        nows.push_back(*now);
    }
    const Sums sums = judgeSums(conn, &tr, invoice, nows, standingAs);
    if (!sums.same) return;
    std::vector<Named> unrecorded;
    for (const Named& n : named)
        if (!n.recorded) unrecorded.push_back(n);
    completeFigures(conn, tr, serial, invoice, unrecorded, sums.viaCards, invoice.historyKey);
}

// The slip covered by the invoice, by key, its history row made where missing.
void coverSlip(db::Connection& conn, db::Transaction& tr, int slip, int invoiceKey,
               const QDate& date) {
    conn.execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT = ? "
                                "WHERE PANMAE_TOP_COUNT = ?"),
                 {invoiceKey, slip}, &tr);
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY WHERE "
                                   "TOP_SG_PANMAE_TOP_COUNT = ? AND TOP_SG_SAEGUM_PRINT_INT = ?"),
                    {slip, invoiceKey}, &tr)
            .toInt() == 0)
        conn.execute(
            QStringLiteral("INSERT INTO TOP_SG_HISTORY (TOP_SG_HISTORY_COUNT, "
                           "TOP_SG_PANMAE_TOP_COUNT, TOP_SG_SAEGUM_PRINT, "
                           "TOP_SG_SAEGUM_PRINT_INT, TOP_SG_DATE) VALUES (?, ?, '1', "
                           "?, ?)"),
            {New_Table_Key(conn, QStringLiteral("TOP_SG_HISTORY")), slip, invoiceKey, date}, &tr);
}

bool lockHeader(db::Connection& conn, db::Transaction& tr, int key) {
    return !conn.select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE "
                                       "PANMAE_TOP_COUNT = ? WITH LOCK"),
                        {key}, &tr)
                .rows.empty();
}

}  // namespace

double shownAmount(const InvoicedSlip& s) {
    return s.kind == JunPu_GuBun_Code::Collection ? s.collected.value_or(0) : s.supply + s.vat;
}

QString apartSlipsText(const std::vector<ApartSlip>& apart) {
    constexpr size_t kShown = 10;
    QStringList lines;
    // A slip by its day, else by its number; an amount only where known.
    for (size_t i = 0; i < apart.size() && i < kShown; ++i)
        lines << QStringLiteral("  %1  %2(%3)")
                     .arg(apart[i].date.isValid() ? apart[i].date.toString(Qt::ISODate)
                                                  : QStringLiteral("전표번호 %1").arg(apart[i].key),
                          apart[i].amountKnown
                              ? fmt::formatFloat(apart[i].total, QStringLiteral("#,##0")) +
                                    QStringLiteral("원  ")
                              : QString(),
                          apart[i].why);
    if (apart.size() > kShown) lines << QStringLiteral("  외 %1건").arg(apart.size() - kShown);
    return lines.join(QStringLiteral("\r"));
}

QString apartCause(const std::vector<ApartSlip>& apart) {
    const auto cards =
        std::count_if(apart.begin(), apart.end(), [](const ApartSlip& a) { return a.card; });
    const auto slips = qint64(apart.size()) - cards;
    if (cards == 0)
        return QStringLiteral(
                   "그 계산서의 전표 %1건은 그 사이 바뀌었거나 삭제되어 계산서의 금액과 맞지 "
                   "않으므로")
            .arg(slips);
    if (slips == 0)
        return QStringLiteral(
                   "그 계산서에서 뺀 카드결제가 그 사이 달라져(%1건) 계산서의 금액과 맞지 "
                   "않으므로")
            .arg(cards);
    return QStringLiteral(
               "그 계산서의 전표 %1건이 그 사이 바뀌었거나 삭제되고 계산서에서 뺀 카드결제도 "
               "달라져(%2건) 계산서의 금액과 맞지 않으므로")
        .arg(slips)
        .arg(cards);
}

bool sameInvoiceFigures(db::Connection& conn, db::Transaction& tr, int invoiceKey, double supply,
                        double vat) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT TOPGITAN2, TOPGITAN1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
        {invoiceKey}, &tr);
    return !r.rows.empty() && std::llround(number(r.rows[0][0])) == std::llround(supply) &&
           std::llround(number(r.rows[0][1])) == std::llround(vat);
}

std::optional<InvoicedSlip> invoicedSlipNow(db::Connection& conn, db::Transaction& tr, int slip) {
    static const QString sql =
        QStringLiteral(
            "SELECT %1 FROM PANMAETOP T LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = T.GOGAEKCOUNT "
            "WHERE T.PANMAE_TOP_COUNT = ?")
            .arg(invoicedSlipColumns(QStringLiteral("T"),
                                     customerHeadOfficeSql(QStringLiteral("G"))));
    const db::QueryResult r = conn.select(sql, {slip}, &tr);
    if (r.rows.empty()) return std::nullopt;
    return invoicedSlipNowFrom(r.rows[0], 0);
}

std::optional<InvoicedSlip> namedSlipWas(db::Connection& conn, db::Transaction& tr,
                                         const QString& serial, int slip) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 %1 FROM TOP_SG_SERIAL_SLIP N WHERE N.SG_SERIALNUM = ? AND "
                       "N.SG_SLIP = ? AND N.SG_GOGAEKCOUNT IS NOT NULL AND N.SG_SLIP_DATE IS NOT "
                       "NULL")
            .arg(keptColumns()),
        {serial, slip}, &tr);
    if (r.rows.empty()) return std::nullopt;
    return invoicedSlipWasFrom(r.rows[0], 0);
}

InvoicedSlip invoicedSlipOf(const ColumnValues& row) {
    const auto value = [&](const char* column) {
        for (const auto& [c, v] : row)
            if (c == QLatin1String(column)) return v;
        return QVariant();
    };
    InvoicedSlip was;
    was.customerKey = value("GOGAEKCOUNT").toInt();
    const int head = value("TOP_GG_SG_M_GOGAEKCOUNT").toInt();
    was.headOfficeKey = head == 0 ? was.customerKey : head;
    was.date = value("PANMAEDATE").toDateTime().date();
    was.supply = number(value("TOPGITAN2"));
    was.vat = number(value("TOPGITAN1"));
    // A slip's own invoice takes no card payments off.
    was.total = number(value("TOP_PANMAE_PAY"));
    was.kind = value("JUNPU_GUBUN").toInt();
    if (*was.kind == JunPu_GuBun_Code::Collection) was.collected = number(value("IBGUM_PAY1"));
    was.vatMode = textOf(value("TOPGITAS3"));
    return was;
}

void keepNamedSlips(db::Connection& conn, db::Transaction& tr, const QString& serial,
                    int invoiceKey, const std::vector<int>& slips) {
    static const QString figures =
        QStringLiteral(
            "SELECT %1 FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = ? AND "
            "(T.PANMAE_TOP_COUNT = ? OR %2)")
            .arg(invoicedSlipColumns(QStringLiteral("T"), slipHeadOfficeSql(QStringLiteral("T"))),
                 coversSql(QStringLiteral("T"), QStringLiteral("?")));
    // The card payments feed the figures when the sums took them off; a claim
    // of an older release did not say, so they are kept then.
    const QVariant off =
        conn.scalar(QStringLiteral("SELECT SG_CARDS_OFF FROM TOP_SG_SERIAL WHERE SG_SERIALNUM = ?"),
                    {serial}, &tr);
    const bool cardsFed = off.isNull() || off.toInt() != 0;
    for (const int slip : slips) {
        const db::QueryResult r =
            conn.select(figures, {slip, invoiceKey, invoiceKey, invoiceKey}, &tr);
        InvoicedSlip was;
        if (!r.rows.empty()) {
            was = invoicedSlipNowFrom(r.rows[0], 0);
            if (was.kind != JunPu_GuBun_Code::Collection) was.collected.reset();
            if (!cardsFed) was.cards.reset();
        }
        db::Params p{serial, slip};
        if (r.rows.empty())
            for (size_t i = 0; i < kInvoicedSlipColumns; ++i) p << QVariant();
        else
            p << was.customerKey << was.headOfficeKey << was.date << was.supply << was.vat
              << kept(was.total) << kept(was.collected) << kept(was.cards) << was.kind.value_or(0)
              << was.vatMode.value_or(QString());
        conn.execute(QStringLiteral("INSERT INTO TOP_SG_SERIAL_SLIP (SG_SERIALNUM, SG_SLIP, "
                                    "SG_GOGAEKCOUNT, SG_HEAD, SG_SLIP_DATE, SG_SUPPLY, SG_VAT, "
                                    "SG_TOTAL, SG_COLLECTED, SG_CARDS, SG_KIND, SG_VAT_MODE) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     p, &tr);
    }
}

void nameSlip(db::Connection& conn, db::Transaction& tr, const QString& serial, int slip,
              const InvoicedSlip& was) {
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_SERIAL_SLIP WHERE SG_SERIALNUM "
                                   "= ? AND SG_SLIP = ? AND SG_GOGAEKCOUNT IS NOT NULL"),
                    {serial, slip}, &tr)
            .toInt() > 0)
        return;
    conn.execute(
        QStringLiteral("DELETE FROM TOP_SG_SERIAL_SLIP WHERE SG_SERIALNUM = ? AND SG_SLIP = ?"),
        {serial, slip}, &tr);
    conn.execute(
        QStringLiteral("INSERT INTO TOP_SG_SERIAL_SLIP (SG_SERIALNUM, SG_SLIP, SG_GOGAEKCOUNT, "
                       "SG_HEAD, SG_SLIP_DATE, SG_SUPPLY, SG_VAT, SG_TOTAL, SG_COLLECTED, "
                       "SG_CARDS, SG_KIND, SG_VAT_MODE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?)"),
        {serial, slip, was.customerKey, was.headOfficeKey, was.date, was.supply, was.vat,
         kept(was.total), kept(was.collected), kept(was.cards),
         was.kind ? QVariant(*was.kind) : QVariant(),
         was.vatMode ? QVariant(*was.vatMode) : QVariant()},
        &tr);
}

CoveredAgain coverNamedSlips(db::Connection& conn, db::Transaction& tr, const QString& serial,
                             const IssuedInvoice& invoice, int invoiceKey) {
    CoveredAgain out;
    std::vector<Named> named = namedUnder(conn, tr, serial);
    // The customers first (the buyer's branches among them), as every writer
    // of their slips takes them.
    std::vector<int> customers{invoice.buyerKey};
    for (const Named& n : named) customers.push_back(n.customerNow);
    money::holdCustomers(conn, tr, customers);
    if (std::any_of(named.begin(), named.end(), [](const Named& n) { return !n.recorded; })) {
        completeNamedFigures(conn, tr, serial, invoice, named, invoiceKey);
        named = namedUnder(conn, tr, serial);
    }
    out.named = int(named.size());
    // Every slip judged first: the invoice takes them all back or none, so
    // that its figures are always what the slips it covers give.
    std::vector<std::pair<int, QDate>> free;
    std::vector<InvoicedSlip> nows;
    bool unknown = false, bySums = false;
    for (const Named& n : named) {
        if (!lockHeader(conn, tr, n.slip)) {
            ApartSlip gone{n.slip, n.was.date, shownAmount(n.was), QStringLiteral("삭제됨")};
            // Of a kind not recorded, a collection's amount is not known.
            if (n.recorded && !n.was.kind) gone.amountKnown = n.was.supply + n.was.vat != 0;
            if (!n.recorded) {
                // Named by its history only: its day there, else its number.
                gone.date = historyDate(conn, tr, invoice, n.slip);
                gone.amountKnown = false;
                unknown = true;
            }
            out.apart.push_back(gone);
            continue;
        }
        const std::optional<InvoicedSlip> now = invoicedSlipNow(conn, tr, n.slip);
        if (!now) continue;
        nows.push_back(*now);
        if (!n.recorded) {
            // Only what its history tells is known of it.
            unknown = true;
            if (const QString why = knownChange(conn, tr, invoice, n.slip, *now); !why.isEmpty())
                out.apart.push_back({n.slip, now->date, shownAmount(*now), why});
            continue;
        }
        if (const QString why = invoicedSlipChange(n.was, *now); !why.isEmpty()) {
            out.apart.push_back({n.slip, now->date, shownAmount(*now), why});
            continue;
        }
        // The figures of its mode beyond supply and VAT are known only together.
        if (!n.complete) bySums = true;
        if (const std::optional<InvoiceHold> hold = invoiceHoldOf(conn, tr, n.slip)) {
            if (hold->invoiceKey == invoiceKey)
                ++out.covered;
            else
                out.heldBy.emplace_back(n.slip, hold->invoiceKey);
            continue;
        }
        free.emplace_back(n.slip, now->date);
    }
    // The card payments it took off, wherever they sit; a slip of its own
    // already named is named once.
    const std::optional<CardsTakenOff> cards = cardsTakenOff(conn, &tr, invoice.historyKey);
    if (cards) {
        for (ApartSlip& a : cardsApart(conn, &tr, *cards, invoiceKey))
            if (std::none_of(out.apart.begin(), out.apart.end(),
                             [&](const ApartSlip& named) { return named.key == a.key; }))
                out.apart.push_back(std::move(a));
    } else if (cardsMayBeOff(conn, &tr, serial))
        bySums = true;
    if (!unknown && out.apart.empty() && bySums) {
        const Sums sums = judgeSums(conn, &tr, invoice, nows, invoiceKey, true);
        if (sums.same) {
            completeFigures(conn, tr, serial, invoice, named, sums.viaCards, invoice.historyKey);
        } else {
            unknown = true;
            out.sumNote = sums.note;
        }
    }
    if (unknown && out.apart.empty() && out.sumNote.isEmpty())
        out.sumNote = judgeSums(conn, &tr, invoice, nows, invoiceKey).note;
    if (unknown && out.apart.empty() && out.sumNote.isEmpty())
        out.sumNote =
            QStringLiteral(
                "  전표별 금액이 기록되지 않은 계산서입니다. 전표의 날짜와 거래처는 그대로이나, "
                "전표 합계가 계산서 합계(%1원)와 맞는지 알 수 없습니다.")
                .arg(fmt::formatFloat(invoice.supply + invoice.vat, QStringLiteral("#,##0")));
    if (unknown || !out.apart.empty()) {
        // It stands over no slip: nothing of its sums is held.
        dropCardsTakenOff(conn, tr, invoice.historyKey);
        return out;
    }
    moveCardsTakenOff(conn, tr, invoice.historyKey, invoiceKey);
    if (!out.heldBy.empty()) {
        // The same supply only when one other invoice holds them all and its
        // figures are this one's.
        out.sameSupply =
            free.empty() && out.covered == 0 &&
            std::all_of(out.heldBy.begin(), out.heldBy.end(),
                        [&](const std::pair<int, int>& h) {
                            return h.second == out.heldBy.front().second;
                        }) &&
            sameInvoiceFigures(conn, tr, out.heldBy.front().second, invoice.supply, invoice.vat);
        return out;
    }
    for (const auto& [slip, date] : free) {
        coverSlip(conn, tr, slip, invoiceKey, date);
        ++out.covered;
    }
    return out;
}

QString coveringInvoiceKeysSql() {
    return QStringLiteral(
        "SELECT DISTINCT S.SAEGUM_PRINT_INT FROM PANMAETOP S WHERE S.SAEGUM_PRINT_INT > 0");
}

namespace {

// Card payments as the administrator finds them, one line each: the day
// (with the time when it is not midnight), the card amount, what became of
// it, the customer and the slip (at most ten, then how many more). A slip
// gone is named by what was recorded of it, under the buyer.
QString cardPaymentLines(db::Connection& conn, db::Transaction& tr,
                         const std::vector<ApartSlip>& cards, int buyerKey) {
    constexpr size_t kShown = 10;
    const QVariant buyer = conn.scalar(
        QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {buyerKey}, &tr);
    QStringList lines;
    for (size_t i = 0; i < cards.size() && i < kShown; ++i) {
        const ApartSlip& a = cards[i];
        const db::QueryResult r = conn.select(
            QStringLiteral("SELECT T.PANMAEDATE, COALESCE(G.GOGAEKNAME, T.TOP_GOGAEKNAME), "
                           "T.JUNPU_GUBUN_S FROM PANMAETOP T LEFT JOIN GOGAEK G ON "
                           "G.GOGAEKCOUNT = T.GOGAEKCOUNT WHERE T.PANMAE_TOP_COUNT = ?"),
            {a.key}, &tr);
        QString day = a.date.isValid() ? a.date.toString(Qt::ISODate) : QStringLiteral("-");
        QString customer = textOf(buyer).trimmed(), kind;
        if (!r.rows.empty()) {
            const QDateTime at = r.rows[0][0].toDateTime();
            if (at.isValid())
                day = at.time() == QTime(0, 0) ? at.date().toString(Qt::ISODate)
                                               : at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            customer = textOf(r.rows[0][1]).trimmed();
            kind = textOf(r.rows[0][2]).simplified();
        }
        lines << QStringLiteral("    %1  카드결제 %2원  %3  (%4, %5전표번호 %6)")
                     .arg(day, fmt::formatFloat(a.total, QStringLiteral("#,##0")), a.why,
                          customer.isEmpty() ? QStringLiteral("-") : customer,
                          kind.isEmpty() ? QString() : kind + QLatin1Char(' '))
                     .arg(a.key);
    }
    if (cards.size() > kShown) lines << QStringLiteral("    외 %1건").arg(cards.size() - kShown);
    return lines.join(QStringLiteral("\r"));
}

}  // namespace

// One that has them recorded already is left as it is, and *unexplained
// says so when the card payments of its period now no longer give its
// figures (one came in after it was issued), naming them.
bool recordCardsItTookOff(db::Connection& conn, db::Transaction& tr, int invoiceKey,
                          QString* unexplained) {
    const bool recorded = cardsTakenOff(conn, &tr, invoiceKey).has_value();
    if (recorded && !unexplained) return false;
    const db::QueryResult row =
        conn.select(QStringLiteral("SELECT GOGAEKCOUNT, PANMAEDATE, TOPGITAN2, TOPGITAN1, "
                                   "TOP_SG_HISTORY_S FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                    {invoiceKey}, &tr);
    if (row.rows.empty()) return false;
    const db::Row& r = row.rows[0];
    const IssuedInvoice invoice{invoiceKey,   r[0].toInt(), r[1].toDateTime().date(),
                                number(r[2]), number(r[3]), textOf(r[4])};
    // Only an invoice whose own period is known: a guessed one would hold
    // another month's card payments.
    if (!invoice.period.contains(QLatin1Char('~'))) return false;
    static const QString sql =
        QStringLiteral(
            "SELECT %1 FROM PANMAETOP T LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = T.GOGAEKCOUNT "
            "WHERE %2")
            .arg(invoicedSlipColumns(QStringLiteral("T"),
                                     customerHeadOfficeSql(QStringLiteral("G"))),
                 coversSql(QStringLiteral("T"), QStringLiteral("?")));
    std::vector<InvoicedSlip> nows;
    for (const db::Row& s : conn.select(sql, {invoiceKey, invoiceKey}, &tr).rows)
        nows.push_back(invoicedSlipNowFrom(s, 0));
    Sums sums = judgeSums(conn, &tr, invoice, nows, invoiceKey);
    if (recorded) {
        // It stands over the card payments of its period as they are now:
        // those must still give its figures (a release that let one into the
        // period after the invoice was issued left it over a sum it does not
        // know).
        const auto [from, to] = periodOf(invoice);
        qint64 supply = 0, total = 0;
        for (const InvoicedSlip& now : nows) {
            supply += std::llround(now.supply);
            total += std::llround(now.total.value_or(0));
        }
        sums.slipsTotal = total;
        sums.cards =
            std::llround(cardSum(periodCardSlips(conn, &tr, invoice.buyerKey, from, to, false,
                                                 invoiceKey)));
        sums.same = total - sums.cards == sums.invoiceTotal ||
                    (std::llround(invoice.vat) == 0 && supply - sums.cards == sums.invoiceTotal);
    }
    if (unexplained && !sums.same && !nows.empty() && !sums.collections) {
        // Its card payments changed, went or came after it was issued: what
        // the slips give now, beside what it stands over.
        const auto won = [](qint64 v) {
            return fmt::formatFloat(double(v), QStringLiteral("#,##0")) + QStringLiteral("원");
        };
        *unexplained =
            sums.cards != 0
                ? QStringLiteral("계산서 합계 %1, 지금 전표로는 %2 (판매 합계 %3에서 기간의 "
                                 "카드결제 %4을 뺀 금액)")
                      .arg(won(sums.invoiceTotal), won(sums.slipsTotal - sums.cards),
                           won(sums.slipsTotal), won(sums.cards))
                : QStringLiteral("계산서 합계 %1, 지금 전표로는 %2 (기간에 카드결제 없음)")
                      .arg(won(sums.invoiceTotal), won(sums.slipsTotal));
        // What the administrator must find: the card payments that changed,
        // went or came since it was issued when it recorded them; else every
        // card payment of its period.
        const auto [from, to] = periodOf(invoice);
        std::vector<ApartSlip> cards;
        if (const std::optional<CardsTakenOff> taken = cardsTakenOff(conn, &tr, invoiceKey))
            cards = cardsApart(conn, &tr, *taken, invoiceKey);
        if (!cards.empty()) {
            *unexplained += QStringLiteral("\r  계산서를 발행한 뒤 달라진 카드결제:\r") +
                            cardPaymentLines(conn, tr, cards, invoice.buyerKey);
        } else {
            for (const CardSlip& c :
                 periodCardSlips(conn, &tr, invoice.buyerKey, from, to, false, invoiceKey))
                cards.push_back(
                    {c.key, c.date, c.cards, QStringLiteral("기간의 카드결제"), true, true});
            if (!cards.empty())
                *unexplained +=
                    QStringLiteral(
                        "\r  기간의 카드결제(어느 것이 달라졌는지는 기록이 없습니다):\r") +
                    cardPaymentLines(conn, tr, cards, invoice.buyerKey);
        }
    }
    if (recorded || !sums.same || !sums.viaCards) return false;
    const auto [from, to] = periodOf(invoice);
    keepCardsTakenOff(conn, tr, invoiceKey, invoice.buyerKey, from, to,
                      periodCardSlips(conn, &tr, invoice.buyerKey, from, to, true, invoiceKey));
    return true;
}

std::vector<ReturningSlip> standingNamers(db::Connection& conn, db::Transaction* tr,
                                          const std::vector<int>& slips, int takenBack) {
    std::vector<ReturningSlip> out;
    if (slips.empty()) return out;
    // The invoice a serial stands as: its row after a late acceptance, else
    // the row the serial was drawn for (an older release's, stood again by
    // the update). Only an accepted electronic invoice row of its own that
    // carries the serial still stands.
    static const QString namers =
        QStringLiteral(
            "SELECT DISTINCT I.PANMAE_TOP_COUNT, N.SG_SERIALNUM, I.GOGAEKCOUNT, I.PANMAEDATE, "
            "I.TOPGITAN2, I.TOPGITAN1, I.TOP_SG_HISTORY_S FROM "
            "TOP_SG_SERIAL_SLIP N JOIN TOP_SG_SERIAL S ON S.SG_SERIALNUM = N.SG_SERIALNUM LEFT "
            "JOIN TOP_SG_RELEASED R ON R.SG_SERIALNUM = N.SG_SERIALNUM JOIN PANMAETOP I ON "
            "I.PANMAE_TOP_COUNT = COALESCE(R.SG_STANDS_AS, S.SG_TOP_COUNT) WHERE N.SG_SLIP IN "
            "(%1) AND I.JUNPU_GUBUN = 18 AND I.SAEGUM_PRINT = '1' AND I.TOP_SG_SERIALNUM = "
            "N.SG_SERIALNUM AND I.TOP_SG_SEND_STATE = '%2' AND I.PANMAE_TOP_COUNT <> N.SG_SLIP "
            "AND I.PANMAE_TOP_COUNT <> ?")
            .arg(QStringLiteral("%1"), SendState::Accepted);
    std::vector<int> keys = slips;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::map<int, ReturningSlip> invoices;  // by key: the serial, buyer and date
    std::map<int, IssuedInvoice> issued;    // by key: what it summed, as a whole
    db::eachRowOfKeys(conn, tr, namers, keys, {takenBack}, [&](const db::Row& r) {
        invoices.emplace(r[0].toInt(), ReturningSlip{0, r[0].toInt(), r[2].toInt(), textOf(r[1]),
                                                     r[3].toDateTime().date()});
        issued.emplace(r[0].toInt(),
                       IssuedInvoice{r[0].toInt(), r[2].toInt(), r[3].toDateTime().date(),
                                     number(r[4]), number(r[5]), textOf(r[6])});
    });
    // Each takes its slips back only when every slip it names still gives what
    // it summed and is either one of slips, already its own, or free: then
    // those not yet its own go back to it together.
    const size_t now = 1 + kInvoicedSlipColumns + 1;
    const size_t covered = now + kInvoicedSlipColumns, held = covered + 1;
    std::set<int> taken;
    for (const auto& [invoiceKey, invoice] : invoices) {
        const QString sql =
            QStringLiteral(
                "SELECT N.SG_SLIP, %1, T.PANMAE_TOP_COUNT, %2, CASE WHEN %3 THEN 1 ELSE 0 END, "
                "CASE WHEN %4 THEN 1 ELSE 0 END FROM TOP_SG_SERIAL_SLIP N LEFT JOIN PANMAETOP T "
                "ON T.PANMAE_TOP_COUNT = N.SG_SLIP LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = "
                "T.GOGAEKCOUNT WHERE N.SG_SERIALNUM = ? ORDER BY N.SG_SLIP, N.SG_GOGAEKCOUNT "
                "NULLS LAST")
                .arg(keptColumns(),
                     invoicedSlipColumns(QStringLiteral("T"),
                                         customerHeadOfficeSql(QStringLiteral("G"))),
                     coversSql(QStringLiteral("T"), QString::number(invoiceKey)),
                     heldSlipSql(QStringLiteral("T")));
        bool takes = true, asked = false, bySums = false;
        std::vector<ReturningSlip> back;
        std::vector<InvoicedSlip> nows;
        int last = 0;
        for (const db::Row& r : conn.select(sql, {invoice.serial}, tr).rows) {
            const int slip = r[0].toInt();
            if (slip == last || slip == invoiceKey) continue;
            last = slip;
            const bool recorded = !r[1].isNull() && !r[3].isNull();
            if (!recorded || r[now - 1].isNull() ||
                !stillAsInvoiced(invoicedSlipWasFrom(r, 1), invoicedSlipNowFrom(r, now))) {
                takes = false;
                break;
            }
            // Recorded by the previous release: its mode's figures only together.
            if (r[9].isNull()) bySums = true;
            nows.push_back(invoicedSlipNowFrom(r, now));
            if (r[covered].toInt() == 1) continue;
            ReturningSlip b = invoice;
            b.slip = slip;
            if (std::binary_search(keys.begin(), keys.end(), slip)) {
                asked = true;
            } else if (r[held].toInt() == 1) {
                takes = false;
                break;
            } else {
                b.alongside = true;
            }
            if (taken.count(slip)) {
                takes = false;
                break;
            }
            back.push_back(b);
        }
        if (!takes || !asked) continue;
        // And the card payments it took off, wherever they sit.
        if (const std::optional<CardsTakenOff> cards = cardsTakenOff(conn, tr, invoiceKey)) {
            if (!cardsApart(conn, tr, *cards, invoiceKey).empty()) continue;
        } else if (cardsMayBeOff(conn, tr, invoice.serial)) {
            bySums = true;
        }
        if (bySums && !judgeSums(conn, tr, issued.at(invoiceKey), nows, invoiceKey).same) continue;
        for (const ReturningSlip& b : back) {
            taken.insert(b.slip);
            out.push_back(b);
        }
    }
    std::sort(out.begin(), out.end(),
              [](const ReturningSlip& a, const ReturningSlip& b) { return a.slip < b.slip; });
    return out;
}

std::vector<ReturningSlip> slipsReturning(db::Connection& conn, db::Transaction* tr,
                                          const std::vector<int>& slips, int takenBack) {
    return standingNamers(conn, tr, slips, takenBack);
}

void holdReturningCustomers(db::Connection& conn, db::Transaction& tr,
                            const std::vector<int>& slips, int takenBack) {
    std::vector<int> buyers, all = slips;
    for (const ReturningSlip& r : slipsReturning(conn, &tr, slips, takenBack)) {
        buyers.push_back(r.buyerKey);
        if (r.alongside) all.push_back(r.slip);
    }
    holdCustomersOfSlips(conn, tr, all, buyers);
}

std::vector<ReturningSlip> returnFreedSlips(db::Connection& conn, db::Transaction& tr,
                                            const std::vector<int>& slips, int takenBack) {
    const std::vector<ReturningSlip> first = slipsReturning(conn, &tr, slips, takenBack);
    if (first.empty()) return {};
    // The invoices and the slips locked by key, then read again.
    std::vector<int> rows;
    for (const ReturningSlip& r : first) {
        rows.push_back(r.invoiceKey);
        rows.push_back(r.slip);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int key : rows) lockHeader(conn, tr, key);
    // By invoice: all its slips go back, or none when one is held now.
    std::map<int, std::vector<std::pair<ReturningSlip, InvoicedSlip>>> byInvoice;
    std::set<int> refused;
    for (const ReturningSlip& r : slipsReturning(conn, &tr, slips, takenBack)) {
        const std::optional<InvoicedSlip> now = invoicedSlipNow(conn, tr, r.slip);
        if (!now || invoiceHoldOf(conn, tr, r.slip)) {
            refused.insert(r.invoiceKey);
            continue;
        }
        byInvoice[r.invoiceKey].emplace_back(r, *now);
    }
    std::vector<ReturningSlip> out;
    for (const auto& [invoiceKey, back] : byInvoice) {
        if (refused.count(invoiceKey)) continue;
        for (const auto& [r, now] : back) {
            coverSlip(conn, tr, r.slip, r.invoiceKey, now.date);
            out.push_back(r);
        }
        // Standing over its slips again, it holds the card payments its sums
        // show it took off, where no record says which.
        recordCardsItTookOff(conn, tr, invoiceKey);
    }
    return out;
}

void answerReleasedRecord(db::Connection& conn, db::Transaction& tr, const QString& serial,
                          const QString& answer, int standsAs) {
    conn.execute(QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_ANSWER = ?, SG_ANSWERED_AT = "
                                "CURRENT_TIMESTAMP, SG_STANDS_AS = ? WHERE SG_SERIALNUM = ?"),
                 {answer, standsAs == 0 ? QVariant() : QVariant(standsAs), serial}, &tr);
}

QString pendingRecordSql(const QString& alias) {
    return QStringLiteral(
               "(%1.SG_ANSWER IS NULL AND NOT EXISTS (SELECT 1 FROM TOP_SG_SERIAL PENDING_S WHERE "
               "PENDING_S.SG_SERIALNUM = %1.SG_SERIALNUM AND PENDING_S.SG_ACCEPTED = 1))")
        .arg(alias);
}

QString askedRecordSql(const QString& alias) {
    return QStringLiteral("(%1 AND %2.SG_AGED_AT IS NULL)").arg(pendingRecordSql(alias), alias);
}

QString undecidedSinceSql(const QString& alias) {
    return QStringLiteral("COALESCE(%1.SG_UNKNOWN_FROM, %1.SG_RELEASED_AT)").arg(alias);
}

QString waitedRecordSql(const QString& alias) {
    return QStringLiteral(
               "(%1 AND COALESCE(%2.SG_BY_ADMIN, 0) = 0 AND (%3 IS NULL OR %3 > "
               "CURRENT_TIMESTAMP - %4))")
        .arg(askedRecordSql(alias), alias, undecidedSinceSql(alias))
        .arg(kStopAskingDays);
}

namespace {

// The buyer's name of a record: its customer's, or the name its row carried
// when the customer was deleted since.
QString recordBuyer(const QVariant& name, const QVariant& row) {
    QString buyer = textOf(name);
    if (buyer.isEmpty())
        for (const auto& [column, value] : columnValuesFrom(row.toString()))
            if (column == QLatin1String("TOP_GOGAEKNAME")) buyer = textOf(value);
    return buyer;
}

StoppedAsking namedRecord(db::Connection& conn, db::Transaction& tr, const QString& serial) {
    const db::QueryResult r =
        conn.select(QStringLiteral("SELECT R.SG_DATE, R.SG_TOTAL, G.GOGAEKNAME, R.SG_ROW FROM "
                                   "TOP_SG_RELEASED R LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = "
                                   "R.SG_GOGAEKCOUNT WHERE R.SG_SERIALNUM = ?"),
                    {serial}, &tr);
    StoppedAsking out;
    out.serial = serial;
    if (r.rows.empty()) return out;
    const db::Row& row = r.rows[0];
    out.date = row[0].toDateTime().date();
    out.total = row[1].toDouble();
    out.buyer = recordBuyer(row[2], row[3]);
    return out;
}

}  // namespace

std::optional<StoppedAsking> noteReleasedAsked(db::Connection& conn, db::Transaction& tr,
                                               const QString& serial, bool notDefinite) {
    // The span of answers that are not definite starts at the first such
    // answer, and again when the server's clock went back before it.
    // Its release came for want of a definite answer: the span starts there.
    conn.execute(
        QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_ASKED_AT = CURRENT_TIMESTAMP%1 "
                       "WHERE SG_SERIALNUM = ? AND SG_ANSWER IS NULL")
            .arg(notDefinite
                     ? QStringLiteral(", SG_UNKNOWN_FROM = CASE WHEN COALESCE(SG_UNKNOWN_FROM, "
                                      "SG_RELEASED_AT, CURRENT_TIMESTAMP) > CURRENT_TIMESTAMP "
                                      "THEN CURRENT_TIMESTAMP ELSE COALESCE(SG_UNKNOWN_FROM, "
                                      "SG_RELEASED_AT, CURRENT_TIMESTAMP) END")
                     : QString()),
        {serial}, &tr);
    if (!notDefinite) return std::nullopt;
    if (conn.execute(QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_AGED_AT = CURRENT_TIMESTAMP "
                                    "WHERE SG_SERIALNUM = ? AND SG_ANSWER IS NULL AND SG_AGED_AT "
                                    "IS NULL AND SG_UNKNOWN_FROM <= CURRENT_TIMESTAMP - %1")
                         .arg(kStopAskingDays),
                     {serial}, &tr) == 0)
        return std::nullopt;
    return namedRecord(conn, tr, serial);
}

QDate askedUntil(const QVariant& undecidedSince, const QDateTime& serverNow) {
    const QDateTime from = undecidedSince.isNull() ? QDateTime() : undecidedSince.toDateTime();
    // A first answer the server's clock has not reached yet starts again.
    const QDateTime start = from.isValid() && from <= serverNow ? from : serverNow;
    const QDateTime end = start.addDays(kStopAskingDays);
    // The first whole day on which a settle no longer asks.
    return end.time() == QTime(0, 0) ? end.date() : end.date().addDays(1);
}

std::optional<StoppedAsking> stopAskingReleased(db::Connection& conn, db::Transaction& tr,
                                                const QString& serial, const QString& endedBy) {
    // Locked and read again: a settle's answer recorded meanwhile wins.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT R.SG_SERIALNUM FROM TOP_SG_RELEASED R WHERE R.SG_SERIALNUM = ? "
                       "WITH LOCK"),
        {serial}, &tr);
    if (r.rows.empty()) return std::nullopt;
    if (conn.execute(QStringLiteral("UPDATE TOP_SG_RELEASED R SET SG_AGED_AT = "
                                    "CURRENT_TIMESTAMP, SG_ENDED_BY = ? WHERE R.SG_SERIALNUM = ? "
                                    "AND %1")
                         .arg(askedRecordSql(QStringLiteral("R"))),
                     {endedBy.isEmpty() ? QVariant() : QVariant(endedBy.left(60)), serial},
                     &tr) == 0)
        return std::nullopt;
    return namedRecord(conn, tr, serial);
}

std::vector<PendingRecord> pendingRecords(db::Connection& conn) {
    std::vector<PendingRecord> out;
    const QDateTime now =
        conn.scalar(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE")).toDateTime();
    for (const db::Row& row :
         conn.select(QStringLiteral("SELECT R.SG_SERIALNUM, R.SG_DATE, R.SG_TOTAL, G.GOGAEKNAME, "
                                    "R.SG_ROW, R.SG_RELEASED_AT, R.SG_AGED_AT, %2 "
                                    "FROM TOP_SG_RELEASED R LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = "
                                    "R.SG_GOGAEKCOUNT WHERE %1 ORDER BY R.SG_RELEASED_AT, "
                                    "R.SG_SERIALNUM")
                         .arg(pendingRecordSql(QStringLiteral("R")),
                              undecidedSinceSql(QStringLiteral("R"))))
             .rows) {
        PendingRecord p;
        p.named.serial = textOf(row[0]);
        p.named.date = row[1].toDateTime().date();
        p.named.total = row[2].toDouble();
        p.named.buyer = recordBuyer(row[3], row[4]);
        p.releasedAt = row[5].toDateTime();
        p.asked = row[6].isNull();
        if (p.asked) p.askedUntil = askedUntil(row[7], now);
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace vimbo::slips
