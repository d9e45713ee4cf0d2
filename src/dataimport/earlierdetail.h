#pragma once
// Pieces of the earlier-edition import shared by its master and slip steps
// (not for other callers).
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "dataimport/dbimport.h"
#include "dataimport/earlieredition.h"

namespace vimbo::dataimport::earlier {

inline QString u(const char* s) { return QString::fromUtf8(s); }

// A code table of the source read whole: key -> name.
struct CodeTable {
    QHash<qint64, QString> names;
    // The name of a key as a row holds it (a number or its text); nothing
    // when the key is empty or has no row.
    std::optional<QString> find(const QVariant& key) const;
};
// A source key as a number; nothing when empty or not a number.
std::optional<qint64> keyOf(const QVariant& key);

CodeTable readCodeTable(ImportContext& ctx, const QString& table, const QString& keyColumn,
                        const QString& nameColumn);

bool standard(const EarlierEditionOptions& o);

// What the slip steps hand on: the headers copied, whose lines come along.
struct SlipState {
    QSet<qint64> headers;
};

// The slip steps after the products: headers, lines, money-book texts,
// cash-book rows, and (JP) the old electronic invoices, then the invoice flags.
std::vector<ImportStep> slipSteps(bool standard);
// The keys the slip steps draw: converted invoices and their placeholder customers.
void planSlipKeys(KeyPlan& plan, bool standard, db::Connection& source, db::Transaction& tr);

// One electronic-invoice header (kind 18 on the sales side, 19 else) from a
// source SAEGUM row, for the customer given.
void writeOldInvoiceHeader(ImportContext& ctx, const SourceRow& src, bool salesSide,
                           const QVariant& customerKey);

}  // namespace vimbo::dataimport::earlier
