/*
 * Sends prepared pages to PDF, JPEG, a printer or a worksheet. The first three draw through
 * paintPage() or renderPageImage() at a given resolution, while the worksheet is built from the
 * positions and texts of the memo items. printReport() settles the printer and the page range and
 * hands over to printOn(). Print failures are shown by PrintFailureNote::showFailure(), which adds
 * the text of the innermost living note; the export functions report by return value alone.
 */
#include "core/preview/output.h"

#include <xlsxwriter.h>

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <cmath>
#include <map>
#include <set>

#include "core/messages.h"

namespace vimbo::report {

namespace {

// QPageLayout swaps the sides itself for landscape, so the size goes in unrotated: 210 x 297 with
// landscape gives a page 297 wide. Zero margins put the origin at the paper's corner.
QPageLayout layoutFor(const PreparedPage& page) {
    QPageSize size(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Millimeter, QString(),
                   QPageSize::FuzzyMatch);
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

bool exportPdf(const PreparedReport& report, const QString& path) {
    if (report.pages.empty()) return false;
    QPdfWriter writer(path);
    if (!writer.setPageLayout(layoutFor(report.pages.front()))) return false;
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Vimbo"));
    writer.setTitle(report.name);
    QPainter p;
    if (!p.begin(&writer)) return false;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // A new layout takes effect with the next page, so it must be set before newPage() and
            // with no painting in between.
            writer.setPageLayout(layoutFor(report.pages[i]));
            writer.newPage();
        }
        paintPage(p, report.pages[i], writer.resolution());
    }
    return p.end();
}

// Stops at the first page that cannot be saved, so a list shorter than the page count tells the
// caller of a failure. For "a.b.jpg" the second page goes to "a.b_2.jpg", as just the last suffix
// is split off.
QStringList exportJpeg(const PreparedReport& report, const QString& path, double dpi, int quality) {
    QStringList files;
    const QFileInfo fi(path);
    for (size_t i = 0; i < report.pages.size(); ++i) {
        QString file = i == 0 ? path
                              : fi.path() + '/' + fi.completeBaseName() +
                                    QStringLiteral("_%1.").arg(i + 1) + fi.suffix();
        if (!renderPageImage(report.pages[i], dpi).save(file, "JPG", quality)) break;
        files << file;
    }
    return files;
}

bool printOn(const PreparedReport& report, QPrinter& printer) {
    if (report.pages.empty()) return false;
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(report.pages.front()));
    QPainter p;
    if (!p.begin(&printer)) return false;
    // Page numbers count from 1, and 0 means that no range is set: with 0 and 0 a report of five
    // pages prints 1 to 5. An end past the last page is cut off by the loop.
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? printer.toPage() : int(report.pages.size());
    bool first = true;
    for (int i = from; i <= to && i <= int(report.pages.size()); ++i) {
        if (!first) {
            printer.setPageLayout(layoutFor(report.pages[size_t(i - 1)]));
            if (!printer.newPage()) return false;
        }
        first = false;
        paintPage(p, report.pages[size_t(i - 1)], printer.resolution());
    }
    return p.end();
}

bool printReport(const PreparedReport& report, bool showDialog, QWidget* parent) {
    if (report.pages.empty()) return false;
    QPrinter printer(QPrinter::HighResolution);
    if (showDialog) {
        printer.setFromTo(1, int(report.pages.size()));
        QPrintDialog dlg(&printer, parent);
        dlg.setMinMax(1, int(report.pages.size()));
        if (dlg.exec() != QDialog::Accepted) return false;
        // The range was preset for the dialog; unless the user chose a page range, 0 and 0 make
        // printOn() print all pages.
        if (dlg.printRange() != QAbstractPrintDialog::PageRange) printer.setFromTo(0, 0);
    } else if (!printerReady()) {
        // printerReady() has already shown its box, so no second one follows.
        return false;
    }
    if (!printOn(report, printer)) {
        PrintFailureNote::showFailure(QStringLiteral("[ 인쇄 실패 ] 프린터로 보내지 못했습니다."),
                                      true);
        return false;
    }
    return true;
}

namespace {
// The innermost living note, or null; outer_ links each note to the one around it.
PrintFailureNote* currentNote = nullptr;
}  // namespace

PrintFailureNote::PrintFailureNote(QString text) : text_(std::move(text)), outer_(currentNote) {
    currentNote = this;
}

// Notes must end in the reverse order of their creation, as local variables do, or this pointer
// could be left on a destroyed note.
PrintFailureNote::~PrintFailureNote() { currentNote = outer_; }

// Just the innermost note adds its text and counts as shown; the notes around it stay unmarked.
void PrintFailureNote::showFailure(const QString& text, bool warning) {
    QString shown = text;
    if (currentNote) {
        shown += QStringLiteral("\r\r") + currentNote->text_;
        currentNote->shown_ = true;
    }
    ui::showMessage(shown, warning ? ui::Icon::Warning : ui::Icon::Information);
}

// Returns the stored function by reference, so an assignment replaces the check for later calls in
// the whole program.
std::function<bool()>& defaultPrinterCheck() {
    static std::function<bool()> check = [] { return !QPrinterInfo::defaultPrinter().isNull(); };
    return check;
}

bool printerReady() {
    if (defaultPrinterCheck()()) return true;
    PrintFailureNote::showFailure(
        QStringLiteral("[ 프린터 없음 ] 기본 프린터가 설정되어 있지 않아 인쇄할 수 없습니다."),
        false);
    return false;
}

bool exportXlsx(const PreparedReport& report, const QString& path) {
    // Columns are the distinct left edges of text over the whole report, rows the
    // distinct top edges of each page (to 0.5 mm).
    auto key = [](double mm) { return int(std::lround(mm * 2)); };
    std::set<int> lefts;
    for (const PreparedPage& p : report.pages)
        for (const PreparedItem& it : p.items)
            if (it.kind == ObjectKind::Memo && !it.text.trimmed().isEmpty())
                lefts.insert(key(it.rect.left()));
    std::map<int, lxw_col_t> colOf;
    // The set is sorted, so columns run from left to right. The size is read before the insertion,
    // which numbers them from 0. Edges of 9.8 and 10.2 mm both have key 20 and share a column.
    for (int l : lefts) colOf.emplace(l, lxw_col_t(colOf.size()));

    const QByteArray file = path.toUtf8();
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0");
    lxw_format* decimal = workbook_add_format(wb);
    format_set_num_format(decimal, "#,##0.##");
    static const QRegularExpression number(
        QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*(\\.[0-9]+)?$|^-?[0-9]+(\\.[0-9]+)?$"));

    lxw_row_t base = 0;
    for (const PreparedPage& p : report.pages) {
        std::map<int, std::vector<const PreparedItem*>> rows;
        // Must be the same filter as in the first pass; an item whose left edge was not collected
        // there would land in column 0.
        for (const PreparedItem& it : p.items)
            if (it.kind == ObjectKind::Memo && !it.text.trimmed().isEmpty())
                rows[key(it.rect.top())].push_back(&it);
        lxw_row_t r = base;
        for (const auto& [top, items] : rows) {
            Q_UNUSED(top);
            for (const PreparedItem* it : items) {
                lxw_col_t c = colOf[key(it->rect.left())];
                const QString t = it->text.trimmed();
                // Digits with a leading zero stay text, so "007" keeps its zeros, while "0" and
                // "0.5" become numbers. "1,234.5" is written as 1234.5 with the decimal format.
                if (number.match(t).hasMatch() &&
                    !(t.size() > 1 && t.startsWith('0') && !t.startsWith(QLatin1String("0.")))) {
                    QString plain = t;
                    plain.remove(',');
                    worksheet_write_number(ws, r, c, plain.toDouble(),
                                           t.contains('.') ? decimal : money);
                } else {
                    worksheet_write_string(ws, r, c, t.toUtf8().constData(), nullptr);
                }
            }
            ++r;
        }
        // Leaves an empty row between pages: three rows from 0 end with r at 3, and the next page
        // starts at 4.
        base = r + 1;
    }
    // The file is written here and the workbook freed, so a path that cannot be written shows up
    // in this result.
    return workbook_close(wb) == LXW_NO_ERROR;
}

}  // namespace vimbo::report
