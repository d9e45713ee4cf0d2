#include "reports/producttotals.h"

#include <firebird/Interface.h>

#include <QDateTime>
#include <QHash>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/db/rowsort.h"
#include "core/schema/monthsums.h"

namespace vimbo::reports {

namespace {

const char* const kSums[] = {"MAECHUL_GIBUN_SURANG", "MAECHUL_BANIB_SURANG", "MAEIB_GIBUN_SURANG",
                             "MAEIB_BANCHUL_SURANG", "MAECHUL_GIBUN_PAY",    "MAECHUL_BANIB_PAY",
                             "MAEIB_GIBUN_PAY",      "MAEIB_BANCHUL_PAY",    "J_MAEIB_DANGA_SUN"};

QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString sumsOver(const char* alias, const char* const* columns, size_t n) {
    QStringList out;
    for (size_t i = 0; i < n; ++i)
        out << QStringLiteral("COALESCE(SUM(%1%2), 0) %2")
                   .arg(alias ? QLatin1String(alias) + QLatin1Char('.') : QString(),
                        QLatin1String(columns[i]));
    return out.join(QStringLiteral(", "));
}

// A key that may be NULL, for the hash of movements.
qint64 keyOf(const QVariant& v) { return v.isNull() ? std::numeric_limits<qint64>::min() : v.toLongLong(); }

// Movements since the start by product key: (bought − returned out) − (sold − returned in).
using Movements = QHash<qint64, double>;

// A group's movement from its sums of the four quantities, starting at q.
double movementOf(const db::Row& g, size_t q) {
    return (g[q + 2].toDouble() - g[q + 3].toDouble()) - (g[q].toDouble() - g[q + 1].toDouble());
}

db::QueryResult emptyProductRows() {
    db::QueryResult out;
    auto col = [&](const char* n, unsigned type) {
        db::ColumnInfo c;
        c.name = c.field = QLatin1String(n);
        c.type = type;
        out.columns.push_back(c);
    };
    col("JAEPUMCOUNT", SQL_LONG);
    for (const char* t : {"JAEPUMNAME", "GUGAEK", "COLOR", "DANWI"}) col(t, SQL_VARYING);
    col("EJUN_JAEGO", SQL_DOUBLE);
    for (const char* s : kSums) col(s, SQL_DOUBLE);
    return out;
}

db::Row productRow(const QVariant& key, const QVariant& name, const QVariant& spec,
                   const QVariant& colour, const QVariant& unit, double opening) {
    db::Row r{key, name, spec, colour, unit, opening};
    for (size_t i = 0; i < std::size(kSums); ++i) r.push_back(0.0);
    return r;
}

// Products without a line in the period (the slips' dates decide), as
// NOT EXISTS: a NOT IN would list nothing once a line's key is NULL.
void addProductsWithoutLines(db::Connection& conn, const QDate& from, const QDate& to,
                             const std::function<double(const QVariant& key)>& movedOf,
                             db::QueryResult& out, db::Transaction* tr) {
    const db::QueryResult r = conn.select(
        QStringLiteral(
            "SELECT JP.JAEPUMCOUNT, JP.JAEPUMNAME, JP.GUGAEK, JP.COLOR, JP.DANWI, JP.HEUNJAEGO "
            "FROM JAEPUM JP WHERE JP.JAEPUM_YES_NO IS NULL AND NOT EXISTS (SELECT 1 FROM "
            "PANMAE PS_1 JOIN PANMAETOP PT ON PT.PANMAE_TOP_COUNT = PS_1.PANMAE_TOP_COUNT "
            "WHERE PS_1.JAEPUMCOUNT = JP.JAEPUMCOUNT AND PT.PANMAEDATE >= ? AND "
            "PT.PANMAEDATE < ?)"),
        {dayStart(from), dayStart(to.addDays(1))}, tr);
    for (const db::Row& p : r.rows)
        out.rows.push_back(
            productRow(p[0], p[1], p[2], p[3], p[4], p[5].toDouble() - movedOf(p[0])));
}

void sortByNameAndSpec(db::QueryResult& rows) {
    if (!db::orderRows(rows, {1, 2})) {
        std::stable_sort(rows.rows.begin(), rows.rows.end(), [](const db::Row& a, const db::Row& b) {
            return std::pair(text(a[1]), text(a[2])) < std::pair(text(b[1]), text(b[2]));
        });
    }
}

// Whether a line is not the stock keeper's; a line without the name copy is
// not. Its parameter is bound by bindStockKeeper.
const char* const kNotStockKeepers =
    "(S_TOP_GOGAEKNAME <> :A_S_TOP_GOGAEKNAME OR S_TOP_GOGAEKNAME IS NULL)";

Select& bindStockKeeper(Select& s) {
    return s.bind(QStringLiteral("A_S_TOP_GOGAEKNAME"), kStockKeeper);
}

// The stock keeper's lines out.
void stockKeeperLinesOut(Select& s) { bindStockKeeper(s).where(QLatin1String(kNotStockKeepers)); }

// The product keys of the lines of a name (and size, unless null), NULL
// among them; none when they are too many to name one by one.
std::optional<QVariantList> keysOfLinesNamed(db::Connection& conn, db::Transaction& tr,
                                             const QVariant& name, const QVariant& spec) {
    constexpr size_t kMostKeys = 100;
    const db::QueryResult r =
        spec.isNull()
            ? conn.select(QStringLiteral("SELECT DISTINCT JAEPUMCOUNT FROM PANMAE WHERE "
                                         "S_JAEPUM_NAME = ?"),
                          {name}, &tr)
            : conn.select(QStringLiteral("SELECT DISTINCT JAEPUMCOUNT FROM PANMAE WHERE "
                                         "S_JAEPUM_NAME = ? AND S_GUGAEK = ?"),
                          {name, spec}, &tr);
    if (r.rows.size() > kMostKeys) return std::nullopt;
    QVariantList keys;
    for (const db::Row& row : r.rows) keys << row[0];
    return keys;
}

// The period's lines summed by product key and its four texts.
struct LineGroup {
    std::optional<qint64> key;
    // The fewest trailing blanks among the group's lines: where they differ the
    // engine gives any one of them, and the products hold names without.
    std::array<std::optional<std::string>, 4> texts;
    std::array<double, std::size(kSums)> sums{};

    QVariant keyValue() const { return key ? QVariant(int(*key)) : QVariant(); }
    QVariant text(size_t i) const {
        return texts[i] ? QVariant(codec::fromCp949(texts[i]->data(), int(texts[i]->size())))
                        : QVariant();
    }
};

// The engine's order of GROUP BY key, texts: NULL first, texts blank-padded.
bool engineOrder(const LineGroup& a, const LineGroup& b) {
    if (a.key != b.key) return a.key < b.key;  // an empty optional sorts first
    for (size_t i = 0; i < a.texts.size(); ++i) {
        if (a.texts[i].has_value() != b.texts[i].has_value()) return !a.texts[i].has_value();
        if (!a.texts[i]) continue;
        if (int d = db::compareBlankPadded(*a.texts[i], *b.texts[i]); d != 0) return d < 0;
    }
    return false;
}

// Sums by an exact byte key. Each group is one record of an arena (its sums,
// its texts' shortest lengths, its key) found through an open-addressed table,
// so adding a line touches one slot and one record: with a quarter of a
// million lines the cache misses of a node-based map cost more than the sums.
class GroupSums {
  public:
    static constexpr size_t kValues = std::size(kSums);
    using Lengths = std::array<unsigned short, 4>;

    GroupSums() : slots_(1 << 14) {}

    void add(std::string_view id, const double* values, const Lengths& lengths) {
        const size_t hash = std::hash<std::string_view>{}(id);
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.record == 0) {
                const size_t at = insert(id, lengths);
                slot = {hash, at + 1};
                addTo(records_.data() + at, values, lengths);
                if (++count_ * 2 > slots_.size()) grow();  // slot is gone after
                return;
            }
            if (slot.hash != hash) continue;
            unsigned char* r = records_.data() + (slot.record - 1);
            if (idOf(r) != id) continue;
            addTo(r, values, lengths);
            return;
        }
    }

    // f(id, sums, lengths) for every group, in the order they came.
    template <class F>
    void forEach(F&& f) const {
        for (size_t at = 0; at < records_.size();) {
            const unsigned char* r = records_.data() + at;
            std::array<double, kValues> sums;
            memcpy(sums.data(), r, sizeof sums);
            Lengths lengths;
            memcpy(lengths.data(), r + kLengthsAt, sizeof lengths);
            const std::string_view id = idOf(r);
            f(id, sums, lengths);
            at += recordSize(id.size());
        }
    }

  private:
    struct Slot {
        size_t hash = 0;
        size_t record = 0;  // offset + 1; 0: empty
    };
    static constexpr size_t kLengthsAt = kValues * sizeof(double);
    static constexpr size_t kIdSizeAt = kLengthsAt + sizeof(Lengths);
    static constexpr size_t kIdAt = kIdSizeAt + sizeof(unsigned);
    static size_t recordSize(size_t idSize) { return (kIdAt + idSize + 7) & ~size_t(7); }

    static std::string_view idOf(const unsigned char* r) {
        unsigned size;
        memcpy(&size, r + kIdSizeAt, sizeof size);
        return {reinterpret_cast<const char*>(r + kIdAt), size};
    }

    size_t insert(std::string_view id, const Lengths& lengths) {
        const size_t at = records_.size();
        records_.resize(at + recordSize(id.size()), 0);
        unsigned char* r = records_.data() + at;
        memcpy(r + kLengthsAt, lengths.data(), sizeof lengths);
        const auto size = unsigned(id.size());
        memcpy(r + kIdSizeAt, &size, sizeof size);
        memcpy(r + kIdAt, id.data(), id.size());
        return at;
    }

    static void addTo(unsigned char* r, const double* values, const Lengths& lengths) {
        std::array<double, kValues> sums;
        memcpy(sums.data(), r, sizeof sums);
        for (size_t i = 0; i < kValues; ++i) sums[i] += values[i];
        memcpy(r, sums.data(), sizeof sums);
        Lengths shortest;
        memcpy(shortest.data(), r + kLengthsAt, sizeof shortest);
        for (size_t t = 0; t < shortest.size(); ++t)
            shortest[t] = std::min(shortest[t], lengths[t]);
        memcpy(r + kLengthsAt, shortest.data(), sizeof shortest);
    }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.record == 0) continue;
            size_t i = s.hash & mask;
            while (slots_[i].record != 0) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::vector<unsigned char> records_;
    size_t count_ = 0;
};

const char* const kLineTexts[] = {"S_JAEPUM_NAME", "S_GUGAEK", "S_COLOR", "S_DANWI"};

// A line's stock movement: (bought − returned out) − (sold − returned in).
const char* const kLineMovement =
    "((COALESCE(MAEIB_GIBUN_SURANG, 0) - COALESCE(MAEIB_BANCHUL_SURANG, 0)) - "
    "(COALESCE(MAECHUL_GIBUN_SURANG, 0) - COALESCE(MAECHUL_BANIB_SURANG, 0)))";

// A pass that reads more lines than it groups: the groups are of the lines
// of `counted` (SQL over a line) alone, and every line read adds its
// `movement` (SQL over a line) to its key's in `moved`.
struct WiderPass {
    QString counted, movement;
    Movements* moved = nullptr;
};

// The columns groupLines reads, before lines (a select of no columns yet,
// "FROM PANMAE WHERE ..."), with wider's two after them.
Select lineColumns(const Select& lines, const std::optional<WiderPass>& wider = {}) {
    QStringList each{QStringLiteral("JAEPUMCOUNT")};
    for (const char* t : kLineTexts) each << QLatin1String(t);
    for (const char* c : kSums) each << QLatin1String(c);
    if (wider)
        each << QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(wider->counted)
             << wider->movement;
    Select s = lines;
    s.sql =
        QStringLiteral("SELECT ") + each.join(QStringLiteral(", ")) + QLatin1Char(' ') + lines.sql;
    return s;
}

// Runs select (key, four texts, the nine sums' columns, one row a line) and
// groups its rows as GROUP BY 1..5 would: the texts are CHARACTER SET NONE,
// which the engine compares as bytes padded with blanks, so lines differing
// only in trailing blanks are one group; NULL and '' stay apart. Groups come
// in the engine's order. Summed here rather than by the engine's GROUP BY:
// that sorts every line with the texts at full width. With wider, select
// reads its two columns after the sums (lineColumns).
std::vector<LineGroup> groupLines(db::Connection& conn, const Select& select, db::Transaction& tr,
                                  const std::optional<WiderPass>& wider = {}) {
    constexpr size_t kCountedAt = 5 + GroupSums::kValues, kMovedAt = kCountedAt + 1;
    // The id: has key, key, then per text has text, length, bytes without the
    // trailing blanks.
    GroupSums sums;
    std::string id;
    conn.forEachRaw(
        db::parseNamedParams(select.sql).sql, positionalParams(select), tr,
        [&](const db::RawRow& r) {
            id.clear();
            const bool hasKey = !r.isNull(0);
            const qint64 key = r.integer(0);
            if (wider) {
                (*wider->moved)[hasKey ? key : keyOf({})] += r.number(kMovedAt);
                if (r.integer(kCountedAt) == 0) return;
            }
            id.push_back(hasKey ? '1' : '0');
            id.append(reinterpret_cast<const char*>(&key), sizeof key);
            GroupSums::Lengths lengths{};
            for (size_t t = 0; t < lengths.size(); ++t) {
                if (r.isNull(1 + t)) {
                    id.push_back('0');
                    continue;
                }
                std::string_view b = r.bytes(1 + t);
                lengths[t] = static_cast<unsigned short>(b.size());
                while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
                const auto n = static_cast<unsigned short>(b.size());
                id.push_back('1');
                id.append(reinterpret_cast<const char*>(&n), sizeof n);
                id.append(b);
            }
            std::array<double, GroupSums::kValues> values;
            for (size_t s = 0; s < values.size(); ++s) values[s] = r.number(5 + s);
            sums.add(id, values.data(), lengths);
        });

    std::vector<LineGroup> groups;
    sums.forEach([&](std::string_view id, const std::array<double, GroupSums::kValues>& s,
                     const GroupSums::Lengths& lengths) {
        LineGroup g;
        qint64 key;
        memcpy(&key, id.data() + 1, sizeof key);
        if (id[0] == '1') g.key = key;
        size_t at = 1 + sizeof key;
        for (size_t t = 0; t < g.texts.size(); ++t) {
            if (id[at++] == '0') continue;
            unsigned short n;
            memcpy(&n, id.data() + at, sizeof n);
            at += sizeof n;
            std::string text(id.substr(at, n));
            text.resize(std::max<size_t>(n, lengths[t]), ' ');
            g.texts[t] = std::move(text);
            at += n;
        }
        g.sums = s;
        groups.push_back(std::move(g));
    });
    std::sort(groups.begin(), groups.end(), engineOrder);
    return groups;
}

// A product's month-sum movement (the stock keeper's left out when hidden),
// an expression over its row of the sums with %1 for the table's alias.
QString movedSql(bool hideStockKeeper) {
    return hideStockKeeper ? QStringLiteral("(%1.MOVED - %1.KEEPER_MOVED)")
                           : QStringLiteral("%1.MOVED");
}

// Each product's movement from the start of a month on, from its row of all
// months (its latest month and its movement over all months): all of it
// lies before that month when its latest month does, else its movement
// less its sums up to the end of the month before, read for those keys
// together once their rows are all in.
class MovedSinceMonth {
  public:
    MovedSinceMonth(int month, bool hideStockKeeper) : month_(month), hide_(hideStockKeeper) {}

    void add(qint64 key, qint64 lastMonth, double total, Movements& moved) {
        if (lastMonth < month_) {
            moved[key] = total - total;
            return;
        }
        later_ << key;
        totals_.insert(key, total);
    }

    // keys: about how many keys have sums.
    void finish(db::Connection& conn, db::Transaction& tr, qsizetype keys, Movements& moved) {
        const QHash<qint64, double> before = schema::sumsBeforeMonth(
            conn, tr, QStringLiteral("JAEPUM_MONTH_SUM"), QStringLiteral("JAEPUMCOUNT"),
            movedSql(hide_), month_, later_, keys);
        for (qint64 k : later_) moved[k] = totals_.value(k) - before.value(k);
    }

  private:
    int month_;
    bool hide_;
    QList<qint64> later_;
    QHash<qint64, double> totals_;
};

// Narrows s to the lines of keys (a NULL key: lines without one), each under
// a parameter named prefix and its position. A branch that no index serves
// ("1 = 0") would have the engine read the whole table, so it stands only
// for no keys at all.
void whereAnyKey(Select& s, const QVariantList& keys, const QString& prefix) {
    QStringList any;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].isNull()) {
            any << QStringLiteral("JAEPUMCOUNT IS NULL");
            continue;
        }
        const QString p = prefix + QString::number(i);
        any << QStringLiteral("JAEPUMCOUNT = :%1").arg(p);
        s.bind(p, keys[i]);
    }
    if (any.isEmpty()) any << QStringLiteral("1 = 0");
    s.where(QStringLiteral("(%1)").arg(any.join(QStringLiteral(" OR "))));
}

// The product key to group lines by. For the lines of a few keys named in
// the WHERE an expression: the engine then reads those keys' lines by the
// key index and sorts them, instead of walking the whole key index in its
// order to group them.
QString groupKey(bool fewKeys) {
    return fewKeys ? QStringLiteral("JAEPUMCOUNT + 0") : QStringLiteral("JAEPUMCOUNT");
}

// The lines that select's WHERE (a select of no columns yet, "FROM PANMAE
// WHERE ...") names, grouped as groupLines groups them. The engine sums them
// by product key alone, with each text's least and greatest value and how
// many lines have one: a key whose lines agree on all four texts (NULL apart,
// none ending in blanks) is one group, so only the lines of keys whose lines
// differ are read one by one. fewKeys: the WHERE names the keys.
std::vector<LineGroup> groupLinesByKey(db::Connection& conn, const Select& lines,
                                       db::Transaction& tr, bool fewKeys) {
    QStringList columns{groupKey(fewKeys) + QStringLiteral(" JAEPUMCOUNT")};
    columns << QStringLiteral("COUNT(*) LINES");
    for (size_t t = 0; t < std::size(kLineTexts); ++t)
        columns << QStringLiteral("MIN(%1) LEAST%2, MAX(%1) GREATEST%2, COUNT(%1) FILLED%2")
                       .arg(QLatin1String(kLineTexts[t]))
                       .arg(t);
    columns << sumsOver(nullptr, kSums, std::size(kSums));
    Select grouped = lines;
    grouped.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                  QLatin1Char(' ') + lines.sql;
    grouped.add(QStringLiteral("GROUP BY ") + groupKey(fewKeys));
    constexpr size_t kSumsAt = 2 + 3 * 4;

    std::vector<LineGroup> groups;
    QVariantList mixed;
    conn.forEachRaw(
        db::parseNamedParams(grouped.sql).sql, positionalParams(grouped), tr,
        [&](const db::RawRow& r) {
            LineGroup g;
            if (!r.isNull(0)) g.key = r.integer(0);
            const qint64 lineCount = r.integer(1);
            for (size_t t = 0; t < g.texts.size(); ++t) {
                const size_t at = 2 + 3 * t;
                const qint64 filled = r.integer(at + 2);
                if (filled == 0) continue;  // every line's text NULL
                const std::string_view least = r.bytes(at), greatest = r.bytes(at + 1);
                // Some NULL, texts that differ, or trailing blanks, whose
                // shortest the group takes: read line by line.
                if (filled != lineCount || db::compareBlankPadded(least, greatest) != 0 ||
                    least.ends_with(' ') || greatest.ends_with(' ')) {
                    mixed << g.keyValue();
                    return;
                }
                g.texts[t] = std::string(least);
            }
            for (size_t i = 0; i < g.sums.size(); ++i) g.sums[i] = r.number(kSumsAt + i);
            groups.push_back(std::move(g));
        });
    if (mixed.isEmpty()) {
        std::sort(groups.begin(), groups.end(), engineOrder);
        return groups;
    }

    // The lines of the keys whose texts differ; all lines when they are many.
    constexpr qsizetype kMostKeys = 100;
    Select one = lineColumns(lines);
    if (mixed.size() > kMostKeys) return groupLines(conn, one, tr);
    whereAnyKey(one, mixed, QStringLiteral("MX"));
    for (LineGroup& g : groupLines(conn, one, tr)) groups.push_back(std::move(g));
    std::sort(groups.begin(), groups.end(), engineOrder);
    return groups;
}

// The movement of the lines dated from `from` on, and before `before` when
// valid (the stock keeper's left out when hidden), by key; all keys, or
// those of keys.
Movements linesMoved(db::Connection& conn, db::Transaction& tr, const QDate& from,
                     const QDate& before, bool hideStockKeeper,
                     const std::optional<QVariantList>& keys) {
    Select lines;
    lines.add(QStringLiteral("SELECT %1, SUM(%2) FROM PANMAE")
                  .arg(groupKey(keys.has_value()), QLatin1String(kLineMovement)));
    // With keys those lead, not the date.
    const QString date = keys ? QStringLiteral("PANMAEDATE + 0") : QStringLiteral("PANMAEDATE");
    lines.where(QStringLiteral("(%1 >= :FROM_DAY)").arg(date))
        .bind(QStringLiteral("FROM_DAY"), dayStart(from));
    if (before.isValid())
        lines.where(QStringLiteral("(%1 < :BEFORE_DAY)").arg(date))
            .bind(QStringLiteral("BEFORE_DAY"), dayStart(before));
    if (hideStockKeeper) stockKeeperLinesOut(lines);
    if (keys) whereAnyKey(lines, *keys, QStringLiteral("P"));
    lines.add(QStringLiteral("GROUP BY ") + groupKey(keys.has_value()));
    Movements out;
    for (const db::Row& r : run(conn, lines, &tr).rows) out[keyOf(r[0])] = r[1].toDouble();
    return out;
}

// Takes from moved the lines of from's month that lie before from, by key;
// all keys, or those of keys.
void lessLinesBefore(db::Connection& conn, db::Transaction& tr, const QDate& from,
                     bool hideStockKeeper, const std::optional<QVariantList>& keys, Movements& moved) {
    const Movements before =
        linesMoved(conn, tr, QDate(from.year(), from.month(), 1), from, hideStockKeeper, keys);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        moved[it.key()] -= it.value();
}

// The movement of the products' lines dated from the start of `month` on
// (the stock keeper's left out when hidden), by key, from the month sums: of
// every product, or of those of `only`; keys without sums have none here.
// Each key's sums are read once: for a few keys out of many products each
// key's row of all months with its sums before the month, looked up by its
// key (about eight pages a key); else every product's row of all months by
// the month's index and the months before read for the keys changed since
// (about a page a row).
Movements movementsSinceMonth(db::Connection& conn, db::Transaction& tr, int month,
                              bool hideStockKeeper, const std::optional<QList<qint64>>& only = {},
                              qint64 products = 0) {
    constexpr qint64 kLookupPages = 8, kScanPagesPerProduct = 2;
    Movements out;
    const QString moved = movedSql(hideStockKeeper);
    if (only && qint64(only->size()) * kLookupPages < products * kScanPagesPerProduct) {
        const QString table = QStringLiteral("JAEPUM_MONTH_SUM"),
                      key = QStringLiteral("JAEPUMCOUNT");
        schema::forEachAllMonthsRow(conn, tr, table, key,
                                    moved.arg(QStringLiteral("A")) + QStringLiteral(", ") +
                                        schema::sumsBeforeMonthSql(table, key, moved),
                                    month, *only, [&](const db::RawRow& r) {
                                        out[r.integer(0)] = r.number(1) - r.number(2);
                                    });
        return out;
    }
    MovedSinceMonth since(month, hideStockKeeper);
    qsizetype keys = 0;
    const QSet<qint64> wanted = only ? QSet<qint64>(only->begin(), only->end()) : QSet<qint64>();
    conn.forEachRaw(QStringLiteral("SELECT A.JAEPUMCOUNT, A.LAST_MONTH, %1 FROM "
                                   "JAEPUM_MONTH_SUM A WHERE A.SUM_MONTH = ? PLAN (A INDEX "
                                   "(IDX_JAEPUM_MONTH_SUM_MONTH))")
                        .arg(moved.arg(QStringLiteral("A"))),
                    {schema::kAllMonths}, tr, [&](const db::RawRow& r) {
                        ++keys;
                        if (!only || wanted.contains(r.integer(0)))
                            since.add(r.integer(0), r.integer(1), r.number(2), out);
                    });
    since.finish(conn, tr, keys, out);
    return out;
}

// The same from `from` on: from the sums from its month on, less the lines
// of its month before it (those of lineKeys; all: none given).
Movements movementsSince(db::Connection& conn, db::Transaction& tr, const QDate& from,
                         bool hideStockKeeper, const std::optional<QList<qint64>>& only = {},
                         qint64 products = 0, const std::optional<QVariantList>& lineKeys = {}) {
    Movements out =
        movementsSinceMonth(conn, tr, schema::monthOf(from), hideStockKeeper, only, products);
    lessLinesBefore(conn, tr, from, hideStockKeeper, lineKeys, out);
    return out;
}

// The products a run lists, with their texts' cp949 bytes: a NULL text is
// empty, as the window shows it, and sorts first.
struct ListedProduct {
    int key = 0;
    std::array<std::string, 4> texts;  // name, size, colour, unit
    std::array<bool, 4> null{};
    double stock = 0;
};

constexpr const char* kListedSelect =
    "SELECT JAEPUMCOUNT, JAEPUMNAME, GUGAEK, COLOR, DANWI, HEUNJAEGO FROM JAEPUM";

// A row of kListedSelect, kept as the engine's bytes: ten thousand products
// are matched by name without decoding one.
void addListed(std::vector<ListedProduct>& products, const db::RawRow& r) {
    ListedProduct& p = products.emplace_back();
    p.key = int(r.integer(0));
    for (size_t t = 0; t < p.texts.size(); ++t) {
        p.null[t] = r.isNull(1 + t);
        p.texts[t] = r.bytes(1 + t);
    }
    p.stock = r.number(5);
}

// The products in use whose names the groups carry (a NULL name or an empty
// one: those without a name), among others that match none. A month's lines
// name a fraction of the products: few names are looked up by the name
// index, a bounded number a statement (each name costs about ten pages
// there), many by reading the products in use once (under two pages a
// product). The engine compares the names padded with blanks, so every
// product whose bytes equal a group's name is among them.
// productCount: about how many products there are.
std::vector<ListedProduct> productsNamedIn(db::Connection& conn, db::Transaction& tr,
                                           const std::vector<LineGroup>& groups,
                                           qint64 productCount) {
    std::set<std::string_view> names;
    bool unnamed = false;
    for (const LineGroup& g : groups) {
        std::string_view n = g.texts[0] ? std::string_view(*g.texts[0]) : std::string_view();
        while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
        if (n.empty())
            unnamed = true;
        else
            names.insert(n);
    }
    const QString inUse = QStringLiteral("사용");
    std::vector<ListedProduct> products;
    auto add = [&](const db::RawRow& r) { addListed(products, r); };
    if (qint64(names.size()) * 6 >= productCount) {
        conn.forEachRaw(QStringLiteral("%1 WHERE JAE_STOP = ?").arg(QLatin1String(kListedSelect)),
                        {inUse}, tr, add);
        return products;
    }
    if (unnamed)
        conn.forEachRaw(QStringLiteral("%1 WHERE JAE_STOP = ? AND (JAEPUMNAME IS NULL OR "
                                       "JAEPUMNAME = '')")
                            .arg(QLatin1String(kListedSelect)),
                        {inUse}, tr, add);
    // The names in statements of one size, the last repeated to fill it: one
    // prepared statement serves them all.
    constexpr int kPerStatement = 128;
    const QStringList marks(kPerStatement, QStringLiteral("?"));
    const QString sql = QStringLiteral("%1 WHERE JAE_STOP = ? AND JAEPUMNAME IN (%2)")
                            .arg(QLatin1String(kListedSelect), marks.join(QStringLiteral(", ")));
    auto at = names.begin();
    while (at != names.end()) {
        db::Params params{inUse};
        QByteArray name;
        for (int i = 0; i < kPerStatement; ++i) {
            if (at != names.end()) {
                name = QByteArray(at->data(), qsizetype(at->size()));
                ++at;
            }
            params << name;
        }
        conn.forEachRaw(sql, params, tr, add);
    }
    return products;
}

// A listed product's text as the engine gave it, for a parameter.
QVariant listedText(const ListedProduct& p, size_t t) {
    if (p.null[t]) return {};
    return codec::fromCp949(p.texts[t].data(), int(p.texts[t].size()));
}

// The listed products by name, each name's in order by name, size, colour,
// unit and key as the engine sorts them.
using ByName = std::unordered_map<std::string, std::vector<size_t>>;
ByName productsByName(const std::vector<ListedProduct>& products) {
    ByName byName;
    for (size_t i = 0; i < products.size(); ++i) byName[products[i].texts[0]].push_back(i);
    for (auto& [name, same] : byName) {
        if (same.size() < 2) continue;
        std::stable_sort(same.begin(), same.end(), [&](size_t a, size_t b) {
            const ListedProduct &x = products[a], &y = products[b];
            for (size_t t = 1; t < x.texts.size(); ++t) {
                if (x.null[t] != y.null[t]) return bool(x.null[t]);
                if (int d = db::compareBlankPadded(x.texts[t], y.texts[t]); d != 0) return d < 0;
            }
            return x.key < y.key;
        });
    }
    return byName;
}

}  // namespace

db::QueryResult productRows(db::Connection& conn, const ProductRun& rq) {
    const QString spec = rq.guGaek5 == QStringLiteral("2") ? QString() : rq.spec.trimmed();
    const QString name = rq.name.trimmed();
    return inSnapshot(conn, [&](db::Transaction& tr) {
        // The products in use, by name and size when typed.
        Select list;
        list.add(QLatin1String(kListedSelect));
        list.where(QStringLiteral("(JAE_STOP = :A_JAE_STOP)")).bind(QStringLiteral("A_JAE_STOP"),
                                                                     QStringLiteral("사용"));
        if (!name.isEmpty()) {
            list.where(QStringLiteral("(JAEPUMNAME = :A_JAEPUMNAME)"))
                .bind(QStringLiteral("A_JAEPUMNAME"), name);
            if (!spec.isEmpty())
                list.where(QStringLiteral("(GUGAEK = :A_GUGAEK)"))
                    .bind(QStringLiteral("A_GUGAEK"), spec);
        }
        // A month's run of every product looks up the names its lines carry
        // once they are grouped; the others list the products first.
        const bool oneMonth = rq.from.year() == rq.to.year() && rq.from.month() == rq.to.month();
        const bool namesAfter = name.isEmpty() && !rq.allProducts && oneMonth;
        std::vector<ListedProduct> products;
        if (!namesAfter)
            conn.forEachRaw(db::parseNamedParams(list.sql).sql, positionalParams(list), tr,
                            [&](const db::RawRow& r) { addListed(products, r); });

        // The lines of the period of the four kinds (the lines' own dates),
        // grouped by product and texts: the period rows.
        Select pass;
        pass.add(QStringLiteral("FROM PANMAE"));
        pass.bind(QStringLiteral("GDate2"), dayStart(rq.to.addDays(1)))
            .bind(QStringLiteral("K1"), QStringLiteral("매출"))
            .bind(QStringLiteral("K2"), QStringLiteral("매입"))
            .bind(QStringLiteral("K3"), QStringLiteral("반입"))
            .bind(QStringLiteral("K4"), QStringLiteral("반출"));
        QString counted = QStringLiteral("(SAEBU_GIBUN_NAME IN (:K1, :K2, :K3, :K4))");
        if (rq.hideStockKeeper) {
            bindStockKeeper(pass);
            counted += QStringLiteral(" AND ") + QLatin1String(kNotStockKeepers);
        }
        // A month's run of every product that ends at the month's end takes
        // the stock at its start from the sums up to that end less what the
        // period's lines moved: the pass reads every line of the period and
        // sums their movement as it groups those it counts, and the months
        // before need no read. Else the pass reads only the lines it counts.
        const bool sumsReady = schema::monthSumsReady(conn, &tr);
        const bool toMonthEnd = sumsReady && namesAfter && rq.to.day() == rq.to.daysInMonth();
        Movements periodMoved;
        std::optional<WiderPass> wider;
        if (toMonthEnd)
            wider = WiderPass{counted,
                              rq.hideStockKeeper ? QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END")
                                                       .arg(QLatin1String(kNotStockKeepers),
                                                            QLatin1String(kLineMovement))
                                                 : QLatin1String(kLineMovement),
                              &periodMoved};
        else
            pass.where(counted);
        // Only a list of one product narrows the period to its name (and size).
        if (products.size() == 1) {
            QString named = QStringLiteral("S_JAEPUM_NAME = :A_S_JAEPUM_NAME");
            pass.bind(QStringLiteral("A_S_JAEPUM_NAME"), listedText(products[0], 0));
            if (!spec.isEmpty()) {
                named += QStringLiteral(" AND S_GUGAEK = :A_S_GUGAEK");
                pass.bind(QStringLiteral("A_S_GUGAEK"), listedText(products[0], 1));
            }
            pass.where(QStringLiteral("(%1)").arg(named));
        }
        // With one product listed, only lines of its name (and size) make rows:
        // the pass then reads the lines of those lines' product keys alone.
        const std::optional<QVariantList> keys =
            products.size() == 1 && !rq.allProducts
                ? keysOfLinesNamed(conn, tr, listedText(products[0], 0),
                                   spec.isEmpty() ? QVariant() : listedText(products[0], 1))
                : std::nullopt;
        if (keys) whereAnyKey(pass, *keys, QStringLiteral("P"));
        // Those keys lead then, not the date.
        pass.where(keys ? QStringLiteral("(PANMAEDATE + 0 >= :GDate1 AND PANMAEDATE + 0 < :GDate2)")
                        : QStringLiteral("(PANMAEDATE >= :GDate1 AND PANMAEDATE < :GDate2)"))
            .bind(QStringLiteral("GDate1"), dayStart(rq.from));
        // What moved from the start on, for the stock at the start: of every
        // product with all products, or when the period passes a month's end
        // (its lines then name most products, and one read of all products'
        // month sums costs less than looking up each); else of the products
        // the rows show, once they are known. Until the sums are made, from
        // the lines since the start.
        const bool everyProduct = !keys && (rq.allProducts || !oneMonth);
        Movements moved;
        if (!sumsReady)
            moved = linesMoved(conn, tr, rq.from, {}, rq.hideStockKeeper, keys);
        else if (everyProduct)
            moved = movementsSince(conn, tr, rq.from, rq.hideStockKeeper);
        // A month's lines of every product are read as they are and summed
        // here: the engine's GROUP BY walks the whole product key index for
        // its order, which costs about as many pages as the lines.
        const std::vector<LineGroup> groups =
            namesAfter ? groupLines(conn, lineColumns(pass, wider), tr, wider)
                       : groupLinesByKey(conn, pass, tr, keys.has_value());
        // The products' last key, about how many there are.
        const qint64 productCount =
            conn.scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"),
                        {QStringLiteral("JAEPUM")}, &tr)
                .toLongLong();
        if (namesAfter) products = productsNamedIn(conn, tr, groups, productCount);
        const ByName byName = productsByName(products);

        // A row stands when a listed product has exactly its name and size (and
        // colour under "3"; an empty size and none are alike); the first such
        // gives the stock.
        const bool colour = rq.guGaek5 == QStringLiteral("3");
        std::vector<std::pair<const LineGroup*, size_t>> shown;  // group, its product
        for (const LineGroup& g : groups) {
            const auto named = byName.find(g.texts[0].value_or(std::string()));
            if (named == byName.end()) continue;
            auto same = [&](const ListedProduct& p, size_t t) {
                return p.texts[t] == g.texts[t].value_or(std::string());
            };
            for (size_t i : named->second) {
                if (same(products[i], 1) && (!colour || same(products[i], 2))) {
                    shown.emplace_back(&g, i);
                    break;
                }
            }
        }
        if (sumsReady && !everyProduct) {
            QList<qint64> shownKeys;
            for (const auto& [g, product] : shown)
                if (schema::productHasSums(g->keyValue())) shownKeys << *g->key;
            if (toMonthEnd) {
                moved = movementsSinceMonth(conn, tr, schema::monthOf(rq.to.addDays(1)),
                                            rq.hideStockKeeper, shownKeys, productCount);
                for (auto it = periodMoved.cbegin(); it != periodMoved.cend(); ++it)
                    moved[it.key()] += it.value();
            } else {
                moved = movementsSince(conn, tr, rq.from, rq.hideStockKeeper, shownKeys,
                                       productCount, keys);
            }
        }
        // Keys without month sums (free-text lines, lines without a product)
        // are read from their own lines, once, for a row that shows them.
        Movements withoutSums;
        const auto movedOf = [&](const QVariant& key) {
            const qint64 k = keyOf(key);
            if (!sumsReady || schema::productHasSums(key)) return moved.value(k);
            const auto known = withoutSums.constFind(k);
            if (known != withoutSums.constEnd()) return *known;
            return withoutSums[k] =
                       linesMoved(conn, tr, rq.from, {}, rq.hideStockKeeper, QVariantList{key})
                           .value(k);
        };
        db::QueryResult out = emptyProductRows();
        for (const auto& [group, match] : shown) {
            const LineGroup& g = *group;
            const QVariant key = g.keyValue();
            db::Row r = productRow(key, g.text(0), g.text(1), g.text(2), g.text(3),
                                   products[match].stock - movedOf(key));
            for (size_t s = 0; s < std::size(kSums); ++s) r[6 + s] = g.sums[s];
            out.rows.push_back(std::move(r));
        }
        if (rq.allProducts) addProductsWithoutLines(conn, rq.from, rq.to, movedOf, out, &tr);
        sortByNameAndSpec(out);
        return out;
    });
}

ProductFooter productFooter(const db::QueryResult& rows) {
    ProductFooter f;
    f.count = int(rows.rows.size());
    double* sums[] = {&f.sold,     &f.returnedIn,  &f.bought,       &f.returnedOut, &f.salesPay,
                      &f.returnInPay, &f.purchasePay, &f.returnOutPay, &f.profit};
    for (size_t r = 0; r < rows.rows.size(); ++r)
        for (size_t s = 0; s < std::size(kSums); ++s)
            *sums[s] += rows.value(r, QLatin1String(kSums[s])).toDouble();
    return f;
}

namespace {

// The product's condition: its key, and for lines without a product (-1) its
// name and size; no row counts as key 0.
void productCondition(Select& s, const ProductKey& p) {
    if (p.every) return;
    const QVariant key = p.key.isNull() ? QVariant(0) : p.key;
    s.where(QStringLiteral("(PS_1.JAEPUMCOUNT = :A_JAEPUMCOUNT)"))
        .bind(QStringLiteral("A_JAEPUMCOUNT"), key);
    if (key.toInt() == -1) {
        s.where(QStringLiteral("(PS_1.S_JAEPUM_NAME = :A1_S_JAEPUM_NAME)"))
            .bind(QStringLiteral("A1_S_JAEPUM_NAME"), p.name);
        // A line without a size may hold NULL or an empty text.
        s.where(QStringLiteral("(COALESCE(PS_1.S_GUGAEK, '') = :A1_S_GUGAEK)"))
            .bind(QStringLiteral("A1_S_GUGAEK"), p.spec.isNull() ? QStringLiteral("") : p.spec);
    }
}

// One product's lines are found by its key and their slips by theirs; left
// to itself the engine walks every slip of the period for them.
QString slipJoin(const ProductKey& p) {
    return p.every ? QStringLiteral("(PT.PANMAE_TOP_COUNT = PS_1.PANMAE_TOP_COUNT)")
                   : QStringLiteral("(PT.PANMAE_TOP_COUNT = PS_1.PANMAE_TOP_COUNT + 0)");
}

void stockKeeperOut(Select& s, bool hide) {
    if (hide)
        s.where(QStringLiteral("(PT.TOP_GOGAEKNAME <> :A_TOP_GOGAEKNAME OR PT.TOP_GOGAEKNAME IS NULL)"))
            .bind(QStringLiteral("A_TOP_GOGAEKNAME"), kStockKeeper);
}

}  // namespace

db::QueryResult productLines(db::Connection& conn, const TotalsFilter& f, const ProductKey& p,
                             bool hideStockKeeper, db::Transaction* tr) {
    Select s;
    s.add(QStringLiteral(
        "SELECT PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, PS_1.S_COLOR, PS_1.PANMAE_NO, "
        "PS_1.JAEPUMCOUNT, PS_1.SURANG, PS_1.DANGA, PS_1.PANMAEPAY, PS_1.J_MAEIB_DANGA_SUN, "
        "PS_1.BOX_JAEGO, PT.PANMAEDATE, PT.JUNPU_GUBUN_S, PT.TOP_GOGAEKNAME, "
        "PT.JAEPUM_SAEBU_CHANGGO_INT_S S_CGO, PT.JAEPUM_SAEBU_CHANGGO_INT SAEBU_CHANGGO_INT, "
        "PS_1.MAECHUL_GIBUN_SURANG, PS_1.MAECHUL_BANIB_SURANG, PS_1.MAEIB_GIBUN_SURANG, "
        "PS_1.MAEIB_BANCHUL_SURANG FROM PANMAE PS_1, PANMAETOP PT"));
    s.where(slipJoin(p));
    TotalsFilter five = f;
    if (five.kindItem > 4) five.kindItem = 0;  // the product window lists five kinds
    appendConditions(s, five, Period | Kind);
    productCondition(s, p);
    stockKeeperOut(s, hideStockKeeper);
    s.add(QStringLiteral("ORDER BY PT.PANMAEDATE, PT.TOP_GOGAEKNAME"));
    return run(conn, s, tr);
}

db::QueryResult productCustomers(db::Connection& conn, const TotalsFilter& f, const ProductKey& p,
                                 bool hideStockKeeper, db::Transaction* tr) {
    Select s;
    s.add(QStringLiteral("SELECT PS_1.JAEPUMCOUNT, ") + sumsOver("PS_1", kSums, std::size(kSums)) +
          QStringLiteral(", PS_1.S_TOP_GOGAEKNAME, PS_1.S_TOP_GOGUBUN_S, PS_1.S_TOP_DAMDANGNAME_S "
                         "FROM PANMAE PS_1, PANMAETOP PT"));
    s.where(slipJoin(p));
    appendConditions(s, f, Period);
    productCondition(s, p);
    stockKeeperOut(s, hideStockKeeper);
    s.add(QStringLiteral("GROUP BY PS_1.JAEPUMCOUNT, PS_1.S_TOP_GOGAEKNAME, PS_1.S_TOP_GOGUBUN_S, "
                         "PS_1.S_TOP_DAMDANGNAME_S ORDER BY PS_1.S_TOP_GOGAEKNAME"));
    return run(conn, s, tr);
}

namespace {

void detailConditions(LineConditions& extra, const DetailConditions& c) {
    const QString name = c.name.trimmed(), spec = c.spec.trimmed(),
                  customer = c.customer.trimmed();
    // A size counts only with a name.
    if (!name.isEmpty()) {
        if (!spec.isEmpty()) {
            extra.conditions << QStringLiteral("(PS_1.S_GUGAEK = :A_GUGAEK)");
            extra.params.insert(QStringLiteral("A_GUGAEK"), spec);
        }
        extra.conditions << QStringLiteral("(PS_1.S_JAEPUM_NAME = :A_JAEPUMNAME)");
        extra.params.insert(QStringLiteral("A_JAEPUMNAME"), name);
    }
    if (!customer.isEmpty()) {
        extra.conditions << QStringLiteral("(PS_1.S_TOP_GOGAEKNAME = :A_GoGaekName)");
        extra.params.insert(QStringLiteral("A_GOGAEKNAME"), customer);
    }
}

TotalsFilter fiveKinds(TotalsFilter f) {
    if (f.kindItem > 4) f.kindItem = 0;
    return f;
}

// "from <= column <= to", both bounds as given.
void range(QStringList& conditions, QHash<QString, QVariant>& params, const QString& column,
           const QString& name, const QString& from, const QString& to) {
    conditions << QStringLiteral("(%1 >= :%2_1 AND %1 <= :%2_2)").arg(column, name);
    params.insert(name.toUpper() + QStringLiteral("_1"), from);
    params.insert(name.toUpper() + QStringLiteral("_2"), to);
}

bool filled(const QString& s) { return !s.trimmed().isEmpty(); }

}  // namespace

db::QueryResult productDetails(db::Connection& conn, const TotalsFilter& f,
                               const DetailConditions& c, db::Transaction* tr) {
    LineConditions extra;
    detailConditions(extra, c);
    return periodLines(conn, fiveKinds(f), Period | Kind, extra,
                       QStringLiteral("PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, PS_1.S_COLOR, "
                                      "PS_1.S_TOP_GOGAEKNAME, PT.PANMAEDATE, PS_1.PANMAE_COUNT, "
                                      "PS_1.PANMAE_NO"),
                       tr);
}

DetailFooter detailFooter(const db::QueryResult& rows) {
    DetailFooter f;
    f.lines = lineFooter(rows);
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        const double pay = rows.value(r, QStringLiteral("PANMAEPAY")).toDouble();
        if (rows.value(r, QStringLiteral("MAECHUL_GIBUN_SURANG")).toDouble() > 0) f.salesPay += pay;
        if (rows.value(r, QStringLiteral("MAEIB_GIBUN_SURANG")).toDouble() > 0) f.purchasePay += pay;
    }
    return f;
}

namespace {

// Customer keys from .. to, both in.
using KeyRuns = std::vector<std::pair<qint64, qint64>>;

// The customers whose business name is in the range, as runs of consecutive
// existing keys; none when they make too many. A slip's customer key is then
// tested against the runs instead of reading the customer's row once a slip.
std::optional<KeyRuns> customerRuns(db::Connection& conn, db::Transaction& tr, const QString& from,
                                    const QString& to) {
    constexpr size_t kMostRuns = 32;
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT GOGAEKCOUNT, (SAUP_GOGAEKNAME >= ? AND SAUP_GOGAEKNAME <= ?) "
                       "FROM GOGAEK ORDER BY GOGAEKCOUNT"),
        {from, to}, &tr);
    KeyRuns runs;
    bool previousIn = false;
    qint64 previous = 0;
    for (const db::Row& row : r.rows) {
        const qint64 key = row[0].toLongLong();
        const bool in = row[1].toBool();
        if (in && previousIn && key == previous + 1)
            runs.back().second = key;
        else if (in)
            runs.emplace_back(key, key);
        if (runs.size() > kMostRuns) return std::nullopt;
        previousIn = in;
        previous = key;
    }
    return runs;
}

}  // namespace

db::QueryResult conditionRows(db::Connection& conn, const ProductConditions& c,
                              int* periodRows) {
    const bool category = filled(c.category), codes = filled(c.codeFrom),
               customers = filled(c.customerFrom);
    return inSnapshot(conn, [&](db::Transaction& tr) {
        // The products of the category and code range, in use or not.
        Select list;
        list.add(QLatin1String(kListedSelect));
        if (category)
            list.where(QStringLiteral("(JAEGUBUNK1_S = :A_JAEGUBUNK1)"))
                .bind(QStringLiteral("A_JAEGUBUNK1"), c.category.trimmed());
        if (codes) {
            QStringList cond;
            range(cond, list.params, QStringLiteral("JAEPUMCODE"), QStringLiteral("A_JAEPUMCODE"),
                  c.codeFrom, c.codeTo);
            list.where(cond.first());
        }
        const db::QueryResult products = run(conn, list, &tr);
        QHash<qint64, size_t> byKey;
        for (size_t i = 0; i < products.rows.size(); ++i) byKey.insert(keyOf(products.rows[i][0]), i);

        // One pass over every line from the start on (the slips' dates), grouped
        // by product and whether the line counts in the period (its slip's date
        // and customer): the period's sums and, over both halves, every line's
        // movement. The product list's category and codes decide by key below.
        QString inPeriod = QStringLiteral("PT.PANMAEDATE < :GDate2");
        Select pass;
        pass.bind(QStringLiteral("GDate2"), dayStart(c.to.addDays(1)));
        std::optional<KeyRuns> runs;
        if (customers) runs = customerRuns(conn, tr, c.customerFrom, c.customerTo);
        const bool joinCustomers = customers && !runs;
        if (runs) {
            QStringList any{QStringLiteral("1 = 0")};
            for (size_t i = 0; i < runs->size(); ++i) {
                any << QStringLiteral("PT.GOGAEKCOUNT BETWEEN :R%1_1 AND :R%1_2").arg(i);
                pass.bind(QStringLiteral("R%1_1").arg(i), (*runs)[i].first)
                    .bind(QStringLiteral("R%1_2").arg(i), (*runs)[i].second);
            }
            inPeriod += QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR ")));
        } else if (joinCustomers) {
            inPeriod += QStringLiteral(" AND GO.SAUP_GOGAEKNAME >= :A_SAUP_GOGAEKNAME_1 AND "
                                       "GO.SAUP_GOGAEKNAME <= :A_SAUP_GOGAEKNAME_2");
            pass.bind(QStringLiteral("A_SAUP_GOGAEKNAME_1"), c.customerFrom)
                .bind(QStringLiteral("A_SAUP_GOGAEKNAME_2"), c.customerTo);
        }
        QStringList columns{QStringLiteral("PS_1.JAEPUMCOUNT"),
                            QStringLiteral("(%1) IN_PERIOD").arg(inPeriod)};
        for (const char* col : kSums)
            columns << QStringLiteral("SUM(PS_1.%1) %1").arg(QLatin1String(col));
        // The period's slips lead (their date index), each slip's lines follow
        // by its key: walking every line for its slip costs far more.
        pass.add(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                 QStringLiteral(" FROM PANMAETOP PT") +
                 (joinCustomers
                      ? QStringLiteral(" LEFT JOIN GOGAEK GO ON GO.GOGAEKCOUNT = PT.GOGAEKCOUNT")
                      : QString()) +
                 QStringLiteral(" JOIN PANMAE PS_1 ON PS_1.PANMAE_TOP_COUNT = "
                                "PT.PANMAE_TOP_COUNT + 0"));
        pass.where(QStringLiteral("(PT.PANMAEDATE >= :GDate_T)"))
            .bind(QStringLiteral("GDate_T"), dayStart(c.from));
        pass.add(QStringLiteral("GROUP BY 1, 2"));
        Movements moved;
        db::QueryResult totals;
        for (const db::Row& g : run(conn, pass, &tr).rows) {
            moved[keyOf(g[0])] += movementOf(g, 2);
            if (!g[1].toBool()) continue;
            db::Row t{g[0]};
            for (size_t i = 0; i < std::size(kSums); ++i) t.push_back(g[2 + i].toDouble());
            totals.rows.push_back(std::move(t));
        }

        db::QueryResult out = emptyProductRows();
        for (const db::Row& t : totals.rows) {
            const auto at = byKey.constFind(keyOf(t[0]));
            if (at == byKey.constEnd()) continue;
            const db::Row& p = products.rows[*at];
            db::Row r = productRow(t[0], p[1], p[2], p[3], p[4],
                                   p[5].toDouble() - moved.value(keyOf(t[0])));
            for (size_t s = 0; s < std::size(kSums); ++s) r[6 + s] = t[1 + s].toDouble();
            out.rows.push_back(std::move(r));
        }
        if (periodRows) *periodRows = int(out.rows.size());
        if (c.allProducts)
            addProductsWithoutLines(
                conn, c.from, c.to, [&](const QVariant& key) { return moved.value(keyOf(key)); },
                out, &tr);
        sortByNameAndSpec(out);
        return out;
    });
}

QStringList productCategories(db::Connection& conn) {
    QStringList out;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT BULU_NAME FROM JAEPUM_BULU ORDER BY BULU_NO")).rows)
        out << text(r.at(0));
    return out;
}

bool productCategoryExists(db::Connection& conn, const QString& name) {
    return !conn.scalar(QStringLiteral("SELECT FIRST 1 1 FROM JAEPUM_BULU WHERE BULU_NAME = ?"),
                        {name.trimmed()})
                .isNull();
}

QString conditionCustomerSelect() {
    return QStringLiteral("SELECT * FROM GOGAEK WHERE (SAUP_GOGAEKNAME LIKE :SJuso1) OR "
                          "(GOGAEKNAME LIKE :SJuso1) ORDER BY SAUP_GOGAEKNAME, GOGAEKCOUNT");
}

db::QueryResult conditionDetails(db::Connection& conn, const ProductConditions& c,
                                 db::Transaction* tr) {
    LineConditions extra;
    detailConditions(extra, c.detail);
    if (filled(c.customerFrom))
        range(extra.conditions, extra.params, QStringLiteral("PS_1.S_TOP_SAUP_GOGAEKNAME"),
              QStringLiteral("A_SAUP_GOGAEKNAME"), c.customerFrom, c.customerTo);
    if (filled(c.category)) {
        extra.conditions << QStringLiteral("(PS_1.H_CODE = :B_JAEGUBUNK1)");
        extra.params.insert(QStringLiteral("B_JAEGUBUNK1"), c.category.trimmed());
    }
    if (filled(c.codeFrom))
        range(extra.conditions, extra.params, QStringLiteral("PS_1.S_JAEPUMCODE"),
              QStringLiteral("A_JAEPUMCODE"), c.codeFrom, c.codeTo);
    return periodLines(conn, fiveKinds({c.from, c.to, c.kind, {}, {}}), Period | Kind, extra,
                       QStringLiteral("PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, PS_1.S_COLOR, "
                                      "PS_1.S_TOP_GOGAEKNAME, PS_1.PANMAEDATE, PS_1.PANMAE_NO, "
                                      "PS_1.PANMAE_COUNT"),
                       tr);
}

}  // namespace vimbo::reports
