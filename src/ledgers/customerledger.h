#pragma once
// The customer ledger: for one customer and period, every line of every sale
// and purchase slip, every collection and payment, the balance carried over
// and each slip's totals, money and running receivable, in date order. It
// reads only: the balances of the layouts that list every kind are the ones
// the balance walk stored on the slips.
//
//   TPanMae_GibGae_Form::RzBitBtn7Click -> buildLedger
//   TMain_JibGae_GoGaek_New_Form::Button3Click -> buildLedger (a slip list's
//                                                 slips, Style::TotalsPrint)
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/db/fbconnection.h"

namespace vimbo::ledgers::ledger {

// Layouts of the layout list cb_GR.
enum Layout { SaeRo = 0, GaRo = 1, BiGo1 = 2, BiGo2 = 3, BiGoA = 4 };
inline const QStringList kLayoutNames = {QStringLiteral("세로"), QStringLiteral("가로"),
                                         QStringLiteral("매출비고1"), QStringLiteral("매출비고2"),
                                         QStringLiteral("매출비고a")};
// The template file of a layout.
QString templateFor(int layout);
// Layouts that list only sales and collections and count their own total.
inline bool salesOnly(int layout) { return layout == BiGo1 || layout == BiGo2; }

// Row texts.
inline const QString kCarryOverText = QStringLiteral("이월");
inline const QString kSummaryText = QStringLiteral("*-합계-*1211");
inline const QString kServerFault = QStringLiteral("[서버장애] 자료 접근에 문제가 있습니다...");

// Columns of the ledger table ILIL_Table1, in order.
enum Column {
    TOP_Date, TOP_GuBun, Sae_JaePum, Sae_DanWi, SuRang, DanGa, Gong_PAY, VAT_PAY, Hap,
    Top_Nu_Pay, TOP_GITAN3, Top_DC_PAY, Sae_bigo, Sae_Color, SB_Hap, Sae_JP_GG,
    PANMAE_SURANG_2, Sum_Gong, Sum_VAT, Sum_HAP, Sae_GuGek, Top_Gong, Top_Vat, Top_Hap,
    Top_SuGumPay, Top_MAEIB_MISU_PAY, Top_JUPU_GUBUN, Top_NO, S_Count, S_Count_1,
    Top_GitaName2, kColumnCount
};
std::vector<db::ColumnInfo> ledgerColumns();
// The declared size in characters of a text column (0 for the others).
int ledgerTextSize(int column);
// Display labels of the ledger table (field, label).
const std::vector<std::pair<QString, QString>>& ledgerLabels();

// Report aliases (field, alias) of the four report datasets of the window.
const std::vector<std::pair<QString, QString>>& ledgerAliases();      // 집계_업체상세내역_제출
const std::vector<std::pair<QString, QString>>& periodSumAliases();   // 집계_업체별_그룹내역
const std::vector<std::pair<QString, QString>>& slipListAliases();    // 집계_업체별_그룹거래
const std::vector<std::pair<QString, QString>>& customerAliases();    // 거래처정보

// The select lists a caller's own slip selection reads: slipColumns() over
// PANMAETOP PT, lineColumns() over PANMAE PS.
QString slipColumns();
QString lineColumns();

// Slips another window lists, in place of the period's kinds 3 to 6 of the
// customer: a select of slipColumns() and one of lineColumns() joined to the
// same slips, each with its positional parameters.
struct SlipSource {
    QString slips;
    db::Params slipParams;
    QString lines;
    db::Params lineParams;
};

// How rows are made. Statement: the statement window's layouts. TotalsPrint:
// the totals window's print, which carries over the first slip's previous
// balance, keeps line amounts whole (no VAT split), puts the slip's totals on
// its last line and truncates balances to whole won.
enum class Style { Statement, TotalsPrint };

struct LedgerRequest {
    int customerKey = 0;
    QDate from, to;
    int layout = SaeRo;  // SaeRo: item texts of 30 bytes; GaRo: name and whole size
    QString gita13;      // P_GITA_13; empty reads the setting
    std::optional<SlipSource> source;
    Style style = Style::Statement;
};

// The period totals of the hidden value holders.
struct LedgerTotals {
    double quantity = 0;  // ce_SR
    double supply = 0;    // ce_1
    double vat = 0;       // ce_2
    double total = 0;     // ce_3
    bool settled = false; // ce_33_SB set (sales-only layouts)
    double settledTotal = 0;
};

struct LedgerRun {
    std::vector<db::Row> rows;  // ILIL_Table1, sorted
    db::QueryResult sums;       // JibGae_Query1_1
    db::QueryResult slips;      // JibGae_Query1_2
    db::QueryResult lines;      // the slips' lines, slip by slip (JibGae_Query1_4's rows)
    LedgerTotals totals;
    bool carriedOver = false;
};

// The carry-over look-up failed: the run stops with kServerFault and the cause.
class LedgerError : public Error {
  public:
    using Error::Error;
};

// Reads everything in one read-only snapshot, so the carry-over, the rows and
// the sums come from one state of the database. Writes nothing.
LedgerRun buildLedger(db::Connection& conn, const LedgerRequest& request);

}  // namespace vimbo::ledgers::ledger
