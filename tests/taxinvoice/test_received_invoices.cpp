// Invoices received from suppliers: the amounts of both forms, their saves
// (new, duplicate, existing, deleted by another PC), the openers, and the
// import of the service's Excel export from .xlsx and .xls.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableView>

#include "core/excel/sheetchecks.h"
#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/schema/statistics.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "core/messages.h"
#include "customers/test_hub_fixture.h"
#include "dataimport/xlsxfixture.h"
#include "invoice_forms.h"
#include "core/ui/radiogroup.h"
#include "support/whenmodal.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/receivedinvoices.h"
#include "taxinvoice/windows/amountedit.h"
#include "taxinvoice/windows/receivedforms.h"
#include "taxinvoice/windows/registertaxinvoice.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;

namespace {

using B = AmountBox;

// One table row types into one box and gives all five amounts expected afterwards. On the taxed
// rows the VAT fraction is dropped and a typed total is split without loss. Supply 10009 gives
// 1000.9, so VAT 1000. Total 10 gives 10 / 11 = 0.9, so VAT 0 and supply 10. Total -25 gives
// -2.27, which is cut toward zero to -2, so supply is -25 + 2 = -23.
TEST(ReceivedAmounts, FollowTheirFamilyRows) {
    struct Case {
        const char* what;
        const AmountRules* rules;
        B changed, focused;
        InvoiceTitle title;
        InvoiceAmounts in, out;
    } cases[] = {
        {"paper: supply 10009", &kPaperPurchaseRules, B::Supply, B::Supply, InvoiceTitle::Tax,
         {{}, {}, 10009.0, 0.0, 0.0}, {{}, {}, 10009.0, 1000.0, 11009.0}},
        {"paper: total 10", &kPaperPurchaseRules, B::Total, B::Total, InvoiceTitle::Tax,
         {{}, {}, {}, {}, 10.0}, {{}, {}, 10.0, 0.0, 10.0}},
        {"paper: total -25", &kPaperPurchaseRules, B::Total, B::Total, InvoiceTitle::Tax,
         {{}, {}, {}, {}, -25.0}, {{}, {}, -23.0, -2.0, -25.0}},
        {"paper: a typed VAT stays", &kPaperPurchaseRules, B::Vat, B::Vat, InvoiceTitle::Tax,
         {{}, {}, 10000.0, 777.0, {}}, {{}, {}, 10000.0, 777.0, 10777.0}},
        {"paper: an exempt total leaves the VAT", &kPaperPurchaseRules, B::Total, B::Total,
         InvoiceTitle::Exempt, {{}, {}, {}, 500.0, 3000.0}, {{}, {}, 3000.0, 500.0, 3000.0}},
        {"electronic: 3 x 333.5", &kElectronicPurchaseRules, B::UnitPrice, B::UnitPrice,
         InvoiceTitle::Tax, {3.0, 333.5, 0.0, 0.0, 0.0}, {3.0, 333.5, 1000.0, 100.0, 1100.0}},
        {"electronic: supply 1005", &kElectronicPurchaseRules, B::Supply, B::Supply,
         InvoiceTitle::Tax, {{}, {}, 1005.0, 0.0, 0.0}, {{}, {}, 1005.0, 100.0, 1105.0}},
        {"electronic: total 1099", &kElectronicPurchaseRules, B::Total, B::Total,
         InvoiceTitle::Tax, {{}, {}, {}, {}, 1099.0}, {{}, {}, 1000.0, 99.0, 1099.0}},
    };
    // The electronic rows follow the same arithmetic: 3 x 333.5 = 1000.5 becomes supply 1000, and
    // total 1099 gives 99.9, so VAT 99 and supply 1000. On the exempt row supply takes the whole
    // 3000 while the VAT box keeps its 500, so the total is not the sum of the two there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole amounts struct is compared, so a quantity, unit price or other box that should
        // have stayed as it was is checked along with the calculated ones.
        EXPECT_EQ(Invoice_Amount_Entry(c.changed, c.focused, c.title, c.in, *c.rules).amounts,
                  c.out);
    }
}

// A hub database with customer 1 chosen, shared by the save, form and import tests. Messages and
// their captions are recorded instead of shown, so the tests can click buttons and then read what
// the user would have been told.
class Received : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTaxInvoiceWindows();
        h.addCustomer(1, QStringLiteral("공급상사"), {{"SAUPNO", "123-45-67890"}});
        // The counters for slip and customer keys are put at 1000, well above the keys 1, 2, 50
        // and 60 that the tests insert by hand, so that a key given out by a save does not meet
        // one of those.
        h.conn().execute(
            QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME IN "
                           "('PANMAETOP', 'GOGAEK')"));
        // The electronic save is expected to put this 7 into HAISA, where the paper save puts 1. A
        // value other than 1 is what lets the test tell the two apart.
        settings::setSysUser(QStringLiteral("REORDSANGNO"), QStringLiteral("7"));
        h.chooseCustomer(1);
        // One box adds one entry to each list, so rec.messages.last() and titles.last() belong to
        // the same box as long as both are filled here together.
        ui::setCaptionedMessageHandler([this](const QString& t, const QString& caption, ui::Icon) {
            rec.messages << t;
            titles << caption;
        });
    }
    // The handler holds this fixture's address, so it has to be taken out before the fixture is
    // destroyed; a box shown later would otherwise write into dead members.
    void TearDown() override { ui::setCaptionedMessageHandler({}); }
    // The column list is spliced into the SQL and the values come back in that order, which is why
    // the tests index them by position. Changing a list means renumbering the checks under it. A
    // key that is not found gives an empty row with nothing to index.
    db::Row row(int key, const char* columns) {
        const db::QueryResult r = h.conn().select(
            QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                .arg(QLatin1String(columns)),
            {key});
        return r.rows.empty() ? db::Row{} : r.rows[0];
    }
    int count(const QString& sql) { return h.conn().scalar(sql).toInt(); }

    test::HubDb h;
    test::MessageRecorder rec;
    // Captions of the boxes; some refusals are told apart by the caption as well as by the text.
    QStringList titles;
};

// Follows one paper and one electronic invoice from a new save to a save on a row that is gone.
// The steps build on each other: the key of the first paper save is edited further down and
// deleted at the end.
TEST_F(Received, SavesOfBothKinds) {
    PaperPurchaseInvoice p;
    p.customerKey = 1;
    p.date = QDate(2024, 5, 3);
    p.item = QStringLiteral("원자재");
    p.supply = 10000;
    p.vat = 1000;
    p.total = 11000;
    // Claim 1 is stored as the word "영수". The electronic invoice further down leaves its claim
    // unset and is expected to read "청구".
    p.claim = 1;
    const ReceivedSave first = savePaperPurchaseInvoice(h.conn(), p);
    ASSERT_EQ(first.status, ReceivedSave::Status::Saved);
    const db::Row r = row(first.key, "JUNPU_GUBUN, SAEGUM_CODE_GUBUN, JUNPU_GUBUN_S, SS_GUBUN_S, "
                                     "TOPGITAN1, MISUPAY, SAEGUM_PRINT, HAISA_SANGHO_NAME, HAISA, "
                                     "LOGIN_NAME, PANMAE_TOP_JUNPU_NAME");
    EXPECT_EQ(r[0].toInt(), 17);
    EXPECT_EQ(r[1].toInt(), 17);
    EXPECT_EQ(r[2].toString(), QStringLiteral("매입세금"));
    EXPECT_EQ(r[3].toString(), QStringLiteral("세 금 계 산 서"));
    EXPECT_EQ(r[4].toDouble(), 1000);
    // MISUPAY is MAEIB_MISU_PAY less the VAT. The new row has nothing there yet, so 0 - 1000 =
    // -1000; the exempt save below starts from 9000 with VAT 500 and gives 8500.
    EXPECT_EQ(r[5].toDouble(), -1000);
    EXPECT_EQ(r[6].toString(), QStringLiteral("1"));
    EXPECT_EQ(r[7].toString(), QStringLiteral("영수"));
    EXPECT_EQ(r[8].toInt(), 1);
    EXPECT_EQ(r[9].toString(), QStringLiteral("관리자"));
    EXPECT_TRUE(r[10].toString().isEmpty());
    // The duplicate is refused; one field changed saves.
    EXPECT_EQ(savePaperPurchaseInvoice(h.conn(), p).status, ReceivedSave::Status::Duplicate);
    // These five fields take part in the duplicate check: a difference in one of them is enough to
    // make another invoice. The amounts are not recalculated, so a total of 11001 over 10000 +
    // 1000 is saved as typed.
    for (auto change : std::initializer_list<std::function<void(PaperPurchaseInvoice&)>>{
             [](auto& x) { x.item += QStringLiteral("2"); }, [](auto& x) { x.total += 1; },
             [](auto& x) { x.vat += 1; }, [](auto& x) { x.supply += 1; },
             [](auto& x) { x.date = x.date.addDays(1); }}) {
        // A fresh copy of p for each change, so the changes do not pile up and each row differs
        // from the first invoice in exactly one field.
        PaperPurchaseInvoice q = p;
        change(q);
        EXPECT_EQ(savePaperPurchaseInvoice(h.conn(), q).status, ReceivedSave::Status::Saved);
    }
    // Empty fields are saved as they are.
    PaperPurchaseInvoice empty;
    empty.customerKey = 1;
    EXPECT_EQ(savePaperPurchaseInvoice(h.conn(), empty).status, ReceivedSave::Status::Saved);
    // The exempt title with a hidden VAT of 500: stored 0, MISUPAY 500 lower.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET MAEIB_MISU_PAY = 9000 WHERE "
                                    "PANMAE_TOP_COUNT = ?"),
                     {first.key});
    PaperPurchaseInvoice ex = p;
    // With existingKey set the save writes over that row instead of adding one, and so returns the
    // same key.
    ex.existingKey = first.key;
    ex.title = InvoiceTitle::Exempt;
    ex.vat = 500;
    EXPECT_EQ(savePaperPurchaseInvoice(h.conn(), ex).key, first.key);
    const db::Row e = row(first.key, "TOPGITAN1, MISUPAY, SS_GUBUN_S");
    EXPECT_EQ(e[0].toDouble(), 0);
    EXPECT_EQ(e[1].toDouble(), 8500);
    EXPECT_EQ(e[2].toString(), QStringLiteral("(면세)계 산 서"));

    ElectronicPurchaseInvoice el;
    el.customerKey = 1;
    el.date = QDate(2024, 5, 4);
    el.item = QStringLiteral("부품");
    el.spec = QStringLiteral("10mm");
    el.quantity = 3;
    el.unitPrice = 333.5;
    el.supply = 1000;
    el.vat = 100;
    el.total = 1100;
    el.remark1 = QStringLiteral("메모1");
    // The zero-rated title overrides the VAT of 100 given above: TOPGITAN1 is expected to be 0, as
    // with the exempt paper invoice.
    el.title = InvoiceTitle::ZeroRated;
    const ReceivedSave s = saveElectronicPurchaseInvoice(h.conn(), el);
    const db::Row x = row(s.key, "JUNPU_GUBUN, SAEGUM_CODE_GUBUN, JUNPU_GUBUN_S, TOPGITAN1, HAISA, "
                                 "GITANAME1, TOP_SG_SURANG, TOP_SG_DANGA, TOP_SG_SERIALNUM, "
                                 "SG_P_EDI_1, SG_P_PRT_2, HAISA_SANGHO_NAME");
    EXPECT_EQ(x[0].toInt(), 19);
    EXPECT_EQ(x[1].toInt(), 19);
    EXPECT_EQ(x[2].toString(), QStringLiteral("매입전자"));
    EXPECT_EQ(x[3].toDouble(), 0);
    EXPECT_EQ(x[4].toInt(), 7);
    EXPECT_EQ(x[5].toString(), QStringLiteral("메모1"));
    EXPECT_EQ(x[6].toDouble(), 3);
    EXPECT_EQ(x[7].toDouble(), 333.5);
    // A received invoice entered by hand has no serial number and neither of the SG_P marks set;
    // the marks may be null or 0.
    EXPECT_TRUE(x[8].isNull());
    EXPECT_TRUE(x[9].isNull() || x[9].toInt() == 0);
    EXPECT_TRUE(x[10].isNull() || x[10].toInt() == 0);
    EXPECT_EQ(x[11].toString(), QStringLiteral("청구"));

    // Rows another PC deleted: nothing written.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT IN (?, ?)"),
                     {first.key, s.key});
    // Counted after the deletion and compared again after both saves. A save whose row has gone
    // must report SlipGone and must not fall back to inserting a new row, which would bring back
    // what the other PC deleted.
    const int rows = count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP"));
    EXPECT_EQ(savePaperPurchaseInvoice(h.conn(), ex).status, ReceivedSave::Status::SlipGone);
    // Until here el had no key and was a new invoice; the key turns the same struct into an edit
    // of the deleted row.
    el.existingKey = s.key;
    EXPECT_EQ(saveElectronicPurchaseInvoice(h.conn(), el).status, ReceivedSave::Status::SlipGone);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")), rows);
}

// Drives the widgets instead of the save functions, so it also covers how each form maps its boxes
// to the invoice and which message follows. No customer is passed in; the forms work on the one
// chosen in SetUp.
TEST_F(Received, TheFormsSaveThroughTheirButtons) {
    {
        TMaeIB_SaeGum_Form f;
        EXPECT_EQ(f.ui->RzBitBtn4->text(), QStringLiteral("저장 하기"));
        EXPECT_TRUE(f.ui->Edit2->isHidden());
        EXPECT_EQ(f.ui->RzGroupBox2->title(), QStringLiteral("공 급 자"));
        // The form has to fit a screen 1024 pixels wide.
        EXPECT_LE(f.sizeHint().width(), 1024);
        // Pictures are written only when the variable names a folder; an ordinary run skips this.
        if (const QString dir = qEnvironmentVariable("VIMBO_SCREENSHOT_DIR"); !dir.isEmpty()) {
            f.resize(f.sizeHint());
            f.grab().save(dir + QStringLiteral("/TMaeIB_SaeGum_Form.png"));
        }
        f.ui->DateEdit1->setDate(QDate(2024, 5, 3));
        f.ui->Edit1->setText(QStringLiteral("원자재"));
        // CurrencyEdit1 holds the supply, CurrencyEdit2 the VAT and RxCalcEdit1 the total, in both
        // forms.
        f.ui->CurrencyEdit1->setAmount(10000.0);
        f.ui->CurrencyEdit2->setAmount(1000.0);
        f.ui->RxCalcEdit1->setAmount(11000.0);
        f.ui->RzBitBtn4->click();
        EXPECT_EQ(rec.messages.last(), kSavedMessage);
        // A second form filled with the same values must be refused by the row the first one
        // saved. The refusal comes with its own caption, checked below.
        TMaeIB_SaeGum_Form again;
        again.ui->DateEdit1->setDate(QDate(2024, 5, 3));
        again.ui->Edit1->setText(QStringLiteral("원자재"));
        again.ui->CurrencyEdit1->setAmount(10000.0);
        again.ui->CurrencyEdit2->setAmount(1000.0);
        again.ui->RxCalcEdit1->setAmount(11000.0);
        again.ui->RzBitBtn4->click();
        EXPECT_EQ(rec.messages.last(), kPurchaseDuplicate);
        EXPECT_EQ(titles.last(), QStringLiteral("저장불가"));
    }
    TMaeIB_IN_SaeGum_JJ_Form e;
    EXPECT_EQ(e.windowTitle(), QStringLiteral("전자세금계산서 매입"));
    EXPECT_TRUE(e.ui->FlatEdit1->isReadOnly());
    EXPECT_LE(e.sizeHint().width(), 1024);
    if (const QString dir = qEnvironmentVariable("VIMBO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        e.resize(e.sizeHint());
        e.grab().save(dir + QStringLiteral("/TMaeIB_IN_SaeGum_JJ_Form.png"));
    }
    // Supply and total are equal, so no VAT is in the total yet. That is the state in which
    // choosing the tax title adds it: 1000 + 100 = 1100.
    e.ui->CurrencyEdit1->setAmount(1000.0);
    e.ui->RxCalcEdit1->setAmount(1000.0);
    e.RadioGroup12Click(0);  // 1.세금계산 on 1000 / 1000
    EXPECT_EQ(e.ui->RxCalcEdit1->value(), 1100);
    EXPECT_EQ(e.ui->CurrencyEdit2->value(), 100);
    // The repeated click must not add VAT on top of VAT. Supply and total now differ, so the
    // amounts stay, where a second 10 percent would give 1210.
    e.RadioGroup12Click(0);  // 1000 / 1100: only the title
    EXPECT_EQ(e.ui->RxCalcEdit1->value(), 1100);
    // Choosing the exempt title takes the VAT out again: the total falls back to the supply of
    // 1000, and the combo box and the radio group both move to index 1.
    e.RadioGroup12Click(1);  // 2.계산서
    EXPECT_EQ(e.ui->CurrencyEdit2->value(), 0);
    EXPECT_EQ(e.ui->RxCalcEdit1->value(), 1000);
    EXPECT_EQ(e.ui->cb->currentIndex(), 1);
    EXPECT_EQ(e.RadioGroup12->itemIndex(), 1);
    e.RzBitBtn9Click();
    EXPECT_EQ(e.RadioGroup12->itemIndex(), 0);
    e.ui->RzBitBtn10->click();
    EXPECT_EQ(rec.messages.last(), QStringLiteral("본 세금계산서 내용을 저장 했습니다.."));
    // The paper invoice saved above is of kind 17, so this counts the electronic form's row alone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 19")), 1);
}

TEST_F(Received, TheCustomerWindowOpensBothFormsNewAndOnTheirRows) {
    // The hub is opened by its name below, so its windows have to be registered first.
    customers::registerCustomerWindows();
    customers::registerHubWindows();
    auto* hub = qobject_cast<customers::TMain_GoGaek_Form*>(
        openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                   {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
    ASSERT_TRUE(hub);
    ASSERT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1));
    QStringList seen;
    // The JJ_YESNO setting decides which form the same button opens: 0 the paper one, 1 the
    // electronic one.
    for (const char* jj : {"0", "1"}) {
        settings::setSysUser(QStringLiteral("JJ_YESNO"), QString::fromLatin1(jj));
        // Set up before the click, because the click does not return while the modal window is
        // open. The callback has to close the window for the test to go on.
        test::WhenModal look([&](QWidget* m) {
            if (auto* p = qobject_cast<TMaeIB_SaeGum_Form*>(m))
                seen << p->ui->RzBitBtn4->text() + p->ui->DateEdit1->date().toString(Qt::ISODate);
            if (auto* e = qobject_cast<TMaeIB_IN_SaeGum_JJ_Form*>(m))
                seen << e->windowTitle() + e->ui->FlatEdit2->text();
            m->close();
        });
        hub->RzBitBtn80Click();
    }
    // One entry for each opened window, in order. The exact comparison also fails if a form of the
    // wrong type came up, since the callback would have added something else or nothing.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("저장 하기2024-05-20"),
                                 QStringLiteral("전자세금계산서 매입공급상사")}));
    // The dispatcher on a kind-19 exempt invoice: its title index 1.
    ElectronicPurchaseInvoice el;
    el.customerKey = 1;
    el.date = QDate(2024, 5, 4);
    el.item = QStringLiteral("면세품");
    el.supply = el.total = 5000;
    el.title = InvoiceTitle::Exempt;
    const int key = saveElectronicPurchaseInvoice(h.conn(), el).key;
    // The invoice was written straight to the database, so the hub's slip list has to be read
    // again before the row can be located in it.
    customers::hub::reloadSlipList(h.dm(), false);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
    // Starts at a value that is no title index, so the check below fails if the electronic form
    // never opened.
    int title = -1;
    QString caption;
    test::WhenModal edit([&](QWidget* m) {
        if (auto* e = qobject_cast<TMaeIB_IN_SaeGum_JJ_Form*>(m)) {
            title = e->ui->cb->currentIndex();
            caption = e->windowTitle();
            e->ui->Edit1->setText(QStringLiteral("면세품 수정"));
            e->ui->RzBitBtn10->click();
        }
        // Saving may already have closed the window, so it is closed here only if it is still
        // showing.
        if (m->isVisible()) m->close();
    });
    hub->RzBitBtn34Click();
    EXPECT_EQ(title, 1);
    EXPECT_EQ(caption, QStringLiteral("매입 전자세금계산서 수정"));
    EXPECT_EQ(row(key, "PANMAENAME")[0].toString(), QStringLiteral("면세품 수정"));
    // Still one row of kind 19: the edit changed the invoice in place and did not add a second.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 19")), 1);
    delete hub;
    // The global pointer would otherwise still point to the deleted hub when the next test looks
    // at it.
    customers::Main_GoGaek_Form = nullptr;
}

// ---- the service's export -----------------------------------------------------------------

const QStringList kTitles = {"사업자번호", "거래처명", "종사업장번호", "대표자", "업태", "업종",
                             "주소", "담당자연락처-공급받는자", "공급받는자이메일", "작성일자",
                             "품목", "공급가액", "세액", "일련번호", "과세구분", "영수/청구", "비고"};

// Builds one data row in the column order of kTitles. The serial number comes last among the
// parameters but goes before kind and claim in the row. The date is a QVariant because the export
// may hold it as text or as a number, and the remark has to stay the last cell, since a test below
// drops it from the end.
std::vector<QVariant> exportRow(const QString& number, const QString& name, const QVariant& date,
                                const QString& item, double supply, double vat,
                                const QString& kind, const QString& claim,
                                const QString& serial) {
    return {number, name, QString(), QStringLiteral("대표"), QStringLiteral("도소매"),
            QStringLiteral("잡화"), QStringLiteral("서울시"), QStringLiteral("02-1234"),
            QStringLiteral("b@example.com"), date, item, supply, vat, serial, kind, claim,
            QStringLiteral("비고란")};
}

// Five rows, one for each way an import can go: S0 has no business number and is skipped, S1 marks
// an existing sale slip, S2 adds an invoice for a known customer, S3 adds its buyer too, and S4
// finds a customer whose number is stored without hyphens.
TEST_F(Received, TheExportImportsMarksAddsAndNeverDoubles) {
    h.addCustomer(2, QStringLiteral("하이픈없음"), {{"SAUPNO", "2223334444"}});
    // A sale slip of customer 1 that the service's invoice matches.
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEDATE, PANMAENAME, TOPGITAN2, TOPGITAN1, PANMAEPAY, SAEGUM_PRINT) VALUES (50, 1, 5, "
        "'판 매', '2024-03-15', '사무용품', 10000, 1000, 11000, '0')"));
    // The one empty row becomes the header; data rows are added after it.
    test::SheetRows rows{{}};
    for (const QString& t : kTitles) rows[0].push_back(t);
    rows.push_back(exportRow(QString(), QStringLiteral("빈번호"), QStringLiteral("20240315"),
                             QStringLiteral("x"), 1, 0, QString(), QString(), QStringLiteral("S0")));
    // Agrees with slip 50 in customer, date, item, supply and VAT, so the slip is to be marked and
    // no invoice added. The number has no hyphens here, while customer 1 is stored as
    // 123-45-67890.
    rows.push_back(exportRow(QStringLiteral("1234567890"), QStringLiteral("공급상사"),
                             QStringLiteral("20240315"), QStringLiteral("사무용품"), 10000, 1000,
                             QStringLiteral("일반 세금계산서"), QStringLiteral("청구"),
                             QStringLiteral("S1")));
    // The date is a number cell and the claim is empty; the import is expected to read 2024-03-16
    // and to store "영수".
    rows.push_back(exportRow(QStringLiteral("1234567890"), QStringLiteral("공급상사"), 20240316.0,
                             QStringLiteral("다른품목"), 20000, 0, QStringLiteral("면세 세금계산서"),
                             QString(), QStringLiteral("S2")));
    // An unknown number, tax kind and claim word at once. The unknown kind must fall back to the
    // ordinary tax invoice and not stop the import.
    rows.push_back(exportRow(QStringLiteral("9998887777"), QStringLiteral("새거래처"),
                             QStringLiteral("20240317"), QStringLiteral("신규"), 5000, 500,
                             QStringLiteral("알수없음"), QStringLiteral("기타"),
                             QStringLiteral("S3")));
    rows.push_back(exportRow(QStringLiteral("2223334444"), QStringLiteral("하이픈없음"),
                             QStringLiteral("20240318"), QStringLiteral("번호형식"), 7000, 700,
                             QStringLiteral("영세률 세금계산서"), QStringLiteral("영수"),
                             QStringLiteral("S4")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    ASSERT_TRUE(test::writeXlsx(path, rows));

    // Each run uses a new form, as a user opening the window again would. The panel and the
    // progress bar count all 5 data rows, while imported() leaves out the one without a business
    // number and gives 4.
    auto run = [&] {
        TSaeGum_EDI_Form f;
        EXPECT_TRUE(f.loadWorkbook(path));
        EXPECT_EQ(f.RzPanel6->text(), QStringLiteral("5 건"));
        f.RzBitBtn1->click();
        EXPECT_EQ(f.ProgressBar1->value(), 5);
        EXPECT_EQ(f.imported(), 4);
        EXPECT_EQ(rec.messages.last(),
                  QStringLiteral("[ 엑셀전환완료 ] 엑셀자료를 정상적으로 자료에 등록됬습니다..."));
    };
    run();
    const db::Row marked = row(50, "JUNPU_GUBUN, SAEGUM_CODE_GUBUN, TOP_SG_SERIALNUM, GITANAME2, "
                                   "SAEGUM_PRINT, SS_GUBUN_S, HAISA_SANGHO_NAME");
    // The matched slip remains a sale of kind 5; only its invoice fields change. "EDI_1" sets a
    // marked slip apart from an added invoice, which carries "EDI".
    EXPECT_EQ(marked[0].toInt(), 5);
    EXPECT_EQ(marked[1].toInt(), 18);
    EXPECT_EQ(marked[2].toString(), QStringLiteral("S1"));
    EXPECT_EQ(marked[3].toString(), QStringLiteral("EDI_1"));
    EXPECT_EQ(marked[4].toString(), QStringLiteral("1"));
    EXPECT_EQ(marked[5].toString(), QStringLiteral("세 금 계 산 서"));
    EXPECT_EQ(marked[6].toString(), QStringLiteral("청구"));
    // Sorted by serial number, so rows 0, 1 and 2 are S2, S3 and S4. S1 is absent because its slip
    // kept kind 5.
    const db::QueryResult added = h.conn().select(QStringLiteral(
        "SELECT GOGAEKCOUNT, PANMAEDATE, SS_GUBUN_S, HAISA_SANGHO_NAME, GITANAME1, GITANAME2, "
        "TOP_SG_SURANG, TOP_SG_DANGA, PANMAEPAY, SAEGUM_PRINT_INT, PANMAE_TOP_COUNT, "
        "JUNPU_GUBUN_S FROM PANMAETOP WHERE JUNPU_GUBUN = 18 ORDER BY TOP_SG_SERIALNUM"));
    ASSERT_EQ(added.rows.size(), 3u);
    EXPECT_EQ(added.rows[0][1].toDate(), QDate(2024, 3, 16));  // a number cell
    EXPECT_EQ(added.rows[0][2].toString(), QStringLiteral("(면세)계 산 서"));
    EXPECT_EQ(added.rows[0][3].toString(), QStringLiteral("영수"));
    EXPECT_EQ(added.rows[0][4].toString(), QStringLiteral("비고란"));
    EXPECT_EQ(added.rows[0][5].toString(), QStringLiteral("EDI"));
    // The export has no quantity or price column, so the invoice is stored as one piece at the
    // supply amount, 1 x 20000.
    EXPECT_EQ(added.rows[0][6].toDouble(), 1);
    EXPECT_EQ(added.rows[0][7].toDouble(), 20000);
    // An added invoice carries its own key in SAEGUM_PRINT_INT.
    EXPECT_EQ(added.rows[0][9].toInt(), added.rows[0][10].toInt());
    EXPECT_EQ(added.rows[0][11].toString(), QStringLiteral("매출전자"));
    EXPECT_EQ(added.rows[1][2].toString(), QStringLiteral("세 금 계 산 서"));  // unknown kind
    EXPECT_EQ(added.rows[2][2].toString(), QStringLiteral("(영세)계 산 서"));
    // The new buyer with hyphens and the fixed values.
    const db::Row buyer =
        h.conn()
            .select(QStringLiteral("SELECT GOGAEKNAME, DATE_PRINT, JAMGO_1, DANGACHACK_NAME, "
                                   "MISU_PRINT, ADDR1, PC_ADDR1, NAME2, LOGIN_NAME FROM GOGAEK "
                                   "WHERE SAUPNO = '999-88-87777'"))
            .rows.at(0);
    // The buyer was looked up by 999-88-87777: the ten digits of the export are stored split
    // 3-2-5. The at(0) above throws if no such customer was added.
    EXPECT_EQ(buyer[0].toString(), QStringLiteral("새거래처"));
    EXPECT_EQ(buyer[1].toString(), QStringLiteral("True"));
    EXPECT_EQ(buyer[2].toString(), QStringLiteral("세별도"));
    EXPECT_EQ(buyer[3].toString(), QStringLiteral("매출 단가"));
    EXPECT_EQ(buyer[4].toString(), QStringLiteral("False"));
    EXPECT_EQ(buyer[5].toString(), QStringLiteral("서울시"));
    EXPECT_EQ(buyer[6].toString(), QStringLiteral("서울시"));
    EXPECT_EQ(buyer[8].toString(), QStringLiteral("관리자"));
    // A number stored without hyphens is the same customer, found by the index.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKNAME = '하이픈없음'")),
              1);
    EXPECT_EQ(added.rows[2][0].toInt(), 2);
    // The customer lookup is taken from the statements the import really prepared, so the plan
    // checked below is that of the SQL in use and not of a copy kept in the test.
    QString lookUp;
    for (const QString& sql : h.conn().preparedStatements())
        if (sql.contains(QStringLiteral("FROM GOGAEK WHERE (SAUPNO"))) lookUp = sql;
    ASSERT_FALSE(lookUp.isEmpty());
    // The plan is checked before and after the index statistics are computed, since the optimizer
    // may choose differently. NATURAL in a plan means reading the whole table, which would be
    // repeated for the rows of a large export.
    for (bool computed : {false, true}) {
        if (computed) schema::computeIndexStatistics(h.conn());
        const QString plan = h.conn().plan(lookUp);
        EXPECT_TRUE(plan.contains(QStringLiteral("IDX_GOGAEK_SAUPNO"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL"))) << plan.toStdString();
    }
    // Taken after the first run, so it includes the buyer that run added; the second run must find
    // that buyer and not add it again.
    const int customers = count(QStringLiteral("SELECT COUNT(*) FROM GOGAEK"));
    // The same workbook again: nothing added, the counter counts again.
    run();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 18")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GOGAEK")), customers);
}

// The same import from the older file format, read from a stored workbook: three data rows, of
// which two are imported, with a number date and a text date among them.
TEST_F(Received, AnXlsExportFromTheMenu) {
    // The menu item opens the window (registered) over a main window.
    TSaeGum_EDI_Form f;
    // The path is built from the source folder set at compile time, so the test does not depend on
    // the folder it is started in.
    ASSERT_TRUE(f.loadWorkbook(QStringLiteral(VIMBO_SOURCE_DIR "/tests/taxinvoice/data/ediexport.xls")));
    EXPECT_EQ(f.RzPanel6->text(), QStringLiteral("3 건"));
    f.RzBitBtn1->click();
    EXPECT_EQ(f.imported(), 2);
    EXPECT_EQ(f.Count_1->text(), QStringLiteral("2"));
    const db::QueryResult added = h.conn().select(QStringLiteral(
        "SELECT PANMAEDATE, TOPGITAN2, SS_GUBUN_S, HAISA_SANGHO_NAME FROM PANMAETOP WHERE "
        "JUNPU_GUBUN = 18 ORDER BY TOP_SG_SERIALNUM"));
    ASSERT_EQ(added.rows.size(), 2u);
    EXPECT_EQ(added.rows[0][0].toDate(), QDate(2024, 3, 15));  // a number cell
    EXPECT_EQ(added.rows[0][1].toDouble(), 10000);
    EXPECT_EQ(added.rows[0][3].toString(), QStringLiteral("청구"));
    EXPECT_EQ(added.rows[1][0].toDate(), QDate(2024, 3, 20));  // a text cell
    EXPECT_EQ(added.rows[1][2].toString(), QStringLiteral("(면세)계 산 서"));
    // This buyer was not among the fixture's customers, so its single row shows that the .xls
    // import adds buyers, with hyphens in the number, just as the .xlsx one does.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE SAUPNO = '555-66-67777'")), 1);
}

// Goes the whole way from the menu handler. EDI1Click returns only after the modal window has
// closed, so the callback that drives the window is set up first.
TEST_F(Received, FromTheMainMenu) {
    const std::unique_ptr<TMain_Form> main = test::signedInMainWindow();
    TMain_Form& mf = *main;
    bool closed = false;
    test::WhenModal drive([&](QWidget* m) {
        auto* f = qobject_cast<TSaeGum_EDI_Form*>(m);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("효성 스마일EDI 전자세금계산서 엑셀자료"));
        f->loadWorkbook(QStringLiteral(VIMBO_SOURCE_DIR "/tests/taxinvoice/data/ediexport.xls"));
        EXPECT_EQ(f->RzPanel6->text(), QStringLiteral("3 건"));
        f->RzBitBtn1->click();
        // The callback does not close the window itself: after a completed import the form is
        // expected to have closed on its own, and this records that.
        closed = !f->isVisible();
    });
    mf.EDI1Click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(rec.messages.last(),
              QStringLiteral("[ 엑셀전환완료 ] 엑셀자료를 정상적으로 자료에 등록됬습니다..."));
}

// Both cases have a good row A in sheet row 2 and a failing row B in sheet row 3, counting the
// header as row 1, hence the "3행" in the messages. The import stops at B, but what it did for A
// stays.
TEST_F(Received, BadCellsStopAtTheirRowAndKeepTheRowsBefore) {
    struct Case {
        const char* what;
        QVariant date;
        bool dropRemark;
        const char* message;
    } cases[] = {
        {"a date of another form", QStringLiteral("2024-3-1"), false,
         "[ 자료확인 ] 엑셀 3행 '작성일자': "},
        {"no 비고 column", QStringLiteral("20240301"), true, "[ 자료확인 ] 엑셀 3행 '비고': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The slip the case before matched to its invoice, cleared as its take-back would.
        test::executeAsInvoicePath(h.conn(), QStringLiteral("DELETE FROM PANMAETOP"));
        // In the second case the title is left out here and the matching cell in add below, so the
        // remaining cells still stand under their titles.
        test::SheetRows rows{{}};
        for (const QString& t : kTitles)
            if (!(c.dropRemark && t == QStringLiteral("비고"))) rows[0].push_back(t);
        auto add = [&](const QVariant& date, const QString& serial) {
            std::vector<QVariant> r =
                exportRow(QStringLiteral("1234567890"), QStringLiteral("공급상사"), date,
                          QStringLiteral("품목") + serial, 100, 10, QString(), QString(), serial);
            if (c.dropRemark) r.pop_back();
            rows.push_back(r);
        };
        // The first row matches a slip (no remark needed), the second is new.
        h.conn().execute(QStringLiteral(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, "
            "PANMAENAME, TOPGITAN2, TOPGITAN1) VALUES (60, 1, 5, '2024-03-01', '품목A', 100, 10)"));
        // Row A agrees with slip 60 and only marks it, which needs no remark. That is why it goes
        // through even when the column is missing, and the failure first shows at row B, which
        // would have to be added.
        add(QStringLiteral("20240301"), QStringLiteral("A"));
        add(c.date, QStringLiteral("B"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.xlsx"));
        ASSERT_TRUE(test::writeXlsx(path, rows));
        TSaeGum_EDI_Form f;
        ASSERT_TRUE(f.loadWorkbook(path));
        f.RzBitBtn1->click();
        // Only the start is compared: the box goes on after the sheet row and column name with the
        // details of the error.
        EXPECT_TRUE(rec.messages.last().startsWith(QString::fromUtf8(c.message)))
            << rec.messages.last().toStdString();
        // The serial on slip 60 shows that row A was kept, and the count of 0 below that the
        // failing row B left no invoice behind.
        EXPECT_EQ(row(60, "TOP_SG_SERIALNUM")[0].toString(), QStringLiteral("A"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 18")), 0);
    }
    // No sheet, a damaged file.
    TSaeGum_EDI_Form f;
    // The import button before any workbook was loaded: the user is told to load one first.
    f.RzBitBtn1->click();
    EXPECT_EQ(rec.messages.last(), QStringLiteral("[ 엑셀불러오기 ] 엑셀불러오기를 하십시요..."));
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.xls")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a workbook");
    // Closed before loading, so that the bytes are on disk when the form opens the file.
    bad.close();
    EXPECT_FALSE(f.loadWorkbook(bad.fileName()));
    EXPECT_EQ(titles.last(), QStringLiteral("자료에러"));
    // bt_Top without a customer writes nothing.
    h.ds("Go_Query1").close();
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP"));
    f.bt_Top->click();
    EXPECT_EQ(rec.messages.last(), kNoCustomerMessage);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")), before);
    // The rule behind the claim column of the import: "청구" is kept, and an empty cell counts as
    // "영수", as row S2 above showed.
    EXPECT_EQ(ediClaim(QStringLiteral("청구")), QStringLiteral("청구"));
    EXPECT_EQ(ediClaim(QString()), QStringLiteral("영수"));
}

}  // namespace
