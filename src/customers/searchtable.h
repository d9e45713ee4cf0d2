#pragma once
// The conditions the customer searches test on the narrow search table
// GOGAEK_SEARCH S (kept by GOGAEK's triggers), and the reading of the
// customers' own rows of what they find.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>

namespace vimbo::db {
class Dataset;
}

namespace vimbo::customers {

// Columns besides the name that are searched too; the name always is.
struct SearchColumns {
    bool code = true, remarks = true, representative = true, tel = true, fax = true, mobile = true,
         memo = false;
};

// Conditions on S and their parameters by upper-cased name (as
// db::parseNamedParams gives them).
struct SearchWhere {
    QString sql;
    QVariantMap params;
};

// One more column of S tested with its own parameter, when on.
struct SearchAlternative {
    bool on;
    const char* column;
    const char* param;
};

// "( first OR (S.column like :param) ... )": each alternative that is on
// gets pattern. Patterns are cast wider than any column, so that a long text
// cannot overflow a narrow column's parameter.
SearchWhere anyOf(const SearchWhere& first, std::initializer_list<SearchAlternative> alts,
                  const QString& pattern);

// The name like namePattern ignoring letter case (UPPER folds the bytes of
// extended Hangul syllables too, the same on both sides), or a column of c
// like pattern.
SearchWhere nameOrColumns(const QVariant& namePattern, const QString& pattern,
                          const SearchColumns& c);

// A name condition on S with the pattern cast as anyOf casts it.
QString likeParam(const char* column, const char* param);

// Reopens customers with the rows of the customers that meet where (G.*,
// GOGAEK's columns in its order, so posts and refreshes work on GOGAEK), by
// name and then key; limit25: at most 25. Returns the row count.
int openFoundCustomers(db::Dataset& customers, const SearchWhere& where, bool limit25);

}  // namespace vimbo::customers
