#pragma once
// Users and rights without their windows: who counts as an administrator,
// adding and deleting users, and password changes. Passwords go through the
// one verifier and writer of password.h; nothing here reads a stored password.
#include <QString>

namespace vimbo {
class TDM1;
}
namespace vimbo::db {
class Connection;
}

namespace vimbo::signin::users {

// The administrator class after sign-in: the first user (key 1), or a user
// given the administration right (ID_MEM "Yes").
bool isAdministrator(int idCount, const QString& idMem);

// The signed-in user as the database holds it now: ID_Pass_Query1 stays on
// that row after the sign-in; its key is re-read, the rest from ID_PASS.
struct SignedInUser {
    bool valid = false;
    int idCount = 0;
    QString idMem;
};
SignedInUser signedInUser(TDM1& dm);

// Users and rights are managed by the first user only (the menu item shows
// only to that user).
bool mayManageUsers(TDM1& dm);

// Opens the user list ID_Pass_Query2 on every user but the administrator
// (key 1), in key order.
void openUserList(TDM1& dm);

// A message with its caption; an empty text means success without one.
struct Refusal {
    QString text;
    QString caption;
    bool refused() const { return !text.isEmpty(); }
};

// Adds a user to the list ID_Pass_Query2 (its new-row defaults apply), key the
// highest + 1, no password. An ID or name already used by any user is refused.
struct AddResult {
    enum class Kind { Incomplete, Duplicate, Failed, Added };
    Kind kind = Kind::Incomplete;
    int idCount = 0;
    Refusal message;  // for Duplicate and Failed
};
AddResult addUser(TDM1& dm, const QString& id, const QString& name);

// Deletes a user (never the first one) and the user's saved sign-ins, so a
// later user who gets the same key does not inherit them.
bool deleteUser(db::Connection& conn, int idCount);

// A new password has at least one character and only digits and letters A-Z, a-z.
bool isAllowedPassword(const QString& password);

// The signed-in user's password change: the old password (or the maintenance
// code) is checked by the one verifier. Success carries the confirmation message.
struct ChangeResult {
    bool changed = false;
    Refusal message;
    enum class Focus { None, Old, New } focus = Focus::None;
};
ChangeResult changePassword(db::Connection& conn, int idCount, const QString& oldPassword,
                            const QString& newPassword, const QString& confirmation);

// The administrator sets another user's password; the administrator never
// sees the old one. Refused: the first user, an unknown user, a password
// that breaks the rule.
Refusal setPasswordByAdministrator(db::Connection& conn, int idCount, const QString& password);

}  // namespace vimbo::signin::users
