#pragma once
// Bringing the database of an earlier release up to date: the schema steps
// keyed on the settings row (its column count and VER_N), the repairs the
// sign-in runs (steps A to P), and the widening of text columns started from
// the customer bulk-edit window.
//
// Business code: nothing here shows a window or ends the program. Messages go
// through ui::showMessage; wait windows and meters are asked for through the
// progress callback; the result says what the caller must do next.
//
// Rules every entry point keeps:
// - Several PCs may sign in at once. The work runs under a lock (a row of our
//   own in MAX_TABLE_DB, taken with SELECT ... WITH LOCK and polled without
//   waiting; the progress callback gets LockWait events meanwhile, so a wait
//   window can paint). Every marker and column count is read again after the
//   lock is taken, so what the other PC finished is not run again.
// - A failing statement is ignored only when it fails for a reason the steps
//   expect: a column, table or index that already exists, or a text column the
//   engine refuses to narrow. Any other failure stops the step, leaves its
//   marker as it was, shows which statement failed and returns EndProgram; the
//   next sign-in runs the step again. Unless the link broke, the update then
//   puts back the own step's mark raised below, so a step that fails the same
//   way at every sign-in leaves the earlier release working; only once a step
//   changed what earlier releases cannot use (marks::kOwnStepPast) does the
//   mark stay raised, and the box says so and what to do.
// - A step's DDL is committed first, then its data statements and its marker
//   in one transaction, so a step is either finished and marked or can be run
//   again from the start.
// - A change of the schema runs only while no other PC is attached to the
//   database: a statement another PC prepared before a trigger or routine
//   exists never fires it, and every PC keeps its statements for its whole
//   session. Both entry points look at the other attachments first whenever
//   schemaChangesDue, and change nothing while there are any (OthersAttached).
//   A PC that attaches afterwards waits for the lock above before it prepares
//   a statement that writes business rows. Before it looks, the sign-in
//   raises our own step's mark to this release's in a transaction of its own
//   (and puts it back when others are attached), so a program of an earlier
//   release that begins its sign-in while the update runs is refused by
//   newerDatabaseRefusal instead of waiting for the lock and getting in.
//   A PC that has not signed in holds no attachment while it waits for its
//   user (the login window after a refusal, the box of OthersAttached), so
//   it never holds up another's step.
//
// Which steps are which:
// - They change the schema and run alone: step A's columns, the stages and
//   version steps of the settings row (Config_Fiels_ADD_2/3/5/6), the repairs
//   that add or alter columns (H, I, J, K, M's BANK_NO, N, P) and our own
//   final step (tables, columns, widening, the search table's triggers, the
//   month sums' routines and triggers). A database that needs any of them
//   has our own step's mark below kOwnStepVersion, an update of it under way
//   or no complete month sums: that is what schemaChangesDue reads.
// - They only change data or add indexes and may run beside other PCs, at
//   every sign-in: repairs C to F, L, M's rows, O, the planned indexes and
//   the index statistics.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::upgrade {

enum class UpgradeResult {
    Continue,        // go on with the sign-in
    EndProgram,      // a message has been shown; the caller ends the program
    StayInLogin,     // step A only: the "[코드2014]" message has been shown; leave the
                     // login handler with the login window open and its caption unchanged
    OthersAttached,  // schema changes are due and other PCs are attached: nothing was
                     // changed. The caller shows othersAttachedMessage with the PCs
                     // named, detached while it waits for its user (two PCs at the
                     // box would otherwise wait for each other), and attaches and
                     // calls again to try again or ends the program; the sign-in
                     // never goes on with the old schema.
};

// Whether this database has steps that change its schema (see above).
bool schemaChangesDue(db::Connection& conn);

// A database that a newer program has brought up (our own step's mark above
// this program's) holds rules this program does not keep: the sign-in refuses
// it before it writes anything, with this message. Empty when this program
// may use the database. Reads only.
QString newerDatabaseRefusal(db::Connection& conn);
inline const QString kNewerDatabaseCaption = QStringLiteral("프로그램 업데이트 필요");

// The other PCs attached to conn's database, each once as "host (address)":
// every attachment but those of this program (this process) and the engine's
// own. Empty in the single-PC mode, where no other program can attach.
QStringList otherAttachments(db::Connection& conn);

// What the sign-in says when others are attached, naming them.
QString othersAttachedMessage(const QStringList& others);

// The database changed as a whole by this PC alone (the reset of
// everything): held only while no other PC is attached, and while held a PC
// that signs in waits at the upgrade lock, as it waits for another PC's
// schema change. Not held: others() names the PCs attached (empty when a PC
// that left a moment ago still held the lock).
class AloneOnDatabase {
  public:
    explicit AloneOnDatabase(db::Connection& conn);
    ~AloneOnDatabase();
    AloneOnDatabase(const AloneOnDatabase&) = delete;
    AloneOnDatabase& operator=(const AloneOnDatabase&) = delete;
    bool held() const { return tra_ != nullptr; }
    const QStringList& others() const { return others_; }

  private:
    std::unique_ptr<db::Transaction> tra_;
    QStringList others_;
};
inline const QString kOthersAttachedCaption = QStringLiteral("자료구조 변경대기");
// The caption of what an update names once for the administrator (the
// invoices its mending found), shown after the update is done.
inline const QString kAdministratorNoticeCaption = QStringLiteral("관리자 확인");

struct ProgressEvent {
    enum class Kind {
        WaitShow,   // wait window TMain_Temp_Form ("잠시만..."), RzLabel1 = text, hourglass
        WaitClose,  // close it, normal cursor
        BarShow,    // progress window TMain_Temp_Bar_2_Form ("처리중..."), Label6 = text,
                    // RzMeter1 from 0 to maximum, hourglass
        BarStep,    // RzMeter1 = value; repaint
        BarClose,   // close it, normal cursor
        LockWait,   // another PC is upgrading this database; text for a wait window.
                    // Sent about five times a second until the lock is ours.
    };
    Kind kind;
    QString text;
    int value = 0;
    int maximum = 0;
};
using Progress = std::function<void(const ProgressEvent&)>;

// Sign-in step A, inside the login handler after the working date was read and
// before the login window's caption becomes "사용자 로그인.": a settings row of
// exactly 38 columns gets its six option columns; otherwise a product-category
// table of fewer than 5 columns stops the sign-in (StayInLogin). OthersAttached
// fills othersAttached.
UpgradeResult runSignInRepairStepA(db::Connection& conn, const Progress& progress = {},
                                   QStringList* othersAttached = nullptr);

struct SignInUpgradeReport {
    // The steps that ran, in order ("stage 1", "220415", "repair C", ...).
    QStringList stepsRun;
    // Step D: the caption of the main window's labels Label28 and Label29, and
    // whether they are left-justified (a name longer than 16 characters).
    QString companyCaption;
    bool companyCaptionLeftAligned = false;
    // Step E: caption of Main_Dojang_FilePath_Label1 (the seal image path, or
    // empty when the file named in VOSK_CONFIG.INI does not exist).
    QString sealImagePath;
    // The statement that failed when the result is EndProgram after a failure.
    QString failedStatement;
    // The other PCs attached when the result is OthersAttached.
    QStringList othersAttached;
    // The update ran on a copy of the file, which took its place (workcopy.h).
    bool onACopy = false;
};

// After the login window has closed and the password was saved: the schema
// steps keyed on LAN_CON1 (the column-count stages and every VER_N step to
// 241102, which step A of the login would run), then repairs B to P, then our
// own final step (what a fresh database has that no step above brings: PM_GG_YN,
// the widening list as VARCHAR, the sign-in's additions, missing tables and
// indexes). EndProgram after step 230715 or 241102 (their messages shown; every
// remaining step and repair has run first), after the 24-column settings row of
// step G (the caller also sets RzGlyphStatus1 to "서버날짜" and stops S_Timer), or
// after a failure. Prepared statements of conn are dropped afterwards (their
// column lists may be old) and, when conn is DM1's main connection, the settings
// and code-table datasets are reopened. The caller applies the report's D and E
// captions. OthersAttached, with report->othersAttached, before any of it.
UpgradeResult runSignInUpgrade(db::Connection& conn, const Progress& progress = {},
                               SignInUpgradeReport* report = nullptr);

// Repair O runs the clean-up of slips left "전표작성중.." (the main window's
// bt_TopSaeBuClick). The main window registers it; while none is registered
// repair O waits (its marker stays) for a later sign-in.
void setUnfinishedSlipCleanup(std::function<void(db::Connection&)> cleanup);

// TMain_Form.Button8Click, the widening of text columns started from the
// customer bulk-edit window.
enum class WideningResult {
    NotNeeded,  // the settings row has more than 48 columns: nothing done, nothing shown
    Done,       // the caller sets the main window's caption to "종료" and its date pane
                // to "서버날짜", shows wideningDoneMessage() with the caption "완료" and
                // an information icon, and closes the main window (the program ends)
    Failed,     // a statement failed; its message has been shown; end the program
};
WideningResult widenTextColumns(db::Connection& conn, const Progress& progress = {});
QString wideningDoneMessage();

}  // namespace vimbo::upgrade
