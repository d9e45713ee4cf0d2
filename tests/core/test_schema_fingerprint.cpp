// What a fresh database has (every user object of the schema: structureOf)
// is tied to the own step's version that brings it to older databases: a
// change of the schema without a raised version fails here, as a migration
// check does. A version ships with a release; the database that release
// made (tests/core/data/releases) holds the value recorded for it.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <map>

#include "core/upgrade/steps.h"
#include "release_fixtures.h"
#include "signin/savedlogin.h"
#include "support/testdb.h"
#include "test_upgrade_olddb.h"

using namespace vimbo;
using namespace vimbo::test::upgrade;

namespace {

// The fingerprint of a fresh database's structure (structureText) by the own
// step's version. A line is added with each raised version; the line of a
// version that shipped is the fingerprint of the database its release made
// (own_step_<version>.fbk.gz), and never a value of another schema.
const std::map<int, QString> kRecordedFingerprints = {
    {20, QStringLiteral("83e2faa31ba89f9db3e1736ec50828ab8ce34fb5bfeeb3bfd6b7c7082df6978a")},
    {21, QStringLiteral("8f4bc5acc05d96a553811fbb52bc495a4755aea325b83cc46abe2dde89989bb7")},
    {22, QStringLiteral("6e5ffa847869e50bad079d8a32611c2fd7eda50092a244de74ed3f4e312919a3")},
};

// Hashes the UTF-8 bytes of structureText with SHA-256 and gives 64 lower-case hex digits, the
// form of the values in kRecordedFingerprints, so two schemas are compared as plain strings. The
// text must come out the same for the same schema: a changed order or wording in it moves the
// value as a changed table would.
QString fingerprintOf(const Structure& s) {
    return QString::fromLatin1(
        QCryptographicHash::hash(structureText(s).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Gives a line ready to paste into kRecordedFingerprints, braces, indent and closing comma
// included, so that a failure message carries the exact text to add. For version 23 it begins with
// {23, and holds the fingerprint in quotes.
QString recordLine(int version, const QString& fingerprint) {
    return QStringLiteral("    {%1, QStringLiteral(\"%2\")},").arg(version).arg(fingerprint);
}

// The structure of a database as its first sign-in leaves it.
Structure signedInStructure(const QString& path) {
    // Fresh databases and copies of releases both pass through here, so the two sides of a
    // comparison have had the same sign-in step. Leaving the step out for one side only could show
    // a difference that no schema change made.
    auto c = attachTo(path, QStringLiteral("fingerprint"));
    signin::ensureSavedLoginTable(*c);
    const Structure s = structureOf(*c);
    c->detach();
    return s;
}

}  // namespace

// Works in two stages: first the recorded value of each shipped version is checked against the
// database its release made, then the schema of today is checked against the line of the current
// version. What the second stage advises depends on whether that version has shipped.
TEST(SchemaFingerprint, AChangeOfTheSchemaComesWithARaisedOwnStep) {
    test::TestDb t;
    // Holds the fresh database and the copies of the releases; the folder and its contents are
    // removed when the test ends, also when an ASSERT leaves it early.
    QTemporaryDir dir;
    const Structure structure = signedInStructure(freshDatabase(dir.path()));
    const QString now = fingerprintOf(structure);
    // VIMBO_SCHEMA_TEXT=<file> writes what the fingerprint is taken of, to
    // compare with the same file written before the change.
    if (const QString file = QProcessEnvironment::systemEnvironment().value("VIMBO_SCHEMA_TEXT");
        !file.isEmpty()) {
        // Written before the checks below, so the text is there to compare even when one of them
        // fails. An existing file is overwritten, so the one from before the change needs another
        // name.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These are the very bytes that fingerprintOf hashes, and the file is opened without text
        // translation, so the SHA-256 of the file equals the fingerprint.
        f.write(structureText(structure).toUtf8());
    }
    const int version = upgrade::detail::kOwnStepVersion;

    // Each version that shipped: its value is what the database its release
    // made gives.
    const std::map<int, QString> shipped = shippedReleases();
    // With no release found the loop below would check nothing and pass, and rbegin() further down
    // has no element to read in an empty map.
    ASSERT_FALSE(shipped.empty()) << releasesFolder().toStdString();
    for (const auto& [v, backup] : shipped) {
        SCOPED_TRACE(v);
        const QString made = fingerprintOf(signedInStructure(copyOfRelease(v, dir.path())));
        const auto recorded = kRecordedFingerprints.find(v);
        // A missing line and a wrong value fail alike; the test for end() comes first so that a
        // missing line is not dereferenced. EXPECT rather than ASSERT lets the loop go on and
        // report each shipped version that is off.
        EXPECT_TRUE(recorded != kRecordedFingerprints.end() && recorded->second == made)
            << "The fingerprint recorded for the own step's version " << v
            << " is not that of the database its release made (" << backup.toStdString()
            << "). That version has shipped: its value is never recorded for another schema. "
               "Only when structureText itself sees more than it did is every shipped value "
               "taken again from its release's database:\n"
            << recordLine(v, made).toStdString();
    }
    // The map is ordered by version, so its last entry is the highest one shipped.
    const int newestShipped = shipped.rbegin()->first;
    ASSERT_GE(version, newestShipped)
        << "kOwnStepVersion is below a version that shipped (" << newestShipped << ").";

    const auto recorded = kRecordedFingerprints.find(version);
    // Put together once for both branches below. With version 22 it asks for 23, speaks of
    // databases of version 22, and ends with the line for 23 holding the fingerprint of today's
    // schema.
    const QString raise =
        QStringLiteral(
            "Raise kOwnStepVersion in src/core/upgrade/steps.h to %1 (and kInvoicePathRelease "
            "with it), make runOwnFinalStep bring the change to a database of version %2 "
            "(tests/core/test_previous_release.cpp signs in on the databases of the releases "
            "that shipped), note it in steps.h, and record the new fingerprint under %1:\n%3")
            .arg(version + 1)
            .arg(version)
            .arg(recordLine(version + 1, now));
    // A shipped version is closed: if 22 has shipped and the schema now gives another value, the
    // way on is version 23 with its own line, as databases already at 22 would not get the change.
    if (shipped.count(version)) {
        EXPECT_EQ(now, recorded->second)
            << "What a fresh database has changed, but the own step's version is still " << version
            << ", which has shipped: a database its release made never gets the "
            << "change. Never record the new value under " << version << ".\n"
            << raise.toStdString()
            << "\n(VIMBO_SCHEMA_TEXT=<file> writes the structure the fingerprint is taken of.)";
        // The checks below advise replacing the recorded value in place, which holds only for a
        // version that has not shipped.
        return;
    }
    // ASSERT, since the next check reads recorded->second and there is nothing to read without a
    // line.
    ASSERT_NE(recorded, kRecordedFingerprints.end())
        << "No fingerprint is recorded for the own step's version " << version
        << ". Once runOwnFinalStep brings this schema to a database of version " << newestShipped
        << ", add this line to kRecordedFingerprints:\n"
        << recordLine(version, now).toStdString();
    // Here the line may still be replaced, because no release has made a database of this version
    // yet.
    EXPECT_EQ(now, recorded->second)
        << "What a fresh database has changed. The own step's version " << version
        << " has not shipped (no own_step_" << version << ".fbk.gz in "
        << releasesFolder().toStdString()
        << "), so runOwnFinalStep may still bring the change under it: make it do so and record "
           "the new value in place of its line:\n"
        << recordLine(version, now).toStdString() << "\nOnce a release with " << version
        << " ships, add the database it makes (make_fixture.sh); a change after that raises the "
           "step:\n"
        << raise.toStdString()
        << "\n(VIMBO_SCHEMA_TEXT=<file> writes the structure the fingerprint is taken of.)";
}

// Every kind of object and property the schema can differ in moves the
// fingerprint: each pair of statements below, applied one after the other to
// a fresh database (what the first made taken away before the second, and
// the fresh database's fingerprint back each time), gives two fingerprints.
TEST(SchemaFingerprint, EveryKindOfChangeChangesIt) {
    test::TestDb t;
    QTemporaryDir dir;
    // Declared after dir, so the connection is destroyed before the folder with its database is
    // removed.
    auto c = attachTo(freshDatabase(dir.path()), QStringLiteral("changes"));
    // The baseline for this test only: signedInStructure's login table step is not run here, so
    // this is not a value to look up in kRecordedFingerprints.
    const QString fresh = fingerprintOf(structureOf(*c));
    // Both columns are NOT NULL because Firebird takes only such columns into a primary key, and
    // the pairs below put A, then A and B, into one.
    const QString table =
        QStringLiteral("CREATE TABLE FP_T (A INTEGER NOT NULL, B INTEGER NOT NULL)");
    const QString index = QStringLiteral("CREATE INDEX FP_I ON FP_T (A)");
    // The two sides of a pair use the same object names, so that the property under test moves the
    // fingerprint and not a new name. An empty side stands for the fresh database itself. A pair
    // that makes an object under a name not listed in takeAway needs an entry there too.
    const struct {
        const char* name;
        QStringList before, after;
    } changes[] = {
        {"a table made a global temporary one",
         {table},
         {QStringLiteral("CREATE GLOBAL TEMPORARY TABLE FP_T (A INTEGER NOT NULL, B INTEGER NOT "
                         "NULL) ON COMMIT PRESERVE ROWS")}},
        {"what a global temporary table keeps at a commit",
         {QStringLiteral("CREATE GLOBAL TEMPORARY TABLE FP_T (A INTEGER) ON COMMIT PRESERVE ROWS")},
         {QStringLiteral("CREATE GLOBAL TEMPORARY TABLE FP_T (A INTEGER) ON COMMIT DELETE ROWS")}},
        {"a unique constraint",
         {table},
         {table, QStringLiteral("ALTER TABLE FP_T ADD CONSTRAINT FP_U UNIQUE (A)")}},
        {"a key's columns",
         {table, QStringLiteral("ALTER TABLE FP_T ADD CONSTRAINT FP_K PRIMARY KEY (A)")},
         {table, QStringLiteral("ALTER TABLE FP_T ADD CONSTRAINT FP_K PRIMARY KEY (A, B)")}},
        {"a foreign key's rule",
         {table, QStringLiteral("ALTER TABLE FP_T ADD CONSTRAINT FP_K PRIMARY KEY (A)"),
          QStringLiteral("ALTER TABLE FP_T ADD CONSTRAINT FP_F FOREIGN KEY (B) REFERENCES FP_T "
                         "(A)")},
         {table, QStringLiteral("ALTER TABLE FP_T ADD CONSTRAINT FP_K PRIMARY KEY (A)"),
          QStringLiteral("ALTER TABLE FP_T ADD CONSTRAINT FP_F FOREIGN KEY (B) REFERENCES FP_T "
                         "(A) ON DELETE CASCADE")}},
        {"a check",
         {table, QStringLiteral("ALTER TABLE FP_T ADD CONSTRAINT FP_C CHECK (A > 0)")},
         {table, QStringLiteral("ALTER TABLE FP_T ADD CONSTRAINT FP_C CHECK (A > 1)")}},
        {"an index made unique",
         {table, index},
         {table, QStringLiteral("CREATE UNIQUE INDEX FP_I ON FP_T (A)")}},
        {"an index's direction",
         {table, index},
         {table, QStringLiteral("CREATE DESCENDING INDEX FP_I ON FP_T (A)")}},
        {"an index made inactive",
         {table, index},
         {table, index, QStringLiteral("ALTER INDEX FP_I INACTIVE")}},
        {"an index's expression",
         {table, QStringLiteral("CREATE INDEX FP_I ON FP_T COMPUTED BY (A + 1)")},
         {table, QStringLiteral("CREATE INDEX FP_I ON FP_T COMPUTED BY (A + 2)")}},
        {"a trigger's position",
         {table, QStringLiteral("CREATE TRIGGER FP_TR FOR FP_T ACTIVE BEFORE INSERT POSITION 0 "
                                "AS BEGIN END")},
         {table, QStringLiteral("CREATE TRIGGER FP_TR FOR FP_T ACTIVE BEFORE INSERT POSITION 5 "
                                "AS BEGIN END")}},
        {"a trigger's kind",
         {table, QStringLiteral("CREATE TRIGGER FP_TR FOR FP_T ACTIVE BEFORE INSERT POSITION 0 "
                                "AS BEGIN END")},
         {table, QStringLiteral("CREATE TRIGGER FP_TR FOR FP_T ACTIVE BEFORE UPDATE POSITION 0 "
                                "AS BEGIN END")}},
        {"a trigger made inactive",
         {table, QStringLiteral("CREATE TRIGGER FP_TR FOR FP_T ACTIVE BEFORE INSERT POSITION 0 "
                                "AS BEGIN END")},
         {table, QStringLiteral("CREATE TRIGGER FP_TR FOR FP_T INACTIVE BEFORE INSERT POSITION "
                                "0 AS BEGIN END")}},
        {"a sequence", {}, {QStringLiteral("CREATE SEQUENCE FP_S")}},
        {"a sequence's step",
         {QStringLiteral("CREATE SEQUENCE FP_S")},
         {QStringLiteral("CREATE SEQUENCE FP_S INCREMENT BY 2")}},
        {"a view", {table}, {table, QStringLiteral("CREATE VIEW FP_V AS SELECT A FROM FP_T")}},
        {"a view's source",
         {table, QStringLiteral("CREATE VIEW FP_V AS SELECT A FROM FP_T")},
         {table, QStringLiteral("CREATE VIEW FP_V AS SELECT A FROM FP_T WHERE A > 0")}},
        {"a function",
         {},
         {QStringLiteral("CREATE FUNCTION FP_F (X INTEGER) RETURNS INTEGER AS "
                         "BEGIN RETURN X; END")}},
        {"a function's body",
         {QStringLiteral("CREATE FUNCTION FP_F (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X; "
                         "END")},
         {QStringLiteral("CREATE FUNCTION FP_F (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X + "
                         "1; END")}},
        {"a function's argument",
         {QStringLiteral("CREATE FUNCTION FP_F (X INTEGER) RETURNS INTEGER AS BEGIN RETURN 1; "
                         "END")},
         {QStringLiteral("CREATE FUNCTION FP_F (X DOUBLE PRECISION) RETURNS INTEGER AS BEGIN "
                         "RETURN 1; END")}},
    };
    // What the statements made, taken away: the fresh database again.
    const auto takeAway = [&] {
        // The order matters: the view reads FP_T, and Firebird refuses to drop a table that a view
        // depends on. Indexes and constraints need no entry, as they go with the table. FP_F names
        // both a foreign key and a function; the lookup in RDB$FUNCTIONS finds only the function.
        const struct {
            const char* kind;
            const char* name;
            const char* table;
            const char* column;
        } made[] = {{"VIEW", "FP_V", "RDB$RELATIONS", "RDB$RELATION_NAME"},
                    {"TRIGGER", "FP_TR", "RDB$TRIGGERS", "RDB$TRIGGER_NAME"},
                    {"FUNCTION", "FP_F", "RDB$FUNCTIONS", "RDB$FUNCTION_NAME"},
                    {"SEQUENCE", "FP_S", "RDB$GENERATORS", "RDB$GENERATOR_NAME"},
                    {"TABLE", "FP_T", "RDB$RELATIONS", "RDB$RELATION_NAME"}};
        // A pair makes only some of these, and dropping an object that does not exist is an error,
        // so each is looked up first.
        for (const auto& m : made)
            if (!c->select(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                               .arg(QLatin1String(m.table), QLatin1String(m.column)),
                           {QLatin1String(m.name)})
                     .rows.empty())
                c->executeDdl(
                    QStringLiteral("DROP %1 %2").arg(QLatin1String(m.kind), QLatin1String(m.name)));
        c->clearStatementCache();
    };
    // Applies one side of a pair, takes the fingerprint while its objects still exist, then cleans
    // up and checks that the baseline is back.
    const auto fingerprintAfter = [&](const QStringList& statements) {
        for (const QString& sql : statements) c->executeDdl(sql);
        c->clearStatementCache();
        const QString fp = fingerprintOf(structureOf(*c));
        takeAway();
        // Something left behind would slip into the fingerprints of later pairs and could make
        // them differ for the wrong reason. EXPECT is used because ASSERT cannot return from a
        // lambda that gives a value.
        EXPECT_EQ(fingerprintOf(structureOf(*c)), fresh);
        return fp;
    };
    for (const auto& k : changes) {
        SCOPED_TRACE(k.name);
        // C++ does not fix which of the two calls runs first; either order works, since each
        // starts from the fresh schema and returns to it. For "a sequence" the first side runs no
        // statement and gives the baseline, the second gives the schema with FP_S.
        EXPECT_NE(fingerprintAfter(k.before), fingerprintAfter(k.after));
    }
}
