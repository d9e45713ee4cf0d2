#include "sales/slipclose.h"

#include <algorithm>

#include "core/changes.h"
#include "core/customersave.h"
#include "core/db/sinceread.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/money/balance.h"
#include "core/money/detail.h"
#include "core/money/purchasetotals.h"
#include "core/settings.h"
#include "core/slips/headersave.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/takeback.h"
#include "core/stamps.h"
#include "sales/salerules.h"

namespace vimbo::sales {

namespace {

void update(db::Connection& conn, db::Transaction& tr, const char* table, const char* key,
            int keyValue, ColumnValues cols, const AuditStamp& stamp) {
    cols.emplace_back(QStringLiteral("LOGIN_NAME"), stamp.loginName);
    cols.emplace_back(QStringLiteral("DATA_EDIT_GUBUN"), stamp.gubun);
    cols.emplace_back(QStringLiteral("DATA_EDIT_DATE"), stamp.date);
    cols.emplace_back(QStringLiteral("DATA_EDIT_TIME"), stamp.time);
    QStringList set;
    db::Params params;
    for (const auto& [column, value] : cols) {
        set << column + QStringLiteral(" = ?");
        params << value;
    }
    params << keyValue;
    conn.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                     .arg(QLatin1String(table), set.join(QStringLiteral(", ")),
                          QLatin1String(key)),
                 params, &tr);
}

// The family's totals, from the header as stored after what this save wrote.
money::TotalsResult familyTotals(db::Connection& conn, db::Transaction& tr, SlipFamily family,
                                 int headerKey) {
    switch (family) {
        case SlipFamily::Purchase:
            return money::computePurchaseTotals(conn, tr, headerKey);
        case SlipFamily::Quotation:
        case SlipFamily::Interior:
            return money::computeQuotationTotals(conn, tr, headerKey);
        case SlipFamily::Sale:
            break;
    }
    return money::computeSaleTotals(conn, tr, headerKey);
}

// The first line's product and the number of lines; nullopt when there are none.
std::optional<std::pair<int, int>> firstLine(db::Connection& conn, db::Transaction& tr,
                                             int headerKey) {
    const db::QueryResult first = conn.select(
        QStringLiteral("SELECT FIRST 1 JAEPUMCOUNT, (SELECT COUNT(*) FROM PANMAE L WHERE "
                       "L.PANMAE_TOP_COUNT = P.PANMAE_TOP_COUNT) FROM PANMAE P "
                       "WHERE P.PANMAE_TOP_COUNT = ? ORDER BY P.PANMAE_NO, P.PANMAE_COUNT"),
        {headerKey}, &tr);
    if (first.rows.empty()) return std::nullopt;
    return std::pair{first.rows[0][0].toInt(), first.rows[0][1].toInt()};
}

// A slip an invoice holds (issued after its editor opened, on this PC or
// another): the close changes nothing the invoice reads. Edits of a bound
// column (the one list the customer window's header save keeps too), or its
// removal for want of lines, are refused; otherwise its stored figures stand
// and only the columns no invoice reads (the memo, print options) and the
// customer's own are written.
SlipCloseResult closeHeldSlip(db::Connection& conn, db::Transaction& tr, const SlipClose& close,
                              const InvoiceHold& hold) {
    SlipCloseResult result;
    const std::optional<std::pair<int, int>> first = firstLine(conn, tr, close.headerKey);
    bool changes = !first;
    ColumnValues free;  // what no invoice reads may change
    if (!changes && close.headerEdits && !close.headerEdits->empty()) {
        QStringList columns;
        for (const auto& [column, value] : *close.headerEdits) columns << column;
        const db::QueryResult stored =
            conn.select(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                            .arg(columns.join(QStringLiteral(", "))),
                        {close.headerKey}, &tr);
        for (size_t i = 0; i < close.headerEdits->size() && !stored.rows.empty(); ++i) {
            const auto& [column, value] = (*close.headerEdits)[i];
            if (db::sameStoredValue(stored.rows[0][i], value)) continue;
            if (slips::invoiceBoundColumn(column))
                changes = true;
            else
                free.emplace_back(column, value);
        }
    }
    if (changes) throw Error("close of a slip held by an invoice", invoiceHoldMessage(hold));
    const AuditStamp stamp = makeAuditStamp(conn, false);
    if (close.customerEdits && !close.customerEdits->empty())
        update(conn, tr, "GOGAEK", "GOGAEKCOUNT", close.customerKey, *close.customerEdits, stamp);
    if (!free.empty()) {
        update(conn, tr, "PANMAETOP", "PANMAE_TOP_COUNT", close.headerKey, free, stamp);
        announceAfterCommit(tr, Change::Slips, close.customerKey);
    }
    result.firstProduct = first->first;
    result.lines = first->second;
    return result;
}

SlipCloseResult closeSlip(db::Connection& conn, db::Transaction& tr, const SlipClose& close);

// A slip another PC deleted takes nothing, but what the clerk typed for its
// customer (the memo, the print choices) belongs to the customer: it is
// written all the same, unless another PC changed one of those items since.
void saveCustomerOfGoneSlip(db::Connection& conn, db::Transaction& tr, const SlipClose& close,
                            SlipCloseResult& result) {
    if (close.customerKey <= 0 || !close.customerEdits || close.customerEdits->empty()) return;
    try {
        refuseCustomerChangedSinceRead(conn, tr, close.customerKey, close.customerAsRead);
    } catch (const db::ChangedSinceReadError& refusal) {
        // Checked before anything is written: the transaction goes on.
        result.customerRefusal = refusal.userMessage();
        return;
    } catch (const db::RowGoneError& gone) {
        result.customerRefusal = gone.userMessage();
        return;
    }
    update(conn, tr, "GOGAEK", "GOGAEKCOUNT", close.customerKey, *close.customerEdits,
           makeAuditStamp(conn, false));
    announceAfterCommit(tr, Change::Customer, close.customerKey);
    result.customerSaved = true;
}

}  // namespace

SlipCloseResult closeSaleSlip(db::Connection& conn, const SlipClose& close) {
    // A header an earlier take-back found held goes once the hold ended.
    slips::takeBackLeftHeaders(conn);
    return db::runInTransaction(conn,
                                [&](db::Transaction& tr) { return closeSlip(conn, tr, close); });
}

SlipCloseResult closeSaleSlip(db::Connection& conn, db::Transaction& tr, const SlipClose& close) {
    return closeSlip(conn, tr, close);
}

namespace {

SlipCloseResult closeSlip(db::Connection& conn, db::Transaction& tr, const SlipClose& close) {
    SlipCloseResult result;
    // Every customer the slip belonged to in the editor, held in key order
    // before the slip: their balances may still count it where it stood.
    std::vector<int> customers = close.earlierCustomers;
    customers.push_back(close.customerKey);
    std::sort(customers.begin(), customers.end());
    customers.erase(std::unique(customers.begin(), customers.end()), customers.end());
    for (int customer : customers) money::holdCustomer(conn, tr, customer);
    // The earliest place in balance order the slip had in the editor.
    QDateTime from;
    bool whole = false;
    auto reach = [&](const QDateTime& date) {
        if (!date.isValid())
            whole = true;
        else if (!from.isValid() || date < from)
            from = date;
    };
    for (const QDateTime& date : close.earlierDates) reach(date);
    auto walk = [&](int customer) {
        money::recomputeCustomerBalanceFrom(
            conn, tr, customer,
            whole ? money::BalanceStart{} : money::BalanceStart{from, close.headerKey});
        announceAfterCommit(tr, Change::Slips, customer);
    };
    const db::QueryResult held = conn.select(
        QStringLiteral("SELECT PANMAEDATE, GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? "
                       "WITH LOCK"),
        {close.headerKey}, &tr);
    if (held.rows.empty()) {
        result.slipGone = true;
        saveCustomerOfGoneSlip(conn, tr, close, result);
        return result;
    }
    // Waited or not, and whether or not the other writer stamped its change:
    // an item another PC changed since the editor read it is not written over.
    slips::refuseSlipChangedSinceRead(conn, tr, close.headerKey, close.headerAsRead);
    if (close.customerKey > 0)
        refuseCustomerChangedSinceRead(conn, tr, close.customerKey, close.customerAsRead);
    if (close.family == SlipFamily::Sale)
        if (const std::optional<InvoiceHold> hold = invoiceHoldOf(conn, tr, close.headerKey))
            return closeHeldSlip(conn, tr, close, *hold);
    const bool edits = (close.customerEdits && !close.customerEdits->empty()) ||
                       (close.headerEdits && !close.headerEdits->empty());
    if (edits) {
        const AuditStamp stamp = makeAuditStamp(conn, false);
        if (close.customerEdits && !close.customerEdits->empty())
            update(conn, tr, "GOGAEK", "GOGAEKCOUNT", close.customerKey, *close.customerEdits,
                   stamp);
        if (close.headerEdits && !close.headerEdits->empty())
            update(conn, tr, "PANMAETOP", "PANMAE_TOP_COUNT", close.headerKey, *close.headerEdits,
                   stamp);
    }
    const std::optional<std::pair<int, int>> first = firstLine(conn, tr, close.headerKey);
    if (!first) {
        conn.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                     {close.headerKey}, &tr);
        result.deleted = true;
    } else {
        result.firstProduct = first->first;
        result.lines = first->second;
        familyTotals(conn, tr, close.family, close.headerKey);
    }
    // Only this slip changed: the customer's slips before the first place it
    // had keep their balances.
    reach(held.rows[0][0].toDateTime());
    const QVariant customer = held.rows[0][1];
    if (customer.isNull() ||
        std::find(customers.begin(), customers.end(), customer.toInt()) == customers.end()) {
        // Moved to another customer elsewhere: where it stood is not known.
        whole = true;
    } else if (!result.deleted) {
        const db::QueryResult now =
            conn.select(QStringLiteral("SELECT PANMAEDATE, GOGAEKCOUNT FROM PANMAETOP WHERE "
                                       "PANMAE_TOP_COUNT = ?"),
                        {close.headerKey}, &tr);
        if (now.rows.at(0)[1] != customer) whole = true;
        reach(now.rows.at(0)[0].toDateTime());
    }
    for (int c : customers) walk(c);
    return result;
}

}  // namespace

money::TotalsResult computeSlipTotals(db::Connection& conn, int headerKey, SlipFamily family) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The totals write the slip's amount: its customer first.
        money::holdSlipCustomer(conn, tr, headerKey);
        return familyTotals(conn, tr, family, headerKey);
    });
}

bool saveSlipMemo(db::Connection& conn, int headerKey, const QVariant& memo,
                  const std::optional<QVariant>& memoAsRead) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    bool stored = false;
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        if (!money::holdSlipCustomer(conn, tr, headerKey)) return;
        if (memoAsRead)
            slips::refuseSlipChangedSinceRead(conn, tr, headerKey,
                                              {{QStringLiteral("GITANAME2"), *memoAsRead}});
        stored = conn.execute(QStringLiteral("UPDATE PANMAETOP SET GITANAME2 = ?, LOGIN_NAME = ?, "
                                             "DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, "
                                             "DATA_EDIT_TIME = ? WHERE PANMAE_TOP_COUNT = ?"),
                              {memo, stamp.loginName, stamp.gubun, stamp.date, stamp.time,
                               headerKey},
                              &tr) == 1;
        if (stored) announceAfterCommit(tr, Change::Slips, -1);
    });
    return stored;
}

namespace {

// The slip's VAT and mode, nothing when it is gone.
std::optional<db::Row> vatColumns(db::Connection& conn, db::Transaction* tr, int headerKey,
                                  bool lock) {
    db::QueryResult r = conn.select(
        QStringLiteral("SELECT TOPGITAN1, TOPGITAS3 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?") +
            (lock ? QStringLiteral(" WITH LOCK") : QString()),
        {headerKey}, tr);
    if (r.rows.empty()) return std::nullopt;
    return std::move(r.rows[0]);
}

bool vatSwitchDue(const db::Row& vat, SlipFamily family) {
    if (settings::option(QStringLiteral("P_SAUPJA_GUBUN12")) != QLatin1String("1")) return false;
    if (vat[0].toDouble() != 0) return false;
    return family == SlipFamily::Purchase || vatKindIndex(vat[1].toString()) == 0;
}

}  // namespace

bool vatSwitchDue(db::Connection& conn, int headerKey, SlipFamily family) {
    const std::optional<db::Row> vat = vatColumns(conn, nullptr, headerKey, false);
    // A slip an invoice holds keeps its mode: nothing is asked.
    return vat && vatSwitchDue(*vat, family) && !invoiceHoldRefusal(conn, headerKey);
}

VatSwitch switchToVatAdded(db::Connection& conn, int headerKey, SlipFamily family) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        VatSwitch result;
        const std::optional<int> customer = money::holdSlipCustomer(conn, tr, headerKey);
        const std::optional<db::Row> vat =
            customer ? vatColumns(conn, &tr, headerKey, true) : std::nullopt;
        result.slipGone = !vat;
        if (!vat) return result;
        // Issued since the question: the invoice keeps the slip as it was.
        refuseInvoicedSlip(conn, tr, headerKey);
        if (!vatSwitchDue(*vat, family)) return result;
        update(conn, tr, "PANMAETOP", "PANMAE_TOP_COUNT", headerKey,
               {{QStringLiteral("TOPGITAS3"), vatKindText(1)}}, makeAuditStamp(conn, false));
        result.totals = familyTotals(conn, tr, family, headerKey);
        return result;
    });
}

VatModeChange changeVatMode(db::Connection& conn, int headerKey, SlipFamily family,
                            const QString& mode, const std::optional<QVariant>& modeAsRead) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        VatModeChange result;
        const std::optional<int> customer = money::holdSlipCustomer(conn, tr, headerKey);
        const std::optional<db::Row> vat =
            customer ? vatColumns(conn, &tr, headerKey, true) : std::nullopt;
        result.slipGone = !vat;
        if (!vat || (*vat)[1].toString() == mode) return result;
        if (modeAsRead)
            slips::refuseSlipChangedSinceRead(conn, tr, headerKey,
                                              {{QStringLiteral("TOPGITAS3"), *modeAsRead}});
        // An editor opened before the slip was issued: the invoice keeps it.
        refuseInvoicedSlip(conn, tr, headerKey);
        update(conn, tr, "PANMAETOP", "PANMAE_TOP_COUNT", headerKey,
               {{QStringLiteral("TOPGITAS3"), mode}}, makeAuditStamp(conn, false));
        result.totals = familyTotals(conn, tr, family, headerKey);
        if (*customer >= 0)
            if (const auto place = money::slipPlace(conn, tr, headerKey))
                money::recomputeCustomerBalanceFrom(conn, tr, *customer, *place);
        return result;
    });
}

std::optional<QString> storedVatMode(db::Connection& conn, int headerKey) {
    const std::optional<db::Row> vat = vatColumns(conn, nullptr, headerKey, false);
    if (!vat) return std::nullopt;
    return (*vat)[1].toString();
}

bool releaseInvoiceMark(db::Connection& conn, int headerKey) {
    return releasePaperInvoiceMark(conn, headerKey, kReleasedMark);
}

}  // namespace vimbo::sales
