#include "core/slips/invoiceguard.h"

#include <QHash>
#include <cmath>

#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/slips/cardsoff.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"

// The writers of PANMAETOP and PANMAE, and how each meets the guard.
//
// Invoice paths, which open an InvoicePath before they write:
//   taxinvoice/issueclaim      recordOutcome, releaseClaim: the agent's answer, the
//                              settle and the administrator's release (claimsettle)
//   taxinvoice/invoicelists    takeBackInvoice ("자료삭제", "삭제"), cleanUpExemptVat
//   core/slips/invoicemarks    releasePaperInvoiceMark ("발행취소", "세금일괄발행 취소")
//   core/slips/slipdelete      deleteSlip of a paper invoice row (its slips freed), of
//                              an electronic one no longer held, or of a slip that is
//                              its own paper invoice; an electronic invoice row still
//                              held is refused unless the caller's path is open
//   sales/bulkdelete           the period's slips with their invoices (refused when
//                              an invoice outside the period holds one of them)
//   signin/datareset           the data reset
//   dataimport/dbimport        the imports of earlier editions and older programs
//
// Refused on a held slip (the trigger), with an earlier message of their own:
//   core/slips/headersave      the customer window's and the editors' header posts
//                              (the one list of bound columns; the memo may change);
//                              of an invoice row, its own list (the trigger's message)
//   taxinvoice/papersalesinvoice "수정 저장" of a held invoice row changing its
//                              date, customer, title or amounts (the trigger); its
//                              item text and remarks are written
//   sales/slipclose            the editor's close (bound columns; unbound ones and the
//                              memo are written), changeVatMode, switchToVatAdded
//                              (vatSwitchDue asks nothing of a held slip)
//   sales/linesave             every line save of a sale
//   ledgers/collection         "수금 결제[F5]" and "수금/지급 부분" (the sales editor
//                              refuses F5 before the dialog opens)
//   core/slips/slipdelete      "전표삭제" (deleteRefusal names an electronic invoice,
//                              the slip's own, one that covers it, the row itself,
//                              or one that took its card payment off; deleteSlip
//                              refuses the last itself where it opens its own path)
//   customers/retidy           a held collection with lines is left as it is
//   core/slips/unfinishedslips a held slip still named as being written stays
//   taxinvoice/receivedinvoices the service's export matched to a slip another
//                              invoice holds, or to a held invoice row
//   customers/customerrecord   linkBranch, unlinkBranch leave held slips and held
//                              invoice rows out (heldRowSql) and count them for the
//                              window
//   every writer of a slip's customer, date or card payment, new slips included
//                              (the collection dialog, header posts, the editors'
//                              close, imports outside an invoice path): a card
//                              payment coming into a standing card-excluded
//                              invoice's customer and period (cardEnteringSql)
//
// Issues, which mark free slips (the trigger reads the row before the change):
//   taxinvoice/coveredslips, issueclaim (a slip's own claim), slipinvoice,
//   papersalesinvoice, electronicinvoice, batchissue, core/slips/releasedrecord
//   (a late acceptance, and a take-back giving a slip back to the accepted
//   invoice that names it); an own paper invoice
//   printed again rewrites no bound column, nor does a paper save or a batch
//   press that finds its invoice row already written. Purchase invoice rows
//   (kinds 17 and 19) are never held.
//
// Every path that frees a slip (a take-back, a release, a cancel, the delete
// of the invoice row that covers it) gives it its customer's head office
// through the triggers kFreedHeadTrigger and kFreedLinesTrigger.
//
// Change no bound column of a held slip:
//   core/money/balance         running balances, pallets; an empty card amount → 0
//   core/money/totals          a held slip's totals come out as stored (reached only
//                              by writers refused above, or as a no-op)
//   core/money/openingreceivable  carried-forward slips (new); the repairs' discount
//                              split, side copies and line kinds
//   core/stock/fifocost, signin/settingstools  cost links and profit columns
//   customers/customerrecord   copyCustomerTextsIntoSlips (names)
//   products/bulktools, productpicks, stocktools  name copies, categories, the
//                              product key relinked by name; new stock slips
//   sales/editorlines          line order
//   ledgers/accounts, balancelist, sliplist  account names, marks, print marks
//   customers/hub, ledgers/windows, sales/windows  header posts go through
//                              PanTop_Query1 (headersave); letters, memos and money
//                              rows are inserts of other kinds
// Kinds an invoice never holds (purchases, payments, quotations, pallets,
// income and expense):
//   purchases/interiorquote, quotationkinds, sales/pallets, ledgers/moneybook,
//   taxinvoice/purchaseslipinvoice, core/slips/slips (purchase corrections)
// New slips and lines only: dataimport/marketorders, products/production,
//   stockmoves, stockslips; core/upgrade and core/schema run before the
//   triggers exist or write no bound column.

namespace vimbo::slips {

namespace {

// The transaction's context variable of an invoice path, and the value only
// this release writes into it.
const QString kPathVariable = QStringLiteral("INVOICE_PATH");
const QString kPathMark = QString::number(kInvoicePathRelease);
// The transaction's context variable of a claim drawing its serial.
const QString kClaimVariable = QStringLiteral("INVOICE_CLAIM");

// Every attachment of this program carries its release: the issue guard lets
// only this release's sessions issue an invoice.
const bool releaseMarked = (db::addAttachStep([](db::Connection& conn, db::Transaction& tr) {
                                conn.select(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', "
                                                           "'%1', '%2') FROM RDB$DATABASE")
                                                .arg(QLatin1String(kReleaseVariable))
                                                .arg(kInvoicePathRelease),
                                            {}, &tr);
                            }),
                            true);

// The slip kinds an issued invoice holds, and whether the mark "1" alone
// holds one (a collection's "1" records a card payment, no invoice).
struct HoldingKind {
    int kind;
    bool markOneHolds;
};
constexpr HoldingKind kHoldingKinds[] = {
    {JunPu_GuBun_Code::Sale, true},
    {JunPu_GuBun_Code::Collection, false},
};

QString column(const QString& alias, const char* name) {
    return alias + QLatin1Char('.') + QLatin1String(name);
}

QString markEmpty(const QString& alias) {
    return QStringLiteral("TRIM(COALESCE(%1, '')) = ''").arg(column(alias, "SAEGUM_PRINT"));
}

// A serial whose send was not released.
QString liveSerial(const QString& alias) {
    return QStringLiteral("(TRIM(COALESCE(%1, '')) <> '' AND COALESCE(%2, '') <> '%3')")
        .arg(column(alias, "TOP_SG_SERIALNUM"), column(alias, "TOP_SG_SEND_STATE"),
             SendState::Released);
}

QString kindList() {
    QStringList kinds;
    for (const HoldingKind& k : kHoldingKinds) kinds << QString::number(k.kind);
    return kinds.join(QStringLiteral(", "));
}

// The sales invoice rows of their own a slip is covered by. Purchase
// invoices record a supplier's and are not held.
constexpr int kInvoiceRowKinds[] = {JunPu_GuBun_Code::SalesTaxInvoice,
                                    JunPu_GuBun_Code::SalesElectronicInvoice};

QString rowKindList() {
    QStringList kinds;
    for (const int k : kInvoiceRowKinds) kinds << QString::number(k);
    return kinds.join(QStringLiteral(", "));
}

// The covering invoice's row, there and not released.
QString liveCovering(const QString& alias) {
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM PANMAETOP HOLDER WHERE HOLDER.PANMAE_TOP_COUNT = %1 AND "
               "COALESCE(HOLDER.TOP_SG_SEND_STATE, '') <> '%2')")
        .arg(column(alias, "SAEGUM_PRINT_INT"), SendState::Released);
}

// Marked empty, of a holding kind, naming an invoice: the slip is held when
// that invoice's row is there.
QString coverCandidate(const QString& alias) {
    return QStringLiteral("(%1 AND COALESCE(%2, 0) IN (%3) AND COALESCE(%4, 0) <> 0)")
        .arg(markEmpty(alias), column(alias, "JUNPU_GUBUN"), kindList(),
             column(alias, "SAEGUM_PRINT_INT"));
}

enum class Shape { Number, Text, Other };

// The columns of a table as the database has them, by their shape.
QHash<QString, Shape> columnShapes(db::Connection& conn, const QString& table) {
    QHash<QString, Shape> out;
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS "
                       "RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE "
                       "RF.RDB$RELATION_NAME = ?"),
        {table});
    for (const db::Row& row : r.rows) {
        switch (row[1].toInt()) {
            case 7:
            case 8:
            case 10:
            case 11:
            case 16:
            case 27:
                out.insert(row[0].toString(), Shape::Number);
                break;
            case 14:
            case 37:
            case 40:
                out.insert(row[0].toString(), Shape::Text);
                break;
            default:
                out.insert(row[0].toString(), Shape::Other);
                break;
        }
    }
    return out;
}

// "A bound column changed": an empty number counts as 0 and an empty text as
// "", so a walk that fills an empty card amount with 0 changes nothing.
QString boundChange(const QStringList& bound, const QHash<QString, Shape>& shapes) {
    QStringList changes;
    for (const QString& c : bound) {
        const auto shape = shapes.constFind(c);
        if (shape == shapes.constEnd()) continue;
        switch (*shape) {
            case Shape::Number:
                changes << QStringLiteral("COALESCE(OLD.%1, 0) <> COALESCE(NEW.%1, 0)").arg(c);
                break;
            case Shape::Text:
                changes << QStringLiteral("COALESCE(OLD.%1, '') <> COALESCE(NEW.%1, '')").arg(c);
                break;
            case Shape::Other:
                changes << QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1").arg(c);
                break;
        }
    }
    return changes.join(QStringLiteral("\n      OR "));
}

QString pathOpen() {
    return QStringLiteral("RDB$GET_CONTEXT('USER_TRANSACTION', '%1') IS NOT DISTINCT FROM '%2'")
        .arg(kPathVariable, kPathMark);
}

// The refusal of a held slip's write. An invoice path of an older program
// (its mark, not this release's) is told to update: that program would
// otherwise send the clerk to the very take-back that was refused.
QString raise(const QString& key) {
    return QStringLiteral(
               "BEGIN IF (RDB$GET_CONTEXT('USER_TRANSACTION', '%1') IS NOT NULL) THEN EXCEPTION "
               "%2; EXCEPTION %3 USING (%4); END")
        .arg(kPathVariable, QLatin1String(db::kOldProgramException),
             QLatin1String(db::kHeldSlipException), key);
}

// The refusal of a card payment's write: which slip, the invoice (its key in
// HOLDER, its date in HOLDER_DATE), what is refused (words, an SQL
// expression) and the write (kCardWrite…, an SQL expression).
QString raiseCard(const QString& key, const QString& words, const QString& write) {
    return QStringLiteral(
               "BEGIN IF (RDB$GET_CONTEXT('USER_TRANSACTION', '%1') IS NOT NULL) THEN EXCEPTION "
               "%2; EXCEPTION %3 USING (%4, HOLDER_DATE, %5, HOLDER, %6); END")
        .arg(kPathVariable, QLatin1String(db::kOldProgramException),
             QLatin1String(db::kCardSlipException), key, words, write);
}

QString literal(const char* utf8) {
    return QLatin1Char('\'') + QString::fromUtf8(utf8) + QLatin1Char('\'');
}

// What brought the card payment under NEW into the invoice's period (CARD_P),
// OLD being the row before the update: a header still being written is a new
// slip; then another customer, another day, a card amount where there was
// none, or a raise.
QString cardEntryKind() {
    const QString inPeriod = cardPeriodDaysSql(
        QStringLiteral("OLD"), QStringLiteral("CARD_P.SG_FROM"), QStringLiteral("CARD_P.SG_TO"));
    return QStringLiteral(
               "TRIM(CASE WHEN COALESCE(OLD.PANMAENAME, '') = '%1' THEN '%2' WHEN %9 IS DISTINCT "
               "FROM %10 THEN '%3' WHEN %4 THEN (CASE WHEN %5 = 0 THEN '%6' ELSE '%7' END) ELSE "
               "'%8' END)")
        .arg(Slip_Writing_Mark, QLatin1String(db::kCardWriteEnter),
             QLatin1String(db::kCardWriteCustomer), inPeriod, cardAmountSql(QStringLiteral("OLD")),
             QLatin1String(db::kCardWriteOnSlip), QLatin1String(db::kCardWriteRaise),
             QLatin1String(db::kCardWriteDate), cardCustomerSql(QStringLiteral("OLD")))
        .arg(cardCustomerSql(QStringLiteral("NEW")));
}

// The card payments of the invoices that stand over them: one the slip held
// (OLD) keeps its customer, date and amount, and stays; none comes into such
// an invoice's customer and period (NEW), inserted, moved, typed or raised. A
// card payment of the period the invoice did not take off (one an earlier
// release let in) may be lowered, zeroed or moved within the period: nothing
// comes in.
QString cardGuard(bool cards) {
    if (!cards) return {};
    // The date as "YYYY-MM-DD" (a dialect 1 date is cast as "31-MAY-2024").
    const auto part = [](const char* what) {
        return QStringLiteral(
                   "LPAD(CAST(EXTRACT(%1 FROM CARD_I.PANMAEDATE) AS VARCHAR(4)), %2, "
                   "'0')")
            .arg(QLatin1String(what))
            .arg(qstrcmp(what, "YEAR") == 0 ? 4 : 2);
    };
    const QString holder =
        QStringLiteral(
            "SELECT FIRST 1 CARD_I.PANMAE_TOP_COUNT, COALESCE(%2 || '-' || %3 || '-' "
            "|| %4, '-')%5 %1 ORDER BY CARD_I.PANMAEDATE, CARD_I.PANMAE_TOP_COUNT INTO "
            ":HOLDER, :HOLDER_DATE%6")
            .arg(QStringLiteral("%1"), part("YEAR"), part("MONTH"), part("DAY"));
    const QString plain = holder.arg(QStringLiteral("%1"), QString(), QString());
    const QString kinded = holder.arg(QStringLiteral("%1"), QStringLiteral(", ") + cardEntryKind(),
                                      QStringLiteral(", :CARD_WRITE"));
    // What the database's own text says is refused, by the write.
    const QString words =
        QStringLiteral(
            "TRIM(CASE CARD_WRITE WHEN '%1' THEN %2 WHEN '%3' THEN %4 WHEN '%5' THEN %6 "
            "WHEN '%7' THEN %8 ELSE %9 END)")
            .arg(QLatin1String(db::kCardWriteOnSlip), literal("그 기간의 전표에 카드결제를 넣을"),
                 QLatin1String(db::kCardWriteRaise), literal("그 기간의 카드결제를 늘릴"),
                 QLatin1String(db::kCardWriteDate), literal("카드결제 전표를 그 기간으로 옮길"),
                 QLatin1String(db::kCardWriteCustomer),
                 literal("다른 거래처의 카드결제 전표를 그 기간으로 옮겨올"))
            .arg(literal("그 기간에 카드결제를 넣을"));
    const auto quoted = [](const char* word) {
        return QStringLiteral("'%1'").arg(QLatin1String(word));
    };
    // clang-format off
    return QStringLiteral(
               "  IF (CARD_BOUND = 1) THEN\n"
               "  BEGIN\n"
               "    IF (NOT INSERTING) THEN\n"
               "      FOR %1 DO\n"
               "        IF (DELETING) THEN %2\n"
               "        ELSE %3\n"
               "    IF (INSERTING) THEN\n"
               "      FOR %4 DO %5\n"
               "    IF (UPDATING) THEN\n"
               "      FOR %6 DO %7\n"
               "  END\n")
        .arg(plain.arg(cardHoldersSql(QStringLiteral("OLD"))),
             raiseCard(QStringLiteral("OLD.PANMAE_TOP_COUNT"), literal("전표를 삭제할"),
                       quoted(db::kCardWriteDelete)),
             raiseCard(QStringLiteral("OLD.PANMAE_TOP_COUNT"),
                       literal("전표의 거래처, 날짜와 카드결제 금액을 바꿀"),
                       quoted(db::kCardWriteChange)),
             plain.arg(cardEnteringSql(QStringLiteral("NEW"))),
             raiseCard(QStringLiteral("NEW.PANMAE_TOP_COUNT"), literal("그 기간에 카드결제를 넣을"),
                       quoted(db::kCardWriteEnter)),
             kinded.arg(cardEnteringSql(QStringLiteral("NEW"), QStringLiteral("OLD"))),
             raiseCard(QStringLiteral("NEW.PANMAE_TOP_COUNT"), words,
                       QStringLiteral("CARD_WRITE")));
    // clang-format on
}

// A claim's serial (drawn "SENDING") written outside this release's claims:
// an older program's claim, which could not record the answer it sends for.
QString serialClaimDdl(db::Connection& conn) {
    const QHash<QString, Shape> serial = columnShapes(conn, QStringLiteral("TOP_SG_SERIAL"));
    if (!serial.contains(QStringLiteral("SG_STATE"))) return {};
    return QStringLiteral(
               "CREATE OR ALTER TRIGGER %1 FOR TOP_SG_SERIAL ACTIVE BEFORE INSERT POSITION 0 AS\n"
               "BEGIN\n"
               "  IF (NEW.SG_STATE = '%2' AND RDB$GET_CONTEXT('USER_TRANSACTION', '%3') IS "
               "DISTINCT FROM '%4') THEN EXCEPTION %5;\n"
               "END")
        .arg(QLatin1String(kSerialClaimTrigger), SendState::Sending, kClaimVariable, kPathMark,
             QLatin1String(db::kOldProgramException));
}

// The payment and card columns, bound on a held slip and a held invoice row
// alike: the lists' pages and the card sums read them.
const QStringList& paymentColumns() {
    static const QStringList columns{QStringLiteral("IBGUM_PAY1"), QStringLiteral("IBGUMPAY"),
                                     QStringLiteral("NMONEY"),     QStringLiteral("NCACHE"),
                                     QStringLiteral("BANGK"),      QStringLiteral("DCPAY")};
    return columns;
}

// The marks and the send, bound on a held slip and a held invoice row alike.
const QStringList& invoiceMarkColumns() {
    static const QStringList columns{
        QStringLiteral("SAEGUM_PRINT"),      QStringLiteral("SAEGUM_PRINT_INT"),
        QStringLiteral("SAEGUM_CODE_GUBUN"), QStringLiteral("TOP_SG_SERIALNUM"),
        QStringLiteral("TOP_SG_SEND_STATE"), QStringLiteral("TOP_SG_SEND_TIME"),
        QStringLiteral("TOP_SG_SEND_PRIOR"), QStringLiteral("SG_P_EDI_1"),
        QStringLiteral("SG_P_PRT_2")};
    return columns;
}

// Held as a slip by its own marks, whatever its covering row: ownHoldSql or
// an empty mark naming an invoice.
QString heldShape(const QString& alias) {
    return QStringLiteral("(%1 OR %2)").arg(ownHoldSql(alias), coverCandidate(alias));
}

// The issue guard: an older program's session (without this release's mark)
// writes no new sales invoice row and puts no free slip under an invoice's
// marks. Nothing when a column it reads is missing.
QString issueGuardDdl(const QHash<QString, Shape>& header) {
    for (const char* c : {"JUNPU_GUBUN", "SAEGUM_PRINT", "SAEGUM_PRINT_INT", "SAEGUM_CODE_GUBUN",
                          "TOP_SG_SERIALNUM", "TOP_SG_SEND_STATE"})
        if (!header.contains(QLatin1String(c))) return {};
    const QString marks =
        boundChange({QStringLiteral("JUNPU_GUBUN"), QStringLiteral("SAEGUM_PRINT"),
                     QStringLiteral("SAEGUM_PRINT_INT"), QStringLiteral("SAEGUM_CODE_GUBUN"),
                     QStringLiteral("TOP_SG_SERIALNUM"), QStringLiteral("TOP_SG_SEND_STATE")},
                    header);
    // clang-format off
    return QStringLiteral(
               "CREATE OR ALTER TRIGGER %1 FOR PANMAETOP ACTIVE BEFORE INSERT OR UPDATE POSITION 2 AS\n"
               "BEGIN\n"
               "  IF (RDB$GET_CONTEXT('USER_SESSION', '%2') IS NOT DISTINCT FROM '%3') THEN EXIT;\n"
               "  IF (INSERTING) THEN\n"
               "  BEGIN\n"
               "    IF (COALESCE(NEW.JUNPU_GUBUN, 0) IN (%4)) THEN EXCEPTION %5;\n"
               "    EXIT;\n"
               "  END\n"
               "  IF (NOT (%6)) THEN EXIT;\n"
               "  IF (NOT %7 AND %8) THEN EXCEPTION %5;\n"
               "END")
        .arg(QLatin1String(kIssueGuardTrigger), QLatin1String(kReleaseVariable), kPathMark,
             rowKindList(), QLatin1String(db::kOldProgramException), marks,
             heldShape(QStringLiteral("OLD")), heldShape(QStringLiteral("NEW")));
    // clang-format on
}

bool headOfficeColumns(const QHash<QString, Shape>& header, const QHash<QString, Shape>& lines,
                       const QHash<QString, Shape>& customers);

// A slip freed by an update takes its customer's head office when it stands
// on another one (an empty link is the customer itself), and its lines with
// it. Nothing when a column they need is missing. The customer row is read
// under lock, as the link and unlink write it first: a link begun after this
// read waits for the freeing and then relinks the freed slip, and a freeing
// that meets a link in flight waits for it and, run again, reads what it
// wrote.
QStringList freedSlipDdl(db::Connection& conn, const QHash<QString, Shape>& header) {
    if (!headOfficeColumns(header, columnShapes(conn, QStringLiteral("PANMAE")),
                           columnShapes(conn, QStringLiteral("GOGAEK"))))
        return {};
    const QString freed =
        QStringLiteral("  IF (NOT %1) THEN EXIT;\n  IF (%2) THEN EXIT;\n")
            .arg(heldShape(QStringLiteral("OLD")), heldShape(QStringLiteral("NEW")));
    // clang-format off
    const QString head =
        QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR PANMAETOP ACTIVE BEFORE UPDATE POSITION 1 AS\n"
                       "DECLARE VARIABLE HEAD_KEY INTEGER;\n"
                       "DECLARE VARIABLE HEAD_MARK INTEGER;\n"
                       "BEGIN\n"
                       "%2"
                       "  FOR SELECT COALESCE(G.GG_SG_M_GOGAEKCOUNT, 0), COALESCE(G.GG_SG_GG_N, 0) "
                       "FROM GOGAEK G WHERE G.GOGAEKCOUNT = NEW.GOGAEKCOUNT WITH LOCK INTO :HEAD_KEY, :HEAD_MARK DO\n"
                       "  BEGIN\n"
                       "    IF (HEAD_KEY = 0) THEN HEAD_KEY = NEW.GOGAEKCOUNT;\n"
                       "    IF (HEAD_KEY IS DISTINCT FROM CASE WHEN COALESCE(NEW.TOP_GG_SG_M_GOGAEKCOUNT, 0) = 0 "
                       "THEN NEW.GOGAEKCOUNT ELSE NEW.TOP_GG_SG_M_GOGAEKCOUNT END) THEN\n"
                       "    BEGIN\n"
                       "      NEW.TOP_GG_SG_M_GOGAEKCOUNT = HEAD_KEY;\n"
                       "      NEW.TOP_GG_SG_GG_N = HEAD_MARK;\n"
                       "    END\n"
                       "  END\n"
                       "END")
            .arg(QLatin1String(kFreedHeadTrigger), freed);
    const QString lineCopies =
        QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR PANMAETOP ACTIVE AFTER UPDATE POSITION 0 AS\n"
                       "BEGIN\n"
                       "  IF (NEW.TOP_GG_SG_M_GOGAEKCOUNT IS NOT DISTINCT FROM OLD.TOP_GG_SG_M_GOGAEKCOUNT) THEN EXIT;\n"
                       "%2"
                       "  UPDATE PANMAE SET SB_GG_SG_GG_N = NEW.TOP_GG_SG_GG_N, "
                       "SB_GG_SG_M_GOGAEKCOUNT = NEW.TOP_GG_SG_M_GOGAEKCOUNT WHERE PANMAE_TOP_COUNT = "
                       "NEW.PANMAE_TOP_COUNT AND (SB_GG_SG_GG_N IS DISTINCT FROM NEW.TOP_GG_SG_GG_N OR "
                       "SB_GG_SG_M_GOGAEKCOUNT IS DISTINCT FROM NEW.TOP_GG_SG_M_GOGAEKCOUNT);\n"
                       "END")
            .arg(QLatin1String(kFreedLinesTrigger), freed);
    // clang-format on
    return {head, lineCopies};
}

// Whether the tables have the columns a slip's head office is kept in.
bool headOfficeColumns(const QHash<QString, Shape>& header, const QHash<QString, Shape>& lines,
                       const QHash<QString, Shape>& customers) {
    for (const char* c : {"TOP_GG_SG_GG_N", "TOP_GG_SG_M_GOGAEKCOUNT", "TOP_SG_SEND_STATE"})
        if (!header.contains(QLatin1String(c))) return false;
    for (const char* c : {"SB_GG_SG_GG_N", "SB_GG_SG_M_GOGAEKCOUNT"})
        if (!lines.contains(QLatin1String(c))) return false;
    for (const char* c : {"GG_SG_GG_N", "GG_SG_M_GOGAEKCOUNT"})
        if (!customers.contains(QLatin1String(c))) return false;
    return true;
}

}  // namespace

QString invoiceMendingSql(db::Connection& conn) {
    if (!headOfficeColumns(columnShapes(conn, QStringLiteral("PANMAETOP")),
                           columnShapes(conn, QStringLiteral("PANMAE")),
                           columnShapes(conn, QStringLiteral("GOGAEK"))))
        return {};
    // One pass over the headers, their customers hashed (neither side of the
    // join is read by its index); only the rows it mends are written, with
    // their lines by key. A slip without its customer row is in no list.
    // clang-format off
    return QStringLiteral(
               "EXECUTE BLOCK RETURNS (SLIP_KEY INTEGER, INVOICE_KEY INTEGER, BUYER_KEY INTEGER, "
               "HEAD_KEY INTEGER) AS\n"
               "DECLARE VARIABLE KIND INTEGER;\n"
               "DECLARE VARIABLE EMPTY_SERIAL SMALLINT;\n"
               "DECLARE VARIABLE STORED_HEAD INTEGER;\n"
               "DECLARE VARIABLE HEAD_MARK INTEGER;\n"
               "BEGIN\n"
               "  FOR SELECT T.PANMAE_TOP_COUNT, T.JUNPU_GUBUN, IIF(T.TOP_SG_SERIALNUM = '', 1, 0), "
               "%1, %2, COALESCE(G.GG_SG_GG_N, 0) FROM PANMAETOP T JOIN GOGAEK G ON "
               "G.GOGAEKCOUNT + 0 = T.GOGAEKCOUNT + 0 WHERE T.TOP_SG_SERIALNUM = '' OR "
               "(T.JUNPU_GUBUN IN (%3) AND %2 IS DISTINCT FROM %1) "
               "INTO :SLIP_KEY, :KIND, :EMPTY_SERIAL, :STORED_HEAD, :HEAD_KEY, :HEAD_MARK DO\n"
               "  BEGIN\n"
               "    IF (EMPTY_SERIAL = 1) THEN\n"
               "      UPDATE PANMAETOP SET TOP_SG_SERIALNUM = NULL WHERE PANMAE_TOP_COUNT = :SLIP_KEY;\n"
               "    IF (KIND IN (%3) AND HEAD_KEY IS DISTINCT FROM STORED_HEAD) THEN\n"
               "    BEGIN\n"
               "      IF (NOT EXISTS (SELECT 1 FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = :SLIP_KEY "
               "AND %4)) THEN\n"
               "      BEGIN\n"
               "        UPDATE PANMAETOP SET TOP_GG_SG_M_GOGAEKCOUNT = :HEAD_KEY, TOP_GG_SG_GG_N = "
               ":HEAD_MARK WHERE PANMAE_TOP_COUNT = :SLIP_KEY;\n"
               "        UPDATE PANMAE SET SB_GG_SG_M_GOGAEKCOUNT = :HEAD_KEY, SB_GG_SG_GG_N = :HEAD_MARK "
               "WHERE PANMAE_TOP_COUNT = :SLIP_KEY AND (SB_GG_SG_M_GOGAEKCOUNT IS DISTINCT FROM "
               ":HEAD_KEY OR SB_GG_SG_GG_N IS DISTINCT FROM :HEAD_MARK);\n"
               "      END\n"
               "      ELSE\n"
               "      BEGIN\n"
               "        INVOICE_KEY = NULL;\n"
               "        BUYER_KEY = NULL;\n"
               "        SELECT I.PANMAE_TOP_COUNT, I.GOGAEKCOUNT FROM PANMAETOP T JOIN PANMAETOP I ON "
               "I.PANMAE_TOP_COUNT = T.SAEGUM_PRINT_INT WHERE T.PANMAE_TOP_COUNT = :SLIP_KEY AND %5 "
               "AND I.JUNPU_GUBUN IN (%6) INTO :INVOICE_KEY, :BUYER_KEY;\n"
               "        IF (INVOICE_KEY IS NOT NULL AND BUYER_KEY IS DISTINCT FROM HEAD_KEY) THEN SUSPEND;\n"
               "      END\n"
               "    END\n"
               "  END\n"
               "END")
        .arg(slipHeadOfficeSql(QStringLiteral("T")), customerHeadOfficeSql(QStringLiteral("G")),
             kindList(), heldSlipSql(QStringLiteral("T")), coveredHoldSql(QStringLiteral("T")),
             rowKindList());
    // clang-format on
}

QString invoiceChecksByTheEngineSql() {
    // The same two checks as invoiceMendingSql, read only.
    return QStringLiteral(
               "SELECT COUNT(*) FROM PANMAETOP T JOIN GOGAEK G ON G.GOGAEKCOUNT + 0 = "
               "T.GOGAEKCOUNT + 0 WHERE T.TOP_SG_SERIALNUM = '' OR (T.JUNPU_GUBUN IN (%3) AND "
               "%2 IS DISTINCT FROM %1)")
        .arg(slipHeadOfficeSql(QStringLiteral("T")), customerHeadOfficeSql(QStringLiteral("G")),
             kindList());
}

const QStringList& invoiceBoundHeaderColumns() {
    static const QStringList columns{
        // who, when, what
        QStringLiteral("PANMAE_TOP_COUNT"), QStringLiteral("GOGAEKCOUNT"),
        QStringLiteral("TOP_GG_SG_M_GOGAEKCOUNT"), QStringLiteral("PANMAEDATE"),
        QStringLiteral("JUNPU_GUBUN"), QStringLiteral("JUNPU_GUBUN_S"), QStringLiteral("TOPGITAS3"),
        // the amounts
        QStringLiteral("TOPGITAN1"), QStringLiteral("TOPGITAN2"), QStringLiteral("TOP_PANMAE_PAY"),
        QStringLiteral("PANMAEPAY")};
    static const QStringList all = columns + paymentColumns() + invoiceMarkColumns();
    return all;
}

const QStringList& invoiceBoundLineColumns() {
    static const QStringList columns{QStringLiteral("PANMAE_TOP_COUNT"),
                                     QStringLiteral("SAE_GO_COUNT"),
                                     QStringLiteral("SB_GG_SG_M_GOGAEKCOUNT"),
                                     QStringLiteral("SAE_GUBUN"),
                                     QStringLiteral("SURANG"),
                                     QStringLiteral("DANGA"),
                                     QStringLiteral("PANMAEPAY"),
                                     QStringLiteral("SB_GONG_PAY"),
                                     QStringLiteral("SB_VAT__PAY"),
                                     QStringLiteral("SB_HAP__PAY"),
                                     QStringLiteral("SB_VAT_GB_S")};
    return columns;
}

bool invoiceBoundColumn(const QString& headerColumn) {
    return invoiceBoundHeaderColumns().contains(headerColumn);
}

const QStringList& invoiceRowBoundColumns() {
    static const QStringList columns{
        // who, when, what
        QStringLiteral("PANMAE_TOP_COUNT"), QStringLiteral("GOGAEKCOUNT"),
        QStringLiteral("TOP_GG_SG_M_GOGAEKCOUNT"), QStringLiteral("PANMAEDATE"),
        QStringLiteral("JUNPU_GUBUN"), QStringLiteral("JUNPU_GUBUN_S"),
        QStringLiteral("SS_GUBUN_S"),
        // the amounts
        QStringLiteral("TOPGITAN1"), QStringLiteral("TOPGITAN2"), QStringLiteral("TOP_PANMAE_PAY"),
        QStringLiteral("PANMAEPAY")};
    static const QStringList all = columns + paymentColumns() + invoiceMarkColumns();
    return all;
}

QString ownHoldSql(const QString& alias) {
    QStringList kinds;
    for (const HoldingKind& k : kHoldingKinds)
        kinds << (k.markOneHolds
                      ? QStringLiteral("(COALESCE(%1, 0) = %2 AND (TRIM(%3) = '%4' OR %5))")
                            .arg(column(alias, "JUNPU_GUBUN"))
                            .arg(k.kind)
                            .arg(column(alias, "SAEGUM_PRINT"), InvoiceMark::Invoiced,
                                 liveSerial(alias))
                      : QStringLiteral("(COALESCE(%1, 0) = %2 AND %3)")
                            .arg(column(alias, "JUNPU_GUBUN"))
                            .arg(k.kind)
                            .arg(liveSerial(alias)));
    return QStringLiteral("(NOT (%1) AND (%2))")
        .arg(markEmpty(alias), kinds.join(QStringLiteral(" OR ")));
}

bool stillAsInvoiced(const InvoicedSlip& was, const InvoicedSlip& now) {
    return invoicedSlipChange(was, now).isEmpty();
}

QString invoicedSlipChange(const InvoicedSlip& was, const InvoicedSlip& now) {
    const auto same = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    const auto sameKept = [&](const std::optional<double>& kept, const std::optional<double>& is) {
        return !kept || same(*kept, is.value_or(0));
    };
    if (was.customerKey != now.customerKey) return QStringLiteral("거래처 변경");
    // The buyer's own slip stays the buyer's under whatever head office.
    if (was.headOfficeKey != now.headOfficeKey && now.customerKey != was.headOfficeKey)
        return QStringLiteral("본사(지사) 변경");
    if (!was.date.isValid() || was.date != now.date) return QStringLiteral("날짜 변경");
    if (was.kind && *was.kind != now.kind.value_or(0)) return QStringLiteral("전표종류 변경");
    if (was.vatMode && was.vatMode->trimmed() != now.vatMode.value_or(QString()).trimmed())
        return QStringLiteral("과세구분 변경");
    if (!same(was.supply, now.supply) || !same(was.vat, now.vat) || !sameKept(was.total, now.total))
        return QStringLiteral("금액 변경");
    if (!sameKept(was.collected, now.collected)) return QStringLiteral("수금액 변경");
    if (!sameKept(was.cards, now.cards)) return QStringLiteral("카드결제 변경");
    return {};
}

QString invoicedSlipColumns(const QString& slipAlias, const QString& headOffice) {
    QStringList columns{column(slipAlias, "GOGAEKCOUNT"),
                        QStringLiteral("COALESCE(%1, 0)").arg(headOffice)};
    for (const char* c : {"PANMAEDATE", "TOPGITAN2", "TOPGITAN1", "TOP_PANMAE_PAY", "IBGUM_PAY1",
                          "NCACHE", "JUNPU_GUBUN", "TOPGITAS3"})
        columns << column(slipAlias, c);
    return columns.join(QStringLiteral(", "));
}

namespace {

double amountOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
std::optional<double> keptAmount(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Who, when, supply and VAT, read alike either way.
InvoicedSlip whoAndWhat(const std::vector<QVariant>& r, size_t at) {
    InvoicedSlip s;
    s.customerKey = r[at].toInt();
    s.headOfficeKey = r[at + 1].toInt();
    s.date = r[at + 2].toDateTime().date();
    s.supply = amountOf(r[at + 3]);
    s.vat = amountOf(r[at + 4]);
    return s;
}

}  // namespace

InvoicedSlip invoicedSlipNowFrom(const std::vector<QVariant>& r, size_t at) {
    InvoicedSlip s = whoAndWhat(r, at);
    s.total = amountOf(r[at + 5]);
    s.collected = amountOf(r[at + 6]);
    s.cards = amountOf(r[at + 7]);
    s.kind = r[at + 8].toInt();
    s.vatMode = textOf(r[at + 9]);
    return s;
}

InvoicedSlip invoicedSlipWasFrom(const std::vector<QVariant>& r, size_t at) {
    InvoicedSlip s = whoAndWhat(r, at);
    s.total = keptAmount(r[at + 5]);
    s.collected = keptAmount(r[at + 6]);
    s.cards = keptAmount(r[at + 7]);
    if (!r[at + 8].isNull()) s.kind = r[at + 8].toInt();
    if (!r[at + 9].isNull()) s.vatMode = textOf(r[at + 9]);
    return s;
}

QString slipHeadOfficeSql(const QString& slipAlias) {
    return QStringLiteral("(CASE WHEN COALESCE(%1, 0) = 0 THEN %2 ELSE %1 END)")
        .arg(column(slipAlias, "TOP_GG_SG_M_GOGAEKCOUNT"), column(slipAlias, "GOGAEKCOUNT"));
}

QString customerHeadOfficeSql(const QString& customerAlias) {
    return QStringLiteral("(CASE WHEN COALESCE(%1, 0) = 0 THEN %2 ELSE %1 END)")
        .arg(column(customerAlias, "GG_SG_M_GOGAEKCOUNT"), column(customerAlias, "GOGAEKCOUNT"));
}

QString coversSql(const QString& slipAlias, const QString& invoiceKey) {
    return QStringLiteral("(%1 = %2 AND %3 <> %2 AND %4 AND %5)")
        .arg(column(slipAlias, "SAEGUM_PRINT_INT"), invoiceKey,
             column(slipAlias, "PANMAE_TOP_COUNT"), coverCandidate(slipAlias),
             liveCovering(slipAlias));
}

QString coveredHoldSql(const QString& alias) {
    return coversSql(alias, column(alias, "SAEGUM_PRINT_INT"));
}

QString heldSlipSql(const QString& alias) {
    return QStringLiteral("(%1 OR %2)").arg(ownHoldSql(alias), coveredHoldSql(alias));
}

QString heldInvoiceRowSql(const QString& alias) {
    // A slip it covers, found by the key it carries.
    const QString key = column(alias, "PANMAE_TOP_COUNT");
    const QString covers = QStringLiteral("EXISTS (SELECT 1 FROM PANMAETOP COVERED WHERE %1)")
                               .arg(coversSql(QStringLiteral("COVERED"), key));
    return QStringLiteral("(COALESCE(%1, 0) IN (%2) AND (%3 OR %4))")
        .arg(column(alias, "JUNPU_GUBUN"), rowKindList(), liveSerial(alias), covers);
}

QString heldRowSql(const QString& alias) {
    return QStringLiteral("(%1 OR %2)").arg(heldSlipSql(alias), heldInvoiceRowSql(alias));
}

QStringList invoiceGuardDdl(db::Connection& conn) {
    const QString exception = QLatin1String(db::kHeldSlipException);
    // The statements laid out as they read.
    // clang-format off
    const QHash<QString, Shape> headerShapes = columnShapes(conn, QStringLiteral("PANMAETOP"));
    // The card payments an invoice took off are held once the database records them.
    const bool cards = !columnShapes(conn, QStringLiteral("TOP_SG_CARD_SLIP")).isEmpty() &&
                       !columnShapes(conn, QStringLiteral("TOP_SG_CARDS_OFF")).isEmpty();
    // A new slip meets only the card payments' rule, and only with a card payment.
    const QString header =
        QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR PANMAETOP ACTIVE BEFORE INSERT OR UPDATE "
                       "OR DELETE POSITION 0 AS\n"
                       "DECLARE VARIABLE SLIP_BOUND SMALLINT = 1;\n"
                       "DECLARE VARIABLE ROW_BOUND SMALLINT = 1;\n"
                       "DECLARE VARIABLE CARD_BOUND SMALLINT = 1;\n"
                       "DECLARE VARIABLE HOLDER INTEGER;\n"
                       "DECLARE VARIABLE HOLDER_DATE VARCHAR(10);\n"
                       "DECLARE VARIABLE CARD_WRITE VARCHAR(10);\n"
                       "BEGIN\n"
                       "  IF (INSERTING) THEN\n"
                       "  BEGIN\n"
                       "    IF (%12 OR COALESCE(NEW.NCACHE, 0) = 0) THEN EXIT;\n"
                       "    SLIP_BOUND = 0;\n"
                       "    ROW_BOUND = 0;\n"
                       "  END\n"
                       "  IF (UPDATING) THEN\n"
                       "  BEGIN\n"
                       "    IF (NOT (%2)) THEN SLIP_BOUND = 0;\n"
                       "    ROW_BOUND = 0;\n"
                       "    IF (COALESCE(OLD.JUNPU_GUBUN, 0) IN (%3)) THEN\n"
                       "      IF (%4) THEN ROW_BOUND = 1;\n"
                       "    IF (%12 OR NOT (%11)) THEN CARD_BOUND = 0;\n"
                       "    IF (SLIP_BOUND = 0 AND ROW_BOUND = 0 AND CARD_BOUND = 0) THEN EXIT;\n"
                       "  END\n"
                       "  IF (%5) THEN EXIT;\n"
                       "  IF (SLIP_BOUND = 1) THEN\n"
                       "  BEGIN\n"
                       "    IF (%6) THEN %7\n"
                       "    IF (%8) THEN\n"
                       "      IF (%9) THEN %7\n"
                       "  END\n"
                       "  IF (ROW_BOUND = 1) THEN\n"
                       "    IF (%10) THEN %7\n"
                       "%13"
                       "END")
            .arg(QLatin1String(kHeaderGuardTrigger),
                 boundChange(invoiceBoundHeaderColumns(), headerShapes), rowKindList(),
                 boundChange(invoiceRowBoundColumns(), headerShapes), pathOpen(),
                 ownHoldSql(QStringLiteral("OLD")), raise(QStringLiteral("OLD.PANMAE_TOP_COUNT")),
                 coverCandidate(QStringLiteral("OLD")), coveredHoldSql(QStringLiteral("OLD")))
            .arg(heldInvoiceRowSql(QStringLiteral("OLD")),
                 cards ? boundChange(cardBoundColumns(), headerShapes) : QStringLiteral("1 = 0"),
                 cards ? QStringLiteral("1 = 0") : QStringLiteral("1 = 1"), cardGuard(cards));
    const auto heldHeader = [](const QString& key) {
        return QStringLiteral("EXISTS (SELECT 1 FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = %1 AND %2)")
            .arg(key, heldSlipSql(QStringLiteral("T")));
    };
    const QString line =
        QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR PANMAE ACTIVE BEFORE INSERT OR UPDATE OR "
                       "DELETE POSITION 0 AS\n"
                       "BEGIN\n"
                       "  IF (UPDATING) THEN\n"
                       "    IF (NOT (%2)) THEN EXIT;\n"
                       "  IF (%3) THEN EXIT;\n"
                       "  IF (NOT INSERTING) THEN\n"
                       "    IF (%4) THEN %5\n"
                       "  IF (INSERTING OR (UPDATING AND NEW.PANMAE_TOP_COUNT IS DISTINCT FROM OLD.PANMAE_TOP_COUNT)) THEN\n"
                       "    IF (%6) THEN %7\n"
                       "END")
            .arg(QLatin1String(kLineGuardTrigger),
                 boundChange(invoiceBoundLineColumns(), columnShapes(conn, QStringLiteral("PANMAE"))),
                 pathOpen(), heldHeader(QStringLiteral("OLD.PANMAE_TOP_COUNT")),
                 raise(QStringLiteral("OLD.PANMAE_TOP_COUNT")),
                 heldHeader(QStringLiteral("NEW.PANMAE_TOP_COUNT")),
                 raise(QStringLiteral("NEW.PANMAE_TOP_COUNT")));
    // clang-format on
    QStringList ddl{QStringLiteral("CREATE OR ALTER EXCEPTION %1 '%2'")
                        .arg(exception, QString::fromUtf8(db::kHeldSlipExceptionText)),
                    QStringLiteral("CREATE OR ALTER EXCEPTION %1 '%2'")
                        .arg(QLatin1String(db::kOldProgramException),
                             QString::fromUtf8(db::kOldProgramExceptionText)),
                    QStringLiteral("CREATE OR ALTER EXCEPTION %1 '%2'")
                        .arg(QLatin1String(db::kCardSlipException),
                             QString::fromUtf8(db::kCardSlipExceptionText)),
                    header, line};
    ddl << freedSlipDdl(conn, headerShapes);
    if (const QString issue = issueGuardDdl(headerShapes); !issue.isEmpty()) ddl << issue;
    if (const QString claim = serialClaimDdl(conn); !claim.isEmpty()) ddl << claim;
    return ddl;
}

void markInvoiceClaim(db::Connection& conn, db::Transaction& tr) {
    conn.scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', '%1', '%2') FROM "
                               "RDB$DATABASE")
                    .arg(kClaimVariable, kPathMark),
                {}, &tr);
}

bool invoicePathOpen(db::Connection& conn, db::Transaction& tr) {
    return conn.scalar(QStringLiteral("SELECT RDB$GET_CONTEXT('USER_TRANSACTION', '%1') FROM "
                                      "RDB$DATABASE")
                           .arg(kPathVariable),
                       {}, &tr)
               .toString() == kPathMark;
}

InvoicePath::InvoicePath(db::Connection& conn, db::Transaction& tr) : conn_(conn), tr_(tr) {
    // The engine answers 1 when the variable was set already (an enclosing path).
    enclosed_ = conn.scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', '%1', '%2') "
                                           "FROM RDB$DATABASE")
                                .arg(kPathVariable, kPathMark),
                            {}, &tr)
                    .toInt() == 1;
}

InvoicePath::~InvoicePath() {
    if (enclosed_ || !tr_.active()) return;
    try {
        conn_.select(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', '%1', NULL) FROM "
                                    "RDB$DATABASE")
                         .arg(kPathVariable),
                     {}, &tr_);
    } catch (...) {
        // The transaction is going: its variables go with it.
    }
}

}  // namespace vimbo::slips
