#pragma once
// Who may change or delete a row, and what the closing date keeps. The same
// rule guards slips, money-book rows, tax invoices and products; each passes
// the date column it is judged by (DATA_EDIT_DATE for slips, PANMAEDATE for tax
// invoices, JAEPUMDATE for products).
#include <QDate>
#include <QString>
#include <QVariant>

namespace vimbo {
struct Session;
}

namespace vimbo::rights {

// The row's LOGIN_NAME is the signed-in user's name and its date is the
// working date (the user saved it last, today), or the user is an
// administrator.
bool mayEdit(const QString& loginName, const QVariant& rowDate, const Session& s);
bool mayEdit(const QString& loginName, const QVariant& rowDate);  // the signed-in session

// A value of a date column as "YYYY-MM-DD"; empty when it holds none.
QString dateText(const QVariant& value);

// Whether the closing date keeps the row: unless the closing date's text sorts
// before the row date's text. A row dated on the closing date is closed; with
// no closing date nothing is.
bool closedBy(const QDate& closingDate, const QVariant& rowDate);

// The two customers stock corrections are posted against; they are never
// changed, and their slips are not opened from the customer window.
const QString& stockKeepingName();  // "<<재고관리>>"
const QString& consumablesName();   // "반입반출(소모성자재)"
bool isProtectedCustomer(const QString& name);

// Refusal texts and titles.
inline const QString kNoRightsTitle = QStringLiteral("자료접근 권한없음");
inline const QString kNoRights = QStringLiteral(
    "[ 자료접근 권한없음 ] 입력한 사용자만 자료접근이 가능하며 익일이 지난경우 수정,삭제는 "
    "불가능합니다...");
inline const QString kProtectedTitle = QStringLiteral("자료입력불가");
enum class SlipAction { Change, Delete };
// "[자료 마감]…" naming the closing date.
QString closedMessage(const QDate& closingDate, SlipAction action);

// Products are changed and deleted by an administrator only. Anyone else is
// refused with kNoRights when the row is not theirs of today, else with the
// products' own refusal naming the action; empty when allowed.
QString productChangeRefusal(bool administrator, const QString& loginName,
                             const QVariant& productDate, SlipAction action);

}  // namespace vimbo::rights
