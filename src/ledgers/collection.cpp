/*
 * Stores what a collection or payment dialog leaves behind on a slip header (PANMAETOP), removes a
 * header that was only made for the dialog, and fills the two in-memory tables its receipts print
 * from. A close passes through stages: check the amounts, try to take back a bare header, look
 * without a lock whether anything would change, and only then run in a transaction. The lock-free
 * look and the locked run both call planClose, so they judge by the same rules. Inside the
 * transaction the order matters: hold the customer, read the row, refuse conflicts, write, derive
 * totals, then walk the balances.
 */
#include "ledgers/collection.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <tuple>

#include "core/changes.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/money/balance.h"
#include "core/money/purchasetotals.h"
#include "core/money/saletotals.h"
#include "core/numbers.h"
#include "core/printtables.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"
#include "core/slips/takeback.h"
#include "core/stamps.h"

namespace vimbo::ledgers::collection {

namespace {

namespace K = JunPu_GuBun_Code;

// Compared with the stored slip name in saveColumns; a slip bearing it keeps that name when
// amounts are saved.
const QString kCarriedForward = QStringLiteral("<<이월 미수금>>");

// Tests each value, not the sum, so 100 and -100 still count as amounts although they add up to 0.
bool anyOf(const std::array<double, 4>& a) {
    for (double v : a)
        if (v != 0) return true;
    return false;
}

// 0 rather than -0 when there is nothing to negate.
double negated(double v) { return v != 0 ? -v : 0.0; }

// Takes a date, a date with time, or text that begins yyyy-MM-dd; "2024-03-05 10:00" gives 5 March
// 2024. Anything else gives an invalid QDate, which callers must test before storing it.
QDate asDate(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// Asked of the value about to be written, since an empty stored column can't tell by its content
// whether it holds an amount.
bool isNumber(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

// A column as the dialog reads it: an empty amount is 0.
QVariant asTheDialogReads(const QVariant& stored, const QVariant& target) {
    // A stored null against a wanted 0.0 becomes 0 and so counts as no change, while null against
    // 5000 still differs. A wanted null, as clearing uses, is no number, so the stored value
    // passes through as it is.
    return isNumber(target) && (!stored.isValid() || stored.isNull()) ? QVariant(0.0) : stored;
}

// Columns that closeRun fills with 0 when amounts are saved, the row holds null there and the save
// doesn't write them already.
const char* const kZeroWhenEmpty[] = {"IBGUMPAY",  "MISUPAY",   "DCPAY",          "NCACHE",
                                      "BANGK",     "NMONEY",    "TOPGITAN1",      "TOPGITAN2",
                                      "TOPGITAN3", "IBGUM_PAY1", "MAEIB_MISU_PAY"};

// Column names go straight into the SQL text, so they must come from literals in the code; only
// the values are bound. Two columns give "A = ?, B = ?". An empty list returns early, because an
// UPDATE without a SET part is not valid SQL.
void writeColumns(db::Connection& conn, db::Transaction& tr, int key, const Columns& cols) {
    if (cols.empty()) return;
    QStringList sets;
    db::Params params;
    for (const auto& [c, v] : cols) {
        sets << c + QStringLiteral(" = ?");
        params << v;
    }
    // The key is bound last because its placeholder in the WHERE follows those of the SET list.
    params << key;
    conn.execute(QStringLiteral("UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = ?")
                     .arg(sets.join(QStringLiteral(", "))),
                 params, &tr);
}

}  // namespace

// Only an exact match with the caption means stand-alone; any other text is treated as a
// settlement.
Mode modeOf(const QString& caption) {
    return caption == kStandAloneCaption ? Mode::StandAlone : Mode::Settlement;
}

bool Amounts::collection() const { return anyOf(c); }
bool Amounts::payment() const { return anyOf(p); }

// The names follow the index order of the amounts, so {5000, 0, 3000, 0} gives "현금+어음". All zeros
// give an empty text.
QString methodText(const std::array<double, 4>& side) {
    static const char* const kParts[] = {"현금", "카드", "어음", "DC"};
    QStringList parts;
    for (size_t i = 0; i < 4; ++i)
        if (side[i] != 0) parts << QString::fromUtf8(kParts[i]);
    return parts.join(QLatin1Char('+'));
}

// Turns the dialog's amounts into column values without touching the database. The collection side
// wins: the payment side is used only when all four collection amounts are 0, and with neither
// side filled the list is empty.
Columns saveColumns(Mode mode, const Amounts& a, const QString& currentName,
                    const QString& userName) {
    Columns out;
    const bool collecting = a.collection();
    if (!collecting && !a.payment()) return out;
    const bool own = mode == Mode::StandAlone;
    const std::array<double, 4>& s = collecting ? a.c : a.p;
    auto put = [&](const char* c, const QVariant& v) { out.emplace_back(QString::fromLatin1(c), v); };
    // Only a stand-alone slip takes its kind from the side filled in. A sale or purchase being
    // settled keeps its own, and closeRun later picks the totals step by that stored kind.
    if (own) {
        put("JUNPU_GUBUN", collecting ? K::Collection : K::Payment);
        put("JUNPU_GUBUN_S", K::text(collecting ? K::Collection : K::Payment));
    }
    put("SUIB_JICHUL_GUBUN", collecting ? 1 : 2);
    put("SUIB_JICHUL_GUBUN_S", collecting ? QStringLiteral("수 입") : QStringLiteral("지 출"));
    const QString account = collecting ? QStringLiteral("*외상대 수금") : QStringLiteral("*외상대 지불");
    put("PAY_T_NAME_S", account);
    put("PAY_GRUB_NAME_S", account);
    put("PAY_GRUB_CODE_NAME_S", account);
    // A collection of {5000, 0, 3000, 0} is renamed "▒수금_현금+어음". Renaming also removes the mark by
    // which discard and closeRun recognise a header that may be deleted.
    if (own && currentName != kCarriedForward)
        put("PANMAENAME", (collecting ? QStringLiteral("▒수금_") : QStringLiteral("◇지급_")) +
                              methodText(s));
    // The array order is fixed here: cash, card, transfer or note, discount. It has to agree with
    // the labels in checkAmounts and the names in methodText.
    put("NMONEY", s[0]);
    put("NCACHE", s[1]);
    put("BANGK", s[2]);
    put("DCPAY", s[3]);
    put("DCPAY_1", collecting ? s[3] : 0.0);
    put("DCPAY_2", collecting ? 0.0 : s[3]);
    put("GITAPAY4", collecting ? negated(s[3]) : 0.0);
    // The total includes the discount, the moved sum only what was really paid. Collecting 10000
    // in cash with a 500 discount stores IBGUMPAY 10500, IBGUM_PAY1 10000, DCPAY_1 500, GITAPAY4
    // -500 and, on a stand-alone slip, MISUPAY -10500.
    const double total = s[0] + s[1] + s[2] + s[3];
    const double moved = s[0] + s[1] + s[2];
    put("IBGUMPAY", total);
    put("IBGUM_PAY1", collecting ? moved : 0.0);
    put("MAEIB_MISU_PAY", collecting ? 0.0 : moved);
    if (own) {
        // The sign carries the direction: a collection puts the total into MISUPAY as a negative,
        // a payment as a positive. The two TOP_ columns take the negated total on their own side
        // and 0 on the other.
        put("MISUPAY", collecting ? negated(total) : total);
        put("TOP_PANMAE_MISU_PAY", collecting ? negated(total) : 0.0);
        put("TOP_MAEIB_MISU_PAY", collecting ? 0.0 : negated(total));
    }
    put("PAY_GRUB_TOP_NAME", collecting ? QStringLiteral("1") : QStringLiteral("2"));
    put("T25S1", collecting ? QStringLiteral("1") : QStringLiteral("2"));
    if (own) {
        put("LOGIN_NAME", userName);
        if (s[1] != 0) {
            put("SAEGUM_CODE_GUBUN", collecting ? 18 : 19);
            put("SAEGUM_PRINT", QStringLiteral("1"));
        }
    }
    return out;
}

// True only when a settlement is closing with no amounts while the stored row still has some. The
// sum goes to the caller whenever the row is found, even if the answer is false; on the earlier
// returns it is left untouched.
bool asksToClear(db::Connection& conn, const CloseInput& in, double* stored) {
    if (in.mode != Mode::Settlement || in.amounts.any() || !in.closing) return false;
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT NMONEY, NCACHE, BANGK, DCPAY FROM PANMAETOP "
                       "WHERE PANMAE_TOP_COUNT = ?"),
        {in.headerKey});
    if (r.rows.empty()) return false;
    bool held = false;
    double sum = 0;
    for (const QVariant& v : r.rows[0]) {
        // Each column is tested by itself, since amounts of opposite sign could add up to 0 and
        // hide that something is stored.
        held = held || v.toDouble() != 0;
        sum += v.toDouble();
    }
    if (stored) *stored = sum;
    return held;
}

// The English locale groups the digits by thousands and no decimals are shown, so 10500 appears as
// 10,500.
QString clearQuestion(double stored) {
    return QStringLiteral("[수금/지불 삭제] 현재 수금/지불 %1원 금액이 있습니다.\r\r 정말 "
                          "수금지불 금액을 삭제하시겠습니까?")
        .arg(QLocale(QLocale::English).toString(stored, 'f', 0).prepend(QLatin1Char(' ')));
}

// Checks both sides, including one that saveColumns would ignore. The fourth amount is the
// discount, whose label differs between the sides and so comes from the tuple.
void checkAmounts(const Amounts& a) {
    // The dialog's labels; the side's sum is stored as well.
    static const char* const labels[] = {"현금", "카드", "통장/어음"};
    // The tuples hold pointers to the two arrays, so side is dereferenced below and nothing is
    // copied.
    for (const auto& [side, dc, sum] :
         {std::tuple(&a.c, "D.C 해줌", "수금(입금)액"), std::tuple(&a.p, "D.C 받음", "지급(출금)액")}) {
        for (size_t i = 0; i < 4; ++i)
            requireAmount((*side)[i], QString::fromUtf8(i < 3 ? labels[i] : dc));
        requireAmount((*side)[0] + (*side)[1] + (*side)[2] + (*side)[3], QString::fromUtf8(sum));
    }
}

namespace {

// Deletes by key alone, so the caller must first have seen Slip_Writing_Mark on the row, under the
// customer hold. It must also have set result.customerKey, which the announcement passes on.
void removeMadeHeader(db::Connection& conn, db::Transaction& tr, int headerKey,
                      CloseResult& result) {
    conn.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {headerKey},
                 &tr);
    result.outcome = Outcome::Deleted;
    announceAfterCommit(tr, Change::Slips, result.customerKey);
}

}  // namespace

namespace {

// A header made for the dialog and left as made goes without its customer:
// nothing is due for the clerk's leaving, whatever another PC holds.
std::optional<CloseResult> tookBack(db::Connection& conn, int headerKey) {
    // Runs without a transaction of the caller's. An empty optional means the header is not bare
    // and the caller has to go on with its normal path; any other outcome is final for the caller.
    const slips::TakenBack t = slips::takeBackNewHeader(conn, headerKey);
    CloseResult result;
    result.customerKey = t.customerKey;
    switch (t.outcome) {
        case slips::TakeBack::Removed:
            result.outcome = Outcome::Deleted;
            return result;
        case slips::TakeBack::Gone:
            result.outcome = Outcome::SlipGone;
            return result;
        case slips::TakeBack::Held:
            return result;
        case slips::TakeBack::NotBare:
            break;
    }
    return std::nullopt;
}

}  // namespace

// Tries the take-back first and opens a transaction only if that settles nothing. For a settlement
// the transaction's body returns at once and changes nothing.
CloseResult discard(db::Connection& conn, int headerKey, Mode mode) {
    if (mode == Mode::StandAlone)
        if (const std::optional<CloseResult> r = tookBack(conn, headerKey)) return *r;
    return db::runInTransaction(
        conn, [&](db::Transaction& tr) { return discard(conn, tr, headerKey, mode); });
}

// Deletes the header only while its name is still Slip_Writing_Mark; a slip that has been given
// another name stays and just its customer key is reported.
CloseResult discard(db::Connection& conn, db::Transaction& tr, int headerKey, Mode mode) {
    CloseResult result;
    // A sale or purchase being settled was never made for the dialog.
    if (mode != Mode::StandAlone) return result;
    // The hold comes before the read, so the name tested below is the one standing under the hold.
    // Both a failed hold and an empty read are reported as SlipGone.
    if (!money::holdSlipCustomer(conn, tr, headerKey)) {
        result.outcome = Outcome::SlipGone;
        return result;
    }
    const db::QueryResult stored = conn.select(
        QStringLiteral("SELECT GOGAEKCOUNT, PANMAENAME FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
        {headerKey}, &tr);
    if (stored.rows.empty()) {
        result.outcome = Outcome::SlipGone;
        return result;
    }
    result.customerKey = stored.value(0, QStringLiteral("GOGAEKCOUNT")).toInt();
    if (stored.value(0, QStringLiteral("PANMAENAME")).toString() == Slip_Writing_Mark)
        removeMadeHeader(conn, tr, headerKey, result);
    return result;
}

// The columns planClose can take straight from the dialog's fields, as opposed to those
// saveColumns derives. The list is built once, and the returned reference stays valid for the life
// of the program.
const QStringList& readColumns() {
    static const QStringList columns = {
        QStringLiteral("PANMAEDATE"),   QStringLiteral("TOP_PANMAEDATE_2"),
        QStringLiteral("GITANAME1"),    QStringLiteral("BANK_NAME_S1"),
        QStringLiteral("BANK_NAME_S2"), QStringLiteral("NMONEY"),
        QStringLiteral("NCACHE"),       QStringLiteral("BANGK"),
        QStringLiteral("DCPAY")};
    return columns;
}

namespace {

// Declared ahead because both close overloads stand above the definitions.
CloseResult closeRun(db::Connection& conn, db::Transaction& tr, const CloseInput& in);
std::optional<CloseResult> unchangedClose(db::Connection& conn, const CloseInput& in);

// The pointer leads into in.asRead and holds only as long as that list is unchanged. Null means
// the dialog gave no earlier value for the column, which is different from having read an empty
// one.
const QVariant* readValue(const CloseInput& in, const QString& column) {
    for (const auto& [c, v] : in.asRead)
        if (c == column) return &v;
    return nullptr;
}

}  // namespace

// Amounts are checked before the slip itself is touched. The take-back is tried only for a
// stand-alone close without any amount; everything else goes to the comparison with the stored
// row.
CloseResult close(db::Connection& conn, const CloseInput& in) {
    // A header an earlier take-back found held goes once the hold ended.
    slips::takeBackLeftHeaders(conn);
    checkAmounts(in.amounts);
    if (in.closing && in.mode == Mode::StandAlone && !in.amounts.any())
        if (const std::optional<CloseResult> r = tookBack(conn, in.headerKey)) return *r;
    // Only a shortcut: if it finds something to write, closeRun reads the row again and makes a
    // new plan, so nothing decided here without a lock is carried into the write.
    if (const std::optional<CloseResult> r = unchangedClose(conn, in)) return *r;
    return db::runInTransaction(conn, [&](db::Transaction& tr) { return closeRun(conn, tr, in); });
}

// For callers with their own transaction. It skips the take-back and the lock-free look; closeRun
// handles a bare header and an unchanged slip by itself.
CloseResult close(db::Connection& conn, db::Transaction& tr, const CloseInput& in) {
    return closeRun(conn, tr, in);
}

namespace {

// What a close writes, judged against the header as stored.
struct Plan {
    // Everything the dialog's state asks for, including values equal to the stored ones. Once
    // there is at least one change, closeRun writes this whole list.
    Columns wanted;
    Columns changes;  // what differs from the row as stored
    bool clearing = false;
    // Also true when the caller gave no amounts as read, because then nothing shows that the clerk
    // left them alone.
    bool amountsTouched = false;
    // Set when a stand-alone close comes with no amounts but the row has some: they stay stored,
    // and the caller learns of it through the result.
    bool amountsKept = false;
};

// Reads only its arguments and the session's user name, so it can serve both with and without a
// lock. The stored result must have a row; both callers return before this when it is empty.
Plan planClose(const CloseInput& in, const db::QueryResult& stored) {
    auto old = [&](const QString& c) { return stored.value(0, c); };
    const QString name = old(QStringLiteral("PANMAENAME")).toString();
    const bool standAlone = in.mode == Mode::StandAlone;
    Plan plan;
    if (in.closing && standAlone && !in.amounts.any())
        for (const char* c : {"NMONEY", "NCACHE", "BANGK", "DCPAY"})
            if (old(QString::fromLatin1(c)).toDouble() != 0) plan.amountsKept = true;

    Columns& wanted = plan.wanted;
    // An invalid date leaves the column as it is instead of emptying it.
    if (asDate(in.date).isValid()) wanted.emplace_back(QStringLiteral("PANMAEDATE"), asDate(in.date));
    if (asDate(in.settleDate).isValid())
        wanted.emplace_back(QStringLiteral("TOP_PANMAEDATE_2"), asDate(in.settleDate));
    // An unset memo means leave the column alone, whereas an empty text is a real value and
    // empties it.
    if (in.memo.isValid()) wanted.emplace_back(QStringLiteral("GITANAME1"), in.memo.toString());
    // The account the dialog read and still shows is not the dialog's to write.
    const QVariant* accountRead = readValue(in, QStringLiteral("BANK_NAME_S1"));
    // The account must differ both from the stored one and from the one read. If the dialog read
    // A, another PC stored B and the dialog still shows A, nothing is written and B stays. The
    // number is written together with the name so the two stay a pair.
    if (in.account != old(QStringLiteral("BANK_NAME_S1")).toString() &&
        !(accountRead && in.account == accountRead->toString())) {
        wanted.emplace_back(QStringLiteral("BANK_NAME_S1"), in.account);
        wanted.emplace_back(QStringLiteral("BANK_NAME_S2"), in.accountNumber);
    }
    // Amounts the clerk left as shown are not the dialog's to write.
    plan.amountsTouched = !in.amountsAsRead || in.amounts.c != in.amountsAsRead->c ||
                          in.amounts.p != in.amountsAsRead->p;
    if (in.amounts.any() && plan.amountsTouched) {
        for (auto& c : saveColumns(in.mode, in.amounts, name, session().userName))
            wanted.push_back(std::move(c));
    } else if (in.closing && !standAlone && in.clearPayment) {
        // Clearing sets the first list to null and the second to 0. MISUPAY is not in either; for
        // a sale or purchase closeRun runs the totals step afterwards.
        plan.clearing = true;
        for (const char* c : {"SUIB_JICHUL_GUBUN", "GITAPAY4", "PAY_GRUB_TOP_NAME", "T25S1"})
            wanted.emplace_back(QString::fromLatin1(c), QVariant());
        for (const char* c : {"IBGUM_PAY1", "MAEIB_MISU_PAY", "IBGUMPAY", "NMONEY", "NCACHE",
                              "BANGK", "DCPAY", "DCPAY_1", "DCPAY_2"})
            wanted.emplace_back(QString::fromLatin1(c), 0.0);
    }

    // Only what differs from the row as stored is written; a close that
    // changes nothing leaves the slip, its stamps and the balances alone.
    for (auto& [c, v] : wanted) {
        // The user's name goes with a real change, never alone.
        if (c == QLatin1String("LOGIN_NAME")) continue;
        // Skipping the user name above keeps it out of the changes but not out of the wanted list,
        // so it is still written when something else changes.
        if (!db::sameStoredValue(asTheDialogReads(old(c), v), v)) plan.changes.emplace_back(c, v);
    }
    return plan;
}

// A close that would write nothing, judged from what is committed without a
// lock: it takes no customer row and never waits for another PC.
std::optional<CloseResult> unchangedClose(db::Connection& conn, const CloseInput& in) {
    const db::QueryResult stored = conn.select(
        QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {in.headerKey});
    // A missing row is left to closeRun, which reports it as SlipGone.
    if (stored.rows.empty()) return std::nullopt;
    // A header made for the dialog goes in the close itself.
    if (in.closing && in.mode == Mode::StandAlone && !in.amounts.any() &&
        stored.value(0, QStringLiteral("PANMAENAME")).toString() == Slip_Writing_Mark)
        return std::nullopt;
    const Plan plan = planClose(in, stored);
    // An empty optional sends close on to the transaction; a result here ends the close with
    // nothing written.
    if (!plan.changes.empty()) return std::nullopt;
    CloseResult result;
    result.customerKey = stored.value(0, QStringLiteral("GOGAEKCOUNT")).toInt();
    result.amountsKept = plan.amountsKept;
    return result;
}

CloseResult closeRun(db::Connection& conn, db::Transaction& tr, const CloseInput& in) {
    // Checked here as well because the overload that takes a transaction comes straight to this
    // point.
    checkAmounts(in.amounts);
    CloseResult result;
    // Must come before the read below: the plan, the old date and the kind are all taken from that
    // row and have to hold until the write.
    if (!money::holdSlipCustomer(conn, tr, in.headerKey)) {
        result.outcome = Outcome::SlipGone;
        return result;
    }
    const db::QueryResult stored = conn.select(
        QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {in.headerKey}, &tr);
    if (stored.rows.empty()) {
        result.outcome = Outcome::SlipGone;
        return result;
    }
    auto old = [&](const QString& c) { return stored.value(0, c); };
    result.customerKey = old(QStringLiteral("GOGAEKCOUNT")).toInt();
    const QString name = old(QStringLiteral("PANMAENAME")).toString();
    const bool standAlone = in.mode == Mode::StandAlone;

    // A header made for this dialog and left without amounts goes away whole.
    if (in.closing && standAlone && !in.amounts.any() && name == Slip_Writing_Mark) {
        // Ends before the plan, so a deleted header gets no stamp and no balance walk. The
        // customer key was set above for the announcement.
        removeMadeHeader(conn, tr, in.headerKey, result);
        return result;
    }

    const Plan plan = planClose(in, stored);
    // Set before the early return, so the caller hears of kept amounts even when nothing is
    // written.
    result.amountsKept = plan.amountsKept;
    const Columns& wanted = plan.wanted;
    const Columns& changes = plan.changes;
    const bool clearing = plan.clearing;
    const bool amountsTouched = plan.amountsTouched;
    if (changes.empty()) return result;
    // Waited or not: what another PC changed since the dialog read it is
    // not written over.
    db::ColumnsAsRead changedAsRead;
    // Pairs each changing column with the value the dialog had read. If it read memo x and now
    // writes y, x is passed on for the comparison. Derived columns without an earlier value are
    // left out.
    for (const auto& [c, v] : changes)
        if (const QVariant* read = readValue(in, c)) changedAsRead.emplace_back(c, *read);
    slips::refuseSlipChangedSinceRead(conn, tr, in.headerKey, changedAsRead);
    // A slip an invoice holds keeps its date and payments; its memo and
    // account texts may change.
    if (std::any_of(changes.begin(), changes.end(),
                    [](const auto& c) { return slips::invoiceBoundColumn(c.first); }))
        refuseInvoicedSlip(conn, tr, in.headerKey);
    // Starts from the wanted list, not the changes, so related columns are written together. The
    // lambda below sees this list by reference and therefore also finds columns appended later.
    Columns write = wanted;
    auto written = [&](const QString& c) {
        for (const auto& w : write)
            if (w.first == c) return true;
        return false;
    };
    // A stand-alone save already writes all of these columns but TOPGITAN1 to TOPGITAN3; a
    // settlement leaves out MISUPAY too. Those are the ones that can be filled with 0 here.
    if (in.amounts.any() && amountsTouched)
        for (const char* c : kZeroWhenEmpty)
            if (old(QString::fromLatin1(c)).isNull() && !written(QString::fromLatin1(c)))
                write.emplace_back(QString::fromLatin1(c), 0.0);
    const AuditStamp stamp = makeAuditStamp(conn, false);
    // A stand-alone save with amounts has brought the user name along already; adding it twice
    // would name the same column twice in one UPDATE.
    if (!written(QStringLiteral("LOGIN_NAME"))) write.emplace_back(QStringLiteral("LOGIN_NAME"), stamp.loginName);
    write.emplace_back(QStringLiteral("DATA_EDIT_GUBUN"), stamp.gubun);
    write.emplace_back(QStringLiteral("DATA_EDIT_DATE"), stamp.date);
    write.emplace_back(QStringLiteral("DATA_EDIT_TIME"), stamp.time);
    writeColumns(conn, tr, in.headerKey, write);

    // A settled sale or purchase derives its receivable from the payment
    // columns before the walk counts it.
    if (!standAlone && ((in.amounts.any() && amountsTouched) || clearing)) {
        // The kind read before the write still holds, because a settlement never writes
        // JUNPU_GUBUN. Slips of other kinds get no totals step.
        const int kind = old(QStringLiteral("JUNPU_GUBUN")).toInt();
        if (kind == K::Sale)
            money::computeSaleTotals(conn, tr, in.headerKey);
        else if (kind == K::Purchase)
            money::computePurchaseTotals(conn, tr, in.headerKey);
    }
    // The slips before where it stood, and before where it stands now, keep
    // their balances.
    std::vector<money::BalanceStart> places{
        {old(QStringLiteral("PANMAEDATE")).toDateTime(), in.headerKey}};
    // A slip moved from 10 March to 5 March gives both days as starting places, under the same
    // key. The old day comes from the row read before the write. Without a valid new date only the
    // old place is used.
    if (asDate(in.date).isValid()) places.push_back({asDate(in.date).startOfDay(), in.headerKey});
    // Comes after the totals step, as the walk has to count the receivable that step derives.
    money::recomputeCustomerBalanceFrom(conn, tr, result.customerKey, places);
    announceAfterCommit(tr, Change::Slips, result.customerKey);
    result.outcome = clearing ? Outcome::Cleared : Outcome::Saved;
    return result;
}

}  // namespace

// ---- prints ------------------------------------------------------------------------

QString dateInKorean(const QString& d) {
    // Cuts by position and so needs the form yyyy-MM-dd: "2024-03-05" becomes "2024 년 03 월 05 일".
    return d.mid(0, 4) + QStringLiteral(" 년 ") + d.mid(5, 2) + QStringLiteral(" 월 ") +
           d.mid(8, 2) + QStringLiteral(" 일");
}

QString printTemplate(PrintKind kind, bool formPaper) {
    if (kind == PrintKind::DepositSlip)
        return formPaper ? QStringLiteral("R_거래명세21_1.fr3") : QStringLiteral("Vimbo_명세21_2.fr3");
    return formPaper ? QStringLiteral("R_거래영수21_1.fr3") : QStringLiteral("R_거래영수21_2_A4.fr3");
}

// Builds all rows first and replaces the tables only at the end, so a slip that is gone raises the
// error with both tables as they were. The amount sc is used for receipts only; a deposit slip
// prints the stored PANMAEPAY.
void fillPrintTables(db::Connection& conn, TDM1& dm, int headerKey, PrintKind kind, double sc) {
    const db::QueryResult top = conn.select(
        QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {headerKey});
    if (top.rows.empty())
        throw Error(QStringLiteral("[ 자료없음 ] 다른 PC에서 삭제한 전표입니다."));
    auto t = [&](const char* c) { return top.value(0, QString::fromLatin1(c)); };
    const db::QueryResult go = conn.select(
        QStringLiteral("SELECT * FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {t("GOGAEKCOUNT")});
    // Without a customer row each field is an empty value, which the conversions below turn into
    // empty text or 0.
    auto g = [&](const char* c) {
        return go.rows.empty() ? QVariant() : go.value(0, QString::fromLatin1(c));
    };

    // Text fields keep their declared sizes.
    static const QHash<QString, int> kSizes = {
        {"GUBUN_NAME", 50},  {"PANMAE_TOP_JUNPU_NAME", 30}, {"PANMAENAME", 30},
        {"GITANAME2", 150},  {"GITANAME1", 50},             {"LOGIN_NAME", 20},
        {"SURANG_HAP", 20},  {"DATE_HANGUL", 100},          {"GOGAEKNAME", 150},
        {"TEL1", 120},       {"SAUPNO", 30},                {"SAUPNAME", 30},
        {"UPTAE", 30},       {"JONGMUK", 30},               {"GITA1", 30},
        {"GO_JUMIN_NO", 30}, {"ADDR1", 100},                {"ADDR2", 100},
        {"PC_ADDR1", 200},   {"PC_ADDR2", 200},             {"FAX", 120},
        {"HANDPHON", 120},   {"JIKWONNAME", 150},           {"GO_JIYEG_NAME", 150},
        {"JAEPUMNAME", 255}};
    const std::vector<db::ColumnInfo> headCols = printTableColumns(QStringLiteral("kbmMemTable1"));
    const std::vector<db::ColumnInfo> lineCols = printTableColumns(QStringLiteral("kbmMemTable2"));
    // Lays the values out in the order of the table's columns. A column without a value stays
    // null, and a value whose name is not among the columns is dropped. Only text is cut: a
    // GITANAME1 of 60 characters keeps its first 50.
    auto makeRow = [](const std::vector<db::ColumnInfo>& cols, const QHash<QString, QVariant>& v) {
        db::Row row(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) {
            const QVariant x = v.value(cols[i].name);
            if (x.metaType().id() == QMetaType::QString && kSizes.contains(cols[i].name))
                row[i] = x.toString().left(kSizes.value(cols[i].name));
            else
                row[i] = x;
        }
        return row;
    };

    const bool deposit = kind == PrintKind::DepositSlip;
    QHash<QString, QVariant> h;
    // A fixed 1 in place of the slip's key, the same in the head and in each line below.
    h[QStringLiteral("PANMAE_TOP_COUNT")] = 1;
    for (const char* c : {"PANMAEDATE", "PANMAE_TOP_JUNPU_NAME", "PANMAENAME", "IBGUM_PAY1",
                          "MAEIB_MISU_PAY", "DCPAY", "MISUPAY", "TOPGITAN2", "TOPGITAN1", "NMONEY",
                          "NCACHE", "BANGK", "GITAPAY4", "GITANAME2", "GITANAME1", "LOGIN_NAME"}) {
        const QVariant v = t(c);
        h[QString::fromLatin1(c)] = v.isNull() ? QVariant() : v;
    }
    // Has to follow the loop above, which set the same five names: here a null becomes an empty
    // text instead of a null cell.
    for (const char* c : {"PANMAENAME", "PANMAE_TOP_JUNPU_NAME", "GITANAME2", "GITANAME1",
                          "LOGIN_NAME"})
        h[QString::fromLatin1(c)] = t(c).toString();
    h[QStringLiteral("PANMAEPAY")] = deposit ? t("PANMAEPAY").toDouble() : sc;
    h[QStringLiteral("TOPGITAN3")] = wholeNumber(t("TOPGITAN3").toDouble());
    h[QStringLiteral("T28N1")] = wholeNumber(t("T28N1").toDouble());
    h[QStringLiteral("IBGUMPAY")] = t("IBGUMPAY").toDouble();
    h[QStringLiteral("GUBUN_NAME")] = t("JUNPU_GUBUN_S").toString();
    const QString date = asDate(t("PANMAEDATE")).toString(QStringLiteral("yyyy-MM-dd"));
    // The receipt's layouts print the date in words too: a receipt without a
    // date is no receipt.
    h[QStringLiteral("DATE_HANGUL")] = dateInKorean(date);
    if (deposit) h[QStringLiteral("SURANG_HAP")] = QStringLiteral("0");
    for (const char* c : {"GOGAEKNAME", "TEL1", "SAUPNO", "SAUPNAME", "UPTAE", "JONGMUK", "GITA1",
                          "GO_JUMIN_NO", "ADDR1", "ADDR2", "PC_ADDR1", "PC_ADDR2", "FAX",
                          "HANDPHON"})
        h[QString::fromLatin1(c)] = g(c).toString();
    h[QStringLiteral("TOTALMISUPAY")] = g("TOTALMISUPAY").toDouble();
    h[QStringLiteral("JIKWONNAME")] = g("DAMDANGNAME_S").toString();
    h[QStringLiteral("GO_JIYEG_NAME")] = g("GO_JIYEG_S").toString();

    std::vector<db::Row> heads{makeRow(headCols, h)};
    // A deposit slip gets two identical head rows, a receipt one.
    if (deposit) heads.push_back(heads.front());
    std::vector<db::Row> lines;
    // Only the first line carries the item; the rest hold just the key, so the table has a fixed
    // length of 13 lines for a deposit slip and 14 for a receipt.
    const int count = deposit ? 13 : 14;
    for (int n = 0; n < count; ++n) {
        QHash<QString, QVariant> l;
        l[QStringLiteral("PANMAE_TOP_COUNT")] = 1;
        if (n == 0) {
            l[QStringLiteral("PANMAE_NO")] = 1.0;
            l[QStringLiteral("PANMAE_NO_S")] = QStringLiteral("1");
            const QString item =
                deposit ? QStringLiteral("#입금증(하단 금액참조)#") : QStringLiteral("#물품대금#");
            // Receipts print the name with its size: the item goes in both.
            l[QStringLiteral("JAEPUMNAME")] = item;
            l[QStringLiteral("JAEPUMNAME_GUGAEK")] = item;
            if (!deposit) l[QStringLiteral("PANMAEPAY")] = sc;
        }
        lines.push_back(makeRow(lineCols, l));
    }
    // An edit still open is cancelled and both tables are closed before either gets its new rows.
    for (const char* name : {"kbmMemTable1", "kbmMemTable2"}) {
        db::Dataset& d = *dm.dataset(QString::fromLatin1(name));
        if (d.editing()) d.cancel();
        d.close();
    }
    dm.dataset(QStringLiteral("kbmMemTable1"))->setRows(headCols, std::move(heads));
    dm.dataset(QStringLiteral("kbmMemTable2"))->setRows(lineCols, std::move(lines));
}

}  // namespace vimbo::ledgers::collection
