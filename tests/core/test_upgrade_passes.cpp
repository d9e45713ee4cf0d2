// The passes an update of a copy runs together (core/upgrade/passes.h): one
// statement gives each row what the passes give run one after the other.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

#include "core/appenv.h"
#include "core/db/fbconnection.h"
#include "core/upgrade/passes.h"
#include "core/upgrade/upgraderunner.h"

using namespace vimbo;
using namespace vimbo::upgrade::detail;

namespace {

// A table of every kind of column the passes set, with rows of empty,
// padded and filled values.
std::unique_ptr<db::Connection> tableOfRows(const QString& path) {
    prepareFirebirdEnvironment();
    auto c = std::make_unique<db::Connection>(QStringLiteral("passes"), 1);
    db::ConnectOptions o;
    o.database = path;
    o.password = QStringLiteral("x");
    c->create(o, 8192);
    c->executeDdl(
        "CREATE TABLE T (K INTEGER NOT NULL, A VARCHAR(10), B INTEGER, C DOUBLE PRECISION, "
        "D CHAR(5), E DATE, F NUMERIC(15, 2), M BLOB SUB_TYPE 1 SEGMENT SIZE 80, "
        "CONSTRAINT PK_T PRIMARY KEY (K))");
    c->execute(
        "INSERT INTO T (K, A, B, C, D, E, F, M) VALUES (1, 'Ok', NULL, 10.5, 'x', "
        "'2022-01-05', 12.34, 'memo')");
    c->execute(
        "INSERT INTO T (K, A, B, C, D, E, F, M) VALUES (2, NULL, 7, NULL, NULL, NULL, "
        "NULL, NULL)");
    c->execute(
        "INSERT INTO T (K, A, B, C, D, E, F, M) VALUES (3, 'Yes  ', 0, 0, 'No', "
        "'2024-12-31', -1, '')");
    c->execute(
        "INSERT INTO T (K, A, B, C, D, E, F, M) VALUES (4, '', 3, 3.3333333333333, "
        "'abcde', '2020-02-29', 0.5, 'x')");
    return c;
}

// A file of dir's, none left there by a case before.
QString freshFile(const QTemporaryDir& dir, const char* name) {
    const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
    QFile::remove(path);
    return path;
}

QString rowsOf(db::Connection& c, const QString& table = QStringLiteral("T"),
               const QString& key = QStringLiteral("K")) {
    QString out;
    for (const db::Row& row : c.select("SELECT * FROM " + table + " ORDER BY " + key).rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out += cells.join('|') + '\n';
    }
    return out;
}

// The two slip tables, three headers of two lines each, and U to read them
// into; a trigger on the lines where asked.
std::unique_ptr<db::Connection> slipTables(const QString& path, bool trigger) {
    auto c = tableOfRows(path);
    c->executeDdl("CREATE TABLE U (K INTEGER, V DOUBLE PRECISION)");
    c->execute("INSERT INTO U (K, V) VALUES (3, 0)");
    c->executeDdl(
        "CREATE TABLE PANMAETOP (PANMAE_TOP_COUNT INTEGER NOT NULL, X INTEGER, CONSTRAINT "
        "PK_PANMAETOP PRIMARY KEY (PANMAE_TOP_COUNT))");
    c->executeDdl(
        "CREATE TABLE PANMAE (PANMAE_COUNT INTEGER NOT NULL, PANMAE_TOP_COUNT INTEGER, Y "
        "INTEGER, Z VARCHAR(10), CONSTRAINT PK_PANMAE PRIMARY KEY (PANMAE_COUNT))");
    for (int k = 1; k <= 3; ++k) {
        c->execute("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, X) VALUES (?, ?)", {k, k});
        for (int n = 0; n < 2; ++n)
            c->execute(
                "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, Y, Z) VALUES (?, ?, ?, "
                "'a  ')",
                {k * 2 + n - 1, k, k * 10 + n});
    }
    if (trigger)
        c->executeDdl(
            "CREATE TRIGGER PANMAE_SEEN FOR PANMAE ACTIVE BEFORE UPDATE POSITION 0 AS "
            "BEGIN NEW.Z = UPPER(NEW.Z); END");
    return c;
}

}  // namespace

TEST(UpdatePasses, RunTogetherTheyGiveWhatTheyGiveOneAfterTheOther) {
    struct Case {
        const char* name;
        std::vector<Data> passes;
        size_t statements;  // what they run as
    };
    const Case cases[] = {
        {"fills of new values, numbers as text",
         {{"UPDATE T SET B = '0'"},
          {"Update T Set C = '0', F = '1.5'"},
          {"UPDATE T SET E = ?", {QStringLiteral("2023-12-31")}}},
         1},
        {"each pass reads what the ones before wrote",
         {{"UPDATE T SET A = '1' WHERE (A = 'Ok') or (A = 'Yes')"},
          {"UPDATE T SET A = '0' WHERE A IS NULL"},
          {"UPDATE T SET B = B + 1, C = B * 2 WHERE A = '1'"},
          {"UPDATE T SET C = TRUNC(C * 100 + 0.5) / 100 WHERE C <> 0"}},
         1},
        {"a text padded, trimmed, copied and compared",
         {{"UPDATE T SET D = 'No' WHERE D IS NULL"},
          {"UPDATE T SET A = D || '-' || COALESCE(A, '?')"},
          {"UPDATE T SET D = TRIM(TRAILING FROM D) WHERE D LIKE '% '"},
          {"UPDATE T SET B = CHAR_LENGTH(D) WHERE D = 'No'"}},
         1},
        {"texts cut of their trailing blanks where any of them ends in one",
         {{"UPDATE T SET A = COALESCE(A, 'n') || '  ' WHERE B > 2"},
          {"UPDATE T SET A = TRIM(TRAILING FROM A), D = TRIM(TRAILING FROM D) WHERE A LIKE '% ' "
           "OR D LIKE '% '"},
          {"UPDATE T SET B = CHAR_LENGTH(A) + 100 WHERE A LIKE 'n%' OR A = ''"}},
         1},
        {"parameters in sets and conditions, in their order",
         {{"UPDATE T SET A = ?, B = CASE WHEN B IS NULL THEN ? ELSE B END WHERE K > ?",
           {QStringLiteral("p"), 99, 1}},
          {"UPDATE T SET C = ? WHERE A = ? OR B = ?", {1.25, QStringLiteral("p"), 7}}},
         1},
        {"a memo made from other columns",
         {{"UPDATE T SET M = CASE WHEN M IS NULL OR CHAR_LENGTH(M) = 0 THEN '' ELSE M || "
           "ASCII_CHAR(13) END || COALESCE(A, '')"},
          {"UPDATE T SET A = 'm' WHERE M = 'x'"}},
         1},
        {"a pass with a name of another table runs alone, in its place",
         {{"UPDATE T SET B = 1"},
          {"UPDATE T X SET C = X.B + 1 WHERE X.K = 2"},
          {"UPDATE T SET B = B + 10"}},
         3},
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString oneByOne = freshFile(dir, "ONE.FDB"), together = freshFile(dir, "ALL.FDB");
        auto a = tableOfRows(oneByOne);
        for (const Data& d : k.passes) a->execute(d.sql, d.params);
        auto b = tableOfRows(together);
        std::vector<Pass> passes;
        for (const Data& d : k.passes) {
            const std::optional<Pass> p = takeApart(d);
            ASSERT_TRUE(p) << d.sql.toStdString();
            passes.push_back(*p);
        }
        std::map<QString, QString> types;
        for (const ColumnShape& c : tableColumns(*b, QStringLiteral("T")))
            if (const QString type = castType(c); !type.isEmpty()) types[c.name] = type;
        const std::vector<PassStatement> statements = foldPasses(passes, types);
        EXPECT_EQ(statements.size(), k.statements);
        for (const PassStatement& s : statements) b->execute(s.sql, s.params);
        EXPECT_EQ(rowsOf(*b), rowsOf(*a));
    }
}

// What waits for what: a statement that reads a column a pass writes, or
// writes one it reads, needs the pass first; one that reads other columns
// does not; rows added or removed need every pass of the table first.
TEST(UpdatePasses, AStatementNeedsThePassesItReadsOrChanges) {
    const Pass fill =
        *takeApart({"UPDATE PANMAETOP SET TOP_NO_STOCK = 0 WHERE TOP_NO_STOCK IS NULL"});
    const Pass marks = *takeApart({"Update PANMAETOP Set GEUN_PRT = '0'"});
    struct Case {
        const char* sql;
        bool fillFirst, marksFirst;
    };
    const Case cases[] = {
        {"SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE (PANMAENAME = ?) AND (PANMAEDATE < ?)",
         false, false},
        {"SELECT COUNT(*) FROM PANMAETOP", false, false},
        {"SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?", true, true},
        {"UPDATE PANMAETOP T SET TOP_NO_STOCK = 1 WHERE T.GOGAEKCOUNT = 0 AND EXISTS (SELECT 1 "
         "FROM PANMAE L WHERE L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT)",
         true, false},
        {"UPDATE PANMAETOP SET GEUN_PRT = '1' WHERE GEUN_PRT = 'Ok'", false, true},
        {"DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?", true, true},
        {"MERGE INTO GOGAEK_SEARCH S USING PANMAETOP G ON S.GOGAEKCOUNT = G.GOGAEKCOUNT WHEN "
         "MATCHED THEN UPDATE SET S.GOGAEKNAME = G.GEUN_PRT",
         false, true},
        {"UPDATE GOGAEK SET GG_SHARE_N = 1", false, false},
        {"EXECUTE BLOCK AS BEGIN UPDATE PANMAETOP SET MISUPAY = 0; END", true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        const Touch t = touchOf(QString::fromUtf8(k.sql));
        EXPECT_EQ(mustPrecede(fill, t), k.fillFirst);
        EXPECT_EQ(mustPrecede(marks, t), k.marksFirst);
    }
}

// On a copy, a pass queued after a statement that needs the passes before it
// runs with them when it gives what it gives where it stands: each row is
// written once. One that reads or writes what a statement it would cross
// reads or writes keeps its place.
TEST(UpdatePasses, ALaterPassJoinsTheOnesAStatementNeedsWhereItCanMove) {
    struct Case {
        const char* name;
        std::vector<Data> statements;
        int rowWrites;  // of T's four rows, in the batch
    };
    const Data first{"UPDATE T SET B = '0'"};
    const Data copyB{"INSERT INTO U (K, V) SELECT K, B FROM T"};
    const Case cases[] = {
        {"a later fill of another column joins", {first, copyB, {"UPDATE T SET C = '1'"}}, 4},
        {"and one beyond a statement it commutes with",
         {first,
          copyB,
          {"DELETE FROM U WHERE K = 4"},
          {"UPDATE T SET C = B + 1, E = ?", {QStringLiteral("2024-01-02")}}},
         4},
        {"a later pass of the column the statement reads keeps its place",
         {first, copyB, {"UPDATE T SET B = B + 5, C = '1'"}},
         8},
        {"one that a later statement reads keeps its place",
         {first, copyB, {"INSERT INTO U (K, V) SELECT K + 10, C FROM T"}, {"UPDATE T SET C = '1'"}},
         8},
        {"one that a later statement writes what it reads keeps its place",
         {first,
          copyB,
          {"UPDATE T SET D = 'z' WHERE K IN (SELECT K FROM U)"},
          {"UPDATE T SET C = CHAR_LENGTH(D)"}},
         12},
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString oneByOne = freshFile(dir, "ONE.FDB"), batched = freshFile(dir, "COPY.FDB");
        auto a = tableOfRows(oneByOne);
        a->executeDdl("CREATE TABLE U (K INTEGER, V DOUBLE PRECISION)");
        for (const Data& d : k.statements) a->execute(d.sql, d.params);
        auto b = tableOfRows(batched);
        b->executeDdl("CREATE TABLE U (K INTEGER, V DOUBLE PRECISION)");
        int rowWrites = -1;
        {
            const upgrade::Progress none;
            Runner r(*b, none, nullptr);
            r.batchOnACopy(QStringLiteral("test"));
            r.data(k.statements);
            db::Transaction& tr = r.batch();
            rowWrites = b->scalar(
                             "SELECT S.MON$RECORD_UPDATES FROM MON$TABLE_STATS T JOIN "
                             "MON$RECORD_STATS S ON S.MON$STAT_ID = T.MON$RECORD_STAT_ID "
                             "JOIN MON$TRANSACTIONS X ON X.MON$STAT_ID = T.MON$STAT_ID "
                             "WHERE X.MON$TRANSACTION_ID = CURRENT_TRANSACTION AND "
                             "T.MON$TABLE_NAME = 'T'",
                             {}, &tr)
                            .toInt();
            r.endBatch();
        }
        EXPECT_EQ(rowWrites, k.rowWrites);
        EXPECT_EQ(rowsOf(*b), rowsOf(*a));
        EXPECT_EQ(rowsOf(*b, "U"), rowsOf(*a, "U"));
    }
}

// A new index whose columns the passes leave alone is built before them, from
// the rows as they are; one of a column they write, in the batch. Where the
// batch already holds the table, the engine may refuse the first way, and it
// is made in the batch too, while the index of a table the batch has not
// written is still built before. Any way, it holds every row's key.
TEST(UpdatePasses, AnIndexIsBuiltBeforeThePassesThatLeaveItAloneAndHoldsEveryRow) {
    struct Case {
        const char* name;
        std::vector<Data> before;  // what the batch writes first
        bool builtBefore;          // IDX_T_B committed before the batch's end
    };
    const Case cases[] = {
        {"a table the batch has not written", {}, true},
        {"a table the batch has written", {{"UPDATE T SET B = B + 1 WHERE K IN (SELECT K FROM U)"}}, false},
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString path = freshFile(dir, "COPY.FDB");
        auto c = tableOfRows(path);
        c->executeDdl("CREATE TABLE U (K INTEGER, V DOUBLE PRECISION)");
        c->execute("INSERT INTO U (K, V) VALUES (2, 0)");
        c->executeDdl(
            "CREATE TABLE W (K INTEGER NOT NULL, B INTEGER, C DOUBLE PRECISION, CONSTRAINT PK_W "
            "PRIMARY KEY (K))");
        for (int key = 1; key <= 3; ++key)
            c->execute("INSERT INTO W (K, B) VALUES (?, ?)", {key, key * 5});
        {
            const upgrade::Progress none;
            Runner r(*c, none, nullptr);
            r.batchOnACopy(QStringLiteral("test"));
            r.data(k.before);
            r.data({{"UPDATE T SET C = B * 2"}, {"UPDATE W SET C = B * 3"}});
            r.ddl(QStringLiteral("CREATE INDEX IDX_T_B ON T (B)"));
            r.ddl(QStringLiteral("CREATE INDEX IDX_T_C ON T (C)"));
            r.ddl(QStringLiteral("CREATE INDEX IDX_W_B ON W (B)"));
            // Read together: both tables' passes run, and their indexes are built, at once.
            r.data({{"INSERT INTO U (K, V) SELECT T.K + 10, T.C + W.C FROM T JOIN W ON W.K = T.K"}});
            r.batch();
            db::Connection other(QStringLiteral("other"), 1);
            db::ConnectOptions o;
            o.database = path;
            o.password = QStringLiteral("x");
            other.attach(o);
            const bool committed =
                !other.select("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_T_B'")
                     .rows.empty();
            if (k.builtBefore) {
                EXPECT_TRUE(committed);
            }
            EXPECT_FALSE(other.select("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_W_B'")
                             .rows.empty());
            EXPECT_TRUE(other.select("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_T_C'")
                            .rows.empty());
            other.detach();
            r.endBatch();
        }
        // Each row found by its key through the index, as the rows hold it.
        for (const auto& [table, column] : {std::pair{"T", "B"}, {"T", "C"}, {"W", "B"}}) {
            SCOPED_TRACE(QStringLiteral("%1.%2").arg(table, column).toStdString());
            QStringList stored, byIndex;
            for (const db::Row& row :
                 c->select(QStringLiteral("SELECT K, %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY K")
                               .arg(QLatin1String(column), QLatin1String(table)))
                     .rows)
                stored << row[0].toString() + '=' + row[1].toString();
            for (const db::Row& row :
                 c->select(QStringLiteral("SELECT K, %1 FROM %2 X WHERE %1 >= -1000000 PLAN (X "
                                          "INDEX (IDX_%2_%1))")
                               .arg(QLatin1String(column), QLatin1String(table)))
                     .rows)
                byIndex << row[0].toString() + '=' + row[1].toString();
            byIndex.sort();
            stored.sort();
            EXPECT_EQ(byIndex, stored);
            EXPECT_EQ(stored.size(), 3);
        }
    }
}

// The slips' passes: the lines' run beside the batch, in a transaction of
// their own, where nothing of the batch holds them; otherwise, and where a
// trigger would fire on them, in the batch. Either way every row ends as the
// passes give one after the other.
TEST(UpdatePasses, TheLinesPassBesideTheBatchOnlyWhereNothingHoldsThemAndGiveTheSame) {
    struct Case {
        const char* name;
        std::vector<Data> before;  // what the batch writes first
        bool trigger;              // one on the lines
        bool beside;               // the lines committed before the batch's end
    };
    const Case cases[] = {
        {"nothing holds the lines", {}, false, true},
        {"the batch wrote a line first",
         {{"UPDATE PANMAE SET Y = Y + 100 WHERE PANMAE_COUNT IN (SELECT K FROM U)"}},
         false,
         false},
        {"a trigger on the lines", {}, true, false},
    };
    const std::vector<Data> passes = {
        {"UPDATE PANMAETOP SET X = X * 2"},
        {"UPDATE PANMAE SET Y = Y * 3, Z = TRIM(TRAILING FROM Z)"},
        {"UPDATE PANMAE SET Y = Y + 1"},
    };
    const Data reader = {
        "INSERT INTO U (K, V) SELECT L.PANMAE_COUNT + 100, L.Y + H.X FROM PANMAE L JOIN "
        "PANMAETOP H ON H.PANMAE_TOP_COUNT = L.PANMAE_TOP_COUNT"};
    const auto slipRows = [](db::Connection& c) {
        return rowsOf(c, "PANMAETOP", "PANMAE_TOP_COUNT") + rowsOf(c, "PANMAE", "PANMAE_COUNT") +
               rowsOf(c, "U");
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString oneByOne = freshFile(dir, "ONE.FDB"), batched = freshFile(dir, "COPY.FDB");
        auto a = slipTables(oneByOne, k.trigger);
        for (const std::vector<Data>& part : {k.before, passes, std::vector<Data>{reader}})
            for (const Data& d : part) a->execute(d.sql, d.params);
        auto b = slipTables(batched, k.trigger);
        {
            const upgrade::Progress none;
            Runner r(*b, none, nullptr);
            r.batchOnACopy(QStringLiteral("test"));
            r.data(k.before);
            r.data(passes);
            r.data({reader});
            r.batch();
            db::Connection other(QStringLiteral("other"), 1);
            other.attach(b->options());
            // The lines' Y as the passes leave them, seen from outside the batch.
            const bool committed = other.scalar("SELECT SUM(Y) FROM PANMAE").toInt() == 375;
            other.detach();
            EXPECT_EQ(committed, k.beside && QThread::idealThreadCount() > 1);
            r.endBatch();
        }
        EXPECT_EQ(slipRows(*b), slipRows(*a));
    }
}

// A header pass the engine refuses while the lines run beside the batch: the
// run ends naming it once the lines' part has ended, and the batch's work is
// undone (on a copy, which goes whole, the lines' commit goes with it).
TEST(UpdatePasses, AHeaderPassRefusedWhileTheLinesRunBesideEndsTheRunNamingIt) {
    QTemporaryDir dir;
    const QString path = freshFile(dir, "COPY.FDB");
    auto c = slipTables(path, false);
    const Data refused = {"UPDATE PANMAETOP SET X = CAST('x' || X AS INTEGER)"};
    {
        const upgrade::Progress none;
        Runner r(*c, none, nullptr);
        r.batchOnACopy(QStringLiteral("test"));
        r.data({refused, {"UPDATE PANMAE SET Y = Y * 3"}});
        try {
            r.data({{"INSERT INTO U (K, V) SELECT L.PANMAE_COUNT, L.Y + H.X FROM PANMAE L JOIN "
                     "PANMAETOP H ON H.PANMAE_TOP_COUNT = L.PANMAE_TOP_COUNT"}});
            r.endBatch();
            ADD_FAILURE() << "the refused pass went through";
        } catch (const StepFailed& f) {
            EXPECT_EQ(f.statement, refused.sql);
        }
    }
    c->detach();
    c->attach(c->options());
    EXPECT_EQ(c->scalar("SELECT SUM(X) FROM PANMAETOP").toInt(), 6);
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM U").toInt(), 1);
}
