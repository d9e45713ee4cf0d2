#pragma once
// The lock notice of a slip an invoice holds, as the sales and purchase
// editors show it in their panel: which invoice (kind, date, serial, a send
// not settled) and the window that takes it back.
//
//   the customer window's dispatcher, opening a sale or purchase slip,
//   TPanMae_IN_Form::lockForIssuedInvoice (after an issue)   -> invoiceLockNotice
//   TPanMae_IN_Form::RzBitBtn13Click ("발행취소"), before its question
//                                                            -> paperReleaseRefusal
#include <QString>
#include <QStringList>
#include <optional>

#include "core/slips/invoicemarks.h"

namespace vimbo::db {
class Connection;
}

namespace vimbo {

// The three lines of the panel for the hold; saleEditor: the editor has
// "발행취소", which frees a slip from a paper invoice.
QStringList invoiceLockNoticeOf(const InvoiceHold& hold, bool saleEditor);
// The same for the slip as stored; empty when no invoice holds it.
QStringList invoiceLockNotice(db::Connection& conn, int slipKey, bool saleEditor);

// Why "발행취소" or "세금일괄발행 취소" cannot free the slip, read before
// anything is asked: an electronic invoice holds it (only its take-back in
// the management window frees it), a consolidated invoice covers it (taken
// back whole by 세금계산관리's delete), or its send is not settled. Nothing
// when the cancel may go on.
std::optional<QString> paperReleaseRefusal(db::Connection& conn, int slipKey);

}  // namespace vimbo
