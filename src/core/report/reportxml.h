#pragma once
// Reading and writing report templates (XML, UTF-8; the format is described in
// Report_V/README.md).
#include <QByteArray>
#include <QString>

#include "core/error.h"
#include "core/report/reportmodel.h"

namespace vimbo::report {

// A template that cannot be read: missing file or broken XML. what() is UTF-8.
class TemplateError : public Error {
  public:
    TemplateError(const QString& message, const QString& file, bool missing)
        : Error(message), file_(file), missing_(missing) {}
    const QString& message() const { return userMessage(); }
    const QString& file() const { return file_; }
    bool missing() const { return missing_; }

  private:
    QString file_;
    bool missing_;
};

Report parseReport(const QByteArray& xml, const QString& fileName = {});
Report loadReport(const QString& path);  // throws TemplateError
QByteArray serializeReport(const Report& report);
void saveReport(const Report& report, const QString& path);  // throws TemplateError

}  // namespace vimbo::report
