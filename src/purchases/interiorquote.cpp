#include "purchases/interiorquote.h"

#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/numbers.h"
#include "core/slips/headersave.h"
#include "core/stamps.h"

namespace vimbo::purchases {

std::optional<ProductFigures> productInUse(db::Connection& conn, const QString& name,
                                           const QString& spec) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 HEUNJAEGO, MAECHULDANGA FROM JAEPUM "
                       "WHERE JAEPUMNAME = ? AND GUGAEK = ? AND JAE_STOP = ?"),
        {name, spec, QStringLiteral("사용")});
    if (r.rows.empty()) return std::nullopt;
    return ProductFigures{r.rows[0][0].toDouble(), r.rows[0][1].toDouble()};
}

double depositBalance(double total, double deposit, double discount) {
    return total - (deposit + discount);
}

const QStringList& depositColumns() {
    static const QStringList columns = {QStringLiteral("NMONEY"), QStringLiteral("DCPAY"),
                                        QStringLiteral("NABPUM_DATE"),
                                        QStringLiteral("IBGUM_PAY1")};
    return columns;
}

namespace {

bool saveDeposit(db::Connection& conn, db::Transaction& tr, int headerKey, const InteriorDeposit& d,
                 bool again) {
    // The dialog's own labels.
    requireAmount(d.deposit, QStringLiteral("계약금"));
    requireAmount(d.discount, QStringLiteral("현금DC"));
    requireAmount(d.balance, QStringLiteral("잔액금액"));
    if (!money::holdSlipCustomer(conn, tr, headerKey)) return false;
    // After a wait: what another PC changed meanwhile is not written over.
    if (again) slips::refuseSlipChangedSinceRead(conn, tr, headerKey, d.asRead);
    const AuditStamp s = makeAuditStamp(conn, false);
    return conn.execute(
               QStringLiteral("UPDATE PANMAETOP SET NMONEY = ?, DCPAY = ?, NABPUM_DATE = ?, "
                              "IBGUM_PAY1 = ?, LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, "
                              "DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? WHERE PANMAE_TOP_COUNT = ?"),
               {d.deposit, d.discount, d.date, d.balance, s.loginName, s.gubun, s.date, s.time,
                headerKey},
               &tr) > 0;
}

}  // namespace

bool saveInteriorDeposit(db::Connection& conn, db::Transaction& tr, int headerKey,
                         const InteriorDeposit& d) {
    return saveDeposit(conn, tr, headerKey, d, false);
}

bool saveInteriorDeposit(db::Connection& conn, int headerKey, const InteriorDeposit& d) {
    return db::runInTransactionTellingRerun(conn, [&](db::Transaction& tr, bool again) {
        return saveDeposit(conn, tr, headerKey, d, again);
    });
}

}  // namespace vimbo::purchases
