// Every writer of a customer's slips takes the customer row first. The
// statements of the program's sources that write PANMAETOP or PANMAE are
// found, each in the routine that runs it, and checked against the list
// below of how that routine holds the customer or why it need not: a writer
// not listed fails here until it takes the customer row (money::holdCustomer,
// holdSlipCustomer, holdSlipCustomers) and is listed. Beside the list, the
// main writers run against a test trigger that refuses a write of a
// customer's slip by a transaction that does not hold that customer's row.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <map>
#include <set>

#include "core/db/dataset.h"
#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "core/slips/slipdelete.h"
#include "customers/customerrecord.h"
#include "customers/retidy.h"
#include "ledgers/sliplist.h"
#include "purchases/quotationkinds.h"
#include "sales/editorlines.h"
#include "sales/slipclose.h"
#include "sales/slipfamily.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

// The listing test acts on two of these values: Holds makes it search the routine's body for the
// call named as evidence, CallersHold makes it look for a transaction in the routine's signature.
// With the other values an entry passes as long as its routine still writes a slip table, so the
// reason given there has to be kept true by whoever changes the routine.
enum class How {
    Holds,          // the routine takes the customer row itself (evidence: the call)
    CallersHold,    // a routine of the caller's transaction; its callers hold
    OwnNewRows,     // the customers are this transaction's own new rows
    TablesHeld,     // the slip tables are held for the whole transaction (db::reserving)
    Alone,          // a schema step or sign-in repair, run with no other PC signed in
    EveryCustomer,  // copies across every customer's slips, of columns no save or walk reads
    NoCustomer,     // rows that name no customer (the cash book)
    Layers,         // first-in-first-out layers: last in the lock order, under the product
    TriggerText,    // the text of a trigger, not a write
    BareHeader,     // a new slip's header still as written (no line, no amount) deleted by
                    // key: it moves no balance, so no walk and no customer row
};

// One entry stands for a routine, not for a statement: a routine with three writing statements has
// one entry, and each of the three is checked against it. File and routine together are the key,
// so the same routine name may appear under two files, as copyHeaders does.
struct Writer {
    const char* file;     // under src/
    // Spelled as routineAt reads it from the source: a method defined outside its class keeps the
    // qualifier, as in EdiImport::importRow, and a statement inside a class body goes under the
    // class's name.
    const char* routine;  // the routine whose body holds the statement
    How how;
    // For Holds this is code, not prose: holdsThrough puts it into a pattern and looks it up in
    // kHoldingHelpers, so it has to be the bare name of one of the four hold calls or of a listed
    // helper. For the other values the test asks just that it is not empty.
    const char* evidence;  // Holds: a call its body makes; otherwise who holds, or why
};

// Helpers a routine may hold through, and the hold each makes.
const std::map<QString, QString> kHoldingHelpers = {
    {QStringLiteral("holdForSave"), QStringLiteral("sales/linesave.cpp")},
    {QStringLiteral("lockSlipHeader"), QStringLiteral("core/slips/slipdelete.cpp")},
    {QStringLiteral("holdCustomersOfSlips"), QStringLiteral("core/slips/slipdelete.cpp")},
    {QStringLiteral("holdHeader"), QStringLiteral("taxinvoice/purchaseslipinvoice.cpp")},
};

// Adding a write to a listed routine needs no new entry, but moving or renaming the routine does:
// the old entry then fails as writing no slip table, and the new place fails as not listed.
const Writer kWriters[] = {
    // The walk itself.
    {"core/money/balance.cpp", "writeSlips", How::CallersHold, "the walks hold the customers"},
    {"core/money/balance.cpp", "clearUnreadKinds", How::CallersHold,
     "the walks hold the customers"},
    {"core/money/openingreceivable.cpp", "insertSlip", How::CallersHold,
     "convertOpeningReceivables, the bulk delete, the data reset and the imports"},
    {"core/money/openingreceivable.cpp", "repairDiscountsAndLineKinds", How::EveryCustomer,
     "the discount split of every slip"},
    {"core/money/openingreceivable.cpp", "repairDiscountsAndSideAmounts", How::EveryCustomer,
     "the discount split and side amounts of every slip"},
    {"core/money/openingreceivable.cpp", "repairLineKinds", How::EveryCustomer,
     "the kind texts of every line"},
    {"core/money/totals.cpp", "computeTotals", How::Holds, "holdSlipCustomer"},
    {"core/slips/headersave.cpp", "saveSlipHeaderChanges", How::Holds, "holdSlipCustomers"},
    {"core/slips/invoiceguard.cpp", "freedSlipDdl", How::TriggerText, "the guard's trigger"},
    {"core/slips/invoiceguard.cpp", "invoiceMendingSql", How::Alone,
     "the update's mending of what earlier releases left"},
    {"core/slips/invoicemarks.cpp", "releasePaperInvoiceMark", How::Holds, "holdSlipCustomer"},
    {"core/slips/releasedrecord.cpp", "coverSlip", How::CallersHold,
     "coverNamedSlips (holdCustomers) and returnFreedSlips, whose callers hold the slips' "
     "and the invoices' customers (holdReturningCustomers)"},
    {"core/slips/slipdelete.cpp", "deleteSlip", How::Holds, "lockSlipHeader"},
    {"core/slips/slipdelete.cpp", "releaseCoveredSlips", How::CallersHold, "deleteSlip"},
    {"core/slips/slipdelete.cpp", "removeLines", How::CallersHold, "deleteSlip"},
    {"core/slips/slips.cpp", "fillEmptyPurchaseCorrections", How::Holds, "holdSlipCustomer"},
    {"core/stock/fifocost.cpp", "applyFifoCost", How::Layers, "purchase lines' layers"},
    {"core/stock/fifocost.cpp", "closePurchaseLayer", How::Layers, "purchase lines' layers"},
    {"core/stock/fifocost.cpp", "giveBack", How::Layers, "purchase lines' layers"},
    {"core/stock/fifocost.cpp", "openPurchaseLayer", How::Layers, "purchase lines' layers"},
    {"core/upgrade/signinrepairs.cpp", "repairC", How::Alone, "the update"},
    {"core/upgrade/signinrepairs.cpp", "repairF", How::Alone, "the update"},
    {"core/upgrade/signinrepairs.cpp", "repairN", How::Alone, "the update"},
    {"core/upgrade/versionsteps.cpp", "settleEarlierReleasedRows", How::Alone, "the update"},
    {"core/upgrade/versionsteps.cpp", "mendInvoicesInOnePass", How::Alone, "the update"},
    {"core/upgrade/versionsteps.cpp", "runOwnFinalStep", How::Alone, "the update"},
    {"customers/customerrecord.cpp", "copyCustomerTextsIntoSlips", How::Holds, "holdCustomer"},
    {"customers/customerrecord.cpp", "relinkBranchSlips", How::CallersHold,
     "linkBranch and unlinkBranch write the branch's row first"},
    {"customers/retidy.cpp", "convert", How::Holds, "holdSlipCustomer"},
    {"dataimport/earlierslips.cpp", "completeInvoiceFlags", How::TablesHeld, "the import"},
    {"dataimport/earlierslips.cpp", "copyCashBook", How::TablesHeld, "the import"},
    {"dataimport/earlierslips.cpp", "copyHeaders", How::TablesHeld, "the import"},
    {"dataimport/earlierslips.cpp", "copyLines", How::TablesHeld, "the import"},
    {"dataimport/earlierslips.cpp", "fillAccountTexts", How::TablesHeld, "the import"},
    {"dataimport/earlierslips.cpp", "fillHeaderTexts", How::TablesHeld, "the import"},
    {"dataimport/earlierslips.cpp", "fillLineProducts", How::TablesHeld, "the import"},
    {"dataimport/earlierslips.cpp", "writeOldInvoiceHeader", How::TablesHeld, "the import"},
    {"dataimport/marketorders.cpp", "importOrders", How::OwnNewRows,
     "each order's customer is made by the import"},
    {"dataimport/olderprogram.cpp", "completeInvoiceMarks", How::TablesHeld, "the import"},
    {"dataimport/olderprogram.cpp", "copyCustomers", How::TablesHeld, "the import"},
    {"dataimport/olderprogram.cpp", "copyHeaders", How::TablesHeld, "the import"},
    {"dataimport/olderprogram.cpp", "copyLines", How::TablesHeld, "the import"},
    {"ledgers/accounts.cpp", "save", How::EveryCustomer, "an account's texts on its money rows"},
    {"ledgers/balancelist.cpp", "setClosingPoint", How::Holds, "holdCustomers"},
    {"ledgers/collection.cpp", "removeMadeHeader", How::CallersHold,
     "the collection saves hold the slip's customer"},
    {"ledgers/collection.cpp", "writeColumns", How::CallersHold,
     "the collection saves hold the slip's customer"},
    {"ledgers/moneybook.cpp", "deleteEntry", How::Holds, "holdSlipCustomer"},
    {"ledgers/moneybook.cpp", "transfer", How::NoCustomer, "two cash-book rows"},
    {"core/slips/takeback.cpp", "takeBackOnce", How::BareHeader,
     "a window closed with nothing added"},
    {"ledgers/sliplist.cpp", "markPrinted", How::Holds, "holdSlipCustomer"},
    {"products/bulktools.cpp", "copyGroupingToLines", How::EveryCustomer,
     "the products' groupings on every line"},
    {"products/bulktools.cpp", "fillBlankSpecs", How::EveryCustomer,
     "the products' sizes on every line"},
    {"products/bulktools.cpp", "resyncLinesFrom", How::EveryCustomer,
     "the products' texts on every line"},
    {"products/productpicks.cpp", "rewriteLineCopies", How::EveryCustomer,
     "a product's texts on its lines"},
    {"products/production.cpp", "saveProduction", How::Holds, "holdCustomer"},
    {"products/stockmoves.cpp", "writeSide", How::CallersHold, "moveStock holds customer 0"},
    {"products/stockslips.cpp", "writeStockSlipHeader", How::CallersHold,
     "production and stock moves hold customer 0"},
    {"products/stocktools.cpp", "relinkLines", How::EveryCustomer,
     "the product a line names, on every line"},
    {"products/stocktools.cpp", "rewriteAllLineCopies", How::EveryCustomer,
     "the products' texts on every line"},
    {"products/stocktools.cpp", "writeAdjustmentSlip", How::CallersHold,
     "bulkMatchStock holds customer 0"},
    {"purchases/interiorquote.cpp", "saveInteriorDeposit", How::Holds, "holdSlipCustomer"},
    {"purchases/quotationkinds.cpp", "changeQuotationKind", How::Holds, "holdSlipCustomer"},
    {"sales/editorlines.cpp", "moveSaleLine", How::Holds, "holdSlipCustomer"},
    {"sales/linesave.cpp", "newLineNumber", How::CallersHold, "saveLineInTransaction"},
    {"sales/linesave.cpp", "saveLineInTransaction", How::Holds, "holdForSave"},
    {"sales/linesave.cpp", "saveQuotationLine", How::Holds, "holdForSave"},
    {"sales/linesave.cpp", "updateLine", How::CallersHold, "saveLineInTransaction"},
    {"sales/pallets.cpp", "saveEdit", How::Holds, "holdSlipCustomer"},
    {"sales/pallets.cpp", "saveNew", How::Holds, "holdCustomer"},
    {"sales/slipclose.cpp", "changeVatMode", How::Holds, "holdSlipCustomer"},
    {"sales/slipclose.cpp", "closeHeldSlip", How::CallersHold, "closeSlip"},
    {"sales/slipclose.cpp", "closeSlip", How::Holds, "holdCustomer"},
    {"sales/slipclose.cpp", "saveSlipMemo", How::Holds, "holdSlipCustomer"},
    {"sales/slipclose.cpp", "switchToVatAdded", How::Holds, "holdSlipCustomer"},
    {"signin/datareset.cpp", "carryReceivables", How::TablesHeld, "the reset"},
    {"signin/datareset.cpp", "deleteCashBook", How::NoCustomer, "cash-book rows"},
    {"signin/datareset.cpp", "deleteEverything", How::TablesHeld, "the reset"},
    {"signin/datareset.cpp", "deleteSlips", How::TablesHeld, "the reset"},
    {"signin/settingstools.cpp", "ProfitRun", How::Holds, "holdCustomer"},
    {"taxinvoice/batchissue.cpp", "insertInvoice", How::CallersHold,
     "savePaperBatchRow and claimBatchRow"},
    {"taxinvoice/coveredslips.cpp", "markCoveredSlips", How::CallersHold,
     "the issue paths, and the stand-alone form, hold the slips' customers"},
    {"taxinvoice/electronicinvoice.cpp", "insertElectronicInvoiceRow", How::CallersHold,
     "the electronic issue"},
    {"taxinvoice/invoicelists.cpp", "cleanUpExemptVat", How::Holds, "holdCustomersOfSlips"},
    {"taxinvoice/invoicelists.cpp", "takeBackInvoice", How::Holds, "holdSlipCustomer"},
    {"taxinvoice/issueclaim.cpp", "insertRecordedRow", How::CallersHold,
     "the settle holds the released record's buyer"},
    {"taxinvoice/issueclaim.cpp", "recordOutcome", How::CallersHold, "the claim's paths"},
    {"taxinvoice/issueclaim.cpp", "releaseClaim", How::CallersHold, "the claim's paths"},
    {"taxinvoice/issueclaim.cpp", "restorePriorValues", How::CallersHold, "the claim's paths"},
    {"taxinvoice/papersalesinvoice.cpp", "savePaperSalesInvoice", How::Holds, "holdCustomer"},
    {"taxinvoice/papersalesinvoice.cpp", "updateInvoiceRow", How::CallersHold,
     "savePaperSalesInvoice and writeInvoice"},
    {"taxinvoice/purchaseslipinvoice.cpp", "adjustPurchaseVat", How::Holds, "holdHeader"},
    {"taxinvoice/purchaseslipinvoice.cpp", "flagPurchaseInvoice", How::Holds, "holdHeader"},
    {"taxinvoice/receivedinvoices.cpp", "EdiImport::importRow", How::Holds, "holdSlipCustomer"},
    {"taxinvoice/receivedinvoices.cpp", "EdiImport::insertInvoice", How::Holds, "holdCustomer"},
    {"taxinvoice/receivedinvoices.cpp", "writeInvoice", How::Holds, "holdSlipCustomers"},
    {"taxinvoice/slipinvoice.cpp", "markSlipAsPaperInvoice", How::Holds, "holdSlipCustomer"},
};

// A statement that writes the slip tables, or a helper's write of them.
const QRegularExpression kWrite(
    QStringLiteral("\\b(INSERT INTO|UPDATE|DELETE FROM|MERGE INTO) PANMAE(TOP)?\\b|"
                   "\\b(insertRow|updateRow|update|insertInto)\\([^;]*\"PANMAE(TOP)?\""));

// The calls that take a customer row.
const QRegularExpression kHold(
    QStringLiteral("\\b(holdCustomer|holdSlipCustomer|holdCustomers|holdSlipCustomers)\\("));

// An empty name means that no definition was found above the line; no entry of kWriters has an
// empty routine, so such a write is reported.
struct Routine {
    QString name;
    int first = 0, last = 0;  // lines, 0-based
};

// The routine or class a line stands in: the last definition that starts in
// the first column before it, to the closing brace in the first column.
Routine routineAt(const QStringList& lines, int at) {
    // Takes the identifier that ends the text handed to it, so the return type is left behind:
    // "void EdiImport::importRow" gives EdiImport::importRow, since colons count as part of a
    // name.
    static const QRegularExpression name(QStringLiteral("([A-Za-z_][A-Za-z0-9_:~]*)\\s*$"));
    // A method written inside its class is indented, so the upward search passes it and stops at
    // the class line; the whole class then counts as one routine and its body is searched as a
    // whole.
    static const QRegularExpression type(
        QStringLiteral("^(class|struct) ([A-Za-z_][A-Za-z0-9_]*)"));
    Routine r;
    for (int i = at; i >= 0; --i) {
        const QString& t = lines[i];
        // The test for an empty line comes first because t[0] needs a character. The rest depends
        // on the sources' layout: bodies and wrapped parameters are indented, so a definition is
        // recognised by standing in the first column.
        if (t.isEmpty() || t[0].isSpace() || t.startsWith(QLatin1String("//")) ||
            t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('}')) ||
            t.startsWith(QLatin1String("namespace")))
            continue;
        if (const auto m = type.match(t); m.hasMatch()) {
            r.name = m.captured(2);
        } else if (const qsizetype open = t.indexOf(QLatin1Char('(')); open >= 0) {
            // Cuts at the first parenthesis, where the parameters begin: "QString bodyOf(const
            // QStringList& lines" leaves "QString bodyOf", and the name is bodyOf.
            r.name = name.match(t.left(open)).captured(1);
        } else {
            continue;
        }
        r.first = i;
        break;
    }
    // The walk down begins at the line asked for, not at the definition, and stops on the first
    // line that opens with a closing brace, or on the file's last line if there is none. Indented
    // braces of inner blocks do not end it.
    r.last = at;
    while (r.last + 1 < lines.size() && !lines[r.last].startsWith(QLatin1Char('}'))) ++r.last;
    return r;
}

// Both ends belong to the routine, hence the + 1: first 10 and last 14 give five lines. The
// signature is part of the text, and joining the lines lets a pattern run over a wrapped call.
QString bodyOf(const QStringList& lines, const Routine& r) {
    return lines.mid(r.first, r.last - r.first + 1).join(QLatin1Char('\n'));
}

struct Source {
    QStringList lines;
};

// Keys are paths below src/, the form Writer::file uses. A file that cannot be opened is left out
// without a message; the count asserted in the test catches a wrong folder, and a listed writer
// whose file is absent fails there as not found.
std::map<QString, Source> readSources() {
    std::map<QString, Source> out;
    const QString root = QStringLiteral(VIMBO_SOURCE_DIR "/src/");
    QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        // root ends in a slash, so the key is "core/money/balance.cpp" with no slash in front.
        // Splitting at the line breaks makes index 0 the first line, which is how Routine counts.
        out[path.mid(root.size())].lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    }
    return out;
}

// Whether a routine's body holds the customer: the call itself, or a helper
// of the list whose own body makes it.
bool holdsThrough(const std::map<QString, Source>& sources, const QString& body,
                  const QString& evidence) {
    // The parenthesis must follow the name at once, so the evidence holdCustomer is not met by a
    // call of holdCustomers, nor holdCustomers by holdCustomersOfSlips. Without the call in the
    // body the entry fails, whatever the helper itself does.
    if (!body.contains(QRegularExpression(QStringLiteral("\\b%1\\(").arg(evidence)))) return false;
    // kHold expects a parenthesis, so one is added to the bare name: "holdSlipCustomer(" matches
    // and settles the answer, while "holdForSave(" does not and goes on to the helpers.
    if (kHold.match(evidence + QLatin1Char('(')).hasMatch()) return true;
    const auto helper = kHoldingHelpers.find(evidence);
    if (helper == kHoldingHelpers.end()) return false;
    const auto src = sources.find(helper->second);
    if (src == sources.end()) return false;
    const QStringList& lines = src->second.lines;
    // Calls of the helper are indented, so a first-column line with its name is taken for its
    // definition or declaration, and the loop goes on until one such body has a hold call. The
    // helper must make that call itself: one that holds through a second helper is not followed.
    for (int i = 0; i < lines.size(); ++i) {
        const QString& t = lines[i];
        if (!t.isEmpty() && !t[0].isSpace() && t.contains(evidence + QLatin1Char('(')) &&
            kHold.match(bodyOf(lines, routineAt(lines, i))).hasMatch())
            return true;
    }
    return false;
}

}  // namespace

// The check runs both ways. First the list becomes a map and duplicates are reported; then each
// source line that writes a slip table is traced to its routine and looked up; last, entries that
// no line led to are reported, so the list cannot keep routines that have stopped writing slips.
TEST(SlipWriters, EveryWriterOfTheSlipTablesIsListedWithHowItHoldsTheCustomer) {
    const std::map<QString, Source> sources = readSources();
    ASSERT_GT(sources.size(), 100u) << "the program's sources were not found";
    std::map<std::pair<QString, QString>, const Writer*> listed;
    for (const Writer& w : kWriters) {
        const auto key =
            std::make_pair(QString::fromLatin1(w.file), QString::fromLatin1(w.routine));
        EXPECT_TRUE(listed.emplace(key, &w).second) << w.file << " " << w.routine << " twice";
        EXPECT_STRNE(w.evidence, "") << w.file << " " << w.routine;
    }
    std::set<std::pair<QString, QString>> found;
    for (const auto& [file, source] : sources) {
        const QStringList& lines = source.lines;
        for (int i = 0; i < lines.size(); ++i) {
            // A helper call may have its table name on the next line, so the two are also tried as
            // one. value() gives an empty string past the last line, where lines[i + 1] would be
            // out of range.
            const QString text = lines[i] + QLatin1Char(' ') + lines.value(i + 1);
            // The joined text counts only where the helper's name stands on the first of the two
            // lines. Otherwise a statement would be met twice, once from the line above it, and
            // that line can belong to another routine.
            if (!kWrite.match(lines[i]).hasMatch() &&
                !(lines[i].contains(QRegularExpression(
                      QStringLiteral("\\b(insertRow|updateRow|insertInto)\\("))) &&
                  kWrite.match(text).hasMatch()))
                continue;
            const Routine r = routineAt(lines, i);
            const auto key = std::make_pair(file, r.name);
            found.insert(key);
            const auto w = listed.find(key);
            if (w == listed.end()) {
                // Not fatal, so one run names all the unlisted writers. The continue is needed
                // because the checks below read the entry, and here there is none.
                ADD_FAILURE() << "a writer of the slip tables that is not listed: "
                              << file.toStdString() << ":" << i + 1 << " in "
                              << r.name.toStdString()
                              << "; take the customer row first (money::holdCustomer, "
                                 "holdSlipCustomer) and list it";
                continue;
            }
            // Looks for the call in the routine's text and so does not see the order in which
            // things run. That the customer row is taken before the slip is what the trigger test
            // below checks, for the writers it runs.
            if (w->second->how == How::Holds) {
                EXPECT_TRUE(holdsThrough(sources, bodyOf(lines, r),
                                         QString::fromLatin1(w->second->evidence)))
                    << file.toStdString() << ":" << i + 1 << " " << r.name.toStdString()
                    << " does not hold the customer through " << w->second->evidence;
            }
            // A caller's hold covers this routine only inside the caller's transaction, since a
            // row lock ends with the transaction that took it. The routine must therefore be
            // handed one, and the word is sought in the first three lines of the definition
            // because a signature may wrap.
            if (w->second->how == How::CallersHold) {
                EXPECT_TRUE(lines[r.first].contains(QLatin1String("Transaction")) ||
                            lines.value(r.first + 1).contains(QLatin1String("Transaction")) ||
                            lines.value(r.first + 2).contains(QLatin1String("Transaction")))
                    << file.toStdString() << " " << r.name.toStdString()
                    << " works in its own transaction: its callers cannot hold for it";
            }
        }
    }
    // An entry left behind by a renamed routine would otherwise excuse a later routine that
    // happens to take the same name in that file.
    for (const auto& [key, w] : listed)
        EXPECT_TRUE(found.count(key))
            << "listed but writes no slip table: " << w->file << " " << w->routine;
}

namespace {

// A test trigger that refuses a write of a customer's slip header by a
// transaction that does not hold that customer's row: a row held (WITH
// LOCK) or written by the transaction carries its number as record version.
void refuseWritesWithoutTheCustomer(db::Connection& c) {
    // The condition is also true when GOGAEK has no row at all for the number, so a slip that
    // names a customer not in the table is refused too. %1 is filled with NEW or OLD below.
    const QString notHeld = QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM GOGAEK G WHERE G.GOGAEKCOUNT = %1.GOGAEKCOUNT AND "
        "G.RDB$RECORD_VERSION = CURRENT_TRANSACTION)");
    c.executeDdl(QStringLiteral("CREATE EXCEPTION TEST_CUSTOMER_NOT_HELD 'customer not held'"));
    // An insert is judged by the new customer, a delete by the old one and an update by both, so
    // moving a slip from customer 1 to 2 needs both rows held. A slip with a null customer passes.
    // Position 99 puts the check behind before-triggers with lower positions, so it sees the
    // customer number as they leave it. The lines in PANMAE are not watched.
    c.executeDdl(
        QStringLiteral("CREATE TRIGGER TEST_CUSTOMER_HELD FOR PANMAETOP ACTIVE BEFORE INSERT OR "
                       "UPDATE OR DELETE POSITION 99 AS\nBEGIN\n"
                       "  IF (NOT DELETING AND NEW.GOGAEKCOUNT IS NOT NULL AND %1) THEN\n"
                       "    EXCEPTION TEST_CUSTOMER_NOT_HELD 'customer ' || NEW.GOGAEKCOUNT || "
                       "' not held';\n"
                       "  IF (NOT INSERTING AND OLD.GOGAEKCOUNT IS NOT NULL AND %2) THEN\n"
                       "    EXCEPTION TEST_CUSTOMER_NOT_HELD 'customer ' || OLD.GOGAEKCOUNT || "
                       "' not held';\nEND")
            .arg(notHeld.arg(QStringLiteral("NEW")), notHeld.arg(QStringLiteral("OLD"))));
    c.clearStatementCache();
}

// Takes no customer row, so it has to be used before refuseWritesWithoutTheCustomer; afterwards
// the trigger would refuse it.
void insertSlip(db::Connection& c, int key, int customer, int kind, const QString& kindText,
                const QDate& date, double misu) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "JUNPU_GUBUN_S, PANMAEDATE, MISUPAY, TOPGITAS3, PANMAENAME) VALUES "
                             "(?, ?, ?, ?, ?, ?, '면세', '판매')"),
              {key, customer, kind, kindText, date, misu});
}

// SURANG is 1, so DANGA and PANMAEPAY take the same amount. The amount does not reach the header:
// the caller gives the header's MISUPAY itself, as 1000 for two lines of 500.
void insertLine(db::Connection& c, int key, int header, int no, double amount) {
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                             "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GUBUN, "
                             "SAEBU_GIBUN_NAME) VALUES (?, ?, ?, '사과', 1, ?, ?, 5, '매출')"),
              {key, header, no, amount, amount});
}

}  // namespace

// The program's writers of a customer's slips run where a write without the
// customer's row is refused; a plain write shows that it is.
TEST(SlipWriters, TheMainWritersHoldTheCustomerBeforeTheSlip) {
    test::TestDb t;
    db::Connection& c = t.conn();
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-10");
    session().mode = QStringLiteral("단일 제품");
    for (int customer : {1, 2})
        c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                  {customer, QStringLiteral("가나상사%1").arg(customer)});
    insertSlip(c, 101, 1, 5, QStringLiteral("판 매"), QDate(2024, 1, 5), 1000);
    insertLine(c, 201, 101, 1, 500);
    insertLine(c, 202, 101, 2, 500);
    insertSlip(c, 102, 1, 3, QStringLiteral("수 금"), QDate(2024, 2, 1), -300);
    insertLine(c, 203, 102, 1, 300);
    insertSlip(c, 103, 2, 9, QStringLiteral("견적서"), QDate(2024, 2, 2), 0);
    insertSlip(c, 104, 2, 5, QStringLiteral("판 매"), QDate(2024, 2, 3), 700);
    c.execute(QStringLiteral("UPDATE SYSUSER SET SYS_FIELDS_UPGRADE = '907012'"));
    refuseWritesWithoutTheCustomer(c);

    // Customer 1's row still carries the number of the transaction that inserted it, so this
    // update must be refused. Without this proof a trigger that did not work would let all the
    // writers below pass.
    EXPECT_THROW(c.execute(QStringLiteral(
                     "UPDATE PANMAETOP SET PANMAENAME = 'x' WHERE PANMAE_TOP_COUNT = 101")),
                 db::DbError);

    // The order matters because the writers share one database: slip 101 changes hands near the
    // end, after the writers that treat it as customer 1's, and the settle of customer 2 then has
    // the moved slip among its own. Each writer is given the connection but no transaction, so it
    // must take the customer row itself.
    const struct {
        const char* what;
        std::function<void()> run;
    } writers[] = {
        {"the walk", [&] { money::walkCustomerBalance(c, 1); }},
        {"the header post",
         [&] {
             slips::saveSlipHeaderChanges(c, 101, {{QStringLiteral("PANMAENAME"), "새이름"}}, 101);
         }},
        {"the customer's texts in its slips",
         [&] {
             customers::copyCustomerTextsIntoSlips(c, 1, {QStringLiteral("가나"), {}, {}, {}, {}});
         }},
        {"a slip marked printed", [&] { ledgers::sliplist::markPrinted(c, 101); }},
        {"a slip's memo", [&] { sales::saveSlipMemo(c, 101, QStringLiteral("메모")); }},
        {"a line moved", [&] { sales::moveSaleLine(c, 101, 202, true); }},
        {"the sale totals", [&] { money::computeSaleTotals(c, 101); }},
        {"a quotation's kind",
         [&] { purchases::changeQuotationKind(c, 103, sales::kPurchaseOrderItem); }},
        {"the collection-to-sale conversion",
         [&] { EXPECT_EQ(customers::retidy::retidyCollectionSlips(c).converted, 1); }},
        {"the header post moving a slip to another customer",
         [&] {
             // The trigger checks both OLD and NEW here, so holding the slip's present customer is
             // not enough: the rows of customers 1 and 2 must both be held.
             slips::saveSlipHeaderChanges(c, 101,
                                          {{QStringLiteral("GOGAEKCOUNT"), 2},
                                           {QStringLiteral("PANMAEDATE"), QDate(2024, 3, 1)}},
                                          101);
         }},
        {"the settle", [&] { money::settleCustomerBalance(c, 2); }},
        {"a slip deleted", [&] { slips::deleteSlip(c, 104); }},
    };
    // Each failure is caught and named, so one refused writer does not hide the ones after it.
    for (const auto& w : writers) {
        try {
            w.run();
        } catch (const std::exception& e) {
            ADD_FAILURE() << w.what << ": " << e.what();
        }
    }
    // A writer that did nothing would also get past the trigger; these two reads show that the
    // move and the conversion, from kind 3 to 5, were really written.
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 101"))
            .toInt(),
        2);
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT JUNPU_GUBUN FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 102"))
            .toInt(),
        5);
}
