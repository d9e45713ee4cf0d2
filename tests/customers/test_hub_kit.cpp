// The shared window kit: text helpers, the colour schemes of the theme and the
// dataset grid.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/ui/kccxgrid.h"
#include "core/ui/subscreen.h"
#include "core/ui/texthelpers.h"
#include "core/ui/theme.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::ui;

// Both tables stream the input text into the failure message, so a failing row can be told from
// its neighbours.
TEST(HubKit, TextHelpers) {
    // Blanks, tabs, line ends and hyphens are dropped wherever they stand. Text without a digit
    // gives an empty string, just as empty input does.
    const std::pair<QString, QString> digits[] = {
        {QStringLiteral("  012-34-56789 "), QStringLiteral("0123456789")},
        {QStringLiteral("\t123-45\r\n"), QStringLiteral("12345")},
        {QStringLiteral("가나다"), QString()},
        {QString(), QString()},
    };
    for (const auto& [in, out] : digits) EXPECT_EQ(Only_Digits(in), out) << in.toStdString();

    // Surrounding blanks, a sign and an exponent are accepted, while a thousands separator or a
    // unit after the number is not. Text formatted as "1,000" must therefore lose its comma before
    // it is tested.
    const std::pair<QString, bool> numbers[] = {
        {QStringLiteral("1,000"), false},
        {QStringLiteral(" 12.5 "), true},
        {QString(), false},
        {QStringLiteral("-3"), true},
        {QStringLiteral("1e3"), true},
        {QStringLiteral("12원"), false},
    };
    for (const auto& [in, out] : numbers) EXPECT_EQ(Is_Number(in), out) << in.toStdString();

    // Parts count from 1 and two separators in a row enclose an empty part: the double blank makes
    // part 3 empty and puts "C" at 4. Part 5 lies past the end and is empty too.
    const QString abc = QStringLiteral("A B  C");
    const QString parts[] = {QStringLiteral("A"), QStringLiteral("B"), QString(),
                             QStringLiteral("C"), QString()};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Split_Part(abc, n, QLatin1Char(' ')), parts[n - 1]) << n;
    const QString road = QStringLiteral("서울 중구 세종대로 110 (태평로1가)");
    // The separator belongs to neither part, but the blank before it stays, so part 1 ends in a
    // space.
    EXPECT_EQ(Split_Part(road, 1, QLatin1Char('(')), QStringLiteral("서울 중구 세종대로 110 "));
    EXPECT_EQ(Split_Part(road, 2, QLatin1Char('(')), QStringLiteral("태평로1가)"));
    EXPECT_EQ(Split_Part(road, 0, QLatin1Char('(')), QString());
}

// Each scheme gets a freshly built window, so colours set by one scheme can't leak into the checks
// of the next.
TEST(HubKit, ThemeColoursByScheme) {
    test::hubApp();
    // The caller owns the returned window and wraps it in a unique_ptr. The children are parented
    // to it and go with it.
    auto make = [] {
        auto* w = new QWidget;
        auto* box = new QVBoxLayout(w);
        auto* panel = new QFrame(w);
        panel->setObjectName(QStringLiteral("RzPanel1"));
        auto* grey = new QFrame(w);
        grey->setObjectName(QStringLiteral("RzPanel_Header"));
        QPalette p = grey->palette();
        // This grey is set before the theme runs, so the later check can tell a frame left alone
        // from a recoloured one.
        p.setColor(QPalette::Window, QColor(192, 192, 192));
        grey->setPalette(p);
        // This button must be created before bt_Login: it has no object name, and the check below
        // finds it as the first push button among the children.
        auto* button = new QPushButton(QStringLiteral("확인"), w);
        auto* login = new QPushButton(QStringLiteral("로그인"), w);
        login->setObjectName(QStringLiteral("bt_Login"));
        auto* top = new QLabel(QStringLiteral("제목"), w);
        top->setObjectName(QStringLiteral("RzLabel_Top_1"));
        for (QWidget* c : {static_cast<QWidget*>(panel), static_cast<QWidget*>(grey),
                           static_cast<QWidget*>(button), static_cast<QWidget*>(login),
                           static_cast<QWidget*>(top)})
            box->addWidget(c);
        return w;
    };
    struct Case {
        int scheme;
        QColor window, panel, button, login, top;
    };
    const QColor pink(255, 225, 225), rose(255, 185, 185);
    // In schemes 1 and 3 the login button has its own colour; in scheme 2 it shares that of the
    // ordinary button. Scheme 3 paints window, panel and button alike and gives login and top
    // label the darker rose.
    const Case cases[] = {
        {1, QColor(246, 246, 246), QColor(246, 246, 246), QColor(214, 226, 239),
         QColor(180, 193, 216), QColor(219, 219, 219)},
        {2, QColor(205, 231, 231), QColor(246, 246, 246), QColor(119, 187, 187),
         QColor(119, 187, 187), QColor(219, 219, 219)},
        {3, pink, pink, pink, rose, rose},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> w(make());
        Form_Theme_Set(w.get(), c.scheme);
        EXPECT_EQ(w->palette().color(QPalette::Window), c.window) << c.scheme;
        EXPECT_EQ(
            w->findChild<QFrame*>(QStringLiteral("RzPanel1"))->palette().color(QPalette::Window),
            c.panel);
        EXPECT_EQ(w->findChild<QFrame*>(QStringLiteral("RzPanel_Header"))
                      ->palette()
                      .color(QPalette::Window),
                  QColor(192, 192, 192));
        EXPECT_EQ(w->findChildren<QPushButton*>().first()->palette().color(QPalette::Button),
                  c.button);
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("bt_Login"))
                      ->palette()
                      .color(QPalette::Button),
                  c.login);
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("RzLabel_Top_1"))
                      ->palette()
                      .color(QPalette::Window),
                  c.top);
    }
    // Scheme 0 colours only the window; a window without components keeps its colour.
    std::unique_ptr<QWidget> w(make());
    Form_Theme_Set(w.get(), 0);
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(244, 244, 240));
    // Qt sets WA_SetPalette once a widget is given a palette of its own, so this proves the panel
    // was not touched, which comparing colours could not.
    EXPECT_FALSE(
        w->findChild<QFrame*>(QStringLiteral("RzPanel1"))->testAttribute(Qt::WA_SetPalette));
    QWidget empty;
    const QColor before = empty.palette().color(QPalette::Window);
    Form_Theme_Set(&empty, 3);
    EXPECT_EQ(empty.palette().color(QPalette::Window), before);
}

TEST(HubKit, GridColumnsFollowTheDataSourceAndSortLocally) {
    test::HubDb h;
    // Keys, names and amounts each give a different order. Sorted by value the amounts 2, 30, 100
    // give keys 3, 1, 2; sorted as text, "100", "2", "30" would give 2, 3, 1.
    h.addCustomer(1, QStringLiteral("나"), {{"TOTALMISUPAY", 30.0}});
    h.addCustomer(2, QStringLiteral("가"), {{"TOTALMISUPAY", 100.0}});
    h.addCustomer(3, QStringLiteral("다"), {{"TOTALMISUPAY", 2.0}});
    db::Dataset& go = h.ds("Go_Query1");
    go.setSelectSql(QStringLiteral(
        "Select GOGAEKCOUNT, GOGAEKNAME, TOTALMISUPAY From GoGaek Where GOGAEKCOUNT > 0 "
        "Order By GOGAEKCOUNT"));
    go.open();
    TkccxGrid grid;
    grid.setDataSource(&go);
    EXPECT_EQ(grid.DataSource(), &go);
    EXPECT_EQ(grid.columns(), (QStringList{"GOGAEKCOUNT", "GOGAEKNAME", "TOTALMISUPAY"}));
    EXPECT_EQ(grid.view()->model()->columnCount(), 3);
    // Bound again (another select), the columns stay.
    go.close();
    go.setSelectSql(
        QStringLiteral("Select * From GoGaek Where GOGAEKCOUNT > 0 Order By GOGAEKCOUNT"));
    // The grid is detached and bound again while the dataset is closed. The new select returns the
    // whole table, yet the grid still has three columns, so the first binding decides them.
    grid.setDataSource(nullptr);
    grid.setDataSource(&go);
    go.open();
    EXPECT_EQ(grid.view()->model()->columnCount(), 3);
    EXPECT_FALSE(grid.view()->verticalHeader()->isHidden());
    EXPECT_EQ(grid.view()->editTriggers(), QAbstractItemView::NoEditTriggers);

    // A money column sorts by value, in memory, and the dataset keeps its order.
    grid.sortLocally(2, Qt::AscendingOrder);
    QList<int> shown;
    // datasetRow turns a view row into a dataset row. Once a local sort is on, the two numbers
    // differ and can't be exchanged.
    for (int r = 0; r < 3; ++r) shown << go.valueAt(grid.datasetRow(r), 0).toInt();
    EXPECT_EQ(shown, (QList<int>{3, 1, 2}));
    EXPECT_EQ(test::HubDb::keys(go, "GOGAEKCOUNT"), (QList<int>{1, 2, 3}));
    // Choosing a row in the view moves the dataset; moving the dataset moves the view.
    grid.view()->setCurrentIndex(grid.view()->model()->index(0, 1));
    EXPECT_EQ(go.integer(QStringLiteral("GOGAEKCOUNT")), 3);
    // The first dataset row is key 1, which stands second in the sorted view 3, 1, 2.
    go.first();
    EXPECT_EQ(grid.currentViewRow(), 1);
    // Column -1 takes the local sort off: the view follows the dataset order again and key 1
    // returns to row 0.
    grid.sortLocally(-1, Qt::AscendingOrder);
    EXPECT_EQ(grid.currentViewRow(), 0);
}

TEST(HubKit, SubScreenMovesIntoTheHostAndBack) {
    test::hubApp();
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    auto* panel = new QFrame(&window);
    panel->setObjectName(QStringLiteral("SUB_RzPanel1"));
    box->addWidget(panel);
    QFrame host;
    host.resize(400, 300);
    // Qt delivers resize events at once only to a visible widget, so the host is shown before its
    // size changes.
    host.show();
    EXPECT_EQ(embedSubScreen(&window, &host), panel);
    EXPECT_EQ(panel->parentWidget(), &host);
    EXPECT_EQ(panel->size(), QSize(400, 300));
    // No second embed call is made: the panel has to follow the host by itself.
    host.resize(500, 350);
    EXPECT_EQ(panel->size(), QSize(500, 350));
    // While embedded, the panel is a child of the host, which is destroyed before the window.
    // Releasing it hands ownership back to the window.
    releaseSubScreen(&window);
    EXPECT_EQ(panel->parentWidget(), &window);
}
