/*
 * Turns a report template and its data into finished pages, then paints those pages on a QPainter.
 * An Engine walks the bands of each page design: data bands loop over their rows and recurse into
 * detail bands, and printed bands add items with final text and millimetre positions to the last
 * page. Groups, sums, line numbers and page breaks share the engine's state, so the order of steps
 * in runDataBand matters. Page totals are put in after the last page exists. paintPage needs only
 * the prepared page, no dataset.
 */
#include "core/preview/renderer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <functional>

#include "core/db/dataset.h"
#include "core/displayformat.h"

namespace vimbo::report {

namespace {

// One [..] of a memo.
struct Expr {
    enum Kind { Literal, Field, Variable, Page, TotalPages, Date, Time, Line, Sum } kind = Literal;
    QString text;     // literal text, or the expression as written
    QString dataSet;  // fields and sums
    QString field;
    QString bandName;       // sums: the data band to add over
    bool perGroup = false;  // GroupLine#: a group footer counts its own group's rows
};

// Accepts Orders."Unit Price", Orders.Price and either one in angle brackets. In the quoted form
// the dot is at 6 and the text is 19 long, so the field is the 10 characters from 8 on. A false
// result can leave the outputs partly filled, so use them only on true.
bool parseFieldRef(QString s, QString* dataSet, QString* field) {
    s = s.trimmed();
    if (s.startsWith('<') && s.endsWith('>')) s = s.mid(1, s.size() - 2).trimmed();
    int dot = int(s.indexOf(QLatin1String(".\"")));
    if (dot > 0 && s.endsWith('"')) {
        *dataSet = s.left(dot).trimmed();
        *field = s.mid(dot + 2, s.size() - dot - 3);  // blanks inside the quotes count
        return !dataSet->isEmpty();
    }
    dot = int(s.indexOf('.'));
    if (dot > 0 && !s.contains(' ')) {
        *dataSet = s.left(dot);
        *field = s.mid(dot + 1);
        return !field->isEmpty();
    }
    return false;
}

// The order of the tests matters. SUM( comes before the field test, since SUM(Orders.Price) would
// otherwise read as dataset "SUM(Orders" and field "Price)". What matches nothing becomes a
// variable.
Expr parseExpr(const QString& inner) {
    Expr e;
    e.text = inner;
    const QString t = inner.trimmed();
    if (t.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
        e.kind = Expr::Page;
    else if (t.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0)
        e.kind = Expr::TotalPages;
    else if (t.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        e.kind = Expr::Date;
    else if (t.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        e.kind = Expr::Time;
    else if (t.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0)
        e.kind = Expr::Line;
    else if (t.compare(QLatin1String("GroupLine#"), Qt::CaseInsensitive) == 0) {
        e.kind = Expr::Line;
        e.perGroup = true;
    } else if (t.startsWith(QLatin1String("SUM("), Qt::CaseInsensitive) && t.endsWith(')')) {
        QString args = t.mid(4, t.size() - 5);
        // The band name, when given, follows the last comma outside the quotes.
        int quoteEnd = int(args.lastIndexOf('"'));
        // In SUM(<Q."A,B">,Band1) the search starts at the last quote, so the comma in A,B is
        // passed over and bandName becomes Band1.
        int comma = int(args.indexOf(',', quoteEnd < 0 ? 0 : quoteEnd));
        if (comma >= 0) {
            e.bandName = args.mid(comma + 1).trimmed();
            args = args.left(comma);
        }
        if (parseFieldRef(args, &e.dataSet, &e.field))
            e.kind = Expr::Sum;
        else
            e.kind = Expr::Variable;
    } else if (parseFieldRef(t, &e.dataSet, &e.field)) {
        e.kind = Expr::Field;
    } else {
        e.kind = Expr::Variable;
        e.text = t;
    }
    return e;
}

// Splits a memo into literals and bracketed expressions: "Page [Page#] of [TotalPages#]" gives
// four parts, with "Page " and " of " as literals. Empty literals are left out.
std::vector<Expr> parseText(const QString& text) {
    std::vector<Expr> out;
    int i = 0;
    const int n = int(text.size());
    QString literal;
    while (i < n) {
        if (text[i] == '[') {
            // Find the matching ']' outside quotes.
            int j = i + 1;
            bool quoted = false;
            int depth = 1;
            while (j < n) {
                QChar c = text[j];
                if (c == '"')
                    quoted = !quoted;
                else if (!quoted && c == '[')
                    ++depth;
                else if (!quoted && c == ']' && --depth == 0)
                    break;
                ++j;
            }
            if (j >= n) {  // no closing bracket: plain text
                literal += text.mid(i);
                break;
            }
            if (!literal.isEmpty()) {
                out.push_back({Expr::Literal, literal, {}, {}, {}});
                literal.clear();
            }
            out.push_back(parseExpr(text.mid(i + 1, j - i - 1)));
            i = j + 1;
            continue;
        }
        literal += text[i++];
    }
    if (!literal.isEmpty()) out.push_back({Expr::Literal, literal, {}, {}, {}});
    return out;
}

bool numericFormat(const QString& f) {
    return !f.isEmpty() && (f.contains('0') || f.contains('#')) &&
           !f.contains('y', Qt::CaseInsensitive);
}

// An invalid or null value prints as nothing. Text with a numeric format is read as a number
// first, so "1,234.5" becomes 1234.5; text that is no number prints unchanged. Without a format, a
// time of exactly 00:00:00 counts as no time and the date stands alone.
QString formatted(const QVariant& v, const QString& format) {
    if (!v.isValid() || v.isNull()) return {};
    const int t = v.metaType().id();
    if (!format.isEmpty()) {
        if (t == QMetaType::QString && numericFormat(format)) {
            bool ok = false;
            double d = v.toString().trimmed().remove(',').toDouble(&ok);
            if (ok) return fmt::formatFloat(d, format);
            return v.toString();
        }
        return fmt::formatValue(v, format);
    }
    if (t == QMetaType::QDateTime || t == QMetaType::QDate) {
        QDateTime dt = t == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return fmt::formatValue(v, QString());
}

// Used for sums: null counts as 0, and so does text that isn't a number, while "1,250" adds 1250.
double toNumber(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().trimmed().remove(',').toDouble();
    return v.toDouble();
}

// Placeholder for the page count, which isn't known while pages are still being made; run()
// replaces it at the end. The control characters keep it from matching ordinary text.
const QString kTotalPagesToken = QStringLiteral("\x01TP\x01");

// Prepares one report. It keeps references to the report and the data, so both must outlive it,
// and uses band pointers as hash keys, so the bands must stay where they are in memory. run()
// moves the result out, so an engine is good for one run.
class Engine {
  public:
    Engine(const Report& rep, const ReportData& data) : rep_(rep), data_(data) {}

    PreparedReport run();

    // Text of a memo for the current state.
    QString text(const QString& source, const QString& format, const Band* band);

  private:
    // One running sum. owner is the band whose memo shows it, target the data band whose rows add
    // to it; expr is the text as written and, together with owner, identifies the sum.
    struct Acc {
        const Band* owner;
        QString expr;
        const Band* target;
        QString dataSet, field;
        double value = 0;
    };

    QVariant fieldValue(const QString& dataSet, const QString& field, QString* displayFormat) const;
    void collectSums(const PageDesign& page);
    const Band* sumTarget(const PageDesign& page, const Band& owner, const Expr& e) const;
    void runPage(const PageDesign& page, bool first);
    void startPage(bool first);
    void endPage();
    bool fits(double h) const { return y_ + h <= limit_ + 1e-6; }
    void ensureRoom(double h);
    void printBand(const Band& b, double xOffset = 0, bool advance = true);
    void emitBand(const Band& b, double x, double y);
    void runDataBand(const Band& d);
    std::vector<int> rowsFor(const Band& d, db::Dataset* ds) const;
    void resetSums(const Band* owner);

    const Report& rep_;
    const ReportData& data_;
    PreparedReport out_;
    const PageDesign* page_ = nullptr;
    // In millimetres: y_ is where the next band goes, limit_ where the page footers begin,
    // contentTop_ the first free position below the page headers.
    double y_ = 0, limit_ = 0, contentTop_ = 0;
    // The row at which a dataset is being printed; fieldValue reads it in place of the cursor, so
    // a band can print without moving the cursor.
    QHash<const db::Dataset*, int> rowOf_;
    QHash<const Band*, int> lineNo_;
    QHash<const Band*, int> groupStart_;  // group header -> its data band's line when it opened
    std::vector<Acc> accs_;
    int col_ = 0;
};

// Tries the name mapped by fieldFor first, then the trimmed name as given. The row in rowOf_ wins;
// a dataset that isn't being walked is read at its cursor. A missing or closed dataset or an
// unknown field gives an invalid value, which prints as nothing.
QVariant Engine::fieldValue(const QString& dataSet, const QString& name,
                            QString* displayFormat) const {
    db::Dataset* ds = data_.dataset(dataSet);
    if (!ds || !ds->isOpen()) return {};
    QString field = data_.fieldFor(dataSet, name);
    int c = ds->fieldIndex(field);
    if (c < 0) {
        field = name.trimmed();
        c = ds->fieldIndex(field);
    }
    if (c < 0) return {};
    if (displayFormat) *displayFormat = ds->displayFormat(field);
    auto it = rowOf_.constFind(ds);
    if (it != rowOf_.constEnd()) return ds->valueAt(it.value(), c);
    if (ds->isEmpty() && !ds->editing()) return {};
    return ds->value(field);
}

QString Engine::text(const QString& source, const QString& format, const Band* band) {
    QString out;
    for (const Expr& e : parseText(source)) {
        switch (e.kind) {
            case Expr::Literal:
                out += e.text;
                break;
            case Expr::Field: {
                QString dsFormat;
                QVariant v = fieldValue(e.dataSet, e.field, &dsFormat);
                out += formatted(v, format.isEmpty() ? dsFormat : format);
                break;
            }
            case Expr::Variable: {
                const Variable* tv = rep_.variable(e.text);
                QVariant v = data_.variable(e.text, tv ? QVariant(tv->value) : QVariant());
                out += formatted(v, format);
                break;
            }
            case Expr::Page:
                // out_.pages already holds the page being filled, so its size is the current
                // number; without pages, as in evaluateText, the result is 1.
                out += QString::number(std::max<size_t>(1, out_.pages.size()));
                break;
            case Expr::TotalPages:
                out += kTotalPagesToken;
                break;
            case Expr::Date:
                out += format.isEmpty()
                           ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                           : fmt::formatDateTime(QDateTime::currentDateTime(), format);
                break;
            case Expr::Time:
                out += QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
                break;
            case Expr::Line: {
                // A header or footer counts the rows of its data band.
                const Band* b = band;
                const Band* groupHeader = nullptr;
                if (b && !b->isData() && page_) {
                    QString target = b->dataBand;
                    if (b->kind == BandKind::GroupFooter)
                        for (const Band& g : page_->bands)
                            if (g.name.compare(b->group, Qt::CaseInsensitive) == 0) {
                                target = g.dataBand;
                                groupHeader = &g;
                            }
                    for (const Band& other : page_->bands)
                        if (!target.isEmpty() &&
                            other.name.compare(target, Qt::CaseInsensitive) == 0)
                            b = &other;
                }
                // With five rows before a group and two in it, the group's footer prints 7 for
                // Line# and 7 - 5 = 2 for GroupLine#.
                out += QString::number(
                    (b ? lineNo_.value(b, 0) : 0) -
                    (groupHeader && e.perGroup && b != band ? groupStart_.value(groupHeader, 0) : 0));
                break;
            }
            case Expr::Sum: {
                double total = 0;
                for (const Acc& a : accs_)
                    if (a.owner == band && a.expr == e.text) total = a.value;
                out += formatted(total, format);
                break;
            }
        }
    }
    return out;
}

// Finds the data band whose rows a sum adds up. A band named in the expression decides it, and if
// no such band exists the sum stays 0. Otherwise a data band sums itself, a header or footer its
// own data band, and a group footer that of its group header. Other bands take the first data band
// over the same dataset, or failing that the first data band of the page.
const Band* Engine::sumTarget(const PageDesign& page, const Band& owner, const Expr& e) const {
    if (!e.bandName.isEmpty()) {
        for (const Band& b : page.bands)
            if (b.name.compare(e.bandName, Qt::CaseInsensitive) == 0) return &b;
        return nullptr;
    }
    auto byName = [&](const QString& n) -> const Band* {
        for (const Band& b : page.bands)
            if (!n.isEmpty() && b.name.compare(n, Qt::CaseInsensitive) == 0) return &b;
        return nullptr;
    };
    if (owner.isData()) return &owner;
    if (owner.kind == BandKind::Footer || owner.kind == BandKind::Header)
        return byName(owner.dataBand);
    if (owner.kind == BandKind::GroupFooter) {
        const Band* g = byName(owner.group);
        return g ? byName(g->dataBand) : nullptr;
    }
    for (const Band& b : page.bands)
        if (b.isData() && b.dataSet == e.dataSet) return &b;
    for (const Band& b : page.bands)
        if (b.isData()) return &b;
    return nullptr;
}

// Must run before the first row is printed, since runDataBand adds only to sums already listed.
// The same expression used twice in one band gets one entry.
void Engine::collectSums(const PageDesign& page) {
    for (const Band& b : page.bands)
        for (const ReportObject& o : b.objects) {
            if (o.kind != ObjectKind::Memo) continue;
            for (const Expr& e : parseText(o.text))
                if (e.kind == Expr::Sum) {
                    bool dup = false;
                    for (const Acc& a : accs_) dup |= a.owner == &b && a.expr == e.text;
                    if (!dup)
                        accs_.push_back({&b, e.text, sumTarget(page, b, e), e.dataSet, e.field, 0});
                }
        }
}

// Data bands keep a running total and the report summary its grand total; other bands start again
// from 0 once printed, so a group footer sums only the rows since it last printed.
void Engine::resetSums(const Band* owner) {
    if (owner->isData() || owner->kind == BandKind::ReportSummary) return;
    for (Acc& a : accs_)
        if (a.owner == owner) a.value = 0;
}

// Writes the band's visible objects to the last page with no check for room and no move of y_;
// that is left to the callers. Object positions are relative to the band, so an object at left 5
// in a band at x 10 lands at 15.
void Engine::emitBand(const Band& b, double x0, double y0) {
    PreparedPage& pg = out_.pages.back();
    for (const ReportObject& o : b.objects) {
        if (!o.visible) continue;
        PreparedItem it;
        it.kind = o.kind;
        it.name = o.name;
        it.rect = QRectF(x0 + o.left, y0 + o.top, o.width, o.height);
        it.frame = o.frame;
        it.frameWidth = o.frameWidth;
        if (o.frameColor.isValid()) it.frameColor = o.frameColor;
        it.fill = o.fill;
        switch (o.kind) {
            case ObjectKind::Memo:
                it.text = text(o.text, o.format, &b);
                it.family = o.font.family.isEmpty() ? page_->fontFamily : o.font.family;
                it.pointSize = o.font.size > 0 ? o.font.size : page_->fontSize;
                it.bold = o.font.bold;
                it.italic = o.font.italic;
                it.underline = o.font.underline;
                if (o.font.color.isValid()) it.color = o.font.color;
                it.hAlign = o.hAlign;
                it.vAlign = o.vAlign;
                it.wordWrap = o.wordWrap;
                it.gapX = o.gapX;
                it.gapY = o.gapY;
                break;
            case ObjectKind::Line:
                it.line =
                    QLineF(x0 + o.left, y0 + o.top, x0 + o.left + o.width, y0 + o.top + o.height);
                break;
            case ObjectKind::Rect:
                break;
            case ObjectKind::Picture: {
                it.keepAspect = o.keepAspect;
                if (!o.dataSet.isEmpty() && !o.dataField.isEmpty()) {
                    QVariant v = fieldValue(o.dataSet, o.dataField, nullptr);
                    if (v.metaType().id() == QMetaType::QByteArray)
                        it.image = QImage::fromData(v.toByteArray());
                } else if (!o.file.isEmpty()) {
                    const QString path = text(o.file, QString(), &b).trimmed();
                    if (!path.isEmpty() && QFileInfo(path).isFile()) it.image = QImage(path);
                }
                if (it.image.isNull() && it.frame == FrameNone) continue;
                break;
            }
        }
        pg.items.push_back(std::move(it));
    }
}

// The page is added first because emitBand writes to the last one. Footer heights are taken off
// beforehand: height 297, bottom margin 10 and footers of 12 give limit_ 275. The report title
// prints above the page headers and only when first is set, which run() does for the first design
// alone.
void Engine::startPage(bool first) {
    PreparedPage p;
    p.width = page_->width();
    p.height = page_->height();
    p.landscape = page_->landscape;
    p.paperWidth = page_->paperWidth;
    p.paperHeight = page_->paperHeight;
    out_.pages.push_back(std::move(p));
    y_ = page_->topMargin;
    double footers = 0;
    for (const Band& b : page_->bands)
        if (b.visible && b.kind == BandKind::PageFooter) footers += b.height;
    limit_ = page_->height() - page_->bottomMargin - footers;
    if (first)
        for (const Band& b : page_->bands)
            if (b.visible && b.kind == BandKind::ReportTitle) {
                emitBand(b, page_->leftMargin, y_);
                y_ += b.height;
            }
    for (const Band& b : page_->bands)
        if (b.visible && b.kind == BandKind::PageHeader) {
            emitBand(b, page_->leftMargin, y_);
            y_ += b.height;
        }
    contentTop_ = y_;
}

// Prints the page footers from limit_ down, the strip startPage kept free, so they sit at the foot
// even on a half-empty page.
void Engine::endPage() {
    double fy = limit_;
    for (const Band& b : page_->bands)
        if (b.visible && b.kind == BandKind::PageFooter) {
            emitBand(b, page_->leftMargin, fy);
            fy += b.height;
            resetSums(&b);
        }
}

// With limit_ 275 and y_ 270, a band of 8 would end at 278 and goes to a new page. Without the
// second test, a band taller than the page would leave a page without content before it.
void Engine::ensureRoom(double h) {
    if (fits(h) || y_ <= contentTop_ + 1e-6) return;  // a band taller than a page prints as it is
    endPage();
    startPage(false);
}

// advance is false for the cells of a multi-column band: they share one y_, and runDataBand checks
// the room and moves on itself. Sums are reset after the text is made, or the band would print 0.
void Engine::printBand(const Band& b, double xOffset, bool advance) {
    if (!b.visible) return;
    if (advance) ensureRoom(b.height);
    emitBand(b, page_->leftMargin + xOffset, y_);
    if (advance) y_ += b.height;
    resetSums(&b);
}

// Returns the row numbers to print, in dataset order. For a detail band the key comes from the
// master's current row, so rowOf_ must already hold that row. If the link is incomplete, or the
// master band or the key column isn't found, all rows are returned.
std::vector<int> Engine::rowsFor(const Band& d, db::Dataset* ds) const {
    std::vector<int> rows;
    if (!ds || !ds->isOpen()) return rows;
    int keyCol = -1;
    QVariant key;
    if (!d.master.isEmpty() && !d.masterKey.isEmpty() && !d.detailKey.isEmpty()) {
        const Band* m = nullptr;
        for (const Band& b : page_->bands)
            if (b.name.compare(d.master, Qt::CaseInsensitive) == 0) m = &b;
        if (m) {
            key = fieldValue(m->dataSet, d.masterKey, nullptr);
            QString f = data_.fieldFor(d.dataSet, d.detailKey);
            keyCol = ds->fieldIndex(f);
            if (keyCol < 0) keyCol = ds->fieldIndex(d.detailKey);
        }
    }
    for (int r = 0; r < ds->rowCount(); ++r) {
        if (keyCol >= 0) {
            QVariant v = ds->valueAt(r, keyCol);
            // A null key matches only a null or missing one. If either side is text, both are
            // compared trimmed, so "12 " matches the number 12.
            bool same;
            if (v.isNull() || !key.isValid() || key.isNull())
                same = v.isNull() && (!key.isValid() || key.isNull());
            else if (v.metaType().id() == QMetaType::QString ||
                     key.metaType().id() == QMetaType::QString)
                same = v.toString().trimmed() == key.toString().trimmed();
            else
                same = v.toDouble() == key.toDouble();
            if (!same) continue;
        }
        rows.push_back(r);
    }
    return rows;
}

// Prints one data band with its headers, groups, footers and, after each row, its detail bands by
// recursion. Bands are tied together by name without regard to case. With no rows nothing is
// printed, not even headers and footers.
void Engine::runDataBand(const Band& d) {
    db::Dataset* ds = data_.dataset(d.dataSet);
    const std::vector<int> rows = rowsFor(d, ds);
    if (rows.empty() || !d.visible) return;

    std::vector<const Band*> children, headers, footers, groups;
    for (const Band& b : page_->bands) {
        if (b.isData() && b.master.compare(d.name, Qt::CaseInsensitive) == 0 && &b != &d)
            children.push_back(&b);
        if (b.dataBand.compare(d.name, Qt::CaseInsensitive) == 0) {
            if (b.kind == BandKind::Header)
                headers.push_back(&b);
            else if (b.kind == BandKind::Footer)
                footers.push_back(&b);
            else if (b.kind == BandKind::GroupHeader)
                groups.push_back(&b);
        }
    }
    auto groupFooter = [&](const Band* g) -> const Band* {
        for (const Band& b : page_->bands)
            if (b.kind == BandKind::GroupFooter &&
                b.group.compare(g->name, Qt::CaseInsensitive) == 0)
                return &b;
        return nullptr;
    };
    // A detail over a dataset that follows this one as its master needs the cursor moved.
    bool moveCursor = false;
    for (const Band* c : children) {
        db::Dataset* cds = data_.dataset(c->dataSet);
        if (cds && cds->master() == ds) moveCursor = true;
    }
    // Kept for the end: an outer band may be walking the same dataset, and its row must be current
    // again when this call returns.
    const int savedRow = ds->recNo();
    const bool hadOverride = rowOf_.contains(ds);
    const int savedOverride = rowOf_.value(ds, -1);

    for (const Band* h : headers) printBand(*h);
    std::vector<QString> groupValues(groups.size());
    // Counts anew on each call, so a detail band starts at 1 for each master row.
    lineNo_[&d] = 0;
    col_ = 0;
    // Without a fixed width the printable width is shared out: 190 with 3 columns and a gap of 5
    // gives (190 - 10) / 3 = 60, and the cells start at 0, 65 and 130.
    const double colWidth =
        d.columns > 1
            ? (d.columnWidth > 0
                   ? d.columnWidth
                   : (page_->printableWidth() - d.columnGap * (d.columns - 1)) / d.columns)
            : 0;
    bool firstRow = true;
    for (int r : rows) {
        // The cursor moves first, so that a detail dataset following it holds the right rows
        // before the recursion below reads them. A dataset in edit isn't moved.
        if (moveCursor && !ds->editing()) ds->moveTo(r);
        rowOf_[ds] = r;
        // Groups: close the inner ones from the first that changed, then open them again.
        size_t changed = groups.size();
        // changed ends as the outermost group whose condition differs. With the groups customer
        // and month, a new customer gives 0 and closes both, while a new month alone gives 1.
        for (size_t g = 0; g < groups.size(); ++g) {
            QString v = text(groups[g]->condition, QString(), groups[g]);
            if (firstRow || v != groupValues[g]) {
                changed = std::min(changed, g);
            }
            groupValues[g] = v;
        }
        if (changed < groups.size()) {
            // A half-filled row of columns is finished first, or the group bands would print over
            // it.
            if (col_ > 0) {
                y_ += d.height;
                col_ = 0;
            }
            if (!firstRow) {
                // Footers print for the previous group; the row is already current,
                // so the sums are taken before this row is added.
                for (size_t g = groups.size(); g-- > changed;)
                    if (const Band* f = groupFooter(groups[g])) printBand(*f);
            }
            for (size_t g = changed; g < groups.size(); ++g) {
                groupStart_[groups[g]] = lineNo_[&d];
                printBand(*groups[g]);
            }
        }
        if (d.startNewPage && !firstRow) {
            endPage();
            startPage(false);
        }
        // Sums include the row being printed.
        for (Acc& a : accs_)
            if (a.target == &d) a.value += toNumber(fieldValue(a.dataSet, a.field, nullptr));
        lineNo_[&d] += 1;
        if (d.columns > 1) {
            // Room is checked at the first column only; a page break between the cells would tear
            // the row apart.
            if (col_ == 0) ensureRoom(d.height);
            printBand(d, col_ * (colWidth + d.columnGap), false);
            if (++col_ == d.columns) {
                y_ += d.height;
                col_ = 0;
            }
        } else {
            printBand(d);
        }
        // Comes while rowOf_ still holds this row, because rowsFor takes the master key from
        // there.
        for (const Band* c : children) runDataBand(*c);
        firstRow = false;
    }
    if (col_ > 0) {
        y_ += d.height;
        col_ = 0;
    }
    // Closes the groups still open, innermost first, since inside the loop footers print only when
    // a later row brings a change.
    for (size_t g = groups.size(); g-- > 0;)
        if (const Band* f = groupFooter(groups[g])) printBand(*f);
    for (const Band* f : footers) printBand(*f);

    if (hadOverride)
        rowOf_[ds] = savedOverride;
    else
        rowOf_.remove(ds);
    if (moveCursor && !ds->editing() && savedRow >= 0 && savedRow < ds->rowCount())
        ds->moveTo(savedRow);
}

// Sums are listed before anything prints. Only data bands without a master start here; the others
// run from their master's rows. The report summary follows the last row, and endPage then closes
// the last page.
void Engine::runPage(const PageDesign& page, bool first) {
    page_ = &page;
    collectSums(page);
    startPage(first);
    for (const Band& b : page.bands)
        if (b.isData() && b.master.isEmpty()) runDataBand(b);
    for (const Band& b : page.bands)
        if (b.kind == BandKind::ReportSummary) printBand(b);
    endPage();
}

PreparedReport Engine::run() {
    out_.name = rep_.name;
    bool first = true;
    for (const PageDesign& p : rep_.pages) {
        runPage(p, first);
        first = false;
    }
    const QString total = QString::number(out_.pages.size());
    for (PreparedPage& p : out_.pages)
        for (PreparedItem& it : p.items) it.text.replace(kTotalPagesToken, total);
    return std::move(out_);
}

}  // namespace

PreparedReport prepareReport(const Report& report, const ReportData& data) {
    Engine e(report, data);
    PreparedReport r = e.run();
    r.unanswered = unansweredNames(report, data);
    return r;
}

// Evaluates a text with no band and no page: fields come from the cursor rows, Page# and
// TotalPages# give 1, and line numbers and sums count as 0.
QString evaluateText(const QString& text, const QString& format, const Report& report,
                     const ReportData& data) {
    Engine e(report, data);
    return e.text(text, format, nullptr).replace(kTotalPagesToken, QStringLiteral("1"));
}

namespace {

bool fieldAnswered(const ReportData& data, const QString& dataSet, const QString& name) {
    const db::Dataset* ds = data.dataset(dataSet);
    if (!ds) return false;
    return ds->fieldIndex(data.fieldFor(dataSet, name)) >= 0 || ds->fieldIndex(name.trimmed()) >= 0;
}

}  // namespace

// Walks the template without printing it and lists, once each, the datasets, fields and variables
// the data has no answer for. Texts go through parseText just as in printing, so both see the same
// expressions.
QStringList unansweredNames(const Report& rep, const ReportData& data) {
    QStringList out;
    auto add = [&](const QString& s) {
        if (!out.contains(s)) out << s;
    };
    auto field = [&](const QString& dataSet, const QString& name) {
        if (!fieldAnswered(data, dataSet, name))
            add(dataSet + QStringLiteral(".\"") + name + QLatin1Char('"'));
    };
    auto text = [&](const QString& source) {
        for (const Expr& e : parseText(source)) {
            if (e.kind == Expr::Field || e.kind == Expr::Sum) {
                field(e.dataSet, e.field);
            } else if (e.kind == Expr::Variable) {
                const Variable* tv = rep.variable(e.text);
                bool known = false;
                data.variable(e.text, tv ? QVariant(tv->value) : QVariant(), &known);
                if (!known) add(e.text);
            }
        }
    };
    for (const PageDesign& page : rep.pages)
        for (const Band& b : page.bands) {
            if (b.isData()) {
                if (!data.dataset(b.dataSet)) add(QStringLiteral("DataSet ") + b.dataSet);
                if (!b.detailKey.isEmpty()) field(b.dataSet, b.detailKey);
                for (const Band& m : page.bands)
                    if (!b.master.isEmpty() && m.name.compare(b.master, Qt::CaseInsensitive) == 0 &&
                        !b.masterKey.isEmpty())
                        field(m.dataSet, b.masterKey);
            }
            if (!b.condition.isEmpty()) text(b.condition);
            for (const ReportObject& o : b.objects) {
                if (o.kind == ObjectKind::Memo) text(o.text);
                if (o.kind != ObjectKind::Picture) continue;
                if (!o.dataSet.isEmpty() && !o.dataField.isEmpty())
                    field(o.dataSet, o.dataField);
                else if (!o.file.isEmpty())
                    text(o.file);
            }
        }
    return out;
}

// The wanted family comes first and the Korean fonts stand behind it for missing glyphs; a family
// already in the list isn't added twice.
QStringList fontFamilies(const QString& family) {
    QStringList f;
    if (!family.isEmpty()) f << family;
    for (const char* k : {"NanumGothic", "NanumBarunGothic", "Noto Sans CJK KR", "UnDotum"})
        if (!f.contains(QLatin1String(k))) f << QString::fromLatin1(k);
    return f;
}

// Text as drawText lays it out, but without the glyphs of blanks: their
// advance still places the next word. Some Hangul fonts map the blank's glyph
// back to a control character, so a PDF's text layer would read U+0001 for
// every blank; without the glyph a reader takes the gap for a blank.
void drawTextWithoutBlankGlyphs(QPainter& p, const QRectF& rect, int flags, const QString& text) {
    QString t = text;
    // CR LF is replaced first, or it would become two line breaks. QTextLayout breaks at the line
    // separator, not at a plain newline.
    t.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextOption option(Qt::Alignment(flags & Qt::AlignHorizontal_Mask));
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap : QTextOption::NoWrap);
    QTextLayout layout(t, p.font(), p.device());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    qreal top = rect.top();
    // Text 12 high in a box 20 high moves down by 4 when centred and by 8 at the bottom. Taller
    // text gives a negative shift and sticks out above the box, where paintPage's clip cuts it.
    if (flags & Qt::AlignVCenter) top += (rect.height() - height) / 2;
    if (flags & Qt::AlignBottom) top += rect.height() - height;
    const QPointF origin(rect.left(), top);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        for (const QGlyphRun& run : line.glyphRuns()) {
            // Glyph numbers belong to one font, and fallback can give each run another, so the
            // blanks are looked up per run.
            QList<quint32> blanks = run.rawFont().glyphIndexesForString(
                QStringLiteral(" \u00a0\u3000") + QChar::LineSeparator);
            blanks.removeAll(0);  // a missing glyph still shows as its box
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            QList<quint32> keptGlyphs;
            QList<QPointF> keptPositions;
            for (qsizetype g = 0; g < glyphs.size(); ++g) {
                if (blanks.contains(glyphs[g])) continue;
                keptGlyphs << glyphs[g];
                keptPositions << positions[g];
            }
            if (keptGlyphs.isEmpty()) continue;
            QGlyphRun kept = run;
            kept.setGlyphIndexes(keptGlyphs);
            kept.setPositions(keptPositions);
            p.drawGlyphRun(origin, kept);
        }
    }
}

// Paints the items in page order, each with its fill or image first, then text, then frame, so the
// frame isn't covered by its own fill. Positions are scaled from millimetres by dpi / 25.4: at 96
// dpi, 210 mm becomes about 794 pixels.
void paintPage(QPainter& p, const PreparedPage& page, double dpi) {
    const double k = dpi / 25.4;  // pixels per mm
    auto px = [k](const QRectF& r) {
        return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
    };
    // Qt turns points into pixels by the device's resolution, while dpi is the scale asked for.
    // Ten points at dpi 192 on a 96-dpi device are therefore set as 20.
    const double deviceDpi = p.device() ? p.device()->logicalDpiY() : dpi;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem& it : page.items) {
        const QRectF r = px(it.rect);
        QPen pen(it.frameColor);
        pen.setWidthF(std::max(0.5, it.frameWidth * k));
        pen.setCapStyle(Qt::FlatCap);
        switch (it.kind) {
            case ObjectKind::Line:
                p.setPen(pen);
                p.drawLine(QLineF(it.line.p1() * k, it.line.p2() * k));
                continue;
            case ObjectKind::Picture:
                if (!it.image.isNull()) {
                    QRectF target = r;
                    if (it.keepAspect) {
                        // A 200 x 100 image in a 50 x 50 box is drawn 50 x 25, centred, with 12.5
                        // free above and below.
                        QSizeF s = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                        target = QRectF(r.center().x() - s.width() / 2,
                                        r.center().y() - s.height() / 2, s.width(), s.height());
                    }
                    p.drawImage(target, it.image);
                }
                break;
            default:
                if (it.fill.isValid()) p.fillRect(r, it.fill);
                break;
        }
        if (it.kind == ObjectKind::Memo && !it.text.isEmpty()) {
            QFont f;
            f.setFamilies(fontFamilies(it.family));
            // Points are taken at the device's own resolution.
            f.setPointSizeF(std::max(1.0, it.pointSize * dpi / deviceDpi));
            f.setBold(it.bold);
            f.setItalic(it.italic);
            f.setUnderline(it.underline);
            f.setStyleStrategy(QFont::PreferAntialias);
            p.setFont(f);
            p.setPen(it.color);
            int flags = 0;
            flags |= it.hAlign == HAlign::Center  ? Qt::AlignHCenter
                     : it.hAlign == HAlign::Right ? Qt::AlignRight
                                                  : Qt::AlignLeft;
            flags |= it.vAlign == VAlign::Center   ? Qt::AlignVCenter
                     : it.vAlign == VAlign::Bottom ? Qt::AlignBottom
                                                   : Qt::AlignTop;
            if (it.wordWrap) flags |= Qt::TextWordWrap;
            const QRectF inner = r.adjusted(it.gapX * k, it.gapY * k, -it.gapX * k, -it.gapY * k);
            // Limits the clip to the text; left in place it would cut the outer half of the
            // frame's pen and hide later items.
            p.save();
            p.setClipRect(r);
            // Underlines run through the blanks, so they keep their glyphs.
            if (it.underline)
                p.drawText(inner, flags, it.text);
            else
                drawTextWithoutBlankGlyphs(p, inner, flags, it.text);
            p.restore();
        }
        if (it.frame != FrameNone) {
            p.setPen(pen);
            // One rectangle joins the four corners; separate lines with flat caps would leave
            // notches there.
            if (it.frame == FrameAll) {
                p.drawRect(r);
            } else {
                if (it.frame & FrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
                if (it.frame & FrameTop) p.drawLine(r.topLeft(), r.topRight());
                if (it.frame & FrameRight) p.drawLine(r.topRight(), r.bottomRight());
                if (it.frame & FrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
            }
        }
    }
    p.restore();
}

QImage renderPageImage(const PreparedPage& page, double dpi) {
    const double k = dpi / 25.4;
    QImage img(QSize(int(std::lround(page.width * k)), int(std::lround(page.height * k))),
               QImage::Format_RGB32);
    // Must be set before painting, because paintPage reads the device's resolution to size the
    // fonts. 96 dpi is stored as 3780 dots per metre.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, dpi);
    p.end();
    return img;
}

}  // namespace vimbo::report
