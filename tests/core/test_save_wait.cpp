// A row saved from a window (a dataset's post committed at once) while
// another PC runs an import or a data reset, which holds the tables it makes
// the month sums from for its whole run: the save waits for it as the engine's
// routines do, showing that it waits, and goes through once the hold ends; a
// hold longer than the limit gives it up with the busy message, the row still
// in edit to be saved again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "core/db/dataset.h"
#include "core/db/savewait.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/schema/monthsums.h"
#include "core/session.h"
#include "core/ui/waitwindow.h"
#include "customers/newslips.h"
#include "support/childpc.h"
#include "support/widgetdrive.h"

using namespace vimbo;

// The other PC: holds, on the parent's word, the tables an import or a data
// reset holds while it runs (the same reserving transaction), and lets go on
// the next word.
TEST(SaveWaitChild, HoldsTheTablesAsAnImportDoes) {
    test::ChildPc child("VIMBO_HOLDER");
    if (!child.started()) GTEST_SKIP() << "started only by a test of the shared database";
    db::Connection& c = child.conn();
    std::unique_ptr<db::Transaction> hold;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "hold") {
            hold = c.begin(db::reserving(schema::monthSumsRebuildTables()));
            std::printf("HELD\n");
        } else if (line == "release") {
            hold->commit();
            hold.reset();
            std::printf("RELEASED\n");
        } else {
            break;
        }
        std::fflush(stdout);
    }
}

namespace {

void tell(QProcess& pc, const char* word) {
    pc.write(word);
    pc.write("\n");
    // Sent now: the caller may be inside a save that runs no event loop.
    pc.waitForBytesWritten(30000);
}

int customersNamed(db::Connection& c, const QString& name) {
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKNAME = ?"), {name})
        .toInt();
}

// Presses "release" on the holder once the window layer's wait window shows
// (the save lets the windows paint between its steps), and notes that it did.
class ReleaseWhenTheWaitShows {
  public:
    explicit ReleaseWhenTheWaitShows(QProcess& holder) : holder_(holder) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (shown) return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("SaveWaitWindow") && w->isVisible()) {
                    shown = true;
                    cursorWaits = QApplication::overrideCursor() &&
                                  QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                    tell(holder_, "release");
                }
        });
        poll_.start();
    }
    bool shown = false;
    bool cursorWaits = false;

  private:
    QProcess& holder_;
    QTimer poll_;
};

bool saveWaitWindowLeft() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("SaveWaitWindow")) return true;
    return false;
}

}  // namespace

TEST(SaveWaitOnTwoPcs, ARowSavedFromAWindowWaitsForAnImportOrAReset) {
    test::ensureApp("save-wait-test");
    test::ParentPc server(QStringLiteral("SAVEWAIT.FDB"));
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    db::Connection& c = server.conn();
    session().userName = QStringLiteral("관리자");
    session().workingDate = QStringLiteral("2024-05-14");
    auto holder = test::startChildPc(QStringLiteral("SaveWaitChild.HoldsTheTablesAsAnImportDoes"),
                                     "VIMBO_HOLDER", server.database(), server.password());
    ASSERT_TRUE(holder);
    db::Dataset& go = *server.dm().dataset(QStringLiteral("Go_Query1"));
    go.open();
    const QString name = QStringLiteral("기다린상사");

    {
        // Held past the limit (shortened here from a minute): the save waits,
        // tells the window layer, gives up with the busy message and keeps the row.
        std::vector<db::SaveWait> told;
        db::setSaveWaitHandler([&](db::SaveWait e) { told.push_back(e); });
        db::setSaveWaitLimitMs(5000);
        tell(*holder, "hold");
        ASSERT_TRUE(test::waitForOutput(*holder, "HELD"));
        go.append();
        go.setValue(QStringLiteral("GOGAEKNAME"), name);
        try {
            go.post();
            ADD_FAILURE() << "saved while the tables were held";
        } catch (const db::UpdateConflictError& e) {
            EXPECT_EQ(e.message(), db::kBusyElsewhereMessage);
        }
        EXPECT_TRUE(go.editing());
        ASSERT_GE(told.size(), 2u);
        EXPECT_EQ(told.front(), db::SaveWait::Begin);
        EXPECT_EQ(told.back(), db::SaveWait::End);
        EXPECT_EQ(std::count(told.begin(), told.end(), db::SaveWait::Begin), 1);
        EXPECT_EQ(customersNamed(c, name), 0);
        db::setSaveWaitLimitMs(0);
        EXPECT_EQ(db::saveWaitLimitMs(), db::kConflictGiveUpMs);
    }

    ui::installSaveWaitWindow();
    {
        // Saved again while still held: it waits with the wait window and the
        // wait cursor, and goes through once the other PC lets go.
        ReleaseWhenTheWaitShows release(*holder);
        go.post();
        EXPECT_TRUE(release.shown);
        EXPECT_TRUE(release.cursorWaits);
        EXPECT_FALSE(go.editing());
        EXPECT_GT(go.integer(QStringLiteral("GOGAEKCOUNT")), 0);
        EXPECT_EQ(customersNamed(c, name), 1);
        EXPECT_FALSE(saveWaitWindowLeft());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ASSERT_TRUE(test::waitForOutput(*holder, "RELEASED"));
    }
    {
        // A new sale's header for that customer, as the customer window writes it.
        tell(*holder, "hold");
        ASSERT_TRUE(test::waitForOutput(*holder, "HELD"));
        ReleaseWhenTheWaitShows release(*holder);
        const auto header = customers::newslips::writeNewHeader(
            server.dm(), customers::newslips::Command::Sale, {});
        EXPECT_TRUE(release.shown);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT GOGAEKCOUNT FROM PANMAETOP WHERE "
                                          "PANMAE_TOP_COUNT = ?"),
                           {header.key})
                      .toInt(),
                  go.integer(QStringLiteral("GOGAEKCOUNT")));
        EXPECT_FALSE(saveWaitWindowLeft());
        ASSERT_TRUE(test::waitForOutput(*holder, "RELEASED"));
    }
    db::setSaveWaitHandler({});
    tell(*holder, "end");
    ASSERT_TRUE(holder->waitForFinished(60000));
    EXPECT_EQ(holder->exitCode(), 0) << holder->readAll().toStdString();
}
