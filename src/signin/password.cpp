/*
 * Checks and stores the passwords in ID_PASS.PASS, which holds either clear text or a salted
 * PBKDF2 hash, told apart by the prefix. checkUserPassword compares the typed password with the
 * stored value and, on a match, replaces clear text by a hash if the column is wide enough. The
 * hash text carries its own iteration count and salt, so passwordMatches needs nothing else to
 * recompute it.
 */
#include "signin/password.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include "core/builtinsettings.h"
#include "core/db/fbconnection.h"

namespace vimbo::signin {

namespace {

// Goes into each new hash text. Stored hashes are checked with the count they carry, so a change
// here leaves them valid.
constexpr int kIterations = 100000;
// Must stay a multiple of 4, as hashPassword fills the salt in 32-bit words: 16 / 4 = 4.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kPrefix = QStringLiteral("PBKDF2$SHA256$");

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int length) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    // Each block yields 32 bytes, so a length of 32 takes one round and 40 would take two, cut by
    // left. PBKDF2 counts blocks from 1, in big-endian order.
    for (quint32 block = 1; out.size() < length; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < t.size(); ++j) t[j] = char(t[j] ^ u[j]);
        }
        out += t;
    }
    return out.left(length);
}

}  // namespace

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Collects the differences of all bytes instead of stopping at the first, so the time taken
    // does not show where they part.
    for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool isMaintenanceCode(const QString& typed) {
    const QString code = builtinSetting(QStringLiteral("MAINTENANCE_CODE"));
    // An empty setting turns the code off; without the first test an empty password would match
    // it.
    return !code.isEmpty() && constantTimeEquals(typed.toUtf8(), code.toUtf8());
}

QString hashPassword(const QString& plain) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2Sha256(plain.trimmed().toUtf8(), salt, kIterations, kHashBytes);
    // With the present constants the text has 14 + 6 + 1 + 24 + 1 + 44 = 90 characters, which PASS
    // must be able to hold.
    return kPrefix + QString::number(kIterations) + '$' + QString::fromLatin1(salt.toBase64()) +
           '$' + QString::fromLatin1(hash.toBase64());
}

bool isPasswordHash(const QString& stored) { return stored.startsWith(kPrefix); }

bool passwordMatches(const QString& stored, const QString& typed) {
    const QString t = typed.trimmed();
    if (stored.isEmpty() || t.isEmpty()) return false;
    if (!isPasswordHash(stored)) return constantTimeEquals(stored.toUtf8(), t.toUtf8());
    const QStringList parts = stored.mid(kPrefix.size()).split('$');
    if (parts.size() != 3) return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    // The upper bound keeps a damaged row from blocking the sign-in with an endless computation.
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    if (salt.isEmpty() || expected.isEmpty()) return false;
    return constantTimeEquals(pbkdf2Sha256(t.toUtf8(), salt, iterations, int(expected.size())),
                              expected);
}

PasswordCheck checkUserPassword(db::Connection& conn, int idCount, const QString& typed) {
    if (isMaintenanceCode(typed)) return PasswordCheck::Maintenance;
    const QVariant v =
        conn.scalar(QStringLiteral("SELECT PASS FROM ID_PASS WHERE ID_COUNT = ?"), {idCount});
    const QString stored = v.toString();
    if (!passwordMatches(stored, typed)) return PasswordCheck::Wrong;
    // The condition on the old PASS keeps the update from overwriting a password changed since it
    // was read.
    if (!isPasswordHash(stored) && passwordColumnHoldsHash(conn))
        conn.execute(QStringLiteral("UPDATE ID_PASS SET PASS = ? WHERE ID_COUNT = ? AND PASS = ?"),
                     {hashPassword(typed), idCount, stored});
    return PasswordCheck::Matched;
}

bool passwordColumnHoldsHash(db::Connection& conn) {
    const QVariant width = conn.scalar(QStringLiteral(
        "SELECT COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE "
        "RF.RDB$RELATION_NAME = 'ID_PASS' AND RF.RDB$FIELD_NAME = 'PASS'"));
    // A missing column gives a null width, which counts as 0 and so as too narrow.
    return width.toInt() >= kHashWidth;
}

void setUserPassword(db::Connection& conn, int idCount, const QString& plain) {
    // No password stays empty: such a user cannot sign in.
    const QString stored = plain.trimmed().isEmpty() ? QString() : hashPassword(plain);
    conn.execute(QStringLiteral("UPDATE ID_PASS SET PASS = ? WHERE ID_COUNT = ?"),
                 {stored, idCount});
}

}  // namespace vimbo::signin
