/*
 * Carries SQL between the program and Firebird, converting text to and from cp949 and engine
 * failures into the typed errors of dberror.h. A statement goes through prepare(), which caches it
 * by its text, then through bindParams(), which builds its input message; rows come back decoded
 * by RowReader or raw through RawRow. Failures met inside fbCall() pass through
 * Connection::rethrow() and throwClassified(). A connection tracks its live cursors and
 * transactions, so that detach() can end them before it gives up the attachment. Once a link is
 * reported lost, checkUsable() refuses further work until the next open().
 */
#include "core/db/fbconnection.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "core/db/codec.h"
#include "core/db/heldslipwrite.h"
#include "core/db/sinceread.h"
#include "core/numbers.h"
#include "core/stopsignals.h"

using namespace Firebird;

namespace vimbo::db {

namespace {

// The engine hands out one master interface for the whole process, so it is fetched once and never
// released here.
IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util() { return master()->getUtilInterface(); }

// RAII status with exceptions, made right before each call into the engine.
// It also clears errno: when the embedded engine opens one of its shared
// files (at the last detach of a database, among others) it goes on retrying
// while errno reads EINTR, even after calls that succeeded. A stop signal that
// interrupted the event loop's poll leaves exactly that, and the engine then
// spins for ever holding the lock every other process's engine waits for.
struct Status {
    // raw must stay declared before wrap, because members are initialised in that order and wrap
    // is built from raw. Both exist before this body runs, so errno is cleared last, just ahead of
    // the engine call that follows.
    Status() { errno = 0; }
    IStatus* raw = master()->getStatus();
    ThrowStatusWrapper wrap{raw};
    ~Status() { raw->dispose(); }
    // Lets callers write &st as the engine's calls expect. They receive the throwing wrapper, so a
    // failed call arrives as an FbException and no return status needs checking.
    ThrowStatusWrapper* operator&() { return &wrap; }
};

// Owns one reference to a Firebird interface and gives it back when it goes
// out of scope, on the error paths too. A successful close, free, commit or
// detach releases the interface itself: forget() it then.
template <class I>
class FbRef {
  public:
    FbRef() = default;
    explicit FbRef(I* p) : p_(p) {}
    FbRef(FbRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    // The reference held so far is given back first, and the source is left empty, so one
    // reference never has two owners.
    FbRef& operator=(FbRef&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    FbRef(const FbRef&) = delete;
    FbRef& operator=(const FbRef&) = delete;
    ~FbRef() { reset(); }

    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the reference on (to a longer-lived owner) or drops it after the
    // interface released itself.
    I* forget() { return std::exchange(p_, nullptr); }
    void reset() noexcept {
        if (!p_) return;
        // Reference-counted interfaces have release(), while builders and the like have only
        // dispose(). The choice is made at compile time for each interface type.
        if constexpr (requires(I * p) { p->release(); })
            p_->release();
        else
            p_->dispose();
        p_ = nullptr;
    }

  private:
    I* p_ = nullptr;
};

// Shared by rethrow(), which reports the loss once, and throwClassified(), which picks the
// exception type. A code added here changes both.
const std::set<long> kLostCodes = {isc_network_error,      isc_net_read_err, isc_net_write_err,
                                   isc_lost_db_connection, isc_att_shutdown, isc_shutdown,
                                   isc_net_connect_err};
const std::set<long> kConflictCodes = {isc_update_conflict, isc_deadlock, isc_lock_conflict,
                                       isc_lock_timeout};

}  // namespace

// ---------------------------------------------------------------- errors

const QString kServerStoppedMessage = QStringLiteral(
    "[ 서버 연결 끊김 ] 자료(Data)서버와의 연결이 끊어졌습니다.\r서버가 중지되었거나 네트워크에 "
    "문제가 있습니다.\r\r마지막 작업은 저장되지 않았습니다. 서버를 확인하신 후 프로그램을 다시 "
    "시작하시기 바랍니다.");
const QString kBusyElsewhereMessage = QStringLiteral(
    "[저장실패] 다른 PC에서 같은 자료를 저장하고 있습니다. 잠시후 다시 시도하시기 바랍니다.");
const QString kFileNotWritableMessage = QStringLiteral(
    "[저장실패] 자료파일에 쓰지 못했습니다.\r디스크 공간이 부족하거나 자료파일이 읽기 전용입니다. "
    "확인하신 후 다시 시도하시기 바랍니다.");

namespace {

// Looks at the whole status, as the telling code may stand behind a more general one.
bool hasCode(const long* codes, int count, std::initializer_list<long> wanted) {
    for (int i = 0; i < count; ++i)
        for (long w : wanted)
            if (codes[i] == w) return true;
    return false;
}

}  // namespace

// The kind decides first, and only ErrorKind::Other goes on to the single codes. Among those the
// order matters: a status can hold both isc_io_error and isc_io_open_err, so the test for a failed
// open has to come before the one for failed writes. A code that no branch knows ends in the
// general text with its sqlcode.
QString koreanDbMessage(ErrorKind kind, int sqlcode, const long* codes, int count,
                        const QString& engineText) {
    switch (kind) {
        case ErrorKind::LostConnection:
            return kServerStoppedMessage;
        case ErrorKind::UpdateConflict:
            return kBusyElsewhereMessage;
        case ErrorKind::UniqueKey:
            return QStringLiteral(
                "[저장실패] 같은 번호의 자료가 이미 있습니다. 목록을 다시 "
                "불러온 후 다시 시도하시기 바랍니다.");
        case ErrorKind::ForeignKey:
            return QStringLiteral(
                "[저장실패] 연결된 자료가 없거나, 다른 자료가 사용하고 있는 "
                "자료입니다.");
        case ErrorKind::Permission:
            return QStringLiteral("[ 자료접근 권한없음 ] 이 자료를 읽거나 저장할 권한이 없습니다.");
        case ErrorKind::Check:
            return QStringLiteral(
                "[저장실패] 저장할 수 없는 값이 들어 있습니다. 입력값을 "
                "확인하시기 바랍니다.");
        case ErrorKind::UserException:
            // Our own schema's exceptions carry their text as written.
            return engineText;
        case ErrorKind::Other:
            break;
    }
    // A file that would not open is missing or not the engine's to use; the
    // full disk and the read-only file are met by a write.
    if (hasCode(codes, count, {isc_io_open_err}))
        return QStringLiteral(
            "[ 자료파일 열기 실패 ] 자료파일을 열지 못했습니다.\r그 경로에 "
            "자료파일이 없거나, 자료서버가 그 파일을 읽고 쓸 수 없습니다. "
            "자료파일의 경로와 권한을 확인하신 후 다시 시도하시기 바랍니다.");
    if (hasCode(codes, count,
                {isc_io_error, isc_io_write_err, isc_io_create_err, isc_read_only_database}))
        return kFileNotWritableMessage;
    if (hasCode(codes, count, {isc_string_truncation}))
        return QStringLiteral(
            "[ 입력 길이 초과 ] 입력한 글자가 항목의 길이보다 깁니다. 줄여서 "
            "다시 입력하시기 바랍니다.");
    if (hasCode(codes, count, {isc_convert_error, isc_date_range_exceeded}))
        return QStringLiteral(
            "[ 입력값 오류 ] 날짜나 숫자로 읽을 수 없는 값이 있습니다. 날짜는 "
            "YYYY-MM-DD로 입력하시기 바랍니다.");
    if (hasCode(
            codes, count,
            {isc_arith_except, isc_exception_float_overflow, isc_exception_float_invalid_operand,
             isc_exception_integer_overflow, isc_numeric_out_of_range}))
        return QStringLiteral(
            "[ 입력값 오류 ] 숫자가 너무 크거나 숫자가 아닌 값이 있습니다. 다시 "
            "입력하시기 바랍니다.");
    return QStringLiteral(
               "[ 자료처리 오류 ] 자료를 처리하지 못했습니다. (오류번호 %1)\r잠시후 다시 "
               "시도하시고, 계속되면 관리자에게 문의하시기 바랍니다.")
        .arg(sqlcode);
}

bool erasedUnderIt(const DbError& e) {
    if (e.gdscode() == isc_no_cur_rec) return true;
    // The engine raises this one as a plain error with its words.
    return e.gdscode() == isc_random &&
           e.engineText().contains(QLatin1String("cannot update erased record"));
}

QString heldSlipFallbackMessage(int slipKey) {
    return QStringLiteral(
               "[ 세금계산서 발행전표 ] 세금계산서가 발행된 전표(전표번호 %1)입니다.\r전표의 "
               "내용은 바꾸지 않았습니다. 세금계산서를 먼저 취소(자료삭제)하시기 바랍니다.")
        .arg(slipKey);
}

namespace {
// One describer serves all connections of the process. While it is null, run() leaves the fallback
// text that throwClassified() set.
HeldSlipDescriber heldSlipDescriber = nullptr;
// The statement the describer is naming a refusal of deletes.
thread_local bool describedStatementDeletes = false;
}  // namespace

void setHeldSlipDescriber(HeldSlipDescriber describer) { heldSlipDescriber = describer; }

bool heldSlipStatementDeletes() { return describedStatementDeletes; }

// Only the first code is known here, so the user text may be less exact than the status allows.
// raise() replaces it with one chosen from all the codes.
DbError::DbError(ErrorKind kind, int sqlcode, long gdscode, const QString& engineText)
    : Error(engineText.toStdString(), koreanDbMessage(kind, sqlcode, &gdscode, 1, engineText)),
      kind_(kind),
      sqlcode_(sqlcode),
      gdscode_(gdscode),
      engineText_(engineText) {}

namespace {

// Typed errors carry the Korean text of every code in the status, not only the first.
template <class E>
[[noreturn]] void raise(int sqlcode, long gdscode, const QString& text, const long* codes,
                        int count, qint64 concurrentTransaction = 0) {
    // The exception is built first and completed afterwards, because the constructors made by
    // VIMBO_DB_ERROR take neither the code list nor the other transaction's number.
    E e(sqlcode, gdscode, text);
    e.setUserMessage(koreanDbMessage(e.kind(), sqlcode, codes, count, text));
    e.setConcurrentTransaction(concurrentTransaction);
    throw e;
}

// A card payment's refusal: the slip, the invoice and the write from the
// words' English end; until a describer names the invoice, the Korean words.
[[noreturn]] void throwCardSlipError(int sqlcode, long gdscode, const QString& message,
                                     const QStringList& lines) {
    // Anchored at the end of the line, so only the closing English part of kCardSlipExceptionText
    // matches. For "(Card payment of slip 42 under invoice 7: raise)" the captures are 42, 7 and
    // "raise", which gives CardWrite::Raise.
    static const QRegularExpression tail(
        QStringLiteral("\\(Card payment of slip (-?\\d+) under invoice (-?\\d+): (\\w+)\\)$"));
    int slip = 0, invoice = 0;
    // Also the answer for kCardWriteChange, which is therefore not in the list below, and for a
    // word the list does not know.
    CardWrite write = CardWrite::Change;
    QString words;
    for (const QString& line : lines)
        if (const QRegularExpressionMatch m = tail.match(line.trimmed()); m.hasMatch()) {
            slip = m.captured(1).toInt();
            invoice = m.captured(2).toInt();
            for (const auto& [word, kind] :
                 {std::pair{kCardWriteDelete, CardWrite::Delete},
                  std::pair{kCardWriteEnter, CardWrite::Enter},
                  std::pair{kCardWriteOnSlip, CardWrite::OnSlip},
                  std::pair{kCardWriteRaise, CardWrite::Raise},
                  std::pair{kCardWriteDate, CardWrite::MoveDate},
                  std::pair{kCardWriteCustomer, CardWrite::MoveCustomer}})
                if (m.captured(3) == QLatin1String(word)) write = kind;
            // What stands before the English part is the Korean text for the user. The engine puts
            // a "-" in front of such a line, and that is taken off too.
            words = line.trimmed().left(m.capturedStart()).trimmed();
            if (words.startsWith(QLatin1Char('-'))) words = words.mid(1);
        }
    // When no line matched, both keys are 0 and the words are empty, so the general Korean
    // sentence is used instead.
    HeldSlipError e(sqlcode, gdscode, message, slip, invoice, write);
    e.setUserMessage(!words.isEmpty()
                         ? words
                         : QStringLiteral("[세금계산서 카드결제 전표] 카드수금액을 빼고 발행한 "
                                          "세금계산서의 거래처와 기간의 카드결제라 저장하지 "
                                          "않았습니다. 그 세금계산서를 먼저 취소(자료삭제)하시기 "
                                          "바랍니다."));
    throw e;
}

}  // namespace

void throwClassified(int sqlcode, long gdscode, const QString& message, const long* codes,
                     int count, qint64 concurrentTransaction) {
    // The order of the tests is the classification. A lost link wins over everything, then
    // conflicts, which callers may run again, then the exceptions known by name, and last the
    // plain sqlcode. The named exceptions have to be met before the switch, where -836 would turn
    // them into an ordinary UserExceptionError. The function never returns: the last raise takes
    // whatever is left.
    for (int i = 0; i < count; ++i)
        if (kLostCodes.count(codes[i])) {
            qWarning("database error %d (%ld): %s", sqlcode, gdscode, qUtf8Printable(message));
            raise<LostConnectionError>(sqlcode, gdscode, message, codes, count);
        }
    // A conflict is met by running the work again, a step of a wait among
    // them (one a second): only a wait given up is logged (txrunner.h).
    for (int i = 0; i < count; ++i)
        if (kConflictCodes.count(codes[i]))
            raise<UpdateConflictError>(sqlcode, gdscode, message, codes, count,
                                       concurrentTransaction);
    // The engine names a raised exception on a line of its own.
    const QStringList lines = message.split(QLatin1Char('\n'));
    // Raised by the program's own routines, yet thrown as a conflict so that the work is run
    // again. It is tested before the warning below, so a retry leaves no line in the log.
    if (hasCode(codes, count, {isc_except}) &&
        lines.contains(QLatin1Char('-') + QLatin1String(kRetryException)))
        raise<UpdateConflictError>(sqlcode, gdscode, message, codes, count);
    // The engine's words stay in the log; the user reads the Korean text.
    qWarning("database error %d (%ld): %s", sqlcode, gdscode, qUtf8Printable(message));
    if (hasCode(codes, count, {isc_except}) &&
        lines.contains(QLatin1Char('-') + QLatin1String(kOldProgramException))) {
        UserExceptionError e(sqlcode, gdscode, message);
        e.setUserMessage(QString::fromUtf8(kOldProgramExceptionText));
        throw e;
    }
    if (hasCode(codes, count, {isc_except}) &&
        lines.contains(QLatin1Char('-') + QLatin1String(kHeldSlipException))) {
        // The slip's key stands where the message has @1: today's text holds
        // both words, a database not yet upgraded one of them.
        const auto keyed = [](const char* utf8) {
            // Cuts the text at @1 and puts a number pattern in between, with the rest escaped
            // because it holds brackets and full stops. "Slip @1 is held by an invoice" finds 42
            // in "-Slip 42 is held by an invoice"; the pattern is not anchored, so the engine's
            // leading "-" does no harm.
            const QString text = QString::fromUtf8(utf8);
            return QRegularExpression(
                QRegularExpression::escape(text.section(QStringLiteral("@1"), 0, 0)) +
                QStringLiteral("(-?\\d+)") +
                QRegularExpression::escape(text.section(QStringLiteral("@1"), 1)));
        };
        static const QRegularExpression texts[] = {keyed(kHeldSlipExceptionTextKorean),
                                                   keyed(kHeldSlipExceptionTextBefore)};
        // Stays 0 when no known wording matches. The error is still a HeldSlipError then, only
        // without a usable key.
        int key = 0;
        for (const QString& line : lines)
            for (const QRegularExpression& text : texts)
                if (const QRegularExpressionMatch m = text.match(line); m.hasMatch())
                    key = m.captured(1).toInt();
        HeldSlipError e(sqlcode, gdscode, message, key);
        e.setUserMessage(heldSlipFallbackMessage(key));
        throw e;
    }
    if (hasCode(codes, count, {isc_except}) &&
        lines.contains(QLatin1Char('-') + QLatin1String(kCardSlipException)))
        throwCardSlipError(sqlcode, gdscode, message, lines);
    switch (sqlcode) {
        case -836:
            raise<UserExceptionError>(sqlcode, gdscode, message, codes, count);
        case -803:
            raise<UniqueKeyError>(sqlcode, gdscode, message, codes, count);
        case -551:
            raise<PermissionError>(sqlcode, gdscode, message, codes, count);
        case -530:
            raise<ForeignKeyError>(sqlcode, gdscode, message, codes, count);
        case -297:
            raise<CheckError>(sqlcode, gdscode, message, codes, count);
        default:
            break;
    }
    raise<OtherDbError>(sqlcode, gdscode, message, codes, count);
}

// Walks the engine's status vector, a list of tagged values, and gathers its error codes and the
// number of a conflicting transaction. It then formats the text, reports a lost link at most once
// per open() and throws the typed error. It needs the exception's status alive, so it is called
// from within the catch in fbCall().
void Connection::rethrow(const FbException& e) {
    IStatus* st = e.getStatus();
    const intptr_t* vec = st->getErrors();
    std::vector<long> codes;
    qint64 concurrent = 0;
    bool concurrentNext = false;
    // Entries are a type and a value, except isc_arg_cstring, which has a length and a pointer
    // after its type. Without the extra step below, that pointer would be read as the next type
    // and the rest of the walk would be out of step.
    for (const intptr_t* p = vec; *p != isc_arg_end;) {
        intptr_t type = *p++;
        intptr_t value = *p++;
        if (type == isc_arg_gds) codes.push_back(long(value));
        // The number of the transaction that holds the row follows its code.
        if (concurrentNext && type == isc_arg_number) concurrent = qint64(value);
        if (concurrentNext && type == isc_arg_string && value)
            concurrent = QByteArray(reinterpret_cast<const char*>(value)).toLongLong();
        // Set for just the one entry that follows the code, so a number belonging to another
        // message is not taken for the transaction. The engine may give it as a number or as text,
        // and both are read above.
        concurrentNext = type == isc_arg_gds && value == isc_concurrent_transaction;
        if (type == isc_arg_cstring) ++p;  // length, pointer
    }
    // formatStatus cuts a longer text to the buffer. The message is in the database's bytes,
    // because the connection asks for no character set conversion.
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, st);
    QString message = codec::fromCp949(QByteArray(buf));
    int sqlcode = int(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(vec)));
    long gds = codes.empty() ? 0 : codes.front();
    bool lost = false;
    for (long c : codes) lost = lost || kLostCodes.count(c);
    // att_ is still null while an attach is under way, so a server that cannot be reached fails
    // that attach without counting as a lost connection. lostReported_ is set before the callback,
    // so further failures inside it do not report again.
    if (lost && att_ && !lostReported_) {
        lostReported_ = true;
        if (onConnectionLost) onConnectionLost(*this);
    }
    try {
        throwClassified(sqlcode, gds, message, codes.data(), int(codes.size()), concurrent);
    } catch (LostConnectionError& e) {
        // Marks the error as already shown by the callback, so that the layer catching it can
        // avoid telling the user twice.
        if (lostReported_ && onConnectionLost) e.setToldElsewhere();
        throw;
    }
}

// Runs work and turns an engine exception into the program's typed error.
template <class Work>
auto fbCall(Connection& conn, Work&& work) -> decltype(work()) {
    // Only engine exceptions are translated. Typed errors and the refusals for text or numbers
    // pass through unchanged, so one fbCall() may run inside another, as when a row being read
    // opens a blob.
    try {
        return work();
    } catch (const FbException& e) {
        conn.rethrow(e);
    }
}

// ---------------------------------------------------------------- helpers

int QueryResult::indexOf(const QString& column) const {
    // Ignores case, and of two columns with the same name the first is found.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QVariant QueryResult::value(size_t row, const QString& column) const {
    int i = indexOf(column);
    // An unknown column and a row past the end both give an invalid QVariant, which looks the same
    // as a NULL in the database.
    if (i < 0 || row >= rows.size()) return {};
    return rows[row][size_t(i)];
}

QString quoteIdentifier(const QString& name) {
    QString n = name;
    // A quote inside the name is doubled, as SQL asks: A"B becomes "A""B". Quoted names keep their
    // case, so the caller must give the case the database has.
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

namespace {

// Copies what the program needs out of the engine's metadata, with names trimmed and in upper
// case. An expression without an alias may lack a field name too, and its name then stays empty.
std::vector<ColumnInfo> describeColumns(IMessageMetadata* meta) {
    Status st;
    std::vector<ColumnInfo> out;
    unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = QString::fromLatin1(meta->getAlias(&st, i)).trimmed().toUpper();
        c.field = QString::fromLatin1(meta->getField(&st, i)).trimmed().toUpper();
        c.relation = QString::fromLatin1(meta->getRelation(&st, i)).trimmed().toUpper();
        if (c.name.isEmpty()) c.name = c.field;
        // The lowest bit of a Firebird type only says that the value may be null. It is cleared so
        // that the type can be compared with SQL_TEXT and the others directly; nullable keeps that
        // fact.
        c.type = meta->getType(&st, i) & ~1u;
        c.length = int(meta->getLength(&st, i));
        c.scale = meta->getScale(&st, i);
        c.subType = meta->getSubType(&st, i);
        c.nullable = meta->isNullable(&st, i);
        out.push_back(c);
    }
    return out;
}

// A row holds only the blob's id, and the content is read here in the transaction that read the
// row, so tr must still be active.
QVariant readBlob(Connection& conn, Transaction& tr, ISC_QUAD id, int subType) {
    const QByteArray data = fbCall(conn, [&] {
        Status st;
        QByteArray bytes;
        FbRef<IBlob> blob(conn.attachment()->openBlob(&st, tr.handle(), &id, 0, nullptr));
        char buf[32768];
        for (;;) {
            unsigned len = 0;
            int rc = blob->getSegment(&st, sizeof buf, buf, &len);
            // RESULT_SEGMENT means that the segment is longer than the buffer and its rest comes
            // with the next call. Both results carry bytes to keep; anything else ends the blob.
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                bytes.append(buf, int(len));
            else
                break;
        }
        blob->close(&st);
        blob.forget();
        return bytes;
    });
    // Subtype 1 is text and is decoded from cp949. Other subtypes stay raw bytes.
    if (subType == 1) return codec::fromCp949(data);
    return data;
}

}  // namespace

// Reads the rows of one statement's output message. The offsets are asked once
// per statement instead of twice per value, and a run's date-times are kept by
// their raw value: a local date-time is costly to build and a list repeats the
// same few days.
class RowReader {
  public:
    // Keeps references to the connection, the transaction and cols, which must all outlive the
    // reader. It asks the engine for offsets and can throw an FbException, so it is built inside
    // an fbCall().
    RowReader(Connection& conn, Transaction& tr, IMessageMetadata* meta,
              const std::vector<ColumnInfo>& cols)
        : conn_(conn), tr_(tr), cols_(cols) {
        Status st;
        slots_.reserve(cols.size());
        for (unsigned i = 0; i < cols.size(); ++i) {
            Slot s;
            s.offset = meta->getOffset(&st, i);
            s.nullOffset = meta->getNullOffset(&st, i);
            // The engine's scale is negative for decimals. NUMERIC(9,2) has scale -2, so the
            // factor is 0.01 and a stored 12345 is read as 123.45.
            s.factor = std::pow(10.0, cols[i].scale);
            slots_.push_back(s);
        }
    }

    void read(const unsigned char* buf, Row& row) {
        row.resize(cols_.size());
        for (size_t i = 0; i < cols_.size(); ++i) {
            short nullFlag;
            // The message is a plain byte buffer, so values are copied out with memcpy rather than
            // read through a cast pointer, which could be misaligned. A flag other than 0 means
            // NULL, and the value's own bytes are then not looked at.
            memcpy(&nullFlag, buf + slots_[i].nullOffset, sizeof nullFlag);
            if (nullFlag)
                row[i] = QVariant();
            else
                row[i] = decode(cols_[i], slots_[i], buf + slots_[i].offset);
        }
    }

  private:
    struct Slot {
        unsigned offset = 0;
        unsigned nullOffset = 0;
        double factor = 1;  // 10^scale
    };

    // Chooses the C++ type by the engine's type. Whole numbers stay integers at scale 0 and become
    // double at any other scale. NULL never gets here, since read() handles it first. A type
    // without a case gives an invalid QVariant.
    QVariant decode(const ColumnInfo& c, const Slot& s, const unsigned char* p) {
        switch (c.type) {
            case SQL_TEXT: {
                // Blanks pad a CHAR; no cp949 character ends in a blank byte.
                int end = c.length;
                while (end > 0 && p[end - 1] == ' ') --end;
                return codec::fromCp949(reinterpret_cast<const char*>(p), end);
            }
            // A VARCHAR starts with its length in two bytes, and the text follows without an end
            // mark. Blanks at its end are data here and are kept.
            case SQL_VARYING: {
                unsigned short len;
                memcpy(&len, p, 2);
                return codec::fromCp949(reinterpret_cast<const char*>(p + 2), len);
            }
            case SQL_SHORT: {
                short v;
                memcpy(&v, p, 2);
                if (c.scale == 0) return int(v);
                return double(v) * s.factor;
            }
            case SQL_LONG: {
                int32_t v;
                memcpy(&v, p, 4);
                if (c.scale == 0) return int(v);
                return double(v) * s.factor;
            }
            case SQL_INT64: {
                int64_t v;
                memcpy(&v, p, 8);
                if (c.scale == 0) return qlonglong(v);
                return double(v) * s.factor;
            }
            case SQL_FLOAT: {
                float v;
                memcpy(&v, p, 4);
                return double(v);
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double v;
                memcpy(&v, p, 8);
                return v;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                memcpy(&ts, p, sizeof ts);
                // Day number in the upper half, time of day in the lower, so two stamps share a
                // key only when both parts are equal.
                const quint64 key = (quint64(ts.timestamp_date) << 32) | ts.timestamp_time;
                auto it = stamps_.constFind(key);
                if (it != stamps_.constEnd()) return *it;
                unsigned y, m, d, hh, mm, ss, frac;
                util()->decodeDate(ts.timestamp_date, &y, &m, &d);
                util()->decodeTime(ts.timestamp_time, &hh, &mm, &ss, &frac);
                // The engine counts fractions in ten-thousandths of a second and Qt in
                // milliseconds: 2500 becomes 250 ms.
                const QDateTime v(QDate(int(y), int(m), int(d)),
                                  QTime(int(hh), int(mm), int(ss), int(frac / 10)));
                // Emptied as a whole at 4096 entries, which bounds the memory of a long read. Only
                // speed depends on this cache, so dropping it changes no result.
                if (stamps_.size() >= kMaxStamps) stamps_.clear();
                stamps_.insert(key, v);
                return v;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE dt;
                memcpy(&dt, p, sizeof dt);
                unsigned y, m, d;
                util()->decodeDate(dt, &y, &m, &d);
                return QDate(int(y), int(m), int(d));
            }
            case SQL_TYPE_TIME: {
                ISC_TIME t;
                memcpy(&t, p, sizeof t);
                unsigned hh, mm, ss, frac;
                util()->decodeTime(t, &hh, &mm, &ss, &frac);
                return QTime(int(hh), int(mm), int(ss), int(frac / 10));
            }
            case SQL_BLOB: {
                ISC_QUAD id;
                memcpy(&id, p, sizeof id);
                return readBlob(conn_, tr_, id, c.subType);
            }
            case SQL_BOOLEAN:
                return bool(*p);
            default:
                return {};
        }
    }

    static constexpr qsizetype kMaxStamps = 4096;
    Connection& conn_;
    Transaction& tr_;
    const std::vector<ColumnInfo>& cols_;
    std::vector<Slot> slots_;
    QHash<quint64, QDateTime> stamps_;
};

namespace {

// The i-th "?" of sql (quoted text skipped): its offset, or -1.
qsizetype parameterAt(const QString& sql, unsigned i) {
    // Counts from 0, like the parameter list. A doubled quote inside a text, as in 'it''s', closes
    // and reopens the quoted part at once, so the state after it is right without a special case.
    unsigned seen = 0;
    QChar quote;
    for (qsizetype k = 0; k < sql.size(); ++k) {
        const QChar c = sql[k];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?') && seen++ == i) {
            return k;
        }
    }
    return -1;
}

// The table and column a parameter is stored in or compared with, read from
// the statement where the engine does not describe it: "COL = ?" anywhere,
// or the place of "?" in INSERT's value list.
std::pair<QString, QString> parameterColumn(const QString& sql, unsigned i) {
    static const QRegularExpression tableRx(
        QStringLiteral("^\\s*(?:UPDATE(?:\\s+OR\\s+INSERT\\s+INTO)?|INSERT\\s+INTO|DELETE\\s+FROM)"
                       "\\s+([A-Za-z_][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // Applied to the text before the "?", so the name must stand directly in front of the "=".
    // "UPDATE T SET AMT = ?" gives T and AMT, while "AMT >= ?" gives nothing because ">" stands
    // between.
    static const QRegularExpression assignedRx(
        QStringLiteral("([A-Za-z_][A-Za-z0-9_$]*)\\s*=\\s*$"));
    static const QRegularExpression insertRx(
        QStringLiteral("INTO\\s+[A-Za-z_][A-Za-z0-9_$]*\\s*\\(([^)]*)\\)\\s*VALUES\\s*\\(([^)]*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const qsizetype at = parameterAt(sql, i);
    if (at < 0) return {};
    const auto table = tableRx.match(sql);
    const QString tableName = table.hasMatch() ? table.captured(1).toUpper() : QString();
    const QString before = sql.left(at);
    if (const auto m = assignedRx.match(before); m.hasMatch())
        return {tableName, m.captured(1).toUpper()};
    if (const auto m = insertRx.match(before); m.hasMatch()) {
        const QStringList columns = m.captured(1).split(QLatin1Char(','));
        // The commas already passed in the value list give the position. In "INSERT INTO T (A, B)
        // VALUES (?, ?)" the second "?" has one comma before it, so place is 1 and the column is
        // B. A closing bracket earlier in the values prevents the match, and no column is named.
        const qsizetype place = m.captured(2).count(QLatin1Char(','));
        if (place < columns.size()) return {tableName, columns[place].trimmed().toUpper()};
    }
    return {};
}

// How a refusal names parameter i: the caption windows give its column, or
// what the engine calls it, or a plain word.
QString parameterTitle(const std::function<QString()>& sql, IMessageMetadata* described,
                       unsigned i) {
    // Asks the engine first and searches the statement's text only when it names no field. The
    // text is fetched through a function because finding it can mean a walk through the statement
    // cache, which only a refusal should pay for.
    Status st;
    const char* field = described->getField(&st, i);
    const char* relation = described->getRelation(&st, i);
    std::pair<QString, QString> column;
    if (field && *field)
        column = {QString::fromLatin1(relation ? relation : ""), QString::fromLatin1(field)};
    else
        column = parameterColumn(sql ? sql() : QString(), i);
    if (!column.second.isEmpty()) {
        const QString title = column.first.isEmpty()
                                  ? QString()
                                  : namedRecord(column.first, {}).titleOf(column.second);
        if (!title.isEmpty()) return title;
        // Without a caption the engine's own column name is still shown. A name merely guessed
        // from the statement's text is not, and the plain word is used.
        if (field && *field) return column.second;
    }
    return QStringLiteral("입력값");
}

// A text parameter longer than what it is compared with or stored in, or than
// a VARCHAR message field can carry (65,535 bytes), is refused whole: the engine
// would otherwise cut it or fail without naming it.
void refuseLongText(const std::function<QString()>& sql, IMessageMetadata* described, unsigned i,
                    const QByteArray& bytes) {
    Status st;
    const unsigned type = described->getType(&st, i) & ~1u;
    // Lengths are in bytes, not characters. Against a field of 20 bytes, eleven Korean syllables
    // take 22 bytes in cp949 and are refused with 22 and 20. For targets that are not text, only
    // the limit of the two-byte length field applies.
    int limit = 65535;
    if (type == SQL_VARYING || type == SQL_TEXT)
        limit = std::min<int>(limit, int(described->getLength(&st, i)));
    if (bytes.size() <= limit) return;
    throw codec::TooLongError(parameterTitle(sql, described, i), int(bytes.size()), limit);
}

// Text for parameter i, refused by its caption when it has no cp949 form.
QByteArray parameterText(const std::function<QString()>& sql, IMessageMetadata* described,
                         unsigned i, const QString& text) {
    try {
        // The codec does not know which parameter it is converting, so its error is replaced by
        // one that carries the parameter's title.
        return codec::toCp949(text);
    } catch (const codec::EncodingError&) {
        throw codec::EncodingError(parameterTitle(sql, described, i), QChar());
    }
}

// Builds the input message for params; returns the metadata that describes it.
FbRef<IMessageMetadata> bindParams(Connection& conn, Transaction& tr, IMessageMetadata* described,
                                   const Params& params, std::vector<unsigned char>& buffer,
                                   const std::function<QString()>& sql) {
    // Works in two passes. The first decides from each QVariant how the value travels and changes
    // the engine's description to match, leaving conversion to the column's type to the engine.
    // The second writes the values at the offsets of the finished metadata, which are known only
    // once every type and length is set. The caller must pass the returned metadata along with the
    // buffer.
    Status st;
    unsigned n = described->getCount(&st);
    if (unsigned(params.size()) != n)
        throw OtherDbError(
            0, 0,
            QStringLiteral("parameter count %1, statement expects %2").arg(params.size()).arg(n));
    FbRef<IMetadataBuilder> b(described->getBuilder(&st));
    struct Plan {
        enum Kind { Null, Text, Int, Double, Stamp, Blob } kind;
        QByteArray bytes;
        qint64 i = 0;
        double d = 0;
        ISC_TIMESTAMP ts{};
    };
    std::vector<Plan> plans(n);
    for (unsigned i = 0; i < n; ++i) {
        const QVariant& v = params[int(i)];
        unsigned target = described->getType(&st, i) & ~1u;
        Plan& pl = plans[i];
        // Keeps the type the engine described; only the null flag in the second pass matters. An
        // empty but valid text is not null and is sent as a text of length 0.
        if (!v.isValid() || v.isNull()) {
            pl.kind = Plan::Null;
            continue;
        }
        const int typeId = v.metaType().id();
        if (typeId == QMetaType::QByteArray || typeId == QMetaType::QString) {
            // A QByteArray goes in exactly as it is, while a QString is converted to cp949 first.
            pl.bytes = typeId == QMetaType::QByteArray
                           ? v.toByteArray()
                           : parameterText(sql, described, i, v.toString());
            if (target == SQL_BLOB) {
                // Only the type is set here. The content is stored in the second pass, where the
                // message has a place for its id.
                pl.kind = Plan::Blob;
                b->setType(&st, i, SQL_BLOB + 1);
            } else {
                pl.kind = Plan::Text;
                refuseLongText(sql, described, i, pl.bytes);
                // The + 1 sets the bit that allows null. Character set 0 is NONE, so the bytes
                // already converted are taken as they stand, and the length is at least 1 so that
                // an empty text has a valid field.
                b->setType(&st, i, SQL_VARYING + 1);
                b->setLength(&st, i, unsigned(std::max<int>(1, int(pl.bytes.size()))));
                b->setCharSet(&st, i, 0);
                b->setSubType(&st, i, 0);
                b->setScale(&st, i, 0);
            }
        } else if (typeId == QMetaType::Int || typeId == QMetaType::UInt ||
                   typeId == QMetaType::LongLong || typeId == QMetaType::ULongLong ||
                   typeId == QMetaType::Bool || typeId == QMetaType::Long ||
                   typeId == QMetaType::Short) {
            qint64 val = v.toLongLong();
            // 42 travels as a four-byte integer and 3000000000, beyond INT32_MAX, as a double.
            // Scale 0 is set for both, because the described column may have decimals: with its
            // scale -2 left in place, 42 would be read as 0.42.
            if (val >= INT32_MIN && val <= INT32_MAX) {
                pl.kind = Plan::Int;
                pl.i = val;
                b->setType(&st, i, SQL_LONG + 1);
                b->setLength(&st, i, 4);
            } else {
                pl.kind = Plan::Double;
                pl.d = double(val);
                b->setType(&st, i, SQL_DOUBLE + 1);
                b->setLength(&st, i, 8);
            }
            b->setScale(&st, i, 0);
        } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            pl.kind = Plan::Double;
            pl.d = v.toDouble();
            // The last guard: no nan or infinity reaches a row, whatever the edge missed.
            if (!std::isfinite(pl.d)) throw NotFiniteError(parameterTitle(sql, described, i));
            b->setType(&st, i, SQL_DOUBLE + 1);
            b->setLength(&st, i, 8);
            b->setScale(&st, i, 0);
        } else if (typeId == QMetaType::QDate || typeId == QMetaType::QDateTime) {
            // A plain date becomes midnight of that day, so dates and date-times share one form.
            QDateTime dt =
                typeId == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            pl.kind = Plan::Stamp;
            pl.ts.timestamp_date = util()->encodeDate(
                unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day()));
            pl.ts.timestamp_time =
                util()->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                   unsigned(dt.time().second()), unsigned(dt.time().msec() * 10));
            b->setType(&st, i, SQL_TIMESTAMP + 1);
            b->setLength(&st, i, sizeof(ISC_TIMESTAMP));
            b->setScale(&st, i, 0);
        } else {
            // Anything else travels as its text form.
            pl.kind = Plan::Text;
            pl.bytes = parameterText(sql, described, i, v.toString());
            refuseLongText(sql, described, i, pl.bytes);
            b->setType(&st, i, SQL_VARYING + 1);
            b->setLength(&st, i, unsigned(std::max<int>(1, int(pl.bytes.size()))));
            b->setCharSet(&st, i, 0);
            b->setSubType(&st, i, 0);
            b->setScale(&st, i, 0);
        }
    }
    FbRef<IMessageMetadata> meta(b->getMetadata(&st));
    b.reset();
    // Zeroed, so bytes that no value fills, such as those behind a NULL, have a fixed content.
    buffer.assign(meta->getMessageLength(&st), 0);
    for (unsigned i = 0; i < n; ++i) {
        Plan& pl = plans[i];
        unsigned char* data = buffer.data() + meta->getOffset(&st, i);
        // Firebird reads -1 as NULL and 0 as a value present.
        short nullFlag = pl.kind == Plan::Null ? -1 : 0;
        memcpy(buffer.data() + meta->getNullOffset(&st, i), &nullFlag, sizeof nullFlag);
        switch (pl.kind) {
            case Plan::Null:
                break;
            case Plan::Text: {
                // Cannot lose digits, since refuseLongText() has already turned away anything
                // above 65535 bytes.
                unsigned short len = static_cast<unsigned short>(pl.bytes.size());
                memcpy(data, &len, 2);
                memcpy(data + 2, pl.bytes.constData(), len);
                break;
            }
            case Plan::Int: {
                int32_t v = int32_t(pl.i);
                memcpy(data, &v, 4);
                break;
            }
            case Plan::Double:
                memcpy(data, &pl.d, 8);
                break;
            case Plan::Stamp:
                memcpy(data, &pl.ts, sizeof pl.ts);
                break;
            case Plan::Blob: {
                ISC_QUAD id;
                FbRef<IBlob> blob(conn.attachment()->createBlob(&st, tr.handle(), &id, 0, nullptr));
                const char* p = pl.bytes.constData();
                int left = int(pl.bytes.size());
                while (left > 0) {
                    // A segment's length must fit in 16 bits, so the content is written in pieces:
                    // 70000 bytes go as 32000, 32000 and 6000. Empty content writes no piece but
                    // still makes a blob, which differs from NULL.
                    int chunk = std::min(left, 32000);
                    blob->putSegment(&st, unsigned(chunk), p);
                    p += chunk;
                    left -= chunk;
                }
                blob->close(&st);
                blob.forget();
                memcpy(data, &id, sizeof id);
                break;
            }
        }
    }
    return meta;
}

// Builds the parameter block for starting a transaction, a byte list that begins with its version.
// The lock timeout is given only together with wait, since a transaction that does not wait has
// nothing to time.
std::vector<unsigned char> makeTpb(const TxOptions& o) {
    std::vector<unsigned char> tpb = {isc_tpb_version3};
    tpb.push_back(o.readOnly ? isc_tpb_read : isc_tpb_write);
    if (o.snapshot) {
        tpb.push_back(isc_tpb_concurrency);
    } else {
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_rec_version);
    }
    if (o.wait) {
        tpb.push_back(isc_tpb_wait);
        if (o.lockTimeoutSeconds > 0) {
            tpb.push_back(isc_tpb_lock_timeout);
            tpb.push_back(4);
            // The item carries its length, 4, and then the number with the lowest byte first: 10
            // seconds are written as 0A 00 00 00.
            int32_t t = o.lockTimeoutSeconds;
            for (int k = 0; k < 4; ++k)
                tpb.push_back(static_cast<unsigned char>((t >> (8 * k)) & 0xFF));
        }
    } else {
        tpb.push_back(isc_tpb_nowait);
    }
    if (o.noUndo) tpb.push_back(isc_tpb_no_auto_undo);
    // Reserves each table when the transaction starts, so a conflict over it shows at the start
    // and not in the middle of the work. The name's length takes one byte, and the name is put in
    // upper case as the engine stores unquoted names.
    for (const QString& table : o.reserve) {
        const QByteArray name = table.toUpper().toLatin1();
        tpb.push_back(isc_tpb_lock_write);
        tpb.push_back(static_cast<unsigned char>(name.size()));
        tpb.insert(tpb.end(), name.begin(), name.end());
        tpb.push_back(isc_tpb_protected);
    }
    return tpb;
}

}  // namespace

// ---------------------------------------------------------------- transaction

Transaction::Transaction(Connection& connection, const TxOptions& options)
    : connection_(connection), readOnly_(options.readOnly) {
    // Refuses before the engine is touched when the connection is closed or its link was lost.
    connection.checkUsable();
    auto tpb = makeTpb(options);
    tra_ = fbCall(connection, [&] {
        Status st;
        return connection.att_->startTransaction(&st, unsigned(tpb.size()), tpb.data());
    });
    // Registered only after a successful start. If the start throws, this object's destructor does
    // not run, and an earlier entry would stay in the set as a dangling pointer.
    owner_ = &connection;
    connection.transactions_.insert(this);
}

Transaction::~Transaction() {
    // owner_ is null when the connection was destroyed first, and its set no longer exists then.
    if (owner_) owner_->transactions_.erase(this);
    abandon();
}

// Rolls back without ever throwing, for the destructor and for detach(). It leaves the owner's set
// alone, because detach() calls it while walking that set. abandoned_ is set only if work was
// still open, so a transaction already committed does not count as given up.
void Transaction::abandon() noexcept {
    onCommit_.clear();
    if (!tra_) return;
    abandoned_ = true;
    try {
        Status st;
        tra_->rollback(&st);
    } catch (...) {
        // A successful rollback releases the interface itself; after a failed one the reference
        // has to be given back here.
        tra_->release();
    }
    tra_ = nullptr;
}

void Transaction::commit() {
    // Given up when its connection detached: nothing of it was stored.
    if (abandoned_)
        throw LostConnectionError(-901, isc_network_error,
                                  QStringLiteral("transaction given up at detach"));
    // Already committed or rolled back: a second call does nothing and runs no actions.
    if (!tra_) return;
    fbCall(connection_, [&] {
        Status st;
        tra_->commit(&st);
        // Reached only when the engine's commit succeeded. After a failure the handle stays, so
        // the caller can still roll back, or the destructor does.
        tra_ = nullptr;
    });
    runCommitted();
}

void Transaction::runCommitted() {
    // Moved out before the loop, so each action runs once even if one of them registers another or
    // commits again. They run after the engine has stored the work, and an exception from one
    // skips the rest without undoing the commit.
    auto actions = std::move(onCommit_);
    onCommit_.clear();
    for (auto& action : actions) action();
}

void Transaction::commitRetaining() {
    if (abandoned_)
        throw LostConnectionError(-901, isc_network_error,
                                  QStringLiteral("transaction given up at detach"));
    if (!tra_) return;
    fbCall(connection_, [&] {
        Status st;
        // Stores the work but keeps the same handle active, so statements can go on in this
        // transaction. The actions registered so far run now, and those added later wait for the
        // next commit.
        tra_->commitRetaining(&st);
    });
    runCommitted();
}

// Drops the commit actions first, as what they were waiting for will not be stored. The handle
// moves into a local owner, which gives it back if the engine's rollback throws.
void Transaction::rollback() {
    onCommit_.clear();
    if (!tra_) return;
    // Forgotten first: a failed rollback leaves no handle to use again.
    FbRef<ITransaction> t(std::exchange(tra_, nullptr));
    fbCall(connection_, [&] {
        Status st;
        t->rollback(&st);
        t.forget();
    });
}

// ---------------------------------------------------------------- cursor

Cursor::~Cursor() {
    // connection_ is null when the connection went first. Its detach() has already closed this
    // cursor then, and close() finds nothing left to do.
    if (connection_) connection_->cursors_.erase(this);
    close();
}

// Can be called repeatedly, as each part is cleared once it is given back. The result set goes
// before the cursor's own transaction, since it lives inside that transaction. A transaction
// passed in by the caller is left open.
void Cursor::close() {
    if (rs_) {
        try {
            Status st;
            rs_->close(&st);
        } catch (...) {
            rs_->release();
        }
        rs_ = nullptr;
    }
    if (outMeta_) {
        outMeta_->release();
        outMeta_ = nullptr;
    }
    reader_.reset();
    if (ownTra_) {
        try {
            // Only openCursor() fills ownTra_, and always read only, so a failed commit loses no
            // data; the reset that follows rolls back whatever is left.
            ownTra_->commit();
        } catch (...) {
        }
        ownTra_.reset();
    }
}

bool Cursor::fetch(Row& row) {
    // False both after the last row and after the connection detached, so a false result alone
    // does not prove that all rows were read.
    if (!rs_) return false;
    return fbCall(*connection_, [&] {
        Status st;
        if (rs_->fetchNext(&st, buffer_.data()) != IStatus::RESULT_OK) {
            // The end of the rows closes the cursor at once, which ends its own transaction
            // without waiting for the cursor object to go.
            close();
            return false;
        }
        reader_->read(buffer_.data(), row);
        return true;
    });
}

// ---------------------------------------------------------------- connection

Connection::Connection(QString name, int dialect, QObject* parent)
    : QObject(parent), name_(std::move(name)), dialect_(dialect) {}

Connection::~Connection() {
    // Still has the sets filled, so it can close cursors and give up transactions. The loops after
    // it then cut the links back to this object.
    detach();
    // Those still alive outlive this connection: they must not reach back.
    for (Transaction* t : transactions_) t->owner_ = nullptr;
    for (Cursor* c : cursors_) c->connection_ = nullptr;
}

namespace {
IXpbBuilder* makeDpb(const ConnectOptions& o, const FileSetup& setup, int dialect, int pageSize) {
    Status st;
    IXpbBuilder* dpb = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, codec::toCp949(o.user).constData());
    dpb->insertString(&st, isc_dpb_password, codec::toCp949(o.password).constData());
    // With NONE the engine passes text bytes through unconverted, so the codec calls here do all
    // the conversion. Another character set would have the engine convert text a second time.
    dpb->insertString(&st, isc_dpb_lc_ctype, "NONE");
    if (o.connectTimeoutSeconds > 0)
        dpb->insertInt(&st, isc_dpb_connect_timeout, o.connectTimeoutSeconds);
    // Old row versions are cleaned by the reads that meet them, as a save's own
    // reads meet those of the rows it writes again: the page is written once,
    // with the save. The background collector writes each such page a second
    // time and marks it swept, so that every next update also rewrites the
    // table's pointer page. The engine takes this when it opens the file in
    // this process; a server keeps its own setting.
    dpb->insertString(&st, isc_dpb_config, "GCPolicy = cooperative");
    // An unset option leaves the setting stored in the database as it is, which differs from an
    // explicit false.
    if (setup.forcedWrites) dpb->insertInt(&st, isc_dpb_force_write, *setup.forcedWrites ? 1 : 0);
    if (setup.pageBuffers > 0) dpb->insertInt(&st, isc_dpb_num_buffers, setup.pageBuffers);
    // A page size above 0 marks a new database, and open() makes the same test to choose between
    // creating and attaching. An existing file already has its page size and dialect.
    if (pageSize > 0) {
        dpb->insertInt(&st, isc_dpb_sql_dialect, dialect);
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    }
    return dpb;
}
}  // namespace

namespace {
std::vector<AttachStep>& attachSteps() {
    // A static inside a function exists from its first use, so other modules can add steps while
    // their own static objects are still being built.
    static std::vector<AttachStep> steps;
    return steps;
}
}  // namespace

// Steps run in the order they were added, in each open() from then on; a connection already
// attached does not get them later.
void addAttachStep(AttachStep step) { attachSteps().push_back(std::move(step)); }

namespace {
ShownColumns& shownColumnsProvider() {
    static ShownColumns provider;
    return provider;
}
}  // namespace

void setShownColumns(ShownColumns provider) { shownColumnsProvider() = std::move(provider); }

QString shownColumns(Connection& conn, const QString& table, const QString& qualifier) {
    // Empty without a provider. Callers who need a usable column list go through
    // allColumnsShown(), which turns empty into "*".
    return shownColumnsProvider() ? shownColumnsProvider()(conn, table, qualifier) : QString();
}

QString allColumnsShown(Connection& conn, const QString& table, const QString& qualifier) {
    const QString shown = shownColumns(conn, table, qualifier);
    return shown.isEmpty() ? QStringLiteral("*") : shown;
}

void Connection::open(const ConnectOptions& options, int pageSize, const FileSetup& setup) {
    // Ends whatever an earlier use left behind. lostReported_ has to be cleared as well, because
    // checkUsable() would otherwise refuse the new attachment, starting with the transaction for
    // the attach steps.
    detach();
    options_ = options;
    lostReported_ = false;
    lostMessage_.clear();
    const QByteArray path = codec::toCp949(options.database);
    // att_ is assigned only when the engine succeeds, so after a failure the connection stays
    // detached, as detach() left it.
    att_ = fbCall(*this, [&] {
        Status st;
        FbRef<IXpbBuilder> dpb(makeDpb(options, setup, dialect_, pageSize));
        FbRef<IProvider> prov(master()->getDispatcher());
        return pageSize > 0 ? prov->createDatabase(&st, path.constData(), dpb->getBufferLength(&st),
                                                   dpb->getBuffer(&st))
                            : prov->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st),
                                                   dpb->getBuffer(&st));
    });
    // What the layers above mark their sessions with. Read only, as a
    // read-only database file takes it too.
    if (attachSteps().empty()) return;
    TxOptions readOnly;
    readOnly.readOnly = true;
    // Started directly rather than through begin(), so the routing hook does not run. If a step
    // throws, the destructor rolls this transaction back and the error goes on to the caller of
    // attach() or create().
    Transaction own(*this, readOnly);
    for (const AttachStep& step : attachSteps()) step(*this, own);
    own.commit();
}

// The engine installs its signal handlers when it starts; the program's own
// are put back after each attach, whatever its outcome.
void Connection::attach(const ConnectOptions& options, const FileSetup& setup) {
    try {
        open(options, 0, setup);
    } catch (...) {
        reassertStopSignals();
        throw;
    }
    reassertStopSignals();
}

void Connection::create(const ConnectOptions& options, int pageSize) {
    try {
        open(options, pageSize);
    } catch (...) {
        reassertStopSignals();
        throw;
    }
    reassertStopSignals();
}

namespace {
void freePrepared(Firebird::IStatement* stmt, Firebird::IMessageMetadata* in,
                  Firebird::IMessageMetadata* out) noexcept {
    // Copes with null parts. Freeing a statement also releases it, so release() is called only
    // when that fails.
    if (in) in->release();
    if (out) out->release();
    if (stmt) {
        try {
            Status st;
            stmt->free(&st);
        } catch (...) {
            stmt->release();
        }
    }
}
}  // namespace

// Every Prepared reference handed out before this call is invalid after it, because the entries
// themselves go.
void Connection::dropStatements() noexcept {
    for (auto& [sql, p] : cache_) freePrepared(p.stmt, p.inMeta, p.outMeta);
    cache_.clear();
}

// Finds a statement only by exactly the text it was prepared with; a text that is not cached is
// ignored.
void Connection::forgetStatement(const QString& sql) noexcept {
    auto it = cache_.find(sql);
    if (it == cache_.end()) return;
    freePrepared(it->second.stmt, it->second.inMeta, it->second.outMeta);
    cache_.erase(it);
}

// Handles go back in the order they were taken, the attachment last: a
// cursor or transaction released after it (as after a lost server) would
// reach into freed memory.
void Connection::detach() noexcept {
    // close() also ends a cursor's own transaction, which takes itself out of transactions_. It
    // leaves cursors_ alone, so this loop may walk that set.
    for (Cursor* c : cursors_) c->close();
    dropStatements();
    if (readTra_) {
        try {
            readTra_->commit();
        } catch (...) {
        }
        readTra_.reset();
    }
    // Each object stays alive with its user, but it is marked, so a later commit() throws instead
    // of returning as if the work had been stored.
    for (Transaction* t : transactions_) t->abandon();
    if (att_) {
        try {
            Status st;
            att_->detach(&st);
        } catch (...) {
            att_->release();
        }
        att_ = nullptr;
    }
}

void Connection::checkUsable() const {
    if (!att_)
        throw LostConnectionError(-901, isc_network_error,
                                  QStringLiteral("연결되어 있지 않습니다."));
    // A link that broke stays broken: nothing more waits on the network for it.
    if (lostReported_) {
        LostConnectionError e(-901, isc_network_error, QStringLiteral("연결이 끊어졌습니다."));
        if (onConnectionLost) e.setToldElsewhere();
        throw e;
    }
}

std::unique_ptr<Transaction> Connection::begin(const TxOptions& options) {
    // The hook runs for transactions started through here, including a cursor's own. execute(),
    // executeDdl() and readTransaction() build theirs directly and pass it by.
    if (routing_.beforeBegin) routing_.beforeBegin();
    return std::make_unique<Transaction>(*this, options);
}

// One read-only transaction is shared by all reads that name none and stays open between them. It
// is replaced when it is no longer active, so the reference should be used at once and not kept.
Transaction& Connection::readTransaction() {
    if (!readTra_ || !readTra_->active()) {
        TxOptions o;
        o.readOnly = true;
        readTra_ = std::make_unique<Transaction>(*this, o);
    }
    return *readTra_;
}

// Returns the cached statement for exactly this text, or prepares and stores it; texts that differ
// only in blanks are separate entries. The reference holds until the cache is dropped, which a
// later prepare() can do.
Connection::Prepared& Connection::prepare(const QString& sql, Transaction& tr) {
    checkUsable();
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    // Checked before adding, so the cache holds at most 301 statements and is then emptied whole
    // instead of by age.
    if (cache_.size() > 300) dropStatements();
    const QByteArray text = codec::toCp949(sql);
    Prepared p = fbCall(*this, [&] {
        Status st;
        FbRef<IStatement> stmt(att_->prepare(&st, tr.handle(), 0, text.constData(),
                                             unsigned(dialect_),
                                             IStatement::PREPARE_PREFETCH_METADATA));
        FbRef<IMessageMetadata> in(stmt->getInputMetadata(&st));
        FbRef<IMessageMetadata> out(stmt->getOutputMetadata(&st));
        Prepared prepared;
        // Done while the handles still have their FbRef owners, so all of them are given back if
        // it throws.
        prepared.columns = describeColumns(out.get());
        // The cache owns them from here; dropStatements gives them back.
        prepared.stmt = stmt.forget();
        prepared.inMeta = in.forget();
        prepared.outMeta = out.forget();
        return prepared;
    });
    return cache_.emplace(sql, std::move(p)).first->second;
}

int Connection::run(const QString& sql, const Params& params, Transaction& tr, QueryResult* out) {
    // Outside the try, as the describer handles a refused write, which only running the statement
    // can meet.
    Prepared& p = prepare(sql, tr);
    try {
        return runPrepared(p, params, tr, out);
    } catch (HeldSlipError& e) {
        // The statement failed, its transaction stands: the invoice is named
        // from inside it before anyone rolls it back.
        if (heldSlipDescriber && tr.active()) {
            // Read by the describer through heldSlipStatementDeletes() to tell a refused deletion
            // from another refused write. It is set only for the length of that call, and
            // separately for each thread.
            describedStatementDeletes =
                sql.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive);
            try {
                e.setUserMessage(heldSlipDescriber(*this, tr, e));
            } catch (...) {
                // The fallback text stays.
            }
            describedStatementDeletes = false;
        }
        // Throws the same object that was caught by reference, so the text set above goes with it.
        throw;
    }
}

// Returns the rows fetched for a query and the engine's count of affected records for anything
// else. Rows are decoded only if out is given, but a query is read to its end either way, so the
// count is right.
int Connection::runPrepared(Prepared& p, const Params& params, Transaction& tr, QueryResult* out) {
    return fbCall(*this, [&] {
        Status st;
        std::vector<unsigned char> inBuf;
        // The statement's text names a refused parameter; looked up only then.
        const auto sql = [this, &p] {
            // The cache is keyed by text and an entry does not know its own, so the entry is found
            // by its address.
            for (const auto& [text, prepared] : cache_)
                if (&prepared == &p) return text;
            return QString();
        };
        FbRef<IMessageMetadata> inMeta = bindParams(*this, tr, p.inMeta, params, inBuf, sql);
        int affected = 0;
        unsigned type = p.stmt->getType(&st);
        if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
            std::vector<unsigned char> outBuf(p.outMeta->getMessageLength(&st));
            FbRef<IResultSet> rs(
                p.stmt->openCursor(&st, tr.handle(), inMeta.get(), inBuf.data(), p.outMeta, 0));
            std::optional<RowReader> reader;
            if (out) reader.emplace(*this, tr, p.outMeta, p.columns);
            Row row;
            while (rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK) {
                if (out) {
                    reader->read(outBuf.data(), row);
                    // Leaves row empty, and the next read() sizes it again before filling it.
                    out->rows.push_back(std::move(row));
                }
                ++affected;
            }
            rs->close(&st);
            rs.forget();
            if (out) out->columns = p.columns;
        } else {
            // One byte more than needed, so that data() points at real memory even when the
            // statement returns nothing.
            std::vector<unsigned char> outBuf(p.outMeta->getMessageLength(&st) + 1);
            p.stmt->execute(&st, tr.handle(), inMeta.get(), inBuf.data(), p.outMeta, outBuf.data());
            affected = int(p.stmt->getAffectedRecords(&st));
            if (out && p.outMeta->getCount(&st) > 0) {  // RETURNING / procedure output
                Row row;
                RowReader(*this, tr, p.outMeta, p.columns).read(outBuf.data(), row);
                out->columns = p.columns;
                out->rows.push_back(std::move(row));
            }
        }
        return affected;
    });
}

QueryResult Connection::select(const QString& sql, const Params& params, Transaction* tr) {
    QueryResult r;
    // A transaction from the caller comes first, then the one that routing gives for this text,
    // then the shared read transaction.
    if (!tr) tr = routed(sql);
    Transaction& in = tr ? *tr : readTransaction();
    run(sql, params, in, &r);
    return r;
}

QVariant Connection::scalar(const QString& sql, const Params& params, Transaction* tr) {
    QueryResult r = select(sql, params, tr);
    // No row and a NULL in the first column give the same invalid result, so a caller who must
    // tell them apart needs select().
    if (r.rows.empty() || r.rows[0].empty()) return {};
    return r.rows[0][0];
}

int Connection::execute(const QString& sql, const Params& params, Transaction* tr) {
    if (!tr) tr = routed(sql);
    if (tr) return run(sql, params, *tr, nullptr);
    // With neither a given nor a routed transaction, the statement gets its own and is stored on
    // its own. If run() throws, commit() is not reached and the destructor rolls back.
    Transaction own(*this, TxOptions{});
    int n = run(sql, params, own, nullptr);
    own.commit();
    return n;
}

std::unique_ptr<Cursor> Connection::openCursor(const QString& sql, const Params& params,
                                               Transaction* tr) {
    std::unique_ptr<Cursor> c(new Cursor);
    c->connection_ = this;
    // Registered before anything can fail, so detach() will find it. If a later step throws, the
    // cursor's destructor takes it out again and closes what was opened.
    cursors_.insert(c.get());
    if (!tr) tr = routed(sql);
    if (!tr) {
        TxOptions o;
        o.readOnly = true;
        c->ownTra_ = begin(o);
        tr = c->ownTra_.get();
    }
    c->tra_ = tr;
    Prepared& p = prepare(sql, *tr);
    fbCall(*this, [&] {
        Status st;
        std::vector<unsigned char> inBuf;
        FbRef<IMessageMetadata> inMeta =
            bindParams(*this, *tr, p.inMeta, params, inBuf, [&sql] { return sql; });
        // Takes a reference of its own, so the row description outlives a cleared statement cache.
        // columns_ is copied for the same reason, and the reader must refer to that copy, not to
        // p.columns.
        c->outMeta_ = p.outMeta;
        p.outMeta->addRef();
        c->columns_ = p.columns;
        c->buffer_.assign(p.outMeta->getMessageLength(&st), 0);
        c->reader_ = std::make_unique<RowReader>(*this, *tr, p.outMeta, c->columns_);
        c->rs_ = p.stmt->openCursor(&st, tr->handle(), inMeta.get(), inBuf.data(), p.outMeta, 0);
    });
    return c;
}

// Hands each row to the callback undecoded, for reads where building a QVariant for every value
// would cost too much. Offsets and factors are worked out once, before the first row.
void Connection::forEachRaw(const QString& sql, const Params& params, Transaction& tr,
                            const std::function<void(const RawRow&)>& each) {
    Prepared& p = prepare(sql, tr);
    auto kindOf = [](unsigned type) {
        using K = RawRow::Kind;
        switch (type) {
            case SQL_TEXT:
                return K::Char;
            case SQL_VARYING:
                return K::VarChar;
            case SQL_SHORT:
                return K::Int16;
            case SQL_LONG:
                return K::Int32;
            case SQL_INT64:
                return K::Int64;
            case SQL_FLOAT:
                return K::Float;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                return K::Double;
            case SQL_BOOLEAN:
                return K::Boolean;
            // Dates, times and blobs come as Other, and the callback gets no decoded form of them.
            default:
                return K::Other;
        }
    };
    fbCall(*this, [&] {
        Status st;
        std::vector<unsigned char> inBuf;
        FbRef<IMessageMetadata> inMeta =
            bindParams(*this, tr, p.inMeta, params, inBuf, [&sql] { return sql; });
        RawRow row;
        for (unsigned i = 0; i < p.columns.size(); ++i) {
            RawRow::Slot s;
            s.kind = kindOf(p.columns[i].type);
            s.offset = p.outMeta->getOffset(&st, i);
            s.nullOffset = p.outMeta->getNullOffset(&st, i);
            s.length = unsigned(p.columns[i].length);
            s.factor = std::pow(10.0, p.columns[i].scale);
            row.slots_.push_back(s);
        }
        std::vector<unsigned char> outBuf(p.outMeta->getMessageLength(&st));
        // One buffer serves all rows and each fetch overwrites it. The callback must copy what it
        // wants to keep, and must not hold the RawRow beyond the call.
        row.buffer_ = outBuf.data();
        FbRef<IResultSet> rs(
            p.stmt->openCursor(&st, tr.handle(), inMeta.get(), inBuf.data(), p.outMeta, 0));
        while (rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK) each(row);
        rs->close(&st);
        rs.forget();
    });
}

void Connection::executeDdl(const QString& sql) { executeDdl(QStringList{sql}); }

void Connection::executeDdl(const QStringList& statements) {
    // All statements share one transaction, so if one fails, none of the changes is stored.
    Transaction own(*this, TxOptions{});
    for (const QString& sql : statements) executeDdl(sql, own);
    own.commit();
}

void Connection::executeDdl(const QString& sql, Transaction& tr) {
    checkUsable();
    // Counted once now and again when tr commits. Anything noted about the schema between the two
    // is therefore out of date after the commit as well; a rollback drops the second count but not
    // the first.
    ++schemaGeneration_;
    tr.onCommit([this] { ++schemaGeneration_; });
    const QByteArray text = codec::toCp949(sql);
    fbCall(*this, [&] {
        Status st;
        // Runs directly on the attachment, without parameters and without entering the statement
        // cache.
        att_->execute(&st, tr.handle(), 0, text.constData(), unsigned(dialect_), nullptr, nullptr,
                      nullptr, nullptr);
    });
}

QStringList Connection::preparedStatements() const {
    QStringList out;
    for (const auto& [sql, prepared] : cache_) out << sql;
    return out;
}

std::vector<ColumnInfo> Connection::describe(const QString& sql) {
    // Prepares without running, so the columns are known without reading a row. The statement
    // stays cached for its first real use.
    return prepare(sql, readTransaction()).columns;
}

QString Connection::plan(const QString& sql) {
    Prepared& p = prepare(sql, readTransaction());
    return fbCall(*this, [&] {
        Status st;
        // False asks for the short form of the plan. Statements without one, such as DDL, give an
        // empty string.
        const char* text = p.stmt->getPlan(&st, false);
        return text ? QString::fromLatin1(text).trimmed() : QString();
    });
}

bool Connection::tableExists(const QString& table) {
    // The name is compared in upper case, as the engine stores unquoted names, so a table created
    // with a quoted lower-case name is not found. Views are listed in RDB$RELATIONS too and count
    // as tables here.
    return select(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                  {table.toUpper()})
               .rows.size() > 0;
}

QStringList Connection::columnNames(const QString& table) {
    // In the order of the table's definition. An unknown table gives an empty list, not an error.
    QueryResult r =
        select(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                              "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
               {table.toUpper()});
    QStringList out;
    for (const Row& row : r.rows) out << row[0].toString().trimmed();
    return out;
}

}  // namespace vimbo::db
