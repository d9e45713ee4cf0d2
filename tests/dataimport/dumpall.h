#pragma once
// What "nothing written" compares in the import tests.
#include <QStringList>

#include <gtest/gtest.h>

#include "core/db/fbconnection.h"
#include "core/schema/schema.h"
#include "dataimport/dbimport.h"

namespace vimbo::test {

// Every row of every table but the counters, as text: what "nothing written" compares.
inline QString dumpAll(db::Connection& c) {
    QString out;
    for (const schema::Table& tb : schema::allTables()) {
        const QString name = QString::fromLatin1(tb.name);
        if (name == QLatin1String("MAX_TABLE_DB") || !c.tableExists(name)) continue;
        const db::QueryResult r = c.select(QStringLiteral("SELECT * FROM %1").arg(name));
        QStringList rows;
        for (const db::Row& row : r.rows) {
            QStringList cells;
            for (const QVariant& v : row) cells << v.toString();
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        out += name + QLatin1Char('\n') + rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return out;
}

// An import stopped by a refusal whose message holds named: nothing written.
template <class Run>
void expectRefusedWritingNothing(db::Connection& c, Run run, const QString& named) {
    const QString before = dumpAll(c);
    try {
        run();
        ADD_FAILURE() << "the import went through";
    } catch (const dataimport::ImportMessage& m) {
        EXPECT_EQ(m.caption(), dataimport::kFailedCaption);
        EXPECT_TRUE(m.userMessage().contains(named)) << m.userMessage().toStdString();
    }
    EXPECT_EQ(dumpAll(c), before);
}

}  // namespace vimbo::test
