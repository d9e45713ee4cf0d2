// The all-slips list: the search, the window's marks, the jump to a slip in
// the customer window and the batch statement print, over a real database.
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/preview/printform.h"
#include "core/printtables.h"
#include "core/preview/output.h"
#include "ledgers/sliplist.h"
#include "ledgers/windows/registerledgers.h"
#include "ledgers/windows/toplistform.h"
#include "sales/sale_fixture.h"
#include "sales/slipprint.h"

namespace vimbo::test {
namespace {

namespace sl = ledgers::sliplist;
// The fixed day the slips are dated by. Of the slips SetUp adds, only 18 lies outside it, one day
// earlier.
const QDate kToday(2024, 5, 20);

// SetUp stores one shared set of slips that differ in kind, customer, date, state text and memo.
// The tests name slips by key, so changing one here shifts the expected lists of several tests.
class SlipList : public SalesDb {
  protected:
    // The base class goes first because it prepares h, which the calls below use. The list windows
    // are registered before a test opens the hub and clicks through to one of them.
    void SetUp() override {
        SalesDb::SetUp();
        ledgers::registerLedgerWindows();
        h.addCustomer(3, QStringLiteral("다라상회"));
        h.addSlip(10, 1, 5, QStringLiteral("판 매"), kToday);
        h.addSlip(11, 3, 5, QStringLiteral("판 매"), kToday);
        h.addSlip(12, 1, 3, QStringLiteral("수 금"), kToday);
        h.addSlip(13, 3, 7, QStringLiteral("견적서"), kToday);
        h.addSlip(14, 3, 7, QStringLiteral("견 적"), kToday);
        // Like slip 10 except for the last text, which marks it as still being written. No
        // expected list contains it.
        h.addSlip(15, 1, 5, QStringLiteral("판 매"), kToday, QStringLiteral("전표작성중.."));
        h.addSlip(16, 0, 1, QStringLiteral("수 입"), kToday);
        h.addSlip(17, 0, 2, QStringLiteral("지 출"), kToday);
        h.addSlip(18, 1, 5, QStringLiteral("판 매"), kToday.addDays(-1));
        h.addSlip(19, 3, 6, QStringLiteral("구 매"), kToday);
        // The letters sit inside other text, so a memo search has to match a substring. Slips 11
        // and 19 are of different kinds, so memo and kind can be tested together.
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET GITANAME2 = 'xxabcxx' WHERE "
                           "PANMAE_TOP_COUNT IN (11, 19)"));
        // The search orders by the customer name held on the slip, so the names are copied there.
        // A slip whose customer key matches no customer gets NULL.
        h.conn().execute(QStringLiteral(
            "UPDATE PANMAETOP P SET TOP_GOGAEKNAME = (SELECT GOGAEKNAME FROM GOGAEK G WHERE "
            "G.GOGAEKCOUNT = P.GOGAEKCOUNT)"));
    }
    // The print hook outlives the test, while the function installed in it captures locals of the
    // test body by reference. It has to be emptied before a later print could call it.
    void TearDown() override {
        preview::TMain_Print_Form::printFunction() = nullptr;
        SalesDb::TearDown();
    }
    // Both overloads keep the row order, so comparing their result checks the sorting as well as
    // the selection.
    static QList<int> keys(const db::QueryResult& r) {
        QList<int> out;
        for (size_t i = 0; i < r.rows.size(); ++i)
            out << r.value(i, QStringLiteral("PANMAE_TOP_COUNT")).toInt();
        return out;
    }
    static QList<int> keys(db::Dataset& d) {
        QList<int> out;
        const int c = d.fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"));
        for (int r = 0; r < d.rowCount(); ++r) out << d.valueAt(r, c).toInt();
        return out;
    }
    // Reads the table itself, not the window's dataset, so it shows what was really stored. NULL
    // comes back as an empty string.
    QString t32(int key) {
        return h.conn()
            .scalar(QStringLiteral("SELECT T32LOGI FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                    {key})
            .toString();
    }
    // The directory is made first because QFile::copy creates none.
    void installTemplate(const QString& file) {
        QDir().mkpath(h.t.folder() + QStringLiteral("/Report_V"));
        QFile::copy(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V/") + file,
                    h.t.folder() + QStringLiteral("/Report_V/") + file);
    }
    MessageRecorder messages;
};

TEST_F(SlipList, TheSearchLeavesOutMoneyRowsAndUnfinishedSlips) {
    struct Case {
        // This is the search's own numbering, not the number given to addSlip: sales are added
        // with 5 and found with 1, quotations are added with 7 and found with 5. So 6 finds
        // nothing, although slip 19 was added with 6.
        int kind;
        // Blanks around the text must not count: " abc " still finds "xxabcxx", which has none.
        const char* memo;
        QList<int> expected;  // by customer name (가나상사 before 다라상회), then key
    } cases[] = {
        {0, "", {10, 12, 11, 13, 14, 19}},
        {1, "", {10, 11}},
        {3, "", {12}},
        {5, "", {13, 14}},  // both spellings of a quotation
        {0, " abc ", {11, 19}},
        {1, "abc", {11}},
        {6, "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys(sl::search(h.conn(), kToday, kToday, c.kind, QString::fromUtf8(c.memo))),
                  c.expected)
            << c.kind << " " << c.memo;
    // Both ends of the range are included. Slip 18 comes before 10 in spite of its higher key,
    // because its date is earlier.
    EXPECT_EQ(keys(sl::search(h.conn(), kToday.addDays(-1), kToday, 1, QString())),
              (QList<int>{18, 10, 11}));
    // A memo is a value, never part of the statement.
    EXPECT_TRUE(sl::search(h.conn(), kToday, kToday, 0, QStringLiteral("') OR (1=1")).rows.empty());
}

TEST_F(SlipList, HalfPagesOfTheBatchPrintCountAllLinesAndTakeStoredAmounts) {
    for (int n = 3; n <= 12; ++n)
        h.conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                        "PANMAE_NO, S_JAEPUM_NAME, S_GUGAEK, SURANG, DANGA, "
                                        "PANMAEPAY, SB_GONG_PAY, SB_VAT__PAY, SB_JP_DANGA_MC) "
                                        "VALUES (?, 10, ?, '품목', ?, 2, 100, 200, 182, 18, 7)"),
                         {500 + n, n, n == 3 ? QStringLiteral(".") : QStringLiteral("10mm")});
    const auto slip = sales::loadSlipPrintData(h.conn(), 10);
    ASSERT_TRUE(slip);
    // Twelve lines fit on one page of 13 rows but need two pages of 11. The total is 23 both
    // times, so the last page sums the whole slip and not just the one line left for it.
    struct Case {
        int rows;
        int pages;
        QString lastHap;
    } cases[] = {{13, 1, QStringLiteral("23")}, {11, 2, QStringLiteral("23")}};
    for (const Case& c : cases) {
        db::Dataset titles(nullptr, QStringLiteral("kbmMemTable1"));
        db::Dataset lines(nullptr, QStringLiteral("kbmMemTable2"));
        // The tables have no connection, so they get their columns here, with no rows, before
        // fillHalfPage fills them.
        titles.setRows(printTableColumns(QStringLiteral("kbmMemTable1")), {});
        lines.setRows(printTableColumns(QStringLiteral("kbmMemTable2")), {});
        sales::fillHalfPage(*slip, c.rows, titles, lines, sales::HalfPageStyle::SlipList);
        // Pages are padded to their full height: 13 rows for one page, 2 × 11 = 22 for two. Each
        // page also has two title rows.
        EXPECT_EQ(lines.rowCount(), c.rows * c.pages);
        EXPECT_EQ(titles.rowCount(), 2 * c.pages);
        titles.last();
        EXPECT_EQ(titles.text(QStringLiteral("SURANG_HAP")), c.lastHap);  // 1 + 2 + 10 × 2
        EXPECT_TRUE(titles.text(QStringLiteral("TOP_S_1")).isEmpty());
        lines.moveTo(2);  // the line with the size "."
        EXPECT_TRUE(lines.text(QStringLiteral("GUGAEK")).isEmpty());
        EXPECT_TRUE(lines.text(QStringLiteral("JAEPUMNAME_GUGAEK")).isEmpty());
        lines.moveTo(3);
        EXPECT_EQ(lines.text(QStringLiteral("GUGAEK")), QStringLiteral("10mm"));
        EXPECT_EQ(lines.text(QStringLiteral("JAEPUMNAME_GUGAEK")), QStringLiteral("품목 10mm"));
        EXPECT_EQ(lines.number(QStringLiteral("Gong_PAY")), 182);
        EXPECT_EQ(lines.number(QStringLiteral("VAT_PAY")), 18);
        // Cost 7 times quantity 2.
        EXPECT_EQ(lines.number(QStringLiteral("SB_JP_DanGa_SM")), 14);
    }
}

TEST_F(SlipList, TheWindowMarksJumpsAndPrintsTheMarkedSalesOnly) {
    auto* hub = openHub(1);
    settings::setStatementPaper(settings::StatementPaper::Plain);
    installTemplate(QStringLiteral("Vimbo_명세21_2.fr3"));
    int printed = 0;
    bool failPrint = false;
    const QString pdf = h.t.folder() + QStringLiteral("/batch.pdf");
    // Stands in for the printer. A refused print returns false before the counter, so printed
    // counts successful prints only.
    preview::TMain_Print_Form::printFunction() = [&](const report::PreparedReport& r, bool dialog,
                                                     QWidget*) {
        EXPECT_FALSE(dialog);
        if (failPrint) return false;
        ++printed;
        return report::exportPdf(r, pdf);
    };
    // A direct print's "Yes" and older data's "Ok" show as printed too.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET T32LOGI = 'Yes' WHERE PANMAE_TOP_COUNT = 14"));
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET T32LOGI = 'Ok' WHERE PANMAE_TOP_COUNT = 19"));
    QStringList ticks;
    QList<int> listed, afterToggle;
    QString marksAll, marksNone, t32InList;
    int shown = 0;
    {
        // The driver must exist before the click on the hub, which opens the modal window. The
        // enclosing block ends it before the second driver is made.
        EachModal drive([&](QWidget* m) {
            auto* w = qobject_cast<ledgers::TPanMae_TopList_Form*>(m);
            ASSERT_TRUE(w);
            db::Dataset& d = *w->JibGae_Query1_2;
            listed = keys(d);
            for (int r = 0; r < d.rowCount(); ++r) {
                QString text = d.text(QStringLiteral("T32LOGI"));
                // The cell text is passed by reference, so the grid can replace the stored value
                // with a tick.
                w->DBGridEh1->getCellText(r, QStringLiteral("T32LOGI"), text);
                ticks << text;
            }
            // One character for each row, in list order.
            auto marks = [&] {
                QString s;
                const int c = d.fieldIndex(sl::kMarkColumn);
                for (int r = 0; r < d.rowCount(); ++r) s += sl::marked(d.valueAt(r, c)) ? '1' : '0';
                return s;
            };
            w->RzBitBtn1Click();
            marksAll = marks();
            w->RzBitBtn2Click();
            marksNone = marks();
            // Marked: the two sales of today, the collection and a quotation.
            for (int key : {10, 11, 12, 13}) {
                // The double click toggles the mark of the current row, so the row is located
                // first.
                d.locate(QStringLiteral("PANMAE_TOP_COUNT"), key);
                w->DBGridEh1DblClick();
            }
            d.locate(QStringLiteral("PANMAE_TOP_COUNT"), 13);
            w->DBGridEh1DblClick();  // and unmarked again
            // The marks have to survive a failed print, since the second click prints the same
            // slips without marking them again.
            failPrint = true;
            w->RzBitBtn4Click();
            EXPECT_EQ(t32(10), QString());  // a failed print marks nothing
            failPrint = false;
            w->RzBitBtn4Click();
            t32InList = d.text(QStringLiteral("T32LOGI"));
            // The jump: a recent slip of another customer closes the list.
            d.locate(QStringLiteral("PANMAE_TOP_COUNT"), 11);
            w->RzBitBtn3Click();
        });
        hub->btTopListClick();
        shown = drive.shown;
    }
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
    EXPECT_EQ(listed, (QList<int>{10, 12, 11, 13, 14, 19}));
    EXPECT_EQ(ticks, (QStringList{"", "", "", "", "√", "√"}));
    EXPECT_EQ(marksAll, QStringLiteral("111111"));
    EXPECT_EQ(marksNone, QStringLiteral("000000"));
    // Slips 10 and 11. Slip 12 was marked too but is a collection, and 13 had lost its mark.
    EXPECT_EQ(printed, 2);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_EQ(t32(10), QStringLiteral("1"));
    EXPECT_EQ(t32(11), QStringLiteral("1"));
    EXPECT_NE(t32(12), QStringLiteral("1"));
    EXPECT_NE(t32(13), QStringLiteral("1"));
    EXPECT_EQ(h.ds("Go_Query1").integer(QStringLiteral("GOGAEKCOUNT")), 3);
    EXPECT_EQ(h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT")), 11);
    EXPECT_EQ(shown, 1);  // the window closed itself on the jump

    // Reopened: no marks; an old slip of a customer with many slips is out of reach.
    for (int k = 0; k < 120; ++k)
        h.addSlip(1000 + k, 1, 3, QStringLiteral("수 금"), QDate(2024, 4, 2).addDays(k % 40));
    h.addSlip(999, 1, 5, QStringLiteral("판 매"), QDate(2024, 4, 1));
    QString marksAgain;
    EachModal again([&](QWidget* m) {
        auto* w = qobject_cast<ledgers::TPanMae_TopList_Form*>(m);
        ASSERT_TRUE(w);
        db::Dataset& d = *w->JibGae_Query1_2;
        const int c = d.fieldIndex(sl::kMarkColumn);
        for (int r = 0; r < d.rowCount(); ++r)
            marksAgain += sl::marked(d.valueAt(r, c)) ? '1' : '0';
        // Narrows the list to the day of slip 999, so that the jump aims at a slip out of reach.
        w->DateEdit1->setDate(QDate(2024, 4, 1));
        w->DateEdit2->setDate(QDate(2024, 4, 1));
        w->RzBitBtn50Click();
        w->RzBitBtn3Click();
        EXPECT_TRUE(w->isVisible());
        // The refused jump left the window open, so the test sends it the key itself.
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(w, &f12);
    });
    messages.messages.clear();
    hub->btTopListClick();
    EXPECT_EQ(marksAgain, QStringLiteral("000000"));
    // value(0) gives an empty string if nothing was recorded, so a missing message fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(messages.messages.value(0),
              QStringLiteral("[자료범위] 전표는 최대 50개까지 보여줌니다, 자료집계부분을 "
                             "이용하시기 바랍니다."));
}

}  // namespace
}  // namespace vimbo::test
