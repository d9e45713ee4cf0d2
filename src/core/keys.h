#pragma once
// Row keys from the counter table MAX_TABLE_DB and the server's clock.
#include <QDateTime>
#include <QString>

namespace vimbo::db {
class Connection;
}

namespace vimbo {

// The next key of a counter ("PANMAETOP", "GOGAEK", ...), taken by
// compare-and-increment in a short transaction of its own, committed before
// the caller's row is posted.
int New_Table_Key(db::Connection& conn, const QString& counter);

// The database server's timestamp; never the PC clock.
QDateTime Server_Now(db::Connection& conn);

}  // namespace vimbo
