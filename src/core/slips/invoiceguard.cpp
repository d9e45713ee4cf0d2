#include "core/slips/invoiceguard.h"

#include <QHash>

#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"

// The writers of PANMAETOP and PANMAE, and how each meets the guard.
//
// Invoice paths, which open an InvoicePath before they write:
//   taxinvoice/issueclaim      recordOutcome, releaseClaim: the agent's answer, the
//                              settle and the administrator's release (claimsettle)
//   taxinvoice/invoicelists    takeBackInvoice ("자료삭제", "삭제"), cleanUpExemptVat
//   core/slips/invoicemarks    releasePaperInvoiceMark ("발행취소", "세금일괄발행 취소")
//   core/slips/slipdelete      deleteSlip of an invoice row (its slips freed) or of a
//                              slip that is its own paper invoice
//   sales/bulkdelete           the period's slips with their invoices (refused when
//                              an invoice outside the period holds one of them)
//   signin/datareset           the data reset
//   dataimport/dbimport        the imports of earlier editions and older programs
//
// Refused on a held slip (the trigger), with an earlier message of their own:
//   core/slips/headersave      the customer window's and the editors' header posts
//                              (the one list of bound columns; the memo may change)
//   sales/slipclose            the editor's close (bound columns; unbound ones and the
//                              memo are written), changeVatMode, switchToVatAdded
//                              (vatSwitchDue asks nothing of a held slip)
//   sales/linesave             every line save of a sale
//   ledgers/collection         "수금 결제[F5]" and "수금/지급 부분" (the sales editor
//                              refuses F5 before the dialog opens)
//   core/slips/slipdelete      "전표삭제" (deleteRefusal names an electronic invoice)
//   customers/retidy           a held collection with lines is left as it is
//   core/slips/unfinishedslips a held slip still named as being written stays
//   taxinvoice/receivedinvoices the service's export matched to a slip another
//                              invoice holds
//   customers/customerrecord   linkBranch, unlinkBranch leave held slips out
//                              (heldSlipSql) and count them for the window
//
// Issues, which mark free slips (the trigger reads the row before the change):
//   taxinvoice/coveredslips, issueclaim (a slip's own claim), slipinvoice,
//   papersalesinvoice, electronicinvoice, batchissue; an own paper invoice
//   printed again rewrites no bound column. Invoice rows (kinds 16 to 19) are
//   never held themselves.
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

// The transaction's context variable of an invoice path.
const QString kPathVariable = QStringLiteral("INVOICE_PATH");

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
    return QStringLiteral("RDB$GET_CONTEXT('USER_TRANSACTION', '%1') IS NOT NULL")
        .arg(kPathVariable);
}

QString raise(const QString& key) {
    return QStringLiteral("EXCEPTION %1 USING (%2);")
        .arg(QLatin1String(db::kHeldSlipException), key);
}

}  // namespace

const QStringList& invoiceBoundHeaderColumns() {
    static const QStringList columns{
        // who, when, what
        QStringLiteral("PANMAE_TOP_COUNT"), QStringLiteral("GOGAEKCOUNT"),
        QStringLiteral("TOP_GG_SG_M_GOGAEKCOUNT"), QStringLiteral("PANMAEDATE"),
        QStringLiteral("JUNPU_GUBUN"), QStringLiteral("JUNPU_GUBUN_S"), QStringLiteral("TOPGITAS3"),
        // the amounts
        QStringLiteral("TOPGITAN1"), QStringLiteral("TOPGITAN2"), QStringLiteral("TOP_PANMAE_PAY"),
        QStringLiteral("PANMAEPAY"),
        // the payment and card columns
        QStringLiteral("IBGUM_PAY1"), QStringLiteral("IBGUMPAY"), QStringLiteral("NMONEY"),
        QStringLiteral("NCACHE"), QStringLiteral("BANGK"), QStringLiteral("DCPAY"),
        // the marks and the send
        QStringLiteral("SAEGUM_PRINT"), QStringLiteral("SAEGUM_PRINT_INT"),
        QStringLiteral("SAEGUM_CODE_GUBUN"), QStringLiteral("TOP_SG_SERIALNUM"),
        QStringLiteral("TOP_SG_SEND_STATE"), QStringLiteral("TOP_SG_SEND_TIME"),
        QStringLiteral("TOP_SG_SEND_PRIOR"), QStringLiteral("SG_P_EDI_1"),
        QStringLiteral("SG_P_PRT_2")};
    return columns;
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

QString coveredHoldSql(const QString& alias) {
    return QStringLiteral("(%1 AND %2)").arg(coverCandidate(alias), liveCovering(alias));
}

QString heldSlipSql(const QString& alias) {
    return QStringLiteral("(%1 OR %2)").arg(ownHoldSql(alias), coveredHoldSql(alias));
}

QStringList invoiceGuardDdl(db::Connection& conn) {
    const QString exception = QLatin1String(db::kHeldSlipException);
    // The statements laid out as they read.
    // clang-format off
    const QString header =
        QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR PANMAETOP ACTIVE BEFORE UPDATE OR DELETE "
                       "POSITION 0 AS\n"
                       "BEGIN\n"
                       "  IF (UPDATING) THEN\n"
                       "    IF (NOT (%2)) THEN EXIT;\n"
                       "  IF (%3) THEN EXIT;\n"
                       "  IF (%4) THEN %5\n"
                       "  IF (%6) THEN\n"
                       "    IF (%7) THEN %5\n"
                       "END")
            .arg(QLatin1String(kHeaderGuardTrigger),
                 boundChange(invoiceBoundHeaderColumns(), columnShapes(conn, QStringLiteral("PANMAETOP"))),
                 pathOpen(), ownHoldSql(QStringLiteral("OLD")),
                 raise(QStringLiteral("OLD.PANMAE_TOP_COUNT")),
                 coverCandidate(QStringLiteral("OLD")), liveCovering(QStringLiteral("OLD")));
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
    return {QStringLiteral("CREATE OR ALTER EXCEPTION %1 '%2'")
                .arg(exception, QString::fromUtf8(db::kHeldSlipExceptionText)),
            header, line};
}

InvoicePath::InvoicePath(db::Connection& conn, db::Transaction& tr) : conn_(conn), tr_(tr) {
    // The engine answers 1 when the variable was set already (an enclosing path).
    enclosed_ = conn.scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', '%1', '1') "
                                           "FROM RDB$DATABASE")
                                .arg(kPathVariable),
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
