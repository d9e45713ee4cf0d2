// The daily ledger: each account's day summed from the slips, the trade page's
// totals with both spellings of the invoice kinds, and the window docked in
// the main window from the start screen with its pages, prints and exports.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "core/session.h"
#include "core/ui/gridexcel.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowregistry.h"
#include "ledgers/dailyledger.h"
#include "ledgers/windows/dailyledgerform.h"
#include "ledgers/windows/registerledgers.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
namespace dl = vimbo::ledgers::daily;

namespace {

// All dates in the tests hang off this one, so shifting it moves the carried-forward, same-day and
// next-day rows together. The window's own date is compared with it too.
const QDate kDay(2025, 3, 5);
const QString kCash = QStringLiteral("*금고(현금)");

// Both tests start from the same slips: SetUp runs before each, on a newly constructed fixture.
// The expected figures below are sums over these rows, so adding or changing one means reworking
// the totals, the row counts and the window's labels.
class DailyLedger : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureApp("daily_ledger");
        ledgers::registerLedgerWindows();
        // 국민은행: 100,000 brought forward, 30,000 in and 50,000 out on the day.
        money(1, "수 입", kDay.addDays(-10), u("국민은행"), "111", 120000, 0);
        money(2, "지 출", kDay.addDays(-3), u("국민은행"), "111", 0, 20000);
        money(3, "수 입", kDay, u("국민은행"), "111", 30000, 0, u("가나상사"));
        // This 40,000 and the 10,000 of slip 9 make up the bank's 50,000 out.
        money(4, "지 출", kDay, u("국민은행"), "111", 0, 40000);
        // A transfer from the cash box to the bank on the day.
        money(5, "지 출", kDay, kCash, "*사무실내 현금", 0, 10000);
        money(6, "수 입", kDay.addDays(1), kCash, "*사무실내 현금", 999, 0);  // tomorrow
        // The amount is zero, so this sale raises the trade count without touching the sales
        // total. It also carries the cash box's names without being a money row, so the cash box
        // must still list one row for the day.
        slip(7, "판 매", kDay, 0, kCash, "*사무실내 현금");  // names the cash box only
        money(8, "수 입", kDay.addDays(-100), u("신한은행"), "222", 0, 0);  // all zero: dropped
        money(9, "지 출", kDay, u("국민은행"), "111", 0, 10000);  // the transfer's other side
        // Trade slips of the day.
        slip(20, "판 매", kDay, 10000);
        // Sales and purchases carry mark "0" here and still count. The mark decides only for the
        // invoice kinds.
        slip(21, "구 매", kDay, 7000);
        // Invoice rows, issued ("1"); one taken back counts nowhere.
        slip(22, "매출세금", kDay, 2200, {}, "", "1");
        slip(23, "매출전자", kDay, 1100, {}, "", "1");
        slip(24, "전자매출", kDay, 3300, {}, "", "1");
        slip(25, "매입세금", kDay, 500, {}, "", "1");
        slip(28, "매출전자", kDay, 440000, {}, "", "0");
        // Neither a quotation nor the previous day's sale may reach the day's trade figures. Their
        // odd amounts would show up at once in a wrong total.
        slip(26, "견적서", kDay, 99999);
        slip(27, "판 매", kDay.addDays(-1), 88888);
        // Headers still being written, as an editor or the collection dialog
        // open when the server was lost leaves them: in no page and no total.
        slip(30, "구 매", kDay, 0);
        slip(31, "판 매", kDay, 5000);
        money(32, "수 입", kDay, u("국민은행"), "111", 0, 0);
        money(33, "수 입", kDay, u("농협"), "333", 500, 0);
        // This runs after the inserts because the helpers never fill PANMAENAME. Each row would
        // spoil a different figure if it leaked in: 31 would lift sales from 10,000 to 15,000, 32
        // would give the bank a fourth row, and 33 would add a third account.
        db.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET PANMAENAME = '전표작성중..' WHERE "
                           "PANMAE_TOP_COUNT BETWEEN 30 AND 33"));
    }

    static QString u(const char* s) { return QString::fromUtf8(s); }

    // Writes a money row: JUNPU_GUBUN is 1, the kind goes into SUIB_JICHUL_GUBUN_S and the amounts
    // into the separate in and out columns. An account is identified by bank and no together, the
    // same pair moneyRows takes.
    void money(int key, const char* kind, const QDate& day, const QString& bank, const char* no,
               double in, double out, const QString& customer = {}) {
        db.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "SUIB_JICHUL_GUBUN_S, PANMAEDATE, BANK_NAME_S1, BANK_NAME_S2, "
                           "IBGUM_PAY1, MAEIB_MISU_PAY, TOP_GOGAEKNAME) "
                           "VALUES (?, 0, 1, ?, ?, ?, ?, ?, ?, ?)"),
            {key, u(kind), day, bank, u(no), in, out, customer});
    }
    // Writes a trade row: JUNPU_GUBUN is 5, the kind goes into JUNPU_GUBUN_S and the single amount
    // into PANMAEPAY. The mark lands in SAEGUM_PRINT, which the second test also reads as a tick
    // in the list.
    void slip(int key, const char* kind, const QDate& day, double amount, const QString& bank = {},
              const char* no = "", const char* mark = "0") {
        db.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAEPAY, BANK_NAME_S1, BANK_NAME_S2, "
                           "SAEGUM_PRINT) VALUES (?, 1, 5, ?, ?, ?, ?, ?, ?)"),
            {key, u(kind), day, amount, bank, u(no), u(mark)});
    }

    test::TestDb db;
    test::MessageRecorder rec;
};

TEST_F(DailyLedger, EachAccountsDayAndTheTradeTotals) {
    const std::vector<dl::AccountDay> a = dl::accounts(db.conn(), kDay);
    // Stops the test on a wrong size, since the lines below index a[0], a[1] and the two-entry
    // table.
    ASSERT_EQ(a.size(), 2u);  // 신한은행 had nothing but zeros
    EXPECT_EQ(a[0].name, kCash);
    EXPECT_EQ(a[1].name, u("국민은행"));
    // For the bank, 120,000 - 20,000 gives 100,000 before. Then 30,000 in less 50,000 out is
    // -20,000, closing at 80,000. The cash box starts from nothing and closes at -10,000, so a
    // negative balance is kept as it is.
    struct Case {
        double before, in, out, diff, closing;
    } expected[] = {{0, 0, 10000, -10000, -10000}, {100000, 30000, 50000, -20000, 80000}};
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].before, expected[i].before) << i;
        EXPECT_EQ(a[i].in, expected[i].in) << i;
        EXPECT_EQ(a[i].out, expected[i].out) << i;
        EXPECT_EQ(a[i].difference(), expected[i].diff) << i;
        EXPECT_EQ(a[i].closing(), expected[i].closing) << i;
    }
    const dl::Totals t = dl::totals(a);
    EXPECT_EQ(t.out, 60000);  // the transfer counts on both accounts
    // -10,000 from the cash box plus 80,000 from the bank.
    EXPECT_EQ(t.closing, 70000);
    EXPECT_EQ(dl::totalText(t.closing), u(" 70,000 "));

    // A day without money rows keeps the cash box with its balance.
    const std::vector<dl::AccountDay> later = dl::accounts(db.conn(), kDay.addDays(30));
    ASSERT_EQ(later.size(), 2u);
    // The next day's 999 has joined the balance by now, giving -9,001.
    EXPECT_EQ(later[0].closing(), -10000 + 999);
    EXPECT_EQ(later[1].before, 80000);

    // Slips 3, 4 and 9. Slip 32 names the same account and day but is still being written.
    EXPECT_EQ(dl::moneyRows(db.conn(), kDay, u("국민은행"), u("111")).rows.size(), 3u);
    EXPECT_EQ(dl::moneyRows(db.conn(), kDay, kCash, u("*사무실내 현금")).rows.size(), 1u);
    // Without an account the call covers the whole day: the bank's three rows and the cash box's
    // one.
    EXPECT_EQ(dl::moneyRows(db.conn(), kDay).rows.size(), 4u);
    // An account named only by a header being written is not listed.
    for (const dl::AccountDay& day : dl::accounts(db.conn(), kDay)) EXPECT_NE(day.name, u("농협"));

    const db::QueryResult tradeRows = dl::tradeSlips(db.conn(), kDay);
    for (size_t r = 0; r < tradeRows.rows.size(); ++r)
        EXPECT_NE(tradeRows.value(r, QStringLiteral("PANMAENAME")).toString(), u("전표작성중.."));
    const dl::TradeTotals trade = dl::tradeTotals(tradeRows);
    EXPECT_EQ(trade.count, 7);  // sale, purchase, four invoices and the cash-box sale
    EXPECT_EQ(trade.sales, 10000);
    EXPECT_EQ(trade.purchases, 7000);
    EXPECT_EQ(trade.salesInvoices, 2200 + 1100 + 3300);
    EXPECT_EQ(trade.purchaseInvoices, 500);
}

TEST_F(DailyLedger, TheStartScreenDocksTheDayAndItsPrintsAndExportsWork) {
    // Print marks as the lists show them: any printed form ticks 거래인쇄,
    // the header's SAEGUM_PRINT "1" ticks 세금인쇄.
    db.conn().execute(u("UPDATE PANMAETOP SET T32LOGI = 'Yes', SAEGUM_PRINT = '1' "
                        "WHERE PANMAE_TOP_COUNT = 20"));
    // The marks are stored as "0" rather than left empty, so the blank cells expected below prove
    // that the value is read, not just its presence.
    db.conn().execute(u("UPDATE PANMAETOP SET T32LOGI = '0', SAEGUM_PRINT = '0' "
                        "WHERE PANMAE_TOP_COUNT = 21"));
    TMain_Form mf;
    mf.setWorkingDate(kDay.toString(QStringLiteral("yyyy-MM-dd")));
    mf.setUserName(u("관리자"));
    mf.setAdministrator(true);
    session().administrator = true;
    // The rights, user and date are set before finishSignIn and refreshAvailability, and the
    // button check below confirms that the ledger can be opened.
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.finishSignIn();
    mf.refreshAvailability();
    ASSERT_TRUE(mf.buttonNamed(QStringLiteral("RzBitBtn8"))->isEnabled());
    // The start screen choice has to be in the ini file before the timer handler is called by hand
    // below.
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("6"));
    mf.Form_StartForm_Timer1Timer();
    auto* w = qobject_cast<ledgers::TMain_ILIL_Form*>(mf.subScreen());
    ASSERT_TRUE(w);
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_ILIL1_Form"));
    EXPECT_EQ(w->DateEdit1->date(), kDay);
    EXPECT_EQ(w->KM_Bank_Q->rowCount(), 2);
    EXPECT_EQ(w->L_Closing->text(), u(" 70,000 "));
    EXPECT_EQ(w->L_Bank->text(), kCash);
    EXPECT_EQ(w->ILIL_Q1->rowCount(), 1);
    // The cash box is the current account after opening, so this moves to the second one. Its
    // labels and slip list must follow without a reload.
    w->KM_Bank_Q->moveTo(1);  // moving lists that account's rows
    EXPECT_EQ(w->L_Bank->text(), u("국민은행"));
    EXPECT_EQ(w->L_BankClosing->text(), u(" 80,000 "));
    EXPECT_EQ(w->ILIL_Q1->rowCount(), 3);
    w->RzPageControl1->setCurrentIndex(1);
    EXPECT_EQ(w->L_Sales->text(), u(" 10,000 "));
    EXPECT_EQ(w->L_SalesTax->text(), u(" 6,600 "));
    EXPECT_EQ(w->L_Count->text(), u(" 7 "));
    {
        struct Case {
            int slip;
            const char* field;
            const char* shown;
        } cases[] = {{20, "T32LOGI", "√"},      {20, "SAEGUM_PRINT", "√"},
                     {21, "T32LOGI", ""},       {21, "SAEGUM_PRINT", ""}};
        db::Dataset& d = *w->ILIL_Q2;
        const int title = w->TOP_dbgd->columnOf(QStringLiteral("SAEGUM_PRINT"));
        ASSERT_GE(title, 0);
        EXPECT_EQ(w->TOP_dbgd->view()->model()->headerData(title, Qt::Horizontal).toString(),
                  u("세금인쇄"));
        for (const Case& c : cases) {
            // A linear search by slip key, so the check doesn't depend on the list's sort order.
            // If the slip is missing, row ends equal to rowCount and the assertion below stops the
            // test before an invalid row is read.
            int row = 0;
            while (row < d.rowCount() &&
                   d.valueAt(row, d.fieldIndex(u("PANMAE_TOP_COUNT"))).toInt() != c.slip)
                ++row;
            ASSERT_LT(row, d.rowCount()) << c.slip;
            const QString field = QString::fromLatin1(c.field);
            // The grid's text handler receives the plain display text and may replace it, so the
            // mark is compared only after getCellText.
            QString text = d.displayTextAt(row, d.fieldIndex(field));
            w->TOP_dbgd->getCellText(row, field, text);
            EXPECT_EQ(text, u(c.shown)) << c.slip << " " << c.field;
        }
    }

    // Prints: each template renders with the account names.
    QDir().mkpath(ProgramFolder::sub(QStringLiteral("Report_V")));
    for (const QString& f : QDir(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V"))
                                .entryList({QStringLiteral("A_일일_*.fr3")}))
        QFile::copy(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V/") + f,
                    ProgramFolder::sub(QStringLiteral("Report_V")) + f);
    const QString pdf = ProgramFolder::path() + QStringLiteral("daily.pdf");
    // Replaces the printer with a PDF export. The lambda refers to the local pdf path, so the
    // function is cleared again after the loop.
    preview::TMain_Print_Form::printFunction() =
        [&](const report::PreparedReport& r, bool, QWidget*) { return report::exportPdf(r, pdf); };
    for (QAction* a : w->PopupMenu4->actions()) {
        // Removes the previous print's file, so an action that prints nothing can't pass on old
        // output.
        QFile::remove(pdf);
        // Set up before the trigger, because the preview is handled while trigger is still
        // running. A failed assertion in here leaves only the lambda, not the test.
        test::WhenModal print([](QWidget* m) {
            auto* p = qobject_cast<preview::TMain_Print_Form*>(m);
            ASSERT_TRUE(p);
            p->RzBitBtn1Click();
            p->close();
        });
        a->trigger();
        // Needs the pdftotext program on the path. Without it the text is empty and the check
        // below fails.
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        text.waitForFinished(30000);
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // The action carrying 305 is checked for the customer of slip 3, the others for the bank's
        // name.
        EXPECT_TRUE(printed.contains(a->data().toInt() == 305 ? u("가나상사") : u("국민은행")))
            << a->text().toStdString() << printed.toStdString();
        // The bank was selected before the first print, yet the account list must stand at record
        // 0 after each one.
        EXPECT_EQ(w->KM_Bank_Q->recNo(), 0);
    }
    preview::TMain_Print_Form::printFunction() = nullptr;

    // Exports: each item gives a workbook; a day without slips refuses the third.
    QTemporaryDir out;
    ui::setExcelFolder(out.path());
    QStringList opened;
    // Records the path instead of opening the workbook, and returns true as a successful open
    // would.
    mainFormServices().openFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    for (QAction* a : w->PopupMenu1->actions()) a->trigger();
    EXPECT_EQ(opened.size(), 3);
    w->DateEdit1->setDate(kDay.addDays(30));
    w->RzBitBtn50Click();
    w->PopupMenu1->actions().at(2)->trigger();
    // As the first recorded message, this also shows that nothing earlier in the test raised one.
    EXPECT_EQ(rec.messages.value(0), u("[ 자료없음 ] 자료가 없습니다..."));
    EXPECT_EQ(w->RzPageControl1->currentIndex(), 1);
    mainFormServices().openFile = nullptr;
    ui::setExcelFolder(QString());

    // "당일" takes the computer's date, not the working date.
    w->RzBitBtn96Click();
    EXPECT_EQ(w->DateEdit1->date(), QDate::currentDate());
    w->RzBitBtn46->click();
    // Lets events queued by the close button run before the main window is checked. The ledger
    // pointer w isn't used after this.
    QCoreApplication::processEvents();
    EXPECT_EQ(mf.subScreen(), nullptr);
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
}

}  // namespace
