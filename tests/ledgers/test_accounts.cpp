// Accounts: the rules of adding, renaming, ranking, deleting and ordering
// them over a real database, and the account window driven as a user does.
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

#include "core/db/savewait.h"
#include "core/ui/windowregistry.h"
#include "ledger_fixture.h"
#include "ledgers/accounts.h"
#include "ledgers/windows/paybankform.h"
#include "ledgers/windows/registerledgers.h"
#include "support/whenmodal.h"

namespace vimbo::test {
namespace {

namespace acc = ledgers::accounts;

// sendEvent delivers the key press at once, so a modal dialog opened by the key runs inside this
// call and has closed again when it returns.
void keyClick(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
}

// Fixture for the account tests: adds accounts 2 and 3 beside account 1, which the base fixture's
// database already holds. BANK_NO and H_COUNT follow the keys, so list order and ranking both
// start as 1, 2, 3.
class Accounts : public LedgerDb {
  protected:
    void SetUp() override {
        LedgerDb::SetUp();
        addAccount(2, QStringLiteral("A"), QStringLiteral("1"), 2, 2);
        addAccount(3, QStringLiteral("국민"), QStringLiteral("333-01"), 3, 3);
    }
    // Turns a refusal into "title|message" so a test can compare it as text; an empty string means
    // f ran through. Another kind of exception is not caught here and fails the test.
    QString refusal(const std::function<void()>& f) {
        try {
            f();
        } catch (const acc::Refusal& r) {
            return r.title() + QLatin1Char('|') + r.userMessage();
        }
        return {};
    }
    db::Connection& c() { return h.conn(); }
};

TEST_F(Accounts, RenameRewritesTheMoneyRowsThatCarriedTheOldPairOnly) {
    // Rows 10 to 13 carry the old pair in kinds 1 to 4, row 14 carries it on a memo, and row 15
    // has the same name with another number. The save must rename the first four and leave the
    // last two; a match on the name alone would show up in row 15.
    addMoneyRow(10, 1, QStringLiteral("수 입"), QStringLiteral("A"), QStringLiteral("1"));
    addMoneyRow(11, 2, QStringLiteral("지 출"), QStringLiteral("A"), QStringLiteral("1"));
    addMoneyRow(12, 3, QStringLiteral("수 입"), QStringLiteral("A"), QStringLiteral("1"));
    addMoneyRow(13, 4, QStringLiteral("지 출"), QStringLiteral("A"), QStringLiteral("1"));
    addMoneyRow(14, 7, QStringLiteral("메 모"), QStringLiteral("A"), QStringLiteral("1"));
    addMoneyRow(15, 3, QStringLiteral("수 입"), QStringLiteral("A"), QStringLiteral("9"));
    EXPECT_EQ(acc::save(c(), 2, QStringLiteral("B"), QStringLiteral("2")), 2);
    for (int k : {10, 11, 12, 13}) {
        EXPECT_EQ(top(k, "BANK_NAME_S1").toString(), QStringLiteral("B")) << k;
        EXPECT_EQ(top(k, "BANK_NAME_S2").toString(), QStringLiteral("2")) << k;
    }
    EXPECT_EQ(top(14, "BANK_NAME_S1").toString(), QStringLiteral("A"));
    EXPECT_EQ(top(15, "BANK_NAME_S1").toString(), QStringLiteral("A"));
    EXPECT_EQ(bank(2, "PAY_BANK_NAME").toString(), QStringLiteral("B"));
    // A changed account goes to the end of the ranking.
    EXPECT_EQ(bank(2, "H_COUNT").toInt(), 4);
}

TEST_F(Accounts, NamesAndNumbersAreCheckedAndBound) {
    struct Case {
        int key;
        QString name, number, expected;  // expected: refusal title, empty when saved
    };
    // Key 0 asks for a new account. The cases run in order on one database and what they save
    // stays for the checks below. The clashes offer a number that is not in use, so the name alone
    // decides, and the fifth case shows that an account does not clash with its own name.
    const QList<Case> cases = {
        {0, QString(), QStringLiteral("x"), acc::kSaveTitle},
        {0, QStringLiteral("x"), QString(), acc::kSaveTitle},
        {0, QStringLiteral("국민"), QStringLiteral("9"), acc::kSaveTitle},  // clash
        {2, QStringLiteral("국민"), QStringLiteral("9"), acc::kSaveTitle},  // clash on change
        {3, QStringLiteral("국민"), QStringLiteral("444-02"), QString()},   // same name, new number
        {0, QStringLiteral("O'Brien 은행"), QStringLiteral("1'2"), QString()},
    };
    for (const Case& t : cases) {
        const QString r = refusal([&] { acc::save(c(), t.key, t.name, t.number); });
        EXPECT_EQ(r.section(QLatin1Char('|'), 0, 0), t.expected) << t.name.toStdString() << r.toStdString();
    }
    EXPECT_EQ(bank(3, "BANK_GITA1").toString(), QStringLiteral("444-02"));
    const int quoted =
        c().scalar(QStringLiteral("SELECT BANK_COUNT FROM PAY_BANK WHERE PAY_BANK_NAME = ?"),
                   {QStringLiteral("O'Brien 은행")})
            .toInt();
    EXPECT_GT(quoted, 1000);
    EXPECT_TRUE(bank(quoted, "BANK_NO").isNull());  // numbered by "통장재정리" only
    // A quote in the old name is matched as a value too.
    addMoneyRow(20, 3, QStringLiteral("수 입"), QStringLiteral("O'Brien 은행"), QStringLiteral("1'2"));
    // This rename must find row 20 by O'Brien 은행 and 1'2; put into the SQL as text, the apostrophe
    // would end the literal.
    acc::save(c(), quoted, QStringLiteral("O'Neil"), QStringLiteral("3"));
    EXPECT_EQ(top(20, "BANK_NAME_S1").toString(), QStringLiteral("O'Neil"));
}

TEST_F(Accounts, AFailedAccountStoreKeepsTheMoneyRows) {
    addMoneyRow(10, 3, QStringLiteral("수 입"), QStringLiteral("A"), QStringLiteral("1"));
    c().executeDdl(QStringLiteral("CREATE EXCEPTION E_NO_BANK 'no'"));
    // The trigger makes each UPDATE of PAY_BANK fail, as a database fault in the middle of a save
    // would. Row 10 must still carry the old name afterwards, so the two tables have to change
    // together or not at all.
    c().executeDdl(QStringLiteral("CREATE TRIGGER T_NO_BANK FOR PAY_BANK BEFORE UPDATE AS "
                                  "BEGIN EXCEPTION E_NO_BANK; END"));
    EXPECT_ANY_THROW(acc::save(c(), 2, QStringLiteral("B"), QStringLiteral("2")));
    EXPECT_EQ(top(10, "BANK_NAME_S1").toString(), QStringLiteral("A"));
    EXPECT_EQ(bank(2, "PAY_BANK_NAME").toString(), QStringLiteral("A"));
}

TEST_F(Accounts, RankingMovesTheLaterRanksDown) {
    // Account 3 goes from rank 3 to rank 2; account 2, which held it, moves to 3, and account 1,
    // ahead of the new place, keeps rank 1.
    acc::rank(c(), 3, 2);
    EXPECT_EQ(bank(1, "H_COUNT").toInt(), 1);
    EXPECT_EQ(bank(2, "H_COUNT").toInt(), 3);
    EXPECT_EQ(bank(3, "H_COUNT").toInt(), 2);
}

TEST_F(Accounts, DeleteChecksInOrder) {
    // Row 10 puts account 3 in use and leaves account 2 unused, so the removals below meet the
    // cash box rule, the in-use rule and no rule in turn.
    addMoneyRow(10, 3, QStringLiteral("수 입"), QStringLiteral("국민"), QStringLiteral("333-01"));
    EXPECT_TRUE(refusal([&] { acc::remove(c(), 1); }).contains(QStringLiteral("기본금고")));
    EXPECT_TRUE(refusal([&] { acc::remove(c(), 3); }).contains(QStringLiteral("은행명 삭제불가")));
    EXPECT_EQ(refusal([&] { acc::remove(c(), 2); }), QString());
    EXPECT_TRUE(bank(2, "BANK_COUNT").isNull());
    // With the money rows gone the in-use rule no longer applies to account 3. Account 1 is taken
    // out by plain SQL, since remove refuses it, and that leaves account 3 as the last one, which
    // must stay.
    c().execute(QStringLiteral("DELETE FROM PANMAETOP"));
    c().execute(QStringLiteral("DELETE FROM PAY_BANK WHERE BANK_COUNT = 1"));
    EXPECT_TRUE(refusal([&] { acc::remove(c(), 3); }).contains(QStringLiteral("최소 한개")));
}

TEST_F(Accounts, MovesAndRenumbering) {
    const auto order = [&] {
        QList<int> keys;
        for (const acc::Account& a : acc::list(c())) keys << a.key;
        return keys;
    };
    // The last argument is true for up and false for down. A move past either end returns false
    // and keeps the order; from 1, 2, 3, moving 3 up gives 1, 3, 2 and moving 1 down then gives 3,
    // 1, 2.
    EXPECT_FALSE(acc::move(c(), 3, false));  // the last stays
    EXPECT_EQ(bank(3, "BANK_NO").toInt(), 3);
    EXPECT_FALSE(acc::move(c(), 1, true));
    EXPECT_TRUE(acc::move(c(), 3, true));
    EXPECT_EQ(order(), (QList<int>{1, 3, 2}));
    EXPECT_TRUE(acc::move(c(), 1, false));
    EXPECT_EQ(order(), (QList<int>{3, 1, 2}));
    // Leaves a gap (7) and an account with no number, so renumber has to close the one and fill
    // the other: the four accounts end up as 1 to 4.
    c().execute(QStringLiteral("UPDATE PAY_BANK SET BANK_NO = 7 WHERE BANK_COUNT = 2"));
    addAccount(4, QStringLiteral("신한"), QStringLiteral("4"), QVariant(), 9);
    acc::renumber(c());
    QList<int> numbers;
    for (const acc::Account& a : acc::list(c())) numbers << a.bankNo.toInt();
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(order().first(), 4);  // an account without a number came first
}

// The window: add through the dialog, the cash box refused, a ranking.
TEST_F(Accounts, WindowAddsRanksAndRefusesTheCashBox) {
    ledgers::registerLedgerWindows();
    std::unique_ptr<QWidget> w(openWindow(QStringLiteral("TPay_Bank_Form")));
    auto* form = qobject_cast<ledgers::TPay_Bank_Form*>(w.get());
    ASSERT_TRUE(form);
    db::Dataset& ds = h.ds("Pay_Bank_Query1");
    ASSERT_EQ(ds.rowCount(), 3);
    {
        // The handler is armed before the key press, since the dialog opened by F2 keeps keyClick
        // from returning until it closes. m.fired tells whether the handler ran at all.
        WhenModal m([](QWidget* d) {
            auto* in = qobject_cast<ledgers::TPay_Bank_IN_Form*>(d);
            EXPECT_EQ(in->windowTitle(), ledgers::kAddMode);
            in->RzEdit1->setText(QStringLiteral("농협"));
            in->RzEdit2->setText(QStringLiteral("302-1"));
            in->RzBitBtn5->click();
        });
        keyClick(form, Qt::Key_F2);
        EXPECT_TRUE(m.fired);
    }
    EXPECT_EQ(ds.rowCount(), 4);
    ASSERT_TRUE(ds.locate(QStringLiteral("BANK_COUNT"), 1));
    keyClick(form, Qt::Key_F3);  // the cash box is not changed
    ASSERT_FALSE(messages.messages.isEmpty());
    EXPECT_TRUE(messages.messages.last().contains(QStringLiteral("수정불가")));
    keyClick(form, Qt::Key_F3, Qt::ShiftModifier);  // keys act only without Shift
    ASSERT_TRUE(ds.locate(QStringLiteral("PAY_BANK_NAME"), QStringLiteral("농협")));
    {
        WhenModal m([](QWidget* d) {
            auto* in = qobject_cast<ledgers::TPay_Bank_IN_Form*>(d);
            // Ranking uses the same dialog class as adding, with the name locked and the rank box
            // shown.
            EXPECT_FALSE(in->RzEdit1->isEnabled());
            EXPECT_TRUE(in->RzSpinEdit1->isVisible());
            in->RzSpinEdit1->setValue(1);
            in->RzBitBtn5->click();
        });
        form->RzBitBtn77->click();
        EXPECT_TRUE(m.fired);
    }
    const int key = ds.integer(QStringLiteral("BANK_COUNT"));
    EXPECT_EQ(bank(key, "H_COUNT").toInt(), 1);
    EXPECT_EQ(bank(1, "H_COUNT").toInt(), 3);  // walked in list order after the new account
    form->RzBitBtn6->click();  // renumber
    // LIST leaves out NULL, so an account still without a number would be missing from the text;
    // the inner ORDER BY sets the sequence.
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT LIST(BANK_NO) FROM (SELECT BANK_NO FROM "
                                             "PAY_BANK ORDER BY BANK_NO)")).toString(),
              QStringLiteral("1,2,3,4"));
    form->close();
}

}  // namespace
}  // namespace vimbo::test

namespace vimbo::test {
namespace {

// A change in the account dialog after another PC saved the account, before
// the press or while the save waits for it: the name both changed is refused naming it and the dialog shows the
// stored name, the press after keeps it with the clerk's number; a number
// the other PC changed that the clerk left alone is not put back, an empty
// number stored over the NULL the dialog read refuses nothing, and an
// account deleted meanwhile is told as gone and the dialog closes.
TEST_F(Accounts, AChangeWritesOnlyWhatTheClerkChangedEachWhileStillAsShown) {
    ledgers::registerLedgerWindows();
    std::unique_ptr<QWidget> w(openWindow(QStringLiteral("TPay_Bank_Form")));
    auto* form = qobject_cast<ledgers::TPay_Bank_Form*>(w.get());
    ASSERT_TRUE(form);
    db::Dataset& ds = h.ds("Pay_Bank_Query1");
    enum class Other { Name, NameDuringTheWait, Number, EmptyOverNull, Deleted };
    // A typed value equal to the one account 3 starts with means the clerk left that field alone:
    // 333-01 in the number and deleted cases, 국민 in the empty-number case.
    const struct {
        const char* what;
        Other other;
        const char* typedName;
        const char* typedNumber;
    } cases[] = {
        {"the name", Other::Name, "신한", "444-01"},
        {"the name, committed while the save waits for it", Other::NameDuringTheWait, "신한",
         "444-01"},
        {"the number", Other::Number, "신한", "333-01"},
        {"an empty number over the NULL read", Other::EmptyOverNull, "국민", "555-01"},
        {"the account deleted", Other::Deleted, "신한", "333-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh account 3, because the one before has renamed, renumbered
        // or deleted it.
        h.conn().execute(QStringLiteral("DELETE FROM PAY_BANK WHERE BANK_COUNT = 3"));
        addAccount(3, QStringLiteral("국민"),
                   QLatin1String(c.other == Other::EmptyOverNull ? "" : "333-01"), 3, 3);
        if (c.other == Other::EmptyOverNull)
            h.conn().execute(
                QStringLiteral("UPDATE PAY_BANK SET BANK_GITA1 = NULL WHERE BANK_COUNT = 3"));
        // Without this the list would still hold the row of the case before, and the dialog would
        // open on those values.
        form->RzBitBtn6->click();  // renumber: the list read again
        ASSERT_TRUE(ds.locate(QStringLiteral("BANK_COUNT"), 3));
        auto other = h.t.secondConnection();
        WhenModal m([&](QWidget* d) {
            auto* in = qobject_cast<ledgers::TPay_Bank_IN_Form*>(d);
            ASSERT_TRUE(in);
            in->RzEdit1->setText(QString::fromUtf8(c.typedName));
            in->RzEdit2->setText(QString::fromUtf8(c.typedNumber));
            const char* sql = nullptr;
            switch (c.other) {
                case Other::Name:
                case Other::NameDuringTheWait:
                    sql = "UPDATE PAY_BANK SET PAY_BANK_NAME = '하나' WHERE BANK_COUNT = 3";
                    break;
                case Other::Number:
                    sql = "UPDATE PAY_BANK SET BANK_GITA1 = '999-09' WHERE BANK_COUNT = 3";
                    break;
                case Other::EmptyOverNull:
                    sql = "UPDATE PAY_BANK SET BANK_GITA1 = '' WHERE BANK_COUNT = 3";
                    break;
                case Other::Deleted:
                    sql = "DELETE FROM PAY_BANK WHERE BANK_COUNT = 3";
                    break;
            }
            std::unique_ptr<db::Transaction> held;
            if (c.other == Other::NameDuringTheWait) {
                // Held until the save shows that it waits, then committed.
                held = other->begin();
                other->execute(QString::fromUtf8(sql), {}, held.get());
                // The uncommitted UPDATE keeps the row locked, so the save has to wait. When that
                // wait begins the handler commits, and the save goes on against the new name.
                // Clearing held makes a further call do nothing and records that the wait took
                // place.
                db::setSaveWaitHandler([&held](db::SaveWait e) {
                    if (e != db::SaveWait::Begin || !held) return;
                    held->commit();
                    held.reset();
                });
            } else {
                other->execute(QString::fromUtf8(sql));
            }
            messages.messages.clear();
            in->RzBitBtn5->click();
            // The handler refers to held, a local of this lambda, so it must be taken off before
            // the lambda ends.
            db::setSaveWaitHandler({});
            EXPECT_FALSE(held) << "the save did not wait for the other PC";
            if (c.other == Other::Name || c.other == Other::NameDuringTheWait) {
                // One message must name the field both changed (통장명). The box then shows 하나, and
                // the typed 444-01 is not stored either: one conflict holds back the whole save.
                const QStringList refusals = messages.messages.filter(QStringLiteral("[저장실패]"));
                EXPECT_EQ(refusals.size(), 1) << messages.messages.join('\n').toStdString();
                EXPECT_TRUE(refusals.value(0).contains(QStringLiteral("통장명")))
                    << refusals.value(0).toStdString();
                EXPECT_TRUE(in->isVisible());
                EXPECT_EQ(in->RzEdit1->text(), QStringLiteral("하나"));
                EXPECT_EQ(bank(3, "BANK_GITA1").toString(), QStringLiteral("333-01"))
                    << "written half";
                messages.messages.clear();
                // The second press starts from 하나 as now shown, which has not changed since, so it
                // goes through and stores the number 444-01.
                in->RzBitBtn5->click();
                EXPECT_TRUE(messages.messages.filter(QStringLiteral("[저장실패]")).isEmpty());
            } else if (c.other == Other::Deleted) {
                EXPECT_EQ(messages.messages.filter(QStringLiteral("삭제되었습니다")).size(), 1)
                    << messages.messages.join('\n').toStdString();
            } else {
                EXPECT_TRUE(messages.messages.isEmpty())
                    << messages.messages.join('\n').toStdString();
            }
            // A dialog left open would keep keyClick below from returning.
            if (in->isVisible()) in->close();
        });
        keyClick(form, Qt::Key_F3);
        ASSERT_TRUE(m.fired);
        if (c.other == Other::Deleted) {
            // A missing row may read as an invalid or a null value; only a real name means that
            // the save put the account back.
            EXPECT_FALSE(bank(3, "PAY_BANK_NAME").isValid() && !bank(3, "PAY_BANK_NAME").isNull())
                << "the deleted account came back";
            continue;
        }
        // The name cases end as 하나 with 444-01, the number case as 신한 with 999-09 and the
        // empty-number case as 국민 with 555-01.
        EXPECT_EQ(bank(3, "PAY_BANK_NAME").toString(),
                  c.other == Other::Name || c.other == Other::NameDuringTheWait
                      ? QStringLiteral("하나")
                      : QString::fromUtf8(c.typedName));
        EXPECT_EQ(bank(3, "BANK_GITA1").toString(), c.other == Other::Number
                                                        ? QStringLiteral("999-09")
                                                        : QString::fromUtf8(c.typedNumber));
    }
    form->close();
}

}  // namespace
}  // namespace vimbo::test
