#pragma once
// Small workbooks written in a test with the Excel writer's library: a text
// cell, a number cell (double) or nothing (an invalid QVariant).
#include <xlsxwriter.h>

#include <QString>
#include <QVariant>
#include <vector>

namespace vimbo::test {

using SheetRows = std::vector<std::vector<QVariant>>;

inline bool writeXlsx(const QString& path, const SheetRows& rows) {
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            if (!v.isValid()) continue;
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                       v.toString().toUtf8().constData(), nullptr);
        }
    return workbook_close(wb) == LXW_NO_ERROR;
}

}  // namespace vimbo::test
