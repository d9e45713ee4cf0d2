// The balance list: the walk from the closing point, its edge cases and the
// customer window's two commands over a real database.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "ledger_fixture.h"
#include "core/slips/slips.h"
#include "ledgers/balancelist.h"
#include "ledgers/windows/hubcommands.h"
#include "ledgers/windows/registerledgers.h"
#include "ledgers/windows/toppmlistform.h"
#include "sales/sale_fixture.h"

namespace vimbo::test {
namespace {

namespace bl = ledgers::balancelist;

class BalanceList : public LedgerDb {
  protected:
    void SetUp() override {
        LedgerDb::SetUp();
        h.addCustomer(7, QStringLiteral("가나상사"));
    }
    // A slip of customer 7 with its effect on the balance.
    void slip(int key, int kind, const QDate& date, double misupay, double dc = 0,
              const QString& name = QStringLiteral("거래")) {
        // The other amounts follow from misupay and the kind. A receipt (kind 3) with misupay
        // -105000 and dc 5000 stores IBGUMPAY 105000 and IBGUM_PAY1 100000, the money without the
        // discount; a sale (kind 5) stores misupay as TOP_PANMAE_PAY as well.
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, MISUPAY, IBGUMPAY, DCPAY, "
                           "DCPAY_1, TOP_PANMAE_PAY, IBGUM_PAY1) VALUES (?, 7, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?)"),
            {key, kind, JunPu_GuBun_Code::text(kind), date, name, misupay,
             kind == 3 ? -misupay : 0.0, dc, dc, kind == 5 ? misupay : 0.0,
             kind == 3 ? -misupay - dc : 0.0});
    }
    bl::Walk sales() {
        // The start asked for lies before the test slips, so when a closing point is set it is the
        // point that moves the start of the walk.
        return bl::walk(h.conn(), 7, bl::Side::Sales, QDate(2000, 1, 1), QDate(2024, 5, 20));
    }
    static QList<int> keys(const bl::Walk& w) {
        QList<int> out;
        for (const db::Row& r : w.rows) out << r[0].toInt();
        return out;
    }
    // Reads one amount by its column name; -1 stands for a column the walk does not have.
    static double at(const bl::Walk& w, int row, const char* col) {
        for (size_t i = 0; i < w.columns.size(); ++i)
            if (w.columns[i].name == QLatin1String(col)) return w.rows.at(size_t(row))[i].toDouble();
        return -1;
    }
};

TEST_F(BalanceList, WalksFromTheClosingPoint) {
    slip(1, 5, {2024, 1, 10}, 50000);
    slip(2, 3, {2024, 2, 1}, -20000);
    slip(3, 5, {2024, 3, 5}, 10000);
    slip(4, 5, {2024, 3, 5}, 300000);
    slip(5, 3, {2024, 3, 9}, -105000, 5000);
    slip(6, 5, {2024, 4, 1}, 0, 0, QStringLiteral("전표작성중.."));
    slip(7, 7, {2024, 4, 2}, 0);  // a memo
    slip(8, 5, {2024, 3, 4}, 900);  // a later key on an earlier day

    // The walk goes by date and then by key: slip 8 of 4 March comes before slip 3 of 5 March, and
    // slips 3 and 4 share a day. The unfinished slip 6 and the memo 7 are left out. The first row
    // opens at 0 and the balance ends at 235,900.
    bl::Walk all = sales();
    EXPECT_EQ(all.from, QDate(2000, 1, 1));
    EXPECT_EQ(keys(all), (QList<int>{1, 2, 8, 3, 4, 5}));
    EXPECT_EQ(at(all, 0, "TOP_PM_TOPGITAN3"), 0);
    EXPECT_EQ(all.balance, 50000 - 20000 + 900 + 10000 + 300000 - 105000);

    // From now on only what comes after slip 3 in that order counts. Slip 8 has a larger key but
    // an earlier day and stays out; slip 4 has the same day and a larger key and stays in. The
    // balance starts again at 0, so the two rows end at 300,000 and 195,000.
    bl::setClosingPoint(h.conn(), 3);
    bl::Walk since = sales();
    EXPECT_EQ(since.from, QDate(2024, 3, 5));
    EXPECT_EQ(keys(since), (QList<int>{4, 5}));  // the point and smaller keys left out
    EXPECT_EQ(at(since, 0, "TOP_PM_T28N1"), 300000);
    EXPECT_EQ(at(since, 1, "TOP_PM_TOPGITAN3"), 300000);
    EXPECT_EQ(at(since, 1, "TOP_PM_T28N1"), 195000);
    EXPECT_EQ(since.discount, 5000);
    EXPECT_EQ(bl::footerText(since.balance), QStringLiteral(" 195,000 "));

    // A new closing point on another slip clears the old one.
    bl::setClosingPoint(h.conn(), 4);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT LIST(PANMAE_TOP_COUNT) FROM PANMAETOP WHERE "
                                         "TOP_MAGAM_COUNT = 1"))
                  .toString(),
              QStringLiteral("4"));
    EXPECT_EQ(keys(sales()), (QList<int>{5}));
}

TEST_F(BalanceList, WholeWonBeyondThirtyTwoBitsAndHalvesToEven) {
    slip(1, 5, {2024, 1, 1}, 1000000000);
    slip(2, 5, {2024, 1, 2}, 1000000000);
    slip(3, 5, {2024, 1, 3}, 1000000000);
    // The sum is above 2,147,483,647, the largest signed 32-bit value, so the balance has to be
    // carried in a wider type.
    EXPECT_EQ(sales().balance, Q_INT64_C(3000000000));
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
    slip(1, 5, {2024, 1, 1}, 100.5);
    slip(2, 5, {2024, 1, 2}, 101.5);
    slip(3, 5, {2024, 1, 3}, 0.4);
    // 100.5 counts as 100 and 101.5 as 102, so the third row opens at 202. Rounding halves up
    // would open the second row at 101.
    const bl::Walk w = sales();
    EXPECT_EQ(at(w, 1, "TOP_PM_TOPGITAN3"), 100);
    EXPECT_EQ(at(w, 2, "TOP_PM_TOPGITAN3"), 202);
}

TEST_F(BalanceList, PurchaseWalkDerivesThePayableForDisplay) {
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, "
        "PANMAENAME, TOP_MAEIB_PAY, MAEIB_MISU_PAY, DCPAY, DCPAY_2, MISUPAY) VALUES "
        "(1, 7, 6, '2024-01-01', '구매', 10000, 3000, 500, 500, 0)"));
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, "
        "PANMAENAME, NMONEY, NCACHE, BANGK, DCPAY, MISUPAY, IBGUMPAY) VALUES "
        "(2, 7, 4, '2024-01-02', '지급', 1000, 0, 500, 0, 1500, 1500)"));
    const bl::Walk w =
        bl::walk(h.conn(), 7, bl::Side::Purchases, QDate(2000, 1, 1), QDate(2024, 5, 20));
    ASSERT_EQ(w.rows.size(), 2u);
    // The payable shown is 10000 - 3000 - 500 = 6500, and it goes into the balance as a negative
    // amount. The payment of 1000 + 500 = 1500 then brings -6500 back to -5000.
    EXPECT_EQ(at(w, 0, "TOP_MAEIB_MISU_PAY"), 6500);
    EXPECT_EQ(at(w, 0, "MISUPAY"), -6500);
    EXPECT_EQ(at(w, 0, "TOP_MI_T28N1"), -6500);
    EXPECT_EQ(at(w, 1, "TOP_MAEIB_MISU_PAY"), -1500);
    EXPECT_EQ(at(w, 1, "TOP_MI_T28N1"), -5000);
    EXPECT_EQ(w.amount, 10000);
    EXPECT_EQ(w.discount, 500);
    // Display only: the stored row is untouched.
    EXPECT_EQ(top(1, "MISUPAY").toDouble(), 0);
}

class BalanceListWindow : public SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        ledgers::registerLedgerWindows();
    }
    MessageRecorder messages;
};

TEST_F(BalanceListWindow, TheHubCommandsOpenTheListAndSetTheClosingPoint) {
    auto* hub = openHub(1);
    ledgers::openBalanceList(*hub);  // no slips yet
    EXPECT_EQ(messages.messages.value(0), QStringLiteral("[ 자료없음 ] 자료가 없습니다..."));

    h.addSlip(10, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 1));
    h.addSlip(11, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2));
    // Slip 10 gets 10,000 and slip 11 gets 11,000. The customer is chosen again afterwards because
    // this SQL goes past the hub's own slip list.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET MISUPAY = 1000 * PANMAE_TOP_COUNT, "
                                    "TOP_PANMAE_PAY = 1000 * PANMAE_TOP_COUNT"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 10));
    auto* menu = hub->findChild<QMenu*>(QStringLiteral("PopupMenu_SaeGum"));
    ASSERT_TRUE(menu);
    auto* list = menu->findChild<QAction*>(QStringLiteral("N_TopPM_List"));
    auto* point = menu->findChild<QAction*>(QStringLiteral("N_Top_MaGam"));
    ASSERT_TRUE(list && point);
    EXPECT_EQ(list->text(), QStringLiteral("판매-누적잔액"));
    EXPECT_EQ(point->text(), QStringLiteral("전표-마감시점"));
    EXPECT_TRUE(list->isEnabled() && point->isEnabled());
    // The closing point goes on the hub's current slip, which is why slip 10 is located first; it
    // must still be current after the command.
    point->trigger();
    EXPECT_EQ(messages.messages.last(), QStringLiteral("본 전표부터 마감 시점으로 설정했습니다."));
    EXPECT_EQ(h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT")), 10);
    // Taken after the closing point is set, so the comparison at the end tells whether opening the
    // list altered a row.
    const QString stamps = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"))
                               .join('\n');
    int rows = -1;
    QString footer, title;
    bool frozen = false, readOnly = false;
    // The list runs as a modal window inside list->trigger(), so the values to check are copied
    // out here before F12 closes it.
    EachModal drive([&](QWidget* w) {
        auto* l = qobject_cast<ledgers::TTop_PM_List_fm*>(w);
        ASSERT_TRUE(l);
        title = l->windowTitle();
        rows = l->Q_1->rowCount();
        frozen = l->findChild<QTableView*>(QStringLiteral("DBGridEh1_Frozen")) != nullptr;
        // The dataset is detached from the database, and the start date is locked at 1 May, the
        // day of the closing slip.
        readOnly = l->Q_1->connection() == nullptr && !l->DateEdit1->isEnabled() &&
                   !l->RzBitBtn1->isEnabled() && l->DateEdit1->date() == QDate(2024, 5, 1);
        footer = l->Q_1->text(QStringLiteral("TOP_PM_T28N1"));
        QKeyEvent e(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(l, &e);
    });
    list->trigger();
    EXPECT_EQ(title, QStringLiteral("판매전표-누적잔액"));
    EXPECT_EQ(rows, 1);  // only the slip after the closing point
    // This is slip 11 alone; the 10,000 of the closing slip is not carried in.
    EXPECT_EQ(footer.toDouble(), 11000);
    EXPECT_TRUE(frozen);
    EXPECT_TRUE(readOnly);
    // Setting a closing point changes no audit stamp; the list writes nothing.
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")).join('\n'),
              stamps);
}

}  // namespace
}  // namespace vimbo::test
