// The month sums the totals read for what lies before their period: every
// write of a slip header or line keeps them, whatever month it touches, and
// the carry-over and the opening stock read from them equal the sums over
// every slip and line before.
#include <gtest/gtest.h>

#include <QDateTime>
#include <map>

#include "core/schema/monthsums.h"
#include "reports/producttotals.h"
#include "reports/totalsframe.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// A month-sum table against the sums over the rows it stands for, computed
// here: for every key and every month from before the first to after the
// last, the key's sums before that month as the totals read them, and its
// row of all months.
void expectSumsMatch(db::Connection& c, const char* table, const char* key, const char* col0,
                     const char* col1, const QString& source) {
    // key -> month -> the two amounts, of every counted row of the source.
    std::map<int, std::map<int, std::pair<double, double>>> moves;
    int first = 999912, last = 100001;
    for (const db::Row& r : c.select(source).rows) {
        const int m = r[1].toInt();
        auto& v = moves[r[0].toInt()][m];
        v.first += r[2].toDouble();
        v.second += r[3].toDouble();
        first = std::min(first, m);
        last = std::max(last, m);
    }
    auto next = [](int m) { return m % 100 == 12 ? (m / 100 + 1) * 100 + 1 : m + 1; };
    const QString sum = QStringLiteral("%1.") + QLatin1String(col0) +
                        QStringLiteral(" * 1000000 + %1.") + QLatin1String(col1);
    const QString sql = QStringLiteral("SELECT A.%1, A.%2, A.%3, %4 FROM %5 A WHERE A.SUM_MONTH = ?")
                            .arg(QLatin1String(key), QLatin1String(col0), QLatin1String(col1),
                                 schema::sumsBeforeMonthSql(QLatin1String(table),
                                                            QLatin1String(key), sum)
                                     .replace(QStringLiteral(":M"), QStringLiteral("?")),
                                 QLatin1String(table));
    for (int m = first; m <= next(next(last)); m = next(m)) {
        // The engine's sums before m, as one figure of the two amounts.
        std::map<int, double> stored;
        std::map<int, std::pair<double, double>> totals;
        for (const db::Row& r : c.select(sql, {m, m, schema::kAllMonths}).rows) {
            stored[r[0].toInt()] = r[3].toDouble();
            totals[r[0].toInt()] = {r[1].toDouble(), r[2].toDouble()};
        }
        for (const auto& [k, months] : moves) {
            double a = 0, b = 0, ta = 0, tb = 0;
            for (const auto& [month, v] : months) {
                if (month < m) a += v.first, b += v.second;
                ta += v.first, tb += v.second;
            }
            if (!stored.count(k)) {
                EXPECT_TRUE(ta == 0 && tb == 0) << table << " " << k;
                continue;
            }
            EXPECT_DOUBLE_EQ(stored[k], a * 1000000 + b) << table << " " << k << " before " << m;
            EXPECT_DOUBLE_EQ(totals[k].first, ta) << table << " " << k;
            EXPECT_DOUBLE_EQ(totals[k].second, tb) << table << " " << k;
        }
        // Keys whose rows all went elsewhere hold nothing.
        for (const auto& [k, v] : stored)
            if (!moves.count(k)) {
                EXPECT_EQ(v, 0) << table << " " << k;
            }
    }
}

void expectCustomerSums(db::Connection& c) {
    expectSumsMatch(c, "GOGAEK_MONTH_SUM", "GOGAEKCOUNT", "TOP_PANMAE_MISU_PAY",
                    "TOP_MAEIB_MISU_PAY",
                    QStringLiteral("SELECT COALESCE(GOGAEKCOUNT, %1), EXTRACT(YEAR FROM PANMAEDATE) "
                                   "* 100 + EXTRACT(MONTH FROM PANMAEDATE), "
                                   "COALESCE(TOP_PANMAE_MISU_PAY, 0), COALESCE(TOP_MAEIB_MISU_PAY, "
                                   "0) FROM PANMAETOP WHERE PANMAEDATE IS NOT NULL AND JUNPU_GUBUN "
                                   "> 2 AND JUNPU_GUBUN < 7")
                        .arg(schema::kNoKey));
}

void expectProductSums(db::Connection& c) {
    const QString moved = QStringLiteral(
        "((COALESCE(MAEIB_GIBUN_SURANG, 0) - COALESCE(MAEIB_BANCHUL_SURANG, 0)) - "
        "(COALESCE(MAECHUL_GIBUN_SURANG, 0) - COALESCE(MAECHUL_BANIB_SURANG, 0)))");
    expectSumsMatch(c, "JAEPUM_MONTH_SUM", "JAEPUMCOUNT", "MOVED", "KEEPER_MOVED",
                    QStringLiteral("SELECT COALESCE(JAEPUMCOUNT, %1), EXTRACT(YEAR FROM PANMAEDATE) "
                                   "* 100 + EXTRACT(MONTH FROM PANMAEDATE), %2, CASE WHEN "
                                   "S_TOP_GOGAEKNAME = '<<재고관리>>' THEN %2 ELSE 0 END FROM "
                                   "PANMAE WHERE PANMAEDATE IS NOT NULL")
                        .arg(schema::kNoKey)
                        .arg(moved));
}

// The carry-over as all the slips before the start add it up.
double carriedDirectly(db::Connection& c, const QDate& start) {
    return c
        .scalar(QStringLiteral("SELECT COALESCE(SUM(TOP_PANMAE_MISU_PAY), 0) - "
                               "COALESCE(SUM(TOP_MAEIB_MISU_PAY), 0) FROM PANMAETOP WHERE "
                               "PANMAEDATE < ? AND JUNPU_GUBUN > 2 AND JUNPU_GUBUN < 7"),
                {QDateTime(start, QTime(0, 0))})
        .toDouble();
}

void header(db::Connection& c, int key, const QVariant& customer, int kind, const QVariant& date,
            double receivable, double payable) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "PANMAEDATE, TOP_PANMAE_MISU_PAY, TOP_MAEIB_MISU_PAY) VALUES (?, ?, "
                             "?, ?, ?, ?)"),
              {key, customer, kind, date, receivable, payable});
}

// Slips over three years of three customers and none, then changes of every
// kind; after each the sums match and the carry-over of every start is the
// slips' own.
TEST(MonthSums, CustomersFollowEveryWriteAndGiveTheCarryOver) {
    test::TestDb t;
    db::Connection& c = t.conn();
    const QVariant none;
    int key = 1;
    for (int m = 0; m < 36; m += 2)
        for (int customer : {1, 2, 3}) {
            header(c, key, customer, 3 + key % 4, day(2022, 1, 5).addMonths(m).addDays(customer * 3),
                   100.0 * key, key % 3 == 0 ? 40.0 * key : 0.0);
            ++key;
        }
    header(c, key++, none, 5, day(2023, 3, 1), 70, 0);           // without a customer
    header(c, key++, 1, 9, day(2023, 3, 1), 1e6, 0);              // a quotation: counts nowhere
    header(c, key++, 2, 5, none, 5e5, 0);                         // without a date
    const int last = key - 1;

    const struct {
        const char* what;
        const char* sql;
        db::Params params;
    } changes[] = {
        {"nothing yet", nullptr, {}},
        {"a past month's amount", "UPDATE PANMAETOP SET TOP_PANMAE_MISU_PAY = 1 WHERE "
                                  "PANMAE_TOP_COUNT = ?", {10}},
        {"moved to a later month", "UPDATE PANMAETOP SET PANMAEDATE = ? WHERE PANMAE_TOP_COUNT = ?",
         {day(2024, 11, 30), 11}},
        {"moved to an earlier month than any", "UPDATE PANMAETOP SET PANMAEDATE = ? WHERE "
                                               "PANMAE_TOP_COUNT = ?", {day(2021, 6, 1), 40}},
        {"to another customer", "UPDATE PANMAETOP SET GOGAEKCOUNT = 3 WHERE PANMAE_TOP_COUNT = ?",
         {13}},
        {"out of the kinds", "UPDATE PANMAETOP SET JUNPU_GUBUN = 16 WHERE PANMAE_TOP_COUNT = ?",
         {14}},
        {"into the kinds", "UPDATE PANMAETOP SET JUNPU_GUBUN = 4 WHERE PANMAE_TOP_COUNT = ?",
         {last - 1}},
        {"its date taken", "UPDATE PANMAETOP SET PANMAEDATE = NULL WHERE PANMAE_TOP_COUNT = ?",
         {20}},
        {"a date given", "UPDATE PANMAETOP SET PANMAEDATE = ? WHERE PANMAE_TOP_COUNT = ?",
         {day(2023, 7, 15), last}},
        {"its customer taken", "UPDATE PANMAETOP SET GOGAEKCOUNT = NULL WHERE PANMAE_TOP_COUNT = ?",
         {21}},
        {"deleted", "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?", {22}},
        {"many at once", "UPDATE PANMAETOP SET TOP_MAEIB_MISU_PAY = TOP_MAEIB_MISU_PAY + 3 WHERE "
                         "GOGAEKCOUNT = ?", {2}},
        {"a stamp only", "UPDATE PANMAETOP SET LOGIN_NAME = 'x' WHERE PANMAE_TOP_COUNT = ?", {30}},
    };
    const QDate starts[] = {QDate(2000, 1, 1), QDate(2022, 1, 1), QDate(2022, 1, 6),
                            QDate(2023, 3, 1), QDate(2023, 3, 2), QDate(2023, 7, 16),
                            QDate(2024, 12, 31), QDate(2030, 1, 1)};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        if (change.sql) c.execute(QString::fromLatin1(change.sql), change.params);
        expectCustomerSums(c);
        for (const QDate& start : starts)
            EXPECT_DOUBLE_EQ(reports::carriedOver(c, start).slips, carriedDirectly(c, start))
                << qPrintable(start.toString(Qt::ISODate));
    }
}

// Lines of products, of the stock keeper and without a product, over months;
// the sums follow their changes.
TEST(MonthSums, ProductsFollowEveryWriteOfALine) {
    test::TestDb t;
    db::Connection& c = t.conn();
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN) "
                             "VALUES (1, 1, 5)"));
    const QVariant none;
    auto line = [&](int key, const QVariant& product, const QVariant& date, double sold,
                    double bought, const QVariant& customer) {
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                 "JAEPUMCOUNT, PANMAEDATE, MAECHUL_GIBUN_SURANG, "
                                 "MAEIB_GIBUN_SURANG, MAECHUL_BANIB_SURANG, S_TOP_GOGAEKNAME) "
                                 "VALUES (?, 1, ?, ?, ?, ?, ?, ?)"),
                  {key, product, date, sold, bought, key % 5 == 0 ? 1.0 : 0.0, customer});
    };
    for (int k = 1; k <= 60; ++k)
        line(k, k % 4 == 0 ? none : QVariant(1 + k % 3), day(2023, 1, 1).addDays(k * 11),
             k % 2 ? 2.5 : 0.0, k % 2 ? 0.0 : 7.0,
             k % 7 == 0 ? QVariant(QStringLiteral("<<재고관리>>")) : QVariant(QStringLiteral("상사")));
    const struct {
        const char* what;
        const char* sql;
        db::Params params;
    } changes[] = {
        {"nothing yet", nullptr, {}},
        {"a quantity", "UPDATE PANMAE SET MAECHUL_GIBUN_SURANG = 9 WHERE PANMAE_COUNT = ?", {3}},
        {"moved back a year", "UPDATE PANMAE SET PANMAEDATE = ? WHERE PANMAE_COUNT = ?",
         {day(2022, 2, 2), 30}},
        {"another product", "UPDATE PANMAE SET JAEPUMCOUNT = 7 WHERE PANMAE_COUNT = ?", {31}},
        {"the stock keeper's now", "UPDATE PANMAE SET S_TOP_GOGAEKNAME = '<<재고관리>>' WHERE "
                                   "PANMAE_COUNT = ?", {32}},
        {"its product taken", "UPDATE PANMAE SET JAEPUMCOUNT = NULL WHERE PANMAE_COUNT = ?", {33}},
        {"deleted", "DELETE FROM PANMAE WHERE PANMAE_COUNT = ?", {34}},
        {"a slip's lines deleted", "DELETE FROM PANMAE WHERE PANMAE_COUNT BETWEEN 40 AND 45", {}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        if (change.sql) c.execute(QString::fromUtf8(change.sql), change.params);
        expectProductSums(c);
    }
}

// A bulk write suspends them in its transaction and has them made anew at
// its end (as the upgrade fills an earlier release's); the triggers keep them
// again after that, and other transactions meanwhile.
TEST(MonthSums, ABulkWriteHasThemMadeAnewAtItsEnd) {
    test::TestDb t;
    db::Connection& c = t.conn();
    header(c, 1, 1, 5, day(2023, 1, 10), 5, 0);  // before: kept by the trigger
    auto tr = c.begin();
    schema::suspendMonthSums(c, *tr);
    for (int k = 2; k <= 40; ++k)
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, PANMAEDATE, TOP_PANMAE_MISU_PAY, "
                                 "TOP_MAEIB_MISU_PAY) VALUES (?, ?, ?, ?, ?, ?)"),
                  {k, k % 5, 3 + k % 5, day(2024, 5, 1).addDays(-k * 17), 10.0 * k,
                   k % 2 ? 3.0 : 0.0},
                  tr.get());
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, JAEPUMCOUNT, "
                             "PANMAEDATE, MAEIB_GIBUN_SURANG) SELECT PANMAE_TOP_COUNT, "
                             "PANMAE_TOP_COUNT, MOD(PANMAE_TOP_COUNT, 3), PANMAEDATE, 2 FROM "
                             "PANMAETOP"),
              {}, tr.get());
    c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 1"), {}, tr.get());
    // Another PC's slip meanwhile keeps its sums.
    header(*t.secondConnection(), 100, 7, 5, day(2022, 3, 3), 70, 0);
    schema::refillMonthSums(c, *tr);
    c.execute(QStringLiteral("UPDATE PANMAETOP SET TOP_PANMAE_MISU_PAY = 1 WHERE "
                             "PANMAE_TOP_COUNT = 20"),
              {}, tr.get());
    tr->commit();
    expectCustomerSums(c);
    expectProductSums(c);
}

}  // namespace
