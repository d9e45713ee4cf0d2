/*
 * Turns the schema lists (tables, indexes, triggers, counters) into a working Firebird database
 * and fills in the starting rows. createFreshDatabase drives the whole path: it makes a temporary
 * file, runs ensureSchema on it, computes the index statistics, and renames the file into place.
 * ensureSchema ends with ensureDefaultRows, which in turn ends with ensureMoneyBookRows; the order
 * matters because each step writes to tables or counter rows that an earlier one made. Default
 * rows are inserted only where their key is missing, so on a database in use the same calls fill
 * gaps and leave existing rows as they are.
 */
#include "core/schema/freshdb.h"

#include <QDate>
#include <QFile>
#include <utility>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/error.h"
#include "core/schema/monthsums.h"
#include "core/schema/schema.h"
#include "core/schema/statistics.h"
#include "core/slips/invoiceguard.h"

namespace vimbo {

namespace {

// An empty primaryKey string means a table without a key; the pointer itself is dereferenced and
// must not be null.
QString tableSql(const schema::Table& t) {
    QStringList cols;
    for (const schema::Column& c : t.columns) {
        QString type = QString::fromLatin1(c.type);
        // Firebird refuses a primary key on a nullable column, so the key column gets NOT NULL
        // unless its type already says so: a key column of type INTEGER becomes INTEGER NOT NULL,
        // and one that already has it is not given it twice.
        if (*t.primaryKey && qstrcmp(c.name, t.primaryKey) == 0 && !type.contains(QStringLiteral("NOT NULL")))
            type += QStringLiteral(" NOT NULL");
        cols << QStringLiteral("%1 %2").arg(QString::fromLatin1(c.name), type);
    }
    // Firebird names the key's index after the constraint, and forEachAllMonthsRow in
    // monthsums.cpp asks for PK_<table> in its PLAN. Another naming pattern here would make those
    // queries fail.
    if (*t.primaryKey) cols << QStringLiteral("CONSTRAINT PK_%1 PRIMARY KEY (%2)").arg(t.name, t.primaryKey);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(QString::fromLatin1(t.name), cols.join(QStringLiteral(",\n  ")));
}

// RDB$INDEX_NAME is compared exactly, and Firebird stores unquoted names in upper case, so name
// must be given in upper case to be found.
bool indexExists(db::Connection& conn, const QString& name) {
    return !conn.select(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), {name}).rows.empty();
}

// Table and key are pasted into the statement and must be the program's own names; only value is
// bound. The caller's transaction is not passed on, so don't use this to look for rows the caller
// has inserted but not yet committed.
bool rowExists(db::Connection& conn, const QString& table, const QString& key, const QVariant& value) {
    return !conn.select(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key), {value}).rows.empty();
}

// Inserts one row from (column, value) pairs; the column names are the program's own.
template <class Values>
void insertRow(db::Connection& conn, const QString& table, const QString& key,
               const QVariant& keyValue, const Values& values, db::Transaction* tr) {
    // The three lists grow in step, the key first, so that column, mark and parameter share a
    // position: a key and two values give three columns, three question marks and three
    // parameters. Values can be any range of pairs, here an array for LAN_CON1 and a vector for
    // CON_2.
    QStringList cols{key}, marks{QStringLiteral("?")};
    QVariantList params{keyValue};
    for (const auto& [column, value] : values) {
        cols << QString::fromLatin1(column);
        marks << QStringLiteral("?");
        params << value;
    }
    conn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 params, tr);
}

}  // namespace

// Ignores case in the name. An unknown table gives a null string and no error, so the caller has
// to check before running the result.
QString createTableSql(const QString& table) {
    for (const schema::Table& t : schema::allTables())
        if (table.compare(QString::fromLatin1(t.name), Qt::CaseInsensitive) == 0) return tableSql(t);
    return {};
}

void ensureSchema(db::Connection& conn) {
    // Asked before the loop below creates the table; afterwards the answer would be yes every time
    // and the first fill would be skipped.
    const bool searchWasThere = conn.tableExists(QStringLiteral("GOGAEK_SEARCH"));
    // Only whole tables are added. A table that exists is not compared with the schema, so a
    // column new to the schema does not reach it from here.
    for (const schema::Table& t : schema::allTables())
        if (!conn.tableExists(QString::fromLatin1(t.name))) conn.executeDdl(tableSql(t));
    for (const schema::Index& i : schema::indexes())
        if (!indexExists(conn, QString::fromLatin1(i.name)))
            conn.executeDdl(QString::fromStdString(schema::createIndexSql(i)));
    // These run on every call with no check for existence, so each trigger's statement has to be
    // one that can be repeated over an existing trigger.
    for (const schema::Trigger& t : schema::triggers())
        conn.executeDdl(QString::fromStdString(t.sql));
    // The exception before the triggers that raise it: one statement each.
    for (const QString& sql : slips::invoiceGuardDdl(conn)) conn.executeDdl(sql);
    // Ready means that the mark in MAX_TABLE_DB holds exactly the current kMonthSumsVersion; a
    // missing or different number makes the sums anew. Routines, sums and mark share one
    // transaction, so the mark is not committed without the sums it vouches for. The tables must
    // exist by now, as the triggers and the refill name them.
    if (!schema::monthSumsReady(conn)) {
        auto tr = conn.begin();
        schema::makeMonthSums(conn, *tr);
        tr->commit();
    }
    // Filled only in the run that created the table; later runs leave its contents alone.
    if (!searchWasThere) {
        auto tr = conn.begin();
        for (const std::string& sql : schema::refillCustomerSearchSql())
            conn.execute(QString::fromStdString(sql), {}, tr.get());
        tr->commit();
    }
    ensureDefaultRows(conn);
}

// For callers without a transaction of their own: all levels and counters are committed together.
void ensureMoneyBookRows(db::Connection& conn) {
    auto tr = conn.begin();
    ensureMoneyBookRows(conn, *tr);
    tr->commit();
}

void ensureMoneyBookRows(db::Connection& conn, db::Transaction& in) {
    db::Transaction* tr = &in;
    // Reads through the given transaction, so rows the caller has inserted there but not committed
    // count as present and are not inserted twice.
    auto missing = [&](const char* table, const char* key, int k) {
        return conn.select(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                               .arg(QLatin1String(table), QLatin1String(key)),
                           {k}, tr)
            .rows.empty();
    };
    // k serves as the row's own key and as the key of each parent level. For k = 2 the PAY_HANGMUK
    // row has 2 in all four key columns, "지 출" as direction and "*외상대 지불" in every name column.
    // Each level is checked by itself, parents first, so a partly filled tree is completed.
    for (int k : {1, 2}) {
        const QString dir = k == 1 ? QStringLiteral("수 입") : QStringLiteral("지 출");
        const QString entry = k == 1 ? QStringLiteral("*외상대 수금") : QStringLiteral("*외상대 지불");
        if (missing("PAY_SUIBJICHUL", "PAY_SJ_COUNT", k))
            conn.execute(QStringLiteral("INSERT INTO PAY_SUIBJICHUL (PAY_SJ_COUNT, PAY_SELECT) VALUES (?, ?)"),
                         {k, dir}, tr);
        if (missing("PAY_T_GRUB", "PAY_T_GRUB_COUNT", k))
            conn.execute(QStringLiteral("INSERT INTO PAY_T_GRUB (PAY_T_GRUB_COUNT, PAY_SJ_COUNT, PAY_SELECT, "
                                        "PAY_T_NAME) VALUES (?, ?, ?, ?)"),
                         {k, k, dir, entry}, tr);
        if (missing("PAY_GRUB", "PAY_GRUB_COUNT", k))
            conn.execute(QStringLiteral("INSERT INTO PAY_GRUB (PAY_GRUB_COUNT, PAY_SJ_COUNT, PAY_T_GRUB_COUNT, "
                                        "PAY_SELECT, PAY_T_NAME, PAY_GRUB_NAME, PAY_GRUB_CODE_NAME) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {k, k, k, dir, entry, entry, entry}, tr);
        if (missing("PAY_HANGMUK", "PAY_HM_COUNT", k))
            conn.execute(QStringLiteral("INSERT INTO PAY_HANGMUK (PAY_HM_COUNT, PAY_SJ_COUNT, PAY_T_GRUB_COUNT, "
                                        "PAY_GRUB_COUNT, PAY_SELECT, PAY_T_NAME, PAY_GRUB_NAME, "
                                        "PAY_GRUB_CODE_NAME, SAE_BULU_NAME, SAE_BULU_GIBUN_PAY) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                         {k, k, k, k, dir, entry, entry, entry, entry}, tr);
    }
    // Keys 1 and 2 are taken: a user's first entry gets 3.
    for (const char* counter : {"PAY_SUIBJICHUL", "PAY_T_GRUB", "PAY_GRUB", "PAY_HANGMUK"})
        conn.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 2 WHERE TABLE_NAME = ? "
                                    "AND (MAX_COUNT IS NULL OR MAX_COUNT < 2)"),
                     {QString::fromLatin1(counter)}, tr);
}

void ensureDefaultRows(db::Connection& conn) {
    auto tr = conn.begin();
    // A counter that exists keeps its value; setting it back to its start would hand out keys
    // already in use.
    for (const schema::Counter& c : schema::counters())
        if (!rowExists(conn, QStringLiteral("MAX_TABLE_DB"), QStringLiteral("TABLE_NAME"), QString::fromLatin1(c.name)))
            conn.execute(QStringLiteral("INSERT INTO MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, YEAR_DATE) VALUES (?, ?, '0')"),
                         {QString::fromLatin1(c.name), c.start}, tr.get());
    // Warehouses 1 to 10: nothing else ever inserts them and the totals join on them.
    for (int n = 1; n <= 10; ++n)
        if (!rowExists(conn, QStringLiteral("JAE_CHANG_NAME"), QStringLiteral("JAE_N_COUNT"), n))
            conn.execute(QStringLiteral("INSERT INTO JAE_CHANG_NAME (JAE_N_COUNT, JAEGO_JANGSO_NAME) VALUES (?, ?)"),
                         {n, n == 1 ? QStringLiteral("기본창고") : QStringLiteral("%1번 창고").arg(n)}, tr.get());
    // Row 1 of each product list: the basic entry the editors never delete, and
    // the names a new product starts with. Only the category has a name.
    const struct {
        // The names of one list's table, key, name and order columns, then the text for the name
        // column.
        const char *table, *key, *name, *order, *value;
    } productLists[] = {
        {"JAEPUM_BULU", "JAE_COUNT", "BULU_NAME", "BULU_NO", "기본분류"},
        {"JAEPUM_BULU_2", "JAE2_COUNT", "BULU2_NAME", "BULU_NO2", ""},
        {"JAEPUM_MAEIB", "J_MJ_COUNT", "MAEIBCHU_NAME", "J_MJ_NO", ""},
    };
    // Key and order are both 1. The first entry gives INSERT INTO JAEPUM_BULU (JAE_COUNT,
    // BULU_NAME, BULU_NO) VALUES (1, ?, 1). The value is read as UTF-8 because it can be Korean,
    // while the SQL names are plain ASCII.
    for (const auto& l : productLists)
        if (!rowExists(conn, QString::fromLatin1(l.table), QString::fromLatin1(l.key), 1))
            conn.execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (1, ?, 1)")
                             .arg(QString::fromLatin1(l.table), QString::fromLatin1(l.key),
                                  QString::fromLatin1(l.name), QString::fromLatin1(l.order)),
                         {QString::fromUtf8(l.value)}, tr.get());
    // The stock-keeping pseudo-customer against which stock corrections are posted.
    if (!rowExists(conn, QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"), 0)) {
        // Must stay identical to kStockKeeperName in monthsums.cpp: the product triggers compare a
        // line's S_TOP_GOGAEKNAME with that text to decide whether its movement also counts in
        // KEEPER_MOVED.
        const QString mark = QStringLiteral("<<재고관리>>");
        // The eight parameters fill the question marks by position: the mark four times, the note
        // for GITA1, then PAN_SELECT_NAME, DANGACHACK_NAME and, after the date, JAMGO_1. Adding a
        // column means keeping all three lists in step. The date comes from the database server's
        // clock.
        conn.execute(
            QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GOGUBUN_S, GO_JIYEG_S, "
                           "DAMDANGNAME_S, GITA1, GG_SG_M_GOGAEKCOUNT, GG_SG_GG_N, GG_SHARE_N, "
                           "GICHO_TOP_PAY, TOTAL_YEISIN_PAY, DAMDANGHAISA, PAN_SELECT_NAME, "
                           "DANGACHACK_NAME, GG_NAME_COLOR, GG_GITA_COLOR, GG_MEMO_COLOR, DATE_PRINT, "
                           "MISU_PRINT, GOGAEKDATE, JAMGO_1) "
                           "VALUES (0, ?, ?, ?, ?, ?, 0, 0, 1, 0, 0, 0, ?, ?, 'clBlack', 'clBlack', "
                           "'clBlack', 'True', 'False', CAST('NOW' AS DATE), ?)"),
            {mark, mark, mark, mark, QStringLiteral("재고관리를 위한 가상의 업체입니다.(삭제불가)"),
             QStringLiteral("님"), QStringLiteral("이전 단가"), QStringLiteral("면세")},
            tr.get());
    }
    if (!rowExists(conn, QStringLiteral("SYSUSER"), QStringLiteral("REORDSANGNO"), 1))
        conn.execute(QStringLiteral(
                         "INSERT INTO SYSUSER (REORDSANGNO, SYS_FIELDS_UPGRADE, SYS_AUTO_UPGRADE, "
                         "JJ_YESNO) VALUES (1, '609251', '202271', '0')"),
                     {}, tr.get());
    // All or nothing: when row 1 exists none of these options is looked at, so an entry added to
    // the list reaches new rows only. VER_N starts at the newest version, since the schema was
    // just built to it.
    if (!rowExists(conn, QStringLiteral("LAN_CON1"), QStringLiteral("H_COUNT"), 1)) {
        // The options as the settings window stores them when first closed, and the
        // first values the upgrade and the sign-in give an older database.
        const std::pair<const char*, QVariant> options[] = {
            {"VER_N", schema::kNewestVersion},
            {"P_GOGAEK_SAE_GUBUN", QStringLiteral("1")},
            {"P_GURAE_MISU8", QStringLiteral("2")},
            {"P_NEW_1", QStringLiteral("110")},
            {"P_NEW_2", QStringLiteral("150")},
            {"P_NEW_3", QStringLiteral("120")},
            {"P_NEW_4", QStringLiteral("130")},
            {"P_NEW_5", QStringLiteral("140")},
            {"P_JAEPUM_PAY", 100},
            {"P_JAEPUM_GUBUN", QStringLiteral("올림")},
            {"P_SUN_CHECK", QStringLiteral("1")},
            {"CON_S_3", QStringLiteral("1")},
            {"P_EJUN_DANGA1", QStringLiteral("1")},
            {"P_JUL_MOVE2", QStringLiteral("1")},
            {"P_JUN_JAEGO3", QStringLiteral("1")},
            {"P_MAEIB_DANGA4", QStringLiteral("1")},
            {"P_GUGAEK5", QStringLiteral("1")},
            {"P_GURAE_FORM6", QStringLiteral("True")},
            {"P_GURAE_PRINT9", QStringLiteral("1")},
            {"P_SAUPJA_GUBUN12", QStringLiteral("1")},
            {"P_NEW_6", QStringLiteral("1")},
            {"P_NEW_7", QStringLiteral("2")},
            {"P_NEW_8", QStringLiteral("2")},
            {"P_NEW_9", QStringLiteral("1")},
            {"P_GITA_NAME1", QStringLiteral("1")},
            {"P_SURANG_GUBUN", QStringLiteral("1")},
            {"P_PAN_HAP", QStringLiteral("1")},
            {"P_JUNPU_JP_AUTO", QStringLiteral("1")},
            {"P_GITA_11", QStringLiteral("1")},
            {"P_GITA_12", QStringLiteral("1")},
            {"P_GITA_13", QStringLiteral("1")},
            {"P_GITA_14", QStringLiteral("1")},
            {"P_GITA_15", QStringLiteral("1")},
            {"GEUN_S", QStringLiteral("0111111")},
            {"GR12_DATE_PRN", 1},
            {"TT_1", 1},
            {"GRID_CON_N1", 0},
            {"GRID_CON_N2", 0},
            {"GRID_CON_N3", 0},
            {"GG_JP_SEARCH_N", 0},
            {"GG_JP_SEARCH_TIME", 500},
            {"GG_JP_GG_SR_N", 25},
            {"GG_JP_JP_SR_N", 25},
            {"CON_MAGAM_DATE", QDate(2023, 12, 31)},
            {"CON_JP_CODE_YN", 0},
            {"CON_GG_GOGUBUN_S_YN", 0},
            {"PM_GG_YN", 0},
        };
        insertRow(conn, QStringLiteral("LAN_CON1"), QStringLiteral("H_COUNT"), 1, options,
                  tr.get());
    }
    if (!rowExists(conn, QStringLiteral("CON_2"), QStringLiteral("CON_2_COUNT"), 1)) {
        // Slip-list colours by kind; 15 to 20 have no picker and stay black.
        const char* const colours[20] = {"clBlack",   "$00804000", "clRed",     "clBlue",
                                         "$00404080", "$00C08000", "$00408000", "$008000FF",
                                         "clFuchsia", "$00C08000", "$00804000", "$00FF8080",
                                         "$00808040", "$00C08080", "clBlack",   "clBlack",
                                         "clBlack",   "clBlack",   "clBlack",   "clBlack"};
        // Owns the text of the built column names. The pairs in values hold bare pointers into it,
        // so it must outlive the insertRow call and not change once pointers are taken.
        std::vector<QByteArray> names;
        std::vector<std::pair<const char*, QVariant>> values = {
            {"CON_2_SUN_INOUT_N", 0},
            {"CON_2_SUN_INOUT_DATE", QStringLiteral("2022-01-01")},
            {"CON_S_3_B", 0},
            {"CON_S_3_C", 0}};
        // Padded to two digits: 7 gives TOP_COLOR_07 and 20 gives TOP_COLOR_20. All names are made
        // before the next loop takes the first pointer.
        for (int n = 1; n <= 20; ++n)
            names.push_back(
                QStringLiteral("TOP_COLOR_%1").arg(n, 2, 10, QLatin1Char('0')).toLatin1());
        // Columns count from 1 and the arrays from 0, so TOP_COLOR_01 takes colours[0] and
        // TOP_COLOR_20 takes colours[19].
        for (int n = 1; n <= 20; ++n)
            values.emplace_back(names[size_t(n - 1)].constData(),
                                QString::fromLatin1(colours[n - 1]));
        insertRow(conn, QStringLiteral("CON_2"), QStringLiteral("CON_2_COUNT"), 1, values,
                  tr.get());
    }
    tr->commit();
    // Runs after the commit in a transaction of its own. It raises counters with a plain UPDATE,
    // which does nothing for a missing row, so the counter rows have to be in place first.
    ensureMoneyBookRows(conn);
}

void createFreshDatabase(const QString& path, const QString& password) {
    // Beside the target, so the final rename stays within one folder and need not copy between
    // drives.
    const QString tmp = path + QStringLiteral(".tmp");
    // Clears what an interrupted run may have left; the result is ignored because normally there
    // is nothing to remove.
    QFile::remove(tmp);
    {
        db::Connection conn(QStringLiteral("create"), 1);
        db::ConnectOptions o;
        o.database = tmp;
        o.password = password;
        conn.create(o, 8192);
        // Any failure while filling gives up the file: detach first, so that it is no longer held
        // open, then delete, then pass the same exception on.
        try {
            ensureSchema(conn);
            // Figures of empty tables, and the counters they were taken at:
            // the first sign-in after the tables have grown computes them again.
            schema::computeIndexStatistics(conn);
        } catch (...) {
            conn.detach();
            QFile::remove(tmp);
            throw;
        }
        conn.detach();
    }
    // QFile::rename does not overwrite. If a file already exists at path the rename fails, that
    // file stays untouched, and the new one is deleted before the error is thrown.
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw Error("cannot move the new database into place",
                    QStringLiteral("새 자료파일을 자리에 옮기지 못했습니다.\r%1").arg(path));
    }
}

}  // namespace vimbo
