/*
 * Decides whether the signed-in user may change or delete a row, whether a closing date locks it,
 * and builds the refusal texts. Both locking rules bring the row's date to text through dateText()
 * and compare it as text, so every date here has to be in year-month-day form.
 */
#include "core/editrights.h"

#include <QDateTime>

#include "core/session.h"

namespace vimbo::rights {

QString dateText(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    const int type = value.metaType().id();
    if (type == QMetaType::QDateTime) return value.toDateTime().date().toString(Qt::ISODate);
    if (type == QMetaType::QDate) return value.toDate().toString(Qt::ISODate);
    // Old rows may hold the date as text; its first ten characters are the date.
    return value.toString().trimmed().left(10);
}

// The login name has to match exactly, and an empty one never matches, even against an empty user
// name.
bool mayEdit(const QString& loginName, const QVariant& rowDate, const Session& s) {
    if (s.administrator) return true;
    return !loginName.isEmpty() && loginName == s.userName && dateText(rowDate) == s.workingDate;
}

bool mayEdit(const QString& loginName, const QVariant& rowDate) {
    return mayEdit(loginName, rowDate, session());
}

QString productChangeRefusal(bool administrator, const QString& loginName,
                             const QVariant& productDate, SlipAction action) {
    // An administrator alone gets the empty answer; for others the result only tells which refusal
    // to show.
    if (administrator) return {};
    if (!mayEdit(loginName.trimmed(), productDate)) return kNoRights;
    return QStringLiteral("[자료접근 권한없음]\r상품(제품)자료는 %1할수 없습니다..\r\r전산 "
                          "담당자에게 연락하시기 바랍니다.")
        .arg(action == SlipAction::Delete ? QStringLiteral("삭제") : QStringLiteral("수정"));
}

bool closedBy(const QDate& closingDate, const QVariant& rowDate) {
    if (!closingDate.isValid()) return false;
    // ISO dates sort as text in calendar order. A row without a date gives an empty text, which
    // sorts first, so it counts as closed.
    return !(closingDate.toString(Qt::ISODate) < dateText(rowDate));
}

const QString& stockKeepingName() {
    static const QString s = QStringLiteral("<<재고관리>>");
    return s;
}

const QString& consumablesName() {
    static const QString s = QStringLiteral("반입반출(소모성자재)");
    return s;
}

bool isProtectedCustomer(const QString& name) {
    return name == stockKeepingName() || name == consumablesName();
}

QString closedMessage(const QDate& closingDate, SlipAction action) {
    return QStringLiteral("[자료 마감]\r자료의 마감기준(") + closingDate.toString(Qt::ISODate) +
           (action == SlipAction::Change
                ? QStringLiteral(") 이전자료는 수정을 할수없습니다....")
                : QStringLiteral(") 이전자료는 삭제를(을) 할수없습니다....")) +
           QStringLiteral("\r(환경설정의 마감기준일은 수정해주시기 바랍니다.)");
}

}  // namespace vimbo::rights
