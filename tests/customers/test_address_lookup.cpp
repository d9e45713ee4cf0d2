// The address lookup against a private postal server and an old-address file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>

#include "core/db/codec.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/ui/addresslookup.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowregistry.h"
#include "customers/customerhub.h"
#include "customers/customerrecord.h"
#include "customers/postal.h"
#include "customers/windows/registercustomers.h"
#include "customers/windows/addrnewfm.h"
#include "support/timing.h"
#include "support/fbserver.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::customers;

namespace {

QApplication& app() { return test::ensureApp("address_lookup"); }

QString u(const char* s) { return QString::fromUtf8(s); }

// The postal table on a private server, shared by the tests of this program.
struct Postal {
    // The constructor below uses this member, so it is declared first. If the server does not
    // start, the constructor returns early with an empty address and no table, and SetUp's
    // assertion then fails each test with the server's own error.
    test::PrivateServer server;
    QString address;
    Postal() {
        if (!server.started()) return;
        address = server.address(QStringLiteral("post.fdb"));
        db::Connection c(QStringLiteral("make_post"), 3);
        c.create({address, QStringLiteral("SYSDBA"), server.password()});
        c.executeDdl(QStringLiteral(
            "CREATE TABLE M_POST (K_NO INTEGER, K_POST VARCHAR(10), K_ADDR_LIST VARCHAR(200), "
            "K_ADDR_JI_LIST VARCHAR(200), K_DORO VARCHAR(80), K_BUN_12 VARCHAR(20), "
            "K_DONG_1 VARCHAR(40))"));
        auto tr = c.begin();
        int no = 0;
        // The counter goes up before it is used, so the first row gets K_NO 1, postal code 10001
        // and a lot address ending in 1. The caller test relies on these values. Every road text
        // ends in the same bracketed district, whatever dong says.
        auto add = [&](const QString& road, const QString& bun, const QString& dong) {
            ++no;
            c.execute(
                QStringLiteral("INSERT INTO M_POST VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {no, QStringLiteral("%1").arg(10000 + no), road + u(" ") + bun + u(" (가좌동)"),
                 u("인천 서구 ") + dong + u(" ") + QString::number(no), road, bun, dong},
                tr.get());
        };
        // Inserted in the order 19, 190, 19-1, so the expected 19, 19-1, 190 cannot be plain
        // insertion order. 119 contains 19 without starting with it and must stay out of that
        // result.
        for (const char* bun : {"19", "190", "19-1", "119", "2"})
            add(u("가좌로"), u(bun), u("가좌동"));
        // The only row of 석남동. The name appears in its district and lot address but not in its
        // road text, so finding it shows that one word is not matched against the road alone.
        add(u("봉수대로"), u("7"), u("석남동"));
        // More than 1000 rows, so that both the limit of 20 and the 1000 rows expected for a limit
        // of 0 really cut something off.
        for (int i = 0; i < 1100; ++i) add(u("긴길로"), QString::number(i), u("많은동"));
        // The lookup reads over another connection, which sees these rows only once they are
        // committed.
        tr->commit();
    }
};

// Destroyed at exit, so the server stops and its folder goes.
Postal& postal() {
    // Built on the first call and reused afterwards, so the server starts and the 1106 rows are
    // inserted once per program run, not once per test.
    static Postal p;
    return p;
}

// The lookup takes its server from this file in the program folder, which outlives a test. SetUp
// therefore writes both keys again each time; otherwise the dead address of the unreachable-server
// test would stay for the next one.
void setPostalServer(const QString& address, const QString& password) {
    IniFile ini(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"));
    ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("POSTAL_SERVER"), address);
    ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("POSTAL_PASSWORD"), password);
}

// Replaces the whole file, encoded as CP949. A failed ASSERT leaves only this helper; the calling
// test goes on.
void writeOldAddresses(const QString& content) {
    QFile f(ProgramFolder::path() + postal::kOldAddressFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(codec::toCp949(content));
}

// Gives the road addresses in the dataset's row order, so comparing the list also checks the
// sorting.
QStringList roadRows(TADDR_New_Fm& w) {
    QStringList out;
    const int c = w.SV_FIB_Q->fieldIndex(QStringLiteral("K_ADDR_LIST"));
    for (int r = 0; r < w.SV_FIB_Q->rowCount(); ++r) out << w.SV_FIB_Q->valueAt(r, c).toString();
    return out;
}

// Opens the window through the registry without showing it. Opening already runs the search for
// text. The caller owns the result, which is null when the registry gives no window or one of
// another class, so tests assert it before use.
std::unique_ptr<TADDR_New_Fm> open(const QString& text) {
    QWidget* w =
        openWindow(QStringLiteral("TADDR_New_Fm"), nullptr, {{QStringLiteral("search"), text}});
    return std::unique_ptr<TADDR_New_Fm>(qobject_cast<TADDR_New_Fm*>(w));
}

// Before each test the fixture points the settings at the working postal server and writes a known
// old-address file, so a test may break either one without affecting the next.
class AddressLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        registerCustomerWindows();
        ASSERT_TRUE(postal().server.started()) << postal().server.error().toStdString();
        setPostalServer(postal().address, postal().server.password());
        // The loaded list is dropped before the file is written, so that the next lookup reads the
        // rows below and not ones loaded earlier.
        postal::forgetOldAddresses(db.dm());
        // The rows mix both line endings and include a comma inside quotes and doubled quotes.
        // Three of the four contain 가좌, the number the other tests count on.
        writeOldAddresses(
            u("\"ZCODE\",\"ZADDR\",\"ZSEQ\"\r\n"
              "\"400-100\",\"인천 서구 가좌동\",\"1\"\r\n"
              "\"400-101\",\"인천 서구 가좌1동, 산 1\",\"2\"\n"
              "\"400-102\",\"인천 \"\"새\"\" 가좌마을\",\"3\"\n"
              "\"135-080\",\"서울 강남구 역삼동\",\"4\"\n"));
    }
    test::TestDb db;
    test::MessageRecorder messages;
};

}  // namespace

TEST_F(AddressLookup, RoadNameSearches) {
    struct Case {
        const char* text;
        int limit;
        QStringList expect;  // rows in order; empty with count > 0 means only a count
        int count;
    };
    // With a blank, the second word is matched as the start of the building number: 가좌로 19 finds
    // 19, 19-1 and 190, but neither 119 nor 2. A single word finds all five rows of the road.
    const Case cases[] = {
        {"가좌로 19",
         20,
         {u("가좌로 19 (가좌동)"), u("가좌로 19-1 (가좌동)"), u("가좌로 190 (가좌동)")},
         3},
        {"가좌로", 20, {}, 5},
        {"석남동", 20, {u("봉수대로 7 (가좌동)")}, 1},
        {"가좌로  19", 20, {}, 0},  // two blanks: a one-word search of the whole text
        {"긴길로", 20, {}, 20},
        {"긴길로", 0, {}, 1000},
        {"없는로 1", 20, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto w = open(u(c.text));
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->ePost->isEnabled());
        EXPECT_EQ(w->PC->currentIndex(), 0);
        // Opening has already searched with the window's own limit, so the search must run again
        // for the case's limit to count.
        w->nE_Count->setValue(c.limit);
        w->ePostButtonClick();
        const QStringList rows = roadRows(*w);
        EXPECT_EQ(rows.size(), c.count);
        if (!c.expect.isEmpty()) {
            EXPECT_EQ(rows, c.expect);
        }
    }
    // A search without results shows no message; only choosing on an empty page does.
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST_F(AddressLookup, UnreachableServerGivesTheOldAddressPageWithinTheTimeOut) {
    // Listening without a port number lets the system pick a free one. Closing the probe leaves a
    // local port on which nothing answers.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    setPostalServer(QStringLiteral("127.0.0.1/%1:/nowhere/post.fdb").arg(port),
                    QStringLiteral("x"));
    QElapsedTimer clock;
    clock.start();
    auto w = open(u("가좌"));
    // The clock covers the whole opening, including the failed connection attempt and the loading
    // of the old addresses.
    EXPECT_LT(clock.elapsed(), 11000);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->ePost->isEnabled());
    EXPECT_TRUE(w->ePost->text().isEmpty());
    // The window is never shown, so isVisible() would be false for every control. isHidden() is
    // true only for one that was hidden explicitly.
    EXPECT_TRUE(w->cb_JIBun->isHidden());
    EXPECT_EQ(w->PC->currentIndex(), 1);
    EXPECT_TRUE(w->Label1->text().contains(u("인터넷접속 불가")));
    ASSERT_FALSE(messages.messages.isEmpty());
    EXPECT_TRUE(messages.messages.first().startsWith(u("[도로명주소 접속불가]")));
    // The old-address page works: the file's three 가좌 rows.
    EXPECT_EQ(db.dm().dataset("Post_kbmMemTable1")->rowCount(), 3);
}

TEST_F(AddressLookup, OldAddressFileFiltersAndAMissingFileIsReported) {
    auto w = open(u("가좌"));
    ASSERT_TRUE(w);
    // The table belongs to the data module, not to the window, so this pointer stays usable after
    // w is reset and a new window is opened.
    db::Dataset* t = db.dm().dataset("Post_kbmMemTable1");
    struct Case {
        const char* text;
        QStringList zaddr;
    };
    // The file's doubled quotes are matched as single ones, and a comma inside quotes belongs to
    // the address. An empty text gives no rows, not the whole file.
    const Case cases[] = {
        {"가좌", {u("인천 서구 가좌동"), u("인천 서구 가좌1동, 산 1"), u("인천 \"새\" 가좌마을")}},
        {"\"새\"", {u("인천 \"새\" 가좌마을")}},
        {", 산", {u("인천 서구 가좌1동, 산 1")}},
        {"", {}},
        {"부산", {}},
    };
    w->PC->setCurrentIndex(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w->ePost_2->setText(u(c.text));
        w->ePost_2ButtonClick();
        QStringList got;
        for (int r = 0; r < t->rowCount(); ++r)
            got << t->valueAt(r, t->fieldIndex("ZADDR")).toString();
        EXPECT_EQ(got, c.zaddr);
        // isVisibleTo() tells whether the empty-page notice would appear if the window were shown,
        // which it is not here.
        EXPECT_EQ(w->kccxGrid1_Empty->isVisibleTo(w.get()), c.zaddr.isEmpty());
    }
    w.reset();

    // A missing file: the message names it, the road page still works, and the
    // next lookup tries again.
    postal::forgetOldAddresses(db.dm());
    QFile::remove(ProgramFolder::path() + postal::kOldAddressFile);
    messages.messages.clear();
    w = open(u("가좌로 19"));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].contains(postal::kOldAddressFile));
    EXPECT_EQ(roadRows(*w).size(), 3);
    EXPECT_EQ(w->PC->currentIndex(), 0);
    w.reset();
    // Nothing calls forgetOldAddresses before this lookup, so the failed load itself must not
    // count as loaded. The new file also has unquoted fields and no ZSEQ column.
    writeOldAddresses(u("ZCODE,ZADDR\n100-1,서울 중구 가좌\n"));
    w = open(u("가좌"));
    EXPECT_EQ(t->rowCount(), 1);
}

TEST_F(AddressLookup, CallersReadTheCaptionAndTheChosenRow) {
    struct Case {
        int page;
        bool jibun;
        const char* caption;
        const char* post;
        const char* line;
    };
    const Case cases[] = {
        {0, false, "도로명 선택", "10001", "가좌로 19 (가좌동)"},
        {0, true, "지번 도로명 선택", "10001", "인천 서구 가좌동 1"},
        {1, false, "구주소 선택", "400-100", "인천 서구 가좌동"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Set up before addressLookup is called, because that call returns only after its modal
        // window closes; the step runs while the window is open.
        test::WhenModal choose([&](QWidget* w) {
            auto* f = qobject_cast<TADDR_New_Fm*>(w);
            ASSERT_TRUE(f);
            f->PC->setCurrentIndex(c.page);
            f->cb_JIBun->setChecked(c.jibun);
            // The opening text 가좌로 19 matches no row of the old-address file, so this page needs
            // its own search. 가좌동 matches the first row alone.
            if (c.page == 1) {
                f->ePost_2->setText(u("가좌동"));
                f->ePost_2ButtonClick();
            }
            // Enter in the grid chooses.
            QWidget* grid =
                c.page == 0 ? static_cast<QWidget*>(f->Post_dbgd) : f->kccxGrid1->view();
            // sendEvent delivers the key to the grid directly, so focus does not matter. On the
            // old-address page the receiver is the view inside kccxGrid1.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(grid, &enter);
        });
        const AddressChoice got = customerHub().addressLookup(nullptr, u("가좌로 19"));
        EXPECT_TRUE(choose.fired);
        EXPECT_EQ(got.caption, u(c.caption));
        const auto assignments = addressAssignments(got, AddressTarget::Mailing);
        ASSERT_FALSE(assignments.isEmpty());
        EXPECT_EQ(assignments[0].second.toString(), u(c.post));
        // The first address line ends before the bracket, so only the part of the expected text
        // before " (" is compared: 가좌로 19 of 가좌로 19 (가좌동).
        EXPECT_TRUE(assignments[1].second.toString().startsWith(u(c.line).section(u(" ("), 0, 0)))
            << assignments[1].second.toString().toStdString();
    }
    // 취  소 and F12: F12 does nothing, cancel leaves the caption unchanged.
    test::WhenModal cancel([&](QWidget* w) {
        auto* f = qobject_cast<TADDR_New_Fm*>(w);
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(f, &f12);
        EXPECT_TRUE(f->isVisible());
        f->RzBitBtn4->click();
    });
    // The returned caption is the one for which addressAssignments writes nothing, so a cancelled
    // lookup leaves the customer's address alone.
    const AddressChoice none = customerHub().addressLookup(nullptr, u("가좌로 19"));
    EXPECT_EQ(none.caption, u("주소록 검색부분"));
    EXPECT_TRUE(addressAssignments(none, AddressTarget::Mailing).isEmpty());
    // Choosing on an empty page says so and stays.
    auto w = open(u("없는로 1"));
    w->show();
    w->RzBitBtn5->click();
    EXPECT_EQ(messages.messages.last(), u("[자료없음]\r\r검색한 자료가 없습니다."));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(AddressLookup, HundredThousandOldAddressesLoadAndFilterFast) {
    QString content = u("\"ZCODE\",\"ZADDR\",\"ZSEQ\"\r\n");
    // Odd i gives 가, even i gives 나, followed by i % 500. 가17동 thus appears for i = 17, 517, 1017
    // and so on, 100000 / 500 = 200 rows; 가117동 does not contain it.
    for (int i = 0; i < 100000; ++i)
        content += QStringLiteral("\"%1\",\"경기 어느시 %2동 %3번지\",\"%3\"\r\n")
                       .arg(100000 + i)
                       .arg(u(i % 2 ? "가" : "나") + QString::number(i % 500))
                       .arg(i);
    writeOldAddresses(content);
    QElapsedTimer clock;
    clock.start();
    // Loading and filtering are called directly, so the times contain no window work.
    postal::loadOldAddresses(db.dm(), ProgramFolder::path() + postal::kOldAddressFile);
    const qint64 load = clock.elapsed();
    clock.restart();
    postal::filterOldAddresses(db.dm(), u("가17동"));
    const qint64 filter = clock.elapsed();
    std::printf("old addresses: 100000 rows loaded in %lld ms, filtered in %lld ms\n",
                static_cast<long long>(load), static_cast<long long>(filter));
    EXPECT_EQ(db.dm().dataset("Post_kbmMemTable1")->rowCount(), 200);
    // The times are printed on every run, but the limits are checked only when timingChecks()
    // allows it.
    if (test::timingChecks()) {
        EXPECT_LT(load, 2000);
        EXPECT_LT(filter, 100);
    }
}
