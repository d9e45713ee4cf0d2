// The customer ledger and the period statements against a real database: the
// balances they print agree with the stored running receivable, the rows of
// each layout, and the statements' sums.
#include <array>
#include <cmath>

#include "core/db/codec.h"
#include "ledger_history.h"
#include "ledgers/customerledger.h"
#include "ledgers/periodstatements.h"
#include "support/duewalks.h"

namespace vimbo::test {
namespace {

namespace lg = ledgers::ledger;
namespace st = ledgers::statements;

QVariant cell(const db::Row& r, int c) { return r[size_t(c)]; }
bool set(const QVariant& v) { return v.isValid() && !v.isNull(); }

// Compares printed balances with the stored ones over a history made by LedgerHistory. checkAll
// runs checkPeriod over several periods, and checkPeriod holds the ledger, the combined statement
// and the slip list against the same stored figures.
class LedgerAgreement : public LedgerHistory {
  protected:
    lg::LedgerRun run(const QDate& from, const QDate& to, int layout) {
        lg::LedgerRequest r;
        r.customerKey = kCustomer;
        r.from = from;
        r.to = to;
        r.layout = layout;
        return lg::buildLedger(h.conn(), r);
    }

    // Every balance the ledger, the combined statement and the slip list print
    // for the period is the stored one.
    void checkPeriod(const QDate& from, const QDate& to) {
        // An absent value and a balance of 0 both mean that no carry-over row is printed, which is
        // why carried tests for both.
        const std::optional<double> before = balanceBefore(from);
        // Layouts 2 and 3 are left out because they keep a running total of their own from sales
        // and receipts, which need not equal the stored balance.
        for (int layout : {0, 1, 4}) {
            SCOPED_TRACE(layout);
            const lg::LedgerRun r = run(from, to, layout);
            const bool carried = before && *before != 0;
            ASSERT_EQ(r.carriedOver, carried);
            if (carried) {
                ASSERT_FALSE(r.rows.empty());
                EXPECT_EQ(cell(r.rows[0], lg::Sae_JaePum).toString(), QStringLiteral("이월"));
                // The carry-over row is dated the day before the period, so it stands ahead of
                // every slip in it.
                EXPECT_EQ(cell(r.rows[0], lg::TOP_Date).toDate(), from.addDays(-1));
                EXPECT_EQ(cell(r.rows[0], lg::Top_Nu_Pay).toDouble(), *before);
            }
            // Counts, for each slip key, the rows that carry a balance. A slip may take several
            // rows, but its balance may stand on only one of them.
            QHash<int, int> balanceRows;
            for (const db::Row& row : r.rows) {
                // Lines of a slip without a balance are passed over, and so must the carry-over
                // row be: it belongs to no slip of the period and would upset the count below.
                if (!set(cell(row, lg::S_Count)) || !set(cell(row, lg::Top_Nu_Pay))) continue;
                const int slip = cell(row, lg::S_Count).toInt();
                ++balanceRows[slip];
                EXPECT_EQ(cell(row, lg::Top_Nu_Pay).toDouble(), stored(slip, "T28N1")) << slip;
                EXPECT_EQ(cell(row, lg::TOP_GITAN3).toDouble(), stored(slip, "TOPGITAN3")) << slip;
            }
            // The size shows that every slip of the run has a balance row, and the loop that none
            // has two.
            EXPECT_EQ(balanceRows.size(), int(r.slips.rows.size()));
            for (int n : balanceRows) EXPECT_EQ(n, 1);
            if (from == QDate(2024, 3, 1)) {
                EXPECT_EQ(r.slips.rows.size(), 9u);
            }
            // No slip of the history comes after this period, so its last row has to show what the
            // customer owes now.
            if (to == QDate(2024, 5, 20) && !r.rows.empty()) {
                EXPECT_EQ(cell(r.rows.back(), lg::Top_Nu_Pay).toDouble(), receivable());
            }
        }

        st::CombinedRequest c;
        c.period = {kCustomer, from, to};
        c.receivable = true;
        const st::Statement combined = st::buildCombined(h.conn(), c);
        const st::Statement list = st::buildSlipList(h.conn(), {kCustomer, from, to});
        ASSERT_EQ(combined.empty, list.empty);
        // Both statements must agree on being empty before leaving here. The code below reads the
        // last slip of the period and needs at least one.
        if (list.empty) return;
        // A header row has no names of its own; its cells follow the column order of the print
        // table kbmMemTable1. An unknown name gives an invalid value, which reads as 0.
        auto head = [](const st::Statement& s, const char* col) {
            const auto cols = printTableColumns(QStringLiteral("kbmMemTable1"));
            for (size_t i = 0; i < cols.size(); ++i)
                if (cols[i].name == QString::fromLatin1(col)) return s.header[i];
            return QVariant();
        };
        EXPECT_EQ(head(combined, "TOPGITAN3").toDouble(), before.value_or(0));
        EXPECT_EQ(head(list, "TOPGITAN3").toDouble(), before.value_or(0));
        const auto lineCols = printTableColumns(QStringLiteral("kbmMemTable2"));
        int pay = 0, name = 0;
        // The line rows follow the columns of kbmMemTable2 in the same way, so the two positions
        // are looked up once and used for every row.
        for (size_t i = 0; i < lineCols.size(); ++i) {
            if (lineCols[i].name == QStringLiteral("PANMAEPAY")) pay = int(i);
            if (lineCols[i].name == QStringLiteral("JAEPUMNAME")) name = int(i);
        }
        // The reference is read straight from the table with kinds 3 to 6, in date and key order.
        // The upper bound is the day after the period, exclusive, so the whole last day counts
        // even if a date carries a time.
        const db::QueryResult slipsOf = h.conn().select(
            QStringLiteral("SELECT T28N1, PANMAENAME FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                           "PANMAEDATE >= ? AND PANMAEDATE < ? AND JUNPU_GUBUN BETWEEN 3 AND 6 "
                           "ORDER BY PANMAEDATE, PANMAE_TOP_COUNT"),
            {kCustomer, from, to.addDays(1)});
        // Runs over the slips rather than the printed lines, because the list is filled up with
        // blank rows after its last slip.
        for (size_t i = 0; i < slipsOf.rows.size(); ++i) {
            EXPECT_EQ(list.lines[i][size_t(pay)].toDouble(), slipsOf.rows[i][0].toDouble());
            EXPECT_EQ(list.lines[i][size_t(name)].toString(), slipsOf.rows[i][1].toString());
        }
        EXPECT_EQ(head(list, "T28N1").toDouble(), slipsOf.rows.back()[0].toDouble());
    }

    // Ledgers and statements are only reports: the slips, the lines and the customers are dumped
    // before and after all periods and have to come out identical.
    void checkAll() {
        const QStringList before =
            h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")) +
            h.dump(QStringLiteral("PANMAE"), QStringLiteral("PANMAE_COUNT")) +
            h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));
        const std::pair<QDate, QDate> periods[] = {
            {{2024, 1, 1}, {2024, 2, 29}},  // before every slip of the year
            {{2024, 3, 12}, {2024, 4, 5}},  // around the moved slip, the same day, the deletes
            {{2024, 4, 3}, {2024, 4, 30}},  // only deleted slips' days and a payment
            {{2024, 3, 1}, {2024, 5, 20}},  // up to today
            {{2024, 6, 1}, {2024, 6, 30}},  // after them
        };
        for (const auto& [from, to] : periods) {
            SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
            checkPeriod(from, to);
        }
        EXPECT_EQ(before, h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")) +
                              h.dump(QStringLiteral("PANMAE"), QStringLiteral("PANMAE_COUNT")) +
                              h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT")));
    }
};

TEST_F(LedgerAgreement, BalancesAreTheStoredOnes) {
    writeHistory();
    // The fixture is what it claims: a moved slip, deletions, a settled sale.
    EXPECT_EQ(top(s4, "PANMAEDATE").toDate(), QDate(2024, 3, 12));
    // A deleted slip has no row left, so the look-up gives an invalid value rather than a zero.
    EXPECT_FALSE(top(s5, "PANMAE_TOP_COUNT").isValid());
    EXPECT_EQ(stored(s2, "IBGUM_PAY1"), 5000);
    EXPECT_EQ(stored(pay1, "JUNPU_GUBUN"), 4);
    // With nothing owed, the comparisons with the receivable could pass on zeros alone.
    EXPECT_NE(receivable(), 0);
    checkAll();
}

// The mode is switched before the history is written, so writing and reading both run in it.
TEST_F(LedgerAgreement, HostedModeAgreesToo) {
    session().mode = QStringLiteral("서버 제품");
    writeHistory();
    checkAll();
    // The session outlives the checks, so the mode is put back. A failed ASSERT in checkPeriod
    // leaves only that function, so this line is still reached.
    session().mode = QStringLiteral("단일 제품");
}

// Slips with stored figures written straight into the database, for the rows
// of each layout.
class LedgerLayouts : public LedgerDb {
  protected:
    static constexpr int kCustomer = 9;
    void SetUp() override {
        LedgerDb::SetUp();
        h.addCustomer(kCustomer, QStringLiteral("다라상회"));
    }
    using Cols = QVariantMap;
    // Writes one slip with just the columns a test cares about. Names and values are appended in
    // the same loop, which keeps each placeholder matched to its column. The extra map must not
    // name one of the five fixed columns, or the INSERT would list it twice.
    void slip(int key, int kind, const QDate& date, const Cols& extra = {}) {
        QStringList names{"PANMAE_TOP_COUNT", "GOGAEKCOUNT", "JUNPU_GUBUN", "JUNPU_GUBUN_S",
                          "PANMAEDATE"};
        db::Params v{key, kCustomer, kind, JunPu_GuBun_Code::text(kind), date};
        Cols all = extra;
        // The default name is used only when the key is missing. A test that passes a null name
        // under this key gets a slip with a null name.
        if (!all.contains(QStringLiteral("PANMAENAME")))
            all[QStringLiteral("PANMAENAME")] = QStringLiteral("거래");
        for (auto it = all.begin(); it != all.end(); ++it) {
            names << it.key();
            v << it.value();
        }
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        h.conn().execute(QStringLiteral("INSERT INTO PANMAETOP (%1) VALUES (%2)")
                             .arg(names.join(','), marks.join(',')),
                         v);
        // The stored figures are what a walk left: nothing is due, so the
        // walk of what is due before a ledger or statement leaves them.
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_DUE = NULL WHERE PANMAE_TOP_COUNT = ?"),
            {key});
        // Empties the whole table and not just this slip's entries, so no slip written earlier in
        // the test is left waiting either.
        h.conn().execute(QStringLiteral("DELETE FROM TOP_WALK_LEFT"));
    }
    // The quantity is fixed at 1, so unit price and amount are the same figure and a sum of
    // quantities equals the number of lines.
    void line(int key, int slipKey, int no, const QString& name, const QString& spec,
              double amount) {
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "S_JAEPUM_NAME, S_GUGAEK, SURANG, DANGA, PANMAEPAY) "
                           "VALUES (?, ?, ?, ?, ?, 1, ?, ?)"),
            {key, slipKey, no, name, spec, amount, amount});
    }
    // Defaults to May 2024, the month most of the slips here fall in. The gita13 setting chooses
    // the rounding: "1" rounds half up, and the VAT test passes "3" to round up.
    lg::LedgerRun run(int layout, const QDate& from = {2024, 5, 1}, const QDate& to = {2024, 5, 31},
                      const QString& gita13 = "1") {
        lg::LedgerRequest r;
        r.customerKey = kCustomer;
        r.from = from;
        r.to = to;
        r.layout = layout;
        r.gita13 = gita13;
        return lg::buildLedger(h.conn(), r);
    }
    // The rows of one slip.
    static std::vector<db::Row> of(const lg::LedgerRun& r, int slip) {
        // A row without a slip key reads as 0, so slips need keys other than 0 to be told apart
        // from it.
        std::vector<db::Row> out;
        for (const db::Row& row : r.rows)
            if (cell(row, lg::S_Count).toInt() == slip) out.push_back(row);
        return out;
    }
    // An empty cell comes out as 0 here; where blank and zero must differ, the tests use set()
    // instead.
    static double d(const db::Row& r, int c) { return cell(r, c).toDouble(); }
};

// The row appears only when the last slip before the period leaves a balance other than 0, in all
// five layouts. Negative balances count too, and the fraction is cut off, not rounded: -1234.7 is
// shown as -1234.
TEST_F(LedgerLayouts, CarryOverRow) {
    struct Case {
        const char* what;
        QVariant before;  // T28N1 of the last slip before the period; invalid: no slip
        bool row;
        double shown;
    };
    const Case cases[] = {
        {"no slip before", QVariant(), false, 0},
        {"balance 0", 0.0, false, 0},
        {"balance -1", -1.0, true, -1},
        {"fraction truncated toward zero", -1234.7, true, -1234},
    };
    // The keys keep growing over the cases, so the kind 9 slip has a higher key than the one to be
    // found. A look-up that ignored the kind would take its 777.
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        if (c.before.isValid())
            slip(++key, 3, {2024, 4, 30}, {{"T28N1", c.before}, {"TOPGITAN3", 5.5}});
        // A later slip of a kind the look-up leaves out, and one after the period start.
        slip(++key, 9, {2024, 4, 30}, {{"T28N1", 777.0}});
        // This receipt on the first day makes sure there is a first row to look at when nothing is
        // carried over. Its own balance of 999 must not be taken as the earlier one.
        slip(++key, 3, {2024, 5, 1}, {{"T28N1", 999.0}, {"IBGUM_PAY1", 10.0}});
        for (int layout = 0; layout < 5; ++layout) {
            const lg::LedgerRun r = run(layout);
            ASSERT_EQ(r.carriedOver, c.row);
            const db::Row& first = r.rows.front();
            if (c.row) {
                EXPECT_EQ(cell(first, lg::Sae_JaePum).toString(), lg::kCarryOverText);
                EXPECT_EQ(cell(first, lg::TOP_Date).toDate(), QDate(2024, 4, 30));
                EXPECT_EQ(d(first, lg::Top_Nu_Pay), c.shown);
                // The stored 5.5 is cut to 5 in the same way as the balance.
                EXPECT_EQ(d(first, lg::TOP_GITAN3), 5);
            } else {
                // Without a carry-over the first row is the receipt itself.
                EXPECT_EQ(cell(first, lg::TOP_GuBun).toString(), QStringLiteral("수금"));
            }
        }
    }
}

// The narrow layouts hold an item text to 30 bytes, counted in an encoding where a Hangul syllable
// takes two, while the wide layouts print it whole.
TEST_F(LedgerLayouts, ItemTextsByBytes) {
    const QString name27 = QStringLiteral("가나다라마바사아자차카타파x");     // 27 bytes
    const QString name20 = QStringLiteral("가나다라마바사아자차");            // 20 bytes
    const QString name22 = QStringLiteral("가나다라마바사아자차카");          // 22 bytes
    const QString name30 = QStringLiteral("가나다라마바사아자차카타파하가");  // 30 bytes
    struct Case {
        QString name, spec, narrow, wide;  // layouts 0 and 2; 1, 3 and 4
    };
    // In the narrow texts the spec gets 27 bytes less those of the name. A 20-byte name leaves 7,
    // so ABCDEFGHIJ ends at G. A 22-byte name leaves 5, which hold two syllables, as a third would
    // be split. A 27-byte name leaves none and only the blank remains; a 30-byte name loses even
    // that. A spec of "." is not printed at all.
    const Case cases[] = {
        {"사과", "A급", "사과 A급", "사과 A급"},
        {"사과", ".", "사과", "사과"},
        {name27, "큰것", name27 + " ", name27 + " 큰것"},
        {name20, "ABCDEFGHIJ", name20 + " ABCDEFG", name20 + " ABCDEFGHIJ"},
        {name22, "가나다", name22 + " 가나", name22 + " 가나다"},
        {name30, "x", name30, name30 + " x"},
    };
    slip(1, 5, {2024, 5, 2}, {{"TOPGITAS3", "면세"}});
    int k = 10;
    for (const Case& c : cases) {
        ++k;
        // The running number serves as line key and line number alike, so the rows come back in
        // the order of the cases and row i can be compared with case i.
        line(k, 1, k, c.name, c.spec, 100);
    }
    for (int layout = 0; layout < 5; ++layout) {
        SCOPED_TRACE(layout);
        const std::vector<db::Row> rows = of(run(layout), 1);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const QString text = cell(rows[i], lg::Sae_JaePum).toString();
            EXPECT_EQ(text, layout == 0 || layout == 2 ? cases[i].narrow : cases[i].wide);
            if (layout == 0 || layout == 2) {
                EXPECT_LE(codec::byteLength(text), 30);
            }
            // This column keeps name and spec in full in every layout, even the "." that the item
            // text drops.
            EXPECT_EQ(cell(rows[i], lg::Sae_JP_GG).toString(), cases[i].name + " " + cases[i].spec);
        }
    }
}

// One period holds every sort of slip: several lines, one line, tax added, tax included, tax free,
// no tax mode and no lines at all. Layout 0 puts the slip's money on its last line, while layout 4
// adds a summary row for it.
TEST_F(LedgerLayouts, SlipRowsAndVatSplits) {
    // A three-line "세별도" sale with its money; the summary rounds up by P_GITA_13 "3".
    slip(1, 5, {2024, 5, 3},
         {{"TOPGITAS3", "세별도"},
          {"TOPGITAN2", 1001.0},
          {"TOPGITAN1", 101.0},
          {"PANMAEPAY", 1102.0},
          {"IBGUM_PAY1", 500.0},
          {"DCPAY", 2.0},
          {"T28N1", 600.0},
          {"TOPGITAN3", 0.0},
          {"GITANAME2", "메모1"}});
    line(11, 1, 1, "가", ".", 1000);
    // The two halves set the lines apart from the slip: the slip stores a supply of 1001, while
    // the lines cut to whole numbers add up to only 1000.
    line(12, 1, 2, "나", ".", 0.5);
    line(13, 1, 3, "다", ".", 0.5);
    // One-line slips of each VAT mode.
    slip(2, 5, {2024, 5, 4}, {{"TOPGITAS3", "세별도"}, {"PANMAEPAY", 1100.0}});
    line(21, 2, 1, "별도", ".", 1000);
    slip(3, 5, {2024, 5, 4}, {{"TOPGITAS3", "세포함"}, {"PANMAEPAY", 1100.0}});
    line(31, 3, 1, "포함", ".", 1100);
    slip(4, 5, {2024, 5, 4}, {{"TOPGITAS3", "세포함"}, {"PANMAEPAY", 1005.0}});
    line(41, 4, 1, "포함2", ".", 1005);
    // A "면세" purchase with two lines and one without a VAT mode.
    slip(5, 6, {2024, 5, 5},
         {{"TOPGITAS3", "면세"}, {"TOPGITAN2", 3000.0}, {"PANMAEPAY", 3000.0}, {"T28N1", -2400.0}});
    line(51, 5, 1, "매입1", ".", 1000);
    line(52, 5, 2, "매입2", ".", 2000);
    slip(6, 6, {2024, 5, 5}, {{"PANMAEPAY", 700.0}});
    line(61, 6, 1, "무모드", ".", 700);
    // A sale left without lines.
    slip(7, 5, {2024, 5, 6},
         {{"TOPGITAS3", "면세"},
          {"PANMAENAME", "빈전표"},
          {"TOPGITAN2", 300.0},
          {"PANMAEPAY", 300.0},
          {"T28N1", 900.0},
          {"GITANAME2", "빈"}});

    struct Split {
        int slip;
        double gong, vat, hap;
    };
    // Slip 2 adds 10% to its 1000. Slips 3 and 4 have the tax inside the amount: 1005 / 1.1 is
    // 913.6, shown as 914, and the tax is the remaining 91, so the two parts still add up to 1005.
    const Split splits[] = {{2, 1000, 100, 1100}, {3, 1000, 100, 1100}, {4, 914, 91, 1005}};
    for (int layout : {0, 4}) {
        SCOPED_TRACE(layout);
        const lg::LedgerRun r = run(layout, {2024, 5, 1}, {2024, 5, 31}, "3");
        for (const Split& s : splits) {
            // These slips have a single line and so a single row, which carries the line's amounts
            // and the slip's total together.
            const db::Row row = of(r, s.slip).front();
            EXPECT_EQ(d(row, lg::Gong_PAY), s.gong);
            EXPECT_EQ(d(row, lg::VAT_PAY), s.vat);
            EXPECT_EQ(d(row, lg::Hap), s.hap);
            EXPECT_EQ(d(row, lg::Top_Hap), s.slip == 4 ? 1005 : 1100);  // one line: no summary
        }
        const std::vector<db::Row> sale = of(r, 1);
        // Three lines give three rows, and layout 4 puts its summary row after them as the fourth.
        ASSERT_EQ(sale.size(), layout == 0 ? 3u : 4u);
        const db::Row& last = sale.back();
        if (layout == 0) {
            // Layout 0 takes the totals as stored on the slip, 1001 and 101, not from its lines.
            EXPECT_EQ(d(last, lg::Top_Gong), 1001);
            EXPECT_EQ(d(last, lg::Top_Vat), 101);
            EXPECT_EQ(d(last, lg::Top_Hap), 1102);
        } else {
            EXPECT_EQ(cell(last, lg::Sae_JaePum).toString(), lg::kSummaryText);
            EXPECT_EQ(d(last, lg::Top_NO), 3);
            EXPECT_EQ(d(last, lg::Gong_PAY), 1000);  // lines truncated: 1000 + 0 + 0
            // The summary works from the cut lines: 1000 and its 10% make 1100, against the 1102
            // stored on the slip.
            EXPECT_EQ(d(last, lg::Hap), 1100);
            EXPECT_EQ(d(last, lg::Top_Hap), 1100);
            EXPECT_FALSE(set(cell(last, lg::Top_Gong)));
        }
        EXPECT_EQ(d(last, lg::Top_SuGumPay), 500);
        EXPECT_EQ(d(last, lg::Top_DC_PAY), 2);
        EXPECT_EQ(d(last, lg::Top_Nu_Pay), 600);
        EXPECT_EQ(d(last, lg::Top_JUPU_GUBUN), 1);
        EXPECT_EQ(cell(last, lg::Top_GitaName2).toString(), QStringLiteral("메모1"));
        // The balance belongs on the last row alone. The earlier rows must leave the cell empty,
        // since a 0 there would read as a settled account.
        for (size_t i = 0; i + 1 < sale.size(); ++i)
            EXPECT_FALSE(set(cell(sale[i], lg::Top_Nu_Pay)));

        // Purchase: positive line amounts under a VAT mode, negative slip totals.
        const std::vector<db::Row> buy = of(r, 5);
        EXPECT_EQ(cell(buy[0], lg::TOP_GuBun).toString(), QStringLiteral("매입"));
        EXPECT_EQ(d(buy[0], lg::Hap), 1000);
        if (layout == 0) {
            EXPECT_EQ(d(buy.back(), lg::Top_Hap), -3000);
        }
        // Without a VAT mode the purchase line itself turns negative, unlike the lines of slip 5,
        // which stay positive.
        EXPECT_EQ(d(of(r, 6).front(), lg::Hap), -700);
        EXPECT_EQ(d(of(r, 6).front(), lg::Top_Hap), -700);

        // The slip without lines has a row of its own.
        const std::vector<db::Row> bare = of(r, 7);
        // A slip with no lines must not vanish, or its money and balance would be missing from the
        // ledger. Its name takes the place of the item text.
        ASSERT_EQ(bare.size(), 1u);
        EXPECT_EQ(cell(bare[0], lg::Sae_JaePum).toString(), QStringLiteral("빈전표"));
        EXPECT_EQ(d(bare[0], lg::Top_Hap), 300);
        EXPECT_EQ(d(bare[0], lg::Top_Nu_Pay), 900);
        EXPECT_EQ(cell(bare[0], lg::Top_GitaName2).toString(), QStringLiteral("빈"));

        // Same day in key order.
        QList<int> order;
        // Slips 2, 3 and 4 share a day and have one row each, so the list of keys shows the order
        // directly.
        for (const db::Row& row : r.rows)
            if (cell(row, lg::TOP_Date).toDate() == QDate(2024, 5, 4))
                order << cell(row, lg::S_Count).toInt();
        EXPECT_EQ(order, QList<int>({2, 3, 4}));
    }
    // The period totals: sales less purchases.
    const lg::LedgerRun r = run(0);
    // Sales of 4607 less purchases of 3700 make 907. The receipts and discounts on the slips play
    // no part in this total.
    EXPECT_EQ(r.totals.total, 1102 + 1100 + 1100 + 1005 + 300 - 3000 - 700);
    // Only slips 1, 7 and 5 store a supply figure; the others add nothing.
    EXPECT_EQ(r.totals.supply, 1001 + 300 - 3000);
}

// Layouts 2 and 3 leave out purchases and payments, so the stored balance, which includes them,
// cannot be printed. They start from the carry-over and count on with sales and receipts. The
// slips store 77 as their balance, a figure that would show up at once if it were used.
TEST_F(LedgerLayouts, SalesOnlyLayoutsCountTheirOwnTotal) {
    slip(1, 3, {2024, 4, 20}, {{"T28N1", 1000.0}});  // carry-over 1000
    slip(2, 5, {2024, 5, 2},
         {{"TOPGITAS3", "면세"}, {"PANMAEPAY", 3000.0}, {"IBGUM_PAY1", 1000.0}, {"T28N1", 77.0}});
    line(21, 2, 1, "가", ".", 1000);
    line(22, 2, 2, "나", ".", 2000);
    slip(3, 6, {2024, 5, 3}, {{"TOPGITAS3", "면세"}, {"PANMAEPAY", 500.0}, {"T28N1", 77.0}});
    line(31, 3, 1, "매입", ".", 500);
    slip(4, 4, {2024, 5, 4}, {{"MAEIB_MISU_PAY", 400.0}, {"T28N1", 77.0}});
    slip(5, 3, {2024, 5, 5}, {{"IBGUM_PAY1", 700.0}, {"DCPAY", 50.0}, {"T28N1", 77.0}});
    slip(6, 5, {2024, 5, 6}, {{"TOPGITAS3", "면세"}, {"PANMAEPAY", 200.0}, {"T28N1", 77.0}});
    line(61, 6, 1, "다", ".", 200);
    for (int layout : {2, 3}) {
        SCOPED_TRACE(layout);
        const lg::LedgerRun r = run(layout);
        // The purchase and the payment get no rows, and the balances that follow show that they do
        // not move the total either.
        EXPECT_TRUE(of(r, 3).empty());
        EXPECT_TRUE(of(r, 4).empty());
        // The 1000 carried over and the sale of 3000 make 4000. The 1000 paid on the sale slip
        // itself is not taken off.
        EXPECT_EQ(d(of(r, 2).back(), lg::Top_Nu_Pay), 1000 + 3000);
        // The receipt lowers the total by its money and its discount, 700 + 50, to 3250; the last
        // sale then brings it to 3450.
        EXPECT_EQ(d(of(r, 5).back(), lg::Top_Nu_Pay), 4000 - 750);
        EXPECT_EQ(d(of(r, 5).back(), lg::Top_DC_PAY), 50);
        EXPECT_EQ(d(of(r, 6).back(), lg::Top_Nu_Pay), 3250 + 200);
        // The total is the two sales alone, 3000 + 200, without the carry-over or the receipt.
        EXPECT_EQ(r.totals.total, 3200);
        EXPECT_TRUE(r.totals.settled);
    }
    // A payment slip shows no discount in the full layouts.
    slip(7, 4, {2024, 5, 7}, {{"MAEIB_MISU_PAY", 10.0}, {"DCPAY", 5.0}});
    // The discount of 5 is stored on the slip, yet the cell has to be blank and not 0.
    EXPECT_FALSE(set(cell(of(run(0), 7).front(), lg::Top_DC_PAY)));
}

// A database error while looking up the carry-over has to end the run as a LedgerError. Going on
// without the balance would print a ledger that looks complete but starts from the wrong figure.
TEST_F(LedgerLayouts, FailedCarryOverLookUpStopsTheRun) {
    // A customer key that is no number breaks the look-up on the server.
    lg::LedgerRequest r;
    // The request is an ordinary one for May; the failure comes from the balance column T28N1,
    // which is dropped below.
    r.customerKey = kCustomer;
    r.from = {2024, 5, 1};
    r.to = {2024, 5, 31};
    // The column goes, and with it the trigger that marks its writes.
    h.conn().executeDdl(QStringLiteral("DROP TRIGGER PANMAETOP_WALK_DUE"));
    h.conn().execute(QStringLiteral("ALTER TABLE PANMAETOP DROP T28N1"));
    try {
        lg::buildLedger(h.conn(), r);
        // Reached only when buildLedger returns normally. An error of another type is not caught
        // here and fails the test as well.
        FAIL() << "no error";
    } catch (const lg::LedgerError& e) {
        // Only the start of the message is compared, since the text after it may depend on the
        // database server.
        EXPECT_TRUE(e.userMessage().startsWith(lg::kServerFault));
    }
}

// The period's slips with their lines are read once; the rows, the sums, the
// slip list, the lines and the totals are all what the four statements that
// read them one by one gave: the period sums joined to the customer, the
// slips, their lines, and the sums of the sales and of the purchases by
// their kind texts (kept here as they were).
TEST_F(LedgerLayouts, OneReadGivesWhatTheFourStatementsGave) {
    h.addCustomer(kCustomer + 1, QStringLiteral("다른상회"));
    // Fills the money columns from a few figures, each by a different factor or offset, so a sum
    // taken from the wrong column would not match. The halves, quarters and eighths that result
    // are exact in binary, so adding them in another order gives the same sum.
    auto money = [](double misu, double paid, double dc, double extra = 0) {
        return Cols{{"TOP_PANMAE_PAY", misu},
                    {"IBGUM_PAY1", paid},
                    {"DCPAY_1", dc},
                    {"TOP_MAEIB_PAY", extra},
                    {"MAEIB_MISU_PAY", paid / 2},
                    {"DCPAY_2", dc / 4},
                    {"GITAPAY4", misu - 0.25},
                    {"TOPGITAN2", misu / 2},
                    {"TOPGITAN1", misu / 4},
                    {"PANMAEPAY", misu + 0.5},
                    {"DC_COUNT", 3.0},
                    {"T28N1", misu * 3},
                    {"TOPGITAS3", "세별도"},
                    {"MISUPAY", misu}};
    };
    // Keys out of date order (slips written later for earlier days), amounts
    // with fractions of a won, slips without lines, a sale text of another
    // kind, a slip still being written, a slip without a name, another
    // customer's slip and slips outside the period.
    slip(40, 5, {2024, 5, 20}, money(1000.5, 250, 10));
    // Line numbers run against the line keys here: 402 is number 1 and 401 is number 2. Reading
    // the lines in key order would swap them.
    line(401, 40, 2, "사과", "A급", 600.25);
    line(402, 40, 1, "배", ".", 400.25);
    slip(31, 3, {2024, 5, 3}, money(0, 333.75, 5));
    slip(52, 6, {2024, 5, 3}, money(0, 120, 2, 880.5));
    line(521, 52, 1, "상자", "대", 880.5);
    // The last day of the month with the lowest sale key of the period: sorted by key it would
    // come too early, and an upper bound that stops short of the 31st would lose it.
    slip(12, 5, {2024, 5, 31}, money(77, 0, 0));
    line(121, 12, 1, "감", "", 77);
    line(122, 12, 2, "귤", "소", 0.5);
    // Same name and spec as the line before, so the two must stay separate rows and not be merged.
    line(123, 12, 3, "귤", "소", 1.5);
    slip(13, 4, {2024, 5, 1}, money(0, 99, 0));
    // Kind 7 is outside the kinds the layouts list, but its text is then set to that of a sale.
    // The slip must be absent from the rows and still count in the totals, which go by the text.
    slip(14, 7, {2024, 5, 9}, money(555, 0, 0));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET JUNPU_GUBUN_S = '판 매' WHERE PANMAE_TOP_COUNT = 14"));
    line(141, 14, 1, "메모", ".", 555);
    // A slip still being written carries the mark as its name and is kept out of the rows and the
    // sums alike.
    slip(15, 5, {2024, 5, 9}, [&] {
        Cols c = money(444, 0, 0);
        c[QStringLiteral("PANMAENAME")] = Slip_Writing_Mark;
        return c;
    }());
    line(151, 15, 1, "작성중", ".", 444);
    // A null name has to count as an ordinary one. Compared directly with the mark it would give
    // null and the slip would drop out, hence the COALESCE in the reference statements.
    slip(16, 5, {2024, 5, 10}, [&] {
        Cols c = money(4.5, 1, 0);
        c[QStringLiteral("PANMAENAME")] = QVariant();
        return c;
    }());
    slip(17, 9, {2024, 5, 11}, money(999, 0, 0));
    // This slip and the next lie one day outside the month on either side, to catch a bound that
    // is off by one.
    slip(18, 5, {2024, 4, 30}, money(10, 0, 0));
    slip(19, 5, {2024, 6, 1}, money(20, 0, 0));
    h.conn().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                    "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, "
                                    "TOP_PANMAE_PAY) VALUES (20, ?, 5, '판 매', '2024-05-15', "
                                    "'거래', 123)"),
                     {kCustomer + 1});
    // The figures as the program's writer leaves them: the statements of
    // reference read what is stored.
    test::writeEveryDueWalk(h.conn());

    const QString slipWhere = QStringLiteral(
        " FROM PANMAETOP PT WHERE (PT.GOGAEKCOUNT = ?) AND (COALESCE(PT.PANMAENAME, '') <> ?) AND "
        "(PT.PANMAEDATE >= ?) AND (PT.PANMAEDATE < ?) ");
    // Mirrors the layouts' choice: sales only takes kinds 3 and 5, the others take 3 to 6.
    auto kinds = [](int layout) {
        return lg::salesOnly(layout)
                   ? QStringLiteral("AND ((PT.JUNPU_GUBUN = 3) OR (PT.JUNPU_GUBUN = 5)) ")
                   : QStringLiteral("AND (PT.JUNPU_GUBUN < 7) AND (PT.JUNPU_GUBUN > 2) ");
    };
    // Compares column names and types before the values, so a column that moved is reported as
    // such. The ASSERTs on the sizes leave the lambda early and keep the loops from reading past
    // the shorter result.
    auto sameResult = [](const db::QueryResult& ours, const db::QueryResult& theirs) {
        ASSERT_EQ(ours.columns.size(), theirs.columns.size());
        for (size_t c = 0; c < ours.columns.size(); ++c) {
            EXPECT_EQ(ours.columns[c].name, theirs.columns[c].name) << c;
            EXPECT_EQ(ours.columns[c].type, theirs.columns[c].type) << c;
        }
        ASSERT_EQ(ours.rows.size(), theirs.rows.size());
        for (size_t r = 0; r < ours.rows.size(); ++r)
            for (size_t c = 0; c < ours.columns.size(); ++c)
                EXPECT_EQ(ours.rows[r][c], theirs.rows[r][c])
                    << qPrintable(ours.columns[c].name) << " of row " << r;
    };
    // A full month, a single day with two slips, and a month with none.
    const std::pair<QDate, QDate> periods[] = {
        {{2024, 5, 1}, {2024, 5, 31}}, {{2024, 5, 3}, {2024, 5, 3}}, {{2024, 7, 1}, {2024, 7, 31}}};
    for (const auto& [from, to] : periods) {
        for (int layout = 0; layout < 5; ++layout) {
            SCOPED_TRACE(
                QStringLiteral("%1 %2").arg(from.toString(Qt::ISODate)).arg(layout).toStdString());
            const lg::LedgerRun r = run(layout, from, to);
            // The order matches the question marks of all three statements below: customer, mark,
            // first day, and the day after the last one.
            const db::Params period{kCustomer, Slip_Writing_Mark, from, to.addDays(1)};
            // The grouping matters for the empty month: it gives no row at all, where a plain sum
            // would give one row of zeros, and the ledger's own sums have to do the same.
            db::QueryResult sums = h.conn().select(
                QStringLiteral(
                    "SELECT GG.GOGAEKNAME, GG.TEL1, GG.FAX, GG.TOTALMISUPAY, PT.GOGAEKCOUNT, "
                    "SUM(COALESCE(PT.TOP_PANMAE_PAY, 0)) TOP_PANMAE_PAY, "
                    "SUM(COALESCE(PT.IBGUM_PAY1, 0)) IBGUM_PAY1, SUM(COALESCE(PT.DCPAY_1, 0)) "
                    "DCPAY_1, SUM(COALESCE(PT.TOP_PANMAE_PAY, 0)) - (SUM(COALESCE(PT.IBGUM_PAY1, "
                    "0)) + SUM(COALESCE(PT.DCPAY_1, 0))) TOP_PANMAE_MISU_PAY, "
                    "SUM(COALESCE(PT.TOP_MAEIB_PAY, 0)) TOP_MAEIB_PAY, SUM(COALESCE(PT.DCPAY_2, "
                    "0)) DCPAY_2, SUM(COALESCE(PT.TOP_MAEIB_PAY, 0)) - "
                    "(SUM(COALESCE(PT.MAEIB_MISU_PAY, 0)) + SUM(COALESCE(PT.DCPAY_2, 0))) "
                    "TOP_MAEIB_MISU_PAY, SUM(COALESCE(PT.MAEIB_MISU_PAY, 0)) MAEIB_MISU_PAY, "
                    "SUM(COALESCE(PT.GITAPAY4, 0)) GITAPAY4, SUM(COALESCE(PT.TOP_PANMAE_PAY, 0)) "
                    "- SUM(COALESCE(PT.TOP_MAEIB_PAY, 0)) JIB_TOP_P_M, "
                    "SUM(COALESCE(PT.IBGUM_PAY1, 0)) - SUM(COALESCE(PT.MAEIB_MISU_PAY, 0)) "
                    "JIB_TOP_S_J, SUM(COALESCE(PT.DCPAY_1, 0)) - SUM(COALESCE(PT.DCPAY_2, 0)) "
                    "JIB_TOP_PAY_DC, (SUM(COALESCE(PT.TOP_PANMAE_PAY, 0)) - "
                    "(SUM(COALESCE(PT.IBGUM_PAY1, 0)) + SUM(COALESCE(PT.DCPAY_1, 0)))) - "
                    "(SUM(COALESCE(PT.TOP_MAEIB_PAY, 0)) - (SUM(COALESCE(PT.MAEIB_MISU_PAY, 0)) "
                    "+ SUM(COALESCE(PT.DCPAY_2, 0)))) JIB_TOP_GIGAN_MISU_JIB, GG.TOTALMISUPAY "
                    "JIB_TOP_TOTAL_JIB, SUM(COALESCE(PT.TOPGITAN2, 0)) TOPGITAN2, "
                    "SUM(COALESCE(PT.TOPGITAN1, 0)) TOPGITAN1 FROM PANMAETOP PT JOIN GOGAEK GG "
                    "ON PT.GOGAEKCOUNT = GG.GOGAEKCOUNT WHERE (PT.GOGAEKCOUNT = ?) AND "
                    "(COALESCE(PT.PANMAENAME, '') <> ?) AND (PT.PANMAEDATE >= ?) AND "
                    "(PT.PANMAEDATE < ?) ") +
                    kinds(layout) +
                    QStringLiteral("GROUP BY PT.GOGAEKCOUNT, GG.GOGAEKNAME, GG.TEL1, GG.FAX, "
                                   "GG.TOTALMISUPAY ORDER BY GG.GOGAEKNAME, PT.GOGAEKCOUNT"),
                period);
            {
                SCOPED_TRACE("sums");
                sameResult(r.sums, sums);
            }
            db::QueryResult slips = h.conn().select(
                QStringLiteral("SELECT ") + lg::slipColumns() + slipWhere + kinds(layout) +
                    QStringLiteral("ORDER BY PT.PANMAEDATE, PT.PANMAE_TOP_COUNT"),
                period);
            {
                SCOPED_TRACE("slips");
                sameResult(r.slips, slips);
            }
            // The lines follow slip key, line number and line key, not the slip's date. The join
            // drops slips without lines.
            db::QueryResult lines = h.conn().select(
                QStringLiteral("SELECT ") + lg::lineColumns() +
                    QStringLiteral(" FROM PANMAETOP PT JOIN PANMAE PS ON PS.PANMAE_TOP_COUNT = "
                                   "PT.PANMAE_TOP_COUNT WHERE (PT.GOGAEKCOUNT = ?) AND "
                                   "(COALESCE(PT.PANMAENAME, '') <> ?) AND (PT.PANMAEDATE >= ?) "
                                   "AND (PT.PANMAEDATE < ?) ") +
                    kinds(layout) +
                    QStringLiteral("ORDER BY PS.PANMAE_TOP_COUNT, PS.PANMAE_NO, PS.PANMAE_COUNT"),
                period);
            {
                SCOPED_TRACE("lines");
                sameResult(r.lines, lines);
            }
            // Sums by the kind's text and not its code, so slip 14 counts here although no layout
            // lists it.
            auto kindSums = [&](const char* kind) {
                const db::Row row =
                    h.conn()
                        .select(QStringLiteral("SELECT SUM(TOPGITAN2), SUM(TOPGITAN1), "
                                               "SUM(PANMAEPAY), SUM(DC_COUNT) FROM PANMAETOP "
                                               "WHERE (JUNPU_GUBUN_S = ?) AND (GOGAEKCOUNT = ?) "
                                               "AND (COALESCE(PANMAENAME, '') <> ?) AND "
                                               "(PANMAEDATE >= ?) AND (PANMAEDATE < ?)"),
                                {QString::fromUtf8(kind), kCustomer, Slip_Writing_Mark, from,
                                 to.addDays(1)})
                        .rows.at(0);
                std::array<double, 4> out{};
                // A sum without grouping always gives one row, but its cells are null when no slip
                // matches; these count as 0.
                for (size_t i = 0; i < 4; ++i) out[i] = row[i].isNull() ? 0 : row[i].toDouble();
                return out;
            };
            const auto sale = kindSums("판 매"), purchase = kindSums("구 매");
            // Purchases are taken off the quantity in every layout, even in those that otherwise
            // count only sales.
            EXPECT_EQ(r.totals.quantity, sale[3] - purchase[3]);
            if (lg::salesOnly(layout)) {
                EXPECT_EQ(r.totals.supply, sale[0]);
                EXPECT_EQ(r.totals.vat, sale[1]);
                // The total is cut to a whole number while settledTotal keeps the fraction. Adding
                // 0.0 turns the negative zero that truncating something like -0.5 leaves into a
                // plain 0.
                EXPECT_EQ(r.totals.total, std::trunc(sale[2]) + 0.0);
                EXPECT_EQ(r.totals.settledTotal, sale[2]);
            } else {
                EXPECT_EQ(r.totals.supply, sale[0] - purchase[0]);
                EXPECT_EQ(r.totals.vat, sale[1] - purchase[1]);
                EXPECT_EQ(r.totals.total, std::trunc(sale[2] - purchase[2]) + 0.0);
            }
        }
    }
}

class Statements : public LedgerLayouts {
  protected:
    static QVariant head(const st::Statement& s, const char* col) {
        return field(QStringLiteral("kbmMemTable1"), s.header, col);
    }
    // Finds a cell by column name, whatever its case, through the print table's column order. A
    // name the table lacks gives an invalid value, which then reads as 0 or as an empty text.
    static QVariant field(const QString& table, const db::Row& r, const char* col) {
        const auto cols = printTableColumns(table);
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].name.compare(QString::fromLatin1(col), Qt::CaseInsensitive) == 0)
                return r[i];
        return {};
    }
    static QVariant at(const st::Statement& s, size_t row, const char* col) {
        return field(QStringLiteral("kbmMemTable2"), s.lines[row], col);
    }
    // As the cases below use them, kinds 0 takes sales and purchases and 2 purchases only, and vat
    // 0 is tax free, 1 adds the tax and 2 takes it out of the amounts.
    st::Statement combined(int kinds = 0, int vat = 0, bool receivable = true) {
        st::CombinedRequest c;
        c.period = {kCustomer, {2024, 5, 1}, {2024, 5, 31}};
        c.kinds = kinds;
        c.vat = vat;
        c.receivable = receivable;
        c.gita13 = QStringLiteral("1");
        return st::buildCombined(h.conn(), c);
    }
    // The earlier balance of 1234.6 has a fraction on purpose, to show that the statement rounds
    // it. Line keys are the slip key times 1000 plus the line number, so they do not clash below
    // 1000 lines.
    void saleWithLines(int key, int n, double each, int kind = 5) {
        slip(key, kind, {2024, 5, 2}, {{"TOPGITAN3", 1234.6}, {"IBGUM_PAY1", 100.0}});
        for (int i = 1; i <= n; ++i)
            line(key * 1000 + i, key, i, QStringLiteral("품목%1").arg(i), QStringLiteral("."),
                 each);
    }
};

// The line count is filled up to a multiple of 30. The closing line uses one of the blank rows
// where there is one: 29 lines and the closing line make 30, 30 lines have no blank left and make
// 31, and 31 lines go on to 60.
TEST_F(Statements, PagesTitlesAndPadding) {
    struct Case {
        int lines;
        size_t rows;  // lines, the closing line and the blank rows
        const char* title;
    };
    const Case cases[] = {{0, 30, ""},
                          {1, 30, "품목1"},
                          {4, 30, "품목1 외 3건"},
                          {29, 30, "품목1 외 28건"},
                          {30, 31, "품목1 외 29건"},
                          {31, 60, "품목1 외 30건"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        saleWithLines(1, c.lines, 10);
        const st::Statement s = combined();
        ASSERT_FALSE(s.empty);
        EXPECT_EQ(s.lines.size(), c.rows);
        EXPECT_EQ(s.title, QString::fromUtf8(c.title));
        // The lines take rows 0 to n - 1, so the closing line's index equals their count.
        const size_t closing = size_t(c.lines);
        EXPECT_EQ(at(s, closing, "JAEPUMNAME").toString(), st::kClosingLine);
        // Each line has quantity 1, so the sum of the quantities is the number of lines.
        EXPECT_EQ(at(s, closing, "SURANG").toDouble(), c.lines);
        // Blank rows follow only if the closing line is not the last one, as with 4 lines in 30
        // rows. They carry the line count in PANMAE_COUNT.
        if (c.rows > closing + 1) {
            EXPECT_EQ(at(s, c.rows - 1, "PANMAE_COUNT").toInt(), c.lines);
        }
        EXPECT_EQ(head(s, "TOPGITAN3").toDouble(), 1235);  // B0 a whole number
    }
}

TEST_F(Statements, VatChoicesAndSigns) {
    struct Case {
        const char* what;
        int kinds, vat;
        double sale, purchase, correction;  // one line each
        double supply, vatAmount, total;
    };
    // Tax added to 1005 is 100.5, rounded to 101. Tax inside 11000 is 11000 / 11 = 1000, and
    // inside 10001 it stays at 909.18 unrounded. In the last case the correction of 50 lowers tax
    // and total but not the supply: 1000 - 50 = 950 and 11000 - 50 = 10950.
    const Case cases[] = {
        {"면세", 0, 0, 5000, 1000, 0, 4000, 0, 4000},
        {"세별도 rounds half up by the setting", 0, 1, 1005, 0, 0, 1005, 101, 1106},
        {"세포함 11,000", 0, 2, 11000, 0, 0, 10000, 1000, 11000},
        {"세포함 10,001 keeps the fraction", 0, 2, 10001, 0, 0, 10001 - 10001 / 11.0, 10001 / 11.0,
         10001},
        {"매입집계 면세", 2, 0, 5000, 1000, 0, -1000, 0, -1000},
        {"세포함 correction counted once", 0, 2, 11000, 0, 50, 10000, 950, 10950},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        slip(1, 5, {2024, 5, 2});
        line(11, 1, 1, "판매", ".", c.sale);
        slip(2, 6, {2024, 5, 3}, {{"MI_VAT_OC", c.correction}});
        if (c.correction != 0) {
            // Two lines: the correction lands on the last one only.
            line(21, 2, 1, "매입a", ".", 0);
            line(22, 2, 2, "매입b", ".", 0);
        } else {
            line(21, 2, 1, "매입", ".", c.purchase);
        }
        // The customer window's current slip plays no part.
        const st::Statement s = combined(c.kinds, c.vat);
        // The 10001 case ends in an endless fraction, so the comparison allows for the last digits
        // of a double.
        EXPECT_DOUBLE_EQ(head(s, "TOPGITAN2").toDouble(), c.supply);
        EXPECT_DOUBLE_EQ(head(s, "TOPGITAN1").toDouble(), c.vatAmount);
        EXPECT_DOUBLE_EQ(head(s, "PANMAEPAY").toDouble(), c.total);
        if (c.kinds == 2) {
            // On a purchase the quantity, the price and the amount each turn negative; the amount
            // is not the product of the other two signs.
            EXPECT_EQ(at(s, 0, "SURANG").toDouble(), -1);
            EXPECT_EQ(at(s, 0, "DANGA").toDouble(), -c.purchase);
            EXPECT_EQ(at(s, 0, "PANMAEPAY").toDouble(), -c.purchase);
        }
        if (c.correction != 0) {
            // Row 0 is the sale and rows 1 and 2 are the purchase. The correction belongs to the
            // slip, so putting it on each line would count it twice.
            EXPECT_EQ(at(s, 1, "PANMAEPAY").toDouble(), 0);
            EXPECT_EQ(at(s, 2, "PANMAEPAY").toDouble(), -c.correction);
        }
    }
}

TEST_F(Statements, ReceivableDateAndEmptyPeriods) {
    saleWithLines(1, 2, 1000);
    // The stored balance of 1 is wrong on purpose: the closing balance has to be worked out from
    // the statement's own figures.
    slip(2, 3, {2024, 5, 4}, {{"IBGUM_PAY1", 700.0}, {"DCPAY_1", 30.0}, {"T28N1", 1.0}});
    st::Statement on = combined(0, 0, true);
    EXPECT_EQ(head(on, "TOPGITAN3").toDouble(), 1235);
    // The 100 paid on the sale slip, and the receipt with its discount, 700 + 30.
    EXPECT_EQ(head(on, "IBGUM_PAY1").toDouble(), 100 + 730);
    // The rounded earlier balance plus the two lines of 1000, less the 830 received, makes 2405.
    EXPECT_EQ(head(on, "T28N1").toDouble(), 1235 + 2000 - 830);
    EXPECT_EQ(head(on, "Date_HANGUL").toString(), QStringLiteral("2024 년 05 월 31 일"));
    EXPECT_EQ(head(on, "GITANAME2").toString(), QStringLiteral("2024-05-01 부터 2024-05-31 까지"));
    EXPECT_EQ(head(on, "GOGAEKNAME").toString(), QStringLiteral("다라상회"));
    // The amount in words is the period's total of 2000, not the balance of 2405.
    EXPECT_EQ(head(on, "TITLE_HANGUL_PAY").toString(), QStringLiteral("이천 원정"));
    // Without the receivable these cells have to be empty, because a printed 0 would say that
    // nothing is owed.
    const st::Statement off = combined(0, 0, false);
    for (const char* c : {"TOPGITAN3", "IBGUM_PAY1", "T28N1"}) EXPECT_FALSE(set(head(off, c))) << c;

    st::CombinedRequest none;
    none.period = {kCustomer, {2023, 1, 1}, {2023, 1, 31}};
    EXPECT_TRUE(st::buildCombined(h.conn(), none).empty);
    EXPECT_TRUE(st::buildSlipList(h.conn(), none.period).empty);
    EXPECT_TRUE(st::buildMoneyView(h.conn(), none.period).empty);
}

TEST_F(Statements, SlipListAndMoneyView) {
    slip(1, 6, {2024, 5, 2}, {{"TOPGITAN3", -10.0}, {"T28N1", -500.0}, {"TOP_MAEIB_PAY", 500.0}});
    slip(2, 4, {2024, 5, 3}, {{"MAEIB_MISU_PAY", 300.0}, {"DCPAY_2", 20.0}, {"T28N1", -180.0}});
    // With only a purchase and a payment in the period, the balances are negative, as the shop
    // owes the customer.
    const st::Statement purchasesOnly =
        st::buildSlipList(h.conn(), {kCustomer, {2024, 5, 1}, {2024, 5, 31}});
    ASSERT_EQ(purchasesOnly.lines.size(), 30u);
    EXPECT_EQ(at(purchasesOnly, 0, "SURANG").toDouble(), 0);
    // The payment and its discount, 300 + 20, are shown as a negative receipt. They bring the
    // balance from -500 to -180.
    EXPECT_EQ(at(purchasesOnly, 1, "DANGA").toDouble(), -320);
    EXPECT_EQ(at(purchasesOnly, 1, "PANMAEPAY").toDouble(), -180);
    EXPECT_EQ(at(purchasesOnly, 1, "PANMAE_DATE").toString(), QStringLiteral("24/05/03"));
    // The opening balance is what the first slip stored as its earlier balance, and the closing
    // one is the last slip's T28N1.
    EXPECT_EQ(head(purchasesOnly, "TOPGITAN3").toDouble(), -10);
    EXPECT_EQ(head(purchasesOnly, "T28N1").toDouble(), -180);
    EXPECT_EQ(head(purchasesOnly, "IBGUMPAY").toDouble(), -320);
    EXPECT_EQ(head(purchasesOnly, "GITANAME2").toString(),
              QStringLiteral("[기간 : 2024-05-01 부터 2024-05-31 까지]"));

    // Four slips for the money view: a sale paid in full, a sale with nothing paid, a receipt and
    // a payment. Only the first and the third should appear.
    slip(3, 5, {2024, 5, 4},
         {{"NCACHE", 1100.0},
          {"PANMAEPAY", 1100.0},
          {"TOPGITAN2", 1000.0},
          {"TOPGITAN1", 100.0},
          {"IBGUM_PAY1", 1100.0}});
    slip(4, 5, {2024, 5, 5}, {{"PANMAEPAY", 900.0}});  // nothing paid
    slip(5, 3, {2024, 5, 6}, {{"NMONEY", 400.0}, {"IBGUM_PAY1", 400.0}, {"DCPAY_1", 5.0}});
    slip(6, 4, {2024, 5, 7}, {{"NMONEY", 50.0}});  // a payment
    const st::MoneyView v = st::buildMoneyView(h.conn(), {kCustomer, {2024, 5, 1}, {2024, 5, 31}});
    ASSERT_EQ(v.rows.size(), 30u);
    EXPECT_EQ(field(QStringLiteral("kbmMemTable1"), v.rows[0], "NCACHE").toDouble(), 1100);
    // The receipt follows the paid sale directly, because the unpaid sale between them is left
    // out. The blank key in the next row shows that the payment is missing too.
    EXPECT_EQ(field(QStringLiteral("kbmMemTable1"), v.rows[1], "JUNPU_GUBUN").toString(),
              QStringLiteral("수 금"));
    EXPECT_EQ(field(QStringLiteral("kbmMemTable1"), v.rows[2], "PANMAE_TOP_COUNT").toInt(), 0);
    // The 900 of the unpaid sale is not in the total.
    EXPECT_EQ(v.total, 1100);
    EXPECT_EQ(v.supply, 1000);
    EXPECT_EQ(v.vat, 100);
    // The 1100 paid on the sale and the 400 of the receipt.
    EXPECT_EQ(v.collected, 1500);
    // The sums are 400 from NMONEY, 1100 from NCACHE, nothing in the third place and the discount
    // of 5. The payment's 50 in NMONEY must not be added to the 400.
    EXPECT_EQ(v.money, (std::array<double, 4>{400, 1100, 0, 5}));
}
}  // namespace
}  // namespace vimbo::test
