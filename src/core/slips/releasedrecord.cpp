#include "core/slips/releasedrecord.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/db/fbconnection.h"
#include "core/db/keychunks.h"
#include "core/db/keys.h"
#include "core/displayformat.h"
#include "core/money/balance.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slipdelete.h"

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

InvoicedSlip invoicedSlipFrom(const db::Row& r, size_t at) {
    return InvoicedSlip{r[at].toInt(), r[at + 1].toInt(), r[at + 2].toDateTime().date(),
                        number(r[at + 3]), number(r[at + 4])};
}

// A slip named under a serial, as TOP_SG_SERIAL_SLIP keeps it, and the
// customer it stands on now (-1 when gone).
struct Named {
    int slip = 0;
    bool recorded = false;
    InvoicedSlip was;
    int customerNow = -1;
};

std::vector<Named> namedUnder(db::Connection& conn, db::Transaction& tr, const QString& serial) {
    std::vector<Named> out;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT N.SG_SLIP, N.SG_GOGAEKCOUNT, N.SG_HEAD, "
                                    "N.SG_SLIP_DATE, N.SG_SUPPLY, N.SG_VAT, T.GOGAEKCOUNT FROM "
                                    "TOP_SG_SERIAL_SLIP N LEFT JOIN PANMAETOP T ON "
                                    "T.PANMAE_TOP_COUNT = N.SG_SLIP WHERE N.SG_SERIALNUM = ? "
                                    "ORDER BY N.SG_SLIP, N.SG_GOGAEKCOUNT NULLS LAST"),
                     {serial}, &tr)
             .rows) {
        // A slip named twice counts once, by what was recorded of it.
        if (!out.empty() && out.back().slip == r[0].toInt()) continue;
        Named n;
        n.slip = r[0].toInt();
        n.recorded = !r[1].isNull() && !r[3].isNull();
        if (n.recorded) n.was = invoicedSlipFrom(r, 1);
        n.customerNow = r[6].isNull() ? -1 : r[6].toInt();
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

// Slips an older release named without their figures get them when, all of
// them there, each is dated as its history says (within the invoice's period
// when its history has no date) and stands on the buyer, and their supply and
// VAT together are the invoice's, as a consolidation sums them (a slip
// without VAT counted at a tenth of its supply). Otherwise none does.
void completeNamedFigures(db::Connection& conn, db::Transaction& tr, const QString& serial,
                          const IssuedInvoice& invoice, const std::vector<Named>& named) {
    std::vector<std::pair<int, InvoicedSlip>> nows;
    const auto [from, to] = periodOf(invoice);
    qint64 supply = 0, vat = 0, summedVat = 0;
    for (const Named& n : named) {
        if (n.recorded) continue;
        const std::optional<InvoicedSlip> now = invoicedSlipNow(conn, tr, n.slip);
        if (!now || now->headOfficeKey != invoice.buyerKey) return;
        const QDate dated =
            conn.scalar(QStringLiteral("SELECT FIRST 1 TOP_SG_DATE FROM TOP_SG_HISTORY WHERE "
                                       "TOP_SG_PANMAE_TOP_COUNT = ? AND TOP_SG_SAEGUM_PRINT_INT = "
                                       "? ORDER BY TOP_SG_HISTORY_COUNT DESC"),
                        {n.slip, invoice.historyKey}, &tr)
                .toDateTime()
                .date();
        if (dated.isValid() ? now->date != dated
                            : (!from.isValid() || now->date < from || now->date > to))
            return;
        supply += std::llround(now->supply);
        vat += std::llround(now->vat);
        summedVat += std::llround(now->vat) != 0 ? std::llround(now->vat)
                                                 : std::llround(now->supply * 1.1 - now->supply);
        nows.emplace_back(n.slip, *now);
    }
    const qint64 invoiceVat = std::llround(invoice.vat);
    if (nows.empty() || supply != std::llround(invoice.supply) ||
        (vat != invoiceVat && summedVat != invoiceVat))
        return;
    for (const auto& [slip, now] : nows)
        conn.execute(
            QStringLiteral("UPDATE TOP_SG_SERIAL_SLIP SET SG_GOGAEKCOUNT = ?, SG_HEAD = "
                           "?, SG_SLIP_DATE = ?, SG_SUPPLY = ?, SG_VAT = ? WHERE "
                           "SG_SERIALNUM = ? AND SG_SLIP = ?"),
            {now.customerKey, now.headOfficeKey, now.date, now.supply, now.vat, serial, slip}, &tr);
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

QString apartSlipsText(const std::vector<ApartSlip>& apart) {
    constexpr size_t kShown = 10;
    QStringList lines;
    for (size_t i = 0; i < apart.size() && i < kShown; ++i)
        lines << QStringLiteral("  %1  %2원  (%3)")
                     .arg(apart[i].date.isValid() ? apart[i].date.toString(Qt::ISODate)
                                                  : QStringLiteral("-"),
                          fmt::formatFloat(apart[i].total, QStringLiteral("#,##0")), apart[i].why);
    if (apart.size() > kShown) lines << QStringLiteral("  외 %1건").arg(apart.size() - kShown);
    return lines.join(QStringLiteral("\r"));
}

std::optional<InvoicedSlip> invoicedSlipNow(db::Connection& conn, db::Transaction& tr, int slip) {
    static const QString sql =
        QStringLiteral(
            "SELECT T.GOGAEKCOUNT, COALESCE(%1, 0), T.PANMAEDATE, T.TOPGITAN2, "
            "T.TOPGITAN1 FROM PANMAETOP T LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = "
            "T.GOGAEKCOUNT WHERE T.PANMAE_TOP_COUNT = ?")
            .arg(customerHeadOfficeSql(QStringLiteral("G")));
    const db::QueryResult r = conn.select(sql, {slip}, &tr);
    if (r.rows.empty()) return std::nullopt;
    return invoicedSlipFrom(r.rows[0], 0);
}

std::optional<InvoicedSlip> namedSlipWas(db::Connection& conn, db::Transaction& tr,
                                         const QString& serial, int slip) {
    const db::QueryResult r =
        conn.select(QStringLiteral("SELECT FIRST 1 SG_GOGAEKCOUNT, SG_HEAD, SG_SLIP_DATE, "
                                   "SG_SUPPLY, SG_VAT FROM TOP_SG_SERIAL_SLIP WHERE SG_SERIALNUM = "
                                   "? AND SG_SLIP = ? AND SG_GOGAEKCOUNT IS NOT NULL AND "
                                   "SG_SLIP_DATE IS NOT NULL"),
                    {serial, slip}, &tr);
    if (r.rows.empty()) return std::nullopt;
    return invoicedSlipFrom(r.rows[0], 0);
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
    return was;
}

void keepNamedSlips(db::Connection& conn, db::Transaction& tr, const QString& serial,
                    int invoiceKey, const std::vector<int>& slips) {
    static const QString figures =
        QStringLiteral(
            "SELECT T.GOGAEKCOUNT, %1, T.PANMAEDATE, T.TOPGITAN2, T.TOPGITAN1 FROM "
            "PANMAETOP T WHERE T.PANMAE_TOP_COUNT = ? AND (T.PANMAE_TOP_COUNT = ? OR "
            "%2)")
            .arg(slipHeadOfficeSql(QStringLiteral("T")),
                 coversSql(QStringLiteral("T"), QStringLiteral("?")));
    for (const int slip : slips) {
        const db::QueryResult r =
            conn.select(figures, {slip, invoiceKey, invoiceKey, invoiceKey}, &tr);
        db::Params p{serial, slip};
        if (r.rows.empty()) {
            p << QVariant() << QVariant() << QVariant() << QVariant() << QVariant();
        } else {
            const InvoicedSlip was = invoicedSlipFrom(r.rows[0], 0);
            p << was.customerKey << was.headOfficeKey << was.date << was.supply << was.vat;
        }
        conn.execute(QStringLiteral("INSERT INTO TOP_SG_SERIAL_SLIP (SG_SERIALNUM, SG_SLIP, "
                                    "SG_GOGAEKCOUNT, SG_HEAD, SG_SLIP_DATE, SG_SUPPLY, SG_VAT) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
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
    conn.execute(QStringLiteral("INSERT INTO TOP_SG_SERIAL_SLIP (SG_SERIALNUM, SG_SLIP, "
                                "SG_GOGAEKCOUNT, SG_HEAD, SG_SLIP_DATE, SG_SUPPLY, SG_VAT) VALUES "
                                "(?, ?, ?, ?, ?, ?, ?)"),
                 {serial, slip, was.customerKey, was.headOfficeKey, was.date, was.supply, was.vat},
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
        completeNamedFigures(conn, tr, serial, invoice, named);
        named = namedUnder(conn, tr, serial);
    }
    for (const Named& n : named) {
        if (!lockHeader(conn, tr, n.slip)) {
            out.apart.push_back(
                {n.slip, n.was.date, n.was.supply + n.was.vat, QStringLiteral("삭제됨")});
            continue;
        }
        const std::optional<InvoicedSlip> now = invoicedSlipNow(conn, tr, n.slip);
        if (!now) continue;
        const QString why =
            n.recorded ? invoicedSlipChange(n.was, *now) : QStringLiteral("금액 확인 불가");
        if (!why.isEmpty()) {
            out.apart.push_back({n.slip, now->date, now->supply + now->vat, why});
            continue;
        }
        if (const std::optional<InvoiceHold> hold = invoiceHoldOf(conn, tr, n.slip)) {
            if (hold->invoiceKey == invoiceKey)
                ++out.covered;
            else
                out.heldBy.emplace_back(n.slip, hold->invoiceKey);
            continue;
        }
        coverSlip(conn, tr, n.slip, invoiceKey, now->date);
        ++out.covered;
    }
    return out;
}

std::vector<ReturningSlip> standingNamers(db::Connection& conn, db::Transaction* tr,
                                          const std::vector<int>& slips, int takenBack) {
    std::vector<ReturningSlip> out;
    if (slips.empty()) return out;
    // The invoice a serial stands as: its row after a late acceptance, else
    // the row the serial was drawn for (an older release's, stood again by
    // the update). Only an accepted electronic invoice row of its own that
    // carries the serial still stands.
    static const QString sql =
        QStringLiteral(
            "SELECT N.SG_SLIP, I.PANMAE_TOP_COUNT, I.GOGAEKCOUNT, N.SG_SERIALNUM, I.PANMAEDATE, "
            "N.SG_GOGAEKCOUNT, N.SG_HEAD, N.SG_SLIP_DATE, N.SG_SUPPLY, N.SG_VAT, T.GOGAEKCOUNT, "
            "COALESCE(%1, 0), T.PANMAEDATE, T.TOPGITAN2, T.TOPGITAN1 FROM TOP_SG_SERIAL_SLIP N "
            "JOIN TOP_SG_SERIAL S ON S.SG_SERIALNUM = N.SG_SERIALNUM LEFT JOIN TOP_SG_RELEASED R "
            "ON R.SG_SERIALNUM = N.SG_SERIALNUM JOIN PANMAETOP I ON I.PANMAE_TOP_COUNT = "
            "COALESCE(R.SG_STANDS_AS, S.SG_TOP_COUNT) JOIN PANMAETOP T ON T.PANMAE_TOP_COUNT = "
            "N.SG_SLIP LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = T.GOGAEKCOUNT WHERE N.SG_SLIP IN "
            "(%2) AND N.SG_GOGAEKCOUNT IS NOT NULL AND N.SG_SLIP_DATE IS NOT NULL AND "
            "I.JUNPU_GUBUN = 18 AND I.SAEGUM_PRINT = '1' AND I.TOP_SG_SERIALNUM = "
            "N.SG_SERIALNUM AND I.TOP_SG_SEND_STATE = '%3' AND I.PANMAE_TOP_COUNT <> N.SG_SLIP "
            "AND I.PANMAE_TOP_COUNT <> ? ORDER BY N.SG_SLIP, I.PANMAE_TOP_COUNT")
            .arg(customerHeadOfficeSql(QStringLiteral("G")), QStringLiteral("%1"),
                 SendState::Accepted);
    std::vector<int> keys = slips;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    db::eachRowOfKeys(conn, tr, sql, keys, {takenBack}, [&](const db::Row& r) {
        if (!stillAsInvoiced(invoicedSlipFrom(r, 5), invoicedSlipFrom(r, 10))) return;
        out.push_back(
            {r[0].toInt(), r[1].toInt(), r[2].toInt(), textOf(r[3]), r[4].toDateTime().date()});
    });
    return out;
}

std::vector<ReturningSlip> slipsReturning(db::Connection& conn, db::Transaction* tr,
                                          const std::vector<int>& slips, int takenBack) {
    std::vector<ReturningSlip> out;
    for (const ReturningSlip& r : standingNamers(conn, tr, slips, takenBack))
        if (out.empty() || out.back().slip != r.slip) out.push_back(r);  // the first takes it
    return out;
}

void holdReturningCustomers(db::Connection& conn, db::Transaction& tr,
                            const std::vector<int>& slips, int takenBack) {
    std::vector<int> buyers;
    for (const ReturningSlip& r : slipsReturning(conn, &tr, slips, takenBack))
        buyers.push_back(r.buyerKey);
    holdCustomersOfSlips(conn, tr, slips, buyers);
}

std::vector<ReturningSlip> returnFreedSlips(db::Connection& conn, db::Transaction& tr,
                                            const std::vector<int>& slips, int takenBack) {
    const std::vector<ReturningSlip> first = slipsReturning(conn, &tr, slips, takenBack);
    if (first.empty()) return {};
    // The invoices and the slips locked by key, then read again.
    std::vector<int> rows, again;
    for (const ReturningSlip& r : first) {
        rows.push_back(r.invoiceKey);
        rows.push_back(r.slip);
        again.push_back(r.slip);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int key : rows) lockHeader(conn, tr, key);
    std::vector<ReturningSlip> out;
    for (const ReturningSlip& r : slipsReturning(conn, &tr, again, takenBack)) {
        if (invoiceHoldOf(conn, tr, r.slip)) continue;
        const std::optional<InvoicedSlip> now = invoicedSlipNow(conn, tr, r.slip);
        if (!now) continue;
        coverSlip(conn, tr, r.slip, r.invoiceKey, now->date);
        out.push_back(r);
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
    conn.execute(
        QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_ASKED_AT = CURRENT_TIMESTAMP%1 "
                       "WHERE SG_SERIALNUM = ? AND SG_ANSWER IS NULL")
            .arg(notDefinite
                     ? QStringLiteral(", SG_UNKNOWN_FROM = CASE WHEN SG_UNKNOWN_FROM IS NULL OR "
                                      "SG_UNKNOWN_FROM > CURRENT_TIMESTAMP THEN "
                                      "CURRENT_TIMESTAMP ELSE SG_UNKNOWN_FROM END")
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

QDate askedUntil(const QVariant& notDefiniteFrom, const QDateTime& serverNow) {
    const QDateTime from = notDefiniteFrom.isNull() ? QDateTime() : notDefiniteFrom.toDateTime();
    // A first answer the server's clock has not reached yet starts again.
    const QDateTime start = from.isValid() && from <= serverNow ? from : serverNow;
    const QDateTime end = start.addDays(kStopAskingDays);
    // The first whole day on which a settle no longer asks.
    return end.time() == QTime(0, 0) ? end.date() : end.date().addDays(1);
}

std::optional<StoppedAsking> stopAskingReleased(db::Connection& conn, db::Transaction& tr,
                                                const QString& serial) {
    // Locked and read again: a settle's answer recorded meanwhile wins.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT R.SG_SERIALNUM FROM TOP_SG_RELEASED R WHERE R.SG_SERIALNUM = ? "
                       "WITH LOCK"),
        {serial}, &tr);
    if (r.rows.empty()) return std::nullopt;
    if (conn.execute(QStringLiteral("UPDATE TOP_SG_RELEASED R SET SG_AGED_AT = "
                                    "CURRENT_TIMESTAMP WHERE R.SG_SERIALNUM = ? AND %1")
                         .arg(askedRecordSql(QStringLiteral("R"))),
                     {serial}, &tr) == 0)
        return std::nullopt;
    return namedRecord(conn, tr, serial);
}

std::vector<PendingRecord> pendingRecords(db::Connection& conn) {
    std::vector<PendingRecord> out;
    const QDateTime now =
        conn.scalar(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE")).toDateTime();
    for (const db::Row& row :
         conn.select(QStringLiteral("SELECT R.SG_SERIALNUM, R.SG_DATE, R.SG_TOTAL, G.GOGAEKNAME, "
                                    "R.SG_ROW, R.SG_RELEASED_AT, R.SG_AGED_AT, R.SG_UNKNOWN_FROM "
                                    "FROM TOP_SG_RELEASED R LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = "
                                    "R.SG_GOGAEKCOUNT WHERE %1 ORDER BY R.SG_RELEASED_AT, "
                                    "R.SG_SERIALNUM")
                         .arg(pendingRecordSql(QStringLiteral("R"))))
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
