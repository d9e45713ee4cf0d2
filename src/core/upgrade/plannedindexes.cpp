// The indexes the statements' plans name, kept in place at every sign-in.
#include <QHash>

#include "core/schema/schema.h"
#include "core/upgrade/steps.h"

namespace vimbo::upgrade::detail {

namespace {

// What makes a planned index that is missing: as a fresh database has it;
// a table's primary key as the constraint, or as a plain index of that name
// when the table's key has a name of its own. Empty when its table or
// columns are missing.
QString makeStatement(db::Connection& c, const QString& name) {
    for (const schema::Index& i : schema::indexes()) {
        if (name != QLatin1String(i.name)) continue;
        const QString table = QLatin1String(i.table);
        if (!hasTable(c, table)) return {};
        for (const QString& col : QString::fromLatin1(i.columns).split(QLatin1Char(',')))
            if (!hasColumn(c, table, col.trimmed())) return {};
        return QString::fromStdString(schema::createIndexSql(i));
    }
    for (const schema::Table& t : schema::allTables()) {
        const QString table = QLatin1String(t.name);
        if (!*t.primaryKey || name != QStringLiteral("PK_") + table) continue;
        if (!hasTable(c, table)) return {};
        return hasPrimaryKey(c, table)
                   ? QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(name, table, QLatin1String(t.primaryKey))
                   : QStringLiteral("ALTER TABLE %2 ADD CONSTRAINT %1 PRIMARY KEY (%3)")
                         .arg(name, table, QLatin1String(t.primaryKey));
    }
    return {};
}

}  // namespace

void ensurePlannedIndexes(Runner& r) {
    db::Connection& c = r.conn();
    QStringList names, marks;
    for (const char* n : schema::plannedIndexes()) {
        names << QLatin1String(n);
        marks << QStringLiteral("?");
    }
    QHash<QString, bool> active;
    for (const db::Row& row :
         c.select(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME), COALESCE(RDB$INDEX_INACTIVE, 0) "
                                 "FROM RDB$INDICES WHERE RDB$INDEX_NAME IN (%1)")
                      .arg(marks.join(QStringLiteral(", "))),
                  db::Params(names.begin(), names.end()))
             .rows)
        active.insert(row[0].toString(), row[1].toInt() == 0);
    QStringList statements;
    for (const QString& name : names) {
        const auto found = active.constFind(name);
        if (found == active.constEnd()) {
            if (const QString make = makeStatement(c, name); !make.isEmpty()) statements << make;
        } else if (!*found) {
            // Made active again, the index is built anew from the rows.
            statements << QStringLiteral("ALTER INDEX %1 ACTIVE").arg(name);
        }
    }
    if (statements.isEmpty()) return;
    r.progress(ProgressEvent::Kind::WaitShow, QStringLiteral("잠시만 기다려주세요."));
    for (const QString& sql : statements) {
        try {
            c.executeDdl(sql);
        } catch (const db::LostConnectionError&) {
            throw;
        } catch (const db::DbError& e) {
            // A key over duplicate rows a restore let in cannot be made: the
            // statements that name it fail with their own message, and the
            // sign-in goes on.
            qWarning("planned index not made: %s: %s", qUtf8Printable(sql),
                     qUtf8Printable(e.engineText()));
        }
    }
    // Statements prepared before were refused or planned without the index.
    c.clearStatementCache();
    r.progress(ProgressEvent::Kind::WaitClose);
    r.ran(QStringLiteral("planned indexes"));
}

}  // namespace vimbo::upgrade::detail
