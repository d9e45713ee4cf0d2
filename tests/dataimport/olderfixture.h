/*
 * Builds and fills a small source database through a SourceDb, in one of two layouts chosen by the
 * ulm flag. fillOlderSource first creates the tables with createOlderTables and then inserts fixed
 * rows with bound parameters, so one call on a newly created file is enough. Both functions must
 * get the same flag, because some columns and one table exist in one layout alone and an insert
 * naming an absent column fails. Rows refer to each other by plain key numbers or by matching
 * text, with no constraint behind them, which lets ordinary rows stand beside rows with an unknown
 * kind or no customer.
 */
#pragma once
// A small database of either older program, in its own layout (dialect 1):
// names where this program keeps keys, the header key JAEPUMPANMAETOPCOUNT,
// kind texts in JUNPU_GUBUN.
#include <QDate>

#include "sourcedb.h"

namespace vimbo::test {

// The tables of either program, empty.
inline void createOlderTables(SourceDb& s, bool ulm) {
    // One type serves all text columns, so a fixture text longer than 100 characters would be
    // refused by the database when it is inserted.
    const char* vc = "VARCHAR(100)";
    // Turns name and type pairs into one CREATE TABLE statement. The pairs are pasted in as they
    // are and converted as Latin-1, so keep them plain ASCII. No primary key, NOT NULL or foreign
    // key is declared; that is what allows the null customer and the unmatched texts inserted
    // later.
    auto table = [&](const char* name, std::vector<std::pair<const char*, const char*>> cols) {
        QStringList parts;
        for (const auto& [c, type] : cols)
            parts << QStringLiteral("%1 %2").arg(QLatin1String(c), QLatin1String(type));
        s.ddl(QStringLiteral("CREATE TABLE %1 (%2)")
                  .arg(QLatin1String(name), parts.join(QStringLiteral(", "))));
    };
    std::vector<std::pair<const char*, const char*>> sysuser{
        {"REORDSANGNO", "INTEGER"}, {"USERSANGHO", vc},     {"USERNAME", vc},    {"USERTEL1", vc},
        {"USERTEL2", vc},           {"USERLOGINPASS", vc},  {"USERTOPPASS", vc}, {"SAUPNO", vc},
        {"SAUPJANGADDRE", vc},      {"UPTAE", vc},          {"JUNGMUK", vc},     {"POSTNO", vc},
        {"SAUPJANGADDRE2", vc},     {"JUNGMUK2", vc},       {"SYS_GITA_1", vc},  {"SYS_GITA_2", vc},
        {"SYS_IMAGE_1", "BLOB"},    {"SYS_IMAGE_2", "BLOB"}};
    // These eleven columns belong to the ulm layout alone. Whoever fills one of them has to test
    // the same flag, as the company row does for JJ_PASS and SYS_FIELDS_UPGRADE.
    if (ulm)
        for (const char* c : {"SYS_MESSAGE_3", "SYS_MESSAGE_4", "PANMAE_MAGAM_DATE",
                              "JAEPUM_MAGAM_DATE", "SYS_AUTO_UPGRADE", "SYS_FIELDS_UPGRADE",
                              "JJ_EMAIL", "JJ_ID", "JJ_PASS", "JJ_YESNO", "JJ_TEXCODE"})
            sysuser.emplace_back(c, vc);
    table("SYSUSER", sysuser);
    table("LAN_CON1", {{"H_COUNT", "INTEGER"}, {"P_EJUN_DANGA1", vc}});
    table("GO_GUBUN", {{"GO_COUNT", "INTEGER"}, {"GOSELECT", vc}});
    table("JIKWON", {{"JIKWON_COUNT", "INTEGER"},
                     {"JIKWONNAME", vc},
                     {"TEL1", vc},
                     {"TEL2", vc},
                     {"GITA", vc}});
    table("JAEPUM_BULU", {{"JAE_COUNT", "INTEGER"}, {"BULU_NAME", vc}});
    // The key and date columns are typed by hand and the rest are appended by type: the first loop
    // adds text, the second numbers. A new column goes into the loop of its type; its position has
    // no effect on the inserts, which name their columns.
    std::vector<std::pair<const char*, const char*>> jaepum{{"JAEPUMCOUNT", "INTEGER"},
                                                            {"JAEPUMDATE", "DATE"}};
    for (const char* c : {"JAEPUMNAME", "JAEPUMCODE", "GUGAEK", "DANWI", "COLOR", "BOGUANWICHI",
                          "MEMO", "JAEGUBUNK1", "JAEGUBUNK2"})
        jaepum.emplace_back(c, vc);
    for (const char* c :
         {"MAEIBDANGA", "MAECHULDANGA", "SOBIJAGA", "PANMAEPAY1", "PANMAEPAY2", "PANMAEPAY3",
          "HEUNJAEGO", "ANJUNGJAEGO", "BUJOKJAEGO", "JAEGOJASAN", "BOXDANWI", "BOXJAEGO"})
        jaepum.emplace_back(c, "DOUBLE PRECISION");
    table("JAEPUM", jaepum);
    std::vector<std::pair<const char*, const char*>> gogaek{{"GOGAEKCOUNT", "INTEGER"},
                                                            {"GOGAEKDATE", "DATE"}};
    for (const char* c :
         {"GOGAEKNAME", "TEL1",       "HANDPHON",        "FAX",   "GITA1",       "SAUPNO",
          "SAUPNAME",   "UPTAE",      "JONGMUK",         "DONG",  "DDD",         "POST",
          "ADDR1",      "ADDR2",      "MEMOTOP",         "NAME1", "NAME2",       "DAMDANGHAISA",
          "MISU_PRINT", "TEL2_NO",    "GO_TEL2_GOCOUNT", "GO_ID", "GO_PASSWORD", "DAMDANGNAME",
          "GOGUBUN",    "DANGACHACK", "JAMGO_1"})
        gogaek.emplace_back(c, vc);
    gogaek.emplace_back("GOGAEK_IMAGE_1", "BLOB");
    gogaek.emplace_back("TOTALMISUPAY", "DOUBLE PRECISION");
    gogaek.emplace_back("GICHO_TOP_PAY", "DOUBLE PRECISION");
    table("GOGAEK", gogaek);
    // JAEPUMPANMAETOPCOUNT is the key of this table and appears under the same name in PANMAE,
    // where it ties a line to its header.
    std::vector<std::pair<const char*, const char*>> top{
        {"JAEPUMPANMAETOPCOUNT", "INTEGER"}, {"GOGAEKCOUNT", "INTEGER"}, {"PANMAEDATE", "DATE"}};
    for (const char* c :
         {"PANMAENAME", "GITANAME1", "GITANAME2", "TOPGITAS3", "T32LOGI", "JUNPU_GUBUN",
          "NABPUM_YESNO", "NABPUM_DATE", "GULJAE_IF", "NABPUM_JANGSO", "BIGO_1", "BIGO_2", "BIGO_3",
          "BIGO_4", "SUB_MEMO", "TOP_MAESAEGE_CHECK"})
        top.emplace_back(c, vc);
    for (const char* c :
         {"PANMAEPAY", "IBGUMPAY",      "DCPAY",          "GITAPAY1",  "GITAPAY3", "GITAPAY4",
          "TOPGITAN1", "TOPGITAN2",     "TOPGITAN3",      "NCACHE",    "BANGK",    "NMONEY",
          "T28N1",     "HAISA",         "HAPPAY_1",       "DC_HAP",    "DC_COUNT", "MISUPAY",
          "PAY_NUJUK", "PAY_JUN_NUJUK", "MAEIB_MISU_PAY", "IBGUM_PAY1"})
        top.emplace_back(c, "DOUBLE PRECISION");
    // Without ulm these two columns do not exist, so the vatText and serial values of the header
    // rows reach the database in the ulm layout alone.
    if (ulm) {
        top.emplace_back("JAE_VAT_SS", vc);
        top.emplace_back("TOP_SG_SERIALNUM", vc);
    }
    table("PANMAETOP", top);
    std::vector<std::pair<const char*, const char*>> line{{"JAEPUMPANMAECOUNT", "INTEGER"},
                                                          {"JAEPUMPANMAETOPCOUNT", "INTEGER"},
                                                          {"JAEPUMCOUNT", "INTEGER"},
                                                          {"PANMAE_NO", "INTEGER"},
                                                          {"PANMAEDATE", "DATE"},
                                                          {"JAEPUMNAME", vc},
                                                          {"GUGAEK", vc},
                                                          {"GITANAME2", vc},
                                                          {"SURANG", "DOUBLE PRECISION"},
                                                          {"DANGA", "DOUBLE PRECISION"},
                                                          {"PANMAEPAY", "DOUBLE PRECISION"},
                                                          {"GITAPAY4", "DOUBLE PRECISION"},
                                                          {"BOX_DANWI", "DOUBLE PRECISION"}};
    // The extra line columns mix text and a number, so this loop takes pairs instead of bare
    // names.
    if (ulm)
        for (const auto& c :
             std::vector<std::pair<const char*, const char*>>{{"DANWI", vc},
                                                              {"COLOR3", vc},
                                                              {"SAEBU_BIGO", vc},
                                                              {"GITAPAY1", "DOUBLE PRECISION"}})
            line.push_back(c);
    table("PANMAE", line);
    // This table exists in the other layout alone; the insert at the end of fillOlderSource is
    // guarded by the same condition.
    if (!ulm)
        table("GUEN_BIGO", {{"NAME1", vc},
                            {"NAME2", vc},
                            {"NAME3", vc},
                            {"NAME4", vc},
                            {"BOGI1", vc},
                            {"BOGI2", vc},
                            {"BIGO3", vc},
                            {"BIGO4", vc},
                            {"GITA1", vc},
                            {"GITA2", vc},
                            {"GITANU", "DOUBLE PRECISION"},
                            {"GITADATE", "DATE"}});
}

// Creates the tables and fills them, so a second call on the same SourceDb would fail at the first
// CREATE TABLE. lastPrice does nothing but choose the text "1" or "0" in P_EJUN_DANGA1; the other
// rows are the same either way. The file stays open afterwards, and the caller closes it before
// the import reads it.
inline void fillOlderSource(SourceDb& s, bool ulm, bool lastPrice = false) {
    createOlderTables(s, ulm);
    // Columns not named in a Cells list stay null, here for example USERNAME and the two BLOB
    // columns.
    Cells company{{"REORDSANGNO", 1},
                  {"USERSANGHO", t("옛파벨상회")},
                  {"USERLOGINPASS", t("clearpass")},
                  {"USERTOPPASS", t("toppass")},
                  {"SAUPNO", t("111-22-33333")}};
    if (ulm) {
        company.push_back({"JJ_PASS", t("jjsecret")});
        company.push_back({"SYS_FIELDS_UPGRADE", t("555555")});
    }
    s.insert("SYSUSER", company);
    s.insert("LAN_CON1", {{"H_COUNT", 1}, {"P_EJUN_DANGA1", lastPrice ? t("1") : t("0")}});
    // Customers refer to this row by its text, not by its key 7. The staff, product category and
    // customer category rows share the number 7, so a lookup in the wrong table would still find a
    // row.
    s.insert("GO_GUBUN", {{"GO_COUNT", 7}, {"GOSELECT", t("도매")}});
    s.insert("JIKWON", {{"JIKWON_COUNT", 7}, {"JIKWONNAME", t("김영업")}, {"TEL1", t("010-1")}});
    s.insert("JAEPUM_BULU", {{"JAE_COUNT", 7}, {"BULU_NAME", t("공구")}});
    s.insert("JAEPUM_BULU", {{"JAE_COUNT", 8}, {"BULU_NAME", t("전기")}});
    // The two 99s fit none of the other figures: 10 - 7 is 3 and 7 x 100 is 700. A figure that was
    // copied can therefore be told from one that was worked out. JAEGUBUNK1 matches a JAEPUM_BULU
    // row by text.
    s.insert("JAEPUM", {{"JAEPUMCOUNT", 10},
                        {"JAEPUMDATE", QDate(2019, 1, 1)},
                        {"JAEPUMNAME", t("망치")},
                        {"GUGAEK", t("규격")},
                        {"JAEGUBUNK1", t("공구")},
                        {"JAEGUBUNK2", t("대한상사")},
                        {"HEUNJAEGO", 7.0},
                        {"ANJUNGJAEGO", 10.0},
                        {"BUJOKJAEGO", 99.0},
                        {"MAEIBDANGA", 100.0},
                        {"JAEGOJASAN", 99.0}});
    // The sparse product: its date and prices stay null, and its JAEGUBUNK1 text matches neither
    // JAEPUM_BULU row.
    s.insert("JAEPUM", {{"JAEPUMCOUNT", 11},
                        {"JAEPUMNAME", t("줄자")},
                        {"GUGAEK", t("")},
                        {"JAEGUBUNK1", t("없는분류")},
                        {"HEUNJAEGO", 2.0}});
    // Customer 1 has an apostrophe in the name and a CR LF inside the memo, which would go wrong
    // wherever a value is pasted into SQL text or split by line. The opening amounts cover a
    // positive one, a negative one with a fraction, and zero.
    const struct {
        int key;
        const char *name, *memo, *owner, *level, *vat, *remark;
        double opening;
    } customers[] = {{1, "가'나상회", "첫줄\r\n둘째줄", "홍길동", "A_단가 적용", "부가세없음",
                      "고객1비고", 1500},
                     {2, "다라", "", "이몽룡", "소매단가적용", "부가세처리", "고객2비고", -20000.5},
                     {3, "마바", "", "", "", "", "", 0},
                     {4, "사아", "", "", "아무거나", "상품에세액", "", 0}};
    // The category and staff texts are the same for all four customers and equal the GO_GUBUN and
    // JIKWON rows above, so changing one side breaks the match. TOTALMISUPAY is not set and stays
    // null; the amount is in GICHO_TOP_PAY.
    for (const auto& c : customers)
        s.insert("GOGAEK", {{"GOGAEKCOUNT", c.key},
                            {"GOGAEKNAME", t(c.name)},
                            {"MEMOTOP", t(c.memo)},
                            {"SAUPNAME", t(c.owner)},
                            {"DANGACHACK", t(c.level)},
                            {"JAMGO_1", t(c.vat)},
                            {"GITA1", t(c.remark)},
                            {"GOGUBUN", t("도매")},
                            {"DAMDANGNAME", t("김영업")},
                            {"POST", t("12345")},
                            {"ADDR1", t("서울")},
                            {"GICHO_TOP_PAY", c.opening}});
    // customer is a QVariant and not an int so that a header can have none: an empty QVariant is
    // bound as null.
    struct Header {
        int key;
        QVariant customer;
        const char *kind, *logi, *vatText, *serial;
        double pay, in, supply, vat;
    };
    // In header 1 supply and vat add up to pay, 10000 + 1000 = 11000. In header 2 they do not:
    // 5000.5 + 500.5 is 5501 against a pay of 5500. The kinds of headers 4 and 5 are not in the
    // kinds list below, and header 50 has no customer.
    std::vector<Header> headers = {{1, 1, "판 매", "Ok", "전자세금", "", 11000, 1000, 10000, 1000},
                                   {2, 2, "구 매", "Yes", "", "전자매입", 5500, 0, 5000.5, 500.5},
                                   {3, 1, "수 금", "", "", "", 0, 3000, 0, 0},
                                   {4, 2, "이상한종류", "", "", "", 0, 0, 0, 0},
                                   {5, 1, "세금계산", "1", "", "", 0, 0, 0, 0},
                                   {6, 1, "판 매", "", "전자", "", 1000, 0, 1000, 0},
                                   {50, QVariant(), "판 매", "", "", "", 0, 0, 0, 0}};
    // The position in this list decides the key: entry k, counted from 1, becomes header 20 + k.
    // "판 매" is fifth and gets key 25. The blanks inside the texts are part of the values.
    const char* const kinds[] = {"수 입",  "지 출",  "수 금",  "지 불",  "판 매",
                                 "구 매",  "메 모",  "A/S",    "견적서", "발주서",
                                 "청구서", "납품서", "지시서", "의뢰서"};
    // The bound 14 must equal the length of kinds. Keys 21 to 34 stay clear of 1 to 6 and 50, and
    // all of these headers go to customer 3 with zero amounts.
    for (int k = 1; k <= 14; ++k)
        headers.push_back({20 + k, 3, kinds[k - 1], "", "", "", 0, 0, 0, 0});
    for (const Header& h : headers) {
        // The two amounts are easy to swap: supply goes to TOPGITAN2 and vat to TOPGITAN1. All
        // headers share one date, so the date cannot tell them apart or order them.
        Cells c{{"JAEPUMPANMAETOPCOUNT", h.key},
                {"GOGAEKCOUNT", h.customer},
                {"PANMAEDATE", QDate(2020, 2, 1)},
                {"JUNPU_GUBUN", t(h.kind)},
                {"T32LOGI", t(h.logi)},
                {"PANMAEPAY", h.pay},
                {"IBGUM_PAY1", h.in},
                {"TOPGITAN2", h.supply},
                {"TOPGITAN1", h.vat},
                {"TOPGITAS3", t("부가세처리")}};
        if (ulm) {
            c.push_back({"JAE_VAT_SS", t(h.vatText)});
            c.push_back({"TOP_SG_SERIALNUM", t(h.serial)});
        }
        s.insert("PANMAETOP", c);
    }
    const struct {
        int key, header, product;
        const char *name, *spec, *kind;
        double qty, pay;
    } lines[] = {{101, 1, 10, "망치", "규격", "매출", -3, -30000},
                 {102, 2, 11, "줄자", "", "매입", 0, 5000},
                 {103, 4, 10, "망치", "규격", "견적", 1, 1000},
                 {104, 50, 10, "망치", "규격", "매출", 1, 1000}};
    for (const auto& l : lines) {
        // DANGA, BOX_DANWI and the line's own PANMAEDATE are left null; the date is found on the
        // header alone.
        Cells c{{"JAEPUMPANMAECOUNT", l.key}, {"JAEPUMPANMAETOPCOUNT", l.header},
                {"JAEPUMCOUNT", l.product},   {"PANMAE_NO", 1},
                {"JAEPUMNAME", t(l.name)},    {"GUGAEK", t(l.spec)},
                {"GITANAME2", t(l.kind)},     {"SURANG", l.qty},
                {"PANMAEPAY", l.pay},         {"GITAPAY4", 900.0}};
        if (ulm) {
            c.push_back({"GITAPAY1", 7.5});
            c.push_back({"COLOR3", t("빨강")});
            c.push_back({"DANWI", t("개")});
        }
        s.insert("PANMAE", c);
    }
    // The apostrophe in the text again tests that values are carried as parameters or quoted
    // properly.
    if (!ulm) s.insert("GUEN_BIGO", {{"NAME1", t("비고'1")}, {"GITANU", 3.0}});
}

}  // namespace vimbo::test
