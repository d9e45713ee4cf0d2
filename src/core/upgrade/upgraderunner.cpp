#include "core/upgrade/upgraderunner.h"

#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

#include "core/db/txrunner.h"
#include "core/messages.h"
#include "core/upgrade/passes.h"

namespace vimbo::upgrade::detail {

namespace {

const QString kColumnsSql = QStringLiteral(
    "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, "
    "F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_SET_ID, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
    "RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE "
    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
    "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION");

ColumnShape shapeOf(const db::Row& row) {
    ColumnShape c;
    c.name = row[0].toString().trimmed().toUpper();
    c.type = row[1].toInt();
    c.scale = row[3].toInt();
    c.subType = row[4].toInt();
    c.charset = row[5].isNull() ? -1 : row[5].toInt();
    c.length = (c.type == kChar || c.type == kVarchar) ? row[2].toInt() : 0;
    c.notNull = row[6].toInt() != 0;
    QString def = row[7].isNull() ? row[8].toString() : row[7].toString();
    c.defaultSource = def.simplified();
    return c;
}

QString lockWaitText() {
    return QStringLiteral(
        "다른 PC에서 자료구조를 변경하거나 자료를 초기화하고 있습니다.\r잠시만 기다려주세요.");
}

const QString kLockProbe = QStringLiteral("SELECT 1 FROM MAX_TABLE_DB WHERE TABLE_NAME = ?");
const QString kLockSql =
    QStringLiteral("SELECT TABLE_NAME FROM MAX_TABLE_DB WHERE TABLE_NAME = ? WITH LOCK");

// The lock's row, made by the first PC that needs it.
void ensureLockRow(db::Connection& conn) {
    if (!conn.select(kLockProbe, {marks::kLock}).rows.empty()) return;
    try {
        conn.execute(QStringLiteral("INSERT INTO MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, "
                                    "YEAR_DATE) VALUES (?, 1, '0')"),
                     {marks::kLock});
    } catch (const db::UniqueKeyError&) {
        // Another PC made it first.
    } catch (const db::UpdateConflictError&) {
    }
}

// The lock in a transaction of its own, without waiting; null when another
// PC holds it.
std::unique_ptr<db::Transaction> tryLock(db::Connection& conn) {
    db::TxOptions nowait;
    nowait.wait = false;
    auto tra = conn.begin(nowait);
    try {
        conn.select(kLockSql, {marks::kLock}, tra.get());
        return tra;
    } catch (const db::UpdateConflictError&) {
        tra->rollback();
        return nullptr;
    }
}

}  // namespace

std::vector<ColumnShape> tableColumns(db::Connection& conn, const QString& table) {
    std::vector<ColumnShape> out;
    for (const db::Row& row : conn.select(kColumnsSql, {table.toUpper()}).rows)
        out.push_back(shapeOf(row));
    return out;
}

std::optional<ColumnShape> columnShape(db::Connection& conn, const QString& table,
                                       const QString& column) {
    // One column's row: a step's check of each column it alters reads no more.
    static const QString sql = QString(kColumnsSql)
                                   .replace(QStringLiteral(" ORDER BY"),
                                            QStringLiteral(" AND RF.RDB$FIELD_NAME = ? ORDER BY"));
    const db::QueryResult r = conn.select(sql, {table.toUpper(), column.toUpper()});
    if (r.rows.empty()) return std::nullopt;
    return shapeOf(r.rows[0]);
}

int columnCount(db::Connection& conn, const QString& table) {
    return conn
        .scalar(
            QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?"),
            {table.toUpper()})
        .toInt();
}

bool hasColumn(db::Connection& conn, const QString& table, const QString& column) {
    return !conn.select(QStringLiteral(
                            "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND "
                            "RDB$FIELD_NAME = ?"),
                        {table.toUpper(), column.toUpper()})
                .rows.empty();
}

bool hasTable(db::Connection& conn, const QString& table) {
    return conn.tableExists(table.toUpper());
}

bool hasIndex(db::Connection& conn, const QString& index) {
    return !conn.select(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"),
                        {index.toUpper()})
                .rows.empty();
}

bool hasPrimaryKey(db::Connection& conn, const QString& table) {
    return !conn.select(
                    QStringLiteral(
                        "SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = ? AND "
                        "RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                    {table.toUpper()})
                .rows.empty();
}

QStringList constrainedColumns(db::Connection& conn, const QString& table) {
    QStringList out;
    const db::QueryResult r =
        conn.select(QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS K "
                                   "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = "
                                   "K.RDB$INDEX_NAME WHERE K.RDB$RELATION_NAME = ?"),
                    {table.toUpper()});
    for (const db::Row& row : r.rows) out << row[0].toString().trimmed().toUpper();
    return out;
}

QString sysUserMarker(db::Connection& conn, const QString& column) {
    if (!hasColumn(conn, QStringLiteral("SYSUSER"), column)) return {};
    return conn
        .scalar(QStringLiteral("SELECT FIRST 1 %1 FROM SYSUSER ORDER BY REORDSANGNO").arg(column))
        .toString()
        .trimmed();
}

// ---------------------------------------------------------------- lock

UpgradeLock::UpgradeLock(db::Connection& conn, const Progress& progress) {
    ensureLockRow(conn);
    while (!(tra_ = tryLock(conn))) {
        if (progress) progress({ProgressEvent::Kind::LockWait, lockWaitText()});
        QThread::msleep(200);
    }
}

UpgradeLock::~UpgradeLock() {
    try {
        if (tra_ && tra_->active()) tra_->rollback();
    } catch (...) {
    }
}

}  // namespace vimbo::upgrade::detail

namespace vimbo::upgrade {

AloneOnDatabase::AloneOnDatabase(db::Connection& conn) {
    detail::ensureLockRow(conn);
    // A PC signing in holds the lock for a moment: it is named below once
    // it is attached, or it has left and the lock comes free.
    for (int attempt = 0; attempt < 10 && !tra_; ++attempt) {
        if (attempt > 0) QThread::msleep(200);
        tra_ = detail::tryLock(conn);
        if (!tra_ && !(others_ = otherAttachments(conn)).isEmpty()) return;
    }
    if (!tra_) return;
    // Attached before the lock was held: named, and the lock let go. Any PC
    // attaching from here on waits for it at its sign-in.
    others_ = otherAttachments(conn);
    if (!others_.isEmpty()) {
        tra_->rollback();
        tra_.reset();
    }
}

AloneOnDatabase::~AloneOnDatabase() {
    try {
        if (tra_ && tra_->active()) tra_->rollback();
    } catch (...) {
    }
}

}  // namespace vimbo::upgrade

namespace vimbo::upgrade::detail {

// ---------------------------------------------------------------- runner

namespace {
void rollBackQuietly(db::Transaction& tr) {
    try {
        if (tr.active()) tr.rollback();
    } catch (const std::exception&) {
        // The link went: the engine drops what it held.
    }
}

// The slip tables, whose passes run a range of keys at a time under the
// meter, and the keys they are cut by.
struct SlipTable {
    const char* name;
    const char* key;
};
constexpr SlipTable kSlipTables[] = {{"PANMAETOP", "PANMAE_TOP_COUNT"}, {"PANMAE", "PANMAE_COUNT"}};

QString count(qint64 n) { return QLocale(QLocale::Korean).toString(n); }

// At most this many indexes are built at once before the passes.
constexpr int kIndexBuilders = 4;

}  // namespace

Runner::Runner(db::Connection& conn, const Progress& progress, QStringList* log)
    : conn_(conn), progress_(progress), log_(log) {}

Runner::~Runner() {
    if (batching_) conn_.setStatementRouting({});
}

void Runner::progress(ProgressEvent::Kind kind, const QString& text, int value, int maximum) {
    if (!batching_) show(kind, text, value, maximum);
}

void Runner::show(ProgressEvent::Kind kind, const QString& text, int value, int maximum) {
    if (progress_) progress_({kind, text, value, maximum});
}

void Runner::notice(const QString& text) {
    if (notices_) notices_->append(text);
}

void Runner::ran(const QString& step) {
    if (log_) log_->append(step);
}

bool Runner::clauseInPlace(const QString& table, const QString& clause, bool afterFailure) {
    static const QRegularExpression addConstraint(
        QStringLiteral("^ADD\\s+CONSTRAINT\\s+(\\w+)\\s+PRIMARY\\s+KEY"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression addColumn(QStringLiteral("^ADD\\s+(\\w+)\\s"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alterType(
        QStringLiteral("^ALTER\\s+COLUMN\\s+(\\w+)\\s+TYPE\\s+(VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m;
    if ((m = addConstraint.match(clause)).hasMatch())
        return hasPrimaryKey(conn_, table) || hasIndex(conn_, m.captured(1));
    if ((m = alterType.match(clause)).hasMatch()) {
        auto c = columnShape(conn_, table, m.captured(1));
        if (!c || !c->isText() || c->length < m.captured(3).toInt()) return false;
        // The engine refuses to make a text column narrower, so a failed change
        // to a width the column has is in place; before the change, a column
        // still CHAR where VARCHAR is asked for has its type to change.
        return afterFailure || m.captured(2).isEmpty() || c->type == kVarchar;
    }
    if ((m = addColumn.match(clause)).hasMatch()) return hasColumn(conn_, table, m.captured(1));
    return false;
}

bool Runner::inPlace(const QString& sql, bool afterFailure) {
    static const QRegularExpression createTable(
        QStringLiteral("^\\s*CREATE\\s+(?:GLOBAL\\s+TEMPORARY\\s+)?TABLE\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(QStringLiteral("^\\s*CREATE\\s+INDEX\\s+(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = createTable.match(sql);
    if (m.hasMatch()) return hasTable(conn_, m.captured(1));
    m = createIndex.match(sql);
    if (m.hasMatch()) return hasIndex(conn_, m.captured(1));
    m = alterTablePattern().match(sql);
    if (!m.hasMatch()) return false;
    const QStringList clauses = clausesOf(m.captured(2));
    return clauses.size() == 1 && clauseInPlace(m.captured(1), clauses.front(), afterFailure);
}

void Runner::runSplit(const QString& table, const QStringList& clauses) {
    for (const QString& clause : clauses) {
        if (clauseInPlace(table, clause, false)) continue;
        const QString sql = QStringLiteral("ALTER TABLE %1 %2").arg(table, clause);
        aboutToChange();
        try {
            conn_.executeDdl(sql);
            committedChange();
        } catch (const db::LostConnectionError& e) {
            throw StepFailed{sql, e.message()};
        } catch (const db::DbError& e) {
            if (!inPlace(sql, true)) throw StepFailed{sql, e.message()};
        }
    }
}

QString Runner::stillToRun(const QString& sql) {
    // Every step looks before it alters: what is already in place (a fresh
    // database has most of it) is not altered again, so the engine reports
    // no refused change. Of an ALTER TABLE of several clauses the missing ones run.
    QRegularExpressionMatch m = alterTablePattern().match(sql);
    if (m.hasMatch()) {
        const QString table = m.captured(1);
        const QStringList clauses = clausesOf(m.captured(2));
        if (clauses.size() > 1) {
            QStringList missing;
            for (const QString& c : clauses)
                if (!clauseInPlace(table, c, false)) missing << c;
            if (missing.isEmpty()) return {};
            return QStringLiteral("ALTER TABLE %1 %2")
                .arg(table, missing.join(QStringLiteral(", ")));
        }
    }
    return inPlace(sql, false) ? QString() : sql;
}

void Runner::runOne(const QString& statement) {
    const QRegularExpressionMatch m = alterTablePattern().match(statement);
    const QStringList clauses = m.hasMatch() ? clausesOf(m.captured(2)) : QStringList();
    aboutToChange();
    try {
        conn_.executeDdl(statement);
        committedChange();
    } catch (const db::LostConnectionError& e) {
        throw StepFailed{statement, e.message()};
    } catch (const db::DbError& e) {
        // Another PC may have got there in between; of several clauses, the
        // rest one by one.
        if (clauses.size() > 1)
            runSplit(m.captured(1), clauses);
        else if (!inPlace(statement, true))
            throw StepFailed{statement, e.message()};
    }
}

void Runner::ddl(const QString& sql) {
    if (batching_) {
        if (makesColumns(sql)) {
            tableDdl(sql);
            return;
        }
        // A trigger is made once all the data is in, as it would fire on
        // what follows it.
        if (!triggerTable(sql).isEmpty()) {
            if (!triggersLater_.contains(sql)) triggersLater_ << sql;
            return;
        }
        // A new index or key is built when the batch commits, from the data
        // as it then stands: made whenever the columns it needs are
        // committed, it gives the same. Waiting for the next commit of the
        // column changes rather than committing them for it, it lets them
        // commit together.
        if (newIndex(sql)) {
            if (tableDdl_ || !indexesLater_.isEmpty())
                indexesLater_ << sql;
            else
                indexSoon(sql);
            return;
        }
        // Made in the batch: a routine changes no data; anything else comes
        // after what waits.
        commitTableDdl();
        releaseIndexes();
        if (!buildsIndex(sql) && !makesRoutine(sql)) flush();
        inBatch(sql);
        return;
    }
    const QString statement = stillToRun(sql);
    if (!statement.isEmpty()) runOne(statement);
}

void Runner::inBatch(const QString& sql) {
    static const QRegularExpression table(
        QStringLiteral("(?:\\sON|^\\s*ALTER\\s+TABLE|\\sFOR)\\s+([A-Z_][A-Z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    db::Transaction& tr = batchTransaction();
    if (inPlace(sql, false)) return;
    if (const QRegularExpressionMatch t = table.match(sql); t.hasMatch())
        batchSchema_.insert(t.captured(1).toUpper());
    if (const std::optional<NewIndex> i = newIndex(sql)) built_.insert(i->name);
    try {
        conn_.executeDdl(sql, tr);
    } catch (const db::LostConnectionError& e) {
        throw StepFailed{sql, e.message()};
    } catch (const db::DbError& e) {
        if (!inPlace(sql, true)) throw StepFailed{sql, e.message()};
    }
}

void Runner::ddl(const QStringList& statements) {
    for (const QString& s : statements) ddl(s);
}

void Runner::data(const std::vector<Data>& statements, const std::vector<Data>& markers,
                  const QStringList& reserve) {
    if (batching_) {
        // Run when something reads data; no other PC waits for the tables.
        queue_.insert(queue_.end(), statements.begin(), statements.end());
        queue_.insert(queue_.end(), markers.begin(), markers.end());
        return;
    }
    // Marks alone change nothing a program reads.
    if (!statements.empty()) aboutToChange();
    std::unique_ptr<db::Transaction> tr;
    try {
        tr = conn_.begin(reserve.isEmpty() ? db::TxOptions{} : db::reserving(reserve));
    } catch (const db::DbError& e) {
        throw StepFailed{
            QStringLiteral("SET TRANSACTION RESERVING ") + reserve.join(QStringLiteral(", ")),
            e.message()};
    }
    auto run = [&](const Data& d) {
        try {
            if (!d.skipWhen.isEmpty() && !conn_.select(d.skipWhen, {}, tr.get()).rows.empty())
                return;
            conn_.execute(d.sql, d.params, tr.get());
        } catch (const db::DbError& e) {
            rollBackQuietly(*tr);
            throw StepFailed{d.sql, e.message()};
        } catch (const std::exception& e) {
            // A parameter without a cp949 form, or any other failure: alike.
            rollBackQuietly(*tr);
            throw StepFailed{d.sql, ui::userText(e)};
        }
        if (d.meter > 0) progress(ProgressEvent::Kind::BarStep, {}, d.meter);
    };
    for (const Data& d : statements) run(d);
    for (const Data& d : markers) run(d);
    try {
        tr->commit();
    } catch (const db::DbError& e) {
        throw StepFailed{QStringLiteral("COMMIT"), e.message()};
    }
    if (!statements.empty()) committedChange();
}

void Runner::aboutToChange() {
    // A copy that fails goes whole: nothing of the step is left to tell of.
    if (!counting_ || begun_ || batching_) return;
    // Written before the change, in a transaction of its own: whatever
    // commits after it, a later run knows. A change that then fails having
    // committed nothing takes it back (putBackAfterFailure).
    if (!markRow(marks::kOwnStepBegun)) {
        const Data begun = setMark(marks::kOwnStepBegun, 1);
        std::unique_ptr<db::Transaction> tr;
        try {
            tr = conn_.begin();
            conn_.execute(begun.sql, begun.params, tr.get());
            tr->commit();
        } catch (const db::DbError& e) {
            if (tr) rollBackQuietly(*tr);
            throw StepFailed{begun.sql, e.message()};
        }
        begunHere_ = true;
    }
    begun_ = true;
}

void Runner::committedChange() {
    if (counting_) changed_ = true;
}

int Runner::mark(const QString& name) {
    return conn_
        .scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"), {name})
        .toInt();
}

std::optional<int> Runner::markRow(const QString& name) {
    const db::QueryResult r = conn_.select(
        QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"), {name});
    if (r.rows.empty()) return std::nullopt;
    return r.rows[0][0].toInt();
}

Data Runner::dropMark(const QString& name) {
    return {QStringLiteral("DELETE FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"), {name}};
}

Data Runner::setMark(const QString& name, int state) {
    return {QStringLiteral("UPDATE OR INSERT INTO MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, YEAR_DATE) "
                           "VALUES (?, ?, '0') "
                           "MATCHING (TABLE_NAME)"),
            {name, state}};
}

void Runner::writeMark(const QString& name, int state) {
    if (mark(name) == state) return;
    data({}, {setMark(name, state)});
}

bool Runner::beginMarkedStep(const QString& markName, bool triggered) {
    if (!triggered && mark(markName) != marks::kPending) return false;
    writeMark(markName, marks::kPending);
    return true;
}

QVariant Runner::versionValue() {
    if (!hasColumn(conn_, QStringLiteral("LAN_CON1"), QStringLiteral("VER_N"))) return {};
    return conn_.scalar(QStringLiteral("SELECT FIRST 1 VER_N FROM LAN_CON1 ORDER BY H_COUNT"));
}

QString statementName(const QString& statement) {
    static const QRegularExpression object(
        QStringLiteral("^\\s*(?:CREATE\\s+OR\\s+ALTER|RECREATE|CREATE|ALTER|DROP)\\s+"
                       "(TRIGGER|PROCEDURE|FUNCTION|EXCEPTION|VIEW|SEQUENCE|GENERATOR|"
                       "(?:UNIQUE\\s+)?(?:ASC\\w*\\s+|DESC\\w*\\s+)?INDEX|"
                       "GLOBAL\\s+TEMPORARY\\s+TABLE|TABLE|DOMAIN|PACKAGE)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rows(
        QStringLiteral("^\\s*(?:UPDATE\\s+OR\\s+INSERT\\s+INTO|INSERT\\s+INTO|DELETE\\s+FROM|"
                       "MERGE\\s+INTO|UPDATE)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression other(
        QStringLiteral("^\\s*(EXECUTE\\s+BLOCK|SET\\s+TRANSACTION|COMMIT|SELECT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString what;
    QRegularExpressionMatch m;
    if ((m = object.match(statement)).hasMatch()) {
        const QString kind = m.captured(1).toUpper();
        what = kind == QLatin1String("TRIGGER")           ? QStringLiteral("트리거")
               : kind == QLatin1String("PROCEDURE")       ? QStringLiteral("프로시저")
               : kind == QLatin1String("FUNCTION")        ? QStringLiteral("함수")
               : kind == QLatin1String("EXCEPTION")       ? QStringLiteral("예외")
               : kind == QLatin1String("VIEW")            ? QStringLiteral("뷰")
               : kind.endsWith(QLatin1String("INDEX"))    ? QStringLiteral("색인")
               : kind.startsWith(QLatin1String("GLOBAL")) ? QStringLiteral("임시 표")
               : kind == QLatin1String("TABLE")           ? QStringLiteral("표")
               : kind == QLatin1String("DOMAIN")          ? QStringLiteral("도메인")
               : kind == QLatin1String("PACKAGE")         ? QStringLiteral("패키지")
                                                          : QStringLiteral("시퀀스");
        what += QLatin1Char(' ') + m.captured(2).toUpper();
    } else if ((m = rows.match(statement)).hasMatch()) {
        what = QStringLiteral("표 %1의 자료").arg(m.captured(1).toUpper());
    } else if ((m = other.match(statement)).hasMatch()) {
        const QString kind = m.captured(1).simplified().toUpper();
        what = kind == QLatin1String("COMMIT")         ? QStringLiteral("변경 내용 확정")
               : kind == QLatin1String("SELECT")       ? QStringLiteral("자료 확인")
               : kind.startsWith(QLatin1String("SET")) ? QStringLiteral("표 잠금")
                                                       : QStringLiteral("자료 정리");
    } else {
        return statement;
    }
    constexpr int kShown = 120;
    QString first = statement.trimmed().section(QLatin1Char('\n'), 0, 0).simplified();
    if (first.size() > kShown) first = first.left(kShown) + QStringLiteral("…");
    return QStringLiteral("%1 (첫 줄: %2)").arg(what, first);
}

void Runner::report(const StepFailed& f, const QString& doing) {
    QString text =
        QStringLiteral(
            "[자료구조 변경 오류]\r자료구조를 변경하는 중 다음 작업이 실패했습니다.\r\r%1")
            .arg(f.statement.isEmpty() ? (doing.isEmpty() ? QStringLiteral("자료구조 변경") : doing)
                                       : statementName(f.statement));
    if (!f.engineMessage.isEmpty()) text += QStringLiteral("\r\r") + f.engineMessage;
    text +=
        QStringLiteral("\r\r프로그램을 종료합니다. 다시 실행하면 남은 작업을 이어서 진행합니다.");
    ui::showMessage(text, ui::Icon::Error);
}

// ---------------------------------------------------------------- on a copy

void Runner::batchOnACopy(const QString& phase) {
    batching_ = true;
    phase_ = phase;
    conn_.setStatementRouting({[this](const QString& sql) { return route(sql); },
                               [this] {
                                   // A routine's own transaction reads what the batch wrote.
                                   flush();
                                   if (!batch_) return;
                                   std::unique_ptr<db::Transaction> tr = std::move(batch_);
                                   try {
                                       tr->commit();
                                   } catch (const db::DbError& e) {
                                       throw StepFailed{QStringLiteral("COMMIT"), e.message()};
                                   }
                               }});
    show(ProgressEvent::Kind::WaitShow, phase_);
}

void Runner::setPhase(const QString& phase) {
    phase_ = phase;
    if (batching_) show(ProgressEvent::Kind::WaitShow, phase_);
}

void Runner::conversionMeter(const QString& what, int done, int of) {
    if (!batching_) return;
    const QString text = QStringLiteral("%1\r%2 %3 / %4").arg(phase_, what, count(done), count(of));
    show(done == 0 ? ProgressEvent::Kind::BarShow : ProgressEvent::Kind::BarStep, text, done, of);
    if (done >= of) show(ProgressEvent::Kind::WaitShow, phase_);
}

db::Transaction* Runner::route(const QString& sql) {
    if (readsOnlySystemTables(sql)) return tableDdl_ ? tableDdl_.get() : &batchTransaction();
    commitTableDdlFor(sql);
    runQueued();
    // A pass waits until something reads what it writes or writes what it reads.
    runHeldBefore(touchOf(sql));
    return &batchTransaction();
}

db::TxOptions Runner::batchOptions() {
    db::TxOptions o;
    o.noUndo = true;
    return o;
}

db::Transaction& Runner::batchTransaction() {
    if (!batch_) batch_ = std::make_unique<db::Transaction>(conn_, batchOptions());
    return *batch_;
}

db::Transaction& Runner::batch() {
    flush();
    return batchTransaction();
}

void Runner::tableDdl(const QString& sql) {
    const QString statement = stillToRun(sql);
    if (statement.isEmpty()) return;
    if (!tableDdl_) tableDdl_ = std::make_unique<db::Transaction>(conn_, db::TxOptions{});
    try {
        conn_.executeDdl(statement, *tableDdl_);
        tableDdlRun_ << statement;
        return;
    } catch (const db::LostConnectionError& e) {
        throw StepFailed{statement, e.message()};
    } catch (const db::DbError&) {
        // The statement alone is undone; of several clauses, each that is missing.
    }
    const QRegularExpressionMatch m = alterTablePattern().match(statement);
    const QStringList clauses = m.hasMatch() ? clausesOf(m.captured(2)) : QStringList{statement};
    for (const QString& clause : clauses) {
        const QString one =
            m.hasMatch() ? QStringLiteral("ALTER TABLE %1 %2").arg(m.captured(1), clause) : clause;
        if (inPlace(one, false)) continue;
        try {
            conn_.executeDdl(one, *tableDdl_);
            tableDdlRun_ << one;
        } catch (const db::LostConnectionError& e) {
            throw StepFailed{one, e.message()};
        } catch (const db::DbError& e) {
            if (!inPlace(one, true)) throw StepFailed{one, e.message()};
        }
    }
}

void Runner::commitTableDdlFor(const QString& sql) {
    if (!tableDdl_) return;
    // The batch sees a table's new columns only once they are committed; a
    // statement over other tables lets them wait, so that the steps' column
    // changes commit together rather than each before the next step's read.
    static const QRegularExpression createTable(
        QStringLiteral("^\\s*CREATE\\s+(?:GLOBAL\\s+TEMPORARY\\s+)?TABLE\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(
        QStringLiteral("^(?:ADD\\s+(?!CONSTRAINT\\s)|ALTER\\s+(?:COLUMN\\s+)?)(\\w+)\\s"),
        QRegularExpression::CaseInsensitiveOption);
    const Touch t = touchOf(sql);
    bool touches = t.anyTable || t.tables.isEmpty();
    for (const QString& statement : tableDdlRun_) {
        if (touches) break;
        const QRegularExpressionMatch alter = alterTablePattern().match(statement);
        const QRegularExpressionMatch m = alter.hasMatch() ? alter : createTable.match(statement);
        const QString table = m.hasMatch() ? m.captured(1).toUpper() : QString();
        if (!table.isEmpty() && !t.tables.contains(table) && !t.names.contains(table)) continue;
        // A look at the rows, or a change of columns already there, that
        // names none of the columns added or changed gives the same before
        // their commit as after it: an update keeps the columns it does not
        // set as the row holds them, an added one as it reads either way.
        const bool rowsStay = t.readsOnly || (!t.anyTable && !t.allColumns && !t.updates.isEmpty());
        bool other = alter.hasMatch() && rowsStay && !t.everyColumn;
        for (const QString& clause : alter.hasMatch() ? clausesOf(alter.captured(2)) : QStringList()) {
            const QRegularExpressionMatch c = column.match(clause);
            other = other && c.hasMatch() && !t.names.contains(c.captured(1).toUpper());
        }
        touches = !other;
    }
    if (touches) commitTableDdl();
}

void Runner::commitTableDdl() {
    commitColumnChanges();
    // The indexes and keys that waited for them, in their order.
    for (const QString& sql : std::exchange(indexesLater_, {})) indexSoon(sql);
}

void Runner::indexSoon(const QString& sql) {
    // A key or a unique index checks the rows written from its commit on:
    // made in the batch, it checks them all at its end, as before.
    if (newIndex(sql)->plain)
        indexesSoon_ << sql;
    else
        inBatch(sql);
}

void Runner::releaseIndexes() {
    for (const QString& sql : std::exchange(indexesSoon_, {})) inBatch(sql);
}

void Runner::buildIndexesBefore(const std::map<QString, std::vector<Pass>>& passes) {
    // An index the passes leave alone is built now, in a transaction of its
    // own, from the rows as they are: each row read once, without the earlier
    // version a pass leaves beside it, and none of its keys changes after.
    // The others are built from what the passes write, when the batch commits.
    QSet<QString> changing;  // tables with column changes not yet committed
    for (const QString& statement : tableDdlRun_) {
        const QRegularExpressionMatch m = alterTablePattern().match(statement);
        changing.insert(m.hasMatch() ? m.captured(1).toUpper() : QString());
    }
    QStringList now;
    for (const QString& sql : std::exchange(indexesSoon_, {})) {
        const NewIndex i = *newIndex(sql);
        // Of a table the passes rewrite, that nothing of the batch's own
        // changes of the schema names (its transaction holds their rows).
        const auto p = passes.find(i.table);
        bool untouched = p != passes.end() && !changing.contains(i.table) &&
                         !changing.contains(QString()) && !batchSchema_.contains(i.table);
        const QSet<QString> columns = namesIn(i.columns);
        for (const Pass& pass : untouched ? p->second : std::vector<Pass>{})
            untouched = untouched && !pass.targets.intersects(columns);
        (untouched ? now : indexesSoon_) << sql;
    }
    QStringList toBuild;
    for (const QString& sql : now)
        if (!inPlace(sql, false)) toBuild << sql;
    if (toBuild.isEmpty()) return;
    // Side by side, in a few attachments of their own (no one else opens the
    // copy), each building its share at its transaction's commit: the engine
    // reads the table once for each index, and builds several at the same
    // time. Without waiting: where the batch holds a table the engine refuses
    // to build its index beside it, and that index is made in the batch.
    enum class Outcome { Built, Refused, Lost };
    std::vector<Outcome> outcome(size_t(toBuild.size()), Outcome::Refused);
    std::vector<QString> lost(outcome.size());
    const db::ConnectOptions options = conn_.options();
    const int builders = int(std::min<qsizetype>(
        toBuild.size(), std::clamp(QThread::idealThreadCount(), 1, kIndexBuilders)));
    std::vector<std::thread> threads;
    for (int b = 0; b < builders; ++b)
        threads.emplace_back([&, b] {
            try {
                db::Connection c(QStringLiteral("index builder %1").arg(b + 1));
                c.attach(options);
                db::TxOptions noWait;
                noWait.wait = false;
                auto tr = c.begin(noWait);
                std::vector<qsizetype> mine;
                for (qsizetype i = b; i < toBuild.size(); i += builders) {
                    try {
                        c.executeDdl(toBuild[i], *tr);
                        mine.push_back(i);
                    } catch (const db::LostConnectionError& e) {
                        outcome[size_t(i)] = Outcome::Lost;
                        lost[size_t(i)] = e.message();
                        return;
                    } catch (const db::DbError&) {
                    }
                }
                if (mine.empty()) {
                    rollBackQuietly(*tr);
                    return;
                }
                // The share commits together; where that fails, each index
                // of it on its own, so that only what the engine refuses
                // goes in the batch.
                auto commit = [&](const std::vector<qsizetype>& these) {
                    try {
                        tr->commit();
                        for (qsizetype i : these) outcome[size_t(i)] = Outcome::Built;
                    } catch (const db::LostConnectionError& e) {
                        outcome[size_t(these.front())] = Outcome::Lost;
                        lost[size_t(these.front())] = e.message();
                        throw;
                    } catch (const db::DbError&) {
                        rollBackQuietly(*tr);
                    }
                };
                commit(mine);
                if (mine.size() == 1 || outcome[size_t(mine.front())] == Outcome::Built) return;
                for (qsizetype i : mine) {
                    tr = c.begin(noWait);
                    try {
                        c.executeDdl(toBuild[i], *tr);
                    } catch (const db::LostConnectionError& e) {
                        outcome[size_t(i)] = Outcome::Lost;
                        lost[size_t(i)] = e.message();
                        return;
                    } catch (const db::DbError&) {
                        rollBackQuietly(*tr);
                        continue;
                    }
                    commit({i});
                }
            } catch (const std::exception&) {
                // What it did not build goes in the batch.
            }
        });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < outcome.size(); ++i)
        if (outcome[i] == Outcome::Lost) throw StepFailed{toBuild[qsizetype(i)], lost[i]};
    for (size_t i = 0; i < outcome.size(); ++i)
        if (outcome[i] == Outcome::Refused) inBatch(toBuild[qsizetype(i)]);
}

void Runner::commitColumnChanges() {
    if (!tableDdl_) return;
    std::unique_ptr<db::Transaction> tr = std::move(tableDdl_);
    const QStringList run = std::move(tableDdlRun_);
    tableDdlRun_.clear();
    try {
        tr->commit();
        return;
    } catch (const db::LostConnectionError& e) {
        throw StepFailed{QStringLiteral("COMMIT"), e.message()};
    } catch (const db::DbError&) {
        rollBackQuietly(*tr);
    }
    // The engine refused them together when it made them: one by one, so
    // that the one it refuses is named.
    for (const QString& statement : run)
        if (const QString missing = stillToRun(statement); !missing.isEmpty()) runOne(missing);
}

void Runner::flush() {
    commitTableDdl();
    runQueued();
    runPasses(std::move(held_));
    held_.clear();
    releaseIndexes();
}

void Runner::runQueued() {
    if (!batching_ || running_) return;
    running_ = true;
    try {
        // In order; a pass, which reads and writes only its own table, waits
        // (held_) until a statement that names its table comes.
        std::vector<Data> queued = std::move(queue_);
        queue_.clear();
        std::vector<bool> pulled(queued.size(), false);
        for (size_t i = 0; i < queued.size(); ++i) {
            if (pulled[i]) continue;
            const Data& d = queued[i];
            if (takeApart(d)) {
                held_.push_back(d);
                continue;
            }
            pullForward(queued, i, pulled);
            runHeldBefore(touchOf(d.sql));
            if (!d.skipWhen.isEmpty()) runHeldBefore(touchOf(d.skipWhen));
            runInBatch(d, d.sql, d.params);
        }
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
}

void Runner::runInBatch(const Data& d, const QString& sql, const db::Params& params) {
    commitTableDdlFor(sql);
    if (!d.skipWhen.isEmpty()) commitTableDdlFor(d.skipWhen);
    db::Transaction& tr = batchTransaction();
    try {
        if (!d.skipWhen.isEmpty() && !conn_.select(d.skipWhen, {}, &tr).rows.empty()) return;
        conn_.execute(sql, params, &tr);
    } catch (const db::DbError& e) {
        throw StepFailed{d.sql, e.message()};
    } catch (const std::exception& e) {
        throw StepFailed{d.sql, ui::userText(e)};
    }
}

void Runner::pullForward(const std::vector<Data>& queued, size_t at, std::vector<bool>& pulled) {
    // The tables whose held passes the statement at `at` makes run.
    std::vector<Touch> crossed{touchOf(queued[at].sql)};
    if (!queued[at].skipWhen.isEmpty()) crossed.push_back(touchOf(queued[at].skipWhen));
    QSet<QString> running;
    for (const Data& d : held_) {
        const Pass p = *takeApart(d);
        for (const Touch& t : crossed)
            if (mustPrecede(p, t)) running.insert(p.table);
    }
    if (running.isEmpty()) return;
    // A later pass of such a table that gives what it gives where it stands
    // joins them (a row written once, not once more a little later): it
    // commutes with every statement it moves before. Passes of other tables
    // commute with it; the first of a table that cannot move keeps the rest
    // of that table's passes behind it.
    QSet<QString> stopped;
    for (size_t j = at + 1; j < queued.size(); ++j) {
        if (pulled[j]) continue;
        const std::optional<Pass> p = takeApart(queued[j]);
        if (!p) {
            crossed.push_back(touchOf(queued[j].sql));
            if (!queued[j].skipWhen.isEmpty()) crossed.push_back(touchOf(queued[j].skipWhen));
            continue;
        }
        if (!running.contains(p->table) || stopped.contains(p->table)) continue;
        bool moves = true;
        for (const Touch& t : crossed) moves = moves && !mustPrecede(*p, t);
        if (!moves) {
            stopped.insert(p->table);
            continue;
        }
        held_.push_back(queued[j]);
        pulled[j] = true;
    }
}

void Runner::runHeldBefore(const Touch& t) {
    // The passes the statement needs run now, with every pass before them
    // that does not commute with one of them; the others wait on.
    std::vector<Pass> held;
    for (const Data& d : held_) held.push_back(*takeApart(d));
    std::vector<bool> now(held.size(), false);
    bool any = false;
    for (size_t i = held.size(); i-- > 0;) {
        now[i] = mustPrecede(held[i], t);
        for (size_t j = i + 1; !now[i] && j < held.size(); ++j)
            now[i] = now[j] && !independent(held[i], held[j]);
        any = any || now[i];
    }
    if (!any) return;
    // The other passes of a table that runs go with it: each row written
    // once. Run now, a held pass keeps its place before the statement.
    QSet<QString> tables;
    for (size_t i = 0; i < held.size(); ++i)
        if (now[i]) tables.insert(held[i].table);
    for (size_t i = 0; i < held.size(); ++i) now[i] = now[i] || tables.contains(held[i].table);
    std::vector<Data> run, still;
    for (size_t i = 0; i < held.size(); ++i) (now[i] ? run : still).push_back(held_[i]);
    held_ = std::move(still);
    runPasses(std::move(run));
}

void Runner::runPasses(std::vector<Data> held) {
    // Each table's passes, in order, as few statements as write each row once.
    std::map<QString, std::vector<Pass>> passes;
    for (const Data& d : held) {
        commitTableDdlFor(d.sql);
        std::optional<Pass> p = takeApart(d);
        passes[p->table].push_back(std::move(*p));
    }
    buildIndexesBefore(passes);

    db::Transaction& tr = batchTransaction();
    std::vector<std::pair<int, PassStatement>> slips;  // by kSlipTables' index
    for (const auto& [table, list] : passes) {
        std::map<QString, QString> types;
        for (const ColumnShape& c : tableColumns(conn_, table))
            if (const QString type = castType(c); !type.isEmpty()) types[c.name] = type;
        int slip = -1;
        for (int t = 0; t < 2; ++t)
            if (table == QLatin1String(kSlipTables[t].name)) slip = t;
        for (PassStatement& s : foldPasses(list, types)) {
            if (slip >= 0)
                slips.push_back({slip, std::move(s)});
            else
                runPass(s, s.sql, s.params);
        }
    }
    if (slips.empty()) return;
    // The slips a range of keys at a time, with the meter: each table's keys
    // from the lowest to the highest, cut into as many ranges as the slips
    // make thousands (at most a hundred); a table whose key no index leads
    // is passed whole with the first range.
    struct Keys {
        bool ranged = false, integral = false;
        double low = 0, high = 0;
        QVariant at(int k, int ranges) const {
            const double b = low + (high - low) * k / ranges;
            return integral ? QVariant(qint64(std::floor(b))) : QVariant(b);
        }
    } keys[2];
    for (int t = 0; t < 2; ++t) {
        const QString table = QLatin1String(kSlipTables[t].name);
        const QString key = QLatin1String(kSlipTables[t].key);
        const bool indexed =
            !conn_
                 .select(
                     QStringLiteral("SELECT 1 FROM RDB$INDEX_SEGMENTS S JOIN RDB$INDICES I ON "
                                    "I.RDB$INDEX_NAME = S.RDB$INDEX_NAME WHERE "
                                    "I.RDB$RELATION_NAME = ? AND S.RDB$FIELD_NAME = ? AND "
                                    "S.RDB$FIELD_POSITION = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, "
                                    "0) = 0"),
                     {table, key}, &tr)
                 .rows.empty();
        const db::QueryResult r = conn_.select(
            QStringLiteral("SELECT MIN(%1), MAX(%1) FROM %2").arg(key, table), {}, &tr);
        keys[t].ranged = indexed && !r.rows[0][0].isNull();
        if (keys[t].ranged) {
            const int type = r.rows[0][0].metaType().id();
            keys[t].integral = type == QMetaType::Int || type == QMetaType::LongLong;
            keys[t].low = r.rows[0][0].toDouble();
            keys[t].high = r.rows[0][1].toDouble();
        }
    }
    const qint64 count =
        conn_.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP"), {}, &tr).toLongLong();
    const int ranges = int(std::clamp<qint64>(count / 1000, 1, 100));
    // Each table's statements a range at a time.
    struct Run {
        const PassStatement* pass;
        QString sql;
        db::Params params;
    };
    std::vector<std::vector<Run>> byRange[2];
    for (int t = 0; t < 2; ++t) byRange[t].resize(size_t(ranges));
    for (int k = 0; k < ranges; ++k) {
        for (const auto& [t, s] : slips) {
            const Keys& key = keys[t];
            if (!key.ranged && k > 0) continue;
            const bool lower = key.ranged && k > 0, upper = key.ranged && k + 1 < ranges;
            db::Params params = s.params;
            if (lower) params << key.at(k, ranges);
            if (upper) params << key.at(k + 1, ranges);
            // A pass that runs alone keeps its alias.
            const std::optional<Pass> alone =
                s.sources.size() == 1 && s.sql == s.sources.front().sql
                    ? takeApart(s.sources.front())
                    : std::nullopt;
            const QString column =
                (alone && !alone->alias.isEmpty() ? alone->alias + QLatin1Char('.') : QString()) +
                QLatin1String(kSlipTables[t].key);
            byRange[t][size_t(k)].push_back({&s, withinKeys(s.sql, column, lower, upper), params});
        }
    }
    // The lines go beside the batch where both tables have passes, in an
    // attachment and a transaction of their own (no one else opens the copy)
    // that commits them once, before the batch reads on: it reads committed
    // rows. Not where a trigger would fire on the slips, as it would in the
    // batch's transaction; a line the engine refuses to write there (one the
    // batch already wrote) undoes them all, and the batch writes them after.
    const auto has = [&](int t) {
        return std::any_of(byRange[t].begin(), byRange[t].end(),
                           [](const std::vector<Run>& r) { return !r.empty(); });
    };
    bool beside = has(0) && has(1) && QThread::idealThreadCount() > 1 &&
                  conn_
                      .select(QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE "
                                             "RDB$RELATION_NAME IN (?, ?) AND "
                                             "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                                             "COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
                              {QLatin1String(kSlipTables[0].name),
                               QLatin1String(kSlipTables[1].name)},
                              &tr)
                      .rows.empty();
    std::atomic<int> linesDone{0};
    std::atomic<bool> linesEnded{false}, linesWritten{false};
    std::thread lines;
    // Whatever ends the batch's part, the lines' part ends first.
    struct Joined {
        std::thread& t;
        ~Joined() {
            if (t.joinable()) t.join();
        }
    } joined{lines};
    if (beside)
        lines = std::thread([&, options = conn_.options()] {
            try {
                db::Connection c(QStringLiteral("update of the lines"));
                c.attach(options);
                db::TxOptions o;
                o.wait = false;
                o.noUndo = true;
                auto own = c.begin(o);
                try {
                    for (const std::vector<Run>& range : byRange[1]) {
                        for (const Run& r : range) c.execute(r.sql, r.params, own.get());
                        ++linesDone;
                    }
                    own->commit();
                    linesWritten = true;
                } catch (const std::exception&) {
                    rollBackQuietly(*own);
                }
            } catch (const std::exception&) {
                // The batch writes them.
            }
            linesEnded = true;
        });
    const QString what = QStringLiteral("전표");
    const qint64 steps = qint64(ranges) * 2;
    qint64 done = 0;
    int shown = -1;
    const auto meter = [&] {
        const int now = int(count * std::min(done + linesDone, steps) / steps);
        if (now != shown) conversionMeter(what, shown = now, int(count));
    };
    meter();
    for (int k = 0; k < ranges; ++k) {
        for (int t = 0; t < 2; ++t) {
            if (t == 1 && beside) continue;
            for (const Run& r : byRange[t][size_t(k)]) runPass(*r.pass, r.sql, r.params);
            ++done;
        }
        meter();
    }
    if (!beside) return;
    while (!linesEnded) {
        QThread::msleep(20);
        meter();
    }
    lines.join();
    if (linesWritten) return;
    linesDone = 0;
    for (const std::vector<Run>& range : byRange[1]) {
        for (const Run& r : range) runPass(*r.pass, r.sql, r.params);
        ++done;
        meter();
    }
}

void Runner::runPass(const PassStatement& s, const QString& sql, const db::Params& params) {
    try {
        conn_.execute(sql, params, &batchTransaction());
        return;
    } catch (const db::LostConnectionError& e) {
        throw StepFailed{s.sources.front().sql, e.message()};
    } catch (const std::exception& e) {
        if (s.sources.size() == 1 && s.sql == s.sources.front().sql) {
            const db::DbError* engine = dynamic_cast<const db::DbError*>(&e);
            throw StepFailed{s.sources.front().sql, engine ? engine->message() : ui::userText(e)};
        }
    }
    // Of passes run together, the one the engine refuses is named: each alone
    // (the failed statement changed nothing).
    for (const Data& d : s.sources) runInBatch(d, d.sql, d.params);
}

void Runner::endBatch() {
    if (!batching_) return;
    flush();
    // The triggers, now that the data is in.
    for (const QString& sql : std::exchange(triggersLater_, {})) {
        try {
            conn_.executeDdl(sql, batchTransaction());
        } catch (const db::DbError& e) {
            throw StepFailed{sql, e.message()};
        }
    }
    conn_.setStatementRouting({});
    batching_ = false;
    if (!batch_) return;
    std::unique_ptr<db::Transaction> tr = std::move(batch_);
    try {
        tr->commit();
    } catch (const db::DbError& e) {
        throw StepFailed{QStringLiteral("COMMIT"), e.message()};
    }
}

}  // namespace vimbo::upgrade::detail
