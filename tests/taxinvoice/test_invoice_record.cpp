// The tax-invoice record: amounts and digit cells of the invoice forms, the
// marks of a slip, the paper sales invoice's save and the marking of the
// slips a consolidated invoice covers.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "consolidation_basis.h"
#include "core/appenv.h"
#include "core/schema/freshdb.h"
#include "core/slips/invoicemarks.h"
#include "core/db/keys.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "core/slips/slipdelete.h"
#include "customers/test_hub_fixture.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/invoiceamounts.h"
#include "taxinvoice/papersalesinvoice.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;

namespace {

// ---- digit cells ---------------------------------------------------------------------

TEST(DigitCells, PaddedTextInItsCells) {
    // The expected cells hold the text right-aligned, one character per cell, and a minus sign or
    // a decimal point takes a cell of its own. The blank number is stored apart because it is not
    // the count of empty cells: 1234567 in ten cells leaves three empty but reports 4.
    struct Case {
        double value;
        int cells;
        int blank;
        QStringList shown;
    };
    const QString e;
    // In these rows the blank count equals 11 minus the text length, whatever the number of cells:
    // 123456 gives 5 and 2.5 gives 8, both in nine cells. A text longer than the row keeps its
    // leading characters, so 12345678901 in ten cells loses its final 1 and reports 0. Zero is
    // shown as a digit, not as an empty row.
    const Case cases[] = {
        {1234567, 10, 4, {e, e, e, "1", "2", "3", "4", "5", "6", "7"}},
        {-5000, 10, 6, {e, e, e, e, e, "-", "5", "0", "0", "0"}},
        {12345678901.0, 10, 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}},
        {0, 10, 10, {e, e, e, e, e, e, e, e, e, "0"}},
        {123456, 9, 5, {e, e, e, "1", "2", "3", "4", "5", "6"}},
        {2.5, 9, 8, {e, e, e, e, e, e, "2", ".", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const DigitCells d = Amount_Digit_Cells(c.value, c.cells);
        EXPECT_EQ(d.blankCount, c.blank);
        EXPECT_EQ(d.cells, c.shown);
    }
    // Large amounts have to come out as plain digits; an exponent form such as 1e+15 would put
    // letters and signs into the cells.
    EXPECT_EQ(plainAmountText(1e15), QStringLiteral("1000000000000000"));
}

// ---- amount entry ----------------------------------------------------------------------

using B = AmountBox;
using T = InvoiceTitle;
using Amounts = InvoiceAmounts;
// Stands for a box that holds nothing, which the rules treat differently from 0.0: a supply of
// 1000 beside an empty VAT box leaves the amounts as they were, while beside a VAT of 0 it is
// worked out.
const std::nullopt_t none = std::nullopt;

// Runs one entry step per row: the box that changed, the box that has the focus, the title and the
// amounts before it go in, and the amounts after it and two cell flags come out. The same input
// can give different results under another rule set, so a change to one set should be checked
// against the rows of the others.
TEST(AmountEntry, FollowsTheFamilyRowAndTheFocus) {
    struct Case {
        const char* name;
        const AmountRules* rules;
        // The two differ when code, not the user, fills a box. With the Tax title a supply of
        // 10000 set without focus leaves VAT and total alone, and a quantity of 2 at 500 fills the
        // supply with 1000 and stops there. With the Exempt title the total is still filled, 7000
        // from a supply of 7000.
        B changed, focused;
        T title;
        Amounts in, out;
        // These flags are not a plain sign that an amount changed: the quantity set by code alters
        // the supply, yet both stay false. An exempt supply entry sets the supply flag and leaves
        // the VAT flag false.
        bool supplyCells, vatCells;
    };
    // Paper sales, 3 x 333.5: the product 1000.5 rounds to 1001, VAT 100.1 to 100, total 1101. A
    // supply of -15 gives VAT -1.5, rounded away from zero to -2. A total of 10 splits into 9 and
    // 1, so the parts still add up. In the purchase rows the VAT is cut instead: a total of 1099
    // has 99.9 of VAT, which becomes 99, and the supply takes the remaining 1000; -25 likewise
    // gives -2 and -23.
    const Case cases[] = {
        // Paper sales: halves away from zero.
        {"3 x 333.5",
         &kPaperSalesRules,
         B::UnitPrice,
         B::UnitPrice,
         T::Tax,
         {3.0, 333.5, 0.0, 0.0, 0.0},
         {3.0, 333.5, 1001.0, 100.0, 1101.0},
         true,
         true},
        {"supply -15",
         &kPaperSalesRules,
         B::Supply,
         B::Supply,
         T::Tax,
         {none, none, -15.0, 0.0, 0.0},
         {none, none, -15.0, -2.0, -17.0},
         true,
         true},
        {"total 11000",
         &kPaperSalesRules,
         B::Total,
         B::Total,
         T::Tax,
         {none, none, 0.0, 0.0, 11000.0},
         {none, none, 10000.0, 1000.0, 11000.0},
         true,
         true},
        {"total 10",
         &kPaperSalesRules,
         B::Total,
         B::Total,
         T::Tax,
         {none, none, 0.0, 0.0, 10.0},
         {none, none, 9.0, 1.0, 10.0},
         true,
         true},
        {"typed VAT 0 stays",
         &kPaperSalesRules,
         B::Vat,
         B::Vat,
         T::Tax,
         {none, none, 10000.0, 0.0, 11000.0},
         {none, none, 10000.0, 0.0, 10000.0},
         true,
         true},
        {"exempt supply 50000",
         &kPaperSalesRules,
         B::Supply,
         B::Supply,
         T::Exempt,
         {none, none, 50000.0, 0.0, 0.0},
         {none, none, 50000.0, 0.0, 50000.0},
         true,
         false},
        {"exempt total 50000",
         &kPaperSalesRules,
         B::Total,
         B::Total,
         T::ZeroRated,
         {none, none, 0.0, 300.0, 50000.0},
         {none, none, 50000.0, 0.0, 50000.0},
         true,
         true},
        {"supply by code, no focus",
         &kPaperSalesRules,
         B::Supply,
         B::None,
         T::Tax,
         {none, none, 10000.0, 0.0, 0.0},
         {none, none, 10000.0, 0.0, 0.0},
         false,
         false},
        {"exempt supply by code",
         &kPaperSalesRules,
         B::Supply,
         B::None,
         T::Exempt,
         {none, none, 7000.0, 0.0, 0.0},
         {none, none, 7000.0, 0.0, 7000.0},
         true,
         false},
        {"quantity by code: supply only",
         &kPaperSalesRules,
         B::Quantity,
         B::None,
         T::Tax,
         {2.0, 500.0, 0.0, 0.0, 0.0},
         {2.0, 500.0, 1000.0, 0.0, 0.0},
         false,
         false},
        {"total without focus",
         &kPaperSalesRules,
         B::Total,
         B::Supply,
         T::Tax,
         {none, none, 0.0, 0.0, 5500.0},
         {none, none, 0.0, 0.0, 5500.0},
         false,
         false},
        {"empty VAT box",
         &kPaperSalesRules,
         B::Supply,
         B::Supply,
         T::Tax,
         {none, none, 1000.0, none, 0.0},
         {none, none, 1000.0, none, 0.0},
         false,
         false},
        {"zero quantity",
         &kPaperSalesRules,
         B::Quantity,
         B::Quantity,
         T::Tax,
         {0.0, 500.0, 800.0, 80.0, 880.0},
         {0.0, 500.0, 800.0, 80.0, 880.0},
         false,
         false},
        // Electronic sales: the VAT follows the supply even in the VAT box.
        {"electronic typed VAT",
         &kElectronicSalesRules,
         B::Vat,
         B::Vat,
         T::Tax,
         {none, none, 10000.0, 0.0, 0.0},
         {none, none, 10000.0, 1000.0, 11000.0},
         true,
         true},
        // Paper purchase: no rounding of the product, truncation, VAT only from the supply box.
        {"purchase 3 x 333.5",
         &kPaperPurchaseRules,
         B::UnitPrice,
         B::UnitPrice,
         T::Tax,
         {3.0, 333.5, 0.0, 0.0, 0.0},
         {3.0, 333.5, 1000.5, 0.0, 1000.5},
         true,
         true},
        {"purchase supply 10009",
         &kPaperPurchaseRules,
         B::Supply,
         B::Supply,
         T::Tax,
         {none, none, 10009.0, 0.0, 0.0},
         {none, none, 10009.0, 1000.0, 11009.0},
         true,
         true},
        {"purchase total -25",
         &kPaperPurchaseRules,
         B::Total,
         B::Total,
         T::Tax,
         {none, none, 0.0, 0.0, -25.0},
         {none, none, -23.0, -2.0, -25.0},
         true,
         true},
        {"purchase exempt total keeps VAT",
         &kPaperPurchaseRules,
         B::Total,
         B::Total,
         T::Exempt,
         {none, none, 0.0, 500.0, 7000.0},
         {none, none, 7000.0, 500.0, 7000.0},
         true,
         true},
        // Electronic purchase: everything truncated.
        {"electronic purchase 3 x 333.5",
         &kElectronicPurchaseRules,
         B::UnitPrice,
         B::UnitPrice,
         T::Tax,
         {3.0, 333.5, 0.0, 0.0, 0.0},
         {3.0, 333.5, 1000.0, 100.0, 1100.0},
         true,
         true},
        {"electronic purchase total 1099",
         &kElectronicPurchaseRules,
         B::Total,
         B::Total,
         T::Tax,
         {none, none, 0.0, 0.0, 1099.0},
         {none, none, 1000.0, 99.0, 1099.0},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected values are whole numbers or end in .5, which a double holds exactly, so the
        // comparisons below need no tolerance. Comparing the optional values also tells an empty
        // box from a zero.
        const AmountEntry e = Invoice_Amount_Entry(c.changed, c.focused, c.title, c.in, *c.rules);
        EXPECT_EQ(e.amounts.quantity, c.out.quantity);
        EXPECT_EQ(e.amounts.unitPrice, c.out.unitPrice);
        EXPECT_EQ(e.amounts.supply, c.out.supply);
        EXPECT_EQ(e.amounts.vat, c.out.vat);
        EXPECT_EQ(e.amounts.total, c.out.total);
        EXPECT_EQ(e.supplyCells, c.supplyCells);
        EXPECT_EQ(e.vatCells, c.vatCells);
    }
}

// ---- marks -----------------------------------------------------------------------------

TEST(InvoiceMarksTest, StoredValuesByKindAndSerial) {
    // The kind and the serial matter only to the editor lock; availability and listing follow from
    // the print value alone in these rows.
    struct Case {
        QVariant print;
        int kind;
        bool serial;
        bool available, locked, listed;
    };
    const QVariant null;
    // The stored mark is text, and its values mean different things: "0" is available, "1" is
    // listed, and "False" is neither. NULL and the empty string are not read as "0"; both are
    // unavailable and lock the editor.
    const QVariant zero(QStringLiteral("0")), one(QStringLiteral("1")),
        taken(QStringLiteral("False"));
    // A serial number locks the slip whatever its mark or kind. Without one, "0" and "False" leave
    // it open and NULL locks it. Kinds 5 and 6 part from 3 and 4 at the mark "1": the first two
    // are locked by it, the other two stay open.
    const Case cases[] = {
        {zero, 5, false, true, false, false},
        {zero, 6, false, true, false, false},
        {zero, 3, false, true, false, false},
        {zero, 4, true, true, true, false},
        {zero, 5, true, true, true, false},
        {null, 5, false, false, true, false},
        {null, 6, false, false, true, false},
        {null, 3, false, false, true, false},
        {null, 4, false, false, true, false},
        {one, 5, false, false, true, true},
        {one, 6, false, false, true, true},
        {one, 3, false, false, false, true},
        {one, 4, false, false, false, true},
        {one, 3, true, false, true, true},
        {taken, 5, false, false, false, false},
        {taken, 6, false, false, false, false},
        {taken, 3, false, false, false, false},
        {taken, 6, true, false, true, false},
        {QStringLiteral(""), 5, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 kind %2 serial %3")
                         .arg(c.print.isNull() ? QStringLiteral("NULL") : c.print.toString())
                         .arg(c.kind)
                         .arg(c.serial)
                         .toStdString());
        // The middle value is the invoice key and stays 0 here, since these three answers are
        // tested on the mark and the serial; the key comes into play in the covered-slip checks
        // after the loop.
        const InvoiceMarks m{c.print, 0, c.serial ? QStringLiteral("V20240520_7") : QString()};
        EXPECT_EQ(m.available(), c.available);
        EXPECT_EQ(m.lockedInEditor(c.kind), c.locked);
        EXPECT_EQ(m.listed(), c.listed);
    }
    // A consolidated invoice's own row is no covered slip; a slip it covers is.
    EXPECT_FALSE((InvoiceMarks{QVariant(), 40, {}}.coveredByOtherInvoice(40)));
    EXPECT_TRUE((InvoiceMarks{QVariant(), 40, {}}.coveredByOtherInvoice(41)));
    // The key alone does not make a slip covered: with the mark "0" a key of 40 left in the row is
    // ignored. Covered means a NULL mark together with the key of another row.
    EXPECT_FALSE((InvoiceMarks{QStringLiteral("0"), 40, {}}.coveredByOtherInvoice(41)));
}

// ---- the paper sales invoice's save ---------------------------------------------------

class PaperInvoice : public ::testing::Test {
  protected:
    // Customer 1 carries a trade group and a phone number because the save copies both into the
    // invoice row, where the first test looks for them. The counters are set to 1000, well above
    // the slip keys 11 to 23 that the tests pick by hand.
    void SetUp() override {
        h.addCustomer(1, QStringLiteral("가나상사"),
                      {{"GOGUBUN_S", QStringLiteral("도매")}, {"TEL1", QStringLiteral("02-1")}});
        h.addCustomer(2, QStringLiteral("다라상사"));
        h.conn().execute(
            QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE "
                           "TABLE_NAME IN ('PANMAETOP', 'TOP_SG_HISTORY')"));
    }

    // A valid plain invoice whose amounts agree: 2 x 5000 is 10000, VAT 1000, total 11000. Tests
    // change single fields of a copy, so a refusal can be put down to that change. Two unchanged
    // copies count as duplicates, which the duplicate test relies on.
    PaperSalesInvoice invoice() const {
        PaperSalesInvoice in;
        in.customerKey = 1;
        in.date = QDate(2024, 5, 20);
        in.item = QStringLiteral("사무용품");
        in.spec = QStringLiteral("A4");
        in.quantity = 2;
        in.unitPrice = 5000;
        in.supply = 10000;
        in.vat = 1000;
        in.total = 11000;
        in.remark1 = QStringLiteral("비고1");
        in.claim = 1;
        return in;
    }

    // The column name is spliced into the SQL because a name cannot be a bound parameter, so pass
    // literal names only; the key is bound.
    QVariant column(int key, const char* c) {
        return h.conn().scalar(
            QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?").arg(c), {key});
    }
    int count(const QString& sql, const db::Params& p = {}) {
        return h.conn().scalar(sql, p).toInt();
    }
    // Counts rows of slip kind 16, the kind the save writes. The ordinary slips the tests add are
    // kind 5 in the same table and so do not disturb the number.
    int invoices() {
        return count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 16"));
    }
    int history() { return count(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY")); }

    // GoogleTest builds a new fixture object for each test, so invoices and history rows do not
    // carry over and the tests may compare with fixed counts.
    test::HubDb h;
};

TEST_F(PaperInvoice, ANewInvoiceStoresItsColumns) {
    const SavedInvoice r = savePaperSalesInvoice(h.conn(), invoice());
    ASSERT_EQ(r.status, SavedInvoice::Status::Saved);
    // The value's type chooses the comparison in the loop below, so write amounts as doubles (2.0,
    // not 2). An empty QVariant accepts NULL or empty text. The key columns take r.key, which is
    // known only after the save.
    const struct {
        const char* column;
        QVariant value;
    } expected[] = {
        {"JUNPU_GUBUN", 16},
        {"SAEGUM_CODE_GUBUN", 16},
        {"JUNPU_GUBUN_S", QStringLiteral("매출세금")},
        {"SS_GUBUN_S", QStringLiteral("세 금 계 산 서")},
        {"GOGAEKCOUNT", 1},
        {"PANMAENAME", QStringLiteral("사무용품")},
        {"TOP_SG_GUGAEK", QStringLiteral("A4")},
        {"TOP_SG_SURANG", 2.0},
        {"TOP_SG_DANGA", 5000.0},
        {"TOPGITAN2", 10000.0},
        {"TOPGITAN1", 1000.0},
        {"PANMAEPAY", 11000.0},
        {"MISUPAY", 1000.0},
        {"TOP_SG_BIGO_1", QStringLiteral("비고1")},
        {"SAEGUM_PRINT", QStringLiteral("1")},
        {"SAEGUM_PRINT_INT", r.key},
        {"HAISA_SANGHO_NAME", QStringLiteral("영수")},
        {"HAISA", 1.0},
        {"LOGIN_NAME", QStringLiteral("관리자")},
        {"DATA_EDIT_GUBUN", QStringLiteral("입력")},
        {"TOP_GOGAEKNAME", QStringLiteral("가나상사")},
        {"TOP_GOGUBUN_S", QStringLiteral("도매")},
        {"TOP_TEL1", QStringLiteral("02-1")},
        {"TOP_SG_SERIALNUM", QVariant()},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.column);
        const QVariant v = column(r.key, e.column);
        // Amounts are compared as numbers because the same amount can be written as text in more
        // than one way; the rest is compared as text, which lets the integer 16 match a column
        // read back in another type.
        if (e.value.isNull())
            EXPECT_TRUE(v.isNull() || v.toString().isEmpty());
        else if (e.value.typeId() == QMetaType::Double)
            EXPECT_EQ(v.toDouble(), e.value.toDouble());
        else
            EXPECT_EQ(v.toString(), e.value.toString());
    }
    // Checked outside the table, as its text comparison would depend on how a date is formatted.
    EXPECT_EQ(column(r.key, "PANMAEDATE").toDate(), QDate(2024, 5, 20));
}

// The steps share one database and build on each other, so their order matters. The invoice count
// runs 1 after the exempt one, still 1 after the refusals, 2 after the duplicate pair, 4 after the
// two long items, and 3 once the first invoice is deleted.
TEST_F(PaperInvoice, SavesChecksDuplicatesAndChanges) {
    // Titles 1 and 2 store VAT 0.
    PaperSalesInvoice exempt = invoice();
    exempt.title = InvoiceTitle::Exempt;
    // The copy still carries a VAT of 1000, so the zeros read back come from the title. Its own
    // item keeps this row apart from the plain invoices saved further down, whose number is
    // checked.
    exempt.item = QStringLiteral("면세품");
    const SavedInvoice e = savePaperSalesInvoice(h.conn(), exempt);
    EXPECT_EQ(column(e.key, "TOPGITAN1").toDouble(), 0);
    EXPECT_EQ(column(e.key, "MISUPAY").toDouble(), 0);
    EXPECT_EQ(column(e.key, "SS_GUBUN_S").toString(), QStringLiteral("(면세)계 산 서"));

    // Each failed check: its message, nothing written.
    struct Check {
        // A plain function pointer is enough because the lambdas capture nothing; one that
        // captured a variable would not convert.
        void (*spoil)(PaperSalesInvoice&);
        const char* message;
    };
    // Rows that spoil two fields pin the order of the checks: date before item, item before
    // supply, supply before total. With both supply and total at 0, for example, the supply
    // message has to appear. An item of two spaces counts as empty.
    const Check checks[] = {
        {[](PaperSalesInvoice& i) {
             i.date = QDate();
             i.item.clear();
         },
         "작성일자를 입력하세요.."},
        {[](PaperSalesInvoice& i) {
             i.item = QStringLiteral("  ");
             i.supply = 0;
         },
         "품목부분이 내용을 입력하시기 바랍니다."},
        {[](PaperSalesInvoice& i) {
             i.supply = 0;
             i.total = 0;
         },
         "공급가금액이 없습니다. 다시입력하시기 바랍니다."},
        {[](PaperSalesInvoice& i) { i.total = 0; }, "금액을 입력하세요.."},
    };
    const int before = invoices();
    for (const Check& c : checks) {
        PaperSalesInvoice in = invoice();
        c.spoil(in);
        const SavedInvoice r = savePaperSalesInvoice(h.conn(), in);
        EXPECT_EQ(r.status, SavedInvoice::Status::Refused);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(invoices(), before);

    // A duplicate is written over by its own key, never another row.
    const int first = savePaperSalesInvoice(h.conn(), invoice()).key;
    // Only the remark differs, and the save still finds the first invoice, so the remark takes no
    // part in recognising a duplicate. The row then changes from "입력" to "수정", which shows it was
    // updated and not replaced.
    PaperSalesInvoice again = invoice();
    again.remark1 = QStringLiteral("다시");
    EXPECT_EQ(savePaperSalesInvoice(h.conn(), again).key, first);
    EXPECT_EQ(column(first, "TOP_SG_BIGO_1").toString(), QStringLiteral("다시"));
    EXPECT_EQ(column(first, "DATA_EDIT_GUBUN").toString(), QStringLiteral("수정"));
    EXPECT_EQ(invoices(), before + 1);

    // An item over 40 characters is never found again.
    PaperSalesInvoice longItem = invoice();
    // One character over the limit, so the second save of the very same invoice has to add a row
    // with a new key.
    longItem.item = QString(41, QChar(u'가'));
    const int a = savePaperSalesInvoice(h.conn(), longItem).key;
    const int b = savePaperSalesInvoice(h.conn(), longItem).key;
    EXPECT_NE(a, b);
    // Stored cut to the column's 100 bytes.
    EXPECT_EQ(column(a, "PANMAENAME").toString(), QString(41, QChar(u'가')));

    // An opened invoice is saved in place and keeps its SAEGUM_PRINT_INT.
    PaperSalesInvoice changed = invoice();
    // With a key given the save goes to that row directly, although the amounts no longer match
    // what is stored there.
    changed.existingKey = first;
    changed.supply = 20000;
    changed.vat = 2000;
    changed.total = 22000;
    EXPECT_EQ(savePaperSalesInvoice(h.conn(), changed).key, first);
    EXPECT_EQ(column(first, "PANMAEPAY").toDouble(), 22000);
    EXPECT_EQ(column(first, "SAEGUM_PRINT_INT").toInt(), first);

    // Deleted by another PC: nothing written.
    auto other = h.t.secondConnection();
    // The invoice in hand still names the deleted key. The save has to report the row as gone;
    // falling back to an insert would bring back an invoice that someone removed.
    other->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {first});
    const int rows = invoices();
    EXPECT_EQ(savePaperSalesInvoice(h.conn(), changed).status, SavedInvoice::Status::SlipGone);
    EXPECT_EQ(invoices(), rows);

    // Text without a cp949 form is refused naming the field.
    PaperSalesInvoice emoji = invoice();
    emoji.item = QStringLiteral("사과😀");
    // Unlike the failed checks above, which return Refused, this case throws. The try block is
    // used instead of a throw macro because the message has to be examined; a save that returns
    // normally is reported as a failure by hand.
    try {
        savePaperSalesInvoice(h.conn(), emoji);
        ADD_FAILURE() << "saved";
    } catch (const vimbo::Error& err) {
        EXPECT_TRUE(err.userMessage().contains(QStringLiteral("품목"))) << err.what();
    }
    EXPECT_EQ(invoices(), rows);
}

// ---- marking ---------------------------------------------------------------------------

TEST_F(PaperInvoice, AConsolidatedInvoiceMarksItsSlipsTogether) {
    // Slip 12 belongs to customer 2 and is left out of the covered list. Slip 13 lies a week after
    // slip 11, so the dates copied into the history show which slip each row came from.
    h.addSlip(11, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2));
    h.addSlip(13, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 9));
    h.addSlip(12, 2, 5, QStringLiteral("판 매"), QDate(2024, 5, 3));
    // Puts the slips into the state that counts as available. It runs before the basis is read, so
    // the basis describes the slips as the save will find them.
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET SAEGUM_PRINT = '0', TOP_GG_SG_M_GOGAEKCOUNT = GOGAEKCOUNT"));

    PaperSalesInvoice in = invoice();
    in.consolidated = true;
    in.periodFrom = QStringLiteral("2024-05-01");
    in.periodTo = QStringLiteral("2024-05-20");
    in.coveredSlips = {11, 13};
    // Needs the covered list filled in first, since it is worked out from those slips and customer
    // 1.
    in.basis = test::basisOf(h.conn(), 1, in.coveredSlips);
    const SavedInvoice r = savePaperSalesInvoice(h.conn(), in);
    ASSERT_EQ(r.status, SavedInvoice::Status::Saved) << r.message.toStdString();
    EXPECT_EQ(r.marked, 2);
    EXPECT_EQ(column(r.key, "TOP_SG_HISTORY_S").toString(),
              QStringLiteral("일괄처리 2024-05-01~2024-05-20"));
    for (int slip : {11, 13}) {
        // A NULL mark plus the invoice's key is the pair that coveredByOtherInvoice() reads as
        // covered; a test of the key alone would miss a mark left at "0".
        EXPECT_TRUE(column(slip, "SAEGUM_PRINT").isNull());
        EXPECT_EQ(column(slip, "SAEGUM_PRINT_INT").toInt(), r.key);
    }
    // Each covered slip gets one history row, which holds the slip's key and date, the mark "1"
    // and the invoice key. Ordering by the history key shows they were written in the order of the
    // covered list.
    const db::QueryResult rows = h.conn().select(QStringLiteral(
        "SELECT TOP_SG_PANMAE_TOP_COUNT, TOP_SG_SAEGUM_PRINT, TOP_SG_SAEGUM_PRINT_INT, TOP_SG_DATE "
        "FROM TOP_SG_HISTORY ORDER BY TOP_SG_HISTORY_COUNT"));
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][0].toInt(), 11);
    EXPECT_EQ(rows.rows[0][1].toString(), QStringLiteral("1"));
    EXPECT_EQ(rows.rows[0][2].toInt(), r.key);
    EXPECT_EQ(rows.rows[0][3].toDate(), QDate(2024, 5, 2));
    EXPECT_EQ(rows.rows[1][0].toInt(), 13);
    EXPECT_EQ(rows.rows[1][3].toDate(), QDate(2024, 5, 9));
    // The slip delete now refuses a covered slip.
    const auto header = slips::readSlipHeader(h.conn(), 11);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->coveredByBatchInvoice());

    // A consolidated invoice with nothing summed is not saved.
    PaperSalesInvoice empty = invoice();
    empty.item = QStringLiteral("빈 일괄");
    // The flag is set while the covered list and the basis stay empty. The amounts are valid, so
    // the refusal comes from the missing consolidation, and the history count of 2 is still that
    // of the first invoice.
    empty.consolidated = true;
    const SavedInvoice none = savePaperSalesInvoice(h.conn(), empty);
    EXPECT_EQ(none.status, SavedInvoice::Status::Refused);
    EXPECT_EQ(none.message, kConsolidationMissing);
    EXPECT_EQ(history(), 2);
}

// The save has to be all or nothing. Slip 22 sits in the middle of the list, so the failure comes
// with slips still on either side of it, and the invoice, the marks and the history must all be
// undone together.
TEST_F(PaperInvoice, AFailedMarkingLeavesNoInvoiceMarkOrHistory) {
    for (int k : {21, 22, 23}) h.addSlip(k, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2));
    // Has to run before the trigger is created, which would otherwise refuse this update of slip
    // 22 as well.
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET SAEGUM_PRINT = '0', TOP_GG_SG_M_GOGAEKCOUNT = GOGAEKCOUNT"));
    // The trigger body names this exception, so it must exist first.
    h.conn().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_MARK 'refused'"));
    // Fires on updates only: inserting the invoice passes, and the failure comes when slip 22 is
    // marked.
    h.conn().executeDdl(
        QStringLiteral("CREATE TRIGGER T_TEST_MARK FOR PANMAETOP BEFORE UPDATE AS BEGIN "
                       "IF (NEW.PANMAE_TOP_COUNT = 22) THEN EXCEPTION E_TEST_MARK; END"));
    // Drops statements prepared before the trigger existed, so that the save prepares its own
    // against the table as it now is.
    h.conn().clearStatementCache();
    PaperSalesInvoice in = invoice();
    in.consolidated = true;
    in.coveredSlips = {21, 22, 23};
    in.basis = test::basisOf(h.conn(), 1, in.coveredSlips);
    EXPECT_ANY_THROW(savePaperSalesInvoice(h.conn(), in));
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(history(), 0);
    // All three slips must still hold "0", including any that was marked before the failure.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE SAEGUM_PRINT = '0'")), 3);
}

// ---- two PCs --------------------------------------------------------------------------

constexpr int kSharedSlip = 31;

// One of the two competing PCs, run as a separate process. In an ordinary run of the whole suite
// it skips itself. The parent starts it by its full test name and by the variable named here, so
// renaming either means changing both places.
TEST(InvoiceChild, MarkOneSlip) {
    test::ChildPc child("VIMBO_INVOICE_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by InvoicesOnTwoPcs";
    // The session belongs to the process, so the child has to set its own user and working date.
    session().userName = QStringLiteral("PC%1").arg(child.value("PC"));
    session().workingDate = QStringLiteral("2024-05-20");
    PaperSalesInvoice in;
    in.customerKey = 1;
    in.date = QDate(2024, 5, 20);
    // The item differs between the PCs, so that neither invoice can pass as a duplicate of the
    // other and be written over; the contest is about the slip alone.
    in.item = QStringLiteral("일괄 PC%1").arg(child.value("PC"));
    in.supply = 10000;
    in.vat = 1000;
    in.total = 11000;
    in.consolidated = true;
    in.coveredSlips = {kSharedSlip};
    // Read before the wait, so that both PCs normally hold a basis from when the slip was still
    // free, and the save itself has to notice that it has since been covered.
    in.basis = test::basisOf(child.conn(), 1, in.coveredSlips);
    // Both start together, as near at once as two PCs can.
    while (QDateTime::currentMSecsSinceEpoch() < child.value("AT").toLongLong()) QThread::msleep(1);
    // Either PC may win, so both outcomes are accepted here. That exactly one invoice was written
    // is checked by the parent, which sees the result of both.
    const SavedInvoice r = savePaperSalesInvoice(child.conn(), in);
    // The later of the two finds the slip covered and writes nothing.
    if (r.status == SavedInvoice::Status::Saved)
        EXPECT_EQ(r.marked, 1);
    else
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("[ 중복발행 불가 ] 전표 1건이")))
            << r.message.toStdString();
}

// Two processes try to cover the same slip at one moment. The children check their own outcome,
// and the parent then reads the database to see that one invoice, one history row and the slip's
// mark agree.
TEST(InvoicesOnTwoPcs, OneInvoiceCoversTheSlipOnce) {
    test::ParentPc pc1(QStringLiteral("INVOICE.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    db::Connection& c = pc1.conn();
    test::insertCustomer(c, 1, QStringLiteral("가나상사"));
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                             "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                             "SAEGUM_PRINT) VALUES (?, 1, 1, 5, '판 매', '2024-05-02', '0')"),
              {kSharedSlip});
    // Three seconds ahead, to give both processes time to start, connect and read their basis. A
    // child that is ready later does not wait at all, and the two saves then no longer meet.
    const QString at = QString::number(QDateTime::currentMSecsSinceEpoch() + 3000);
    std::vector<std::unique_ptr<QProcess>> pcs;
    for (int pc = 1; pc <= 2; ++pc) {
        pcs.push_back(test::startChildPc(QStringLiteral("InvoiceChild.MarkOneSlip"),
                                         "VIMBO_INVOICE_CHILD", pc1.database(), pc1.password(),
                                         {{"PC", QString::number(pc)}, {"AT", at}}));
        ASSERT_TRUE(pcs.back());
    }
    // Must come before the queries below, which read what the finished children left behind.
    test::expectChildPcsSucceed(pcs);
    const db::QueryResult inv = c.select(QStringLiteral(
        "SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE JUNPU_GUBUN = 16 ORDER BY PANMAE_TOP_COUNT"));
    ASSERT_EQ(inv.rows.size(), 1u);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY WHERE "
                                      "TOP_SG_PANMAE_TOP_COUNT = ?"),
                       {kSharedSlip})
                  .toInt(),
              1);
    // The slip has to point to the invoice that was stored, not to a key drawn by the PC that
    // lost.
    EXPECT_EQ(c.scalar(QStringLiteral(
                           "SELECT SAEGUM_PRINT_INT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                       {kSharedSlip})
                  .toInt(),
              inv.rows[0][0].toInt());
}

// ---- paper setting ---------------------------------------------------------------------

TEST_F(PaperInvoice, ThePaperChoiceKeepsTheStatementLayout) {
    // One stored setting carries the paper choice in two spellings, True or 1 against False, and
    // PRT_1 against PRT_2. The first of each pair means form paper. A change stays within its
    // spelling: PRT_2 switched to form paper becomes PRT_1, not True, while 1 is rewritten as
    // True.
    struct Case {
        const char* stored;
        bool form;
        const char* written;
    };
    const Case cases[] = {
        {"True", true, "True"},   {"True", false, "False"},  {"1", true, "True"},
        {"1", false, "False"},    {"PRT_1", true, "PRT_1"},  {"PRT_1", false, "PRT_2"},
        {"PRT_2", true, "PRT_1"}, {"PRT_2", false, "PRT_2"}, {"False", true, "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.form ? " form" : " plain"));
        settings::setLanCon1(QStringLiteral("P_GURAE_FORM6"), QString::fromLatin1(c.stored));
        // Read before the paper is set, because the same stored value is about to be rewritten and
        // the layout must come out of it unchanged.
        const bool newLayout = settings::statementNewLayout();
        settings::setStatementFormPaper(c.form);
        EXPECT_EQ(settings::lanCon1(QStringLiteral("P_GURAE_FORM6")),
                  QString::fromLatin1(c.written));
        EXPECT_EQ(settings::statementNewLayout(), newLayout);
        EXPECT_EQ(settings::statementOnFormPaper(), c.form);
    }
}

}  // namespace
