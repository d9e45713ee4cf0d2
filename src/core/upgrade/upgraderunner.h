#pragma once
// The machinery the upgrade steps share: the lock, what the database looks like
// right now, statement execution with the failures the steps expect, markers.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/error.h"
#include "core/upgrade/schemaupgrade.h"

namespace vimbo::upgrade::detail {

struct Pass;
struct PassStatement;
struct Touch;

// RDB$FIELD_TYPE codes.
enum FieldType {
    kSmallint = 7,
    kInteger = 8,
    kFloat = 10,
    kChar = 14,
    kInt64 = 16,
    kDouble = 27,
    kTimestamp = 35,
    kVarchar = 37,
    kBlob = 261,
};

struct ColumnShape {
    QString name;
    int type = 0;
    int length = 0;  // bytes of text, 0 for other types
    int scale = 0;
    int subType = 0;
    int charset = -1;  // -1 when the type has none
    bool notNull = false;
    QString defaultSource;  // as declared, e.g. "DEFAULT 0"; empty when none
    bool isText() const { return type == kChar || type == kVarchar; }
};

// Every column of a table, read from the system tables (never through a
// prepared "SELECT *", whose column list would be the one of its preparation).
std::vector<ColumnShape> tableColumns(db::Connection& conn, const QString& table);
std::optional<ColumnShape> columnShape(db::Connection& conn, const QString& table,
                                       const QString& column);
int columnCount(db::Connection& conn, const QString& table);
bool hasColumn(db::Connection& conn, const QString& table, const QString& column);
bool hasTable(db::Connection& conn, const QString& table);
bool hasIndex(db::Connection& conn, const QString& index);
bool hasPrimaryKey(db::Connection& conn, const QString& table);
// Columns of a table that a key or unique constraint uses: the engine refuses
// to change their type.
QStringList constrainedColumns(db::Connection& conn, const QString& table);

// Rows of our own in MAX_TABLE_DB: the lock and the markers of the steps the
// older releases left without one. Names fit the narrowest counter column.
namespace marks {
inline const QString kLock = QStringLiteral("UPGRADE_LOCK");
inline const QString kStepA = QStringLiteral("UPGRADE_STEP_A");
inline const QString kStage1 = QStringLiteral("UPGRADE_STAGE_1");
inline const QString kStage4 = QStringLiteral("UPGRADE_STAGE_4");
inline const QString kRepairJ = QStringLiteral("UPGRADE_REPAIR_J");
inline const QString kRepairM = QStringLiteral("UPGRADE_REPAIR_M");
inline const QString kRepairN = QStringLiteral("UPGRADE_REPAIR_N");
inline const QString kOwnStep = QStringLiteral("UPGRADE_OWN_STEP");
// Present while an update of the own step is under way: kOwnStep already
// holds this release's version (an older program's sign-in refuses the
// database from then on), and this row the version the database had before.
inline const QString kOwnStepFrom = QStringLiteral("UPGRADE_OWN_FROM");
// Present once a step of that update changed what older programs cannot use
// (their records of invoices released without proof, settled): a failure
// after it leaves kOwnStep raised, where any other puts it back.
inline const QString kOwnStepPast = QStringLiteral("UPGRADE_OWN_PAST");
// Present once a statement of the own step committed a change, until the
// step is done: kept when a failure puts kOwnStep back, so that every later
// failed run knows the database is no longer as before the update.
inline const QString kOwnStepBegun = QStringLiteral("UPGRADE_OWN_BEGUN");
// Done once the own step mended what the releases before its seventeenth
// version left of invoices; a later update passes them over.
inline const QString kInvoiceRepairs = QStringLiteral("UPGRADE_REPAIR_INVOICES");
// States of a step marker.
constexpr int kPending = 1;  // its DDL may have run; its data part has not
constexpr int kDone = 2;
// kInvoiceRepairs once the mending ran as one pass and named the invoices to
// the administrator (a database mended as kDone by the step's seventeenth
// version gets that pass and its box once more).
constexpr int kInvoicesNamed = 3;
// kInvoiceRepairs once the standing consolidated invoices of earlier versions
// that took card payments off have them recorded (the step's twentieth version).
constexpr int kCardsRecorded = 4;
// kInvoiceRepairs once every standing card-excluded consolidated invoice
// whose slips no longer give its figures, its card payments recorded or not,
// was named to the administrator (the step's twenty-first version; the
// twentieth named none and let card payments into recorded periods).
constexpr int kCardsNamed = 5;
// kInvoiceRepairs once the same was named with the period's days as one
// statement (a card payment of any time of the period's last day in it; the
// twenty-first version ended the period at the last day's midnight) and each
// named with the card payments that make it differ (the step's twenty-second
// version). Written with the step's final mark, beside the notes.
constexpr int kCardsDayNamed = 6;
}  // namespace marks

// Holds the upgrade lock while it lives.
class UpgradeLock {
  public:
    UpgradeLock(db::Connection& conn, const Progress& progress);
    ~UpgradeLock();
    UpgradeLock(const UpgradeLock&) = delete;
    UpgradeLock& operator=(const UpgradeLock&) = delete;

  private:
    std::unique_ptr<db::Transaction> tra_;
};

// A data statement of a step.
struct Data {
    QString sql;
    db::Params params = {};
    int meter = 0;          // progress meter position once it ran; 0 for none
    QString skipWhen = {};  // a select: the statement is skipped when it returns a row
};

// A statement as the clerk can find it in a box: what it makes or writes and
// its first line ("트리거 PANMAETOP_INVOICE_GUARD (첫 줄: CREATE OR ALTER ...)"),
// never a whole routine. Words that are no statement come back as they are.
QString statementName(const QString& statement);

// Raised inside a step when a statement failed for a reason no step expects.
struct StepFailed : Error {
    StepFailed(const QString& statement, const QString& engineMessage)
        : Error(engineMessage), statement(statement), engineMessage(engineMessage) {}
    QString statement;
    QString engineMessage;
};

class Runner {
  public:
    Runner(db::Connection& conn, const Progress& progress, QStringList* log);
    ~Runner();  // on a copy: statements go back to their own transactions
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    db::Connection& conn() { return conn_; }
    // What a step shows; on a copy (batchOnACopy) the conversion's own window
    // stands instead.
    void progress(ProgressEvent::Kind kind, const QString& text = {}, int value = 0,
                  int maximum = 0);
    void ran(const QString& step);

    // Runs one DDL statement in a transaction of its own, unless what it makes
    // is already there (a table, an index, a column, a primary key, a text
    // column at least that wide): an ALTER TABLE of several clauses runs clause
    // by clause, each only when missing. A failure that leaves the change in
    // place (another PC made it) is ignored; any other throws StepFailed.
    void ddl(const QString& sql);
    void ddl(const QStringList& statements);

    // Runs the data statements and then the marker statements in one
    // transaction, which reserves the tables named (db::TxOptions::reserve);
    // throws StepFailed (everything rolled back) on a failure.
    void data(const std::vector<Data>& statements, const std::vector<Data>& markers = {},
              const QStringList& reserve = {});

    // A marker row of ours: its state, 0 when absent.
    int mark(const QString& name);
    // Its state, none when the row is absent.
    std::optional<int> markRow(const QString& name);
    // The statement that removes a marker row, for data(..., markers).
    static Data dropMark(const QString& name);
    // The statement that sets a marker row, for data(..., markers).
    static Data setMark(const QString& name, int state);
    // Writes a marker row in a transaction of its own.
    void writeMark(const QString& name, int state);

    // A step keyed on a column count or a missing column loses its trigger once
    // its DDL is committed: a pending mark written first lets a failed data part
    // run again. True when the step is to run.
    bool beginMarkedStep(const QString& markName, bool triggered);

    // VER_N of the settings row as the steps read it; null when the column or
    // the row is missing.
    QVariant versionValue();

    // Shows the failure of the widening to the user: the statement that
    // failed (statementName), or, when it names none, the step in words
    // (doing); the program ends and its next run goes on with what is left.
    static void report(const StepFailed& f, const QString& doing = {});

    // ---- the update of a copy no one else opens (WorkCopy) ----
    // A failure anywhere discards the copy, so the steps need not leave the
    // copy finished or resumable between their statements; what counts is
    // that each row is written once where the engine allows. From here:
    // - the statements that make or change a table's columns run beside the
    //   data, gathered in one transaction that commits only when something
    //   reads or writes data (the checks of the system tables read it
    //   uncommitted);
    // - the data statements wait in order until something reads data, then
    //   run in one transaction (the batch) that stays open to the end;
    // - a pass (an UPDATE of one table that reads only its own rows) waits
    //   until something reads what it writes or writes what it reads; the
    //   passes of a table then run as one statement that writes each row
    //   once (passes.h), the slips a range of keys at a time with the meter;
    // - indexes, routines and keys are made in the batch: the engine builds
    //   them at its commit, once the data is in; triggers are made at the
    //   end, as they would fire on the data after them;
    // - statements the steps and the routines they call send without a
    //   transaction run in the batch, and a routine's own transaction first
    //   commits it (db::StatementRouting).
    // phase: what the window says the update is doing.
    void batchOnACopy(const QString& phase);
    bool batching() const { return batching_; }
    void setPhase(const QString& phase);
    // A meter under the phase (done of of), for the work of a step that runs
    // in the batch; nothing when not on a copy.
    void conversionMeter(const QString& what, int done, int of);
    // The batch with everything before it written.
    db::Transaction& batch();
    // Writes everything and commits the batch; statements go back to their
    // own transactions.
    void endBatch();
    // The indexes and keys made in the batch: its commit builds them.
    const QSet<QString>& indexesBuilt() const { return built_; }

    // A box for the administrator, shown once the update is done and its lock
    // given back (collected where collectNotices pointed; dropped otherwise).
    void notice(const QString& text);
    void collectNotices(QStringList* into) { notices_ = into; }

    // The own step's changes are counted from here on: before the first
    // statement that changes the database kOwnStepBegun is written, and
    // changed() says whether one committed in this run.
    void countChanges() { counting_ = true; }
    // Around a change that runs outside ddl() and data() (a pass in a
    // transaction of its own): before it begins, and once it committed.
    void aboutToChange();
    void committedChange();
    bool changed() const { return changed_; }
    // Whether this run wrote kOwnStepBegun (an earlier run had not).
    bool begunHere() const { return begunHere_; }

  private:
    // Whether a statement's (or one ALTER TABLE clause's) change is in place,
    // looked at before it runs or after it failed.
    bool inPlace(const QString& sql, bool afterFailure);
    bool clauseInPlace(const QString& table, const QString& clause, bool afterFailure);
    void runSplit(const QString& table, const QStringList& clauses);
    // The statement of sql still to run (its missing clauses only); empty when
    // all of it is in place.
    QString stillToRun(const QString& sql);
    void runOne(const QString& statement);

    // On a copy.
    void show(ProgressEvent::Kind kind, const QString& text = {}, int value = 0, int maximum = 0);
    db::Transaction* route(const QString& sql);
    static db::TxOptions batchOptions();
    db::Transaction& batchTransaction();
    void tableDdl(const QString& statement);
    // Commits tableDdl_, then makes the indexes that waited for it.
    void commitTableDdl();
    void commitColumnChanges();
    // A statement of the schema in the batch, unless in place.
    void inBatch(const QString& sql);
    // A new index whose columns are committed: a plain one waits in
    // indexesSoon_ for the passes (buildIndexesBefore), a key goes in the batch.
    void indexSoon(const QString& sql);
    void releaseIndexes();  // what waits in indexesSoon_, in the batch
    void buildIndexesBefore(const std::map<QString, std::vector<Pass>>& passes);
    // Commits tableDdl_ when sql may read or write a table it changes.
    void commitTableDdlFor(const QString& sql);
    // Runs everything that waits.
    void flush();
    // Runs the queue in order, but for the passes, which wait in held_.
    void runQueued();
    // Runs the passes a statement that touches t needs before it.
    void runHeldBefore(const Touch& t);
    // Adds to the held passes the later passes in queued (from at on) that
    // can run with the held ones the statement at `at` makes run; marks them.
    void pullForward(const std::vector<Data>& queued, size_t at, std::vector<bool>& pulled);
    void runPasses(std::vector<Data> passes);
    void runPass(const PassStatement& s, const QString& sql, const db::Params& params);
    void runInBatch(const Data& d, const QString& sql, const db::Params& params);

    db::Connection& conn_;
    const Progress& progress_;
    QStringList* log_;
    QStringList* notices_ = nullptr;

    bool batching_ = false;
    QString phase_;
    std::unique_ptr<db::Transaction> batch_;
    std::unique_ptr<db::Transaction> tableDdl_;
    QStringList tableDdlRun_;  // what tableDdl_ holds, to run one by one when its commit fails
    std::vector<Data> queue_, held_;
    QStringList triggersLater_;
    QStringList indexesLater_;  // new indexes and keys, made once tableDdl_ commits
    QStringList indexesSoon_;   // new plain indexes, built before the passes or in the batch
    QSet<QString> built_;
    QSet<QString> batchSchema_;  // tables the batch's changes of the schema name
    bool running_ = false;
    bool counting_ = false, begun_ = false, begunHere_ = false, changed_ = false;
};

// The settings row's text marker of SYSUSER, blanks trimmed ("" when NULL).
QString sysUserMarker(db::Connection& conn, const QString& column);

}  // namespace vimbo::upgrade::detail
