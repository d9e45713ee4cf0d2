#pragma once
// A sale slip issued as its own paper tax invoice from the sales editor
// (TPanMae_Out_SaeGum_Form): the slip is marked as invoiced (SAEGUM_PRINT "1",
// kind 16, the claim mark) and prints from its stored header and customer.
//
//   TPanMae_Out_SaeGum_Form::RzBitBtn1Click ("인쇄 저장"), RzBitBtn4Click
//   ("저장만함") -> markSlipAsPaperInvoice; RzBitBtn1Click, RzBitBtn2Click
//   ("인쇄만함") -> slipInvoicePrint
#include <QString>
#include <QVariantMap>
#include <optional>

namespace vimbo::db {
class Connection;
}

namespace vimbo::taxinvoice {

struct SlipMark {
    bool marked = false;
    QString refusal, caption;  // why not: the slip is gone, covered or sent electronically
    // Not marked: refusal is the question (caption kEarlierCaption) over the
    // earlier electronic invoices that named the slip; marked again confirmed.
    bool askFirst = false;
};
// Writes the three columns by key, stamped as a post of the slip list, in one
// transaction of its own, the slip's customer held first. A slip printed as
// its paper invoice before is marked again; one that another invoice covers,
// or that carries an electronic invoice's serial, is refused. A slip an
// accepted or pending electronic invoice named asks first, unless
// confirmedEarlier.
SlipMark markSlipAsPaperInvoice(db::Connection& conn, int slipKey, int claim,
                                bool confirmedEarlier = false);

struct SlipInvoicePrint {
    QString templateFile;
    QVariantMap row;  // for fillInvoicePrint
};
// The print of the slip as stored; nullopt when it is gone. invoiceKind is
// P_SaUpJa_GuBun12.
std::optional<SlipInvoicePrint> slipInvoicePrint(db::Connection& conn, int slipKey, bool formPaper,
                                                 bool printDate, int claim,
                                                 const QString& invoiceKind);

}  // namespace vimbo::taxinvoice
