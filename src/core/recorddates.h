#pragma once
// A date a record is written with lies within ten years of the working date,
// either way: a slipped digit in the year, or a period searched by ("everything
// since 2015"), never dates a slip or an invoice a decade away.
#include <QDate>

namespace vimbo {

inline constexpr int kRecordDateYears = 10;

inline bool withinRecordYears(const QDate& date, const QDate& working) {
    return date.isValid() && working.isValid() && date >= working.addYears(-kRecordDateYears) &&
           date <= working.addYears(kRecordDateYears);
}

}  // namespace vimbo
