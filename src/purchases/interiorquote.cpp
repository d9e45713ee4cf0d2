/*
 * Reads a product's stock and sale price for a quotation and saves the deposit, discount and date
 * typed for a slip header. The save locks first, then sorts out which items the clerk changed,
 * checks those against what the dialog read, derives the balance from the locked row and writes
 * everything in one UPDATE. That order matters, since figures read before the lock could change
 * before the write.
 */
#include "purchases/interiorquote.h"

#include "core/db/sinceread.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/numbers.h"
#include "core/slips/headersave.h"
#include "core/stamps.h"

namespace vimbo::purchases {

// Name and size must match exactly. If several products share them, the first row returned is
// used, with no order set; a NULL figure reads as 0.
std::optional<ProductFigures> productInUse(db::Connection& conn, const QString& name,
                                           const QString& spec) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 HEUNJAEGO, MAECHULDANGA FROM JAEPUM "
                       "WHERE JAEPUMNAME = ? AND GUGAEK = ? AND JAE_STOP = ?"),
        {name, spec, QStringLiteral("사용")});
    if (r.rows.empty()) return std::nullopt;
    return ProductFigures{r.rows[0][0].toDouble(), r.rows[0][1].toDouble()};
}

// A total of 1000 with a deposit of 300 and a discount of 50 leaves 650.
double depositBalance(double total, double deposit, double discount) {
    return total - (deposit + discount);
}

const QStringList& depositColumns() {
    static const QStringList columns = {QStringLiteral("NMONEY"), QStringLiteral("DCPAY"),
                                        QStringLiteral("NABPUM_DATE")};
    return columns;
}

bool saveInteriorDeposit(db::Connection& conn, db::Transaction& tr, int headerKey,
                         const InteriorDeposit& d) {
    // The dialog's own labels.
    requireAmount(d.deposit, QStringLiteral("계약금"));
    requireAmount(d.discount, QStringLiteral("현금DC"));
    if (!money::holdSlipCustomer(conn, tr, headerKey)) return false;
    const db::QueryResult stored = conn.select(
        QStringLiteral("SELECT PANMAEPAY, NMONEY, DCPAY FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? "
                       "WITH LOCK"),
        {headerKey}, &tr);
    if (stored.rows.empty()) return false;
    // Without the shown figures an item counts as changed, so all three are written.
    const auto changed = [&](const QVariant& typed, const QVariant& shown) {
        return !d.shown || !db::sameStoredValue(typed, shown);
    };
    const bool depositChanged = changed(d.deposit, d.shown ? d.shown->deposit : QVariant());
    const bool discountChanged = changed(d.discount, d.shown ? d.shown->discount : QVariant());
    const bool dateChanged = changed(d.date, d.shown ? d.shown->date : QVariant());
    std::vector<std::pair<QString, QVariant>> write;
    if (depositChanged) write.emplace_back(QStringLiteral("NMONEY"), d.deposit);
    if (discountChanged) write.emplace_back(QStringLiteral("DCPAY"), d.discount);
    if (dateChanged) write.emplace_back(QStringLiteral("NABPUM_DATE"), d.date);
    // An unchanged dialog succeeds without a new edit stamp, but only after the slip was found to
    // exist.
    if (write.empty()) return true;
    // Only columns about to be written are compared. This must run before the balance joins the
    // list, as the clerk did not type that one.
    db::ColumnsAsRead written;
    for (const auto& [c, v] : d.asRead)
        for (const auto& w : write)
            if (w.first == c) written.emplace_back(c, v);
    slips::refuseSlipChangedSinceRead(conn, tr, headerKey, written);
    if (depositChanged || discountChanged) {
        const db::Row& row = stored.rows[0];
        // With a stored total of 1000 and a stored discount of 50, changing only the deposit to
        // 300 gives 650.
        const double balance =
            depositBalance(row[0].toDouble(), depositChanged ? d.deposit : row[1].toDouble(),
                           discountChanged ? d.discount : row[2].toDouble());
        requireAmount(balance, QStringLiteral("잔액금액"));
        write.emplace_back(QStringLiteral("IBGUM_PAY1"), balance);
    }
    const AuditStamp s = makeAuditStamp(conn, false);
    write.emplace_back(QStringLiteral("LOGIN_NAME"), s.loginName);
    write.emplace_back(QStringLiteral("DATA_EDIT_GUBUN"), s.gubun);
    write.emplace_back(QStringLiteral("DATA_EDIT_DATE"), s.date);
    write.emplace_back(QStringLiteral("DATA_EDIT_TIME"), s.time);
    QStringList sets;
    db::Params params;
    // Names and values are gathered in the same pass so each mark meets its value; the header key
    // must be appended last, for the WHERE.
    for (const auto& [c, v] : write) {
        sets << c + QStringLiteral(" = ?");
        params << v;
    }
    params << headerKey;
    return conn.execute(QStringLiteral("UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = ?")
                            .arg(sets.join(QStringLiteral(", "))),
                        params, &tr) > 0;
}

bool saveInteriorDeposit(db::Connection& conn, int headerKey, const InteriorDeposit& d) {
    return db::runInTransaction(
        conn, [&](db::Transaction& tr) { return saveInteriorDeposit(conn, tr, headerKey, d); });
}

}  // namespace vimbo::purchases
