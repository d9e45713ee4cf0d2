// The totals-by-customer window over sales whose editor never closed: its
// group rows, the current customer's slips and the receivables summary show
// the walk of what is committed, whichever of them the clerk looks at first,
// and write nothing (the program's writer writes it).
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>

#include "reports/shown_world.h"
#include "reports/totalsframe.h"
#include "reports/windows/jibgaegogaeknewform.h"

namespace vimbo::test {
namespace {

using Form = reports::TMain_JibGae_GoGaek_New_Form;

QString grouped(double v) { return QLocale(QLocale::English).toString(qint64(v)); }

class ShownReceivablesWindow : public ShownWorld {};

TEST_F(ShownReceivablesWindow, TheCustomerTotalsWindowShowsWalkedReceivables) {
    Form w;
    w.PanMae_DateEdit1->setDate(QDate(2024, 5, 1));
    w.PanMae_DateEdit2->setDate(QDate(2024, 5, 31));

    // The group rows and the selected customer's panel.
    unclosedRound();
    w.RzBitBtn89->click();
    db::Dataset& groups = *w.JibGae_Query1_1;
    db::Dataset& slips = *w.JibGae_Query1_2;
    auto* total = w.findChild<QLabel*>(QStringLiteral("RzDBLabel_JIB_TOP_TOTAL_JIB"));
    ASSERT_TRUE(total);
    for (int c : kCustomers) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(groups.locate(QStringLiteral("GOGAEKCOUNT"), c));
        EXPECT_EQ(groups.number(QStringLiteral("JIB_TOP_TOTAL_JIB")), expected[c]);
        EXPECT_TRUE(total->text().contains(grouped(expected[c]))) << total->text().toStdString();
        ASSERT_TRUE(slips.locate(QStringLiteral("PANMAE_TOP_COUNT"), newest[c]));
        EXPECT_EQ(slips.number(QStringLiteral("T28N1")), expected[c]);
        EXPECT_NE(stored(c), expected[c]);
    }

    // Sales left unclosed while the window stands: the slips the next
    // customer row opens count them.
    unclosedRound();
    ASSERT_TRUE(groups.locate(QStringLiteral("GOGAEKCOUNT"), kFirst));
    ASSERT_TRUE(slips.locate(QStringLiteral("PANMAE_TOP_COUNT"), newest[kFirst]));
    EXPECT_EQ(slips.number(QStringLiteral("T28N1")), expected[kFirst]);

    // The receivables summary, its rows and its total.
    unclosedRound();
    w.RzPageControl1->setCurrentIndex(2);
    db::Dataset& rows = *w.Gib_kbmMemTable1;
    double sum = 0;
    for (int c : kCustomers) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(rows.locate(QStringLiteral("GOGAEKCOUNT"), c));
        EXPECT_EQ(rows.number(QStringLiteral("TOTALMISUPAY")), expected[c]);
        sum += expected[c];
    }
    EXPECT_EQ(w.RzLabel_Receivables[10]->text(), reports::amountText(sum));
    for (int c : kCustomers) EXPECT_TRUE(money::balanceDue(h.conn(), c)) << c;
}

}  // namespace
}  // namespace vimbo::test
