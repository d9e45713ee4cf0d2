#pragma once
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace vimbo::db {
class Dataset;
}

namespace vimbo::taxinvoice {

// A select of a shared dataset: its text with ":NAME" parameters and their values.
struct SelectText {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
};

// Closes the dataset, gives it the select and opens it.
void openSelect(db::Dataset& ds, const SelectText& select);

}  // namespace vimbo::taxinvoice
