#include "core/slips/releasedrecord.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/money/balance.h"
#include "core/slips/invoicemarks.h"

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

CoveredAgain coverNamedSlips(db::Connection& conn, db::Transaction& tr, const QString& serial,
                             int customerKey, int invoiceKey) {
    CoveredAgain out;
    const db::QueryResult named =
        conn.select(QStringLiteral("SELECT DISTINCT N.SG_SLIP, T.GOGAEKCOUNT FROM "
                                   "TOP_SG_SERIAL_SLIP N LEFT JOIN PANMAETOP T ON "
                                   "T.PANMAE_TOP_COUNT = N.SG_SLIP WHERE N.SG_SERIALNUM = ? "
                                   "ORDER BY N.SG_SLIP"),
                    {serial}, &tr);
    // The customers first (the buyer's branches among them), as every writer
    // of their slips takes them.
    std::vector<int> customers{customerKey};
    for (const db::Row& s : named.rows)
        if (!s[1].isNull()) customers.push_back(s[1].toInt());
    money::holdCustomers(conn, tr, customers);
    for (const db::Row& s : named.rows) {
        const int slip = s[0].toInt();
        const db::QueryResult now = conn.select(
            QStringLiteral("SELECT GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, PANMAEDATE FROM "
                           "PANMAETOP WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
            {slip}, &tr);
        if (now.rows.empty()) {
            ++out.left;
            continue;
        }
        if (const std::optional<InvoiceHold> hold = invoiceHoldOf(conn, tr, slip)) {
            out.heldBy.emplace_back(slip, hold->invoiceKey);
            continue;
        }
        const db::Row& r = now.rows[0];
        if (r[0].toInt() != customerKey && r[1].toInt() != customerKey) {
            ++out.left;
            continue;
        }
        // Moved to another branch since it was read: that one is held too.
        if (std::find(customers.begin(), customers.end(), r[0].toInt()) == customers.end())
            money::holdCustomer(conn, tr, r[0].toInt());
        conn.execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT = "
                                    "? WHERE PANMAE_TOP_COUNT = ?"),
                     {invoiceKey, slip}, &tr);
        // Its history stays with a record; a row an older release kept may lack it.
        if (conn.scalar(
                    QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY WHERE "
                                   "TOP_SG_PANMAE_TOP_COUNT = ? AND TOP_SG_SAEGUM_PRINT_INT = ?"),
                    {slip, invoiceKey}, &tr)
                .toInt() == 0)
            conn.execute(
                QStringLiteral("INSERT INTO TOP_SG_HISTORY (TOP_SG_HISTORY_COUNT, "
                               "TOP_SG_PANMAE_TOP_COUNT, TOP_SG_SAEGUM_PRINT, "
                               "TOP_SG_SAEGUM_PRINT_INT, TOP_SG_DATE) VALUES (?, ?, '1', "
                               "?, ?)"),
                {New_Table_Key(conn, QStringLiteral("TOP_SG_HISTORY")), slip, invoiceKey, r[2]},
                &tr);
        ++out.covered;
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

std::optional<StoppedAsking> noteReleasedAsked(db::Connection& conn, db::Transaction& tr,
                                               const QString& serial, bool unknown) {
    // The span of not knowing starts at the first such answer, and again when
    // the server's clock went back before it.
    conn.execute(QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_ASKED_AT = CURRENT_TIMESTAMP%1 "
                                "WHERE SG_SERIALNUM = ? AND SG_ANSWER IS NULL")
                     .arg(unknown ? QStringLiteral(
                                        ", SG_UNKNOWN_FROM = CASE WHEN SG_UNKNOWN_FROM IS NULL OR "
                                        "SG_UNKNOWN_FROM > CURRENT_TIMESTAMP THEN "
                                        "CURRENT_TIMESTAMP ELSE SG_UNKNOWN_FROM END")
                                  : QString()),
                 {serial}, &tr);
    if (!unknown) return std::nullopt;
    if (conn.execute(QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_AGED_AT = CURRENT_TIMESTAMP "
                                    "WHERE SG_SERIALNUM = ? AND SG_ANSWER IS NULL AND SG_AGED_AT "
                                    "IS NULL AND SG_UNKNOWN_FROM <= CURRENT_TIMESTAMP - %1")
                         .arg(kStopAskingDays),
                     {serial}, &tr) == 0)
        return std::nullopt;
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
    out.buyer = textOf(row[2]);
    // A customer deleted since: the name the row carried.
    if (out.buyer.isEmpty())
        for (const auto& [column, value] : columnValuesFrom(row[3].toString()))
            if (column == QLatin1String("TOP_GOGAEKNAME")) out.buyer = textOf(value);
    return out;
}

}  // namespace vimbo::slips
