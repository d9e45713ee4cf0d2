#pragma once
// Direct mail: the partner search of the mailing window and the layouts of
// its labels, envelopes, postcards and pocket telephone list, built as report
// templates over Go_Query1 (recipients) and SYSUSER_Query1 (the sender).
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/report/reportmodel.h"

namespace vimbo::customers::dm {

struct SearchCriteria {
    QString category;  // empty: any
    QDate from, to;    // both valid, or no date criterion
    QString address;   // a part of PC_ADDR1
    QString name;      // a part of the name
    bool joinWithOr = false;
    bool byName = false;  // "이름순", else "입력순"
};

// The parts of Go_Query1's statement for TDM1::Open_Select.
struct SearchStatement {
    QString where;    // the criteria without "Where", or empty
    QString orderBy;  // the columns without "Order By"
    QHash<QString, QVariant> params;
};
SearchStatement searchStatement(const SearchCriteria& c);

// The output choices in the order the list offers them.
const QStringList& outputChoices();
// True for the two choices whose layout follows "레이져 프린터".
bool followsLaserBox(int choice);

// The report form (layout) a choice prints with.
enum class Form { PR, PR2, PR3, PR4, PR8, PR9 };
Form formOf(int choice, bool laser);

// The report of a choice: A4, millimetres, one detail band per partner of
// Go_Query1, moved and sized for the choice, margins from the offsets.
report::Report buildReport(int choice, bool laser, double offsetX, double offsetY);

}  // namespace vimbo::customers::dm
