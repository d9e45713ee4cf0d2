// The sales editor's tax-invoice preset read from the slip, its customer and
// the company's settings.
#include <gtest/gtest.h>

#include "customers/test_hub_fixture.h"
#include "sales/invoicepreset.h"

using namespace vimbo;

namespace {

TEST(InvoicePreset, FromTheSlipTheCustomerAndTheSettings) {
    test::HubDb h;
    h.addCustomer(1, QStringLiteral("가나상사"),
                  {{"SAUPNO", "123-45-67890"}, {"SAEGUM_BU_NO", "0002"}, {"NAME2", "a@b.kr"},
                   {"DAMDANGNAME_S", "김담당"}});
    settings::setSysUser(QStringLiteral("SYS_GITA_1"), QStringLiteral("감사합니다"));
    settings::setSysUser(QStringLiteral("SYS_GITA_2"), QStringLiteral("또 오세요"));
    struct Case {
        const char* what;
        const char* jj;
        QVariant receipt, vatMode, bigo1, serial, quantity;
        int receiptItem, vatKind;
        const char* remark1;
    } cases[] = {
        {"paper, empty marks", "0", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 0, 0,
         "감사합니다"},
        {"paper, 영수, 면세, own remark", "0", "영수", "면세", "월말", QVariant(), 3.0, 1, 1, "월말"},
        {"paper, ****", "0", "****", "영세", QVariant(), QVariant(), QVariant(), 2, 2, "감사합니다"},
        {"electronic, **** is no choice", "1", "****", "세별도", QVariant(), "V1", QVariant(), -1, 0,
         "감사합니다"},
        {"electronic, 청구, sent", "1", "청구", "세포함", QVariant(), "V2", QVariant(), 0, 0,
         "감사합니다"},
    };
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings::setSysUser(QStringLiteral("JJ_YESNO"), QString::fromLatin1(c.jj));
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "PANMAEDATE, PANMAENAME, TOPGITAN2, TOPGITAN1, PANMAEPAY, "
                           "HAISA_SANGHO_NAME, TOPGITAS3, TOP_SG_BIGO_1, TOP_SG_BIGO_2, "
                           "TOP_SG_SERIALNUM, TOP_SG_SURANG) VALUES (?, 1, 5, '2024-05-20', "
                           "'사무용품', 10000, 1000, 11000, ?, ?, ?, '둘째', ?, ?)"),
            {++key, c.receipt, c.vatMode, c.bigo1, c.serial, c.quantity});
        const std::optional<sales::InvoicePreset> p = sales::invoicePreset(h.conn(), key, true);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->electronic, QByteArray(c.jj) == "1");
        EXPECT_TRUE(p->consolidated);
        EXPECT_EQ(p->receiptItem, c.receiptItem);
        EXPECT_EQ(p->vatKind, c.vatKind);
        EXPECT_EQ(p->remark1, QString::fromUtf8(c.remark1));
        EXPECT_EQ(p->remark2, c.bigo1.isNull() ? QStringLiteral("또 오세요") : QStringLiteral("둘째"));
        EXPECT_EQ(p->serial, c.serial.toString());
        EXPECT_EQ(p->quantity.isNull(), c.quantity.isNull());
        EXPECT_EQ(p->date, QDate(2024, 5, 20));
        EXPECT_EQ(p->item, QStringLiteral("사무용품"));
        EXPECT_EQ(p->supply, 10000);
        EXPECT_EQ(p->vat, 1000);
        EXPECT_EQ(p->total, 11000);
        EXPECT_EQ(p->saupno, QStringLiteral("123-45-67890"));
        EXPECT_EQ(p->branchNo, QStringLiteral("0002"));
        EXPECT_EQ(p->email, QStringLiteral("a@b.kr"));
        EXPECT_EQ(p->contact, QStringLiteral("김담당"));
    }
    EXPECT_FALSE(sales::invoicePreset(h.conn(), 999, false));
}

}  // namespace
