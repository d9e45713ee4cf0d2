// The sales editor's remaining commands on a real database: moving lines,
// the insert-save, loading a line back into the input row, processing
// slips, the invoice release, the tax invoice and the slip copy through
// stand-ins, and the lines to Excel read back.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include "core/test_stock_rows.h"
#include "core/programfolder.h"
#include "core/ui/gridexcel.h"
#include "core/ui/kccxgrid.h"
#include "core/mainform/mainform.h"
#include "customers/standins.h"
#include "customers/test_hub_fixture.h"
#include "sale_fixture.h"
#include "sales/editorlines.h"
#include "sales/invoicepreset.h"
#include "sales/windows/panmaeinform.h"
#include "core/ui/radiogroup.h"

using namespace vimbo;
using namespace vimbo::sales;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
using vimbo::test::StandIn;
namespace newslip = vimbo::customers::newslip;

namespace {

constexpr int kSlip = 50;

// Gives the tests one stored slip with an editor open over it. The slip and line keys are fixed,
// so a test that opens a second editor first destroys the old one and deletes the rows of both
// tables.
class EditorCommands : public test::SalesDb {
  protected:
    void TearDown() override {
        for (const QString& f : {newslip::kPaperSlipInvoice, newslip::kElectronicSalesInvoice,
                                 newslip::kSlipCopyDialog})
            unregisterWindow(f);
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
        test::SalesDb::TearDown();
    }

    // A stored sale slip of customer 1 with lines numbered as given, keys
    // 501, 502, ...; the editor over it as the customer window leaves it.
    std::unique_ptr<TPanMae_IN_Form> editorOn(const QList<int>& numbers,
                                              const QString& kindText = QStringLiteral("판 매")) {
        // The kind text decides the numeric kind as well: "가 공" is stored with 15, any other text
        // with 5. The two columns have to agree for the slip to pass as a processing slip.
        stocktest::insertRow(h.conn(), "PANMAETOP",
                             {{"PANMAE_TOP_COUNT", kSlip},
                              {"GOGAEKCOUNT", 1},
                              {"JUNPU_GUBUN", kindText == QLatin1String("가 공") ? 15 : 5},
                              {"JUNPU_GUBUN_S", kindText},
                              {"PANMAEDATE", stocktest::day(2024, 5, 10)},
                              {"PANMAENAME", QStringLiteral("거래")},
                              {"TOPGITAS3", QStringLiteral("세별도")}});
        // The position in the list gives the key and the product name, the value gives PANMAE_NO.
        // With {1, 2, 5} the third line has key 503, name 상품3 and number 5. An empty list leaves a
        // header without lines.
        for (int i = 0; i < numbers.size(); ++i)
            stocktest::insertRow(h.conn(), "PANMAE",
                                 {{"PANMAE_COUNT", lineKey(i)},
                                  {"PANMAE_TOP_COUNT", kSlip},
                                  {"PANMAE_NO", numbers[i]},
                                  {"S_JAEPUM_NAME", QStringLiteral("상품%1").arg(i + 1)},
                                  {"SAEBU_GIBUN_NAME", QStringLiteral("매출")},
                                  {"SURANG", 1.0},
                                  {"DANGA", 100.0},
                                  {"PANMAEPAY", 100.0}});
        // The order matters: the customer brings in the slips, the locate makes this slip current,
        // the reload fetches its lines, and then the editor opens over what is current in the
        // shared datasets.
        h.chooseCustomer(1);
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), kSlip));
        customers::hub::reloadLines(h.dm());
        auto* w = qobject_cast<TPanMae_IN_Form*>(openWindow(newslip::kSaleEditor));
        EXPECT_TRUE(w);
        // The caller owns the window from here on. If the cast failed the pointer is null, and the
        // expectation above has already recorded it.
        return std::unique_ptr<TPanMae_IN_Form>(w);
    }
    static int lineKey(int i) { return 501 + i; }
    // This is the dataset the editor itself works on, so its current row is the line the editor's
    // commands act on. Locating a row here is how a test selects a line.
    db::Dataset& lines() { return h.ds("SaeBu_Query1"); }
    db::Dataset& top() { return h.ds("PanTop_Query1"); }
    // Line key -> number, as stored.
    QMap<int, int> numbers() {
        // Asks the database and not the editor's dataset, so a renumbering that stayed in memory
        // would not pass.
        QMap<int, int> out;
        for (const db::Row& r :
             h.conn()
                 .select(QStringLiteral("SELECT PANMAE_COUNT, PANMAE_NO FROM PANMAE WHERE "
                                        "PANMAE_TOP_COUNT = ?"),
                         {kSlip})
                 .rows)
            out.insert(r.at(0).toInt(), r.at(1).toInt());
        return out;
    }
};

TEST_F(EditorCommands, MovesChangeEachNumberByOneAndStayOnTheMovedLine) {
    struct Case {
        const char* what;
        QList<int> numbers;
        int current;  // index of the current line
        bool up;
        // Numbers by the line's original position, not in display order: {1, 3, 2} says that the
        // line that was second now has 3 and the one that was third has 2.
        QList<int> after;
    };
    // In the gap case the third line goes from 5 to 4 and the second from 2 to 3, which keeps the
    // gap's lines in a valid order without closing it to 1, 2, 3. The last case shows that being
    // first is decided by position: a number above 1 does not make room for a move up.
    const Case cases[] = {
        {"last of 1,2,3 up", {1, 2, 3}, 2, true, {1, 3, 2}},
        {"gaps keep the order", {1, 2, 5}, 2, true, {1, 3, 4}},
        {"first down", {1, 2, 3}, 0, false, {2, 1, 3}},
        {"first up changes nothing", {1, 2, 3}, 0, true, {1, 2, 3}},
        {"last down changes nothing", {1, 2, 3}, 2, false, {1, 2, 3}},
        {"a first line numbered 3 up changes nothing", {3, 4}, 0, true, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        MessageRecorder rec;
        auto e = editorOn(c.numbers);
        // The move acts on the current line, so it is chosen by key before the click.
        ASSERT_TRUE(lines().locate(QStringLiteral("PANMAE_COUNT"), lineKey(c.current)));
        (c.up ? e->ui->bt_Up : e->ui->bt_Down)->click();
        const QMap<int, int> n = numbers();
        for (int i = 0; i < c.after.size(); ++i) EXPECT_EQ(n.value(lineKey(i)), c.after[i]) << i;
        // The moved line must still be current, or a second click would move its neighbour back.
        EXPECT_EQ(lines().integer(QStringLiteral("PANMAE_COUNT")), lineKey(c.current));
        EXPECT_TRUE(rec.messages.isEmpty());
        // Moved lines are stamped as changed.
        const bool moved = c.after != c.numbers;
        // A move touches the line and the neighbour it passes, hence two stamps. A refused move
        // must write nothing at all, not even the same numbers again.
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE DATA_EDIT_GUBUN = '수정'"))
                      .toInt(),
                  moved ? 2 : 0);
    }
}

TEST_F(EditorCommands, MovesNeedTwoLines) {
    MessageRecorder rec;
    // With a single line both buttons answer with the same message, so the list holds it twice and
    // the number stays 1.
    auto e = editorOn({1});
    e->ui->bt_Down->click();
    e->ui->bt_Up->click();
    EXPECT_EQ(rec.messages, QStringList(2, QStringLiteral("세부전표 자료가 없습니다.")));
    EXPECT_EQ(numbers().value(lineKey(0)), 1);
}

TEST_F(EditorCommands, InsertTakesTheCurrentNumberAndAlwaysRestoresItsCaption) {
    MessageRecorder rec;
    auto e = editorOn({1, 2, 3});
    ASSERT_TRUE(lines().locate(QStringLiteral("PANMAE_COUNT"), lineKey(1)));
    QStringList seen;
    // The signal arrives in the middle of the click, which is the one moment the changed caption
    // can be seen. The list also counts: a single entry proves that the insert asked for exactly
    // one save.
    QObject::connect(e.get(), &TPanMae_IN_Form::appendSaveRequested,
            [&] { seen << e->ui->bt_Insert->text(); });
    e->ui->RzEdit2->setText(QStringLiteral("끼운상품"));
    e->ui->CurrencyEdit3->setText(QStringLiteral("2"));
    e->ui->CurrencyEdit2->setText(QStringLiteral("300"));
    e->ui->bt_Insert->click();
    EXPECT_EQ(seen, QStringList{TPanMae_IN_Form::kInserting});
    EXPECT_EQ(e->ui->bt_Insert->text(), TPanMae_IN_Form::kInsertCaption);
    EXPECT_EQ(lines().integer(QStringLiteral("PANMAE_NO")), 2);
    EXPECT_EQ(lines().text(QStringLiteral("S_JAEPUM_NAME")), QStringLiteral("끼운상품"));
    EXPECT_EQ(numbers().value(lineKey(1)), 3);
    EXPECT_EQ(lines().rowCount(), 4);

    // Refused (no product name): nothing written, the caption back.
    e->ui->RzEdit2->clear();
    // The refusal leaves the save early, and the caption has to come back on that path too.
    e->ui->bt_Insert->click();
    EXPECT_EQ(rec.messages.last(), QStringLiteral("품명을 입력하세요."));
    EXPECT_EQ(e->ui->bt_Insert->text(), TPanMae_IN_Form::kInsertCaption);
    EXPECT_EQ(numbers().size(), 4);
    // An ordinary append-save afterwards appends at the end.
    e->ui->RzEdit2->setText(QStringLiteral("끝상품"));
    e->ui->RzBitBtn1->click();
    // Four lines are numbered 1 to 4, so an append gives 5. Another number would mean that the
    // refused insert had left the editor in its insert mode.
    EXPECT_EQ(lines().integer(QStringLiteral("PANMAE_NO")), 5);
}

TEST_F(EditorCommands, DoubleClickLoadsTheLineByItsKind) {
    MessageRecorder rec;
    auto e = editorOn({1, 2, 3, 4});
    stocktest::insertProduct(h.conn(), 70,
                             {{"MAEIBDANGA", 420.0}, {"MAECHULDANGA", 600.0}, {"HEUNJAEGO", 55.0}});
    // What an earlier product choice left under the row.
    setNumber(e->ui->RzNumericEdit1, 500);
    setNumber(e->ui->RzNumericEdit3, 900);
    const char* kinds[] = {"매출", "반입", "가공", "가입"};
    // The second and fourth kinds get a SURANG of -3, the others 3, while MAECHUL_MAEIB_HAP_SURANG
    // is 3 for all four. The amount of 1500 is 3 at a price of 500.
    for (int i = 0; i < 4; ++i)
        h.conn().execute(QStringLiteral("UPDATE PANMAE SET SAEBU_GIBUN_NAME = ?, S_GUGAEK = '굵은', "
                                        "MAECHUL_MAEIB_HAP_SURANG = 3, MAECHUL_MAEIB_HAP = 1500, "
                                        "DANGA = 500, SURANG = ?, JAEPUMCOUNT = 70 WHERE PANMAE_COUNT = ?"),
                         {QString::fromUtf8(kinds[i]), i % 2 ? -3.0 : 3.0, lineKey(i)});
    // The updates went past the dataset, so it has to be read again before the double click can
    // load the new values.
    customers::hub::reloadLines(h.dm());
    // The choice box shows the processing kinds as their plain counterparts: 가공 loads as 매출 and 가입
    // as 반입.
    const QString expected[] = {QStringLiteral("매출"), QStringLiteral("반입"),
                                QStringLiteral("매출"), QStringLiteral("반입")};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kinds[i]);
        ASSERT_TRUE(lines().locate(QStringLiteral("PANMAE_COUNT"), lineKey(i)));
        e->SB_dbgdDblClick();
        EXPECT_EQ(e->ui->SaeBu_GuBun_RzComboBox1->currentText(), expected[i]);
        EXPECT_EQ(e->ui->RzEdit3->text(), QStringLiteral("굵은"));
        // The input row shows 3 without a sign, also for the two lines stored with -3, because the
        // kind already tells the direction.
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 3);
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 1500);
        EXPECT_EQ(numberOf(e->ui->RzNumericEdit2), 420);
        EXPECT_EQ(numberOf(e->ui->RzNumericEdit1), 55);
        EXPECT_EQ(numberOf(e->ui->RzNumericEdit3), 600);
    }
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_F(EditorCommands, AChangedProcessedOutLineKeepsItsStockDirection) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("1"));
    // 10 in stock, 3 processed out: 7 left.
    stocktest::insertProduct(h.conn(), 70, {{"JAEPUMNAME", QStringLiteral("원단")},
                                            {"HEUNJAEGO", 7.0},
                                            {"SIL_HEUNJAEGO", 7.0}});
    auto e = editorOn({1}, QStringLiteral("가 공"));
    // Turns the line into one processed out: kind 가공 with 15, and its 3 pieces in the outgoing
    // column. The stock of 7 set above already has them taken off.
    h.conn().execute(QStringLiteral("UPDATE PANMAE SET SAEBU_GIBUN_NAME = '가공', SAE_GUBUN = 15, "
                                    "S_JAEPUM_NAME = '원단', S_GUGAEK = '.', SURANG = 3, "
                                    "MAECHUL_GIBUN_SURANG = 3, MAECHUL_MAEIB_HAP_SURANG = 3, "
                                    "JAEPUMCOUNT = 70, JAE_JANGSO_NO = 1 WHERE PANMAE_COUNT = ?"),
                     {lineKey(0)});
    customers::hub::reloadLines(h.dm());
    // Loading puts 매출 into the choice box, although the stored line is 가공. The save below must
    // still book the line in the direction it had.
    e->SB_dbgdDblClick();
    e->ui->eBigo->setText(QStringLiteral("비고만 바꿈"));
    e->ui->RzBitBtn2->click();
    // Giving the old 3 back and taking the new 3 leaves 7. If the changed line were booked as
    // incoming, 7 + 3 + 3 would make 13.
    EXPECT_EQ(stocktest::productNumber(h.conn(), 70, QStringLiteral("HEUNJAEGO")), 7);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT S_BIGO FROM PANMAE WHERE PANMAE_COUNT = ?"),
                          {lineKey(0)})
                  .toString(),
              QStringLiteral("비고만 바꿈"));
}

TEST_F(EditorCommands, ReleaseUnlocksTheSlipAndKeepsTheInvoiceRecords) {
    MessageRecorder rec;
    auto e = editorOn({1});
    // Gives the slip the marks of an issued invoice. The filled serial number is what makes it an
    // electronic one for the release.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1', TOP_SG_SERIALNUM = "
                                    "'SN-1', SAEGUM_PRINT_INT = 900 WHERE PANMAE_TOP_COUNT = ?"),
                     {kSlip});
    top().refreshRow();
    // The lock is set by hand, because the slip was not yet invoiced when the editor opened. It
    // takes in the three controls and the visible panel that the release has to undo.
    for (QWidget* w : {static_cast<QWidget*>(e->ui->RzPanel11), static_cast<QWidget*>(e->ui->RzBitBtn4),
                       static_cast<QWidget*>(e->ui->RzComboBox1)})
        w->setEnabled(false);
    e->ui->pn_ILForm->show();

    // An electronic invoice is not cancelled here: refused before anything is
    // asked, and the editor stays locked.
    rec.answer = true;
    // Cleared so that the size check below counts the refusal alone.
    rec.messages.clear();
    e->ui->RzBitBtn13->click();
    EXPECT_TRUE(rec.questionTitles.isEmpty()) << rec.questionTitles.join('|').toStdString();
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.last().startsWith(QStringLiteral("[ 발행취소 불가 ]")))
        << rec.messages.last().toStdString();
    EXPECT_FALSE(e->ui->RzPanel11->isEnabled());
    EXPECT_FALSE(e->ui->pn_ILForm->isHidden());
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral(
                              "SELECT TOP_SG_SERIALNUM FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                          {kSlip})
                  .toString(),
              QStringLiteral("SN-1"));

    // A paper invoice of the slip is, once the question is answered yes.
    test::executeAsInvoicePath(h.conn(),
                               QStringLiteral("UPDATE PANMAETOP SET TOP_SG_SERIALNUM = NULL, "
                                              "SAEGUM_CODE_GUBUN = 16 WHERE PANMAE_TOP_COUNT = ?"),
                               {kSlip});
    // Without this the editor would still see the serial number and refuse again as for an
    // electronic invoice.
    top().refreshRow();
    rec.answer = false;
    e->ui->RzBitBtn13->click();
    // The refusal above asked nothing, so this is the first question, and answering no must leave
    // the editor locked.
    EXPECT_EQ(rec.questionTitles, QStringList{QStringLiteral("삭제확인")});
    EXPECT_FALSE(e->ui->RzPanel11->isEnabled());
    rec.answer = true;
    e->ui->RzBitBtn13->click();
    const db::Row r = h.conn()
                          .select(QStringLiteral("SELECT SAEGUM_PRINT, TOP_SG_SERIALNUM, "
                                                 "SAEGUM_PRINT_INT FROM PANMAETOP WHERE "
                                                 "PANMAE_TOP_COUNT = ?"),
                                  {kSlip})
                          .rows.at(0);
    // The print mark comes back as the text "False", not as null or "0". SAEGUM_PRINT_INT keeps
    // its 900, so the record of the invoice stays tied to the slip.
    EXPECT_EQ(r.at(0).toString(), QStringLiteral("False"));
    EXPECT_TRUE(r.at(1).toString().isEmpty());
    EXPECT_EQ(r.at(2).toInt(), 900);
    EXPECT_TRUE(e->ui->RzPanel11->isEnabled());
    EXPECT_TRUE(e->ui->RzBitBtn4->isEnabled());
    EXPECT_TRUE(e->ui->RzComboBox1->isEnabled());
    EXPECT_TRUE(e->ui->pn_ILForm->isHidden());
    // Editable again at once: a line saves.
    e->ui->RzEdit2->setText(QStringLiteral("추가"));
    e->ui->RzBitBtn1->click();
    // The editor started with one line, so two show that the save went through without reopening
    // the window.
    EXPECT_EQ(numbers().size(), 2);
}

// ---- tax invoice -----------------------------------------------------------------------

// An invoice window that shows the editor's preset as the real ones do.
// An invoice window that keeps the preset the editor hands it.
class InvoiceStandIn : public StandIn, public PresetTarget<sales::InvoicePreset> {
  public:
    using StandIn::StandIn;
    void takePreset(const sales::InvoicePreset& p) override { taken.push_back(p); }
    // Static, so the tests can read the presets without holding the window, even after it has
    // closed. It also lasts from test to test, so a test that reads it clears it first.
    inline static std::vector<sales::InvoicePreset> taken;
};

// What the preset holds for each kind of slip is the invoice preset's own
// table; here: the window of the installation's kind opens on the slip's
// preset, consolidated while the editor shows its consolidated panel.
TEST_F(EditorCommands, TaxInvoiceOpensItsWindowOnTheSlipsPreset) {
    // All four combinations of invoice kind and consolidated panel are run, since the two choices
    // are independent of each other.
    const struct {
        bool electronic, consolidated;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.electronic << c.consolidated);
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        settings::setSysUser(QStringLiteral("JJ_YESNO"), c.electronic ? "1" : "0");
        InvoiceStandIn::taken.clear();
        QList<StandIn*> opened;
        // Just the window of the expected kind is registered. If the editor asked for the other
        // one, `opened` would stay empty and the size check would fail.
        test::standIn<InvoiceStandIn>(
            c.electronic ? newslip::kElectronicSalesInvoice : newslip::kPaperSlipInvoice, nullptr,
            nullptr, &opened);
        MessageRecorder rec;
        auto e = editorOn({1});
        // A zero-rated slip with a VAT of 0 on an amount of 100, which the preset has to report as
        // vatKind 2.
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET TOPGITAS3 = '영세', TOPGITAN1 = 0, "
                                        "TOPGITAN2 = 100, PANMAEPAY = 100 WHERE PANMAE_TOP_COUNT = ?"),
                         {kSlip});
        // The update went straight to the database, and the editor builds the preset from its own
        // current row.
        top().refreshRow();
        if (c.consolidated) e->ui->pn_ILForm->show();
        ASSERT_TRUE(e->ui->RzBitBtn10->isEnabled());
        e->ui->RzBitBtn10->click();
        ASSERT_EQ(opened.size(), 1);
        ASSERT_EQ(InvoiceStandIn::taken.size(), 1u);
        const sales::InvoicePreset& p = InvoiceStandIn::taken[0];
        EXPECT_EQ(p.slipKey, kSlip);
        EXPECT_EQ(p.electronic, c.electronic);
        EXPECT_EQ(p.consolidated, c.consolidated);
        EXPECT_EQ(p.vatKind, 2);
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
        // Both names are cleared because the next case may register the other kind, and its editor
        // must not find this one's window.
        unregisterWindow(newslip::kPaperSlipInvoice);
        unregisterWindow(newslip::kElectronicSalesInvoice);
    }
}

TEST_F(EditorCommands, TaxInvoiceOffersTheVatSwitchFirst) {
    settings::setSysUser(QStringLiteral("JJ_YESNO"), "1");
    InvoiceStandIn::taken.clear();
    // Registered before the editor opens, because the editor enables its invoice button according
    // to the windows it finds.
    test::standIn<InvoiceStandIn>(newslip::kElectronicSalesInvoice, nullptr, nullptr);
    MessageRecorder rec;
    auto e = editorOn({1});
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET TOPGITAS3 = '면세', TOPGITAN1 = 0, "
                                    "TOPGITAN2 = 100, PANMAEPAY = 100 WHERE PANMAE_TOP_COUNT = ?"),
                     {kSlip});
    top().refreshRow();
    // Index 0 is the tax-free entry. The switch further down has to move the box to index 1
    // together with the stored text.
    e->ui->RzComboBox1->setItemIndex(0);
    // Only "1" asks; the question answered No leaves the slip tax-free.
    settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("2"));
    e->ui->RzBitBtn10->click();
    EXPECT_TRUE(rec.questionTitles.isEmpty());
    // With "2" the window opens at once on the tax-free slip, and vatKind 1 stands for 면세.
    ASSERT_EQ(InvoiceStandIn::taken.size(), 1u);
    EXPECT_EQ(InvoiceStandIn::taken[0].vatKind, 1);

    settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
    rec.answer = false;
    e->ui->RzBitBtn10->click();
    EXPECT_EQ(rec.questionTitles, QStringList{QStringLiteral("전표전환")});
    // Answering no refuses the conversion and not the invoice: the window opens a second time,
    // still tax-free.
    ASSERT_EQ(InvoiceStandIn::taken.size(), 2u);
    EXPECT_EQ(InvoiceStandIn::taken[1].vatKind, 1);
    EXPECT_EQ(top().text(QStringLiteral("TOPGITAS3")), QStringLiteral("면세"));

    // Yes: "세별도", the VAT computed, the window opens on the taxed slip, and
    // the close walks the receivable.
    rec.answer = true;
    e->ui->RzBitBtn10->click();
    EXPECT_EQ(rec.questionTitles.size(), 2);
    // Read from the database, so the switch must be stored by the time the window opens, not
    // merely shown in the editor.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT TOPGITAS3 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                          {kSlip})
                  .toString(),
              QStringLiteral("세별도"));
    EXPECT_EQ(e->ui->RzComboBox1->itemIndex(), 1);
    EXPECT_EQ(e->ui->lb_1->text(), TPanMae_IN_Form::kEdited);
    ASSERT_EQ(InvoiceStandIn::taken.size(), 3u);
    EXPECT_EQ(InvoiceStandIn::taken[2].vatKind, 0);
    // A tenth of the amount of 100 is added as VAT. The preset and the editor's row must both
    // carry the 10, so the row was updated before the preset was built.
    EXPECT_EQ(InvoiceStandIn::taken[2].vat, 10);
    EXPECT_EQ(top().number(QStringLiteral("TOPGITAN1")), 10);
    // The balance is walked on closing, so T28N1 is read after it: 100 plus 10 VAT gives 110.
    e->close();
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT T28N1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                          {kSlip})
                  .toDouble(),
              110);
}

TEST_F(EditorCommands, TaxInvoiceAndSlipCopyWaitForTheirWindows) {
    MessageRecorder rec;
    auto e = editorOn({1});
    // Nothing is registered for either window at this point, so both buttons are grey and their
    // tooltip says why.
    for (QPushButton* b : {e->ui->RzBitBtn10, e->ui->RzBitBtn7}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip(), TMain_Form::kNotAvailable);
    }
    // No lines: no window.
    test::standIn<InvoiceStandIn>(newslip::kPaperSlipInvoice, nullptr, nullptr);
    auto empty = [&] {
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
    };
    // The open editor keeps its grey button, so a new one is needed after the registration. The
    // old one goes first, before the rows it shows are deleted.
    e.reset();
    empty();
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
    e = editorOn({});
    // The button works now, and the missing lines are what stops the invoice. The message list
    // starts empty here, so it must hold this one text.
    e->ui->RzBitBtn10->click();
    EXPECT_EQ(rec.messages,
              QStringList{QStringLiteral("자료가 없는 상태에서는 세금계산서를 발행할수 없습니다.")});
}

// The copy dialog's stand-in keeps the preset it takes.
struct CopyStandIn : StandIn, PresetTarget<newslip::SlipCopyPreset> {
    using StandIn::StandIn;
    using StandIn::takePreset;
    // The using declaration above keeps StandIn's own takePreset overloads visible; this one would
    // otherwise hide them by name.
    void takePreset(const newslip::SlipCopyPreset& p) override { taken = p; }
    inline static newslip::SlipCopyPreset taken;
};

TEST_F(EditorCommands, SlipCopyFillsTheInputRowAndSavesTwoLines) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("1"));
    stocktest::insertProduct(h.conn(), 80, {{"JAEPUMNAME", QStringLiteral("볼트")},
                                            {"HEUNJAEGO", 10.0},
                                            {"SIL_HEUNJAEGO", 10.0}});
    // The preset is static and might hold values from an earlier run, so it is emptied before the
    // title and kind are checked.
    CopyStandIn::taken = {};
    // Plays the part of the dialog: while it is open it drives the editor's input row and its save
    // handler. It finds the editor through saleEditor(), because `e` is created further down.
    test::standIn<CopyStandIn>(newslip::kSlipCopyDialog, nullptr, [](StandIn&) {
        TPanMae_IN_Form* editor = saleEditor();
        for (double q : {2.0, 3.0}) {
            editor->RzBitBtn5Click();
            editor->ui->RzEdit2->setText(QStringLiteral("볼트"));
            editor->ui->RzEdit3->setText(QStringLiteral("."));
            editor->ui->CurrencyEdit3->setText(QString::number(q));
            editor->ui->CurrencyEdit2->setText(QStringLiteral("100"));
            editor->RzBitBtn1Click();
        }
    });
    auto e = editorOn({});
    ASSERT_TRUE(e->ui->RzBitBtn7->isEnabled());
    e->ui->RzBitBtn7->click();
    EXPECT_EQ(CopyStandIn::taken.title, newslip::kSlipCopyTitle);
    EXPECT_EQ(CopyStandIn::taken.kind, QStringLiteral("매출"));
    EXPECT_EQ(numbers().size(), 2);
    // The two lines take 2 and 3 from a stock of 10, which leaves 5. This shows that the copied
    // lines went through the ordinary save with its stock booking.
    EXPECT_EQ(stocktest::productNumber(h.conn(), 80, QStringLiteral("HEUNJAEGO")), 5);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
}

// ---- processing slips ----------------------------------------------------------------

TEST_F(EditorCommands, AProcessingSlipOpensWithoutInvoiceAndPayment) {
    MessageRecorder rec;
    // Counts how often the collection window opens. The count runs on across both slips and is not
    // reset between them.
    int payments = 0;
    test::standIn(newslip::kCollectionWindow, test::collectionControls,
                  [&](StandIn&) { ++payments; });
    h.addSlip(60, 1, 15, QStringLiteral("가 공"), QDate(2024, 5, 10));
    h.addSlip(61, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 11));
    // Slip 60 gets a line of the processing kind, slip 61 stays without lines.
    h.conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                                    "S_JAEPUM_NAME, SAEBU_GIBUN_NAME, SAE_GUBUN) VALUES (601, 60, 1, "
                                    "'원단', '가공', 15)"));
    auto* hub = openHub(1);
    for (int key : {60, 61}) {
        SCOPED_TRACE(key);
        hub->RzBitBtn22_1_JCHEClick();
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        hub->btSaeBeClick();
        const bool processing = key == 60;
        bool shown = false;
        // The editor opens modally, so the click below does not return until it closes. The driver
        // therefore has to be in place beforehand, and it works on the window from inside that
        // call.
        EachModal drive([&](QWidget* w) {
            auto* e = qobject_cast<TPanMae_IN_Form*>(w);
            ASSERT_TRUE(e);
            // Set after the check of the class: a failed ASSERT leaves just the lambda, and the
            // flag then tells the test that the expected editor never came.
            shown = true;
            EXPECT_EQ(e->ui->RzBitBtn9->text(), processing ? newslip::kProcessingPrintCaption
                                                           : QStringLiteral("인쇄 하기[F9]"));
            // One comparison serves both slips: the controls must be hidden for the processing
            // slip and must not be for the sale.
            for (const QString& n : newslip::kProcessingHidden)
                EXPECT_EQ(e->findChild<QWidget*>(n)->isHidden(), processing) << n.toStdString();
            // F5 must do nothing on the processing slip, where the payment controls are hidden,
            // and open the collection window on the sale.
            e->FormKeyDown(Qt::Key_F5, Qt::NoModifier);
            e->ui->RzBitBtn6->click();
        });
        hub->RzBitBtn34Click();
        EXPECT_TRUE(shown);
        // Slip 60 runs first, so the count is still 0 after it and 1 after slip 61. In the other
        // order the expected figures would not fit.
        EXPECT_EQ(payments, processing ? 0 : 1);
    }
    unregisterWindow(newslip::kCollectionWindow);
    delete hub;
}

// ---- Excel ---------------------------------------------------------------------------

TEST_F(EditorCommands, ExportTableCutsTextsAndKeepsNumbers) {
    auto e = editorOn({1, 2});
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET TEL1 = '02-123', HANDPHON = '010-9' WHERE "
                                    "GOGAEKCOUNT = 1"));
    // The editor's dataset is not reloaded after this, so the values checked below can come only
    // from a fresh read of the database.
    h.conn().execute(QStringLiteral("UPDATE PANMAE SET S_JAEPUMCODE = '12345678901234567890', "
                                    "S_DANWI = '박스박스', MAECHUL_MAEIB_HAP_SURANG = 2.5, "
                                    "MAECHUL_MAEIB_HAP = 250, S_JAEPUM_NAME = '똠양꿍' "
                                    "WHERE PANMAE_COUNT = ?"),
                     {lineKey(1)});
    const ExportTable t = slipExportTable(h.conn(), kSlip);
    ASSERT_EQ(t.columns.size(), 19u);
    EXPECT_EQ(t.labels.at(14), QStringLiteral("제품바코드"));
    ASSERT_EQ(t.rows.size(), 2u);
    const db::Row& r = t.rows[1];
    // The date leaves as text, while the quantity further down stays a number with its fraction.
    EXPECT_EQ(r.at(0).toString(), QStringLiteral("2024-05-10"));
    EXPECT_EQ(r.at(1).toString(), QStringLiteral("가나상사"));
    EXPECT_EQ(r.at(3).toString(), QStringLiteral("010-9"));
    EXPECT_EQ(r.at(6).toString(), QStringLiteral("똠양꿍"));
    EXPECT_EQ(r.at(8).toDouble(), 2.5);
    // A Korean syllable counts as two bytes here, so three of the four syllables fit into six.
    EXPECT_EQ(r.at(9).toString(), QStringLiteral("박스박"));  // 6 bytes
    // The code of 20 digits is cut after 15, and it stays text, so its digits are not turned into
    // a rounded number.
    EXPECT_EQ(r.at(14).toString(), QStringLiteral("123456789012345"));
}

// Exports go into a temporary folder, and the file that would be opened is noted in `opened`
// instead, so no spreadsheet program starts during the tests.
class EditorExcel : public EditorCommands {
  protected:
    void SetUp() override {
        // The base sets up the database and the services first; the folder and the hook are
        // replaced after it.
        EditorCommands::SetUp();
        ASSERT_TRUE(out.isValid());
        ui::setExcelFolder(out.path());
        mainFormServices().openFile = [this](const QString& p) {
            opened << p;
            return true;
        };
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed. The
        // folder setting is reset too, since the temporary one is deleted with it.
        mainFormServices().openFile = nullptr;
        ui::setExcelFolder(QString());
        EditorCommands::TearDown();
    }
    // n lines on the slip, written by the server in one block.
    void fillLines(int n) {
        // The old lines go first, so the slip has exactly n afterwards. The keys start at 100000,
        // clear of the 501 series: 65000 lines get 100000 to 164999 and the numbers 1 to 65000.
        // One block on the server saves as many separate statements.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = %1").arg(kSlip));
        h.conn().execute(QStringLiteral(
                             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                             "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                             "S_JAEPUM_NAME, MAECHUL_MAEIB_HAP_SURANG) VALUES (100000 + :I, %2, :I + 1, "
                             "'품목', 1); I = I + 1; END END")
                             .arg(n)
                             .arg(kSlip));
    }
    QTemporaryDir out;
    QStringList opened;
};

TEST_F(EditorExcel, FifteenTitledColumnsReadBack) {
    MessageRecorder rec;
    auto e = editorOn({1, 2});
    // Changes the first line behind the open editor, so the sheet can show these values only if
    // the export reads the database again.
    h.conn().execute(QStringLiteral("UPDATE PANMAE SET S_JAEPUMCODE = '12345678901234567890', "
                                    "MAECHUL_MAEIB_HAP_SURANG = 2.5, S_JAEPUM_NAME = '똠양꿍' "
                                    "WHERE PANMAE_COUNT = ?"),
                     {lineKey(0)});
    e->ui->bt_Excel->click();
    ASSERT_EQ(opened.size(), 1) << rec.messages.join('|').toStdString();
    QProcess p;
    // A separate program reads the workbook back as text, which tests the written file and not the
    // table it was made from.
    p.start(QStringLiteral(VIMBO_XLSXDUMP), {opened[0]});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString dump = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(dump.contains(QStringLiteral("제품바코드"))) << dump.toStdString();
    // The export table has 19 columns and the sheet takes 15 of them. This heading belongs to
    // those left out.
    EXPECT_FALSE(dump.contains(QStringLiteral("배송전화번호")));
    EXPECT_TRUE(dump.contains(QStringLiteral("123456789012345")));
    // Finding 15 digits but not 16 fixes the cut exactly; the first check alone would also pass
    // with the uncut code.
    EXPECT_FALSE(dump.contains(QStringLiteral("1234567890123456")));
    EXPECT_TRUE(dump.contains(QStringLiteral("똠양꿍")));
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_F(EditorExcel, EmptyAndTooManyLinesAreRefused) {
    MessageRecorder rec;
    auto e = editorOn({});
    e->ui->bt_Excel->click();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("[ 자료없음 ] 자료가 없습니다...")});
    // 65000 is the smallest number that is refused. Taking one line away below leaves 64999, which
    // goes through, so the two clicks fix the limit from both sides.
    fillLines(65000);
    e->ui->bt_Excel->click();
    ASSERT_EQ(rec.messages.size(), 2);
    EXPECT_TRUE(rec.messages[1].startsWith(QStringLiteral("[ 엑셀불가 ]")));
    EXPECT_TRUE(opened.isEmpty());
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT = 100000"));
    e->ui->bt_Excel->click();
    // Still the two earlier refusals: the accepted export adds no message and opens one file.
    EXPECT_EQ(rec.messages.size(), 2);
    EXPECT_EQ(opened.size(), 1);
}

// ---- the product panel variant --------------------------------------------------------

class ProductPanel : public EditorCommands {
  protected:
    void SetUp() override {
        EditorCommands::SetUp();
        // The variant is read from the ini file when an editor opens, so it has to be written
        // before editorOn. The hidden choice is emptied as well, because a test may have left it
        // stored.
        TDM1::ExeIni_Write(TPanMae_IN_Form::kVariantSection, QStringLiteral("상품정보패널"),
                           QStringLiteral("1"));
        TDM1::ExeIni_Write(TPanMae_IN_Form::kVariantSection, QStringLiteral("상품정보숨김"),
                           QString());
        mainFormServices().openFile = [this](const QString& p) {
            opened << p;
            return true;
        };
    }
    void TearDown() override {
        mainFormServices().openFile = nullptr;
        // The ini entry and the setting outlast the fixture, so both go back to the standard, or
        // later editors would open with the panel.
        TDM1::ExeIni_Write(TPanMae_IN_Form::kVariantSection, QStringLiteral("상품정보패널"),
                           QString());
        settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("1"));
        EditorCommands::TearDown();
    }
    void showProduct(int key) {
        // Fills the product dataset that the panel's commands read. A key that does not exist,
        // such as -1, leaves it open with no current row.
        db::Dataset* jae = &h.ds("Jae_Q1");
        h.dm().Open_Select(jae, QStringLiteral("JaePum"), QStringLiteral("*"),
                           QStringLiteral("JAEPUMCOUNT = :K"), QString(), QString(), 0,
                           {{QStringLiteral("K"), key}});
    }
    // A stock line of the product in a warehouse: purchases in, sales out.
    void stockLine(int key, const char* kind, double q, int warehouse, const QVariant& partNo = {}) {
        // The kind decides which column gets the quantity; the other is set to 0 and not null. Any
        // kind but 매입 counts as going out. The slip key is 0, so the line belongs to none of the
        // test's slips.
        const bool in = QString::fromUtf8(kind) == QStringLiteral("매입");
        stocktest::insertRow(h.conn(), "PANMAE",
                             {{"PANMAE_COUNT", key},
                              {"PANMAE_TOP_COUNT", 0},
                              {"S_JAEPUM_NAME", QStringLiteral("나사")},
                              {"S_GUGAEK", QStringLiteral(".")},
                              {"S_COLOR", partNo},
                              {"SAEBU_GIBUN_NAME", QString::fromUtf8(kind)},
                              {"JAE_JANGSO_NO", warehouse},
                              {"MAEIB_GIBUN_SURANG", in ? q : 0.0},
                              {"MAECHUL_GIBUN_SURANG", in ? 0.0 : q}});
    }
    QStringList opened;
};

TEST_F(ProductPanel, StandardLayoutHasNoPanelAndTheVariantRemembersItsChoice) {
    // Undoes what SetUp wrote, so the first editor opens in the standard layout.
    TDM1::ExeIni_Write(TPanMae_IN_Form::kVariantSection, QStringLiteral("상품정보패널"), QString());
    {
        auto e = editorOn({1});
        for (QWidget* w : {static_cast<QWidget*>(e->pn_JP), static_cast<QWidget*>(e->bt_E_1),
                           static_cast<QWidget*>(e->bt_E_2)})
            EXPECT_TRUE(w->isHidden());
        // isVisibleTo asks whether the button would show if the editor were shown, so it gives an
        // answer even while the window itself is not on screen.
        for (QPushButton* b : e->pictureButtons) EXPECT_FALSE(b->isVisibleTo(e.get()));
        EXPECT_EQ(e->width(), 1024);
    }
    TDM1::ExeIni_Write(TPanMae_IN_Form::kVariantSection, QStringLiteral("상품정보패널"),
                       QStringLiteral("1"));
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
    auto e = editorOn({1});
    // On a screen narrower than the panel needs (the test screen is) it starts
    // folded and the choice stored stays; unfolded by hand it shows.
    const bool roomy =
        QGuiApplication::primaryScreen()->availableGeometry().width() - 16 >= 1505;
    EXPECT_EQ(e->pn_JP->isHidden(), !roomy);
    EXPECT_EQ(e->width(), roomy ? 1505 : 1059);
    // Starting folded for lack of room is not a choice of the user, so nothing may be stored for
    // it.
    EXPECT_EQ(TDM1::ExeIni_Read(TPanMae_IN_Form::kVariantSection, QStringLiteral("상품정보숨김")),
              QString());
    e->bt_E_1->click();
    EXPECT_FALSE(e->pn_JP->isHidden());
    // This fold is done by hand and is stored, so the next editor below starts folded whatever the
    // screen offers.
    e->bt_E_2->click();
    EXPECT_TRUE(e->pn_JP->isHidden());
    EXPECT_EQ(e->width(), 1059);
    e.reset();
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
    e = editorOn({1});
    EXPECT_TRUE(e->pn_JP->isHidden());
    EXPECT_EQ(e->width(), 1059);
    e->bt_E_1->click();
    EXPECT_FALSE(e->pn_JP->isHidden());
    // Unfolding by hand takes the stored choice back to empty, the same value as before any choice
    // was made.
    EXPECT_EQ(TDM1::ExeIni_Read(TPanMae_IN_Form::kVariantSection, QStringLiteral("상품정보숨김")),
              QString());
}

TEST_F(ProductPanel, StockRecheck) {
    MessageRecorder rec;
    // Several warehouses: warehouse 1 is not simply the total.
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
    auto e = editorOn({1});
    auto stock = [&](const char* column) {
        return stocktest::productNumber(h.conn(), 90, QString::fromLatin1(column));
    };
    // Nothing without a product.
    showProduct(-1);
    e->RzBitBtn15->click();
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(rec.questionTitles.isEmpty());

    // Stock 10 with 3 in warehouse 2, lines giving 8: Yes stores 8 and 5.
    stocktest::insertProduct(h.conn(), 90, {{"JAEPUMNAME", QStringLiteral("나사")},
                                            {"HEUNJAEGO", 10.0},
                                            {"SIL_HEUNJAEGO", 7.0},
                                            {"CHANGGO_02", 3.0}});
    stockLine(1, "매입", 10, 1);
    stockLine(2, "매출", 2, 1);
    showProduct(90);
    e->RzBitBtn15->click();
    EXPECT_EQ(rec.questionTitles, QStringList{QStringLiteral("자료일치 여부")});
    // The lines give 10 - 2 = 8 against a stored 10, so the question comes. The stored 3 of
    // warehouse 2 is left alone, and warehouse 1 takes the rest, 8 - 3 = 5.
    EXPECT_EQ(stock("HEUNJAEGO"), 8);
    EXPECT_EQ(stock("SIL_HEUNJAEGO"), 5);
    EXPECT_EQ(stock("CHANGGO_02"), 3);

    // The total agrees, warehouse 1 is wrong: corrected without a question.
    h.conn().execute(QStringLiteral("UPDATE JAEPUM SET SIL_HEUNJAEGO = 1, CHANGGO_02 = 7"));
    rec.messages.clear();
    e->RzBitBtn15->click();
    // Still the one question from before: a wrong split is put right without asking.
    EXPECT_EQ(rec.questionTitles.size(), 1);
    EXPECT_EQ(rec.messages,
              QStringList{QStringLiteral("[현재고 자료] \r\r거래내역 자료와 현재고 수량과 일치합니다.")});
    EXPECT_EQ(stock("SIL_HEUNJAEGO"), 8);
    EXPECT_EQ(stock("CHANGGO_02"), 0);
    // The field on the panel must show the corrected stock as well, so the dataset is refreshed
    // and not just the table.
    EXPECT_EQ(e->ui->JP_DB_1->DataSource()->number(QStringLiteral("SIL_HEUNJAEGO")), 8);
}

TEST_F(ProductPanel, UnderThePartNumberIdentityLinesWithoutOneCount) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("3"));
    auto e = editorOn({1});
    // No part number on the product; its lines carry none (null or empty).
    stocktest::insertProduct(h.conn(), 90, {{"JAEPUMNAME", QStringLiteral("나사")},
                                            {"HEUNJAEGO", 5.0},
                                            {"SIL_HEUNJAEGO", 3.0},
                                            {"CHANGGO_03", 2.0}});
    // One line has a null part number, the other an empty text. SQL does not treat the two as
    // equal, so the match must accept both: 3 + 2 makes the stored 5. Losing either line would
    // give 2 or 3 and bring up the question.
    stockLine(1, "매입", 3, 1);
    stockLine(2, "매입", 2, 3, QStringLiteral(""));
    showProduct(90);
    e->RzBitBtn15->click();
    EXPECT_TRUE(rec.questionTitles.isEmpty());
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(stocktest::productNumber(h.conn(), 90, QStringLiteral("SIL_HEUNJAEGO")), 3);
    // The split matches too: 3 in warehouse 1 and 2 in warehouse 3, so the recheck leaves both as
    // they were.
    EXPECT_EQ(stocktest::productNumber(h.conn(), 90, QStringLiteral("CHANGGO_03")), 2);
}

TEST_F(ProductPanel, AttachmentsStayInsideTemp) {
    MessageRecorder rec;
    auto e = editorOn({1});
    // The first slot has a plain name, the second a name with parent folders in front, and the
    // third stays empty.
    stocktest::insertProduct(h.conn(), 91, {{"JP_IMAGE_S_01", QStringLiteral("a.txt")},
                                            {"JP_IMAGE_DB_01", QByteArray("첫째")},
                                            {"JP_IMAGE_S_02", QStringLiteral("../../x.txt")},
                                            {"JP_IMAGE_DB_02", QByteArray("둘째")}});
    showProduct(91);
    const QString temp = ProgramFolder::path() + QStringLiteral("Temp/");
    // A file left by an earlier run is removed, so the content read below must have been written
    // by this click.
    QFile::remove(temp + QStringLiteral("a.txt"));
    for (const char* b : {"bt_IMG_2_JP", "bt_IMG_2_JP_b", "bt_IMG_2_JP_c"})
        e->findChild<QPushButton*>(QString::fromLatin1(b))->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QFileInfo(opened[0]).absoluteFilePath(), QFileInfo(temp + "a.txt").absoluteFilePath());
    // The folders in the stored name are dropped and the last part alone is used, so the file
    // lands in Temp as x.txt and not two levels above it.
    EXPECT_EQ(QFileInfo(opened[1]).absoluteFilePath(), QFileInfo(temp + "x.txt").absoluteFilePath());
    QFile a(opened[0]);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("첫째"));
    // This comes from the third button, whose slot has no attachment; the other two report
    // nothing.
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("첨부파일이 없습니다...")});
    // No current row: nothing.
    showProduct(-1);
    // Without a current product the button stays silent, unlike an empty slot, so both counts keep
    // their values.
    e->findChild<QPushButton*>(QStringLiteral("bt_IMG_2_JP"))->click();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(rec.messages.size(), 1);
}

}  // namespace
