#pragma once
// Copies the report templates the program ships into the test's program folder.
#include <QDir>
#include <QFile>

#include "core/programfolder.h"

namespace vimbo::test {

inline void installShippedTemplates() {
    const QString from = QStringLiteral(VIMBO_SOURCE_DIR "/Report_V/");
    QDir().mkpath(ProgramFolder::sub(QStringLiteral("Report_V")));
    for (const QString& f : QDir(from).entryList({QStringLiteral("*.fr3")}))
        QFile::copy(from + f, ProgramFolder::sub(QStringLiteral("Report_V")) + f);
}

}  // namespace vimbo::test
