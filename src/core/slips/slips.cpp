/*
 * Translates slip kinds between number and stored text, builds the SQL condition that hides
 * headers still being written, sets display formats, and keeps small rules for rounding, pallet
 * counts and print marks. The lookups and the format setters scan constant tables, so a further
 * text or column is a matter of a table row. Only the purchase correction update is handed a
 * connection, and it writes in a transaction of its own.
 */
#include "core/slips/slips.h"

#include <cmath>
#include <utility>

#include "core/builtinsettings.h"
#include "core/db/dataset.h"
#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"

namespace vimbo {

namespace {

struct Kind {
    int code;
    // UTF-8 bytes, so both lookups decode it with fromUtf8.
    const char* text;
};

// Read in both directions, so codes and texts must stay unique: the first match wins. The inner
// blanks count, and "판매" without its blank finds no kind.
const Kind kKinds[] = {
    {JunPu_GuBun_Code::Income, "수 입"},
    {JunPu_GuBun_Code::Expense, "지 출"},
    {JunPu_GuBun_Code::Collection, "수 금"},
    {JunPu_GuBun_Code::Payment, "지 불"},
    {JunPu_GuBun_Code::Sale, "판 매"},
    {JunPu_GuBun_Code::Purchase, "구 매"},
    {JunPu_GuBun_Code::Memo, "메 모"},
    {JunPu_GuBun_Code::AfterSales, "A/S"},
    {JunPu_GuBun_Code::Quotation, "견적서"},
    {JunPu_GuBun_Code::PurchaseOrder, "발주서"},
    {JunPu_GuBun_Code::Bill, "청구서"},
    {JunPu_GuBun_Code::DeliveryNote, "납품서"},
    {JunPu_GuBun_Code::WorkInstruction, "지시서"},
    {JunPu_GuBun_Code::Request, "의뢰서"},
    {JunPu_GuBun_Code::Statement, "내역서"},
    {JunPu_GuBun_Code::SalesTaxInvoice, "매출세금"},
    {JunPu_GuBun_Code::PurchaseTaxInvoice, "매입세금"},
    {JunPu_GuBun_Code::SalesElectronicInvoice, "매출전자"},
    {JunPu_GuBun_Code::PurchaseElectronicInvoice, "매입전자"},
    {JunPu_GuBun_Code::OutPallet, "출고파렛"},
    {JunPu_GuBun_Code::InPallet, "입고파렛"},
    {JunPu_GuBun_Code::InOutPallet, "입출파렛"},
    {JunPu_GuBun_Code::CertifiedLetter, "내용증명"},
    {JunPu_GuBun_Code::OfficialLetter, "공문서"},
};

struct Format {
    // Separated by commas alone: the split does not trim, so a blank would become part of a column
    // name.
    const char* fields;
    const char* format;
};

// Adjacent literals join before the split, so a list broken over lines must keep its comma, while
// "DC_" and "COUNT" join into DC_COUNT.
const Format kHeaderFormats[] = {
    {"PM_GONG,PM_VAT,MI_GONG,MI_VAT,TOP_N_3,TOP_N_PALLET,PANMAEPAY,TOPGITAN1,TOPGITAN2,TOPGITAN3,"
     "GITAPAY4,T28N1",
     "#,##0"},
    {"TOP_N_1,TOP_N_2,IBGUMPAY,NMONEY,NCACHE,BANGK,MISUPAY,PAY_JUN_NUJUK,PAY_NUJUK,IBGUM_PAY1,"
     "MAEIB_MISU_PAY,"
     "BANK_NAME_PAY",
     "#,###"},
    {"DCPAY,DCPAY_1,DCPAY_2,TOP_PANMAE_PAY,TOP_PANMAE_MISU_PAY,TOP_MAEIB_PAY,TOP_MAEIB_MISU_PAY,DC_"
     "COUNT",
     "#,###.##"},
    {"PANMAEDATE,SEVER_DATA_IN_DATE", "yyyy-mm-dd"},
    {"TOP_PANMAEDATE_2", "yy-mm-dd"},
    {"DATA_EDIT_DATE", "yyyy/mm/dd"},
};

const Format kLineFormats[] = {
    {"DATA_EDIT_DATE", "yyyy/mm/dd"},
    {"SURANG,DANGA,BOX_JAEGO,J_MAEIB_DANGA_SUN,MAECHUL_MAEIB_HAP_SURANG,MAECHUL_MAEIB_HAP",
     "#,##0.##"},
    {"PANMAEPAY,PANMAE_NO,SB_VAT__PAY,SB_GONG_PAY,SB_HAP__PAY", "#,##0"},
};

void apply(db::Dataset& ds, const Format* begin, const Format* end) {
    for (const Format* f = begin; f != end; ++f)
        for (const QString& field : QString::fromLatin1(f->fields).split(','))
            ds.setDisplayFormat(field, QString::fromLatin1(f->format));
}

}  // namespace

QString JunPu_GuBun_Code::text(int kind) {
    for (const Kind& k : kKinds)
        if (k.code == kind) return QString::fromUtf8(k.text);
    return {};
}

// The two extra texts stand outside the table, so the way back loses them: "가 공" gives 15, but
// text(15) gives "내역서".
int JunPu_GuBun_Code::fromText(const QString& text) {
    if (text == ProcessingText) return Statement;
    if (text == InteriorQuotationText) return Quotation;
    for (const Kind& k : kKinds)
        if (text == QString::fromUtf8(k.text)) return k.code;
    return 0;
}

// The IS NULL branch is needed because NULL <> 'x' is unknown in SQL and would drop unnamed
// headers. The outer parentheses let the condition be joined with AND.
QString listedSlipSql(const QString& alias) {
    // The mark is the program's own text: it stands in the statement, which
    // the connection sends in cp949 as the column holds it.
    return QStringLiteral("(%1.PANMAENAME IS NULL OR %1.PANMAENAME <> '%2')")
        .arg(alias, Slip_Writing_Mark);
}

double wholeNumber(double value) {
    // The default rounding mode rounds halves to even.
    return std::nearbyint(value);
}

bool fillEmptyPurchaseCorrections(db::Connection& conn, int slipKey) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // Comes before the update; when it returns false, nothing is written.
        if (!money::holdSlipCustomer(conn, tr, slipKey)) return false;
        // COALESCE keeps a value already there: NULL and 50 become 0 and 50. With both filled no
        // row matches, so the result is false.
        return conn.execute(QStringLiteral("UPDATE PANMAETOP SET MI_VAT_OC = COALESCE(MI_VAT_OC, "
                                           "0), MI_GONG_OC = COALESCE(MI_GONG_OC, 0) WHERE "
                                           "PANMAE_TOP_COUNT = ? AND (MI_VAT_OC IS NULL OR "
                                           "MI_GONG_OC IS NULL)"),
                            {slipKey}, &tr) > 0;
    });
}

bool palletKeeping() {
    return builtinSetting(QStringLiteral("INSTALL_PALLETS")).trimmed() == QLatin1String("1");
}

PalletCounts palletCounts(double in, double out) {
    if (in == 0 && out == 0) return {};
    // Positive when more went out than came back: in 3, out 10 gives 7. Equal counts of 5 net 0
    // but are still kept.
    return {in, out, out - in};
}

// Blanks around the mark are ignored but case counts, so "yes" is not a match; a null mark reads
// as empty text and gives false.
bool statementPrinted(const QVariant& mark) {
    const QString m = mark.toString().trimmed();
    return m == QLatin1String("1") || m == QLatin1String("Yes") || m == QLatin1String("Ok");
}

void applySlipHeaderFormats(db::Dataset& ds) {
    apply(ds, std::begin(kHeaderFormats), std::end(kHeaderFormats));
}

void applySlipLineFormats(db::Dataset& ds) {
    apply(ds, std::begin(kLineFormats), std::end(kLineFormats));
}

}  // namespace vimbo
