/*
 * Builds a Firebird database from the tables, indexes and counters listed in core/schema.
 * createFreshDatabase() works in a temporary file beside the target and renames it only after
 * ensureSchema() has succeeded, so a half-built database does not appear under the final name.
 * ensureSchema() goes from tables to indexes to default rows, and each step looks before it adds.
 * It can therefore run again on an existing database, where it fills gaps but does not alter a
 * table that is already there.
 */
#include "core/freshdb.h"

#include <QDate>
#include <QFile>

#include "core/fbconnection.h"
#include "core/schema.h"

namespace vimbo {

namespace {

// An empty primaryKey means a table without a key; the pointer itself must not be null, as its
// first character is read. A table T with key A gives "A INTEGER NOT NULL" and "CONSTRAINT PK_T
// PRIMARY KEY (A)".
QString tableSql(const schema::Table& t) {
    QStringList cols;
    for (const schema::Column& c : t.columns) {
        QString type = QString::fromLatin1(c.type);
        // Firebird refuses a key on a nullable column, so NOT NULL is added where the type lacks
        // it. The key is compared as one column name; the columns of a key over several must carry
        // it in their own types.
        if (*t.primaryKey && qstrcmp(c.name, t.primaryKey) == 0 && !type.contains(QStringLiteral("NOT NULL")))
            type += QStringLiteral(" NOT NULL");
        cols << QStringLiteral("%1 %2").arg(QString::fromLatin1(c.name), type);
    }
    if (*t.primaryKey) cols << QStringLiteral("CONSTRAINT PK_%1 PRIMARY KEY (%2)").arg(t.name, t.primaryKey);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(QString::fromLatin1(t.name), cols.join(QStringLiteral(",\n  ")));
}

// Firebird stores unquoted names in upper case and the comparison is exact, so a name in lower
// case would not be found and its index would be created a second time.
bool indexExists(db::Connection& conn, const QString& name) {
    return !conn.select(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), {name}).rows.empty();
}

// Table and column names cannot be bound as parameters and are put into the statement as they are,
// so they must come from the program; only the value is bound.
bool rowExists(db::Connection& conn, const QString& table, const QString& key, const QVariant& value) {
    return !conn.select(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key), {value}).rows.empty();
}

}  // namespace

QString createTableSql(const QString& table) {
    for (const schema::Table& t : schema::allTables())
        if (table.compare(QString::fromLatin1(t.name), Qt::CaseInsensitive) == 0) return tableSql(t);
    // Empty for a table the schema does not list.
    return {};
}

void ensureSchema(db::Connection& conn) {
    for (const schema::Table& t : schema::allTables())
        if (!conn.tableExists(QString::fromLatin1(t.name))) conn.executeDdl(tableSql(t));
    // Runs after the tables, because an index can only be created on a table that exists.
    for (const schema::Index& i : schema::indexes())
        if (!indexExists(conn, QString::fromLatin1(i.name)))
            conn.executeDdl(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(i.name, i.table, i.columns));
    ensureDefaultRows(conn);
}

// The inserts share one transaction, so the default rows arrive together at the commit.
void ensureDefaultRows(db::Connection& conn) {
    auto tr = conn.begin();
    // The start value is used only for a missing counter; one that has already moved on is not set
    // back.
    for (const schema::Counter& c : schema::counters())
        if (!rowExists(conn, QStringLiteral("MAX_TABLE_DB"), QStringLiteral("TABLE_NAME"), QString::fromLatin1(c.name)))
            conn.execute(QStringLiteral("INSERT INTO MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, YEAR_DATE) VALUES (?, ?, '0')"),
                         {QString::fromLatin1(c.name), c.start}, tr.get());
    // Warehouses 1 to 10: nothing else ever inserts them and the totals join on them.
    for (int n = 1; n <= 10; ++n)
        if (!rowExists(conn, QStringLiteral("JAE_CHANG_NAME"), QStringLiteral("JAE_N_COUNT"), n))
            conn.execute(QStringLiteral("INSERT INTO JAE_CHANG_NAME (JAE_N_COUNT, JAEGO_JANGSO_NAME) VALUES (?, ?)"),
                         {n, n == 1 ? QStringLiteral("기본창고") : QStringLiteral("%1번 창고").arg(n)}, tr.get());
    // The stock-keeping pseudo-customer against which stock corrections are posted.
    if (!rowExists(conn, QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"), 0)) {
        const QString mark = QStringLiteral("<<재고관리>>");
        // The first four parameters take the mark, the fifth the note that the row must not be
        // deleted, the last two the form of address and the price choice. Their order has to
        // follow the column list.
        conn.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GOGUBUN_S, GO_JIYEG_S, DAMDANGNAME_S, "
                                    "GITA1, GG_SG_M_GOGAEKCOUNT, GG_SG_GG_N, GG_SHARE_N, GICHO_TOP_PAY, "
                                    "TOTAL_YEISIN_PAY, DAMDANGHAISA, PAN_SELECT_NAME, DANGACHACK_NAME, "
                                    "GG_NAME_COLOR, GG_GITA_COLOR, GG_MEMO_COLOR, DATE_PRINT, MISU_PRINT, GOGAEKDATE) "
                                    "VALUES (0, ?, ?, ?, ?, ?, 0, 0, 1, 0, 0, 0, ?, ?, 'clBlack', 'clBlack', "
                                    "'clBlack', 'True', 'False', CAST('NOW' AS DATE))"),
                     {mark, mark, mark, mark, QStringLiteral("재고관리를 위한 가상의 업체입니다.(삭제불가)"),
                      QStringLiteral("님"), QStringLiteral("이전 단가")},
                     tr.get());
    }
    if (!rowExists(conn, QStringLiteral("SYSUSER"), QStringLiteral("REORDSANGNO"), 1))
        conn.execute(QStringLiteral("INSERT INTO SYSUSER (REORDSANGNO, SYS_FIELDS_UPGRADE, SYS_AUTO_UPGRADE) "
                                    "VALUES (1, '609251', '202271')"),
                     {}, tr.get());
    // Only a missing row gets the newest version; a version already stored stays, even an older
    // one.
    if (!rowExists(conn, QStringLiteral("LAN_CON1"), QStringLiteral("H_COUNT"), 1))
        conn.execute(QStringLiteral("INSERT INTO LAN_CON1 (H_COUNT, VER_N) VALUES (1, ?)"), {schema::kNewestVersion},
                     tr.get());
    if (!rowExists(conn, QStringLiteral("CON_2"), QStringLiteral("CON_2_COUNT"), 1))
        conn.execute(QStringLiteral("INSERT INTO CON_2 (CON_2_COUNT, CON_2_SUN_INOUT_N, CON_2_SUN_INOUT_DATE) "
                                    "VALUES (1, '0', '2022-01-01')"),
                     {}, tr.get());
    tr->commit();
}

void createFreshDatabase(const QString& path, const QString& password) {
    const QString tmp = path + QStringLiteral(".tmp");
    // Clears what an interrupted run may have left, which would stand in the way of creating the
    // file.
    QFile::remove(tmp);
    {
        db::Connection conn(QStringLiteral("create"), 1);
        db::ConnectOptions o;
        o.database = tmp;
        o.password = password;
        conn.create(o, 8192);
        try {
            ensureSchema(conn);
        } catch (...) {
            // Detached before the removal, since Windows does not delete a file that is still
            // open. The same holds for the rename below, which comes after the connection's scope
            // has ended.
            conn.detach();
            QFile::remove(tmp);
            throw;
        }
        conn.detach();
    }
    // QFile::rename() does not overwrite: if path already exists, it is left as it is, the new
    // file is removed and the call throws.
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw std::runtime_error("cannot move the new database into place");
    }
}

}  // namespace vimbo
