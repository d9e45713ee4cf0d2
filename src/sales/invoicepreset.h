#pragma once
// The tax-invoice preset of the sales editor's "세금 계산 인쇄": what the paper
// or electronic invoice window shows for a sale slip, taken from the slip
// header, its customer and the company's settings. The editor only hands it
// on; the invoice window reads it.
//
//   TPanMae_IN_Form::RzBitBtn10Click -> invoicePreset
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/slips/invoicemarks.h"

namespace vimbo::db {
class Connection;
}

namespace vimbo::sales {

struct InvoicePreset {
    int slipKey = 0;
    bool electronic = false;    // JJ_YESNO "1": TPanMae_Out_SaeGum_JJ_Form, else the paper form
    bool consolidated = false;  // the editor shows the slip locked by an invoice: locked fields
    // The buyer (the slip's customer) as the electronic form shows it.
    QString saupno, branchNo, name, ceo, uptae, jongmuk, addr1, addr2, email, tel, contact;
    // The slip's amounts.
    QDate date;
    QString item, spec;
    QVariant quantity, unitPrice;  // as stored (empty stays empty)
    double supply = 0, vat = 0, total = 0;
    // The slip's own remarks, else the company's SYS_GITA_1 and SYS_GITA_2.
    QString remark1, remark2;
    QString receipt;       // HAISA_SANGHO_NAME as stored
    int receiptItem = 0;   // 0 "청구" (or empty), 1 "영수", 2 "****" (paper only), -1 other
    int vatKind = 0;       // the title: 0 tax, 1 "면세", 2 "영세" (TOPGITAS3)
    QString serial;        // TOP_SG_SERIALNUM: set, the invoice was sent; only a resend is left
    QDate serialDate;      // the sent invoice's date (작성일자), as its serial's row keeps it
    bool ownMark = false;  // SAEGUM_PRINT "1": the slip is itself an invoice
    QString sendState;     // TOP_SG_SEND_STATE: "SENDING" or "CHECK", the send is not settled
    bool sendUnderWay = false;  // "SENDING" and claimed within the stale time (sendUnderWay)
    // The consolidated invoice that covers the slip: its date, serial and kind
    // (JUNPU_GUBUN); coveringKey 0 when none does.
    int coveringKey = 0;
    QDate coveringDate;
    QString coveringSerial;
    int coveringKind = 0;
    // The slip as the preset was read: the issue checks it again.
    SlipIdentity identity;
};

// The preset of slip `slipKey`; nothing when the slip is gone.
std::optional<InvoicePreset> invoicePreset(db::Connection& conn, int slipKey, bool consolidated);

}  // namespace vimbo::sales
