/*
 * Reads and prunes the four-level money tree in plain SQL. Deletion works downwards: a category
 * delete runs the subject delete for each of its subjects, and that one removes the memos first.
 * Each delete comes in two forms, one joining the caller's transaction and one opening its own
 * around the first. The name lists run through one helper that returns a query's first column. The
 * entry lists find children by the parent's name, while the search lists turn the name into a key
 * first.
 */
#include "ledgers/paytree.h"

#include <QString>

#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"

namespace vimbo::ledgers::paytree {

// Counts with the same bound deleteSubject uses for its memos, so the result is the number of
// memos that deleting this subject would take along. Keys up to 2 are left out.
int memoCount(db::Connection& conn, int subjectKey) {
    return conn
        .scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_HANGMUK WHERE PAY_GRUB_COUNT = ? "
                               "AND PAY_HM_COUNT > 2"),
                {subjectKey})
        .toInt();
}

// Uses the same filter as the subject query in deleteCategory, so both agree on which subjects
// belong to the category.
int subjectCount(db::Connection& conn, int categoryKey) {
    return conn
        .scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_GRUB WHERE PAY_T_GRUB_COUNT = ? "
                               "AND PAY_GRUB_COUNT > 2"),
                {categoryKey})
        .toInt();
}

void deleteMemo(db::Connection& conn, db::Transaction& tr, int memoKey) {
    // A built-in key is a silent no-op, not an error, so callers get no sign that nothing was
    // deleted.
    if (builtIn(memoKey)) return;
    conn.execute(QStringLiteral("DELETE FROM PAY_HANGMUK WHERE PAY_HM_COUNT = ?"), {memoKey}, &tr);
}

void deleteSubject(db::Connection& conn, db::Transaction& tr, int subjectKey) {
    if (builtIn(subjectKey)) return;
    // Memos go before their subject, so no step leaves memos pointing to a subject that is already
    // gone. The bound keeps built-in memos even when they hang under this subject.
    conn.execute(QStringLiteral("DELETE FROM PAY_HANGMUK WHERE PAY_GRUB_COUNT = ? AND PAY_HM_COUNT > 2"),
                 {subjectKey}, &tr);
    conn.execute(QStringLiteral("DELETE FROM PAY_GRUB WHERE PAY_GRUB_COUNT = ?"), {subjectKey}, &tr);
}

void deleteCategory(db::Connection& conn, db::Transaction& tr, int categoryKey) {
    if (builtIn(categoryKey)) return;
    // The subject keys are read inside the caller's transaction, so subjects it has added or
    // removed so far are taken into account.
    const db::QueryResult subjects = conn.select(
        QStringLiteral("SELECT PAY_GRUB_COUNT FROM PAY_GRUB WHERE PAY_T_GRUB_COUNT = ? "
                       "AND PAY_GRUB_COUNT > 2 ORDER BY PAY_GRUB_COUNT"),
        {categoryKey}, &tr);
    // Going through deleteSubject takes each subject's memos too; one DELETE on PAY_GRUB by
    // category would leave them behind.
    for (const db::Row& s : subjects.rows) deleteSubject(conn, tr, s[0].toInt());
    conn.execute(QStringLiteral("DELETE FROM PAY_T_GRUB WHERE PAY_T_GRUB_COUNT = ?"), {categoryKey},
                 &tr);
}

// The lambda passes tr, which selects the overload that does the work; this one adds only the
// transaction around it.
void deleteMemo(db::Connection& conn, int memoKey) {
    db::runInTransaction(conn, [&](db::Transaction& tr) { deleteMemo(conn, tr, memoKey); });
}
void deleteSubject(db::Connection& conn, int subjectKey) {
    db::runInTransaction(conn, [&](db::Transaction& tr) { deleteSubject(conn, tr, subjectKey); });
}
void deleteCategory(db::Connection& conn, int categoryKey) {
    db::runInTransaction(conn, [&](db::Transaction& tr) { deleteCategory(conn, tr, categoryKey); });
}

bool removeUnnamed(db::Connection& conn, const std::vector<std::pair<int, int>>& added) {
    struct Table {
        const char *table, *key, *name;
    };
    // The order follows the levels: entry 0 is level 2, entry 2 is level 4. A new entry must keep
    // level - 2 as its index.
    static const Table kTables[] = {{"PAY_T_GRUB", "PAY_T_GRUB_COUNT", "PAY_T_NAME"},
                                    {"PAY_GRUB", "PAY_GRUB_COUNT", "PAY_GRUB_NAME"},
                                    {"PAY_HANGMUK", "PAY_HM_COUNT", "SAE_BULU_NAME"}};
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        bool removed = false;
        for (const auto& [level, key] : added) {
            // Other levels are skipped, which also keeps the index below within 0 to 2.
            if (level < 2 || level > 4) continue;
            const Table& t = kTables[level - 2];
            // Table and column names can't be bound as parameters, so they are put into the text
            // from the fixed list above; the key stays a parameter. The name is tested in the
            // DELETE itself, so no separate read can go stale. A key listed twice matches nothing
            // the second time, and removed stays true.
            removed |= conn.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND (%3 IS NULL OR "
                                                   "%3 = '')")
                                        .arg(QLatin1String(t.table), QLatin1String(t.key),
                                             QLatin1String(t.name)),
                                    {key}, &tr) > 0;
        }
        return removed;
    });
}

namespace {

// Returns the first column of each row as text, in the query's order. A NULL becomes an empty
// string, so the list has as many entries as the query has rows.
QStringList column(db::Connection& conn, const QString& sql, const db::Params& params = {}) {
    QStringList out;
    for (const db::Row& r : conn.select(sql, params).rows) out << r[0].toString();
    return out;
}

}  // namespace

QStringList categoryNames(db::Connection& conn) {
    return column(conn, QStringLiteral("SELECT PAY_T_NAME FROM PAY_T_GRUB ORDER BY PAY_T_GRUB_COUNT"));
}

QStringList categoryNames(db::Connection& conn, int direction) {
    return column(conn,
                  QStringLiteral("SELECT PAY_T_NAME FROM PAY_T_GRUB WHERE PAY_T_GRUB_COUNT > 2 "
                                 "AND PAY_SJ_COUNT = ? ORDER BY PAY_T_GRUB_COUNT"),
                  {direction});
}

QStringList subjectNames(db::Connection& conn) {
    return column(conn, QStringLiteral("SELECT PAY_GRUB_NAME FROM PAY_GRUB ORDER BY PAY_GRUB_COUNT"));
}

// Matches the category name stored in the subject row, not a key, so subjects of two categories
// with the same name come out in one list.
QStringList subjectNames(db::Connection& conn, const QString& category) {
    return column(conn,
                  QStringLiteral("SELECT PAY_GRUB_NAME FROM PAY_GRUB WHERE PAY_GRUB_COUNT > 2 "
                                 "AND PAY_T_NAME = ? ORDER BY PAY_GRUB_COUNT"),
                  {category});
}

QStringList memoNames(db::Connection& conn) {
    return column(conn,
                  QStringLiteral("SELECT SAE_BULU_NAME FROM PAY_HANGMUK ORDER BY PAY_HM_COUNT"));
}

QStringList memoNames(db::Connection& conn, const QString& subject) {
    return column(conn,
                  QStringLiteral("SELECT SAE_BULU_NAME FROM PAY_HANGMUK WHERE PAY_GRUB_COUNT > 2 "
                                 "AND PAY_GRUB_NAME = ? ORDER BY PAY_HM_COUNT"),
                  {subject});
}

// Only NULL codes are dropped; an empty code or one used by several subjects appears as often as
// it is stored.
QStringList subjectCodes(db::Connection& conn) {
    return column(conn, QStringLiteral("SELECT PAY_GRUB_CODE_NAME FROM PAY_GRUB WHERE "
                                       "PAY_GRUB_CODE_NAME IS NOT NULL ORDER BY PAY_GRUB_CODE_NAME"));
}

std::optional<QString> subjectCode(db::Connection& conn, const QString& subject) {
    const QStringList codes =
        column(conn,
               QStringLiteral("SELECT PAY_GRUB_CODE_NAME FROM PAY_GRUB WHERE PAY_GRUB_COUNT > 2 "
                              "AND PAY_GRUB_NAME = ?"),
               {subject});
    // No value means that no such subject exists. A subject whose code is NULL gives an empty
    // string instead, so callers can tell the two apart.
    if (codes.isEmpty()) return std::nullopt;
    return codes.first();
}

// When several subjects share a code, the one with the lowest key wins through the ORDER BY. The
// fields are handed on as stored, so a NULL stays a null QVariant.
std::optional<SubjectPath> subjectByCode(db::Connection& conn, const QString& code) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT PAY_SELECT, PAY_T_NAME, PAY_GRUB_NAME, PAY_GRUB_CODE_NAME FROM "
                       "PAY_GRUB WHERE PAY_GRUB_CODE_NAME = ? ORDER BY PAY_GRUB_COUNT"),
        {code});
    if (r.rows.empty()) return std::nullopt;
    const db::Row& v = r.rows[0];
    return SubjectPath{v[0], v[1], v[2], v[3]};
}

std::optional<double> presetAmount(db::Connection& conn, const QString& memo) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT SAE_BULU_GIBUN_PAY FROM PAY_HANGMUK WHERE SAE_BULU_NAME = ?"),
        {memo});
    if (r.rows.empty()) return std::nullopt;
    // A preset stored without an amount yields 0, while an unknown name yields no value.
    return r.rows[0][0].toDouble();
}

QStringList searchCategoryNames(db::Connection& conn) {
    return column(conn, QStringLiteral("SELECT PAY_T_NAME FROM PAY_T_GRUB"));
}

QStringList searchSubjectNames(db::Connection& conn, const QString& category) {
    const QVariant key = conn.scalar(
        QStringLiteral("SELECT FIRST 1 PAY_T_GRUB_COUNT FROM PAY_T_GRUB WHERE PAY_T_NAME = ?"),
        {category});
    // A null key means the name was not found, and the list widens to all categories. When it is
    // found, the filter goes by key, so a second category of the same name adds nothing.
    if (key.isNull())
        return column(conn, QStringLiteral("SELECT PAY_GRUB_NAME FROM PAY_GRUB WHERE PAY_GRUB_COUNT > 2"));
    return column(conn,
                  QStringLiteral("SELECT PAY_GRUB_NAME FROM PAY_GRUB WHERE PAY_GRUB_COUNT > 2 "
                                 "AND PAY_T_GRUB_COUNT = ?"),
                  {key});
}

// Works as searchSubjectNames does, one level down: the name becomes the key of one subject, and
// without a key the list covers all subjects.
QStringList searchMemoNames(db::Connection& conn, const QString& subject) {
    const QVariant key = conn.scalar(
        QStringLiteral("SELECT FIRST 1 PAY_GRUB_COUNT FROM PAY_GRUB WHERE PAY_GRUB_NAME = ?"),
        {subject});
    if (key.isNull())
        return column(conn,
                      QStringLiteral("SELECT SAE_BULU_NAME FROM PAY_HANGMUK WHERE PAY_HM_COUNT > 2"));
    return column(conn,
                  QStringLiteral("SELECT SAE_BULU_NAME FROM PAY_HANGMUK WHERE PAY_HM_COUNT > 2 "
                                 "AND PAY_GRUB_COUNT = ?"),
                  {key});
}

}  // namespace vimbo::ledgers::paytree
