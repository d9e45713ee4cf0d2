/*
 * Runs each bulk tool as set-based SQL inside one transaction. A tool that stamps its rows takes
 * the audit stamp before the transaction starts, so all its statements, and a rerun of the body,
 * carry the same one. The body then builds its parameters afresh, executes, and registers change
 * notices for after the commit. Parameters are positional: values must be appended in the order
 * their "?" appear in the finished text, including those that the rule and stamp helpers add. Work
 * limited to a list of product keys is split into blocks, all within the same transaction.
 */
#include "products/bulktools.h"

#include <QStringList>

#include "core/changes.h"
#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"
#include "core/numbers.h"
#include "core/productsave.h"
#include "core/stamps.h"

namespace vimbo::products::bulk {

namespace {

// The engine takes at most 1500 values in one IN list.
constexpr int kKeysPerStatement = 1000;

// Runs sql once per block of keys; "%1" in sql stands for the key list.
int forKeyBlocks(db::Connection& conn, db::Transaction& tr, const QString& sql,
                 const db::Params& leading, const QList<int>& keys) {
    // Every block starts from a fresh copy of the leading values and adds its own keys, so the key
    // list must hold the last "?" of sql. With 2500 keys this runs three statements of 1000, 1000
    // and 500 keys; with none it runs nothing and returns 0. The result is the sum of the rows
    // written, so a key repeated in two blocks counts twice if the statement still matches its row
    // the second time.
    int changed = 0;
    for (qsizetype at = 0; at < keys.size(); at += kKeysPerStatement) {
        const qsizetype n = std::min<qsizetype>(kKeysPerStatement, keys.size() - at);
        db::Params p = leading;
        for (qsizetype i = 0; i < n; ++i) p << keys[at + i];
        QStringList marks(n, QStringLiteral("?"));
        changed += conn.execute(sql.arg(marks.join(QLatin1Char(','))), p, &tr);
    }
    return changed;
}

// Tied to the transaction rather than emitted here, so that listeners who read again find
// committed data. The tools change many rows, so -1 is passed and no single key.
void tellProductsChanged(db::Transaction& tr) {
    afterCommit(tr, [] { emit changes().productChanged(-1); });
}

void tellSlipsChanged(db::Transaction& tr) {
    afterCommit(tr, [] { emit changes().slipsChanged(-1); });
}

// The product of a line by its name and size; among several the last in the
// maintenance order (category, name, size, part number), whose save a
// product-by-product walk would leave standing.
const QString kProductOfLine = QStringLiteral(
    "(SELECT FIRST 1 P.JAEGUBUNK1_S FROM JAEPUM P WHERE P.JAEPUMNAME = PANMAE.S_JAEPUM_NAME "
    "AND P.GUGAEK = PANMAE.S_GUGAEK "
    "ORDER BY P.JAEGUBUNK1_S DESC, P.JAEPUMNAME DESC, P.GUGAEK DESC, P.COLOR DESC)");

}  // namespace

// The order of the steps matters. Products and lines both get their "." first, because the
// category step joins on name and size with "=", and an empty size stored as NULL would match
// nothing. A line and a product that were both blank therefore find each other in the same run.
BlankSpecResult fillBlankSpecs(db::Connection& conn) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        BlankSpecResult r;
        db::Params p;
        const QString rules = productRulesAssignments({}, stamp, p);
        r.products = conn.execute(
            QStringLiteral("UPDATE JAEPUM SET GU_JAEPUMCOUNT = COALESCE(GU_JAEPUMCOUNT, 0), ") +
                rules + QStringLiteral(" WHERE GUGAEK IS NULL OR GUGAEK = ''"),
            p, &tr);
        db::Params lp;
        const QString lineStamp = stampAssignments(stamp, lp);
        r.lines = conn.execute(QStringLiteral("UPDATE PANMAE SET S_GUGAEK = '.', ") + lineStamp +
                                   QStringLiteral(" WHERE S_GUGAEK IS NULL OR S_GUGAEK = ''"),
                               lp, &tr);
        db::Params cp;
        const QString categoryStamp = stampAssignments(stamp, cp);
        // The EXISTS test spares lines without a matching product, whose subquery would yield NULL
        // and wipe their category. IS DISTINCT FROM treats NULL as an ordinary value: a line with
        // no category yet is filled, while one that already agrees is neither written nor stamped
        // nor counted. The product subquery goes in twice but holds no "?", so the stamp's values
        // are the only parameters.
        r.categoryLines = conn.execute(
            QStringLiteral("UPDATE PANMAE SET H_CODE = %1, %2 WHERE EXISTS (SELECT 1 FROM JAEPUM P "
                           "WHERE P.JAEPUMNAME = PANMAE.S_JAEPUM_NAME AND P.GUGAEK = "
                           "PANMAE.S_GUGAEK) AND H_CODE IS DISTINCT FROM %1")
                .arg(kProductOfLine, categoryStamp),
            cp, &tr);
        db::Params hp;
        const QString headerStamp = stampAssignments(stamp, hp);
        // Added after the stamp's values, since its "?" stands in the WHERE clause behind them.
        hp << QStringLiteral("<<재고관리>>");
        r.stockSlips = conn.execute(QStringLiteral("UPDATE PANMAETOP SET GITAPAY4 = 0, ") +
                                        headerStamp +
                                        QStringLiteral(" WHERE TOP_GOGAEKNAME = ? AND GITAPAY4 <> 0"),
                                    hp, &tr);
        tellProductsChanged(tr);
        tellSlipsChanged(tr);
        return r;
    });
}

int resyncLinesFrom(db::Connection& conn, const QDate& from) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // Checked before any write, so -1 (no products) stays distinct from 0 (products, but no
        // line to write).
        if (conn.select(QStringLiteral("SELECT FIRST 1 1 FROM JAEPUM"), {}, &tr).rows.empty())
            return -1;
        db::Params p;
        const QString lineStamp = stampAssignments(stamp, p);
        // The date follows the stamp's values because %5 is placed in the SET clause, ahead of the
        // WHERE.
        p << from;
        // Builds a lookup by product key, not by name, so lines still find a product that has been
        // renamed. The column name becomes part of the SQL text, so pass fixed names only.
        auto of = [](const char* column) {
            return QStringLiteral("(SELECT P.%1 FROM JAEPUM P WHERE P.JAEPUMCOUNT = PANMAE.JAEPUMCOUNT)")
                .arg(QString::fromLatin1(column));
        };
        const int n = conn.execute(
            QStringLiteral(
                "UPDATE PANMAE SET S_JAEPUM_NAME = %1, S_GUGAEK = %2, "
                "S_JAEPUMCODE = CASE WHEN S_JAEPUMCODE IS NULL OR S_JAEPUMCODE = '' THEN %3 "
                "ELSE S_JAEPUMCODE END, "
                "S_COLOR = CASE WHEN S_COLOR IS NULL OR S_COLOR = '' THEN %4 ELSE S_COLOR END, %5 "
                "WHERE PANMAEDATE >= ? AND EXISTS (SELECT 1 FROM JAEPUM P WHERE P.JAEPUMCOUNT = "
                "PANMAE.JAEPUMCOUNT)")
                .arg(of("JAEPUMNAME"), of("GUGAEK"), of("JAEPUMCODE"), of("COLOR"), lineStamp),
            p, &tr);
        tellSlipsChanged(tr);
        return n;
    });
}

int reorderByCategories(db::Connection& conn) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        const db::QueryResult cats = conn.select(
            QStringLiteral("SELECT JAE_COUNT, BULU_NO FROM JAEPUM_BULU ORDER BY BULU_NO, JAE_COUNT"),
            {}, &tr);
        // Numbers follow the position in the sorted list, with the key deciding between equal
        // numbers: 2, 5, 5 become 1, 2, 3. A row that already bears its number is not written.
        // This has to come before the product update, which reads the new numbers.
        for (size_t i = 0; i < cats.rows.size(); ++i) {
            const int number = int(i) + 1;
            if (cats.rows[i][1].isNull() || cats.rows[i][1].toInt() != number)
                conn.execute(
                    QStringLiteral("UPDATE JAEPUM_BULU SET BULU_NO = ? WHERE JAE_COUNT = ?"),
                    {number, cats.rows[i][0]}, &tr);
        }
        const int products =
            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM"), {}, &tr).toInt();
        // Returning here still ends the transaction normally, so the renumbering above is kept; no
        // product notice is sent.
        if (products == 0) return 0;
        // The rule itself reads the renumbered table; only products whose
        // number moves are saved.
        db::Params p;
        const QString rules = productRulesAssignments({}, stamp, p);
        // Compares the stored number with the one the category name now leads to. If a category
        // moved from 5 to 3, its products still hold 5 and are saved; a product without a known
        // category that already holds 10000 is left alone. The row count is dropped, as the
        // function returns the number of all products.
        conn.execute(
            QStringLiteral("UPDATE JAEPUM SET ") + rules +
                QStringLiteral(
                    " WHERE JAEGUBUNK1 IS DISTINCT FROM COALESCE((SELECT FIRST 1 B.BULU_NO FROM "
                    "JAEPUM_BULU B WHERE B.BULU_NAME = JAEPUM.JAEGUBUNK1_S ORDER BY B.BULU_NO), "
                    "10000)"),
            p, &tr);
        tellProductsChanged(tr);
        return products;
    });
}

int copyGroupingToLines(db::Connection& conn) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // Replaces a grouping the line already has, and counts lines whose value stays the same.
        // The EXISTS test keeps a product with an empty grouping from blanking its lines. No audit
        // stamp is written.
        const int n = conn.execute(
            QStringLiteral(
                "UPDATE PANMAE SET SB_JP_TOP_GB_S = (SELECT P.JP_TOP_GB_S FROM JAEPUM P WHERE "
                "P.JAEPUMCOUNT = PANMAE.JAEPUMCOUNT) WHERE EXISTS (SELECT 1 FROM JAEPUM P WHERE "
                "P.JAEPUMCOUNT = PANMAE.JAEPUMCOUNT AND P.JP_TOP_GB_S IS NOT NULL AND "
                "P.JP_TOP_GB_S <> '')"),
            {}, &tr);
        tellSlipsChanged(tr);
        return n;
    });
}

int setPriceDateOfAll(db::Connection& conn, const QDate& date) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The date goes in first because JAEPUMDATE = ? opens the SET clause; the rules append
        // their values behind it.
        db::Params p{date};
        const QString rules = productRulesAssignments({}, stamp, p);
        const int n =
            conn.execute(QStringLiteral("UPDATE JAEPUM SET JAEPUMDATE = ?, ") + rules, p, &tr);
        tellProductsChanged(tr);
        return n;
    });
}

void setMarks(db::Connection& conn, const QList<int>& productKeys, bool marked) {
    if (productKeys.isEmpty()) return;
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The mark is the one leading value, ahead of the keys. No change notice is registered, so
        // other windows learn of new marks only by reading them.
        forKeyBlocks(conn, tr,
                     QStringLiteral("UPDATE JAEPUM SET GU_JAEPUMCOUNT = ? WHERE JAEPUMCOUNT IN (%1)"),
                     {marked ? 1 : 0}, productKeys);
    });
}

void clearAllMarks(db::Connection& conn) {
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The condition limits the write to marked rows, so the others are not touched or locked.
        conn.execute(QStringLiteral("UPDATE JAEPUM SET GU_JAEPUMCOUNT = 0 WHERE GU_JAEPUMCOUNT = 1"),
                     {}, &tr);
    });
}

// Reads in the same block size as the writes. The result comes in the order the engine returns the
// rows, not in that of productKeys, and an empty list gives an empty result without a query.
QList<int> markedAmong(db::Connection& conn, const QList<int>& productKeys) {
    QList<int> out;
    for (qsizetype at = 0; at < productKeys.size(); at += kKeysPerStatement) {
        const qsizetype n = std::min<qsizetype>(kKeysPerStatement, productKeys.size() - at);
        db::Params p;
        for (qsizetype i = 0; i < n; ++i) p << productKeys[at + i];
        const db::QueryResult r = conn.select(
            QStringLiteral("SELECT JAEPUMCOUNT FROM JAEPUM WHERE GU_JAEPUMCOUNT = 1 AND "
                           "JAEPUMCOUNT IN (%1)")
                .arg(QStringList(n, QStringLiteral("?")).join(QLatin1Char(','))),
            p);
        for (const db::Row& row : r.rows) out << row[0].toInt();
    }
    return out;
}

int deleteMarked(db::Connection& conn, const QList<int>& productKeys) {
    if (productKeys.isEmpty()) return 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The stored mark is tested by the DELETE itself, so a product that another PC has
        // unmarked since the list was drawn up survives. A key given twice counts once, as its row
        // is gone by the second time.
        const int n = forKeyBlocks(
            conn, tr,
            QStringLiteral("DELETE FROM JAEPUM WHERE GU_JAEPUMCOUNT = 1 AND JAEPUMCOUNT IN (%1)"),
            {}, productKeys);
        tellProductsChanged(tr);
        return n;
    });
}

int redateMarked(db::Connection& conn, const QList<int>& productKeys, DateColumn column,
                 const QDate& date) {
    if (productKeys.isEmpty()) return 0;
    const AuditStamp stamp = makeAuditStamp(conn, false);
    // A column name cannot be a "?" parameter, so it is picked from two fixed names and joined
    // into the text.
    const QString target = column == DateColumn::PriceBase ? QStringLiteral("JAEPUMDATE")
                                                           : QStringLiteral("JP_JAEPUM_DATE_2");
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        db::Params p{date};
        const QString rules = productRulesAssignments({}, stamp, p);
        // Date and rule values lead, the keys follow. The text is joined with "+" so that %1 stays
        // open for the key list that forKeyBlocks fills in. Clearing the mark in the same
        // statement means a key repeated in a later block no longer matches and is not counted
        // again.
        const int n = forKeyBlocks(
            conn, tr,
            QStringLiteral("UPDATE JAEPUM SET ") + target +
                QStringLiteral(" = ?, GU_JAEPUMCOUNT = 0, ") + rules +
                QStringLiteral(" WHERE GU_JAEPUMCOUNT = 1 AND JAEPUMCOUNT IN (%1)"),
            p, productKeys);
        tellProductsChanged(tr);
        return n;
    });
}

namespace {
struct PriceItem {
    const char* item;
    const char* column;
};
// The order here is the order priceItems returns. Keep the purchase price first: setCategoryPrice
// names the first entry when no item is given, and priceColumnOf falls back to that entry's
// column.
const PriceItem kPriceItems[] = {
    {"매입 단가", "MAEIBDANGA"}, {"매출 단가", "MAECHULDANGA"}, {"소매 단가", "SOBIJAGA"},
    {"A_단가", "PANMAEPAY1"},    {"B_단가", "PANMAEPAY2"},      {"C_단가", "PANMAEPAY3"},
};
}  // namespace

const QStringList& priceItems() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList items = [] {
        QStringList l;
        for (const PriceItem& p : kPriceItems) l << QString::fromUtf8(p.item);
        return l;
    }();
    return items;
}

QString priceColumnOf(const QString& item) {
    for (const PriceItem& p : kPriceItems)
        if (item == QString::fromUtf8(p.item)) return QString::fromLatin1(p.column);
    return QStringLiteral("MAEIBDANGA");
}

int setCategoryPrice(db::Connection& conn, const QString& category, const QString& item,
                     double amount) {
    // Runs ahead of the stamp and the transaction, with the item's label, or the first one if the
    // item is empty.
    requireAmount(amount, item.isEmpty() ? priceItems().value(0) : item);
    const QString column = priceColumnOf(item);
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        ProductValues inputs;
        // The right-hand sides of an UPDATE see the row as it was before the change, so a rule
        // that reads the purchase price from its column would get the old one. The new amount is
        // therefore handed over as an input; for the other price columns the inputs stay empty.
        if (column == QLatin1String("MAEIBDANGA")) inputs.insert(column, amount);
        db::Params p{amount};
        const QString rules = productRulesAssignments(inputs, stamp, p);
        // Last, to match the "?" in the WHERE clause: amount, rule values, category.
        p << category;
        const int n = conn.execute(QStringLiteral("UPDATE JAEPUM SET ") + column +
                                       QStringLiteral(" = ?, ") + rules +
                                       QStringLiteral(" WHERE UPPER(JAEGUBUNK1_S) = UPPER(?)"),
                                   p, &tr);
        tellProductsChanged(tr);
        return n;
    });
}

}  // namespace vimbo::products::bulk
