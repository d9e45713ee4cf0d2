#pragma once
// Settings whose defaults come with the program (default_settings.ini in the
// core resources); VOSK_CONFIG.INI [DATABASE] overrides each on a PC. Values
// that earlier releases carried inside the program live here.
#include <QString>

namespace vimbo {

QString builtinSetting(const QString& key);
// The value the program ships with, whatever a settings file says.
QString builtinDefault(const QString& key);

}  // namespace vimbo
