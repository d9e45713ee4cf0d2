/*
 * Splits XML bytes from a QIODevice into tokens while holding only a window of them in buf_.
 * next() moves pos_ past a token and notes where its bytes lie; is(), attribute() and text() then
 * look at that token, so they have to be called before the following next(). The stack open_
 * checks that ends match starts, and its depth tells readText() and skip() where their element
 * ends. The first fault sticks and makes later calls return Done, so the caller must ask fault()
 * to tell a finished part from a broken one.
 */
#include "core/excel/xmlscan.h"

#include <QIODevice>
#include <cstring>
#include <string_view>

namespace vimbo::excel {

namespace {

// Bytes asked for in one read, and also how much must be used up before next() shifts the buffer.
constexpr qsizetype kChunk = 64 * 1024;
constexpr size_t kDeepest = 256;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The local part of a qualified name: "c" of "x:c".
QByteArrayView localPart(QByteArrayView name) {
    const qsizetype colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

// U+AC00, for example, becomes EA B0 80. The caller has already refused surrogates and codes above
// U+10FFFF.
void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Only a reference to the device is kept, so it has to outlive the scan. longestToken counts
// bytes, not characters.
XmlScan::XmlScan(QIODevice& in, qint64 longestToken) : in_(in), longest_(longestToken) {}

// Keeps the first fault, since later ones merely follow from it. The false result lets callers
// write "return fail(...)", and the token set to Done makes attribute() and text() give nothing.
bool XmlScan::fail(Fault f) {
    if (fault_ == Fault::None) fault_ = f;
    token_ = Token::Done;
    return false;
}

// Appends behind what is held, so offsets into buf_ stay good, but pointers and views do not: the
// resize may move the bytes. A read error and a read of 0 bytes both count as the end of the
// input.
bool XmlScan::fill() {
    if (eof_) return false;
    const qsizetype at = buf_.size();
    buf_.resize(at + kChunk);
    const qint64 n = in_.read(buf_.data() + at, kChunk);
    buf_.resize(at + std::max<qint64>(n, 0));
    if (n <= 0) eof_ = true;
    return n > 0;
}

// Looks for the > that closes the tag at pos_, passing over one inside quotes, as in <a b="1>2">.
// Inside a value the other kind of quote is plain text.
bool XmlScan::findTagEnd(qsizetype from, qsizetype& end) {
    char quote = 0;
    for (qsizetype i = from;; ++i) {
        if (i >= buf_.size()) {
            // Tested before more is read, so an endless tag cannot grow the buffer beyond the
            // ceiling by more than about a chunk.
            if (i - pos_ > longest_) return fail(Fault::TokenTooLong);
            if (!fill()) return fail(Fault::Malformed);
        }
        const char c = buf_.at(i);
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '<') {
            return fail(Fault::Malformed);
        } else if (c == '>') {
            end = i;
            return i - pos_ <= longest_ || fail(Fault::TokenTooLong);
        }
    }
}

bool XmlScan::findSequence(const char* seq, qsizetype from, qsizetype& at) {
    const qsizetype len = qsizetype(std::strlen(seq));
    for (;;) {
        at = QByteArrayView(buf_).indexOf(QByteArrayView(seq, len), from);
        if (at >= 0) return at - pos_ <= longest_ || fail(Fault::TokenTooLong);
        if (buf_.size() - pos_ > longest_) return fail(Fault::TokenTooLong);
        // Steps back far enough to find a sequence split between two reads: looking for "-->" in
        // 100 bytes, the search resumes at 98, where its two dashes may already stand.
        from = std::max(from, buf_.size() - len + 1);
        if (!fill()) return fail(Fault::Malformed);
    }
}

XmlScan::Token XmlScan::next() {
    if (fault_ != Fault::None) return token_ = Token::Done;
    // The second half of an empty element such as <a/>. Its name stayed on open_ until now, so the
    // depth falls at this End just as it does for a written end tag.
    if (pendingEnd_) {
        pendingEnd_ = false;
        nameOf_ = open_.back();
        open_.pop_back();
        return token_ = Token::End;
    }
    // What was read is let go between tokens, never inside one.
    if (pos_ > kChunk) {
        // Offsets of the previous token are void from here on. Waiting for a whole chunk spares a
        // shift of the buffer for each small token.
        buf_.remove(0, pos_);
        pos_ = 0;
    }
    for (;;) {
        if (pos_ >= buf_.size() && !fill()) {
            // The input may end only after a root whose elements are closed; an empty part is
            // malformed too.
            if (!open_.empty() || !rootSeen_) fail(Fault::Malformed);
            return token_ = Token::Done;
        }
        if (buf_.at(pos_) != '<') {
            qsizetype lt = -1;
            for (qsizetype from = pos_;;) {
                const void* hit = std::memchr(buf_.constData() + from, '<', size_t(buf_.size() - from));
                if (hit) {
                    lt = static_cast<const char*>(hit) - buf_.constData();
                    break;
                }
                if (buf_.size() - pos_ > longest_) {
                    fail(Fault::TokenTooLong);
                    return token_;
                }
                // Only the new bytes are searched after the read, so a long text is not scanned
                // again from its start.
                from = buf_.size();
                if (!fill()) break;
            }
            // Without a further < the text runs to the end of the input. Inside an element it is
            // still handed out, and the call after it reports the fault.
            const qsizetype start = pos_, end = lt < 0 ? buf_.size() : lt;
            if (end - start > longest_) {
                fail(Fault::TokenTooLong);
                return token_;
            }
            pos_ = end;
            if (open_.empty()) {
                // Outside the root only blanks (and a byte-order mark at the start).
                for (qsizetype i = start; i < end; ++i) {
                    const char c = buf_.at(i);
                    const bool bom = start == 0 && i < 3 && (uchar(c) == 0xEF || uchar(c) == 0xBB || uchar(c) == 0xBF);
                    if (!isSpace(c) && !bom) {
                        fail(Fault::Malformed);
                        return token_;
                    }
                }
                continue;
            }
            tokenAt_ = start;
            tokenLen_ = end - start;
            cdata_ = false;
            return token_ = Token::Text;
        }
        // Nine bytes are the length of "<![CDATA[", the longest opening compared below. Fewer are
        // in order near the end of the input.
        while (buf_.size() - pos_ < 9 && fill()) {
        }
        const char second = pos_ + 1 < buf_.size() ? buf_.at(pos_ + 1) : 0;
        // Left empty for ordinary tags, so the tests below fail at once. The view is stale after
        // findSequence(), which may refill the buffer; each branch leaves without using it again.
        const QByteArrayView rest = second == '!' || second == '?'
                                        ? QByteArrayView(buf_).sliced(pos_)
                                        : QByteArrayView();
        qsizetype at = 0;
        if (rest.startsWith("<!--")) {
            // The search starts behind the opening, so the dashes of "<!-->" do not close it. A
            // comment inside text splits it into two Text tokens.
            if (!findSequence("-->", pos_ + 4, at)) return token_;
            pos_ = at + 3;
            continue;
        }
        if (rest.startsWith("<![CDATA[")) {
            if (open_.empty()) {
                fail(Fault::Malformed);
                return token_;
            }
            if (!findSequence("]]>", pos_ + 9, at)) return token_;
            // Only what lies between the brackets is the token, and cdata_ tells text() to leave
            // an & in it as it is.
            tokenAt_ = pos_ + 9;
            tokenLen_ = at - tokenAt_;
            cdata_ = true;
            pos_ = at + 3;
            return token_ = Token::Text;
        }
        if (rest.startsWith("<?")) {
            // The XML declaration is passed over here too, its encoding unread: text is decoded as
            // UTF-8 in any case.
            if (!findSequence("?>", pos_ + 2, at)) return token_;
            pos_ = at + 2;
            continue;
        }
        if (rest.startsWith("<!")) {  // a document type: never in a workbook part
            fail(Fault::Malformed);
            return token_;
        }
        qsizetype end = 0;
        if (!findTagEnd(pos_ + 1, end)) return token_;
        const bool closing = buf_.at(pos_ + 1) == '/';
        const bool empty = !closing && end > pos_ + 1 && buf_.at(end - 1) == '/';
        // For <c r="A1"/> the range from..to covers the 8 bytes c r="A1", without the brackets and
        // the slash. attribute() later walks exactly this range.
        qsizetype from = pos_ + (closing ? 2 : 1);
        qsizetype to = end - (empty ? 1 : 0);
        pos_ = end + 1;
        qsizetype nameEnd = from;
        while (nameEnd < to && !isSpace(buf_.at(nameEnd))) ++nameEnd;
        const std::string_view name(buf_.constData() + from, size_t(nameEnd - from));
        if (name.empty()) {
            fail(Fault::Malformed);
            return token_;
        }
        if (closing) {
            // The qualified names are compared, so <x:c> is not closed by </c>.
            if (open_.empty() || open_.back() != name) {
                fail(Fault::Malformed);
                return token_;
            }
            nameOf_.assign(name);
            open_.pop_back();
            return token_ = Token::End;
        }
        if (open_.empty() && rootSeen_) {  // a second root
            fail(Fault::Malformed);
            return token_;
        }
        // A workbook part nests a few levels; thousands are no part, and
        // would hold a name each.
        if (open_.size() >= kDeepest) {
            fail(Fault::Malformed);
            return token_;
        }
        rootSeen_ = true;
        nameOf_.assign(name);
        open_.emplace_back(name);
        pendingEnd_ = empty;
        tokenAt_ = from;
        tokenLen_ = to - from;
        return token_ = Token::Start;
    }
}

// Compares the tail of the name and what stands before it: "x:c" is "c", while "abc" is not,
// having a b there instead of a colon.
bool XmlScan::is(const char* local) const {
    if (token_ != Token::Start && token_ != Token::End) return false;
    const size_t n = std::strlen(local);
    // The local part: what follows the prefix's colon, if there is one.
    return nameOf_.size() >= n && std::memcmp(nameOf_.data() + nameOf_.size() - n, local, n) == 0 &&
           (nameOf_.size() == n || nameOf_[nameOf_.size() - n - 1] == ':');
}

// Walks the attributes from the left and steps over quoted values whole, so a name inside a value
// does not match. An attribute without = or quotes ends the walk with nullopt and sets no fault.
// An empty value gives an empty string, not nullopt.
std::optional<QString> XmlScan::attribute(const char* local) const {
    if (token_ != Token::Start) return std::nullopt;
    const char* d = buf_.constData() + tokenAt_;
    const qsizetype n = tokenLen_;
    qsizetype i = 0;
    while (i < n && !isSpace(d[i])) ++i;  // the element's name
    const QByteArrayView wanted(local);
    while (i < n) {
        while (i < n && isSpace(d[i])) ++i;
        const qsizetype nameAt = i;
        while (i < n && d[i] != '=' && !isSpace(d[i])) ++i;
        const QByteArrayView name(d + nameAt, i - nameAt);
        while (i < n && isSpace(d[i])) ++i;
        if (i >= n || d[i] != '=') break;
        ++i;
        while (i < n && isSpace(d[i])) ++i;
        if (i >= n || (d[i] != '"' && d[i] != '\'')) break;
        const char quote = d[i++];
        const qsizetype valueAt = i;
        while (i < n && d[i] != quote) ++i;
        if (i >= n) break;
        // The prefix is ignored and the first match wins: "id" finds r:id, but not sheetId.
        if (!name.isEmpty() && localPart(name) == wanted) return decode(d + valueAt, i - valueAt);
        ++i;
    }
    return std::nullopt;
}

// Entities are decoded only on this call, so a bad one sets the fault here, after next() has
// already returned the token.
QString XmlScan::text() const {
    if (token_ != Token::Text) return {};
    const char* d = buf_.constData() + tokenAt_;
    return cdata_ ? QString::fromUtf8(d, tokenLen_) : decode(d, tokenLen_);
}

bool XmlScan::readText(QString& out, qsizetype most) {
    if (token_ != Token::Start) return true;
    // The element itself is counted: the end of a child brings the size back to depth, only its
    // own end takes it below.
    const size_t depth = open_.size();
    bool within = true;
    for (;;) {
        const Token t = next();
        if (t == Token::Text && within) {
            // A token is short enough to look at; the text is kept only while
            // it stays within its bound.
            const QString piece = text();
            // The bound covers what out held before the call as well. A piece that would pass it
            // is dropped whole, and reading goes on to the element's end. A fault also ends the
            // loop, so fault() has to be asked besides the result.
            if (out.size() + piece.size() > most)
                within = false;
            else
                out += piece;
        } else if (t == Token::Done || (t == Token::End && open_.size() < depth)) {
            break;
        }
    }
    return within;
}

// Ends by the same depth rule as readText(), but the text is not decoded, so a bad entity in it
// goes unnoticed.
void XmlScan::skip() {
    if (token_ != Token::Start) return;
    const size_t depth = open_.size();
    for (;;) {
        const Token t = next();
        if (t == Token::Done || (t == Token::End && open_.size() < depth)) break;
    }
}

QString XmlScan::decode(const char* p, qsizetype n) const {
    // Most text holds no entity and is converted directly. Otherwise the bytes are gathered in
    // scratch_, which is reused from call to call.
    if (!std::memchr(p, '&', size_t(n))) return QString::fromUtf8(p, n);
    scratch_.clear();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != '&') {
            scratch_ += p[i];
            continue;
        }
        const void* semi = std::memchr(p + i, ';', size_t(n - i));
        if (!semi) {
            // decode() is const for its callers, yet a bad entity has to stop the scan, hence the
            // cast.
            const_cast<XmlScan*>(this)->fail(Fault::Malformed);
            return {};
        }
        const qsizetype e = static_cast<const char*>(semi) - p;
        const QByteArrayView name(p + i + 1, e - i - 1);
        if (name == "lt")
            scratch_ += '<';
        else if (name == "gt")
            scratch_ += '>';
        else if (name == "amp")
            scratch_ += '&';
        else if (name == "quot")
            scratch_ += '"';
        else if (name == "apos")
            scratch_ += '\'';
        else if (name.startsWith('#')) {
            bool ok = false;
            // "&#x41;" and "&#65;" both give A.
            const uint code = name.startsWith("#x") || name.startsWith("#X")
                                  ? name.sliced(2).toByteArray().toUInt(&ok, 16)
                                  : name.sliced(1).toByteArray().toUInt(&ok, 10);
            // Zero, the surrogates and codes above U+10FFFF are no characters that XML could hold.
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                const_cast<XmlScan*>(this)->fail(Fault::Malformed);
                return {};
            }
            appendUtf8(scratch_, char32_t(code));
        } else {
            const_cast<XmlScan*>(this)->fail(Fault::Malformed);
            return {};
        }
        // Stands on the semicolon; the loop's ++i steps past it.
        i = e;
    }
    return QString::fromUtf8(scratch_);
}

}  // namespace vimbo::excel
