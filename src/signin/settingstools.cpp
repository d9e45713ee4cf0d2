/*
 * Recomputes stored figures in bulk: the profit of slips, and the selling prices of products. For
 * profit, one ProfitRun serves all customers and keeps the purchase prices it has looked up; for
 * each customer it loads the slips in order, recalculates their lines, then writes each header
 * from the sum of its lines. Each customer is a separate transaction, so an error leaves the
 * customers before it done. Prices are set in a single transaction over all products in use, so an
 * error there leaves none changed.
 */
#include "signin/settingstools.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <cmath>
#include <optional>
#include <vector>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/db/fbconnection.h"
#include "core/money/rounding.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/stock/fifocost.h"

namespace vimbo::signin {

namespace {

double num(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toDouble() : 0.0; }

// The purchase price of the first product with a line's name (and size, when
// the line has one), looked up once per name and size for the whole run.
class PurchasePrices {
  public:
    // The cache lives as long as this object, so a purchase price changed during the run is not
    // seen for a name and size already looked up.
    explicit PurchasePrices(db::Connection& conn) : conn_(conn) {}

    std::optional<double> find(db::Transaction& tr, const QVariant& name, const QString& spec) {
        if (name.isNull() || !name.isValid()) return std::nullopt;  // = NULL finds nothing
        const QString n = name.toString();
        // The zero character keeps name and size apart: "AB" without a size and "A" with size "B"
        // would otherwise share a key.
        const QString key = n + QChar(0) + spec;
        const auto hit = cache_.constFind(key);
        // A cached nullopt is a hit as well, so a name that no product has is searched only once.
        if (hit != cache_.constEnd()) return *hit;
        // Without a size the query does not test GUGAEK at all: the product with the lowest
        // JAEPUMCOUNT under that name wins, whatever its size.
        const db::QueryResult r =
            spec.isEmpty()
                ? conn_.select(QStringLiteral("SELECT FIRST 1 MAEIBDANGA FROM JAEPUM WHERE "
                                              "JAEPUMNAME = ? ORDER BY JAEPUMCOUNT"),
                               {n}, &tr)
                : conn_.select(QStringLiteral("SELECT FIRST 1 MAEIBDANGA FROM JAEPUM WHERE "
                                              "JAEPUMNAME = ? AND GUGAEK = ? ORDER BY JAEPUMCOUNT"),
                               {n, spec}, &tr);
        std::optional<double> price;
        // A product found with a null price gives 0, not nullopt. recalcLine needs the difference:
        // a sale line is posted only when a product was found.
        if (!r.rows.empty()) price = num(r.rows[0][0]);
        cache_.insert(key, price);
        return price;
    }

  private:
    db::Connection& conn_;
    QHash<QString, std::optional<double>> cache_;
};

struct Line {
    int key = 0;
    int product = 0;
    QVariant name;
    QString spec, kind;
    double quantity = 0, price = 0, amount = 0;
    double profit = 0, percent = 0, unitCost = 0;  // as stored
};

struct Slip {
    int key = 0;
    double discount = 0, total = 0;
    std::vector<Line> lines;
};

// A customer's slips since the date with their lines, in the order the
// profit is taken (first-in-first-out depends on it).
std::vector<Slip> customerSlips(db::Connection& conn, db::Transaction& tr, int customer,
                                const QDate& from) {
    // "+ 0" keeps the date index out: the customer's index finds its few slips,
    // the date would walk every slip since the day for each customer.
    const db::QueryResult r = conn.select(
        QStringLiteral(
            "SELECT T.PANMAE_TOP_COUNT, T.DCPAY_1, T.PANMAEPAY, L.PANMAE_COUNT, L.JAEPUMCOUNT, "
            "L.S_JAEPUM_NAME, L.S_GUGAEK, L.SAEBU_GIBUN_NAME, L.SURANG, L.DANGA, L.PANMAEPAY, "
            "L.J_MAEIB_DANGA_SUN, L.SB_J_MAEIB_DANGA_SUN_PER, L.SB_J_MAEIB_DANGA_N "
            "FROM PANMAETOP T LEFT JOIN PANMAE L ON L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT "
            "WHERE T.GOGAEKCOUNT = ? AND (T.PANMAENAME <> ? OR T.PANMAENAME IS NULL) "
            "AND T.JUNPU_GUBUN > 2 AND T.PANMAEDATE + 0 >= ? "
            "ORDER BY T.PANMAEDATE, T.PANMAE_TOP_COUNT, L.PANMAE_NO, L.PANMAE_COUNT"),
        {customer, Slip_Writing_Mark, QDateTime(from, QTime(0, 0))}, &tr);
    std::vector<Slip> slips;
    for (const db::Row& row : r.rows) {
        const int key = row[0].toInt();
        // The sort keeps the rows of one slip together, so comparing with the last slip is enough
        // to start a new one.
        if (slips.empty() || slips.back().key != key) {
            Slip s;
            s.key = key;
            s.discount = num(row[1]);
            s.total = num(row[2]);
            slips.push_back(std::move(s));
        }
        // The left join gives such a slip one row with null line columns. It stays in the list, so
        // its header is still rewritten, with a profit of 0 less the discount.
        if (row[3].isNull()) continue;  // a slip without lines
        Line l;
        l.key = row[3].toInt();
        l.product = row[4].toInt();
        l.name = row[5];
        l.spec = row[6].toString().trimmed();
        l.kind = row[7].toString().trimmed();
        l.quantity = num(row[8]);
        l.price = num(row[9]);
        l.amount = num(row[10]);
        l.profit = num(row[11]);
        l.percent = num(row[12]);
        l.unitCost = num(row[13]);
        slips.back().lines.push_back(std::move(l));
    }
    return slips;
}

class ProfitRun {
  public:
    // Only 2 selects the second rule; any other value works as rule 1.
    ProfitRun(db::Connection& conn, int rule) : conn_(conn), rule1_(rule != 2), prices_(conn) {
        fifo_ = stock::fifoCostingOn();
    }

    // One customer in the caller's transaction.
    void customer(db::Transaction& tr, int key, const QDate& from, ProfitResult& res) {
        money::holdCustomer(conn_, tr, key);
        // One stamp serves all of the customer's lines and headers, so they carry the same time.
        const AuditStamp stamp = makeAuditStamp(conn_, false);
        for (Slip& slip : customerSlips(conn_, tr, key, from)) {
            long double sum = 0;
            for (Line& line : slip.lines) {
                if (recalcLine(tr, line, stamp)) ++res.lines;
                // recalcLine has put the new profit into the line even when it wrote nothing, so
                // unchanged lines count in the sum too.
                sum += line.profit;
            }
            const double profit = double(sum) - slip.discount;
            double percent = 0;
            // The header's percentage is profit over cost, not over sales: a total of 1000 with a
            // profit of 200 gives 200 / 800 * 100 = 25. The last test avoids a division by zero
            // when the cost is 0.
            if (profit != 0 && slip.total != 0 && profit != slip.total)
                percent = profit / (slip.total - profit) * 100;
            conn_.execute(QStringLiteral("UPDATE PANMAETOP SET GITAPAY4 = ?, TOP_GITAPAY4_PER = ?, "
                                         "LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, "
                                         "DATA_EDIT_TIME = ? WHERE PANMAE_TOP_COUNT = ?"),
                          {profit, percent, stamp.loginName, stamp.gubun, stamp.date, stamp.time,
                           slip.key},
                          &tr);
            ++res.slips;
        }
    }

  private:
    // The line's cost through the layers when costing is on: what the line
    // took before goes back first, so a second run takes the same layers.
    double throughLayers(db::Transaction& tr, const Line& line, double profit) {
        if (!fifo_) return profit;
        stock::undoFifoCost(conn_, tr, line.key);
        return stock::applyFifoCost(conn_, tr, line.key, line.product, line.quantity, line.price,
                                    profit);
    }

    // Computes the line's three profit columns; writes them when the line is
    // a sale or return (always posted) or when they change. True when written.
    bool recalcLine(db::Transaction& tr, Line& line, const AuditStamp& stamp) {
        const std::optional<double> found = prices_.find(tr, line.name, line.spec);
        const double p = found.value_or(0);
        const double q = line.quantity, price = line.price, amount = line.amount;
        double profit = 0, percent = 0, unitCost = 0;
        bool posted = false;
        if (line.kind == SaeBu_GiBun::Sold) {
            // Rule 1 takes a line with price 0 as a loss: quantity 2, price 0 and purchase price
            // 500 give a profit of -1000 and a unit cost of 500. Under rule 2 the same line keeps
            // zeros in all three columns and is written only if it held something else.
            if (found && (rule1_ || (q != 0 && price != 0))) {
                posted = true;
                unitCost = p;
                if (rule1_ || (q != 0 && price != 0 && p != 0)) {
                    // With costing on, the profit returned by the layers replaces the one worked
                    // out from the purchase price, and the percentage and unit cost below follow
                    // from it.
                    profit = throughLayers(tr, line, q * (price - p));
                    // A line's percentage is profit over its amount, to two decimals: quantity 10
                    // at 300 with purchase price 200 gives profit 1000 on 3000, so 3333.33 + 0.5
                    // is cut to 3333 and becomes 33.33.
                    if (profit != 0 && unitCost != 0 && amount != 0 && q != 0)
                        percent = std::trunc(profit / amount * 100 * 100 + 0.5) / 100;
                    // The unit cost is worked back from the profit, so it agrees with what the
                    // layers charged. In the example above (3000 - 1000) / 10 gives 200 again; a
                    // layer profit of 800 would give 220. When amount and profit are equal, the
                    // purchase price stays.
                    if (amount - profit != 0 && q != 0) unitCost = (amount - profit) / q;
                }
            }
        } else if (line.kind == SaeBu_GiBun::ReturnedIn) {
            // Unlike a sale, a return is posted even when no product was found; the purchase price
            // then counts as 0.
            posted = true;
            unitCost = p;
            if (rule1_ || (q != 0 && price != 0 && p != 0)) {
                // The profit is handed over with its sign turned and turned back afterwards. With
                // costing off the two signs cancel, which leaves q * (price - p). The unit cost of
                // a return stays at the purchase price.
                profit = -throughLayers(tr, line, -(q * (price - p)));
                if (profit != 0 && unitCost != 0 && amount != 0 && q != 0)
                    percent = -(profit / amount * 100);
            }
        }
        // A line of another kind arrives here with three zeros, so it is written only to clear old
        // figures.
        const bool changed =
            profit != line.profit || percent != line.percent || unitCost != line.unitCost;
        // Must come before the early return, since customer() adds up this field for the header.
        line.profit = profit;
        if (!posted && !changed) return false;
        conn_.execute(
            QStringLiteral("UPDATE PANMAE SET J_MAEIB_DANGA_SUN = ?, SB_J_MAEIB_DANGA_SUN_PER = ?, "
                           "SB_J_MAEIB_DANGA_N = ?, LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, "
                           "DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? WHERE PANMAE_COUNT = ?"),
            {profit, percent, unitCost, stamp.loginName, stamp.gubun, stamp.date, stamp.time,
             line.key},
            &tr);
        return true;
    }

    db::Connection& conn_;
    bool rule1_;
    bool fifo_ = false;
    PurchasePrices prices_;
};

}  // namespace

// The customer list comes first so that progress counts all customers, including those without
// slips. Errors are not caught here and end the run.
ProfitResult recalculateProfit(db::Connection& conn, const QDate& from, int zeroPriceRule,
                               const ToolProgress& progress) {
    const db::QueryResult customers = conn.select(QStringLiteral(
        "SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT IS NOT NULL ORDER BY GOGAEKCOUNT"));
    // Customers without a slip since the date are only counted.
    QSet<int> withSlips;
    {
        // This test is wider than the one in customerSlips, which also drops unfinished slips. A
        // customer with nothing but those opens a transaction and adds no slips or lines to the
        // counts.
        const db::QueryResult r = conn.select(
            QStringLiteral("SELECT DISTINCT GOGAEKCOUNT FROM PANMAETOP WHERE PANMAEDATE >= ? "
                           "AND JUNPU_GUBUN > 2 AND GOGAEKCOUNT IS NOT NULL"),
            {QDateTime(from, QTime(0, 0))});
        for (const db::Row& row : r.rows) withSlips.insert(row[0].toInt());
    }
    const int total = int(customers.rows.size());
    ProfitRun run(conn, zeroPriceRule);
    ProfitResult res;
    // Shows 1 before the first customer is done, or 0 of 0 when there are none.
    if (progress) progress(std::min(1, total), total);
    for (const db::Row& row : customers.rows) {
        const int key = row[0].toInt();
        if (withSlips.contains(key)) {
            // A line's undo and its new links, and the slip's lines and header,
            // are never committed apart.
            ProfitResult part;
            db::runInTransaction(conn, [&](db::Transaction& tr) {
                // Counts start afresh inside the body and are added to the totals only after the
                // transaction returns, so a repeated body would not count twice.
                part = {};
                run.customer(tr, key, from, part);
            });
            res.slips += part.slips;
            res.lines += part.lines;
        }
        ++res.customers;
        if (progress) progress(res.customers, total);
    }
    return res;
}

int recalculatePrices(TDM1& dm, const PriceRule& rule) {
    // Both name lists run in the order of rule.percent: the same index means the same price in all
    // three.
    static const char* const kPrices[] = {"MAECHULDANGA", "SOBIJAGA", "PANMAEPAY1", "PANMAEPAY2",
                                          "PANMAEPAY3"};
    static const char* const kMarkups[] = {"MAECHULDANGA_PRO", "SOBIJAGA_PRO", "PANMAEPAY1_PRO",
                                           "PANMAEPAY2_PRO", "PANMAEPAY3_PRO"};
    bool anyPercent = false, anyZero = false;
    // The two flags decide which products are touched. With all percentages 0 no price changes and
    // only the markup columns are cleared; with none at 0, products without a purchase price are
    // skipped.
    for (int p : rule.percent) {
        anyPercent = anyPercent || p != 0;
        anyZero = anyZero || p == 0;
    }
    // The product window's dataset rules (derived columns, stamps) on a
    // dataset of our own, so the window's current product is left alone.
    db::Dataset* shared = dm.dataset(QStringLiteral("Jae_Q1"));
    db::Connection& conn = *dm.pFIBDatabase1;
    int written = 0;
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        db::Dataset products(&conn, QStringLiteral("Price_Recalc_Query"));
        products.setTable(QStringLiteral("JAEPUM"), QStringLiteral("JAEPUMCOUNT"));
        products.setSelectSql(QStringLiteral(
            "SELECT * FROM JAEPUM WHERE JAE_STOP = :A_JAE_STOP "
            "ORDER BY JAEGUBUNK1_S, JAEPUMNAME, GUGAEK, COLOR"));
        products.setParam(QStringLiteral("A_JAE_STOP"), QStringLiteral("사용"));
        // Without the shared dataset the rows are posted without these two hooks.
        if (shared) {
            products.setBeforePost(shared->beforePost());
            products.setWriteUpdate(shared->writeUpdate());
        }
        // Set before open, so the read and all posts belong to the one transaction.
        products.setTransaction(&tr);
        products.open();
        written = 0;
        for (products.first(); !products.eof(); products.next()) {
            const double m = products.number(QStringLiteral("MAEIBDANGA"));
            const bool prices = wholeNumber(m) > 0 && anyPercent;
            if (!prices && !anyZero) continue;
            products.edit();
            if (prices) {
                for (int i = 0; i < 5; ++i) {
                    // The percentage is the whole price, not an addition to it: 125 on a purchase
                    // price of 1230 gives 1537.5, which unit 100 turns into 1600 upwards or 1500
                    // downwards. A percentage of 0 beside others that are not 0 sets its price to
                    // 0.
                    double v = rule.percent[i] * m / 100;
                    if (rule.rounding == settings::PriceRounding::Up)
                        v = double(Round_By_Unit(kRoundUp, rule.unit, v));
                    else if (rule.rounding == settings::PriceRounding::Down)
                        v = double(Round_By_Unit(kRoundTowardZero, rule.unit, v));
                    products.setValue(QString::fromLatin1(kPrices[i]), v);
                }
            }
            // Stands outside the price block because products without a purchase price have their
            // markups cleared too.
            for (int i = 0; i < 5; ++i)
                if (rule.percent[i] == 0) products.setValue(QString::fromLatin1(kMarkups[i]), 0);
            products.post();
            ++written;
        }
        products.close();
    });
    return written;
}

}  // namespace vimbo::signin
