#pragma once
// The hosted mode's company directory, without windows. It is a dialect 3
// database named by the setting HOSTED_DIRECTORY holding one table:
//
//   SV_COMPANY  SANGHO        the company ID a user signs in with (key, with PRODUCT)
//               PRODUCT       the product kind, "V_22" for this program
//               DB_PATH       the company's own database (host[/port]:path)
//               TRADE_NAME    the trade name shown as the company ("*회사상호명")
//               ADMIN_NAME    the administrator's name ("관리자성명")
//               BUSINESS_NO   business or resident number ("사업자No/주민No")
//               EMERGENCY_TEL emergency contact ("긴급연락처")
//
// The last four columns are the company's registration; a directory without
// them gains them when its administrator first opens the registration. The
// company's users are the ID_PASS table of its own database, the list the
// hosted sign-in checks.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/fbconnection.h"

namespace vimbo::signin::directory {

inline constexpr const char* kProduct = "V_22";

// Byte widths of the registration columns (cp949).
inline constexpr int kTradeNameBytes = 100;
inline constexpr int kAdminNameBytes = 40;  // also ID_NAME of the administrator
inline constexpr int kBusinessNoBytes = 30;
inline constexpr int kEmergencyTelBytes = 40;

// " 자료서버에 접근할수 없습니다..다시한번 확인해보세요... "
extern const QString kUnreachable;

// Where the directory is and its password, from the settings.
db::ConnectOptions connectOptions();

// Attaches dir to the directory unless it is attached and answers; a link
// that broke is attached again once. False when the directory cannot be reached.
bool reach(db::Connection& dir) noexcept;

// What the sign-in needs of a company: the trade name to show (the registered
// one, or the company ID while none is registered) and its database.
struct Company {
    QString tradeName;
    QString databasePath;
};
std::optional<Company> lookup(db::Connection& dir, const QString& companyId);

// Adds the registration columns that are missing; never drops anything.
void ensureSchema(db::Connection& dir);

struct Registration {
    QString tradeName;
    QString adminName;
    QString businessNo;
    QString emergencyTel;
    bool operator==(const Registration&) const = default;
};

// The company's registration, after ensureSchema; nothing when the company
// is not in the directory.
std::optional<Registration> readRegistration(db::Connection& dir, const QString& companyId);

// Stores the registration and gives the company's administrator (ID_PASS
// key 1 of its own database) the administrator name, so the sign-in shows
// the same name (an empty one leaves that user's name). Texts are trimmed; an overlong text or one
// without a cp949 form is refused before anything is written. False when the company is no longer
// in the directory (nothing written).
bool saveRegistration(db::Connection& dir, db::Connection& company, const QString& companyId,
                      const Registration& registration);

// The company's administrator (ID_PASS key 1 of its own database): sign-in
// ID and name, both empty when there is none.
struct Administrator {
    QString id;
    QString name;
};
Administrator administrator(db::Connection& company);

// The index of the second name of the first pair of equal neighbours
// (trimmed), or -1. Equal names that are not neighbours pass.
int firstEqualNeighbour(const QStringList& names);

}  // namespace vimbo::signin::directory
