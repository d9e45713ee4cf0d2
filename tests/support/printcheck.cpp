/*
 * Reads a prepared report back as text and numbers, so that a test can compare what stands on
 * paper. figuresBy and amountsInWords walk the text items page by page and pair a label or an
 * amount in words with the figures beside it, going by the items' rectangles. Matched digits pass
 * through number(), Korean number words through wordsValue(). pdfText takes another road: it
 * exports the pages and has pdftotext read the file.
 */
#include "support/printcheck.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "core/preview/output.h"

namespace vimbo::test {

namespace {

using report::PreparedItem;
using report::PreparedPage;

// A figure at the start of a text: an optional colon and currency sign, then
// the number with its separators.
const QRegularExpression kLeadingFigure(QStringLiteral("^[:：]?[₩￦]?(-?\\d[\\d,]*(?:\\.\\d+)?)"));
const QRegularExpression kAnyFigure(QStringLiteral("-?\\d[\\d,]*(?:\\.\\d+)?"));
// The capture leaves out the closing 원정, since wordsValue answers -1 for a letter that is no
// number word.
const QRegularExpression kWords(QStringLiteral("([일이삼사오육칠팔구십백천만억조]+)\\s*원정"));

double number(const QString& digits) {
    QString d = digits;
    return d.remove(QLatin1Char(',')).toDouble();
}

bool textItem(const PreparedItem& it) {
    return it.kind == report::ObjectKind::Memo && !it.text.trimmed().isEmpty();
}

// Two items on one printed line: each one's middle lies within the other.
bool sameLine(const PreparedItem& a, const PreparedItem& b) {
    // Both ways, so that a tall box does not join the lines it spans: one from 0 to 100 holds the
    // middle of one from 10 to 20, but its own middle, 50, lies outside that one.
    const double ca = a.rect.center().y(), cb = b.rect.center().y();
    return ca >= b.rect.top() && ca <= b.rect.bottom() && cb >= a.rect.top() &&
           cb <= a.rect.bottom();
}

// The nearest item to the right of it on its line (any text, even none).
const PreparedItem* rightOf(const PreparedPage& page, const PreparedItem& it) {
    const PreparedItem* best = nullptr;
    for (const PreparedItem& o : page.items) {
        // Empty memos stay candidates: an empty box beside a label then ends the search, and no
        // figure is borrowed from a column further on.
        if (&o == &it || o.kind != report::ObjectKind::Memo || !sameLine(o, it)) continue;
        // Neighbours may overlap by half a unit: beside a right edge at 100, an item starting at
        // 99.5 still counts.
        if (o.rect.left() < it.rect.right() - 0.5) continue;
        if (!best || o.rect.left() < best->rect.left()) best = &o;
    }
    return best;
}

}  // namespace

QString squeezed(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

QString preparedText(const report::PreparedReport& r) {
    QStringList out;
    for (const PreparedPage& p : r.pages)
        for (const PreparedItem& it : p.items)
            if (textItem(it)) out << it.text;
    return out.join(QLatin1Char('\n'));
}

std::vector<double> figuresBy(const report::PreparedReport& r, const QString& label) {
    const QString l = squeezed(label);
    std::vector<double> out;
    for (const PreparedPage& page : r.pages)
        for (const PreparedItem& it : page.items) {
            if (!textItem(it)) continue;
            const QString s = squeezed(it.text);
            // The label is found inside longer words too: "금액" also hits "합계금액:282,975" and gives
            // 282975.
            for (qsizetype at = s.indexOf(l); at >= 0; at = s.indexOf(l, at + 1)) {
                const QString rest = s.mid(at + l.size());
                QString figure;
                if (!rest.isEmpty()) {
                    // Once text follows the label in its own item, only that text is tried, never
                    // the neighbour.
                    const QRegularExpressionMatch m = kLeadingFigure.match(rest);
                    if (m.hasMatch()) figure = m.captured(1);
                } else if (const PreparedItem* next = rightOf(page, it)) {
                    const QString n = squeezed(next->text);
                    const QRegularExpressionMatch m = kLeadingFigure.match(n);
                    // A neighbour holding an amount in words is not the label's figure, even where
                    // it starts with digits.
                    if (m.hasMatch() && !n.contains(QStringLiteral("원정"))) figure = m.captured(1);
                }
                if (!figure.isEmpty()) out.push_back(number(figure));
            }
        }
    return out;
}

// Digits wait in digit, places below 만 add up in group, and a group word moves group into total.
// "이십팔만이천구백칠십오": 20 + 8 = 28, times 10,000 is 280,000; then 2,000 + 900 + 70 + 5 gives 282,975.
qint64 wordsValue(const QString& words) {
    static const QString kDigits = QStringLiteral("일이삼사오육칠팔구");
    static const QString kPlaces = QStringLiteral("십백천");
    static const QString kGroups = QStringLiteral("만억조");
    if (words.isEmpty()) return -1;
    qint64 total = 0, group = 0;
    int digit = -1;
    for (const QChar c : words) {
        if (const qsizetype d = kDigits.indexOf(c); d >= 0) {
            if (digit >= 0) return -1;  // two digits in a row: not a number
            digit = int(d) + 1;
        } else if (const qsizetype p = kPlaces.indexOf(c); p >= 0) {
            // A place without a digit before it counts once: "십오" is 10 + 5.
            group += (digit < 0 ? 1 : digit) * qint64(std::pow(10, p + 1));
            digit = -1;
        } else if (const qsizetype g = kGroups.indexOf(c); g >= 0) {
            group += std::max(digit, 0);
            total += group * qint64(std::pow(10000, g + 1));
            group = 0;
            digit = -1;
        } else {
            return -1;
        }
    }
    return total + group + std::max(digit, 0);
}

std::vector<WordsOnLine> amountsInWords(const report::PreparedReport& r) {
    std::vector<WordsOnLine> out;
    for (const PreparedPage& page : r.pages)
        for (const PreparedItem& it : page.items) {
            if (!textItem(it)) continue;
            auto words = kWords.globalMatch(it.text);
            while (words.hasNext()) {
                const QRegularExpressionMatch m = words.next();
                WordsOnLine w;
                w.item = it.text;
                w.words = wordsValue(m.captured(1));
                QString rest = it.text;
                rest.remove(m.capturedStart(), m.capturedLength());
                // Takes dates and counts as well as amounts, so the wanted amount is one among
                // these figures, at no fixed position.
                for (auto f = kAnyFigure.globalMatch(rest); f.hasNext();)
                    w.figures.push_back(number(f.next().captured()));
                // Items with words of their own are left out: their figures belong to their own
                // entry.
                for (const PreparedItem& o : page.items)
                    if (&o != &it && textItem(o) && sameLine(o, it) &&
                        !kWords.match(o.text).hasMatch())
                        for (auto f = kAnyFigure.globalMatch(o.text); f.hasNext();)
                            w.figures.push_back(number(f.next().captured()));
                out.push_back(std::move(w));
            }
        }
    return out;
}

QString pdfText(const report::PreparedReport& r, const QString& pdfPath) {
    if (!report::exportPdf(r, pdfPath)) return {};
    QProcess p;
    // The closing "-" sends the text to standard output, which alone is read below, so messages on
    // the error channel stay out of it.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString won(double amount) {
    // The fixed locale gives commas whatever the machine's settings; halves round away from zero,
    // so 1234.5 becomes "1,235".
    return QLocale(QLocale::English).toString(qint64(std::llround(amount)));
}

}  // namespace vimbo::test
