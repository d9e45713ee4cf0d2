// The import from an earlier edition into a reset database: the master data
// of each procedure, the keys, the users, all-or-nothing, and the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <utility>

#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"
#include "core/schema/schema.h"
#include "core/session.h"
#include "dataimport/earlieredition.h"
#include "dataimport/windows/gudataloadform3.h"
#include "dumpall.h"
#include "earlierfixture.h"
#include "signin/datareset.h"
#include "signin/password.h"
#include "support/childpc.h"
#include "support/lockwait.h"
#include "support/monthsumcheck.h"
#include "support/savingpc.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "taxinvoice/invoicelists.h"

using namespace vimbo;
using namespace vimbo::dataimport;
using vimbo::test::t;

namespace {

// The tests that run an import call this first, before they build a World. The child PC's test
// further down leaves it out.
QApplication& app() { return test::ensureApp("earlier_edition"); }

QString u(const char* s) { return QString::fromUtf8(s); }

// A reset target and an earlier edition's file beside it.
struct World {
    // The target stands for a program just reset and signed in to once. Most tests build a World
    // of their own, because an import fills the target and a target that already has a customer
    // besides the stock one is refused.
    test::TestDb db;
    QTemporaryDir dir;
    // run() reads the path from here on each call, so a test can point the next run at a missing,
    // old or damaged file by assigning to it.
    QString sourcePath;
    // Declared after dir, so it is destroyed before dir: members go in reverse order, and the
    // connection to the source file is gone before its temporary folder is removed.
    db::Connection source{QStringLiteral("source"), 1};
    explicit World(bool lastPrice = false, bool slips = false) {
        // Set before any import, because the imported products, slips and invoices are expected to
        // carry this name in LOGIN_NAME.
        session().userName = u("관리자");
        signin::resetData(db.conn(), signin::ResetItem::Everything, QDate(2024, 1, 1), false);
        // What the first sign-in leaves: the administrator and the cash box.
        db.conn().execute(
            QStringLiteral("INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME) VALUES (1, ?, ?, ?)"),
            {u("7305"), signin::hashPassword(u("7305")), u("관리자")});
        // Key 1 is taken on purpose. The source's accounts arrive with keys 2 and 3, so the
        // expected total of 3 accounts holds only if this row is neither replaced nor doubled.
        db.conn().execute(
            QStringLiteral("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1) "
                           "VALUES (1, ?, ?)"),
            {u("*금고(현금)"), u("*사무실내 현금")});
        sourcePath = dir.filePath(QStringLiteral("VOSK_VIMBO_DATA.FDB"));
        // The builder is local to the constructor, so it is destroyed when the constructor ends,
        // before run() opens the same file through another connection.
        test::SourceDb s(sourcePath);
        test::fillEarlierMasters(s, lastPrice);
        if (slips) test::fillEarlierSlips(s);
    }
    db::Connection& c() { return db.conn(); }
    // Runs one import with the options a test cares about. The defaults are the standard procedure
    // with masters and slips but without automatic products. A refused or failed run comes out as
    // an ImportMessage exception, which the tests catch to compare its text and caption.
    ImportReport run(EarlierEdition e = EarlierEdition::VimboPlus, bool productsOnly = false,
                     bool registeredOnly = true, ImportCallbacks cb = {}) {
        EarlierEditionOptions o;
        o.edition = e;
        o.path = sourcePath;
        o.productsOnly = productsOnly;
        o.registeredOnly = registeredOnly;
        return importEarlierEdition(c(), source, o, cb);
    }
    // A NULL result reads as 0. A MIN over no rows therefore gives 0 and fails a check such as
    // "greater than 50" instead of slipping through.
    int count(const QString& sql) { return c().scalar(sql).toInt(); }
    QVariant value(const QString& sql, const db::Params& p = {}) { return c().scalar(sql, p); }
};

}  // namespace

// Counts per table over the four ways of running, with the edge cases of
// each map.
TEST(EarlierEdition, ProceduresCopyTheirTables) {
    app();
    // The expected figures are totals after the run, except salespersons and slipCategories, which
    // are increases over what the reset left in those tables.
    struct Case {
        const char* name;
        EarlierEdition edition;
        bool productsOnly, registeredOnly;
        int customers, products, headers, salespersons, slipCategories, accounts;
    } cases[] = {
        // customers: 7 copied + the stock customer; accounts: the cash box + 2 and 3.
        // headers: the opening slips and the source's slip 50.
        {"standard", EarlierEdition::VimboPlus, false, true, 8, 4, 3, 1, 2, 3},
        {"with automatic products", EarlierEdition::Vimbo, false, false, 8, 5, 3, 1, 2, 3},
        {"products only", EarlierEdition::VimboPlus, true, true, 1, 4, 0, 0, 0, 3},
        {"JP", EarlierEdition::VimboJP, true, false, 8, 4, 1, 1, 0, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new target for each case, since the customers of one run would make the next one be
        // refused.
        World w;
        // The reset may leave rows of its own in these two tables, so the counts before the run
        // are taken off again below.
        const int salespersonsBefore = w.count(QStringLiteral("SELECT COUNT(*) FROM JIKWON"));
        const int categoriesBefore =
            w.count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP_GUBUN2"));
        QStringList notices;
        ImportCallbacks cb;
        // Caption and text are joined without a separator, and the checks below look for exactly
        // that joined string. A notice without a caption is therefore found by its text alone.
        cb.notice = [&](const QString& text, const QString& caption) { notices << caption + text; };
        const ImportReport r = w.run(k.edition, k.productsOnly, k.registeredOnly, cb);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM GOGAEK")), k.customers);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM JAEPUM")), k.products);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")), k.headers);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM JIKWON")) - salespersonsBefore,
                  k.salespersons);
        EXPECT_EQ(
            w.count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP_GUBUN2")) - categoriesBefore,
            k.slipCategories);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM PAY_BANK")), k.accounts);
        // The reset leaves no products, so the report's figure must equal the number of rows in
        // the table.
        EXPECT_EQ(r.count(u("제품(JAEPUM)")), k.products);
        // Users: the administrator and source user 2 (user 3 has no ID).
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM ID_PASS")), 2);
        // Users come over in all four cases, even with products only, so this is checked without
        // looking at the case.
        EXPECT_EQ(r.noteCount(u("사용자: ID 없는 사용자 제외")), 1);

        // True for both VimboPlus and Vimbo: the two share one procedure, and JP is the odd one
        // out throughout this test.
        const bool standard = k.edition != EarlierEdition::VimboJP;
        // Company record, settings and the money book only in the standard procedure.
        EXPECT_EQ(
            w.value(QStringLiteral("SELECT USERSANGHO FROM SYSUSER")).toString() == u("옛날상회"),
            standard);
        if (standard) {
            EXPECT_EQ(w.value(QStringLiteral("SELECT SYS_FIELDS_UPGRADE FROM SYSUSER")).toString(),
                      u("307101"));
            EXPECT_TRUE(w.value(QStringLiteral("SELECT USERLOGINPASS FROM SYSUSER")).isNull());
            EXPECT_EQ(w.value(QStringLiteral("SELECT P_EJUN_DANGA1 FROM LAN_CON1")).toString(),
                      u(""));
            EXPECT_EQ(w.value(QStringLiteral("SELECT P_GUGAEK5 FROM LAN_CON1")).toString(), u("3"));
            EXPECT_EQ(w.value(QStringLiteral("SELECT P_JAEPUM_GUBUN FROM LAN_CON1")).toString(),
                      u("올림"));  // not among the options copied
            EXPECT_EQ(w.value(QStringLiteral(
                                  "SELECT PAY_T_NAME FROM PAY_T_GRUB WHERE PAY_T_GRUB_COUNT = 3"))
                          .toString(),
                      u("임대료"));
            EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM PAY_HANGMUK")), 4);
        }
        // The cash box stays; the source's accounts 2 and 3 keep their keys, a quote intact.
        EXPECT_EQ(w.value(QStringLiteral("SELECT PAY_BANK_NAME FROM PAY_BANK WHERE BANK_COUNT = 1"))
                      .toString(),
                  u("*금고(현금)"));
        EXPECT_EQ(w.value(QStringLiteral("SELECT PAY_BANK_NAME FROM PAY_BANK WHERE BANK_COUNT = 3"))
                      .toString(),
                  u("농협'통장"));

        // Products: categories numbered on after "기본분류" (1): 공구 2, 공구 3, 전기 4.
        auto product = [&](int key, const char* column) {
            // A column name cannot be bound as a parameter, so it is put into the text of the
            // statement, while the key is bound.
            return w.value(QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ?")
                               .arg(QLatin1String(column)),
                           {key});
        };
        EXPECT_EQ(
            w.count(QStringLiteral("SELECT COUNT(*) FROM JAEPUM_BULU WHERE BULU_NAME = '공구'")),
            2);
        EXPECT_EQ(product(10, "JAEGUBUNK1").toInt(), 2);
        EXPECT_EQ(product(11, "JAEGUBUNK1").toInt(), 2);  // the first "공구"
        EXPECT_EQ(product(12, "JAEGUBUNK1").toInt(), 4);
        EXPECT_EQ(product(11, "JAEGUBUNK1_S").toString(), u("공구"));
        EXPECT_EQ(product(10, "JAEGUBUNK2").toInt(), 0);
        EXPECT_EQ(product(10, "JAEGUBUNK2_S").toString(), u("대한상사"));
        EXPECT_EQ(product(10, "JAE_STOP").toString(), u("사용"));
        EXPECT_EQ(product(10, "MAECHULDANGA_PRO").toDouble(), 150.0);
        EXPECT_EQ(product(10, "BUJOKJAEGO").toDouble(), 3.0);
        EXPECT_EQ(product(10, "CHANGGO_01").toDouble(), 0.0);
        // Products only empties the stock figures in the standard procedure alone. The JP case
        // passes the flag as true as well, yet expects 7 and 2 here, just as it expects all 8
        // customers.
        EXPECT_EQ(product(10, "HEUNJAEGO").toDouble(), k.productsOnly && standard ? 0.0 : 7.0);
        EXPECT_EQ(product(10, "CHANGGO_02").toDouble(), k.productsOnly && standard ? 0.0 : 2.0);
        EXPECT_EQ(product(10, "LOGIN_NAME").toString(), u("관리자"));
        // The deleted category: the product comes, counted, without its name.
        if (standard)
            EXPECT_EQ(product(14, "JAEGUBUNK1").toInt(), 10000);
        else
            EXPECT_EQ(product(14, "JAEGUBUNK1").toInt(), 99);
        // The name is empty in both procedures although the number differs: the standard one puts
        // 10000 in place of the missing category, while JP keeps the source's 99.
        EXPECT_TRUE(product(14, "JAEGUBUNK1_S").toString().isEmpty());
        EXPECT_GE(r.noteCount(u("제품: 분류·주매입처 코드가 없어 이름 없이 불러옴")), 1);
        // The product note appears in the JP procedure and must be absent from the standard one,
        // although the report counts such products in both.
        EXPECT_EQ(notices.contains(kProductNoteCaption + kProductNoteText), !standard);

        // With products only, the stock customer is the one customer there is, so the lookups
        // below would find no rows.
        if (k.customers == 1) continue;
        auto customer = [&](int key, const char* column) {
            return w.value(QStringLiteral("SELECT %1 FROM GOGAEK WHERE GOGAEKCOUNT = ?")
                               .arg(QLatin1String(column)),
                           {key});
        };
        // The stock customer is the reset's, not the source's.
        EXPECT_EQ(customer(0, "GOGAEKNAME").toString(), u("<<재고관리>>"));
        EXPECT_EQ(customer(2, "GOGAEKNAME").toString(), u("다라's 상점"));
        // Category key 0 is a real category here and has a name, so 0 must not be taken for "no
        // category".
        EXPECT_EQ(customer(1, "GOGUBUN").toString(), u("0"));
        EXPECT_EQ(customer(1, "GOGUBUN_S").toString(), u("도매"));
        EXPECT_EQ(customer(4, "GOGUBUN_S").toString(), u("소매"));
        EXPECT_EQ(customer(1, "DAMDANGNAME_S").toString(), u("김영업"));
        EXPECT_EQ(customer(1, "GO_JIYEG_S").toString(), u("서울"));
        EXPECT_EQ(customer(1, "PC_ADDR1").toString(), u("서울 중구"));
        EXPECT_EQ(customer(1, "DATA_EDIT_GUBUN").toString(), u("수정"));  // re-linked
        // The deleted salesperson: copied, key kept, name empty, the note shown.
        EXPECT_EQ(customer(3, "DAMDANGNAME").toString(), u("99"));
        EXPECT_TRUE(customer(3, "DAMDANGNAME_S").toString().isEmpty());
        EXPECT_EQ(r.noteCount(u("거래처: 분류·담당자·지역 코드가 없어 이름 없이 불러옴")), 1);
        // The same text is shown by both procedures, but the standard one gives it an empty
        // caption and JP gives it kCustomerNoteCaption.
        EXPECT_TRUE(
            notices.contains((standard ? QString() : kCustomerNoteCaption) + kCustomerNoteText));
        // Memo copies: two lines and the owner; an empty memo gives the owner alone.
        EXPECT_EQ(customer(1, "MEMOTOP2").toString(), u("첫줄\r\n둘째줄\r\n홍길동\r\n"));
        EXPECT_EQ(customer(2, "MEMOTOP2").toString(), u("이몽룡\r\n"));
        // Price levels.
        const struct {
            int key;
            const char* level;
        } levels[] = {{1, "매출 단가"}, {2, "A_단가"},    {3, "B_단가"},
                      {4, "C_단가"},    {5, "소매 단가"}, {6, ""}};
        for (const auto& l : levels)
            EXPECT_EQ(customer(l.key, "DANGACHACK_NAME").toString(), u(l.level)) << l.key;
        // Opening receivables: slips in the standard procedure, kept in JP.
        if (standard) {
            // The amount has moved into an opening slip, so the customer's own field must be 0, or
            // the receivable would count twice. Customer 3 had none to move and its field stays
            // NULL.
            EXPECT_EQ(customer(1, "GICHO_TOP_PAY").toDouble(), 0.0);
            EXPECT_TRUE(customer(3, "GICHO_TOP_PAY").isNull());
            // Slip 50 is the source's own and is left out, so the rows are the opening slips by
            // customer key. Together with slip 50 they make the 3 headers expected for the
            // standard cases.
            const db::QueryResult slips = w.c().select(QStringLiteral(
                "SELECT GOGAEKCOUNT, MISUPAY, TOP_MAEIB_MISU_PAY, PANMAENAME, PANMAEDATE, "
                "TOP_GOGAEKNAME, TOP_GOGUBUN_S, JUNPU_GUBUN, T28N1 FROM PANMAETOP WHERE "
                "PANMAE_TOP_COUNT <> 50 ORDER BY GOGAEKCOUNT"));
            // Stops the test here if the number is wrong, because the rows are read by index
            // below.
            ASSERT_EQ(slips.rows.size(), 2u);
            // The second amount is the first with its sign turned: 1,500,000 gives -1,500,000. A
            // negative opening balance follows the same rule, so -20,000 in the second row gives
            // 20,000.
            EXPECT_EQ(slips.rows[0][1].toDouble(), 1500000.0);
            EXPECT_EQ(slips.rows[0][2].toDouble(), -1500000.0);
            EXPECT_EQ(slips.rows[0][3].toString(), u("<<이월 미수금>>"));
            EXPECT_EQ(slips.rows[0][4].toDate(), QDate(2000, 1, 1));
            EXPECT_EQ(slips.rows[0][5].toString(), u("가나상회"));
            EXPECT_EQ(slips.rows[0][6].toString(), u("도매"));
            EXPECT_EQ(slips.rows[0][7].toInt(), 4);
            EXPECT_EQ(slips.rows[1][1].toDouble(), -20000.0);
            EXPECT_EQ(slips.rows[1][2].toDouble(), 20000.0);
        } else {
            EXPECT_EQ(customer(1, "GICHO_TOP_PAY").toDouble(), 1500000.0);
            EXPECT_EQ(customer(3, "GICHO_TOP_PAY").toDouble(), 0.0);
        }
    }
}

TEST(EarlierEdition, OldLastPriceSettingGivesEveryCustomerTheLastPrice) {
    app();
    // The flag makes the fixture write the old setting into the source. Without it the same
    // customers get the different price levels checked in the test above.
    World w(true);
    w.run();
    // All 7 copied customers must have the last price. The stock customer, key 0, belongs to the
    // reset and is left out of the count.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT <> 0 AND "
                                     "DANGACHACK_NAME = '이전 단가'")),
              7);
}

// Kept keys lie below every drawn one: the opening slips and a customer or
// category the user adds after the import.
TEST(EarlierEdition, DrawnKeysLieAboveKeptKeys) {
    app();
    World w;
    w.run();
    // The lowest drawn key is compared, so one opening slip numbered too low is enough to fail. If
    // no opening slip was made, MIN is NULL, reads as 0 and fails too.
    EXPECT_GT(w.count(QStringLiteral(
                  "SELECT MIN(PANMAE_TOP_COUNT) FROM PANMAETOP WHERE PANMAE_TOP_COUNT <> 50")),
              50);
    // The stored maximum must have caught up with the kept keys. If it stayed below them, a
    // customer added later would draw a key that an imported one already has. The products and
    // accounts below follow the same rule: product 14 needs a maximum of at least 14.
    EXPECT_GE(
        w.count(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'GOGAEK'")),
        50);
    EXPECT_GE(
        w.count(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'JAEPUM'")),
        14);
    EXPECT_GE(
        w.count(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'PAY_BANK'")),
        3);
    // A drawn code key never repeats one the reset kept.
    EXPECT_EQ(
        w.count(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT JAE_COUNT) FROM JAEPUM_BULU")), 0);
}

TEST(EarlierEdition, UsersAreHashedAndTheAdministratorStays) {
    app();
    World w;
    const QString adminPass = signin::hashPassword(QStringLiteral("mine"));
    // The administrator gets a password other than the one World stored, so the check below can
    // tell the row left alone from one written anew.
    w.c().execute(QStringLiteral("UPDATE ID_PASS SET PASS = ? WHERE ID_COUNT = 1"), {adminPass});
    // This user has the same key as source user 2. The import must remove it first, or the
    // source's user would collide with it.
    w.c().execute(
        QStringLiteral("INSERT INTO ID_PASS (ID_COUNT, ID, PASS) VALUES (2, 'gone', '')"));
    // Saved sign-ins of the removed user 2 and of the administrator.
    w.c().executeDdl(
        QStringLiteral("CREATE TABLE LOGIN_TOKEN (ID_COUNT INTEGER NOT NULL, H_CODE "
                       "VARCHAR(80) NOT NULL, TOKEN VARCHAR(100), "
                       "CONSTRAINT PK_LOGIN_TOKEN PRIMARY KEY (ID_COUNT, H_CODE))"));
    w.c().execute(QStringLiteral("INSERT INTO LOGIN_TOKEN (ID_COUNT, H_CODE) VALUES (1, 'A')"));
    w.c().execute(QStringLiteral("INSERT INTO LOGIN_TOKEN (ID_COUNT, H_CODE) VALUES (2, 'B')"));
    w.run();
    EXPECT_EQ(w.value(QStringLiteral("SELECT PASS FROM ID_PASS WHERE ID_COUNT = 1")).toString(),
              adminPass);
    EXPECT_NE(w.value(QStringLiteral("SELECT ID FROM ID_PASS WHERE ID_COUNT = 1")).toString(),
              u("boss"));
    // The source's password must end up as a hash and still match the word the user knows.
    // Matching is tested with passwordMatches, not by comparing two hashes as text.
    const QString stored =
        w.value(QStringLiteral("SELECT PASS FROM ID_PASS WHERE ID_COUNT = 2")).toString();
    EXPECT_TRUE(signin::isPasswordHash(stored));
    EXPECT_TRUE(signin::passwordMatches(stored, QStringLiteral("abc")));
    EXPECT_EQ(w.value(QStringLiteral("SELECT ID FROM ID_PASS WHERE ID_COUNT = 2")).toString(),
              u("kim"));
    EXPECT_TRUE(w.value(QStringLiteral("SELECT H_CODE FROM ID_PASS WHERE ID_COUNT = 2")).isNull());
    // The removed user's saved sign-in has key 2, the same key the imported user now has. If it
    // stayed, it would pass to a different person.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM LOGIN_TOKEN WHERE ID_COUNT <> 1")), 0);
    // The administrator's own saved sign-in must survive, so clearing the whole table would be
    // wrong.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM LOGIN_TOKEN WHERE ID_COUNT = 1")), 1);
}

// Nothing written: a failure at the last product, a second customer, a
// missing file, a file of an older engine.
TEST(EarlierEdition, AllOrNothing) {
    app();
    {
        World w;
        w.c().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_FAIL 'test'"));
        // The trigger lets every product through except key 14, so by the time the run fails the
        // earlier steps have already written their rows. That makes the comparison of the dumps a
        // real test of the rollback.
        w.c().executeDdl(
            QStringLiteral("CREATE TRIGGER T_TEST_FAIL FOR JAEPUM BEFORE INSERT AS BEGIN "
                           "IF (NEW.JAEPUMCOUNT = 14) THEN EXCEPTION E_TEST_FAIL; END"));
        // Taken after the exception and the trigger are created, so the only differences it could
        // show come from the import.
        const QString before = test::dumpAll(w.c());
        int lastBar = -1;
        ImportCallbacks cb;
        cb.bar = [&](int, int value, int) { lastBar = value; };
        try {
            w.run(EarlierEdition::VimboPlus, false, true, cb);
            ADD_FAILURE() << "the import went through";
        } catch (const ImportMessage& m) {
            EXPECT_EQ(m.caption(), kFailedCaption);
            // Only the beginning and the end are compared. What stands between them may hold the
            // text of the database error.
            EXPECT_TRUE(
                m.userMessage().startsWith(u("[자료 불러오기 실패] 제품자료 (JAEPUMCOUNT 14)")))
                << m.userMessage().toStdString();
            EXPECT_TRUE(m.userMessage().endsWith(u("\r\r불러온 자료는 저장되지 않았습니다.")));
        }
        EXPECT_EQ(test::dumpAll(w.c()), before);
        // The source must be let go even when the run fails, or its file would stay in use.
        EXPECT_FALSE(w.source.connected());
    }
    {
        World w;
        // One customer besides the stock customer is enough for the target to count as in use, and
        // the run is refused.
        w.c().execute(
            QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (7, 'x')"));
        const QString before = test::dumpAll(w.c());
        try {
            w.run();
            ADD_FAILURE();
        } catch (const ImportMessage& m) {
            EXPECT_EQ(m.userMessage(), kEarlierRefusedText);
            EXPECT_EQ(m.caption(), kRefusedCaption);
        }
        EXPECT_EQ(test::dumpAll(w.c()), before);
    }
    {
        World w;
        const QString before = test::dumpAll(w.c());
        w.sourcePath = w.dir.filePath(QStringLiteral("NONE.FDB"));
        try {
            w.run();
            ADD_FAILURE();
        } catch (const ImportMessage& m) {
            EXPECT_EQ(m.userMessage(), kSourceMissingText);
            EXPECT_EQ(m.caption(), kSourceMissingCaption);
            EXPECT_EQ(m.icon(), ui::Icon::None);
        }
        // An older engine's file: the on-disk structure number in the header page.
        const QString old = w.dir.filePath(QStringLiteral("OLD.FDB"));
        // Copied from the fixture's file by name, since sourcePath now points at the file that
        // does not exist.
        ASSERT_TRUE(QFile::copy(w.dir.filePath(QStringLiteral("VOSK_VIMBO_DATA.FDB")), old));
        {
            // The inner block closes the file, so the changed bytes are on disk before the import
            // opens it.
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(18);
            // The number is stored low byte first, so the two bytes read as 0x800A: structure 10
            // with the top bit that Firebird sets on its own files. The cast is needed because
            // 0x80 does not fit a signed char and would not compile inside braces.
            const char ods10[2] = {0x0A, char(0x80)};
            f.write(ods10, 2);
        }
        w.sourcePath = old;
        try {
            w.run();
            ADD_FAILURE();
        } catch (const ImportMessage& m) {
            EXPECT_EQ(m.userMessage(), kSourceOldText);
            EXPECT_EQ(m.caption(), kSourceOldCaption);
        }
        // One comparison covers both refusals, the missing file and the old one, as neither may
        // leave anything behind.
        EXPECT_EQ(test::dumpAll(w.c()), before);
    }
}

namespace {

// A column of a row as text, "<null>" when empty.
QString cell(World& w, const char* table, const char* key, int k, const char* column) {
    // Table, key column and column are names and go into the statement's text; the key's value is
    // bound.
    const QVariant v =
        w.value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(QLatin1String(column), QLatin1String(table), QLatin1String(key)),
                {k});
    // An empty text and a NULL must stay apart, because the two procedures differ in just that for
    // several columns.
    if (!v.isValid() || v.isNull()) return QStringLiteral("<null>");
    // QString::number writes six significant digits, so 10000.0 becomes "10000", but 1500000.0
    // would become "1.5e+06". Expected values of a million or more would have to be written that
    // way.
    if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble());
    return v.toString();
}

}  // namespace

// Headers, lines and cash-book rows of both procedures with their copies,
// the rows left out and the report's counts.
TEST(EarlierEdition, SlipsArriveWithTheirTexts) {
    app();
    // Both procedures read the same source, so each difference between the two columns of expected
    // values below is the procedure's doing.
    for (const EarlierEdition edition : {EarlierEdition::VimboPlus, EarlierEdition::VimboJP}) {
        const bool std = edition != EarlierEdition::VimboJP;
        SCOPED_TRACE(std ? "standard" : "JP");
        World w(false, true);
        const ImportReport r = w.run(edition, false, true);
        auto head = [&](int k, const char* c) {
            return cell(w, "PANMAETOP", "PANMAE_TOP_COUNT", k, c);
        };
        auto line = [&](int k, const char* c) { return cell(w, "PANMAE", "PANMAE_COUNT", k, c); };
        // Unfinished slips, income and expense rows outside the cash-book
        // filter, and lines without a copied header stay behind.
        for (int k : {107, 202, 203})
            EXPECT_EQ(
                w.count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = %1")
                            .arg(k)),
                0)
                << k;
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM PANMAE")), 3);
        // Looks for lines without a header. The count above could be right with the wrong lines
        // copied, and this query would show it.
        EXPECT_EQ(w.count(QStringLiteral(
                      "SELECT COUNT(*) FROM PANMAE L WHERE NOT EXISTS (SELECT 1 FROM PANMAETOP H "
                      "WHERE H.PANMAE_TOP_COUNT = L.PANMAE_TOP_COUNT)")),
                  0);
        // The opening slips are not part of this figure: it is 8 in both procedures, though only
        // the standard one makes opening slips.
        EXPECT_EQ(r.count(u("전표(PANMAETOP)")), 8);
        EXPECT_EQ(r.count(u("전표내역(PANMAE)")), 3);
        EXPECT_EQ(r.count(u("금전출납(PANMAETOP)")), 1);
        EXPECT_EQ(r.noteCount(u("전표: 작성중 전표 제외")), 1);
        // The slip pass passes over 3 income and expense rows. The cash-book pass then takes one
        // of them, row 201, and leaves 2 out, so the three figures belong together: 3 = 1 + 2.
        EXPECT_EQ(r.noteCount(u("전표: 수입·지출(1, 2) 및 종류 없는 전표는 전표로 불러오지 않음")),
                  3);
        EXPECT_EQ(r.noteCount(u("전표내역: 불러오지 않은 전표의 내역 제외")), 2);
        EXPECT_EQ(r.noteCount(u("전표내역: 구 자료에 없는 제품의 내역 (제품명 유지)")), 1);
        EXPECT_EQ(r.noteCount(u("전표: 종류·계좌·분류·창고 코드가 없어 이름 없이 불러옴")), 1);
        EXPECT_EQ(r.noteCount(u("금전출납: 그룹 1·2 또는 금액 없는 수입·지출 제외")), 2);
        EXPECT_TRUE(r.summary().contains(u("전표내역(PANMAE)")));

        const QString n = QStringLiteral("<null>");
        // One row holds the expected text for both procedures side by side. "<null>" and "0" are
        // different results here.
        struct Expect {
            int key;
            const char* column;
            QString standard, jp;
        };
        // Where a code has no match, the key is kept and the name stays empty: slip 108 keeps
        // account "9" with no account name. Where it has one, the name is copied into the slip,
        // quotes included, as for slip 101. Several columns the standard procedure fills with "0"
        // stay NULL in JP.
        const Expect cells[] = {
            {101, "JUNPU_GUBUN_S", u("판 매"), u("판 매")},
            {101, "TOP_CHAMGO_GUBUN", u("0"), u("0")},
            {101, "TOP_CHAMGO_GUBUN_S", u("특별"), u("특별")},
            {101, "BANK_NAME_S1", u("농협'통장"), u("농협'통장")},
            {101, "BANK_NAME_S2", u("999"), u("999")},
            {101, "JAEPUM_SAEBU_CHANGGO_INT_S", u("창고2"), u("창고2")},
            {101, "TOP_GOGAEKNAME", u("다라's 상점"), u("다라's 상점")},
            {101, "TOP_GOGUBUN_S", u("도매"), u("도매")},
            {101, "T32LOGI", u("1"), u("1")},
            {101, "SAEGUM_PRINT", u("1"), u("1")},
            {101, "SAEGUM_CODE_GUBUN", u("18"), u("7")},
            {101, "PM_GONG", u("10000"), u("10000")},  // 10000.5, halves to even
            {101, "PM_VAT", u("1000"), u("1000")},
            {101, "MI_GONG", u("0"), u("0")},
            {101, "NCACHE", u("5"), u("5")},
            {101, "TOP_N_1", u("0"), n},
            {101, "DATA_EDIT_GUBUN", u("입력"), u("입력")},
            {101, "LOGIN_NAME", u("관리자"), u("관리자")},
            {102, "T32LOGI", n, n},
            {102, "SAEGUM_CODE_GUBUN", u("19"), u("7")},
            {102, "MI_GONG", u("5000"), u("5000")},
            {102, "MI_VAT", u("500"), u("500")},
            {102, "PM_GONG", u("0"), u("0")},
            {102, "NCACHE", u("0"), u("0")},
            {103, "SUIB_JICHUL_GUBUN_S", u("수 입"), u("수 입")},
            // The cash-book pass reaches collections too: the source's names.
            {103, "PAY_GRUB_TOP_NAME", u("0"), u("0")},
            {103, "PAY_T_NAME_S", u("*외상대 수금"), u("*외상대 수금")},
            {103, "T25S1", u("0"), u("0")},
            {103, "PAY_GRUB_CODE_NAME_S", u("G"), u("G")},
            {103, "SAEGUM_PRINT", u("0"), n},
            {103, "SAEGUM_PRINT_INT", u("0"), n},
            {103, "DATA_EDIT_GUBUN", u("수정"), u("입력")},
            {104, "SUIB_JICHUL_GUBUN_S", u("지 출"), u("지 출")},
            {104, "PAY_T_NAME_S", u("*외상대 지불"), u("*외상대 지불")},
            {105, "PANMAENAME", n, n},
            {105, "JUNPU_GUBUN_S", u("견적서"), u("견적서")},
            {106, "JUNPU_GUBUN_S", u("내역서"), u("내역서")},
            {108, "BANK_NAME", u("9"), u("9")},
            {108, "BANK_NAME_S1", n, n},
            {108, "JUNPU_GUBUN_S", u("판 매"), u("판 매")},
            {201, "JUNPU_GUBUN_S", u("지 출"), u("지 출")},
            {201, "SUIB_JICHUL_GUBUN_S", u("지 출"), u("지 출")},
            {201, "PAY_GRUB_TOP_NAME", u("0"), u("0")},
            {201, "PAY_T_NAME_S", u("임대료"), u("임대료")},
            {201, "PAY_GRUB_NAME_S", u("임대료"), u("임대료")},
            {201, "BANK_NAME_S1", u("국민은행"), u("국민은행")},
            {201, "TOP_N_1", n, n},
            {201, "SAEGUM_PRINT", u("0"), n},
        };
        for (const auto& c : cells)
            EXPECT_EQ(head(c.key, c.column), std ? c.standard : c.jp) << c.key << " " << c.column;
        const Expect lineCells[] = {
            {1001, "S_JAEPUM_NAME", u("망치"), u("옛망치")},
            {1001, "S_GUGAEK", u("규격"), u("옛규격")},
            {1001, "S_DANWI", u("개"), u("개")},
            {1001, "H_CODE", u("공구"), u("공구")},
            {1001, "S_TOP_GOGAEKNAME", u("다라's 상점"), u("다라's 상점")},
            {1001, "S_TOP_GOGUBUN_S", u("도매"), u("도매")},
            {1001, "S_JUNPU_GUBUN_S", u("판 매"), u("판 매")},
            {1001, "S_TOP_CHAMGO_GUBUN_S", u("특별"), u("특별")},
            {1001, "S_JAEPUM_SAEBU_CHANGGO_INT_S", u("창고2"), u("창고2")},
            {1001, "J_MAEIB_DANGA_SUN", u("1000"), n},
            {1001, "S_BIGO", n, u("비고")},
            {1001, "DATA_EDIT_GUBUN", u("수정"), u("입력")},
            // A product missing in the source: the line keeps its own names.
            {1002, "S_JAEPUM_NAME", u("사라진품"), u("사라진품")},
            {1002, "S_GUGAEK", u("옛규격"), u("옛규격")},
            {1002, "H_CODE", n, n},
            {1002, "S_TOP_GOGAEKNAME", u("다라's 상점"), u("다라's 상점")},
            // An automatic product the run left out is still named.
            {1003, "JAEPUMCOUNT", u("13"), u("13")},
            {1003, "S_JAEPUM_NAME", u("자동품"), u("옛자동")},
            {1003, "H_CODE", u("전기"), u("전기")},
            {1003, "S_TOP_GOGAEKNAME", u("가나상회"), u("가나상회")},
        };
        for (const auto& c : lineCells)
            EXPECT_EQ(line(c.key, c.column), std ? c.standard : c.jp) << c.key << " " << c.column;
        // The money-book tree's selection texts.
        if (std) {
            // The texts are filled for entries that have a direction, income or expense. Entry 4
            // has none to show and must stay NULL, not become an empty text.
            EXPECT_EQ(cell(w, "PAY_T_GRUB", "PAY_T_GRUB_COUNT", 1, "PAY_SELECT"), u("수 입"));
            EXPECT_EQ(cell(w, "PAY_T_GRUB", "PAY_T_GRUB_COUNT", 4, "PAY_SELECT"), n);
            EXPECT_EQ(cell(w, "PAY_GRUB", "PAY_GRUB_COUNT", 3, "PAY_SELECT"), u("지 출"));
            EXPECT_EQ(cell(w, "PAY_GRUB", "PAY_GRUB_COUNT", 3, "PAY_T_NAME"), u("임대료"));
            EXPECT_EQ(cell(w, "PAY_HANGMUK", "PAY_HM_COUNT", 3, "PAY_SELECT"), u("지 출"));
            EXPECT_EQ(cell(w, "PAY_HANGMUK", "PAY_HM_COUNT", 3, "PAY_GRUB_CODE_NAME"), u("G"));
            // The standard procedure turns a missing print flag into 0 on every header. JP leaves
            // it NULL, as the expected cells of slip 103 show.
            EXPECT_EQ(w.count(QStringLiteral(
                          "SELECT COUNT(*) FROM PANMAETOP WHERE SAEGUM_PRINT IS NULL")),
                      0);
        } else {
            // Counts the items that should have a text and have none: those whose top group has a
            // PAY_SJ_COUNT from 0 to 2. The other items may stay NULL and are not asked about.
            EXPECT_EQ(w.count(QStringLiteral(
                          "SELECT COUNT(*) FROM PAY_HANGMUK H JOIN PAY_T_GRUB T ON "
                          "T.PAY_T_GRUB_COUNT = H.PAY_T_GRUB_COUNT WHERE T.PAY_SJ_COUNT "
                          "BETWEEN 0 AND 2 AND H.PAY_SELECT IS NULL")),
                      0);
        }
        // The totals' month sums are the imported slips' and lines' own.
        test::expectCustomerSums(w.c());
        test::expectProductSums(w.c());
        // Two empty sides would also agree, so this makes sure there are month sums to compare.
        EXPECT_GT(w.count(QStringLiteral("SELECT COUNT(*) FROM GOGAEK_MONTH_SUM")), 0);
    }
}

// The JP edition's old electronic invoices become kind 18 and 19 headers;
// one of a missing slip gets a customer of its own.
TEST(EarlierEdition, OldInvoicesBecomeElectronicInvoiceHeaders) {
    app();
    World w(false, true);
    const ImportReport r = w.run(EarlierEdition::VimboJP);
    // The 5 headers and the one invoice without an approval number account for the six serials S1
    // to S6, of which S4 is the one missing below.
    EXPECT_EQ(r.count(u("전자세금계산서(PANMAETOP)")), 5);
    EXPECT_EQ(r.count(u("전자세금 거래처(GOGAEK)")), 1);
    EXPECT_EQ(r.noteCount(u("전자세금계산서: 승인번호 없는 자료 제외")), 1);
    // The checks below read the columns by position, from 0 for the serial number to 17 for the
    // header's key. A column put in between shifts all the later ones.
    const db::QueryResult rows = w.c().select(QStringLiteral(
        "SELECT TOP_SG_SERIALNUM, JUNPU_GUBUN, JUNPU_GUBUN_S, SAEGUM_CODE_GUBUN, GOGAEKCOUNT, "
        "PANMAENAME, SAEGUM_PRINT, SAEGUM_PRINT_INT, PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, "
        "HAISA_SANGHO_NAME, LOGIN_NAME, MISUPAY, JAEPUM_SAEBU_CHANGGO_INT, TOP_CHAMGO_GUBUN, "
        "PANMAE_TOP_COUNT FROM PANMAETOP WHERE JUNPU_GUBUN IN (18, 19) ORDER BY TOP_SG_SERIALNUM"));
    ASSERT_EQ(rows.rows.size(), 5u);
    // The key is drawn during the run, so it is looked up by name. The name is the one on the
    // invoice with "+전자세금" after it. The quote in it is doubled for SQL and must have been stored
    // as a single one.
    const int placeholder = w.count(
        QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKNAME = '없는''상회+전자세금'"));
    EXPECT_GT(placeholder, 50);
    const struct {
        const char* serial;
        int kind;
        const char* text;
        int customer;
    } expected[] = {{"S1", 18, "매출전자", 2},
                    {"S2", 19, "매입전자", 1},
                    {"S3", 19, "매입전자", 1},
                    {"S5", 18, "매출전자", placeholder},
                    {"S6", 18, "매출전자", 2}};
    // Sorting by serial number makes row i belong to expected[i], and the size check above keeps
    // the index within the five entries.
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const db::Row& row = rows.rows[i];
        SCOPED_TRACE(expected[i].serial);
        EXPECT_EQ(row[0].toString(), u(expected[i].serial));
        EXPECT_EQ(row[1].toInt(), expected[i].kind);
        EXPECT_EQ(row[2].toString(), u(expected[i].text));
        // The same number stands in both columns, 18 for a sales invoice and 19 for a purchase
        // invoice, unlike the JP slips above, which have 7 in this one.
        EXPECT_EQ(row[3].toInt(), expected[i].kind);
        EXPECT_EQ(row[4].toInt(), expected[i].customer);
        // The two amounts must add up to the third: 10,000 + 1,000 = 11,000.
        EXPECT_EQ(row[9].toDouble(), 10000.0);
        EXPECT_EQ(row[10].toDouble(), 1000.0);
        EXPECT_EQ(row[11].toDouble(), 11000.0);
        EXPECT_EQ(row[12].toString(), u("영수"));
        EXPECT_EQ(row[13].toString(), u("관리자"));
        // An invoice header carries no receivable. The amount is already in the slip it was issued
        // for, and a figure here would raise the customer's balance a second time.
        EXPECT_EQ(row[14].toDouble(), 0.0);
        EXPECT_EQ(row[15].toInt(), 1);
        EXPECT_EQ(row[16].toInt(), 1);
        EXPECT_GT(row[17].toInt(), 203);  // drawn above the kept keys
    }
    EXPECT_EQ(rows.rows[0][5].toString(), u("망치'외"));
    EXPECT_EQ(rows.rows[0][6].toString(), u("0"));
    // S1's flag is set to 0 while S2's, checked two lines down, stays NULL. S1 is also the one
    // invoice the list at the end does not show.
    EXPECT_EQ(rows.rows[0][7].toInt(), 0);  // the flag pass
    EXPECT_EQ(rows.rows[0][8].toDate(), QDate(2020, 3, 1));
    EXPECT_TRUE(rows.rows[1][7].isNull());
    // The placeholder customer.
    const struct {
        const char* column;
        const char* value;
    } customer[] = {{"TEL1", "051-1"},          {"NAME2", "a@b.kr"},   {"PC_ADDR1", "부산"},
                    {"DAMDANGNAME_S", "담당"},  {"HANDPHON", "010-9"}, {"SAUPNAME", "대표"},
                    {"DATA_EDIT_GUBUN", "입력"}};
    for (const auto& c : customer)
        EXPECT_EQ(cell(w, "GOGAEK", "GOGAEKCOUNT", placeholder, c.column), u(c.value)) << c.column;
    // The electronic invoice list shows the issued ones.
    taxinvoice::ListFilter f;
    f.from = QDate(2020, 1, 1);
    f.to = QDate(2020, 12, 31);
    const db::QueryResult list =
        taxinvoice::detailList(w.c(), f, taxinvoice::DetailPage::Electronic);
    QStringList serials;
    // The list decides its own column order, so the position is found by name. If the name is
    // missing, the result is -1 and the check below stops the test before it is used as an index.
    const int serialColumn = [&] {
        for (size_t i = 0; i < list.columns.size(); ++i)
            if (list.columns[i].name.toUpper() == QLatin1String("TOP_SG_SERIALNUM")) return int(i);
        return -1;
    }();
    ASSERT_GE(serialColumn, 0);
    for (const db::Row& row : list.rows) serials << row[size_t(serialColumn)].toString();
    // Sorted because the test is about which invoices appear and not about the order the list
    // gives them.
    serials.sort();
    EXPECT_EQ(serials, (QStringList{u("S2"), u("S3"), u("S5"), u("S6")}));
}

// A failure at the last invoice leaves every table as it was.
TEST(EarlierEdition, FailureAtTheLastInvoiceWritesNothing) {
    app();
    World w(false, true);
    w.c().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_FAIL 'test'"));
    // The failing row belongs to the last invoice, so masters, slips, lines and the other invoices
    // have already been written when the error comes. All of it has to be taken back.
    w.c().executeDdl(
        QStringLiteral("CREATE TRIGGER T_TEST_FAIL FOR PANMAETOP BEFORE INSERT AS BEGIN "
                       "IF (NEW.TOP_SG_SERIALNUM = 'S6') THEN EXCEPTION E_TEST_FAIL; END"));
    const QString before = test::dumpAll(w.c());
    try {
        w.run(EarlierEdition::VimboJP);
        ADD_FAILURE() << "the import went through";
    } catch (const ImportMessage& m) {
        // The key in the message is the invoice's own in the source, SAEGUMCOUNT 6, and not the
        // key drawn for the header, so the user can find the row in the old data.
        EXPECT_TRUE(
            m.userMessage().startsWith(u("[자료 불러오기 실패] 전자세금계산서 (SAEGUMCOUNT 6)")))
            << m.userMessage().toStdString();
    }
    EXPECT_EQ(test::dumpAll(w.c()), before);
}

namespace {

// sendEvent delivers the key before it returns, so the caller can look at the window's state right
// after the call.
void pressKey(QWidget* w, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

// Brings a main form to the state after a sign-in without going through the sign-in window. The
// administrator flag is set on the form and in the session alike, and refreshAvailability comes
// last so that the menu reflects both.
void signIn(TMain_Form& mf, bool administrator) {
    mf.setWorkingDate(QStringLiteral("2024-05-20"));
    mf.setUserName(u("관리자"));
    mf.setAdministrator(administrator);
    session().administrator = administrator;
    // All nine rights are granted in both sign-ins, so the refusal of the ordinary user can come
    // only from the administrator flag.
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.finishSignIn();
    mf.refreshAvailability();
}

}  // namespace

TEST(EarlierEditionWindow, OpensForTheAdministratorAndEndsTheProgram) {
    app();
    registerEarlierEditionWindow();
    World w(false, true);
    // Created before the first main form, so that the messages of all three attempts are recorded
    // here, the refusal as well as the final one.
    test::MessageRecorder messages;
    {
        TMain_Form mf;
        signIn(mf, false);
        bool opened = false;
        // Closes whatever modal window appears. Should the import window open for an ordinary user
        // by mistake, the test fails on the flag and does not hang in the window.
        test::WhenModal any([&](QWidget* d) {
            opened = qobject_cast<TGu_Data_Load_Form3*>(d) != nullptr;
            d->close();
        });
        mf.PlusData1Click();
        EXPECT_FALSE(opened);
        EXPECT_TRUE(
            messages.messages.contains(u("[관리자권한] 관리자만 자료를 복구할수 있습니다..")));
    }
    TMain_Form mf;
    signIn(mf, true);
    mf.show();
    // The click is called directly below, which would work on a disabled menu entry too, so its
    // state is checked separately.
    ASSERT_TRUE(mf.actionNamed(QStringLiteral("PlusData1"))->isEnabled());
    // F12 with Ctrl keeps the window; F12 alone closes it.
    bool stayed = false;
    {
        // The lambda runs while PlusData1Click is still waiting for the modal window. A failed
        // ASSERT leaves the lambda alone, not the whole test.
        test::WhenModal keys([&](QWidget* d) {
            auto* f = qobject_cast<TGu_Data_Load_Form3*>(d);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->cb_JP->currentIndex(), 0);
            EXPECT_TRUE(f->cb_VPLUS->isChecked());
            EXPECT_FALSE(f->cbJP->isChecked());
            EXPECT_LE(f->width(), 1024);
            EXPECT_LE(f->height(), 768);
            if (const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS"); !shots.isEmpty())
                f->grab().save(shots + QStringLiteral("/TGu_Data_Load_Form3.png"));
            // The key with Ctrl has to come first, because the plain one closes the window. The
            // flag starts as false, so the check after the block also fails if this handler was
            // not reached.
            pressKey(f->ed_File, Qt::Key_F12, Qt::ControlModifier);
            stayed = f->isVisible();
            pressKey(f->ed_File, Qt::Key_F12, Qt::NoModifier);
        });
        mf.PlusData1Click();
        EXPECT_TRUE(keys.fired);
    }
    EXPECT_TRUE(stayed);
    // A JP run to the end: the bars move, the program closes without its backup.
    int bar2 = 0, bar6 = 0;
    {
        test::WhenModal runIt([&](QWidget* d) {
            auto* f = qobject_cast<TGu_Data_Load_Form3*>(d);
            ASSERT_NE(f, nullptr);
            f->cb_JP->setCurrentIndex(2);
            f->ed_File->setText(w.sourcePath);
            // The click returns when the import has ended, so the bars and the customer count can
            // be read right away. The bar values are copied out because the window is left once
            // this handler returns.
            f->RzBitBtn1->click();
            bar2 = f->Bar2->value();
            bar6 = f->Bar6->value();
            // The copied customers, the stock customer and one placeholder.
            EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM GOGAEK")), 9);
        });
        mf.PlusData1Click();
    }
    EXPECT_EQ(bar2, 4);
    EXPECT_EQ(bar6, 5);
    EXPECT_EQ(mf.workingDate(), TMain_Form::kIdleDate);
    // Lets what is still waiting in the event queue run before the test asks whether the main form
    // has gone.
    QApplication::processEvents();
    EXPECT_FALSE(mf.isVisible());
    EXPECT_TRUE(messages.messages.last().startsWith(kDoneText))
        << messages.messages.last().toStdString();
    // The list is also empty when the folder does not exist, so the check holds whether or not a
    // Backup folder was created.
    EXPECT_TRUE(
        QDir(ProgramFolder::path() + QStringLiteral("Backup")).entryList(QDir::Files).isEmpty());
}

// A source file cut short, broken in the middle or no database at all is
// named as such, never as the target's full disk; nothing is written.
TEST(EarlierEdition, ADamagedSourceIsNamedAndNothingIsWritten) {
    app();
    World w;
    const QString before = test::dumpAll(w.c());
    // The sound file is read into memory once and each broken one is written beside it, so the
    // fixture's own file stays as it was.
    QFile src(w.sourcePath);
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray whole = src.readAll();
    src.close();
    // The last pages of the tables zeroed: the file opens, its tables do not read.
    QByteArray holed = whole;
    // Everything after the first seven tenths is zeroed, counted in whole blocks of 8192 bytes.
    // The division comes first and drops the remainder: a file of 205 blocks gives 205 * 7 / 10 =
    // 143, so the zeros start at 143 * 8192 = 1,171,456.
    const qsizetype from = holed.size() / 8192 * 7 / 10 * 8192;
    holed.replace(from, holed.size() - from, QByteArray(holed.size() - from, 0));
    // From an empty file to one that still opens: nothing at all, the first half, the first two
    // blocks of 8192, the zeroed end from above, and bytes that are no database. All five must
    // give the same message, wherever the reading breaks off.
    const std::pair<const char*, QByteArray> files[] = {
        {"zero.fdb", QByteArray()},
        {"half.fdb", whole.left(whole.size() / 2)},
        {"head.fdb", whole.left(16384)},
        {"holed.fdb", holed},
        {"noise.fdb", QByteArray(65536, 'x')},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const QString p = w.dir.filePath(QString::fromLatin1(name));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed before the run so that all bytes are on disk when the import opens the file.
        f.close();
        w.sourcePath = p;
        try {
            w.run();
            ADD_FAILURE() << "the import went through";
        } catch (const ImportMessage& m) {
            EXPECT_EQ(m.userMessage(),
                      u("[ 자료확인 ] 선택한 파일은 온전한 자료파일이 아닙니다: ") +
                          QDir::toNativeSeparators(p));
            EXPECT_EQ(m.caption(), kDamagedCaption);
        }
        // The same connection object is used for the next file, so it must be released even if the
        // damage showed only after the file had been opened.
        EXPECT_FALSE(w.source.connected());
        EXPECT_EQ(test::dumpAll(w.c()), before);
    }
}

// A figure of the source beyond its range stops the run at its row, naming
// the step, the source row's key and the figure's title; nothing is written.
TEST(EarlierEdition, AFigureBeyondItsRangeStopsTheRunAtItsRow) {
    app();
    // Each value is well past its limit: 1e13 against 999,999,999,999 for amounts and 1e10 against
    // 999,999,999 for quantities. The three cases hit a customer, a slip header and a slip line,
    // so each of these steps is shown to check its figures.
    const struct {
        const char* update;
        double value;
        const char* row;    // the step and the source row
        const char* named;  // the figure and its range
    } cases[] = {
        {"UPDATE GOGAEK SET GICHO_TOP_PAY = ? WHERE GOGAEKCOUNT = 2", 1e13,
         "[자료 불러오기 실패] 업체자료 (GOGAEKCOUNT 2)\r",
         "'기초미수금': 999,999,999,999원을 넘는 금액은 입력할 수 없습니다."},
        {"UPDATE PANMAETOP SET NCACHE = ? WHERE PANMAE_TOP_COUNT = 101", 1e13,
         "(PANMAE_TOP_COUNT 101)\r", "'카드': 999,999,999,999원을 넘는 금액은"},
        {"UPDATE PANMAE SET SURANG = ? WHERE PANMAE_COUNT = 1001", 1e10, "(PANMAE_COUNT 1001)\r",
         "'수량': 999,999,999를 넘는 수량은"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        // Each case spoils its own source file, so one bad figure cannot hide another. The slips
        // are needed for the second and third case.
        World w(false, true);
        test::changeSource(w.sourcePath, QString::fromLatin1(c.update), {c.value});
        // The expected text is the row's part followed directly by the figure's part; the \r at
        // the end of the first is the line break between them in the message.
        test::expectRefusedWritingNothing(w.c(), [&w] { w.run(); }, u(c.row) + u(c.named));
    }
}

// ---- beside another PC ---------------------------------------------------------------------

TEST(EarlierEditionChild, SavesFirstSlips) {
    // This is the other PC's side of the test below, which starts it by its full test name and
    // with the same variable name. If either is renamed here, it has to be renamed there too.
    test::saveFirstSlipsUntilStopped("VIMBO_IMPORT_SAVER");
}

// The import on a shared database while another PC saves new customers'
// first slips: the PC's first save, started inside the import, waits for it
// at its first write (the import holds the tables it makes the month sums
// from) and then succeeds; the import fails for none of it, and every slip
// of both is in the sums.
TEST(EarlierEditionTwoPcs, APcSavingMeanwhileWaitsForTheImport) {
    app();
    // A World will not do here: the second PC runs as a separate process and needs a database it
    // can reach through a server. The reset, the administrator and the source file are therefore
    // set up again by hand.
    test::ParentPc server(QStringLiteral("IMPORTSHARED.FDB"));
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    db::Connection& c = server.conn();
    session().userName = u("관리자");
    signin::resetData(c, signin::ResetItem::Everything, QDate(2024, 1, 1), false);
    c.execute(
        QStringLiteral("INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME) VALUES (1, ?, ?, ?)"),
        {u("7305"), signin::hashPassword(u("7305")), u("관리자")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VOSK_VIMBO_DATA.FDB"));
    {
        test::SourceDb s(path);
        test::fillEarlierMasters(s);
        test::fillEarlierSlips(s);
    }
    // The other PC's slips get keys from 900000 up, far above those of the import, so the two sets
    // can be counted apart afterwards.
    constexpr int kSaverKeys = 900000;
    test::SavingPc pc(QStringLiteral("EarlierEditionChild.SavesFirstSlips"), "VIMBO_IMPORT_SAVER",
                      server.database(), server.password(), kSaverKeys,
                      /*waitForGo*/ true);
    ASSERT_TRUE(pc.ready());
    // The import keeps its own connection busy while its callback runs, so the other PC is watched
    // over a separate one.
    db::Connection watcher(QStringLiteral("watcher"), 1);
    watcher.attach(test::serverOptions(server.database(), server.password()));

    bool started = false, waited = false;
    ImportCallbacks cb;
    cb.step = [&](const QString&) {
        // exchange returns the old value, so only the first step gets past this line. The other PC
        // must be started once, while the import is still running.
        if (std::exchange(started, true)) return;
        pc.go();
        // The import cannot go on until this callback returns, so it still holds its tables while
        // the other PC is seen in its first INSERT. If the statement were not blocked it would
        // soon be over, and the wait would be likely to miss it.
        waited =
            test::waitUntilRunning(watcher, pc.attachment(), QStringLiteral("INSERT INTO GOGAEK"));
    };
    db::Connection source(QStringLiteral("source"), 1);
    EarlierEditionOptions o;
    o.path = path;
    EXPECT_NO_THROW(importEarlierEdition(c, source, o, cb));
    EXPECT_TRUE(waited);
    const int saved = pc.stop();
    // At least one slip must have been saved, which shows that the blocked PC went on after the
    // import and did not fail.
    EXPECT_GT(saved, 0);
    // The database must hold as many slips as the other PC reports, so none was lost and none was
    // counted that did not arrive.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT >= ?"),
                       {kSaverKeys})
                  .toInt(),
              saved);
    EXPECT_GT(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT < ?"),
                       {kSaverKeys})
                  .toInt(),
              0);
    test::expectCustomerSums(c);
    test::expectProductSums(c);
    watcher.detach();
}
