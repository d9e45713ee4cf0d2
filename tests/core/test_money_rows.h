/*
 * Gives the money tests a small fixture that writes customers, slip headers and slip lines under
 * keys the test picks, then reads single columns back for checking. Creating it also fixes the
 * session's user and working date. The row writers share one INSERT builder, which joins the open
 * batch transaction when there is one, while the readers run a SELECT for one value. Each line
 * carries its header's key and each header its customer's, so tests insert them in that order.
 */
#pragma once
// Slips, lines and customers written with plain SQL and explicit keys for the
// money tests, and reads of single columns.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/session.h"
#include "core/settings.h"
#include "support/testdb.h"

namespace vimbo::test {

using Cols = std::vector<std::pair<QString, QVariant>>;

class MoneyRows {
  public:
    // The totals tests expect these exact values back: the user name in LOGIN_NAME, and the
    // working date in place of an empty slip date.
    explicit MoneyRows(TestDb& t) : conn_(t.conn()) {
        session().userName = QStringLiteral("홍길동");
        session().workingDate = QStringLiteral("2024-05-10");
        session().mode = QStringLiteral("단일 제품");
    }

    // Names, marks and params grow in the same loop, so the nth question mark belongs to the nth
    // column. Only the values are bound; table and column names go into the SQL text as given.
    void insert(const QString& table, const Cols& cols) {
        QStringList names, marks;
        db::Params params;
        for (const auto& [c, v] : cols) {
            names << c;
            marks << QStringLiteral("?");
            params << v;
        }
        conn_.execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            params, batch_.get());
    }

    // Inserts between these two go into one transaction (many rows, one commit).
    void beginBatch() { batch_ = conn_.begin(); }
    // Needs a beginBatch first, since batch_ is dereferenced. The reset brings back the null
    // pointer, so later inserts run outside the batch.
    void commitBatch() {
        batch_->commit();
        batch_.reset();
    }

    void customer(int key, const QString& name, const Cols& extra = {}) {
        Cols c{{"GOGAEKCOUNT", key}, {"GOGAEKNAME", name}, {"GG_SG_M_GOGAEKCOUNT", 0}};
        c.insert(c.end(), extra.begin(), extra.end());
        insert(QStringLiteral("GOGAEK"), c);
    }

    // A slip header of a kind; extra columns override nothing, they add.
    void slip(int key, int customer, int kind, const QString& kindText, const QDate& date,
              const Cols& extra = {}) {
        // A column listed here must not come again in extra, or the INSERT would name it twice.
        Cols c{{"PANMAE_TOP_COUNT", key},
               {"GOGAEKCOUNT", customer},
               {"JUNPU_GUBUN", kind},
               {"JUNPU_GUBUN_S", kindText},
               {"PANMAEDATE", date}};
        c.insert(c.end(), extra.begin(), extra.end());
        insert(QStringLiteral("PANMAETOP"), c);
    }

    void line(int key, int header, int no, double quantity, double amount, const Cols& extra = {}) {
        Cols c{{"PANMAE_COUNT", key},
               {"PANMAE_TOP_COUNT", header},
               {"PANMAE_NO", no},
               {"SURANG", quantity},
               {"PANMAEPAY", amount}};
        c.insert(c.end(), extra.begin(), extra.end());
        insert(QStringLiteral("PANMAE"), c);
    }

    QVariant value(const QString& table, const QString& keyColumn, int key, const QString& column) {
        return conn_.scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, keyColumn), {key});
    }
    QVariant top(int key, const QString& column) {
        return value(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"), key, column);
    }
    QVariant ln(int key, const QString& column) {
        return value(QStringLiteral("PANMAE"), QStringLiteral("PANMAE_COUNT"), key, column);
    }
    QVariant go(int key, const QString& column) {
        return value(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"), key, column);
    }

    void setOption(const QString& column, const QString& value) {
        settings::setLanCon1(column, value);
    }

    db::Connection& conn() { return conn_; }

  private:
    // Borrowed from the TestDb, which therefore has to outlive this object.
    db::Connection& conn_;
    std::unique_ptr<db::Transaction> batch_;
};

// "null" for an empty value, the number or text otherwise: compact expectations.
inline QString shown(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("null");
    // Seventeen significant digits keep two different doubles from printing alike.
    if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

}  // namespace vimbo::test

// Readable failures for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
