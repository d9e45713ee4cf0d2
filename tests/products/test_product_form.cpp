// The product registration form driven headless on a real database: closing,
// deleting a cleared product, renames that follow into the slip lines in one
// transaction with the save, the duplicate warnings and copy mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/session.h"
#include "core/settings.h"
#include "products/productpicks.h"
#include "products/windows/jaepumform.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::products;
using vimbo::test::WhenModal;

namespace {

// Korean literals reach this as UTF-8 bytes; decoding them as Latin-1 would turn each byte into a
// character of its own and no comparison with a screen text would match.
QString u(const char* s) { return QString::fromUtf8(s); }

void ensureApp() { test::ensureApp("products_form"); }
using test::key;

using test::retype;

// Looks through all descendants for one with both this class and this object name. gtest's fatal
// assertions need a void function, so a miss is recorded with EXPECT, naming the widget asked for,
// and null is returned.
template <class T>
T* child(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Key of the one product SetUp inserts. stored() reads this row unless told another key, and
// addLine() ties its slip lines to it.
constexpr int kProduct = 700;

// gtest builds a new fixture for each test, so db and rec start fresh and SetUp seeds a single
// product. Tests open that row in the shared dataset, let the form work on it, then compare the
// dataset, the database and the recorded messages.
class ProductForm : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        session().userName = u("김담당");
        session().workingDate = QStringLiteral("2024-05-17");
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("1"));
        // "2" makes a rename follow into the slip lines, "1" leaves them alone; the rename test
        // sets its own value for each case.
        settings::setLanCon1(QStringLiteral("P_SURANG_GUBUN"), QStringLiteral("2"));
        // Later expectations rest on these values: name, size and code for the duplicate check,
        // stock 50 and prices 100 and 130 for the copy, unit EA for the unsaved edit. Change one
        // here and the test that reads it back must change too.
        db.conn().execute(
            QStringLiteral(
                "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAEPUMCODE, HEUNJAEGO, "
                "SIL_HEUNJAEGO, GICHO_JAEGO, CHANGGO_01, MAEIBDANGA, MAECHULDANGA, SOBIJAGA, "
                "JAEGUBUNK1_S, DANWI, BOGUANWICHI, JAE_STOP) VALUES (?, '새우깡', '90g', '880123', "
                "50, 50, 0, 0, 100, 130, 150, '기본분류', 'EA', 'A-1', '사용')"),
            {kProduct});
    }
    // The session is not a member of the fixture, so the user name set in SetUp has to be taken
    // back by hand.
    void TearDown() override { session().userName.clear(); }

    // The form works on this same dataset. That is why opening a row here chooses what
    // changeCurrentProduct edits, and why the current row after a save gives the key of a new
    // product.
    db::Dataset& jae() { return *db.dm().dataset(QStringLiteral("Jae_Q1")); }

    // Has to run before changeCurrentProduct, which edits the row left current here. A failed row
    // count ends only this helper, not the test that called it.
    void openProduct() {
        ProductQuery q;
        q.where = QStringLiteral("JAEPUMCOUNT = :K");
        q.params.insert(QStringLiteral("K"), kProduct);
        openProductQuery(db.conn(), jae(), q);
        ASSERT_EQ(jae().rowCount(), 1);
    }

    // A slip line holds its own copy of the product's name, size and category, so the name may
    // differ from the product's. The key also sets the line's place in lines().
    void addLine(int key, const char* name) {
        db.conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, "
                                         "S_JAEPUM_NAME, S_GUGAEK, H_CODE) VALUES (?, ?, ?, "
                                         "'90g', '기본분류')"),
                          {key, kProduct, u(name)});
    }

    // Gives the copies in all slip lines as one string, such as "새우깡/90g/기본분류,옛이름/90g/기본분류". The
    // inner query hands the rows to LIST in key order so that the text can be compared whole.
    QString lines() {
        return db.conn()
            .scalar(QStringLiteral("SELECT LIST(S_JAEPUM_NAME || '/' || S_GUGAEK || '/' || H_CODE, "
                                   "',') FROM (SELECT * FROM PANMAE ORDER BY PANMAE_COUNT)"))
            .toString();
    }

    // Asks the database rather than the dataset, so an edit that was typed but not saved does not
    // show. A parameter cannot stand for a column name, hence arg() for the column and a bound
    // value for the key.
    QVariant stored(const char* column, int key = kProduct) {
        return db.conn().scalar(
            QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ?").arg(column), {key});
    }

    int products() { return db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM")).toInt(); }

    test::TestDb db;
    // Takes the place of the message boxes: texts collect in messages, the titles of questions in
    // questionTitles, and answer is the reply a question gets.
    test::MessageRecorder rec;
};

}  // namespace

TEST_F(ProductForm, AnUntouchedNewFormClosesWithoutARowOrAQuestion) {
    openProduct();
    for (Qt::Key close : {Qt::Key_F12, Qt::Key_Escape}) {
        // The opening call below blocks while the form is up, so the driver must exist first; its
        // lambda receives the window and works it from inside that call. Checking fired afterwards
        // proves the lambda ran, as otherwise its expectations would be skipped unnoticed.
        WhenModal drive([&](QWidget* w) {
            EXPECT_EQ(jae().state(), db::Dataset::State::Insert);
            key(w, close);
        });
        registerNewProduct(nullptr);
        EXPECT_TRUE(drive.fired);
    }
    EXPECT_EQ(products(), 1);
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_FALSE(jae().editing());
}

// The form saves on its close: a refused or unfinished registration date
// keeps it open, told by its field, and saves nothing; Esc in the box gives
// the date back and F12 then saves the product with the date shown. (The
// stock dates beside it are shown only.)
TEST_F(ProductForm, ACloseNeverDropsATypedDate) {
    openProduct();
    int n = 0;
    // The second entry has seven digits, one short of a full year, month and day.
    for (const char* typed : {"1399", "2024051"}) {
        SCOPED_TRACE(typed);
        rec.messages.clear();
        const int before = products();
        QDate shown;
        WhenModal drive([&](QWidget* w) {
            // The counter lives outside the loop, giving 닫기깡1 and then 닫기깡2. The first round's
            // product is saved, and a repeated name could add a duplicate warning to the single
            // message expected below.
            retype(child<QLineEdit>(w, "RzDBEdit1"), u("닫기깡") + QString::number(++n));
            auto* date = child<QDateEdit>(w, "RzDBDateTimeEdit1");
            date->setFocus();
            // Taken before typing, as the date Esc must bring back.
            shown = date->date();
            test::typeKeys(date, QString::fromLatin1(typed));
            key(date, Qt::Key_F12);
            test::settle();
            EXPECT_TRUE(w->isVisible());
            ASSERT_EQ(rec.messages.size(), 1);
            EXPECT_TRUE(rec.messages[0].startsWith(u("[ 날짜 확인 ] ")));
            EXPECT_TRUE(rec.messages[0].contains(u("창을 닫지 않았습니다")));
            // A refusal leaves the typed digits in the box, so the user can see and correct them.
            EXPECT_EQ(date->text(), QLatin1String(typed));
            EXPECT_EQ(products(), before);
            // Sent to the date box, Esc only undoes the typing and the form stays open; sent to
            // the form itself, as in the first test, it closes it.
            key(date, Qt::Key_Escape);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(date->date(), shown);
            key(date, Qt::Key_F12);
            test::settle();
            // registerNewProduct returns only once the window is gone. Should F12 have failed to
            // close it, this keeps the run from hanging and leaves the failure to the checks
            // below.
            if (w->isVisible()) w->close();
        });
        registerNewProduct(nullptr);
        ASSERT_TRUE(drive.fired);
        EXPECT_EQ(products(), before + 1);
        // Still one date message after both closes: the second F12, with the date restored, raised
        // none.
        EXPECT_EQ(rec.messages.filter(u("날짜 확인")).size(), 1);
    }
}

TEST_F(ProductForm, ANewProductIsSavedWithItsFieldsAndTheDuplicateCodeOnlyWarns) {
    openProduct();
    WhenModal drive([&](QWidget* w) {
        retype(child<QLineEdit>(w, "RzDBEdit1"), u("감자깡"));
        key(child<QLineEdit>(w, "RzDBEdit1"), Qt::Key_Return);
        retype(child<QLineEdit>(w, "RzDBEdit2"), u("90g"));
        key(child<QLineEdit>(w, "RzDBEdit2"), Qt::Key_Return);  // name and size are new: no warning
        // This is the seeded product's code. The new product shares its size as well, but not its
        // name, so only the code check speaks up, and the save further down still goes through.
        retype(child<QLineEdit>(w, "RzDBEdit3"), QStringLiteral("880123"));
        key(child<QLineEdit>(w, "RzDBEdit3"), Qt::Key_Return);
        EXPECT_EQ(rec.messages,
                  QStringList{u("[중복자료체크] 기존에 등록된 제품코드명인 같은 자료가 있습니다.")});
        // 1,000 at a rate of 130 percent gives 1,300 when the button is pressed. The entry carries
        // a thousands separator, so the calculation must read "1,000" as a thousand and not as 1.
        retype(child<QLineEdit>(w, "RzDBEdit14"), QStringLiteral("1,000"));
        retype(child<QLineEdit>(w, "RzDBEdit25"), QStringLiteral("130"));
        child<QPushButton>(w, "RzBitBtn4")->click();  // "적용"
        EXPECT_EQ(child<QLineEdit>(w, "RzDBEdit15")->text(), QStringLiteral("1,300"));
        // Wanted stock 8 less current stock 3 leaves a shortage of 5, shown before the save and
        // stored as BUJOKJAEGO. The 3 is also stored as SIL_HEUNJAEGO.
        retype(child<QLineEdit>(w, "RzDBEdit12"), QStringLiteral("8"));
        retype(child<QLineEdit>(w, "RzDBEdit11"), QStringLiteral("3"));
        EXPECT_EQ(child<QLineEdit>(w, "RzDBEdit13")->text(), QStringLiteral("5"));  // shortage on screen
        key(w, Qt::Key_F5);
    });
    // Still in time for the form, since the lambda above runs only inside the next call.
    settings::setLanCon1(QStringLiteral("P_JAEPUM_GUBUN"), u("없음"));
    registerNewProduct(nullptr);
    ASSERT_TRUE(drive.fired);
    EXPECT_EQ(products(), 2);
    // After the save the shared dataset stands on the new row, which is how its generated key is
    // found. From here on the name hides the key() helper.
    const int key = jae().integer(QStringLiteral("JAEPUMCOUNT"));
    EXPECT_EQ(stored("JAEPUMNAME", key).toString(), u("감자깡"));
    EXPECT_EQ(stored("JAEPUMCODE", key).toString(), QStringLiteral("880123"));
    EXPECT_EQ(stored("MAECHULDANGA", key).toDouble(), 1300.0);
    EXPECT_EQ(stored("BUJOKJAEGO", key).toDouble(), 5.0);
    EXPECT_EQ(stored("SIL_HEUNJAEGO", key).toDouble(), 3.0);
}

TEST_F(ProductForm, ClearingAnExistingProductDeletesItUnlessALineUsesIt) {
    // The refused round comes first because it leaves the product in place. The other way round
    // the product would be gone and openProduct would find no row.
    for (bool used : {true, false}) {
        SCOPED_TRACE(used);
        rec.messages.clear();
        db.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        if (used) addLine(1, "새우깡");
        openProduct();
        WhenModal drive([&](QWidget* w) {
                // Name, size and code are all emptied; that is what marks the product as cleared.
                retype(child<QLineEdit>(w, "RzDBEdit1"), QString());
            retype(child<QLineEdit>(w, "RzDBEdit2"), QString());
            retype(child<QLineEdit>(w, "RzDBEdit3"), QString());
            child<QPushButton>(w, "RzBitBtn3")->click();
        });
        changeCurrentProduct(nullptr);
        ASSERT_TRUE(drive.fired);
        EXPECT_EQ(products(), used ? 1 : 0);
        EXPECT_EQ(rec.messages,
                  used ? QStringList{u("[ 삭제불가 ] 거래내역에 본 제품(상품)자료를 사용하고 "
                                       "있으므로 삭제할수 없습니다..")}
                       : QStringList{});
        // The refusal must also drop the emptied fields, so the stored name is still the old one.
        if (used) {
            EXPECT_EQ(stored("JAEPUMNAME").toString(), u("새우깡"));
        }
    }
}

TEST_F(ProductForm, ARenameFollowsIntoTheLinesOnlyWhenTheSettingAsks) {
    addLine(1, "새우깡");
    addLine(2, "옛이름");  // an older copy, rewritten too
    // For the cases that leave the lines alone, lines is the whole expected text; for the last it
    // is only the start, and the check at the end of the loop adds the rest.
    struct Case {
        const char* setting;
        bool failing;
        QString name;
        QString lines;
    };
    const Case cases[] = {
        {"1", false, u("새우깡2"), u("새우깡/90g/기본분류,옛이름/90g/기본분류")},
        {"2", true, u("새우깡2"), u("새우깡/90g/기본분류,옛이름/90g/기본분류")},
        {"2", false, u("새우깡3"), u("새우깡3/.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.failing ? " failing" : ""));
        settings::setLanCon1(QStringLiteral("P_SURANG_GUBUN"), QString::fromLatin1(c.setting));
        // The trigger makes the product's own update fail whenever the name changes. If the lines
        // were rewritten in a separate transaction they would keep the new name, which the check
        // after the form closes would show. The exception must exist before the trigger that names
        // it.
        if (c.failing) {
            db.conn().executeDdl(QStringLiteral("CREATE EXCEPTION E_FAIL 'fail'"));
            db.conn().executeDdl(QStringLiteral(
                "CREATE TRIGGER T_FAIL FOR JAEPUM BEFORE UPDATE AS BEGIN "
                "IF (NEW.JAEPUMNAME <> OLD.JAEPUMNAME) THEN EXCEPTION E_FAIL; END"));
        }
        openProduct();
        // Set again in each round because the failing case switches the answer to No.
        rec.answer = true;
        WhenModal drive([&](QWidget* w) {
                EXPECT_EQ(child<QLabel>(w, "Label10")->text(), TJaePum_Form::kEditTitle);
            retype(child<QLineEdit>(w, "RzDBEdit1"), c.name);
            retype(child<QLineEdit>(w, "RzDBEdit2"), QString());
            key(w, Qt::Key_F5);
            if (c.failing) {
                // The save failed: the form stays with the edit; close without saving.
                EXPECT_TRUE(w->isVisible());
                // Closing with the edit still open asks whether to save; No drops it and lets the
                // window go.
                rec.answer = false;
                w->close();
            }
        });
        changeCurrentProduct(nullptr);
        ASSERT_TRUE(drive.fired);
        if (c.failing) {
            // Removed only after the form has closed, so that the next case can rename the
            // product.
            db.conn().executeDdl(QStringLiteral("DROP TRIGGER T_FAIL"));
            EXPECT_EQ(stored("JAEPUMNAME").toString(), u("새우깡"));
            EXPECT_EQ(lines(), c.lines);
        } else if (QLatin1String(c.setting) == QLatin1String("1")) {
            EXPECT_EQ(stored("JAEPUMNAME").toString(), c.name);
            EXPECT_EQ(lines(), c.lines);
            // Puts back the name and the size, which was emptied in the form, so the next case
            // starts from the seeded values its expected text assumes.
            db.conn().execute(QStringLiteral("UPDATE JAEPUM SET JAEPUMNAME = ?, GUGAEK = '90g'"),
                              {u("새우깡")});
        } else {
            EXPECT_EQ(stored("JAEPUMNAME").toString(), c.name);
            EXPECT_EQ(stored("GUGAEK").toString(), QStringLiteral("."));
            // With 새우깡3 this builds "새우깡3/./기본분류,새우깡3/./기본분류": both lines take the new name, even
            // the one that held 옛이름, and the emptied size is stored as a dot.
            EXPECT_EQ(lines(), c.lines + u("/기본분류,") + c.name + u("/./기본분류"));
        }
    }
}

TEST_F(ProductForm, CopyModeKeepsThePostedStockAndStartsTheCopyAtZero) {
    openProduct();
    WhenModal drive([&](QWidget* w) {
        // The box must be ticked before F6. F6 then posts the change to the original, B-2
        // included, and goes on in a new row already filled with its values.
        child<QCheckBox>(w, "cb_Copy")->setChecked(true);
        retype(child<QLineEdit>(w, "RzDBEdit6"), QStringLiteral("B-2"));
        key(w, Qt::Key_F6);
        EXPECT_EQ(child<QLabel>(w, "Label10")->text(), u("제품[상품]관리"));
        EXPECT_EQ(jae().state(), db::Dataset::State::Insert);
        EXPECT_EQ(child<QLineEdit>(w, "RzDBEdit1")->text(), u("새우깡"));
        // Gives the copy a size of its own, so it differs from the original in more than its key.
        retype(child<QLineEdit>(w, "RzDBEdit2"), QStringLiteral("120g"));
        key(w, Qt::Key_F5);
    });
    changeCurrentProduct(nullptr);
    ASSERT_TRUE(drive.fired);
    EXPECT_EQ(stored("HEUNJAEGO").toDouble(), 50.0);
    EXPECT_EQ(stored("SIL_HEUNJAEGO").toDouble(), 50.0);
    EXPECT_EQ(stored("BOGUANWICHI").toString(), QStringLiteral("B-2"));
    const int copy = jae().integer(QStringLiteral("JAEPUMCOUNT"));
    // Were the dataset still on the original, the checks below would read that row and say nothing
    // about the copy.
    ASSERT_NE(copy, kProduct);
    EXPECT_EQ(stored("JAEPUMNAME", copy).toString(), u("새우깡"));
    EXPECT_EQ(stored("GUGAEK", copy).toString(), QStringLiteral("120g"));
    EXPECT_EQ(stored("JAEPUMCODE", copy).toString(), QStringLiteral("880123"));
    EXPECT_EQ(stored("BOGUANWICHI", copy).toString(), QStringLiteral("B-2"));
    EXPECT_EQ(stored("MAECHULDANGA", copy).toDouble(), 130.0);
    EXPECT_EQ(stored("MAEIBDANGA", copy).toDouble(), 100.0);
    // The 50 in stock belongs to the original; the copy takes over prices, code and location but
    // no stock.
    EXPECT_EQ(stored("HEUNJAEGO", copy).toDouble(), 0.0);
    EXPECT_EQ(stored("SIL_HEUNJAEGO", copy).toDouble(), 0.0);
}

TEST_F(ProductForm, TheStockLabelsRefuseCaptionChangesAndTheSaveQuestionIsTitled) {
    openProduct();
    rec.answer = false;
    WhenModal drive([&](QWidget* w) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(child<QLabel>(w, "Label12"), &dbl);
        EXPECT_EQ(rec.messages,
                  QStringList{u("[ 변경불가 ] 재고부분은 캡션을 변경할수 없습니다...")});
        EXPECT_FALSE(child<QPushButton>(w, "RzBitBtn5")->isEnabled());
        // Any real change will do: it gives the close something to ask about. The answer is No, so
        // BOX must not reach the database.
        retype(child<QLineEdit>(w, "RzDBEdit5"), QStringLiteral("BOX"));
        key(w, Qt::Key_F12);
    });
    changeCurrentProduct(nullptr);
    ASSERT_TRUE(drive.fired);
    EXPECT_EQ(rec.questionTitles, QStringList{u("저장확인")});
    EXPECT_EQ(stored("DANWI").toString(), QStringLiteral("EA"));  // answered No
}

// "nan", "inf" and "-inf" read as numbers to the C library: typed into the
// price and stock fields they are refused with the field's label, the stored
// value shows again, and the save writes only finite numbers. So is a figure
// beyond the range of amounts; one at its edge is kept.
TEST_F(ProductForm, NumbersThatAreNotFiniteAreRefusedNamingTheField) {
    struct Case {
        const char* field;  // the edit
        const char* typed;
        const char* label;  // named in the message; empty: none
        double stored;      // MAECHULDANGA or HEUNJAEGO after the save
    };
    // Two kinds of refusal are told apart by their text, a bracketed label for what is no finite
    // number and a quoted one for an amount out of range. 1,000,000,000,000 is one more than the
    // limit, 999,999,999,999 is the limit itself, and the negative entry tries the other side.
    const Case cases[] = {
        {"RzDBEdit15", "nan", "[매출단가]", 130},
        {"RzDBEdit15", "inf", "[매출단가]", 130},
        {"RzDBEdit15", "-inf", "[매출단가]", 130},
        {"RzDBEdit11", "INF", "[현재재고]", 50},
        {"RzDBEdit15", "1,000,000,000,000", "'매출단가': 999,999,999,999원을 넘는 금액은", 130},
        {"RzDBEdit15", "-1000000000000.5", "'매출단가': 999,999,999,999원을 넘는 금액은", 130},
        {"RzDBEdit15", "999,999,999,999", "", 999999999999.0},
        {"RzDBEdit15", "1,234", "", 1234},
        {"RzDBEdit11", "7", "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        rec.messages.clear();
        // Accepted cases leave their figure in the row, so both columns go back to the values the
        // refused cases expect. It must happen before openProduct reads the row.
        db.conn().execute(QStringLiteral("UPDATE JAEPUM SET MAECHULDANGA = 130, HEUNJAEGO = 50 "
                                         "WHERE JAEPUMCOUNT = ?"),
                          {kProduct});
        openProduct();
        WhenModal drive([&](QWidget* w) {
            QApplication::setActiveWindow(w);  // Enter moves the focus as on a screen
            auto* edit = child<QLineEdit>(w, c.field);
            retype(edit, QString::fromUtf8(c.typed));
            key(edit, Qt::Key_Return);
            // An empty label marks an entry that is accepted, and its messages are checked after
            // the form has closed.
            if (*c.label) {
                EXPECT_EQ(rec.messages.size(), 1);
                EXPECT_TRUE(rec.messages.value(0).contains(u(c.label)))
                    << rec.messages.join('|').toStdString();
                // Ignores case, so INF would be found however the field wrote it back.
                EXPECT_FALSE(edit->text().contains(u(c.typed), Qt::CaseInsensitive));
            }
            key(w, Qt::Key_F5);
        });
        changeCurrentProduct(nullptr);
        ASSERT_TRUE(drive.fired);
        // Wrapped in QByteArray because == on two char pointers compares addresses, not text.
        const char* column = QByteArray(c.field) == "RzDBEdit15" ? "MAECHULDANGA" : "HEUNJAEGO";
        EXPECT_EQ(stored(column).toDouble(), c.stored);
        if (!*c.label) {
            EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
        }
    }
}
