#pragma once
// The searches of the two slip line lists: every line of a period across
// slips ("전체 세부자료 보기") and one product's lines ("전표 세부 거래내역").
// Both read PANMAE only; nothing is written.
//
//   TPanMae_SaeBuList_Form::RzBitBtn50Click   -> lineListSelect (AllLines)
//   TPanMae_SaeBuList_2_Form::RzBitBtn50Click -> lineListSelect (ProductLines)
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

namespace vimbo::ledgers {

enum class LineList { AllLines, ProductLines };

// What the search field of the first window searches.
enum class LineText { NameOrSpec, MaterialOrRemark, ProductCode };

struct LineListFilter {
    QDate from, to;        // both days included
    int customerKey = -1;  // below 0: all customers
    QString kind;          // a line kind ("매출", ...); empty: every kind
    // First window: a text searched anywhere in the chosen fields (trimmed).
    QString text;
    LineText textField = LineText::NameOrSpec;
    // Second window: the product's name and size (size empty: every size);
    // exactName compares the whole name, else a part of it is enough.
    QString name, spec;
    bool exactName = false;
};

struct LineListSelect {
    QString sql;  // :NAME parameters
    QHash<QString, QVariant> params;
};

LineListSelect lineListSelect(LineList list, const LineListFilter& f);

// The line kinds of the kind filter after its first entry ("전체보기" or "전체").
QStringList lineKinds();

// "전월" and "당월" from the working date.
struct Period {
    QDate from, to;
};
Period previousMonth(const QDate& workingDate);
Period currentMonth(const QDate& workingDate);

}  // namespace vimbo::ledgers
