#include "core/schema/schema.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace vimbo::schema {

int varcharWidth(const char* type) {
    if (std::strncmp(type, "VARCHAR(", 8) != 0) return 0;
    return std::atoi(type + 8);
}

namespace {
// Adds the columns of `from` that `into` lacks; a column declared twice keeps the wider text.
void mergeColumns(Table& into, const Table& from) {
    for (const Column& c : from.columns) {
        bool found = false;
        for (Column& m : into.columns)
            if (std::strcmp(m.name, c.name) == 0) {
                if (varcharWidth(c.type) > varcharWidth(m.type)) m.type = c.type;
                found = true;
            }
        if (!found) into.columns.push_back(c);
    }
    if (!*into.primaryKey) into.primaryKey = from.primaryKey;
}
}  // namespace

std::vector<Table> allTables() {
    std::vector<Table> out;
    std::map<std::string, size_t> at;
    auto add = [&](const Table& t) {
        auto it = at.find(t.name);
        if (it == at.end()) {
            at[t.name] = out.size();
            out.push_back(t);
            return;
        }
        Table& base = out[it->second];
        // The fuller declaration gives the column order.
        if (t.columns.size() > base.columns.size()) {
            Table merged = t;
            mergeColumns(merged, base);
            base = merged;
        } else {
            mergeColumns(base, t);
        }
    };
    for (const Table& t : coreTables()) add(t);
    for (const Table& t : businessTables()) add(t);
    return out;
}

const std::vector<Index>& indexes() {
    static const std::vector<Index> list = {
        // Indexes the upgrade creates on old databases.
        {"IDX_TOP_SG_HISTORY", "TOP_SG_HISTORY", "TOP_SG_PANMAE_TOP_COUNT"},
        // The electronic invoices whose send is not settled, and the serials of a row.
        {"IDX_PANMAETOP_SEND_STATE", "PANMAETOP", "TOP_SG_SEND_STATE"},
        {"IDX_TOP_SG_SERIAL_TOP", "TOP_SG_SERIAL", "SG_TOP_COUNT"},
        {"IDX_TOP_SG_SERIAL_SLIP", "TOP_SG_SERIAL_SLIP", "SG_SLIP"},
        // The slips a serial named, for a record the clean-ups read.
        {"IDX_TOP_SG_SERIAL_SLIP_SERIAL", "TOP_SG_SERIAL_SLIP", "SG_SERIALNUM"},
        // The card payments an invoice took off: by the slip they sat on (the
        // guard), and by the invoice; whose they were (the guard of a card
        // payment coming into the customer's period).
        {"IDX_TOP_SG_CARD_SLIP", "TOP_SG_CARD_SLIP", "SG_SLIP"},
        {"IDX_TOP_SG_CARD_SLIP_INVOICE", "TOP_SG_CARD_SLIP", "SG_INVOICE"},
        {"IDX_TOP_SG_CARDS_OFF_CUSTOMER", "TOP_SG_CARDS_OFF", "SG_GOGAEKCOUNT"},
        {"IDX_TOP_SG_HISTORY_INVOICE", "TOP_SG_HISTORY", "TOP_SG_SAEGUM_PRINT_INT"},
        {"IDX_SB_SUN_INOUT", "SB_SUN_INOUT", "SB_SUN_IN_PANMAE_COUNT"},
        {"IDX_SB_SUN_INOUT1", "SB_SUN_INOUT", "SB_SUN_OUT_PANMAE_COUNT"},
        {"IDX_IMG_DB", "IMG_DB", "IMG_GG_COUNT"},
        {"IDX_IMG_DB1", "IMG_DB", "IMG_JP_COUNT"},
        {"IDX_IMG_DB2", "IMG_DB", "IMG_NO"},
        {"IDX_GOGAEK3", "GOGAEK", "GG_SHARE_N"},
        {"IDX_JAEPUM_BULU1", "JAEPUM_BULU", "JAE_COUNT"},
        {"IDX_PAY_BANK", "PAY_BANK", "BANK_NO"},
        // Lookups every list and total makes on tens of thousands of rows.
        {"IDX_PANMAETOP_GOGAEK", "PANMAETOP", "GOGAEKCOUNT"},
        {"IDX_PANMAETOP_DATE", "PANMAETOP", "PANMAEDATE"},
        {"IDX_PANMAETOP_JUNPU_NAME", "PANMAETOP", "PANMAE_TOP_JUNPU_NAME"},  // slip search
        {"IDX_PANMAE_TOP", "PANMAE", "PANMAE_TOP_COUNT"},
        {"IDX_PANMAE_JAEPUM", "PANMAE", "JAEPUMCOUNT"},
        {"IDX_PANMAE_GOGAEK", "PANMAE", "SAE_GO_COUNT"},
        {"IDX_GOGAEK_NAME", "GOGAEK", "GOGAEKNAME"},
        {"IDX_JAEPUM_NAME", "JAEPUM", "JAEPUMNAME"},
        // The stock sums of one product match its lines by name and size.
        {"IDX_PANMAE_NAME", "PANMAE", "S_JAEPUM_NAME, S_GUGAEK"},
        // A line's product is matched by its name in any letter case; the
        // statements fold both sides with UPPER, which only this index serves.
        {"IDX_JAEPUM_UNAME", "JAEPUM", "JAEPUMNAME", "UPPER(JAEPUMNAME)"},
        // The line lists read a period of lines in this order: walked in the
        // index, the period's lines need no sort.
        {"IDX_PANMAE_DATE", "PANMAE", "PANMAEDATE, S_TOP_GOGAEKNAME, PANMAE_TOP_COUNT, PANMAE_NO"},
        // The consolidation and the batch issue take a head office's slips of
        // a period together with its branches'.
        {"IDX_PANMAETOP_HEAD_DATE", "PANMAETOP", "TOP_GG_SG_M_GOGAEKCOUNT, PANMAEDATE"},
        // The service's export finds its buyers by business number.
        {"IDX_GOGAEK_SAUPNO", "GOGAEK", "SAUPNO"},
        // Lists that show the first or newest rows in an order walk these and
        // stop after the rows shown, instead of sorting the whole table.
        {"IDX_GOGAEK_COUNT_DESC", "GOGAEK", "GOGAEKCOUNT", nullptr, true},
        {"IDX_GOGAEK_SAUP_NAME", "GOGAEK", "SAUP_GOGAEKNAME"},
        {"IDX_JAEPUM_LIST", "JAEPUM", "JAEGUBUNK1, JAEPUMNAME, GUGAEK, COLOR"},
        {"IDX_JAEPUM_PICK", "JAEPUM", "JAEPUMNAME, GUGAEK, JAEGUBUNK1"},
        // A customer's newest slips, and the cut of its newest hundred.
        {"IDX_PANMAETOP_GOGAEK_NEW", "PANMAETOP", "GOGAEKCOUNT, PANMAEDATE, PANMAE_TOP_COUNT",
         nullptr, true},
        // The customer search with many matches walks the names in the list's
        // order and stops after the rows shown.
        {"IDX_GOGAEK_SEARCH_NAME", "GOGAEK_SEARCH", "GOGAEKNAME, GOGAEKCOUNT"},
        // The month sums: a key's latest month before a start, and every
        // key's row of all months.
        {"IDX_GOGAEK_MONTH_SUM_DESC", "GOGAEK_MONTH_SUM", "GOGAEKCOUNT, SUM_MONTH", nullptr, true},
        {"IDX_GOGAEK_MONTH_SUM_MONTH", "GOGAEK_MONTH_SUM", "SUM_MONTH"},
        {"IDX_JAEPUM_MONTH_SUM_DESC", "JAEPUM_MONTH_SUM", "JAEPUMCOUNT, SUM_MONTH", nullptr, true},
        {"IDX_JAEPUM_MONTH_SUM_MONTH", "JAEPUM_MONTH_SUM", "SUM_MONTH"},
        // A customer's slips its walk has yet to pass: a walk looks them up
        // instead of reading the customer's whole history.
        {"IDX_PANMAETOP_WALK_DUE", "PANMAETOP", "TOP_WALK_DUE"},
        // The slips an invoice row covers: a clean-up finds those it would
        // leave behind without reading every slip.
        {"IDX_PANMAETOP_COVERING", "PANMAETOP", "SAEGUM_PRINT_INT"},
        // The places a customer's slips left since its last walk.
        {"IDX_TOP_WALK_LEFT", "TOP_WALK_LEFT", "GOGAEKCOUNT"},
    };
    return list;
}

const std::vector<const char*>& plannedIndexes() {
    static const std::vector<const char*> list = {
        // A customer's and a head office's slips of a period, and their lines
        // (core/slips/slipplans.h).
        "IDX_PANMAETOP_GOGAEK_NEW",
        "IDX_PANMAETOP_HEAD_DATE",
        "IDX_PANMAE_TOP",
        // The period's slips of every customer, by their dates.
        "IDX_PANMAETOP_DATE",
        // The customers and warehouses the customer ledger and totals join.
        "PK_GOGAEK",
        "PK_JAE_CHANG_NAME",
        // The month sums' rows of one month (all months too), a key's months
        // walked down, and a key's rows by its key.
        "IDX_GOGAEK_MONTH_SUM_MONTH",
        "IDX_GOGAEK_MONTH_SUM_DESC",
        "IDX_JAEPUM_MONTH_SUM_MONTH",
        "IDX_JAEPUM_MONTH_SUM_DESC",
        "PK_GOGAEK_MONTH_SUM",
        "PK_JAEPUM_MONTH_SUM",
        // A customer's slips its walk has yet to pass.
        "IDX_PANMAETOP_WALK_DUE",
    };
    return list;
}

std::string createIndexSql(const Index& i) {
    std::string sql = std::string(i.descending ? "CREATE DESCENDING INDEX " : "CREATE INDEX ") +
                      i.name + " ON " + i.table;
    if (i.computedBy) return sql + " COMPUTED BY (" + i.computedBy + ")";
    return sql + " (" + i.columns + ")";
}

const std::vector<const char*>& searchedCustomerColumns() {
    static const std::vector<const char*> list = {
        "GOGAEKNAME",
        "SAUP_GOGAEKNAME",
        "GITA1",
        "SAUPNAME",
        "TEL1",
        "FAX",
        "HANDPHON",
        "MEMOTOP",
        // The pickers hide customers kept for the administrator.
        "GG_SHARE_N",
    };
    return list;
}

namespace {
// "GOGAEKCOUNT, GOGAEKNAME, ..." with each name after prefix.
std::string searchColumnList(const char* prefix) {
    std::string out = std::string(prefix) + "GOGAEKCOUNT";
    for (const char* c : searchedCustomerColumns()) out += std::string(", ") + prefix + c;
    return out;
}
// Marks a slip for its customer's next walk of the running balance: a new
// slip, and one whose customer, date, kind, amount or pallets change, or
// whose card amount is emptied (a walk writes 0 there), or whose balance
// columns are written by anything but a walk. Whatever writes it, a
// program's save, an import, an older release or a hand's SQL, the walk then
// starts no later than this slip. A walk writes kWalkedMark into
// TOP_WALK_DUE with its own columns: the slip is then passed, not marked.
Trigger walkDueTrigger() {
    std::string changed;
    for (const char* c : {"GOGAEKCOUNT", "PANMAEDATE", "JUNPU_GUBUN", "JUNPU_GUBUN_S", "MISUPAY",
                          "TOP_N_3", "TOPGITAN3", "T28N1", "TOP_N_PALLET"})
        changed += std::string(" OR NEW.") + c + " IS DISTINCT FROM OLD." + c;
    const std::string walked = std::to_string(kWalkedMark);
    return {"PANMAETOP_WALK_DUE",
            "CREATE OR ALTER TRIGGER PANMAETOP_WALK_DUE FOR PANMAETOP ACTIVE BEFORE INSERT OR "
            "UPDATE POSITION 0 AS\nBEGIN\n  IF (INSERTING) THEN\n"
            "    NEW.TOP_WALK_DUE = NEW.GOGAEKCOUNT;\n"
            "  ELSE IF (NEW.TOP_WALK_DUE IS NOT DISTINCT FROM " +
                walked +
                ") THEN\n    NEW.TOP_WALK_DUE = NULL;\n"
                "  ELSE IF (NEW.PANMAE_TOP_COUNT IS DISTINCT FROM OLD.PANMAE_TOP_COUNT" +
                changed +
                " OR (NEW.NCACHE IS NULL AND OLD.NCACHE IS NOT NULL)) THEN\n"
                "    NEW.TOP_WALK_DUE = NEW.GOGAEKCOUNT;\nEND"};
}

// Keeps the place a slip leaves for its old customer's next walk
// (TOP_WALK_LEFT): on its delete, and when it goes to a later date, another
// customer or another kind, whoever writes it. Its new place is marked by
// PANMAETOP_WALK_DUE; the slips between the two would otherwise keep
// counting it. A slip that moves no balance and no pallet leaves nothing to
// walk, unless it is still due (TOP_WALK_DUE) and a walk has passed it
// (TOP_WALK_BAL): the slips after it were then walked with what it held
// before, and its mark goes with it. One no walk has passed yet (a new
// slip's header taken back before its first line) was counted by none. A
// place at or after one this transaction already kept adds no row. One
// another transaction kept does not count: a walk running now may have read
// it and will clear it.
Trigger walkLeftTrigger() {
    return {"PANMAETOP_WALK_LEFT",
            "CREATE OR ALTER TRIGGER PANMAETOP_WALK_LEFT FOR PANMAETOP ACTIVE AFTER UPDATE OR "
            "DELETE POSITION 0 AS\n"
            "  DECLARE LEFT_PLACE SMALLINT = 0;\n"
            "BEGIN\n"
            "  IF (OLD.GOGAEKCOUNT IS NULL OR (COALESCE(OLD.MISUPAY, 0) = 0 AND "
            "COALESCE(OLD.TOP_N_3, 0) = 0 AND (OLD.TOP_WALK_DUE IS NULL OR OLD.TOP_WALK_BAL IS "
            "NULL))) THEN\n"
            "    EXIT;\n"
            "  IF (DELETING) THEN\n"
            "    LEFT_PLACE = 1;\n"
            "  ELSE IF (NEW.GOGAEKCOUNT IS DISTINCT FROM OLD.GOGAEKCOUNT OR NEW.JUNPU_GUBUN IS "
            "DISTINCT FROM OLD.JUNPU_GUBUN OR NEW.JUNPU_GUBUN_S IS DISTINCT FROM "
            "OLD.JUNPU_GUBUN_S OR NEW.PANMAE_TOP_COUNT IS DISTINCT FROM OLD.PANMAE_TOP_COUNT OR "
            "(OLD.PANMAEDATE IS NULL AND NEW.PANMAEDATE IS NOT NULL) OR NEW.PANMAEDATE > "
            "OLD.PANMAEDATE) THEN\n"
            "    LEFT_PLACE = 1;\n"
            "  IF (LEFT_PLACE = 1 AND NOT EXISTS (SELECT 1 FROM TOP_WALK_LEFT L WHERE "
            "L.GOGAEKCOUNT = OLD.GOGAEKCOUNT AND L.RDB$RECORD_VERSION = CURRENT_TRANSACTION AND "
            "(L.PANMAEDATE IS NULL OR (OLD.PANMAEDATE IS NOT "
            "NULL AND (L.PANMAEDATE < OLD.PANMAEDATE OR (L.PANMAEDATE = OLD.PANMAEDATE AND "
            "L.PANMAE_TOP_COUNT <= OLD.PANMAE_TOP_COUNT)))))) THEN\n"
            "    INSERT INTO TOP_WALK_LEFT (GOGAEKCOUNT, PANMAEDATE, PANMAE_TOP_COUNT) VALUES "
            "(OLD.GOGAEKCOUNT, OLD.PANMAEDATE, OLD.PANMAE_TOP_COUNT);\n"
            "END"};
}

}  // namespace

const std::vector<Trigger>& triggers() {
    static const std::vector<Trigger> list = [] {
        const std::string insert = "INSERT INTO GOGAEK_SEARCH (" + searchColumnList("") +
                                   ") VALUES (" + searchColumnList("NEW.") + ");";
        std::string changed = "NEW.GOGAEKCOUNT IS DISTINCT FROM OLD.GOGAEKCOUNT";
        std::string sets = "GOGAEKCOUNT = NEW.GOGAEKCOUNT";
        for (const char* c : searchedCustomerColumns()) {
            changed += std::string(" OR NEW.") + c + " IS DISTINCT FROM OLD." + c;
            sets += std::string(", ") + c + " = NEW." + c;
        }
        return std::vector<Trigger>{
            {"GOGAEK_SEARCH_AI",
             "CREATE OR ALTER TRIGGER GOGAEK_SEARCH_AI FOR GOGAEK ACTIVE AFTER INSERT "
             "POSITION 0 AS\nBEGIN\n  " +
                 insert + "\nEND"},
            // Balance updates and the row lock of a line save change none of
            // the searched columns: they write nothing here.
            {"GOGAEK_SEARCH_AU",
             "CREATE OR ALTER TRIGGER GOGAEK_SEARCH_AU FOR GOGAEK ACTIVE AFTER UPDATE "
             "POSITION 0 AS\nBEGIN\n  IF (" +
                 changed + ") THEN\n    UPDATE GOGAEK_SEARCH SET " + sets +
                 " WHERE GOGAEKCOUNT = OLD.GOGAEKCOUNT;\nEND"},
            {"GOGAEK_SEARCH_AD",
             "CREATE OR ALTER TRIGGER GOGAEK_SEARCH_AD FOR GOGAEK ACTIVE AFTER DELETE "
             "POSITION 0 AS\nBEGIN\n  DELETE FROM GOGAEK_SEARCH WHERE GOGAEKCOUNT = "
             "OLD.GOGAEKCOUNT;\nEND"},
            walkDueTrigger(),
            walkLeftTrigger(),
        };
    }();
    return list;
}

QStringList customerSearchRebuildTables() {
    return {QStringLiteral("GOGAEK"), QStringLiteral("GOGAEK_SEARCH")};
}

std::vector<std::string> refillCustomerSearchSql() {
    // Only the rows that differ are written: a table rewritten whole leaves
    // its old rows' space in front of the new ones, and the picker's scan
    // then reads it all. Blanks count (a trimmed name differs).
    std::string differs, sets;
    for (const char* c : searchedCustomerColumns()) {
        const std::string col(c);
        if (!differs.empty()) {
            differs += " OR ";
            sets += ", ";
        }
        differs += "S." + col + " IS DISTINCT FROM G." + col;
        if (col != "GG_SHARE_N")
            differs += " OR OCTET_LENGTH(S." + col + ") IS DISTINCT FROM OCTET_LENGTH(G." + col + ")";
        sets += col + " = G." + col;
    }
    return {"DELETE FROM GOGAEK_SEARCH S WHERE NOT EXISTS (SELECT 1 FROM GOGAEK G WHERE "
            "G.GOGAEKCOUNT = S.GOGAEKCOUNT)",
            "MERGE INTO GOGAEK_SEARCH S USING GOGAEK G ON S.GOGAEKCOUNT = G.GOGAEKCOUNT WHEN "
            "MATCHED AND (" +
                differs + ") THEN UPDATE SET " + sets + " WHEN NOT MATCHED THEN INSERT (" +
                searchColumnList("") + ") VALUES (" + searchColumnList("G.") + ")"};
}

}  // namespace vimbo::schema
