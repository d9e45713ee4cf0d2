#pragma once
// A thin layer over the Firebird object interface: connections, transactions and
// statements with bound parameters. Text travels as cp949 bytes and is decoded
// here; NULL stays an invalid QVariant.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "core/db/dberror.h"

namespace Firebird {
class FbException;
class IAttachment;
class ITransaction;
class IStatement;
class IMessageMetadata;
class IResultSet;
}  // namespace Firebird

namespace vimbo::db {

using Params = QVariantList;

struct ConnectOptions {
    QString database;  // a file path (embedded) or host[/port]:path (server)
    QString user = QStringLiteral("SYSDBA");
    QString password;
    int connectTimeoutSeconds = 0;  // 0: the client library's own
};

// What an attach sets on the file it opens.
struct FileSetup {
    // Forced writes (the engine keeps the setting in the file); none leaves
    // them as the file has them.
    std::optional<bool> forcedWrites;
    // Pages of the page cache when this attach opens the file; 0: the engine's.
    int pageBuffers = 0;
};

struct ColumnInfo {
    QString name;       // column or alias name, upper case as the engine gives it
    QString field;      // the underlying column name
    QString relation;   // the table it comes from, empty for expressions
    unsigned type = 0;  // SQL_* type without the null bit
    int length = 0;     // bytes for text
    int scale = 0;
    int subType = 0;
    bool nullable = true;
};

using Row = std::vector<QVariant>;

struct QueryResult {
    std::vector<ColumnInfo> columns;
    std::vector<Row> rows;
    int indexOf(const QString& column) const;  // case-insensitive, -1 when absent
    QVariant value(size_t row, const QString& column) const;
};

struct TxOptions {
    bool readOnly = false;
    bool wait = true;
    int lockTimeoutSeconds = 10;  // 0 waits without limit
    bool snapshot = false;        // read committed unless set
    // No undo log of its own: a failure leaves its changes to be thrown away
    // with the whole file (the update of a copy), so a long run of writes
    // keeps nothing to undo them by.
    bool noUndo = false;
    // Tables held for protected write from the start: other transactions
    // read them but wait to write them until this one ends. The start waits
    // for the transactions that are writing them (its wait and lock timeout);
    // the engine takes the tables in its own order (db::reserving).
    QStringList reserve;
};

class Connection;
class RowReader;

// One row of a raw read, its fields as the engine sent them: nothing is
// decoded, so a pass over hundreds of thousands of lines stays cheap. Valid
// only inside the call that receives it.
class RawRow {
  public:
    bool isNull(size_t column) const {
        short flag;
        memcpy(&flag, buffer_ + slots_[column].nullOffset, sizeof flag);
        return flag != 0;
    }
    // A text's bytes (cp949); a CHAR keeps its padding blanks.
    std::string_view bytes(size_t column) const {
        const Slot& s = slots_[column];
        if (isNull(column)) return {};
        const char* p = reinterpret_cast<const char*>(buffer_ + s.offset);
        if (s.kind == Kind::Char) return {p, s.length};
        if (s.kind != Kind::VarChar) return {};
        unsigned short n;
        memcpy(&n, p, sizeof n);
        return {p + sizeof n, n};
    }
    // An integer column's value, scale ignored; 0 when NULL or not an integer.
    qint64 integer(size_t column) const {
        const Slot& s = slots_[column];
        if (isNull(column)) return 0;
        switch (s.kind) {
            case Kind::Int16:
                return load<int16_t>(s);
            case Kind::Int32:
                return load<int32_t>(s);
            case Kind::Int64:
                return load<int64_t>(s);
            default:
                return 0;
        }
    }
    // A number with its scale applied; 0 when NULL.
    double number(size_t column) const {
        const Slot& s = slots_[column];
        if (isNull(column)) return 0;
        switch (s.kind) {
            case Kind::Double:
                return load<double>(s);
            case Kind::Float:
                return load<float>(s);
            case Kind::Int16:
            case Kind::Int32:
            case Kind::Int64:
                return double(integer(column)) * s.factor;
            default:
                return 0;
        }
    }
    // A BOOLEAN; false when NULL.
    bool truth(size_t column) const {
        return slots_[column].kind == Kind::Boolean && !isNull(column) &&
               buffer_[slots_[column].offset] != 0;
    }

  private:
    friend class Connection;
    enum class Kind : unsigned char {
        Other,
        Char,
        VarChar,
        Int16,
        Int32,
        Int64,
        Float,
        Double,
        Boolean
    };
    struct Slot {
        Kind kind = Kind::Other;
        unsigned offset = 0, nullOffset = 0, length = 0;
        double factor = 1;  // 10^scale
    };
    template <class T>
    T load(const Slot& s) const {
        T v;
        memcpy(&v, buffer_ + s.offset, sizeof v);
        return v;
    }
    const unsigned char* buffer_ = nullptr;
    std::vector<Slot> slots_;
};

class Transaction {
  public:
    Transaction(Connection& connection, const TxOptions& options);
    ~Transaction();  // rolls back when still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // A commit runs what onCommit queued, in order, after the engine took it;
    // a rollback drops it.
    void commit();
    void commitRetaining();
    void rollback();
    void onCommit(std::function<void()> action) { onCommit_.push_back(std::move(action)); }
    bool active() const { return tra_ != nullptr; }
    bool readOnly() const { return readOnly_; }
    Firebird::ITransaction* handle() const { return tra_; }
    Connection& connection() const { return connection_; }

  private:
    friend class Connection;
    void runCommitted();
    // The connection detaches: the handle goes back before the attachment does.
    void abandon() noexcept;
    Connection& connection_;
    Connection* owner_ = nullptr;  // registered with it while both live
    Firebird::ITransaction* tra_ = nullptr;
    bool abandoned_ = false;
    bool readOnly_ = false;
    std::vector<std::function<void()>> onCommit_;
};

// Streams the rows of one select.
class Cursor {
  public:
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    // Fetches the next row into row; false at the end.
    bool fetch(Row& row);
    void close();

  private:
    friend class Connection;
    Cursor() = default;
    Connection* connection_ = nullptr;  // registered with it while both live
    Transaction* tra_ = nullptr;
    std::unique_ptr<Transaction> ownTra_;
    Firebird::IResultSet* rs_ = nullptr;
    Firebird::IMessageMetadata* outMeta_ = nullptr;
    std::vector<unsigned char> buffer_;
    std::vector<ColumnInfo> columns_;
    std::unique_ptr<RowReader> reader_;
};

// Where statements given no transaction run, for work that keeps one
// transaction open across many calls (the update of a copy of the database
// no one else opens) and lets the routines it calls read what it wrote:
// route returns the transaction a statement runs in (it may first finish
// pending work of its own), or null for the usual read transaction or a
// transaction of the statement's own; begin() first calls beforeBegin, so
// that a routine's own transaction sees what the work wrote.
struct StatementRouting {
    std::function<Transaction*(const QString& sql)> route;
    std::function<void()> beforeBegin;
};

// Work every attach runs in a read-only transaction of its own before the
// connection is used: the layers above mark their sessions there (the invoice
// guard marks the program's release). Added once, at start-up.
using AttachStep = std::function<void(Connection& conn, Transaction& tr)>;
void addAttachStep(AttachStep step);

class Connection : public QObject {
    Q_OBJECT
  public:
    explicit Connection(QString name, int dialect = 1, QObject* parent = nullptr);
    ~Connection() override;

    const QString& name() const { return name_; }
    int dialect() const { return dialect_; }
    const QString& databaseName() const { return options_.database; }
    // What it attached with (the last attach or create): another attachment
    // of the same program (the writer of what is due) attaches alike.
    const ConnectOptions& options() const { return options_; }

    void attach(const ConnectOptions& options, const FileSetup& setup = {});
    // Creates a new database (page size in bytes) and stays attached to it.
    void create(const ConnectOptions& options, int pageSize = 8192);
    void detach() noexcept;
    bool connected() const { return att_ != nullptr; }

    std::unique_ptr<Transaction> begin(const TxOptions& options = {});

    // Without a transaction a select reads through a long-lived read-only
    // read-committed transaction, and a write runs in its own transaction that is
    // committed at once.
    QueryResult select(const QString& sql, const Params& params = {}, Transaction* tr = nullptr);
    QVariant scalar(const QString& sql, const Params& params = {}, Transaction* tr = nullptr);
    int execute(const QString& sql, const Params& params = {}, Transaction* tr = nullptr);
    std::unique_ptr<Cursor> openCursor(const QString& sql, const Params& params = {},
                                       Transaction* tr = nullptr);
    // Calls each with every row of a select, undecoded (see RawRow).
    void forEachRaw(const QString& sql, const Params& params, Transaction& tr,
                    const std::function<void(const RawRow&)>& each);
    // DDL in its own committed transaction.
    void executeDdl(const QString& sql);
    // Several DDL statements in one transaction, committed once: with forced
    // writes each commit waits for the disk.
    void executeDdl(const QStringList& statements);
    // DDL in the caller's transaction: it takes effect at tr's commit, with
    // whatever else tr wrote, or not at all. A table made this way is not
    // usable in tr itself.
    void executeDdl(const QString& sql, Transaction& tr);
    // Statements without a transaction go where routing says until it is
    // cleared (an empty routing); see StatementRouting.
    void setStatementRouting(StatementRouting routing) { routing_ = std::move(routing); }
    // Forgets the prepared statements. A statement keeps the column list of its
    // preparation, so after the schema changed a "SELECT *" is prepared again.
    void clearStatementCache() noexcept {
        dropStatements();
        ++schemaGeneration_;
    }
    // Counts what may have changed the schema seen through this connection
    // (its DDL, a cleared statement cache): what is read of the schema is
    // read again once it moves.
    int schemaGeneration() const { return schemaGeneration_; }
    // Forgets one prepared statement, if it is kept: for a large statement
    // used now and then, whose keeping costs the attachment's other writes.
    void forgetStatement(const QString& sql) noexcept;
    // The texts of the statements prepared since the cache was last cleared
    // (the plan checks read the plans of what a routine sent).
    QStringList preparedStatements() const;

    // Column description of a select without running it.
    std::vector<ColumnInfo> describe(const QString& sql);
    // The engine's plan of a statement ("PLAN (GOGAEK ORDER ...)"), without running it.
    QString plan(const QString& sql);

    bool tableExists(const QString& table);
    QStringList columnNames(const QString& table);

    Firebird::IAttachment* attachment() const { return att_; }

    // Called once when the engine reports that the link to the database broke.
    std::function<void(Connection&)> onConnectionLost;
    // What the user is told of the lost link, when the work it cut knows
    // better than "the last work was not saved" (a tax invoice claimed before
    // its send, say); empty: the usual message. Cleared by a new attach.
    void setLostConnectionMessage(const QString& m) { lostMessage_ = m; }
    const QString& lostConnectionMessage() const { return lostMessage_; }
    // Once the work the broken link cut has unwound: every dataset over this
    // connection drops its rows, and whatever shows them shows nothing.
    void releaseDatasets() { emit datasetsReleased(); }

    // Raises the program's typed exception for an engine exception (internal).
    [[noreturn]] void rethrow(const Firebird::FbException& e);

  signals:
    void datasetsReleased();

  private:
    friend class Transaction;
    friend class Cursor;
    struct Prepared {
        Firebird::IStatement* stmt = nullptr;
        Firebird::IMessageMetadata* inMeta = nullptr;
        Firebird::IMessageMetadata* outMeta = nullptr;
        std::vector<ColumnInfo> columns;
        std::vector<unsigned> inTypes;
    };
    void open(const ConnectOptions& options, int pageSize, const FileSetup& setup = {});
    Prepared& prepare(const QString& sql, Transaction& tr);
    Transaction& readTransaction();
    int run(const QString& sql, const Params& params, Transaction& tr, QueryResult* out);
    int runPrepared(Prepared& p, const Params& params, Transaction& tr, QueryResult* out);
    void dropStatements() noexcept;
    void checkUsable() const;

    QString name_;
    int dialect_;
    ConnectOptions options_;
    Firebird::IAttachment* att_ = nullptr;
    std::unique_ptr<Transaction> readTra_;
    std::map<QString, Prepared> cache_;
    // What must go back before the attachment: a cursor or transaction used
    // after its attachment was released ends the program.
    std::set<Transaction*> transactions_;
    std::set<Cursor*> cursors_;
    bool lostReported_ = false;
    QString lostMessage_;
    StatementRouting routing_;
    Transaction* routed(const QString& sql) {
        return routing_.route ? routing_.route(sql) : nullptr;
    }
    int schemaGeneration_ = 0;
};

// What a select of a table's own rows lists for "*": the layers above show
// some columns computed by the statement itself (the receivables shown,
// core/money/shownfigures.h). The provider gives the select list of the
// table's columns qualified by qualifier (its name or alias in the
// statement), or nothing where "*" lists what is shown. Set once, at
// start-up.
using ShownColumns =
    std::function<QString(Connection& conn, const QString& table, const QString& qualifier)>;
void setShownColumns(ShownColumns provider);
// The select list in place of "*" for the table's rows; empty: "*" itself.
QString shownColumns(Connection& conn, const QString& table, const QString& qualifier);
// What "SELECT * FROM table" of its rows selects to show them: the shown
// columns, or "*".
QString allColumnsShown(Connection& conn, const QString& table, const QString& qualifier);

// Wraps a string for use as an SQL identifier owned by the program ("TABLE").
QString quoteIdentifier(const QString& name);

}  // namespace vimbo::db
