#pragma once
// The product search dialog's statement: several criteria joined by AND, the
// typed texts bound as parameters, Latin letters folded in SQL on both sides.
#include <QString>

#include "products/productbrowse.h"
#include "products/productpicks.h"

namespace vimbo::products::search {

struct Criteria {
    QString category;   // 품목분류, exact
    QString codeFrom;   // 검색코드 from .. to, inclusive, both or neither
    QString codeTo;
    QString name;       // 제 품 명, part
    QString spec;       // 규   격 (the size), part
    QString partNo;     // 색   상 (자재번호), whole
    QString location;   // 보관위치, exact
    QString supplier;   // 주구입처, exact
    QString memo;       // 메모사항, part
    bool stockOnly = false;     // 재고가 있는 제품만 검색
    bool shortageOnly = false;  // 안전재고에서 부족재고만 검색
    bool withStopped = true;    // 거래중지 제품도 모두보기
};

// Why a search cannot run, in the dialog's order of checks.
enum class Refusal { None, NoCriteria, HalfCodeRange };
Refusal check(const Criteria& c);

ProductQuery query(const Criteria& c, browse::Order order);

}  // namespace vimbo::products::search
