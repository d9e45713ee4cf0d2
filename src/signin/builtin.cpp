/*
 * Looks both values up by key at each call and caches nothing here.
 */
#include "signin/builtin.h"

namespace vimbo::signin {

QString defaultAdminId() { return builtinSetting(QStringLiteral("DEFAULT_ADMIN_ID")); }
QString defaultAdminPassword() { return builtinSetting(QStringLiteral("DEFAULT_ADMIN_PASSWORD")); }

}  // namespace vimbo::signin
