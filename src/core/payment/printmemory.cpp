/*
 * Empties the in-memory tables that prints are filled from, and reloads the message list. Each
 * table is looked up by name in the data module, and a pending edit is cancelled before its table
 * is closed.
 */
#include "core/payment/printmemory.h"

#include "core/dm1.h"
#include "core/printtables.h"

namespace vimbo::payment {

namespace {
db::Dataset& table(TDM1& dm, const char* name) {
    db::Dataset* t = dm.dataset(QString::fromLatin1(name));
    // An unknown table name stops the print preparation with an exception instead of a null
    // dereference.
    if (!t) throw std::logic_error(std::string("no print table ") + name);
    return *t;
}

void emptyOpen(db::Dataset& t) {
    if (t.editing()) t.cancel();
    t.close();
    t.open();  // an in-memory table opens empty with its columns
}
}  // namespace

void resetSlipPrintTables(TDM1& dm) {
    for (const char* name : {"kbmMemTable1", "kbmMemTable2"}) {
        db::Dataset& t = table(dm, name);
        if (t.editing()) t.cancel();
        t.close();
        // Recreated from the definition, so preparing twice never doubles a column.
        t.setRows(printTableColumns(QString::fromLatin1(name)), {});
    }
}

void prepareTaxInvoicePrintTable(TDM1& dm) {
    db::Dataset& t = table(dm, "kbmMemTable3");
    // An open table already has its columns and only needs emptying; a closed one gets them from
    // the definition, with no rows.
    if (t.isOpen())
        emptyOpen(t);
    else
        t.setRows(printTableColumns(QStringLiteral("kbmMemTable3")), {});
}

void prepareTaxInvoiceListTable(TDM1& dm) { emptyOpen(table(dm, "SaeGum_P_LIST_kbmMemTable1")); }

void reloadMessageList(TDM1& dm) {
    db::Dataset* q = dm.dataset(QStringLiteral("Temp_Message_Query1"));
    q->close();
    dm.Open_Select(q, QStringLiteral("PanMaeTop"), QStringLiteral("*"),
                   QStringLiteral("TOP_MAESAEGE_CHECK = :Top_MaeSaeGe_check7"), QString(),
                   QStringLiteral("PanMaeDate"), 0,
                   {{QStringLiteral("Top_MaeSaeGe_check7"), QStringLiteral("True")}});
    // The list is ordered by date, so the last row is the newest.
    if (q->isOpen() && !q->isEmpty()) q->last();
}

}  // namespace vimbo::payment
