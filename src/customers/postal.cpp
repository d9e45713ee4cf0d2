/*
 * Serves the address lookup from two sources. For road names it supplies the connection and builds
 * a parameterised query, which the caller runs. Old addresses are parsed once from a CP949
 * comma-separated file into a store that lasts as long as the process, and the memory table only
 * gets copies of its rows. Loading must come first: until it succeeds both filter functions return
 * without touching the table. Each filter starts again from the full store, so narrowing one
 * search never affects the next.
 */
#include "customers/postal.h"

#include <QFile>
#include <QFileInfo>

#include "core/db/codec.h"
#include "core/dm1.h"
#include "core/builtinsettings.h"

namespace vimbo::customers::postal {

db::ConnectOptions serverOptions() {
    db::ConnectOptions o;
    o.database = builtinSetting(QStringLiteral("POSTAL_SERVER")).trimmed();
    o.user = builtinSetting(QStringLiteral("POSTAL_USER")).trimmed();
    if (o.user.isEmpty()) o.user = QStringLiteral("SYSDBA");
    o.password = builtinSetting(QStringLiteral("POSTAL_PASSWORD"));
    if (o.password.isEmpty()) o.password = TDM1::databasePassword();
    o.connectTimeoutSeconds = 10;
    return o;
}

// The connection is handed over only once attached; if attach throws, the unique_ptr frees it.
std::unique_ptr<db::Connection> connectServer(const db::ConnectOptions& options) {
    auto conn = std::make_unique<db::Connection>(QStringLiteral("SV_pFIBDB"), 3);
    conn->attach(options);
    return conn;
}

RoadSearch roadSearch(const QString& text, int limit) {
    const QString t = text.trimmed();
    // The first and second parts split at a blank; a second blank in a row
    // leaves the second part empty.
    const QStringList parts = t.split(QLatin1Char(' '));
    // value() gives an empty string past the end, so a single word leaves w2 empty. Words after
    // the second are ignored when w2 is set.
    const QString w1 = parts.value(0), w2 = parts.value(1);
    RoadSearch s;
    s.sql = QStringLiteral("SELECT K_NO, K_POST, K_ADDR_LIST, K_ADDR_JI_LIST FROM M_POST ");
    // "가좌로 19" asks for K_DORO = "가좌로" and K_BUN_12 like "19%". Otherwise the whole trimmed text
    // must equal a road or a dong.
    if (!w2.isEmpty()) {
        s.sql += QStringLiteral("Where (K_DORO = ?) and (K_BUN_12 like ?) ");
        s.params << w1 << w2 + QLatin1Char('%');
    } else {
        s.sql += QStringLiteral("Where (K_DORO = ?) or (K_DONG_1 = ?) ");
        s.params << t << t;
    }
    s.sql += QStringLiteral("Order By K_ADDR_LIST,K_ADDR_JI_LIST ");
    // A limit of 50 gives Rows 50; 0, negative numbers and 5000 all give Rows 1000.
    s.sql += QStringLiteral("Rows %1").arg(limit > 0 ? std::min(limit, 1000) : 1000);
    return s;
}

namespace {

struct Loaded {
    bool done = false;
    std::vector<db::ColumnInfo> columns;
    std::vector<db::Row> rows;
    // Index of ZADDR within each row; valid only while done is true.
    int zaddr = -1;
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

db::Dataset* table(TDM1& dm) { return dm.dataset(QStringLiteral("Post_kbmMemTable1")); }

// Splits one record: fields between commas, quoted fields with "" for a quote
// (and commas or line breaks inside).
std::vector<QString> nextRecord(const QString& text, qsizetype& at) {
    std::vector<QString> fields;
    QString field;
    bool quoted = false, wasQuoted = false;
    const qsizetype n = text.size();
    while (at < n) {
        const QChar c = text[at++];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (at < n && text[at] == QLatin1Char('"')) {
                    field += c;
                    ++at;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.push_back(field);
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF is taken as one break; otherwise the LF would come back as an extra empty
            // record.
            if (c == QLatin1Char('\r') && at < n && text[at] == QLatin1Char('\n')) ++at;
            break;
        } else {
            field += c;
        }
    }
    // The last field has no comma after it. An empty line therefore yields one empty field, which
    // the loader tests for.
    fields.push_back(field);
    return fields;
}

}  // namespace

void loadOldAddresses(TDM1& dm, const QString& path,
                      const std::function<void(qint64, qint64)>& progress) {
    Loaded& l = loaded();
    if (l.done) return;
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw OldAddressError(
            QStringLiteral("[구주소 자료없음] 구주소 파일(%1)을 읽을 수 없습니다.\r\r"
                           "도로명 주소로 검색하시기 바랍니다.")
                .arg(name));
    // Positions count QChars of the decoded text, and so do both progress values.
    const QString text = codec::fromCp949(f.readAll());
    qsizetype at = 0;
    const std::vector<QString> header = nextRecord(text, at);
    int zcode = -1, zaddr = -1;
    std::vector<db::ColumnInfo> columns;
    for (size_t i = 0; i < header.size(); ++i) {
        db::ColumnInfo c;
        c.name = c.field = header[i].trimmed().toUpper();
        if (c.name == QLatin1String("ZCODE")) zcode = int(i);
        if (c.name == QLatin1String("ZADDR")) zaddr = int(i);
        columns.push_back(c);
    }
    // Thrown before the store is touched, so a later call can try again.
    if (zcode < 0 || zaddr < 0)
        throw OldAddressError(
            QStringLiteral("[구주소 자료오류] 구주소 파일(%1)에 ZCODE, ZADDR 항목이 없습니다.")
                .arg(name));
    std::vector<db::Row> rows;
    qsizetype lastReport = 0;
    while (at < text.size()) {
        std::vector<QString> fields = nextRecord(text, at);
        if (fields.size() == 1 && fields[0].isEmpty()) continue;  // an empty line
        db::Row r(columns.size());
        // A short record leaves its remaining columns unset; fields beyond the header are dropped.
        for (size_t i = 0; i < columns.size() && i < fields.size(); ++i)
            r[i] = std::move(fields[i]);
        rows.push_back(std::move(r));
        if (progress && at - lastReport > 256 * 1024) {
            lastReport = at;
            progress(at, text.size());
        }
    }
    if (progress) progress(text.size(), text.size());
    l.columns = std::move(columns);
    l.rows = std::move(rows);
    l.zaddr = zaddr;
    // Set before the call below, which does nothing until done is true.
    l.done = true;
    filterOldAddressesOff(dm);
}

bool oldAddressesLoaded() { return loaded().done; }

void forgetOldAddresses(TDM1& dm) {
    // Clears done as well, so the next load reads its file again.
    loaded() = Loaded{};
    if (db::Dataset* t = table(dm)) t->setRows({}, {});
}

void filterOldAddresses(TDM1& dm, const QString& text) {
    const Loaded& l = loaded();
    db::Dataset* t = table(dm);
    if (!t || !l.done) return;
    std::vector<db::Row> rows;
    // contains() is true for an empty text, so without this test every row would be shown.
    if (!text.isEmpty())
        for (const db::Row& r : l.rows)
            if (r[size_t(l.zaddr)].toString().contains(text)) rows.push_back(r);
    t->setRows(l.columns, std::move(rows));
}

void filterOldAddressesOff(TDM1& dm) {
    const Loaded& l = loaded();
    db::Dataset* t = table(dm);
    if (t && l.done) t->setRows(l.columns, l.rows);
}

}  // namespace vimbo::customers::postal
