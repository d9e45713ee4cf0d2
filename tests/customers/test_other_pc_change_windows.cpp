// Every window that writes what it read earlier, opened as the clerk opens it,
// against another PC that changes the same item while the window's save waits
// for it (that PC holds the row and commits at the save's first step of
// waiting). The save is refused with "[저장실패]" naming the record, nothing
// of the window is written, and the window stays open showing the other PC's
// value; the same press again saves the clerk's other change and never the
// item over the other PC's.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <functional>
#include <memory>

#include "core/db/savewait.h"
#include "core/ui/radiogroup.h"
#include "customers/windows/customercommands.h"
#include "customers/windows/registercustomers.h"
#include "ledgers/windows/panmaehangform.h"
#include "ledgers/windows/registerledgers.h"
#include "products/productpicks.h"
#include "products/windows/jaepumform.h"
#include "products/windows/registerproducts.h"
#include "purchases/windows/geuninhangform.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/sale_fixture.h"
#include "sales/salerules.h"
#include "sales/slipclose.h"
#include "sales/windows/panmaepaletteform.h"
#include "sales/windows/slipeditorbase.h"
#include "support/otherpc.h"
#include "support/whenmodal.h"

using namespace vimbo;

namespace {

using test::OtherPc;

// Adds a null check in front of test::retype, so a widget that child() could not find ends this
// helper with a recorded failure. ASSERT_TRUE returns from this helper alone: the lambda that
// called it runs on to its next step. The helper must stay void for ASSERT_TRUE to compile.
void retype(QLineEdit* w, const QString& text) {
    ASSERT_TRUE(w);
    test::retype(w, text);
}

// Looks a widget up by object name and by type, so a name that exists on another class counts as
// missing too. A miss is recorded with the name and null is returned. retype accepts that null;
// the lambdas that use the result directly rely on the name being there.
template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// Drops the thousands commas so a money field's text can be compared with the stored number:
// "5,000" becomes "5000". The argument is taken by value because remove() edits the string in
// place.
QString plain(QString text) { return text.remove(QLatin1Char(',')); }

// A slip as its window shows it: by the number its editor shows, a
// collection and a pallet slip (no number) by date, kind and amount.
QString shownSlip(int key) {
    // The keys listed here are the collection slips the fixtures add, all with 700 collected,
    // which is where "700원" comes from. A new collection or pallet slip in a fixture needs its key
    // added here, or it falls through to the numbered form below and the refusal is searched for a
    // number the slip does not have.
    if (key == 37 || key == 48 || key == 49) return QStringLiteral("2024-05-10 수금 700원");
    if (key == 38 || key == 50) return QStringLiteral("2024-05-10 입고파렛");
    // Matches what numberSlips stores: key 30 reads "전표 240510-30".
    return QStringLiteral("전표 240510-%1").arg(key);
}

// The numbers the creating windows give slips of the editors and the memo window.
void numberSlips(db::Connection& c) {
    // Builds each number from the slip's own key, so shownSlip can work it out without a query:
    // key 34 gets "240510-34". It renumbers every row of these four kinds, so it has to run after
    // the slips are added, and running it a second time gives the same numbers. Kinds 3 and 22,
    // the collection and pallet slips, are left as they are.
    c.execute(QStringLiteral(
        "UPDATE PANMAETOP SET PANMAE_TOP_JUNPU_NAME = '240510-' || PANMAE_TOP_COUNT WHERE "
        "JUNPU_GUBUN IN (5, 6, 7, 9)"));
}

// Gives the drives access to the widgets that the sales, purchase and quotation editors share
// through their base class. A window of another class is recorded with its class name and null
// comes back, so callers must be sure the slip they opened is one that an editor shows.
sales::SlipEditorBase* editor(QWidget* w) {
    auto* e = qobject_cast<sales::SlipEditorBase*>(w);
    EXPECT_TRUE(e) << w->metaObject()->className();
    return e;
}

using Drive = std::function<void(QWidget*)>;

// Holds the rows and the two helpers the tests share. Paths in one test run one after another on
// these rows, and several paths reuse a slip, so what one path saves is what a later one starts
// from. Changing the order of a table, or a value typed in it, can therefore change what a later
// path proves.
class OtherPcChangeWindows : public test::SalesDb {
  protected:
    // The base SetUp comes first because everything after it works through h. The windows are
    // registered before a test asks the customer window to open them.
    void SetUp() override {
        test::SalesDb::SetUp();
        customers::registerCustomerWindows();
        ledgers::registerLedgerWindows();
        purchases::registerPurchaseWindows();
        products::registerProductWindows();
        db::Connection& c = h.conn();
        // Customer 1 starts with known, non-empty values in the three columns the paths change, so
        // a write can be told from a value that was there already.
        c.execute(
            QStringLiteral("UPDATE GOGAEK SET TEL1 = '02-111-1111', FAX = '02-111-2222', "
                           "MEMOTOP = '처음 업체메모' WHERE GOGAEKCOUNT = 1"));
        // Sales slips for the sales editor paths. Slip 30 serves two paths and the other three one
        // each in the first test; slips 30 and 31 come back in the conflict reload test, which
        // resets their fields itself.
        h.addSlip(30, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.addSlip(31, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.addSlip(32, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.addSlip(33, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.addSlip(34, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 10));
        // One quotation serves two windows: the quotation editor and the interior deposit dialog,
        // which take different columns of it (NABPUM_JANGSO and BIGO_1, then NMONEY and DCPAY).
        h.addSlip(35, 1, 9, QStringLiteral("견적서"), QDate(2024, 5, 10));
        c.execute(
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY) VALUES "
                           "(351, 35, 1, '견적상품', 1, 500, 500)"));
        h.addSlip(36, 1, 7, QStringLiteral("메 모"), QDate(2024, 5, 10),
                  QStringLiteral("메모제목"));
        h.addSlip(37, 1, 3, QStringLiteral("수 금"), QDate(2024, 5, 10),
                  QStringLiteral("▒수금_현금"));
        h.addSlip(38, 1, 22, QStringLiteral("입고파렛"), QDate(2024, 5, 10),
                  QStringLiteral("입고 파렛트"));
        // Has no WHERE, so it gives all slips present the same starting memo, reference, VAT mode
        // and invoice mark. The narrower updates that follow depend on coming later: run before
        // this one, the mark set on slip 33 would be put back to '0'.
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET GITANAME2 = '처음 메모', GITANAME1 = "
                           "'처음 참고', TOPGITAS3 = '세별도', SAEGUM_PRINT = '0', "
                           "LOGIN_NAME = '관리자'"));
        // Slip 33 alone carries the invoice mark, which makes it the invoiced slip of the path
        // that saves a memo on closing.
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1' WHERE "
                           "PANMAE_TOP_COUNT = 33"));
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET SUB_MEMO = '처음 내용' WHERE "
                           "PANMAE_TOP_COUNT = 36"));
        // The amounts agree with one another: 700 in total, all of it on the first account, which
        // is the cash account added below. shownSlip's "700원" rests on this.
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET NMONEY = 700, IBGUMPAY = 700, "
                           "IBGUM_PAY1 = 700, BANK_NAME_S1 = '*금고(현금)' WHERE "
                           "PANMAE_TOP_COUNT = 37"));
        c.execute(
            QStringLiteral("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, "
                           "BANK_NO, H_COUNT) VALUES (1, '*금고(현금)', '*사무실내 현금', "
                           "1, 1)"));
        // The second account exists so that the account path has something other than the slip's
        // current one to choose. Its name is looked up with findText, which returns -1 if this row
        // is missing.
        c.execute(
            QStringLiteral("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, "
                           "BANK_NO, H_COUNT) VALUES (2, '국민', '333-01', 2, 2)"));
        // The pallet path types 4 over this 3, so a half written save would show up as a changed
        // TOP_N_1.
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET TOP_N_1 = 3, TOP_N_2 = 0 WHERE "
                           "PANMAE_TOP_COUNT = 38"));
        // Sale price 130 and consumer price 160 are the values the product paths start from. Two
        // later tests insert this row again after deleting it, from their own copies of the
        // statement, so the three must be kept alike.
        c.execute(QStringLiteral(
            "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, SIL_HEUNJAEGO, "
            "MAEIBDANGA, MAECHULDANGA, SOBIJAGA, JAEGUBUNK1_S, JAE_STOP) VALUES "
            "(700, '새우깡', '90g', 5, 5, 100, 130, 160, '기본분류', '사용')"));
        // Runs last, because it numbers just the rows that exist when it is called.
        numberSlips(c);
    }

    // Reads one value through the program's own connection, as text. A NULL and an empty text both
    // come back as an empty string, so a comparison on this result can't tell the two apart.
    QString stored(const QString& sql) {
        const QVariant v = h.conn().scalar(sql);
        return v.isNull() ? QString() : v.toString();
    }

    // "전표수정" on the slip in the customer window: its window, modal, driven.
    void fromSlipList(int key, const Drive& drive) {
        // The button acts on the list's current record, so the slip has to be located before the
        // click.
        auto* hub = openHub(1);
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        bool driven = false;
        // Handles each modal window that appears while the click runs. std::exchange returns the
        // old flag and sets it: the first window sees false and is driven, a later one sees true
        // and is closed at once. Without that, a payment dialog or preview opened by the drive
        // would wait for input nobody gives.
        test::EachModal each([&](QWidget* w) {
            if (std::exchange(driven, true)) {
                w->close();
                return;
            }
            // The drive may close the window, and closing may delete it, so the pointer has to
            // turn null by itself. A window still open afterwards is closed here, because the
            // click below does not return while its modal loop runs.
            QPointer<QWidget> window(w);
            drive(w);
            if (window && window->isVisible()) window->close();
        });
        // Blocks until the driven window has closed, so whatever follows a call of fromSlipList
        // sees the state after the close, with anything the close itself wrote.
        hub->RzBitBtn34Click();
        delete hub;
        // The checks sit inside the drive. If no window opened, none of them would run and the
        // test would pass without testing anything; this line makes that a failure.
        EXPECT_TRUE(driven);
    }

    // Collects the texts of the message boxes. The tests clear rec.messages right before a press,
    // so that what they count belongs to that press. rec.answer is the reply given to a box that
    // asks.
    test::MessageRecorder rec;
};

}  // namespace

// For each path: read the clerk's second item as stored, open the window, type both changes, let
// the other PC take the row, then press. The order matters. The window has to read its values
// before the other PC changes them, and the row has to be held before the press, or the save would
// not meet a wait.
TEST_F(OtherPcChangeWindows, ASaveAfterTheWaitIsRefusedShowsTheOtherValueAndASecondPressKeepsIt) {
    // Filled by position, so the fields must stay in the order the table below uses. Each path has
    // two items: one that both PCs change, which must end up as the other PC's, and one that only
    // the clerk changes, which must go in with the second press. An empty alsoSql skips the checks
    // of the second.
    struct Path {
        const char* what;
        std::function<void(const Drive&)> open;
        QString readSql;   // the item both change, as stored
        QString otherSql;  // the other PC's change of it
        QString otherValue;
        QString naming;                          // what the refusal names
        Drive type;                              // the clerk's change of the item, and of another
        Drive press;                             // the save
        Drive pressAgain;                        // the same save again (empty: press)
        std::function<QString(QWidget*)> shown;  // the item as the window shows it
        QString alsoSql, alsoValue;  // the clerk's other change, saved by the second press
    };
    // Binds a slip key into an opener. The key is captured by value, since the returned function
    // is called long after this lambda has ended.
    const auto slip = [this](int key) {
        return [this, key](const Drive& d) { fromSlipList(key, d); };
    };
    // The product window over product 700; a rename there follows into the
    // slips' lines in the same transaction when followIntoSlips.
    const auto productForm = [this](bool followIntoSlips) {
        // The setting is written when the path opens its window, not when the table is built. Both
        // product paths sit in the same table, and setting it any earlier would leave both running
        // with the value written last.
        return [this, followIntoSlips](const Drive& d) {
            settings::setLanCon1(QStringLiteral("P_SURANG_GUBUN"),
                                 QLatin1String(followIntoSlips ? "2" : "1"));
            products::ProductQuery q;
            q.where = QStringLiteral("JAEPUMCOUNT = :K");
            q.params.insert(QStringLiteral("K"), 700);
            products::openProductQuery(h.conn(), h.ds("Jae_Q1"), q);
            // Armed before the form is opened, because changeCurrentProduct runs the form modally
            // and the drive has to happen while that call is still blocked.
            test::WhenModal drive(d);
            products::changeCurrentProduct(nullptr);
            EXPECT_TRUE(drive.fired);
        };
    };
    const auto f12 = [](QWidget* w) { test::key(w, Qt::Key_F12); };
    const auto memoOf = [](QWidget* w) { return editor(w)->editorWidgets().RzDBEdit3->text(); };
    // Changes two tables with one close: the slip's own memo and the customer's memo. That lets a
    // path check that a refusal over one of them leaves the other unwritten as well.
    const auto typeMemos = [](QWidget* w) {
        retype(editor(w)->editorWidgets().RzDBEdit3, QStringLiteral("이 PC 메모"));
        editor(w)->editorWidgets().RzDBMemo3->setPlainText(QStringLiteral("이 PC 업체메모"));
    };
    const QString customerMemo = QStringLiteral("SELECT MEMOTOP FROM GOGAEK WHERE GOGAEKCOUNT = 1");
    // Builds the query for one column of one slip. The column name is put into the text because
    // SQL does not take an identifier as a bound value.
    const auto header = [](int key, const char* column) {
        return QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = %2")
            .arg(QLatin1String(column))
            .arg(key);
    };
    // The value arrives as a finished SQL literal, quotes included, so text ("'영세'") and a number
    // ("5000") go through the same helper. It is decoded as UTF-8 because the values are Korean;
    // the column names are plain Latin-1.
    const auto otherHeader = [](int key, const char* column, const char* value) {
        return QStringLiteral("UPDATE PANMAETOP SET %1 = %2 WHERE PANMAE_TOP_COUNT = %3")
            .arg(QLatin1String(column), QString::fromUtf8(value))
            .arg(key);
    };

    // The order is part of the data. Slips 30, 35, 36 and 37 and product 700 appear in two paths
    // each, and customer 1's memo in three, so a later path finds what an earlier one saved. Where
    // a path comes second, its typed values carry a new text or number, so that they still differ
    // from what is stored.
    const std::vector<Path> paths = {
        {"sales editor, the close (F12)",
         slip(30),
         header(30, "GITANAME2"),
         otherHeader(30, "GITANAME2", "'다른 PC 메모'"),
         QStringLiteral("다른 PC 메모"),
         shownSlip(30),
         typeMemos,
         f12,
         {},
         memoOf,
         customerMemo,
         QStringLiteral("이 PC 업체메모")},
        {"sales editor, the customer's memo on closing",
         slip(30),
         customerMemo,
         QStringLiteral("UPDATE GOGAEK SET MEMOTOP = '다른 PC 업체메모' WHERE GOGAEKCOUNT = 1"),
         QStringLiteral("다른 PC 업체메모"),
         QStringLiteral("가나상사"),
         [](QWidget* w) {
             // The customer's memo now holds "이 PC 업체메모", saved by the path before. Typing the
             // same text again would change nothing, hence the "2". This path turns the first one
             // round: here the customer's memo is the contested item and the slip's memo is the
             // clerk's other change.
             retype(editor(w)->editorWidgets().RzDBEdit3, QStringLiteral("이 PC 메모 2"));
             editor(w)->editorWidgets().RzDBMemo3->setPlainText(QStringLiteral("이 PC 업체메모 2"));
         },
         f12,
         {},
         [](QWidget* w) { return editor(w)->editorWidgets().RzDBMemo3->toPlainText(); },
         header(30, "GITANAME2"),
         QStringLiteral("이 PC 메모 2")},
        {"sales editor, the header posted by a command",
         slip(31),
         header(31, "GITANAME2"),
         otherHeader(31, "GITANAME2", "'다른 PC 메모'"),
         QStringLiteral("다른 PC 메모"),
         shownSlip(31),
         [](QWidget* w) {
             retype(editor(w)->editorWidgets().RzDBEdit3, QStringLiteral("이 PC 메모"));
             // The date is the clerk's second change. It is checked by its day alone: May 11 has
             // to come back from the query as "11".
             editor(w)->editorWidgets().RzDBDateTimeEdit1->setDate(QDate(2024, 5, 11));
         },
         [](QWidget* w) { child<QPushButton>(w, "bt_Excel")->click(); },
         {},
         memoOf,
         QStringLiteral("SELECT EXTRACT(DAY FROM PANMAEDATE) FROM PANMAETOP WHERE "
                        "PANMAE_TOP_COUNT = 31"),
         QStringLiteral("11")},
        {"sales editor, the VAT mode", slip(32), header(32, "TOPGITAS3"),
         otherHeader(32, "TOPGITAS3", "'영세'"), QStringLiteral("영세"), shownSlip(32),
         [](QWidget* w) {
             // Types just the second item. The contested one, the VAT mode, is changed by the
             // press itself, since the click on the radio button is what saves it. The second
             // press is F12 instead, so that the memo goes in without choosing the VAT mode again.
             retype(editor(w)->editorWidgets().RzDBEdit3, QStringLiteral("이 PC 메모"));
         },
         [](QWidget* w) { child<QRadioButton>(w, "RzComboBox1_2")->click(); }, f12,
         [](QWidget* w) {
             // Turns the chosen button's index into the text the column holds, so the window and
             // the stored '영세' can be compared directly.
             return sales::vatKindText(editor(w)->editorWidgets().RzComboBox1->itemIndex());
         },
         header(32, "GITANAME2"), QStringLiteral("이 PC 메모")},
        {"sales editor of an invoiced slip, its memo on closing",
         slip(33),
         header(33, "GITANAME2"),
         otherHeader(33, "GITANAME2", "'다른 PC 메모'"),
         QStringLiteral("다른 PC 메모"),
         shownSlip(33),
         [](QWidget* w) {
             // This path types one item and leaves alsoSql empty, so here the second press is
             // judged just by raising no refusal and leaving the other PC's memo in place.
             retype(editor(w)->editorWidgets().RzDBEdit3, QStringLiteral("이 PC 메모"));
         },
         f12,
         {},
         memoOf,
         {},
         {}},
        {"purchase editor, the close",
         slip(34),
         header(34, "GITANAME2"),
         otherHeader(34, "GITANAME2", "'다른 PC 메모'"),
         QStringLiteral("다른 PC 메모"),
         shownSlip(34),
         typeMemos,
         f12,
         {},
         memoOf,
         customerMemo,
         QStringLiteral("이 PC 업체메모")},
        {"quotation editor, the close",
         slip(35),
         header(35, "NABPUM_JANGSO"),
         otherHeader(35, "NABPUM_JANGSO", "'다른 PC 장소'"),
         QStringLiteral("다른 PC 장소"),
         shownSlip(35),
         [](QWidget* w) {
             // The delivery place is the contested item and the note is the clerk's own. Both are
             // columns of the same slip, so a refusal has to hold back the whole row and not just
             // the one column.
             retype(child<QLineEdit>(w, "RzDBEdit11"), QStringLiteral("이 PC 장소"));
             retype(child<QLineEdit>(w, "RzDBEdit8"), QStringLiteral("이 PC 비고"));
         },
         f12,
         {},
         [](QWidget* w) { return child<QLineEdit>(w, "RzDBEdit11")->text(); },
         header(35, "BIGO_1"),
         QStringLiteral("이 PC 비고")},
        {"memo window, saved and closed",
         slip(36),
         header(36, "SUB_MEMO"),
         otherHeader(36, "SUB_MEMO", "'다른 PC 내용'"),
         QStringLiteral("다른 PC 내용"),
         shownSlip(36),
         [](QWidget* w) {
             child<QPlainTextEdit>(w, "RzDBMemo2")->setPlainText(QStringLiteral("이 PC 내용"));
             retype(child<QLineEdit>(w, "RzDBEdit5"), QStringLiteral("이 PC 제목"));
         },
         [](QWidget* w) { child<QPushButton>(w, "RzBitBtn2")->click(); },
         {},
         [](QWidget* w) { return child<QPlainTextEdit>(w, "RzDBMemo2")->toPlainText(); },
         header(36, "PANMAENAME"),
         QStringLiteral("이 PC 제목")},
        {"collection dialog, the close",
         slip(37),
         header(37, "GITANAME1"),
         otherHeader(37, "GITANAME1", "'다른 PC 참고'"),
         QStringLiteral("다른 PC 참고"),
         shownSlip(37),
         [](QWidget* w) {
             // Confirms that the slip list opened the ledgers dialog for a collection before its
             // fields are looked up by name; names such as RzDBEdit1 occur in several windows.
             ASSERT_TRUE(qobject_cast<ledgers::TPanMae_Hang_Form*>(w));
             retype(child<QLineEdit>(w, "RzDBEdit1"), QStringLiteral("이 PC 참고"));
             auto* card = child<QDoubleSpinBox>(w, "CurrencyEdit2");
             card->setFocus();
             // A card amount of 300 on top of the 700 already collected makes 1,000. The next path
             // opens the same slip and expects its refusal to name "1,000원", which is why it can't
             // use shownSlip(37).
             card->setValue(300);
         },
         f12,
         {},
         [](QWidget* w) { return child<QLineEdit>(w, "RzDBEdit1")->text(); },
         header(37, "NCACHE"),
         QStringLiteral("300")},
        {"collection dialog, the account",
         slip(37),
         header(37, "BANK_NAME_S1"),
         otherHeader(37, "BANK_NAME_S1", "'다른 통장'"),
         QStringLiteral("다른 통장"),
         // As the dialog shows it: the card collected on the path before.
         QStringLiteral("2024-05-10 수금 1,000원"),
         [](QWidget* w) {
             auto* account = child<QComboBox>(w, "RzDBComboBox1");
             account->setCurrentIndex(account->findText(QStringLiteral("국민")));
             // QComboBox emits activated when a user picks an entry, not when code sets the index.
             // It is emitted by hand so the dialog reacts as it does to the clerk's choice.
             emit account->activated(account->currentIndex());
             retype(child<QLineEdit>(w, "RzDBEdit1"), QStringLiteral("이 PC 참고 2"));
         },
         f12,
         {},
         [](QWidget* w) { return child<QComboBox>(w, "RzDBComboBox1")->currentText(); },
         header(37, "GITANAME1"),
         QStringLiteral("이 PC 참고 2")},
        {"pallet dialog, the close",
         slip(38),
         header(38, "GITANAME1"),
         otherHeader(38, "GITANAME1", "'다른 PC 참고'"),
         QStringLiteral("다른 PC 참고"),
         shownSlip(38),
         [](QWidget* w) {
             // The cast is asserted here, once. The press and the shown value of this path repeat
             // it without a check and are reached after this one has run.
             auto* d = qobject_cast<sales::TPanMae_Palette_Form*>(w);
             ASSERT_TRUE(d);
             retype(d->Edit1, QStringLiteral("이 PC 참고"));
             d->CurrencyEdit1->setValue(4);
         },
         [](QWidget* w) { qobject_cast<sales::TPanMae_Palette_Form*>(w)->RzBitBtn1->click(); },
         {},
         [](QWidget* w) { return qobject_cast<sales::TPanMae_Palette_Form*>(w)->Edit1->text(); },
         header(38, "TOP_N_1"),
         QStringLiteral("4")},
        {"memo window, asked on closing",
         slip(36),
         header(36, "SUB_MEMO"),
         otherHeader(36, "SUB_MEMO", "'다른 PC 내용 2'"),
         QStringLiteral("다른 PC 내용 2"),
         shownSlip(36),
         [](QWidget* w) {
             // Second visit to slip 36. The path before left "다른 PC 내용" and "이 PC 제목" there, so
             // both texts have to be new. This time the save comes from closing the window, where
             // the program asks first and rec gives the answer.
             child<QPlainTextEdit>(w, "RzDBMemo2")->setPlainText(QStringLiteral("이 PC 내용 2"));
             retype(child<QLineEdit>(w, "RzDBEdit5"), QStringLiteral("이 PC 제목 2"));
         },
         [](QWidget* w) { w->close(); },
         {},
         [](QWidget* w) { return child<QPlainTextEdit>(w, "RzDBMemo2")->toPlainText(); },
         header(36, "PANMAENAME"),
         QStringLiteral("이 PC 제목 2")},
        {"interior deposit dialog, the close",
         [this](const Drive& d) {
             // This dialog is built directly instead of through the slip list. It works on the
             // list's current record, so the customer is chosen and slip 35 located first. It is
             // shown without a modal loop: the drive runs straight through, and the dialog goes
             // with the end of the lambda. show() is needed because the checks ask whether it is
             // visible.
             h.chooseCustomer(1);
             ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 35));
             purchases::TGeun_IN_Hang_Form dialog;
             dialog.show();
             d(&dialog);
         },
         header(35, "NMONEY"),
         otherHeader(35, "NMONEY", "5000"),
         QStringLiteral("5000"),
         shownSlip(35),
         [](QWidget* w) {
             auto* d = qobject_cast<purchases::TGeun_IN_Hang_Form*>(w);
             ASSERT_TRUE(d);
             retype(d->CurrencyEdit1, QStringLiteral("1000"));
             retype(d->CurrencyEdit_DC, QStringLiteral("200"));
         },
         [](QWidget* w) { qobject_cast<purchases::TGeun_IN_Hang_Form*>(w)->RzBitBtn1Click(); },
         {},
         [](QWidget* w) {
             // The field shows its amount grouped, so the commas are taken out before it is
             // compared with "5000".
             return plain(qobject_cast<purchases::TGeun_IN_Hang_Form*>(w)->CurrencyEdit1->text());
         },
         header(35, "DCPAY"),
         QStringLiteral("200")},
        {"customer form, saved with F12",
         [this](const Drive& d) {
             h.chooseCustomer(1);
             // Armed before the call, which returns when the form has closed. Checking fired
             // afterwards catches the case where no form came up and the checks in the drive never
             // ran.
             test::WhenModal drive(d);
             customers::changeCustomer(nullptr);
             EXPECT_TRUE(drive.fired);
         },
         QStringLiteral("SELECT TEL1 FROM GOGAEK WHERE GOGAEKCOUNT = 1"),
         QStringLiteral("UPDATE GOGAEK SET TEL1 = '02-999-9999' WHERE GOGAEKCOUNT = 1"),
         QStringLiteral("02-999-9999"),
         QStringLiteral("가나상사"),
         [](QWidget* w) {
             retype(child<QLineEdit>(w, "RzDBEdit3"), QStringLiteral("02-333-3333"));
             retype(child<QLineEdit>(w, "RzDBEdit6"), QStringLiteral("02-444-4444"));
         },
         f12,
         {},
         [](QWidget* w) { return child<QLineEdit>(w, "RzDBEdit3")->text(); },
         QStringLiteral("SELECT FAX FROM GOGAEK WHERE GOGAEKCOUNT = 1"),
         QStringLiteral("02-444-4444")},
        {"product form, saved and closed",
         productForm(false),
         QStringLiteral("SELECT MAECHULDANGA FROM JAEPUM WHERE JAEPUMCOUNT = 700"),
         QStringLiteral("UPDATE JAEPUM SET MAECHULDANGA = 170 WHERE JAEPUMCOUNT = 700"),
         QStringLiteral("170"),
         QStringLiteral("새우깡"),
         [](QWidget* w) {
             // The clerk types 150 while the other PC stores 170, both different from the original
             // 130, so the three possible outcomes can be told apart: unchanged, overwritten, or
             // kept.
             retype(child<QLineEdit>(w, "RzDBEdit15"), QStringLiteral("150"));
             retype(child<QLineEdit>(w, "RzDBEdit16"), QStringLiteral("200"));
         },
         [](QWidget* w) { child<QPushButton>(w, "RzBitBtn2")->click(); },
         {},
         [](QWidget* w) { return plain(child<QLineEdit>(w, "RzDBEdit15")->text()); },
         QStringLiteral("SELECT SOBIJAGA FROM JAEPUM WHERE JAEPUMCOUNT = 700"),
         QStringLiteral("200")},
        {"product form, a rename that follows into the slips",
         productForm(true),
         QStringLiteral("SELECT JAEPUMNAME FROM JAEPUM WHERE JAEPUMCOUNT = 700"),
         QStringLiteral("UPDATE JAEPUM SET JAEPUMNAME = '다른 PC 이름' WHERE JAEPUMCOUNT = 700"),
         QStringLiteral("다른 PC 이름"),
         // Named as the window showed it, not by the other PC's new name.
         QStringLiteral("제품(상품) '새우깡'"),
         [](QWidget* w) {
             retype(child<QLineEdit>(w, "RzDBEdit1"), QStringLiteral("이 PC 이름"));
             // The path before saved 200 here, so 210 is used. With 200 again, the final check
             // would pass even if the second press wrote nothing.
             retype(child<QLineEdit>(w, "RzDBEdit16"), QStringLiteral("210"));
         },
         [](QWidget* w) { child<QPushButton>(w, "RzBitBtn2")->click(); },
         {},
         [](QWidget* w) { return child<QLineEdit>(w, "RzDBEdit1")->text(); },
         QStringLiteral("SELECT SOBIJAGA FROM JAEPUM WHERE JAEPUMCOUNT = 700"),
         QStringLiteral("210")},
    };

    // Serves all the paths. hold() is called afresh in each one, after the window has read its
    // values.
    OtherPc other(h.t);
    for (const Path& p : paths) {
        SCOPED_TRACE(p.what);
        // Read per path and before the window opens, because earlier paths may already have
        // changed this column. "Written half" below means different from this value, not from the
        // one SetUp stored.
        const QString alsoBefore = p.alsoSql.isEmpty() ? QString() : stored(p.alsoSql);
        bool driven = false;
        p.open([&](QWidget* w) {
            driven = true;
            QPointer<QWidget> window(w);
            p.type(w);
            // Cleared after typing, so that a message caused by the typing is not counted as the
            // save's.
            rec.messages.clear();
            other.hold(p.otherSql);
            p.press(w);
            // Shows that the press really ran into the held row. Without it, a save that never
            // waited could still be refused by an ordinary comparison, and the path would no
            // longer cover the wait.
            EXPECT_TRUE(other.committed) << "the save did not wait for the other PC";
            // The pattern is anchored and its brackets escaped, so it takes messages that begin
            // with the literal tag and not ones that mention it further on.
            const QStringList refusals =
                rec.messages.filter(QRegularExpression(QStringLiteral("^\\[저장실패\\]")));
            // Exactly one refusal: none means the save went through, two means the clerk was told
            // twice. A failed ASSERT leaves this lambda only; the window is then closed by whoever
            // opened it, and the check after open() still runs.
            ASSERT_EQ(refusals.size(), 1) << rec.messages.join('\n').toStdString();
            EXPECT_TRUE(refusals[0].contains(p.naming)) << refusals[0].toStdString();
            EXPECT_EQ(stored(p.readSql), p.otherValue);
            if (!p.alsoSql.isEmpty()) {
                // The second item had no conflict of its own. Finding it changed here would mean
                // that the save had committed part of the window before it was refused.
                EXPECT_EQ(stored(p.alsoSql), alsoBefore) << "written half";
            }
            // Also guards the lines below, which use w directly. If the window had been closed and
            // deleted, the QPointer would be null and the lambda would stop here.
            ASSERT_TRUE(window && window->isVisible()) << "the window did not stay";
            EXPECT_EQ(p.shown(w), p.otherValue) << "the window hides the other PC's value";

            // Pressed again: the clerk's other change goes in, the item stays the other PC's.
            rec.messages.clear();
            (p.pressAgain ? p.pressAgain : p.press)(w);
            for (const QString& m : rec.messages)
                EXPECT_FALSE(m.startsWith(QStringLiteral("[저장실패]"))) << m.toStdString();
            // Nothing is typed between the presses, so this press saves what the window now holds.
            // If the refusal had shown the other value but kept the clerk's old text as pending,
            // the item would be overwritten at this point.
            EXPECT_EQ(stored(p.readSql), p.otherValue);
            if (!p.alsoSql.isEmpty()) {
                EXPECT_EQ(stored(p.alsoSql), p.alsoValue);
            }
        });
        // Guards against a path whose window never opened, which would otherwise skip its checks
        // without a sound.
        EXPECT_TRUE(driven);
        // Whatever closed the window wrote nothing over the other PC's value.
        EXPECT_EQ(stored(p.readSql), p.otherValue);
    }
}

// Each dialog and editor path against another PC's change of every kind,
// waited for or not: the same item (committed with the program's stamps
// before the press, committed during the save's wait, or by plain SQL without
// stamps) is refused naming the record, shown, and kept by a second press;
// another item, an item the clerk left alone, the stamps alone, and an empty
// text where the window read NULL are no reason to refuse, and what the
// clerk left alone stays the other PC's; a row another PC deleted is told as
// deleted, never saved.
namespace {

// The order has to match the names in otherName, which are looked up by the numeric value. The
// first three change the clerk's own item and must be refused. Deleted must be told as deleted.
// The remaining four must let the save through.
enum class Other {
    SameStamped,
    SameDuringWait,
    SamePlain,
    Another,
    Untouched,
    Stamps,
    Deleted,
    EmptyForNull
};

// Supplies the suffix of each test's name. GoogleTest accepts letters, digits and underscores
// there and wants each name once, so the names are written out rather than taken from a
// description with spaces.
std::string otherName(const testing::TestParamInfo<Other>& i) {
    static const char* const names[] = {"SameStamped", "SameDuringWait", "SamePlain",
                                        "Another",     "Untouched",      "Stamps",
                                        "Deleted",     "EmptyForNull"};
    return names[int(i.param)];
}

// Takes the rows of the base fixture and adds slips 40 to 51, one for each path. No two paths
// share a slip, so a path does not depend on what an earlier one saved, and the typed texts need
// no numbering as they do in the first test.
class OtherPcChangeDialogs : public OtherPcChangeWindows,
                             public testing::WithParamInterface<Other> {
  protected:
    // The base runs first: it adds customer 1's details and the two bank accounts, which the
    // dialogs opened on these slips need as well.
    void SetUp() override {
        OtherPcChangeWindows::SetUp();
        db::Connection& c = h.conn();
        const QDate day(2024, 5, 10);
        for (int key : {40, 41, 42, 43}) h.addSlip(key, 1, 5, QStringLiteral("판 매"), day);
        h.addSlip(44, 1, 6, QStringLiteral("구 매"), day);
        h.addSlip(45, 1, 9, QStringLiteral("견적서"), day);
        h.addSlip(46, 1, 7, QStringLiteral("메 모"), day, QStringLiteral("메모제목"));
        h.addSlip(47, 1, 7, QStringLiteral("메 모"), day, QStringLiteral("메모제목"));
        h.addSlip(48, 1, 3, QStringLiteral("수 금"), day, QStringLiteral("▒수금_현금"));
        h.addSlip(49, 1, 3, QStringLiteral("수 금"), day, QStringLiteral("▒수금_현금"));
        h.addSlip(50, 1, 22, QStringLiteral("입고파렛"), day, QStringLiteral("입고 파렛트"));
        h.addSlip(51, 1, 9, QStringLiteral("견적서"), day);
        for (int key : {45, 51})
            c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                     "PANMAE_NO, S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY) VALUES "
                                     "(?, ?, 1, '견적상품', 1, 500, 500)"),
                      {key * 10 + 1, key});
        // Limited to the slips added here, so the base rows keep their values. The edit stamps get
        // a fixed early time, which makes the later stamp of 2024-06-30 a real change. BIGO_2 gets
        // a value because it is the column the "another item" case overwrites.
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET GITANAME2 = '처음 메모', GITANAME1 = '처음 참고', "
                           "TOPGITAS3 = '세별도', SAEGUM_PRINT = '0', LOGIN_NAME = '관리자', "
                           "BIGO_2 = '처음 비고2', DATA_EDIT_DATE = '2024-05-10', "
                           "DATA_EDIT_TIME = '09:00:00' WHERE PANMAE_TOP_COUNT >= 40"));
        // Has to follow the update above, which sets the mark to '0' on this slip too.
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1' WHERE "
                           "PANMAE_TOP_COUNT = 43"));
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET SUB_MEMO = '처음 내용' WHERE "
                           "PANMAE_TOP_COUNT IN (46, 47)"));
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET NMONEY = 700, IBGUMPAY = 700, IBGUM_PAY1 = "
                           "700, BANK_NAME_S1 = '*금고(현금)' WHERE PANMAE_TOP_COUNT IN "
                           "(48, 49)"));
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET TOP_N_1 = 3, TOP_N_2 = 0 WHERE "
                           "PANMAE_TOP_COUNT = 50"));
        // Gives the interior deposit path a delivery date that the clerk leaves alone. The other
        // PC moves it from 2024-05-20 to 2024-06-01, and a save that wrote back everything the
        // dialog had read would undo that.
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET NABPUM_DATE = '2024-05-20' WHERE "
                           "PANMAE_TOP_COUNT = 51"));
        // The customer's counterpart to BIGO_2: the column the other PC changes in the "another
        // item" case when the path's table is GOGAEK.
        c.execute(
            QStringLiteral("UPDATE GOGAEK SET HANDPHON = '010-111-1111' WHERE "
                           "GOGAEKCOUNT = 1"));
        // Called again for the slips just added. The base fixture's slips get the numbers they
        // already had.
        numberSlips(c);
    }
};

}  // namespace

// Each parameter runs the whole table with one kind of change. The paths give the item as data,
// table, key, column and literal, so the statements of the other PC are built in the loop rather
// than written out for every combination.
TEST_P(OtherPcChangeDialogs, NoPathWritesOverAnotherPcsChangeOrWritesWhatTheClerkLeftAlone) {
    const Other other = GetParam();
    // Filled by position. The two flags at the end default to true, so a path names them only to
    // opt out: textItem is false where the column can't hold an empty text, and deletable is false
    // where the path's row is not the one the window was opened on.
    struct Path {
        const char* what;
        std::function<void(const Drive&)> open;
        QString table, keyColumn;
        int key;
        const char* item;         // the item the clerk changes
        Drive type;               // the change
        QString typed;            // the item as stored when the clerk's change is saved
        QString otherLiteral;     // the other PC's value of it, as SQL
        QString otherValue;       // and as stored
        Drive press, pressAgain;  // the save; the same again (empty: press)
        std::function<QString(QWidget*)> shown;
        const char* untouched;  // an item the window shows and the clerk leaves
        QString untouchedLiteral, untouchedValue;
        bool textItem = true;   // NULL and empty text are the same item
        bool deletable = true;  // the row the other PC deletes is the window's
    };
    const auto slip = [this](int key) {
        return [this, key](const Drive& d) { fromSlipList(key, d); };
    };
    const auto f12 = [](QWidget* w) { test::key(w, Qt::Key_F12); };
    const auto memoOf = [](QWidget* w) { return editor(w)->editorWidgets().RzDBEdit3->text(); };
    const auto typeMemo = [](QWidget* w) {
        retype(editor(w)->editorWidgets().RzDBEdit3, QStringLiteral("이 PC 메모"));
    };
    const QString slips = QStringLiteral("PANMAETOP"), slipKey = QStringLiteral("PANMAE_TOP_COUNT");
    const std::vector<Path> paths = {
        {"sales editor, the close (F12)",
         slip(40),
         slips,
         slipKey,
         40,
         "GITANAME2",
         typeMemo,
         QStringLiteral("이 PC 메모"),
         QStringLiteral("'다른 PC 메모'"),
         QStringLiteral("다른 PC 메모"),
         f12,
         {},
         memoOf,
         "GITANAME1",
         QStringLiteral("'다른 PC 참고'"),
         QStringLiteral("다른 PC 참고")},
        {"sales editor, the customer's memo on closing",
         slip(41),
         QStringLiteral("GOGAEK"),
         QStringLiteral("GOGAEKCOUNT"),
         1,
         "MEMOTOP",
         [](QWidget* w) {
             // The window belongs to slip 41, but the contested row is customer 1. That is why the
             // path's last flag is false: deleting the customer would not be deleting this
             // window's own row.
             editor(w)->editorWidgets().RzDBMemo3->setPlainText(QStringLiteral("이 PC 업체메모"));
         },
         QStringLiteral("이 PC 업체메모"),
         QStringLiteral("'다른 PC 업체메모'"),
         QStringLiteral("다른 PC 업체메모"),
         f12,
         {},
         [](QWidget* w) { return editor(w)->editorWidgets().RzDBMemo3->toPlainText(); },
         "TEL1",
         QStringLiteral("'02-999-0000'"),
         QStringLiteral("02-999-0000"),
         true,
         false},
        {"sales editor, the VAT mode", slip(42), slips, slipKey, 42, "TOPGITAS3", [](QWidget*) {},
         sales::vatKindText(2), QStringLiteral("'영세'"), QStringLiteral("영세"),
         [](QWidget* w) { child<QRadioButton>(w, "RzComboBox1_2")->click(); }, f12,
         [](QWidget* w) {
             // For this path the typing step is empty, because the click on the radio button both
             // changes and saves the VAT mode. The expected stored text is that of index 2, the
             // button which is clicked.
             return sales::vatKindText(editor(w)->editorWidgets().RzComboBox1->itemIndex());
         },
         "GITANAME2", QStringLiteral("'다른 PC 메모'"), QStringLiteral("다른 PC 메모")},
        {"sales editor of an invoiced slip, its memo on closing",
         slip(43),
         slips,
         slipKey,
         43,
         "GITANAME2",
         typeMemo,
         QStringLiteral("이 PC 메모"),
         QStringLiteral("'다른 PC 메모'"),
         QStringLiteral("다른 PC 메모"),
         f12,
         {},
         memoOf,
         "GITANAME1",
         QStringLiteral("'다른 PC 참고'"),
         QStringLiteral("다른 PC 참고")},
        {"purchase editor, the close",
         slip(44),
         slips,
         slipKey,
         44,
         "GITANAME2",
         typeMemo,
         QStringLiteral("이 PC 메모"),
         QStringLiteral("'다른 PC 메모'"),
         QStringLiteral("다른 PC 메모"),
         f12,
         {},
         memoOf,
         "GITANAME1",
         QStringLiteral("'다른 PC 참고'"),
         QStringLiteral("다른 PC 참고")},
        {"quotation editor, the close",
         slip(45),
         slips,
         slipKey,
         45,
         "NABPUM_JANGSO",
         [](QWidget* w) {
             retype(child<QLineEdit>(w, "RzDBEdit11"), QStringLiteral("이 PC 장소"));
         },
         QStringLiteral("이 PC 장소"),
         QStringLiteral("'다른 PC 장소'"),
         QStringLiteral("다른 PC 장소"),
         f12,
         {},
         [](QWidget* w) { return child<QLineEdit>(w, "RzDBEdit11")->text(); },
         "BIGO_1",
         QStringLiteral("'다른 PC 비고'"),
         QStringLiteral("다른 PC 비고")},
        {"memo window, saved and closed",
         slip(46),
         slips,
         slipKey,
         46,
         "SUB_MEMO",
         [](QWidget* w) {
             // The title stays as it was read, so it can serve as the item left alone: the other
             // PC's new title has to survive a save of the content.
             child<QPlainTextEdit>(w, "RzDBMemo2")->setPlainText(QStringLiteral("이 PC 내용"));
         },
         QStringLiteral("이 PC 내용"),
         QStringLiteral("'다른 PC 내용'"),
         QStringLiteral("다른 PC 내용"),
         [](QWidget* w) { child<QPushButton>(w, "RzBitBtn2")->click(); },
         {},
         [](QWidget* w) { return child<QPlainTextEdit>(w, "RzDBMemo2")->toPlainText(); },
         "PANMAENAME",
         QStringLiteral("'다른 PC 제목'"),
         QStringLiteral("다른 PC 제목")},
        {"memo window, asked on closing",
         slip(47),
         slips,
         slipKey,
         47,
         "SUB_MEMO",
         [](QWidget* w) {
             child<QPlainTextEdit>(w, "RzDBMemo2")->setPlainText(QStringLiteral("이 PC 내용"));
         },
         QStringLiteral("이 PC 내용"),
         QStringLiteral("'다른 PC 내용'"),
         QStringLiteral("다른 PC 내용"),
         [](QWidget* w) { w->close(); },
         {},
         [](QWidget* w) { return child<QPlainTextEdit>(w, "RzDBMemo2")->toPlainText(); },
         "PANMAENAME",
         QStringLiteral("'다른 PC 제목'"),
         QStringLiteral("다른 PC 제목")},
        {"collection dialog, the close",
         slip(48),
         slips,
         slipKey,
         48,
         "GITANAME1",
         [](QWidget* w) {
             ASSERT_TRUE(qobject_cast<ledgers::TPanMae_Hang_Form*>(w));
             retype(child<QLineEdit>(w, "RzDBEdit1"), QStringLiteral("이 PC 참고"));
         },
         QStringLiteral("이 PC 참고"),
         QStringLiteral("'다른 PC 참고'"),
         QStringLiteral("다른 PC 참고"),
         f12,
         {},
         [](QWidget* w) { return child<QLineEdit>(w, "RzDBEdit1")->text(); },
         "NMONEY",
         QStringLiteral("900"),
         QStringLiteral("900")},
        {"collection dialog, the account",
         slip(49),
         slips,
         slipKey,
         49,
         "BANK_NAME_S1",
         [](QWidget* w) {
             // Picks the account the way the first test does, index first and then the signal by
             // hand, since setting the index in code does not count as a user's choice. The column
             // stores the account's name, so "국민" is expected as it stands.
             auto* account = child<QComboBox>(w, "RzDBComboBox1");
             account->setCurrentIndex(account->findText(QStringLiteral("국민")));
             emit account->activated(account->currentIndex());
         },
         QStringLiteral("국민"),
         QStringLiteral("'다른 통장'"),
         QStringLiteral("다른 통장"),
         f12,
         {},
         [](QWidget* w) { return child<QComboBox>(w, "RzDBComboBox1")->currentText(); },
         "GITANAME1",
         QStringLiteral("'다른 PC 참고'"),
         QStringLiteral("다른 PC 참고")},
        {"pallet dialog, the close",
         slip(50),
         slips,
         slipKey,
         50,
         "GITANAME1",
         [](QWidget* w) {
             // The pallet path uses the slip's date as the item left alone. A stored date may read
             // back with a time behind it, which is why the comparison further down takes just as
             // many characters as the expected value has.
             retype(qobject_cast<sales::TPanMae_Palette_Form*>(w)->Edit1,
                    QStringLiteral("이 PC 참고"));
         },
         QStringLiteral("이 PC 참고"),
         QStringLiteral("'다른 PC 참고'"),
         QStringLiteral("다른 PC 참고"),
         [](QWidget* w) { qobject_cast<sales::TPanMae_Palette_Form*>(w)->RzBitBtn1->click(); },
         {},
         [](QWidget* w) { return qobject_cast<sales::TPanMae_Palette_Form*>(w)->Edit1->text(); },
         "PANMAEDATE",
         QStringLiteral("'2024-05-20'"),
         QStringLiteral("2024-05-20")},
        {"interior deposit dialog, the close",
         [this](const Drive& d) {
             h.chooseCustomer(1);
             // Uses its own slip 51, apart from the 45 of the quotation editor path, and builds
             // the dialog directly because it depends on the list's current record.
             ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 51));
             purchases::TGeun_IN_Hang_Form dialog;
             dialog.show();
             d(&dialog);
         },
         slips,
         slipKey,
         51,
         "NMONEY",
         [](QWidget* w) {
             retype(qobject_cast<purchases::TGeun_IN_Hang_Form*>(w)->CurrencyEdit1,
                    QStringLiteral("1000"));
         },
         QStringLiteral("1000"),
         QStringLiteral("5000"),
         QStringLiteral("5000"),
         [](QWidget* w) { qobject_cast<purchases::TGeun_IN_Hang_Form*>(w)->RzBitBtn1Click(); },
         {},
         [](QWidget* w) {
             return plain(qobject_cast<purchases::TGeun_IN_Hang_Form*>(w)->CurrencyEdit1->text());
         },
         "NABPUM_DATE",
         QStringLiteral("'2024-06-01'"),
         QStringLiteral("2024-06-01"),
         false},
    };

    OtherPc otherPc(h.t);
    for (const Path& p : paths) {
        // The loop skips a combination which does not apply to the path instead of failing it: no
        // deletion where the row is not the window's own, and no empty text in a numeric column.
        if (other == Other::Deleted && !p.deletable) continue;
        if (other == Other::EmptyForNull && !p.textItem) continue;
        SCOPED_TRACE(p.what);
        // Shared by the statements below, so the reads, the other PC's change and the stamps all
        // address the same row.
        const QString where = QStringLiteral(" WHERE %1 = %2").arg(p.keyColumn).arg(p.key);
        const QString item = QString::fromLatin1(p.item);
        const auto storedOf = [&](const QString& column) {
            return stored(QStringLiteral("SELECT %1 FROM %2").arg(column, p.table) + where);
        };
        const auto set = [&](const QString& column, const QString& literal) {
            return QStringLiteral("UPDATE %1 SET %2 = %3").arg(p.table, column, literal) + where;
        };
        // Changes the edit stamps and nothing else. Used alone it makes the row look edited
        // without any item having changed, which must not lead to a refusal.
        const QString stamps =
            QStringLiteral(
                "UPDATE %1 SET DATA_EDIT_DATE = '2024-06-30', DATA_EDIT_TIME = '12:34:56'")
                .arg(p.table) +
            where;
        // Has to happen before the window opens, so that NULL is what the window reads. The other
        // PC then stores '' in its place; to the clerk the two look the same, so the save must
        // treat them as no change.
        if (other == Other::EmptyForNull) h.conn().execute(set(item, QStringLiteral("NULL")));
        const bool same = other == Other::SameStamped || other == Other::SameDuringWait ||
                          other == Other::SamePlain;
        // Names the column and value that must still stand at the end. It starts as the contested
        // item, which is right for the three "same" cases, and the branches below replace or clear
        // it for the others.
        QString otherColumn = item, otherValue = p.otherValue;
        if (other == Other::Another) {
            // Neither column belongs to what the paths change, but each lies in the very row that
            // is saved. A save that wrote the full row back would overwrite it.
            otherColumn = p.table == QLatin1String("GOGAEK") ? QStringLiteral("HANDPHON")
                                                             : QStringLiteral("BIGO_2");
            otherValue = QStringLiteral("다른 PC 값");
        } else if (other == Other::Untouched) {
            otherColumn = QString::fromLatin1(p.untouched);
            otherValue = p.untouchedValue;
        } else if (!same) {
            otherColumn.clear();  // nothing of the other PC's to keep
        }
        bool driven = false;
        // The returns inside this lambda end the drive only. The window is closed afterwards and
        // the check behind open() still runs for those cases.
        p.open([&](QWidget* w) {
            driven = true;
            QPointer<QWidget> window(w);
            p.type(w);
            rec.messages.clear();
            switch (other) {
                case Other::SameStamped:
                    // Two statements, both finished before the press: first the item, then the
                    // stamps. The save meets no held row here and has to notice the change by what
                    // is stored.
                    h.t.secondConnection()->execute(set(item, p.otherLiteral));
                    h.t.secondConnection()->execute(stamps);
                    break;
                case Other::SameDuringWait:
                    // The one case where the row is still held when the press begins; the commit
                    // comes while the save is waiting for it.
                    otherPc.hold(set(item, p.otherLiteral));
                    break;
                case Other::SamePlain:
                    // The stamps stay as the window read them. A save that compared stamps alone
                    // would see nothing and write over the other PC's value, so the item itself
                    // has to be compared.
                    h.t.secondConnection()->execute(set(item, p.otherLiteral));
                    break;
                case Other::Another:
                    // otherValue is kept without quotes, because it is also compared with the
                    // stored text later on; the quotes are added here for the statement.
                    h.t.secondConnection()->execute(
                        set(otherColumn, QStringLiteral("'%1'").arg(otherValue)));
                    break;
                case Other::Untouched:
                    h.t.secondConnection()->execute(set(otherColumn, p.untouchedLiteral));
                    break;
                case Other::Stamps:
                    h.t.secondConnection()->execute(stamps);
                    break;
                case Other::Deleted:
                    // Freed of its invoice first: a held slip is deleted by no one.
                    if (p.key == 43) sales::releaseInvoiceMark(*h.t.secondConnection(), 43);
                    // The lines go before their slip, so that no line is left pointing at a slip
                    // that is gone.
                    h.t.secondConnection()->execute(
                        QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = %1")
                            .arg(p.key));
                    h.t.secondConnection()->execute(
                        QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = %1")
                            .arg(p.key));
                    break;
                case Other::EmptyForNull:
                    h.t.secondConnection()->execute(set(item, QStringLiteral("''")));
                    break;
            }
            p.press(w);
            const QStringList refusals =
                rec.messages.filter(QRegularExpression(QStringLiteral("^\\[저장실패\\]")));
            // A deleted slip is not a refused save: no "[저장실패]" may appear, one message must speak
            // of the deletion, and the count of 0 shows that the save did not insert the slip
            // again.
            if (other == Other::Deleted) {
                EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
                EXPECT_EQ(rec.messages.filter(QStringLiteral("삭제")).size(), 1)
                    << "the deleted slip was not told: " << rec.messages.join('\n').toStdString();
                EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP") + where),
                          QStringLiteral("0"));
                return;
            }
            if (!same) {
                EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
                // Nothing contested, so the first press has to save. Each path's press leaves the
                // clerk's value stored by the time it returns, which is why it can be read here,
                // before the window is closed.
                EXPECT_EQ(storedOf(item), p.typed);
                if (!otherColumn.isEmpty()) {
                    // Compares the leading characters, since a date may come back with a time
                    // behind it: of a text starting "2024-05-20", the first 10 characters are
                    // taken.
                    EXPECT_EQ(storedOf(otherColumn).left(otherValue.size()), otherValue)
                        << "the other PC's change was written over";
                }
                return;
            }
            if (other == Other::SameDuringWait) {
                EXPECT_TRUE(otherPc.committed) << "the save did not wait for the other PC";
            }
            ASSERT_EQ(refusals.size(), 1) << rec.messages.join('\n').toStdString();
            // The refusal has to name the row it concerns. For the path that contests the
            // customer's memo, that is the customer and not the slip the window was opened on.
            EXPECT_TRUE(refusals[0].contains(
                p.table == QLatin1String("GOGAEK") ? QStringLiteral("가나상사") : shownSlip(p.key)))
                << refusals[0].toStdString();
            EXPECT_EQ(storedOf(item), p.otherValue);
            ASSERT_TRUE(window && window->isVisible()) << "the window did not stay";
            EXPECT_EQ(p.shown(w), p.otherValue) << "the window hides the other PC's value";
            rec.messages.clear();
            (p.pressAgain ? p.pressAgain : p.press)(w);
            EXPECT_TRUE(rec.messages.filter(QRegularExpression(QStringLiteral("^\\[저장실패\\]")))
                            .isEmpty())
                << rec.messages.join('\n').toStdString();
            // The second press comes without typing anything, so the clerk's refused text must be
            // gone for good and not be sent again.
            EXPECT_EQ(storedOf(item), p.otherValue);
        });
        EXPECT_TRUE(driven);
        if (!otherColumn.isEmpty() && other != Other::Deleted) {
            // Read once more after the window has closed. Closing can save too, and a write made
            // at that point would escape the checks inside the drive.
            EXPECT_EQ(storedOf(otherColumn).left(otherValue.size()),
                      same ? p.otherValue : otherValue)
                << "whatever closed the window wrote over the other PC's change";
        }
    }
}

// Turns the table into one test per kind of change, named by otherName. A kind added to the enum
// is not run until it is listed here, and it needs its name in otherName at the same position.
INSTANTIATE_TEST_SUITE_P(EveryKindOfChange, OtherPcChangeDialogs,
                         testing::Values(Other::SameStamped, Other::SameDuringWait,
                                         Other::SamePlain, Other::Another, Other::Untouched,
                                         Other::Stamps, Other::Deleted, Other::EmptyForNull),
                         otherName);

// Another PC saves the slip while the editor is open on it (no wait: its
// stamps tell). The editor's save reloads the slip; a field the clerk typed
// that the other PC changed too is refused with "[저장실패]" naming it,
// nothing written and the other PC's value shown; the clerk's other typed
// field is carried, and the press after that saves it. A field only the other
// PC changed is simply kept beside the clerk's.
TEST_F(OtherPcChangeWindows, TheConflictReloadKeepsTheOtherPcsValueOfAFieldTypedHereToo) {
    const auto f12 = [](QWidget* w) { test::key(w, Qt::Key_F12); };
    // The payment dialog and the preview, when they open, are closed unsaved
    // by fromSlipList.
    const auto f5 = [](QWidget* w) { test::key(w, Qt::Key_F5); };
    const auto f9 = [](QWidget* w) { test::key(w, Qt::Key_F9); };
    // Here the save is a side effect: adding a line posts the slip's header as well, so a conflict
    // in the header has to hold back the line too. The entry fields are filled anew on each call,
    // which lets the second press add the same line again.
    const auto addLine = [](QWidget* w) {
        const sales::SlipEditorWidgets& e = editor(w)->editorWidgets();
        e.RzEdit2->setText(QStringLiteral("추가상품"));
        e.CurrencyEdit3->setText(QStringLiteral("1"));
        e.CurrencyEdit2->setText(QStringLiteral("300"));
        e.RzBitBtn1->click();
    };
    // addsLine marks the presses whose result is checked while the editor is still open. For the
    // others, the saved fields are read after the editor has closed.
    const struct {
        const char* what;
        int slip;
        Drive press;
        bool addsLine;
    } presses[] = {
        {"sales editor, the close (F12)", 30, f12, false},
        {"sales editor, a line added", 31, addLine, true},
        {"purchase editor, the close (F12)", 34, f12, false},
        {"purchase editor, a line added", 34, addLine, true},
        {"sales editor, the payment (F5)", 30, f5, false},
        {"purchase editor, the payment (F5)", 34, f5, false},
        {"sales editor, the print (F9)", 30, f9, false},
        {"purchase editor, the print (F9)", 34, f9, false},
    };
    // Counts across all the runs so that each change by the other PC is new, though the slips are
    // reused. The third run stores "다른 PC 3" at 11:00:03. The eight presses with two runs each end
    // at 16, which stays within the two digits for seconds.
    int stamp = 0;
    for (const auto& p : presses) {
        for (const bool sameField : {true, false}) {
            SCOPED_TRACE(testing::Message() << p.what << (sameField ? ", the same field" : ""));
            const int key = p.slip;
            const auto column = [&](const char* c) {
                return stored(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = %2")
                                  .arg(QLatin1String(c))
                                  .arg(key));
            };
            const auto lineCount = [&] {
                return stored(
                           QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = %1")
                               .arg(key))
                    .toInt();
            };
            // The slips come round several times, so the three checked fields are put back before
            // each run. Added lines are not removed, which is why the line count is taken anew
            // just below and compared as a difference.
            h.conn().execute(
                QStringLiteral("UPDATE PANMAETOP SET GITANAME2 = '처음 메모', GITANAME1 = "
                               "'처음 참고', PANMAEDATE = '2024-05-10' WHERE PANMAE_TOP_COUNT = ?"),
                {key});
            const QString otherColumn = QLatin1String(sameField ? "GITANAME2" : "GITANAME1");
            const QString otherValue = QStringLiteral("다른 PC %1").arg(++stamp);
            const int linesBefore = lineCount();
            bool driven = false;
            fromSlipList(key, [&](QWidget* w) {
                driven = true;
                QPointer<QWidget> window(w);
                const sales::SlipEditorWidgets& e = editor(w)->editorWidgets();
                // Two typed fields with different fates: the memo is the one the other PC may
                // change too, and the date is the one that must survive the reload in both
                // variants.
                retype(e.RzDBEdit3, QStringLiteral("이 PC 메모"));
                e.RzDBDateTimeEdit1->setDate(QDate(2024, 5, 11));
                // The other PC's save, committed: its stamps change with it.
                h.t.secondConnection()->execute(
                    QStringLiteral("UPDATE PANMAETOP SET %1 = ?, DATA_EDIT_DATE = '2024-05-17', "
                                   "DATA_EDIT_TIME = ? WHERE PANMAE_TOP_COUNT = ?")
                        .arg(otherColumn),
                    {otherValue, QStringLiteral("11:00:%1").arg(stamp, 2, 10, QLatin1Char('0')),
                     key});
                rec.messages.clear();
                p.press(w);
                const QStringList refusals =
                    rec.messages.filter(QRegularExpression(QStringLiteral("^\\[저장실패\\]")));
                // With different fields the one press is enough. The reload brings in the other
                // PC's reference and the clerk's memo is put on top; where a line is added, both
                // can be read at once.
                if (!sameField) {
                    EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
                    EXPECT_EQ(column("GITANAME1"), otherValue);
                    if (p.addsLine) {
                        EXPECT_EQ(lineCount(), linesBefore + 1);
                        EXPECT_EQ(column("GITANAME2"), QStringLiteral("이 PC 메모"));
                    }
                    return;
                }
                ASSERT_EQ(refusals.size(), 1) << rec.messages.join('\n').toStdString();
                EXPECT_TRUE(refusals[0].contains(shownSlip(key))) << refusals[0].toStdString();
                // Naming the slip is not enough here: the message also has to say which field
                // clashed, by the label of the memo field.
                EXPECT_TRUE(refusals[0].contains(QStringLiteral("전표메모")))
                    << refusals[0].toStdString();
                EXPECT_EQ(column("GITANAME2"), otherValue);
                // The date was not contested, yet it must not be stored: the refusal covers the
                // header as a whole. Ten characters are taken because the column may come back
                // with a time.
                EXPECT_EQ(column("PANMAEDATE").left(10), QStringLiteral("2024-05-10"))
                    << "written half";
                EXPECT_EQ(lineCount(), linesBefore);
                ASSERT_TRUE(window && window->isVisible()) << "the editor did not stay";
                // The reload treats the two typed fields differently. The contested memo gives way
                // to the other PC's text, while the typed date stays in its field, still unsaved,
                // for the next press.
                EXPECT_EQ(e.RzDBEdit3->text(), otherValue) << "the other PC's memo is hidden";
                EXPECT_EQ(e.RzDBDateTimeEdit1->date(), QDate(2024, 5, 11)) << "the date was lost";

                // Seen: the same press saves the clerk's date beside the other PC's memo.
                rec.messages.clear();
                p.press(w);
                for (const QString& m : rec.messages)
                    EXPECT_FALSE(m.startsWith(QStringLiteral("[저장실패]"))) << m.toStdString();
                if (p.addsLine) {
                    // One more line in all, not two: the refused press must have left none behind,
                    // although the same line was entered both times.
                    EXPECT_EQ(lineCount(), linesBefore + 1);
                    EXPECT_EQ(column("PANMAEDATE").left(10), QStringLiteral("2024-05-11"));
                }
            });
            EXPECT_TRUE(driven);
            // However the editor closed, the other PC's change stands beside the clerk's.
            EXPECT_EQ(column(sameField ? "GITANAME2" : "GITANAME1"), otherValue);
            if (!sameField) {
                EXPECT_EQ(column("GITANAME2"), QStringLiteral("이 PC 메모"));
            }
            // May 11 in every run, contested or not. In the contested runs it got in by the second
            // press or on the way to closing, in the others by the first.
            EXPECT_EQ(column("PANMAEDATE").left(10), QStringLiteral("2024-05-11"));
        }
    }
}

// Without a wait, the usual case: another PC saved before the clerk pressed
// save. Each window path × what the other PC did: the same item (by plain SQL
// without the program's stamps, or as the program saves, stamps and all) is
// refused naming it, the window shows the stored value and the second press
// keeps it beside the clerk's other change; another item, the stamps alone,
// or an empty text stored over a NULL the window read refuse nothing, and an
// item the clerk left alone is never written back; a row deleted is told as
// gone, naming it, the form goes after its box and nothing comes back.
TEST_F(OtherPcChangeWindows, AFirstPressComparesEachItemItWritesAndTellsADeletedRow) {
    // Describes three items per form besides the contested one: the clerk's other change, one the
    // clerk leaves alone, and one that is read as NULL. The base values are written back before
    // each case, so the cases don't build on one another. title is the field's label and naming
    // the record's, and a refusal must contain both.
    struct Path {
        const char* what;
        std::function<void(const Drive&)> open;
        QString table, keyWhere;
        const char* widget;  // the item both change
        QString column, base, typed;
        const char* alsoWidget;  // the clerk's other change
        QString alsoColumn, alsoBase, alsoTyped;
        QString untouched, untouchedBase;  // an item the clerk leaves alone
        const char* nullWidget;            // an item read as NULL
        QString nullColumn;
        QString title, naming, goneNaming;
        Drive press;
        Drive cancel;
        QString restore;  // the row as first stored
    };
    // Puts product 700 back after a case has deleted it. Its values have to agree with the base
    // values in the table below.
    const QString product = QStringLiteral(
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, SIL_HEUNJAEGO, "
        "MAEIBDANGA, MAECHULDANGA, SOBIJAGA, JAEGUBUNK1_S, JAE_STOP) VALUES "
        "(700, '새우깡', '90g', 5, 5, 100, 130, 160, '기본분류', '사용')");
    const auto customerForm = [this](const Drive& d) {
        h.chooseCustomer(1);
        test::WhenModal drive(d);
        customers::changeCustomer(nullptr);
        EXPECT_TRUE(drive.fired);
    };
    const auto productForm = [this](bool followIntoSlips) {
        return [this, followIntoSlips](const Drive& d) {
            settings::setLanCon1(QStringLiteral("P_SURANG_GUBUN"),
                                 QLatin1String(followIntoSlips ? "2" : "1"));
            products::ProductQuery q;
            q.where = QStringLiteral("JAEPUMCOUNT = :K");
            q.params.insert(QStringLiteral("K"), 700);
            products::openProductQuery(h.conn(), h.ds("Jae_Q1"), q);
            test::WhenModal drive(d);
            products::changeCurrentProduct(nullptr);
            EXPECT_TRUE(drive.fired);
        };
    };
    const auto click = [](const char* name) {
        return [name](QWidget* w) { child<QPushButton>(w, name)->click(); };
    };
    // The customer form has an empty restore statement. That works because its table is visited
    // once and the deletion is its last case. A second path on customer 1, or a case after the
    // deletion, would need a real statement there.
    const std::vector<Path> paths = {
        {"customer form, saved with F12",
         customerForm,
         QStringLiteral("GOGAEK"),
         QStringLiteral("GOGAEKCOUNT = 1"),
         "RzDBEdit3",
         QStringLiteral("TEL1"),
         QStringLiteral("02-111-1111"),
         QStringLiteral("02-333-3333"),
         "RzDBEdit6",
         QStringLiteral("FAX"),
         QStringLiteral("02-111-2222"),
         QStringLiteral("02-444-4444"),
         QStringLiteral("UPTAE"),
         QStringLiteral("도소매"),
         "RzDBEdit5",
         QStringLiteral("HANDPHON"),
         QStringLiteral("대표전화"),
         QStringLiteral("가나상사"),
         QStringLiteral("거래처 '가나상사'"),
         [](QWidget* w) { test::key(w, Qt::Key_F12); },
         click("Cancel_RzBitBtn1"),
         {}},
        {"product form, saved and closed",
         productForm(false),
         QStringLiteral("JAEPUM"),
         QStringLiteral("JAEPUMCOUNT = 700"),
         "RzDBEdit15",
         QStringLiteral("MAECHULDANGA"),
         QStringLiteral("130"),
         QStringLiteral("150"),
         "RzDBEdit16",
         QStringLiteral("SOBIJAGA"),
         QStringLiteral("160"),
         QStringLiteral("200"),
         QStringLiteral("GUGAEK"),
         QStringLiteral("90g"),
         "RzDBEdit4",
         QStringLiteral("COLOR"),
         QStringLiteral("매출단가"),
         QStringLiteral("새우깡"),
         QStringLiteral("제품(상품) '새우깡'"),
         click("RzBitBtn2"),
         click("RzBitBtn3"),
         product},
        {"product form, a rename that follows into the slips",
         productForm(true),
         QStringLiteral("JAEPUM"),
         QStringLiteral("JAEPUMCOUNT = 700"),
         "RzDBEdit1",
         QStringLiteral("JAEPUMNAME"),
         QStringLiteral("새우깡"),
         QStringLiteral("이 PC 이름"),
         "RzDBEdit16",
         QStringLiteral("SOBIJAGA"),
         QStringLiteral("160"),
         QStringLiteral("210"),
         QStringLiteral("GUGAEK"),
         QStringLiteral("90g"),
         "RzDBEdit4",
         QStringLiteral("COLOR"),
         QStringLiteral("제품/상품명"),
         QStringLiteral("제품(상품)"),
         QStringLiteral("제품(상품) '새우깡'"),
         click("RzBitBtn2"),
         click("RzBitBtn3"),
         product},
    };
    // Hides the enum of the same name declared above for the length of this test; the two have
    // different members.
    enum class Other { Same, SameStamped, Another, StampsOnly, EmptyOverNull, Deleted };
    // The deletion has to stay last, since the cases before it need the row. The loop can put a
    // product back, but has no statement for the customer.
    const struct {
        const char* what;
        Other other;
    } others[] = {
        {"the same item by plain SQL", Other::Same},
        {"the same item saved with stamps", Other::SameStamped},
        {"another item", Other::Another},
        {"the stamps only", Other::StampsOnly},
        {"an empty text over the NULL read", Other::EmptyOverNull},
        {"the row deleted", Other::Deleted},
    };
    // One text that fits all three contested columns: a telephone number, a price and a product
    // name.
    const QString otherValue = QStringLiteral("777");
    const QString otherUntouched = QStringLiteral("다른 PC 값");
    // Just the assignments, without UPDATE or WHERE, so they can stand alone or be joined to an
    // item's change and go in with it as a single statement.
    const QString stamps = QStringLiteral(
        "LOGIN_NAME = '다른사람', DATA_EDIT_GUBUN = '수정', DATA_EDIT_DATE = '2024-06-01', "
        "DATA_EDIT_TIME = '11:11:11'");
    for (const Path& p : paths) {
        for (const auto& o : others) {
            SCOPED_TRACE(testing::Message() << p.what << ", " << o.what);
            // Commas are removed so that numbers compare cleanly. A row that is gone reads as
            // empty, which the deletion case uses to show that it has not come back.
            const auto item = [&](const QString& column) {
                return plain(stored(
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, p.table, p.keyWhere)));
            };
            // Takes the connection as an argument because both sides use it: the test's own to
            // reset the row, and the second one to play the other PC.
            const auto set = [&](db::Connection& c, const QString& assignments) {
                c.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                              .arg(p.table, assignments, p.keyWhere));
            };
            // The row the last path's last case deleted, put back as first stored.
            if (stored(
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(p.table, p.keyWhere)) ==
                QLatin1String("0"))
                h.conn().execute(p.restore);
            set(h.conn(), QStringLiteral("%1 = '%2', %3 = '%4', %5 = '%6', %7 = NULL")
                              .arg(p.column, p.base, p.alsoColumn, p.alsoBase, p.untouched,
                                   p.untouchedBase, p.nullColumn));
            // A second session on the same database, opened after the reset, so that its changes
            // reach the form as another PC's would.
            std::unique_ptr<db::Connection> other = h.t.secondConnection();
            bool driven = false;
            p.open([&](QWidget* w) {
                driven = true;
                QPointer<QWidget> window(w);
                retype(child<QLineEdit>(w, p.widget), p.typed);
                retype(child<QLineEdit>(w, p.alsoWidget), p.alsoTyped);
                // The clerk types into this field in one case only. The other PC has put '' where
                // the form read NULL, and the clerk's text must go in without a refusal.
                if (o.other == Other::EmptyOverNull)
                    retype(child<QLineEdit>(w, p.nullWidget), QStringLiteral("이 PC 값"));
                switch (o.other) {
                    case Other::Same:
                        set(*other, QStringLiteral("%1 = '%2'").arg(p.column, otherValue));
                        break;
                    case Other::SameStamped:
                        set(*other,
                            QStringLiteral("%1 = '%2', %3").arg(p.column, otherValue, stamps));
                        break;
                    case Other::Another:
                        set(*other, QStringLiteral("%1 = '%2'").arg(p.untouched, otherUntouched));
                        break;
                    case Other::StampsOnly:
                        set(*other, stamps);
                        break;
                    case Other::EmptyOverNull:
                        set(*other, QStringLiteral("%1 = ''").arg(p.nullColumn));
                        break;
                    case Other::Deleted:
                        other->execute(
                            QStringLiteral("DELETE FROM %1 WHERE %2").arg(p.table, p.keyWhere));
                        break;
                }
                rec.messages.clear();
                p.press(w);
                const QStringList refusals =
                    rec.messages.filter(QRegularExpression(QStringLiteral("^\\[저장실패\\]")));
                if (o.other == Other::Deleted) {
                    // The wording of a deletion differs from that of a refusal, so it is searched
                    // for separately. value(0) gives an empty string when there was no such
                    // message, so the next check fails normally instead of reading past the end of
                    // the list.
                    const QStringList gone =
                        rec.messages.filter(QStringLiteral("다른 PC에서 삭제되었습니다"));
                    EXPECT_EQ(gone.size(), 1) << rec.messages.join('\n').toStdString();
                    EXPECT_TRUE(gone.value(0).contains(p.goneNaming))
                        << gone.value(0).toStdString();
                    EXPECT_TRUE(item(p.column).isEmpty()) << "the deleted row came back";
                    // Nothing is left to save: the form goes after its box.
                    EXPECT_TRUE(window && !window->isVisible()) << "the form stayed on it";
                    // Reached when the check above has already failed. The form is closed through
                    // its cancel button with "no" as the answer, so that its modal loop ends and
                    // the run goes on; the answer is then set back for the cases that follow.
                    if (window && window->isVisible()) {
                        rec.answer = false;
                        p.cancel(w);
                        rec.answer = true;
                    }
                    return;
                }
                // Nothing more to do in the form for these cases: the first press must have saved,
                // and the values are compared after the form has closed.
                if (o.other != Other::Same && o.other != Other::SameStamped) {
                    EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
                    return;
                }
                ASSERT_EQ(refusals.size(), 1) << rec.messages.join('\n').toStdString();
                EXPECT_TRUE(refusals[0].contains(p.title) && refusals[0].contains(p.naming))
                    << refusals[0].toStdString();
                EXPECT_EQ(item(p.column), otherValue);
                // The clerk's second change must still be at its base value, for example 160 and
                // not the typed 200, until the press is repeated.
                EXPECT_EQ(item(p.alsoColumn), p.alsoBase) << "written half";
                ASSERT_TRUE(window && window->isVisible()) << "the window did not stay";
                EXPECT_EQ(plain(child<QLineEdit>(w, p.widget)->text()), otherValue)
                    << "the window hides the other PC's value";
                // Seen: the same press saves the clerk's other change and keeps the other value.
                rec.messages.clear();
                p.press(w);
                for (const QString& m : rec.messages)
                    EXPECT_FALSE(m.startsWith(QStringLiteral("[저장실패]"))) << m.toStdString();
            });
            EXPECT_TRUE(driven);
            // There is no row left whose columns could be compared, so this case looks at the list
            // instead and skips the checks below.
            if (o.other == Other::Deleted) {
                // The list the form was opened from no longer shows the row.
                const bool customer = p.table == QLatin1String("GOGAEK");
                db::Dataset& list = h.ds(customer ? "Go_Query1" : "Jae_Q1");
                EXPECT_FALSE(list.locate(customer ? QStringLiteral("GOGAEKCOUNT")
                                                  : QStringLiteral("JAEPUMCOUNT"),
                                         customer ? 1 : 700))
                    << "the deleted row stays listed";
                continue;
            }
            // A refused case ends with the other PC's 777 in the contested column, and the others
            // end with the clerk's value. The clerk's second change is stored either way, by the
            // second press or by the first.
            const bool refused = o.other == Other::Same || o.other == Other::SameStamped;
            EXPECT_EQ(item(p.column), refused ? otherValue : p.typed);
            EXPECT_EQ(item(p.alsoColumn), p.alsoTyped);
            // What the clerk left alone is the other PC's, never written back.
            EXPECT_EQ(item(p.untouched),
                      o.other == Other::Another ? otherUntouched : p.untouchedBase);
            // The clerk's text replaces the empty one. In the cases where this column was not
            // typed, it is not checked.
            if (o.other == Other::EmptyOverNull) {
                EXPECT_EQ(item(p.nullColumn), QStringLiteral("이 PC 값"));
            }
        }
    }
}

// A row another PC deleted while its form was open: every press that saves
// it (and the close that asks first) tells it once by its name and the form
// goes, whatever the press; the list no longer shows the row and nothing
// comes back.
TEST_F(OtherPcChangeWindows, ARowAnotherPcDeletedClosesItsFormByEveryPressThatSaves) {
    struct Press {
        const char* what;
        bool customer;
        Drive press;
    };
    const auto click = [](const char* name) {
        return [name](QWidget* w) { child<QPushButton>(w, name)->click(); };
    };
    const auto f = [](Qt::Key k) { return [k](QWidget* w) { test::key(w, k); }; };
    // Three presses for the customer form and three for the product form. Those marked as asked
    // put a question first, which is answered with yes, so that the way through the question ends
    // in a save as well.
    const Press presses[] = {
        {"customer form, F12 (asked, 예)", true, f(Qt::Key_F12)},
        {"customer form, Esc (asked, 예)", true, f(Qt::Key_Escape)},
        {"customer form, 저장후 판매전표 작성 (F5)", true, f(Qt::Key_F5)},
        {"product form, 저장 (RzBitBtn2)", false, click("RzBitBtn2")},
        {"product form, 저장후 신규 (RzBitBtn1)", false, click("RzBitBtn1")},
        {"product form, 닫기 (asked, 예)", false, click("RzBitBtn3")},
    };
    const QString product = QStringLiteral(
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, SIL_HEUNJAEGO, "
        "MAEIBDANGA, MAECHULDANGA, SOBIJAGA, JAEGUBUNK1_S, JAE_STOP) VALUES "
        "(700, '새우깡', '90g', 5, 5, 100, 130, 160, '기본분류', '사용')");
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        // The row the case before deleted, back as first stored.
        if (stored(QStringLiteral("SELECT COUNT(*) FROM JAEPUM WHERE JAEPUMCOUNT = 700")) ==
            QLatin1String("0"))
            h.conn().execute(product);
        // Customer 9 is used because the fixture's slips all belong to customer 1; the row to be
        // deleted has none. It is added again by the case that follows a deletion.
        if (stored(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT = 9")) ==
            QLatin1String("0"))
            h.addCustomer(9, QStringLiteral("다라상회"));
        std::unique_ptr<db::Connection> other = h.t.secondConnection();
        const QString table = p.customer ? QStringLiteral("GOGAEK") : QStringLiteral("JAEPUM");
        const QString key =
            p.customer ? QStringLiteral("GOGAEKCOUNT") : QStringLiteral("JAEPUMCOUNT");
        const int row = p.customer ? 9 : 700;
        bool driven = false;
        // Starts at -1 so that a drive that never ran is not mistaken for a form that closed: 0
        // means gone or hidden, 1 still visible.
        int visibleAfter = -1;
        const Drive drive = [&](QWidget* w) {
            driven = true;
            QPointer<QWidget> window(w);
            // Gives the form an unsaved change, so that the press has something to save when it
            // finds the row missing.
            retype(child<QLineEdit>(w, p.customer ? "RzDBEdit3" : "RzDBEdit16"),
                   p.customer ? QStringLiteral("02-333-3333") : QStringLiteral("200"));
            other->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key), {row});
            rec.messages.clear();
            rec.answer = true;
            p.press(w);
            // Taken before the form is closed by force a few lines down. Read later, it would
            // report that the form was gone even if the press had left it open.
            visibleAfter = window && window->isVisible() ? 1 : 0;
            const QStringList gone =
                rec.messages.filter(QStringLiteral("다른 PC에서 삭제되었습니다"));
            EXPECT_EQ(gone.size(), 1) << rec.messages.join('\n').toStdString();
            EXPECT_TRUE(gone.value(0).contains(p.customer ? QStringLiteral("다라상회")
                                                          : QStringLiteral("새우깡")))
                << gone.value(0).toStdString();
            if (window && window->isVisible()) window->close();
        };
        if (p.customer) {
            // Both branches arm the drive and then open the form, whose call returns after it has
            // closed. The checks that follow therefore see the database and the list in their
            // final state.
            h.chooseCustomer(9);
            test::WhenModal when(drive);
            customers::changeCustomer(nullptr);
        } else {
            products::ProductQuery q;
            q.where = QStringLiteral("JAEPUMCOUNT = :K");
            q.params.insert(QStringLiteral("K"), 700);
            products::openProductQuery(h.conn(), h.ds("Jae_Q1"), q);
            test::WhenModal when(drive);
            products::changeCurrentProduct(nullptr);
        }
        EXPECT_TRUE(driven);
        EXPECT_EQ(visibleAfter, 0) << "the form stayed on the deleted row";
        EXPECT_EQ(
            stored(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(table, key).arg(row)),
            QStringLiteral("0"))
            << "the deleted row came back";
        // Looks in the list the form was opened from. Deleting the row on the second connection
        // does not touch it, so the program has to have dropped the row from the list itself.
        db::Dataset& list = h.ds(p.customer ? "Go_Query1" : "Jae_Q1");
        EXPECT_FALSE(list.locate(key, row)) << "the deleted row stays listed";
    }
}
