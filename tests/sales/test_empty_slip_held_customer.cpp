// The customer window's new-slip commands opened and closed with nothing
// typed while another PC holds the customer's row: every editor and the
// collection dialog close at the first press, without a wait or a box, and
// leave no header, no walk mark or place, and the customer's row untouched.
#include <QApplication>
#include <QKeyEvent>

#include "core/db/fbconnection.h"
#include "core/db/savewait.h"
#include "core/money/balance.h"
#include "ledgers/windows/registerledgers.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/sale_fixture.h"
#include "support/testdb.h"

namespace vimbo::test {
namespace {

namespace newslip = customers::newslip;
using Hub = customers::TMain_GoGaek_Form;

enum class Way { Esc, F12, TitleBar };

void pressInside(QWidget* window, int key) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* to = focus && window->isAncestorOf(focus) ? focus : window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
}

class EmptySlipHeldCustomer : public SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        purchases::registerPurchaseWindows();
        ledgers::registerLedgerWindows();
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 5000 WHERE TABLE_NAME = 'PANMAETOP'"));
        h.conn().execute(QStringLiteral(
            "INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, BANK_NO, H_COUNT) "
            "VALUES (1, '*금고(현금)', '*사무실내 현금', 1, 1)"));
        // A sale before, walked: the customer owes 5,000.
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, MISUPAY) "
                           "VALUES (100, 1, 5, '판 매', '2024-05-01', '거래', 5000)"));
        money::walkCustomerBalance(h.conn(), 1);
        // A close that waits gives up soon instead of after a minute.
        db::setSaveWaitLimitMs(3000);
    }
    void TearDown() override {
        db::setSaveWaitHandler({});
        db::setSaveWaitLimitMs(0);
        unregisterWindow(newslip::kCollectionWindow);
        SalesDb::TearDown();
    }

    // What is committed of the customer's row: its receivable and its
    // version, which any write or lock committed since changes.
    std::string customerRow() {
        const db::QueryResult r = h.conn().select(QStringLiteral(
            "SELECT TOTALMISUPAY, RDB$RECORD_VERSION FROM GOGAEK WHERE GOGAEKCOUNT = 1"));
        return QStringLiteral("%1 won, version %2")
            .arg(r.rows.at(0)[0].toString(), r.rows.at(0)[1].toString())
            .toStdString();
    }
    int count(const char* sql) { return h.conn().scalar(QString::fromUtf8(sql)).toInt(); }

    MessageRecorder messages;
};

TEST_F(EmptySlipHeldCustomer, EveryNewSlipWindowClosesAtOnceAndLeavesNothing) {
    struct Case {
        const char* name;
        void (Hub::*command)();
        Way way;
        bool due;  // another slip of the customer is due for a walk
    } cases[] = {
        {"sale Esc", &Hub::RzBitBtn38Click, Way::Esc, false},
        {"sale F12", &Hub::RzBitBtn38Click, Way::F12, true},
        {"sale title bar", &Hub::RzBitBtn38Click, Way::TitleBar, false},
        {"purchase Esc", &Hub::RzBitBtn18Click, Way::Esc, true},
        {"purchase title bar", &Hub::RzBitBtn18Click, Way::TitleBar, false},
        {"quotation Esc", &Hub::RzBitBtn29Click, Way::Esc, false},
        {"quotation F12", &Hub::RzBitBtn29Click, Way::F12, true},
        {"interior quotation title bar", &Hub::bt_JaeJuClick, Way::TitleBar, false},
        {"collection Esc", &Hub::RzBitBtn10Click, Way::Esc, false},
        {"collection Esc, a slip due", &Hub::RzBitBtn10Click, Way::Esc, true},
        {"collection F12", &Hub::RzBitBtn10Click, Way::F12, false},
        {"collection title bar", &Hub::RzBitBtn10Click, Way::TitleBar, true},
    };
    Hub* hub = openHub(1);
    ASSERT_TRUE(hub);
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.due)
            // Written by an older program: marked due, walked by no one yet.
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                               "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, MISUPAY) "
                               "VALUES (200, 1, 5, '판 매', '2024-05-02', '거래', 700)"));
        const std::string before = customerRow();
        const int places = count("SELECT COUNT(*) FROM TOP_WALK_LEFT");
        // The other PC's save holds the customer's row until the test ends it.
        auto held = other->begin();
        other->execute(
            QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = 1 WHERE GOGAEKCOUNT = 1"), {},
            held.get());
        int waitSigns = 0;
        db::setSaveWaitHandler([&](db::SaveWait) { ++waitSigns; });
        messages.messages.clear();
        int shown = 0;
        bool closedAtOnce = false;
        {
            EachModal drive([&](QWidget* w) {
                ++shown;
                switch (c.way) {
                    case Way::Esc:
                        pressInside(w, Qt::Key_Escape);
                        break;
                    case Way::F12:
                        pressInside(w, Qt::Key_F12);
                        break;
                    case Way::TitleBar:
                        w->close();
                        break;
                }
                closedAtOnce = !w->isVisible();
                if (!w->isVisible()) return;
                // Kept open over the hold: the other PC's save ends, then it closes.
                held->rollback();
                w->close();
            });
            (hub->*c.command)();
        }
        db::setSaveWaitHandler({});
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(closedAtOnce);
        EXPECT_EQ(waitSigns, 0);
        EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
        EXPECT_EQ(newslip::slipChainMark(), newslip::kChainIdle);
        // No header, so no due mark of one; no place left for a walk.
        EXPECT_EQ(count("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT > 5000"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TOP_WALK_LEFT"), places);
        EXPECT_EQ(customerRow(), before);
        if (held->active()) held->rollback();
        EXPECT_EQ(customerRow(), before);
        // What the other slip left due is walked by whoever holds the customer next.
        EXPECT_EQ(money::balanceDue(h.conn(), 1), c.due);
        if (c.due) {
            h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 200"));
            money::walkCustomerBalance(h.conn(), 1);
        }
    }
}

}  // namespace
}  // namespace vimbo::test
