/*
 * Brings the data of an earlier edition's database into the current one as an ordered list of
 * steps, which importEarlierEdition hands to runDatabaseImport together with a key plan.
 * Customers, products, users, accounts and money-book rows keep their source keys, while code rows
 * are appended under freshly drawn keys, so customers and products are tied to codes by name
 * instead of by key. The key plan and the step lists test the same options and must be changed
 * together, because a step can draw only from a block the plan reserved. Order matters too:
 * product categories must be in the target before products look up their numbers, and the slip
 * steps follow the customers and products.
 */
#include "dataimport/earlieredition.h"

#include <QDate>
#include <cmath>

#include "core/money/openingreceivable.h"
#include "customers/customerrecord.h"
#include "dataimport/earlierdetail.h"
#include "ledgers/accounts.h"
#include "signin/password.h"

namespace vimbo::dataimport {

namespace earlier {

// The value goes through its text form, so a number column and a text column give the same key: 7,
// "7" and " 7 " all become 7. "7.5", "abc" and an empty text give nothing.
std::optional<qint64> keyOf(const QVariant& key) {
    if (!key.isValid() || key.isNull()) return std::nullopt;
    bool ok = false;
    const double d = key.toString().trimmed().toDouble(&ok);
    // Up to 1e15 a double still holds each whole number exactly, so the cast in the return cannot
    // change the key. Fractions, infinities and NaN are turned away before it.
    if (!ok || !std::isfinite(d) || d != std::floor(d) || std::abs(d) > 1e15) return std::nullopt;
    return qint64(d);
}

// An empty optional means that the key is unusable or has no row. A row whose name is empty still
// counts as found and gives an empty text, a difference the callers use to decide between
// relinking and keeping the old key.
std::optional<QString> CodeTable::find(const QVariant& key) const {
    const auto k = keyOf(key);
    if (!k) return std::nullopt;
    const auto it = names.constFind(*k);
    if (it == names.constEnd()) return std::nullopt;
    return *it;
}

CodeTable readCodeTable(ImportContext& ctx, const QString& table, const QString& keyColumn,
                        const QString& nameColumn) {
    // The result is keyed by the source's own numbers, which is what customer and product rows
    // refer to. The keys that appendCodes draws for the target never enter it.
    CodeTable t;
    const db::QueryResult r =
        ctx.sourceSelect(QStringLiteral("SELECT %1, %2 FROM %3").arg(keyColumn, nameColumn, table));
    // Rows whose key is not a whole number are passed over, and of two rows with the same key the
    // first one read stays. A null name is stored as an empty text, so that its key is still
    // found.
    for (const db::Row& row : r.rows)
        if (const auto k = keyOf(row[0]))
            if (!t.names.contains(*k))
                t.names.insert(
                    *k, row[1].isNull() || !row[1].isValid() ? QString() : row[1].toString());
    return t;
}

// Every edition other than VimboJP counts as standard. Which steps run, how openings are stored
// and which keys are planned all hang on this one test.
bool standard(const EarlierEditionOptions& o) { return o.edition != EarlierEdition::VimboJP; }

namespace {

// A key kept where its code row is missing: the notes look for one above 0.
bool abovezero(const QVariant& key) {
    // Zero, negative, empty and non-numeric keys all answer false, so a customer or product that
    // never had a code assigned does not set off the note on the window.
    const auto k = keyOf(key);
    return k && *k > 0;
}

// ---------------------------------------------------------------- company

void copyCompany(ImportContext& ctx) {
    static const char* const kText[] = {"USERSANGHO", "USERNAME",       "USERTEL1", "USERTEL2",
                                        "SAUPNO",     "SAUPJANGADDRE",  "UPTAE",    "JUNGMUK",
                                        "POSTNO",     "SAUPJANGADDRE2", "JUNGMUK2", "SYS_GITA_1",
                                        "SYS_GITA_2"};
    static const char* const kImages[] = {"SYS_IMAGE_1", "SYS_IMAGE_2"};
    QStringList columns;
    for (const char* c : kText) columns << QString::fromLatin1(c);
    for (const char* c : kImages) columns << QString::fromLatin1(c);
    bool copied = false;
    // The source may hold no company row; then the callback does not run, copied stays false, and
    // the target keeps its own record without a line in the report.
    ctx.forEachSmall(
        QStringLiteral("SELECT FIRST 1 %1 FROM SYSUSER ORDER BY REORDSANGNO")
            .arg(columns.join(QStringLiteral(", "))),
        {}, [&](const SourceRow& src) {
            RowValues v;
            for (const char* c : kText)
                v.set(QString::fromLatin1(c), src.asText(QString::fromLatin1(c)));
            // Images travel as the values the source holds, unlike the columns above, where asText
            // turns an empty column into "".
            for (const char* c : kImages)
                v.set(QString::fromLatin1(c), src.value(QString::fromLatin1(c)));
            // The sign-in's data fix-ups run again over the copied rows.
            v.set(QStringLiteral("SYS_AUTO_UPGRADE"), QStringLiteral("307101"));
            v.set(QStringLiteral("SYS_FIELDS_UPGRADE"), QStringLiteral("307101"));
            // The key comes from the target, not from the source, so the existing company row is
            // overwritten in place and no second one appears beside it.
            const QVariant key = ctx.scalar(
                QStringLiteral("SELECT FIRST 1 REORDSANGNO FROM SYSUSER ORDER BY REORDSANGNO"));
            if (key.isNull() || !key.isValid()) {
                // A target without a company row gets one under key 1.
                v.set(QStringLiteral("REORDSANGNO"), 1);
                v.insertInto(ctx, QStringLiteral("SYSUSER"));
            } else {
                // updateWhere takes its WHERE value from the values set here, so the key has to be
                // among them.
                v.set(QStringLiteral("REORDSANGNO"), key);
                v.updateWhere(ctx, QStringLiteral("SYSUSER"), QStringLiteral("REORDSANGNO"));
            }
            copied = true;
        });
    if (copied) ctx.report.add(u("회사정보(SYSUSER)"));
}

// ---------------------------------------------------------------- money book

void copyMoneyBook(ImportContext& ctx) {
    // One table of the money book: its name, its key column and the other columns to copy. The
    // lower tables carry the keys of the upper ones, such as PAY_T_GRUB_COUNT in PAY_GRUB, so keys
    // must be copied unchanged for these references to hold.
    struct Table {
        const char* name;
        const char* key;
        std::vector<const char*> columns;
    };
    const Table tables[] = {
        {"PAY_T_GRUB", "PAY_T_GRUB_COUNT", {"PAY_SJ_COUNT", "PAY_T_CODE_NAME", "PAY_T_NAME"}},
        {"PAY_GRUB",
         "PAY_GRUB_COUNT",
         {"PAY_GRUB_NAME", "PAY_SJ_COUNT", "PAY_T_GRUB_COUNT", "PAY_GRUB_CODE_NAME"}},
        {"PAY_HANGMUK",
         "PAY_HM_COUNT",
         {"SAE_BULU_NAME", "PAY_GRUB_COUNT", "SAE_BULU_GIBUN_PAY", "PAY_T_GRUB_COUNT",
          "SAE_BULU_CODE_NAME", "PAY_SJ_COUNT", "PAY_DATE_ILJA", "PAY_HM_BANK"}},
    };
    for (const Table& t : tables) {
        const QString table = QString::fromLatin1(t.name), key = QString::fromLatin1(t.key);
        // The target's rows go first because the source rows come in under their own keys and
        // could meet rows already there. The run's transaction brings them back if a later step
        // fails.
        ctx.execute(QStringLiteral("DELETE FROM %1").arg(table));
        // The key leads the column list and is copied like the others. planKeys raises the
        // counters of these three tables past the largest key kept.
        QStringList columns{key};
        for (const char* c : t.columns) columns << QString::fromLatin1(c);
        ctx.forEachSmall(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                             .arg(columns.join(QStringLiteral(", ")), table, key),
                         key, [&](const SourceRow& src) {
                             RowValues v;
                             for (const QString& c : columns) v.set(c, src.value(c));
                             v.insertInto(ctx, table);
                             ctx.report.add(u("금전분류(%1)").arg(table));
                         });
    }
}

// ---------------------------------------------------------------- users

void copyUsers(ImportContext& ctx) {
    // The administrator who runs the import stays, with the own password;
    // every other user goes with the sign-ins saved for it.
    if (ctx.target.tableExists(QStringLiteral("LOGIN_TOKEN")))
        ctx.execute(QStringLiteral("DELETE FROM LOGIN_TOKEN WHERE ID_COUNT <> 1"));
    ctx.execute(QStringLiteral("DELETE FROM ID_PASS WHERE ID_COUNT <> 1"));
    static const char* const kColumns[] = {"ID",    "PASS",  "ID_NAME",  "CON_1", "CON_2",
                                           "CON_3", "CON_4", "CON_5",    "CON_6", "CON_7",
                                           "CON_8", "CON_9", "CON_NAME", "ID_MEM"};
    QStringList columns{QStringLiteral("ID_COUNT")};
    for (const char* c : kColumns) columns << QString::fromLatin1(c);
    ctx.forEachSmall(QStringLiteral("SELECT %1 FROM ID_PASS ORDER BY ID_COUNT")
                         .arg(columns.join(QStringLiteral(", "))),
                     QStringLiteral("ID_COUNT"), [&](const SourceRow& src) {
                         // Row 1 of the target was spared by the delete above, so inserting the
                         // source's row 1 would meet it on the same key. It is noted and left out.
                         if (src.integer(QStringLiteral("ID_COUNT")) == 1) {
                             ctx.report.note(u("사용자: 1번(관리자)은 현재 관리자 유지"));
                             return;
                         }
                         // An ID of blanks alone counts as none, since the text is trimmed before
                         // the test. The row is left out and counted in the report.
                         if (src.asText(QStringLiteral("ID")).trimmed().isEmpty()) {
                             ctx.report.note(u("사용자: ID 없는 사용자 제외"));
                             return;
                         }
                         RowValues v;
                         // The user keeps the source's number, which is free because every target
                         // user except number 1 has just been removed.
                         v.set(QStringLiteral("ID_COUNT"), src.integer(QStringLiteral("ID_COUNT")));
                         for (const char* c : kColumns)
                             v.set(QString::fromLatin1(c), src.asText(QString::fromLatin1(c)));
                         // Passwords are kept hashed only; a clear one is hashed on the way in.
                         const QString pass = src.asText(QStringLiteral("PASS"));
                         // Setting PASS a second time replaces the value the loop stored. An empty
                         // password stays empty, and one that is already a hash goes in as it
                         // stands, because hashing it again would leave a value the user's
                         // password no longer matches.
                         if (!pass.isEmpty() && !signin::isPasswordHash(pass))
                             v.set(QStringLiteral("PASS"), signin::hashPassword(pass));
                         v.insertInto(ctx, QStringLiteral("ID_PASS"));
                         ctx.report.add(u("사용자(ID_PASS)"));
                     });
}

// ---------------------------------------------------------------- accounts

void copyAccounts(ImportContext& ctx, bool replace) {
    // The cash box stays: collections and the opening slips name it.
    if (replace)
        ctx.execute(QStringLiteral("DELETE FROM PAY_BANK WHERE BANK_COUNT <> ?"),
                    {ledgers::accounts::kCashBoxKey});
    // The standard editions clear the other accounts first (replace is true); for JP the source's
    // accounts join those already held. Either way they keep their keys, and planKeys raises the
    // PAY_BANK counter past them.
    ctx.forEachSmall(
        QStringLiteral(
            "SELECT BANK_COUNT, PAY_BANK_NAME, BANK_GITA1 FROM PAY_BANK ORDER BY BANK_COUNT"),
        QStringLiteral("BANK_COUNT"), [&](const SourceRow& src) {
            const int key = src.integer(QStringLiteral("BANK_COUNT"));
            // Accounts with key 1 or lower are not taken from the source, and neither is one whose
            // key is empty, as that reads as 0. The report does not mention them.
            if (key <= 1) return;
            RowValues v;
            v.set(QStringLiteral("BANK_COUNT"), key);
            v.set(QStringLiteral("PAY_BANK_NAME"), src.asText(QStringLiteral("PAY_BANK_NAME")));
            v.set(QStringLiteral("BANK_GITA1"), src.asText(QStringLiteral("BANK_GITA1")));
            v.insertInto(ctx, QStringLiteral("PAY_BANK"));
            ctx.report.add(u("계좌(PAY_BANK)"));
        });
}

// ---------------------------------------------------------------- code tables

struct CodeCopy {
    // The same table name serves the source select, the target insert and the counter that drawKey
    // draws from.
    const char* table;
    const char* key;  // also the counter's name is the table's
    // Columns copied as they stand. The key is not listed here because the target row gets a drawn
    // one.
    std::vector<const char*> columns;
    // The line of the report under which the copied rows are counted.
    const char* label;
};

// The steps copy from these descriptions and planKeys counts from them, so the size of a reserved
// block and the rows that draw on it come from the same table. A new description needs both a step
// and an entry in planKeys.
const CodeCopy kCustomerCategories{"GO_GUBUN", "GO_COUNT", {"GOSELECT"}, "업체분류(GO_GUBUN)"};
const CodeCopy kSalespersons{
    "JIKWON", "JIKWON_COUNT", {"JIKWONNAME", "TEL1", "TEL2", "GITA"}, "담당자(JIKWON)"};
const CodeCopy kRegions{"GO_JIYEG_GUBUN", "GO_COUNT", {"GO_JIYEG_NAME"}, "지역(GO_JIYEG_GUBUN)"};
const CodeCopy kProductCategories{
    "JAEPUM_BULU", "JAE_COUNT", {"BULU_NAME"}, "제품분류(JAEPUM_BULU)"};
const CodeCopy kSuppliers{
    "JAEPUM_MAEIB", "J_MJ_COUNT", {"MAEIBCHU_NAME"}, "주매입처(JAEPUM_MAEIB)"};
const CodeCopy kSlipCategories{
    "PANMAETOP_GUBUN2", "GUBUN_COUNT2", {"GUBUN2_NAME"}, "전표분류(PANMAETOP_GUBUN2)"};

// Gives the size of the block to reserve: appendCodes draws one key per source row, so the row
// count is exactly what it needs.
int sourceCount(db::Connection& source, db::Transaction& tr, const CodeCopy& c) {
    return sourceInt(source, tr,
                     QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table)));
}

// Appends the source's rows under keys drawn from the table's counter.
// numberColumn, when given, numbers them on after the largest number held.
void appendCodes(ImportContext& ctx, const CodeCopy& c, const char* numberColumn = nullptr) {
    const QString table = QString::fromLatin1(c.table), key = QString::fromLatin1(c.key);
    QStringList columns;
    for (const char* col : c.columns) columns << QString::fromLatin1(col);
    int next = 0;
    // COALESCE turns the null maximum of an empty table into 0, so numbering starts at 1 there. If
    // the target already holds numbers up to 5, the first appended row gets 6 and the next 7.
    if (numberColumn)
        next = ctx.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                              .arg(QLatin1String(numberColumn), table))
                   .toInt();
    // Reading in source key order hands out the new keys and numbers in that same order.
    ctx.forEachSmall(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                         .arg(key, columns.join(QStringLiteral(", ")), table),
                     key, [&](const SourceRow& src) {
                         RowValues v;
                         // The target may hold code rows of its own, so the source key is dropped
                         // and a reserved one taken. An old key in a customer or product row
                         // therefore says nothing about the target's table, which is why those
                         // steps store the name.
                         v.set(key, ctx.drawKey(table));
                         for (const QString& col : columns) v.set(col, src.value(col));
                         if (numberColumn) v.set(QString::fromLatin1(numberColumn), ++next);
                         v.insertInto(ctx, table);
                         ctx.report.add(u(c.label));
                     });
}

// The electronic invoice kinds, where the kind list ends at the paper ones.
void completeSlipKinds(ImportContext& ctx) {
    const QVariant last = ctx.scalar(QStringLiteral(
        "SELECT FIRST 1 GUBUN_COUNT FROM PANMAETOP_GUBUN ORDER BY GUBUN_COUNT DESC"));
    // Acts only when the largest kind is exactly 17. A list that already ends at 19 is left alone,
    // so the two kinds are not added twice, and so is an empty list.
    if (last.isNull() || !last.isValid() || last.toInt() != 17) return;
    ctx.execute(
        QStringLiteral("INSERT INTO PANMAETOP_GUBUN (GUBUN_COUNT, GUBUN_NAME) VALUES (18, ?)"),
        {u("전자매출")});
    ctx.execute(
        QStringLiteral("INSERT INTO PANMAETOP_GUBUN (GUBUN_COUNT, GUBUN_NAME) VALUES (19, ?)"),
        {u("전자매입")});
}

// ---------------------------------------------------------------- settings

void copySettings(ImportContext& ctx) {
    static const char* const kOptions[] = {
        "P_JUL_MOVE2",     "P_JUN_JAEGO3",   "P_MAEIB_DANGA4",   "P_GUGAEK5",
        "P_GURAE_FORM6",   "P_SAE_FORM7",    "P_GURAE_MISU8",    "P_GURAE_PRINT9",
        "P_PRINT_DATE10",  "P_YOUNG_FORM11", "P_SAUPJA_GUBUN12", "P_GOGAEK_SAE_GUBUN",
        "P_SANGPUM_DANWI", "P_GITA_NAME1",   "P_NEW_1",          "P_NEW_2",
        "P_NEW_3",         "P_NEW_4",        "P_NEW_5",          "P_NEW_6",
        "P_NEW_7",         "P_NEW_8",        "P_NEW_9"};
    QStringList columns;
    for (const char* c : kOptions) columns << QString::fromLatin1(c);
    const QVariant key =
        ctx.scalar(QStringLiteral("SELECT FIRST 1 H_COUNT FROM LAN_CON1 ORDER BY H_COUNT"));
    // The settings are only ever written over an existing row. If the target has none, nothing is
    // copied and nothing is reported.
    if (key.isNull() || !key.isValid()) return;
    ctx.forEachSmall(QStringLiteral("SELECT FIRST 1 %1 FROM LAN_CON1 ORDER BY H_COUNT")
                         .arg(columns.join(QStringLiteral(", "))),
                     {}, [&](const SourceRow& src) {
                         RowValues v;
                         // The old "last price" option lives on as each customer's price level.
                         v.set(QStringLiteral("P_EJUN_DANGA1"), QString());
                         // P_EJUN_DANGA1 is not among these columns, so the loop does not bring
                         // back the option just cleared. copyCustomers reads it from the source
                         // itself and does not depend on this step having run.
                         for (const QString& c : columns) v.set(c, src.value(c));
                         // The target's own row key, which the WHERE of updateWhere needs; the
                         // source's H_COUNT is not even selected.
                         v.set(QStringLiteral("H_COUNT"), key);
                         v.updateWhere(ctx, QStringLiteral("LAN_CON1"), QStringLiteral("H_COUNT"));
                         ctx.report.add(u("환경설정(LAN_CON1)"));
                     });
}

// ---------------------------------------------------------------- customers

void copyCustomers(ImportContext& ctx, const EarlierEditionOptions& o) {
    // Columns copied under the same name without change. Those that are converted, checked or
    // linked to a code are listed separately in columns below and set one by one.
    static const char* const kSame[] = {"GOGAEKDATE",
                                        "GOGAEKNAME",
                                        "TEL1",
                                        "HANDPHON",
                                        "FAX",
                                        "GITA1",
                                        "SAUP_GOGAEKNAME",
                                        "SAUPNO",
                                        "SAUPNAME",
                                        "UPTAE",
                                        "JONGMUK",
                                        "DONG",
                                        "DDD",
                                        "POST",
                                        "ADDR1",
                                        "ADDR2",
                                        "TOTALMISUPAY",
                                        "MEMOTOP",
                                        "NAME1",
                                        "NAME2",
                                        "DAMDANGHAISA",
                                        "JAMGO_1",
                                        "MISU_PRINT",
                                        "TEL2_NO",
                                        "GO_TEL2_GOCOUNT",
                                        "GO_ID",
                                        "GO_PASSWORD",
                                        "GOGAEK_IMAGE_1",
                                        "GO_TEL2_GOCOUNT_CODE",
                                        "TOTAL_YEISIN_PAY",
                                        "GO_JUMIN_NO",
                                        "JAEGO_JANGSO_NAME",
                                        "GO_GITA_NAME_1",
                                        "GO_GITA_NAME_2",
                                        "GO_GITA_NAME_3",
                                        "PANMAEPAYSELECT",
                                        "DANGACHACK",
                                        "DATE_PRINT",
                                        "PAN_SELECT_NAME"};
    // A variable may bear this name because a lookup before "::" ignores variables: std::vector
    // further down still finds the namespace, while a bare std is the flag.
    const bool std = standard(o);
    const CodeTable categories = readCodeTable(
        ctx, QStringLiteral("GO_GUBUN"), QStringLiteral("GO_COUNT"), QStringLiteral("GOSELECT"));
    const CodeTable salespersons =
        readCodeTable(ctx, QStringLiteral("JIKWON"), QStringLiteral("JIKWON_COUNT"),
                      QStringLiteral("JIKWONNAME"));
    const CodeTable regions =
        readCodeTable(ctx, QStringLiteral("GO_JIYEG_GUBUN"), QStringLiteral("GO_COUNT"),
                      QStringLiteral("GO_JIYEG_NAME"));
    const db::QueryResult settings = ctx.sourceSelect(
        QStringLiteral("SELECT FIRST 1 P_EJUN_DANGA1 FROM LAN_CON1 ORDER BY H_COUNT"));
    // With the old option at "1" every customer gets the last-price level, whatever level the
    // customer's own row names. A source without a settings row counts as the option being off.
    const bool lastPrice =
        !settings.rows.empty() && settings.rows[0][0].toString() == QLatin1String("1");

    QStringList columns{QStringLiteral("GOGAEKCOUNT"), QStringLiteral("GICHO_TOP_PAY"),
                        QStringLiteral("GOGUBUN"),     QStringLiteral("DAMDANGNAME"),
                        QStringLiteral("GO_JIYEG"),    QStringLiteral("DANGACHACK_NAME")};
    for (const char* c : kSame) columns << QString::fromLatin1(c);
    // Customer 0 is the stock-keeping customer the reset kept; its slips keep key 0.
    const QString sql = QStringLiteral("SELECT %1 FROM GOGAEK WHERE GOGAEKCOUNT <> 0")
                            .arg(columns.join(QStringLiteral(", ")));
    const AuditStamp inserted = ctx.insertStamp(), edited = ctx.editStamp();
    // Customer key and amount of each opening met while streaming; the slips are written from this
    // list once the stream has ended.
    std::vector<std::pair<int, double>> openings;
    bool unlinked = false;
    ctx.forEachSource(
        sql, QStringLiteral("ORDER BY GOGAEKNAME"), {}, QStringLiteral("GOGAEKCOUNT"), 1,
        [&](const SourceRow& src) {
            // The customer keeps the source key, so the slips copied later still point at the
            // right customer.
            const int key = src.integer(QStringLiteral("GOGAEKCOUNT"));
            // Reading through figure checks the range in both editions, so an opening beyond what
            // the column may hold stops the run at this customer, even for JP, where the amount is
            // then copied as it stands.
            const double opening =
                src.figure(QStringLiteral("GOGAEK"), QStringLiteral("GICHO_TOP_PAY"));
            // In the standard editions an opening of 150000 leaves 0 in GICHO_TOP_PAY and becomes
            // a slip of 150000; an opening of zero or none leaves the column null and makes no
            // slip. For JP the 150000 stays in the column and no slip is written.
            const bool writesOpening = std && opening != 0;
            RowValues v;
            v.set(QStringLiteral("GOGAEKCOUNT"), key);
            for (const char* c : kSame)
                v.set(QString::fromLatin1(c), src.value(QString::fromLatin1(c)));
            v.set(QStringLiteral("PC_POST"), src.value(QStringLiteral("POST")));
            v.set(QStringLiteral("PC_ADDR1"), src.value(QStringLiteral("ADDR1")));
            v.set(QStringLiteral("PC_ADDR2"), src.value(QStringLiteral("ADDR2")));
            v.set(QStringLiteral("GICHO_TOP_PAY"),
                  std ? (writesOpening ? QVariant(0.0) : QVariant())
                      : src.value(QStringLiteral("GICHO_TOP_PAY")));
            // A derived column: it is rebuilt from the memo and SAUPNAME, not read from the
            // source, and has to follow any change to how those two are copied.
            v.set(QStringLiteral("MEMOTOP2"),
                  customers::memoSearchCopy(src.text(QStringLiteral("MEMOTOP")),
                                            src.text(QStringLiteral("SAUPNAME"))));
            v.set(QStringLiteral("DANGACHACK_NAME"),
                  lastPrice ? u("이전 단가")
                            : oldPriceLevel(src.text(QStringLiteral("DANGACHACK_NAME"))));
            // Each code key becomes 0 with the code's name beside it; a key whose
            // code row is gone stays, with an empty name, for the note below.
            bool relinked = false, missing = false;
            // The three code keys of a customer, each with the column for its name and the source
            // table that explains it. The tables are held by reference and live as long as the
            // step.
            const struct {
                const char *key, *name;
                const CodeTable& codes;
            } links[] = {{"GOGUBUN", "GOGUBUN_S", categories},
                         {"DAMDANGNAME", "DAMDANGNAME_S", salespersons},
                         {"GO_JIYEG", "GO_JIYEG_S", regions}};
            for (const auto& l : links) {
                const QVariant old = src.value(QString::fromLatin1(l.key));
                // If key 3 is named "A" in the source, the row gets "0" and "A". A code row with
                // an empty name is a match as well and gives "0" with an empty text.
                if (const auto name = l.codes.find(old)) {
                    v.set(QString::fromLatin1(l.key), QStringLiteral("0"));
                    v.set(QString::fromLatin1(l.name), *name);
                    relinked = true;
                } else {
                    v.set(QString::fromLatin1(l.key), old);
                    v.set(QString::fromLatin1(l.name), QVariant());
                    // Set for a customer without any code too, so the report counts more customers
                    // than the window's note speaks of: unlinked asks for a key above 0.
                    missing = true;
                    unlinked = unlinked || abovezero(old);
                }
            }
            // One code found is enough for the edit stamp; a customer with none of the three gets
            // the insert stamp.
            v.setStamp(relinked ? edited : inserted);
            v.insertInto(ctx, QStringLiteral("GOGAEK"));
            ctx.report.add(u("거래처(GOGAEK)"));
            // Counted once per customer, even when two or three of the codes are missing.
            if (missing)
                ctx.report.note(u("거래처: 분류·담당자·지역 코드가 없어 이름 없이 불러옴"));
            if (writesOpening) openings.emplace_back(key, opening);
        });
    // The opening receivables as carried-forward slips, after their customers
    // hold their names.
    for (const auto& [key, amount] : openings) {
        // The stream has ended and no longer names the row in work, so the customer is named by
        // hand here; a failure while writing the slip then points at the right one.
        ctx.setSourceKey(QStringLiteral("GOGAEKCOUNT"), key);
        money::CarriedForwardSlip slip;
        // Comes from the PANMAETOP block. planKeys counts customers other than 0 whose
        // GICHO_TOP_PAY is not zero, the same condition that fills openings.
        slip.key = ctx.drawKey(QStringLiteral("PANMAETOP"));
        slip.customerKey = key;
        slip.amount = amount;
        // Every opening slip bears this one date, whatever date the customer's row holds.
        slip.date = QDate(2000, 1, 1);
        slip.roundBalance = false;
        money::insertCarriedForwardSlip(ctx.target, ctx.tr, slip);
        ctx.report.add(u("이월 미수금 전표(PANMAETOP)"));
    }
    // Shown once per run, however many customers are concerned, and only if one of them kept a key
    // above 0.
    if (unlinked) ctx.notice(kCustomerNoteText, std ? QString() : kCustomerNoteCaption);
}

// ---------------------------------------------------------------- products

void copyProducts(ImportContext& ctx, const EarlierEditionOptions& o) {
    static const char* const kSame[] = {"JAEPUMDATE",
                                        "JAEPUMNAME",
                                        "JAEPUMCODE",
                                        "GUGAEK",
                                        "DANWI",
                                        "COLOR",
                                        "BOGUANWICHI",
                                        "MAEIBDANGA",
                                        "MAECHULDANGA",
                                        "SOBIJAGA",
                                        "PANMAEPAY1",
                                        "PANMAEPAY2",
                                        "PANMAEPAY3",
                                        "MAECHULDANGA_PRO",
                                        "SOBIJAGA_PRO",
                                        "PANMAEPAY1_PRO",
                                        "PANMAEPAY2_PRO",
                                        "PANMAEPAY3_PRO",
                                        "BOXDANWI",
                                        "BOXJAEGO",
                                        "JAE_IMAGE_1",
                                        "MAKER",
                                        "GICHO_JAEGO",
                                        "IMSI_GOYOU_NO_STRING",
                                        "BOM_PARTLIST",
                                        "TEMP_CHEK_NUMERIC",
                                        "JAEPUM_YES_NO",
                                        "JAEPUM_SET_GUBUN",
                                        "ANJUNGJAEGO",
                                        "BUJOKJAEGO",
                                        "JAEGOJASAN",
                                        "MEMO",
                                        "JAEPUM_VAT_GUBUN",
                                        "JAEPUM_VAT_PAY",
                                        "JAEPUM_SET_NAME",
                                        "JAEGUBUNK1_2"};
    // Stock columns, kept apart from the others because a products-only import writes zeros to
    // them. CHANGGO_01 is missing on purpose of the code below, which sets it to 0 in either case.
    static const char* const kStock[] = {"HEUNJAEGO",  "SIL_HEUNJAEGO", "CHANGGO_02", "CHANGGO_03",
                                         "CHANGGO_04", "CHANGGO_05",    "CHANGGO_06", "CHANGGO_07",
                                         "CHANGGO_08", "CHANGGO_09",    "CHANGGO_10"};
    const bool std = standard(o);
    // JP leaves out the automatically registered products regardless of the option; the standard
    // editions do so only when asked.
    const bool registeredOnly = !std || o.registeredOnly;
    // The products-only choice has no effect for JP, just as in planKeys.
    const bool productsOnly = std && o.productsOnly;
    const CodeTable categories =
        readCodeTable(ctx, QStringLiteral("JAEPUM_BULU"), QStringLiteral("JAE_COUNT"),
                      QStringLiteral("BULU_NAME"));
    const CodeTable suppliers =
        readCodeTable(ctx, QStringLiteral("JAEPUM_MAEIB"), QStringLiteral("J_MJ_COUNT"),
                      QStringLiteral("MAEIBCHU_NAME"));
    // Serves only to find out whether the group key has a row, for the report. The key itself is
    // copied unchanged with the kSame columns.
    const CodeTable groups =
        readCodeTable(ctx, QStringLiteral("JAEPUM_BULU_2"), QStringLiteral("JAE2_COUNT"),
                      QStringLiteral("BULU2_NAME"));
    // The category number a saved product takes: the first category of its
    // name in BULU_NO order, else 10000.
    QHash<QString, int> numberOf;
    // Reads the target, not the source, so the product category step must have run before;
    // otherwise the imported categories would be unknown here and their products would get 10000.
    for (const db::Row& r :
         ctx.select(QStringLiteral(
                        "SELECT BULU_NAME, BULU_NO FROM JAEPUM_BULU ORDER BY BULU_NO, JAE_COUNT"))
             .rows) {
        const QString name = r[0].isNull() ? QString() : r[0].toString();
        // The rows come in BULU_NO order, so the first one wins: a name held under 3 and again
        // under 7 gives 3.
        if (!numberOf.contains(name)) numberOf.insert(name, r[1].toInt());
    }
    auto categoryNumber = [&](const QString& name) { return numberOf.value(name, 10000); };

    // Counts with the opposite of the WHERE condition used below, so the products noted here and
    // those streamed add up to the whole source table.
    if (registeredOnly)
        ctx.report.note(
            u("제품: 자동등록 제품 제외"),
            sourceInt(
                ctx.source, ctx.sourceTr,
                QStringLiteral("SELECT COUNT(*) FROM JAEPUM WHERE JAEPUM_YES_NO IS NOT NULL")));
    QStringList columns{QStringLiteral("JAEPUMCOUNT"), QStringLiteral("JAEGUBUNK1"),
                        QStringLiteral("JAEGUBUNK2")};
    for (const char* c : kSame) columns << QString::fromLatin1(c);
    for (const char* c : kStock) columns << QString::fromLatin1(c);
    const QString sql =
        QStringLiteral("SELECT %1 FROM JAEPUM %2")
            .arg(columns.join(QStringLiteral(", ")),
                 registeredOnly ? QStringLiteral("WHERE JAEPUM_YES_NO IS NULL") : QString());
    const AuditStamp inserted = ctx.insertStamp(), edited = ctx.editStamp();
    bool unlinked = false;
    ctx.forEachSource(
        sql, QStringLiteral("ORDER BY JAEGUBUNK1, JAEGUBUNK1_2, JAEPUMNAME, GUGAEK"), {},
        QStringLiteral("JAEPUMCOUNT"), 2, [&](const SourceRow& src) {
            RowValues v;
            // The source key is kept, so that slip lines copied afterwards still find their
            // product.
            v.set(QStringLiteral("JAEPUMCOUNT"), src.integer(QStringLiteral("JAEPUMCOUNT")));
            for (const char* c : kSame)
                v.set(QString::fromLatin1(c), src.value(QString::fromLatin1(c)));
            v.set(QStringLiteral("JAE_STOP"), u("사용"));
            // A products-only run copies no slips, and its stock figures start at zero; otherwise
            // the source's figures are taken as they stand.
            for (const char* c : kStock)
                v.set(QString::fromLatin1(c),
                      productsOnly ? QVariant(0.0) : src.value(QString::fromLatin1(c)));
            v.set(QStringLiteral("CHANGGO_01"), 0.0);

            bool relinked = false, missing = false;
            const QVariant category = src.value(QStringLiteral("JAEGUBUNK1"));
            const auto categoryName = categories.find(category);
            // The standard editions do not keep an old category key: a product without a category
            // gets an empty name and the number held for the empty name, normally 10000. Finding
            // the category does not set relinked here, so the stamp depends on the supplier alone.
            if (std) {
                v.set(QStringLiteral("JAEGUBUNK1_S"), categoryName.value_or(QString()));
                v.set(QStringLiteral("JAEGUBUNK1"),
                      categoryNumber(categoryName.value_or(QString())));
            } else if (categoryName) {
                // For JP, a key 4 named "A" whose number in the target is 2 is stored as 2 with
                // "A" beside it.
                v.set(QStringLiteral("JAEGUBUNK1_S"), *categoryName);
                v.set(QStringLiteral("JAEGUBUNK1"), categoryNumber(*categoryName));
                relinked = true;
            } else {
                v.set(QStringLiteral("JAEGUBUNK1_S"), QVariant());
                // Without a code row JP keeps the source's key 4 and leaves the name null, which
                // is what the note at the end refers to.
                v.set(QStringLiteral("JAEGUBUNK1"), category);
                unlinked = unlinked || abovezero(category);
            }
            missing = !categoryName;
            const QVariant supplier = src.value(QStringLiteral("JAEGUBUNK2"));
            if (const auto name = suppliers.find(supplier)) {
                v.set(QStringLiteral("JAEGUBUNK2_S"), *name);
                // Suppliers carry no number of their own, so a match leaves 0 in the key column
                // and the name alone tells the supplier.
                v.set(QStringLiteral("JAEGUBUNK2"), 0);
                relinked = true;
            } else {
                v.set(QStringLiteral("JAEGUBUNK2_S"), QVariant());
                v.set(QStringLiteral("JAEGUBUNK2"), supplier);
                missing = true;
                unlinked = unlinked || abovezero(supplier);
            }
            // A missing group adds to the report's count but does not set unlinked, so it does not
            // bring up the note on the window.
            if (!groups.find(src.value(QStringLiteral("JAEGUBUNK1_2")))) missing = true;
            v.setStamp(relinked ? edited : inserted);
            v.insertInto(ctx, QStringLiteral("JAEPUM"));
            ctx.report.add(u("제품(JAEPUM)"));
            if (missing) ctx.report.note(u("제품: 분류·주매입처 코드가 없어 이름 없이 불러옴"));
        });
    // In the standard editions unlinked may be set through the supplier as well, but the result
    // shows only in the report.
    if (!std && unlinked) ctx.notice(kProductNoteText, kProductNoteCaption);
}

ImportStep step(const char* name, std::function<void(ImportContext&)> run) {
    return {u(name), std::move(run)};
}

std::vector<ImportStep> standardSteps(const EarlierEditionOptions& o) {
    // A products-only run leaves out salespersons, regions, slip kinds and categories, customers
    // and slips. Company, money book, users, accounts, customer categories and settings are still
    // replaced or added to.
    const bool all = !o.productsOnly;
    std::vector<ImportStep> s;
    s.push_back(step("회사정보", copyCompany));
    s.push_back(step("금전분류", copyMoneyBook));
    s.push_back(step("사용자", copyUsers));
    s.push_back(step("계좌", [](ImportContext& c) { copyAccounts(c, true); }));
    s.push_back(step("업체분류", [](ImportContext& c) { appendCodes(c, kCustomerCategories); }));
    if (all) {
        s.push_back(step("담당자", [](ImportContext& c) { appendCodes(c, kSalespersons); }));
        s.push_back(step("지역", [](ImportContext& c) { appendCodes(c, kRegions); }));
    }
    s.push_back(
        step("제품분류", [](ImportContext& c) { appendCodes(c, kProductCategories, "BULU_NO"); }));
    s.push_back(step("주매입처", [](ImportContext& c) { appendCodes(c, kSuppliers); }));
    if (all) {
        s.push_back(step("전표종류", completeSlipKinds));
        s.push_back(step("전표분류", [](ImportContext& c) { appendCodes(c, kSlipCategories); }));
    }
    s.push_back(step("환경설정", copySettings));
    // The options are captured by value, because the step runs after this function has returned.
    if (all) s.push_back(step("업체자료", [o](ImportContext& c) { copyCustomers(c, o); }));
    s.push_back(step("제품자료", [o](ImportContext& c) { copyProducts(c, o); }));
    // The slips close the list, since they refer to customers and products by key. The balance
    // walk is not listed; runDatabaseImport adds it as the last step.
    if (all)
        for (ImportStep& slip : slipSteps(true)) s.push_back(std::move(slip));
    return s;
}

// Compared with the standard list, JP leaves the target's company record, money book and settings
// untouched, copies no slip categories, and has no products-only form.
std::vector<ImportStep> jpSteps(const EarlierEditionOptions& o) {
    std::vector<ImportStep> s;
    s.push_back(step("사용자", copyUsers));
    s.push_back(step("계좌", [](ImportContext& c) { copyAccounts(c, false); }));
    s.push_back(step("업체분류", [](ImportContext& c) { appendCodes(c, kCustomerCategories); }));
    s.push_back(step("담당자", [](ImportContext& c) { appendCodes(c, kSalespersons); }));
    s.push_back(step("지역", [](ImportContext& c) { appendCodes(c, kRegions); }));
    s.push_back(
        step("제품분류", [](ImportContext& c) { appendCodes(c, kProductCategories, "BULU_NO"); }));
    s.push_back(step("주매입처", [](ImportContext& c) { appendCodes(c, kSuppliers); }));
    s.push_back(step("전표종류", completeSlipKinds));
    s.push_back(step("업체자료", [o](ImportContext& c) { copyCustomers(c, o); }));
    s.push_back(step("제품자료", [o](ImportContext& c) { copyProducts(c, o); }));
    for (ImportStep& slip : slipSteps(false)) s.push_back(std::move(slip));
    return s;
}

KeyPlan planKeys(const EarlierEditionOptions& o, db::Connection& source, db::Transaction& tr) {
    const bool std = standard(o);
    // Has to agree with the conditions in standardSteps and jpSteps: a step that draws keys
    // without a block reserved here would find none for its counter.
    const bool all = !std || !o.productsOnly;
    KeyPlan p;
    // MAX over an empty table is null, which sourceInt gives back as 0.
    auto largest = [&](const char* key, const char* table) {
        return sourceInt(
            source, tr,
            QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(key), QLatin1String(table)));
    };
    // Keys kept from the source.
    p.raise.emplace_back(QStringLiteral("GOGAEK"), largest("GOGAEKCOUNT", "GOGAEK"));
    p.raise.emplace_back(QStringLiteral("JAEPUM"), largest("JAEPUMCOUNT", "JAEPUM"));
    // Slip keys are both kept and drawn, so this counter is raised here and may be reserved from
    // below. If the source's largest slip is 5000, the blocks begin above 5000 and drawn slips
    // cannot meet copied ones.
    p.raise.emplace_back(QStringLiteral("PANMAETOP"), largest("PANMAE_TOP_COUNT", "PANMAETOP"));
    p.raise.emplace_back(QStringLiteral("PANMAE"), largest("PANMAE_COUNT", "PANMAE"));
    p.raise.emplace_back(QStringLiteral("PAY_BANK"), largest("BANK_COUNT", "PAY_BANK"));
    // JP does not copy the money book, so its counters stay where they are.
    if (std) {
        p.raise.emplace_back(QStringLiteral("PAY_T_GRUB"),
                             largest("PAY_T_GRUB_COUNT", "PAY_T_GRUB"));
        p.raise.emplace_back(QStringLiteral("PAY_GRUB"), largest("PAY_GRUB_COUNT", "PAY_GRUB"));
        p.raise.emplace_back(QStringLiteral("PAY_HANGMUK"), largest("PAY_HM_COUNT", "PAY_HANGMUK"));
    }
    // Keys drawn, after the kept ones.
    std::vector<const CodeCopy*> codes{&kCustomerCategories, &kProductCategories, &kSuppliers};
    if (all) {
        codes.push_back(&kSalespersons);
        codes.push_back(&kRegions);
    }
    // Slip categories are copied by the full standard run alone, so no keys are set aside for them
    // otherwise.
    if (std && all) codes.push_back(&kSlipCategories);
    for (const CodeCopy* c : codes)
        p.reserve.emplace_back(QString::fromLatin1(c->table), sourceCount(source, tr, *c));
    // One slip key for each opening receivable that copyCustomers turns into a slip. A null
    // GICHO_TOP_PAY fails the comparison in SQL and is not counted, just as an empty opening reads
    // as 0 there.
    if (std && all)
        p.reserve.emplace_back(
            QStringLiteral("PANMAETOP"),
            sourceInt(source, tr,
                      QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT <> 0 AND "
                                     "GICHO_TOP_PAY <> 0")));
    if (all) planSlipKeys(p, std, source, tr);
    return p;
}

}  // namespace

}  // namespace earlier

QString earlierEditionFileName(EarlierEdition edition) {
    return edition == EarlierEdition::VimboJP ? QStringLiteral("VIMBO_JP_DATA.FDB")
                                              : QStringLiteral("VOSK_VIMBO_DATA.FDB");
}

ImportReport importEarlierEdition(db::Connection& target, db::Connection& source,
                                  const EarlierEditionOptions& options,
                                  const ImportCallbacks& callbacks) {
    using namespace earlier;
    // Tested before the source is opened, so a refusal leaves both databases as they were and
    // there is nothing to detach.
    if (targetHasCustomers(target)) throw ImportMessage(kEarlierRefusedText, kRefusedCaption);
    openImportSource(source, options.path);
    // Detaches the source on every way out from here on, whether the run returns its report or
    // throws.
    struct Detach {
        db::Connection& c;
        ~Detach() { c.detach(); }
    } detach{source};
    const bool std = standard(options);
    // JP shows the wait window from the start, while the source is still being read for the key
    // plan. The callback may be empty, hence the test.
    if (!std && callbacks.wait) callbacks.wait(kWaitText);
    try {
        return runDatabaseImport(
            target, source,
            [&](db::Connection& s, db::Transaction& tr) { return planKeys(options, s, tr); },
            std ? standardSteps(options) : jpSteps(options), callbacks);
    } catch (...) {
        // An empty text closes the wait window, which would otherwise stay open behind the failure
        // message. The bare throw passes the exception on with its own type, so a
        // DamagedSourceMessage still arrives as one.
        if (!std && callbacks.wait) callbacks.wait(QString());
        throw;
    }
}

}  // namespace vimbo::dataimport
