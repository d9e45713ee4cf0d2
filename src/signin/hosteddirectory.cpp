/*
 * Finds a company's database path in the shared SV_COMPANY table and keeps the company's
 * registration details there. Rows are matched by the trimmed company ID together with the product
 * name. reach brings up the connection that the other directory functions work on. The four
 * registration columns must exist, as ensureSchema leaves them, before readRegistration or
 * saveRegistration names them; lookup also copes with a table that lacks them. Saving also copies
 * the administrator's name into the company's own database.
 */
#include "signin/hosteddirectory.h"

#include "core/builtinsettings.h"
#include "core/businessnumber.h"
#include "core/db/codec.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"

namespace vimbo::signin::directory {

const QString kUnreachable =
    QStringLiteral(" 자료서버에 접근할수 없습니다..다시한번 확인해보세요... ");

namespace {

const QString kTable = QStringLiteral("SV_COMPANY");

struct RegistrationColumn {
    const char* name;
    // Both the declared VARCHAR size and the limit checked before saving. With CHARACTER SET NONE
    // the size counts bytes, and a Hangul syllable takes two in CP949.
    int bytes;
    const char* label;  // names the field in a refusal
};
// The order is fixed: saveRegistration pairs its values with these entries by index and takes the
// label at index 2 for the business number.
const RegistrationColumn kColumns[] = {
    {"TRADE_NAME", kTradeNameBytes, "회사상호명"},
    {"ADMIN_NAME", kAdminNameBytes, "관리자성명"},
    {"BUSINESS_NO", kBusinessNoBytes, "사업자No/주민No"},
    {"EMERGENCY_TEL", kEmergencyTelBytes, "긴급연락처"},
};

QString product() { return QString::fromLatin1(kProduct); }

}  // namespace

db::ConnectOptions connectOptions() {
    db::ConnectOptions o;
    o.database = builtinSetting(QStringLiteral("HOSTED_DIRECTORY"));
    o.password = builtinSetting(QStringLiteral("HOSTED_PASSWORD"));
    if (o.password.isEmpty()) o.password = TDM1::databasePassword();
    return o;
}

bool reach(db::Connection& dir) noexcept {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (!dir.connected()) {
                const db::ConnectOptions o = connectOptions();
                // Without a configured database there is nothing to attach, so this ends at once
                // instead of using the second attempt.
                if (o.database.isEmpty()) return false;
                dir.attach(o);
            }
            // Forces a round trip, so a link that dropped while still marked connected fails here
            // and is attached again. RDB$DATABASE always holds exactly one row.
            dir.scalar(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            return true;
        } catch (const std::exception&) {
            dir.detach();  // a broken link is attached again once
        }
    }
    return false;
}

std::optional<Company> lookup(db::Connection& dir, const QString& companyId) {
    // Naming a column the table lacks would make the whole SELECT fail, so the query is chosen by
    // whether TRADE_NAME exists.
    const bool registered = dir.columnNames(kTable).contains(QStringLiteral("TRADE_NAME"));
    const QString sql =
        registered ? QStringLiteral(
                         "SELECT SANGHO, DB_PATH, TRADE_NAME FROM SV_COMPANY "
                         "WHERE SANGHO = ? AND PRODUCT = ?")
                   : QStringLiteral(
                         "SELECT SANGHO, DB_PATH FROM SV_COMPANY WHERE SANGHO = ? AND PRODUCT = ?");
    const db::QueryResult r = dir.select(sql, {companyId.trimmed(), product()});
    if (r.rows.empty()) return std::nullopt;
    Company c;
    c.tradeName = registered ? r.rows[0][2].toString().trimmed() : QString();
    // A NULL or blank trade name falls back to the ID: SANGHO "ABC" with a TRADE_NAME of spaces
    // gives "ABC".
    if (c.tradeName.isEmpty()) c.tradeName = r.rows[0][0].toString().trimmed();
    c.databasePath = r.rows[0][1].toString().trimmed();
    return c;
}

// May be run again: only a missing table or column is created.
void ensureSchema(db::Connection& dir) {
    if (!dir.tableExists(kTable)) {
        try {
            dir.executeDdl(
                QStringLiteral("CREATE TABLE SV_COMPANY (SANGHO VARCHAR(100) CHARACTER SET NONE, "
                               "PRODUCT VARCHAR(20) CHARACTER SET NONE, DB_PATH VARCHAR(250) "
                               "CHARACTER SET NONE)"));
        } catch (const db::DbError&) {
            if (!dir.tableExists(kTable)) throw;  // another administrator made it meanwhile
        }
    }
    QStringList have = dir.columnNames(kTable);
    bool added = false;
    for (const RegistrationColumn& c : kColumns) {
        const QString name = QString::fromLatin1(c.name);
        if (have.contains(name)) continue;
        try {
            dir.executeDdl(
                QStringLiteral("ALTER TABLE SV_COMPANY ADD %1 VARCHAR(%2) CHARACTER SET NONE")
                    .arg(name)
                    .arg(c.bytes));
            added = true;
        } catch (const db::DbError&) {
            // Another connection may have added the column since the list was read. Reading it
            // again tells that from a real failure, and lets the loop skip other columns added
            // meanwhile.
            have = dir.columnNames(kTable);
            if (!have.contains(name)) throw;
        }
    }
    // Statements prepared before keep the old column list.
    if (added) dir.clearStatementCache();
}

// No matching row gives nullopt, while a row whose columns are still NULL gives a Registration of
// empty strings.
std::optional<Registration> readRegistration(db::Connection& dir, const QString& companyId) {
    const db::QueryResult r = dir.select(
        QStringLiteral("SELECT TRADE_NAME, ADMIN_NAME, BUSINESS_NO, EMERGENCY_TEL FROM SV_COMPANY "
                       "WHERE SANGHO = ? AND PRODUCT = ?"),
        {companyId.trimmed(), product()});
    if (r.rows.empty()) return std::nullopt;
    Registration reg;
    reg.tradeName = r.rows[0][0].toString().trimmed();
    reg.adminName = r.rows[0][1].toString().trimmed();
    reg.businessNo = r.rows[0][2].toString().trimmed();
    reg.emergencyTel = r.rows[0][3].toString().trimmed();
    return reg;
}

bool saveRegistration(db::Connection& dir, db::Connection& company, const QString& companyId,
                      const Registration& registration) {
    const QString values[] = {registration.tradeName.trimmed(), registration.adminName.trimmed(),
                              registration.businessNo.trimmed(),
                              registration.emergencyTel.trimmed()};
    // All values are checked before either database is written. The converted text is not kept;
    // the call serves to refuse characters CP949 cannot hold, naming the field.
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        const QString label = QString::fromUtf8(kColumns[i].label);
        codec::toCp949(values[i], label);
        codec::checkLength(values[i], kColumns[i].bytes, label);
    }
    requireBusinessNumber(values[2], QString::fromUtf8(kColumns[2].label));

    // Two databases, one transaction each. The user's name is written only
    // after the directory took the registration, so a directory that refuses
    // (a lost link, a held row) leaves both as they were. Both writes may run again.
    return db::runInTransaction(dir, [&](db::Transaction& dirTr) {
        const int rows = dir.execute(
            QStringLiteral("UPDATE SV_COMPANY SET TRADE_NAME = ?, ADMIN_NAME = ?, BUSINESS_NO = ?, "
                           "EMERGENCY_TEL = ? WHERE SANGHO = ? AND PRODUCT = ?"),
            {values[0], values[1], values[2], values[3], companyId.trimmed(), product()}, &dirTr);
        // Only an existing row is updated, none is inserted; without one the company database
        // stays untouched too.
        if (rows == 0) return false;
        // An empty name would leave the administrator's stamps without a name.
        if (!values[1].isEmpty())
            db::runInTransaction(company, [&](db::Transaction& tr) {
                // Runs inside the directory's transaction, so an exception here also keeps the
                // directory update from being committed.
                company.execute(QStringLiteral("UPDATE ID_PASS SET ID_NAME = ? WHERE ID_COUNT = 1"),
                                {values[1]}, &tr);
            });
        return true;
    });
}

// Without a user of key 1, both fields come back empty.
Administrator administrator(db::Connection& company) {
    const db::QueryResult r =
        company.select(QStringLiteral("SELECT ID, ID_NAME FROM ID_PASS WHERE ID_COUNT = 1"));
    if (r.rows.empty()) return {};
    return {r.rows[0][0].toString().trimmed(), r.rows[0][1].toString().trimmed()};
}

// Gives the index of the second of two equal names, or -1. Only neighbours are compared, so equal
// names must already stand together: A, B, B gives 2, but A, B, A gives -1.
int firstEqualNeighbour(const QStringList& names) {
    for (int i = 1; i < names.size(); ++i)
        if (names[i].trimmed() == names[i - 1].trimmed()) return i;
    return -1;
}

}  // namespace vimbo::signin::directory
