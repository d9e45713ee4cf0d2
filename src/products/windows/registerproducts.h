#pragma once
// Puts the product windows into the window registry, keyed by their form
// names. Each opener prepares the window's dataset as its menu entry does;
// the caller shows the window (exec) and deletes it.
//   TJaePum_BuLu_Form, TJaePum_GuIbChu_Form, TJaePum_BuLu_2_Form   the code lists
//   TJaePum_In_ChangGo_Form                                         the warehouse names
//   Main_JaePum_Form   the product window, a sub-screen the main window embeds
namespace vimbo::products {

void registerProductWindows();

}  // namespace vimbo::products
