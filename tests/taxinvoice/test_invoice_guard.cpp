// The guard under every write of a slip an invoice holds: the database itself
// refuses a change of a bound column, a line's insert or change and a delete,
// naming the invoice in the failed statement's transaction, whichever writer
// sends it; the invoice paths pass; writers of unbound columns (the balance
// walk, the cost pass, the customer rename) go over held slips as before.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>
#include <iterator>

#include "claim_fixture.h"
#include "core/db/dataset.h"
#include "core/db/dberror.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/headersave.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/invoicenotice.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"
#include "customers/customerrecord.h"
#include "customers/hub/newslipcontract.h"
#include "customers/test_hub_fixture.h"
#include "ledgers/collection.h"
#include "sales/bulkdelete.h"
#include "sales/linesave.h"
#include "sales/slipclose.h"
#include "signin/settingstools.h"
#include "taxinvoice/electronicinvoice.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"

using namespace vimbo;
namespace K = vimbo::JunPu_GuBun_Code;
using vimbo::test::claims::refusalOf;

namespace {

// How an invoice stands to a slip.
enum class Hold {
    Free,
    TakenBack,   // "False": the sales editor's cancel
    OwnPaper,    // printed or saved as its own paper invoice
    OwnSending,  // its own electronic invoice, in each send state
    OwnUnsettled,
    OwnAccepted,
    OwnManualSave,      // "수동저장", no send
    OwnReleased,        // a serial whose claim was released
    CoveredPaper,       // by a consolidated paper invoice
    CoveredElectronic,  // by an accepted electronic consolidation
    CoveredUnsettled,   // by one whose send is not settled
    CoveredReleased,    // by one whose claim was released
    CoveredGone,        // by an invoice row that is not there
};

struct HoldCase {
    const char* name;
    Hold hold;
    bool held;
    bool electronic;
};
const HoldCase kHolds[] = {
    {"free", Hold::Free, false, false},
    {"taken back", Hold::TakenBack, false, false},
    {"own paper", Hold::OwnPaper, true, false},
    {"own electronic sending", Hold::OwnSending, true, true},
    {"own electronic unsettled", Hold::OwnUnsettled, true, true},
    {"own electronic accepted", Hold::OwnAccepted, true, true},
    {"own manual save", Hold::OwnManualSave, true, true},
    {"own serial released", Hold::OwnReleased, false, false},
    {"covered by paper", Hold::CoveredPaper, true, false},
    {"covered by electronic", Hold::CoveredElectronic, true, true},
    {"covered by unsettled electronic", Hold::CoveredUnsettled, true, true},
    {"covered by a released claim", Hold::CoveredReleased, false, false},
    {"covered by a row that is gone", Hold::CoveredGone, false, false},
};

const QDate kSlipDate(2024, 5, 10);
constexpr int kCustomer = 1;

class InvoiceGuard : public ::testing::Test {
  protected:
    void SetUp() override {
        h.addCustomer(kCustomer, QStringLiteral("가나상사"),
                      {{"GG_SG_M_GOGAEKCOUNT", kCustomer}, {"JAMGO_1", "면세"}});
        h.addCustomer(2, QStringLiteral("본사상사"), {{"GG_SG_M_GOGAEKCOUNT", 2}});
        session().workingDate = QStringLiteral("2024-05-31");
    }
    db::Connection& c() { return h.conn(); }

    // A tax-free sale of 1,000 with one line, free of any invoice.
    void addSale(int key, int kind = K::Sale, int customer = kCustomer) {
        c().execute(QStringLiteral(
                        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                        "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                        "PANMAENAME, TOPGITAS3, TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, PANMAEPAY, "
                        "MISUPAY, IBGUM_PAY1, NCACHE, SAEGUM_PRINT, SAEGUM_PRINT_INT, "
                        "LOGIN_NAME) VALUES (?, ?, ?, ?, ?, ?, '사과', '면세', 1000, 0, 1000, "
                        "1000, 1000, 0, 0, '0', 0, '관리자')"),
                    {key, customer, customer, kind, K::text(kind), kSlipDate});
        c().execute(
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, PANMAEDATE, SAE_GUBUN, "
                           "SAEBU_GIBUN_NAME, SAE_GO_COUNT, SB_GG_SG_M_GOGAEKCOUNT) VALUES "
                           "(?, ?, 1, '사과', 2, 500, 1000, ?, ?, '매출', ?, ?)"),
            {key * 10, key, kSlipDate, kind, customer, customer});
    }

    // The invoice row that covers slips: paper (16) or electronic (18).
    void addInvoiceRow(int key, int kind, const QVariant& mark, const QVariant& serial,
                       const QVariant& state) {
        c().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                           "JUNPU_GUBUN, JUNPU_GUBUN_S, SAEGUM_CODE_GUBUN, PANMAEDATE, "
                           "SAEGUM_PRINT, SAEGUM_PRINT_INT, TOP_SG_SERIALNUM, "
                           "TOP_SG_SEND_STATE, TOPGITAN2, PANMAEPAY) VALUES (?, ?, ?, ?, ?, "
                           "'2024-05-31', ?, ?, ?, ?, 1000, 1000)"),
            {key, kCustomer, kind, K::text(kind), kind, mark, key, serial, state});
    }

    // Gives the free slip its invoice as an issue would (its marks written
    // while it is free: the guard lets that through).
    void give(int key, Hold hold) {
        auto own = [&](const QVariant& serial, const QVariant& state, int code = 18) {
            c().execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN "
                                       "= ?, TOP_SG_SERIALNUM = ?, TOP_SG_SEND_STATE = ?, "
                                       "TOP_SG_SEND_TIME = CURRENT_TIMESTAMP WHERE "
                                       "PANMAE_TOP_COUNT = ?"),
                        {code, serial, state, key});
        };
        auto covered = [&](int kind, const QVariant& mark, const QVariant& serial,
                           const QVariant& state, bool rowThere = true) {
            const int invoice = key + 5000;
            if (rowThere) addInvoiceRow(invoice, kind, mark, serial, state);
            c().execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, "
                                       "SAEGUM_PRINT_INT = ? WHERE PANMAE_TOP_COUNT = ?"),
                        {invoice, key});
        };
        const QString serial = QStringLiteral("SN%1").arg(key);
        switch (hold) {
            case Hold::Free:
                break;
            case Hold::TakenBack:
                c().execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = 'False' WHERE "
                                           "PANMAE_TOP_COUNT = ?"),
                            {key});
                break;
            case Hold::OwnPaper:
                own({}, {}, 16);
                break;
            case Hold::OwnSending:
                own(serial, SendState::Sending);
                break;
            case Hold::OwnUnsettled:
                own(serial, SendState::Unsettled);
                break;
            case Hold::OwnAccepted:
                own(serial, SendState::Accepted);
                break;
            case Hold::OwnManualSave:
                own(QStringLiteral("수동저장"), {});
                break;
            case Hold::OwnReleased:
                c().execute(QStringLiteral("UPDATE PANMAETOP SET TOP_SG_SERIALNUM = ?, "
                                           "TOP_SG_SEND_STATE = ? WHERE PANMAE_TOP_COUNT = ?"),
                            {serial, SendState::Released, key});
                break;
            case Hold::CoveredPaper:
                covered(16, QStringLiteral("1"), {}, {});
                break;
            case Hold::CoveredElectronic:
                covered(18, QStringLiteral("1"), serial, SendState::Accepted);
                break;
            case Hold::CoveredUnsettled:
                covered(18, QStringLiteral("1"), serial, SendState::Unsettled);
                break;
            case Hold::CoveredReleased:
                covered(18, QStringLiteral("0"), {}, SendState::Released);
                break;
            case Hold::CoveredGone:
                covered(18, {}, {}, {}, false);
                break;
        }
    }

    std::optional<InvoiceHold> holdOf(int key) {
        auto tr = c().begin();
        std::optional<InvoiceHold> hold = invoiceHoldOf(c(), *tr, key);
        tr->commit();
        return hold;
    }

    // Who, when and what a slip is, its marks and its lines.
    QString state(int key) {
        const db::QueryResult r = c().select(
            QStringLiteral("SELECT GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, PANMAEDATE, TOPGITAS3, "
                           "TOPGITAN2, TOPGITAN1, PANMAEPAY, IBGUM_PAY1, NMONEY, SAEGUM_PRINT, "
                           "SAEGUM_PRINT_INT, TOP_SG_SERIALNUM, TOP_SG_SEND_STATE, (SELECT "
                           "COUNT(*) FROM PANMAE L WHERE L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT), "
                           "(SELECT SUM(L.SURANG) FROM PANMAE L WHERE L.PANMAE_TOP_COUNT = "
                           "T.PANMAE_TOP_COUNT), (SELECT MAX(L.SB_GG_SG_M_GOGAEKCOUNT) FROM PANMAE "
                           "L WHERE L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT) FROM PANMAETOP T "
                           "WHERE T.PANMAE_TOP_COUNT = ?"),
            {key});
        if (r.rows.empty()) return QStringLiteral("gone");
        QStringList out;
        for (const QVariant& v : r.rows[0])
            out << (v.isNull() ? QStringLiteral("-") : v.toString());
        return out.join(QLatin1Char('|'));
    }

    test::HubDb h;
    test::MessageRecorder rec;
};

// The slip each statement names is the one refused: its key travels with the
// exception, and the invoice is named from inside the failed transaction.
TEST_F(InvoiceGuard, TheDatabaseRefusesWhatTheRuleHoldsAndNamesTheInvoice) {
    int key = 100;
    for (const HoldCase& hc : kHolds) {
        for (const int kind : {K::Sale, K::Collection, K::Purchase}) {
            SCOPED_TRACE(std::string(hc.name) + " kind " + std::to_string(kind));
            ++key;
            addSale(key, kind);
            give(key, hc.hold);
            // Mark "1" alone holds a sale, not a collection (a card payment's
            // mark); a purchase's mark records a supplier's invoice.
            const bool held = hc.held && kind != K::Purchase &&
                              !(kind == K::Collection && hc.hold == Hold::OwnPaper);
            const std::optional<InvoiceHold> hold = holdOf(key);
            EXPECT_EQ(hold.has_value(), held);
            const QString before = state(key);

            const struct {
                const char* what;
                QString sql;
            } writes[] = {
                {"date", QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = '2024-06-01' WHERE "
                                        "PANMAE_TOP_COUNT = ?")},
                {"VAT", QStringLiteral("UPDATE PANMAETOP SET TOPGITAN1 = 100 WHERE "
                                       "PANMAE_TOP_COUNT = ?")},
                {"mark", QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '0', "
                                        "SAEGUM_PRINT_INT = 0, TOP_SG_SERIALNUM = NULL WHERE "
                                        "PANMAE_TOP_COUNT = ?")},
                {"line quantity", QStringLiteral("UPDATE PANMAE SET SURANG = 9 WHERE "
                                                 "PANMAE_TOP_COUNT = ?")},
                {"line added", QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, "
                                              "PANMAE_TOP_COUNT, PANMAE_NO) VALUES (900000 + "
                                              "CAST(? AS INTEGER), ?, 2)")},
                {"lines deleted", QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?")},
                {"slip deleted",
                 QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")},
            };
            for (const auto& w : writes) {
                SCOPED_TRACE(w.what);
                const int params = int(w.sql.count(QLatin1Char('?')));
                db::Params p;
                for (int i = 0; i < params; ++i) p << key;
                if (!held) {
                    // Free: written, then undone for the next write.
                    auto tr = c().begin();
                    EXPECT_NO_THROW(c().execute(w.sql, p, tr.get()));
                    tr->rollback();
                    continue;
                }
                try {
                    c().execute(w.sql, p);
                    ADD_FAILURE() << "written";
                } catch (const db::HeldSlipError& e) {
                    EXPECT_EQ(e.slipKey(), key);
                    ASSERT_TRUE(hold);
                    EXPECT_EQ(e.userMessage(), invoiceHoldMessage(*hold));
                }
                EXPECT_EQ(state(key), before);
            }
            // What no invoice reads changes on any slip: the memo, a line's name.
            c().execute(QStringLiteral("UPDATE PANMAETOP SET GITANAME2 = '비고', T28N1 = 5 WHERE "
                                       "PANMAE_TOP_COUNT = ?"),
                        {key});
            c().execute(
                QStringLiteral("UPDATE PANMAE SET S_JAEPUM_NAME = '배', SB_SUN_INOUT_N = 1, "
                               "PANMAE_NO = 3 WHERE PANMAE_TOP_COUNT = ?"),
                {key});
            EXPECT_EQ(state(key), before);
        }
    }
}

// The refusal the engine itself raises reads Korean, so that a program that
// shows the engine's words as they come shows Korean too, and still carries
// the English words a program of an earlier release reads the slip from; a
// database whose exception has either words alone names the slip all the same.
TEST_F(InvoiceGuard, TheEnginesOwnRefusalIsKoreanAndTheEarlierTextStillNamesTheSlip) {
    addSale(101);
    give(101, Hold::OwnAccepted);
    const std::optional<InvoiceHold> hold = holdOf(101);
    ASSERT_TRUE(hold);
    const QString korean = QString::fromUtf8(db::kHeldSlipExceptionText);
    EXPECT_TRUE(korean.startsWith(QStringLiteral("[세금계산서 발행전표] 전표번호 @1")));
    // A fresh database raises the Korean text.
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE "
                                        "RDB$EXCEPTION_NAME = 'INVOICE_HELD_SLIP'"))
                  .toString(),
              korean);
    // What an earlier release reads the slip's key with.
    const QString before = QString::fromUtf8(db::kHeldSlipExceptionTextBefore);
    const QRegularExpression earlierReading(
        QRegularExpression::escape(before.section(QStringLiteral("@1"), 0, 0)) +
        QStringLiteral("(-?\\d+)") +
        QRegularExpression::escape(before.section(QStringLiteral("@1"), 1)));
    const QRegularExpressionMatch earlier =
        earlierReading.match(QString(korean).replace(QStringLiteral("@1"), QStringLiteral("101")));
    ASSERT_TRUE(earlier.hasMatch());
    EXPECT_EQ(earlier.captured(1), QStringLiteral("101"));
    for (const QString& text :
         {korean, QString::fromUtf8(db::kHeldSlipExceptionTextKorean), before}) {
        SCOPED_TRACE(text.toStdString());
        c().executeDdl(
            QStringLiteral("CREATE OR ALTER EXCEPTION INVOICE_HELD_SLIP '%1'").arg(text));
        try {
            c().execute(
                QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = '2024-06-01' WHERE "
                               "PANMAE_TOP_COUNT = 101"));
            ADD_FAILURE() << "written";
        } catch (const db::HeldSlipError& e) {
            EXPECT_TRUE(e.engineText().contains(
                QString(text).replace(QStringLiteral("@1"), QStringLiteral("101"))))
                << e.engineText().toStdString();
            EXPECT_EQ(e.slipKey(), 101);
            EXPECT_EQ(e.userMessage(), invoiceHoldMessage(*hold));
        }
    }
}

// A manual save ("수동저장") is named as what it is in every box, never as an
// invoice sent to the service, and its "serial" is never shown as one.
TEST_F(InvoiceGuard, AManualSaveIsNamedAsOneNeverAsSent) {
    addSale(101);
    give(101, Hold::OwnManualSave);
    addSale(102);
    addInvoiceRow(5102, K::SalesElectronicInvoice, QStringLiteral("1"), kManualInvoiceSerial, {});
    c().execute(
        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT = 5102 "
                       "WHERE PANMAE_TOP_COUNT = 102"));
    const QString named = QStringLiteral("수동저장한 전자세금계산서(작성일자 ");
    for (const int key : {101, 102}) {
        SCOPED_TRACE(key);
        const std::optional<InvoiceHold> hold = holdOf(key);
        ASSERT_TRUE(hold);
        EXPECT_TRUE(hold->manual());
        for (const QString& box : {invoiceHoldMessage(*hold), electronicDeleteRefusal(*hold),
                                   electronicReleaseRefusal(*hold),
                                   invoiceLockNoticeOf(*hold, true).join(QLatin1Char('|'))}) {
            EXPECT_TRUE(box.contains(named)) << box.toStdString();
            EXPECT_FALSE(box.contains(QStringLiteral("국세청에 보낸"))) << box.toStdString();
            EXPECT_FALSE(box.contains(QStringLiteral("일련번호"))) << box.toStdString();
        }
    }
    const QString again = taxinvoice::electronicSerialRefusal(c(), kManualInvoiceSerial, {}, {});
    EXPECT_TRUE(again.contains(QStringLiteral("수동저장한 전표"))) << again.toStdString();
    EXPECT_FALSE(again.contains(QStringLiteral("일련번호")));
    const QString notice =
        customers::newslip::sentInvoiceNotice(QDate(2024, 5, 10), kManualInvoiceSerial);
    EXPECT_TRUE(
        notice.startsWith(QStringLiteral("수동저장한 전표의 전자세금계산서(작성일자 "
                                         "2024-05-10, 수동저장)")))
        << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("전송한 전자세금계산서")));
    // Its e-mail cannot be sent again: refused before the agent is asked.
    const taxinvoice::SendResult resend = taxinvoice::resendInvoiceMail(
        platform::quietWait, taxinvoice::Account{}, kManualInvoiceSerial, taxinvoice::Buyer{});
    EXPECT_EQ(resend.status, taxinvoice::SendResult::Status::Refused);
    EXPECT_TRUE(resend.message.contains(QStringLiteral("수동저장한 전자세금계산서는")))
        << resend.message.toStdString();
}

TEST_F(InvoiceGuard, AnInvoicePathPassesAndOnlyWhileItIsOpen) {
    addSale(101);
    give(101, Hold::OwnAccepted);
    addSale(102);
    give(102, Hold::CoveredPaper);
    db::runInTransaction(c(), [&](db::Transaction& tr) {
        {
            const slips::InvoicePath outer(c(), tr);
            {
                // An inner path leaves the outer one open.
                const slips::InvoicePath inner(c(), tr);
            }
            c().execute(QStringLiteral("UPDATE PANMAETOP SET TOP_SG_SEND_STATE = 'CHECK' WHERE "
                                       "PANMAE_TOP_COUNT = 101"),
                        {}, &tr);
        }
        // Closed: the next write of the same transaction is refused, and the
        // transaction goes on after it.
        EXPECT_THROW(c().execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = '2024-06-01' "
                                                "WHERE PANMAE_TOP_COUNT = 102"),
                                 {}, &tr),
                     db::HeldSlipError);
        c().execute(QStringLiteral("UPDATE PANMAETOP SET GITANAME2 = '비고' WHERE "
                                   "PANMAE_TOP_COUNT = 102"),
                    {}, &tr);
    });
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT TOP_SG_SEND_STATE FROM PANMAETOP WHERE "
                                        "PANMAE_TOP_COUNT = 101"))
                  .toString(),
              QStringLiteral("CHECK"));
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT GITANAME2 FROM PANMAETOP WHERE "
                                        "PANMAE_TOP_COUNT = 102"))
                  .toString(),
              QStringLiteral("비고"));
    // A runner's transaction refused by the guard is rolled back whole, named.
    const QString refusal = refusalOf([&] {
        db::runInTransaction(c(), [&](db::Transaction& tr) {
            c().execute(QStringLiteral("UPDATE PANMAETOP SET GITANAME2 = '둘' WHERE "
                                       "PANMAE_TOP_COUNT = 102"),
                        {}, &tr);
            c().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 102"), {}, &tr);
        });
    });
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("[ 세금계산서 발행전표 ]")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("작성일자 2024-05-31"))) << refusal.toStdString();
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT GITANAME2 FROM PANMAETOP WHERE "
                                        "PANMAE_TOP_COUNT = 102"))
                  .toString(),
              QStringLiteral("비고"));
}

TEST_F(InvoiceGuard, ADatasetPostOfAHeldSlipIsRefusedAndTheRowStaysInEdit) {
    addSale(101);
    give(101, Hold::OwnAccepted);
    db::Dataset& ds = h.ds("PanTop_Save_Query1");
    ds.close();
    ds.setSelectSql(QStringLiteral("Select * From PanMaeTop Where PANMAE_TOP_COUNT = 101"));
    ds.open();
    ds.edit();
    ds.setValue(QStringLiteral("TOPGITAN1"), 100.0);
    const QString refusal = refusalOf([&] { ds.post(); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("일련번호 SN101"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("전자세금계산관리 → 자료삭제")));
    EXPECT_TRUE(ds.editing());
    ds.cancel();
    ds.edit();
    ds.setValue(QStringLiteral("GITANAME2"), QStringLiteral("비고"));
    EXPECT_NO_THROW(ds.post());
}

// The walks and passes that rewrite derived columns go over held slips: the
// running balance after a slip dated before them, the cost of their lines,
// the customer's name copied into them.
TEST_F(InvoiceGuard, TheBalanceWalkTheCostPassAndARenamePassOverHeldSlips) {
    int key = 100;
    for (const HoldCase& hc : kHolds) {
        addSale(++key);
        give(key, hc.hold);
    }
    // Every balance column wrong, and an empty card amount the walk fills.
    c().execute(QStringLiteral("UPDATE PANMAETOP SET TOPGITAN3 = 77, T28N1 = 77, NCACHE = NULL "
                               "WHERE GOGAEKCOUNT = ? AND JUNPU_GUBUN = 5"),
                {kCustomer});
    addSale(100);
    c().execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = '2024-05-01' WHERE "
                       "PANMAE_TOP_COUNT = 100"));
    EXPECT_NO_THROW(money::recomputeCustomerBalance(c(), kCustomer));
    double b = 0;
    for (const db::Row& r :
         c().select(QStringLiteral("SELECT MISUPAY, TOPGITAN3, T28N1, NCACHE FROM PANMAETOP WHERE "
                                   "GOGAEKCOUNT = ? AND JUNPU_GUBUN = 5 ORDER BY PANMAEDATE, "
                                   "PANMAE_TOP_COUNT"),
                    {kCustomer})
             .rows) {
        EXPECT_EQ(r[1].toDouble(), b);
        b += r[0].toDouble();
        EXPECT_EQ(r[2].toDouble(), b);
        EXPECT_EQ(r[3].toDouble(), 0);
    }
    EXPECT_EQ(b, 1000.0 * (std::size(kHolds) + 1));

    // The profit pass (the cost of each line, first-in-first-out links given
    // back and taken again) over the lines linked to a product.
    c().execute(
        QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, "
                       "MAEIBDANGA) VALUES (7, '사과', '.', 300)"));
    c().execute(QStringLiteral("UPDATE PANMAE SET JAEPUMCOUNT = 7 WHERE SAE_GO_COUNT = ?"),
                {kCustomer});
    const signin::ProfitResult profit = signin::recalculateProfit(c(), QDate(2024, 1, 1), 1);
    EXPECT_GE(profit.slips, int(std::size(kHolds)));
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(DISTINCT GITAPAY4) FROM PANMAETOP WHERE "
                                        "GOGAEKCOUNT = ? AND JUNPU_GUBUN = 5"),
                         {kCustomer})
                  .toInt(),
              1);

    // The rename reaches every slip.
    customers::copyCustomerTextsIntoSlips(c(), kCustomer,
                                          {QStringLiteral("새이름"), {}, {}, {}, {}});
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                        "JUNPU_GUBUN = 5 AND TOP_GOGAEKNAME = '새이름'"),
                         {kCustomer})
                  .toInt(),
              int(std::size(kHolds)) + 1);
}

// Each writer on each kind of hold: refused and unchanged, or written.
TEST_F(InvoiceGuard, EveryWriterIsRefusedOnAHeldSlipAndWritesAFreeOne) {
    settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
    const struct {
        const char* name;
        std::function<void(int)> write;
    } writers[] = {
        {"customer window's header post",
         [&](int k) {
             slips::saveSlipHeaderChanges(
                 c(), k, {{QStringLiteral("PANMAEDATE"), QDateTime(QDate(2024, 6, 1), QTime())}},
                 k);
         }},
        {"editor's close with a new date",
         [&](int k) {
             sales::SlipClose close;
             close.headerKey = k;
             close.customerKey = kCustomer;
             close.headerEdits = sales::ColumnValues{
                 {QStringLiteral("PANMAEDATE"), QDateTime(QDate(2024, 6, 1), QTime())}};
             sales::closeSaleSlip(c(), close);
         }},
        {"VAT mode box",
         [&](int k) {
             sales::changeVatMode(c(), k, sales::SlipFamily::Sale, QStringLiteral("세별도"));
         }},
        {"VAT switch", [&](int k) { sales::switchToVatAdded(c(), k, sales::SlipFamily::Sale); }},
        {"수금 결제[F5]",
         [&](int k) {
             ledgers::collection::CloseInput in;
             in.headerKey = k;
             in.mode = ledgers::collection::Mode::Settlement;
             in.amounts.c = {500, 0, 0, 0};
             in.account = QStringLiteral("*금고(현금)");
             ledgers::collection::close(c(), in);
         }},
        {"line save",
         [&](int k) {
             sales::LineSave s;
             s.headerKey = k;
             s.lineKey = k * 10;
             s.action = sales::LineAction::Modify;
             s.line.name = QStringLiteral("사과");
             s.line.quantity = 5;
             s.line.price = 500;
             s.line.amount = 2500;
             sales::saveSaleLine(c(), s);
         }},
        {"branch link",
         [&](int k) {
             customers::linkBranch(c(), 2, QStringLiteral("111-11-11111"), kCustomer);
             // Back, so the next slip starts as its own head office.
             customers::unlinkBranch(c(), kCustomer);
             Q_UNUSED(k);
         }},
    };
    int key = 1000;
    for (const HoldCase& hc : kHolds) {
        for (const auto& w : writers) {
            SCOPED_TRACE(std::string(hc.name) + ": " + w.name);
            addSale(++key);
            give(key, hc.hold);
            const QString before = state(key);
            if (std::string(w.name) == "branch link") {
                // Held slips keep their head office and are counted.
                const int kept = customers::linkBranch(c(), 2, QStringLiteral("111"), kCustomer);
                EXPECT_EQ(c().scalar(QStringLiteral("SELECT TOP_GG_SG_M_GOGAEKCOUNT FROM "
                                                    "PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                                     {key})
                              .toInt(),
                          hc.held ? kCustomer : 2);
                EXPECT_EQ(c().scalar(QStringLiteral("SELECT SB_GG_SG_M_GOGAEKCOUNT FROM PANMAE "
                                                    "WHERE PANMAE_TOP_COUNT = ?"),
                                     {key})
                              .toInt(),
                          hc.held ? kCustomer : 2);
                EXPECT_GE(kept, hc.held ? 1 : 0);
                customers::unlinkBranch(c(), kCustomer);
                EXPECT_EQ(state(key), before);
                continue;
            }
            const QString refusal = refusalOf([&] { w.write(key); });
            if (hc.held) {
                EXPECT_FALSE(refusal.isEmpty());
                EXPECT_TRUE(refusal.startsWith(QLatin1Char('['))) << refusal.toStdString();
                EXPECT_EQ(state(key), before);
            } else {
                EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
                EXPECT_NE(state(key), before);
            }
        }
    }
}

// "전표삭제": an electronic invoice, own or covering, refuses naming it and
// the management window's take-back; a paper invoice keeps the old rule (its
// own slip goes with it, a covered slip refuses naming the invoice row).
TEST_F(InvoiceGuard, TheSlipDeleteRefusesAnElectronicInvoiceUntilItsTakeBack) {
    int key = 100;
    for (const HoldCase& hc : kHolds) {
        SCOPED_TRACE(hc.name);
        addSale(++key);
        give(key, hc.hold);
        const std::optional<slips::SlipHeader> h = slips::readSlipHeader(c(), key);
        ASSERT_TRUE(h);
        const slips::Refusal r = slips::deleteRefusal(c(), nullptr, *h, true);
        const bool unsettled = hc.hold == Hold::OwnSending || hc.hold == Hold::OwnUnsettled;
        // An empty mark naming another row refuses as it always did, even
        // when that row holds nothing any more.
        const bool coveredMark = hc.hold == Hold::CoveredPaper ||
                                 hc.hold == Hold::CoveredElectronic ||
                                 hc.hold == Hold::CoveredUnsettled ||
                                 hc.hold == Hold::CoveredReleased || hc.hold == Hold::CoveredGone;
        const bool refused = hc.held && hc.hold != Hold::OwnPaper;
        EXPECT_EQ(r.refused(), refused || coveredMark) << r.text.toStdString();
        if (refused && hc.electronic && !unsettled) {
            EXPECT_TRUE(r.text.contains(QStringLiteral("전자세금계산관리 → 자료삭제")))
                << r.text.toStdString();
            EXPECT_TRUE(r.text.contains(QStringLiteral("작성일자 2024-")));
            if (hc.hold != Hold::OwnManualSave) {
                EXPECT_TRUE(r.text.contains(QStringLiteral("일련번호 SN%1").arg(key)));
            }
        }
        // The engine below the refusal holds the same line.
        const QString deleted = refusalOf([&] { slips::deleteSlip(c(), key); });
        EXPECT_EQ(deleted.isEmpty(), !refused) << deleted.toStdString();
        EXPECT_EQ(state(key) == QStringLiteral("gone"), !refused);
    }

    // The take-back frees the slip of its own accepted invoice; then it goes.
    addSale(500);
    give(500, Hold::OwnAccepted);
    EXPECT_TRUE(
        taxinvoice::takeBackInvoice(c(), 500, taxinvoice::TakeBackButton::ElectronicPage).done);
    const std::optional<slips::SlipHeader> freed = slips::readSlipHeader(c(), 500);
    EXPECT_FALSE(slips::deleteRefusal(c(), nullptr, *freed, true).refused());
    EXPECT_TRUE(slips::deleteSlip(c(), 500).deleted);
}

// The period's own invoices go with a bulk deletion; a slip an invoice
// outside the period holds keeps every slip in place.
TEST_F(InvoiceGuard, ABulkDeletionTakesThePeriodsInvoicesAndNoOtherOnes) {
    addSale(101);
    give(101, Hold::OwnAccepted);
    addSale(102);
    give(102, Hold::CoveredPaper);  // its invoice row 5102 dated 2024-05-31
    addSale(103);
    const QStringList before =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    const QString refusal =
        refusalOf([&] { sales::deleteSlipsThrough(c(), kCustomer, QDate(2024, 5, 20)); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("작성일자 2024-05-31"))) << refusal.toStdString();
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);

    const sales::BulkDeleteResult r = sales::deleteSlipsThrough(c(), kCustomer, QDate(2024, 5, 31));
    EXPECT_EQ(r.slips, 4);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ?"),
                         {kCustomer})
                  .toInt(),
              1);
}

}  // namespace
