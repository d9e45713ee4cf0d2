/*
 * Holds the fixed table of quotation-family titles and answers two lookups into it, one by list
 * position and one by stored kind. Both hand out pointers into the same static table, so a result
 * stays valid for the rest of the run and the caller must not free it.
 */
#include "sales/slipfamily.h"

#include <array>

namespace vimbo::sales {

namespace {

const std::array<QuotationTitle, 8>& titles() {
    // Built once, on the first call. An entry's position has to equal its item number, because
    // quotationTitle indexes by position and doesn't compare the item field.
    static const std::array<QuotationTitle, 8> t = {{
        {0, QStringLiteral("제 목 :   견     적     서"), 9, QStringLiteral("견적서"),
         QStringLiteral("견적"), QStringLiteral("견    적    서"),
         QStringLiteral("아래와 같이 견적 합니다.")},
        {1, QStringLiteral("제 목 :   발     주     서"), 10, QStringLiteral("발주서"),
         QStringLiteral("발주"), QStringLiteral("발    주    서"),
         QStringLiteral("아래와 같이 발주 합니다.")},
        {2, QStringLiteral("제 목 :   청     구     서"), 11, QStringLiteral("청구서"),
         QStringLiteral("청구"), QStringLiteral("청    구    서"),
         QStringLiteral("아래와 같이 청구 합니다.")},
        {3, QStringLiteral("제 목 :   납     품     서"), 12, QStringLiteral("납품서"),
         QStringLiteral("납품"), QStringLiteral("납    품    서"),
         QStringLiteral("아래와 같이 납품 합니다.")},
        {4, QStringLiteral("제 목 :   지     시     서"), 13, QStringLiteral("지시서"),
         QStringLiteral("지시"), QStringLiteral("지    시    서"),
         QStringLiteral("아래와 같이 지시 합니다.")},
        {5, QStringLiteral("제 목 :   의     뢰     서"), 14, QStringLiteral("의뢰서"),
         QStringLiteral("의뢰"), QStringLiteral("의    뢰    서"),
         QStringLiteral("아래와 같이 의뢰 합니다.")},
        {6, QStringLiteral("제 목 :   내     역     서"), 15, QStringLiteral("내역서"),
         QStringLiteral("내역"), QStringLiteral("내    역    서"),
         QStringLiteral("아래와 같이 내역 합니다.")},
        {7, QStringLiteral("제 목 :   공     문     서"), 20000, kOfficialLetterText,
         QStringLiteral("공문"), QString(), QString()},
    }};
    return t;
}

}  // namespace

const QuotationTitle* quotationTitle(int item) {
    // The negative test must come before the size_t cast below, which would turn -1 into a huge
    // index.
    if (item < 0 || item >= int(titles().size())) return nullptr;
    return &titles()[size_t(item)];
}

const QuotationTitle* quotationTitleOfKind(int kind) {
    // Kinds have a gap between 15 and 20000, so they are searched, not indexed: 12 finds item 3,
    // 16 finds nothing.
    for (const QuotationTitle& t : titles())
        if (t.kind == kind) return &t;
    return nullptr;
}

}  // namespace vimbo::sales
