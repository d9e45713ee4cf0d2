/*
 * Takes a template from file name to path to loaded report, then previews it, opens it in the
 * designer or prints it directly. The by-name call resolves the path for the by-path one, which
 * loads the report and passes it to showReport; direct printing loads for itself.
 */
#include "core/preview/showreport.h"

#include "core/preview/designer.h"
#include "core/preview/printform.h"
#include "core/report/templates.h"

namespace vimbo::preview {

ShowResult showReport(report::Report& rep, const report::ReportData& data,
                      const ShowOptions& options) {
    // Runs before the design branch, so the designer also gets the adjusted report.
    if (options.adjust) options.adjust(rep);
    if (options.design) {
        openDesigner(rep, options.parent);
        return ShowResult::Designed;
    }
    TMain_Print_Form form(options.dimmed, options.parent);
    if (!options.caption.isEmpty()) form.setWindowTitle(options.caption);
    // Comes after the caption, so setup can still override the title.
    if (options.setup) options.setup(form);
    form.showReport(rep, data);
    form.exec();
    return ShowResult::Previewed;
}

ShowResult showTemplate(const QString& fileName, const report::ReportData& data,
                        const ShowOptions& options) {
    return showTemplateAt(report::templatePath(fileName), data, options);
}

ShowResult showTemplateAt(const QString& path, const report::ReportData& data,
                          const ShowOptions& options) {
    bool design = false;
    std::optional<report::Report> rep = report::loadTemplateForPrint(path, &design);
    if (!rep) {
        // Even when the designer opens here on a new template, the result stays Missing.
        if (design) openDesigner(report::newTemplate(path), options.parent);
        return ShowResult::Missing;
    }
    return showReport(*rep, data, options);
}

bool printTemplateDirect(const QString& fileName, const report::ReportData& data,
                         QWidget* parent, bool offerDesigner) {
    const QString path = report::templatePath(fileName);
    bool design = false;
    // Without offerDesigner the loader gets a null flag, so design stays false and a failed load
    // just returns false.
    std::optional<report::Report> rep =
        report::loadTemplateForPrint(path, offerDesigner ? &design : nullptr);
    if (!rep) {
        if (design) openDesigner(report::newTemplate(path), parent);
        return false;
    }
    return TMain_Print_Form::printFunction()(report::prepareReport(*rep, data), false, parent);
}

}  // namespace vimbo::preview
