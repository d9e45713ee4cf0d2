// Small screens: the main window with the customer window embedded, laid out
// at the smallest screen the program supports and at a large one (nothing
// overlaps, nothing is pushed off the window); every registered window on the
// test screen; the print preview's commands on narrow widths. With
// VIMBO_SCREENSHOTS set to a folder the tests also leave screenshots there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "app/windows/registerall.h"
#include "core/configkeys.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/mainform/messageform.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/ui/flowlayout.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "registered_windows.h"
#include "support/widgetdrive.h"
#include "test_hub_fixture.h"

using namespace vimbo;

namespace {

using test::forEachShownWindow;

void signIn(TMain_Form& mf) {
    test::signInAdministrator(mf, QStringLiteral("2024-05-20"));
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("2"));
    mf.Form_StartForm_Timer1Timer();
}

// The widget's rectangle in the main window's coordinates.
QRect inWindow(const QWidget* w, const QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Visible widgets among the named ones must lie inside the window and apart.
void expectApartAndInside(const QWidget& window, const QStringList& names) {
    QList<QPair<QString, QRect>> rects;
    for (const QString& n : names) {
        const QList<QWidget*> found = window.findChildren<QWidget*>(n);
        ASSERT_FALSE(found.isEmpty()) << n.toStdString();
        for (QWidget* w : found) {
            if (!w->isVisible()) continue;
            const QRect r = inWindow(w, &window);
            EXPECT_TRUE(window.rect().contains(r)) << n.toStdString() << " leaves the window at "
                                                   << window.width() << "x" << window.height();
            EXPECT_GT(r.width(), 0) << n.toStdString();
            rects << qMakePair(n, r);
        }
    }
    for (int i = 0; i < rects.size(); ++i)
        for (int j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].second.intersects(rects[j].second))
                << rects[i].first.toStdString() << " overlaps " << rects[j].first.toStdString()
                << " at " << window.width() << "x" << window.height();
}

QSize screenRoom() {
    // What a window manager's frame leaves of the free area (as the program reckons).
    return QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(16, 40);
}

}  // namespace

TEST(SmallScreens, MainWindowAndCustomerWindowFitFrom1024x768Up) {
    test::HubDb h;
    customers::registerCustomerWindows();
    customers::registerHubWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    h.addSlip(10, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 1));
    TMain_Form mf;
    signIn(mf);
    mf.show();
    const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS");
    for (const QSize size : {QSize(1024, 768), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        mf.resize(size);
        for (const char* opener : {"RzBitBtn19", "A_RzBitBtn23"}) {  // slip mode, customer mode
            SCOPED_TRACE(opener);
            mf.buttonNamed(QString::fromLatin1(opener))->click();
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            EXPECT_EQ(mf.size(), size) << "the window cannot take the screen's size";
            // The toolbar: logo, buttons, company name.
            expectApartAndInside(mf, {"lb_Main", "RzBitBtn19", "A_RzBitBtn23", "RzBitBtn7",
                                      "RzBitBtn31", "RzBitBtn20", "RzBitBtn6", "RzBitBtn8",
                                      "RzBitBtn4", "RzBitBtn5", "RzBitBtn11", "Label28"});
            // The customer window's title bar, search bar and the notes above the slips.
            expectApartAndInside(mf, {"Label3", "RzBitBtn5", "RzBitBtn37", "RzBitBtn3"});
            expectApartAndInside(mf, {"Go_RzEdit1", "RzBitBtn2", "RzBitBtn16", "RzBitBtn17",
                                      "RzBitBtn47", "RzBitBtn8"});
            QWidget* slips = mf.findChild<QWidget*>(QStringLiteral("RzPanel16"));
            ASSERT_TRUE(slips);
            if (slips->isVisible()) {
                // The summary, the memo and the two notes with the slip search.
                QStringList parts;
                for (QWidget* w : slips->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (w->isVisible() && !w->objectName().isEmpty()) parts << w->objectName();
                expectApartAndInside(mf, parts);
                expectApartAndInside(mf, {"RzLabel_Note1", "RzLabel_Note2", "RzEdit2",
                                          "RzBitBtn22_1_JCHE", "TOP_dbgd_1"});
                // Each note shows its whole text.
                for (const char* name : {"RzLabel_Note1", "RzLabel_Note2"}) {
                    auto* note = mf.findChild<QLabel*>(QString::fromLatin1(name));
                    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << name;
                }
            }
            if (!shots.isEmpty())
                mf.grab().save(QDir(shots).filePath(QStringLiteral("%1_%2x%3.png")
                                                        .arg(opener)
                                                        .arg(size.width())
                                                        .arg(size.height())));
        }
    }
    mf.SubForm_Close_Button1Click();
}

// Every window the program registers, shown on the test screen (smaller than
// 1024x768): it fits the screen without being squeezed below what its layout
// needs; a window whose content needs more scrolls.
TEST(SmallScreens, EveryRegisteredWindowFitsTheScreen) {
    test::HubDb h;
    test::MessageRecorder messages;
    registerAllWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    TMain_Form mf;
    signIn(mf);
    const QSize room = screenRoom();
    int shown = 0, scrolling = 0;
    forEachShownWindow(mf, [&](const QString&, QPointer<QWidget>& w) {
        if (!w->isWindow()) return;
        ++shown;
        EXPECT_LE(w->width(), room.width());
        EXPECT_LE(w->height(), room.height());
        const QSize need = w->minimumSizeHint();
        EXPECT_GE(w->width(), need.width()) << "squeezed";
        EXPECT_GE(w->height(), need.height()) << "squeezed";
        if (w->findChild<QScrollArea*>(QStringLiteral("ScreenFit_ScrollArea"))) ++scrolling;
    });
    EXPECT_GE(shown, 20);
    // The sales editor at least needs more than this screen.
    EXPECT_GE(scrolling, 1);
}

// Every registered window as the user leaves it with Esc: a dialog closes, as
// with its close button, without a question when nothing was changed; any
// other window takes the key without harm.
TEST(SmallScreens, EscClosesEveryRegisteredDialog) {
    test::HubDb h;
    test::MessageRecorder messages;
    messages.answer = false;
    registerAllWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    TMain_Form mf;
    signIn(mf);
    QStringList stayed, asked;
    int dialogs = 0;
    forEachShownWindow(mf, [&](const QString& name, QPointer<QWidget>& w) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && w->isAncestorOf(focus) ? focus : w.data();
        const bool dialog = qobject_cast<QDialog*>(w) != nullptr;
        messages.messages.clear();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &esc);
        test::settle();
        if (!dialog) return;
        ++dialogs;
        if (w && w->isVisible()) stayed << name;
        if (!messages.messages.isEmpty())
            asked << name + QStringLiteral(": ") + messages.messages.join('|');
    });
    EXPECT_GE(dialogs, 20);
    EXPECT_TRUE(stayed.isEmpty()) << "Esc left open: " << stayed.join(", ").toStdString();
    EXPECT_TRUE(asked.isEmpty()) << asked.join("\n").toStdString();
}

// A window larger than the screen scrolls and keeps working; a small one is
// left alone; fitting twice wraps once.
TEST(SmallScreens, ALargeWindowScrollsAndKeepsItsControls) {
    test::hubApp();
    const QSize room = screenRoom();
    for (const bool large : {true, false}) {
        SCOPED_TRACE(large);
        QDialog d;
        d.setObjectName(QStringLiteral("Big"));
        auto* box = new QVBoxLayout(&d);
        auto* field = new QLineEdit(&d);
        field->setObjectName(QStringLiteral("Field"));
        field->setMinimumSize(large ? room + QSize(300, 300) : QSize(200, 20));
        auto* ok = new QPushButton(QStringLiteral("확인"), &d);
        ok->setObjectName(QStringLiteral("Ok"));
        QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
        box->addWidget(field);
        box->addWidget(ok);
        ui::fitToScreenWhenShown(&d);
        d.show();
        test::settle();
        EXPECT_EQ(ui::fitToScreen(&d), large);  // a second look: already fitted
        EXPECT_EQ(d.findChildren<QScrollArea*>().size(), large ? 1 : 0);
        EXPECT_LE(d.width(), std::max(room.width(), 200 + 40));
        EXPECT_LE(d.height(), room.height());
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Field")), field);
        d.findChild<QPushButton*>(QStringLiteral("Ok"))->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
}

// A window scrolls at every moment only where its content needs it: a panel
// shown later that does not fit brings a bar, hiding it takes the bar away;
// a short tab of a long window shows whole with no bar over empty space, the
// long tab scrolls down only.
TEST(SmallScreens, AWindowScrollsOnlyWhileItsContentNeedsIt) {
    test::hubApp();
    const QSize room = screenRoom();
    QDialog d;
    d.setObjectName(QStringLiteral("Growing"));
    auto* box = new QVBoxLayout(&d);
    auto* ok = new QPushButton(QStringLiteral("닫기[F12]"), &d);
    auto* panel = new QLineEdit(&d);
    panel->setMinimumSize(200, room.height() + 100);
    panel->hide();
    auto* pages = new QTabWidget(&d);
    // Pages as forms make them: what they need comes from their fields.
    auto page = [](int height) {
        auto* p = new QWidget;
        auto* field = new QLineEdit(p);
        field->setMinimumSize(300, height);
        (new QVBoxLayout(p))->addWidget(field);
        return p;
    };
    QWidget* shortPage = page(100);
    QWidget* longPage = page(room.height() + 200);
    pages->addTab(shortPage, QStringLiteral("짧은 쪽"));
    box->addWidget(ok);
    box->addWidget(panel);
    box->addWidget(pages);
    ui::fitToScreenWhenShown(&d);
    d.show();
    test::settle();
    auto area = [&] { return d.findChild<QScrollArea*>(QStringLiteral("ScreenFit_ScrollArea")); };
    ASSERT_FALSE(area());
    // Shown later, too tall: a bar down, none sideways, the window on the screen.
    panel->show();
    test::settle();
    ASSERT_TRUE(area());
    EXPECT_TRUE(area()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area()->horizontalScrollBar()->isVisible());
    EXPECT_LE(d.height(), room.height());
    EXPECT_TRUE(area()->widget()->isAncestorOf(panel));  // the controls came along
    // Hidden again: no bar over the space it left.
    panel->hide();
    test::settle();
    EXPECT_FALSE(area()->verticalScrollBar()->isVisible());
    EXPECT_TRUE(d.rect().contains(QRect(ok->mapTo(&d, QPoint()), ok->size())));
    // Tabs: the short one whole with no bar, the long one scrolls, and back.
    pages->addTab(longPage, QStringLiteral("긴 쪽"));
    test::settle();
    for (const int page : {0, 1, 0}) {
        SCOPED_TRACE(page);
        pages->setCurrentIndex(page);
        test::settle();
        EXPECT_EQ(area()->verticalScrollBar()->isVisible(), page == 1);
        EXPECT_FALSE(area()->horizontalScrollBar()->isVisible());
        EXPECT_LE(d.height(), room.height());
    }
    // Left alone, the window rests: a fit asks for no layout that brings
    // another fit.
    struct Count : QObject {
        int requests = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::LayoutRequest) ++requests;
            return false;
        }
    } count;
    area()->widget()->installEventFilter(&count);
    for (int i = 0; i < 200; ++i) QCoreApplication::processEvents();
    EXPECT_LE(count.requests, 2) << "layout requests while idle";
}

// The print preview's commands wrap onto more rows as the window narrows:
// each stays inside the window, none overlaps another or the page, and 닫기
// keeps the right end.
TEST(SmallScreens, PrintPreviewCommandsWrapInsideTheWindow) {
    test::hubApp();
    preview::TMain_Print_Form p;
    p.show();
    const QStringList commands = {"RzBitBtn1", "RzBitBtn2",  "RzBitBtn3",     "RzBitBtn4",
                                  "RzBitBtn6", "ZoomCB",     "RzBitBtn7",     "RzBitBtn8",
                                  "RzBitBtn9", "RzBitBtn10", "RzMenuButton1", "bt_Fax",
                                  "bt_eMail",  "bt_eMail2",  "RzBitBtn5"};
    const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS");
    for (const int width : {1400, 1000, 700, 420}) {
        SCOPED_TRACE(width);
        p.resize(width, 600);
        test::settle();
        ASSERT_EQ(p.width(), width) << "the commands hold the window wider";
        expectApartAndInside(p, commands + QStringList{QStringLiteral("frxPreview1")});
        QWidget* close = p.findChild<QWidget*>(QStringLiteral("RzBitBtn5"));
        EXPECT_GE(close->geometry().right(), p.width() - 12);
        if (!shots.isEmpty())
            p.grab().save(QDir(shots).filePath(QStringLiteral("preview_%1.png").arg(width)));
    }
}

// A row whose controls all keep to the right (the product window's commands):
// they wrap, stay right-aligned and the row grows in height.
TEST(SmallScreens, FlowRowKeepsItsControlsRightAndWraps) {
    test::hubApp();
    QWidget host;
    auto* row = new ui::FlowLayout(&host);
    QList<QPushButton*> buttons;
    for (int i = 0; i < 6; ++i) {
        buttons << new QPushButton(QStringLiteral("명령%1").arg(i), &host);
        buttons.last()->setFixedWidth(100);
        row->addTrailingWidget(buttons.last());
    }
    EXPECT_EQ(row->minimumSize().width(), 100);
    const int oneRow = row->heightForWidth(1000);
    EXPECT_GT(row->heightForWidth(250), 2 * oneRow);  // three rows of two
    host.resize(1000, oneRow);
    host.show();
    test::settle();
    EXPECT_EQ(buttons.last()->geometry().right(), 999);
    EXPECT_EQ(buttons.first()->y(), buttons.last()->y());
    host.resize(250, row->heightForWidth(250));
    test::settle();
    for (QPushButton* b : buttons) {
        EXPECT_TRUE(host.rect().contains(b->geometry())) << b->text().toStdString();
    }
    EXPECT_EQ(buttons[1]->geometry().right(), 249);
    EXPECT_EQ(buttons[5]->geometry().right(), 249);
    EXPECT_LT(buttons[1]->y(), buttons[3]->y());
}
