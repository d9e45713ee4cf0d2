#pragma once
// What a template reads: report datasets by name (each a dataset of the data
// module or a window's own, with field aliases) and report variables, answered at
// the moment the template asks.
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace vimbo {
class TDM1;
namespace db {
class Dataset;
}
}  // namespace vimbo

namespace vimbo::report {

struct ReportDataSource {
    QString name;
    db::Dataset* dataset = nullptr;   // nullptr: a report dataset without a source (no rows)
    QHash<QString, QString> aliases;  // alias -> field
};

// Answers a variable: sets value and returns true when it knows the name.
using VariableHandler = std::function<bool(const QString& name, QVariant& value)>;

class ReportData {
  public:
    // Registers (or replaces) a report dataset. aliases: field -> alias pairs.
    void addDataset(const QString& name, db::Dataset* dataset,
                    const std::vector<std::pair<QString, QString>>& aliases = {});
    const ReportDataSource* source(const QString& name) const;
    db::Dataset* dataset(const QString& name) const;
    // The field a template's name addresses: an alias (blanks count) or a field name.
    QString fieldFor(const QString& dataSet, const QString& nameOrAlias) const;
    QStringList names() const;

    // A value set for this print; wins over the handlers.
    void setVariable(const QString& name, const QVariant& value) { fixed_[name] = value; }
    void addHandler(VariableHandler handler) { handlers_.push_back(std::move(handler)); }
    // Starts from the template's default and lets the handlers answer.
    QVariant variable(const QString& name, const QVariant& templateDefault,
                      bool* known = nullptr) const;

  private:
    QHash<QString, ReportDataSource> sources_;
    QHash<QString, QVariant> fixed_;
    std::vector<VariableHandler> handlers_;
};

// Which report object asks: the data module's or the preview's. They answer the
// same names except "로고인명1" and "전표메모" (data module only).
enum class VariableScope { DataModule, Preview };

// The variable table shared by both report objects.
bool answerReportVariable(const QString& name, QVariant& value, VariableScope scope);

// What the variables read from windows that this library cannot see. The main
// window and the cash-book window set these; unset, the variable keeps its value.
struct PrintEnvironment {
    std::function<bool()> printTimeTicked;                 // cb_PRT_TIME of the main window
    std::function<QString()> sealImagePath;                // Main_Dojang_FilePath_Label1
    std::function<QString(const QString&)> cashBookValue;  // "Pay_Date1" .. "eJun_Pay_3"
};
PrintEnvironment& printEnvironment();

// The report datasets the data module offers to every template, with the
// variable handler of the given scope.
ReportData standardReportData(TDM1& dm, VariableScope scope = VariableScope::DataModule);

}  // namespace vimbo::report
