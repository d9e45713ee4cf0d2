#include "support/zipwrite.h"

#include <zlib.h>

#include <QFile>

namespace vimbo::test {

// A zip archive: even entries deflated, odd ones stored.
bool makeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
    QByteArray zip, central;
    auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    int n = 0;
    for (const auto& [name, body] : entries) {
        const bool deflate = n++ % 2 == 0;
        // qCompress: a 4-byte length, then a zlib stream (2-byte header, 4-byte trailer).
        const QByteArray z = qCompress(body);
        const QByteArray packed = deflate ? z.mid(6, z.size() - 10) : body;
        const quint32 crc =
            crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
        const QByteArray rawName = name.toUtf8();
        const quint32 offset = quint32(zip.size());
        u32(zip, 0x04034b50);
        u16(zip, 20);
        u16(zip, 0x0800);
        u16(zip, deflate ? 8 : 0);
        u32(zip, 0);
        u32(zip, crc);
        u32(zip, quint32(packed.size()));
        u32(zip, quint32(body.size()));
        u16(zip, quint16(rawName.size()));
        u16(zip, 0);
        zip += rawName + packed;
        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 20);
        u16(central, 0x0800);
        u16(central, deflate ? 8 : 0);
        u32(central, 0);
        u32(central, crc);
        u32(central, quint32(packed.size()));
        u32(central, quint32(body.size()));
        u16(central, quint16(rawName.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central += rawName;
    }
    const quint32 centralAt = quint32(zip.size());
    zip += central;
    u32(zip, 0x06054b50);
    u16(zip, 0);
    u16(zip, 0);
    u16(zip, quint16(entries.size()));
    u16(zip, quint16(entries.size()));
    u32(zip, quint32(central.size()));
    u32(zip, centralAt);
    u16(zip, 0);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(zip) == zip.size();
}

}  // namespace vimbo::test
