/*
 * Leads the user through correcting one product's stock. recomputeProductStock runs a read-only
 * check, shows a message or question according to the finding, and then calls the matching writer.
 * No transaction is open while the question waits; the writers lock and read the product again, so
 * a line total is applied as it stands then, not as it was shown.
 */
#include "products/stockrecompute.h"

#include "core/displayformat.h"
#include "core/messages.h"
#include "core/settings.h"
#include "products/stocktools.h"

namespace vimbo::products {

namespace {

const QString kAgreeTitle = QStringLiteral("현재고 수량 일치");
const QString kAskTitle = QStringLiteral("자료일치 여부");

// At most two decimals, the same precision at which sameQuantity compares.
QString quantity(double v) { return fmt::formatFloat(v, QStringLiteral("#,##0.##")); }

bool askApply(double lines, double stock) {
    return ui::askYesNo(QStringLiteral("[현재고 적용여부]\r\r거래내역(매출/매입) 총수량 = ") +
                            quantity(lines) + QStringLiteral("\r현재재고(제품/상품) 총수량 = ") +
                            quantity(stock) +
                            QStringLiteral("\r\r거래내역 총수량으로 현재고를 적용하시겠습니까?"),
                        kAskTitle, ui::Icon::Warning);
}

void sayAgreed() {
    ui::showMessage(QStringLiteral("[현재고 자료] \r\r거래내역 자료와 현재고 수량과 일치합니다."),
                    kAgreeTitle);
}

}  // namespace

RecomputeResult recomputeProductStock(db::Connection& conn, int productKey,
                                      bool announceAgreement) {
    // The check and the writers get the same flag, so the total applied is summed by the same
    // matching rule as the total shown.
    const bool fourPart = settings::productIdentityChoice() == 3;
    const StockCheck c = checkProductStock(conn, productKey, fourPart);
    switch (c.finding) {
        case StockFinding::Gone:
            return RecomputeResult::Gone;
        case StockFinding::NoLinesAgree:
            sayAgreed();
            return RecomputeResult::Agreed;
        case StockFinding::NoLinesDiffer:
            if (!askApply(0, c.product.total)) return RecomputeResult::Declined;
            // False from the writer, as when the product was deleted while the question was open,
            // is reported as Gone.
            return zeroProductStock(conn, productKey) ? RecomputeResult::Applied
                                                      : RecomputeResult::Gone;
        case StockFinding::TotalDiffers:
            if (!askApply(c.lines.total, c.product.total)) return RecomputeResult::Declined;
            return applyLineTotal(conn, productKey, fourPart) ? RecomputeResult::Applied
                                                              : RecomputeResult::Gone;
        // The total can agree while single warehouses do not, so those are corrected without a
        // question before the message appears.
        case StockFinding::TotalAgrees:
            if (!fixWarehouseStock(conn, productKey, fourPart)) return RecomputeResult::Gone;
            if (announceAgreement) sayAgreed();
            return RecomputeResult::Agreed;
    }
    return RecomputeResult::Gone;
}

}  // namespace vimbo::products
