// The editors' slip rules that left their windows: the VAT switch before a
// tax invoice and the line kind a stored line loads back into the row as.
#include <gtest/gtest.h>

#include "customers/test_hub_fixture.h"
#include "sales/linesave.h"
#include "sales/salerules.h"
#include "sales/slipclose.h"

using namespace vimbo;
using namespace vimbo::sales;

namespace {

// The slip's mode, VAT, total and change mark as stored.
db::Row storedVat(db::Connection& conn, int key) {
    // The tests read this row by position: 0 mode, 1 VAT, 2 total, 3 change mark. The column order
    // must stay as it is, and the slip must exist, since the first row is taken unchecked.
    return conn
        .select(QStringLiteral("SELECT TOPGITAS3, TOPGITAN1, PANMAEPAY, DATA_EDIT_GUBUN FROM "
                               "PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                {key})
        .rows.at(0);
}

TEST(SlipRules, VatSwitchBeforeTheTaxInvoice) {
    test::HubDb h;
    h.addCustomer(1, QStringLiteral("가나상사"));
    // Each case stores one slip and says whether the switch is due. For a sale that takes business
    // option "1", a tax-free or absent mode and no VAT yet; the purchase cases show that its mode
    // does not matter, but the option does.
    struct Case {
        const char* what;
        SlipFamily family;
        const char* option;  // P_SAUPJA_GUBUN12
        QVariant mode;       // TOPGITAS3
        double vat;          // TOPGITAN1 as stored
        bool switched;
    } cases[] = {
        {"sale, tax-free", SlipFamily::Sale, "1", "면세", 0, true},
        {"sale, no mode counts as tax-free", SlipFamily::Sale, "1", QVariant(), 0, true},
        {"sale, zero-rated stays", SlipFamily::Sale, "1", "영세", 0, false},
        {"sale, VAT included but none yet", SlipFamily::Sale, "1", "세포함", 0, false},
        {"sale, business without invoices", SlipFamily::Sale, "2", "면세", 0, false},
        {"sale, VAT already there", SlipFamily::Sale, "1", "면세", 500, false},
        {"purchase, any mode", SlipFamily::Purchase, "1", "영세", 0, true},
        {"purchase, business without invoices", SlipFamily::Purchase, "3", "면세", 0, false},
    };
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++key;
        // The option is a program setting, not part of the slip, so it is set before each check.
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QString::fromLatin1(c.option));
        const bool purchase = c.family == SlipFamily::Purchase;
        // The total is stored in keeping with the VAT: with VAT 500 it is 10,500. The mark starts
        // as '입력', so a rewritten header can be told by '수정'.
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, TOPGITAS3, TOPGITAN1, "
                           "TOPGITAN2, PANMAEPAY, LOGIN_NAME, DATA_EDIT_GUBUN) VALUES (?, 1, ?, ?, "
                           "'2024-05-20', '거래', ?, ?, 10000, ?, '다른이', '입력')"),
            {key, purchase ? 6 : 5, purchase ? QStringLiteral("구 매") : QStringLiteral("판 매"),
             c.mode, c.vat, 10000 + c.vat});
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "S_JAEPUM_NAME, SAEBU_GIBUN_NAME, SURANG, DANGA, PANMAEPAY) VALUES "
                           "(?, ?, 1, '상품', ?, 10, 1000, 10000)"),
            {key * 10, key, purchase ? kPurchaseKind : kSaleKind});
        EXPECT_EQ(vatSwitchDue(h.conn(), key, c.family), c.switched);
        // The switch checks again under its lock: a slip no longer due (another
        // PC changed it after the question) is left as it is.
        const VatSwitch r = switchToVatAdded(h.conn(), key, c.family);
        EXPECT_FALSE(r.slipGone);
        // The result carries totals only when the slip was really switched; an existing slip that
        // was not due gives neither totals nor slipGone.
        EXPECT_EQ(r.totals.has_value(), c.switched);
        const db::Row row = storedVat(h.conn(), key);
        if (c.switched) {
            EXPECT_EQ(row[0].toString(), QStringLiteral("세별도"));
            // A tenth of 10,000 is added on top: VAT 1,000, total 11,000.
            EXPECT_EQ(row[1].toDouble(), 1000);
            EXPECT_EQ(row[2].toDouble(), 11000);
            EXPECT_EQ(row[3].toString(), QStringLiteral("수정"));
            EXPECT_EQ(r.totals->vat, 1000);
        } else {
            EXPECT_EQ(row[0], c.mode.isNull() ? QVariant() : c.mode);
            EXPECT_EQ(row[1].toDouble(), c.vat);
            EXPECT_EQ(row[3].toString(), QStringLiteral("입력"));
        }
    }
    // The last case left the option at "3". It is set back to "1", so that only the missing slip
    // 999 can be the reason for the false below.
    settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
    EXPECT_FALSE(vatSwitchDue(h.conn(), 999, SlipFamily::Sale));
    EXPECT_TRUE(switchToVatAdded(h.conn(), 999, SlipFamily::Sale).slipGone);
}

TEST(SlipRules, AChosenVatModeWritesTheTotalsAndTheReceivableOrNothing) {
    test::HubDb h;
    h.addCustomer(1, QStringLiteral("가나상사"));
    // vat and total are the figures expected after a change. They are not looked at when written
    // is false, hence the zeros in the case that picks the same mode.
    struct Case {
        const char* what;
        SlipFamily family;
        int kind;
        const char* stored;
        const char* chosen;
        bool written;
        double vat, total;
    } cases[] = {
        {"sale, tax-free to VAT added", SlipFamily::Sale, 5, "면세", "세별도", true, 1000, 11000},
        {"sale, VAT added to included", SlipFamily::Sale, 5, "세별도", "세포함", true, 909, 10000},
        {"sale, the same mode", SlipFamily::Sale, 5, "세별도", "세별도", false, 0, 0},
        {"purchase, to VAT added", SlipFamily::Purchase, 6, "면세", "세별도", true, 1000, 11000},
        {"quotation, to zero-rated", SlipFamily::Quotation, 9, "세별도", "영세", true, 0, 10000},
    };
    int key = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++key;
        // Unlike the test above, each case starts with empty slip tables, so the receivable is
        // walked over this one slip.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        // VAT and total are stored as 0, so the figures checked later must have been worked out
        // from the line.
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "PANMAEDATE, PANMAENAME, TOPGITAS3, TOPGITAN1, TOPGITAN2, PANMAEPAY, "
                           "DATA_EDIT_GUBUN) VALUES (?, 1, ?, '2024-05-20', '거래', ?, 0, 0, 0, "
                           "'입력')"),
            {key, c.kind, QString::fromUtf8(c.stored)});
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY) VALUES (?, ?, 1, '상품', 10, "
                           "1000, 10000)"),
            {key * 10, key});
        // -1 marks the receivable as untouched: if it is still there after the call, the balance
        // walk did not run.
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = -1 WHERE GOGAEKCOUNT = 1"));
        const VatModeChange r = changeVatMode(h.conn(), key, c.family, QString::fromUtf8(c.chosen));
        EXPECT_FALSE(r.slipGone);
        EXPECT_EQ(r.totals.has_value(), c.written);
        const db::Row row = storedVat(h.conn(), key);
        const double receivable =
            h.conn()
                .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                .toDouble();
        // Choosing the mode the slip already has must leave everything alone: mode, change mark
        // and receivable.
        if (!c.written) {
            EXPECT_EQ(row[0].toString(), QString::fromUtf8(c.stored));
            EXPECT_EQ(row[3].toString(), QStringLiteral("입력"));
            EXPECT_EQ(receivable, -1);  // not walked
            continue;
        }
        EXPECT_EQ(row[0].toString(), QString::fromUtf8(c.chosen));
        // From the line's 10,000, VAT added gives 1,000 on top and 11,000 in all. VAT included
        // takes 10,000 / 11 = 909.09, stored as 909, out of an unchanged 10,000. Zero-rated gives
        // 0 and 10,000.
        EXPECT_EQ(row[1].toDouble(), c.vat);
        EXPECT_EQ(row[2].toDouble(), c.total);
        EXPECT_EQ(row[3].toString(), QStringLiteral("수정"));
        EXPECT_NE(receivable, -1);  // walked in the same transaction
    }
    // A slip that does not exist is reported through slipGone, not as an error.
    EXPECT_TRUE(changeVatMode(h.conn(), 999, SlipFamily::Sale, QStringLiteral("세별도")).slipGone);
}

// For a sale the stored kind names the direction, and the sign decides only when the kind is
// empty. For a purchase "매입" with -3 loads as a return as well, while "반출" is a return even with
// +3. A quantity of 0 counts as not negative, so "매입" with 0 stays a purchase.
TEST(SlipRules, ALineLoadsBackByItsKind) {
    struct Case {
        SlipFamily family;
        const char* stored;
        double quantity;
        // Refers to the shared kind constants, so the expected text is the one the program itself
        // uses.
        const QString& row;
    } cases[] = {
        {SlipFamily::Sale, "매출", 3, kSaleKind},
        {SlipFamily::Sale, "반입", -3, kReturnKind},
        {SlipFamily::Sale, "가공", 3, kSaleKind},  // a processing slip's goods going out
        {SlipFamily::Sale, "가입", -3, kReturnKind},
        // Stored without a kind: the family's own direction, by the quantity's sign.
        {SlipFamily::Sale, "", 3, kSaleKind},
        {SlipFamily::Sale, "", -3, kReturnKind},
        {SlipFamily::Purchase, "매입", 3, kPurchaseKind},
        {SlipFamily::Purchase, "매입", 0, kPurchaseKind},
        {SlipFamily::Purchase, "매입", -3, kPurchaseReturnKind},
        {SlipFamily::Purchase, "반출", 3, kPurchaseReturnKind},
        {SlipFamily::Purchase, "", 3, kPurchaseKind},
        {SlipFamily::Purchase, "", -3, kPurchaseReturnKind},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowKindOfLine(c.family, QString::fromUtf8(c.stored), c.quantity), c.row)
            << c.stored << ' ' << c.quantity;
}

}  // namespace
