#include "taxinvoice/coveredslips.h"

#include <QHash>

#include "core/changes.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"

namespace vimbo::taxinvoice {

namespace {

// Slips marked per statement.
constexpr int kChunk = 50;

QString placeholders(int n) {
    QString marks;
    for (int i = 0; i < n; ++i) marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return marks;
}

}  // namespace

int markCoveredSlips(db::Connection& conn, db::Transaction& tr, int invoiceKey,
                     const std::vector<int>& slipKeys) {
    if (slipKeys.empty()) return 0;
    // One statement text for every chunk: a short chunk repeats its first key.
    const QString available =
        QStringLiteral("(SAEGUM_PRINT IS NOT NULL) AND (SAEGUM_PRINT <> '1')");
    const QString dates = QStringLiteral(
                              "SELECT PANMAE_TOP_COUNT, PANMAEDATE FROM PANMAETOP "
                              "WHERE PANMAE_TOP_COUNT IN (%1) AND %2 WITH LOCK")
                              .arg(placeholders(kChunk), available);
    const QString update = QStringLiteral(
                               "UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT = ? "
                               "WHERE PANMAE_TOP_COUNT IN (%1) AND %2")
                               .arg(placeholders(kChunk), available);
    // The read locks what it finds available, so the update marks exactly those.
    QHash<int, QVariant> found;
    for (size_t start = 0; start < slipKeys.size(); start += kChunk) {
        db::Params keys;
        for (size_t i = start; i < start + kChunk; ++i)
            keys << (i < slipKeys.size() ? slipKeys[i] : slipKeys[start]);
        const db::QueryResult r = conn.select(dates, keys, &tr);
        for (const db::Row& row : r.rows) found.insert(row[0].toInt(), row[1]);
        if (!r.rows.empty()) conn.execute(update, db::Params{invoiceKey} + keys, &tr);
    }
    const int marked = int(found.size());
    if (marked == 0) return 0;
    int historyKey = New_Table_Keys(conn, QStringLiteral("TOP_SG_HISTORY"), marked);
    const QString insert = QStringLiteral(
        "INSERT INTO TOP_SG_HISTORY (TOP_SG_HISTORY_COUNT, TOP_SG_PANMAE_TOP_COUNT, "
        "TOP_SG_SAEGUM_PRINT, TOP_SG_SAEGUM_PRINT_INT, TOP_SG_DATE) VALUES (?, ?, '1', ?, ?)");
    for (int key : slipKeys) {
        const auto it = found.constFind(key);
        if (it == found.constEnd()) continue;
        conn.execute(insert, {historyKey++, key, invoiceKey, it.value()}, &tr);
        found.erase(it);  // a key given twice is marked once
    }
    return marked;
}

int markCoveredSlips(db::Connection& conn, int invoiceKey, const std::vector<int>& slipKeys) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        const int marked = markCoveredSlips(conn, tr, invoiceKey, slipKeys);
        if (marked > 0) afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return marked;
    });
}

}  // namespace vimbo::taxinvoice
