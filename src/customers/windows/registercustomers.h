#pragma once
// Puts the customer windows into the window registry, keyed by their form
// names. Every opener creates the window and prepares it as its menu entry
// does; the caller shows it (exec) and deletes it.
//   TGoGaek_Form_2        the edit window, on Go_Query1 as the caller left it
//   TGoGaek_Dong_Form     args "text", "jibGae": the search has run; show it
//                         when Go_Query1 holds more than one row
//   TGoGaek_Dong_2_Form   the chooser over Go_Temp_Query2
//   TGo_Search_Form       the multi-criteria search
//   TGoGuBun_Form, TJikWon_Form, TGO_JIYEG_GUBUN_Form   the code tables
//   TGoGaek_ADD_JR_Form   the bulk edit of all customers
namespace vimbo::customers {

void registerCustomerWindows();

}  // namespace vimbo::customers
