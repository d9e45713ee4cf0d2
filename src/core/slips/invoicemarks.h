#pragma once
// The tax-invoice marks of a slip header, read one way everywhere: the
// dispatcher's editor lock, the slip delete's refusal, the consolidation's
// choice of slips and the invoice lists.
//
// SAEGUM_PRINT as stored: "0" available (a new header's default), NULL
// covered by a consolidated invoice, "1" the slip is itself an invoice or
// flagged as invoiced, "False" taken back by the sales editor (editable, yet
// not available to a consolidation). SAEGUM_PRINT_INT holds the covering
// invoice's key (0 none); an invoice row holds its own key.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vimbo {

struct InvoiceMarks {
    QVariant print;        // SAEGUM_PRINT
    QVariant coveringKey;  // SAEGUM_PRINT_INT
    QString serial;        // TOP_SG_SERIALNUM

    // Summed by a consolidation and marked by a batch issue: exactly "0".
    bool available() const;
    // NULL or empty: covered by a consolidated invoice.
    bool markEmpty() const;
    // Exactly "1": shown in the invoice lists.
    bool listed() const;
    bool hasSerial() const;
    // Locked in its entry window: a sale or purchase slip when "1", a serial
    // or an empty mark; a collection or payment slip when a serial or an
    // empty mark. Other kinds are never locked.
    bool lockedInEditor(int kind) const;
    // Covered by a consolidated invoice that is another row than slipKey.
    bool coveredByOtherInvoice(int slipKey) const;
};

// The stored SAEGUM_PRINT values.
namespace InvoiceMark {
inline const QString Available = QStringLiteral("0");
inline const QString Invoiced = QStringLiteral("1");
}  // namespace InvoiceMark

// An electronic invoice's send (TOP_SG_SEND_STATE): "SENDING" from the claim
// until the agent's answer is recorded, "CHECK" when none came ("전송확인
// 필요"), "ACCEPTED"; empty for anything never sent under a claim.
namespace SendState {
inline const QString Sending = QStringLiteral("SENDING");
inline const QString Unsettled = QStringLiteral("CHECK");
inline const QString Accepted = QStringLiteral("ACCEPTED");
// On the serial's own row (TOP_SG_SERIAL) only: the claim was released.
inline const QString Released = QStringLiteral("RELEASED");
}  // namespace SendState
// "SENDING" or "CHECK": the service may hold the invoice, so its slip keeps
// every mark until the send is settled.
bool sendUnsettled(const QVariant& state);
// A claim still "SENDING" this long after it was made has lost its sender:
// every send gives up at its 30-second ceiling and records what it knows.
inline constexpr int kStaleClaimSeconds = 60;
// "SENDING", claimed (TOP_SG_SEND_TIME) less than kStaleClaimSeconds before
// serverNow: the send may be under way here or on another PC, and nothing
// asks the service about it yet.
bool sendUnderWay(const QVariant& state, const QVariant& claimedAt, const QDateTime& serverNow);
// What the issues and saves of a slip say when its electronic invoice
// (serial) is claimed and not settled: under way, or "전송확인 필요".
QString unsettledSendMessage(const QString& serial, bool underWay);
// Throws the Korean refusal of a take-back or cancel of such a slip.
void refuseUnsettledSend(const QVariant& state);
inline const QString kUnsettledSendRefusal = QStringLiteral(
    "[ 취소불가 ] 전송 결과를 확인하지 못한 전자세금계산서(전송확인 필요)입니다.\r"
    "전자세금계산관리에서 먼저 [전송확인]을 하시기 바랍니다.");

// Invoice titles (SS_GUBUN_S) in the order of every invoice form's list.
namespace InvoiceTitleText {
inline const QString Tax = QStringLiteral("세 금 계 산 서");
inline const QString Exempt = QStringLiteral("(면세)계 산 서");
inline const QString ZeroRated = QStringLiteral("(영세)계 산 서");
}  // namespace InvoiceTitleText

// Claim marks (HAISA_SANGHO_NAME) in the order of the forms' choice; the
// batch paper issue stores BatchNeither for the third.
namespace ClaimMark {
inline const QString Claim = QStringLiteral("청구");
inline const QString Receipt = QStringLiteral("영수");
inline const QString Neither = QStringLiteral("****");
inline const QString BatchNeither = QStringLiteral("없음");
}  // namespace ClaimMark

}  // namespace vimbo
