// The built-in statement printed from the real sales editor: its preview's
// starting choices, what each paper prints (through the print function, into
// a PDF), the pages of a long slip, the printed mark, the page buttons and the
// choices written back at close.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/inifile.h"
#include "core/builtinsettings.h"
#include "core/preview/pageview.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "ledgers/builtinstatement.h"
#include "ledgers/windows/guraeprkform.h"
#include "ledgers/windows/registerledgers.h"
#include "sales/sale_fixture.h"
#include "sales/windows/panmaeinform.h"
#include "core/ui/radiogroup.h"

using namespace vimbo;
using namespace vimbo::sales;
using vimbo::ledgers::TGuRae_MiRi_PRKForm;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
using PrintForm = vimbo::preview::TMain_Print_Form;

namespace {

// Runs the pdftotext program on the file and returns what it writes to standard output, which the
// last "-" asks for. If the program cannot be started the text is empty, and the checks for
// expected values fail.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The layout text has varying blanks between and inside values, so the expected texts are written
// without them: 늘 감사합니다 is looked for as 늘감사합니다.
QString withoutBlanks(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// Draws the seal that SetUp stores in SYS_IMAGE_1, a red ring on a transparent ground. A new
// QImage has undefined pixels, so it is filled first, and the painter is ended before the image is
// saved.
QByteArray sealPng() {
    QImage img(80, 80, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(Qt::red, 4));
    p.drawEllipse(4, 4, 72, 72);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Gives the first item of that name, or null when the page has none. The pointer leads into the
// page's own list and is good only while that page is kept.
const report::PreparedItem* item(const report::PreparedPage& page, const QString& name) {
    for (const report::PreparedItem& it : page.items)
        if (it.name == name) return &it;
    return nullptr;
}

// Fixture that opens the real editor and preview but replaces the print function, so a print ends
// up in printed and prints instead of at a printer. The counters and flags are not reset between
// calls of onPreview, so a test that prints again in a loop clears prints itself.
class BuiltinStatement : public test::SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        ledgers::registerLedgerWindows();
        // With this setting at 0 the editor hides the statement button, and no preview could be
        // opened from it.
        config().writeString(QStringLiteral("DATABASE"),
                             QStringLiteral("INSTALL_BUILTIN_STATEMENT"), QStringLiteral("1"));
        saved_ = PrintForm::printFunction();
        // printFunction() hands out a reference to a function that outlives the test. The old one
        // is kept and put back in TearDown, because this lambda holds a pointer to the fixture,
        // which is gone after the test. Returning printOk lets a test play a print that failed.
        PrintForm::printFunction() = [this](const report::PreparedReport& r, bool, QWidget*) {
            ++prints;
            printed = r;
            return printOk;
        };
        h.conn().execute(
            QStringLiteral("UPDATE SYSUSER SET USERSANGHO = '한빛상회', SAUPNO = '123-45-67890', "
                           "USERNAME = '김대표', USERTEL1 = '02-111-2222', SAUPJANGADDRE = "
                           "'서울시 중구', SYS_GITA_1 = '늘 감사합니다', SYS_GITA_2 = "
                           "'계좌 국민 000-00'"));
        h.conn().execute(QStringLiteral("UPDATE SYSUSER SET SYS_IMAGE_1 = ?"), {sealPng()});
        settings::reload();
        h.conn().execute(
            QStringLiteral("UPDATE GOGAEK SET FAX = '031-999-8888', SAUPNAME = "
                           "'이사장', ADDR1 = '수원시' WHERE GOGAEKCOUNT = 1"));
    }
    void TearDown() override {
        PrintForm::printFunction() = saved_;
        SalesDb::TearDown();
    }

    static IniFile config() {
        return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"));
    }

    // Sale 100 of customer 1 with `lines` lines (a "." size on the first).
    // An older sale leaves 12,345 owing before it.
    void slip(int lines) {
        h.conn().execute(QStringLiteral(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
            "PANMAEDATE, PANMAENAME, PANMAEPAY, MISUPAY, T32LOGI) VALUES (90, 1, 5, '판 매', "
            "'2024-05-01', '거래', 12345, 12345, '0')"));
        // The amounts hang together: 55,000 less 10,000 received leaves 45,000, and with the
        // 12,345 owing from slip 90 that makes 57,345. The figures 12,345 and 57,345 are the ones
        // the balance choice prints or hides.
        h.conn().execute(QStringLiteral(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
            "PANMAEDATE, PANMAENAME, PANMAEPAY, TOPGITAN1, TOPGITAN2, TOPGITAN3, T28N1, "
            "IBGUM_PAY1, MISUPAY, GITANAME2, T32LOGI) VALUES (100, 1, 5, '판 매', '2024-05-10', "
            "'거래', 55000, 5000, 50000, 12345, 57345, 10000, 45000, '오전배송', '0')"));
        for (int n = 1; n <= lines; ++n)
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                               "S_JAEPUM_NAME, S_GUGAEK, S_DANWI, SURANG, DANGA, PANMAEPAY) "
                               "VALUES (?, 100, ?, ?, ?, 'EA', ?, 500, ?)"),
                {1000 + n, n, QStringLiteral("품목%1").arg(n, 2, 10, QLatin1Char('0')),
                 n == 1 ? QStringLiteral(".") : QStringLiteral("규격%1").arg(n), n == 2 ? 1.5 : n,
                 500.0 * n});
    }

    QString mark() {
        return h.conn()
            .scalar(QStringLiteral("SELECT T32LOGI FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 100"))
            .toString()
            .trimmed();
    }

    // Opens slip 100 in the editor as the customer window does, presses the
    // statement button and runs `act` on the preview, which it then closes.
    void onPreview(const std::function<void(TGuRae_MiRi_PRKForm&)>& act) {
        auto* hub = openHub(1);
        hub->RzBitBtn22_1_JCHEClick();
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 100));
        hub->btSaeBeClick();
        // RzBitBtn34Click below opens the editor as a modal window, so this handler is set up
        // first and does its work while that call runs. Other modal windows are passed over.
        EachModal drive([&](QWidget* w) {
            auto* e = qobject_cast<TPanMae_IN_Form*>(w);
            if (!e) return;
            buttonShown = e->bt_GuRaePRK && !e->bt_GuRaePRK->isHidden();
            if (buttonShown) {
                e->bt_GuRaePRK->click();
                e->bt_GuRaePRK->click();  // a second press: a second window
                const auto previews = e->findChildren<TGuRae_MiRi_PRKForm*>();
                windows = int(previews.size());
                if (!previews.isEmpty()) {
                    TGuRae_MiRi_PRKForm* p = previews.first();
                    // The preview is a child window of the editor and not modal, so the editor
                    // still takes clicks and the second press can open another one.
                    maximized = (p->windowState() & Qt::WindowMaximized) && p->isVisible() &&
                                !p->isModal() && p->parentWidget() == e;
                    // act may close the preview, which then deletes itself, so the pointer is
                    // checked before the close button is pressed.
                    QPointer<TGuRae_MiRi_PRKForm> alive(p);
                    act(*p);
                    if (alive) p->RzBitBtn1->click();
                    // Deferred deletes are carried out here by hand; otherwise the closed preview
                    // would still be counted below.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    previewsLeft = int(e->findChildren<TGuRae_MiRi_PRKForm*>().size());
                }
            }
            e->ui->RzBitBtn6->click();
        });
        hub->RzBitBtn34Click();
        delete hub;
        // A preview still open closed with the editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<TGuRae_MiRi_PRKForm*>(w), nullptr);
    }

    int prints = 0;
    bool printOk = true;
    report::PreparedReport printed;
    bool buttonShown = false;
    bool maximized = false;
    int windows = 0;
    int previewsLeft = -1;
    PrintForm::PrintFunction saved_;
};

TEST_F(BuiltinStatement, PaperBalancesAndDateAsChosenPrintedThroughThePrintFunction) {
    MessageRecorder rec;
    slip(3);
    QTemporaryDir tmp;
    // form6 is the stored paper choice: 2 and False give the plain paper, 1, True and PRT_1 the
    // form paper. misuPrint is the customer's balance flag and printDate the date setting; each
    // paper is tried with all four combinations of the two.
    const struct Case {
        const char* form6;
        const char* misuPrint;
        const char* printDate;
        bool plain, balances, dates;
    } cases[] = {
        {"2", "True", "1", true, true, true},       {"2", "False", "1", true, false, true},
        {"2", "True", "0", true, true, false},      {"False", "False", "0", true, false, false},
        {"1", "True", "1", false, true, true},      {"True", "False", "1", false, false, true},
        {"PRT_1", "True", "0", false, true, false}, {"1", "False", "0", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form6) + "/" + c.misuPrint + "/" + c.printDate);
        // The case before marked the slip as printed, and closing its previews stored their
        // choices, so the mark, the flag and the settings are set anew.
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET T32LOGI = '0'"));
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET MISU_PRINT = ? WHERE GOGAEKCOUNT = 1"),
                         {QString::fromLatin1(c.misuPrint)});
        settings::setLanCon1(QStringLiteral("P_GURAE_FORM6"), QString::fromLatin1(c.form6));
        settings::setLanCon1(QStringLiteral("P_PRINT_DATE10"), QString::fromLatin1(c.printDate));
        prints = 0;
        int paperIndex = -1, balanceIndex = -1;
        bool noDate = false;
        onPreview([&](TGuRae_MiRi_PRKForm& p) {
            // Index 0 is the form paper or balances on, index 1 the plain paper or balances off.
            // The check box works the other way round from the setting: ticked means no date.
            paperIndex = p.RadioGroup6->itemIndex();
            balanceIndex = p.RadioGroup8->itemIndex();
            noDate = p.RzCheckBox1->isChecked();
            EXPECT_EQ(p.windowTitle(), QStringLiteral("미리보기"));
            EXPECT_DOUBLE_EQ(p.QRPreview1->zoom(), 1.5);
            p.RzBitBtn3->click();
        });
        EXPECT_TRUE(buttonShown);
        EXPECT_EQ(windows, 2);
        EXPECT_TRUE(maximized);
        EXPECT_EQ(paperIndex, c.plain ? 1 : 0);
        EXPECT_EQ(balanceIndex, c.balances ? 0 : 1);
        EXPECT_EQ(noDate, !c.dates);
        ASSERT_EQ(prints, 1);
        EXPECT_EQ(printed.name, QStringLiteral("미리보기 화면"));
        // QuickRep1's customer name or QuickRep2's.
        EXPECT_EQ(item(printed.pages.at(0), QStringLiteral("QRLabel14")) != nullptr, c.plain);
        EXPECT_EQ(item(printed.pages.at(0), QStringLiteral("QRLabel192")) != nullptr, !c.plain);
        EXPECT_EQ(mark(), QStringLiteral("1"));

        const QString pdf = tmp.filePath(QStringLiteral("s.pdf"));
        ASSERT_TRUE(report::exportPdf(printed, pdf));
        const QString text = withoutBlanks(pdfText(pdf));
        for (const char* value :
             {"한빛상회", "123-45-67890", "가나상사", "이사장", "FAX:031-999-8888", "오전배송",
              "50,000", "5,000", "55,000", "10,000", "품목01", "규격2", "1.5", "늘감사합니다",
              "계좌국민000-00"})
            EXPECT_EQ(text.count(QString::fromUtf8(value)) >= 1, true) << value;
        // With blanks removed, a printed "." size would stand right behind the name.
        EXPECT_FALSE(text.contains(QStringLiteral("품목01.")));  // a "." size prints empty
        EXPECT_EQ(text.contains(QStringLiteral("12,345")), c.balances);
        EXPECT_EQ(text.contains(QStringLiteral("57,345")), c.balances);
        EXPECT_EQ(text.contains(QStringLiteral("2024-05-10")), c.dates);
        // These captions are printed on the plain paper only. The seal is the reverse: two
        // pictures on the form paper and none on the plain.
        for (const char* caption : {"거래명세서", "【공급자보관용】", "【공급받는자보관용】",
                                    "전미수", "미수잔액", "작성일자"})
            EXPECT_EQ(text.contains(QString::fromUtf8(caption)), c.plain) << caption;
        int seals = 0;
        for (const auto& it : printed.pages.at(0).items)
            if (it.kind == report::ObjectKind::Picture && !it.image.isNull()) ++seals;
        EXPECT_EQ(seals, c.plain ? 0 : 2);

        // Closing writes both choices; the paper reads back as it was chosen.
        EXPECT_EQ(settings::option(QStringLiteral("P_GURAE_FORM6")),
                  c.plain ? QStringLiteral("2") : QStringLiteral("1"));
        EXPECT_EQ(settings::option(QStringLiteral("P_GURAE_MISU8")),
                  c.balances ? QStringLiteral("1") : QStringLiteral("2"));
        EXPECT_EQ(settings::statementPaper(),
                  c.plain ? settings::StatementPaper::Plain : settings::StatementPaper::OldForm);
        EXPECT_EQ(previewsLeft, 1);  // the first freed itself; the second still open
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
}

TEST_F(BuiltinStatement, ThirtyLinesGoOnTwoPagesWithBothCopiesAndThePageButtons) {
    MessageRecorder rec;
    slip(30);
    settings::setLanCon1(QStringLiteral("P_GURAE_FORM6"), QStringLiteral("2"));
    // Millimetres per pixel at 96 dpi, about 0.2646; the distances below are given in pixels, the
    // prepared items in millimetres.
    const double px = 25.4 / 96.0;
    onPreview([&](TGuRae_MiRi_PRKForm& p) {
        const report::PreparedReport& shown = p.QRPreview1->preparedReport();
        ASSERT_EQ(shown.pages.size(), 2u);
        for (int page = 0; page < 2; ++page) {
            const report::PreparedPage& pg = shown.pages[size_t(page)];
            EXPECT_EQ(item(pg, QStringLiteral("QRSysData1"))->text + QLatin1Char(' ') +
                          item(pg, QStringLiteral("QRLabel6"))->text,
                      QStringLiteral("%1 / 2").arg(page + 1));
            EXPECT_EQ(item(pg, QStringLiteral("QRSysData2"))->text, QString::number(page + 1));
            // Each line twice: the upper copy's, then the lower's 545 px lower.
            QList<double> firstLine, lastLine;
            // Fifteen lines go on a page: 품목01 to 품목15 on the first, 품목16 to 품목30 on the second.
            const QString first =
                QStringLiteral("품목%1").arg(page * 15 + 1, 2, 10, QLatin1Char('0'));
            const QString last =
                QStringLiteral("품목%1").arg(page * 15 + 15, 2, 10, QLatin1Char('0'));
            for (const auto& it : pg.items) {
                if (it.text == first) firstLine << it.rect.top();
                if (it.text == last) lastLine << it.rect.top();
            }
            ASSERT_EQ(firstLine.size(), 2);
            ASSERT_EQ(lastLine.size(), 2);
            // The first row starts 205 px below 10 mm, at about 64.2 mm, and the fifteenth lies 14
            // rows of 17 px further down. The lower copy may be off by one pixel.
            EXPECT_NEAR(firstLine[0], 10 + 205 * px, 0.01);
            EXPECT_NEAR(firstLine[1] - firstLine[0], 545 * px, 1.01 * px);
            EXPECT_NEAR(lastLine[0] - firstLine[0], 14 * 17 * px, 0.01);
            // The lower copy's lines stay above its totals, and on the paper.
            EXPECT_LT(lastLine[1] + 17 * px, 10 + (545 + 461) * px + 0.01);
            for (const auto& it : pg.items)
                EXPECT_LE(it.rect.bottom(), 297.0) << it.name.toStdString();
        }
        EXPECT_EQ(p.QRPreview1->currentPage(), 0);
        p.RzBitBtn5->click();  // Rewind on page 1: nothing
        EXPECT_EQ(p.QRPreview1->currentPage(), 0);
        p.RzBitBtn6->click();
        EXPECT_EQ(p.QRPreview1->currentPage(), 1);
        p.RzBitBtn6->click();  // Fast Forward on the last page: nothing
        EXPECT_EQ(p.QRPreview1->currentPage(), 1);
        p.RzBitBtn4->click();
        EXPECT_EQ(p.QRPreview1->currentPage(), 0);
        p.RzBitBtn7->click();
        EXPECT_EQ(p.QRPreview1->currentPage(), 1);

        // A print that did not go out leaves the slip unprinted.
        printOk = false;
        // The print function is called, so prints counts it, but as it returns false the slip must
        // keep mark 0.
        p.RzBitBtn3->click();
        EXPECT_EQ(prints, 1);
        EXPECT_EQ(mark(), QStringLiteral("0"));
        // Printing twice prints twice, marked both times.
        printOk = true;
        p.RzBitBtn3->click();
        EXPECT_EQ(mark(), QStringLiteral("1"));
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET T32LOGI = '0'"));
        // The mark was reset by plain SQL; the dataset reads the row again so that the next print
        // starts from 0 and has to set it.
        h.ds("PanTop_Query1").refreshRow();
        p.RzBitBtn3->click();
        EXPECT_EQ(prints, 3);
        EXPECT_EQ(mark(), QStringLiteral("1"));
        ASSERT_EQ(printed.pages.size(), 2u);

        // Both papers as pictures, for a look by eye.
        const QString look = qEnvironmentVariable("VIMBO_LOOK_DIR");
        // Runs only when the variable names a folder. Choosing index 0 makes the preview prepare
        // the form paper, and the second picture is taken from there.
        if (!look.isEmpty()) {
            report::renderPageImage(printed.pages[0], 96).save(look + QStringLiteral("/plain.png"));
            p.RadioGroup6->setItemIndex(0);
            report::renderPageImage(p.QRPreview1->preparedReport().pages[0], 96)
                .save(look + QStringLiteral("/form.png"));
        }
        // F12 (N2) closes.
        QPointer<TGuRae_MiRi_PRKForm> alive(&p);
        p.N2->trigger();
        // Closing only schedules the delete; after this line p refers to a window that is gone and
        // must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    });
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
}

TEST_F(BuiltinStatement, EmptySlipPrintsOnePageAndTheButtonWaitsForTheSetting) {
    slip(0);
    settings::setLanCon1(QStringLiteral("P_GURAE_FORM6"), QStringLiteral("2"));
    onPreview([&](TGuRae_MiRi_PRKForm& p) {
        // A slip without lines still gives one page, and printing it sets the mark as usual.
        EXPECT_EQ(p.QRPreview1->pageCount(), 1);
        p.RzBitBtn3->click();
    });
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(mark(), QStringLiteral("1"));
    EXPECT_EQ(settings::option(QStringLiteral("P_GURAE_FORM6")), QStringLiteral("2"));

    // The second window, left open on form paper, keeps that choice when the
    // editor closes it.
    onPreview([&](TGuRae_MiRi_PRKForm& p) {
        // The first window closes first and stores 2; the second, switched to index 0, closes with
        // the editor and stores 1, so the last one to close decides.
        for (TGuRae_MiRi_PRKForm* other : p.parentWidget()->findChildren<TGuRae_MiRi_PRKForm*>())
            if (other != &p) other->RadioGroup6->setItemIndex(0);
    });
    EXPECT_EQ(settings::option(QStringLiteral("P_GURAE_FORM6")), QStringLiteral("1"));

    // The flag is one-shot: a layout opens one preview window, never a second.
    {
        const auto data = ledgers::statement::loadStatement(h.conn(), 100);
        ASSERT_TRUE(data);
        // The layout is made with plain new and is not given a parent here. Once it has opened its
        // preview the window is its parent, so deleting the window frees the layout too.
        auto* layout = new ledgers::TGuRaePRKForm;
        layout->fill(*data);
        QWidget parent;
        QPointer<TGuRae_MiRi_PRKForm> w = layout->QuickRep1Preview(&parent);
        ASSERT_TRUE(w);
        EXPECT_EQ(layout->parent(), w.data());
        EXPECT_EQ(layout->QuickRep1Preview(&parent), nullptr);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
    }

    config().writeString(QStringLiteral("DATABASE"), QStringLiteral("INSTALL_BUILTIN_STATEMENT"),
                         QStringLiteral("0"));
    // With the setting at 0 the button is hidden, so the action is not run and only buttonShown is
    // of interest.
    onPreview([](TGuRae_MiRi_PRKForm&) {});
    EXPECT_FALSE(buttonShown);
    EXPECT_EQ(builtinDefault(QStringLiteral("INSTALL_BUILTIN_STATEMENT")), QStringLiteral("0"));
}

}  // namespace
