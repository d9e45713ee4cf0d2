#include "ledgers/paytree.h"

#include <QString>

#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"

namespace vimbo::ledgers::paytree {

int memoCount(db::Connection& conn, int subjectKey) {
    return conn
        .scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_HANGMUK WHERE PAY_GRUB_COUNT = ? "
                               "AND PAY_HM_COUNT > 2"),
                {subjectKey})
        .toInt();
}

int subjectCount(db::Connection& conn, int categoryKey) {
    return conn
        .scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_GRUB WHERE PAY_T_GRUB_COUNT = ? "
                               "AND PAY_GRUB_COUNT > 2"),
                {categoryKey})
        .toInt();
}

void deleteMemo(db::Connection& conn, db::Transaction& tr, int memoKey) {
    if (builtIn(memoKey)) return;
    conn.execute(QStringLiteral("DELETE FROM PAY_HANGMUK WHERE PAY_HM_COUNT = ?"), {memoKey}, &tr);
}

void deleteSubject(db::Connection& conn, db::Transaction& tr, int subjectKey) {
    if (builtIn(subjectKey)) return;
    conn.execute(QStringLiteral("DELETE FROM PAY_HANGMUK WHERE PAY_GRUB_COUNT = ? AND PAY_HM_COUNT > 2"),
                 {subjectKey}, &tr);
    conn.execute(QStringLiteral("DELETE FROM PAY_GRUB WHERE PAY_GRUB_COUNT = ?"), {subjectKey}, &tr);
}

void deleteCategory(db::Connection& conn, db::Transaction& tr, int categoryKey) {
    if (builtIn(categoryKey)) return;
    const db::QueryResult subjects = conn.select(
        QStringLiteral("SELECT PAY_GRUB_COUNT FROM PAY_GRUB WHERE PAY_T_GRUB_COUNT = ? "
                       "AND PAY_GRUB_COUNT > 2 ORDER BY PAY_GRUB_COUNT"),
        {categoryKey}, &tr);
    for (const db::Row& s : subjects.rows) deleteSubject(conn, tr, s[0].toInt());
    conn.execute(QStringLiteral("DELETE FROM PAY_T_GRUB WHERE PAY_T_GRUB_COUNT = ?"), {categoryKey},
                 &tr);
}

void deleteMemo(db::Connection& conn, int memoKey) {
    db::runInTransaction(conn, [&](db::Transaction& tr) { deleteMemo(conn, tr, memoKey); });
}
void deleteSubject(db::Connection& conn, int subjectKey) {
    db::runInTransaction(conn, [&](db::Transaction& tr) { deleteSubject(conn, tr, subjectKey); });
}
void deleteCategory(db::Connection& conn, int categoryKey) {
    db::runInTransaction(conn, [&](db::Transaction& tr) { deleteCategory(conn, tr, categoryKey); });
}

}  // namespace vimbo::ledgers::paytree
