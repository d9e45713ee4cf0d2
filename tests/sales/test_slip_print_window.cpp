// Printing from the real sales editor opened by the customer window: the
// refusals, the preview and its caption, the designer, the direct print into
// a PDF and the printed mark, which a print that failed never sets.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/inifile.h"
#include "core/preview/designer.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "customers/slipconflict.h"
#include "sale_fixture.h"
#include "sales/windows/panmaeinform.h"

using namespace vimbo;
using namespace vimbo::sales;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
using PrintForm = vimbo::preview::TMain_Print_Form;

namespace {

// The "-" argument sends the text to standard output. If pdftotext can't be started the result is
// an empty string, so a check that looks for a text in it fails.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Extracted text carries spaces and line breaks from the page layout. With them removed, a title
// printed as "거 래 명 세 서" is found as "거래명세서".
QString withoutBlanks(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

class SlipPrintWindow : public test::SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        const QDir shipped(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V"));
        // The templates are copied into the program folder, so a test can delete one without
        // touching the source tree.
        for (const QString& f : shipped.entryList({QStringLiteral("*.fr3")}))
            QFile::copy(shipped.filePath(f), ProgramFolder::sub(QStringLiteral("Report_V")) + f);
        // The print function is shared by all preview forms. It is kept here and put back in
        // TearDown(), because the replacement captures this fixture and must not outlive it.
        saved_ = PrintForm::printFunction();
        PrintForm::printFunction() = [this](const report::PreparedReport& r, bool dialog, QWidget*) {
            // Counted before step runs, so prints holds attempts: one that returns false or throws
            // counts too.
            ++prints;
            dialogs += dialog ? 1 : 0;
            printed = r.name;
            // With no step set, each print counts as a success.
            if (step) return step(r);
            return true;
        };
        settings::setStatementPaper(settings::StatementPaper::Plain);
        settings::setLanCon1(QStringLiteral("P_GuGaek5"), QStringLiteral("1"));
    }
    void TearDown() override {
        PrintForm::printFunction() = saved_;
        SalesDb::TearDown();
    }

    // Sale 100 (and 200) of customer 1 with T32LOGI as given, two lines each.
    void slips(const QString& printed100) {
        h.addSlip(100, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.addSlip(200, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 11));
        // Without a WHERE this sets both slips to '0' with the same time and login name; the next
        // statement then gives slip 100 alone the mark the test asked for.
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET T32LOGI = '0', DATA_EDIT_TIME = "
                                        "'09:00:00', LOGIN_NAME = '관리자'"));
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET T32LOGI = ? WHERE PANMAE_TOP_COUNT = 100"),
            {printed100});
    }

    QString mark(int key) {
        return h.conn()
            .scalar(QStringLiteral("SELECT T32LOGI FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {key})
            .toString();
    }

    // Opens slip `key` as the customer window does and runs `act` on the
    // editor; other modal windows (preview, designer) go to `other`, then close.
    void onEditor(int key, std::function<void(TPanMae_IN_Form&)> act,
                  std::function<void(QWidget*)> other = {}) {
        // The path is the customer window, its slip list, the row of `key`, then the editor. Both
        // modal drivers have to exist before RzBitBtn34Click(), as that call opens the editor and
        // returns only once it has been left.
        auto* hub = openHub(1);
        hub->RzBitBtn22_1_JCHEClick();
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        hub->btSaeBeClick();
        // Handles the editor alone. RzBitBtn6 is clicked after `act`, so that the editor ends and
        // the call that opened it can return.
        EachModal drive([&](QWidget* w) {
            if (auto* e = qobject_cast<TPanMae_IN_Form*>(w)) {
                act(*e);
                e->ui->RzBitBtn6->click();
            }
        });
        // Windows the editor opens run inside the first driver's turn: a
        // timer of their own reaches them.
        EachModal inner([&](QWidget* w) {
            // The editor belongs to the first driver; closing it here would cut `act` short.
            if (qobject_cast<TPanMae_IN_Form*>(w)) return;
            // Titles pile up over several onEditor() calls, so a test that expects an exact list
            // clears shown first.
            shown << w->windowTitle();
            if (auto* p = qobject_cast<PrintForm*>(w)) {
                previewed = p->shownReport().name;
                // Unlike shown, the name and texts describe the latest preview only.
                previewTexts.clear();
                for (const auto& page : p->shownReport().pages)
                    for (const auto& item : page.items) previewTexts << item.text;
            }
            // `other` sees the window while it is still open, as the close follows it.
            if (other) other(w);
            w->close();
        });
        hub->RzBitBtn34Click();
        delete hub;
    }

    int prints = 0;
    int dialogs = 0;
    // Name of the last report handed to the print function, whether or not that print succeeded.
    QString printed;
    QString previewed;
    QStringList previewTexts;
    QStringList shown;
    // Stands for the printer: its return value is the print's result, and it may throw. It stays
    // in force for later onEditor() calls until it is replaced.
    std::function<bool(const report::PreparedReport&)> step;
    PrintForm::PrintFunction saved_;
};

TEST_F(SlipPrintWindow, F9NeedsLinesAndASlipAnotherPcDeletedPrintsNothing) {
    MessageRecorder rec;
    // A new sale has no lines yet.
    auto* hub = openHub(1);
    {
        EachModal drive([&](QWidget* w) {
            auto* e = qobject_cast<TPanMae_IN_Form*>(w);
            ASSERT_TRUE(e);
            QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
            // sendEvent() delivers the key at once, so F9 has been dealt with before the next line
            // leaves the editor.
            QApplication::sendEvent(e->ui->RzEdit2, &f9);
            e->ui->RzBitBtn6->click();
        });
        hub->RzBitBtn38Click();
    }
    delete hub;
    // value(0) yields an empty string when no message came, so the test fails here instead of
    // reading past the list.
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("자료가 없는 상태에서는 인쇄할수 없습니다."));

    slips(QStringLiteral("0"));
    // The second connection plays the other PC. It deletes the slip while the editor still has it
    // open, lines first and then the header.
    auto other = h.t.secondConnection();
    onEditor(100, [&](TPanMae_IN_Form& e) {
        e.ui->cbPrint_Miri->click();  // direct print: nothing may go out
        other->execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 100"));
        other->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 100"));
        e.RzBitBtn9Click();
        // A second click puts the direct-print setting back as it was.
        e.ui->cbPrint_Miri->click();
    });
    // Index 1 also shows that the first half of the test raised exactly one message.
    EXPECT_EQ(rec.messages.value(1), customers::hub::kSlipGoneMessage);
    EXPECT_EQ(prints, 0);
    EXPECT_TRUE(shown.isEmpty());
    // The neighbouring slip of the same customer keeps its mark.
    EXPECT_EQ(mark(200), QStringLiteral("0"));
}

TEST_F(SlipPrintWindow, PreviewCaptionsDesignerAndTheDirectPrintBox) {
    MessageRecorder rec;
    slips(QStringLiteral("0"));
    const QString ini = ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI");
    // Opens the INI file afresh on each call, so it reads what the editor has just written.
    auto miri = [&] { return IniFile(ini).readString(QStringLiteral("GuRae"), QStringLiteral("MiRi")); };

    // New form paper, kind 0: the plain twin on screen under the form caption.
    settings::setStatementPaper(settings::StatementPaper::NewForm);
    onEditor(100, [&](TPanMae_IN_Form& e) {
        // The item index is the print kind, counted from 0.
        e.ui->RzRadioGroup1->setItemIndex(0);
        e.RzBitBtn9Click();
    });
    EXPECT_EQ(shown, QStringList{QStringLiteral("폼 거래명세서 미리보기")});
    EXPECT_EQ(previewed, QStringLiteral("K_GR_A12_BIGO_222a"));
    EXPECT_EQ(prints, 0);
    // Looking at a preview is not printing, so the mark stays.
    EXPECT_EQ(mark(100), QStringLiteral("0"));

    // Plain paper, kind 0: the plain statement, titled as a statement.
    shown.clear();
    settings::setStatementPaper(settings::StatementPaper::Plain);
    onEditor(100, [&](TPanMae_IN_Form& e) {
        e.ui->RzRadioGroup1->setItemIndex(0);
        e.RzBitBtn9Click();
    });
    EXPECT_EQ(shown, QStringList{QStringLiteral("순백지 출력물 미리보기")});
    EXPECT_EQ(previewed, QStringLiteral("Vimbo_명세21_2"));
    EXPECT_TRUE(previewTexts.contains(QStringLiteral("거 래 명 세 서")));
    EXPECT_FALSE(previewTexts.contains(QStringLiteral("입   금   표")));

    // Form paper, kind 3: never a preview, printed at once and marked.
    shown.clear();
    settings::setStatementPaper(settings::StatementPaper::OldForm);
    onEditor(100, [&](TPanMae_IN_Form& e) {
        e.ui->RzRadioGroup1->setItemIndex(3);
        e.RzBitBtn9Click();
    });
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(prints, 1);
    // The print went out without asking for the printer dialog.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(printed, QStringLiteral("K_GR_YS_PRT_1_240610"));
    EXPECT_EQ(mark(100), QStringLiteral("Yes"));

    // "출력물편집": the designer, nothing printed, the mark untouched.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET T32LOGI = '0'"));
    onEditor(100, [&](TPanMae_IN_Form& e) {
        e.ui->RzRadioGroup1->setItemIndex(1);
        e.ui->Print_RzCheckBox1->setChecked(true);
        e.RzBitBtn9Click();
    });
    ASSERT_EQ(shown.size(), 1);
    // Still the one print of the form-paper step above; the designer added none.
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(mark(100), QStringLiteral("0"));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();

    // The direct-print box writes this PC's setting both ways.
    onEditor(100, [&](TPanMae_IN_Form& e) {
        // The box starts unticked: the first click stores "직접", the second empties the setting
        // again.
        e.ui->cbPrint_Miri->click();
        EXPECT_EQ(miri(), QStringLiteral("직접"));
        e.ui->cbPrint_Miri->click();
        EXPECT_EQ(miri(), QString());
    });
}

TEST_F(SlipPrintWindow, DirectPrintIntoAPdfMarksOnlyWhatWentOut) {
    MessageRecorder rec;
    rec.answer = false;  // no designer for a missing template
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("slip.pdf"));
    // A real PDF is written, and the export's own success or failure becomes the result of the
    // print.
    step = [&](const report::PreparedReport& r) { return report::exportPdf(r, pdf); };
    // "예" is not the word the box itself writes, which is "직접", so this also proves that other
    // texts count.
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(QStringLiteral("GuRae"), QStringLiteral("MiRi"), QStringLiteral("예"));
    auto printKind = [&](int key, int kind) {
        onEditor(key, [&](TPanMae_IN_Form& e) {
            e.ui->RzRadioGroup1->setItemIndex(kind);
            e.RzBitBtn9Click();
        });
    };

    // Any text in the setting prints directly; "0" and "1" become "Yes".
    for (const char* before : {"0", "1"}) {
        SCOPED_TRACE(before);
        // slips() inserts the fixed keys 100 and 200, so the rows of the round before have to go
        // first.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        slips(QString::fromLatin1(before));
        printKind(100, 1);
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(printed, QStringLiteral("K_PM_A4_Hap_2"));
        EXPECT_EQ(mark(100), QStringLiteral("Yes"));
    }
    // Both rounds write to the same path, so this is the PDF of the second one.
    const QString text = withoutBlanks(pdfText(pdf));
    for (const char* must : {"가나상사", "상품100-1", "상품100-2", "100,000", "거래명세서"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(must))) << must;

    // Already "Yes": the header is not written again, its stamps stay.
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET DATA_EDIT_TIME = '08:00:00' WHERE PANMAE_TOP_COUNT = 100"));
    // slips() stored 09:00:00, so finding 08:00:00 afterwards can only mean that the header was
    // left alone. The print itself still goes out, which the count shows.
    const int before = prints;
    printKind(100, 1);
    EXPECT_EQ(prints, before + 1);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral(
                      "SELECT DATA_EDIT_TIME FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 100"))
                  .toString(),
              QStringLiteral("08:00:00"));

    // A print that failed or threw, and a missing template, leave the mark.
    step = [](const report::PreparedReport&) { return false; };
    // Slip 200 has not been printed yet and still holds '0', so a mark set wrongly would show.
    printKind(200, 1);
    EXPECT_EQ(mark(200), QStringLiteral("0"));
    step = [](const report::PreparedReport&) -> bool {
        throw Error(QStringLiteral("[ 인쇄 실패 ] 프린터로 보내지 못했습니다."));
    };
    printKind(200, 1);
    EXPECT_EQ(mark(200), QStringLiteral("0"));
    // The thrown text reaches the user as a message, and the exception does not escape the editor.
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("[ 인쇄 실패 ] 프린터로 보내지 못했습니다.")));
    // Taken after the two failed prints, which were counted as attempts.
    const int tried = prints;
    // Kind 4 prints from this template. With the file gone the print function is not even called,
    // and the message names the file.
    QFile::remove(ProgramFolder::sub(QStringLiteral("Report_V")) + QStringLiteral("R_PM_OUT_PRT.fr3"));
    printKind(200, 4);
    EXPECT_EQ(prints, tried);
    EXPECT_EQ(mark(200), QStringLiteral("0"));
    EXPECT_TRUE(rec.messages.last().contains(QStringLiteral("R_PM_OUT_PRT.fr3")));
}

}  // namespace
