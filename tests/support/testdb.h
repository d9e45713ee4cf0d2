#pragma once
// A real database file in a temporary folder for each test.
#include <QTemporaryDir>
#include <memory>

#include "core/dm1.h"
#include "core/db/fbconnection.h"
#include "core/messages.h"

namespace vimbo::test {

// A temporary program folder with a fresh database copied from a template made
// once per test process, and a DM1 attached to it.
class TestDb {
public:
    TestDb();
    ~TestDb();
    const QString& folder() const { return folder_; }
    const QString& dataFile() const { return dataFile_; }
    TDM1& dm() { return *dm_; }
    db::Connection& conn() { return *dm_->pFIBDatabase1; }
    // A second, independent connection to the same file (another PC).
    std::unique_ptr<db::Connection> secondConnection();

private:
    QTemporaryDir dir_;
    QString folder_;
    QString dataFile_;
    std::unique_ptr<TDM1> dm_;
};

// Runs a statement as an invoice path does, in a transaction of its own:
// for fixtures that give a slip an invoice's marks, or take them back, by
// hand (the database refuses any other change of a slip an invoice holds).
void executeAsInvoicePath(db::Connection& conn, const QString& sql, const db::Params& params = {});

// Records the messages shown to the user while it lives.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    QStringList messages;
    QStringList questionTitles;  // the title of each question asked
    QList<ui::Icon> questionIcons;  // and its icon
    bool answer = true;          // what askYesNo answers
};

}  // namespace vimbo::test
