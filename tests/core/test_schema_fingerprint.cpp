// What a fresh database has (tables and columns with their types, indexes,
// triggers and procedures with their source, exceptions with their
// messages) is tied to the own step's version that brings it to older
// databases: a change of the schema without a raised version fails here, as
// a migration check does.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <map>

#include "core/upgrade/steps.h"
#include "support/testdb.h"
#include "test_upgrade_olddb.h"

using namespace vimbo;
using namespace vimbo::test::upgrade;

namespace {

// The fingerprint of a fresh database's structure (structureText) by the own
// step's version. A line is added with each raised version and never edited
// once that version has shipped.
const std::map<int, QString> kRecordedFingerprints = {
    {21, QStringLiteral("c5b9ac489ed49ffb84a2b82d309efa02a04cdf1f3b129fd7cb3f287c5021b0c7")},
};

QString fingerprintOf(const Structure& s) {
    return QString::fromLatin1(
        QCryptographicHash::hash(structureText(s).toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace

TEST(SchemaFingerprint, AChangeOfTheSchemaComesWithARaisedOwnStep) {
    test::TestDb t;
    QTemporaryDir dir;
    auto fresh = attachTo(freshDatabase(dir.path()), "fresh");
    const Structure structure = structureOf(*fresh);
    const QString now = fingerprintOf(structure);
    // VIMBO_SCHEMA_TEXT=<file> writes what the fingerprint is taken of, to
    // compare with the same file written before the change.
    if (const QString file = QProcessEnvironment::systemEnvironment().value("VIMBO_SCHEMA_TEXT");
        !file.isEmpty()) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(structureText(structure).toUtf8());
    }
    const int version = upgrade::detail::kOwnStepVersion;
    const auto recorded = kRecordedFingerprints.find(version);
    const QString pasteLine =
        QStringLiteral("    {%1, QStringLiteral(\"%2\")},").arg(version).arg(now);
    ASSERT_NE(recorded, kRecordedFingerprints.end())
        << "No fingerprint is recorded for the own step's version " << version
        << ". Once runOwnFinalStep brings this schema to a database of the version before, add "
           "this line to kRecordedFingerprints in tests/core/test_schema_fingerprint.cpp:\n"
        << pasteLine.toStdString();
    EXPECT_EQ(now, recorded->second)
        << "What a fresh database has changed, but the own step's version is still " << version
        << ".\nA database an earlier release of version " << version
        << " made never gets the change. Raise kOwnStepVersion in src/core/upgrade/steps.h to "
        << version + 1
        << " (and kInvoicePathRelease with it), make runOwnFinalStep bring the change to a "
           "database of version "
        << version
        << " (tests/core/test_previous_release.cpp signs in on one), note it in steps.h, and "
           "record the new fingerprint in kRecordedFingerprints.\nIf version "
        << version << " has not shipped yet, record it in place of the line above instead:\n"
        << pasteLine.toStdString()
        << "\n(VIMBO_SCHEMA_TEXT=<file> writes the structure the fingerprint is taken of.)";
}
