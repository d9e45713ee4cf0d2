/*
 * Selects rows for a key list chunk by chunk, binding each chunk's keys before the fixed
 * parameters and passing its rows to the callback.
 */
#include "core/db/keychunks.h"

#include <QStringList>

namespace vimbo::db {

QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

void eachRowOfKeys(Connection& conn, Transaction* tr, const QString& sql,
                   const std::vector<int>& keys, const Params& after,
                   const std::function<void(const Row&)>& each) {
    const QString chunked = sql.arg(placeholders(kKeysPerStatement));
    // 120 keys make three selects, the last padded with 30 copies of keys[100]; an empty list runs
    // none.
    for (size_t start = 0; start < keys.size(); start += kKeysPerStatement) {
        Params p;
        for (size_t i = start; i < start + kKeysPerStatement; ++i)
            p << (i < keys.size() ? keys[i] : keys[start]);
        for (const QVariant& v : after) p << v;
        // A key that appears in two chunks has its rows delivered twice.
        for (const Row& r : conn.select(chunked, p, tr).rows) each(r);
    }
}

}  // namespace vimbo::db
