// The sales editor's tax-invoice preset read from the slip, its customer and
// the company's settings: one row per kind of slip the editor hands on.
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
        const char* jj;  // JJ_YESNO: "1" electronic
        bool consolidated;
        int customer;  // 0: the slip names no customer
        QVariant receipt, vatMode, bigo1, serial, quantity;
        int receiptItem, vatKind;
        const char* remark1;
        const char* remark2;
        const char* serialSeen;
    } cases[] = {
        {"paper, empty marks", "0", false, 1, QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), 0, 0, "감사합니다", "또 오세요", ""},
        {"paper, claim, VAT added", "0", false, 1, "청구", "세별도", QVariant(), QVariant(),
         QVariant(), 0, 0, "감사합니다", "또 오세요", ""},
        {"paper, 영수, 면세, own remarks", "0", false, 1, "영수", "면세", "월말", QVariant(), 3.0,
         1, 1, "월말", "둘째", ""},
        {"paper, consolidated, ****, 영세", "0", true, 1, "****", "영세", QVariant(), QVariant(),
         QVariant(), 2, 2, "감사합니다", "또 오세요", ""},
        {"electronic, **** is no choice", "1", false, 1, "****", "세별도", QVariant(), "V1",
         QVariant(), -1, 0, "감사합니다", "또 오세요", "V1"},
        {"electronic, 영수, VAT included, not sent", "1", false, 1, "영수", "세포함", QVariant(),
         QVariant(), QVariant(), 1, 0, "감사합니다", "또 오세요", ""},
        {"electronic, sent, serial trimmed", "1", false, 1, "청구", "면세", QVariant(), " SN-9 ",
         QVariant(), 0, 1, "감사합니다", "또 오세요", "SN-9"},
        {"electronic, consolidated, 영세", "1", true, 1, QVariant(), "영세", QVariant(), QVariant(),
         QVariant(), 0, 2, "감사합니다", "또 오세요", ""},
        {"electronic, no customer, unknown mode", "1", false, 0, "기타", "아무거나", "메모",
         QVariant(), QVariant(), -1, 0, "메모", "둘째", ""},
    };
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings::setSysUser(QStringLiteral("JJ_YESNO"), QString::fromLatin1(c.jj));
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "PANMAEDATE, PANMAENAME, TOP_SG_GUGAEK, TOPGITAN2, TOPGITAN1, PANMAEPAY, "
                           "HAISA_SANGHO_NAME, TOPGITAS3, TOP_SG_BIGO_1, TOP_SG_BIGO_2, "
                           "TOP_SG_SERIALNUM, TOP_SG_SURANG) VALUES (?, ?, 5, '2024-05-20', "
                           "'사무용품', 'A4', 10000, 1000, 11000, ?, ?, ?, '둘째', ?, ?)"),
            {++key, c.customer == 0 ? QVariant() : QVariant(c.customer), c.receipt, c.vatMode,
             c.bigo1, c.serial, c.quantity});
        const std::optional<sales::InvoicePreset> p =
            sales::invoicePreset(h.conn(), key, c.consolidated);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->slipKey, key);
        EXPECT_EQ(p->electronic, QByteArray(c.jj) == "1");
        EXPECT_EQ(p->consolidated, c.consolidated);
        EXPECT_EQ(p->receipt, c.receipt.toString());
        EXPECT_EQ(p->receiptItem, c.receiptItem);
        EXPECT_EQ(p->vatKind, c.vatKind);
        EXPECT_EQ(p->remark1, QString::fromUtf8(c.remark1));
        EXPECT_EQ(p->remark2, QString::fromUtf8(c.remark2));
        EXPECT_EQ(p->serial, QString::fromUtf8(c.serialSeen));
        EXPECT_EQ(p->quantity.isNull(), c.quantity.isNull());
        EXPECT_TRUE(p->unitPrice.isNull());
        EXPECT_EQ(p->date, QDate(2024, 5, 20));
        EXPECT_EQ(p->item, QStringLiteral("사무용품"));
        EXPECT_EQ(p->spec, QStringLiteral("A4"));
        EXPECT_EQ(p->supply, 10000);
        EXPECT_EQ(p->vat, 1000);
        EXPECT_EQ(p->total, 11000);
        // The buyer is the slip's customer; a slip without one has no buyer.
        const bool buyer = c.customer != 0;
        EXPECT_EQ(p->name, buyer ? QStringLiteral("가나상사") : QString());
        EXPECT_EQ(p->saupno, buyer ? QStringLiteral("123-45-67890") : QString());
        EXPECT_EQ(p->branchNo, buyer ? QStringLiteral("0002") : QString());
        EXPECT_EQ(p->email, buyer ? QStringLiteral("a@b.kr") : QString());
        EXPECT_EQ(p->contact, buyer ? QStringLiteral("김담당") : QString());
    }
    EXPECT_FALSE(sales::invoicePreset(h.conn(), 999, false));
}

}  // namespace
