#pragma once
// Templates of the program folder's Report_V.
#include <QString>
#include <optional>

#include "core/report/reportmodel.h"

namespace vimbo::report {

// Program folder + "Report_V/" + file name (an existing file in another case is
// the same file).
QString templatePath(const QString& fileName);
// The same in another folder below the program folder ("REPO_출력물").
QString templatePath(const QString& folder, const QString& fileName);

// The message for a template that is not there, naming the file and offering the
// designer.
QString missingTemplateMessage(const QString& path);

// Loads a template. A missing or unreadable one shows its message and gives
// nothing; when the user accepts the designer offer for a missing one, *design
// is set (the caller opens the designer on a new template of that path).
std::optional<Report> loadTemplateForPrint(const QString& path, bool* design = nullptr);

// An empty template for the designer: one A4 page, a title, a page header, a
// master data band and a page footer.
Report newTemplate(const QString& path);

}  // namespace vimbo::report
