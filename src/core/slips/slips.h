#pragma once
// Slip header (PANMAETOP) and slip line (PANMAE) records: kinds, line kinds,
// the being-written mark, VAT modes, display formats and the whole-number copy.
#include <QString>
#include <QVariant>

namespace vimbo::db {
class Connection;
class Dataset;
}  // namespace vimbo::db

namespace vimbo {

// Slip kinds: JUNPU_GUBUN with its text JUNPU_GUBUN_S.
namespace JunPu_GuBun_Code {
constexpr int Income = 1;                      // "수 입"
constexpr int Expense = 2;                     // "지 출"
constexpr int Collection = 3;                  // "수 금"
constexpr int Payment = 4;                     // "지 불"
constexpr int Sale = 5;                        // "판 매"
constexpr int Purchase = 6;                    // "구 매"
constexpr int Memo = 7;                        // "메 모"
constexpr int AfterSales = 8;                  // "A/S"
constexpr int Quotation = 9;                   // "견적서"
constexpr int PurchaseOrder = 10;              // "발주서"
constexpr int Bill = 11;                       // "청구서"
constexpr int DeliveryNote = 12;               // "납품서"
constexpr int WorkInstruction = 13;            // "지시서"
constexpr int Request = 14;                    // "의뢰서"
constexpr int Statement = 15;                  // "내역서"; also the processing slip "가 공"
constexpr int SalesTaxInvoice = 16;            // "매출세금"
constexpr int PurchaseTaxInvoice = 17;         // "매입세금"
constexpr int SalesElectronicInvoice = 18;     // "매출전자"
constexpr int PurchaseElectronicInvoice = 19;  // "매입전자"
constexpr int OutPallet = 21;                  // "출고파렛"
constexpr int InPallet = 22;                   // "입고파렛"
constexpr int InOutPallet = 23;                // "입출파렛"
constexpr int CertifiedLetter = 100;           // "내용증명"
constexpr int OfficialLetter = 20000;          // "공문서"

// The stored text of a kind, inner blanks kept ("판 매"); empty for an unknown number.
QString text(int kind);
// The kind of a stored text, 0 when unknown. "가 공" is 15 and "견적2" is 9.
int fromText(const QString& text);

// Texts of kind 15 and 9 that tell two slips of one number apart.
inline const QString ProcessingText = QStringLiteral("가 공");
inline const QString InteriorQuotationText = QStringLiteral("견적2");
}  // namespace JunPu_GuBun_Code

// Line kinds: SAEBU_GIBUN_NAME, the way the goods move.
namespace SaeBu_GiBun {
inline const QString Sold = QStringLiteral("매출");
inline const QString ReturnedIn = QStringLiteral("반입");
inline const QString Purchased = QStringLiteral("매입");
inline const QString ReturnedOut = QStringLiteral("반출");
inline const QString Processed = QStringLiteral("가공");
inline const QString ProcessedIn = QStringLiteral("가입");
}  // namespace SaeBu_GiBun

// VAT modes on slips (TOPGITAS3) and customers (JAMGO_1).
namespace VAT_GuBun_Code {
inline const QString TaxFree = QStringLiteral("면세");
inline const QString Added = QStringLiteral("세별도");
inline const QString Included = QStringLiteral("세포함");
inline const QString ZeroRated = QStringLiteral("영세");
}  // namespace VAT_GuBun_Code

// PANMAENAME of a header whose entry window has not named it yet; lists and
// totals leave such rows out.
inline const QString Slip_Writing_Mark = QStringLiteral("전표작성중..");

// The one condition by which a list or total of slip headers leaves out a
// header still being written, on the header under alias (a table's alias, or
// its name). A header without a name (a memo) is listed. A saved line names
// its slip, so a slip with lines never carries the mark.
QString listedSlipSql(const QString& alias);

// The statement-printed mark T32LOGI: "1" from a preview print, "Yes" from the
// sales editor's direct print, "Ok" from older data.
bool statementPrinted(const QVariant& mark);

// Audit texts of DATA_EDIT_GUBUN.
inline const QString EditInserted = QStringLiteral("입력");
inline const QString EditChanged = QStringLiteral("수정");

// A value copied "as a whole number": the nearest integer, halves to even
// (1000.5 gives 1000, 1001.5 gives 1002).
double wholeNumber(double value);

// A purchase header's empty VAT corrections (MI_VAT_OC, MI_GONG_OC) become 0,
// written by key without audit stamps in a transaction of its own. True when
// the row changed.
bool fillEmptyPurchaseCorrections(db::Connection& conn, int slipKey);

// Pallet keeping, an installation switch (INSTALL_PALLETS "1"): storing a slip
// header derives its net pallet movement TOP_N_3 from the pallets taken back
// (TOP_N_1) and delivered (TOP_N_2), and the balance walks add it up in
// TOP_N_PALLET.
bool palletKeeping();
struct PalletCounts {
    double in = 0;   // TOP_N_1
    double out = 0;  // TOP_N_2
    double net = 0;  // TOP_N_3
};
// out - in when either is not 0; otherwise all three 0 (also for empty values).
PalletCounts palletCounts(double in, double out);

// Display formats of the header and line datasets.
void applySlipHeaderFormats(db::Dataset& ds);
void applySlipLineFormats(db::Dataset& ds);

}  // namespace vimbo
