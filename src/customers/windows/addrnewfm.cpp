/*
 * Lets the user look up a postal address on two pages and leaves the chosen row in the dialog's
 * properties and title. The road-name page queries a server and shows the result in a dataset of
 * its own, while the old-address page filters a table shared through DM1. openAddressLookup
 * prepares the window: it loads the old addresses if needed, fills both search fields, runs both
 * searches and returns the dialog for the caller to show. When the server cannot be reached, the
 * road-name field is disabled and the window falls back to the old-address page.
 */
#include "customers/windows/addrnewfm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/db/datasetmodel.h"
#include "core/dm1.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/ui/connectguarded.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/waitcursor.h"
#include "core/ui/namedwidgets.h"
#include "customers/postal.h"

namespace vimbo::customers {

namespace {

const QString kTitle = QStringLiteral("주소록 검색부분");

void noRows() {
    ui::showMessage(QStringLiteral("[자료없음]\r\r검색한 자료가 없습니다."),
                    QStringLiteral("자료없음"));
}

using ui::button;

}  // namespace

TADDR_New_Fm::TADDR_New_Fm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TADDR_New_Fm"));
    setWindowTitle(kTitle);
    resize(820, 560);
    // post_ stays null when there is no data module, so the methods below test it before use.
    post_ = DM1 ? DM1->dataset(QStringLiteral("Post_kbmMemTable1")) : nullptr;
    auto* top = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("우편번호 검색부분 "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setBold(true);
    Label1->setFont(big);
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("닫기[F12]"));
    header->addWidget(Label1, 1);
    header->addWidget(RzBitBtn1);
    top->addLayout(header);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    // Road-name page.
    auto* road = new QWidget(PC);
    road->setObjectName(QStringLiteral("TabSheet1"));
    auto* rl = new QVBoxLayout(road);
    auto* rs = new QHBoxLayout;
    rs->addWidget(new QLabel(QStringLiteral("도로명+건물번호"), road));
    ePost = new QLineEdit(road);
    ePost->setObjectName(QStringLiteral("ePost"));
    // The icon is an action of the edit; the connections at the end of the constructor fetch it
    // again as the edit's first action.
    ePost->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::TrailingPosition)
        ->setObjectName(QStringLiteral("ePostButton"));
    rs->addWidget(ePost, 1);
    Label_Hint = new QLabel(
        QStringLiteral("(도로명과 건물번호 두개를 입력해주세요, 예: '가좌로 19' ) "), road);
    Label_Hint->setObjectName(QStringLiteral("Label_Hint"));
    rs->addWidget(Label_Hint);
    rl->addLayout(rs);
    // Created without a connection: its rows come only from setRows, which ePostButtonClick fills
    // with the server's answer.
    SV_FIB_Q = new db::Dataset(nullptr, QStringLiteral("SV_FIB_Q"), this);
    auto* roadModel = new db::DatasetModel(SV_FIB_Q, this);
    roadModel->setColumns(
        {QStringLiteral("K_ADDR_LIST"), QStringLiteral("K_ADDR_JI_LIST"), QStringLiteral("K_POST")},
        {QStringLiteral("도로명 주소"), QStringLiteral("지번 주소"), QStringLiteral("우편번호")});
    Post_dbgd = new QTableView(road);
    Post_dbgd->setObjectName(QStringLiteral("Post_dbgd"));
    Post_dbgd->setModel(roadModel);
    Post_dbgd->setSelectionBehavior(QAbstractItemView::SelectRows);
    Post_dbgd->setSelectionMode(QAbstractItemView::SingleSelection);
    Post_dbgd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Post_dbgd->horizontalHeader()->setStretchLastSection(true);
    Post_dbgd->setColumnWidth(0, 340);
    Post_dbgd->setColumnWidth(1, 300);
    rl->addWidget(Post_dbgd, 1);
    PC->addTab(road, QStringLiteral("신도로명 검색"));
    // Old-address page.
    auto* old = new QWidget(PC);
    old->setObjectName(QStringLiteral("TabSheet2"));
    auto* ol = new QVBoxLayout(old);
    ePost_2 = new QLineEdit(old);
    ePost_2->setObjectName(QStringLiteral("ePost_2"));
    ePost_2->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::TrailingPosition)
        ->setObjectName(QStringLiteral("ePost_2Button"));
    ol->addWidget(ePost_2);
    kccxGrid1 = new ui::TkccxGrid(old);
    kccxGrid1->setObjectName(QStringLiteral("kccxGrid1"));
    kccxGrid1->setColumns({QStringLiteral("ZADDR"), QStringLiteral("ZCODE")},
                          {QStringLiteral("주소명"), QStringLiteral("우편번호")});
    if (post_) kccxGrid1->setDataSource(post_);
    kccxGrid1->view()->setColumnWidth(0, 500);
    kccxGrid1->view()->setColumnWidth(1, 64);
    // The label is a child of the viewport, so it lies over the grid's rows. No layout manages it,
    // which is why showOldCount has to size it.
    kccxGrid1_Empty =
        new QLabel(QStringLiteral("[ 검색 자료가 없습니다. ]"), kccxGrid1->view()->viewport());
    kccxGrid1_Empty->setObjectName(QStringLiteral("kccxGrid1_Empty"));
    kccxGrid1_Empty->setAlignment(Qt::AlignCenter);
    ol->addWidget(kccxGrid1, 1);
    PC->addTab(old, QStringLiteral("읍/동/명 검색"));
    top->addWidget(PC, 1);

    auto* limit = new QHBoxLayout;
    limit->addWidget(new QLabel(
        QStringLiteral(" 도로명 자료는 인터넷 서버접속을 통해 자료를 검색합니다. (검색 최대"),
        this));
    nE_Count = new QSpinBox(this);
    nE_Count->setObjectName(QStringLiteral("nE_Count"));
    nE_Count->setRange(0, 1000);
    nE_Count->setValue(20);
    limit->addWidget(nE_Count);
    limit->addWidget(new QLabel(QStringLiteral("개 제한)"), this));
    limit->addStretch(1);
    cb_JIBun = new QCheckBox(QStringLiteral("지번선택"), this);
    cb_JIBun->setObjectName(QStringLiteral("cb_JIBun"));
    limit->addWidget(cb_JIBun);
    top->addLayout(limit);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(
        new QLabel(QStringLiteral("☞ 원하는 자료에다 엔터를 치거나 더블클릭하세요."), this), 1);
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("선  택"));
    RzBitBtn4 = button(this, "RzBitBtn4", QStringLiteral("취  소"));
    bottom->addWidget(RzBitBtn5);
    bottom->addWidget(RzBitBtn4);
    top->addLayout(bottom);

    ui::connectGuarded(ePost, &QLineEdit::returnPressed, this, &TADDR_New_Fm::ePostButtonClick);
    ui::connectGuarded(ePost->actions().first(), &QAction::triggered, this,
                       &TADDR_New_Fm::ePostButtonClick);
    ui::connectGuarded(ePost_2, &QLineEdit::returnPressed, this,
                       &TADDR_New_Fm::ePost_2ButtonClick);
    ui::connectGuarded(ePost_2->actions().first(), &QAction::triggered, this,
                       &TADDR_New_Fm::ePost_2ButtonClick);
    ui::connectGuarded(Post_dbgd, &QTableView::doubleClicked, this, &TADDR_New_Fm::RzBitBtn5Click);
    ui::connectGuarded(kccxGrid1, &ui::TkccxGrid::doubleClicked, this,
                       &TADDR_New_Fm::RzBitBtn5Click);
    ui::connectGuarded(RzBitBtn5, &QPushButton::clicked, this, &TADDR_New_Fm::RzBitBtn5Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TADDR_New_Fm::RzBitBtn4Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TADDR_New_Fm::RzBitBtn4Click);
    connect(PC, &QTabWidget::currentChanged, this, &TADDR_New_Fm::PCChange);
    Post_dbgd->installEventFilter(this);
    kccxGrid1->view()->installEventFilter(this);
    // Filtering changes the shared table's rows, and this signal brings the footer count and the
    // empty label up to date without the search code calling showOldCount.
    if (post_) connect(post_, &db::Dataset::rowsReset, this, &TADDR_New_Fm::showOldCount);
    showOldCount();
    // Must come last. On a failed connection it changes labels, the road-name field and the
    // current tab, and the tab change runs PCChange, which uses both edits and the check box.
    FormCreate();
}

TADDR_New_Fm::~TADDR_New_Fm() {
    // The table belongs to DM1 and outlives this window, so a filter left on would still hide rows
    // from its next user. The child widgets still exist at this point, which matters if the change
    // signals showOldCount.
    if (DM1) postal::filterOldAddressesOff(*DM1);
    SV_FIB_Q->setRows({}, {});
    server_.reset();
}

void TADDR_New_Fm::FormCreate() {
    try {
        // A failure is handled here so that construction goes on and the window stays usable for
        // old addresses. server_ is then null, the state ePostButtonClick tests.
        server_ = postal::connectServer(postal::serverOptions());
    } catch (const std::exception&) {
        server_.reset();
        ui::showMessage(
            QStringLiteral("[도로명주소 접속불가]\r\r도로명주소는 인터넷을 통해 자료를 "
                           "검색합니다.\r인터넷이 연결이 안됐거나, 도로명주소 서버에 "
                           "접근할수 없습니다."));
        Label1->setText(
            QStringLiteral("우편번호 검색부분 (도로명검색은 인터넷서버를 통해 "
                           "검색합니다. 인터넷접속 불가)"));
        Label_Hint->setText(
            QStringLiteral("도로명 주소는 인터넷을 통해 자료를 검색할수 있습니다.(검색불가)"));
        ePost->clear();
        // The disabled field also serves as the "no server" mark: PCChange does not copy text into
        // it, and openAddressLookup skips the road-name search and opens the other page.
        ePost->setEnabled(false);
        PC->setCurrentIndex(1);
    }
}

void TADDR_New_Fm::ePostButtonClick() {
    if (!server_) return;
    const postal::RoadSearch s = postal::roadSearch(ePost->text(), nE_Count->value());
    db::QueryResult r;
    {
        ui::WaitCursor wait;
        // If the query throws, setRows below is not reached and the previous result stays in the
        // grid. The inner block ends the wait cursor as soon as the answer is there or the call
        // fails.
        r = server_->select(s.sql, s.params);
    }
    // Read before the next line, which moves the rows out of r.
    const bool found = !r.rows.empty();
    SV_FIB_Q->setRows(std::move(r.columns), std::move(r.rows));
    if (found) Post_dbgd->selectRow(0);
    // Focus moves to the result only when the user searched from the field. During
    // openAddressLookup the window is not shown yet, and showEvent sets the focus instead.
    if (found && ePost->hasFocus()) Post_dbgd->setFocus();
}

void TADDR_New_Fm::ePost_2ButtonClick() {
    if (!DM1) return;
    // The filter works on the shared table itself, and the grid, which has that table as its
    // source, shows what remains. Focus goes to the grid only if something was found, so the user
    // can otherwise correct the text at once.
    postal::filterOldAddresses(*DM1, ePost_2->text());
    if (post_ && !post_->isEmpty()) kccxGrid1->view()->setFocus();
}

void TADDR_New_Fm::showOldCount() {
    // Rows count only once the old addresses are loaded; before that the count is 0 and the empty
    // label shows. The English locale groups digits, so 1234 appears as "1,234".
    const int n = post_ && postal::oldAddressesLoaded() ? post_->rowCount() : 0;
    kccxGrid1->setFooterText(0,
                             QStringLiteral("검색수 : ") + QLocale(QLocale::English).toString(n));
    kccxGrid1_Empty->setVisible(n == 0);
    kccxGrid1_Empty->resize(kccxGrid1->view()->viewport()->size());
}

void TADDR_New_Fm::PCChange(int index) {
    // Carries the search text over to a page whose field is still empty, so it need not be typed
    // twice. With "가좌로 19" in ePost and nothing in ePost_2, changing the tab fills ePost_2; if
    // both hold text, neither changes. Only the text is copied, no search is started.
    if (ePost->text().isEmpty() && ePost->isEnabled())
        ePost->setText(ePost_2->text());
    else if (ePost_2->text().isEmpty())
        ePost_2->setText(ePost->text());
    cb_JIBun->setVisible(index == 0);
}

void TADDR_New_Fm::RzBitBtn5Click() {
    if (PC->currentIndex() == 1) {
        // This is the row's position in the grid, which need not be its position in the dataset;
        // datasetRow translates it before the values are read.
        const int row = kccxGrid1->currentViewRow();
        if (!post_ || !postal::oldAddressesLoaded() || post_->isEmpty() || row < 0) {
            noRows();
            ePost_2->setFocus();
            return;
        }
        const int r = kccxGrid1->datasetRow(row);
        setProperty("ZCODE",
                    post_->valueAt(r, post_->fieldIndex(QStringLiteral("ZCODE"))).toString());
        setProperty("ZADDR",
                    post_->valueAt(r, post_->fieldIndex(QStringLiteral("ZADDR"))).toString());
        // The title changes only after a row has been taken. Cancelling leaves kTitle in place,
        // and that is how the caller tells the two apart.
        setWindowTitle(QStringLiteral("구주소 선택"));
    } else {
        // Without a current row the first one is taken. Row 0 may not exist yet at this point, but
        // it is read only after the check for an empty result.
        const int r = Post_dbgd->currentIndex().isValid() ? Post_dbgd->currentIndex().row() : 0;
        if (SV_FIB_Q->isEmpty()) {
            noRows();
            ePost->setFocus();
            return;
        }
        auto value = [&](const char* f) {
            return SV_FIB_Q->valueAt(r, SV_FIB_Q->fieldIndex(QString::fromLatin1(f))).toString();
        };
        setProperty("K_POST", value("K_POST"));
        setProperty("K_ADDR_LIST", value("K_ADDR_LIST"));
        setProperty("K_ADDR_JI_LIST", value("K_ADDR_JI_LIST"));
        // The check box affects the title alone. Both address forms are stored either way, and the
        // caller uses the title to know which one was wanted.
        setWindowTitle(cb_JIBun->isChecked() ? QStringLiteral("지번 도로명 선택")
                                             : QStringLiteral("도로명 선택"));
    }
    accept();
}

void TADDR_New_Fm::RzBitBtn4Click() { reject(); }

void TADDR_New_Fm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) {
        event->accept();  // consumed: F12 does not close this window
        return;
    }
    QDialog::keyPressEvent(event);
}

void TADDR_New_Fm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The searches ran before the window was visible, so the focus for the current page is set
    // here. A page without rows keeps the default focus.
    if (PC->currentIndex() == 0 && !SV_FIB_Q->isEmpty())
        Post_dbgd->setFocus();
    else if (PC->currentIndex() == 1 && post_ && postal::oldAddressesLoaded() && !post_->isEmpty())
        kccxGrid1->view()->setFocus();
    // The viewport may get its real size only when shown, so the empty label is fitted again.
    showOldCount();
}

bool TADDR_New_Fm::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a row of either grid selects it like a double click. Returning true keeps the key
    // from the view and from the dialog, where it could press a default button. The exception is
    // caught here because the handler is called directly, not through a guarded connection.
    if (event->type() == QEvent::KeyPress &&
        (watched == Post_dbgd || watched == kccxGrid1->view())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            try {
                RzBitBtn5Click();
            } catch (const std::exception& e) {
                ui::showError(e, ui::Icon::Warning);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* openAddressLookup(QWidget* parent, const QString& searchText) {
    auto* w = new TADDR_New_Fm(parent);
    if (DM1 && !postal::oldAddressesLoaded()) {
        TMain_Temp_Bar_Form wait(parent);
        wait.show();
        try {
            postal::loadOldAddresses(
                *DM1, ProgramFolder::path() + postal::kOldAddressFile,
                [&](qint64 done, qint64 total) {
                    // The product is formed in qint64 before the cast: 50 of 200 gives 25. A total
                    // of 0 shows 100 and avoids a division by zero.
                    wait.RzProgressBar1->setValue(int(total > 0 ? done * 100 / total : 100));
                    wait.keepPainting();
                });
        } catch (const std::exception& e) {
            // The road-name page still works; the next lookup tries again.
            wait.hide();
            ui::showError(e, ui::Icon::Warning);
        }
    }
    w->ePost->setText(w->ePost->isEnabled() ? searchText : QString());
    // Setting the text starts no search, since the fields react to Enter and to their icon; both
    // searches are therefore called explicitly. With both fields filled first, a later tab change
    // has nothing to copy.
    w->ePost_2->setText(searchText);
    if (DM1) postal::filterOldAddresses(*DM1, searchText);
    if (w->ePost->isEnabled()) {
        // A new window already stands on the first page, so setCurrentIndex(0) below signals no
        // change and PCChange would not show the box.
        w->cb_JIBun->show();
        try {
            // A failing search is reported but does not stop the window from being returned, so
            // the user can search again or use the other page.
            w->ePostButtonClick();
        } catch (const std::exception& e) {
            ui::showError(e, ui::Icon::Warning);
        }
        w->PC->setCurrentIndex(0);
    } else {
        w->cb_JIBun->hide();
        w->PC->setCurrentIndex(1);
    }
    return w;
}

}  // namespace vimbo::customers
