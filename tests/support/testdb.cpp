/*
 * Gives each test a database of its own by copying a template built once per process, and swaps
 * the user-message handlers for ones that record. The TestDb constructor points the program folder
 * at its temporary directory before it asks for the data file's path, then copies the template
 * there, sets DM1 and connects. DM1, the program folder and the message handlers are shared by the
 * whole process, so fixtures or recorders alive together displace each other's.
 */
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <mutex>

#include "core/appenv.h"
#include "core/db/txrunner.h"
#include "core/inifile.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"
#include "core/slips/invoiceguard.h"

namespace vimbo::test {

namespace {
// The static directory lasts until the process exits, so the path stays good for later copies. If
// the build throws, call_once leaves the flag unset and the next caller tries again.
QString templateFile() {
    static QTemporaryDir dir;
    static QString path;
    static std::once_flag once;
    std::call_once(once, [] {
        prepareFirebirdEnvironment();
        path = dir.path() + QStringLiteral("/TEMPLATE.FDB");
        createFreshDatabase(path, TDM1::databasePassword());
    });
    return path;
}
}  // namespace

TestDb::TestDb() {
    prepareFirebirdEnvironment();
    folder_ = dir_.path();
    ProgramFolder::setPath(folder_);
    {
        // Tests reach no server but their own stand-ins.
        IniFile config(folder_ + QStringLiteral("/VOSK_CONFIG.INI"));
        config.writeString(QStringLiteral("DATABASE"), QStringLiteral("DOWNLOAD_SERVER"), QString());
        config.writeString(QStringLiteral("DATABASE"), QStringLiteral("INSTALLER_SERVER"), QString());
    }
    dataFile_ = ProgramFolder::dataFile();
    QFile::copy(templateFile(), dataFile_);
    QFile(dataFile_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    dm_ = std::make_unique<TDM1>();
    DM1 = dm_.get();
    dm_->connectBusiness(dataFile_);
}

TestDb::~TestDb() {
    // DM1 may already point to a later TestDb's module; it is cleared only while it is still this
    // one's, and before that module is destroyed.
    if (DM1 == dm_.get()) DM1 = nullptr;
    dm_.reset();
}

void executeAsInvoicePath(db::Connection& conn, const QString& sql, const db::Params& params) {
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        const slips::InvoicePath path(conn, tr);
        conn.execute(sql, params, &tr);
    });
}

std::unique_ptr<db::Connection> TestDb::secondConnection() {
    auto c = std::make_unique<db::Connection>(QStringLiteral("second"), 1);
    db::ConnectOptions o;
    o.database = dataFile_;
    o.password = TDM1::databasePassword();
    c->attach(o);
    return c;
}

MessageRecorder::MessageRecorder() {
    ui::setMessageHandler({[this](const QString& t, ui::Icon) { messages << t; },
                           [this](const QString& t) {
                               messages << t;
                               return answer;
                           }});
    // The answer is read when the question is asked, so a test may change it between questions.
    ui::setQuestionHandler([this](const QString& t, const QString& title, ui::Icon icon) {
        messages << t;
        questionTitles << title;
        questionIcons << icon;
        return answer;
    });
}

MessageRecorder::~MessageRecorder() {
    ui::setMessageHandler({});
    ui::setQuestionHandler({});
    // A close by signal routes captioned messages to the log for the rest of
    // the process; the next test's recorder must see them again.
    ui::setCaptionedMessageHandler({});
}

}  // namespace vimbo::test
