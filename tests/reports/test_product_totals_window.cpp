// The totals-by-product window as a user drives it: opened from the menu
// docked, over the product window and over another screen, the product
// search, the lists of the current product, the details tab, the conditions
// dialog, the administrator's rules, the kept settings and the prints.
#include <QAction>
#include <QDateEdit>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/preview/output.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/ui/listcombo.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/registerhub.h"
#include "products/windows/registerproducts.h"
#include "reports/product_world.h"
#include "reports/totals_fixture.h"
#include "reports/windows/jaepumsearchform.h"
#include "reports/windows/jibgaejaepumnewform.h"
#include "reports/windows/registerreports.h"
#include "support/shippedtemplates.h"
#include "support/timing.h"
#include "support/whenmodal.h"

namespace vimbo::test {
namespace {

const QString kForm = QStringLiteral("Main_JibGae_JaePum_New_Form");
using Form = TMain_JibGae_JaePum_New_Form;
using Search = TMain_JibGae_JaePum_Search_Form;

class ProductTotalsWindow : public ProductWorld {
  protected:
    void SetUp() override {
        ProductWorld::SetUp();
        reports::registerReportWindows();
        installShippedTemplates();
        settings::setLanCon1(QStringLiteral("P_GuGaek5"), QStringLiteral("1"));
    }
    void TearDown() override {
        session().administrator = true;
        preview::TMain_Print_Form::printFunction() = nullptr;
        ProductWorld::TearDown();
    }

    // A window of April, opened as the registry opens it over no screen.
    std::unique_ptr<Form> open() {
        std::unique_ptr<Form> w(dynamic_cast<Form*>(openWindow(
            kForm, nullptr, {{QStringLiteral("workingDate"), QStringLiteral("2024-04-30")}})));
        w->PanMae_DateEdit1->setDate(kFrom);
        w->RzBitBtn89->click();
        return w;
    }

    // A label of the window's pages (docked, they live in the main window).
    static QString text(QWidget* root, const char* name) {
        auto* l = root->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }

    static std::set<int> keys(const db::Dataset& d) {
        std::set<int> out;
        for (int r = 0; r < d.rowCount(); ++r)
            out.insert(d.valueAt(r, d.fieldIndex(QStringLiteral("JAEPUMCOUNT"))).toInt());
        return out;
    }

    static QString pdfText(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(ProductTotalsWindow, OpensDockedOverTheProductWindowAndOverAnother) {
    customers::registerHubWindows();
    products::registerProductWindows();
    TMain_Form mf;
    signInForTotals(mf, QDate(2024, 4, 20));
    mf.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
    ASSERT_TRUE(mf.actionNamed(QStringLiteral("N42"))->isEnabled());
    ASSERT_TRUE(mf.actionNamed(QStringLiteral("MenuItem9"))->isEnabled());
    mf.MenuItem9Click();
    QPointer<Form> w = dynamic_cast<Form*>(mf.subScreen());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), u("지료집계 제품별"));
    EXPECT_EQ(w->RzPageControl1->count(), 3);
    EXPECT_EQ(w->List_RzComboBox1->count(), 5);
    EXPECT_EQ(w->JaePum_RzEdit1->maxLength(), 38);
    EXPECT_TRUE(w->JaePum_RzEdit3->isHidden());
    // "제품전체보기" stands in the banner, beside the print button.
    EXPECT_LE(std::abs(w->RzBitBtn2->geometry().center().y() -
                       w->RzMenuButton3->geometry().center().y()),
              6);
    EXPECT_LT(w->RzBitBtn2->geometry().center().y(), w->PanMae_DateEdit1->geometry().top());
    // The wait window of the run gives the activation back.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&mf));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->PanMae_DateEdit1->hasFocus())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("none"));
    // The 20th: product 6 sold to 마바상사.
    EXPECT_EQ(keys(*w->Gib_kbmMemTable1), (std::set<int>{6}));
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 1);
    EXPECT_EQ(text(&mf, "RzPanel1_Top_0"), u("1 건"));
    w->RzBitBtn65->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());

    // Over the product window: modal, on that window's product.
    mf.buttonNamed(QStringLiteral("RzBitBtn7"))->click();
    ASSERT_EQ(Sub_Screen_Name, QStringLiteral("Main_JaePum_Form"));
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    ASSERT_TRUE(jae->locate(QStringLiteral("JAEPUMCOUNT"), 6));
    WhenModal overProducts([&](QWidget* m) {
        auto* f = dynamic_cast<Form*>(m);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(f->JaePum_RzEdit1->text(), u("스패너"));
        EXPECT_EQ(f->JaePum_RzEdit2->text(), u("소"));
        EXPECT_EQ(keys(*f->Gib_kbmMemTable1), (std::set<int>{6}));
        EXPECT_LE(f->layout()->totalMinimumSize().width(), 1024);
        EXPECT_LE(f->layout()->totalMinimumSize().height(), 768);
        QTest::keyClick(f->JaePum_RzEdit1, Qt::Key_F12);
    });
    mf.MenuItem9Click();
    EXPECT_TRUE(overProducts.fired);
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JaePum_Form"));
    mf.SubForm_Close_Button1Click();

    // Over the customer window: empty until a run.
    mf.buttonNamed(QStringLiteral("A_RzBitBtn23"))->click();
    ASSERT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
    WhenModal overCustomers([&](QWidget* m) {
        auto* f = dynamic_cast<Form*>(m);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->JaePum_RzEdit1->text().isEmpty());
        EXPECT_EQ(f->Gib_kbmMemTable1->rowCount(), 0);
        EXPECT_EQ(text(f, "RzPanel1_Top_2"), QStringLiteral("0 "));
        EXPECT_EQ(text(f, "RzPanel1_Pay_8"), QStringLiteral("0 "));
        EXPECT_EQ(text(f, "RzPanel1_Top_0_a"), u("0 건"));
        f->RzBitBtn89->click();
        EXPECT_EQ(f->Gib_kbmMemTable1->rowCount(), 1);
        f->close();
    });
    mf.MenuItem9Click();
    EXPECT_TRUE(overCustomers.fired);
}

TEST_F(ProductTotalsWindow, TheRunTheListsOfAProductAndTheSearch) {
    MessageRecorder rec;
    auto w = open();
    // In use or namesakes in use: 1, 6, the line without a product (-1).
    const std::set<int> listed = keys(*w->Gib_kbmMemTable1);
    EXPECT_TRUE(listed.count(1) && listed.count(6)) << listed.size();
    EXPECT_FALSE(listed.count(3));
    ASSERT_TRUE(w->Gib_kbmMemTable1->locate(QStringLiteral("JAEPUMCOUNT"), 1));
    w->Button2Click();
    // Product 1 in April, the box clear: bought, sold, returned in and the stock
    // keeper's purchase (processing is no kind of the list), of three customers.
    EXPECT_FALSE(w->cb_JaeGo_Data->isChecked());
    EXPECT_DOUBLE_EQ(w->Gib_kbmMemTable1->number(QStringLiteral("MAEIB_GIBUN_SURANG")), 9);
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 4);
    EXPECT_EQ(w->JibGae_Query1_3->rowCount(), 3);
    // "판매 보기" leaves the sales (kind 5): the sale and the return.
    w->List_RzComboBox1->setCurrentIndex(1);
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 2);
    EXPECT_EQ(w->JibGae_Query1_3->rowCount(), 3);  // every kind per customer
    w->List_RzComboBox1->setCurrentIndex(0);

    // The stock keeper's box runs the window again.
    w->cb_JaeGo_Data->click();
    ASSERT_TRUE(w->Gib_kbmMemTable1->locate(QStringLiteral("JAEPUMCOUNT"), 1));
    EXPECT_DOUBLE_EQ(w->Gib_kbmMemTable1->number(QStringLiteral("MAEIB_GIBUN_SURANG")), 5);
    w->Button2Click();
    EXPECT_EQ(w->JibGae_Query1_3->rowCount(), 2);

    // Ten row moves within 200 ms refresh the lists once, after the timer.
    int refreshes = 0;
    QObject::connect(w->JibGae_Query1_3, &db::Dataset::rowsReset, [&] { ++refreshes; });
    for (int i = 0; i < 10; ++i) w->Gib_kbmMemTable1->moveTo(i % w->Gib_kbmMemTable1->rowCount());
    EXPECT_TRUE(w->Timer1->isActive());
    // Fired (however late a loaded machine lets it), then nothing more.
    ASSERT_TRUE(pumpUntil([&] { return !w->Timer1->isActive(); }));
    QTest::qWait(1400);
    EXPECT_EQ(refreshes, 1);

    // The search: nothing found keeps the list; one product runs on it.
    const int rows = w->Gib_kbmMemTable1->rowCount();
    w->JaePum_RzEdit1->setText(u("없는제품"));
    QTest::keyClick(w->JaePum_RzEdit1, Qt::Key_Return);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0],
              u("[ 자료없음 ] 입력하신 제품명이 없습니다.. 다시한번 확인하시기 바랍니다."));
    EXPECT_EQ(w->Gib_kbmMemTable1->rowCount(), rows);
    w->JaePum_RzEdit1->setText(u("스패"));
    QTest::keyClick(w->JaePum_RzEdit1, Qt::Key_Return);
    EXPECT_EQ(w->JaePum_RzEdit1->text(), u("스패너"));
    EXPECT_EQ(w->JaePum_RzEdit2->text(), u("소"));
    EXPECT_EQ(keys(*w->Gib_kbmMemTable1), (std::set<int>{6}));
    // Several through the picker, which the user leaves.
    w->JaePum_RzEdit1->setText(u("볼트"));
    WhenModal cancel([](QWidget* m) { m->close(); });
    QTest::keyClick(w->JaePum_RzEdit1, Qt::Key_Return);
    EXPECT_TRUE(cancel.fired);
    EXPECT_EQ(keys(*w->Gib_kbmMemTable1), (std::set<int>{6}));
    // "제품전체보기" clears the fields and lists every product again.
    w->RzBitBtn2->click();
    EXPECT_TRUE(w->JaePum_RzEdit1->text().isEmpty());
    EXPECT_EQ(keys(*w->Gib_kbmMemTable1), listed);
}

TEST_F(ProductTotalsWindow, TheDetailsTab) {
    MessageRecorder rec;
    auto w = open();
    w->RzPageControl1->setCurrentIndex(2);
    const int all = w->JibGae_Query1_5->rowCount();
    EXPECT_GT(all, 5);
    EXPECT_EQ(text(w.get(), "RzLabel45"), QStringLiteral("%1 건").arg(all));
    // A customer search without a match lists every customer's lines.
    w->Go_RzEdit1->setText(u("없는거래처"));
    QTest::keyClick(w->Go_RzEdit1, Qt::Key_Return);
    EXPECT_TRUE(w->Go_RzEdit1->text().isEmpty());
    EXPECT_EQ(w->JibGae_Query1_5->rowCount(), all);
    EXPECT_EQ(rec.messages.size(), 1);  // the picker's own "자료없음"
    // One customer; "판매/수금" on product 1's customer: the sale, the return and none else.
    w->Go_RzEdit1->setText(u("다라"));
    QTest::keyClick(w->Go_RzEdit1, Qt::Key_Return);
    EXPECT_EQ(w->Go_RzEdit1->text(), u("다라상회"));
    const int customer = w->JibGae_Query1_5->rowCount();
    EXPECT_GT(customer, 0);
    EXPECT_LT(customer, all);
    // A size without a name narrows nothing.
    w->Go_RzEdit1->clear();
    w->JaePum_RzEdit2->setText(u("100"));
    w->List_RzComboBox3->setCurrentIndex(0);
    w->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
    EXPECT_EQ(w->JibGae_Query1_5->rowCount(), all);
    EXPECT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
}

TEST_F(ProductTotalsWindow, TheConditionsDialog) {
    MessageRecorder rec;
    auto w = open();
    const std::set<int> before = keys(*w->Gib_kbmMemTable1);
    // Product 7's category code has no row in the code table: the code lookup still finds it.
    h.conn().execute(QStringLiteral("UPDATE JAEPUM SET JAEGUBUNK1 = 10000 WHERE JAEPUMCOUNT = 7"));
    h.conn().execute(QStringLiteral(
        "INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME, BULU_NO) VALUES (9001, '철물', 9001)"));

    auto dialog = [&](std::function<void(Search*)> f) {
        WhenModal m([&](QWidget* d) {
            auto* s = dynamic_cast<Search*>(d);
            ASSERT_TRUE(s);
            f(s);
            if (s->isVisible()) s->close();
        });
        w->A_RzBitBtn27->click();
        EXPECT_TRUE(m.fired);
    };

    // F12 runs nothing; the kind list shows only from the details tab.
    dialog([&](Search* s) {
        EXPECT_EQ(s->windowTitle(), u("제품[상품] 다중조건 검색"));
        EXPECT_EQ(s->PanMae_DateEdit1->date(), kFrom);
        EXPECT_TRUE(s->List_RzComboBox3->isHidden());
        s->RzEdit1->setText(QStringLiteral("A-100"));
        QTest::keyClick(s->PanMae_DateEdit1, Qt::Key_F12);
        EXPECT_FALSE(s->isVisible());
    });
    EXPECT_EQ(keys(*w->Gib_kbmMemTable1), before);

    // Lookups, the range checks and the messages that keep the dialog open.
    dialog([&](Search* s) {
        s->JaePum_Code_Name_RzEdit1->setText(QStringLiteral("007"));
        QTest::keyClick(s->JaePum_Code_Name_RzEdit1, Qt::Key_Return);
        EXPECT_EQ(s->JaePum_Code_Name_RzEdit1->text(), QStringLiteral("P-007"));
        s->JaePum_Code_Name_RzEdit1->clear();
        s->RzEdit1->setText(QStringLiteral("zz"));
        QTest::keyClick(s->RzEdit1, Qt::Key_Return);
        EXPECT_EQ(rec.messages.value(0),
                  u("[ 자료없음 ] 입력하신 업체코드명이 없습니다.. 다시한번 확인하시기 바랍니다."));
        s->RzEdit1->setText(u("다라"));
        QTest::keyClick(s->RzEdit1, Qt::Key_Return);
        EXPECT_EQ(s->RzEdit1->text(), QStringLiteral("B-200"));
        EXPECT_TRUE(s->RzEdit2->hasFocus() || !s->isActiveWindow());
        // A lower bound alone selects nothing, even with every product shown.
        w->J_RzCheckBox1->setChecked(true);
        s->RzBitBtn1->click();
        EXPECT_TRUE(s->isVisible());
        EXPECT_GT(w->Gib_kbmMemTable1->rowCount(), 0);
        w->J_RzCheckBox1->setChecked(false);
        EXPECT_EQ(rec.messages.value(1), u("[ 자료없음] 찾고자 하는 제품(상품) 자료가 없습니다."));
        s->JaePum_GuBun_RzComboBox1->setEditText(u("없는분류"));
        s->RzEdit2->setText(QStringLiteral("B-200"));
        s->RzBitBtn1->click();
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(rec.messages.value(2), u("[품목분류 자료없음] 찾고자 하는 품목분류가 없습니다."));
        // The category list comes from the code table.
        s->JaePum_GuBun_RzComboBox1->showPopup();
        EXPECT_GE(s->JaePum_GuBun_RzComboBox1->findText(u("철물")), 0);
        s->JaePum_GuBun_RzComboBox1->hidePopup();
        // Equal bounds: customer B-200's products, stopped ones too.
        s->JaePum_GuBun_RzComboBox1->setEditText(QString());
        s->RzBitBtn1->click();
        EXPECT_FALSE(s->isVisible());
    });
    EXPECT_EQ(keys(*w->Gib_kbmMemTable1), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(text(w.get(), "RzPanel1_Top_0"), u("3 건"));

    // A category on the details tab selects by the lines' copy.
    w->RzPageControl1->setCurrentIndex(2);
    dialog([&](Search* s) {
        EXPECT_FALSE(s->List_RzComboBox3->isHidden());
        s->JaePum_GuBun_RzComboBox1->setEditText(u("철물"));
        s->RzBitBtn1->click();
        EXPECT_FALSE(s->isVisible());
    });
    const db::Dataset& lines = *w->JibGae_Query1_5;
    ASSERT_GT(lines.rowCount(), 0);
    for (int r = 0; r < lines.rowCount(); ++r)
        EXPECT_EQ(lines.valueAt(r, lines.fieldIndex(QStringLiteral("S_JAEPUM_NAME"))).toString(),
                  u("볼트"));
    EXPECT_EQ(rec.messages.size(), 3);
}

TEST_F(ProductTotalsWindow, AdministratorRulesAndKeptSettings) {
    for (bool admin : {true, false}) {
        session().administrator = admin;
        Form w;
        EXPECT_EQ(w.RzMenuButton3->isEnabled(), admin);
        for (const char* n : {"RzLabel12", "RzPanel1_Top_6", "RzLabel15", "RzPanel1_Top_6_a",
                              "RzLabel19", "RzLabel20"}) {
            auto* l = w.findChild<QWidget*>(QString::fromLatin1(n));
            ASSERT_TRUE(l) << n;
            EXPECT_EQ(l->isHidden(), !admin) << n;
        }
    }
    session().administrator = true;
    const QString ini = ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI");
    {
        auto w = open();
        EXPECT_FALSE(w->cb_JaeGo_Data->isChecked());
        w->cb_JaeGo_Data->setChecked(true);
        w->resize(1200, 700);
        w->show();
        w->findChild<QSplitter*>(QStringLiteral("RzSplitter1"))->setSizes({400, 600});
        w->close();
    }
    IniFile f(ini);
    EXPECT_EQ(f.readInteger(u("상품_집계"), u("재고관리안보이게함바"), -1), 1);
    EXPECT_EQ(f.readInteger(u("상품_집계"), u("바"), -1), 40);
    auto again = open();
    EXPECT_TRUE(again->cb_JaeGo_Data->isChecked());
}

TEST_F(ProductTotalsWindow, ThePrintsReadBack) {
    auto w = open();
    QTemporaryDir out;
    int n = 0;
    QStringList printed;
    preview::TMain_Print_Form::printFunction() = [&](const report::PreparedReport& r, bool,
                                                     QWidget*) {
        const QString pdf = out.filePath(QStringLiteral("p%1.pdf").arg(++n));
        const bool ok = report::exportPdf(r, pdf);
        printed << pdfText(pdf);
        return ok;
    };
    for (QAction* a : w->PopupMenu5->actions()) {
        if (a->isSeparator()) continue;
        WhenModal print([&](QWidget* m) {
            auto* p = qobject_cast<preview::TMain_Print_Form*>(m);
            ASSERT_TRUE(p);
            p->RzBitBtn1Click();
            p->close();
        });
        a->trigger();
        EXPECT_TRUE(print.fired) << a->text().toStdString();
        w->RzPageControl1->setCurrentIndex(0);
    }
    ASSERT_EQ(printed.size(), 8);
    // The per-product ledger: each product followed by its own lines.
    const QString group = printed[3];
    EXPECT_TRUE(group.contains(u("볼트"))) << group.toStdString();
    const int bolt = group.indexOf(u("볼트")), spanner = group.indexOf(u("스패너"));
    ASSERT_GE(spanner, 0) << group.toStdString();
    EXPECT_LT(bolt, spanner);
    EXPECT_EQ(group.mid(bolt, spanner - bolt).count(u("다라상회")), 1) << group.toStdString();
    EXPECT_TRUE(group.mid(spanner).contains(u("마바상사"))) << group.toStdString();
    EXPECT_TRUE(printed[7].contains(u("스패너"))) << printed[7].toStdString();
}

}  // namespace
}  // namespace vimbo::test
