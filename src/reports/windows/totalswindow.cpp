/*
 * Builds the common frame of the totals windows: header, print menu, search strip, tabs, summary
 * panels and report printing. A change of tab, filter or period button ends in RzBitBtn89Click,
 * which calls run with the current tab's index, while a move in a followed group dataset ends in
 * Button1Click, at once or through Timer1. Both paths share the running_ flag, so neither starts
 * inside the other, and both do nothing until FormCreate has set created_. The expected order is
 * therefore constructor, the member's own widgets, FormCreate, then openAt. Printing goes from a
 * menu entry through MenuItem1_1Click to reportData, which gathers datasets, chart picture and
 * variables for the template.
 */
#include "reports/windows/totalswindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/ui/datebox.h"
#include "core/ui/formkit.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/printform.h"
#include "core/preview/showreport.h"
#include "core/report/reportdata.h"
#include "core/report/templates.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/captions.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/listcombo.h"
#include "core/ui/subscreen.h"
#include "core/ui/theme.h"
#include "core/ui/windowregistry.h"
#include "core/ui/namedwidgets.h"
#include "reports/windows/totalschart.h"

namespace vimbo::reports {

namespace {

// The panel's captions in RzPanel1_Top_0 .. 11 order.
const char* const kPanelCaptions[12] = {"검색수", "이전미수집계", "판매[매출]",   "기간수금",
                                        "판매DC", "기간미수금",   "구매[매입]",   "기간지급금",
                                        "구매DC", "기간미지급금", "기간미수집계", "판매 이익"};
// Positions in kPanelCaptions: 1 is "이전미수집계" and 11 is "판매 이익". They must move with the captions,
// since makeSummaryPanel and FormCreate hide boxes by these numbers.
constexpr int kCarriedIndex = 1;
constexpr int kProfitIndex = 11;

using ui::button;

// The object name matters as much as the text: FormCreate finds labels by it, for instance to hide
// the profit labels.
QLabel* caption(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QDateEdit* dateField(QWidget* parent, const char* name) {
    auto* d = new ui::DateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumWidth(96);
    return d;
}

// Cuts off a time part before parsing, so "2024-03-05 13:20" gives 2024-03-05. Empty or malformed
// text gives an invalid QDate, which callers must test for.
QDate parseDate(const QString& text) {
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// Returns the one shared function by reference, so assigning to the result installs a hook for all
// totals windows. RzBitBtn89Click calls it ahead of run, inside the same guard; it is empty until
// set.
std::function<void()>& TotalsWindow::runProbe() {
    static std::function<void()> probe;
    return probe;
}

TotalsWindow::TotalsWindow(const TotalsOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName(options_.formName);
    setWindowTitle(options_.caption);
    buildFrame();
}

// The layout is saved first, while the window's widgets still exist; the panel may be deleted by
// the call after it.
TotalsWindow::~TotalsWindow() {
    Timer1->stop();
    ui::Grid_Layout_Save(this);
    // A panel still shown in the main window goes with its window.
    ui::deletePanelShownElsewhere(this, SUB_RzPanel1);
}

// Creates the shared widgets inside SUB_RzPanel1 rather than directly in the dialog, so that the
// panel can be moved into the main window as a whole.
void TotalsWindow::buildFrame() {
    const ui::SubScreenPanel sub = ui::makeSubScreenPanel(this);
    SUB_RzPanel1 = sub.panel;
    QVBoxLayout* box = sub.box;
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(4);
    QWidget* p = SUB_RzPanel1;

    RzLabel_Header = caption(p, QStringLiteral("RzLabel_Header"), options_.header);
    QFont hf = RzLabel_Header->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() + 2);
    RzLabel_Header->setFont(hf);

    auto* top = new QHBoxLayout;
    top->addWidget(RzLabel_Header);
    top->addStretch();
    RzMenuButton3 = new QToolButton(p);
    RzMenuButton3->setObjectName(QStringLiteral("RzMenuButton3"));
    RzMenuButton3->setText(QStringLiteral("인쇄하기"));
    RzMenuButton3->setPopupMode(QToolButton::InstantPopup);
    PopupMenu5 = new QMenu(RzMenuButton3);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    RzMenuButton3->setMenu(PopupMenu5);
    Print_JibGae_RzCheckBox1 = new QCheckBox(QStringLiteral("인쇄편집"), p);
    Print_JibGae_RzCheckBox1->setObjectName(QStringLiteral("Print_JibGae_RzCheckBox1"));
    RzBitBtn69 = button(p, "RzBitBtn69", QStringLiteral("엑셀전환"));
    RzBitBtn65 = button(p, "RzBitBtn65", QStringLiteral("닫기[F12]"));
    for (QWidget* w : std::initializer_list<QWidget*>{RzMenuButton3, Print_JibGae_RzCheckBox1,
                                                      RzBitBtn69, RzBitBtn65})
        top->addWidget(w);
    box->addLayout(top);

    stripLayout = new QHBoxLayout;
    stripLayout->addWidget(caption(p, QStringLiteral("RzLabel_Period"), QStringLiteral("기간")));
    PanMae_DateEdit1 = dateField(p, "PanMae_DateEdit1");
    PanMae_DateEdit2 = dateField(p, "PanMae_DateEdit2");
    ui::setSearchDates({PanMae_DateEdit1, PanMae_DateEdit2});
    stripLayout->addWidget(PanMae_DateEdit1);
    stripLayout->addWidget(caption(p, QStringLiteral("RzLabel_Tilde"), QStringLiteral("~")));
    stripLayout->addWidget(PanMae_DateEdit2);
    RzBitBtn4 = button(p, "RzBitBtn4", QStringLiteral("전전"));
    RzBitBtn95 = button(p, "RzBitBtn95", QStringLiteral("전월"));
    RzBitBtn96 = button(p, "RzBitBtn96", QStringLiteral("당월"));
    // The button exists either way, so the code that sizes and connects it needs no null check;
    // without the option it is only hidden and left out of the strip.
    if (options_.twoMonthsBack)
        stripLayout->addWidget(RzBitBtn4);
    else
        RzBitBtn4->hide();
    stripLayout->addWidget(RzBitBtn95);
    stripLayout->addWidget(RzBitBtn96);
    // The layout index just after the month buttons and before "확인", where a widget can be
    // inserted later. It is 7 with the "전전" button (label, date, tilde, date, three buttons) and 6
    // without it.
    stripSlot = stripLayout->count();
    RzBitBtn89 = button(p, "RzBitBtn89", QStringLiteral("확인"));
    for (QPushButton* b : {RzBitBtn4, RzBitBtn95, RzBitBtn96, RzBitBtn89}) b->setMinimumWidth(44);
    stripLayout->addWidget(RzBitBtn89);

    // Makes a filter list even when the window doesn't use it: a hidden one gets no caption and no
    // place in the strip, but its pointer stays valid for filter() and the connections below.
    auto list = [&](const QString& name, const QString& label, bool shown) {
        auto* c = new ListCombo(p, name.toLatin1().constData());
        // Narrow enough that the strip fits 1024 pixels with every filter.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
        c->takeFirstWhenClosedEmpty();
        if (shown) {
            stripLayout->addWidget(caption(p, QStringLiteral("RzLabel_") + name, label));
            stripLayout->addWidget(c);
        } else {
            c->hide();
        }
        return c;
    };
    List_RzComboBox1 = list(QStringLiteral("List_RzComboBox1"), QStringLiteral("구 분"), true);
    // With kindItems at 0 or less the list stays empty; 1 to 5 passes false to the kindItems
    // function and 6 or more passes true.
    if (options_.kindItems > 0) List_RzComboBox1->addItems(kindItems(options_.kindItems > 5));
    TOP_GUBUN_RzComboBox1 =
        list(options_.categoryListName, QStringLiteral("분 류"), options_.categoryList);
    ChangGo_RzComboBox1 = list(QStringLiteral("ChangGo_RzComboBox1"), QStringLiteral("창 고"),
                               options_.warehouseList);
    // Both lists start with only the "all" entry; the real entries are read from the database when
    // a list is about to open.
    for (ListCombo* c : {TOP_GUBUN_RzComboBox1, ChangGo_RzComboBox1}) {
        c->addItem(kAllEntries);
        c->setCurrentIndex(0);
    }
    // An empty list keeps index -1, which filter() later turns into 0.
    List_RzComboBox1->setCurrentIndex(List_RzComboBox1->count() > 0 ? 0 : -1);
    stripLayout->addStretch();
    box->addLayout(stripLayout);

    RzPageControl1 = new QTabWidget(p);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    box->addWidget(RzPageControl1, 1);

    // These two get no place in a layout here, and setExcelGrids decides whether they show.
    Ex_RzBitBtn_1 = button(p, "Ex_RzBitBtn_1", QStringLiteral("엑셀전환"));
    Ex_RzBitBtn_2 = button(p, "Ex_RzBitBtn_2", QStringLiteral("엑셀전환"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Applies to the first deferred refresh only; Timer1Timer shortens the interval to 300 ms
    // afterwards.
    Timer1->setInterval(1000);

    // Connected after the lists have their first entries and selection, so that filling them above
    // starts no search.
    connect(RzBitBtn89, &QPushButton::clicked, this, &TotalsWindow::RzBitBtn89Click);
    connect(RzBitBtn95, &QPushButton::clicked, this, &TotalsWindow::RzBitBtn95Click);
    connect(RzBitBtn96, &QPushButton::clicked, this, &TotalsWindow::RzBitBtn96Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TotalsWindow::RzBitBtn4Click);
    connect(RzBitBtn65, &QPushButton::clicked, this, &TotalsWindow::RzBitBtn65Click);
    connect(RzBitBtn69, &QPushButton::clicked, this, &TotalsWindow::RzBitBtn69Click);
    connect(Ex_RzBitBtn_1, &QPushButton::clicked, this, &TotalsWindow::Ex_RzBitBtn_1Click);
    connect(Ex_RzBitBtn_2, &QPushButton::clicked, this, &TotalsWindow::Ex_RzBitBtn_2Click);
    connect(Timer1, &QTimer::timeout, this, &TotalsWindow::Timer1Timer);
    // The new index is ignored because RzBitBtn89Click reads the current tab itself. Switching
    // tabs therefore always queries again with the filters as they stand.
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this] { RzBitBtn89Click(); });
    for (ListCombo* c : {List_RzComboBox1, TOP_GUBUN_RzComboBox1, ChangGo_RzComboBox1})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { RzBitBtn89Click(); });
    connect(TOP_GUBUN_RzComboBox1, &ListCombo::aboutToOpen, this, [this] {
        fillList(TOP_GUBUN_RzComboBox1, [] { return categoryEntries(*DM1->pFIBDatabase1); });
    });
    connect(ChangGo_RzComboBox1, &ListCombo::aboutToOpen, this, [this] {
        fillList(ChangGo_RzComboBox1, [] { return warehouseEntries(*DM1->pFIBDatabase1); });
    });
}

// Docked, F12 is the main window's "소화면 닫기"; shown on its own, the window's.
void TotalsWindow::keyPressEvent(QKeyEvent* event) {
    // Only a bare F12 closes; with Shift, Ctrl or Alt held the key goes on to QDialog like the
    // others.
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        RzBitBtn65Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The entries are fetched before setEntries is called, so a query that throws leaves the list as
// it was.
void TotalsWindow::fillList(ListCombo* list, const std::function<QStringList()>& entries) {
    ui::runGuarded([&] { list->setEntries(entries()); });
}

// Must run after the member's widgets are made, because the layout, theme, hiding and event
// filters reach only widgets that exist by then. The order also matters for openAt, whose search
// is dropped while created_ is false.
void TotalsWindow::FormCreate() {
    created_ = true;
    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
    if (options_.captionRenaming) {
        ui::applyUserCaptions(this);
        if (auto* l = findChild<QLabel*>(QStringLiteral("RzLabel68"))) ui::enableCaptionEditing(l);
    }
    // Profit figures are the administrator's.
    if (!session().administrator) {
        // A window may have fewer than three copies of the panel, so missing boxes are null and
        // skipped.
        for (int c = 0; c < 3; ++c) {
            if (RzPanel1_Top[c][kProfitIndex]) RzPanel1_Top[c][kProfitIndex]->hide();
            if (RzPanel1_Caption[c][kProfitIndex]) RzPanel1_Caption[c][kProfitIndex]->hide();
        }
        // Looks up all widgets of a name, not just the first, since the same label name may occur
        // on several tabs.
        for (const QString& name : options_.profitLabels)
            for (QWidget* w : findChildren<QWidget*>(name)) w->hide();
    }
    for (const QString& name : options_.hoverButtons)
        if (auto* b = findChild<QWidget*>(name)) b->installEventFilter(this);
    // Figures in their sunken boxes show whole, smaller where a narrow screen
    // leaves their boxes short.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->frameShape() == QFrame::Panel && l->frameShadow() == QFrame::Sunken)
            ui::shrinkToFit(l);
}

// Builds one copy of the twelve-box panel and stores its labels for showSummary. The copy must be
// 0, 1 or 2, as it indexes RzPanel1_Top; it also picks the name suffix, so box 8 is
// "RzPanel1_Top_8" in copy 0 and "RzPanel1_Top_8_b" in copy 2.
QWidget* TotalsWindow::makeSummaryPanel(QWidget* parent, int copy) {
    auto* panel = new QFrame(parent);
    const QString suffix = copy == 0 ? QString()
                           : copy == 1 ? QStringLiteral("_a")
                                       : QStringLiteral("_b");
    panel->setObjectName(QStringLiteral("RzPanel1_Top") + suffix);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    const QStringList names = copy == 0   ? options_.panelCaptionNames
                              : copy == 1 ? options_.panelCopyCaptionNames
                                          : QStringList();
    for (int i = 0; i < 12; ++i) {
        // A list that is too short, or has an empty entry, yields an empty name here and falls
        // back to a numbered one such as "RzLabel_Top_3_a".
        QString capName = names.value(i);
        if (capName.isEmpty()) capName = QStringLiteral("RzLabel_Top_%1%2").arg(i).arg(suffix);
        auto* cap = caption(panel, capName, QString::fromUtf8(kPanelCaptions[i]));
        cap->setAlignment(Qt::AlignCenter);
        auto* value = new QLabel(panel);
        value->setObjectName(QStringLiteral("RzPanel1_Top_%1%2").arg(i).arg(suffix));
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(70);
        value->setText(i == 0 ? countText(0) : QStringLiteral("0 "));
        // Two rows of six: captions over values.
        const int row = (i / 6) * 2, col = i % 6;
        g->addWidget(cap, row, col);
        g->addWidget(value, row + 1, col);
        RzPanel1_Top[copy][i] = value;
        RzPanel1_Caption[copy][i] = cap;
        if (i == kCarriedIndex && !options_.carryOverShown) {
            cap->hide();
            value->hide();
        }
    }
    return panel;
}

// Writes the same figures to all copies of the panel, so they agree on every tab. panelTexts must
// return at least twelve texts, in the order of kPanelCaptions.
void TotalsWindow::showSummary(const Summary& summary) {
    const QStringList texts = panelTexts(summary);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 12; ++i)
            if (RzPanel1_Top[c][i]) RzPanel1_Top[c][i]->setText(texts.at(i));
}

// Remembers the chart in DBChart1, from which reportData takes the print's picture. A second call
// would make the print use the later chart.
TotalsChart* TotalsWindow::makeChart(QWidget* parent) {
    DBChart1 = new TotalsChart(parent);
    return DBChart1;
}

TotalsFilter TotalsWindow::filter() const {
    TotalsFilter f;
    f.from = PanMae_DateEdit1->date();
    f.to = PanMae_DateEdit2->date();
    // An empty list reports index -1, which counts as the first item.
    f.kindItem = std::max(0, List_RzComboBox1->currentIndex());
    // Category and warehouse are filled in only when the window shows those lists; otherwise they
    // keep the defaults of TotalsFilter.
    if (options_.categoryList) f.category = TOP_GUBUN_RzComboBox1->currentText();
    if (options_.warehouseList) f.warehouse = ChangGo_RzComboBox1->currentText();
    return f;
}

// The session's date wins; the day given to openAt is used only when the session's text holds no
// valid date.
QDate TotalsWindow::workingDate() const {
    const QDate d = parseDate(session().workingDate);
    return d.isValid() ? d : workingDate_;
}

// Starts with a period of one day, the given day or today if it is invalid, and searches at once.
// FormCreate must have run before, or that search is dropped.
void TotalsWindow::openAt(const QDate& day, bool docked) {
    workingDate_ = day.isValid() ? day : QDate::currentDate();
    PanMae_DateEdit1->setDate(workingDate_);
    PanMae_DateEdit2->setDate(workingDate_);
    RzBitBtn89Click();
    if (docked)
        // The panel moves into the main window after the opener returns.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* f = firstField()) f->setFocus();
        });
}

QWidget* TotalsWindow::firstField() const { return PanMae_DateEdit1; }

// The window is the parent and deletes the dataset, so callers must not.
db::Dataset* TotalsWindow::memoryDataset(const char* name) {
    return new db::Dataset(nullptr, QString::fromLatin1(name), this);
}

// Moves the pages over in their order. The loop takes index 0 each time because removeTab shifts
// the rest down; removeTab doesn't delete the page, and addTab gives it its new parent.
void TotalsWindow::adoptPages(QTabWidget* pages) {
    while (pages->count() > 0) {
        QWidget* page = pages->widget(0);
        const QString title = pages->tabText(0);
        pages->removeTab(0);
        RzPageControl1->addTab(page, title);
    }
}

void TotalsWindow::RzBitBtn89Click() {
    // Adding the member's tabs changes the current tab: nothing runs before
    // the window is made.
    if (running_ || !created_) return;
    // Stays set for the whole search: loading rows can move a dataset's current row, and the
    // handlers for that drop the call while this is set.
    running_ = true;
    ui::runGuarded([this] {
        if (runProbe()) runProbe()();
        // A window without tabs gets -1.
        run(RzPageControl1->count() > 0 ? RzPageControl1->currentIndex() : -1);
    });
    running_ = false;
}

// Runs the member's detail query under the same flag as the search. A call that arrives during a
// search or another detail query is dropped, not queued.
void TotalsWindow::Button1ClickGuarded() {
    if (running_ || !created_) return;
    running_ = true;
    ui::runGuarded([this] { Button1Click(); });
    running_ = false;
}

// Only sets the fields; nothing here listens to date changes, so periodButtonClicked has to start
// the search itself.
void TotalsWindow::setPeriod(const PeriodRange& r) {
    PanMae_DateEdit1->setDate(r.from);
    PanMae_DateEdit2->setDate(r.to);
}

void TotalsWindow::periodButtonClicked(PeriodButton b) {
    setPeriod(periodButton(b, workingDate()));
    RzBitBtn89Click();
}

void TotalsWindow::RzBitBtn95Click() { periodButtonClicked(PeriodButton::PreviousMonth); }
void TotalsWindow::RzBitBtn96Click() { periodButtonClicked(PeriodButton::CurrentMonth); }
void TotalsWindow::RzBitBtn4Click() { periodButtonClicked(PeriodButton::TwoMonthsBack); }

void TotalsWindow::RzBitBtn65Click() {
    // A docked window's panel lives in the main window, so the main window must close the sub
    // screen; closing this dialog is right only when it stands alone.
    if (ui::movedPanel(this)) {
        TMain_Form::closeSubScreen(this);
        return;
    }
    close();
}

void TotalsWindow::closeEvent(QCloseEvent* event) {
    Timer1->stop();
    // Gives up the sub screen only if it is registered under this window's name, so closing one
    // window doesn't release another's.
    if (Sub_Screen_Name == options_.formName) {
        ui::releaseSubScreen(this);
        Sub_Screen_Name.clear();
    }
    QDialog::closeEvent(event);
    // Comes after the base class, which may leave the event ignored, so that the close goes ahead.
    event->accept();
}

void TotalsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres on the first show only, so a window that was moved, hidden and shown again stays
    // where it was put.
    if (placed_ || options_.modalCentre == TotalsOptions::Centre::Default) return;
    placed_ = true;
    QRect area;
    // Without a main window, this choice falls back to the screen's available area.
    if (options_.modalCentre == TotalsOptions::Centre::MainWindow && Main_Form)
        area = Main_Form->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isValid()) {
        // Uses the frame, title bar included. In an area of 1920 x 1040 at 0,0 a frame of 1000 x
        // 600 lands at 460,220.
        QRect g = frameGeometry();
        g.moveCenter(area.center());
        move(g.topLeft());
    }
}

// Passes the pointer entering or leaving a hover button to the main window's handlers. The event
// is not consumed, so the button still reacts itself.
bool TotalsWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) && Main_Form) {
        if (auto* w = qobject_cast<QWidget*>(watched);
            w && options_.hoverButtons.contains(w->objectName())) {
            if (event->type() == QEvent::Enter)
                Main_Form->Main_Button1Click(w);
            else
                Main_Form->Main_Button2Click(w);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TotalsWindow::followGroupRows(db::Dataset* groups) {
    // Row changes during a search come from loading, not from the user. Without the check they
    // would also start Timer1 and cause one more refresh after the search.
    connect(groups, &db::Dataset::currentChanged, this, [this] {
        if (!running_) groupRowChanged();
    });
}

void TotalsWindow::groupRowChanged() {
    if (!options_.deferredRefresh) {
        Button1ClickGuarded();
        return;
    }
    // A running timer is left alone: fast scrolling refreshes once a tick.
    if (!Timer1->isActive()) Timer1->start();
}

// Stops the timer after each tick, so it works as a single shot that groupRowChanged starts again.
// The first refresh waits 1000 ms and later ones 300 ms.
void TotalsWindow::Timer1Timer() {
    Button1ClickGuarded();
    Timer1->setInterval(300);
    Timer1->stop();
}

// Replaces the rows first, because formats can be set only on columns that are present; formats
// for absent columns are skipped, so one table can serve several queries. The cursor then goes to
// the last or the first row.
void TotalsWindow::loadRows(db::Dataset& d, db::QueryResult rows,
                            const QHash<QString, QString>& formats, bool last) {
    d.setRows(std::move(rows.columns), std::move(rows.rows));
    for (auto it = formats.begin(); it != formats.end(); ++it)
        if (d.hasField(it.key())) d.setDisplayFormat(it.key(), it.value());
    if (last)
        d.last();
    else
        d.first();
}

// byTab follows the tab order; a null or absent entry makes the export report that there is no
// data. A null detail grid hides its button.
void TotalsWindow::setExcelGrids(const QList<ui::TkccxGrid*>& byTab, ui::TkccxGrid* detail1,
                                 ui::TkccxGrid* detail2) {
    excelByTab_ = byTab;
    excelDetail1_ = detail1;
    excelDetail2_ = detail2;
    Ex_RzBitBtn_1->setVisible(detail1 != nullptr);
    Ex_RzBitBtn_2->setVisible(detail2 != nullptr);
}

void TotalsWindow::exportGrid(ui::TkccxGrid* grid) {
    ui::runGuarded([grid] {
        // A missing grid, a closed dataset and an empty one all end in the same message.
        db::Dataset* d = grid ? grid->DataSource() : nullptr;
        if (!d || !d->isOpen() || d->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("엑셀불가"));
            return;
        }
        ui::Grid_To_Excel(grid);
    });
}

void TotalsWindow::RzBitBtn69Click() {
    // value() returns null for an index outside the list, including -1 when there are no tabs.
    exportGrid(excelByTab_.value(RzPageControl1->currentIndex()));
}

void TotalsWindow::Ex_RzBitBtn_1Click() { exportGrid(excelDetail1_); }
void TotalsWindow::Ex_RzBitBtn_2Click() { exportGrid(excelDetail2_); }

// Rebuilds the whole menu; clear() removes the old actions along with their connections. Tags
// should be unique, since MenuItem1_1Click takes the first entry with a matching tag.
void TotalsWindow::setReportEntries(std::vector<ReportEntry> entries) {
    entries_ = std::move(entries);
    PopupMenu5->clear();
    for (const ReportEntry& e : entries_) {
        QAction* a = PopupMenu5->addAction(e.caption);
        a->setData(e.tag);
        const int tag = e.tag;
        connect(a, &QAction::triggered, this, [this, tag] { MenuItem1_1Click(tag); });
        if (e.separatorAfter) PopupMenu5->addSeparator();
    }
}

// Turns "field=alias" texts into pairs with the field in upper case: "pay=합계" becomes PAY and 합계.
// Texts that start with "-", have no "=" or have nothing before it are skipped; a second "=" stays
// in the alias.
void TotalsWindow::addAliased(report::ReportData& data, const QString& name, db::Dataset* dataset,
                              const QStringList& aliases) {
    std::vector<std::pair<QString, QString>> pairs;
    for (const QString& a : aliases) {
        if (a.startsWith(QLatin1Char('-'))) continue;
        const int eq = int(a.indexOf(QLatin1Char('=')));
        if (eq <= 0) continue;
        pairs.emplace_back(a.left(eq).toUpper(), a.mid(eq + 1));
    }
    data.addDataset(name, dataset, pairs);
}

// Adds nothing by default; reportData calls it before it adds the chart and the variable handler.
void TotalsWindow::addReportDatasets(report::ReportData&) {}

// Answers the template variables the window knows, the period as shown in the date fields among
// them. For other names it returns false and leaves value untouched.
bool TotalsWindow::frxReport1GetValue(const QString& name, QVariant& value) {
    if (name == options_.prefix + QStringLiteral("_Date1")) {
        value = PanMae_DateEdit1->text();
        return true;
    }
    if (name == options_.prefix + QStringLiteral("_Date2")) {
        value = PanMae_DateEdit2->text();
        return true;
    }
    if (name == QStringLiteral("개발사")) {
        value = settings::sysUser(QStringLiteral("USERSANGHO"));
        return true;
    }
    return false;
}

// Builds the data afresh for each print. The handler keeps a pointer to this window, so the result
// must not be used after the window is gone.
report::ReportData TotalsWindow::reportData() {
    report::ReportData data = report::standardReportData(*DM1, report::VariableScope::Preview);
    addReportDatasets(data);
    if (DBChart1) {
        // One dataset is made on first use and reused; its single row is replaced with a newly
        // drawn picture each time.
        if (!chartData_) chartData_ = new db::Dataset(nullptr, QStringLiteral("Chart_Table"), this);
        db::ColumnInfo c;
        c.name = c.field = QStringLiteral("GRAPH");
        chartData_->setRows({c}, {{QVariant(DBChart1->png())}});
        data.addDataset(QStringLiteral("집계_그래프"), chartData_);
    }
    data.addHandler(
        [this](const QString& name, QVariant& value) { return frxReport1GetValue(name, value); });
    return data;
}

void TotalsWindow::MenuItem1_1Click(int tag) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [tag](const ReportEntry& e) { return e.tag == tag; });
    if (it == entries_.end()) return;
    // A copy, so that the entry stays valid even if the tab's search or the before step replaces
    // entries_.
    const ReportEntry entry = *it;
    // Must come before the check for rows, as the search for that tab is what fills them. A
    // negative tab means the report prints from whichever tab is open.
    if (entry.tab >= 0 && RzPageControl1->currentIndex() != entry.tab)
        RzPageControl1->setCurrentIndex(entry.tab);  // runs the tab
    ui::runGuarded([&] {
        if (entry.mustHaveRows && entry.mustHaveRows->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 출력하고자 하는 자료가 없습니다.."),
                            QStringLiteral("자료없음"));
            return;
        }
        // Runs before reportData, so that data it prepares reaches the report.
        if (entry.before) entry.before();
        report::ReportData data = reportData();
        preview::ShowOptions o;
        o.design = Print_JibGae_RzCheckBox1->isChecked();
        o.dimmed = Main_Form;
        o.parent = this;
        if (entry.previewWidth > 0)
            o.setup = [w = entry.previewWidth](preview::TMain_Print_Form& f) {
                f.resize(w, f.height());
            };
        preview::showTemplateAt(
            report::templatePath(entry.folder, entry.templateName + QStringLiteral(".fr3")), data,
            o);
    });
}

// Fills the common fields only; folder, before and previewWidth keep their defaults until the
// caller sets them.
ReportEntry reportEntry(int tag, const char* caption, int tab, db::Dataset* mustHaveRows,
                        const char* templateName, bool separatorAfter) {
    ReportEntry e;
    e.tag = tag;
    e.caption = QString::fromUtf8(caption);
    e.tab = tab;
    e.mustHaveRows = mustHaveRows;
    e.templateName = QString::fromUtf8(templateName);
    e.separatorAfter = separatorAfter;
    return e;
}

// The factory must return a window that has been through FormCreate, or openAt's first search does
// nothing. A missing "workingDate" opens on today, and a missing "embedded" counts as not docked.
void registerTotalsWindow(const QString& formName, TotalsFactory factory) {
    registerWindow(formName, [factory](QWidget* parent, const QVariantMap& args) -> QWidget* {
        TotalsWindow* w = factory(parent);
        const QDate day = parseDate(args.value(QStringLiteral("workingDate")).toString());
        w->openAt(day, args.value(QStringLiteral("embedded")).toBool());
        return w;
    });
}

}  // namespace vimbo::reports
