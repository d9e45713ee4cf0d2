#pragma once
// Database errors, classified once into typed exceptions.
#include <QString>

#include "core/error.h"

namespace vimbo::db {

enum class ErrorKind {
    UserException,   // -836
    UniqueKey,       // -803
    Permission,      // -551
    ForeignKey,      // -530
    Check,           // -297
    LostConnection,  // network error, lost connection, shutdown
    UpdateConflict,  // a row held by another transaction (update conflict, deadlock, lock timeout)
    Other,
};

// What the user reads when the server stopped or the link to it broke.
extern const QString kServerStoppedMessage;
// What the user reads when another PC held the rows for longer than the retries.
extern const QString kBusyElsewhereMessage;
// What the user reads when the database file could not be written: a full
// disk, a file the server may not write, a read-only database.
extern const QString kFileNotWritableMessage;

// The exception our own routines raise when another transaction got ahead of
// them in a way only a fresh start sees (a row a snapshot cannot see, made
// since it began): classified as an update conflict, so the transaction
// runner runs the work again.
inline constexpr char kRetryException[] = "RETRY_TRANSACTION";

// The exception the database raises itself when a write would change a slip
// that an invoice holds (core/slips/invoiceguard.h): its message carries the
// slip's key, and it is raised as a HeldSlipError.
inline constexpr char kHeldSlipException[] = "INVOICE_HELD_SLIP";
// Its message (UTF-8; the database keeps it in cp949); @1 is the slip's key.
// Korean first, so that a program that shows the engine's text as it comes
// shows Korean too; the earlier English words follow, which a program of an
// earlier release reads the slip's key from.
inline constexpr char kHeldSlipExceptionText[] =
    "[세금계산서 발행전표] 전표번호 @1은(는) 세금계산서가 발행된 전표라서 고치거나 삭제할 수 "
    "없습니다. 세금계산서를 먼저 취소(자료삭제)하시기 바랍니다. (Slip @1 is held by an invoice)";
// The Korean words alone, as a database of the release before has them.
inline constexpr char kHeldSlipExceptionTextKorean[] =
    "[세금계산서 발행전표] 전표번호 @1은(는) 세금계산서가 발행된 전표라서 고치거나 삭제할 수 "
    "없습니다. 세금계산서를 먼저 취소(자료삭제)하시기 바랍니다.";
// The English words alone, as older databases have them.
inline constexpr char kHeldSlipExceptionTextBefore[] = "Slip @1 is held by an invoice";

// The exception the database raises when a write would change a card payment
// that a standing invoice took off its sums, delete its slip, or bring a card
// payment into such an invoice's customer and period. Its own name, so that a
// program of an earlier release, which would name the slip an issued invoice's,
// shows these words as they come: @1 the slip's key, @2 the invoice's date,
// @3 what is refused, @4 the invoice's key, @5 the write (kCardWrite…).
inline constexpr char kCardSlipException[] = "INVOICE_CARD_SLIP";
inline constexpr char kCardSlipExceptionText[] =
    "[세금계산서 카드결제 전표] 전표번호 @1의 카드결제는 카드수금액을 빼고 발행한 "
    "세금계산서(작성일자 @2)의 거래처와 기간의 것이라, 그 계산서가 있는 동안 @3 수 없습니다. "
    "그 세금계산서를 먼저 취소(자료삭제)하시기 바랍니다. (Card payment of slip @1 under "
    "invoice @4: @5)";
inline constexpr char kCardWriteChange[] = "change";
inline constexpr char kCardWriteDelete[] = "delete";
inline constexpr char kCardWriteEnter[] = "enter";
// What brought a card payment in: a card amount on a stored slip of the
// period, a card payment of the period raised, a slip moved in by its date or
// from another customer. "enter" is a new slip (or one still being written).
inline constexpr char kCardWriteOnSlip[] = "card";
inline constexpr char kCardWriteRaise[] = "raise";
inline constexpr char kCardWriteDate[] = "date";
inline constexpr char kCardWriteCustomer[] = "customer";

// The exception the database raises when a program older than it writes
// what only this release's invoice paths and claims may write
// (core/slips/invoiceguard.h): that program shows the engine's text as it
// comes, so the text says all the clerk needs, and says nothing else.
inline constexpr char kOldProgramException[] = "INVOICE_OLD_PROGRAM";
inline constexpr char kOldProgramExceptionText[] =
    "[ 프로그램 업데이트 필요 ] 이 PC의 프로그램이 자료(Data)보다 이전 버전이라 세금계산서를 "
    "발행하거나 정리할 수 없습니다. 이 PC의 프로그램을 최신 버전으로 업데이트하신 뒤 다시 "
    "하시기 바랍니다.";

class DbError : public Error {
public:
    // engineText is the engine's own message (English): it goes to what() and
    // the log; the user reads a Korean text of the kind.
    DbError(ErrorKind kind, int sqlcode, long gdscode, const QString& engineText);
    ErrorKind kind() const { return kind_; }
    int sqlcode() const { return sqlcode_; }
    long gdscode() const { return gdscode_; }
    // The Korean text to show (also userMessage()).
    const QString& message() const { return userMessage(); }
    // The engine's message, decoded from cp949: for logs and for recognising a case.
    const QString& engineText() const { return engineText_; }
    // The transaction another PC held the row with, as the engine named it
    // for a conflict; 0 when it named none.
    qint64 concurrentTransaction() const { return concurrentTransaction_; }
    void setConcurrentTransaction(qint64 number) { concurrentTransaction_ = number; }

private:
    ErrorKind kind_;
    int sqlcode_;
    long gdscode_;
    QString engineText_;
    qint64 concurrentTransaction_ = 0;
};

// Whether the engine met a row that another transaction erased after this
// one found it ("cannot update erased record", "no current record for fetch
// operation"): the work, run again from the start, no longer finds the row,
// as after an update conflict (txrunner.h).
bool erasedUnderIt(const DbError& e);

// The Korean text of an engine error (status codes as the engine gave them).
QString koreanDbMessage(ErrorKind kind, int sqlcode, const long* codes, int count,
                        const QString& engineText);

#define VIMBO_DB_ERROR(Name, Kind)                                        \
    class Name : public DbError {                                         \
    public:                                                               \
        Name(int sqlcode, long gds, const QString& m)                     \
            : DbError(ErrorKind::Kind, sqlcode, gds, m) {}                \
    };
VIMBO_DB_ERROR(UserExceptionError, UserException)
VIMBO_DB_ERROR(UniqueKeyError, UniqueKey)
VIMBO_DB_ERROR(PermissionError, Permission)
VIMBO_DB_ERROR(ForeignKeyError, ForeignKey)
VIMBO_DB_ERROR(CheckError, Check)
VIMBO_DB_ERROR(LostConnectionError, LostConnection)
VIMBO_DB_ERROR(UpdateConflictError, UpdateConflict)
VIMBO_DB_ERROR(OtherDbError, Other)
#undef VIMBO_DB_ERROR

// What a refused write of a card payment did: changed it, deleted its slip, or
// brought it into an invoice's customer and period (a new one, a card amount
// on a slip there, a raise, a move by date or from another customer).
enum class CardWrite { Change, Delete, Enter, OnSlip, Raise, MoveDate, MoveCustomer };

// A write refused by the database because an invoice holds the slip, or its
// card payment (kCardSlipException). The statement failed and its transaction
// is still usable: the connection asks the describer (setHeldSlipDescriber)
// inside that transaction for the text that names the invoice, before anyone
// rolls it back.
class HeldSlipError : public UserExceptionError {
  public:
    HeldSlipError(int sqlcode, long gds, const QString& m, int slipKey)
        : UserExceptionError(sqlcode, gds, m), slipKey_(slipKey) {}
    HeldSlipError(int sqlcode, long gds, const QString& m, int slipKey, int invoiceKey,
                  CardWrite write)
        : UserExceptionError(sqlcode, gds, m),
          slipKey_(slipKey),
          cardInvoiceKey_(invoiceKey),
          cardWrite_(write) {}
    int slipKey() const { return slipKey_; }
    // Of a card payment's refusal: the invoice that took the period's card
    // payments off, and what the write did; 0 for any other refusal.
    int cardInvoiceKey() const { return cardInvoiceKey_; }
    CardWrite cardWrite() const { return cardWrite_; }

  private:
    int slipKey_;
    int cardInvoiceKey_ = 0;
    CardWrite cardWrite_ = CardWrite::Change;
};
// What the user reads when no describer named the invoice.
QString heldSlipFallbackMessage(int slipKey);

class Connection;
class Transaction;
// The text of a HeldSlipError, read inside tr (which holds the failed
// statement's transaction). Registered once by the slips module, so that this
// layer knows nothing of invoices.
using HeldSlipDescriber = QString (*)(Connection& conn, Transaction& tr, const HeldSlipError& e);
void setHeldSlipDescriber(HeldSlipDescriber describer);

// Throws the typed exception for an engine status vector.
[[noreturn]] void throwClassified(int sqlcode, long gdscode, const QString& message,
                                  const long* codes, int count, qint64 concurrentTransaction = 0);

}  // namespace vimbo::db
