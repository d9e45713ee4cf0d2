#pragma once
// Report images handed to the outside fax and messaging program "VU_VAD.exe" of
// the program folder. The program is started with an argument list, never
// through a shell.
#include <QString>
#include <QStringList>

namespace vimbo::report {

// The names (without folder) of the files matching mask ("Temp/*.jpg", relative
// to the program folder or absolute), folders left out, each followed by a line
// break; empty when nothing matches.
QString List_Files(const QString& mask);

// "<company>_=> <customer>_께_팩스를_보내드립니다" without any blank.
QString senderTitle(const QString& company, const QString& customer, bool fax);

// The arguments after the program: mode ("2" fax, "3" e-mail), destination
// without blanks, title, then one full path per image.
QStringList senderArguments(bool fax, const QString& destination, const QString& title,
                            const QStringList& imagePaths);

// Sends every JPEG in Temp/ (at most five). Shows the system's message and returns
// false when there is none or too many, or when the outside program cannot be
// started; true once it was started.
bool Send_Fax(const QString& faxNumber);
bool Send_Mail(const QString& address);

}  // namespace vimbo::report
