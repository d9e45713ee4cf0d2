/*
 * Holds an INI file in memory as an ordered list of sections with ordered entries, and writes the
 * whole list back when it changes. The constructor and reload() parse the file into sections_; the
 * read methods search that list and never go to the disk, so a change made by another program
 * shows only after reload(). The write methods pass through put(), which changes memory only, and
 * then save(), which builds the full text again from sections_.
 */
#include "core/inifile.h"

#include <QFile>
#include <QSaveFile>

#include "core/db/codec.h"

namespace vimbo {

IniFile::IniFile(QString path) : path_(std::move(path)) { reload(); }

void IniFile::reload() {
    sections_.clear();
    QFile f(path_);
    // A file that is missing or cannot be opened leaves the list empty, and reads then return
    // their defaults.
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString text = codec::fromCp949(f.readAll());
    Section* current = nullptr;
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(';')) continue;
        if (t.startsWith('[') && t.endsWith(']')) {
            QString name = t.mid(1, t.size() - 2);
            // A header met a second time, in any letter case, continues the first section: [A]
            // with x=1 and later [a] with y=2 give one section holding both keys.
            current = find(name);
            if (!current) {
                sections_.push_back({name, {}});
                // push_back may move the stored sections, so the pointer is taken again after it.
                current = &sections_.back();
            }
            continue;
        }
        if (!current) continue;
        int eq = line.indexOf('=');
        if (eq < 0) continue;
        // The first '=' splits the line. The key is trimmed but the value keeps its spaces: "Name
        // = a=b" gives the key "Name" and the value " a=b".
        QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1);
        bool replaced = false;
        // A repeated key keeps its first position and takes the last value, so keys stay unique
        // within a section.
        for (Entry& e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
            }
        if (!replaced) current->entries.push_back({key, value});
    }
}

const IniFile::Section* IniFile::find(const QString& section) const {
    for (const Section& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

IniFile::Section* IniFile::find(const QString& section) {
    // The object itself is not const here, which makes the cast legal. The pointer holds only
    // until sections_ is changed.
    return const_cast<Section*>(std::as_const(*this).find(section));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return e.value;
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    // A leading '$' marks hexadecimal, so "$1F" gives 31. Missing, empty, malformed or overflowing
    // text leaves ok false and gives def.
    QString v = readString(section, key).trimmed();
    int n = v.startsWith('$') ? v.mid(1).toInt(&ok, 16) : v.toInt(&ok);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Only an absent or empty value gives def. A number is true unless it is 0, and text is true
    // only when it is "true", so "yes" gives false even with def true.
    QString v = readString(section, key).trimmed();
    if (v.isEmpty()) return def;
    bool ok = false;
    int n = v.toInt(&ok);
    if (ok) return n != 0;
    return v.compare("true", Qt::CaseInsensitive) == 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString& section,
                           const QList<std::pair<QString, QString>>& values) {
    // Refuse text without a cp949 form before anything changes.
    for (const auto& [key, value] : values) {
        // The converted bytes are dropped, as save() converts the whole text itself. An exception
        // from here leaves sections_ as it was.
        codec::toCp949(key, key);
        codec::toCp949(value, key);
    }
    bool changed = false;
    // The |= evaluates put() for each pair, even once changed is true, so all pairs are stored
    // before the one save.
    for (const auto& [key, value] : values) changed |= put(section, key, value);
    // Windows store their layout on every close: a write of the values the file
    // holds already rewrites (and syncs) nothing.
    if (changed || !QFile::exists(path_)) save();
}

bool IniFile::put(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            // Keys match in any letter case, but values are compared exactly, so a change of case
            // alone counts as a change. The key keeps the spelling it already has.
            if (e.value == value) return false;
            e.value = value;
            return true;
        }
    s->entries.push_back({key, value});
    return true;
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const { return find(section) != nullptr; }

bool IniFile::valueExists(const QString& section, const QString& key) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : sections_) out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries) out << e.key;
    return out;
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    if (Section* s = find(section)) {
        std::erase_if(s->entries,
                      [&](const Entry& e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
        // Saves whenever the section exists, even if the key was not in it; an unknown section
        // writes nothing.
        save();
    }
}

void IniFile::eraseSection(const QString& section) {
    std::erase_if(sections_, [&](const Section& s) {
        return s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
    save();
}

void IniFile::save() const {
    QString text;
    for (const Section& s : sections_) {
        text += '[' + s.name + "]\r\n";
        for (const Entry& e : s.entries) text += e.key + '=' + e.value + "\r\n";
        text += "\r\n";
    }
    // QSaveFile writes to a temporary file and commit() puts it in place of path_, so a write that
    // breaks off leaves the old file whole.
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(codec::toCp949(text));
    f.commit();
}

}  // namespace vimbo
