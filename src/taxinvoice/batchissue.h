#pragma once
// Month-end batch issue: one invoice per customer (paper) or head office
// (electronic) and VAT mode over the slips of a period.
//
//   TMain_SaeGum_Print_Form::RzBitBtn64Click ("확인"),
//   TMain_SaeGum_Print_JJ_Form::RzBitBtn64Click           -> buildBatchList
//   TMain_SaeGum_Print_Form::RzBitBtn1Click ("인쇄 저장")  -> checkBatchPrint,
//       savePaperBatchRow (RzBitBtn5Click, RzBitBtn4_4Click), paperBatchPrintRow
//   TMain_SaeGum_Print_JJ_Form::RzBitBtn10Click ("전자계산발행") -> checkOwnAccount,
//       checkBatchSend,
//       agentSelfUpdate, sendBatchRow (RzBitBtn4_4Click inside its recording)
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "taxinvoice/electronicinvoice.h"

namespace vimbo::db {
class Connection;
}

namespace vimbo::taxinvoice {

// ComboBox1 "[ 집계설정 ]".
QStringList batchModeTexts();
inline const QString kBatchItem = QStringLiteral("물품 일괄 외.");

struct BatchRequest {
    QDate from, to;   // both included
    QDate issueDate;  // the already-issued test and the invoices' date
    int mode = 0;     // batchModeTexts(); out of range counts as 0
    bool excludeIssued = true;  // P_CB "발행한 거래처제외."
    QString name;               // exact customer name; empty: every customer
    QString category;           // empty or "전체자료": every category
    bool electronic = false;    // grouped by head office, mode 1 VAT rounded
};

// One row of SaeGum_P_LIST_kbmMemTable1.
struct BatchRow {
    bool ticked = false;  // Sel_PRINT7
    QString vatMode;      // TopGitaS3
    int customerKey = 0;
    QString name, category, tel1, tel2;
    double receivable = 0;
    QString saupno, saupname, uptae, jongmuk, gita1, jumin, addr1, addr2, email, salesperson;
    double supply = 0, vat = 0, total = 0;
    bool vatEmpty = false;  // the summed VAT was NULL
    QString item;           // TOP_NAME
    QString branchNo;       // SAEGUM_BU_NO (electronic)
    QString slipNumber;     // PANMAE_TOP_JUNPU_NAME of the invoice, after the save
    // The group's slips the list summed, with what it read of them: the save
    // and the send select them again by the list's conditions and compare.
    // Not a column of the list table.
    std::vector<SummedSlip> slips;
};

struct BatchList {
    std::vector<BatchRow> rows;
    int groups = 0;  // "검색수": every group of the query, passed-over ones too
    double supply = 0, vat = 0, total = 0;
};
// Read in one snapshot, after every customer with something due is walked
// (each row shows its customer's receivable).
BatchList buildBatchList(db::Connection& conn, const BatchRequest& request);

// The columns of a row as the list table names them, and back.
QVariantMap batchRowValues(const BatchRow& row);
BatchRow batchRowFrom(const QVariantMap& values);

// The refusals of "인쇄 저장" in order (message, caption); empty when none.
struct BatchRefusal {
    QString message, caption;
};
std::optional<BatchRefusal> checkBatchPrint(bool listHasGroups, const QString& issueDateText,
                                            const std::vector<BatchRow>& rows);

// The refusals of "전자계산발행" after the account checks, before the agent
// is asked anything, in order: an empty list, no issue date, no row ticked.
std::optional<BatchRefusal> checkBatchSend(const QString& issueDateText,
                                           const std::vector<BatchRow>& rows);

struct BatchSaved {
    QString refusal;  // not empty: nothing written (another invoice covers the group's slips)
    // Nothing written: the question (caption kEarlierCaption) over the earlier
    // electronic invoices that named the group's slips; saved again confirmed.
    QString askFirst;
    int key = 0;
    QString slipNumber;
    int marked = 0;
    bool reissued = false;  // an earlier invoice of this group was written over
};
// The row's supply, VAT and total (electronic: supply plus VAT, as the
// invoice stores it) within the amount range; the refusal of the first that
// is not, empty when all are. Both batch saves check it before their claim.
std::optional<QString> batchRowOutOfRange(const BatchRow& row, bool electronic);

// One ticked row in one transaction, the customer row held first: the
// group's invoice of the issue date (the kind-16 row with the same three
// amounts) written over, or, when the slips the row listed (locked by key
// first, so that another PC's save in flight is waited for) are still the
// group's slips with the amounts the list read and no other invoice holds
// one of them, a new one; exactly those slips marked, the receivable walked. claim: 0 "청구",
// 1 "영수", 2 "*****" (stored "없음"). A row beyond the amount range is
// refused before anything is written. A new invoice over slips an accepted or
// pending electronic invoice named asks first (askFirst), unless
// confirmedEarlier.
BatchSaved savePaperBatchRow(db::Connection& conn, const BatchRequest& request, const BatchRow& row,
                             int claim, bool confirmedEarlier = false);

// The print row of kbmMemTable3 for a saved row.
QVariantMap paperBatchPrintRow(const BatchRequest& request, const BatchRow& row, int claim,
                               const QString& invoiceKind);

// The serial of a batch invoice: "V_D" + the server time + "_" + the key.
QString batchSerial(const QDateTime& serverTime, int key);
// The TaxInvoice document of a batch row.
InvoiceDocument batchDocument(const BatchRow& row, const QString& serial,
                              const QDate& issueDate, bool receipt, const Supplier& supplier);

struct BatchSend {
    enum class Status {
        Accepted,     // recorded; the row leaves the list
        Refused,      // message shown, the row stays (nothing claimed, or the claim undone)
        NotAccepted,  // its result block collected, the row stays
        Stopped,      // set-up or initialisation refused: the whole send ends
        Unsettled,    // no or an unclear answer: "전송확인 필요", the row is not sent again
        AskFirst,     // slips of the row were issued before and taken back: nothing
                      // claimed; ask (message, caption), then send again confirmed
    };
    Status status = Status::Refused;
    QString message, caption;
    QString serial;
    int key = 0;
    QStringList report;
    // Unsettled because the database went after the claim: nothing more can
    // be read or written; message tells what stands.
    bool recordLost = false;
};
// One ticked row: claimed (the slips the row listed locked by key, the
// head-office group read again and compared with them, refused when another
// invoice holds one or the group moved; the invoice written "SENDING" with
// the marks of exactly the compared slips), sent on the agent's thread within
// the ceiling, and the answer recorded (issueclaim.h). A row beyond the
// amount range is refused before anything is claimed; one whose slips were
// issued electronically before and taken back asks first, unless
// confirmedEarlier.
BatchSend sendBatchRow(db::Connection& conn, const Account& account, const BatchRequest& request,
                       const BatchRow& row, bool receipt, const platform::AgentWaiter& wait,
                       QDeadlineTimer deadline = QDeadlineTimer(platform::kAgentCeilingMs),
                       bool confirmedEarlier = false);

// What "전자계산발행" says of a press: the invoices issued (0: nothing to
// say), the ones the service refused (before their result window: none of
// them was issued, their slips may be issued again), and, for an agent that
// did not answer before the first send, that nothing was sent.
QString batchIssuedMessage(int issued);
inline const QString kBatchIssuedCaption = QStringLiteral("전송완료");
QString batchRefusedMessage(int refused);
QString batchNothingSentNote();

}  // namespace vimbo::taxinvoice
