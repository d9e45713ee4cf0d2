// Electronic tax invoices issued through the local stand-in agent
// (Vimbo_EdiStandIn, started by the test on a free loopback port): the
// issue's outcomes and records, the resend, the manual save, and the form
// opened as the customer window, the sales editor and the preview open it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "consolidation_basis.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/radiogroup.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/test_hub_fixture.h"
#include "customers/windows/registercustomers.h"
#include "invoice_forms.h"
#include "signin/windows/configform.h"
#include "standin_fixture.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "taxinvoice/electronicinvoice.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/windows/amountedit.h"
#include "taxinvoice/windows/panmaeoutsaegumjjform.h"
#include "taxinvoice/windows/registertaxinvoice.h"
#include "taxinvoice/windows/saegummierror.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using vimbo::test::EdiStandIn;
using vimbo::test::WhenModal;
namespace newslip = vimbo::customers::newslip;

namespace {

// The one sale slip SetUp stores. An invoice bound to it is recorded on this row, so its serial
// ends in _40.
constexpr int kSlip = 40;

class ElectronicIssue : public ::testing::Test {
  protected:
    void SetUp() override {
        customers::registerCustomerWindows();
        customers::registerHubWindows();
        registerTaxInvoiceWindows();
        // These are the company's own details that an issue reads through readAccount. Later tests
        // blank or spoil them one at a time and expect a refusal that names the setting.
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"JJ_YESNO", "1"},
                 {"SAUPNO", "214-86-12345"},
                 {"USERSANGHO", "(주)한빛상사"},
                 {"JJ_ID", "vimbo-shop"},
                 {"JJ_PASS", "s3cret-Pass!"},
                 {"JJ_EMAIL", "tax@hanbit.kr"}})
            settings::setSysUser(QString::fromLatin1(c), QString::fromUtf8(v));
        // The kind of invoice the company issues. VatCellsByInvoiceKindAndTheExemptTitle sets "2"
        // and "3" instead.
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
        h.addCustomer(1, QStringLiteral("가나상사"),
                      {{"SAUPNO", QStringLiteral("123-45-67890")},
                       {"NAME2", QStringLiteral("a@b.kr")},
                       {"JAMGO_1", QStringLiteral("세별도")}});
        // Both counters stand at 1000, far above the keys 40 to 62 that the tests insert by hand,
        // so a key drawn from them cannot meet a row made here.
        h.conn().execute(
            QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE "
                           "TABLE_NAME IN ('PANMAETOP', 'TOP_SG_HISTORY')"));
        h.conn().execute(
            QStringLiteral(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                "PANMAEDATE, PANMAENAME, TOPGITAN2, TOPGITAN1, PANMAEPAY, SAEGUM_PRINT) VALUES "
                "(?, 1, 5, '판 매', '2024-05-10', '사과', 20000, 2000, 22000, '0')"),
            {kSlip});
    }
    // The hub form has to go while the database member still exists, and TearDown runs before the
    // fixture's members are destroyed. A test that never opened the hub deletes a null pointer,
    // which does nothing.
    void TearDown() override { delete customers::Main_GoGaek_Form; }

    // A standalone invoice has slip key 0 and gets a row of its own; a bound one names slip 40.
    // The total is written out and has to stay supply plus VAT, 10000 + 1000, when either is
    // changed.
    ElectronicInvoice invoice(bool standalone = true) {
        ElectronicInvoice in;
        in.standalone = standalone;
        in.customerKey = 1;
        in.slipKey = standalone ? 0 : kSlip;
        in.doc.writeDate = QStringLiteral("2024-05-20");
        in.doc.buyer.number = QStringLiteral("123-45-67890");
        in.doc.buyer.name = QStringLiteral("가나상사");
        in.doc.buyer.email = QStringLiteral("a@b.kr");
        in.doc.item = QStringLiteral("사무용품");
        in.doc.supply = 10000;
        in.doc.vat = 1000;
        in.total = 11000;
        // A slip-bound form is filled from the slip as it stands.
        if (!standalone) in.slipAsFilled = readSlipIdentity(h.conn(), kSlip);
        return in;
    }
    // The column name is placed into the SQL text and just the key is bound, so callers pass
    // literal names.
    QVariant column(int key, const char* c) {
        return h.conn().scalar(
            QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?").arg(c), {key});
    }
    // The condition goes into the statement as it stands. Several tests count before and after a
    // step instead of expecting a fixed number, since earlier cases leave rows behind.
    int count(const char* where) {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE %1").arg(where))
            .toInt();
    }

    test::HubDb h;
    // Message texts and question titles are collected here instead of waiting for a click. Its
    // answer field decides how a question is answered, so a test sets it before the press that
    // asks.
    test::MessageRecorder rec;
};

// The standalone cases send one and the same invoice again and again, and the engine is expected
// to take each of them. Duplicates are asked about at the form, which has its own test.
TEST_F(ElectronicIssue, OutcomesOverTheStandInsAnswers) {
    using S = IssueResult::Status;
    // The expected message is only a part of the real one, because the serial in it changes with
    // the time. An empty one is not compared.
    struct Case {
        const char* name;
        QJsonObject config;
        bool standalone;
        S status;
        QString message;
        bool reportShown;
        const char* stateAfter;  // the row's send state; nullptr: the claim was undone
    };
    // The dividing line is whether the service may hold the document. Once it may, the row stays
    // with the state CHECK, even for an answer of two accepted or none. When the service refused
    // the buyer, or the agent refused before the send, the claim is undone.
    const Case cases[] = {
        {"accepted standalone",
         {},
         true,
         S::Accepted,
         "전자세금계산서 전송완료 처리했습니다... ",
         false,
         "ACCEPTED"},
        {"accepted on the slip",
         {},
         false,
         S::Accepted,
         "전자세금계산서 전송완료 처리했습니다... ",
         false,
         "ACCEPTED"},
        // The service may hold it: kept for the settlement, never undone, and
        // said so instead of a refusal report.
        {"two accepted",
         {{"acceptTwo", true}},
         true,
         S::Unsettled,
         "[ 전송확인 필요 ]",
         false,
         "CHECK"},
        {"no count",
         {{"noCounts", true}},
         true,
         S::Unsettled,
         "(전송 0건, 오류 0건)",
         false,
         "CHECK"},
        {"the send says no after its document went",
         {{"refuseSend", "통신장애"}},
         true,
         S::Unsettled,
         "실패:통신장애",
         false,
         "CHECK"},
        {"a refused buyer",
         {{"refusedBuyers", QJsonArray{"1234567890"}}},
         true,
         S::NotAccepted,
         {},
         true,
         nullptr},
        {"initialisation refused",
         {{"refuseInit", "인증서 없음"}},
         true,
         S::NotSent,
         "초기화실패:인증서 없음",
         false,
         nullptr},
        {"user information refused",
         {{"refuseUserInfo", "잠김"}},
         true,
         S::NotSent,
         "[귀사 사업자오류] 발행자정보 설정오류..",
         false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdiStandIn standIn(c.config);
        ASSERT_TRUE(standIn.started());
        ElectronicInvoice in = invoice(c.standalone);
        const Account account = readAccount();
        // Invoices standing: a released claim leaves its row as no invoice.
        const int invoicesBefore = count("JUNPU_GUBUN = 18 AND SAEGUM_PRINT = '1'");
        const IssueResult r = issueElectronicInvoice(h.conn(), account, in, platform::quietWait);
        EXPECT_EQ(r.status, c.status) << r.message.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(r.message.contains(c.message)) << r.message.toStdString();
        }
        if (c.status == S::Unsettled) {
            EXPECT_TRUE(r.message.startsWith(QStringLiteral("[ 전송확인 필요 ]")));
            // An unsettled invoice has to be looked up later, and the serial in the message is
            // what identifies it.
            EXPECT_TRUE(r.message.contains(r.serial));
        }
        EXPECT_EQ(!r.report.isEmpty(), c.reportShown);
        if (c.reportShown) {
            EXPECT_EQ(r.report.value(1), "거래처/업체명: 가나상사");
            EXPECT_EQ(r.report.value(3), "일련번호: " + r.serial);
        }
        // A bound invoice is looked for on slip 40 itself, which proves that no second row took
        // its place.
        const int key = c.standalone ? r.key : kSlip;
        if (c.stateAfter) {
            EXPECT_EQ(column(key, "TOP_SG_SEND_STATE").toString(), c.stateAfter);
            EXPECT_EQ(column(key, "TOP_SG_SERIALNUM").toString(), r.serial);
            EXPECT_EQ(column(key, "SAEGUM_PRINT").toString(), "1");
        } else {
            // The number of standing invoices is compared, not the number of rows, since an undone
            // claim may leave a row with no invoice mark.
            EXPECT_EQ(count("JUNPU_GUBUN = 18 AND SAEGUM_PRINT = '1'"), invoicesBefore);
        }
        if (r.status == S::Accepted) {
            // Twelve digits of date and time, then the key of the very row the invoice was stored
            // on. That key is what keeps two serials of one second apart.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^V\\d{12}_%1$").arg(key))
                            .match(r.serial)
                            .hasMatch())
                << r.serial.toStdString();
            EXPECT_EQ(column(key, "SAEGUM_CODE_GUBUN").toInt(), 18);
            EXPECT_EQ(column(key, "SG_P_EDI_1").toInt(), 1);
            EXPECT_EQ(column(key, "HAISA_SANGHO_NAME").toString(), "청구");
            // A bound slip remains a sale of kind 5 and only gains the invoice columns, while a
            // standalone invoice is a row of kind 18.
            EXPECT_EQ(column(key, "JUNPU_GUBUN").toInt(), c.standalone ? 18 : 5);
            if (c.standalone) {
                EXPECT_EQ(column(key, "JUNPU_GUBUN_S").toString(), "매출전자");
                EXPECT_EQ(column(key, "PANMAENAME").toString(), "사무용품");
                EXPECT_EQ(column(key, "PANMAEPAY").toDouble(), 11000);
                // 0 for an invoice that went electronically; one saved by hand holds its own key
                // here.
                EXPECT_EQ(column(key, "SAEGUM_PRINT_INT").toInt(), 0);
            }
        }
        // Asked after every outcome, because a refusal halfway must end its sequence of agent
        // calls just as a success does.
        EXPECT_TRUE(standIn.sequencesClosed()) << standIn.ops().join(',').toStdString();
        // The password goes to the agent only.
        EXPECT_FALSE(standIn.journalText().contains(EdiStandIn::kPassword));
        EXPECT_FALSE(r.message.contains(EdiStandIn::kPassword));
        EXPECT_FALSE(r.report.join('\n').contains(EdiStandIn::kPassword));
        // The case with refused user information is let off this entry; in the others the journal
        // has to hold it.
        EXPECT_TRUE(standIn.journalText().contains(QStringLiteral("\"matched\"")) ||
                    c.config.contains(QStringLiteral("refuseUserInfo")));
    }
}

TEST_F(ElectronicIssue, ABatchInvoiceAndItsMarksCommitTogether) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    // Two open sale slips, marked '0', for the invoice to cover.
    for (int k : {51, 52})
        h.conn().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                        "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, "
                                        "SAEGUM_PRINT) VALUES (?, 1, 1, 5, '2024-05-03', '0')"),
                         {k});
    ElectronicInvoice in = invoice();
    in.batch = true;
    in.periodFrom = QStringLiteral("2024-05-01");
    in.periodTo = QStringLiteral("2024-05-20");
    in.coveredSlips = {51, 52};
    // The basis is taken from the slips after they are stored, so it describes them as they stand
    // when the issue begins.
    in.basis = test::basisOf(h.conn(), 1, in.coveredSlips);
    const Account account = readAccount();
    IssueResult r = issueElectronicInvoice(h.conn(), account, in, platform::quietWait);
    ASSERT_EQ(r.status, IssueResult::Status::Accepted);
    EXPECT_EQ(r.marked, 2);
    EXPECT_EQ(column(r.key, "TOP_SG_HISTORY_S").toString(), "일괄처리 2024-05-01~2024-05-20");
    // A covered slip loses its '0' for a null mark and gets a positive SAEGUM_PRINT_INT. Both
    // conditions are asked together, so a slip marked halfway would not be counted.
    EXPECT_EQ(count("SAEGUM_PRINT IS NULL AND SAEGUM_PRINT_INT > 0"), 2);

    // A history insert that fails: nothing claimed, nothing sent, no mark.
    h.conn().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_HISTORY 'refused'"));
    // The trigger makes the history row fail inside the database, so the issue meets a real error
    // between its own writes and not one made up in the code.
    h.conn().executeDdl(
        QStringLiteral("CREATE TRIGGER T_TEST_HISTORY FOR TOP_SG_HISTORY "
                       "BEFORE INSERT AS BEGIN EXCEPTION E_TEST_HISTORY; END"));
    // The first issue may have left its insert prepared. Clearing the cache has it prepared again
    // now that the trigger exists.
    h.conn().clearStatementCache();
    h.conn().execute(
        QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                       "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, SAEGUM_PRINT) VALUES "
                       "(53, 1, 1, 5, '2024-05-04', '0')"));
    ElectronicInvoice again = invoice();
    again.doc.item = QStringLiteral("다른 품목");
    again.batch = true;
    again.coveredSlips = {53};
    again.basis = test::basisOf(h.conn(), 1, again.coveredSlips);
    // Both numbers are taken before the failing issue, as the first invoice has already added one
    // to each.
    const int invoices = count("JUNPU_GUBUN = 18");
    const int sends = int(standIn.ops().count(QStringLiteral("SmSendTax")));
    // The failure has to come out of the call, and the three checks after it show its extent: no
    // invoice row, slip 53 still marked '0', and no further send. The history row must therefore
    // be written before anything goes to the agent.
    EXPECT_ANY_THROW(issueElectronicInvoice(h.conn(), account, again, platform::quietWait));
    EXPECT_EQ(count("JUNPU_GUBUN = 18"), invoices);
    EXPECT_EQ(column(53, "SAEGUM_PRINT").toString(), "0");
    EXPECT_EQ(standIn.ops().count(QStringLiteral("SmSendTax")), sends);
    EXPECT_TRUE(standIn.sequencesClosed());
}

// ---- the form ----------------------------------------------------------------------------

class ElectronicForm : public ElectronicIssue {
  protected:
    // The hub is opened by its registered name, as the program does it, and customer 1 is made the
    // current row so that the invoice form opens for that customer.
    customers::TMain_GoGaek_Form* openHub() {
        auto* w = qobject_cast<customers::TMain_GoGaek_Form*>(
            openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                       {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
        EXPECT_TRUE(w);
        EXPECT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1));
        return w;
    }
    // The customer window's "수동매출계산발행", the form driven by f.
    void handFilled(std::function<void(TPanMae_Out_SaeGum_JJ_Form&)> f) {
        customers::TMain_GoGaek_Form* hub = openHub();
        // This has to be set up before the click below. The form is modal, so the click does not
        // return until the form is closed, and f runs while it is open.
        WhenModal drive([&](QWidget* m) {
            auto* form = qobject_cast<TPanMae_Out_SaeGum_JJ_Form*>(m);
            ASSERT_TRUE(form) << m->metaObject()->className();
            f(*form);
            // A form that f left open is closed here, otherwise the click would never return.
            // After an accepted issue the form has closed itself already.
            if (form->isVisible()) form->close();
        });
        hub->RzBitBtn43Click();
        // Without this check a form that never opened would skip all the expectations inside f and
        // the test would pass.
        EXPECT_TRUE(drive.fired);
    }
    // The amounts match those of invoice(). Another item is enough to make it a different invoice,
    // which is how tests avoid the duplicate question.
    static void fill(TPanMae_Out_SaeGum_JJ_Form& f,
                     const QString& item = QStringLiteral("사무용품")) {
        f.ui->Edit1->setText(item);
        f.ui->CurrencyEdit1->setAmount(10000);
        f.ui->CurrencyEdit2->setAmount(1000);
        f.ui->RxCalcEdit1->setAmount(11000);
    }
};

TEST_F(ElectronicForm, IssuedFromTheCustomerWindowThenADuplicate) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    QString caption, buyer;
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        caption = f.windowTitle();
        buyer = f.ui->FlatEdit1->text();
        // A new invoice takes the buyer's number from the customer, so the field is locked, and
        // with nothing issued yet there is nothing to send again.
        EXPECT_FALSE(f.ui->FlatEdit1->isEnabled());
        EXPECT_FALSE(f.ui->RzBitBtn11->isEnabled());
        fill(f);
        f.ui->RzBitBtn10->click();
        // The click runs the whole issue before it returns, so the form must already be closed
        // here.
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(caption, "전자세금계산서 매출.");
    EXPECT_EQ(buyer, "123-45-67890");
    EXPECT_EQ(rec.messages, QStringList{"전자세금계산서 전송완료 처리했습니다... "});
    EXPECT_EQ(count("JUNPU_GUBUN = 18"), 1);

    // The same invoice again: asked first; Yes sends nothing.
    rec.messages.clear();
    // Yes means leaving it at the invoice that exists, so the count stays at 1.
    rec.answer = true;
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        fill(f);
        f.ui->RzBitBtn10->click();
    });
    EXPECT_EQ(rec.questionTitles, QStringList{"중복발행확인"});
    EXPECT_EQ(count("JUNPU_GUBUN = 18"), 1);
    // No: a second invoice with its own serial.
    rec.answer = false;
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        fill(f);
        f.ui->RzBitBtn10->click();
    });
    EXPECT_EQ(count("JUNPU_GUBUN = 18"), 2);
    // Distinct serials are counted because two rows alone would not show that the second invoice
    // was numbered anew.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(DISTINCT TOP_SG_SERIALNUM) FROM PANMAETOP "
                                         "WHERE JUNPU_GUBUN = 18"))
                  .toInt(),
              2);
    EXPECT_TRUE(standIn.sequencesClosed());
    EXPECT_FALSE(rec.messages.join('\n').contains(EdiStandIn::kPassword));
}

// A send the service refused says first, in its own box, that no invoice was
// issued and it can be issued again, then shows the service's reasons; a send
// that never began (the initialisation refused) says nothing went.
TEST_F(ElectronicForm, ARefusedSendSaysFirstThatNothingWasIssued) {
    {
        EdiStandIn standIn({{"refusedBuyers", QJsonArray{"1234567890"}}});
        ASSERT_TRUE(standIn.started());
        // -1 means the result window was never seen, which keeps that apart from a window that
        // came with no message before it.
        qsizetype boxesBeforeReport = -1;
        // The result window over the form, closed once seen.
        QTimer watch;
        // The result window opens on top of a form that is already modal, from inside the button's
        // click. A timer still fires in that inner event loop and can close the window; without it
        // the click would not come back.
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* report = qobject_cast<TSaeGumMi_Error*>(QApplication::activeModalWidget());
            if (!report || !report->isVisible()) return;
            // The number of messages is noted while the window is still open. It is 1 if the
            // sentence had already been said, and 0 if the window came first.
            boxesBeforeReport = rec.messages.size();
            report->close();
        });
        watch.start();
        handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
            fill(f);
            f.ui->RzBitBtn10->click();
            // The form stays open with its contents, so the invoice can be corrected and issued
            // again.
            EXPECT_TRUE(f.isVisible());
        });
        watch.stop();
        // The sentence came first, then the result window.
        EXPECT_EQ(boxesBeforeReport, 1);
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
        const QString& said = rec.messages[0];
        // The text is compared up to the V of the serial, since what follows changes with the
        // time.
        EXPECT_TRUE(
            said.startsWith(QStringLiteral("[ 발행 안 됨 ] 전자세금계산서 서비스가 이 "
                                           "계산서(일련번호 V")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("계산서는 발행되지 않았으며")));
        EXPECT_TRUE(said.contains(QStringLiteral("다시 발행할 수 있습니다")));
        // The claim is gone together with the refusal; a row left behind would make the next
        // attempt look like a duplicate.
        EXPECT_EQ(count("JUNPU_GUBUN = 18"), 0);
    }
    rec.messages.clear();
    EdiStandIn refusing({{"refuseInit", "초기화거부"}});
    ASSERT_TRUE(refusing.started());
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        fill(f);
        f.ui->RzBitBtn10->click();
    });
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
    EXPECT_EQ(rec.messages[0], QStringLiteral("초기화실패:초기화거부") + notSentNote(false, true));
    EXPECT_EQ(count("JUNPU_GUBUN = 18"), 0);
}

// The README's electronic road on a fresh program folder: the settings window
// given what its step 2 names (회사상호, 사업자No, 보내는e메일, 효성 ID and
// Pass, the tick) is all the first send needs. Left without 보내는e메일, as
// the README once had it, the send names that field and opens the settings
// window with the cursor in it; typed there, the next press sends.
TEST_F(ElectronicForm, TheReadmesRoadNamesEverySettingTheFirstSendNeeds) {
    signin::registerConfigWindows();
    // The session is shared by the whole test program, so the mode set here and in the loop is put
    // back at the end.
    session().mode = QStringLiteral("단일 제품");
    session().administrator = true;
    // SetUp has filled these settings already. They are blanked again to stand for a new program
    // folder.
    for (const char* c : {"JJ_YESNO", "SAUPNO", "USERSANGHO", "JJ_ID", "JJ_PASS", "JJ_EMAIL"})
        settings::setSysUser(QString::fromLatin1(c), QString());
    // In Qt, setText does not emit textEdited, the signal of a user's typing. It is emitted by
    // hand so that anything listening for typed input hears of the change.
    const auto type = [](QWidget* w, const char* name, const QString& text) {
        auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(e) << name;
        e->setText(text);
        emit e->textEdited(text);
    };
    {
        std::unique_ptr<QWidget> w(openWindow(QStringLiteral("TConfig_Form"), nullptr, {}));
        ASSERT_TRUE(w);
        w->show();
        type(w.get(), "RzDBEdit1", QStringLiteral("(주)한빛상사"));
        // Typed as ten digits on purpose: the road has to work without hyphens.
        type(w.get(), "RzDBEdit7", QStringLiteral("2148612345"));
        type(w.get(), "RzDBEdit17", EdiStandIn::kId);
        type(w.get(), "RzDBEdit18", EdiStandIn::kPassword);
        auto* tick = w->findChild<QCheckBox*>(QStringLiteral("RzDBCheckBox1"));
        ASSERT_TRUE(tick);
        tick->click();
        // The test stores nothing itself, so what was typed has to be saved by the time the window
        // is closed. The send below reads the settings, not this window.
        w->close();
    }
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    // With a server the refusal leads to the same settings window, never to
    // a box about the server.
    const struct {
        const char* mode;
        const char* email;
        // Without another item the second run would match the invoice of the first and be asked
        // about as a duplicate.
        const char* item;  // another invoice than the one before
    } runs[] = {{"단일 제품", "tax@hanbit.kr", "사무용품"},
                {"네트웍 제품", "tax2@hanbit.kr", "복사용지"}};
    int sent = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.mode);
        session().mode = QString::fromUtf8(run.mode);
        settings::setSysUser(QStringLiteral("JJ_EMAIL"), QString());
        rec.messages.clear();
        bool settingsOpened = false;
        handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
            fill(f, QString::fromUtf8(run.item));
            // Armed inside the form's own handler and before the press, because the settings
            // window opens over the form during that press and holds it until closed.
            WhenModal settingsWindow([&](QWidget* w) {
                settingsOpened = true;
                // The name is cut after the last colon, so the namespace of the class does not
                // matter.
                EXPECT_EQ(QByteArray(w->metaObject()->className()).split(':').last(),
                          QByteArray("TConfig_Form"));
                // Active, with the cursor in '보내는e메일': the keys typed
                // first land there, as a clerk types them.
                QDeadlineTimer safety(30000);
                // A window becomes active through events that arrive after it is shown, so events
                // are processed until then, for thirty seconds at most.
                while (QApplication::activeWindow() != w && !safety.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                EXPECT_EQ(QApplication::activeWindow(), w);
                QWidget* focus = QApplication::focusWidget();
                EXPECT_EQ(focus ? focus->objectName().toStdString() : "", "RzDBEdit16");
                // The keys go to whichever widget has the cursor, not to the e-mail field by name.
                // If the cursor is elsewhere, the comparison of the field's text below shows it.
                if (focus) QTest::keyClicks(focus, QString::fromLatin1(run.email));
                auto* email = w->findChild<QLineEdit*>(QStringLiteral("RzDBEdit16"));
                ASSERT_TRUE(email);
                EXPECT_EQ(email->text().toStdString(), run.email);
                // Typed anyway when the keys went elsewhere, so the road goes on.
                if (email->text() != QString::fromLatin1(run.email))
                    type(w, "RzDBEdit16", QString::fromLatin1(run.email));
                w->close();
            });
            f.ui->RzBitBtn10->click();
            ASSERT_EQ(rec.messages.size(), 1);
            EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[귀사 E-Mail오류]")));
            EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("'보내는e메일'")))
                << rec.messages[0].toStdString();
            // The second press on the same open form has to succeed, which shows that the newly
            // typed address is read again and not remembered from the opening.
            f.ui->RzBitBtn10->click();
        });
        EXPECT_TRUE(settingsOpened);
        EXPECT_EQ(rec.messages.value(1),
                  QStringLiteral("전자세금계산서 전송완료 처리했습니다... "));
        EXPECT_EQ(rec.messages.size(), 2) << rec.messages.join('\n').toStdString();
        EXPECT_EQ(count("JUNPU_GUBUN = 18"), ++sent);
        EXPECT_EQ(settings::sysUser(QStringLiteral("JJ_EMAIL")), QString::fromLatin1(run.email));
    }
    session().mode = QStringLiteral("단일 제품");
    for (const char* name : {"TConfig_Form", "TPass_ADM_Fm"})
        unregisterWindow(QString::fromLatin1(name));
}

TEST_F(ElectronicForm, ChecksResendManualSaveAndNoAgent) {
    // Without an agent every agent button says so and writes nothing.
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        fill(f);
        for (QPushButton* b : {f.ui->RzBitBtn10, f.ui->RzBitBtn1, f.ui->RzBitBtn6}) b->click();
    });
    EXPECT_EQ(rec.messages, QStringList(3, platform::agentNotInstalledMessage()));
    EXPECT_EQ(count("JUNPU_GUBUN = 18"), 0);

    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    // The form and account checks in order; the own account's data opens the
    // company's settings in every mode.
    int administrator = 0, settingsWindow = 0;
    // Both windows are replaced by dialogs that only count their openings, so the test can tell
    // which of the two a refusal leads to.
    const std::pair<const char*, int*> targets[] = {{"TPass_ToTal_Form", &administrator},
                                                    {"TConfig_Form", &settingsWindow}};
    for (const auto& [name, counter] : targets)
        registerWindow(QString::fromLatin1(name), [counter](QWidget* parent, const QVariantMap&) {
            ++*counter;
            auto* d = new QDialog(parent);
            // The rejection is queued, so it runs once the dialog's own event loop does. Nobody
            // else would close the dialog, and the press would hang.
            QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
            return d;
        });
    // A check spoils either one company setting or one field of the filled form. Everything else
    // is valid, so the message can only come from that one fault.
    struct Check {
        const char* company;
        const char* value;
        void (*form)(TPanMae_Out_SaeGum_JJ_Form&);
        const char* message;
        bool opensAdministrator;
    };
    const Check checks[] = {
        {nullptr, nullptr, [](TPanMae_Out_SaeGum_JJ_Form& f) { f.ui->Edit1->clear(); },
         "품목부분이 내용을 입력하시기 바랍니다.", false},
        {nullptr, nullptr, [](TPanMae_Out_SaeGum_JJ_Form& f) { f.ui->CurrencyEdit1->setAmount(0); },
         "공급가금액이 없습니다. 다시입력하시기 바랍니다.", false},
        {"SAUPNO", "214-86-1234", nullptr, "[귀사 사업자오류] 귀사의 사업자번호가 잘못뎃습니다..",
         true},
        // Named with the field of the settings to fill.
        {"JJ_EMAIL", "", nullptr,
         "[귀사 E-Mail오류] 귀사의 E-Mail주소가 잘못뎃습니다..\r자사 환경설정 [기초정보]의 '[4] "
         "전자세금계산서부분'에서 '보내는e메일'에 전자세금계산서를 보내는 e메일 주소를 입력하시기 "
         "바랍니다.",
         true},
        {"JJ_ID", "", nullptr, "[귀사 아이디 없음] 귀사의 효성ID가 없습니다.", true},
        {"JJ_PASS", "", nullptr, "[귀사 비밀번호 없음] 귀사의 효성 비밀번호가 없습니다.", true},
        {nullptr, nullptr, [](TPanMae_Out_SaeGum_JJ_Form& f) { f.ui->FlatEdit1->setText("12345"); },
         "[업체/거래처 사업자오류] 거래처의 사업자번호가 잘못뎃습니다..\r\r거래처 '가나상사'의 "
         "사업자No: 사업자번호는 000-00-00000 또는 숫자 10자리(주민등록번호는 000000-0000000 또는 "
         "숫자 13자리)로 입력하시기 바랍니다. (12345)",
         false},
        {nullptr, nullptr, [](TPanMae_Out_SaeGum_JJ_Form& f) { f.ui->eGo_Email->clear(); },
         "[업체/거래처 E-Mail오류] 거래처의 E-Mail주소가 잘못뎃습니다..", false},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.message);
        const QString column = c.company ? QString::fromLatin1(c.company) : QString();
        // The good value is kept and put back after the check. Otherwise an earlier fault would be
        // reported first in all the later ones.
        const QString before = c.company ? settings::sysUser(column) : QString();
        // Stored as an earlier edition may have left it: the settings window
        // itself refuses a malformed number.
        const auto store = [&](const QString& value) {
            // Written straight to the table, which changes nothing for the running program until
            // the settings are loaded again.
            h.conn().execute(QStringLiteral("UPDATE SYSUSER SET %1 = ?").arg(column), {value});
            settings::reload();
        };
        if (c.company) store(QString::fromUtf8(c.value));
        for (const char* mode : {"단일 제품", "네트웍 제품"}) {
            session().mode = QString::fromUtf8(mode);
            rec.messages.clear();
            // Both counters start again for each mode, so that 1 means this press opened the
            // window.
            administrator = settingsWindow = 0;
            handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
                fill(f);
                if (c.form) c.form(f);
                f.ui->RzBitBtn10->click();
            });
            EXPECT_EQ(rec.messages.value(0), QString::fromUtf8(c.message));
            // Where the company's data is typed, with a server too; never
            // the server administrator's window, which has none of it.
            EXPECT_EQ(settingsWindow, c.opensAdministrator ? 1 : 0) << mode;
            EXPECT_EQ(administrator, 0) << mode;
        }
        session().mode = QStringLiteral("단일 제품");
        if (c.company) store(before);
    }
    for (const auto& [name, counter] : targets) unregisterWindow(QString::fromLatin1(name));
    // None of the refused presses got as far as handing the company's data to the agent, although
    // an agent was there to take it.
    EXPECT_FALSE(standIn.ops().contains(QStringLiteral("SmSetUserInfo")));

    // The company's number typed as ten digits is as good as with hyphens.
    const QString stored = settings::sysUser(QStringLiteral("SAUPNO"));
    settings::setSysUser(QStringLiteral("SAUPNO"), QStringLiteral("2148612345"));
    rec.messages.clear();
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        fill(f, QStringLiteral("열자리 번호"));
        f.ui->FlatEdit1->setText(QStringLiteral("1234567890"));
        f.ui->RzBitBtn10->click();
    });
    EXPECT_EQ(rec.messages.value(0), "전자세금계산서 전송완료 처리했습니다... ");
    settings::setSysUser(QStringLiteral("SAUPNO"), stored);

    // A resident number passes the buyer check.
    rec.messages.clear();
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        fill(f);
        f.ui->FlatEdit1->setText(QStringLiteral("800101-1234567"));
        f.ui->RzBitBtn10->click();
    });
    EXPECT_EQ(rec.messages.value(0), "전자세금계산서 전송완료 처리했습니다... ");

    // A resend without a serial: refused after the update, before any other call.
    const int calls = standIn.journal().size();
    // The number of calls so far was noted just above, so only those made by the resend are
    // compared at the end.
    rec.messages.clear();
    {
        // The sale slip without a serial, as the customer window reopens it.
        TPanMae_Out_SaeGum_JJ_Form f(nullptr, {{newslip::kArgSlipKey, kSlip}});
        // The number and the address are filled in so that the buyer's checks pass and the lack of
        // a serial is what stops the resend.
        f.ui->FlatEdit1->setText(QStringLiteral("123-45-67890"));
        f.ui->eGo_Email->setText(QStringLiteral("a@b.kr"));
        // A click on a disabled button does nothing in Qt, so the button is enabled by hand to
        // reach the check behind it.
        f.ui->RzBitBtn11->setEnabled(true);
        f.ui->RzBitBtn11->click();
    }
    EXPECT_EQ(rec.messages.value(0),
              "[이메일 재전송 불거] 전자세금계산서를 먼저 발행하시기바랍니다...");
    EXPECT_EQ(standIn.ops().mid(calls), QStringList{"SmAutoUpdate"});

    // The manual save: "수동저장", its own key; the same invoice again is refused.
    rec.messages.clear();
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        fill(f, QStringLiteral("수동 품목"));
        f.ui->btSave->click();
    });
    EXPECT_EQ(rec.messages.value(0), "본 세금계산서 내용을 수동저장 했습니다..");
    const QVariant manual = h.conn().scalar(QStringLiteral(
        "SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE TOP_SG_SERIALNUM = '수동저장'"));
    ASSERT_FALSE(manual.isNull());
    // An invoice saved by hand points at its own key, where one sent electronically holds 0.
    EXPECT_EQ(column(manual.toInt(), "SAEGUM_PRINT_INT").toInt(), manual.toInt());
    EXPECT_EQ(column(manual.toInt(), "SG_P_PRT_2").toInt(), 1);
    rec.messages.clear();
    // Here the duplicate is refused outright. The electronic issue asks instead and lets the user
    // go on.
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        fill(f, QStringLiteral("수동 품목"));
        f.ui->btSave->click();
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_TRUE(rec.messages.value(0).startsWith("[전자세금계산 중복발행불가]"));
}

TEST_F(ElectronicForm, TheEditorsSlipAndThePreviewsBatch) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    // The slip-bound invoice records on the slip.
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), kSlip));
    {
        TPanMae_Out_SaeGum_JJ_Form f(nullptr, {{newslip::kArgSlipKey, kSlip}});
        // The sales editor hands over its slip.
        const std::optional<sales::InvoicePreset> preset =
            sales::invoicePreset(h.conn(), kSlip, false);
        ASSERT_TRUE(preset);
        // The preset is taken over first and fill then writes its own item and amounts over it, so
        // the invoice sent is the one of 11000, not the slip's 22000.
        f.takePreset(*preset);
        f.setWindowTitle(newslip::kElectronicSlipInvoiceTitle);
        f.ui->FlatEdit1->setText(QStringLiteral("123-45-67890"));
        f.ui->eGo_Email->setText(QStringLiteral("a@b.kr"));
        f.ui->DateEdit1->setDate(QDate(2024, 5, 10));
        fill(f);
        f.show();
        f.ui->RzBitBtn10->click();
    }
    EXPECT_EQ(column(kSlip, "SAEGUM_CODE_GUBUN").toInt(), 18);
    // Still 5: the slip goes on being a sale although it now carries an electronic invoice.
    EXPECT_EQ(column(kSlip, "JUNPU_GUBUN").toInt(), 5);
    EXPECT_TRUE(column(kSlip, "TOP_SG_SERIALNUM").toString().endsWith(QStringLiteral("_40")));

    // The preview's batch: its supply and VAT in place, consolidated at once.
    for (int k : {61, 62})
        h.conn().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                        "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                                        "PANMAEDATE, TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, "
                                        "SAEGUM_PRINT) VALUES (?, 1, 1, 5, '판 매', '2024-05-03', "
                                        "5000, 500, 5500, '0')"),
                         {k});
    // The amounts handed over are exactly those of the two slips: 5000 + 5000, 500 + 500 and
    // 11000. Slip 40 is dated in the same period but was invoiced a moment ago, so it must not be
    // gathered again.
    TPanMae_Out_SaeGum_JJ_Form f(nullptr,
                                 {{QStringLiteral("DateEdit1"), QStringLiteral("2024-05-20")},
                                  {QStringLiteral("Edit1"), QStringLiteral("사과 외 1건")},
                                  {QStringLiteral("CurrencyEdit1"), QStringLiteral("10000")},
                                  {QStringLiteral("CurrencyEdit2"), QStringLiteral("1000")},
                                  {QStringLiteral("RxCalcEdit1"), QStringLiteral("11000")},
                                  {QStringLiteral("eDate_11"), QDate(2024, 5, 1)},
                                  {QStringLiteral("eDate_22"), QDate(2024, 5, 20)},
                                  {QStringLiteral("fromPreview"), true}});
    EXPECT_EQ(f.ui->CurrencyEdit1->value(), 10000);
    EXPECT_EQ(f.ui->CurrencyEdit2->value(), 1000);
    EXPECT_EQ(f.windowTitle(), "전자세금계산서 매출.");
    EXPECT_TRUE(f.ui->RzBitBtn5->isHidden());
    f.show();
    // The consolidation runs once the form is shown and events are handled, so the panel and the
    // rows cannot be checked before this call.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.ui->pn_ILForm->isHidden());
    EXPECT_EQ(h.ds("Temp_Query2").rowCount(), 2);
    rec.messages.clear();
    f.ui->RzBitBtn10->click();
    EXPECT_EQ(rec.messages.value(0), "전자세금계산서 전송완료 처리했습니다... ");
    // Just the two gathered slips have a null mark. Slip 40 holds its own invoice and is marked
    // '1'.
    EXPECT_EQ(count("SAEGUM_PRINT IS NULL"), 2);
    EXPECT_TRUE(standIn.sequencesClosed());
}

TEST_F(ElectronicForm, AnAgentThatStopsAnsweringLeavesTheWindowPaintingAndTheInvoiceUnsettled) {
    // The service accepts, then its agent never answers the send.
    EdiStandIn standIn({{"holdAfterSendMs", 60000}});
    ASSERT_TRUE(standIn.started());
    // The timer runs in the same thread as the form, so it can tick during the press only if the
    // waiting code keeps handling events.
    int ticks = 0;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start();
    qint64 took = 0;
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        fill(f);
        QElapsedTimer clock;
        clock.start();
        f.ui->RzBitBtn10->click();
        took = clock.elapsed();
    });
    // Given up at the 30 s ceiling, not at the agent's answer a minute on.
    EXPECT_GE(took, 29000);
    // The agent holds its answer for 60 seconds, so ending below 55 shows that the wait was cut
    // off and not answered.
    EXPECT_LT(took, 55000);
    // The window's thread went on all the while: a thread held in the call
    // would have ticked once.
    EXPECT_GT(ticks, 30);
    EXPECT_TRUE(rec.messages.value(0).startsWith(QStringLiteral("[ 전송확인 필요 ]")))
        << rec.messages.join('|').toStdString();
    EXPECT_EQ(count("TOP_SG_SEND_STATE = 'CHECK'"), 1);
    EXPECT_EQ(standIn.accepted().size(), 1);
}

// With the agent down, a press says so once: no duplicate question follows,
// nothing is claimed.
TEST_F(ElectronicForm, AnAgentThatIsDownSaysSoOnceAndAsksNothing) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    // Stopped after it was started, the agent is known but does not answer. That is a different
    // message from the one for an agent that was never installed.
    standIn.stop();
    // A stored twin of the invoice: an issue that went on would ask about it.
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEDATE, PANMAENAME, TOPGITAN2, TOPGITAN1, PANMAEPAY) VALUES (60, 1, 18, '매출전자', "
        "'2024-05-20', '사무용품', 10000, 1000, 11000)"));
    handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
        fill(f);
        f.ui->RzBitBtn10->click();
        EXPECT_TRUE(f.isVisible());
    });
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
    // As the README shows it: the program's own title, no "오류 : " before it,
    // then that nothing was sent and nothing kept (no slip behind it).
    EXPECT_EQ(rec.messages[0],
              QStringLiteral("[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램이 응답하지 "
                             "않습니다.") +
                  notSentNote(false, false));
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("이 계산서는 전송되지 않았습니다")));
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("저장된 것이 없으며")));
    EXPECT_TRUE(rec.questionTitles.isEmpty());
    // The one row is the twin stored above, so the press has added none.
    EXPECT_EQ(count("JUNPU_GUBUN = 18"), 1);
    // Not even a serial was set aside, so the agent has to be found silent before the first write.
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_SERIAL")).toInt(), 0);
}

TEST_F(ElectronicForm, VatCellsByInvoiceKindAndTheExemptTitle) {
    h.chooseCustomer(1);
    for (const char* kind : {"2", "3"}) {
        SCOPED_TRACE(kind);
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QString::fromLatin1(kind));
        TPanMae_Out_SaeGum_JJ_Form f(nullptr, {});
        // Nothing has been typed into this form, so the VAT it prints is 0, and only the kind of
        // invoice decides whether that 0 is shown.
        f.Button1Click();
        // VAT 0: the cells stay empty under "2", show the padded 0 under "3".
        EXPECT_EQ(f.ui->Label106->text(), QString::fromLatin1(kind) == "3" ? "0" : "");
    }
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET JAMGO_1 = '면세' WHERE GOGAEKCOUNT = 1"));
    // The form reads the customer from the open row, which does not follow an update made directly
    // in the table until it is refreshed.
    h.ds("Go_Query1").refreshRow();
    TPanMae_Out_SaeGum_JJ_Form f(nullptr, {});
    // A customer kept as exempt opens the form with the second title chosen, and the remark's
    // label changes with it.
    EXPECT_EQ(f.ui->cb->currentIndex(), 1);
    EXPECT_EQ(f.ui->Label65->text(), "                    비        고");
    // Every name the openers drive is there.
    for (const QString& n : newslip::kBuyerFields + newslip::kElectronicSlipInvoiceFixed +
                                newslip::kElectronicSlipInvoiceTaxOnly +
                                newslip::kElectronicSalesDisabled +
                                QStringList{"Label65", "Label73", "eSN", "RzPanel4", "RadioGroup1",
                                            "cb", "eBigo1", "eBigo2", "RzBitBtn11", "Button1"})
        EXPECT_TRUE(f.findChild<QWidget*>(n)) << n.toStdString();
}

}  // namespace

namespace {

TEST_F(ElectronicIssue, TwoPcsInOneSecondGetTwoSerialsAndAResend) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    // The second connection stands for the other PC and works on the same database.
    auto other = h.t.secondConnection();
    const Account account = readAccount();
    ElectronicInvoice a = invoice(), b = invoice();
    b.doc.item = QStringLiteral("다른 PC");
    const IssueResult ra = issueElectronicInvoice(h.conn(), account, a, platform::quietWait);
    const IssueResult rb = issueElectronicInvoice(*other, account, b, platform::quietWait);
    ASSERT_EQ(ra.status, IssueResult::Status::Accepted);
    ASSERT_EQ(rb.status, IssueResult::Status::Accepted);
    // The two issues may fall in the same second, and then the time part of both serials is equal.
    // The row's key at the end still differs.
    EXPECT_NE(ra.serial, rb.serial);
    // Each serial names its own row.
    for (const IssueResult& r : {ra, rb}) {
        EXPECT_TRUE(r.serial.endsWith(QStringLiteral("_%1").arg(r.key)));
        EXPECT_EQ(column(r.key, "TOP_SG_SERIALNUM").toString(), r.serial);
    }
    // The e-mail of an issued invoice goes again.
    const SendResult mail = resendInvoiceMail(platform::quietWait, account, ra.serial, a.doc.buyer);
    EXPECT_EQ(mail.status, SendResult::Status::Accepted);
    EXPECT_EQ(mail.message, "전자세금계산서 e메일 재전송 완료했습니다... ");
    EXPECT_TRUE(standIn.sequencesClosed());
}

// ---- the buyer's number as the customer keeps it ----------------------------------------

// The texts of every call of one operation the stand-in took.
QList<QStringList> callsOf(const EdiStandIn& s, const QString& op) {
    // Each call keeps its arguments in order. One that is not a string becomes an empty text, so
    // the positions of the others do not shift.
    QList<QStringList> out;
    for (const QJsonObject& o : s.journal())
        if (o.value(QStringLiteral("op")).toString() == op) {
            QStringList texts;
            for (const QJsonValue& v : o.value(QStringLiteral("args")).toArray())
                texts << v.toString();
            out << texts;
        }
    return out;
}

QString sentElement(const EdiStandIn& s, const char* name) {
    const QList<QStringList> adds = callsOf(s, QStringLiteral("SmAddTax"));
    if (adds.isEmpty()) return QStringLiteral("(not sent)");
    // The arguments of the last call are joined before the search, so an element is found even if
    // it is spread over several of them.
    const QString doc = adds.last().join(QString());
    const QString open = QStringLiteral("<TaxInvoice.%1>").arg(QLatin1String(name));
    const qsizetype a = doc.indexOf(open) + open.size();
    return doc.mid(a, doc.indexOf(QStringLiteral("</TaxInvoice."), a) - a);
}

// A number carried over with blanks is refused as stored, naming the customer
// and the field, before anything is claimed or sent; a resident number kept
// without its hyphen goes as its thirteen digits to the document, the state
// queries and the report.
TEST_F(ElectronicForm, TheBuyerNumberAsTheCustomerKeepsIt) {
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET SAUPNO = '105 81 12345' WHERE GOGAEKCOUNT = 1"));
    {
        EdiStandIn standIn;
        ASSERT_TRUE(standIn.started());
        QString shown;
        handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
            shown = f.ui->FlatEdit1->text();
            fill(f);
            f.ui->RzBitBtn10->click();
            EXPECT_TRUE(f.isVisible());
        });
        // The number is shown with its blanks, as stored. Tidying it in the field would hide from
        // the user what has to be corrected.
        EXPECT_EQ(shown, QStringLiteral("105 81 12345"));
        ASSERT_EQ(rec.messages.size(), 1);
        for (const char* part :
             {"[업체/거래처 사업자오류]", "'가나상사'", "사업자No", "(105 81 12345)"})
            EXPECT_TRUE(rec.messages[0].contains(QString::fromUtf8(part)))
                << rec.messages[0].toStdString();
        // The engine alone refuses it too, before its claim.
        ElectronicInvoice in = invoice(false);
        // The number is handed to the engine without the form and its checks, and bound to slip
        // 40, so the count below covers a new row as well as a serial written on the slip.
        in.doc.buyer.number = shown;
        EXPECT_THROW(issueElectronicInvoice(h.conn(), readAccount(), in, platform::quietWait),
                     Error);
        EXPECT_EQ(count("JUNPU_GUBUN = 18 OR TOP_SG_SERIALNUM IS NOT NULL"), 0);
        // The journal is empty, so the number is refused before even the first call to the agent.
        EXPECT_TRUE(standIn.journal().isEmpty()) << standIn.ops().join(',').toStdString();
    }

    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET SAUPNO = '8001011234567' WHERE GOGAEKCOUNT = 1"));
    {
        EdiStandIn standIn;
        ASSERT_TRUE(standIn.started());
        rec.messages.clear();
        handFilled([&](TPanMae_Out_SaeGum_JJ_Form& f) {
            fill(f);
            f.ui->RzBitBtn10->click();
        });
        EXPECT_EQ(rec.messages, QStringList{"전자세금계산서 전송완료 처리했습니다... "});
        EXPECT_EQ(sentElement(standIn, "R_compnum"), QStringLiteral("8001011234567"));
        EXPECT_EQ(sentElement(standIn, "BusinessTypeCode"), QStringLiteral("02"));
    }
    {
        EdiStandIn standIn({{"refusedBuyers", QJsonArray{"8001011234567"}}});
        ASSERT_TRUE(standIn.started());
        ElectronicInvoice in = invoice();
        in.doc.item = QStringLiteral("거절될 품목");
        in.doc.buyer.number = QStringLiteral("8001011234567");
        const IssueResult r =
            issueElectronicInvoice(h.conn(), readAccount(), in, platform::quietWait);
        ASSERT_EQ(r.status, IssueResult::Status::NotAccepted) << r.message.toStdString();
        EXPECT_EQ(r.report.value(2), QStringLiteral("공급받는자: 8001011234567"));
        const QList<QStringList> states = callsOf(standIn, QStringLiteral("SmTaxState"));
        ASSERT_EQ(states.size(), 1);
        // The company's own number loses its hyphens for this query too.
        EXPECT_EQ(states[0].value(1), QStringLiteral("2148612345"));
        // All the state queries that follow a refusal name the same buyer, one entry for each of
        // kTaxStateQueries.
        EXPECT_EQ(standIn.stateQueryBuyers(),
                  QStringList(platform::kTaxStateQueries, QStringLiteral("8001011234567")));
    }
}

TEST(SendResultWindow, ShowsTheReportAndClosesOnF12Only) {
    // This test has no fixture, and Qt needs its application object before the first widget is
    // made.
    test::hubApp();
    TSaeGumMi_Error w;
    EXPECT_EQ(w.windowTitle(), "전자세금계산서 전송결과");
    w.showReport({QString(40, QLatin1Char('-')), QStringLiteral("거래처/업체명: 가나상사")});
    EXPECT_EQ(w.MemoLog->toPlainText(),
              QString(40, QLatin1Char('-')) + "\n거래처/업체명: 가나상사");
    w.show();
    QApplication::setActiveWindow(&w);
    // A key that other windows may use must leave this one open.
    test::key(&w, Qt::Key_F6);
    EXPECT_TRUE(w.isVisible());
    // The action is found by its shortcut and triggered directly, so the result does not depend on
    // the window really having the keyboard.
    for (QAction* a : w.actions())
        if (a->shortcut() == QKeySequence(Qt::Key_F12)) a->trigger();
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
