#pragma once
// Period statements of one customer, on the data module's print tables: the
// combined statement (every line of the period's slips on one statement),
// the slip list with the stored running balances, and the money view of the
// sales and collections paid in cash, by card or to the bank. They read only.
//
//   TPanMae_GibGae_Form::Button1Click    -> buildCombined, putStatement
//   TPanMae_GibGae_Form::Button2Click    -> buildSlipList, putStatement
//   TPanMae_GibGae_Form::RzBitBtn10Click -> buildMoneyView
#include <QDate>
#include <QString>
#include <array>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo {
class TDM1;
}

namespace vimbo::ledgers::statements {

inline const QString kCombinedTemplate = QStringLiteral("nR_거래일괄A4_111.fr3");
inline const QString kSlipListTemplate = QStringLiteral("R_JGIG_A4_2a.fr3");
inline const QString kMoneyTemplate = QStringLiteral("nR_WJ_Pay1.fr3");
inline const QString kNoSales = QStringLiteral("[ 자료없음 ] 기간내의 판매(매출) 자료가 없습니다...");
inline const QString kNoSlips = QStringLiteral("[ 자료없음 ] 기간내의 거래내역 자료가 없습니다...");
inline const QString kNoDataTitle = QStringLiteral("자료없음");
inline const QString kClosingLine = QStringLiteral("=== 이하 여백 ===");

struct Period {
    int customerKey = 0;
    QDate from, to;
};

// Slip kinds of the combined statement (List_RzComboBox1).
enum Kinds { SalesAndPurchases = 0, SalesOnly = 1, PurchasesOnly = 2 };
// VAT handling (RzComboBox1).
enum Vat { TaxFree = 0, Added = 1, Included = 2 };

struct CombinedRequest {
    Period period;
    int kinds = SalesAndPurchases;
    int vat = TaxFree;
    bool receivable = false;  // RzDBCheckBox1
    QString gita13;           // P_GITA_13; empty reads the setting
};

// The two print tables' rows (kbmMemTable1 one header, kbmMemTable2 the lines).
struct Statement {
    bool empty = true;  // no slip in the period: nothing to print
    db::Row header;
    std::vector<db::Row> lines;
    QString title;  // the preview's document title
    double total = 0, supply = 0, vat = 0;
};

Statement buildCombined(db::Connection& conn, const CombinedRequest& request);
Statement buildSlipList(db::Connection& conn, const Period& period);

// Empties the print tables and puts the statement into them.
void putStatement(TDM1& dm, const Statement& statement);

// The money view: one kbmMemTable1 row per slip, padded to 30 rows, and the
// period's sums.
struct MoneyView {
    bool empty = true;
    std::vector<db::Row> rows;
    double total = 0;    // ce_1: the slips' totals
    double vat = 0;      // ce_2
    double supply = 0;   // ce_3
    double collected = 0;  // ce_33_SB
    std::array<double, 4> money{};  // RzNumericEdit1..4: cash, card, bank, discount
};
MoneyView buildMoneyView(db::Connection& conn, const Period& period);
// Empties the print tables and puts the money view's rows into kbmMemTable1.
void putMoneyView(TDM1& dm, const MoneyView& view);

// Rows a statement page holds.
inline constexpr int kPageRows = 30;

}  // namespace vimbo::ledgers::statements
