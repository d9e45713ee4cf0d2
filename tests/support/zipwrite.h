#pragma once
// Zip archives built in a test: the postal archive, hand-made workbooks.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vimbo::test {

// Even entries deflated, odd ones stored. Returns false when the file cannot be written.
bool makeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries);

}  // namespace vimbo::test
