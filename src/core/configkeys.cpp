#include "core/configkeys.h"

namespace vimbo::configkeys {

// Old Windows installations in one fixed hosted folder used the bare names;
// here every installation is told apart by its folder.
QString hostedUserId(const QString& folder) { return folder + QStringLiteral("_사용자_ID"); }
QString hostedCompanyId(const QString& folder) { return folder + QStringLiteral("_회사설정_ID"); }

// The default Windows folder once used the bare key "Pass"; here the folder
// always comes first.
QString savedLoginKey(const QString& folder) { return folder + QStringLiteral("Pass"); }

}  // namespace vimbo::configkeys
