#pragma once
// How refusals name what the windows show: a record as its window shows it
// (a slip by the number its editor shows, a row without a number by its date,
// kind and amount, a customer, product or account by its name) and each item
// by its caption. Windows whose form captions an item otherwise give their
// own captions (db::Dataset::Captions); these are the captions most windows
// share.
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/sinceread.h"

namespace vimbo {

// The caption windows give a column of a table (empty when none): the
// window in front's own (WindowCaptions) first.
QString itemTitle(const QString& table, const QString& column);

// The captions of a window the clerk works in, over those windows share,
// for as long as this object lives (a window makes one while it shows): a
// refusal made meanwhile, by whichever routine, names the window's items as
// its labels read at that moment. The innermost window's come first.
class WindowCaptions {
  public:
    struct Item {
        QString table, column;
        std::function<QString()> caption;  // empty text: the shared title
    };
    explicit WindowCaptions(std::vector<Item> items);
    ~WindowCaptions();
    WindowCaptions(const WindowCaptions&) = delete;
    WindowCaptions& operator=(const WindowCaptions&) = delete;
    std::optional<QString> captionOf(const QString& table, const QString& column) const;

  private:
    std::vector<Item> items_;
};

// A slip as its windows show it: "전표 240510-2" by the number its editor
// shows; without one by its date, kind and amount, "2024-05-10 수금 30,000원".
QString shownSlip(const db::ValueOf& value);
// A slip's line as the slip's editor shows it: the slip as shownSlip names
// it, then the line's "No" and name as the line grid shows them,
// "전표 240510-2의 No 1 세부자료(볼펜)".
QString shownSlipLine(const QString& slip, const db::ValueOf& line);
// A cash-book row as its list shows it (no number): "2024-05-10 지출 30,000원".
QString shownMoneyEntry(const db::ValueOf& value);
// A record of table as its windows show it; empty where they show no name.
QString shownRecord(const QString& table, const db::ValueOf& value);

// A record and its items as the windows show them, from its values as read.
db::ShownAs shownAs(const QString& table, const db::ValueOf& asRead);
// The same for a routine that holds only some values the window read: the
// others are taken from the row as stored, read inside tr when a refusal
// names it (nothing when the row is gone).
db::ShownAs storedShownAs(db::Connection& conn, db::Transaction& tr, const QString& table,
                          const QString& keyColumn, const QVariant& key,
                          const db::ColumnsAsRead& asRead);

// Makes these the data layer's naming of records (db::setRecordNaming).
void installRecordNaming();

}  // namespace vimbo
