#pragma once
// What the program asks of the operating system, in the form this platform
// offers it: firewall registration, the Windows version, the PC's own address,
// a stable machine identity, the System.ini file and the desktop shell.
#include <QString>
#include <optional>

namespace vimbo::platform {

// Firewall registration of the program. There is no firewall of the old kind to
// talk to: both log what they would do and never fail.
void Firewall_Remove_App(const QString& ruleName, const QString& programPath);
void Firewall_Add_App(const QString& ruleName, const QString& programPath);

// The Windows version as "major.minor" read as a number, as the program would
// see it without a compatibility declaration. This platform reports 6.2, a
// supported version; tests may report another one.
double reportedWindowsVersion();
void setReportedWindowsVersion(int major, int minor);
// Versions above 6.2 are refused at start-up.
bool windowsVersionSupported(double version);

// The PC's own IPv4 address: the first active non-loopback address, else
// "127.0.0.1".
QString ownIPv4Address();

// Bytes that stay the same for this installation of the operating system
// (machine id, else the first hardware address, else the host name).
QByteArray machineIdentity();

// System.ini in the user's configuration folder (created on first write).
QString systemIniPath();

// Opens a web page with the desktop's browser; false when none could.
bool openUrl(const QString& url);
// Opens a file with the desktop's default program; false when none could.
bool openFile(const QString& path);

// Whether Num Lock is on; empty where this platform cannot tell (then the
// program shows no Num Lock hint). Tests may fix the answer, empty included.
std::optional<bool> numLockOn();
void setNumLockStateForTests(std::optional<bool> state);

}  // namespace vimbo::platform
