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

TEST(SlipRules, VatSwitchBeforeTheTaxInvoice) {
    test::HubDb h;
    h.addCustomer(1, QStringLiteral("가나상사"));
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
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QString::fromLatin1(c.option));
        const bool purchase = c.family == SlipFamily::Purchase;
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
        EXPECT_EQ(r.totals.has_value(), c.switched);
        const db::Row row =
            h.conn()
                .select(QStringLiteral("SELECT TOPGITAS3, TOPGITAN1, PANMAEPAY, DATA_EDIT_GUBUN "
                                       "FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                        {key})
                .rows.at(0);
        if (c.switched) {
            EXPECT_EQ(row[0].toString(), QStringLiteral("세별도"));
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
    settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
    EXPECT_FALSE(vatSwitchDue(h.conn(), 999, SlipFamily::Sale));
    EXPECT_TRUE(switchToVatAdded(h.conn(), 999, SlipFamily::Sale).slipGone);
}

TEST(SlipRules, ALineLoadsBackByItsKind) {
    struct Case {
        SlipFamily family;
        const char* stored;
        double quantity;
        const QString& row;
    } cases[] = {
        {SlipFamily::Sale, "매출", 3, kSaleKind},
        {SlipFamily::Sale, "반입", -3, kReturnKind},
        {SlipFamily::Sale, "가공", 3, kSaleKind},  // a processing slip's goods going out
        {SlipFamily::Sale, "가입", -3, kReturnKind},
        {SlipFamily::Sale, "", 3, kReturnKind},
        {SlipFamily::Purchase, "매입", 3, kPurchaseKind},
        {SlipFamily::Purchase, "매입", 0, kPurchaseKind},
        {SlipFamily::Purchase, "매입", -3, kPurchaseReturnKind},
        {SlipFamily::Purchase, "반출", 3, kPurchaseReturnKind},
        {SlipFamily::Purchase, "", 3, kPurchaseReturnKind},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowKindOfLine(c.family, QString::fromUtf8(c.stored), c.quantity), c.row)
            << c.stored << ' ' << c.quantity;
}

}  // namespace
