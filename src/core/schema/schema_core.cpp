// Core tables: slips, customers and their code tables, settings rows, users,
// key counters, and every table or column the run-time upgrade and the sign-in
// repairs add. A fresh database built from this list already holds all of them,
// so no upgrade or repair step has anything left to do on it.
#include "core/schema/schema.h"

#include <cstring>

namespace vimbo::schema {

namespace {

#define VC(n) "VARCHAR(" #n ") CHARACTER SET NONE"

constexpr const char* kKey = "INTEGER NOT NULL";
constexpr const char* kInt = "INTEGER";
constexpr const char* kInt0 = "INTEGER DEFAULT 0";
constexpr const char* kInt1 = "INTEGER DEFAULT 1";
constexpr const char* kNum = "DOUBLE PRECISION";
constexpr const char* kNum0 = "DOUBLE PRECISION DEFAULT 0";
constexpr const char* kDate = "DATE";
constexpr const char* kBin = "BLOB SUB_TYPE 0 SEGMENT SIZE 30000";
constexpr const char* kMemo = "BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET NONE";

Table panmaetop() {
    return {"PANMAETOP",
            "PANMAE_TOP_COUNT",
            {
                {"PANMAE_TOP_COUNT", kKey},
                {"GU_JAEPUMPANMAETOPCOUNT", kNum},
                {"GOGAEKCOUNT", kInt},
                {"PANMAEDATE", kDate},
                {"PANMAENAME", VC(100)},
                {"PANMAEPAY", kNum},
                {"IBGUMPAY", kNum},
                {"MISUPAY", kNum},
                {"DCPAY", kNum},
                {"GITANAME1", VC(150)},
                {"GITANAME2", VC(255)},
                {"GITAPAY1", kNum},
                {"GITAPAY3", kNum},
                {"GITAPAY4", kNum},
                {"TOPGITAS3", VC(20)},  // width not given
                {"TOPGITAN1", kNum},
                {"TOPGITAN2", kNum},
                {"TOPGITAN3", kNum},
                {"NCACHE", kNum},
                {"BANGK", kNum},
                {"NMONEY", kNum},
                {"T28N1", kNum},
                {"T32LOGI", VC(20)},  // width not given
                {"HAISA", kNum},
                {"HAPPAY_1", kNum},
                {"DC_HAP", kNum},
                {"DC_COUNT", kNum},
                {"NABPUM_YESNO", VC(150)},
                {"NABPUM_DATE", VC(150)},
                {"GULJAE_IF", VC(150)},
                {"NABPUM_JANGSO", VC(150)},
                {"BIGO_1", VC(200)},  // width not given; holds the company's 200-byte remarks
                {"BIGO_2", VC(200)},  // width not given
                {"PAY_NUJUK", kNum},
                {"PAY_JUN_NUJUK", kNum},
                {"MAEIB_MISU_PAY", kNum},
                {"IBGUM_PAY1", kNum},
                {"LOGIN_NAME", VC(120)},  // width not given; as on lines and customers
                {"BANK_NAME_PAY", kNum},
                {"PANMAE_TOP_JUNPU_NAME", VC(30)},  // width not given; "yymmdd-key"
                {"SEVER_DATA_IN_DATE", kDate},
                {"TITLE_HANGUL_PAY", VC(255)},   // width not given
                {"BIGO_3", VC(200)},             // width not given
                {"BIGO_4", VC(200)},             // width not given
                {"HAISA_SANGHO_NAME", VC(20)},   // width not given
                {"TOP_MAESAEGE_CHECK", VC(20)},  // width not given
                {"SUB_MEMO", VC(1000)},          // width not given; free memo text
                {"JAE_N_COUNT", kInt},
                {"T25S1", VC(50)},       // width not given
                {"BANK_NAME", VC(150)},  // width not given
                {"JUNPU_GUBUN", kInt},
                {"PAY_GRUB_TOP_NAME", VC(80)},  // width not given
                {"SUIB_JICHUL_GUBUN", kInt},
                {"SAEGUM_PRINT", VC(20)},  // width not given
                {"JAEPUM_TOP_COUNT", kInt},
                {"TOP_PANMAE_PAY", kNum},
                {"TOP_PANMAE_MISU_PAY", kNum},
                {"TOP_MAEIB_PAY", kNum},
                {"TOP_MAEIB_MISU_PAY", kNum},
                {"DCPAY_1", kNum},
                {"DCPAY_2", kNum},
                {"SAEGUM_CODE_GUBUN", kInt},
                {"TEMP_FLOAT", kNum},
                {"JAEPUM_SAEBU_CHANGGO_INT", kInt},
                {"TOP_CHAMGO_GUBUN", kInt},
                {"TOP_SG_SERIALNUM", VC(130)},            // width not given; as the invoice serial
                {"JUNPU_GUBUN_S", VC(20)},                // width not given; fits the line copy
                {"TOP_CHAMGO_GUBUN_S", VC(150)},          // width not given; fits the line copy
                {"JAEPUM_SAEBU_CHANGGO_INT_S", VC(150)},  // width not given
                {"SUIB_JICHUL_GUBUN_S", VC(110)},         // width not given
                {"BANK_NAME_S1", VC(150)},
                {"BANK_NAME_S2", VC(150)},
                {"TOP_GOGAEKNAME", VC(150)},
                {"TOP_GOGUBUN_S", VC(150)},
                {"TOP_DAMDANGNAME_S", VC(150)},
                {"TOP_GO_JIYEG_S", VC(150)},
                {"TOP_TEL1", VC(150)},
                {"TOP_GO_GITA1", VC(200)},
                {"PAY_T_NAME_S", VC(80)},
                {"PAY_GRUB_NAME_S", VC(80)},
                {"PAY_GRUB_CODE_NAME_S", VC(80)},
                {"TOP_SG_GUGAEK", VC(80)},
                {"TOP_SG_SURANG", kNum},
                {"TOP_SG_DANGA", kNum},
                {"SS_GUBUN_S", VC(40)},
                {"TOP_SAUP_GOGAEKNAME", VC(150)},
                {"DATA_EDIT_DATE", kDate},
                {"DATA_EDIT_TIME", VC(10)},   // width not given; "HH:MM:SS"
                {"DATA_EDIT_GUBUN", VC(10)},  // width not given
                {"DATA_EDIT_NAME", VC(120)},  // width not given
                {"SAEGUM_PRINT_INT", kInt},
                {"H_COUNT", kInt},
                {"H_CODE", VC(80)},
                {"TOP_N_PALLET", kNum},
                {"TOP_N_1", kNum},
                {"TOP_N_2", kNum},
                {"TOP_N_3", kNum},
                {"TOP_S_1", VC(150)},
                {"TOP_S_2", VC(150)},
                {"TOP_S_3", VC(150)},
                {"PM_GONG", kNum},
                {"PM_VAT", kNum},
                {"MI_GONG", kNum},
                {"MI_VAT", kNum},
                {"MI_VAT_OC", kNum},
                {"MI_GONG_OC", kNum},
                {"GEUN_PRT", VC(10)},
                {"SG_P_EDI_1", kInt0},
                {"SG_P_PRT_2", kInt0},
                {"TOP_GG_SG_GG_N", kInt0},
                {"TOP_GG_SG_M_GOGAEKCOUNT", kInt0},
                {"TOP_PANMAEDATE_2", kDate},
                {"TOP_PANMAEDATE_3", kDate},
                {"TOP_GITAPAY4_PER", kNum},
                {"TOP_SG_BIGO_1", VC(120)},
                {"TOP_SG_BIGO_2", VC(120)},
                {"TOP_SG_HISTORY_S", VC(120)},
                {"LOGIN_NAME_1", VC(40)},
                {"TOP_PM_T28N1", kNum0},
                {"TOP_PM_TOPGITAN3", kNum0},
                {"TOP_MI_T28N1", kNum0},
                {"TOP_MI_TOPGITAN3", kNum0},
                {"TOP_MAGAM_COUNT", kInt0},
                // 1 on the slips that change no stock column (the stock-keeping
                // customer's adjustment and production slips): set when they
                // are written and never changed, unlike their name.
                {"TOP_NO_STOCK", kInt0},
                // An electronic invoice's send: its state ("SENDING" from the
                // claim until the agent's answer is recorded, "CHECK" when none
                // came, "ACCEPTED"), the server time of the claim, and a slip's
                // own marks before a slip-bound claim, put back when it is undone.
                {"TOP_SG_SEND_STATE", VC(10)},
                {"TOP_SG_SEND_TIME", kDate},
                {"TOP_SG_SEND_PRIOR", VC(30)},
                // The running balance's walk: the balance after the slip as the
                // walk carries it on (a fraction of a won kept), and the customer
                // whose walk has yet to pass the slip since it was written or
                // since what the walk reads of it changed (PANMAETOP_WALK_DUE
                // sets it, every walk clears it).
                {"TOP_WALK_BAL", kNum},
                {"TOP_WALK_DUE", kInt},
            }};
}

Table panmae() {
    return {"PANMAE",
            "PANMAE_COUNT",
            {
                {"PANMAE_COUNT", kKey},
                {"GU_JAEPUMPANMAECOUNT", kInt},
                {"PANMAE_TOP_COUNT", kInt},
                {"SURANG", kNum},
                {"DANGA", kNum},
                {"PANMAEPAY", kNum},
                {"JAEPUMCOUNT", kInt},
                {"PANMAE_NO", kInt},
                {"BOX_JAEGO", kNum},
                {"JAE_JANGSO_NO", kInt},
                {"SAE_GO_COUNT", kInt},
                {"SAE_GUBUN", kInt},
                {"J_MAEIB_DANGA_SUN", kNum},
                {"PANMAEDATE", kDate},
                {"PANMAE_SURANG_1", kNum},
                {"PANMAE_SURANG_2", kNum},
                {"SAEBU_GIBUN_NAME", VC(20)},
                {"MAECHUL_GIBUN_SURANG", kNum},
                {"MAECHUL_BANIB_SURANG", kNum},
                {"MAEIB_GIBUN_SURANG", kNum},
                {"MAEIB_BANCHUL_SURANG", kNum},
                {"MAECHUL_MAEIB_HAP_SURANG", kNum},
                {"MAECHUL_MAEIB_HAP", kNum},
                {"SAEBU_VAT", kNum},
                {"SAEBU_HAP", kNum},
                {"MAECHUL_GIBUN_PAY", kNum},
                {"MAECHUL_BANIB_PAY", kNum},
                {"MAEIB_GIBUN_PAY", kNum},
                {"MAEIB_BANCHUL_PAY", kNum},
                {"S_JAEPUM_NAME", VC(150)},
                {"S_GUGAEK", VC(150)},
                {"S_BIGO", VC(150)},
                // 140, not 130: copies the product's 140-byte part number and unit.
                {"S_COLOR", VC(140)},
                {"S_DANWI", VC(140)},
                {"S_BOX_DANWI", VC(130)},
                {"S_JUNPU_GUBUN_S", VC(20)},
                {"S_TOP_CHAMGO_GUBUN_S", VC(150)},
                {"S_JAEPUM_SAEBU_CHANGGO_INT_S", VC(150)},
                {"S_SUIB_JICHUL_GUBUN_S", VC(110)},
                {"S_BANK_NAME_S1", VC(150)},
                {"S_BANK_NAME_S2", VC(150)},
                {"S_TOP_GOGAEKNAME", VC(150)},
                {"S_TOP_GOGUBUN_S", VC(150)},
                {"S_TOP_DAMDANGNAME_S", VC(150)},
                {"S_TOP_GO_JIYEG_S", VC(150)},
                {"S_TOP_TEL1", VC(150)},
                // 200, not 150: copies the header's 200-byte TOP_GO_GITA1.
                {"S_TOP_GO_GITA1", VC(200)},
                {"S_TOP_SAUP_GOGAEKNAME", VC(150)},
                {"S_JAEPUMCODE", VC(140)},
                {"DATA_EDIT_DATE", kDate},
                {"DATA_EDIT_TIME", VC(10)},   // width not given
                {"DATA_EDIT_GUBUN", VC(10)},  // width not given
                {"DATA_EDIT_NAME", VC(120)},  // width not given
                {"LOGIN_NAME", VC(120)},
                // 10, not 8: copies the product's 10-byte VAT class.
                {"JAE_VAT_SS", VC(10)},
                {"H_COUNT", kInt},
                {"H_CODE", VC(80)},
                {"SB_HAP__PAY", kNum0},
                {"SB_GONG_PAY", kNum0},
                {"SB_VAT__PAY", kNum0},
                {"SB_VAT_GB_S", VC(20)},
                {"S_BOGUANWICHI", VC(150)},
                {"S_JAEGUBUNK2_S", VC(150)},
                {"SB_JP_DANGA_MC", kNum0},
                {"SB_JP_DANGA_SM", kNum0},
                {"SB_JP_DANGA_DC", kNum0},
                {"SB_GITA_N1", kNum0},
                {"SB_GITA_N2", kNum0},
                {"SB_GITA_N3", kNum0},
                {"SB_JP_TOP_GB_S", VC(50)},
                {"SB_GITA_SS", VC(50)},
                {"SB_PANMAEDATE_2", kDate},
                {"SB_PANMAEDATE_3", kDate},
                {"SB_GG_SG_GG_N", kInt0},
                {"SB_GG_SG_M_GOGAEKCOUNT", kInt0},
                {"SB_SUN_INOUT_N", kNum},
                {"SB_J_MAEIB_DANGA_SUN_PER", kNum},
                {"SB_J_MAEIB_DANGA_N", kNum},
                {"SB_JP_NO_N", kInt},
                {"SB_JP_GITA_N", kNum},
                {"SB_JP_JAEPUMCODE_2", VC(100)},
                {"SB_JP_JAEPUM_N1", kNum0},
                {"SB_JP_JAEPUM_N2", kNum0},
                {"SB_JP_JAEPUM_S1", VC(100)},
                {"SB_JP_JAEPUM_S2", VC(100)},
            }};
}

Table maxTableDb() {
    return {"MAX_TABLE_DB",
            "TABLE_NAME",
            {
                {"TABLE_NAME", VC(50) " NOT NULL"},  // width not given
                {"MAX_COUNT", kInt},
                {"YEAR_DATE", VC(10)},  // width not given; only ever "0"
            }};
}

Table gogaek() {
    return {"GOGAEK",
            "GOGAEKCOUNT",
            {
                {"GOGAEKCOUNT", kKey},
                {"GU_GOGAEKCOUNT", kInt},
                {"GOGAEKDATE", kDate},
                {"GOGAEKNAME", VC(150)},
                {"TEL1", VC(150)},
                {"HANDPHON", VC(150)},
                {"FAX", VC(50)},
                {"GITA1", VC(150)},
                {"SAUP_GOGAEKNAME", VC(100)},
                {"SAUPNO", VC(40)},
                {"SAUPNAME", VC(80)},
                {"UPTAE", VC(80)},
                {"JONGMUK", VC(80)},
                {"DONG", VC(80)},
                {"DDD", VC(10)},   // width not given; "신", "지" or empty
                {"POST", VC(10)},  // width not given; as PC_POST, the two are copied both ways
                {"ADDR1", VC(200)},
                {"ADDR2", VC(200)},
                {"TOTALMISUPAY", kNum},
                {"MEMOTOP", kMemo},
                {"NAME1", VC(150)},
                {"NAME2", VC(150)},
                {"DAMDANGHAISA", kNum},
                {"JAMGO_1", VC(150)},
                {"MISU_PRINT", VC(130)},
                {"TEL2_NO", VC(120)},
                {"GICHO_TOP_PAY", kNum},
                {"GO_TEL2_GOCOUNT", VC(50)},       // width not given
                {"GO_ID", VC(50)},                 // width not given
                {"GO_PASSWORD", VC(50)},           // width not given
                {"GOGAEK_IMAGE_1", VC(255)},       // width not given
                {"GO_TEL2_GOCOUNT_CODE", VC(50)},  // width not given
                {"TOTAL_YEISIN_PAY", kNum},
                {"GO_JUMIN_NO", VC(120)},
                {"LOGIN_NAME", VC(120)},
                {"JAEGO_JANGSO_NAME", VC(140)},
                {"GO_GITA_NAME_1", VC(150)},
                {"GO_GITA_NAME_2", VC(150)},
                {"GO_GITA_NAME_3", VC(150)},
                // Older code references: text holds either an old key or a name.
                {"GOGUBUN", VC(50)},          // width not given
                {"DAMDANGNAME", VC(50)},      // width not given
                {"GO_JIYEG", VC(50)},         // width not given
                {"PANMAEPAYSELECT", VC(50)},  // width not given
                {"DANGACHACK", VC(20)},       // width not given
                {"DATE_PRINT", VC(10)},
                {"PAN_SELECT_NAME", VC(10)},
                {"DANGACHACK_NAME", VC(20)},
                {"GOGUBUN_S", VC(150)},
                {"DAMDANGNAME_S", VC(150)},
                {"GO_JIYEG_S", VC(150)},
                {"DATA_EDIT_DATE", kDate},
                {"DATA_EDIT_GUBUN", VC(10)},  // width not given
                {"DATA_EDIT_NAME", VC(120)},  // width not given
                {"DATA_EDIT_TIME", VC(10)},   // width not given
                {"SAEGUM_BU_NO", VC(120)},
                {"GO_STOP", VC(8)},
                {"PC_GOGAEKNAME", VC(150)},
                {"PC_GOGAEK_SONGJANG_NAME", VC(150)},
                {"PC_TEL1", VC(120)},
                {"PC_HANDPHON", VC(120)},
                {"PC_POST", VC(10)},
                {"PC_ADDR1", VC(200)},
                {"PC_ADDR2", VC(200)},
                {"H_COUNT", kInt},
                {"H_CODE", VC(80)},
                {"MEMOTOP2", kMemo},
                {"GG_SG_GG_N", kInt0},
                {"GG_SG_M_GOGAEKCOUNT", kInt0},
                {"GG_SG_M_SAUPNO", VC(20)},
                {"GG_NAME_COLOR", VC(20)},
                {"GG_GITA_COLOR", VC(20)},
                {"GG_MEMO_COLOR", VC(20)},
                {"E_MAIL_2", VC(100)},
                {"HDP_2", VC(100)},
                {"GG_IMAGE_S_01", VC(100)},
                {"GG_IMAGE_DB_01", kBin},
                {"GG_IMAGE_S_02", VC(100)},
                {"GG_IMAGE_DB_02", kBin},
                {"GG_IMAGE_S_03", VC(100)},
                {"GG_IMAGE_DB_03", kBin},
                {"GG_IMAGE_S_04", VC(100)},
                {"GG_IMAGE_DB_04", kBin},
                {"GG_IMAGE_S_05", VC(100)},
                {"GG_IMAGE_DB_05", kBin},
                // Default 1: rows written without it stay visible to every user.
                {"GG_SHARE_N", kInt1},
                // The kind of the walk that last wrote the customer's running
                // balances (1 standard, 2 standard with pallet slips, 3 hosted;
                // empty after a repair or before any walk): another kind of
                // walk trusts none of them and walks the customer whole.
                {"GG_WALK_KIND", kInt},
            }};
}

// The places in balance order that slips left (deleted, or moved to a later
// date, another customer or another kind) since their customer's last walk:
// kept by PANMAETOP_WALK_LEFT, read and cleared by that customer's next walk.
// Rows are only added and deleted, never updated: no row is shared by saves.
Table topWalkLeft() {
    return {"TOP_WALK_LEFT",
            "",
            {
                {"GOGAEKCOUNT", kInt},
                {"PANMAEDATE", kDate},
                {"PANMAE_TOP_COUNT", kInt},
            }};
}

// The customer search tests these columns of every customer. Kept beside
// GOGAEK by its triggers, so the search scans short rows instead of the
// customers' wide ones; each column as GOGAEK declares it.
Table gogaekSearch() {
    const Table customers = gogaek();
    Table t{"GOGAEK_SEARCH", "GOGAEKCOUNT", {{"GOGAEKCOUNT", kKey}}};
    for (const char* name : searchedCustomerColumns())
        for (const Column& c : customers.columns)
            if (std::strcmp(c.name, name) == 0) t.columns.push_back(c);
    return t;
}

// The month sums of the period totals (monthsums.h): a key and a month.
Table monthSums(const char* name, const char* key, const char* primaryKey, const char* sum0,
                const char* sum1) {
    constexpr const char* kSum = "DOUBLE PRECISION NOT NULL";
    return {name,
            primaryKey,
            {{key, kKey}, {"SUM_MONTH", kKey}, {sum0, kSum}, {sum1, kSum}, {"LAST_MONTH", kInt}}};
}

Table goGubun() {
    return {"GO_GUBUN",
            "GO_COUNT",
            {
                {"GO_COUNT", kKey},
                {"GOSELECT", VC(50)},  // width not given
                {"GOSELECT_NO", kInt},
                {"H_COUNT", kInt},
                {"H_CODE", VC(80)},  // width not given
                {"GG_GB_NAME_COLOR", VC(20)},
                {"GG_GB_GITA_COLOR", VC(20)},
                {"GG_GB_MEMO_COLOR", VC(20)},
            }};
}

Table goJiyegGubun() {
    return {"GO_JIYEG_GUBUN",
            "GO_COUNT",
            {
                {"GO_COUNT", kKey},
                {"GO_JIYEG_NAME", VC(50)},  // width not given
                {"GO_JIYEG_NO", kInt},
                {"H_COUNT", kInt},
                {"H_CODE", VC(80)},  // width not given
            }};
}

Table jikwon() {
    return {"JIKWON",
            "JIKWON_COUNT",
            {
                {"JIKWON_COUNT", kKey},
                {"JIKWONNAME", VC(50)},  // width not given
                {"TEL1", VC(50)},        // width not given
                {"TEL2", VC(50)},        // width not given
                {"GITA", VC(255)},       // width not given
            }};
}

Table lanCon1() {
    return {"LAN_CON1",
            "H_COUNT",
            {
                {"H_COUNT", kKey},
                {"H_CODE", VC(80)},  // width not given
                {"P_EJUN_DANGA1", VC(20)},     // option widths not given
                {"P_JUL_MOVE2", VC(20)},
                {"P_JUN_JAEGO3", VC(20)},
                {"P_MAEIB_DANGA4", VC(20)},
                {"P_GUGAEK5", VC(20)},
                {"P_GURAE_FORM6", VC(20)},
                {"P_SAE_FORM7", VC(20)},
                {"P_GURAE_MISU8", VC(20)},
                {"P_GURAE_PRINT9", VC(20)},
                {"P_PRINT_DATE10", VC(20)},
                {"P_YOUNG_FORM11", VC(20)},
                {"P_SAUPJA_GUBUN12", VC(20)},
                {"P_GOGAEK_SAE_GUBUN", VC(20)},
                {"P_SANGPUM_DANWI", VC(50)},  // width not given; free unit text
                {"P_NEW_1", VC(20)},
                {"P_NEW_2", VC(20)},
                {"P_NEW_3", VC(20)},
                {"P_NEW_4", VC(20)},
                {"P_NEW_5", VC(20)},
                {"P_NEW_6", VC(20)},
                {"P_NEW_7", VC(20)},
                {"P_NEW_8", VC(20)},
                {"P_NEW_9", VC(20)},
                {"P_JAEPUM_PAY", kInt},  // read and written as an integer
                {"P_JAEPUM_GUBUN", VC(20)},
                {"P_SUN_CHECK", VC(20)},
                {"P_GITA_NAME1", VC(20)},
                {"P_SURANG_GUBUN", VC(20)},
                {"P_PAN_HAP", VC(20)},
                {"P_DANGA_GUBUN", VC(20)},
                {"CON_N_1", VC(50)},
                {"CON_N_2", VC(50)},
                {"CON_N_3", VC(50)},
                {"CON_S_1", VC(50)},
                {"CON_S_2", VC(50)},
                {"CON_S_3", VC(50)},
                {"P_JUNPU_JP_AUTO", VC(1)},
                {"P_GITA_11", VC(1)},
                {"P_GITA_12", VC(1)},
                {"P_GITA_13", VC(1)},
                {"P_GITA_14", VC(1)},
                {"P_GITA_15", VC(1)},
                {"GEUN_S", VC(10)},
                {"VER_N", kInt1},
                {"GR12_DATE_PRN", kInt1},
                {"TT_1", kInt1},
                {"GRID_CON_N1", kInt0},
                {"GRID_CON_N2", kInt0},
                {"GRID_CON_N3", kInt0},
                {"GRID_CON_S1", VC(50)},
                {"GRID_CON_S2", VC(50)},
                {"GRID_CON_S3", VC(50)},
                {"GG_JP_SEARCH_N", kInt0},
                {"GG_JP_SEARCH_TIME", kInt0},
                {"GG_JP_GG_SR_N", kInt0},
                {"GG_JP_JP_SR_N", kInt0},
                {"CON_MAGAM_DATE", kDate},
                {"CON_JP_CODE_YN", kInt0},
                {"CON_GG_GOGUBUN_S_YN", kInt0},
                {"PM_GG_YN", kInt0},
            }};
}

Table con2() {
    return {"CON_2",
            "CON_2_COUNT",
            {
                {"CON_2_COUNT", kKey},
                {"CON_2_SUN_INOUT_N", kInt},
                {"CON_2_SUN_INOUT_DATE", VC(10)},
                {"CON_S_3_B", kInt},
                {"CON_S_3_C", kInt},
                {"TOP_COLOR_01", VC(20)},
                {"TOP_COLOR_02", VC(20)},
                {"TOP_COLOR_03", VC(20)},
                {"TOP_COLOR_04", VC(20)},
                {"TOP_COLOR_05", VC(20)},
                {"TOP_COLOR_06", VC(20)},
                {"TOP_COLOR_07", VC(20)},
                {"TOP_COLOR_08", VC(20)},
                {"TOP_COLOR_09", VC(20)},
                {"TOP_COLOR_10", VC(20)},
                {"TOP_COLOR_11", VC(20)},
                {"TOP_COLOR_12", VC(20)},
                {"TOP_COLOR_13", VC(20)},
                {"TOP_COLOR_14", VC(20)},
                {"TOP_COLOR_15", VC(20)},
                {"TOP_COLOR_16", VC(20)},
                {"TOP_COLOR_17", VC(20)},
                {"TOP_COLOR_18", VC(20)},
                {"TOP_COLOR_19", VC(20)},
                {"TOP_COLOR_20", VC(20)},
            }};
}

Table sysuser() {
    return {"SYSUSER",
            "REORDSANGNO",
            {
                {"REORDSANGNO", kKey},
                {"USERSANGHO", VC(150)},
                {"USERNAME", VC(120)},
                {"USERTEL1", VC(118)},
                {"USERTEL2", VC(118)},
                {"USERLOGINPASS", VC(120)},
                {"USERTOPPASS", VC(120)},
                {"SAUPNO", VC(120)},
                {"SAUPJANGADDRE", VC(100)},
                {"UPTAE", VC(130)},
                {"JUNGMUK", VC(130)},
                {"POSTNO", VC(17)},
                {"SAUPJANGADDRE2", VC(200)},
                {"JUNGMUK2", VC(130)},
                {"SYS_GITA_1", VC(200)},
                {"SYS_GITA_2", VC(200)},
                {"HOME_PAGE", VC(150)},
                {"E_MAIL", VC(150)},
                {"SYS_MESSAGE_1", VC(200)},
                {"SYS_MESSAGE_2", VC(200)},
                {"SYS_MESSAGE_3", VC(200)},
                {"SYS_MESSAGE_4", VC(200)},
                {"JJ_EMAIL", VC(130)},
                {"JJ_ID", VC(120)},
                {"JJ_PASS", VC(120)},
                {"JJ_YESNO", VC(10)},
                {"JJ_TEXCODE", VC(40)},
                {"SYS_IMAGE_1", kBin},
                {"SYS_IMAGE_2", kBin},
                {"SYSCOUNT", kInt},               // type not given
                {"PANMAE_MAGAM_DATE", kDate},     // type not given
                {"JAEPUM_MAGAM_DATE", kDate},     // type not given
                {"SYS_FIELDS_UPGRADE", VC(10)},  // width not given; six-digit marker
                {"SYS_AUTO_UPGRADE", VC(10)},    // width not given; six-digit marker
                {"S_N_1", kNum},
                {"S_N_2", kNum},
                {"S_N_3", kNum},
                {"S_S_1", VC(150)},
                {"S_S_2", VC(150)},
                {"S_S_3", VC(150)},
                {"SYS_TOP_MEMO", VC(255)},
                {"SYS_TOP_MEMO_M", kMemo},
            }};
}

Table idPass() {
    return {"ID_PASS",
            "ID_COUNT",
            {
                // Default 1: the first administrator row is written without a key.
                {"ID_COUNT", "INTEGER DEFAULT 1 NOT NULL"},
                {"ID", VC(50)},     // width not given; the sign-in field takes 48
                {"PASS", VC(128)},  // width not given; room for a salted hash
                {"ID_NAME", VC(40)},  // width not given; must fit LOGIN_NAME_1 (40)
                {"CON_1", VC(10)},    // rights widths not given
                {"CON_2", VC(10)},
                {"CON_3", VC(10)},
                {"CON_4", VC(10)},
                {"CON_5", VC(10)},
                {"CON_6", VC(10)},
                {"CON_7", VC(10)},
                {"CON_8", VC(10)},
                {"CON_9", VC(10)},
                {"ID_MEM", VC(10)},
                {"CON_NAME", VC(20)},  // width not given
                {"H_CODE", VC(80)},    // width not given; a 12-digit PC code
                {"H_COUNT", kInt},
            }};
}

// Older slip-kind list; the sign-in appends kinds 21 and 22 to it.
Table panmaetopGubun() {
    return {"PANMAETOP_GUBUN",
            "GUBUN_COUNT",
            {
                {"GUBUN_COUNT", kKey},
                {"GUBUN_NAME", VC(20)},  // width not given
            }};
}

Table topSgHistory() {
    return {"TOP_SG_HISTORY",
            "TOP_SG_HISTORY_COUNT",
            {
                // Double as the upgrade creates it; the engine cannot turn it into an integer.
                {"TOP_SG_HISTORY_COUNT", "DOUBLE PRECISION NOT NULL"},
                {"TOP_SG_PANMAE_TOP_COUNT", "DOUBLE PRECISION NOT NULL"},
                {"TOP_SG_SAEGUM_PRINT", VC(10)},
                {"TOP_SG_SAEGUM_PRINT_INT", kNum},
                {"TOP_SG_DATE", kDate},
            }};
}

Table sbSunInout() {
    return {"SB_SUN_INOUT",
            "SB_SUN_INOUT_COUNT",
            {
                {"SB_SUN_INOUT_COUNT", kKey},
                {"SB_SUN_IN_PANMAE_COUNT", kInt},
                {"SB_SUN_OUT_PANMAE_COUNT", kInt},
                {"SB_SUN_SB_SUN_INOUT_N", kNum},
                {"SB_SUN_SB_GUBUN", VC(4)},
            }};
}

Table imgDb() {
    return {"IMG_DB",
            "IMG_COUNT",
            {
                {"IMG_COUNT", kKey},
                {"IMG_GG_COUNT", kInt},
                {"IMG_JP_COUNT", kInt},
                {"IMG_NO", kInt},
                {"IMG_GG_S_1", VC(100)},
                {"IMG_JP_S_1", VC(100)},
                {"IMG_GITA_S_1", VC(100)},
                {"IMG_GG_IMG", kBin},
                {"IMG_JP_IMG", kBin},
                {"IMG_GITA_IMG", kBin},
            }};
}

// Product columns the upgrade adds or widens (the product record itself is
// declared with the business tables; both lists are merged).
Table jaepumUpgrade() {
    return {"JAEPUM",
            "JAEPUMCOUNT",
            {
                {"JAEPUMCOUNT", kKey},
                {"JAEPUMNAME", VC(150)},
                {"JAEPUMCODE", VC(140)},
                {"GUGAEK", VC(150)},
                {"DANWI", VC(140)},
                {"COLOR", VC(140)},
                {"BOGUANWICHI", VC(140)},
                {"MAKER", VC(130)},
                {"LOGIN_NAME", VC(120)},
                {"IMSI_GOYOU_NO_STRING", VC(130)},
                {"JAEPUM_YES_NO", VC(120)},
                {"JAEPUM_VAT_GUBUN", VC(120)},
                {"JAEPUM_SET_NAME", VC(120)},
                {"JAEGUBUNK1_S", VC(150)},
                {"JAEGUBUNK2_S", VC(150)},
                {"JAEGUBUNK1_2_S", VC(150)},
                {"JAE_VAT_SS", VC(10)},
                {"JAE_STOP", VC(10)},
                {"H_CODE", VC(80)},
                {"JAEPUMDATE", kDate},
                {"GU_JAEPUMCOUNT", kNum},
                {"TEMP_CHEK_NUMERIC", kNum},
                {"JP_TOP_GB_S", VC(50)},
                {"JP_GITA_SS", VC(50)},
                {"JP_NO_N", kInt},
                {"JP_GITA_N", kNum},
                {"JP_JAEPUM_DATE_2", kDate},
                {"JP_JAEPUM_DATE_3", kDate},
                {"JP_JAEPUMCODE_2", VC(100)},
                {"JP_JAEPUM_N1", kNum0},
                {"JP_JAEPUM_N2", kNum0},
                {"JP_JAEPUM_S1", VC(100)},
                {"JP_JAEPUM_S2", VC(100)},
                {"JP_IMAGE_S_01", VC(100)},
                {"JP_IMAGE_DB_01", kBin},
                {"JP_IMAGE_S_02", VC(100)},
                {"JP_IMAGE_DB_02", kBin},
                {"JP_IMAGE_S_03", VC(100)},
                {"JP_IMAGE_DB_03", kBin},
                {"JP_IMAGE_S_04", VC(100)},
                {"JP_IMAGE_DB_04", kBin},
                {"JP_IMAGE_S_05", VC(100)},
                {"JP_IMAGE_DB_05", kBin},
            }};
}

// Older tax-invoice columns the widening sets.
Table saegumUpgrade() {
    return {"SAEGUM",
            "SAEGUMCOUNT",
            {
                {"SAEGUMCOUNT", kKey},
                {"JAEPUMNAME", VC(140)},
                {"GUBUN", VC(110)},
                {"SAUPNO", VC(120)},
                {"GOGAEKNAME", VC(140)},
                {"SAUPNAME", VC(140)},
                {"UPTAE", VC(140)},
                {"JONGMUK", VC(140)},
                {"ADDR1", VC(200)},
                {"ADDR2", VC(200)},
                {"TEL1", VC(120)},
                {"TEL2", VC(120)},
                {"GITANAME1", VC(200)},
                {"GITANAME2", VC(200)},
                {"DANWI1", VC(120)},
                {"EDIT2NAME", VC(200)},
                {"DANWI2", VC(120)},
                {"DANWI3", VC(120)},
                {"EDIT4NAME", VC(200)},
                {"DANWI4", VC(20)},
                {"GITA123NAME", VC(200)},
                {"TOPGITAS1", VC(150)},
                {"TOPGITAS2", VC(150)},
                {"TOPGITAS3", VC(150)},
                {"INOUTGAE", VC(130)},
                {"SG_PRINT", VC(16)},
                {"SG_SERIALNUM", VC(130)},
                {"SG_YM_DATE", VC(17)},
                {"SG_YESNO", VC(16)},
                {"SG_TEX", VC(16)},
                {"SG_GO_E_MAIL_1", VC(150)},
                {"SG_GO_TEL1", VC(120)},
                {"SG_GO_DAMDANGNAME", VC(40)},
                {"SG_GO_E_MAIL_2", VC(150)},
                {"SG_GO_HANDPHON", VC(120)},
                {"SS_GUBUN_S", VC(120)},
                {"SAEGUM_BU_NO", VC(120)},
                {"H_CODE", VC(80)},
            }};
}

// Code tables whose shape the sign-in checks by column count (categories at
// least 5 columns, accounts at least 6) or extends with an order column.
Table jaepumBulu() {
    return {"JAEPUM_BULU",
            "JAE_COUNT",
            {
                {"JAE_COUNT", kKey},
                {"BULU_NAME", VC(40)},
                {"BULU_NO", kInt},
                {"H_COUNT", kInt},
                {"H_CODE", VC(80)},  // width not given
            }};
}

Table jaepumBulu2() {
    return {"JAEPUM_BULU_2",
            "JAE2_COUNT",
            {
                {"JAE2_COUNT", kKey},
                {"BULU2_NAME", VC(40)},
                {"BULU_NO2", kInt},
                {"H_COUNT", kInt},
                {"H_CODE", VC(80)},  // width not given
            }};
}

Table jaepumMaeib() {
    return {"JAEPUM_MAEIB",
            "J_MJ_COUNT",
            {
                {"J_MJ_COUNT", kKey},
                {"MAEIBCHU_NAME", VC(50)},  // width not given
                {"J_MJ_NO", kInt},
                {"H_COUNT", kInt},
                {"H_CODE", VC(80)},  // width not given
            }};
}

Table payBank() {
    return {"PAY_BANK",
            "BANK_COUNT",
            {
                {"BANK_COUNT", kKey},
                {"PAY_BANK_NAME", VC(50)},  // width not given
                {"BANK_GITA1", VC(100)},    // width not given
                {"BANK_NO", kInt},
                {"H_COUNT", kInt},
                {"H_CODE", VC(80)},  // width not given
            }};
}

#undef VC

}  // namespace

const std::vector<Table>& coreTables() {
    static const std::vector<Table> tables = {
        panmaetop(),     panmae(),         maxTableDb(),   gogaek(),      goGubun(),
        goJiyegGubun(),  jikwon(),         lanCon1(),      con2(),        sysuser(),
        idPass(),        panmaetopGubun(), topSgHistory(), sbSunInout(),  imgDb(),
        jaepumUpgrade(), saegumUpgrade(),  jaepumBulu(),   jaepumBulu2(), jaepumMaeib(),
        payBank(),       gogaekSearch(),   topWalkLeft(),
        monthSums("GOGAEK_MONTH_SUM", "GOGAEKCOUNT", "GOGAEKCOUNT, SUM_MONTH",
                  "TOP_PANMAE_MISU_PAY", "TOP_MAEIB_MISU_PAY"),
        monthSums("JAEPUM_MONTH_SUM", "JAEPUMCOUNT", "JAEPUMCOUNT, SUM_MONTH", "MOVED",
                  "KEEPER_MOVED"),
    };
    return tables;
}

const std::vector<Counter>& counters() {
    // Start values are the last key handed out: never 0, which the key
    // allocator takes for a broken counter and ends the program.
    static const std::vector<Counter> list = {
        {"PANMAETOP", 1},
        {"PANMAE", 1},
        {"GOGAEK", 1},
        {"JAEPUM", 1},
        {"GO_GUBUN", 1},
        {"GO_JIYEG_GUBUN", 1},
        {"JIKWON", 1},
        {"JAEPUM_BULU", 1},
        {"JAEPUM_BULU_2", 1},
        {"JAEPUM_MAEIB", 1},
        {"PAY_BANK", 1},
        {"PAY_SUIBJICHUL", 1},
        {"PAY_T_GRUB", 1},
        {"PAY_GRUB", 1},
        {"PAY_HANGMUK", 1},
        {"PANMAETOP_GUBUN2", 1},
        {"SAEGUM", 1},
        {"TOP_SG_HISTORY", 1000000},
        {"SB_SUN_INOUT", 1000000},
        {"IMAGE_DB", 1000000},
    };
    return list;
}

}  // namespace vimbo::schema
