#include "core/ziparchive.h"

#include <zlib.h>

#include <QFile>

namespace vimbo {

namespace {

quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar* p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

bool inflateRaw(const char* in, qint64 inSize, qint64 expected, QByteArray& out) {
    // A size that no real entry has is a damaged directory, not a reason to
    // reserve gigabytes.
    if (expected < 0 || expected > (qint64(1) << 31)) return false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    out.resize(expected);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    z.avail_in = uInt(inSize);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && qint64(z.total_out) == expected;
    inflateEnd(&z);
    return ok;
}

}  // namespace

bool ZipArchive::open(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return setData(file.readAll());
}

bool ZipArchive::setData(QByteArray data) {
    data_ = std::move(data);
    entries_.clear();
    const auto* d = reinterpret_cast<const uchar*>(data_.constData());
    const qint64 size = data_.size();
    // The end-of-central-directory record, searched from the end (comment up to 64 KiB).
    qint64 eocd = -1;
    for (qint64 i = size - 22; i >= 0 && i >= size - 22 - 65535; --i)
        if (le32(d + i) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0) return false;
    const int count = le16(d + eocd + 10);
    qint64 at = le32(d + eocd + 16);
    for (int n = 0; n < count; ++n) {
        if (at + 46 > size || le32(d + at) != 0x02014b50) return false;
        Entry e;
        const int flags = le16(d + at + 8);
        e.method = (flags & 1) ? -1 : le16(d + at + 10);  // -1: encrypted
        e.packed = le32(d + at + 20);
        e.unpacked = le32(d + at + 24);
        const int nameLen = le16(d + at + 28);
        const int extraLen = le16(d + at + 30);
        const int commentLen = le16(d + at + 32);
        e.local = le32(d + at + 42);
        if (at + 46 + nameLen > size) return false;
        const QByteArray rawName(reinterpret_cast<const char*>(d + at + 46), nameLen);
        e.name = (flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLocal8Bit(rawName);
        e.name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        at += 46 + nameLen + extraLen + commentLen;
        entries_.push_back(std::move(e));
    }
    return true;
}

const ZipArchive::Entry* ZipArchive::find(const QString& name) const {
    for (const Entry& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

bool ZipArchive::read(const Entry& entry, QByteArray& out) const {
    const auto* d = reinterpret_cast<const uchar*>(data_.constData());
    const qint64 size = data_.size();
    if (entry.local < 0 || entry.local + 30 > size || le32(d + entry.local) != 0x04034b50)
        return false;
    const qint64 body = entry.local + 30 + le16(d + entry.local + 26) + le16(d + entry.local + 28);
    if (body + entry.packed > size) return false;
    const char* in = data_.constData() + body;
    if (entry.method == 0) {
        out = QByteArray(in, entry.packed);
        return true;
    }
    return entry.method == 8 && inflateRaw(in, entry.packed, entry.unpacked, out);
}

bool looksLikeZip(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return file.read(4) == QByteArrayLiteral("PK\x03\x04");
}

}  // namespace vimbo
