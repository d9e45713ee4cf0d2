/*
 * Answers questions about the host through Qt, falling back to a second or third source where the
 * first may give nothing. The calls do not depend on each other. The reported version and the Num
 * Lock override are the state kept between calls: each is a function-local static handed out by
 * reference, so a setter assigns straight into what its getter reads. Neither has a lock, so set
 * them before other threads read them.
 */
#include "platform/platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

namespace vimbo::platform {

Q_LOGGING_CATEGORY(lcPlatform, "vimbo.platform")

void Firewall_Remove_App(const QString& ruleName, const QString& programPath) {
    qCInfo(lcPlatform) << "firewall: remove rule" << ruleName << "for" << programPath
                       << "(nothing to do here)";
}

void Firewall_Add_App(const QString& ruleName, const QString& programPath) {
    qCInfo(lcPlatform) << "firewall: allow" << programPath << "as" << ruleName
                       << "(nothing to do here)";
}

namespace {
double& reportedVersion() {
    static double v = 6.2;
    return v;
}
}  // namespace

double reportedWindowsVersion() { return reportedVersion(); }

void setReportedWindowsVersion(int major, int minor) {
    // Joined as text and then parsed: 6 and 3 become 6.3, which windowsVersionSupported refuses.
    reportedVersion() = QStringLiteral("%1.%2").arg(major).arg(minor).toDouble();
}

// The margin keeps a 6.2 that carries a tiny rounding error on the supported side.
bool windowsVersionSupported(double version) { return version <= 6.2 + 1e-9; }

QString ownIPv4Address() {
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : iface.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback())
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

QByteArray machineIdentity() {
    QByteArray id = QSysInfo::machineUniqueId();
    // The order of the sources is part of the identity: putting another one first would give the
    // same PC different bytes.
    if (!id.isEmpty()) return id;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.flags() & QNetworkInterface::IsLoopBack) continue;
        const QString mac = iface.hardwareAddress();
        if (!mac.isEmpty() && mac != QStringLiteral("00:00:00:00:00:00")) return mac.toLatin1();
    }
    return QHostInfo::localHostName().toUtf8();
}

QString systemIniPath() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = base + QStringLiteral("/Vimbo");
    // Makes the folder but not the file, so a caller may get a path where nothing exists yet.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/System.ini");
}

bool openUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

bool openFile(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {
// The outer optional says whether an answer was fixed, the inner one is that answer. Assigning an
// empty state still fills the outer one, so numLockOn then returns empty without looking at the
// LEDs.
std::optional<std::optional<bool>>& numLockOverride() {
    static std::optional<std::optional<bool>> state;
    return state;
}
}  // namespace

std::optional<bool> numLockOn() {
    if (numLockOverride()) return *numLockOverride();
    // The kernel's keyboard indicators; a desktop keeps them in step with its
    // own Num Lock state. No keyboard LED: no answer.
    const QDir leds(QStringLiteral("/sys/class/leds"));
    for (const QString& name : leds.entryList({QStringLiteral("*::numlock")}, QDir::Dirs)) {
        QFile f(leds.filePath(name + QStringLiteral("/brightness")));
        // The first indicator that can be read decides; one that cannot be opened is passed over.
        if (f.open(QIODevice::ReadOnly)) return f.readAll().trimmed().toInt() != 0;
    }
    return std::nullopt;
}

void setNumLockStateForTests(std::optional<bool> state) { numLockOverride() = state; }

}  // namespace vimbo::platform
