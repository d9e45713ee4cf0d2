/*
 * Builds and runs the product selects and carries out the small product writes around them.
 * productSelectSql turns a ProductQuery into SQL text; openProductQuery runs it on the dataset's
 * own connection, or through conn into memory, and then sets the display formats. Saving a
 * location and deleting a product keep their check and their write in one transaction, while
 * rewriteLineCopies joins the caller's. setRoundingFromSettings has to come before
 * applyPercentages if the settings are to count.
 */
#include "products/productpicks.h"

#include <QStringList>
#include <vector>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/db/fbconnection.h"
#include "core/money/rounding.h"
#include "core/productsave.h"
#include "core/settings.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"

namespace vimbo::products {

// With namesOnly the same column is selected and grouped by, so a name shared by several products
// comes back once.
QString productSelectSql(const ProductQuery& q) {
    const QString name = QStringLiteral("JAEPUMNAME");
    return TDM1::composeSelect(QStringLiteral("JaePum"), q.namesOnly ? name : QStringLiteral("*"),
                               q.where, q.namesOnly ? name : QString(), q.orderBy,
                               q.rows > 0 ? q.rows : 0);
}

void setProductFormats(db::Dataset& ds, bool pickerFormats) {
    for (const char* f : {"JAEPUMDATE", "JAE_IBGO_DATE", "JAE_CHULGO_DATE", "JP_JAEPUM_DATE_2"})
        ds.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("yyyy-mm-dd"));
    ds.setDisplayFormat(QStringLiteral("DATA_EDIT_DATE"), QStringLiteral("yyyy/mm/dd"));
    for (const char* f : {"HEUNJAEGO", "ANJUNGJAEGO", "MAEIBDANGA", "MAECHULDANGA", "SOBIJAGA",
                          "PANMAEPAY1", "PANMAEPAY2", "PANMAEPAY3", "BOXJAEGO", "BOXDANWI"})
        ds.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("#,##0.##"));
    for (const char* f : {"BUJOKJAEGO", "JAEGOJASAN"})
        ds.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("#,##0"));
    // Runs last because it replaces the two-decimal format the loop above gave MAEIBDANGA; placed
    // earlier, it would be overwritten itself.
    if (pickerFormats) ds.setDisplayFormat(QStringLiteral("MAEIBDANGA"), QStringLiteral("#,##0"));
}

void openProductQuery(db::Connection& conn, db::Dataset& ds, const ProductQuery& q) {
    const QString sql = productSelectSql(q);
    // A connected dataset is closed first, and its old parameters are cleared so that none from
    // the previous query stay beside the new ones.
    if (ds.connection()) {
        ds.close();
        ds.clearParams();
        ds.setSelectSql(sql);
        for (auto it = q.params.begin(); it != q.params.end(); ++it)
            ds.setParam(it.key(), it.value());
        ds.open();
    } else {
        const db::NamedSql ns = db::parseNamedParams(sql);
        db::Params p;
        // The positional values must follow the order of ns.names, so the names lead and each is
        // looked up without regard to case. A name without a value is bound as null, not skipped,
        // which keeps later values in their places.
        for (const QString& name : ns.names) {
            QVariant v;
            for (auto it = q.params.begin(); it != q.params.end(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) v = it.value();
            p << v;
        }
        db::QueryResult r = conn.select(ns.sql, p);
        ds.setRows(std::move(r.columns), std::move(r.rows));
    }
    // These are the plain formats, with decimals on MAEIBDANGA; a caller wanting the picker's has
    // to call setProductFormats again with true after opening.
    setProductFormats(ds);
}

QString storedStorageLocation(db::Connection& conn, int productKey) {
    return conn
        .scalar(QStringLiteral("SELECT BOGUANWICHI FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {productKey})
        .toString();
}

bool saveStorageLocation(db::Connection& conn, int productKey, const QString& location,
                         const QVariant& asRead) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // Checked on every run: the editor's value is what the clerk saw, however old.
        refuseProductChangedSinceRead(conn, tr, productKey,
                                      {{QStringLiteral("BOGUANWICHI"), asRead}});
        return conn.execute(
                   QStringLiteral("UPDATE JAEPUM SET BOGUANWICHI = ? WHERE JAEPUMCOUNT = ?"),
                   {location, productKey}, &tr) > 0;
    });
}

int resyncCategoryCodes(db::Connection& conn,
                        const std::function<void(int, int)>& progress) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    const bool single = settings::singleWarehouse();
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        const db::QueryResult cats = conn.select(
            QStringLiteral("SELECT JAE_COUNT, BULU_NO, BULU_NAME FROM JAEPUM_BULU "
                           "ORDER BY BULU_NO, JAE_COUNT"),
            {}, &tr);
        // The position in the sorted list becomes the number, and a row already holding it is not
        // written. Stored numbers 1, 3, 3 become 1, 2, 3: of the tied pair the lower JAE_COUNT
        // gets 2, and the other keeps its 3.
        for (size_t i = 0; i < cats.rows.size(); ++i) {
            const int number = int(i) + 1;
            if (cats.rows[i][1].isNull() || cats.rows[i][1].toInt() != number)
                conn.execute(QStringLiteral("UPDATE JAEPUM_BULU SET BULU_NO = ? WHERE JAE_COUNT = ?"),
                             {number, cats.rows[i][0]}, &tr);
        }
        const int products = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM"), {}, &tr).toInt();
        // Renumbered categories are kept even when there are no products; returning 0 here just
        // ends the work.
        if (products == 0) return 0;
        // The product save's rules and stamps on every product whose number moves.
        const QString update =
            QStringLiteral(
                "UPDATE JAEPUM SET JAEGUBUNK1 = ?, "
                "GUGAEK = CASE WHEN GUGAEK IS NULL OR GUGAEK = '' THEN '.' ELSE GUGAEK END, "
                "BUJOKJAEGO = CASE WHEN ANJUNGJAEGO > 0 AND ANJUNGJAEGO - COALESCE(HEUNJAEGO, 0) > 0 "
                "THEN ANJUNGJAEGO - COALESCE(HEUNJAEGO, 0) ELSE 0 END, "
                "JAEGOJASAN = COALESCE(HEUNJAEGO, 0) * COALESCE(MAEIBDANGA, 0), "
                "BOXJAEGO = CASE WHEN HEUNJAEGO > 0 AND BOXDANWI > 0 THEN HEUNJAEGO / BOXDANWI "
                "ELSE 0 END, %1"
                "LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? "
                "WHERE JAEGUBUNK1_S = ? AND JAEGUBUNK1 IS DISTINCT FROM ?")
                .arg(single ? QStringLiteral("SIL_HEUNJAEGO = COALESCE(HEUNJAEGO, 0), ")
                            : QString());
        // Products are matched by category name, not by the old number. With ANJUNGJAEGO 10 and
        // HEUNJAEGO 4 the statement stores a shortage of 6, with HEUNJAEGO 12 it stores 0. IS
        // DISTINCT FROM also catches a null number, which a plain inequality would pass over.
        const int total = int(cats.rows.size());
        for (int i = 0; i < total; ++i) {
            const int number = i + 1;
            conn.execute(update,
                         {number, stamp.loginName, stamp.gubun, stamp.date, stamp.time,
                          cats.rows[size_t(i)][2], number},
                         &tr);
            if (progress) progress(i + 1, total);
        }
        return products;
    });
}

bool stockWarningDue(double stock) { return settings::stockWarning() && stock < 1; }

// Mode 0 tells applyPercentages to leave prices unrounded. A setting other than None or Up rounds
// toward zero.
void setRoundingFromSettings(PriceInputs& in) {
    const settings::PriceRounding r = settings::priceRounding();
    in.roundUnit = settings::priceRoundingUnit();
    in.roundMode = r == settings::PriceRounding::None ? 0
                   : r == settings::PriceRounding::Up ? kRoundUp
                                                      : kRoundTowardZero;
}

std::optional<std::array<double, 5>> applyPercentages(const PriceInputs& in) {
    // A typed purchase price of 0 goes on and turns the prices with a percentage into 0; it takes
    // an empty field as well to stop here.
    if (!(in.purchase > 0) && in.purchaseEmpty) return std::nullopt;
    std::array<double, 5> out;
    for (int i = 0; i < 5; ++i) {
        // A price without a percentage keeps its value. A purchase price of 1250 at 130 percent
        // gives 1250 * 130 / 100 = 1625.
        out[size_t(i)] = in.prices[i];
        if (in.percents[i]) out[size_t(i)] = in.purchase * *in.percents[i] / 100.0;
    }
    // Rounding covers the five prices alike, including those kept without a percentage.
    if (in.roundMode == 0 || in.roundUnit == 0) return out;
    for (double& p : out) p = double(Round_By_Unit(in.roundMode, in.roundUnit, p));
    return out;
}

bool productUsedByLines(db::Connection& conn, int productKey, db::Transaction* tr) {
    return !conn.select(QStringLiteral("SELECT FIRST 1 1 FROM PANMAE WHERE JAEPUMCOUNT = ?"),
                        {productKey}, tr)
                .rows.empty();
}

bool deleteUnusedProduct(db::Connection& conn, int productKey) {
    // The check runs in the same transaction as the delete, so both belong to one unit of work.
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        if (productUsedByLines(conn, productKey, &tr)) return false;
        conn.execute(QStringLiteral("DELETE FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {productKey}, &tr);
        return true;
    });
}

int countProductLines(db::Connection& conn, int productKey) {
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE JAEPUMCOUNT = ?"),
                       {productKey})
        .toInt();
}

int rewriteLineCopies(db::Connection& conn, db::Transaction& tr, int productKey,
                      const QString& name, const QString& spec, const QString& category) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    // Lines keep an empty size as the product does.
    const QString lineSpec = spec.isEmpty() ? QStringLiteral(".") : spec;
    // The new values are bound twice, first to be stored and, after the key, to be compared. The
    // comparison handles nulls, so a line with a null copy is rewritten, while a line that already
    // agrees keeps its old stamp.
    return conn.execute(
        QStringLiteral("UPDATE PANMAE SET S_JAEPUM_NAME = ?, S_GUGAEK = ?, H_CODE = ?, "
                       "LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? "
                       "WHERE JAEPUMCOUNT = ? AND (S_JAEPUM_NAME IS DISTINCT FROM ? OR "
                       "S_GUGAEK IS DISTINCT FROM ? OR H_CODE IS DISTINCT FROM ?)"),
        {name, lineSpec, category, stamp.loginName, stamp.gubun, stamp.date, stamp.time,
         productKey, name, lineSpec, category},
        &tr);
}

bool nameSpecExists(db::Connection& conn, const QString& name, const QString& spec) {
    return !conn.select(QStringLiteral(
                            "SELECT FIRST 1 1 FROM JAEPUM WHERE JAEPUMNAME = ? AND GUGAEK = ?"),
                        {name, spec})
                .rows.empty();
}

bool codeExists(db::Connection& conn, const QString& code) {
    return !conn.select(QStringLiteral("SELECT FIRST 1 1 FROM JAEPUM WHERE JAEPUMCODE = ?"),
                        {code})
                .rows.empty();
}

namespace {

std::vector<int> productKeysNamed(db::Connection& conn, const QString& name) {
    std::vector<int> keys;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT JAEPUMCOUNT FROM JAEPUM WHERE JAEPUMNAME = ?"), {name})
             .rows)
        keys.push_back(r[0].toInt());
    return keys;
}

}  // namespace

// Keeps a reference to conn, which must outlive the watch. The keys are read here, so build it
// before the registration: a product saved earlier counts as already there.
NewProductWatch::NewProductWatch(db::Connection& conn, const QString& name)
    : conn_(conn), name_(name) {
    for (int key : productKeysNamed(conn, name)) before_.insert(key);
}

// Reads the keys afresh on each call and leaves before_ alone. With 12 and 40 noted at the start
// and 12, 40 and 57 now, the answer is 57; a product registered under another name gives nullopt.
std::optional<int> NewProductWatch::added() const {
    for (int key : productKeysNamed(conn_, name_))
        if (!before_.contains(key)) return key;
    return std::nullopt;
}

}  // namespace vimbo::products
