// The window of the first start on an older program's database: it says
// which part of the update runs and counts the slips done of all.
#include <gtest/gtest.h>

#include <QFile>
#include <QProgressDialog>
#include <QTimer>

#include "core/dm1.h"
#include "core/test_upgrade_olddb.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/steps.h"
#include "loginhelpers.h"
#include "signin/windows/loginrepairs.h"
#include "support/testdb.h"

using namespace vimbo;

TEST(FirstStartWindow, SaysThePartOfTheUpdateAndCountsTheSlips) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    // An older program's database of 2,100 slips in the program folder.
    t.dm().leaveBusiness();
    QFile::remove(t.dataFile());
    test::upgrade::createOldDatabase(t.dataFile());
    test::upgrade::addOlderShopSlips(t.dataFile(), 2100);
    t.dm().returnToBusiness();
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    test::MessageRecorder messages;
    TMain_Form main;

    // What the window shows each time the update lets it paint.
    struct Shown {
        QString label;
        int value, maximum;
    };
    std::vector<Shown> shown;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
                if (shown.empty() || shown.back().label != d->labelText() ||
                    shown.back().value != d->value())
                    shown.push_back({d->labelText(), d->value(), d->maximum()});
    });
    look.start();
    // The steps ask for the program to be started again.
    EXPECT_EQ(signin::runLoginRepairs(t.dm(), main), signin::RepairOutcome::EndProgram);
    look.stop();
    upgrade::setUnfinishedSlipCleanup({});

    QStringList parts;
    int moving = 0;
    for (const Shown& s : shown) {
        if (s.label.startsWith(QStringLiteral("[업데이트")))
            if (const QString part = s.label.section(QLatin1Char('\r'), 0, 0);
                !parts.contains(part))
                parts << part;
        if (s.label.contains(QStringLiteral("\r전표 ")) && s.value > 0 && s.value < s.maximum) {
            ++moving;
            EXPECT_GT(s.maximum, 2100);
        }
    }
    EXPECT_EQ(parts, QStringList({QStringLiteral("[업데이트 1/3] 이전 버전의 자료를 이 버전에 맞게 "
                                                 "바꾸고 있습니다."),
                                  QStringLiteral("[업데이트 2/3] 이 버전에 맞게 자료를 정리하고 "
                                                 "월별 집계를 만들고 있습니다."),
                                  QStringLiteral("[업데이트 3/3] 색인을 만들고 있습니다.")}));
    EXPECT_GT(moving, 0);
    // Closed at the end, the cursor as it was.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QProgressDialog*>(w)) {
            EXPECT_FALSE(d->isVisible());
        }
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    auto c = test::upgrade::attachTo(t.dataFile(), QStringLiteral("look"));
    EXPECT_EQ(c->scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'")
                  .toInt(),
              upgrade::detail::kOwnStepVersion);
}
