#pragma once
// A real database with a signed-in administrator, customers and slips put
// straight into it, and a QApplication for the window tests.
#include <QApplication>
#include <QDate>
#include <QStringList>
#include <QVariantMap>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/session.h"
#include "core/settings.h"
#include "customer_fixture.h"
#include "customers/hubqueries.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

namespace vimbo::test {

inline QApplication& hubApp() { return ensureApp("test_hub"); }

class HubDb {
  public:
    HubDb() {
        hubApp();
        conn().execute(
            QStringLiteral("INSERT INTO ID_PASS (ID_COUNT, ID, ID_NAME, ID_MEM, CON_NAME) VALUES "
                           "(1, 'admin', '관리자', 'Yes', '관리자용')"));
        Session& s = session();
        s.workingDate = QStringLiteral("2024-05-20");
        s.administrator = true;
        s.userName = QStringLiteral("관리자");
        s.loginId = QStringLiteral("admin");
        s.mode = QStringLiteral("단일 제품");
    }

    TDM1& dm() { return t.dm(); }
    db::Connection& conn() { return t.conn(); }
    db::Dataset& ds(const char* name) { return *dm().dataset(QString::fromLatin1(name)); }

    void addCustomer(int key, const QString& name, const QVariantMap& columns = {}) {
        insertCustomer(conn(), key, name, columns);
    }

    // A slip header; kinds 5 and 6 get two lines.
    void addSlip(int key, int customer, int kind, const QString& kindText, const QDate& date,
                 const QVariant& name = QStringLiteral("거래"),
                 const QString& category = QString()) {
        conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, PANMAEPAY, TOP_GOGUBUN_S) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {key, customer, kind, kindText, date, name, 1000.0 * key,
             category.isEmpty() ? QVariant() : QVariant(category)});
        if (kind == 5 || kind == 6)
            for (int n = 1; n <= 2; ++n)
                conn().execute(
                    QStringLiteral(
                        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                        "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {key * 10 + n, key, n, QStringLiteral("상품%1-%2").arg(key).arg(n), 1.0 * n,
                     500.0, 500.0 * n});
    }

    // Go_Query1 on one customer and PanTop_Query1 on its slips, as the customer
    // window leaves them.
    void chooseCustomer(int key) {
        db::Dataset& go = ds("Go_Query1");
        go.close();
        go.setSelectSql(QStringLiteral("Select * From GoGaek Where GOGAEKCOUNT = :K"));
        go.setParam(QStringLiteral("K"), key);
        go.open();
        customers::hub::reloadSlipList(dm(), false);
    }

    // Keys of the rows of a dataset, in its order.
    static QList<int> keys(db::Dataset& ds, const char* field) {
        QList<int> out;
        const int c = ds.fieldIndex(QString::fromLatin1(field));
        for (int r = 0; r < ds.rowCount(); ++r) out << ds.valueAt(r, c).toInt();
        return out;
    }

    // Every row of a table as text, to compare before and after.
    QStringList dump(const QString& table, const QString& key) {
        QStringList out;
        for (const db::Row& r :
             conn().select(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, key)).rows) {
            QStringList parts;
            for (const QVariant& v : r) parts << v.toString();
            out << parts.join('|');
        }
        return out;
    }

    TestDb t;
};

}  // namespace vimbo::test
