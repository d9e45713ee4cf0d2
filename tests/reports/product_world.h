/*
 * Fills a test database with a small trading history and supplies the request and result helpers
 * for querying it. SetUp adds customers and products first, because line() copies names, codes and
 * categories from those rows into what it stores. Each line() call goes through slipOnly() for a
 * slip of its own, then attaches a single line to that slip. runOf() builds a request over the
 * same period constants, and byKey() turns the resulting rows into a map that can be compared by
 * product.
 */
#pragma once
// Products and lines of April 2024 for the totals-by-product tests: in-use and
// stopped products sharing names, sizes "10" and "100", a product without a
// size, lines of every kind, of the stock keeper and without a product key.
#include <QDateTime>
#include <map>
#include <tuple>

#include "ledgers/ledger_history.h"
#include "reports/producttotals.h"

namespace vimbo::test {

using namespace vimbo::reports;

// Decodes the literals as UTF-8, so Korean names reach the database as proper text; inline lets
// several test sources include this header.
inline QString u(const char* s) { return QString::fromUtf8(s); }

inline const QDate kFrom(2024, 4, 1), kTo(2024, 4, 30);

// Fixture on top of LedgerHistory, whose database handle and slip counter the helpers here use.
class ProductWorld : public LedgerHistory {
  protected:
    // The base runs first because the update below needs the row of kCustomer. Customer codes must
    // be set before the first line() call, since a line keeps the code found at that moment.
    void SetUp() override {
        LedgerHistory::SetUp();
        h.addCustomer(8, u("다라상회"), {{"SAUP_GOGAEKNAME", "B-200"}});
        h.addCustomer(9, u("마바상사"), {{"SAUP_GOGAEKNAME", "C-300"}});
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET SAUP_GOGAEKNAME = 'A-100' WHERE "
                                        "GOGAEKCOUNT = ?"),
                         {kCustomer});
        // key, name, size, in use, stock, category, code
        product(1, u("볼트"), u("100"), true, 10, u("철물"), QStringLiteral("P-001"));
        // Shares its name with product 1 but is stopped, so name alone cannot tell the two apart;
        // the size must be compared whole, as "10" is also the start of "100".
        product(2, u("볼트"), u("10"), false, 50, u("철물"), QStringLiteral("P-002"));
        product(3, u("너트"), u("M5"), false, 20, u("잡화"), QStringLiteral("P-003"));
        // The null size is stored as NULL, while the stopped product 5 has the same name with a
        // size.
        product(4, u("와셔"), QString(), true, 5, u("잡화"), QStringLiteral("P-004"));
        product(5, u("와셔"), u("큰것"), false, 8, u("잡화"), QStringLiteral("P-005"));
        product(6, u("스패너"), u("소"), true, 3, u("공구"), QStringLiteral("P-006"));
        product(7, u("드릴"), u("대"), true, 2, u("공구"), QStringLiteral("P-007"));

        // Product 1: stock 10 today; bought 5 and sold 3 since the start (one
        // of them after the end), 1 returned in within the period.
        line(1, kCustomer, 6, QDate(2024, 4, 3), u("매입"), 5, 0, 0, 0, 5000);
        line(1, kCustomer, 5, QDate(2024, 4, 10), u("매출"), 0, 2, 0, 0, 3000);
        line(1, kCustomer, 5, QDate(2024, 5, 3), u("매출"), 0, 1, 0, 0, 1500);
        // A return carries its amount as a negative: the -1500 goes to the line's total and its
        // returned-in amount, and the sold amount stays 0.
        line(1, 8, 5, QDate(2024, 4, 12), u("반입"), 0, 0, 1, 0, -1500);
        // Before the period: no part of the opening stock's walk.
        line(1, kCustomer, 5, QDate(2024, 3, 20), u("매출"), 0, 4, 0, 0, 6000);
        // The stock keeper buys 4 of product 1 in the period.
        line(1, 0, 6, QDate(2024, 4, 15), u("매입"), 4, 0, 0, 0, 0, kStockKeeper);
        // A processing line only moves stock.
        line(1, kCustomer, 15, QDate(2024, 4, 16), u("가공"), 2, 0, 0, 0, 700);
        // Stopped products with lines: "볼트 10" (size 10 is no "100"),
        // "너트 M5" (no product in use of that name), "와셔 큰것".
        line(2, 8, 5, QDate(2024, 4, 5), u("매출"), 0, 7, 0, 0, 700);
        line(3, 8, 5, QDate(2024, 4, 5), u("매출"), 0, 1, 0, 0, 100);
        line(5, 9, 5, QDate(2024, 4, 6), u("매출"), 0, 2, 0, 0, 200);
        // Product 6 sold to customer 9; a line without a product key.
        line(6, 9, 5, QDate(2024, 4, 20), u("매출"), 0, 1, 0, 0, 900);
        // Neither a null key nor -1 leads to a product lookup, so the last argument supplies the
        // line's name, and size, category and product code stay null.
        line(QVariant(), 9, 5, QDate(2024, 4, 20), u("매출"), 0, 1, 0, 0, 50, {}, u("기타"));
        line(-1, 8, 5, QDate(2024, 4, 21), u("매출"), 0, 3, 0, 0, 300, {}, u("수리비"));
        // A collection on the 10th (money only).
        slipOnly(kCustomer, 3, QDate(2024, 4, 10));
    }

    // The stock is written as given, and line() issues no update of it. It therefore stands for
    // today's figure, whatever lines are added later.
    void product(int key, const QString& name, const QString& spec, bool inUse, double stock,
                 const QString& category, const QString& code) {
        // Only a null size becomes NULL; an empty but non-null string would be stored as empty
        // text.
        h.conn().execute(
            QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAE_STOP, HEUNJAEGO, "
                           "JAEGUBUNK1_S, JAEPUMCODE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {key, name, spec.isNull() ? QVariant() : QVariant(spec),
             inUse ? u("사용") : u("중지"), stock, category, code});
    }

    // Writes a slip header without lines and returns its key. With no name given, the customer's
    // current name is copied from its row; a given name is stored as it is and skips that lookup.
    int slipOnly(int customer, int kind, const QDate& date, const QString& name = {}) {
        // Raised before use, so slip keys follow the order of the calls and not the slip dates.
        const int key = ++next_;
        const QString customerName =
            name.isEmpty() ? h.conn()
                                 .scalar(QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK WHERE "
                                                        "GOGAEKCOUNT = ?"),
                                         {customer})
                                 .toString()
                           : name;
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, TOP_GOGAEKNAME, "
                           "JAEPUM_SAEBU_CHANGGO_INT) VALUES (?, ?, ?, ?, ?, '거래', ?, 1)"),
            {key, customer, kind, JunPu_GuBun_Code::text(kind), date, customerName});
        return key;
    }

    // One slip with one line; quantities bought, sold, returned in, returned out.
    void line(const QVariant& productKey, int customer, int kind, const QDate& date,
              const QString& lineKind, double bought, double sold, double in, double out,
              double amount, const QString& customerName = {}, const QString& lineName = {}) {
        // A new slip for every call, so two calls for the same customer and day still give two
        // slips.
        const int slip = slipOnly(customer, kind, date, customerName);
        QString name = lineName, spec;
        // Keys that are null, zero or negative keep the name passed in and a null size; for a
        // positive key the product's own name replaces lineName.
        if (!productKey.isNull() && productKey.toInt() > 0) {
            // The product must already have been added, as the first row is read without checking
            // that there is one.
            const db::QueryResult p = h.conn().select(
                QStringLiteral("SELECT JAEPUMNAME, GUGAEK, JAEGUBUNK1_S, JAEPUMCODE FROM JAEPUM "
                               "WHERE JAEPUMCOUNT = ?"),
                {productKey});
            name = p.rows[0][0].toString();
            spec = p.rows[0][1].toString();
        }
        // Read back from the header, so the line's customer name matches the slip's whether it was
        // passed in or looked up.
        const QString top = h.conn()
                                .scalar(QStringLiteral("SELECT TOP_GOGAEKNAME FROM PANMAETOP "
                                                       "WHERE PANMAE_TOP_COUNT = ?"),
                                        {slip})
                                .toString();
        // Comes from the customer's row even when customerName overrides the name.
        const QString code = h.conn()
                                 .scalar(QStringLiteral("SELECT SAUP_GOGAEKNAME FROM GOGAEK WHERE "
                                                        "GOGAEKCOUNT = ?"),
                                         {customer})
                                 .toString();
        const QVariant category =
            productKey.isNull() || productKey.toInt() <= 0
                ? QVariant()
                : h.conn().scalar(QStringLiteral("SELECT JAEGUBUNK1_S FROM JAEPUM WHERE "
                                                 "JAEPUMCOUNT = ?"),
                                  {productKey});
        const QVariant productCode =
            productKey.isNull() || productKey.toInt() <= 0
                ? QVariant()
                : h.conn().scalar(QStringLiteral("SELECT JAEPUMCODE FROM JAEPUM WHERE "
                                                 "JAEPUMCOUNT = ?"),
                                  {productKey});
        // The line key is ten times the slip key, unique because each slip has one line. The
        // quantity is the plain sum of the four movements, and the amount is repeated in the
        // column of each movement above zero. Selling 2 for 3000 stores quantity 2, total 3000 and
        // sold amount 3000, with bought and returned-in amounts 0. A quantity returned out shows
        // its amount only in the total.
        h.conn().execute(
            QStringLiteral(
                "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, JAEPUMCOUNT, "
                "S_JAEPUM_NAME, S_GUGAEK, SAEBU_GIBUN_NAME, SAE_GUBUN, PANMAEDATE, "
                "MAEIB_GIBUN_SURANG, MAECHUL_GIBUN_SURANG, MAECHUL_BANIB_SURANG, "
                "MAEIB_BANCHUL_SURANG, SURANG, PANMAEPAY, MAECHUL_GIBUN_PAY, MAEIB_GIBUN_PAY, "
                "MAECHUL_BANIB_PAY, S_TOP_GOGAEKNAME, S_TOP_SAUP_GOGAEKNAME, H_CODE, "
                "S_JAEPUMCODE, J_MAEIB_DANGA_SUN) "
                "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 10)"),
            {slip * 10, slip, productKey, name, spec, lineKind, kind, date, bought, sold, in, out,
             bought + sold + in + out, amount, sold > 0 ? amount : 0.0, bought > 0 ? amount : 0.0,
             in > 0 ? amount : 0.0, top, code, category, productCode});
    }

    // Request for the whole of April; by default the stock keeper is hidden and name and size are
    // left empty.
    ProductRun runOf(bool hide = true, const QString& name = {}, const QString& spec = {}) {
        ProductRun r;
        r.from = kFrom;
        r.to = kTo;
        r.hideStockKeeper = hide;
        r.name = name;
        r.spec = spec;
        r.guGaek5 = QStringLiteral("1");
        return r;
    }

    // key -> (opening stock, sold, bought)
    std::map<int, std::tuple<double, double, double>> byKey(const db::QueryResult& rows) {
        std::map<int, std::tuple<double, double, double>> out;
        // A later row with the same key replaces the earlier one, so compare the row count too
        // where duplicates matter. A null product key reads as 0, and null figures also read as 0.
        for (size_t i = 0; i < rows.rows.size(); ++i)
            out[rows.value(i, QStringLiteral("JAEPUMCOUNT")).toInt()] = {
                rows.value(i, QStringLiteral("EJUN_JAEGO")).toDouble(),
                rows.value(i, QStringLiteral("MAECHUL_GIBUN_SURANG")).toDouble(),
                rows.value(i, QStringLiteral("MAEIB_GIBUN_SURANG")).toDouble()};
        return out;
    }
};

}  // namespace vimbo::test
