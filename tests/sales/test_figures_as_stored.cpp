// What a slip save computes (the receivable and payment sums, the lines'
// dates, the interior deposit's balance) comes from the slip as stored when
// the save runs, never from the copy an editor read before another PC
// changed it: an editor is opened, the other PC (a second attachment)
// collects on the slip or moves it to another day, and then the clerk's
// command in the editor saves.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>

#include "core/money/balance.h"
#include "core/money/purchasetotals.h"
#include "core/slips/headersave.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "ledgers/collection.h"
#include "purchases/windows/geuninhangform.h"
#include "purchases/windows/registerpurchases.h"
#include "sale_fixture.h"
#include "support/balancerecount.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

namespace newslip = customers::newslip;
namespace col = ledgers::collection;

constexpr double kCash = 400, kDc = 100;
const QDate kOpened(2024, 5, 10), kMoved(2024, 5, 14);

void retype(QLineEdit* w, const QString& text) {
    ASSERT_TRUE(w);
    test::retype(w, text);
}

template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

enum class Other { Collects, MovesTheDay };
enum class Clerk { VatBox, CloseAfterMemo, AddsALine };

class FiguresAsStored : public test::SalesDb {
  protected:
    void SetUp() override {
        test::SalesDb::SetUp();
        purchases::registerPurchaseWindows();
        other = h.t.secondConnection();
    }

    QVariant top(int key, const char* column) {
        return h.conn().scalar(
            QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?").arg(column),
            {key});
    }
    double number(int key, const char* column) { return top(key, column).toDouble(); }

    // A slip of its own customer with two lines (1,500 in all, tax free),
    // its totals and the customer's balance walked.
    void addSlip(int customer, int key, bool purchase) {
        h.addCustomer(customer, QStringLiteral("거래처%1").arg(customer));
        h.addSlip(key, customer, purchase ? 6 : 5,
                  purchase ? QStringLiteral("구 매") : QStringLiteral("판 매"), kOpened);
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET TOPGITAS3 = '면세', GITANAME2 = '처음 메모' "
                           "WHERE PANMAE_TOP_COUNT = ?"),
            {key});
        if (purchase)
            money::computePurchaseTotals(h.conn(), key);
        else
            money::computeSaleTotals(h.conn(), key);
        money::recomputeCustomerBalance(h.conn(), customer);
    }

    // The editor over the slip, as the customer window opens it.
    std::unique_ptr<QWidget> openEditor(int customer, int key, bool purchase) {
        h.chooseCustomer(customer);
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        customers::hub::reloadLines(h.dm());
        std::unique_ptr<QWidget> e(
            openWindow(purchase ? newslip::kPurchaseEditor : newslip::kSaleEditor));
        if (e) {
            e->show();
            test::settle();
        }
        return e;
    }

    void otherPc(Other what, int key, bool purchase) {
        if (what == Other::MovesTheDay) {
            ASSERT_TRUE(slips::saveSlipHeaderChanges(
                *other, key, {{QStringLiteral("PANMAEDATE"), QDateTime(kMoved, QTime())}}, key));
            return;
        }
        // Cash 400 and a discount of 100, as its collection dialog saves them.
        col::CloseInput in;
        in.headerKey = key;
        in.mode = col::Mode::Settlement;
        (purchase ? in.amounts.p : in.amounts.c) = {kCash, 0, 0, kDc};
        in.account = QStringLiteral("*금고(현금)");
        EXPECT_EQ(col::close(*other, in).outcome, col::Outcome::Saved);
    }

    void clerk(Clerk what, QWidget* e) {
        switch (what) {
            case Clerk::VatBox:
                child<QRadioButton>(e, "RzComboBox1_1")->click();  // 세별도
                break;
            case Clerk::CloseAfterMemo:
                retype(child<QLineEdit>(e, "RzDBEdit3"), QStringLiteral("닫으며 쓴 메모"));
                e->close();
                break;
            case Clerk::AddsALine:
                child<QLineEdit>(e, "RzEdit2")->setText(QStringLiteral("배"));
                child<QLineEdit>(e, "CurrencyEdit3")->setText(QStringLiteral("2"));
                child<QLineEdit>(e, "CurrencyEdit2")->setText(QStringLiteral("300"));
                child<QLineEdit>(e, "CurrencyEdit4")->setText(QStringLiteral("600"));
                child<QPushButton>(e, "RzBitBtn1")->click();
                break;
        }
        test::settle();
    }

    test::MessageRecorder rec;
    std::unique_ptr<db::Connection> other;
};

}  // namespace

TEST_F(FiguresAsStored, EveryEditorPathComputesFromTheSlipAsStored) {
    const struct Case {
        const char* what;
        bool purchase;
        Other other;
        Clerk clerk;
    } cases[] = {
        {"sale, collected elsewhere, then the VAT box", false, Other::Collects, Clerk::VatBox},
        {"sale, collected elsewhere, then a memo and the close", false, Other::Collects,
         Clerk::CloseAfterMemo},
        {"sale, collected elsewhere, then a line added", false, Other::Collects, Clerk::AddsALine},
        {"purchase, paid elsewhere, then a memo and the close", true, Other::Collects,
         Clerk::CloseAfterMemo},
        {"purchase, paid elsewhere, then the VAT box", true, Other::Collects, Clerk::VatBox},
        {"purchase, paid elsewhere, then a line added", true, Other::Collects, Clerk::AddsALine},
        {"sale, moved elsewhere, then a line added", false, Other::MovesTheDay, Clerk::AddsALine},
        {"sale, moved elsewhere, then a memo and the close", false, Other::MovesTheDay,
         Clerk::CloseAfterMemo},
        {"sale, moved elsewhere, then the VAT box", false, Other::MovesTheDay, Clerk::VatBox},
        {"purchase, moved elsewhere, then a memo and the close", true, Other::MovesTheDay,
         Clerk::CloseAfterMemo},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int customer = 10 + n, key = 100 + n;
        ++n;
        addSlip(customer, key, c.purchase);
        std::unique_ptr<QWidget> e = openEditor(customer, key, c.purchase);
        ASSERT_TRUE(e);
        otherPc(c.other, key, c.purchase);
        clerk(c.clerk, e.get());
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
        rec.messages.clear();

        const double total = number(key, "PANMAEPAY");
        if (c.other == Other::Collects) {
            // The other PC's collection stands, and what is owed counts it.
            if (c.purchase) {
                EXPECT_EQ(number(key, "MAEIB_MISU_PAY"), kCash);
                EXPECT_EQ(number(key, "MISUPAY"), kCash + kDc - total);
                EXPECT_EQ(number(key, "TOP_MAEIB_MISU_PAY"), total - kCash - kDc);
            } else {
                EXPECT_EQ(number(key, "IBGUM_PAY1"), kCash);
                EXPECT_EQ(number(key, "MISUPAY"), total - kCash - kDc);
                EXPECT_EQ(number(key, "TOP_PANMAE_MISU_PAY"), total - kCash - kDc);
            }
            EXPECT_EQ(number(key, "DCPAY"), kDc);
        } else {
            // Every line is on the day the slip is stored on.
            EXPECT_EQ(top(key, "PANMAEDATE").toDate(), kMoved);
            const db::QueryResult lines =
                h.conn().select(QStringLiteral("SELECT PANMAE_COUNT, PANMAEDATE FROM PANMAE WHERE "
                                               "PANMAE_TOP_COUNT = ?"),
                                {key});
            EXPECT_EQ(lines.rows.size(), c.clerk == Clerk::AddsALine ? 3u : 2u);
            for (const db::Row& line : lines.rows)
                EXPECT_EQ(line[1].toDate(), kMoved) << "line " << line[0].toInt();
        }
        // A line save leaves the customer's walk to the list that shows it.
        if (c.clerk == Clerk::AddsALine) money::recomputeCustomerBalance(h.conn(), customer);
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE "
                                             "GOGAEKCOUNT = ?"),
                              {customer})
                      .toDouble(),
                  number(key, "MISUPAY"));
        test::expectRecount(h.conn(), customer, false);
        if (e->isVisible()) e->close();
        EXPECT_FALSE(e->isVisible());
    }
}

// The deposit dialog's balance: from the quotation's total and the figure
// the clerk left alone as stored when the dialog saves, not as it opened.
TEST_F(FiguresAsStored, TheDepositDialogsBalanceComesFromTheSlipAsStored) {
    h.addSlip(200, 1, 9, QStringLiteral("견적2"), kOpened);
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAEPAY = 1200000, NMONEY = 300000, DCPAY = 0, "
                       "IBGUM_PAY1 = 900000 WHERE PANMAE_TOP_COUNT = 200"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 200));
    {
        purchases::TGeun_IN_Hang_Form dialog;
        dialog.show();
        // Another PC adds to the quotation and takes a larger deposit.
        other->execute(
            QStringLiteral("UPDATE PANMAETOP SET PANMAEPAY = 1500000, NMONEY = "
                           "500000 WHERE PANMAE_TOP_COUNT = 200"));
        retype(dialog.CurrencyEdit_DC, QStringLiteral("20000"));
        dialog.RzBitBtn1Click();
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(number(200, "NMONEY"), 500000);
    EXPECT_EQ(number(200, "DCPAY"), 20000);
    EXPECT_EQ(number(200, "IBGUM_PAY1"), 1500000 - 500000 - 20000);

    // Opened and closed untouched: the stored balance stays as it is, even
    // when the total has changed since.
    other->execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAEPAY = 1600000 WHERE PANMAE_TOP_COUNT = 200"));
    h.ds("PanTop_Query1").refreshRow();
    {
        purchases::TGeun_IN_Hang_Form dialog;
        dialog.show();
        dialog.close();
    }
    EXPECT_EQ(number(200, "IBGUM_PAY1"), 980000);
}
