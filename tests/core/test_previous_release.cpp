// Databases the releases that shipped made and signed in, with their
// card-excluded consolidated invoices and receivables
// (tests/core/data/releases: its README says how each was made), signed in
// by this release: each gets the schema a fresh database has and balances
// equal to a recount, the card rule holds on them, their administrator is
// told once of each invoice whose slips no longer give its total and of the
// card payments that make it differ, the releases before are refused on
// them from then on, and an update that failed part way is finished whole by
// the next run, its box telling only what held.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <optional>

#include "core/db/dberror.h"
#include "core/money/shownfigures.h"
#include "support/duewalks.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/slips/slips.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/steps.h"
#include "release_fixtures.h"
#include "support/balancerecount.h"
#include "support/testdb.h"
#include "test_upgrade_olddb.h"

using namespace vimbo;
using namespace vimbo::test::upgrade;
namespace up = vimbo::upgrade;

namespace {

// The release whose database most tests here start from (the lineage of
// main 76d7a7a): the own step's version its marks say, and which it refuses
// above.
constexpr int kPreviousRelease = 20;

void run(const QString& program, const QStringList& args) { runTool(program, args); }

struct Messages {
    QStringList list;
    Messages() {
        ui::setMessageHandler({[this](const QString& t, ui::Icon) { list << t; }, {}});
        ui::setCaptionedMessageHandler([this](const QString& t, const QString& caption, ui::Icon) {
            list << caption + ": " + t;
        });
    }
    ~Messages() {
        ui::setMessageHandler({});
        ui::setCaptionedMessageHandler({});
    }
    QStringList captioned(const QString& caption) const {
        QStringList out;
        for (const QString& m : list)
            if (m.startsWith(caption + QStringLiteral(": "))) out << m;
        return out;
    }
};

// A statement of the update made to fail, as a full disk or a broken file
// would: by the database's own triggers on what it writes, by the wait
// window the update shows before its first change, or by the file taking no
// more writes (FullDisk).
struct Failure {
    const char* name;
    QStringList make;    // statements that make it fail
    QStringList unmake;  // and that take it away
    bool waitWindow = false;
    std::optional<qint64> room;          // FullDisk's room
    std::optional<bool> committedFirst;  // a statement of the step committed before it
    const char* names = "";              // what the box names as failed
};

// While it lives the database file takes no write past its size and room (a
// negative room holds its last bytes too), as a disk with no room left: the
// engine meets an I/O error at the write. Every file this process writes is
// held alike, so it lives only around a sign-in.
class FullDisk {
  public:
    FullDisk(const QString& file, qint64 room) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit held = before_;
        held.rlim_cur = rlim_t(QFileInfo(file).size() + room);
        setrlimit(RLIMIT_FSIZE, &held);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &before_); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    rlimit before_{};
};

class PreviousRelease : public ::testing::Test {
  protected:
    void SetUp() override {
        path = copyOfRelease(kPreviousRelease, dir.path());
        up::setUnfinishedSlipCleanup([](db::Connection&) {});
        session().administrator = true;
        session().userName = QStringLiteral("관리자");
        session().workingDate = QStringLiteral("2024-06-10");
    }
    void TearDown() override {
        up::setUnfinishedSlipCleanup({});
        session().administrator = false;
    }
    db::Connection& c() {
        if (!conn) conn = attachTo(path);
        return *conn;
    }
    int ownStepMark() {
        return c()
            .scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'")
            .toInt();
    }
    up::UpgradeResult signIn() {
        const up::UpgradeResult a = up::runSignInRepairStepA(c());
        if (a != up::UpgradeResult::Continue) return a;
        const up::UpgradeResult r = up::runSignInUpgrade(c());
        c().clearStatementCache();
        return r;
    }
    int invoiceOf(int customer) {
        return c()
            .scalar(
                "SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                "JUNPU_GUBUN = 16",
                {customer})
            .toInt();
    }
    // The update on a fresh copy fails as the failure says; the release
    // before then writes; the next run finishes (test below).
    void failThenFinish(const Failure& f, const Structure& fresh);
    // What a write says when the database refuses it; empty when it is written.
    QString refusal(const QString& sql, const db::Params& params = {}) {
        try {
            c().execute(sql, params);
        } catch (const db::DbError& e) {
            return e.userMessage().isEmpty() ? QStringLiteral("?") : e.userMessage();
        }
        return {};
    }

    test::TestDb t;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<db::Connection> conn;
    Messages messages;
};

// A collection paid by card, as the collection dialog writes one.
const QString kCardCollection = QStringLiteral(
    "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, "
    "JUNPU_GUBUN_S, PANMAEDATE, IBGUM_PAY1, IBGUMPAY, NCACHE, SAEGUM_PRINT, SAEGUM_CODE_GUBUN, "
    "PANMAENAME, LOGIN_NAME) VALUES (?, ?, ?, 3, '수 금', ?, ?, ?, ?, '1', 18, '▒수금_카드', "
    "'관리자')");

}  // namespace

// The first sign-in of this release on the database: the schema of a fresh
// database, object by object (the fingerprint's items), and the marks the
// release before reads say the database is newer; the administrator is told
// once of the invoice the release before let a card payment in under.
TEST_F(PreviousRelease, ASignInBringsTheFreshSchemaAndLocksTheReleaseBeforeOut) {
    // As the release before left it: its own version, which it signs in on.
    ASSERT_EQ(ownStepMark(), kPreviousRelease);
    EXPECT_LT(kPreviousRelease, up::detail::kOwnStepVersion);
    EXPECT_TRUE(up::schemaChangesDue(c()));
    ASSERT_EQ(signIn(), up::UpgradeResult::Continue) << messages.list.join('\n').toStdString();

    const auto fresh = attachTo(freshDatabase(dir.path()), "fresh");
    const Structure got = structureOf(c()), want = structureOf(*fresh);
    const QStringList diff = differences(got, want);
    EXPECT_TRUE(diff.isEmpty()) << diff.join('\n').toStdString();
    EXPECT_EQ(structureText(got), structureText(want));
    for (const char* name : {"INVOICE_CARD_SLIP", "INVOICE_OLD_PROGRAM"})
        EXPECT_TRUE(got.exceptions.count(QLatin1String(name))) << name;
    EXPECT_TRUE(got.indexes.count(QStringLiteral("IDX_TOP_SG_CARDS_OFF_CUSTOMER")));

    // The release before refuses a database whose mark is above its own, and
    // no update of ours is left under way.
    EXPECT_GT(ownStepMark(), kPreviousRelease);
    EXPECT_EQ(c().scalar("SELECT COUNT(*) FROM MAX_TABLE_DB WHERE TABLE_NAME IN "
                         "('UPGRADE_OWN_FROM', 'UPGRADE_OWN_PAST')")
                  .toInt(),
              0);
    EXPECT_FALSE(up::schemaChangesDue(c()));
    // A session of the release before (its own release mark) issues nothing.
    std::unique_ptr<db::Transaction> tr = c().begin();
    c().scalar("SELECT RDB$SET_CONTEXT('USER_SESSION', 'VIMBO_RELEASE', ?) FROM RDB$DATABASE",
               {QString::number(kPreviousRelease)}, tr.get());
    QString olderSaid;
    try {
        c().execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
            "PANMAEDATE) VALUES (9001, 3, 16, '2024-06-10')",
            {}, tr.get());
    } catch (const db::DbError& e) {
        olderSaid = e.userMessage();
    }
    tr->rollback();
    EXPECT_EQ(olderSaid, QString::fromUtf8(db::kOldProgramExceptionText));
    c().scalar("SELECT RDB$SET_CONTEXT('USER_SESSION', 'VIMBO_RELEASE', ?) FROM RDB$DATABASE",
               {QString::number(up::detail::kOwnStepVersion)});

    // Customer 2's invoice stands over 17,000 while its slips now give
    // 14,000: named once; customer 1's still adds up.
    const QStringList boxes = messages.captioned(up::kAdministratorNoticeCaption);
    ASSERT_EQ(boxes.size(), 1) << messages.list.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("[ 카드결제 제외 세금계산서 확인 ]")));
    EXPECT_TRUE(boxes[0].contains(
        QStringLiteral("작성일자 2024-05-31, 종이 세금계산서, 공급받는자 거래처2: 계산서 합계 "
                       "17,000원, 지금 전표로는 14,000원 (판매 합계 22,000원에서 기간의 "
                       "카드결제 8,000원을 뺀 금액)")))
        << boxes[0].toStdString();
    // The card payment the administrator must find: its day, amount, what
    // became of it, customer and slip.
    EXPECT_TRUE(boxes[0].contains(QStringLiteral(
        "2024-05-20  카드결제 3,000원  카드결제 추가  (거래처2, 수 금 전표번호 26)")))
        << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("거래처1"))) << boxes[0].toStdString();
    // Both stay as they were, their card payments recorded.
    EXPECT_EQ(c().scalar("SELECT COUNT(*) FROM TOP_SG_CARDS_OFF WHERE SG_INVOICE IN (?, ?)",
                         {invoiceOf(1), invoiceOf(2)})
                  .toInt(),
              2);
    messages.list.clear();
    ASSERT_EQ(signIn(), up::UpgradeResult::Continue);
    EXPECT_TRUE(messages.captioned(up::kAdministratorNoticeCaption).isEmpty())
        << messages.list.join('\n').toStdString();
}

// The card rule on the database signed in: no card payment comes into a
// card-excluded invoice's customer and period, inserted or moved there by
// date; one outside the period, or another customer's, is the clerk's. The
// collection the invoice took off is held, and its refusal names the invoice
// as a card hold, before the sign-in (the release before's trigger, which
// names the slip alone) as after it.
TEST_F(PreviousRelease, TheCardRuleHoldsOnceSignedInAndItsRefusalsNameTheInvoice) {
    const struct {
        const char* name;
        bool delete_;
        const char* says;
    } holds[] = {{"삭제", true, "전표를 삭제하지 않았습니다"},
                 {"카드결제 금액", false, "카드결제 금액은 바꾸거나 지우지 않았습니다"}};
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "this release's trigger" : "the release before's trigger");
        if (signedIn) {
            ASSERT_EQ(signIn(), up::UpgradeResult::Continue);
        }
        for (const auto& h : holds) {
            SCOPED_TRACE(h.name);
            const QString said = h.delete_
                                     ? refusal("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 15")
                                     : refusal(
                                           "UPDATE PANMAETOP SET NCACHE = 3000, IBGUM_PAY1 = 3000, "
                                           "IBGUMPAY = 3000 WHERE PANMAE_TOP_COUNT = 15");
            EXPECT_TRUE(said.startsWith(QStringLiteral("[ 세금계산서 카드결제 전표 ]")))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("작성일자 2024-05-31"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromUtf8(h.says))) << said.toStdString();
        }
    }
    const struct {
        const char* name;
        int customer;
        QDate date;
        bool refused;
    } entries[] = {{"기간 안", 1, QDate(2024, 5, 20), true},
                   {"기간 밖", 1, QDate(2024, 6, 3), false},
                   {"계산서 없는 거래처", 3, QDate(2024, 5, 20), false}};
    int key = 700;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        ++key;
        const QString said =
            refusal(kCardCollection, {key, e.customer, e.customer, e.date, 3000, 3000, 3000});
        EXPECT_EQ(said.startsWith(QStringLiteral("[ 세금계산서 카드결제 전표 ]")), e.refused)
            << said.toStdString();
        EXPECT_EQ(
            c().scalar("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?", {key}).toInt(),
            e.refused ? 0 : 1);
    }
    // Moved in by date: the June collection of customer 1 into May.
    const QString moved =
        refusal("UPDATE PANMAETOP SET PANMAEDATE = '2024-05-21' WHERE PANMAE_TOP_COUNT = 702");
    EXPECT_TRUE(moved.startsWith(QStringLiteral("[ 세금계산서 카드결제 전표 ]")))
        << moved.toStdString();
}

// An update that cannot write (the database made read-only) says so first,
// and what to do; that nothing changed, but not that the release before can
// go on (it cannot save to a read-only file either); and what failed, in
// words where no statement failed. It promises no remaining work. The marks
// stay as the release before left them.
TEST_F(PreviousRelease, AnUpdateThatCannotWriteSaysSoFirstAndPromisesNoRelease) {
    run(QStringLiteral("gfix"), {QStringLiteral("-mode"), QStringLiteral("read_only"), path});
    EXPECT_EQ(signIn(), up::UpgradeResult::EndProgram);
    ASSERT_FALSE(messages.list.isEmpty());
    const QString box = messages.list.back();
    EXPECT_TRUE(box.startsWith(QStringLiteral("[자료구조 변경 오류]"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("\r\r\r"))) << box.toStdString();
    const qsizetype cause = box.indexOf(QStringLiteral("원인: 자료 파일(Data)이 읽기 전용"));
    const qsizetype todo = box.indexOf(QStringLiteral("할 일: 자료 파일의 읽기 전용을 풀고"));
    const qsizetype what = box.indexOf(QStringLiteral("실패한 작업: 업데이트 준비"));
    EXPECT_TRUE(cause > 0 && todo > cause && what > todo) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("자료는 업데이트 전 그대로입니다")))
        << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("계속 사용할 수 있습니다"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("남은 작업"))) << box.toStdString();
    EXPECT_EQ(ownStepMark(), kPreviousRelease);
}

namespace {

// Every customer's receivable as this release shows it, before any walk,
// and its stored balances after the program's writer wrote what is due,
// against a recount of its slips.
void expectBalancesRecounted(db::Connection& c) {
    const QString recount = QStringLiteral(
        "SELECT TRUNC(COALESCE(SUM(IIF(S.JUNPU_GUBUN BETWEEN 3 AND 6, COALESCE(S.MISUPAY, 0), "
        "0)), 0)) FROM PANMAETOP S WHERE S.GOGAEKCOUNT = ? AND S.JUNPU_GUBUN_S IN ('판 매', "
        "'구 매', '수 금', '지 불')");
    for (const db::Row& r : c.select("SELECT GOGAEKCOUNT FROM GOGAEK ORDER BY 1").rows) {
        const int customer = r[0].toInt();
        SCOPED_TRACE(customer);
        EXPECT_EQ(money::shownReceivable(c, customer), c.scalar(recount, {customer}).toDouble());
    }
    test::writeEveryDueWalk(c);
    for (const db::Row& r : c.select("SELECT GOGAEKCOUNT FROM GOGAEK ORDER BY 1").rows) {
        const int customer = r[0].toInt();
        SCOPED_TRACE(customer);
        EXPECT_FALSE(money::balanceDue(c, customer));
        test::expectRecount(c, customer, palletKeeping());
    }
}

int markOf(db::Connection& c, const char* name) {
    const db::QueryResult r = c.select("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?",
                                       {QString::fromLatin1(name)});
    return r.rows.empty() ? -1 : r.rows[0][0].toInt();
}

}  // namespace

// The database of every release that shipped, at its first sign-in by this
// release: the schema of a fresh database, object by object and by its
// fingerprint's text; this release's mark, which each release before
// refuses, and no update left under way; and, once what is due is walked,
// every customer's balances equal to a recount of its slips (the slips due
// and the places left when that release stopped included).
TEST(EarlierReleases, EachGetsAFreshSchemaAndBalancesEqualToARecount) {
    test::TestDb t;
    Messages messages;
    QTemporaryDir dir;
    const auto fresh = attachTo(freshDatabase(dir.path()), "fresh");
    const Structure want = structureOf(*fresh);
    up::setUnfinishedSlipCleanup([](db::Connection&) {});
    const std::map<int, QString> shipped = shippedReleases();
    ASSERT_GE(shipped.size(), 2u);
    for (const auto& [version, backup] : shipped) {
        SCOPED_TRACE(version);
        QTemporaryDir folder;
        auto c = attachTo(copyOfRelease(version, folder.path()));
        ASSERT_EQ(markOf(*c, "UPGRADE_OWN_STEP"), version);
        ASSERT_EQ(up::runSignInRepairStepA(*c), up::UpgradeResult::Continue);
        ASSERT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue)
            << messages.list.join('\n').toStdString();
        c->clearStatementCache();
        const Structure got = structureOf(*c);
        const QStringList diff = differences(got, want);
        EXPECT_TRUE(diff.isEmpty()) << diff.join('\n').toStdString();
        EXPECT_EQ(structureText(got), structureText(want));
        EXPECT_EQ(markOf(*c, "UPGRADE_OWN_STEP"), up::detail::kOwnStepVersion);
        EXPECT_GT(up::detail::kOwnStepVersion, version);
        for (const char* mark : {"UPGRADE_OWN_FROM", "UPGRADE_OWN_PAST", "UPGRADE_OWN_BEGUN"})
            EXPECT_EQ(markOf(*c, mark), -1) << mark;
        EXPECT_FALSE(up::schemaChangesDue(*c));
        expectBalancesRecounted(*c);
        c->detach();
    }
    up::setUnfinishedSlipCleanup({});
}

// The database the release of own step 21 made, where that release let a
// card collection of the invoiced period's last day after noon in (its
// period ended at the last day's midnight): the update names that invoice
// once, with the slips as they are and the collection the administrator
// must find; from then on such a card payment is refused like one of the
// same day at midnight, and one of the next day is the clerk's.
TEST(EarlierReleases, TheLastDaysCardPaymentThatReleaseLetInIsNamedAndRefusedFromThen) {
    test::TestDb t;
    Messages messages;
    QTemporaryDir dir;
    ASSERT_TRUE(shippedReleases().count(21));
    auto c = attachTo(copyOfRelease(21, dir.path()));
    up::setUnfinishedSlipCleanup([](db::Connection&) {});
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-06-10");
    ASSERT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue)
        << messages.list.join('\n').toStdString();
    c->clearStatementCache();
    const QStringList boxes = messages.captioned(up::kAdministratorNoticeCaption);
    ASSERT_EQ(boxes.size(), 1) << messages.list.join('\n').toStdString();
    for (const QString& part :
         {QStringLiteral("[ 카드결제 제외 세금계산서 확인 ]"),
          QStringLiteral("공급받는자 거래처1: 계산서 합계 17,000원, 지금 전표로는 14,500원 "
                         "(판매 합계 22,000원에서 기간의 카드결제 7,500원을 뺀 금액)"),
          QStringLiteral("2024-05-31 13:00  카드결제 2,500원  카드결제 추가  (거래처1, 수 금 "
                         "전표번호 16)")})
        EXPECT_TRUE(boxes[0].contains(part)) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("거래처2"))) << boxes[0].toStdString();
    messages.list.clear();
    ASSERT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
    EXPECT_TRUE(messages.captioned(up::kAdministratorNoticeCaption).isEmpty());

    // Customer 2's invoice stands over May with its card payments.
    const struct {
        const char* name;
        QDateTime at;
        bool refused;
    } entries[] = {{"마지막 날 0시", QDateTime(QDate(2024, 5, 31), QTime(0, 0)), true},
                   {"마지막 날 13시", QDateTime(QDate(2024, 5, 31), QTime(13, 0)), true},
                   {"마지막 날 23시 59분", QDateTime(QDate(2024, 5, 31), QTime(23, 59)), true},
                   {"다음 날 0시", QDateTime(QDate(2024, 6, 1), QTime(0, 0)), false}};
    int key = 800;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        QString said;
        try {
            c->execute(kCardCollection, {++key, 2, 2, e.at, 1000, 1000, 1000});
        } catch (const db::DbError& err) {
            said = err.userMessage();
        }
        EXPECT_EQ(said.startsWith(QStringLiteral("[ 세금계산서 카드결제 전표 ]")), e.refused)
            << said.toStdString();
    }
    up::setUnfinishedSlipCleanup({});
    session().administrator = false;
}

// What a failed run's box says and what held, what the release before then
// writes, and what the run that finishes tells: see the tests below.
void PreviousRelease::failThenFinish(const Failure& f, const Structure& fresh) {
    SCOPED_TRACE(f.name);
    conn.reset();
    path = copyOfRelease(kPreviousRelease, dir.path());
    for (const QString& sql : f.make)
        if (sql.startsWith(QLatin1String("UPDATE")))
            c().execute(sql);
        else
            c().executeDdl(sql);
    c().clearStatementCache();
    const Structure made = structureOf(c());
    messages.list.clear();
    const up::Progress failing = [&](const up::ProgressEvent& e) {
        if (f.waitWindow && e.kind == up::ProgressEvent::Kind::WaitShow)
            throw std::runtime_error("the wait window could not be made");
    };
    ASSERT_EQ(up::runSignInRepairStepA(c()), up::UpgradeResult::Continue);
    up::UpgradeResult result;
    {
        std::optional<FullDisk> full;
        if (f.room) full.emplace(path, *f.room);
        result = up::runSignInUpgrade(c(), failing);
    }
    c().clearStatementCache();
    bool entered = true;
    if (result == up::UpgradeResult::Continue) {
        // The disk had room enough for the whole update.
        ASSERT_TRUE(f.room.has_value()) << messages.list.join('\n').toStdString();
    } else {
        ASSERT_EQ(result, up::UpgradeResult::EndProgram);
        ASSERT_FALSE(messages.list.isEmpty());
        const QString box = messages.list.back();
        // The cause and what to do first, then what the data is, then what failed.
        const qsizetype cause = box.indexOf(QStringLiteral("\r\r원인: ")),
                        todo = box.indexOf(QStringLiteral("\r할 일: ")),
                        what = box.indexOf(QStringLiteral("\r\r실패한 작업: "));
        EXPECT_TRUE(box.startsWith(QStringLiteral("[자료구조 변경 오류]")) && cause > 0 &&
                    todo > cause && what > todo)
            << box.toStdString();
        if (f.room) {
            EXPECT_TRUE(box.contains(QStringLiteral("원인: 자료 파일(Data)에 쓰지 못했습니다.")))
                << box.toStdString();
        }
        EXPECT_TRUE(box.contains(QString::fromUtf8(f.names))) << box.toStdString();
        // Never a routine's whole text.
        EXPECT_LT(box.size(), 1500) << box.toStdString();
        const bool promised =
            box.contains(QStringLiteral("(바뀐 것이 없습니다)")) &&
            (box.contains(QStringLiteral("이전 버전의 프로그램으로 계속 사용할 수 있습니다")) ||
             f.room);
        const bool partly = markOf(c(), "UPGRADE_OWN_BEGUN") == 1;
        if (ownStepMark() != kPreviousRelease && f.room) {
            // The disk took not even the mark put back: the box says so.
            EXPECT_TRUE(box.contains(QStringLiteral("표시를 되돌리지 못해"))) << box.toStdString();
            EXPECT_FALSE(promised) << box.toStdString();
        } else {
            EXPECT_NE(promised, partly) << box.toStdString();
            EXPECT_EQ(box.contains(QStringLiteral("업데이트의 일부")), partly) << box.toStdString();
            if (f.committedFirst) {
                EXPECT_EQ(partly, *f.committedFirst) << box.toStdString();
            }
            // What the box promised held: the database is as the release left it.
            if (promised) {
                EXPECT_EQ(structureText(structureOf(c())), structureText(made));
            }
            EXPECT_EQ(ownStepMark(), kPreviousRelease);
            EXPECT_EQ(markOf(c(), "UPGRADE_OWN_FROM"), -1);
        }
        // The failed run kept no note for the administrator.
        EXPECT_EQ(c().scalar("SELECT COUNT(*) FROM UPGRADE_NOTES").toInt(), 0);

        // The release before writes a card collection into customer 1's
        // invoiced May, as its collection dialog writes one.
        const QString said =
            refusal(kCardCollection, {701, 1, 1, QDate(2024, 5, 27), 2500, 2500, 2500});
        entered = said.isEmpty();
        if (!entered) {
            EXPECT_TRUE(said.startsWith(QStringLiteral("[ 세금계산서 카드결제 전표 ]")))
                << said.toStdString();
        }

        for (const QString& sql : f.unmake) c().executeDdl(sql);
        if (!f.make.isEmpty()) c().executeDdl(QStringLiteral("DROP EXCEPTION TEST_FAILS"));
        c().clearStatementCache();
        messages.list.clear();
        ASSERT_EQ(signIn(), up::UpgradeResult::Continue) << messages.list.join('\n').toStdString();
    }
    EXPECT_EQ(ownStepMark(), up::detail::kOwnStepVersion);
    EXPECT_EQ(markOf(c(), "UPGRADE_OWN_BEGUN"), -1);
    // Named once, as the slips are now.
    const QStringList boxes = messages.captioned(up::kAdministratorNoticeCaption);
    ASSERT_EQ(boxes.size(), 1) << messages.list.join('\n').toStdString();
    EXPECT_EQ(boxes[0].count(QStringLiteral("공급받는자 거래처2")), 1) << boxes[0].toStdString();
    EXPECT_EQ(boxes[0].contains(QStringLiteral(
                  "공급받는자 거래처1: 계산서 합계 17,000원, 지금 전표로는 14,500원")),
              entered)
        << boxes[0].toStdString();
    EXPECT_EQ(boxes[0].contains(QStringLiteral(
                  "2024-05-27  카드결제 2,500원  카드결제 추가  (거래처1, 수 금 전표번호 701)")),
              entered)
        << boxes[0].toStdString();
    EXPECT_EQ(c().scalar("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 701").toInt(),
              entered ? 1 : 0);
    const QStringList diff = differences(structureOf(c()), fresh);
    EXPECT_TRUE(diff.isEmpty()) << diff.join('\n').toStdString();
    conn.reset();
}

namespace {

Structure freshStructure() {
    QTemporaryDir dir;
    auto f = attachTo(freshDatabase(dir.path()), "fresh");
    const Structure s = structureOf(*f);
    f->detach();
    return s;
}

}  // namespace

// An update on a database of the release before that fails at any of
// several statements: its box says the cause and what to do first, names
// the statement by its object and first line, and promises the release
// before only while no statement of the step has committed (then the schema
// is as the release left it); the mark that release refuses goes back, and
// the failed run keeps no note. The release before then writes a card
// collection into an invoiced May, refused only where the failed run's new
// card rule already stands. The run that then finishes names what the slips
// give at that time, once: the collection let in with its day and amount;
// and the database gets a fresh database's schema.
TEST_F(PreviousRelease, AnUpdateThatFailedPartWayIsFinishedWholeAndItsBoxToldOnlyWhatHeld) {
    const QString fail = QStringLiteral("CREATE EXCEPTION TEST_FAILS 'the test makes it fail'");
    const Failure failures[] = {
        {"업데이트의 첫 창", {}, {}, true, {}, false, "이 버전의 자료구조 변경"},
        {"세금계산서 규칙 트리거",
         {fail, QStringLiteral(
                    "CREATE TRIGGER TEST_FAILS_DDL ACTIVE BEFORE CREATE TRIGGER OR ALTER TRIGGER "
                    "POSITION 0 AS BEGIN IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') = "
                    "'PANMAETOP_INVOICE_GUARD') THEN EXCEPTION TEST_FAILS; END")},
         {QStringLiteral("DROP TRIGGER TEST_FAILS_DDL")},
         false,
         {},
         true,
         "트리거 PANMAETOP_INVOICE_GUARD (첫 줄: CREATE OR ALTER TRIGGER "
         "PANMAETOP_INVOICE_GUARD FOR PANMAETOP"},
        {"세금계산서 정리 뒤의 설정 자료",
         {fail,
          QStringLiteral("CREATE TRIGGER TEST_FAILS_T FOR LAN_CON1 BEFORE UPDATE AS BEGIN "
                         "IF (NEW.PM_GG_YN IS NOT DISTINCT FROM 0 AND OLD.PM_GG_YN IS "
                         "NULL) THEN EXCEPTION TEST_FAILS; END"),
          QStringLiteral("UPDATE LAN_CON1 SET PM_GG_YN = NULL")},
         {QStringLiteral("DROP TRIGGER TEST_FAILS_T")},
         false,
         {},
         true,
         "표 LAN_CON1의 자료 (첫 줄: Update LAN_CON1 Set PM_GG_YN"},
        {"업데이트를 마치는 기록",
         {fail, QStringLiteral("CREATE TRIGGER TEST_FAILS_T FOR UPGRADE_NOTES BEFORE INSERT AS "
                               "BEGIN EXCEPTION TEST_FAILS; END")},
         {QStringLiteral("DROP TRIGGER TEST_FAILS_T")},
         false,
         {},
         true,
         "표 UPGRADE_NOTES의 자료 (첫 줄: INSERT INTO UPGRADE_NOTES"},
    };
    const Structure fresh = freshStructure();
    for (const Failure& f : failures) failThenFinish(f, fresh);
}

// The same on a disk that fills up as the update writes: wherever the
// engine meets the full disk, the box says so first and what to do, tells
// only what held, and once there is room the next run finishes the update
// whole with notes true of the slips then.
TEST_F(PreviousRelease, AnUpdateOnAFullDiskSaysSoAndIsFinishedOnceThereIsRoom) {
    const Structure fresh = freshStructure();
    for (const qint64 room : {qint64(-512) * 1024, qint64(-1024) * 1024, qint64(-2048) * 1024}) {
        Failure f{"디스크 꽉 참", {}, {}, false, room, {}, ""};
        SCOPED_TRACE(room);
        failThenFinish(f, fresh);
    }
}
