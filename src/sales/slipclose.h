#pragma once
// The commit of a sales slip when its editor closes: the last header and
// customer edits, the slip totals and the customer's running receivable, in
// one transaction; a slip left without lines is deleted and the receivable
// walked all the same.
//
//   TPanMae_IN_Form::FormCloseQuery -> closeSaleSlip
//   TMaeIB_IN_Form::FormCloseQuery  -> closeSaleSlip (family Purchase)
//   TGeun_IN_Form::FormCloseQuery   -> closeSaleSlip (family Quotation)
//   TPanMae_IN_Form::RzBitBtn10Click -> vatSwitchDue, switchToVatAdded
//   TMaeIB_IN_Form::RzBitBtn10Click  -> vatSwitchDue, switchToVatAdded (family Purchase)
//   SlipEditorBase::RzComboBox1Click -> changeVatMode (each editor's family)
//   SlipEditorBase::RzBitBtn16Click  -> changeVatMode ("면세" after the settings)
//   TPanMae_IN_Form::RzBitBtn13Click -> releaseInvoiceMark
//   SlipEditorBase::RzBitBtn21Click  -> computeSlipTotals (without the main window)
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/money/saletotals.h"
#include "sales/slipfamily.h"

namespace vimbo::sales {

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

struct SlipClose {
    SlipFamily family = SlipFamily::Sale;  // whose totals run
    int headerKey = 0;
    int customerKey = 0;
    // The editor's unposted edits, written with the audit stamp of a change.
    std::optional<ColumnValues> headerEdits;
    std::optional<ColumnValues> customerEdits;
    // What the slip was while its editor had it open, before this close: the
    // date and customer it was loaded with and any posted since (a button
    // that posts the header first). The walk starts at the earliest of these
    // dates, where the slip is stored and where it is now; a customer the
    // slip left is walked as well. An invalid date walks whole.
    std::vector<QDateTime> earlierDates;
    std::vector<int> earlierCustomers;
    // Each edited column as the editor read it. The close is refused (a
    // db::ChangedSinceReadError, nothing written) when another PC changed
    // one of them since, waited or not.
    ColumnValues headerAsRead;
    ColumnValues customerAsRead;
};

struct SlipCloseResult {
    bool slipGone = false;  // another PC deleted it: nothing of the slip written
    // With slipGone, the customer's edits: written, or refused with this text
    // (another PC changed one of them since, or deleted the customer).
    bool customerSaved = false;
    QString customerRefusal;
    bool deleted = false;   // it had no lines
    int lines = 0;
    int firstProduct = 0;   // the product of the first line
};

SlipCloseResult closeSaleSlip(db::Connection& conn, const SlipClose& close);
// The same inside the caller's transaction: no commit, no retry.
SlipCloseResult closeSaleSlip(db::Connection& conn, db::Transaction& tr, const SlipClose& close);

// The family's totals of a slip (money::computeSaleTotals and its twins),
// from the header as stored, in a transaction of their own.
money::TotalsResult computeSlipTotals(db::Connection& conn, int headerKey, SlipFamily family);

// An invoiced slip saves only its memo (GITANAME2); false when it is gone.
// Refused when another PC changed the memo from memoAsRead, waited or not.
bool saveSlipMemo(db::Connection& conn, int headerKey, const QVariant& memo,
                  const std::optional<QVariant>& memoAsRead = std::nullopt);

// A tax invoice carries VAT: before it, a slip without VAT of a business
// that issues tax invoices (P_SAUPJA_GUBUN12 "1") turns "세별도". The sales
// editor asks first and only for a "면세" slip (an empty or unknown mode
// counts as "면세"); the purchase editor switches any slip without VAT.
bool vatSwitchDue(db::Connection& conn, int headerKey, SlipFamily family);
// The switch: TOPGITAS3 "세별도" stamped as a change and the slip's totals,
// in one transaction under the slip's row lock. Nothing is written when the
// slip is gone or no longer due (another PC changed it meanwhile).
struct VatSwitch {
    bool slipGone = false;
    std::optional<money::TotalsResult> totals;  // set when switched
};
VatSwitch switchToVatAdded(db::Connection& conn, int headerKey, SlipFamily family);

// The editor's VAT mode chosen: TOPGITAS3 stamped as a change, the slip's
// totals (from the header as stored with the mode) and its customer's running
// receivable, in one transaction (the customer's row, then the slip's).
// Nothing is written when the slip is gone or already holds the mode; refused
// when another PC changed the mode from modeAsRead, waited or not.
struct VatModeChange {
    bool slipGone = false;
    std::optional<money::TotalsResult> totals;  // set when changed
};
VatModeChange changeVatMode(db::Connection& conn, int headerKey, SlipFamily family,
                            const QString& mode,
                            const std::optional<QVariant>& modeAsRead = std::nullopt);
// The VAT mode the slip holds as committed, read without a lock or a wait
// (what the editor's box shows after a change that did not go through);
// nullopt when the slip is gone.
std::optional<QString> storedVatMode(db::Connection& conn, int headerKey);

// Releases a slip from its paper invoice ("발행취소"): SAEGUM_PRINT "False"
// and no serial number, stamped as a change. The invoice row and its history
// stay; the slip is free to change and out of later consolidated invoices.
// A slip an electronic invoice holds is refused (an Error pointing to the
// management window's take-back). False when the slip is gone.
inline const QString kReleasedMark = QStringLiteral("False");
bool releaseInvoiceMark(db::Connection& conn, int headerKey);

}  // namespace vimbo::sales
