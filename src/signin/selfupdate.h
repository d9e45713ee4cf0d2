#pragma once
// Self-update over HTTP: compares the published version with the program's and
// downloads and restarts a newer one.
#include <QString>

namespace vimbo::signin {

// Checks the download path for a version newer than currentVersion ("0" makes
// any published version newer: the re-download of the support menu).
void Check_And_Update(const QString& currentVersion, const QString& downloadPath);

}  // namespace vimbo::signin
