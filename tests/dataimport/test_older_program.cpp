// The import from the older programs into a reset database: both sources'
// maps, the copies each row takes from its own customer and header, the
// keys, and all-or-nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "dataimport/olderprogram.h"
#include "dataimport/windows/gudataloadform.h"
#include "dumpall.h"
#include "olderfixture.h"
#include "signin/datareset.h"
#include "support/monthsumcheck.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::dataimport;

namespace {

// Decodes the literal as UTF-8, so the Korean texts below compare as real characters; a Latin-1
// conversion would garble them.
QString u(const char* s) { return QString::fromUtf8(s); }

// Comes first in every test here: Qt needs its application object before a widget can be
// constructed.
QApplication& app() { return test::ensureApp("older_program"); }

// One test's setting: a reset target database, a source file in a temporary directory, and the
// arguments for the import. Members are destroyed in reverse order, so the source connection goes
// before the directory that holds its file is deleted. Keep source declared after dir.
struct World {
    test::TestDb db;
    QTemporaryDir dir;
    QString sourcePath;
    db::Connection source{QStringLiteral("older-source"), 1};
    // Not const on purpose: run() reads program and sourcePath anew at each call, so a test can
    // change either after the constructor has written the file.
    OlderProgram program;
    // Sets the session, resets the target, then fills the source file. The local SourceDb is
    // destroyed when the constructor ends, so the writer's object is gone before run() hands the
    // same path to the import.
    explicit World(OlderProgram p, bool lastPrice = false) : program(p) {
        session().userName = u("관리자");
        session().workingDate = QStringLiteral("2024-05-20");
        signin::resetData(db.conn(), signin::ResetItem::Everything, QDate(2024, 1, 1), false);
        sourcePath = dir.filePath(olderProgramFileName(p));
        test::SourceDb s(sourcePath);
        test::fillOlderSource(s, p == OlderProgram::ParvelUlm, lastPrice);
    }
    db::Connection& c() { return db.conn(); }
    // Runs the import with the members as they stand now. A refused or failed run comes out as an
    // ImportMessage exception, which the callers catch; without callbacks the import gets an empty
    // set.
    ImportReport run(ImportCallbacks cb = {}) {
        return importOlderProgram(db.dm(), source, program, sourcePath, cb);
    }
    // Reads one value as text, so that cells of different types fit one table of expectations.
    // Table, column and condition are pasted into the SQL and must be plain ASCII literals of the
    // test; values belong in p, one for each question mark in the condition.
    QString cell(const char* table, const char* where, const db::Params& p, const char* column) {
        const QVariant v =
            c().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                           .arg(QLatin1String(column), QLatin1String(table), QLatin1String(where)),
                       p);
        // An invalid value and an SQL null give the same text, so an expected "<null>" does not by
        // itself prove that the row exists.
        if (!v.isValid() || v.isNull()) return QStringLiteral("<null>");
        // The default format keeps six significant digits: 10000.0 reads "10000", but 1234567.0
        // would read "1.23457e+06". Compare larger amounts as numbers, not through this method.
        if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble());
        // Drops the time of day, so a date column and a timestamp column both read like
        // "2010-01-01".
        if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
            return v.toDate().toString(Qt::ISODate);
        return v.toString();
    }
    // Also serves to fetch a single key, not just counts. A missing or null value becomes 0.
    int count(const QString& sql) { return c().scalar(sql).toInt(); }
};

// Must stay the same text that cell() returns for a null, since the expectations are compared as
// strings.
const QString n = QStringLiteral("<null>");

}  // namespace

// Runs the same checks on a fresh World for each source; where the two maps differ, the expected
// value is chosen by ulm. The trace text tells which source a failure belongs to.
TEST(OlderProgram, BothSourcesArriveTranslated) {
    app();
    for (const OlderProgram p : {OlderProgram::BraskParvel, OlderProgram::ParvelUlm}) {
        const bool ulm = p == OlderProgram::ParvelUlm;
        SCOPED_TRACE(ulm ? "ParvelUlm" : "BraskParvel");
        World w(p);
        const ImportReport r = w.run();
        EXPECT_EQ(r.count(u("전표(PANMAETOP)")), 20);  // all but the header without a customer
        // The four lines belong to headers 1, 2, 4 and 50. The twenty headers above are keys 1 to
        // 6 and 21 to 34. A header without a customer is left out while its line is kept, hence
        // one note for each below.
        EXPECT_EQ(r.count(u("전표내역(PANMAE)")), 4);
        EXPECT_EQ(r.noteCount(u("전표: 거래처 없는 전표 제외")), 1);
        EXPECT_EQ(r.noteCount(u("전표내역: 전표(거래처) 없는 내역 (빈 전표 정보로 불러옴)")), 1);
        // Customers 1 to 4 and the row with key 0, which the last-price test leaves out of its
        // count.
        EXPECT_EQ(w.count(u("SELECT COUNT(*) FROM GOGAEK")), 5);
        // The totals' month sums are the imported slips' and lines' own.
        test::expectCustomerSums(w.c());
        test::expectProductSums(w.c());

        // Company: the passwords stay behind; the e-tax account comes from ParvelUlm.
        EXPECT_EQ(w.cell("SYSUSER", "1 = 1", {}, "USERSANGHO"), u("옛파벨상회"));
        // The company name checked just before shows that the row is there, so "<null>" here means
        // an empty column and not a missing row.
        EXPECT_EQ(w.cell("SYSUSER", "1 = 1", {}, "USERLOGINPASS"), n);
        EXPECT_EQ(w.cell("SYSUSER", "1 = 1", {}, "JJ_PASS"), ulm ? u("jjsecret") : n);

        // Code tables: categories numbered on; a supplier row for the empty name too.
        EXPECT_EQ(w.count(u("SELECT COUNT(*) FROM JAEPUM_MAEIB WHERE MAEIBCHU_NAME IS NULL")), 1);
        EXPECT_EQ(w.count(u("SELECT COUNT(*) FROM JAEPUM_MAEIB WHERE MAEIBCHU_NAME = '대한상사'")),
                  1);
        // The import assigns this number, so the test looks it up and then expects the product's
        // JAEGUBUNK1 to carry the same one. A missing category would read 0 and fail the check
        // below.
        const int hammerCategory =
            w.count(u("SELECT BULU_NO FROM JAEPUM_BULU WHERE BULU_NAME = '공구'"));
        EXPECT_GT(hammerCategory, 1);

        // One expected cell: key is bound to the single question mark in where, and the last two
        // members are the values for each source. Line entries pick their row by a header key
        // written into the condition; their "1 = ?" with key 1 merely uses up the parameter.
        struct Expect {
            const char* table;
            const char* where;
            int key;
            const char* column;
            QString brask, ulm;
        };
        // Worked cases: header 4 has a kind text without a number, so the text is kept and
        // JUNPU_GUBUN stays null. Header 2 gets kind 6 from BraskParvel but 19 from ParvelUlm. The
        // line of header 1 is a 반입: its quantity shows as 3 in MAECHUL_BANIB_SURANG and -3 in
        // SURANG, and its 30000 lands in MAECHUL_BANIB_PAY while MAECHUL_GIBUN_PAY stays 0.
        const Expect cells[] = {
            // Products.
            {"JAEPUM", "JAEPUMCOUNT = ?", 10, "JAEGUBUNK1", QString::number(hammerCategory),
             QString::number(hammerCategory)},
            {"JAEPUM", "JAEPUMCOUNT = ?", 10, "JAEGUBUNK1_S", u("공구"), u("공구")},
            {"JAEPUM", "JAEPUMCOUNT = ?", 10, "JAEGUBUNK2_S", u("대한상사"), u("대한상사")},
            {"JAEPUM", "JAEPUMCOUNT = ?", 10, "SIL_HEUNJAEGO", u("7"), u("7")},
            {"JAEPUM", "JAEPUMCOUNT = ?", 10, "BUJOKJAEGO", u("3"), u("3")},  // recomputed
            {"JAEPUM", "JAEPUMCOUNT = ?", 10, "JAEGOJASAN", u("700"), u("700")},
            {"JAEPUM", "JAEPUMCOUNT = ?", 10, "JAE_STOP", u("사용"), u("사용")},
            {"JAEPUM", "JAEPUMCOUNT = ?", 11, "JAEGUBUNK1", u("10000"), u("10000")},
            {"JAEPUM", "JAEPUMCOUNT = ?", 11, "GUGAEK", u("."), u(".")},
            {"JAEPUM", "JAEPUMCOUNT = ?", 11, "JAEPUMDATE", n, u("2010-01-01")},
            // Customers.
            {"GOGAEK", "GOGAEKCOUNT = ?", 1, "GOGAEKNAME", u("가'나상회"), u("가'나상회")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 1, "DANGACHACK_NAME", u("A_단가"), u("A_단가")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 2, "DANGACHACK_NAME", u("소매 단가"), u("소매 단가")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 3, "DANGACHACK_NAME", u("이전 단가"), u("이전 단가")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 1, "JAMGO_1", u("면세"), u("면세")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 2, "JAMGO_1", u("세별도"), u("세별도")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 3, "JAMGO_1", u("면세"), u("면세")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 4, "JAMGO_1", u("세포함"), u("세포함")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 1, "MEMOTOP2", u("첫줄\r\n둘째줄\r\n홍길동\r\n"),
             u("첫줄\r\n둘째줄\r\n홍길동\r\n")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 2, "MEMOTOP2", u("이몽룡\r\n"), u("이몽룡\r\n")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 1, "GOGUBUN_S", u("도매"), u("도매")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 1, "DAMDANGNAME_S", u("김영업"), u("김영업")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 1, "PC_ADDR1", u("서울"), u("서울")},
            {"GOGAEK", "GOGAEKCOUNT = ?", 1, "GICHO_TOP_PAY", u("0"), u("0")},
            // Headers: kinds, copies of their own customer, the split, the invoice rules.
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "JUNPU_GUBUN", u("5"), u("5")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "TOP_GOGAEKNAME", u("가'나상회"),
             u("가'나상회")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "TOP_GO_GITA1", u("고객1비고"),
             u("고객1비고")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 2, "TOP_GO_GITA1", u("고객2비고"),
             u("고객2비고")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "TOPGITAS3", u("세별도"), u("세별도")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "TOP_PANMAE_MISU_PAY", u("10000"), u("10000")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "PM_GONG", u("10000"), u("10000")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "T32LOGI", u("1"), u("0")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "SAEGUM_PRINT", u("0"), u("1")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "SAEGUM_CODE_GUBUN", n, u("18")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "SS_GUBUN_S", n, u("세 금 계 산 서")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "SAEGUM_PRINT_INT", u("0"), u("1")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "JAEPUM_SAEBU_CHANGGO_INT", u("1"), u("1")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 1, "TOP_CHAMGO_GUBUN", u("0"), u("0")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 2, "JUNPU_GUBUN", u("6"), u("19")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 2, "MI_GONG", u("5000"),
             u("5000")},  // halves to even
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 2, "T32LOGI", u("1"), u("0")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 2, "SUIB_JICHUL_GUBUN", n, u("2")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 3, "TOP_PANMAE_MISU_PAY", u("-3000"), u("-3000")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 3, "PAY_T_NAME_S", u("*외상대 수금"),
             u("*외상대 수금")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 4, "JUNPU_GUBUN", n, n},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 4, "JUNPU_GUBUN_S", u("이상한종류"),
             u("이상한종류")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 5, "JUNPU_GUBUN", n, u("16")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 5, "T32LOGI", u("0"), u("1")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 6, "JUNPU_GUBUN", u("5"), u("5")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 6, "SS_GUBUN_S", n, u("(면세)계 산 서")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 6, "HAISA_SANGHO_NAME", n, u("청구")},
            {"PANMAETOP", "PANMAE_TOP_COUNT = ?", 6, "SAEGUM_PRINT_INT", u("0"), u("6")},
            // Lines: the split, the kinds, H_CODE, their own header's copies.
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "SAEBU_GIBUN_NAME", u("반입"),
             u("반입")},
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "MAECHUL_BANIB_SURANG", u("3"), u("3")},
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "MAECHUL_MAEIB_HAP", u("30000"),
             u("30000")},
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "MAECHUL_BANIB_PAY", u("30000"),
             u("30000")},
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "MAECHUL_GIBUN_PAY", u("0"), u("0")},
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "SURANG", u("-3"), u("-3")},
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "H_CODE", u("공구"), u("공구")},
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "SAE_GO_COUNT", u("1"), u("8")},
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "S_TOP_GOGAEKNAME", u("가'나상회"),
             u("가'나상회")},
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "S_TOP_GO_GITA1", u("고객1비고"),
             u("고객1비고")},
            {"PANMAE", "PANMAE_TOP_COUNT = 1 AND 1 = ?", 1, "S_COLOR", n, u("빨강")},
            {"PANMAE", "PANMAE_TOP_COUNT = 2 AND 1 = ?", 1, "SAEBU_GIBUN_NAME", u("매입"),
             u("매입")},
            {"PANMAE", "PANMAE_TOP_COUNT = 2 AND 1 = ?", 1, "MAEIB_GIBUN_PAY", u("0"), u("0")},
            {"PANMAE", "PANMAE_TOP_COUNT = 2 AND 1 = ?", 1, "MAECHUL_MAEIB_HAP", u("5000"),
             u("5000")},
            {"PANMAE", "PANMAE_TOP_COUNT = 2 AND 1 = ?", 1, "H_CODE", u("없는분류"), u("없는분류")},
            {"PANMAE", "PANMAE_TOP_COUNT = 2 AND 1 = ?", 1, "S_TOP_GO_GITA1", u("고객2비고"),
             u("고객2비고")},
            {"PANMAE", "PANMAE_TOP_COUNT = 4 AND 1 = ?", 1, "SAE_GUBUN", u("9"), u("9")},
            {"PANMAE", "PANMAE_TOP_COUNT = 4 AND 1 = ?", 1, "SAEBU_GIBUN_NAME", u("견적"),
             u("견적")},
            {"PANMAE", "PANMAE_TOP_COUNT = 4 AND 1 = ?", 1, "JAE_JANGSO_NO", u("0"), u("0")},
            {"PANMAE", "PANMAE_TOP_COUNT = 4 AND 1 = ?", 1, "MAECHUL_MAEIB_HAP", u("0"), u("0")},
            // The line of a header without a customer: copied, empty copies.
            {"PANMAE", "PANMAE_TOP_COUNT = 50 AND 1 = ?", 1, "S_TOP_GOGAEKNAME", n, n},
            {"PANMAE", "PANMAE_TOP_COUNT = 50 AND 1 = ?", 1, "SAE_GO_COUNT", u("0"), u("8")},
        };
        // EXPECT rather than ASSERT, so one run reports every wrong cell. For PANMAE entries the
        // printed key is the filler 1; the header key is in the condition, which is not printed.
        for (const Expect& e : cells)
            EXPECT_EQ(w.cell(e.table, e.where, {e.key}, e.column), ulm ? e.ulm : e.brask)
                << e.table << " " << e.key << " " << e.column;
        // The fourteen kind texts.
        for (int k = 1; k <= 14; ++k)
            EXPECT_EQ(w.cell("PANMAETOP", "PANMAE_TOP_COUNT = ?", {20 + k}, "JUNPU_GUBUN"),
                      QString::number(k));
        // Opening receivables: keys above the kept header keys (up to 50).
        const db::QueryResult openings = w.c().select(
            u("SELECT PANMAE_TOP_COUNT, MISUPAY, TOP_MAEIB_MISU_PAY FROM PANMAETOP WHERE "
              "PANMAENAME = '<<이월 미수금>>' ORDER BY GOGAEKCOUNT"));
        // Must stop the test here when the count is wrong, because the next lines index both rows.
        ASSERT_EQ(openings.rows.size(), 2u);
        EXPECT_GT(openings.rows[0][0].toInt(), 50);
        EXPECT_GT(openings.rows[1][0].toInt(), 50);
        EXPECT_EQ(openings.rows[0][1].toDouble(), 1500.0);
        // The half won tells the maps apart: MISUPAY keeps -20000.5 from BraskParvel but is -20000
        // from ParvelUlm, while TOP_MAEIB_MISU_PAY holds 20000.5 for both. Halves are exact in a
        // double, so plain equality works.
        EXPECT_EQ(openings.rows[1][1].toDouble(), ulm ? -20000.0 : -20000.5);
        EXPECT_EQ(openings.rows[1][2].toDouble(), 20000.5);
        // Remarks from BraskParvel, a quote intact.
        EXPECT_EQ(w.count(u("SELECT COUNT(*) FROM GUEN_BIGO WHERE NAME1 = '비고''1'")),
                  ulm ? 0 : 1);
    }
}

// In the first test customers 1 and 2 keep price names of their own; with the source's old setting
// switched on, all four imported customers must get 이전 단가 instead.
TEST(OlderProgram, OldLastPriceSettingGivesEveryoneTheLastPrice) {
    app();
    World w(OlderProgram::BraskParvel, true);
    w.run();
    EXPECT_EQ(w.count(u("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT <> 0 AND DANGACHACK_NAME "
                        "= '이전 단가'")),
              4);
}

// A failing last step, a second customer, a missing file and a file of the
// other layout: their messages, nothing written.
TEST(OlderProgram, AllOrNothing) {
    app();
    {
        World w(OlderProgram::BraskParvel);
        // The exception has to exist before the trigger that names it can be created.
        w.c().executeDdl(u("CREATE EXCEPTION E_TEST_FAIL 'test'"));
        // Fires on update, not on insert, so header 1 goes in normally and the run breaks only
        // when a later step marks it. By then there is written data that has to be undone.
        w.c().executeDdl(
            u("CREATE TRIGGER T_TEST_FAIL FOR PANMAETOP BEFORE UPDATE AS BEGIN "
              "IF (NEW.PANMAE_TOP_COUNT = 1) THEN "
              "EXCEPTION E_TEST_FAIL; END"));
        // Taken after the reset and the test's own trigger, so any difference later can only come
        // from the import.
        const QString before = test::dumpAll(w.c());
        bool waitClosed = false;
        ImportCallbacks cb;
        // Keeps the result of the latest call only: true at the end means the last wait text was
        // empty, so the notice was taken down even though the run failed.
        cb.wait = [&](const QString& text) { waitClosed = text.isEmpty(); };
        try {
            w.run(cb);
            // Reached only if run() did not throw; without it, an import that went through would
            // pass this block's message checks unseen.
            ADD_FAILURE() << "the import went through";
        } catch (const ImportMessage& m) {
            EXPECT_EQ(m.caption(), kFailedCaption);
            EXPECT_TRUE(m.userMessage().startsWith(u("[자료 불러오기 실패] 세금계산서 표시")))
                << m.userMessage().toStdString();
        }
        EXPECT_TRUE(waitClosed);
        EXPECT_EQ(test::dumpAll(w.c()), before);
    }
    {
        World w(OlderProgram::ParvelUlm);
        // One extra customer is enough for a refusal, which has a caption of its own, unlike a run
        // that started and failed.
        w.c().execute(u("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (9, 'x')"));
        const QString before = test::dumpAll(w.c());
        try {
            w.run();
            ADD_FAILURE();
        } catch (const ImportMessage& m) {
            EXPECT_EQ(m.userMessage(), kOlderRefusedText);
            EXPECT_EQ(m.caption(), kRefusedCaption);
        }
        EXPECT_EQ(test::dumpAll(w.c()), before);
    }
    {
        World w(OlderProgram::BraskParvel);
        const QString before = test::dumpAll(w.c());
        const QString real = w.sourcePath;
        // A name inside the temporary directory that nothing has created; the real path is kept
        // for the second attempt.
        w.sourcePath = w.dir.filePath(u("NONE.GDB"));
        try {
            w.run();
            ADD_FAILURE();
        } catch (const ImportMessage& m) {
            EXPECT_EQ(m.userMessage(), kSourceMissingText);
        }
        // A BraskParvel file read as ParvelUlm misses the Ulm columns.
        w.sourcePath = real;
        // Changes only the map, not the file, and reuses the same source connection after the
        // failed first attempt.
        w.program = OlderProgram::ParvelUlm;
        try {
            w.run();
            ADD_FAILURE();
        } catch (const ImportMessage& m) {
            EXPECT_EQ(m.caption(), kFailedCaption);
        }
        // One snapshot covers both attempts, since neither may have written anything.
        EXPECT_EQ(test::dumpAll(w.c()), before);
    }
}

namespace {

// Puts the main form into a signed-in state without the sign-in window. The administrator flag
// goes to both the form and the session, and all nine rights are granted, so that flag is the only
// difference between the two sign-ins below.
void signIn(TMain_Form& mf, bool administrator) {
    mf.setWorkingDate(QStringLiteral("2024-05-20"));
    mf.setUserName(u("관리자"));
    mf.setAdministrator(administrator);
    session().administrator = administrator;
    for (int k = 1; k <= 9; ++k) mf.setRight(k, QStringLiteral("Yes"));
    mf.finishSignIn();
    mf.refreshAvailability();
}

}  // namespace

// A slip total of the source beyond the range of amounts stops the run at
// its row, naming the source row's key and the total's title as the slip
// windows name it; nothing is written.
TEST(OlderProgram, AFigureBeyondItsRangeNamesTheRowAndTheTitle) {
    app();
    World w(OlderProgram::BraskParvel);
    // Alters the finished source file before the run: 1e13 is about ten times the limit of
    // 999,999,999,999 quoted in the expected message.
    test::changeSource(w.sourcePath,
                       u("UPDATE PANMAETOP SET PANMAEPAY = ? WHERE JAEPUMPANMAETOPCOUNT = 6"),
                       {1e13});
    test::expectRefusedWritingNothing(
        w.c(), [&w] { w.run(); },
        u("(JAEPUMPANMAETOPCOUNT 6)\r'합계금액': 999,999,999,999원을 넘는 금액은"));
}

TEST(OlderProgramWindow, OpensForTheAdministratorAndEndsTheProgram) {
    app();
    registerOlderProgramWindow();
    World w(OlderProgram::BraskParvel);
    // Lives through both main forms, so it holds the refusal from the first as well as the closing
    // message from the second.
    test::MessageRecorder messages;
    {
        TMain_Form mf;
        signIn(mf, false);
        bool opened = false;
        // No window is expected here; closing whatever appears keeps a wrongly opened one from
        // blocking the test.
        test::WhenModal any([&](QWidget* d) {
            opened = qobject_cast<TGu_Data_Load_Form*>(d) != nullptr;
            d->close();
        });
        mf.Pro1Click();
        EXPECT_FALSE(opened);
        EXPECT_TRUE(
            messages.messages.contains(u("[관리자권한] 관리자만 자료를 복구할수 있습니다..")));
    }
    TMain_Form mf;
    signIn(mf, true);
    mf.show();
    // The test calls Pro1Click directly, which bypasses the action, so its enabled state needs a
    // check of its own.
    ASSERT_TRUE(mf.actionNamed(QStringLiteral("Pro1"))->isEnabled());
    bool stayed = false;
    {
        test::WhenModal keys([&](QWidget* d) {
            auto* f = qobject_cast<TGu_Data_Load_Form*>(d);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->cb_JP->count(), 2);
            EXPECT_EQ(f->cb_JP->currentIndex(), 0);
            EXPECT_LE(f->width(), 1024);
            EXPECT_LE(f->height(), 768);
            // Saves a picture only when the environment variable names a directory; a normal run
            // writes none.
            if (const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS"); !shots.isEmpty())
                f->grab().save(shots + QStringLiteral("/TGu_Data_Load_Form.png"));
            // Ctrl+F12 must leave the window open and plain F12 must close it. sendEvent delivers
            // at once, so reading the visibility between the two events separates their effects;
            // it also takes no ownership, so events on the stack are fine.
            QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier);
            QApplication::sendEvent(f->ed_File, &ctrl);
            stayed = f->isVisible();
            QKeyEvent plain(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
            QApplication::sendEvent(f->ed_File, &plain);
        });
        mf.Pro1Click();
        // The checks above sit inside the callback and would be skipped silently if no window had
        // opened.
        EXPECT_TRUE(keys.fired);
    }
    EXPECT_TRUE(stayed);
    int lines = 0;
    {
        test::WhenModal runIt([&](QWidget* d) {
            auto* f = qobject_cast<TGu_Data_Load_Form*>(d);
            ASSERT_NE(f, nullptr);
            // Clears the choice and calls the close-up handler by hand, since setting the index in
            // code opens no list; the handler must fall back to the first program.
            f->cb_JP->setCurrentIndex(-1);
            f->cb_JPCloseUp();
            EXPECT_EQ(f->cb_JP->currentIndex(), 0);
            f->ed_File->setText(w.sourcePath);
            f->RzBitBtn1->click();
            // Read inside the callback, right after the click has run the import, while the form
            // is certain to exist.
            lines = f->P_Bar_4->value();
        });
        mf.Pro1Click();
    }
    // The bar ends at the number of slip lines, the same four that the first test counts.
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(w.count(u("SELECT COUNT(*) FROM GOGAEK")), 5);
    // After the import the main form is back at its idle date, so nobody goes on working with the
    // state from before.
    EXPECT_EQ(mf.workingDate(), TMain_Form::kIdleDate);
    // Lets pending events be handled before the main form is expected to be closed.
    QApplication::processEvents();
    EXPECT_FALSE(mf.isVisible());
    EXPECT_TRUE(messages.messages.last().startsWith(kDoneText))
        << messages.messages.last().toStdString();
    // The import must leave no file in Backup. A folder that does not exist also lists as empty
    // and passes.
    EXPECT_TRUE(
        QDir(ProgramFolder::path() + QStringLiteral("Backup")).entryList(QDir::Files).isEmpty());
}
