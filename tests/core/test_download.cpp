// Fetching one file from a stand-in download server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include "core/download/download.h"
#include "support/httpstub.h"

using namespace vimbo;
using namespace vimbo::download;
using B = test::HttpStub::Behaviour;

namespace {

// Runs DownloadRun against a local stub HTTP server and checks the result code, the bytes on disk
// and the requests the server saw. Two of the tests walk a table: each row sets up a fresh stub
// through its serve function, fetches one address into a fresh temporary folder and compares the
// outcome with the row. The other two follow single runs, to show what is refused before a request
// is sent and what one DownloadRun remembers between fetches. Each test calls app() first, so that
// a Qt application object exists before any networking.
QCoreApplication& app() {
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so all three
    // must be static rather than locals.
    static int argc = 1;
    static char name[] = "test_download";
    static char* argv[] = {name, nullptr};
    // Built on the first call and shared by later ones, since Qt allows one application object per
    // process. It is never deleted, so it outlives every test.
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return *a;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Hidden files are listed too, so a temporary file whose name starts with a dot would also show
// up.
QStringList leftovers(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(Download, OneTableOfAnswers) {
    app();
    // One row: serve prepares the stub, then a file of the given kind is fetched and must end in
    // expected.
    struct Case {
        const char* name;
        std::function<void(test::HttpStub&)> serve;
        Kind kind;
        Result expected;
    };
    const QByteArray body = "0123456789";
    const Case cases[] = {
        {"complete", [&](test::HttpStub& s) { s.put("/d/f.bin", body); }, Kind::Data,
         Result::Fetched},
        {"404", [](test::HttpStub&) {}, Kind::Data, Result::NotFound},
        {"closed after 3 of 10 bytes",
         [&](test::HttpStub& s) {
             s.put("/d/f.bin", body);
             // The body has 10 bytes but the connection ends after 3, so a partial body must count
             // as Failed and not as a short file.
             s.setBehaviour("/d/f.bin", B::CloseEarly, 3);
         },
         Kind::Data, Result::Failed},
        {"stalled",
         [&](test::HttpStub& s) {
             s.put("/d/f.bin", body);
             s.setBehaviour("/d/f.bin", B::Stall);
         },
         Kind::Data, Result::Failed},
        {"empty", [](test::HttpStub& s) { s.put("/d/f.bin", ""); }, Kind::Data, Result::Failed},
        {"list matching", [&](test::HttpStub& s) { s.putWithSum("/d/f.bin", body); }, Kind::Program,
         Result::Fetched},
        {"list mismatching", [&](test::HttpStub& s) { s.putWithSum("/d/f.bin", body, "other"); },
         Kind::Program, Result::Refused},
        {"list silent about the file",
         [&](test::HttpStub& s) {
             // The folder has a list, but it names only g.bin. A Data file the list doesn't
             // mention is still fetched.
             s.putWithSum("/d/g.bin", "x");
             s.put("/d/f.bin", body);
         },
         Kind::Data, Result::Fetched},
        {"list not answering",
         [&](test::HttpStub& s) {
             s.putWithSum("/d/f.bin", body);
             // The list breaks off after 5 bytes. Unlike an absent list, which lets the file
             // through, one that can't be read in full gives Refused, even for Data and though the
             // file itself is intact.
             s.setBehaviour("/d/SHA256SUMS", B::CloseEarly, 5);
         },
         Kind::Data, Result::Refused},
        {"list absent", [&](test::HttpStub& s) { s.put("/d/f.bin", body); }, Kind::Program,
         Result::Fetched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HttpStub stub;
        c.serve(stub);
        QTemporaryDir target;
        const QString file = target.path() + "/f.bin";
        {
            // An older file sits at the target before the fetch. The inner block closes it, so
            // "old" is on disk by the time the download starts.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        DownloadRun run(800);
        const Result r = run.fetch(stub.server() + "/d/f.bin", file, c.kind);
        // The enums are compared as ints so that a mismatch prints as plain numbers, next to the
        // run's own error text.
        EXPECT_EQ(int(r), int(c.expected)) << run.lastError().toStdString();
        if (r == Result::Fetched) {
            EXPECT_EQ(readAll(file), readAll(stub.folder() + "/d/f.bin"));
            // The executable bit must follow the kind in both directions: set for Program, not set
            // for Data.
            EXPECT_EQ(QFileInfo(file).isExecutable(), c.kind == Kind::Program);
        } else {
            EXPECT_EQ(readAll(file), "old");  // the old target is intact
        }
        // Holds after success and failure alike: f.bin, new or old, is the only file in the
        // folder.
        EXPECT_EQ(leftovers(target.path()), QStringList{"f.bin"});  // no temporary file left
    }
}

TEST(Download, ProgramsOverPlainHttpOnlyFromThisPc) {
    app();
    test::HttpStub stub;
    stub.put("/d/p", "#!/bin/sh\n");
    QTemporaryDir target;
    DownloadRun run(800);
    // The host merely begins with "localhost", so a check by prefix would wrongly take it for this
    // PC. The port is the stub's own.
    EXPECT_EQ(run.fetch("http://localhost.invalid:" + QString::number(stub.port()) + "/d/p",
                        target.path() + "/p", Kind::Program),
              Result::Refused);
    // Zero requests shows that the address alone decides, before anything is sent.
    EXPECT_EQ(run.requestCount(), 0);
    EXPECT_TRUE(stub.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target.path() + "/p"));
    // The two addresses differ only in their scheme, so https versus http is what decides here.
    EXPECT_TRUE(programSourceAllowed("https://vimbo.example.com/Down/V_22/Vimbo_22"));
    EXPECT_FALSE(programSourceAllowed("http://vimbo.example.com/Down/V_22/Vimbo_22"));
}

TEST(Download, TheListIsReadOncePerFolderAndADeadServerOnce) {
    app();
    test::HttpStub stub;
    stub.putWithSum("/d/a", "aaa");
    stub.putWithSum("/d/b", "bbb");
    QTemporaryDir target;
    DownloadRun run(800);
    EXPECT_EQ(run.fetch(stub.server() + "/d/a", target.path() + "/a"), Result::Fetched);
    EXPECT_EQ(run.fetch(stub.server() + "/d/b", target.path() + "/b"), Result::Fetched);
    // The exact order matters: the list comes before the first file, and the second file from the
    // same folder reuses it without asking again.
    EXPECT_EQ(stub.requests(), (QStringList{"/d/SHA256SUMS", "/d/a", "/d/b"}));

    // A port nobody listens on: one failure, then the rest is skipped unasked.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the probe afterwards leaves a port number
    // with no listener, so connecting to it fails.
    probe.listen(QHostAddress::LocalHost, 0);
    const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    DownloadRun down(800);
    EXPECT_EQ(down.fetch(dead + "/d/a", target.path() + "/x"), Result::ServerDown);
    // Another folder on the same server, so the remembered failure belongs to the server and not
    // to the folder. The count stays at 1 because this call sends nothing.
    EXPECT_EQ(down.fetch(dead + "/e/b", target.path() + "/y"), Result::ServerDown);
    EXPECT_EQ(down.requestCount(), 1);
}

// Every address a redirect leads to is checked, and a body has a ceiling per
// kind of file: a redirect to another host over plain http and a body without
// a length that never ends are refused, leaving no file; a plain file comes.
TEST(Download, RedirectsStayOnTheirHostAndBodiesHaveALimit) {
    app();
    // As in the first table, plus errorPart, a piece of text that lastError() must contain.
    struct Case {
        const char* name;
        std::function<void(test::HttpStub&)> serve;
        Kind kind;
        Result expected;
        const char* errorPart;
    };
    const QByteArray body = "#!/bin/sh\necho ok\n";
    const Case cases[] = {
        {"redirect to another host over http",
         [](test::HttpStub& s) {
             s.setRedirect("/d/f", QStringLiteral("http://localhost:%1/e/f").arg(s.port()));
             s.put("/e/f", "#!/bin/sh\necho other\n");
         },
         Kind::Program, Result::Refused, "허용되지 않은 주소"},
        {"redirect of a template to another host",
         [](test::HttpStub& s) {
             s.setRedirect("/d/f", QStringLiteral("http://localhost:%1/e/f").arg(s.port()));
             s.put("/e/f", "other");
         },
         Kind::Data, Result::Refused, "허용되지 않은 주소"},
        {"redirect on the same host",
         [&](test::HttpStub& s) {
             s.setRedirect("/d/f", s.server() + "/e/f");
             s.put("/e/f", body);
         },
         Kind::Program, Result::Fetched, ""},
        {"endless body of a template",
         [](test::HttpStub& s) { s.setBehaviour("/d/f", B::Endless); }, Kind::Data,
         Result::Failed, "파일이 너무 큽니다"},
        {"endless body of a marker", [](test::HttpStub& s) { s.setBehaviour("/d/f", B::Endless); },
         Kind::Marker, Result::Failed, "파일이 너무 큽니다"},
        {"endless body of a program",
         [](test::HttpStub& s) { s.setBehaviour("/d/f", B::Endless); }, Kind::Program,
         Result::Failed, "파일이 너무 큽니다"},
        {"the program itself", [&](test::HttpStub& s) { s.putWithSum("/d/f", body); },
         Kind::Program, Result::Fetched, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HttpStub stub;
        c.serve(stub);
        QTemporaryDir target;
        const QString file = target.path() + "/f";
        DownloadRun run(5000);
        const Result r = run.fetch(stub.server() + "/d/f", file, c.kind);
        EXPECT_EQ(int(r), int(c.expected)) << run.lastError().toStdString();
        // Failed has several causes, such as a stall or an early close. The text pins the endless
        // bodies to the size limit.
        EXPECT_TRUE(run.lastError().contains(QString::fromUtf8(c.errorPart)))
            << run.lastError().toStdString();
        if (r == Result::Fetched) {
            EXPECT_EQ(readAll(file), body);
        } else {
            // No old file was placed in this test, so after a failure the folder must be
            // completely empty.
            EXPECT_TRUE(leftovers(target.path()).isEmpty())
                << leftovers(target.path()).join(',').toStdString();
        }
        // A refused redirect must be stopped before its target is requested; discarding the answer
        // afterwards would not be enough.
        EXPECT_FALSE(stub.requests().contains("/e/f") && c.expected == Result::Refused);
    }
    // Shifting by 20 turns MiB into bytes: 512 MiB is 536870912, 1 MiB is 1048576 and 64 MiB is
    // 67108864. The LL suffix keeps the arithmetic in 64 bits.
    EXPECT_EQ(sizeLimit(Kind::Program), 512LL << 20);
    EXPECT_EQ(sizeLimit(Kind::Marker), 1LL << 20);
    EXPECT_EQ(sizeLimit(Kind::Data), 64LL << 20);
}
