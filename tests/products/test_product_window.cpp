// The product window driven headless inside the main window on a real
// database: opening, the list statement, footer, quick search, rights, delete,
// prints and export refusals.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowregistry.h"
#include "products/windows/productwindow.h"
#include "products/windows/registerproducts.h"
#include "support/testdb.h"
#include "support/timing.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::products;
using vimbo::test::WhenModal;

namespace {

// Drives the product window through a real main window and checks what the user would see: listed
// rows, footer texts, messages and printed pages. A test signs in, which sets the date, rights and
// start screen, then opens the window and works its buttons and edits. Rows are read from the
// Jae_Q1 dataset of the data module, which stays usable after the window closes, while messages
// and questions are caught by the recorder. Modal windows block the call that opens them, so their
// handler has to be set up beforehand. Closed windows are deleted later, so deferred deletions are
// flushed before their globals are checked.
QString u(const char* s) { return QString::fromUtf8(s); }

void ensureApp() { test::ensureApp("products_window"); }
using test::key;

// Sends one key event per UTF-16 unit, so the edit sees typing and not a changed text. A Hangul
// syllable is one unit and arrives whole; a character outside the basic plane would be split in
// two.
void type(QLineEdit* w, const QString& text) {
    w->setFocus();
    for (QChar c : text) key(w, Qt::Key_unknown, QString(c));
}

// Waits while events keep running, so timers can fire during the wait. A plain sleep would hold
// them back and prove nothing about a delayed search.
void pause(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Takes the date from the database server, so that the working date agrees with it even when the
// test machine's clock does not. RDB$DATABASE has exactly one row, which makes it fit for
// selecting an expression.
QString serverDate(db::Connection& c) {
    return c.scalar(QStringLiteral("SELECT CAST('NOW' AS DATE) FROM RDB$DATABASE"))
        .toDateTime()
        .date()
        .toString(QStringLiteral("yyyy-MM-dd"));
}

// Reads the printed text back with the pdftotext program, where the final dash sends the text to
// standard output. If the program is missing or fails, the result is empty, so a check that some
// text is absent needs another that expected text is present.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ProductWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        registerProductWindows();
        QDir().mkpath(ProgramFolder::sub(QStringLiteral("Report_V")));
        // Puts the report layouts where the program looks for them. QFile::copy does not
        // overwrite, so a layout copied by an earlier test stays and the copy just returns false.
        for (const QString& f : QDir(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V"))
                                    .entryList({QStringLiteral("R_제품*.fr3")}))
            QFile::copy(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V/") + f,
                        ProgramFolder::sub(QStringLiteral("Report_V")) + f);
        // Starting values that later tests rely on and override: GG_JP_SEARCH_N at 0 keeps typing
        // from starting a search, and P_JUNPU_JP_AUTO at 1 makes the list filter start at its
        // first entry.
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
        settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 0);
        settings::setLanCon1(QStringLiteral("P_JUNPU_JP_AUTO"), QStringLiteral("1"));
    }
    // Closes the embedded window and carries out its pending deletion while the main window and
    // database still exist. Those are members and go after this method.
    void TearDown() override {
        mf.SubForm_Close_Button1Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Brings the main window to the state after a sign-in. All nine rights are granted, so a
    // refusal in a test comes from the administrator flag or the product's owner and not from a
    // missing right.
    void signIn(bool admin, const QString& startScreen = QStringLiteral("2")) {
        // Must be set before a test uses today in a product row, so such rows are added after
        // signing in.
        today = serverDate(db.conn());
        mf.setWorkingDate(today);
        mf.setUserName(u("김직원"));
        mf.setAdministrator(admin);
        // The flag is kept in two places, the main window and the session, and both have to agree.
        session().administrator = admin;
        for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
        mf.finishSignIn();
        // The start screen has to be in the file before the timer handler runs, since that handler
        // acts on it. With 4 it opens the product window; the other tests use 2 and open it
        // themselves.
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), startScreen);
        // Calls the handler directly, so the test does not wait for a timer.
        mf.Form_StartForm_Timer1Timer();
    }

    // Adds a product straight to the table, without the window noticing: it appears at the next
    // load. The columns in more must not repeat the fixed ones, since SQL does not accept a column
    // named twice in an insert.
    void addProduct(int key, const QString& name, int category, const QString& inUse,
                    double stock = 0, const QVariantMap& more = {}) {
        QStringList cols{QStringLiteral("JAEPUMCOUNT"), QStringLiteral("JAEPUMNAME"),
                         QStringLiteral("GUGAEK"),      QStringLiteral("JAEGUBUNK1"),
                         QStringLiteral("JAEGUBUNK1_S"), QStringLiteral("JAE_STOP"),
                         QStringLiteral("HEUNJAEGO"),   QStringLiteral("JAEGOJASAN")};
        // The stock value is derived as a hundred times the stock, so 6 pieces give 600.
        db::Params p{key,    name,          QStringLiteral("."), category,
                     u("분류%1").arg(category), inUse, stock, stock * 100};
        QStringList marks(cols.size(), QStringLiteral("?"));
        for (auto it = more.begin(); it != more.end(); ++it) {
            cols << it.key();
            marks << QStringLiteral("?");
            p << it.value();
        }
        db.conn().execute(QStringLiteral("INSERT INTO JAEPUM (%1) VALUES (%2)")
                              .arg(cols.join(','), marks.join(',')),
                          p);
    }

    // Calls the click handler itself, so it works without regard to whether the button is enabled.
    // The name check does not stop the test and the returned global may be null, which is why
    // callers assert it before use.
    TMain_JaePum_Form* open() {
        mf.RzBitBtn7Click();
        EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JaePum_Form"));
        return Main_JaePum_Form;
    }

    // Keys in the dataset's current row order, so a comparison covers sorting as well as
    // filtering.
    QList<int> listed() {
        QList<int> out;
        db::Dataset& d = jae();
        const int c = d.fieldIndex(QStringLiteral("JAEPUMCOUNT"));
        for (int r = 0; r < d.rowCount(); ++r) out << d.valueAt(r, c).toInt();
        return out;
    }

    // Looks the dataset up by name and dereferences it at once, so the name must exist in the data
    // module.
    db::Dataset& jae() { return *db.dm().dataset(QStringLiteral("Jae_Q1")); }
    int products() { return db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM")).toInt(); }

    // Exists for its side effect. Members are built in the order they are declared, and a widget
    // cannot be created without an application, so this line has to stay above the main window.
    bool app_ = (ensureApp(), true);
    test::TestDb db;
    // Stands in for the user: it keeps message texts and question titles, and answers questions
    // with its answer field.
    test::MessageRecorder rec;
    TMain_Form mf;
    QString today;
};

}  // namespace

TEST_F(ProductWindow, GreyUntilRegisteredThenOpensEmbeddedWithThePanelClosed) {
    signIn(true);
    // The registry is shared by the program, so the window is taken out here and put back below.
    // The buttons follow after refreshAvailability is called.
    unregisterWindow(QStringLiteral("Main_JaePum_Form"));
    mf.refreshAvailability();
    EXPECT_FALSE(mf.actionNamed(QStringLiteral("N21"))->isEnabled());
    EXPECT_FALSE(mf.buttonNamed(QStringLiteral("RzBitBtn7"))->isEnabled());
    EXPECT_EQ(mf.buttonNamed(QStringLiteral("RzBitBtn7"))->toolTip(), TMain_Form::kNotAvailable);
    registerProductWindows();
    mf.refreshAvailability();
    EXPECT_TRUE(mf.actionNamed(QStringLiteral("N21"))->isEnabled());
    // A click on a disabled button does nothing, so the test stops here instead of failing later
    // on a null window.
    ASSERT_TRUE(mf.buttonNamed(QStringLiteral("RzBitBtn7"))->isEnabled());

    addProduct(1, u("나사"), 1, u("사용"), 3);
    mf.show();
    mf.activateWindow();
    // A widget reports keyboard focus only in the active window, which the F9 check below depends
    // on.
    QApplication::setActiveWindow(&mf);
    mf.buttonNamed(QStringLiteral("RzBitBtn7"))->click();
    TMain_JaePum_Form* w = Main_JaePum_Form;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(mf.subScreen(), w);
    // The content panel is moved out of the form into the main window. That is why labels are
    // looked up below the panel and not below the form.
    EXPECT_NE(w->SUB_RzPanel1->parentWidget(), w);  // shown in the main window
    EXPECT_EQ(w->RzSizePanel2->width(), TMain_JaePum_Form::kCollapsed);
    EXPECT_EQ(w->L_Count->text(), u(" 1 건"));
    // Commands whose windows are not built are grey with the notice.
    EXPECT_TRUE(w->RzBitBtn9->isEnabled());  // the stock tools are there
    EXPECT_TRUE(w->bt_Move->isEnabled());
    EXPECT_TRUE(w->bt_Move->isVisibleTo(w->SUB_RzPanel1));  // several warehouses

    // F9 from the main window focuses the search; the detail panel opens and
    // closes, the stored value saying "1" closed.
    w->RzBitBtn26->setFocus();
    // Focus was put on a button just before, so finding it in the search edit is the work of this
    // key.
    EXPECT_TRUE(mf.FormKeyDown(Qt::Key_F9, Qt::NoModifier));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->JaePum_RzEdit1->hasFocus());
    w->RzBitBtn44->click();
    EXPECT_EQ(w->RzSizePanel2->width(), TMain_JaePum_Form::kDetailWidth);
    EXPECT_FALSE(settings::pc::productDetailsClosed());
    EXPECT_EQ(w->SUB_RzPanel1->findChild<QLabel*>(QStringLiteral("v_JAEPUMNAME"))->text(), u("나사"));
    EXPECT_EQ(w->SUB_RzPanel1->findChild<QLabel*>(QStringLiteral("k_HEUNJAEGO"))->text(), u("전체재고"));
    w->RzBitBtn48->click();
    EXPECT_TRUE(settings::pc::productDetailsClosed());

    // A stock label refuses the caption editor.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // Sends the double click straight to the label. sendEvent does not take ownership, so the
    // event can live on the stack.
    QApplication::sendEvent(w->SUB_RzPanel1->findChild<QLabel*>(QStringLiteral("k_ANJUNGJAEGO")), &dbl);
    EXPECT_EQ(rec.messages.value(0), u("[ 변경불가 ] 재고부분은 캡션을 변경할수 없습니다..."));

    // Closing by the window's button writes the order.
    w->JP_Sort_ComboBox->setCurrentIndex(1);
    w->RzBitBtn3->click();
    QCoreApplication::processEvents();
    // processEvents alone does not carry out a deferred delete, and the global becomes null when
    // the window is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Main_JaePum_Form, nullptr);
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
    EXPECT_EQ(IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CON.ini"))
                  .readString(u("상품관리"), u("정렬순서")),
              QStringLiteral("1"));
    // The next window starts in that order.
    EXPECT_EQ(open()->JP_Sort_ComboBox->currentIndex(), 1);
}

TEST_F(ProductWindow, StartScreenFourOpensItAndN21WithAnUntouchedFormAddsNothing) {
    addProduct(1, u("나사"), 1, u("사용"));
    // With start screen 4 signing in already opens the window, so the product has to be in the
    // table before this line.
    signIn(true, QStringLiteral("4"));
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JaePum_Form"));
    ASSERT_NE(Main_JaePum_Form, nullptr);
    mf.SubForm_Close_Button1Click();

    // Closes the entry form with F12 and no input. It is armed first because N21Click does not
    // return while the form is open.
    WhenModal closeUntouched([](QWidget* form) { key(form, Qt::Key_F12); });
    mf.N21Click();
    EXPECT_TRUE(closeUntouched.fired);
    EXPECT_EQ(products(), 1);
    EXPECT_FALSE(jae().editing());
    // The next move in the list posts nothing either.
    jae().last();
    // Moving in a dataset posts a pending record, so a leftover blank insert would raise the count
    // to 2 here.
    jae().first();
    EXPECT_EQ(products(), 1);
}

TEST_F(ProductWindow, FilterAndOrderGiveTheListAndReloadAndWalkAgree) {
    // Product 2 is the stopped one, and entry order differs from name order: by name the keys run
    // 5, 4, 1, 3, 2. A wrong filter or sort therefore changes the expected list.
    addProduct(1, u("나사"), 2, u("사용"), 2);
    addProduct(2, u("볼트"), 1, u("중지"), 5);
    addProduct(3, u("너트"), 1, u("사용"), 7);
    addProduct(4, u("가위"), 2, u("사용"), 11);
    addProduct(5, u("A4 복사지"), 2, u("사용"), 1);
    signIn(true);
    // "이름순" orders by name as the pickers do (A4 before 가위, whatever the
    // category); "입력순" by entry.
    const struct {
        // Filter 0 lists products in use, 1 the stopped ones and 2 both. Order 0 is by name and 1
        // by entry.
        int filter, order;
        QList<int> keys;
    } cases[] = {{0, 0, {5, 4, 1, 3}}, {0, 1, {1, 3, 4, 5}},       {1, 0, {2}},
                 {1, 1, {2}},          {2, 0, {5, 4, 1, 3, 2}}, {2, 1, {1, 2, 3, 4, 5}}};
    TMain_JaePum_Form* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->JP_GuBun_ComboBox->currentIndex(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter << "/" << c.order);
        w->JP_GuBun_ComboBox->setCurrentIndex(c.filter);
        w->JP_Sort_ComboBox->setCurrentIndex(c.order);
        // A combo box set to the index it already has sends no change signal, as in the first
        // case, so the list is reloaded explicitly.
        w->RzBitBtn26_1Click();
        EXPECT_EQ(listed(), c.keys);
        // Copies the footer as the reload left it. Hap_Button1Click then fills the same three
        // panels again, and both ways must give the same texts.
        const QStringList reload{w->L_Count->text(), w->L_Stock->text(), w->L_Value->text()};
        w->Hap_Button1Click();
        EXPECT_EQ((QStringList{w->L_Count->text(), w->L_Stock->text(), w->L_Value->text()}),
                  reload);
        EXPECT_EQ(w->L_Count->text(), u(" %1 건").arg(c.keys.size()));
    }
    // Repeated categories are blanked in the grid.
    w->JP_GuBun_ComboBox->setCurrentIndex(2);
    w->JP_Sort_ComboBox->setCurrentIndex(0);
    // These are inputs that getCellText may change in place, not the categories of the rows. In
    // name order rows 0 and 1 are products 5 and 4, both of category 2, so the first text is left
    // alone and the second is emptied as a repeat.
    QString first = u("분류1"), second = u("분류1");
    w->JP_DB_1->getCellText(0, QStringLiteral("JAEGUBUNK1_S"), first);
    w->JP_DB_1->getCellText(1, QStringLiteral("JAEGUBUNK1_S"), second);
    EXPECT_EQ(first, u("분류1"));
    EXPECT_TRUE(second.isEmpty());

    // Products not found on slips are registered: the filter starts on all.
    mf.SubForm_Close_Button1Click();
    // Changed while the window is closed, because the starting filter is chosen when it opens.
    settings::setLanCon1(QStringLiteral("P_JUNPU_JP_AUTO"), QStringLiteral("2"));
    w = open();
    EXPECT_EQ(w->JP_GuBun_ComboBox->currentIndex(), 2);
    EXPECT_EQ(listed().size(), 5);
}

TEST_F(ProductWindow, QuickSearch) {
    addProduct(1, u("새우깡"), 1, u("사용"));
    addProduct(2, u("ABC볼트"), 1, u("사용"));
    addProduct(3, u("똠양꿍"), 1, u("사용"));
    addProduct(4, u("나사"), 1, u("사용"), 0, {{QStringLiteral("JAEPUMCODE"), u("880123")}});
    addProduct(5, u("너트"), 1, u("사용"), 0, {{QStringLiteral("COLOR"), u("P-77x")}});
    // Thirty products share the beginning typed later, five more than the 25 rows that search as
    // you type may show.
    for (int n = 0; n < 30; ++n) addProduct(100 + n, u("가나다라%1").arg(n), 1, u("사용"));
    signIn(true);
    TMain_JaePum_Form* w = open();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* typed;
        // The cases match in the middle of a name, in another letter case, on an extended
        // syllable, on the code and on part of the COLOR text P-77x. Each names one product, so an
        // extra hit fails too.
        QList<int> keys;
    } cases[] = {{"우깡", {1}}, {"abc", {2}}, {"똠", {3}}, {"880123", {4}}, {"p-77", {5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w->JaePum_RzEdit1->setText(u(c.typed));
        key(w->JaePum_RzEdit1, Qt::Key_Return);
        EXPECT_EQ(listed(), c.keys);
        // A search by Enter empties the edit, ready for the next one; the search as you type below
        // keeps the text.
        EXPECT_TRUE(w->JaePum_RzEdit1->text().isEmpty());
    }
    EXPECT_TRUE(rec.messages.isEmpty());
    w->JaePum_RzEdit1->setText(u("없는제품"));
    w->JaePum_SearchButton->click();
    EXPECT_EQ(rec.messages, QStringList{u("[ 자료없음 ] 찾고자 하는 제품/상품이 없습니다.")});
    EXPECT_TRUE(w->JaePum_RzEdit1->text().isEmpty());
    EXPECT_EQ(w->L_Count->text(), u(" 0 건"));

    // Search as you type: three syllables search after the pause, at most 25
    // rows and the text kept; one syllable does not search.
    settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 1);
    w->RzBitBtn26Click();
    // The count is taken after the button's work and not from the failed search above, which left
    // 0 rows. One typed syllable must leave it as it is.
    const int all = jae().rowCount();
    w->JaePum_RzEdit1->clear();
    type(w->JaePum_RzEdit1, u("가"));
    pause(80);
    EXPECT_EQ(jae().rowCount(), all);
    type(w->JaePum_RzEdit1, u("나다"));
    auto* pending = w->findChild<QTimer*>(QStringLiteral("JP_Time"));
    ASSERT_TRUE(pending);
    // Waits for the timer itself and not a fixed time, so a slow machine does not fail the test.
    // If the timer had not been started this would pass at once, and the row count below would
    // give it away.
    ASSERT_TRUE(test::pumpUntil([&] { return !pending->isActive(); }));
    EXPECT_EQ(jae().rowCount(), 25);
    EXPECT_EQ(w->JaePum_RzEdit1->text(), u("가나다"));
    EXPECT_EQ(w->L_Count->text(), u(" 25 건"));
    // Down moves into the list, Up on the first row comes back.
    jae().first();
    key(w->JaePum_RzEdit1, Qt::Key_Down);
    // recNo counts from 1, so Down from the edit enters the list without stepping past the first
    // row.
    EXPECT_EQ(jae().recNo(), 1);
}

TEST_F(ProductWindow, OnlyTheAdministratorChangesAndDeletes) {
    signIn(false);
    // Product 1 belongs to the signed-in user and is dated today, so it passes the check on owner
    // and day and meets the administrator check. Product 2 belongs to someone else and is stopped
    // at the first check, which shows the order of the two.
    addProduct(1, u("내제품"), 1, u("사용"), 0,
               {{QStringLiteral("LOGIN_NAME"), u("김직원")}, {QStringLiteral("JAEPUMDATE"), today}});
    addProduct(2, u("남의제품"), 1, u("사용"), 0, {{QStringLiteral("LOGIN_NAME"), u("박과장")}});
    TMain_JaePum_Form* w = open();
    ASSERT_NE(w, nullptr);
    // The placeholder takes the word for change or delete, so one text serves both buttons.
    const QString second = u("[자료접근 권한없음]\r상품(제품)자료는 %1할수 없습니다..\r\r전산 담당자에게 "
                             "연락하시기 바랍니다.");
    const QString first = u("[ 자료접근 권한없음 ] 입력한 사용자만 자료접근이 가능하며 익일이 지난경우 "
                            "수정,삭제는 불가능합니다...");
    const struct {
        int key;
        QPushButton* button;
        QString message;
    } cases[] = {{1, w->RzBitBtn17, second.arg(u("수정"))},
                 {1, w->RzBitBtn47, second.arg(u("삭제"))},
                 {2, w->RzBitBtn17, first},
                 {2, w->RzBitBtn47, first}};
    for (const auto& c : cases) {
        // Cleared for each case, so that the comparison below proves exactly one message per
        // click.
        rec.messages.clear();
        ASSERT_TRUE(jae().locate(QStringLiteral("JAEPUMCOUNT"), c.key));
        c.button->click();
        EXPECT_EQ(rec.messages, QStringList{c.message}) << c.key;
    }
    EXPECT_EQ(products(), 2);
}

TEST_F(ProductWindow, DeleteRefusedWithLinesUnderTwoAndKeepsCopiesUnderOne) {
    signIn(true);
    addProduct(1, u("나사"), 1, u("사용"), 4);
    addProduct(2, u("볼트"), 1, u("사용"), 6);
    // A slip line that refers to product 1 and carries its own copy of the name. The reference
    // blocks deletion under setting 2, and the copy has to survive it under setting 1.
    db.conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME, "
                                     "S_GUGAEK) VALUES (1, 1, ?, '.')"),
                      {u("나사")});
    settings::setLanCon1(QStringLiteral("P_SURANG_GUBUN"), QStringLiteral("2"));
    TMain_JaePum_Form* w = open();
    ASSERT_NE(w, nullptr);
    w->JP_Sort_ComboBox->setCurrentIndex(1);
    ASSERT_TRUE(jae().locate(QStringLiteral("JAEPUMCOUNT"), 1));
    w->RzBitBtn47->click();
    EXPECT_EQ(rec.messages.value(0),
              u("[ 자료삭제불가 ] 판매구매전표에 입력한 자료입니다.\r\r전표자료를 삭제후, "
                "제품(상품)을 삭제할수 있습니다..."));
    EXPECT_EQ(products(), 2);

    // Switched with the window still open, and the next click already obeys it, so the setting is
    // read at the time of deleting.
    settings::setLanCon1(QStringLiteral("P_SURANG_GUBUN"), QStringLiteral("1"));
    rec.messages.clear();
    // The first try declines the question and must change nothing; the second accepts.
    rec.answer = false;
    w->RzBitBtn47->click();
    EXPECT_EQ(rec.questionTitles, QStringList{u("삭제확인")});
    EXPECT_EQ(products(), 2);
    rec.answer = true;
    w->RzBitBtn47->click();
    EXPECT_EQ(products(), 1);
    EXPECT_EQ(db.conn().scalar(QStringLiteral("SELECT S_JAEPUM_NAME FROM PANMAE")).toString(),
              u("나사"));
    // After the deletion the list stands on the product that is left, and the footer drops from 10
    // pieces to 6.
    EXPECT_EQ(jae().integer(QStringLiteral("JAEPUMCOUNT")), 2);
    EXPECT_EQ(w->L_Count->text(), u(" 1 건"));
    EXPECT_EQ(w->L_Stock->text(), u(" 6 "));
    // The last product: every footer panel shows 0.
    w->RzBitBtn47->click();
    // The recorder still answers yes, so the second deletion needs no further setup.
    EXPECT_EQ(products(), 0);
    EXPECT_EQ((QStringList{w->L_Count->text(), w->L_Stock->text(), w->L_Value->text()}),
              (QStringList{u(" 0 건"), u(" 0 "), u(" 0 ")}));
    // Change, delete, print and export on the empty list say so.
    rec.messages.clear();
    w->RzBitBtn17->click();
    w->RzBitBtn47->click();
    w->RzBitBtn5->click();
    w->printList(101);
    EXPECT_EQ(rec.messages,
              (QStringList{u("[ 자료없음 ] 자료가 없는 상태에서는 수정할수 없습니다.."),
                           u("[ 자료없음 ] 자료가 없는 상태에서는 삭제할수 없습니다.."),
                           u("[ 자료없음 ] 자료가 없습니다..."),
                           u("[ 자료없음 ] 출력하고자 하는 자료가 없습니다..")}));
}

TEST_F(ProductWindow, PrintsTheListsAsShown) {
    signIn(true);
    addProduct(1, u("나사못"), 1, u("사용"), 0);
    addProduct(2, u("볼트못"), 1, u("사용"), 0);
    TMain_JaePum_Form* w = open();
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    // Prints one list and returns its text. The handler runs inside printList while the preview is
    // open, exports the shown report to a PDF named after the tag, and reads that file.
    auto print = [&](int tag) {
        QString text;
        WhenModal grab([&](QWidget* m) {
            auto* preview = qobject_cast<preview::TMain_Print_Form*>(m);
            if (preview) {
                const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(tag));
                if (report::exportPdf(preview->shownReport(), pdf)) text = pdfText(pdf);
            }
            // Closes whatever modal window came up, even one that is not the preview, since
            // printList would otherwise not return. The text is then empty.
            m->close();
        });
        w->printList(tag);
        EXPECT_TRUE(grab.fired) << tag;
        return text;
    };
    // Every stock is 0: the current-stock list is empty, the full list is not.
    const QString empty = print(104);
    // Checked before the absence of a product below, because an export that failed would also
    // contain no product.
    EXPECT_TRUE(empty.contains(u("재고현황"))) << empty.toStdString();
    EXPECT_FALSE(empty.contains(u("나사못")));
    const QString full = print(101);
    EXPECT_TRUE(full.contains(u("나사못")) && full.contains(u("볼트못"))) << full.toStdString();
    // In the order shown: a title click sorts the loaded rows.
    w->JP_DB_1->sortLocally(w->JP_DB_1->columnOf(QStringLiteral("JAEPUMNAME")),
                            Qt::DescendingOrder);
    // Descending by name puts 볼트못 before 나사못, the reverse of their entry order, so the print has
    // to follow the rows on screen.
    const QString sorted = print(103);
    EXPECT_LT(sorted.indexOf(u("볼트못")), sorted.indexOf(u("나사못")));
    EXPECT_EQ(jae().rowCount(), 2);  // the list is not filtered afterwards
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
}
