// The collection dialog as its openers drive it: the names they preset, the
// customer window's F5 and existing slips, the sales editor's F5, a dialog
// closed without being shown, the closing date, and the deposit slip printed
// through the preview's print function.
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "core/db/savewait.h"
#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/money/shownfigures.h"
#include "core/preview/output.h"
#include "core/preview/printform.h"
#include "core/settings.h"
#include "core/slips/cardsoff.h"
#include "core/slips/unfinishedslips.h"
#include "customers/hubqueries.h"
#include "customers/windows/pickers.h"
#include "customers/windows/registercustomers.h"
#include "hang_ui.h"
#include "ledger_fixture.h"
#include "ledgers/collection.h"
#include "ledgers/windows/currencyedit.h"
#include "ledgers/windows/panmaehangform.h"
#include "ledgers/windows/registerledgers.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/linesave.h"
#include "sales/sale_fixture.h"
#include "sales/windows/panmaeinform.h"
#include "support/duewalks.h"
#include "support/unclosedsale.h"
#include "support/widgetdrive.h"

namespace vimbo::test {
namespace {

namespace newslip = customers::newslip;
using ledgers::TPanMae_Hang_Form;

// sendEvent delivers the key synchronously, so whatever the key sets off, a modal dialog included,
// has run by the time press returns and the caller can read the result on the next line. The event
// goes to the given widget whether or not it has the focus.
void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A key where the user's focus is, inside the dialog.
void pressInside(QWidget* dialog, int key) {
    // The focus widget may be null or belong to another window. Only one below the dialog is used,
    // otherwise the key goes to the dialog itself. Since the event may start at an amount field,
    // this also proves that the field lets the dialog have Esc or F12, which press(dialog, key)
    // would skip.
    QWidget* focus = QApplication::focusWidget();
    press(focus && dialog->isAncestorOf(focus) ? focus : dialog, key);
}

// Fixture for tests that reach the dialog through the window registry: it adds the ledger windows,
// two accounts and a recorder of message boxes to the sales database. The tests follow one
// pattern: put slips in place, stand the datasets on the customer and slip, set up an EachModal
// driver, set off the opener, then compare what the database holds.
class CollectionWindow : public SalesDb {
  protected:
    // The base set-up goes first, because the statements below run on the connection of its h.
    void SetUp() override {
        SalesDb::SetUp();
        ledgers::registerLedgerWindows();
        // The slips the tests insert by hand have keys from 300 to 900. A counter at 5000 keeps
        // the headers the program makes itself well away from them, so that an F5 cannot meet a
        // key a test already took.
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 5000 WHERE TABLE_NAME = 'PANMAETOP'"));
        // The order of the two accounts matters. The first is the default the dialog preselects,
        // with BANK_GITA1 shown as its number; the second is the one ANeverShownDialogSavesOnClose
        // picks by index 1 and then expects in the stored slip.
        h.conn().execute(QStringLiteral(
            "INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, BANK_NO, H_COUNT) "
            "VALUES (1, '*금고(현금)', '*사무실내 현금', 1, 1)"));
        h.conn().execute(QStringLiteral(
            "INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, BANK_NO, H_COUNT) "
            "VALUES (2, '국민', '333-01', 2, 2)"));
    }
    // Runs in the reverse order of SetUp: the collection window leaves the registry first, then
    // the base fixture goes down.
    void TearDown() override {
        unregisterWindow(newslip::kCollectionWindow);
        SalesDb::TearDown();
    }
    // Reads one column of a slip from the database, not from a dataset or a widget, so it shows
    // what was really stored. The column name becomes part of the SQL text, since a name cannot be
    // a bound parameter: pass literals only. The key is bound.
    QVariant top(int key, const char* col) {
        return h.conn().scalar(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                                   .arg(QLatin1String(col)),
                               {key});
    }
    // Takes the focus as a user entering the field would, then replaces the whole amount at once.
    // The field's check of single characters is not involved; AnAmountTakesPlainFiguresOnly covers
    // that. The focus stays in the field, where pressInside looks for it.
    static void type(QDoubleSpinBox* e, double v) {
        e->setFocus();
        e->setValue(v);
    }
    // Collects message texts and question titles, and answers questions with its `answer`. The
    // lists grow over the whole test, so a test that runs several cases clears them before each
    // one, or an earlier case's message would count for a later one.
    MessageRecorder messages;
};

// The openers reach the dialog's widgets by object name and property, so renaming one compiles and
// then fails at run time. This test holds the names in place. The window is created but not shown.
TEST_F(CollectionWindow, EveryNameTheOpenersPresetIsThere) {
    std::unique_ptr<QWidget> w(openWindow(newslip::kCollectionWindow));
    ASSERT_TRUE(qobject_cast<TPanMae_Hang_Form*>(w.get()));
    // Qt's class name carries the namespace in front, hence the comparison of the end only.
    EXPECT_TRUE(QByteArray(w->metaObject()->className()).endsWith("TPanMae_Hang_Form"));
    EXPECT_TRUE(w->findChild<QComboBox*>(newslip::kAccountCombo));
    EXPECT_TRUE(w->findChild<QLineEdit*>(newslip::kAccountNumber));
    EXPECT_FALSE(w->findChild<QLineEdit*>(newslip::kAccountNumber)->isEnabled());
    // The default account: the first, with its number.
    EXPECT_EQ(w->findChild<QComboBox*>(newslip::kAccountCombo)->currentText(),
              QStringLiteral("*금고(현금)"));
    EXPECT_EQ(w->findChild<QLineEdit*>(newslip::kAccountNumber)->text(),
              QStringLiteral("*사무실내 현금"));
    // The name lists are joined into one loop that goes on after a miss, so a single run reports
    // every missing name.
    for (const QString& n : newslip::kPostingButtons + newslip::kCollectionLocked +
                                newslip::kNoticeLabels +
                                QStringList{newslip::kNoticePanel, newslip::kViewOnlyHidden})
        EXPECT_TRUE(w->findChild<QWidget*>(n)) << n.toStdString();
    EXPECT_TRUE(w->findChild<QDateTimeEdit*>(newslip::kCollectionDate));
    // setProperty returns true only for a property the class declares; for an unknown name it
    // would add a dynamic one and return false. So the check proves that `value` is real. The
    // order counts too: 1 to 4 are filled before 5 to 8, which lets the check after the loop find
    // field 1 emptied by the other side.
    for (int i = 1; i <= 8; ++i) {
        QWidget* c = w->findChild<QWidget*>(QStringLiteral("CurrencyEdit%1").arg(i));
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->setProperty("value", 12.5));
        EXPECT_EQ(c->property("value").toDouble(), 12.5) << i;
        EXPECT_TRUE(w->findChild<QDoubleSpinBox*>(QStringLiteral("RzNumericEdit%1").arg(i)));
    }
    // The payment side emptied the collection side.
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("CurrencyEdit1"))->property("value").toDouble(),
              0);
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("RzNumericEdit1A")));
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("RzNumericEdit2B")));
    // isHidden asks whether the button itself was hidden. isVisible would be false for every child
    // here, because the window was not shown.
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("RzBitBtn3"))->isHidden());
}

TEST_F(CollectionWindow, HubF5CashAndDiscountThenF12) {
    auto* hub = openHub(1);
    // An ASSERT in the driver leaves only the lambda, and a dialog that fails to open does not run
    // it at all. The flag lets the test body notice both, instead of passing with nothing checked.
    bool driven = false;
    // The driver has to exist before the click: RzBitBtn10Click does not come back until the
    // dialog is closed, and the lambda works on the dialog meanwhile. It is held by pointer so
    // that it can be ended before the second driver below is made.
    auto drive = std::make_unique<EachModal>([&](QWidget* w) {
        auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
        ASSERT_TRUE(d);
        driven = true;
        EXPECT_EQ(d->windowTitle(), newslip::kCollectionTitle);
        type(d->ui()->CurrencyEdit1, 100000);
        type(d->ui()->CurrencyEdit5, 30);  // the other side empties the first
        EXPECT_EQ(d->ui()->CurrencyEdit1->value(), 0);
        // The cash has to be typed again, since the 30 on the other side emptied it. With the
        // discount the collection side adds up to 100,000 + 5,000 = 105,000. The payment side is
        // emptied in turn, and its total shows as blank, not as 0.
        type(d->ui()->CurrencyEdit1, 100000);
        type(d->ui()->CurrencyEdit4, 5000);
        EXPECT_EQ(d->ui()->RzNumericEdit1A->value(), 105000);
        EXPECT_EQ(d->ui()->RzNumericEdit1A->text(), QStringLiteral("105,000"));  // whole won
        EXPECT_EQ(d->ui()->RzNumericEdit2B->text(), QString());
        EXPECT_EQ(d->ui()->CurrencyEdit5->value(), 0);
        press(d, Qt::Key_F12);
    });
    hub->RzBitBtn10Click();
    // Ends the first driver, so that the next dialog is handled by the closing one alone.
    drive.reset();
    ASSERT_TRUE(driven);
    const QVariant key = h.conn().scalar(
        QStringLiteral("SELECT MAX(PANMAE_TOP_COUNT) FROM PANMAETOP WHERE GOGAEKCOUNT = 1"));
    ASSERT_TRUE(key.isValid());
    // The slip's name is made from the amounts entered: cash and a discount give 현금+DC.
    EXPECT_EQ(top(key.toInt(), "PANMAENAME").toString(), QStringLiteral("▒수금_현금+DC"));
    // A collection lowers what the customer owes, so it is stored negative, discount included:
    // -(100,000 + 5,000). T28N1 is the running balance after the slip, and as this is the
    // customer's only slip it is the same figure.
    EXPECT_EQ(top(key.toInt(), "MISUPAY").toDouble(), -105000);
    EXPECT_EQ(top(key.toInt(), "T28N1").toDouble(), -105000);
    EXPECT_EQ(top(key.toInt(), "BANK_NAME_S1").toString(), QStringLiteral("*금고(현금)"));
    // After the dialog the hub's slip list has to stand on the new slip, not on the row it had
    // before.
    EXPECT_EQ(h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT")), key.toInt());

    // A new one closed without amounts leaves nothing.
    EachModal close([&](QWidget* w) { w->close(); });
    hub->RzBitBtn10Click();
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = 1"))
                  .toInt(),
              1);
}

// Three things meet here: the slip carries another login, its last edit lies on an earlier day,
// and the session is not an administrator's. The dialog then still shows the amount but takes no
// input.
TEST_F(CollectionWindow, AnotherUsersOldCollectionOpensViewOnly) {
    h.addSlip(300, 1, 3, QStringLiteral("수 금"), QDate(2024, 5, 1), QStringLiteral("▒수금_현금"));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET NMONEY = 700, LOGIN_NAME = '남', "
                       "DATA_EDIT_DATE = '2024-05-01', SAEGUM_PRINT = '0' "
                       "WHERE PANMAE_TOP_COUNT = 300"));
    session().administrator = false;
    auto* hub = openHub(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 300));
    bool viewOnly = false;
    EachModal drive([&](QWidget* w) {
        auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
        ASSERT_TRUE(d);
        // The signs are read while the dialog is open, because isVisible would be false for the
        // panel once it has closed. All three have to hold: the input group disabled, the notice
        // panel shown, and the notice carrying the view-only text.
        viewOnly = !d->ui()->RzGroupBox4->isEnabled() && d->ui()->pn_ILForm->isVisible() &&
                   d->ui()->RzLabel11->text() == newslip::kViewOnlyTexts[0];
        EXPECT_EQ(d->ui()->CurrencyEdit1->value(), 700);
        d->close();
    });
    hub->RzBitBtn34Click();
    EXPECT_TRUE(viewOnly);
    EXPECT_EQ(top(300, "LOGIN_NAME").toString(), QStringLiteral("남"));  // nothing written
}

// A stored collection whose amounts are all cleared keeps them and says so;
// one whose amounts change is saved without a word.
TEST_F(CollectionWindow, ClearedAmountsOfAStoredCollectionAreKeptWithAWord) {
    struct Case {
        double typed;
        double stored;
        bool told;
    } cases[] = {{0, 700, true}, {900, 900, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The slip is built anew for each case, so that the second starts from 700 and not from
        // what the first one left.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 310"));
        h.addSlip(310, 1, 3, QStringLiteral("수 금"), QDate(2024, 5, 1),
                  QStringLiteral("▒수금_현금"));
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET NMONEY = 700, IBGUMPAY = 700, "
                           "IBGUM_PAY1 = 700, LOGIN_NAME = '관리자', "
                           "SAEGUM_PRINT = '0' WHERE PANMAE_TOP_COUNT = 310"));
        auto* hub = openHub(1);
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 310));
        messages.messages.clear();
        bool opened = false;
        EachModal drive([&](QWidget* w) {
            auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
            // Another modal window may come up as well; it is closed so that the click can return.
            // `opened` is set only for the collection dialog.
            if (!d) {
                w->close();
                return;
            }
            opened = true;
            EXPECT_EQ(d->ui()->CurrencyEdit1->value(), 700);
            type(d->ui()->CurrencyEdit1, c.typed);
            press(d, Qt::Key_F12);
        });
        hub->RzBitBtn34Click();
        ASSERT_TRUE(opened);
        EXPECT_EQ(top(310, "NMONEY").toDouble(), c.stored);
        // Compares in both directions: the message has to be there when the cleared amount is kept
        // (0 typed, 700 stays) and absent when the change is saved (900 typed, 900 stored).
        EXPECT_EQ(messages.messages.contains(ledgers::collection::kAmountsKeptMessage), c.told)
            << messages.messages.join('\n').toStdString();
    }
}

// Esc in the customer window's F5 never books money unasked: with nothing
// entered it backs out, with an amount it asks; 아니요 leaves nothing of the
// dialog (its new header goes), 예 saves as F12 does.
TEST_F(CollectionWindow, EscOnANewCollectionSavesOnlyWhenAsked) {
    // The first case would answer yes to a question, so that an empty result there cannot come
    // from a no: no question may appear at all. `saved` is the amount expected in the slip, and 0
    // also means that the header written by F5 has gone.
    struct Case {
        const char* name;
        double typed;
        bool answer;
        bool asked;
        double saved;  // 0: no slip stays
    } cases[] = {
        {"Esc at once", 0, true, false, 0},
        {"typed, 아니요", 10000, false, true, 0},
        {"typed, 예", 10000, true, true, 10000},
    };
    auto* hub = openHub(1);
    auto slips = [&] {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = 1"))
            .toInt();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE GOGAEKCOUNT = 1"));
        messages.messages.clear();
        messages.questionTitles.clear();
        messages.answer = c.answer;
        bool closedByEsc = false;
        {
            EachModal drive([&](QWidget* w) {
                auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
                ASSERT_TRUE(d);
                if (c.typed) type(d->ui()->CurrencyEdit1, c.typed);
                pressInside(d, Qt::Key_Escape);
                // Whether Esc alone closed the dialog is noted first. The reject after it only
                // makes sure that a dialog left open does not keep the click below from returning.
                closedByEsc = !d->isVisible();
                if (d->isVisible()) d->reject();
            });
            hub->RzBitBtn10Click();
        }
        EXPECT_TRUE(closedByEsc);
        // The whole list is compared, so a second question, or one with another title, fails as
        // well.
        EXPECT_EQ(messages.questionTitles,
                  c.asked ? QStringList{QStringLiteral("저장확인")} : QStringList{});
        const QVariant balance = h.conn().scalar(
            QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"));
        if (!c.saved) {
            EXPECT_EQ(slips(), 0);
            EXPECT_EQ(balance.toDouble(), 0);
            continue;
        }
        ASSERT_EQ(slips(), 1);
        const int key =
            h.conn()
                .scalar(QStringLiteral(
                    "SELECT MAX(PANMAE_TOP_COUNT) FROM PANMAETOP WHERE GOGAEKCOUNT = 1"))
                .toInt();
        // With 10,000 typed as cash and yes answered, the slip holds 10,000 and a MISUPAY of
        // -10,000. The customer has no other slip, so the balance is -10,000 too.
        EXPECT_EQ(top(key, "PANMAENAME").toString(), QStringLiteral("▒수금_현금"));
        EXPECT_EQ(top(key, "NMONEY").toDouble(), c.saved);
        EXPECT_EQ(top(key, "MISUPAY").toDouble(), -c.saved);
        EXPECT_EQ(balance.toDouble(), -c.saved);
    }
}

// Esc on a stored collection and on a purchase being paid (the supplier's
// payment of the whole slip pressed over a typed amount): 아니요 leaves the
// slip and the balance as they were, and the slip stays.
TEST_F(CollectionWindow, EscAnsweredNoLeavesAStoredSlipAsItWas) {
    purchases::registerPurchaseWindows();
    h.addSlip(310, 1, 3, QStringLiteral("수 금"), QDate(2024, 5, 1), QStringLiteral("▒수금_현금"));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET NMONEY = 700, IBGUMPAY = 700, "
                       "IBGUM_PAY1 = 700, MISUPAY = -700, LOGIN_NAME = '관리자', "
                       "SAEGUM_PRINT = '0' WHERE PANMAE_TOP_COUNT = 310"));
    h.addSlip(320, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 2));
    // The slip gets exactly one line of a known amount: 2 at 1,111,000 make 2,222,000. Being
    // marked 면세, it has no tax added on top, so the dialog's total is the same 2,222,000.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 320"));
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, S_JAEPUM_NAME, SURANG, "
        "DANGA, PANMAEPAY, SAE_GUBUN, SAEBU_GIBUN_NAME) VALUES (3201, 320, 1, '원단', 2, 1111000, "
        "2222000, 6, '매입')"));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET TOPGITAS3 = '면세', PANMAEPAY = 2222000 "
                       "WHERE PANMAE_TOP_COUNT = 320"));
    // What the dialog writes; a purchase's MISUPAY follows from them through
    // the editor's totals.
    QStringList columns = {"PANMAENAME", "NMONEY",         "NCACHE",     "BANGK",
                           "DCPAY",      "IBGUMPAY",       "IBGUM_PAY1", "MAEIB_MISU_PAY",
                           "MISUPAY",    "DATA_EDIT_GUBUN"};
    // `columns` is captured by reference, so once MISUPAY is removed from it further down, later
    // calls leave that column out as well. A slip that does not exist gives an empty list, and the
    // tests for an empty list below keep two missing slips from comparing as equal.
    auto stored = [&](int key) {
        const db::QueryResult r =
            h.conn().select(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                                .arg(columns.join(',')),
                            {key});
        QStringList values;
        if (!r.rows.empty())
            for (const QVariant& v : r.rows.front())  // an empty amount reads 0
                values << (v.typeId() == QMetaType::QString ? v.toString()
                                                            : QString::number(v.toDouble()));
        return values;
    };
    // The receivable as the windows show it.
    auto balance = [&] { return money::shownReceivable(h.conn(), 1); };
    messages.answer = false;

    // The stored collection, its amount changed.
    auto* hub = openHub(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 310));
    QStringList collection;
    // Taken before the dialog opens, as the figure an unsaved change has to leave standing.
    const double before = balance();
    int asked = 0;
    {
        EachModal drive([&](QWidget* w) {
            auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
            if (!d) {
                w->close();
                return;
            }
            // The copy is taken with the dialog open but before the typing, so only what the
            // typing and Esc cause can show up as a difference.
            collection = stored(310);
            type(d->ui()->CurrencyEdit1, 900);
            pressInside(d, Qt::Key_Escape);
            asked = messages.questionTitles.count(QStringLiteral("저장확인"));
        });
        hub->RzBitBtn34Click();
    }
    EXPECT_EQ(asked, 1);
    ASSERT_FALSE(collection.empty());
    EXPECT_EQ(stored(310).join('|').toStdString(), collection.join('|').toStdString());
    EXPECT_EQ(balance(), before);

    // The purchase editor's 지급 결제[F5].
    columns.removeAll(QStringLiteral("MISUPAY"));
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 320));
    // Moving to another slip does not by itself promise that its lines are loaded. They are read
    // here, so that the purchase editor opens on the line of slip 320.
    customers::hub::reloadLines(h.dm());
    std::unique_ptr<QWidget> e(openWindow(newslip::kPurchaseEditor));
    ASSERT_TRUE(e);
    e->show();
    QStringList purchase;  // as the editor handed it over
    QString title;
    double pressed = 0;
    messages.questionTitles.clear();
    {
        EachModal drive([&](QWidget* w) {
            auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
            ASSERT_TRUE(d);
            title = d->windowTitle();
            purchase = stored(320);
            // The typed 1,000,000 has to give way to the button's amount: the field ends at the
            // slip's total of 2,222,000, not at the sum of both. Esc then has a change made by a
            // button to ask about, not only a typed one.
            type(d->ui()->CurrencyEdit5, 1000000);
            d->ui()->RzBitBtn11->click();  // 현금지급: the slip's total
            pressed = d->ui()->CurrencyEdit5->value();
            pressInside(d, Qt::Key_Escape);
        });
        e->findChild<QPushButton*>(QStringLiteral("RzBitBtn12"))->click();
    }
    EXPECT_EQ(title, QStringLiteral("구매/지불 부분"));
    EXPECT_EQ(pressed, 2222000);
    EXPECT_EQ(messages.questionTitles, QStringList{QStringLiteral("저장확인")});
    ASSERT_FALSE(purchase.empty());
    EXPECT_EQ(stored(320).join('|').toStdString(), purchase.join('|').toStdString());
    // The editor's walk counts the purchase unpaid, beside the collection.
    EXPECT_EQ(balance(), -700 - 2222000);

    // F12 keeps its save.
    {
        EachModal drive([&](QWidget* w) {
            auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
            ASSERT_TRUE(d);
            type(d->ui()->CurrencyEdit5, 1000000);
            pressInside(d, Qt::Key_F12);
        });
        e->findChild<QPushButton*>(QStringLiteral("RzBitBtn12"))->click();
    }
    // The recorder still answers no at this point, so the saved amount shows that F12 does not
    // hang on that answer.
    EXPECT_EQ(top(320, "NMONEY").toDouble(), 1000000);
    EXPECT_EQ(top(320, "MAEIB_MISU_PAY").toDouble(), 1000000);
    // Of the 2,222,000 owed to the supplier 1,000,000 is now paid, which leaves 1,222,000.
    // Together with the stored collection of 700 the balance is -1,222,700.
    EXPECT_EQ(balance(), -700 - 1222000);
    e->close();
}

// Follows the way from the sales editor: F5 in its input field opens the dialog over the slip the
// list stands on, the cash button takes the slip's total, and F12 saves and returns to the editor.
TEST_F(CollectionWindow, SalesEditorF5SettlesTheSale) {
    h.addSlip(400, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 400));
    std::unique_ptr<sales::TPanMae_IN_Form> e(
        qobject_cast<sales::TPanMae_IN_Form*>(openWindow(newslip::kSaleEditor)));
    ASSERT_TRUE(e);
    QString title;
    EachModal drive([&](QWidget* w) {
        auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
        ASSERT_TRUE(d);
        title = d->windowTitle();
        d->RzBitBtn8Click();  // the slip total in cash
        press(d, Qt::Key_F12);
    });
    // Returns only after the driver above has closed the dialog, so the title and the stored slip
    // can be read straight away.
    press(e->ui->RzEdit2, Qt::Key_F5);
    EXPECT_EQ(title, QStringLiteral("판매/수금 부분"));
    const double total = top(400, "PANMAEPAY").toDouble();
    // Without this, a total of 0 would make the checks below hold with nothing collected. Paid in
    // full, the sale leaves MISUPAY at 0, and as the customer's only slip it leaves the running
    // balance at 0.
    EXPECT_GT(total, 0);
    EXPECT_EQ(top(400, "NMONEY").toDouble(), total);
    EXPECT_EQ(top(400, "MISUPAY").toDouble(), 0);
    EXPECT_EQ(top(400, "T28N1").toDouble(), 0);
}

// The editors' F5: the dialog shows the customer's receivable with the slip
// in it from the first opening on, and the same the second time. A purchase
// of 1,181,400 left unpaid is what the shop owes its supplier.
TEST_F(CollectionWindow, TheReceivableShownCountsTheSlipFromTheFirstOpening) {
    purchases::registerPurchaseWindows();
    h.addCustomer(3, QStringLiteral("공급상사"));
    struct Case {
        int key, customer, kind;
        const char* kindText;
        QString editor;
        QString shown;
    };
    // Both cases carry the same amount, so only the sign tells them apart: a purchase counts
    // against the shop, a sale against the customer.
    for (const Case& c : {Case{330, 3, 6, "구 매", newslip::kPurchaseEditor, "-1,181,400"},
                          Case{340, 1, 5, "판 매", newslip::kSaleEditor, "1,181,400"}}) {
        SCOPED_TRACE(c.key);
        h.addSlip(c.key, c.customer, c.kind, QString::fromUtf8(c.kindText), QDate(2024, 5, 20));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {c.key});
        // One line of 6 at 196,900 makes the 1,181,400. Its key comes from the slip's, 330 giving
        // 3301 and 340 giving 3401, so the two cases do not collide in the shared database.
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GUBUN, SAEBU_GIBUN_NAME) "
                           "VALUES (?, ?, 1, '원단', 6, 196900, 1181400, ?, ?)"),
            {c.key * 10 + 1, c.key, c.kind,
             c.kind == 6 ? QStringLiteral("매입") : QStringLiteral("매출")});
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET TOPGITAS3 = '면세', PANMAEPAY = "
                                        "1181400 WHERE PANMAE_TOP_COUNT = ?"),
                         {c.key});
        // The order matters: first the customer, then the slip in that customer's list, then the
        // slip's lines, and only then the editor, which works on what these datasets stand on.
        h.chooseCustomer(c.customer);
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), c.key));
        customers::hub::reloadLines(h.dm());
        std::unique_ptr<QWidget> e(openWindow(c.editor));
        ASSERT_TRUE(e);
        e->show();
        QStringList shown;
        {
            EachModal drive([&](QWidget* w) {
                auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
                ASSERT_TRUE(d);
                shown << d->ui()->RzDBLabel4->text();
                pressInside(d, Qt::Key_F12);
            });
            auto* input = e->findChild<QLineEdit*>(QStringLiteral("RzEdit2"));
            // Each press returns once F12 has closed the dialog, so the second F5 is a real second
            // opening on the same slip.
            for (int i = 0; i < 2; ++i) press(input, Qt::Key_F5);
        }
        // Comparing the whole list also proves that the dialog opened exactly twice. The figure
        // has to match the one worked out directly from the database below, not merely stay the
        // same.
        EXPECT_EQ(shown, QStringList({c.shown, c.shown}));
        EXPECT_EQ(QLocale(QLocale::English)
                      .toString(money::shownReceivable(h.conn(), c.customer), 'f', 0),
                  c.shown);
        e->close();
    }
}

// A sale whose editor never closed (its line saved, the close lost with the
// server or the PC): choosing the customer in the customer window shows the
// receivable with the sale in it, the new collection dialog too, and the
// clean-up of earlier days' unfinished headers keeps both sales (a saved line
// names its slip).
TEST_F(CollectionWindow, ASaleWhoseEditorNeverClosedCountsInTheReceivableShown) {
    settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("1"));
    // 77,000 owed, walked.
    h.addSlip(300, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET MISUPAY = 77000 WHERE PANMAE_TOP_COUNT = 300"));
    money::walkCustomerBalance(h.conn(), 1);
    // Makes a sale as a lost editor leaves it: a header still under its placeholder name and one
    // saved line, without the close that would walk the balance. 면세 keeps tax out, so the price
    // counts as it stands.
    auto unclosedSale = [&](int key, double price, int customer = 1) {
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3) VALUES (?, ?, 5, "
                           "'판 매', '전표작성중..', '2024-05-20', '면세')"),
            {key, customer});
        saveLineWithoutClose(h.conn(), key, price);
    };
    // This is the balance as written in the customer's row. The test sets it against the shown
    // figure throughout: the windows count an unclosed sale at once, while this value stays until
    // the writer has run.
    auto stored = [&](int customer = 1) {
        return h.conn()
            .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                    {customer})
            .toDouble();
    };
    unclosedSale(301, 5500);
    ASSERT_EQ(stored(), 77000);  // the line save left the walk to the close
    // Another customer's sale left unclosed: the list of customers shows it
    // counted without that customer being chosen.
    h.addCustomer(3, QStringLiteral("다라상사"));
    unclosedSale(303, 4400, 3);
    ASSERT_EQ(stored(3), 0);

    auto* hub = openHub(1);
    ASSERT_TRUE(hub);
    // Shown, not written: the program's writer writes them.
    EXPECT_EQ(stored(), 77000);
    EXPECT_EQ(stored(3), 0);
    {
        db::Dataset& go = h.ds("Go_Query1");
        const customers::hub::ListTotals t = customers::hub::listedCustomerTotals(go, false);
        // Customer 1 owes 77,000 walked and 5,500 unclosed, which makes 82,500; customer 3 adds
        // 4,400. The list's total is therefore 86,900, though the stored balances still add up to
        // 77,000.
        EXPECT_EQ(t.receivable, 82500 + 4400);
        ASSERT_TRUE(go.locate(QStringLiteral("GOGAEKCOUNT"), 3));
        EXPECT_EQ(go.number(QStringLiteral("TOTALMISUPAY")), 4400);
        // Back to customer 1 before the slip list is read, because the list, the label and the
        // next F5 all follow the current customer.
        ASSERT_TRUE(go.locate(QStringLiteral("GOGAEKCOUNT"), 1));
        customers::hub::reloadSlipList(h.dm(), false);
    }
    EXPECT_EQ(h.ds("Go_Query1").number(QStringLiteral("TOTALMISUPAY")), 82500);
    EXPECT_TRUE(hub->findChild<QLabel*>(QStringLiteral("DB_G1_TOTALMISUPAY"))
                    ->text()
                    .contains(QStringLiteral("82,500")));
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 301));
    // Slip 301 is dated after slip 300, so its running balance is 77,000 + 5,500.
    EXPECT_EQ(h.ds("PanTop_Query1").number(QStringLiteral("T28N1")), 82500);

    // Another editor's sale of 3,300 left unclosed while the window stands on
    // the customer: the collection dialog shows it counted.
    unclosedSale(302, 3300);
    QString shown;
    {
        EachModal drive([&](QWidget* w) {
            auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
            ASSERT_TRUE(d);
            shown = d->ui()->RzDBLabel4->text();
            w->close();
        });
        hub->RzBitBtn10Click();
    }
    // The 3,300 of slip 302 comes on top of 82,500. The customer was not chosen again in between,
    // so the dialog must have counted the sale itself.
    EXPECT_EQ(shown, QStringLiteral("85,800"));
    EXPECT_EQ(money::shownReceivable(h.conn(), 1), 85800);

    // The customer picker's search reads the list walked as well.
    unclosedSale(304, 1100, 3);
    customers::registerCustomerWindows();
    {
        std::unique_ptr<QWidget> w(openWindow(QStringLiteral("TGoGaek_Dong_Form"), nullptr,
                                              {{QStringLiteral("text"), QStringLiteral("다라")}}));
        auto* picker = qobject_cast<customers::TGoGaek_Dong_Form*>(w.get());
        ASSERT_TRUE(picker);
        // The preset text matches customer 3 alone, hence one hit. The two unclosed sales of that
        // customer, 4,400 and 1,100, make the 5,500 expected in the list.
        EXPECT_EQ(picker->RzBitBtn4Click(), 1);
        db::Dataset& go = h.ds("Go_Query1");
        ASSERT_TRUE(go.locate(QStringLiteral("GOGAEKCOUNT"), 3));
        EXPECT_EQ(go.number(QStringLiteral("TOTALMISUPAY")), 5500);
    }
    // The program's writer writes what is due.
    test::writeEveryDueWalk(h.conn());
    // Only now do the stored balances move: customer 1 from 77,000 to 85,800, customer 3 from 0 to
    // 5,500, the same figures the windows showed before.
    EXPECT_EQ(stored(), 85800);
    EXPECT_EQ(stored(3), 5500);
    h.chooseCustomer(1);

    // Nothing due: choosing the customer again writes nothing.
    const QStringList before = h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));
    // With no walk due, neither choosing the customer again nor reopening the list has a reason to
    // write. The dumps of the customer table before and after are compared, so a change to another
    // column would show as well.
    EXPECT_FALSE(money::balanceDue(h.conn(), 1));
    customers::hub::rereadCurrentCustomer(h.dm());
    EXPECT_EQ(h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT")), before);
    EXPECT_TRUE(money::customersDue(h.conn()).empty());
    h.ds("Go_Query1").reopen();
    EXPECT_EQ(h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT")), before);

    // The next day's clean-up keeps both sales with their lines.
    mainform::removeUnfinishedSlips(h.conn(), QDate(2024, 5, 21));
    // The clean-up runs for May 21 and both sales are dated May 20 under the placeholder name, so
    // only their lines speak for them. Each has one, which makes two.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT IN "
                                         "(301, 302)"))
                  .toInt(),
              2);
    EXPECT_EQ(stored(), 85800);
}

// Another PC holds the customer's row (a save in flight) while a sale of the
// customer waits for its walk: the customer window, its slip list and the
// collection dialog show the walk of what is committed at once, with no word and no
// sign of a wait, and nothing of the customer is written; once that PC lets
// go, the program's writer writes the walk.
TEST_F(CollectionWindow, WhileAnotherPcHoldsTheCustomerTheWindowsShowTheWalkAtOnce) {
    settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("1"));
    h.addSlip(300, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET MISUPAY = 77000 WHERE PANMAE_TOP_COUNT = 300"));
    money::walkCustomerBalance(h.conn(), 1);
    h.conn().execute(
        QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                       "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3) VALUES (301, 1, 5, "
                       "'판 매', '전표작성중..', '2024-05-20', '면세')"));
    saveLineWithoutClose(h.conn(), 301, 5500);
    // Each call begins a transaction of its own, so it sees what is committed at that moment and
    // not an older state.
    auto stored = [&] {
        auto tr = h.conn().begin();
        return h.conn()
            .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"), {},
                    tr.get())
            .toDouble();
    };
    int waitSigns = 0;
    // The handler refers to the local counter, so it has to be taken off before the test ends. A
    // count of 0 then proves that no step of the whole test reported a wait.
    db::setSaveWaitHandler([&](db::SaveWait) { ++waitSigns; });
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    auto held = other->begin();
    // WITH LOCK holds the customer's row in Firebird until the transaction `held` ends. Others can
    // still read the row, but a write to it would conflict. Anything the windows tried to write to
    // the customer from here on would therefore show as a wait or a message.
    other->select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT = 1 WITH LOCK"),
                  {}, held.get());

    auto* hub = openHub(1);
    ASSERT_TRUE(hub);
    db::Dataset& go = h.ds("Go_Query1");
    ASSERT_TRUE(go.locate(QStringLiteral("GOGAEKCOUNT"), 1));
    customers::hub::reloadSlipList(h.dm(), false);
    // 77,000 + 5,500, worked out by reading alone while the row is locked. The label and the
    // running balance of slip 301 have to agree with it.
    EXPECT_EQ(go.number(QStringLiteral("TOTALMISUPAY")), 82500);
    EXPECT_TRUE(hub->findChild<QLabel*>(QStringLiteral("DB_G1_TOTALMISUPAY"))
                    ->text()
                    .contains(QStringLiteral("82,500")));
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 301));
    EXPECT_EQ(h.ds("PanTop_Query1").number(QStringLiteral("T28N1")), 82500);
    QString shown;
    {
        EachModal drive([&](QWidget* w) {
            auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
            ASSERT_TRUE(d);
            shown = d->ui()->RzDBLabel4->text();
            EXPECT_EQ(stored(), 77000);
            // The dialog already shows 82,500, yet the walk is still marked as due: showing a
            // balance must not count as having written it.
            EXPECT_TRUE(money::balanceDue(h.conn(), 1));
            // The other PC's save ends before the clerk leaves the dialog,
            // whose close removes the empty slip.
            held->rollback();
            w->close();
        });
        hub->RzBitBtn10Click();
    }
    EXPECT_EQ(shown, QStringLiteral("82,500"));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();

    // Once it let go, the program's writer writes the walk.
    EXPECT_EQ(money::writeDuePiece(h.conn(), 1, money::kDuePieceSlips), money::DueWrite::Written);
    // The stored balance reaches the figure that was shown all along, and the walk is no longer
    // due.
    EXPECT_EQ(stored(), 82500);
    EXPECT_FALSE(money::balanceDue(h.conn(), 1));
    db::setSaveWaitHandler({});
    EXPECT_EQ(waitSigns, 0);
}

// Both dates come from their calendars only: Alt+Down and F4 open the
// calendar, and neither they nor the wheel or typed keys change what the
// close stores.
TEST_F(CollectionWindow, TheDatesChangeOnlyInTheirCalendars) {
    h.addSlip(610, 1, 3, QStringLiteral("수 금"), QDate(2024, 5, 18), QStringLiteral("수금"));
    // The second date differs from the first, so that a mix-up of the two fields would show in the
    // stored slip.
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET TOP_PANMAEDATE_2 = '2024-05-19' WHERE PANMAE_TOP_COUNT = 610"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 610));
    std::unique_ptr<QWidget> w(openWindow(newslip::kCollectionWindow));
    auto* d = qobject_cast<TPanMae_Hang_Form*>(w.get());
    ASSERT_TRUE(d);
    int opened = 0;
    // The driver is set up before exec, which runs the dialog until the driver closes it.
    EachModal drive([&](QWidget* m) {
        for (QDateEdit* date : {d->ui()->RzDBDateTimeEdit1, d->ui()->RzDBDateTimeEdit2}) {
            const QDate before = date->date();
            date->setFocus();
            for (const auto& [key, mods] : {std::pair{Qt::Key_Down, Qt::AltModifier},
                                            std::pair{Qt::Key_F4, Qt::NoModifier}}) {
                QKeyEvent k(QEvent::KeyPress, key, mods);
                QApplication::sendEvent(date, &k);
                // Two date fields with two keys each give the 4 expected below. Each calendar is
                // left with Esc, so no day is picked and the date has to stay.
                if (date->calendarWidget()->isVisible()) ++opened;
                press(calendarWeeks(date), Qt::Key_Escape);
            }
            wheelOver(date, -120);
            // Sent with the calendar closed: plain Up and Down would step a date field by default,
            // and so would the wheel before them.
            for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_1}) press(date, key);
            EXPECT_EQ(date->date(), before);
        }
        m->close();
    });
    d->exec();
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(top(610, "PANMAEDATE").toDate(), QDate(2024, 5, 18));
    EXPECT_EQ(top(610, "TOP_PANMAEDATE_2").toDate(), QDate(2024, 5, 19));
}

TEST_F(CollectionWindow, ANeverShownDialogSavesOnClose) {
    h.addSlip(500, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAEPAY = 1500 WHERE PANMAE_TOP_COUNT = 500"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 500));
    std::unique_ptr<QWidget> w(openWindow(newslip::kCollectionWindow));
    auto* d = qobject_cast<TPanMae_Hang_Form*>(w.get());
    // The opener normally gives the dialog its title. Here the test opens the dialog directly, so
    // it sets the title the sales editor uses.
    d->setWindowTitle(QStringLiteral("판매/수금 부분"));
    // Index 1 is the second account of SetUp. The change and the cash button are then run by
    // calling their handlers, as no user acts on a window that is not shown.
    d->ui()->RzDBComboBox1->setCurrentIndex(1);
    d->RzDBComboBox1Change();
    d->RzBitBtn8Click();
    d->close();
    // Closing alone has to save: the cash is the slip's total of 1,500, and the account's name and
    // number are both those of the second account.
    EXPECT_EQ(top(500, "NMONEY").toDouble(), 1500);
    EXPECT_EQ(top(500, "BANK_NAME_S1").toString(), QStringLiteral("국민"));
    EXPECT_EQ(top(500, "BANK_NAME_S2").toString(), QStringLiteral("333-01"));
    EXPECT_EQ(top(500, "PANMAEDATE").toDate(), QDate(2024, 5, 10));  // the date as stored
}

// A memo the slip cannot hold, at F12 of a new collection from the customer
// window: the box names the item by its caption, the dialog stays with the
// card amount and the memo, nothing of them is stored; the memo mended, the
// same F12 stores both.
TEST_F(CollectionWindow, ARefusedMemoKeepsTheDialogAndEverythingTyped) {
    // Two ways a memo cannot be stored: 100 Hangul syllables, which take 200 bytes in cp949, and
    // an emoji, which cp949 has no code for. Each has its own message heading.
    struct Case {
        const char* name;
        QString memo;
        const char* refusal;
    } cases[] = {
        {"longer than the column", QString(100, QChar(0xAC00)), "[ 입력 길이 초과 ]"},
        {"no cp949 form", QStringLiteral("카드 결제 \U0001F600"), "[ 입력 문자 오류 ]"},
    };
    auto* hub = openHub(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE GOGAEKCOUNT = 1"));
        messages.messages.clear();
        bool stayed = false;
        {
            EachModal drive([&](QWidget* w) {
                auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
                ASSERT_TRUE(d);
                type(d->ui()->CurrencyEdit2, 50000);
                d->ui()->RzDBEdit1->setFocus();
                d->ui()->RzDBEdit1->setText(c.memo);
                press(d, Qt::Key_F12);
                // Noted before the second F12, which does close the dialog.
                stayed = d->isVisible();
                EXPECT_EQ(d->ui()->CurrencyEdit2->value(), 50000);
                EXPECT_EQ(d->ui()->RzDBEdit1->text(), c.memo);
                ASSERT_EQ(messages.messages.size(), 1);
                EXPECT_TRUE(messages.messages[0].startsWith(QString::fromUtf8(c.refusal)))
                    << messages.messages[0].toStdString();
                EXPECT_TRUE(messages.messages[0].contains(QStringLiteral("[참고사항]")))
                    << messages.messages[0].toStdString();
                // F5 has already written the header, so the slip itself may exist; what must not
                // be there is the card amount.
                EXPECT_EQ(h.conn()
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                                     "GOGAEKCOUNT = 1 AND NCACHE <> 0"))
                              .toInt(),
                          0);
                // Only the memo is mended. The card amount is not typed again, so the 50,000 found
                // in the slip below proves that the refusal left it in the dialog.
                d->ui()->RzDBEdit1->setText(QStringLiteral("카드 결제"));
                press(d, Qt::Key_F12);
                EXPECT_FALSE(d->isVisible());
                if (d->isVisible()) d->reject();
            });
            hub->RzBitBtn10Click();
        }
        EXPECT_TRUE(stayed);
        const QVariant key = h.conn().scalar(
            QStringLiteral("SELECT MAX(PANMAE_TOP_COUNT) FROM PANMAETOP WHERE GOGAEKCOUNT = 1"));
        // MAX over no rows still gives a row, holding NULL, so a missing slip shows as a null
        // value here.
        ASSERT_FALSE(key.isNull());
        EXPECT_EQ(top(key.toInt(), "NCACHE").toDouble(), 50000);
        EXPECT_EQ(top(key.toInt(), "GITANAME1").toString(), QStringLiteral("카드 결제"));
        EXPECT_EQ(top(key.toInt(), "PANMAENAME").toString(), QStringLiteral("▒수금_카드"));
    }
}

// A card collection typed at the customer window's F5 into the period of a
// card-excluded invoice that stands: F12 shows the refusal naming the
// invoice's customer and its period and saying what the clerk can do, and no
// card payment is stored.
TEST_F(CollectionWindow, ACardCollectionIntoAnInvoicedPeriodIsRefusedNamingTheCustomer) {
    // The invoice for 110,000, made of 100,000 and 10,000, holds no card amount of its own. The
    // count at the end, which looks for NCACHE other than 0, can therefore find only the new
    // collection.
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, "
        "JUNPU_GUBUN, PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, NCACHE, SAEGUM_PRINT, "
        "SAEGUM_CODE_GUBUN) VALUES (900, 1, 1, 16, '2024-05-31', 100000, 10000, 110000, 0, '1', "
        "16)"));
    {
        auto tr = h.conn().begin();
        // Ties the invoice to customer 1 and to May 1 through May 31. This has to be committed
        // before the dialog opens, since the save is measured against it.
        slips::keepCardsTakenOff(h.conn(), *tr, 900, 1, QDate(2024, 5, 1), QDate(2024, 5, 31), {});
        tr->commit();
    }
    auto* hub = openHub(1);
    bool driven = false;
    {
        EachModal drive([&](QWidget* w) {
            auto* d = qobject_cast<TPanMae_Hang_Form*>(w);
            ASSERT_TRUE(d);
            driven = true;
            // The new collection's date has to fall inside the invoiced period, or there would be
            // nothing to refuse.
            EXPECT_EQ(d->ui()->RzDBDateTimeEdit1->date(), QDate(2024, 5, 20));
            type(d->ui()->CurrencyEdit2, 50000);
            press(d, Qt::Key_F12);
            // Left without the card amount: nothing more to save.
            if (d->isVisible()) {
                type(d->ui()->CurrencyEdit2, 0);
                d->reject();
            }
        });
        hub->RzBitBtn10Click();
    }
    ASSERT_TRUE(driven);
    ASSERT_FALSE(messages.messages.isEmpty());
    // The first message is the refusal at F12; leaving the dialog afterwards may add others.
    const QString said = messages.messages[0];
    for (const QString& part :
         {QStringLiteral("[ 세금계산서 카드결제 전표 ] 일괄 세금계산서(작성일자 2024-05-31)"),
          QStringLiteral("거래처 가나상사의 2024-05-01 ~ 2024-05-31 카드결제를 빼고 발행한"),
          QStringLiteral("이 카드결제는 저장하지 않았습니다"),
          QStringLiteral("그 기간 밖의 날짜로 저장")})
        EXPECT_TRUE(said.contains(part)) << said.toStdString();
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = 1 AND "
                                         "NCACHE <> 0"))
                  .toInt(),
              0);
}

TEST_F(CollectionWindow, NoDateOnOrBeforeTheClosingDate) {
    // Set before the dialog opens, so that it is in force when the date field gets its limit.
    settings::setClosingDate(QDate(2024, 5, 15));
    h.addSlip(600, 1, 3, QStringLiteral("수 금"), QDate(2024, 5, 18), QStringLiteral("수금"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 600));
    std::unique_ptr<QWidget> w(openWindow(newslip::kCollectionWindow));
    auto* d = qobject_cast<TPanMae_Hang_Form*>(w.get());
    EachModal drive([&](QWidget* m) {
        // The closing date itself is closed too, so with May 15 the first day allowed is May 16.
        // Setting May 1 therefore ends at May 16, and that is the date the close stores in place
        // of May 18.
        EXPECT_EQ(d->ui()->RzDBDateTimeEdit1->minimumDate(), QDate(2024, 5, 16));
        d->ui()->RzDBDateTimeEdit1->setDate(QDate(2024, 5, 1));  // refused: clamped
        press(d->ui()->RzDBDateTimeEdit1, Qt::Key_1);            // typing refused
        type(d->ui()->CurrencyEdit1, 10);
        m->close();
    });
    d->exec();
    EXPECT_EQ(top(600, "PANMAEDATE").toDate(), QDate(2024, 5, 16));
}

TEST_F(CollectionWindow, DepositSlipPrintsThroughThePreviewAndMarksOnlyAfterThePrint) {
    h.addSlip(700, 1, 3, QStringLiteral("수 금"), QDate(2024, 3, 5), QStringLiteral("수금"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 700));
    std::unique_ptr<QWidget> w(openWindow(newslip::kCollectionWindow));
    auto* d = qobject_cast<TPanMae_Hang_Form*>(w.get());
    d->setWindowTitle(newslip::kCollectionTitle);
    d->ui()->RzCheckBox1->setChecked(false);
    // QFile::copy does not create folders and does not overwrite, so the folder is made first. The
    // form is copied into the test's own program folder.
    QDir().mkpath(h.t.folder() + QStringLiteral("/Report_V"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V/Vimbo_명세21_2.fr3"),
                            h.t.folder() + QStringLiteral("/Report_V/Vimbo_명세21_2.fr3")));
    // Payment side only: refused, nothing saved.
    type(d->ui()->CurrencyEdit5, 100);
    d->RzBitBtn4Click();
    EXPECT_TRUE(messages.messages.last().contains(QStringLiteral("입금(수금)액 없음")));
    EXPECT_EQ(top(700, "NMONEY").toDouble(), 0);

    type(d->ui()->CurrencyEdit1, 250000);
    const QString pdf = h.t.folder() + QStringLiteral("/deposit.pdf");
    int printed = 0;
    // Stands in for the printer: it counts the call, writes the form to a PDF and hands back the
    // result as the outcome of the print. It refers to locals of this test, so it is set back to
    // null before the test ends.
    preview::TMain_Print_Form::printFunction() = [&](const report::PreparedReport& r, bool,
                                                     QWidget*) {
        ++printed;
        return report::exportPdf(r, pdf);
    };
    QString previewTitle;
    QString beforePrint;
    // Set up before RzBitBtn4Click, which opens the preview. The print mark is read while the
    // preview is open and again after printing, which separates the effect of looking from that of
    // printing.
    EachModal drive([&](QWidget* m) {
        auto* p = qobject_cast<preview::TMain_Print_Form*>(m);
        ASSERT_TRUE(p);
        previewTitle = p->windowTitle();
        beforePrint = top(700, "T32LOGI").toString();
        p->RzBitBtn1Click();
        p->close();
    });
    d->RzBitBtn4Click();
    EXPECT_EQ(previewTitle, QStringLiteral("순백지 출력물 미리보기"));
    EXPECT_NE(beforePrint, QStringLiteral("1"));
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_EQ(top(700, "T32LOGI").toString(), QStringLiteral("1"));
    // Read before the dialog closes, so the amount was saved by the printing itself and not by the
    // close.
    EXPECT_EQ(top(700, "NMONEY").toDouble(), 250000);
    preview::TMain_Print_Form::printFunction() = nullptr;
    d->close();
}

// An amount takes plain figures only, typed or pasted: the number parser
// alone would let "nan", "inf" and exponents through to the save.
TEST_F(CollectionWindow, AnAmountTakesPlainFiguresOnly) {
    ledgers::CurrencyEdit e;
    e.show();
    e.setFocus();
    QLineEdit* f = e.findChild<QLineEdit*>();
    ASSERT_NE(f, nullptr);
    // `typed` is what the field holds after the keys were taken one at a time: a refused character
    // drops out and the rest go on. So "1e5" loses its e and becomes 15, and "12.345" loses the
    // third decimal, cut off and not rounded.
    const struct {
        const char* text;
        const char* typed;
        double value;
    } cases[] = {
        {"nan", "", 0},
        {"inf", "", 0},
        {"1e5", "15", 15},
        {"-250", "-250", -250},
        {"1234.5", "1234.5", 1234.5},
        {"12.345", "12.34", 12.34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        f->clear();
        typeKeys(f, QString::fromUtf8(c.text));
        EXPECT_EQ(f->text().toStdString(), c.typed);
        EXPECT_DOUBLE_EQ(e.valueFromText(f->text()), c.value);
    }
    // A paste goes through the same check.
    f->clear();
    // Inserts the text in one piece, as a paste does, so it is accepted or refused as a whole. The
    // last check goes past the field and asks the conversion itself, which has to turn "nan" into
    // 0.
    f->insert(QStringLiteral("nan"));
    EXPECT_TRUE(f->text().isEmpty());
    EXPECT_EQ(e.valueFromText(QStringLiteral("nan")), 0.0);
}

}  // namespace
}  // namespace vimbo::test
