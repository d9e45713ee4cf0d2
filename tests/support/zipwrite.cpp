#include "support/zipwrite.h"

#include "support/hostilebooks.h"

namespace vimbo::test {

// A zip archive: even entries deflated, odd ones stored.
bool makeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
    QList<books::Entry> out;
    for (const auto& [name, body] : entries)
        out << (out.size() % 2 == 0 ? books::deflated(name, body, {}, 0, {})
                                    : books::stored(name, body));
    return books::writeFile(path, books::zipOf(out));
}

}  // namespace vimbo::test
