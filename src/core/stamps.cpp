#include "core/stamps.h"

#include "core/db/keys.h"
#include "core/session.h"

namespace vimbo {

AuditStamp makeAuditStamp(db::Connection& conn, bool inserting) {
    // One read of the server clock, so that a save just before midnight never
    // carries one day's date with the next day's time.
    const QDateTime now = Server_Now(conn);
    AuditStamp s;
    s.loginName = session().userName;
    s.gubun = inserting ? QStringLiteral("입력") : QStringLiteral("수정");
    s.date = now;
    s.time = now.time().toString(QStringLiteral("HH:mm:ss"));
    return s;
}

}  // namespace vimbo
