// Pallet slips: the new and edited slips the dialog stores (kinds 21 to 23),
// the net movement every header post derives where the installation keeps
// pallet counts, and the dialog as the customer window opens it.
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/inifile.h"
#include "core/money/balance.h"
#include "core/programfolder.h"
#include "core/slips/slips.h"
#include "sale_fixture.h"
#include "sales/pallets.h"
#include "sales/windows/panmaepaletteform.h"

namespace vimbo::test {
namespace {

namespace newslip = customers::newslip;
namespace pl = sales::pallets;
using sales::TPanMae_Palette_Form;

// The event goes straight to the widget and is handled before this returns, whether or not the
// widget has the keyboard focus. Only a press is sent, no release.
void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The tests share this fixture: counting is switched on, slips are inserted by hand under fixed
// keys (100, 200), and columns are read back by plain SQL, so what is checked is the stored row
// and not a dataset's buffer.
class Pallets : public SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        // New slips must get keys above the hand-picked 100 to 300, because newest() takes the
        // highest key as the latest slip.
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 5000 WHERE TABLE_NAME = 'PANMAETOP'"));
        // Some tests leave the switch off and none puts it back, so it is written before each
        // test.
        keepPallets(true);
    }
    static void keepPallets(bool on) {
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(QStringLiteral("DATABASE"), QStringLiteral("INSTALL_PALLETS"),
                         on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // A pallet slip of customer 1 as another session left it.
    void addPallet(int key, int kind, int in, int out, const QString& memo = {},
                   const QDate& date = QDate(2024, 5, 10)) {
        // Written past the save code on purpose. The name '파렛트', the user '남' and the time
        // 09:00:00 differ from what a save writes, so finding them unchanged shows that no save
        // took place. The net is out minus in: 0 in and 4 out store 4.
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, TOP_N_1, TOP_N_2, TOP_N_3, "
                           "GITANAME1, LOGIN_NAME, DATA_EDIT_DATE, DATA_EDIT_TIME) VALUES "
                           "(?, 1, ?, ?, ?, '파렛트', ?, ?, ?, ?, '남', '2024-05-10', '09:00:00')"),
            {key, kind, JunPu_GuBun_Code::text(kind), date, in, out, out - in, memo});
        // The insert leaves TOP_N_PALLET out, and this fills it. The refused and unchanged edits
        // expect a held count on a slip that no save has touched.
        money::recomputeCustomerBalance(h.conn(), 1);
    }
    // A column name cannot be bound as a parameter, so it is pasted into the statement; pass
    // literal names only. The key is bound.
    QVariant top(int key, const char* col) {
        return h.conn().scalar(
            QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                .arg(QLatin1String(col)),
            {key});
    }
    // Latest by key, not by slip date, and for customer 1 only.
    int newest() {
        return h.conn()
            .scalar(QStringLiteral("SELECT MAX(PANMAE_TOP_COUNT) FROM PANMAETOP WHERE "
                                   "GOGAEKCOUNT = 1"))
            .toInt();
    }
    // Collects from the start of the test, so a comparison with the whole list also proves that no
    // other message came up.
    MessageRecorder messages;
};

// The net is out minus in, and the held count adds it to what was held before: 5 out and 2 in give
// 3, and 4 + 3 = 7. A memo alone is enough to store a slip, with a net of 0 and the held count
// still at 4.
TEST_F(Pallets, NewSlips) {
    struct Case {
        const char* what;
        int in, out;
        const char* memo;
        bool stored;
        double net, held;  // TOP_N_3 and TOP_N_PALLET of the new slip
    };
    const Case cases[] = {
        {"5 out and 2 in", 2, 5, "", true, 3, 7},
        {"only a memo", 0, 0, "빈 파렛트 회수 예정", true, 0, 4},
        {"nothing entered", 0, 0, "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table, so the held count begins at 4 and key 100 is the
        // highest before the save.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        addPallet(100, JunPu_GuBun_Code::OutPallet, 0, 4);  // 4 held before
        const pl::Result r = pl::saveNew(
            h.conn(), 1, {QDate(2024, 5, 20), c.in, c.out, QString::fromUtf8(c.memo)});
        if (!c.stored) {
            EXPECT_EQ(r.outcome, pl::Outcome::NothingToSave);
            // Key 100 still being the highest shows that no row was added.
            EXPECT_EQ(newest(), 100);
            continue;
        }
        // The checks below read the row by r.slipKey, so they make no sense without a stored slip.
        // A failure here ends the whole test, not just this case.
        ASSERT_EQ(r.outcome, pl::Outcome::Saved);
        EXPECT_EQ(newest(), r.slipKey);
        // The plain number, not the constant, pins the value that stands in the database.
        EXPECT_EQ(top(r.slipKey, "JUNPU_GUBUN").toInt(), 23);
        EXPECT_EQ(top(r.slipKey, "JUNPU_GUBUN_S").toString(), QStringLiteral("입출파렛"));
        EXPECT_EQ(top(r.slipKey, "PANMAENAME").toString(), QStringLiteral("입/출고 파렛트"));
        EXPECT_EQ(top(r.slipKey, "TOP_N_1").toDouble(), c.in);
        EXPECT_EQ(top(r.slipKey, "TOP_N_2").toDouble(), c.out);
        EXPECT_EQ(top(r.slipKey, "TOP_N_3").toDouble(), c.net);
        EXPECT_EQ(top(r.slipKey, "TOP_N_PALLET").toDouble(), c.held);
        EXPECT_EQ(top(r.slipKey, "GITANAME1").toString(), QString::fromUtf8(c.memo));
        EXPECT_EQ(top(r.slipKey, "TOP_GOGAEKNAME").toString(), QStringLiteral("가나상사"));
        EXPECT_EQ(top(r.slipKey, "LOGIN_NAME").toString(), QStringLiteral("관리자"));
        EXPECT_EQ(top(r.slipKey, "PANMAEDATE").toDate(), QDate(2024, 5, 20));
    }
}

// An edit may change the slip's kind. It follows from the counts on closing, not from the kind
// stored before: both counts give an in/out slip, an in-count alone an in-slip, and everything
// else an out-slip, even a former in-slip left with just a memo.
TEST_F(Pallets, Edits) {
    namespace K = JunPu_GuBun_Code;
    struct Case {
        const char* what;
        int kind, in, out;      // the slip as stored
        int newIn, newOut;      // what the dialog holds on closing
        const char* memo;
        pl::Outcome outcome;
        int wantKind, wantIn, wantOut;
        const char* name;
    };
    // In the refused and unchanged cases the wanted values are the stored ones, including the name
    // '파렛트' from addPallet; a save would have replaced it with the name of the kind.
    const Case cases[] = {
        {"out 5 to 4 stays an out-slip", K::OutPallet, 0, 5, 0, 4, "", pl::Outcome::Saved,
         K::OutPallet, 0, 4, "출고 파렛트"},
        {"in 3 to 2 stays an in-slip", K::InPallet, 3, 0, 2, 0, "", pl::Outcome::Saved,
         K::InPallet, 2, 0, "입고 파렛트"},
        {"both kept on an in/out slip", K::InOutPallet, 2, 5, 2, 6, "", pl::Outcome::Saved,
         K::InOutPallet, 2, 6, "입/출고 파렛트"},
        {"an in/out slip losing its in-count", K::InOutPallet, 2, 5, 0, 5, "",
         pl::Outcome::Saved, K::OutPallet, 0, 5, "출고 파렛트"},
        {"an out-slip given an in-count keeps both", K::OutPallet, 0, 5, 3, 5, "",
         pl::Outcome::Saved, K::InOutPallet, 3, 5, "입/출고 파렛트"},
        {"both 0 and no memo is refused", K::OutPallet, 0, 5, 0, 0, "", pl::Outcome::Refused,
         K::OutPallet, 0, 5, "파렛트"},
        {"a memo alone makes an out-slip", K::InPallet, 3, 0, 0, 0, "메모",
         pl::Outcome::Saved, K::OutPallet, 0, 0, "출고 파렛트"},
        {"nothing changed", K::InOutPallet, 2, 5, 2, 5, "", pl::Outcome::NothingToSave,
         K::InOutPallet, 2, 5, "파렛트"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        // An earlier slip of 10 out, so that the held count on slip 200 is 10 plus its own net.
        // With 2 in and 0 out that is 10 - 2 = 8.
        addPallet(100, K::OutPallet, 0, 10, {}, QDate(2024, 5, 1));
        addPallet(200, c.kind, c.in, c.out);
        const QString stampBefore = top(200, "DATA_EDIT_TIME").toString();
        // The date equals the stored one, so only counts and memo can make a difference; the
        // unchanged case depends on that.
        const pl::Result r = pl::saveEdit(
            h.conn(), 200, {QDate(2024, 5, 10), c.newIn, c.newOut, QString::fromUtf8(c.memo)});
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(top(200, "JUNPU_GUBUN").toInt(), c.wantKind);
        EXPECT_EQ(top(200, "JUNPU_GUBUN_S").toString(), K::text(c.wantKind));
        EXPECT_EQ(top(200, "TOP_N_1").toDouble(), c.wantIn);
        EXPECT_EQ(top(200, "TOP_N_2").toDouble(), c.wantOut);
        EXPECT_EQ(top(200, "TOP_N_3").toDouble(), c.wantOut - c.wantIn);
        EXPECT_EQ(top(200, "TOP_N_PALLET").toDouble(), 10 + c.wantOut - c.wantIn);
        EXPECT_EQ(top(200, "PANMAENAME").toString(), QString::fromUtf8(c.name));
        if (c.outcome == pl::Outcome::Saved)
            EXPECT_EQ(top(200, "LOGIN_NAME").toString(), QStringLiteral("관리자"));
        else  // the viewer never becomes the last saver
            EXPECT_EQ(top(200, "DATA_EDIT_TIME").toString(), stampBefore);
    }
    // The last case left only slips 100 and 200, so key 999 finds no row.
    EXPECT_EQ(pl::saveEdit(h.conn(), 999, {QDate(2024, 5, 10), 1, 0, {}}).outcome,
              pl::Outcome::SlipGone);
}

// Every post of a slip header through the data module's datasets derives the
// net movement, only where the installation keeps pallet counts.
TEST_F(Pallets, HeaderPostsDeriveTheNetMovement) {
    struct Case {
        const char* dataset;
        bool keeping;
        QVariant in, out;
        double net;  // TOP_N_3 after the post; 7 is what the row held
        double wantIn, wantOut;
    };
    // With the switch on, 6 in and 1 out give 1 - 6 = -5, and empty counts work as 0. With it off,
    // the counts are stored all the same but the 7 stays.
    const Case cases[] = {
        {"PanTop_Query1", true, 2, 5, 3, 2, 5},
        {"PanTop_Query1", true, 0, 4, 4, 0, 4},
        {"PanTop_Query1", true, 0, 0, 0, 0, 0},
        {"PanTop_Query1", true, QVariant(), QVariant(), 0, 0, 0},
        {"Pay_Query1", true, 6, 1, -5, 6, 1},
        {"PanTop_Query1", false, 2, 5, 7, 2, 5},
        {"Pay_Query1", false, 6, 1, 7, 6, 1},
    };
    h.addSlip(300, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dataset) + (c.keeping ? " on" : " off"));
        keepPallets(c.keeping);
        // None of the derived nets in the table is 7, so a 7 after the post means the column was
        // left alone, and any other value means the post wrote it.
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET TOP_N_3 = 7 WHERE PANMAE_TOP_COUNT = 300"));
        db::Dataset& ds = h.ds(c.dataset);
        // Closed and opened again in each case, so the dataset reads the 7 just written by SQL and
        // not the row of the case before.
        ds.close();
        ds.setSelectSql(QStringLiteral("Select * From PanMaeTop Where PANMAE_TOP_COUNT = 300"));
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("TOP_N_1"), c.in);
        ds.setValue(QStringLiteral("TOP_N_2"), c.out);
        ds.post();
        EXPECT_EQ(top(300, "TOP_N_3").toDouble(), c.net);
        EXPECT_EQ(top(300, "TOP_N_1").toDouble(), c.wantIn);
        EXPECT_EQ(top(300, "TOP_N_2").toDouble(), c.wantOut);
    }
}

// ---- the dialog as the customer window opens it ------------------------------------------

TEST_F(Pallets, CustomerWindowButtonBooksANewSlip) {
    auto* hub = openHub(1);
    auto* button = hub->findChild<QPushButton*>(QStringLiteral("bt_Pallet"));
    ASSERT_TRUE(button);
    // isHidden() asks for the button's own flag, so the answer does not depend on whether the
    // window around it is on screen.
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), QStringLiteral("pallet입고출고"));
    EXPECT_TRUE(button->isEnabled());
    addPallet(100, JunPu_GuBun_Code::OutPallet, 0, 4);
    // The slip was added behind the open window, so its customer row is read again.
    h.ds("Go_Query1").refreshRow();

    // An ASSERT inside the lambda leaves only the lambda. This flag, checked after the click,
    // proves that the dialog came up and was the expected one.
    bool driven = false;
    auto drive = std::make_unique<EachModal>([&](QWidget* w) {
        auto* d = qobject_cast<TPanMae_Palette_Form*>(w);
        ASSERT_TRUE(d);
        driven = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("파렛트 입고/출고"));
        EXPECT_EQ(d->lb_Heading->text(), pl::kNewHeading);
        EXPECT_EQ(d->DateEdit1->date(), QDate(2024, 5, 20));
        EXPECT_EQ(d->RzDBLabel1->text(), QStringLiteral("가나상사"));
        // Entering a count shows 0 as empty; leaving turns empty into 0.
        d->CurrencyEdit1->setFocus();
        EXPECT_EQ(d->CurrencyEdit1->text(), QString());
        press(d->CurrencyEdit1, Qt::Key_Down);
        EXPECT_TRUE(d->CurrencyEdit2->hasFocus());
        EXPECT_EQ(d->CurrencyEdit1->text(), QStringLiteral("0"));
        // A fraction cannot be typed.
        QString typed = QStringLiteral("2.5");
        // validate() takes text and cursor position by reference and needs variables for both; 3
        // is the position after "2.5".
        int pos = 3;
        EXPECT_EQ(d->CurrencyEdit2->validate(typed, pos), QValidator::Invalid);
        // A count takes the quantities' range, what the slip's post takes.
        for (const auto& [text, state] : {std::pair{"999999999", QValidator::Acceptable},
                                          {"-999999999", QValidator::Acceptable},
                                          {"1000000000", QValidator::Invalid},
                                          {"-1000000000", QValidator::Invalid}}) {
            // A fresh copy for each text, since validate() may change the string it is given.
            QString count = QString::fromLatin1(text);
            EXPECT_EQ(d->CurrencyEdit2->validate(count, pos), state) << text;
        }
        press(d->CurrencyEdit2, Qt::Key_Up);
        EXPECT_TRUE(d->CurrencyEdit1->hasFocus());
        d->CurrencyEdit1->setValue(2);
        d->CurrencyEdit2->setValue(1500);
        d->CurrencyEdit1->clearFocus();
        EXPECT_EQ(d->CurrencyEdit2->text(), QStringLiteral("1,500"));
        press(d, Qt::Key_F5);  // nothing
        EXPECT_TRUE(d->isVisible());
        press(d, Qt::Key_F12);
    });
    // The driver has to be in place first: the dialog is modal, and the lambda fills it in and
    // closes it with F12 while this call is running.
    hub->bt_PalletClick();
    // The driver goes before the next dialog opens, or it would fill that one in as well.
    drive.reset();
    ASSERT_TRUE(driven);
    const int key = newest();
    EXPECT_EQ(top(key, "JUNPU_GUBUN").toInt(), 23);
    // 1500 out less 2 in is 1498, and with the 4 held before that makes 1502.
    EXPECT_EQ(top(key, "TOP_N_3").toDouble(), 1498);
    EXPECT_EQ(top(key, "TOP_N_PALLET").toDouble(), 1502);
    // The full list, on the new slip.
    EXPECT_EQ(h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT")), key);

    // Closed with nothing entered: nothing written.
    EachModal close([&](QWidget* w) { w->close(); });
    hub->bt_PalletClick();
    EXPECT_EQ(close.shown, 1);
    EXPECT_EQ(newest(), key);

    // No customer: nothing opens.
    db::Dataset& go = h.ds("Go_Query1");
    go.close();
    // No customer has key -1, so the query opens empty while the window stays open.
    go.setSelectSql(QStringLiteral("Select * From GoGaek Where GOGAEKCOUNT = -1"));
    go.open();
    hub->bt_PalletClick();
    // Still 1 from the dialog before, so this click opened none.
    EXPECT_EQ(close.shown, 1);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
}

TEST_F(Pallets, SlipListOpensAnInSlipForEditing) {
    addPallet(200, JunPu_GuBun_Code::InPallet, 3, 0, QStringLiteral("반납"));
    auto* hub = openHub(1);
    // The button edits the slip the list stands on, so the list is moved to 200 first.
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 200));
    bool driven = false;
    auto drive = std::make_unique<EachModal>([&](QWidget* w) {
        auto* d = qobject_cast<TPanMae_Palette_Form*>(w);
        ASSERT_TRUE(d);
        driven = true;
        EXPECT_EQ(d->lb_Heading->text(), newslip::kPalletEditHeading);
        EXPECT_TRUE(d->RzGroupBox1->isEnabled());
        EXPECT_EQ(d->DateEdit1->date(), QDate(2024, 5, 10));
        EXPECT_EQ(d->CurrencyEdit1->value(), 3);
        EXPECT_EQ(d->CurrencyEdit2->value(), 0);
        EXPECT_EQ(d->Edit1->text(), QStringLiteral("반납"));
        d->CurrencyEdit1->setValue(4);
        d->RzBitBtn1->click();
    });
    hub->RzBitBtn34Click();
    drive.reset();
    ASSERT_TRUE(driven) << messages.messages.join('|').toStdString();
    EXPECT_EQ(top(200, "JUNPU_GUBUN").toInt(), 22);
    EXPECT_EQ(top(200, "TOP_N_1").toDouble(), 4);
    EXPECT_EQ(top(200, "TOP_N_3").toDouble(), -4);
    EXPECT_EQ(top(200, "LOGIN_NAME").toString(), QStringLiteral("관리자"));
    EXPECT_EQ(h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT")), 200);

    // Cleared to nothing: the message, and the slip stays as it was.
    EachModal clear([&](QWidget* w) {
        auto* d = qobject_cast<TPanMae_Palette_Form*>(w);
        // The memo has to go too, since a memo alone would be saved as an out-slip.
        d->CurrencyEdit1->setValue(0);
        d->Edit1->clear();
        press(d, Qt::Key_F12);
    });
    hub->RzBitBtn34Click();
    EXPECT_EQ(messages.messages, QStringList{pl::kCannotSave});
    EXPECT_EQ(top(200, "TOP_N_1").toDouble(), 4);
}

TEST_F(Pallets, AnotherUsersSlipOpensViewOnlyAndWritesNothing) {
    addPallet(200, JunPu_GuBun_Code::OutPallet, 0, 5);
    // The slip belongs to '남', and without administrator rights the session may only look at it.
    session().administrator = false;
    auto* hub = openHub(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 200));
    const QStringList before = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    bool viewOnly = false;
    EachModal drive([&](QWidget* w) {
        auto* d = qobject_cast<TPanMae_Palette_Form*>(w);
        ASSERT_TRUE(d);
        viewOnly = !d->RzGroupBox1->isEnabled() && d->pn_ILForm->isVisible() &&
                   d->findChild<QLabel*>(newslip::kNoticeLabels[0])->text() ==
                       newslip::kViewOnlyTexts[0];
        // Setting a value from code works on a disabled field too, so the dialog does hold a
        // changed count when it closes.
        d->CurrencyEdit2->setValue(9);  // a change that never reaches the slip
        d->close();
    });
    hub->RzBitBtn34Click();
    EXPECT_TRUE(viewOnly);
    // The whole table is compared, so a changed stamp or an added slip would show up as well.
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);
}

TEST_F(Pallets, SwitchedOffNoButton) {
    keepPallets(false);
    auto* hub = openHub(1);
    auto* button = hub->findChild<QPushButton*>(QStringLiteral("bt_Pallet"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isHidden());
    // A slip stored without the switch keeps no net movement.
    const pl::Result r = pl::saveNew(h.conn(), 1, {QDate(2024, 5, 20), 2, 5, {}});
    // With the switch on, 2 in and 5 out would give 3 here.
    EXPECT_EQ(top(r.slipKey, "TOP_N_3").toDouble(), 0);
    EXPECT_EQ(top(r.slipKey, "TOP_N_2").toDouble(), 5);
}

}  // namespace
}  // namespace vimbo::test
