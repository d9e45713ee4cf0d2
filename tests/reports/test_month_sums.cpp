// The month sums the totals read for what lies before their period: every
// write of a slip header or line keeps them, whatever month it touches, to
// the last stored digit; the carry-over and the opening stock read from them
// equal the sums over every slip and line before; keys no save holds make no
// rows; a key's first movement made by two transactions at once fails
// neither; and until the sums are made whole the totals read the slips.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "core/db/txrunner.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/numbers.h"
#include "core/schema/monthsums.h"
#include "core/session.h"
#include "core/slips/slipdelete.h"
#include "core/upgrade/schemaupgrade.h"
#include "ledgers/collection.h"
#include "products/production.h"
#include "reports/producttotals.h"
#include "reports/totalsframe.h"
#include "sales/bulkdelete.h"
#include "sales/linesave.h"
#include "sales/slipclose.h"
#include "signin/datareset.h"
#include "support/childpc.h"
#include "support/monthsumcheck.h"
#include "support/savingpc.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

using test::expectCustomerSums;
using test::expectProductSums;
using test::kMovedSql;
using test::makeReleaseBeforeTheSums;
using test::triggerCount;

// The carry-over as all the slips before the start add it up.
double carriedDirectly(db::Connection& c, const QDate& start) {
    return c
        .scalar(QStringLiteral("SELECT COALESCE(SUM(TOP_PANMAE_MISU_PAY), 0) - "
                               "COALESCE(SUM(TOP_MAEIB_MISU_PAY), 0) FROM PANMAETOP WHERE "
                               "PANMAEDATE < ? AND JUNPU_GUBUN > 2 AND JUNPU_GUBUN < 7"),
                {QDateTime(start, QTime(0, 0))})
        .toDouble();
}

// The movement of the lines of a key from the start on, as the opening stock
// takes it.
double movedFrom(db::Connection& c, const QString& keyCondition, const QDate& from,
                 bool hideKeeper) {
    return c
        .scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM PANMAE WHERE %2 AND PANMAEDATE "
                               ">= ? AND (? = 0 OR S_TOP_GOGAEKNAME <> '<<재고관리>>')")
                    .arg(kMovedSql, keyCondition),
                {QDateTime(from, QTime(0, 0)), hideKeeper ? 1 : 0})
        .toDouble();
}

void header(db::Connection& c, int key, const QVariant& customer, int kind, const QVariant& date,
            double receivable, double payable) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "PANMAEDATE, TOP_PANMAE_MISU_PAY, TOP_MAEIB_MISU_PAY) VALUES (?, ?, "
                             "?, ?, ?, ?)"),
              {key, customer, kind, date, receivable, payable});
}

void line(db::Connection& c, int key, int slip, const QVariant& product, const QVariant& date,
          double sold, double bought, const QString& customer = QStringLiteral("상사"),
          const QString& name = QStringLiteral("사과"), db::Transaction* tr = nullptr) {
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, JAEPUMCOUNT, "
                             "PANMAEDATE, MAECHUL_GIBUN_SURANG, MAEIB_GIBUN_SURANG, "
                             "S_TOP_GOGAEKNAME, S_JAEPUM_NAME, SAEBU_GIBUN_NAME) VALUES (?, ?, ?, "
                             "?, ?, ?, ?, ?, ?)"),
              {key, slip, product, date, sold, bought, customer, name,
               sold != 0 ? QStringLiteral("매출") : QStringLiteral("매입")},
              tr);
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
            header(c, key, customer, 3 + key % 4,
                   day(2022, 1, 5).addMonths(m).addDays(customer * 3), 100.25 * key,
                   key % 3 == 0 ? 40.1 * key : 0.0);
            ++key;
        }
    header(c, key++, none, 5, day(2023, 3, 1), 70, 0);           // without a customer
    header(c, key++, -5, 6, day(2022, 9, 1), 0, 30.5);           // nor this one
    header(c, key++, 1, 9, day(2023, 3, 1), 1e6, 0);              // a quotation: counts nowhere
    header(c, key++, 2, 5, none, 5e5, 0);                         // without a date
    const int last = key - 1;

    const struct {
        const char* what;
        const char* sql;
        db::Params params;
    } changes[] = {
        {"nothing yet", nullptr, {}},
        {"a past month's amount",
         "UPDATE PANMAETOP SET TOP_PANMAE_MISU_PAY = 1.07 WHERE "
         "PANMAE_TOP_COUNT = ?",
         {10}},
        {"moved to a later month",
         "UPDATE PANMAETOP SET PANMAEDATE = ? WHERE PANMAE_TOP_COUNT = ?",
         {day(2024, 11, 30), 11}},
        {"moved to an earlier month than any",
         "UPDATE PANMAETOP SET PANMAEDATE = ? WHERE "
         "PANMAE_TOP_COUNT = ?",
         {day(2021, 6, 1), 40}},
        {"to another customer",
         "UPDATE PANMAETOP SET GOGAEKCOUNT = 3 WHERE PANMAE_TOP_COUNT = ?",
         {13}},
        {"out of the kinds",
         "UPDATE PANMAETOP SET JUNPU_GUBUN = 16 WHERE PANMAE_TOP_COUNT = ?",
         {14}},
        {"into the kinds",
         "UPDATE PANMAETOP SET JUNPU_GUBUN = 4 WHERE PANMAE_TOP_COUNT = ?",
         {last - 1}},
        {"its date taken",
         "UPDATE PANMAETOP SET PANMAEDATE = NULL WHERE PANMAE_TOP_COUNT = ?",
         {20}},
        {"a date given",
         "UPDATE PANMAETOP SET PANMAEDATE = ? WHERE PANMAE_TOP_COUNT = ?",
         {day(2023, 7, 15), last}},
        {"its customer taken",
         "UPDATE PANMAETOP SET GOGAEKCOUNT = NULL WHERE PANMAE_TOP_COUNT = ?",
         {21}},
        {"a customer given",
         "UPDATE PANMAETOP SET GOGAEKCOUNT = 2 WHERE PANMAE_TOP_COUNT = ?",
         {last - 3}},
        {"deleted", "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?", {22}},
        {"many at once",
         "UPDATE PANMAETOP SET TOP_MAEIB_MISU_PAY = TOP_MAEIB_MISU_PAY + 3.3 WHERE "
         "GOGAEKCOUNT = ?",
         {2}},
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
            EXPECT_NEAR(reports::carriedOver(c, start).slips, carriedDirectly(c, start), 1e-6)
                << qPrintable(start.toString(Qt::ISODate));
    }
}

// The carry-over reads the months before the start one at a time while
// many customers are still open and looks the rest up: twelve customers with
// slips every month, three every fifth month, one whose latest month is the
// start's, one whose first slip comes after it, amounts of odd cents (each
// counts to the hundredth, the whole too). Each start gives what the slips
// before it give, to the last stored digit.
TEST(MonthSums, TheCarryOverOfMonthlyAndRareCustomersIsTheSlipsOwn) {
    test::TestDb t;
    db::Connection& c = t.conn();
    int key = 1;
    for (int m = 0; m < 24; ++m) {
        const QDateTime first = day(2022, 1, 3).addMonths(m);
        for (int customer = 1; customer <= 12; ++customer, ++key)
            header(c, key, customer, 3 + key % 4, first.addDays(customer), 0.1 * key + 0.005,
                   key % 3 == 0 ? 0.2 * key + 0.015 : 0.0);
        if (m % 5 == 0)
            for (int customer = 13; customer <= 15; ++customer)
                header(c, key++, customer, 5, first, 1000.07 * customer, 0);
    }
    header(c, key++, 16, 5, day(2023, 6, 10), 300.33, 0);  // last month: the start's
    header(c, key++, 16, 5, day(2022, 2, 10), 10.01, 0);
    header(c, key++, 17, 6, day(2023, 9, 1), 0, 77.77);  // first slip after the start
    for (const QDate& start : {QDate(2023, 6, 1), QDate(2023, 6, 11), QDate(2022, 12, 1),
                               QDate(2023, 12, 15), QDate(2022, 1, 1)}) {
        SCOPED_TRACE(qPrintable(start.toString(Qt::ISODate)));
        // Each amount to the hundredth, as the sums count; the months before
        // the start's and the days of that month before the start each summed
        // to the hundredth, and the whole again.
        const QDateTime monthStart(QDate(start.year(), start.month(), 1), QTime(0, 0));
        const QString sum = QStringLiteral(
            "FROM PANMAETOP WHERE JUNPU_GUBUN > 2 AND JUNPU_GUBUN < 7 AND PANMAEDATE >= ? AND "
            "PANMAEDATE < ?");
        const double direct =
            c.scalar(QStringLiteral("SELECT ROUND(SUM(ROUND(TOP_PANMAE_MISU_PAY, 2) - "
                                    "ROUND(TOP_MAEIB_MISU_PAY, 2)), 2) ") +
                         sum,
                     {day(2000, 1, 1), monthStart})
                .toDouble();
        const double days =
            c.scalar(QStringLiteral("SELECT COALESCE(SUM(ROUND(TOP_PANMAE_MISU_PAY, 2)), 0) - "
                                    "COALESCE(SUM(ROUND(TOP_MAEIB_MISU_PAY, 2)), 0) ") +
                         sum,
                     {monthStart, QDateTime(start, QTime(0, 0))})
                .toDouble();
        EXPECT_DOUBLE_EQ(reports::carriedOver(c, start).slips,
                         reports::carriedPart(direct + reports::carriedPart(days)));
    }
}

// Lines of products, of the stock keeper, free-text lines and lines without a
// product, over months; the sums follow their changes.
TEST(MonthSums, ProductsFollowEveryWriteOfALine) {
    test::TestDb t;
    db::Connection& c = t.conn();
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN) "
                             "VALUES (1, 1, 5)"));
    const QVariant none;
    for (int k = 1; k <= 60; ++k) {
        const QVariant product = k % 4 == 0   ? none
                                 : k % 9 == 0 ? QVariant(-1)
                                              : QVariant(1 + k % 3);
        line(c, k, 1, product, day(2023, 1, 1).addDays(k * 11), k % 2 ? 2.5 : 0.0,
             k % 2 ? 0.0 : 7.125,
             k % 7 == 0 ? QStringLiteral("<<재고관리>>") : QStringLiteral("상사"));
        if (k % 5 == 0)
            c.execute(QStringLiteral("UPDATE PANMAE SET MAECHUL_BANIB_SURANG = 1.0001 WHERE "
                                     "PANMAE_COUNT = ?"),
                      {k});
    }
    const struct {
        const char* what;
        const char* sql;
        db::Params params;
    } changes[] = {
        {"nothing yet", nullptr, {}},
        {"a quantity", "UPDATE PANMAE SET MAECHUL_GIBUN_SURANG = 9.3 WHERE PANMAE_COUNT = ?", {3}},
        {"moved back a year",
         "UPDATE PANMAE SET PANMAEDATE = ? WHERE PANMAE_COUNT = ?",
         {day(2022, 2, 2), 30}},
        {"another product", "UPDATE PANMAE SET JAEPUMCOUNT = 7 WHERE PANMAE_COUNT = ?", {31}},
        {"the stock keeper's now",
         "UPDATE PANMAE SET S_TOP_GOGAEKNAME = '<<재고관리>>' WHERE "
         "PANMAE_COUNT = ?",
         {32}},
        {"its product taken", "UPDATE PANMAE SET JAEPUMCOUNT = NULL WHERE PANMAE_COUNT = ?", {33}},
        {"free text now", "UPDATE PANMAE SET JAEPUMCOUNT = -1 WHERE PANMAE_COUNT = ?", {34}},
        {"a product given", "UPDATE PANMAE SET JAEPUMCOUNT = 2 WHERE PANMAE_COUNT = ?", {36}},
        {"deleted", "DELETE FROM PANMAE WHERE PANMAE_COUNT = ?", {35}},
        {"a slip's lines deleted", "DELETE FROM PANMAE WHERE PANMAE_COUNT BETWEEN 40 AND 45", {}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        if (change.sql) c.execute(QString::fromUtf8(change.sql), change.params);
        expectProductSums(c);
    }
}

// A sale of 1,001, a collection of 0.3, a slip of 999 × 99,999,999 saved and
// deleted in an earlier month, a collection of 0.2, through the program's
// own routines: the sums hold 1,000.5 to the last digit, as the slips do,
// and the totals show 1,001.
TEST(MonthSums, ExactAfterAHugeSlipCameAndWent) {
    test::TestDb t;
    db::Connection& c = t.conn();
    session().userName = QStringLiteral("관리자");
    session().mode = QStringLiteral("단일 제품");
    c.execute(
        QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (7, '가나상사')"));
    c.execute(
        QStringLiteral("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, "
                       "BANK_NO, H_COUNT) VALUES (1, '*금고(현금)', '*사무실내 현금', 1, 1)"));
    auto sale = [&](int key, const QDate& date, double quantity, double price) {
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, "
                                 "JAEPUM_SAEBU_CHANGGO_INT, TOPGITAS3) VALUES (?, 7, 5, '판 매', "
                                 "'전표작성중..', ?, 1, '면세')"),
                  {key, QDateTime(date, QTime(0, 0))});
        sales::LineInput in;
        in.name = QStringLiteral("자유입력");
        in.quantity = quantity;
        in.price = price;
        in.kind = sales::kSaleKind;
        sales::LineSave s;
        s.line = sales::checkLineInput(in, QString()).line;
        s.headerKey = key;
        ASSERT_EQ(sales::saveSaleLine(c, s).status, sales::LineSaveResult::Status::Saved);
        sales::SlipClose close;
        close.headerKey = key;
        close.customerKey = 7;
        sales::closeSaleSlip(c, close);
    };
    auto collection = [&](int key, const QDate& date, double amount) {
        c.execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                           "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE) VALUES (?, 7, "
                           "3, '수 금', '전표작성중..', ?)"),
            {key, QDateTime(date, QTime(0, 0))});
        ledgers::collection::CloseInput in;
        in.headerKey = key;
        in.amounts.c = {amount, 0, 0, 0};
        in.account = QStringLiteral("*금고(현금)");
        in.accountNumber = QStringLiteral("*사무실내 현금");
        ASSERT_EQ(ledgers::collection::close(c, in).outcome, ledgers::collection::Outcome::Saved);
    };
    sale(101, QDate(2024, 2, 5), 1, 1001);
    collection(102, QDate(2024, 3, 10), 0.3);
    sale(103, QDate(2024, 2, 20), 999, 99'999'999);  // before the latest month
    ASSERT_EQ(c.scalar(QStringLiteral("SELECT TOP_PANMAE_MISU_PAY FROM PANMAETOP WHERE "
                                      "PANMAE_TOP_COUNT = 103"))
                  .toDouble(),
              99'899'999'001.0);
    slips::deleteSlip(c, 103);
    collection(104, QDate(2024, 3, 20), 0.2);

    expectCustomerSums(c);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TOP_PANMAE_MISU_PAY - TOP_MAEIB_MISU_PAY FROM "
                                      "GOGAEK_MONTH_SUM WHERE GOGAEKCOUNT = 7 AND SUM_MONTH = ?"),
                       {schema::kAllMonths})
                  .toDouble(),
              1000.5);
    const reports::CarriedOver carried = reports::carriedOver(c, QDate(2024, 5, 1));
    EXPECT_EQ(carried.slips, 1000.5);
    EXPECT_EQ(reports::carriedOver(c, QDate(2024, 3, 1)).slips, 1001.0);
    reports::Summary s;
    s.carried = carried.total();
    EXPECT_EQ(reports::panelTexts(s).at(1).trimmed(), QStringLiteral("1,001"));
}

// The engine's own paths in a random order over a small world: sales and
// purchases with returns, their lines changed, slips moved to another date by
// a post before their close, collections, deletes, a bulk delete, a
// production and a reset of the transactions, with amounts in fractions of a
// won and near the ceiling. After each the sums equal the slips' and lines'
// own, and a whole walk of every customer finds nothing to write.
TEST(MonthSums, EngineActionsInARandomOrderKeepThemAndTheBalances) {
    test::TestDb t;
    db::Connection& c = t.conn();
    session().userName = QStringLiteral("관리자");
    session().mode = QStringLiteral("단일 제품");
    session().workingDate = QStringLiteral("2024-12-31");
    for (int k = 1; k <= 3; ++k)
        c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                  {k, QStringLiteral("거래처%1").arg(k)});
    for (int k = 1; k <= 3; ++k)
        c.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, DANWI, "
                                 "MAECHULDANGA, MAEIBDANGA, SIL_HEUNJAEGO, HEUNJAEGO, JAE_STOP, "
                                 "JAEGUBUNK1_S) VALUES (?, ?, '', 'EA', 1000, 700, 0, 0, '사용', "
                                 "'기본')"),
                  {k, QStringLiteral("상품%1").arg(k)});
    c.execute(
        QStringLiteral("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, "
                       "BANK_NO, H_COUNT) VALUES (1, '*금고(현금)', '*사무실내 현금', 1, 1)"));
    c.execute(
        QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME = "
                       "'PANMAETOP'"));
    std::mt19937 random(86);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto someDay = [&] { return QDate(2023, 1, 1).addDays(pick(730)); };
    // Amounts of every size: whole won, hundredths, and one near the ceiling.
    auto somePrice = [&] {
        switch (pick(4)) {
            case 0:
                return 1000.0 + pick(9000);
            case 1:
                return (pick(100000) + 1) / 100.0;
            case 2:
                return 99'999'999'999.99 - pick(5);
            default:
                return 0.37 * (pick(50) + 1);
        }
    };
    int nextSlip = 2000;
    auto newHeader = [&](int kind, int customer, const QDate& date) {
        const int key = ++nextSlip;
        const QString kindText = kind == 5   ? QStringLiteral("판 매")
                                 : kind == 6 ? QStringLiteral("구 매")
                                             : QStringLiteral("수 금");
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, "
                                 "JAEPUM_SAEBU_CHANGGO_INT, TOPGITAS3) VALUES (?, ?, ?, ?, "
                                 "'전표작성중..', ?, 1, '세별도')"),
                  {key, customer, kind, kindText, QDateTime(date, QTime(0, 0))});
        return key;
    };
    auto headerOf = [&](int key) {
        return c.select(QStringLiteral("SELECT JUNPU_GUBUN, GOGAEKCOUNT, PANMAEDATE FROM "
                                       "PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                        {key});
    };
    auto close = [&](int key, std::vector<QDateTime> earlier = {}) {
        const db::QueryResult h = headerOf(key);
        if (h.rows.empty()) return;
        sales::SlipClose close;
        close.headerKey = key;
        close.customerKey = h.rows[0][1].toInt();
        close.family =
            h.rows[0][0].toInt() == 6 ? sales::SlipFamily::Purchase : sales::SlipFamily::Sale;
        close.earlierDates = std::move(earlier);
        sales::closeSaleSlip(c, close);
    };
    int refused = 0;
    auto saveLine = [&](int key, sales::LineAction action, int lineKey) {
        const db::QueryResult h = headerOf(key);
        const bool purchase = h.rows[0][0].toInt() == 6;
        sales::LineInput in;
        in.name =
            pick(5) == 0 ? QStringLiteral("자유입력") : QStringLiteral("상품%1").arg(pick(3) + 1);
        in.price = somePrice();
        in.quantity =
            (pick(2) ? 1 : pick(20) + 1) * (pick(4) == 0 ? -1.0 : 1.0) / (pick(3) == 0 ? 4 : 1);
        if (std::abs(in.price * in.quantity) > 999'999'999'999.0) in.quantity = 1;
        in.amount = in.price * in.quantity;
        in.kind = purchase ? sales::kPurchaseKind : sales::kSaleKind;
        const sales::SlipFamily family =
            purchase ? sales::SlipFamily::Purchase : sales::SlipFamily::Sale;
        sales::LineSave s;
        s.family = family;
        s.action = action;
        s.lineKey = lineKey;
        s.line = sales::checkLineInput(in, QString(), family).line;
        s.headerKey = key;
        // A line that takes its slip past the ceiling is refused as the
        // editor shows it, and nothing of it stays.
        try {
            sales::saveSaleLine(c, s);
        } catch (const OutOfRangeError&) {
            ++refused;
        }
    };
    auto anySlip = [&](const char* kinds) {
        const db::QueryResult r = c.select(
            QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE JUNPU_GUBUN IN (%1) "
                           "ORDER BY PANMAE_TOP_COUNT")
                .arg(QLatin1String(kinds)));
        return r.rows.empty() ? 0 : r.rows[size_t(pick(int(r.rows.size())))][0].toInt();
    };
    auto anyLine = [&](int key) {
        const db::QueryResult r =
            c.select(QStringLiteral("SELECT PANMAE_COUNT FROM PANMAE WHERE PANMAE_TOP_COUNT = ? "
                                    "ORDER BY PANMAE_COUNT"),
                     {key});
        return r.rows.empty() ? 0 : r.rows[size_t(pick(int(r.rows.size())))][0].toInt();
    };
    bool resetDone = false;
    for (int step = 0; step < 160; ++step) {
        const int action = pick(100);
        QString what;
        try {
            if (action < 30) {
                what = QStringLiteral("a new sale or purchase");
                const int key = newHeader(pick(3) ? 5 : 6, pick(3) + 1, someDay());
                for (int n = pick(3) + 1; n > 0; --n) saveLine(key, sales::LineAction::Append, 0);
                close(key);
            } else if (action < 45) {
                what = QStringLiteral("a line changed or deleted");
                if (const int key = anySlip("5, 6"))
                    if (const int line = anyLine(key)) {
                        saveLine(key,
                                 pick(3) ? sales::LineAction::Modify : sales::LineAction::Delete,
                                 line);
                        close(key);
                    }
            } else if (action < 65) {
                what = QStringLiteral("a slip moved by a post before its close");
                if (const int key = anySlip("5, 6")) {
                    const QDateTime was = headerOf(key).rows[0][2].toDateTime();
                    std::vector<QDateTime> had{was};
                    for (int posts = pick(2) + 1; posts > 0; --posts) {
                        const QDateTime to(someDay(), QTime(0, 0));
                        c.execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = ? WHERE "
                                                 "PANMAE_TOP_COUNT = ?"),
                                  {to, key});
                        had.push_back(to);
                    }
                    if (pick(2)) saveLine(key, sales::LineAction::Append, 0);
                    close(key, had);
                }
            } else if (action < 78) {
                what = QStringLiteral("a collection");
                const int key = newHeader(3, pick(3) + 1, someDay());
                ledgers::collection::CloseInput in;
                in.headerKey = key;
                in.amounts.c = {pick(2) ? (pick(100000) + 1) / 100.0 : 1000.0 * (pick(50) + 1), 0,
                                0, 0};
                in.account = QStringLiteral("*금고(현금)");
                in.accountNumber = QStringLiteral("*사무실내 현금");
                ledgers::collection::close(c, in);
            } else if (action < 90) {
                what = QStringLiteral("a slip deleted");
                if (const int key = anySlip("3, 5, 6")) slips::deleteSlip(c, key);
            } else if (action < 94) {
                what = QStringLiteral("a bulk delete");
                // A receivable past the ceiling is not carried: refused, nothing deleted.
                try {
                    sales::deleteSlipsThrough(c, pick(3) + 1, someDay());
                } catch (const OutOfRangeError&) {
                    ++refused;
                }
            } else if (action < 98) {
                what = QStringLiteral("a production");
                std::vector<products::ProductionRow> rows =
                    products::productionProducts(c, products::kAllCategories);
                for (auto& r : rows) r.produced = pick(3) * 1.5;
                if (!rows.empty()) rows[0].produced = 2.25;
                products::saveProduction(c, t.dm(), someDay(), rows);
            } else if (!resetDone) {
                what = QStringLiteral("a reset of the transactions");
                resetDone = true;
                signin::resetData(c, signin::ResetItem::Transactions, QDate(2023, 6, 30), true);
            } else {
                continue;
            }
        } catch (const std::exception& e) {
            FAIL() << "step " << step << ", " << what.toStdString() << ": "
                   << ui::userText(e).toStdString();
        }
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << what.toStdString());
        expectCustomerSums(c);
        expectProductSums(c);
        // The reset leaves the running balances to the slips that carry the
        // receivables, unwalked: its walk here is the user's "금액재계산".
        const bool reset = what.contains(QStringLiteral("reset"));
        for (int customer = 1; customer <= 3; ++customer) {
            const money::BalanceResult whole = money::walkCustomerBalance(c, customer);
            if (!reset) {
                ASSERT_EQ(whole.slipsWritten, 0) << "customer " << customer;
            }
        }
        if (HasFailure()) return;
    }
    // Every kind of key made rows, and some lines met the ceiling.
    EXPECT_GT(refused, 0);
    EXPECT_GT(c.scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK_MONTH_SUM")).toInt(), 3);
    EXPECT_GT(c.scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM_MONTH_SUM")).toInt(), 3);
}

// Keys no save holds make no row, and the totals read their lines: a product
// row of free-text lines and one of lines without a product, named like a
// product in use, start from that product's stock less their own movement.
TEST(MonthSums, KeysWithoutSumsAreReadFromTheirLines) {
    test::TestDb t;
    db::Connection& c = t.conn();
    c.execute(
        QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAE_STOP, "
                       "HEUNJAEGO) VALUES (5, '사과', '', '사용', 100)"));
    c.execute(
        QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN) "
                       "VALUES (1, 1, 5)"));
    const QVariant none;
    int key = 1;
    // Before, in and after June, and before June 10 in June.
    for (const QDateTime& d : {day(2024, 4, 3), day(2024, 6, 2), day(2024, 6, 12), day(2024, 8, 1)})
        for (const QVariant& product : {QVariant(-1), none, QVariant(5)}) {
            line(c, key++, 1, product, d, 2.5, 0);
            line(c, key++, 1, product, d, 0, 10, QStringLiteral("<<재고관리>>"));
        }
    expectProductSums(c);
    for (const bool hide : {true, false})
        for (const QDate& from : {QDate(2024, 6, 1), QDate(2024, 6, 10)})
            for (const QDate& to : {QDate(2024, 6, 30), QDate(2024, 7, 31)}) {
                SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2 %3")
                                            .arg(from.toString(Qt::ISODate),
                                                 to.toString(Qt::ISODate), hide ? "hidden" : "")));
                reports::ProductRun run;
                run.from = from;
                run.to = to;
                run.hideStockKeeper = hide;
                const db::QueryResult rows = reports::productRows(c, run);
                ASSERT_EQ(rows.rows.size(), 3u);
                for (size_t r = 0; r < rows.rows.size(); ++r) {
                    const QVariant k = rows.value(r, QStringLiteral("JAEPUMCOUNT"));
                    const QString condition =
                        k.isNull() ? QStringLiteral("JAEPUMCOUNT IS NULL")
                                   : QStringLiteral("JAEPUMCOUNT = %1").arg(k.toInt());
                    EXPECT_DOUBLE_EQ(rows.value(r, QStringLiteral("EJUN_JAEGO")).toDouble(),
                                     100 - movedFrom(c, condition, from, hide))
                        << qPrintable(condition);
                }
            }
}

// Two transactions make one key's first movement at once: the second insert
// waits for the first, fails once it committed, and updates the row made;
// a snapshot that cannot see that row runs again. Neither save fails.
TEST(MonthSums, TwoFirstMovementsOfAKeyAtOnceBothCount) {
    test::TestDb t;
    db::Connection& c = t.conn();
    std::unique_ptr<db::Connection> other = t.secondConnection();
    header(c, 1, 1, 5, day(2024, 6, 1), 0, 0);
    header(c, 2, 2, 5, day(2024, 6, 1), 0, 0);

    // A snapshot begun before the other's first movement committed.
    int runs = 0;
    db::TxOptions snapshot;
    snapshot.snapshot = true;
    db::runInTransaction(
        *other,
        [&](db::Transaction& tr) {
            if (++runs == 1) {
                line(c, 10, 1, 5, day(2024, 6, 1), 0, 3);
                header(c, 20, 9, 5, day(2024, 6, 1), 100, 0);
            }
            line(*other, 11, 2, 5, day(2024, 6, 1), 0, 4, QStringLiteral("상사"),
                 QStringLiteral("사과"), &tr);
            other->execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                          "JUNPU_GUBUN, PANMAEDATE, TOP_PANMAE_MISU_PAY) VALUES "
                                          "(21, 9, 5, ?, 50)"),
                           {day(2024, 6, 1)}, &tr);
        },
        snapshot);
    EXPECT_EQ(runs, 2);

    // Read committed: the second waits for the first's uncommitted row.
    auto first = c.begin();
    line(c, 12, 1, 6, day(2024, 6, 1), 0, 1, QStringLiteral("상사"), QStringLiteral("사과"),
         first.get());
    std::atomic<bool> done = false;
    std::thread second([&] {
        db::runInTransaction(*other, [&](db::Transaction& tr) {
            line(*other, 13, 2, 6, day(2024, 6, 1), 0, 2, QStringLiteral("상사"),
                 QStringLiteral("사과"), &tr);
        });
        done = true;
    });
    QThread::msleep(300);
    EXPECT_FALSE(done);
    first->commit();
    second.join();

    expectProductSums(c);
    expectCustomerSums(c);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT MOVED FROM JAEPUM_MONTH_SUM WHERE JAEPUMCOUNT = 6 "
                                      "AND SUM_MONTH = ?"),
                       {schema::kAllMonths})
                  .toDouble(),
              3.0);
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
                  {k, k % 7 == 0 ? QVariant() : QVariant(k % 5), 3 + k % 5,
                   day(2024, 5, 1).addDays(-k * 17), 10.1 * k, k % 2 ? 3.03 : 0.0},
                  tr.get());
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, JAEPUMCOUNT, "
                             "PANMAEDATE, MAEIB_GIBUN_SURANG) SELECT PANMAE_TOP_COUNT, "
                             "PANMAE_TOP_COUNT, MOD(PANMAE_TOP_COUNT, 3) - 1, PANMAEDATE, 2.0625 "
                             "FROM PANMAETOP"),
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

// ---- two PCs on one server ---------------------------------------------------------------

constexpr int kRacedKeys = 150;

// One PC writes the first movement of customers and products 1 to
// kRacedKeys, each in a transaction of its own, as any writer may, with no
// row lock before: the other PC writes the same keys at the same time.
TEST(MonthSumsChild, FirstMovements) {
    test::ChildPc child("VIMBO_SUMS_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by MonthSumsOnTwoPcs";
    db::Connection& c = child.conn();
    const int pc = child.value("PC").toInt();
    for (int k = 1; k <= kRacedKeys; ++k) {
        const int key = pc * 100000 + k;
        db::runInTransaction(c, [&](db::Transaction& tr) {
            c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                     "JUNPU_GUBUN, PANMAEDATE, TOP_PANMAE_MISU_PAY, "
                                     "TOP_MAEIB_MISU_PAY) VALUES (?, ?, ?, ?, ?, 0)"),
                      {key, k, 5, day(2024, 1 + k % 6, 10), 1000.1 * pc + k}, &tr);
            line(c, key, key, k, day(2024, 1 + k % 6, 10), pc, 0.25 * k, QStringLiteral("상사"),
                 QStringLiteral("사과"), &tr);
        });
    }
}

std::unique_ptr<QProcess> startPc(const QString& childTest, const char* prefix,
                                  const test::ParentPc& server, int pc) {
    return test::startChildPc(childTest, prefix, server.database(), server.password(),
                              {{"PC", QString::number(pc)}});
}

// Two PCs write every key's first movement at once, many times over: no save
// fails, and the sums are the slips' and lines' own.
TEST(MonthSumsOnTwoPcs, FirstMovementsOfTheSameKeysAtOnce) {
    test::ParentPc server(QStringLiteral("SUMS.FDB"));
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    std::vector<std::unique_ptr<QProcess>> pcs;
    for (int pc = 1; pc <= 2; ++pc) {
        pcs.push_back(startPc(QStringLiteral("MonthSumsChild.FirstMovements"), "VIMBO_SUMS_CHILD",
                              server, pc));
        ASSERT_TRUE(pcs.back());
    }
    test::expectChildPcsSucceed(pcs);
    db::Connection& c = server.conn();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt(), 2 * kRacedKeys);
    expectCustomerSums(c);
    expectProductSums(c);
}

// The sign-in's upgrade on a database of the release before the month sums,
// stopped for good inside the transaction that makes them.
TEST(MonthSumsChild, UpgradeStoppedInTheSums) {
    test::ChildPc child("VIMBO_SUMS_UPGRADE_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by MonthSumsStep";
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    bool inSums = false;
    upgrade::runSignInUpgrade(child.conn(), [&](const upgrade::ProgressEvent& e) {
        using K = upgrade::ProgressEvent::Kind;
        if (e.kind == K::BarShow) inSums = e.value == 0;
        // Past the routines, the tables half filled.
        if (inSums && e.kind == K::BarStep && e.value == 8) {
            std::printf("IN THE MONTH SUMS\n");
            std::fflush(stdout);
            QThread::sleep(300);
        }
    });
    ADD_FAILURE() << "not stopped";
}

// The carry-over and the opening stock as the slips and lines give them.
void expectTotalsAsTheSlipsGiveThem(db::Connection& c) {
    for (const QDate& start : {QDate(2023, 1, 1), QDate(2023, 8, 1), QDate(2023, 8, 17),
                               QDate(2024, 3, 1), QDate(2025, 1, 1)})
        EXPECT_NEAR(reports::carriedOver(c, start).slips, carriedDirectly(c, start), 1e-6)
            << qPrintable(start.toString(Qt::ISODate));
    for (const bool allProducts : {false, true})
        for (const auto& [from, to] : {std::pair{QDate(2023, 8, 1), QDate(2023, 8, 31)},
                                       std::pair{QDate(2023, 8, 17), QDate(2023, 10, 31)}}) {
            reports::ProductRun run;
            run.from = from;
            run.to = to;
            run.allProducts = allProducts;
            const db::QueryResult rows = reports::productRows(c, run);
            ASSERT_FALSE(rows.rows.empty());
            for (size_t r = 0; r < rows.rows.size(); ++r) {
                const int k = rows.value(r, QStringLiteral("JAEPUMCOUNT")).toInt();
                EXPECT_DOUBLE_EQ(
                    rows.value(r, QStringLiteral("EJUN_JAEGO")).toDouble(),
                    100 - movedFrom(c, QStringLiteral("JAEPUMCOUNT = %1").arg(k), from, true))
                    << k << " from " << qPrintable(from.toString(Qt::ISODate));
            }
        }
}

// Killed inside the step that makes the sums (the tables made, the routines
// and the fill not committed), the database reads right without them until
// the next sign-in makes them whole.
TEST(MonthSumsStep, KilledInsideItTheTotalsStayRight) {
    test::ParentPc server(QStringLiteral("SUMSSTEP.FDB"));
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    db::Connection& c = server.conn();
    // A database of the release before the sums, with slips and lines.
    makeReleaseBeforeTheSums(c);
    for (int p = 1; p <= 5; ++p)
        c.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAE_STOP, "
                                 "HEUNJAEGO) VALUES (?, ?, '', '사용', 100)"),
                  {p, QStringLiteral("상품%1").arg(p)});
    auto slips = [&](int first, int n) {
        for (int k = first; k < first + n; ++k) {
            const QDateTime date = day(2023, 1, 1).addDays(k * 7 % 700);
            header(c, k, k % 4, 3 + k % 4, date, 100.1 * k, k % 3 ? 0.0 : 33.3);
            line(c, k, k, 1 + k % 5, date, k % 2 ? 1.5 : 0, k % 2 ? 0 : 4, QStringLiteral("상사"),
                 QStringLiteral("상품%1").arg(1 + k % 5));
        }
    };
    slips(1, 120);

    // The step runs only while no other PC is attached.
    c.detach();
    auto pc = test::startChildPc(QStringLiteral("MonthSumsChild.UpgradeStoppedInTheSums"),
                                 "VIMBO_SUMS_UPGRADE_CHILD", server.database(), server.password());
    ASSERT_TRUE(pc);
    QByteArray output;
    QElapsedTimer wait;
    wait.start();
    while (!output.contains("IN THE MONTH SUMS") && wait.elapsed() < 60000 &&
           pc->state() == QProcess::Running) {
        pc->waitForReadyRead(200);
        output += pc->readAll();
    }
    ASSERT_TRUE(output.contains("IN THE MONTH SUMS")) << output.toStdString();
    const qint64 pid = pc->processId();
    ::kill(pid_t(pid), SIGKILL);
    pc->waitForFinished(30000);
    c.attach(test::serverOptions(server.database(), server.password()));
    test::waitForServerToDrop(c, pid);
    c.clearStatementCache();

    // The tables are there, empty, without their routines or their mark.
    EXPECT_TRUE(c.tableExists(QStringLiteral("GOGAEK_MONTH_SUM")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK_MONTH_SUM")).toInt(), 0);
    EXPECT_EQ(triggerCount(c, "PANMAE_MONTH_SUM"), 0);
    EXPECT_FALSE(schema::monthSumsReady(c));
    expectTotalsAsTheSlipsGiveThem(c);
    // Another PC's slips meanwhile.
    slips(500, 10);
    expectTotalsAsTheSlipsGiveThem(c);

    // The next sign-in makes them whole.
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    ASSERT_EQ(upgrade::runSignInUpgrade(c), upgrade::UpgradeResult::Continue);
    EXPECT_TRUE(schema::monthSumsReady(c));
    expectCustomerSums(c);
    expectProductSums(c);
    expectTotalsAsTheSlipsGiveThem(c);
    slips(600, 10);
    expectCustomerSums(c);
    expectProductSums(c);
}

// ---- the database changed as a whole while another PC saves ----------------------------------

TEST(MonthSumsChild, SavesFirstSlips) { test::saveFirstSlipsUntilStopped("VIMBO_SUMS_SAVER"); }

constexpr int kSaverKeys = 100000;

// Slips and lines of 2023 for customers 1 to 40 and products 1 to 10, in
// one statement.
void yearOfSlips(db::Connection& c, int n) {
    c.execute(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN "
            "WHILE (I <= 40) DO BEGIN INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (:I, "
            "'상사' || :I); I = I + 1; END I = 1; "
            "WHILE (I <= 10) DO BEGIN INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, "
            "JAE_STOP, "
            "HEUNJAEGO) VALUES (:I, '상품' || :I, '', '사용', 100); I = I + 1; END I = 1; "
            "WHILE (I <= %1) DO BEGIN D = CAST('2023-01-01' AS DATE) + MOD(:I, 365); "
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, "
            "TOP_PANMAE_MISU_PAY, TOP_MAEIB_MISU_PAY) VALUES (:I, 1 + MOD(:I, 40), 3 + MOD(:I, 4), "
            ":D, 10.1 * :I, CASE WHEN MOD(:I, 3) = 0 THEN 3.35 ELSE 0 END); "
            "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, JAEPUMCOUNT, PANMAEDATE, "
            "MAECHUL_GIBUN_SURANG, MAEIB_GIBUN_SURANG, S_TOP_GOGAEKNAME, S_JAEPUM_NAME, "
            "SAEBU_GIBUN_NAME) VALUES (:I, :I, 1 + MOD(:I, 10), :D, CASE WHEN MOD(:I, 2) = 1 THEN "
            "1.5 ELSE 0 END, CASE WHEN MOD(:I, 2) = 1 THEN 0 ELSE 4 END, '상사', "
            "'상품' || (1 + MOD(:I, 10)), '매출'); I = I + 1; END END")
            .arg(n));
}

int slipsFrom(db::Connection& c, int key) {
    return c
        .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT >= ?"), {key})
        .toInt();
}

// Resets of the transactions while another PC saves new customers' first
// slips as fast as it can: each reset holds the tables it makes the sums
// from, the PC's saves wait for it and then succeed, and every one of them
// is in the sums afterwards.
TEST(MonthSumsOnTwoPcs, ResetsBesideAPcSavingFirstSlips) {
    test::ParentPc server(QStringLiteral("SUMSRESET.FDB"));
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    db::Connection& c = server.conn();
    session().userName = QStringLiteral("관리자");
    yearOfSlips(c, 1500);
    auto pc = std::make_unique<test::SavingPc>(QStringLiteral("MonthSumsChild.SavesFirstSlips"),
                                               "VIMBO_SUMS_SAVER", server.database(),
                                               server.password(), kSaverKeys);
    ASSERT_TRUE(pc->ready());
    // Saving already when the first reset starts.
    QElapsedTimer wait;
    wait.start();
    while (slipsFrom(c, kSaverKeys) < 3 && wait.elapsed() < 60000) QThread::msleep(10);
    for (const QDate& cutOff : {QDate(2023, 4, 30), QDate(2023, 8, 31), QDate(2023, 12, 31)})
        EXPECT_NO_THROW(
            signin::resetData(c, signin::ResetItem::Transactions, cutOff, /*keep*/ true))
            << qPrintable(cutOff.toString(Qt::ISODate));
    const int saved = pc->stop();
    EXPECT_GT(saved, 0);
    EXPECT_EQ(slipsFrom(c, kSaverKeys), saved);
    expectCustomerSums(c);
    expectProductSums(c);
}

// The first sign-in after the update that brings the sums, while a PC
// signed in before it keeps saving: the sign-in changes nothing and names
// that PC; the PC's saves go on. Once it has ended, the step runs, its slips
// are in the sums, and a PC signing in after the step saves through them.
TEST(MonthSumsOnTwoPcs, TheStepWaitsForThePcsSignedInBeforeIt) {
    test::ParentPc server(QStringLiteral("SUMSALONE.FDB"));
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    db::Connection& c = server.conn();
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    makeReleaseBeforeTheSums(c);
    yearOfSlips(c, 300);

    auto before = std::make_unique<test::SavingPc>(QStringLiteral("MonthSumsChild.SavesFirstSlips"),
                                                   "VIMBO_SUMS_SAVER", server.database(),
                                                   server.password(), kSaverKeys);
    ASSERT_TRUE(before->ready());
    EXPECT_TRUE(upgrade::schemaChangesDue(c));
    QStringList others;
    EXPECT_EQ(upgrade::runSignInRepairStepA(c, {}, &others),
              upgrade::UpgradeResult::OthersAttached);
    upgrade::SignInUpgradeReport report;
    EXPECT_EQ(upgrade::runSignInUpgrade(c, {}, &report), upgrade::UpgradeResult::OthersAttached);
    EXPECT_EQ(report.othersAttached, others);
    ASSERT_EQ(others.size(), 1) << others.join(u'|').toStdString();
    EXPECT_TRUE(others[0].endsWith(QStringLiteral("(127.0.0.1)"))) << others[0].toStdString();
    EXPECT_TRUE(upgrade::othersAttachedMessage(others).contains(others[0]));
    EXPECT_TRUE(report.stepsRun.isEmpty());
    // Nothing changed.
    EXPECT_FALSE(schema::monthSumsReady(c));
    EXPECT_FALSE(c.tableExists(QStringLiteral("GOGAEK_MONTH_SUM")));
    EXPECT_EQ(triggerCount(c, "PANMAETOP_MONTH_SUM"), 0);
    EXPECT_TRUE(upgrade::schemaChangesDue(c));

    const int savedBefore = before->stop();
    EXPECT_GT(savedBefore, 0);
    before.reset();
    // The server lets go of an ended PC's attachment a moment later.
    QElapsedTimer wait;
    wait.start();
    while (!upgrade::otherAttachments(c).isEmpty() && wait.elapsed() < 60000) QThread::msleep(20);
    ASSERT_TRUE(upgrade::otherAttachments(c).isEmpty());

    ASSERT_EQ(upgrade::runSignInRepairStepA(c), upgrade::UpgradeResult::Continue);
    ASSERT_EQ(upgrade::runSignInUpgrade(c), upgrade::UpgradeResult::Continue);
    EXPECT_TRUE(schema::monthSumsReady(c));
    EXPECT_FALSE(upgrade::schemaChangesDue(c));
    EXPECT_EQ(slipsFrom(c, kSaverKeys), savedBefore);
    expectCustomerSums(c);
    expectProductSums(c);

    // Signed in after the step; another sign-in beside it changes nothing
    // and is not held up by it.
    constexpr int kAfterKeys = 2 * kSaverKeys;
    auto after = std::make_unique<test::SavingPc>(QStringLiteral("MonthSumsChild.SavesFirstSlips"),
                                                  "VIMBO_SUMS_SAVER", server.database(),
                                                  server.password(), kAfterKeys);
    ASSERT_TRUE(after->ready());
    EXPECT_EQ(upgrade::runSignInRepairStepA(c), upgrade::UpgradeResult::Continue);
    EXPECT_EQ(upgrade::runSignInUpgrade(c), upgrade::UpgradeResult::Continue);
    wait.restart();
    while (slipsFrom(c, kAfterKeys) < 20 && wait.elapsed() < 60000) QThread::msleep(20);
    const int savedAfter = after->stop();
    EXPECT_GE(savedAfter, 20);
    EXPECT_EQ(slipsFrom(c, kAfterKeys), savedAfter);
    expectCustomerSums(c);
    expectProductSums(c);
}

}  // namespace
