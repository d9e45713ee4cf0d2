/*
 * Answers from one constant table which measure and title a stored column has, and checks values
 * against it. storedFigure copies the rows of kFigures into a hash on its first call and looks up
 * there, while storedFigureColumns walks the rows themselves. requireStoredFigure goes through
 * storedFigure and hands the value to the number checks together with the row's title.
 */
#include "core/storedfigures.h"

#include <QHash>

namespace vimbo {

namespace {

// Table and column are read as Latin-1 and the title as UTF-8, so only the title may hold Korean.
struct Entry {
    const char* table;
    const char* column;
    Measure measure;
    const char* title;
};

constexpr Measure A = Measure::Amount, Q = Measure::Quantity, P = Measure::Percent;

// A table and column pair belongs here once: of two equal pairs the hash would keep the later row,
// yet storedFigureColumns would return both. The same column name under two tables is fine:
// PANMAEPAY has one title in PANMAETOP and another in PANMAE.
const Entry kFigures[] = {
    // Slip headers: totals, payments, pallets, the e-invoice item.
    {"PANMAETOP", "PANMAEPAY", A, "합계금액"},
    {"PANMAETOP", "TOPGITAN2", A, "공급가액"},
    {"PANMAETOP", "TOPGITAN1", A, "세액"},
    {"PANMAETOP", "IBGUM_PAY1", A, "입금액"},
    {"PANMAETOP", "IBGUMPAY", A, "결제액"},
    {"PANMAETOP", "MAEIB_MISU_PAY", A, "출금액"},
    {"PANMAETOP", "NMONEY", A, "현금"},
    {"PANMAETOP", "NCACHE", A, "카드"},
    {"PANMAETOP", "BANGK", A, "통장/어음"},
    {"PANMAETOP", "DCPAY", A, "할인금액"},
    {"PANMAETOP", "DCPAY_1", A, "판매DC"},
    {"PANMAETOP", "DCPAY_2", A, "구매DC"},
    {"PANMAETOP", "TOP_SG_DANGA", A, "단가"},
    {"PANMAETOP", "TOP_N_1", Q, "파렛트(입고)수량"},
    {"PANMAETOP", "TOP_N_2", Q, "파렛트(출고)수량"},
    {"PANMAETOP", "DC_COUNT", Q, "수량합계"},
    {"PANMAETOP", "TOP_SG_SURANG", Q, "수량"},
    // Slip lines.
    {"PANMAE", "DANGA", A, "단가"},
    {"PANMAE", "PANMAEPAY", A, "금액"},
    {"PANMAE", "SB_GONG_PAY", A, "공급가"},
    {"PANMAE", "SB_VAT__PAY", A, "부가세"},
    {"PANMAE", "SB_HAP__PAY", A, "합계"},
    {"PANMAE", "SURANG", Q, "수량"},
    // Customers.
    {"GOGAEK", "GICHO_TOP_PAY", A, "기초미수금"},
    {"GOGAEK", "TOTAL_YEISIN_PAY", A, "여신한도"},
    {"GOGAEK", "DAMDANGHAISA", P, "할인적용%"},
    // Products: prices, stock, markups.
    {"JAEPUM", "MAEIBDANGA", A, "매입단가"},
    {"JAEPUM", "MAECHULDANGA", A, "매출단가"},
    {"JAEPUM", "SOBIJAGA", A, "소매단가"},
    {"JAEPUM", "PANMAEPAY1", A, "A_단가"},
    {"JAEPUM", "PANMAEPAY2", A, "B_단가"},
    {"JAEPUM", "PANMAEPAY3", A, "C_단가"},
    {"JAEPUM", "JAEPUM_VAT_PAY", A, "부가세"},
    {"JAEPUM", "HEUNJAEGO", Q, "현재재고"},
    {"JAEPUM", "ANJUNGJAEGO", Q, "안전재고"},
    {"JAEPUM", "BUJOKJAEGO", Q, "부족재고"},
    {"JAEPUM", "GICHO_JAEGO", Q, "기초재고"},
    {"JAEPUM", "SIL_HEUNJAEGO", Q, "실재고"},
    {"JAEPUM", "BOXDANWI", Q, "박스단위"},
    {"JAEPUM", "BOXJAEGO", Q, "박스재고"},
    {"JAEPUM", "CHANGGO_01", Q, "창고재고"},
    {"JAEPUM", "CHANGGO_02", Q, "창고재고"},
    {"JAEPUM", "CHANGGO_03", Q, "창고재고"},
    {"JAEPUM", "CHANGGO_04", Q, "창고재고"},
    {"JAEPUM", "CHANGGO_05", Q, "창고재고"},
    {"JAEPUM", "CHANGGO_06", Q, "창고재고"},
    {"JAEPUM", "CHANGGO_07", Q, "창고재고"},
    {"JAEPUM", "CHANGGO_08", Q, "창고재고"},
    {"JAEPUM", "CHANGGO_09", Q, "창고재고"},
    {"JAEPUM", "CHANGGO_10", Q, "창고재고"},
    {"JAEPUM", "MAECHULDANGA_PRO", P, "매출단가%"},
    {"JAEPUM", "SOBIJAGA_PRO", P, "소매단가%"},
    {"JAEPUM", "PANMAEPAY1_PRO", P, "A_단가%"},
    {"JAEPUM", "PANMAEPAY2_PRO", P, "B_단가%"},
    {"JAEPUM", "PANMAEPAY3_PRO", P, "C_단가%"},
};

// Building and lookup both go through here, which is what makes case not matter: "panmae" and
// "Danga" give "PANMAE.DANGA".
QString key(const QString& table, const QString& column) {
    return table.toUpper() + QLatin1Char('.') + column.toUpper();
}

}  // namespace

std::optional<StoredFigure> storedFigure(const QString& table, const QString& column) {
    static const QHash<QString, StoredFigure> figures = [] {
        QHash<QString, StoredFigure> m;
        for (const Entry& e : kFigures)
            m.insert(key(QLatin1String(e.table), QLatin1String(e.column)),
                     {e.measure, QString::fromUtf8(e.title)});
        return m;
    }();
    const auto it = figures.constFind(key(table, column));
    if (it == figures.constEnd()) return std::nullopt;
    return *it;
}

QList<QPair<QString, QString>> storedFigureColumns() {
    QList<QPair<QString, QString>> out;
    for (const Entry& e : kFigures) out.append({QLatin1String(e.table), QLatin1String(e.column)});
    return out;
}

// A column without a row passes unchecked, even with a NaN.
void requireStoredFigure(const QString& table, const QString& column, double value) {
    const auto f = storedFigure(table, column);
    if (!f) return;
    // A percentage need only be finite: 250 for JAEPUM.SOBIJAGA_PRO is held to no range here,
    // while infinity is refused.
    if (f->measure == Measure::Percent)
        requireFinite(value, f->title);
    else
        requireInRange(value, f->measure, f->title);
}

}  // namespace vimbo
