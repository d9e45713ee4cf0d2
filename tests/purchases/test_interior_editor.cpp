// The interior quotation editor as the customer window opens it
// ("인테리어견적"), driven through its real widgets on a real database: the
// title before the first line, lines with room and curtain kind, the amount
// that follows quantity and price, the price level, deletes and moves, the
// VAT mode before the title, F6 and the close; and the deposit dialog.
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include "core/dm1.h"
#include "core/preview/printform.h"
#include "products/windows/productdialogs.h"
#include "products/windows/productpickers.h"
#include "purchases/quotationprint.h"
#include "support/shippedtemplates.h"
#include "core/ui/radiogroup.h"
#include "customers/slipconflict.h"
#include "purchases/windows/geuninform2.h"
#include "purchases/windows/geuninhangform.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/sale_fixture.h"
#include "support/widgetdrive.h"
#include "purchases/interior_ui.h"

using namespace vimbo;
using namespace vimbo::purchases;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
namespace newslip = vimbo::customers::newslip;

namespace {

// Drives the editor while the customer window's click is still waiting for it to close: EachModal
// hands each window that opens to a callback, which types, presses keys and notes what the widgets
// show. After the click returns, the PANMAETOP header and its PANMAE lines are read back from the
// database. Values seen only on screen travel out through captured variables. Editor, customer
// window and tests share the data module's datasets, so the current row of PanTop_Query1 tells
// which slip is being written.
const QString kTitleMessage =
    QStringLiteral("[전표제목 입력요망] 전표제목을 먼저 입력하시기 바랍니다...");

void press(QWidget* w, int k) { test::key(w, Qt::Key(k)); }
using test::focusIn;
using test::focusOut;

// Typed as the user types: focus, text, leave.
void type(QLineEdit* e, const QString& text) {
    // The order matters: setText alone does not emit textEdited, so the signal is sent by hand,
    // and leaving the field is part of what a user's entry consists of.
    focusIn(e);
    e->setText(text);
    emit e->textEdited(text);
    focusOut(e);
}

// Everything is text as the user would type it. The room ends up in the line's S_COLOR and the
// curtain kind in S_BOX_DANWI, which is where the checks look for them.
struct Row {
    QString name, spec, quantity, price, room, kind;
};

// The row typed and saved with Enter in the remark.
void typeLine(TGeun_IN_Form_2* e, const Row& r) {
    // Name and spec are set without Enter, because Enter in the name starts a product search. The
    // two combo boxes get edit text, so a value outside their lists can be entered as well.
    e->ui->RzEdit2->setText(r.name);
    e->ui->RzEdit3->setText(r.spec);
    type(e->ui->CurrencyEdit3, r.quantity);
    type(e->ui->CurrencyEdit2, r.price);
    e->ui->eJaJaeNO->setEditText(r.room);
    e->ui->eBigo_Name->setEditText(r.kind);
    press(e->ui->eBigo, Qt::Key_Return);
}

// Adds the purchase windows and one product to the sales fixture. The helpers read the database
// directly, not the widgets or datasets, so they show what was really stored.
class InteriorEditor : public test::SalesDb {
  protected:
    void SetUp() override {
        test::SalesDb::SetUp();
        purchases::registerPurchaseWindows();
        // The figures return in the tests: stock 10 must not move, 15000 is the sale price shown
        // when a line is recalled, and 9999 is the price that the level "A_단가" starts from.
        h.conn().execute(QStringLiteral(
            "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, CHANGGO_01, "
            "MAECHULDANGA, PANMAEPAY1, JAE_STOP, JAEGUBUNK1_S) VALUES "
            "(9001, '암막커튼', '200x230', 10, 10, 15000, 9999, '사용', '커튼')"));
    }
    // Gives an invalid QVariant when the header no longer exists; the F6 test uses that to see
    // that an empty slip was deleted.
    QVariant headerValue(int key, const char* column) {
        return h.conn().scalar(
            QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                .arg(QLatin1String(column)),
            {key});
    }
    db::QueryResult lines(int key) {
        // The checks address these columns by position: 3 quantity, 5 amount, 6 room, 7 curtain
        // kind, 10 product key. A new column belongs at the end, or the numbers in the tests
        // shift.
        return h.conn().select(
            QStringLiteral("SELECT PANMAE_NO, S_JAEPUM_NAME, S_GUGAEK, SURANG, DANGA, PANMAEPAY, "
                           "S_COLOR, S_BOX_DANWI, SAE_GUBUN, SAEBU_GIBUN_NAME, JAEPUMCOUNT, "
                           "S_JAEPUMCODE, H_CODE FROM PANMAE WHERE PANMAE_TOP_COUNT = ? "
                           "ORDER BY PANMAE_NO"),
            {key});
    }
    // One interior slip of customer 1 from the customer window, driven by f;
    // the slip's key.
    int runSlip(const std::function<void(TGeun_IN_Form_2*)>& f) {
        auto* hub = openHub(1);
        int key = 0;
        EachModal drive([&](QWidget* w) {
            auto* e = qobject_cast<TGeun_IN_Form_2*>(w);
            if (!e) return;
            key = currentHeader();
            f(e);
            // Closes the editor with F12 unless f has already done so; left open, it would keep
            // the click from returning.
            if (e->isVisible()) press(e->ui->RzEdit2, Qt::Key_F12);
        });
        hub->bt_JaeJuClick();
        delete hub;
        return key;
    }
};

}  // namespace

// Opens the editor straight from the window registry, without the customer window, so nothing
// blocks and the test can look at it step by step. interiorEditor() must name this window while it
// lives and be null afterwards.
TEST_F(InteriorEditor, RegisteredPublishedAndLaidOutForTheScreen) {
    h.chooseCustomer(1);
    {
        std::unique_ptr<QWidget> w(openWindow(newslip::kInteriorEditor));
        auto* e = qobject_cast<TGeun_IN_Form_2*>(w.get());
        ASSERT_TRUE(e);
        EXPECT_EQ(purchases::interiorEditor(), e);
        EXPECT_EQ(e->windowTitle(), QStringLiteral("인테리어 견적작성"));
        EXPECT_FALSE(e->ui->RzComboBox2->isEnabled());
        EXPECT_EQ(e->ui->RzComboBox2->currentText(), QStringLiteral("제 목 :   견     적     서"));
        // The same room name stands at positions 4 and 11 of the thirteen. A search by text finds
        // the first of them, so the two can be told apart only by position.
        ASSERT_EQ(e->ui->eJaJaeNO->count(), 13);
        EXPECT_EQ(e->ui->eJaJaeNO->itemText(4), QStringLiteral("현관입구방"));
        EXPECT_EQ(e->ui->eJaJaeNO->itemText(11), QStringLiteral("현관입구방"));
        EXPECT_EQ(e->ui->eBigo_Name->count(), 5);
        EXPECT_FALSE(e->ui->CurrencyEdit4->isEnabled());
        // The copy dialog is registered: its opener is live.
        EXPECT_TRUE(e->ui->RzBitBtn6->isEnabled());
        // The VAT group is looked up by object name, so a renamed widget would fail here although
        // the form still looks right.
        EXPECT_TRUE(e->findChild<QWidget*>(newslip::kVatGroup));
        // No closing date here: every day is offered.
        settings::setClosingDate(QDate(2024, 5, 15));
        // Called again by hand because the closing date was set after the window had been opened.
        // An invalid earliest date means that no limit applies, and the calendar keeps its minimum
        // of 1900-01-01.
        e->FormShow();
        EXPECT_FALSE(e->earliestDate().isValid());
        EXPECT_EQ(e->ui->RzDBDateTimeEdit1->calendarWidget()->minimumDate(), QDate(1900, 1, 1));
        e->show();
        e->resize(1024, 740);
        QApplication::processEvents();
        // It fits a 1024 x 768 screen with its title bar.
        EXPECT_LE(e->minimumSizeHint().height(), 740);
        EXPECT_LE(e->minimumSizeHint().width(), 1024);
        // Pictures are written only when the environment names a folder; no check depends on them.
        if (const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS"); !shots.isEmpty())
            e->grab().save(QDir(shots).filePath(QStringLiteral("interior_editor_empty.png")));
        e->close();
    }
    EXPECT_EQ(purchases::interiorEditor(), nullptr);
}

// Each case gets its own slip and recorder. Its drive part runs inside the open editor, its check
// part after editor and customer window are gone, so the checks see what remains in the database
// once everything is closed.
TEST_F(InteriorEditor, TheEdgesOfWritingAnInteriorQuotation) {
    const double stockBefore =
        h.conn().scalar(QStringLiteral("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = 9001"))
            .toDouble();
    // Taken before the loop changes the customer's price level. At the end only the number of
    // entries is compared, since the text of customer 1 differs by then.
    const QStringList customerBefore =
        h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));
    const Row curtain{QStringLiteral("암막커튼"), QStringLiteral("200x230"), QStringLiteral("2"),
                      QStringLiteral("15000"), QStringLiteral("거실"), QStringLiteral("속지")};
    struct Case {
        const char* name;
        std::function<void(TGeun_IN_Form_2*)> drive;
        std::function<void(int key, const MessageRecorder&)> check;
    };
    // Declared outside the cases because the lambdas hold it by reference: drive fills it and
    // check reads it later. The loop clears it so no value carries over.
    QString shown;  // what a case reads from the window
    int during = 0;
    const std::vector<Case> cases = {
        {"a line before a title is refused; the title stays through the totals",
         [&](TGeun_IN_Form_2* e) {
             // Tried before the title is typed. The number of stored lines is noted at once, since
             // the same curtain is entered again below and the final count of 1 could not show
             // which attempt was stored.
             typeLine(e, curtain);
             shown = QString::number(lines(currentHeader()).rows.size());
             type(e->ui->RzDBEdit5, QStringLiteral("김씨댁 거실 커튼"));
             typeLine(e, curtain);
         },
         [&](int key, const MessageRecorder& rec) {
             EXPECT_TRUE(rec.messages.contains(kTitleMessage));
             EXPECT_EQ(shown, QStringLiteral("0"));
             const db::QueryResult r = lines(key);
             ASSERT_EQ(r.rows.size(), 1u);
             EXPECT_EQ(r.rows[0][0].toInt(), 1);
             EXPECT_EQ(r.rows[0][6].toString(), QStringLiteral("거실"));
             EXPECT_EQ(r.rows[0][7].toString(), QStringLiteral("속지"));
             EXPECT_EQ(r.rows[0][8].toInt(), 9);
             EXPECT_EQ(r.rows[0][9].toString(), QStringLiteral("견적"));
             EXPECT_EQ(r.rows[0][10].toInt(), 9001);
             EXPECT_EQ(r.rows[0][12].toString(), QStringLiteral("커튼"));
             EXPECT_EQ(headerValue(key, "PANMAENAME").toString(),
                       QStringLiteral("김씨댁 거실 커튼"));
             EXPECT_EQ(headerValue(key, "JUNPU_GUBUN_S").toString(), QStringLiteral("견적2"));
             // 2 x 15,000 = 30,000, and this customer's mode puts 10 % on top: 33,000.
             EXPECT_EQ(headerValue(key, "PANMAEPAY").toDouble(), 33000);  // "세별도"
         }},
        {"a size without a name is a line named \".\", no product",
         [&](TGeun_IN_Form_2* e) {
             type(e->ui->RzDBEdit5, QStringLiteral("안방"));
             // The size alone is enough for a line. The missing name is stored as ".", and because
             // no product was found the line gets the key -1 and the code "미등록제품".
             typeLine(e, {QString(), QStringLiteral("300x250"), QStringLiteral("1"),
                          QStringLiteral("5000"), QStringLiteral("주방옆거실방"),
                          QStringLiteral("직접입력")});
             // Neither name nor size: refused.
             typeLine(e, {QString(), QString(), QStringLiteral("1"), QStringLiteral("1"), {}, {}});
         },
         [&](int key, const MessageRecorder& rec) {
             EXPECT_TRUE(rec.messages.contains(QStringLiteral("품명을 입력하세요.")));
             const db::QueryResult r = lines(key);
             ASSERT_EQ(r.rows.size(), 1u);
             EXPECT_EQ(r.rows[0][1].toString(), QStringLiteral("."));
             EXPECT_EQ(r.rows[0][2].toString(), QStringLiteral("300x250"));
             EXPECT_EQ(r.rows[0][7].toString(), QStringLiteral("직접입력"));
             EXPECT_EQ(r.rows[0][10].toInt(), -1);
             EXPECT_EQ(r.rows[0][11].toString(), QStringLiteral("미등록제품"));
         }},
        {"2.5 x 12,345 shows and stores 30,862.5",
         [&](TGeun_IN_Form_2* e) {
             type(e->ui->RzDBEdit5, QStringLiteral("거실"));
             e->ui->RzEdit2->setText(QStringLiteral("속커튼"));
             type(e->ui->CurrencyEdit3, QStringLiteral("2.5"));
             type(e->ui->CurrencyEdit2, QStringLiteral("12345"));
             // Read before Enter, as the amount has to follow from leaving quantity and price, not
             // from saving: 2.5 x 12,345 = 30,862.5, with the half kept.
             shown = e->ui->CurrencyEdit4->text();
             press(e->ui->CurrencyEdit2, Qt::Key_Return);  // Enter in the price adds
         },
         [&](int key, const MessageRecorder&) {
             EXPECT_EQ(shown, QStringLiteral("30,862.5"));
             const db::QueryResult r = lines(key);
             ASSERT_EQ(r.rows.size(), 1u);
             EXPECT_EQ(r.rows[0][5].toDouble(), 30862.5);
         }},
        {"a name outside cp949 is refused naming the field; the row stays as typed",
         [&](TGeun_IN_Form_2* e) {
             type(e->ui->RzDBEdit5, QStringLiteral("거실"));
             // The emoji has no place in cp949, so the text cannot be stored. The refusal must
             // come before anything is written or cleared, which is why the row is read right
             // after the click.
             e->ui->RzEdit2->setText(QStringLiteral("커튼😀"));
             type(e->ui->CurrencyEdit3, QStringLiteral("2.5"));
             type(e->ui->CurrencyEdit2, QStringLiteral("12345"));
             e->ui->RzBitBtn1->click();
             shown = e->ui->RzEdit2->text() + '|' + e->ui->CurrencyEdit4->text();
         },
         [&](int key, const MessageRecorder& rec) {
             EXPECT_EQ(shown, QStringLiteral("커튼😀|30,862.5"));
             ASSERT_FALSE(rec.messages.isEmpty());
             EXPECT_TRUE(rec.messages.last().contains(QStringLiteral("품명")));
             EXPECT_TRUE(lines(key).rows.empty());
         }},
        {"\"A_단가\" less 10 % of 9,999 is 8,999",
         [&](TGeun_IN_Form_2* e) {
             // Part of the name is enough: "암막" fits one product, so the search takes it without a
             // choice. Customer 1 has level "A_단가" with 10 %: 9,999 less 999.9 is 8,999.1, shown
             // as 8,999. The quantity becomes 1, so the amount is the same.
             e->ui->RzEdit2->setText(QStringLiteral("암막"));
             press(e->ui->RzEdit2, Qt::Key_Return);
             shown = e->ui->CurrencyEdit2->text() + '|' + e->ui->CurrencyEdit3->text() + '|' +
                     e->ui->RzEdit2->text() + '|' + e->ui->CurrencyEdit4->text();
         },
         [&](int, const MessageRecorder&) {
             EXPECT_EQ(shown, QStringLiteral("8,999|1|암막커튼|8,999"));
         }},
        {"deleting line 2 of 4 renumbers 1, 2, 3",
         [&](TGeun_IN_Form_2* e) {
             type(e->ui->RzDBEdit5, QStringLiteral("넷"));
             for (const char* n : {"가", "나", "다", "라"})
                 typeLine(e, {QString::fromUtf8(n), {}, QStringLiteral("1"), QStringLiteral("10"),
                              {}, {}});
             // Rows count from 0, so this is the second line, "나". After the delete the others
             // close up to 1가, 2다, 3라, and the cursor is expected on the last line.
             h.ds("SaeBu_Query1").moveTo(1);
             e->RzBitBtn3Click();
             shown = h.ds("SaeBu_Query1").text(QStringLiteral("S_JAEPUM_NAME"));
         },
         [&](int key, const MessageRecorder&) {
             const db::QueryResult r = lines(key);
             ASSERT_EQ(r.rows.size(), 3u);
             QStringList got;
             for (const db::Row& row : r.rows)
                 got << row[0].toString() + row[1].toString();
             EXPECT_EQ(got, QStringList({"1가", "2다", "3라"}));
             EXPECT_EQ(shown, QStringLiteral("라"));  // the last line current
         }},
        {"moving the last line down changes nothing",
         [&](TGeun_IN_Form_2* e) {
             type(e->ui->RzDBEdit5, QStringLiteral("둘"));
             for (const char* n : {"가", "나"})
                 typeLine(e, {QString::fromUtf8(n), {}, QStringLiteral("1"), QStringLiteral("10"),
                              {}, {}});
             // The whole table is kept as text and compared after the editor has closed, so a
             // write made while closing would show up too.
             shown = h.dump(QStringLiteral("PANMAE"), QStringLiteral("PANMAE_COUNT")).join('\n');
             h.ds("SaeBu_Query1").last();
             e->ui->bt_Down->click();
         },
         [&](int, const MessageRecorder&) {
             EXPECT_EQ(h.dump(QStringLiteral("PANMAE"), QStringLiteral("PANMAE_COUNT")).join('\n'),
                       shown);
         }},
        {"\"영세\" chosen twice writes nothing the second time",
         [&](TGeun_IN_Form_2* e) {
             type(e->ui->RzDBEdit5, QStringLiteral("영세"));
             typeLine(e, curtain);
             // Button 3 is "영세". The first click changes the slip from the customer's mode and
             // writes; the header table is recorded only after that, so that the second click has
             // a fixed state to be compared with.
             e->ui->RzComboBox1->items()[3]->click();
             shown = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"))
                         .join('\n');
             e->ui->RzComboBox1->items()[3]->click();
             // The variable changes its meaning here: it held the dump and now takes the verdict,
             // because the dump is of no use to the check.
             shown = shown == h.dump(QStringLiteral("PANMAETOP"),
                                     QStringLiteral("PANMAE_TOP_COUNT"))
                                  .join('\n')
                         ? QStringLiteral("same")
                         : QStringLiteral("written");
         },
         [&](int key, const MessageRecorder&) {
             EXPECT_EQ(shown, QStringLiteral("same"));
             EXPECT_EQ(headerValue(key, "TOPGITAS3").toString(), QStringLiteral("영세"));
             // Zero rated, so 2 x 15,000 stays 30,000 with nothing added.
             EXPECT_EQ(headerValue(key, "PANMAEPAY").toDouble(), 30000);
         }},
        {"the VAT mode changed before the title keeps title and line on this slip",
         [&](TGeun_IN_Form_2* e) {
             // Button 2 is "세포함", chosen while the slip has neither title nor line. The header in
             // use is noted right after, because the change must not move the editor to another
             // slip.
             e->ui->RzComboBox1->items()[2]->click();
             during = currentHeader();
             type(e->ui->RzDBEdit5, QStringLiteral("세포함 견적"));
             typeLine(e, curtain);
         },
         [&](int key, const MessageRecorder&) {
             EXPECT_EQ(during, key);
             EXPECT_EQ(headerValue(key, "PANMAENAME").toString(), QStringLiteral("세포함 견적"));
             EXPECT_EQ(headerValue(key, "TOPGITAS3").toString(), QStringLiteral("세포함"));
             EXPECT_EQ(lines(key).rows.size(), 1u);
             // The tax is contained in the 30,000: 30,000 / 11 = 2,727.27, stored as 2,727.
             EXPECT_EQ(headerValue(key, "TOPGITAN1").toDouble(), 2727);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder rec;
        shown.clear();
        // Runs before each slip is opened, so the price level is in place when the customer window
        // loads the customer.
        h.conn().execute(QStringLiteral(
            "UPDATE GOGAEK SET DANGACHACK_NAME = 'A_단가', DAMDANGHAISA = 10 "
            "WHERE GOGAEKCOUNT = 1"));
        const int key = runSlip(c.drive);
        ASSERT_NE(key, 0);
        c.check(key, rec);
    }
    // No stock moved and no receivable: the customer row is as it was but for
    // the price level set here.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = 9001"))
                  .toDouble(),
              stockBefore);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                  .toDouble(),
              0);
    EXPECT_EQ(customerBefore.size(),
              h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT")).size());
}

// F6 behaves in two ways: without lines it refuses and the window stays, with a line it finishes
// the slip and opens the next. The callback therefore runs twice in one click, and the number of
// keys collected tells which window it has.
TEST_F(InteriorEditor, F6StartsTheNextSlipAndAnEmptyOneIsDeleted) {
    MessageRecorder rec;
    auto* hub = openHub(1);
    QList<int> keys;
    bool stayed = false;
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TGeun_IN_Form_2*>(w);
        if (!e) return;
        keys << currentHeader();
        if (keys.size() == 1) {
            // Nothing is typed yet, so this must only bring up the message. Visibility is noted
            // here because the window will be closed later anyway.
            press(e->ui->RzEdit2, Qt::Key_F6);
            stayed = e->isVisible();
            type(e->ui->RzDBEdit5, QStringLiteral("첫 견적"));
            typeLine(e, {QStringLiteral("커튼"), {}, QStringLiteral("1"), QStringLiteral("100"),
                         {}, {}});
            if (const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS"); !shots.isEmpty()) {
                e->resize(1024, 740);
                QApplication::processEvents();
                e->grab().save(QDir(shots).filePath(QStringLiteral("interior_editor.png")));
            }
            press(e->ui->RzEdit2, Qt::Key_F6);
        } else {
            // Typed nothing: closed without lines.
            e->close();
        }
    });
    hub->bt_JaeJuClick();
    // Has to stop the test when it fails, since both keys are read by index below.
    ASSERT_EQ(keys.size(), 2);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(rec.messages.contains(
        QStringLiteral("자료가 없는 상태에서는 새로운 전표를 작성할수 없습니다.")));
    EXPECT_EQ(headerValue(keys[0], "JUNPU_GUBUN_S").toString(), QStringLiteral("견적2"));
    // The second slip got a header when its window opened, and closing it without a line must take
    // that header away again.
    EXPECT_FALSE(headerValue(keys[1], "PANMAE_TOP_COUNT").isValid());
    // The customer window's list is left on the written slip.
    EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), keys[0]));
    delete hub;
}

// The dialog is opened twice on one slip: first with figures typed in, then untouched. The second
// closing stores as well, and it must put back the same figures and not a newly calculated
// balance.
TEST_F(InteriorEditor, TheDepositDialogStoresOnEveryClose) {
    // Tax free: the total is the lines' sum.
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET JAMGO_1 = '면세' WHERE GOGAEKCOUNT = 1"));
    MessageRecorder rec;
    struct Pass {
        const char* name;
        std::function<void(TGeun_IN_Hang_Form*)> drive;
    };
    // Both passes write to opened, so the check at the end sees the second one: the balance found
    // on reopening.
    QString balance, opened;
    const std::vector<Pass> passes = {
        {"typed and closed with F12",
         [&](TGeun_IN_Hang_Form* d) {
             opened = d->n_Hap->text();
             // The notice reads sentence by sentence, none broken inside.
             auto* notice = d->findChild<QLabel*>(QStringLiteral("RzLabel2"));
             EXPECT_EQ(notice->text().section(QLatin1Char('\n'), 0, 0),
                       QStringLiteral("[알림] 본 금액은 견적서에서 활용하는 내역 입니다."));
             // Every line of the notice must fit the width of its label, measured in the font it
             // is drawn with.
             for (const QString& line : notice->text().split(QLatin1Char('\n')))
                 EXPECT_LE(notice->fontMetrics().horizontalAdvance(line),
                           notice->contentsRect().width());
             if (const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS"); !shots.isEmpty())
                 d->grab().save(QDir(shots).filePath(QStringLiteral("interior_deposit.png")));
             type(d->CurrencyEdit1, QStringLiteral("300000"));
             type(d->CurrencyEdit_DC, QStringLiteral("20000"));
             d->DateEdit1->setText(QStringLiteral("2024-06-01"));
             // 1,200,000 less the deposit of 300,000 and the discount of 20,000 leaves 880,000.
             balance = d->n_Hap->text();
             press(d->CurrencyEdit1, Qt::Key_F12);
         }},
        {"opened and shut by the close box",
         [&](TGeun_IN_Hang_Form* d) {
             opened = d->n_Hap->text();
             d->close();
         }},
    };
    int key = 0;
    QStringList nothingOpened;
    std::size_t pass = 0;
    auto* hub = openHub(1);
    // The dialog opens while the editor's own callback is still running, so this function is
    // entered a second time from within itself. The window's class decides the branch, and pass
    // selects what to do in the dialog.
    EachModal drive([&](QWidget* w) {
        if (auto* d = qobject_cast<TGeun_IN_Hang_Form*>(w)) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("인테리어 견적계약금"));
            passes[pass].drive(d);
            return;
        }
        auto* e = qobject_cast<TGeun_IN_Form_2*>(w);
        if (!e) return;
        key = currentHeader();
        // Without lines nothing opens.
        e->RzBitBtn12Click();
        nothingOpened << h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
        type(e->ui->RzDBEdit5, QStringLiteral("계약"));
        typeLine(e, {QStringLiteral("커튼"), {}, QStringLiteral("1"), QStringLiteral("1200000"),
                     {}, {}});
        e->RzBitBtn12Click();
        EXPECT_EQ(e->ui->RzDBLabel7->text(), QStringLiteral("880,000"));
        // The total changes; the untouched dialog keeps the stored balance.
        typeLine(e, {QStringLiteral("레일"), {}, QStringLiteral("1"), QStringLiteral("50000"),
                     {}, {}});
        // Must be set before the click, which does not return until the dialog has been driven and
        // closed.
        pass = 1;
        e->RzBitBtn12Click();
        e->close();
    });
    hub->bt_JaeJuClick();
    delete hub;
    ASSERT_NE(key, 0);
    EXPECT_EQ(balance, QStringLiteral("880,000"));
    EXPECT_EQ(opened, QStringLiteral("880,000"));
    EXPECT_EQ(headerValue(key, "NMONEY").toDouble(), 300000);
    EXPECT_EQ(headerValue(key, "DCPAY").toDouble(), 20000);
    EXPECT_EQ(headerValue(key, "IBGUM_PAY1").toDouble(), 880000);
    EXPECT_EQ(headerValue(key, "NABPUM_DATE").toString(), QStringLiteral("2024-06-01"));
    // 1,200,000 + 50,000. Deposit and discount are notes on the quotation and do not lower its
    // total; a recalculated balance would have been 930,000, yet 880,000 stays stored.
    EXPECT_EQ(headerValue(key, "PANMAEPAY").toDouble(), 1250000);
    EXPECT_EQ(headerValue(key, "DATA_EDIT_GUBUN").toString(), QStringLiteral("수정"));
    // Nothing was booked: no collection slip, no receivable.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = 1 "
                                         "AND JUNPU_GUBUN <> 9"))
                  .toInt(),
              0);
}

// The slip disappears between opening the dialog and storing. The list in memory still shows it,
// so only the write itself can notice, and it has to say so without creating the header again.
TEST_F(InteriorEditor, ADepositOnASlipAnotherPcDeletedIsRefused) {
    h.addSlip(710, 1, 9, QStringLiteral("견적2"), QDate(2024, 5, 10));
    auto* hub = openHub(1);
    hub->RzBitBtn22_1_JCHEClick();
    // The dialog is built without a slip key, so the slip must be the current row of this dataset
    // beforehand.
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 710));
    MessageRecorder rec;
    {
        TGeun_IN_Hang_Form d;
        // Shown without a modal loop, so the test goes on and can delete the row under the open
        // dialog.
        d.show();
        type(d.CurrencyEdit1, QStringLiteral("1000"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 710"));
        d.RzBitBtn1Click();
        // Bad input stays out: "nan" is no amount.
        QString typed = QStringLiteral("nan");
        int at = 0;
        // Invalid, in contrast to Intermediate, means that the field does not accept the text even
        // while typing. The validator takes text and position by reference, hence the two
        // variables.
        EXPECT_EQ(d.CurrencyEdit_DC->validator()->validate(typed, at), QValidator::Invalid);
    }
    EXPECT_TRUE(rec.messages.contains(customers::hub::kSlipGoneMessage));
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt(), 0);
    delete hub;
}

// Goes through the commands in one sitting, from an empty slip to one stored line. The callback
// only collects texts and counts; messages are compared after the window has closed, and their
// exact number matters.
TEST_F(InteriorEditor, RowCommandsKeysAndRefusals) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_JUL_MOVE2"), QStringLiteral("2"));
    QStringList seen;
    const int key = runSlip([&](TGeun_IN_Form_2* e) {
        // Without lines: the print, Excel and moves refuse with their messages.
        press(e->ui->RzEdit2, Qt::Key_F9);
        e->bt_ExcelClick();
        e->ui->bt_Up->click();
        // Switched off for this one click and back on directly after, because the session is
        // shared by the whole process.
        session().administrator = false;
        e->ui->RzBitBtn16->click();
        session().administrator = true;
        // A search that finds nothing asks; No leaves the row as typed.
        rec.answer = false;
        // The recorder answers No to the question "상품없음", so the typed name must neither be
        // cleared nor replaced.
        e->ui->RzEdit2->setText(QStringLiteral("없는상품"));
        press(e->ui->RzEdit2, Qt::Key_Return);
        seen << e->ui->RzEdit2->text();
        rec.answer = true;

        type(e->ui->RzDBEdit5, QStringLiteral("키 입력"));
        // P_JUL_MOVE2 "2": Enter in the quantity saves.
        e->ui->RzEdit2->setText(QStringLiteral("암막커튼"));
        e->ui->RzEdit3->setText(QStringLiteral("200x230"));
        e->ui->eBigo_Name->setEditText(QStringLiteral("겉지"));
        type(e->ui->CurrencyEdit2, QStringLiteral("15000"));
        // The price is already in place and the quantity is typed without leaving the field, so it
        // has to be Enter itself that saves the line.
        focusIn(e->ui->CurrencyEdit3);
        e->ui->CurrencyEdit3->setText(QStringLiteral("2"));
        press(e->ui->CurrencyEdit3, Qt::Key_Return);
        seen << QString::number(lines(currentHeader()).rows.size());
        // The line recalled: its texts, figures and the product's stock and price.
        e->SB_dbgdDblClick();
        // Stored were 2 x 15,000 = 30,000. Behind kind and amount come the product's stock of 10
        // and its price of 15,000, neither of which is part of the line.
        seen << e->ui->eBigo_Name->currentText() + '|' + e->ui->CurrencyEdit4->text() + '|' +
                    e->ui->RzNumericEdit1->text() + '|' + e->ui->RzNumericEdit2->text();
        // Changed: the amount follows the quantity.
        type(e->ui->CurrencyEdit3, QStringLiteral("3"));
        // Stores the recalled line again and does not add one: the slip still has a single line at
        // the end, with quantity 3 and amount 45,000.
        e->ui->RzBitBtn2->click();
        // A move with one line refuses.
        e->ui->bt_Down->click();
        // "단가후적요": Enter in the price goes on to the room instead of saving.
        TDM1::ExeIni_Write(TGeun_IN_Form_2::kVariantSection, QStringLiteral("단가후적요"),
                           QStringLiteral("1"));
        e->ui->RzEdit2->setText(QStringLiteral("레일"));
        type(e->ui->CurrencyEdit3, QStringLiteral("1"));
        press(e->ui->CurrencyEdit2, Qt::Key_Return);
        // Still 1, which shows that Enter in the price did not save "레일" under this setting. The
        // setting is emptied right after so that it does not reach the steps that follow.
        seen << QString::number(lines(currentHeader()).rows.size());
        TDM1::ExeIni_Write(TGeun_IN_Form_2::kVariantSection, QStringLiteral("단가후적요"),
                           QString());
        // F3 takes the current line's name and searches it.
        e->RzBitBtn5Click();
        press(e->ui->RzEdit2, Qt::Key_F3);
        seen << e->ui->RzEdit2->text() + '|' + e->ui->CurrencyEdit2->text();
    });
    settings::setLanCon1(QStringLiteral("P_JUL_MOVE2"), QString());
    const struct {
        const char* message;
        int times;
    } shownMessages[] = {
        {"자료가 없는 상태에서는 인쇄할수 없습니다.", 1},
        {"[ 자료없음 ] 자료가 없습니다...", 1},
        {"세부전표 자료가 없습니다.", 2},  // up without lines, down with one
        {"[ 관리자용 ] 관리자 비밀번호로 로고인한 경우에만 기초설정을 할수 있습니다.", 1},
    };
    // The counts are exact, so a refusal that appears twice fails just like one that is missing.
    for (const auto& m : shownMessages)
        EXPECT_EQ(rec.messages.count(QString::fromUtf8(m.message)), m.times) << m.message;
    EXPECT_EQ(rec.questionTitles, QStringList({QStringLiteral("상품없음")}));
    EXPECT_EQ(rec.questionIcons.value(0), ui::Icon::Warning);
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[0], QStringLiteral("없는상품"));
    EXPECT_EQ(seen[1], QStringLiteral("1"));
    EXPECT_EQ(seen[2], QStringLiteral("겉지|30,000|10|15,000"));
    EXPECT_EQ(seen[3], QStringLiteral("1"));
    // "A_단가" is not set here: the customer's level gives no price, the row's stays empty.
    EXPECT_EQ(seen[4], QStringLiteral("암막커튼|0"));
    const db::QueryResult r = lines(key);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][3].toDouble(), 3);
    EXPECT_EQ(r.rows[0][5].toDouble(), 45000);
    EXPECT_EQ(r.rows[0][7].toString(), QStringLiteral("겉지"));
}

// The preview opens from within the editor's callback and comes through the same function. Its
// tables are read while it is open, then it is closed so that the editor can go on to F12.
TEST_F(InteriorEditor, F9PrintsTheSlipUnderTheChosenVatMode) {
    MessageRecorder rec;
    // Needed before F9, as the preview is expected to show one of these templates.
    test::installShippedTemplates();
    auto* hub = openHub(1);
    QString previewed;
    QStringList printed;
    int key = 0;
    EachModal drive([&](QWidget* w) {
        if (auto* p = qobject_cast<preview::TMain_Print_Form*>(w)) {
            previewed = p->shownReport().name;
            db::Dataset& t = h.ds("kbmMemTable1");
            // These header fields are compared in this order below. The date text must be empty,
            // since the check box is cleared before printing.
            for (const char* f : {"PANMAEPAY", "TOPGITAN1", "TopGitaS3", "PANMAENAME", "Date_HANGUL"})
                printed << t.valueAt(0, t.fieldIndex(QString::fromLatin1(f))).toString();
            printed << QString::number(h.ds("kbmMemTable2").rowCount());
            p->close();
            return;
        }
        auto* e = qobject_cast<TGeun_IN_Form_2*>(w);
        if (!e) {
            // A window nobody expected counts as a failure and is closed, because left open it
            // would block the click for good.
            ADD_FAILURE() << w->metaObject()->className();
            w->close();
            return;
        }
        key = currentHeader();
        type(e->ui->RzDBEdit5, QStringLiteral("인쇄 견적"));
        typeLine(e, {QStringLiteral("커튼"), {}, QStringLiteral("1"), QStringLiteral("10005"),
                     {}, {}});
        e->ui->RzDBCheckBox2->setChecked(false);
        press(e->ui->RzEdit2, Qt::Key_F9);
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    hub->bt_JaeJuClick();
    delete hub;
    EXPECT_EQ(previewed, kInteriorTemplate);
    // Customer 1 writes "세별도": 10,005 is stored and printed as 11,006.
    EXPECT_EQ(printed, QStringList({"11006", "1001", "부가세포함", "인쇄 견적", "", "14"}));
    EXPECT_EQ(headerValue(key, "PANMAEPAY").toDouble(), 11006);
}

// The slip takes its VAT mode from the customer when it is created. Both places are compared, the
// button that is selected and the text stored in the slip, since they could differ.
TEST_F(InteriorEditor, TheCustomersVatModePresetsTheSlip) {
    const struct {
        const char* customerMode;
        const char* slipMode;
        // The last number is the position of the button. A customer without a mode gets "면세", the
        // first one.
        int item;
    } cases[] = {{"", "면세", 0}, {"세포함", "세포함", 2}, {"영세", "영세", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.customerMode);
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET JAMGO_1 = ? WHERE GOGAEKCOUNT = 1"),
                         {QString::fromUtf8(c.customerMode)});
        // -1 is no button, so a callback that never ran cannot pass for the first case, which
        // expects 0.
        int item = -1;
        QString stored;
        runSlip([&](TGeun_IN_Form_2* e) {
            item = e->ui->RzComboBox1->itemIndex();
            stored = h.ds("PanTop_Query1").text(QStringLiteral("TOPGITAS3"));
        });
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(stored, QString::fromUtf8(c.slipMode));
    }
}

// Two searches for the same text end in different products. The first has no stock and was never
// sold to this customer, the second has both stock and an earlier sale, so the warning and the
// origin of the price can be told apart.
TEST_F(InteriorEditor, SearchPicksWarnsAndPricesByTheLastSale) {
    MessageRecorder rec;
    h.conn().execute(QStringLiteral(
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, MAECHULDANGA, JAE_STOP) "
        "VALUES (9002, '커튼A', '', 0, 7000, '사용')"));
    h.conn().execute(QStringLiteral(
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, MAECHULDANGA, JAE_STOP) "
        "VALUES (9003, '커튼B', '', 5, 8000, '사용')"));
    h.conn().execute(QStringLiteral(
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, MAECHULDANGA, JAE_STOP) "
        "VALUES (9004, '커튼C', '', 5, 9000, '중지')"));
    // With this level the price comes from the customer's last purchase of the product, not from
    // the product itself.
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET DANGACHACK_NAME = '이전 단가' WHERE GOGAEKCOUNT = 1"));
    // An earlier sale of 커튼B at 7,500, dated before any price adjustment.
    h.addSlip(800, 1, 5, QStringLiteral("매출"), QDate(2020, 4, 1));
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, S_JAEPUM_NAME, SURANG, "
        "DANGA, PANMAEPAY, SAE_GO_COUNT, JAEPUMCOUNT, SAE_GUBUN, PANMAEDATE) VALUES "
        "(880001, 800, 1, '커튼B', 1, 7500, 7500, 1, 9003, 5, '2020-04-01')"));
    // Later than the sale of 2020-04-01. The old price of 7,500 must still be used and not the
    // product's own 8,000.
    h.conn().execute(
        QStringLiteral("UPDATE JAEPUM SET JAEPUMDATE = '2024-01-01' WHERE JAEPUMCOUNT = 9003"));
    auto* hub = openHub(1);
    // pick tells the picker's callback which product to take, so it is set before each search.
    // warned adds up over both searches, listed keeps the size of the last list.
    int pick = 0, warned = 0, listed = 0;
    QStringList seen;
    // Picker and stock warning open while the editor's branch is waiting in its key press, so all
    // three kinds of window pass through here, nested.
    EachModal drive([&](QWidget* w) {
        if (auto* picker = qobject_cast<products::TJaePum_DongName_Form*>(w)) {
            db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
            listed = jae->rowCount();
            jae->locate(QStringLiteral("JAEPUMCOUNT"), pick);
            picker->RzBitBtn1Click();
            return;
        }
        if (qobject_cast<products::TJaePum_Message_Form*>(w)) {
            ++warned;
            w->close();
            return;
        }
        auto* e = qobject_cast<TGeun_IN_Form_2*>(w);
        if (!e) {
            ADD_FAILURE() << w->metaObject()->className();
            w->close();
            return;
        }
        for (int product : {9002, 9003}) {
            pick = product;
            e->RzBitBtn5Click();
            e->ui->RzEdit2->setText(QStringLiteral("커튼"));
            press(e->ui->RzEdit2, Qt::Key_Return);
            // The colour is noted together with the text, so the second search also shows that the
            // red of the first one has been taken back.
            const bool red = e->ui->Label19->palette().color(QPalette::WindowText) == QColor(Qt::red);
            seen << e->ui->RzEdit2->text() + '|' + e->ui->CurrencyEdit2->text() + '|' +
                        e->ui->Label19->text() + (red ? QStringLiteral("|red") : QString());
        }
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    hub->bt_JaeJuClick();
    delete hub;
    // 커튼A, 커튼B and 암막커튼: the stopped 커튼C is never offered. The one
    // without stock warns once.
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(warned, 1);
    // No earlier sale: the sale price, "초기매출단가" in red. An earlier sale: its
    // price, whatever the product's price-adjustment date.
    EXPECT_EQ(seen, QStringList({QStringLiteral("커튼A|7,000|초기매출단가|red"),
                                 QStringLiteral("커튼B|7,500|단 가")}));
}
