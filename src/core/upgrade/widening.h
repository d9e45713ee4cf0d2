#pragma once
// The list of text columns and widths of the widening (TMain_Form.Button8Click).
#include <QString>
#include <vector>

namespace vimbo::upgrade::detail {

struct WidenedColumn {
    const char* table;
    const char* column;
    int width;
    bool fixed;  // CHAR rather than VARCHAR
};

// The 170 columns in their order.
const std::vector<WidenedColumn>& wideningList();

// "ALTER TABLE GOGAEK ALTER COLUMN GOGAEKNAME TYPE VARCHAR (150) CHARACTER SET NONE"
QString wideningStatement(const WidenedColumn& c);

}  // namespace vimbo::upgrade::detail
