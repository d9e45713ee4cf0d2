#pragma once
// Source databases of the import tests: an empty dialect-1 database file in
// a temporary folder with the tables a test names, filled row by row.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

#include "core/dm1.h"
#include "core/db/fbconnection.h"

namespace vimbo::test {

using Cells = std::vector<std::pair<const char*, QVariant>>;

// One statement on a source made before, as the earlier program left it.
inline void changeSource(const QString& path, const QString& sql, const db::Params& params) {
    db::Connection s(QStringLiteral("source-edit"), 1);
    db::ConnectOptions o;
    o.database = path;
    o.password = TDM1::databasePassword();
    s.attach(o);
    s.execute(sql, params);
    s.detach();
}

class SourceDb {
  public:
    // Creates the file; ddl() adds each table.
    explicit SourceDb(const QString& path)
        : conn_(QStringLiteral("source-fixture"), 1), path_(path) {
        db::ConnectOptions o;
        o.database = path;
        o.password = TDM1::databasePassword();
        conn_.create(o);
    }
    ~SourceDb() { conn_.detach(); }
    void ddl(const QString& sql) { conn_.executeDdl(sql); }
    void insert(const char* table, const Cells& cells) {
        QStringList names, marks;
        db::Params params;
        for (const auto& [c, v] : cells) {
            names << QString::fromLatin1(c);
            marks << QStringLiteral("?");
            params << v;
        }
        conn_.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QString::fromLatin1(table), names.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", "))),
                      params);
    }
    void execute(const QString& sql, const db::Params& params = {}) { conn_.execute(sql, params); }
    // Closes the file so that the import may open it.
    void close() { conn_.detach(); }
    const QString& path() const { return path_; }
    db::Connection& conn() { return conn_; }

  private:
    db::Connection conn_;
    QString path_;
};

inline QVariant t(const char* s) { return QString::fromUtf8(s); }

}  // namespace vimbo::test
