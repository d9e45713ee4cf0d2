// Saves from the windows while another PC runs an import or a data reset,
// which holds the tables it rebuilds for its whole run: the sales editor's
// header posts (a memo, the VAT mode, the close) and the product form's
// edits wait with the wait window and the wait cursor, the windows painting,
// and go through once the other PC lets go. Each is written once, and a
// wait that went through leaves nothing on the error output. The same
// beside another PC's save that holds the slip's row: presses made while the
// save waits are dropped, and a run again after that PC changed the memo
// refuses instead of writing this window's memo over it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/db/fbconnection.h"
#include "core/db/savewait.h"
#include "core/db/txrunner.h"
#include "core/messages.h"
#include "core/particles.h"
#include "core/schema/monthsums.h"
#include "core/settings.h"
#include "core/ui/waitwindow.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "ledgers/collection.h"
#include "ledgers/hang_ui.h"
#include "ledgers/windows/panmaehangform.h"
#include "ledgers/windows/registerledgers.h"
#include "products/productpicks.h"
#include "products/windows/jaepumform.h"
#include "sales/windows/registersales.h"
#include "support/lockwait.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "test_hub_fixture.h"

using namespace vimbo;

namespace {

// The other PC's import: holds the tables from hold() until the wait window
// of this PC's save shows, then lets go (between two steps of the wait, on
// this thread, as the other PC's commit would come in).
class OtherPcsImport {
  public:
    explicit OtherPcsImport(db::Connection& other) : other_(other) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (!held_) return;
            // A save that shows no wait is let through after a while (the test
            // fails): only a hang takes that long.
            if (!waitShown() && since_.elapsed() < 20000) return;
            shown = waitShown();
            cursorWaits = QApplication::overrideCursor() &&
                          QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            held_->commit();
            held_.reset();
        });
        poll_.start();
    }
    void hold() {
        shown = cursorWaits = false;
        held_ = other_.begin(db::reserving(schema::monthSumsRebuildTables()));
        since_.start();
    }
    bool holding() const { return held_ != nullptr; }

    static bool waitShown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("SaveWaitWindow") && w->isVisible()) return true;
        return false;
    }
    static bool waitLeft() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("SaveWaitWindow")) return true;
        return false;
    }

    bool shown = false;
    bool cursorWaits = false;

  private:
    db::Connection& other_;
    std::unique_ptr<db::Transaction> held_;
    QElapsedTimer since_;
    QTimer poll_;
};

// What the program writes to the error output while it lives.
class ErrorOutput {
  public:
    ErrorOutput() {
        lines().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type != QtDebugMsg && type != QtInfoMsg) lines() << text;
            });
    }
    ~ErrorOutput() { qInstallMessageHandler(previous_); }
    // Lines about the database (the offscreen platform's own notes left out).
    QStringList database() const {
        QStringList out;
        for (const QString& l : lines())
            if (!l.contains(QLatin1String("propagateSizeHints"))) out << l;
        return out;
    }

  private:
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous_;
};

// Each committed change of a watched column leaves a row: a run rolled back
// after a step of its wait leaves none.
void logChanges(db::Connection& c) {
    c.executeDdl(QStringLiteral("CREATE TABLE SAVE_LOG (WHAT VARCHAR(20))"));
    c.executeDdl(
        QStringLiteral("CREATE TRIGGER T_SAVE_LOG_TOP FOR PANMAETOP AFTER UPDATE AS BEGIN "
                       "IF (NEW.GITANAME2 IS DISTINCT FROM OLD.GITANAME2) THEN "
                       "INSERT INTO SAVE_LOG VALUES ('memo'); "
                       "IF (NEW.TOPGITAS3 IS DISTINCT FROM OLD.TOPGITAS3) THEN "
                       "INSERT INTO SAVE_LOG VALUES ('vat'); END"));
    c.executeDdl(
        QStringLiteral("CREATE TRIGGER T_SAVE_LOG_JAEPUM FOR JAEPUM AFTER UPDATE AS BEGIN "
                       "IF (NEW.JAEPUMNAME IS DISTINCT FROM OLD.JAEPUMNAME) THEN "
                       "INSERT INTO SAVE_LOG VALUES ('name'); END"));
}

int logged(db::Connection& c, const char* what) {
    return c
        .scalar(QStringLiteral("SELECT COUNT(*) FROM SAVE_LOG WHERE WHAT = ?"),
                {QString::fromLatin1(what)})
        .toInt();
}

using test::retype;

constexpr int kSlip = 30;
constexpr int kProduct = 700;

class SaveWaitWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::installSaveWaitWindow();
        sales::registerSalesWindows();
        h.addCustomer(1, QStringLiteral("기다린상사"));
        h.addSlip(kSlip, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.conn().execute(QStringLiteral(
            "UPDATE PANMAETOP SET TOPGITAS3 = '세별도', PANMAE_TOP_JUNPU_NAME = '240510-30'"));
        h.conn().execute(
            QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, "
                           "SIL_HEUNJAEGO, MAEIBDANGA, MAECHULDANGA, JAEGUBUNK1_S, JAE_STOP) "
                           "VALUES (?, '새우깡', '90g', 5, 5, 100, 130, '기본분류', '사용')"),
            {kProduct});
        logChanges(h.conn());
        other = h.t.secondConnection();
        import = std::make_unique<OtherPcsImport>(*other);
    }
    void TearDown() override { db::setSaveWaitHandler({}); }

    QVariant header(const char* column) {
        return h.conn().scalar(
            QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?").arg(column),
            {kSlip});
    }

    // Runs a user's action with the tables held: it waits, shown, and goes
    // through once the other PC lets go.
    void whileImporting(const std::function<void()>& action) {
        ErrorOutput errors;
        import->hold();
        action();
        test::settle();
        EXPECT_TRUE(import->shown) << "no wait window";
        EXPECT_TRUE(import->cursorWaits) << "no wait cursor";
        EXPECT_FALSE(import->holding());
        EXPECT_FALSE(OtherPcsImport::waitLeft());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(errors.database().isEmpty()) << errors.database().join('\n').toStdString();
    }

    // The sales editor over the customer's slip, as the customer window opens it.
    std::unique_ptr<QWidget> openEditor() {
        h.chooseCustomer(1);
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), kSlip));
        customers::hub::reloadLines(h.dm());
        std::unique_ptr<QWidget> e(openWindow(customers::newslip::kSaleEditor));
        if (!e) return e;
        e->show();
        test::settle();
        return e;
    }

    test::HubDb h;
    test::MessageRecorder rec;
    std::unique_ptr<db::Connection> other;
    std::unique_ptr<OtherPcsImport> import;
};

}  // namespace

TEST_F(SaveWaitWindows, TheSalesEditorsHeaderPostsWaitShownAndLandOnce) {
    std::unique_ptr<QWidget> e = openEditor();
    ASSERT_TRUE(e);
    auto* memo = e->findChild<QLineEdit*>(QStringLiteral("RzDBEdit3"));
    auto* excel = e->findChild<QPushButton*>(QStringLiteral("bt_Excel"));
    auto* included = e->findChild<QRadioButton*>(QStringLiteral("RzComboBox1_2"));
    ASSERT_TRUE(memo && excel && included);

    // A memo typed, posted by the next command ("엑셀전환").
    whileImporting([&] {
        retype(memo, QStringLiteral("기다린 메모"));
        excel->click();
    });
    EXPECT_EQ(header("GITANAME2").toString(), QStringLiteral("기다린 메모"));
    EXPECT_EQ(logged(h.conn(), "memo"), 1);

    // The VAT mode, written by its engine routine.
    whileImporting([&] { included->click(); });
    EXPECT_EQ(header("TOPGITAS3").toString(), QStringLiteral("세포함"));
    EXPECT_EQ(logged(h.conn(), "vat"), 1);

    // A memo changed again and the editor closed: the close writes it.
    retype(memo, QStringLiteral("닫으며 쓴 메모"));
    whileImporting([&] { e->close(); });
    EXPECT_EQ(header("GITANAME2").toString(), QStringLiteral("닫으며 쓴 메모"));
    EXPECT_EQ(logged(h.conn(), "memo"), 2);
    EXPECT_EQ(logged(h.conn(), "vat"), 1);
}

TEST_F(SaveWaitWindows, TheProductFormsEditsWaitShownAndLandOnce) {
    // "1": the rename stays in the product; "2": it follows into the slip
    // lines in the same transaction.
    h.conn().execute(
        QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, JAEPUMCOUNT, "
                       "S_JAEPUM_NAME, S_GUGAEK) VALUES (1, ?, ?, '새우깡', '90g')"),
        {kSlip, kProduct});
    int renames = 0;
    for (const char* setting : {"1", "2"}) {
        SCOPED_TRACE(setting);
        settings::setLanCon1(QStringLiteral("P_SURANG_GUBUN"), QString::fromLatin1(setting));
        products::ProductQuery q;
        q.where = QStringLiteral("JAEPUMCOUNT = :K");
        q.params.insert(QStringLiteral("K"), kProduct);
        products::openProductQuery(h.conn(), h.ds("Jae_Q1"), q);
        const QString name = QStringLiteral("새우깡%1").arg(QString::fromLatin1(setting));
        whileImporting([&] {
            test::WhenModal drive([&](QWidget* w) {
                retype(w->findChild<QLineEdit*>(QStringLiteral("RzDBEdit1")), name);
                test::key(w, Qt::Key_F5);
            });
            products::changeCurrentProduct(nullptr);
            EXPECT_TRUE(drive.fired);
        });
        ++renames;
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral("SELECT JAEPUMNAME FROM JAEPUM WHERE JAEPUMCOUNT = ?"),
                              {kProduct})
                      .toString(),
                  name);
        EXPECT_EQ(logged(h.conn(), "name"), renames);
        const QString line =
            h.conn()
                .scalar(QStringLiteral("SELECT S_JAEPUM_NAME FROM PANMAE WHERE PANMAE_COUNT = 1"))
                .toString();
        EXPECT_EQ(line,
                  QLatin1String(setting) == QLatin1String("2") ? name : QStringLiteral("새우깡"));
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    }
}

namespace {

// The other PC's save: holds the slip's header row uncommitted from hold()
// until the wait window of this PC's save shows. It then waits, on a thread
// of its own, until that save's next step is inside the engine, and there
// the user presses keys and clicks meant for the editor (they wait in the
// queue as a frozen window's would), before it commits or rolls back.
class OtherPcsSave {
  public:
    OtherPcsSave(test::TestDb& t, QWidget* window, QWidget* button)
        : other_(t.secondConnection()), watcher_(t.secondConnection()), window_(window) {
        saving_ = test::attachmentOf(t.conn());
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this, button] {
            if (!held_ || thread_.joinable() || !OtherPcsImport::waitShown()) return;
            shown = true;
            cursorWaits = QApplication::overrideCursor() &&
                          QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QWindow* to = window_->windowHandle();
            const QPointF at = button->mapTo(window_, button->rect().center());
            std::vector<QEvent*> presses;
            for (int i = 0; i < 3; ++i) {
                presses.push_back(new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier,
                                                QStringLiteral("Z")));
                presses.push_back(new QKeyEvent(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier,
                                                QStringLiteral("Z")));
                presses.push_back(new QMouseEvent(QEvent::MouseButtonPress, at, at,
                                                  window_->mapToGlobal(at.toPoint()),
                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                presses.push_back(new QMouseEvent(QEvent::MouseButtonRelease, at, at,
                                                  window_->mapToGlobal(at.toPoint()),
                                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            }
            thread_ = std::thread([this, to, presses] {
                test::waitUntilRunning(*watcher_, saving_, QStringLiteral("PANMAETOP"));
                for (QEvent* e : presses) QCoreApplication::postEvent(to, e);
                if (commit_)
                    held_->commit();
                else
                    held_->rollback();
            });
        });
        poll_.start();
    }
    ~OtherPcsSave() { finish(); }

    void hold(const QString& sql, bool commit) {
        held_ = other_->begin();
        other_->execute(sql, {}, held_.get());
        commit_ = commit;
    }
    void finish() {
        if (thread_.joinable()) thread_.join();
        held_.reset();
    }

    bool shown = false;
    bool cursorWaits = false;

  private:
    std::unique_ptr<db::Connection> other_, watcher_;
    QWidget* window_;
    qint64 saving_ = 0;
    std::unique_ptr<db::Transaction> held_;
    bool commit_ = false;
    std::thread thread_;
    QTimer poll_;
};

}  // namespace

TEST_F(SaveWaitWindows, AHeaderAnotherPcHoldsWaitsShownDropsThePressesAndRefusesItsChange) {
    std::unique_ptr<QWidget> e = openEditor();
    ASSERT_TRUE(e);
    auto* memo = e->findChild<QLineEdit*>(QStringLiteral("RzDBEdit3"));
    auto* excel = e->findChild<QPushButton*>(QStringLiteral("bt_Excel"));
    ASSERT_TRUE(memo && excel);

    {
        // The other PC's walk rewrites another column and lets go: the memo
        // goes in once, and the keys and clicks made meanwhile do nothing.
        ErrorOutput errors;
        OtherPcsSave other(h.t, e.get(), excel);
        other.hold(QStringLiteral("UPDATE PANMAETOP SET T28N1 = 12345 WHERE PANMAE_TOP_COUNT = 30"),
                   true);
        retype(memo, QStringLiteral("기다린 메모"));
        excel->click();
        other.finish();
        test::settle();
        EXPECT_TRUE(other.shown) << "no wait window";
        EXPECT_TRUE(other.cursorWaits) << "no wait cursor";
        EXPECT_FALSE(OtherPcsImport::waitLeft());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(memo->text(), QStringLiteral("기다린 메모"));
        EXPECT_EQ(header("GITANAME2").toString(), QStringLiteral("기다린 메모"));
        EXPECT_EQ(header("T28N1").toDouble(), 12345.0);
        EXPECT_EQ(logged(h.conn(), "memo"), 1);
        EXPECT_TRUE(errors.database().isEmpty()) << errors.database().join('\n').toStdString();
    }
    {
        // The other PC saves a memo of its own while this one waits: refused
        // in Korean naming the slip, the other PC's memo kept.
        rec.messages.clear();
        OtherPcsSave other(h.t, e.get(), excel);
        other.hold(QStringLiteral("UPDATE PANMAETOP SET GITANAME2 = '다른 PC 메모' WHERE "
                                  "PANMAE_TOP_COUNT = 30"),
                   true);
        retype(memo, QStringLiteral("늦은 메모"));
        excel->click();
        other.finish();
        test::settle();
        EXPECT_TRUE(other.shown) << "no wait window";
        EXPECT_EQ(header("GITANAME2").toString(), QStringLiteral("다른 PC 메모"));
        EXPECT_EQ(logged(h.conn(), "memo"), 2);
        ASSERT_FALSE(rec.messages.isEmpty());
        EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[저장실패]")) &&
                    rec.messages[0].contains(QStringLiteral("전표 240510-30을")))
            << rec.messages[0].toStdString();
        EXPECT_FALSE(memo->text().contains(QLatin1Char('Z')));
        EXPECT_FALSE(OtherPcsImport::waitLeft());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

namespace {

// The other PC holds the slip's header row (an edit of a column no window
// here writes) until release(); waits run out after a short limit.
class HeldByOtherPc {
  public:
    explicit HeldByOtherPc(test::TestDb& t) : conn_(t.secondConnection()) {
        db::setSaveWaitLimitMs(1500);
        held_ = conn_->begin();
        conn_->execute(QStringLiteral("UPDATE PANMAETOP SET GITANAME1 = '다른 PC 작업' WHERE "
                                      "PANMAE_TOP_COUNT = ?"),
                       {kSlip}, held_.get());
    }
    ~HeldByOtherPc() {
        release();
        db::setSaveWaitLimitMs(0);
    }
    void release() {
        if (held_) held_->rollback();
        held_.reset();
    }

  private:
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Transaction> held_;
};

bool saysTypingKept(const QStringList& messages) {
    return messages.size() == 1 && messages[0].startsWith(QStringLiteral("[저장실패]")) &&
           messages[0].contains(ui::kTypingKept);
}

}  // namespace

// A save that gives up waiting for the other PC leaves the window open with
// what the clerk typed and says so; once that PC lets go, the same press
// saves it.
TEST_F(SaveWaitWindows, ASaveThatGivesUpKeepsTheWindowAndTheTypingForTheNextPress) {
    ledgers::registerLedgerWindows();
    {
        SCOPED_TRACE("the sales editor's close");
        std::unique_ptr<QWidget> e = openEditor();
        ASSERT_TRUE(e);
        auto* memo = e->findChild<QLineEdit*>(QStringLiteral("RzDBEdit3"));
        ASSERT_TRUE(memo);
        HeldByOtherPc held(h.t);
        retype(memo, QStringLiteral("기다린 메모"));
        e->close();
        test::settle();
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(memo->text(), QStringLiteral("기다린 메모"));
        EXPECT_TRUE(saysTypingKept(rec.messages)) << rec.messages.join('\n').toStdString();
        EXPECT_NE(header("GITANAME2").toString(), QStringLiteral("기다린 메모"));
        held.release();
        rec.messages.clear();
        e->close();
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(header("GITANAME2").toString(), QStringLiteral("기다린 메모"));
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    }
    {
        SCOPED_TRACE("the VAT box with a memo typed");
        rec.messages.clear();
        std::unique_ptr<QWidget> e = openEditor();
        ASSERT_TRUE(e);
        auto* memo = e->findChild<QLineEdit*>(QStringLiteral("RzDBEdit3"));
        auto* included = e->findChild<QRadioButton*>(QStringLiteral("RzComboBox1_2"));
        auto* added = e->findChild<QRadioButton*>(QStringLiteral("RzComboBox1_1"));
        ASSERT_TRUE(memo && included && added);
        HeldByOtherPc held(h.t);
        retype(memo, QStringLiteral("VAT 앞 메모"));
        included->click();
        test::settle();
        // The box says the choice is back as stored and only the rest is kept.
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[저장실패]")));
        EXPECT_FALSE(rec.messages[0].contains(ui::kTypingKept)) << rec.messages[0].toStdString();
        EXPECT_TRUE(rec.messages[0].contains(
            QStringLiteral("부가세구분은 저장된 대로(세별도) 두었습니다. 입력하신 다른 내용은 이 "
                           "창에 그대로 있습니다.")))
            << rec.messages[0].toStdString();
        EXPECT_TRUE(added->isChecked());  // the mode as stored
        EXPECT_EQ(memo->text(), QStringLiteral("VAT 앞 메모"));
        EXPECT_EQ(header("TOPGITAS3").toString(), QStringLiteral("세별도"));
        held.release();
        rec.messages.clear();
        included->click();
        EXPECT_EQ(header("TOPGITAS3").toString(), QStringLiteral("세포함"));
        e->close();
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(header("GITANAME2").toString(), QStringLiteral("VAT 앞 메모"));
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    }
    {
        SCOPED_TRACE("the collection dialog's close");
        rec.messages.clear();
        h.chooseCustomer(1);
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), kSlip));
        std::unique_ptr<QWidget> w(openWindow(customers::newslip::kCollectionWindow));
        auto* d = qobject_cast<ledgers::TPanMae_Hang_Form*>(w.get());
        ASSERT_TRUE(d);
        d->setWindowTitle(ledgers::collection::kSaleSettlementCaption);
        d->show();
        HeldByOtherPc held(h.t);
        d->ui()->CurrencyEdit1->setFocus();
        d->ui()->CurrencyEdit1->setValue(700);
        d->close();
        test::settle();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->ui()->CurrencyEdit1->value(), 700);
        EXPECT_TRUE(saysTypingKept(rec.messages)) << rec.messages.join('\n').toStdString();
        EXPECT_EQ(header("NMONEY").toDouble(), 0);
        held.release();
        rec.messages.clear();
        d->close();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(header("NMONEY").toDouble(), 700);
    }
}

// A slip another PC deletes while the editor's close waits for it: the
// editor says so naming the slip as it shows it and what of the slip was not
// saved; the customer memo typed in the editor is the customer's and is
// saved, unless that PC changed it too, which is said.
TEST_F(SaveWaitWindows, AClosesSlipDeletedMeanwhileSaysWhatWasNotSavedAndKeepsTheCustomersMemo) {
    const struct Case {
        const char* what;
        const char* otherMemo;  // the other PC's customer memo, or none
    } cases[] = {{"the slip deleted", nullptr}, {"the customer memo changed too", "다른 PC 메모"}};
    int slip = kSlip;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.messages.clear();
        if (slip != kSlip) h.addSlip(slip, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET PANMAE_TOP_JUNPU_NAME = ? WHERE "
                                        "PANMAE_TOP_COUNT = ?"),
                         {QStringLiteral("240510-%1").arg(slip), slip});
        h.chooseCustomer(1);
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), slip));
        customers::hub::reloadLines(h.dm());
        std::unique_ptr<QWidget> e(openWindow(customers::newslip::kSaleEditor));
        ASSERT_TRUE(e);
        e->show();
        test::settle();
        retype(e->findChild<QLineEdit*>(QStringLiteral("RzDBEdit3")),
               QStringLiteral("못 남긴 메모"));
        auto* customerMemo = e->findChild<QPlainTextEdit*>(QStringLiteral("RzDBMemo3"));
        ASSERT_TRUE(customerMemo);
        customerMemo->setFocus();
        const QString typed = QStringLiteral("거래처에 남길 메모 %1").arg(slip);
        customerMemo->setPlainText(typed);

        // The other PC deletes the slip and commits at this close's first wait.
        std::unique_ptr<db::Connection> otherPc = h.t.secondConnection();
        std::unique_ptr<db::Transaction> held = otherPc->begin();
        if (c.otherMemo)
            otherPc->execute(QStringLiteral("UPDATE GOGAEK SET MEMOTOP = ? WHERE GOGAEKCOUNT = 1"),
                             {QString::fromUtf8(c.otherMemo)}, held.get());
        otherPc->execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {slip},
                         held.get());
        otherPc->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {slip},
                         held.get());
        bool committed = false;
        db::setSaveWaitHandler([&](db::SaveWait w) {
            if (w != db::SaveWait::Begin || !held) return;
            held->commit();
            held.reset();
            committed = true;
        });
        e->close();
        db::setSaveWaitHandler({});
        test::settle();
        EXPECT_TRUE(committed);
        EXPECT_FALSE(e->isVisible());
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('\n').toStdString();
        const QString& told = rec.messages[0];
        EXPECT_TRUE(told.startsWith(
            QStringLiteral("[ 자료없음 ] 전표 240510-%1%2 다른 PC에서 삭제되었습니다.")
                .arg(slip)
                .arg(particleAfter(QString::number(slip), Particle::Topic))))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("고친 전표 내용(전표메모)은 저장하지 않았습니다")))
            << told.toStdString();
        const QString stored =
            h.conn()
                .scalar(QStringLiteral("SELECT MEMOTOP FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                .toString();
        if (c.otherMemo) {
            EXPECT_TRUE(
                told.contains(QStringLiteral("거래처 내용(업체메모)도 저장하지 않았습니다")))
                << told.toStdString();
            EXPECT_EQ(stored, QString::fromUtf8(c.otherMemo));
        } else {
            EXPECT_TRUE(told.contains(QStringLiteral("거래처 내용(업체메모)은 저장했습니다")))
                << told.toStdString();
            EXPECT_EQ(stored, typed);
        }
        ++slip;
    }
}
