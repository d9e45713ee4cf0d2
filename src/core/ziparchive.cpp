/*
 * Parses a zip held whole in memory and hands out its entries, either inflated in one go or
 * streamed through a QIODevice. Loading walks the central directory into a list of entries; both
 * ways of reading then go through packedBytes, which finds an entry's bytes by its local header.
 * Those bytes are views into the archive's own buffer, so the archive must stay loaded and
 * unchanged while a view or stream is in use.
 */
#include "core/ziparchive.h"

#include <zlib.h>

#include <QFile>
#include <algorithm>
#include <cstring>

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
    // Negative window bits select raw deflate: zip entries carry no zlib header or checksum
    // trailer.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    out.resize(expected);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    z.avail_in = uInt(inSize);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // The buffer has exactly the expected size, so one call with Z_FINISH must reach the end of
    // the stream. An entry that inflates to more fills the buffer first and fails; one that
    // inflates to less fails the total_out comparison.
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
    // 22 bytes is the record's size without its comment. Data shorter than that makes the start
    // index negative, so the loop is skipped and the archive is refused.
    for (qint64 i = size - 22; i >= 0 && i >= size - 22 - 65535; --i)
        if (le32(d + i) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0) return false;
    const int count = le16(d + eocd + 10);
    qint64 at = le32(d + eocd + 16);
    for (int n = 0; n < count; ++n) {
        // 46 is the fixed part of a directory header. Offsets are 64-bit, so adding lengths to a
        // 32-bit offset from the file cannot wrap past the bounds check.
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
        // Flag bit 11 marks a UTF-8 name; without it the name is decoded in the local 8-bit
        // encoding.
        e.name = (flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLocal8Bit(rawName);
        e.name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        at += 46 + nameLen + extraLen + commentLen;
        entries_.push_back(std::move(e));
    }
    return true;
}

const ZipArchive::Entry* ZipArchive::find(const QString& name) const {
    // Names match without regard to case, and the first of several equal names wins. The pointer
    // leads into entries_, so it is valid only until the next setData.
    for (const Entry& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

bool ZipArchive::packedBytes(const Entry& entry, QByteArrayView& out) const {
    const auto* d = reinterpret_cast<const uchar*>(data_.constData());
    const qint64 size = data_.size();
    if (entry.local < 0 || entry.packed < 0 || entry.local + 30 > size ||
        le32(d + entry.local) != 0x04034b50)
        return false;
    // The name and extra lengths come from the local header, because its extra field may differ in
    // length from the directory's. With local = 100, a name of 8 and an extra of 20, the body
    // starts at 158.
    const qint64 body = entry.local + 30 + le16(d + entry.local + 26) + le16(d + entry.local + 28);
    if (body + entry.packed > size) return false;
    out = QByteArrayView(data_.constData() + body, entry.packed);
    return true;
}

bool ZipArchive::read(const Entry& entry, QByteArray& out) const {
    QByteArrayView in;
    if (!packedBytes(entry, in)) return false;
    if (entry.method == 0) {
        out = in.toByteArray();
        return true;
    }
    // Encrypted entries carry method -1 and so fail here too.
    return entry.method == 8 && inflateRaw(in.data(), in.size(), entry.unpacked, out);
}

// ---- streamed entries ------------------------------------------------------

struct ZipEntryStream::Inflater {
    z_stream z{};
    // Set only once inflateInit2 has succeeded, so the destructor ends only a stream that was
    // initialised.
    bool open = false;
    ~Inflater() {
        if (open) inflateEnd(&z);
    }
};

// A bad entry does not stop construction: the fault is recorded and the device still opens, so the
// first read returns nothing and fault() gives the reason.
ZipEntryStream::ZipEntryStream(const ZipArchive& zip, const ZipArchive::Entry& entry,
                               qint64 ceiling)
    : z_(std::make_unique<Inflater>()), method_(entry.method), ceiling_(ceiling) {
    if (!zip.packedBytes(entry, in_))
        fault_ = Fault::Damaged;
    else if (method_ != 0 && method_ != 8)
        fault_ = Fault::Unsupported;  // encrypted (-1) or another method
    else if (method_ == 8) {
        z_->open = inflateInit2(&z_->z, -MAX_WBITS) == Z_OK;
        if (!z_->open) fault_ = Fault::Damaged;
        z_->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in_.data()));
        z_->z.avail_in = uInt(in_.size());
    }
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// Defaulted here rather than in the header because unique_ptr needs the complete Inflater to
// delete it.
ZipEntryStream::~ZipEntryStream() = default;

qint64 ZipEntryStream::readData(char* data, qint64 maxSize) {
    if (fault_ != Fault::None || finished_ || maxSize <= 0) return 0;
    // One byte past the ceiling is enough to know it was passed.
    const qint64 room = ceiling_ + 1 - total_;
    // The 1 MiB cap keeps the count within zlib's uInt and bounds one call. With a ceiling of 100
    // and 100 bytes already delivered, room is 1: a part of exactly 100 bytes ends normally, while
    // a 101st byte raises TooLarge.
    const qint64 want = std::min<qint64>({maxSize, room, qint64(1) << 20});
    qint64 got = 0;
    if (method_ == 0) {
        got = std::min<qint64>(want, in_.size() - storedAt_);
        std::memcpy(data, in_.data() + storedAt_, size_t(got));
        storedAt_ += got;
        finished_ = storedAt_ >= in_.size();
    } else {
        z_stream& z = z_->z;
        z.next_out = reinterpret_cast<Bytef*>(data);
        z.avail_out = uInt(want);
        const int rc = inflate(&z, Z_NO_FLUSH);
        got = want - qint64(z.avail_out);
        if (rc == Z_STREAM_END) {
            finished_ = true;
        } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && got > 0)) {
            // Input that runs out before the end of the stream leaves inflate without progress,
            // reported as Z_BUF_ERROR with no output.
            fault_ = Fault::Damaged;  // a broken stream, or one cut short
            return 0;
        } else if (got == 0 && z.avail_in == 0) {
            fault_ = Fault::Damaged;
            return 0;
        }
    }
    total_ += got;
    if (total_ > ceiling_) {
        // The whole chunk is withheld, including its bytes below the ceiling.
        fault_ = Fault::TooLarge;
        return 0;
    }
    return got;
}

bool looksLikeZip(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return file.read(4) == QByteArrayLiteral("PK\x03\x04");
}

}  // namespace vimbo
