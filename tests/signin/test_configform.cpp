// The settings window, the closing-date dialog and the data reset dialog,
// headless on a real database: loading and saving every encoding, the
// restriction, the banner, the start screen, the editors' round trip, the seal
// picture, the closing date, the typed dates, the agent buttons, the
// own-address lookup and the reset dialog's refusals.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "configformui.h"
#include "core/db/savewait.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/datebox.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/radiogroup.h"
#include "core/ui/windowregistry.h"
#include "core/upgrade/upgraderunner.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "ledgers/builtinstatement.h"
#include "loginhelpers.h"
#include "platform/platform.h"
#include "platform/taxagent.h"
#include "signin/password.h"
#include "signin/windows/configform.h"
#include "signin/windows/dataresetform.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::signin;

namespace {

// Each test calls this first. The comma expression in the function-local static runs both
// registrations once per process and ends in true to give the static a value. test::app() comes
// before it, so the application object and the sign-in windows already exist.
QApplication& configApp() {
    QApplication& a = test::app();
    static const bool registered = (registerConfigWindows(), registerDataResetWindow(), true);
    Q_UNUSED(registered);
    return a;
}

// What the sign-in leaves for an administrator on a single PC.
void signInAdmin() {
    // The session is global to the process, so these values stay for later tests. The working date
    // counts as well: the ten-year range for a typed closing date is measured from it, so
    // 2024-05-10 gives the lower bound 2014-05-10 that a later test looks for.
    session().userName = QStringLiteral("대표");
    session().administrator = true;
    session().mode = QStringLiteral("단일 제품");
    session().workingDate = QStringLiteral("2024-05-10");
}

// The caller owns the window. The result is null when nothing opened or the window has another
// type, which is why some tests assert it. Closing only hides the window, so its boxes can still
// be read after close().
std::unique_ptr<TConfig_Form> openSettings(const QVariantMap& args = {}) {
    return std::unique_ptr<TConfig_Form>(
        qobject_cast<TConfig_Form*>(openWindow(QStringLiteral("TConfig_Form"), nullptr, args)));
}

// setText alone emits textChanged but not textEdited, which Qt keeps for edits by the user. Code
// that listens for textEdited would miss the change without the explicit emit.
void typeInto(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->textEdited(text);
}

// sendEvent delivers straight to w, whether or not it has the focus, and returns after the key has
// been handled, so the result can be checked on the next line. The event stays on the stack
// because sendEvent takes no ownership.
void pressKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Every column of a settings row as text, for before/after comparisons.
QMap<QString, QString> rowOf(db::Connection& c, const QString& table) {
    // Only the first row is read, which suits tables that hold a single settings row. An empty
    // table gives an empty map.
    QMap<QString, QString> out;
    const db::QueryResult r = c.select(QStringLiteral("SELECT * FROM %1").arg(table));
    if (r.rows.empty()) return out;
    for (size_t i = 0; i < r.columns.size(); ++i) out[r.columns[i].name] = r.rows[0][i].toString();
    return out;
}

// A file that cannot be opened reads as empty, so a file missing both before and after a step
// compares as unchanged.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Options in every encoding the window reads.
void writeEncodings(db::Connection& c) {
    // The text options of a radio group are one above its position: position 1 of RadioGroup12 is
    // stored as '2' in P_SAUPJA_GUBUN12. The percentages include a negative, a zero and 99999,
    // which the window must hand back as they are when nobody edits them.
    c.execute(
        "UPDATE LAN_CON1 SET P_GOGAEK_SAE_GUBUN = '3', P_GURAE_MISU8 = '1', P_SANGPUM_DANWI = 'BOX', "
        "P_NEW_1 = '125', P_NEW_2 = '-5', P_NEW_3 = '0', P_NEW_4 = '99999', P_NEW_5 = '140', "
        "P_JAEPUM_PAY = 1000, P_JAEPUM_GUBUN = '없음', P_SUN_CHECK = '2', CON_S_3 = '2', "
        "P_EJUN_DANGA1 = '2', P_JUL_MOVE2 = '4', P_JUN_JAEGO3 = '2', P_MAEIB_DANGA4 = '3', "
        "P_GUGAEK5 = '3', P_GURAE_FORM6 = 'PRT_1', P_GURAE_PRINT9 = '4', P_SAUPJA_GUBUN12 = '2', "
        "P_NEW_6 = '2', P_NEW_7 = '1', P_NEW_8 = '1', P_NEW_9 = '2', P_GITA_NAME1 = '2', "
        "P_SURANG_GUBUN = '2', P_PAN_HAP = '2', P_JUNPU_JP_AUTO = '2', P_GITA_11 = '2', "
        "P_GITA_12 = '2', P_GITA_13 = '3', P_GITA_14 = '1', P_GITA_15 = '2', GG_JP_SEARCH_N = 1, "
        "GRID_CON_N1 = 1, CON_MAGAM_DATE = '2023-12-31'");
    // CON_2 numbers follow another rule than the LAN_CON1 texts: CON_S_3_B holds the radio
    // position itself, so 1 means position 1. The two colours come in both spellings, a
    // hexadecimal value and a colour name.
    c.execute("UPDATE CON_2 SET CON_S_3_B = 1, CON_2_SUN_INOUT_N = 1, CON_2_SUN_INOUT_DATE = "
              "'2022-01-01', TOP_COLOR_13 = '$00808040', TOP_COLOR_09 = 'clFuchsia'");
    // JJ_PASS is filled on purpose for the untouched close: the window shows its password box
    // empty, and a save that wrote the empty box back would show up in the comparison of SYSUSER.
    c.execute("UPDATE SYSUSER SET USERSANGHO = '가나다상사', SAUPNO = '123-45-67890', "
              "JJ_PASS = 'secret-pass', JJ_YESNO = '1'");
    // The updates above go round the settings module, so it has to read the tables again before a
    // window is opened on them.
    settings::reload();
    using namespace settings::pc;
    // These options belong to the PC and not to the database. The start screen is stored as its
    // position, so 4 here must come back as position 4 of RadioGroup_Start.
    setStartScreen(4);
    setCustomerDetails(false);
    setSlipEditorCustomerList(true);
    setProductDetailsClosed(true);
    setSealImagePath(QStringLiteral("/tmp/도장.bmp"));
    CustomerSearchColumns s;
    // One column is switched off and another on, so a window that mixed up the two directions
    // would change the stored choice when it closes.
    s.tel = false;
    s.memo = true;
    setCustomerSearchColumns(s);
    setDuplicateSearchMatches(true);
    setDirectStatementPrint(true);
    setHangulSearchMode(false);
    // This date fills dt_Sun. The untouched close copies it to System.ini, and the typing test
    // starts from it when "14" turns 2023-01-01 into 2023-01-14.
    setProfitRecalcDate(QStringLiteral("2023-01-01"));
}

// Both files lie in the program folder, so PrivateConfigHome does not redirect them; it covers
// System.ini only. The start screen and the duplicate search are kept in the first file, the
// Hangul mode in the second.
QString configIni() { return ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"); }
QString conIni() { return ProgramFolder::path() + QStringLiteral("VOSK_CON.ini"); }

}  // namespace

// Closing the window saves it, so "untouched" still means that the options are read into widgets
// and written back. The test compares whole rows and whole files, which catches an encoding that
// does not survive the round trip, even for an option with no check of its own.
TEST(SettingsWindow, OpeningAndClosingUntouchedChangesNothing) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages messages;
    signInAdmin();
    writeEncodings(t.conn());
    // The snapshots have to be taken after writeEncodings and before the window opens, or they
    // would hold the wrong starting state.
    const auto lan = rowOf(t.conn(), "LAN_CON1");
    const auto con2 = rowOf(t.conn(), "CON_2");
    const auto company = rowOf(t.conn(), "SYSUSER");
    const QByteArray config = fileBytes(configIni()), con = fileBytes(conIni());
    {
        // The inner block destroys the window before the comparisons, so anything written on
        // destruction is caught as well.
        auto w = openSettings();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "프로그램 환경설정");
        // The service password is never shown.
        EXPECT_TRUE(w->ui->RzDBEdit18->text().isEmpty());
        EXPECT_EQ(w->ui->RzDBEdit18->echoMode(), QLineEdit::Password);
        EXPECT_EQ(w->ui->RadioGroup6->itemIndex(), 2);
        // The price unit is stored as 1000 and shown with a separator, so the save has to turn
        // "1,000" back into 1000 for the LAN_CON1 comparison to hold.
        EXPECT_EQ(w->ui->cb_Pay->currentText(), "1,000");
        EXPECT_EQ(w->ui->cb_Gubun->currentText(), "없음");
        EXPECT_EQ(w->ui->dt_Magam->date(), QDate(2023, 12, 31));
        // The closing date is visible but disabled. It can be edited only after the password
        // dialog or unlockClosingDate().
        EXPECT_FALSE(w->ui->dt_Magam->isEnabled());
        EXPECT_EQ(w->ui->RadioGroup_Start->itemIndex(), 4);
        w->show();
        w->ui->RzBitBtn1->click();
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(rowOf(t.conn(), "LAN_CON1"), lan);
    EXPECT_EQ(rowOf(t.conn(), "CON_2"), con2);
    EXPECT_EQ(rowOf(t.conn(), "SYSUSER"), company);
    EXPECT_EQ(fileBytes(configIni()), config);
    EXPECT_EQ(fileBytes(conIni()), con);
    // System.ini gets the trade name and the profit date.
    IniFile system(platform::systemIniPath());
    // System.ini is the one place where an untouched close is expected to write. It lies in the
    // private configuration folder of this test.
    EXPECT_EQ(system.readString("System_32driver", "SangHo"), "가나다상사");
    EXPECT_EQ(system.readString("환경_순이익", "일자"), "2023-01-01");
    EXPECT_TRUE(messages.shown.empty());
}

// Missing or unreadable options appear as the window's defaults, and because the close saves what
// is shown, the defaults then replace the odd values in the database.
TEST(SettingsWindow, EmptyAndOddValuesAreShownAndStoredAsTheWindowDefaults) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages messages;
    signInAdmin();
    db::Connection& c = t.conn();
    // NULL and the empty string alternate over the five percentages, since both must lead to the
    // default. 'x' stands for a radio option that is no number at all.
    c.execute("UPDATE LAN_CON1 SET P_NEW_1 = NULL, P_NEW_2 = '', P_NEW_3 = NULL, P_NEW_4 = '', "
              "P_NEW_5 = NULL, P_JUL_MOVE2 = 'x', P_GURAE_MISU8 = NULL, CON_MAGAM_DATE = NULL");
    // 5 lies outside the group's positions. The window shows position 1 instead and stores 1 when
    // it closes.
    c.execute("UPDATE CON_2 SET CON_S_3_B = 5");
    settings::reload();
    // An empty P_GITA_12 counts as ticked and is saved as "2"; only "1" leaves the box unticked. A
    // default of unticked would silently turn the option off for databases where it was never set.
    struct GitaCase {
        const char* stored;
        bool ticked;
        const char* saved;
    } gita[] = {{"", true, "2"}, {"1", false, "1"}, {"2", true, "2"}};
    for (const GitaCase& g : gita) {
        SCOPED_TRACE(g.stored);
        // Only P_GITA_12 is set again in each round. The first close has already replaced the
        // other odd values, so CON_S_3_B is 5 when the first window opens and 1 for the next two,
        // with the same position shown each time.
        c.execute("UPDATE LAN_CON1 SET P_GITA_12 = ?", {QString::fromLatin1(g.stored)});
        settings::reload();
        {
            auto w = openSettings();
            EXPECT_EQ(w->ui->cb_Gita12->isChecked(), g.ticked);
            EXPECT_EQ(w->ui->RadioGroup_S3B->itemIndex(), 1);
            EXPECT_EQ(w->ui->eP_NEW_1->text(), "110");
            EXPECT_EQ(w->ui->dt_Magam->text().trimmed(), "");  // no closing date: empty
            w->close();
        }
        // The option is read without a reload, so the close itself must leave the settings module
        // with the saved values.
        EXPECT_EQ(settings::option("P_GITA_12"), g.saved);
    }
    // The defaults do not rise with the column number: P_NEW_2 is 150 while P_NEW_3 is 120. The
    // array is indexed by n - 1.
    const char* want[] = {"110", "150", "120", "130", "140"};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(settings::option(QString("P_NEW_%1").arg(n)), want[n - 1]);
    // The fallback differs by option: an unreadable P_JUL_MOVE2 becomes "1", the first position,
    // while a NULL P_GURAE_MISU8 becomes "2". A common fallback for all options would break one of
    // the two.
    EXPECT_EQ(settings::option("P_JUL_MOVE2"), "1");
    EXPECT_EQ(settings::option("P_GURAE_MISU8"), "2");
    EXPECT_EQ(settings::con2Value("CON_S_3_B").toInt(), 1);
    // An empty closing date has to stay empty. If the close stored the box's date anyway, a user
    // who never chose one would get a closing date.
    EXPECT_FALSE(settings::closingDate().isValid());

    // −99999 and an emptied percentage are stored as 0.
    {
        auto w = openSettings();
        w->ui->eP_NEW_2->setText("-99999");
        w->ui->eP_NEW_3->clear();
        w->close();
        // The close corrects the box itself as well as the stored value, so the text is checked
        // after close() while the window object still lives.
        EXPECT_EQ(w->ui->eP_NEW_2->text(), "0");
    }
    EXPECT_EQ(settings::option("P_NEW_2"), "0");
    EXPECT_EQ(settings::option("P_NEW_3"), "0");
}

// The limit lies between eight and nine characters: the name of nine is aligned left and the name
// of eight is centred. The long name comes first, so the second round also shows that the
// alignment changes back.
TEST(SettingsWindow, BannerAlignsByTheTradeNamesLength) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages messages;
    signInAdmin();
    // The main window must exist before the settings window closes, because the close puts the new
    // trade name on its Label28.
    TMain_Form mf;
    const struct {
        const char* name;
        Qt::Alignment align;
    } cases[] = {{"가나다라마바사아자", Qt::AlignLeft}, {"가나다라마바사아", Qt::AlignHCenter}};
    for (const auto& cs : cases) {
        auto w = openSettings();
        typeInto(w->ui->RzDBEdit1, QString::fromUtf8(cs.name));
        w->close();
        QLabel* banner = mf.labelNamed("Label28");
        EXPECT_EQ(banner->text(), QString::fromUtf8(cs.name));
        // The alignment is a set of flags that may include a vertical part, so the horizontal flag
        // is tested with & and not by equality.
        EXPECT_TRUE(banner->alignment() & cs.align) << cs.name;
        EXPECT_EQ(settings::company("USERSANGHO"), QString::fromUtf8(cs.name));
    }
}

// The restriction needs two things together, network mode and a user who is no administrator. All
// nine rights are set to Yes here, so it cannot come from a missing right. The last part changes
// only the mode, and the restriction goes.
TEST(SettingsWindow, NetworkUserWhoIsNoAdministratorSeesTwoTabsAndChangesNothing) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages messages;
    writeEncodings(t.conn());
    TMain_Form mf;
    // These calls take the place of a real sign-in: mode, user and rights are set first, and
    // finishSignIn() then acts on them.
    mf.setModeCaption("네트웍 제품");
    mf.setAdministrator(false);
    mf.setUserName("직원");
    for (int n = 1; n <= 9; ++n) mf.setRight(n, "Yes");
    mf.finishSignIn();
    mf.setUsersMenuVisible(false);
    if (QAction* n5 = mf.actionNamed("N5")) n5->setVisible(false);
    const auto lan = rowOf(t.conn(), "LAN_CON1");
    const auto con2 = rowOf(t.conn(), "CON_2");
    {
        auto w = openSettings();
        EXPECT_TRUE(w->restricted());
        QTabWidget* tabs = w->ui->RzPageControl1;
        QStringList visible;
        // Hidden pages still count in count() and keep their index, so the names are collected
        // through isTabVisible.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) visible << tabs->tabText(i);
        EXPECT_EQ(visible, (QStringList{"기초정보", "화면설정/업체검색"}));
        for (QLineEdit* e : {w->ui->RzDBEdit1, w->ui->RzDBEdit7, w->ui->RzDBEdit9, w->ui->RzDBEdit13,
                             w->ui->RzDBEdit18, w->ui->ePost_Name})
            EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
        EXPECT_FALSE(w->ui->RzDBCheckBox1->isEnabled());
        EXPECT_TRUE(w->ui->RzDBEdit15->isEnabled());  // the common memo
        // The restriction locks the company's identity fields but not the whole page: the common
        // memo and the button that stores the seal picture remain usable.
        EXPECT_TRUE(w->ui->RzBitBtn3->isEnabled());
        // A restricted window is closed over unusual stored values. If its close saved defaults or
        // hidden pages, the two row comparisons that follow would differ.
        w->close();
    }
    EXPECT_EQ(rowOf(t.conn(), "LAN_CON1"), lan);
    EXPECT_EQ(rowOf(t.conn(), "CON_2"), con2);
    // On a single PC the same user is not restricted.
    mf.setModeCaption("단일 제품");
    // The restriction is judged for the newly opened window; the administrator flag and the user
    // are the same as before.
    auto w = openSettings();
    EXPECT_FALSE(w->restricted());
    EXPECT_TRUE(w->ui->RzDBEdit1->isEnabled());
}

// The position in the group is what is stored, not the number in the caption. Positions 0 and 3
// both lead to the slip button RzBitBtn19, and position 2 means no start screen. For example,
// position 4 is stored as "4" and opens RzBitBtn7. Inserting or reordering a choice would change
// the meaning of values already stored on PCs.
TEST(SettingsWindow, StartScreenPositionsMatchTheMainWindowsTable) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    signInAdmin();
    const char* captions[] = {"1. 전표작성 화면시작", "2. 업체관리 화면시작", "3. 시작화면 없음",
                              "3. 전표작성 화면시작", "4. 제품관리 화면시작", "5. 금전관리 화면시작",
                              "6. 일일원장 화면시작"};
    const char* buttons[] = {"RzBitBtn19", "A_RzBitBtn23", "", "RzBitBtn19",
                             "RzBitBtn7",  "RzBitBtn6",    "RzBitBtn8"};
    // The choice is written by the close, so each position needs a window of its own. The size is
    // asserted before items[i] is used.
    for (int i = 0; i < 7; ++i) {
        auto w = openSettings();
        const auto items = w->ui->RadioGroup_Start->items();
        ASSERT_EQ(items.size(), 7);
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(captions[i]));
        items[i]->setChecked(true);
        w->close();
        // A new IniFile reads the value back from the file, and that stored text is what
        // startScreenButton turns into a button name.
        const QString stored = IniFile(configIni()).readString("프로그램정보", "프로그램시작화면");
        EXPECT_EQ(stored, QString::number(i));
        EXPECT_EQ(TMain_Form::startScreenButton(stored), QString::fromLatin1(buttons[i]));
    }
}

// What a slip editor does: opens the window on page 1 with its direct-print
// box, and after it closed reads the box and the invoice kind back.
TEST(SettingsWindow, EditorsReadTheirChoicesBackAfterItCloses) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    signInAdmin();
    // The window has no parent and must outlive its own close, because its widgets are read
    // afterwards. It is therefore held by a plain pointer and deleted by hand further down.
    QWidget* w = openWindow("TConfig_Form", nullptr, {{"page", 1}});
    ASSERT_TRUE(w);
    // The widgets are found by object name, without using the window's class. The names are thus
    // part of the agreement with the callers, and renaming one in the form breaks them without a
    // compile error.
    auto* pages = w->findChild<QTabWidget*>("RzPageControl1");
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(pages->tabText(1), "환경설정_1");
    auto* box = w->findChild<QCheckBox*>("cbPrint_Miri");
    // setChecked changes the box without a click, so it does not stand for the user's action. The
    // first click() below then unticks the box and the second ticks it again, which gives the
    // stored values false and true.
    box->setChecked(true);
    w->findChild<QRadioButton*>("RadioGroup12_1")->setChecked(true);
    // Clicking the box writes its key at once.
    box->click();
    EXPECT_FALSE(settings::pc::directStatementPrint());
    box->click();
    EXPECT_TRUE(settings::pc::directStatementPrint());
    w->close();
    // Callers read the radio group through its itemIndex property. Position 1 is the choice made
    // above, and the close has stored it one higher, as "2".
    EXPECT_EQ(w->findChild<QWidget*>("RadioGroup12")->property("itemIndex").toInt(), 1);
    EXPECT_TRUE(w->findChild<QCheckBox*>("cbPrint_Miri")->isChecked());
    EXPECT_EQ(settings::option("P_SAUPJA_GUBUN12"), "2");
    delete w;
    // The other two immediate keys.
    auto s = openSettings();
    // The expected text is taken from the box after the click, so the check holds whichever state
    // the box started in. The files are read while the window is still open, which shows that
    // these keys do not wait for the close. Unticked is stored as an empty text.
    s->ui->cbGoGaek->click();
    EXPECT_EQ(IniFile(configIni()).readString("업체", "검색중복"), s->ui->cbGoGaek->isChecked() ? "허용" : "");
    s->ui->cbHG->click();
    EXPECT_EQ(IniFile(conIni()).readString("Hanguel", "Mode"), s->ui->cbHG->isChecked() ? "한글" : "");
}

// An empty number can be typed freely; once one is stored, the box is locked and the unlock button
// appears next to it. The locked box shows the number with hyphens, but closing must leave the
// database text exactly as it was typed.
TEST(SettingsWindow, BusinessNumberLockedOnceFilled) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    signInAdmin();
    TMain_Form mf;
    mf.setModeCaption("단일 제품");
    mf.setAdministrator(true);
    // Stored as typed; shown whole in the written form beside "고치기" once locked.
    const struct {
        const char* stored;
        // Ten digits are grouped 3-2-5, so 1058112343 is shown as 105-81-12343. Thirteen digits
        // are grouped 6-7, so 8001011234567 is shown as 800101-1234567. A number that already has
        // its hyphens is shown unchanged.
        const char* shown;
    } cases[] = {{"", ""},
                 {"123-45-67890", "123-45-67890"},
                 {"1058112343", "105-81-12343"},
                 {"8001011234567", "800101-1234567"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        t.conn().execute("UPDATE SYSUSER SET SAUPNO = ?", {QString::fromLatin1(c.stored)});
        settings::reload();
        bool enabled = false, whole = false, beside = false;
        QString shown;
        // The callback has to be set up before N34Click(), which runs the window's own event loop
        // and returns only after it is closed. The callback copies what it sees and closes the
        // window; without that close the test would hang. The expectations follow once the loop
        // has ended.
        test::whenModal<TConfig_Form>([&](TConfig_Form* w) {
            QLineEdit* number = w->ui->RzDBEdit7;
            enabled = number->isEnabled();
            shown = number->text();
            whole = test::showsWholeText(number);
            // The button may be missing or hidden when no number is stored, so the null test comes
            // first. Equal parents are required because the two geometries can only be compared
            // within the same coordinates.
            auto* unlock = w->findChild<QPushButton*>(QStringLiteral("btBizNoUnlock"));
            beside = unlock && unlock->isVisible() &&
                     unlock->geometry().left() >= number->geometry().right() &&
                     unlock->parentWidget() == number->parentWidget();
            w->close();
        });
        mf.N34Click();
        // A stored text whose first character is the terminator is empty, and that is the one case
        // that is not locked.
        const bool locked = *c.stored != 0;
        EXPECT_EQ(enabled, !locked);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        EXPECT_TRUE(whole);
        EXPECT_EQ(beside, locked);
        // Closing wrote nothing over the stored form.
        EXPECT_EQ(t.conn().scalar("SELECT SAUPNO FROM SYSUSER").toString(),
                  QString::fromLatin1(c.stored));
    }
}

// The web page and e-mail boxes are only shown: they look read only, take no
// focus (neither a click nor Tab reaches them) and no typing.
TEST(SettingsWindow, ShownOnlyBoxesLookReadOnlyAndTakeNoFocus) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    signInAdmin();
    t.conn().execute("UPDATE SYSUSER SET E_MAIL = 'shop@example.com', HOME_PAGE = 'shop.kr'");
    settings::reload();
    auto w = openSettings();
    w->show();
    w->activateWindow();
    // Activation arrives through events, so a few rounds are processed. Without an active window
    // there is no focus widget, and the focus checks below would mean nothing, hence the
    // assertion.
    for (int i = 0; i < 5 && QApplication::activeWindow() != w.get(); ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), w.get());
    // The colour of an editable box is the reference: a box that is only shown must differ from it
    // and match the window's background.
    const QColor editWhite = w->ui->RzDBEdit1->palette().color(QPalette::Base);
    for (QLineEdit* e : {w->ui->RzDBEdit11, w->ui->RzDBEdit12}) {
        SCOPED_TRACE(e->objectName().toStdString());
        EXPECT_TRUE(e->isReadOnly());
        EXPECT_EQ(e->focusPolicy(), Qt::NoFocus);
        EXPECT_NE(e->palette().color(QPalette::Base), editWhite);
        EXPECT_EQ(e->palette().color(QPalette::Base), e->palette().color(QPalette::Window));
        const QString before = e->text();
        // The focus is first put on a known box, so after the click it can be seen that it did not
        // move.
        w->ui->RzDBEdit1->setFocus();
        const QPoint at = e->rect().center();
        QMouseEvent click(QEvent::MouseButtonPress, at, e->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &click);
        EXPECT_EQ(QApplication::focusWidget(), w->ui->RzDBEdit1);
        // The keys are sent to the box directly, although it has no focus, so this checks the
        // read-only state separately from the focus rule.
        test::typeKeys(e, QStringLiteral("x"));
        EXPECT_EQ(e->text(), before);
    }
    // Tab from the address walks past both.
    w->ui->RzDBEdit10->setFocus();
    QStringList walked;
    // Each Tab goes to the widget that has the focus at that moment, since the focus moves every
    // round. The size check at the end matters: with an empty list the two "not contained" checks
    // would pass without any walk.
    for (int i = 0; i < 6 && QApplication::focusWidget(); ++i) {
        test::key(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    EXPECT_FALSE(walked.contains(QStringLiteral("RzDBEdit11"))) << walked.join(' ').toStdString();
    EXPECT_FALSE(walked.contains(QStringLiteral("RzDBEdit12"))) << walked.join(' ').toStdString();
    EXPECT_GE(walked.size(), 2);
}

// "올리기" compares the picture by its bytes, whatever the file's name: a file
// redrawn under the same name is stored, the picture already stored writes
// nothing (another PC holding the row is not even waited for), and a picture
// cleared behind the window's back is stored again from the same file.
TEST(SettingsWindow, ASealPictureIsComparedByItsBytesWhateverItsName) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages messages;
    signInAdmin();
    const QString file = t.folder() + "/seal.bmp";
    // The same path is overwritten on every call. ASSERT_TRUE returns only from the lambda, not
    // from the test, and it compiles here because the lambda returns nothing.
    const auto draw = [&file](Qt::GlobalColor colour) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file, "BMP"));
    };
    draw(Qt::red);
    // The file dialog answers at once: a polled modal could be accepted before
    // its own loop starts and then never end.
    auto& asker = signin::TConfig_Form::openFileAsker();
    const auto realAsker = asker;
    asker = [&](QWidget*, const QString&) { return file; };
    // The guard also runs when an assertion leaves the test early. Otherwise later tests would
    // call handlers that refer to local variables already gone.
    const auto restore = qScopeGuard([&] {
        asker = realAsker;
        db::setSaveWaitHandler({});
    });
    auto w = openSettings();
    w->ui->RzBitBtn3->click();
    auto stored = [&] {
        return t.conn().scalar("SELECT SYS_IMAGE_1 FROM SYSUSER").toByteArray();
    };
    // The database must hold the file's bytes exactly, not a picture encoded again; the comparison
    // with the next file depends on that.
    EXPECT_EQ(stored(), fileBytes(file));
    EXPECT_FALSE(w->ui->Image1->pixmap().isNull());

    // The same name, another picture.
    draw(Qt::blue);
    w->ui->RzBitBtn3->click();
    EXPECT_EQ(stored(), fileBytes(file));
    EXPECT_EQ(w->ui->Image1->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));

    // The same picture again: nothing is written, so a row another PC holds
    // is not waited for.
    auto other = t.secondConnection();
    std::unique_ptr<db::Transaction> held = other->begin();
    // Setting a column to itself changes no data but locks the row until the transaction ends. A
    // save that writes SYSUSER now has to wait for it.
    other->execute("UPDATE SYSUSER SET SAUPNO = SAUPNO", {}, held.get());
    bool waited = false;
    // If the save does wait, the handler notes it and commits the other transaction. The test runs
    // in one thread, so without this the save would wait for a lock that nobody could release. The
    // test of held keeps a second call from using the transaction after it is gone.
    db::setSaveWaitHandler([&](db::SaveWait e) {
        if (e != db::SaveWait::Begin || !held) return;
        waited = true;
        held->commit();
        held.reset();
    });
    w->ui->RzBitBtn3->click();
    db::setSaveWaitHandler({});
    EXPECT_FALSE(waited) << "the same picture was written again";
    // When nothing was written, the other transaction is still open. It must end here, or the
    // direct update of the same row further down would be blocked by it.
    if (held) held->rollback();
    EXPECT_EQ(stored(), fileBytes(file));

    // Cleared behind the window's back: the same file is stored again.
    t.conn().execute("UPDATE SYSUSER SET SYS_IMAGE_1 = NULL");
    // The comparison is with what the database holds now, not with the last picture this window
    // sent. A remembered copy would treat the file as unchanged and leave the column empty.
    w->ui->RzBitBtn3->click();
    EXPECT_EQ(stored(), fileBytes(file));
    // The clear button empties a stored picture.
    w->ui->RzBitBtn4->click();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

// "올리기" of a second picture over a first stores it, and the prints take it;
// a picture another PC stores while this save waits for the row is not
// written over: the save is refused naming the item, the window shows the
// other PC's picture, and the clerk's next choice is stored over what it shows.
TEST(SettingsWindow, EverySealPictureChosenIsStoredAndPrintedAndAnotherPcsIsSeenFirst) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages messages;
    signInAdmin();
    // This lambda returns the path, so it has to use EXPECT: a failing ASSERT returns without a
    // value and would not compile here.
    const auto bitmap = [&](const char* name, Qt::GlobalColor colour) {
        const QString file = t.folder() + "/" + name;
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(file, "BMP"));
        return file;
    };
    const QString red = bitmap("red.bmp", Qt::red), blue = bitmap("blue.bmp", Qt::blue),
                  green = bitmap("green.bmp", Qt::green), black = bitmap("black.bmp", Qt::black);
    QString chosen;
    auto& asker = signin::TConfig_Form::openFileAsker();
    const auto realAsker = asker;
    // The hook captures chosen by reference, so assigning to it before a click decides which file
    // the next upload gets.
    asker = [&](QWidget*, const QString&) { return chosen; };
    const auto restore = qScopeGuard([&] {
        asker = realAsker;
        db::setSaveWaitHandler({});
    });
    const auto stored = [&] {
        return t.conn().scalar("SELECT SYS_IMAGE_1 FROM SYSUSER").toByteArray();
    };
    const auto shownColour = [&](TConfig_Form& w) {
        return w.ui->Image1->pixmap().toImage().pixelColor(5, 5);
    };
    auto w = openSettings();
    for (const QString& file : {red, blue}) {
        chosen = file;
        w->ui->RzBitBtn3->click();
        EXPECT_EQ(stored(), fileBytes(file)) << file.toStdString();
    }
    EXPECT_EQ(shownColour(*w), QColor(Qt::blue));
    // What the prints read: the report's own company and the built-in statement.
    EXPECT_EQ(DM1->dataset("SYSUSER_Query1")->value("SYS_IMAGE_1").toByteArray(), fileBytes(blue));
    // The statement needs a customer and a slip to load. Key 100 links this slip to the call
    // below, whose supplier part carries the company's data with the picture.
    t.conn().execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, '가나상사')");
    t.conn().execute(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEDATE) VALUES (100, 1, 5, '판 매', '2024-05-10')");
    const auto statement = ledgers::statement::loadStatement(t.conn(), 100);
    ASSERT_TRUE(statement);
    EXPECT_EQ(statement->supplier.value("SYS_IMAGE_1").toByteArray(), fileBytes(blue));

    // Another PC's picture, committed while this save waits for the row.
    auto other = t.secondConnection();
    // The order makes the conflict: the window shows blue, the other connection has written green
    // without committing, and the click then tries to store black. The handler commits green while
    // the save waits, so the save finds a row that has changed since the window read it.
    std::unique_ptr<db::Transaction> held = other->begin();
    other->execute("UPDATE SYSUSER SET SYS_IMAGE_1 = ?", {fileBytes(green)}, held.get());
    db::setSaveWaitHandler([&held](db::SaveWait e) {
        if (e != db::SaveWait::Begin || !held) return;
        held->commit();
        held.reset();
    });
    // Earlier messages are removed so that front() is the first message of this save, whatever may
    // follow it.
    messages.shown.clear();
    chosen = black;
    w->ui->RzBitBtn3->click();
    db::setSaveWaitHandler({});
    // Only the handler empties held, so a null pointer proves that the save really reached the
    // wait. Without that the refusal would not be the case under test.
    EXPECT_FALSE(held) << "the save did not wait for the other PC";
    EXPECT_EQ(stored(), fileBytes(green)) << "the other PC's picture was written over";
    ASSERT_FALSE(messages.shown.empty());
    const QString refusal = messages.shown.front().text;
    EXPECT_TRUE(
        refusal.startsWith("[저장실패] 이 창에서 회사 기초자료를 고치는 동안 다른 PC에서 "
                           "같은 항목(전용양식지 도장)을 고쳐"))
        << refusal.toStdString();
    // After the refusal the window takes over the stored picture. That makes green the new basis,
    // so the next upload is an informed overwrite and is accepted.
    EXPECT_EQ(shownColour(*w), QColor(Qt::green)) << "the window hides the other PC's picture";
    // The clerk chooses again, now over the picture shown.
    chosen = red;
    w->ui->RzBitBtn3->click();
    EXPECT_EQ(stored(), fileBytes(red));
}

TEST(ClosingDate, OnlyTheAdministratorsPasswordOrTheMaintenanceCodeUnlocks) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    signInAdmin();
    db::Connection& c = t.conn();
    // The two users differ in ID_MEM, 'No' for boss and 'Yes' for kim. Both get a valid password,
    // so kim's refusal comes from the kind of user and not from a wrong password. setUserPassword
    // fills in the passwords, which are inserted empty.
    c.execute("INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, ID_MEM) VALUES (1, 'boss', '', '대표', 'No')");
    c.execute("INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, ID_MEM) VALUES (2, 'kim', '', '김', 'Yes')");
    setUserPassword(c, 1, "bosspw");
    setUserPassword(c, 2, "kimpw");
    const struct {
        const char* typed;
        // With f12 set, the dialog is left by F12 after typing. The last case does this with the
        // right password and must stay locked, since leaving the dialog is not a confirmation.
        bool f12;
        bool unlocked;
    } cases[] = {{"bosspw", false, true}, {"kimpw", false, false}, {"52149016", false, true},
                 {"", false, false},      {"bosspw", true, false}};
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.typed);
        test::Messages messages;
        auto w = openSettings();
        bool stayed = false;
        // The click further down opens the dialog and returns only when it has closed, so the
        // callback is prepared first.
        test::whenModal<TPass_ADM_Fm>([&](TPass_ADM_Fm* d) {
            EXPECT_EQ(d->RzEdit1->echoMode(), QLineEdit::Password);
            d->RzEdit1->setText(QString::fromUtf8(cs.typed));
            if (cs.f12) {
                pressKey(d, Qt::Key_F12);
                return;
            }
            // Enter is handled before pressKey returns, so visibility tells at once whether the
            // password was taken. A refused dialog stays open and must be left with F12, or the
            // click that opened it would never return.
            pressKey(d->RzEdit1, Qt::Key_Return);
            stayed = d->isVisible();
            if (stayed) pressKey(d, Qt::Key_F12);
        });
        w->ui->RzBitBtn7->click();
        EXPECT_EQ(w->ui->dt_Magam->isEnabled(), cs.unlocked);
        // The case left by F12 is excluded here: nothing was submitted, so no refusal message is
        // due.
        if (!cs.unlocked && !cs.f12) {
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(messages.has("관리자 비밀번호가 다름니다. 다시 입력해주세요."));
        }
        if (cs.unlocked) {
            w->ui->dt_Magam->setDate(QDate(2024, 6, 30));
            w->close();
            EXPECT_EQ(settings::closingDate(), QDate(2024, 6, 30));
        }
    }
}

// The dates of the settings window as a clerk types them: Enter takes the
// date and the window stays open (it has a default button that closes it);
// a two-digit year a century away is refused in the closing date, which
// keeps its date until a date within ten years of the working date is typed.
TEST(SettingsWindow, TypedDatesStayInTheWindowAndFarYearsNeverReachTheClosingDate) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages messages;
    signInAdmin();
    writeEncodings(t.conn());
    auto w = openSettings();
    ASSERT_TRUE(w);
    w->show();
    // The date box can take the focus only when its page is the current one.
    w->ui->RzPageControl1->setCurrentWidget(w->ui->TabSheet2);
    w->activateWindow();
    w->ui->dt_Sun->setFocus();
    test::settle();
    test::typeKeys(w->ui->dt_Sun, QStringLiteral("14"));
    pressKey(w->ui->dt_Sun, Qt::Key_Return);
    test::settle();
    EXPECT_TRUE(w->isVisible());
    // The box started at 2023-01-01, and two digits replace only the day, which gives 2023-01-14.
    EXPECT_EQ(w->ui->dt_Sun->date(), QDate(2023, 1, 14));
    // Letters are refused; Esc gives the date back and the window stays open
    // (its close would save), after letters as after a refused date.
    test::typeKeys(w->ui->dt_Sun, QStringLiteral("ab"));
    EXPECT_TRUE(w->ui->dt_Sun->hintShown().contains(QStringLiteral("날짜는 숫자로 입력합니다")))
        << w->ui->dt_Sun->hintShown().toStdString();
    // Esc has to be used up by the date box. If it went on to the window, the window would close,
    // and closing saves.
    pressKey(w->ui->dt_Sun, Qt::Key_Escape);
    test::settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ui->dt_Sun->date(), QDate(2023, 1, 14));
    EXPECT_EQ(w->ui->dt_Sun->hintShown(), QString());
    test::typeKeys(w->ui->dt_Sun, QStringLiteral("1399"));
    pressKey(w->ui->dt_Sun, Qt::Key_Return);
    pressKey(w->ui->dt_Sun, Qt::Key_Escape);
    test::settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ui->dt_Sun->date(), QDate(2023, 1, 14));
    // This unlocks the date without the password dialog. It also moves the focus into dt_Magam,
    // which the typing below relies on.
    w->unlockClosingDate();
    test::settle();
    ASSERT_TRUE(w->ui->dt_Magam->hasFocus());
    // The working date is 2024-05-10, so the earliest date accepted is 2014-05-10, and the hint
    // names it. Year 99 falls outside, and the box keeps 2023-12-31. The next entry, 240131, lies
    // within the range and is taken as 2024-01-31.
    test::typeKeys(w->ui->dt_Magam, QStringLiteral("991231"));
    pressKey(w->ui->dt_Magam, Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ui->dt_Magam->date(), QDate(2023, 12, 31));
    EXPECT_TRUE(w->ui->dt_Magam->hintShown().contains(QStringLiteral("2014-05-10부터")))
        << w->ui->dt_Magam->hintShown().toStdString();
    test::typeKeys(w->ui->dt_Magam, QStringLiteral("240131"));
    pressKey(w->ui->dt_Magam, Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ui->dt_Magam->date(), QDate(2024, 1, 31));
    w->close();
    EXPECT_EQ(settings::closingDate(), QDate(2024, 1, 31));
    EXPECT_TRUE(messages.shown.empty());
}

// The settings window saves on its close: a refused or unfinished closing
// date is told before it closes, whichever way it is closed, and nothing else
// typed is saved without it; Esc in the box gives the date back, and then the
// same way closes and saves the rest.
TEST(SettingsWindow, ACloseNeverDropsATypedClosingDate) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    signInAdmin();
    writeEncodings(t.conn());
    enum Way { Button, F12, TitleBar };
    // The three ways of closing are each tried with both refused entries. All rounds share one
    // database, so each starts from what the one before it saved.
    for (const Way way : {Button, F12, TitleBar}) {
        // The first text is no date at all; the second is an unfinished one, a digit short of the
        // eight in a full date.
        for (const char* typed : {"1399", "2024063"}) {
            SCOPED_TRACE(
                QStringLiteral("way %1, %2").arg(int(way)).arg(QLatin1String(typed)).toStdString());
            const QString before = rowOf(t.conn(), "LAN_CON1").value("P_NEW_1");
            // The percentage goes up by one in every round, so a save can always be seen: it
            // starts at 125, the first round stores 126 and the sixth 131. A fixed value could not
            // tell a save from no save after the first round.
            const QString percent = QString::number(before.toInt() + 1);
            test::Messages messages;
            auto w = openSettings();
            ASSERT_TRUE(w);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
            // The percentage is typed before the bad date, so a close that saved the valid fields
            // and refused only the date would be found out.
            typeInto(w->ui->eP_NEW_1, percent);
            w->unlockClosingDate();
            test::settle();
            // This is the date Esc must bring back. It is 2023-12-31 for the first way of closing;
            // later ways start from the good date stored at the end of the way before.
            const QDate shown = w->ui->dt_Magam->date();
            ASSERT_TRUE(w->ui->dt_Magam->hasFocus());
            test::typeKeys(w->ui->dt_Magam, QString::fromLatin1(typed));
            // The same action is used twice, once with the bad entry in the box and once after
            // Esc, so the date is the only thing that differs between refusal and success.
            auto closeBy = [&] {
                switch (way) {
                    case Button:
                        QTest::mouseClick(w->ui->RzBitBtn1, Qt::LeftButton);
                        break;
                    case F12:
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
                        break;
                    case TitleBar:
                        w->close();
                        break;
                }
                test::settle();
            };
            closeBy();
            EXPECT_TRUE(w->isVisible());
            ASSERT_EQ(messages.shown.size(), 1u);
            const QString told = messages.shown[0].text;
            EXPECT_TRUE(told.startsWith(
                QStringLiteral("[ 날짜 확인 ] 기준일자: 날짜가 올바르지 않습니다: ") +
                QLatin1String(typed)))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("창을 닫지 않았습니다")))
                << told.toStdString();
            // The refused text and the focus both stay, so the clerk can correct the entry instead
            // of typing it again.
            EXPECT_TRUE(w->ui->dt_Magam->hasFocus());
            EXPECT_EQ(w->ui->dt_Magam->text(), QLatin1String(typed));
            // Nothing was saved along with the refused date: the percentage in the database is
            // still the old one.
            EXPECT_EQ(rowOf(t.conn(), "LAN_CON1").value("P_NEW_1"), before);
            // Esc gives the date back; the window stays until closed again.
            QTest::keyClick(w->ui->dt_Magam, Qt::Key_Escape);
            test::settle();
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->ui->dt_Magam->date(), shown);
            closeBy();
            EXPECT_FALSE(w->isVisible());
            // The count is still one, so the second close gave no further message.
            EXPECT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(rowOf(t.conn(), "LAN_CON1").value("P_NEW_1"), percent);
            EXPECT_EQ(settings::closingDate(), shown);
        }
        // A good date typed is saved by the close, without a word.
        test::Messages messages;
        auto w = openSettings();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->unlockClosingDate();
        test::settle();
        // The way is added to the day, giving 25, 26 and 27 February. Each way of closing must
        // therefore store its own date and cannot pass on the one left by the way before.
        const QDate good(2024, 2, 25 + int(way));
        // No Enter follows the digits. The close itself has to take the date still being typed,
        // for example 240225 as 2024-02-25.
        test::typeKeys(w->ui->dt_Magam, good.toString(QStringLiteral("yyMMdd")));
        switch (way) {
            case Button:
                QTest::mouseClick(w->ui->RzBitBtn1, Qt::LeftButton);
                break;
            case F12:
                QTest::keyClick(w->ui->dt_Magam, Qt::Key_F12);
                break;
            case TitleBar:
                w->close();
                break;
        }
        test::settle();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(settings::closingDate(), good);
    }
}

TEST(SettingsWindow, AgentButtonsShowTheAgentsMessageAndWriteNothing) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    signInAdmin();
    writeEncodings(t.conn());
    const auto company = rowOf(t.conn(), "SYSUSER");
    auto w = openSettings();
    for (QPushButton* b : {w->ui->RzBitBtn12, w->ui->RzBitBtn13, w->ui->RzBitBtn14}) {
        // A new recorder for each button keeps front() from finding the message of the button
        // before.
        test::Messages messages;
        b->click();
        ASSERT_FALSE(messages.shown.empty()) << b->text().toStdString();
        EXPECT_EQ(messages.shown.front().text,
                  "오류 : " + platform::agentNotInstalledMessage());
    }
    {
        test::Messages messages;
        w->ui->RzBitBtn6->click();  // no manual in the program folder
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.last().contains("EDI전자세금_사용설명서.ppt"));
    }
    // The row is compared after the close, so both the buttons and the save must leave the
    // company's data alone.
    w->close();
    EXPECT_EQ(rowOf(t.conn(), "SYSUSER"), company);
}

namespace {

// A stand-in for the address window: hands back a fixed choice.
QString g_caption;
// Each entry becomes a property of the dialog under the same name, which is how the chosen row
// reaches the settings window.
QVariantMap g_row;
QString g_search;
// Counting the openings lets the test show that an empty search field opens no dialog at all.
int g_opened = 0;

void registerAddressStandIn() {
    registerWindow("TADDR_New_Fm", [](QWidget* parent, const QVariantMap& args) -> QWidget* {
        ++g_opened;
        g_search = args.value("search").toString();
        auto* d = new QDialog(parent);
        // The dialog may only be accepted once its event loop is running; accepting it while it is
        // being created would be too early to end that loop. The zero timer fires inside the loop.
        // With d as its context, it is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, d, [d] {
            d->setWindowTitle(g_caption);
            // setProperty adds a dynamic property when the class declares none with that name, so
            // a plain QDialog can carry any column.
            for (auto it = g_row.begin(); it != g_row.end(); ++it)
                d->setProperty(it.key().toLatin1().constData(), it.value());
            d->accept();
        });
        return d;
    });
}

}  // namespace

TEST(SettingsWindow, OwnAddressFromTheLookupsChoice) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages messages;
    signInAdmin();
    t.conn().execute("UPDATE SYSUSER SET POSTNO = '00000', SAUPJANGADDRE = '옛주소', SAUPJANGADDRE2 = '옛둘째줄'");
    settings::reload();
    auto w = openSettings();
    // Until the lookup exists the button says so.
    typeInto(w->ui->ePost_Name, "가좌로 19");
    pressKey(w->ui->ePost_Name, Qt::Key_Return);
    EXPECT_TRUE(messages.last().contains("아직 사용할 수 없습니다"));
    registerAddressStandIn();
    const struct {
        // The dialog's title tells which columns hold the choice: K_ADDR_LIST for a road address,
        // K_ADDR_JI_LIST for a lot address, ZCODE and ZADDR for the old form. The last title is
        // none of these, so its row is ignored even though it has a postcode.
        const char* caption;
        QVariantMap row;
        const char* post;
        const char* line1;
        // A road address is split before the parenthesis, with the space kept on both sides: "가좌로
        // 19 " and " (상암동)". Addresses without a parenthesis leave the second line alone. All
        // cases run in one window, so " (상암동)" from the first case is expected to the end.
        const char* line2;
    } cases[] = {
        {"도로명 선택",
         {{"K_POST", "03900"}, {"K_ADDR_LIST", "서울 마포구 가좌로 19 (상암동)"}},
         "03900", "서울 마포구 가좌로 19 ", " (상암동)"},
        {"도로명 선택", {{"K_POST", "03901"}, {"K_ADDR_LIST", "서울 마포구 가좌로 21"}}, "03901",
         "서울 마포구 가좌로 21", " (상암동)"},
        {"지번 도로명 선택", {{"K_POST", "03902"}, {"K_ADDR_JI_LIST", "서울 마포구 상암동 1-2"}},
         "03902", "서울 마포구 상암동 1-2", " (상암동)"},
        {"구주소 선택", {{"ZCODE", "121-270"}, {"ZADDR", "서울 마포구 상암동"}}, "121-270",
         "서울 마포구 상암동", " (상암동)"},
        {"주소록 검색부분", {{"K_POST", "99999"}}, "121-270", "서울 마포구 상암동", " (상암동)"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.caption);
        g_caption = QString::fromUtf8(cs.caption);
        g_row = cs.row;
        w->ePost_NameButtonClick();
        EXPECT_EQ(g_search, "가좌로 19");
        EXPECT_EQ(w->ui->RzDBEdit8->text(), QString::fromUtf8(cs.post));
        EXPECT_EQ(w->ui->RzDBEdit9->text(), QString::fromUtf8(cs.line1));
        EXPECT_EQ(w->ui->RzDBEdit10->text(), QString::fromUtf8(cs.line2));
    }
    w->close();
    // The last case changed nothing, so the close stores the result of the one before it, the
    // old-form address.
    EXPECT_EQ(settings::company("POSTNO"), "121-270");
    EXPECT_EQ(settings::company("SAUPJANGADDRE2"), " (상암동)");
    // An empty search field opens nothing.
    const int opened = g_opened;
    auto again = openSettings();
    again->ui->ePost_Name->clear();
    again->ePost_NameButtonClick();
    EXPECT_EQ(g_opened, opened);
    EXPECT_EQ(messages.last(), "찾고자 하는 도로명주소나 읍/동/면을 입력하십시요.");
    EXPECT_EQ(messages.lastCaption(), "자료입력요망");
}

TEST(DataResetWindow, RefusalsKeepOrCloseTheDialogAndAResetCompletes) {
    configApp();
    test::TestDb t;
    signInAdmin();
    db::Connection& c = t.conn();
    c.execute("INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, ID_MEM) VALUES (1, 'boss', '', '대표', 'No')");
    setUserPassword(c, 1, "bosspw");
    // The signed-in user's row, as the sign-in leaves it.
    db::Dataset& me = *t.dm().dataset("ID_Pass_Query1");
    // The dataset is closed and its parameters are cleared before the SQL is replaced. K has to be
    // set before open(), which runs the query with it.
    me.close();
    me.clearParams();
    me.setSelectSql("SELECT * FROM ID_PASS \nWhere ID_COUNT = :K");
    me.setParam("K", 1);
    me.open();
    // This product is the marker for the whole test: the count must stay 1 through every refusal
    // and become 0 only after the reset at the end.
    c.execute("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME) VALUES (1, '품목')");

    std::unique_ptr<QWidget> w(openWindow("TData_Cho_Form", nullptr, {{"workingDate", "2024-05-10"}}));
    auto* form = qobject_cast<TData_Cho_Form*>(w.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->RzDateTimeEdit1->date(), QDate(2024, 5, 10));
    EXPECT_TRUE(form->RzCheckBox1->isChecked());
    // No kind of reset is chosen at first, so the first click must be refused whatever else is
    // filled in.
    EXPECT_EQ(form->RzRadioGroup1->itemIndex(), -1);
    form->show();
    test::Messages messages;
    // The refusals come in a fixed order: the missing choice, then the missing password, then the
    // wrong one. Each click below supplies just what the previous message asked for.
    form->RzBitBtn1->click();
    EXPECT_EQ(messages.lastCaption(), "선택요구");
    form->RzRadioGroup1->setItemIndex(3);
    form->RzBitBtn1->click();
    EXPECT_EQ(messages.lastCaption(), "비밀번호 입력");
    form->RzEdit1->setText("wrong");
    form->RzBitBtn1->click();
    EXPECT_EQ(messages.lastCaption(), "비밀번호 오류");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM JAEPUM").toInt(), 1);
    // The right password stays in the box from here on, so the later refusals have other causes,
    // and the final reset needs no new typing.
    form->RzEdit1->setText("bosspw");
    // The transactions while an electronic invoice is being sent: refused in
    // the dialog's own words, naming the invoice; it stays open, nothing goes.
    c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, '가나상사')");
    // The slip is marked SENDING with the current time, which makes it an invoice on its way. Its
    // serial number and customer are the ones the refusal has to name.
    c.execute(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, "
        "SAEGUM_PRINT, SAEGUM_CODE_GUBUN, TOP_SG_SERIALNUM, TOP_SG_SEND_STATE, "
        "TOP_SG_SEND_TIME) VALUES (7, 1, 5, '2024-05-02', '1', 18, 'V240502_7', 'SENDING', "
        "CURRENT_TIMESTAMP)");
    form->RzRadioGroup1->setItemIndex(1);
    form->RzBitBtn1->click();
    EXPECT_EQ(messages.lastCaption(), form->windowTitle());
    EXPECT_TRUE(messages.last().startsWith("[ 삭제불가 ]")) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains("일련번호 V240502_7, 거래처 가나상사, 전송중)"))
        << messages.last().toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM PANMAETOP").toInt(), 1);
    {
        // Everything while another PC holds the lock of a sign-in or an
        // update: refused in the dialog's words, it stays open, nothing goes.
        auto other = t.secondConnection();
        // The lock is held by a second connection and released at the end of this block, before
        // the next reset is tried. It is declared after the connection it uses, so it is destroyed
        // first.
        const upgrade::detail::UpgradeLock lock(*other, {});
        form->RzRadioGroup1->setItemIndex(0);
        form->RzBitBtn1->click();
        EXPECT_EQ(messages.lastCaption(), form->windowTitle());
        EXPECT_TRUE(messages.last().startsWith("[ 자료 초기화 불가 ]"))
            << messages.last().toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT = 1").toInt(), 1);
        EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM PANMAETOP").toInt(), 1);
        // A refusal must also take back a wait cursor, or the whole application would keep showing
        // it.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Choice 3 removes the products. The slip still being sent stands in the way of choice 1 but
    // not of this one, so the reset can complete later.
    form->RzRadioGroup1->setItemIndex(3);
    // A refused date typed, then a click on "초기화시작" (which takes the
    // focus): nothing runs on the date the box kept; the box keeps the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto* cutOff = qobject_cast<ui::DateBox*>(form->RzDateTimeEdit1);
    ASSERT_TRUE(cutOff);
    cutOff->setFocus();
    const size_t before = messages.shown.size();
    test::typeKeys(cutOff, QStringLiteral("991231"));
    // A real mouse click is needed because it moves the focus to the button, and that makes the
    // date box judge the typed text. click() presses the button without touching the focus.
    QTest::mouseClick(form->RzBitBtn1, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(messages.shown.size(), before);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(cutOff->hasFocus());
    EXPECT_EQ(cutOff->date(), QDate(2024, 5, 10));
    EXPECT_TRUE(cutOff->hintShown().startsWith(QStringLiteral("날짜가 올바르지 않습니다")));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM JAEPUM").toInt(), 1);
    // This click moves no focus. The choice and the password are still in place, so the reset
    // runs, reports its end and closes the dialog.
    form->RzBitBtn1->click();
    EXPECT_EQ(messages.lastCaption(), "선택완료");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM JAEPUM").toInt(), 0);

    // The same typing, then "닫기[F12]": the dialog closes at once.
    std::unique_ptr<QWidget> again(
        openWindow("TData_Cho_Form", nullptr, {{"workingDate", "2024-05-10"}}));
    auto* second = qobject_cast<TData_Cho_Form*>(again.get());
    ASSERT_TRUE(second);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    second->RzDateTimeEdit1->setFocus();
    const size_t shown = messages.shown.size();
    test::typeKeys(second->RzDateTimeEdit1, QStringLiteral("991231"));
    // The close button takes the focus in the same way as the start button, but a refused date
    // must not keep the user in a dialog that is being abandoned. The box still holds its old date
    // afterwards.
    QTest::mouseClick(second->RzBitBtn5, Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(second->RzDateTimeEdit1->date(), QDate(2024, 5, 10));
    EXPECT_EQ(messages.shown.size(), shown);
}

TEST(ClosingDate, TheStoredDateUnderlinesSlipsInTheCustomerWindow) {
    configApp();
    customers::registerHubWindows();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages messages;
    signInAdmin();
    db::Connection& c = t.conn();
    c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, '가나상사')");
    // The pairs give slip 100 the date 2024-06-30 and slip 101 the date 2024-07-01. They lie on
    // either side of the closing date set below, so the test fixes that the closing date itself
    // counts as closed.
    for (const auto& [key, day] : {std::pair{100, 30}, std::pair{101, 1}})
        c.execute("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                  "PANMAEDATE, PANMAENAME) VALUES (?, 1, 3, '수 금', ?, '거래')",
                  {key, QDateTime(QDate(2024, day == 30 ? 6 : 7, day), QTime(0, 0))});
    {
        auto w = openSettings();
        // F5 confirms the password dialog here, sent to the dialog itself rather than to the
        // password box.
        test::whenModal<TPass_ADM_Fm>([](TPass_ADM_Fm* d) {
            d->RzEdit1->setText("52149016");
            pressKey(d, Qt::Key_F5);
        });
        w->ui->RzBitBtn7->click();
        ASSERT_TRUE(w->ui->dt_Magam->isEnabled());
        w->ui->dt_Magam->setDate(QDate(2024, 6, 30));
        // The close stores the date, and the block ends before the customer window is opened, so
        // that window works with the stored value.
        w->close();
    }
    std::unique_ptr<customers::TMain_GoGaek_Form> hub(qobject_cast<customers::TMain_GoGaek_Form*>(
        openWindow("Main_GoGaek_Form", nullptr, {{"mode", "Main_JunPu_Form"}})));
    ASSERT_TRUE(hub);
    // The customer has to be the current row before the button handler runs, as it lists the slips
    // of that customer in PanTop_Query1.
    t.dm().dataset("Go_Query1")->locate("GOGAEKCOUNT", 1);
    hub->RzBitBtn22_1Click();
    db::Dataset& top = *t.dm().dataset("PanTop_Query1");
    // The row is found by its key, so the order of the list does not matter. getCellParams changes
    // the font passed to it, and a new font is not underlined. A slip that is not listed fails the
    // test outright; returning false alone would look like the right answer for slip 101.
    auto underlined = [&](int key) {
        for (int r = 0; r < top.rowCount(); ++r)
            if (top.valueAt(r, top.fieldIndex("PANMAE_TOP_COUNT")).toInt() == key) {
                QColor colour;
                QFont font;
                hub->TOP_dbgd_1->getCellParams(r, "PANMAENAME", colour, font);
                return font.underline();
            }
        ADD_FAILURE() << "slip " << key << " not listed";
        return false;
    };
    EXPECT_TRUE(underlined(100));
    EXPECT_FALSE(underlined(101));
}

TEST(SettingsWindow, RecalculationButtons) {
    configApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages messages;
    signInAdmin();
    db::Connection& c = t.conn();
    // The purchase price of 1000 is the basis of both calculations below. The selling price of 5
    // is far from the expected result, so a price that was not recalculated cannot pass.
    c.execute("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAE_STOP, MAEIBDANGA, MAECHULDANGA) "
              "VALUES (1, '볼트', 'M8', '사용', 1000, 5)");
    c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, '가나상사')");
    c.execute("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, PANMAEPAY) "
              "VALUES (10, 1, 5, '2024-02-01', 1500)");
    c.execute("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, SAEBU_GIBUN_NAME, S_JAEPUM_NAME, "
              "S_GUGAEK, SURANG, DANGA, PANMAEPAY) VALUES (100, 10, '매출', '볼트', 'M8', 1, 1500, 1500)");
    auto w = openSettings();
    w->show();
    // Prices: the window's percentages, unit and direction, after the question.
    for (QLineEdit* e : {w->ui->eP_NEW_1, w->ui->eP_NEW_2, w->ui->eP_NEW_3, w->ui->eP_NEW_4, w->ui->eP_NEW_5})
        e->setText("0");
    // With the other percentages at 0, only this one counts: 1000 at 123 percent is 1230, and
    // rounding down to the unit of 100 gives 1200.
    w->ui->eP_NEW_1->setText("123");
    w->ui->cb_Pay->setCurrentIndex(1);    // 100
    w->ui->cb_Gubun->setCurrentIndex(1);  // down
    w->ui->bt_JP->click();
    // The first message is the question, which the recorder answers with Yes; the last one reports
    // the end of the run.
    EXPECT_EQ(messages.shown.front().text.left(7), "[단가재적용]");
    EXPECT_EQ(messages.shown.front().caption, "단가변경");
    EXPECT_EQ(messages.questionIcons, std::vector<ui::Icon>{ui::Icon::Warning});
    EXPECT_EQ(messages.last(), "상품 자료정리 완료했습니다.");
    EXPECT_DOUBLE_EQ(c.scalar("SELECT MAECHULDANGA FROM JAEPUM").toDouble(), 1200);
    // Profit: the rule of the window, then the window closes and saves.
    w->ui->RadioGroup_Sun_1->setChecked(true);
    // The slip of 2024-02-01 lies after this date, so the recalculation covers it.
    w->ui->dt_Sun->setDate(QDate(2024, 1, 1));
    w->ui->bt_Sun->click();
    EXPECT_TRUE(messages.last().startsWith("*----------- 재계산 완료했습니다. -----------*\r"));
    // The test does not close the window itself. The profit button does, and the option and date
    // checked below were saved by that close.
    EXPECT_FALSE(w->isVisible());
    // One piece was sold at 1500 and its purchase price is 1000, which leaves a profit of 500.
    EXPECT_DOUBLE_EQ(c.scalar("SELECT J_MAEIB_DANGA_SUN FROM PANMAE").toDouble(), 500);
    EXPECT_EQ(settings::option("P_SUN_CHECK"), "2");
    EXPECT_EQ(IniFile(configIni()).readString("환경_순이익", "일자"), "2024-01-01");
}
