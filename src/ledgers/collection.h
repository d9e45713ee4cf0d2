#pragma once
// Collections and payments on a slip header: a collection or payment slip of
// its own (stand-alone), or how a sale or purchase was paid (settlement). The
// dialog TPanMae_Hang_Form gathers the amounts; everything it writes on close
// happens here, in one transaction with the customer's balance walk.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo {
class TDM1;
}

namespace vimbo::ledgers::collection {

// The dialog's caption is its mode.
inline const QString kStandAloneCaption = QStringLiteral("수금/지급 부분");
inline const QString kSaleSettlementCaption = QStringLiteral("판매/수금 부분");
inline const QString kPurchaseSettlementCaption = QStringLiteral("구매/지불 부분");

enum class Mode { StandAlone, Settlement };
// Stand-alone for its own caption; every other caption settles the slip.
Mode modeOf(const QString& caption);

// The eight amount fields: collection cash, card, bank or bill, discount, and
// the same four of a payment. Only one side holds amounts.
struct Amounts {
    std::array<double, 4> c{};
    std::array<double, 4> p{};
    double sc() const { return c[0] + c[1] + c[2] + c[3]; }
    double sp() const { return p[0] + p[1] + p[2] + p[3]; }
    bool collection() const;
    bool payment() const;
    bool any() const { return collection() || payment(); }
};

// "현금", "카드", "어음", "DC" of the non-zero amounts, joined with "+".
QString methodText(const std::array<double, 4>& side);

using Columns = std::vector<std::pair<QString, QVariant>>;

// The header columns a save writes for the side that holds amounts; nothing
// when neither does. currentName keeps a carried-forward slip's name.
Columns saveColumns(Mode mode, const Amounts& a, const QString& currentName,
                    const QString& userName);

// Throws an Error naming the dialog's field for an amount, or a side's sum,
// that is not finite or beyond the range of amounts.
void checkAmounts(const Amounts& a);

// What the dialog hands over when it closes.
struct CloseInput {
    int headerKey = 0;
    Mode mode = Mode::StandAlone;
    Amounts amounts;
    QVariant date;        // PANMAEDATE as shown; invalid: not shown
    QVariant settleDate;  // TOP_PANMAEDATE_2
    QVariant memo;        // GITANAME1
    QString account;      // the account list's text
    QString accountNumber;
    bool clearPayment = false;  // settlement without amounts: the user agreed to delete the payment
    bool closing = true;        // false: a save before a print, which never deletes or clears
    // The amounts as the dialog read them from the slip: the same amounts
    // are no change of the clerk's and write nothing, so another PC's change
    // of them since stands. Unset: the amounts are written.
    std::optional<Amounts> amountsAsRead;
    // The header's columns as the dialog read them (readColumns). The
    // account is written only when the dialog's differs from the one read;
    // the close is refused (a db::ChangedSinceReadError, nothing written)
    // when another PC changed a column it writes since, waited or not.
    Columns asRead;
};

// The columns the dialog shows of the header, for CloseInput::asRead.
const QStringList& readColumns();

enum class Outcome {
    NothingChanged,  // no value changed: nothing written, no walk
    Saved,           // amounts, header edits or account written, balance walked
    Deleted,         // the new header was left without amounts and removed
    Cleared,         // a settlement's payment deleted
    SlipGone,        // another PC deleted the slip: nothing written
};

struct CloseResult {
    Outcome outcome = Outcome::NothingChanged;
    int customerKey = -1;
    // A stored stand-alone collection or payment whose amounts were all
    // cleared: its amounts stay as they were (deleting is the customer
    // window's), and the dialog says so.
    bool amountsKept = false;
};
inline const QString kAmountsKeptMessage = QStringLiteral(
    "금액이 없어 저장하지 않았습니다. 삭제는 업체관리의 전표삭제를 이용하시기 바랍니다.");

// Whether closing asks to delete a settled slip's payment: settlement mode, no
// amount entered, and a payment stored; *stored gets NMONEY + NCACHE + BANGK +
// DCPAY for the question.
bool asksToClear(db::Connection& conn, const CloseInput& in, double* stored);
// The question's text for that amount.
QString clearQuestion(double stored);
inline const QString kClearTitle = QStringLiteral("삭제확인");

// The close: header edits, account texts, the save by mode (with the slip's
// totals in settlement mode) and the balance walk, in one transaction of its
// own, or inside the caller's.
CloseResult close(db::Connection& conn, const CloseInput& in);
CloseResult close(db::Connection& conn, db::Transaction& tr, const CloseInput& in);

// Leaving the dialog without saving (Esc, answered "아니요"): the slip stays as
// it was, and a header made for the dialog (stand-alone, still marked as being
// written) goes away as a close without amounts removes it. Outcome Deleted,
// NothingChanged or SlipGone.
CloseResult discard(db::Connection& conn, int headerKey, Mode mode);
CloseResult discard(db::Connection& conn, db::Transaction& tr, int headerKey, Mode mode);

// ---- deposit slip and receipt -------------------------------------------------------

enum class PrintKind { DepositSlip, Receipt };

// Refills the data module's print tables kbmMemTable1 / kbmMemTable2 from the
// stored slip and its customer: the deposit slip two headers and 13 lines, the
// receipt one header and 14 lines with the collection total sc; both carry the
// slip's date in words and the item in the name and the name-and-size fields.
void fillPrintTables(db::Connection& conn, TDM1& dm, int headerKey, PrintKind kind, double sc);

// The template file of Report_V: the preprinted form or plain paper.
QString printTemplate(PrintKind kind, bool formPaper);

// "2024 년 03 월 05 일" from "2024-03-05".
QString dateInKorean(const QString& isoDate);

}  // namespace vimbo::ledgers::collection
