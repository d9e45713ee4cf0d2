#pragma once
// Reading a printout back as a reader does: the figure a label shows, amounts
// written in Korean words, the text of the PDF.
#include <QString>
#include <QStringList>
#include <vector>

#include "core/preview/renderer.h"

namespace vimbo::test {

// The text without blanks: PDF text and prepared items space Hangul unevenly.
QString squeezed(QString text);

// Every item's text, one a line, page after page.
QString preparedText(const report::PreparedReport& r);

// The figures a label shows on the pages: the number right after the label in
// the same item ("합계금액:  282,975 원", "전미수금: 12,000  수금액: ..."), or,
// where the label ends its item, the number of the nearest item to its right on
// the same line ("세  액" | "25,725"). Blanks in the label do not count; an
// occurrence with no figure (a column heading) gives nothing.
std::vector<double> figuresBy(const report::PreparedReport& r, const QString& label);

// A whole amount written in Korean number words ("이십팔만이천구백칠십오"), or -1.
qint64 wordsValue(const QString& words);

// One amount in words on a page and the figures on its line: in its own item
// or in the items beside it.
struct WordsOnLine {
    QString item;  // the words' item as printed
    qint64 words = -1;
    std::vector<double> figures;
};
std::vector<WordsOnLine> amountsInWords(const report::PreparedReport& r);

// Writes the pages to pdfPath and gives back their text layer, lines as laid
// out (pdftotext -layout);
// empty when either step fails.
QString pdfText(const report::PreparedReport& r, const QString& pdfPath);

// "282,975": whole won with thousands separators.
QString won(double amount);

}  // namespace vimbo::test
