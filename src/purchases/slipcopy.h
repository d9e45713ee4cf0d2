#pragma once
// Copying the lines of an earlier slip into the slip open in an entry editor:
// which slips are offered, the customer lookup of the dialog's name field and
// what is typed into the editor's input row for one source line. Nothing here
// writes but the walk of what is due before the slips are listed (they show
// running balances): every line goes through the editor's own add-line handler.
//
//   TGeun_Pan_Form::RzBitBtn2Click          -> modeOf, sourceSlips, sourceLines
//   TGeun_Pan_Form::Go_RzEdit1ButtonClick   -> openCustomerSearch
//   TGeun_Pan_Form::RzBitBtn22Click         -> typedRow, reserveCopyKeys, vatItemOf
#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/db/keys.h"

namespace vimbo::db {
class Dataset;
}

namespace vimbo::purchases::slipcopy {

// The dialog's mode is its caption, as the opener sets it.
enum class Mode { Sale, Purchase, Quotation, Interior };
std::optional<Mode> modeOf(const QString& caption);
// The offered slips of kinds 5, 9 and 10 (purchases 6 and 10), oldest first:
// with an empty name every slip of the customer, else the slips whose copied
// customer name is exactly name, dated from..to inclusive.
struct SourceFilter {
    Mode mode = Mode::Sale;
    int customerKey = 0;
    QString name;
    QDate from, to;
};
db::QueryResult sourceSlips(db::Connection& conn, const SourceFilter& filter);
// One slip's lines in line order.
db::QueryResult sourceLines(db::Connection& conn, int headerKey);

// Reopens customers (the data module's Go_Temp_Query2) on the customers whose
// name or business name holds text, by name; without administrator only the
// shared ones (GG_SHARE_N 1). Returns their number.
int openCustomerSearch(db::Dataset& customers, const QString& text, bool administrator);

// What is typed into the input row for the current line of lines.
struct TypedRow {
    int kindItem = -1;  // sale and purchase: 0 in, 1 return; -1 leaves the kind
    QString name, spec;
    double quantity = 0, price = 0, amount = 0;
    QString unit, material, remark;
    double weight = 0;    // where the editor shows its weight edit
    QString curtainKind;  // interior only
};
// amountChoice is P_PAN_HAP: "1" types quantity × price, anything else the
// source's amount (interior always its stored amount).
TypedRow typedRow(Mode mode, const db::Dataset& lines, const QString& amountChoice);

// The keys copying these rows into an editor of mode draws (a line key each,
// cost links, products registered from the rows), in one commit before the
// first row is added: the saves then take them from the reserve while it lives.
std::unique_ptr<KeyReserve> reserveCopyKeys(db::Connection& conn, Mode mode,
                                            const std::vector<TypedRow>& rows);

// The VAT item a source slip's mode selects: 0 "면세", 1 "세별도", 2 "세포함";
// -1 ("영세", empty) leaves the editor's.
int vatItemOf(const QString& vatMode);

}  // namespace vimbo::purchases::slipcopy
