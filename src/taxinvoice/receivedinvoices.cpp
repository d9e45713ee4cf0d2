/*
 * Saves tax invoices received from suppliers and turns rows of an exported workbook into
 * electronic sales invoices, all of them as PANMAETOP headers. The two purchase saves check their
 * amounts, build a column list and hand it to writeInvoice, which updates the opened row or
 * inserts a new one while it holds the customer. EdiImport maps the sheet's titles once in its
 * constructor; importRow then parses a row, looks the buyer up by business number and marks a
 * matching header, adds an invoice, or registers the buyer first. Rows are parsed before a
 * transaction opens, so a refused cell leaves nothing written. Change signals wait for the commit.
 */
#include "taxinvoice/receivedinvoices.h"

#include <QRegularExpression>

#include "core/businessnumber.h"
#include "core/changes.h"
#include "core/db/codec.h"
#include "core/excel/sheetchecks.h"
#include "core/db/fbconnection.h"
#include "core/slips/invoicemarks.h"
#include "core/db/keys.h"
#include "core/newrowdefaults.h"
#include "core/numbers.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "products/stockslips.h"
#include "taxinvoice/papersalesinvoice.h"

namespace vimbo::taxinvoice {

namespace K = JunPu_GuBun_Code;

namespace {

// The session's working date wins when it parses as an ISO date; the server's clock is asked just
// when it does not.
QDate today(db::Connection& conn) {
    const QDate d = QDate::fromString(session().workingDate, Qt::ISODate);
    return d.isValid() ? d : Server_Now(conn).date();
}

// Makes a typed text fit its column. The result of toCp949 is dropped: the call is there for its
// check, with field as the label. The limit counts bytes, not characters; a Hangul syllable takes
// two in cp949, so 100 bytes hold 50 syllables.
QString columnText(const QString& text, int bytes, const char* field) {
    codec::toCp949(text, QString::fromUtf8(field));
    return codec::cutToBytes(text, bytes);
}

// An invalid date becomes a null variant, so the column is stored as NULL.
QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Writes an invoice row of a customer: the opened one by key, else a new one
// with the header defaults. Zero rows changed: the opened one is gone.
ReceivedSave writeInvoice(db::Connection& conn, db::Transaction& tr, int existingKey,
                          int customerKey, NewRowValues values, int& newKey) {
    ReceivedSave r;
    // The customer first (and the one the opened row leaves), as every writer takes it.
    if (existingKey != 0)
        money::holdSlipCustomers(conn, tr, existingKey, customerKey);
    else
        money::holdCustomer(conn, tr, customerKey);
    // Appended before the branch, so the update and the insert both carry the stamp; the flag is
    // true for a new row.
    appendStamp(values, makeAuditStamp(conn, existingKey == 0));
    if (existingKey != 0) {
        if (updateInvoiceRow(conn, tr, existingKey, values) == 0)
            r.status = ReceivedSave::Status::SlipGone;
        r.key = existingKey;
        return r;
    }
    // newKey belongs to the caller and lives outside its transaction lambda, so a further run of
    // that lambda would keep the number already drawn.
    if (newKey == 0) newKey = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
    // An insert needs the header defaults too, while the update above sends just the caller's
    // columns and the stamp.
    NewRowValues row = customerSlipHeaderDefaults(conn, tr, customerKey, today(conn));
    row.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), newKey);
    row.insert(row.end(), values.begin(), values.end());
    products::insertRow(conn, tr, QStringLiteral("PANMAETOP"), row);
    r.key = newKey;
    return r;
}

}  // namespace

// Amounts and item text are checked before the transaction opens. Inside it an opened invoice must
// still exist and a new one must have no equal; both refusals return before anything is written.
// Only a Saved result is announced to listeners.
ReceivedSave savePaperPurchaseInvoice(db::Connection& conn, const PaperPurchaseInvoice& in) {
    requireAmount(in.supply, QStringLiteral("공급가액"));
    requireAmount(in.vat, QStringLiteral("세액"));
    requireAmount(in.total, QStringLiteral("합계금액"));
    const bool exempt = exemptLike(in.title);
    // Exempt-like titles store 0 as VAT whatever the box holds. This value goes to the duplicate
    // test and TOPGITAN1, while MISUPAY below works with in.vat.
    const double vat = exempt ? 0.0 : in.vat;
    const QString item = columnText(in.item, 100, "품목");
    int newKey = 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        double payable = 0;  // the row's MAEIB_MISU_PAY
        // The select serves twice: no row means the opened invoice is gone, and its MAEIB_MISU_PAY
        // feeds MISUPAY. With 50,000 stored and 1,000 in the VAT box, MISUPAY becomes 49,000; a
        // new invoice starts from 0 and gets -1,000. The duplicate count applies to new invoices
        // alone, so saving an opened one again is not stopped by its own row.
        if (in.existingKey != 0) {
            const db::QueryResult row = conn.select(
                QStringLiteral("SELECT MAEIB_MISU_PAY FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                {in.existingKey}, &tr);
            if (row.rows.empty()) return ReceivedSave{ReceivedSave::Status::SlipGone, 0};
            payable = row.rows[0][0].toDouble();
        } else if (conn.scalar(QStringLiteral(
                                   "SELECT COUNT(*) FROM PANMAETOP WHERE (JUNPU_GUBUN = 17) AND "
                                   "(SAEGUM_CODE_GUBUN = 17) AND (PANMAENAME = ?) AND "
                                   "(PANMAEPAY = ?) AND (TOPGITAN1 = ?) AND (TOPGITAN2 = ?) AND "
                                   "(PANMAEDATE = ?) AND (GOGAEKCOUNT = ?)"),
                               {item, in.total, vat, in.supply, dateValue(in.date),
                                in.customerKey},
                               &tr)
                       .toInt() > 0) {
            return ReceivedSave{ReceivedSave::Status::Duplicate, 0};
        }
        NewRowValues v;
        auto set = [&v](const char* c, const QVariant& value) {
            v.emplace_back(QString::fromLatin1(c), value);
        };
        set("SS_GUBUN_S", titleText(in.title));
        set("JUNPU_GUBUN", K::PurchaseTaxInvoice);
        set("SAEGUM_CODE_GUBUN", K::PurchaseTaxInvoice);
        set("JUNPU_GUBUN_S", K::text(K::PurchaseTaxInvoice));
        set("PANMAEPAY", in.total);
        set("TOPGITAN1", vat);
        set("TOPGITAN2", in.supply);
        set("PANMAENAME", item);
        set("PANMAEDATE", dateValue(in.date));
        // The VAT box as it stands, before the exempt titles' 0.
        set("MISUPAY", payable - in.vat);
        set("SAEGUM_PRINT", QStringLiteral("1"));
        set("HAISA_SANGHO_NAME", claimText(in.claim));
        set("PANMAE_TOP_JUNPU_NAME", QString());
        set("GOGAEKCOUNT", in.customerKey);
        set("HAISA", 1);
        ReceivedSave r = writeInvoice(conn, tr, in.existingKey, in.customerKey, v, newKey);
        // Copied to an int so that the callback, which runs after the commit, holds no reference
        // to the form data.
        const int customer = in.customerKey;
        if (r.status == ReceivedSave::Status::Saved)
            afterCommit(tr, [customer] { emit changes().slipsChanged(customer); });
        return r;
    });
}

// Unlike the paper save, this one looks for no duplicate, and it learns that an opened invoice is
// gone from writeInvoice, whose update then changes no row.
ReceivedSave saveElectronicPurchaseInvoice(db::Connection& conn,
                                           const ElectronicPurchaseInvoice& in) {
    requireQuantity(in.quantity, QStringLiteral("수량"));
    requireAmount(in.unitPrice, QStringLiteral("단가"));
    requireAmount(in.supply, QStringLiteral("공급가액"));
    requireAmount(in.vat, QStringLiteral("세액"));
    requireAmount(in.total, QStringLiteral("합계금액"));
    NewRowValues v;
    auto set = [&v](const char* c, const QVariant& value) {
        v.emplace_back(QString::fromLatin1(c), value);
    };
    set("SAEGUM_CODE_GUBUN", K::PurchaseElectronicInvoice);
    set("JUNPU_GUBUN", K::PurchaseElectronicInvoice);
    set("JUNPU_GUBUN_S", K::text(K::PurchaseElectronicInvoice));
    set("SS_GUBUN_S", titleText(in.title));
    set("HAISA_SANGHO_NAME", in.receipt ? ClaimMark::Receipt : ClaimMark::Claim);
    set("GOGAEKCOUNT", in.customerKey);
    set("SAEGUM_PRINT", QStringLiteral("1"));
    set("PANMAEDATE", dateValue(in.date));
    set("PANMAENAME", columnText(in.item, 100, "품목"));
    set("TOP_SG_GUGAEK", columnText(in.spec, 80, "규격"));
    set("TOP_SG_SURANG", in.quantity);
    set("TOP_SG_DANGA", in.unitPrice);
    set("TOPGITAN2", in.supply);
    set("TOPGITAN1", exemptLike(in.title) ? 0.0 : in.vat);
    set("PANMAEPAY", in.total);
    set("HAISA", settings::company(QStringLiteral("REORDSANGNO")).toInt());
    set("GITANAME1", columnText(in.remark1, 120, "비고"));
    set("GITANAME2", columnText(in.remark2, 120, "비고"));
    int newKey = 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // v is passed by value: the stamp lands in writeInvoice's own copy, and the list here
        // stays as built for a further run.
        ReceivedSave r = writeInvoice(conn, tr, in.existingKey, in.customerKey, v, newKey);
        const int customer = in.customerKey;
        if (r.status == ReceivedSave::Status::Saved)
            afterCommit(tr, [customer] { emit changes().slipsChanged(customer); });
        return r;
    });
}

// ---- the service's export -----------------------------------------------------------------

QString ediTitle(const QString& kindText) {
    // Corrected general invoices share the title of ordinary ones. An unknown kind gives an empty
    // text instead of an error, and the callers fall back: importRow keeps the matched header's
    // title if it has one, insertInvoice writes Tax.
    const QString t = kindText.trimmed();
    if (t == QStringLiteral("일반 세금계산서") || t == QStringLiteral("수정 일반 세금계산서"))
        return InvoiceTitleText::Tax;
    if (t == QStringLiteral("면세 세금계산서")) return InvoiceTitleText::Exempt;
    if (t == QStringLiteral("영세률 세금계산서")) return InvoiceTitleText::ZeroRated;
    return {};
}

// A blank or unknown mark counts as a receipt, so no row is refused for this cell.
QString ediClaim(const QString& text) {
    return text.trimmed() == ClaimMark::Claim ? ClaimMark::Claim : ClaimMark::Receipt;
}

namespace {
const char* const kTitles[] = {"사업자번호", "거래처명",  "종사업장번호", "대표자",
                               "업태",       "업종",      "주소",       "담당자연락처-공급받는자",
                               "공급받는자이메일", "작성일자", "품목", "공급가액",
                               "세액",       "일련번호",  "과세구분",   "영수/청구",
                               "비고"};
}  // namespace

// One parsed sheet row. An empty number means the row has no buyer; read then stops early and
// leaves the other fields at their defaults.
struct EdiImport::Values {
    // Row number as the workbook shows it, counted from 1 with the titles in row 1; used for error
    // places.
    int excelRow = 0;
    QString number;  // as printed: NNN-NN-NNNNN or NNNNNN-NNNNNNN
    QDate date;
    QString item, serial, title, claim, remark;
    double supply = 0, vat = 0;
};

// Keeps references to the connection, the data module and the sheet, so all three must outlive the
// import. A missing title raises nothing here; column throws when a row first asks for it.
EdiImport::EdiImport(db::Connection& conn, TDM1& dm, const excel::Sheet& sheet)
    : conn_(conn), dm_(dm), sheet_(sheet) {
    // Blank titles are left out, and of two equal titles the leftmost column is used.
    for (int c = 0; c < sheet.columnCount(); ++c) {
        const QString t = sheet.at(0, c).toText().trimmed();
        if (!t.isEmpty() && !columns_.contains(t)) columns_.insert(t, c);
    }
    // Column widths are loaded once here, so the per-row text checks need no query of their own.
    headerWidths_ = excel::textWidths(conn, QStringLiteral("PANMAETOP"));
    customerWidths_ = excel::textWidths(conn, QStringLiteral("GOGAEK"));
}

// Row 0 holds the titles: a sheet of 6 rows has 5 data rows, and an empty sheet gives 0 rather
// than -1.
int EdiImport::rows() const { return std::max(0, sheet_.rowCount() - 1); }

// excelRow serves the error message alone; the column found is the same for each row.
int EdiImport::column(const QString& title, int excelRow) const {
    const auto it = columns_.constFind(title);
    if (it == columns_.constEnd())
        throw excel::ImportCheckError(excel::cellPlace(excelRow, title) +
                                      QStringLiteral("이 제목의 열이 없습니다."));
    return it.value();
}

// Parses and checks one data row without writing. It is called again inside insertInvoice, so it
// must give the same result for the same row each time.
EdiImport::Values EdiImport::read(int row) const {
    Values v;
    // Data row 0 is sheet row 1 and workbook row 2: the sheet counts from 0 with the titles first,
    // the workbook from 1.
    v.excelRow = row + 2;
    const int r = row + 1;
    auto cell = [&](const char* title) -> excel::Cell {
        return sheet_.at(r, column(QString::fromUtf8(title), v.excelRow));
    };
    auto place = [&](const char* title) { return excel::cellPlace(v.excelRow, QString::fromUtf8(title)); };
    // The width is that of the database column the text will go to. Too long a text stops the row
    // here, while the purchase saves cut theirs.
    auto text = [&](const char* title, const char* column) {
        const QString t = cell(title).toText().trimmed();
        excel::checkText(t, headerWidths_.value(QString::fromLatin1(column)), place(title));
        return t;
    };
    const QString typed = cell("사업자번호").toText().trimmed();
    // Returns before the other cells are looked at, so a blank or closing line raises no error for
    // its date or amounts.
    if (typed.isEmpty()) return v;
    // The export writes ten digits; hyphens typed into it are taken as well.
    excel::checkBusinessNumber(typed, place("사업자번호"));
    // The number is kept in printed form, and the width is checked on that form because the
    // hyphens add length: 1234567890 becomes 123-45-67890, 12 characters instead of 10.
    v.number = BusinessNumber(typed).printed();
    excel::checkText(v.number, customerWidths_.value(QStringLiteral("SAUPNO")),
                     place("사업자번호"));
    // cell returns by value; binding the result to a const reference keeps the temporary alive
    // until the function ends.
    const excel::Cell& d = cell("작성일자");
    if (d.kind == excel::Cell::Kind::Date) {
        v.date = d.date.date();
    } else {
        // A date cell is taken directly. Other cells must read as eight digits, which are
        // regrouped for the ISO parser: 20240131 becomes 2024-01-31.
        const QString t = d.toText().trimmed();
        static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
        if (eight.match(t).hasMatch())
            v.date = QDate::fromString(t.left(4) + QLatin1Char('-') + t.mid(4, 2) +
                                           QLatin1Char('-') + t.mid(6, 2),
                                       Qt::ISODate);
        // Catches both failures: text that is not eight digits, and digits such as 20240231 that
        // match the pattern but name no calendar day.
        if (!v.date.isValid())
            throw excel::ImportCheckError(
                place("작성일자") +
                QStringLiteral("작성일자는 여덟 자리 숫자(YYYYMMDD)여야 합니다. (%1)").arg(t));
    }
    v.item = text("품목", "PANMAENAME");
    v.supply = excel::cellNumber(cell("공급가액"), Measure::Amount, place("공급가액"));
    v.vat = excel::cellNumber(cell("세액"), Measure::Amount, place("세액"));
    // Each amount may be in range while their sum is not, and the sum is what insertInvoice stores
    // in PANMAEPAY.
    if (!inRange(v.supply + v.vat, Measure::Amount))
        throw excel::ImportCheckError(place("공급가액") + rangeText(Measure::Amount));
    v.serial = text("일련번호", "TOP_SG_SERIALNUM");
    v.title = ediTitle(cell("과세구분").toText());
    v.claim = ediClaim(cell("영수/청구").toText());
    return v;
}

// Read apart from the other cells because a matched header does not take it. Callers about to add
// an invoice call it early for its check; insertInvoice uses the text.
QString EdiImport::remark(int row) const {
    const int excelRow = row + 2;
    const QString t =
        sheet_.at(row + 1, column(QStringLiteral("비고"), excelRow)).toText().trimmed();
    excel::checkText(t, headerWidths_.value(QStringLiteral("GITANAME1")),
                     excel::cellPlace(excelRow, QStringLiteral("비고")));
    return t;
}

// Needs an open transaction, a key already drawn and a customer already stored. The row is parsed
// again here, so callers pass just its index.
void EdiImport::insertInvoice(db::Transaction& tr, int customerKey, int key, int row) {
    money::holdCustomer(conn_, tr, customerKey);
    const Values v = read(row);
    const QString note = remark(row);
    // The sheet has no quantity or unit price, so the invoice gets quantity 1 at the supply value.
    // A supply of 10,000 with VAT 1,000 gives a unit price of 10,000 and a PANMAEPAY of 11,000.
    NewRowValues r = customerSlipHeaderDefaults(conn_, tr, customerKey, today(conn_));
    auto set = [&r](const char* c, const QVariant& value) {
        r.emplace_back(QString::fromLatin1(c), value);
    };
    set("PANMAE_TOP_COUNT", key);
    set("GOGAEKCOUNT", customerKey);
    set("SAEGUM_CODE_GUBUN", K::SalesElectronicInvoice);
    set("JUNPU_GUBUN", K::SalesElectronicInvoice);
    set("JUNPU_GUBUN_S", K::text(K::SalesElectronicInvoice));
    set("SS_GUBUN_S", v.title.isEmpty() ? InvoiceTitleText::Tax : v.title);
    set("HAISA_SANGHO_NAME", v.claim);
    set("SAEGUM_PRINT", QStringLiteral("1"));
    set("TOP_SG_SERIALNUM", v.serial);
    set("PANMAEDATE", v.date);
    set("PANMAENAME", v.item);
    set("TOP_SG_GUGAEK", QString());
    set("TOP_SG_SURANG", 1);
    set("TOP_SG_DANGA", v.supply);
    set("TOPGITAN2", v.supply);
    set("TOPGITAN1", v.vat);
    set("PANMAEPAY", v.supply + v.vat);
    set("HAISA", settings::company(QStringLiteral("REORDSANGNO")).toInt());
    set("GITANAME1", note);
    set("GITANAME2", QStringLiteral("EDI"));
    set("SAEGUM_PRINT_INT", key);
    products::insertRow(conn_, tr, QStringLiteral("PANMAETOP"), r);
    afterCommit(tr, [customerKey] {
        emit changes().customerChanged(customerKey);
        emit changes().slipsChanged(customerKey);
    });
}

// Read-only up to the point where the outcome is known; each outcome that writes then does so in a
// single transaction.
EdiImport::Outcome EdiImport::importRow(int row) {
    const Values v = read(row);
    if (v.number.isEmpty()) return Outcome::Skipped;
    const int excelRow = v.excelRow;
    // Found by its digits: a customer may keep the number with hyphens or without.
    db::Params forms;
    const QString where = businessNumberCondition(QStringLiteral("SAUPNO"), v.number, forms);
    // When several customers share the number, the first by name is taken.
    const db::QueryResult found = conn_.select(
        QStringLiteral("SELECT FIRST 1 GOGAEKCOUNT FROM GOGAEK WHERE %1 ORDER BY GOGAEKNAME")
            .arg(where),
        forms);
    int customerKey = found.rows.empty() ? 0 : found.rows[0][0].toInt();
    if (customerKey != 0) {
        // A header matches on buyer, item, date, supply value and VAT together; of several, the
        // lowest key is used. An invoice added by an earlier run of the same export can match here
        // and is then marked instead of added twice.
        const db::QueryResult match = conn_.select(
            QStringLiteral("SELECT FIRST 1 PANMAE_TOP_COUNT, SS_GUBUN_S FROM PANMAETOP WHERE "
                           "(GOGAEKCOUNT = ?) AND (PANMAENAME = ?) AND (PANMAEDATE = ?) AND "
                           "(TOPGITAN2 = ?) AND (TOPGITAN1 = ?) ORDER BY PANMAE_TOP_COUNT"),
            {customerKey, v.item, v.date, v.supply, v.vat});
        if (!match.rows.empty()) {
            // The export's title comes first, then the one stored on the header, then Tax, so the
            // title is never left blank.
            QString title = v.title.isEmpty() ? match.rows[0][1].toString() : v.title;
            if (title.trimmed().isEmpty()) title = InvoiceTitleText::Tax;
            db::runInTransaction(conn_, [&](db::Transaction& tr) {
                money::holdSlipCustomer(conn_, tr, match.rows[0][0].toInt());
                // Amounts, date and item stay as they are, having just matched. GITANAME2 tells
                // the two origins apart: EDI_1 for a header marked here, EDI for a row inserted
                // from the export.
                conn_.execute(QStringLiteral(
                                  "UPDATE PANMAETOP SET SAEGUM_CODE_GUBUN = 18, TOP_SG_SERIALNUM = "
                                  "?, GITANAME2 = 'EDI_1', SAEGUM_PRINT = '1', SS_GUBUN_S = ?, "
                                  "HAISA_SANGHO_NAME = ? WHERE PANMAE_TOP_COUNT = ?"),
                              {v.serial, title, v.claim, match.rows[0][0]}, &tr);
                afterCommit(tr, [customerKey] { emit changes().slipsChanged(customerKey); });
            });
            return Outcome::Marked;
        }
        addInvoice(customerKey, row);
        return Outcome::Added;
    }
    // A buyer not yet known: registered as the customer import writes one.
    auto buyerText = [&](const char* title, const char* col) {
        // Checked against the customer table's widths, and before the transaction, so a refused
        // buyer cell leaves neither buyer nor invoice behind.
        const QString t =
            sheet_.at(row + 1, column(QString::fromUtf8(title), excelRow)).toText().trimmed();
        excel::checkText(t, customerWidths_.value(QString::fromLatin1(col)),
                         excel::cellPlace(excelRow, QString::fromUtf8(title)));
        return t;
    };
    NewRowValues customer = newCustomerDefaults(dm_);
    // Replaces a default in place and appends only a column the defaults lack, so setting a column
    // twice leaves one entry with the last value.
    auto set = [&customer](const char* c, const QVariant& value) {
        for (auto& [col, val] : customer)
            if (col == QLatin1String(c)) {
                val = value;
                return;
            }
        customer.emplace_back(QString::fromLatin1(c), value);
    };
    set("GOGAEKNAME", buyerText("거래처명", "GOGAEKNAME"));
    set("SAUPNO", v.number);
    set("SAEGUM_BU_NO", buyerText("종사업장번호", "SAEGUM_BU_NO"));
    set("SAUPNAME", buyerText("대표자", "SAUPNAME"));
    set("UPTAE", buyerText("업태", "UPTAE"));
    set("JONGMUK", buyerText("업종", "JONGMUK"));
    const QString address = buyerText("주소", "ADDR1");
    set("PC_ADDR1", address);
    set("ADDR1", address);
    set("TEL1", buyerText("담당자연락처-공급받는자", "TEL1"));
    set("NAME2", buyerText("공급받는자이메일", "NAME2"));
    set("LOGIN_NAME", session().userName);
    set("DATE_PRINT", QStringLiteral("True"));
    set("GICHO_TOP_PAY", 0);
    set("TOTALMISUPAY", 0);
    set("JAMGO_1", QStringLiteral("세별도"));
    set("DANGACHACK_NAME", QStringLiteral("매출 단가"));
    set("MISU_PRINT", QStringLiteral("False"));
    remark(row);  // a bad remark stops the row before the buyer is written
    int key = 0;
    db::runInTransaction(conn_, [&](db::Transaction& tr) {
        // Both keys live outside the lambda and are drawn only while 0, so a further run would
        // reuse them.
        if (customerKey == 0) customerKey = New_Table_Key(conn_, QStringLiteral("GOGAEK"));
        if (key == 0) key = New_Table_Key(conn_, QStringLiteral("PANMAETOP"));
        NewRowValues cols = customer;
        set("GOGAEKCOUNT", customerKey);
        set("GG_SG_M_GOGAEKCOUNT", customerKey);
        cols = customer;
        // The buyer goes in first because insertInvoice holds that customer and takes header
        // defaults for it. Sharing the transaction means a failing invoice takes the new buyer
        // back with it.
        products::insertRow(conn_, tr, QStringLiteral("GOGAEK"), cols);
        insertInvoice(tr, customerKey, key, row);
    });
    return Outcome::CustomerAdded;
}

// For a customer already known: the sheet's business number is not compared with that customer.
bool EdiImport::addInvoice(int customerKey, int row) {
    if (customerKey == 0) return false;
    // Both results are dropped; the calls are there to throw on a refused cell before a key is
    // drawn. insertInvoice reads the row again.
    read(row);
    remark(row);
    int key = 0;
    db::runInTransaction(conn_, [&](db::Transaction& tr) {
        if (key == 0) key = New_Table_Key(conn_, QStringLiteral("PANMAETOP"));
        insertInvoice(tr, customerKey, key, row);
    });
    return true;
}

}  // namespace vimbo::taxinvoice
