// A database the release before made and signed in, with its card-excluded
// consolidated invoices (tests/core/data/previous_release: its README says
// how it was made), signed in by this release: it gets the schema a fresh
// database has, the card rule holds on it, its administrator is told once of
// the invoice whose slips no longer give its total, and the release before
// is refused on it from then on.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/db/dberror.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/steps.h"
#include "support/testdb.h"
#include "test_upgrade_olddb.h"

using namespace vimbo;
using namespace vimbo::test::upgrade;
namespace up = vimbo::upgrade;

namespace {

// The release before: the own step's version its marks say, and which it
// refuses above.
constexpr int kPreviousRelease = 20;

void run(const QString& program, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAll().toStdString();
}

// The fixture restored once per test program; each test gets a copy.
QString restoredOnce() {
    static QTemporaryDir dir;
    static const QString path = [] {
        prepareFirebirdEnvironment();
        const QString backup = dir.path() + QStringLiteral("/PREVIOUS.FBK");
        const QByteArray packed = QByteArrayLiteral(VIMBO_SOURCE_DIR
                                                    "/tests/core/data/previous_release/"
                                                    "previous_release.fbk.gz");
        gzFile in = gzopen(packed.constData(), "rb");
        EXPECT_NE(in, nullptr) << packed.constData();
        QFile out(backup);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        char buffer[65536];
        for (int n; in && (n = gzread(in, buffer, sizeof buffer)) > 0;) out.write(buffer, n);
        if (in) gzclose(in);
        out.close();
        const QString restored = dir.path() + QStringLiteral("/PREVIOUS.FDB");
        run(QStringLiteral("gbak"), {QStringLiteral("-c"), backup, restored});
        return restored;
    }();
    return path;
}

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

class PreviousRelease : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.path() + QStringLiteral("/V_22_DATA.FDB");
        ASSERT_TRUE(QFile::copy(restoredOnce(), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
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

// An update that cannot write (the database made read-only) says what
// failed, in words where no statement failed, that the release before can
// still use the database (nothing was raised), and what the clerk can do;
// it promises no remaining work. The marks stay as the release before left
// them.
TEST_F(PreviousRelease, AnUpdateThatCannotWriteSaysWhatFailedAndThatTheReleaseBeforeGoesOn) {
    run(QStringLiteral("gfix"), {QStringLiteral("-mode"), QStringLiteral("read_only"), path});
    EXPECT_EQ(signIn(), up::UpgradeResult::EndProgram);
    ASSERT_FALSE(messages.list.isEmpty());
    const QString box = messages.list.back();
    EXPECT_TRUE(box.startsWith(QStringLiteral("[자료구조 변경 오류]"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("\r\r\r"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("다음 작업이 실패했습니다.\r\r업데이트 준비")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("이전 버전의 프로그램으로 계속 사용할 수 있습니다")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("읽기 전용"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("남은 작업"))) << box.toStdString();
    EXPECT_EQ(ownStepMark(), kPreviousRelease);
}
