#pragma once
// Pallet slips: a business that lends pallets books each delivery (out) and
// return (in) of pallets as a slip of its own, kinds 21 "출고파렛", 22
// "입고파렛" and 23 "입출파렛". The dialog TPanMae_Palette_Form gathers the
// counts; everything it writes on close happens here, in one transaction with
// the customer's balance walk (which adds up TOP_N_PALLET).
#include <QDate>
#include <QString>
#include <optional>

#include "core/db/fbconnection.h"
#include "core/db/sinceread.h"

namespace vimbo::sales::pallets {

// The dialog's heading is its mode: this one a new slip, any other an edit.
inline const QString kNewHeading = QStringLiteral("파렛트 입고/출고 입력");
inline const QString kEditHeading = QStringLiteral("파렛트 입고/출고 수정");
inline const QString kFormName = QStringLiteral("TPanMae_Palette_Form");
inline const QString kCannotSave =
    QStringLiteral("[저장불가] 입고수량과 출고수량, 둘다 0 인경우, 저장할수 없습니다. ");

// What the dialog holds.
struct Entry {
    QDate date;
    qint32 in = 0;   // "입고 수량": pallets the customer gave back (TOP_N_1)
    qint32 out = 0;  // "출고 수량": pallets delivered to the customer (TOP_N_2)
    QString memo;    // GITANAME1
    bool operator==(const Entry&) const = default;
};

// The stored slip as the dialog shows it; nothing when it is gone.
std::optional<Entry> readEntry(db::Connection& conn, int slipKey);

enum class Outcome {
    Saved,        // written, balance walked
    NothingToSave,  // a new slip with nothing entered, or an edit that changes nothing
    Refused,      // an edit leaving both counts 0 and no memo: kCannotSave
    SlipGone,     // another PC deleted the slip
};

struct Result {
    Outcome outcome = Outcome::NothingToSave;
    int slipKey = 0;
};

// A new slip for the customer (kind 23 "입출파렛", both counts as entered);
// saved only when a count is not 0 or the memo is not empty.
Result saveNew(db::Connection& conn, int customerKey, const Entry& e);
// The slip as the dialog showed it: the fields, and the stored values they
// were read from (PANMAEDATE, TOP_N_1, TOP_N_2, GITANAME1).
struct AsRead {
    Entry shown;
    db::ColumnsAsRead stored;
};

// An edit of a pallet slip: an in-count makes an in-slip (kind 22), else an
// out-slip (21); both counts not 0 keep (or make) kind 23 with both. With
// asRead, only what the clerk changed from what the dialog showed is written
// (the date, the two counts together, the memo), and each only while it is
// still as read: another PC's change of it since refuses the save (a
// db::ChangedSinceReadError naming it, nothing written), waited or not.
Result saveEdit(db::Connection& conn, int slipKey, const Entry& e,
                const std::optional<AsRead>& asRead = std::nullopt);

}  // namespace vimbo::sales::pallets
