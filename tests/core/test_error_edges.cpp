// Errors at the edge of every user action: the one handler shape, the
// application's last guard, and the main window's hidden routines that used
// to let the program's own errors escape.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/db/codec.h"
#include "core/db/dberror.h"
#include "core/db/keys.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/ui/windowshell.h"
#include "support/testdb.h"
#include "test_money_rows.h"

using namespace vimbo;

namespace {

ui::Application& app() {
    static int argc = 1;
    static char name[] = "error_edges";
    static char* argv[] = {name, nullptr};
    static auto* a = new ui::Application(argc, argv);
    return *a;
}

}  // namespace

TEST(ErrorEdges, EachErrorShowsItsKoreanMessageAndTheActionReportsFailure) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString shown;  // a piece of the message the user reads
    };
    const std::vector<Case> cases = {
        {"codec names the field",
         [] { codec::toCp949(QStringLiteral("丂"), QStringLiteral("업체검색")); },
         QStringLiteral("[업체검색] 항목에 저장할 수 없는 문자")},
        {"broken counter", [] { throw BrokenCounterError(QStringLiteral("SB_SUN_INOUT")); },
         QStringLiteral("자료파일에 문제가 있습니다")},
        {"foreign error keeps its text", [] { throw std::runtime_error("disk on fire"); },
         QStringLiteral("[ 처리 오류 ]")},
        {"anything at all", [] { throw 42; }, QStringLiteral("작업을 마치지 못했습니다")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MessageRecorder rec;
        EXPECT_FALSE(ui::runGuarded(c.raise));
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].contains(c.shown)) << rec.messages[0].toStdString();
    }
    test::MessageRecorder rec;
    EXPECT_TRUE(ui::runGuarded([] {}));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(ui::errorMessage(std::make_exception_ptr(std::runtime_error("disk on fire")))
                    .contains(QStringLiteral("disk on fire")));
}

TEST(ErrorEdges, AnExceptionEscapingAnEventHandlerIsShownAndTheProgramGoesOn) {
    app();
    test::MessageRecorder rec;
    int after = 0;
    QTimer::singleShot(0, &app(), [] { throw std::runtime_error("escaped"); });
    QTimer::singleShot(
        0, &app(), [] { throw codec::EncodingError(QStringLiteral("거래처명"), QChar(0x4E02)); });
    QTimer::singleShot(0, &app(), [&after] { ++after; });
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(after, 1);  // later events still run
    ASSERT_EQ(rec.messages.size(), 2);
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("escaped")));
    EXPECT_TRUE(rec.messages[1].contains(QStringLiteral("[거래처명]")));
}

// An error told already (the lost connection, told by its own box) is shown by
// no handler that catches it, whichever way the handler shows an error; once
// the lost connection is found no other message or question shows, and its
// box shows once.
TEST(ErrorEdges, AnErrorToldAlreadyIsShownByNoHandlerAndTheLostConnectionBoxShowsOnce) {
    const QString lostText =
        QStringLiteral("[ 서버 연결 끊김 ] 자료(Data)서버와의 연결이 끊어졌습니다.");
    db::LostConnectionError told(-901, 0, lostText);
    told.setToldElsewhere();
    const std::runtime_error other("disk on fire");
    // Each way a window's handler shows the error it caught.
    using Caught = std::function<void(const std::exception&)>;
    const std::vector<std::pair<const char*, Caught>> handlers = {
        {"own text", [](const std::exception& e) { ui::showError(e); }},
        {"own text under a caption",
         [](const std::exception& e) {
             ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
         }},
        {"the edge's text", [](const std::exception&) { ui::showCurrentError(); }},
        {"the edge's text under a caption",
         [](const std::exception&) {
             ui::showCurrentError(QStringLiteral("자료에러"), ui::Icon::Error);
         }},
        {"a sentence around it",
         [](const std::exception& e) {
             ui::showCurrentErrorAs(QStringLiteral("[ 삭제 실패 ] %1").arg(ui::userText(e)),
                                    QStringLiteral("삭제"), ui::Icon::Error);
         }},
    };
    const auto caughtBy = [](const Caught& handler, const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            handler(e);
        }
    };
    for (const auto& [name, handler] : handlers) {
        SCOPED_TRACE(name);
        test::MessageRecorder rec;
        ui::setCaptionedMessageHandler(
            [&rec](const QString& t, const QString&, ui::Icon) { rec.messages << t; });
        caughtBy(handler, std::make_exception_ptr(told));
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
        caughtBy(handler, std::make_exception_ptr(other));
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("disk on fire")));
    }
    {
        SCOPED_TRACE("the edge of an action");
        test::MessageRecorder rec;
        EXPECT_FALSE(ui::runGuarded([&] { throw told; }));
        EXPECT_TRUE(rec.messages.isEmpty());
    }

    // Found lost: the box once, nothing under it or after it.
    test::MessageRecorder rec;
    ui::noteConnectionLost();
    ui::showError(other);
    ui::showMessage(QStringLiteral("[저장확인] 본 내용을 저장하시겠습니까?"), ui::Icon::Warning);
    EXPECT_FALSE(ui::askYesNo(QStringLiteral("종료하시겠습니까?")));  // answered no, unasked
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
    ui::tellConnectionLost(lostText);
    ui::tellConnectionLost(lostText);
    ui::showMessage(QStringLiteral("[ 처리 오류 ]"), ui::Icon::Error);
    EXPECT_EQ(rec.messages, QStringList{lostText});
    ui::forgetConnectionLost();
    ui::showError(other);
    EXPECT_EQ(rec.messages.size(), 2);
}

// The hidden routines of the main window run under the same edge: an overflow
// of the totals, a missing slip, a line whose links cannot be undone.
TEST(ErrorEdges, HiddenRoutinesOfTheMainWindowShowTheErrorAndWriteNothing) {
    app();
    test::TestDb t;
    test::MoneyRows rows(t);
    rows.customer(1, QStringLiteral("가나상사"));
    rows.slip(10, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10), {{"PANMAEPAY", 0}});
    rows.line(100, 10, 1, 1, 1e19);  // beyond what the totals can round
    TMain_Form mf;
    db::Dataset& top = *t.dm().dataset(QStringLiteral("PanTop_Query1"));
    top.close();
    top.clearParams();
    top.setSelectSql(QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 10"));
    top.open();
    db::Dataset& go = *t.dm().dataset(QStringLiteral("Go_Query1"));
    go.close();
    go.clearParams();
    go.setSelectSql(QStringLiteral("SELECT * FROM GOGAEK WHERE GOGAEKCOUNT = 1"));
    go.open();
    {
        test::MessageRecorder rec;
        mf.RzBitBtn15Click();
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_EQ(t.conn()
                      .scalar("SELECT PANMAEPAY FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 10")
                      .toDouble(),
                  0.0);
    }
    {
        // The slip went away under the window: the missing-slip message.
        t.conn().execute("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 10");
        t.conn().execute("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 10");
        test::MessageRecorder rec;
        mf.RzBitBtn23Click();
        EXPECT_EQ(rec.messages.size(), 1);
    }
    {
        // The balance walk on a database the engine refuses: shown, not thrown.
        test::MessageRecorder rec;
        t.conn().execute("CREATE EXCEPTION E_NO_WALK 'no walk today'");
        t.conn().execute(
            "CREATE TRIGGER T_NO_WALK FOR GOGAEK BEFORE UPDATE AS BEGIN EXCEPTION E_NO_WALK; END");
        EXPECT_NO_THROW(mf.RzBitBtn21Click());
        EXPECT_EQ(rec.messages.size(), 1);
    }
}

TEST(ErrorEdges, FirstInFirstOutUndoOfTheCurrentLine) {
    app();
    test::TestDb t;
    test::MoneyRows rows(t);
    rows.customer(1, QStringLiteral("가나상사"));
    rows.slip(10, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 1));
    rows.line(100, 10, 1, 5, 5000,
              {{"SAEBU_GIBUN_NAME", QStringLiteral("매입")}, {"SB_SUN_INOUT_N", 2}});
    rows.slip(11, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2));
    rows.line(101, 11, 1, 3, 4500);
    t.conn().execute(
        "INSERT INTO SB_SUN_INOUT (SB_SUN_INOUT_COUNT, SB_SUN_IN_PANMAE_COUNT, "
        "SB_SUN_OUT_PANMAE_COUNT, SB_SUN_SB_SUN_INOUT_N) VALUES (1, 100, 101, 3)");
    settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_N"), 1);
    TMain_Form mf;
    db::Dataset& lines = *t.dm().dataset(QStringLiteral("SaeBu_Query1"));
    lines.close();
    lines.clearParams();
    lines.setSelectSql(QStringLiteral("SELECT * FROM PANMAE WHERE PANMAE_COUNT = 101"));
    lines.open();
    mf.bt_Sun_IN_OUTClick();
    settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_N"), 0);
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM SB_SUN_INOUT").toInt(), 0);
    EXPECT_EQ(
        t.conn().scalar("SELECT SB_SUN_INOUT_N FROM PANMAE WHERE PANMAE_COUNT = 100").toDouble(),
        5.0);
}
