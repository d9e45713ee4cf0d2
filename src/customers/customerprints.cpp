/*
 * Maps menu tags and direct-mail choices to report templates, and prepares the list or the loaded
 * template for printing. One static table of items is the source of captions, files and sort keys;
 * menu printing looks it up by tag, while direct mail first turns its list position into a tag.
 * Sorting acts on the customer dataset in memory, and the layout change acts on the loaded report.
 */
#include "customers/customerprints.h"

#include "core/db/dataset.h"
#include "core/report/reportmodel.h"

namespace vimbo::customers::prints {

const std::vector<PrintItem>& printItems() {
    // Grouped lists order by the code names the edit window writes, then the name:
    // only imports fill the old code columns.
    auto by = [](const char* column) {
        // The name as second key keeps customers of the same group in name order.
        return QStringList{QString::fromLatin1(column), QStringLiteral("GOGAEKNAME")};
    };
    // Built once and constant afterwards, so pointers from printItem stay valid while the program
    // runs. Tags have gaps and are identifiers, not positions.
    static const std::vector<PrintItem> items = {
        {1,
         QStringLiteral("거래처(업체) 전체원장 리스트 [검색순]"),
         QStringLiteral("R_업체원장_1.fr3"),
         {}},
        {2, QStringLiteral("거래처(업체) 분류 리스트 [업체분류별]"),
         QStringLiteral("R_업체분류_1.fr3"), by("GOGUBUN_S")},
        {3, QStringLiteral("거래처(업체) 영업 리스트 [영업담당별]"),
         QStringLiteral("R_업체영업_1.fr3"), by("DAMDANGNAME_S")},
        {4, QStringLiteral("거래처(업체) 지역 리스트 [지역그룹별]"),
         QStringLiteral("R_업체지역_1.fr3"), by("GO_JIYEG_S")},
        {8,
         QStringLiteral("[D.M] 스티커/라벨지 14매 인쇄하기"),
         QStringLiteral("R_DM_라벨_14.fr3"),
         {}},
        {9,
         QStringLiteral("[D.M] 스티커/라벨지 16매 인쇄하기"),
         QStringLiteral("R_DM_라벨_16.fr3"),
         {}},
        {10,
         QStringLiteral("[D.M] 스티커/라벨지 21매 인쇄하기"),
         QStringLiteral("R_DM_라벨_21.fr3"),
         {}},
        {11,
         QStringLiteral("[D.M] 스티커/라벨지 14매 (보내는이)"),
         QStringLiteral("R_DM_라벨_14_A.fr3"),
         {}},
        {12,
         QStringLiteral("[D.M] 스티커/라벨지 16매 (보내는이)"),
         QStringLiteral("R_DM_라벨_16_A.fr3"),
         {}},
        {13,
         QStringLiteral("[D.M] 스티커/라벨지 21매 (보내는이)"),
         QStringLiteral("R_DM_라벨_21_A.fr3"),
         {}},
        {14,
         QStringLiteral("[D.M] 봉투 - 대 봉투 인쇄하기"),
         QStringLiteral("R_DM_봉투_대.fr3"),
         {}},
        {15,
         QStringLiteral("[D.M] 봉투 - 중 봉투 인쇄하기"),
         QStringLiteral("R_DM_봉투_중.fr3"),
         {}},
        {16,
         QStringLiteral("[D.M] 봉투 - 소 봉투 인쇄하기"),
         QStringLiteral("R_DM_봉투_소.fr3"),
         {}},
        {17, QStringLiteral("[D.M] 우편엽서"), QStringLiteral("R_DM_우편엽서.fr3"), {}},
        {18,
         QStringLiteral("[D.M] 일반봉투(A4 가로)"),
         QStringLiteral("R_DM_일반봉투_A4_가로.fr3"),
         {}},
        {19,
         QStringLiteral("[D.M] 일반봉투(A4 세로)"),
         QStringLiteral("R_DM_일반봉투_A4_세로.fr3"),
         {}},
        {21, QStringLiteral("[D.M] 포켓 전화번호"), QStringLiteral("R_DM_포켓_전화번호.fr3"), {}},
        {31,
         QStringLiteral("[D.M] 편지봉투-(잉크젯용)"),
         QStringLiteral("V_DM_편지봉투_잉크젯.fr3"),
         {}},
        {32,
         QStringLiteral("[D.M] 편지봉투-(레이져용)"),
         QStringLiteral("V_DM_편지봉투_레이져.fr3"),
         {}},
    };
    return items;
}

const PrintItem* printItem(int tag) {
    for (const PrintItem& i : printItems())
        if (i.tag == tag) return &i;
    return nullptr;
}

void sortForPrint(db::Dataset& customers, int tag) {
    const PrintItem* item = printItem(tag);
    // Does nothing for an unknown tag, an item without sort keys or a closed dataset.
    if (item && !item->sortKeys.isEmpty() && customers.isOpen())
        customers.sortLocally(item->sortKeys);
}

QString mailTemplateFor(int dmChoice, bool laser) {
    // Indexed by dmChoice, so its order must follow the window's list. Choice 0 gives tag 11 and
    // choice 3 gives tag 8; choices 6 and 10 share tag 14.
    static const int tags[] = {11, 12, 13, 8, 9, 10, 14, 15, 16, 17, 14, 18, 19, 31, 21};
    // A choice outside the table, such as -1 for no selection, gives an empty file name.
    if (dmChoice < 0 || dmChoice >= int(std::size(tags))) return {};
    int tag = tags[dmChoice];
    // For example, choice 13 normally gives tag 31, and 32 with the laser box set.
    if ((dmChoice == 9 || dmChoice == 13) && laser) tag = 32;
    // The result is not tested, so every tag in the table above, and 32, must remain in
    // printItems.
    return printItem(tag)->file;
}

bool mailUsesBusinessAddress(int dmChoice) {
    // These are the same list positions as in mailTemplateFor, not tags, so reordering the list
    // means changing both functions.
    return dmChoice == 9 || dmChoice == 11 || dmChoice == 13;
}

void adjustMailLayout(report::Report& report, double offsetX, double offsetY,
                      bool businessAddress) {
    for (report::PageDesign& page : report.pages) {
        // The offsets replace the template's margins rather than adding to them, so adjusting the
        // same report twice does not shift it further.
        page.leftMargin = offsetX;
        page.topMargin = offsetY;
        if (!businessAddress) continue;
        for (report::Band& band : page.bands)
            for (report::ReportObject& o : band.objects) {
                // The quotes belong to the pattern, so only a complete quoted field name is
                // changed, and a second pass finds nothing left to replace.
                o.text.replace(QStringLiteral("\"PC_POST\""), QStringLiteral("\"POST\""));
                o.text.replace(QStringLiteral("\"PC_ADDR1\""), QStringLiteral("\"ADDR1\""));
                o.text.replace(QStringLiteral("\"PC_ADDR2\""), QStringLiteral("\"ADDR2\""));
            }
    }
}

}  // namespace vimbo::customers::prints
