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

void refuseUnsettledSend(const QVariant& state) {
    if (sendUnsettled(state)) throw Error("send unsettled", kUnsettledSendRefusal);
}

}  // namespace vimbo
