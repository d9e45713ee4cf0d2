/*
 * Supplies the values of new rows and completes rows before they are posted, for the datasets of a
 * TDM1. The public defaults functions return column and value pairs without touching the row.
 * Helpers in the unnamed namespace take a key, then write those pairs into the inserted row,
 * skipping columns the dataset lacks. Other helpers check, stamp and derive columns before a post.
 * installRowHooks ties both kinds to datasets by name; its hooks keep a reference to the TDM1,
 * which must therefore outlive them.
 */
#include "core/rowhooks.h"

#include <initializer_list>

#include "core/businessnumber.h"
#include "core/customersave.h"
#include "core/db/keys.h"
#include "core/dm1.h"
#include "core/money/balance.h"
#include "core/newrowdefaults.h"
#include "core/numbers.h"
#include "core/productsave.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/shownnames.h"
#include "core/slips/headersave.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/storedfigures.h"

namespace vimbo {

// Pairs of a customer column and the slip header column that receives it. newSlipHeaderDefaults
// walks the pairs to copy, and customerSlipHeaderDefaults builds its SELECT from the first names,
// so a pair added here must name a real GOGAEK column or that query fails.
const std::vector<std::pair<QString, QString>>& slipHeaderCustomerCopies() {
    static const std::vector<std::pair<QString, QString>> copies = {
        {QStringLiteral("GOGAEKNAME"), QStringLiteral("TOP_GOGAEKNAME")},
        {QStringLiteral("GOGUBUN_S"), QStringLiteral("TOP_GOGUBUN_S")},
        {QStringLiteral("DAMDANGNAME_S"), QStringLiteral("TOP_DAMDANGNAME_S")},
        {QStringLiteral("GO_JIYEG_S"), QStringLiteral("TOP_GO_JIYEG_S")},
        {QStringLiteral("TEL1"), QStringLiteral("TOP_TEL1")},
        {QStringLiteral("GITA1"), QStringLiteral("TOP_GO_GITA1")},
        {QStringLiteral("SAUP_GOGAEKNAME"), QStringLiteral("TOP_SAUP_GOGAEKNAME")},
        {QStringLiteral("GG_SG_GG_N"), QStringLiteral("TOP_GG_SG_GG_N")},
        {QStringLiteral("GG_SG_M_GOGAEKCOUNT"), QStringLiteral("TOP_GG_SG_M_GOGAEKCOUNT")},
    };
    return copies;
}

// Pure list building apart from the session's user name: the customer callback is asked once per
// pair with the customer's column name, and an empty answer still goes into the list. The key
// PANMAE_TOP_COUNT is not among the values; whoever inserts the row must supply it, as newHeader
// does.
NewRowValues newSlipHeaderDefaults(const QDate& today,
                                   const std::function<QVariant(const QString&)>& customer,
                                   const QVariant& category) {
    NewRowValues v;
    auto set = [&v](const char* column, const QVariant& value) {
        v.emplace_back(QString::fromLatin1(column), value);
    };
    for (const char* z : {"TOP_PANMAE_PAY", "TOP_PANMAE_MISU_PAY",
                          "TOP_MAEIB_PAY",  "TOP_MAEIB_MISU_PAY",
                          "PANMAEPAY",      "MISUPAY",
                          "TOPGITAN1",      "TOPGITAN2",
                          "HAPPAY_1",       "DC_HAP",
                          "GITAPAY4",       "IBGUM_PAY1",
                          "IBGUMPAY",       "DCPAY",
                          "NMONEY",         "NCACHE",
                          "BANGK",          "DCPAY_1",
                          "DCPAY_2",        "BANK_NAME_PAY",
                          "TOPGITAN3",      "T28N1",
                          "HAISA"})
        set(z, 0);
    const QString user = session().userName;
    set("LOGIN_NAME", user);
    set("LOGIN_NAME_1", user);
    set("PANMAEDATE", today);
    set("TOP_PANMAEDATE_2", today);
    set("JAEPUM_SAEBU_CHANGGO_INT", 1);
    set("TOP_CHAMGO_GUBUN", 1);
    for (const auto& [from, to] : slipHeaderCustomerCopies()) v.emplace_back(to, customer(from));
    set("TOP_CHAMGO_GUBUN_S", category);
    for (const char* z : {"TOP_N_PALLET", "TOP_N_1", "TOP_N_2", "TOP_N_3", "PM_GONG", "PM_VAT",
                          "MI_GONG", "MI_VAT", "MI_VAT_OC", "MI_GONG_OC", "SAEGUM_PRINT_INT",
                          "GU_JAEPUMPANMAETOPCOUNT", "TOP_GITAPAY4_PER", "TOP_MAGAM_COUNT"})
        set(z, 0);
    // These three hold the text "0", unlike SAEGUM_PRINT_INT in the list above, which gets a
    // number.
    for (const char* f : {"GEUN_PRT", "T32LOGI", "SAEGUM_PRINT"}) set(f, QStringLiteral("0"));
    return v;
}

// Gives the same defaults as newHeader, but for a customer named by key instead of the current row
// of Go_Query1. Both queries run in the caller's transaction, so they see its own uncommitted
// changes. A key that finds no customer yields empty copies, not an error.
NewRowValues customerSlipHeaderDefaults(db::Connection& conn, db::Transaction& tr, int customerKey,
                                        const QDate& today) {
    // Column names cannot be bound as parameters, so they are joined into the SQL text from the
    // fixed pair list, while the key is bound.
    QStringList copied;
    for (const auto& [from, to] : slipHeaderCustomerCopies()) copied << from;
    const db::QueryResult customer = conn.select(
        QStringLiteral("SELECT %1 FROM GOGAEK WHERE GOGAEKCOUNT = ?").arg(copied.join(", ")),
        {customerKey}, &tr);
    // Takes the category with the lowest GUBUN_COUNT2. newHeader runs the same query; change both
    // together or the two ways of making a slip will start with different categories.
    const QVariant category = conn.scalar(
        QStringLiteral("SELECT FIRST 1 GUBUN2_NAME FROM PANMAETOP_GUBUN2 ORDER BY GUBUN_COUNT2"),
        {}, &tr);
    return newSlipHeaderDefaults(
        today,
        [&](const QString& column) {
            // The SELECT lists its columns in the order of copied, so a name's position there is
            // also its position in the row: TEL1 is at index 4 in both. The emptiness test must
            // come before rows[0] is touched.
            const int i = int(copied.indexOf(column));
            return customer.rows.empty() || i < 0 ? QVariant() : customer.rows[0][size_t(i)];
        },
        category);
}

// Defaults of a money-book row, which starts as an expense. Bank, category, subject and code are
// passed in by the caller, so nothing is queried here; empty variants are accepted and stored as
// such. The key is again left to the caller.
NewRowValues newMoneyRowDefaults(const QDate& today, const QVariant& bankName,
                                 const QVariant& bankNumber, const QVariant& category,
                                 const QVariant& subject, const QVariant& code) {
    NewRowValues v;
    auto set = [&v](const char* column, const QVariant& value) {
        v.emplace_back(QString::fromLatin1(column), value);
    };
    set("IBGUM_PAY1", 0);
    set("MAEIB_MISU_PAY", 0);
    set("LOGIN_NAME", session().userName);
    set("PANMAEDATE", today);
    set("BANK_NAME_S1", bankName);
    set("BANK_NAME_S2", bankNumber);
    set("SUIB_JICHUL_GUBUN_S", JunPu_GuBun_Code::text(JunPu_GuBun_Code::Expense));
    set("PAY_T_NAME_S", category);
    set("PAY_GRUB_NAME_S", subject);
    set("PAY_GRUB_CODE_NAME_S", code);
    for (const char* z : {"TOP_N_PALLET", "TOP_N_1", "TOP_N_2", "TOP_N_3", "PM_GONG", "PM_VAT",
                          "MI_GONG", "MI_VAT"})
        set(z, 0);
    return v;
}

// The header callback is asked for header column names, and its answers land in the line's own
// columns. The line's PANMAEDATE is the given day, not a copy of the header's date. Neither the
// line key nor a link to the slip is set to a real value here.
NewRowValues newSlipLineDefaults(const QDate& today,
                                 const std::function<QVariant(const QString&)>& header) {
    NewRowValues v;
    auto set = [&v](const char* column, const QVariant& value) {
        v.emplace_back(QString::fromLatin1(column), value);
    };
    set("H_COUNT", 1);
    for (const char* z : {"GU_JAEPUMPANMAECOUNT",
                          "SURANG",
                          "DANGA",
                          "PANMAEPAY",
                          "JAEPUMCOUNT",
                          "PANMAE_NO",
                          "BOX_JAEGO",
                          "JAE_JANGSO_NO",
                          "SAE_GO_COUNT",
                          "SAE_GUBUN",
                          "J_MAEIB_DANGA_SUN",
                          "PANMAE_SURANG_1",
                          "PANMAE_SURANG_2",
                          "MAECHUL_GIBUN_SURANG",
                          "MAECHUL_BANIB_SURANG",
                          "MAEIB_GIBUN_SURANG",
                          "MAEIB_BANCHUL_SURANG",
                          "MAECHUL_GIBUN_PAY",
                          "MAECHUL_BANIB_PAY",
                          "MAEIB_GIBUN_PAY",
                          "MAEIB_BANCHUL_PAY",
                          "MAECHUL_MAEIB_HAP_SURANG",
                          "MAECHUL_MAEIB_HAP",
                          "SAEBU_VAT",
                          "SAEBU_HAP",
                          "SB_JP_DANGA_MC",
                          "SB_JP_DANGA_SM",
                          "SB_JP_DANGA_DC",
                          "SB_GITA_N1",
                          "SB_GITA_N2",
                          "SB_GITA_N3",
                          "SB_SUN_INOUT_N",
                          "SB_J_MAEIB_DANGA_SUN_PER",
                          "SB_J_MAEIB_DANGA_N",
                          "SB_JP_NO_N",
                          "SB_JP_GITA_N"})
        set(z, 0);
    set("PANMAEDATE", today);
    // Header column on the left, line column on the right. The target name cannot be formed by a
    // fixed prefix: most get "S_" in front, but TOP_GG_SG_GG_N goes to SB_GG_SG_GG_N, so each pair
    // is written out.
    static const std::pair<const char*, const char*> kHeaderCopies[] = {
        {"JUNPU_GUBUN_S", "S_JUNPU_GUBUN_S"},
        {"TOP_CHAMGO_GUBUN_S", "S_TOP_CHAMGO_GUBUN_S"},
        {"JAEPUM_SAEBU_CHANGGO_INT_S", "S_JAEPUM_SAEBU_CHANGGO_INT_S"},
        {"SUIB_JICHUL_GUBUN_S", "S_SUIB_JICHUL_GUBUN_S"},
        {"BANK_NAME_S1", "S_BANK_NAME_S1"},
        {"BANK_NAME_S2", "S_BANK_NAME_S2"},
        {"TOP_GOGAEKNAME", "S_TOP_GOGAEKNAME"},
        {"TOP_GOGUBUN_S", "S_TOP_GOGUBUN_S"},
        {"TOP_DAMDANGNAME_S", "S_TOP_DAMDANGNAME_S"},
        {"TOP_GO_JIYEG_S", "S_TOP_GO_JIYEG_S"},
        {"TOP_TEL1", "S_TOP_TEL1"},
        {"TOP_GO_GITA1", "S_TOP_GO_GITA1"},
        {"TOP_SAUP_GOGAEKNAME", "S_TOP_SAUP_GOGAEKNAME"},
        {"TOP_GG_SG_GG_N", "SB_GG_SG_GG_N"},
        {"TOP_GG_SG_M_GOGAEKCOUNT", "SB_GG_SG_M_GOGAEKCOUNT"},
    };
    for (const auto& [from, to] : kHeaderCopies)
        v.emplace_back(QString::fromLatin1(to), header(QString::fromLatin1(from)));
    return v;
}

// The three group values come from the caller; unit and markups come from the settings.
// JAEPUMCOUNT is missing on purpose of the split: newProduct takes the key before it applies this
// list.
NewRowValues newProductDefaults(const QDate& today, const QVariant& category, const QVariant& group,
                                const QVariant& topGroup) {
    NewRowValues v;
    auto set = [&v](const char* column, const QVariant& value) {
        v.emplace_back(QString::fromLatin1(column), value);
    };
    for (const char* f : {"JAEPUMDATE", "JP_JAEPUM_DATE_2", "JP_JAEPUM_DATE_3"}) set(f, today);
    set("DANWI", settings::newProductUnit());
    for (const char* z :
         {"GU_JAEPUMCOUNT", "BOXDANWI",          "HEUNJAEGO",  "ANJUNGJAEGO", "GICHO_JAEGO",
          "SIL_HEUNJAEGO",  "BOXJAEGO",          "BUJOKJAEGO", "JAEGOJASAN",  "MAEIBDANGA",
          "MAECHULDANGA",   "SOBIJAGA",          "PANMAEPAY1", "PANMAEPAY2",  "PANMAEPAY3",
          "CHANGGO_01",     "CHANGGO_02",        "CHANGGO_03", "CHANGGO_04",  "CHANGGO_05",
          "CHANGGO_06",     "CHANGGO_07",        "CHANGGO_08", "CHANGGO_09",  "CHANGGO_10",
          "JAEPUM_VAT_PAY", "TEMP_CHEK_NUMERIC", "JP_NO_N",    "JP_GITA_N"})
        set(z, 0);
    set("JAE_STOP", QStringLiteral("사용"));
    const char* const markups[] = {"MAECHULDANGA_PRO", "SOBIJAGA_PRO", "PANMAEPAY1_PRO",
                                   "PANMAEPAY2_PRO", "PANMAEPAY3_PRO"};
    // Markup numbers run from 1 and the array from 0, hence n - 1: markupPercent(4) goes to
    // PANMAEPAY2_PRO. The order of the array therefore decides which price gets which setting.
    for (int n = 1; n <= 5; ++n) set(markups[n - 1], settings::markupPercent(n));
    set("LOGIN_NAME", session().userName);
    set("JAEGUBUNK1_S", category);
    set("JAEGUBUNK2_S", group);
    set("JP_TOP_GB_S", topGroup);
    return v;
}

namespace {

using db::Dataset;

QString s(const char* latin) { return QString::fromLatin1(latin); }

// Windows may reopen a dataset with a narrower field list: a default for a
// column that is not there is skipped.
void put(Dataset& ds, const QString& field, const QVariant& value) {
    if (ds.hasField(field)) ds.setValue(field, value);
}

void put(Dataset& ds, const char* field, const QVariant& value) { put(ds, s(field), value); }

void zero(Dataset& ds, std::initializer_list<const char*> fields) {
    for (const char* f : fields) put(ds, f, 0);
}

// A missing column reads as an invalid variant, which converts to 0 or an empty string.
// headerBeforePost relies on this to work on narrowed datasets without testing each field.
QVariant fieldOf(const Dataset& ds, const QString& field) {
    return ds.hasField(field) ? ds.value(field) : QVariant();
}

QVariant fieldOf(const Dataset& ds, const char* field) { return fieldOf(ds, s(field)); }

// The current row's value of another dataset; nothing when it is closed or empty.
QVariant currentValue(Dataset* ds, const QString& field) {
    // An empty dataset still has a usable current row while its first row is being entered, so
    // emptiness alone does not end the lookup; it must also not be editing.
    if (!ds || !ds->isOpen() || (ds->isEmpty() && !ds->editing())) return {};
    return fieldOf(*ds, field);
}

// The first row's value of a code dataset, opened first when closed.
QVariant firstRowValue(TDM1& dm, const char* dataset, const char* field) {
    // Reads row 0 whatever row is current, so a window's position in the list does not influence
    // the default. An unknown dataset, an unknown column and an empty list all give an empty
    // value. A dataset opened here is left open.
    Dataset* ds = dm.dataset(s(dataset));
    if (!ds) return {};
    if (!ds->isOpen()) ds->open();
    const int c = ds->fieldIndex(s(field));
    if (c < 0 || ds->rowCount() == 0) return {};
    return ds->valueAt(0, c);
}

// The working date of the main window; the server's date before a sign-in set it.
QDate workingDate(db::Connection& conn) {
    // The session text must match the pattern exactly. An empty or malformed one gives an invalid
    // date, and the server is asked instead of the local clock.
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : Server_Now(conn).date();
}

// The figures of the table an insert brings or an edit changed, each within
// its range: a row saved from a window never stores what no other edge would.
void checkRanges(const Dataset& ds, const char* table) {
    // On an insert each figure that is not null is tested; on an edit only those that differ from
    // the stored value. A row that already holds a figure out of range can thus still be edited
    // elsewhere, as long as that figure is left alone. Columns for which storedFigure has no entry
    // are passed over.
    const bool inserting = ds.state() == Dataset::State::Insert;
    for (const QString& column : ds.fieldNames()) {
        const auto figure = storedFigure(s(table), column);
        if (!figure) continue;
        const QVariant v = ds.value(column);
        if (v.isNull() || !v.isValid() || (!inserting && v == ds.oldValue(column))) continue;
        requireInRange(v.toDouble(), figure->measure, figure->title);
    }
}

// A business number typed or changed; one stored before is left as it is.
void checkBusinessNumberColumn(const Dataset& ds) {
    // The insert test stands first, so the old value is not consulted for a row that has none yet.
    if (ds.hasField(s("SAUPNO")) &&
        (ds.state() == Dataset::State::Insert || ds.value(s("SAUPNO")) != ds.oldValue(s("SAUPNO"))))
        requireBusinessNumber(ds.text(s("SAUPNO")), QStringLiteral("사업자No"));
}

// The key is drawn as an argument, before put looks for the field, so New_Table_Key runs even when
// the dataset lacks the key column.
void takeKey(Dataset& ds, const char* keyField, const char* counter) {
    put(ds, keyField, New_Table_Key(*ds.connection(), s(counter)));
}

// An insert whose defaults cannot be made (no key) is abandoned, never posted half-made.
void guardedInsert(Dataset& ds, const std::function<void()>& defaults) {
    // Catches everything, takes the row back with cancel and passes the same exception on, so the
    // caller still learns why the insert failed. Without the cancel the dataset would stay in
    // insert mode with some columns filled.
    try {
        defaults();
    } catch (...) {
        ds.cancel();
        throw;
    }
}

// Must run while the dataset is still inserting or editing, because its state tells makeAuditStamp
// which of the two to record. LOGIN_NAME is overwritten on an edit too, so it names the last user
// to save the row, not its creator.
void stamp(Dataset& ds) {
    const AuditStamp a = makeAuditStamp(*ds.connection(), ds.state() == Dataset::State::Insert);
    put(ds, "LOGIN_NAME", a.loginName);
    put(ds, "DATA_EDIT_GUBUN", a.gubun);
    put(ds, "DATA_EDIT_DATE", a.date);
    put(ds, "DATA_EDIT_TIME", a.time);
}

// ---- slip header and line ----

void newHeader(TDM1& dm, Dataset& ds) {
    db::Connection& conn = *ds.connection();
    takeKey(ds, "PANMAE_TOP_COUNT", "PANMAETOP");
    // The slip copies the customer that is current in Go_Query1 at the moment of the insert. With
    // that dataset closed or empty the copies stay empty, and the slip is still created.
    Dataset* customer = dm.dataset(QStringLiteral("Go_Query1"));
    const NewRowValues defaults = newSlipHeaderDefaults(
        workingDate(conn),
        [customer](const QString& column) { return currentValue(customer, column); },
        conn.scalar(QStringLiteral(
            "SELECT FIRST 1 GUBUN2_NAME FROM PANMAETOP_GUBUN2 ORDER BY GUBUN_COUNT2")));
    for (const auto& [field, value] : defaults) put(ds, field, value);
}

void newMoneyBookHeader(TDM1& dm, Dataset& ds) {
    db::Connection& conn = *ds.connection();
    takeKey(ds, "PANMAE_TOP_COUNT", "PANMAETOP");
    // The first bank in BANK_NO order, with H_COUNT settling ties, becomes the default. With no
    // bank on file both bank columns stay empty.
    const db::QueryResult bank = conn.select(QStringLiteral(
        "SELECT FIRST 1 PAY_BANK_NAME, BANK_GITA1 FROM PAY_BANK ORDER BY BANK_NO, H_COUNT"));
    // The money-book levels are a chain of details: open each from the top.
    for (const char* level : {"PAY_SUIBJICHUL_Query1", "PAY_T_GRUB_Query1", "PAY_GRUB_Query1"})
        if (Dataset* d = dm.dataset(s(level)); d && !d->isOpen()) d->open();
    const NewRowValues defaults =
        newMoneyRowDefaults(workingDate(conn), bank.rows.empty() ? QVariant() : bank.rows[0][0],
                            bank.rows.empty() ? QVariant() : bank.rows[0][1],
                            firstRowValue(dm, "PAY_T_GRUB_Query1", "PAY_T_NAME"),
                            firstRowValue(dm, "PAY_GRUB_Query1", "PAY_GRUB_NAME"),
                            firstRowValue(dm, "PAY_GRUB_Query1", "PAY_GRUB_CODE_NAME"));
    for (const auto& [field, value] : defaults) put(ds, field, value);
}

void newLine(TDM1& dm, Dataset& ds) {
    // As with the other inserts, the key comes first: if it cannot be had, the exception reaches
    // guardedInsert before any default is written.
    takeKey(ds, "PANMAE_COUNT", "PANMAE");
    // Copies come from the current slip of PanTop_Query1, whichever dataset the line goes into.
    Dataset* header = dm.dataset(QStringLiteral("PanTop_Query1"));
    const NewRowValues defaults = newSlipLineDefaults(
        workingDate(*ds.connection()),
        [header](const QString& column) { return currentValue(header, column); });
    for (const auto& [field, value] : defaults) put(ds, field, value);
}

// Ranges are checked before anything is stamped or derived, so a refused row has not been altered
// by this hook. The hook serves inserts and edits alike, and it is the only place in these helpers
// that splits the slip's totals into sale and purchase columns.
void headerBeforePost(Dataset& ds) {
    checkRanges(ds, "PANMAETOP");
    stamp(ds);
    const QString kind = fieldOf(ds, "JUNPU_GUBUN_S").toString();
    // Mind the numbering: TOPGITAN2 is the supply amount and TOPGITAN1 the VAT. A sale with
    // TOPGITAN2 = 10000 and TOPGITAN1 = 1000 stores PM_GONG 10000 and PM_VAT 1000 and zeroes
    // MI_GONG and MI_VAT; a purchase does the reverse. The opposite pair is zeroed so that a slip
    // switched from one kind to the other keeps no old amounts. Other kinds leave all four columns
    // untouched.
    const double supply = wholeNumber(fieldOf(ds, "TOPGITAN2").toDouble());
    const double vat = wholeNumber(fieldOf(ds, "TOPGITAN1").toDouble());
    if (kind == JunPu_GuBun_Code::text(JunPu_GuBun_Code::Sale)) {
        zero(ds, {"MI_GONG", "MI_VAT"});
        put(ds, "PM_GONG", supply);
        put(ds, "PM_VAT", vat);
    } else if (kind == JunPu_GuBun_Code::text(JunPu_GuBun_Code::Purchase)) {
        zero(ds, {"PM_GONG", "PM_VAT"});
        put(ds, "MI_GONG", supply);
        put(ds, "MI_VAT", vat);
    }
    // A dataset narrowed to fewer columns leaves the pallet counts alone.
    if (ds.hasField(s("TOP_N_1")) && ds.hasField(s("TOP_N_2")) && ds.hasField(s("TOP_N_3")) &&
        palletKeeping()) {
        // Both inputs are read before any result is written, because TOP_N_1 and TOP_N_2 are
        // replaced by what palletCounts returns.
        const PalletCounts p =
            palletCounts(fieldOf(ds, "TOP_N_1").toDouble(), fieldOf(ds, "TOP_N_2").toDouble());
        put(ds, "TOP_N_1", p.in);
        put(ds, "TOP_N_2", p.out);
        put(ds, "TOP_N_3", p.net);
    }
}

// ---- customers and products ----

void newCustomer(TDM1& dm, Dataset& ds) {
    // The defaults put 0 into GG_SG_M_GOGAEKCOUNT; customerBeforePost later replaces that 0 with
    // the key taken here. A new customer with key 57 is stored with 57 as its head office, while
    // one linked to 12 keeps 12.
    takeKey(ds, "GOGAEKCOUNT", "GOGAEK");
    for (const auto& [column, value] : newCustomerDefaults(dm)) put(ds, column, value);
}

// Both checks can throw and stand ahead of the changes, so a refused row keeps its head office
// link and stamp as they were.
void customerBeforePost(Dataset& ds) {
    checkRanges(ds, "GOGAEK");
    checkBusinessNumberColumn(ds);
    // A customer is its own head office unless linked to another.
    if (ds.hasField(QStringLiteral("GG_SG_M_GOGAEKCOUNT")) &&
        ds.integer(QStringLiteral("GG_SG_M_GOGAEKCOUNT")) == 0)
        put(ds, "GG_SG_M_GOGAEKCOUNT", fieldOf(ds, "GOGAEKCOUNT"));
    stamp(ds);
}

void newProduct(TDM1& dm, Dataset& ds) {
    // Category, group and top group start as the first rows of their code lists, which
    // firstRowValue opens if needed. An empty code list leaves its column empty and does not stop
    // the insert.
    takeKey(ds, "JAEPUMCOUNT", "JAEPUM");
    const NewRowValues defaults = newProductDefaults(
        workingDate(*ds.connection()), firstRowValue(dm, "Jae_BuLu_Query1", "BULU_NAME"),
        firstRowValue(dm, "Jae_JUIbChu_Query1", "MAEIBCHU_NAME"),
        firstRowValue(dm, "Jae_BuLu_Query2", "BULU2_NAME"));
    for (const auto& [field, value] : defaults) put(ds, field, value);
}

// A new row gets the save rules here; a changed row is written by
// productWriteChanges, which derives them on the stored row under a lock.
void productBeforePost(Dataset& ds) {
    if (ds.state() != Dataset::State::Insert) return;
    // The save rules run before the stamp; if they throw, the row is left unstamped.
    productInsertRules(ds);
    stamp(ds);
}

// ---- users ----

void newUser(Dataset& ds) {
    // The users table does not use the counter table: highest key + 1.
    const QVariant top =
        ds.connection()->scalar(QStringLiteral("SELECT MAX(ID_COUNT) FROM ID_PASS"));
    // MAX over an empty table is null, which gives the first user key 1; with 7 as the highest key
    // the next is 8. Gaps below the highest key are not filled.
    put(ds, "ID_COUNT", top.isNull() ? 1 : top.toInt() + 1);
    // CON_1 to CON_9 all start as "No", so a new user has none of them switched on until someone
    // changes the row. The ID column gets no default; the post rule in installRowHooks depends on
    // that to drop rows left blank.
    for (int n = 1; n <= 9; ++n)
        put(ds, QStringLiteral("CON_%1").arg(n).toLatin1().constData(), QStringLiteral("No"));
    put(ds, "CON_NAME", QStringLiteral("입력자용"));
    put(ds, "ID_MEM", QStringLiteral("No"));
}

}  // namespace

// Public so that the same values can be had without inserting into a dataset; newCustomer adds the
// key. Reading the three code lists through firstRowValue may open them as a side effect.
NewRowValues newCustomerDefaults(TDM1& dm) {
    NewRowValues v;
    auto set = [&v](const char* column, const QVariant& value) {
        v.emplace_back(QString::fromLatin1(column), value);
    };
    for (const char* f : {"GG_NAME_COLOR", "GG_GITA_COLOR", "GG_MEMO_COLOR"})
        set(f, QStringLiteral("clBlack"));
    set("GOGAEKDATE", workingDate(*dm.pFIBDatabase1));
    set("GICHO_TOP_PAY", 0);
    set("TOTAL_YEISIN_PAY", 0);
    // With no VAT mode configured the column is left out of the list altogether, so no empty text
    // is written over JAMGO_1.
    const QString vat = settings::newCustomerVatMode();
    if (!vat.isEmpty()) set("JAMGO_1", vat);
    set("DAMDANGHAISA", 0);
    set("MISU_PRINT",
        settings::newCustomerPrintsReceivable() ? QStringLiteral("True") : QStringLiteral("False"));
    set("DATE_PRINT", QStringLiteral("True"));
    set("GOGUBUN_S", firstRowValue(dm, "Go_GuBun_Query1", "GOSELECT"));
    set("DAMDANGNAME_S", firstRowValue(dm, "JikWon_Query1", "JIKWONNAME"));
    set("GO_JIYEG_S", firstRowValue(dm, "GO_JIYEG_GUBUN_Query1", "GO_JIYEG_NAME"));
    set("PAN_SELECT_NAME", QStringLiteral("님"));
    set("DANGACHACK_NAME", QStringLiteral("이전 단가"));
    set("GG_SG_GG_N", 0);
    set("GG_SG_M_GOGAEKCOUNT", 0);
    set("GG_SHARE_N", 1);
    return v;
}

// Call it once the datasets exist in dm: each looks them up by name right away and silently skips
// a name it does not find, so a misspelt name shows up only as missing defaults or stamps.
void installRowHooks(TDM1& dm) {
    auto each = [&dm](std::initializer_list<const char*> names,
                      const std::function<void(Dataset&)>& f) {
        for (const char* n : names)
            if (Dataset* ds = dm.dataset(s(n))) f(*ds);
    };
    // The returned hook holds its own copy of defaults because it runs long after this function
    // has returned. The inner lambda may capture by reference, since guardedInsert calls it at
    // once.
    auto afterInsert = [](std::function<void(Dataset&)> defaults) {
        return [defaults](Dataset& ds) { guardedInsert(ds, [&] { defaults(ds); }); };
    };

    // Refusals name rows as the windows show them; the cash book lists its
    // rows without numbers.
    installRecordNaming();
    each({"Pay_Query1"}, [](Dataset& ds) {
        // asRead is copied into shown.record, so that function does not depend on the namer's
        // parameter when it is called later.
        ds.setRecordNamer([](const db::ValueOf& asRead) {
            db::ShownAs shown = shownAs(QStringLiteral("PANMAETOP"), asRead);
            shown.record = [asRead] { return shownMoneyEntry(asRead); };
            return shown;
        });
    });

    // Slip headers and lines. PanTop_Sae_Query1, PanTop_SAEGUM_Query1, PanTop_Save_Query1
    // and Geun_SaeBu_Query2 get defaults but no stamps: their writers set what they need.
    each({"PanTop_Query1", "PanTop_Sae_Query1", "PanTop_SAEGUM_Query1", "Geun_PanTop_Query2",
          "PanTop_Save_Query1", "PanTop_JunPu_Query1"},
         [&](Dataset& ds) {
             ds.setAfterInsert(afterInsert([&dm](Dataset& d) { newHeader(dm, d); }));
         });
    // Cash book rows live in the same table and take keys from the same PANMAETOP counter as
    // slips, but start with the money-book defaults.
    each({"Pay_Query1"}, [&](Dataset& ds) {
        ds.setAfterInsert(afterInsert([&dm](Dataset& d) { newMoneyBookHeader(dm, d); }));
    });
    // headerBeforePost stamps the row itself, so these datasets need no separate stamp hook.
    each({"PanTop_Query1", "Pay_Query1", "Geun_PanTop_Query2", "PanTop_JunPu_Query1"},
         [](Dataset& ds) { ds.setBeforePost(headerBeforePost); });
    // The customer window's and the editors' slip: written as edited, under its
    // lock, and never around the invoice that holds it.
    each({"PanTop_Query1"}, [](Dataset& ds) { ds.setWriteUpdate(slips::writeSlipHeaderChanges); });
    each({"SaeBu_Query1", "SaeBu_Save_Query1", "SaeBu_Save_Query11", "EJun_Sae_Query1",
          "SaeBu_Sum_Query1", "Geun_SaeBu_Query2"},
         [&](Dataset& ds) {
             ds.setAfterInsert(afterInsert([&dm](Dataset& d) { newLine(dm, d); }));
         });
    each({"SaeBu_Query1", "SaeBu_Save_Query1", "SaeBu_Save_Query11", "EJun_Sae_Query1",
          "SaeBu_Sum_Query1"},
         [](Dataset& ds) { ds.setBeforePost(stamp); });
    // Display formats go to a different set of datasets than the insert and post hooks:
    // Temp_Message_Query1 is formatted as a slip header but gets no defaults here.
    each({"PanTop_Query1", "PanTop_SAEGUM_Query1", "Geun_PanTop_Query2", "PanTop_JunPu_Query1",
          "Temp_Message_Query1"},
         [](Dataset& ds) { applySlipHeaderFormats(ds); });
    each({"SaeBu_Query1", "Geun_SaeBu_Query2"}, [](Dataset& ds) { applySlipLineFormats(ds); });

    // Customers and products.
    each({"Go_Query1"}, [&](Dataset& ds) {
        ds.setAfterInsert(afterInsert([&dm](Dataset& d) { newCustomer(dm, d); }));
        ds.setBeforePost(customerBeforePost);
    });
    // Go_Query2 gets no insert defaults here, only the stamp.
    each({"Go_Query2"}, [](Dataset& ds) { ds.setBeforePost(stamp); });
    // A customer row is written as edited: the walk's columns stay the walk's.
    each({"Go_Query1", "Go_Query2", "Go_Temp_Query2", "Jo_Query3"},
         [](Dataset& ds) { ds.setWriteUpdate(writeCustomerChanges); });
    // The company's own business number, as the settings window types it.
    each({"SYSUSER_Query1"}, [](Dataset& ds) { ds.setBeforePost(checkBusinessNumberColumn); });
    // The last two hooks belong together: productBeforePost returns at once for an edited row, so
    // without setWriteUpdate a change would be written without the save rules.
    each({"Jae_Q1", "Jae_Q2"}, [&](Dataset& ds) {
        ds.setAfterInsert(afterInsert([&dm](Dataset& d) { newProduct(dm, d); }));
        ds.setBeforePost(productBeforePost);
        ds.setWriteUpdate(productWriteChanges);
    });

    // Code tables: the key from the counter of the table and nothing else.
    struct KeyOnly {
        const char* dataset;
        const char* key;
        const char* counter;
    };
    // Datasets over the same table must name the same counter, as PAY_GRUB_Query1 and
    // PAY_GRUB_Query2 do, so that their keys come from one sequence.
    static const KeyOnly kKeyOnly[] = {
        {"Go_GuBun_Query1", "GO_COUNT", "GO_GUBUN"},
        {"GO_JIYEG_GUBUN_Query1", "GO_COUNT", "GO_JIYEG_GUBUN"},
        {"JikWon_Query1", "JIKWON_COUNT", "JIKWON"},
        {"Jae_BuLu_Query1", "JAE_COUNT", "JAEPUM_BULU"},
        {"Jae_BuLu_Query2", "JAE2_COUNT", "JAEPUM_BULU_2"},
        {"Jae_JUIbChu_Query1", "J_MJ_COUNT", "JAEPUM_MAEIB"},
        {"Pay_Bank_Query1", "BANK_COUNT", "PAY_BANK"},
        {"PAY_SUIBJICHUL_Query1", "PAY_SJ_COUNT", "PAY_SUIBJICHUL"},
        {"PAY_SUIBJICHUL_Query2", "PAY_SJ_COUNT", "PAY_SUIBJICHUL"},
        {"PAY_T_GRUB_Query1", "PAY_T_GRUB_COUNT", "PAY_T_GRUB"},
        {"PAY_T_GRUB_Query2", "PAY_T_GRUB_COUNT", "PAY_T_GRUB"},
        {"PAY_GRUB_Query1", "PAY_GRUB_COUNT", "PAY_GRUB"},
        {"PAY_GRUB_Query2", "PAY_GRUB_COUNT", "PAY_GRUB"},
        {"PAY_HANGMUK_Query1", "PAY_HM_COUNT", "PAY_HANGMUK"},
        {"PAY_HANGMUK_Query2", "PAY_HM_COUNT", "PAY_HANGMUK"},
        {"PanTop_BuLu_Query1", "GUBUN_COUNT2", "PANMAETOP_GUBUN2"},
        {"SAEGUM_Query1", "SAEGUMCOUNT", "SAEGUM"},
    };
    for (const KeyOnly& k : kKeyOnly)
        each({k.dataset}, [&](Dataset& ds) {
            // The two pointers are copied out so that the stored hook does not refer to the loop
            // variable; the literals they point to last as long as the program.
            const char* key = k.key;
            const char* counter = k.counter;
            ds.setAfterInsert(
                afterInsert([key, counter](Dataset& d) { takeKey(d, key, counter); }));
        });
    // Not in the table above because its rows need two zeros besides the key.
    each({"SG_History_Q"}, [&](Dataset& ds) {
        ds.setAfterInsert(afterInsert([](Dataset& d) {
            takeKey(d, "TOP_SG_HISTORY_COUNT", "TOP_SG_HISTORY");
            zero(d, {"TOP_SG_PANMAE_TOP_COUNT", "TOP_SG_SAEGUM_PRINT_INT"});
        }));
    });

    // Users: a row without an ID is not stored.
    each({"ID_Pass_Query2"}, [&](Dataset& ds) {
        ds.setAfterInsert(afterInsert(newUser));
        // An ID of blanks alone counts as none, since the text is trimmed first. A dataset opened
        // without the ID column may post, because there is nothing to test.
        ds.setAllowPost([](Dataset& d) {
            return !d.hasField(QStringLiteral("ID")) ||
                   !d.text(QStringLiteral("ID")).trimmed().isEmpty();
        });
    });
}

}  // namespace vimbo
