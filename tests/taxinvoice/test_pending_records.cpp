// An electronic invoice released without proof stays pending until the
// service answers: every issue path asks before it sends the slips it named
// again, whichever way the record names them; the settles ask about at most
// fifty records each, those asked least recently first, so that every one
// comes round; a record the service has not known for a month is named once
// for checking at the service's site and asked no more, while its slips
// still ask.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QThread>
#include <functional>
#include <iterator>
#include <map>

#include "claim_fixture.h"
#include "support/duewalks.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/releasedrecord.h"
#include "customers/test_hub_fixture.h"
#include "support/whenmodal.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/slipinvoice.h"
#include "taxinvoice/windows/managementforms.h"
#include "taxinvoice/windows/pendingrecordsform.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using namespace vimbo::test::claims;
using vimbo::test::EdiStandIn;

namespace {

using S = IssueResult::Status;

class PendingRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        keysFrom(c());
        session().userName = QStringLiteral("관리자");
    }
    db::Connection& c() { return h.conn(); }

    // The serials of the state queries so far, in order.
    static QStringList askedSerials(const EdiStandIn& s) {
        QStringList out;
        for (const QJsonObject& o : s.journal())
            if (o.value(QStringLiteral("op")).toString() == QLatin1String("SmTaxState"))
                out << o.value(QStringLiteral("args")).toArray().at(0).toString();
        return out;
    }
    int sends(const EdiStandIn& s) { return int(s.ops().count(QStringLiteral("SmSendTax"))); }
    // As if the service had not known the serial since days ago.
    void unknownFor(const QString& serial, int days) {
        c().execute(QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_UNKNOWN_FROM = "
                                   "CURRENT_TIMESTAMP - %1 WHERE SG_SERIALNUM = ?")
                        .arg(days),
                    {serial});
    }

    test::HubDb h;
    test::MessageRecorder rec;
};

// Each issue path meets the released invoice that named its slips: a slip's
// own issue, the consolidation and the electronic batch ask "[재발행 확인]"
// naming the pending serial and that the service may still say it holds it,
// and send nothing until the question is answered yes. A record that only
// its row's history ties to the slips (kept by an earlier release without
// the slips it named) asks alike; one the service refused asks nothing.
TEST_F(PendingRecords, EachIssuePathAsksBeforeSendingSlipsAPendingSerialNamed) {
    for (int g = 1; g <= 5; ++g) addGroup(c(), g, 10 * g);
    const IssueResult own = unclearIssue(c(), filledFrom(c(), electronic(1, false, 10)));
    IssueResult consolidatedBefore[5];
    for (int g = 2; g <= 5; ++g)
        consolidatedBefore[g - 1] =
            unclearIssue(c(), electronicConsolidation(c(), g, {10 * g, 10 * g + 1}));
    releaseUnknownClaim(c(), own);
    for (int g = 2; g <= 5; ++g) releaseUnknownClaim(c(), consolidatedBefore[g - 1]);
    // Group 4's record as an earlier release kept it: its row's history alone
    // names the slips.
    c().execute(QStringLiteral("DELETE FROM TOP_SG_SERIAL_SLIP WHERE SG_SERIALNUM = ?"),
                {consolidatedBefore[3].serial});
    // The service refused group 5's: asked no more, it names nothing.
    for (const OpenClaim& o : releasedClaimsToAsk(c())) {
        if (o.serial == consolidatedBefore[4].serial) {
            EXPECT_EQ(recordState(c(), o, QStringLiteral("E001")), Settled::Gone);
        }
    }

    EdiStandIn service;
    ASSERT_TRUE(service.started());
    struct Asked {
        bool ask = false;
        bool sent = false;
        QString message, caption;
    };
    const struct {
        const char* path;
        QString pending;  // the serial the question names; empty: none
        std::function<Asked(bool confirmed)> issue;
    } paths[] = {
        {"the slip's own issue", own.serial,
         [&](bool confirmed) {
             ElectronicInvoice in = filledFrom(c(), electronic(1, false, 10));
             const IssueResult r =
                 issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait, confirmed);
             return Asked{r.status == S::AskFirst, r.status == S::Accepted, r.message, r.caption};
         }},
        {"the consolidation", consolidatedBefore[1].serial,
         [&](bool confirmed) {
             ElectronicInvoice in = electronicFrom(consolidated(c(), 2, true), 2);
             const IssueResult r =
                 issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait, confirmed);
             return Asked{r.status == S::AskFirst, r.status == S::Accepted, r.message, r.caption};
         }},
        {"the electronic batch", consolidatedBefore[2].serial,
         [&](bool confirmed) {
             const std::optional<BatchRow> row = batchRowOf(c(), true, 3);
             EXPECT_TRUE(row);
             if (!row) return Asked{};
             const BatchSend r = sendBatchRow(c(), shopAccount(), batchRequest(true), *row, false,
                                              platform::quietWait,
                                              QDeadlineTimer(platform::kAgentCeilingMs), confirmed);
             return Asked{r.status == BatchSend::Status::AskFirst,
                          r.status == BatchSend::Status::Accepted, r.message, r.caption};
         }},
        {"the consolidation, named by history alone", consolidatedBefore[3].serial,
         [&](bool confirmed) {
             ElectronicInvoice in = electronicFrom(consolidated(c(), 4, true), 4);
             const IssueResult r =
                 issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait, confirmed);
             return Asked{r.status == S::AskFirst, r.status == S::Accepted, r.message, r.caption};
         }},
        {"the consolidation of a refused record", QString(),
         [&](bool confirmed) {
             ElectronicInvoice in = electronicFrom(consolidated(c(), 5, true), 5);
             const IssueResult r =
                 issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait, confirmed);
             return Asked{r.status == S::AskFirst, r.status == S::Accepted, r.message, r.caption};
         }},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        const int sent = sends(service);
        const Asked first = p.issue(false);
        if (p.pending.isEmpty()) {
            EXPECT_FALSE(first.ask) << first.message.toStdString();
            EXPECT_TRUE(first.sent) << first.message.toStdString();
            continue;
        }
        ASSERT_TRUE(first.ask) << first.message.toStdString();
        EXPECT_EQ(first.caption, kEarlierCaption);
        for (const QString& part :
             {QStringLiteral("[재발행 확인]"), p.pending, QStringLiteral("발행 요청을 취소한"),
              QStringLiteral("나중에 그 계산서를 받았다고 답할 수 있습니다"),
              QStringLiteral("그래도 새 전자세금계산서를 발행하시겠습니까?")})
            EXPECT_TRUE(first.message.contains(part)) << first.message.toStdString();
        EXPECT_EQ(sends(service), sent);
        const Asked yes = p.issue(true);
        EXPECT_TRUE(yes.sent) << yes.message.toStdString();
        EXPECT_EQ(sends(service), sent + 1);
    }
}

// The paper paths and both manual saves ask as the electronic ones do before
// they cover slips an earlier electronic invoice named, pending (released
// without proof) or accepted (taken back since): "[재발행 확인]" naming it,
// for paper asking for a new 세금계산서; asked, nothing is written, and
// only the confirmed save (the clerk's yes) writes. Slips no earlier invoice
// named are written at once.
TEST_F(PendingRecords, EachPaperAndManualPathAsksBeforeCoveringSlipsAnEarlierInvoiceNamed) {
    enum class Earlier { Pending, Accepted, None };
    struct Done {
        bool asked = false, written = false;
        QString message, caption;
    };
    const struct {
        const char* path;
        bool paper;
        std::function<Done(int customer, bool confirmed)> issue;
    } paths[] = {
        {"the paper consolidation", true,
         [&](int g, bool confirmed) {
             const SavedInvoice r =
                 savePaperSalesInvoice(c(), paperFrom(consolidated(c(), g, false), g), confirmed);
             return Done{r.status == SavedInvoice::Status::AskFirst,
                         r.status == SavedInvoice::Status::Saved, r.message, r.caption};
         }},
        {"the paper batch", true,
         [&](int g, bool confirmed) {
             const std::optional<BatchRow> row = batchRowOf(c(), false, g);
             EXPECT_TRUE(row);
             if (!row) return Done{};
             const BatchSaved r = savePaperBatchRow(c(), batchRequest(false), *row, 0, confirmed);
             return Done{!r.askFirst.isEmpty(), r.askFirst.isEmpty() && r.refusal.isEmpty(),
                         r.askFirst.isEmpty() ? r.refusal : r.askFirst,
                         r.askFirst.isEmpty() ? QString() : kEarlierCaption};
         }},
        {"a slip's paper mark", true,
         [&](int g, bool confirmed) {
             const SlipMark r = markSlipAsPaperInvoice(c(), 10 * g, 0, confirmed);
             return Done{r.askFirst, r.marked, r.refusal, r.caption};
         }},
        {"the manual save of a slip", false,
         [&](int g, bool confirmed) {
             const Recorded r = saveElectronicManually(
                 c(), shopAccount(), filledFrom(c(), electronic(g, false, 10 * g)), confirmed);
             return Done{r.askFirst, r.recorded, r.refusal, r.caption};
         }},
        {"the manual save of a consolidation", false,
         [&](int g, bool confirmed) {
             const Recorded r = saveElectronicManually(
                 c(), shopAccount(), electronicFrom(consolidated(c(), g, true), g), confirmed);
             return Done{r.askFirst, r.recorded, r.refusal, r.caption};
         }},
    };
    constexpr int kPaths = int(std::size(paths));
    const Earlier states[] = {Earlier::Pending, Earlier::Accepted, Earlier::None};
    // One customer per path and earlier invoice, its two slips 10g and 10g+1.
    const auto group = [](int path, int state) { return 1 + path * 3 + state; };
    for (int p = 0; p < kPaths; ++p)
        for (int s = 0; s < 3; ++s) addGroup(c(), group(p, s), 10 * group(p, s));
    std::map<int, QString> serials;  // by customer
    for (int p = 0; p < kPaths; ++p) {
        const int g = group(p, 0);
        const IssueResult r =
            unclearIssue(c(), electronicConsolidation(c(), g, {10 * g, 10 * g + 1}));
        releaseUnknownClaim(c(), r);
        serials[g] = r.serial;
    }
    EdiStandIn service;
    ASSERT_TRUE(service.started());
    for (int p = 0; p < kPaths; ++p) {
        const int g = group(p, 1);
        ElectronicInvoice in = electronicConsolidation(c(), g, {10 * g, 10 * g + 1});
        const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        ASSERT_EQ(r.status, S::Accepted) << r.message.toStdString();
        ASSERT_TRUE(takeBackInvoice(c(), r.key, TakeBackButton::ElectronicPage).done);
        serials[g] = r.serial;
    }

    const int sent = sends(service);
    for (int p = 0; p < kPaths; ++p) {
        SCOPED_TRACE(paths[p].path);
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(s);
            const int g = group(p, s);
            // The program's writer writes what is due; that walk is not the
            // write asked about.
            test::writeEveryDueWalk(c());
            const QStringList before =
                h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
            const Done first = paths[p].issue(g, false);
            if (states[s] == Earlier::None) {
                EXPECT_FALSE(first.asked) << first.message.toStdString();
                EXPECT_TRUE(first.written) << first.message.toStdString();
                continue;
            }
            // Asked: the clerk's no leaves everything as it was.
            ASSERT_TRUE(first.asked) << first.message.toStdString();
            EXPECT_FALSE(first.written);
            EXPECT_EQ(first.caption, kEarlierCaption);
            EXPECT_TRUE(first.message.startsWith(QStringLiteral("[재발행 확인]")));
            EXPECT_TRUE(first.message.contains(serials[g])) << first.message.toStdString();
            EXPECT_TRUE(first.message.contains(states[s] == Earlier::Pending
                                                   ? QStringLiteral("발행 요청을 취소한")
                                                   : QStringLiteral("발행된 적이 있습니다")))
                << first.message.toStdString();
            EXPECT_TRUE(first.message.endsWith(
                paths[p].paper ? QStringLiteral("그래도 새 세금계산서를 발행하시겠습니까?")
                               : QStringLiteral("그래도 새 전자세금계산서를 발행하시겠습니까?")))
                << first.message.toStdString();
            // In the words of what it would issue.
            if (states[s] == Earlier::Pending) {
                EXPECT_TRUE(first.message.contains(
                    paths[p].paper ? QStringLiteral("전자세금계산서와 종이 세금계산서가 함께")
                                   : QStringLiteral("전자세금계산서가 두 번 발행된")))
                    << first.message.toStdString();
            }
            EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")),
                      before);
            EXPECT_EQ(column(c(), 10 * g, "SAEGUM_PRINT").toString(), "0");
            // The clerk's yes writes.
            const Done yes = paths[p].issue(g, true);
            EXPECT_TRUE(yes.written) << yes.message.toStdString();
            EXPECT_NE(column(c(), 10 * g, "SAEGUM_PRINT").toString(), "0");
        }
    }
    // None of them sends anything.
    EXPECT_EQ(sends(service), sent);
}

// Two hundred records the service does not know: each settle asks about fifty
// of them beside the open claim, those never asked or asked longest ago
// first, so four settles reach every one and the fifth begins again with the
// first fifty. Counted by the service's journal, not by time.
TEST_F(PendingRecords, ASettleAsksFiftyRecordsTheLeastRecentlyAskedFirst) {
    addGroup(c(), 1, 10);
    const IssueResult open = unclearIssue(c(), electronicConsolidation(c(), 1, {10, 11}));
    constexpr int kRecords = 200;
    {
        // Records as releases keep them, released one minute apart since
        // yesterday, the newest last.
        const QDateTime since =
            c().scalar(QStringLiteral("SELECT CURRENT_TIMESTAMP - 1 FROM RDB$DATABASE"))
                .toDateTime();
        auto tr = c().begin();
        for (int i = 0; i < kRecords; ++i) {
            const QString serial = QStringLiteral("V_PENDING_%1").arg(i, 3, 10, QLatin1Char('0'));
            c().execute(QStringLiteral("INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, "
                                       "SG_DATE, SG_ACCEPTED, SG_OWN_NO, SG_BUYER_NO, SG_STATE) "
                                       "VALUES (?, ?, '2024-04-30', 0, '2148612345', "
                                       "'1234567890', 'RELEASED')"),
                        {serial, 9000 + i}, tr.get());
            c().execute(QStringLiteral("INSERT INTO TOP_SG_RELEASED (SG_SERIALNUM, SG_TOP_COUNT, "
                                       "SG_OWN_ROW, SG_GOGAEKCOUNT, SG_DATE, SG_TOTAL, SG_ROW, "
                                       "SG_RELEASED_AT) VALUES (?, ?, 1, 1, '2024-04-30', 22000, "
                                       "'[]', ?)"),
                        {serial, 9000 + i, since.addSecs(60 * i)}, tr.get());
        }
        tr->commit();
    }
    EdiStandIn service;
    ASSERT_TRUE(service.started());
    QSet<QString> reached;
    QStringList firstRound;
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        const qsizetype before = askedSerials(service).size();
        const SettleResult r = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
        const QStringList asked = askedSerials(service).mid(before);
        // The open claim, then fifty records.
        ASSERT_EQ(asked.size(), 1 + slips::kReleasedAskedPerSettle);
        EXPECT_EQ(asked.front(), open.serial);
        EXPECT_EQ(r.stillAsked, slips::kReleasedAskedPerSettle);
        EXPECT_EQ(r.left, 1);
        const QStringList records = asked.mid(1);
        if (round == 1) {
            firstRound = records;
            // Never asked: in the order released.
            EXPECT_EQ(records.front(), QStringLiteral("V_PENDING_000"));
        }
        if (round <= 4) {
            for (const QString& s : records) EXPECT_FALSE(reached.contains(s)) << s.toStdString();
            reached.unite(QSet<QString>(records.begin(), records.end()));
        } else {
            // Every record reached; the longest asked come round again.
            EXPECT_EQ(reached.size(), kRecords);
            EXPECT_EQ(QSet<QString>(records.begin(), records.end()),
                      QSet<QString>(firstRound.begin(), firstRound.end()));
        }
    }
    EXPECT_EQ(scalarInt(c(), QStringLiteral("SELECT COUNT(*) FROM TOP_SG_RELEASED WHERE "
                                            "SG_ASKED_AT IS NOT NULL AND SG_UNKNOWN_FROM IS NOT "
                                            "NULL AND SG_AGED_AT IS NULL AND SG_ANSWER IS NULL")),
              kRecords);
}

// A record the service has not known for a month: the settle that finds it
// so names it once, with its serial and buyer, for checking at the service's
// site, and no settle asks about it again; with nothing else to ask the
// management window starts no round. Its slips still ask before they are
// sent again, saying it is asked no more.
TEST_F(PendingRecords, ARecordUnknownForAMonthIsNamedOnceAndAskedNoMore) {
    addGroup(c(), 1, 10);
    addGroup(c(), 2, 20);
    const IssueResult aging = unclearIssue(c(), electronicConsolidation(c(), 1, {10, 11}));
    const IssueResult young = unclearIssue(c(), filledFrom(c(), electronic(2, false, 20)));
    releaseUnknownClaim(c(), aging);
    releaseUnknownClaim(c(), young);

    EdiStandIn service;
    ASSERT_TRUE(service.started());
    // Asked, not known: both still asked.
    SettleResult r = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
    EXPECT_TRUE(r.stoppedAsking.empty());
    EXPECT_EQ(r.stillAsked, 2);

    unknownFor(aging.serial, slips::kStopAskingDays - 1);
    r = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
    EXPECT_TRUE(r.stoppedAsking.empty()) << "not yet a month";

    unknownFor(aging.serial, slips::kStopAskingDays + 1);
    r = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
    ASSERT_EQ(r.stoppedAsking.size(), 1u);
    EXPECT_EQ(r.stoppedAsking[0].serial, aging.serial);
    EXPECT_EQ(r.stoppedAsking[0].buyer, QStringLiteral("거래처1"));
    EXPECT_EQ(r.stillAsked, 1);
    const QString said = settleMessage(r);
    for (const QString& part : {aging.serial, QStringLiteral("거래처1"),
                                QStringLiteral("Web전송조회"), QStringLiteral("더 묻지 않습니다")})
        EXPECT_TRUE(said.contains(part)) << said.toStdString();

    // Named once; asked no more.
    const qsizetype before = askedSerials(service).size();
    r = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
    EXPECT_TRUE(r.stoppedAsking.empty());
    EXPECT_FALSE(settleMessage(r).contains(aging.serial));
    EXPECT_EQ(askedSerials(service).mid(before), QStringList{young.serial});

    // The other answered: nothing left to ask, no round begins.
    for (const OpenClaim& o : releasedClaimsToAsk(c())) {
        EXPECT_EQ(recordState(c(), o, QStringLiteral("E001")), Settled::Gone);
    }
    SettleRun run(c(), shopAccount());
    EXPECT_EQ(run.total(), 0);
    EXPECT_FALSE(run.start(QDeadlineTimer(platform::kAgentCeilingMs)));

    // Its slips still ask, saying so.
    const int sent = sends(service);
    ElectronicInvoice in = electronicFrom(consolidated(c(), 1, true), 1);
    const IssueResult ask = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
    ASSERT_EQ(ask.status, S::AskFirst);
    EXPECT_TRUE(ask.message.contains(aging.serial)) << ask.message.toStdString();
    EXPECT_TRUE(ask.message.contains(QStringLiteral("더 이상 묻지 않는")))
        << ask.message.toStdString();
    EXPECT_EQ(sends(service), sent);
}

// Opened, "전자세금계산관리" asks in the background and names a record it
// stopped asking about in a box of its own, once; opened again with nothing
// else to ask, it starts no round and says nothing.
TEST_F(PendingRecords, TheManagementWindowNamesARecordItStopsAskingOnce) {
    addGroup(c(), 1, 10);
    const IssueResult aging = unclearIssue(c(), electronicConsolidation(c(), 1, {10, 11}));
    releaseUnknownClaim(c(), aging);
    unknownFor(aging.serial, slips::kStopAskingDays + 1);
    const Account a = shopAccount();
    settings::setSysUser(QStringLiteral("SAUPNO"), a.supplier.saupno);
    settings::setSysUser(QStringLiteral("JJ_ID"), a.supplier.id);
    settings::setSysUser(QStringLiteral("JJ_PASS"), a.password);
    settings::setSysUser(QStringLiteral("JJ_EMAIL"), a.supplier.email);
    EdiStandIn service;
    ASSERT_TRUE(service.started());
    const auto open = [] {
        auto w = std::make_unique<TMain_SaeGum_JJ_Form>(
            nullptr, QVariantMap{{QStringLiteral("workingDate"), QDate(2024, 5, 31)}});
        w->show();
        return w;
    };
    {
        auto w = open();
        QDeadlineTimer limit(20000);
        while ((w->settling() || rec.messages.isEmpty()) && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        ASSERT_EQ(rec.messages.size(), 1);
        for (const QString& part :
             {aging.serial, QStringLiteral("거래처1"), QStringLiteral("Web전송조회")})
            EXPECT_TRUE(rec.messages[0].contains(part)) << rec.messages[0].toStdString();
    }
    rec.messages.clear();
    const qsizetype asked = askedSerials(service).size();
    auto w = open();
    EXPECT_FALSE(w->settling());
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
    EXPECT_EQ(askedSerials(service).size(), asked);
}

// Every answer that is neither an acceptance nor a refusal ages as "unknown"
// does: a record the service answers "E500", or answers with no code, for a
// month is named once and asked no more, as one it does not know. The box
// names how many, the first few and where the list of them all is, not fifty
// lines.
TEST_F(PendingRecords, EveryAnswerThatIsNotDefiniteAgesAsUnknownDoes) {
    const struct {
        const char* answer;
        bool ages;
    } cases[] = {{"E404", true}, {"E500", true}, {"E999", true}, {"", true}};
    int g = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.answer);
        addGroup(c(), g, 10 * g);
        const IssueResult r = unclearIssue(c(), filledFrom(c(), electronic(g, false, 10 * g)));
        releaseUnknownClaim(c(), r);
        EdiStandIn service({{"stateAnswer", QString::fromLatin1(k.answer)}});
        ASSERT_TRUE(service.started());
        SettleResult s = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
        EXPECT_EQ(s.stillAsked, 1);
        EXPECT_TRUE(s.stoppedAsking.empty());
        // As if the answers had come for a month.
        unknownFor(r.serial, slips::kStopAskingDays + 1);
        s = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
        ASSERT_EQ(s.stoppedAsking.size(), k.ages ? 1u : 0u);
        EXPECT_EQ(s.stillAsked, k.ages ? 0 : 1);
        const qsizetype before = askedSerials(service).size();
        settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
        EXPECT_EQ(askedSerials(service).mid(before).contains(r.serial), !k.ages);
        // Nothing left asked for the next case.
        for (const OpenClaim& o : releasedClaimsToAsk(c())) {
            EXPECT_EQ(recordState(c(), o, QStringLiteral("E001")), Settled::Gone);
        }
        ++g;
    }

    std::vector<slips::StoppedAsking> many;
    for (int i = 1; i <= 8; ++i)
        many.push_back({QStringLiteral("V_AGED_%1").arg(i), QStringLiteral("거래처%1").arg(i),
                        QDate(2024, 4, i), 11000});
    const QString box = stoppedAskingText(many);
    for (const QString& part : {QStringLiteral("8건"), QStringLiteral("V_AGED_1,"),
                                QStringLiteral("V_AGED_5,"), QStringLiteral("외 3건"),
                                QStringLiteral("[취소요청 내역]"), QStringLiteral("Web전송조회")})
        EXPECT_TRUE(box.contains(part)) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("V_AGED_6"))) << box.toStdString();
    EXPECT_LE(box.count(QLatin1Char('\r')), 10);
}

// "취소요청 내역" lists every record still waiting with until when it is
// asked; the administrator ends the wait for the chosen one after a question:
// kept, asked no more, named. Anyone else sees the list and cannot end it;
// a record no longer asked has no wait to end.
TEST_F(PendingRecords, TheAdministratorEndsTheWaitForANamedRecord) {
    addGroup(c(), 1, 10);
    const IssueResult r = unclearIssue(c(), electronicConsolidation(c(), 1, {10, 11}));
    releaseUnknownClaim(c(), r);
    // The first answer that was not definite came on May 1st.
    c().execute(QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_UNKNOWN_FROM = '2024-05-01 10:00' "
                               "WHERE SG_SERIALNUM = ?"),
                {r.serial});
    auto w = std::make_unique<TMain_SaeGum_JJ_Form>(
        nullptr, QVariantMap{{QStringLiteral("workingDate"), QDate(2024, 5, 31)}});
    w->show();
    ASSERT_TRUE(w->btPendingRecords && w->btPendingRecords->isVisible());
    // Shown with its form open: the list, its state, and the button as the user's rights allow.
    const auto withList = [&](const std::function<void(PendingRecordsForm&)>& act) {
        bool shown = false;
        test::WhenModal look([&](QWidget* m) {
            if (auto* f = qobject_cast<PendingRecordsForm*>(m)) {
                shown = true;
                act(*f);
            }
            m->close();
        });
        w->btPendingRecords->click();
        EXPECT_TRUE(shown);
    };
    const auto cell = [](PendingRecordsForm& f, int column) {
        return f.grid->model()->index(0, column).data().toString();
    };

    session().administrator = false;
    withList([&](PendingRecordsForm& f) {
        EXPECT_EQ(f.count->text(), QStringLiteral("1 건"));
        EXPECT_EQ(cell(f, 0), r.serial);
        EXPECT_EQ(cell(f, 1), QStringLiteral("거래처1"));
        EXPECT_EQ(cell(f, 5), QStringLiteral("확인 중 (2024-06-02부터 묻지 않음)"));
        EXPECT_FALSE(f.btEndWait->isEnabled());
    });
    EXPECT_EQ(endWaitByAdministrator(c(), r.serial).message.left(8),
              QStringLiteral("[ 권한없음 ]"));

    session().administrator = true;
    rec.messages.clear();
    rec.answer = false;
    withList([&](PendingRecordsForm& f) {
        ASSERT_TRUE(f.btEndWait->isEnabled());
        f.btEndWait->click();  // "no": nothing changes
        EXPECT_EQ(cell(f, 5), QStringLiteral("확인 중 (2024-06-02부터 묻지 않음)"));
    });
    EXPECT_EQ(releasedClaimsToAsk(c()).size(), 1u);
    rec.answer = true;
    rec.messages.clear();
    withList([&](PendingRecordsForm& f) {
        f.btEndWait->click();
        EXPECT_EQ(cell(f, 5), QStringLiteral("더 묻지 않음"));
        EXPECT_FALSE(f.btEndWait->isEnabled());
    });
    // The question and the box both name it.
    ASSERT_EQ(rec.messages.size(), 2) << rec.messages.join('|').toStdString();
    for (const QString& m : rec.messages) {
        EXPECT_TRUE(m.contains(r.serial)) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("거래처1"))) << m.toStdString();
    }
    EXPECT_TRUE(rec.messages[1].startsWith(QStringLiteral("[ 확인 종료 ]")));
    // Kept, unanswered, asked no more; a second end finds no wait.
    EXPECT_TRUE(releasedClaimsToAsk(c()).empty());
    EXPECT_EQ(scalarInt(c(),
                        QStringLiteral("SELECT COUNT(*) FROM TOP_SG_RELEASED WHERE "
                                       "SG_SERIALNUM = ? AND SG_ANSWER IS NULL AND "
                                       "SG_AGED_AT IS NOT NULL"),
                        {r.serial}),
              1);
    const EndedWait again = endWaitByAdministrator(c(), r.serial);
    EXPECT_FALSE(again.ended);
    EXPECT_TRUE(again.message.startsWith(QStringLiteral("[ 확인 종료 불가 ]")));
    // Its slips still ask, calling it ended by the administrator, not unknown for long.
    const SavedInvoice ask = savePaperSalesInvoice(c(), paperFrom(consolidated(c(), 1, false), 1));
    ASSERT_EQ(ask.status, SavedInvoice::Status::AskFirst);
    EXPECT_TRUE(ask.message.contains(QStringLiteral("관리자가 [취소요청 내역]에서 확인을 끝내어")))
        << ask.message.toStdString();
    EXPECT_FALSE(ask.message.contains(QStringLiteral("한 달 넘게"))) << ask.message.toStdString();
    session().administrator = false;
}

// An empty code is an answer that tells nothing, as "E404" is: the
// administrator's "자료삭제" of a claim answered so asks, naming it, instead
// of refusing for want of an answer; left to the settles, the claim is
// released once such answers span the time any unknown serial is given,
// and then comes to "취소요청 내역", where its wait can end.
TEST_F(PendingRecords, AnEmptyAnswerAgesAClaimLikeAnyAnswerThatTellsNothing) {
    session().administrator = true;
    addGroup(c(), 1, 10);
    addGroup(c(), 2, 20);
    const IssueResult asked = unclearIssue(c(), electronicConsolidation(c(), 1, {10, 11}));
    const IssueResult left = unclearIssue(c(), electronicConsolidation(c(), 2, {20, 21}));
    for (const IssueResult& r : {asked, left})
        c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CEILING = SG_CEILING - 0.0077 "
                                   "WHERE SG_SERIALNUM = ?"),
                    {r.serial});
    {
        EdiStandIn empty({{"stateAnswer", ""}});
        ASSERT_TRUE(empty.started());
        const ReleaseCheck check = checkRelease(c(), shopAccount(), asked.key, platform::quietWait);
        EXPECT_EQ(check.status, ReleaseCheck::Status::Ask) << check.message.toStdString();
        EXPECT_TRUE(check.message.contains(QStringLiteral("상태코드 없음 (빈 답)")))
            << check.message.toStdString();
    }
    std::optional<OpenClaim> claim;
    for (const OpenClaim& o : openClaims(c(), 0))
        if (o.serial == left.serial) claim = o;
    ASSERT_TRUE(claim);
    EXPECT_EQ(recordState(c(), *claim, QString(), 0), Settled::Open);
    EXPECT_EQ(recordState(c(), *claim, QString(), 0), Settled::Released);
    bool listed = false;
    for (const slips::PendingRecord& p : slips::pendingRecords(c()))
        listed = listed || (p.named.serial == left.serial && p.asked);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(endWaitByAdministrator(c(), left.serial).ended);
    session().administrator = false;
}

}  // namespace
