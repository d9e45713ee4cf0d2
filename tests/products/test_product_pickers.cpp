// The product pickers, the storage-location editor, the category resync and
// the negative-stock warning, driven headless on a real database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/gridlayout.h"
#include "products/productpicks.h"
#include "products/windows/productdialogs.h"
#include "products/windows/productpickers.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::products;
using vimbo::test::WhenModal;

namespace {

// Decodes a char array at run time, which QStringLiteral cannot do, so Korean names kept in const
// char* tables can be turned into a QString.
QString u(const char* s) { return QString::fromUtf8(s); }

// Widgets need a running QApplication, so SetUp calls this before a test builds a picker.
void ensureApp() { test::ensureApp("products_pickers"); }
using test::key;

// Moves the cursor through the model without sending a mouse event, so a test can choose a row
// without setting off what a click does in the picker.
void pickRow(QTableView* g, int row) { g->setCurrentIndex(g->model()->index(row, 1)); }

// Sends one left-button event to the middle of a cell. It goes to the viewport, because that is
// the child widget on which a Qt item view receives its mouse input. The column is 1, or 0 when
// the grid has a single column.
void mouse(QTableView* g, int row, QEvent::Type type) {
    const int column = std::min(1, g->model()->columnCount() - 1);
    const QPoint at = g->visualRect(g->model()->index(row, column)).center();
    // The button that caused the event is the left one in each case, but on a release it is no
    // longer held down, so the set of held buttons is empty then.
    QMouseEvent e(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &e);
}

// Repeats the order in which Qt delivers a real double-click: the second press arrives as
// MouseButtonDblClick in place of a press, and each of the two is followed by a release.
void doubleClick(QTableView* g, int row) {
    mouse(g, row, QEvent::MouseButtonPress);
    mouse(g, row, QEvent::MouseButtonRelease);
    mouse(g, row, QEvent::MouseButtonDblClick);
    mouse(g, row, QEvent::MouseButtonRelease);
}

void click(QTableView* g, int row) {
    mouse(g, row, QEvent::MouseButtonPress);
    mouse(g, row, QEvent::MouseButtonRelease);
}

// Reduces the rows to their product names in the order returned, so one comparison checks both
// which rows were chosen and their order.
QStringList names(const QList<ProductValues>& rows) {
    QStringList out;
    for (const ProductValues& r : rows) out << r.value(QStringLiteral("JAEPUMNAME")).toString();
    return out;
}

// Four products in use, with keys 1 to 4 in the order of their names. Under inUse() grid row n is
// therefore the product with key n + 1, and the tests address rows by number on the strength of
// that.
class Pickers : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        session().userName = u("김담당");
        session().workingDate = QStringLiteral("2024-05-17");
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("1"));
        const char* const products[] = {"가위", "나사", "드라이버", "망치"};
        // Stock rises with the key (가위 10, 나사 20, 드라이버 30, 망치 40), so a stock figure tells which
        // product it came from. Safety stock is 2 and the location A-1 for all four.
        for (int i = 0; i < 4; ++i)
            db.conn().execute(
                QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, "
                               "ANJUNGJAEGO, JAE_STOP, GU_JAEPUMCOUNT, TEMP_CHEK_NUMERIC, "
                               "BOGUANWICHI) VALUES (?, ?, '.', ?, 2, ?, 0, 0, 'A-1')"),
                {i + 1, u(products[i]), 10 * (i + 1), u("사용")});
    }
    // The session outlives the fixture, so the user name must not carry over into the next test.
    void TearDown() override { session().userName.clear(); }

    // The query shared by the pickers. Ordering by name fixes the row numbers, and the limit of
    // 300 lies far above the four products. Tests narrow it by appending " and (...)" to where and
    // adding the matching parameter.
    static ProductQuery inUse() {
        ProductQuery q;
        q.where = QStringLiteral("JAE_STOP = :A_JAE_STOP");
        q.params.insert(QStringLiteral("A_JAE_STOP"), u("사용"));
        q.orderBy = QStringLiteral("JAEPUMNAME");
        q.rows = 300;
        return q;
    }

    // Reads the sums of the two mark columns straight from the table as one text. "0/0" means no
    // mark reached the database, as long as marks are not negative.
    QString marksInTable() {
        return db.conn()
            .scalar(QStringLiteral("SELECT CAST(SUM(GU_JAEPUMCOUNT) AS INTEGER) || '/' || "
                                   "CAST(SUM(TEMP_CHEK_NUMERIC) AS INTEGER) FROM JAEPUM"))
            .toString();
    }

    test::TestDb db;
    // Takes the message boxes and questions, so they can be compared afterwards. Setting answer to
    // false makes it reply No to a question.
    test::MessageRecorder rec;
};

}  // namespace

// Each case names a picker, the input to give it while it is open, and the result the call must
// return. Picker 2 runs through pickProducts and 4 through pickProductsWithQuantities.
TEST_F(Pickers, MarksAndResultsOfTheMultiSelectAndQuantityPickers) {
    struct Case {
        const char* name;
        int picker;  // 2 or 4
        // Runs while the picker is open and has to close it, or the picker call does not return.
        // It receives a plain QWidget, so the cast inside must match the picker number of its
        // case.
        std::function<void(QWidget*)> drive;
        PickOutcome outcome;
        // Compared for picker 2 only. It is true where marks were set and false where the row
        // under the cursor was taken alone.
        bool several;
        QStringList chosen;
        QString quantities;  // fourth picker: TEMP_CHEK_NUMERIC of the chosen rows
        // Compared only for picker 4 and only when the outcome is Chosen. With nothing marked the
        // expected value is still "1".
        QString filterCount;
    };
    const Case cases[] = {
        {"OK with nothing marked takes the row under the cursor", 2,
         [](QWidget* w) {
             auto* p = static_cast<TJaePum_DongName_2_Form*>(w);
             pickRow(p->DBGridEh1, 2);
             p->RzBitBtn1->click();
         },
         PickOutcome::Chosen, false, {u("드라이버")}, {}, {}},
        {"two double-clicked, OK on a third", 2,
         [](QWidget* w) {
             // Marks rows 0 and 3, then marks and unmarks row 1. Enter on row 2 adds the cursor
             // row to the marks, so rows 0, 2 and 3 come back, in grid order and not in the order
             // of marking.
             auto* p = static_cast<TJaePum_DongName_2_Form*>(w);
             doubleClick(p->DBGridEh1, 0);
             doubleClick(p->DBGridEh1, 3);
             doubleClick(p->DBGridEh1, 1);
             doubleClick(p->DBGridEh1, 1);  // a second double-click takes the mark off
             pickRow(p->DBGridEh1, 2);
             key(p->DBGridEh1, Qt::Key_Return);
         },
         PickOutcome::Chosen, true, {u("가위"), u("드라이버"), u("망치")}, {}, {}},
        {"select all, then cancel every mark, then OK", 2,
         [](QWidget* w) {
             auto* p = static_cast<TJaePum_DongName_2_Form*>(w);
             p->bt_All->click();
             // Selecting all in this picker leaves the cursor on the first row, unlike the
             // quantity picker, which stays where it was.
             EXPECT_EQ(p->JP_Dong_Q()->recNo(), 0);
             p->bt_None->click();
             // With the marks gone, F9 acts as OK and falls back to the row under the cursor, so
             // only 망치 is returned and several is false.
             pickRow(p->DBGridEh1, 3);
             key(p, Qt::Key_F9);
         },
         PickOutcome::Chosen, false, {u("망치")}, {}, {}},
        {"Esc on the multi-select picker cancels", 2,
         [](QWidget* w) {
             auto* p = static_cast<TJaePum_DongName_2_Form*>(w);
             doubleClick(p->DBGridEh1, 0);
             key(p, Qt::Key_Escape);
         },
         PickOutcome::Cancelled, false, {}, {}, {}},
        {"5 typed on a row, then Enter", 4,
         [](QWidget* w) {
             auto* p = static_cast<TJP_DongName_22a_FM*>(w);
             pickRow(p->DBGridEh1, 1);
             key(p->DBGridEh1, Qt::Key_5, QStringLiteral("5"));
             // The first digit hands the focus over to the mark grid. A headless run may never
             // activate the window, and then no widget has the focus, so the check counts only in
             // an active window.
             EXPECT_TRUE(p->DBGridEh2->hasFocus() || !p->isActiveWindow());
             key(p->DBGridEh2, Qt::Key_Return);
         },
         PickOutcome::Chosen, false, {u("나사")}, QStringLiteral("5"), QStringLiteral("1")},
        {"digits in the mark grid make a larger quantity; a click marks 1", 4,
         [](QWidget* w) {
             auto* p = static_cast<TJP_DongName_22a_FM*>(w);
             pickRow(p->DBGridEh1, 0);
             key(p->DBGridEh1, Qt::Key_1, QStringLiteral("1"));
             // This digit is appended to the 1 typed before it, which makes 12 for row 0. The
             // click on row 3 gives 망치 a quantity of 1, and the click on row 0 leaves the 12
             // alone, hence "12,1".
             key(p->DBGridEh2, Qt::Key_2, QStringLiteral("2"));
             click(p->DBGridEh2, 3);
             click(p->DBGridEh2, 0);  // a mark already there stays
             p->bt_Apply->click();
         },
         PickOutcome::Chosen, false, {u("가위"), u("망치")}, QStringLiteral("12,1"),
         QStringLiteral("2")},
        {"전표적용 with nothing marked", 4,
         [](QWidget* w) { static_cast<TJP_DongName_22a_FM*>(w)->bt_Apply->click(); },
         PickOutcome::Chosen, false, {}, QString(), QStringLiteral("1")},
        {"select all keeps the current row; Esc cancels", 4,
         [](QWidget* w) {
             auto* p = static_cast<TJP_DongName_22a_FM*>(w);
             pickRow(p->DBGridEh1, 2);
             p->bt_All->click();
             EXPECT_EQ(p->JP_Dong_Q()->recNo(), 2);
             key(p, Qt::Key_Escape);
         },
         PickOutcome::Cancelled, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set up before the picker is called, because that call blocks in the dialog until
        // the drive function closes it.
        WhenModal drive(c.drive);
        if (c.picker == 2) {
            const ProductChoice r = pickProducts(nullptr, inUse());
            EXPECT_TRUE(drive.fired);
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_EQ(r.several, c.several);
            EXPECT_EQ(names(r.rows), c.chosen);
            // Skipped when several rows come back, since the row OK was pressed on need not be the
            // last one then: in the second case it is 드라이버, between 가위 and 망치.
            if (c.outcome == PickOutcome::Chosen && !c.several) {
                // The stock of the row OK was pressed on.
                EXPECT_EQ(r.stock, r.rows.last().value(QStringLiteral("HEUNJAEGO")).toDouble());
                EXPECT_EQ(r.safety, 2.0);
            }
        } else {
            const QuantityChoice r = pickProductsWithQuantities(nullptr, inUse());
            EXPECT_TRUE(drive.fired);
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_EQ(names(r.rows), c.chosen);
            // Quantities pass through double so that they print as "12" whatever decimals the
            // column carries, then are joined in the order of the rows.
            QStringList q;
            for (const ProductValues& row : r.rows)
                q << QString::number(row.value(QStringLiteral("TEMP_CHEK_NUMERIC")).toDouble());
            if (c.outcome == PickOutcome::Chosen) {
                EXPECT_EQ(q.join(','), c.quantities);
                EXPECT_EQ(r.filterCount, c.filterCount);
            }
        }
    }
    // The marks lived in the pickers' copies only.
    EXPECT_EQ(marksInTable(), QStringLiteral("0/0"));
}

// No WhenModal is set up here, since with one match or none the pickers must return without
// opening a dialog.
TEST_F(Pickers, OneMatchIsTakenWithoutAPickerAndNoneIsReported) {
    ProductQuery one = inUse();
    // Added to the in-use condition. Of the four names only 망치 contains 망, so one row is left, and
    // its stock is 40.
    one.where += QStringLiteral(" and (upper(JaePumName) like :SJuso1)");
    one.params.insert(QStringLiteral("SJuso1"), u("%망%"));
    const ProductChoice single = pickProducts(nullptr, one);
    EXPECT_EQ(single.outcome, PickOutcome::Single);
    EXPECT_EQ(names(single.rows), QStringList{u("망치")});
    EXPECT_EQ(single.stock, 40.0);
    const QuantityChoice quantity = pickProductsWithQuantities(nullptr, one);
    EXPECT_EQ(quantity.outcome, PickOutcome::Single);
    // A single match taken without the dialog gets a quantity of 1, the same as a click in the
    // mark grid.
    EXPECT_EQ(quantity.rows.value(0).value(QStringLiteral("TEMP_CHEK_NUMERIC")).toDouble(), 1.0);

    // Typed text is a parameter: a quote in it finds nothing and breaks nothing.
    ProductQuery none = inUse();
    none.where += QStringLiteral(" and (JaePumName = :NAME)");
    // Pasted into the SQL this would close the literal and match all four rows. Bound as a value
    // it is only a name no product has, and the three pickers each report no row in their own way.
    none.params.insert(QStringLiteral("NAME"), QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(pickProducts(nullptr, none).outcome, PickOutcome::NoRows);
    EXPECT_EQ(pickFromProductList(nullptr, none), PickOutcome::NoRows);
    EXPECT_FALSE(pickProductFromSearch(nullptr, none).has_value());
    EXPECT_EQ(marksInTable(), QStringLiteral("0/0"));
}

// Three ways to hand back one row. Each block has its own WhenModal, so one drive is gone before
// the next is set up.
TEST_F(Pickers, TheSingleChoicePickersLeaveTheirRow) {
    {
        WhenModal drive([](QWidget* w) {
            auto* p = static_cast<TJaePum_DongName_Form*>(w);
            pickRow(p->DBGridEh1, 1);
            key(p->DBGridEh1, Qt::Key_Return);
        });
        EXPECT_EQ(pickFromProductList(nullptr, inUse()), PickOutcome::Chosen);
        // pickFromProductList returns only the outcome. The chosen row is the current row of the
        // data module's Jae_Q1, where the caller has to read it.
        EXPECT_EQ(db.dm().dataset(QStringLiteral("Jae_Q1"))->text(QStringLiteral("JAEPUMNAME")),
                  u("나사"));
    }
    {
        WhenModal drive([](QWidget* w) { key(w, Qt::Key_F12); });
        EXPECT_EQ(pickFromProductList(nullptr, inUse()), PickOutcome::Cancelled);
    }
    {
        WhenModal drive([](QWidget* w) {
            auto* p = static_cast<TJaePum_DongName_3_Form*>(w);
            EXPECT_EQ(p->windowTitle(), u("제품[상품]명이 비슷한 자료검색"));
            pickRow(p->DBGridEh1, 3);
            p->RzBitBtn1->click();
        });
        // This picker returns the row itself, and an empty optional stands for no choice, so the
        // test must stop here if there is none.
        const auto row = pickProductFromSearch(nullptr, inUse());
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->value(QStringLiteral("JAEPUMNAME")).toString(), u("망치"));
    }
}

TEST_F(Pickers, SizesAreKeptInTheConfigFile) {
    // Opens the file anew on each call, so a check after a picker has closed does not read through
    // an object made before it.
    auto ini = [] { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); };
    {
        WhenModal drive([](QWidget* w) {
            // The size is kept although the picker is left with Esc, so cancelling the choice does
            // not discard the layout.
            w->resize(901, 433);
            key(w, Qt::Key_Escape);
        });
        pickProducts(nullptr, inUse());
    }
    EXPECT_EQ(ini().readInteger(QStringLiteral("Jae_Dong_Form2"), QStringLiteral("Garo_Form")), 901);
    // The grid's column layout was kept too.
    EXPECT_TRUE(IniFile(ui::gridLayoutFile())
                    .sectionExists(QStringLiteral("JaePum_DongName_2_Form_DBGridEh1")));
    {
        // The dialog is only constructed, not shown, so the stored size is already applied by its
        // constructor. This also covers the height, which is not read from the file above.
        TJaePum_DongName_2_Form again;
        EXPECT_EQ(again.size(), QSize(901, 433));
    }

    {
        IniFile stored = ini();
        // The width of 50 lies below what the picker accepts and must come out as 780, while the
        // height of 600 is taken as it is.
        stored.writeInteger(QStringLiteral("Ini_JP_DongName_22a_FM"), QStringLiteral("Width"), 50);
        stored.writeInteger(QStringLiteral("Ini_JP_DongName_22a_FM"), QStringLiteral("Height"), 600);
        stored.writeInteger(QStringLiteral("Ini_JP_DongName_22a_FM"), QStringLiteral("Data_SR"), 2);
    }
    {
        WhenModal drive([](QWidget* w) {
            auto* p = static_cast<TJP_DongName_22a_FM*>(w);
            EXPECT_EQ(p->width(), 780);
            EXPECT_EQ(p->height(), 600);
            // The stored row limit went into the select.
            EXPECT_EQ(p->JP_Dong_Q()->rowCount(), 2);
            // The new limit is written back when the picker closes, even by F12, and the corrected
            // width of 780 replaces the 50 in the file.
            p->ne_N->setValue(3);
            key(p, Qt::Key_F12);
        });
        pickProductsWithQuantities(nullptr, inUse());
        EXPECT_TRUE(drive.fired);
    }
    EXPECT_EQ(ini().readInteger(QStringLiteral("Ini_JP_DongName_22a_FM"), QStringLiteral("Width")),
              780);
    EXPECT_EQ(ini().readInteger(QStringLiteral("Ini_JP_DongName_22a_FM"), QStringLiteral("Data_SR")),
              3);
}

// The category numbers 2, 5 and 9 are closed up to 1, 2 and 3 in their old order. Products find
// their new number by the category name, not by the number they held.
TEST_F(Pickers, ResyncNumbersTheCategoriesAndTheProductsFollow) {
    db.conn().execute(QStringLiteral("DELETE FROM JAEPUM_BULU"));
    const char* const cats[] = {"공구", "철물", "전기"};
    const int numbers[] = {2, 5, 9};
    for (int i = 0; i < 3; ++i)
        db.conn().execute(
            QStringLiteral("INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME, BULU_NO) VALUES (?, ?, ?)"),
            {i + 1, u(cats[i]), numbers[i]});
    // 가위 공구/2, 나사 철물/5, 드라이버 전기/7 (stale), 망치 unlisted.
    const struct {
        int key;
        const char* cat;
        int number;
    } products[] = {{1, "공구", 2}, {2, "철물", 5}, {3, "전기", 7}, {4, "기타", 10000}};
    // The purchase price of 3 makes a save visible: a product that goes through the save gets a
    // stock value of stock times 3, and one that is left out keeps none.
    for (const auto& p : products)
        db.conn().execute(QStringLiteral("UPDATE JAEPUM SET JAEGUBUNK1_S = ?, JAEGUBUNK1 = ?, "
                                         "MAEIBDANGA = 3 WHERE JAEPUMCOUNT = ?"),
                          {u(p.cat), p.number, p.key});

    WhenModal drive([](QWidget* w) {
        auto* p = static_cast<TJaePum_DongName_2_Form*>(w);
        EXPECT_TRUE(p->RzBitBtn3->isVisible());
        // Sets a mark before the resync, so the check after it can tell rows that were read again
        // from rows that were merely kept.
        doubleClick(p->DBGridEh1, 0);
        p->RzBitBtn3->click();
        // The picker's rows are read again: the mark is gone.
        EXPECT_EQ(p->JP_Dong_Q()->number(QStringLiteral("GU_JAEPUMCOUNT")), 0.0);
        key(p, Qt::Key_Escape);
    });
    pickProducts(nullptr, inUse(), true);
    EXPECT_TRUE(drive.fired);
    EXPECT_TRUE(rec.messages.contains(u("[제품(상품)분류 자료 동기화 완료]\r\r제품(상품)의 "
                                        "모든자료의 분류부분을 동기화 했습니다.")));
    // The inner select sorts by number before LIST joins the rows, so the text shows both the new
    // numbers and that the order was kept.
    EXPECT_EQ(db.conn()
                  .scalar(QStringLiteral("SELECT LIST(BULU_NO || BULU_NAME, ',') FROM "
                                         "(SELECT BULU_NO, BULU_NAME FROM JAEPUM_BULU ORDER BY 1)"))
                  .toString(),
              u("1공구,2철물,3전기"));
    // 드라이버 goes from the stale 7 to 3 and gets 30 * 3 = 90. 망치 keeps 10000 and has no stock value.
    // Without COALESCE a NULL there would make the whole joined text NULL, and LIST would leave
    // the row out.
    EXPECT_EQ(db.conn()
                  .scalar(QStringLiteral("SELECT LIST(JAEGUBUNK1 || ':' || CAST(HEUNJAEGO AS "
                                         "INTEGER) || ':' || CAST(COALESCE(JAEGOJASAN, 0) AS INTEGER), ',') FROM (SELECT * FROM JAEPUM ORDER BY "
                                         "JAEPUMCOUNT)"))
                  .toString(),
              QStringLiteral("1:10:30,2:20:60,3:30:90,10000:40:0"));
    EXPECT_EQ(db.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM WHERE DATA_EDIT_GUBUN = ?"),
                          {u("수정")})
                  .toInt(),
              3);  // the unlisted category's product was not saved

    // With no products the resync says so and renumbers nothing else.
    db.conn().execute(QStringLiteral("DELETE FROM JAEPUM"));
    EXPECT_EQ(resyncCategoryCodes(db.conn()), 0);
}

// The editor works on the current row of the dataset it is given, here row 1, 나사. The other three
// products must still hold A-1 afterwards.
TEST_F(Pickers, StorageLocationIsStoredExactlyForItsProductOnly) {
    db::Dataset* jae = db.dm().dataset(QStringLiteral("Jae_Q1"));
    ProductQuery q = inUse();
    openProductQuery(db.conn(), *jae, q);
    jae->moveTo(1);
    // The quote, the percent sign and the spaces must reach the column unchanged, which fails if
    // the text is built into a statement or used as a format.
    const QString text = u("창고'B 50% 선반");
    WhenModal drive([&](QWidget* w) {
        auto* e = static_cast<TJP_BOGUANWICHI_fm*>(w);
        EXPECT_EQ(e->RzEdit1->text(), QStringLiteral("A-1"));
        // The cursor stands behind the last of the three characters of A-1, so typing continues
        // the stored text.
        EXPECT_EQ(e->RzEdit1->cursorPosition(), 3);
        e->RzEdit1->setText(text);
        e->RzBitBtn1->click();
    });
    editStorageLocation(nullptr, jae);
    EXPECT_TRUE(drive.fired);
    EXPECT_TRUE(rec.messages.isEmpty());  // nothing asked after the save
    EXPECT_EQ(db.conn()
                  .scalar(QStringLiteral("SELECT LIST(BOGUANWICHI, '|') FROM (SELECT BOGUANWICHI "
                                         "FROM JAEPUM ORDER BY JAEPUMCOUNT)"))
                  .toString(),
              QStringLiteral("A-1|") + text + QStringLiteral("|A-1|A-1"));
    EXPECT_EQ(jae->text(QStringLiteral("BOGUANWICHI")), text);  // reopened on the same row

    // Closed otherwise with a change: asked; No keeps the stored text.
    rec.answer = false;
    WhenModal drive2([&](QWidget* w) {
        static_cast<TJP_BOGUANWICHI_fm*>(w)->RzEdit1->setText(QStringLiteral("Z"));
        // Leaves by closing the window and not by the button, which is the path that has to ask
        // about the unsaved Z.
        w->close();
    });
    editStorageLocation(nullptr, jae);
    EXPECT_EQ(rec.questionTitles, QStringList{u("저장확인")});
    EXPECT_EQ(jae->text(QStringLiteral("BOGUANWICHI")), text);
}

// Another PC stores another location while the editor is open: the save is
// refused naming the product, the box shows the other PC's location, nothing
// is written; the press after that writes what the box then holds. A product
// without a location (NULL) is no change of another PC.
TEST_F(Pickers, StorageLocationChangedOnAnotherPcIsShownBeforeItIsWrittenOver) {
    db::Dataset* jae = db.dm().dataset(QStringLiteral("Jae_Q1"));
    openProductQuery(db.conn(), *jae, inUse());
    // Reads the table and not the dataset, so it shows what was really written, whatever the
    // editor or jae still holds.
    const auto stored = [&](int key) {
        return db.conn()
            .scalar(QStringLiteral("SELECT BOGUANWICHI FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {key})
            .toString();
    };
    auto other = db.secondConnection();
    jae->moveTo(1);  // 나사
    WhenModal drive([&](QWidget* w) {
        auto* e = static_cast<TJP_BOGUANWICHI_fm*>(w);
        // Runs after the editor has loaded A-1 and before its button is pressed. Earlier, the
        // editor would already know the new location and there would be no conflict.
        other->execute(QStringLiteral("UPDATE JAEPUM SET BOGUANWICHI = ? WHERE JAEPUMCOUNT = 2"),
                       {u("다른PC 선반")});
        e->RzEdit1->setText(u("이PC 선반"));
        e->RzBitBtn1->click();
        // ASSERT leaves only this lambda, not the test. It is needed here because the lines below
        // index the first message.
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].startsWith(u("[저장실패]"))) << rec.messages[0].toStdString();
        EXPECT_TRUE(rec.messages[0].contains(u("나사"))) << rec.messages[0].toStdString();
        EXPECT_TRUE(rec.messages[0].contains(u("보관위치"))) << rec.messages[0].toStdString();
        EXPECT_EQ(stored(2), u("다른PC 선반"));
        EXPECT_TRUE(e->isVisible());
        // The refused text has been replaced in the box by the stored one, so the clerk's own text
        // is entered again before the second press.
        EXPECT_EQ(e->RzEdit1->text(), u("다른PC 선반"));
        // Seen: the clerk's choice goes in.
        rec.messages.clear();
        e->RzEdit1->setText(u("이PC 선반"));
        e->RzBitBtn1->click();
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    });
    editStorageLocation(nullptr, jae);
    EXPECT_TRUE(drive.fired);
    EXPECT_EQ(stored(2), u("이PC 선반"));
    EXPECT_EQ(stored(1), QStringLiteral("A-1"));

    // Written past the dataset, so the query is opened again to read the NULL. The box shows it as
    // empty, and the save must treat the two as equal and raise no conflict.
    db.conn().execute(QStringLiteral("UPDATE JAEPUM SET BOGUANWICHI = NULL WHERE JAEPUMCOUNT = 3"));
    openProductQuery(db.conn(), *jae, inUse());
    jae->moveTo(2);  // 드라이버
    WhenModal typed([&](QWidget* w) {
        auto* e = static_cast<TJP_BOGUANWICHI_fm*>(w);
        EXPECT_TRUE(e->RzEdit1->text().isEmpty());
        e->RzEdit1->setText(QStringLiteral("C-1"));
        e->RzBitBtn1->click();
    });
    editStorageLocation(nullptr, jae);
    EXPECT_TRUE(typed.fired);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(stored(3), QStringLiteral("C-1"));
}

// With the setting at "1" the limit is one piece and not zero: 0.5 warns and 1 does not. With "2"
// even -5 stays silent.
TEST_F(Pickers, TheStockWarningShowsBelowOneWhenTheSettingAsks) {
    const struct {
        const char* setting;
        double stock;
        bool shown;
    } cases[] = {{"2", -5, false}, {"1", 0.5, true}, {"1", 1, false}, {"1", -3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock);
        settings::setLanCon1(QStringLiteral("P_JUN_JAEGO3"), QString::fromLatin1(c.setting));
        QString label;
        // Set up in the silent cases too, so a box that appears by mistake is closed and fails the
        // check on fired instead of blocking the run.
        WhenModal drive([&](QWidget* w) {
            auto* box = static_cast<TJaePum_Message_Form*>(w);
            label = box->Label1->text();
            box->RzBitBtn1->click();
        });
        // The last argument replaces the text of the box. An empty string, passed here for stock
        // of zero or more, leaves the standard warning.
        EXPECT_EQ(warnOfShortStock(nullptr, c.stock, false, c.stock < 0 ? u("다른 문구") : QString()),
                  c.shown);
        // Lets events still queued run first, so that fired is final when it is compared.
        QApplication::processEvents();
        EXPECT_EQ(drive.fired, c.shown);
        if (c.shown) {
            EXPECT_EQ(label, c.stock < 0 ? u("다른 문구")
                                         : u("[재고부족 경고] 현재재고가 마이너스(-) 입니다."));
        }
    }
}

// The watch remembers what exists when it is built and later looks for a new product of the same
// name. It must therefore be created before the registration starts.
TEST_F(Pickers, ARegistrationFromASlipIsFoundByItsNewKey) {
    auto add = [&](int key, const char* name) {
        db.conn().execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME) VALUES (?, ?)"),
                          {key, u(name)});
    };
    // 나사 already exists with key 2 from SetUp. Neither that row nor 못 with the higher key 20 may
    // count; only the second 나사, key 21, does.
    const NewProductWatch watch(db.conn(), u("나사"));
    EXPECT_FALSE(watch.added());  // the one there before is not new
    add(20, "못");
    EXPECT_FALSE(watch.added());  // another name
    add(21, "나사");
    EXPECT_EQ(watch.added(), 21);
}

// Pure arithmetic without a database, so it needs no fixture. The five prices stand in the order
// sale, retail, A, B, C.
TEST(ProductPrices, ApplyThePercentagesAndRound) {
    struct Case {
        const char* name;
        double purchase;
        bool purchaseEmpty;
        std::optional<double> salePercent;
        std::int64_t mode, unit;
        // No value means nothing is to be applied. That needs a purchase of 0 and an empty field
        // together; a typed 0 still gives a sale price of 0.
        std::optional<std::array<double, 5>> expected;
    };
    // Prices before: sale 10, retail 20, A 30, B 40, C 50; only the sale percentage is set.
    const Case cases[] = {
        {"130 % of 1000, retail field empty", 1000, false, 130, 0, 0,
         std::array<double, 5>{1300, 20, 30, 40, 50}},
        {"up to 100", 949.6153846153846, false, 130, 1, 100,
         std::array<double, 5>{1300, 100, 100, 100, 100}},
        {"down to 100", 949.6153846153846, false, 130, 3, 100,
         std::array<double, 5>{1200, 0, 0, 0, 0}},
        {"unit 0 does not round", 1000.5, false, 100, 1, 0,
         std::array<double, 5>{1000.5, 20, 30, 40, 50}},
        {"no purchase price and an empty field", 0, true, 130, 1, 100, std::nullopt},
        {"a purchase price of 0 typed still applies", 0, false, 130, 0, 0,
         std::array<double, 5>{0, 20, 30, 40, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PriceInputs in;
        in.purchase = c.purchase;
        in.purchaseEmpty = c.purchaseEmpty;
        const double before[] = {10, 20, 30, 40, 50};
        for (int i = 0; i < 5; ++i) in.prices[i] = before[i];
        in.percents[0] = c.salePercent;
        in.roundMode = c.mode;
        in.roundUnit = c.unit;
        const auto out = applyPercentages(in);
        // Stops on a mismatch, so that when out holds prices the expected ones exist too and can
        // be read below.
        ASSERT_EQ(out.has_value(), c.expected.has_value());
        if (out) {
            // The purchase price is a rounded decimal fraction, so the product of it and the
            // percentage need not be exact to the last bit.
            for (int i = 0; i < 5; ++i) EXPECT_NEAR((*out)[i], (*c.expected)[i], 1e-9) << i;
        }
    }
}
