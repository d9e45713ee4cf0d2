/*
 * Changes the title of a quotation slip and recomputes its totals in one transaction. The slip is
 * locked, the header and then its lines get the new kind with the same edit stamp, and the totals
 * follow from the rows just written. When the slip no longer exists, the result says so and
 * nothing is written.
 */
#include "purchases/quotationkinds.h"

#include "core/money/detail.h"
#include "core/money/purchasetotals.h"
#include "core/settings.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "sales/slipfamily.h"

namespace vimbo::purchases {

namespace md = money::detail;

KindChangeResult changeQuotationKind(db::Connection& conn, int headerKey, int item) {
    return db::runInTransaction(
        conn, [&](db::Transaction& tr) { return changeQuotationKind(conn, tr, headerKey, item); });
}

KindChangeResult changeQuotationKind(db::Connection& conn, db::Transaction& tr, int headerKey,
                                     int item) {
    KindChangeResult result;
    // The same lock order as in saveInteriorDeposit(): the customer hold first, then the header
    // row. Keeping it alike avoids two savers waiting on each other.
    if (!money::holdSlipCustomer(conn, tr, headerKey)) {
        result.slipGone = true;
        return result;
    }
    const db::QueryResult head = conn.select(
        QStringLiteral("SELECT BIGO_1, BIGO_2 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
        {headerKey}, &tr);
    if (head.rows.empty()) {
        result.slipGone = true;
        return result;
    }
    // An item without a title, such as -1, skips both updates and goes straight to the totals.
    if (const sales::QuotationTitle* title = sales::quotationTitle(item)) {
        const AuditStamp stamp = makeAuditStamp(conn, false);
        md::ColumnValues cols;
        cols.emplace_back(QStringLiteral("JUNPU_GUBUN"), title->kind);
        cols.emplace_back(QStringLiteral("JUNPU_GUBUN_S"), title->kindText);
        const QString bigo1 = md::text(head.rows[0][0]);
        const QString bigo2 = md::text(head.rows[0][1]);
        const QString default1 = settings::sysUser(QStringLiteral("SYS_GITA_1"));
        const QString default2 = settings::sysUser(QStringLiteral("SYS_GITA_2"));
        if (item == sales::kPurchaseOrderItem) {
            // Both remarks must still equal the defaults. If the clerk edited just one, both stay,
            // so no typed text is lost.
            if (bigo1 == default1 && bigo2 == default2) {
                cols.emplace_back(QStringLiteral("BIGO_1"), QString());
                cols.emplace_back(QStringLiteral("BIGO_2"), QString());
            }
        } else if (item != sales::kOfficialLetterItem) {
            if (bigo1.isEmpty() && bigo2.isEmpty())
                cols.emplace_back(QStringLiteral("BIGO_1"), default1);
        }
        md::appendStamp(cols, stamp);
        md::updateRow(conn, tr, QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"),
                      headerKey, cols);
        // The lines carry the kind too, with the title's line text in place of its header text.
        conn.execute(QStringLiteral("UPDATE PANMAE SET SAE_GUBUN = ?, SAEBU_GIBUN_NAME = ?, "
                                    "LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, "
                                    "DATA_EDIT_TIME = ? WHERE PANMAE_TOP_COUNT = ?"),
                     {title->kind, title->lineText, stamp.loginName, stamp.gubun, stamp.date,
                      stamp.time, headerKey},
                     &tr);
    }
    // Must follow the updates and use the same transaction, so that the totals see the new kind
    // before it is committed.
    result.totals = money::computeQuotationTotals(conn, tr, headerKey);
    return result;
}

}  // namespace vimbo::purchases
