// The customer window's print menu, slip search, hand-filled invoices, batch
// statements and the batch-invoice cancel, on a real database with the windows
// of other subsystems played by stand-ins.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/mainform/mainform.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "core/ui/windowregistry.h"
#include "customers/customerprints.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "standins.h"
#include "support/shippedtemplates.h"
#include "support/whenmodal.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::HubDb;
using vimbo::test::MessageRecorder;
using vimbo::test::StandIn;
using vimbo::test::WhenModal;

namespace {

// addCustomers picks from this by i % 3, so multiples of three are 도매, a remainder of one is 소매
// and a remainder of two has no category. Of customers 1 to 50 that makes 16, 17 and 17, the
// counts the grouped list is checked against.
const QString kCategories[] = {QStringLiteral("도매"), QStringLiteral("소매"), QString()};

class HubCommands : public ::testing::Test {
  protected:
    // The windows must be registered before openHub, which opens the form by name through the
    // window registry. The company settings supply the sender text; USERSANGHO is the name the
    // sender labels are later searched for.
    void SetUp() override {
        registerCustomerWindows();
        registerHubWindows();
        settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("3"));
        settings::setSysUser(QStringLiteral("USERSANGHO"), QStringLiteral("(주)한빛상사"));
        settings::setSysUser(QStringLiteral("USERNAME"), QStringLiteral("홍길동"));
        settings::setSysUser(QStringLiteral("POSTNO"), QStringLiteral("04524"));
        settings::setSysUser(QStringLiteral("SAUPJANGADDRE"),
                             QStringLiteral("서울특별시 중구 세종대로 110"));
        settings::setSysUser(QStringLiteral("SAUPJANGADDRE2"), QStringLiteral("3층"));
        test::installShippedTemplates();
    }
    void TearDown() override {
        delete Main_GoGaek_Form;
        for (const QString& f : standIns_) unregisterWindow(f);
        registerCustomerWindows();
    }

    // Customers 1..n, Korean names in key order, three categories (one empty).
    void addCustomers(int n) {
        // The number in the name is padded to two digits, so sorting by name gives key order up to
        // 99: 거래처02상사 comes before 거래처10상사, which unpadded numbers would reverse.
        for (int i = 1; i <= n; ++i)
            h.addCustomer(i, QStringLiteral("거래처%1상사").arg(i, 2, 10, QLatin1Char('0')),
                          {{"GOGUBUN_S", kCategories[i % 3]},
                           {"PC_POST", QStringLiteral("%1").arg(10000 + i)},
                           {"PC_ADDR1", QStringLiteral("경기도 수원시 팔달구 %1번길").arg(i)},
                           {"PC_ADDR2", QStringLiteral("%1호").arg(100 + i)},
                           {"NAME1", QStringLiteral("김대표")},
                           {"PAN_SELECT_NAME", QStringLiteral("귀하")},
                           {"TOTALMISUPAY", 1000.0 * i}});
    }

    // The mode argument decides which face the window opens with: Main_JunPu_Form for the slip
    // tests, an empty string for the plain customer list. The expectation does not stop the test,
    // so a failed open still returns null to the caller.
    TMain_GoGaek_Form* openHub(bool slipMode = false) {
        auto* w = qobject_cast<TMain_GoGaek_Form*>(openWindow(
            QStringLiteral("Main_GoGaek_Form"), nullptr,
            {{QStringLiteral("mode"), slipMode ? QStringLiteral("Main_JunPu_Form") : QString()}}));
        EXPECT_TRUE(w);
        return w;
    }

    void standIn(const QString& form, std::function<void(StandIn&)> build, StandIn::Step step) {
        standIns_ << form;
        test::standIn(form, std::move(build), std::move(step));
    }

    // Runs a print item and gives back what the preview showed.
    report::PreparedReport print(TMain_GoGaek_Form& w, int tag) {
        // The preview is modal and holds up Go_PrintClick until it is closed, so the closer has to
        // exist before the click. It copies the report out before closing the window. Another kind
        // of modal window is closed as well but leaves the report empty, which callers can test
        // for.
        report::PreparedReport shown;
        WhenModal closer([&](QWidget* m) {
            if (auto* p = qobject_cast<preview::TMain_Print_Form*>(m)) shown = p->shownReport();
            m->close();
        });
        w.Go_PrintClick(tag);
        return shown;
    }

    HubDb h;
    MessageRecorder rec;
    QStringList standIns_;
};

// Reads the report back as text by way of a real PDF, so fonts and encoding are tested along with
// the layout. A failed export gives an empty string, and so does a pdftotext that cannot be
// started; the caller's search for a name then fails instead of passing unnoticed.
QString pdfText(const report::PreparedReport& r, const QString& pdf) {
    if (!report::exportPdf(r, pdf)) return {};
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts printed items that contain the text, not occurrences: an item holding it twice still adds
// one. That suits labels, where the company name is one item per label.
int countOf(const report::PreparedReport& r, const QString& text) {
    int n = 0;
    for (const auto& page : r.pages)
        for (const auto& it : page.items) n += it.text.contains(text) ? 1 : 0;
    return n;
}

}  // namespace

// ---- print -----------------------------------------------------------------------------

TEST_F(HubCommands, EveryPrintItemRendersItsTemplateOnItsPaper) {
    addCustomers(25);
    TMain_GoGaek_Form* w = openHub();
    ASSERT_EQ(h.ds("Go_Query1").rowCount(), 26);  // and the stock-keeping row
    const QList<QAction*> items = w->RzMenuButton1->menu()->actions();
    ASSERT_EQ(items.size(), 19);
    EXPECT_EQ(items[0]->text(), "거래처(업체) 전체원장 리스트 [검색순]");
    // An action carries its print tag as data, the number Go_PrintClick takes. Tags are not menu
    // positions: the nineteenth item has tag 32.
    EXPECT_EQ(items[18]->data().toInt(), 32);

    QTemporaryDir dir;
    // With VIMBO_REPORT_OUT set, the PDFs go to that folder and stay there for viewing; otherwise
    // they go to the temporary folder, which is removed at the end of the test.
    const QString out = qEnvironmentVariable("VIMBO_REPORT_OUT", dir.path());
    // Tags of the lists printed sideways. Their paper size is still given as 210 by 297, with the
    // turn held in the landscape flag alone, so width and height are checked alike for both kinds.
    const QSet<int> landscape{17, 18, 31, 32};
    for (const prints::PrintItem& item : prints::printItems()) {
        SCOPED_TRACE(item.file.toStdString());
        // Starts from the first customer again, so an item's result does not depend on the row the
        // previous print left current.
        h.ds("Go_Query1").first();
        const report::PreparedReport r = print(*w, item.tag);
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
        rec.messages.clear();
        // Must stop the test here, since the checks below read pages[0].
        ASSERT_FALSE(r.empty());
        EXPECT_DOUBLE_EQ(r.pages[0].paperWidth, 210);
        EXPECT_DOUBLE_EQ(r.pages[0].paperHeight, 297);
        EXPECT_EQ(r.pages[0].landscape, landscape.contains(item.tag));
        const QString text =
            pdfText(r, out + QStringLiteral("/tag%1.pdf").arg(item.tag, 2, 10, QLatin1Char('0')));
        // Sender labels carry the company; everything else the customers.
        const bool senderLabel = item.tag >= 11 && item.tag <= 13;
        EXPECT_TRUE(text.contains(senderLabel ? "(주)한빛상사" : "거래처01상사"))
            << text.left(400).toStdString();
    }
}

TEST_F(HubCommands, LabelSheetsAndGroupedLists) {
    addCustomers(50);
    TMain_GoGaek_Form* w = openHub();
    ASSERT_EQ(h.ds("Go_Query1").rowCount(), 51);  // and the stock-keeping row
    // 21 labels a sheet: 17 rows of three, seven rows a page.
    EXPECT_EQ(print(*w, 10).pages.size(), 3u);
    // A sender label repeats the company once per listed customer.
    EXPECT_EQ(countOf(print(*w, 13), "(주)한빛상사"), 51);
    // Groups by category: customers without one come first, with their count.
    const report::PreparedReport grouped = print(*w, 2);
    // Printing the grouped list leaves the dataset itself in category order and on its first row,
    // a customer without a category.
    EXPECT_EQ(h.ds("Go_Query1").text("GOGUBUN_S"), "");
    QStringList heads, counts;
    for (const auto& page : grouped.pages)
        for (const auto& it : page.items) {
            // Trimmed because the title of the group without a category has nothing after its
            // colon; without the trim a trailing blank would decide the comparison.
            if (it.name == "GroupTitle") heads << it.text.trimmed();
            if (it.name == "GroupCount") counts << it.text;
        }
    EXPECT_EQ(heads, QStringList({"업체분류:", "업체분류: <<재고관리>>", "업체분류: 도매",
                                  "업체분류: 소매"}));
    // In heading order: customers 2, 5 to 50 have no category (17), the stock-keeping row forms a
    // group of its own (1), 3, 6 to 48 are 도매 (16) and 1, 4 to 49 are 소매 (17). Together they make
    // the 51 listed rows.
    EXPECT_EQ(counts, QStringList({"소계 (17 곳)", "소계 (1 곳)", "소계 (16 곳)", "소계 (17 곳)"}));
}

TEST_F(HubCommands, PrintEditOpensTheDesignerAndAnEmptyListIsRefused) {
    addCustomers(2);
    TMain_GoGaek_Form* w = openHub();
    // With this box ticked the same print call opens the template designer in place of the
    // preview. The class name of the modal window tells the two apart.
    w->Print_RzCheckBox1->setChecked(true);
    QString opened;
    {
        WhenModal closer([&](QWidget* m) {
            opened = QString::fromLatin1(m->metaObject()->className());
            m->close();
        });
        w->Go_PrintClick(1);
    }
    EXPECT_TRUE(opened.contains("Designer")) << opened.toStdString();
    // The box is still ticked, so this shows that the check for an empty list also holds on the
    // way to the designer. A closed dataset counts as empty.
    h.ds("Go_Query1").close();
    w->Go_PrintClick(1);
    EXPECT_EQ(rec.messages, QStringList{"[ 자료없음 ] 출력하고자 하는 자료가 없습니다.."});
}

// ---- find a slip -----------------------------------------------------------------------

TEST_F(HubCommands, FindSlip) {
    h.addCustomer(1, QStringLiteral("가나상사"));
    h.addCustomer(2, QStringLiteral("다라무역"));
    h.addCustomer(3, QStringLiteral("마바유통"));
    h.addCustomer(4, QStringLiteral("사아상회"));
    // Adds a slip and then overwrites its printed number, so a test can give two slips the same
    // number. The key and the number are separate values, and the search cases use both.
    auto slip = [&](int key, int customer, const QDate& d, const QString& number) {
        h.addSlip(key, customer, 5, QStringLiteral("판 매"), d);
        h.conn().execute(
            QStringLiteral(
                "UPDATE PANMAETOP SET PANMAE_TOP_JUNPU_NAME = ? WHERE PANMAE_TOP_COUNT = ?"),
            {number, key});
    };
    slip(500, 1, QDate(2024, 5, 20), QStringLiteral("240520-500"));
    slip(601, 2, QDate(2024, 5, 1), QStringLiteral("240501-77"));
    slip(602, 3, QDate(2024, 5, 1), QStringLiteral("240501-77"));
    slip(700, 4, QDate(2023, 1, 1), QStringLiteral("230101-700"));
    // These run from 2023-02-01 to 2023-05-16, all later than slip 700 of the same customer. The
    // search for 230101-700 therefore finds customer 4, but the slip is not among those listed for
    // him, which has a message of its own.
    for (int i = 0; i < 105; ++i)
        slip(800 + i, 4, QDate(2023, 2, 1).addDays(i), QStringLiteral("N-%1").arg(i));
    // The pick list takes the second row.
    standIn(QStringLiteral("TGoGaek_Memo_Dong_Form"), nullptr,
            [&](StandIn&) { h.ds("PanTop_JunPu_Query1").moveTo(1); });

    struct Case {
        const char* label;  // JP_Label's caption
        QString typed;
        QList<int> listed;  // customers listed afterwards; empty: unchanged
        int slip;           // current slip, 0: none checked
        QString message;
        bool cleared;
    };
    const QString none = QStringLiteral("[ 자료없음] 찾고자 하는 자료가 없습니다.");
    // The caption of JP_Label picks the kind of search: without the final dot the text is a slip
    // number, with it the slip's key, so 500 finds slip 500 and 5x0 finds nothing. Blanks around
    // the number are ignored. A quote, a percent sign or an emoji in the text must give the plain
    // not-found message and no database error.
    const Case cases[] = {
        {"전표번호검색", QStringLiteral(" 240520-500 "), {1}, 500, {}, true},
        {"전표번호검색", QStringLiteral("240501-77"), {2, 3}, 602, {}, true},
        {"전표번호검색",
         QStringLiteral("230101-700"),
         {4},
         0,
         QStringLiteral("[ TOP자료없음] 찾고자 하는 자료가 없습니다."),
         false},
        {"전표번호검색", QStringLiteral("999999-1"), {}, 0, none, false},
        {"전표번호검색",
         QStringLiteral("   "),
         {},
         0,
         QStringLiteral("[ 전표번호입력요망 ] 전표번호입력요망을 입력하세요."),
         false},
        {"전표번호검색", QStringLiteral("24'05%"), {}, 0, none, false},
        {"전표번호검색", QStringLiteral("전표😀"), {}, 0, none, false},
        {"전표번호검색.", QStringLiteral("500"), {1}, 500, {}, true},
        {"전표번호검색.", QStringLiteral("5x0"), {}, 0, none, false},
    };
    TMain_GoGaek_Form* w = openHub(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        rec.messages.clear();
        w->JP_Label->setText(QString::fromUtf8(c.label));
        w->RzEdit2->setText(c.typed);
        // Taken before the search, because the cases share one window: a search that finds nothing
        // must leave the list of the case before it, not an empty one.
        const QList<int> before = HubDb::keys(h.ds("Go_Query1"), "GOGAEKCOUNT");
        // Emitting the signal runs the same search as the Enter key, without needing a shown and
        // focused window.
        emit w->RzEdit2->returnPressed();
        EXPECT_EQ(rec.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(HubDb::keys(h.ds("Go_Query1"), "GOGAEKCOUNT"),
                  c.listed.isEmpty() ? before : c.listed);
        if (c.slip) {
            EXPECT_EQ(h.ds("PanTop_Query1").integer("PANMAE_TOP_COUNT"), c.slip);
        }
        if (c.listed.size() == 2) {
            EXPECT_EQ(h.ds("Go_Query1").integer("GOGAEKCOUNT"), 3);
        }
        // The field is emptied after a full success and keeps the typed text otherwise, so the
        // user can correct it. Finding the customer but not the slip does not count as success.
        EXPECT_EQ(w->RzEdit2->text().isEmpty(), c.cleared);
    }
}

// ---- hand-filled invoices and batch statements ------------------------------------------

namespace {

struct Seen {
    QString form, title, date, button1Date;
    QStringList texts;  // objectName=text of the line edits and buttons
    QStringList disabled;
};

void invoiceControls(StandIn& w, QList<Seen>* seen) {
    auto* date = w.add<QDateEdit>(QStringLiteral("DateEdit1"));
    date->setDate(QDate(2000, 1, 1));
    auto* b1 = w.add<QPushButton>(QStringLiteral("Button1"));
    QObject::connect(b1, &QPushButton::clicked, &w, [&w, date, seen] {
        Seen s;
        s.form = w.objectName();
        s.button1Date = date->date().toString(Qt::ISODate);
        seen->append(s);
    });
    for (const QString& e : newslip::kBuyerFields) w.add<QLineEdit>(e);
    for (const char* b : {"RzBitBtn1", "RzBitBtn4", "RzBitBtn5", "RzBitBtn10", "RzBitBtn11"})
        w.add<QPushButton>(QString::fromLatin1(b))->setText(QStringLiteral("-"));
    w.add<QWidget>(QStringLiteral("Panel2"))->setEnabled(false);
    w.child<QPushButton>(QStringLiteral("RzBitBtn5"))->setEnabled(false);
    w.child<QPushButton>(QStringLiteral("RzBitBtn10"))->setEnabled(false);
}

StandIn::Step recordInvoice(QList<Seen>* seen) {
    return [seen](StandIn& w) {
        // If the opener never clicked Button1 there is no record yet. An empty one is added, so
        // the test fails on its missing button1Date and not on a read past the end.
        if (seen->isEmpty()) seen->append(Seen());
        Seen& s = seen->last();
        s.form = w.objectName();
        s.title = w.windowTitle();
        s.date = w.child<QDateEdit>(QStringLiteral("DateEdit1"))->date().toString(Qt::ISODate);
        // A QDateEdit contains a line edit of Qt's own whose name starts with qt_. It is skipped,
        // as its text would otherwise appear among the invoice fields.
        for (QLineEdit* e : w.findChildren<QLineEdit*>())
            if (!e->text().isEmpty() && !e->objectName().startsWith("qt_"))
                s.texts << e->objectName() + "=" + e->text();
        for (const char* b : {"RzBitBtn1", "RzBitBtn4"})
            s.texts << QString::fromLatin1(b) + "=" +
                           w.child<QPushButton>(QString::fromLatin1(b))->text();
        // isEnabled is also false for a child of a disabled parent, so named controls inside a
        // disabled panel would be listed too. Unnamed widgets are left out.
        for (QWidget* c : w.findChildren<QWidget*>())
            if (!c->isEnabled() && !c->objectName().isEmpty()) s.disabled << c->objectName();
        s.texts.sort();
        s.disabled.sort();
    };
}

}  // namespace

TEST_F(HubCommands, HandFilledInvoices) {
    h.addCustomer(1, QStringLiteral("가나상사"),
                  {{"SAUPNO", "123-45-67890"},
                   {"SAEGUM_BU_NO", "0001"},
                   {"SAUPNAME", "김가나"},
                   {"UPTAE", "도소매"},
                   {"JONGMUK", "잡화"},
                   {"ADDR1", "서울"},
                   {"ADDR2", "1층"},
                   {"NAME2", "a@b.kr"},
                   {"TEL1", "02-1234-5678"},
                   {"DAMDANGNAME_S", "이영업"},
                   {"GG_SG_GG_N", 2}});
    settings::setLanCon1(QStringLiteral("P_GITA_15"), QStringLiteral("1"));
    QList<Seen> seen;
    for (const QString& f : {newslip::kPaperSalesInvoice, newslip::kPaperPurchaseInvoice,
                             newslip::kElectronicSalesInvoice, newslip::kElectronicPurchaseInvoice})
        standIn(
            f, [&seen](StandIn& w) { invoiceControls(w, &seen); }, recordInvoice(&seen));
    TMain_GoGaek_Form* w = openHub(true);
    ASSERT_TRUE(h.ds("Go_Query1").locate("GOGAEKCOUNT", 1));
    // What both electronic windows receive from the customer's row. The two address parts are not
    // adjacent: ADDR1 goes to FlatEdit4 and ADDR2 to FlatEdit7. The paper windows get none of it,
    // and the sub-number 0001 appears in the electronic sales window alone.
    const QStringList buyer{"FlatEdit1=123-45-67890", "FlatEdit2=가나상사", "FlatEdit3=김가나",
                            "FlatEdit4=서울",         "FlatEdit5=도소매",   "FlatEdit6=잡화",
                            "FlatEdit7=1층",          "eGo_DamDang=이영업", "eGo_Email=a@b.kr",
                            "eGo_Tel=02-1234-5678"};
    struct Case {
        const char* jj;
        bool sales;
        QString form, title;
        QStringList texts, disabled;
    };
    // JJ_YESNO picks paper (0) or electronic (1), and the button picks sales or purchase, giving
    // four windows. The electronic sales case is the one where the opener enables the three
    // controls that started disabled, and it disables RzBitBtn11 instead.
    const Case cases[] = {
        {"0",
         true,
         newslip::kPaperSalesInvoice,
         "",
         {"RzBitBtn1=인쇄 저장", "RzBitBtn4=-"},
         {"Panel2", "RzBitBtn10", "RzBitBtn5"}},
        {"0",
         false,
         newslip::kPaperPurchaseInvoice,
         "",
         {"RzBitBtn1=-", "RzBitBtn4=저장 하기"},
         {"Panel2", "RzBitBtn10", "RzBitBtn5"}},
        {"1",
         true,
         newslip::kElectronicSalesInvoice,
         "전자세금계산서 매출.",
         buyer + QStringList{"FlatEdit1_7=0001", "RzBitBtn1=-", "RzBitBtn4=-"},
         {"RzBitBtn11"}},
        {"1",
         false,
         newslip::kElectronicPurchaseInvoice,
         "",
         buyer + QStringList{"RzBitBtn1=-", "RzBitBtn4=-"},
         {"Panel2", "RzBitBtn10", "RzBitBtn5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        seen.clear();
        settings::setSysUser(QStringLiteral("JJ_YESNO"), QString::fromLatin1(c.jj));
        c.sales ? w->RzBitBtn43Click() : w->RzBitBtn80Click();
        // One record means one click on Button1 and one run of the window: the run completes the
        // click's record, while a second click would have added another.
        ASSERT_EQ(seen.size(), 1) << rec.messages.join('\n').toStdString();
        EXPECT_EQ(seen[0].form, c.form);
        EXPECT_EQ(seen[0].button1Date, "2024-05-20");  // the date is set before Button1Click
        EXPECT_EQ(seen[0].date, "2024-05-20");
        if (!c.title.isEmpty()) {
            EXPECT_EQ(seen[0].title, c.title);
        }
        QStringList texts = c.texts, disabled = c.disabled;
        texts.sort();
        disabled.sort();
        EXPECT_EQ(seen[0].texts, texts);
        EXPECT_EQ(seen[0].disabled, disabled);
    }
    EXPECT_TRUE(rec.messages.isEmpty());

    // A branch when only the head office issues invoices.
    seen.clear();
    // The value 2 makes this a branch that may not issue invoices. It is put back to 1 below, so
    // the next refusal can come from the missing window and not from this setting.
    settings::setLanCon1(QStringLiteral("P_GITA_15"), QStringLiteral("2"));
    w->RzBitBtn43Click();
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(rec.messages.value(0),
              "자사 사업장에서는 세금계산서 발행불가\r\r(본사 사업장에서 일괄발행)");
    settings::setLanCon1(QStringLiteral("P_GITA_15"), QStringLiteral("1"));

    // An unregistered window: the message, nothing opened.
    rec.messages.clear();
    // JJ_YESNO is still 1 from the last case above, so the purchase button looks for exactly this
    // window.
    unregisterWindow(newslip::kElectronicPurchaseInvoice);
    w->RzBitBtn80Click();
    EXPECT_EQ(rec.messages, QStringList{TMain_Form::kNotAvailable});
    EXPECT_TRUE(w->findChild<QPushButton*>("RzBitBtn80")->isEnabled());
}

TEST_F(HubCommands, InvoiceRefusals) {
    // The stock-keeping row is an entry of the customer table known by this name, and it cannot be
    // invoiced.
    h.addCustomer(1, QStringLiteral("<<재고관리>>"));
    QList<Seen> seen;
    standIn(
        newslip::kPaperSalesInvoice, [&seen](StandIn& w) { invoiceControls(w, &seen); },
        recordInvoice(&seen));
    TMain_GoGaek_Form* w = openHub(true);
    ASSERT_TRUE(h.ds("Go_Query1").locate("GOGAEKCOUNT", 1));
    w->RzBitBtn43Click();
    EXPECT_EQ(rec.messages,
              QStringList{"[ 자료접근 권한없음 ] 본 자료는 입력할수 없는 자료입니다."});
    // An empty list offers a new customer.
    rec.messages.clear();
    h.ds("Go_Query1").close();
    QString opened;
    {
        // The offer opens a modal window that would hold up the click for good, so it is closed as
        // soon as its name is noted. An empty name at the end means that nothing opened.
        WhenModal closer([&](QWidget* m) {
            opened = m->objectName();
            m->close();
        });
        w->RzBitBtn43Click();
    }
    EXPECT_EQ(rec.messages.value(0),
              "[ 거래처/업체 자료없음 ] 거래처/업체 자료가없으므로 신규등록 하십시요..");
    EXPECT_FALSE(opened.isEmpty());
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(HubCommands, BatchStatementPresets) {
    const QString modes[] = {"", "면세", "세별도", "세포함", "영세"};
    // The tax item expected for the mode at the same position: no mode and 면세 both give 0, 세별도 1,
    // 세포함 2, and 영세 leaves none chosen, -1.
    const int items[] = {0, 0, 1, 2, -1};
    for (int i = 0; i < 5; ++i)
        h.addCustomer(i + 1, QStringLiteral("거래처%1").arg(i + 1),
                      {{"JAMGO_1", modes[i]}, {"MISU_PRINT", i == 2 ? "True" : "False"}});
    struct Got {
        QStringList dates;
        int vat;
        bool misu;
    };
    QList<Got> got;
    // Four pairs of from and to dates. The first of a pair must become the first day of the month
    // and the second the current working day, 2024-05-01 and 2024-05-20.
    const QStringList dates{"DateEdit1",       "DateEdit2",       "DateEdit3", "DateEdit4",
                            "RzDateTimeEdit1", "RzDateTimeEdit2", "DateEdit5", "DateEdit6"};
    standIn(
        newslip::kBatchStatementWindow,
        [&](StandIn& w) {
            for (const QString& d : dates) w.add<QDateEdit>(d);
            // Starts at -1, no item chosen, so the expected 0 for customers without a mode proves
            // that the opener set it.
            w.add<QWidget>(newslip::kVatGroup)->setProperty(newslip::kVatItemProperty, -1);
            w.add<QCheckBox>(QStringLiteral("RzDBCheckBox1"));
        },
        [&](StandIn& w) {
            Got g;
            for (const QString& d : dates)
                g.dates << w.child<QDateEdit>(d)->date().toString(Qt::ISODate);
            g.vat =
                w.child<QWidget>(newslip::kVatGroup)->property(newslip::kVatItemProperty).toInt();
            g.misu = w.child<QCheckBox>(QStringLiteral("RzDBCheckBox1"))->isChecked();
            got << g;
        });
    TMain_GoGaek_Form* w = openHub(true);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(modes[i].toStdString());
        got.clear();
        ASSERT_TRUE(h.ds("Go_Query1").locate("GOGAEKCOUNT", i + 1));
        w->findChild<QPushButton*>("RzBitBtn42")->click();
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].dates,
                  QStringList({"2024-05-01", "2024-05-20", "2024-05-01", "2024-05-20", "2024-05-01",
                               "2024-05-20", "2024-05-01", "2024-05-20"}));
        EXPECT_EQ(got[0].vat, items[i]);
        EXPECT_EQ(got[0].misu, i == 2);
    }
    // The counter belongs to the class and may include windows of earlier tests, hence at least
    // five and not exactly five. It shows that the windows opened above were destroyed.
    EXPECT_EQ(StandIn::destroyed >= 5, true);
}

TEST_F(HubCommands, CancelBatchInvoiceMarks) {
    h.addCustomer(1, QStringLiteral("가나상사"));
    h.addSlip(10, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 20));
    h.addSlip(11, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 21));
    // 10 printed as its own paper invoice; 11 sent as an electronic one.
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN = 16, SG_P_PRT_2 = 1 "
        "WHERE PANMAE_TOP_COUNT = 10"));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1', TOP_SG_SERIALNUM = "
                       "'SN-1', SG_P_EDI_1 = 1, SG_P_PRT_2 = 1 WHERE PANMAE_TOP_COUNT = 11"));
    TMain_GoGaek_Form* w = openHub(true);
    ASSERT_TRUE(h.ds("Go_Query1").locate("GOGAEKCOUNT", 1));
    w->RzBitBtn22_1Click();
    // The cancel works on the current slip of this dataset, so the row is placed before the menu
    // item is triggered.
    ASSERT_TRUE(h.ds("PanTop_Query1").locate("PANMAE_TOP_COUNT", 10));
    const QStringList before = h.dump("PANMAETOP", "PANMAE_TOP_COUNT");
    auto* n1 = w->findChild<QAction*>("N1");
    ASSERT_TRUE(n1);
    EXPECT_EQ(n1->text(), "세금일괄발행 취소");
    // Answers no to the question first. The dump of the whole table then shows that a declined
    // cancel changes no slip, the current one or another.
    rec.answer = false;
    n1->trigger();
    EXPECT_EQ(rec.questionTitles, QStringList{"수정확인"});
    EXPECT_EQ(h.dump("PANMAETOP", "PANMAE_TOP_COUNT"), before);
    rec.answer = true;
    n1->trigger();
    const db::Row r =
        h.conn()
            .select(QStringLiteral("SELECT SAEGUM_PRINT, TOP_SG_SERIALNUM, SG_P_EDI_1, "
                                   "SG_P_PRT_2 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 10"))
            .rows.at(0);
    EXPECT_EQ(r[0].toString(), "0");
    EXPECT_TRUE(r[1].isNull() || r[1].toString().isEmpty());
    EXPECT_EQ(r[2].toInt(), 0);
    EXPECT_EQ(r[3].toInt(), 0);

    // An electronic invoice is taken back in its management window only.
    ASSERT_TRUE(h.ds("PanTop_Query1").locate("PANMAE_TOP_COUNT", 11));
    // A fresh dump is needed because cancelling slip 10 has changed the table since the first one.
    // The answer is still yes here, so the refusal comes from the slip's electronic invoice and
    // not from the question.
    const QStringList sent = h.dump("PANMAETOP", "PANMAE_TOP_COUNT");
    rec.messages.clear();
    n1->trigger();
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_TRUE(rec.messages.last().startsWith(QStringLiteral("[ 발행취소 불가 ]")))
        << rec.messages.last().toStdString();
    EXPECT_TRUE(rec.messages.last().contains(QStringLiteral("SN-1")));
    EXPECT_EQ(h.dump("PANMAETOP", "PANMAE_TOP_COUNT"), sent);
}

TEST_F(HubCommands, ToolWindowsAndTheirRefusals) {
    h.addCustomer(1, QStringLiteral("가나상사"));
    int runs = 0;
    for (const QString& f : {newslip::kBulkDeleteWindow, newslip::kSlipExcelWindow})
        standIn(f, nullptr, [&](StandIn&) { ++runs; });
    TMain_GoGaek_Form* w = openHub(true);
    // The import window is not registered here: its button waits.
    EXPECT_FALSE(w->RzBitBtn37->isEnabled());
    EXPECT_EQ(w->RzBitBtn37->toolTip(), TMain_Form::kNotAvailable);
    // Refused without administrator rights, then opened with them. The counter stands at 1 after
    // both clicks, so the refused one opened nothing.
    session().administrator = false;
    w->RzBitBtn40_1Click();
    session().administrator = true;
    w->RzBitBtn40_1Click();
    EXPECT_EQ(runs, 1);
    // No slips listed: no slip export.
    w->RzBitBtn14Click();
    // Unchanged, so the export window stayed closed. The message list below is compared as a
    // whole, which also shows that the permitted opening gave no message.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rec.messages,
              QStringList({"[ 삭제권한없음 ] 본 기능은 관리자만 사용할수 있는 기능입니다. 관리자 "
                           "비밀번호로 다시 로고인 하십시요.",
                           "[ 자료없음 ] 자료가 없습니다..."}));
    auto* recompute = w->findChild<QPushButton*>("RzBitBtn21_1");
    ASSERT_TRUE(recompute);
    // isHidden tells of a button hidden on its own account. isVisible would also be false when
    // just the window around it is not shown, and would prove nothing here.
    EXPECT_TRUE(recompute->isHidden());
}
