#pragma once
// Workbooks made to hurt a reader, written by the test itself and small on
// disk: a sheet that inflates a thousandfold (with its true size in the zip
// directory or a false one), cells far to the right, more rows or cells than
// a reader keeps, an .xls whose sheets declare millions of cells, cut and
// foreign files, and the largest books the ceilings let through.
// Header-only: the benchmarks use it as well.
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>
#include <functional>

namespace vimbo::test::books {

// One zip entry as it will stand in the archive.
struct Entry {
    QString name;
    QByteArray packed;
    quint32 crc = 0;
    qint64 size = 0;  // as the directory declares it
    int method = 8;
};

inline Entry stored(const QString& name, const QByteArray& body) {
    return {name, body,
            quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
            body.size(), 0};
}

// head, `times` copies of chunk, tail, deflated without ever holding the
// whole: each copy of the chunk is packed once and repeated, since a full
// flush lets no block look back past it.
inline Entry deflated(const QString& name, const QByteArray& head, const QByteArray& chunk,
                      int times, const QByteArray& tail) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    auto pack = [&z](const QByteArray& in, int flush) {
        QByteArray out(int(deflateBound(&z, uLong(in.size()))) + 64, Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        out.resize(out.size() - int(z.avail_out));
        return out;
    };
    Entry e;
    e.name = name;
    e.packed = pack(head, Z_FULL_FLUSH);
    const QByteArray once = pack(chunk, Z_FULL_FLUSH);
    for (int i = 0; i < times; ++i) e.packed += once;
    e.packed += pack(tail, Z_FINISH);
    deflateEnd(&z);
    auto crcOf = [](const QByteArray& b) {
        return crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size()));
    };
    uLong crc = crcOf(head);
    const uLong chunkCrc = crcOf(chunk);
    for (int i = 0; i < times; ++i) crc = crc32_combine(crc, chunkCrc, z_off_t(chunk.size()));
    e.crc = quint32(crc32_combine(crc, crcOf(tail), z_off_t(tail.size())));
    e.size = head.size() + qint64(chunk.size()) * times + tail.size();
    return e;
}

inline QByteArray zipOf(const QList<Entry>& entries) {
    QByteArray zip, central;
    auto u16 = [](QByteArray& b, quint32 v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, v & 0xffff);
        u16(b, v >> 16);
    };
    for (const Entry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        const quint32 offset = quint32(zip.size());
        const quint32 size = e.size > 0xfffffffell ? 0xffffffffu : quint32(e.size);
        for (QByteArray* b : {&zip, &central}) {
            const bool local = b == &zip;
            u32(*b, local ? 0x04034b50 : 0x02014b50);
            if (!local) u16(*b, 20);
            u16(*b, 20);
            u16(*b, 0x0800);
            u16(*b, quint32(e.method));
            u32(*b, 0);
            u32(*b, e.crc);
            u32(*b, quint32(e.packed.size()));
            u32(*b, size);
            u16(*b, quint32(name.size()));
            u16(*b, 0);
            if (!local) {
                u16(*b, 0);
                u16(*b, 0);
                u16(*b, 0);
                u32(*b, 0);
                u32(*b, offset);
            }
            *b += name;
            if (local) *b += e.packed;
        }
    }
    const quint32 centralAt = quint32(zip.size());
    zip += central;
    u32(zip, 0x06054b50);
    u16(zip, 0);
    u16(zip, 0);
    u16(zip, quint32(entries.size()));
    u16(zip, quint32(entries.size()));
    u32(zip, quint32(central.size()));
    u32(zip, centralAt);
    u16(zip, 0);
    return zip;
}

// An entry deflated as its pieces come, quickly (level 1), never holding
// the whole: next(piece) appends the next piece and says whether one follows.
inline Entry streamed(const QString& name, const std::function<bool(QByteArray&)>& next) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Entry e;
    e.name = name;
    uLong crc = crc32(0, nullptr, 0);
    QByteArray piece, out(1 << 16, Qt::Uninitialized);
    for (bool more = true; more;) {
        piece.clear();
        more = next(piece);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.constData()), uInt(piece.size()));
        e.size += piece.size();
        z.next_in = reinterpret_cast<Bytef*>(piece.data());
        z.avail_in = uInt(piece.size());
        int rc = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            rc = deflate(&z, more ? Z_NO_FLUSH : Z_FINISH);
            e.packed.append(out.constData(), out.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0 || (!more && rc != Z_STREAM_END));
    }
    deflateEnd(&z);
    e.crc = quint32(crc);
    return e;
}

// A workbook of one sheet: the workbook, its relationships, the sheet,
// shared strings when they have a body, and further entries as given.
inline QByteArray bookOf(const Entry& sheet, const Entry& sharedStrings,
                         const QList<Entry>& more = {}) {
    const QByteArray workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"주문\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    QList<Entry> entries{stored(QStringLiteral("xl/workbook.xml"), workbook),
                         stored(QStringLiteral("xl/_rels/workbook.xml.rels"), rels)};
    Entry s = sheet;
    s.name = QStringLiteral("xl/worksheets/sheet1.xml");
    entries << s;
    if (sharedStrings.size > 0) {
        Entry strings = sharedStrings;
        strings.name = QStringLiteral("xl/sharedStrings.xml");
        entries << strings;
    }
    return zipOf(entries << more);
}

inline QByteArray bookOf(const Entry& sheet, const QByteArray& sharedStrings = {}) {
    return bookOf(
        sheet, sharedStrings.isEmpty() ? Entry{} : deflated(QString(), sharedStrings, {}, 0, {}));
}

inline const QByteArray kSheetHead =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
inline const QByteArray kSheetTail = "</sheetData></worksheet>";

// A sheet of the given rows' XML, deflated.
inline Entry sheetOf(const QByteArray& rows) {
    return deflated(QString(), kSheetHead + rows, {}, 0, kSheetTail);
}

// `rows` rows of one number cell each in column `column` ("XFD" is the last).
inline QByteArray rowsAt(const char* column, int rows, int firstRow = 1) {
    QByteArray out;
    for (int r = firstRow; r < firstRow + rows; ++r)
        out += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"" + column + QByteArray::number(r) +
               "\"><v>" + QByteArray::number(r) + "</v></c></row>";
    return out;
}

// A sheet that inflates to about `megabytes` MB of elements no reader keeps;
// its directory declares `declared` bytes (-1: the truth).
inline Entry bombSheet(int megabytes, qint64 declared = -1) {
    Entry e = deflated(QString(), kSheetHead, QByteArray("<a/>").repeated(256 * 1024), megabytes,
                       kSheetTail);
    if (declared >= 0) e.size = declared;
    return e;
}

// A figure of /proc/self/status in KB ("VmRSS:", "VmHWM:", "VmSize:").
inline long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ')[0].toLong();
    return 0;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// An .xls book whose every sheet declares 65,536 rows of 256 columns: its
// DIMENSION records changed, the rest as it was.
inline QByteArray declaringMillions(QByteArray xls) {
    for (qsizetype at = xls.indexOf(QByteArray("\x00\x02\x0e\x00", 4)); at >= 0;
         at = xls.indexOf(QByteArray("\x00\x02\x0e\x00", 4), at + 1)) {
        auto put32 = [&](qsizetype i, quint32 v) {
            for (int k = 0; k < 4; ++k) xls[i + k] = char((v >> (8 * k)) & 0xff);
        };
        put32(at + 4, 0);
        put32(at + 8, 65536);
        xls[at + 12] = 0;
        xls[at + 13] = 0;
        xls[at + 14] = 0;
        xls[at + 15] = 1;  // 256 columns
    }
    return xls;
}

// The same .xls book with its shared-string table declaring `unique`
// strings: the .xls library reserves a place for every one on opening.
inline QByteArray declaringStrings(QByteArray xls, quint32 unique) {
    const qsizetype at = xls.indexOf(QByteArray("\xfc\x00", 2));
    if (at < 0) return {};
    for (int k = 0; k < 4; ++k) xls[at + 8 + k] = char((unique >> (8 * k)) & 0xff);
    return xls;
}

// Twelve Hangul syllables, distinct for every n below 124 million: the first
// two spell n, the rest run on from them.
inline QByteArray distinctText(quint32 n) {
    QString t;
    t += QChar(char16_t(0xAC00 + n / 11172));
    t += QChar(char16_t(0xAC00 + n % 11172));
    for (int k = 0; k < 10; ++k) t += QChar(char16_t(0xAC00 + (n + 37 * k) % 11172));
    return t.toUtf8();
}

// A book of exactly the ceilings' two million cells and 24 million
// characters, every text its own, inline or as shared strings, filled up
// to the 64 MB a file may have by a picture of noise.
inline QByteArray largestBook(bool shared) {
    constexpr int kRows = 200000, kColumns = 10;
    int r = 0;
    const Entry sheet = streamed({}, [&](QByteArray& piece) {
        if (r == 0) piece += kSheetHead;
        for (int end = std::min(kRows, r + 1000); r < end; ++r) {
            piece += "<row r=\"" + QByteArray::number(r + 1) + "\">";
            for (int c = 0; c < kColumns; ++c) {
                const quint32 n = quint32(r * kColumns + c);
                piece += shared ? "<c t=\"s\"><v>" + QByteArray::number(n) + "</v></c>"
                                : "<c t=\"inlineStr\"><is><t>" + distinctText(n) + "</t></is></c>";
            }
            piece += "</row>";
        }
        if (r < kRows) return true;
        piece += kSheetTail;
        return false;
    });
    quint32 n = 0;
    auto nextStrings = [&](QByteArray& piece) {
        if (n == 0) piece += "<sst>";
        for (const quint32 end = std::min<quint32>(kRows * kColumns, n + 10000); n < end; ++n)
            piece += "<si><t>" + distinctText(n) + "</t></si>";
        if (n < kRows * kColumns) return true;
        piece += "</sst>";
        return false;
    };
    const Entry strings = shared ? streamed({}, nextStrings) : Entry{};
    QByteArray noise;
    const qint64 room = (64ll << 20) - bookOf(sheet, strings).size() - 200;
    noise.resize(qsizetype(std::max<qint64>(room, 0)));
    quint32 x = 12345;
    for (char& b : noise) b = char((x = x * 1103515245u + 12345u) >> 24);
    return bookOf(sheet, strings, {stored(QStringLiteral("xl/media/image1.png"), noise)});
}

}  // namespace vimbo::test::books
