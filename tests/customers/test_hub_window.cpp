// The customer window driven as a user would: opened in both modes, moving
// through slips, typing into the search box, function keys, slip colours and
// the messaging button.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/subscreen.h"
#include "core/ui/windowregistry.h"
#include "customers/hubqueries.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "standins.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::HubDb;

namespace {

// Spins the event loop for the whole of ms instead of sleeping, so timers and queued signals keep
// firing meanwhile. It shows that something does not happen, or lets leftover work finish. For
// something that should happen, use waitFor.
void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Tests the condition before handling any events, so one that already holds returns at once. After
// ms (30 seconds unless given) it gives up, and the result is one last call of done(). The
// condition must therefore be cheap and harmless to repeat, and callers must assert the result to
// notice a timeout.
template <class F>
bool waitFor(F done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

class HubWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes before open(), which asks for the window by its registered name and not by its
        // class.
        registerHubWindows();
        // The phone number contains a space on purpose. The messaging test expects it to arrive as
        // one argument, so changing it here changes what that test proves.
        h.addCustomer(1, QStringLiteral("가나상사"),
                      {{"HANDPHON", "010-1234 5678"}, {"GOGUBUN_S", "도매"}});
        h.addCustomer(2, QStringLiteral("가다무역"), {{"GG_NAME_COLOR", "clRed"}});
        h.addCustomer(3, QStringLiteral("나라유통"));
        const QString kinds[] = {QStringLiteral("판 매"),    QStringLiteral("구 매"),
                                 QStringLiteral("수 금"),    QStringLiteral("견적서"),
                                 QStringLiteral("매출세금"), QStringLiteral("메 모")};
        // Runs parallel to kinds, and both repeat every six slips. Slip 103 takes index 3, code 9,
        // a quotation dated 2024-05-04; slip 111 takes 11 % 6 = 5, code 7, a memo dated
        // 2024-05-12. Later tests name slips by these keys, so reordering either array breaks
        // them.
        const int codes[] = {5, 6, 3, 9, 16, 7};
        for (int i = 0; i < 12; ++i)
            h.addSlip(100 + i, 1, codes[i % 6], kinds[i % 6], QDate(2024, 5, 1).addDays(i));
        settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("2"));
        // Value 1 turns on searching while typing. The search test later sets it to 2 and expects
        // typing to start nothing.
        settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 1);
        settings::setLanCon1(QStringLiteral("P_EJUN_DANGA1"), QStringLiteral("1"));
        // The windows of the sale, collection and memo commands record that they ran.
        commandRuns.clear();
        // The callback copies form because it runs long after the loop variable is gone. It also
        // holds this, which is why TearDown has to unregister the windows before the fixture is
        // destroyed.
        for (const QString& form : kStandIns)
            test::standIn(form, nullptr, [this, form](test::StandIn&) { commandRuns << form; });
    }
    void TearDown() override {
        // Runs while the database member h still exists, so the window never outlives the data it
        // shows. When a test has already closed its window the pointer is null and the delete does
        // nothing.
        delete Main_GoGaek_Form;
        TMain_GoGaek_Form::commands().clear();
        for (const QString& form : kStandIns) unregisterWindow(form);
        // Cleared here as well as in the test that sets it, because a failed assertion in between
        // would leave slip loading switched off for later tests.
        Slip_Editor_Flag.clear();
    }
    // The order matters: FunctionKeysByMode presses F6, F5 and F10 and compares the recorded runs
    // with this whole list.
    const QStringList kStandIns{QStringLiteral("TPanMae_IN_Form"),
                                QStringLiteral("TPanMae_Hang_Form"),
                                QStringLiteral("TGoGaek_Memo_Form")};
    // Opens the window through the registry, as the program does, with the mode passed as a
    // parameter. The cast gives null when no window came back or it is of another class, so
    // callers assert the result first.
    TMain_GoGaek_Form* open(bool slip) {
        QWidget* w = openWindow(
            QStringLiteral("Main_GoGaek_Form"), nullptr,
            {{QStringLiteral("mode"), slip ? QStringLiteral("Main_JunPu_Form") : QString()}});
        return qobject_cast<TMain_GoGaek_Form*>(w);
    }
    HubDb h;
    QStringList commandRuns;
};

TEST_F(HubWindow, OpensInBothModesWithTheirLists) {
    TMain_GoGaek_Form* w = open(false);
    ASSERT_TRUE(w);
    EXPECT_EQ(Main_GoGaek_Form, w);
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
    EXPECT_EQ(w->Label3->text(), QStringLiteral("거래처[업체]관리"));
    EXPECT_TRUE(w->RzPanel16->isHidden());
    EXPECT_EQ(w->L_GG_Count->text(),
              QStringLiteral(" 4 건"));  // the listed customers, key 0 included
    EXPECT_EQ(w->RzPanel15->text(), QStringLiteral(" 4 건"));
    EXPECT_EQ(HubDb::keys(h.ds("Go_Query1"), "GOGAEKCOUNT"),
              (QList<int>{0, 1, 2, 3}));  // setting 2

    // The order combo stores its choice and reloads.
    w->List_RzComboBox1->setCurrentIndex(2);
    // A new IniFile reads the setting back from disk, which proves that the choice was stored and
    // not just kept in the combo box.
    EXPECT_EQ(IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
                  .readString(QStringLiteral("프로그램정보"), QStringLiteral("고객자료정렬")),
              QStringLiteral("2"));
    EXPECT_EQ(HubDb::keys(h.ds("Go_Query1"), "GOGAEKCOUNT"), (QList<int>{0, 1, 2, 3}));
    w->List_RzComboBox1->setCurrentIndex(0);
    // Choice 0 reverses the list to 3, 2, 1, 0, while choice 2 left the order as it was at
    // opening. The reversed list shows that a change of the combo really reloads.
    EXPECT_EQ(HubDb::keys(h.ds("Go_Query1"), "GOGAEKCOUNT"), (QList<int>{3, 2, 1, 0}));
    // The detail toggle keeps its state in the INI file.
    w->RzBitBtn44Click();
    EXPECT_EQ(w->RzSizePanel1->property("panelWidth").toInt(), TMain_GoGaek_Form::kCollapsed);
    w->close();
    // Closing leaves the deletion of the window to a deferred-delete event. No event loop runs in
    // the test body, so the event is delivered by hand; without this the global pointer would
    // still be set on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Main_GoGaek_Form, nullptr);
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());

    w = open(true);
    ASSERT_TRUE(w);
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JunPu_Form"));
    EXPECT_FALSE(w->RzPanel16->isHidden());
    EXPECT_EQ(w->RzBitBtn44->text(), QStringLiteral("업체목록"));
    EXPECT_EQ(w->List_RzComboBox1->currentIndex(), 1);
    // The slip reload works for the current customer, so customer 1, who owns all twelve slips,
    // has to be made current first.
    h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1);
    w->RzBitBtn22_1Click();
    EXPECT_EQ(h.ds("PanTop_Query1").rowCount(), 12);
    // Newest first: the first slip is the newest.
    EXPECT_EQ(h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT")), 111);
}

// Checks that quick moves through the slip list are gathered into one load of the lines. Counting
// starts once the opening reload has settled, then the test looks for no load during the moves,
// one after them, and still one after a further wait.
TEST_F(HubWindow, TenQuickSlipMovesLoadTheLinesOnce) {
    TMain_GoGaek_Form* w = open(true);
    ASSERT_TRUE(w);
    db::Dataset& top = h.ds("PanTop_Query1");
    h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1);
    w->RzBitBtn22_1Click();
    // The reload's own deferred line refresh is over before the count starts.
    ASSERT_TRUE(waitFor([&] { return !h.dm().saeBu_ThreadedTimer1->isActive(); }));
    // A stopped timer only means that it has fired. The extra wait lets the work it started
    // finish, so that load is not counted below.
    wait(700);
    int loads = 0;
    db::Dataset& lines = h.ds("SaeBu_Query1");
    QObject::connect(&lines, &db::Dataset::rowsReset, w, [&] {
        // A reset that finds the dataset closed is not counted, so closing and reopening it for
        // one refresh counts as one load.
        if (lines.isOpen()) ++loads;
    });
    top.first();
    for (int i = 0; i < 10; ++i) {
        // Ten steps from the newest slip, 111, end on 101. That stays within the twelve rows, so
        // each step is a real change of slip. Handling events between the steps gives a premature
        // load the chance to show itself.
        top.next();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(loads, 0);  // not yet: the refresh waits
    ASSERT_TRUE(waitFor([&] { return loads > 0; }));
    // Waits on after the first load, because a second one arriving late would otherwise go
    // unnoticed.
    wait(700);
    EXPECT_EQ(loads, 1);
    // The lines are those of the slip current when the timer fired.
    const int slip = top.integer(QStringLiteral("PANMAE_TOP_COUNT"));
    for (int r = 0; r < lines.rowCount(); ++r)
        EXPECT_EQ(lines.valueAt(r, lines.fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"))).toInt(),
                  slip);

    // While an entry window is showing, slip changes load nothing.
    Slip_Editor_Flag = QStringLiteral("전표");
    top.first();
    wait(700);
    EXPECT_EQ(loads, 1);
    Slip_Editor_Flag.clear();

    // A memo slip shows the memo panel (slip 111 is a memo, 110 a quotation).
    top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 111);
    EXPECT_FALSE(w->pn_Memo->isHidden());
    top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 110);
    EXPECT_TRUE(w->pn_Memo->isHidden());
}

// Follows one search box through its rules. A search needs four bytes, and a Korean syllable
// counts as two: one syllable or "abc" starts nothing, while two syllables or "abcd" set
// Search_Pending to 1. The flag returns to 0 once the search has run, and until then keys and slip
// commands are refused.
TEST_F(HubWindow, SearchAsYouTypeFindsKoreanNamesFromTheFourthByte) {
    TMain_GoGaek_Form* w = open(true);
    ASSERT_TRUE(w);
    db::Dataset& go = h.ds("Go_Query1");
    w->Go_RzEdit1->setText(QStringLiteral("가"));
    EXPECT_EQ(Search_Pending, 0);
    wait(50);
    EXPECT_EQ(go.rowCount(), 4);  // two bytes: nothing searched

    w->Go_RzEdit1->setText(QStringLiteral("가나"));
    EXPECT_EQ(Search_Pending, 1);
    // Function keys and slip commands wait while the search is pending.
    EXPECT_FALSE(w->FormKeyDown(Qt::Key_F6, Qt::NoModifier));
    w->RzBitBtn38Click();
    EXPECT_TRUE(commandRuns.isEmpty());
    // Waits on the flag and not for a fixed time, so the checks below read the list only after the
    // search has replaced it.
    ASSERT_TRUE(waitFor([] { return Search_Pending == 0; }));
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), QList<int>{1});
    EXPECT_EQ(w->RzPanel15->text(), QStringLiteral(" 1 건"));
    EXPECT_EQ(h.ds("PanTop_Query1").rowCount(), 12);  // the slip list followed

    // Three single-byte characters start nothing; the fourth does.
    w->Go_RzEdit1->setText(QStringLiteral("가다"));
    ASSERT_TRUE(waitFor([] { return Search_Pending == 0; }));
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), QList<int>{2});
    w->Go_RzEdit1->setText(QStringLiteral("abc"));
    EXPECT_EQ(Search_Pending, 0);
    w->Go_RzEdit1->setText(QStringLiteral("abcd"));
    EXPECT_EQ(Search_Pending, 1);
    // A click in the customer grid cancels the pending search.
    emit w->GG_dbgd->clicked();
    wait(50);
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), QList<int>{2});

    // Without the setting, typing never searches.
    settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 2);
    // Starts from a known 0, so the check after the typing shows what the typing did and not what
    // an earlier step left behind.
    Search_Pending = 0;
    w->Go_RzEdit1->setText(QStringLiteral("나라유"));
    EXPECT_EQ(Search_Pending, 0);
    // Searching on request does not depend on the setting, so the same text that started nothing
    // while typed now finds customer 3.
    w->Go_RzEdit1ButtonClick();  // Enter or the find button
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), QList<int>{3});
    // The box keeps at most 18 bytes.
    w->Go_RzEdit1->clear();
    // setText does not emit textEdited, so the signal is sent by hand to reach the length limit.
    // Ten syllables are 20 bytes; the box keeps nine, which are 18.
    emit w->Go_RzEdit1->textEdited(QStringLiteral("가나다라마바사아자차"));
    EXPECT_EQ(w->Go_RzEdit1->text(), QStringLiteral("가나다라마바사아자"));
}

TEST_F(HubWindow, FunctionKeysByMode) {
    TMain_GoGaek_Form* w = open(false);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->forwardMainKey(Qt::Key_F6));  // customer mode: no new slips
    EXPECT_TRUE(w->forwardMainKey(Qt::Key_F9));
    EXPECT_TRUE(commandRuns.isEmpty());
    // Deletes the window outright, with no deferred event to deliver, so the next open() builds a
    // new one in slip mode.
    delete w;

    w = open(true);
    h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1);  // not the stock-keeping row
    EXPECT_TRUE(w->forwardMainKey(Qt::Key_F6));
    EXPECT_TRUE(w->forwardMainKey(Qt::Key_F5));
    EXPECT_FALSE(w->forwardMainKey(Qt::Key_F6, Qt::ShiftModifier));
    EXPECT_TRUE(w->FormKeyDown(Qt::Key_F10, Qt::NoModifier));
    EXPECT_TRUE(w->FormKeyDown(Qt::Key_F11, Qt::NoModifier));
    EXPECT_FALSE(w->FormKeyDown(Qt::Key_F6, Qt::ControlModifier));
    EXPECT_EQ(commandRuns, kStandIns);  // F6 sale, F5 collection, F10 memo
    // The window's own F12 closes it.
    QPointer<TMain_GoGaek_Form> alive(w);
    EXPECT_TRUE(w->FormKeyDown(Qt::Key_F12, Qt::NoModifier));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// Asks the grids for their cell colours and fonts directly, without painting anything. Colour and
// underline are separate rules: slip 106 is red because it is a sale but is not underlined,
// because its date, 05-07, is after the closing date of 05-04.
TEST_F(HubWindow, SlipRowsColouredByKindAndUnderlinedUpToTheClosingDate) {
    settings::setCon2(QStringLiteral("TOP_COLOR_01"), QStringLiteral("clRed"));
    settings::setCon2(QStringLiteral("TOP_COLOR_07"), QStringLiteral("$00FF0000"));  // blue, as BGR
    settings::setClosingDate(QDate(2024, 5, 4));
    TMain_GoGaek_Form* w = open(true);
    ASSERT_TRUE(w);
    h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1);
    w->RzBitBtn22_1Click();
    db::Dataset& top = h.ds("PanTop_Query1");
    // A colour that none of the settings here produces, so getting it back means that no rule
    // touched the cell.
    const QColor plain(1, 2, 3);
    // Finds the row by slip key, so the checks do not depend on the order of the list, and returns
    // the colour and font as the grid leaves them.
    auto paint = [&](int key) {
        int row = -1;
        for (int r = 0; r < top.rowCount(); ++r)
            if (top.valueAt(r, top.fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"))).toInt() == key)
                row = r;
        QColor c = plain;
        QFont f;
        // Starts bold so that the later check proves the grid removes bold itself; a default font
        // would pass either way.
        f.setBold(true);
        w->TOP_dbgd_1->getCellParams(row, QStringLiteral("PANMAENAME"), c, f);
        return std::make_pair(c, f);
    };
    // 100: sale on 05-01; 103: quotation on 05-04 (the closing date);
    // 104: "매출세금" on 05-05; 106: sale on 05-07.
    EXPECT_EQ(paint(100).first, QColor(Qt::red));
    EXPECT_TRUE(paint(100).second.underline());
    EXPECT_FALSE(paint(100).second.bold());
    EXPECT_EQ(paint(103).first, QColor(0, 0, 255));
    EXPECT_TRUE(paint(103).second.underline());
    EXPECT_EQ(paint(104).first, plain);
    EXPECT_FALSE(paint(104).second.underline());
    EXPECT_EQ(paint(106).first, QColor(Qt::red));
    EXPECT_FALSE(paint(106).second.underline());

    // A customer's own colour paints its row in the customer grid.
    db::Dataset& go = h.ds("Go_Query1");
    go.locate(QStringLiteral("GOGAEKCOUNT"), 2);
    QColor c = plain;
    QFont f;
    w->GG_dbgd->getCellParams(go.recNo(), QStringLiteral("GOGAEKNAME"), c, f);
    EXPECT_EQ(c, QColor(Qt::red));
    go.locate(QStringLiteral("GOGAEKCOUNT"), 3);
    c = plain;
    w->GG_dbgd->getCellParams(go.recNo(), QStringLiteral("GOGAEKNAME"), c, f);
    EXPECT_EQ(c, plain);
}

// Covers the button twice: first with no program file, which must produce a message naming the
// path tried, then with a small shell script under that name which writes down its arguments.
TEST_F(HubWindow, MessagingButtonStartsTheProgramWithAnArgumentList) {
    const QString out = ProgramFolder::path() + QStringLiteral("args.txt");
    {
        // Not installed: the user is told, with the program file tried.
        test::MessageRecorder rec;
        TMain_GoGaek_Form* w = open(true);
        ASSERT_TRUE(w);
        h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1);
        w->bt_HDP->click();
        // Stops the test here if the count is wrong, since the next lines read the first message.
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[ 실행 실패 ]")));
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("문자/팩스 프로그램")));
        EXPECT_TRUE(rec.messages[0].contains(ProgramFolder::path() + QStringLiteral("VU_VAD.exe")));
        delete w;
    }
    QFile script(ProgramFolder::path() + QStringLiteral("VU_VAD.exe"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Prints one argument per line. A phone number split at its space would take two lines, so the
    // expected text proves that it was passed as a single argument. arg() replaces only %1 and
    // leaves the %s for printf alone.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(out).toUtf8());
    script.close();
    // Without the execute permission the system would refuse to start the script.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    TMain_GoGaek_Form* w = open(true);
    ASSERT_TRUE(w);
    h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1);
    w->bt_HDP->click();
    // The shell creates the output file before printf writes to it, so the test waits for content
    // and not just for the file to exist.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(out) && QFile(out).size() > 0; }));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("1\n010-1234 5678\n"));
}

// What the two grids show of a slip: amounts "#,##0", the settlement date
// "YY-MM-DD", the print marks as a tick whichever way they were written.
TEST_F(HubWindow, SlipAndLineGridsShowTheirFormats) {
    // Slips are changed directly in the database before the window opens, so the queries read
    // these values on their first load.
    h.conn().execute(QStringLiteral("UPDATE PANMAE SET PANMAEPAY = 240000, SB_VAT__PAY = 24000 "
                                    "WHERE PANMAE_TOP_COUNT = 106"));
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET PANMAEPAY = 240000, TOPGITAN1 = 24000, TOP_PANMAEDATE_2 = "
        "'2024-05-03', T32LOGI = 'Yes', SAEGUM_PRINT = '1' WHERE PANMAE_TOP_COUNT = 106"));
    const char* const marks[] = {"1", "Ok", "0", "No"};
    // Counts down from slip 105: 105 gets "1", 104 "Ok", 103 "0" and 102 "No". The first two must
    // show a tick and the other two nothing.
    for (int i = 0; i < 4; ++i)
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET T32LOGI = ?, SAEGUM_PRINT = '0' "
                           "WHERE PANMAE_TOP_COUNT = ?"),
            {QString::fromLatin1(marks[i]), 105 - i});
    TMain_GoGaek_Form* w = open(true);
    ASSERT_TRUE(w);
    h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1);
    w->RzBitBtn22_1Click();
    db::Dataset& top = h.ds("PanTop_Query1");
    // The text a cell shows: the dataset's, then what the grid puts in its place.
    auto shown = [](ui::TkccxGrid* g, db::Dataset& d, int key, const char* field) {
        const bool line = d.hasField(QStringLiteral("PANMAE_COUNT"));
        const int k = d.fieldIndex(line ? QStringLiteral("PANMAE_COUNT")
                                        : QStringLiteral("PANMAE_TOP_COUNT"));
        int row = 0;
        while (row < d.rowCount() && d.valueAt(row, k).toInt() != key) ++row;
        QString text = d.displayTextAt(row, d.fieldIndex(QString::fromLatin1(field)));
        if (g->getCellText) g->getCellText(row, QString::fromLatin1(field), text);
        return text;
    };
    struct Case {
        int slip;
        const char* field;
        const char* text;
    } slips[] = {
        {106, "PANMAEPAY", "240,000"},      {106, "TOPGITAN1", "24,000"},
        {106, "TOP_PANMAEDATE_2", "24-05-03"}, {106, "T32LOGI", "√"},
        {106, "SAEGUM_PRINT", "√"},        {105, "T32LOGI", "√"},
        {104, "T32LOGI", "√"},             {103, "T32LOGI", ""},
        {102, "T32LOGI", ""},              {105, "SAEGUM_PRINT", ""},
    };
    for (const Case& c : slips)
        EXPECT_EQ(shown(w->TOP_dbgd_1, top, c.slip, c.field), QString::fromUtf8(c.text))
            << c.slip << " " << c.field;
    ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 106));
    db::Dataset& lines = h.ds("SaeBu_Query1");
    // The lines load some time after the slip changes, and until then the dataset may be closed or
    // still hold another slip's lines. Checking the slip key as well as the row count avoids
    // reading those.
    ASSERT_TRUE(waitFor([&] {
        return lines.isOpen() && !lines.isEmpty() &&
               lines.integer(QStringLiteral("PANMAE_TOP_COUNT")) == 106;
    }));
    const int line = lines.integer(QStringLiteral("PANMAE_COUNT"));
    EXPECT_EQ(shown(w->SB_dbgd, lines, line, "PANMAEPAY"), QStringLiteral("240,000"));
    EXPECT_EQ(shown(w->SB_dbgd, lines, line, "SB_VAT__PAY"), QStringLiteral("24,000"));
}

// Places the window's panel in a host frame, sends a key through it and closes it with its own
// button. Afterwards the host must hold no SUB_RzPanel1 and both globals must be cleared, so
// another screen can take the place.
TEST_F(HubWindow, EmbedsInAHostAndGivesThePanelBackWhenClosed) {
    TMain_GoGaek_Form* w = open(true);
    ASSERT_TRUE(w);
    QFrame host;
    host.resize(1280, 720);
    host.show();
    QWidget* panel = ui::embedSubScreen(w, &host);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), &host);
    h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1);
    w->RzBitBtn22_1Click();
    wait(700);
    // Saves a picture of the embedded window when this variable names a file. The test's result
    // does not depend on it.
    const QString shot = qEnvironmentVariable("VIMBO_HUB_SHOT");
    if (!shot.isEmpty()) host.grab().save(shot);
    // Embedded, the function keys follow the main window's table.
    w->Go_RzEdit1->setFocus();
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    // The key goes to the search box and not to the form, which proves that function keys still
    // get through while a child field has the focus. A single recorded run also shows that the key
    // was not handled twice.
    QCoreApplication::sendEvent(w->Go_RzEdit1, &f6);
    EXPECT_EQ(commandRuns, QStringList{"TPanMae_IN_Form"});
    w->RzBitBtn3->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Main_GoGaek_Form, nullptr);
    EXPECT_TRUE(host.findChildren<QWidget*>(QStringLiteral("SUB_RzPanel1")).isEmpty());
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
}

}  // namespace
