#pragma once
// The same prepared pages to PDF, JPEG, a printer and an Excel workbook.
#include <QString>
#include <QStringList>
#include <functional>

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

// Whether a default printer is set up, as a print without the dialog needs;
// tests put their own here.
std::function<bool()>& defaultPrinterCheck();
// True when a default printer is set up; otherwise shows the one box that
// says so and gives false.
bool printerReady();

// While one lives, the box of a print that failed (no default printer, the
// printer refused the pages) ends with its text: one box tells the failure
// and what the caller did or left undone because of it.
class PrintFailureNote {
  public:
    explicit PrintFailureNote(QString text);
    ~PrintFailureNote();
    PrintFailureNote(const PrintFailureNote&) = delete;
    PrintFailureNote& operator=(const PrintFailureNote&) = delete;
    // Whether a box has carried the text.
    bool shown() const { return shown_; }
    // The box of a failed print, with the text of the note that lives, if any.
    static void showFailure(const QString& text, bool warning);

  private:
    QString text_;
    bool shown_ = false;
    PrintFailureNote* outer_ = nullptr;
};

// The text items as an Excel workbook: one sheet, the pages below one another,
// one row per line of text and one column per text position; amounts as numbers.
bool exportXlsx(const PreparedReport& report, const QString& path);

}  // namespace vimbo::report
