#pragma once
// The same prepared pages to PDF, JPEG, a printer and an Excel workbook.
#include <QString>
#include <QStringList>

#include "core/preview/renderer.h"

class QPrinter;
class QWidget;

namespace vimbo::report {

// Writes every page to a PDF file; false when the file cannot be written.
bool exportPdf(const PreparedReport& report, const QString& path);

// Writes each page as a JPEG: the first to path, the next ones to path with "_2",
// "_3" ... before the extension. Returns the files written.
QStringList exportJpeg(const PreparedReport& report, const QString& path, double dpi = 150,
                       int quality = 90);

// Prints on a set-up printer (full page, positions from the paper's corner).
bool printOn(const PreparedReport& report, QPrinter& printer);

// Prints with the printer set-up dialog (showDialog) or straight to the default
// printer. False when cancelled, when there is no printer or when printing failed.
bool printReport(const PreparedReport& report, bool showDialog, QWidget* parent);

// The text items as an Excel workbook: one sheet, the pages below one another,
// one row per line of text and one column per text position; amounts as numbers.
bool exportXlsx(const PreparedReport& report, const QString& path);

}  // namespace vimbo::report
