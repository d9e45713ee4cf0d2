// The tax-invoice management windows as a clerk opens them from the main
// window: lists and strips, the search dialog, a take-back through the
// delete button, the page change to the submission list, and the closings.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "platform/taxagent.h"
#include "core/programfolder.h"
#include "customers/test_hub_fixture.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/radiogroup.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "taxinvoice/windows/managementforms.h"
#include "taxinvoice/windows/registertaxinvoice.h"
#include "invoice_forms.h"
#include "claim_fixture.h"
#include "sales/sale_fixture.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/windows/batchissueform.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;

namespace {

// Drives the management windows against a hub database seeded with six invoices, three paper
// (kinds 16 and 17) and three electronic (18 and 19). SetUp registers the windows, fills the
// tables and routes messages into rec and titles; mainWindow() then picks the paper or electronic
// mode and signs in. The windows run modally, so a test installs its WhenModal or EachModal lambda
// before the menu or button call, which returns only once that lambda has closed the window. What
// the lambda saw is checked inside it, and what the closing left behind, such as Sub_Screen_Name
// and the stored rows, after the call.
class ManagementWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTaxInvoiceWindows();
        h.addCustomer(1, QStringLiteral("가나상사"), {{"SAUPNO", "123-45-67890"}});
        h.addCustomer(2, QStringLiteral("다라상사"), {{"SAUPNO", "223-45-67890"}});
        const struct {
            int key, customer, kind;
            const char* date;
            double supply, vat, cash;
        } rows[] = {{11, 1, 16, "2024-05-02", 10000, 1000, 0},
                    {12, 2, 16, "2024-05-03", 20000, 2000, 0},
                    {13, 1, 17, "2024-05-04", 5000, 500, 0},
                    {21, 1, 18, "2024-05-05", 30000, 3000, 0},
                    {22, 2, 18, "2024-05-06", 40000, 4000, 44000},
                    {23, 2, 19, "2024-05-07", 6000, 600, 0}};
        // The key is bound twice, as PANMAE_TOP_COUNT and as SAEGUM_PRINT_INT, so each invoice
        // names itself as the one that covers it. PANMAEPAY is supply plus VAT: row 11 gets 10000
        // + 1000 = 11000. The totals the tests expect are worked from these rows, so a changed
        // amount or date here changes them.
        for (const auto& r : rows)
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                               "JUNPU_GUBUN_S, SAEGUM_CODE_GUBUN, SAEGUM_PRINT, SAEGUM_PRINT_INT, "
                               "PANMAEDATE, PANMAENAME, TOPGITAN2, TOPGITAN1, PANMAEPAY, NCACHE, "
                               "LOGIN_NAME) VALUES (?, ?, ?, ?, ?, '1', ?, ?, '품목', ?, ?, ?, ?, "
                               "'관리자')"),
                {r.key, r.customer, r.kind, QString::number(r.kind), r.kind, r.key,
                 QDate::fromString(QString::fromLatin1(r.date), Qt::ISODate), r.supply, r.vat,
                 r.supply + r.vat, r.cash});
        // Captions are needed as well as texts, because one test tells a message by its caption
        // alone. The texts still go to rec, so rec.messages and titles grow together from here on.
        ui::setCaptionedMessageHandler([this](const QString& t, const QString& caption, ui::Icon) {
            rec.messages << t;
            titles << caption;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to go before the fixture's members do; a
        // message raised later would otherwise write into a destroyed object.
        ui::setCaptionedMessageHandler({});
        // Sub_Screen_Name is global and outlives the test. Clearing it keeps a test that stopped
        // halfway from upsetting the next one's checks.
        Sub_Screen_Name.clear();
    }
    // The caller owns the window and must keep it alive through the modal call. The day given is
    // the working date, from which the windows take their first dates: 2024-05-20 opens the paper
    // list from 2024-05-01.
    std::unique_ptr<TMain_Form> mainWindow(bool electronic, const char* day = "2024-05-20") {
        // Stored before the main window is made, since this setting decides which of the two
        // management windows its menus and buttons open.
        settings::setSysUser(QStringLiteral("JJ_YESNO"),
                             electronic ? QStringLiteral("1") : QStringLiteral("0"));
        return test::signedInMainWindow(QString::fromLatin1(day));
    }
    QString text(QWidget* w, const char* name) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }

    test::HubDb h;
    test::MessageRecorder rec;
    QStringList titles;
};

TEST_F(ManagementWindows, PaperWindowListsSearchesTakesBackAndCloses) {
    auto mf = mainWindow(false);
    // Set only near the end of the lambda. A failed ASSERT inside it leaves the lambda but not the
    // test, and a window that never opened runs no lambda at all; in both cases the flag stays
    // false for the check after the call.
    bool checked = false;
    test::WhenModal drive([&](QWidget* m) {
        auto* w = qobject_cast<TMain_SaeGum_Form*>(m);
        ASSERT_TRUE(w);
        EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_SaeGum_Form"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("세금계산관리"));
        EXPECT_EQ(w->ui->SaeGum_RzDateTimeEdit1->date(), QDate(2024, 5, 1));
        EXPECT_EQ(w->list()->rowCount(), 3);
        // recNo counts from zero, so 2 is the third of three rows.
        EXPECT_EQ(w->list()->recNo(), 2);  // on the last row
        EXPECT_EQ(text(w, "RzPanel77"), QStringLiteral(" 3 건"));
        // The two kind-16 invoices with their VAT: 11,000 + 22,000 = 33,000.
        EXPECT_EQ(text(w, "RzPanel198"), QStringLiteral(" 33,000 "));
        // The kind-17 invoice less those of kind 16: 5,500 - 33,000 = -27,500.
        EXPECT_EQ(text(w, "RzPanel208"), QStringLiteral(" -27,500 "));
        // The layout must still fit a screen 1024 pixels wide; a longer caption or an added column
        // of controls can break this.
        EXPECT_LE(w->minimumSizeHint().width(), 1024);
        // Pictures are written only when the variable names a folder, so an ordinary run leaves no
        // files. It is done here, while all three rows are still listed.
        if (const QString dir = qEnvironmentVariable("VIMBO_SCREENSHOT_DIR"); !dir.isEmpty())
            w->grab().save(dir + QStringLiteral("/TMain_SaeGum_Form.png"));

        // The search by name replaces the list; "확인" restores it.
        TSaeGum_Search_Form search(w, w->workingDate());
        search.ui->RzDateTimeEdit1->setDate(QDate(2024, 5, 1));
        search.ui->RzDateTimeEdit2->setDate(QDate(2024, 5, 31));
        // The blanks around the name are deliberate: the search has to ignore them and still find
        // the customer's one paper invoice, row 12.
        search.ui->RzEdit1->setText(QStringLiteral(" 다라상사 "));
        search.ui->RzBitBtn1->click();
        EXPECT_EQ(w->list()->rowCount(), 1);
        EXPECT_EQ(text(w, "RzPanel77"), QStringLiteral(" 1 건"));
        // A name no customer has must empty the list as well as give the message, not leave the
        // earlier result standing.
        search.ui->RzEdit1->setText(QStringLiteral("없는상사"));
        search.ui->RzBitBtn1->click();
        EXPECT_EQ(rec.messages.last(), QStringLiteral("[ 검색자료없음 ] 검색한 자료가 없습니다.."));
        EXPECT_EQ(w->list()->rowCount(), 0);
        w->ui->RzBitBtn64->click();
        EXPECT_EQ(w->list()->rowCount(), 3);

        // The first invoice taken back: the list rebuilt, on the row that followed.
        w->list()->first();
        // The cursor is on row 11, the earliest. Its removal leaves 12 and 13, and the cursor must
        // land on 12, the row after the one taken back.
        w->ui->RzBitBtn67->click();
        EXPECT_EQ(rec.messages.last(), kTakeBackQuestion);
        EXPECT_EQ(w->list()->rowCount(), 2);
        EXPECT_EQ(w->list()->value(QStringLiteral("PANMAE_TOP_COUNT")).toInt(), 12);
        // "전월" from May: April, nothing listed.
        w->ui->RzBitBtn95->click();
        // The end date must be April's own last day: 31 May can't simply move back a month with
        // its day number kept.
        EXPECT_EQ(w->ui->SaeGum_RzDateTimeEdit2->date(), QDate(2024, 4, 30));
        EXPECT_EQ(text(w, "RzPanel77"), QStringLiteral(" 0 건"));
        // The list is empty after the step to April, which is what makes both the print and the
        // Excel export refuse. Moving these two checks before that step would change what they
        // test.
        w->SaeGum_PrintClick(301);
        EXPECT_EQ(rec.messages.last(), kNothingToPrint);
        w->ui->RzBitBtn63->click();
        EXPECT_EQ(titles.last(), QStringLiteral("엑셀불가"));
        checked = true;
        // F12 sent to the grid closes the window, which ends the modal call below. It comes last
        // because nothing in the window can be checked afterwards.
        test::key(w->ui->DBGridEh2, Qt::Key_F12);
    });
    mf->RzBitBtn31Click();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
    // A paper invoice taken back is deleted outright, so no row with key 11 remains. The
    // electronic test expects the opposite: its row stays and is only unmarked.
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                             "PANMAE_TOP_COUNT = 11")).toInt(),
              0);
}

TEST_F(ManagementWindows, TheSearchMenuOpensTheDialogOverTheWindow) {
    auto mf = mainWindow(false);
    QStringList seen;
    // EachModal is used because two modals come up in turn. The dialog lies over the window, so it
    // is seen and closed first, and the window after it.
    test::EachModal drive([&](QWidget* m) {
        seen << m->objectName();
        m->close();
    });
    mf->N24Click();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("SaeGum_Search_Form"),
                                 QStringLiteral("Main_SaeGum_Form")}));
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
}

// The paper window opens with its search dialog over it: one Esc closes the
// dialog and the next the window, each key going where the user's would; the
// electronic window, opened alone, closes with one.
TEST_F(ManagementWindows, OneEscPerWindowFromTheSearchMenu) {
    for (const bool electronic : {false, true}) {
        SCOPED_TRACE(electronic ? "electronic" : "paper");
        auto mf = mainWindow(electronic);
        mf->show();
        test::EscPresser esc;
        mf->N24Click();
        // The names are joined in the order the keys were sent, so one comparison checks which
        // windows took an Esc, in what order, and that none needed a second.
        EXPECT_EQ(esc.pressed.join(u' '),
                  electronic ? QStringLiteral("Main_SaeGum_JJ_Form")
                             : QStringLiteral("SaeGum_Search_Form Main_SaeGum_Form"));
        EXPECT_TRUE(esc.stuck.isEmpty()) << esc.stuck.join(u' ').toStdString();
        EXPECT_TRUE(Sub_Screen_Name.isEmpty());
    }
}

// A business number stored as ten digits (or a resident number as thirteen)
// is listed 3-2-5 (6-7) on every list, as the prints write it; what is
// stored stays.
TEST_F(ManagementWindows, ListsShowBusinessNumbersAsThePrintsDo) {
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET SAUPNO = '1138612349' WHERE GOGAEKCOUNT = 2"));
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET SAUPNO = '8001011234567' WHERE GOGAEKCOUNT = 1"));
    // Finds the columns by their heading, not by position, and reads the displayed text. Customers
    // with several invoices repeat their number, so duplicates are dropped and the rest sorted,
    // which makes the result independent of row order. A list without such a column gives an empty
    // result and fails the comparison.
    auto numbersOf = [](ui::TkccxGrid* g) {
        QStringList out;
        const QAbstractItemModel* m = g->view()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString().contains(QStringLiteral("사업자No")))
                for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
        out.removeDuplicates();
        out.sort();
        return out;
    };
    // In sorted order, to match numbersOf: customer 2's ten digits 1138612349 split 3-2-5,
    // customer 1's thirteen 8001011234567 split 6-7. A list compared with this must hold invoices
    // of both customers.
    const QStringList printed{QStringLiteral("113-86-12349"), QStringLiteral("800101-1234567")};
    for (const bool electronic : {false, true}) {
        SCOPED_TRACE(electronic ? "electronic" : "paper");
        auto mf = mainWindow(electronic);
        bool checked = false;
        test::WhenModal drive([&](QWidget* m) {
            if (auto* w = qobject_cast<TMain_SaeGum_Form*>(m)) {
                EXPECT_EQ(numbersOf(w->ui->DBGridEh2), printed);
            } else if (auto* e = qobject_cast<TMain_SaeGum_JJ_Form*>(m)) {
                e->ui->DateEdit1->setDate(QDate(2024, 5, 1));
                e->ui->SpeedButton1->click();
                EXPECT_EQ(numbersOf(e->ui->DBGridEh1), printed);
                EXPECT_EQ(numbersOf(e->ui->DBGridEh2), printed);
                e->ui->pc->setCurrentIndex(1);
                EXPECT_EQ(numbersOf(e->ui->DBGridEh4), printed);
            }
            checked = true;
            m->close();
        });
        mf->RzBitBtn31Click();
        EXPECT_TRUE(checked);
    }
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT SAUPNO FROM GOGAEK WHERE GOGAEKCOUNT = 2"))
                  .toString(),
              QStringLiteral("1138612349"));
}

TEST_F(ManagementWindows, ElectronicWindowPagesTakeBackAndServiceButtons) {
    auto mf = mainWindow(true, "2024-01-15");
    bool checked = false;
    test::WhenModal drive([&](QWidget* m) {
        auto* w = qobject_cast<TMain_SaeGum_JJ_Form*>(m);
        ASSERT_TRUE(w);
        EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_SaeGum_JJ_Form"));
        // "전월" in January: December of the year before.
        w->ui->RadioGroup2->setItemIndex(4);
        w->RadioGroup2Click();
        EXPECT_EQ(w->ui->DateEdit1->date(), QDate(2023, 12, 1));
        EXPECT_EQ(w->ui->DateEdit2->date(), QDate(2023, 12, 31));
        // Back to May, where the fixture's invoices lie; December 2023 would list nothing.
        w->ui->DateEdit1->setDate(QDate(2024, 5, 1));
        w->ui->DateEdit2->setDate(QDate(2024, 5, 31));
        w->ui->SpeedButton1->click();
        // Rows 21 and 22 of kind 18, then row 23 of kind 19, then the three paper invoices: 2 + 1
        // + 3 gives the 6 in the strip below.
        EXPECT_EQ(w->Top_SaeGum_Q1->rowCount(), 2);
        EXPECT_EQ(w->Top_SaeGum_Q12->rowCount(), 1);
        EXPECT_EQ(w->Top_SaeGum_Q1_1->rowCount(), 3);
        EXPECT_EQ(text(w, "J_pn_Count"), QStringLiteral(" 6 건"));
        EXPECT_EQ(text(w, "p_3"), QStringLiteral(" 33,000  "));
        // Kinds 16 and 18 add, 17 and 19 subtract: 33,000 + 77,000 - 5,500 - 6,600 = 97,900.
        EXPECT_EQ(text(w, "FlatPanel28"), QStringLiteral(" 97,900  "));
        EXPECT_LE(w->minimumSizeHint().width(), 1024);
        if (const QString dir = qEnvironmentVariable("VIMBO_SCREENSHOT_DIR"); !dir.isEmpty())
            w->grab().save(dir + QStringLiteral("/TMain_SaeGum_JJ_Form.png"));

        // The submission page builds its list on the page change.
        w->ui->pc->setCurrentIndex(1);
        // Paper and electronic invoices stand together in this list, hence all six.
        EXPECT_EQ(w->Top_GR_Q2->rowCount(), 6);
        EXPECT_EQ(text(w, "RzPanel14"), QStringLiteral(" 6 건"));
        w->ui->pc->setCurrentIndex(0);

        // A kind-18 row taken back on its page: unmarked, out of the lists.
        w->ui->JJ_PC->setCurrentIndex(0);
        w->Top_SaeGum_Q1->first();
        w->ui->btDelete->click();
        EXPECT_EQ(w->Top_SaeGum_Q1->rowCount(), 1);

        w->ui->RzBitBtn2->click();
        EXPECT_EQ(rec.messages.last(),
                  QStringLiteral("[ 주소없음 ] 홈페이지 주소가 설정되지 않았습니다."));
        // With no agent set, the service button must answer with the message that it isn't
        // installed. The agent is set globally, so it is cleared before the click and not left to
        // what ran earlier.
        platform::setTaxInvoiceAgent(nullptr);
        w->ui->RzBitBtn5->click();
        EXPECT_EQ(rec.messages.last(), platform::agentNotInstalledMessage());
        checked = true;
        w->ui->RzBitBtn54->click();
    });
    mf->N62Click();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
    // The row is still there after the take-back, with its mark at 0; a deleted row would not give
    // this value.
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT SAEGUM_PRINT FROM PANMAETOP WHERE "
                                             "PANMAE_TOP_COUNT = 21")).toString(),
              QStringLiteral("0"));
}

// Every "검색수" counts the rows its list shows, in each window that has one
// and whatever the list holds: several invoices, one taken back, none. The
// electronic window's strip below its three pages counts the three lists;
// the batch windows count the rows listed, not the groups they passed over
// (a branch its head office sums).
TEST_F(ManagementWindows, EveryCountIsTheRowsItsListShows) {
    // A head office with a branch, each with sales of May, for the batch windows.
    test::claims::addGroup(h.conn(), 3, 31);
    test::insertCustomer(h.conn(), 4, QStringLiteral("지점상사"),
                         {{"GG_SG_GG_N", 2},
                          {"GG_SG_M_GOGAEKCOUNT", 3},
                          {"SAUPNO", QStringLiteral("123-45-67890")}});
    test::claims::addSale(h.conn(), 41, 4, 3, QDate(2024, 5, 4));
    // Counts the rows the view really shows, leaving out hidden ones, so a label that merely
    // repeats the model's row count fails when some are hidden.
    const auto shown = [](ui::TkccxGrid* g) {
        const QTableView* v = g->view();
        int n = 0;
        for (int r = 0; r < v->model()->rowCount(); ++r) n += v->isRowHidden(r) ? 0 : 1;
        return n;
    };
    // Takes the text by value because remove() changes it. Commas go too, so " 1,234 건" reads as
    // 1234.
    const auto number = [](QString t) {
        return t.remove(QStringLiteral(" 건")).remove(u',').trimmed().toInt();
    };
    const auto counted = [this, number](QWidget* w, const char* label) {
        return number(text(w, label));
    };
    // The order matters, as the situations share one database: invoice 21 is still marked for the
    // first, and stays taken back from the second on. The last doesn't depend on it, since April
    // holds no invoices.
    const struct {
        const char* what;
        QDate from, to;
        int takeBack;  // an invoice taken back first
    } situations[] = {{"several invoices", {2024, 5, 1}, {2024, 5, 31}, 0},
                      {"an invoice taken back", {2024, 5, 1}, {2024, 5, 31}, 21},
                      {"none", {2024, 4, 1}, {2024, 4, 30}, 0}};
    for (const auto& k : situations) {
        SCOPED_TRACE(k.what);
        if (k.takeBack)
            ASSERT_TRUE(takeBackInvoice(h.conn(), k.takeBack, TakeBackButton::ElectronicPage).done);
        {
            // The inner blocks end each main window before the next is made in the other mode.
            auto mf = mainWindow(false);
            bool checked = false;
            test::WhenModal drive([&](QWidget* m) {
                auto* w = qobject_cast<TMain_SaeGum_Form*>(m);
                ASSERT_TRUE(w);
                w->ui->SaeGum_RzDateTimeEdit1->setDate(k.from);
                w->ui->SaeGum_RzDateTimeEdit2->setDate(k.to);
                w->ui->RzBitBtn64->click();
                EXPECT_EQ(counted(w, "RzPanel77"), shown(w->ui->DBGridEh2));
                checked = true;
                w->close();
            });
            mf->RzBitBtn31Click();
            EXPECT_TRUE(checked);
        }
        {
            auto mf = mainWindow(true);
            bool checked = false;
            test::WhenModal drive([&](QWidget* m) {
                auto* w = qobject_cast<TMain_SaeGum_JJ_Form*>(m);
                ASSERT_TRUE(w);
                w->ui->DateEdit1->setDate(k.from);
                w->ui->DateEdit2->setDate(k.to);
                w->ui->SpeedButton1->click();
                // Summed from the rows shown, not from the three labels, so the overall count is
                // checked on its own: 6 for the first situation, 5 once invoice 21 is gone, 0 for
                // April.
                int all = 0;
                for (const auto& [grid, label] : {std::pair{w->ui->DBGridEh1, "pn_Count"},
                                                  std::pair{w->ui->DBGridEh3, "pn_Count_2"},
                                                  std::pair{w->ui->DBGridEh2, "RzPanel50"}}) {
                    EXPECT_EQ(counted(w, label), shown(grid)) << label;
                    all += shown(grid);
                }
                EXPECT_EQ(counted(w, "J_pn_Count"), all);
                w->ui->pc->setCurrentIndex(1);
                EXPECT_EQ(counted(w, "RzPanel14"), shown(w->ui->DBGridEh4));
                checked = true;
                w->close();
            });
            mf->N62Click();
            EXPECT_TRUE(checked);
        }
        for (const bool electronic : {false, true}) {
            SCOPED_TRACE(electronic ? "electronic batch" : "paper batch");
            auto mf = mainWindow(electronic);
            mf->N27Click();
            // The batch form opens as a sub-screen and not as a modal, so it is driven directly
            // after the click, without WhenModal. If it didn't open, the recorded messages are
            // printed with the failure.
            auto* w = qobject_cast<BatchIssueForm*>(mf->subScreen());
            ASSERT_TRUE(w) << rec.messages.join('|').toStdString();
            w->SaeGum_RzDateTimeEdit1->setDate(k.from);
            w->SaeGum_RzDateTimeEdit2->setDate(k.to);
            w->RzBitBtn64Click();
            EXPECT_EQ(number(w->L_Count->text()), shown(w->DBGridEh2));
        }
    }
}

}  // namespace
