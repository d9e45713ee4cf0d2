#pragma once
// Typed input refused before anything was written: a text too long or
// without a cp949 form, a number not finite or out of range. A window whose
// close saves stays open on it with the typing, so that the clerk can mend it.
#include <exception>

namespace vimbo::db {

bool refusedInput(const std::exception& e);

}  // namespace vimbo::db
