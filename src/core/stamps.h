#pragma once
// Audit stamps written before every post of a stamped dataset (slip header,
// slip line, customer, product), also by set-based updates that must leave
// the same result as a stamped post.
#include <QDateTime>
#include <QString>

namespace vimbo::db {
class Connection;
}

namespace vimbo {

struct AuditStamp {
    QString loginName;  // LOGIN_NAME: the signed-in user's name
    QString gubun;      // DATA_EDIT_GUBUN: "입력" on insert, "수정" on change
    QDateTime date;     // DATA_EDIT_DATE
    QString time;       // DATA_EDIT_TIME "HH:MM:SS"
};

// One server read gives both the date and the time.
AuditStamp makeAuditStamp(db::Connection& conn, bool inserting);

}  // namespace vimbo
