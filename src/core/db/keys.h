#pragma once
// Row keys from the counter table MAX_TABLE_DB and the server's clock.
#include <QDateTime>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "core/error.h"

namespace vimbo::db {
class Connection;
}

namespace vimbo {

// The next key of a counter ("PANMAETOP", "GOGAEK", ...), taken by
// compare-and-increment in a short transaction of its own, committed before
// the caller's row is posted.
//
// When no key can be had (the counter kept moving, a statement failed) the
// server message is shown, the key-failure handler runs and KeyAllocationError
// is thrown: the caller abandons its insert. A counter that is missing or holds
// 0 shows the data-error message, runs the broken-counter handler (the program
// ends there) and throws BrokenCounterError.
int New_Table_Key(db::Connection& conn, const QString& counter);

// A block of n consecutive keys of a counter in one compare-and-increment,
// committed at once like New_Table_Key: returns the first; the block is
// first .. first + n - 1. Failures as for New_Table_Key; n below 1 throws
// std::invalid_argument.
int New_Table_Keys(db::Connection& conn, const QString& counter, int n);

// Blocks of several counters in one compare-and-increment transaction, one
// commit for all: blocks[i].second keys of counter blocks[i].first; returns the
// first key of each block, in the order asked. Counters are moved in name
// order, so two PCs asking for the same counters never wait on each other in
// a circle. Failures as for New_Table_Key.
std::vector<int> New_Table_Key_Blocks(db::Connection& conn,
                                      const std::vector<std::pair<QString, int>>& blocks);

// Keys drawn ahead for a batch of saves (a slip copied line by line, an
// import), every counter's block in one compare-and-increment commit. While it
// lives, New_Table_Key, New_Table_Keys and New_Table_Key_Blocks on the same
// connection hand out its keys without a commit of their own, and draw as
// usual what it no longer holds; what it still holds at its end is a gap.
// A reserve made while another is in force on the connection stands in for
// it until it ends.
class KeyReserve {
  public:
    KeyReserve(db::Connection& conn, const std::vector<std::pair<QString, int>>& blocks);
    ~KeyReserve();
    KeyReserve(const KeyReserve&) = delete;
    KeyReserve& operator=(const KeyReserve&) = delete;

    // n consecutive keys of counter, the first returned; 0 when it holds fewer.
    int take(const QString& counter, int n);
    // How many keys of counter it still holds.
    int left(const QString& counter) const;
    // The reserve in force on conn, or nullptr.
    static KeyReserve* active(const db::Connection& conn);

  private:
    const db::Connection& conn_;
    std::vector<std::pair<QString, std::pair<int, int>>> blocks_;  // counter -> next, end
};

// Moves a counter up to at least atLeast (never down), by compare-and-increment
// committed at once, so that keys drawn later lie above keys written as they
// stand (imports keep their source keys). Failures as for New_Table_Key.
void raiseCounter(db::Connection& conn, const QString& counter, int atLeast);

// The database server's timestamp; never the PC clock.
QDateTime Server_Now(db::Connection& conn);

// The user was shown the message already when one of these is thrown.
class KeyAllocationError : public Error {
  public:
    explicit KeyAllocationError(const QString& counter)
        : Error("no key could be allocated",
                QStringLiteral("자료(Data)서버 연결를 다시한번 확인하시기바랍니다.")),
          counter_(counter) {}
    const QString& counter() const { return counter_; }

  private:
    QString counter_;
};

class BrokenCounterError : public Error {
  public:
    explicit BrokenCounterError(const QString& counter)
        : Error("key counter missing or broken",
                QStringLiteral("[자료(Data)오류] 자료파일에 문제가 있습니다.\r\r"
                               "프로그램 고객지원센터로 전화 주시기 바랍니다.")),
          counter_(counter) {}
    const QString& counter() const { return counter_; }

  private:
    QString counter_;
};

// The program's reactions, installed by the application: after a failed
// allocation every window but the main window closes; after a broken counter
// the main window's caption becomes "Morvane" and the program ends.
void setKeyFailureHandler(std::function<void(const QString& counter)> handler);
void setBrokenCounterHandler(std::function<void(const QString& counter)> handler);

}  // namespace vimbo
