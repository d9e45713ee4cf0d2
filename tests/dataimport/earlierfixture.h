/*
 * Builds the source database in two steps: fillEarlierMasters creates the tables and writes the
 * settings, users, accounts, customers and products, and fillEarlierSlips adds slips, their lines
 * and invoices. The second step creates no tables and refers to the first one's rows by bare key,
 * so it must run after it on the same SourceDb. The two share no variables, just these key
 * numbers: changing a key in one function means following it through the other. Several keys point
 * at no row, such as category 99, salesperson 99, product 77, account 9 and slips 555 and 999, and
 * they must stay unused for those cases to hold.
 */
#pragma once
// The earlier edition's database of the import tests: the current tables,
// a few rows each, with the cases the import must get right.
#include <QDate>

#include "core/schema/freshdb.h"
#include "sourcedb.h"

namespace vimbo::test {

// Holds the tables of both fill functions: PANMAE and SAEGUM are created with the rest but stay
// empty until fillEarlierSlips runs. A table used by a new insert has to be named here first, or
// the insert finds no table.
inline const char* const kEarlierTables[] = {
    "SYSUSER",        "LAN_CON1",     "ID_PASS",       "PAY_T_GRUB",      "PAY_GRUB",
    "PAY_HANGMUK",    "PAY_BANK",     "GO_GUBUN",      "JIKWON",          "GO_JIYEG_GUBUN",
    "JAEPUM_BULU",    "JAEPUM_MAEIB", "JAEPUM_BULU_2", "PANMAETOP_GUBUN", "PANMAETOP_GUBUN2",
    "JAE_CHANG_NAME", "GOGAEK",       "JAEPUM",        "PANMAETOP",       "PANMAE",
    "SAEGUM"};

// Customers 1-6 and 50, stock customer 0; products 10-14 (13 registered
// automatically, 14 of a deleted category); users 1-3; accounts 1-3.
inline void fillEarlierMasters(SourceDb& s, bool lastPrice = false) {
    // The tables come before any row, and their columns are taken from the current schema, so a
    // column renamed there must be renamed in the inserts below as well.
    for (const char* table : kEarlierTables) s.ddl(createTableSql(QString::fromLatin1(table)));
    s.insert("SYSUSER", {{"REORDSANGNO", 1},
                         {"USERSANGHO", t("옛날상회")},
                         {"USERNAME", t("홍사장")},
                         {"USERLOGINPASS", t("clearpass")},
                         {"USERTOPPASS", t("toppass")},
                         {"SAUPNO", t("123-45-67890")},
                         {"POSTNO", t("04524")},
                         {"SYS_FIELDS_UPGRADE", t("609251")},
                         {"SYS_AUTO_UPGRADE", t("202271")}});
    // A single settings row; lastPrice changes nothing but P_EJUN_DANGA1, "1" when true and "0" by
    // default, so a test can compare the two settings on otherwise equal data.
    s.insert("LAN_CON1", {{"H_COUNT", 1},
                          {"P_EJUN_DANGA1", lastPrice ? t("1") : t("0")},
                          {"P_GUGAEK5", t("3")},
                          {"P_NEW_1", t("111")},
                          {"P_NEW_9", t("9")},
                          {"P_SANGPUM_DANWI", t("박스")},
                          {"P_JAEPUM_GUBUN", t("내림")}});
    // User 3 has a password and a name but an empty login, so code that looks users up by ID meets
    // a blank one.
    const struct {
        int key;
        const char *id, *pass, *name;
    } users[] = {
        {1, "boss", "oldboss", "옛관리자"}, {2, "kim", "abc", "김직원"}, {3, "", "x", "빈아이디"}};
    for (const auto& u : users)
        s.insert("ID_PASS", {{"ID_COUNT", u.key},
                             {"ID", t(u.id)},
                             {"PASS", t(u.pass)},
                             {"ID_NAME", t(u.name)},
                             {"CON_1", t("Yes")},
                             {"CON_9", t("No")},
                             {"CON_NAME", t("입력자용")},
                             {"ID_MEM", t("No")},
                             {"H_CODE", t("PC-OLD")}});
    // The money book: the two receivable groups and a rent group under expenses.
    const struct {
        // dir goes into PAY_SJ_COUNT on all three levels. Groups 1 to 3 use 1 or 2; group 4
        // carries 7, a value outside that pair.
        int key, dir;
        const char* name;
    } tops[] = {{1, 1, "*외상대 수금"}, {2, 2, "*외상대 지불"}, {3, 2, "임대료"}, {4, 7, "기타"}};
    // One key serves as top group, group and item at once. Group 3, for example, becomes
    // PAY_T_GRUB 3, PAY_GRUB 3 under it and PAY_HANGMUK 3 under both, all named 임대료. A mix-up
    // between the levels therefore does not show in the numbers.
    for (const auto& g : tops) {
        s.insert("PAY_T_GRUB", {{"PAY_T_GRUB_COUNT", g.key},
                                {"PAY_SJ_COUNT", g.dir},
                                {"PAY_T_NAME", t(g.name)},
                                {"PAY_T_CODE_NAME", t("T")}});
        s.insert("PAY_GRUB", {{"PAY_GRUB_COUNT", g.key},
                              {"PAY_SJ_COUNT", g.dir},
                              {"PAY_T_GRUB_COUNT", g.key},
                              {"PAY_GRUB_NAME", t(g.name)},
                              {"PAY_GRUB_CODE_NAME", t("G")}});
        s.insert("PAY_HANGMUK", {{"PAY_HM_COUNT", g.key},
                                 {"PAY_SJ_COUNT", g.dir},
                                 {"PAY_T_GRUB_COUNT", g.key},
                                 {"PAY_GRUB_COUNT", g.key},
                                 {"SAE_BULU_NAME", t(g.name)},
                                 {"SAE_BULU_GIBUN_PAY", 10.0}});
    }
    s.insert("PAY_BANK", {{"BANK_COUNT", 1},
                          {"PAY_BANK_NAME", t("*금고(현금)")},
                          {"BANK_GITA1", t("*사무실내 현금")}});
    s.insert("PAY_BANK",
             {{"BANK_COUNT", 2}, {"PAY_BANK_NAME", t("국민은행")}, {"BANK_GITA1", t("123-456")}});
    // The apostrophe in the name ends a quoted SQL literal early unless it is bound or doubled.
    // Slip 101 is booked on this account, so the name matters beyond the account list.
    s.insert("PAY_BANK",
             {{"BANK_COUNT", 3}, {"PAY_BANK_NAME", t("농협'통장")}, {"BANK_GITA1", t("999")}});
    s.insert("GO_GUBUN", {{"GO_COUNT", 1}, {"GOSELECT", t("도매")}});
    s.insert("GO_GUBUN", {{"GO_COUNT", 2}, {"GOSELECT", t("소매")}});
    // The one salesperson. Customers refer to this row by its key written as text, "1"; customer 3
    // says "99", which matches nobody.
    s.insert("JIKWON", {{"JIKWON_COUNT", 1},
                        {"JIKWONNAME", t("김영업")},
                        {"TEL1", t("010-1")},
                        {"GITA", t("비고")}});
    s.insert("GO_JIYEG_GUBUN", {{"GO_COUNT", 1}, {"GO_JIYEG_NAME", t("서울")}});
    // Two categories of one name.
    s.insert("JAEPUM_BULU", {{"JAE_COUNT", 5}, {"BULU_NAME", t("공구")}, {"BULU_NO", 1}});
    // Product 10 belongs to category 5 and product 11 to category 6. As both are called 공구, a
    // lookup by name cannot tell them apart; the key or BULU_NO can.
    s.insert("JAEPUM_BULU", {{"JAE_COUNT", 6}, {"BULU_NAME", t("공구")}, {"BULU_NO", 2}});
    s.insert("JAEPUM_BULU", {{"JAE_COUNT", 7}, {"BULU_NAME", t("전기")}, {"BULU_NO", 3}});
    s.insert("JAEPUM_MAEIB", {{"J_MJ_COUNT", 1}, {"MAEIBCHU_NAME", t("대한상사")}});
    s.insert("JAEPUM_BULU_2", {{"JAE2_COUNT", 1}, {"BULU2_NAME", t("")}});
    // The position gives the key: kinds[k - 1] is stored under k, so 5 is 판 매, 6 is 구 매 and 15 is
    // 내역서. The slip headers use these numbers as their kind, so inserting a name in the middle
    // would shift their meaning.
    const char* const kinds[] = {"수 입",  "지 출",  "수 금",  "지 불",    "판 매",   "구 매",
                                 "메 모",  "A/S",    "견적서", "발주서",   "청구서",  "납품서",
                                 "지시서", "의뢰서", "내역서", "매출세금", "매입세금"};
    // The bound equals the number of names above; raising it without adding a name reads past the
    // array.
    for (int k = 1; k <= 17; ++k)
        s.insert("PANMAETOP_GUBUN", {{"GUBUN_COUNT", k}, {"GUBUN_NAME", t(kinds[k - 1])}});
    s.insert("PANMAETOP_GUBUN2", {{"GUBUN_COUNT2", 1}, {"GUBUN2_NAME", t("일반")}});
    s.insert("PANMAETOP_GUBUN2", {{"GUBUN_COUNT2", 2}, {"GUBUN2_NAME", t("특별")}});
    for (int n = 1; n <= 10; ++n)
        s.insert("JAE_CHANG_NAME",
                 {{"JAE_N_COUNT", n}, {"JAEGO_JANGSO_NAME", QString::fromUtf8("창고%1").arg(n)}});

    // Key 0 is a real row here, not a missing customer: the cash-book headers 201 to 203 carry it
    // as their customer.
    s.insert("GOGAEK", {{"GOGAEKCOUNT", 0}, {"GOGAEKNAME", t("<<재고관리>>")}});
    // The price level is stored as its wording, not a key. Customer 6 has a text that resembles
    // none of the others and customer 50 an empty one. Customer 1 has a line break in the memo,
    // customer 2 an apostrophe in the name and a negative opening balance. The jump from key 6 to
    // 50 leaves a gap, so keys cannot be taken for row numbers.
    const struct {
        int key;
        const char *name, *level, *memo, *owner, *salesperson;
        double opening;
    } customers[] = {
        {1, "가나상회", "매출단가적용", "첫줄\r\n둘째줄", "홍길동", "1", 1500000},
        {2, "다라's 상점", "A_단가 적용", "", "이몽룡", "1", -20000},
        {3, "마바상사", "B_단가 적용", "메모", "성춘향", "99", 0},  // salesperson deleted
        {4, "사아", "C_단가 적용", "", "", "1", 0},
        {5, "자차", "소매단가적용", "", "", "1", 0},
        {6, "카타", "아무거나", "", "", "1", 0},
        {50, "파하", "", "", "", "1", 0},
    };
    // The opening balance fills both GICHO_TOP_PAY and TOTALMISUPAY, so customer 2 starts with
    // -20000 in each. Customer 4 alone gets GOGUBUN "2", 소매 in GO_GUBUN.
    for (const auto& c : customers)
        s.insert("GOGAEK", {{"GOGAEKCOUNT", c.key},
                            {"GOGAEKNAME", t(c.name)},
                            {"GOGAEKDATE", QDate(2019, 3, 4)},
                            {"TEL1", t("02-123-4567")},
                            {"SAUPNAME", t(c.owner)},
                            {"POST", t("12345")},
                            {"ADDR1", t("서울 중구")},
                            {"ADDR2", t("1층")},
                            {"MEMOTOP", t(c.memo)},
                            {"JAMGO_1", t("세별도")},
                            {"GOGUBUN", c.key == 4 ? t("2") : t("1")},
                            {"DAMDANGNAME", t(c.salesperson)},
                            {"GO_JIYEG", t("1")},
                            {"DANGACHACK_NAME", t(c.level)},
                            {"GICHO_TOP_PAY", c.opening},
                            {"TOTALMISUPAY", c.opening},
                            {"LOGIN_NAME", t("옛사용자")}});
    const struct {
        int key;
        const char* name;
        int category;
        bool automatic;
    } products[] = {{10, "망치", 5, false},
                    {11, "드릴", 6, false},
                    {12, "전선", 7, false},
                    {13, "자동품", 7, true},
                    {14, "분류삭제품", 99, false}};
    // The stock figures agree with one another: 5 in SIL_HEUNJAEGO and 2 in CHANGGO_02 make the 7
    // of HEUNJAEGO, and 7 at the purchase price of 1000 makes 7000 in JAEGOJASAN. Change them
    // together. JAEPUM_YES_NO is "1" for product 13 and null, not "0", for the others.
    for (const auto& p : products)
        s.insert("JAEPUM", {{"JAEPUMCOUNT", p.key},
                            {"JAEPUMNAME", t(p.name)},
                            {"GUGAEK", t("규격")},
                            {"DANWI", t("개")},
                            {"JAEGUBUNK1", p.category},
                            {"JAEGUBUNK2", 1},
                            {"JAEGUBUNK1_2", 1},
                            {"JAEPUM_YES_NO", p.automatic ? t("1") : QVariant()},
                            {"MAEIBDANGA", 1000.0},
                            {"MAECHULDANGA", 1500.0},
                            {"MAECHULDANGA_PRO", 150.0},
                            {"HEUNJAEGO", 7.0},
                            {"SIL_HEUNJAEGO", 5.0},
                            {"CHANGGO_02", 2.0},
                            {"BUJOKJAEGO", 3.0},
                            {"JAEGOJASAN", 7000.0},
                            {"JAE_STOP", t("중지")}});
    // A slip header with a high key: the drawn keys must lie above it.
    s.insert("PANMAETOP", {{"PANMAE_TOP_COUNT", 50},
                           {"GOGAEKCOUNT", 1},
                           {"PANMAEDATE", QDate(2020, 1, 2)},
                           {"PANMAENAME", t("망치")},
                           {"JUNPU_GUBUN", 5},
                           {"BANK_NAME", 1},
                           {"TOP_CHAMGO_GUBUN", 1},
                           {"JAEPUM_SAEBU_CHANGGO_INT", 1}});
}

// Slips, lines, cash-book rows and old invoices on top of the masters:
// headers 101-108 (107 unfinished, 108 of a deleted account), cash-book
// rows 201-203 (only 201 passes), lines 1001-1003 copied and 1007, 1008
// without a copied header, invoices 1-6 (4 without a serial, 5 of a missing
// slip).
inline void fillEarlierSlips(SourceDb& s) {
    // Only name may be nullptr, as in 105, and is then stored as null. The other texts use "" for
    // none, because the loop below reads their first character and a null pointer would crash
    // there. Slip 101 has amounts with halves, 10000.5 and 1000.5, which add up to 11001, so
    // rounding each part first can give a different total. Account 9 of slip 108 is not among
    // accounts 1 to 3.
    const struct {
        int key, kind, customer, bank, category, store, direction;
        const char *name, *serial, *logi, *top, *group;
        double supply, vat, in, out;
    } headers[] = {
        {101, 5, 2, 3, 2, 2, 0, "망치 외", "A1", "Ok", "", "", 10000.5, 1000.5, 0, 0},
        {102, 6, 1, 2, 1, 1, 0, "드릴", "전자매입", "No", "", "", 5000, 500, 0, 0},
        {103, 3, 1, 2, 1, 1, 1, "수금", "", "", "1", "1", 0, 0, 3000, 0},
        {104, 4, 1, 2, 1, 1, 2, "지불", "", "", "2", "2", 0, 0, 0, 4000},
        {105, 9, 3, 1, 1, 1, 0, nullptr, "", "", "", "", 0, 0, 0, 0},
        {106, 15, 4, 1, 1, 1, 0, "내역", "", "", "", "", 0, 0, 0, 0},
        {107, 5, 1, 1, 1, 1, 0, "전표작성중..", "", "", "", "", 0, 0, 0, 0},
        {108, 5, 1, 9, 1, 1, 0, "계좌삭제", "", "", "", "", 0, 0, 0, 0},
        {201, 2, 0, 2, 1, 1, 2, "임대료", "", "", "3", "3", 0, 0, 0, 70000},
        {202, 1, 0, 1, 1, 1, 1, "외상수입", "", "", "1", "1", 0, 0, 100, 0},
        {203, 2, 0, 1, 1, 1, 2, "금액없음", "", "", "3", "3", 0, 0, 0, 0},
    };
    for (const auto& h : headers) {
        // The cells common to every header; the account key is written as text, so 3 becomes "3".
        Cells c{{"PANMAE_TOP_COUNT", h.key},
                {"GOGAEKCOUNT", h.customer},
                {"PANMAEDATE", QDate(2020, 2, 1)},
                {"PANMAENAME", h.name ? t(h.name) : QVariant()},
                {"JUNPU_GUBUN", h.kind},
                {"BANK_NAME", QString::number(h.bank)},
                {"TOP_CHAMGO_GUBUN", h.category},
                {"JAEPUM_SAEBU_CHANGGO_INT", h.store},
                {"TOPGITAN2", h.supply},
                {"TOPGITAN1", h.vat},
                {"IBGUM_PAY1", h.in},
                {"MAEIB_MISU_PAY", h.out},
                {"T32LOGI", t(h.logi)},
                {"SAEGUM_CODE_GUBUN", 7},
                {"LOGIN_NAME", t("옛사용자")}};
        // A zero direction leaves the column out of the insert instead of storing 0, so the source
        // has no explicit value for slips such as 101. The text cells below follow the same rule
        // for "".
        if (h.direction) c.push_back({"SUIB_JICHUL_GUBUN", h.direction});
        if (*h.serial) c.push_back({"TOP_SG_SERIALNUM", t(h.serial)});
        // Despite the column's name the value is a number as text: cash-book row 201 gets "3" here
        // and in T25S1, the key of the 임대료 group.
        if (*h.top) c.push_back({"PAY_GRUB_TOP_NAME", t(h.top)});
        if (*h.group) c.push_back({"T25S1", t(h.group)});
        // One slip alone carries an amount in NCACHE, which keeps the case with and without it
        // side by side.
        if (h.key == 101) c.push_back({"NCACHE", 5.0});
        s.insert("PANMAETOP", c);
    }
    const struct {
        int key, header, product;
        const char *name, *spec;
    } lines[] = {{1001, 101, 10, "옛망치", "옛규격"},
                 {1002, 101, 77, "사라진품", "옛규격"},
                 {1003, 102, 13, "옛자동", "규격"},
                 {1007, 107, 10, "작성중", ""},
                 {1008, 999, 10, "전표없음", ""}};
    for (const auto& l : lines)
        s.insert("PANMAE", {{"PANMAE_COUNT", l.key},
                            {"PANMAE_TOP_COUNT", l.header},
                            {"JAEPUMCOUNT", l.product},
                            {"PANMAE_NO", 1},
                            {"SURANG", 2.0},
                            {"DANGA", 1500.0},
                            {"J_MAEIB_DANGA_SUN", 1000.0},
                            {"S_JAEPUM_NAME", t(l.name)},
                            {"S_GUGAEK", t(l.spec)},
                            {"S_BIGO", t("비고")},
                            {"PANMAEDATE", QDate(2020, 2, 1)}});
    // Here nullptr stands for a null cell, in side for invoice 3 and in serial for invoice 4.
    // Slips 101 and 102 have several invoices, so a slip key does not identify one. Serial S1 also
    // differs from A1, the serial on slip 101 itself.
    const struct {
        int key, slip;
        const char *side, *serial, *print, *item, *customer;
    } invoices[] = {{1, 101, "◈매출계산◈", "S1", "0", "망치'외", "다라's 상점"},
                    {2, 102, "◈매입계산◈", "S2", "1", "드릴", "가나상회"},
                    {3, 102, nullptr, "S3", "1", "드릴2", "가나상회"},
                    {4, 101, "◈매출계산◈", nullptr, "1", "번호없음", "다라's 상점"},
                    {5, 555, "◈매출계산◈", "S5", "1", "옛품목", "없는'상회"},
                    {6, 101, "◈매출계산◈", "S6", "1", "망치2", "다라's 상점"}};
    // The key doubles as the day in March 2020, so invoice 6 is dated the 6th; a key above 31
    // would give an invalid date. Supply 10000 and tax 1000 make the total of 11000.
    for (const auto& v : invoices)
        s.insert("SAEGUM", {{"SAEGUMCOUNT", v.key},
                            {"SG_TOP_COUNT", v.slip},
                            {"INOUTGAE", v.side ? t(v.side) : QVariant()},
                            {"SG_SERIALNUM", v.serial ? t(v.serial) : QVariant()},
                            {"SG_PRINT", t(v.print)},
                            {"SAEGUMDATE", QDate(2020, 3, v.key)},
                            {"JAEPUMNAME", t(v.item)},
                            {"GONGGUGA", 10000.0},
                            {"SAEPAY", 1000.0},
                            {"TOTALPAY", 11000.0},
                            {"GUBUN", t("영수")},
                            {"GOGAEKNAME", t(v.customer)},
                            {"SAUPNAME", t("대표")},
                            {"ADDR1", t("부산")},
                            {"SG_GO_TEL1", t("051-1")},
                            {"SG_GO_E_MAIL_1", t("a@b.kr")},
                            {"SG_GO_DAMDANGNAME", t("담당")},
                            {"SG_GO_HANDPHON", t("010-9")}});
}

}  // namespace vimbo::test
