#pragma once
// Order sheets exported by online marketplaces: every order row becomes a new
// customer and one sale slip paid at once. The slip is written by the line
// save, the settlement and the slip close that manual entry uses, so every
// rule of a typed slip holds: product match or registration, stock,
// first-in-first-out cost, totals and the running receivable. The whole sheet
// is checked before anything is written and written in one transaction: a
// bad cell or a failure anywhere leaves nothing behind.
//
//   TON_Line_Excel_Load_Form::RzBitBtn1Click -> layoutFor(Label_A), importOrders
//     bt_G_Maget_1Click, bt_GPClick, bt_11Click, bt_InteClick, bt_NaverClick:
//     importOrders with the layout of their marketplace
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/excel/excelreader.h"
#include "core/excel/sheetchecks.h"

namespace vimbo {
class TDM1;
}

namespace vimbo::dataimport {
using excel::cellPlace;
using excel::checkText;
using excel::ImportCheckError;
using excel::missingTitlesError;
using excel::textWidths;
}  // namespace vimbo::dataimport

namespace vimbo::dataimport::market {

// A sheet that has none of a layout's option columns.
class NoOptionColumnError : public ImportCheckError {
  public:
    using ImportCheckError::ImportCheckError;
};

// A piece of a stored text: a fixed text, or the text of the cell of a column.
struct Piece {
    bool cell = false;
    QString text;  // the fixed text, or the column's name
};
using Pieces = std::vector<Piece>;

struct CustomerItem {
    QString column;  // of GOGAEK
    Pieces value;
};

// What differs between the marketplaces. Columns are named as columnNames()
// names them: by their title, or "F" and their position.
struct Layout {
    QString market;      // Label_A, and the GOGUBUN_S of every customer made
    int passedOver = 0;  // rows below the title row before the first order
    std::vector<CustomerItem> customer;
    QString slipName;                          // the slip's provisional name, whole
    QString product, quantity, price, amount;  // the main line
    int nameBytes = 0;                         // line names cut to this many cp949 bytes; 0: whole
    // The option line's column; of several, the rightmost the sheet has.
    // Empty: no option line.
    QStringList options;
    // With several option columns: the message when the sheet has none.
    QString noOptionMessage;
    QString deliveryPrefix, delivery;  // the delivery line: prefix + cell
    QString message;                   // GITANAME2; empty: none
};

// The five layouts, in the window's button order.
const std::vector<Layout>& layouts();
// The layout of a marketplace name; nullptr for any other text.
const Layout* layoutFor(const QString& market);

// A column's name: the first row's text, or "F" and its position from 1 where
// that cell is empty; of equal names the first column wins.
QHash<QString, int> columnNames(const excel::Sheet& sheet);

// The rows below the title row, empty or not: the progress bar's length.
int sheetRows(const excel::Sheet& sheet);

struct ImportOptions {
    QString homepage;  // e_GB_DDJ: the DONG of every customer made
    int payment = 0;   // cb_Pay: 0 cash, 1 card, 2 bank account or bill
    QString account;   // cb_BK_Name's text; empty when none is chosen
};

struct ImportResult {
    int orders = 0;
    int customers = 0;
    int slips = 0;  // left after the close: a slip without any line is deleted
    int lines = 0;
    // Workbook rows whose product name was empty: no main line was saved.
    std::vector<int> rowsWithoutName;
};

// Called with the rows done so far (passed-over and empty rows included) and
// sheetRows(); starts again from the beginning when the work runs again.
using Progress = std::function<void(int done, int total)>;

// Checks the whole sheet first, every refusal an ImportCheckError: the
// layout's option columns, every column it names, then row by row each number
// of a main line and each text to be stored (its cp949 form and its column's
// width). Then writes every order in one transaction, again from the start
// when another PC holds a row it needs; keys are reserved beforehand in one
// block per counter. Announces the change of customers and slips after the
// commit. Any error rolls the whole import back and is thrown.
ImportResult importOrders(TDM1& dm, const Layout& layout, const excel::Sheet& sheet,
                          const ImportOptions& options, const Progress& progress = {});

// The note after an import that met rows without a product name (the line
// save's "품명을 입력하세요." with the rows); empty when there were none.
QString missingNameNote(const ImportResult& result);
inline const QString kMissingNameTitle = QStringLiteral("자료입력");

}  // namespace vimbo::dataimport::market
