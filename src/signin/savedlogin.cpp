/*
 * Keeps one sign-in token per user and machine code. issueSavedLogin hands the random token to its
 * caller and stores only its SHA-256 hash; checkSavedLogin hashes the offered token the same way
 * and compares the two. The caller passes the machine code to each call, normally the value of
 * Get_PC_Code. Only issuing creates the table, so checking and clearing treat a missing table as
 * no token.
 */
#include "signin/savedlogin.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "core/db/fbconnection.h"
#include "platform/platform.h"
#include "signin/password.h"

namespace vimbo::signin {

namespace {

QString& pcCodeOverride() {
    static QString code;
    return code;
}

QString tokenHash(const QString& token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

const QString kTable = QStringLiteral("LOGIN_TOKEN");

}  // namespace

// The override is tested before the cached value, so it can be set or emptied at any time. Six
// digest bytes give 12 hex digits, the full width of H_CODE.
QString Get_PC_Code() {
    if (!pcCodeOverride().isEmpty()) return pcCodeOverride();
    static const QString code = [] {
        const QByteArray digest = QCryptographicHash::hash(
            platform::machineIdentity() + QByteArray("/vimbo-pc"), QCryptographicHash::Sha256);
        return QString::fromLatin1(digest.left(6).toHex()).toUpper();
    }();
    return code;
}

void setPcCodeOverride(const QString& code) { pcCodeOverride() = code; }

void ensureSavedLoginTable(db::Connection& conn) {
    if (conn.tableExists(kTable)) return;
    conn.executeDdl(
        QStringLiteral("CREATE TABLE LOGIN_TOKEN (\n"
                       "  ID_COUNT INTEGER NOT NULL,\n"
                       "  H_CODE VARCHAR(12) CHARACTER SET NONE NOT NULL,\n"
                       "  TOKEN_HASH VARCHAR(64) CHARACTER SET NONE NOT NULL,\n"
                       "  CONSTRAINT PK_LOGIN_TOKEN PRIMARY KEY (ID_COUNT, H_CODE)\n"
                       ")"));
}

QString issueSavedLogin(db::Connection& conn, int idCount, const QString& pcCode) {
    ensureSavedLoginTable(conn);
    QByteArray raw(32, Qt::Uninitialized);
    // Eight 32-bit words fill exactly the 32 bytes of raw; the two sizes must change together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 8);
    const QString token = QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // MATCHING names the primary key columns, so a second issue overwrites the row and the earlier
    // token no longer matches.
    conn.execute(
        QStringLiteral(
            "UPDATE OR INSERT INTO LOGIN_TOKEN (ID_COUNT, H_CODE, TOKEN_HASH) VALUES (?, ?, ?) "
            "MATCHING (ID_COUNT, H_CODE)"),
        {idCount, pcCode, tokenHash(token)});
    return token;
}

bool checkSavedLogin(db::Connection& conn, int idCount, const QString& pcCode,
                     const QString& token) {
    if (token.isEmpty() || !conn.tableExists(kTable)) return false;
    const QVariant stored = conn.scalar(
        QStringLiteral("SELECT TOKEN_HASH FROM LOGIN_TOKEN WHERE ID_COUNT = ? AND H_CODE = ?"),
        {idCount, pcCode});
    if (stored.isNull()) return false;
    return constantTimeEquals(stored.toString().toLatin1(), tokenHash(token).toLatin1());
}

void clearSavedLogin(db::Connection& conn, int idCount, const QString& pcCode) {
    if (!conn.tableExists(kTable)) return;
    conn.execute(QStringLiteral("DELETE FROM LOGIN_TOKEN WHERE ID_COUNT = ? AND H_CODE = ?"),
                 {idCount, pcCode});
}

}  // namespace vimbo::signin
