#pragma once
// A write after a wait (a run again after another PC held the row, an
// editor's close, a save pressed again) writes a column only where it is
// still as the window read it. Where another PC changed one meanwhile, the
// write is refused with ChangedSinceReadError, which carries the value now
// stored of each such column: the window shows those before anything can be
// pressed again (a dataset in edit takes them itself, Dataset::post), so a
// second press never writes over the other PC's change unseen.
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

// Two stored values that a post would leave alike (empty only equals empty;
// numbers by value, whatever their type).
bool sameFieldValue(const QVariant& a, const QVariant& b);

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

// The columns of asRead that row key of table no longer holds as read, each
// with its value now stored, read WITH LOCK inside tr so that nothing changes
// them before the caller's write. Empty when all are as read or the row is gone.
ColumnsAsRead changedSinceRead(Connection& conn, Transaction& tr, const QString& table,
                               const QString& keyColumn, const QVariant& key,
                               const ColumnsAsRead& asRead);

// The refusal's text: subject is the record as the sentence's object ("이
// 전표(전표번호 30)를"); the items are named by the titles the windows give them.
QString changedSinceReadMessage(const QString& table, const QString& subject,
                                const ColumnsAsRead& changed);

// changedSinceRead, refused with ChangedSinceReadError when anything changed.
// With nameColumn, %1 in subject is the row's stored name.
void refuseChangedSinceRead(Connection& conn, Transaction& tr, const QString& table,
                            const QString& keyColumn, const QVariant& key,
                            const ColumnsAsRead& asRead, const QString& subject,
                            const QString& nameColumn = {});

}  // namespace vimbo::db
