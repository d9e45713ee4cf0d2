#include "core/schema/monthsums.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <tuple>

#include "core/db/dataset.h"
#include "core/db/dberror.h"
#include "core/db/fbconnection.h"

namespace vimbo::schema {

namespace {

struct SumTable {
    const char* table;
    const char* key;
    const char* procedure;
    const char* columns[2];
    int places;
};

const SumTable kCustomers{"GOGAEK_MONTH_SUM",
                          "GOGAEKCOUNT",
                          "GOGAEK_MONTH_SUM_ADD",
                          {"TOP_PANMAE_MISU_PAY", "TOP_MAEIB_MISU_PAY"},
                          kAmountPlaces};
const SumTable kProducts{"JAEPUM_MONTH_SUM",
                         "JAEPUMCOUNT",
                         "JAEPUM_MONTH_SUM_ADD",
                         {"MOVED", "KEEPER_MOVED"},
                         kQuantityPlaces};

std::string str(int n) { return std::to_string(n); }

// x rounded to the table's decimals.
std::string rounded(const SumTable& t, const std::string& x) {
    return "ROUND(" + x + ", " + str(t.places) + ")";
}

// The transaction's context variable that suspends the triggers.
const char* const kSuspended = "MONTH_SUMS_SUSPENDED";

// ADD(K, M, D0, D1): adds D0 and D1 to key K's sums from month M on. The
// key's row of all months takes every change first (the turn of the key's
// writers) and knows the latest month changed; a change in that month or a
// later one writes that row alone, leaving the old latest month's sums as its
// closing row when the month moves on. A change in an earlier month corrects
// the closing rows from M up to the latest month, making M's from the month
// before it when missing.
//
// The key's first change makes its row of all months. Another transaction
// may make it at the same moment: the second insert waits for the first and
// fails once it committed; read committed, the row is then there to update;
// a snapshot older than that row cannot see it and runs again from the start.
std::string addProcedure(const SumTable& t) {
    const std::string T = t.table, K = t.key, C0 = t.columns[0], C1 = t.columns[1];
    const std::string add =
        C0 + " = " + rounded(t, C0 + " + :D0") + ", " + C1 + " = " + rounded(t, C1 + " + :D1");
    const std::string all = str(kAllMonths);
    const std::string updateAll =
        "UPDATE " + T + " SET " + add + ", LAST_MONTH = MAXVALUE(LAST_MONTH, :M) WHERE " + K +
        " = :K AND SUM_MONTH = " + all + " RETURNING OLD.LAST_MONTH, OLD." + C0 + ", OLD." + C1 +
        " INTO :L, :T0, :T1;\n";
    // The statement laid out as it reads.
    // clang-format off
    return "CREATE OR ALTER PROCEDURE " + std::string(t.procedure) +
           " (K INTEGER, M INTEGER, D0 DOUBLE PRECISION, D1 DOUBLE PRECISION)\n"
           "AS\n"
           "DECLARE L INTEGER;\n"
           "DECLARE T0 DOUBLE PRECISION;\n"
           "DECLARE T1 DOUBLE PRECISION;\n"
           "DECLARE P0 DOUBLE PRECISION = 0;\n"
           "DECLARE P1 DOUBLE PRECISION = 0;\n"
           "DECLARE MADE INTEGER = 0;\n"
           "BEGIN\n"
           "  IF (D0 = 0 AND D1 = 0) THEN EXIT;\n"
           "  " + updateAll +
           "  IF (ROW_COUNT = 0) THEN\n"
           "  BEGIN\n"
           "    BEGIN\n"
           "      INSERT INTO " + T + " (" + K + ", SUM_MONTH, " + C0 + ", " + C1 +
           ", LAST_MONTH) VALUES (:K, " + all + ", " + rounded(t, ":D0") + ", " +
           rounded(t, ":D1") + ", :M);\n"
           "      MADE = 1;\n"
           "      WHEN GDSCODE unique_key_violation DO MADE = 0;\n"
           "    END\n"
           "    IF (MADE = 1) THEN EXIT;\n"
           "    " + updateAll +
           "    IF (ROW_COUNT = 0) THEN EXCEPTION " + db::kRetryException + ";\n"
           "  END\n"
           "  IF (M > L) THEN\n"
           "    UPDATE OR INSERT INTO " + T + " (" + K + ", SUM_MONTH, " + C0 + ", " + C1 +
           ") VALUES (:K, :L, :T0, :T1) MATCHING (" + K + ", SUM_MONTH);\n"
           "  ELSE IF (M < L) THEN\n"
           "  BEGIN\n"
           "    IF (NOT EXISTS (SELECT 1 FROM " + T + " WHERE " + K +
           " = :K AND SUM_MONTH = :M)) THEN\n"
           "    BEGIN\n"
           "      SELECT FIRST 1 " + C0 + ", " + C1 + " FROM " + T + " WHERE " + K +
           " = :K AND SUM_MONTH < :M ORDER BY " + K + " DESC, SUM_MONTH DESC INTO :P0, :P1;\n"
           "      INSERT INTO " + T + " (" + K + ", SUM_MONTH, " + C0 + ", " + C1 +
           ") VALUES (:K, :M, :P0, :P1);\n"
           "    END\n"
           "    UPDATE " + T + " SET " + add + " WHERE " + K + " = :K AND SUM_MONTH >= :M AND " +
           "SUM_MONTH < :L;\n"
           "  END\n"
           "END";
    // clang-format on
}

// The part of a row the sums count, over the row as PREFIX: whether it
// counts, its key, and its two amounts.
struct RowPart {
    std::string counts;
    std::string key, amount0, amount1;
};

// A trigger after every write of the table: the row's part before and after,
// each amount rounded as the sums count it, and the difference added.
std::string sumTrigger(const char* name, const char* table, const SumTable& t,
                       const std::string& dateColumn, RowPart (*part)(const std::string& prefix)) {
    // The statement laid out as it reads.
    // clang-format off
    std::string sql = std::string("CREATE OR ALTER TRIGGER ") + name + " FOR " + table +
                      " ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS\n"
                      "DECLARE OK INTEGER;\nDECLARE OM INTEGER;\n"
                      "DECLARE OA DOUBLE PRECISION = 0;\nDECLARE OB DOUBLE PRECISION = 0;\n"
                      "DECLARE NK INTEGER;\nDECLARE NM INTEGER;\n"
                      "DECLARE NA DOUBLE PRECISION = 0;\nDECLARE NB DOUBLE PRECISION = 0;\n"
                      "BEGIN\n"
                      "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', '" + std::string(kSuspended) +
                      "') = '1') THEN EXIT;\n";
    for (const auto& [side, prefix, guard] :
         {std::tuple{"O", "OLD", "NOT INSERTING"}, std::tuple{"N", "NEW", "NOT DELETING"}}) {
        const RowPart p = part(prefix);
        const std::string s = side, date = std::string(prefix) + "." + dateColumn;
        sql += "  IF (" + std::string(guard) + ") THEN\n"
               "    IF (" + p.counts + ") THEN\n"
               "    BEGIN\n"
               "      " + s + "K = " + p.key + ";\n"
               "      " + s + "M = EXTRACT(YEAR FROM " + date + ") * 100 + EXTRACT(MONTH FROM " +
               date + ");\n"
               "      " + s + "A = " + rounded(t, p.amount0) + ";\n"
               "      " + s + "B = " + rounded(t, p.amount1) + ";\n"
               "    END\n";
    }
    const std::string proc = std::string("    EXECUTE PROCEDURE ") + t.procedure;
    sql += "  IF (OK IS NOT DISTINCT FROM NK AND OM IS NOT DISTINCT FROM NM) THEN\n"
           "  BEGIN\n"
           "    IF (OK IS NOT NULL AND (NA <> OA OR NB <> OB)) THEN\n" +
           proc + " (OK, OM, NA - OA, NB - OB);\n"
           "  END\n"
           "  ELSE\n"
           "  BEGIN\n"
           "    IF (OK IS NOT NULL) THEN\n" +
           proc + " (OK, OM, -OA, -OB);\n"
           "    IF (NK IS NOT NULL) THEN\n" +
           proc + " (NK, NM, NA, NB);\n"
           "  END\n"
           "END";
    // clang-format on
    return sql;
}

// The stock keeper's name on its lines; the product totals leave its lines out.
const char* const kStockKeeperName = "<<재고관리>>";

RowPart headerPart(const std::string& p) {
    const std::string key = p + ".GOGAEKCOUNT";
    return {p + ".PANMAEDATE IS NOT NULL AND " + p + ".JUNPU_GUBUN > 2 AND " + p +
                ".JUNPU_GUBUN < 7 AND " +
                customerHasSums(QString::fromStdString(key)).toStdString(),
            key, "COALESCE(" + p + ".TOP_PANMAE_MISU_PAY, 0)",
            "COALESCE(" + p + ".TOP_MAEIB_MISU_PAY, 0)"};
}

std::string movement(const std::string& p) {
    return "((COALESCE(" + p + ".MAEIB_GIBUN_SURANG, 0) - COALESCE(" + p +
           ".MAEIB_BANCHUL_SURANG, 0)) - (COALESCE(" + p + ".MAECHUL_GIBUN_SURANG, 0) - COALESCE(" +
           p + ".MAECHUL_BANIB_SURANG, 0)))";
}

std::string keeper(const std::string& p) {
    return std::string("(") + p + ".S_TOP_GOGAEKNAME = '" + kStockKeeperName + "')";
}

RowPart linePart(const std::string& p) {
    const std::string key = p + ".JAEPUMCOUNT";
    return {p + ".PANMAEDATE IS NOT NULL AND " +
                productHasSums(QString::fromStdString(key)).toStdString(),
            key, movement(p), "CASE WHEN " + keeper(p) + " THEN " + movement(p) + " ELSE 0 END"};
}

// The refill of one table: every key's running sums by month, from the rows
// grouped by key and month, then its row of all months: its latest month's
// sums, which count every row of the key.
std::vector<std::string> refill(const SumTable& t, const std::string& grouped) {
    const std::string T = t.table, K = t.key, C0 = t.columns[0], C1 = t.columns[1];
    const std::string all = str(kAllMonths);
    return {
        "DELETE FROM " + T,
        "INSERT INTO " + T + " (" + K + ", SUM_MONTH, " + C0 + ", " + C1 + ") SELECT K, M, " +
            rounded(t, "SUM(A) OVER (PARTITION BY K ORDER BY M)") + ", " +
            rounded(t, "SUM(B) OVER (PARTITION BY K ORDER BY M)") + " FROM (" + grouped + ") G",
        "INSERT INTO " + T + " (" + K + ", SUM_MONTH, " + C0 + ", " + C1 +
            ", LAST_MONTH) SELECT K, " + all + ", A, B, M FROM (SELECT " + K + " K, SUM_MONTH M, " +
            C0 + " A, " + C1 + " B, ROW_NUMBER() OVER (PARTITION BY " + K +
            " ORDER BY SUM_MONTH DESC) N FROM " + T + " WHERE SUM_MONTH < " + all +
            ") L WHERE N = 1",
    };
}

std::string grouped(const char* table, const SumTable& t, const RowPart& p,
                    const std::string& dateColumn) {
    const std::string date = std::string("R.") + dateColumn;
    return "SELECT " + p.key + " K, EXTRACT(YEAR FROM " + date + ") * 100 + EXTRACT(MONTH FROM " +
           date + ") M, SUM(" + rounded(t, p.amount0) + ") A, SUM(" + rounded(t, p.amount1) +
           ") B FROM " + table + " R WHERE " + p.counts + " GROUP BY 1, 2";
}

std::vector<std::string> refillSql() {
    std::vector<std::string> out =
        refill(kCustomers, grouped("PANMAETOP", kCustomers, headerPart("R"), "PANMAEDATE"));
    for (std::string& s :
         refill(kProducts, grouped("PANMAE", kProducts, linePart("R"), "PANMAEDATE")))
        out.push_back(std::move(s));
    return out;
}

// The routines, in the order they name each other.
std::vector<std::string> routineSql() {
    return {
        std::string("CREATE OR ALTER EXCEPTION ") + db::kRetryException +
            " 'Another transaction made the row first: run again.'",
        addProcedure(kCustomers),
        addProcedure(kProducts),
        sumTrigger("PANMAETOP_MONTH_SUM", "PANMAETOP", kCustomers, "PANMAEDATE", headerPart),
        sumTrigger("PANMAE_MONTH_SUM", "PANMAE", kProducts, "PANMAEDATE", linePart),
    };
}

}  // namespace

QString customerHasSums(const QString& key) { return key + QStringLiteral(" >= 0"); }
QString customerLacksSums(const QString& key) {
    return QStringLiteral("(%1 IS NULL OR %1 < 0)").arg(key);
}
QString productHasSums(const QString& key) { return key + QStringLiteral(" > 0"); }
QString productLacksSums(const QString& key) {
    return QStringLiteral("(%1 IS NULL OR %1 <= 0)").arg(key);
}
bool productHasSums(const QVariant& key) { return !key.isNull() && key.toLongLong() > 0; }

QString sumsBeforeMonthSql(const QString& table, const QString& key, const QString& sum) {
    // Walked down the key's months from :M by the descending index.
    return QStringLiteral("CASE WHEN A.LAST_MONTH < :M THEN %1 ELSE COALESCE((SELECT FIRST 1 %2 "
                          "FROM %3 S WHERE S.%4 = A.%4 AND S.SUM_MONTH < :M PLAN (S ORDER "
                          "IDX_%3_DESC) ORDER BY S.%4 DESC, S.SUM_MONTH DESC), 0) END")
        .arg(sum.arg(QStringLiteral("A")), sum.arg(QStringLiteral("S")), table, key);
}

void forEachAllMonthsRow(db::Connection& conn, db::Transaction& tr, const QString& table,
                         const QString& key, const QString& columns, int month,
                         const QList<qint64>& keys,
                         const std::function<void(const db::RawRow&)>& row) {
    // In statements of one size, the last key repeated.
    constexpr int kPerStatement = 64;
    QStringList marks;
    for (int i = 0; i < kPerStatement; ++i) marks << QStringLiteral(":K%1").arg(i);
    const db::NamedSql lookUp = db::parseNamedParams(
        QStringLiteral("SELECT A.%1, %2 FROM %3 A WHERE A.SUM_MONTH = :ALL AND A.%1 IN (%4) "
                       "PLAN (A INDEX (PK_%3))")
            .arg(key, columns, table, marks.join(QStringLiteral(", "))));
    for (qsizetype at = 0; at < keys.size(); at += kPerStatement) {
        db::Params params;
        for (const QString& name : lookUp.names) {
            if (name == QStringLiteral("ALL"))
                params << kAllMonths;
            else if (name == QStringLiteral("M"))
                params << month;
            else
                params << keys[std::min(at + name.mid(1).toInt(), keys.size() - 1)];
        }
        conn.forEachRaw(lookUp.sql, params, tr, row);
    }
}

QHash<qint64, double> sumsBeforeMonth(db::Connection& conn, db::Transaction& tr,
                                      const QString& table, const QString& key, const QString& sum,
                                      int month, const QList<qint64>& keys, qsizetype monthRows) {
    // Pages a key's look-up reads (its row of all months, the walk down its
    // months and the row found) against about one a row of a month read.
    constexpr qsizetype kLookupPages = 6;
    QHash<qint64, double> out;
    QSet<qint64> open(keys.begin(), keys.end());
    if (open.isEmpty()) return out;
    const QVariant first =
        conn.scalar(QStringLiteral("SELECT MIN(SUM_MONTH) FROM %1").arg(table), {}, &tr);
    const QString monthSql =
        QStringLiteral(
            "SELECT S.%1, %2 FROM %3 S WHERE S.SUM_MONTH = ? PLAN (S INDEX (IDX_%3_MONTH))")
            .arg(key, sum.arg(QStringLiteral("S")), table);
    qsizetype expected = std::max<qsizetype>(monthRows, 1);
    for (int m = monthBefore(month); !first.isNull() && m >= first.toInt() && !open.isEmpty();
         m = monthBefore(m)) {
        if (open.size() * kLookupPages < expected) break;
        qsizetype rows = 0;
        conn.forEachRaw(monthSql, {m}, tr, [&](const db::RawRow& r) {
            ++rows;
            const qint64 k = r.integer(0);
            if (open.remove(k)) out.insert(k, r.number(1));
        });
        // A month without rows: the keys still open go further back than
        // the months read tell; look them up.
        if (rows == 0) break;
        expected = rows;
    }
    if (first.isNull()) {
        for (qint64 k : open) out.insert(k, 0.0);
        return out;
    }
    // The rest by key.
    const QList<qint64> rest(open.begin(), open.end());
    forEachAllMonthsRow(conn, tr, table, key, sumsBeforeMonthSql(table, key, sum), month, rest,
                        [&](const db::RawRow& r) { out.insert(r.integer(0), r.number(1)); });
    for (qint64 k : rest)
        if (!out.contains(k)) out.insert(k, 0.0);
    return out;
}

QStringList monthSumsRebuildTables() {
    return {QStringLiteral("GOGAEK"),        QStringLiteral("PANMAETOP"),
            QStringLiteral("PANMAE"),        QStringLiteral("JAEPUM"),
            QLatin1String(kCustomers.table), QLatin1String(kProducts.table)};
}

bool monthSumsReady(db::Connection& conn, db::Transaction* tr) {
    return conn.scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"),
                       {QLatin1String(kMonthSumsMark)}, tr)
               .toInt() == kMonthSumsVersion;
}

void makeMonthSums(db::Connection& conn, db::Transaction& tr,
                   const std::function<void(int, int)>& step) {
    const std::vector<std::string> routines = routineSql(), fill = refillSql();
    const int of = int(routines.size() + fill.size()) + 1;
    int done = 0;
    auto stepped = [&] {
        if (step) step(++done, of);
    };
    if (step) step(0, of);
    // The new routines fire once tr commits, when the rows filled here are
    // there to be kept.
    for (const std::string& sql : routines) {
        conn.executeDdl(QString::fromStdString(sql), tr);
        stepped();
    }
    for (const std::string& sql : fill) {
        conn.execute(QString::fromStdString(sql), {}, &tr);
        stepped();
    }
    conn.execute(QStringLiteral("UPDATE OR INSERT INTO MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, "
                                "YEAR_DATE) VALUES (?, ?, '0') MATCHING (TABLE_NAME)"),
                 {QLatin1String(kMonthSumsMark), kMonthSumsVersion}, &tr);
    stepped();
}

void suspendMonthSums(db::Connection& conn, db::Transaction& tr) {
    conn.scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', ?, '1') FROM "
                               "RDB$DATABASE"),
                {QLatin1String(kSuspended)}, &tr);
}

void refillMonthSums(db::Connection& conn, db::Transaction& tr) {
    for (const std::string& sql : refillSql()) conn.execute(QString::fromStdString(sql), {}, &tr);
    conn.scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', ?, NULL) FROM "
                               "RDB$DATABASE"),
                {QLatin1String(kSuspended)}, &tr);
}

}  // namespace vimbo::schema
