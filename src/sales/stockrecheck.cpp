/*
 * Compares a product's stored stock with what its slip lines add up to and corrects it where they
 * differ. recheckProductStock checks the total first: a disagreement goes to the full recompute,
 * an agreement leads on to the check by warehouse. recheckWarehouses either hands that to the
 * products module or, under part-number identity, sums the lines itself and saves the differing
 * warehouses in one transaction.
 */
#include "sales/stockrecheck.h"

#include <map>

#include "core/messages.h"
#include "core/productsave.h"
#include "core/settings.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"
#include "products/stocktools.h"

namespace vimbo::sales {

namespace {

// The four kinds that move stock.
const char* const kKinds[] = {"매출", "매입", "반입", "반출"};

}  // namespace

// True means that nothing differed or that the corrections were saved; false means the product
// couldn't be read or the save failed.
bool recheckWarehouses(db::Connection& conn, int productKey, bool partNoIdentity) {
    if (!partNoIdentity) return products::fixWarehouseStock(conn, productKey, false);
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        products::ProductStock p;
        if (!products::readProductStock(conn, &tr, productKey, p, true)) return false;
        // Values are bound by position, so each condition added to the text must push its values
        // in the same order.
        db::Params params{p.name, p.spec};
        QString where = QStringLiteral("S_JAEPUM_NAME = ? AND S_GUGAEK = ?");
        // In SQL an equals test never matches NULL, so lines without a part number need their own
        // condition.
        if (p.partNo.isEmpty()) {
            where += QStringLiteral(" AND (S_COLOR = '' OR S_COLOR IS NULL)");
        } else {
            where += QStringLiteral(" AND S_COLOR = ?");
            params << p.partNo;
        }
        // A product without a unit matches lines of any unit, so one warehouse can return several
        // groups.
        if (!p.unit.isEmpty()) {
            where += QStringLiteral(" AND S_DANWI = ?");
            params << p.unit;
        }
        where += QStringLiteral(" AND SAEBU_GIBUN_NAME IN (?, ?, ?, ?)");
        for (const char* k : kKinds) params << QString::fromUtf8(k);
        // Per warehouse the first unit group counts, as the first row of each
        // warehouse's own statement would.
        const db::QueryResult r = conn.select(
            QStringLiteral(
                "SELECT JAE_JANGSO_NO, S_DANWI, "
                "(SUM(COALESCE(MAEIB_GIBUN_SURANG, 0)) + SUM(COALESCE(MAECHUL_BANIB_SURANG, 0))) - "
                "(SUM(COALESCE(MAECHUL_GIBUN_SURANG, 0)) + SUM(COALESCE(MAEIB_BANCHUL_SURANG, 0))) "
                "FROM PANMAE WHERE %1 GROUP BY JAE_JANGSO_NO, S_DANWI "
                "ORDER BY JAE_JANGSO_NO, S_DANWI")
                .arg(where),
            params, &tr);
        std::map<int, double> sums;
        for (const db::Row& row : r.rows) {
            if (row.at(0).isNull()) continue;
            const int w = row.at(0).toInt();
            // The count test keeps the first group: if warehouse 1 returns 5 and then 40, 5 stays.
            // Numbers outside the known warehouses are ignored.
            if (w >= 1 && w <= products::kWarehouses && !sums.count(w))
                sums.emplace(w, row.at(2).toDouble());
        }
        ProductValues v;
        for (int w = 1; w <= products::kWarehouses; ++w) {
            // A warehouse without matching lines is expected to hold 0, so a leftover stored
            // quantity there is reset.
            const double sum = sums.count(w) ? sums.at(w) : 0.0;
            if (!products::sameQuantity(sum, p.warehouses[size_t(w - 1)]))
                v.insert(QLatin1String(products::warehouseColumn(w)), sum);
        }
        // With no difference the product row isn't written at all.
        if (v.isEmpty()) return true;
        return saveProductChanges(conn, tr, productKey, v, stamp);
    });
}

products::RecomputeResult recheckProductStock(db::Connection& conn, int productKey) {
    using products::RecomputeResult;
    const bool partNoIdentity = settings::productIdentityChoice() == 3;
    const products::StockCheck c = products::checkProductStock(conn, productKey, partNoIdentity);
    // Any finding but an agreeing total is left to the full recompute, and its result is returned
    // as it is.
    if (c.finding != products::StockFinding::TotalAgrees)
        return products::recomputeProductStock(conn, productKey, true);
    if (!recheckWarehouses(conn, productKey, partNoIdentity)) return RecomputeResult::Gone;
    ui::showMessage(QStringLiteral("[현재고 자료] \r\r거래내역 자료와 현재고 수량과 일치합니다."),
                    QStringLiteral("현재고 수량 일치"));
    return RecomputeResult::Agreed;
}

}  // namespace vimbo::sales
