#pragma once
// The machine code that binds a user to one PC, and "save password" without a
// stored password: a successful sign-in with the box ticked leaves a random
// token in System.ini [Login] and only the token's hash in the database,
// keyed by user and machine code, so a copied System.ini is useless elsewhere.
#include <QString>

namespace vimbo::db {
class Connection;
}

namespace vimbo::signin {

// 12 upper-case hexadecimal digits, stable for this PC.
QString Get_PC_Code();
// Tests pretend to be another PC; an empty code restores the real one.
void setPcCodeOverride(const QString& code);

// A fresh token for the user on this PC, replacing the one before; its hash is
// stored. Returns the token to keep in System.ini.
QString issueSavedLogin(db::Connection& conn, int idCount, const QString& pcCode);
// Whether the token is the one issued to the user on this PC.
bool checkSavedLogin(db::Connection& conn, int idCount, const QString& pcCode,
                     const QString& token);
// Forgets the user's token on this PC.
void clearSavedLogin(db::Connection& conn, int idCount, const QString& pcCode);

// The table of token hashes, created when missing.
void ensureSavedLoginTable(db::Connection& conn);

}  // namespace vimbo::signin
