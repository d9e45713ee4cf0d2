#include "core/db/codec.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace vimbo::codec {

namespace {

// iconv descriptors are not thread-safe; conversions are short, a lock is enough.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {
        if (cd == reinterpret_cast<iconv_t>(-1)) 
            throw Error("iconv CP949 is missing",
                        QStringLiteral("한글(CP949) 변환기를 찾을 수 없습니다."));
    }
};

Converter& encoder() {
    static Converter c("CP949", "UTF-8");
    return c;
}
Converter& decoder() {
    static Converter c("UTF-8", "CP949");
    return c;
}

// Encodes one character; returns false when it has no cp949 form.
bool encodeChar(const QString& ch, QByteArray& out) {
    QByteArray in = ch.toUtf8();
    Converter& c = encoder();
    std::lock_guard<std::mutex> g(c.lock);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    char buf[16];
    char* inp = in.data();
    size_t inLeft = size_t(in.size());
    char* outp = buf;
    size_t outLeft = sizeof buf;
    if (iconv(c.cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1)) return false;
    out.append(buf, int(outp - buf));
    return true;
}

}  // namespace

namespace {
QString encodingMessage(const QString& field) {
    const QString where = field.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(field);
    return QStringLiteral("[ 입력 문자 오류 ]\r\r%1항목에 저장할 수 없는 문자(이모지, 특수기호 등)가 "
                          "들어 있습니다.\r해당 문자를 지우고 다시 입력하세요.")
        .arg(where);
}

QString tooLongMessage(const QString& field, int bytes, int limit) {
    return QStringLiteral("[ 입력 길이 초과 ]\r\r[%1] 항목은 한글 %2자(영문 %3자)까지 입력할 수 있습니다.\r"
                          "현재 %4바이트입니다.")
        .arg(field)
        .arg(limit / 2)
        .arg(limit)
        .arg(bytes);
}
}  // namespace

EncodingError::EncodingError(const QString& field, QChar /*offending*/)
    : Error("text has no cp949 form", encodingMessage(field), field) {}

TooLongError::TooLongError(const QString& field, int bytes, int limit)
    : Error("text longer than its column", tooLongMessage(field, bytes, limit), field) {}

QByteArray toCp949(const QString& text, const QString& field) {
    QByteArray out;
    out.reserve(text.size() * 2);
    // Fast path: ASCII needs no conversion.
    bool ascii = true;
    for (QChar ch : text)
        if (ch.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return text.toLatin1();
    QByteArray in = text.toUtf8();
    {
        Converter& c = encoder();
        std::lock_guard<std::mutex> g(c.lock);
        iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 2 + 8);
        char* inp = in.data();
        size_t inLeft = size_t(in.size());
        char* outp = out.data();
        size_t outLeft = size_t(out.size());
        if (iconv(c.cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1)) {
            out.resize(int(outp - out.data()));
            return out;
        }
    }
    // Find the character to name it in the message.
    for (int i = 0; i < text.size(); ++i) {
        int len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QByteArray tmp;
        if (!encodeChar(text.mid(i, len), tmp)) throw EncodingError(field, text[i]);
        i += len - 1;
    }
    throw EncodingError(field, QChar());
}

QString storableText(const QString& text, QChar replacement) {
    bool plain = true;
    for (QChar ch : text)
        if (ch.unicode() >= 0x80) {
            plain = false;
            break;
        }
    if (plain) return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const int len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        QByteArray tmp;
        const bool fits = ch.front().unicode() < 0x80 ||
                          (ch.front() != QChar::ReplacementCharacter && encodeChar(ch, tmp));
        out += fits ? ch : QString(replacement);
        i += len - 1;
    }
    return out;
}

namespace {

// The conversion through iconv, one invalid byte replaced at a time. The table
// below answers the same for every pair; this stays for what it cannot answer.
QString fromCp949ByIconv(const char* data, int size, int* invalid) {
    Converter& c = decoder();
    std::lock_guard<std::mutex> g(c.lock);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    out.resize(size * 3 + 8);
    char* inp = const_cast<char*>(data);
    size_t inLeft = size_t(size);
    char* outp = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(c.cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG) break;  // cannot happen with 3x room
        // Invalid or truncated sequence: replace one byte and go on.
        if (invalid) ++*invalid;
        if (inLeft == 0) {  // refused after taking the last bytes
            if (outLeft >= 3) {
                memcpy(outp, "\xEF\xBF\xBD", 3);
                outp += 3;
            }
            break;
        }
        static const char repl[] = "\xEF\xBF\xBD";
        if (outLeft < 3) break;
        memcpy(outp, repl, 3);
        outp += 3;
        outLeft -= 3;
        ++inp;
        --inLeft;
        iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(int(outp - out.data()));
    return QString::fromUtf8(out);
}

// What iconv makes of a lead byte (0x80-0xFF) followed by each trail byte,
// asked once per lead byte: the character, kNoPair when iconv refuses the pair
// at the lead byte (the lead byte alone is replaced), kAskIconv for anything
// else; entry 256 is the lead byte alone at the end of a text. Decoding a list
// of Korean texts through iconv cost more than the rest of reading its rows.
// iconv takes one pair (A2 E8) and then refuses it: kUnassigned replaces the
// pair with one character.
constexpr char16_t kNoPair = 0;
constexpr char16_t kUnassigned = 0xFFFE;
constexpr char16_t kAskIconv = 0xFFFF;

struct PairTable {
    std::array<std::atomic<const char16_t*>, 128> rows{};
    std::mutex lock;
};

PairTable& pairTable() {
    static PairTable t;
    return t;
}

const char16_t* pairRow(unsigned char lead) {
    PairTable& t = pairTable();
    std::atomic<const char16_t*>& slot = t.rows[lead - 0x80];
    if (const char16_t* row = slot.load(std::memory_order_acquire)) return row;
    std::lock_guard<std::mutex> g(t.lock);
    if (const char16_t* row = slot.load(std::memory_order_acquire)) return row;
    auto* row = new char16_t[257];  // kept for the life of the program
    Converter& c = decoder();
    std::lock_guard<std::mutex> cg(c.lock);
    for (int trail = 0; trail < 256; ++trail) {
        char in[2] = {char(lead), char(trail)};
        char out[16];
        char* inp = in;
        size_t inLeft = 2;
        char* outp = out;
        size_t outLeft = sizeof out;
        iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        const bool ok = iconv(c.cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1);
        char16_t v = kAskIconv;
        if (ok && inLeft == 0) {
            const QString s = QString::fromUtf8(out, int(outp - out));
            if (s.size() == 1 && s[0].unicode() != kNoPair && s[0].unicode() < kUnassigned)
                v = s[0].unicode();
        } else if (!ok && errno == EILSEQ) {
            if (inLeft == 2) v = kNoPair;
            if (inLeft == 0 && outp == out) v = kUnassigned;
        }
        row[trail] = v;
    }
    {  // the lead byte alone, as at the end of a text
        char in = char(lead);
        char out[16];
        char* inp = &in;
        size_t inLeft = 1;
        char* outp = out;
        size_t outLeft = sizeof out;
        iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        const bool ok = iconv(c.cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1);
        row[256] = !ok && inLeft == 1 && (errno == EINVAL || errno == EILSEQ) ? kNoPair : kAskIconv;
    }
    slot.store(row, std::memory_order_release);
    return row;
}

}  // namespace

QString fromCp949(const char* data, int size, int* invalid) {
    if (invalid) *invalid = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    int i = 0;
    while (i < size && p[i] < 0x80) ++i;
    if (i == size) return QString::fromLatin1(data, size);
    QString out(size, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (int k = 0; k < i; ++k) *o++ = p[k];
    int bad = 0;
    while (i < size) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        const char16_t v = pairRow(b)[i + 1 < size ? p[i + 1] : 256];
        if (v == kAskIconv) return fromCp949ByIconv(data, size, invalid);
        if (v == kNoPair || v == kUnassigned) {
            *o++ = 0xFFFD;
            ++bad;
            i += v == kUnassigned ? 2 : 1;
            continue;
        }
        *o++ = v;
        i += 2;
    }
    out.truncate(int(o - reinterpret_cast<char16_t*>(out.data())));
    if (invalid) *invalid = bad;
    return out;
}

QString fromCp949(const QByteArray& bytes, int* invalid) {
    return fromCp949(bytes.constData(), int(bytes.size()), invalid);
}

namespace {
int charBytes(const QString& text, int i, int* units) {
    QChar ch = text[i];
    *units = (ch.isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    if (ch.unicode() < 0x80) return 1;
    return 2;  // every cp949 character beyond ASCII is two bytes
}
}  // namespace

int byteLength(const QString& text) {
    int n = 0;
    for (int i = 0; i < text.size();) {
        int units;
        n += charBytes(text, i, &units);
        i += units;
    }
    return n;
}

QString cutToBytes(const QString& text, int maxBytes) {
    int n = 0;
    int i = 0;
    while (i < text.size()) {
        int units;
        int b = charBytes(text, i, &units);
        if (n + b > maxBytes) break;
        n += b;
        i += units;
    }
    return text.left(i);
}

void checkLength(const QString& text, int maxBytes, const QString& field) {
    int n = byteLength(text);
    if (n > maxBytes) throw TooLongError(field, n, maxBytes);
}

}  // namespace vimbo::codec
