#pragma once
// The first administrator created on an empty users table: settings whose
// defaults come with the program.
#include <QString>

#include "core/builtinsettings.h"

namespace vimbo::signin {

QString defaultAdminId();
QString defaultAdminPassword();

}  // namespace vimbo::signin
