#pragma once
// A dataset as the windows expect it: its own select, insert, update, delete and
// refresh statements, a current row, field access by column name, insert / edit /
// post / cancel / delete with each post committed at once, hooks for keys,
// defaults and stamps, master-detail re-open and display formats.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/db/sinceread.h"

namespace vimbo::db {

// SQL with :NAME parameters turned into '?' and the names in order.
struct NamedSql {
    QString sql;
    QStringList names;
};
NamedSql parseNamedParams(const QString& sql);

class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };

    Dataset(Connection* connection, const QString& name, QObject* parent = nullptr);

    const QString& name() const { return name_; }
    Connection* connection() const { return conn_; }
    void setConnection(Connection* c);
    // A number the data module marks datasets with (1: kept open at close-all).
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Statements. Parameters are :NAME; update, delete and refresh find the row by
    // :OLD_<KEY>. Without an insert, update, delete or refresh statement, one is made
    // from the table and key.
    void setSelectSql(const QString& sql) { selectSql_ = sql; }
    const QString& selectSql() const { return selectSql_; }
    // The engine's plan of the select statement as it is sent.
    QString selectPlan() const;
    void setInsertSql(const QString& sql) { insertSql_ = sql; }
    void setUpdateSql(const QString& sql) { updateSql_ = sql; }
    void setDeleteSql(const QString& sql) { deleteSql_ = sql; }
    void setRefreshSql(const QString& sql) { refreshSql_ = sql; }
    void setTable(const QString& table, const QString& keyField);
    const QString& table() const { return table_; }
    const QString& keyField() const { return key_; }

    // Select parameters by name (values that come from a user travel this way).
    void setParam(const QString& name, const QVariant& value);
    void clearParams() { params_.clear(); }

    // Re-opens with the master's current values of masterFields as the parameters
    // of the same names whenever the master's current row changes.
    void setMaster(Dataset* master, const QStringList& masterFields);
    Dataset* master() const { return master_; }

    // For a caller that opens the dataset itself right after moving its master
    // or committing a change: while held, a master move or a notified change
    // only marks the dataset stale instead of reading it, any open reads it
    // fresh, and a dataset still stale when the last hold ends reads once
    // then (closed if that read fails).
    class Hold {
      public:
        explicit Hold(Dataset& ds);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        Dataset& ds_;
    };
    // A change committed elsewhere: reopen() at once, or once at the end of a hold.
    void reopenAfterChange();

    // Writes run in this transaction instead of committing each post at once.
    // Every post, in it or not, first finds what it writes still as read.
    void setTransaction(Transaction* tr) { tra_ = tr; }
    Transaction* transaction() const { return tra_; }

    void open();
    void close();
    void reopen();  // keeps the current row by key when it can
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    bool editing() const { return state_ == State::Insert || state_ == State::Edit; }

    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    int recNo() const { return cur_; }  // 0-based, -1 when empty
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = false);

    // Fields (case-insensitive names).
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    QStringList fieldNames() const;
    int fieldIndex(const QString& field) const;
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }
    QVariant value(const QString& field) const;
    QVariant valueAt(int row, int column) const;
    bool isNull(const QString& field) const;
    QString text(const QString& field) const;
    double number(const QString& field) const;
    int integer(const QString& field) const;
    void setValue(const QString& field, const QVariant& value);
    QVariant oldValue(const QString& field) const;

    // The columns of the dataset's table (cached).
    QStringList tableColumns() const;

    // Declared width in bytes of a text field, 0 when not text.
    int fieldWidth(const QString& field) const;

    void setDisplayFormat(const QString& field, const QString& format);
    QString displayFormat(const QString& field) const;
    // The name a field is shown under (empty: its own name).
    void setDisplayLabel(const QString& field, const QString& label);
    QString displayLabel(const QString& field) const;
    QString displayText(const QString& field) const;
    QString displayTextAt(int row, int column) const;

    void insert();  // a new row before the current one
    void append();  // a new row at the end
    void edit();
    void post();
    void cancel();
    void remove();
    // Drops the current row from the rows held and writes nothing: an engine
    // routine deleted it. The next row becomes current, or the last.
    void forgetCurrentRow();
    // Re-reads the current row from the database.
    void refreshRow();
    // A value an engine routine has just stored in the current row: held as
    // read and, in edit, as edited, so that no post takes it for the
    // window's own change or writes it again.
    void setStoredValue(const QString& field, const QVariant& value);
    // A save of the current row refused because another PC changed some of
    // its columns: they take the values now stored (setStoredValue); the
    // other edits stay. False when the refusal is about another row.
    bool takeStoredValues(const ChangedSinceReadError& refusal);

    // What a post of the current edit writes of the table's columns (the key
    // aside): each item whose value differs from the row as read
    // (sameStoredValue), and, when anything is written, every stamp the edit
    // set (who, how, when), equal to what was read or not, so that the row
    // never keeps another PC's stamp beside this one's.
    struct ChangedItem {
        QString column;
        QVariant value, asRead;
    };
    std::vector<ChangedItem> changedItems() const;

    // How a refusal of this dataset's save names its row and items: by
    // default as the data layer's record naming names a row of its table.
    using RecordNamer = std::function<ShownAs(const ValueOf& asRead)>;
    void setRecordNamer(RecordNamer namer) { namer_ = std::move(namer); }
    // The current row as read and its items, as a refusal names them: the
    // captions of the form that edits the dataset first.
    ShownAs shownAs() const;
    // The captions of a form's items (column -> caption) for as long as the
    // form edits the dataset; the captions before come back after it.
    class Captions {
      public:
        Captions(Dataset& ds, const QHash<QString, QString>& captions);
        ~Captions();
        Captions(const Captions&) = delete;
        Captions& operator=(const Captions&) = delete;

      private:
        Dataset& ds_;
        QHash<QString, QString> before_;
    };

    // Hooks in the order the old data module ran them; setting one replaces it.
    using Hook = std::function<void(Dataset&)>;
    void setBeforeOpen(Hook hook) { beforeOpen_ = std::move(hook); }
    void setAfterOpen(Hook hook) { afterOpen_ = std::move(hook); }
    void setAfterInsert(Hook hook) { afterInsert_ = std::move(hook); }
    void setBeforePost(Hook hook) { beforePost_ = std::move(hook); }
    void setAfterPost(Hook hook) { afterPost_ = std::move(hook); }
    void setBeforeDelete(Hook hook) { beforeDelete_ = std::move(hook); }
    // Writes a changed row in place of the update statement (after the
    // before-post hook); the row is read back from the database afterwards.
    void setWriteUpdate(Hook hook) { writeUpdate_ = std::move(hook); }
    // Another dataset over the same table takes these to post by the same rules.
    const Hook& beforePost() const { return beforePost_; }
    const Hook& writeUpdate() const { return writeUpdate_; }
    // The check returns false to cancel a post silently (for example a user
    // without an ID).
    void setAllowPost(std::function<bool(Dataset&)> check) { allowPost_ = std::move(check); }

    // An in-memory table (no connection): its columns, all empty at open.
    void defineMemoryColumns(const QStringList& names);
    // Orders the fetched rows in memory by the fields (ascending, empty and null
    // first, numbers by value, stable); the first row becomes current.
    void sortLocally(const QStringList& fields);
    // Rows loaded from outside (in-memory tables, tests).
    void setRows(std::vector<ColumnInfo> columns, std::vector<Row> rows);

signals:
    void currentChanged();  // another row became current, or the dataset opened or closed
    void fieldChanged(const QString& field);
    void stateChanged();
    void rowsReset();
    void rowUpdated(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    // The connection broke: the rows are gone and the dataset is closed. Only
    // what shows the rows hears it (models reset to nothing); nothing that
    // would read again is told.
    void released();

private:
    int tag_ = 0;
    Hook beforeOpen_, afterOpen_, afterInsert_, beforePost_, afterPost_, beforeDelete_, writeUpdate_;
    std::function<bool(Dataset&)> allowPost_;
    void checkBrowse(const char* what) const;
    void finishPost(Row posted, bool inserting);
    // A post's or delete's statement: in the dataset's transaction, or in one of
    // its own committed at once (see savewait.h). With asRead, every run first
    // finds those columns of the current row as they were read (and the row
    // there); byKey: a statement that touches no row met the row gone. An
    // empty sql only checks.
    void write(const QString& sql, const Params& params, const ColumnsAsRead* asRead = nullptr,
               bool byKey = false);
    // The columns of the table an edit changed (the key last when it changed).
    QStringList changedColumns() const;
    // Those of columns that the row's save compares, each as read.
    ColumnsAsRead asReadOf(const QStringList& columns) const;
    // The current row's key as read.
    QVariant keyAsRead() const;
    // Starts an edit or insert of editRow_ with nothing set yet.
    void beginEdit(State state);
    void moveInternal(int row);
    Params bindNamed(const NamedSql& sql, const Row& row, const Row& old) const;
    QString generatedInsert() const;
    // Sets only the columns given; empty when there are none.
    QString generatedUpdate(const QStringList& columns) const;
    QString generatedDelete() const;
    QString generatedRefresh() const;
    // The select as it runs: "*" of its own table as the table's rows show.
    QString selectToRun() const;
    void masterChanged();
    void release();
    void followConnection();
    void releaseRows();
    void dropRows();

    Connection* conn_;
    QMetaObject::Connection connReleased_;
    QString name_;
    QString selectSql_, insertSql_, updateSql_, deleteSql_, refreshSql_;
    QString table_, key_;
    QHash<QString, QVariant> params_;
    Dataset* master_ = nullptr;
    QStringList masterFields_;
    int holds_ = 0;
    // What a hold put off: nothing, a reopen on the current row, or a master's follow.
    enum class Stale { None, Reopen, Follow } stale_ = Stale::None;
    Transaction* tra_ = nullptr;

    State state_ = State::Inactive;
    std::vector<ColumnInfo> columns_;
    QHash<QString, int> index_;
    std::vector<Row> rows_;
    Row editRow_;  // values being edited
    Row oldRow_;   // values before the edit
    std::vector<bool> assigned_;  // the fields the edit set
    RecordNamer namer_;
    QHash<QString, QString> captions_;
    int cur_ = -1;
    int insertAt_ = -1;
    bool eof_ = true, bof_ = true;
    QHash<QString, QString> formats_;
    QHash<QString, QString> labels_;
    mutable QStringList tableColumns_;
};

}  // namespace vimbo::db
