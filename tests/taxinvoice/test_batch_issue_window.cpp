// The batch issue windows docked in the main window as a clerk uses them at
// month end: paper invoices saved and printed through the test print
// function, electronic ones sent to the stand-in agent.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "core/configkeys.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/messages.h"
#include "core/preview/printform.h"
#include "core/preview/output.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowregistry.h"
#include "customers/test_hub_fixture.h"
#include "ledgers/windows/registerledgers.h"
#include "core/ui/radiogroup.h"
#include "standin_fixture.h"
#include "support/shippedtemplates.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/windows/batchissueform.h"
#include "taxinvoice/windows/registertaxinvoice.h"
#include "invoice_forms.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;

namespace {

class BatchWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTaxInvoiceWindows();
        test::installShippedTemplates();
        settings::setSysUser(QStringLiteral("USERSANGHO"), QStringLiteral("(주)한빛상사"));
        settings::setSysUser(QStringLiteral("SAUPNO"), QStringLiteral("214-86-12345"));
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
        h.addCustomer(1, QStringLiteral("가나상사"),
                      {{"GG_SG_GG_N", 1}, {"GG_SG_M_GOGAEKCOUNT", 1}, {"SAUPNO", "123-45-67890"},
                       {"NAME2", "a@example.com"}});
        h.addCustomer(2, QStringLiteral("다라상사"),
                      {{"GG_SG_GG_N", 1}, {"GG_SG_M_GOGAEKCOUNT", 2}, {"SAUPNO", "223-45-67890"},
                       {"NAME2", "b@example.com"}});
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME IN ('PANMAETOP', "
            "'TOP_SG_HISTORY')"));
        int key = 11;
        for (int customer : {1, 2})
            for (int day : {3, 9}) {
                h.conn().execute(
                    QStringLiteral(
                        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                        "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                        "TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, PANMAEPAY, TOPGITAS3, "
                        "SAEGUM_PRINT) VALUES (?, ?, ?, 5, '판 매', ?, 10000, 1000, 11000, 11000, "
                        "'세별도', '0')"),
                    {key, customer, customer, QDate(2024, 5, day)});
                ++key;
            }
        pdf_ = h.t.folder() + QStringLiteral("/batch.pdf");
        // A printer set up: the print function below stands in for it.
        report::defaultPrinterCheck() = [] { return true; };
        preview::TMain_Print_Form::printFunction() = [this](const report::PreparedReport& r, bool,
                                                            QWidget*) {
            ++printed_;
            return report::exportPdf(r, pdf_);
        };
        mf = test::signedInMainWindow();
        ui::setCaptionedMessageHandler([this](const QString& t, const QString& caption, ui::Icon) {
            rec.messages << t;
            titles << caption;
        });
    }
    void TearDown() override {
        mf.reset();
        ui::setCaptionedMessageHandler({});
        preview::TMain_Print_Form::printFunction() = nullptr;
        report::defaultPrinterCheck() = printerCheck_;
    }
    int invoices(int kind) {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = ?"), {kind})
            .toInt();
    }

    test::HubDb h;
    test::MessageRecorder rec;
    QStringList titles;
    std::unique_ptr<TMain_Form> mf;
    QString pdf_;
    int printed_ = 0;
    const std::function<bool()> printerCheck_ = report::defaultPrinterCheck();
};

TEST_F(BatchWindow, PaperInvoicesAreSavedPrintedAndASecondPressWritesNothingNew) {
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
    mf->N27Click();
    auto* w = qobject_cast<TMain_SaeGum_Print_Form*>(mf->subScreen());
    ASSERT_TRUE(w) << rec.messages.join('|').toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("세금계산 일괄발행 [출력]"));
    EXPECT_TRUE(w->ui->P_CB->isChecked());
    EXPECT_EQ(w->ui->RzComboBox2->count(), 3);
    // Opened on the working date: nothing of May 20 itself.
    EXPECT_EQ(w->L_Count->text(), QStringLiteral("0 건"));
    w->ui->RzBitBtn96->click();  // 당월: May 1 .. 20
    ASSERT_EQ(w->list()->rowCount(), 2);
    EXPECT_EQ(w->L_Count->text(), QStringLiteral("2 건"));
    if (const QString dir = qEnvironmentVariable("VIMBO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        mf->resize(1024, 768);
        mf->grab().save(dir + QStringLiteral("/TMain_SaeGum_Print_Form.png"));
    }
    EXPECT_EQ(w->L_Total->text(), QStringLiteral("44,000 "));

    // Nothing ticked: the third refusal.
    w->ui->RzBitBtn1->click();
    EXPECT_EQ(titles.value(0), QStringLiteral("자료선택요망"));
    rec.messages.clear();
    titles.clear();

    // The issue mark shows as a tick or nothing, never the stored "Yes"/"No".
    auto mark = [&](int row) {
        QString text = w->list()->text(QStringLiteral("SEL_PRINT7"));
        w->DBGridEh2->getCellText(row, QStringLiteral("SEL_PRINT7"), text);
        return text;
    };
    EXPECT_EQ(mark(0), QString());
    w->list()->first();
    w->DBGridEh2DblClick();
    EXPECT_EQ(mark(0), QStringLiteral("√"));
    EXPECT_EQ(mark(1), QString());
    w->ui->RzComboBox2->setCurrentIndex(2);  // *****
    w->ui->RzBitBtn1->click();
    EXPECT_EQ(invoices(16), 1);
    EXPECT_EQ(printed_, 1);
    EXPECT_EQ(rec.messages.value(0),
              QStringLiteral("[ 저장완료 ] 본 내용을 세금계산서관리에 저장완료 했습니다..."));
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral(
                      "SELECT HAISA_SANGHO_NAME FROM PANMAETOP WHERE JUNPU_GUBUN = 16"))
                  .toString(),
              QStringLiteral("없음"));
    // The row stays ticked, the list is not rebuilt; the customer and the
    // invoice are current.
    EXPECT_EQ(w->list()->rowCount(), 2);
    EXPECT_TRUE(w->rows().at(0).ticked);
    EXPECT_EQ(h.ds("PanTop_Query1").integer(QStringLiteral("JUNPU_GUBUN")), 16);

    // A second press writes over the invoice and prints again.
    w->ui->RzBitBtn1->click();
    EXPECT_EQ(invoices(16), 1);
    EXPECT_EQ(printed_, 2);
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY")).toInt(), 2);

    // "확인" leaves the issued group out; F12 closes the docked window.
    w->ui->RzBitBtn64->click();
    EXPECT_EQ(w->list()->rowCount(), 1);
    test::key(w->DBGridEh2, Qt::Key_F12);
    QCoreApplication::processEvents();
    EXPECT_EQ(mf->subScreen(), nullptr);
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
}

// Docked in the main window with a row ticked, F4 and Alt+Down in a date box
// of the view open that box's calendar: the view stays with its ticked row,
// and the main window's F4 (a new money entry) does not start. Keys go
// through the shortcuts as a keyboard's do.
TEST_F(BatchWindow, TheCalendarKeysInItsDateBoxesStayInTheView) {
    ledgers::registerLedgerWindows();  // what the main window's F4 opens
    mf->refreshAvailability();
    ASSERT_TRUE(mf->actionNamed(QStringLiteral("N61"))->isEnabled());
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
    mf->resize(1024, 768);
    mf->show();
    mf->N27Click();
    QPointer<TMain_SaeGum_Print_Form> w = qobject_cast<TMain_SaeGum_Print_Form*>(mf->subScreen());
    ASSERT_TRUE(w);
    w->ui->RzBitBtn96->click();
    ASSERT_EQ(w->list()->rowCount(), 2);
    w->list()->first();
    w->DBGridEh2DblClick();
    ASSERT_TRUE(w->rows().at(0).ticked);
    const QPointer<QDateEdit> boxes[] = {w->ui->SaeGum_RzDateTimeEdit1,
                                         w->ui->SaeGum_RzDateTimeEdit2,
                                         w->ui->SaeGum_RzDateTimeEdit3};
    for (const QPointer<QDateEdit>& box : boxes)
        for (const auto& [key, mods] :
             {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
            ASSERT_TRUE(box);
            SCOPED_TRACE(testing::Message() << box->objectName().toStdString() << " " << key);
            const QDate before = box->date();
            test::WhenModal entry([](QWidget* m) { m->close(); });
            // The headless platform leaves a closed calendar the active window.
            QApplication::setActiveWindow(mf.get());
            box->setFocus();
            QTest::keyClick(box, key, mods);
            test::settle();
            EXPECT_FALSE(entry.fired);
            ASSERT_EQ(mf->subScreen(), w.data());
            ASSERT_TRUE(box->calendarWidget()->isVisible());
            QTest::keyClick(test::calendarWeeks(box), Qt::Key_Escape);
            test::settle();
            EXPECT_EQ(box->date(), before);
        }
    ASSERT_TRUE(w);
    EXPECT_EQ(w->list()->rowCount(), 2);
    EXPECT_TRUE(w->rows().at(0).ticked);
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_SaeGum_Print_Form"));
}

// "인쇄 저장" prints every invoice straight to the printer: without one
// nothing is written; a printer that fails part-way says in one box that
// every invoice stays saved and how many went out.
TEST_F(BatchWindow, PaperWithoutAPrinterWritesNothingAndAFailedPrintSaysWhatWasSaved) {
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
    mf->N27Click();
    auto* w = qobject_cast<TMain_SaeGum_Print_Form*>(mf->subScreen());
    ASSERT_TRUE(w) << rec.messages.join('|').toStdString();
    w->ui->RzBitBtn96->click();  // 당월
    ASSERT_EQ(w->list()->rowCount(), 2);
    for (int row : {0, 1}) {
        w->list()->moveTo(row);
        w->DBGridEh2DblClick();
    }

    report::defaultPrinterCheck() = [] { return false; };
    preview::TMain_Print_Form::printFunction() = report::printReport;
    rec.messages.clear();
    w->ui->RzBitBtn1->click();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral(
                                "[ 프린터 없음 ] 기본 프린터가 설정되어 있지 않아 인쇄할 수 "
                                "없습니다.\r\r세금계산서를 저장하지 않았습니다.")});
    EXPECT_EQ(invoices(16), 0);

    // A printer that takes the first invoice and refuses the second.
    report::defaultPrinterCheck() = [] { return true; };
    preview::TMain_Print_Form::printFunction() = [this](const report::PreparedReport&, bool,
                                                        QWidget*) {
        if (++printed_ == 1) return true;
        report::PrintFailureNote::showFailure(
            QStringLiteral("[ 인쇄 실패 ] 프린터로 보내지 못했습니다."), true);
        return false;
    };
    rec.messages.clear();
    w->ui->RzBitBtn1->click();
    EXPECT_EQ(printed_, 2);
    EXPECT_EQ(invoices(16), 2);
    EXPECT_EQ(rec.messages,
              QStringList{QStringLiteral("[ 인쇄 실패 ] 프린터로 보내지 못했습니다.\r\r선택한 "
                                         "세금계산서는 모두 저장했고, 그중 1건은 인쇄했습니다. "
                                         "\"인쇄만함\"은 선택한 세금계산서를 모두 다시 "
                                         "인쇄합니다.")});
}

// "인쇄 저장" asks before it covers slips an earlier electronic invoice named
// (accepted, its row taken back since, as its serial keeps the slips): a no
// leaves that customer's invoice unwritten and unprinted while the others
// are saved and printed; a yes writes and prints it.
TEST_F(BatchWindow, PaperPrintSaveAsksBeforeCoveringSlipsAnEarlierInvoiceNamed) {
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
    h.conn().execute(QStringLiteral(
        "INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, SG_DATE, SG_ACCEPTED, SG_STATE) "
        "VALUES ('V_EARLIER_1', 900, '2024-04-30', 1, 'ACCEPTED')"));
    for (int slip : {11, 12})
        h.conn().execute(QStringLiteral("INSERT INTO TOP_SG_SERIAL_SLIP (SG_SERIALNUM, SG_SLIP, "
                                        "SG_GOGAEKCOUNT, SG_HEAD) VALUES ('V_EARLIER_1', ?, 1, 1)"),
                         {slip});
    mf->N27Click();
    auto* w = qobject_cast<TMain_SaeGum_Print_Form*>(mf->subScreen());
    ASSERT_TRUE(w) << rec.messages.join('|').toStdString();
    w->ui->RzBitBtn96->click();  // 당월
    ASSERT_EQ(w->list()->rowCount(), 2);
    for (int row : {0, 1}) {
        w->list()->moveTo(row);
        w->DBGridEh2DblClick();
    }
    const auto slipMark = [&](int slip) {
        return h.conn().scalar(
            QStringLiteral("SELECT SAEGUM_PRINT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
            {slip});
    };

    rec.messages.clear();
    rec.answer = false;
    w->ui->RzBitBtn1->click();
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[ 거래처 ] 가나상사\r\r[재발행 확인]")))
        << rec.messages[0].toStdString();
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("V_EARLIER_1")));
    EXPECT_TRUE(
        rec.messages[0].endsWith(QStringLiteral("그래도 새 세금계산서를 발행하시겠습니까?")));
    EXPECT_EQ(rec.questionTitles.value(0), kEarlierCaption);
    EXPECT_EQ(invoices(16), 1);
    EXPECT_EQ(printed_, 1);
    EXPECT_EQ(slipMark(11).toString(), QStringLiteral("0"));
    EXPECT_TRUE(slipMark(13).isNull());
    EXPECT_FALSE(w->rows().at(0).ticked);

    // Only the first customer's row ticked, answered yes.
    w->list()->moveTo(1);
    w->DBGridEh2DblClick();
    w->list()->moveTo(0);
    w->DBGridEh2DblClick();
    ASSERT_TRUE(w->rows().at(0).ticked);
    ASSERT_FALSE(w->rows().at(1).ticked);
    rec.messages.clear();
    rec.answer = true;
    w->ui->RzBitBtn1->click();
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("[재발행 확인]")));
    EXPECT_EQ(invoices(16), 2);
    EXPECT_EQ(printed_, 2);
    EXPECT_TRUE(slipMark(11).isNull());
}

TEST_F(BatchWindow, ElectronicSendAndAMissingIdOpensTheSettingsAfterTheHandler) {
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("1"));
    settings::setSysUser(QStringLiteral("JJ_EMAIL"), QStringLiteral("shop@example.com"));
    settings::setSysUser(QStringLiteral("JJ_ID"), test::EdiStandIn::kId);
    settings::setSysUser(QStringLiteral("JJ_PASS"), test::EdiStandIn::kPassword);
    test::EdiStandIn standin;
    ASSERT_TRUE(standin.started());
    mf->N27Click();
    auto* w = qobject_cast<TMain_SaeGum_Print_JJ_Form*>(mf->subScreen());
    ASSERT_TRUE(w) << rec.messages.join('|').toStdString();
    EXPECT_EQ(w->ui->RzComboBox2->count(), 2);
    EXPECT_TRUE(w->ui->RzBitBtn15->isHidden());
    w->ui->RzBitBtn96->click();
    ASSERT_EQ(w->list()->rowCount(), 2);
    w->RzBitBtn2Click();  // 모두선택
    w->ui->RzBitBtn10->click();
    EXPECT_EQ(invoices(18), 2);
    EXPECT_EQ(w->list()->rowCount(), 0);
    EXPECT_TRUE(standin.sequencesClosed());
    EXPECT_FALSE(rec.messages.join('\n').contains(test::EdiStandIn::kPassword));

    // A missing ID: the message, then the settings window once the handler
    // has returned; the batch window is gone.
    settings::setSysUser(QStringLiteral("JJ_ID"), QString());
    bool settingsShown = false;
    registerWindow(QStringLiteral("TConfig_Form"), [&](QWidget* parent, const QVariantMap&) {
        auto* d = new QDialog(parent);
        d->setObjectName(QStringLiteral("TConfig_Form"));
        settingsShown = true;
        return d;
    });
    test::WhenModal closeSettings([](QWidget* m) { m->close(); });
    w->ui->RzBitBtn10->click();
    EXPECT_EQ(rec.messages.last(), QStringLiteral("[귀사 아이디 없음] 귀사의 효성ID가 없습니다."));
    EXPECT_EQ(titles.last(), QStringLiteral("ID 입력요망"));
    EXPECT_FALSE(settingsShown);
    for (int i = 0; i < 20 && !settingsShown; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(settingsShown);
    EXPECT_EQ(mf->subScreen(), nullptr);
}

TEST_F(BatchWindow, WithoutAnAgentTheButtonsSaySo) {
    settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("1"));
    platform::setTaxInvoiceAgent(nullptr);
    mf->N27Click();
    auto* w = qobject_cast<TMain_SaeGum_Print_JJ_Form*>(mf->subScreen());
    ASSERT_TRUE(w) << rec.messages.join('|').toStdString();
    for (QPushButton* b : {w->ui->RzBitBtn10, w->ui->RzBitBtn5, w->ui->RzBitBtn6}) {
        rec.messages.clear();
        b->click();
        EXPECT_EQ(rec.messages.value(0), platform::agentNotInstalledMessage());
    }
    EXPECT_EQ(invoices(18), 0);
    // Fits the small screen.
    mf->resize(1024, 768);
    EXPECT_LE(w->SUB_RzPanel1->minimumSizeHint().width(), 1024);
    EXPECT_LE(mf->minimumSizeHint().width(), 1024);
    const QString dir = qEnvironmentVariable("VIMBO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) mf->grab().save(dir + QStringLiteral("/TMain_SaeGum_Print_JJ_Form.png"));
}

}  // namespace
