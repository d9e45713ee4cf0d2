// Tables of products, product codes, the money book, tax invoices and the
// small preset tables. Widths are the widened ones an upgraded database ends
// with, so a fresh database and an upgraded one hold the same data.
#include "core/schema/schema.h"

namespace vimbo::schema {

namespace {

constexpr const char* kKey = "INTEGER NOT NULL";
constexpr const char* kInt = "INTEGER";
constexpr const char* kNum = "DOUBLE PRECISION";
constexpr const char* kNumDefault0 = "DOUBLE PRECISION DEFAULT 0";
constexpr const char* kDate = "DATE";
constexpr const char* kBinary = "BLOB SUB_TYPE 0";
constexpr const char* kMemo = "BLOB SUB_TYPE 1";

constexpr const char* kText4 = "VARCHAR(4) CHARACTER SET NONE";
constexpr const char* kText10 = "VARCHAR(10) CHARACTER SET NONE";
constexpr const char* kText16 = "VARCHAR(16) CHARACTER SET NONE";
constexpr const char* kText17 = "VARCHAR(17) CHARACTER SET NONE";
constexpr const char* kText20 = "VARCHAR(20) CHARACTER SET NONE";
constexpr const char* kText30 = "VARCHAR(30) CHARACTER SET NONE";
constexpr const char* kText40 = "VARCHAR(40) CHARACTER SET NONE";
constexpr const char* kText50 = "VARCHAR(50) CHARACTER SET NONE";
constexpr const char* kText80 = "VARCHAR(80) CHARACTER SET NONE";
constexpr const char* kText100 = "VARCHAR(100) CHARACTER SET NONE";
constexpr const char* kText110 = "VARCHAR(110) CHARACTER SET NONE";
constexpr const char* kText120 = "VARCHAR(120) CHARACTER SET NONE";
constexpr const char* kText130 = "VARCHAR(130) CHARACTER SET NONE";
constexpr const char* kText140 = "VARCHAR(140) CHARACTER SET NONE";
constexpr const char* kText150 = "VARCHAR(150) CHARACTER SET NONE";
constexpr const char* kText200 = "VARCHAR(200) CHARACTER SET NONE";
constexpr const char* kText255 = "VARCHAR(255) CHARACTER SET NONE";
constexpr const char* kText1000 = "VARCHAR(1000) CHARACTER SET NONE";

std::vector<Table> buildTables() {
    std::vector<Table> t;

    // Products: names, codes, six prices with markups, stock per warehouse.
    t.push_back({"JAEPUM",
                 "JAEPUMCOUNT",
                 {
                     {"JAEPUMCOUNT", kKey},
                     {"JAEPUMNAME", kText150},
                     {"GUGAEK", kText150},
                     {"JAEPUMCODE", kText140},
                     {"COLOR", kText140},
                     {"DANWI", kText140},
                     {"BOGUANWICHI", kText140},
                     {"MEMO", kText1000},  // width not given
                     {"JAEGUBUNK1_S", kText150},
                     {"JAEGUBUNK1", kInt},
                     {"JAEGUBUNK2_S", kText150},
                     {"JP_TOP_GB_S", kText50},
                     {"JAE_STOP", kText10},
                     {"BOXDANWI", kNum},
                     {"JAE_IBGO_DATE", kDate},
                     {"JAE_CHULGO_DATE", kDate},
                     {"JAEPUMDATE", kDate},
                     {"JP_JAEPUM_DATE_2", kDate},
                     {"JP_JAEPUM_DATE_3", kDate},
                     {"MAEIBDANGA", kNum},
                     {"MAECHULDANGA", kNum},
                     {"MAECHULDANGA_PRO", kNum},
                     {"SOBIJAGA", kNum},
                     {"SOBIJAGA_PRO", kNum},
                     {"PANMAEPAY1", kNum},
                     {"PANMAEPAY1_PRO", kNum},
                     {"PANMAEPAY2", kNum},
                     {"PANMAEPAY2_PRO", kNum},
                     {"PANMAEPAY3", kNum},
                     {"PANMAEPAY3_PRO", kNum},
                     {"HEUNJAEGO", kNum},
                     {"SIL_HEUNJAEGO", kNum},
                     {"CHANGGO_02", kNum},
                     {"CHANGGO_03", kNum},
                     {"CHANGGO_04", kNum},
                     {"CHANGGO_05", kNum},
                     {"CHANGGO_06", kNum},
                     {"CHANGGO_07", kNum},
                     {"CHANGGO_08", kNum},
                     {"CHANGGO_09", kNum},
                     {"CHANGGO_10", kNum},
                     {"CHANGGO_01", kNum},
                     {"GICHO_JAEGO", kNum},
                     {"ANJUNGJAEGO", kNum},
                     {"BUJOKJAEGO", kNum},
                     {"JAEGOJASAN", kNum},
                     {"BOXJAEGO", kNum},
                     {"LOGIN_NAME", kText120},
                     {"DATA_EDIT_GUBUN", kText20},  // width not given
                     {"DATA_EDIT_DATE", kDate},
                     {"DATA_EDIT_TIME", kText20},  // width not given
                     {"DATA_EDIT_NAME", kText50},  // width not given
                     {"GU_JAEPUMCOUNT", kNum},
                     {"TEMP_CHEK_NUMERIC", kNum},
                     // Kept for data carried over from older databases.
                     {"MAKER", kText130},
                     {"IMSI_GOYOU_NO_STRING", kText130},
                     {"BOM_PARTLIST", kMemo},   // type not given
                     {"JAE_IMAGE_1", kBinary},  // type not given
                     {"JAEGUBUNK2", kInt},
                     {"JAEGUBUNK1_2", kInt},
                     {"JAEGUBUNK1_2_S", kText150},
                     {"JAEPUM_YES_NO", kText120},
                     {"JAEPUM_SET_GUBUN", kText20},  // width not given
                     {"JAEPUM_SET_NAME", kText120},
                     {"JAEPUM_VAT_GUBUN", kText120},
                     {"JAEPUM_VAT_PAY", kNum},
                     {"JAE_VAT_SS", kText10},
                     {"H_COUNT", kInt},
                     {"H_CODE", kText80},
                     {"JP_GITA_SS", kText50},
                     {"JP_NO_N", kInt},
                     {"JP_GITA_N", kNum},
                     {"JP_JAEPUMCODE_2", kText100},
                     {"JP_JAEPUM_N1", kNumDefault0},
                     {"JP_JAEPUM_N2", kNumDefault0},
                     {"JP_JAEPUM_S1", kText100},
                     {"JP_JAEPUM_S2", kText100},
                     {"JP_IMAGE_S_01", kText100},
                     {"JP_IMAGE_S_02", kText100},
                     {"JP_IMAGE_S_03", kText100},
                     {"JP_IMAGE_S_04", kText100},
                     {"JP_IMAGE_S_05", kText100},
                     {"JP_IMAGE_DB_01", "BLOB SUB_TYPE 0 SEGMENT SIZE 30000"},
                     {"JP_IMAGE_DB_02", "BLOB SUB_TYPE 0 SEGMENT SIZE 30000"},
                     {"JP_IMAGE_DB_03", "BLOB SUB_TYPE 0 SEGMENT SIZE 30000"},
                     {"JP_IMAGE_DB_04", "BLOB SUB_TYPE 0 SEGMENT SIZE 30000"},
                     {"JP_IMAGE_DB_05", "BLOB SUB_TYPE 0 SEGMENT SIZE 30000"},
                 }});

    // Product code tables. The sign-in refuses a category table with fewer
    // than five columns, so the order columns are part of the base table.
    t.push_back({"JAEPUM_BULU",
                 "JAE_COUNT",
                 {
                     {"JAE_COUNT", kKey},
                     {"BULU_NAME", kText40},
                     {"BULU_NO", kInt},
                     {"H_COUNT", kInt},
                     {"H_CODE", kText80},  // width not given
                 }});
    t.push_back({"JAEPUM_BULU_2",
                 "JAE2_COUNT",
                 {
                     {"JAE2_COUNT", kKey},
                     {"BULU2_NAME", kText40},
                     {"BULU_NO2", kInt},
                     {"H_COUNT", kInt},
                     {"H_CODE", kText80},  // width not given
                 }});
    t.push_back({"JAEPUM_MAEIB",
                 "J_MJ_COUNT",
                 {
                     {"J_MJ_COUNT", kKey},
                     {"MAEIBCHU_NAME", kText150},  // width not given; as its copy on products
                     {"J_MJ_NO", kInt},
                     {"H_COUNT", kInt},
                     {"H_CODE", kText80},  // width not given
                 }});
    // Warehouses 1 to 10.
    t.push_back({"JAE_CHANG_NAME",
                 "JAE_N_COUNT",
                 {
                     {"JAE_N_COUNT", kKey},
                     {"JAEGO_JANGSO_NAME", kText50},    // width not given
                     {"JAEGO_DAMDANGJA", kText50},      // width not given
                     {"JAEGO_DAMDANGJA_TEL", kText50},  // width not given
                     {"JAEGO_GITA_1", kText100},        // width not given
                     {"JAEGO_GITA_2", kText100},        // width not given
                 }});

    // Money-book classification tree. Each level keeps text copies of its
    // ancestors, as wide as the copies on the money rows.
    t.push_back({"PAY_SUIBJICHUL",
                 "PAY_SJ_COUNT",
                 {
                     {"PAY_SJ_COUNT", kKey}, {"PAY_SELECT", kText20},  // width not given
                 }});
    t.push_back({"PAY_T_GRUB",
                 "PAY_T_GRUB_COUNT",
                 {
                     {"PAY_T_GRUB_COUNT", kKey},
                     {"PAY_SJ_COUNT", kInt},
                     {"PAY_SELECT", kText20},  // width not given
                     {"PAY_T_NAME", kText80},
                     {"PAY_T_CODE_NAME", kText80},  // width not given
                 }});
    t.push_back({"PAY_GRUB",
                 "PAY_GRUB_COUNT",
                 {
                     {"PAY_GRUB_COUNT", kKey},
                     {"PAY_SJ_COUNT", kInt},
                     {"PAY_T_GRUB_COUNT", kInt},
                     {"PAY_SELECT", kText20},  // width not given
                     {"PAY_T_NAME", kText80},
                     {"PAY_GRUB_NAME", kText80},
                     {"PAY_GRUB_CODE_NAME", kText80},
                 }});
    t.push_back({"PAY_HANGMUK",
                 "PAY_HM_COUNT",
                 {
                     {"PAY_HM_COUNT", kKey},
                     {"PAY_SJ_COUNT", kInt},
                     {"PAY_T_GRUB_COUNT", kInt},
                     {"PAY_GRUB_COUNT", kInt},
                     {"PAY_SELECT", kText20},  // width not given
                     {"PAY_T_NAME", kText80},
                     {"PAY_GRUB_NAME", kText80},
                     {"PAY_GRUB_CODE_NAME", kText80},
                     {"SAE_BULU_NAME", kText150},  // width not given; copied into the remark
                     {"SAE_BULU_GIBUN_PAY", kNum},
                     {"SAE_BULU_CODE_NAME", kText80},  // width not given
                     // Only carried over from older databases; text takes any old type.
                     {"PAY_DATE_ILJA", kText30},  // type and width not given
                     {"PAY_HM_BANK", kText150},   // type and width not given
                 }});
    // Bank and cash accounts; at least six columns or the sign-in adds BANK_NO.
    t.push_back({"PAY_BANK",
                 "BANK_COUNT",
                 {
                     {"BANK_COUNT", kKey},
                     {"PAY_BANK_NAME", kText150},  // width not given; as its copy on money rows
                     {"BANK_GITA1", kText150},     // width not given; as its copy on money rows
                     {"BANK_NO", kInt},
                     {"H_COUNT", kInt},
                     {"H_CODE", kText80},  // width not given
                 }});

    // Older tax-invoice table; also keeps a buyer snapshot of an invoice.
    t.push_back({"SAEGUM",
                 "SAEGUMCOUNT",
                 {
                     {"SAEGUMCOUNT", kKey},
                     {"SAEGUMDATE", kDate},
                     {"GITADATE1", kDate},
                     {"GITADATE2", kDate},
                     {"GONGGUGA", kNum},
                     {"SAEPAY", kNum},
                     {"TOTALPAY", kNum},
                     {"GITAPAY1", kNum},
                     {"GITAPAY2", kNum},
                     {"SURANG1", kNum},
                     {"DANGA1", kNum},
                     {"JAEPUMNAME", kText140},
                     {"GUBUN", kText110},
                     {"SAUPNO", kText120},
                     {"GOGAEKNAME", kText140},
                     {"SAUPNAME", kText140},
                     {"UPTAE", kText140},
                     {"JONGMUK", kText140},
                     {"ADDR1", kText200},
                     {"ADDR2", kText200},
                     {"TEL1", kText120},
                     {"TEL2", kText120},
                     {"GITANAME1", kText200},
                     {"GITANAME2", kText200},
                     {"DANWI1", kText120},
                     {"EDIT2NAME", kText200},
                     {"DANWI2", kText120},
                     {"DANWI3", kText120},
                     {"EDIT4NAME", kText200},
                     {"DANWI4", kText20},
                     {"GITA123NAME", kText200},
                     {"TOPGITAS1", kText150},
                     {"TOPGITAS2", kText150},
                     {"TOPGITAS3", kText150},
                     {"INOUTGAE", kText130},
                     {"SG_PRINT", kText16},
                     {"SG_SERIALNUM", kText130},
                     {"SG_YM_DATE", kText17},
                     {"SG_YESNO", kText16},
                     {"SG_TEX", kText16},
                     {"SG_GO_E_MAIL_1", kText150},
                     {"SG_GO_TEL1", kText120},
                     {"SG_GO_DAMDANGNAME", kText40},
                     {"SG_GO_E_MAIL_2", kText150},
                     {"SG_GO_HANDPHON", kText120},
                     {"SS_GUBUN_S", kText120},
                     {"SAEGUM_BU_NO", kText120},
                     {"H_CODE", kText80},
                     {"SG_TOP_COUNT", kInt},
                 }});
    // One row per slip covered by a consolidated or electronic invoice. The
    // slip and invoice references stay double, as upgraded databases have them.
    t.push_back({"TOP_SG_HISTORY",
                 "TOP_SG_HISTORY_COUNT",
                 {
                     // Double as the upgrade creates it; the engine cannot turn it into an integer.
                     {"TOP_SG_HISTORY_COUNT", "DOUBLE PRECISION NOT NULL"},
                     {"TOP_SG_PANMAE_TOP_COUNT", "DOUBLE PRECISION NOT NULL"},
                     {"TOP_SG_SAEGUM_PRINT", kText10},
                     {"TOP_SG_SAEGUM_PRINT_INT", kNum},
                     {"TOP_SG_DATE", kDate},
                 }});

    // Every serial drawn for an electronic invoice: no two sends ever share
    // one, on any PC. The row (slip or invoice) it was drawn for, its date,
    // and 1 once the service accepted it; then the send under it: the
    // numbers the document carried (its state is asked by them), the PC and
    // the user that claimed it, when, and the caller's ceiling, its state
    // ("SENDING", "CHECK", "ACCEPTED", "RELEASED"), when an answer last came
    // and what the agent said, how often and when the service did not know
    // the serial, what the claim wrote over on a slip (given back on a
    // release), and who released it.
    t.push_back({"TOP_SG_SERIAL",
                 "SG_SERIALNUM",
                 {
                     {"SG_SERIALNUM", kText130},
                     {"SG_TOP_COUNT", kInt},
                     {"SG_DATE", kDate},
                     {"SG_ACCEPTED", "INTEGER DEFAULT 0"},
                     {"SG_OWN_NO", kText20},
                     {"SG_BUYER_NO", kText20},
                     {"SG_PC", kText50},
                     {"SG_CLAIMED_BY", kText120},
                     {"SG_CLAIMED_AT", kDate},
                     {"SG_CEILING", kDate},
                     {"SG_STATE", kText10},
                     {"SG_ANSWERED_AT", kDate},
                     {"SG_AGENT_TEXT", "VARCHAR(400) CHARACTER SET NONE"},
                     {"SG_UNKNOWN_COUNT", "INTEGER DEFAULT 0"},
                     {"SG_UNKNOWN_FIRST", kDate},
                     {"SG_UNKNOWN_LAST", kDate},
                     {"SG_PRIOR", "VARCHAR(2000) CHARACTER SET NONE"},
                     {"SG_RELEASED_BY", kText120},
                     // 1 when the invoice's sums took the card payments off,
                     // 0 when not; empty for a claim of an older release.
                     {"SG_CARDS_OFF", kInt},
                 }});

    // The slips each consolidated or batch serial named, kept when its claim
    // is released or refused and its row goes: an acceptance that comes later
    // still reaches them, and their next issue asks first. With each, what the
    // slip was as the invoice covered it (its customer, its head office, the
    // customer itself when none, its date) and everything it gave the
    // invoice's figures (supply, VAT, total, a collection's collected amount,
    // the card payments when the sums took them off, kind and VAT mode): the
    // acceptance takes back only slips still so. Empty when an older release
    // kept it.
    t.push_back({"TOP_SG_SERIAL_SLIP",
                 "",
                 {
                     {"SG_SERIALNUM", "VARCHAR(130) CHARACTER SET NONE NOT NULL"},
                     {"SG_SLIP", "INTEGER NOT NULL"},
                     {"SG_GOGAEKCOUNT", kInt},
                     {"SG_HEAD", kInt},
                     {"SG_SLIP_DATE", kDate},
                     {"SG_SUPPLY", kNum},
                     {"SG_VAT", kNum},
                     {"SG_TOTAL", kNum},
                     {"SG_COLLECTED", kNum},
                     {"SG_CARDS", kNum},
                     {"SG_KIND", kInt},
                     {"SG_VAT_MODE", "VARCHAR(150) CHARACTER SET NONE"},
                 }});

    // The record of each electronic invoice released without proof that the
    // service holds nothing (core/slips/releasedrecord.h), read by no list,
    // ledger or total: the row it was drawn for, whether that was an invoice
    // row of its own, its buyer, date, amounts and item, every column of the
    // row as the claim left it, when it was released, and the service's
    // definite answer when it came (with the row the invoice stands as again
    // after an acceptance); when a settle last asked about it, since when the
    // service has not known its serial, and when the settles stopped asking;
    // 1 when the administrator released it after asking the service (the
    // clean-ups do not wait for it), and the administrator who ended its wait.
    t.push_back({"TOP_SG_RELEASED",
                 "SG_SERIALNUM",
                 {
                     {"SG_SERIALNUM", kText130},
                     {"SG_TOP_COUNT", kInt},
                     {"SG_OWN_ROW", "INTEGER DEFAULT 0"},
                     {"SG_GOGAEKCOUNT", kInt},
                     {"SG_DATE", kDate},
                     {"SG_SUPPLY", kNum},
                     {"SG_VAT", kNum},
                     {"SG_TOTAL", kNum},
                     {"SG_ITEM", kText100},
                     {"SG_ROW", kMemo},
                     {"SG_RELEASED_AT", kDate},
                     {"SG_ANSWER", kText10},
                     {"SG_ANSWERED_AT", kDate},
                     {"SG_STANDS_AS", kInt},
                     {"SG_ASKED_AT", kDate},
                     {"SG_UNKNOWN_FROM", kDate},
                     {"SG_AGED_AT", kDate},
                     {"SG_BY_ADMIN", kInt},
                     {"SG_ENDED_BY", kText120},
                 }});

    // The card payments a consolidated invoice took off its sums ("1번
    // 판매금액에서 카드수금액 제외한 합계집계"), by the invoice row's key:
    // whose card payments of which period, and their sum; and each slip they
    // sat on, with its customer, date and card payment as taken off. The
    // guard holds those slips while the invoice stands; a late acceptance and
    // a take-back's return compare them with the same sum now
    // (core/slips/cardsoff.h).
    t.push_back({"TOP_SG_CARDS_OFF",
                 "SG_INVOICE",
                 {
                     {"SG_INVOICE", kKey},
                     {"SG_GOGAEKCOUNT", kInt},
                     {"SG_FROM", kDate},
                     {"SG_TO", kDate},
                     {"SG_CARDS", kNum},
                 }});
    t.push_back({"TOP_SG_CARD_SLIP",
                 "",
                 {
                     {"SG_INVOICE", "INTEGER NOT NULL"},
                     {"SG_SLIP", "INTEGER NOT NULL"},
                     {"SG_GOGAEKCOUNT", kInt},
                     {"SG_SLIP_DATE", kDate},
                     {"SG_CARDS", kNum},
                 }});

    // What an update's mending of the invoices found for the administrator,
    // kept in the mending's own transaction until a sign-in has shown it.
    t.push_back({"UPGRADE_NOTES",
                 "NOTE_NO",
                 {
                     {"NOTE_NO", kKey},
                     {"NOTE_TEXT", kMemo},
                     {"NOTE_AT", kDate},
                 }});

    // Slip categories chosen by the business, and the older list of slip kinds.
    t.push_back({"PANMAETOP_GUBUN2",
                 "GUBUN_COUNT2",
                 {
                     {"GUBUN_COUNT2", kKey}, {"GUBUN2_NAME", kText50},  // width not given
                 }});
    t.push_back({"PANMAETOP_GUBUN",
                 "GUBUN_COUNT",
                 {
                     {"GUBUN_COUNT", kKey}, {"GUBUN_NAME", kText50},  // width not given
                 }});
    // One row of preprinted-form offsets.
    t.push_back({"PAGECON",
                 "",
                 {
                     {"GARO_VALUE", kNum},   // column not given
                     {"SAERO_VALUE", kNum},  // column not given
                 }});
    // Names of the price levels.
    t.push_back({"GO_DANGA",
                 "DANGA_COUNT",
                 {
                     {"DANGA_COUNT", kKey}, {"DANGA_NAME", kText50},  // width not given
                 }});

    // Remark presets, keyed by their first name as in the older program.
    t.push_back({"GUEN_BIGO",
                 "NAME1",
                 {
                     {"NAME1", "VARCHAR(100) CHARACTER SET NONE NOT NULL"},  // width not given
                     {"NAME2", kText100},                                    // width not given
                     {"NAME3", kText100},                                    // width not given
                     {"NAME4", kText100},                                    // width not given
                     {"BOGI1", kText255},                                    // width not given
                     {"BOGI2", kText255},                                    // width not given
                     {"BIGO3", kText255},                                    // width not given
                     {"BIGO4", kText255},                                    // width not given
                     {"GITA1", kText100},                                    // width not given
                     {"GITA2", kText100},                                    // width not given
                     {"GITANU", kNum},
                     {"GITADATE", kDate},
                 }});

    // First-in-first-out links between a purchase line and a sale line.
    t.push_back({"SB_SUN_INOUT",
                 "SB_SUN_INOUT_COUNT",
                 {
                     {"SB_SUN_INOUT_COUNT", kKey},
                     {"SB_SUN_IN_PANMAE_COUNT", kInt},
                     {"SB_SUN_OUT_PANMAE_COUNT", kInt},
                     {"SB_SUN_SB_SUN_INOUT_N", kNum},
                     {"SB_SUN_SB_GUBUN", kText4},
                 }});

    return t;
}

}  // namespace

const std::vector<Table>& businessTables() {
    static const std::vector<Table> tables = buildTables();
    return tables;
}

}  // namespace vimbo::schema
