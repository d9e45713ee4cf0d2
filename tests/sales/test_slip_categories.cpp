// The slip categories window over the shared category list of a real
// database: the basic category stays, an empty name removes the row, a rename
// leaves the slips' copies, the editor's box lists a new category, and the
// question on close.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "sale_fixture.h"
#include "sales/windows/panmaeinform.h"
#include "sales/windows/panmaetopgubunform.h"

using namespace vimbo;
using namespace vimbo::sales;
using vimbo::test::MessageRecorder;

namespace {

// Typing, as the user does it: the field follows the edited text.
void type(QLineEdit* edit, const QString& text) {
    // setText alone emits textChanged but not textEdited, which Qt reserves for the user's typing,
    // so the signal is sent by hand.
    edit->setText(text);
    emit edit->textEdited(text);
}

// Runs the categories window against the table PANMAETOP_GUBUN2 and one slip, 11, that carries a
// category name. The members are public because the case lambdas reach them through a
// SlipCategories reference, which protected access would refuse inside a test's derived class.
class SlipCategories : public test::SalesDb {
  public:
    void SetUp() override {
        SalesDb::SetUp();
        seed();
    }
    // Inserts fixed keys, so the categories and slip 11 must be absent when it runs. SetUp calls
    // it once, and the case loop calls it again after clearing up.
    void seed() {
        // A fresh database has none; the basic category as a shop has it.
        h.conn().execute(QStringLiteral(
            "INSERT INTO PANMAETOP_GUBUN2 (GUBUN_COUNT2, GUBUN2_NAME) VALUES (1, '기본')"));
        h.conn().execute(QStringLiteral(
            "INSERT INTO PANMAETOP_GUBUN2 (GUBUN_COUNT2, GUBUN2_NAME) VALUES (2, '온라인')"));
        // Keeps the key counter above the seeded keys 1 and 2, so a new category doesn't collide
        // with them and sorts last in names().
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 3 WHERE TABLE_NAME = 'PANMAETOP_GUBUN2'"));
        h.addSlip(11, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 1));
        // The slip holds the category as text, not as a key. That is why a rename or a delete in
        // the list can leave it unchanged.
        h.conn().execute(QStringLiteral(
            "UPDATE PANMAETOP SET TOP_CHAMGO_GUBUN_S = '온라인' WHERE PANMAE_TOP_COUNT = 11"));
    }
    // Read from the table in key order, not from the window's dataset, so only what was really
    // saved counts.
    QStringList names() {
        QStringList out;
        for (const db::Row& r : h.conn()
                                    .select(QStringLiteral("SELECT GUBUN2_NAME FROM PANMAETOP_GUBUN2 "
                                                           "ORDER BY GUBUN_COUNT2"))
                                    .rows)
            out << r.at(0).toString();
        return out;
    }
    // Null when the window opened isn't of this class. The caller owns the window.
    std::unique_ptr<TPanMae_Top_GuBun_Form> open() {
        return std::unique_ptr<TPanMae_Top_GuBun_Form>(qobject_cast<TPanMae_Top_GuBun_Form*>(
            openWindow(QStringLiteral("TPanMae_Top_GuBun_Form"))));
    }
    // Moves the shared dataset to the category that the window's edit and delete buttons then act
    // on, so it is called with the window open. False if the key isn't listed.
    bool onKey(TPanMae_Top_GuBun_Form&, int key) {
        return h.ds("PanTop_BuLu_Query1").locate(QStringLiteral("GUBUN_COUNT2"), key);
    }
};

TEST_F(SlipCategories, TheListIsKeptAndSlipsKeepTheirCopies) {
    MessageRecorder rec;
    const QString refused = QStringLiteral("[ 삭제불가 ] 자료집계를 위해 기본 자료는 있어야 합니다.");
    struct Case {
        const char* what;
        std::function<void(SlipCategories&, TPanMae_Top_GuBun_Form&)> act;
        QStringList names;
        // Whether the refusal must appear. Only key 1 is protected, and emptying its name is
        // refused with the same message as deleting it.
        bool refusedMessage;
    };
    const Case cases[] = {
        {"delete key 1",
         [](SlipCategories& t, TPanMae_Top_GuBun_Form& w) {
             t.onKey(w, 1);
             w.RzBitBtn3Click();
         },
         {"기본", "온라인"}, true},
        {"empty name on key 1",
         [](SlipCategories& t, TPanMae_Top_GuBun_Form& w) {
             t.onKey(w, 1);
             w.RzBitBtn2Click();
             type(w.RzDBEdit1, QString());
             w.RzBitBtn4Click();
         },
         {"기본", "온라인"}, true},
        {"new with an empty name",
         [](SlipCategories&, TPanMae_Top_GuBun_Form& w) {
             // Saving a new category with no name adds no row and gives no refusal.
             w.RzBitBtn1Click();
             w.RzBitBtn4Click();
         },
         {"기본", "온라인"}, false},
        {"rename",
         [](SlipCategories& t, TPanMae_Top_GuBun_Form& w) {
             t.onKey(w, 2);
             w.RzBitBtn2Click();
             type(w.RzDBEdit1, QStringLiteral("매장"));
             w.RzBitBtn4Click();
         },
         {"기본", "매장"}, false},
        {"new",
         [](SlipCategories&, TPanMae_Top_GuBun_Form& w) {
             w.RzBitBtn1Click();
             type(w.RzDBEdit1, QStringLiteral("도매"));
             w.RzBitBtn4Click();
         },
         {"기본", "온라인", "도매"}, false},
        {"empty name on an existing one",
         [](SlipCategories& t, TPanMae_Top_GuBun_Form& w) {
             // Key 2 is removed although slip 11 still carries its name: use by a slip doesn't
             // hold a category back.
             t.onKey(w, 2);
             w.RzBitBtn2Click();
             type(w.RzDBEdit1, QString());
             w.RzBitBtn4Click();
         },
         {"기본"}, false},
        {"delete",
         [](SlipCategories& t, TPanMae_Top_GuBun_Form& w) {
             t.onKey(w, 2);
             w.RzBitBtn3Click();
         },
         {"기본"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // c refers to the array element itself, so comparing addresses picks out the first case,
        // which SetUp has already seeded.
        if (&c != &cases[0]) seed();  // a fresh list per case
        rec.messages.clear();
        auto w = open();
        ASSERT_TRUE(w);
        c.act(*this, *w);
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(rec.messages.contains(refused), c.refusedMessage);
        // The dataset is shared beyond the window, so a refused or empty save must also leave edit
        // mode.
        EXPECT_FALSE(h.ds("PanTop_BuLu_Query1").editing());
        // The slip keeps the name it was given.
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral(
                          "SELECT TOP_CHAMGO_GUBUN_S FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 11"))
                      .toString(),
                  QStringLiteral("온라인"));
        w.reset();
        // Empties the whole list, including a category the case added, so that seed() can insert
        // its fixed keys again.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP_GUBUN2"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 11"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 11"));
    }
}

TEST_F(SlipCategories, ClosingWhileEditingAsksTitledAndTheEditorListsANewCategory) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_NEW_8"), QStringLiteral("1"));
    {
        auto w = open();
        w->RzBitBtn1Click();
        type(w->RzDBEdit1, QStringLiteral("도매"));
        // Answers yes to the question that close() asks, so 도매 must be in the table afterwards.
        rec.answer = true;
        w->close();
        EXPECT_EQ(rec.questionTitles, QStringList{QStringLiteral("저장확인")});
        EXPECT_EQ(names(), (QStringList{"기본", "온라인", "도매"}));
    }
    {
        auto w = open();
        onKey(*w, 2);
        w->RzBitBtn2Click();
        type(w->RzDBEdit1, QStringLiteral("버림"));
        // Answers no: the typed name is dropped and key 2 is still 온라인.
        rec.answer = false;
        w->close();
        EXPECT_EQ(names(), (QStringList{"기본", "온라인", "도매"}));
    }
    h.chooseCustomer(1);
    // The editor opens on the current slip of this list, so going on without slip 11 would make
    // the checks below meaningless.
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 11));
    std::unique_ptr<TPanMae_IN_Form> e(
        qobject_cast<TPanMae_IN_Form*>(openWindow(customers::newslip::kSaleEditor)));
    EXPECT_FALSE(e->ui->RzDBComboBox1->isHidden());
    // Called directly to fill the box, as dropping it down would. The items must include 도매, added
    // above, while the text stays the slip's own 온라인.
    e->RzDBComboBox1DropDown();
    QStringList listed;
    for (int i = 0; i < e->ui->RzDBComboBox1->count(); ++i) listed << e->ui->RzDBComboBox1->itemText(i);
    EXPECT_EQ(listed, (QStringList{"기본", "온라인", "도매"}));
    EXPECT_EQ(e->ui->RzDBComboBox1->currentText(), QStringLiteral("온라인"));
}

}  // namespace
