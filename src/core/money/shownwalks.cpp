#include "core/money/shownwalks.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/schema/schema.h"

namespace vimbo::money {

bool ShownCustomer::operator==(const ShownCustomer& o) const {
    if (total != o.total || slips.size() != o.slips.size()) return false;
    for (auto it = slips.cbegin(); it != slips.cend(); ++it) {
        const auto other = o.slips.constFind(it.key());
        if (other == o.slips.cend() || other->before != it->before || other->after != it->after ||
            other->pallets != it->pallets)
            return false;
    }
    return true;
}

namespace {

struct Kept {
    QHash<int, ShownCustomer> customers;
    QHash<int, int> owners;  // slip key -> the customer whose walk shows it
    // Totals to write into the table of shown receivables (none: the row goes).
    QHash<int, std::optional<double>> pending;
    bool tableReady = false;  // the table is there (looked at again while not)
    bool reviewed = false;    // the next read shows them as they are (reviewedForNextRead)

    void rebuildSlips() {
        owners.clear();
        for (auto c = customers.cbegin(); c != customers.cend(); ++c)
            for (auto s = c->slips.cbegin(); s != c->slips.cend(); ++s)
                owners.insert(s.key(), c.key());
    }
    const ShownSlip* slip(int key) const {
        const auto owner = owners.constFind(key);
        if (owner == owners.cend()) return nullptr;
        const auto c = customers.constFind(*owner);
        if (c == customers.cend()) return nullptr;
        const auto s = c->slips.constFind(key);
        return s == c->slips.cend() ? nullptr : &*s;
    }
};

// Walks kept by connection. Two PCs in one process (the tests) walk on two
// threads, each on its own connection: one lock for the map and the rows.
std::mutex& keptLock() {
    static std::mutex m;
    return m;
}
std::unordered_map<const db::Connection*, std::shared_ptr<Kept>>& keptByConnection() {
    static std::unordered_map<const db::Connection*, std::shared_ptr<Kept>> kept;
    return kept;
}

bool isColumn(const db::ColumnInfo& c, const char* relation, const char* field) {
    return c.relation == QLatin1String(relation) && c.field == QLatin1String(field);
}

// Where each figure the walk gives stands in a result, and the key it goes by.
struct Places {
    int customer = -1, slip = -1;
    std::vector<int> totals, before, after, pallets;
};

// A key column: the table's own, else one a grouped derived table passed on
// under the key's name (the engine then names no table for it).
int keyColumn(const db::QueryResult& r, const char* field,
              std::initializer_list<const char*> tables) {
    int byName = -1;
    for (const char* table : tables)
        for (size_t i = 0; i < r.columns.size(); ++i)
            if (isColumn(r.columns[i], table, field)) return int(i);
    for (size_t i = 0; i < r.columns.size(); ++i)
        if (byName < 0 && r.columns[i].relation.isEmpty() &&
            r.columns[i].name == QLatin1String(field))
            byName = int(i);
    return byName;
}

Places placesIn(const db::QueryResult& r) {
    Places p;
    for (size_t i = 0; i < r.columns.size(); ++i) {
        const db::ColumnInfo& c = r.columns[i];
        const int at = int(i);
        if (isColumn(c, "GOGAEK", "TOTALMISUPAY"))
            p.totals.push_back(at);
        else if (isColumn(c, "PANMAETOP", "TOPGITAN3"))
            p.before.push_back(at);
        else if (isColumn(c, "PANMAETOP", "T28N1"))
            p.after.push_back(at);
        else if (isColumn(c, "PANMAETOP", "TOP_N_PALLET"))
            p.pallets.push_back(at);
    }
    if (!p.totals.empty()) p.customer = keyColumn(r, "GOGAEKCOUNT", {"GOGAEK", "PANMAETOP"});
    if (!p.before.empty() || !p.after.empty() || !p.pallets.empty())
        p.slip = keyColumn(r, "PANMAE_TOP_COUNT", {"PANMAETOP", "PANMAE"});
    return p;
}

void showKept(const Kept& kept, db::QueryResult& r) {
    if (kept.customers.isEmpty() || r.rows.empty()) return;
    const Places p = placesIn(r);
    const bool totals = p.customer >= 0 && !p.totals.empty();
    const bool slips = p.slip >= 0 && !(p.before.empty() && p.after.empty() && p.pallets.empty());
    if (!totals && !slips) return;
    for (db::Row& row : r.rows) {
        if (totals) {
            const auto c = kept.customers.constFind(row[size_t(p.customer)].toInt());
            if (c != kept.customers.cend())
                for (int at : p.totals) row[size_t(at)] = c->total;
        }
        if (slips) {
            const ShownSlip* s = kept.slip(row[size_t(p.slip)].toInt());
            if (!s) continue;
            for (int at : p.before) row[size_t(at)] = s->before;
            for (int at : p.after) row[size_t(at)] = s->after;
            for (int at : p.pallets) row[size_t(at)] = s->pallets;
        }
    }
}

// Whether a result carries figures a kept walk stands in for, with their key.
bool showsFigures(const db::QueryResult& r) {
    const Places p = placesIn(r);
    return (p.customer >= 0 && !p.totals.empty()) ||
           (p.slip >= 0 && !(p.before.empty() && p.after.empty() && p.pallets.empty()));
}

// The kept customers a result shows: by their key, or by a slip of theirs.
std::vector<int> keptIn(const Kept& kept, const db::QueryResult& r) {
    std::vector<int> out;
    if (kept.customers.isEmpty() || r.rows.empty()) return out;
    const Places p = placesIn(r);
    const bool totals = p.customer >= 0 && !p.totals.empty();
    const bool slips = p.slip >= 0 && !(p.before.empty() && p.after.empty() && p.pallets.empty());
    if (!totals && !slips) return out;
    auto add = [&out](int key) {
        if (std::find(out.begin(), out.end(), key) == out.end()) out.push_back(key);
    };
    for (const db::Row& row : r.rows) {
        if (totals) {
            const int key = row[size_t(p.customer)].toInt();
            if (kept.customers.contains(key)) add(key);
        }
        if (slips) {
            const auto owner = kept.owners.constFind(row[size_t(p.slip)].toInt());
            if (owner != kept.owners.cend()) add(*owner);
        }
    }
    return out;
}

thread_local int storedReads = 0;

// Up to this many kept customers in a result are looked at one by one.
constexpr size_t kOneByOne = 8;

std::shared_ptr<Kept> keptFor(db::Connection& conn, bool make);

// The kept customers of keys whose due marks changed since their walk was
// kept (a commit of their slips, whoever wrote): what is shown for them is
// looked at again before anything shows it.
void reviewEnded(db::Connection& conn, const std::vector<int>& keys) {
    std::vector<std::pair<int, DueStamp>> kept;
    {
        std::lock_guard<std::mutex> g(keptLock());
        const std::shared_ptr<Kept> k = keptFor(conn, false);
        if (!k) return;
        for (int key : keys) {
            const auto it = k->customers.constFind(key);
            if (it != k->customers.cend()) kept.emplace_back(key, it->stamp);
        }
    }
    if (kept.empty()) return;
    StoredReads raw;
    // Many kept customers in one result: the marks of all read at once.
    std::optional<std::map<int, DueStamp>> all;
    if (kept.size() > kOneByOne) {
        try {
            all = dueStamps(conn);
        } catch (const db::LostConnectionError&) {
            throw;
        } catch (const std::exception& e) {
            qWarning("the marks of kept walks were not read: %s", e.what());
        }
    }
    for (const auto& [key, stamp] : kept) {
        try {
            DueStamp now;
            if (all) {
                const auto it = all->find(key);
                if (it != all->end()) now = it->second;
            } else {
                now = dueStamp(conn, key);
            }
            if (now.isEmpty())
                forgetShown(conn, key);
            else if (now != stamp)
                reviewShown(conn, key);
        } catch (const db::LostConnectionError&) {
            throw;
        } catch (const std::exception& e) {
            // What is stored is shown rather than a walk no longer known to hold.
            qWarning("a kept walk was not looked at again: %s", e.what());
            forgetShown(conn, key);
        }
    }
    flushShown(conn);
}

// The connection's kept walks, made (and its reads shown through them) on
// first need; null when it has none and make is false.
std::shared_ptr<Kept> keptFor(db::Connection& conn, bool make) {
    auto& all = keptByConnection();
    const auto it = all.find(&conn);
    if (it != all.end()) return it->second;
    if (!make) return nullptr;
    auto kept = std::make_shared<Kept>();
    all.emplace(&conn, kept);
    std::weak_ptr<Kept> weak = kept;
    db::Connection* reader = &conn;  // owns this hook, so outlives it
    conn.onReadResult = [weak, reader](db::QueryResult& r) {
        if (StoredReads::active()) return;
        const std::shared_ptr<Kept> k = weak.lock();
        if (!k) return;
        std::vector<int> shown;
        bool reviewed = false;
        {
            std::lock_guard<std::mutex> g(keptLock());
            // The first read of figures after the look takes it (a read of
            // keys alone, as a search's, leaves it).
            if (showsFigures(r)) reviewed = std::exchange(k->reviewed, false);
            shown = keptIn(*k, r);
        }
        if (shown.empty()) return;
        if (!reviewed) reviewEnded(*reader, shown);
        std::lock_guard<std::mutex> g(keptLock());
        showKept(*k, r);
    };
    const db::Connection* key = &conn;
    QObject::connect(&conn, &QObject::destroyed, [key] {
        std::lock_guard<std::mutex> g(keptLock());
        keptByConnection().erase(key);
    });
    return kept;
}

}  // namespace

StoredReads::StoredReads() { ++storedReads; }
StoredReads::~StoredReads() { --storedReads; }
bool StoredReads::active() { return storedReads > 0; }

bool keepShown(db::Connection& conn, int customerKey, const ShownCustomer& shown) {
    std::lock_guard<std::mutex> g(keptLock());
    const std::shared_ptr<Kept> kept = keptFor(conn, true);
    const auto it = kept->customers.find(customerKey);
    if (it != kept->customers.end() && *it == shown) {
        it->stamp = shown.stamp;
        return false;
    }
    if (it == kept->customers.end() || it->total != shown.total)
        kept->pending.insert(customerKey, shown.total);
    kept->customers.insert(customerKey, shown);
    kept->rebuildSlips();
    return true;
}

void reviewedForNextRead(db::Connection& conn) {
    std::lock_guard<std::mutex> g(keptLock());
    if (const std::shared_ptr<Kept> kept = keptFor(conn, false)) kept->reviewed = true;
}

bool keptAsOf(db::Connection& conn, int customerKey, const DueStamp& stamp) {
    std::lock_guard<std::mutex> g(keptLock());
    const std::shared_ptr<Kept> kept = keptFor(conn, false);
    if (!kept) return false;
    const auto it = kept->customers.constFind(customerKey);
    return it != kept->customers.cend() && it->stamp == stamp;
}

void forgetShown(db::Connection& conn, int customerKey) {
    std::lock_guard<std::mutex> g(keptLock());
    const std::shared_ptr<Kept> kept = keptFor(conn, false);
    if (!kept || !kept->customers.remove(customerKey)) return;
    kept->pending.insert(customerKey, std::nullopt);
    kept->rebuildSlips();
}

void forgetShownBut(db::Connection& conn, const std::vector<int>& due) {
    std::lock_guard<std::mutex> g(keptLock());
    const std::shared_ptr<Kept> kept = keptFor(conn, false);
    if (!kept || kept->customers.isEmpty()) return;
    bool removed = false;
    for (auto it = kept->customers.begin(); it != kept->customers.end();) {
        if (!std::binary_search(due.begin(), due.end(), it.key())) {
            kept->pending.insert(it.key(), std::nullopt);
            it = kept->customers.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) kept->rebuildSlips();
}

std::vector<int> shownCustomers(db::Connection& conn) {
    std::lock_guard<std::mutex> g(keptLock());
    const std::shared_ptr<Kept> kept = keptFor(conn, false);
    std::vector<int> keys;
    if (kept) keys.assign(kept->customers.keyBegin(), kept->customers.keyEnd());
    std::sort(keys.begin(), keys.end());
    return keys;
}

namespace {
const QString kShownTable = QString::fromLatin1(schema::kShownTotalsTable);

// Whether the table of shown receivables is there: a database made before it
// lists by the stored figures until the sign-in's step adds it.
bool shownTableReady(db::Connection& conn) {
    {
        std::lock_guard<std::mutex> g(keptLock());
        const std::shared_ptr<Kept> kept = keptFor(conn, true);
        if (kept->tableReady) return true;
    }
    const bool ready = conn.tableExists(kShownTable);
    std::lock_guard<std::mutex> g(keptLock());
    keptFor(conn, true)->tableReady = ready;
    return ready;
}
}  // namespace

void flushShown(db::Connection& conn) {
    QHash<int, std::optional<double>> pending;
    {
        std::lock_guard<std::mutex> g(keptLock());
        const std::shared_ptr<Kept> kept = keptFor(conn, false);
        if (!kept || kept->pending.isEmpty()) return;
        pending.swap(kept->pending);
    }
    if (!shownTableReady(conn)) return;
    try {
        // Rows of a global temporary table are written even in a read-only
        // transaction, and are the attachment's alone: no lock to wait for.
        db::TxOptions o;
        o.readOnly = true;
        o.wait = false;
        auto tr = conn.begin(o);
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            if (*it)
                conn.execute(QStringLiteral("UPDATE OR INSERT INTO %1 (GOGAEKCOUNT, TOTALMISUPAY) "
                                            "VALUES (?, ?) MATCHING (GOGAEKCOUNT)")
                                 .arg(kShownTable),
                             {it.key(), **it}, tr.get());
            else
                conn.execute(
                    QStringLiteral("DELETE FROM %1 WHERE GOGAEKCOUNT = ?").arg(kShownTable),
                    {it.key()}, tr.get());
        }
        tr->commit();
    } catch (const db::LostConnectionError&) {
        throw;
    } catch (const std::exception& e) {
        // Written with the next change; what is newer there stays.
        qWarning("the shown receivables were not written: %s", e.what());
        std::lock_guard<std::mutex> g(keptLock());
        if (const std::shared_ptr<Kept> kept = keptFor(conn, false))
            for (auto it = pending.cbegin(); it != pending.cend(); ++it)
                if (!kept->pending.contains(it.key())) kept->pending.insert(it.key(), *it);
    }
}

QString shownTotalSql(db::Connection& conn, const QString& keyColumn, const QString& storedColumn) {
    flushShown(conn);
    if (!shownTableReady(conn)) return storedColumn;
    return QStringLiteral(
               "COALESCE((SELECT SHOWN.TOTALMISUPAY FROM %1 SHOWN WHERE "
               "SHOWN.GOGAEKCOUNT = %2), %3)")
        .arg(kShownTable, keyColumn, storedColumn);
}

double shownTotal(db::Connection& conn, int customerKey, double stored) {
    if (StoredReads::active()) return stored;
    reviewEnded(conn, {customerKey});
    std::lock_guard<std::mutex> g(keptLock());
    const std::shared_ptr<Kept> kept = keptFor(conn, false);
    if (!kept) return stored;
    const auto it = kept->customers.constFind(customerKey);
    return it == kept->customers.cend() ? stored : it->total;
}

QVariant shownBalanceAfter(db::Connection& conn, int slipKey, const QVariant& stored) {
    if (StoredReads::active()) return stored;
    std::optional<int> owner;
    {
        std::lock_guard<std::mutex> g(keptLock());
        const std::shared_ptr<Kept> kept = keptFor(conn, false);
        if (!kept) return stored;
        const auto it = kept->owners.constFind(slipKey);
        if (it == kept->owners.cend()) return stored;
        owner = *it;
    }
    reviewEnded(conn, {*owner});
    std::lock_guard<std::mutex> g(keptLock());
    const std::shared_ptr<Kept> kept = keptFor(conn, false);
    const ShownSlip* s = kept ? kept->slip(slipKey) : nullptr;
    return s ? s->after : stored;
}

}  // namespace vimbo::money
