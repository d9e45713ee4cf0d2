// Direct mail: the partner search on a real database and the printed layouts
// read back from the renderer's pages and from PDF text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "core/preview/renderer.h"
#include "core/report/reportdata.h"
#include "core/report/reportxml.h"
#include "core/report/templates.h"
#include "core/session.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowregistry.h"
#include "customers/customerprints.h"
#include "customers/directmail.h"
#include "customers/windows/registercustomers.h"
#include "customers/windows/dmform.h"
#include "support/shippedtemplates.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::customers;

namespace {

// Widgets and page rendering need a QApplication, so SetUp calls this before it touches anything
// else.
QApplication& app() { return test::ensureApp("direct_mail"); }

QString u(const char* s) { return QString::fromUtf8(s); }

// The "-" sends the extracted text to standard output, which is read as UTF-8 after a wait of up
// to 30 seconds. If the tool cannot start, the result is an empty string, and the text checks of
// the caller then fail.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes out whitespace and control characters, including page breaks, so that a check does not
// depend on how the PDF text was split into lines. Expected texts are therefore written without
// spaces, and neighbouring fields may run together: the name 받는이1 followed by the phone
// 02-000-0001 reads as "받는이102-000-0001".
QString squeeze(QString s) {
    s.remove(QRegularExpression("[\\s\\x{0}-\\x{1f}]"));
    return s;
}

// Googletest builds a new fixture object for each test, so the database and the temporary folder
// belong to one test alone. The usual path is partner() or many() to insert rows, search() to open
// the shared dataset on them, then prepare() to lay out whatever that dataset holds.
class DirectMail : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        test::installShippedTemplates();
        // Row counts and name lists are compared exactly, so the table may hold only the partners
        // a test inserts.
        db.conn().execute("DELETE FROM GOGAEK");
        // The sender's data. There is no WHERE, so each row of SYSUSER gets the same values, and
        // the layout checks look for them in the PDF.
        db.conn().execute(
            "UPDATE SYSUSER SET USERSANGHO = ?, USERNAME = ?, POSTNO = ?, SAUPJANGADDRE = ?, "
            "SAUPJANGADDRE2 = ?",
            {u("보내는상사"), u("김대표"), u("04524"), u("서울 중구 세종대로 110"),
             u("3층 301호")});
    }
    // Most columns are derived from the key, so a printed text shows which partner and which of
    // the two addresses it came from. Key 2 gives PC_POST 10002, POST 20002 and phone 02-000-0002.
    // The caller's address goes to PC_ADDR1, while ADDR1 becomes "사업장로 2".
    void partner(int key, const QString& name, const QString& category, const QDateTime& saved,
                 const QString& address) {
        db.conn().execute(
            "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GOGUBUN_S, GOGAEKDATE, PC_POST, "
            "PC_ADDR1, "
            "PC_ADDR2, POST, ADDR1, ADDR2, NAME1, PAN_SELECT_NAME, TEL1) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {key, name, category, saved, QStringLiteral("1%1").arg(key, 4, 10, QChar('0')), address,
             u("우편동 ") + QString::number(key), QStringLiteral("2%1").arg(key, 4, 10, QChar('0')),
             u("사업장로 ") + QString::number(key), u("사업장동"), u("담당") + QString::number(key),
             u("귀하"), QStringLiteral("02-000-%1").arg(key, 4, 10, QChar('0'))});
    }
    // Keys run from 1 to n with one category and one date, so the partners differ only in the
    // values derived from their number.
    void many(int n) {
        for (int i = 1; i <= n; ++i)
            partner(i, u("받는이") + QString::number(i), u("도매"),
                    QDateTime(QDate(2024, 1, 1), QTime(9, 0)),
                    u("부산 해운대구 ") + QString::number(i));
    }
    // The dataset that the customer windows also read, which is how a search made here shows up in
    // a window opened later.
    db::Dataset& go() { return *db.dm().dataset("Go_Query1"); }
    void search(const dm::SearchCriteria& c) {
        const dm::SearchStatement s = dm::searchStatement(c);
        // Drops the parameters of the previous search, as one test runs many searches on this same
        // dataset.
        go().clearParams();
        db.dm().Open_Select(&go(), "GoGaek", "*", s.where, {}, s.orderBy, 0, s.params);
    }
    // Prints from the dataset as it stands, so a search has to come first. The template is loaded
    // anew on each call, so the offsets of one call do not add to those of the next. The offsets
    // and the choice of address have to be applied before prepareReport turns the report into
    // pages.
    report::PreparedReport prepare(int choice, bool laser = false, double x = 10, double y = 10) {
        report::Report r = report::loadReport(
            report::templatePath(prints::mailTemplateFor(choice, laser)));
        prints::adjustMailLayout(r, x, y, prints::mailUsesBusinessAddress(choice));
        return report::prepareReport(
            r, report::standardReportData(db.dm(), report::VariableScope::Preview));
    }
    test::TestDb db;
    QTemporaryDir dir;
};

// Keeps the row order, so comparing the list checks the sorting as well as the filter.
QStringList names(db::Dataset& ds) {
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.valueAt(r, ds.fieldIndex("GOGAEKNAME")).toString();
    return out;
}

}  // namespace

// The four partners sit on the edges of March 2024: the last minute of February, the first moment
// of 1 March, the evening of 31 March and the first moment of 1 April. They are inserted as 3, 1,
// 2, 4, so a result in key order cannot come from the order of insertion.
TEST_F(DirectMail, SearchCriteria) {
    partner(3, u("가나상사"), u("도매"), QDateTime(QDate(2024, 3, 31), QTime(18, 0)),
            u("서울 O'Neil 10% 빌딩"));
    partner(1, u("다라상회"), u("소매"), QDateTime(QDate(2024, 3, 1), QTime(0, 0)), u("부산 1"));
    partner(2, u("마바가나"), u("소매"), QDateTime(QDate(2024, 2, 29), QTime(23, 59)), u("대구 2"));
    partner(4, u("사아"), u("기타"), QDateTime(QDate(2024, 4, 1), QTime(0, 0)),
            u("서울 O'Neil 100 빌딩"));
    struct Case {
        const char* what;
        dm::SearchCriteria c;
        QStringList expect;
    };
    // Starts from default criteria and lets the callback change them, so a case names only the
    // fields it is about.
    auto crit = [](auto f) {
        dm::SearchCriteria c;
        f(c);
        return c;
    };
    // Unless byName is set, the expected lists are in key order. With only the first date given,
    // the partner of 29 February is still expected: one date alone does not filter. In the address
    // case the % matches any text, so "10%" finds "100" too and both Seoul partners are listed.
    const Case cases[] = {
        {"nothing: all by key", {}, {u("다라상회"), u("마바가나"), u("가나상사"), u("사아")}},
        {"by name",
         crit([](auto& c) { c.byName = true; }),
         {u("가나상사"), u("다라상회"), u("마바가나"), u("사아")}},
        {"category OR name",
         crit([](auto& c) {
             // Key 3 matches by its category and key 2 by its name, so both are listed although
             // neither meets both conditions.
             c.category = u("도매");
             c.name = u("마바");
             c.joinWithOr = true;
         }),
         {u("마바가나"), u("가나상사")}},
        {"category AND name",
         crit([](auto& c) {
             // Key 2 is found because the name may contain the text anywhere: "마바가나" ends in "가나".
             // Key 3 also contains it but has the other category.
             c.category = u("소매");
             c.name = u("가나");
         }),
         {u("마바가나")}},
        {"one date only",
         crit([](auto& c) { c.from = QDate(2024, 3, 1); }),
         {u("다라상회"), u("마바가나"), u("가나상사"), u("사아")}},
        {"both dates: the last day at 18:00 in, the day before and after out",
         crit([](auto& c) {
             // The end date covers its whole day. Comparing with midnight of 31 March would lose
             // key 3, saved at 18:00 that day.
             c.from = QDate(2024, 3, 1);
             c.to = QDate(2024, 3, 31);
         }),
         {u("다라상회"), u("가나상사")}},
        {"an address with a quote and %",
         crit([](auto& c) { c.address = u(" O'Neil 10% "); }),
         {u("가나상사"), u("사아")}},
        {"a text longer than the column",
         crit([](auto& c) { c.name = QString(300, QChar(0xAC00)); }),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search(c.c);
        // The over-long name expects an empty list, so the dataset must first be shown to be open;
        // otherwise a search that failed could pass for one that found nothing.
        ASSERT_TRUE(go().isOpen());
        EXPECT_EQ(names(go()), c.expect);
    }
}

TEST_F(DirectMail, EveryChoicePrintsItsLayout) {
    many(3);
    search({});
    struct Case {
        int choice;
        bool laser;
        const char* file;  // the print menu's template
        bool landscape;
        int pages;
        const char* mustRead;  // text on the PDF
        // Three means once for each partner, and 0 marks a layout that prints no sender.
        int companyTimes;      // the sender's trade name, per print
    };
    // Three partners show how many fit on a page: label sheets take them all on one, choice 7
    // needs two pages and choice 8 one, while a layout with three pages gives each partner its
    // own. Choices 9 and 13 appear with and without laser and share one laser template; choice 10
    // is run with laser on and keeps its ordinary file.
    const Case cases[] = {
        {0, false, "R_DM_라벨_14_A.fr3", false, 1, "서울중구세종대로110", 3},
        {1, false, "R_DM_라벨_16_A.fr3", false, 1, "3층301호", 3},
        {2, false, "R_DM_라벨_21_A.fr3", false, 1, "김대표", 3},
        {3, false, "R_DM_라벨_14.fr3", false, 1, "부산해운대구1", 0},
        {4, false, "R_DM_라벨_16.fr3", false, 1, "우편동2", 0},
        {5, false, "R_DM_라벨_21.fr3", false, 1, "받는이3", 0},
        {6, false, "R_DM_봉투_대.fr3", false, 3, "우편번호:10001", 3},
        {7, false, "R_DM_봉투_중.fr3", false, 2, "부산해운대구2", 3},
        {8, false, "R_DM_봉투_소.fr3", false, 1, "담당3귀하", 3},
        {9, false, "R_DM_우편엽서.fr3", true, 3, "사업장로1", 3},
        {9, true, "V_DM_편지봉투_레이져.fr3", true, 3, "우편번호:20002", 3},
        {10, true, "R_DM_봉투_대.fr3", false, 3, "받는이1", 3},
        {11, false, "R_DM_일반봉투_A4_가로.fr3", true, 3, "사업장동", 3},
        {12, false, "R_DM_일반봉투_A4_세로.fr3", false, 3, "우편번호:04524", 3},
        {13, false, "V_DM_편지봉투_잉크젯.fr3", true, 3, "받는이2", 3},
        {13, true, "V_DM_편지봉투_레이져.fr3", true, 3, "담당2귀하", 3},
        {14, false, "R_DM_포켓_전화번호.fr3", false, 1, "받는이102-000-0001", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dm::outputChoices()[c.choice].toStdString() + (c.laser ? " laser" : ""));
        EXPECT_EQ(prints::mailTemplateFor(c.choice, c.laser), u(c.file));
        const report::PreparedReport pr = prepare(c.choice, c.laser);
        // Has to stop the test on a wrong count, because the next lines read the first page.
        ASSERT_EQ(int(pr.pages.size()), c.pages);
        EXPECT_EQ(pr.pages[0].landscape, c.landscape);
        // Page sizes are in millimetres: A4 is 297 wide when landscape and 210 when portrait.
        EXPECT_EQ(pr.pages[0].width, c.landscape ? 297 : 210);
        const QString pdf = dir.filePath("dm.pdf");
        // The cases write to the same path, so after a failed export the PDF of the previous case
        // would be read; the assertion prevents that.
        ASSERT_TRUE(report::exportPdf(pr, pdf));
        const QString text = squeeze(pdfText(pdf));
        EXPECT_TRUE(text.contains(u(c.mustRead))) << text.toStdString();
        EXPECT_EQ(text.count(u("보내는상사")), c.companyTimes);
    }
    // The laser box changes only the postcard and the small letter envelope.
    for (int choice = 0; choice < dm::outputChoices().size(); ++choice)
        EXPECT_EQ(prints::mailTemplateFor(choice, true) != prints::mailTemplateFor(choice, false),
                  choice == 9 || choice == 13)
            << choice;
}

TEST_F(DirectMail, FiftyPartnersOnTwentyOneLabelsAndOffsets) {
    many(50);
    search({});
    const report::PreparedReport pr = prepare(5);
    ASSERT_EQ(pr.pages.size(), 3u);
    int labels = 0;
    // A row of labels is known by its page and its top edge. The page is part of the key because
    // the same top edges return on each sheet.
    std::set<std::pair<size_t, double>> bands;
    std::map<double, int> perBandLast;
    for (size_t p = 0; p < pr.pages.size(); ++p)
        for (const report::PreparedItem& it : pr.pages[p].items)
            if (it.name == "QRDBText2") {
                // This item is printed once on each label, so counting it counts the labels.
                ++labels;
                bands.insert({p, it.rect.top()});
            }
    // With 21 labels on a sheet, 50 partners fill 21, 21 and 8 places on three pages. Three labels
    // stand side by side, which makes 7 + 7 + 3 = 17 rows, the last one not full.
    EXPECT_EQ(labels, 50);
    EXPECT_EQ(bands.size(), 17u);

    // Offsets 15 and 5: every object 5 mm further right and 5 mm higher.
    for (int choice : {0, 5, 6, 9, 11, 14}) {
        SCOPED_TRACE(choice);
        const report::PreparedReport a = prepare(choice, false, 10, 10);
        const report::PreparedReport b = prepare(choice, false, 15, 5);
        ASSERT_EQ(a.pages.size(), b.pages.size());
        // The loop below pairs objects by index, which only makes sense if both runs produced the
        // same number of them.
        ASSERT_EQ(a.pages[0].items.size(), b.pages[0].items.size());
        for (size_t i = 0; i < a.pages[0].items.size(); ++i) {
            EXPECT_NEAR(b.pages[0].items[i].rect.left() - a.pages[0].items[i].rect.left(), 5, 1e-6);
            EXPECT_NEAR(b.pages[0].items[i].rect.top() - a.pages[0].items[i].rect.top(), -5, 1e-6);
        }
    }
    // One label sheet and one envelope as pictures, kept for a look.
    report::renderPageImage(prepare(5).pages[0], 100).save("/tmp/i22_dm_labels21.png");
    report::renderPageImage(prepare(6).pages[0], 100).save("/tmp/i22_dm_envelope.png");
}

// The grid opens on the list the customer window left in the shared dataset:
// the result pane counts those rows from the start.
TEST_F(DirectMail, TheResultPaneCountsTheRowsTheWindowOpensOn) {
    // Windows are opened by name, so they have to be registered before openWindow is called.
    registerCustomerWindows();
    many(4);
    // The first pass opens the window on a closed dataset, which must count as zero rows; the
    // second opens it on four found partners.
    for (const int listed : {0, 4}) {
        if (listed)
            search({});
        else
            go().close();
        // The pointer owns the window and destroys it at the end of the pass, so the second pass
        // reads the dataset with a new window.
        std::unique_ptr<QWidget> w(openWindow("TGoGaek_DM_Form", nullptr, {}));
        auto* f = qobject_cast<TGoGaek_DM_Form*>(w.get());
        ASSERT_TRUE(f);
        f->show();
        EXPECT_EQ(f->GG_dbgd->view()->model()->rowCount(), listed);
        EXPECT_EQ(f->RzPanel_Result->text(), u(" 검색결과: %1 건").arg(listed));
    }
}

// The steps build on each other: the search result, the selected layout and the offsets carry over
// from one click to the next, so their order matters.
TEST_F(DirectMail, WindowSearchesPrintsAndKeepsTheOffsets) {
    test::MessageRecorder messages;
    registerCustomerWindows();
    many(4);
    IniFile ini(ProgramFolder::path() + "VOSK_CONFIG.INI");
    // Written before the window opens, because the window takes its offsets from the file at that
    // point. Only this one is set here; the other box is expected to show 10.
    ini.writeString("DM_Form", "Garo_Value", "12");
    std::unique_ptr<QWidget> w(openWindow("TGoGaek_DM_Form", nullptr, {}));
    auto* f = qobject_cast<TGoGaek_DM_Form*>(w.get());
    ASSERT_TRUE(f);
    f->show();
    EXPECT_EQ(f->RzNumericEdit1->value(), 12);
    EXPECT_EQ(f->RzNumericEdit2->value(), 10);
    EXPECT_TRUE(f->RzRadioButton1->isChecked());
    f->RzRadioButton2->click();
    EXPECT_FALSE(f->RzRadioButton1->isChecked());
    f->RzRadioButton1->click();
    EXPECT_FALSE(f->RzRadioButton2->isChecked());
    // Added while the window is already open, so the category can be found only if dropping down
    // the list reads the table again.
    db.conn().execute("INSERT INTO GO_GUBUN (GO_COUNT, GOSELECT, GOSELECT_NO) VALUES (99, ?, 99)",
                      {u("특별분류")});
    f->RzComboBox1DropDown();
    EXPECT_GE(f->RzComboBox1->findText(u("특별분류")), 0);
    // Clears the category so that the search covers all four partners.
    f->RzComboBox1->setEditText("");
    f->RzBitBtn3->click();
    EXPECT_EQ(f->RzPanel_Result->text(), u("결과: 4 건"));
    f->RzBitBtn4->click();
    EXPECT_EQ(messages.messages.last(), u("출력물을 먼저 선택하시기 바랍니다.... "));
    f->RzListBox1->setCurrentRow(3);
    QString shown;
    // Must be in place before the click: the preview is modal, so the callback has to note its
    // name and close it for the test to go on.
    test::WhenModal preview([&shown](QWidget* p) {
        shown = p->objectName();
        p->close();
    });
    f->RzBitBtn4->click();
    EXPECT_EQ(shown, "TMain_Print_Form");
    // No partner has this name, so the search empties the result. The layout stays selected, and
    // printing now stops at the missing data instead of the missing choice.
    f->RzEdit2->setText(u("없는이름"));
    f->RzBitBtn3->click();
    EXPECT_EQ(f->RzPanel_Result->text(), u("결과: 0 건"));
    f->RzBitBtn4->click();
    EXPECT_EQ(messages.messages.last(), u("자료가 없습니다... "));
    // The fraction does not reach the file: 7.4 is stored as "7".
    f->RzNumericEdit2->setValue(7.4);
    f->RzBitBtn2->click();
    EXPECT_FALSE(f->isVisible());
    // Opened after the window has closed, so that it reads the offsets the window saved, including
    // the 12 that was left unchanged.
    const IniFile after(ProgramFolder::path() + "VOSK_CONFIG.INI");
    EXPECT_EQ(after.readString("DM_Form", "Saero_Value"), "7");
    EXPECT_EQ(after.readString("DM_Form", "Garo_Value"), "12");
}

// "등록일자" starts empty: its calendars open at the working date's month and
// the boxes stay empty until a day is chosen.
TEST_F(DirectMail, TheEmptyRegistrationDatesOpenTheirCalendarsAtTheWorkingMonth) {
    registerCustomerWindows();
    // The session is shared beyond this test, so its date is kept here and put back at the end. A
    // fixed date makes the expected month and day independent of today.
    const QString kept = session().workingDate;
    session().workingDate = QStringLiteral("2026-12-20");
    std::unique_ptr<QWidget> w(openWindow("TGoGaek_DM_Form", nullptr, {}));
    auto* f = qobject_cast<TGoGaek_DM_Form*>(w.get());
    ASSERT_TRUE(f);
    f->resize(1024, 768);
    f->show();
    for (QDateEdit* box : {f->RzDateTimeEdit1, f->RzDateTimeEdit2}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // An empty box shows a single space, not an empty string.
        EXPECT_EQ(box->text(), QStringLiteral(" "));
        box->setFocus();
        test::key(box, Qt::Key_F4);
        QCalendarWidget* calendar = box->calendarWidget();
        ASSERT_TRUE(calendar->isVisible());
        EXPECT_EQ(calendar->yearShown(), 2026);
        EXPECT_EQ(calendar->monthShown(), 12);
        // Opening the calendar alone must not set a date, and closing it with Escape below must
        // not either.
        EXPECT_EQ(box->text(), QStringLiteral(" "));
        // The key goes to the week grid inside the calendar, and settle() lets the closing take
        // effect before it is checked.
        test::key(test::calendarWeeks(box), Qt::Key_Escape);
        test::settle();
        EXPECT_FALSE(calendar->isVisible());
        EXPECT_EQ(box->text(), QStringLiteral(" "));
    }
    // A day chosen is the box's date.
    f->RzDateTimeEdit1->setFocus();
    test::key(f->RzDateTimeEdit1, Qt::Key_F4);
    // Return takes the day the calendar opened on, which is the working date, 20 December, as no
    // other day was selected.
    test::key(test::calendarWeeks(f->RzDateTimeEdit1), Qt::Key_Return);
    test::settle();
    EXPECT_EQ(f->RzDateTimeEdit1->date(), QDate(2026, 12, 20));
    // The two boxes are independent: choosing a first date leaves the second empty.
    EXPECT_EQ(f->RzDateTimeEdit2->text(), QStringLiteral(" "));
    session().workingDate = kept;
}
