#pragma once
// The sign-in without its window: connects the business database of the
// deployment mode, checks the user and returns what the main window shows.
// It fails closed: any error after the connection refuses the sign-in, and a
// refused sign-in leaves the database detached.
#include <QString>

#include "core/messages.h"

namespace vimbo {
class TDM1;
class IniFile;
}  // namespace vimbo

namespace vimbo::signin {

enum class Mode { Single, Network, Internet, Hosted };

// "단일", "네트웍", "인터넷", "서버"; any other word is the single-PC mode.
Mode modeFromWord(const QString& word);
QString modeWord(Mode mode);
// "단일 제품", "네트웍 제품", "인터넷 제품", "서버 제품"
QString modeCaption(Mode mode);

// The network mode accepts only addresses that begin like the private ranges:
// the first three characters are "169", "192", "172" or "10.".
bool isPrivateNetworkAddress(const QString& address);

// The business database for a mode. A server address that is empty or this
// PC's own address means this PC is the server: the file is then reached
// through the server on the loopback address, since the server holds it.
QString businessDatabase(Mode mode, const QString& serverAddress, const QString& ownAddress,
                         const QString& programFolder);

struct LoginRequest {
    Mode mode = Mode::Single;
    QString userId;         // the mode page's user-ID field
    QString password;       // the password field as typed
    QString serverAddress;  // network or internet address
    QString ownAddress;     // this PC's address
    QString companyId;      // hosted mode
    QString
        savedToken;  // the saved login read at start-up; the password field holds it when unchanged
};

struct LoginOutcome {
    enum class Result { SignedIn, Refused, EndProgram };
    Result result = Result::Refused;

    // The refusal's message, caption and icon.
    QString message;
    QString caption;
    ui::Icon icon = ui::Icon::Information;
    bool focusPassword = false;
    bool openAddressDialog = false;  // network address outside the private ranges
    bool openCompanyDialog = false;  // hosted mode without a company ID

    // After a sign-in.
    bool maintenance = false;  // the maintenance code was typed
    int idCount = 0;
    QString workingDate;  // "YYYY-MM-DD" from the server
    QString modeCaption;
    bool administrator = false;
    QString userName;
    QString loginId;
    QString rights[10];          // 1..9
    bool showUsersMenu = false;  // N67
    bool showResetMenu = false;  // N96
    QString hostedCompanyName;   // SV_SangHo
    QString hostedCompanyId;     // the company ID the directory knows
};

// Steps of the login button after the empty-password check. Writes the mode's
// INI keys into config after a successful connection; leaves ID_Pass_Query1 on
// the user's row and SYSUSER_Query1 open.
LoginOutcome signIn(TDM1& dm, IniFile& config, const QString& programFolder,
                    const LoginRequest& request);

// After the login window closed: keeps (or forgets) the saved login of the
// signed-in user on this PC. Returns the value for System.ini, or a null
// string when System.ini must stay as it is (maintenance code).
QString updateSavedLogin(TDM1& dm, const LoginOutcome& outcome, bool savePassword);

}  // namespace vimbo::signin
