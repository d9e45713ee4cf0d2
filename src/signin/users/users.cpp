/*
 * Decides who may manage users, and adds and deletes users and changes passwords, reporting
 * refusals as message texts for the caller to show. Rights are read afresh from ID_PASS by the key
 * of the signed-in row. Adding goes through the ID_Pass_Query2 dataset, because its hooks supply
 * defaults and the key, while deleting works on the table directly. Key 1 is the fixed first user:
 * it is left out of the list, cannot be deleted, and can change its password only through
 * changePassword.
 */
#include "signin/users/users.h"

#include "core/db/dataset.h"
#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "signin/password.h"

namespace vimbo::signin::users {

namespace {

const QString kYes = QStringLiteral("Yes");

const QString kDuplicate = QStringLiteral(
    "[ 중복 ID/사용자명 입력불가 ] 기존에 있는 ID 및 사용자명이 있습니다.. 다른 이름의 ID및 "
    "사용자명을 입력하십시요.");
const QString kDuplicateCaption = QStringLiteral("중복 ID/사용자명 입력불가");

const QString kPasswordRule = QStringLiteral(
    "비밀번호는 숫자와 영문 대,소문자만 입력할수 있습니다.\r(한글및 특수기호는 입력불가)");

}  // namespace

bool isAdministrator(int idCount, const QString& idMem) {
    // The comparison ignores surrounding blanks but not case: "Yes " counts, "YES" does not.
    return idCount == 1 || idMem.trimmed() == kYes;
}

SignedInUser signedInUser(TDM1& dm) {
    SignedInUser user;
    db::Dataset* row = dm.dataset(QStringLiteral("ID_Pass_Query1"));
    db::Connection* conn = dm.pFIBDatabase1;
    // Each early return leaves valid false with key 0, so callers must test valid before using the
    // rest.
    if (!row || !row->isOpen() || row->isEmpty() || !conn || !conn->connected()) return user;
    const int idCount = row->integer(QStringLiteral("ID_COUNT"));
    const db::QueryResult r = conn->select(
        QStringLiteral("SELECT ID_COUNT, ID_MEM FROM ID_PASS WHERE ID_COUNT = ?"), {idCount});
    if (r.rows.empty()) return user;
    user.valid = true;
    user.idCount = idCount;
    user.idMem = r.value(0, QStringLiteral("ID_MEM")).toString();
    return user;
}

bool mayManageUsers(TDM1& dm) {
    const SignedInUser user = signedInUser(dm);
    // Narrower than isAdministrator: the right "Yes" in ID_MEM is not enough here.
    return user.valid && user.idCount == 1;
}

void openUserList(TDM1& dm) {
    db::Dataset& list = *dm.dataset(QStringLiteral("ID_Pass_Query2"));
    list.close();
    list.clearParams();
    list.setSelectSql(
        QStringLiteral("SELECT * FROM ID_PASS \nWhere ID_COUNT > 1\nOrder By ID_COUNT"));
    list.open();
}

AddResult addUser(TDM1& dm, const QString& id, const QString& name) {
    AddResult result;
    const QString newId = id.trimmed();
    const QString newName = name.trimmed();
    if (newId.isEmpty() || newName.isEmpty()) return result;

    db::Connection& conn = *dm.pFIBDatabase1;
    // Counts in the table rather than in the open list, since the list leaves out the first user,
    // whose ID and name are taken as well.
    const QVariant found =
        conn.scalar(QStringLiteral("SELECT COUNT(*) FROM ID_PASS WHERE (ID = ?) OR (ID_NAME = ?)"),
                    {newId, newName});
    if (found.toInt() > 0) {
        result.kind = AddResult::Kind::Duplicate;
        result.message = {kDuplicate, kDuplicateCaption};
        return result;
    }

    db::Dataset& list = *dm.dataset(QStringLiteral("ID_Pass_Query2"));
    if (!list.isOpen()) list.open();
    // Stands outside the try: if posting an earlier edit throws, the exception goes to the caller
    // and is not reported as Failed.
    if (list.editing()) list.post();
    try {
        list.append();  // defaults and the key (highest + 1) from the row hooks
        list.setValue(QStringLiteral("ID"), newId);
        list.setValue(QStringLiteral("ID_NAME"), newName);
        list.setValue(QStringLiteral("PASS"), QString());
        // Read while the new row is current. It may already be set when the post then fails, so
        // callers must go by kind, not by idCount.
        result.idCount = list.integer(QStringLiteral("ID_COUNT"));
        list.post();
    } catch (const std::exception& e) {
        // Another PC may have taken the key, or a text has no cp949 form or is too long.
        if (list.editing()) list.cancel();
        result.kind = AddResult::Kind::Failed;
        const auto* dbe = dynamic_cast<const db::DbError*>(&e);
        result.message = {QStringLiteral("사용자를 추가하지 못했습니다.\r") +
                              (dbe ? dbe->message() : ui::userText(e)),
                          QStringLiteral("ID 추가")};
        return result;
    }
    list.reopen();
    // The list is ordered by ID_COUNT and the new key is the highest, so the last row is the new
    // user.
    list.last();
    result.kind = AddResult::Kind::Added;
    return result;
}

bool deleteUser(db::Connection& conn, int idCount) {
    if (idCount == 1) return false;
    auto tr = conn.begin();
    // The user and the tokens go in one transaction, so neither is deleted without the other. The
    // result counts only the user row: an unknown key returns false.
    const int n =
        conn.execute(QStringLiteral("DELETE FROM ID_PASS WHERE ID_COUNT = ? AND ID_COUNT <> 1"),
                     {idCount}, tr.get());
    // The table first appears when a sign-in is saved, so it may not exist yet.
    if (conn.tableExists(QStringLiteral("LOGIN_TOKEN")))
        conn.execute(QStringLiteral("DELETE FROM LOGIN_TOKEN WHERE ID_COUNT = ?"), {idCount},
                     tr.get());
    tr->commit();
    return n > 0;
}

bool isAllowedPassword(const QString& password) {
    if (password.isEmpty()) return false;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        // Explicit ranges, because QChar's own digit and letter tests also accept other scripts,
        // such as Hangul or full-width digits. As blanks are refused too, the trim in
        // setUserPassword cannot alter an accepted password.
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (!ok) return false;
    }
    return true;
}

// The tests run from the typed texts to the database. checkUserPassword comes last because it may
// rewrite a clear password as a hash, so input refused earlier leaves the database untouched. The
// first failing test decides the message and the field that gets the focus.
ChangeResult changePassword(db::Connection& conn, int idCount, const QString& oldPassword,
                            const QString& newPassword, const QString& confirmation) {
    ChangeResult r;
    if (oldPassword.isEmpty()) {
        r.message = {QStringLiteral("기존비밀번호를 입력하십시요."),
                     QStringLiteral("기존비밀번호 입력요망")};
        r.focus = ChangeResult::Focus::Old;
        return r;
    }
    // An empty new password is let through here so that it gets its own message below instead of
    // the one about a mismatch.
    if (!newPassword.isEmpty() && newPassword != confirmation) {
        r.message = {QStringLiteral("신규비밀번호와 비밀번호확인과 일치하지 않습니다. 다시한번 "
                                    "신규비밀번호를 입력하십시요."),
                     QStringLiteral("다시 신규비밀번호 입력요망")};
        r.focus = ChangeResult::Focus::New;
        return r;
    }
    // An empty new password would lock the user out for good.
    if (newPassword.isEmpty()) {
        r.message = {QStringLiteral("신규비밀번호를 입력하십시요."),
                     QStringLiteral("신규비밀번호 입력요망")};
        r.focus = ChangeResult::Focus::New;
        return r;
    }
    // The fields swallow other keys, but a pasted text passes them.
    if (!isAllowedPassword(newPassword)) {
        r.message = {kPasswordRule, QStringLiteral("비밀번호 입력불가")};
        r.focus = ChangeResult::Focus::New;
        return r;
    }
    // Only Wrong is refused, so Matched and Maintenance both go on to the change.
    if (checkUserPassword(conn, idCount, oldPassword) == PasswordCheck::Wrong) {
        r.message = {QStringLiteral("기존의 비밀번호와 틀리므로 변경할수 없습니다."),
                     QStringLiteral("비밀번호 변경실패")};
        r.focus = ChangeResult::Focus::Old;
        return r;
    }
    setUserPassword(conn, idCount, newPassword);
    r.changed = true;
    r.message = {QStringLiteral("새로운 비밀번호로 변경 됐습니다."),
                 QStringLiteral("비밀번호 완료")};
    return r;
}

Refusal setPasswordByAdministrator(db::Connection& conn, int idCount, const QString& password) {
    if (!isAllowedPassword(password)) return {kPasswordRule, QStringLiteral("비밀번호 입력불가")};
    const QVariant exists =
        conn.scalar(QStringLiteral("SELECT COUNT(*) FROM ID_PASS WHERE ID_COUNT = ?"), {idCount});
    // The first user gets the same answer as a key that does not exist.
    if (idCount == 1 || exists.toInt() == 0)
        return {QStringLiteral("비밀번호를 지정할 사용자가 없습니다."), QStringLiteral("자료없음")};
    setUserPassword(conn, idCount, password);
    // An empty Refusal means success: refused() is false.
    return {};
}

}  // namespace vimbo::signin::users
