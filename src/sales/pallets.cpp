/*
 * Reads pallet slips from PANMAETOP, inserts new ones and updates stored ones. Both writers gather
 * column and value pairs in a list where a later value replaces an earlier one, then turn the list
 * into one parameterised statement. The writing runs in a transaction that first takes hold of the
 * customer and, where date or counts are written, ends by recomputing that customer's balance from
 * the slip's place. An edit merges the clerk's changes into the locked row, so fields left alone
 * keep what is stored, not what was shown.
 */
#include "sales/pallets.h"

#include <QStringList>
#include <utility>
#include <vector>

#include "core/db/keys.h"
#include "core/db/sinceread.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/money/balance.h"
#include "core/newrowdefaults.h"
#include "core/numbers.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "core/slips/slips.h"
#include "core/stamps.h"

namespace vimbo::sales::pallets {

namespace {

namespace K = JunPu_GuBun_Code;

using Columns = std::vector<std::pair<QString, QVariant>>;

// A column stands in the list once: setting it again replaces the value in its old place. So slip
// values can override header defaults without the INSERT naming a column twice.
void set(Columns& cols, const QString& column, const QVariant& value) {
    for (auto& [c, v] : cols)
        if (c == column) {
            v = value;
            return;
        }
    cols.emplace_back(column, value);
}

void set(Columns& cols, const char* column, const QVariant& value) {
    set(cols, QString::fromLatin1(column), value);
}

void appendStamp(Columns& cols, const AuditStamp& a) {
    set(cols, "LOGIN_NAME", a.loginName);
    set(cols, "DATA_EDIT_GUBUN", a.gubun);
    set(cols, "DATA_EDIT_DATE", a.date);
    set(cols, "DATA_EDIT_TIME", a.time);
}

// A null or unreadable value gives an invalid date, which checkDate refuses before it can be
// written back.
QDate dateOf(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// A null count reads as 0, so a slip stored without counts compares equal to an entry of 0.
qint32 count(const QVariant& v) { return v.isNull() ? 0 : qint32(wholeNumber(v.toDouble())); }

// The kind, name and counts a slip is stored with, and its net movement where
// the installation keeps pallet counts.
void putCounts(Columns& cols, int kind, const char* name, qint32 in, qint32 out) {
    set(cols, "JUNPU_GUBUN", kind);
    set(cols, "JUNPU_GUBUN_S", K::text(kind));
    set(cols, "PANMAENAME", QString::fromUtf8(name));
    set(cols, "TOP_N_1", in);
    set(cols, "TOP_N_2", out);
    // These calls replace the two counts just set with the ones palletCounts returns; TOP_N_3 is
    // written in this branch only.
    if (palletKeeping()) {
        const PalletCounts p = palletCounts(in, out);
        set(cols, "TOP_N_1", p.in);
        set(cols, "TOP_N_2", p.out);
        set(cols, "TOP_N_3", p.net);
    }
}

// Checks both counts as well as the date, and throws on the first that fails. saveNew calls it
// before a key is taken, saveEdit on the merged entry before the UPDATE.
void checkDate(const Entry& e) {
    if (!e.date.isValid()) throw Error(QStringLiteral("[날짜 오류] 처리 일자를 확인하십시오."));
    requireQuantity(e.in, QStringLiteral("입고 수량"));
    requireQuantity(e.out, QStringLiteral("출고 수량"));
}

}  // namespace

std::optional<Entry> readEntry(db::Connection& conn, int slipKey) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT PANMAEDATE, TOP_N_1, TOP_N_2, GITANAME1 FROM PANMAETOP "
                       "WHERE PANMAE_TOP_COUNT = ?"),
        {slipKey});
    // No row means the slip is gone, which the caller must tell apart from a slip with counts of
    // 0.
    if (r.rows.empty()) return std::nullopt;
    const db::Row& row = r.rows.front();
    return Entry{dateOf(row[0]), count(row[1]), count(row[2]),
                 row[3].isNull() ? QString() : row[3].toString()};
}

Result saveNew(db::Connection& conn, int customerKey, const Entry& e) {
    Result result;
    // Returns before a key is taken, with the default outcome NothingToSave and slip key 0. The
    // date alone does not make a slip worth saving.
    if (e.in == 0 && e.out == 0 && e.memo.isEmpty()) return result;
    checkDate(e);
    // The key is taken apart, as every new header's is.
    const int key = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The customer is held before anything about it is read, just as saveEdit starts with the
        // slip's customer.
        money::holdCustomer(conn, tr, customerKey);
        // The header defaults go by the session's working date; if that does not parse, the slip's
        // own date stands in.
        const QDate today = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
        if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                        {customerKey}, &tr)
                .toInt() == 0)
            throw Error(QStringLiteral("[ 거래처/업체 자료없음 ] 거래처를 찾을 수 없습니다."));
        Columns cols;
        // Defaults go in first so that the slip's own key, customer, date, counts and memo, set
        // below, win over them.
        for (auto& [c, v] :
             customerSlipHeaderDefaults(conn, tr, customerKey, today.isValid() ? today : e.date))
            set(cols, c, v);
        set(cols, "PANMAE_TOP_COUNT", key);
        set(cols, "GOGAEKCOUNT", customerKey);
        set(cols, "PANMAEDATE", e.date);
        // A new slip gets this kind even when one count is 0. Only an edit of the counts picks the
        // kind by direction: in 5, out 0 is stored as in/out here, and changing it to in 6 makes
        // it an in-slip.
        putCounts(cols, K::InOutPallet, "입/출고 파렛트", e.in, e.out);
        set(cols, "GITANAME1", e.memo);
        appendStamp(cols, makeAuditStamp(conn, true));
        QStringList names, marks;
        db::Params params;
        // The three lists grow in step, so each question mark meets the value of its column.
        for (const auto& [c, v] : cols) {
            names << c;
            marks << QStringLiteral("?");
            params << v;
        }
        conn.execute(QStringLiteral("INSERT INTO PANMAETOP (%1) VALUES (%2)")
                         .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     params, &tr);
        // Runs after the INSERT in the same transaction, so the walk finds the new slip; it starts
        // at the slip's day and key.
        money::recomputeCustomerBalanceFrom(conn, tr, customerKey,
                                            money::BalanceStart{e.date.startOfDay(), key});
    });
    // Reached only when the transaction has returned without throwing, so a failed save never
    // reports Saved.
    result.outcome = Outcome::Saved;
    result.slipKey = key;
    return result;
}

Result saveEdit(db::Connection& conn, int slipKey, const Entry& e,
                const std::optional<AsRead>& asRead) {
    Result result;
    result.slipKey = slipKey;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        Result r = result;
        const std::optional<int> customer = money::holdSlipCustomer(conn, tr, slipKey);
        // WITH LOCK keeps the row as read until the transaction ends, so the comparison below and
        // the UPDATE rest on the same values.
        const db::QueryResult stored =
            conn.select(QStringLiteral("SELECT PANMAEDATE, TOP_N_1, TOP_N_2, GITANAME1 "
                                       "FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
                        {slipKey}, &tr);
        if (!customer || stored.rows.empty()) {
            r.outcome = Outcome::SlipGone;
            return r;
        }
        // Also keeps the stored date for the balance walk, which needs it after the UPDATE has
        // replaced it.
        const db::Row& row = stored.rows.front();
        const Entry old{dateOf(row[0]), count(row[1]), count(row[2]),
                        row[3].isNull() ? QString() : row[3].toString()};
        // What the clerk changed: an item left as shown is not written, so
        // another PC's change of it stands.
        const Entry& base = asRead ? asRead->shown : old;
        const bool date = e.date != base.date;
        const bool counts = e.in != base.in || e.out != base.out;
        const bool memo = e.memo != base.memo;
        if (!date && !counts && !memo) return r;
        // Starts from the stored row, not from what was shown. Shown in 5 with memo "a", another
        // PC has since stored memo "b", the clerk types 7: next is in 7, memo "b", and only the
        // counts are written.
        Entry next = old;
        if (date) next.date = e.date;
        if (counts) {
            next.in = e.in;
            next.out = e.out;
        }
        if (memo) next.memo = e.memo;
        // The slip as it is: nothing written, not even the stamps.
        if (next == old) return r;
        // Comes after the comparison with the stored row, so two PCs making the same change end in
        // NothingToSave and not in a refusal. Only columns about to be written are checked.
        if (asRead) {
            db::ColumnsAsRead written;
            for (const auto& [column, value] : asRead->stored) {
                // A change of either count rewrites both, so both must still be as read.
                const bool counted =
                    column == QLatin1String("TOP_N_1") || column == QLatin1String("TOP_N_2");
                if ((date && column == QLatin1String("PANMAEDATE")) || (counts && counted) ||
                    (memo && column == QLatin1String("GITANAME1")))
                    written.emplace_back(column, value);
            }
            slips::refuseSlipChangedSinceRead(conn, tr, slipKey, written);
        }
        // Judged on the merged entry: counts of 0 are accepted as long as a memo remains. Nothing
        // has been written at this point.
        if (next.in == 0 && next.out == 0 && next.memo.isEmpty()) {
            r.outcome = Outcome::Refused;
            return r;
        }
        checkDate(next);
        Columns cols;
        if (date) set(cols, "PANMAEDATE", next.date);
        // In 3 and out 2 make an in/out slip, in 3 alone an in-slip. Both 0, possible when a memo
        // remains, fall to the last branch and make an out-slip with counts of 0. If the counts
        // are unchanged, kind and name stay as stored.
        if (counts) {
            if (next.in != 0 && next.out != 0)
                // One direction only would drop the other count.
                putCounts(cols, K::InOutPallet, "입/출고 파렛트", next.in, next.out);
            else if (next.in != 0)
                putCounts(cols, K::InPallet, "입고 파렛트", next.in, 0);
            else
                putCounts(cols, K::OutPallet, "출고 파렛트", 0, next.out);
        }
        if (memo) set(cols, "GITANAME1", next.memo);
        appendStamp(cols, makeAuditStamp(conn, false));
        QStringList assignments;
        db::Params params;
        for (const auto& [c, v] : cols) {
            assignments << c + QStringLiteral(" = ?");
            params << v;
        }
        // The key goes last because its question mark, in the WHERE, follows all the assignments.
        params << slipKey;
        conn.execute(QStringLiteral("UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = ?")
                         .arg(assignments.join(QStringLiteral(", "))),
                     params, &tr);
        // From where it stood or where it stands now, the earlier.
        if (*customer >= 0 && (date || counts))
            money::recomputeCustomerBalanceFrom(
                conn, tr, *customer,
                {money::BalanceStart{row[0].toDateTime(), slipKey},
                 money::BalanceStart{next.date.startOfDay(), slipKey}});
        // An edit of the memo alone, or a slip whose customer key is negative, gets here without a
        // balance walk.
        r.outcome = Outcome::Saved;
        return r;
    });
}

}  // namespace vimbo::sales::pallets
