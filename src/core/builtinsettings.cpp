/*
 * Looks settings up in two layers: the PC's INI file first, with the value from the embedded
 * resource passed along as the fallback. The embedded values are parsed once, on first use, into a
 * table kept for the whole run.
 */
#include "core/builtinsettings.h"

#include <QFile>
#include <QHash>

#include "core/inifile.h"
#include "core/programfolder.h"

// Resources of a static library are registered by hand.
static void initBuiltinSettingResources() { Q_INIT_RESOURCE(core); }

namespace vimbo {

namespace {
const QHash<QString, QString>& defaults() {
    // The resource has to be registered before the open, or its path does not exist. A key in
    // neither layer yields an empty string.
    static const QHash<QString, QString> values = [] {
        initBuiltinSettingResources();
        QHash<QString, QString> v;
        QFile f(QStringLiteral(":/vimbo/default_settings.ini"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n')) {
                const QByteArray t = line.trimmed();
                const int eq = t.indexOf('=');
                // Section headings without "=" drop out here, as do lines with no key. Only the
                // first "=" splits, so "a=b=c" gives "a" the value "b=c".
                if (t.isEmpty() || t.startsWith(';') || eq <= 0) continue;
                v.insert(QString::fromUtf8(t.left(eq).trimmed()),
                         QString::fromUtf8(t.mid(eq + 1).trimmed()));
            }
        return v;
    }();
    return values;
}
}  // namespace

QString builtinSetting(const QString& key) {
    IniFile ini(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"));
    return ini.readString(QStringLiteral("DATABASE"), key, defaults().value(key));
}

QString builtinDefault(const QString& key) { return defaults().value(key); }

}  // namespace vimbo
