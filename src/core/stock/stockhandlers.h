#pragma once
// The stock routines as the entry windows call them: on the data module's
// positioned datasets. Before a call the caller positions PanTop_Query1 on the
// slip header, SaeBu_Query1 on the line (for a take-back, the values that were
// posted) and Jae_Q1 on the line's product; the purchase routines also read the
// slip's customer from Go_Query1.
//
// The main window's handlers are one-line calls:
//   TMain_Form::Button4Click         -> postSaleLineOfDataModule(*DM1)
//   TMain_Form::Button5_2Click       -> takeBackSaleLineOfDataModule(*DM1)
//   TMain_Form::Button5_1Click       -> postPurchaseLineOfDataModule(*DM1)
//   TMain_Form::Button5_ReBackClick  -> takeBackPurchaseLineOfDataModule(*DM1)
//   TMain_Form::bt_Sun_IN_OUTClick   -> Sun_InOut_Undo(*(*DM1)["SaeBu_Query1"])
// and the routines of the main window's unit Sun_InOut_Apply / Sun_InOut_Undo
// are the two functions of the same names below.
namespace vimbo {
class TDM1;
namespace db {
class Dataset;
}
}  // namespace vimbo

namespace vimbo::stock {

// Each: a header without a warehouse number is first given 1 and posted;
// after the posting Jae_Q1's current row is read again from the database
// (the negative-stock warning reads it). Nothing happens when Jae_Q1 has no
// current product.
void postSaleLineOfDataModule(TDM1& dm);
void takeBackSaleLineOfDataModule(TDM1& dm);
// Runs while the purchase line is still being written: sets the line's
// SB_SUN_INOUT_N (its first-in-first-out layer) before the caller posts it.
void postPurchaseLineOfDataModule(TDM1& dm);
// Closes the line's layer in the database and in SaeBu_Query1's row.
void takeBackPurchaseLineOfDataModule(TDM1& dm);

}  // namespace vimbo::stock

namespace vimbo {

// The profit of the sale line current in line (its PANMAE_COUNT and present
// J_MAEIB_DANGA_SUN) for the product current in DM1's Jae_Q1; the caller
// stores it in the line's J_MAEIB_DANGA_SUN.
double Sun_InOut_Apply(db::Dataset& line, double quantity, double price);
// 1.0 when links of the line current in line were removed, else 0.
double Sun_InOut_Undo(db::Dataset& line);

}  // namespace vimbo
