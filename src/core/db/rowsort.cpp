/*
 * Sorts a fetched result in three stages: one comparable key is made per row and sort column, row
 * indexes are sorted over those keys, and the rows are moved into place last. Text is turned back
 * into cp949 bytes through a reverse table derived from the decoder on first use. Since every key
 * is made before a row moves, a text that cannot be encoded leaves the result untouched.
 */
#include "core/db/rowsort.h"

#include <firebird/Interface.h>

#include <QDateTime>
#include <algorithm>
#include <array>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <variant>

#include "core/db/codec.h"

namespace vimbo::db {

namespace {

// The cp949 bytes of each character the decoder gives for a byte pair; 0 where
// none or more than one pair gives it.
const std::array<quint16, 0x10000>& pairOfChar() {
    // Filled once, on the first call, by decoding each pair of a lead byte from 0x80 and a trail
    // byte; later calls only read it.
    static std::array<quint16, 0x10000> table = [] {
        std::array<quint16, 0x10000> t{};
        std::array<bool, 0x10000> twice{};
        for (int lead = 0x80; lead <= 0xFF; ++lead)
            for (int trail = 0; trail <= 0xFF; ++trail) {
                const char bytes[2] = {char(lead), char(trail)};
                int bad = 0;
                const QString s = codec::fromCp949(bytes, 2, &bad);
                // A pair counts only when it decodes without error to one character outside ASCII.
                // Bytes B0 A1 give U+AC00, so t[0xAC00] becomes 0xB0A1.
                if (bad || s.size() != 1 || s[0].unicode() < 0x80) continue;
                const char16_t c = s[0].unicode();
                if (t[c]) twice[c] = true;
                t[c] = quint16((lead << 8) | trail);
            }
        // Ambiguous characters are cleared after the scan, since a zero written during it would be
        // filled again by a third pair.
        for (size_t c = 0; c < t.size(); ++c)
            if (twice[c]) t[c] = 0;
        return t;
    }();
    return table;
}

// On false, out holds the bytes of the characters before the one that failed and is of no use to
// the caller.
bool cp949Bytes(const QString& s, std::string& out) {
    const auto& table = pairOfChar();
    out.clear();
    out.reserve(size_t(s.size()) * 2);
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        const quint16 pair = table[c];
        if (!pair) return false;
        out.push_back(char(pair >> 8));
        out.push_back(char(pair & 0xFF));
    }
    return true;
}


// Shared by date-times, dates and times: a date has msecs 0 and a time has day 0, so one
// comparison serves all three.
struct Stamp {
    qint64 day;
    int msecs;
};
using Key = std::variant<std::monostate, qint64, double, Stamp, std::string>;

enum class Kind { Integer, Number, DateTime, Date, Time, Text };

Kind kindOf(const ColumnInfo& c) {
    switch (c.type) {
        case SQL_SHORT:
        case SQL_LONG:
        // A scaled integer column holds decimal fractions and is compared as a double; scale 0
        // keeps exact 64-bit integers.
        case SQL_INT64: return c.scale == 0 ? Kind::Integer : Kind::Number;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return Kind::Number;
        case SQL_TIMESTAMP: return Kind::DateTime;
        case SQL_TYPE_DATE: return Kind::Date;
        case SQL_TYPE_TIME: return Kind::Time;
        case SQL_TEXT:
        case SQL_VARYING: return Kind::Text;
        default:
            throw std::invalid_argument("orderRows: a column that is neither number, date-time nor text");
    }
}

// False when the text has no exact cp949 form.
bool makeKey(const QVariant& v, Kind kind, Key& key) {
    // NULL gets a key of its own for each kind, so it is never converted to 0 or an empty text and
    // mixed up with real values.
    if (!v.isValid() || v.isNull()) {
        key = std::monostate{};
        return true;
    }
    switch (kind) {
        case Kind::Integer: key = qint64(v.toLongLong()); return true;
        case Kind::Number: key = v.toDouble(); return true;
        case Kind::DateTime: {
            const QDateTime d = v.toDateTime();
            key = Stamp{d.date().toJulianDay(), d.time().msecsSinceStartOfDay()};
            return true;
        }
        case Kind::Date: key = Stamp{v.toDate().toJulianDay(), 0}; return true;
        case Kind::Time: key = Stamp{0, v.toTime().msecsSinceStartOfDay()}; return true;
        case Kind::Text: {
            std::string bytes;
            if (!cp949Bytes(v.toString(), bytes)) return false;
            key = std::move(bytes);
            return true;
        }
    }
    return false;
}

// Both keys must come from the same sort column: NULL aside, std::get throws when they hold
// different types.
int compareKeys(const Key& a, const Key& b) {
    const bool an = std::holds_alternative<std::monostate>(a),
               bn = std::holds_alternative<std::monostate>(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    auto cmp = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (const auto* x = std::get_if<qint64>(&a)) return cmp(*x, std::get<qint64>(b));
    if (const auto* x = std::get_if<double>(&a)) return cmp(*x, std::get<double>(b));
    if (const auto* x = std::get_if<Stamp>(&a)) {
        const Stamp& y = std::get<Stamp>(b);
        if (int d = cmp(x->day, y.day); d != 0) return d;
        return cmp(x->msecs, y.msecs);
    }
    return compareBlankPadded(std::get<std::string>(a), std::get<std::string>(b));
}

}  // namespace

int compareBlankPadded(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    // Compared unsigned, because as signed chars the bytes from 0x80 up would be negative and
    // Korean text would sort before ASCII.
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return (unsigned char)a[i] < (unsigned char)b[i] ? -1 : 1;
    const bool aLonger = a.size() > b.size();
    const std::string_view longer = aLonger ? a : b;
    // Blanks in the tail are skipped, so "ab" equals "ab  ". For "ab" against "ab" plus a tab, the
    // tab lies below a blank: d is -1, b is the longer, and the result is 1, so "ab" comes after.
    for (size_t i = n; i < longer.size(); ++i)
        if (longer[i] != ' ') {
            const int d = (unsigned char)longer[i] < ' ' ? -1 : 1;
            return aLonger ? d : -d;
        }
    return 0;
}

bool orderRows(QueryResult& result, const std::vector<int>& columns) {
    std::vector<Kind> kinds;
    for (int c : columns) {
        if (c < 0 || c >= int(result.columns.size()))
            throw std::invalid_argument("orderRows: no column " + std::to_string(c));
        kinds.push_back(kindOf(result.columns[size_t(c)]));
    }
    const size_t n = result.rows.size(), k = columns.size();
    // One flat array: the key of row r for sort column j is at r * k + j. With two sort columns,
    // row 3 has its keys at 6 and 7.
    std::vector<Key> keys(n * k);
    for (size_t r = 0; r < n; ++r)
        for (size_t j = 0; j < k; ++j)
            if (!makeKey(result.rows[r][size_t(columns[j])], kinds[j], keys[r * k + j]))
                return false;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable, so rows that are equal in all sort columns keep the order they were fetched in.
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) {
        for (size_t j = 0; j < k; ++j)
            if (int d = compareKeys(keys[l * k + j], keys[r * k + j]); d != 0) return d < 0;
        return false;
    });
    std::vector<Row> sorted;
    sorted.reserve(n);
    // order holds each index exactly once, so no row is moved from twice.
    for (size_t i : order) sorted.push_back(std::move(result.rows[i]));
    result.rows = std::move(sorted);
    return true;
}

}  // namespace vimbo::db
