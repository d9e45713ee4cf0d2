#pragma once
// Tax-invoice management: the lists of issued invoices of a period and their
// totals, the search, the take-back of an invoice, the VAT clean-up and the
// half-year tax-office summary.
//
//   TMain_SaeGum_Form::RzBitBtn64Click ("확인")        -> paperInvoiceList, invoiceTotals
//   TSaeGum_Search_Form::RzBitBtn1Click ("조건검색")   -> searchPaperInvoices, invoiceTotals
//   TMain_SaeGum_JJ_Form::BitBtn1Click (detail lists)  -> detailList, invoiceTotals
//   TMain_SaeGum_JJ_Form::BitBtn2Click (submission)    -> submissionList, submissionTotals
//   TMain_SaeGum_JJ_Form::suiButton7Click              -> customerSearchSelect
//   TMain_SaeGum_Form::RzBitBtn67Click, TMain_SaeGum_JJ_Form::btDeleteClick,
//   RzBitBtn3Click, RzBitBtn9Click (Invoice_Row_Delete) -> takeBackRefusal, takeBackInvoice
//   bt_VAT_JungLiClick (both windows)                   -> cleanUpExemptVat
//   TMain_SaeGum_Form::SaeGum_PrintClick (303-306)      -> halfYearSummary
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/slips/releasedrecord.h"
#include "taxinvoice/selecttext.h"

namespace vimbo {
class TDM1;
}

namespace vimbo::taxinvoice {

// The figures of a totals strip.
struct InvoiceTotals {
    int count = 0;
    double salesSupply = 0, salesVat = 0, salesTotal = 0;
    double purchaseSupply = 0, purchaseVat = 0, purchaseTotal = 0;
    InvoiceTotals& operator+=(const InvoiceTotals& o);
};
// Sums a list: a row whose kind column read as text is one of salesKinds
// counts as sales, every other row as purchases. Supply, VAT and total are
// read from the given columns.
InvoiceTotals invoiceTotals(const db::QueryResult& list, const QString& kindColumn,
                            const QStringList& salesKinds,
                            const QStringList& amountColumns = {QStringLiteral("TOPGITAN2"),
                                                                QStringLiteral("TOPGITAN1"),
                                                                QStringLiteral("PANMAEPAY")});
// The submission page's strip over submissionList: a group of the sales
// kinds 16 and 18 (SAEGUM_CODE_GUBUN read as text) counts as sales, the rest
// as purchases; supply, VAT and total are its SUM, SUM1 and SUM2.
InvoiceTotals submissionTotals(const db::QueryResult& list);
// " #,0" and blanks, as the strips write money; the count with " 건".
QString stripMoney(double value, int blanks);
QString stripCount(int count);

// The paper window's list: kinds 16 and 17 issued, no serial (NULL or empty),
// both ends included.
db::QueryResult paperInvoiceList(db::Connection& conn, const QDate& from, const QDate& to);

// The search dialog's criteria; item is RadioGroup1's index.
struct InvoiceSearch {
    QDate from, to;  // an invalid date: no bound on that side
    QString name, number;
    int item = 0;
};
// With no start date, name or number every issued paper invoice of the item.
db::QueryResult searchPaperInvoices(db::Connection& conn, const InvoiceSearch& s);

// The electronic window's filters.
struct ListFilter {
    QDate from, to;
    int kind = 0;  // RadioGroup1: 0 전체, 1 매출, 2 매입
    int tax = 0;   // rgSelect: 0 전체, 1 과세, 2 면세
    QString name;  // exact, as typed; empty: every customer
};
enum class DetailPage { Electronic, Card, Paper };
// The rows carry one more column, kSendStateColumn: where an electronic
// sales invoice's send stands (sendStateText, issueclaim.h).
db::QueryResult detailList(db::Connection& conn, const ListFilter& f, DetailPage page);
inline const QString kSendStateColumn = QStringLiteral("SEND_STATE_S");
// One row per kind text, invoice kind and customer: SUM (supply), COUNT,
// SUM1 (VAT), SUM2 (total).
db::QueryResult submissionList(db::Connection& conn, const ListFilter& f);
// The electronic window's customer search on Go_Query1.
SelectText customerSearchSelect(const QString& typed);

// Which delete button takes the row back: the not-issued value it writes and
// the columns it clears.
enum class TakeBackButton {
    PaperWindow,     // RzBitBtn67: "0", SAEGUM_CODE_GUBUN cleared
    ElectronicPage,  // btDelete: "0", also the claim mark, title and serial cleared
    CardPage,        // RzBitBtn3: as btDelete
    PaperPage,       // RzBitBtn9: "False", as btDelete
};
// The right to take the row back (the row as stored); empty when allowed.
// kNoRows when the row is gone; kUnsettledTakeBack (kSendingTakeBack while
// under way) for an electronic invoice whose send is not settled.
QString takeBackRefusal(db::Connection& conn, int key);
// The confirmation: kTakeBackQuestion, and for an electronic invoice sent
// under a serial, that the service keeps it.
QString takeBackQuestion(db::Connection& conn, int key);
struct TakeBackResult {
    bool done = false;     // false: the row is gone or the right is missing
    bool deleted = false;  // a paper invoice row deleted (else unmarked)
    int freed = 0;         // slips freed from it
    // Of those (or the slip itself), the ones gone back to the accepted
    // invoice that names them.
    std::vector<slips::ReturningSlip> returned;
    QString refusal;
};
// Steps 4-5 of the take-back in one transaction: only the named columns, by key.
TakeBackResult takeBackInvoice(db::Connection& conn, int key, TakeBackButton button);

inline const QString kNoRowsMessage =
    QStringLiteral("[ 자료없음 ] 자료가 없는 상태에서는 삭제할수 없습니다..");
inline const QString kNoRowsTitle = QStringLiteral("자료없음");
inline const QString kTakeBackQuestion =
    QStringLiteral("[삭제] 발행한 세금계산서를 내역을 삭제하시겠습니까?");
inline const QString kTakeBackTitle = QStringLiteral("삭제확인");
inline const QString kUnsettledTakeBack = QStringLiteral(
    "[ 삭제불가 ] 전송 결과를 확인하지 못한 전자세금계산서(전송확인 필요)는 삭제할 수 "
    "없습니다.\r먼저 [전송확인]을 하시기 바랍니다.");
// The same for a send still under way ("전송중").
inline const QString kSendingTakeBack = QStringLiteral(
    "[ 삭제불가 ] 지금 전송 중인 전자세금계산서는 삭제할 수 없습니다.\r잠시 후(1분 뒤) "
    "[전송확인]을 하시기 바랍니다.");

// The VAT clean-up: of the given rows, those whose supply and total are the
// same whole number and whose VAT is not 0 get VAT 0, in one transaction.
// Returns how many changed.
int cleanUpExemptVat(db::Connection& conn, const std::vector<int>& keys);
inline const QDate kCleanUpFrom{2013, 1, 1};
inline const QDate kCleanUpTo{2013, 7, 31};

// The half-year summary of the issued paper invoices (kind 16 or 17) the
// paper list shows: marked "1", no serial (NULL or empty).
struct SummaryLine {
    int number = 0;
    bool blank = false;  // a numbered line without a customer
    QString gubun, saupno, name;
    double count = 0, supply = 0, vat = 0;
};
struct SummaryTitle {
    QString period;  // "( 2024  년  1  기  )"
    QString from, to;
    int businessCustomers = 0, residentCustomers = 0;
    double businessCount = 0, businessSupply = 0, businessVat = 0;
    double residentCount = 0, residentSupply = 0, residentVat = 0;
};
struct HalfYearSummary {
    std::vector<SummaryLine> lines;
    SummaryTitle title;
};
// Empty when no invoice of the kind lies in the period. Every line is reduced
// by its customer's card payments of the period.
std::optional<HalfYearSummary> halfYearSummary(db::Connection& conn, const QDate& from,
                                               const QDate& to, bool purchases, bool byNumber);
// SaeGum_kbmMemTable1 (the lines) and SaeGum_kbmMemTable2 (the title row).
void fillSummaryTables(TDM1& dm, const HalfYearSummary& s);
// "사업No" for a well-formed business number (either written form), else "주민No".
bool businessNumber(const QString& saupno);
inline const QString kNothingToPrint =
    QStringLiteral("[ 자료없음 ] 출력하고자 하는 자료가 없습니다..");

}  // namespace vimbo::taxinvoice
