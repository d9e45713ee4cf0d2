/*
 * Holds the column layouts of the in-memory print tables as compact groups of names and expands
 * them into column descriptions on request. A table name picks its layout in two parallel lookups,
 * one giving the columns in order, the other the declared length of a text column. The lengths
 * never reach the column descriptions, so a fill that keeps to them has to ask for them
 * separately. Installing hands four of the layouts to the data module's datasets without rows and
 * leaves them closed; the others are served by name only.
 */
#include "core/printtables.h"

#include <firebird/Interface.h>

#include "core/dm1.h"

namespace vimbo {

namespace {

// One group of columns of the same type: 'I' integer, 'F' float, 'D' date, 'S' text
// (the size is the declared number of characters; it is not enforced here, the
// values come from columns that are no longer).
struct Group {
    // Only 'S' has a size that textSize reports; a letter other than I, F or D becomes a text
    // column in columns().
    char type;
    int size;
    // Separated by commas without blanks: the string is split at the comma and not trimmed, so a
    // blank would become part of a column name.
    const char* names;
};

// The order of the groups is the order of the columns, so one type and size may come up in several
// groups. Where the names run over several literals, the compiler joins them without a separator,
// so each piece but the last ends in a comma; without it TOPGITAN2 and TOPGITAN1 would become one
// column.
const Group kSlipHeader[] = {
    {'I', 0, "PANMAE_TOP_COUNT"},
    {'D', 0, "PANMAEDATE"},
    {'S', 50, "GUBUN_NAME,JUNPU_GUBUN"},
    {'S', 30, "PANMAE_TOP_JUNPU_NAME,PANMAENAME"},
    {'F', 0,
     "PANMAEPAY,IBGUM_PAY1,MAEIB_MISU_PAY,DCPAY,T28N1,TOPGITAN3,IBGUMPAY,MISUPAY,TOPGITAN2,"
     "TOPGITAN1,NMONEY,"
     "NCACHE,BANGK,GITAPAY4"},
    {'S', 150, "GITANAME2"},
    {'S', 50, "GITANAME1"},
    {'S', 20, "LOGIN_NAME"},
    {'S', 100, "TITLE_HANGUL_PAY"},
    {'S', 200, "NabPum_YesNo,NabPum_Date,GulJae_IF,NabPum_JangSo"},
    {'S', 100, "BIGO_1,BIGO_2,TopGitaS3,TITLE_Name"},
    {'S', 20, "SURANG_HAP"},
    {'S', 100, "Date_HANGUL,TITLE_HANGUL"},
    {'S', 150, "GOGAEKNAME"},
    {'S', 50, "SAUP_GOGAEKNAME"},
    {'S', 120, "TEL1"},
    {'F', 0, "TOTALMISUPAY"},
    {'S', 30, "SAUPNO"},
    {'I', 0, "SAEGUM_BU_NO"},
    {'S', 30, "SAUPNAME,UPTAE,JONGMUK,GITA1,GO_JUMIN_NO"},
    {'S', 100, "ADDR1,ADDR2"},
    {'S', 200, "PC_ADDR1,PC_ADDR2"},
    {'S', 120, "FAX,HandPhon"},
    {'S', 150, "JIKWONNAME,GO_JIYEG_NAME"},
    {'S', 50, "TOP_S_1"},
    {'F', 0, "TOP_PANMAE_PAY,TOP_MAEIB_PAY,DCPAY_1,DCPAY_2"},
};

// PANMAE_NO is a number and PANMAE_NO_S a text of 6 characters, two separate columns: textSize
// gives 0 for the first and 6 for the second.
const Group kSlipLines[] = {
    {'I', 0, "PANMAE_COUNT,PANMAE_TOP_COUNT"},
    {'F', 0, "PANMAE_NO"},
    {'S', 6, "PANMAE_NO_S"},
    {'S', 255, "JAEPUMNAME,GUGAEK,JAEPUMNAME_GUGAEK"},
    {'S', 150, "JAEPUMNAME_COLOR"},
    {'F', 0, "SURANG,DANGA,PANMAEPAY"},
    {'S', 10, "DANWI,PANMAE_DATE,SAE_GUBUN"},
    {'S', 30, "JAEPUMCODE,COLOR,S_BOX_DANWI"},
    {'S', 150, "S_BIGO,SB_H_CODE"},
    {'F', 0, "SB_JP_DanGa_MC,SB_JP_DanGa_SM,SB_JP_DanGa_DC,SB_Gita_N1,SB_Gita_N2,SB_Gita_N3"},
    {'S', 150, "SaeBu_Line"},
    {'F', 0, "PANMAE_SURANG_2,Gong_PAY,VAT_PAY"},
    {'S', 50, "SB_JP_TOP_GB_S"},
};

// Many names of kSlipHeader come back here with another type or size, so a size has to be asked
// for with the right table. PANMAEDATE is a timestamp there and text of 20 here, GOGAEKNAME has
// 150 characters there and 30 here.
const Group kTaxInvoice[] = {
    {'I', 0, "PANMAE_TOP_COUNT"},
    {'S', 20, "PANMAEDATE,GUBUN_NAME"},
    {'S', 30, "PANMAE_TOP_JUNPU_NAME,PANMAENAME"},
    {'F', 0,
     "PANMAEPAY,IBGUM_PAY1,MAEIB_MISU_PAY,DCPAY,T28N1,TOPGITAN3,IBGUMPAY,MISUPAY,TOPGITAN2,"
     "TOPGITAN1,NMONEY,"
     "NCACHE,BANGK,GITAPAY4"},
    {'S', 120, "GITANAME1,GITANAME2"},
    {'S', 20, "LOGIN_NAME,Chung_GuBun_NAME"},
    {'S', 30, "GOGAEKNAME"},
    {'S', 20, "TEL1"},
    {'F', 0, "TOTALMISUPAY"},
    {'S', 30, "SAUPNO"},
    {'S', 4, "SAEGUM_BU_NO"},
    {'S', 30, "SAUPNAME,UPTAE,JONGMUK,GITA1,GO_JUMIN_NO"},
    {'S', 100, "PC_ADDR1,PC_ADDR2,ADDR1,ADDR2"},
    {'S', 20, "FAX,HandPhon"},
};

// The batch invoice list, one row per VAT mode and customer.
const Group kBatchList[] = {
    {'S', 5, "Sel_PRINT7"},
    {'S', 30, "TopGitaS3"},
    {'I', 0, "GoGaekCount"},
    {'S', 30, "GOGAEKNAME,GOGUBUN_S,TEL1,TEL2_NO"},
    {'F', 0, "TOTALMISUPAY"},
    {'S', 30, "SAUPNO"},
    {'S', 50, "SAUPNAME"},
    {'S', 30, "UPTAE,JONGMUK"},
    {'S', 150, "GITA1"},
    {'S', 30, "GO_JUMIN_NO"},
    {'S', 150, "ADDR1,ADDR2"},
    {'S', 30, "FAX,HandPhon"},
    {'F', 0, "TOP_TOPGITAN2,TOP_TOPGITAN1,TOP_PANMAE_PAY,IBGUM_PAY1,DCPAY_1"},
    {'S', 30, "PANMAE_TOP_JUNPU_NAME"},
    {'S', 130, "Name2"},
    {'S', 50, "DAMDANGNAME"},
    {'S', 30, "TOP_NAME"},
    {'S', 6, "SAEGUM_BU_NO"},
};

// The half-year tax-office summary: its lines and its one title row.
const Group kSummaryLines[] = {
    {'I', 0, "SaeGum_Count"},
    {'S', 30, "GUBUN,SAUPNO,GOGAEKNAME"},
    {'F', 0, "Count,Gong_Pay,Sae_Pay"},
};
const Group kSummaryTitle[] = {
    {'S', 50, "SaeGum_Bungi"},
    {'S', 10, "SaeGum_DD_1,SaeGum_DD_2"},
    {'I', 0, "SaUp_M_Count,SaUp_Count"},
    {'F', 0, "SaUp_Gong,SaUp_Sae"},
    {'I', 0, "JuMin_M_Count,JuMin_Count"},
    {'F', 0, "JuMin_Gong,JuMin_Sae"},
    {'I', 0, "Hap_M_Count,Hap_Count"},
    {'F', 0, "Hap_Gong,Hap_Sae"},
};

// The receipt-only form's lines.
const Group kReceiptOnly[] = {
    {'I', 0, "PANMAE_COUNT,PANMAE_TOP_COUNT"},
    {'F', 0, "PANMAE_NO"},
    {'S', 200, "JAEPUMNAME,GUGAEK"},
    {'F', 0, "SURANG,DANGA,PANMAEPAY"},
    {'S', 30, "DANWI,PANMAE_DATE"},
    {'S', 10, "SAE_GUBUN"},
    {'S', 130, "JAEPUMCODE,COLOR"},
    {'S', 150, "SaeBu_Line,A_GongGuGa,A_Date_YoungSu,A_Date_YoungSu_2"},
    {'S', 100, "H_CODE"},
};

// N is deduced from the array, so a longer layout needs no count kept beside it. Both sides are
// compared in upper case: "NabPum_Date" and "NABPUM_DATE" both give 200 in kSlipHeader. The name
// strings are split anew on each call, which a fill of many rows pays for at every lookup.
template <size_t N>
int textSize(const Group (&groups)[N], const QString& column) {
    const QString c = column.toUpper();
    for (const Group& g : groups)
        if (g.type == 'S')
            for (const QString& n : QString::fromLatin1(g.names).split(','))
                if (n.toUpper() == c) return g.size;
    return 0;
}

// Walks the groups in array order and the names in string order, so a column's index follows from
// its place in the layout.
template <size_t N>
std::vector<db::ColumnInfo> columns(const Group (&groups)[N]) {
    std::vector<db::ColumnInfo> out;
    for (const Group& g : groups)
        for (const QString& n : QString::fromLatin1(g.names).split(',')) {
            db::ColumnInfo c;
            // The mixed case of the layouts stops here: SaeBu_Line becomes SAEBU_LINE in both the
            // name and the field.
            c.name = c.field = n.toUpper();
            // These are Firebird's own type codes. SQL_LONG is the 32-bit integer, and a 'D'
            // column is a timestamp, so it can carry a time besides the date.
            switch (g.type) {
                case 'I':
                    c.type = SQL_LONG;
                    break;
                case 'F':
                    c.type = SQL_DOUBLE;
                    break;
                case 'D':
                    c.type = SQL_TIMESTAMP;
                    break;
                default:
                    c.type = SQL_VARYING;
                    break;  // length 0: no byte check
            }
            out.push_back(c);
        }
    return out;
}

}  // namespace

// Table names are compared exactly, case included, unlike the column names in textSize. A new
// table needs a branch here and the same one in printTableTextSize, or its text columns exist
// while their sizes read 0.
std::vector<db::ColumnInfo> printTableColumns(const QString& table) {
    if (table == QLatin1String("kbmMemTable1")) return columns(kSlipHeader);
    if (table == QLatin1String("kbmMemTable2")) return columns(kSlipLines);
    if (table == QLatin1String("kbmMemTable3")) return columns(kTaxInvoice);
    if (table == QLatin1String("YoungSU_kbmMemTable1")) return columns(kReceiptOnly);
    if (table == QLatin1String("SaeGum_P_LIST_kbmMemTable1")) return columns(kBatchList);
    if (table == QLatin1String("SaeGum_kbmMemTable1")) return columns(kSummaryLines);
    if (table == QLatin1String("SaeGum_kbmMemTable2")) return columns(kSummaryTitle);
    return {};
}

// An unknown table gives 0 just as an unknown or numeric column does, so a caller that cuts text
// to the result has to take 0 as no declared length; cutting to it would empty the value.
int printTableTextSize(const QString& table, const QString& column) {
    if (table == QLatin1String("kbmMemTable1")) return textSize(kSlipHeader, column);
    if (table == QLatin1String("kbmMemTable2")) return textSize(kSlipLines, column);
    if (table == QLatin1String("kbmMemTable3")) return textSize(kTaxInvoice, column);
    if (table == QLatin1String("YoungSU_kbmMemTable1")) return textSize(kReceiptOnly, column);
    if (table == QLatin1String("SaeGum_P_LIST_kbmMemTable1")) return textSize(kBatchList, column);
    if (table == QLatin1String("SaeGum_kbmMemTable1")) return textSize(kSummaryLines, column);
    if (table == QLatin1String("SaeGum_kbmMemTable2")) return textSize(kSummaryTitle, column);
    return 0;
}

void installPrintTables(TDM1& dm) {
    // The tables exist by name with their columns and stay closed until a print
    // prepares them.
    for (const char* name :
         {"kbmMemTable1", "kbmMemTable2", "kbmMemTable3", "SaeGum_P_LIST_kbmMemTable1"}) {
        db::Dataset* t = dm.dataset(QString::fromLatin1(name));
        // A name the data module has no dataset for is passed over, and the remaining tables are
        // still set up.
        if (!t) continue;
        t->setRows(printTableColumns(QString::fromLatin1(name)), {});
        // Comes after setRows, so the table ends up closed whatever state setRows leaves it in.
        t->close();
    }
}

}  // namespace vimbo
