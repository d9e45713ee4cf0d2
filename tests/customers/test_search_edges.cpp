// The customer windows' search boxes at their edge: characters without a
// cp949 form (an emoji, Hanja outside the code page) are refused with a
// message naming the box and search nothing; long legal input searches.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::HubDb;

namespace {

// Both texts begin with "가나", which also starts the names of customers 1 and 2, so a search that
// merely dropped the last character could still find rows. The emoji takes two UTF-16 units in a
// QString, the Hanja one.
const QString kEmoji = QStringLiteral("가나😀");
const QString kHanja = QStringLiteral("가나丂");

// sendEvent runs the handlers before it returns, so a caller can check messages and rows on the
// next line. The event stays on the stack because sendEvent takes no ownership.
void pressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

class SearchEdges : public ::testing::Test {
  protected:
    void SetUp() override {
        registerCustomerWindows();
        registerHubWindows();
        h.addCustomer(1, QStringLiteral("가나상사"));
        h.addCustomer(2, QStringLiteral("가나무역"));
        h.addCustomer(3, QStringLiteral("다라유통"));
        settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("2"));
    }
    // Runs before the member h is destroyed, so the hub goes while its database still exists.
    // Deleting a null pointer does nothing, which covers a test with no hub open.
    void TearDown() override { delete Main_GoGaek_Form; }
    HubDb h;
};

}  // namespace

TEST_F(SearchEdges, HubSearchBoxRefusesCharactersWithoutACp949Form) {
    auto* w = qobject_cast<TMain_GoGaek_Form*>(openWindow(QStringLiteral("Main_GoGaek_Form")));
    ASSERT_TRUE(w);
    auto* box = w->findChild<QLineEdit*>(QStringLiteral("Go_RzEdit1"));
    ASSERT_TRUE(box);
    db::Dataset& go = h.ds("Go_Query1");
    // Taken once, before any Enter; the later comparisons cover the order of the keys as well as
    // their values.
    const QList<int> before = HubDb::keys(go, "GOGAEKCOUNT");
    // "0": Enter opens the similar-name picker; "2": Enter searches in place.
    for (const char* mode : {"0", "2"})
        for (const QString& text : {kEmoji, kHanja}) {
            SCOPED_TRACE(std::string(mode) + " " + text.toStdString());
            // Written while the window is already open, so the two modes differ only if the box
            // reads the setting at Enter.
            settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), QString::fromLatin1(mode));
            // A new recorder for each pass, so a count of 1 means one message for this text alone.
            // The ASSERT on the count also guards the access to messages[0].
            test::MessageRecorder rec;
            box->setText(text);
            pressEnter(box);
            ASSERT_EQ(rec.messages.size(), 1);
            EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("[업체검색]")));
            EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), before);  // nothing searched
            for (QWidget* top : QApplication::topLevelWidgets())
                EXPECT_NE(top->objectName(), QStringLiteral("GoGaek_Dong_Form")) << "picker shown";
        }
    // The same box still searches afterwards.
    settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), QStringLiteral("2"));
    test::MessageRecorder rec;
    // Only customer 3, "다라유통", holds this text.
    box->setText(QStringLiteral("다라"));
    pressEnter(box);
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), QList<int>{3});
}

TEST_F(SearchEdges, PickerSearchBoxRefusesCharactersWithoutACp949Form) {
    for (const QString& text : {kEmoji, kHanja}) {
        SCOPED_TRACE(text.toStdString());
        // Must exist before the picker opens: the text goes in as an opening parameter, and its
        // refusal is expected before any key is pressed.
        test::MessageRecorder rec;
        std::unique_ptr<QWidget> picker(
            openWindow(QStringLiteral("TGoGaek_Dong_Form"), nullptr, {{"text", text}}));
        ASSERT_TRUE(picker);
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("[업체검색]")));
        auto* box = picker->findChild<QLineEdit*>(QStringLiteral("Go_RzEdit1"));
        // The picker must stay usable after the refusal: "가나" matches customers 1 and 2 but not
        // "다라유통", hence two rows.
        box->setText(QStringLiteral("가나"));
        pressEnter(box);
        EXPECT_EQ(h.ds("Go_Query1").rowCount(), 2);
    }
}

TEST_F(SearchEdges, MultiCriteriaSearchNamesTheRefusedFieldAndSearchesLongNames) {
    // 74 Hangul syllables at two bytes each in cp949 make 148, and "ab" adds 2.
    const QString longName = QString(74, QChar(0xAC00)) + QStringLiteral("ab");  // 150 bytes
    h.addCustomer(4, longName);
    std::unique_ptr<QWidget> form(openWindow(QStringLiteral("TGo_Search_Form")));
    ASSERT_TRUE(form);
    auto* search = form->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"));
    auto* clear = form->findChild<QPushButton*>(QStringLiteral("RzBitBtn2"));
    db::Dataset& go = h.ds("Go_Query1");
    // Reopened without a filter, so the row count is a baseline that a search run by mistake would
    // be likely to change.
    go.close();
    go.setSelectSql(QStringLiteral("Select * From GoGaek Order By GoGaekName"));
    go.open();
    const int listed = go.rowCount();
    // The object name of an input and the bracketed caption its refusal message must contain.
    struct Field {
        const char* name;
        QString shown;
    };
    const Field fields[] = {
        {"Go_Name_RzEdit1", QStringLiteral("[거래처명]")},
        {"Go_Code_Name_RzEdit1", QStringLiteral("[업체코드]")},
        {"Go_GuBun_RzComboBox1", QStringLiteral("[업체분류]")},
        {"Go_JikWon_RzComboBox1", QStringLiteral("[영업담당]")},
        {"Go_JIYEG_RzComboBox1", QStringLiteral("[지역그룹]")},
        {"Go_Memo_Name_RzComboBox1", QStringLiteral("[메모사항]")},
    };
    for (const Field& f : fields)
        for (const QString& text : {kEmoji, kHanja}) {
            SCOPED_TRACE(std::string(f.name) + " " + text.toStdString());
            // Clicked on each pass so that text left by the previous field cannot be the one
            // refused.
            clear->click();
            QWidget* field = form->findChild<QWidget*>(QString::fromLatin1(f.name));
            ASSERT_TRUE(field);
            // qobject_cast gives null for the other widget class, so only the matching line writes
            // the text.
            if (auto* e = qobject_cast<QLineEdit*>(field)) e->setText(text);
            if (auto* c = qobject_cast<QComboBox*>(field)) c->setEditText(text);
            // The code criterion has a second box; it gets legal text, leaving the first as the
            // one to refuse.
            if (QString::fromLatin1(f.name) == QLatin1String("Go_Code_Name_RzEdit1"))
                form->findChild<QLineEdit*>(QStringLiteral("Go_Code_Name_RzEdit2"))->setText("Z");
            test::MessageRecorder rec;
            search->click();
            ASSERT_EQ(rec.messages.size(), 1);
            EXPECT_TRUE(rec.messages[0].contains(f.shown)) << rec.messages[0].toStdString();
            EXPECT_EQ(go.rowCount(), listed);  // nothing searched
        }
    // The last pass left refused text in the memo field, which would block this search too.
    clear->click();
    form->findChild<QLineEdit*>(QStringLiteral("Go_Name_RzEdit1"))->setText(longName);
    test::MessageRecorder rec;
    search->click();
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), QList<int>{4});
}
