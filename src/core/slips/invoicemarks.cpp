#include "core/slips/invoicemarks.h"

#include "core/error.h"

#include "core/slips/slips.h"

namespace vimbo {

namespace {
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
}  // namespace

bool InvoiceMarks::available() const { return text(print) == QLatin1String("0"); }

bool InvoiceMarks::markEmpty() const { return text(print).isEmpty(); }

bool InvoiceMarks::listed() const { return text(print) == QLatin1String("1"); }

bool InvoiceMarks::hasSerial() const { return !serial.trimmed().isEmpty(); }

bool InvoiceMarks::lockedInEditor(int kind) const {
    namespace K = JunPu_GuBun_Code;
    if (kind == K::Sale || kind == K::Purchase) return listed() || hasSerial() || markEmpty();
    if (kind == K::Collection || kind == K::Payment) return hasSerial() || markEmpty();
    return false;
}

bool InvoiceMarks::coveredByOtherInvoice(int slipKey) const {
    return markEmpty() && text(coveringKey) != QString::number(slipKey);
}

bool sendUnsettled(const QVariant& state) {
    const QString s = state.isNull() ? QString() : state.toString().trimmed();
    return s == SendState::Sending || s == SendState::Unsettled;
}

bool sendUnderWay(const QVariant& state, const QVariant& claimedAt, const QDateTime& serverNow) {
    const QDateTime at = claimedAt.toDateTime();
    return text(state).trimmed() == SendState::Sending && at.isValid() &&
           at.secsTo(serverNow) < kStaleClaimSeconds;
}

QString unsettledSendMessage(const QString& serial, bool underWay) {
    if (underWay)
        return QStringLiteral(
                   "[ 전송중 ] 이 전표의 전자세금계산서(일련번호 %1)는 지금 전송 중입니다.\r"
                   "잠시 후(1분 뒤) 전자세금계산관리에서 [전송확인]을 하시기 바랍니다.")
            .arg(serial);
    return QStringLiteral(
               "[ 전송확인 필요 ] 이 전표의 전자세금계산서(일련번호 %1)는 전송 결과를 아직 "
               "확인하지 못했습니다.\r전자세금계산관리에서 [전송확인]을 하시기 바랍니다.")
        .arg(serial);
}

void refuseUnsettledSend(const QVariant& state) {
    if (sendUnsettled(state)) throw Error("send unsettled", kUnsettledSendRefusal);
}

}  // namespace vimbo
