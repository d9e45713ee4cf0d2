#pragma once
// Every save (the first press, a run again after another PC held the row, an
// editor's close, a save pressed again) writes a column only where it is
// still as the window read it when it showed it. Where another PC changed one
// since, the write is refused with ChangedSinceReadError, which carries the
// value now stored of each such column: the window shows those before
// anything can be pressed again (a dataset in edit takes them itself,
// Dataset::post), so a second press never writes over the other PC's change
// unseen. Items are compared, never the edit stamps (isStampColumn), and a
// NULL equals an empty text. A row another PC deleted is refused with
// RowGoneError naming what was deleted, never "saved".
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "core/error.h"

namespace vimbo::db {

class Connection;
class Transaction;

// Column name (upper case) and a value of it.
using ColumnsAsRead = std::vector<std::pair<QString, QVariant>>;

// Two stored values that a post would leave alike (NULL equals NULL and an
// empty text; numbers by value, whatever their type).
bool sameFieldValue(const QVariant& a, const QVariant& b);

// The title the windows give a column (empty when none).
QString columnTitle(const QString& table, const QString& column);

// The columns every save stamps (who, how, when): never compared nor named.
bool isStampColumn(const QString& column);

// How a record is named in a refusal, its name as the window read it:
// "거래처 '가나상사'", "전표(전표번호 30)"; "이 자료" for a table without a noun.
QString recordName(const QString& table, const QVariant& key, const QString& name = {});
// The column that names a record of table (empty when none).
QString nameColumnOf(const QString& table);

// A save whose row another PC deleted: nothing written.
class RowGoneError : public Error {
  public:
    RowGoneError(const QString& table, const QVariant& key, const QString& userMessage);
    const QString& table() const { return table_; }
    const QVariant& key() const { return key_; }
    bool isAbout(const QString& table, const QVariant& key) const;

  private:
    QString table_;
    QVariant key_;
};

// The text of that refusal; what is the record as recordName names it.
QString rowGoneMessage(const QString& what);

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

// The refusal's text: subject is the record as the sentence's object ("이
// 전표(전표번호 30)를"); the items are named by the titles the windows give them.
QString changedSinceReadMessage(const QString& table, const QString& subject,
                                const ColumnsAsRead& changed);

// changedSinceRead, refused with ChangedSinceReadError when anything changed
// and with RowGoneError when the row is gone. With nameColumn, %1 in subject
// is the row's stored name. gone names the record for the latter (empty: as
// recordName names it, by its name in asRead when there).
void refuseChangedSinceRead(Connection& conn, Transaction& tr, const QString& table,
                            const QString& keyColumn, const QVariant& key,
                            const ColumnsAsRead& asRead, const QString& subject,
                            const QString& nameColumn = {}, const QString& gone = {});

}  // namespace vimbo::db
