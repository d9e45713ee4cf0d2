// Bulk deletion of a customer's slips up to a day: one carried-forward slip
// keeps the receivable, stock comes back once, and a failure or a second PC
// changes nothing more.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "core/appenv.h"
#include "support/duewalks.h"
#include "core/inifile.h"
#include "core/money/balance.h"
#include "core/money/openingreceivable.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"
#include "core/stock/fifocost.h"
#include "core/test_stock_rows.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/test_hub_fixture.h"
#include "sales/bulkdelete.h"
#include "sales/slipclose.h"
#include "sales/windows/panmaedelform.h"
#include "sales/windows/registersales.h"
#include "signin/password.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/lockwait.h"
#include "support/testdb.h"
#include "support/whenmodal.h"

using namespace vimbo;
using namespace stocktest;

namespace {

constexpr int kCustomer = 501;
constexpr int kProduct = 1;
const QString kCode = QStringLiteral("x-4417");  // the maintenance code of these tests

// Customer 501's slips, running receivable after each:
//   10 2024-01-01 "<<이월 미수금>>"    +50000   50000
//   11 2024-02-01 purchase 20 @ 800   -16000   34000   (the layer: 9 still open)
//   12 2024-03-01 sale 10 @ 1500      +15000   49000   (10 from the layer)
//   13 2024-03-05 collection           -6000   43000
//   14 2024-03-10 memo
//   15 2024-03-12 quotation of 3 (no stock)
//   16 2024-03-15 sales tax invoice
//   20 2024-04-01 sale 1 @ 2000        +2000   45000   (1 from the layer)
// Stock of product 1: 100 + 20 - 10 - 1 = 109. Another customer's slip stays.
void buildSlips(db::Connection& c) {
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", kCustomer}, {"GOGAEKNAME", "가나상사"}});
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", 502}, {"GOGAEKNAME", "다라상사"}});
    insertProduct(c, kProduct,
                  {{"JAEPUMNAME", "나사"},
                   {"SIL_HEUNJAEGO", 109.0},
                   {"HEUNJAEGO", 109.0},
                   {"MAEIBDANGA", 800.0}});
    auto header = [&](int key, int customer, const QDateTime& date, int kind, double misu,
                      const QString& name = QStringLiteral("거래")) {
        insertRow(c, "PANMAETOP",
                  {{"PANMAE_TOP_COUNT", key},
                   {"GOGAEKCOUNT", customer},
                   {"JUNPU_GUBUN", kind},
                   {"JUNPU_GUBUN_S", JunPu_GuBun_Code::text(kind)},
                   {"PANMAEDATE", date},
                   {"PANMAENAME", name},
                   {"MISUPAY", misu},
                   {"SAEGUM_PRINT", "0"},
                   {"JAEPUM_SAEBU_CHANGGO_INT", 1}});
    };
    header(10, kCustomer, day(2024, 1, 1), 4, 50000, money::kCarriedForwardName);
    header(11, kCustomer, day(2024, 2, 1), 6, -16000);
    insertLine(c, 111, kProduct, QStringLiteral("매입"), 20, 800, day(2024, 2, 1), 9, 11);
    header(12, kCustomer, day(2024, 3, 1), 5, 15000);
    insertLine(c, 121, kProduct, QStringLiteral("매출"), 10, 1500, day(2024, 3, 1), 0, 12);
    header(13, kCustomer, day(2024, 3, 5), 3, -6000);
    header(14, kCustomer, day(2024, 3, 10), 7, 0);
    header(15, kCustomer, day(2024, 3, 12), 9, 0);
    insertLine(c, 151, kProduct, QStringLiteral("견적"), 3, 1500, day(2024, 3, 12), 0, 15);
    header(16, kCustomer, day(2024, 3, 15), 16, 0);
    header(20, kCustomer, day(2024, 4, 1), 5, 2000);
    insertLine(c, 201, kProduct, QStringLiteral("매출"), 1, 2000, day(2024, 4, 1), 0, 20);
    header(30, 502, day(2024, 1, 5), 5, 1000);
    int link = 0;
    for (const auto& [sale, qty] : {std::pair{121, 10.0}, std::pair{201, 1.0}})
        insertRow(c, "SB_SUN_INOUT",
                  {{"SB_SUN_INOUT_COUNT", ++link},
                   {"SB_SUN_IN_PANMAE_COUNT", 111},
                   {"SB_SUN_OUT_PANMAE_COUNT", sale},
                   {"SB_SUN_SB_SUN_INOUT_N", qty},
                   {"SB_SUN_SB_GUBUN", "매출"}});
    c.execute(
        QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME = "
                       "'PANMAETOP'"));
    money::recomputeCustomerBalance(c, kCustomer);
    money::recomputeCustomerBalance(c, 502);
}

void rebuildSlips(db::Connection& c) {
    for (const char* table : {"PANMAETOP", "PANMAE", "SB_SUN_INOUT", "JAEPUM", "GOGAEK"})
        c.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    buildSlips(c);
}

double receivable(db::Connection& c, int customer = kCustomer) {
    return c
        .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {customer})
        .toDouble();
}

double stockOf(db::Connection& c) { return productNumber(c, kProduct, "HEUNJAEGO"); }

QList<int> slipKeys(db::Connection& c) {
    QList<int> out;
    for (const db::Row& r :
         c.select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE GOGAEKCOUNT = ? "
                                 "ORDER BY PANMAEDATE, PANMAE_TOP_COUNT"),
                  {kCustomer})
             .rows)
        out << r[0].toInt();
    return out;
}

// The carried-forward slips of the customer: (date, MISUPAY, T28N1).
struct Carried {
    QDate date;
    double misu = 0, balance = 0;
};
std::vector<Carried> carried(db::Connection& c) {
    std::vector<Carried> out;
    for (const db::Row& r : c.select(QStringLiteral("SELECT PANMAEDATE, MISUPAY, T28N1 FROM "
                                                    "PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                                    "PANMAENAME = ? ORDER BY PANMAEDATE"),
                                     {kCustomer, money::kCarriedForwardName})
                                .rows)
        out.push_back({r[0].toDate(), r[1].toDouble(), r[2].toDouble()});
    return out;
}

QStringList dump(db::Connection& c, const QString& table, const QString& key) {
    QStringList out;
    for (const db::Row& r :
         c.select(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, key)).rows) {
        QStringList parts;
        for (const QVariant& v : r) parts << v.toString();
        out << parts.join('|');
    }
    return out;
}

QStringList dumpAll(db::Connection& c) {
    return dump(c, "PANMAETOP", "PANMAE_TOP_COUNT") + dump(c, "PANMAE", "PANMAE_COUNT") +
           dump(c, "JAEPUM", "JAEPUMCOUNT") + dump(c, "SB_SUN_INOUT", "SB_SUN_INOUT_COUNT") +
           dump(c, "GOGAEK", "GOGAEKCOUNT");
}

void useMaintenanceCode(const QString& code) {
    IniFile(ProgramFolder::path() + "VOSK_CONFIG.INI")
        .writeString("DATABASE", "MAINTENANCE_CODE", code);
}

class BulkDelete : public ::testing::Test {
  protected:
    void SetUp() override {
        customers::registerHubWindows();
        sales::registerSalesWindows();
        applySettings({{"P_NEW_6", "1"}, {"P_GITA_14", "2"}});
        setFifo(1);
        buildSlips(c());
        useMaintenanceCode(kCode);
        h.conn().execute(
            QStringLiteral("INSERT INTO ID_PASS (ID_COUNT, ID, ID_NAME, ID_MEM, "
                           "CON_NAME) VALUES (2, 'kim', '김철수', 'No', '관리자용')"));
        signin::setUserPassword(c(), 1, QStringLiteral("bosspw"));
        signin::setUserPassword(c(), 2, QStringLiteral("kimpw"));
        actAs(1);
        ui::setCaptionedMessageHandler(
            [this](const QString& text, const QString& caption, ui::Icon) {
                messages << text;
                captions << caption;
            });
    }
    void TearDown() override {
        ui::setCaptionedMessageHandler({});
        delete customers::Main_GoGaek_Form;
    }
    db::Connection& c() { return h.conn(); }

    // ID_Pass_Query1 on a user's row, as that user's sign-in leaves it.
    void actAs(int key) {
        db::Dataset& me = h.ds("ID_Pass_Query1");
        me.close();
        me.clearParams();
        me.setSelectSql(QStringLiteral("SELECT * FROM ID_PASS \nWhere ID_COUNT = :K"));
        me.setParam(QStringLiteral("K"), key);
        me.open();
    }

    // Opens the dialog from the customer window's button as the user does,
    // fills it in and presses apply; f may press more before it closes.
    void runDialog(const QDate& cutOff, const QString& password,
                   const std::function<void(sales::TPanMae_Del_Form*)>& more = {}) {
        auto* hub = qobject_cast<customers::TMain_GoGaek_Form*>(
            openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                       {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
        ASSERT_TRUE(hub);
        ASSERT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), kCustomer));
        QPushButton* button = hub->findChild<QPushButton*>(QStringLiteral("RzBitBtn40_1"));
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisibleTo(hub));
        ASSERT_TRUE(button->isEnabled());
        bool open = false;
        test::WhenModal drive([&](QWidget* w) {
            auto* form = qobject_cast<sales::TPanMae_Del_Form*>(w);
            if (!form) return;
            open = true;
            EXPECT_EQ(form->windowTitle(), QStringLiteral("전표 기간 일괄삭제"));
            EXPECT_EQ(form->DateEdit1->date(), QDate(2024, 5, 20));  // the working date
            EXPECT_EQ(form->ePass->echoMode(), QLineEdit::Password);
            form->DateEdit1->setDate(cutOff);
            form->ePass->setText(password);
            form->RzBitBtn1->click();
            if (more) more(form);
            // Still open after a refusal: closed the way the user closes it.
            if (form->isVisible()) {
                QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
                QApplication::sendEvent(form, &f12);
            }
        });
        button->click();
        EXPECT_TRUE(open);
        delete hub;
    }

    test::HubDb h;
    QStringList messages, captions;
};

}  // namespace

TEST_F(BulkDelete, EachPeriodKeepsTheReceivableAndGivesStockBackOnce) {
    struct Case {
        const char* name;
        QDate cutOff;
        double carried;      // MISUPAY of the one carried slip left
        double stock;        // product 1 afterwards
        QList<int> staying;  // the fixture's slips that stay
    };
    const Case cases[] = {
        // Every slip goes: only the carried slip, with the former balance.
        {"newest day", QDate(2024, 4, 1), 45000, 100, {}},
        // Memo, quotation and tax invoice last: the balance after the collection;
        // the quotation's line moves no stock.
        {"tax invoice last", QDate(2024, 3, 15), 43000, 99, {20}},
        {"memo last", QDate(2024, 3, 10), 43000, 99, {15, 16, 20}},
        // A sale of 10 gone adds 10, a purchase of 20 takes 20 away.
        {"sale and purchase", QDate(2024, 3, 1), 49000, 99, {13, 14, 15, 16, 20}},
        {"purchase only", QDate(2024, 2, 1), 34000, 89, {12, 13, 14, 15, 16, 20}},
        // The older carried slip goes like any other slip.
        {"older carried slip", QDate(2024, 1, 1), 50000, 109, {11, 12, 13, 14, 15, 16, 20}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        rebuildSlips(c());
        const sales::BulkDeleteResult r = sales::deleteSlipsThrough(c(), kCustomer, cs.cutOff);
        EXPECT_FALSE(r.nothing);
        EXPECT_DOUBLE_EQ(r.carried, cs.carried);
        const std::vector<Carried> left = carried(c());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].date, cs.cutOff);
        EXPECT_DOUBLE_EQ(left[0].misu, cs.carried);
        EXPECT_DOUBLE_EQ(left[0].balance, cs.carried);
        EXPECT_EQ(slipKeys(c()), QList<int>{r.carriedKey} + cs.staying);
        EXPECT_DOUBLE_EQ(receivable(c()), 45000);
        EXPECT_DOUBLE_EQ(stockOf(c()), cs.stock);
        EXPECT_DOUBLE_EQ(productNumber(c(), kProduct, "SIL_HEUNJAEGO"), cs.stock);
        EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE L WHERE NOT EXISTS "
                                            "(SELECT 1 FROM PANMAETOP T WHERE "
                                            "T.PANMAE_TOP_COUNT = L.PANMAE_TOP_COUNT)"))
                      .toInt(),
                  0);
        // All gone: no first-in-first-out link is left behind.
        if (cs.staying.isEmpty()) {
            EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM SB_SUN_INOUT")).toInt(), 0);
        }
        // The other customer is untouched.
        EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = "
                                            "502"))
                      .toInt(),
                  1);
        EXPECT_DOUBLE_EQ(receivable(c(), 502), 1000);
    }
    // Before the first slip: nothing to delete and nothing written.
    rebuildSlips(c());
    const QStringList before = dumpAll(c());
    const sales::BulkDeleteResult none =
        sales::deleteSlipsThrough(c(), kCustomer, QDate(2023, 12, 31));
    EXPECT_TRUE(none.nothing);
    EXPECT_EQ(dumpAll(c()), before);
}

// A database error on the last header: every slip, line, link, stock figure
// and balance stays as it was.
TEST_F(BulkDelete, FailureOnTheLastHeaderChangesNothing) {
    c().executeDdl(QStringLiteral("CREATE EXCEPTION E_KEEP_SLIP 'kept'"));
    c().executeDdl(
        QStringLiteral("CREATE TRIGGER T_KEEP_SLIP FOR PANMAETOP BEFORE DELETE AS BEGIN "
                       "IF (OLD.PANMAE_TOP_COUNT = 16) THEN EXCEPTION E_KEEP_SLIP; END"));
    const QStringList before = dumpAll(c());
    EXPECT_THROW(sales::deleteSlipsThrough(c(), kCustomer, QDate(2024, 3, 15)), vimbo::Error);
    EXPECT_EQ(dumpAll(c()), before);

    // Through the window: the message, nothing changed, the dialog still usable.
    runDialog(QDate(2024, 3, 15), QStringLiteral("bosspw"));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("[ 삭제 실패 ]")));
    EXPECT_EQ(dumpAll(c()), before);
}

// The checks in order, through the window the customer window opens.
TEST_F(BulkDelete, WindowChecksThePasswordThenDeletes) {
    struct Case {
        const char* name;
        int user;
        QString typed;
        QString code;         // the maintenance code setting
        const char* caption;  // of the first message
        bool deleted;
    };
    const Case cases[] = {
        {"empty", 1, "", kCode, "비밀번호 입력", false},
        {"wrong", 1, "kimpw", kCode, "비밀번호 오류", false},
        {"other user", 2, "kimpw", kCode, "권한없음", false},
        {"other user, code off", 2, kCode, "", "권한없음", false},
        {"administrator, code off", 1, kCode, "", "비밀번호 오류", false},
        {"other user with the code", 2, kCode, kCode, "자료삭제완료", true},
        {"administrator", 1, " bosspw ", kCode, "자료삭제완료", true},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        useMaintenanceCode(cs.code);
        actAs(cs.user);
        messages.clear();
        captions.clear();
        const QStringList before = dumpAll(c());
        bool focus = false;
        runDialog(QDate(2024, 3, 15), cs.typed, [&](sales::TPanMae_Del_Form* f) {
            focus = f->focusWidget() == f->ePass;
            // A refusal of the right closes the dialog, the others leave it open.
            EXPECT_EQ(f->isVisible(),
                      !cs.deleted && captions.value(0) != QStringLiteral("권한없음"));
        });
        ASSERT_FALSE(captions.isEmpty());
        EXPECT_EQ(captions[0], QString::fromUtf8(cs.caption));
        if (captions[0] == QStringLiteral("비밀번호 오류")) {
            EXPECT_TRUE(focus);
        }
        if (!cs.deleted) {
            EXPECT_EQ(dumpAll(c()), before);
            continue;
        }
        EXPECT_EQ(messages[0],
                  QStringLiteral("[전표 일괄삭제 완료] 기간내의 전표를 일괄 삭제했습니다..."));
        EXPECT_EQ(slipKeys(c()).size(), 2);
        EXPECT_DOUBLE_EQ(receivable(c()), 45000);
        EXPECT_DOUBLE_EQ(stockOf(c()), 99);
        // Once more: only the carried slip is in the period, and it is replaced.
        messages.clear();
        captions.clear();
        runDialog(QDate(2024, 3, 15), cs.typed);
        EXPECT_EQ(carried(c()).size(), 1u);
        EXPECT_DOUBLE_EQ(stockOf(c()), 99);
        EXPECT_DOUBLE_EQ(receivable(c()), 45000);
        rebuildSlips(c());
    }
    // A period without slips: the message, the dialog stays.
    useMaintenanceCode(kCode);
    actAs(1);
    messages.clear();
    captions.clear();
    runDialog(QDate(2023, 12, 31), QStringLiteral("bosspw"),
              [&](sales::TPanMae_Del_Form* f) { EXPECT_TRUE(f->isVisible()); });
    EXPECT_EQ(captions.value(0), QStringLiteral("자료없음"));
    EXPECT_EQ(messages.value(0), QStringLiteral("[전표 자료없음] 삭제할 전표자료가 없습니다..."));
}

// A sale of the period covered by an invoice dated after it: the dialog says
// which invoice keeps the slips, stays open, and nothing goes.
TEST_F(BulkDelete, TheWindowNamesTheInvoiceThatKeepsThePeriod) {
    insertRow(c(), "PANMAETOP",
              {{"PANMAE_TOP_COUNT", 40},
               {"GOGAEKCOUNT", kCustomer},
               {"JUNPU_GUBUN", 16},
               {"JUNPU_GUBUN_S", "매출세금"},
               {"PANMAEDATE", day(2024, 4, 5)},
               {"SAEGUM_PRINT", "1"},
               {"SAEGUM_PRINT_INT", 40}});
    test::executeAsInvoicePath(c(), QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, "
                                                   "SAEGUM_PRINT_INT = 40 WHERE "
                                                   "PANMAE_TOP_COUNT = 12"));
    // The invoice row written here is due for a walk; the program's writer
    // passes that mark, which is not a deletion.
    test::writeEveryDueWalk(c());
    const QStringList before = dumpAll(c());
    runDialog(QDate(2024, 3, 15), QStringLiteral("bosspw"),
              [&](sales::TPanMae_Del_Form* f) { EXPECT_TRUE(f->isVisible()); });
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_EQ(captions[0], QStringLiteral("전표 기간 일괄삭제"));
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral(
        "[ 삭제불가 ] 지울 전표 1건이 지우지 않는 일괄 세금계산서(작성일자 2024-04-05, 거래처 "
        "가나상사)에 포함되어 있습니다(거래처 가나상사, 전표일자 2024-03-01).")))
        << messages[0].toStdString();
    EXPECT_EQ(dumpAll(c()), before);
}

// The customer window reloads its full list after the deletion.
TEST_F(BulkDelete, CustomerWindowShowsTheCarriedSlip) {
    runDialog(QDate(2024, 3, 15), QStringLiteral("bosspw"), [&](sales::TPanMae_Del_Form*) {
        db::Dataset& top = h.ds("PanTop_Query1");
        QList<int> shown = test::HubDb::keys(top, "PANMAE_TOP_COUNT");
        QList<int> stored = slipKeys(c());
        std::sort(shown.begin(), shown.end());
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(shown.size(), 2);
        EXPECT_EQ(shown, stored);
    });
}

// One PC of the test below.
TEST(BulkDeleteChild, DeleteThroughMarch15) {
    test::ChildPc child("VIMBO_BULK_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by BulkDeleteTwoPcs";
    Session& s = session();
    s.userName = QStringLiteral("관리자");
    s.administrator = true;
    s.workingDate = QStringLiteral("2024-05-20");
    s.mode = QStringLiteral("단일 제품");
    const sales::BulkDeleteResult r =
        sales::deleteSlipsThrough(child.conn(), kCustomer, QDate(2024, 3, 15));
    std::printf("SLIPS=%d\n", r.slips);
    std::fflush(stdout);
}

TEST(BulkDeleteTwoPcs, BothAtOnceGiveStockBackOnceAndLeaveOneCarriedSlip) {
    prepareFirebirdEnvironment();
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address(QStringLiteral("BULK.FDB"));
    QTemporaryDir home;
    ProgramFolder::setPath(home.path());
    db::Connection c(QStringLiteral("parent"), 1);
    c.create(test::serverOptions(database, server.password()), 8192);
    ensureSchema(c);
    ensureDefaultRows(c);
    c.execute(
        QStringLiteral("UPDATE CON_2 SET CON_2_SUN_INOUT_N = 1, CON_2_SUN_INOUT_DATE = "
                       "'2024-01-01'"));
    c.execute(QStringLiteral("UPDATE LAN_CON1 SET P_NEW_6 = '1'"));
    buildSlips(c);
    ASSERT_DOUBLE_EQ(receivable(c), 45000);

    std::vector<std::unique_ptr<QProcess>> pcs;
    for (int pc = 0; pc < 2; ++pc) {
        auto p = test::startChildPc(QStringLiteral("BulkDeleteChild.DeleteThroughMarch15"),
                                    "VIMBO_BULK_CHILD", database, server.password());
        ASSERT_TRUE(p);
        pcs.push_back(std::move(p));
    }
    QStringList outs;
    for (auto& p : pcs) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        outs << out;
    }
    // One deleted the fixture's seven slips; the other, after it, only the
    // first one's carried slip (or came first itself).
    EXPECT_TRUE(outs.join('\n').contains(QStringLiteral("SLIPS=7")))
        << outs.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(stockOf(c), 99);
    EXPECT_DOUBLE_EQ(productNumber(c, kProduct, "SIL_HEUNJAEGO"), 99);
    const std::vector<Carried> left = carried(c);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_DOUBLE_EQ(left[0].misu, 43000);
    EXPECT_EQ(slipKeys(c).size(), 2);
    EXPECT_DOUBLE_EQ(receivable(c), 45000);
    c.detach();
}

// ---- the lock order beside other PCs -------------------------------------------------------

namespace {

void adminSession() {
    Session& s = session();
    s.userName = QStringLiteral("관리자");
    s.administrator = true;
    s.workingDate = QStringLiteral("2024-12-20");
    s.mode = QStringLiteral("단일 제품");
}

// A sale slip of customer on date whose lines name products in that order,
// one each at 1,000 (the stock not posted: a delete gives one back per line).
void saleSlip(db::Connection& c, int key, int customer, const QDateTime& date,
              const QList<int>& products) {
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", key},
               {"GOGAEKCOUNT", customer},
               {"JUNPU_GUBUN", 5},
               {"JUNPU_GUBUN_S", JunPu_GuBun_Code::text(5)},
               {"PANMAEDATE", date},
               {"PANMAENAME", QStringLiteral("거래")},
               {"MISUPAY", 1000.0 * products.size()},
               {"TOP_PANMAE_MISU_PAY", 1000.0 * products.size()},
               {"SAEGUM_PRINT", "0"},
               {"JAEPUM_SAEBU_CHANGGO_INT", 1}});
    for (int n = 0; n < products.size(); ++n) {
        const int line = key * 10 + n;
        insertLine(c, line, products[n], QStringLiteral("매출"), 1, 1000, date, 0, key);
        c.execute(QStringLiteral("UPDATE PANMAE SET PANMAE_NO = ? WHERE PANMAE_COUNT = ?"),
                  {n + 1, line});
    }
}

}  // namespace

// The earlier slip names product 5, the later one product 3: the bulk delete
// takes both by key before it deletes the first. Another PC holding product
// 3 makes it wait holding neither, so that PC then gets product 5 at once
// instead of waiting for the bulk delete as it waits for that PC.
TEST(BulkDeleteLocks, TakesEveryProductOfItsSlipsInKeyOrderFirst) {
    test::TestDb t;
    db::Connection& c = t.conn();
    adminSession();
    applySettings({{"P_NEW_6", "1"}});
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", 701}, {"GOGAEKNAME", "마바상사"}});
    for (int p : {3, 5}) insertProduct(c, p, {{"SIL_HEUNJAEGO", 50.0}, {"HEUNJAEGO", 50.0}});
    saleSlip(c, 1, 701, day(2024, 1, 10), {5});
    saleSlip(c, 2, 701, day(2024, 1, 20), {3});
    c.execute(
        QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME = 'PANMAETOP'"));
    std::unique_ptr<db::Connection> other = t.secondConnection();
    db::TxOptions nowait;
    nowait.wait = false;
    auto held = other->begin(nowait);
    stock::lockProducts(*other, *held, {3});

    const qint64 deleter = test::attachmentOf(c);
    sales::BulkDeleteResult r;
    std::thread run([&] { r = sales::deleteSlipsThrough(c, 701, QDate(2024, 1, 31)); });
    const bool waiting = test::waitUntilRunning(
        *other, deleter, QStringLiteral("FROM JAEPUM WHERE JAEPUMCOUNT = ? WITH LOCK"));
    EXPECT_NO_THROW(stock::lockProducts(*other, *held, {5}));
    held->commit();
    run.join();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(r.slips, 2);
    EXPECT_EQ(r.reversed, 2);
    EXPECT_DOUBLE_EQ(productNumber(c, 3, "HEUNJAEGO"), 51);
    EXPECT_DOUBLE_EQ(productNumber(c, 5, "HEUNJAEGO"), 51);
}

namespace {

constexpr int kLockCustomers = 4;
constexpr int kLockProducts = 6;
constexpr int kLockSlips = 8;  // per customer, one a month from January

int lockSlipKey(int customer, int month) { return 1000 + customer * 100 + month; }

// Customers 1..4 with a slip a month, each naming three of products 1..6 in
// an order that runs against the key on every other customer.
void buildLockWorld(db::Connection& c) {
    for (int p = 1; p <= kLockProducts; ++p)
        insertProduct(c, p, {{"SIL_HEUNJAEGO", 500.0}, {"HEUNJAEGO", 500.0}});
    for (int g = 1; g <= kLockCustomers; ++g) {
        insertRow(c, "GOGAEK",
                  {{"GOGAEKCOUNT", g}, {"GOGAEKNAME", QStringLiteral("상사%1").arg(g)}});
        for (int m = 1; m <= kLockSlips; ++m) {
            QList<int> products;
            for (int i = 0; i < 3; ++i) products << 1 + (m + g + 2 * i) % kLockProducts;
            if (g % 2 == 0) std::reverse(products.begin(), products.end());
            saleSlip(c, lockSlipKey(g, m), g, day(2024, m, 10), products);
        }
        money::recomputeCustomerBalance(c, g);
    }
    c.execute(
        QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 5000 WHERE TABLE_NAME = 'PANMAETOP'"));
}

// Read committed and waiting without a limit, once: two PCs that wait for
// each other meet the engine's deadlock error, and only that fails here.
template <class Work>
void once(db::Connection& c, Work&& work) {
    db::TxOptions o;
    o.lockTimeoutSeconds = 0;
    auto tr = c.begin(o);
    work(*tr);
    tr->commit();
}

}  // namespace

// One PC of the test below: closes and deletes slips of every customer, in
// an order that meets the other PC's bulk deletes.
TEST(BulkDeleteLocksChild, ClosesAndDeletes) {
    test::ChildPc child("VIMBO_BULK_LOCK_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by BulkDeleteLocksTwoPcs";
    adminSession();
    db::Connection& c = child.conn();
    std::printf("READY\n");
    std::fflush(stdout);
    for (int m = 1; m <= kLockSlips; ++m)
        for (int g = kLockCustomers; g >= 1; --g) {
            sales::SlipClose close;
            close.headerKey = lockSlipKey(g, m);
            close.customerKey = g;
            // What the editor holds, read before the close as the editor has
            // it; a slip the other PC deleted first is not closed.
            bool there = true;
            try {
            } catch (const vimbo::Error&) {
                there = c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                                "PANMAE_TOP_COUNT = ?"),
                                 {close.headerKey})
                            .toInt() > 0;
                ASSERT_FALSE(there);
            }
            if (there) once(c, [&](db::Transaction& tr) { sales::closeSaleSlip(c, tr, close); });
            // A slip of the next customer, later in the year.
            const int other = g % kLockCustomers + 1;
            once(c, [&](db::Transaction& tr) {
                slips::deleteSlip(c, tr, lockSlipKey(other, kLockSlips + 1 - m));
            });
        }
}

// A bulk delete of each customer's first half year beside another PC's
// closes and deletes of the same customers' slips, which name the same
// products in other orders: neither PC meets a deadlock, and the stock
// comes back once for every line deleted.
TEST(BulkDeleteLocksTwoPcs, BesideClosesAndDeletesOfTheSameCustomers) {
    test::ParentPc server(QStringLiteral("BULKLOCK.FDB"));
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    db::Connection& c = server.conn();
    adminSession();
    buildLockWorld(c);
    const double stockBefore =
        c.scalar(QStringLiteral("SELECT SUM(HEUNJAEGO) FROM JAEPUM")).toDouble();
    const int linesBefore = c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt();

    auto pc = test::startChildPc(QStringLiteral("BulkDeleteLocksChild.ClosesAndDeletes"),
                                 "VIMBO_BULK_LOCK_CHILD", server.database(), server.password());
    ASSERT_TRUE(pc);
    ASSERT_TRUE(test::waitForOutput(*pc, "READY"));
    for (int round = 0; round < 2; ++round)
        for (int g = 1; g <= kLockCustomers; ++g)
            EXPECT_NO_THROW(once(c,
                                 [&](db::Transaction& tr) {
                                     sales::deleteSlipsThrough(c, tr, g,
                                                               QDate(2024, 6, 30 - round));
                                 }))
                << "customer " << g;
    std::vector<std::unique_ptr<QProcess>> pcs;
    pcs.push_back(std::move(pc));
    test::expectChildPcsSucceed(pcs);

    const int linesDeleted =
        linesBefore - c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt();
    EXPECT_GT(linesDeleted, 0);
    EXPECT_DOUBLE_EQ(c.scalar(QStringLiteral("SELECT SUM(HEUNJAEGO) FROM JAEPUM")).toDouble(),
                     stockBefore + linesDeleted);
    for (int g = 1; g <= kLockCustomers; ++g)
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? "
                                          "AND PANMAEDATE < ? AND PANMAENAME <> ?"),
                           {g, day(2024, 7, 1), money::kCarriedForwardName})
                      .toInt(),
                  0)
            << g;
}
