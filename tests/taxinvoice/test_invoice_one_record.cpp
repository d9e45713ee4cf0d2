// An invoice and its slips are one record. The invoice's own row is held like
// the slips it covers: while it covers a slip or carries a live serial, its
// date, buyer, head office, kind, title and amounts change only through an
// invoice path, and "전표삭제" of an electronic one refuses naming its
// take-back. A slip its take-back or release frees takes its customer's head
// office of today, so the consolidation and the batch see only today's who.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "claim_fixture.h"
#include "support/duewalks.h"
#include "core/db/dberror.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/slipdelete.h"
#include "customers/customerrecord.h"
#include "customers/slipsearch.h"
#include "customers/test_hub_fixture.h"
#include "sales/slipclose.h"
#include "standin_fixture.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/slipinvoice.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using vimbo::test::EdiStandIn;
using namespace vimbo::test::claims;

namespace {

class OneRecord : public ::testing::Test {
  protected:
    void SetUp() override {
        keysFrom(c());
        session().workingDate = QStringLiteral("2024-05-31");
        session().userName = QStringLiteral("관리자");
        session().administrator = true;
    }
    db::Connection& c() { return h.conn(); }

    // The row as stored, every column.
    QString row(int key) {
        const db::QueryResult r =
            c().select(QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {key});
        if (r.rows.empty()) return QStringLiteral("gone");
        QStringList out;
        for (const QVariant& v : r.rows[0])
            out << (v.isNull() ? QStringLiteral("-") : v.toString());
        return out.join(QLatin1Char('|'));
    }

    std::optional<InvoiceHold> rowHold(int key) {
        auto tr = c().begin();
        std::optional<InvoiceHold> hold = invoiceRowHoldOf(c(), *tr, key);
        tr->commit();
        return hold;
    }

    test::HubDb h;
    test::MessageRecorder rec;
};

TEST_F(OneRecord, TheInvoiceRowIsHeldWhileItCoversSlipsOrCarriesALiveSerial) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    for (int g = 1; g <= 6; ++g) addGroup(c(), g, 10 * g + 1);
    const SavedInvoice paper =
        savePaperSalesInvoice(c(), paperConsolidation(c(), 1, {11, 12}, "사과"));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
    ElectronicInvoice batch = electronicConsolidation(c(), 2, {21, 22});
    const IssueResult covering =
        issueElectronicInvoice(c(), shopAccount(), batch, platform::quietWait);
    ASSERT_EQ(covering.status, IssueResult::Status::Accepted) << covering.message.toStdString();
    ElectronicInvoice alone = electronic(3, true);
    const IssueResult standalone =
        issueElectronicInvoice(c(), shopAccount(), alone, platform::quietWait);
    ASSERT_EQ(standalone.status, IssueResult::Status::Accepted);
    const Recorded manual = saveElectronicManually(c(), shopAccount(), electronic(4, true));
    ASSERT_TRUE(manual.recorded) << manual.refusal.toStdString();
    ElectronicInvoice back = electronicConsolidation(c(), 5, {51, 52});
    const IssueResult takenBack =
        issueElectronicInvoice(c(), shopAccount(), back, platform::quietWait);
    ASSERT_EQ(takenBack.status, IssueResult::Status::Accepted);
    ASSERT_TRUE(takeBackInvoice(c(), takenBack.key, TakeBackButton::ElectronicPage).done);
    PaperSalesInvoice hand = paperCovering(6, {}, QStringLiteral("수기"));
    hand.consolidated = false;
    const SavedInvoice handFilled = savePaperSalesInvoice(c(), hand);
    ASSERT_EQ(handFilled.status, SavedInvoice::Status::Saved);

    const struct {
        const char* name;
        int key;
        bool held;
        QString names;  // what the refusal names
        QString where;  // and where it sends the user
    } rows[] = {
        {"consolidated paper", paper.key, true, QStringLiteral("전표 2건 포함"),
         QStringLiteral("세금계산관리의 삭제(발행취소)")},
        {"consolidated electronic", covering.key, true, covering.serial,
         QStringLiteral("전자세금계산관리 → 자료삭제")},
        {"standalone electronic", standalone.key, true, standalone.serial,
         QStringLiteral("전자세금계산관리 → 자료삭제")},
        {"manual save", manual.key, true, QStringLiteral("작성일자 2024-05-31"),
         QStringLiteral("전자세금계산관리 → 자료삭제")},
        {"electronic taken back", takenBack.key, false, {}, {}},
        {"hand-filled paper", handFilled.key, false, {}, {}},
    };
    const struct {
        const char* what;
        const char* sql;
    } bound[] = {
        {"date", "UPDATE PANMAETOP SET PANMAEDATE = '2024-06-03' WHERE PANMAE_TOP_COUNT = ?"},
        {"buyer", "UPDATE PANMAETOP SET GOGAEKCOUNT = 6 WHERE PANMAE_TOP_COUNT = ?"},
        {"head office",
         "UPDATE PANMAETOP SET TOP_GG_SG_M_GOGAEKCOUNT = 6 WHERE PANMAE_TOP_COUNT = ?"},
        {"kind", "UPDATE PANMAETOP SET JUNPU_GUBUN = 17 WHERE PANMAE_TOP_COUNT = ?"},
        {"title", "UPDATE PANMAETOP SET SS_GUBUN_S = '(면세)계 산 서' WHERE PANMAE_TOP_COUNT = ?"},
        {"supply", "UPDATE PANMAETOP SET TOPGITAN2 = TOPGITAN2 + 1 WHERE PANMAE_TOP_COUNT = ?"},
        {"total", "UPDATE PANMAETOP SET PANMAEPAY = PANMAEPAY - 1 WHERE PANMAE_TOP_COUNT = ?"},
        // A card amount moves a row to the lists' card page.
        {"card", "UPDATE PANMAETOP SET NCACHE = 5000 WHERE PANMAE_TOP_COUNT = ?"},
        {"payment", "UPDATE PANMAETOP SET IBGUM_PAY1 = 500 WHERE PANMAE_TOP_COUNT = ?"},
        {"cash", "UPDATE PANMAETOP SET NMONEY = 500 WHERE PANMAE_TOP_COUNT = ?"},
        {"mark", "UPDATE PANMAETOP SET SAEGUM_PRINT = '0' WHERE PANMAE_TOP_COUNT = ?"},
        {"serial", "UPDATE PANMAETOP SET TOP_SG_SERIALNUM = 'X' WHERE PANMAE_TOP_COUNT = ?"},
        {"deleted", "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::optional<InvoiceHold> hold = rowHold(r.key);
        ASSERT_EQ(hold.has_value(), r.held);
        const QString before = row(r.key);
        for (const auto& w : bound) {
            SCOPED_TRACE(w.what);
            if (!r.held) {
                auto tr = c().begin();
                EXPECT_NO_THROW(c().execute(QString::fromUtf8(w.sql), {r.key}, tr.get()));
                tr->rollback();
                continue;
            }
            try {
                c().execute(QString::fromUtf8(w.sql), {r.key});
                ADD_FAILURE() << "written";
            } catch (const db::HeldSlipError& e) {
                EXPECT_EQ(e.slipKey(), r.key);
                EXPECT_EQ(e.userMessage(), invoiceRowHoldMessage(*hold));
                EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("[ 세금계산서 발행전표 ]")));
                EXPECT_TRUE(e.userMessage().contains(r.names)) << e.userMessage().toStdString();
                EXPECT_TRUE(e.userMessage().contains(r.where)) << e.userMessage().toStdString();
            }
            EXPECT_EQ(row(r.key), before);
        }
        // The customer window's header post: the same refusal; the memo goes.
        const QString post = refusalOf([&] {
            slips::saveSlipHeaderChanges(
                c(), r.key, {{QStringLiteral("PANMAEDATE"), QDateTime(QDate(2024, 6, 3), QTime())}},
                r.key);
        });
        EXPECT_EQ(post.isEmpty(), !r.held) << post.toStdString();
        if (r.held) {
            EXPECT_EQ(row(r.key), before);
        }
        // What does not tie it to its slips saves on any row: the item text, the
        // remarks, the claim mark, the memo; an empty card amount filled with 0.
        c().execute(QStringLiteral("UPDATE PANMAETOP SET PANMAENAME = '품목 고침', TOP_SG_BIGO_1 = "
                                   "'비고 고침', HAISA_SANGHO_NAME = '영수', GITANAME2 = '메모', "
                                   "NCACHE = COALESCE(NCACHE, 0) WHERE PANMAE_TOP_COUNT = ?"),
                    {r.key});
        EXPECT_EQ(column(c(), r.key, "TOP_SG_BIGO_1").toString(), QStringLiteral("비고 고침"));
    }
    // An invoice path passes (the VAT clean-up of the management window).
    db::runInTransaction(c(), [&](db::Transaction& tr) {
        const slips::InvoicePath path(c(), tr);
        EXPECT_NO_THROW(c().execute(
            QStringLiteral("UPDATE PANMAETOP SET TOPGITAN1 = 0 WHERE PANMAE_TOP_COUNT = ?"),
            {paper.key}, &tr));
        tr.rollback();
    });
    // Its slips are still covered by it.
    for (int slip : {11, 12}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), paper.key);
}

// "전표삭제" of an electronic invoice's row with a live serial refuses before
// any question, naming the management window's take-back, and the engine
// below it deletes nothing; after "자료삭제" the row goes. A consolidated
// paper invoice's row is its own take-back: deleted, its slips free.
TEST_F(OneRecord, TheSlipDeleteOfALiveElectronicInvoiceRowRefusesUntilItsTakeBack) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    for (int g = 1; g <= 3; ++g) addGroup(c(), g, 10 * g + 1);
    ElectronicInvoice batch = electronicConsolidation(c(), 1, {11, 12});
    const IssueResult covering =
        issueElectronicInvoice(c(), shopAccount(), batch, platform::quietWait);
    ASSERT_EQ(covering.status, IssueResult::Status::Accepted);
    const Recorded manual = saveElectronicManually(c(), shopAccount(), electronic(2, true));
    ASSERT_TRUE(manual.recorded);
    const SavedInvoice paper =
        savePaperSalesInvoice(c(), paperConsolidation(c(), 3, {31, 32}, "사과"));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved);

    for (const auto& [key, named] :
         {std::pair{covering.key, QStringLiteral("일련번호 ") + covering.serial},
          std::pair{manual.key, QStringLiteral("작성일자 2024-05-31")}}) {
        SCOPED_TRACE(key);
        const QStringList before =
            h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
        const std::optional<slips::SlipHeader> header = slips::readSlipHeader(c(), key);
        ASSERT_TRUE(header);
        const slips::Refusal r = slips::deleteRefusal(c(), nullptr, *header, true);
        ASSERT_TRUE(r.refused());
        EXPECT_TRUE(r.text.startsWith(QStringLiteral("[ 전자세금계산서 발행전표 ]")))
            << r.text.toStdString();
        EXPECT_TRUE(r.text.contains(QStringLiteral("전자세금계산관리 → 자료삭제")));
        EXPECT_TRUE(r.text.contains(named)) << r.text.toStdString();
        EXPECT_EQ(refusalOf([&] { slips::deleteSlip(c(), key); }), r.text);
        EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);
    }
    // Taken back, the row is no invoice any more and goes.
    ASSERT_TRUE(takeBackInvoice(c(), covering.key, TakeBackButton::ElectronicPage).done);
    const std::optional<slips::SlipHeader> taken = slips::readSlipHeader(c(), covering.key);
    EXPECT_FALSE(slips::deleteRefusal(c(), nullptr, *taken, true).refused());
    EXPECT_TRUE(slips::deleteSlip(c(), covering.key).deleted);
    for (int slip : {11, 12}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");

    const std::optional<slips::SlipHeader> paperRow = slips::readSlipHeader(c(), paper.key);
    EXPECT_FALSE(slips::deleteRefusal(c(), nullptr, *paperRow, true).refused());
    EXPECT_EQ(slips::deleteSlip(c(), paper.key).invoiceSlips, 2);
}

// Where a customer's slips stand: the head office of each header and line.
QString headOffices(db::Connection& c, const std::vector<int>& slips) {
    QStringList out;
    for (int slip : slips)
        out << QStringLiteral("%1/%2 %3/%4")
                   .arg(column(c, slip, "TOP_GG_SG_M_GOGAEKCOUNT").toInt())
                   .arg(column(c, slip, "TOP_GG_SG_GG_N").toInt())
                   .arg(c.scalar(QStringLiteral("SELECT MAX(SB_GG_SG_M_GOGAEKCOUNT) FROM PANMAE "
                                                "WHERE PANMAE_TOP_COUNT = ?"),
                                 {slip})
                            .toInt())
                   .arg(c.scalar(QStringLiteral("SELECT MAX(SB_GG_SG_GG_N) FROM PANMAE WHERE "
                                                "PANMAE_TOP_COUNT = ?"),
                                 {slip})
                            .toInt());
    return out.join(QLatin1Char(','));
}

bool containsAny(const std::vector<int>& keys, const std::vector<int>& slips) {
    for (int s : slips)
        if (std::find(keys.begin(), keys.end(), s) != keys.end()) return true;
    return false;
}

std::vector<int> batchSlipsOf(db::Connection& c, int headOffice) {
    std::vector<int> out;
    if (const std::optional<BatchRow> r = batchRowOf(c, true, headOffice))
        for (const SummedSlip& s : r->slips) out.push_back(s.key);
    return out;
}

// A branch unlinked after its head office's invoice covered its slips, and
// an independent customer linked as a branch after its own invoice: each
// take-back, release or cancel that frees the slips gives them the
// customer's head office of today, in headers and lines, so that the
// consolidation and the electronic batch of the old head office no longer
// see them and those of the new one do.
TEST_F(OneRecord, AFreedSlipTakesItsCustomersHeadOfficeOfToday) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    enum class Path { TakeBack, PaperDelete, PaperWindow, Release, BatchCancel, EditorCancel };
    const struct {
        const char* name;
        Path path;
        int freed;       // slips the path frees
        bool available;  // and leaves to the next consolidation ("0", not "False")
    } paths[] = {
        {"자료삭제", Path::TakeBack, 2, true},
        {"전표삭제 of the paper invoice", Path::PaperDelete, 2, true},
        {"세금계산관리 삭제", Path::PaperWindow, 2, true},
        {"a claim the service refused", Path::Release, 2, true},
        {"세금일괄발행 취소", Path::BatchCancel, 1, true},
        {"발행취소", Path::EditorCancel, 1, false},
    };
    int n = 0;
    for (const auto& p : paths) {
        for (const bool link : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (link ? ", linked" : ", unlinked"));
            ++n;
            // Unlinked: branch x of head office 100n is unlinked; linked: the
            // independent x is linked to head office 100n.
            const int head = 100 * n, x = head + 1, first = 20000 + 100 * n;
            test::insertCustomer(c(), head, QStringLiteral("본사%1").arg(n),
                                 {{"GG_SG_GG_N", 1},
                                  {"GG_SG_M_GOGAEKCOUNT", head},
                                  {"SAUPNO", QStringLiteral("123-45-67890")}});
            test::insertCustomer(c(), x, QStringLiteral("거래처%1").arg(x),
                                 {{"GG_SG_GG_N", link ? 0 : 2},
                                  {"GG_SG_M_GOGAEKCOUNT", link ? x : head},
                                  {"SAUPNO", QStringLiteral("123-45-67890")}});
            const int before = link ? x : head, after = link ? head : x;
            for (int s = first; s < first + 2; ++s) {
                c().execute(
                    QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                   "TOP_GG_SG_M_GOGAEKCOUNT, TOP_GG_SG_GG_N, JUNPU_GUBUN, "
                                   "JUNPU_GUBUN_S, PANMAEDATE, TOPGITAN2, TOPGITAN1, "
                                   "TOP_PANMAE_PAY, PANMAEPAY, TOPGITAS3, SAEGUM_PRINT, NCACHE, "
                                   "PANMAENAME, LOGIN_NAME) VALUES (?, ?, ?, ?, 5, '판 매', "
                                   "'2024-05-10', 10000, 1000, 11000, 11000, '세별도', '0', 0, "
                                   "'사과', '관리자')"),
                    {s, x, before, link ? 0 : 2});
                c().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                           "PANMAE_NO, S_JAEPUM_NAME, PANMAEDATE, SAE_GO_COUNT, "
                                           "SB_GG_SG_M_GOGAEKCOUNT, SB_GG_SG_GG_N) VALUES (?, ?, "
                                           "1, '사과', '2024-05-10', ?, ?, ?)"),
                            {s * 10, s, x, before, link ? 0 : 2});
            }
            const std::vector<int> slips =
                p.freed == 2 ? std::vector<int>{first, first + 1} : std::vector<int>{first};
            // Issued under the head office the slips stand on now.
            int invoice = 0;
            switch (p.path) {
                case Path::TakeBack: {
                    ElectronicInvoice in = electronicFrom(consolidated(c(), before, true), before);
                    const IssueResult r =
                        issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
                    ASSERT_EQ(r.status, IssueResult::Status::Accepted) << r.message.toStdString();
                    invoice = r.key;
                    break;
                }
                case Path::Release: {
                    EdiStandIn unclear({{"falseAfterAccept", true}});
                    ASSERT_TRUE(unclear.started());
                    ElectronicInvoice in = electronicFrom(consolidated(c(), before, true), before);
                    const IssueResult r =
                        issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
                    ASSERT_EQ(r.status, IssueResult::Status::Unsettled) << r.message.toStdString();
                    invoice = r.key;
                    break;
                }
                case Path::PaperDelete:
                case Path::PaperWindow: {
                    const SavedInvoice r = savePaperSalesInvoice(
                        c(), paperFrom(consolidated(c(), before, false), before));
                    ASSERT_EQ(r.status, SavedInvoice::Status::Saved) << r.message.toStdString();
                    invoice = r.key;
                    break;
                }
                case Path::BatchCancel:
                case Path::EditorCancel:
                    ASSERT_TRUE(markSlipAsPaperInvoice(c(), first, 0).marked);
                    break;
            }
            // The link changes: the invoiced slips keep the head office they were issued under.
            const int kept =
                link ? customers::linkBranch(c(), head, QStringLiteral("123-45-67890"), x)
                     : customers::unlinkBranch(c(), x);
            // The invoice row of the linked customer's own invoice is kept too.
            EXPECT_EQ(kept, p.freed + (link && invoice != 0 ? 1 : 0));
            const QString issuedUnder = headOffices(c(), slips);
            // Freed.
            switch (p.path) {
                case Path::TakeBack:
                    ASSERT_TRUE(takeBackInvoice(c(), invoice, TakeBackButton::ElectronicPage).done);
                    break;
                case Path::Release: {
                    EdiStandIn refusing({{"stateAnswer", "E001"}});
                    ASSERT_TRUE(refusing.started());
                    ASSERT_EQ(settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0)
                                  .released,
                              1);
                    break;
                }
                case Path::PaperDelete:
                    ASSERT_EQ(slips::deleteSlip(c(), invoice).invoiceSlips, 2);
                    break;
                case Path::PaperWindow:
                    ASSERT_EQ(takeBackInvoice(c(), invoice, TakeBackButton::PaperWindow).freed, 2);
                    break;
                case Path::BatchCancel:
                    ASSERT_TRUE(customers::hub::cancelBatchInvoiceMarks(c(), first));
                    break;
                case Path::EditorCancel:
                    ASSERT_TRUE(sales::releaseInvoiceMark(c(), first));
                    break;
            }
            const QString mark = QString::number(link ? 2 : 0);
            const QString today =
                QStringList(int(slips.size()), QStringLiteral("%1/%2 %1/%2").arg(after).arg(mark))
                    .join(QLatin1Char(','));
            EXPECT_NE(issuedUnder, today);
            EXPECT_EQ(headOffices(c(), slips), today);
            // The old head office's consolidation and batch see none of them.
            EXPECT_FALSE(containsAny(consolidated(c(), before, true).keys, slips));
            EXPECT_FALSE(containsAny(consolidated(c(), before, false).keys, slips));
            EXPECT_FALSE(containsAny(batchSlipsOf(c(), before), slips));
            // The new one's consolidation sees those left available, its batch
            // list every one not issued.
            EXPECT_EQ(containsAny(consolidated(c(), after, true).keys, slips), p.available);
            EXPECT_TRUE(containsAny(batchSlipsOf(c(), after), slips));
        }
    }
}

}  // namespace

namespace {

// A program older than the database: another PC that marks its invoice paths
// the way earlier releases did, "1" or the previous release's number.
void setOlderPath(db::Connection& c, db::Transaction& tr, const QString& mark) {
    c.scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'INVOICE_PATH', ?) "
                            "FROM RDB$DATABASE"),
             {mark}, &tr);
}

// The refusal an older program meets: the database's text, which such a
// program shows as it comes, tells that PC to update and nothing else; this
// release reads the same words.
void expectToldToUpdate(const std::function<void()>& write) {
    try {
        write();
        ADD_FAILURE() << "written";
    } catch (const db::HeldSlipError& e) {
        ADD_FAILURE() << "refused as held: " << e.engineText().toStdString();
    } catch (const db::UserExceptionError& e) {
        const QString update = QString::fromUtf8(db::kOldProgramExceptionText);
        EXPECT_EQ(e.userMessage(), update);
        EXPECT_TRUE(e.engineText().contains(update)) << e.engineText().toStdString();
        EXPECT_FALSE(e.engineText().contains(QStringLiteral("자료삭제")));
        EXPECT_FALSE(e.engineText().contains(QLatin1String(db::kHeldSlipException)));
    }
}

}  // namespace

// An older program's invoice paths meet the guard like any other writer: its
// slip delete of an accepted electronic invoice, its release keeping the row,
// its period delete and data reset cutting invoices, a card amount on an
// invoice row. The refusal tells that PC to update, not to take the invoice
// back, which is refused the same way. Its claim is refused at its first
// write, the serial it draws to send under, so it never sends what it could
// not record. This release's own paths pass.
TEST_F(OneRecord, AnOlderProgramsInvoicePathIsRefusedLikeAnyOtherWriter) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    for (int g = 1; g <= 3; ++g) addGroup(c(), g, 10 * g + 1);
    ElectronicInvoice batch = electronicConsolidation(c(), 1, {11, 12});
    const IssueResult covering =
        issueElectronicInvoice(c(), shopAccount(), batch, platform::quietWait);
    ASSERT_EQ(covering.status, IssueResult::Status::Accepted);
    const SavedInvoice paper =
        savePaperSalesInvoice(c(), paperConsolidation(c(), 2, {21, 22}, "사과"));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved);
    ElectronicInvoice alone = electronic(3, true);
    const IssueResult standalone =
        issueElectronicInvoice(c(), shopAccount(), alone, platform::quietWait);
    ASSERT_EQ(standalone.status, IssueResult::Status::Accepted);

    const struct {
        const char* what;
        const char* sql;
        int key;
    } writes[] = {
        {"slip delete of an accepted electronic invoice",
         "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?", covering.key},
        {"a release keeping the row",
         "UPDATE PANMAETOP SET TOP_SG_SEND_STATE = 'RELEASED', SAEGUM_PRINT = '0', "
         "TOP_SG_SERIALNUM = NULL WHERE PANMAE_TOP_COUNT = ?",
         standalone.key},
        {"period delete of a covered slip", "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?", 21},
        {"data reset of a paper invoice", "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?",
         paper.key},
        {"a covered slip's line", "DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?", 11},
        {"a card amount on the invoice row",
         "UPDATE PANMAETOP SET NCACHE = 5000 WHERE PANMAE_TOP_COUNT = ?", covering.key},
    };
    auto older = h.t.secondConnection();
    const QStringList before =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        for (const QString& mark :
             {QStringLiteral("1"), QString::number(slips::kInvoicePathRelease - 1)}) {
            SCOPED_TRACE(mark.toStdString());
            auto tr = older->begin();
            setOlderPath(*older, *tr, mark);
            EXPECT_FALSE(slips::invoicePathOpen(*older, *tr));
            expectToldToUpdate(
                [&] { older->execute(QString::fromUtf8(w.sql), {w.key}, tr.get()); });
            tr->rollback();
        }
        // Without a path mark it is any other writer's refusal.
        {
            auto tr = older->begin();
            try {
                older->execute(QString::fromUtf8(w.sql), {w.key}, tr.get());
                ADD_FAILURE() << "written";
            } catch (const db::HeldSlipError& e) {
                EXPECT_EQ(e.slipKey(), w.key);
            }
            tr->rollback();
        }
        // This release's path passes.
        auto tr = c().begin();
        {
            const slips::InvoicePath path(c(), *tr);
            EXPECT_TRUE(slips::invoicePathOpen(c(), *tr));
            EXPECT_NO_THROW(c().execute(QString::fromUtf8(w.sql), {w.key}, tr.get()));
        }
        tr->rollback();
    }
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);

    // The older program's claim draws its serial, "SENDING", with no mark of
    // a claim: refused before it marks a slip; a serial written otherwise
    // (an import, the upgrade's mending) is not a claim's.
    const QString draw = QStringLiteral(
        "INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, SG_DATE, SG_ACCEPTED, "
        "SG_STATE) VALUES ('V_OLD', 31, '2024-05-31', 0, ?)");
    for (const QString& mark :
         {QString(), QStringLiteral("1"), QString::number(slips::kInvoicePathRelease - 1)}) {
        auto tr = older->begin();
        if (!mark.isEmpty()) setOlderPath(*older, *tr, mark);
        expectToldToUpdate([&] { older->execute(draw, {SendState::Sending}, tr.get()); });
        tr->rollback();
    }
    {
        auto tr = older->begin();
        EXPECT_NO_THROW(older->execute(draw, {SendState::Released}, tr.get()));
        tr->rollback();
    }
    auto tr = c().begin();
    slips::markInvoiceClaim(c(), *tr);
    EXPECT_NO_THROW(c().execute(draw, {SendState::Sending}, tr.get()));
    tr->rollback();
}

// The previous release on an updated database issues nothing: its session
// carries no mark of this release (or an older one), and every write that
// issues, a new sales invoice row or a free slip put under an invoice's
// marks, is refused with the update message, whichever path writes it (its
// paper consolidation, paper batch, a slip's paper mark, both manual saves,
// a hand-filled paper invoice), also over slips a pending serial named, and
// nothing is written. Its other writes of the same slips pass, and this
// release's sessions issue as before.
TEST_F(OneRecord, AnOlderProgramIssuesNothingOnPaperNorByManualSave) {
    for (int g = 1; g <= 6; ++g) addGroup(c(), g, 10 * g + 1);
    // Group 5's slips named by a serial released without proof.
    releaseUnknownClaim(c(), unclearIssue(c(), electronicConsolidation(c(), 5, {51, 52})));

    PaperSalesInvoice hand = paperCovering(6, {}, QStringLiteral("수기"));
    hand.consolidated = false;
    const struct {
        const char* what;
        std::function<void(db::Connection&)> issue;
    } paths[] = {
        {"the paper consolidation",
         [](db::Connection& x) {
             savePaperSalesInvoice(x, paperConsolidation(x, 1, {11, 12}, QStringLiteral("사과")));
         }},
        {"the paper batch",
         [](db::Connection& x) {
             const std::optional<BatchRow> row = batchRowOf(x, false, 2);
             ASSERT_TRUE(row);
             savePaperBatchRow(x, batchRequest(false), *row, 0);
         }},
        {"a slip's paper mark", [](db::Connection& x) { markSlipAsPaperInvoice(x, 31, 0); }},
        {"the manual save of a slip",
         [](db::Connection& x) {
             saveElectronicManually(x, shopAccount(), filledFrom(x, electronic(4, false, 41)));
         }},
        {"the manual save of a consolidation over a pending serial's slips",
         [](db::Connection& x) {
             saveElectronicManually(x, shopAccount(), electronicConsolidation(x, 5, {51, 52}),
                                    true);
         }},
        {"a hand-filled paper invoice", [&](db::Connection& x) { savePaperSalesInvoice(x, hand); }},
    };
    // The same writes as the older program's own statements.
    const struct {
        const char* what;
        const char* sql;
    } writes[] = {
        {"a paper invoice row",
         "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, SAEGUM_CODE_GUBUN, "
         "SAEGUM_PRINT, PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY) VALUES (900, 1, 16, 16, '1', "
         "'2024-05-31', 20000, 2000, 22000)"},
        {"a manual save's row",
         "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, SAEGUM_CODE_GUBUN, "
         "SAEGUM_PRINT, TOP_SG_SERIALNUM, PANMAEDATE) VALUES (901, 1, 18, 18, '1', '수동저장', "
         "'2024-05-31')"},
        {"a consolidation's mark",
         "UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT = 900 WHERE "
         "PANMAE_TOP_COUNT = 11"},
        {"a slip's paper mark",
         "UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN = 16 WHERE PANMAE_TOP_COUNT "
         "= 31"},
        {"a slip's manual save",
         "UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN = 18, TOP_SG_SERIALNUM = "
         "'수동저장' WHERE PANMAE_TOP_COUNT = 51"},
    };
    auto older = h.t.secondConnection();
    // The program's writer writes what is due; that walk is not what an
    // older program is refused.
    test::writeEveryDueWalk(h.conn());
    const QStringList before =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    for (const QVariant& release : {QVariant(), QVariant(QStringLiteral("1")),
                                    QVariant(QString::number(slips::kInvoicePathRelease - 1))}) {
        SCOPED_TRACE(release.toString().toStdString());
        {
            auto session = older->begin();
            older->scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', '%1', ?) FROM "
                                         "RDB$DATABASE")
                              .arg(QLatin1String(slips::kReleaseVariable)),
                          {release}, session.get());
            session->commit();
        }
        for (const auto& p : paths) {
            SCOPED_TRACE(p.what);
            expectToldToUpdate([&] { p.issue(*older); });
        }
        for (const auto& w : writes) {
            SCOPED_TRACE(w.what);
            auto tr = older->begin();
            expectToldToUpdate([&] { older->execute(QString::fromUtf8(w.sql), {}, tr.get()); });
            tr->rollback();
        }
        // Its other writes of the same slips pass.
        auto tr = older->begin();
        EXPECT_NO_THROW(older->execute(
            QStringLiteral("UPDATE PANMAETOP SET TOPGITAN2 = 12000, GITANAME1 = 'x' WHERE "
                           "PANMAE_TOP_COUNT IN (11, 31, 51)"),
            {}, tr.get()));
        tr->rollback();
    }
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);

    // This release's session writes the same.
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        auto tr = c().begin();
        EXPECT_NO_THROW(c().execute(QString::fromUtf8(w.sql), {}, tr.get()));
        tr->rollback();
    }
    for (const auto& p : paths) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(refusalOf([&] { p.issue(c()); }), QString());
    }
    EXPECT_EQ(column(c(), 11, "SAEGUM_PRINT_INT").toInt() != 0, true);
    EXPECT_EQ(column(c(), 31, "SAEGUM_PRINT").toString(), "1");
    EXPECT_EQ(column(c(), 41, "TOP_SG_SERIALNUM").toString(), kManualSerial);
}
