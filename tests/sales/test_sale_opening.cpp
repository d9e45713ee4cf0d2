// Existing sales opened from the customer window's "전표수정" in the real
// editor: the invoice lock and its notice, a consolidated slip keeping the
// panel's own texts, another user's old slip view only; and the payment's
// edit-conflict check against a second connection.
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include "core/editrights.h"
#include "customers/slipconflict.h"
#include "customers/standins.h"
#include "sale_fixture.h"
#include "sales/windows/panmaeinform.h"

using namespace vimbo;
using namespace vimbo::sales;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
namespace newslip = vimbo::customers::newslip;

namespace {

class SaleOpening : public test::SalesDb {
  protected:
    void TearDown() override {
        unregisterWindow(newslip::kCollectionWindow);
        session().userName = QStringLiteral("관리자");
        SalesDb::TearDown();
    }

    // A sale of customer 1 with two lines and the given columns.
    void slip(int key, const QVariantMap& cols) {
        h.addSlip(key, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        QVariantMap all{{"LOGIN_NAME", "이영희"},
                        {"DATA_EDIT_DATE", QDateTime(QDate(2024, 5, 10), QTime(9, 0))},
                        {"DATA_EDIT_TIME", "09:00:00"},
                        {"SAEGUM_PRINT", "0"}};
        for (auto it = cols.begin(); it != cols.end(); ++it) all[it.key()] = it.value();
        for (auto it = all.begin(); it != all.end(); ++it)
            h.conn().execute(
                QStringLiteral("UPDATE PANMAETOP SET %1 = ? WHERE PANMAE_TOP_COUNT = ?").arg(it.key()),
                {it.value(), key});
    }

    customers::TMain_GoGaek_Form* hubOn(int key) {
        auto* hub = openHub(1);
        hub->RzBitBtn22_1_JCHEClick();
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        hub->btSaeBeClick();
        return hub;
    }
};

QStringList labels(const TPanMae_IN_Form& e) {
    return {e.ui->RzLabel11->text(), e.ui->RzLabel12->text(), e.ui->RzLabel13->text()};
}

TEST_F(SaleOpening, LockNoticeAndViewOnlyAsTheCustomerWindowOpensTheSlip) {
    const QStringList consolidated{
        QStringLiteral("[일괄 세금계산서 전표]"),
        QStringLiteral("일괄 세금계산서 발행시, 관련전표는 수정할수 없습니다."),
        QStringLiteral("(전표를 수정하시경우, 일괄계산서를 삭제하시면 됍니다)")};
    struct Case {
        const char* name;
        QVariantMap cols;
        bool admin;
        bool panel;
        QStringList notice;    // the panel's three labels
        QStringList disabled;  // among others
        QStringList enabled;
        bool releaseShown;
        int vat;
    };
    const Case cases[] = {
        {"own invoice issued: locked, with its notice",
         {{"SAEGUM_PRINT", "1"}, {"TOPGITAS3", "세포함"}},
         true,
         true,
         newslip::kInvoiceNoticeTexts,
         newslip::kSaleInvoiceLocked,
         {QStringLiteral("RzDBMemo3"), QStringLiteral("RzGroupBox2")},
         true,
         2},
        {"consolidated invoice: locked, the panel keeps its own texts",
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
         {{"LOGIN_NAME", "김철수"},
          {"DATA_EDIT_DATE", QDateTime(QDate(2024, 5, 20), QTime(9, 0))}},
         false,
         false,
         consolidated,
         {},
         newslip::kSaleViewOnly.mid(0, 5),
         true,
         -1},
    };
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slip(++key, c.cols);
        auto* hub = hubOn(key);
        session().administrator = c.admin;
        session().userName = c.admin ? QStringLiteral("관리자") : QStringLiteral("김철수");
        bool seen = false;
        EachModal drive([&](QWidget* w) {
            auto* e = qobject_cast<TPanMae_IN_Form*>(w);
            ASSERT_TRUE(e);
            seen = true;
            EXPECT_EQ(e->windowTitle(), newslip::kSaleCaption);
            EXPECT_EQ(e->ui->lb_1->text(), QStringLiteral("수정"));
            EXPECT_EQ(e->ui->JP_Date->text(), QStringLiteral("2024-05-10"));
            EXPECT_TRUE(e->ui->RzBitBtn4->isHidden());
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
        EXPECT_TRUE(seen);
        // Opening and closing a slip with lines keeps it whole.
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                              {key})
                      .toInt(),
                  2);
        delete hub;
        session().administrator = true;
    }
}

TEST_F(SaleOpening, PaymentStopsWhenAnotherPcDeletedTheLineOrTheSlip) {
    MessageRecorder rec;
    int payments = 0;
    test::standIn(newslip::kCollectionWindow, test::collectionControls,
                  [&](test::StandIn&) { ++payments; });
    slip(301, {});
    slip(302, {});
    auto* hub = hubOn(301);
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
        other->execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT = ?"), {line});
        e->RzBitBtn12Click();
        EXPECT_EQ(payments, 1);
        EXPECT_EQ(rec.messages.value(0), customers::hub::kLineGoneMessage);
        // The whole slip deleted there: nothing is paid either.
        other->execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 301"));
        other->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 301"));
        e->RzBitBtn12Click();
        EXPECT_EQ(payments, 1);
        EXPECT_EQ(rec.messages.size(), 2);
        e->ui->RzBitBtn6->click();
    });
    hub->RzBitBtn34Click();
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
