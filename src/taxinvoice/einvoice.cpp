/*
 * Builds the cp949 documents for issuing and resending an electronic tax invoice, and wraps the
 * exchange with the agent. Each document has both parties' numbers checked first and then goes
 * through Writer, which appends elements in call order and tests each value's encoding, so bad
 * data throws before any bytes are returned. AgentSequence brackets the agent calls between open
 * and close. queryStates collects the agent's answers into an array indexed by query, and
 * sendResultBlock prints that array against labels by the same index.
 */
#include "taxinvoice/einvoice.h"

#include <QLocale>
#include <cmath>

#include "core/businessnumber.h"
#include "core/db/codec.h"
#include "core/error.h"

namespace vimbo::taxinvoice {

// Cuts by position without checking the separators: "2024-03-05" becomes "20240305", and a text in
// another layout gives wrong digits, not an error.
QString Publicdate(const QString& d) { return d.mid(0, 4) + d.mid(5, 2) + d.mid(8, 2); }

QString ownNumberRefusal() {
    return QStringLiteral("[귀사 사업자오류] 귀사의 사업자번호가 잘못뎃습니다..");
}

QString buyerNumberRefusal(const QString& buyerName, const QString& buyerNumber) {
    const QString head =
        QStringLiteral("[업체/거래처 사업자오류] 거래처의 사업자번호가 잘못뎃습니다..\r\r") +
        QStringLiteral("거래처 '%1'의 사업자No").arg(buyerName);
    // An empty number gets its own ending, since there is no value to quote; otherwise
    // businessNumberRefusal supplies the rest of the sentence.
    if (buyerNumber.trimmed().isEmpty()) return head + QStringLiteral("가 비어 있습니다.");
    return head + QStringLiteral(": ") + businessNumberRefusal(buyerNumber);
}

// Key 1234 at 14:07:09 on 5 March 2024 gives "V240305140709_1234". The key keeps two invoices
// issued in the same second apart.
QString invoiceSerial(const QDateTime& t, int key) {
    return QStringLiteral("V") + t.toString(QStringLiteral("yyMMddHHmmss")) + QLatin1Char('_') +
           QString::number(key);
}

QString plainNumber(double value) {
    // Negative zero compares equal to 0 as well, so "-0" is not written; infinities and NaN also
    // end up as "0".
    if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
    // Fifteen significant digits, written out in full.
    QString t = QString::number(value, 'g', 15);
    // The 'g' format changes to an exponent below 0.0001 and from 1e15 upwards, so those values
    // are written again in fixed form with the same 15 digits.
    if (t.contains(QLatin1Char('e'))) {
        // For 0.00001234 the exponent is -5, giving 19 decimals, which the trimming below cuts
        // back to "0.00001234". For 1.5e15 the count would be -1, so it is held at 0.
        const int exponent = int(std::floor(std::log10(std::fabs(value))));
        t = QString::number(value, 'f', std::max(0, 14 - exponent));
    }
    // Zeros are cut only behind a decimal point; without this test 1500 would shrink to 15.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}

namespace {

// Collects the document as Unicode text; the callers write the enclosing root element into text_
// themselves.
class Writer {
  public:
    void add(const char* name, const QString& value, const QString& field,
             bool breakAfter = false) {
        // The converted bytes are dropped: the call is made for its exception, which can name the
        // field here. The conversion of the whole text at the end no longer knows which field a
        // character came from.
        codec::toCp949(value, field);
        text_ += QStringLiteral("<TaxInvoice.%1>").arg(QLatin1String(name)) + value +
                 QStringLiteral("</TaxInvoice.%1>").arg(QLatin1String(name));
        if (breakAfter) text_ += QStringLiteral("\r\n");
    }
    void add(const char* name, const QString& value) {
        add(name, value, QString::fromLatin1(name));
    }
    QString text_;
};

// The numbers a document carries: refused here when they cannot be sent.
QString ownAgentNumber(const QString& saupno) {
    const BusinessNumber n(saupno);
    if (!n.isBusiness()) throw Error("own business number not sendable", ownNumberRefusal());
    return n.digits();
}

BusinessNumber buyerAgentNumber(const Buyer& b) {
    const BusinessNumber n(b.number);
    // isWellFormed is wider than the isBusiness test on the own number, because a buyer may also
    // be identified by a resident number.
    if (!n.isWellFormed())
        throw Error("buyer business number not sendable", buyerNumberRefusal(b.name, b.number),
                    QStringLiteral("사업자No"));
    return n;
}

}  // namespace

QByteArray taxInvoiceDocument(const InvoiceDocument& d) {
    const Supplier& s = d.supplier;
    const Buyer& b = d.buyer;
    // Both numbers are checked before any text is built, the own one first, so its refusal is the
    // one reported when both are bad.
    const QString own = ownAgentNumber(s.saupno);
    const BusinessNumber buyer = buyerAgentNumber(b);
    const QString date = Publicdate(d.writeDate);
    // Exempt and zero-rated invoices send "0" whatever d.vat holds. The same text serves the total
    // and the item line, so the two cannot differ.
    const QString vat = d.kind == 0 ? plainNumber(d.vat) : QStringLiteral("0");
    Writer w;
    w.text_ = QStringLiteral("<TaxInvoice>\r\n");
    w.add("Pubtype", QStringLiteral("N"), QString(), true);
    const char* docType = d.kind == 1 ? "0301" : d.kind == 2 ? "0102" : "0101";
    w.add("Doctype", QString::fromLatin1(docType), QString(), true);
    w.add("AmendmentStatusCode", QString());
    w.add("Serialnum", d.serial);
    w.add("Publicdate", date, QStringLiteral("작성일자"));
    w.add("S_compname", s.sangho, QStringLiteral("귀사 상호"));
    w.add("S_compnum", own, QStringLiteral("귀사 사업자번호"));
    w.add("S_code", s.branchCode, QStringLiteral("귀사 종사업장"));
    w.add("S_classification", s.jungmuk, QStringLiteral("귀사 종목"));
    w.add("S_type", s.uptae, QStringLiteral("귀사 업태"));
    w.add("S_ceo", s.ceo, QStringLiteral("귀사 대표자"));
    w.add("S_address", s.address1 + QLatin1Char(' ') + s.address2, QStringLiteral("귀사 주소"));
    w.add("S_a_name", QStringLiteral(" "));
    w.add("S_a_id", s.id, QStringLiteral("귀사 아이디"));
    w.add("S_a_email", s.email, QStringLiteral("귀사 E-Mail"));
    w.add("S_a_phone", s.tel, QStringLiteral("귀사 전화번호"));
    w.add("R_compname", b.name, QStringLiteral("상호"));
    w.add("R_compnum", buyer.digits(), QStringLiteral("등록번호"));
    w.add("BusinessTypeCode", buyer.typeCode());
    w.add("R_code", b.branch, QStringLiteral("종사업장"));
    w.add("R_classification", b.jongmok, QStringLiteral("종목"));
    w.add("R_type", b.uptae, QStringLiteral("업태"));
    w.add("R_ceo", b.ceo, QStringLiteral("성명"));
    w.add("R_address", b.address1 + QLatin1Char(' ') + b.address2, QStringLiteral("사업장 소재지"));
    w.add("R_a_name", QStringLiteral(" "));
    w.add("R_a_email", b.email, QStringLiteral("보내는 E메일"));
    w.add("R_a_phone", b.phone, QStringLiteral("전화번호"));
    w.add("R_a_name2", b.contact, QStringLiteral("담당자"));
    w.add("R_a_email2", QString());
    w.add("R_a_phone2", QString());
    // A batch invoice sends no remarks even when remarksHidden is set, because batchItem is tested
    // first.
    w.add("Description",
          d.batchItem       ? QString()
          : d.remarksHidden ? s.remark1 + QLatin1Char(' ') + s.remark2
                          : d.remark1 + QLatin1Char(' ') + d.remark2,
          QStringLiteral("비고"));
    w.add("Businesstype", d.receipt ? QStringLiteral("01") : QStringLiteral("02"));
    w.add("Price", plainNumber(d.supply));
    w.add("Tax", vat);
    for (const char* p : {"P_cash", "P_check", "P_bill", "P_credit"}) w.add(p, QStringLiteral("0"));
    w.add("Itemdate1", date);
    w.add("Itemname1", d.item, QStringLiteral("품목"));
    w.add("Itemnorm1", d.spec, QStringLiteral("규격"));
    // Quantity and unit price stay empty for a batch, not "0"; the supply amount and VAT of the
    // item line are still sent.
    w.add("Itemqnt1", d.batchItem ? QString() : plainNumber(d.quantity));
    w.add("Itemcost1", d.batchItem ? QString() : plainNumber(d.unitPrice));
    w.add("Itemprice1", plainNumber(d.supply));
    w.add("Itemtax1", vat);
    w.add("Itemdesc1", QString());
    for (int i = 2; i <= 4; ++i) {
        // Returns a QByteArray by value; the temporary lives until the end of the full add call,
        // so the constData pointer stays valid there. Storing that pointer for later would leave
        // it dangling.
        const auto name = [i](const char* n) {
            return QStringLiteral("%1%2").arg(QLatin1String(n)).arg(i).toLatin1();
        };
        for (const char* n : {"Itemdate", "Itemname", "Itemnorm"})
            w.add(name(n).constData(), QString());
        for (const char* n : {"Itemqnt", "Itemcost", "Itemprice", "Itemtax"})
            w.add(name(n).constData(), QStringLiteral("0"));
        w.add(name("Itemdesc").constData(), QString());
    }
    for (const char* n : {"Impo_num", "Impo_cnt", "Impo_Startdt", "Impo_Enddt"})
        w.add(n, QString());
    w.text_ += QStringLiteral("</TaxInvoice>");
    return codec::toCp949(w.text_);
}

// Carries just the serial, both numbers and the address to send to. The numbers pass the same
// checks as at issue and can throw the same refusals.
QByteArray resendDocument(const QString& serial, const QString& ownNumber, const Buyer& buyer) {
    const QString own = ownAgentNumber(ownNumber);
    const BusinessNumber number = buyerAgentNumber(buyer);
    Writer w;
    w.text_ = QStringLiteral("<TaxInvoice>");
    w.add("Serialnum", serial);
    w.add("S_compnum", own, QStringLiteral("귀사 사업자번호"));
    w.add("R_compnum", number.digits(), QStringLiteral("등록번호"));
    w.add("R_a_email", buyer.email, QStringLiteral("보내는 E메일"));
    w.text_ += QStringLiteral("</TaxInvoice>");
    return codec::toCp949(w.text_);
}

StateAnswers queryStates(platform::TaxInvoiceAgent& agent, const QString& serial,
                         const QString& own, const QString& buyer) {
    StateAnswers a;
    // The query's numeric value is also its array index; sendResultBlock depends on this.
    for (int i = 0; i < platform::kTaxStateQueries; ++i)
        a[size_t(i)] = agent.SmTaxQuery(platform::TaxStateQuery(i), serial, own, buyer);
    return a;
}

QStringList sendResultBlock(const QString& buyerName, const QString& buyerNumber,
                            const QString& serial, const StateAnswers& states,
                            const QString& buyerEmail) {
    const QString line(40, QLatin1Char('-'));
    // One label per query, matched by position: adding or reordering queries means changing this
    // list too, or answers appear under the wrong label or the loop reads past its end.
    const char* labels[] = {
        "상태코드: ",       "상태변경시간: ",   "오류내용: ",   "국세청전송상태: ",
        "국세청전송시간: ", "국세청결과시간: ", "휴폐업코드: ", "폐업일/과세유형전환일: ",
        "휴폐업기준일: ",   "거래처이메일: "};
    QStringList out{line, QStringLiteral("거래처/업체명: ") + buyerName,
                    QStringLiteral("공급받는자: ") + buyerNumber,
                    QStringLiteral("일련번호: ") + serial};
    for (int i = 0; i < platform::kTaxStateQueries; ++i) {
        QString value = states[size_t(i)];
        // Without a buyer address the agent's answer stays as it came. With one, the address
        // stands first and a non-blank answer follows in parentheses.
        if (platform::TaxStateQuery(i) == platform::TaxStateQuery::EmailError &&
            !buyerEmail.trimmed().isEmpty())
            value = value.trimmed().isEmpty() ? buyerEmail.trimmed()
                                              : buyerEmail.trimmed() + QStringLiteral(" (") +
                                                    value.trimmed() + QLatin1Char(')');
        out << QString::fromUtf8(labels[i]) + value;
    }
    out << line;
    return out;
}

AgentSequence::~AgentSequence() {
    if (!opened_) return;
    try {
        // A destructor must not let an exception out: during the unwinding of another error that
        // would terminate the program.
        agent_.SmCloseTax();
    } catch (...) {
        // The sequence's own error is the one to report.
    }
}

bool AgentSequence::open(const QString& ownNumber, const QString& id, const QString& password) {
    // Set before the call, so the destructor also closes the sequence when SmSetUserInfo returns
    // false or throws.
    opened_ = true;
    return agent_.SmSetUserInfo(kPartner, ownNumber, id, password);
}

}  // namespace vimbo::taxinvoice
