/*
 * Works out the JAEPUM columns that follow from others, such as shortage, stock value and boxes,
 * and writes them together with a user's edits. A save locks the stored row, can check that the
 * edited columns still hold what the window read, lays the edits over the locked values, derives
 * from that mix and updates in the same transaction. The rules exist a second time as SQL text for
 * statements over many products, so a rule changed in one form has to be changed in the other.
 * Dataset hooks lead inserts and edits into the rules.
 */
#include "core/productsave.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/changes.h"
#include "core/db/dataset.h"
#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/shownnames.h"
#include "core/stamps.h"
#include "core/storedfigures.h"

namespace vimbo {

namespace {

const QString kKey = QStringLiteral("JAEPUMCOUNT");

// What the rules read; the merged save takes these from the locked row.
const QStringList& ruleInputs() {
    // The locking SELECT is built from this list and its result read back by the same index. A
    // column that productDerivedColumns starts to read must be added here, or the merged row lacks
    // it and it counts as 0 or empty.
    static const QStringList columns = {
        QStringLiteral("HEUNJAEGO"), QStringLiteral("ANJUNGJAEGO"),  QStringLiteral("MAEIBDANGA"),
        QStringLiteral("BOXDANWI"),  QStringLiteral("JAEGUBUNK1_S"), QStringLiteral("GUGAEK")};
    return columns;
}

// Column names are joined into the UPDATE text, where no parameter can stand, so only plain
// upper-case identifiers pass: "SIL_HEUNJAEGO" does, "sil_heunjaego" or "A = 1" throws.
void checkColumnName(const QString& column) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (!identifier.match(column).hasMatch())
        throw std::invalid_argument("not a product column: " + column.toStdString());
}

}  // namespace

// Takes its inputs from row alone, so the caller passes the whole merged row and not just the
// edits; an absent or null value counts as 0 or empty text.
ProductValues productDerivedColumns(db::Connection& conn, db::Transaction* tr,
                                    const ProductValues& row) {
    ProductValues d;
    const double stock = row.value(QStringLiteral("HEUNJAEGO")).toDouble();
    if (settings::singleWarehouse()) d.insert(QStringLiteral("SIL_HEUNJAEGO"), stock);
    // Several categories may bear the same name; the ordering makes the pick the same each time.
    const db::QueryResult category = conn.select(
        QStringLiteral(
            "SELECT FIRST 1 BULU_NO FROM JAEPUM_BULU WHERE BULU_NAME = ? ORDER BY BULU_NO"),
        {row.value(QStringLiteral("JAEGUBUNK1_S"))}, tr);
    // The 10000 for a name without a category stands in productCategoryAndSizeRules too, and the
    // two have to agree.
    d.insert(QStringLiteral("JAEGUBUNK1"),
             category.rows.empty() ? 10000 : category.rows[0][0].toInt());
    // Set only when the size is empty, so a size that is filled in is not among the derived
    // columns and stays as it is.
    if (row.value(QStringLiteral("GUGAEK")).toString().isEmpty())
        d.insert(QStringLiteral("GUGAEK"), QStringLiteral("."));
    const double safety = row.value(QStringLiteral("ANJUNGJAEGO")).toDouble();
    // Safety 10 and stock 4 give 6; stock 12 gives -2, which is cut to 0; stock -3 gives 13.
    // Without a positive safety level there is no shortage.
    double shortage = safety > 0 ? safety - stock : 0;
    if (shortage < 0) shortage = 0;
    d.insert(QStringLiteral("BUJOKJAEGO"), shortage);
    d.insert(QStringLiteral("JAEGOJASAN"),
             stock * row.value(QStringLiteral("MAEIBDANGA")).toDouble());
    // As the stock postings count boxes.
    const double perBox = row.value(QStringLiteral("BOXDANWI")).toDouble();
    // The guards keep an empty box size out of the division and turn a negative stock into 0
    // boxes. The fraction is kept: 30 pieces at 12 to a box give 2.5.
    d.insert(QStringLiteral("BOXJAEGO"), stock > 0 && perBox > 0 ? stock / perBox : 0.0);
    return d;
}

// The subselect names the outer row as JAEPUM, so the text fits an UPDATE that gives the table no
// alias. It holds no parameters and can stand anywhere among the assignments without shifting
// their values.
QString productCategoryAndSizeRules() {
    return QStringLiteral(
        "JAEGUBUNK1 = COALESCE((SELECT FIRST 1 B.BULU_NO FROM JAEPUM_BULU B "
        "WHERE B.BULU_NAME = JAEPUM.JAEGUBUNK1_S ORDER BY B.BULU_NO), 10000), "
        "GUGAEK = CASE WHEN GUGAEK IS NULL OR GUGAEK = '' THEN '.' ELSE GUGAEK END");
}

// Appends the values in the order of its four question marks, so the returned text has to stand
// after all text whose parameters are already in params.
QString stampAssignments(const AuditStamp& stamp, QVariantList& params) {
    params << stamp.loginName << stamp.gubun << stamp.date << stamp.time;
    return QStringLiteral("LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, "
                          "DATA_EDIT_TIME = ?");
}

// An input stands in several assignments, and its value must be bound once for each place. The
// text is therefore built with numbered marks and then scanned from left to right, each mark
// becoming '?' and appending its value. With only HEUNJAEGO given and more than one warehouse, its
// value is appended five times: twice for the shortage, once for the stock value, twice for the
// boxes. The four stamp values follow.
QString productRulesAssignments(const ProductValues& newInputs, const AuditStamp& stamp,
                                QVariantList& params) {
    // Each input as an expression: the new value's parameter, or the column.
    // The placeholders are numbered here and turned into '?' in text order.
    QVariantList values;
    auto input = [&](const char* column) -> QString {
        const QString c = QString::fromLatin1(column);
        // A null column counts as 0, as it does in productDerivedColumns; otherwise one null would
        // make the whole expression null.
        if (!newInputs.contains(c)) return QStringLiteral("COALESCE(%1, 0)").arg(c);
        values << newInputs.value(c);
        // The cast gives the parameter a type, which Firebird cannot infer when both sides of an
        // operator are parameters. The number in the mark is the index of the value just appended.
        return QStringLiteral("COALESCE(CAST(?{%1} AS DOUBLE PRECISION), 0)").arg(values.size() - 1);
    };
    const QString stock = input("HEUNJAEGO");
    const QString safety = input("ANJUNGJAEGO");
    const QString price = input("MAEIBDANGA");
    const QString perBox = input("BOXDANWI");
    QStringList set;
    set << productCategoryAndSizeRules();
    // The second condition does the work of the cut to 0 in productDerivedColumns: safety 10 with
    // stock 12 gives 0, with stock 4 gives 6.
    set << QStringLiteral("BUJOKJAEGO = CASE WHEN %1 > 0 AND %1 - %2 > 0 THEN %1 - %2 ELSE 0 END")
               .arg(safety, stock)
        << QStringLiteral("JAEGOJASAN = %1 * %2").arg(stock, price)
        << QStringLiteral("BOXJAEGO = CASE WHEN %1 > 0 AND %2 > 0 THEN %1 / %2 ELSE 0 END")
               .arg(stock, perBox);
    if (settings::singleWarehouse()) set << QStringLiteral("SIL_HEUNJAEGO = %1").arg(stock);
    QString text = set.join(QStringLiteral(", "));
    // Placeholders to '?' with their values in the order they stand.
    static const QRegularExpression placeholder(QStringLiteral("\\?\\{(\\d+)\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from) + QLatin1Char('?');
        params << values.at(m.captured(1).toInt());
        from = m.capturedEnd();
    }
    out += text.mid(from);
    // The stamps are added after the scan, since their question marks stand last and their values
    // must come behind those of the rules.
    return out + QStringLiteral(", ") + stampAssignments(stamp, params);
}

// A stored figure is checked against its range even if its value came as text; other columns are
// checked only when they hold a number, so names and dates pass. Nulls are skipped, so a cleared
// figure is not refused.
void checkProductFigures(const ProductValues& values) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant& v = it.value();
        if (v.isNull() || !v.isValid()) continue;
        const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                            v.typeId() == QMetaType::LongLong;
        if (storedFigure(QStringLiteral("JAEPUM"), it.key()))
            requireStoredFigure(QStringLiteral("JAEPUM"), it.key(), v.toDouble());
        else if (number)
            requireFinite(v.toDouble(), it.key());
    }
}

// Adds the product's table and key to the shared comparison. The stored name is looked up only
// when the caller gives none.
void refuseProductChangedSinceRead(db::Connection& conn, db::Transaction& tr, int productKey,
                                   const ProductValues& asRead, const db::ShownAs* shown) {
    const QString table = QStringLiteral("JAEPUM");
    const db::ColumnsAsRead columns(asRead.keyValueBegin(), asRead.keyValueEnd());
    db::refuseChangedSinceRead(
        conn, tr, table, kKey, productKey, columns,
        shown ? *shown : storedShownAs(conn, tr, table, kKey, productKey, columns));
}

bool saveProductChanges(db::Connection& conn, db::Transaction& tr, int productKey,
                        const ProductValues& changes, const AuditStamp& stamp,
                        const ProductValues* asRead, const db::ShownAs* shown) {
    static const QString lockSql =
        QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ? WITH LOCK")
            .arg(ruleInputs().join(QStringLiteral(", ")));
    // Comes before the lock, so a figure out of range is refused without touching the row.
    checkProductFigures(changes);
    const db::QueryResult stored = conn.select(lockSql, {productKey}, &tr);
    if (stored.rows.empty()) return false;
    // Has to follow the lock, which lasts until the transaction ends: before it, another writer
    // could still change a column between this check and the update.
    if (asRead) refuseProductChangedSinceRead(conn, tr, productKey, *asRead, shown);
    // Edits win over the locked values. If a price is edited to 500 while a posting has moved the
    // stock from 10 to 7, JAEGOJASAN becomes 7 * 500 = 3500, and HEUNJAEGO itself is not written.
    ProductValues merged;
    for (int i = 0; i < ruleInputs().size(); ++i) {
        const QString& column = ruleInputs()[i];
        merged.insert(column, changes.contains(column) ? changes.value(column)
                                                       : stored.rows[0][size_t(i)]);
    }

    ProductValues write = changes;
    // The key only selects the row in the WHERE and is not assigned, even when it is among the
    // changes.
    write.remove(kKey);
    const ProductValues derived = productDerivedColumns(conn, &tr, merged);
    // Warehouse 1 given with the total (the other warehouses kept) stays as
    // given: the single-warehouse copy of the total would count them twice.
    for (auto it = derived.begin(); it != derived.end(); ++it)
        if (!(it.key() == QLatin1String("SIL_HEUNJAEGO") && changes.contains(it.key())))
            write.insert(it.key(), it.value());
    // Inserted last, so the stamps replace any edit of these four columns.
    write.insert(QStringLiteral("LOGIN_NAME"), stamp.loginName);
    write.insert(QStringLiteral("DATA_EDIT_GUBUN"), stamp.gubun);
    write.insert(QStringLiteral("DATA_EDIT_DATE"), stamp.date);
    write.insert(QStringLiteral("DATA_EDIT_TIME"), stamp.time);

    // One pass fills both lists, so names and values stay paired although a QHash has no fixed
    // order. The product key is bound last, to match the WHERE.
    QStringList set;
    db::Params params;
    for (auto it = write.begin(); it != write.end(); ++it) {
        checkColumnName(it.key());
        set << it.key() + QStringLiteral(" = ?");
        params << it.value();
    }
    params << productKey;
    conn.execute(QStringLiteral("UPDATE JAEPUM SET ") + set.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE JAEPUMCOUNT = ?"),
                 params, &tr);
    return true;
}

bool saveProductChanges(db::Connection& conn, int productKey, const ProductValues& changes) {
    // Made once outside the transaction, so a repeated run writes the same stamp. No values as
    // read are passed here, so the edits overwrite whatever their columns hold by then.
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        return saveProductChanges(conn, tr, productKey, changes, stamp);
    });
}

// Checks the figures of all columns first, then lays the derived values into the dataset's row.
// Columns the dataset lacks are skipped, both as inputs and as results.
void productInsertRules(db::Dataset& ds) {
    ProductValues typed;
    for (const db::ColumnInfo& c : ds.columns()) typed.insert(c.name, ds.value(c.name));
    checkProductFigures(typed);
    ProductValues row;
    for (const QString& column : ruleInputs())
        if (ds.hasField(column)) row.insert(column, ds.value(column));
    const ProductValues derived = productDerivedColumns(*ds.connection(), ds.transaction(), row);
    for (auto it = derived.begin(); it != derived.end(); ++it)
        if (ds.hasField(it.key())) ds.setValue(it.key(), it.value());
}

void productWriteChanges(db::Dataset& ds) {
    ProductValues changes, asRead;
    for (const db::Dataset::ChangedItem& c : ds.changedItems()) {
        changes.insert(c.column, c.value);
        asRead.insert(c.column, c.asRead);
    }
    db::Connection& conn = *ds.connection();
    // The old value of the key finds the stored row even if the key field was edited.
    const int key = ds.oldValue(kKey).toInt();
    const db::ShownAs shown = ds.shownAs();
    const auto gone = [&] { return db::RowGoneError(QStringLiteral("JAEPUM"), key, shown); };
    bool found;
    try {
        // Every save, waited or not, writes only what another PC left as this
        // window read it.
        if (db::Transaction* tr = ds.transaction()) {
            // A dataset already in a transaction has the save join it; neither a commit nor a
            // repeat happens here.
            found = saveProductChanges(conn, *tr, key, changes, makeAuditStamp(conn, false),
                                       &asRead, &shown);
        } else {
            const AuditStamp stamp = makeAuditStamp(conn, false);
            found = db::runInTransaction(conn, [&](db::Transaction& tr) {
                return saveProductChanges(conn, tr, key, changes, stamp, &asRead, &shown);
            });
        }
    } catch (const db::RowGoneError&) {
        // A row found missing by the check inside the save leads to the same error as a save that
        // returns false, with the window's name for the product.
        throw gone();
    }
    if (!found) throw gone();
}

void applyScheduledPriceDates(db::Connection& conn, const QDate& today) {
    // The dates are timestamps: any time on the working date has come.
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        // For a working date of 10 May the limit is 11 May 00:00: a date of 10 May 15:00 is taken,
        // 11 May is not. Rows whose price date already equals the scheduled one are left out, so a
        // second run changes nothing and announces nothing.
        if (conn.execute(QStringLiteral("UPDATE JAEPUM SET JAEPUMDATE = JP_JAEPUM_DATE_2 WHERE "
                                        "(JP_JAEPUM_DATE_2 < ?) and (JP_JAEPUM_DATE_2 <> JAEPUMDATE) "
                                        "and (JAE_STOP = ?)"),
                         {today.addDays(1), QStringLiteral("사용")}, &tr) > 0)
            announceAfterCommit(tr, Change::Product, -1);
    });
}

}  // namespace vimbo
