/*
 * Decides whether a product may be deleted and carries the delete out. Both public paths go
 * through check, which reads the product row, then tests the user's rights, then looks at the slip
 * lines, and stops at the first refusal. deleteRefusal runs it in a read-only transaction without
 * a lock; the deleting overloads run it with the lock and act on its result in the same
 * transaction, so they do not rely on an earlier answer from deleteRefusal.
 */
#include "products/productdelete.h"

#include "core/changes.h"
#include "core/db/txrunner.h"
#include "core/editrights.h"
#include "core/settings.h"

namespace vimbo::products {

namespace {

ProductDelete check(db::Connection& conn, db::Transaction& tr, int productKey, bool administrator,
                    bool lock) {
    // The outcome starts as Deleted, which from check means that nothing stands in the way, not
    // that the row is gone.
    ProductDelete r;
    const db::QueryResult row = conn.select(
        QStringLiteral("SELECT JAEPUMNAME, GUGAEK, LOGIN_NAME, JAEPUMDATE FROM JAEPUM "
                       "WHERE JAEPUMCOUNT = ?%1")
            .arg(lock ? QStringLiteral(" WITH LOCK") : QString()),
        {productKey}, &tr);
    if (row.rows.empty()) {
        r.outcome = ProductDelete::Outcome::Gone;
        return r;
    }
    const db::Row& p = row.rows.front();
    r.message = rights::productChangeRefusal(administrator, p[2].toString(), p[3],
                                             rights::SlipAction::Delete);
    if (!r.message.isEmpty()) {
        r.outcome = ProductDelete::Outcome::NoRights;
        r.title = rights::kNoRightsTitle;
        return r;
    }
    // With any other setting the query on PANMAE is skipped. One matching line is enough to
    // refuse, hence FIRST 1.
    if (settings::productChangeFollowsSlipsChoice() == 2 &&
        !conn.select(QStringLiteral("SELECT FIRST 1 1 FROM PANMAE WHERE S_JAEPUM_NAME = ? AND "
                                    "S_GUGAEK = ?"),
                     {p[0].toString(), p[1].toString()}, &tr)
             .rows.empty()) {
        r.outcome = ProductDelete::Outcome::NamedOnLines;
        r.message = kNamedOnLinesMessage;
        r.title = kNamedOnLinesTitle;
    }
    return r;
}

}  // namespace

ProductDelete deleteRefusal(db::Connection& conn, int productKey, bool administrator) {
    db::TxOptions o;
    o.readOnly = true;
    return db::runInTransaction(
        conn, [&](db::Transaction& tr) { return check(conn, tr, productKey, administrator, false); },
        o);
}

ProductDelete deleteProduct(db::Connection& conn, int productKey, bool administrator) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        return deleteProduct(conn, tr, productKey, administrator);
    });
}

ProductDelete deleteProduct(db::Connection& conn, db::Transaction& tr, int productKey,
                            bool administrator) {
    ProductDelete r = check(conn, tr, productKey, administrator, true);
    if (r.outcome != ProductDelete::Outcome::Deleted) return r;
    conn.execute(QStringLiteral("DELETE FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {productKey}, &tr);
    // Tied to the transaction passed in, so with a caller's own transaction the announcement waits
    // for that commit.
    announceAfterCommit(tr, Change::Product, productKey);
    return r;
}

}  // namespace vimbo::products
