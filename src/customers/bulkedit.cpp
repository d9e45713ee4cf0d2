/*
 * Rewrites one group of GOGAEK columns with a single UPDATE instead of posting row by row. The
 * dataset is closed and given the select it will end on, the statement is put together from the
 * chosen kind and a shared stamp fragment, and once the transaction is through the dataset is
 * opened again to show the new values.
 */
#include "customers/bulkedit.h"

#include "core/db/dataset.h"
#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"
#include "core/stamps.h"

namespace vimbo::customers {

int runBulkEdit(db::Dataset& customers, BulkEdit kind, const QString& value) {
    db::Connection& conn = *customers.connection();
    const bool ordered = kind == BulkEdit::PriceLevel || kind == BulkEdit::VatMode;
    customers.close();
    customers.clearParams();
    customers.setSelectSql(ordered ? QStringLiteral("Select * From GoGaek\nOrder By GoGaekName ")
                                   : QStringLiteral("Select * From GoGaek"));

    // Tells an empty table (-1) from an update that matched no row (0), which the address copies
    // can return.
    if (conn.select(QStringLiteral("SELECT FIRST 1 1 FROM GOGAEK")).rows.empty()) {
        customers.open();
        return -1;
    }

    // What the customer dataset's before-post handling and stamps would write.
    const AuditStamp stamp = makeAuditStamp(conn, false);
    // The leading comma and trailing blank let the fragment sit between a SET list and a WHERE.
    // Its CASE fills a null or 0 GG_SG_M_GOGAEKCOUNT from the row's own GOGAEKCOUNT and keeps
    // other values.
    const QString stamped = QStringLiteral(
        ", LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ?, "
        "GG_SG_M_GOGAEKCOUNT = CASE WHEN COALESCE(GG_SG_M_GOGAEKCOUNT, 0) = 0 THEN GOGAEKCOUNT "
        "ELSE GG_SG_M_GOGAEKCOUNT END ");
    db::Params stampParams{stamp.loginName, stamp.gubun, stamp.date, stamp.time};

    QString sql;
    db::Params params;
    switch (kind) {
        case BulkEdit::PriceLevel:
            sql = QStringLiteral("UPDATE GOGAEK SET DANGACHACK_NAME = ?") + stamped;
            // Placeholders are positional, so the value must precede the stamps.
            params << value << stampParams;
            break;
        case BulkEdit::VatMode:
            sql = QStringLiteral("UPDATE GOGAEK SET JAMGO_1 = ?") + stamped;
            params << value << stampParams;
            break;
        case BulkEdit::BusinessToMailing:
            sql = QStringLiteral(
                      "UPDATE GOGAEK SET PC_POST = POST, PC_ADDR1 = ADDR1, PC_ADDR2 = ADDR2") +
                  stamped + QStringLiteral("WHERE COALESCE(TRIM(PC_ADDR1), '') = ''");
            params << stampParams;
            break;
        case BulkEdit::MailingToBusiness:
            sql = QStringLiteral(
                      "UPDATE GOGAEK SET POST = PC_POST, ADDR1 = PC_ADDR1, ADDR2 = PC_ADDR2") +
                  stamped + QStringLiteral("WHERE COALESCE(TRIM(ADDR1), '') = ''");
            params << stampParams;
            break;
    }
    const int changed = db::runInTransaction(
        conn, [&](db::Transaction& tr) { return conn.execute(sql, params, &tr); });
    customers.open();
    return changed;
}

}  // namespace vimbo::customers
