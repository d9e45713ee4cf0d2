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

bool saveInteriorDeposit(db::Connection& conn, db::Transaction& tr, int headerKey,
                         const InteriorDeposit& d) {
    // The dialog's own labels.
    requireAmount(d.deposit, QStringLiteral("계약금"));
    requireAmount(d.discount, QStringLiteral("현금DC"));
    requireAmount(d.balance, QStringLiteral("잔액금액"));
    if (!money::holdSlipCustomer(conn, tr, headerKey)) return false;
    if (conn.select(QStringLiteral("SELECT 1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
                    {headerKey}, &tr)
            .rows.empty())
        return false;
    const std::pair<const char*, QVariant> figures[] = {{"NMONEY", d.deposit},
                                                        {"DCPAY", d.discount},
                                                        {"NABPUM_DATE", d.date},
                                                        {"IBGUM_PAY1", d.balance}};
    const QVariant shown[] = {d.shown ? QVariant(d.shown->deposit) : QVariant(),
                              d.shown ? QVariant(d.shown->discount) : QVariant(),
                              d.shown ? QVariant(d.shown->date) : QVariant(),
                              d.shown ? QVariant(d.shown->balance) : QVariant()};
    std::vector<std::pair<QString, QVariant>> write;
    db::ColumnsAsRead written;
    for (size_t i = 0; i < 4; ++i) {
        const QString column = QString::fromLatin1(figures[i].first);
        if (d.shown && db::sameStoredValue(figures[i].second, shown[i])) continue;
        write.emplace_back(column, figures[i].second);
        for (const auto& [c, v] : d.asRead)
            if (c == column) written.emplace_back(c, v);
    }
    if (write.empty()) return true;
    slips::refuseSlipChangedSinceRead(conn, tr, headerKey, written);
    const AuditStamp s = makeAuditStamp(conn, false);
    write.emplace_back(QStringLiteral("LOGIN_NAME"), s.loginName);
    write.emplace_back(QStringLiteral("DATA_EDIT_GUBUN"), s.gubun);
    write.emplace_back(QStringLiteral("DATA_EDIT_DATE"), s.date);
    write.emplace_back(QStringLiteral("DATA_EDIT_TIME"), s.time);
    QStringList sets;
    db::Params params;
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
