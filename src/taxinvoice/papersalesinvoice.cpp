/*
 * Turns a filled-in invoice form into one PANMAETOP row, and separately into a map of values for
 * the printer. A save checks the form and prepares its columns before the transaction starts;
 * inside it, the row to write is found, the covered slips are tested, the row is written and the
 * slips are marked. That body may run again, so a key already taken lives outside it and the rest
 * is built afresh on each run. Refusals and questions come back as a status in SavedInvoice, while
 * a number that is not finite is thrown as an Error.
 */
#include "taxinvoice/papersalesinvoice.h"

#include <QStringList>
#include <cmath>

#include "core/changes.h"
#include "core/db/codec.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/money/balance.h"
#include "core/newrowdefaults.h"
#include "core/numbers.h"
#include "core/session.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "products/stockslips.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/invoiceprint.h"
#include "taxinvoice/issueclaim.h"

namespace vimbo::taxinvoice {

namespace K = JunPu_GuBun_Code;

// Tax leaves the switch by break and shares the last return, so a value outside the enum also
// gives the tax text.
QString titleText(InvoiceTitle t) {
    switch (t) {
        case InvoiceTitle::Exempt:
            return InvoiceTitleText::Exempt;
        case InvoiceTitle::ZeroRated:
            return InvoiceTitleText::ZeroRated;
        case InvoiceTitle::Tax:
            break;
    }
    return InvoiceTitleText::Tax;
}

// Anything but 1 and 2, a negative number included, reads as a claim.
QString claimText(int claim) {
    if (claim == 1) return ClaimMark::Receipt;
    if (claim == 2) return ClaimMark::Neither;
    return ClaimMark::Claim;
}

// The first failure ends the checks, so their order decides which message the user sees. Amounts
// are compared with exact zero: a negative supply passes, and so does NaN, which finite() stops
// later in the save.
QString checkPaperSalesInvoice(const PaperSalesInvoice& in) {
    if (!in.date.isValid()) return QStringLiteral("작성일자를 입력하세요..");
    if (in.item.trimmed().isEmpty())
        return QStringLiteral("품목부분이 내용을 입력하시기 바랍니다.");
    if (in.supply == 0) return QStringLiteral("공급가금액이 없습니다. 다시입력하시기 바랍니다.");
    if (in.total == 0) return QStringLiteral("금액을 입력하세요..");
    return {};
}

QString checkPaperSalesInvoicePrint(const PaperSalesInvoice& in) {
    if (in.item.trimmed().isEmpty())
        return QStringLiteral("품목부분이 내용을 입력하시기 바랍니다.");
    if (!in.date.isValid()) return QStringLiteral("작성일자를 입력하세요..");
    if (in.supply == 0) return QStringLiteral("공급가금액이 없습니다. 다시입력하시기 바랍니다.");
    if (in.total == 0) return QStringLiteral("금액을 입력하세요..");
    return {};
}

namespace {

// NaN and the infinities are stopped before the range check, because comparisons with NaN are
// false and could let it through. The value comes back unchanged, so the call can stand inside an
// expression.
double finite(double v, const char* field, Measure measure = Measure::Amount) {
    if (!std::isfinite(v))
        throw Error(
            QStringLiteral("[ 자료확인 ] %1: 숫자가 아닙니다.").arg(QString::fromUtf8(field)));
    requireInRange(v, measure, QString::fromUtf8(field));
    return v;
}

// A text for its column: no character without a cp949 form, cut to the column's bytes.
QString columnText(const QString& text, int bytes, const char* field) {
    // The converted bytes are not kept: the call serves as the check, and it sees the whole text,
    // including what the cut then drops.
    codec::toCp949(text, QString::fromUtf8(field));
    return codec::cutToBytes(text, bytes);
}

// The session keeps its working date as text; when that is empty or not a yyyy-MM-dd date, the
// server's date stands in.
QDate workingDate(db::Connection& conn) {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : Server_Now(conn).date();
}

}  // namespace

void appendStamp(NewRowValues& v, const AuditStamp& s) {
    v.emplace_back(QStringLiteral("LOGIN_NAME"), s.loginName);
    v.emplace_back(QStringLiteral("DATA_EDIT_GUBUN"), s.gubun);
    v.emplace_back(QStringLiteral("DATA_EDIT_DATE"), s.date);
    v.emplace_back(QStringLiteral("DATA_EDIT_TIME"), s.time);
}

// Placeholders are filled by position: the values in list order, then the key for the WHERE.
// Column names go into the SQL as they are, so they must be names fixed in code, not input. The
// list must not be empty, or the SET clause has nothing in it. A result of 0 means that no row has
// this key.
int updateInvoiceRow(db::Connection& conn, db::Transaction& tr, int key,
                     const NewRowValues& values) {
    QStringList sets;
    db::Params params;
    for (const auto& [column, value] : values) {
        sets << column + QStringLiteral(" = ?");
        params << value;
    }
    params << key;
    return conn.execute(QStringLiteral("UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = ?")
                            .arg(sets.join(QStringLiteral(", "))),
                        params, &tr);
}

SavedInvoice savePaperSalesInvoice(db::Connection& conn, const PaperSalesInvoice& in,
                                   bool confirmedEarlier) {
    SavedInvoice out;
    out.message = checkPaperSalesInvoice(in);
    if (!out.message.isEmpty()) {
        out.status = SavedInvoice::Status::Refused;
        return out;
    }
    // For an exempt-like title the form's VAT is ignored altogether: it is stored as 0 and not
    // even tested for being a number.
    const bool exempt = exemptLike(in.title);
    const double vat = exempt ? 0.0 : finite(in.vat, "세액");
    const double supply = finite(in.supply, "공급가액");
    const double total = finite(in.total, "합계금액");
    const QString item = columnText(in.item, 100, "품목");
    const QString spec = columnText(in.spec, 80, "규격");
    const QString remark1 = columnText(in.remark1, 120, "비고");
    const QString remark2 = columnText(in.remark2, 120, "비고");

    NewRowValues cols;
    // Collects the columns that an insert and an update have in common. What depends on the row
    // found, MISUPAY and the stamp, is added inside the transaction.
    auto set = [&cols](const char* column, const QVariant& value) {
        cols.emplace_back(QString::fromLatin1(column), value);
    };
    set("SS_GUBUN_S", titleText(in.title));
    set("JUNPU_GUBUN", K::SalesTaxInvoice);
    set("SAEGUM_CODE_GUBUN", K::SalesTaxInvoice);
    set("JUNPU_GUBUN_S", K::text(K::SalesTaxInvoice));
    set("PANMAEPAY", total);
    set("TOPGITAN1", vat);
    set("TOPGITAN2", supply);
    set("PANMAENAME", item);
    set("TOP_SG_GUGAEK", spec);
    set("TOP_SG_SURANG", finite(in.quantity.value_or(0), "수량", Measure::Quantity));
    set("TOP_SG_DANGA", finite(in.unitPrice.value_or(0), "단가"));
    set("PANMAEDATE", in.date);
    set("TOP_SG_BIGO_1", remark1);
    set("TOP_SG_BIGO_2", remark2);
    set("SAEGUM_PRINT", QStringLiteral("1"));
    set("HAISA_SANGHO_NAME", claimText(in.claim));
    set("GOGAEKCOUNT", in.customerKey);
    set("HAISA", 1);
    // Other invoices leave this column out of the list, so updating one keeps the history text its
    // row already has.
    if (in.consolidated)
        set("TOP_SG_HISTORY_S",
            codec::cutToBytes(
                QStringLiteral("일괄처리 ") + in.periodFrom + QLatin1Char('~') + in.periodTo, 120));

    // A new row's key is taken once, apart, and kept when the work runs again.
    int newKey = 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        SavedInvoice r;
        // The customer is held before anything is read, so the received amount and the duplicate
        // search below are both read under that hold.
        money::holdCustomer(conn, tr, in.customerKey);
        int key = in.existingKey;
        double received = 0;  // the row's own IBGUM_PAY1
        bool inserting = false;
        // A non-zero key means an opened invoice, looked up by key alone; the duplicate search is
        // for new ones. In both cases the amount already received is read from the row, since the
        // form does not carry it.
        if (key != 0) {
            const db::QueryResult row = conn.select(
                QStringLiteral("SELECT IBGUM_PAY1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                {key}, &tr);
            if (row.rows.empty()) {
                r.status = SavedInvoice::Status::SlipGone;
                return r;
            }
            received = row.rows[0][0].toDouble();
        } else {
            const db::QueryResult dup = conn.select(
                QStringLiteral(
                    "SELECT PANMAE_TOP_COUNT, IBGUM_PAY1 FROM PANMAETOP "
                    "WHERE (JUNPU_GUBUN = 16) AND (SAEGUM_CODE_GUBUN = 16) AND (PANMAENAME = ?) "
                    "AND (PANMAEPAY = ?) AND (TOPGITAN1 = ?) AND (TOPGITAN2 = ?) "
                    "AND (PANMAEDATE = ?) AND (GOGAEKCOUNT = ?) ORDER BY PANMAE_TOP_COUNT"),
                {in.item.left(40), total, vat, supply, in.date, in.customerKey}, &tr);
            if (!dup.rows.empty()) {
                // With several duplicates the lowest key wins, through the ORDER BY. The save then
                // goes on as an update of that row.
                key = dup.rows[0][0].toInt();
                received = dup.rows[0][1].toDouble();
            } else {
                if (newKey == 0) newKey = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
                key = newKey;
                inserting = true;
            }
        }
        // Both slip tests come before the first write, so returning from here leaves no
        // half-written invoice. The refusal is tested first, so the user is not asked about a save
        // that would be refused anyway. A confirmed second call skips the question but still goes
        // through the refusal test.
        if (in.consolidated)
            if (auto refused = holdConsolidatedSlips(conn, tr, in.customerKey, in.coveredSlips,
                                                     in.basis, key)) {
                r.status = SavedInvoice::Status::Refused;
                r.message = refused->message;
                r.caption = refused->caption;
                return r;
            }
        if (in.consolidated && !confirmedEarlier)
            if (const auto earlier = earlierIssues(conn, tr, in.coveredSlips); !earlier.empty()) {
                r.status = SavedInvoice::Status::AskFirst;
                r.message = earlierIssueQuestion(earlier, true);
                r.caption = kEarlierCaption;
                return r;
            }
        // A copy is taken because cols outlives a run: appending to cols itself would add MISUPAY
        // and the stamp a second time when the work runs again.
        NewRowValues values = cols;
        // With a VAT of 10000 and 4000 already received, 6000 is stored. A new row has received 0
        // and so stores the full VAT.
        values.emplace_back(QStringLiteral("MISUPAY"), vat - received);
        appendStamp(values, makeAuditStamp(conn, inserting));
        // An insert starts from the customer's header defaults and adds the key, which also goes
        // into SAEGUM_PRINT_INT. An update touches neither the defaults nor that number, just the
        // columns in values.
        if (inserting) {
            NewRowValues row =
                customerSlipHeaderDefaults(conn, tr, in.customerKey, workingDate(conn));
            row.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), key);
            row.emplace_back(QStringLiteral("SAEGUM_PRINT_INT"), key);
            row.insert(row.end(), values.begin(), values.end());
            products::insertRow(conn, tr, QStringLiteral("PANMAETOP"), row);
        } else if (updateInvoiceRow(conn, tr, key, values) == 0) {
            // For an update, zero rows changed means the row is no longer there; returning here
            // keeps the slips from being marked for an invoice that does not exist.
            r.status = SavedInvoice::Status::SlipGone;
            return r;
        }
        // Marking comes after the row is written, so the slips are tied to an invoice row that
        // exists in this same transaction.
        if (in.consolidated)
            r.marked = coverConsolidatedSlips(conn, tr, key, in.coveredSlips, in.basis);
        r.key = key;
        // Covered slips may be a branch's: then every customer's list may show them.
        const int customer = r.marked > 0 ? -1 : in.customerKey;
        // The customer number is captured by value, because the callback runs after this body's
        // locals are gone.
        afterCommit(tr, [customer] { emit changes().slipsChanged(customer); });
        return r;
    });
}

// The customer's columns go in first and the form's last; insert replaces an existing key, so the
// form wins where names coincide. Without a slip, its three columns are missing from the map
// altogether.
QVariantMap paperSalesInvoicePrintRow(const PaperSalesInvoice& in, const QVariantMap& customer,
                                      const QVariantMap& slip, bool printDate,
                                      const QString& invoiceKind) {
    QVariantMap row;
    if (!customer.isEmpty()) row = invoicePrintCustomer(customer);
    if (!slip.isEmpty()) {
        row.insert(QStringLiteral("PANMAE_TOP_COUNT"),
                   slip.value(QStringLiteral("PANMAE_TOP_COUNT")));
        row.insert(QStringLiteral("GUBUN_NAME"), slip.value(QStringLiteral("JUNPU_GUBUN_S")));
        row.insert(QStringLiteral("PANMAE_TOP_JUNPU_NAME"),
                   slip.value(QStringLiteral("PANMAE_TOP_JUNPU_NAME")));
    }
    // An unprinted date is still inserted, as a null value, so the column exists and prints empty.
    // The VAT below is treated the same way, while the total stays as filled in.
    row.insert(QStringLiteral("PANMAEDATE"),
               printDate && in.date.isValid()
                   ? QVariant(in.date.toString(QStringLiteral("yyyy-MM-dd")))
                   : QVariant());
    row.insert(QStringLiteral("PANMAENAME"), in.item);
    row.insert(QStringLiteral("GITANAME1"), in.remark1);
    row.insert(QStringLiteral("GITANAME2"), in.remark2);
    row.insert(QStringLiteral("PANMAEPAY"), in.total);
    row.insert(QStringLiteral("TOPGITAN2"), in.supply);
    row.insert(QStringLiteral("TOPGITAN1"),
               invoiceKind == QLatin1String("1") ? QVariant(in.vat) : QVariant());
    row.insert(QStringLiteral("Chung_GuBun_NAME"), printedClaim(in.claim));
    return row;
}

}  // namespace vimbo::taxinvoice
