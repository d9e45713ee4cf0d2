// Existing sales opened from the customer window's "전표수정" in the real
// editor: the invoice lock and its notice naming the invoice that holds the
// slip and the window that takes it back (the panel's own texts when that
// invoice is gone), another user's old slip view only; and the payment's
// edit-conflict check against a second connection.
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "core/editrights.h"
#include "core/money/saletotals.h"
#include "customers/slipconflict.h"
#include "customers/standins.h"
#include "ledgers/hang_ui.h"
#include "ledgers/windows/panmaehangform.h"
#include "ledgers/windows/registerledgers.h"
#include "sale_fixture.h"
#include "sales/windows/panmaeinform.h"

using namespace vimbo;
using namespace vimbo::sales;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
namespace newslip = vimbo::customers::newslip;

namespace {

// Each test writes its slips straight to the database, opens the customer window on one of them
// through hubOn, and clicks RzBitBtn34, which brings up the editor or the money dialog. The checks
// run in a callback while that window is open, and the callback also has to close it, because the
// click returns only afterwards. The tests share the session and the window registrations, so what
// a test changes there must be put back.
class SaleOpening : public test::SalesDb {
  protected:
    // The lock cases change the session's user name and two tests register something for the
    // collection window. Both are undone here so that the next test doesn't inherit them. The
    // administrator flag is put back inside the loop that changes it.
    void TearDown() override {
        unregisterWindow(newslip::kCollectionWindow);
        session().userName = QStringLiteral("관리자");
        SalesDb::TearDown();
    }

    // A sale of customer 1 with two lines and the given columns.
    void slip(int key, const QVariantMap& cols) {
        h.addSlip(key, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        // Defaults of a slip with no invoice, last edited on its own date by a user who is neither
        // of the two the cases sign in as.
        QVariantMap all{{"LOGIN_NAME", "이영희"},
                        {"DATA_EDIT_DATE", QDateTime(QDate(2024, 5, 10), QTime(9, 0))},
                        {"DATA_EDIT_TIME", "09:00:00"},
                        {"SAEGUM_PRINT", "0"}};
        // A case's value replaces the default under the same column, including with NULL:
        // {"SAEGUM_PRINT", QVariant()} turns the "0" above into NULL. Columns not listed above are
        // added.
        for (auto it = cols.begin(); it != cols.end(); ++it) all[it.key()] = it.value();
        // Set as an issue would leave it, marks and the columns beside them.
        for (auto it = all.begin(); it != all.end(); ++it)
            test::executeAsInvoicePath(
                h.conn(),
                QStringLiteral("UPDATE PANMAETOP SET %1 = ? WHERE PANMAE_TOP_COUNT = ?").arg(it.key()),
                {it.value(), key});
    }

    // The slip must be in the database before this is called, since the list is loaded here and
    // the row is then looked up by key. A key not found fails the test but doesn't stop it:
    // ASSERT_TRUE can't be used in a function that returns a value. The caller owns the returned
    // window and deletes it.
    customers::TMain_GoGaek_Form* hubOn(int key) {
        auto* hub = openHub(1);
        hub->RzBitBtn22_1_JCHEClick();
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        hub->btSaeBeClick();
        return hub;
    }
};

// Heading, reason and way out, in the order in which the cases list their notice.
QStringList labels(const TPanMae_IN_Form& e) {
    return {e.ui->RzLabel11->text(), e.ui->RzLabel12->text(), e.ui->RzLabel13->text()};
}

TEST_F(SaleOpening, LockNoticeAndViewOnlyAsTheCustomerWindowOpensTheSlip) {
    // The panel's own texts. Two cases expect them: the one whose invoice 999 doesn't exist, and
    // the one with nothing locked, where the panel is hidden but its labels are still compared.
    const QStringList consolidated{
        QStringLiteral("[일괄 세금계산서 전표]"),
        QStringLiteral("일괄 세금계산서 발행시, 관련전표는 수정할수 없습니다."),
        QStringLiteral("(전표를 수정하시경우, 일괄계산서를 삭제하시면 됍니다)")};
    const QString electronicTakeBack = QStringLiteral(
        "(전자세금계산관리 → 자료삭제로 그 계산서를 삭제한 뒤 수정하세요. 국세청에 보낸 "
        "계산서는 그대로 남습니다.)");
    struct Case {
        const char* name;
        QVariantMap cols;
        // Also picks the signed-in user: 관리자 when true, 김철수 when false.
        bool admin;
        bool panel;
        QStringList notice;    // the panel's three labels
        // Object names of widgets in the editor. They are looked up with findChild, so a name
        // listed here or in enabled has to exist there.
        QStringList disabled;  // among others
        QStringList enabled;
        bool releaseShown;
        // Expected index in RzComboBox1, or -1 to leave it unchecked. 세별도 expects 1, 세포함 expects
        // 2, and the case with invoice 999, which gives no TOPGITAS3, expects 0.
        int vat;
    };
    const Case cases[] = {
        {"own invoice issued: locked, its notice names it and its take-back",
         {{"SAEGUM_PRINT", "1"}, {"TOPGITAS3", "세포함"}},
         true,
         true,
         {QStringLiteral("[발행한 세금계산서 전표]"),
          QStringLiteral("세금계산서(작성일자 2024-05-10)로 발행한 전표는 수정할 수 없습니다."),
          QStringLiteral("('발행취소'나 세금계산관리의 삭제로 그 계산서를 취소한 뒤 수정하세요.)")},
         newslip::kSaleInvoiceLocked,
         {QStringLiteral("RzDBMemo3"), QStringLiteral("RzGroupBox2")},
         true,
         2},
        {"own electronic invoice: the notice points to the electronic management window",
         {{"SAEGUM_PRINT", "1"},
          {"SAEGUM_CODE_GUBUN", 18},
          {"TOP_SG_SERIALNUM", "V240510_7"},
          {"TOP_SG_SEND_STATE", "ACCEPTED"}},
         true,
         true,
         {QStringLiteral("[발행한 전자세금계산서 전표]"),
          QStringLiteral("전자세금계산서(작성일자 2024-05-10, 일련번호 V240510_7)로 발행한 전표는 "
                         "수정할 수 없습니다."),
          electronicTakeBack},
         newslip::kSaleInvoiceLocked,
         {},
         true,
         -1},
        {"covered by a batch electronic invoice: the notice names it",
         {{"SAEGUM_PRINT", QVariant()}, {"SAEGUM_PRINT_INT", 900}},
         true,
         true,
         {QStringLiteral("[일괄 전자세금계산서 전표]"),
          QStringLiteral("일괄 전자세금계산서(작성일자 2024-05-31, 일련번호 V_D240531101010_1)에 "
                         "포함된 전표는 수정할 수 없습니다."),
          electronicTakeBack},
         newslip::kSaleInvoiceLocked,
         {},
         true,
         -1},
        {"covered by a batch paper invoice: the notice names it and its take-back",
         {{"SAEGUM_PRINT", QVariant()}, {"SAEGUM_PRINT_INT", 901}},
         true,
         true,
         {QStringLiteral("[일괄 세금계산서 전표]"),
          QStringLiteral(
              "일괄 세금계산서(작성일자 2024-05-30)에 포함된 전표는 수정할 수 없습니다."),
          QStringLiteral("(세금계산관리에서 그 계산서를 삭제한 뒤 수정하세요.)")},
         newslip::kSaleInvoiceLocked,
         {},
         true,
         -1},
        {"covered by an invoice no longer there: the panel keeps its own texts",
         {{"SAEGUM_PRINT", QVariant()}, {"SAEGUM_PRINT_INT", 999}},
         true,
         true,
         consolidated,
         newslip::kSaleInvoiceLocked,
         {},
         true,
         0},
        {"another user's old slip: view only",
         {{"LOGIN_NAME", "이영희"}, {"TOPGITAS3", "세별도"}},
         false,
         true,
         newslip::kViewOnlyTexts,
         newslip::kSaleViewOnly,
         {},
         false,
         1},
        {"the user's own slip of the working day: nothing locked",
         {{"LOGIN_NAME", "김철수"}, {"DATA_EDIT_DATE", QDateTime(QDate(2024, 5, 20), QTime(9, 0))}},
         false,
         false,
         consolidated,
         {},
         newslip::kSaleViewOnly.mid(0, 5),
         true,
         -1},
    };
    // The batch invoices that cover slips: an electronic one and a paper one.
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "SAEGUM_CODE_GUBUN, PANMAEDATE, SAEGUM_PRINT, SAEGUM_PRINT_INT, TOP_SG_SERIALNUM, "
        "TOP_SG_SEND_STATE) VALUES (900, 1, 18, '매출전자', 18, '2024-05-31', '1', 900, "
        "'V_D240531101010_1', 'ACCEPTED')"));
    // A slip finds its batch invoice through SAEGUM_PRINT_INT, which holds the invoice's key. The
    // slip with 901 is dated 2024-05-10, yet its notice must say 2024-05-30, the date of this row.
    // This row has no serial number, so the notice gives none. No row 999 is inserted, which is
    // what makes that case fall back to the panel's own texts.
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "SAEGUM_CODE_GUBUN, PANMAEDATE, SAEGUM_PRINT, SAEGUM_PRINT_INT) VALUES (901, 1, 16, "
        "'매출세금', 16, '2024-05-30', '1', 901)"));
    // The seven cases use keys 101 to 107, clear of 900, 901 and the absent 999. Earlier slips
    // stay in customer 1's list, so each pass has to locate its own.
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slip(++key, c.cols);
        auto* hub = hubOn(key);
        // Set after the customer window is open but before the click that opens the editor, so the
        // editor meets the case's user.
        session().administrator = c.admin;
        session().userName = c.admin ? QStringLiteral("관리자") : QStringLiteral("김철수");
        bool seen = false;
        // Must exist before the click below, which doesn't return while the editor is open. A
        // failed ASSERT_TRUE in here leaves only the callback, not the test.
        EachModal drive([&](QWidget* w) {
            auto* e = qobject_cast<TPanMae_IN_Form*>(w);
            ASSERT_TRUE(e);
            seen = true;
            EXPECT_EQ(e->windowTitle(), newslip::kSaleCaption);
            EXPECT_EQ(e->ui->lb_1->text(), QStringLiteral("수정"));
            EXPECT_EQ(e->ui->JP_Date->text(), QStringLiteral("2024-05-10"));
            EXPECT_TRUE(e->ui->RzBitBtn4->isHidden());
            // isHidden gives the widget's own state. isVisible would also be false whenever a
            // parent isn't showing.
            EXPECT_EQ(!e->ui->pn_ILForm->isHidden(), c.panel);
            EXPECT_EQ(labels(*e), c.notice);
            for (const QString& n : c.disabled)
                EXPECT_FALSE(e->findChild<QWidget*>(n)->isEnabled()) << n.toStdString();
            for (const QString& n : c.enabled)
                EXPECT_TRUE(e->findChild<QWidget*>(n)->isEnabled()) << n.toStdString();
            EXPECT_EQ(!e->ui->RzBitBtn13->isHidden(), c.releaseShown);
            if (c.vat >= 0) {
                EXPECT_EQ(e->ui->RzComboBox1->itemIndex(), c.vat);
            }
            e->ui->RzBitBtn6->click();
        });
        hub->RzBitBtn34Click();
        // Without this, a click that opened no editor would pass, as none of the checks in the
        // callback would have run.
        EXPECT_TRUE(seen);
        // Opening and closing a slip with lines keeps it whole.
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                              {key})
                      .toInt(),
                  2);
        delete hub;
        // The next pass opens its customer window as administrator again. The user name needs no
        // reset here because each pass sets it.
        session().administrator = true;
    }
}

// The money dialog of a slip its own electronic invoice holds ("수금 결제[F5]"
// in the sales editor, a collection opened from the customer window) names
// that invoice and the window that takes it back, not a batch invoice.
TEST_F(SaleOpening, TheMoneyDialogOfAnInvoicedSlipNamesItsInvoice) {
    ledgers::registerLedgerWindows();
    MessageRecorder rec;
    const QString electronicTakeBack = QStringLiteral(
        "(전자세금계산관리 → 자료삭제로 그 계산서를 삭제한 뒤 수정하세요. 국세청에 보낸 "
        "계산서는 그대로 남습니다.)");
    struct Case {
        const char* name;
        // 5 is a sale, reached through the editor; 3 is a collection, which opens the money dialog
        // directly.
        int kind;
        QVariantMap cols;
        QStringList notice;
    };
    // The second case differs by its serial number, 수동저장, and has no send state. Its notice must
    // leave the serial out and say that this program didn't send the invoice.
    const Case cases[] = {
        {"a sale issued as its own electronic invoice",
         5,
         {{"SAEGUM_PRINT", "1"},
          {"SAEGUM_CODE_GUBUN", 18},
          {"TOP_SG_SERIALNUM", "V240510_7"},
          {"TOP_SG_SEND_STATE", "ACCEPTED"}},
         {QStringLiteral("[발행한 전자세금계산서 전표]"),
          QStringLiteral("전자세금계산서(작성일자 2024-05-10, 일련번호 V240510_7)로 발행한 전표는 "
                         "수정할 수 없습니다."),
          electronicTakeBack}},
        {"a sale whose electronic invoice was saved by hand",
         5,
         {{"SAEGUM_PRINT", "1"}, {"SAEGUM_CODE_GUBUN", 18}, {"TOP_SG_SERIALNUM", "수동저장"}},
         {QStringLiteral("[수동저장한 전자세금계산서 전표]"),
          QStringLiteral("수동저장한 전자세금계산서(작성일자 2024-05-10)로 저장한 전표는 수정할 "
                         "수 없습니다."),
          QStringLiteral("(전자세금계산관리 → 자료삭제로 그 계산서를 삭제한 뒤 수정하세요. "
                         "수동저장한 계산서는 이 프로그램에서 보낸 것이 아닙니다.)")}},
        {"a collection issued as its own electronic invoice",
         3,
         {{"SAEGUM_PRINT", "1"},
          {"SAEGUM_CODE_GUBUN", 18},
          {"TOP_SG_SERIALNUM", "V240510_9"},
          {"TOP_SG_SEND_STATE", "ACCEPTED"}},
         {QStringLiteral("[발행한 전자세금계산서 전표]"),
          QStringLiteral("전자세금계산서(작성일자 2024-05-10, 일련번호 V240510_9)로 발행한 전표는 "
                         "수정할 수 없습니다."),
          electronicTakeBack}},
    };
    int key = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++key;
        // A sale starts with slip()'s defaults, SAEGUM_PRINT "0" among them, and gets the case's
        // invoice columns only after its totals are computed.
        if (c.kind == 3)
            h.addSlip(key, 1, 3, QStringLiteral("수 금"), QDate(2024, 5, 10));
        else
            slip(key, {});
        // Its totals as the issue left them, before the invoice holds it.
        if (c.kind == 5) money::computeSaleTotals(h.conn(), key);
        for (auto it = c.cols.begin(); it != c.cols.end(); ++it)
            test::executeAsInvoicePath(
                h.conn(),
                QStringLiteral("UPDATE PANMAETOP SET %1 = ? WHERE PANMAE_TOP_COUNT = ?")
                    .arg(it.key()),
                {it.value(), key});
        auto* hub = hubOn(key);
        QStringList shown;
        bool locked = false;
        // For a sale this callback runs twice, one call inside the other: the editor's call opens
        // the money dialog, the dialog's call reads the labels and closes it, and then the first
        // call closes the editor. For a collection only the dialog part runs.
        EachModal drive([&](QWidget* w) {
            if (auto* e = qobject_cast<TPanMae_IN_Form*>(w)) {
                e->RzBitBtn12Click();  // 수금 결제[F5]
                e->ui->RzBitBtn6->click();
                return;
            }
            auto* d = qobject_cast<ledgers::TPanMae_Hang_Form*>(w);
            ASSERT_TRUE(d) << w->metaObject()->className();
            EXPECT_FALSE(d->ui()->pn_ILForm->isHidden());
            // Copied out while the dialog is open, to be compared after the click has returned.
            locked = !d->ui()->RzGroupBox4->isEnabled();
            shown = {d->ui()->RzLabel11->text(), d->ui()->RzLabel12->text(),
                     d->ui()->RzLabel13->text()};
            d->close();
        });
        hub->RzBitBtn34Click();
        EXPECT_EQ(shown, c.notice);
        EXPECT_TRUE(locked);
        // 일괄계산서 occurs in the panel's own texts, so this fails if they were left in place. The
        // separator keeps the word from forming across two labels.
        EXPECT_FALSE(shown.join(QLatin1Char('|')).contains(QStringLiteral("일괄계산서")));
        delete hub;
    }
}

TEST_F(SaleOpening, PaymentStopsWhenAnotherPcDeletedTheLineOrTheSlip) {
    MessageRecorder rec;
    int payments = 0;
    // Takes the place of the collection window and only counts how often it is opened, so payments
    // tells whether a click got past the conflict check.
    test::standIn(newslip::kCollectionWindow, test::collectionControls,
                  [&](test::StandIn&) { ++payments; });
    slip(301, {});
    // Left alone by the whole test. Its BANK_NAME_S1 is read at the end to show that no payment
    // landed on the neighbouring slip once 301 was gone.
    slip(302, {});
    auto* hub = hubOn(301);
    // Plays the other PC: its deletes don't go through the editor's own connection or datasets.
    auto other = h.t.secondConnection();
    int pass = 0;
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TPanMae_IN_Form*>(w);
        if (!e) return;
        ++pass;
        e->RzBitBtn12Click();  // the slip is there: the payment window opens
        EXPECT_EQ(payments, 1);
        // The line the editor stands on, deleted on another PC.
        const int line = h.ds("SaeBu_Query1").integer(QStringLiteral("PANMAE_COUNT"));
        // Removes one of the slip's two lines. The slip itself is still there, so the refusal that
        // follows is about the line alone.
        other->execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT = ?"), {line});
        e->RzBitBtn12Click();
        EXPECT_EQ(payments, 1);
        // Told by the slip and the line as the editor names them.
        EXPECT_TRUE(rec.messages.value(0).contains(QRegularExpression(
            QStringLiteral("^\\[ 자료없음 \\] 2024-05-10 .+의 No \\d+ 세부자료.*[은는] 다른 PC에서 "
                           "삭제되었습니다\\.$"))))
            << rec.messages.value(0).toStdString();
        // The whole slip deleted there: nothing is paid either.
        other->execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 301"));
        other->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 301"));
        e->RzBitBtn12Click();
        EXPECT_EQ(payments, 1);
        // One message for each of the two refused clicks. The first click, which opened the
        // payment window, gave none.
        EXPECT_EQ(rec.messages.size(), 2);
        e->ui->RzBitBtn6->click();
    });
    hub->RzBitBtn34Click();
    // The checks above sit in the callback, so this proves that the editor opened, and only once.
    EXPECT_EQ(pass, 1);
    // Nothing was written to the other slip of the list.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COALESCE(BANK_NAME_S1, '') FROM PANMAETOP WHERE "
                                         "PANMAE_TOP_COUNT = 302"))
                  .toString(),
              QString());
    delete hub;
}

}  // namespace
