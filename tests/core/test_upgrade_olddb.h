/*
 * Builds Firebird databases in the shape they had before the schema steps, fills them with rows,
 * and reads a database back as text so two can be compared. createOldDatabase takes the current
 * schema::allTables(), drops what addedTables() and addedColumns() list, and swaps in the types
 * from oldTypes(), so those lists decide what an upgrade finds absent. copyOfOldDatabase copies
 * one such file built once, and addOlderShopSlips adds bulk rows to an existing one. For reading,
 * structureOf collects the system tables into a Structure, which differences and structureText
 * turn into text, while contentsOf dumps the rows.
 */
#pragma once
// Databases of an earlier release for the upgrade tests, and the structure and
// contents of a database as comparable text.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/db/fbconnection.h"
#include "core/schema/freshdb.h"
#include "core/schema/schema.h"
#include "core/upgrade/widening.h"
#include "signin/savedlogin.h"

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vimbo::test::upgrade {

// Opens an existing file and hands the attached connection to the caller, who owns it. The
// password comes from the same call that createOldDatabase and freshDatabase use when they make a
// file, so a database from either of them opens here.
inline std::unique_ptr<db::Connection> attachTo(const QString& path,
                                                const QString& name = QStringLiteral("t")) {
    prepareFirebirdEnvironment();
    auto c = std::make_unique<db::Connection>(name, 1);
    db::ConnectOptions o;
    o.database = path;
    o.password = TDM1::databasePassword();
    c->attach(o);
    return c;
}

// ---------------------------------------------------------------- old databases

// What the schema steps and the sign-in repairs add; a database of the release
// before them has none of it.
inline const std::map<QString, QStringList>& addedColumns() {
    // Filled once, on the first call, and shared as a constant afterwards. The names are matched
    // literally against the current schema in createOldDatabase, so a name with no counterpart
    // there removes nothing and raises no error. A new schema step that adds a column needs its
    // entry here, or the old database already has the column before the upgrade runs.
    static const std::map<QString, QStringList> m = [] {
        std::map<QString, QStringList> a = {
            {"PANMAETOP",
             {"TOP_N_PALLET",     "TOP_N_1",          "TOP_N_2",          "TOP_N_3",
              "TOP_S_1",          "TOP_S_2",          "TOP_S_3",          "GEUN_PRT",
              "SG_P_EDI_1",       "SG_P_PRT_2",       "TOP_GG_SG_GG_N",   "TOP_GG_SG_M_GOGAEKCOUNT",
              "TOP_PANMAEDATE_2", "TOP_PANMAEDATE_3", "TOP_GITAPAY4_PER", "TOP_SG_BIGO_1",
              "TOP_SG_BIGO_2",    "TOP_SG_HISTORY_S", "LOGIN_NAME_1",     "TOP_PM_T28N1",
              "TOP_PM_TOPGITAN3", "TOP_MI_T28N1",     "TOP_MI_TOPGITAN3", "TOP_MAGAM_COUNT",
              "PM_GONG",          "PM_VAT",           "MI_GONG",          "MI_VAT",
              "MI_VAT_OC",        "MI_GONG_OC"}},
            {"PANMAE", {"SB_HAP__PAY",        "SB_GONG_PAY",
                        "SB_VAT__PAY",        "SB_VAT_GB_S",
                        "S_BOGUANWICHI",      "S_JAEGUBUNK2_S",
                        "SB_JP_DANGA_MC",     "SB_JP_DANGA_SM",
                        "SB_JP_DANGA_DC",     "SB_GITA_N1",
                        "SB_GITA_N2",         "SB_GITA_N3",
                        "SB_JP_TOP_GB_S",     "SB_GITA_SS",
                        "SB_PANMAEDATE_2",    "SB_PANMAEDATE_3",
                        "SB_GG_SG_GG_N",      "SB_GG_SG_M_GOGAEKCOUNT",
                        "SB_SUN_INOUT_N",     "SB_J_MAEIB_DANGA_SUN_PER",
                        "SB_J_MAEIB_DANGA_N", "SB_JP_NO_N",
                        "SB_JP_GITA_N",       "SB_JP_JAEPUMCODE_2",
                        "SB_JP_JAEPUM_N1",    "SB_JP_JAEPUM_N2",
                        "SB_JP_JAEPUM_S1",    "SB_JP_JAEPUM_S2"}},
            {"GOGAEK",
             {"MEMOTOP2", "GG_SG_GG_N", "GG_SG_M_GOGAEKCOUNT", "GG_SG_M_SAUPNO", "GG_NAME_COLOR",
              "GG_GITA_COLOR", "GG_MEMO_COLOR", "E_MAIL_2", "HDP_2", "GG_SHARE_N", "GG_WALK_KIND"}},
            {"GO_GUBUN", {"GG_GB_NAME_COLOR", "GG_GB_GITA_COLOR", "GG_GB_MEMO_COLOR"}},
            {"LAN_CON1",
             {"GEUN_S", "VER_N", "GR12_DATE_PRN", "TT_1", "GRID_CON_N1", "GRID_CON_N2",
              "GRID_CON_N3", "GRID_CON_S1", "GRID_CON_S2", "GRID_CON_S3", "GG_JP_SEARCH_N",
              "GG_JP_SEARCH_TIME", "GG_JP_GG_SR_N", "GG_JP_JP_SR_N", "CON_MAGAM_DATE",
              "CON_JP_CODE_YN", "CON_GG_GOGUBUN_S_YN", "PM_GG_YN"}},
            {"SYSUSER",
             {"S_N_1", "S_N_2", "S_N_3", "S_S_1", "S_S_2", "S_S_3", "SYS_TOP_MEMO",
              "SYS_TOP_MEMO_M"}},
            {"JAEPUM",
             {"JP_TOP_GB_S", "JP_GITA_SS", "JP_NO_N", "JP_GITA_N", "JP_JAEPUM_DATE_2",
              "JP_JAEPUM_DATE_3", "JP_JAEPUMCODE_2", "JP_JAEPUM_N1", "JP_JAEPUM_N2", "JP_JAEPUM_S1",
              "JP_JAEPUM_S2"}},
            // The repair that numbers the accounts adds their order column.
            {"PAY_BANK", {"BANK_NO"}},
        };
        // The image columns are numbered with two digits: n = 1 gives "01" and so GG_IMAGE_S_01
        // and GG_IMAGE_DB_01, up to 05. Each of the two tables gains ten names, appended to the
        // list it already has above.
        for (int n = 1; n <= 5; ++n) {
            const QString nn = QStringLiteral("%1").arg(n, 2, 10, QChar('0'));
            a["GOGAEK"] << "GG_IMAGE_S_" + nn << "GG_IMAGE_DB_" + nn;
            a["JAEPUM"] << "JP_IMAGE_S_" + nn << "JP_IMAGE_DB_" + nn;
        }
        return a;
    }();
    return m;
}

// Tables that createOldDatabase skips whole. They need no entry in addedColumns(), since their
// columns are never looked at. fillOldRows must not insert into them.
inline const QStringList& addedTables() {
    static const QStringList t = {"CON_2", "SB_SUN_INOUT", "TOP_SG_HISTORY", "IMG_DB",
                                  "TOP_WALK_LEFT"};
    return t;
}

// The defaults give the standard old database. Both column limits count from the front of the
// table, after the columns in addedColumns() have been taken out, and cut whatever follows.
// Entries in types win over those of oldTypes().
struct OldDbOptions {
    // Columns of the settings row: 44 is the release before the first stage.
    int lanCon1Columns = 44;
    // Columns of the product categories; fewer than 5 stops the sign-in.
    int buluColumns = 5;
    // Column types of the old release, by "TABLE.COLUMN".
    std::map<QString, QString> types;
};

// The older release's widths: narrower than today's, CHAR where the releases
// made CHAR columns.
inline std::map<QString, QString> oldTypes() {
    // Maps "TABLE.COLUMN" to a complete type text that replaces the schema's own. Columns absent
    // from the map keep their current type.
    std::map<QString, QString> t;
    for (const auto& c : vimbo::upgrade::detail::wideningList()) {
        // Two thirds of today's width in whole numbers, but at least 4: a width of 50 becomes 100
        // / 3 = 33, while a width of 5 would give 3 and is raised to 4.
        const int w = std::max(4, c.width * 2 / 3);
        t[QStringLiteral("%1.%2").arg(QLatin1String(c.table), QLatin1String(c.column))] =
            c.fixed ? QStringLiteral("CHAR(%1) CHARACTER SET NONE").arg(w)
                    : QStringLiteral("VARCHAR(%1) CHARACTER SET NONE").arg(w);
    }
    // From here on single columns get fixed widths. They are assigned after the loop, so for a
    // column that is also in the widening list the width given here replaces the computed one.
    for (const char* c : {"JAEPUM_BULU_2.BULU2_NAME", "JAEPUM_BULU.BULU_NAME"})
        t[c] = "VARCHAR(30) CHARACTER SET NONE";
    t["PANMAETOP.PANMAENAME"] = "VARCHAR(60) CHARACTER SET NONE";
    t["PANMAETOP.GITANAME1"] = "VARCHAR(100) CHARACTER SET NONE";
    t["PANMAETOP.GITANAME2"] = "VARCHAR(100) CHARACTER SET NONE";
    for (const char* c : {"NABPUM_YESNO", "GULJAE_IF", "NABPUM_DATE", "NABPUM_JANGSO"})
        t[QStringLiteral("PANMAETOP.%1").arg(QLatin1String(c))] = "VARCHAR(50) CHARACTER SET NONE";
    t["ID_PASS.PASS"] = "VARCHAR(20) CHARACTER SET NONE";
    // These types and the CHAR(1) ones below name no character set, so Firebird gives the columns
    // the database's default, unlike the entries above that ask for NONE.
    for (const char* c : {"CON_N_1", "CON_N_2", "CON_N_3", "CON_S_1", "CON_S_2", "CON_S_3"})
        t[QStringLiteral("LAN_CON1.%1").arg(QLatin1String(c))] = "CHAR(50)";
    for (const char* c :
         {"P_JUNPU_JP_AUTO", "P_GITA_11", "P_GITA_12", "P_GITA_13", "P_GITA_14", "P_GITA_15"})
        t[QStringLiteral("LAN_CON1.%1").arg(QLatin1String(c))] = "CHAR(1)";
    return t;
}

// Writes a small set of rows that covers different states of the marks and amounts. The statements
// may name only columns that survive addedColumns() and the limits in options. H_COUNT of LAN_CON1
// is used unconditionally, so a smaller lanCon1Columns must still leave that column in place.
inline void fillOldRows(db::Connection& c, const OldDbOptions& options) {
    auto run = [&](const char* sql, const db::Params& p = {}) {
        c.execute(QString::fromUtf8(sql), p);
    };
    run("INSERT INTO LAN_CON1 (H_COUNT) VALUES (1)");
    // With fewer columns the ones named here may have been cut off, and the statement would fail
    // on an unknown column. The settings row then keeps only its H_COUNT.
    if (options.lanCon1Columns >= 44)
        run("UPDATE LAN_CON1 SET P_GITA_13 = '1', CON_N_1 = 'abc', P_JUNPU_JP_AUTO = '2'");
    run("INSERT INTO SYSUSER (REORDSANGNO, USERSANGHO, SYS_FIELDS_UPGRADE, SYS_AUTO_UPGRADE, "
        "JJ_ID) "
        "VALUES (1, ?, '307101', '201251', 'jj')",
        {QStringLiteral("가나다 상사")});
    // Gives the counters their start values but leaves three of them without a row. Two of the
    // three names are also tables in addedTables(). The names are wrapped in QByteArray so that !=
    // compares the text; on two plain char pointers it would compare addresses.
    for (const schema::Counter& k : schema::counters())
        if (QByteArray(k.name) != "SB_SUN_INOUT" && QByteArray(k.name) != "TOP_SG_HISTORY" &&
            QByteArray(k.name) != "IMAGE_DB")
            run("INSERT INTO MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, YEAR_DATE) VALUES (?, ?, '0')",
                {QLatin1String(k.name), k.start});
    // The three customers differ in DANGACHACK_NAME: key 0 and key 11 hold two different texts,
    // and key 12 below does not set it at all. Key 11 is the customer of the first three slips,
    // key 12 of the fourth.
    run("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, DANGACHACK_NAME) VALUES (0, ?, ?)",
        {QStringLiteral("<<재고관리>>"), QStringLiteral("이전 단가")});
    run("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, MEMOTOP, SAUPNAME, PC_TEL1, DANGACHACK_NAME) "
        "VALUES (11, ?, ?, ?, '010', ?)",
        {QStringLiteral("가나상사"), QStringLiteral("첫 줄"), QStringLiteral("홍길동"),
         QStringLiteral("새 단가")});
    run("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, SAUPNAME) VALUES (12, ?, ?)",
        {QStringLiteral("다라상회"), QStringLiteral("김철수")});
    run("INSERT INTO GO_GUBUN (GO_COUNT, GOSELECT) VALUES (1, ?)", {QStringLiteral("일반")});
    // A sale, a purchase, a tax invoice with its remarks, a carried-over receivable.
    run("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, PANMAENAME, "
        "JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEPAY, GITAPAY4, TOPGITAN2, TOPGITAN1, T32LOGI, SAEGUM_PRINT, LOGIN_NAME, GITANAME1) "
        "VALUES (1, 11, '2022-01-05', ?, 1, ?, 1100, 100, 1000.7, 100.2, 'Ok', 'True', ?, ?)",
        {QStringLiteral("볼펜 외 1건"), QStringLiteral("판 매"), QStringLiteral("관리자"),
         QStringLiteral("판매 적요")});
    // The four slips carry the marks in different forms. T32LOGI is 'Ok' on slip 1, unset here,
    // 'No' on slip 3 and '0' on slip 4; SAEGUM_PRINT is 'True' on slip 1, '0' here and unset on
    // the other two. The amounts have fractions, such as 500.9 and 50.5, so rounding or cutting
    // them leaves a visible trace.
    run("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN, "
        "JUNPU_GUBUN_S, TOPGITAN2, "
        "TOPGITAN1, SAEGUM_PRINT, SAEGUM_PRINT_INT) VALUES (2, 11, '2022-01-06', 2, ?, 500.9, "
        "50.5, '0', 77)",
        {QStringLiteral("구 매")});
    run("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN, "
        "JUNPU_GUBUN_S, GITANAME1, "
        "GITANAME2, T32LOGI) VALUES (3, 11, '2022-01-07', 17, ?, ?, ?, 'No')",
        {QStringLiteral("세금계산"), QStringLiteral("계산서 적요"), QStringLiteral("계산서 메모")});
    run("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, PANMAENAME, NMONEY, "
        "T32LOGI) "
        "VALUES (4, 12, '2022-01-01', ?, 12345.6, '0')",
        {QStringLiteral("<<이월 미수금>>")});
    // The single line of slip 1, tied to it by PANMAE_TOP_COUNT and to its customer by
    // SAE_GO_COUNT = 11. Its 1000 and the header's GITAPAY4 of 100 make up the header's PANMAEPAY
    // of 1100.
    run("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, SAEBU_GIBUN_NAME, PANMAEPAY, "
        "J_MAEIB_DANGA_SUN, SURANG, "
        "SAE_GO_COUNT, GU_JAEPUMPANMAECOUNT, H_COUNT) VALUES (1, 1, ?, 1000, 200, 4, 11, 5, 3)",
        {QStringLiteral("매출")});
    run("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, JAEPUMDATE, TEMP_CHEK_NUMERIC) VALUES (1, ?, "
        "'2022-01-01', 9)",
        {QStringLiteral("볼펜")});
    // With fewer than five columns the ones named here may not exist, so the table stays empty.
    // Otherwise rows 2 and 3 share BULU_NO 7 and the numbers have gaps, which gives a renumbering
    // both a duplicate and a jump to deal with.
    if (options.buluColumns >= 5) {
        run("INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME, BULU_NO) VALUES (1, 'A', 3)");
        run("INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME, BULU_NO) VALUES (2, 'B', 7)");
        run("INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME, BULU_NO) VALUES (3, 'C', 7)");
    }
    run("INSERT INTO JAEPUM_BULU_2 (JAE2_COUNT, BULU2_NAME, BULU_NO2) VALUES (1, ?, 1)",
        {QStringLiteral("없음")});
    run("INSERT INTO JAEPUM_BULU_2 (JAE2_COUNT, BULU2_NAME, BULU_NO2) VALUES (2, ?, 2)",
        {QStringLiteral("기타")});
    for (int k = 1; k <= 5; ++k)
        run("INSERT INTO PANMAETOP_GUBUN (GUBUN_COUNT, GUBUN_NAME) VALUES (?, ?)",
            {k, QStringLiteral("종류%1").arg(k)});
    // BANK_NO cannot be set here because addedColumns() keeps it out of the old table. The keys
    // are 2 and 3, so a position counted from 1 differs from the key and the two cannot be
    // mistaken for each other.
    run("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME) VALUES (2, ?)",
        {QStringLiteral("국민은행")});
    run("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME) VALUES (3, ?)",
        {QStringLiteral("신한은행")});
}

// Builds a database as the release before the schema steps left it.
inline void createOldDatabase(const QString& path, const OldDbOptions& options = {}) {
    prepareFirebirdEnvironment();
    // A file left at this path is deleted first, so the new database starts from nothing.
    QFile::remove(path);
    db::Connection c(QStringLiteral("old"), 1);
    db::ConnectOptions o;
    o.database = path;
    o.password = TDM1::databasePassword();
    c.create(o, 8192);
    std::map<QString, QString> types = oldTypes();
    // Applied after oldTypes(), so a type given by the caller wins. A key that matches no column
    // kept below is silently unused.
    for (const auto& [k, v] : options.types) types[k] = v;
    for (const schema::Table& t : schema::allTables()) {
        const QString table = QLatin1String(t.name);
        if (addedTables().contains(table)) continue;
        // A table without an entry loses no columns. The count() check comes first because at()
        // throws on an absent key.
        const QStringList removed =
            addedColumns().count(table) ? addedColumns().at(table) : QStringList();
        QStringList cols;
        // Counts the columns written so far, not positions in the current schema. Columns skipped
        // as added later do not use up the limits below.
        int kept = 0;
        for (const schema::Column& col : t.columns) {
            const QString name = QLatin1String(col.name);
            if (removed.contains(name)) continue;
            // The cut drops everything after the first lanCon1Columns or buluColumns remaining
            // columns. A limit must leave the table's key column, which the constraint below
            // names, and for JAEPUM_BULU also JAE_COUNT, which the index after the loop is made
            // on.
            if (table == "LAN_CON1" && kept >= options.lanCon1Columns) continue;
            if (table == "JAEPUM_BULU" && kept >= options.buluColumns) continue;
            ++kept;
            QString type = QLatin1String(col.type);
            // An override replaces the whole type text, so a default or NOT NULL written in the
            // schema's type is lost with it.
            if (auto it = types.find(table + '.' + name); it != types.end()) type = it->second;
            // A primary key column must be NOT NULL, and a replaced type from oldTypes() does not
            // say so. The contains() test avoids writing it twice when the schema's type already
            // has it.
            if (name == QLatin1String(t.primaryKey) && !type.contains("NOT NULL"))
                type += " NOT NULL";
            cols << name + ' ' + type;
        }
        // Tests the first character: a table without a key has an empty string here, and a null
        // pointer is not allowed. The constraint gets an explicit name, PK_ and the table, so
        // structureOf lists it by name and not by its description.
        if (*t.primaryKey)
            cols << QStringLiteral("CONSTRAINT PK_%1 PRIMARY KEY (%2)").arg(table, t.primaryKey);
        c.executeDdl(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, cols.join(", ")));
    }
    // The category index came with the order columns, long before.
    c.executeDdl("CREATE INDEX IDX_JAEPUM_BULU1 ON JAEPUM_BULU (JAE_COUNT)");
    // The rows need all tables, so they come after the loop. The detach that follows lets
    // copyOfOldDatabase copy the file with no attachment of this connection still open.
    fillOldRows(c, options);
    c.detach();
}

// A shop's slips as the older program wrote them (its columns, texts and
// marks): 500 customers from key 101, products 2 to 200, and sale slips of
// two lines keyed from 101 (headers) and 101 (lines), past the fixture's rows.
inline void addOlderShopSlips(const QString& path, int slips) {
    // The keys are fixed and not taken from the counters, so this is meant to run once per
    // database; a second call would insert the same keys again. All three blocks run in one
    // transaction that is committed at the end. With slips at 0 or below, the customers and
    // products are still added.
    auto c = attachTo(path, QStringLiteral("fill"));
    auto tr = c->begin();
    c->execute(QStringLiteral(
                   "EXECUTE BLOCK (C INTEGER = ?) AS DECLARE I INTEGER = 1; BEGIN "
                   "WHILE (I <= C) DO BEGIN "
                   "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, SAUPNAME, TEL1, ADDR1, "
                   "DANGACHACK_NAME, GOGAEKDATE, TOTALMISUPAY) VALUES (100 + :I, '거래처' || :I, "
                   "'대표' || :I, '02-123-' || :I, '서울시 중구 ' || :I || '번지', '이전 단가', "
                   "'2019-01-01', 0); I = I + 1; END END"),
               {500}, tr.get());
    // Starts at 2 because fillOldRows already made product 1. The slip lines pick products with 2
    // + MOD(I + J, 199), which stays within 2 to 200, so each line finds its product.
    c->execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN "
                              "WHILE (I <= 200) DO BEGIN "
                              "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, JAEPUMDATE, "
                              "TEMP_CHEK_NUMERIC) VALUES (:I, '품목' || :I, '2019-01-01', 0); "
                              "I = I + 1; END END"),
               {}, tr.get());
    c->execute(
        QStringLiteral(
            "EXECUTE BLOCK (N INTEGER = ?) AS "
            "DECLARE I INTEGER = 1; DECLARE G INTEGER; DECLARE D DATE; DECLARE J INTEGER; "
            "DECLARE A DOUBLE PRECISION; BEGIN WHILE (I <= N) DO BEGIN "
            "G = 101 + MOD(I, 500); D = CAST('2020-01-01' AS DATE) + MOD(I, 1400); "
            "A = 2 * (1000 + MOD(I, 7) * 100); "
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, PANMAENAME, "
            "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEPAY, TOPGITAN2, TOPGITAN1, GITAPAY4, MISUPAY, "
            "T32LOGI, SAEGUM_PRINT, SAEGUM_PRINT_INT, LOGIN_NAME, TOP_GOGAEKNAME, TOPGITAS3, "
            "H_CODE, TOP_CHAMGO_GUBUN_S, JAEPUM_SAEBU_CHANGGO_INT_S) VALUES (100 + :I, :G, :D, "
            "'품목 외 1건', 5, '판 매', :A * 2.2, :A * 2, :A * 0.2, 0, :A * 2.2, "
            "CASE WHEN MOD(:I, 3) = 0 THEN 'Ok' END, CASE WHEN MOD(:I, 5) = 0 THEN 'True' ELSE "
            "'0' END, 0, '관리자', '거래처' || :G, '세별도', 'A', '일반', '본창고'); "
            "J = 1; WHILE (J <= 2) DO BEGIN "
            "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, JAEPUMCOUNT, "
            "SAE_GUBUN, SAEBU_GIBUN_NAME, SURANG, DANGA, PANMAEPAY, J_MAEIB_DANGA_SUN, "
            "PANMAEDATE, SAE_GO_COUNT, S_JAEPUM_NAME, S_JUNPU_GUBUN_S, S_TOP_GOGAEKNAME, "
            "GU_JAEPUMPANMAECOUNT, H_COUNT, LOGIN_NAME) VALUES (100 + (:I - 1) * 2 + :J, 100 + :I, "
            ":J, 2 + MOD(:I + :J, 199), 5, '매출', 2, :A / 2, :A, 300, :D, :G, "
            "'품목' || (2 + MOD(:I + :J, 199)), '판 매', '거래처' || :G, 0, 1, '관리자'); "
            "J = J + 1; END "
            "I = I + 1; END END"),
        {slips}, tr.get());
    tr->commit();
    c->detach();
}

// A copy of the standard old database, built once per test program.
inline QString copyOfOldDatabase(const QString& folder) {
    // The directory lives until the program ends and is then deleted with the template in it. It
    // is declared before templ, whose initializer builds the database inside it on the first call;
    // later calls only copy the file.
    static QTemporaryDir dir;
    static const QString templ = [] {
        const QString p = dir.path() + "/OLD.FDB";
        createOldDatabase(p);
        return p;
    }();
    const QString path = folder + "/V_22_DATA.FDB";
    // QFile::copy does not overwrite, so an earlier copy has to go first. The file name is fixed,
    // so a second call with the same folder replaces the first copy, and tests that need two
    // databases need two folders.
    QFile::remove(path);
    QFile::copy(templ, path);
    // Sets the owner's rights explicitly, so the copy can be written to whatever rights it took
    // over from the template.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// A fresh database as the current release makes it, after its first sign-in
// created the saved-login table.
inline QString freshDatabase(const QString& folder) {
    const QString path = folder + "/FRESH.FDB";
    createFreshDatabase(path, TDM1::databasePassword());
    auto c = attachTo(path);
    // The table belongs to the structure being compared against. Without it, a database that has
    // been through a sign-in would show the table as extra in differences().
    signin::ensureSavedLoginTable(*c);
    c->detach();
    return path;
}

// ---------------------------------------------------------------- comparison

// Every user object of the schema as text, each under its name: the
// tables' columns and kinds (a global temporary table and what it keeps at
// a commit), the constraints with their columns, the indexes not behind a
// constraint (columns or expression, uniqueness, direction, activity), the
// triggers (table, kind, position, activity, body), the exceptions, the
// procedures and functions with their parameters and bodies, the sequences
// and the views with their source.
struct Structure {
    // Sorted by name, so the position of a column in its table is not recorded. An upgraded table,
    // where new columns stand at the end, therefore equals a fresh one that has them in the
    // middle. Views are not in here.
    std::map<QString, std::map<QString, QString>> columns;  // table -> column -> description
    std::map<QString, QString> relations;                   // name -> kind
    std::map<QString, QString> constraints;                 // name -> "KIND TABLE(COLUMNS) ..."
    std::map<QString, QString> indexes;                     // name -> "TABLE(COLUMNS) ..."
    std::map<QString, QString> triggers;                    // name -> "TABLE type position ..."
    std::map<QString, QString> exceptions;                  // name -> message
    std::map<QString, QString> procedures;                  // name -> "(PARAMETERS) body"
    std::map<QString, QString> functions;                   // name -> "(ARGUMENTS) body"
    // The current value is left out, so sequences that have been used do not count as different.
    std::map<QString, QString> generators;                  // name -> start and step
    std::map<QString, QString> views;                       // name -> source
};

// Turns a type code of RDB$FIELD_TYPE into text. The length is the stored one in bytes, so a
// VARCHAR(30) in UTF8 reads as 120. A NUMERIC shows as the integer that holds it with a negative
// scale, for example "BIGINT scale -2"; the sub type is used for blobs only, so NUMERIC and
// DECIMAL look alike.
inline QString typeText(int type, int length, int scale, int subType, const QVariant& charset,
                        int segment) {
    switch (type) {
        case 7:
            return QStringLiteral("SMALLINT scale %1").arg(scale);
        case 8:
            return QStringLiteral("INTEGER scale %1").arg(scale);
        case 16:
            return QStringLiteral("BIGINT scale %1").arg(scale);
        case 10:
            return QStringLiteral("FLOAT");
        case 27:
            return QStringLiteral("DOUBLE PRECISION");
        case 35:
            return QStringLiteral("TIMESTAMP");
        case 12:
            return QStringLiteral("DATE");
        case 13:
            return QStringLiteral("TIME");
        case 14:
            return QStringLiteral("CHAR(%1) charset %2").arg(length).arg(charset.toInt());
        case 37:
            return QStringLiteral("VARCHAR(%1) charset %2").arg(length).arg(charset.toInt());
        // Only sub type 1, text, has a meaningful character set. Other blobs get a fixed -1, so
        // whatever the system table holds for them cannot cause a difference.
        case 261:
            return QStringLiteral("BLOB sub_type %1 segment %2 charset %3")
                .arg(subType)
                .arg(segment)
                .arg(subType == 1 ? charset.toInt() : -1);
        // An unlisted type keeps its number, so two different ones still compare as different.
        default:
            return QStringLiteral("type %1").arg(type);
    }
}

// The columns of an index, in their order.
inline std::map<QString, QStringList> indexSegments(db::Connection& c) {
    // Rows arrive sorted by index and then by position, so appending keeps each list in key order.
    // An index on an expression has no segments and so no entry here.
    std::map<QString, QStringList> out;
    for (const db::Row& r : c.select("SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$FIELD_NAME) FROM "
                                     "RDB$INDEX_SEGMENTS ORDER BY 1, RDB$FIELD_POSITION")
                                .rows)
        out[r[0].toString()] << r[1].toString();
    return out;
}

inline Structure structureOf(db::Connection& c) {
    Structure s;
    // Covers user tables only; a view is recognised by its RDB$VIEW_BLR and left out. Whether a
    // column is NOT NULL is taken from the column first and then from its domain.
    const db::QueryResult cols = c.select(
        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
        "F.RDB$FIELD_LENGTH, "
        "F.RDB$FIELD_SCALE, F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_SET_ID, F.RDB$SEGMENT_LENGTH, "
        "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), RF.RDB$DEFAULT_SOURCE, "
        "F.RDB$DEFAULT_SOURCE "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL");
    for (const db::Row& r : cols.rows) {
        // The column's own default wins over that of its domain. Spacing and letter case are
        // levelled so that the same default written differently does not count, which also makes
        // quoted texts differing only in case look equal. A finished description reads like
        // "SMALLINT scale 0 NOT NULL DEFAULT 0".
        QString def = (r[9].isNull() ? r[10] : r[9]).toString().simplified().toUpper();
        QString d =
            typeText(r[2].toInt(), r[3].toInt(), r[4].toInt(), r[5].toInt(), r[6], r[7].toInt());
        if (r[8].toInt()) d += " NOT NULL";
        if (!def.isEmpty()) d += ' ' + def;
        s.columns[r[0].toString()][r[1].toString()] = d;
    }
    // What kind of relation each is; a view by its source.
    for (const db::Row& r :
         c.select("SELECT TRIM(RDB$RELATION_NAME), COALESCE(RDB$RELATION_TYPE, 0), "
                  "RDB$VIEW_SOURCE, TRIM(RDB$EXTERNAL_FILE) FROM RDB$RELATIONS WHERE "
                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
             .rows) {
        const QString name = r[0].toString();
        // A view is entered twice, as a relation and with its source, so an absent one gives two
        // lines in differences(). Kinds not listed keep their number in the text; an ordinary
        // table has a null or 0 there and reads "table type 0".
        switch (r[1].toInt()) {
            case 1:
                s.relations[name] = QStringLiteral("view");
                s.views[name] = r[2].toString().simplified();
                break;
            case 2:
                s.relations[name] = QStringLiteral("external file ") + r[3].toString();
                break;
            case 4:
                s.relations[name] =
                    QStringLiteral("global temporary table on commit preserve rows");
                break;
            case 5:
                s.relations[name] = QStringLiteral("global temporary table on commit delete rows");
                break;
            default:
                s.relations[name] = QStringLiteral("table type %1").arg(r[1].toInt());
                break;
        }
    }
    // Read once and used for both constraints and indexes. columnsOf holds a reference to this
    // map, so the map has to stay in scope as long as the lambda is called. An index without
    // segments, or a null name, gives an empty text.
    const std::map<QString, QStringList> segments = indexSegments(c);
    const auto columnsOf = [&segments](const QString& index) {
        const auto it = segments.find(index);
        return it == segments.end() ? QString() : it->second.join(',');
    };
    // Keys, unique, foreign key and check constraints (NOT NULL is the
    // column's); one the engine named (INTEG_) by what it is.
    std::map<QString, QString> keyOf;  // constraint -> "TABLE(COLUMNS)", for a foreign key's target
    // The outer join leaves the foreign key fields null for other constraints. The engine carries
    // out a CHECK through triggers, and one of them, the first by name, is enough to supply its
    // source.
    const db::QueryResult keys = c.select(
        "SELECT TRIM(K.RDB$CONSTRAINT_NAME), TRIM(K.RDB$CONSTRAINT_TYPE), "
        "TRIM(K.RDB$RELATION_NAME), TRIM(K.RDB$INDEX_NAME), TRIM(F.RDB$CONST_NAME_UQ), "
        "TRIM(F.RDB$UPDATE_RULE), TRIM(F.RDB$DELETE_RULE), (SELECT FIRST 1 T.RDB$TRIGGER_SOURCE "
        "FROM RDB$CHECK_CONSTRAINTS C JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = "
        "C.RDB$TRIGGER_NAME WHERE C.RDB$CONSTRAINT_NAME = K.RDB$CONSTRAINT_NAME ORDER BY "
        "T.RDB$TRIGGER_NAME) FROM RDB$RELATION_CONSTRAINTS K JOIN RDB$RELATIONS R ON "
        "R.RDB$RELATION_NAME = K.RDB$RELATION_NAME LEFT JOIN RDB$REF_CONSTRAINTS F ON "
        "F.RDB$CONSTRAINT_NAME = K.RDB$CONSTRAINT_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
        "AND K.RDB$CONSTRAINT_TYPE <> 'NOT NULL'");
    // A separate pass, because a foreign key is described by the columns of the key it points to,
    // and that key may come later in the result. The second loop then finds each target in keyOf.
    for (const db::Row& r : keys.rows)
        keyOf[r[0].toString()] =
            QStringLiteral("%1(%2)").arg(r[2].toString(), columnsOf(r[3].toString()));
    for (const db::Row& r : keys.rows) {
        const QString name = r[0].toString(), kind = r[1].toString();
        QString d = kind + ' ' + keyOf[name];
        if (kind == QLatin1String("FOREIGN KEY"))
            d += QStringLiteral(" references %1 on update %2 on delete %3")
                     .arg(keyOf[r[4].toString()], r[5].toString(), r[6].toString());
        // A check has no index and so no column list; its condition takes that place in the
        // description.
        if (kind == QLatin1String("CHECK"))
            d = kind + ' ' + r[2].toString() + ' ' + r[7].toString().simplified();
        // Names starting with INTEG_ carry a number that depends on the order of creation, so two
        // equal databases can disagree on them. Such a constraint uses its description as its key:
        // when changed it shows up as one missing and one extra, and two identical ones on a table
        // become one entry.
        s.constraints[name.startsWith(QLatin1String("INTEG_")) ? d : name] = d;
    }
    // Indexes that serve a constraint are left out, since the constraint's entry already gives
    // their columns and their names may be generated.
    const db::QueryResult idx = c.select(
        "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), "
        "COALESCE(I.RDB$UNIQUE_FLAG, 0), COALESCE(I.RDB$INDEX_TYPE, 0), "
        "COALESCE(I.RDB$INDEX_INACTIVE, 0), I.RDB$EXPRESSION_SOURCE FROM RDB$INDICES I "
        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
        "RDB$RELATION_CONSTRAINTS K WHERE K.RDB$INDEX_NAME = I.RDB$INDEX_NAME)");
    for (const db::Row& r : idx.rows) {
        const QString name = r[0].toString();
        // A computed index is described by its expression, since it has no columns. The marks
        // after it are written only when they apply, so a plain ascending active index is just
        // "TABLE(COLUMNS)".
        QString d = r[5].isNull() ? QStringLiteral("%1(%2)").arg(r[1].toString(), columnsOf(name))
                                  : QStringLiteral("%1 computed by %2")
                                        .arg(r[1].toString(), r[5].toString().simplified());
        if (r[2].toInt()) d += QStringLiteral(" unique");
        if (r[3].toInt() == 1) d += QStringLiteral(" descending");
        if (r[4].toInt()) d += QStringLiteral(" inactive");
        s.indexes[name] = d;
    }
    // In the text built below, arg() fills the lowest remaining marker first, so the calls follow
    // the numbers %1 to %5 and not the reading order. The position is filled last but printed
    // before the activity.
    const db::QueryResult trg = c.select(
        "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
        "RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE, RDB$TRIGGER_SEQUENCE FROM RDB$TRIGGERS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    // The body too: a trigger left as an earlier step made it differs.
    for (const db::Row& r : trg.rows)
        s.triggers[r[0].toString()] = QStringLiteral("%1 type %2 position %5 %3 %4")
                                          .arg(r[1].toString())
                                          .arg(r[2].toInt())
                                          .arg(r[3].toInt() ? "inactive" : "active")
                                          .arg(r[4].toString().simplified())
                                          .arg(r[5].toInt());
    // The message is kept as stored, without levelling its spaces, so a difference in spacing
    // counts.
    for (const db::Row& r :
         c.select("SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS "
                  "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
             .rows)
        s.exceptions[r[0].toString()] = r[1].toString();
    // Stores the bodies first; the next loop puts the parameters in front of them. The order
    // matters, because this assignment would overwrite parameters that were already there.
    for (const db::Row& r : c.select("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM "
                                     "RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
                                .rows)
        s.procedures[r[0].toString()] = r[1].toString().simplified();
    for (const db::Row& r : c.select(
             "SELECT TRIM(P.RDB$PROCEDURE_NAME), P.RDB$PARAMETER_TYPE, TRIM(P.RDB$PARAMETER_NAME), "
             "F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$FIELD_SUB_TYPE, "
             "F.RDB$CHARACTER_SET_ID, F.RDB$SEGMENT_LENGTH FROM RDB$PROCEDURE_PARAMETERS P JOIN "
             "RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE WHERE "
             "COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 2, P.RDB$PARAMETER_NUMBER")
                                .rows) {
        // Each parameter is put before what is already there, so they read in reverse: inputs A
        // and B and an output R give "out R; in B; in A; body", each with its type. Both sides of
        // a comparison are built the same way, so the reversal does no harm.
        QString& d = s.procedures[r[0].toString()];
        d = QStringLiteral("%1 %2 %3 %4; ")
                .arg(r[1].toInt() ? "out" : "in", r[2].toString(),
                     typeText(r[3].toInt(), r[4].toInt(), r[5].toInt(), r[6].toInt(), r[7],
                              r[8].toInt())) +
            d;
    }
    // Functions outside packages: their body, or the library entry of an
    // external one, after their arguments (position 0 the result).
    for (const db::Row& r :
         c.select("SELECT TRIM(RDB$FUNCTION_NAME), RDB$FUNCTION_SOURCE, TRIM(RDB$MODULE_NAME), "
                  "TRIM(RDB$ENTRYPOINT) FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = "
                  "0 AND RDB$PACKAGE_NAME IS NULL")
             .rows)
        s.functions[r[0].toString()] =
            r[1].isNull() ? QStringLiteral("external %1 %2").arg(r[2].toString(), r[3].toString())
                          : r[1].toString().simplified();
    // The type comes from the argument's domain or, where it has none, from the argument row
    // itself. Positions are read in descending order and each is put in front, so the finished
    // text is ascending, with position 0 first and the body last. The bodies have to be stored
    // before this loop.
    for (const db::Row& r :
         c.select("SELECT TRIM(A.RDB$FUNCTION_NAME), A.RDB$ARGUMENT_POSITION, "
                  "TRIM(A.RDB$ARGUMENT_NAME), COALESCE(F.RDB$FIELD_TYPE, A.RDB$FIELD_TYPE), "
                  "COALESCE(F.RDB$FIELD_LENGTH, A.RDB$FIELD_LENGTH), COALESCE(F.RDB$FIELD_SCALE, "
                  "A.RDB$FIELD_SCALE), COALESCE(F.RDB$FIELD_SUB_TYPE, A.RDB$FIELD_SUB_TYPE), "
                  "COALESCE(F.RDB$CHARACTER_SET_ID, A.RDB$CHARACTER_SET_ID), F.RDB$SEGMENT_LENGTH "
                  "FROM RDB$FUNCTION_ARGUMENTS A LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                  "A.RDB$FIELD_SOURCE WHERE COALESCE(A.RDB$SYSTEM_FLAG, 0) = 0 AND "
                  "A.RDB$PACKAGE_NAME IS NULL ORDER BY 1, 2 DESC")
             .rows) {
        QString& d = s.functions[r[0].toString()];
        d = QStringLiteral("%1 %2 %3; ")
                .arg(r[1].toInt())
                .arg(r[2].toString(), typeText(r[3].toInt(), r[4].toInt(), r[5].toInt(),
                                               r[6].toInt(), r[7], r[8].toInt())) +
            d;
    }
    for (const db::Row& r :
         c.select("SELECT TRIM(RDB$GENERATOR_NAME), RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT "
                  "FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
             .rows)
        s.generators[r[0].toString()] =
            QStringLiteral("start %1 increment %2").arg(r[1].toString(), r[2].toString());
    return s;
}

// The structure as one text, each item on a line in the order of its kind
// and name: what a fingerprint of the schema is taken of.
inline QString structureText(const Structure& s) {
    // The maps are sorted, so equal structures give the same text whatever order the server
    // returned the rows in. The order of the kinds and the wording of each line are part of the
    // text too: changing either, here or in structureOf, changes a fingerprint taken of it.
    QString out;
    for (const auto& [table, columns] : s.columns) {
        out += QStringLiteral("table %1\n").arg(table);
        for (const auto& [column, d] : columns) out += QStringLiteral("  %1 %2\n").arg(column, d);
    }
    const auto add = [&out](const char* kind, const std::map<QString, QString>& items) {
        for (const auto& [name, d] : items)
            out += QStringLiteral("%1 %2 %3\n").arg(QLatin1String(kind), name, d);
    };
    add("index", s.indexes);
    add("trigger", s.triggers);
    add("exception", s.exceptions);
    add("procedure", s.procedures);
    add("relation", s.relations);
    add("constraint", s.constraints);
    add("function", s.functions);
    add("generator", s.generators);
    add("view", s.views);
    return out;
}

// Every difference between two structures, one line each.
inline QStringList differences(const Structure& got, const Structure& want) {
    // An empty list means the two are equal. The second structure is the reference: "missing" is
    // what only it has, "extra" what only the first has, and its values are labelled "fresh".
    QStringList out;
    // The union of both sides' names, so that each table is visited once and in sorted order.
    std::set<QString> tables;
    for (const auto& [t, _] : got.columns) tables.insert(t);
    for (const auto& [t, _] : want.columns) tables.insert(t);
    for (const QString& t : tables) {
        auto g = got.columns.find(t);
        auto w = want.columns.find(t);
        // A table absent on one side gets one line here and its columns are not listed. It is
        // reported again further down as a relation, so one missing table gives two lines.
        if (g == got.columns.end()) {
            out << "missing table " + t;
            continue;
        }
        if (w == want.columns.end()) {
            out << "extra table " + t;
            continue;
        }
        std::set<QString> names;
        for (const auto& [c, _] : g->second) names.insert(c);
        for (const auto& [c, _] : w->second) names.insert(c);
        for (const QString& c : names) {
            auto gc = g->second.find(c);
            auto wc = w->second.find(c);
            // The name comes from the union, so if one side lacks it the other has it, and the
            // iterator used in each branch is valid. A changed column reads like "T.C is
            // VARCHAR(20) charset 0, fresh VARCHAR(30) charset 0".
            if (gc == g->second.end())
                out << QStringLiteral("missing %1.%2 %3").arg(t, c, wc->second);
            else if (wc == w->second.end())
                out << QStringLiteral("extra %1.%2 %3").arg(t, c, gc->second);
            else if (gc->second != wc->second)
                out << QStringLiteral("%1.%2 is %3, fresh %4").arg(t, c, gc->second, wc->second);
        }
    }
    // Every other kind: by name.
    auto compare = [&out](const std::map<QString, QString>& g, const std::map<QString, QString>& w,
                          const QString& kind) {
        // The same union for a map of names to descriptions. An item under a new name shows as one
        // missing and one extra, while a changed one gives a single line with both descriptions.
        std::set<QString> names;
        for (const auto& [n, _] : g) names.insert(n);
        for (const auto& [n, _] : w) names.insert(n);
        for (const QString& n : names) {
            auto gi = g.find(n);
            auto wi = w.find(n);
            if (gi == g.end())
                out << "missing " + kind + ' ' + n + ' ' + wi->second;
            else if (wi == w.end())
                out << "extra " + kind + ' ' + n + ' ' + gi->second;
            else if (gi->second != wi->second)
                out << kind + ' ' + n + " is " + gi->second + ", fresh " + wi->second;
        }
    };
    compare(got.relations, want.relations, QStringLiteral("relation"));
    compare(got.constraints, want.constraints, QStringLiteral("constraint"));
    compare(got.indexes, want.indexes, QStringLiteral("index"));
    compare(got.triggers, want.triggers, QStringLiteral("trigger"));
    compare(got.exceptions, want.exceptions, QStringLiteral("exception"));
    compare(got.procedures, want.procedures, QStringLiteral("procedure"));
    compare(got.functions, want.functions, QStringLiteral("function"));
    compare(got.generators, want.generators, QStringLiteral("generator"));
    compare(got.views, want.views, QStringLiteral("view"));
    return out;
}

// Every row of every user table, as text.
inline QString contentsOf(db::Connection& c) {
    c.clearStatementCache();  // "SELECT *" of a table whose columns changed
    QString out;
    // Only the table names are used, in sorted order and without views. The loop refers directly
    // to a member of the returned Structure, which keeps the whole temporary alive until the loop
    // ends.
    for (const auto& [table, _] : structureOf(c).columns) {
        out += table + '\n';
        // Sorted by the first column, which fixes the order of the rows where that column is
        // unique. The cells follow the column order of the table, which Structure ignores, so
        // tables with the same data but differently placed columns give different text.
        const db::QueryResult r =
            c.select(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        for (const db::Row& row : r.rows) {
            QStringList cells;
            // A null is written out so that it differs from an empty text, which leaves its cell
            // blank.
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out += cells.join('|') + '\n';
        }
    }
    return out;
}

}  // namespace vimbo::test::upgrade
