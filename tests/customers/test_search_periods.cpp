// The date boxes of every registered window, eleven years after the shop
// began: the start and end of a period searched by (a report's, a ledger's,
// a list's) take "20150101" typed, as a clerk searches everything since then;
// every other box, where a record's date is written (a slip's, the closing
// date, a registration date), still refuses it and keeps its date.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>

#include "app/windows/registerall.h"
#include "core/ui/datebox.h"
#include "registered_windows.h"
#include "signin/windows/configform.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "test_hub_fixture.h"

using namespace vimbo;

namespace {

const QDate kWorking(2026, 5, 20);
const QString kTyped = QStringLiteral("20150101");
const QDate kTypedDate(2015, 1, 1);

// The period boxes of the main windows; a dialog's are reached by its
// opener, a button of the window.
struct Periods {
    const char* window;
    QStringList boxes;
    const char* opener = nullptr;
};

const QStringList kFromTo = {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")};
const QStringList kTotals = {QStringLiteral("PanMae_DateEdit1"),
                             QStringLiteral("PanMae_DateEdit2")};
const QStringList kInvoiceLists = {QStringLiteral("SaeGum_RzDateTimeEdit1"),
                                   QStringLiteral("SaeGum_RzDateTimeEdit2")};

const Periods kPeriods[] = {
    // reports
    {"Main_JibGae_Date_New_Form", kTotals},
    {"Main_JibGae_GeunJuk_New_Form", kTotals},
    {"Main_JibGae_DamDang_New_Form", kTotals},
    {"Main_JibGae_GO_JIYEG_New_Form", kTotals},
    {"Main_JibGae_GuBun_New_Form", kTotals},
    {"Main_JibGae_ChangGo_New_Form", kTotals},
    {"Main_JibGae_JaePum_New_Form", kTotals},
    {"Main_JibGae_JaePum_New_Form", kTotals, "A_RzBitBtn27"},  // its conditions
    {"Main_JibGae_GoGaek_New_Form", kTotals},
    // ledgers and lists
    {"TPanMae_GibGae_Form",
     {"RzDateTimeEdit1", "RzDateTimeEdit2", "DateEdit1", "DateEdit2", "DateEdit3", "DateEdit4",
      "DateEdit5", "DateEdit6"}},
    {"TPanMae_TopList_Form", kFromTo},
    {"TPanMae_SaeBuList_Form", kFromTo},
    {"TPanMae_SaeBuList_2_Form", kFromTo},
    {"TPanMae_Excel_Fm", kFromTo},
    {"Main_Pay_Form", kFromTo},
    {"Main_ILIL1_Form", {"DateEdit1"}},  // the day the daily ledger shows
    {"TPanMae_Parcel", kFromTo},
    {"TGeun_Pan_Form", kTotals},
    {"Main_JaePum_SS_Form", {"Date_Edit"}},  // the day the production list shows
    // customers
    {"TGo_GR_SH_Form", {"DateEdit3", "DateEdit4"}},
    {"TGoGaek_DM_Form", {"RzDateTimeEdit1", "RzDateTimeEdit2"}},
    // invoice lists
    {"Main_SaeGum_Form", kInvoiceLists},
    {"Main_SaeGum_Form", {"RzDateTimeEdit1", "RzDateTimeEdit2"}, "RzBitBtn68"},  // its search
    {"Main_SaeGum_JJ_Form", kFromTo},
    {"Main_SaeGum_Print_Form", kInvoiceLists},
    {"Main_SaeGum_Print_JJ_Form", kInvoiceLists},
    {"TSaeGum_GibGae_Form", {"DateEdit19", "DateEdit29"}},
};

// Record boxes the sweep must meet: a slip's date, the closing date, a
// customer's registration date.
const std::pair<const char*, const char*> kRecords[] = {
    {"TPanMae_In_Selec_Form", "RzDBDateTimeEdit1"},
    {"TConfig_Form", "dt_Magam"},
    {"TGoGaek_Form_2", "RzDBDateTimeEdit1"},
};

// The widgets of an open window: its own, and those its panel brought into
// the main window when it docked there.
template <typename T>
QList<T*> partsOf(QWidget* w, QWidget& main, const QSet<QObject*>& mainsOwn) {
    QList<T*> found = w->findChildren<T*>();
    for (T* p : main.findChildren<T*>())
        if (!mainsOwn.contains(p) && !found.contains(p)) found << p;
    return found;
}

// Types the date into the box as a clerk does: its page shown, the box focused.
void typeInto(ui::DateBox* box) {
    for (QWidget* w = box; w->parentWidget(); w = w->parentWidget())
        if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget()))
            pages->setCurrentWidget(w);
    box->window()->activateWindow();
    box->setFocus();
    test::settle();
    test::typeKeys(box, kTyped);
    test::settle();
}

QString keyOf(const QString& window, const QString& box) { return window + '/' + box; }

}  // namespace

TEST(SearchPeriods, PeriodBoxesTakeADateElevenYearsBackAndRecordBoxesRefuseIt) {
    test::HubDb h;
    test::MessageRecorder messages;
    messages.answer = false;
    registerAllWindows();
    h.addCustomer(1, QStringLiteral("가나상사"));
    h.chooseCustomer(1);
    TMain_Form mf;
    test::signInAdministrator(mf, kWorking.toString(Qt::ISODate));
    mf.show();
    ASSERT_EQ(session().workingDate, kWorking.toString(Qt::ISODate));
    QSet<QObject*> mainsOwn;
    for (QWidget* p : mf.findChildren<QWidget*>()) mainsOwn.insert(p);

    QSet<QString> periods, records;
    for (const Periods& p : kPeriods)
        if (!p.opener)
            for (const QString& b : p.boxes)
                periods.insert(keyOf(QString::fromLatin1(p.window), b));
    for (const auto& [window, box] : kRecords)
        records.insert(keyOf(QString::fromLatin1(window), QString::fromLatin1(box)));

    QSet<QString> taken, refused;
    QStringList wrong;
    test::forEachShownWindow(mf, [&](const QString& name, QPointer<QWidget>& w) {
        // The closing date opens to typing once the administrator unlocks it.
        if (auto* settings = qobject_cast<signin::TConfig_Form*>(w.data()))
            settings->unlockClosingDate();
        for (ui::DateBox* box : partsOf<ui::DateBox>(w, mf, mainsOwn)) {
            const QString key = keyOf(name, box->objectName());
            const QDate before = box->date();
            typeInto(box);
            if (!w) return;
            const bool period = periods.contains(key);
            (box->date() == kTypedDate ? taken : refused).insert(key);
            if (box->date() != (period ? kTypedDate : before))
                wrong << key + QStringLiteral(": ") + box->date().toString(Qt::ISODate);
            // A record's box names the dates that may be typed, up to ten
            // years from the working date.
            if (records.contains(key)) {
                EXPECT_TRUE(box->hintShown().contains(QStringLiteral("2036-05-20까지")))
                    << key.toStdString() << ": " << box->hintShown().toStdString();
            }
        }
        // A dialog's period boxes, reached by its opener.
        for (const Periods& p : kPeriods) {
            if (!p.opener || name != QLatin1String(p.window) || !w) continue;
            QAbstractButton* opener = nullptr;
            for (QAbstractButton* b : partsOf<QAbstractButton>(w, mf, mainsOwn))
                if (b->objectName() == QLatin1String(p.opener)) opener = b;
            ASSERT_TRUE(opener) << p.opener;
            bool shown = false;
            test::WhenModal dialog([&](QWidget* d) {
                shown = true;
                for (const QString& b : p.boxes) {
                    auto* box = d->findChild<ui::DateBox*>(b);
                    ASSERT_TRUE(box) << b.toStdString();
                    typeInto(box);
                    EXPECT_EQ(box->date(), kTypedDate)
                        << d->objectName().toStdString() << '/' << b.toStdString();
                }
                d->close();
            });
            opener->click();
            EXPECT_TRUE(shown) << p.opener;
        }
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    // Every box of the tables was met where the sweep opened its window.
    for (const QString& key : periods) EXPECT_TRUE(taken.contains(key)) << key.toStdString();
    for (const QString& key : records) EXPECT_TRUE(refused.contains(key)) << key.toStdString();
}
