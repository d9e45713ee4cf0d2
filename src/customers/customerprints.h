#pragma once
// The customer window's print menu: customer lists, labels, envelopes,
// postcards and the pocket telephone list, each a template of Report_V over
// the report dataset "고객업체" (the listed customers).
//
//   TGoGaek_DM_Form::RzBitBtn4Click -> adjustMailLayout, mailTemplateFor, mailUsesBusinessAddress
//   TMain_GoGaek_Form::Go_PrintClick -> printItem, sortForPrint
//   TMain_GoGaek_Form::installPrintCommands -> printItems
#include <QString>
#include <QStringList>
#include <vector>

namespace vimbo::db {
class Dataset;
}
namespace vimbo::report {
class Report;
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

// The mailing layouts (labels, envelopes, postcards, pocket list) are defined
// once, as the templates above; the direct-mail window prints the same files.
// Its output choice (in the order of its list, 0 "라벨 14매[보내는이]" to 14
// "포켓전화번호") and its "레이져 프린터" box give the template's file.
QString mailTemplateFor(int dmChoice, bool laser);
// Whether the direct-mail window prints that choice with the business-place
// address (the landscape envelopes and postcards).
bool mailUsesBusinessAddress(int dmChoice);
// Adjusts a loaded mailing template for the direct-mail window: the print
// offsets become the left and top margins; with businessAddress the recipient
// reads POST, ADDR1 and ADDR2 instead of the mailing address.
void adjustMailLayout(report::Report& report, double offsetX, double offsetY, bool businessAddress);

}  // namespace vimbo::customers::prints
