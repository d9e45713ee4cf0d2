#pragma once
// Small text helpers of the entry and import windows.
#include <QString>

namespace vimbo::ui {

// The ASCII digits of a text, in their order ("123-45-67890" gives "1234567890").
QString Only_Digits(const QString& text);

// Whether the trimmed text reads as a floating-point number. Thousands
// separators are not accepted; the empty text is not a number.
bool Is_Number(const QString& text);

// Part n (from 1) of text split at delimiter; parts may be empty and a missing
// part is the empty text. "A B  C" split at ' ' gives "A", "B", "", "C", "".
QString Split_Part(const QString& text, int n, QChar delimiter);

// Whether a typed text can go to the database. A character without a cp949
// form (an emoji, Hanja outside the code page) shows the codec's message
// naming the field, and the caller searches or saves nothing.
bool acceptsText(const QString& text, const QString& field);

}  // namespace vimbo::ui
