#pragma once
// INI files as the users' PCs hold them: cp949 text, Korean section and key
// names, case-insensitive lookups, order kept. Every write that changes a
// value is saved at once.
#include <QString>
#include <QList>
#include <QStringList>
#include <utility>
#include <vector>

namespace vimbo {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key,
                       const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    bool readBool(const QString& section, const QString& key, bool def = false) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    // Several keys of one section, saved once.
    void writeStrings(const QString& section, const QList<std::pair<QString, QString>>& values);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Rereads the file (another window or program may have written it).
    void reload();

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* find(const QString& section) const;
    Section* find(const QString& section);
    // Whether the value is new.
    bool put(const QString& section, const QString& key, const QString& value);
    void save() const;

    QString path_;
    std::vector<Section> sections_;
};

}  // namespace vimbo
