#pragma once
// Direct mail: the partner search of the mailing window and its output
// choices. The layouts are the print menu's mailing templates
// (customerprints.h: mailTemplateFor).
//
//   TGoGaek_DM_Form::RzBitBtn3Click -> searchStatement
//   TGoGaek_DM_Form::TGoGaek_DM_Form -> outputChoices
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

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

}  // namespace vimbo::customers::dm
