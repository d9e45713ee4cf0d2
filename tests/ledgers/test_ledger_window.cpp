// The statement window as the customer window opens it: the names its opener
// presets, the layout kept per PC, the month buttons, the ledger and the
// statements through the real preview and designer, a missing template, and
// every template printed to PDF.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>

#include "core/inifile.h"
#include "core/preview/designer.h"
#include "core/preview/output.h"
#include "core/preview/printform.h"
#include "core/preview/renderer.h"
#include "core/programfolder.h"
#include "core/report/templates.h"
#include "core/ui/screenfit.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "gibgae_ui.h"
#include "ledger_history.h"
#include "ledgers/periodstatements.h"
#include "ledgers/windows/panmaegibgaeform.h"
#include "ledgers/windows/registerledgers.h"
#include "sales/sale_fixture.h"
#include "support/shippedtemplates.h"

namespace vimbo::test {
namespace {

using ledgers::TPanMae_GibGae_Form;
using PrintForm = preview::TMain_Print_Form;

// Runs the external pdftotext tool, where "-" sends the text to standard output and -layout keeps
// the columns as they stand on the page. If the tool cannot start or needs more than 30 seconds,
// the result is only what had arrived by then, normally nothing, so the failure shows in the
// caller's text checks.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Delivers the key straight to the widget before returning, so neither keyboard focus nor an
// active window is needed. Only the press is sent, with no release after it.
void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Fixture that drives the statement window from the customer window and keeps what its preview
// showed. throughHub() fills the fields at the end while the preview is open, and the tests read
// them after everything is closed again.
class LedgerWindow : public LedgerHistory {
  protected:
    void SetUp() override {
        LedgerHistory::SetUp();
        customers::registerHubWindows();
        ledgers::registerLedgerWindows();
        installShippedTemplates();
        // The layout choice is stored here. A file left by an earlier test would start cb_GR on
        // another index than the 0 the first test expects.
        QFile::remove(ProgramFolder::path() + QStringLiteral("VOSK_CON.ini"));
    }
    void TearDown() override {
        // throughHub() nulls this pointer after its own delete, and deleting null does nothing, so
        // this acts only on a customer window still open at the end of a test.
        delete customers::Main_GoGaek_Form;
        LedgerHistory::TearDown();
    }
    // Opens the customer window and puts its customer query on kCustomer, because the statement
    // window is opened for the current customer row. The caller deletes the returned window.
    customers::TMain_GoGaek_Form* openHub() {
        auto* w = qobject_cast<customers::TMain_GoGaek_Form*>(
            openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                       {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
        EXPECT_TRUE(w);
        EXPECT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), kCustomer));
        return w;
    }
    // Opens the window with the customer window's "거래일괄발행" and runs act
    // on it; windows it opens go to other and are closed.
    void throughHub(std::function<void(TPanMae_GibGae_Form&)> act,
                    std::function<void(QWidget*)> other = {}) {
        auto* hub = openHub();
        // Two handlers share the modal windows by type: this one reacts only to the statement
        // window, the next one to everything else. Both must exist before the button is clicked,
        // since the click does not return until the statement window has ended.
        EachModal drive([&](QWidget* w) {
            auto* f = qobject_cast<TPanMae_GibGae_Form*>(w);
            if (!f) return;
            act(*f);
            // act may have ended the window itself, as the Escape in the layout test does. F12 is
            // sent only if it is still up.
            if (f->isVisible()) press(f, Qt::Key_F12);
        });
        EachModal inner([&](QWidget* w) {
            // The statement window must be left alone here: closing it from this handler would end
            // it while act still needs it.
            if (qobject_cast<TPanMae_GibGae_Form*>(w)) return;
            // Everything of interest is copied now, because the preview is closed a few lines
            // further down and its widgets cannot be relied on afterwards.
            if (auto* p = qobject_cast<PrintForm*>(w)) {
                preview = p->shownReport();
                width = p->width();
                title = p->lp_Top_Name->text();
                labels = {p->lp_Hap->text(), p->lp_Vat->text(), p->lp_Gong->text()};
                invoiceButton = p->BT_SaeGumPrint->isVisible();
            }
            // The class name includes its namespaces, as in "vimbo::preview::TReportDesigner". The
            // list grows over several calls, so a test clears it before comparing it as a whole.
            shown << QString::fromLatin1(w->metaObject()->className());
            if (other) other(w);
            w->close();
        });
        hub->findChild<QPushButton*>(QStringLiteral("RzBitBtn42"))->click();
        delete hub;
        // Without this, TearDown() would delete the same window a second time. Each call therefore
        // starts from a newly opened customer window.
        customers::Main_GoGaek_Form = nullptr;
    }
    // Puts each item's text on a line of its own, over all pages. A search therefore finds only
    // text that lies within one item, not a phrase spread over neighbouring items.
    QString previewText() const {
        QStringList t;
        for (const auto& page : preview.pages)
            for (const auto& item : page.items) t << item.text;
        return t.join('\n');
    }
    // Holds the last report shown. throughHub() does not reset it, so a test empties it first
    // wherever an older report could make a check pass.
    report::PreparedReport preview;
    int width = 0;
    QString title;
    // labels keeps lp_Hap, lp_Vat and lp_Gong in that order; the ledger test relies on the first
    // being the sum of the other two.
    QStringList labels, shown;
    bool invoiceButton = false;
};

// Opens the window three times: the first run picks layout 3, the second must find it again, and
// the third meets a stored value it cannot use.
TEST_F(LedgerWindow, OpenerPresetsAndTheLayoutKeptPerPc) {
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET MISU_PRINT = 'True' WHERE GOGAEKCOUNT = 7"));
    // The checks inside the lambda run only if the window really opens. This flag makes the test
    // fail when it never does.
    bool seen = false;
    throughHub([&](TPanMae_GibGae_Form& f) {
        seen = true;
        // The opener sets these widgets by object name, so each name in its list must exist in the
        // window.
        for (const QString& name : customers::newslip::kBatchStatementPresets)
            EXPECT_TRUE(f.findChild<QWidget*>(name)) << name.toStdString();
        for (const char* name :
             {"cb_GR", "Print_JibGae_RzCheckBox1", "ce_SR", "ce_1", "ce_2", "ce_3", "ce_33_SB",
              "RzNumericEdit1", "RzNumericEdit4", "List_RzComboBox1", "RzBitBtn7", "suiButton7",
              "RzBitBtn1", "RzBitBtn10", "Print_RzCheckBox1", "Print_RzCheckBox2",
              "Print_RzCheckBox3", "RzBitBtn6"})
            EXPECT_TRUE(f.findChild<QWidget*>(QString::fromLatin1(name))) << name;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("거래명세서 일괄발행"));
        // The working date is 2024-05-20, so the period runs from the first of that month up to
        // that day, not to the month's end.
        EXPECT_EQ(f.ui()->RzDateTimeEdit1->text(), QStringLiteral("2024-05-01"));
        EXPECT_EQ(f.ui()->DateEdit6->text(), QStringLiteral("2024-05-20"));
        EXPECT_EQ(f.ui()->RzComboBox1->itemIndex(), 1);  // the customer's "세별도"
        EXPECT_TRUE(f.ui()->RzDBCheckBox1->isChecked());
        EXPECT_EQ(f.ui()->cb_GR->currentIndex(), 0);
        f.ui()->cb_GR->setCurrentIndex(3);
        // An emptied date is filled again when it is left.
        f.ui()->DateEdit2->setDate(QDate(1900, 1, 1));
        // Sent directly, so the leave handler runs even though the field never had the focus. The
        // date it fills in is the working date.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(f.ui()->DateEdit2, &out);
        EXPECT_EQ(f.ui()->DateEdit2->date(), QDate(2024, 5, 20));
        // Having no selection is not accepted: the box is back on its first entry as soon as the
        // index has been set to -1.
        f.ui()->List_RzComboBox1->setCurrentIndex(-1);
        EXPECT_EQ(f.ui()->List_RzComboBox1->currentIndex(), 0);
    });
    EXPECT_TRUE(seen);
    // Read only after the window has closed. The choice is stored as the plain index, so layout 3
    // becomes the text "3".
    const IniFile ini(ProgramFolder::path() + QStringLiteral("VOSK_CON.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("WongJang"), QStringLiteral("cb_GR")), QStringLiteral("3"));
    // The opener's tick is no change of the customer row.
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT MISU_PRINT FROM GOGAEK WHERE GOGAEKCOUNT = 7")).toString(),
              QStringLiteral("True"));
    throughHub([&](TPanMae_GibGae_Form& f) {
        EXPECT_EQ(f.ui()->cb_GR->currentIndex(), 3);
        f.ui()->RzDBCheckBox1->click();  // the user's untick is posted when the window closes
        // The key goes to a date field and not to the window, which checks that Escape works from
        // within a child widget too.
        press(f.ui()->RzDateTimeEdit1, Qt::Key_Escape);
    });
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT MISU_PRINT FROM GOGAEK WHERE GOGAEKCOUNT = 7")).toString(),
              QStringLiteral("False"));
    // An index the window does not accept, here 7, must fall back to 0 instead of leaving the box
    // without a selection.
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CON.ini"))
        .writeString(QStringLiteral("WongJang"), QStringLiteral("cb_GR"), QStringLiteral("7"));
    throughHub([&](TPanMae_GibGae_Form& f) { EXPECT_EQ(f.ui()->cb_GR->currentIndex(), 0); });
}

// Checks the month buttons on all four date pairs. From 2024-03-31 the month before must end on 29
// February, as the 31st does not exist there; from 2024-01-15 both earlier months lie in the
// previous year.
TEST_F(LedgerWindow, MonthButtons) {
    struct Case {
        const char* working;
        const char *before2From, *before2To, *beforeFrom, *beforeTo, *thisFrom;
    };
    const Case cases[] = {
        {"2024-03-31", "2024-01-01", "2024-01-31", "2024-02-01", "2024-02-29", "2024-03-01"},
        {"2024-01-15", "2023-11-01", "2023-11-30", "2023-12-01", "2023-12-31", "2024-01-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.working);
        // Set before the window is opened, so the window works from this date from the start.
        session().workingDate = QString::fromLatin1(c.working);
        std::unique_ptr<QWidget> w(openWindow(QStringLiteral("TPanMae_GibGae_Form")));
        auto* f = qobject_cast<TPanMae_GibGae_Form*>(w.get());
        ASSERT_TRUE(f);
        struct Page {
            const char *before2, *before, *now;
            QDateEdit *from, *to;
        };
        // Each page has its own buttons and its own pair of dates. The last page has no button for
        // two months back, hence the null.
        const Page pages[] = {
            {"RzBitBtn11", "RzBitBtn4", "RzBitBtn5", f->ui()->RzDateTimeEdit1, f->ui()->RzDateTimeEdit2},
            {"RzBitBtn12", "RzBitBtn95", "RzBitBtn96", f->ui()->DateEdit1, f->ui()->DateEdit2},
            {"RzBitBtn13", "RzBitBtn2", "RzBitBtn3", f->ui()->DateEdit3, f->ui()->DateEdit4},
            {nullptr, "RzBitBtn8", "RzBitBtn9", f->ui()->DateEdit5, f->ui()->DateEdit6},
        };
        auto click = [&](const char* name) {
            f->findChild<QPushButton*>(QString::fromLatin1(name))->click();
        };
        // Each click must replace both dates. The expected ranges differ from one click to the
        // next, so a date left over from the previous button fails.
        for (const Page& p : pages) {
            if (p.before2) {
                click(p.before2);
                EXPECT_EQ(p.from->text(), QString::fromLatin1(c.before2From));
                EXPECT_EQ(p.to->text(), QString::fromLatin1(c.before2To));
            }
            click(p.before);
            EXPECT_EQ(p.from->text(), QString::fromLatin1(c.beforeFrom));
            EXPECT_EQ(p.to->text(), QString::fromLatin1(c.beforeTo));
            click(p.now);
            EXPECT_EQ(p.from->text(), QString::fromLatin1(c.thisFrom));
            // The current month ends on the working date itself: for 2024-01-15 the range is 1 to
            // 15 January, not to the 31st.
            EXPECT_EQ(p.to->text(), QString::fromLatin1(c.working));
        }
    }
    // Puts back the date from which the other tests' expected periods are counted.
    session().workingDate = QStringLiteral("2024-05-20");
}

TEST_F(LedgerWindow, LedgerPreviewDesignerAndMissingTemplate) {
    writeHistory();
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        // Emptied so that the report of the previous layout cannot satisfy the checks on this one.
        preview = {};
        throughHub([&](TPanMae_GibGae_Form& f) {
            f.ui()->RzDateTimeEdit1->setDate(QDate(2024, 3, 12));
            f.ui()->cb_GR->setCurrentIndex(layout);
            // click() returns after the preview has been opened, recorded and closed. The checks
            // below then read the table and totals that were built for it.
            f.ui()->RzBitBtn7->click();
            EXPECT_EQ(f.ILIL_Table1->displayLabel(QStringLiteral("Top_Nu_Pay")), QStringLiteral("잔액"));
            EXPECT_EQ(f.findChild<QDoubleSpinBox*>(QStringLiteral("ce_3"))->value(),
                      f.findChild<QDoubleSpinBox*>(QStringLiteral("ce_1"))->value() +
                          f.findChild<QDoubleSpinBox*>(QStringLiteral("ce_2"))->value());
        });
        // The layout index chooses the template file: 0 and 1 must each lead to their own report
        // name.
        EXPECT_EQ(preview.name, layout == 0 ? QStringLiteral("K_WJ_SaeRo_11ca1") : QStringLiteral("K_WJ_GaRo_11ca1"));
        EXPECT_EQ(title, QStringLiteral("물품거래내역 외"));
        EXPECT_TRUE(invoiceButton);
        // The preview asks for 1191 pixels beyond the first layout (its own
        // buttons may need more on a screen with large fonts), as far as the
        // screen holds it with its frame.
        if (layout != 0) {
            // With 1920 pixels of room the preview must be at least 1191 wide; with only 1024 it
            // needs just those 1024, so the test also holds on small screens.
            EXPECT_GE(width, std::min(1191, ui::screenRoom(nullptr).width()));
        }
        const QString text = previewText();
        EXPECT_TRUE(text.contains(QStringLiteral("가나상사"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("이월")));
        // The last balance printed is the customer's receivable.
        EXPECT_TRUE(text.contains(QLocale(QLocale::English).toString(qint64(receivable()))));
        EXPECT_EQ(labels.value(0).toDouble(), labels.value(1).toDouble() + labels.value(2).toDouble());
    }
    // "출력물편집" opens the designer instead.
    shown.clear();
    throughHub([&](TPanMae_GibGae_Form& f) {
        f.ui()->Print_JibGae_RzCheckBox1->setChecked(true);
        f.ui()->RzBitBtn7->click();
    });
    EXPECT_EQ(shown, QStringList({QStringLiteral("vimbo::preview::TReportDesigner")}));

    // A missing template gives the loader's message and no preview.
    MessageRecorder rec;
    rec.answer = false;
    // Only this test misses the file, because SetUp() installs the templates again for each one.
    QFile::remove(report::templatePath(QStringLiteral("K_WJ_SaeRo_11ca1.fr3")));
    shown.clear();
    throughHub([&](TPanMae_GibGae_Form& f) {
        // The loop above left layout 1 stored, whose template still exists. Index 0 has to be
        // chosen again to reach the removed file.
        f.ui()->cb_GR->setCurrentIndex(0);
        f.ui()->RzBitBtn7->click();
    });
    EXPECT_TRUE(shown.isEmpty());
    // Fatal on purpose: last() must not be called on an empty list.
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_EQ(rec.messages.last(),
              report::missingTemplateMessage(report::templatePath(QStringLiteral("K_WJ_SaeRo_11ca1.fr3"))));
}

TEST_F(LedgerWindow, StatementsThroughThePreview) {
    writeHistory();
    MessageRecorder rec;
    throughHub([&](TPanMae_GibGae_Form& f) {
        // Only the start is moved back. The end stays on the working date the window fills in.
        f.ui()->DateEdit1->setDate(QDate(2024, 3, 1));
        f.ui()->suiButton7->click();
    });
    EXPECT_EQ(preview.name, QStringLiteral("nR_거래일괄A4_111"));
    EXPECT_TRUE(invoiceButton);
    // Only the beginning is compared, so the check does not depend on how many further items the
    // history holds.
    EXPECT_TRUE(title.startsWith(QStringLiteral("사과 외 "))) << title.toStdString();
    EXPECT_TRUE(previewText().contains(QStringLiteral("가나상사")));
    EXPECT_TRUE(previewText().contains(QStringLiteral("=== 이하 여백 ===")));
    // The table belongs to the test's data set and outlives the window, so its row count can be
    // compared after the empty runs.
    const int rows = h.ds("kbmMemTable2").rowCount();
    // An empty period: the message, and the tables keep what they held.
    throughHub([&](TPanMae_GibGae_Form& f) {
        // January 2023 has nothing to print. Each button answers with its own message, and the
        // list compares in click order, which also proves that the successful run before gave
        // none.
        f.ui()->DateEdit1->setDate(QDate(2023, 1, 1));
        f.ui()->DateEdit2->setDate(QDate(2023, 1, 31));
        f.ui()->suiButton7->click();
        f.ui()->DateEdit3->setDate(QDate(2023, 1, 1));
        f.ui()->DateEdit4->setDate(QDate(2023, 1, 31));
        f.ui()->RzBitBtn1->click();
    });
    EXPECT_EQ(rec.messages, QStringList({ledgers::statements::kNoSales, ledgers::statements::kNoSlips}));
    EXPECT_EQ(h.ds("kbmMemTable2").rowCount(), rows);

    // The empty runs showed no preview, so the first report is still held here and has to be
    // cleared.
    preview = {};
    throughHub([&](TPanMae_GibGae_Form& f) {
        f.ui()->DateEdit3->setDate(QDate(2024, 3, 1));
        f.ui()->RzBitBtn1->click();
    });
    EXPECT_EQ(preview.name, QStringLiteral("R_JGIG_A4_2a"));
    preview = {};
    throughHub([&](TPanMae_GibGae_Form& f) {
        f.ui()->DateEdit5->setDate(QDate(2024, 3, 1));
        f.ui()->RzBitBtn10->click();
        // The amount is filled by the same click as the preview. The 7000 follows from the test
        // data, so a change there must be carried over here.
        EXPECT_EQ(f.findChild<QDoubleSpinBox*>(QStringLiteral("RzNumericEdit2"))->value(), 7000);
    });
    EXPECT_EQ(preview.name, QStringLiteral("nR_WJ_Pay1"));
    // The printed period shows both ends: the start set above and the untouched end, which is the
    // working date.
    EXPECT_TRUE(previewText().contains(QStringLiteral("2024-03-01 부터 2024-05-20 까지")));
}

// Each template printed to PDF from a real run; PNGs of the first pages go
// next to the build for a look by eye.
TEST_F(LedgerWindow, EveryTemplateToPdf) {
    writeHistory();
    // The PDFs go when the test ends. The PNGs stay, and as they are named after the report, a
    // later run overwrites them.
    QTemporaryDir dir;
    const QString keep = QStringLiteral(VIMBO_SOURCE_DIR "/build/ledger_prints");
    QDir().mkpath(keep);
    struct Run {
        std::function<void(TPanMae_GibGae_Form&)> act;
        const char* name;
        // Set for the ledger runs only, which start on 12 March and must print the balance brought
        // forward ("이월").
        bool carryOver;
    };
    std::vector<Run> runs;
    // The layout is captured by value because the lambdas run after this loop is over; a reference
    // would point at a variable that no longer exists.
    for (int layout = 0; layout < 5; ++layout)
        runs.push_back({[layout](TPanMae_GibGae_Form& f) {
                            f.ui()->RzDateTimeEdit1->setDate(QDate(2024, 3, 12));
                            f.ui()->cb_GR->setCurrentIndex(layout);
                            f.ui()->RzBitBtn7->click();
                        },
                        "ledger", true});
    runs.push_back({[](TPanMae_GibGae_Form& f) {
                        f.ui()->DateEdit1->setDate(QDate(2024, 3, 1));
                        f.ui()->suiButton7->click();
                    },
                    "combined", false});
    runs.push_back({[](TPanMae_GibGae_Form& f) {
                        f.ui()->DateEdit3->setDate(QDate(2024, 3, 1));
                        f.ui()->RzBitBtn1->click();
                    },
                    "list", false});
    runs.push_back({[](TPanMae_GibGae_Form& f) {
                        f.ui()->DateEdit5->setDate(QDate(2024, 3, 1));
                        f.ui()->RzBitBtn10->click();
                    },
                    "money", false});
    for (const Run& r : runs) {
        // Cleared for each run, so a button that shows no preview is caught by the check for pages
        // below and does not pass with the previous report.
        preview = {};
        throughHub(r.act);
        // Placed after the run because the report's name, which identifies a failure, is not known
        // earlier.
        SCOPED_TRACE(preview.name.toStdString());
        ASSERT_FALSE(preview.pages.empty());
        const QString pdf = dir.filePath(preview.name + QStringLiteral(".pdf"));
        // Fatal, since reading the text of a file that was not written would only add misleading
        // failures.
        ASSERT_TRUE(report::exportPdf(preview, pdf));
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("가나상사"))) << text.toStdString();
        if (r.carryOver) {
            EXPECT_TRUE(text.contains(QStringLiteral("이월")));
        }
        EXPECT_TRUE(text.contains(QStringLiteral("합계"))) << text.toStdString();
        // front() relies on the check for pages above. The picture is only for viewing: whether it
        // could be saved does not decide the test.
        report::renderPageImage(preview.pages.front(), 96).save(keep + "/" + preview.name + ".png");
    }
}

}  // namespace
}  // namespace vimbo::test
