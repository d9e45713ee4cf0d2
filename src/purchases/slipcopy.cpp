#include "purchases/slipcopy.h"

#include <cmath>

#include "core/db/dataset.h"
#include "core/money/balance.h"
#include "core/slips/slips.h"
#include "customers/hub/newslipcontract.h"
#include "sales/linesave.h"

namespace vimbo::purchases::slipcopy {

namespace newslip = customers::newslip;

std::optional<Mode> modeOf(const QString& caption) {
    if (caption == newslip::kSlipCopyTitle) return Mode::Sale;
    if (caption == newslip::kPurchaseSlipCopyTitle) return Mode::Purchase;
    if (caption == newslip::kQuotationSlipCopyTitle) return Mode::Quotation;
    if (caption == newslip::kInteriorSlipCopyTitle) return Mode::Interior;
    return std::nullopt;
}

db::QueryResult sourceSlips(db::Connection& conn, const SourceFilter& f) {
    // The list shows running balances as their statement computes them; by
    // name it may hold several customers'.
    QString sql = QStringLiteral("SELECT %1 FROM PANMAETOP WHERE ")
                      .arg(db::allColumnsShown(conn, QStringLiteral("PANMAETOP"),
                                               QStringLiteral("PANMAETOP")));
    db::Params p;
    if (f.name.isEmpty()) {
        sql += QStringLiteral("GOGAEKCOUNT = ? ");
        p << f.customerKey;
    } else {
        // Inclusive at both ends.
        sql += QStringLiteral("TOP_GOGAEKNAME = ? AND PANMAEDATE > ? AND PANMAEDATE < ? ");
        p << f.name << f.from.addDays(-1) << f.to.addDays(1);
    }
    sql += QStringLiteral("AND (PANMAENAME <> ? OR PANMAENAME IS NULL) AND JUNPU_GUBUN > 2 ");
    p << Slip_Writing_Mark;
    sql += f.mode == Mode::Purchase ? QStringLiteral("AND JUNPU_GUBUN IN (6, 10) ")
                                    : QStringLiteral("AND JUNPU_GUBUN IN (5, 9, 10) ");
    sql += QStringLiteral("ORDER BY PANMAEDATE, PANMAE_TOP_COUNT");
    return conn.select(sql, p);
}

db::QueryResult sourceLines(db::Connection& conn, int headerKey) {
    return conn.select(
        QStringLiteral("SELECT PS_1.* FROM PANMAE PS_1 WHERE PS_1.PANMAE_TOP_COUNT = ? "
                       "ORDER BY PS_1.PANMAE_NO, PS_1.PANMAE_COUNT"),
        {headerKey});
}

int openCustomerSearch(db::Dataset& customers, const QString& text, bool administrator) {
    customers.close();
    customers.clearParams();
    const QString match =
        QStringLiteral("(GOGAEKNAME LIKE :A_SJuso1) OR (SAUP_GOGAEKNAME LIKE :A_SJuso1)");
    customers.setSelectSql(
        QStringLiteral("Select * From GOGAEK WHERE ") +
        (administrator ? match
                       : QStringLiteral("(GG_SHARE_N = 1) AND (") + match + QStringLiteral(")")) +
        QStringLiteral(" ORDER BY GOGAEKNAME"));
    customers.setParam(QStringLiteral("A_SJuso1"), QLatin1Char('%') + text + QLatin1Char('%'));
    customers.open();
    return customers.rowCount();
}

namespace {

// The row's edits keep two decimals.
double shown(double v) { return std::round(v * 100) / 100; }

}  // namespace

TypedRow typedRow(Mode mode, const db::Dataset& lines, const QString& amountChoice) {
    TypedRow r;
    r.name = lines.text(QStringLiteral("S_JAEPUM_NAME"));
    r.spec = lines.text(QStringLiteral("S_GUGAEK"));
    const double quantity = lines.number(QStringLiteral("SURANG"));
    const double stored = lines.number(QStringLiteral("PANMAEPAY"));
    const bool sided = mode == Mode::Sale || mode == Mode::Purchase;
    r.kindItem = !sided ? -1 : quantity < 0 ? 1 : 0;
    r.quantity = sided ? std::fabs(quantity) : quantity;
    r.price = lines.number(QStringLiteral("DANGA"));
    if (mode == Mode::Interior)
        r.amount = stored;
    else if (amountChoice == QLatin1String("1"))
        r.amount = shown(r.quantity) * shown(r.price);
    else
        r.amount = std::fabs(stored);
    r.unit = lines.text(QStringLiteral("S_DANWI"));
    r.material = lines.text(QStringLiteral("S_COLOR"));
    r.remark = lines.text(QStringLiteral("S_BIGO"));
    r.weight = lines.number(QStringLiteral("PANMAE_SURANG_2"));
    if (mode == Mode::Interior) r.curtainKind = lines.text(QStringLiteral("S_BOX_DANWI"));
    return r;
}

std::unique_ptr<KeyReserve> reserveCopyKeys(db::Connection& conn, Mode mode,
                                            const std::vector<TypedRow>& rows) {
    const sales::SlipFamily family = mode == Mode::Sale        ? sales::SlipFamily::Sale
                                     : mode == Mode::Purchase  ? sales::SlipFamily::Purchase
                                     : mode == Mode::Quotation ? sales::SlipFamily::Quotation
                                                               : sales::SlipFamily::Interior;
    std::vector<sales::LineInput> lines;
    for (const TypedRow& r : rows) {
        sales::LineInput in;
        in.name = r.name;
        in.spec = r.spec;
        in.quantity = r.quantity;
        in.price = r.price;
        in.amount = r.amount;
        if (r.kindItem >= 0)
            in.kind = mode == Mode::Purchase
                          ? (r.kindItem == 1 ? sales::kPurchaseReturnKind : sales::kPurchaseKind)
                          : (r.kindItem == 1 ? sales::kReturnKind : sales::kSaleKind);
        lines.push_back(std::move(in));
    }
    return std::make_unique<KeyReserve>(conn, sales::appendedLineKeys(conn, family, lines));
}

int vatItemOf(const QString& vatMode) {
    if (vatMode == VAT_GuBun_Code::TaxFree) return 0;
    if (vatMode == VAT_GuBun_Code::Added) return 1;
    if (vatMode == VAT_GuBun_Code::Included) return 2;
    return -1;
}

}  // namespace vimbo::purchases::slipcopy
