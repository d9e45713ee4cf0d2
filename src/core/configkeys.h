#pragma once
// Keys of VOSK_CONFIG.INI [프로그램정보] that carry the program folder in their
// names, so several installations on one PC keep separate values.
#include <QString>

namespace vimbo::configkeys {

inline const QString kSection = QStringLiteral("프로그램정보");

inline QString networkAddress(const QString& folder) {
    return QStringLiteral("네트웍_IP") + folder;
}
inline QString networkUserId(const QString& folder) { return QStringLiteral("네트웍_ID") + folder; }
inline QString internetAddress(const QString& folder) {
    return QStringLiteral("인터넷_IP") + folder;
}
inline QString internetUserId(const QString& folder) {
    return QStringLiteral("인터넷_ID") + folder;
}
// The hosted mode's keys: the folder, "_" and the key word.
QString hostedUserId(const QString& folder);
QString hostedCompanyId(const QString& folder);

// The System.ini [Login] key of the saved login.
inline const QString kLoginSection = QStringLiteral("Login");
QString savedLoginKey(const QString& folder);

}  // namespace vimbo::configkeys
