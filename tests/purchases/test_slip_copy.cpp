// The slip copy dialog over the real entry editors on a real database: the
// offered slips per mode, the customer lookup, the copy of the ticked lines
// through each editor's own checks, stock and totals, and the sales editor's
// "이전전표" opening it.
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "core/mainform/waitforms.h"
#include "core/test_stock_rows.h"
#include "customers/windows/pickers.h"
#include "purchases/purchase_fixture.h"
#include "purchases/quotation_ui.h"
#include "purchases/slipcopy.h"
#include "purchases/interior_ui.h"
#include "purchases/windows/geuninform.h"
#include "purchases/windows/geuninform2.h"
#include "purchases/windows/geunpanform.h"
#include "sales/windows/panmaeinform.h"
#include "support/whenmodal.h"

using namespace vimbo;
using namespace vimbo::purchases;
using vimbo::test::MessageRecorder;
using vimbo::test::WhenModal;
namespace newslip = vimbo::customers::newslip;
using Mode = slipcopy::Mode;

namespace {

// Key of the slip each test edits and copies into. The sources use keys from 101 to 160, so a
// stored line under 200 can only have come from the copy.
constexpr int kTarget = 200;
// Name of customer 1. It is stored in the slips' TOP_GOGAEKNAME and typed into the dialog's
// search, which compares it exactly.
const QString kCustomer = QStringLiteral("가나상사");

// What it takes to open one kind of editor on a fitting header, and the title and word its copy
// dialog must then show. kind and kindText go into the header as JUNPU_GUBUN and JUNPU_GUBUN_S.
struct ModeCase {
    Mode mode;
    QString editor, title, word;
    int kind;
    QString kindText;
};

const ModeCase kSale{Mode::Sale, newslip::kSaleEditor, newslip::kSlipCopyTitle,
                     QStringLiteral("매출"), 5, QStringLiteral("판 매")};
const ModeCase kPurchase{Mode::Purchase, newslip::kPurchaseEditor, newslip::kPurchaseSlipCopyTitle,
                         QStringLiteral("매입"), 6, QStringLiteral("구 매")};
// Shares kind 9 and the word 견적 with kInterior; the two differ in the editor opened, the dialog
// title and the header's kind text, 견적서 against 견적2.
const ModeCase kQuotation{Mode::Quotation, newslip::kQuotationEditor,
                          newslip::kQuotationSlipCopyTitle, QStringLiteral("견적"), 9,
                          QStringLiteral("견적서")};
const ModeCase kInterior{Mode::Interior, newslip::kInteriorEditor, newslip::kInteriorSlipCopyTitle,
                         QStringLiteral("견적"), 9, QStringLiteral("견적2")};

// One line of a source slip. The amount is given apart from quantity and price, so a slip can hold
// an amount that is not their product.
struct Line {
    QString name;
    double quantity, price, amount;
    QString room = {}, curtain = {};  // S_COLOR, S_BOX_DANWI
};

// A copied line as read back from PANMAE. The defaulted comparison is exact on the doubles, which
// holds here because the expected quantities and amounts are whole numbers.
struct Stored {
    QString name;
    double quantity, amount;
    QString kind;
    bool operator==(const Stored&) const = default;
};

// Lets GoogleTest print a readable line when a comparison of Stored values fails; toStdString
// yields UTF-8, so the Korean names stay legible.
std::ostream& operator<<(std::ostream& os, const Stored& s) {
    return os << s.name.toStdString() << " " << s.quantity << " " << s.amount << " "
              << s.kind.toStdString();
}

// Fixture behind all the tests. SetUp stores the products and source slips, editor() opens an
// editor on slip kTarget, and dialog() opens the copy dialog for that editor. A test then makes a
// source slip current and presses the copy button, and targetLines(), targetVat() and stock() read
// the outcome from the database, so they see what was saved and not what a window shows.
class SlipCopy : public test::PurchaseDb {
  protected:
    // The base runs first because the inserts need its connection. Both products start at 10 in
    // the three stock columns, the figure from which the expected stocks below are reckoned.
    void SetUp() override {
        PurchaseDb::SetUp();
        for (auto [key, name] : {std::pair{80, "볼트"}, std::pair{81, "너트"}})
            stocktest::insertProduct(h.conn(), key,
                                     {{"JAEPUMNAME", QString::fromUtf8(name)},
                                      {"HEUNJAEGO", 10.0},
                                      {"SIL_HEUNJAEGO", 10.0},
                                      {"CHANGGO_01", 10.0},
                                      {"JAE_STOP", QStringLiteral("사용")}});
        // The negative line tests returns. The second line stores 1200 where 2 x 500 is 1000, so a
        // copied amount can be told from one worked out again.
        source(101, 5, QStringLiteral("판 매"), QDate(2024, 3, 5), QStringLiteral("판매A"),
               QStringLiteral("세포함"),
               {{QStringLiteral("볼트"), -3, 10000, -30000}, {QStringLiteral("너트"), 2, 500, 1200}});
        // Here the second line is the negative one, so the purchase editor has a return to book
        // too. The date, 2024-04-10, is the last day of the period searched in the first test.
        source(102, 6, QStringLiteral("구 매"), QDate(2024, 4, 10), QStringLiteral("구매B"),
               QStringLiteral("면세"),
               {{QStringLiteral("볼트"), 4, 800, 3200}, {QStringLiteral("너트"), -1, 300, -300}});
        // Zero-rated, a VAT mode that a quotation does not take over from its source; see the last
        // case of the copy test.
        source(103, 9, QStringLiteral("견적서"), QDate(2024, 5, 1), QStringLiteral("견적C"),
               QStringLiteral("영세"), {{QStringLiteral("너트"), 1, 700, 700}});
        // An order from the last day of the year before: it is listed while no customer name is
        // given, and drops out once the period from January 1 applies.
        source(104, 10, QStringLiteral("발주서"), QDate(2023, 12, 31), QStringLiteral("발주D"),
               QStringLiteral("세별도"), {{QStringLiteral("볼트"), 1, 900, 900}});
        // Never offered: a slip being written, kinds 1 and 3, another customer's.
        source(105, 5, QStringLiteral("판 매"), QDate(2024, 5, 2), QStringLiteral("전표작성중.."),
               QString(), {{QStringLiteral("볼트"), 1, 1, 1}});
        source(106, 1, QStringLiteral("수 입"), QDate(2024, 5, 3), QStringLiteral("수입"), QString(),
               {});
        source(107, 3, QStringLiteral("수 금"), QDate(2024, 5, 4), QStringLiteral("수금"), QString(),
               {});
        // Dated inside the period of the first test and of an offered kind, so that only its
        // customer can keep it off the list.
        source(108, 5, QStringLiteral("판 매"), QDate(2024, 3, 6), QStringLiteral("남의 판매"),
               QString(), {{QStringLiteral("볼트"), 1, 1, 1}}, 2, QStringLiteral("<<재고관리>>"));
    }
    // Clears the two settings changed by tests here, so that an amount choice or an offered
    // official letter does not carry over into the next test.
    void TearDown() override {
        settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QString());
        TDM1::ExeIni_Write(TGeun_IN_Form::kVariantSection, QStringLiteral("공문서"), QString());
        PurchaseDb::TearDown();
    }

    // Writes a slip straight into the tables, past the editors and their stock booking. Sources
    // therefore leave the stock at 10, whatever their quantities.
    void source(int key, int kind, const QString& kindText, const QDate& date, const QString& name,
                const QString& vat, const QList<Line>& lines, int customer = 1,
                const QString& customerName = kCustomer, const QVariantMap& more = {}) {
        QVariantMap cols{{"PANMAE_TOP_COUNT", key},
                         {"GOGAEKCOUNT", customer},
                         {"JUNPU_GUBUN", kind},
                         {"JUNPU_GUBUN_S", kindText},
                         {"PANMAEDATE", date},
                         {"PANMAENAME", name},
                         {"TOPGITAS3", vat},
                         {"TOP_GOGAEKNAME", customerName}};
        // Inserted after the defaults, and insert() replaces an existing key, so a caller can
        // override a standard column as well as add one.
        for (auto it = more.begin(); it != more.end(); ++it) cols.insert(it.key(), it.value());
        stocktest::insertRow(h.conn(), "PANMAETOP", cols);
        // Line keys are the slip key times ten plus the index: slip 101 gets 1010 and 1011. A slip
        // may hold ten lines at most, since an eleventh would get 1020, the first line key of slip
        // 102. H_COUNT 1 is the stored tick, so each line starts out ticked.
        for (int i = 0; i < lines.size(); ++i)
            stocktest::insertRow(h.conn(), "PANMAE",
                                 {{"PANMAE_COUNT", key * 10 + i},
                                  {"PANMAE_TOP_COUNT", key},
                                  {"PANMAE_NO", i + 1},
                                  {"H_COUNT", 1},
                                  {"S_JAEPUM_NAME", lines[i].name},
                                  {"S_GUGAEK", QStringLiteral(".")},
                                  {"S_DANWI", QStringLiteral("개")},
                                  {"S_BIGO", QStringLiteral("비고%1").arg(i + 1)},
                                  {"S_COLOR", lines[i].room},
                                  {"S_BOX_DANWI", lines[i].curtain},
                                  {"SURANG", lines[i].quantity},
                                  {"DANGA", lines[i].price},
                                  {"PANMAEPAY", lines[i].amount}});
    }

    // The mode's editor over a stored slip of the customer, as the customer
    // window leaves it.
    std::unique_ptr<sales::SlipEditorBase> editor(const ModeCase& m,
                                                  const QString& name = QStringLiteral("이번 전표")) {
        // The key is fixed, so a test that calls editor() more than once must delete this header
        // in between. The VAT mode starts as 세별도; a different one found afterwards was taken from
        // the source.
        stocktest::insertRow(h.conn(), "PANMAETOP",
                             {{"PANMAE_TOP_COUNT", kTarget},
                              {"GOGAEKCOUNT", 1},
                              {"JUNPU_GUBUN", m.kind},
                              {"JUNPU_GUBUN_S", m.kindText},
                              {"PANMAEDATE", QDate(2024, 5, 20)},
                              {"PANMAENAME", name},
                              {"TOPGITAS3", QStringLiteral("세별도")},
                              {"TOP_GOGAEKNAME", kCustomer}});
        // The customer is chosen first, then the header is loaded into PanTop_Query1 and the lines
        // are reloaded for it. The window opens last, over data sets that already stand on slip
        // kTarget.
        h.chooseCustomer(1);
        // The header by its key, also one still being written.
        h.dm().Open_Select(&h.ds("PanTop_Query1"), QStringLiteral("PanMaeTop"), QStringLiteral("*"),
                           QStringLiteral("PANMAE_TOP_COUNT = :K"), {}, {}, 0,
                           {{QStringLiteral("K"), kTarget}});
        EXPECT_EQ(h.ds("PanTop_Query1").rowCount(), 1);
        customers::hub::reloadLines(h.dm());
        auto* e = qobject_cast<sales::SlipEditorBase*>(openWindow(m.editor));
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros cannot be used in a function
        // that returns a value. After a failed cast the caller receives a null pointer. Otherwise
        // it owns the window.
        EXPECT_TRUE(e);
        return std::unique_ptr<sales::SlipEditorBase>(e);
    }

    // The dialog as the editor's "이전전표" opens it, loaded.
    std::unique_ptr<TGeun_Pan_Form> dialog(const ModeCase& m, QWidget* editor) {
        // The preset carries just the title and the word; the word tells the dialog which kinds of
        // slip to offer. No dates are given, so the dialog picks its own period.
        newslip::SlipCopyPreset p;
        p.title = m.title;
        p.kind = m.word;
        // The dialog is handed the editor, so tests declare the editor first: locals are destroyed
        // in reverse order and the dialog goes before the window it works on.
        auto* d = qobject_cast<TGeun_Pan_Form*>(
            openWindow(newslip::kSlipCopyDialog, editor, {}, p));
        EXPECT_TRUE(d);
        return std::unique_ptr<TGeun_Pan_Form>(d);
    }

    // Keys in the order of the dialog's data set, so comparing with a list checks the sorting
    // along with the selection.
    static QList<int> listed(TGeun_Pan_Form* d) {
        return test::HubDb::keys(*d->Geun_Top_Q, "PANMAE_TOP_COUNT");
    }

    // Reads in PANMAE_NO order, which makes the expected lists depend on the order in which the
    // lines were saved. The last column is the line's own kind, such as 매출 or 반입, by which a
    // return is recognised.
    QList<Stored> targetLines() {
        QList<Stored> out;
        for (const db::Row& r :
             h.conn()
                 .select(QStringLiteral("SELECT S_JAEPUM_NAME, SURANG, PANMAEPAY, SAEBU_GIBUN_NAME "
                                        "FROM PANMAE WHERE PANMAE_TOP_COUNT = ? ORDER BY PANMAE_NO"),
                         {kTarget})
                 .rows)
            out << Stored{r[0].toString(), r[1].toDouble(), r[2].toDouble(), r[3].toString()};
        return out;
    }

    // VAT mode in the stored header, which shows whether the copy changed the slip itself and not
    // just its lines.
    QString targetVat() {
        return h.conn()
            .scalar(QStringLiteral("SELECT TOPGITAS3 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                    {kTarget})
            .toString();
    }

    // Reads HEUNJAEGO alone; the other two stock columns are set up and reset here but not
    // compared.
    double stock(int product) {
        return stocktest::productNumber(h.conn(), product, QStringLiteral("HEUNJAEGO"));
    }

    // Ticks the line grid's mark of a row as the user clicks it.
    static void untick(TGeun_Pan_Form* d, int row) {
        QAbstractItemModel* m = d->GJ_SB_dbgd->model();
        ASSERT_TRUE(m->setData(m->index(row, 0), Qt::Unchecked, Qt::CheckStateRole));
    }
};

// ---- the offered slips ---------------------------------------------------------------------

TEST_F(SlipCopy, EachModeListsItsKindsOfTheCustomerOrOfTheNameInThePeriod) {
    // One mode with the keys expected from the same data under two searches.
    struct Case {
        ModeCase mode;
        QList<int> all;    // empty name: every date, the newest last
        QList<int> named;  // "가나상사" from 2024-03-05 to 2024-04-10
    };
    // Sale, quotation and both 견적 titles draw on sales, quotations and orders; purchase draws on
    // purchases and orders. By date 104 comes first (2023-12-31), then 101 (March 5), 103 (May 1)
    // and the target (May 20). The target appears because its own header is of an offered kind in
    // each mode.
    const Case cases[] = {
        {kSale, {104, 101, 103, kTarget}, {101}},
        {kPurchase, {104, 102, kTarget}, {102}},
        {kQuotation, {104, 101, 103, kTarget}, {101}},
        {kInterior, {104, 101, 103, kTarget}, {101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.title.toStdString());
        {
            // The inner block closes the dialog and the editor before their header is deleted
            // below.
            auto e = editor(c.mode);
            auto d = dialog(c.mode, e.get());
            EXPECT_EQ(d->windowTitle(), c.mode.title);
            EXPECT_EQ(d->l_INOUT->text(), c.mode.word);
            // No name has been typed yet: the list is that of the chosen customer, and the
            // year-old order 104 shows that no period limits it.
            EXPECT_EQ(listed(d.get()), c.all);
            // The newest slip is current, its lines under it.
            EXPECT_EQ(d->Geun_Top_Q->integer(QStringLiteral("PANMAE_TOP_COUNT")), kTarget);
            // With a name the period counts as well. Slip 101 lies on its first day and slip 102
            // on its last, so both ends must be included.
            d->Go_RzEdit1->setText(kCustomer);
            d->PanMae_DateEdit1->setDate(QDate(2024, 3, 5));
            d->PanMae_DateEdit2->setDate(QDate(2024, 4, 10));
            d->RzBitBtn89->click();
            EXPECT_EQ(listed(d.get()), c.named);
            // Slips 101 and 102 have two lines each; the line list must have moved along with the
            // narrowed slip list.
            EXPECT_EQ(d->Geun_SB_Q->rowCount(), 2);
            // The name must match the slip's copy exactly.
            d->Go_RzEdit1->setText(QStringLiteral("가나"));
            d->RzBitBtn2Click();
            EXPECT_TRUE(listed(d.get()).isEmpty());
            // With no slip left, the lines of the one shown before must be gone too, or they could
            // still be copied.
            EXPECT_EQ(d->Geun_SB_Q->rowCount(), 0);
        }
        // editor() inserts the same key for the next mode, which would collide with this header.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {kTarget});
    }
}

TEST_F(SlipCopy, ThePeriodButtonsAndAnEmptiedDateFollowTheWorkingDate) {
    auto e = editor(kSale);
    auto d = dialog(kSale, e.get());
    // Working date 2024-05-20: January 1 to it when created.
    EXPECT_EQ(d->PanMae_DateEdit1->date(), QDate(2024, 1, 1));
    EXPECT_EQ(d->PanMae_DateEdit2->date(), QDate(2024, 5, 20));
    // With the name left empty the dates would not limit the list, so the checks of the two
    // buttons need it filled.
    d->Go_RzEdit1->setText(kCustomer);
    // Takes the whole month before the working date, April 1 to 30, and searches at once; no
    // search button is pressed here.
    d->RzBitBtn95->click();  // 전월
    EXPECT_EQ(d->PanMae_DateEdit1->date(), QDate(2024, 4, 1));
    EXPECT_EQ(d->PanMae_DateEdit2->date(), QDate(2024, 4, 30));
    EXPECT_TRUE(listed(d.get()).isEmpty());  // April holds only a purchase
    // Runs from the first of the month to the working date, May 20, and not to the end of May.
    d->RzBitBtn96->click();  // 당월
    EXPECT_EQ(d->PanMae_DateEdit1->date(), QDate(2024, 5, 1));
    EXPECT_EQ(d->PanMae_DateEdit2->date(), QDate(2024, 5, 20));
    // Slips on May 1 and May 20 show that both limits are included. Slip 105 of May 2 lies between
    // them but is still being written.
    EXPECT_EQ(listed(d.get()), (QList<int>{103, kTarget}));
    // An edit set to its minimum date counts as emptied. Leaving it fills a date in again: the
    // first of the working month for the start and, further down, the working date for the end.
    d->PanMae_DateEdit1->setDate(d->PanMae_DateEdit1->minimumDate());
    d->PanMae_DateEdit1Exit();
    EXPECT_EQ(d->PanMae_DateEdit1->date(), QDate(2024, 5, 1));
    d->PanMae_DateEdit2->setDate(d->PanMae_DateEdit2->minimumDate());
    d->PanMae_DateEdit2Exit();
    EXPECT_EQ(d->PanMae_DateEdit2->date(), QDate(2024, 5, 20));
}

TEST_F(SlipCopy, TheCustomerSearchFillsTheNameOrPicksOrSaysThereIsNone) {
    MessageRecorder rec;
    // A second customer whose name begins with 가나, next to 가나상사, so that this text has two matches
    // and needs the picker.
    h.addCustomer(4, QStringLiteral("가나물산"));
    // GG_SHARE_N 0 keeps this customer from users who are not administrators, which the clerk's
    // search below relies on.
    h.addCustomer(5, QStringLiteral("다라상회"), {{"GG_SHARE_N", 0}});
    // Dated February 1 so that it falls inside the period the dialog starts with, January 1 to May
    // 20.
    source(120, 5, QStringLiteral("판 매"), QDate(2024, 2, 1), QStringLiteral("다라"), QString(),
           {{QStringLiteral("볼트"), 1, 1, 1}}, 5, QStringLiteral("다라상회"));
    auto e = editor(kSale);
    auto d = dialog(kSale, e.get());
    // Goes through the Return key, as a user would, so the edit's own key handling is tested along
    // with the search.
    auto enter = [&](const QString& text) {
        d->Go_RzEdit1->setText(text);
        test::press(d->Go_RzEdit1, Qt::Key_Return);
    };
    // One match: the name at once and the list narrowed to it.
    enter(QStringLiteral("다라"));
    EXPECT_EQ(d->Go_RzEdit1->text(), QStringLiteral("다라상회"));
    // The list follows the name found, even though the slip being edited belongs to customer 1.
    EXPECT_EQ(listed(d.get()), QList<int>{120});
    // A clerk does not find the administrator's customer.
    session().administrator = false;
    enter(QStringLiteral("다라"));
    // ASSERT, because the next check reads the first message and there must be one.
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.at(0),
              QStringLiteral("[ 자료없음 ] 입력하신 거래처명이 없습니다.. 다시한번 확인하시기 "
                             "바랍니다."));
    // A search without a match leaves the list as it was; it is not emptied.
    EXPECT_EQ(listed(d.get()), QList<int>{120});
    // The searches that follow run as administrator again, as the first one did.
    session().administrator = true;
    // Several: the picker; a cancel leaves the text, a choice takes the row.
    WhenModal cancel([](QWidget* m) {
        // The handler has to be in place before the key press, since the picker is modal and the
        // press does not return until it is closed. The ASSERT leaves the lambda only.
        auto* p = qobject_cast<customers::TGoGaek_Dong_2_Form*>(m);
        ASSERT_TRUE(p);
        p->RzBitBtn2Click();
    });
    enter(QStringLiteral("가나"));
    EXPECT_TRUE(cancel.fired);
    // The typed part of the name stays after a cancel, so the user can go on from it.
    EXPECT_EQ(d->Go_RzEdit1->text(), QStringLiteral("가나"));
    WhenModal choose([](QWidget* m) {
        auto* p = qobject_cast<customers::TGoGaek_Dong_2_Form*>(m);
        ASSERT_TRUE(p);
        // Both names that begin with 가나 are offered, sorted by name, so row 1 is 가나상사, customer 1.
        EXPECT_EQ(p->grid->model()->rowCount(), 2);
        p->grid->selectRow(1);  // by name: 가나물산, 가나상사
        p->RzBitBtn1Click();
    });
    enter(QStringLiteral("가나"));
    EXPECT_TRUE(choose.fired);
    EXPECT_EQ(d->Go_RzEdit1->text(), kCustomer);
    // Order 104 was listed while the name was empty; now the period from 2024-01-01 applies and
    // its date, 2023-12-31, falls outside.
    EXPECT_EQ(listed(d.get()), (QList<int>{101, 103, kTarget}));
}

// ---- the copy ----------------------------------------------------------------------------------

TEST_F(SlipCopy, TheTickedLinesGoThroughEachEditorsOwnSave) {
    // One copy with all its results. amountChoice is the value stored as P_PAN_HAP, and the
    // expected stocks start from 10 of each product.
    struct Case {
        const char* what;
        ModeCase mode;
        int source;
        QString amountChoice;
        QList<Stored> lines;
        QString vat;
        double bolts, nuts;  // stock afterwards
    };
    // Stock examples: selling -3 bolts gives 10 + 3 = 13 and selling 2 nuts 10 - 2 = 8; buying 4
    // bolts gives 14 and sending 1 nut back 9. Quotations leave 10 and 10. With choice 1 the sales
    // editor computes 2 x 500 = 1000, with choice 2 it keeps the stored 1200; the interior editor
    // keeps 1200 even with choice 1. The zero-rated source leaves the target at its own 세별도.
    const Case cases[] = {
        {"sale: a negative line comes back as a return",
         kSale, 101, QStringLiteral("2"),
         {{QStringLiteral("볼트"), -3, -30000, QStringLiteral("반입")},
          {QStringLiteral("너트"), 2, 1200, QStringLiteral("매출")}},
         QStringLiteral("세포함"), 13, 8},
        {"sale: P_PAN_HAP 1 types quantity times price",
         kSale, 101, QStringLiteral("1"),
         {{QStringLiteral("볼트"), -3, -30000, QStringLiteral("반입")},
          {QStringLiteral("너트"), 2, 1000, QStringLiteral("매출")}},
         QStringLiteral("세포함"), 13, 8},
        {"purchase: a negative line goes out as a return",
         kPurchase, 102, QStringLiteral("2"),
         {{QStringLiteral("볼트"), 4, 3200, QStringLiteral("매입")},
          {QStringLiteral("너트"), -1, -300, QStringLiteral("반출")}},
         QStringLiteral("면세"), 14, 9},
        {"quotation: the quantity as stored, no stock",
         kQuotation, 101, QStringLiteral("2"),
         {{QStringLiteral("볼트"), -3, 30000, QStringLiteral("견적")},
          {QStringLiteral("너트"), 2, 1200, QStringLiteral("견적")}},
         QStringLiteral("세포함"), 10, 10},
        {"interior: the amounts as stored, no stock",
         kInterior, 101, QStringLiteral("1"),
         {{QStringLiteral("볼트"), -3, -30000, QStringLiteral("견적")},
          {QStringLiteral("너트"), 2, 1200, QStringLiteral("견적")}},
         QStringLiteral("세포함"), 10, 10},
        {"quotation: a zero-rated source leaves the mode",
         kQuotation, 103, QStringLiteral("2"),
         {{QStringLiteral("너트"), 1, 700, QStringLiteral("견적")}},
         QStringLiteral("세별도"), 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A recorder for each case, so a message from one is not counted against the next.
        MessageRecorder rec;
        // Stored before the editor and the dialog open, so both work under this choice from the
        // start.
        settings::setLanCon1(QStringLiteral("P_PAN_HAP"), c.amountChoice);
        {
            auto e = editor(c.mode);
            auto d = dialog(c.mode, e.get());
            // The dialog starts on the newest slip, which is the target itself. Without this move
            // the copy would read from the slip it writes to.
            ASSERT_TRUE(d->Geun_Top_Q->locate(QStringLiteral("PANMAE_TOP_COUNT"), c.source));
            // No line needs ticking first, since the sources are stored with their marks set.
            d->RzBitBtn22->click();
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(targetLines(), c.lines);
            EXPECT_EQ(targetVat(), c.vat);
            EXPECT_EQ(stock(80), c.bolts);
            EXPECT_EQ(stock(81), c.nuts);
            // The row is left empty.
            EXPECT_TRUE(e->editorWidgets().RzEdit2->text().isEmpty());
            // A refusal or warning by the editor would show up here; its text is added to the
            // failure output.
            EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
        }
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {kTarget});
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {kTarget});
        // Deleting the copied rows by SQL does not undo the stock they booked, so it is put back
        // by hand. There is no WHERE: each product in the table goes to 10.
        h.conn().execute(QStringLiteral("UPDATE JAEPUM SET HEUNJAEGO = 10, SIL_HEUNJAEGO = 10, "
                                        "CHANGGO_01 = 10"));
    }
}

TEST_F(SlipCopy, UntickedLinesStayBehindTheMeterCountsEveryLineAndARefusalIsPassedOver) {
    MessageRecorder rec;
    QList<Line> five;
    for (int i = 1; i <= 5; ++i) five << Line{QStringLiteral("품목%1").arg(i), 1, 100, 100};
    five[2].name.clear();  // the sales editor refuses a line without a name
    five[0].name = QStringLiteral("볼트");
    five[4].name = QStringLiteral("너트");
    source(130, 5, QStringLiteral("판 매"), QDate(2024, 5, 10), QStringLiteral("다섯"),
           QStringLiteral("세별도"), five);
    auto e = editor(kSale);
    auto d = dialog(kSale, e.get());
    ASSERT_TRUE(d->Geun_Top_Q->locate(QStringLiteral("PANMAE_TOP_COUNT"), 130));
    // Rows count from 0, so these are the second and fourth lines.
    untick(d.get(), 1);
    untick(d.get(), 3);
    // Moving away and back brings the marks back as stored.
    ASSERT_TRUE(d->Geun_Top_Q->locate(QStringLiteral("PANMAE_TOP_COUNT"), 101));
    ASSERT_TRUE(d->Geun_Top_Q->locate(QStringLiteral("PANMAE_TOP_COUNT"), 130));
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(d->GJ_SB_dbgd->model()->index(r, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Set once more, because moving to slip 101 and back has discarded the first two changes.
    untick(d.get(), 1);
    untick(d.get(), 3);
    QList<int> meter;
    // The editor emits this signal for a ticked line while the copy is running, the moment at
    // which the progress window can be seen. The window is searched among the top-level widgets,
    // as the test holds no pointer to it.
    QObject::connect(e.get(), &sales::SlipEditorBase::appendSaveRequested, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<TMain_Temp_Bar_2_Form*>(w); m && m->isVisible())
                meter << m->RzMeter1->maximum();
    });
    d->RzBitBtn22Click();
    // Three entries for the three ticked lines, the refused one included, and each shows a maximum
    // of 5: the meter's range counts the unticked lines too.
    EXPECT_EQ(meter, (QList<int>{5, 5, 5}));
    // The last line arrives although the one before it in the copy was refused, so a refusal does
    // not end the run.
    EXPECT_EQ(targetLines(),
              (QList<Stored>{{QStringLiteral("볼트"), 1, 100, QStringLiteral("매출")},
                             {QStringLiteral("너트"), 1, 100, QStringLiteral("매출")}}));
    // One message, from the nameless line; the unticked lines raise none.
    ASSERT_EQ(rec.messages.size(), 1);
    // The marks never reach the database.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = 130 "
                                         "AND H_COUNT = 1"))
                  .toInt(),
              5);
}

TEST_F(SlipCopy, QuotationTermsAndAnOfficialLetterWithAndWithoutItsTitle) {
    // The four delivery and payment terms of a quotation header, passed as extra columns of the
    // source. They are expected in the target whether or not the letter is offered.
    const QVariantMap terms{{"NABPUM_YESNO", QStringLiteral("납기 7일")},
                            {"NABPUM_DATE", QStringLiteral("2024-06-01")},
                            {"GULJAE_IF", QStringLiteral("현금")},
                            {"NABPUM_JANGSO", QStringLiteral("본사")}};
    source(140, 9, QStringLiteral("공문서"), QDate(2024, 5, 11), QStringLiteral("공문"),
           QStringLiteral("세별도"), {{QStringLiteral("안내"), 1, 0, 0}}, 1, kCustomer, terms);
    // The same source is copied twice, and only the setting differs between the passes.
    for (bool offered : {false, true}) {
        SCOPED_TRACE(offered ? "official letter offered" : "standard titles");
        // Written before the editor opens, so that the new window finds the setting when it builds
        // its titles.
        TDM1::ExeIni_Write(TGeun_IN_Form::kVariantSection, QStringLiteral("공문서"),
                           offered ? QStringLiteral("1") : QString());
        {
            auto e = editor(kQuotation);
            // A second, non-owning pointer for reaching the quotation editor's own members; e
            // keeps the window alive.
            auto* q = qobject_cast<TGeun_IN_Form*>(e.get());
            auto d = dialog(kQuotation, e.get());
            ASSERT_TRUE(d->Geun_Top_Q->locate(QStringLiteral("PANMAE_TOP_COUNT"), 140));
            d->RzBitBtn22Click();
            const db::Row r =
                h.conn()
                    .select(QStringLiteral("SELECT NABPUM_YESNO, NABPUM_DATE, GULJAE_IF, "
                                           "NABPUM_JANGSO, JUNPU_GUBUN FROM PANMAETOP WHERE "
                                           "PANMAE_TOP_COUNT = ?"),
                            {kTarget})
                    .rows.at(0);
            EXPECT_EQ(r[0].toString(), QStringLiteral("납기 7일"));
            EXPECT_EQ(r[1].toString(), QStringLiteral("2024-06-01"));
            EXPECT_EQ(r[2].toString(), QStringLiteral("현금"));
            EXPECT_EQ(r[3].toString(), QStringLiteral("본사"));
            // Without the letter in the list the title stays.
            EXPECT_EQ(q->titleItem(), offered ? sales::kOfficialLetterItem : 0);
            // The header's kind follows the title: 20000 for the official letter, while the
            // ordinary quotation keeps 9.
            EXPECT_EQ(r[4].toInt(), offered ? 20000 : 9);
            // A line with price and amount 0 is copied as well; a letter's text lines are of that
            // sort.
            EXPECT_EQ(targetLines().size(), 1);
        }
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {kTarget});
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {kTarget});
    }
}

TEST_F(SlipCopy, AnInteriorSlipKeepsItsTitleOrTakesTheSourcesAndGetsRoomAndCurtainKind) {
    // 2.5 x 12345 is 30862.5, so a rounded quantity or amount would be noticed. The last two
    // values are the room and the curtain kind.
    source(160, 9, QStringLiteral("견적2"), QDate(2024, 5, 12), QStringLiteral("거실 커튼"),
           QStringLiteral("세별도"),
           {{QStringLiteral("암막커튼"), 2.5, 12345, 30862.5, QStringLiteral("거실"),
             QStringLiteral("암막")}});
    // The first title is the one a slip carries while still being written and gives way to the
    // source's; the second is a title of its own and must survive the copy.
    for (const QString& own : {QStringLiteral("전표작성중.."), QStringLiteral("안방 견적")}) {
        SCOPED_TRACE(own.toStdString());
        {
            auto e = editor(kInterior, own);
            auto d = dialog(kInterior, e.get());
            ASSERT_TRUE(d->Geun_Top_Q->locate(QStringLiteral("PANMAE_TOP_COUNT"), 160));
            d->RzBitBtn22Click();
        }
        // The join returns a row only if a line was saved, so the header's title and the line's
        // values are checked together.
        const db::Row r =
            h.conn()
                .select(QStringLiteral("SELECT T.PANMAENAME, L.SURANG, L.PANMAEPAY, L.S_COLOR, "
                                       "L.S_BOX_DANWI FROM PANMAETOP T JOIN PANMAE L ON "
                                       "L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT WHERE "
                                       "T.PANMAE_TOP_COUNT = ?"),
                        {kTarget})
                .rows.at(0);
        // 안방 견적 stays as it is, while 전표작성중.. becomes 거실 커튼, the name of slip 160.
        EXPECT_EQ(r[0].toString(),
                  own == QStringLiteral("안방 견적") ? own : QStringLiteral("거실 커튼"));
        EXPECT_EQ(r[1].toDouble(), 2.5);
        EXPECT_EQ(r[2].toDouble(), 30862.5);
        EXPECT_EQ(r[3].toString(), QStringLiteral("거실"));
        EXPECT_EQ(r[4].toString(), QStringLiteral("암막"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {kTarget});
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {kTarget});
    }
}

TEST_F(SlipCopy, TheInteriorEditorsOpenerListsEveryEarlierSlipUnderItsBanner) {
    auto e = editor(kInterior);
    auto* interior = qobject_cast<TGeun_IN_Form_2*>(e.get());
    ASSERT_TRUE(interior);
    // A click on a disabled button does nothing, so without this check a disabled opener would
    // show up only as a dialog that never came.
    ASSERT_TRUE(interior->ui->RzBitBtn6->isEnabled());
    bool seen = false;
    // Registered before the click below, which does not return while the modal dialog is open.
    WhenModal drive([&](QWidget* w) {
        auto* d = qobject_cast<TGeun_Pan_Form*>(w);
        ASSERT_TRUE(d);
        // Set after the cast has held, so it proves that the window was the slip copy dialog and
        // not just some modal one.
        seen = true;
        EXPECT_EQ(d->windowTitle(), newslip::kInteriorSlipCopyTitle);
        EXPECT_EQ(d->l_INOUT->text(), QStringLiteral("견적"));
        EXPECT_EQ(d->Label10->text(), QStringLiteral("전표내역을 인테리어 견적서로 자동입력함."));
        // This opener passes a period of its own, from 1900, in place of the January 1 seen when
        // the dialog is opened without dates.
        EXPECT_EQ(d->PanMae_DateEdit1->date(), QDate(1900, 1, 1));
        EXPECT_EQ(d->PanMae_DateEdit2->date(), QDate(2024, 5, 20));
        EXPECT_EQ(listed(d), (QList<int>{104, 101, 103, kTarget}));
        // The dialog's close button, not the editor's button of the same name that opened it. It
        // ends the modal run and so lets the click below return.
        d->RzBitBtn6->click();
    });
    interior->ui->RzBitBtn6->click();
    EXPECT_TRUE(seen);
    // Opening and closing the dialog alone must not write a line.
    EXPECT_TRUE(targetLines().isEmpty());
}

TEST_F(SlipCopy, NothingIsCopiedFromASlipWithoutLinesAndTheDialogCloses) {
    // Its VAT mode, 면세, differs from the target's 세별도, so a header copied without lines would be
    // noticed.
    source(150, 10, QStringLiteral("발주서"), QDate(2024, 5, 12), QStringLiteral("빈 발주"),
           QStringLiteral("면세"), {});
    auto e = editor(kSale);
    auto d = dialog(kSale, e.get());
    // Shown first, so that the check for a hidden dialog after the copy proves that it was closed.
    d->show();
    ASSERT_TRUE(d->Geun_Top_Q->locate(QStringLiteral("PANMAE_TOP_COUNT"), 150));
    d->RzBitBtn22->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(targetLines().isEmpty());
    // The target keeps its own VAT mode: without lines the header is not taken over either.
    EXPECT_EQ(targetVat(), QStringLiteral("세별도"));
}

// ---- the sales editor's button and the window ------------------------------------------------

TEST_F(SlipCopy, TheSalesEditorsButtonOpensTheDialogAndCopiesTwoLinesWithStock) {
    MessageRecorder rec;
    // Choice 2 keeps stored amounts, and is set before the editor opens.
    settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("2"));
    auto e = editor(kSale);
    auto* sale = qobject_cast<sales::TPanMae_IN_Form*>(e.get());
    ASSERT_TRUE(sale->ui->RzBitBtn7->isEnabled());
    // Filled inside the handler and checked after the click, so the checks do not touch a dialog
    // that has already closed.
    QString title, word;
    QSize size;
    WhenModal drive([&](QWidget* w) {
        auto* d = qobject_cast<TGeun_Pan_Form*>(w);
        ASSERT_TRUE(d);
        title = d->windowTitle();
        word = d->l_INOUT->text();
        size = d->size();
        ASSERT_TRUE(d->Geun_Top_Q->locate(QStringLiteral("PANMAE_TOP_COUNT"), 101));
        // A picture is saved only if the environment variable names a folder. It is taken before
        // the copy button, since that closes the dialog.
        if (const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS"); !shots.isEmpty())
            d->grab().save(QDir(shots).filePath(QStringLiteral("slip_copy_dialog.png")));
        // Copies and closes, which also ends the modal run started by the editor's button.
        d->RzBitBtn22->click();
    });
    sale->ui->RzBitBtn7->click();
    EXPECT_TRUE(drive.fired);
    EXPECT_EQ(title, newslip::kSlipCopyTitle);
    EXPECT_EQ(word, QStringLiteral("매출"));
    // The dialog must fit a screen of 1024 x 768.
    EXPECT_LE(size.width(), 1024);
    EXPECT_LE(size.height(), 768);
    EXPECT_EQ(targetLines().size(), 2);
    // The same result as for the dialog opened directly: 10 + 3 bolts returned, 10 - 2 nuts sold.
    EXPECT_EQ(stock(80), 13);
    EXPECT_EQ(stock(81), 8);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
}

TEST_F(SlipCopy, F12AndTheCloseButtonCloseWithoutCopying) {
    auto e = editor(kSale);
    // Pass 0 closes with F12, pass 1 with the button. Each opens a new dialog over the same
    // editor, which must therefore survive the closing of the first.
    for (int way = 0; way < 2; ++way) {
        auto d = dialog(kSale, e.get());
        d->show();
        if (way == 0)
            test::press(d.get(), Qt::Key_F12);
        else
            d->RzBitBtn6->click();
        EXPECT_FALSE(d->isVisible()) << way;
    }
    EXPECT_TRUE(targetLines().isEmpty());
}

}  // namespace
