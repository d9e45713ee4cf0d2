/*
 * Builds a test database with two users, signs one of them in and writes customers and slips to it
 * through plain SQL. Constructing CustomerDb does the sign-in, so a test can go straight to adding
 * rows. A customer has to be added before its slips, because a slip copies six texts from the
 * customer row at that moment. Those copies can later be read back as joined strings, to see
 * whether a change to the customer reached them. The sign-in also fills the session object that
 * session() returns, which lives outside the fixture.
 */
#pragma once
// A real database with a signed-in administrator (user 1) and helpers that put
// customers and slips straight into it.
#include <QStringList>
#include <QVariantMap>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/db/keys.h"
#include "core/session.h"
#include "support/testdb.h"

namespace vimbo::test {

// A customer row with the given columns (names are the test's own).
inline void insertCustomer(db::Connection& conn, int key, const QString& name,
                           const QVariantMap& columns = {}) {
    // Columns, values and marks grow in step, so the n-th mark binds the n-th value. With {"TEL1":
    // "02"} the statement becomes INSERT INTO GOGAEK (GOGAEKCOUNT,GOGAEKNAME,TEL1) VALUES (?,?,?).
    // The map must not repeat the key or name column, which are already listed.
    QStringList cols{QStringLiteral("GOGAEKCOUNT"), QStringLiteral("GOGAEKNAME")};
    db::Params values{key, name};
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        cols << it.key();
        values << it.value();
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    conn.execute(
        QStringLiteral("INSERT INTO GOGAEK (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')),
        values);
}

class CustomerDb {
  public:
    CustomerDb() {
        // Taken from the database clock, and before signIn(), which copies it into the session as
        // the working date.
        today = Server_Now(conn()).date().toString(QStringLiteral("yyyy-MM-dd"));
        conn().execute(
            QStringLiteral("INSERT INTO ID_PASS (ID_COUNT, ID, ID_NAME, ID_MEM, CON_NAME) VALUES "
                           "(1, 'admin', '관리자', 'Yes', '관리자용')"));
        conn().execute(
            QStringLiteral("INSERT INTO ID_PASS (ID_COUNT, ID, ID_NAME, ID_MEM, CON_NAME) VALUES "
                           "(2, 'kim', '김입력', 'No', '입력자용')"));
        signIn(1);
    }

    // Signs in as user 1 (the administrator) or 2 (a clerk).
    void signIn(int id) {
        // The session and the user dataset describe the same person and are set together. Calling
        // this again switches the user in the middle of a test; an id other than 1 or 2 would get
        // the clerk's session but an empty dataset.
        Session& s = session();
        s.workingDate = today;
        s.administrator = id == 1;
        s.userName = id == 1 ? QStringLiteral("관리자") : QStringLiteral("김입력");
        s.loginId = id == 1 ? QStringLiteral("admin") : QStringLiteral("kim");
        db::Dataset& user = *dm()["ID_Pass_Query1"];
        user.close();
        user.setSelectSql(QStringLiteral("SELECT * FROM ID_PASS WHERE ID_COUNT = :ID"));
        user.setParam(QStringLiteral("ID"), id);
        user.open();
    }

    // The references returned here and by conn() are good for as long as the fixture lives.
    TDM1& dm() { return t.dm(); }
    db::Connection& conn() { return t.conn(); }

    // A customer row with the given columns (names are the test's own).
    void addCustomer(int key, const QString& name, const QVariantMap& columns = {}) {
        insertCustomer(conn(), key, name, columns);
    }

    // A slip header of the customer with two lines, carrying its texts as copies.
    void addSlip(int headerKey, int customerKey, int kind = 5) {
        const db::QueryResult c =
            conn().select(QStringLiteral("SELECT GOGAEKNAME, SAUP_GOGAEKNAME, GOGUBUN_S, "
                                         "GO_JIYEG_S, TEL1, DAMDANGNAME_S FROM GOGAEK "
                                         "WHERE GOGAEKCOUNT = ?"),
                          {customerKey});
        // Needs the customer to exist: with no row found there is no first element to take.
        const db::Row& r = c.rows.at(0);
        conn().execute(
            QStringLiteral(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                "TOP_GOGAEKNAME, "
                "TOP_SAUP_GOGAEKNAME, TOP_GOGUBUN_S, TOP_GO_JIYEG_S, TOP_TEL1, TOP_DAMDANGNAME_S) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {headerKey, customerKey, kind, r[0], r[1], r[2], r[3], r[4], r[5]});
        for (int n = 1; n <= 2; ++n)
            conn().execute(
                QStringLiteral(
                    "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, SAE_GO_COUNT, "
                    "S_TOP_GOGAEKNAME, S_TOP_SAUP_GOGAEKNAME, S_TOP_GOGUBUN_S, S_TOP_GO_JIYEG_S, "
                    "S_TOP_TEL1, S_TOP_DAMDANGNAME_S) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {headerKey * 10 + n, headerKey, customerKey, r[0], r[1], r[2], r[3], r[4], r[5]});
    }

    QVariant customerValue(int key, const QString& column) {
        return conn().scalar(
            QStringLiteral("SELECT %1 FROM GOGAEK WHERE GOGAEKCOUNT = ?").arg(column), {key});
    }

    // The header copies of a slip and of its lines, "|"-joined per row.
    QStringList slipCopies(int customerKey) {
        // Headers come first, ordered by the copied name, then lines by their key. One slip from
        // addSlip() gives three entries, all equal until something changes one of the copies.
        QStringList out;
        for (const db::Row& r :
             conn()
                 .select(QStringLiteral("SELECT TOP_GOGAEKNAME, TOP_SAUP_GOGAEKNAME, "
                                        "TOP_GOGUBUN_S, TOP_GO_JIYEG_S, "
                                        "TOP_TEL1, TOP_DAMDANGNAME_S FROM PANMAETOP WHERE "
                                        "GOGAEKCOUNT = ? ORDER BY 1"),
                         {customerKey})
                 .rows)
            out << join(r);
        for (const db::Row& r :
             conn()
                 .select(QStringLiteral(
                             "SELECT S_TOP_GOGAEKNAME, S_TOP_SAUP_GOGAEKNAME, S_TOP_GOGUBUN_S, "
                             "S_TOP_GO_JIYEG_S, S_TOP_TEL1, S_TOP_DAMDANGNAME_S FROM PANMAE "
                             "WHERE SAE_GO_COUNT = ? ORDER BY PANMAE_COUNT"),
                         {customerKey})
                 .rows)
            out << join(r);
        return out;
    }

    // A null becomes an empty part, so positions hold: "A", null, "B" gives "A||B".
    static QString join(const db::Row& r) {
        QStringList parts;
        for (const QVariant& v : r) parts << v.toString();
        return parts.join('|');
    }

    TestDb t;
    QString today;
};

}  // namespace vimbo::test
