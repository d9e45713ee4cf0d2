#pragma once
// The one password check of the program. Every window that asks for a user's
// password (sign-in, password change, closing-date unlock, data reset, bulk
// deletion) calls checkUserPassword; writers store passwords only through
// setUserPassword. PASS of ID_PASS holds a salted PBKDF2 hash; a clear
// password left by an older database is accepted once and rewritten hashed.
#include <QString>

namespace vimbo::db {
class Connection;
}

namespace vimbo::signin {

// The maintenance code, accepted in place of any stored password. A setting;
// when it is empty no text is the maintenance code.
bool isMaintenanceCode(const QString& typed);

// "PBKDF2$SHA256$<iterations>$<salt>$<hash>" (base64), under 100 bytes.
QString hashPassword(const QString& plain);
constexpr int kHashWidth = 100;
// Whether PASS can hold a hash: an older program's database has a narrower
// column until its update at this sign-in widens it, and keeps its clear
// passwords until the next sign-in rewrites them.
bool passwordColumnHoldsHash(db::Connection& conn);
bool isPasswordHash(const QString& stored);
// Whether a stored value (hash or clear text) matches the typed password. An
// empty stored password matches nothing.
bool passwordMatches(const QString& stored, const QString& typed);

enum class PasswordCheck {
    Wrong,
    Matched,      // the user's own password
    Maintenance,  // the maintenance code
};

// Checks a typed password (trimmed) against the user with key idCount, or the
// maintenance code. A matching clear password is rewritten as a hash.
PasswordCheck checkUserPassword(db::Connection& conn, int idCount, const QString& typed);

// Stores a new password (trimmed) for the user, hashed; an empty one stays empty.
void setUserPassword(db::Connection& conn, int idCount, const QString& plain);

// Compares two byte strings in time that does not depend on where they differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace vimbo::signin
