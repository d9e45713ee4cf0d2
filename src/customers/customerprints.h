#pragma once
// The customer window's print menu: customer lists, labels, envelopes,
// postcards and the pocket telephone list, each a template of Report_V over
// the report dataset "고객업체" (the listed customers).
#include <QString>
#include <QStringList>
#include <vector>

namespace vimbo::db {
class Dataset;
}

namespace vimbo::customers::prints {

struct PrintItem {
    int tag;
    QString caption;
    QString file;          // in Report_V
    QStringList sortKeys;  // local order of the list before printing; empty: as listed
};

// The menu's items in their order.
const std::vector<PrintItem>& printItems();
const PrintItem* printItem(int tag);

// Orders the fetched customers in memory for the item (the grid follows).
void sortForPrint(db::Dataset& customers, int tag);

}  // namespace vimbo::customers::prints
