// The slip close walks a customer's receivable only from the first slip whose
// balance can change: the closed slip where it stood when its editor loaded
// it, where a button posted it since or where it now stands, whichever comes
// first, for every customer it belonged to. Whatever the close did, a whole
// walk afterwards finds nothing left to write.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>

#include "core/db/keys.h"
#include "core/mainform/mainform.h"
#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/session.h"
#include "core/ui/gridexcel.h"
#include "customers/standins.h"
#include "purchases/windows/registerpurchases.h"
#include "sale_fixture.h"
#include "sales/slipclose.h"
#include "sales/windows/slipeditorbase.h"
#include "support/childpc.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::sales;

namespace {

constexpr int kCustomer = 1;
constexpr int kOther = 2;

// A sale (5), a purchase (6) with its line, or a collection (3).
void addSlip(db::Connection& c, int key, int kind, const QDate& date, double pay,
             int customer = kCustomer) {
    const QString kindText = kind == 5   ? QStringLiteral("판 매")
                             : kind == 6 ? QStringLiteral("구 매")
                                         : QStringLiteral("수 금");
    c.execute(
        QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                       "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3, "
                       "JAEPUM_SAEBU_CHANGGO_INT, IBGUM_PAY1, MISUPAY, NMONEY, SAEGUM_PRINT, "
                       "T32LOGI) VALUES (?, ?, ?, ?, '거래', ?, '면세', 1, ?, ?, ?, '0', '0')"),
        {key, customer, kind, kindText, date, kind == 3 ? pay : 0.0,
         kind == 3 || kind == 6 ? -pay : pay, kind == 3 ? pay : 0.0});
    if (kind == 5 || kind == 6)
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                                 "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GUBUN, "
                                 "SAEBU_GIBUN_NAME) VALUES (?, ?, 1, '사과', 1, ?, ?, ?, ?)"),
                  {key * 10, key, pay, pay, kind,
                   kind == 5 ? QStringLiteral("매출") : QStringLiteral("매입")});
}

// A whole walk of the customer finds nothing to write, and the customer's
// total is the one it works out.
void expectNothingLeftToWalk(db::Connection& c, int customer) {
    SCOPED_TRACE(customer);
    const money::BalanceResult whole = money::walkCustomerBalance(c, customer);
    EXPECT_EQ(whole.slipsWritten, 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                       {customer})
                  .toDouble(),
              whole.total);
}

TEST(SlipCloseWalk, AWholeWalkAfterTheCloseFindsNothingToWrite) {
    const struct {
        const char* what;
        int slip;                  // the slip closed
        QVariant movedTo;          // its date edited in the editor, or none
        double lineAmount;         // its line's amount as saved before the close (0: no line)
        bool posted = false;       // the edit posted by a button before the close
        int customer = kCustomer;  // its customer at the close
    } cases[] = {
        {"the newest slip", 130, QVariant(), 7000},
        {"a middle slip's amount", 114, QVariant(), 9999},
        {"moved later", 105, QDate(2024, 3, 20), 4000},
        {"moved earlier", 125, QDate(2024, 1, 2), 4000},
        {"left without lines", 120, QVariant(), 0},
        {"moved later, posted before the close", 105, QDate(2024, 3, 20), 4000, true},
        {"moved later, posted, then left without lines", 105, QDate(2024, 3, 20), 0, true},
        {"moved to another customer, posted before the close", 105, QDate(2024, 2, 12), 4000, true,
         kOther},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        test::TestDb t;
        db::Connection& c = t.conn();
        session().userName = QStringLiteral("관리자");
        session().workingDate = QStringLiteral("2024-04-01");
        session().mode = QStringLiteral("단일 제품");
        for (int customer : {kCustomer, kOther})
            c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                      {customer, QStringLiteral("가나상사%1").arg(customer)});
        for (int i = 0; i <= 30; ++i)
            addSlip(c, 100 + i, i % 4 == 3 ? 3 : 5, QDate(2024, 1, 1).addDays(i * 2),
                    1000.0 * (1 + i % 5));
        for (int i = 0; i < 10; ++i)
            addSlip(c, 200 + i, 5, QDate(2024, 1, 3).addDays(i * 7), 700.0 * (i + 1), kOther);
        for (int customer : {kCustomer, kOther}) money::recomputeCustomerBalance(c, customer);
        const QVariant loadedDate =
            c.scalar(QStringLiteral("SELECT PANMAEDATE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                     {k.slip});

        // The editor's line save, then its close with the edits it holds.
        if (k.lineAmount == 0)
            c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {k.slip});
        else
            c.execute(QStringLiteral("UPDATE PANMAE SET PANMAEPAY = ?, DANGA = ? WHERE "
                                     "PANMAE_TOP_COUNT = ?"),
                      {k.lineAmount, k.lineAmount, k.slip});
        SlipClose close;
        close.headerKey = k.slip;
        close.customerKey = k.customer;
        if (k.posted) {
            // The header as a button posts it, with no walk; the editor
            // remembers where it loaded the slip.
            c.execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = ?, GOGAEKCOUNT = ? WHERE "
                                     "PANMAE_TOP_COUNT = ?"),
                      {k.movedTo, k.customer, k.slip});
            close.earlierDates = {loadedDate.toDateTime(), k.movedTo.toDateTime()};
            close.earlierCustomers = {kCustomer, k.customer};
        } else if (k.movedTo.isValid()) {
            close.headerEdits = ColumnValues{{QStringLiteral("PANMAEDATE"), k.movedTo}};
        }
        c.clearStatementCache();
        const SlipCloseResult r = closeSaleSlip(c, close);
        EXPECT_EQ(r.deleted, k.lineAmount == 0);
        // It read the slips from the start on, not all of the customer's.
        const QString sent = c.preparedStatements().join(QLatin1Char('\n'));
        EXPECT_TRUE(sent.contains(QStringLiteral("PANMAE_TOP_COUNT >= ?"))) << qPrintable(sent);
        EXPECT_FALSE(sent.contains(QStringLiteral("WHERE GOGAEKCOUNT IN ("))) << qPrintable(sent);

        // A whole walk's verdict, for both customers.
        for (int customer : {kCustomer, kOther}) expectNothingLeftToWalk(c, customer);
    }
}

// The editors' buttons that post the header before they act: a slip moved
// later in the editor is stored at its new date before the close, and the
// close still walks from where the editor loaded it.
class SlipCloseWalkEditor : public test::SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        purchases::registerPurchaseWindows();
        ASSERT_TRUE(out.isValid());
        ui::setExcelFolder(out.path());
        mainFormServices().openFile = [](const QString&) { return true; };
        for (const QString& form : standIns()) test::standIn(form, nullptr, nullptr);
        test::standIn(customers::newslip::kCollectionWindow, test::collectionControls, nullptr);
    }
    void TearDown() override {
        for (const QString& form : standIns()) unregisterWindow(form);
        unregisterWindow(customers::newslip::kCollectionWindow);
        mainFormServices().openFile = nullptr;
        ui::setExcelFolder(QString());
        SalesDb::TearDown();
    }
    static QStringList standIns() {
        return {customers::newslip::kPaperSlipInvoice, customers::newslip::kElectronicSalesInvoice,
                customers::newslip::kPurchaseInvoiceFlag, SlipEditorBase::kLineHistory};
    }
    QTemporaryDir out;
};

TEST_F(SlipCloseWalkEditor, DateMovedLaterPostedByAButtonThenClosed) {
    const struct {
        int kind;  // 5 in the sales editor, 6 in the purchase editor
        const char* button;
        // A button that posted the slip earlier still, before `button` posts it later.
        const char* earlierFirst = nullptr;
    } cases[] = {{5, "RzBitBtn10"},
                 {5, "bt_Excel"},
                 {5, "bt_JaePum"},
                 {5, "RzBitBtn12"},
                 {6, "bt_Excel"},
                 {6, "bt_JaePum"},
                 {6, "RzBitBtn10"},
                 {5, "bt_Excel", "bt_JaePum"},
                 {6, "bt_JaePum", "bt_Excel"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << k.kind << " " << k.button << " " << (k.earlierFirst ? k.earlierFirst : ""));
        test::MessageRecorder rec;
        db::Connection& c = h.conn();
        c.execute(QStringLiteral("DELETE FROM PANMAE"));
        c.execute(QStringLiteral("DELETE FROM PANMAETOP"));
        for (int i = 0; i <= 30; ++i)
            addSlip(c, 100 + i, i % 4 == 3 ? 3 : k.kind, QDate(2024, 1, 1).addDays(i * 2),
                    1000.0 * (1 + i % 5));
        money::recomputeCustomerBalance(c, kCustomer);
        auto* hub = openHub(kCustomer);
        hub->RzBitBtn22_1_JCHEClick();
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 105));
        hub->btSaeBeClick();
        bool driven = false;
        test::EachModal drive([&](QWidget* w) {
            auto* e = qobject_cast<SlipEditorBase*>(w);
            if (!e) {
                ADD_FAILURE() << w->metaObject()->className();
                w->close();
                return;
            }
            driven = true;
            if (k.earlierFirst) {
                e->editorWidgets().RzDBDateTimeEdit1->setDate(QDate(2024, 1, 2));
                e->findChild<QPushButton*>(QLatin1String(k.earlierFirst))->click();
            }
            e->editorWidgets().RzDBDateTimeEdit1->setDate(QDate(2024, 3, 20));
            auto* b = e->findChild<QPushButton*>(QLatin1String(k.button));
            EXPECT_TRUE(b && b->isEnabled());
            if (b) b->click();
            // The button stored the new date before the close.
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT PANMAEDATE FROM PANMAETOP WHERE "
                                              "PANMAE_TOP_COUNT = 105"))
                          .toDate(),
                      QDate(2024, 3, 20));
            e->close();
        });
        hub->RzBitBtn34Click();  // 전표수정
        delete hub;
        ASSERT_TRUE(driven);
        // The tax invoice asks first to turn the tax-free slip VAT-added (answered yes).
        rec.messages.removeAll(
            QStringLiteral("[전표전환] 면세에서 부가세 있음으로 전표전환하시겠습니다?"));
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
        expectNothingLeftToWalk(c, kCustomer);
    }
}

// Another PC writes a slip of the customer, dated between where the editor
// loaded its slip and where a button posted it, before the editor closes: that
// PC's close walks from its own slip, and the editor's close still walks from
// where it loaded its slip.
TEST(SlipCloseWalkChild, CloseASlipBetween) {
    test::ChildPc child("VIMBO_CLOSEWALK_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by SlipCloseWalkTwoPcs";
    db::Connection& c = child.conn();
    session().userName = QStringLiteral("PC2");
    session().workingDate = QStringLiteral("2024-04-01");
    const int key = New_Table_Key(c, QStringLiteral("PANMAETOP"));
    addSlip(c, key, 5, QDate(2024, 2, 15), 3000);
    SlipClose close;
    close.headerKey = key;
    close.customerKey = kCustomer;
    EXPECT_EQ(closeSaleSlip(c, close).lines, 1);
    EXPECT_TRUE(child.messages.messages.isEmpty())
        << child.messages.messages.join('\n').toStdString();
}

TEST(SlipCloseWalkTwoPcs, AnotherPcsSlipBetweenThePostAndTheClose) {
    test::hubApp();
    customers::registerHubWindows();
    sales::registerSalesWindows();
    test::ParentPc pc1(QStringLiteral("CLOSEWALK.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    test::MessageRecorder rec;
    db::Connection& c = pc1.conn();
    session().userName = QStringLiteral("PC1");
    session().workingDate = QStringLiteral("2024-04-01");
    c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, '가나상사')"),
              {kCustomer});
    c.execute(
        QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME = "
                       "'PANMAETOP'"));
    for (int i = 0; i <= 30; ++i)
        addSlip(c, 100 + i, i % 4 == 3 ? 3 : 5, QDate(2024, 1, 1).addDays(i * 2),
                1000.0 * (1 + i % 5));
    money::recomputeCustomerBalance(c, kCustomer);

    // The editor over slip 105 (2024-01-11) as the customer window opens it.
    db::Dataset& go = *pc1.dm().dataset(QStringLiteral("Go_Query1"));
    go.close();
    go.setSelectSql(QStringLiteral("Select * From GoGaek Where GOGAEKCOUNT = :K"));
    go.setParam(QStringLiteral("K"), kCustomer);
    go.open();
    customers::hub::reloadSlipList(pc1.dm(), false);
    ASSERT_TRUE(pc1.dm()
                    .dataset(QStringLiteral("PanTop_Query1"))
                    ->locate(QStringLiteral("PANMAE_TOP_COUNT"), 105));
    customers::hub::reloadLines(pc1.dm());
    QTemporaryDir out;
    ui::setExcelFolder(out.path());
    mainFormServices().openFile = [](const QString&) { return true; };
    customers::newslip::EditorPreset preset;
    preset.newSlipButtonHidden = true;
    preset.openedDate = QStringLiteral("2024-01-11");
    std::unique_ptr<QWidget> w(openWindow(customers::newslip::kSaleEditor, nullptr,
                                          {{customers::newslip::kArgSlipKey, 105}}, preset));
    auto* e = qobject_cast<SlipEditorBase*>(w.get());
    ASSERT_TRUE(e);
    e->show();
    // Moved to 2024-03-20 and stored there by "엑셀전환".
    e->editorWidgets().RzDBDateTimeEdit1->setDate(QDate(2024, 3, 20));
    e->findChild<QPushButton*>(QStringLiteral("bt_Excel"))->click();

    std::vector<std::unique_ptr<QProcess>> pcs;
    pcs.push_back(test::startChildPc(QStringLiteral("SlipCloseWalkChild.CloseASlipBetween"),
                                     "VIMBO_CLOSEWALK_CHILD", pc1.database(), pc1.password()));
    ASSERT_TRUE(pcs.back());
    test::expectChildPcsSucceed(pcs);

    e->close();
    w.reset();
    mainFormServices().openFile = nullptr;
    ui::setExcelFolder(QString());
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ?"),
                       {kCustomer})
                  .toInt(),
              32);
    expectNothingLeftToWalk(c, kCustomer);
}

}  // namespace
