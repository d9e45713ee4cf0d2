// Several processes on one database through a private Firebird server.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSortFilterProxyModel>

#include "core/db/dataset.h"
#include "core/db/datasetmodel.h"
#include "core/db/fbconnection.h"
#include "core/messages.h"
#include "support/fbserver.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {
int probe(const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(VIMBO_DBPROBE, args);
    p.waitForFinished(120000);
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitCode();
}
}  // namespace

TEST(Server, TwoProcessesShareOneDatabaseOverTcp) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString db = server.address("V_22_DATA.FDB");
    ASSERT_EQ(probe({db, server.password(), "create"}), 0);
    ASSERT_EQ(probe({db, server.password(), "write-customer", "7", QStringLiteral("똠햏 상사")}),
              0);
    QString read;
    ASSERT_EQ(probe({db, server.password(), "read-customer", "7"}, &read), 0);
    EXPECT_EQ(read, QStringLiteral("똠햏 상사"));

    // A wrong password is refused with a typed error, not a crash.
    db::Connection c("client", 1);
    db::ConnectOptions o;
    o.database = db;
    o.password = "wrong";
    EXPECT_THROW(c.attach(o), db::DbError);
    // A file the server does not have is told as a file that would not open,
    // not as a full disk.
    {
        db::ConnectOptions missing = o;
        missing.password = server.password();
        missing.database = server.address("NO_SUCH_FILE.FDB");
        try {
            c.attach(missing);
            ADD_FAILURE() << "attached to a missing file";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("[ 자료파일 열기 실패 ]")))
                << e.userMessage().toStdString();
        }
    }

    // The server going away mid-session is a lost connection, reported once.
    o.password = server.password();
    c.attach(o);
    int lost = 0;
    c.onConnectionLost = [&](db::Connection&) { ++lost; };
    // A list in a grid, sorted as the windows' grids are, showing rows.
    db::Dataset list(&c, "list");
    list.setSelectSql("SELECT GOGAEKCOUNT, GOGAEKNAME FROM GOGAEK");
    list.open();
    db::DatasetModel model(&list);
    model.setColumns({"GOGAEKNAME", "GOGAEKCOUNT"}, {"거래처명", ""});
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.sort(0);
    ASSERT_GT(sorted.rowCount(), 0);
    int resets = 0;
    QObject::connect(&sorted, &QAbstractItemModel::modelReset, [&] { ++resets; });

    server.stop();
    try {
        c.select("SELECT COUNT(*) FROM GOGAEK");
        ADD_FAILURE() << "no error";
    } catch (const db::LostConnectionError& e) {
        // The program's end tells it: the edges show nothing of it.
        EXPECT_TRUE(e.toldElsewhere());
    }
    EXPECT_EQ(lost, 1);
    // Every later call fails at once, still told elsewhere; an edge shows nothing.
    test::MessageRecorder shown;
    EXPECT_FALSE(ui::runGuarded([&] { list.reopen(); }));
    EXPECT_TRUE(shown.messages.isEmpty()) << shown.messages.join('\n').toStdString();
    EXPECT_EQ(lost, 1);

    // Released, the dataset is closed and every view over it is empty before
    // it paints again; whatever a header or cell asks answers empty.
    c.releaseDatasets();
    EXPECT_FALSE(list.isOpen());
    EXPECT_GE(resets, 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(sorted.rowCount(), 0);
    const struct {
        int section;
        const char* header;
    } headers[] = {{-1, ""}, {0, "거래처명"}, {1, "GOGAEKCOUNT"}, {2, ""}, {99, ""}};
    for (const auto& h : headers) {
        SCOPED_TRACE(h.section);
        EXPECT_EQ(model.headerData(h.section, Qt::Horizontal, Qt::DisplayRole).toString(),
                  h.header);
        EXPECT_EQ(sorted.headerData(h.section, Qt::Horizontal).toString(), h.header);
        EXPECT_FALSE(model.data(model.index(0, h.section), Qt::DisplayRole).isValid());
    }
    c.detach();
}

// A model whose dataset is gone shows nothing and answers empty.
TEST(Server, AModelOutlivingItsDatasetAnswersEmpty) {
    auto* ds = new db::Dataset(nullptr, "memory");
    ds->defineMemoryColumns({"A", "B"});
    ds->open();
    db::DatasetModel model(ds);
    ASSERT_EQ(model.columnCount(), 2);
    delete ds;
    EXPECT_EQ(model.dataset(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_EQ(model.fieldAt(0), "");
}
