/*
 * Gathers one StockLine from the rows on which the data module's datasets stand, has the posting
 * routines move the stock in a transaction of their own, and then brings the screen rows up to the
 * database. The datasets must be positioned before a call, since nothing here searches for a row.
 * The two Sun_InOut functions work on a sale line's cost links instead and take connection and key
 * from the line's dataset.
 */
#include "core/stock/stockhandlers.h"

#include <stdexcept>

#include "core/dm1.h"
#include "core/stock/fifocost.h"
#include "core/stock/stockposting.h"

namespace vimbo::stock {

namespace {

db::Dataset& named(TDM1& dm, const char* name) {
    db::Dataset* d = dm.dataset(QString::fromLatin1(name));
    if (!d) throw std::logic_error(std::string("no dataset ") + name);
    return *d;
}

bool hasRow(const db::Dataset& d) { return d.isOpen() && !d.isEmpty() && d.recNo() >= 0; }

// The header's warehouse; an empty one is written as 1 first.
QVariant headerWarehouse(db::Dataset& top) {
    static const QString column = QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT");
    if (!hasRow(top)) return {};
    if (top.isNull(column)) {
        // A header already in edit is not opened again; the post then also stores whatever else
        // was changed in it.
        if (!top.editing()) top.edit();
        top.setValue(column, 1);
        top.post();
    }
    return top.value(column);
}

// Returns false when Jae_Q1 stands on no product.
bool lineFromDataModule(TDM1& dm, bool purchase, StockLine& l) {
    db::Dataset& jae = named(dm, "Jae_Q1");
    // Checked before the warehouse is read, so that a call without a product does not write the
    // default into the header.
    if (!hasRow(jae)) return false;
    db::Dataset& top = named(dm, "PanTop_Query1");
    db::Dataset& line = named(dm, "SaeBu_Query1");
    l.productKey = jae.integer(QStringLiteral("JAEPUMCOUNT"));
    l.warehouse = headerWarehouse(top);
    if (hasRow(top)) l.slipDate = top.value(QStringLiteral("PANMAEDATE")).toDateTime();
    // A line being inserted may not count as a row yet, so an open edit is enough; with neither,
    // the quantity stays 0.
    if (hasRow(line) || line.editing()) {
        l.quantity = line.number(QStringLiteral("SURANG"));
        l.unitPrice = line.number(QStringLiteral("DANGA"));
        l.amount = line.number(QStringLiteral("PANMAEPAY"));
        l.lineKey = line.integer(QStringLiteral("PANMAE_COUNT"));
        l.lineKind = line.text(QStringLiteral("SAEBU_GIBUN_NAME"));
    }
    // With no row in either dataset the key stays 0, which isRealSupplier takes as no supplier, so
    // the prices stay as they are.
    if (purchase) {
        db::Dataset& go = named(dm, "Go_Query1");
        if (hasRow(go)) {
            l.customerKey = go.integer(QStringLiteral("GOGAEKCOUNT"));
            l.customerName = go.text(QStringLiteral("GOGAEKNAME"));
        } else if (hasRow(top)) {
            l.customerKey = top.integer(QStringLiteral("GOGAEKCOUNT"));
            l.customerName = top.text(QStringLiteral("TOP_GOGAEKNAME"));
        }
    }
    return true;
}

void refreshProduct(TDM1& dm) {
    db::Dataset& jae = named(dm, "Jae_Q1");
    // A product row in edit is left alone, so that rereading does not drop changes not yet posted.
    if (hasRow(jae) && jae.state() == db::Dataset::State::Browse) jae.refreshRow();
}

// The line's layer as the database now holds it.
void showLayer(db::Dataset& line, double open) {
    // While the line is in edit, the value goes into the field and the caller's post stores it;
    // otherwise the row is reread, since the posting has already written the layer.
    if (line.editing())
        line.setValue(QStringLiteral("SB_SUN_INOUT_N"), open);
    else if (hasRow(line))
        line.refreshRow();
}

}  // namespace

void postSaleLineOfDataModule(TDM1& dm) {
    StockLine l;
    if (!lineFromDataModule(dm, false, l)) return;
    postSaleLine(*dm.pFIBDatabase1, l);
    refreshProduct(dm);
}

void takeBackSaleLineOfDataModule(TDM1& dm) {
    StockLine l;
    if (!lineFromDataModule(dm, false, l)) return;
    takeBackSaleLine(*dm.pFIBDatabase1, l);
    refreshProduct(dm);
}

void postPurchaseLineOfDataModule(TDM1& dm) {
    StockLine l;
    if (!lineFromDataModule(dm, true, l)) return;
    const PurchasePosting r = postPurchaseLine(*dm.pFIBDatabase1, l);
    if (r.posted) showLayer(named(dm, "SaeBu_Query1"), r.openLayer);
    refreshProduct(dm);
}

void takeBackPurchaseLineOfDataModule(TDM1& dm) {
    StockLine l;
    if (!lineFromDataModule(dm, true, l)) return;
    if (takeBackPurchaseLine(*dm.pFIBDatabase1, l)) showLayer(named(dm, "SaeBu_Query1"), 0);
    refreshProduct(dm);
}

}  // namespace vimbo::stock

namespace vimbo {

double Sun_InOut_Apply(db::Dataset& line, double quantity, double price) {
    const double present = line.number(QStringLiteral("J_MAEIB_DANGA_SUN"));
    if (!line.connection()) return present;
    int product = line.integer(QStringLiteral("JAEPUMCOUNT"));
    // The product current in Jae_Q1 wins over the one stored in the line, which serves only when
    // Jae_Q1 has no row.
    if (DM1) {
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        if (jae && jae->isOpen() && !jae->isEmpty())
            product = jae->integer(QStringLiteral("JAEPUMCOUNT"));
    }
    return stock::applyFifoCost(*line.connection(), line.integer(QStringLiteral("PANMAE_COUNT")),
                                product, quantity, price, present);
}

double Sun_InOut_Undo(db::Dataset& line) {
    if (!line.connection() || line.isEmpty()) return 0;
    return stock::undoFifoCost(*line.connection(), line.integer(QStringLiteral("PANMAE_COUNT")))
               ? 1.0
               : 0.0;
}

}  // namespace vimbo
