// The sales editor's tax-invoice preset read from the slip, its customer and
// the company's settings: one row per kind of slip the editor hands on; and
// how the two invoice windows show a preset on their controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "customers/hub/newslipcontract.h"
#include "customers/standins.h"
#include "customers/test_hub_fixture.h"
#include "sales/invoicepreset.h"
#include "sales/windows/invoicepresetview.h"

using namespace vimbo;
using vimbo::test::StandIn;
namespace newslip = vimbo::customers::newslip;

namespace {

// Each row stores one slip header and reads it back through invoicePreset. The customer and the
// two settings remarks are shared by all rows; the JJ_YESNO setting and the slip's own columns are
// what vary.
TEST(InvoicePreset, FromTheSlipTheCustomerAndTheSettings) {
    test::HubDb h;
    // These four fields come back as the buyer's saupno, branchNo, email and contact, so each has
    // its own value and a mix-up between them would show.
    h.addCustomer(1, QStringLiteral("가나상사"),
                  {{"SAUPNO", "123-45-67890"}, {"SAEGUM_BU_NO", "0002"}, {"NAME2", "a@b.kr"},
                   {"DAMDANGNAME_S", "김담당"}});
    // These are the remarks for a slip without a first remark of its own. Every slip below stores
    // 둘째 as its second remark, yet a row with an empty first one expects both texts from here: the
    // first remark decides for the pair. With 월말 stored, the slip's 월말 and 둘째 are used.
    settings::setSysUser(QStringLiteral("SYS_GITA_1"), QStringLiteral("감사합니다"));
    settings::setSysUser(QStringLiteral("SYS_GITA_2"), QStringLiteral("또 오세요"));
    struct Case {
        const char* what;
        const char* jj;  // JJ_YESNO: "1" electronic
        bool consolidated;
        int customer;  // 0: the slip names no customer
        QVariant receipt, vatMode, bigo1, serial, quantity;
        // The receipt mark as an item index: 청구 or an empty mark gives 0 and 영수 gives 1. The mark
        // **** gives 2 on the paper slip but -1, no choice, on the electronic one, as does the
        // unknown 기타. vatKind is 1 for 면세, 2 for 영세 and 0 for everything else, an unknown mode
        // included.
        int receiptItem, vatKind;
        const char* remark1;
        const char* remark2;
        // The serial after trimming: " SN-9 " is stored and "SN-9" expected, while a null one
        // reads as an empty text.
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
    // Raised before each insert, so the nine rows take keys 101 to 109 and 999 stays free for the
    // lookup at the end.
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting outlives a row, so it is written again for each one before the preset is
        // read.
        settings::setSysUser(QStringLiteral("JJ_YESNO"), QString::fromLatin1(c.jj));
        // The column names say little about their content here: HAISA_SANGHO_NAME takes the
        // receipt mark, TOPGITAS3 the VAT mode, TOPGITAN2 the supply and TOPGITAN1 the VAT.
        // Customer 0 is bound as null.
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
        // The lines below dereference p, so an empty result has to end the test here.
        ASSERT_TRUE(p);
        EXPECT_EQ(p->slipKey, key);
        EXPECT_EQ(p->electronic, QByteArray(c.jj) == "1");
        EXPECT_EQ(p->consolidated, c.consolidated);
        // The mark's text is kept as stored even where it maps to no item, as 기타 does with -1.
        EXPECT_EQ(p->receipt, c.receipt.toString());
        EXPECT_EQ(p->receiptItem, c.receiptItem);
        EXPECT_EQ(p->vatKind, c.vatKind);
        EXPECT_EQ(p->remark1, QString::fromUtf8(c.remark1));
        EXPECT_EQ(p->remark2, QString::fromUtf8(c.remark2));
        EXPECT_EQ(p->serial, QString::fromUtf8(c.serialSeen));
        EXPECT_EQ(p->quantity.isNull(), c.quantity.isNull());
        // No unit price is worked out from the supply, not even in the row that stores a quantity
        // of 3.
        EXPECT_TRUE(p->unitPrice.isNull());
        EXPECT_EQ(p->date, QDate(2024, 5, 20));
        EXPECT_EQ(p->item, QStringLiteral("사무용품"));
        EXPECT_EQ(p->spec, QStringLiteral("A4"));
        // The amounts are the stored ones for every VAT kind: a 면세 slip still reports 1000 of VAT
        // and 11000 in total. Leaving the tax out is up to the window, which the next test covers.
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
    // A key without a slip gives an empty optional, not a preset with blank fields.
    EXPECT_FALSE(sales::invoicePreset(h.conn(), 999, false));
}

// The controls the two invoice windows show a preset on.
void invoiceControls(StandIn& w) {
    // The name lists may overlap, so a control is added only if it isn't there yet; a second one
    // of the same name would make lookups by name ambiguous. Line edits serve for buttons and
    // labels too, since the test only needs their text, enabled and hidden states.
    for (const QString& n : newslip::kPaperSlipInvoiceLocked + newslip::kElectronicSlipInvoiceFixed +
                                newslip::kElectronicSlipInvoiceTaxOnly + newslip::kBuyerFields +
                                newslip::kElectronicSalesDisabled)
        if (!w.child<QWidget>(n)) w.add<QLineEdit>(n);
    for (const char* n : {"eBigo1", "eBigo2", "eSN", "RzPanel4", "Label65", "Label73"})
        if (!w.child<QWidget>(QString::fromLatin1(n))) w.add<QLineEdit>(QString::fromLatin1(n));
    w.add<QPushButton>(newslip::kElectronicResendButton);
    auto* cb = w.add<QComboBox>(newslip::kInvoiceKindCombo);
    // The order matters, because vatKind is compared with the combo's index: 0 taxed, 1 tax-free,
    // 2 zero-rated.
    cb->addItems({QStringLiteral("세 금 계 산 서"), QStringLiteral("(면세)계 산 서"),
                  QStringLiteral("(영세)계 산 서")});
    // The groups are plain widgets with a dynamic property. It starts at -1 because a property
    // that was never set would read as 0 through toInt and pass for the first choice.
    w.add<QWidget>(newslip::kInvoiceRadioGroup)->setProperty("itemIndex", -1);
    w.add<QWidget>(newslip::kPaperSlipInvoiceKind)->setProperty("itemIndex", -1);
}

// The presets are filled in by hand, without a database, so this test covers only the step from
// preset to controls.
TEST(InvoicePreset, TheInvoiceWindowsShowIt) {
    test::hubApp();
    struct Case {
        const char* what;
        bool electronic, consolidated;
        const char* serial;
        int receiptItem, vatKind;
        // What the window shows.
        const char* title;
        // A paper row shows receiptItem as it is. An electronic one shows it only once a serial
        // exists: item 1 without a serial leaves the group at -1, with SN-7 it becomes 1.
        int radioItem;     // the paper RzRadioGroup1 or the electronic RadioGroup1
        // Off for a consolidated slip of either kind, and for an electronic one that already has a
        // serial. Resending is the reverse: on only in the rows with a serial.
        bool saveEnabled;  // paper "인쇄 저장", electronic "전자계산발행"
        bool resendEnabled, taxShown;
        const char* label65;
        const char* total;  // RxCalcEdit1: the total, or the supply when not taxed
    } cases[] = {
        {"paper, claim", false, false, "", 0, 0, "출력부분", 0, true, false, true, "", ""},
        {"paper, consolidated, ****", false, true, "", 2, 0, "출력부분", 2, false, false, true, "",
         ""},
        {"paper, no choice", false, false, "", -1, 1, "출력부분", -1, true, false, true, "", ""},
        {"electronic, not sent", true, false, "", 1, 0, "전자세금계산서 전표_매출", -1, true, false,
         true, "세액", "11000"},
        {"electronic, sent", true, false, "SN-7", 1, 0, "전자세금계산서 전표_매출", 1, false, true,
         true, "세액", "11000"},
        {"electronic, tax-free, sent", true, false, "SN-9", 0, 1, "전자세금계산서 전표_매출", 0,
         false, true, false, "비고", "10000"},
        {"electronic, zero-rated, consolidated", true, true, "", 0, 2,
         "전자세금계산서 전표_매출", -1, false, false, false, "비고", "10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sales::InvoicePreset p;
        p.slipKey = 7;
        p.electronic = c.electronic;
        p.consolidated = c.consolidated;
        p.serial = QString::fromLatin1(c.serial);
        p.receiptItem = c.receiptItem;
        p.vatKind = c.vatKind;
        p.name = QStringLiteral("가나상사");
        p.date = QDate(2024, 5, 20);
        p.remark1 = QStringLiteral("감사합니다");
        p.supply = 10000;
        p.vat = 1000;
        p.total = 11000;
        // A new window for each row, so no state carries over. Paper rows get the same window name
        // and controls, so the preset's electronic flag alone has to select the paper behaviour.
        StandIn w(newslip::kElectronicSalesInvoice, nullptr, nullptr);
        invoiceControls(w);
        int cells = 0;
        // The callback must run exactly once for an electronic preset and not at all for a paper
        // one.
        sales::showInvoicePreset(&w, p, [&] { ++cells; });
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.title));
        const QString radio =
            c.electronic ? newslip::kInvoiceRadioGroup : newslip::kPaperSlipInvoiceKind;
        EXPECT_EQ(w.child<QWidget>(radio)->property("itemIndex").toInt(), c.radioItem);
        const QString save = c.electronic ? QStringLiteral("RzBitBtn10") : QStringLiteral("RzBitBtn1");
        EXPECT_EQ(w.child<QWidget>(save)->isEnabled(), c.saveEnabled);
        EXPECT_EQ(cells, c.electronic ? 1 : 0);
        // The remaining checks concern the electronic window's controls, so a paper row's
        // resendEnabled, taxShown, label65 and total are never read.
        if (!c.electronic) continue;
        EXPECT_EQ(w.child<QComboBox>(newslip::kInvoiceKindCombo)->currentIndex(), c.vatKind);
        EXPECT_FALSE(w.child<QWidget>(newslip::kInvoiceKindCombo)->isEnabled());
        EXPECT_FALSE(w.child<QWidget>(QStringLiteral("DateEdit1"))->isEnabled());
        EXPECT_EQ(w.child<QWidget>(newslip::kElectronicResendButton)->isEnabled(), c.resendEnabled);
        // The window is never shown, so isVisible would be false for every child; isHidden tells
        // whether the label itself was hidden.
        EXPECT_EQ(!w.child<QWidget>(QStringLiteral("Label98"))->isHidden(), c.taxShown);
        // Spaces are dropped before comparing, so padding between the letters of the caption
        // doesn't matter.
        EXPECT_EQ(w.child<QLineEdit>(QStringLiteral("Label65"))->text().remove(' '),
                  QString::fromUtf8(c.label65));
        // Taxed rows show 10000 + 1000 = 11000; tax-free and zero-rated ones show the supply of
        // 10000, although the preset's total is 11000 in all of them.
        EXPECT_EQ(w.child<QLineEdit>(QStringLiteral("RxCalcEdit1"))->text(),
                  QString::fromLatin1(c.total));
        EXPECT_EQ(w.child<QLineEdit>(QStringLiteral("eSN"))->text(), QString::fromLatin1(c.serial));
        EXPECT_EQ(w.child<QLineEdit>(QStringLiteral("FlatEdit2"))->text(), QStringLiteral("가나상사"));
        EXPECT_EQ(w.child<QLineEdit>(QStringLiteral("eBigo1"))->text(), QStringLiteral("감사합니다"));
        EXPECT_EQ(w.child<QLineEdit>(QStringLiteral("CurrencyEdit1"))->text(), QStringLiteral("10000"));
    }
}

}  // namespace
