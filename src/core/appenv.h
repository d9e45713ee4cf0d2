#pragma once
// Process set-up shared by the program and the tests.
#include <QString>

namespace vimbo {

// Points the embedded engine's lock files at a writable folder (before the
// first attach): FIREBIRD_LOCK when set, else /tmp/firebird when writable,
// else a folder of the user's own.
void prepareFirebirdEnvironment();

}  // namespace vimbo
