#pragma once
// The customer window's slip search and the small slip commands beside it:
// plain values in, the data module's shared datasets out.
//
//   TMain_GoGaek_Form::N1Click -> cancelBatchInvoiceMarks
//   TMain_GoGaek_Form::RzBitBtn42Click -> firstOfMonth, vatItemForStockMode
//   TMain_GoGaek_Form::RzBitBtn45Click -> findSlips, listCustomers
//   TPanMae_TopList_Form::jumpTo -> listCustomers
#include <QList>
#include <QString>

#include "core/db/dataset.h"
#include "core/dm1.h"

namespace vimbo::customers::hub {

// Opens PanTop_JunPu_Query1 on the slips whose number (byNumber) or key equals
// the trimmed text, with their customers, ordered by customer name. A key that
// is not a whole number finds nothing. Returns the rows found.
int findSlips(TDM1& dm, const QString& typed, bool byNumber);

// Reopens Go_Query1 on the given customers, ordered by name.
void listCustomers(TDM1& dm, const QList<int>& keys);

// The VAT item of the batch-statement window for a customer's JamGo_1: empty or
// "면세" 0, "세별도" 1, "세포함" 2; -1 leaves the window's default.
int vatItemForStockMode(const QString& jamGo);

// "YYYY-MM-01" of a working date "YYYY-MM-DD".
QString firstOfMonth(const QString& workingDate);

// Clears the paper batch-invoice marks of a slip (SAEGUM_PRINT "0", no
// serial, SG_P_EDI_1 and SG_P_PRT_2 0) under its lock; refused for a slip an
// electronic invoice holds. False when the slip is gone.
bool cancelBatchInvoiceMarks(db::Connection& conn, int slipKey);

}  // namespace vimbo::customers::hub
