#pragma once
// Preparing the data module's print tables before a print, and the message list.
namespace vimbo {
class TDM1;
}

namespace vimbo::payment {

// kbmMemTable1_Button1Click: closes kbmMemTable1 and kbmMemTable2 and opens them
// again, empty, with their columns.
void resetSlipPrintTables(TDM1& dm);

// SaeGum_Temp_PrintClick: empties kbmMemTable3 when it is open, otherwise gives
// it its columns and opens it empty.
void prepareTaxInvoicePrintTable(TDM1& dm);

// SaeGum_P_List_Temp_PrintClick: empties SaeGum_P_LIST_kbmMemTable1 when it is
// open, otherwise opens it empty.
void prepareTaxInvoiceListTable(TDM1& dm);

// RzBitBtn30Click: reloads Temp_Message_Query1 with every slip that carries a
// message, oldest first, and moves to the newest.
void reloadMessageList(TDM1& dm);

}  // namespace vimbo::payment
