// Partners imported from a workbook into a real database: the column table,
// the carried-forward slips, the all-or-nothing checks, and the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <limits>

#include "core/dm1.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/settings.h"
#include "dataimport/customerimport.h"
#include "dataimport/windows/gogaekexcelloadform.h"
#include "support/timing.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"
#include "xlsxfixture.h"

using namespace vimbo;
using namespace vimbo::dataimport;

namespace {

QVariant t(const char* s) { return QString::fromUtf8(s); }
// An invalid QVariant stands for an empty cell. Tests put it over a value that row() has filled
// in.
const QVariant kEmpty;

// A partner row in title order; the caller changes cells by title.
std::vector<QVariant> row(const char* name) {
    // One empty cell per title, so titles not set below stay empty, among them 총미수금, 할인적용% and
    // 참고사항. A row straight from here therefore carries no receivable.
    std::vector<QVariant> r(size_t(customerImportTitles().size()));
    auto set = [&](const char* title, const QVariant& v) {
        r[size_t(customerImportTitles().indexOf(QString::fromUtf8(title)))] = v;
    };
    set("고객/거래처", t(name));
    set("업체분류", t("도매"));
    set("업체코드", t("A-01"));
    set("대표전화", t("02-111-2222"));
    set("업체_우편", t("12345"));
    set("업체_주소1", t("서울 중구 세종대로 1"));
    set("업체_주소2", t("2층"));
    set("사업장우편", t("54321"));
    set("사업장주소1", t("부산 해운대구 1"));
    set("사업장주소2", t("3층"));
    set("세액구분", t("세포함"));
    set("가격등급", t("A_단가"));
    set("업체메모", t("메모입니다"));
    return r;
}

// The title must be spelled exactly as in customerImportTitles(): indexOf() gives -1 for an
// unknown one, which would index far outside the row. The row must also be full width, so an empty
// {} row cannot be passed.
void put(std::vector<QVariant>& r, const char* title, const QVariant& v) {
    r[size_t(customerImportTitles().indexOf(QString::fromUtf8(title)))] = v;
}

// Takes the rows by value and puts the titles in front. From then on index 0 is the title row and
// index n is row n + 1 in Excel's counting, so s[4] is reported as row 5.
test::SheetRows titled(std::vector<std::vector<QVariant>> rows) {
    std::vector<QVariant> titles;
    for (const QString& s : customerImportTitles()) titles.emplace_back(s);
    rows.insert(rows.begin(), titles);
    return rows;
}

// Goes through a real workbook file so that the reader takes part in the test. The file name is
// the same on each call; a test that needs a sheet again keeps the returned Sheet, not the file.
excel::Sheet sheetOf(const QTemporaryDir& dir, const test::SheetRows& rows) {
    const QString path = dir.filePath("partners.xlsx");
    EXPECT_TRUE(test::writeXlsx(path, rows));
    return excel::readFirstSheet(path);
}

// A table name cannot be a bound parameter, so it is pasted into the statement; pass fixed names.
int count(test::TestDb& db, const char* table) {
    return db.conn()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table)))
        .toInt();
}

QApplication& app() { return test::ensureApp("customer_import"); }

// GoogleTest builds a new fixture object for each test, so db and dir are constructed anew and
// rows from one test are not counted on in another.
class CustomerImport : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        // These session values end up in the imported rows: the first test expects this name in
        // LOGIN_NAME and this date in GOGAEKDATE. Change them together.
        session().userName = QStringLiteral("관리자");
        session().workingDate = QStringLiteral("2024-05-02");
    }
    test::TestDb db;
    QTemporaryDir dir;
};

}  // namespace

// Each row departs from the standard row in a few cells, and the table further down lists what
// must be stored for it. Seven rows go in, one of them blank, so six partners come out; two have a
// receivable other than zero and so get a slip.
TEST_F(CustomerImport, SixRowsFillTheColumnsAndTheCarriedForwardSlips) {
    std::vector<std::vector<QVariant>> rows;
    auto r1 = row("가나상사");  // 총미수금 empty
    // 사업장주소2 keeps its "3층", yet "2층" is expected in PC_ADDR2. The business address is thus taken
    // over from the partner address as a whole, not cell by cell.
    put(r1, "사업장주소1", kEmpty);
    put(r1, "사업장우편", kEmpty);
    rows.push_back(r1);
    auto r2 = row("다라상회");
    // A zero receivable is stored as 0 but makes no slip.
    put(r2, "총미수금", 0.0);
    // The trailing blank matters: the text no longer equals "세포함", and the default from the
    // settings is expected in its place.
    put(r2, "세액구분", t("세포함 "));
    // Expected in the database as "이전 단가", while both "A_단가" and an empty cell become "매출 단가".
    put(r2, "가격등급", t("최종단가"));
    rows.push_back(r2);
    auto r3 = row("마바유통");
    put(r3, "총미수금", 1500000.0);
    put(r3, "가격등급", kEmpty);
    // A number typed as text must be accepted like a number cell; here "2.5" has to arrive as 2.5.
    put(r3, "할인적용%", t("2.5"));
    rows.push_back(r3);
    auto r4 = row("사아물산");
    // Text again, this time negative: it must give both a total and a slip of -20000.
    put(r4, "총미수금", t("-20000"));
    put(r4, "업체분류", kEmpty);
    put(r4, "영업담당", kEmpty);
    put(r4, "세액구분", t("면세"));
    rows.push_back(r4);
    rows.push_back({});  // a row with every cell empty is no row
    auto r5 = row("자차");
    put(r5, "세액구분", t("영세"));
    rows.push_back(r5);
    auto r6 = row("");  // no name: a partner without a name, as the import always did
    rows.push_back(r6);

    // Counted beforehand because the test compares the growth of the table, not its absolute size.
    const int before = count(db, "GOGAEK");
    std::vector<int> progress;
    // The callback records the running number and ignores the total. The expected sequence 1 to 6
    // shows that the blank row takes no number.
    const CustomerImportResult res = importCustomers(
        db.dm(), sheetOf(dir, titled(rows)), [&](int done, int) { progress.push_back(done); });
    EXPECT_EQ(res.customers, 6);
    EXPECT_EQ(res.slips, 2);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(count(db, "GOGAEK"), before + 6);

    // Read from the settings instead of written out, so the test holds whatever the default is.
    const QString defaultVat = settings::newCustomerVatMode();
    struct Expect {
        const char* name;
        QString post, addr1, addr2, pcPost, pcAddr1, pcAddr2, vat, level, category;
        QVariant total;
        double discount;
    };
    // Five entries for six partners: the nameless one is covered by the counts alone, since rows
    // are looked up by name. An invalid total stands for an empty cell.
    const Expect expect[] = {
        {"가나상사", "12345", "서울 중구 세종대로 1", "2층", "12345", "서울 중구 세종대로 1", "2층",
         "세포함", "매출 단가", "도매", QVariant(), 0},
        {"다라상회", "12345", "서울 중구 세종대로 1", "2층", "54321", "부산 해운대구 1", "3층",
         defaultVat, "이전 단가", "도매", 0.0, 0},
        {"마바유통", "12345", "서울 중구 세종대로 1", "2층", "54321", "부산 해운대구 1", "3층",
         "세포함", "매출 단가", "도매", 1500000.0, 2.5},
        {"사아물산", "12345", "서울 중구 세종대로 1", "2층", "54321", "부산 해운대구 1", "3층",
         "면세", "매출 단가", "", -20000.0, 0},
        {"자차", "12345", "서울 중구 세종대로 1", "2층", "54321", "부산 해운대구 1", "3층", "영세",
         "매출 단가", "도매", QVariant(), 0},
    };
    for (const Expect& e : expect) {
        const db::QueryResult q =
            db.conn().select(QStringLiteral("SELECT * FROM GOGAEK WHERE GOGAEKNAME = ?"),
                             {QString::fromUtf8(e.name)});
        // Must be an ASSERT, because the checks below read row 0. It also requires that the name
        // is not used twice in the table.
        ASSERT_EQ(q.rows.size(), 1u) << e.name;
        auto v = [&](const char* c) { return q.value(0, QString::fromLatin1(c)); };
        SCOPED_TRACE(e.name);
        EXPECT_EQ(v("POST").toString(), e.post);
        EXPECT_EQ(v("ADDR1").toString(), e.addr1);
        EXPECT_EQ(v("ADDR2").toString(), e.addr2);
        EXPECT_EQ(v("PC_POST").toString(), e.pcPost);
        EXPECT_EQ(v("PC_ADDR1").toString(), e.pcAddr1);
        EXPECT_EQ(v("PC_ADDR2").toString(), e.pcAddr2);
        EXPECT_EQ(v("JAMGO_1").toString(), e.vat);
        EXPECT_EQ(v("DANGACHACK_NAME").toString(), e.level);
        EXPECT_EQ(v("GOGUBUN_S").toString(), e.category);
        EXPECT_EQ(v("DAMDANGHAISA").toDouble(), e.discount);
        // With an empty receivable, null and 0 are both accepted as the stored total.
        if (e.total.isValid())
            EXPECT_EQ(v("TOTALMISUPAY").toDouble(), e.total.toDouble());
        else
            EXPECT_TRUE(v("TOTALMISUPAY").isNull() || v("TOTALMISUPAY").toDouble() == 0);
        EXPECT_EQ(v("PAN_SELECT_NAME").toString(), "님");
        EXPECT_EQ(v("DATE_PRINT").toString(), "True");
        EXPECT_EQ(v("MISU_PRINT").toString(), "False");
        // The imported receivable must not be entered here as an opening amount too; for 마바유통 the
        // 1500000 is in the total and on the slip.
        EXPECT_EQ(v("GICHO_TOP_PAY").toDouble(), 0);
        EXPECT_EQ(v("LOGIN_NAME").toString(), "관리자");
        EXPECT_EQ(v("DATA_EDIT_GUBUN").toString(), "입력");
        EXPECT_EQ(v("GITA1").toString(), "");
        EXPECT_EQ(v("MEMOTOP").toString(), "메모입니다");
        EXPECT_EQ(v("GOGAEKDATE").toDate(), QDate(2024, 5, 2));
        // The partner's own key is expected a second time in this column, so it has to be known
        // when the row is written.
        EXPECT_EQ(v("GG_SG_M_GOGAEKCOUNT").toInt(), v("GOGAEKCOUNT").toInt());
        EXPECT_EQ(v("GG_NAME_COLOR").toString(), "clBlack");
    }
    // The slips: dated 2000-01-01, NMONEY X, TOP_MAEIB_MISU_PAY -X.
    const db::QueryResult slips = db.conn().select(QStringLiteral(
        "SELECT G.GOGAEKNAME, P.PANMAEDATE, P.NMONEY, P.TOP_MAEIB_MISU_PAY, P.PANMAENAME, "
        "P.JUNPU_GUBUN, G.GOGAEKCOUNT FROM PANMAETOP P JOIN GOGAEK G ON G.GOGAEKCOUNT = "
        "P.GOGAEKCOUNT ORDER BY P.NMONEY"));
    // The query has no filter, so this also requires that no other slip belongs to a partner.
    // Sorting by NMONEY puts -20000 before 1500000, which the fixed row numbers below depend on.
    ASSERT_EQ(slips.rows.size(), 2u);
    EXPECT_EQ(slips.rows[0][0].toString(), "사아물산");
    EXPECT_EQ(slips.rows[0][2].toDouble(), -20000);
    EXPECT_EQ(slips.rows[0][3].toDouble(), 20000);
    EXPECT_EQ(slips.rows[1][0].toString(), "마바유통");
    EXPECT_EQ(slips.rows[1][1].toDate(), QDate(2000, 1, 1));
    EXPECT_EQ(slips.rows[1][2].toDouble(), 1500000);
    EXPECT_EQ(slips.rows[1][3].toDouble(), -1500000);
    EXPECT_EQ(slips.rows[1][4].toString(), "<<이월 미수금>>");
    EXPECT_EQ(slips.rows[1][5].toInt(), 4);
    // A balance walk afterwards changes nothing.
    for (const db::Row& s : slips.rows) {
        // Column 6 is GOGAEKCOUNT, the last one in the SELECT list. The stored total is read
        // before the recalculation and compared after it, so a slip with the wrong sign or amount
        // would show up here.
        const int key = s[6].toInt();
        const double total = db.conn()
                                 .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE "
                                                        "GOGAEKCOUNT = ?"),
                                         {key})
                                 .toDouble();
        money::recomputeCustomerBalance(db.conn(), key);
        EXPECT_EQ(
            db.conn()
                .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                        {key})
                .toDouble(),
            total);
    }
}

// Each case spoils a correct five-row sheet in one way. The import must throw ImportCheckError
// with the expected text and leave both tables as they were, even when the bad cell comes after
// good rows.
TEST_F(CustomerImport, ABadCellAnywhereWritesNothingAndNamesRowAndTitle) {
    struct Case {
        const char* what;
        // Gets the sheet with its titles, so index 0 changes the title row and index n the row
        // reported as n + 1.
        std::function<void(test::SheetRows&)> spoil;
        QString message;  // the start of the message
    };
    // The overlong name shows how length is counted: 76 Hangul syllables at two bytes each are 152
    // bytes, two more than the 150 allowed. It is bytes, not characters, that count.
    const Case cases[] = {
        {"missing titles",
         [](test::SheetRows& s) {
             // Columns 1 and 22 are 업체분류 and 총미수금. One is renamed and one emptied, and the message
             // must list both at once. The numbers depend on the title order.
             s[0][1] = t("분류");
             s[0][22] = kEmpty;
         },
         "[ 엑셀제목 확인 ] 엑셀파일에 다음 제목이 없습니다.\r\r업체분류, 총미수금"},
        {"a number with letters", [](test::SheetRows& s) { put(s[4], "총미수금", t("12a")); },
         "[ 자료확인 ] 엑셀 5행 '총미수금': 숫자가 아닙니다. (12a)"},
        {"a discount that is no number",
         [](test::SheetRows& s) { put(s[3], "할인적용%", t("오십")); },
         "[ 자료확인 ] 엑셀 4행 '할인적용%': "},
        // Number cells holding nan or inf, as some exports write them.
        {"a NaN discount",
         [](test::SheetRows& s) { put(s[3], "할인적용%", std::numeric_limits<double>::quiet_NaN()); },
         "[ 자료확인 ] 엑셀 4행 '할인적용%': "},
        {"an infinite receivable",
         [](test::SheetRows& s) { put(s[4], "총미수금", std::numeric_limits<double>::infinity()); },
         "[ 자료확인 ] 엑셀 5행 '총미수금': 숫자가 아닙니다."},
        {"an emoji", [](test::SheetRows& s) { put(s[5], "참고사항", t("좋아요 😀")); },
         "[ 자료확인 ] 엑셀 6행 '참고사항': 저장할 수 없는 글자 '😀'"},
        {"an overlong name",
         [](test::SheetRows& s) { put(s[2], "고객/거래처", QString(76, QChar(0xAC00))); },
         "[ 자료확인 ] 엑셀 3행 '고객/거래처': 152바이트로, 최대 150바이트를 넘습니다."},
        {"an overlong copied post code",
         [](test::SheetRows& s) {
             // With 사업장우편 empty, the long code is the one that gets copied. The message must name
             // 업체_우편, the cell the user filled in, and not the empty one.
             put(s[1], "업체_우편", t("12345-67890"));
             put(s[1], "사업장우편", kEmpty);
         },
         "[ 자료확인 ] 엑셀 2행 '업체_우편': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SheetRows s = titled({row("하나"), row("둘"), row("셋"), row("넷"), row("다섯")});
        // This runs over the title row as well, so the title in column 22 has to be put back on
        // the next line. The amount gives each partner a slip to write, so a partial import would
        // show in PANMAETOP too.
        for (auto& r : s) put(r, "총미수금", 1000.0);
        s[0][22] = t("총미수금");
        c.spoil(s);
        const int customers = count(db, "GOGAEK"), slips = count(db, "PANMAETOP");
        try {
            importCustomers(db.dm(), sheetOf(dir, s));
            ADD_FAILURE() << "no error";
        } catch (const ImportCheckError& e) {
            // Compares the start of the message, as some cases leave its ending open.
            EXPECT_TRUE(e.userMessage().startsWith(c.message)) << e.userMessage().toStdString();
        }
        EXPECT_EQ(count(db, "GOGAEK"), customers);
        EXPECT_EQ(count(db, "PANMAETOP"), slips);
    }
}

// The import does not look for partners already present: two names imported twice give four rows.
// A sheet with titles alone is no error and yields zero partners.
TEST_F(CustomerImport, TheSameSheetTwiceGivesEveryPartnerTwice) {
    const excel::Sheet s = sheetOf(dir, titled({row("하나"), row("둘")}));
    importCustomers(db.dm(), s);
    importCustomers(db.dm(), s);
    EXPECT_EQ(db.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKNAME IN (?, ?)"),
                          {t("하나"), t("둘")})
                  .toInt(),
              4);
    EXPECT_EQ(importCustomers(db.dm(), sheetOf(dir, titled({}))).customers, 0);
}

// Walks one window through its failures and then a successful import. The order counts: the window
// must survive each refused file, because the last step uses the same object and expects it to
// close.
TEST_F(CustomerImport, WindowLoadsCountsSavesAndReportsErrors) {
    test::MessageRecorder messages;
    registerDataImportWindows();
    TGoGaek_Excel_Load_Form w;
    w.show();
    // Saving before anything was loaded.
    w.RzBitBtn1->click();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].startsWith("[ 엑셀불러오기 ]"));
    // A file that is no workbook: the window stays.
    const QString bad = dir.filePath("bad.xls");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    // A failed load is reported by the return value and a message; no exception leaves
    // loadWorkbook.
    EXPECT_FALSE(w.loadWorkbook(bad));
    EXPECT_TRUE(messages.messages.last().startsWith("[ 자료읽기에러 ]"));
    EXPECT_TRUE(w.isVisible());
    // Larger than the dialog reads: refused before reading, the size named.
    const QString huge = dir.filePath("huge.xlsx");
    QFile h(huge);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    // resize() sets the length without any content being written, one byte above the limit.
    ASSERT_TRUE(h.resize(TGoGaek_Excel_Load_Form::kLargestFile + 1));
    h.close();
    EXPECT_FALSE(w.loadWorkbook(huge));
    EXPECT_TRUE(messages.messages.last().contains("파일이 너무 큽니다. (최대 64MB)"));
    // The title row alone.
    const QString titles = dir.filePath("titles.xlsx");
    ASSERT_TRUE(test::writeXlsx(titles, titled({})));
    // Loading titles alone succeeds; it is the save that is refused, with the same heading as when
    // nothing was loaded.
    ASSERT_TRUE(w.loadWorkbook(titles));
    w.RzBitBtn1->click();
    EXPECT_TRUE(messages.messages.last().startsWith("[ 엑셀불러오기 ]"));

    const QString good = dir.filePath("good.xlsx");
    // The blank row in the middle must not be counted, so label, grid and progress bar all show 3
    // and not 4.
    ASSERT_TRUE(test::writeXlsx(good, titled({row("하나"), {}, row("둘"), row("셋")})));
    ASSERT_TRUE(w.loadWorkbook(good));
    EXPECT_EQ(w.RzPanel_Count->text(), "3 건");
    EXPECT_EQ(w.DBGridEh1->model()->rowCount(), 3);
    EXPECT_EQ(w.RzProgressBar1->maximum(), 3);
    const int before = count(db, "GOGAEK");
    w.RzBitBtn1->click();
    EXPECT_EQ(messages.messages.last(),
              "[ 엑셀전환완료 ] 엑셀자료를 정상적으로 자료에 등록됬습니다...");
    EXPECT_EQ(count(db, "GOGAEK"), before + 3);
    EXPECT_EQ(w.RzProgressBar1->value(), 3);
    // After a successful import the window closes by itself, unlike after the errors above.
    EXPECT_FALSE(w.isVisible());
}

// Prints time and page writes for 5000 rows next to a plain insert loop. The row and slip counts
// are checked on each run, the time limit just where timing checks are switched on.
TEST_F(CustomerImport, Benchmark5000Rows) {
    test::SheetRows rows;
    for (int i = 0; i < 5000; ++i) {
        // The pointer from constData() is valid until the end of this statement, which is long
        // enough because row() copies the text.
        auto r = row(QStringLiteral("거래처%1").arg(i).toUtf8().constData());
        // Odd numbers get an amount, from 1000 for i = 1, so exactly 2500 of the rows need a slip.
        if (i % 2) put(r, "총미수금", double(1000 * i));
        rows.push_back(r);
    }
    const excel::Sheet s = sheetOf(dir, titled(rows));
    // Baseline: the same number of bare inserts committed as one.
    QElapsedTimer clock;
    // Started after the workbook was written and read, so neither run includes that work.
    clock.start();
    {
        // All inserts share this transaction, and the commit falls inside the measured time. The
        // rows stay in GOGAEK during the import, which is why the result is checked by its own
        // count and not by the table size.
        auto tr = db.conn().begin();
        for (int i = 0; i < 5000; ++i)
            db.conn().execute(
                QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                {900000 + i, QStringLiteral("기준%1").arg(i)}, tr.get());
        tr->commit();
    }
    // At least 1, so that the ratio printed below does not divide by zero when the loop takes less
    // than a millisecond.
    const qint64 baseline = std::max<qint64>(1, clock.elapsed());
    // Statistics group 0 covers the whole database, not one connection. Firebird keeps its
    // monitoring tables fixed within a transaction, so the two readings must come from different
    // ones to show a difference.
    auto writes = [&] {
        return db.conn()
            .scalar(
                QStringLiteral("SELECT MON$PAGE_WRITES FROM MON$IO_STATS WHERE MON$STAT_GROUP = 0"))
            .toLongLong();
    };
    const qint64 writesBefore = writes();
    clock.restart();
    const CustomerImportResult r = importCustomers(db.dm(), s);
    const qint64 ms = clock.elapsed();
    // Read after the time was taken, so the monitoring query does not count towards the import.
    const qint64 pageWrites = writes() - writesBefore;
    std::printf(
        "import: 5000 rows, %d slips in %lld ms (%.1f x the bare-insert baseline of %lld ms); "
        "%.2f page writes per row\n",
        r.slips, static_cast<long long>(ms), double(ms) / double(baseline),
        static_cast<long long>(baseline), double(pageWrites) / 5000.0);
    EXPECT_EQ(r.customers, 5000);
    EXPECT_EQ(r.slips, 2500);
    if (test::timingChecks()) {
        EXPECT_LT(ms, 5000);
    }
}
