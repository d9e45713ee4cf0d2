// A fresh database as the program makes it on a first start.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/dm1.h"
#include "core/freshdb.h"
#include "core/schema.h"
#include "support/testdb.h"

using namespace vimbo;

// The new file is read back by isql-fb, a separate program, so neither the table list nor the
// version passes through the program's own database classes.
TEST(FreshDatabase, OpensInIsqlAndHoldsEveryTable) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/V_22_DATA.FDB";
    createFreshDatabase(path, TDM1::databasePassword());
    QProcess isql;
    isql.start("isql-fb", {"-q", "-user", "SYSDBA", "-password", TDM1::databasePassword(), path});
    isql.write("show tables; select VER_N from LAN_CON1; quit;");
    // Ends isql's input once the script is written, so it can't sit waiting for another command.
    isql.closeWriteChannel();
    // Also false when isql-fb could not be started, so a machine without it stops here.
    ASSERT_TRUE(isql.waitForFinished(60000));
    const QString out = QString::fromUtf8(isql.readAllStandardOutput());
    ASSERT_FALSE(out.isEmpty()) << isql.readAllStandardError().toStdString();
    for (const schema::Table& t : schema::allTables()) EXPECT_TRUE(out.contains(QString::fromLatin1(t.name))) << t.name;
    EXPECT_TRUE(out.contains("241102"));
}

TEST(FreshDatabase, PassesTheSignInColumnCountChecksAndHasItsDefaultRows) {
    test::TestDb t;
    auto count = [&](const char* table) { return int(t.conn().columnNames(QString::fromLatin1(table)).size()); };
    const int lan = count("LAN_CON1");
    // Any count above 48 meets the other conditions too: 49 passes, while 48 fails on the last one
    // and 45 on two of them.
    EXPECT_TRUE(lan != 24 && lan != 38 && (lan < 44 || lan > 47) && lan > 48) << lan;
    EXPECT_GE(count("SYSUSER"), 40);
    EXPECT_GE(count("PANMAETOP"), 101);
    EXPECT_NE(count("PANMAETOP"), 104);
    EXPECT_NE(count("GOGAEK"), 65);
    EXPECT_GE(count("JAEPUM_BULU"), 5);
    EXPECT_GE(count("PAY_BANK"), 6);

    EXPECT_EQ(t.conn().scalar("SELECT VER_N FROM LAN_CON1").toInt(), schema::kNewestVersion);
    // NULL is asked for separately because NULL <= 0 is not true in SQL, and such a row would go
    // uncounted.
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM MAX_TABLE_DB WHERE MAX_COUNT IS NULL OR MAX_COUNT <= 0").toInt(), 0);
    // The count above is also 0 for an empty table, so these six counters must each be found with
    // a positive value.
    for (const char* counter : {"PANMAETOP", "PANMAE", "GOGAEK", "JAEPUM", "TOP_SG_HISTORY", "SB_SUN_INOUT"})
        EXPECT_GT(t.conn().scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?", {counter}).toInt(), 0)
            << counter;
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM JAE_CHANG_NAME WHERE JAE_N_COUNT BETWEEN 1 AND 10").toInt(), 10);
    EXPECT_EQ(t.conn().scalar("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = 0").toString(),
              QStringLiteral("<<재고관리>>"));
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM SYSUSER").toInt(), 1);
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM CON_2").toInt(), 1);
}

TEST(FreshDatabase, ColumnsHaveTheirDeclaredWidthsAndCreationIsIdempotent) {
    test::TestDb t;
    for (const schema::Table& tab : schema::allTables()) {
        // RDB$RELATION_FIELDS names the domain of each column, and RDB$FIELDS holds that domain's
        // length in bytes. The system tables pad names with blanks, hence the TRIM before names
        // are compared.
        db::QueryResult r = t.conn().select(
            "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_LENGTH, F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ?",
            {QString::fromLatin1(tab.name)});
        // Catches a column the schema doesn't declare; the loop below looks only for declared
        // ones.
        ASSERT_EQ(r.rows.size(), tab.columns.size()) << tab.name;
        for (const schema::Column& c : tab.columns) {
            int width = schema::varcharWidth(c.type);
            // Types for which varcharWidth() gives 0 have no width to compare and are passed over.
            if (!width) continue;
            bool found = false;
            for (const db::Row& row : r.rows)
                if (row[0].toString() == QString::fromLatin1(c.name)) {
                    found = true;
                    EXPECT_EQ(row[1].toInt(), width) << tab.name << "." << c.name;
                }
            EXPECT_TRUE(found) << tab.name << "." << c.name;
        }
    }
    const int customers = t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt();
    // Run on a database that already has its tables and default rows, this must add no second set.
    ensureSchema(t.conn());
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt(), customers);
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM JAE_CHANG_NAME").toInt(), 10);
}
