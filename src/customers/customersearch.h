#pragma once
// Customer searches that rewrite the shared customer dataset Go_Query1: the
// similar-name search of the pickers and the multi-criteria search. Every typed
// value travels as a parameter; patterns keep their "%" wildcards.
//
//   TGoGaek_Dong_Form::RzBitBtn4Click -> customerSearchDuplicates, seesAdministratorOnlyCustomers,
//                                        similarNameSearch, similarNameText
//   TGo_Search_Form::RzBitBtn1Click -> multiCriteriaSearch
#include <QDate>
#include <QString>

namespace vimbo::db {
class Dataset;
}

namespace vimbo::customers {

// Which columns besides the name the similar-name search also matches
// (VOSK_CONFIG.INI [고객업체검색어정보]).
struct SimilarNameColumns {
    bool name = true;  // 고객업체: kept for the check box, no effect on the query
    bool code = true;
    bool tel1 = true;
    bool mobile = true;
    bool remarks = true;
    bool representative = true;
    bool fax = true;
    bool memo = false;
    static SimilarNameColumns fromConfig();
};

// The multi-word form of the similar-name search ([업체] 검색중복 non-empty).
// Read from VOSK_CONFIG.INI at first use and kept while the program runs; the
// settings window changes it at once through the setter.
bool customerSearchDuplicates();
void setCustomerSearchDuplicates(bool on);

// The part of a typed text the similar-name search uses: trimmed, at most 18
// bytes of cp949, never half a Hangul syllable.
QString similarNameText(const QString& typed);
constexpr int kSimilarNameBytes = 18;

// Whether the signed-in user sees customers kept for the administrator
// (GG_SHARE_N = 0): an administrator signed in as user 1.
bool seesAdministratorOnlyCustomers();

// Reopens customers (GOGAEK's rows, G.*) with the matching rows ordered by
// name, then key; returns their number. text is used as given (cut it first).
int similarNameSearch(db::Dataset& customers, const QString& text,
                      const SimilarNameColumns& columns, bool multiWord, bool seeAdministratorOnly);

// Criteria of the multi-criteria search; empty texts and null dates are absent.
struct SearchCriteria {
    QString name;
    QString codeFrom, codeTo;
    QDate dateFrom, dateTo;
    QString category, salesperson, priceLevel, region;
    bool receivable = false;  // 미수금이 있는 업체만
    bool payable = false;     // 미지급금이 있는 업체만
    QString memo;
};

// Reopens customers with the present criteria joined by AND. Returns -1 and
// leaves the dataset alone when no criterion is present, else the row count.
int multiCriteriaSearch(db::Dataset& customers, const SearchCriteria& criteria);

}  // namespace vimbo::customers
