/*
 * Edits short code lists through datasets found in DM1, with a CodeTable naming the columns so
 * that the same functions serve several tables. Order values are meant to run 1..n in row order,
 * and appending and moving build on that. Functions that wander over the rows while renumbering
 * leave the cursor elsewhere, so their callers or they themselves go back by key. The salesperson
 * change spans two datasets: the name comes from the current salesperson row and is written to the
 * matching customers in one transaction.
 */
#include "customers/codetables.h"

#include <QStringList>
#include <utility>

#include "core/db/dataset.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/messages.h"

namespace vimbo::customers {

namespace {
QString f(const char* name) { return QString::fromLatin1(name); }
// Reads the first character, so order must point to a string and never be nullptr.
bool hasOrder(const CodeTable& t) { return *t.order != 0; }

// Writes one field of the current row and posts it. If setting or posting throws, the edit is
// cancelled first, so the dataset is not left in edit state with a half-made change.
void setAndPost(db::Dataset& ds, const QString& field, const QVariant& value) {
    ds.edit();
    try {
        ds.setValue(field, value);
        ds.post();
    } catch (...) {
        ds.cancel();
        throw;
    }
}

const char* const kMoveRefused = "구입처 자료가 없습니다.";

// The title is dropped unless the table asks for titled refusals.
void refuse(const CodeTable& t, const QString& text, const char* title) {
    if (t.titledRefusals)
        ui::showMessage(text, QString::fromUtf8(title));
    else
        ui::showMessage(text);
}

void refuseMove(const CodeTable& t) {
    refuse(t, QString::fromUtf8(t.moveRefusal ? t.moveRefusal : kMoveRefused), "자료이동불가");
}
}  // namespace

const CodeTable& categoryTable() {
    // The members left out keep their defaults: untitled refusals and the kMoveRefused text.
    static const CodeTable t{"Go_GuBun_Query1", "GO_COUNT", "GOSELECT", "GOSELECT_NO"};
    return t;
}
const CodeTable& salespersonTable() {
    static const CodeTable t{"JikWon_Query1", "JIKWON_COUNT", "JIKWONNAME", ""};
    return t;
}
const CodeTable& regionTable() {
    static const CodeTable t{"GO_JIYEG_GUBUN_Query1", "GO_COUNT", "GO_JIYEG_NAME", "GO_JIYEG_NO"};
    return t;
}

db::Dataset& codeDataset(const CodeTable& table) {
    db::Dataset* ds = DM1->dataset(f(table.dataset));
    if (!ds->isOpen()) ds->open();
    return *ds;
}

QStringList codeNames(const CodeTable& table) {
    db::Dataset* ds = DM1->dataset(f(table.dataset));
    // Posted before the reopen so that a pending edit is stored and its name appears in the list.
    if (ds->editing()) ds->post();
    ds->reopen();
    QStringList names;
    const int c = ds->fieldIndex(f(table.name));
    for (int r = 0; r < ds->rowCount(); ++r) names << ds->valueAt(r, c).toString();
    return names;
}

void appendCodeRow(db::Dataset& ds, const CodeTable& table) {
    if (ds.editing()) ds.post();
    if (!hasOrder(table)) {
        ds.insert();
        return;
    }
    // The next value comes from the last row, not from a maximum, so the rows must be in order:
    // after 1, 2, 3 the new row gets 4, and in an empty table 1.
    int last = 0;
    if (!ds.isEmpty()) {
        ds.last();
        last = ds.integer(f(table.order));
    }
    ds.append();
    ds.setValue(f(table.order), last + 1);
}

bool deleteCodeRow(db::Dataset& ds, const CodeTable& table) {
    // A row still being inserted was never stored, so cancelling it is enough and no renumbering
    // is needed.
    if (ds.state() == db::Dataset::State::Insert) {
        ds.cancel();
        return true;
    }
    if (ds.isEmpty()) return false;
    if (ds.integer(f(table.key)) == 1) {
        refuse(table, QStringLiteral("[ 삭제불가 ] 자료집계를 위해 기본 자료는 있어야 합니다."),
               "삭제불가");
        return false;
    }
    ds.remove();
    if (!hasOrder(table) || ds.isEmpty()) return true;
    // The row the dataset stands on after the removal. Renumbering moves the cursor, so the key is
    // needed to return to it. Removing the second of 1, 2, 3, 4 leaves 1, 3, 4, which becomes 1,
    // 2, 3.
    const QVariant current = ds.value(f(table.key));
    renumberCodeRows(ds, table);
    ds.locate(f(table.key), current);
    return true;
}

void renumberCodeRows(db::Dataset& ds, const CodeTable& table) {
    if (!hasOrder(table)) return;
    const int c = ds.fieldIndex(f(table.order));
    for (int r = 0; r < ds.rowCount(); ++r) {
        const QVariant v = ds.valueAt(r, c);
        // Rows that already hold their number are skipped, which saves a post for each.
        if (!v.isNull() && v.isValid() && v.toInt() == r + 1) continue;
        // valueAt reads without moving, but setAndPost writes the current row. The cursor stays on
        // the last row changed, so the caller has to restore it.
        ds.moveTo(r);
        setAndPost(ds, f(table.order), r + 1);
    }
}

bool renumberWhenFirstEmpty(db::Dataset& ds, const CodeTable& table) {
    if (!hasOrder(table) || ds.isEmpty()) return false;
    // Only the first row decides: once it has a value, gaps further down are left alone.
    const QVariant first = ds.valueAt(0, ds.fieldIndex(f(table.order)));
    if (!first.isNull() && first.isValid()) return false;
    const QVariant current = ds.value(f(table.key));
    for (int r = 0; r < ds.rowCount(); ++r) {
        ds.moveTo(r);
        setAndPost(ds, f(table.order), r + 1);
    }
    ds.locate(f(table.key), current);
    return true;
}

bool moveCodeRowUp(db::Dataset& ds, const CodeTable& table) {
    if (ds.editing()) ds.post();
    if (ds.rowCount() < 2) {
        refuseMove(table);
        return false;
    }
    const QString order = f(table.order);
    const int value = ds.integer(order);
    if (value <= 1) return false;
    const QVariant key = ds.value(f(table.key));
    // Works as a swap only while neighbours differ by one. With A1, B2, C3 and the cursor on C, C
    // becomes 2, then B becomes 3, and the reopen reads the rows afresh. Both rows hold 2 between
    // the posts.
    setAndPost(ds, order, value - 1);
    ds.prior();
    setAndPost(ds, order, ds.integer(order) + 1);
    ds.reopen();
    ds.locate(f(table.key), key);
    return true;
}

bool moveCodeRowDown(db::Dataset& ds, const CodeTable& table) {
    if (ds.editing()) ds.post();
    if (ds.rowCount() < 2) {
        refuseMove(table);
        return false;
    }
    if (ds.eof()) return false;
    const QString order = f(table.order);
    const QVariant key = ds.value(f(table.key));
    // The mirror of moveCodeRowUp: with A1, B2 and the cursor on A, A becomes 2 and then B becomes
    // 1.
    setAndPost(ds, order, ds.integer(order) + 1);
    // On the last row there is no next row and the second change undoes the first.
    ds.next();
    setAndPost(ds, order, ds.integer(order) - 1);
    ds.reopen();
    ds.locate(f(table.key), key);
    return true;
}

BulkChangeResult bulkChangeSalesperson(db::Dataset& salespersons, db::Dataset& customers,
                                       const QString& oldName) {
    if (salespersons.editing()) salespersons.post();
    const QString newName =
        salespersons.isEmpty() ? QString() : salespersons.text(QStringLiteral("JIKWONNAME"));
    if (oldName.isEmpty()) {
        ui::showMessage(
            QStringLiteral("기존에 영업담당자 명이 없는경우, 자료를 일괄적용할수 없습니다."));
        return BulkChangeResult::Stopped;
    }
    if (oldName == newName) {
        ui::showMessage(
            QStringLiteral("[같은자료 변경불가] 기존에 영업담당명과 변경할 담당자 명이 같습니다."));
        return BulkChangeResult::Stopped;
    }
    if (!ui::askYesNo(QStringLiteral("[영업담당자명 일괄변경]\r\r") + oldName +
                      QStringLiteral(" ===> ") + newName +
                          QStringLiteral("\r\r거래처/업체의 영업담당자를 일괄병경하시겠습니까?"),
                      QStringLiteral("자료변경확인"), ui::Icon::Warning))
        return BulkChangeResult::Stopped;
    // The current customer's key, taken before the select is narrowed. Whether that customer is
    // among the changed ones later decides between Changed and ChangedCloseWindow.
    const QVariant remembered = customers.isOpen() && !customers.isEmpty()
                                    ? customers.value(QStringLiteral("GOGAEKCOUNT"))
                                    : QVariant();

    customers.close();
    customers.clearParams();
    customers.setSelectSql(
        QStringLiteral("Select * From GoGaek\nWhere (DAMDANGNAME_S = :A_DAMDANGNAME_S)"));
    customers.setParam(QStringLiteral("A_DAMDANGNAME_S"), oldName.trimmed());
    customers.open();
    if (customers.isEmpty()) {
        ui::showMessage(QStringLiteral("변경할 영업담당명이 없습니다. 다시 확인하시기 바랍니다."));
        // The dataset stays open on this empty selection.
        return BulkChangeResult::Stopped;
    }
    // One transaction for the whole change: all customers move or none. A
    // run that waited for another PC runs again on the rows as they are now.
    bool first = true;
    try {
        db::runInTransaction(*customers.connection(), [&](db::Transaction& tr) {
            // Posts go through this transaction only while it is set. Both ways out clear the
            // pointer, because tr does not outlive the run.
            customers.setTransaction(&tr);
            try {
                // The first run uses the rows opened above. exchange clears the flag, so a
                // repeated run fetches the rows again.
                if (!std::exchange(first, false)) customers.reopen();
                // Posted rows no longer match the select, so the loop relies on them staying in
                // the fetched set until the next reopen.
                for (int r = 0; r < customers.rowCount(); ++r) {
                    customers.moveTo(r);
                    setAndPost(customers, QStringLiteral("DAMDANGNAME_S"), newName);
                }
            } catch (...) {
                customers.setTransaction(nullptr);
                throw;
            }
            customers.setTransaction(nullptr);
        });
    } catch (...) {
        // Opened again before the error travels on, so the caller is not left with a closed
        // dataset.
        customers.open();
        throw;
    }
    const bool found =
        remembered.isValid() && customers.locate(QStringLiteral("GOGAEKCOUNT"), remembered);
    if (!found) customers.first();
    ui::showMessage(
        QStringLiteral("[영업담당 자료변경 완료]\r\r영업담당명을 정상적으로 변경했습니다."));
    return found ? BulkChangeResult::Changed : BulkChangeResult::ChangedCloseWindow;
}

}  // namespace vimbo::customers
