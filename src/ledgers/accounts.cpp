/*
 * Keeps the PAY_BANK accounts: reads them in one order, and adds, changes, ranks, reorders and
 * deletes them. Each writing function does its database work in a callback given to
 * db::runInTransaction, so checks and the updates that depend on them share a transaction. Slip
 * rows in PANMAETOP are tied to an account by its name and number text, which is why save rewrites
 * them before it changes the account and remove looks for them before it deletes. Two orders exist
 * side by side: BANK_NO, changed by move and renumber, leads the list order, and H_COUNT, changed
 * by save and rank, breaks its ties.
 */
#include "ledgers/accounts.h"

#include "core/db/codec.h"
#include "core/db/keys.h"
#include "core/db/sinceread.h"
#include "core/db/txrunner.h"
#include "core/shownnames.h"

namespace vimbo::ledgers::accounts {

namespace {

// readList takes these columns by position, so their order must match the fields of Account.
const QString kListSql = QStringLiteral(
    "SELECT BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, BANK_NO, H_COUNT FROM PAY_BANK "
    "ORDER BY BANK_NO, H_COUNT");
constexpr int kTextBytes = 150;

// tr may be null: list passes none, while move and renumber pass their own so that they read under
// the transaction they then write in.
std::vector<Account> readList(db::Connection& conn, db::Transaction* tr) {
    std::vector<Account> out;
    for (const db::Row& r : conn.select(kListSql, {}, tr).rows)
        out.push_back({r[0].toInt(), r[1].toString(), r[2].toString(), r[3], r[4]});
    return out;
}

int indexOfKey(const std::vector<Account>& list, int key) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].key == key) return int(i);
    return -1;
}

void setBankNo(db::Connection& conn, db::Transaction& tr, int key, int no) {
    conn.execute(QStringLiteral("UPDATE PAY_BANK SET BANK_NO = ? WHERE BANK_COUNT = ?"), {no, key},
                 &tr);
}

}  // namespace

std::vector<Account> list(db::Connection& conn) { return readList(conn, nullptr); }

QStringList names(db::Connection& conn) {
    QStringList out;
    for (const Account& a : list(conn)) out << a.name;
    return out;
}

int save(db::Connection& conn, int key, const QString& name, const QString& number,
         const AccountAsShown* shown) {
    if (name.isEmpty() || number.isEmpty())
        throw Refusal(QStringLiteral("[저장실패] 관련통장/계좌번호 두가지를 모두 입력하셔야 "
                                     "저장을 합니다...."),
                      kSaveTitle);
    codec::checkLength(name, kTextBytes, QStringLiteral("통장명"));
    codec::checkLength(number, kTextBytes, QStringLiteral("계좌번호"));
    // Kept outside the callback so that a second run of the callback reuses the key already drawn
    // instead of drawing another.
    int newKey = 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // Only what the clerk changed, each while still as shown.
        QString newName = name, newNumber = number;
        // Without shown, both texts are written as given and nothing is compared with what the
        // window displayed.
        if (key != 0 && shown) {
            const bool nameChanged = !db::sameStoredValue(name, shown->name);
            const bool numberChanged = !db::sameStoredValue(number, shown->number);
            db::ColumnsAsRead asRead;
            if (nameChanged) asRead.emplace_back(QStringLiteral("PAY_BANK_NAME"), shown->name);
            if (numberChanged) asRead.emplace_back(QStringLiteral("BANK_GITA1"), shown->number);
            // Named as the account window shows it.
            const db::ColumnsAsRead named{{QStringLiteral("PAY_BANK_NAME"), shown->name}};
            // asRead holds just the changed columns, so another PC's edit of the text this clerk
            // left alone does not refuse the save.
            db::refuseChangedSinceRead(
                conn, tr, QStringLiteral("PAY_BANK"), QStringLiteral("BANK_COUNT"), key, asRead,
                shownAs(QStringLiteral("PAY_BANK"), [&named](const QString& column) {
                    return column == named[0].first ? named[0].second : QVariant();
                }));
            // A text the clerk left alone is replaced by the stored one, so an edit made elsewhere
            // survives. If the clerk changes the number while another PC renames A to B, newName
            // becomes B and the name check and the slip rewrite below use B.
            const db::QueryResult stored = conn.select(
                QStringLiteral(
                    "SELECT PAY_BANK_NAME, BANK_GITA1 FROM PAY_BANK WHERE BANK_COUNT = ?"),
                {key}, &tr);
            if (!stored.rows.empty()) {
                if (!nameChanged) newName = stored.rows[0][0].toString();
                if (!numberChanged) newNumber = stored.rows[0][1].toString();
            }
        }
        // The account being changed may keep its own name.
        const QVariant clash = conn.scalar(
            QStringLiteral("SELECT FIRST 1 BANK_COUNT FROM PAY_BANK WHERE PAY_BANK_NAME = ? "
                           "AND BANK_COUNT <> ?"),
            {newName, key}, &tr);
        if (clash.isValid() && !clash.isNull())
            throw Refusal(QStringLiteral("[동명 입력불가] 기존에 같은 통장명이 있습니다, 다른 "
                                         "통장명으로 입력하시기 바랍니다..."),
                          kSaveTitle);
        // MAX is null on an empty table, which gives rank 1, as does a highest rank below 1. With
        // a highest rank of 5 the account gets 6, and a change takes the new rank just as an
        // addition does.
        const QVariant maxRank =
            conn.scalar(QStringLiteral("SELECT MAX(H_COUNT) FROM PAY_BANK"), {}, &tr);
        const int rank = maxRank.isNull() || maxRank.toInt() < 1 ? 1 : maxRank.toInt() + 1;
        // An addition ends here: no slip row can carry an old pair for it. BANK_NO is not among
        // the inserted columns; move and renumber write it.
        if (key == 0) {
            if (!newKey) newKey = New_Table_Key(conn, QStringLiteral("PAY_BANK"));
            conn.execute(QStringLiteral("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, "
                                        "BANK_GITA1, H_COUNT) VALUES (?, ?, ?, ?)"),
                         {newKey, newName, newNumber, rank}, &tr);
            return newKey;
        }
        // The old pair has to be read before the account is updated, because it is the one link to
        // the slip rows that must follow.
        const db::QueryResult old = conn.select(
            QStringLiteral("SELECT PAY_BANK_NAME, BANK_GITA1 FROM PAY_BANK WHERE BANK_COUNT = ?"),
            {key}, &tr);
        if (old.rows.empty())
            throw Refusal(QStringLiteral("[ 자료없음 ] 다른 PC에서 삭제한 통장입니다."),
                          kChangeTitle);
        const QVariant oldName = old.rows[0][0];
        const QVariant oldNumber = old.rows[0][1];
        // The money rows follow the account; values are bound, never spliced.
        const QString money = QStringLiteral(
            "UPDATE PANMAETOP SET BANK_NAME_S1 = ?, BANK_NAME_S2 = ? "
            "WHERE (SUIB_JICHUL_GUBUN_S = ? OR SUIB_JICHUL_GUBUN_S = ?) AND ");
        // The order follows the question marks in money: the two new texts, then the two row
        // kinds. The old pair is appended after them where it is needed.
        const db::Params kinds{newName, newNumber, QStringLiteral("수 입"),
                               QStringLiteral("지 출")};
        // In SQL an equality test does not match NULL, so an account whose old name and number are
        // both empty needs IS NULL to find its rows.
        if (oldName.toString().isEmpty() && oldNumber.toString().isEmpty())
            conn.execute(money + QStringLiteral("BANK_NAME_S1 IS NULL AND BANK_NAME_S2 IS NULL"),
                         kinds, &tr);
        else
            conn.execute(money + QStringLiteral("BANK_NAME_S1 = ? AND BANK_NAME_S2 = ?"),
                         db::Params(kinds) << oldName << oldNumber, &tr);
        conn.execute(QStringLiteral("UPDATE PAY_BANK SET PAY_BANK_NAME = ?, BANK_GITA1 = ?, "
                                    "H_COUNT = ? WHERE BANK_COUNT = ?"),
                     {newName, newNumber, rank, key}, &tr);
        return key;
    });
}

void rank(db::Connection& conn, int key, int r) {
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The rows are collected before any rank changes, then numbered from r + 1 without gaps.
        // With A, B, C ranked 1, 2, 3 in that list order, ranking C at 1 makes A 2, B 3 and C 4,
        // and the last update sets C to 1.
        const db::QueryResult later =
            conn.select(QStringLiteral("SELECT BANK_COUNT FROM PAY_BANK WHERE H_COUNT >= ? "
                                       "ORDER BY BANK_NO, H_COUNT"),
                        {r}, &tr);
        int next = r;
        for (const db::Row& row : later.rows)
            conn.execute(QStringLiteral("UPDATE PAY_BANK SET H_COUNT = ? WHERE BANK_COUNT = ?"),
                         {++next, row[0]}, &tr);
        // The account may be among the shifted rows, so its own rank is written last. No row
        // updated means the account no longer exists.
        if (conn.execute(QStringLiteral("UPDATE PAY_BANK SET H_COUNT = ? WHERE BANK_COUNT = ?"),
                         {r, key}, &tr) == 0)
            throw db::RowGoneError(QStringLiteral("PAY_BANK"), key,
                                   storedShownAs(conn, tr, QStringLiteral("PAY_BANK"),
                                                 QStringLiteral("BANK_COUNT"), key, {}));
    });
}

void remove(db::Connection& conn, int key) {
    if (key == kCashBoxKey)
        throw Refusal(QStringLiteral("[ 삭제불가 ] 기본금고(현금) 항목은 삭제할수 없습니다.."),
                      kDeleteTitle);
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        const int count =
            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_BANK"), {}, &tr).toInt();
        // Counted inside the transaction, before the account is looked up, so the last account is
        // refused whatever its key.
        if (count < 2)
            throw Refusal(
                QStringLiteral("[ 삭제불가 ] 자료집계를 위해 최소 한개의 자료는 있어야 합니다."),
                kDeleteTitle);
        const db::QueryResult acc = conn.select(
            QStringLiteral("SELECT PAY_BANK_NAME, BANK_GITA1 FROM PAY_BANK WHERE BANK_COUNT = ?"),
            {key}, &tr);
        // An account that is already gone counts as deleted, without an error.
        if (acc.rows.empty()) return;
        // Slips hold texts and not the key, so use is tested on the exact name and number pair, on
        // slip rows of whatever kind.
        const QVariant used =
            conn.scalar(QStringLiteral("SELECT FIRST 1 1 FROM PANMAETOP WHERE BANK_NAME_S1 = ? AND "
                                       "BANK_NAME_S2 = ?"),
                        {acc.rows[0][0], acc.rows[0][1]}, &tr);
        if (used.isValid() && !used.isNull())
            throw Refusal(
                QStringLiteral("[은행명 삭제불가] 기존 거래전표에 은행명 자료가 있습니다..."),
                kDeleteTitle);
        conn.execute(QStringLiteral("DELETE FROM PAY_BANK WHERE BANK_COUNT = ?"), {key}, &tr);
    });
}

bool move(db::Connection& conn, int key, bool up) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        const std::vector<Account> all = readList(conn, &tr);
        if (all.size() < 2)
            throw Refusal(QStringLiteral("[ 이동불가 ] 통장이 두개 이상 있어야 순서를 바꿀수 "
                                         "있습니다."),
                          kMoveTitle);
        const int i = indexOfKey(all, key);
        if (i < 0) return false;
        // An empty BANK_NO reads as 0, which stops a move up but not a move down.
        const int no = all[size_t(i)].bankNo.toInt();
        if (up) {
            if (no <= 1 || i == 0) return false;
            // Both numbers shift by one, which exchanges them when they are consecutive: 3 and 2
            // become 2 and 3. renumber produces such consecutive numbers. The neighbour's number
            // comes from the list read at the start, so the first update does not affect it.
            setBankNo(conn, tr, key, no - 1);
            const Account& prev = all[size_t(i - 1)];
            setBankNo(conn, tr, prev.key, prev.bankNo.toInt() + 1);
        } else {
            if (i + 1 >= int(all.size())) return false;
            setBankNo(conn, tr, key, no + 1);
            const Account& next = all[size_t(i + 1)];
            setBankNo(conn, tr, next.key, next.bankNo.toInt() - 1);
        }
        return true;
    });
}

void renumber(db::Connection& conn) {
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        int no = 0;
        // readList returns the complete list before the first update, so the new numbers cannot
        // disturb the order being walked.
        for (const Account& a : readList(conn, &tr)) setBankNo(conn, tr, a.key, ++no);
    });
}

QString numberOf(db::Connection& conn, const QString& name) {
    // The name is compared here, case included, and the first match in list order wins. An account
    // whose number is empty gives the same result as no account.
    for (const db::Row& r : conn.select(QStringLiteral("SELECT PAY_BANK_NAME, BANK_GITA1 FROM "
                                                       "PAY_BANK ORDER BY BANK_NO, H_COUNT"))
                                .rows)
        if (r[0].toString() == name) return r[1].toString();
    return {};
}

}  // namespace vimbo::ledgers::accounts
