// The cash and bank book's business code on a real database: the tree's fixed
// rows, the period list with its balance and totals, the multi-condition
// search, the transfer written whole, and the tree's deletes.
#include <tuple>
#include <QDate>

#include "core/db/dataset.h"
#include "core/editrights.h"
#include "core/session.h"
#include "core/schema/freshdb.h"
#include "core/db/keys.h"
#include "core/upgrade/schemaupgrade.h"
#include "ledger_fixture.h"
#include "ledgers/moneybook.h"
#include "ledgers/paytree.h"

namespace vimbo::test {
namespace {

namespace mb = ledgers::moneybook;

// Runs the cash book's queries, transfer and deletes on a real database and compares rows,
// balances and texts with worked numbers. The fixture inserts entries straight into PANMAETOP, so
// a test sets the columns it needs without the entry window. Queries built by the moneybook
// functions are opened in a Dataset and reduced to sorted keys or to totals. The fixed-row tests
// use a HubDb of their own, the others share the fixture's connection. Tests of failing writes put
// a trigger into the database and then count what is left.
class MoneyBook : public LedgerDb {
  protected:
    void SetUp() override {
        LedgerDb::SetUp();
        // The bank account beside the cash box. Rows, filters and transfers refer to it by this
        // name, so the text has to equal the one stored in BANK_NAME_S1.
        addAccount(2, QStringLiteral("국민"), QStringLiteral("333-01"), 2, 2);
    }

    // Tests fill this with positional brace lists, so the order of the members matters: one put in
    // the middle would shift the values of the lists that reach past it. What a test leaves out
    // falls back to a cash box row under 관리비 and 전기료.
    struct Row {
        QDate date = {};
        QString direction = {};
        double income = 0, expense = 0;
        QString bank = QStringLiteral("*금고(현금)");
        QString customer = {};  // empty: the cash book's own row
        QString category = QStringLiteral("관리비"), subject = QStringLiteral("전기료");
        QString memo = {};
        // Goes into NMONEY. The search for payment type 현금 finds the one row that has it filled.
        double cash = 0;
    };
    // Writes the entry with plain SQL under a key counted here, the first being 101, and returns
    // that key. A customer name brings the customer key 7 with it; without one the name is stored
    // as NULL and the key as 0, which marks the book's own rows.
    int add(const Row& r) {
        const int key = ++next_;
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, PANMAEDATE, SUIB_JICHUL_GUBUN_S, "
                           "IBGUM_PAY1, MAEIB_MISU_PAY, BANK_NAME_S1, TOP_GOGAEKNAME, PAY_T_NAME_S, "
                           "PAY_GRUB_NAME_S, GITANAME1, NMONEY, GOGAEKCOUNT) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {key, r.date, r.direction, r.income, r.expense, r.bank,
             r.customer.isEmpty() ? QVariant() : QVariant(r.customer), r.category, r.subject,
             r.memo, r.cash, r.customer.isEmpty() ? 0 : 7});
        return key;
    }
    // Collects the entry keys of an opened query. They are sorted because the tests compare which
    // rows come and not their order; a row delivered twice stays in the list twice and fails the
    // comparison.
    QList<int> keysOf(const mb::Query& q) {
        db::Dataset ds(&h.conn(), QStringLiteral("t"));
        mb::openQuery(ds, q);
        QList<int> keys;
        for (int r = 0; r < ds.rowCount(); ++r)
            keys << ds.valueAt(r, ds.fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"))).toInt();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Sums what the opened list holds instead of asking the database for a sum, so these figures
    // are right only if listQuery chose the right rows first.
    mb::Totals totals(const mb::Filter& f) {
        db::Dataset ds(&h.conn(), QStringLiteral("t"));
        mb::openQuery(ds, mb::listQuery(f));
        return mb::totalsOfRows(ds);
    }
    int next_ = 100;
};

const QString kIn = mb::kIncome, kOut = mb::kExpense;

// Goes through three states on one database: as created, with built-in rows and a counter damaged
// by hand, and after the repair has run twice.
TEST(MoneyBookFixedRows, FreshDatabaseHasDirectionsAndBuiltInEntriesAndUsersStartAtThree) {
    HubDb h;
    for (const char* t : {"PAY_SUIBJICHUL", "PAY_T_GRUB", "PAY_GRUB", "PAY_HANGMUK"})
        EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt(), 2)
            << t;
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT PAY_SELECT FROM PAY_SUIBJICHUL WHERE PAY_SJ_COUNT = 1")),
              QStringLiteral("수 입"));
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT PAY_GRUB_NAME FROM PAY_GRUB WHERE PAY_GRUB_COUNT = 2")),
              QStringLiteral("*외상대 지불"));
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT PAY_SJ_COUNT FROM PAY_HANGMUK WHERE PAY_HM_COUNT = 1")),
              1);
    // Drawing a key also advances the counter: 3 comes out here, and the same call at the end of
    // the test gives 4.
    EXPECT_EQ(New_Table_Key(h.conn(), QStringLiteral("PAY_T_GRUB")), 3);

    // An older database without them gets them back, once.
    h.conn().execute(QStringLiteral("DELETE FROM PAY_GRUB"));
    // This table loses one row while PAY_GRUB has lost all of them, so the repair has to look for
    // the single rows and not just for an empty table.
    h.conn().execute(QStringLiteral("DELETE FROM PAY_SUIBJICHUL WHERE PAY_SJ_COUNT = 2"));
    // With the counter at 1 the next key would be 2, which the restored built-in row takes. The
    // repair has to lift the counter as well, and the key drawn below is then 3.
    h.conn().execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 1 WHERE TABLE_NAME = 'PAY_GRUB'"));
    ensureMoneyBookRows(h.conn());
    // The second run meets complete tables. Inserting without looking would add to the two rows or
    // fail on their keys.
    ensureMoneyBookRows(h.conn());
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_GRUB")).toInt(), 2);
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_SUIBJICHUL")).toInt(), 2);
    EXPECT_EQ(New_Table_Key(h.conn(), QStringLiteral("PAY_GRUB")), 3);
    // A counter already past 2 is left alone.
    EXPECT_EQ(New_Table_Key(h.conn(), QStringLiteral("PAY_T_GRUB")), 4);
}

// Brings the database up to date, sets one table and the step's mark back by hand and signs in
// twice more: the first sign-in has to repair, the second must not.
TEST(MoneyBookFixedRows, ASignInOfAnOlderDatabaseAddsThemOnce) {
    HubDb h;
    namespace up = upgrade;
    ASSERT_EQ(up::runSignInUpgrade(h.conn()), up::UpgradeResult::Continue);
    auto rows = [&] {
        return h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_T_GRUB")).toInt();
    };
    // A database from before our step: no tree rows, the step's mark one lower.
    h.conn().execute(QStringLiteral("DELETE FROM PAY_T_GRUB"));
    h.conn().execute(QStringLiteral(
        "UPDATE MAX_TABLE_DB SET MAX_COUNT = 2 WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'"));
    ASSERT_EQ(up::runSignInUpgrade(h.conn()), up::UpgradeResult::Continue);
    EXPECT_EQ(rows(), 2);
    // Once: a later sign-in leaves what the user did alone.
    h.conn().execute(QStringLiteral("DELETE FROM PAY_T_GRUB WHERE PAY_T_GRUB_COUNT = 2"));
    // The mark has moved on with the previous run, so the deleted row with key 2 is not put back
    // and one row remains.
    ASSERT_EQ(up::runSignInUpgrade(h.conn()), up::UpgradeResult::Continue);
    EXPECT_EQ(rows(), 1);
}

// The entries sit around the edges of March 2024: before it, on its first and last day, the day
// after, a customer's collection and a row without amounts. The five cases then read list, balance
// and totals through the same filter.
TEST_F(MoneyBook, PeriodChoiceAndAccountDecideRowsBalanceAndTotals) {
    // Entries before the period are not listed and reach only the balance brought forward: 1000 in
    // the cash box and, on the next line, -300 in 국민, together 700.
    const int before = add({QDate(2024, 2, 29), kIn, 1000, 0});
    const int oldExpense = add({QDate(2024, 2, 10), kOut, 0, 300, QStringLiteral("국민")});
    const int first = add({QDate(2024, 3, 1), kOut, 0, 200});
    const int last = add({QDate(2024, 3, 31), kIn, 5000, 0, QStringLiteral("국민")});
    const int collection = add({QDate(2024, 3, 15), kIn, 700, 0, QStringLiteral("*금고(현금)"),
                                QStringLiteral("거래처A"), QStringLiteral("*외상대 수금")});
    add({QDate(2024, 3, 16), kOut, 0, 0});  // both amounts 0: never listed
    // One day after the end. Its 9 would show in the income total if the upper bound were taken
    // too wide.
    add({QDate(2024, 4, 1), kIn, 9, 0});
    Q_UNUSED(before);
    Q_UNUSED(oldExpense);

    mb::Filter f{QDate(2024, 3, 1), QDate(2024, 3, 31), mb::Choice::All, {}};
    struct Case {
        mb::Choice choice;
        QString account;
        QList<int> keys;
        // The first value is the balance before the first day, the other four are sums within the
        // period. In the cases below the income splits into customers' and own income: 5700 in the
        // first is 700 plus 5000.
        double forward, income, expense, customerIncome, ownIncome;
    } cases[] = {
        {mb::Choice::All, {}, {first, last, collection}, 700, 5700, 200, 700, 5000},
        {mb::Choice::OwnRows, {}, {first, last}, 700, 5000, 200, 0, 5000},
        {mb::Choice::CustomerRows, {}, {collection}, 0, 700, 0, 700, 0},
        {mb::Choice::All, QStringLiteral("*금고(현금)"), {first, collection}, 1000, 700, 200, 700, 0},
        {mb::Choice::All, QStringLiteral("국민"), {last}, -300, 5000, 0, 0, 5000},
    };
    for (const Case& c : cases) {
        f.choice = c.choice;
        f.account = c.account;
        SCOPED_TRACE(int(c.choice));
        SCOPED_TRACE(c.account.toStdString());
        QList<int> expected = c.keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keysOf(mb::listQuery(f)), expected);
        // The balance follows choice and account too. Customer rows alone bring forward 0 because
        // none lies before March, and 국민 starts at -300.
        EXPECT_DOUBLE_EQ(mb::broughtForward(h.conn(), f), c.forward);
        const mb::Totals t = totals(f);
        EXPECT_EQ(t.count, expected.size());
        EXPECT_DOUBLE_EQ(t.income, c.income);
        EXPECT_DOUBLE_EQ(t.expense, c.expense);
        EXPECT_DOUBLE_EQ(t.customerIncome, c.customerIncome);
        EXPECT_DOUBLE_EQ(t.ownIncome, c.ownIncome);
    }
    // The panels' format: thousands separated, the minus kept, one blank on either side and a 0
    // written out.
    EXPECT_EQ(mb::amountText(1234), QStringLiteral(" 1,234 "));
    EXPECT_EQ(mb::amountText(-300), QStringLiteral(" -300 "));
    EXPECT_EQ(mb::amountText(0), QStringLiteral(" 0 "));
    EXPECT_EQ(mb::countText(0), QStringLiteral("0 건"));
    // The second argument tells that one account is chosen. It outweighs the data choice in the
    // caption, so OwnRows with true speaks of 통장.
    EXPECT_EQ(mb::balanceCaptions(mb::Choice::CustomerRows, false).cumulative,
              QStringLiteral("수금지불 누적잔액"));
    EXPECT_EQ(mb::balanceCaptions(mb::Choice::OwnRows, true).forward, QStringLiteral("통장 이전잔액"));
}

TEST_F(MoneyBook, PrintsTakeTheirOwnRowsAndOrders) {
    const int a = add({QDate(2024, 3, 2), kIn, 10, 0, QStringLiteral("국민"), {}, QStringLiteral("나")});
    const int b = add({QDate(2024, 3, 1), kOut, 0, 20});
    const int c = add({QDate(2024, 3, 3), kIn, 30, 0, QStringLiteral("*금고(현금)"), QStringLiteral("업체")});
    // Account and choice are both set so that leaving them out shows: b lies in the cash box and
    // is still in list print 201, and c is a customer's row and is still in income report 301.
    const mb::Filter f{QDate(2024, 3, 1), QDate(2024, 3, 31), mb::Choice::OwnRows, QStringLiteral("국민")};
    // The list prints leave the account out and keep the data choice.
    EXPECT_EQ(keysOf(mb::printQuery(201, f)), (QList<int>{a, b}));
    // The reports take one direction, whatever the choice.
    EXPECT_EQ(keysOf(mb::printQuery(301, f)), (QList<int>{a, c}));
    EXPECT_EQ(keysOf(mb::printQuery(302, f)), (QList<int>{b}));
    for (int tag : mb::printTags()) {
        EXPECT_FALSE(mb::printTemplate(tag).isEmpty()) << tag;
        // Opening the query makes the database run its SQL, so a print with a broken statement
        // fails here under its number.
        EXPECT_NO_THROW(keysOf(mb::printQuery(tag, f))) << tag;
    }
}

// Four entries differ in account, category, memo and payment, so the conditions pick out different
// sets. The balances brought forward are then checked over the same rows.
TEST_F(MoneyBook, SearchJoinsItsConditionsAsParameters) {
    const int rent = add({QDate(2024, 1, 5), kOut, 0, 500, QStringLiteral("국민"), {},
                          QStringLiteral("관리비"), QStringLiteral("임대료"), QStringLiteral("1월 월세")});
    const int power = add({QDate(2024, 3, 5), kOut, 0, 80, QStringLiteral("*금고(현금)"), {},
                           QStringLiteral("관리비"), QStringLiteral("전기료"), QStringLiteral("3월 전기")});
    // The memo carries a quote and comment dashes. Put into the SQL text they would end the string
    // early; as a parameter they are matched like other characters.
    const int sale = add({QDate(2024, 3, 6), kIn, 900, 0, QStringLiteral("국민"), {},
                          QStringLiteral("매출"), QStringLiteral("잡수입"), QStringLiteral("고철 월세'--")});
    // The subject keeps its default 전기료, which is why the case on that subject finds this row
    // beside the power bill.
    Row col{QDate(2024, 3, 7), kIn, 300, 0, QStringLiteral("*금고(현금)"), QStringLiteral("거래처")};
    col.category = QStringLiteral("*외상대 수금");
    col.cash = 300;
    const int collection = add(col);

    struct Case {
        const char* what;
        mb::Conditions c;
        QList<int> keys;
    };
    // Starts from default conditions and lets the case fill in its own fields, so a case shows
    // just what differs; withCustomers stays on unless it is switched off.
    auto cond = [](auto f) {
        mb::Conditions c;
        f(c);
        return c;
    };
    const Case cases[] = {
        {"memo alone, any period", cond([](mb::Conditions& c) { c.memo = QStringLiteral("월세"); }),
         {rent, sale}},
        {"a quote in the memo is only text",
         cond([](mb::Conditions& c) { c.memo = QStringLiteral("세'--"); }), {sale}},
        {"category and account",
         cond([](mb::Conditions& c) {
             // Blanks around the text are ignored: the stored 관리비 has none and is still found.
             c.category = QStringLiteral(" 관리비 ");
             // The conditions narrow each other. 관리비 alone would find rent and power; together
             // with 국민 only rent is left.
             c.account = QStringLiteral("국민");
         }),
         {rent}},
        {"start date alone has no upper end",
         cond([](mb::Conditions& c) { c.from = QDate(2024, 3, 6); }), {sale, collection}},
        {"period", cond([](mb::Conditions& c) {
             c.from = QDate(2024, 3, 1);
             // The end day counts: power lies on 5 March and is found, sale on 6 March is not.
             c.to = QDate(2024, 3, 5);
         }),
         {power}},
        {"box unticked keeps income rows, hides collections",
         cond([](mb::Conditions& c) {
             c.from = QDate(2024, 3, 1);
             c.withCustomers = false;
         }),
         {power, sale}},
        {"payment type", cond([](mb::Conditions& c) {
             c.from = QDate(2024, 1, 1);
             c.payType = QStringLiteral("현금");
         }),
         {collection}},
        {"unknown payment type adds nothing", cond([](mb::Conditions& c) {
             c.subject = QStringLiteral("전기료");
             // A type the search does not know adds no condition, so the subject decides alone and
             // the result is not empty.
             c.payType = QStringLiteral("수표");
         }),
         {power, collection}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(mb::hasCondition(k.c));
        QList<int> expected = k.keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keysOf(mb::searchQuery(k.c)), expected);
    }
    // A payment type by itself does not count as a condition, although it narrows a search that
    // has another one.
    mb::Conditions payOnly;
    payOnly.payType = QStringLiteral("현금");
    EXPECT_FALSE(mb::hasCondition(payOnly));

    mb::Conditions from;
    from.from = QDate(2024, 3, 6);
    // Before 6 March lie rent 500 and power 80, both expenses, hence -580. By 8 March the sale of
    // 900 and the collection of 300 are added, giving 620; without customers the 300 falls away
    // and 320 is left.
    EXPECT_DOUBLE_EQ(mb::searchBroughtForward(h.conn(), from), -580);
    from.from = QDate(2024, 3, 8);
    EXPECT_DOUBLE_EQ(mb::searchBroughtForward(h.conn(), from), 620);
    from.withCustomers = false;
    EXPECT_DOUBLE_EQ(mb::searchBroughtForward(h.conn(), from), 320);
    EXPECT_DOUBLE_EQ(mb::searchBroughtForward(h.conn(), mb::Conditions{}), 0);
}

// Checks the two rows of one transfer column by column, then their effect on the balances, then
// that a failure on one row leaves neither.
TEST_F(MoneyBook, TransferWritesBothRowsOrNeither) {
    const mb::Account cash{QStringLiteral("*금고(현금)"), QStringLiteral("*사무실내 현금")};
    const mb::Account bank{QStringLiteral("국민"), QStringLiteral("333-01")};
    // Half a won shows whether the amount is cut to a whole number on the way. The fraction .5 is
    // exact in a double, so the comparisons are exact too.
    const mb::TransferKeys k = mb::transfer(h.conn(), QDate(2024, 5, 10), 500000.5, cash, bank);
    EXPECT_EQ(top(k.expense, "SUIB_JICHUL_GUBUN_S"), kOut);
    EXPECT_EQ(top(k.expense, "JUNPU_GUBUN").toInt(), 2);
    EXPECT_DOUBLE_EQ(top(k.expense, "MAEIB_MISU_PAY").toDouble(), 500000.5);
    EXPECT_DOUBLE_EQ(top(k.expense, "IBGUM_PAY1").toDouble(), 0);
    EXPECT_EQ(top(k.expense, "BANK_NAME_S1"), cash.name);
    EXPECT_EQ(top(k.expense, "GITANAME1"), QStringLiteral("국민 333-01"));
    EXPECT_EQ(top(k.income, "JUNPU_GUBUN_S"), kIn);
    EXPECT_EQ(top(k.income, "PAY_GRUB_NAME_S"), QStringLiteral("통장이체"));
    EXPECT_DOUBLE_EQ(top(k.income, "IBGUM_PAY1").toDouble(), 500000.5);
    EXPECT_EQ(top(k.income, "BANK_NAME_S2"), bank.number);
    EXPECT_EQ(top(k.income, "GITANAME1"), QStringLiteral("*금고(현금) *사무실내 현금"));
    EXPECT_EQ(top(k.income, "DATA_EDIT_GUBUN"), QStringLiteral("입력"));
    EXPECT_EQ(top(k.income, "LOGIN_NAME"), QStringLiteral("관리자"));
    EXPECT_TRUE(top(k.income, "TOP_GOGAEKNAME").isNull());

    // Balances: the whole unchanged, the accounts apart by the amount.
    mb::Filter after{QDate(2024, 5, 11), QDate(2024, 5, 31), mb::Choice::All, {}};
    // The period begins the day after the transfer, so both rows fall into the balance brought
    // forward, where minus and plus 500000.5 cancel over all accounts.
    EXPECT_DOUBLE_EQ(mb::broughtForward(h.conn(), after), 0);
    after.account = cash.name;
    EXPECT_DOUBLE_EQ(mb::broughtForward(h.conn(), after), -500000.5);
    after.account = bank.name;
    EXPECT_DOUBLE_EQ(mb::broughtForward(h.conn(), after), 500000.5);

    const int rows = h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt();
    h.conn().executeDdl(QStringLiteral(
        "CREATE EXCEPTION TEST_NO_INCOME 'no income'"));
    // Refuses the income row and lets the expense row through. A transfer that stored its rows in
    // separate transactions could leave the expense behind; the unchanged row count rules that
    // out.
    h.conn().executeDdl(QStringLiteral(
        "CREATE TRIGGER TEST_FAIL_INCOME FOR PANMAETOP BEFORE INSERT AS BEGIN "
        "IF (NEW.SUIB_JICHUL_GUBUN_S = '수 입') THEN EXCEPTION TEST_NO_INCOME; END"));
    EXPECT_ANY_THROW(mb::transfer(h.conn(), QDate(2024, 5, 12), 1000, cash, bank));
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt(), rows);
}

// Builds a category with two subjects and six memos, makes the delete fail once by a trigger and
// repeats it without the trigger.
TEST_F(MoneyBook, DeletingACategoryTakesItsSubjectsAndMemosInOneTransaction) {
    auto& c = h.conn();
    c.execute(QStringLiteral("INSERT INTO PAY_T_GRUB (PAY_T_GRUB_COUNT, PAY_SJ_COUNT, PAY_T_NAME) "
                             "VALUES (10, 2, '관리비')"));
    c.execute(QStringLiteral("INSERT INTO PAY_T_GRUB (PAY_T_GRUB_COUNT, PAY_SJ_COUNT, PAY_T_NAME) "
                             "VALUES (11, 2, '기타')"));
    for (int s : {20, 21}) {
        c.execute(QStringLiteral("INSERT INTO PAY_GRUB (PAY_GRUB_COUNT, PAY_SJ_COUNT, "
                                 "PAY_T_GRUB_COUNT, PAY_GRUB_NAME) VALUES (?, 2, 10, ?)"),
                  {s, QStringLiteral("과목%1").arg(s)});
        // Memo keys are built from the subject's: 200 to 202 under subject 20 and 210 to 212 under
        // 21.
        for (int m = 0; m < 3; ++m)
            c.execute(QStringLiteral("INSERT INTO PAY_HANGMUK (PAY_HM_COUNT, PAY_SJ_COUNT, "
                                     "PAY_T_GRUB_COUNT, PAY_GRUB_COUNT, SAE_BULU_NAME) "
                                     "VALUES (?, 2, 10, ?, '적요')"),
                      {s * 10 + m, s});
    }
    // Adds up category, subjects and memos of key 10 in one value: 1 + 2 + 6 = 9. RDB$DATABASE is
    // Firebird's one-row table, so the statement gives exactly one line.
    auto userRows = [&] {
        return c.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM PAY_T_GRUB WHERE PAY_T_GRUB_COUNT = 10) + "
                                       "(SELECT COUNT(*) FROM PAY_GRUB WHERE PAY_T_GRUB_COUNT = 10) + "
                                       "(SELECT COUNT(*) FROM PAY_HANGMUK WHERE PAY_T_GRUB_COUNT = 10) "
                                       "FROM RDB$DATABASE"))
            .toInt();
    };
    ASSERT_EQ(userRows(), 9);
    EXPECT_EQ(ledgers::paytree::subjectCount(c, 10), 2);
    EXPECT_EQ(ledgers::paytree::memoCount(c, 20), 3);

    c.executeDdl(QStringLiteral("CREATE EXCEPTION TEST_NO_DELETE 'kept'"));
    // The category itself cannot be deleted. Subjects and memos removed in the same transaction
    // have to come back with it, so 9 rows are counted again.
    c.executeDdl(QStringLiteral("CREATE TRIGGER TEST_FAIL_CATEGORY FOR PAY_T_GRUB BEFORE DELETE AS "
                                "BEGIN IF (OLD.PAY_T_GRUB_COUNT = 10) THEN EXCEPTION TEST_NO_DELETE; END"));
    EXPECT_ANY_THROW(ledgers::paytree::deleteCategory(c, 10));
    EXPECT_EQ(userRows(), 9);
    c.executeDdl(QStringLiteral("DROP TRIGGER TEST_FAIL_CATEGORY"));

    ledgers::paytree::deleteCategory(c, 10);
    EXPECT_EQ(userRows(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_T_GRUB WHERE PAY_T_GRUB_COUNT = 11")).toInt(), 1);
    // The built-in rows are never deleted.
    ledgers::paytree::deleteCategory(c, 2);
    // Key 2 is a built-in category and 1 a built-in subject. Both calls return without an error,
    // and the two rows counted below are the built-in subjects; the user's went with category 10.
    ledgers::paytree::deleteSubject(c, 1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_GRUB")).toInt(), 2);
}

// The entry and search windows' lists of the tree: which rows each holds, in
// which order, the built-in rows left out under a parent.
TEST_F(MoneyBook, TreeListsFollowTheirParentAndLeaveOutTheBuiltInRows) {
    namespace pt = ledgers::paytree;
    auto& c = h.conn();
    // The direction is 2 for expense and 1 for income, and the filtered category lists below go by
    // this number.
    for (const auto& [key, dir, name] : {std::tuple{10, 2, "관리비"}, std::tuple{11, 1, "매출"}})
        c.execute(QStringLiteral("INSERT INTO PAY_T_GRUB (PAY_T_GRUB_COUNT, PAY_SJ_COUNT, PAY_T_NAME) "
                                 "VALUES (?, ?, ?)"),
                  {key, dir, QString::fromUtf8(name)});
    // Subjects carry the names of their direction and category as text beside the category's key.
    // One has no code, written as NULL, and is therefore missing from the code list.
    const struct {
        int key, category;
        const char *dir, *categoryName, *name;
        QVariant code;
    } subjects[] = {{20, 10, "지 출", "관리비", "전기료", "E-20"},
                    {21, 10, "지 출", "관리비", "수도료", QVariant()},
                    {22, 11, "수 입", "매출", "판매수입", "A-22"}};
    for (const auto& x : subjects)
        c.execute(QStringLiteral("INSERT INTO PAY_GRUB (PAY_GRUB_COUNT, PAY_T_GRUB_COUNT, PAY_SELECT, "
                                 "PAY_T_NAME, PAY_GRUB_NAME, PAY_GRUB_CODE_NAME) VALUES (?, ?, ?, ?, ?, ?)"),
                  {x.key, x.category, QString::fromUtf8(x.dir), QString::fromUtf8(x.categoryName),
                   QString::fromUtf8(x.name), x.code});
    const struct {
        int key, subject;
        const char *subjectName, *name;
        double amount;
    } memos[] = {{30, 20, "전기료", "5월 전기", 45000}, {31, 20, "전기료", "6월 전기", 0},
                 {32, 21, "수도료", "수도 정산", 12000}};
    for (const auto& m : memos)
        c.execute(QStringLiteral("INSERT INTO PAY_HANGMUK (PAY_HM_COUNT, PAY_GRUB_COUNT, PAY_GRUB_NAME, "
                                 "SAE_BULU_NAME, SAE_BULU_GIBUN_PAY) VALUES (?, ?, ?, ?, ?)"),
                  {m.key, m.subject, QString::fromUtf8(m.subjectName), QString::fromUtf8(m.name),
                   m.amount});

    const QString in = QStringLiteral("*외상대 수금"), out = QStringLiteral("*외상대 지불");
    // Used on both sides where the order of a search list is not part of the test. The other lists
    // are compared in the order they come.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    // The results are read while the array is built, before the first comparison. Codes come as
    // A-22 before E-20 although their subjects' keys run the other way.
    const struct {
        const char* what;
        QStringList got, expected;
    } lists[] = {
        {"every category", pt::categoryNames(c), {in, out, "관리비", "매출"}},
        {"expense categories", pt::categoryNames(c, 2), {"관리비"}},
        {"income categories", pt::categoryNames(c, 1), {"매출"}},
        {"every subject", pt::subjectNames(c), {in, out, "전기료", "수도료", "판매수입"}},
        {"subjects of a category", pt::subjectNames(c, "관리비"), {"전기료", "수도료"}},
        {"subjects of a built-in category", pt::subjectNames(c, out), {}},
        {"every memo", pt::memoNames(c), {in, out, "5월 전기", "6월 전기", "수도 정산"}},
        {"memos of a subject", pt::memoNames(c, "전기료"), {"5월 전기", "6월 전기"}},
        {"codes in code order", pt::subjectCodes(c), {in, out, "A-22", "E-20"}},
        {"search: categories", sorted(pt::searchCategoryNames(c)), sorted({in, out, "관리비", "매출"})},
        {"search: subjects of a category", sorted(pt::searchSubjectNames(c, "관리비")),
         sorted({"전기료", "수도료"})},
        {"search: no such category, every user subject", sorted(pt::searchSubjectNames(c, "없음")),
         sorted({"전기료", "수도료", "판매수입"})},
        {"search: a built-in category has none", pt::searchSubjectNames(c, out), {}},
        {"search: memos of a subject", sorted(pt::searchMemoNames(c, "전기료")),
         sorted({"5월 전기", "6월 전기"})},
        {"search: no subject, every user memo", sorted(pt::searchMemoNames(c, "")),
         sorted({"5월 전기", "6월 전기", "수도 정산"})},
    };
    for (const auto& l : lists) EXPECT_EQ(l.got, l.expected) << l.what;

    // Three answers have to stay apart: a code, an empty text for a subject without one, and no
    // value for a built-in name.
    EXPECT_EQ(pt::subjectCode(c, "전기료"), QStringLiteral("E-20"));
    EXPECT_EQ(pt::subjectCode(c, "수도료"), QString());  // a subject without code empties it
    EXPECT_FALSE(pt::subjectCode(c, out));
    const std::optional<pt::SubjectPath> path = pt::subjectByCode(c, "A-22");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->direction.toString(), QStringLiteral("수 입"));
    EXPECT_EQ(path->category.toString(), QStringLiteral("매출"));
    EXPECT_EQ(path->subject.toString(), QStringLiteral("판매수입"));
    EXPECT_EQ(path->code.toString(), QStringLiteral("A-22"));
    EXPECT_FALSE(pt::subjectByCode(c, "X-1"));
    EXPECT_EQ(pt::presetAmount(c, "5월 전기"), 45000);
    EXPECT_FALSE(pt::presetAmount(c, "없음"));
}

// Kind of row × rights: the refusal and what is left. The check before the
// question and the delete agree.
TEST_F(MoneyBook, DeleteEntryRefusesCustomerRowsAndOthersRowsAndDeletesTheRest) {
    session().userName = QStringLiteral("김직원");
    session().workingDate = QStringLiteral("2024-06-01");
    using O = mb::EntryDelete::Outcome;
    struct Case {
        const char* what;
        bool admin;
        const char* login;
        QDate edited;
        const char* customer;
        O outcome;
        QString message;
    };
    // The same day as the session's working date, fixed so that the cases do not depend on the
    // clock.
    const QDate today(2024, 6, 1);
    // Rights are judged before the kind of row: another user's customer row ends in NoRights,
    // while an administrator gets as far as InItsSlip.
    const Case cases[] = {
        {"administrator, own book row", true, "박과장", QDate(2020, 1, 1), "", O::Deleted, {}},
        {"a customer's collection", true, "김직원", today, "거래처A", O::InItsSlip,
         mb::kInItsSlipMessage},
        {"own row of today", false, "김직원", today, "", O::Deleted, {}},
        {"own row of yesterday", false, "김직원", today.addDays(-1), "", O::NoRights, rights::kNoRights},
        {"another's row", false, "박과장", today, "", O::NoRights, rights::kNoRights},
        {"another's customer row", false, "박과장", today, "거래처A", O::NoRights, rights::kNoRights},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        session().administrator = k.admin;
        Row r{QDate(2024, 5, 10), kOut, 0, 100};
        r.customer = QString::fromUtf8(k.customer);
        const int key = add(r);
        // add() leaves these two columns unset, and the rights go by them: who saved the row last
        // and on which day.
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET LOGIN_NAME = ?, DATA_EDIT_DATE = ? "
                                        "WHERE PANMAE_TOP_COUNT = ?"),
                         {QString::fromUtf8(k.login), k.edited, key});
        // Asks without deleting, so the row is still there for the real delete. The outcome
        // Deleted means here that the delete would go through.
        const mb::EntryDelete before = mb::entryDeleteRefusal(h.conn(), key, k.admin);
        EXPECT_EQ(before.outcome, k.outcome);
        EXPECT_EQ(before.message, k.message);
        const mb::EntryDelete done = mb::deleteEntry(h.conn(), key, k.admin);
        EXPECT_EQ(done.outcome, k.outcome);
        EXPECT_EQ(done.message, k.message);
        if (k.outcome == O::InItsSlip) {
            // The customer key stored by add(), which tells a caller whose slip holds the row.
            EXPECT_EQ(done.customerKey, 7);
        }
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                              {key})
                      .toInt(),
                  k.outcome == O::Deleted ? 0 : 1);
    }
    EXPECT_EQ(mb::deleteEntry(h.conn(), 99999, true).outcome, O::Gone);
    // The last cases switched this off in the session, which outlives the test, so it is set on
    // again.
    session().administrator = true;
}

}  // namespace
}  // namespace vimbo::test
