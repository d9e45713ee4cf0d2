#include "customers/slipconflict.h"

#include <QList>
#include <utility>

#include "core/db/dataset.h"
#include "core/db/fbconnection.h"
#include "core/db/sinceread.h"
#include "core/particles.h"
#include "core/shownnames.h"
#include "customers/hubqueries.h"

namespace vimbo::customers::hub {

namespace {

const QString kSlipKey = QStringLiteral("PANMAE_TOP_COUNT");
const QString kLineKey = QStringLiteral("PANMAE_COUNT");

// The current line's key, 0 when there is none.
int currentLine(db::Dataset& lines) {
    if (!lines.isOpen() || lines.isEmpty() || lines.state() == db::Dataset::State::Insert) return 0;
    return lines.integer(kLineKey);
}

bool lineExists(db::Connection& conn, int line) {
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_COUNT = ?"), {line})
               .toInt() > 0;
}

}  // namespace

QString lineGoneMessage(const QString& line) {
    if (line.isEmpty()) return kLineGoneMessage;
    return QStringLiteral("[ 자료없음 ] %1 다른 PC에서 삭제되었습니다.")
        .arg(withParticle(line, Particle::Topic));
}

SlipConflict checkSlipConflict(TDM1& dm, bool oldestFirst, QString* goneLine) {
    db::Dataset& top = *dm.dataset(QStringLiteral("PanTop_Query1"));
    db::Dataset& lines = *dm.dataset(QStringLiteral("SaeBu_Query1"));
    if (!top.isOpen() || top.isEmpty() || top.state() == db::Dataset::State::Insert)
        return SlipConflict::Unchanged;
    db::Connection& conn = *dm.pFIBDatabase1;
    const int slip = top.integer(kSlipKey);
    const int line = currentLine(lines);
    // Named as read: a line found gone is no longer in the lines reloaded.
    const QString lineName =
        line == 0 ? QString()
                  : shownSlipLine(top.shownAs().recordName(), [&lines](const QString& column) {
                        return lines.hasField(column) ? lines.value(column) : QVariant();
                    });
    if (goneLine) *goneLine = lineName;
    const db::QueryResult server = conn.select(
        QStringLiteral("Select PANMAE_TOP_COUNT,DATA_EDIT_DATE,DATA_EDIT_TIME From PANMAETOP "
                       "Where PANMAE_TOP_COUNT = ?"),
        {slip});
    const bool gone = server.rows.empty();
    if (!gone &&
        db::sameStoredValue(server.rows[0][1], top.oldValue(QStringLiteral("DATA_EDIT_DATE"))) &&
        db::sameStoredValue(server.rows[0][2], top.oldValue(QStringLiteral("DATA_EDIT_TIME")))) {
        if (line == 0 || lineExists(conn, line)) return SlipConflict::Unchanged;
        reloadLines(dm);
        return SlipConflict::LineGone;
    }

    // Header fields typed but not yet posted go onto the reloaded row, each
    // with the value the window read before it.
    struct Typed {
        QString field;
        QVariant value, asRead;
    };
    QList<Typed> typed;
    if (top.editing()) {
        for (const QString& f : top.fieldNames())
            if (!db::sameStoredValue(top.value(f), top.oldValue(f)))
                typed.append({f, top.value(f), top.oldValue(f)});
        top.cancel();
    }
    // The rows the list shows: the newest slips, every slip only when the one
    // changed elsewhere is not among them.
    if (gone) {
        reloadSlipList(dm, oldestFirst);
        reloadLines(dm);
        return SlipConflict::SlipGone;
    }
    if (!locateSlip(dm, slip, oldestFirst)) {
        reloadLines(dm);
        return SlipConflict::SlipGone;
    }
    reloadLines(dm);
    const bool lineFound = line == 0 || lines.locate(kLineKey, line);
    // A field the other PC changed as well keeps the other PC's value: the
    // clerk sees it before anything writes over it.
    db::ColumnsAsRead refused;
    if (!typed.isEmpty()) {
        top.edit();
        for (const Typed& t : typed) {
            const QVariant stored = top.value(t.field);
            if (!db::sameStoredValue(stored, t.asRead) && !db::sameStoredValue(stored, t.value))
                refused.emplace_back(t.field.toUpper(), stored);
            else
                top.setValue(t.field, t.value);
        }
    }
    if (!refused.empty()) {
        const QString table = QStringLiteral("PANMAETOP");
        const QString message = db::changedSinceReadMessage(top.shownAs(), refused);
        throw db::ChangedSinceReadError(table, slip, std::move(refused), message);
    }
    return lineFound ? SlipConflict::Reloaded : SlipConflict::LineGone;
}

}  // namespace vimbo::customers::hub
