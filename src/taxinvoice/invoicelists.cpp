/*
 * Selects issued tax invoices for the list pages, adds up their totals, takes single invoices
 * back, clears VAT on chosen rows and builds the half-year summary. The list functions assemble
 * SQL from shared fragments over the aliases PT (PANMAETOP) and GG (GOGAEK); positional values
 * must be pushed in the order their markers appear. The lists come back as query results, which
 * the totals functions read by column name. Take-back and VAT clean-up each run in one
 * transaction, hold customers before touching slip headers and signal slipsChanged after commit.
 * halfYearSummary computes the figures that fillSummaryTables loads into the print tables.
 */
#include "taxinvoice/invoicelists.h"

#include <QLocale>
#include <cmath>

#include "core/businessnumber.h"
#include "core/changes.h"
#include "core/db/dataset.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/editrights.h"
#include "core/money/balance.h"
#include "core/money/rounding.h"
#include "core/printtables.h"
#include "core/slips/cardsoff.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/period.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"
#include "taxinvoice/electronicinvoice.h"
#include "taxinvoice/issueclaim.h"

namespace vimbo::taxinvoice {

// Closes the dataset before its SQL changes and drops the old parameters before setting new ones,
// so no value of the previous statement stays bound. The names in select.params must match the
// :names in select.sql, as customerSearchSelect pairs SJuso1 with :SJuso1.
void openSelect(db::Dataset& ds, const SelectText& select) {
    ds.close();
    ds.setSelectSql(select.sql);
    ds.clearParams();
    for (const auto& [name, value] : select.params) ds.setParam(name, value);
    ds.open();
}

InvoiceTotals& InvoiceTotals::operator+=(const InvoiceTotals& o) {
    count += o.count;
    salesSupply += o.salesSupply;
    salesVat += o.salesVat;
    salesTotal += o.salesTotal;
    purchaseSupply += o.purchaseSupply;
    purchaseVat += o.purchaseVat;
    purchaseTotal += o.purchaseTotal;
    return *this;
}

// Finds the columns once by name, then adds each row's amounts to the sales or the purchase side.
// A negative index means the list lacks the column: a missing amount adds 0, a missing kind column
// puts every row under purchases. count is the number of rows, so over submissionList it counts
// groups, not invoices.
InvoiceTotals invoiceTotals(const db::QueryResult& list, const QString& kindColumn,
                            const QStringList& salesKinds, const QStringList& amountColumns) {
    InvoiceTotals t;
    t.count = int(list.rows.size());
    const int kind = list.indexOf(kindColumn);
    const int supply = list.indexOf(amountColumns.value(0));
    const int vat = list.indexOf(amountColumns.value(1));
    const int total = list.indexOf(amountColumns.value(2));
    auto num = [](const db::Row& r, int c) { return c < 0 ? 0.0 : r[size_t(c)].toDouble(); };
    for (const db::Row& r : list.rows) {
        // Compared as trimmed text, so a numeric 16 and a padded "16 " both match the sales kind
        // "16".
        const bool sales = kind >= 0 && salesKinds.contains(r[size_t(kind)].toString().trimmed());
        (sales ? t.salesSupply : t.purchaseSupply) += num(r, supply);
        (sales ? t.salesVat : t.purchaseVat) += num(r, vat);
        (sales ? t.salesTotal : t.purchaseTotal) += num(r, total);
    }
    return t;
}

InvoiceTotals submissionTotals(const db::QueryResult& list) {
    // The kind texts of a group ("매출세금", …) are no codes; its invoice kind is.
    return invoiceTotals(list, QStringLiteral("SAEGUM_CODE_GUBUN"),
                         {QString::number(JunPu_GuBun_Code::SalesTaxInvoice),
                          QString::number(JunPu_GuBun_Code::SalesElectronicInvoice)},
                         {QStringLiteral("SUM"), QStringLiteral("SUM1"), QStringLiteral("SUM2")});
}

// std::round takes halves away from zero, and the fixed English locale gives thousands commas
// whatever the PC's own settings: 1234.5 with blanks 2 becomes " 1,235" followed by two spaces.
QString stripMoney(double value, int blanks) {
    return QStringLiteral(" ") + QLocale(QLocale::English).toString(std::round(value), 'f', 0) +
           QString(blanks, QLatin1Char(' '));
}

QString stripCount(int count) {
    return QStringLiteral(" ") + QLocale(QLocale::English).toString(count) + QStringLiteral(" 건");
}

namespace {

// The days of a period, either end open: every time of its first and last day.
void period(QString& sql, db::Params& p, const QDate& from, const QDate& to,
            const char* column = "PT.PANMAEDATE") {
    // A clause and its value are added together or not at all, so an open end leaves no marker
    // without a value. One value is pushed per clause, so each clause must hold exactly one
    // marker.
    if (from.isValid()) {
        sql += QStringLiteral(" AND (%1)")
                   .arg(slips::periodStartSql(QLatin1String(column), QStringLiteral("?")));
        p << from;
    }
    if (to.isValid()) {
        sql += QStringLiteral(" AND (%1)")
                   .arg(slips::periodEndSql(QLatin1String(column), QStringLiteral("?")));
        p << to;
    }
}

// The issued mark "1" and the paper kinds of an item.
QString paperKindLine(int kind) {
    QString sql;
    switch (kind) {
        case 1:
            sql = QStringLiteral(" AND (PT.SAEGUM_CODE_GUBUN = 16)");
            break;
        case 2:
            sql = QStringLiteral(" AND (PT.SAEGUM_CODE_GUBUN = 17)");
            break;
        // Any other value, such as 0, takes both paper kinds: the strict bounds leave 16 and 17. A
        // NULL kind fails the comparison and stays out.
        default:
            sql =
                QStringLiteral(" AND (PT.SAEGUM_CODE_GUBUN > 15) AND (PT.SAEGUM_CODE_GUBUN < 18)");
            break;
    }
    // Nothing is pushed for this fragment, so a caller can place it between others without
    // disturbing the binding order.
    return sql + QStringLiteral(" AND ") + listedInvoiceSql(QStringLiteral("PT"));
}

// Names both tables without joining them. Each query built on it must add the GOGAEKCOUNT
// equality, or every invoice would pair with every customer.
const QString kPaperColumns = QStringLiteral("SELECT GG.*, PT.* FROM GOGAEK GG, PANMAETOP PT");
// A paper invoice carries no serial, whether a cancel left the column empty or NULL.
const QString kNoSerial = QStringLiteral("(TRIM(COALESCE(PT.TOP_SG_SERIALNUM, '')) = '')");

}  // namespace

db::QueryResult paperInvoiceList(db::Connection& conn, const QDate& from, const QDate& to) {
    db::Params p;
    QString sql = kPaperColumns + QStringLiteral(" WHERE ") + kNoSerial;
    period(sql, p, from, to);
    // The period's dates are already bound at this point, so Slip_Writing_Mark has to follow them.
    // A NULL PANMAENAME does not pass <> either, so such a row is not listed.
    sql += QStringLiteral(" AND (PT.GOGAEKCOUNT = GG.GOGAEKCOUNT) AND (PT.PANMAENAME <> ?)");
    p << Slip_Writing_Mark;
    sql += paperKindLine(0);
    sql += QStringLiteral(" ORDER BY PT.PANMAEDATE, PT.PANMAE_TOP_COUNT");
    return conn.select(sql, p);
}

db::QueryResult searchPaperInvoices(db::Connection& conn, const InvoiceSearch& s) {
    const QString name = s.name.trimmed(), number = s.number.trimmed();
    // An end date alone is no criterion: with only s.to set the period is skipped altogether. Once
    // a start date, name or number is given, s.to limits the result again.
    const bool criteria = s.from.isValid() || !name.isEmpty() || !number.isEmpty();
    db::Params p;
    QString sql = kPaperColumns + QStringLiteral(" WHERE ") + kNoSerial;
    // Without a start date, name or number: every issued paper invoice of the item.
    if (criteria) period(sql, p, s.from, s.to);
    sql += QStringLiteral(" AND (PT.GOGAEKCOUNT = GG.GOGAEKCOUNT) AND (PT.PANMAENAME <> ?)");
    p << Slip_Writing_Mark;
    // An index outside 0 to 6 falls back to 0, all paper invoices. Items 1 to 3 select kind 16 and
    // 4 to 6 kind 17; within each three the second wants VAT and the third none. Item 5, for
    // example, gives kind 17 with TOPGITAN1 <> 0.
    const int item = s.item >= 0 && s.item <= 6 ? s.item : 0;
    sql += paperKindLine(item == 0 ? 0 : item <= 3 ? 1 : 2);
    if (item == 2 || item == 5) sql += QStringLiteral(" AND (PT.TOPGITAN1 <> 0)");
    if (item == 3 || item == 6)
        sql += QStringLiteral(" AND ((PT.TOPGITAN1 = 0) OR (PT.TOPGITAN1 IS NULL))");
    // The name must equal the customer's stored name exactly, apart from the blanks trimmed off
    // the typed text. It is bound before the number, since businessNumberCondition adds its own
    // values to p after it.
    if (!name.isEmpty()) {
        sql += QStringLiteral(" AND (GG.GOGAEKNAME = ?)");
        p << name;
    }
    // Found as typed, with hyphens or without, however the customer keeps it.
    if (!number.isEmpty())
        sql += QStringLiteral(" AND ") +
               businessNumberCondition(QStringLiteral("GG.SAUPNO"), number, p);
    // There is no ORDER BY here, so unlike paperInvoiceList the rows come in no guaranteed order.
    return conn.select(sql, p);
}

namespace {

// The kind, tax and name lines of the electronic window.
QString filterLines(const ListFilter& f, bool paper, db::Params& p) {
    // The paper flag chooses between kinds 16 and 17 and their electronic counterparts 18 and 19;
    // f.kind then narrows to sales or purchases in the same way for both. At most one value, the
    // name, is pushed, so the caller must have bound everything that stands earlier in the SQL.
    QString sql;
    if (paper) {
        sql = paperKindLine(f.kind);
    } else {
        switch (f.kind) {
            case 1:
                sql = QStringLiteral(" AND (PT.SAEGUM_CODE_GUBUN = 18)");
                break;
            case 2:
                sql = QStringLiteral(" AND (PT.SAEGUM_CODE_GUBUN = 19)");
                break;
            default:
                sql = QStringLiteral(
                    " AND (PT.SAEGUM_CODE_GUBUN > 17) AND (PT.SAEGUM_CODE_GUBUN < 20)");
                break;
        }
        sql += QStringLiteral(" AND ") + listedInvoiceSql(QStringLiteral("PT"));
    }
    if (f.tax == 1) sql += QStringLiteral(" AND (PT.TOPGITAN1 <> 0)");
    if (f.tax == 2) sql += QStringLiteral(" AND (PT.TOPGITAN1 = 0)");
    if (!f.name.isEmpty()) {
        sql += QStringLiteral(" AND (GG.GOGAEKNAME = ?)");
        p << f.name;
    }
    return sql;
}

}  // namespace

// Runs one query for the page, then extends the result in memory with the send state, a column the
// database does not have. The binding order is period, Slip_Writing_Mark, name.
db::QueryResult detailList(db::Connection& conn, const ListFilter& f, DetailPage page) {
    db::Params p;
    QString sql = QStringLiteral("SELECT PT.*, GG.* FROM PANMAETOP PT, GOGAEK GG WHERE (1 = 1)");
    period(sql, p, f.from, f.to);
    sql += QStringLiteral(" AND (PT.GOGAEKCOUNT = GG.GOGAEKCOUNT) AND (PT.PANMAENAME <> ?)");
    p << Slip_Writing_Mark;
    sql += filterLines(f, page == DetailPage::Paper, p);
    // NCACHE splits the electronic invoices over two pages, zero here and non-zero on the card
    // page. The paper page does not look at it.
    if (page == DetailPage::Electronic) sql += QStringLiteral(" AND (PT.NCACHE = 0)");
    if (page == DetailPage::Card) sql += QStringLiteral(" AND (PT.NCACHE <> 0)");
    sql += QStringLiteral(" ORDER BY PT.PANMAEDATE, PT.PANMAE_TOP_COUNT");
    db::QueryResult r = conn.select(sql, p);
    // Where each electronic invoice's send stands.
    const int state = r.indexOf(QStringLiteral("TOP_SG_SEND_STATE"));
    const int serial = r.indexOf(QStringLiteral("TOP_SG_SERIALNUM"));
    const int at = r.indexOf(QStringLiteral("TOP_SG_SEND_TIME"));
    const int code = r.indexOf(QStringLiteral("SAEGUM_CODE_GUBUN"));
    // The column description and one value per row must be added together; otherwise the rows
    // would be shorter than the column list and a lookup by name would run past their end.
    db::ColumnInfo column;
    column.name = column.field = kSendStateColumn;
    column.type = 448;  // SQL_VARYING
    column.length = 40;
    r.columns.push_back(column);
    // Read once so that all rows are judged against the same moment, and not at all for an empty
    // list, where no row would use it.
    const QDateTime now = r.rows.empty() ? QDateTime() : Server_Now(conn);
    for (db::Row& row : r.rows) {
        // Only kind 18 gets a send text. Purchases of kind 19 and paper rows still receive an
        // empty value, which keeps the row width equal.
        const bool electronic = code >= 0 && row[size_t(code)].toInt() == 18;
        row.push_back(
            electronic && state >= 0 && serial >= 0 && at >= 0
                ? sendStateText(row[size_t(state)], row[size_t(serial)], row[size_t(at)], now)
                : QString());
    }
    return r;
}

// Groups paper and electronic invoices by kind text, kind and customer. The filters work on single
// invoices before grouping, so with f.tax 1 a customer who also has invoices without VAT shows
// only the sums of those with VAT.
db::QueryResult submissionList(db::Connection& conn, const ListFilter& f) {
    db::Params p;
    QString sql = QStringLiteral(
        "SELECT PT.JUNPU_GUBUN_S, PT.SAEGUM_CODE_GUBUN, PT.GOGAEKCOUNT, SUM(PT.TOPGITAN2), "
        "COUNT(PT.GOGAEKCOUNT), SUM(PT.TOPGITAN1), SUM(PT.PANMAEPAY), GG.SAUPNO, GG.GOGAEKNAME "
        "FROM PANMAETOP PT, GOGAEK GG WHERE (1 = 1)");
    period(sql, p, f.from, f.to);
    switch (f.kind) {
        case 1:
            // The brackets around the OR are needed: AND binds tighter, so without them kind 18
            // would escape the period limits placed before it.
            sql += QStringLiteral(" AND (PT.SAEGUM_CODE_GUBUN = 16 OR PT.SAEGUM_CODE_GUBUN = 18)");
            break;
        case 2:
            sql += QStringLiteral(" AND (PT.SAEGUM_CODE_GUBUN = 17 OR PT.SAEGUM_CODE_GUBUN = 19)");
            break;
        default:
            sql +=
                QStringLiteral(" AND (PT.SAEGUM_CODE_GUBUN > 15) AND (PT.SAEGUM_CODE_GUBUN < 20)");
            break;
    }
    sql += QStringLiteral(" AND (PT.GOGAEKCOUNT = GG.GOGAEKCOUNT) AND ") +
           listedInvoiceSql(QStringLiteral("PT"));
    if (f.tax == 1) sql += QStringLiteral(" AND (PT.TOPGITAN1 <> 0)");
    if (f.tax == 2) sql += QStringLiteral(" AND (PT.TOPGITAN1 = 0)");
    if (!f.name.isEmpty()) {
        sql += QStringLiteral(" AND (GG.GOGAEKNAME = ?)");
        p << f.name;
    }
    // GROUP BY has to name every selected column that is not an aggregate. The same list sorts the
    // result, so a column added to the SELECT belongs here too.
    const QString group = QStringLiteral(
        "PT.JUNPU_GUBUN_S, PT.SAEGUM_CODE_GUBUN, PT.GOGAEKCOUNT, GG.SAUPNO, GG.GOGAEKNAME");
    sql += QStringLiteral(" GROUP BY ") + group + QStringLiteral(" ORDER BY ") + group;
    db::QueryResult r = conn.select(sql, p);
    // The aggregates as the lists name them.
    const char* const names[] = {"SUM", "COUNT", "SUM1", "SUM2"};
    // The aggregates stand at positions 3 to 6 of the SELECT, so its column order and this array
    // must change together. submissionTotals finds SUM, SUM1 and SUM2 by these names.
    for (int i = 0; i < 4; ++i) r.columns[size_t(3 + i)].name = QString::fromLatin1(names[i]);
    return r;
}

// One named parameter serves all four comparisons. The text may occur anywhere in a column, and %
// or _ typed by the user act as LIKE wildcards. An empty text becomes "%%", which finds each
// customer with a non-NULL value in at least one of the four columns.
SelectText customerSearchSelect(const QString& typed) {
    return {
        QStringLiteral("Select * From GoGaek Where (GoGaekName like :SJuso1) OR (DamDangName "
                       "like :SJuso1) OR (Tel1 like :SJuso1) OR (Gita1 like :SJuso1) Order By "
                       "GoGaekName"),
        {{QStringLiteral("SJuso1"), QStringLiteral("%") + typed.trimmed() + QStringLiteral("%")}}};
}

// ---- take-back --------------------------------------------------------------------------

QString takeBackRefusal(db::Connection& conn, int key) {
    // A check without a lock, whose answer can be outdated by the time the user confirms.
    // takeBackInvoice therefore tests the row, the right and the send state again inside its
    // transaction.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT LOGIN_NAME, PANMAEDATE, TOP_SG_SEND_STATE, TOP_SG_SEND_TIME FROM "
                       "PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
        {key});
    if (r.rows.empty()) return kNoRowsMessage;
    // The right comes before the send state, so a user who may not edit the row gets kNoRights
    // whatever its send is doing.
    if (!rights::mayEdit(r.rows[0][0].toString(), r.rows[0][1])) return rights::kNoRights;
    if (sendUnsettled(r.rows[0][2]))
        return sendUnderWay(r.rows[0][2], r.rows[0][3], Server_Now(conn)) ? kSendingTakeBack
                                                                          : kUnsettledTakeBack;
    return {};
}

QString takeBackQuestion(db::Connection& conn, int key) {
    QString note = slips::invoiceRemovalNote(conn, key, true);
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT SAEGUM_CODE_GUBUN, TOP_SG_SERIALNUM FROM PANMAETOP WHERE "
                       "PANMAE_TOP_COUNT = ?"),
        {key});
    // A missing row and a NULL serial both end up as an empty text, which keeps the extra warning
    // below from being added.
    const QString serial =
        r.rows.empty() || r.rows[0][1].isNull() ? QString() : r.rows[0][1].toString().trimmed();
    // Taking back changes only the local row, so an electronic sales invoice with a real serial
    // needs the warning that issuing again produces a second invoice. kManualSerial does not count
    // as such a serial.
    if (!r.rows.empty() && r.rows[0][0].toInt() == 18 && !serial.isEmpty() &&
        serial != kManualSerial)
        note += QStringLiteral(
            "\r여기서는 관리 목록에서만 빠지며, 다시 발행하면 새 계산서가 "
            "하나 더 발행됩니다.");
    return note.isEmpty() ? kTakeBackQuestion : kTakeBackQuestion + QStringLiteral("\r\r") + note;
}

// Locks, reads the row again, checks it, then either unmarks or deletes it, all in one transaction
// so that the freed slips and the row's own change take effect together. On a refusal, done stays
// false, refusal holds the message, and the function returns before any slip is released or row
// changed.
TakeBackResult takeBackInvoice(db::Connection& conn, int key, TakeBackButton button) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        TakeBackResult out;
        // The lock order: the customer row before the slip headers (and the
        // buyer of an accepted invoice a slip it frees goes back to).
        money::holdSlipCustomer(conn, tr, key);
        slips::holdReturningCustomers(conn, tr, {key}, key);
        // WITH LOCK keeps other transactions from changing the row between these checks and the
        // update or delete below.
        const db::QueryResult row = conn.select(
            QStringLiteral("SELECT JUNPU_GUBUN, SAEGUM_PRINT, SAEGUM_PRINT_INT, LOGIN_NAME, "
                           "PANMAEDATE, TOP_SG_SEND_STATE FROM PANMAETOP WHERE "
                           "PANMAE_TOP_COUNT = ? WITH LOCK"),
            {key}, &tr);
        if (row.rows.empty()) {
            out.refusal = kNoRowsMessage;
            return out;
        }
        const db::Row& r = row.rows[0];
        if (!rights::mayEdit(r[3].toString(), r[4])) {
            out.refusal = rights::kNoRights;
            return out;
        }
        // JUNPU_GUBUN decides the branch, not SAEGUM_CODE_GUBUN as in the lists. Only 16 and 17
        // are rows to delete; any other kind is kept and merely loses its invoice marks.
        const int kind = r[0].toInt();
        // No clock is read here, so a send still under way gets the same message as one whose
        // result is unknown.
        if (sendUnsettled(r[5])) {
            out.refusal = kUnsettledTakeBack;
            return out;
        }
        // The invoice's take-back: the slips it held are free from here.
        const slips::InvoicePath path(conn, tr);
        if (kind != 16 && kind != 17) {
            // A consolidated electronic invoice frees the slips it covers, their
            // history kept: issuing them again asks first.
            if (kind == 18 && r[1].toString() == QLatin1String("1"))
                out.freed =
                    slips::releaseCoveredSlips(conn, tr, key, kind, true, nullptr, &out.returned);
            // A slip or an electronic invoice row: only unmarked.
            const QString notIssued =
                button == TakeBackButton::PaperPage ? QStringLiteral("False") : QStringLiteral("0");
            // With SAEGUM_CODE_GUBUN set to NULL the row fails the kind comparisons of the list
            // queries and so disappears from them, although it stays in PANMAETOP.
            QString sql = QStringLiteral(
                "UPDATE PANMAETOP SET SAEGUM_PRINT = ?, SAEGUM_PRINT_INT = 0, "
                "SAEGUM_CODE_GUBUN = NULL");
            // The paper window leaves the title and send columns untouched. The other three
            // buttons also clear the serial and the whole send record, so nothing of the former
            // send remains on the row.
            if (button != TakeBackButton::PaperWindow)
                sql += QStringLiteral(
                    ", HAISA_SANGHO_NAME = NULL, SS_GUBUN_S = NULL, TOP_SG_SERIALNUM = NULL, "
                    "TOP_SG_SEND_STATE = NULL, TOP_SG_SEND_TIME = NULL, TOP_SG_SEND_PRIOR = NULL");
            conn.execute(sql + QStringLiteral(" WHERE PANMAE_TOP_COUNT = ?"), {notIssued, key},
                         &tr);
            // A slip that was its own invoice is free now: back to an accepted
            // invoice that still names it.
            for (const slips::ReturningSlip& b : slips::returnFreedSlips(conn, tr, {key}, key))
                out.returned.push_back(b);
        } else {
            // A paper invoice row: the slips it covers are freed, then it goes.
            // A slip that carries its key but is no longer its own (an invoice
            // of its own since, or another's) stays as it is.
            out.freed = slips::releaseCoveredSlips(
                conn, tr, key, kind, r[1].toString() == QLatin1String("1"), nullptr, &out.returned);
            conn.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {key},
                         &tr);
            out.deleted = true;
        }
        // Taken back, it holds no card payment it took off.
        slips::dropCardsTakenOff(conn, tr, key);
        out.done = true;
        // Signalled only after the commit, so a list that reloads on it reads the new state. The
        // refusals above return earlier and signal nothing.
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return out;
    });
}

// ---- VAT clean-up -----------------------------------------------------------------------

int cleanUpExemptVat(db::Connection& conn, const std::vector<int>& keys) {
    // With no keys there is nothing to hold or update, so no transaction is started.
    if (keys.empty()) return 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The management window corrects the invoices' own VAT.
        const slips::InvoicePath path(conn, tr);
        int changed = 0;
        // The invoices' customers first, in key order.
        slips::holdCustomersOfSlips(conn, tr, keys);
        for (int key : keys) {
            const db::QueryResult r = conn.select(
                QStringLiteral("SELECT TOPGITAN2, PANMAEPAY, TOPGITAN1 FROM PANMAETOP WHERE "
                               "PANMAE_TOP_COUNT = ?"),
                {key}, &tr);
            // A row deleted since the list was loaded is passed over, and the remaining keys are
            // still handled.
            if (r.rows.empty()) continue;
            // Comparing rounded whole numbers keeps fractions in the stored doubles from hiding an
            // equal supply and total; NULL counts as 0.
            auto whole = [](const QVariant& v) {
                return v.isNull() ? 0 : Round_By_Unit(kRoundHalfAway, 1, v.toDouble());
            };
            const db::Row& row = r.rows[0];
            // Equal supply and total mean the total contains no VAT, so a VAT amount beside them
            // is cleared. Supply 50000, total 50000 and VAT 5000 becomes VAT 0, while supply 50000
            // with total 55000 is left alone. A key given twice is skipped the second time,
            // because its VAT is 0 by then.
            if (whole(row[0]) != whole(row[1]) || whole(row[2]) == 0) continue;
            changed += conn.execute(
                QStringLiteral("UPDATE PANMAETOP SET TOPGITAN1 = 0 WHERE PANMAE_TOP_COUNT = ?"),
                {key}, &tr);
        }
        if (changed) afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return changed;
    });
}

// ---- half-year summary ------------------------------------------------------------------

bool businessNumber(const QString& saupno) { return BusinessNumber(saupno).isBusiness(); }

// Groups the invoices per customer, subtracts the card payments and pads the page with blank
// lines. The multi-argument arg() fills the places by number, so %2 may stand last in the SQL; the
// values bind in text order as from, to, kind. byNumber changes only the sort order.
std::optional<HalfYearSummary> halfYearSummary(db::Connection& conn, const QDate& from,
                                               const QDate& to, bool purchases, bool byNumber) {
    // The invoices the paper list shows: issued ("1"), no serial.
    const db::QueryResult q = conn.select(
        QStringLiteral("SELECT PT.GOGAEKCOUNT, SUM(PT.TOPGITAN2), COUNT(PT.GOGAEKCOUNT), "
                       "SUM(PT.TOPGITAN1), SUM(PT.PANMAEPAY), GG.SAUPNO, GG.GOGAEKNAME FROM "
                       "PANMAETOP PT, GOGAEK GG WHERE %1 AND %3 AND %4 AND "
                       "(PT.SAEGUM_CODE_GUBUN = ?) AND (PT.GOGAEKCOUNT = GG.GOGAEKCOUNT) GROUP "
                       "BY PT.GOGAEKCOUNT, GG.SAUPNO, GG.GOGAEKNAME ORDER BY %2")
            .arg(kNoSerial,
                 byNumber ? QStringLiteral("GG.SAUPNO") : QStringLiteral("GG.GOGAEKNAME"),
                 listedInvoiceSql(QStringLiteral("PT")),
                 slips::periodDaysSql(QStringLiteral("PT.PANMAEDATE"), QStringLiteral("?"),
                                      QStringLiteral("?"))),
        {from, to, purchases ? 17 : 16});
    if (q.rows.empty()) return std::nullopt;

    // Card payments of the period per customer, as every card-excluded sum reads them.
    const std::map<int, slips::CardCount> cards = slips::periodCardSums(conn, nullptr, from, to);
    HalfYearSummary s;
    SummaryTitle& t = s.title;
    // Turns one customer group into a line and adds it to the title through t, so lines and title
    // totals always agree. It must run exactly once per group.
    auto add = [&](const db::Row& r) {
        SummaryLine l;
        l.saupno = r[5].toString();
        l.name = r[6].toString();
        // Matched by customer key, not by business number; a customer without card payments gets
        // an empty CardCount and keeps the full sums.
        const auto found = cards.find(r[0].toInt());
        const slips::CardCount c = found == cards.end() ? slips::CardCount{} : found->second;
        // The card sum includes 10 % VAT, so one eleventh of it is VAT, with the fraction cut off.
        // A sum of 100000 gives VAT 9090 and supply 90910; taking the supply as the remainder
        // makes the two parts add up to the sum again.
        const double cardVat = std::trunc(c.sum / 11);
        // The result can drop to 0 when cards paid for everything. The line is still printed and
        // its customer still counted.
        l.count = r[2].toDouble() - c.count;
        l.supply = r[1].toDouble() - (c.sum - cardVat);
        l.vat = r[3].toDouble() - cardVat;
        const bool business = businessNumber(l.saupno);
        l.gubun = business ? QStringLiteral("사업No") : QStringLiteral("주민No");
        (business ? t.businessCustomers : t.residentCustomers) += 1;
        (business ? t.businessCount : t.residentCount) += l.count;
        (business ? t.businessSupply : t.residentSupply) += l.supply;
        (business ? t.businessVat : t.residentVat) += l.vat;
        return l;
    };
    size_t next = 0;
    for (int n = 1; n <= 10 || next < q.rows.size(); ++n) {
        SummaryLine l;
        if (next < q.rows.size())
            l = add(q.rows[next++]);
        else
            l.blank = true;
        l.number = n;
        s.lines.push_back(l);
    }
    // Year and half both come from the start date alone: any start from January to June prints as
    // half 1, from July on as half 2, whatever the end date.
    const QString year = from.toString(QStringLiteral("yyyy"));
    t.period = from.month() < 7 ? QStringLiteral("( ") + year + QStringLiteral("  년  1  기  )")
                                : QStringLiteral("(  ") + year + QStringLiteral("  년  2  기  )");
    t.from = from.toString(Qt::ISODate);
    t.to = to.toString(Qt::ISODate);
    return s;
}

// Replaces the contents of both print tables. The cells are placed by position, so their order
// here must match the columns printTableColumns gives for each table.
void fillSummaryTables(TDM1& dm, const HalfYearSummary& s) {
    std::vector<db::Row> lines;
    for (const SummaryLine& l : s.lines) {
        // A blank line keeps its number but carries NULL in the other six cells, so no zero
        // amounts stand in it.
        if (l.blank) {
            lines.push_back(
                {l.number, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
            continue;
        }
        lines.push_back({l.number, l.gubun, l.saupno, l.name, l.count, l.supply, l.vat});
    }
    const SummaryTitle& t = s.title;
    // After the period and its two dates come three groups of four, each as customers, count,
    // supply and VAT: business, resident, and the sum of both.
    const db::Row title{t.period,
                        t.from,
                        t.to,
                        t.businessCustomers,
                        t.businessCount,
                        t.businessSupply,
                        t.businessVat,
                        t.residentCustomers,
                        t.residentCount,
                        t.residentSupply,
                        t.residentVat,
                        t.businessCustomers + t.residentCustomers,
                        t.businessCount + t.residentCount,
                        t.businessSupply + t.residentSupply,
                        t.businessVat + t.residentVat};
    for (const auto& [name, rows] :
         {std::pair{"SaeGum_kbmMemTable1", lines},
          std::pair{"SaeGum_kbmMemTable2", std::vector<db::Row>{title}}}) {
        db::Dataset* d = dm.dataset(QString::fromLatin1(name));
        // An edit left open on the table is dropped before closing, since its rows are about to be
        // replaced anyway.
        if (d->editing()) d->cancel();
        d->close();
        d->setRows(printTableColumns(QString::fromLatin1(name)), rows);
        d->first();
    }
}

}  // namespace vimbo::taxinvoice
