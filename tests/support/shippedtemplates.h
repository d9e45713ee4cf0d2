#pragma once
// Copies the report templates the program ships into the test's program folder.
#include <QDir>
#include <QFile>

#include "core/programfolder.h"

namespace vimbo::test {

inline void installShippedTemplates() {
    for (const QString& folder : {QStringLiteral("Report_V"), QStringLiteral("REPO_출력물")}) {
        const QString from = QStringLiteral(VIMBO_SOURCE_DIR "/") + folder + QLatin1Char('/');
        QDir().mkpath(ProgramFolder::sub(folder));
        for (const QString& f : QDir(from).entryList({QStringLiteral("*.fr3")}))
            QFile::copy(from + f, ProgramFolder::sub(folder) + f);
    }
}

}  // namespace vimbo::test
