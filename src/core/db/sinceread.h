#pragma once
// Every save (the first press, a run again after another PC held the row, an
// editor's close, a save pressed again) writes a column only where it is
// still as the window read it when it showed it. Where another PC changed one
// since, the write is refused with ChangedSinceReadError, which carries the
// value now stored of each such column: the window shows those before
// anything can be pressed again (a dataset in edit takes them itself,
// Dataset::post), so a second press never writes over the other PC's change
// unseen. Items are compared, never the edit stamps (isStampColumn), by the
// one equality of stored values (sameStoredValue). A row another PC deleted is
// refused with RowGoneError naming what was deleted, never "saved".
//
// A refusal names the record as the window showed it and each item by the
// caption on the window's form (ShownAs); the layers above say what those are.
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/error.h"

namespace vimbo::db {

class Connection;
class Transaction;

// Column name (upper case) and a value of it.
using ColumnsAsRead = std::vector<std::pair<QString, QVariant>>;
// A row's value of a column, by name.
using ValueOf = std::function<QVariant(const QString& column)>;

// The one equality of stored values, used by every compare of what a window
// read with what it holds or what is stored and by every "changed items only"
// write: bytes by bytes, text by text, numbers by value whatever their type,
// dates and timestamps by their moment (a date without a time against a
// timestamp by its day), and NULL alike with an empty text or empty bytes.
bool sameStoredValue(const QVariant& a, const QVariant& b);

// The title the windows give a column (empty when none).
QString columnTitle(const QString& table, const QString& column);

// The columns every save stamps (who, how, when): never compared nor named.
bool isStampColumn(const QString& column);

// How a refusal names what the window showed: the record as a noun without
// its particle ("전표 240510-2", "거래처 '가나상사'", "2024-05-10 지출 30,000원"),
// asked only when a refusal is made, and each item by the caption the
// window's form gives it (empty when it has none).
struct ShownAs {
    std::function<QString()> record;
    std::function<QString(const QString& column)> title;
    QString recordName() const;  // "이 자료" without a record
    QString titleOf(const QString& column) const;
};

// A save whose row another PC deleted: nothing written.
class RowGoneError : public Error {
  public:
    RowGoneError(const QString& table, const QVariant& key, const QString& userMessage);
    // Its text names the record as shown.
    RowGoneError(const QString& table, const QVariant& key, const ShownAs& shown);
    const QString& table() const { return table_; }
    const QVariant& key() const { return key_; }
    bool isAbout(const QString& table, const QVariant& key) const;

  private:
    QString table_;
    QVariant key_;
};

// The text of that refusal; record as ShownAs names it.
QString rowGoneMessage(const QString& record);

class ChangedSinceReadError : public Error {
  public:
    ChangedSinceReadError(const QString& table, const QVariant& key, ColumnsAsRead stored,
                          const QString& userMessage);
    const QString& table() const { return table_; }
    const QVariant& key() const { return key_; }
    // Each refused column with the value now stored.
    const ColumnsAsRead& stored() const { return stored_; }
    std::optional<QVariant> storedValue(const QString& column) const;
    // Whether this refusal is about row key of table.
    bool isAbout(const QString& table, const QVariant& key) const;

  private:
    QString table_;
    QVariant key_;
    ColumnsAsRead stored_;
};

// The columns of asRead (stamps left out) that row key of table no longer
// holds as read, each with its value now stored, read WITH LOCK inside tr so
// that nothing changes them before the caller's write. Empty when all are as
// read; nullopt when the row is gone.
std::optional<ColumnsAsRead> changedSinceRead(Connection& conn, Transaction& tr,
                                              const QString& table, const QString& keyColumn,
                                              const QVariant& key, const ColumnsAsRead& asRead);

// The refusal's text: the record and the changed items as shown names them.
QString changedSinceReadMessage(const ShownAs& shown, const ColumnsAsRead& changed);

// changedSinceRead, refused with ChangedSinceReadError when anything changed
// and with RowGoneError when the row is gone, both naming what shown names.
void refuseChangedSinceRead(Connection& conn, Transaction& tr, const QString& table,
                            const QString& keyColumn, const QVariant& key,
                            const ColumnsAsRead& asRead, const ShownAs& shown);

// How refusals name the rows of a table where nothing closer says it (a
// dataset without its own, a routine without a window's copy): installed by
// the program above this layer.
using RecordNaming = std::function<ShownAs(const QString& table, const ValueOf& asRead)>;
void setRecordNaming(RecordNaming naming);
ShownAs namedRecord(const QString& table, const ValueOf& asRead);

}  // namespace vimbo::db
