#pragma once
// Who is signed in and the working date, as the main window holds them. The
// sign-in fills it; every window and routine reads it instead of parsing captions.
#include <QString>

namespace vimbo {

struct Session {
    QString workingDate;  // "YYYY-MM-DD" from the server; "서버날짜" until a sign-in succeeded
    QString userName;     // the user's name (RzPanel16_Name), written into LOGIN_NAME stamps
    QString loginId;      // the login ID (NaeBu_ID_Label)
    bool administrator = false;
    QString rights[10];   // rights[1]..rights[9]: "Yes"/"No" (Label_CON_1..Label_CON_9)
    QString mode;         // "단일 제품", "네트웍 제품", "인터넷 제품", "서버 제품"
    QString companyId;    // hosted mode: the company ID signed in with, as the directory knows it

    bool right(int n) const { return n >= 1 && n <= 9 && rights[n] == QStringLiteral("Yes"); }
};

Session& session();

}  // namespace vimbo
