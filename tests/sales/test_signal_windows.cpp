// A stop signal (SIGTERM, SIGINT) while a window runs its own loop: the sales
// editor with a typed line not saved, the collection dialog, the product
// picker over the editor. Each case runs as the program does in a process of
// its own; the signal comes from outside. The program ends with status 0,
// the typed line is not written and the database checks clean.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/mainform/messageform.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/stopsignals.h"
#include "customers/customer_fixture.h"
#include "customers/hubqueries.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "ledgers/windows/registerledgers.h"
#include "products/windows/registerproducts.h"
#include "sales/windows/panmaeinform.h"
#include "sales/windows/registersales.h"
#include "support/selfchild.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

// The program in one process: the main window, the customer window, and the
// window the parent names open; READY once it shows; the loop runs until the
// signal, then the close path runs as main() runs it.
TEST(SignalChild, RunTheProgramUntilASignal) {
    const QString window = qEnvironmentVariable("VIMBO_SIGNAL_WINDOW");
    if (window.isEmpty()) GTEST_SKIP() << "started only by SignalWithAWindowOpen";
    test::ensureApp("signal_windows");
    // Before the first attach, as main() does.
    installStopSignals([] {
        if (Main_Form) Main_Form->closeOnSignal();
    });
    auto* t = new test::TestDb;  // lives on: the close path detaches it
    const QString dataFile = t->dataFile();
    db::Connection& c = t->conn();
    session().workingDate = QStringLiteral("2024-05-20");
    session().administrator = true;
    session().userName = QStringLiteral("관리자");
    for (const auto& [column, value] : std::vector<std::pair<const char*, const char*>>{
             {"P_NEW_6", "1"}, {"P_GUGAEK5", "1"}, {"P_PAN_HAP", "1"}, {"P_GITA_12", "1"}})
        settings::setLanCon1(QString::fromLatin1(column), QString::fromLatin1(value));
    test::insertCustomer(c, 1, QStringLiteral("가나상사"));
    for (const auto& [key, name] : std::vector<std::pair<int, const char*>>{
             {11, "사과 부사"}, {12, "사과 홍옥"}, {13, "배 신고"}})
        c.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, DANWI, "
                                 "MAECHULDANGA, MAEIBDANGA, HEUNJAEGO, JAE_STOP) "
                                 "VALUES (?, ?, '.', 'EA', 1000, 500, 100, '사용')"),
                  {key, QString::fromUtf8(name)});
    registerCoreWindows();
    customers::registerCustomerWindows();
    customers::registerHubWindows();
    products::registerProductWindows();
    sales::registerSalesWindows();
    ledgers::registerLedgerWindows();

    int rc = -1;
    {
        TMain_Form main;
        // What the login leaves: an administrator with every right, no start screen.
        main.setWorkingDate(QStringLiteral("2024-05-20"));
        main.setUserName(QStringLiteral("관리자"));
        main.setAdministrator(true);
        for (int n = 1; n <= 9; ++n) main.setRight(n, QStringLiteral("Yes"));
        main.finishSignIn();
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("2"));
        main.Form_StartForm_Timer1Timer();
        main.show();
        bool typed = false, ready = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (ready || !w || !w->isVisible()) return;
            if (auto* e = qobject_cast<sales::TPanMae_IN_Form*>(w)) {
                if (typed) return;
                typed = true;
                auto field = [e](const char* name) {
                    return e->findChild<QLineEdit*>(QLatin1String(name));
                };
                if (window == QLatin1String("picker")) {
                    // The search opens the picker over the editor: from the loop, not this slot.
                    QLineEdit* name = field("RzEdit2");
                    name->setText(QStringLiteral("사과"));
                    QMetaObject::invokeMethod(
                        e, [name] { test::key(name, Qt::Key_Return); }, Qt::QueuedConnection);
                    return;
                }
                field("RzEdit2")->setText(QStringLiteral("배 신고"));
                field("CurrencyEdit3")->setText(QStringLiteral("5"));
                field("CurrencyEdit2")->setText(QStringLiteral("1,000"));
                ready = true;
            } else if (typed) {
                // Over the editor: the product picker the search opened.
                ready = window == QLatin1String("picker");
                if (ready)
                    std::printf("picker %s\n", w->metaObject()->className());
            } else if (QByteArray(w->metaObject()->className()).endsWith("TPanMae_Hang_Form")) {
                ready = window == QLatin1String("collection");
            }
            if (ready) say("READY");
        });
        poll.start();
        QTimer::singleShot(0, &main, [&main, window] {
            main.RzBitBtn19Click();
            // The customer found, as a search in the customer window leaves it.
            db::Dataset& go = *DM1->dataset(QStringLiteral("Go_Query1"));
            go.close();
            go.setSelectSql(QStringLiteral("Select * From GoGaek Where GOGAEKCOUNT = :K"));
            go.setParam(QStringLiteral("K"), 1);
            go.open();
            customers::hub::reloadSlipList(*DM1, false);
            auto* hub = customers::Main_GoGaek_Form;
            ASSERT_TRUE(hub);
            if (window == QLatin1String("collection"))
                hub->RzBitBtn10Click();
            else
                hub->RzBitBtn38Click();
        });
        rc = QApplication::exec();
        main.finishSignalClose();
        EXPECT_TRUE(main.closingOnSignal());
        EXPECT_FALSE(DM1->pFIBDatabase1->connected());
    }
    EXPECT_EQ(rc, 0);
    // What a restart finds: no line typed and not saved, stock untouched.
    {
        auto check = t->secondConnection();
        EXPECT_EQ(check->scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt(), 0);
        EXPECT_EQ(check->scalar(QStringLiteral("SELECT SUM(HEUNJAEGO) FROM JAEPUM")).toDouble(), 300);
        check->detach();
    }
    EXPECT_EQ(test::gfixCheck(dataFile), QStringLiteral("0"));
    say("DONE");
}

TEST(SignalWithAWindowOpen, EndsWithStatusZeroAndACleanDatabase) {
    struct Case {
        const char* window;
        int signal;
    };
    const Case cases[] = {{"editor", SIGTERM}, {"editor", SIGINT},     {"collection", SIGTERM},
                          {"collection", SIGINT}, {"picker", SIGTERM}, {"picker", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + (c.signal == SIGTERM ? " SIGTERM" : " SIGINT"));
        QProcess child;
        ASSERT_TRUE(test::startSelfChild(
            child, QStringLiteral("SignalChild.RunTheProgramUntilASignal"),
            {{QStringLiteral("VIMBO_SIGNAL_WINDOW"), QString::fromLatin1(c.window)}}));
        QByteArray out = test::readUntil(child, "READY");
        ASSERT_TRUE(out.contains("READY")) << out.toStdString();
        ::kill(pid_t(child.processId()), c.signal);
        ASSERT_TRUE(child.waitForFinished(60000)) << "still running after the signal";
        out += child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("DONE")) << out.toStdString();
    }
}
