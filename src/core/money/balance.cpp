#include "core/money/balance.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/changes.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/money/detail.h"
#include "core/money/rounding.h"
#include "core/money/walk.h"
#include "core/schema/schema.h"
#include "core/session.h"
#include "core/slips/slipplans.h"
#include "core/stamps.h"

namespace vimbo::money {

using namespace detail;

namespace {

// Slip columns a walk may write, in the order they are written.
enum Col {
    cTopGitaN3,
    cT28N1,
    cTopNPallet,
    cNCache,
    cDcPay1,
    cDcPay2,
    cSuibJichul,
    cTopMaeibMisuPay,
    cMisuPay,
    cCols
};
const char* const kColNames[cCols] = {
    "TOPGITAN3", "T28N1",   "TOP_N_PALLET",      "NCACHE",
    "DCPAY_1",   "DCPAY_2", "SUIB_JICHUL_GUBUN", "TOP_MAEIB_MISU_PAY",
    "MISUPAY"};
// Columns only read.
enum In {
    iKey,
    iCustomer,
    iKind,
    iTopN3,
    iDcPay,
    iPayGrubTopName,
    iNMoney,
    iBangk,
    iTopMaeibPay,
    iMaeibMisuPay,
    iIns
};
const char* const kInNames[iIns] = {
    "PANMAE_TOP_COUNT",  "GOGAEKCOUNT", "JUNPU_GUBUN", "TOP_N_3",       "DCPAY",
    "PAY_GRUB_TOP_NAME", "NMONEY",      "BANGK",       "TOP_MAEIB_PAY", "MAEIB_MISU_PAY"};

struct Slip {
    QVariant in[iIns];
    QVariant col[cCols];
    unsigned dirty = 0;
    int kind() const { return int(num(in[iKind])); }
    // Writes a column where the new value differs from what the row holds.
    void set(Col c, const QVariant& v) {
        if (sameValue(col[c], v)) return;
        col[c] = v;
        dirty |= 1u << c;
    }
};

bool carriesBalance(int kind) { return kind >= 3 && kind <= 6; }

const QVariant kEmpty;

// The standard and the hosted walk over one customer's slips in balance order,
// from the balance and pallet count of the slips before them.
double walkBalances(std::vector<Slip*>& slips, bool hosted, double b = 0, double pallets = 0) {
    for (Slip* s : slips) {
        pallets += whole(s->in[iTopN3]);
        if (num(s->col[cTopNPallet]) != pallets) s->set(cTopNPallet, pallets);
        if (carriesBalance(s->kind())) {
            const double misu = num(s->col[cMisuPay]);
            if (num(s->col[cTopGitaN3]) != b)
                s->set(cTopGitaN3, hosted ? b : double(Round_By_Unit(kRoundTowardZero, 1, b)));
            const long double after = static_cast<long double>(b) + misu;
            if (static_cast<long double>(num(s->col[cT28N1])) != after)
                s->set(cT28N1, hosted ? double(after)
                                      : double(Round_By_Unit(kRoundTowardZero, 1, double(after))));
            b = double(after);
            if (isEmpty(s->col[cT28N1])) s->set(cT28N1, 0.0);
        } else if (!isEmpty(s->col[cT28N1]) || !isEmpty(s->col[cTopGitaN3])) {
            s->set(cT28N1, kEmpty);
            s->set(cTopGitaN3, kEmpty);
        }
        if (isEmpty(s->col[cNCache])) s->set(cNCache, 0.0);
    }
    return b;
}

// The repair walk: from the opening receivable, every slip, the discount split
// and the purchase and payment slips' own columns rebuilt on the way.
double walkRepair(std::vector<Slip*>& slips, double opening) {
    double b = opening;  // a whole number throughout
    for (Slip* s : slips) {
        if (num(s->in[iDcPay]) == 0) {
            s->set(cDcPay1, 0.0);
            s->set(cDcPay2, 0.0);
        }
        const int kind = s->kind();
        if (carriesBalance(kind) && isEmpty(s->col[cSuibJichul])) {
            // The category code is numeric text; anything else cannot go into
            // the integer column and is left alone.
            bool ok = false;
            const int code = text(s->in[iPayGrubTopName]).trimmed().toInt(&ok);
            if (ok) s->set(cSuibJichul, code);
        }
        if (kind == 4)
            s->set(cTopMaeibMisuPay,
                   double(-(static_cast<long double>(num(s->in[iNMoney])) + num(s->col[cNCache]) +
                            num(s->in[iBangk]) + num(s->in[iDcPay]))));
        if (kind == 6) {
            s->set(cTopMaeibMisuPay, double(static_cast<long double>(num(s->in[iTopMaeibPay])) -
                                            num(s->in[iMaeibMisuPay]) - num(s->col[cDcPay2])));
            s->set(cMisuPay, double(static_cast<long double>(num(s->in[iMaeibMisuPay])) +
                                    num(s->in[iDcPay]) - num(s->in[iTopMaeibPay])));
        }
        if (carriesBalance(kind)) {
            const double misu = num(s->col[cMisuPay]);
            if (num(s->col[cTopGitaN3]) != b) s->set(cTopGitaN3, b);
            const long double after = static_cast<long double>(b) + misu;
            if (static_cast<long double>(num(s->col[cT28N1])) != after)
                s->set(cT28N1, double(after));
            b += wholeNumber(misu);
            if (isEmpty(s->col[cT28N1])) s->set(cT28N1, 0.0);
        } else {
            s->set(cT28N1, kEmpty);
            s->set(cTopGitaN3, kEmpty);
        }
    }
    return b;
}

QString placeholders(int n) {
    QStringList q;
    for (int i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

const int kChunk = 100;  // customers per statement and transaction in a long run

// Marks the main window busy while customer totals are posted.
struct BusyMark {
    explicit BusyMark(db::Connection& conn) : on(DM1 && DM1->pFIBDatabase1 == &conn) {
        if (on) DM1->setBusy(true);
    }
    ~BusyMark() {
        if (on) DM1->setBusy(false);
    }
    bool on;
};

// The columns a walk reads, in the order readSlips takes them.
QString walkColumns(BalanceWalk walk) {
    QStringList cols;
    const int nIn = walk == BalanceWalk::Repair ? iIns : iTopN3 + 1;
    for (int i = 0; i < nIn; ++i) cols << QString::fromLatin1(kInNames[i]);
    const int nCol = walk == BalanceWalk::Repair ? cCols : cNCache + 1;
    for (int c = 0; c < nCol; ++c) cols << QString::fromLatin1(kColNames[c]);
    if (walk != BalanceWalk::Repair) cols << QString::fromLatin1(kColNames[cMisuPay]);
    return cols.join(QStringLiteral(", "));
}

std::vector<Slip> readSlips(const db::QueryResult& q, BalanceWalk walk) {
    const int nIn = walk == BalanceWalk::Repair ? iIns : iTopN3 + 1;
    const int nCol = walk == BalanceWalk::Repair ? cCols : cNCache + 1;
    std::vector<Slip> slips(q.rows.size());
    for (size_t r = 0; r < q.rows.size(); ++r) {
        const db::Row& row = q.rows[r];
        int i = 0;
        for (; i < nIn; ++i) slips[r].in[i] = row[size_t(i)];
        for (int c = 0; c < nCol; ++c) slips[r].col[c] = row[size_t(i++)];
        if (walk != BalanceWalk::Repair) slips[r].col[cMisuPay] = row[size_t(i)];
    }
    return slips;
}

// " AND JUNPU_GUBUN_S IN (...)" of the slips the standard walk takes, with
// their texts added to params; nothing for the other walks (every slip).
QString walkKinds(BalanceWalk walk, db::Params& params) {
    if (walk != BalanceWalk::Standard) return {};
    namespace K = JunPu_GuBun_Code;
    const qsizetype before = params.size();
    params << K::text(K::Sale) << K::text(K::Purchase) << K::text(K::Collection)
           << K::text(K::Payment);
    // Pallet slips count towards the pallets held, never the balance.
    if (palletKeeping())
        params << K::text(K::OutPallet) << K::text(K::InPallet) << K::text(K::InOutPallet);
    return QStringLiteral(" AND JUNPU_GUBUN_S IN (%1)").arg(placeholders(int(params.size() - before)));
}

// Writes the walked slips' changed columns and the customer's final balance.
void writeWalk(db::Connection& conn, db::Transaction& tr, int key, std::vector<Slip*>& list,
               BalanceWalk walk, BalanceResult& r, std::optional<AuditStamp>& stamp) {
    for (Slip* s : list) {
        if (!s->dirty) continue;
        ColumnValues values;
        for (int c = 0; c < cCols; ++c)
            if (s->dirty & (1u << c))
                values.emplace_back(QString::fromLatin1(kColNames[c]), s->col[c]);
        updateRow(conn, tr, QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"),
                  s->in[iKey], values);
        ++r.slipsWritten;
    }
    if (walk == BalanceWalk::Standard) r.total = double(Round_By_Unit(kRoundTowardZero, 1, r.total));
    // The customer row is posted through the stamped customer dataset in
    // the old program: its stamps and its own-head-office rule go with it.
    if (!stamp) stamp = makeAuditStamp(conn, false);
    conn.execute(
        QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = ?, GG_SG_M_GOGAEKCOUNT = CASE WHEN "
                       "COALESCE(GG_SG_M_GOGAEKCOUNT, 0) = 0 THEN GOGAEKCOUNT ELSE "
                       "GG_SG_M_GOGAEKCOUNT END, LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, "
                       "DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? WHERE GOGAEKCOUNT = ?"),
        {r.total, stamp->loginName, stamp->gubun, stamp->date, stamp->time, key}, &tr);
}

// Walks the customers of one chunk (keys padded to the chunk's statement size)
// inside tr and writes what changed.
void walkChunk(db::Connection& conn, db::Transaction& tr, const std::vector<int>& keys,
               BalanceWalk walk, QHash<int, BalanceResult>& results) {
    db::Params keyParams;
    for (int k : keys) keyParams << k;
    // The customers first, as every save that walks takes them.
    conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT IN (%1) WITH LOCK")
                    .arg(placeholders(int(keys.size()))),
                keyParams, &tr);
    db::Params params = keyParams;
    QString sql = QStringLiteral("SELECT %1 FROM PANMAETOP WHERE GOGAEKCOUNT IN (%2)")
                      .arg(walkColumns(walk), placeholders(int(keys.size())));
    sql += walkKinds(walk, params);
    sql += QStringLiteral(" ORDER BY GOGAEKCOUNT, PANMAEDATE, PANMAE_TOP_COUNT");
    std::vector<Slip> slips = readSlips(conn.select(sql, params, &tr), walk);
    QHash<int, std::vector<Slip*>> byCustomer;
    for (Slip& s : slips) byCustomer[int(num(s.in[iCustomer]))].push_back(&s);

    QHash<int, double> opening;
    if (walk == BalanceWalk::Repair) {
        db::QueryResult g = conn.select(
            QStringLiteral(
                "SELECT GOGAEKCOUNT, GICHO_TOP_PAY FROM GOGAEK WHERE GOGAEKCOUNT IN (%1)")
                .arg(placeholders(int(keys.size()))),
            keyParams, &tr);
        for (const db::Row& row : g.rows) opening[int(num(row[0]))] = whole(row[1]);
    }

    std::optional<AuditStamp> stamp;
    BusyMark busy(conn);
    for (int key : keys) {
        if (results.contains(key)) continue;  // padding repeats the last key
        std::vector<Slip*>& list = byCustomer[key];
        BalanceResult r;
        r.slips = int(list.size());
        if (walk == BalanceWalk::Repair)
            r.total = walkRepair(list, opening.value(key, 0.0));
        else
            r.total = walkBalances(list, walk == BalanceWalk::Hosted);
        writeWalk(conn, tr, key, list, walk, r, stamp);
        results.insert(key, r);
    }
}

}  // namespace

void holdCustomer(db::Connection& conn, db::Transaction& tr, int customerKey) {
    if (customerKey < 0) return;
    conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT = ? WITH LOCK"),
                {customerKey}, &tr);
}

std::optional<int> holdSlipCustomer(db::Connection& conn, db::Transaction& tr, int slipKey) {
    std::optional<int> held;
    for (;;) {
        const db::QueryResult r = conn.select(
            QStringLiteral("SELECT GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
            {slipKey}, &tr);
        if (r.rows.empty()) return std::nullopt;
        const int customer = r.rows[0][0].isNull() ? -1 : r.rows[0][0].toInt();
        // Read again after the wait: the slip may have moved to another customer.
        if (held == customer) return customer;
        holdCustomer(conn, tr, customer);
        held = customer;
    }
}

void detail::announceCustomerChanges(int customerKey, bool slipList) {
    emit changes().customerChanged(customerKey);
    if (slipList) emit changes().slipsChanged(customerKey);
}

BalanceWalk detail::sessionBalanceWalk() {
    return session().mode == QStringLiteral("서버 제품") ? BalanceWalk::Hosted
                                                         : BalanceWalk::Standard;
}

BalanceResult detail::walkInTransaction(db::Connection& conn, db::Transaction& tr, int customerKey,
                                        BalanceWalk walk) {
    QHash<int, BalanceResult> results;
    walkChunk(conn, tr, {customerKey}, walk, results);
    return results.value(customerKey);
}

namespace {
BalanceResult walkOne(db::Connection& conn, int customerKey, BalanceWalk walk) {
    BalanceResult r;
    db::runInTransaction(
        conn, [&](db::Transaction& tr) { r = walkInTransaction(conn, tr, customerKey, walk); });
    return r;
}
}  // namespace

BalanceResult walkCustomerBalance(db::Connection& conn, int customerKey, BalanceWalk walk) {
    BalanceResult r = walkOne(conn, customerKey, walk);
    announceCustomerChanges(customerKey, walk == BalanceWalk::Repair);
    return r;
}

BalanceResult recomputeCustomerBalance(db::Connection& conn, int customerKey) {
    return walkCustomerBalance(conn, customerKey, sessionBalanceWalk());
}

BalanceResult recomputeCustomerBalance(db::Connection& conn, db::Transaction& tr,
                                       int customerKey) {
    BalanceResult r = walkInTransaction(conn, tr, customerKey, sessionBalanceWalk());
    announceAfterCommit(tr, Change::Customer, customerKey);
    return r;
}

namespace {

// A dated place in balance order: date, then key. A slip without a date
// stands before every dated one.
struct Place {
    QDateTime date;
    int key = 0;
};

// Whether the expression index of the fraction look-up is there: a database
// where the sign-in could not make it yet is walked whole.
bool fractionIndexReady(db::Connection& conn, db::Transaction& tr) {
    return !conn.select(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ? AND "
                                       "COALESCE(RDB$INDEX_INACTIVE, 0) = 0"),
                        {slips::kFractionIndex}, &tr)
                .rows.empty();
}

// The first of the customer's walked slips whose amount holds a fraction of a
// won, found among those slips alone by the index that names them.
std::optional<Place> firstFraction(db::Connection& conn, db::Transaction& tr, int customerKey,
                                   BalanceWalk walk) {
    db::Params p{customerKey};
    const QString sql =
        QStringLiteral("SELECT FIRST 1 PANMAEDATE, PANMAE_TOP_COUNT FROM PANMAETOP WHERE (%1) = ?")
            .arg(QLatin1String(schema::kFractionIndexExpression)) +
        walkKinds(walk, p) +
        slips::plan({slips::byIndex(QStringLiteral("PANMAETOP"), slips::kFractionIndex)}) +
        QStringLiteral("ORDER BY PANMAEDATE, PANMAE_TOP_COUNT");
    const db::QueryResult r = conn.select(sql, p, &tr);
    if (r.rows.empty()) return std::nullopt;
    return Place{r.rows[0][0].toDateTime(), r.rows[0][1].toInt()};
}

// A column of the customer's last walked slip before `at` (of kinds 3 to 6
// alone with carrying): the newest first by the customer's index, read until
// the first that qualifies; the slips without a date after the dated ones.
// Nothing when no slip stands before.
std::optional<QVariant> lastBefore(db::Connection& conn, db::Transaction& tr, int customerKey,
                                   BalanceWalk walk, const Place& at, const QString& column,
                                   bool carrying) {
    const QString carried =
        carrying ? QStringLiteral(" AND JUNPU_GUBUN BETWEEN 3 AND 6") : QString();
    const QString newestFirst =
        slips::plan({slips::inIndexOrder(QStringLiteral("PANMAETOP"), slips::kCustomerDateIndex)}) +
        QStringLiteral("ORDER BY PANMAEDATE DESC, PANMAE_TOP_COUNT DESC");
    auto first = [&](const QString& where, db::Params p, const QVariantList& bounds) {
        QString sql =
            QStringLiteral("SELECT FIRST 1 %1 FROM PANMAETOP WHERE GOGAEKCOUNT = ?").arg(column) +
            walkKinds(walk, p) + carried + where + newestFirst;
        for (const QVariant& b : bounds) p << b;
        const db::QueryResult r = conn.select(sql, p, &tr);
        return r.rows.empty() ? std::optional<QVariant>() : std::optional<QVariant>(r.rows[0][0]);
    };
    if (auto v = first(QStringLiteral(" AND PANMAEDATE <= ? AND (PANMAEDATE < ? OR "
                                      "PANMAE_TOP_COUNT < ?)"),
                       {customerKey}, {at.date, at.date, at.key}))
        return v;
    return first(QStringLiteral(" AND PANMAEDATE IS NULL"), {customerKey}, {});
}

}  // namespace

BalanceResult recomputeCustomerBalanceFrom(db::Connection& conn, db::Transaction& tr,
                                           int customerKey, const BalanceStart& start) {
    const BalanceWalk walk = sessionBalanceWalk();
    if (!start.date.isValid() || customerKey < 0)
        return recomputeCustomerBalance(conn, tr, customerKey);
    holdCustomer(conn, tr, customerKey);
    Place from{start.date, start.slipKey};
    if (walk == BalanceWalk::Standard) {
        // The standard walk keeps the running sum's fraction of a won, which
        // the slips store truncated: from before the customer's first amount
        // with a fraction on, a slip's stored balance is not the running sum,
        // so the walk starts at that slip when it comes earlier.
        if (!fractionIndexReady(conn, tr)) return recomputeCustomerBalance(conn, tr, customerKey);
        if (const std::optional<Place> f = firstFraction(conn, tr, customerKey, walk)) {
            if (!f->date.isValid()) return recomputeCustomerBalance(conn, tr, customerKey);
            if (f->date < from.date || (f->date == from.date && f->key < from.key)) from = *f;
        }
    }
    // The balance and pallet count the slips before the start leave, as the
    // last walk stored them on the last of them: its running balance after it
    // (whole won, or as it stands in the hosted walk) and its pallet count.
    const double before = num(
        lastBefore(conn, tr, customerKey, walk, from, QStringLiteral("T28N1"), true).value_or(0.0));
    const double pallets =
        num(lastBefore(conn, tr, customerKey, walk, from, QStringLiteral("TOP_N_PALLET"), false)
                .value_or(0.0));

    db::Params q{customerKey};
    QString sql =
        QStringLiteral("SELECT %1 FROM PANMAETOP WHERE GOGAEKCOUNT = ?").arg(walkColumns(walk)) +
        walkKinds(walk, q) +
        QStringLiteral(" AND PANMAEDATE >= ? AND (PANMAEDATE > ? OR PANMAE_TOP_COUNT >= ?)") +
        slips::customerPeriodPlan(QStringLiteral("PANMAETOP")) +
        QStringLiteral("ORDER BY PANMAEDATE, PANMAE_TOP_COUNT");
    q << from.date << from.date << from.key;
    std::vector<Slip> slips = readSlips(conn.select(sql, q, &tr), walk);
    std::vector<Slip*> list;
    for (Slip& s : slips) list.push_back(&s);
    BalanceResult r;
    r.slips = int(list.size());
    r.total = walkBalances(list, walk == BalanceWalk::Hosted, before, pallets);
    std::optional<AuditStamp> stamp;
    {
        BusyMark busy(conn);
        writeWalk(conn, tr, customerKey, list, walk, r, stamp);
    }
    announceAfterCommit(tr, Change::Customer, customerKey);
    return r;
}

BalanceResult repairCustomerBalance(db::Connection& conn, int customerKey) {
    return walkCustomerBalance(conn, customerKey, BalanceWalk::Repair);
}

int recomputeAllCustomerBalances(db::Connection& conn, const std::vector<int>& customerKeys,
                                 const ProgressFn& progress) {
    const int total = int(customerKeys.size());
    if (progress) progress(1, total);
    // Customers of one chunk share a statement, so the chunk is taken in key
    // order; each customer's walk depends on its own slips alone.
    std::vector<int> keys = customerKeys;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const BalanceWalk walk = sessionBalanceWalk();
    int done = 0;
    for (size_t start = 0; start < keys.size(); start += kChunk) {
        std::vector<int> chunk(keys.begin() + long(start),
                               keys.begin() + long(std::min(keys.size(), start + kChunk)));
        const int walked = int(chunk.size());
        while (chunk.size() < size_t(kChunk))
            chunk.push_back(chunk.back());  // one statement text for every chunk
        QHash<int, BalanceResult> results;
        db::runInTransaction(conn, [&](db::Transaction& tr) {
            results.clear();
            walkChunk(conn, tr, chunk, walk, results);
        });
        for (int i = 0; i < walked; ++i) {
            ++done;
            if (progress) progress(std::min(done + 1, total), total);
        }
    }
    announceCustomerChanges(-1, false);
    return int(keys.size());
}

std::vector<int> allCustomerKeys(db::Connection& conn) {
    std::vector<int> keys;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK ORDER BY GOGAEKCOUNT")).rows)
        keys.push_back(int(num(r[0])));
    return keys;
}

}  // namespace vimbo::money
