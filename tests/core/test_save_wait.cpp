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

#include "core/customersave.h"
#include "core/db/dataset.h"
#include "core/db/savewait.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/productsave.h"
#include "core/schema/monthsums.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "core/ui/waitwindow.h"
#include "customers/newslips.h"
#include "support/childpc.h"
#include "support/testdb.h"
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

// Saves beside a row another PC holds uncommitted (a save of its own, a walk,
// a bulk delete): each step of the wait ends as a row changed meanwhile would,
// so the holder's transaction tells them apart. The other PC lets go between
// two steps, as its commit would come in, and the save goes on or is refused;
// a refused row shows the other PC's values, and a post again keeps them.
namespace {

constexpr int kCustomer = 7;
constexpr int kSlip = 30;
constexpr int kProduct = 700;

struct HeldRowWorld {
    HeldRowWorld() : other(t.secondConnection()) {
        db::Connection& c = t.conn();
        c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, TEL1) VALUES "
                                 "(?, '기다린상사', '02-111-1111')"),
                  {kCustomer});
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, GITANAME2, "
                                 "TOPGITAS3, PANMAE_TOP_JUNPU_NAME) VALUES (?, ?, 5, '판 매', "
                                 "'2024-05-10', '거래', '처음 메모', '세별도', '240510-30')"),
                  {kSlip, kCustomer});
        c.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, "
                                 "MAEIBDANGA, MAECHULDANGA, JAEGUBUNK1_S, JAE_STOP) VALUES "
                                 "(?, '새우깡', '90g', 5, 100, 130, '기본분류', '사용')"),
                  {kProduct});
    }
    ~HeldRowWorld() { db::setSaveWaitHandler({}); }

    // The other PC changes a row and keeps its transaction open; at the
    // save's first step of waiting it commits or rolls back.
    void holdWith(const QString& sql, const db::Params& params, bool commit) {
        held = other->begin();
        other->execute(sql, params, held.get());
        told.clear();
        db::setSaveWaitHandler([this, commit](db::SaveWait e) {
            told.push_back(e);
            if (e != db::SaveWait::Begin || !held) return;
            if (commit)
                held->commit();
            else
                held->rollback();
            held.reset();
        });
    }

    QVariant stored(const QString& sql) { return t.conn().scalar(sql); }

    test::TestDb t;
    std::unique_ptr<db::Connection> other;
    std::unique_ptr<db::Transaction> held;
    std::vector<db::SaveWait> told;
};

// A dataset over one row of a table, written as the windows write it.
std::unique_ptr<db::Dataset> rowOf(db::Connection& c, const QString& table, const QString& key,
                                   int value, const db::Dataset::Hook& writeUpdate = {}) {
    auto ds = std::make_unique<db::Dataset>(&c, QStringLiteral("Row"));
    ds->setSelectSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = %3").arg(table, key).arg(value));
    ds->setTable(table, key);
    if (writeUpdate) ds->setWriteUpdate(writeUpdate);
    ds->open();
    return ds;
}

}  // namespace

TEST(SaveWaitOnAHeldRow, EverySaveWaitsShownAndWritesOnceOrRefusesAChangedRow) {
    struct Case {
        const char* what;
        QString table, key;
        int row;
        db::Dataset::Hook write;  // empty: the dataset's own row write
        QString column, typed;
        // What the other PC changes while it holds the row.
        QString otherSql;
        bool otherCommits;
        bool refused;
        QString otherColumn, otherValue;
    };
    const QString header = QStringLiteral("PANMAETOP"),
                  headerKey = QStringLiteral("PANMAE_TOP_COUNT");
    const QString customer = QStringLiteral("GOGAEK"), customerKey = QStringLiteral("GOGAEKCOUNT");
    const QString product = QStringLiteral("JAEPUM"), productKey = QStringLiteral("JAEPUMCOUNT");
    const std::vector<Case> cases = {
        // Let go unchanged: every save goes through once the row is free.
        {"header, holder rolls back", header, headerKey, kSlip, slips::writeSlipHeaderChanges,
         "GITANAME2", "기다린 메모",
         "UPDATE PANMAETOP SET GITANAME2 = '다른 PC' WHERE PANMAE_TOP_COUNT = 30", false, false,
         "GITANAME2", "기다린 메모"},
        {"customer row, holder rolls back",
         customer,
         customerKey,
         kCustomer,
         {},
         "TEL1",
         "02-222-2222",
         "UPDATE GOGAEK SET TEL1 = '다른 PC' WHERE GOGAEKCOUNT = 7",
         false,
         false,
         "TEL1",
         "02-222-2222"},
        {"product, holder rolls back", product, productKey, kProduct, productWriteChanges,
         "JAEPUMNAME", "새우깡 큰것",
         "UPDATE JAEPUM SET JAEPUMNAME = '다른 PC' WHERE JAEPUMCOUNT = 700", false, false,
         "JAEPUMNAME", "새우깡 큰것"},
        // Another column changed and committed: the header and the product
        // write only what they changed, over the row as it now is.
        {"header, holder changed the VAT mode", header, headerKey, kSlip,
         slips::writeSlipHeaderChanges, "GITANAME2", "기다린 메모",
         "UPDATE PANMAETOP SET TOPGITAS3 = '세포함' WHERE PANMAE_TOP_COUNT = 30", true, false,
         "TOPGITAS3", "세포함"},
        {"product, holder changed the price", product, productKey, kProduct, productWriteChanges,
         "JAEPUMNAME", "새우깡 큰것",
         "UPDATE JAEPUM SET MAECHULDANGA = 150 WHERE JAEPUMCOUNT = 700", true, false,
         "MAECHULDANGA", "150"},
        // The same column changed and committed: refused, the other PC's value kept.
        {"header, holder changed the memo", header, headerKey, kSlip, slips::writeSlipHeaderChanges,
         "GITANAME2", "기다린 메모",
         "UPDATE PANMAETOP SET GITANAME2 = '다른 PC' WHERE PANMAE_TOP_COUNT = 30", true, true,
         "GITANAME2", "다른 PC"},
        {"product, holder renamed it", product, productKey, kProduct, productWriteChanges,
         "JAEPUMNAME", "새우깡 큰것",
         "UPDATE JAEPUM SET JAEPUMNAME = '다른 PC' WHERE JAEPUMCOUNT = 700", true, true,
         "JAEPUMNAME", "다른 PC"},
        // The customer datasets' save writes what the window changed: another
        // column changed meanwhile stays, the same one refuses.
        {"customer save, holder changed the fax", customer, customerKey, kCustomer,
         writeCustomerChanges, "TEL1", "02-222-2222",
         "UPDATE GOGAEK SET FAX = '다른 PC' WHERE GOGAEKCOUNT = 7", true, false, "FAX", "다른 PC"},
        {"customer save, holder changed the phone", customer, customerKey, kCustomer,
         writeCustomerChanges, "TEL1", "02-222-2222",
         "UPDATE GOGAEK SET TEL1 = '다른 PC' WHERE GOGAEKCOUNT = 7", true, true, "TEL1", "다른 PC"},
        // The dataset's own write writes only what the clerk changed too.
        {"customer row, holder changed the fax",
         customer,
         customerKey,
         kCustomer,
         {},
         "TEL1",
         "02-222-2222",
         "UPDATE GOGAEK SET FAX = '다른 PC' WHERE GOGAEKCOUNT = 7",
         true,
         false,
         "FAX",
         "다른 PC"},
        {"customer row, holder changed the phone",
         customer,
         customerKey,
         kCustomer,
         {},
         "TEL1",
         "02-222-2222",
         "UPDATE GOGAEK SET TEL1 = '다른 PC' WHERE GOGAEKCOUNT = 7",
         true,
         true,
         "TEL1",
         "다른 PC"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        HeldRowWorld w;
        db::Connection& c = w.t.conn();
        auto ds = rowOf(c, cs.table, cs.key, cs.row, cs.write);
        const QVariant before = ds->value(cs.column);
        ds->edit();
        ds->setValue(cs.column, cs.typed);
        w.holdWith(cs.otherSql, {}, cs.otherCommits);
        bool refused = false;
        try {
            ds->post();
        } catch (const Error& e) {
            refused = true;
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("[저장실패]")))
                << e.userMessage().toStdString();
        }
        EXPECT_EQ(refused, cs.refused);
        // The wait was told once and closed however the save ended.
        ASSERT_GE(w.told.size(), 2u);
        EXPECT_EQ(w.told.front(), db::SaveWait::Begin);
        EXPECT_EQ(w.told.back(), db::SaveWait::End);
        EXPECT_EQ(std::count(w.told.begin(), w.told.end(), db::SaveWait::Begin), 1);
        const auto value = [&](const QString& column) {
            return c
                .scalar(
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, cs.table, cs.key),
                    {cs.row})
                .toString();
        };
        EXPECT_EQ(value(cs.otherColumn), cs.otherValue);
        if (refused) {
            // Nothing of this window's went in; its typing waits to be saved again.
            EXPECT_EQ(value(cs.column),
                      cs.column == cs.otherColumn ? cs.otherValue : before.toString());
            EXPECT_TRUE(ds->editing());
            // The row shows the other PC's value: posted again, it saves the
            // rest of the typing and leaves that value.
            EXPECT_EQ(ds->value(cs.otherColumn).toString(), cs.otherValue);
            ds->post();
            EXPECT_EQ(value(cs.otherColumn), cs.otherValue);
            if (cs.column != cs.otherColumn) {
                EXPECT_EQ(value(cs.column), cs.typed);
            }
        } else {
            EXPECT_EQ(value(cs.column), cs.typed);
            EXPECT_FALSE(ds->editing());
        }
    }
}

// The usual case: another PC saved minutes before the press, no wait between.
// Every writer of a window's row compares each item it writes with what the
// window read, on the first press as well: the same item is refused naming
// it (the row then shows the stored value, and a second post keeps it);
// another item, the stamps alone or an empty text stored over a NULL read
// refuse nothing, and no item the clerk left alone is written back. A row
// deleted meanwhile is told as gone, naming it, never "saved".
TEST(SaveWithoutAWait, EveryWriterComparesWhatItWritesAndTellsADeletedRow) {
    struct Writer {
        const char* what;
        QString table, key;
        int row;
        db::Dataset::Hook write;  // empty: the dataset's own row write
        QString typedColumn, typed;
        QString otherColumn, otherValue;  // another item the other PC may change
        QString nullColumn;               // an item read as NULL
        QString title, name;              // what a refusal names
    };
    const std::vector<Writer> writers = {
        {"customer row, the dataset's own write",
         QStringLiteral("GOGAEK"),
         QStringLiteral("GOGAEKCOUNT"),
         kCustomer,
         {},
         QStringLiteral("TEL1"),
         QStringLiteral("02-222-2222"),
         QStringLiteral("FAX"),
         QStringLiteral("02-555-5555"),
         QStringLiteral("HANDPHON"),
         QStringLiteral("대표전화"),
         QStringLiteral("기다린상사")},
        {"customer save", QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"), kCustomer,
         writeCustomerChanges, QStringLiteral("TEL1"), QStringLiteral("02-222-2222"),
         QStringLiteral("FAX"), QStringLiteral("02-555-5555"), QStringLiteral("HANDPHON"),
         QStringLiteral("대표전화"), QStringLiteral("기다린상사")},
        {"product save", QStringLiteral("JAEPUM"), QStringLiteral("JAEPUMCOUNT"), kProduct,
         productWriteChanges, QStringLiteral("JAEPUMNAME"), QStringLiteral("새우깡 큰것"),
         QStringLiteral("MAECHULDANGA"), QStringLiteral("150"), QStringLiteral("COLOR"),
         QStringLiteral("제품/상품명"), QStringLiteral("제품(상품)")},
        {"slip header save", QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"), kSlip,
         slips::writeSlipHeaderChanges, QStringLiteral("GITANAME2"), QStringLiteral("이 PC 메모"),
         QStringLiteral("TOPGITAS3"), QStringLiteral("세포함"), QStringLiteral("BIGO_1"),
         QStringLiteral("전표메모"), QStringLiteral("전표 240510-30")},
    };
    enum class Other { SameItem, AnotherItem, StampsOnly, EmptyOverNull, Deleted };
    const struct {
        const char* what;
        Other other;
    } others[] = {
        {"the same item", Other::SameItem},
        {"another item", Other::AnotherItem},
        {"the stamps only", Other::StampsOnly},
        {"an empty text stored over the NULL read", Other::EmptyOverNull},
        {"the row deleted", Other::Deleted},
    };
    for (const Writer& wr : writers) {
        for (const auto& o : others) {
            SCOPED_TRACE(testing::Message() << wr.what << ", " << o.what);
            HeldRowWorld w;
            db::Connection& c = w.t.conn();
            const auto value = [&](const QString& column) {
                return c
                    .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                .arg(column, wr.table, wr.key),
                            {wr.row})
                    .toString();
            };
            const auto otherPc = [&](const QString& set, const db::Params& params) {
                w.other->execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4")
                                     .arg(wr.table, set, wr.key)
                                     .arg(wr.row),
                                 params);
            };
            auto ds = rowOf(c, wr.table, wr.key, wr.row, wr.write);
            ASSERT_TRUE(ds->isNull(wr.nullColumn));
            const QString otherBefore = value(wr.otherColumn);
            ds->edit();
            // The clerk's change; the NULL item too where the other PC stores an empty text.
            ds->setValue(wr.typedColumn, wr.typed);
            if (o.other == Other::EmptyOverNull)
                ds->setValue(wr.nullColumn, QStringLiteral("이 PC 값"));
            switch (o.other) {
                case Other::SameItem:
                    otherPc(wr.typedColumn + QStringLiteral(" = ?"), {QStringLiteral("다른 PC")});
                    break;
                case Other::AnotherItem:
                    otherPc(wr.otherColumn + QStringLiteral(" = ?"), {wr.otherValue});
                    break;
                case Other::StampsOnly:
                    otherPc(QStringLiteral("LOGIN_NAME = '다른사람', DATA_EDIT_GUBUN = '수정', "
                                           "DATA_EDIT_DATE = '2024-06-01', DATA_EDIT_TIME = "
                                           "'11:11:11'"),
                            {});
                    break;
                case Other::EmptyOverNull:
                    otherPc(wr.nullColumn + QStringLiteral(" = ''"), {});
                    break;
                case Other::Deleted:
                    w.other->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                                         .arg(wr.table, wr.key)
                                         .arg(wr.row));
                    break;
            }
            if (o.other == Other::Deleted) {
                try {
                    ds->post();
                    ADD_FAILURE() << "a deleted row was saved";
                } catch (const db::RowGoneError& e) {
                    EXPECT_TRUE(e.userMessage().contains(wr.name)) << e.userMessage().toStdString();
                    EXPECT_TRUE(e.userMessage().contains(QStringLiteral("삭제되었습니다")));
                }
                EXPECT_TRUE(ds->editing()) << "the clerk's typing is kept to be seen";
                EXPECT_TRUE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                         .arg(wr.table, wr.key),
                                     {wr.row})
                                .toInt() == 0);
                continue;
            }
            if (o.other == Other::SameItem) {
                try {
                    ds->post();
                    ADD_FAILURE() << "written over the other PC's change";
                } catch (const db::ChangedSinceReadError& e) {
                    EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("[저장실패]")));
                    EXPECT_TRUE(e.userMessage().contains(wr.title))
                        << e.userMessage().toStdString();
                    EXPECT_TRUE(e.userMessage().contains(wr.name)) << e.userMessage().toStdString();
                }
                EXPECT_EQ(value(wr.typedColumn), QStringLiteral("다른 PC"));
                ASSERT_TRUE(ds->editing());
                EXPECT_EQ(ds->text(wr.typedColumn), QStringLiteral("다른 PC"));
                // Seen: posted again, it keeps the other PC's value.
                ds->post();
                EXPECT_EQ(value(wr.typedColumn), QStringLiteral("다른 PC"));
                continue;
            }
            ds->post();
            EXPECT_FALSE(ds->editing());
            EXPECT_EQ(value(wr.typedColumn), wr.typed);
            // The item the clerk left alone is not written back.
            EXPECT_EQ(value(wr.otherColumn),
                      o.other == Other::AnotherItem ? wr.otherValue : otherBefore);
            if (o.other == Other::EmptyOverNull) {
                EXPECT_EQ(value(wr.nullColumn), QStringLiteral("이 PC 값"));
            }
        }
    }
}

// A delete of a row another PC deleted first tells it, and the row leaves the list.
TEST(SaveWithoutAWait, ADeleteOfARowAlreadyGoneIsToldAndTheRowLeaves) {
    HeldRowWorld w;
    auto ds = rowOf(w.t.conn(), QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"), kCustomer);
    w.other->execute(QStringLiteral("DELETE FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {kCustomer});
    EXPECT_THROW(ds->remove(), db::RowGoneError);
    EXPECT_TRUE(ds->isEmpty());
}
