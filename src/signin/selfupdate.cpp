#include "signin/selfupdate.h"

namespace vimbo::signin {

// No download server is configured for this build: there is never a newer version.
void Check_And_Update(const QString&, const QString&) {}

}  // namespace vimbo::signin
