// The slip line lists on a real database: the period's ends, kind, customer
// and text filters, the product's lines by name and size, the product pick
// with lower-case Latin and extended syllables, the remembered exact-name
// box, the jump to a slip, and what a user who is not the administrator sees.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/test_stock_rows.h"
#include "customers/hubqueries.h"
#include "customers/hub/mainhubform.h"
#include "ledgers/linelists.h"
#include "ledgers/windows/registerledgers.h"
#include "ledgers/windows/saebulistforms.h"
#include "products/windows/productdialogs.h"
#include "products/windows/productpickers.h"
#include "sales/sale_fixture.h"

namespace vimbo::test {
namespace {

using ledgers::TPanMae_SaeBuList_2_Form;
using ledgers::TPanMae_SaeBuList_Form;

// Fixture with two slips, one each for customers 1 and 3, and five lines placed around the ends of
// days. The filter tests compare the listed keys with these rows, so a changed date, name or size
// here alters many expected lists.
class LineLists : public SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        ledgers::registerLedgerWindows();
        h.addCustomer(3, QStringLiteral("다라상회"));
        h.addSlip(10, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 9));
        h.addSlip(11, 3, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        // The tests compare complete key lists, so no line other than the five below may exist.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        // key, slip, customer, date, kind, name, size, material, remark, code
        line(1, 10, 1, QDateTime(QDate(2024, 5, 9), QTime(23, 0)), "매출", "사과", "대", "", "", "");
        line(2, 11, 3, QDateTime(QDate(2024, 5, 10), QTime(0, 0)), "매출", "사과", "소", "M-1", "", "");
        // A period ending on 10 May must still hold this evening line, which a comparison with
        // that day's midnight would lose. Its name contains "사과" without being equal to it, which
        // separates the search by part from the exact one.
        line(3, 11, 3, QDateTime(QDate(2024, 5, 10), QTime(18, 30)), "반입", "청사과", "대", "", "급송", "");
        // The first moment after 10 May, so it tests the end of a one-day period from the other
        // side. Only this line has a code.
        line(4, 11, 3, QDateTime(QDate(2024, 5, 11), QTime(0, 0)), "매입", "배", "대", "", "", "B-77");
        // On the working date: inside the current month, but outside the period of 9 to 11 May
        // used by the filter cases.
        line(5, 10, 1, QDateTime(QDate(2024, 5, 20), QTime(0, 0)), "매출", "사과", "대", "", "", "");
    }
    // Inserts one line straight into the table, without the sale windows. No check is made that
    // the slip or customer exists, which the jump test uses to create broken references.
    void line(int key, int slip, int customer, const QDateTime& date, const char* kind,
              const char* name, const char* spec, const char* material, const char* remark,
              const char* code) {
        stocktest::insertRow(h.conn(), "PANMAE",
                             {{"PANMAE_COUNT", key},
                              {"PANMAE_TOP_COUNT", slip},
                              {"PANMAE_NO", key},
                              {"SAE_GO_COUNT", customer},
                              {"PANMAEDATE", date},
                              {"SAEBU_GIBUN_NAME", QString::fromUtf8(kind)},
                              {"S_JAEPUM_NAME", QString::fromUtf8(name)},
                              {"S_GUGAEK", QString::fromUtf8(spec)},
                              {"S_COLOR", QString::fromUtf8(material)},
                              {"S_BIGO", QString::fromUtf8(remark)},
                              {"S_JAEPUMCODE", QString::fromUtf8(code)},
                              {"SURANG", 1.0}});
    }
    // Returns the keys of the listed rows. Lists are compared in order, so the expectations cover
    // the sorting as well as the selection.
    static QList<int> keys(const ledgers::SaeBuListBase& w) {
        return HubDb::keys(*w.SaeBu_List_Q, "PANMAE_COUNT");
    }
    // A member, so it is in place before SetUp() and gathers messages over the whole test. Checks
    // by index therefore count from the start of the test.
    MessageRecorder rec;
};

// A period's lines come through the date index, already in the list's order:
// lines outside the period are never read.
TEST_F(LineLists, APeriodReadsOnlyItsOwnLines) {
    // Adds 3000 lines on the server in one statement, with keys 1001 to 4000. MOD(:I, 100) adds 0
    // to 99 days to 1 January 2024, so the latest falls on 9 April and none lies in May.
    h.conn().execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, SAE_GO_COUNT, PANMAEDATE, "
        "SAEBU_GIBUN_NAME, S_JAEPUM_NAME) VALUES (:I + 1000, 10, :I, 1, "
        "CAST('2024-01-01' AS TIMESTAMP) + MOD(:I, 100), '매출', '배'); I = I + 1; END END"));
    // Reads the connection's running count of rows fetched by table scan. Firebird keeps its
    // monitoring tables fixed within a transaction, so each reading begins a new one; in a shared
    // transaction the second number would equal the first.
    auto sequentialReads = [this] {
        db::TxOptions o;
        o.readOnly = true;
        auto tr = h.conn().begin(o);
        const qint64 n =
            h.conn()
                .scalar(QStringLiteral("SELECT R.MON$RECORD_SEQ_READS FROM MON$ATTACHMENTS A "
                                       "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID "
                                       "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
                        {}, tr.get())
                .toLongLong();
        tr->commit();
        return n;
    };
    TPanMae_SaeBuList_Form w;
    w.DateEdit1->setDate(QDate(2024, 5, 1));
    w.DateEdit2->setDate(QDate(2024, 5, 31));
    // The counter never starts again at zero, so only the difference around the search says
    // anything.
    const qint64 before = sequentialReads();
    w.RzBitBtn50Click();
    // Scanning the line table once would add at least 3005 reads. The limit of 500 leaves room for
    // small tables and for the measuring itself.
    EXPECT_LT(sequentialReads() - before, 500);
    EXPECT_EQ(keys(w), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(LineLists, FirstWindowFilters) {
    // Chosen before the window opens, for the last case below. The window nevertheless starts with
    // all customers.
    h.chooseCustomer(3);
    // Dates handed over by the opener make the window search at once: the keys are checked below
    // without a click on the search button.
    std::unique_ptr<QWidget> opened(
        openWindow(QStringLiteral("TPanMae_SaeBuList_Form"), nullptr,
                   {{QStringLiteral("dateFrom"), QStringLiteral("2024-05-10")},
                    {QStringLiteral("dateTo"), QStringLiteral("2024-05-10")}}));
    auto* w = qobject_cast<TPanMae_SaeBuList_Form*>(opened.get());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("전체 세부자료 보기"));
    EXPECT_EQ(w->RzLabel1->text(), QStringLiteral("전체 세부전표 리스트"));
    EXPECT_EQ(w->cb_Jun_Dan->currentText(), QStringLiteral("전체업체"));
    // One day: both of its lines, none of the day before, even late in the day.
    EXPECT_EQ(keys(*w), (QList<int>{2, 3}));

    // The three numbers are combo box positions. Kind 1 is sales and 3 returns; field 0 searches
    // the name, 1 material and remark together, 2 the code; scope 0 is the chosen customer and 1
    // everyone.
    struct Case {
        const char* what;
        QDate from, to;
        int kind, field, scope;
        QString text;
        QList<int> expected;
    };
    const QDate d9(2024, 5, 9), d11(2024, 5, 11);
    const Case cases[] = {
        {"three days", d9, d11, 0, 0, 1, "", {1, 2, 3, 4}},
        {"sales only", d9, d11, 1, 0, 1, "", {1, 2}},
        {"returns only", d9, d11, 3, 0, 1, "", {3}},
        {"name part", d9, d11, 0, 0, 1, " 사과 ", {1, 2, 3}},
        {"material", d9, d11, 0, 1, 1, "M-", {2}},
        {"remark", d9, d11, 0, 1, 1, "급송", {3}},
        {"code", d9, d11, 0, 2, 1, "77", {4}},
        {"the customer window's customer", d9, d11, 0, 0, 0, "", {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->DateEdit1->setDate(c.from);
        w->DateEdit2->setDate(c.to);
        w->cb_GB->setCurrentIndex(c.kind);
        w->cb_Jae_Bigo->setCurrentIndex(c.field);
        w->cb_Jun_Dan->setCurrentIndex(c.scope);
        w->RzEdit2->setText(c.text);
        w->RzBitBtn50Click();
        EXPECT_EQ(keys(*w), c.expected);
    }
    // "전월" from the working date 2024-05-20.
    w->RzBitBtn1->click();
    // The button sets the whole of April and also searches: the list held customer 3's lines
    // before and is empty now, with no separate search.
    EXPECT_EQ(w->DateEdit1->date(), QDate(2024, 4, 1));
    EXPECT_EQ(w->DateEdit2->date(), QDate(2024, 4, 30));
    EXPECT_TRUE(keys(*w).isEmpty());
    w->RzBitBtn3->click();
    // With nothing listed, this button answers with a message.
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("[ 자료없음 ] 자료가 없습니다...")});
    EXPECT_TRUE(rec.messages.size() == 1);
}

TEST_F(LineLists, SomeoneNotTheAdministratorSeesOnlySales) {
    // Set before the windows are created, since the heading and the hidden button are already
    // checked right after construction.
    session().administrator = false;
    TPanMae_SaeBuList_Form w;
    EXPECT_EQ(w.RzLabel1->text(), ledgers::SaeBuListBase::kSalesOnlyHeading);
    // isHidden() and not isVisible(), because this window is never shown and a button in it would
    // count as not visible in either case.
    EXPECT_TRUE(w.RzBitBtn3->isHidden());
    w.DateEdit1->setDate(QDate(2024, 5, 1));
    w.DateEdit2->setDate(QDate(2024, 5, 31));
    w.cb_GB->setCurrentIndex(3);  // returns asked for: still only sales
    w.RzBitBtn50Click();
    EXPECT_EQ(keys(w), (QList<int>{1, 2, 5}));
    // The second window has to keep the same rule by itself, as it can be opened without the
    // first.
    TPanMae_SaeBuList_2_Form second;
    EXPECT_EQ(second.RzLabel1->text(), ledgers::SaeBuListBase::kSalesOnlyHeading);
    EXPECT_TRUE(second.RzBitBtn3->isHidden());
}

TEST_F(LineLists, ProductLinesByNameAndSpecAndTheRememberedBox) {
    // Empties the stored choice, so that the exact-name box starts unticked whatever an earlier
    // run left behind.
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(QStringLiteral("프로그램정보"), QStringLiteral("세부화면_품명"), QString());
    h.chooseCustomer(3);
    {
        TPanMae_SaeBuList_2_Form w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("전표 세부 거래내역"));
        EXPECT_EQ(w.DateEdit1->date(), QDate(2024, 5, 1));
        EXPECT_EQ(w.DateEdit2->date(), QDate(2024, 5, 20));
        EXPECT_EQ(w.cb_Jun_Dan->currentText(), QStringLiteral("개별업체"));
        EXPECT_FALSE(w.cb_JP->isChecked());
        w.cb_Jun_Dan->setCurrentIndex(1);
        struct Case {
            const char* what;
            QString name, spec;
            bool exact;
            QList<int> expected;
        };
        const Case cases[] = {
            {"size typed: another size is not listed", "사과", "대", false, {1, 3, 5}},
            {"part of a longer name", "사과", "", false, {1, 2, 3, 5}},
            {"exact: only the whole name", "사과", "", true, {1, 2, 5}},
            {"exact with size", "사과", "소", true, {2}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            w.RzEdit2->setText(c.name);
            w.RzEdit3->setText(c.spec);
            w.cb_JP->setChecked(c.exact);
            w.RzBitBtn96Click();
            EXPECT_EQ(keys(w), c.expected);
        }
        // Ticked explicitly, so that what is remembered does not depend on which case happens to
        // come last.
        w.cb_JP->setChecked(true);
    }
    // Created after the first window is gone, so the tick can only have come from the stored
    // setting.
    TPanMae_SaeBuList_2_Form again;
    EXPECT_TRUE(again.cb_JP->isChecked());
    // Unticked again, so that the remembered choice does not reach other tests.
    again.cb_JP->setChecked(false);
}

TEST_F(LineLists, ProductPickFoldsCaseOnBothSides) {
    // Product 1 is given no stock and product 2 has 5. Product 3 also begins with "똠" but is
    // stopped ("중지"); if it counted as a match, the second search would open the picker.
    stocktest::insertProduct(h.conn(), 1, {{"JAEPUMNAME", QStringLiteral("ABC볼트")},
                                           {"GUGAEK", QStringLiteral("M8")},
                                           {"JAE_STOP", QStringLiteral("사용")}});
    stocktest::insertProduct(h.conn(), 2, {{"JAEPUMNAME", QStringLiteral("똠양꿍")},
                                           {"GUGAEK", QStringLiteral("봉")},
                                           {"JAE_STOP", QStringLiteral("사용")},
                                           {"HEUNJAEGO", 5.0}});
    stocktest::insertProduct(h.conn(), 3, {{"JAEPUMNAME", QStringLiteral("똠얌")},
                                           {"JAE_STOP", QStringLiteral("중지")}});
    settings::setLanCon1(QStringLiteral("P_JUN_JAEGO3"), QStringLiteral("1"));
    int pickers = 0, warnings = 0;
    // Answers the two dialogs a pick can open and counts them: the picker takes its current choice
    // and the stock message is closed. Left unanswered, either would hold up the test.
    EachModal drive([&](QWidget* m) {
        if (auto* p = qobject_cast<products::TJaePum_DongName_Form*>(m)) {
            ++pickers;
            p->RzBitBtn1Click();
        } else if (qobject_cast<products::TJaePum_Message_Form*>(m)) {
            ++warnings;
            m->close();
        }
    });
    TPanMae_SaeBuList_2_Form w;
    struct Case {
        QString typed, name, spec;
    };
    // "abc" must find "ABC볼트". "똠" is one of the syllables outside the basic KS X 1001 set; in
    // code page 949 their second byte can be an ASCII letter, so upper-casing byte by byte could
    // turn one syllable into another.
    for (const Case& c : {Case{"abc", "ABC볼트", "M8"}, Case{"똠", "똠양꿍", "봉"}}) {
        SCOPED_TRACE(c.typed.toStdString());
        w.RzEdit2->setText(c.typed);
        // The previous pick filled in its size, which would otherwise still stand here for the
        // next search.
        w.RzEdit3->clear();
        // Return in the name field starts the pick, as the button does further down.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.RzEdit2, &enter);
        EXPECT_EQ(w.RzEdit2->text(), c.name);
        EXPECT_EQ(w.RzEdit3->text(), c.spec);
    }
    // Both picks found their product, so the message checked next is the first one recorded.
    EXPECT_TRUE(rec.messages.isEmpty());
    w.RzEdit2->setText(QStringLiteral("없는것"));
    w.RzBitBtn5Click();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("[상품없음] 찾는 상품이 없습니다.")});
    // Two matches: the similar-name picker chooses.
    stocktest::insertProduct(h.conn(), 4, {{"JAEPUMNAME", QStringLiteral("ABC너트")},
                                           {"GUGAEK", QStringLiteral("M6")},
                                           {"JAE_STOP", QStringLiteral("사용")}});
    // Only the product without stock was warned of.
    EXPECT_EQ(warnings, 1);
    // A single match is taken straight away. The picker must not have opened before a second "ABC"
    // product existed.
    EXPECT_EQ(pickers, 0);
    w.RzEdit2->setText(QStringLiteral("abc"));
    w.RzBitBtn5Click();
    EXPECT_EQ(pickers, 1);
    // Only the beginning is checked, because either of the two products is a valid choice here.
    EXPECT_TRUE(w.RzEdit2->text().startsWith(QStringLiteral("ABC")));
}

TEST_F(LineLists, TheJumpMovesTheCustomerWindowToTheSlip) {
    // The customer window starts on customer 1, while the slip jumped to in the end belongs to
    // customer 3. The jump therefore has to move both the customer and the slip.
    auto* hub = openHub(1);
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET PANMAENAME = '거래'"));
    // Customer 1 exists but slip 99 does not, which gives the message about the missing record.
    line(6, 99, 1, QDateTime(QDate(2024, 5, 12), QTime()), "매출", "유령", "", "", "", "");
    // The other way round: slip 10 exists but customer 42 does not, which gives a different
    // message.
    line(7, 10, 42, QDateTime(QDate(2024, 5, 13), QTime()), "매출", "떠난손님", "", "", "", "");
    TPanMae_SaeBuList_Form w;
    w.DateEdit1->setDate(QDate(2024, 5, 1));
    w.DateEdit2->setDate(QDate(2024, 5, 31));
    w.cb_Jun_Dan->setCurrentIndex(1);
    w.RzBitBtn50Click();
    // Shown for real, because a successful jump hides the window while a failed one leaves it
    // open. Without this the visibility checks would prove nothing.
    w.show();
    ASSERT_TRUE(w.SaeBu_List_Q->locate(QStringLiteral("PANMAE_COUNT"), 6));
    w.DBGridEh1DblClick();
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("[ 자료없음] 찾고자 하는 자료가 없습니다."));
    ASSERT_TRUE(w.SaeBu_List_Q->locate(QStringLiteral("PANMAE_COUNT"), 7));
    w.DBGridEh1DblClick();
    EXPECT_EQ(rec.messages.value(1),
              QStringLiteral("[자료없음] 찾고자 하는 거래처/업체가 없습니다."));
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(w.SaeBu_List_Q->locate(QStringLiteral("PANMAE_COUNT"), 2));
    w.DBGridEh1DblClick();
    // Still the two messages of the failed jumps: the successful one adds none.
    EXPECT_EQ(rec.messages.size(), 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(h.ds("Go_Query1").integer(QStringLiteral("GOGAEKCOUNT")), 3);
    EXPECT_EQ(h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT")), 11);
    // An empty list.
    w.DateEdit1->setDate(QDate(2020, 1, 1));
    // The window is hidden by now but can still be driven through its methods. With no current
    // row, the double click must end in the third message.
    w.DateEdit2->setDate(QDate(2020, 1, 1));
    w.RzBitBtn50Click();
    w.DBGridEh1DblClick();
    EXPECT_EQ(rec.messages.value(2), QStringLiteral("[자료없음] 자료가 없습니다..."));
    (void)hub;
}

TEST_F(LineLists, TheSaleEditorOpensTheLineHistoryOfItsLine) {
    h.chooseCustomer(1);
    // The steps depend on each other: customer, then slip, then the slip's lines, then the line.
    // The editor opens on whatever line is current at that moment.
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 10));
    customers::hub::reloadLines(h.dm());
    ASSERT_TRUE(h.ds("SaeBu_Query1").locate(QStringLiteral("PANMAE_COUNT"), 1));
    std::unique_ptr<QWidget> editor(openWindow(customers::newslip::kSaleEditor));
    auto* b = editor->findChild<QPushButton*>(QStringLiteral("bt_JaePum"));
    ASSERT_TRUE(b && b->isEnabled());
    EXPECT_EQ(b->text(), QStringLiteral("거래내역"));
    // The editor stays open for both rounds, so the setting must be read at each click and not
    // when the editor is created.
    for (const char* choice : {"1", "2"}) {
        SCOPED_TRACE(choice);
        settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QString::fromLatin1(choice));
        QString name, spec;
        QList<int> listed;
        bool open = false;
        // Runs while the history window is open and copies its state out, because the window is
        // closed before click() returns. A failed ASSERT_TRUE leaves only this lambda, not the
        // test.
        EachModal drive([&](QWidget* m) {
            auto* w = qobject_cast<TPanMae_SaeBuList_2_Form*>(m);
            ASSERT_TRUE(w);
            name = w->RzEdit2->text();
            spec = w->RzEdit3->text();
            // An unopened query means that no search has run, which differs from a search that
            // found nothing. The keys are read only when there is a result.
            open = w->SaeBu_List_Q->isOpen();
            if (open) listed = keys(*w);
            w->close();
        });
        b->click();
        EXPECT_EQ(name, QStringLiteral("사과"));
        if (QLatin1String(choice) == QLatin1String("1")) {
            EXPECT_EQ(spec, QStringLiteral("대"));
            EXPECT_EQ(listed, (QList<int>{1, 5}));  // this month, this customer, this size
        } else {
            EXPECT_TRUE(spec.isEmpty());
            EXPECT_FALSE(open);  // not searched until "확인"
        }
    }
    // Leaves the setting at "1" and not at the value of the last round.
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("1"));
}

}  // namespace
}  // namespace vimbo::test
