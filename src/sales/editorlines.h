#pragma once
// The sales editor's work on the lines of its slip beyond the line save:
// moving a line up or down, and the rows of the lines' Excel export.
//
//   TPanMae_IN_Form::bt_UpClick / bt_DownClick -> moveSaleLine
//   TPanMae_IN_Form::bt_ExcelClick             -> slipExportTable
#include <QString>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo::sales {

enum class LineMove { Moved, Unchanged, TooFewLines, SlipGone };

// Moves the line one place up or down as the grid orders the lines
// (PANMAE_NO, PANMAE_COUNT): the line's number goes one up or down and its
// neighbour's number the other way, each by one, so numbers with gaps keep
// their order. The first line up, a line numbered 1 or less up and the last
// line down change nothing. Both numbers are written in one transaction and
// stamped as a change.
LineMove moveSaleLine(db::Connection& conn, int headerKey, int lineKey, bool up);

// The export table of a slip's lines: 19 fields in their order, with labels
// and text widths; texts are cut to their width in cp949 bytes.
struct ExportTable {
    std::vector<db::ColumnInfo> columns;
    QStringList labels;
    std::vector<db::Row> rows;
};
inline constexpr int kExportedFields = 15;  // up to "제품바코드"
inline constexpr int kExcelRowLimit = 64999;

// The number of lines of the slip.
int slipLineTotal(db::Connection& conn, int headerKey);
ExportTable slipExportTable(db::Connection& conn, int headerKey);

}  // namespace vimbo::sales
