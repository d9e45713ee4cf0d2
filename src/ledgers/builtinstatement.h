#pragma once
// The built-in sales statement: two copies of one sale slip on each A4 page,
// the supplier's above and the receiving party's 545 px below, laid out in code
// for plain paper (boxes, rules and captions) and for preprinted form paper
// (values only, with the company seal). Positions are pixels at 96 per inch.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "core/db/fbconnection.h"
#include "core/report/reportdata.h"
#include "core/report/reportmodel.h"
#include "sales/slipprint.h"

namespace vimbo::db {
class Dataset;
}

namespace vimbo::ledgers::statement {

// The preview's paper choice, by its radio position.
enum class Paper { Form = 0, Plain = 1 };

constexpr int kCopyOffsetPx = 545;  // the lower copy below the upper
constexpr int kDetailPx = 17;       // one line
constexpr int kLinesPerCopy = 15;   // lines of one copy on one page
int headerPx(Paper paper);          // 205 plain, 201 form
// Detail rows that fit on one page below the page header.
int rowsPerPage(Paper paper);
// Rows from a page's first line to the lower copy's first line.
int rowsToLowerCopy();

// The slip as stored, its customer and lines, and the own company (SYSUSER).
struct StatementData {
    sales::SlipPrintData slip;
    QVariantMap supplier;
};
// Nothing when the slip is not there.
std::optional<StatementData> loadStatement(db::Connection& conn, int slipKey);

// Table1: its fields, and the layout of its rows: per page the upper copy's
// lines, blank rows down to the lower copy, the same lines again, and blank
// rows to the page's end when more pages follow. Size "." prints empty.
QStringList table1Fields();
void fillTable1(db::Dataset& table1, const StatementData& data);
int statementPages(const StatementData& data);

// The value of each value label of the layouts, keyed as the labels' texts
// ask for them ("[v_...]"); set as report variables.
QHash<QString, QVariant> labelValues(const StatementData& data);

// QuickRep1 (plain) or QuickRep2 (form paper), titled "미리보기 화면", over the report dataset
// "Table1" (and "Seal", one row with SYS_IMAGE_1, for the form paper's seal).
report::Report layout(Paper paper);

// The names of the labels the print steps change.
QStringList balanceLabels(Paper paper);  // before and after the slip, both copies
QStringList dateLabels(Paper paper);     // both copies

// Steps 2 and 3 of a print: the balance labels shown or not, the dates set or
// emptied.
void applyChoices(report::Report& rep, report::ReportData& data, bool balances, bool dates,
                  const QString& slipDate);

// The slip date as printed ("YYYY-MM-DD").
QString slipDate(const StatementData& data);

}  // namespace vimbo::ledgers::statement
