// The invoice windows tell where an issue stands and never look dead: the
// slip's e-invoice form says when its send is still to be settled, a covered
// slip's form names the invoice that covers it, the consolidated invoice's
// own row shows its serial, the management lists show the send state in
// sight; "인쇄만함" saves only what went to the printer; the consolidation
// form refuses what changed since "일괄집계"; the batch send says what to do,
// asks before re-issuing, names the customer of a refusal, and its footer
// follows the list. Driven headless as a clerk uses them.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "claim_fixture.h"
#include "core/configkeys.h"
#include "core/db/keys.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/output.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/radiogroup.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/test_hub_fixture.h"
#include "invoice_forms.h"
#include "platform/loopbackagent.h"
#include "sales/invoicepreset.h"
#include "sales/sale_fixture.h"
#include "sales/windows/panmaeinform.h"
#include "sales/windows/registersales.h"
#include "standin_fixture.h"
#include "support/shippedtemplates.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/consolidation.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/slipinvoice.h"
#include "taxinvoice/windows/batchissueform.h"
#include "taxinvoice/windows/managementforms.h"
#include "taxinvoice/windows/panmaeoutsaegumjjform.h"
#include "taxinvoice/windows/registertaxinvoice.h"
#include "taxinvoice/windows/saegumgibgaeform.h"
#include "taxinvoice/windows/saegummierror.h"
#include "taxinvoice/windows/saegummiforma.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using vimbo::test::EachModal;
using vimbo::test::EdiStandIn;
namespace newslip = vimbo::customers::newslip;

namespace {

// The fixture replaces process-wide hooks (printing and captioned messages) with lambdas that
// write into its own members, so a test can read back what a clerk would have seen. Each test
// starts from the company settings of SetUp and adds its own slips and invoice rows through
// addGroup and row.
class PathsWindows : public ::testing::Test {
  protected:
    // Leaves the program set up as a shop that issues electronic invoices, with JJ_YESNO at "1".
    // Tests of the paper form switch that setting to "0" themselves before they open it.
    void SetUp() override {
        registerTaxInvoiceWindows();
        test::installShippedTemplates();
        // The column names are plain ASCII and go through fromLatin1, while the values hold Korean
        // text and must go through fromUtf8. Reading the values as Latin-1 would garble the
        // company name.
        for (const auto& [column, value] :
             {std::pair{"USERSANGHO", "(주)한빛상사"}, std::pair{"SAUPNO", "214-86-12345"},
              std::pair{"JJ_EMAIL", "tax@hanbit.kr"}, std::pair{"JJ_YESNO", "1"}})
            settings::setSysUser(QString::fromLatin1(column), QString::fromUtf8(value));
        settings::setSysUser(QStringLiteral("JJ_ID"), EdiStandIn::kId);
        settings::setSysUser(QStringLiteral("JJ_PASS"), EdiStandIn::kPassword);
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
        test::claims::keysFrom(c(), 1000);
        // No test reaches a real printer through this hook. Its answer is printerWorks, so setting
        // that member to false makes a print fail just where a refused print or a cancelled dialog
        // would.
        preview::TMain_Print_Form::printFunction() = [this](const report::PreparedReport&, bool,
                                                            QWidget*) {
            ++printed;
            return printerWorks;
        };
        // Captioned boxes land in rec.messages and their captions in titles. Questions reach
        // rec.messages as well, but their captions go to rec.questionTitles, so positions in
        // titles and rec.messages need not match. That is why tests compare titles.last() rather
        // than an index. Clearing rec.messages does not clear titles.
        ui::setCaptionedMessageHandler([this](const QString& t, const QString& caption, ui::Icon) {
            rec.messages << t;
            titles << caption;
        });
    }
    // Both lambdas hold a pointer to this fixture, so they have to be removed before it is
    // destroyed; a later message or print would otherwise write into a dead object.
    // Sub_Screen_Name is global too and would carry over into the next test.
    void TearDown() override {
        ui::setCaptionedMessageHandler({});
        preview::TMain_Print_Form::printFunction() = nullptr;
        Sub_Screen_Name.clear();
    }
    db::Connection& c() { return h.conn(); }

    // Gives the customer two slips, firstSlip and firstSlip + 1, each with this supply and tax.
    // With the defaults a slip comes to 11,000 and the group to 22,000, the sum the consolidation
    // tests expect. For customer 1 the notices below show slip 11 dated 2024-05-02 and slip 12
    // dated 2024-05-03.
    void addGroup(int customer, int firstSlip, double supply = 10000, double vat = 1000) {
        test::claims::addGroup(c(), customer, firstSlip, supply, vat);
    }
    // Inserts one PANMAETOP row with exactly the columns a test cares about. The column names are
    // pasted into the SQL text and the values are bound, so names must be real column names. At
    // least one column is needed, since an empty map would leave a dangling comma in the
    // statement.
    void row(int key, const QVariantMap& columns) {
        QStringList names, marks;
        db::Params values;
        // Names, marks and values grow in the same pass, which keeps each value under its column
        // although the map iterates in key order and not in the order written. Two columns A and B
        // give "(PANMAE_TOP_COUNT, A, B) VALUES (?, ?, ?)", and the key is bound ahead of them.
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, %1) VALUES (?, %2)")
                        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    db::Params{key} + values);
    }
    // Meant for COUNT queries. A result that does not convert to a number, NULL included, reads as
    // 0, so do not use it where NULL and 0 have to be told apart.
    int count(const QString& sql) { return c().scalar(sql).toInt(); }

    std::unique_ptr<TMain_Form> mainWindow() { return test::signedInMainWindow(); }
    // The electronic batch window on this month, every row ticked.
    TMain_SaeGum_Print_JJ_Form* batchAllTicked(TMain_Form& mf, int rows) {
        mf.N27Click();
        auto* w = qobject_cast<TMain_SaeGum_Print_JJ_Form*>(mf.subScreen());
        EXPECT_TRUE(w) << rec.messages.join('|').toStdString();
        // This function returns a value, so gtest's ASSERT macros cannot be used in it. A wrong
        // sub-screen is recorded by the EXPECT above and handed back as nullptr, and callers
        // assert on the result before using it.
        if (!w) return nullptr;
        w->ui->RzBitBtn96->click();  // 당월
        EXPECT_EQ(w->list()->rowCount(), rows);
        w->ui->RzBitBtn2->click();  // 모두선택
        // Whatever opening, searching and ticking reported is dropped here, so a caller can count
        // the messages of its own click from zero.
        rec.messages.clear();
        return w;
    }

    test::HubDb h;
    test::MessageRecorder rec;
    QStringList titles;
    // What the replaced print function answers: true means the page went out, false means nothing
    // was printed.
    bool printerWorks = true;
    int printed = 0;
};

// Serial of the electronic invoice row 500, which two tests create. The first points a slip at
// that row, the other opens the row itself.
const QString kCovering = QStringLiteral("V_D240531101010_1");

// The forms the sales editor opens on its slip, with the preset it hands over.
TEST_F(PathsWindows, ASlipsInvoiceFormSaysWhereItsInvoiceStands) {
    // Slips 11 and 12 get invoices of their own, while slips 21 and 22 are covered by the separate
    // rows 500 and 600. That gives one slip for each way an invoice can stand.
    addGroup(1, 11);
    // Row 500 is the electronic covering invoice: kind 18, with a serial and an accepted state.
    // The notice for slip 21 has to quote this row's date and serial.
    row(500, {{"GOGAEKCOUNT", 1},
              {"JUNPU_GUBUN", 18},
              {"JUNPU_GUBUN_S", "매출전자"},
              {"PANMAEDATE", QDate(2024, 5, 31)},
              {"TOP_SG_SERIALNUM", kCovering},
              {"SAEGUM_PRINT", "1"},
              {"TOP_SG_SEND_STATE", SendState::Accepted}});
    // Row 600 is the paper covering invoice: kind 16 and no serial. The notice for slip 22
    // therefore says "종이 세금계산서" where an electronic one would give its serial.
    row(600, {{"GOGAEKCOUNT", 1},
              {"JUNPU_GUBUN", 16},
              {"JUNPU_GUBUN_S", "매출세금"},
              {"PANMAEDATE", QDate(2024, 5, 30)},
              {"SAEGUM_PRINT", "1"},
              {"SAEGUM_PRINT_INT", 600}});
    // A slip with its own invoice carries SAEGUM_PRINT '1' and the serial on its own row. Slip 11
    // stays in state CHECK and must be reported as still to be settled, while slip 12 below is
    // accepted and may have its mail sent again.
    c().execute(QStringLiteral(
        "UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN = 18, TOP_SG_SERIALNUM = "
        "'V240520_11', TOP_SG_SEND_STATE = 'CHECK' WHERE PANMAE_TOP_COUNT = 11"));
    c().execute(QStringLiteral(
        "UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN = 18, TOP_SG_SERIALNUM = "
        "'V240520_12', TOP_SG_SEND_STATE = 'ACCEPTED' WHERE PANMAE_TOP_COUNT = 12"));
    addGroup(2, 21);
    // A covered slip is marked the other way round: SAEGUM_PRINT is NULL and SAEGUM_PRINT_INT
    // holds the key of the covering invoice. Slip 21 points at 500 and slip 22 at 600. Those rows
    // carry customer 1 while the slips are customer 2's, so the notice has to follow the key and
    // not the customer.
    c().execute(
        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT = 500 "
                       "WHERE PANMAE_TOP_COUNT = 21"));
    c().execute(
        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT = 600 "
                       "WHERE PANMAE_TOP_COUNT = 22"));
    // Slip 12 appears twice, once with consolidated false and once true, because the editor's
    // panel flag alone must not turn a slip's own invoice into a batch invoice. Its notice gives
    // 2024-05-03, the date of the slip; the digits 240520 in the serial play no part.
    const struct {
        const char* what;
        int slip;
        bool consolidated;  // the editor shows its consolidated panel
        QString says;
        bool resend;
    } cases[] = {
        {"sent, the answer still to be settled", 11, false,
         newslip::unsettledInvoiceNotice(QStringLiteral("V240520_11"), false), false},
        {"sent and accepted", 12, false,
         QStringLiteral("발행된 전표의 전자세금계산서(작성일자 2024-05-03, 일련번호 V240520_12, "
                        "발행완료)는 e메일 재발송만 가능합니다...(전송한 전자세금계산서는 "
                        "수정불가)"),
         true},
        // The editor of a slip with its own invoice shows its lock panel: the
        // form names that invoice, never a batch invoice.
        {"sent and accepted, from the locked editor", 12, true,
         newslip::sentInvoiceNotice(QDate(2024, 5, 3), QStringLiteral("V240520_12")), true},
        {"covered by a consolidated electronic invoice", 21, true,
         QStringLiteral("[ 일괄 세금계산서 ] 이 전표는 일괄 세금계산서(작성일자 2024-05-31, "
                        "일련번호 %1)에 포함되어 있어 수정하거나 따로 발행할 수 없습니다.")
             .arg(kCovering),
         false},
        {"covered by a consolidated paper invoice", 22, true,
         QStringLiteral("[ 일괄 세금계산서 ] 이 전표는 일괄 세금계산서(작성일자 2024-05-30, 종이 "
                        "세금계산서)에 포함되어 있어 수정하거나 따로 발행할 수 없습니다."),
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The preset is read from the database for this slip, just as the editor would hand it
        // over. It is optional and is dereferenced when the window opens, hence the assertion in
        // between.
        const std::optional<sales::InvoicePreset> p =
            sales::invoicePreset(c(), k.slip, k.consolidated);
        ASSERT_TRUE(p);
        // The window is opened without a parent, so the unique_ptr owns it and destroys it at the
        // end of the round, also when an assertion leaves the test early.
        std::unique_ptr<QWidget> w(openWindow(newslip::kElectronicSalesInvoice, nullptr,
                                              {{newslip::kArgSlipKey, k.slip}}, *p));
        ASSERT_TRUE(w);
        w->show();
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("RzPanel4"))->text(), k.says);
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("RzBitBtn11"))->isEnabled(), k.resend);
        // Reads as a condition: if the slip is covered, or its preset already names a serial, then
        // the issue button must be off. It would say nothing about a slip with neither, but all
        // five cases have one or the other.
        EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("RzBitBtn10"))->isEnabled() &&
                     (k.consolidated || !p->serial.isEmpty()));
        // A form whose issue button is locked must still let the clerk out with Escape.
        test::key(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    }

    // The paper form of a covered slip names the invoice above its greyed choices.
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
    // Slip 22 is covered and slip 12 has its own invoice. The label has to exist in both forms,
    // and only its visibility may differ, so it is looked up and asserted before it is tested.
    for (const auto& [slip, consolidated] : {std::pair{22, true}, std::pair{12, false}}) {
        SCOPED_TRACE(slip);
        std::unique_ptr<QWidget> w(openWindow(newslip::kPaperSlipInvoice, nullptr,
                                              {{newslip::kArgSlipKey, slip}},
                                              *sales::invoicePreset(c(), slip, consolidated)));
        ASSERT_TRUE(w);
        w->resize(1024, 768);
        // The form has to be shown before the label is checked, because isVisible() is false for a
        // child of a hidden window even when the child itself was never hidden.
        w->show();
        auto* named = w->findChild<QLabel*>(newslip::kPaperSlipInvoiceCovered);
        ASSERT_TRUE(named);
        EXPECT_EQ(named->isVisible(), consolidated);
        if (consolidated) {
            EXPECT_TRUE(
                named->text().contains(QStringLiteral("작성일자 2024-05-30, 종이 세금계산서")));
        }
        // The covering notice is long. If its label forced its full text width on the layout, the
        // form could no longer shrink to a 1024-pixel screen.
        EXPECT_LE(w->minimumSizeHint().width(), 1024);
        test::key(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    }
}

// "수동저장" of a slip an earlier electronic invoice named (accepted, its row
// taken back since, as its serial keeps the slip) asks first: no writes
// nothing and the form stays; yes saves it.
TEST_F(PathsWindows, TheManualSaveAsksBeforeSavingASlipAnEarlierInvoiceNamed) {
    addGroup(1, 11);
    // The earlier invoice exists only in the serial tables: it is accepted under row key 900, and
    // the test creates no PANMAETOP row 900. This is the trace a taken-back invoice leaves.
    c().execute(QStringLiteral(
        "INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, SG_DATE, SG_ACCEPTED, SG_STATE) "
        "VALUES ('V_EARLIER_11', 900, '2024-04-30', 1, 'ACCEPTED')"));
    // This row ties the serial to slip 11. The slip itself still looks uninvoiced, so the question
    // can come only from here.
    c().execute(QStringLiteral(
        "INSERT INTO TOP_SG_SERIAL_SLIP (SG_SERIALNUM, SG_SLIP, SG_GOGAEKCOUNT, SG_HEAD) VALUES "
        "('V_EARLIER_11', 11, 1, 1)"));
    const std::optional<sales::InvoicePreset> p = sales::invoicePreset(c(), 11, false);
    ASSERT_TRUE(p);
    std::unique_ptr<QWidget> w(
        openWindow(newslip::kElectronicSalesInvoice, nullptr, {{newslip::kArgSlipKey, 11}}, *p));
    ASSERT_TRUE(w);
    w->show();
    auto* save = w->findChild<QPushButton*>(QStringLiteral("btSave"));
    ASSERT_TRUE(save);

    rec.messages.clear();
    // rec.answer is what the recorder replies to a question. It keeps its value until changed, so
    // each step sets it before the click.
    rec.answer = false;
    save->click();
    // Exactly one message means the question stood alone: declining must not bring up a second box
    // or the saved notice.
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
    EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[재발행 확인]")));
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("V_EARLIER_11")));
    EXPECT_EQ(rec.questionTitles.value(0), kEarlierCaption);
    EXPECT_TRUE(w->isVisible());
    // '0' is the mark the slip had before the click. An invoice of its own would make it '1' and a
    // covering one NULL, so this shows that the declined save left the slip free.
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT SAEGUM_PRINT FROM PANMAETOP WHERE "
                                        "PANMAE_TOP_COUNT = 11"))
                  .toString(),
              QStringLiteral("0"));

    rec.messages.clear();
    rec.answer = true;
    save->click();
    // This time the question and the saved notice both arrive, so the notice is searched for in
    // the list and not expected at a fixed place.
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("본 세금계산서 내용을 수동저장 했습니다..")))
        << rec.messages.join('|').toStdString();
    // A manual save records kManualSerial where an issued invoice would have its own serial.
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT TOP_SG_SERIALNUM FROM PANMAETOP WHERE "
                                        "PANMAE_TOP_COUNT = 11"))
                  .toString(),
              kManualSerial);
}

// The customer window's "전표삭제" on an accepted electronic invoice's own row
// refuses before it asks anything, naming the invoice and its take-back in
// the management window; the row and its slips stay.
TEST_F(PathsWindows, TheSlipDeleteOfAnElectronicInvoiceRowRefusesBeforeTheQuestion) {
    customers::registerHubWindows();
    // The service has to be listening before the invoice is issued, because the test needs a row
    // that was really accepted and not one written by hand.
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(1, 11);
    // The invoice is built from the consolidation of customer 1's slips. issued.key therefore
    // names a new invoice row apart from slips 11 and 12, and that row is the one the delete
    // button is tried on.
    ElectronicInvoice in =
        test::claims::electronicFrom(test::claims::consolidated(c(), 1, true), 1);
    const IssueResult issued =
        issueElectronicInvoice(c(), test::claims::shopAccount(), in, platform::quietWait);
    ASSERT_EQ(issued.status, IssueResult::Status::Accepted) << issued.message.toStdString();
    auto* hub = qobject_cast<customers::TMain_GoGaek_Form*>(
        openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                   {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
    ASSERT_TRUE(hub);
    std::unique_ptr<QWidget> owner(hub);
    // The hub acts on the current rows of its datasets, so order matters: select the customer, let
    // the click load that customer's slips, then select the invoice row. Without the last step the
    // delete would act on whichever row happened to be current.
    ASSERT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1));
    hub->RzBitBtn22_1_JCHEClick();
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), issued.key));
    // The whole table is dumped, so the comparison after the click catches a change to the invoice
    // row as well as one to the slips under it.
    const QStringList before =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    rec.messages.clear();
    // Questions and messages are kept in separate lists. Both are emptied so that what follows
    // belongs to the delete button alone, and an empty questionTitles proves that nothing was
    // asked.
    rec.questionTitles.clear();
    hub->RzBitBtn35Click();
    EXPECT_TRUE(rec.questionTitles.isEmpty()) << rec.questionTitles.join('|').toStdString();
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[ 전자세금계산서 발행전표 ]")))
        << rec.messages[0].toStdString();
    for (const QString& part : {issued.serial, QStringLiteral("전자세금계산관리 → 자료삭제")})
        EXPECT_TRUE(rec.messages[0].contains(part)) << rec.messages[0].toStdString();
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);
}

// The sales editor as the customer window opens it: "세금 계산 인쇄" issues the
// slip's own electronic invoice, and the editor says at once which invoice
// now holds the slip and where it is taken back; "발행취소" refuses before it
// asks anything; the form opened again shows that invoice by its date,
// serial and state.
TEST_F(PathsWindows, TheSalesEditorSaysWhichElectronicInvoiceHoldsItsSlip) {
    customers::registerHubWindows();
    sales::registerSalesWindows();
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(1, 11);
    auto* hub = qobject_cast<customers::TMain_GoGaek_Form*>(
        openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                   {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
    ASSERT_TRUE(hub);
    std::unique_ptr<QWidget> owner(hub);
    ASSERT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1));
    hub->RzBitBtn22_1_JCHEClick();
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 11));
    hub->btSaeBeClick();
    // Reads the database at each call. Before the first form has issued the invoice there is no
    // serial to find, so it must not be evaluated once and stored up front.
    auto serial = [&] { return test::claims::column(c(), 11, "TOP_SG_SERIALNUM").toString(); };
    // The modal windows run inside one click on the hub, so the callback only collects values here
    // and they are compared after the click returns. A fatal assertion inside the callback would
    // leave just the callback, not the test.
    int editors = 0, forms = 0;
    QStringList notice, refusals, questions;
    QString reopened;
    bool reissueOff = false, resendOn = false;
    // One callback serves both nested windows. The hub opens the editor; the editor's RzBitBtn10
    // opens the invoice form, which re-enters this callback and issues; back in the editor the
    // labels and the refusal are read; a second RzBitBtn10 opens the form again to be read;
    // RzBitBtn6 then leaves the editor.
    test::EachModal drive([&](QWidget* w) {
        if (auto* e = qobject_cast<sales::TPanMae_IN_Form*>(w)) {
            ++editors;
            // The lock panel must start hidden, otherwise its being visible after the issue would
            // prove nothing.
            EXPECT_TRUE(e->ui->pn_ILForm->isHidden());
            e->ui->RzBitBtn10->click();
            // The click above returns only when the nested form has closed, so these labels
            // already show the state after the issue, without the editor being reopened.
            notice = {e->ui->RzLabel11->text(), e->ui->RzLabel12->text(), e->ui->RzLabel13->text()};
            EXPECT_TRUE(e->ui->pn_ILForm->isVisible());
            // Anything the issue itself reported is dropped, so that refusals holds just what
            // RzBitBtn13 brings up.
            rec.messages.clear();
            rec.questionTitles.clear();
            e->ui->RzBitBtn13->click();
            refusals = rec.messages;
            questions = rec.questionTitles;
            e->ui->RzBitBtn10->click();
            e->ui->RzBitBtn6->click();
            return;
        }
        auto* f = qobject_cast<TPanMae_Out_SaeGum_JJ_Form*>(w);
        if (!f) return;
        // The counter separates the two visits: the first one issues, the second one only reads
        // the notice and the buttons and closes the form.
        if (++forms == 1) {
            f->ui->RzBitBtn10->click();  // 전자계산발행: accepted, the form closes
            return;
        }
        reopened = f->findChild<QLabel*>(QStringLiteral("RzPanel4"))->text();
        reissueOff = !f->ui->RzBitBtn10->isEnabled();
        resendOn = f->ui->RzBitBtn11->isEnabled();
        f->ui->RzBitBtn7->click();
    });
    hub->RzBitBtn34Click();
    ASSERT_EQ(editors, 1);
    ASSERT_EQ(forms, 2);
    // An empty serial would make the contains() checks below pass trivially, since every string
    // contains the empty one.
    ASSERT_FALSE(serial().isEmpty());
    EXPECT_EQ(notice, (QStringList{
                          QStringLiteral("[발행한 전자세금계산서 전표]"),
                          QStringLiteral("전자세금계산서(작성일자 2024-05-02, 일련번호 %1)로 "
                                         "발행한 전표는 수정할 수 없습니다.")
                              .arg(serial()),
                          QStringLiteral("(전자세금계산관리 → 자료삭제로 그 계산서를 삭제한 뒤 "
                                         "수정하세요. 국세청에 보낸 계산서는 그대로 남습니다.)")}));
    EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals[0].startsWith(QStringLiteral("[ 발행취소 불가 ]")))
        << refusals[0].toStdString();
    EXPECT_TRUE(refusals[0].contains(serial())) << refusals[0].toStdString();
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("전자세금계산관리")))
        << refusals[0].toStdString();
    // The refused cancellation must leave the slip marked as invoiced.
    EXPECT_EQ(test::claims::column(c(), 11, "SAEGUM_PRINT").toString(), "1");
    EXPECT_EQ(reopened, newslip::sentInvoiceNotice(QDate(2024, 5, 2), serial()));
    EXPECT_TRUE(reopened.contains(
        QStringLiteral("작성일자 2024-05-02, 일련번호 %1, 발행완료").arg(serial())))
        << reopened.toStdString();
    EXPECT_TRUE(reissueOff);
    EXPECT_TRUE(resendOn);
    // Two visits to the form but one send: opening an issued slip again must not transmit
    // anything.
    EXPECT_EQ(standIn.ops().count(QStringLiteral("SmSendTax")), 1);
}

// Where a slip's electronic invoice stands reads alike in the management
// list's "전송상태", the slip's e-invoice form, the refusal of every path that
// would issue the slip again, and [전송확인]: a send under way (another PC's,
// younger than the stale time), one whose sender is gone, one unsettled, one
// accepted.
TEST_F(PathsWindows, TheListTheFormTheIssuesAndTheSettleTellAStateAlike) {
    addGroup(1, 11);
    addGroup(2, 21);
    // The claim times are offsets from the database's clock, not from this PC's, so the ages of 5
    // and 3600 seconds hold even where the two clocks differ.
    const QDateTime now = Server_Now(c());
    // The age decides only for a send under way. A claim 5 seconds old counts as being sent, one
    // 3600 seconds old counts as abandoned, so kStaleClaimSeconds has to lie between the two. An
    // unsettled slip is asked about even at 5 seconds, and an accepted one is left out even at
    // 3600.
    const struct {
        const char* what;
        int slip;
        QString state;
        QDateTime claimed;
        QString column;
        bool underWay;  // the form and the refusals say "전송중"
        QString refusal;
        bool settled;  // [전송확인] asks about it
    } cases[] = {
        {"under way", 11, SendState::Sending, now.addSecs(-5), QStringLiteral("전송중"), true,
         QStringLiteral("[ 전송중 ]"), false},
        {"its sender gone", 12, SendState::Sending, now.addSecs(-3600), kUnsettledText, false,
         QStringLiteral("[ 전송확인 필요 ]"), true},
        {"unsettled", 21, SendState::Unsettled, now.addSecs(-5), kUnsettledText, false,
         QStringLiteral("[ 전송확인 필요 ]"), true},
        {"accepted", 22, SendState::Accepted, now.addSecs(-3600), QStringLiteral("발행완료"), false,
         QStringLiteral("[ 발행불가 ]"), false},
    };
    ListFilter f;
    f.from = QDate(2024, 5, 1);
    f.to = QDate(2024, 5, 31);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString serial = QStringLiteral("V240520_%1").arg(k.slip);
        // Each round changes only its own slip and leaves the earlier ones as they are. The list
        // therefore fills up from round to round, and every lookup below has to go by the slip's
        // key.
        c().execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN = "
                                   "18, TOP_SG_SERIALNUM = ?, TOP_SG_SEND_STATE = ?, "
                                   "TOP_SG_SEND_TIME = ? WHERE PANMAE_TOP_COUNT = ?"),
                    {serial, k.state, k.claimed, k.slip});

        const db::QueryResult list = detailList(c(), f, DetailPage::Electronic);
        const int key = list.indexOf(QStringLiteral("PANMAE_TOP_COUNT"));
        const int state = list.indexOf(kSendStateColumn);
        // Stays empty if the slip is not in the list, so a missing row fails the comparison just
        // as a wrong text does.
        QString column;
        for (const db::Row& r : list.rows)
            if (r[size_t(key)].toInt() == k.slip) column = r[size_t(state)].toString();
        EXPECT_EQ(column, k.column);

        // The preset is read again after the update; one taken earlier would show the slip as it
        // was before.
        std::unique_ptr<QWidget> w(openWindow(newslip::kElectronicSalesInvoice, nullptr,
                                              {{newslip::kArgSlipKey, k.slip}},
                                              *sales::invoicePreset(c(), k.slip, false)));
        ASSERT_TRUE(w);
        const QString notice = w->findChild<QLabel*>(QStringLiteral("RzPanel4"))->text();
        if (k.state == SendState::Accepted)
            EXPECT_TRUE(notice.contains(QStringLiteral("e메일 재발송만"))) << notice.toStdString();
        else
            EXPECT_EQ(notice, newslip::unsettledInvoiceNotice(serial, k.underWay));
        EXPECT_EQ(notice.startsWith(QStringLiteral("[ 전송중 ]")), k.underWay);

        // The slip-bound issue, the paper mark and the manual save refuse alike.
        ElectronicInvoice again =
            test::claims::filledFrom(c(), test::claims::electronic(1, false, k.slip));
        // This message serves as the reference. The paper mark and the manual save must return the
        // very same text, so a change of wording in one path alone fails here.
        const QString issue =
            issueElectronicInvoice(c(), readAccount(), again, platform::quietWait).message;
        EXPECT_TRUE(issue.startsWith(k.refusal)) << issue.toStdString();
        EXPECT_TRUE(issue.contains(serial));
        EXPECT_EQ(markSlipAsPaperInvoice(c(), k.slip, 0).refusal, issue);
        EXPECT_EQ(saveElectronicManually(
                      c(), readAccount(),
                      test::claims::filledFrom(c(), test::claims::electronic(1, false, k.slip)))
                      .refusal,
                  issue);

        // Asks for the claims that [전송확인] would take up and looks for this slip among them. The
        // 5-second send must be missing, because its sender may still write the answer.
        bool asked = false;
        for (const OpenClaim& o : openClaims(c(), kStaleClaimSeconds))
            asked = asked || o.key == k.slip;
        EXPECT_EQ(asked, k.settled);
        // Checked in the first round only, when slip 11 is the single slip in the sending state,
        // which is why the count in the message is 1.
        if (k.underWay) {
            EXPECT_TRUE(nothingToSettleMessage(sendingCount(c()))
                            .contains(QStringLiteral("지금 전송 중인 전자세금계산서가 1건")));
        }
        // Taken back: refused while not settled, in the words of its state.
        if (k.state != SendState::Accepted) {
            // A send under way and an unsettled one are both refused, but with different texts,
            // because the clerk has to wait in one case and settle in the other.
            EXPECT_EQ(takeBackRefusal(c(), k.slip),
                      k.underWay ? kSendingTakeBack : kUnsettledTakeBack);
        }
    }
}

// The customer window opens an electronic invoice row on its serial; one
// whose send is not settled says so and offers no resend.
TEST_F(PathsWindows, TheCustomerWindowOpensAnInvoiceRowWithItsSerialAndState) {
    customers::registerHubWindows();
    registerTaxInvoiceWindows();
    addGroup(1, 11);
    // The amounts have to agree as on a real invoice: TOPGITAN2 plus TOPGITAN1 gives PANMAEPAY,
    // here 20000 + 2000 = 22000. The two rows below follow the same rule with 5000 + 500 and 3000
    // + 300.
    row(500, {{"GOGAEKCOUNT", 1},
              {"JUNPU_GUBUN", 18},
              {"JUNPU_GUBUN_S", "매출전자"},
              {"SAEGUM_CODE_GUBUN", 18},
              {"PANMAEDATE", QDate(2024, 5, 31)},
              {"PANMAENAME", "사과 외 1건"},
              {"TOPGITAN2", 20000},
              {"TOPGITAN1", 2000},
              {"PANMAEPAY", 22000},
              {"TOP_SG_SERIALNUM", kCovering},
              {"SAEGUM_PRINT", "1"},
              {"TOP_SG_HISTORY_S", "일괄처리 2024-05-01~2024-05-31"},
              {"TOP_SG_SEND_STATE", SendState::Accepted},
              {"LOGIN_NAME", "관리자"}});
    // This row has no send time at all. An unsettled state is reported as such without looking at
    // its age.
    row(501, {{"GOGAEKCOUNT", 1},
              {"JUNPU_GUBUN", 18},
              {"JUNPU_GUBUN_S", "매출전자"},
              {"SAEGUM_CODE_GUBUN", 18},
              {"PANMAEDATE", QDate(2024, 5, 31)},
              {"PANMAENAME", "배"},
              {"TOPGITAN2", 5000},
              {"TOPGITAN1", 500},
              {"PANMAEPAY", 5500},
              {"TOP_SG_SERIALNUM", "V240531_501"},
              {"SAEGUM_PRINT", "1"},
              {"TOP_SG_SEND_STATE", SendState::Unsettled},
              {"LOGIN_NAME", "관리자"}});
    // Another PC's send, still under way.
    row(502, {{"GOGAEKCOUNT", 1},
              {"JUNPU_GUBUN", 18},
              {"JUNPU_GUBUN_S", "매출전자"},
              {"SAEGUM_CODE_GUBUN", 18},
              {"PANMAEDATE", QDate(2024, 5, 31)},
              {"PANMAENAME", "감"},
              {"TOPGITAN2", 3000},
              {"TOPGITAN1", 300},
              {"PANMAEPAY", 3300},
              {"TOP_SG_SERIALNUM", "V240531_502"},
              {"SAEGUM_PRINT", "1"},
              {"TOP_SG_SEND_STATE", SendState::Sending},
              {"TOP_SG_SEND_TIME", Server_Now(c())},
              {"LOGIN_NAME", "관리자"}});
    auto* hub = qobject_cast<customers::TMain_GoGaek_Form*>(
        openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                   {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
    ASSERT_TRUE(hub);
    ASSERT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1));
    hub->RzBitBtn22_1_JCHEClick();
    // Here the form is opened on the invoice row itself and not on a slip. An accepted row shows
    // no notice and allows the resend, while the unsettled row and the one under way each explain
    // themselves and block it.
    const struct {
        int key;
        QString serial;
        QString notice;
        bool resend;
    } cases[] = {{500, kCovering, QString(), true},
                 {501, QStringLiteral("V240531_501"),
                  newslip::unsettledInvoiceNotice(QStringLiteral("V240531_501"), false), false},
                 {502, QStringLiteral("V240531_502"),
                  newslip::unsettledInvoiceNotice(QStringLiteral("V240531_502"), true), false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.key);
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), k.key));
        hub->btSaeBeClick();
        // Without this flag the round would pass even if no window had opened, since all the other
        // checks sit in the callback.
        bool seen = false;
        // The callback has to be in place before the click, because RzBitBtn34Click does not
        // return until the form is closed. For the same reason the callback must close the form
        // itself.
        test::WhenModal look([&](QWidget* m) {
            auto* f = qobject_cast<TPanMae_Out_SaeGum_JJ_Form*>(m);
            ASSERT_TRUE(f);
            seen = true;
            EXPECT_EQ(f->ui->eSN->text(), k.serial);
            EXPECT_EQ(f->ui->RzPanel4->text(), k.notice);
            EXPECT_EQ(f->ui->RzBitBtn11->isEnabled(), k.resend);
            // Holds for all three rows: a row that is already an invoice can never be issued from
            // here, whatever its state.
            EXPECT_FALSE(f->ui->RzBitBtn10->isEnabled());
            f->ui->RzBitBtn7->click();  // 닫기[F12]
        });
        hub->RzBitBtn34Click();
        EXPECT_TRUE(seen);
    }
    // The hub was opened without a parent and no smart pointer holds it in this test, so it is
    // deleted here through its global pointer.
    delete customers::Main_GoGaek_Form;
}

// "전송상태" stands among the first columns, in sight on a 1024-pixel screen.
TEST_F(PathsWindows, TheManagementListsShowTheSendStateInSight) {
    addGroup(1, 11);
    // Two invoice rows, one for each page checked below: row 21, unsettled, has to appear on page
    // 0 and row 22, accepted, on page 1. The plain slips 11 and 12 must appear on neither.
    row(21, {{"GOGAEKCOUNT", 1},
             {"JUNPU_GUBUN", 18},
             {"JUNPU_GUBUN_S", "매출전자"},
             {"SAEGUM_CODE_GUBUN", 18},
             {"SAEGUM_PRINT", "1"},
             {"PANMAEDATE", QDate(2024, 5, 5)},
             {"PANMAENAME", "품목"},
             {"NCACHE", 0},
             {"TOP_SG_SERIALNUM", "V240505_21"},
             {"TOP_SG_SEND_STATE", SendState::Unsettled}});
    row(22, {{"GOGAEKCOUNT", 1},
             {"JUNPU_GUBUN", 18},
             {"JUNPU_GUBUN_S", "매출전자"},
             {"SAEGUM_CODE_GUBUN", 18},
             {"SAEGUM_PRINT", "1"},
             {"PANMAEDATE", QDate(2024, 5, 6)},
             {"PANMAENAME", "품목"},
             {"NCACHE", 5500},
             {"TOP_SG_SERIALNUM", "V240506_22"},
             {"TOP_SG_SEND_STATE", SendState::Accepted}});
    platform::setTaxInvoiceAgent(nullptr);
    auto mf = mainWindow();
    bool checked = false;
    test::WhenModal drive([&](QWidget* m) {
        auto* w = qobject_cast<TMain_SaeGum_JJ_Form*>(m);
        ASSERT_TRUE(w);
        // The size has to be set and the events processed before any geometry is read, otherwise
        // the column positions would belong to the size the window opened with.
        w->resize(1024, 700);
        QCoreApplication::processEvents();
        const struct {
            int page;
            ui::TkccxGrid* grid;
            QString state;
        } grids[] = {{0, w->ui->DBGridEh1, kUnsettledText},
                     {1, w->ui->DBGridEh3, QStringLiteral("발행완료")}};
        for (const auto& [page, grid, state] : grids) {
            SCOPED_TRACE(grid->objectName().toStdString());
            w->ui->JJ_PC->setCurrentIndex(page);
            // A page that was not in front has not been laid out yet, so the events are processed
            // again after each change of page.
            QCoreApplication::processEvents();
            const int column = grid->columnOf(kSendStateColumn);
            EXPECT_GE(column, 0);
            EXPECT_LE(column, 2);
            QTableView* view = grid->view();
            // The column's right edge must lie inside the visible area. A column starting at 200
            // with a width of 100 needs a viewport of at least 300 pixels. The position is
            // relative to the viewport, so this also fails if the column has to be scrolled into
            // sight.
            EXPECT_LE(view->columnViewportPosition(column) + view->columnWidth(column),
                      view->viewport()->width());
            // With exactly one row on the page, the value read next can only be that row's, so no
            // locate is needed.
            ASSERT_EQ(grid->DataSource()->rowCount(), 1);
            EXPECT_EQ(grid->DataSource()->value(kSendStateColumn).toString(), state);
        }
        checked = true;
        w->ui->RzBitBtn54->click();
    });
    mf->N62Click();
    EXPECT_TRUE(checked);
}

// "인쇄만함" of the electronic form: saved as "수동저장" only after a print
// went out; a printer that refuses, a print dialog cancelled and a preview
// closed unprinted save nothing, and say so.
TEST_F(PathsWindows, PrintOnlySavesOnlyWhatWentToThePrinter) {
    addGroup(1, 11);
    // What the callback does with a preview: None where no preview is expected, Close to leave it
    // unprinted, and PrintThenClose to press its print button first.
    enum class Preview { None, Close, PrintThenClose };
    // A save needs a working printer and a print that was really started. Form paper prints
    // directly, so there the printer alone decides. Plain paper goes through the preview, so a
    // working printer is not enough when the preview is just closed.
    const struct {
        const char* what;
        bool formPaper, printer;
        Preview preview;
        bool saved;
    } cases[] = {
        {"form paper, no printer", true, false, Preview::None, false},
        {"plain paper, the preview closed unprinted", false, true, Preview::Close, false},
        {"plain paper, the print dialog cancelled", false, false, Preview::PrintThenClose, false},
        {"plain paper, printed from the preview", false, true, Preview::PrintThenClose, true},
        {"form paper, printed", true, true, Preview::None, true},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        h.chooseCustomer(1);
        printerWorks = k.printer;
        rec.messages.clear();
        const int before =
            count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                 "JUNPU_GUBUN = 18"));
        // Every round gets its own item name, "품목1", "품목2" and so on, so the query at the end
        // finds the row of this round and not one saved by another.
        const QString item = QStringLiteral("품목%1").arg(++n);
        TPanMae_Out_SaeGum_JJ_Form f(nullptr,
                                     {{QStringLiteral("DateEdit1"), QStringLiteral("2024-05-20")},
                                      {QStringLiteral("Edit1"), item},
                                      {QStringLiteral("CurrencyEdit1"), QStringLiteral("10000")},
                                      {QStringLiteral("CurrencyEdit2"), QStringLiteral("1000")},
                                      {QStringLiteral("RxCalcEdit1"), QStringLiteral("11000")}});
        f.setWindowTitle(TPanMae_Out_SaeGum_JJ_Form::kStandaloneCaption);
        f.ui->RadioGroup1_7->setItemIndex(k.formPaper ? 0 : 1);
        f.show();
        // Every modal window is closed at the end of the callback whatever it is, since one left
        // open would keep the click below from returning. Only a preview in a PrintThenClose round
        // has its button pressed first.
        EachModal preview([&](QWidget* m) {
            auto* p = qobject_cast<preview::TMain_Print_Form*>(m);
            if (p && k.preview == Preview::PrintThenClose) p->RzBitBtn1->click();
            m->close();
        });
        f.ui->RzBitBtn4->click();
        const int after =
            count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 18"));
        if (k.saved) {
            EXPECT_EQ(after, before + 1);
            // The last message is compared because printing may report something of its own before
            // the save does.
            EXPECT_EQ(rec.messages.last(),
                      QStringLiteral("본 세금계산서 내용을 수동저장 했습니다.."));
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(c().scalar(QStringLiteral("SELECT TOP_SG_SERIALNUM FROM PANMAETOP WHERE "
                                                "PANMAENAME = ?"),
                                 {item})
                          .toString(),
                      kManualSerial);
        } else {
            EXPECT_EQ(after, before);
            ASSERT_FALSE(rec.messages.isEmpty());
            EXPECT_EQ(rec.messages.last(),
                      QStringLiteral("[ 인쇄 안 됨 ] 세금계산서가 인쇄되지 않아 수동저장 하지 "
                                     "않았습니다."));
            EXPECT_TRUE(f.isVisible());  // left as it was, to print again
            EXPECT_EQ(f.ui->RzBitBtn4->text(), QStringLiteral("인쇄만함"));
        }
    }
    // No printer at all: the printer's one box says that nothing was saved.
    const std::function<bool()> check = report::defaultPrinterCheck();
    // From here the real printReport replaces the fixture's function, so the program's own check
    // for a missing printer is run. The check is global and TearDown does not reset it, which is
    // why it is put back by hand right after the click.
    report::defaultPrinterCheck() = [] { return false; };
    preview::TMain_Print_Form::printFunction() = report::printReport;
    rec.messages.clear();
    const int before =
        count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 18"));
    TPanMae_Out_SaeGum_JJ_Form f(nullptr,
                                 {{QStringLiteral("DateEdit1"), QStringLiteral("2024-05-20")},
                                  {QStringLiteral("Edit1"), QStringLiteral("프린터없음")},
                                  {QStringLiteral("CurrencyEdit1"), QStringLiteral("10000")},
                                  {QStringLiteral("CurrencyEdit2"), QStringLiteral("1000")},
                                  {QStringLiteral("RxCalcEdit1"), QStringLiteral("11000")}});
    f.setWindowTitle(TPanMae_Out_SaeGum_JJ_Form::kStandaloneCaption);
    f.ui->RadioGroup1_7->setItemIndex(0);
    f.show();
    f.ui->RzBitBtn4->click();
    report::defaultPrinterCheck() = check;
    // The whole list is compared: there must be a single box holding both the printer's reason and
    // the note that nothing was saved, not one box for each.
    EXPECT_EQ(rec.messages,
              QStringList{QStringLiteral("[ 프린터 없음 ] 기본 프린터가 설정되어 있지 않아 인쇄할 "
                                         "수 없습니다.\r\r세금계산서가 인쇄되지 않아 수동저장 "
                                         "하지 않았습니다.")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 18")),
              before);
    EXPECT_TRUE(f.isVisible());
}

// The paper form's save of a consolidated invoice checks the slips as
// "일괄집계" summed them.
TEST_F(PathsWindows, TheConsolidatedFormRefusesWhatChangedSinceItsConsolidation) {
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
    addGroup(1, 11);
    h.chooseCustomer(1);
    TSaeGumMiFormA f(nullptr, {{QStringLiteral("DateEdit1"), QStringLiteral("2024-05-20")}});
    f.show();
    {
        // The consolidation dialog opens inside the click below, so its button is pressed from
        // this callback. A dialog that closes itself on success is left alone, and one that stays
        // open is closed so that the click can return. The block ends the callback's life before
        // the save is tried.
        EachModal apply([](QWidget* m) {
            if (auto* d = qobject_cast<TSaeGum_GibGae_Form*>(m)) d->suiButton7->click();
            if (m->isVisible()) m->close();
        });
        f.ui->RzBitBtn5->click();  // 일괄집계
    }
    ASSERT_FALSE(f.ui->pn_ILForm->isHidden());
    // Two slips of 11,000 each. The update below raises slip 12 from 11,000 to 16,000, so the
    // period would now come to 27,000 while the form still holds 22,000.
    ASSERT_EQ(f.ui->RxCalcEdit1->value(), 22000);
    // Another PC changes one of the slips before this one saves.
    h.t.secondConnection()->execute(QStringLiteral(
        "UPDATE PANMAETOP SET TOPGITAN2 = 15000, TOP_PANMAE_PAY = 16000 WHERE PANMAE_TOP_COUNT = "
        "12"));
    rec.messages.clear();
    f.ui->RzBitBtn4->click();  // 저장만함
    EXPECT_EQ(rec.messages.value(0), kConsolidationChanged);
    EXPECT_EQ(titles.last(), kConsolidationChangedCaption);
    // The refusal must come before the first write: neither an invoice row of kind 16 nor a
    // history entry may be left behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 16")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY")), 0);
    EXPECT_TRUE(f.isVisible());
}

// The consolidated paper form asks before "저장만함" covers slips an earlier
// electronic invoice named: no writes nothing and the form stays; yes saves.
TEST_F(PathsWindows, TheConsolidatedPaperFormAsksBeforeCoveringSlipsAnEarlierInvoiceNamed) {
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
    addGroup(1, 11);
    c().execute(QStringLiteral(
        "INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, SG_DATE, SG_ACCEPTED, SG_STATE) "
        "VALUES ('V_EARLIER_12', 900, '2024-04-30', 1, 'ACCEPTED')"));
    // Only slip 12 is named by the earlier invoice and slip 11 is not. One such slip among those
    // consolidated is enough to bring up the question.
    c().execute(QStringLiteral(
        "INSERT INTO TOP_SG_SERIAL_SLIP (SG_SERIALNUM, SG_SLIP, SG_GOGAEKCOUNT, SG_HEAD) VALUES "
        "('V_EARLIER_12', 12, 1, 1)"));
    h.chooseCustomer(1);
    TSaeGumMiFormA f(nullptr, {{QStringLiteral("DateEdit1"), QStringLiteral("2024-05-20")}});
    f.show();
    {
        EachModal apply([](QWidget* m) {
            if (auto* d = qobject_cast<TSaeGum_GibGae_Form*>(m)) d->suiButton7->click();
            if (m->isVisible()) m->close();
        });
        f.ui->RzBitBtn5->click();  // 일괄집계
    }
    ASSERT_FALSE(f.ui->pn_ILForm->isHidden());
    // Kept as text and run after each answer, so the same count shows 0 after the no and 1 after
    // the yes.
    const QString invoices =
        QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 16");

    rec.messages.clear();
    rec.answer = false;
    f.ui->RzBitBtn4->click();  // 저장만함
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
    EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[재발행 확인]")));
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("V_EARLIER_12")));
    EXPECT_TRUE(
        rec.messages[0].endsWith(QStringLiteral("그래도 새 세금계산서를 발행하시겠습니까?")));
    EXPECT_EQ(rec.questionTitles.value(0), kEarlierCaption);
    EXPECT_EQ(count(invoices), 0);
    EXPECT_TRUE(f.isVisible());

    rec.messages.clear();
    rec.answer = true;
    f.ui->RzBitBtn4->click();
    EXPECT_EQ(count(invoices), 1);
    // NULL is the mark of a slip covered by a consolidated invoice, unlike the '1' of a slip with
    // an invoice of its own.
    EXPECT_TRUE(test::claims::column(c(), 12, "SAEGUM_PRINT").isNull());
    EXPECT_FALSE(f.isVisible());
}

// "일괄집계" over a period whose slips are in invoices already says so under
// its own caption and leaves the dialog open; with no slips at all, the
// empty period's words under theirs.
TEST_F(PathsWindows, TheConsolidationSaysWhenItsSlipsAreInvoicedAlready) {
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
    addGroup(1, 11);
    // The two slips are marked in the two different ways: NULL as covered by a consolidated
    // invoice, and '1' below as having its own. Both must count as invoiced, which gives the 2 in
    // the expected message.
    c().execute(
        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL WHERE PANMAE_TOP_COUNT = 11"));
    c().execute(
        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1' WHERE PANMAE_TOP_COUNT = 12"));
    h.chooseCustomer(1);
    // The search starts on 2024-05-01 in both cases. Ending on 2024-05-20 it takes in both slips;
    // ending on 2024-05-01 it is a single day before slip 11 of 2024-05-02 and finds none.
    const struct {
        const char* name;
        const char* until;
        const char* message;
        const char* caption;
    } cases[] = {
        {"both slips invoiced", "2024-05-20",
         "[ 집계할 전표 없음 ] 기간내의 판매전표 2건은 모두 이미 세금계산서가 발행된 전표입니다..",
         "이미 발행됨"},
        {"no slip in the period", "2024-05-01", "[ 집계금액 없음 ] 기간내의 자료금액이 없습니다...",
         "집계금액 없음"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TSaeGumMiFormA f(nullptr, {{QStringLiteral("DateEdit1"), QString::fromLatin1(k.until)}});
        f.show();
        rec.messages.clear();
        // Captions are compared as a whole list here, so those of the previous round have to go as
        // well.
        titles.clear();
        bool stayedOpen = false;
        {
            EachModal apply([&](QWidget* m) {
                if (auto* d = qobject_cast<TSaeGum_GibGae_Form*>(m)) {
                    d->DateEdit19->setDate(QDate(2024, 5, 1));
                    d->DateEdit29->setDate(
                        QDate::fromString(QString::fromLatin1(k.until), Qt::ISODate));
                    d->suiButton7->click();
                    // Read straight after the button and before the callback closes the window, so
                    // it tells whether the dialog stayed open by itself.
                    stayedOpen = d->isVisible();
                }
                if (m->isVisible()) m->close();
            });
            f.ui->RzBitBtn5->click();  // 일괄집계
        }
        EXPECT_EQ(rec.messages.join(u'|'), QString::fromUtf8(k.message));
        EXPECT_EQ(titles.join(u'|'), QString::fromUtf8(k.caption));
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(f.ui->pn_ILForm->isHidden());
    }
}

// Collections that find nothing give the form the period's end as its
// 작성일자 only when that end is a record date: a period searched back to
// 2015 leaves the form's date as it was.
TEST_F(PathsWindows, NoCollectionsFoundDateTheInvoiceOnlyWithinTheRecordRange) {
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
    // session() outlives the test, so the old working date is kept here and written back at the
    // end. The new one lies just after the dates used below.
    const QString working = std::exchange(session().workingDate, QStringLiteral("2026-12-16"));
    addGroup(1, 11);  // sales only: no collection to find
    h.chooseCustomer(1);
    // Both searches start on 2015-01-01, so only the end differs. An end of 2015-01-31 must leave
    // the form at 2026-12-10, while an end of 2026-11-30 must move it to that day.
    const struct {
        QDate end;
        QDate dated;
    } cases[] = {{QDate(2015, 1, 31), QDate(2026, 12, 10)},
                 {QDate(2026, 11, 30), QDate(2026, 11, 30)}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.end.toString(Qt::ISODate).toStdString());
        TSaeGumMiFormA f(nullptr, {{QStringLiteral("DateEdit1"), QStringLiteral("2026-12-10")}});
        f.show();
        rec.messages.clear();
        {
            EachModal apply([&](QWidget* m) {
                if (auto* d = qobject_cast<TSaeGum_GibGae_Form*>(m)) {
                    // The enum value is used directly as the combo box index, so the entries of
                    // the box must stay in the order of ConsolidationMode.
                    d->ComboBox1->setCurrentIndex(int(ConsolidationMode::Collections));
                    d->DateEdit19->setDate(QDate(2015, 1, 1));
                    d->DateEdit29->setDate(k.end);
                    d->suiButton7->click();
                }
                if (m->isVisible()) m->close();
            });
            f.ui->RzBitBtn5->click();  // 일괄집계
        }
        EXPECT_EQ(rec.messages.join(u'|'),
                  QStringLiteral("[ 집계금액 없음 ] 기간내의 자료금액이 없습습니다..."));
        EXPECT_EQ(f.ui->DateEdit1->date(), k.dated);
    }
    session().workingDate = working;
}

// "전자계산발행" with nothing ticked says how to tick; a send asks before
// re-issuing taken-back slips, names the customer of a refused row, says how
// many invoices it issued, and the footer follows the list.
TEST_F(PathsWindows, TheBatchSendSaysWhatToDoAndItsFooterFollowsTheList) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(1, 11);
    addGroup(2, 21);
    addGroup(3, 31, 600'000'000'000.0, 60'000'000'000.0);  // sums beyond the range
    addGroup(4, 41);
    // Group 4 was issued and taken back.
    ElectronicInvoice earlier =
        test::claims::electronicFrom(test::claims::consolidated(c(), 4, true), 4);
    const IssueResult issued =
        issueElectronicInvoice(c(), readAccount(), earlier, platform::quietWait);
    ASSERT_EQ(issued.status, IssueResult::Status::Accepted) << issued.message.toStdString();
    // After the take-back the slips are free again, but the serial still names them. Group 4 is
    // therefore listed like the others and brings up the question only when it is sent.
    ASSERT_TRUE(takeBackInvoice(c(), issued.key, TakeBackButton::ElectronicPage).done);

    auto mf = mainWindow();
    mf->N27Click();
    auto* w = qobject_cast<TMain_SaeGum_Print_JJ_Form*>(mf->subScreen());
    ASSERT_TRUE(w) << rec.messages.join('|').toStdString();
    w->ui->RzBitBtn96->click();  // 당월
    // Eight slips but four rows: the list holds one row per customer, not one per slip.
    ASSERT_EQ(w->list()->rowCount(), 4);
    EXPECT_EQ(w->L_Count->text(), QStringLiteral("4 건"));
    // Issuing group 4 above has already used one send, so later counts are compared with this
    // starting value and not with zero.
    const int sent = int(standIn.ops().count(QStringLiteral("SmSendTax")));

    // Nothing ticked: how to tick, nothing sent.
    rec.messages.clear();
    w->ui->RzBitBtn10->click();
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("'모두선택'")));
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("더블클릭")));
    EXPECT_EQ(titles.last(), QStringLiteral("자료선택요망"));
    EXPECT_EQ(standIn.ops().count(QStringLiteral("SmSendTax")), sent);

    // All ticked, the question answered no.
    rec.messages.clear();
    rec.answer = false;
    w->ui->RzBitBtn2->click();  // 모두선택
    w->ui->RzBitBtn10->click();
    // Four rows, three messages, in list order: customers 1 and 2 go out without a box, customer 3
    // is refused for its amount, customer 4 is asked about and declined, and the closing message
    // counts the 2 that were issued. A refusal or a no for one row must not stop the rows after
    // it.
    ASSERT_EQ(rec.messages.size(), 3) << rec.messages.join('\n').toStdString();
    EXPECT_TRUE(
        rec.messages[0].startsWith(QStringLiteral("[ 거래처 ] 거래처3\r\r[ 금액 범위 초과 ]")))
        << rec.messages[0].toStdString();
    EXPECT_TRUE(rec.messages[1].startsWith(QStringLiteral("[ 거래처 ] 거래처4\r\r[재발행 확인]")));
    EXPECT_TRUE(rec.messages[1].contains(issued.serial));
    EXPECT_EQ(rec.questionTitles.value(0), kEarlierCaption);
    EXPECT_EQ(rec.messages[2], batchIssuedMessage(2));
    EXPECT_EQ(titles.last(), kBatchIssuedCaption);
    QStringList left;
    for (const BatchRow& b : w->rows()) left << b.name;
    // The issued rows leave the list, while the refused and the declined ones stay.
    EXPECT_EQ(left, (QStringList{QStringLiteral("거래처3"), QStringLiteral("거래처4")}));
    EXPECT_EQ(w->L_Count->text(), QStringLiteral("2 건"));
    // The footer adds up the two rows left: 2 × 600,000,000,000 + 2 × 10,000 = 1,200,000,020,000.
    // The total below is 2 × 660,000,000,000 + 2 × 11,000 = 1,320,000,022,000.
    EXPECT_EQ(w->L_Supply->text(), QStringLiteral("1,200,000,020,000 "));
    EXPECT_EQ(w->L_Total->text(), QStringLiteral("1,320,000,022,000 "));
    EXPECT_EQ(standIn.ops().count(QStringLiteral("SmSendTax")), sent + 2);

    // Answered yes: sent, and only the question and the count show.
    rec.messages.clear();
    rec.answer = true;
    // Everything is unticked first, then a double click ticks just the current row, customer 4. If
    // customer 3 stayed ticked, its refusal would come up again and spoil the count of two
    // messages.
    w->ui->RzBitBtn3->click();  // 모두해제
    ASSERT_TRUE(w->list()->locate(QStringLiteral("GOGAEKCOUNT"), 4));
    w->DBGridEh2DblClick();
    w->ui->RzBitBtn10->click();
    ASSERT_EQ(rec.messages.size(), 2) << rec.messages.join('\n').toStdString();
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("[재발행 확인]")));
    EXPECT_EQ(rec.messages[1], QStringLiteral("[ 전송완료 ] 전자세금계산서 1건을 발행했습니다..."));
    EXPECT_EQ(w->rows().size(), 1u);
    EXPECT_EQ(w->L_Count->text(), QStringLiteral("1 건"));
    // Only customer 3 is left, so the total is 2 × 660,000,000,000.
    EXPECT_EQ(w->L_Total->text(), QStringLiteral("1,320,000,000,000 "));
    // NULL again marks slip 41 as covered, this time by the newly issued invoice.
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT SAEGUM_PRINT FROM PANMAETOP WHERE "
                                        "PANMAE_TOP_COUNT = 41"))
                  .isNull(),
              true);
}

// An answer that leaves the first ticked row unsettled ends the send with a
// box that names its customer.
TEST_F(PathsWindows, TheBatchNamesTheCustomerWhoseInvoiceIsLeftUnsettled) {
    EdiStandIn standIn({{"falseAfterAccept", true}});
    ASSERT_TRUE(standIn.started());
    addGroup(1, 11);
    addGroup(2, 21);
    auto mf = mainWindow();
    auto* w = batchAllTicked(*mf, 2);
    ASSERT_TRUE(w);
    w->ui->RzBitBtn10->click();
    // A single box is expected: no count of issued invoices may follow once a row has been left
    // unsettled.
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
    EXPECT_TRUE(
        rec.messages[0].startsWith(QStringLiteral("[ 거래처 ] 거래처1\r\r[ 전송확인 필요 ]")))
        << rec.messages[0].toStdString();
    // Its row left the list; the other was not sent.
    ASSERT_EQ(w->rows().size(), 1u);
    EXPECT_EQ(w->rows().at(0).name, QStringLiteral("거래처2"));
    // One send for two ticked rows shows that the batch stopped at the unsettled row and did not
    // try customer 2.
    EXPECT_EQ(standIn.ops().count(QStringLiteral("SmSendTax")), 1);
    // The agent gone: the one box of the README, nothing sent.
    standIn.stop();
    rec.messages.clear();
    w->ui->RzBitBtn10->click();
    // The whole list is compared, so the failure of the service and the note that nothing was sent
    // have to arrive together in one box.
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("[전자세금계산서 연동 오류] 전자세금계산서 "
                                                       "연동 프로그램이 응답하지 않습니다.") +
                                        batchNothingSentNote()});
    EXPECT_TRUE(rec.messages.value(0).contains(QStringLiteral("한 건도 전송되지 않았습니다")));
    EXPECT_EQ(w->rows().size(), 1u);
}

// An agent that stops taking the account after its first send.
class StopsAfterASend : public platform::LoopbackTaxAgent {
  public:
    using LoopbackTaxAgent::LoopbackTaxAgent;
    // Until the first send the account goes to the real agent class; afterwards the && stops short
    // and the answer is false without a call to the service.
    bool SmSetUserInfo(const QString& p, const QString& n, const QString& id,
                       const QString& pw) override {
        return !sent_ && LoopbackTaxAgent::SmSetUserInfo(p, n, id, pw);
    }
    // The flag is set before the send is passed on, so a send that the service refuses also counts
    // as the first one. The test below depends on that.
    bool SmSendTax(const QString& flag, int option) override {
        sent_ = true;
        return LoopbackTaxAgent::SmSendTax(flag, option);
    }

  private:
    // Atomic, so that setting the account and sending may run on different threads.
    std::atomic<bool> sent_{false};
};

// A send that stops part-way still shows the rows the service refused
// before the message that stopped it.
TEST_F(PathsWindows, TheBatchSendShowsWhatWasRefusedWhenTheAgentStops) {
    EdiStandIn standIn({{"refusedBuyers", QJsonArray{"1234567890"}}});
    ASSERT_TRUE(standIn.started());
    // Has to follow the start of EdiStandIn, because the agent needs the port it is listening on.
    // It talks to the same service and differs only in refusing the account after the first send.
    platform::setTaxInvoiceAgent(std::make_unique<StopsAfterASend>(standIn.port()));
    addGroup(1, 11);
    addGroup(2, 21);
    // Customer 2 gets a business number that is not on the refused list, so the service turns down
    // just customer 1. Row 1 is sent and refused, and row 2 then fails as the account is set,
    // which stops the batch with one refusal already collected.
    c().execute(QStringLiteral("UPDATE GOGAEK SET SAUPNO = '220-81-62517' WHERE GOGAEKCOUNT = 2"));
    auto mf = mainWindow();
    auto* w = batchAllTicked(*mf, 2);
    ASSERT_TRUE(w);
    QString report;
    // The report of refused rows opens as a modal window during the send, so its text is copied
    // here before it is closed. The checks follow once the click has returned.
    test::WhenModal look([&](QWidget* m) {
        if (auto* e = qobject_cast<TSaeGumMi_Error*>(m)) report = e->MemoLog->toPlainText();
        m->close();
    });
    w->ui->RzBitBtn10->click();
    EXPECT_TRUE(report.contains(QStringLiteral("거래처/업체명: 거래처1"))) << report.toStdString();
    // What the refusal means comes first, then what stopped the send.
    ASSERT_EQ(rec.messages.size(), 2) << rec.messages.join('|').toStdString();
    EXPECT_EQ(rec.messages[0], batchRefusedMessage(1));
    EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[ 발행 안 됨 ]")));
    EXPECT_TRUE(rec.messages[1].startsWith(QStringLiteral("[귀사 사업자오류]")));
    EXPECT_TRUE(rec.messages[1].contains(QStringLiteral("이 계산서는 전송되지 않았습니다")));
    // Neither row was issued; both stay to be sent again.
    EXPECT_EQ(w->rows().size(), 2u);
    // Counts only electronic invoices marked as issued, so both the refused send and the one never
    // made must have left no such row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 18 AND "
                                   "SAEGUM_PRINT = '1'")),
              0);
}

}  // namespace
