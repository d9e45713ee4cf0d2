#include "core/money/balance.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/changes.h"
#include "core/db/keychunks.h"
#include "core/db/sinceread.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/money/detail.h"
#include "core/money/rounding.h"
#include "core/money/shownfigures.h"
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
    cWalkBal,
    cWalkDue,
    cDcPay1,
    cDcPay2,
    cSuibJichul,
    cTopMaeibMisuPay,
    cMisuPay,
    cCols
};
const char* const kColNames[cCols] = {"TOPGITAN3",
                                      "T28N1",
                                      "TOP_N_PALLET",
                                      "NCACHE",
                                      "TOP_WALK_BAL",
                                      "TOP_WALK_DUE",
                                      "DCPAY_1",
                                      "DCPAY_2",
                                      "SUIB_JICHUL_GUBUN",
                                      "TOP_MAEIB_MISU_PAY",
                                      "MISUPAY"};
// The columns the standard and hosted walks write: cTopGitaN3 to cWalkDue.
constexpr int kWalkCols = cWalkDue + 1;
// Columns only read: the slip's identity as read (its place and the record
// version) and what the walks read, then what the repair reads besides.
enum In {
    iKey,
    iCustomer,
    iKind,
    iDate,
    iVersion,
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
    "PANMAE_TOP_COUNT", "GOGAEKCOUNT",   "JUNPU_GUBUN",       "PANMAEDATE", "RDB$RECORD_VERSION",
    "TOP_N_3",          "DCPAY",         "PAY_GRUB_TOP_NAME", "NMONEY",     "BANGK",
    "TOP_MAEIB_PAY",    "MAEIB_MISU_PAY"};

struct Slip {
    QVariant in[iIns];
    QVariant col[cCols];
    unsigned dirty = 0;
    int kind() const { return int(num(in[iKind])); }
    // Writes a column where the new value differs from what the row holds.
    void set(Col c, const QVariant& v) {
        if (db::sameStoredValue(col[c], v)) return;
        col[c] = v;
        dirty |= 1u << c;
    }
    // Marks the slip as passed by a walk that stood at balance b after it.
    void walked(const QVariant& b) {
        set(cWalkBal, b);
        set(cWalkDue, QVariant());
    }
};

const QVariant kEmpty;

// T28N1 as the walk stores a running balance: truncated to won in the
// standard walk, as it stands in the hosted one.
double shownBalance(double b, bool hosted) {
    return hosted ? b : double(Round_By_Unit(kRoundTowardZero, 1, b));
}

// The standard and the hosted walk over one customer's slips in balance order,
// from the balance and pallet count of the slips before them.
double walkBalances(std::vector<Slip*>& slips, bool hosted, double b = 0, double pallets = 0) {
    for (Slip* s : slips) {
        pallets += whole(s->in[iTopN3]);
        if (num(s->col[cTopNPallet]) != pallets) s->set(cTopNPallet, pallets);
        if (carriesBalance(s->kind())) {
            const double misu = num(s->col[cMisuPay]);
            if (num(s->col[cTopGitaN3]) != b)
                s->set(cTopGitaN3, hosted ? b : shownBalance(b, false));
            const long double after = static_cast<long double>(b) + misu;
            if (static_cast<long double>(num(s->col[cT28N1])) != after)
                s->set(cT28N1, shownBalance(double(after), hosted));
            b = double(after);
            if (isEmpty(s->col[cT28N1])) s->set(cT28N1, 0.0);
        } else if (!isEmpty(s->col[cT28N1]) || !isEmpty(s->col[cTopGitaN3])) {
            s->set(cT28N1, kEmpty);
            s->set(cTopGitaN3, kEmpty);
        }
        if (isEmpty(s->col[cNCache])) s->set(cNCache, 0.0);
        // The balance exactly as it goes on, fraction and all: a later walk
        // starts from it.
        s->walked(b);
    }
    return b;
}

// The repair walk: from the opening receivable, every slip, the discount split
// and the purchase and payment slips' own columns rebuilt on the way. Its
// balances are not the standard walk's: no later walk starts from them.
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
        s->walked(kEmpty);
    }
    return b;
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

int readColumns(BalanceWalk walk) { return walk == BalanceWalk::Repair ? cCols : kWalkCols; }
int readIns(BalanceWalk walk) { return walk == BalanceWalk::Repair ? iIns : iTopN3 + 1; }

// The columns a walk reads, in the order readSlips takes them.
QString walkColumns(BalanceWalk walk) {
    QStringList cols;
    for (int i = 0; i < readIns(walk); ++i) cols << QString::fromLatin1(kInNames[i]);
    for (int c = 0; c < readColumns(walk); ++c) cols << QString::fromLatin1(kColNames[c]);
    if (walk != BalanceWalk::Repair) cols << QString::fromLatin1(kColNames[cMisuPay]);
    return cols.join(QStringLiteral(", "));
}

std::vector<Slip> readSlips(const db::QueryResult& q, BalanceWalk walk) {
    const int nIn = readIns(walk), nCol = readColumns(walk);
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

// The kind texts of the slips the standard walk takes, added to params, as
// placeholders "?, ?, ..."; empty for the other walks (every slip).
QString walkKindTexts(BalanceWalk walk, db::Params& params) {
    const QStringList texts = walkRule(walk).kindTexts;
    for (const QString& t : texts) params << t;
    return texts.isEmpty() ? QString() : db::placeholders(int(texts.size()));
}

// " AND JUNPU_GUBUN_S IN (...)" of the slips the standard walk takes, with
// their texts added to params; nothing for the other walks (every slip).
QString walkKinds(BalanceWalk walk, db::Params& params) {
    const QString texts = walkKindTexts(walk, params);
    return texts.isEmpty() ? QString() : QStringLiteral(" AND JUNPU_GUBUN_S IN (%1)").arg(texts);
}

// What a walk writes into a slip's column: the walk's mark in place of the
// emptied due mark (schema::kWalkedMark), so the trigger that marks slips
// tells the walk's own writes from any other writer's.
QVariant written(const Slip& s, Col c) {
    return c == cWalkDue ? QVariant(schema::kWalkedMark) : s.col[c];
}

// Rows of slips sent kBlock to a statement: a walk that rewrites thousands of
// slips (after an import, a repair, the first fill) makes a round trip per
// block, not per slip.
const int kBlock = 40;

const QString kLeavePlace =
    QStringLiteral("INSERT INTO TOP_WALK_LEFT (GOGAEKCOUNT, PANMAEDATE, PANMAE_TOP_COUNT) VALUES ");

// The slips' columns `cols` as they now hold, written by blocks of kBlock;
// the rest one by one with their changed columns alone. A write goes only to
// the row as the walk read it (its record version): a slip another writer
// changed or deleted since, or only held, keeps what it holds, and the place
// the walk read it at is left for the customer's next walk, which then
// starts no later than there. Its mark, if that writer left one, stays.
void writeSlips(db::Connection& conn, db::Transaction& tr, const std::vector<Slip*>& slips,
                const std::vector<Col>& cols) {
    size_t at = 0;
    if (slips.size() >= size_t(kBlock)) {
        QStringList declared, statements;
        for (int r = 0; r < kBlock; ++r) {
            declared << QStringLiteral(
                            "K%1 INTEGER = ?, R%1 DOUBLE PRECISION = ?, C%1 INTEGER = "
                            "?, D%1 DATE = ?")
                            .arg(r);
            QStringList sets;
            for (size_t c = 0; c < cols.size(); ++c) {
                const QString name = QString::fromLatin1(kColNames[cols[c]]);
                declared << QStringLiteral("V%1_%2 %3 = ?")
                                .arg(r)
                                .arg(c)
                                .arg(cols[c] == cWalkDue || cols[c] == cSuibJichul
                                         ? QStringLiteral("INTEGER")
                                         : QStringLiteral("DOUBLE PRECISION"));
                sets << QStringLiteral("%1 = :V%2_%3").arg(name).arg(r).arg(c);
            }
            statements << QStringLiteral(
                              "  UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = :K%2 AND "
                              "RDB$RECORD_VERSION = :R%2;\n  IF (ROW_COUNT = 0) THEN %3(:C%2, "
                              ":D%2, :K%2);")
                              .arg(sets.join(QStringLiteral(", ")))
                              .arg(r)
                              .arg(kLeavePlace);
        }
        const QString sql =
            QStringLiteral("EXECUTE BLOCK (%1) AS\nBEGIN\n%2\nEND")
                .arg(declared.join(QStringLiteral(", ")), statements.join(QLatin1Char('\n')));
        for (; at + size_t(kBlock) <= slips.size(); at += size_t(kBlock)) {
            db::Params p;
            for (size_t r = at; r < at + size_t(kBlock); ++r) {
                const Slip& s = *slips[r];
                p << s.in[iKey] << s.in[iVersion] << s.in[iCustomer] << s.in[iDate];
                for (Col c : cols) p << written(s, c);
            }
            conn.execute(sql, p, &tr);
        }
        // Kept prepared, a statement of kBlock updates of the slips makes
        // every later line save of this attachment write more pages.
        conn.forgetStatement(sql);
    }
    for (; at < slips.size(); ++at) {
        const Slip* s = slips[at];
        QStringList sets;
        db::Params p;
        for (Col c : cols)
            if (c == cWalkDue || (s->dirty & (1u << c))) {
                sets << QString::fromLatin1(kColNames[c]) + QStringLiteral(" = ?");
                p << written(*s, c);
            }
        p << s->in[iKey] << s->in[iVersion];
        if (conn.execute(QStringLiteral("UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = ? AND "
                                        "RDB$RECORD_VERSION = ?")
                             .arg(sets.join(QStringLiteral(", "))),
                         p, &tr) == 0)
            conn.execute(kLeavePlace + QStringLiteral("(?, ?, ?)"),
                         {s->in[iCustomer], s->in[iDate], s->in[iKey]}, &tr);
    }
}

// Whether the index of the slips due for a walk is there: a database where
// the sign-in could not make it yet is walked whole.
bool dueIndexReady(db::Connection& conn, db::Transaction* tr) {
    return !conn.select(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ? AND "
                                       "COALESCE(RDB$INDEX_INACTIVE, 0) = 0"),
                        {slips::kWalkDueIndex}, tr)
                .rows.empty();
}

// The marks on the customers' slips of kinds this walk does not read are
// passed now: they tell it nothing. A mark on a slip it reads goes only with
// that slip's own write (writeSlips), so a mark another writer leaves while
// the walk runs stays for the next walk. Without the index the marks stay: a
// later walk only starts earlier for them.
int clearUnreadKinds(db::Connection& conn, db::Transaction& tr, const std::vector<int>& keys,
                     BalanceWalk walk) {
    db::Params p;
    for (int k : keys) p << k;
    const QString kinds = walkKindTexts(walk, p);
    if (kinds.isEmpty() || !dueIndexReady(conn, &tr)) return 0;
    return conn.execute(
        QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_DUE = NULL WHERE TOP_WALK_DUE IN "
                       "(%1) AND (JUNPU_GUBUN_S IS NULL OR JUNPU_GUBUN_S NOT IN (%2))")
                .arg(db::placeholders(int(keys.size())), kinds) +
            slips::plan({slips::byIndex(QStringLiteral("PANMAETOP"), slips::kWalkDueIndex)}),
        p, &tr);
}

// A place a slip left for its customer's walk (TOP_WALK_LEFT), as read: the
// row's values and record version say which row it is.
struct LeftPlace {
    int customer = 0;
    QVariant date, slipKey, version;
    BalanceStart place() const {
        return BalanceStart{date.isNull() ? QDateTime() : date.toDateTime(), slipKey.toInt()};
    }
};

// The places the customers' slips left since their last walks, read by the
// customer's index on them. A walk reads them before it reads the slips: a
// place left while it reads them is not counted and stays.
std::vector<LeftPlace> placesLeft(db::Connection& conn, db::Transaction* tr,
                                  const std::vector<int>& keys) {
    db::Params p;
    for (int k : keys) p << k;
    const QString which = keys.size() == 1
                              ? QStringLiteral("= ?")
                              : QStringLiteral("IN (%1)").arg(db::placeholders(int(keys.size())));
    std::vector<LeftPlace> out;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT GOGAEKCOUNT, PANMAEDATE, PANMAE_TOP_COUNT, "
                                    "RDB$RECORD_VERSION FROM TOP_WALK_LEFT WHERE GOGAEKCOUNT %1")
                         .arg(which),
                     p, tr)
             .rows)
        out.push_back(LeftPlace{r[0].toInt(), r[1], r[2], r[3]});
    return out;
}

// The places read are passed now, each by what it was read as; a place left
// since stays for the next walk.
void clearLeft(db::Connection& conn, db::Transaction& tr, const std::vector<LeftPlace>& places) {
    for (const LeftPlace& l : places)
        conn.execute(QStringLiteral("DELETE FROM TOP_WALK_LEFT WHERE GOGAEKCOUNT = ? AND "
                                    "PANMAE_TOP_COUNT = ? AND PANMAEDATE IS NOT DISTINCT FROM "
                                    "CAST(? AS DATE) AND RDB$RECORD_VERSION = ?"),
                     {l.customer, l.slipKey, l.date, l.version}, &tr);
}

// Whether a walk passed a slip's due mark.
bool passedMarks(const std::vector<Slip*>& slips) {
    for (const Slip* s : slips)
        if (s->dirty & (1u << cWalkDue)) return true;
    return false;
}

// What this program keeps per connection between its walks: the customers
// whose cleared marks are yet to be collected.
struct DueState {
    std::vector<int> toCollect;
};
std::mutex& dueStateLock() {
    static std::mutex m;
    return m;
}
std::unordered_map<const db::Connection*, DueState>& dueStates() {
    static std::unordered_map<const db::Connection*, DueState> states;
    return states;
}
// Runs f on the connection's state under its lock.
template <class F>
auto withDueState(db::Connection& conn, F&& f) {
    std::lock_guard<std::mutex> g(dueStateLock());
    auto& all = dueStates();
    auto it = all.find(&conn);
    if (it == all.end()) {
        it = all.emplace(&conn, DueState{}).first;
        const db::Connection* key = &conn;
        QObject::connect(&conn, &QObject::destroyed, [key] {
            std::lock_guard<std::mutex> g2(dueStateLock());
            dueStates().erase(key);
        });
    }
    return f(it->second);
}

// Reads, inside tr (a walk's, which commits anyway), the index ranges of
// the marks the committed walks of keys cleared: the engine collects their
// entries there, once, which the look-ups in the read-only transaction would
// otherwise step over on every look. Run only once kCollectAfter customers'
// entries piled up, so a walk of the daily road costs no read and no commit
// for it.
void collectClearedMarks(db::Connection& conn, db::Transaction& tr, const std::vector<int>& keys) {
    for (int key : keys)
        conn.select(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM "
                                   "PANMAETOP D WHERE D.TOP_WALK_DUE = ?) OR EXISTS (SELECT 1 "
                                   "FROM TOP_WALK_LEFT L WHERE L.GOGAEKCOUNT = ?)"),
                    {key, key}, &tr);
}

// Once the walk of the customers commits, the marks it cleared wait to be
// collected. Those earlier walks left are collected in tr when
// enough piled up.
void afterWalkCommit(db::Connection& conn, db::Transaction& tr, std::vector<int> keys,
                     bool clearedMarks) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](int k) { return k < 0; }), keys.end());
    if (keys.empty()) return;
    const std::vector<int> piled = withDueState(conn, [](DueState& d) {
        return int(d.toCollect.size()) >= kCollectAfter ? d.toCollect : std::vector<int>{};
    });
    if (!piled.empty()) collectClearedMarks(conn, tr, piled);
    tr.onCommit([&conn, keys, clearedMarks, piled] {
        withDueState(conn, [&](DueState& d) {
            if (!piled.empty())
                d.toCollect.erase(
                    d.toCollect.begin(),
                    d.toCollect.begin() + long(std::min(piled.size(), d.toCollect.size())));
            if (clearedMarks)
                for (int key : keys)
                    if (std::find(d.toCollect.begin(), d.toCollect.end(), key) == d.toCollect.end())
                        d.toCollect.push_back(key);
            return 0;
        });
    });
}

// The kind of walk GG_WALK_KIND records: the slips it reads and how it
// rounds. Empty for the repair, whose balances no walk goes on from.
QVariant walkKindMark(BalanceWalk walk) {
    switch (walk) {
        case BalanceWalk::Standard:
            return palletKeeping() ? 2 : 1;
        case BalanceWalk::Hosted:
            return 3;
        case BalanceWalk::Repair:
            break;
    }
    return QVariant();
}

// Writes the walked slips' changed columns; returns how many slips changed.
int writeChanged(db::Connection& conn, db::Transaction& tr, const std::vector<Slip*>& list,
                 BalanceWalk walk) {
    std::vector<Slip*> changed;
    for (Slip* s : list)
        if (s->dirty) changed.push_back(s);
    std::vector<Col> cols;
    for (int c = 0; c < readColumns(walk); ++c) cols.push_back(Col(c));
    writeSlips(conn, tr, changed, cols);
    return int(changed.size());
}

// The customer's final balance as the walk stores it.
void roundTotal(BalanceWalk walk, BalanceResult& r) {
    if (walk == BalanceWalk::Standard)
        r.total = double(Round_By_Unit(kRoundTowardZero, 1, r.total));
}

// Writes the customers' final balances (keys may repeat, with the same
// result), one statement for them all. The customer row is posted through
// the stamped customer dataset in the old program: its stamps and its
// own-head-office rule go with it, unless the rows are a writer's own new
// rows (an import's), which keep the stamps it gave them.
void writeCustomers(db::Connection& conn, db::Transaction& tr, const std::vector<int>& keys,
                    const QHash<int, BalanceResult>& results, BalanceWalk walk,
                    bool stamped = true) {
    QString totals = QStringLiteral("CASE GOGAEKCOUNT");
    db::Params p;
    for (int key : keys) {
        totals += QStringLiteral(" WHEN ? THEN CAST(? AS DOUBLE PRECISION)");
        p << key << results.value(key).total;
    }
    totals += QStringLiteral(" END, GG_WALK_KIND = ?");
    p << walkKindMark(walk);
    QString post;
    if (stamped) {
        const AuditStamp stamp = makeAuditStamp(conn, false);
        post = QStringLiteral(
            ", GG_SG_M_GOGAEKCOUNT = CASE WHEN COALESCE(GG_SG_M_GOGAEKCOUNT, 0) = 0 THEN "
            "GOGAEKCOUNT ELSE GG_SG_M_GOGAEKCOUNT END, LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, "
            "DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ?");
        p << stamp.loginName << stamp.gubun << stamp.date << stamp.time;
    }
    for (int key : keys) p << key;
    const QString which = keys.size() == 1
                              ? QStringLiteral("= ?")
                              : QStringLiteral("IN (%1)").arg(db::placeholders(int(keys.size())));
    conn.execute(QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = %1%2 WHERE GOGAEKCOUNT %3")
                     .arg(totals, post, which),
                 p, &tr);
}

// The customers of one chunk (keys padded to the chunk's statement size)
// held, as every save that walks holds them.
void holdChunk(db::Connection& conn, db::Transaction& tr, const std::vector<int>& keys) {
    db::Params keyParams;
    for (int k : keys) keyParams << k;
    conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT IN (%1) WITH LOCK")
                    .arg(db::placeholders(int(keys.size()))),
                keyParams, &tr);
}

// The slips of the customers of one chunk that a walk reads, in balance order.
std::vector<Slip> readChunk(db::Connection& conn, db::Transaction* tr, const std::vector<int>& keys,
                            BalanceWalk walk) {
    db::Params params;
    for (int k : keys) params << k;
    QString sql = QStringLiteral("SELECT %1 FROM PANMAETOP WHERE GOGAEKCOUNT IN (%2)")
                      .arg(walkColumns(walk), db::placeholders(int(keys.size())));
    sql += walkKinds(walk, params);
    sql += QStringLiteral(" ORDER BY GOGAEKCOUNT, PANMAEDATE, PANMAE_TOP_COUNT");
    return readSlips(conn.select(sql, params, tr), walk);
}

QHash<int, std::vector<Slip*>> byCustomer(std::vector<Slip>& slips) {
    QHash<int, std::vector<Slip*>> out;
    for (Slip& s : slips) out[int(num(s.in[iCustomer]))].push_back(&s);
    return out;
}

// The walk of the customers of one chunk (keys padded to the chunk's
// statement size) from their slips as tr reads them (the connection's
// read-only transaction without it), in memory: each slip with what changed,
// each customer's result. The one walk whether written (walkChunk) or shown
// (computeShown).
struct ChunkWalk {
    std::vector<Slip> slips;
    QHash<int, BalanceResult> results;
    std::vector<Slip*> walked;
};
void walkChunkInMemory(db::Connection& conn, db::Transaction* tr, const std::vector<int>& keys,
                       BalanceWalk walk, ChunkWalk& out) {
    out.slips = readChunk(conn, tr, keys, walk);
    QHash<int, std::vector<Slip*>> customers = byCustomer(out.slips);

    QHash<int, double> opening;
    if (walk == BalanceWalk::Repair) {
        db::Params keyParams;
        for (int k : keys) keyParams << k;
        db::QueryResult g = conn.select(
            QStringLiteral(
                "SELECT GOGAEKCOUNT, GICHO_TOP_PAY FROM GOGAEK WHERE GOGAEKCOUNT IN (%1)")
                .arg(db::placeholders(int(keys.size()))),
            keyParams, tr);
        for (const db::Row& row : g.rows) opening[int(num(row[0]))] = whole(row[1]);
    }

    for (int key : keys) {
        if (out.results.contains(key)) continue;  // padding repeats the last key
        std::vector<Slip*>& list = customers[key];
        BalanceResult r;
        r.slips = int(list.size());
        if (walk == BalanceWalk::Repair)
            r.total = walkRepair(list, opening.value(key, 0.0));
        else
            r.total = walkBalances(list, walk == BalanceWalk::Hosted);
        for (Slip* s : list)
            if (s->dirty) ++r.slipsWritten;
        roundTotal(walk, r);
        out.walked.insert(out.walked.end(), list.begin(), list.end());
        out.results.insert(key, r);
    }
}

// Walks the customers of one chunk (keys padded to the chunk's statement size)
// inside tr and writes what changed.
void walkChunk(db::Connection& conn, db::Transaction& tr, const std::vector<int>& keys,
               BalanceWalk walk, QHash<int, BalanceResult>& results, bool stamped = true) {
    holdChunk(conn, tr, keys);
    const std::vector<LeftPlace> left = placesLeft(conn, &tr, keys);
    ChunkWalk w;
    walkChunkInMemory(conn, &tr, keys, walk, w);
    results = w.results;
    writeChanged(conn, tr, w.walked, walk);
    {
        BusyMark busy(conn);
        writeCustomers(conn, tr, keys, results, walk, stamped);
    }
    const bool cleared = clearUnreadKinds(conn, tr, keys, walk) > 0 || passedMarks(w.walked);
    clearLeft(conn, tr, left);
    afterWalkCommit(conn, tr, keys, cleared || !left.empty());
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

void holdCustomers(db::Connection& conn, db::Transaction& tr, std::vector<int> customerKeys) {
    std::sort(customerKeys.begin(), customerKeys.end());
    customerKeys.erase(std::unique(customerKeys.begin(), customerKeys.end()), customerKeys.end());
    for (int key : customerKeys) holdCustomer(conn, tr, key);
}

std::optional<int> holdSlipCustomers(db::Connection& conn, db::Transaction& tr, int slipKey,
                                     std::optional<int> movedTo) {
    if (!movedTo) return holdSlipCustomer(conn, tr, slipKey);
    const db::QueryResult r =
        conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                    {slipKey}, &tr);
    if (r.rows.empty()) return std::nullopt;
    holdCustomers(conn, tr, {r.rows[0][0].isNull() ? -1 : r.rows[0][0].toInt(), *movedTo});
    return holdSlipCustomer(conn, tr, slipKey);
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

BalanceResult recomputeCustomerBalance(db::Connection& conn, db::Transaction& tr, int customerKey) {
    BalanceResult r = walkInTransaction(conn, tr, customerKey, sessionBalanceWalk());
    announceAfterCommit(tr, Change::Customer, customerKey);
    return r;
}

namespace {

bool earlier(const BalanceStart& a, const BalanceStart& b) {
    return a.date < b.date || (a.date == b.date && a.slipKey < b.slipKey);
}

// The first of the customer's slips its walk has yet to pass (of the kinds
// the walk reads), found among those slips alone by the index that names
// them.
std::optional<BalanceStart> firstDue(db::Connection& conn, db::Transaction* tr, int customerKey,
                                     BalanceWalk walk) {
    db::Params p{customerKey};
    const QString sql =
        QStringLiteral(
            "SELECT FIRST 1 PANMAEDATE, PANMAE_TOP_COUNT FROM PANMAETOP WHERE "
            "TOP_WALK_DUE = ?") +
        walkKinds(walk, p) +
        slips::plan({slips::byIndex(QStringLiteral("PANMAETOP"), slips::kWalkDueIndex)}) +
        QStringLiteral("ORDER BY PANMAEDATE, PANMAE_TOP_COUNT");
    const db::QueryResult r = conn.select(sql, p, tr);
    if (r.rows.empty()) return std::nullopt;
    return BalanceStart{r.rows[0][0].toDateTime(), r.rows[0][1].toInt()};
}

// The kind of the walk that last wrote the customer's balances
// (GG_WALK_KIND); with hold, the customer's row held as holdCustomer holds it.
QVariant walkKindOf(db::Connection& conn, db::Transaction* tr, int customerKey, bool hold) {
    const db::QueryResult r = conn.select(
        hold ? QStringLiteral("SELECT GG_WALK_KIND FROM GOGAEK WHERE GOGAEKCOUNT = ? WITH LOCK")
             : QStringLiteral("SELECT GG_WALK_KIND FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
        {customerKey}, tr);
    return r.rows.empty() ? QVariant() : r.rows[0][0];
}

// What the last walk left on a walked slip.
struct WalkedSlip {
    QVariant balance, due, t28n1, pallets, kind;
};

// The customer's last slip a walk reads before the dated place `at` (the
// last of all without it): the newest first by the customer's index, read
// until the first of the walk's kinds; the slips without a date after the
// dated ones. Nothing when no slip stands before.
std::optional<WalkedSlip> lastWalkedBefore(db::Connection& conn, db::Transaction* tr,
                                           int customerKey, BalanceWalk walk,
                                           const std::optional<BalanceStart>& at) {
    const QString newestFirst =
        slips::plan({slips::inIndexOrder(QStringLiteral("PANMAETOP"), slips::kCustomerDateIndex)}) +
        QStringLiteral("ORDER BY PANMAEDATE DESC, PANMAE_TOP_COUNT DESC");
    auto first = [&](const QString& where, const QVariantList& bounds) {
        db::Params p{customerKey};
        QString sql = QStringLiteral(
                          "SELECT FIRST 1 TOP_WALK_BAL, TOP_WALK_DUE, T28N1, "
                          "TOP_N_PALLET, JUNPU_GUBUN FROM PANMAETOP WHERE "
                          "GOGAEKCOUNT = ?") +
                      walkKinds(walk, p) + where + newestFirst;
        for (const QVariant& b : bounds) p << b;
        const db::QueryResult r = conn.select(sql, p, tr);
        if (r.rows.empty()) return std::optional<WalkedSlip>();
        const db::Row& row = r.rows[0];
        return std::optional<WalkedSlip>(WalkedSlip{row[0], row[1], row[2], row[3], row[4]});
    };
    const std::optional<WalkedSlip> dated =
        at ? first(QStringLiteral(" AND PANMAEDATE <= ? AND (PANMAEDATE < ? OR "
                                  "PANMAE_TOP_COUNT < ?)"),
                   {at->date, at->date, at->slipKey})
           : first(QStringLiteral(" AND PANMAEDATE IS NOT NULL"), {});
    return dated ? dated : first(QStringLiteral(" AND PANMAEDATE IS NULL"), {});
}

// A walk may go on from the slip: a walk passed it since it last changed,
// and its stored balance is the one that walk kept on.
bool trusted(const WalkedSlip& s, bool hosted) {
    if (!isEmpty(s.due) || isEmpty(s.balance)) return false;
    if (!carriesBalance(int(num(s.kind)))) return true;
    return !isEmpty(s.t28n1) && num(s.t28n1) == shownBalance(num(s.balance), hosted);
}

// The walk of one customer from the earliest of its places, its slips due
// and the places its slips left, walked in memory: what recomputeCustomer-
// BalanceFrom writes, or that the customer is to be walked whole.
struct DueWalk {
    bool whole = false;
    std::vector<Slip> slips;
    std::vector<LeftPlace> left;
    BalanceResult result;
    // Where a walk cut to a piece stops: the first slip it left for the
    // next piece.
    std::optional<BalanceStart> next;
    std::vector<Slip*> list() {
        std::vector<Slip*> out;
        for (Slip& s : slips) out.push_back(&s);
        return out;
    }
};

// With hold, the customer's row is held first, as every save that walks
// holds it; without, nothing is held and nothing may be written after.
// With a limit, at most that many slips are read and walked: a piece.
DueWalk walkDue(db::Connection& conn, db::Transaction* tr, int customerKey,
                const std::vector<BalanceStart>& places, BalanceWalk walk, bool hold,
                int limit = 0) {
    const bool hosted = walk == BalanceWalk::Hosted;
    DueWalk w;
    w.whole = true;
    // Balances another kind of walk wrote (or none yet, or a repair's) are
    // not this walk's to go on from.
    const QVariant lastKind = walkKindOf(conn, tr, customerKey, hold);
    if (isEmpty(lastKind) || num(lastKind) != num(walkKindMark(walk))) return w;
    if (!dueIndexReady(conn, tr)) return w;
    // The earliest of the places, of the slips not walked since they changed
    // and of the places slips left; none: nothing to walk but the total.
    std::optional<BalanceStart> from;
    bool undated = false;
    auto reach = [&](const BalanceStart& p) {
        if (!p.date.isValid())
            undated = true;
        else if (!from || earlier(p, *from))
            from = p;
    };
    for (const BalanceStart& p : places) reach(p);
    if (const std::optional<BalanceStart> due = firstDue(conn, tr, customerKey, walk)) reach(*due);
    w.left = placesLeft(conn, tr, {customerKey});
    for (const LeftPlace& p : w.left) reach(p.place());
    // Slips without a date stand first.
    if (undated) return w;

    // The balance and pallet count the slips before the start leave, as the
    // last walk kept them on the last of them.
    const std::optional<WalkedSlip> before = lastWalkedBefore(conn, tr, customerKey, walk, from);
    if (before && !trusted(*before, hosted)) return w;
    const double b = before ? num(before->balance) : 0.0;
    const double pallets = before ? num(before->pallets) : 0.0;

    w.whole = false;
    if (from) {
        db::Params q{customerKey};
        const QString sql =
            QStringLiteral("SELECT %1%2 FROM PANMAETOP WHERE GOGAEKCOUNT = ?")
                .arg(limit > 0 ? QStringLiteral("FIRST %1 ").arg(limit + 1) : QString(),
                     walkColumns(walk)) +
            walkKinds(walk, q) +
            QStringLiteral(" AND PANMAEDATE >= ? AND (PANMAEDATE > ? OR PANMAE_TOP_COUNT >= ?)") +
            slips::customerPeriodPlan(QStringLiteral("PANMAETOP")) +
            QStringLiteral("ORDER BY PANMAEDATE, PANMAE_TOP_COUNT");
        q << from->date << from->date << from->slipKey;
        w.slips = readSlips(conn.select(sql, q, tr), walk);
        if (limit > 0 && int(w.slips.size()) > limit) {
            const Slip& first = w.slips[size_t(limit)];
            w.next = BalanceStart{first.in[iDate].toDateTime(), first.in[iKey].toInt()};
            w.slips.resize(size_t(limit));
        }
    }
    std::vector<Slip*> list = w.list();
    w.result.slips = int(list.size());
    w.result.total = walkBalances(list, hosted, b, pallets);
    roundTotal(walk, w.result);
    return w;
}

}  // namespace

std::optional<BalanceStart> slipPlace(db::Connection& conn, db::Transaction& tr, int slipKey) {
    const db::QueryResult r =
        conn.select(QStringLiteral("SELECT PANMAEDATE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                    {slipKey}, &tr);
    if (r.rows.empty()) return std::nullopt;
    return BalanceStart{r.rows[0][0].toDateTime(), slipKey};
}

BalanceResult recomputeCustomerBalanceFrom(db::Connection& conn, db::Transaction& tr,
                                           int customerKey, const BalanceStart& start) {
    return recomputeCustomerBalanceFrom(conn, tr, customerKey, std::vector<BalanceStart>{start});
}

namespace {

// Leaves the place where a walk cut to a piece stopped, for the customer's
// next walk: it then starts no later than there.
void leavePlace(db::Connection& conn, db::Transaction& tr, int customerKey,
                const BalanceStart& place) {
    conn.execute(kLeavePlace + QStringLiteral("(?, ?, ?)"),
                 {customerKey, place.date, place.slipKey}, &tr);
}

// What a walk of what is due did, inside its transaction.
struct DueWritten {
    BalanceResult result;
    bool piece = false;  // cut short: the rest stays due from its place
    bool wrote = true;   // anything written (nothing: nothing was due)
};

// A whole walk of a customer whose balances no walk of this kind can go on
// from, in pieces of at most limit slips from its first slip: the first
// piece written with the kind of walk recorded (the next piece goes on from
// it), the place after it left, the total left to the last piece. A
// customer of no more slips, or whose cut would fall among slips without a
// date, is walked whole at once.
DueWritten wholeWalkPiece(db::Connection& conn, db::Transaction& tr, int customerKey,
                          BalanceWalk walk, int limit) {
    DueWritten out;
    if (limit > 0) {
        db::Params q{customerKey};
        const QString sql =
            QStringLiteral("SELECT FIRST %1 %2 FROM PANMAETOP WHERE GOGAEKCOUNT = ?")
                .arg(limit + 1)
                .arg(walkColumns(walk)) +
            walkKinds(walk, q) + QStringLiteral(" ORDER BY PANMAEDATE, PANMAE_TOP_COUNT");
        const std::vector<LeftPlace> left = placesLeft(conn, &tr, {customerKey});
        std::vector<Slip> slips = readSlips(conn.select(sql, q, &tr), walk);
        if (int(slips.size()) > limit && !isEmpty(slips[size_t(limit)].in[iDate])) {
            const Slip& first = slips[size_t(limit)];
            const BalanceStart next{first.in[iDate].toDateTime(), first.in[iKey].toInt()};
            slips.resize(size_t(limit));
            std::vector<Slip*> list;
            for (Slip& s : slips) list.push_back(&s);
            walkBalances(list, walk == BalanceWalk::Hosted);
            out.result.slips = int(list.size());
            out.result.slipsWritten = writeChanged(conn, tr, list, walk);
            conn.execute(QStringLiteral("UPDATE GOGAEK SET GG_WALK_KIND = ? WHERE GOGAEKCOUNT = ?"),
                         {walkKindMark(walk), customerKey}, &tr);
            clearLeft(conn, tr, left);
            leavePlace(conn, tr, customerKey, next);
            afterWalkCommit(conn, tr, {customerKey}, true);
            out.piece = true;
            return out;
        }
    }
    out.result = walkInTransaction(conn, tr, customerKey, walk);
    return out;
}

// The walk of what is due of one customer and the places given, written in
// tr; with a limit, cut to a piece of that many slips.
DueWritten writeDueWalk(db::Connection& conn, db::Transaction& tr, int customerKey,
                        const std::vector<BalanceStart>& places, int limit, bool announce) {
    const BalanceWalk walk = sessionBalanceWalk();
    DueWritten out;
    if (customerKey < 0) {
        out.result = walkInTransaction(conn, tr, customerKey, walk);
        return out;
    }
    DueWalk w = walkDue(conn, &tr, customerKey, places, walk, true, limit);
    if (w.whole) {
        out = wholeWalkPiece(conn, tr, customerKey, walk, limit);
        if (announce && !out.piece) announceAfterCommit(tr, Change::Customer, customerKey);
        return out;
    }
    BalanceResult& r = w.result;
    std::vector<Slip*> list = w.list();
    r.slipsWritten = writeChanged(conn, tr, list, walk);
    if (w.next) {
        // A piece: its slips written, the rest due from where it stopped.
        clearLeft(conn, tr, w.left);
        leavePlace(conn, tr, customerKey, *w.next);
        afterWalkCommit(conn, tr, {customerKey}, true);
        out.result = r;
        out.piece = true;
        return out;
    }
    out.result = r;
    if (r.slipsWritten == 0) {
        // No slip changed: the customer's row is written only when its total
        // differs (a slip taken back that moved nothing writes none).
        const QVariant stored =
            conn.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                        {customerKey}, &tr);
        if (!isEmpty(stored) && num(stored) == r.total) {
            // A quotation's or memo's mark is passed all the same: left, it
            // would keep the customer due.
            const bool cleared = clearUnreadKinds(conn, tr, {customerKey}, walk) > 0;
            clearLeft(conn, tr, w.left);
            afterWalkCommit(conn, tr, {customerKey}, cleared || !w.left.empty());
            out.wrote = cleared || !w.left.empty();
            return out;
        }
    }
    {
        BusyMark busy(conn);
        writeCustomers(conn, tr, {customerKey}, {{customerKey, r}}, walk);
    }
    const bool cleared = clearUnreadKinds(conn, tr, {customerKey}, walk) > 0 || passedMarks(list);
    clearLeft(conn, tr, w.left);
    afterWalkCommit(conn, tr, {customerKey}, cleared || !w.left.empty());
    if (announce) announceAfterCommit(tr, Change::Customer, customerKey);
    return out;
}

}  // namespace

BalanceResult recomputeCustomerBalanceFrom(db::Connection& conn, db::Transaction& tr,
                                           int customerKey,
                                           const std::vector<BalanceStart>& places) {
    return writeDueWalk(conn, tr, customerKey, places, 0, true).result;
}

BalanceResult settleCustomerBalance(db::Connection& conn, int customerKey) {
    BalanceResult r;
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        r = recomputeCustomerBalanceFrom(conn, tr, customerKey, std::vector<BalanceStart>{});
    });
    announceCustomerChanges(customerKey, false);
    return r;
}

bool balanceDue(db::Connection& conn, int customerKey) {
    if (customerKey < 0) return false;
    // Balances another kind of walk left are whole walks' of their own kind:
    // the customer's next save walks it whole, nothing here.
    return !conn.select(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE %1")
                            .arg(dueSql(QStringLiteral("CAST(? AS INTEGER)"))),
                        {customerKey, customerKey})
                .rows.empty();
}

std::optional<int> nextCustomerDue(db::Connection& conn, int from) {
    // Each side the first entry of its index from the key on: what is due
    // further on is not read.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT (SELECT FIRST 1 D.TOP_WALK_DUE FROM PANMAETOP D WHERE "
                       "D.TOP_WALK_DUE >= ? ORDER BY D.TOP_WALK_DUE), (SELECT FIRST 1 "
                       "L.GOGAEKCOUNT FROM TOP_WALK_LEFT L WHERE L.GOGAEKCOUNT >= ? ORDER BY "
                       "L.GOGAEKCOUNT) FROM RDB$DATABASE"),
        {from, from});
    std::optional<int> out;
    for (const QVariant& v : r.rows.at(0))
        if (!v.isNull() && (!out || v.toInt() < *out)) out = v.toInt();
    return out;
}

std::vector<int> customersDue(db::Connection& conn) {
    std::vector<int> keys;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT D.TOP_WALK_DUE FROM PANMAETOP D WHERE D.TOP_WALK_DUE "
                                    ">= 0 UNION SELECT L.GOGAEKCOUNT FROM TOP_WALK_LEFT L WHERE "
                                    "L.GOGAEKCOUNT >= 0 ORDER BY 1"))
             .rows)
        keys.push_back(r[0].toInt());
    return keys;
}

DueWrite writeDuePiece(db::Connection& conn, int customerKey, int maxSlips) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        db::TxOptions nowait;
        nowait.wait = false;
        std::unique_ptr<db::Transaction> tr;
        try {
            tr = conn.begin(nowait);
            const DueWritten w = writeDueWalk(conn, *tr, customerKey, {}, maxSlips, false);
            tr->commit();
            return w.piece ? DueWrite::Piece : w.wrote ? DueWrite::Written : DueWrite::Nothing;
        } catch (const db::LostConnectionError&) {
            throw;
        } catch (const db::DbError& e) {
            if (tr) db::detail::rollbackQuietly(*tr);
            // A row erased under it is read again at once; anything held
            // (the customer, a slip, a table another PC reserved) is passed
            // for now.
            if (db::erasedUnderIt(e)) continue;
            if (dynamic_cast<const db::UpdateConflictError*>(&e)) return DueWrite::Held;
            throw;
        }
    }
    return DueWrite::Held;
}

BalanceResult repairCustomerBalance(db::Connection& conn, int customerKey) {
    return walkCustomerBalance(conn, customerKey, BalanceWalk::Repair);
}

namespace {

// The customer keys in key order, each once, in chunks of kChunk padded with
// the chunk's last key: one statement text for every chunk.
struct Chunk {
    std::vector<int> keys;
    int walked = 0;  // keys before the padding
};
std::vector<Chunk> chunksOf(const std::vector<int>& customerKeys) {
    std::vector<int> keys = customerKeys;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<Chunk> out;
    for (size_t start = 0; start < keys.size(); start += kChunk) {
        Chunk c;
        c.keys.assign(keys.begin() + long(start),
                      keys.begin() + long(std::min(keys.size(), start + kChunk)));
        c.walked = int(c.keys.size());
        while (c.keys.size() < size_t(kChunk)) c.keys.push_back(c.keys.back());
        out.push_back(std::move(c));
    }
    return out;
}

int keysIn(const std::vector<Chunk>& chunks) {
    int n = 0;
    for (const Chunk& c : chunks) n += c.walked;
    return n;
}

}  // namespace

int recomputeAllCustomerBalances(db::Connection& conn, const std::vector<int>& customerKeys,
                                 const ProgressFn& progress) {
    const std::vector<Chunk> chunks = chunksOf(customerKeys);
    const int total = keysIn(chunks);
    if (progress) progress(1, total);
    // Customers of one chunk share a statement, so the chunk is taken in key
    // order; each customer's walk depends on its own slips alone.
    const BalanceWalk walk = sessionBalanceWalk();
    int done = 0;
    for (const Chunk& chunk : chunks) {
        QHash<int, BalanceResult> results;
        db::runInTransaction(conn, [&](db::Transaction& tr) {
            results.clear();
            walkChunk(conn, tr, chunk.keys, walk, results);
        });
        for (int i = 0; i < chunk.walked; ++i) {
            ++done;
            if (progress) progress(std::min(done + 1, total), total);
        }
    }
    announceCustomerChanges(-1, false);
    return total;
}

int recomputeCustomerBalances(db::Connection& conn, db::Transaction& tr,
                              const std::vector<int>& customerKeys, const ProgressFn& progress,
                              bool stampCustomers) {
    const std::vector<Chunk> chunks = chunksOf(customerKeys);
    const int total = keysIn(chunks);
    const BalanceWalk walk = sessionBalanceWalk();
    int done = 0;
    if (progress) progress(0, total);
    for (const Chunk& chunk : chunks) {
        QHash<int, BalanceResult> results;
        walkChunk(conn, tr, chunk.keys, walk, results, stampCustomers);
        done += chunk.walked;
        if (progress) progress(done, total);
    }
    return total;
}

int walkCustomersToCarry(db::Connection& conn, db::Transaction& tr, const QDateTime& before) {
    const BalanceWalk walk = sessionBalanceWalk();
    const db::QueryResult r = conn.select(
        QStringLiteral(
            "SELECT G.GOGAEKCOUNT, CASE WHEN G.GG_WALK_KIND IS NOT DISTINCT FROM ? THEN 1 ELSE 0 "
            "END FROM GOGAEK G WHERE EXISTS (SELECT 1 FROM PANMAETOP T WHERE T.GOGAEKCOUNT = "
            "G.GOGAEKCOUNT AND T.PANMAEDATE < ? AND T.JUNPU_GUBUN > 2 AND T.JUNPU_GUBUN < 7) AND "
            "(G.GG_WALK_KIND IS DISTINCT FROM ? OR EXISTS (SELECT 1 FROM PANMAETOP D WHERE "
            "D.TOP_WALK_DUE = G.GOGAEKCOUNT) OR EXISTS (SELECT 1 FROM TOP_WALK_LEFT L WHERE "
            "L.GOGAEKCOUNT = G.GOGAEKCOUNT)) ORDER BY G.GOGAEKCOUNT"),
        {walkKindMark(walk), before, walkKindMark(walk)}, &tr);
    // Another kind of walk's balances: the customer is walked whole, many to
    // a statement; otherwise from what is due.
    std::vector<int> whole, due;
    for (const db::Row& row : r.rows) (row[1].toInt() ? due : whole).push_back(row[0].toInt());
    if (!whole.empty()) recomputeCustomerBalances(conn, tr, whole);
    for (int key : due) recomputeCustomerBalanceFrom(conn, tr, key, std::vector<BalanceStart>{});
    return int(r.rows.size());
}

std::vector<int> allCustomerKeys(db::Connection& conn) {
    std::vector<int> keys;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK ORDER BY GOGAEKCOUNT")).rows)
        keys.push_back(int(num(r[0])));
    return keys;
}

}  // namespace vimbo::money
