#pragma once
// What a sales slip prints, apart from the window: the slip read by key, the
// four fills of the print tables (half-page statement, A4 statement, receipt,
// receipt-only form), the template and the path a print takes, and the
// printed mark of a direct print.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/settings.h"

namespace vimbo {
class TDM1;
namespace db {
class Dataset;
}
}  // namespace vimbo

namespace vimbo::sales {

// The slip as it is stored: header (PANMAETOP), its customer (GOGAEK) and its
// lines (PANMAE) by PANMAE_NO, then PANMAE_COUNT. Column names in upper case.
struct SlipPrintData {
    QVariantMap header;
    QVariantMap customer;
    std::vector<QVariantMap> lines;
};

// Lines by PANMAE_NO, and of one number the older key first, or the newer.
enum class LineOrder { ByNumber, NewestFirstInANumber };
// Nothing when the header is not there. The running balances and the
// receivable as their statements show them.
std::optional<SlipPrintData> loadSlipPrintData(db::Connection& conn, int slipKey,
                                              LineOrder order = LineOrder::ByNumber);

// Appends rows to a print table, each text cut to its column's declared size
// on a character boundary; columns the table lacks are passed over.
class PrintRowWriter {
  public:
    explicit PrintRowWriter(db::Dataset& table) : t_(table) {}
    void append();
    void set(const char* column, const QVariant& value);
    void post();

  private:
    static QString cut(const QString& s, int size);
    db::Dataset& t_;
};

// " #,0": a blank, then the whole number (halves away from zero) grouped by thousands.
QString groupedWhole(double v);
// The slip date as "YYYY-MM-DD", empty without one.
QString slipDateText(const QVariantMap& header);

// Rows per half-page statement: 11 on the new forms ("PRT_1", "PRT_2"), else 13.
int halfPageRows(settings::StatementPaper paper);

// The fills append to open, empty tables (kbmMemTable1 / kbmMemTable2, and
// YoungSU_kbmMemTable1 for the receipt-only form).
// The slip list's batch print fills the half page without the pallet line,
// with the lines' stored supply and VAT, quantity × SB_JP_DanGa_MC, the three
// extra numbers, and no size (nor name-and-size) where the size is ".".
enum class HalfPageStyle { Editor, SlipList };
void fillHalfPage(const SlipPrintData& slip, int rowsPerPage, db::Dataset& titles,
                  db::Dataset& lines, HalfPageStyle style = HalfPageStyle::Editor);
void fillA4(const SlipPrintData& slip, db::Dataset& titles, db::Dataset& lines);
void fillReceipt(const SlipPrintData& slip, db::Dataset& titles, db::Dataset& lines);
void fillReceiptOnly(const SlipPrintData& slip, db::Dataset& table);

// YoungSU_kbmMemTable1 with its columns on first use, emptied on every later one.
void prepareReceiptOnlyTable(TDM1& dm);

// ---- which fills, which template, which path ----

enum class PrintKind { HalfPage = 0, A4 = 1, Receipt = 2, ReceiptOnly = 3, GoodsOut = 4 };
enum class Fill { HalfPage, A4, Receipt, ReceiptOnly };
enum class PrintPath { Designer, Direct, Preview };

struct PrintRequest {
    int kind = 0;  // the editor's print kind, 0..4
    settings::StatementPaper paper = settings::StatementPaper::Plain;
    bool materialNumbers = false;  // P_GuGaek5 "3"
    bool processing = false;       // a processing slip
    bool design = false;           // "출력물편집"
    bool direct = false;           // [GuRae] MiRi not empty, or the box ticked
};

struct PrintPlan {
    std::vector<Fill> fills;
    QString templateName;  // file of Report_V without ".fr3"
    QString caption;       // the preview's caption; empty: its own
    PrintPath path = PrintPath::Preview;
};

PrintPlan planSlipPrint(const PrintRequest& request);

// The printed mark of a direct print: T32LOGI "Yes", posted, unless it reads
// "Yes" already. True when it changed.
bool markPrintedDirect(db::Dataset& slipHeader);

}  // namespace vimbo::sales
