#pragma once
// The month sums against the slips and lines they stand for, worked out here
// in whole units: each key's sums before every month and over all months, to
// the last stored digit, and no rows for keys that keep none.
#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <cmath>
#include <map>

#include "core/db/fbconnection.h"
#include "core/schema/monthsums.h"

namespace vimbo::test {

// An amount in the table's units (hundredths or ten-thousandths), rounded
// half away from zero as the sums count it.
inline qint64 units(double v, int places) { return std::llround(v * std::pow(10.0, places)); }

// A month-sum table against the sums over the rows it stands for, computed
// here in whole units: for every key and every month from before the first to
// after the last, each of the key's two sums before that month as the totals
// read them, and its row of all months, to the last stored digit.
inline void expectSumsMatch(db::Connection& c, const char* table, const char* key, const char* col0,
                            const char* col1, int places, const QString& source) {
    // key -> month -> the two amounts, of every counted row of the source.
    std::map<int, std::map<int, std::pair<qint64, qint64>>> moves;
    int first = 999912, last = 100001;
    for (const db::Row& r : c.select(source).rows) {
        const int m = r[1].toInt();
        auto& v = moves[r[0].toInt()][m];
        v.first += units(r[2].toDouble(), places);
        v.second += units(r[3].toDouble(), places);
        first = std::min(first, m);
        last = std::max(last, m);
    }
    auto next = [](int m) { return m % 100 == 12 ? (m / 100 + 1) * 100 + 1 : m + 1; };
    const auto before = [&](const char* col) {
        return schema::sumsBeforeMonthSql(QLatin1String(table), QLatin1String(key),
                                          QStringLiteral("%1.") + QLatin1String(col))
            .replace(QStringLiteral(":M"), QStringLiteral("?"));
    };
    const QString sql = QStringLiteral(
                            "SELECT A.%1, A.%2, A.%3, %4, %5 FROM %6 A WHERE "
                            "A.SUM_MONTH = ?")
                            .arg(QLatin1String(key), QLatin1String(col0), QLatin1String(col1),
                                 before(col0), before(col1), QLatin1String(table));
    const double scale = std::pow(10.0, places);
    // Stored exactly: the nearest double of the decimal sum.
    auto exact = [&](double stored, qint64 expected) { return stored == double(expected) / scale; };
    for (int m = first; m <= next(next(last)); m = next(m)) {
        std::map<int, std::array<double, 4>> stored;  // sums before m, sums of all months
        for (const db::Row& r : c.select(sql, {m, m, m, m, schema::kAllMonths}).rows)
            stored[r[0].toInt()] = {r[3].toDouble(), r[4].toDouble(), r[1].toDouble(),
                                    r[2].toDouble()};
        for (const auto& [k, months] : moves) {
            qint64 a = 0, b = 0, ta = 0, tb = 0;
            for (const auto& [month, v] : months) {
                if (month < m) a += v.first, b += v.second;
                ta += v.first, tb += v.second;
            }
            if (!stored.count(k)) {
                EXPECT_TRUE(ta == 0 && tb == 0) << table << " " << k;
                continue;
            }
            const auto& s = stored[k];
            EXPECT_TRUE(exact(s[0], a)) << table << " " << k << " before " << m << ": " << s[0];
            EXPECT_TRUE(exact(s[1], b)) << table << " " << k << " before " << m << ": " << s[1];
            EXPECT_TRUE(exact(s[2], ta)) << table << " " << k << ": " << s[2];
            EXPECT_TRUE(exact(s[3], tb)) << table << " " << k << ": " << s[3];
        }
        // Keys whose rows all went elsewhere hold nothing.
        for (const auto& [k, v] : stored)
            if (!moves.count(k)) {
                EXPECT_EQ(v[0], 0) << table << " " << k;
                EXPECT_EQ(v[1], 0) << table << " " << k;
            }
    }
}

inline void expectCustomerSums(db::Connection& c) {
    expectSumsMatch(c, "GOGAEK_MONTH_SUM", "GOGAEKCOUNT", "TOP_PANMAE_MISU_PAY",
                    "TOP_MAEIB_MISU_PAY", schema::kAmountPlaces,
                    QStringLiteral("SELECT GOGAEKCOUNT, EXTRACT(YEAR FROM PANMAEDATE) * 100 + "
                                   "EXTRACT(MONTH FROM PANMAEDATE), COALESCE(TOP_PANMAE_MISU_PAY, "
                                   "0), COALESCE(TOP_MAEIB_MISU_PAY, 0) FROM PANMAETOP WHERE "
                                   "PANMAEDATE IS NOT NULL AND JUNPU_GUBUN > 2 AND JUNPU_GUBUN < 7 "
                                   "AND GOGAEKCOUNT >= 0"));
    // Slips without a customer make no row.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK_MONTH_SUM WHERE GOGAEKCOUNT < "
                                      "0"))
                  .toInt(),
              0);
}

// The stock a line moves, as the product sums count it.
inline const QString kMovedSql = QStringLiteral(
    "((COALESCE(MAEIB_GIBUN_SURANG, 0) - COALESCE(MAEIB_BANCHUL_SURANG, 0)) - "
    "(COALESCE(MAECHUL_GIBUN_SURANG, 0) - COALESCE(MAECHUL_BANIB_SURANG, 0)))");

inline void expectProductSums(db::Connection& c) {
    expectSumsMatch(c, "JAEPUM_MONTH_SUM", "JAEPUMCOUNT", "MOVED", "KEEPER_MOVED",
                    schema::kQuantityPlaces,
                    QStringLiteral("SELECT JAEPUMCOUNT, EXTRACT(YEAR FROM PANMAEDATE) * 100 + "
                                   "EXTRACT(MONTH FROM PANMAEDATE), %1, CASE WHEN "
                                   "S_TOP_GOGAEKNAME = '<<재고관리>>' THEN %1 ELSE 0 END FROM "
                                   "PANMAE WHERE PANMAEDATE IS NOT NULL AND JAEPUMCOUNT > 0")
                        .arg(kMovedSql));
    // Free-text lines and lines without a product make no row.
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM_MONTH_SUM WHERE JAEPUMCOUNT <= 0"))
            .toInt(),
        0);
}

// A database of the release before the sums: their tables, routines and
// marks gone, with our own step's mark, so the next sign-in makes them.
inline void makeReleaseBeforeTheSums(db::Connection& c) {
    c.clearStatementCache();
    for (const char* drop :
         {"DROP TRIGGER PANMAETOP_MONTH_SUM", "DROP TRIGGER PANMAE_MONTH_SUM",
          "DROP PROCEDURE GOGAEK_MONTH_SUM_ADD", "DROP PROCEDURE JAEPUM_MONTH_SUM_ADD",
          "DROP TABLE GOGAEK_MONTH_SUM", "DROP TABLE JAEPUM_MONTH_SUM"})
        c.executeDdl(QLatin1String(drop));
    c.execute(
        QStringLiteral("DELETE FROM MAX_TABLE_DB WHERE TABLE_NAME IN ('MONTH_SUMS', "
                       "'UPGRADE_OWN_STEP')"));
}

inline int triggerCount(db::Connection& c, const char* name) {
    return c
        .scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"),
                {QLatin1String(name)})
        .toInt();
}

}  // namespace vimbo::test
