// Label captions renamed by the administrator through the caption editor and
// read back by every window from VOSK_User.INI.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "core/db/codec.h"
#include "core/inifile.h"
#include "core/mainform/captionform.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/ui/captions.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "customers/test_hub_fixture.h"

using namespace vimbo;
using vimbo::test::HubDb;

namespace {

IniFile userIni() { return IniFile(ui::userCaptionFile()); }

// Runs act on the caption editor once it shows; true when it showed.
bool whenEditorShows(std::function<void(TCaption_Form&)> act, bool* shown) {
    *shown = false;
    // The editor is modal, so the caller is stuck inside the double click until it closes. The
    // zero timer is therefore set beforehand and fires in the editor's own event loop. act is
    // copied, but shown is a plain pointer: the caller's bool must still exist when the timer
    // fires.
    QTimer::singleShot(0, [act, shown] {
        if (auto* f = qobject_cast<TCaption_Form*>(QApplication::activeModalWidget())) {
            *shown = true;
            act(*f);
        } else if (QWidget* other = QApplication::activeModalWidget()) {
            // Some other modal window came up instead. It is closed so that its event loop ends
            // and the test goes on, with shown still false.
            other->close();
        }
    });
    return true;
}

void doubleClick(QLabel* label) {
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and returns only when the handler is done, so an editor opened by
    // the double click has closed again after this call.
    QCoreApplication::sendEvent(label, &e);
}

void key(QWidget* w, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

class Captions : public ::testing::Test {
  protected:
    void SetUp() override {
        registerCaptionWindow();
        customers::registerCustomerWindows();
        customers::registerHubWindows();
        h.addCustomer(1, QStringLiteral("가나상사"));
        settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("2"));
        mf = std::make_unique<TMain_Form>();
        mf->setWorkingDate(QStringLiteral("2024-05-20"));
        mf->setAdministrator(true);
        for (int n = 1; n <= 9; ++n) mf->setRight(n, QStringLiteral("Yes"));
        mf->finishSignIn();
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"),
                         QStringLiteral("2"));
        mf->Form_StartForm_Timer1Timer();
    }
    void TearDown() override {
        // The customer window is closed while the main window and the database still exist, and
        // only then is the main window destroyed.
        mf->SubForm_Close_Button1Click();
        mf.reset();
    }
    // A caption label of the customer window shown in the main window.
    QLabel* hubLabel() { return mf->findChild<QLabel*>(QStringLiteral("k_G1_GOGAEKNAME")); }
    HubDb h;
    std::unique_ptr<TMain_Form> mf;
};

TEST_F(Captions, RenamedInSlipModeIsStoredForTheCustomerWindowAndShowsInBothModes) {
    mf->RzBitBtn19Click();
    ASSERT_TRUE(mf->subScreen());
    QLabel* l = hubLabel();
    ASSERT_TRUE(l);
    const QString design = l->text();
    bool shown = false;
    whenEditorShows(
        [&](TCaption_Form& f) {
            // In slip mode the editor names the main window as the form, yet the caption must land
            // in the section of the customer window, as the checks on the file below show.
            EXPECT_EQ(f.Form_RzLabel1->text(), QStringLiteral("Main_Form"));
            EXPECT_EQ(f.Label_Captin_RzLabel1->text(), QStringLiteral("k_G1_GOGAEKNAME"));
            EXPECT_EQ(f.Caption_RzEdit1->text(), design);
            EXPECT_EQ(mf->Caption_Edit_Result, design);
            f.Caption_RzEdit1->setText(QStringLiteral("똠햏회원명"));
            f.Save_Append_RzBitBtn1->click();
        },
        &shown);
    doubleClick(l);
    EXPECT_TRUE(shown);
    EXPECT_EQ(l->text(), QStringLiteral("똠햏회원명"));
    // The file holds the cp949 bytes of the extended syllables.
    QFile file(ui::userCaptionFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reading back through IniFile alone would also pass if writer and reader shared another
    // encoding, so the raw bytes are searched as well.
    EXPECT_TRUE(file.readAll().contains(codec::toCp949(QStringLiteral("똠햏회원명"))));
    EXPECT_EQ(
        userIni().readString(QStringLiteral("Main_GoGaek_Form"), QStringLiteral("k_G1_GOGAEKNAME")),
        QStringLiteral("똠햏회원명"));
    EXPECT_FALSE(userIni().sectionExists(QStringLiteral("Main_Form")));

    mf->A_RzBitBtn23Click();  // customer mode
    // The label is looked up again, since a change of mode may have replaced the window that l
    // points into.
    ASSERT_TRUE(hubLabel());
    EXPECT_EQ(hubLabel()->text(), QStringLiteral("똠햏회원명"));

    // Without the file every label is back to its design.
    mf->SubForm_Close_Button1Click();
    QFile::remove(ui::userCaptionFile());
    mf->RzBitBtn19Click();
    EXPECT_EQ(hubLabel()->text(), design);
}

TEST_F(Captions, EveryWayOfLeavingWithoutSavingChangesNothingAndEnterSaves) {
    mf->A_RzBitBtn23Click();
    QLabel* l = hubLabel();
    ASSERT_TRUE(l);
    const QString design = l->text();
    struct Case {
        const char* name;
        std::function<void(TCaption_Form&)> leave;
        bool saves;
    };
    // The saving case has to stay last. It changes both the label and the file for good, and the
    // cases before it expect the design text and no stored value.
    const QList<Case> cases = {
        {"취소/닫기", [](TCaption_Form& f) { f.RzBitBtn2->click(); }, false},
        {"닫기[F12]", [](TCaption_Form& f) { f.RzBitBtn6->click(); }, false},
        {"F12", [](TCaption_Form& f) { key(&f, Qt::Key_F12); }, false},
        {"window closed", [](TCaption_Form& f) { f.close(); }, false},
        {"Enter in the field", [](TCaption_Form& f) { key(f.Caption_RzEdit1, Qt::Key_Return); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        whenEditorShows(
            [&](TCaption_Form& f) {
                f.Caption_RzEdit1->setText(QStringLiteral("새이름"));
                c.leave(f);
            },
            &shown);
        doubleClick(l);
        EXPECT_TRUE(shown);
        EXPECT_EQ(l->text(), c.saves ? QStringLiteral("새이름") : design);
        EXPECT_EQ(userIni().valueExists(QStringLiteral("Main_GoGaek_Form"),
                                        QStringLiteral("k_G1_GOGAEKNAME")),
                  c.saves);
    }
}

TEST_F(Captions, NonAdministratorGetsTheMessageAndTheLabelKeepsItsCaption) {
    test::MessageRecorder rec;
    mf->A_RzBitBtn23Click();
    // The right is withdrawn after the window has opened, so it is the double click itself that
    // must check it.
    mf->setAdministrator(false);
    QLabel* l = hubLabel();
    ASSERT_TRUE(l);
    const QString design = l->text();
    // A value left by an earlier edit must not reach the label, which is compared with its design
    // below.
    mf->Caption_Edit_Result = QStringLiteral("남은값");
    bool shown = false;
    whenEditorShows([](TCaption_Form& f) { f.reject(); }, &shown);
    doubleClick(l);
    // No editor opened, so the timer may still be waiting. It has to fire here, while shown
    // exists; otherwise the false below would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(l->text(), design);
    EXPECT_EQ(rec.messages,
              QStringList{QStringLiteral("[ 관리자용 ] 관리자만 캡션부분을 수정할수 있습니다.")});
    EXPECT_FALSE(QFile::exists(ui::userCaptionFile()));
}

// A caption edited on Main_Form is filed under the sub screen in view, and Main_JunPu_Form shares
// the section of Main_GoGaek_Form. Go_Search_Form keeps its own name even with Main_JunPu_Form in
// view.
TEST_F(Captions, SectionOfTheMainWindowFollowsTheSubScreen) {
    struct Case {
        QString form, subScreen, section;
    };
    const QList<Case> cases = {
        {"Main_Form", "Main_JunPu_Form", "Main_GoGaek_Form"},
        {"Main_Form", "Main_GoGaek_Form", "Main_GoGaek_Form"},
        {"Main_Form", "Main_JaePum_Form", "Main_JaePum_Form"},
        {"Main_Form", "", "Main_Form"},  // nothing shown: the main window's own
        {"Go_Search_Form", "Main_JunPu_Form", "Go_Search_Form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subScreen.toStdString());
        // Starting without the file leaves this case's section as the only one; a section from the
        // case before would make the list two long.
        QFile::remove(ui::userCaptionFile());
        Sub_Screen_Name = c.subScreen;
        TCaption_Form f;
        f.Form_RzLabel1->setText(c.form);
        f.Label_Captin_RzLabel1->setText(QStringLiteral("RzLabel7"));
        f.Caption_RzEdit1->setText(QStringLiteral("품명"));
        f.Save_Append_RzBitBtn1Click();
        EXPECT_EQ(userIni().sections(), QStringList{c.section});
        EXPECT_EQ(mf->Caption_Edit_Result, QStringLiteral("품명"));
    }
    // Sub_Screen_Name is a global and would carry the last case's screen into later tests.
    Sub_Screen_Name.clear();

    // A caption without a cp949 form is refused with a message; nothing stored.
    test::MessageRecorder rec;
    QFile::remove(ui::userCaptionFile());
    TCaption_Form f;
    f.Form_RzLabel1->setText(QStringLiteral("Go_Search_Form"));
    f.Label_Captin_RzLabel1->setText(QStringLiteral("RzLabel7"));
    // The first two syllables could be stored, but the caption is refused whole rather than saved
    // without the emoji.
    f.Caption_RzEdit1->setText(QStringLiteral("품명😀"));
    f.Save_Append_RzBitBtn1Click();
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_FALSE(userIni().sectionExists(QStringLiteral("Go_Search_Form")));
}

}  // namespace
