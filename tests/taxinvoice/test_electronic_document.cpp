// The electronic invoice's documents and result blocks, byte for byte.
#include <gtest/gtest.h>

#include <QFile>

#include "core/db/codec.h"
#include "core/error.h"
#include "taxinvoice/einvoice.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;

namespace {

// The shared starting point: both numbers are hyphenated, the item holds markup characters, and
// buyer and supplier each have two remarks. Tests change a copy and look at what follows from that
// one change.
InvoiceDocument document() {
    InvoiceDocument d;
    d.kind = 0;
    d.serial = QStringLiteral("V240315143055_1234");
    d.writeDate = QStringLiteral("2024-03-15");
    d.supplier.saupno = QStringLiteral("214-86-12345");
    d.supplier.sangho = QStringLiteral("(주)한빛상사");
    d.supplier.ceo = QStringLiteral("홍길동");
    d.supplier.uptae = QStringLiteral("도소매");
    d.supplier.jungmuk = QStringLiteral("잡화");
    d.supplier.address1 = QStringLiteral("서울특별시 중구 세종대로 110");
    d.supplier.address2 = QStringLiteral("3층");
    d.supplier.tel = QStringLiteral("02-123-4567");
    d.supplier.id = QStringLiteral("hanbit");
    d.supplier.email = QStringLiteral("tax@hanbit.kr");
    d.supplier.branchCode = QStringLiteral("0000");
    d.supplier.remark1 = QStringLiteral("감사합니다");
    d.supplier.remark2 = QStringLiteral("또 오세요");
    // These strings are filled by position, number first. If the members of Buyer changed places
    // this would still compile, and texts would land in the wrong elements.
    d.buyer = {QStringLiteral("123-45-67890"), QStringLiteral("0002"),  QStringLiteral("가나상사"),
               QStringLiteral("김가나"),       QStringLiteral("부산"),  QStringLiteral("1층"),
               QStringLiteral("제조"),         QStringLiteral("부품"),  QStringLiteral("a@b.kr"),
               QStringLiteral("051-1"),        QStringLiteral("이담당")};
    d.remark1 = QStringLiteral("월말");
    d.remark2 = QStringLiteral("결제");
    d.item = QStringLiteral("볼트 & 너트 <M8>");
    d.spec = QStringLiteral("M8");
    // The figures do not agree with each other on purpose of the checks: 2.5 times 1234567 is not
    // the supply, and 500 is not a tenth of it. The document has to carry each figure as given,
    // without working any of them out again.
    d.quantity = 2.5;
    d.unitPrice = 1234567;
    d.supply = 1234567;
    d.vat = 500;
    return d;
}

// Returns the text between one element's tags, decoded from cp949. An absent element gives
// "(missing)", so it cannot be mistaken for an element that is present and empty, such as
// Itemname4.
QString element(const QByteArray& doc, const char* name) {
    const QString t = codec::fromCp949(doc);
    const QString open = QStringLiteral("<TaxInvoice.%1>").arg(QLatin1String(name));
    const qsizetype a = t.indexOf(open);
    if (a < 0) return QStringLiteral("(missing)");
    const qsizetype b = t.indexOf(QStringLiteral("</TaxInvoice.%1>").arg(QLatin1String(name)), a);
    return t.mid(a + open.size(), b - a - open.size());
}

// Comparing whole byte arrays also catches a changed order of elements, a stray blank or another
// encoding, which the checks of single elements would let through.
TEST(ElectronicDocument, TheWholeDocumentAsItsGoldenFile) {
    QFile golden(QStringLiteral(VIMBO_SOURCE_DIR "/tests/taxinvoice/data/taxinvoice_0101.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The golden file is UTF-8 with CRLF where the document has them.
    const QByteArray expected = codec::toCp949(QString::fromUtf8(golden.readAll()));
    const QByteArray doc = taxInvoiceDocument(document());
    EXPECT_EQ(doc, expected) << codec::fromCp949(doc).toStdString();
    // 74 elements, line breaks only after the opening, Pubtype and Doctype.
    EXPECT_EQ(codec::fromCp949(doc).count(QStringLiteral("</TaxInvoice.")), 74);
    EXPECT_EQ(doc.count("\r\n"), 3);
    // The document starts directly with its own elements; an XML declaration in front would change
    // the bytes sent.
    EXPECT_FALSE(doc.startsWith("<?xml"));
}

TEST(ElectronicDocument, ElementsByCase) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the changes capture nothing. Each one is
        // applied to a fresh document, so no case inherits another's change.
        void (*change)(InvoiceDocument&);
        std::vector<std::pair<const char*, QString>> expected;
    };
    // Kinds 0, 1 and 2 give the types 0101, 0301 and 0102, and the last two send a tax of 0
    // although the document holds 500. Hyphens are dropped from the numbers, then the buyer's
    // length decides the type code: ten digits give 01 and thirteen give 02. Hidden remarks put
    // the supplier's two remarks in place of the buyer's.
    const Case cases[] = {
        {"tax invoice",
         [](InvoiceDocument&) {},
         {{"Doctype", "0101"},
          {"Tax", "500"},
          {"Itemtax1", "500"},
          {"Price", "1234567"},
          {"Itemqnt1", "2.5"},
          {"Publicdate", "20240315"},
          {"Itemdate1", "20240315"},
          {"S_compnum", "2148612345"},
          {"R_compnum", "1234567890"},
          {"BusinessTypeCode", "01"},
          {"Businesstype", "02"},
          {"Description", "월말 결제"},
          {"S_address", "서울특별시 중구 세종대로 110 3층"},
          {"Itemname1", "볼트 & 너트 <M8>"},
          {"S_a_name", " "},
          {"Itemqnt2", "0"},
          {"Itemname4", ""}}},
        {"exempt",
         [](InvoiceDocument& d) { d.kind = 1; },
         {{"Doctype", "0301"}, {"Tax", "0"}, {"Itemtax1", "0"}}},
        {"zero-rated",
         [](InvoiceDocument& d) { d.kind = 2; },
         {{"Doctype", "0102"}, {"Tax", "0"}, {"Itemtax1", "0"}}},
        {"resident number",
         [](InvoiceDocument& d) { d.buyer.number = "800101-1234567"; },
         {{"R_compnum", "8001011234567"}, {"BusinessTypeCode", "02"}}},
        {"resident number without its hyphen",
         [](InvoiceDocument& d) { d.buyer.number = "8001011234567"; },
         {{"R_compnum", "8001011234567"}, {"BusinessTypeCode", "02"}}},
        {"business numbers typed as ten digits",
         [](InvoiceDocument& d) {
             d.buyer.number = "1234567890";
             d.supplier.saupno = "2148612345";
         },
         {{"R_compnum", "1234567890"}, {"BusinessTypeCode", "01"}, {"S_compnum", "2148612345"}}},
        {"receipt", [](InvoiceDocument& d) { d.receipt = true; }, {{"Businesstype", "01"}}},
        {"hidden remarks",
         [](InvoiceDocument& d) { d.remarksHidden = true; },
         {{"Description", "감사합니다 또 오세요"}}},
        {"numbers",
         [](InvoiceDocument& d) {
             d.quantity = 0;
             // Qt's default number formatting would turn this into 1e+15, so the expected text
             // demands all sixteen digits.
             d.unitPrice = 1e15;
             d.supply = 1234567;
         },
         {{"Itemqnt1", "0"}, {"Itemcost1", "1000000000000000"}, {"Itemprice1", "1234567"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceDocument d = document();
        c.change(d);
        const QByteArray doc = taxInvoiceDocument(d);
        for (const auto& [name, value] : c.expected) EXPECT_EQ(element(doc, name), value) << name;
    }
    // A number that cannot be sent builds no document: the buyer's refusal
    // names the customer and the field and quotes the number as stored.
    const struct {
        const char* own;
        const char* buyer;
        const char* says;
    } unsendable[] = {
        {"214-86-12345", "105 81 12345", "거래처 '가나상사'의 사업자No: 사업자번호는"},
        {"214-86-12345", "10581-12345", "(10581-12345)"},
        {"214-86-12345", "12345", "(12345)"},
        {"214-86-12345", "", "거래처 '가나상사'의 사업자No가 비어 있습니다."},
        {"800101-1234567", "123-45-67890", "[귀사 사업자오류]"},
        {"214 86 12345", "123-45-67890", "[귀사 사업자오류]"},
    };
    // The fifth entry shows that a resident number, which is accepted for a buyer, is refused as
    // the company's own number.
    for (const auto& u : unsendable) {
        SCOPED_TRACE(u.buyer);
        InvoiceDocument d = document();
        d.supplier.saupno = QString::fromUtf8(u.own);
        d.buyer.number = QString::fromUtf8(u.buyer);
        // Both ways of building a document are tried with the same numbers, because a resend puts
        // them into its own document and must refuse them in the same words.
        for (int resend = 0; resend < 2; ++resend) {
            try {
                if (resend)
                    resendDocument(d.serial, d.supplier.saupno, d.buyer);
                else
                    taxInvoiceDocument(d);
                // Reached only when nothing was thrown. The failure is not fatal, so the remaining
                // numbers are still tried.
                ADD_FAILURE() << "built";
            } catch (const Error& e) {
                EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(u.says)))
                    << e.userMessage().toStdString();
            }
        }
    }
    // A character with no cp949 form is refused, naming its field.
    InvoiceDocument bad = document();
    // The emoji has no place in cp949. Replacing it silently would put another product name on the
    // invoice.
    bad.item = QStringLiteral("사과😀");
    try {
        taxInvoiceDocument(bad);
        ADD_FAILURE() << "built";
    } catch (const codec::EncodingError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("품목"))) << e.what();
    }
}

TEST(ElectronicDocument, ResendSerialAndResultBlock) {
    Buyer resident;
    resident.number = QStringLiteral("800101-1234567");
    resident.email = QStringLiteral("a@b.kr");
    EXPECT_EQ(codec::fromCp949(resendDocument("V240315143055_1234", "214-86-12345", resident)),
              QStringLiteral("<TaxInvoice><TaxInvoice.Serialnum>V240315143055_1234</"
                             "TaxInvoice.Serialnum><TaxInvoice.S_compnum>2148612345</"
                             "TaxInvoice.S_compnum><TaxInvoice.R_compnum>8001011234567</"
                             "TaxInvoice.R_compnum><TaxInvoice.R_a_email>a@b.kr</"
                             "TaxInvoice.R_a_email></TaxInvoice>"));
    // The serial is a V, the time as yyMMddHHmmss and the row's key: 14:30:55 on 15 March 2024
    // with key 1234 gives V240315143055_1234.
    EXPECT_EQ(invoiceSerial(QDateTime(QDate(2024, 3, 15), QTime(14, 30, 55)), 1234),
              "V240315143055_1234");
    // In binary the sum is 0.30000000000000004; the tail must not reach the document.
    EXPECT_EQ(plainNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(plainNumber(-2.5), "-2.5");
    StateAnswers states;
    states[0] = "E001";
    states[2] = "휴업";
    const QStringList block = sendResultBlock("가나상사", "1234567890", "V1_2", states);
    ASSERT_EQ(block.size(), 15);
    EXPECT_EQ(block[0], QString(40, QLatin1Char('-')));
    EXPECT_EQ(block[1], "거래처/업체명: 가나상사");
    EXPECT_EQ(block[2], "공급받는자: 1234567890");
    EXPECT_EQ(block[3], "일련번호: V1_2");
    EXPECT_EQ(block[4], "상태코드: E001");
    EXPECT_EQ(block[5], "상태변경시간: ");
    EXPECT_EQ(block[6], "오류내용: 휴업");
    EXPECT_EQ(block[11], "폐업일/과세유형전환일: ");
    EXPECT_EQ(block[13], "거래처이메일: ");
    EXPECT_EQ(block[14], block[0]);
    // The buyer's address, and what the agent said of the e-mail beside it.
    EXPECT_EQ(sendResultBlock("가나상사", "1234567890", "V1_2", states, "a@b.kr")[13],
              "거래처이메일: a@b.kr");
    // The agent's remark is put in brackets only beside an address that is there, so the address
    // itself stays readable.
    states[9] = "메일 반송";
    EXPECT_EQ(sendResultBlock("가나상사", "1234567890", "V1_2", states, "a@b.kr")[13],
              "거래처이메일: a@b.kr (메일 반송)");
}

}  // namespace
