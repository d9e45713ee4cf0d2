#pragma once
// The calling contract of every print: load the template, then either the
// designer (when the caller's "인쇄편집" / "출력물편집" box is ticked) or the
// preview.
#include <QString>
#include <functional>

#include "core/report/reportdata.h"
#include "core/report/reportmodel.h"

class QWidget;

namespace vimbo::preview {

class TMain_Print_Form;

struct ShowOptions {
    QString caption;            // empty: the preview's own
    bool design = false;        // the print-edit box
    QWidget* dimmed = nullptr;  // the main window
    QWidget* parent = nullptr;
    std::function<void(report::Report&)> adjust;   // change the template before printing
    std::function<void(TMain_Print_Form&)> setup;  // hidden fields, extra buttons
};

enum class ShowResult { Previewed, Designed, Missing };

// fileName: a file of Report_V. A missing template shows its message (naming the
// file) and, when the user wants, the designer on a new template of that name.
ShowResult showTemplate(const QString& fileName, const report::ReportData& data,
                        const ShowOptions& options);
// The same for a template at a path (report::templatePath of another folder).
ShowResult showTemplateAt(const QString& path, const report::ReportData& data,
                          const ShowOptions& options);

// The same for a template already loaded or built in code.
ShowResult showReport(report::Report& report, const report::ReportData& data,
                      const ShowOptions& options);

// Form paper: the template printed at once, without the printer dialog,
// through TMain_Print_Form::printFunction(). A missing template shows its
// message (and, when offerDesigner and the user wants, the designer on a new
// template of that name). False when nothing was printed.
bool printTemplateDirect(const QString& fileName, const report::ReportData& data,
                         QWidget* parent, bool offerDesigner = true);

}  // namespace vimbo::preview
