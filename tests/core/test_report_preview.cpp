// The preview window and the designer, driven headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "core/db/dataset.h"
#include "core/preview/designer.h"
#include "core/preview/pageview.h"
#include "core/preview/printform.h"
#include "core/preview/showreport.h"
#include "core/programfolder.h"
#include "core/report/reportxml.h"
#include "core/report/templates.h"
#include "core/settings.h"
#include "core/ui/availability.h"
#include "core/ui/windowregistry.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::preview;

namespace {

QApplication* app() { return &test::ensureApp("test_report_preview"); }

// Delivers the key press straight to the widget and returns once it has been handled, so neither
// focus nor an active window is needed. sendEvent does not take ownership, which is why the event
// can live on the stack.
void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(w, &press);
}

struct Printed {
    int calls = 0;
    bool dialog = true;
    size_t pages = 0;
    bool answer = true;
};

// Replaces the process-wide print function, so no test reaches a printer, and fills a database
// with one customer and two slips. Tests pick the slip by moving the cursor of top, then read the
// marks back through stored().
class Preview : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        saved_ = TMain_Print_Form::printFunction();
        // The lambda captures this fixture, so TearDown must put the old function back before the
        // fixture is destroyed; otherwise a later print would write into a dead object.
        TMain_Print_Form::printFunction() = [this](const report::PreparedReport& r, bool dialog,
                                                   QWidget*) {
            ++printed.calls;
            printed.dialog = dialog;
            printed.pages = r.pages.size();
            return printed.answer;
        };
        db.conn().execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (100, '가나상사')");
        // Both slips belong to customer 100 and start with both marks at '0'. They differ only in
        // JUNPU_GUBUN: 9 for slip 1 and 5 for slip 2, which decides whether printing sets
        // GEUN_PRT.
        for (auto [key, kind] : {std::pair{1, 9}, {2, 5}})
            db.conn().execute(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, GEUN_PRT, "
                "T32LOGI, "
                "PANMAENAME) VALUES (?, 100, ?, '0', '0', 'x')",
                {key, kind});
        db.dm().Open_Select(db.dm().dataset("Go_Query1"), "GoGaek", "*", "GOGAEKCOUNT = 100", {},
                            {}, 0);
        top = db.dm().dataset("PanTop_Query1");
        top->open();
    }
    void TearDown() override { TMain_Print_Form::printFunction() = saved_; }
    // Reads the table through the connection rather than through top, so a test sees what was
    // really written. A column name cannot be bound as a parameter, so it is put into the SQL
    // text; pass only literals for col.
    QString stored(int key, const char* col) {
        return db.conn()
            .scalar(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?").arg(col),
                    {key})
            .toString();
    }
    // The smallest useful report: one data band with one memo that mixes a field with fixed text.
    // With the single customer row it comes out as one page.
    report::Report simple() {
        return report::parseReport(R"(<Report><Page>
          <Band Type="MasterData" Name="M" Height="30" DataSet="고객업체">
            <Memo Name="N" Width="100" Height="10" FontSize="14">[고객업체."GOGAEKNAME"] 귀하</Memo>
          </Band></Page></Report>)");
    }

    test::TestDb db;
    test::MessageRecorder rec;
    Printed printed;
    // Borrowed from db's data module; the fixture does not delete it.
    db::Dataset* top = nullptr;
    TMain_Print_Form::PrintFunction saved_;
};

}  // namespace

TEST_F(Preview, TypedZoomAndPageNavigation) {
    TMain_Print_Form f;
    f.showReport(simple(), report::standardReportData(db.dm()));
    f.show();
    EXPECT_EQ(f.windowTitle(), "출력물 미리보기");
    EXPECT_EQ(f.ZoomCB->currentText(), "100%");
    EXPECT_EQ(f.ZoomCB->count(), 6);
    // The cases share one preview, so their order matters. "10" is raised to the lower limit of
    // 0.25, "abc" cannot be read and keeps the 0.75 set just before it, and " 2 0 0 " loses its
    // spaces and gives 2.0.
    struct Case {
        const char* typed;
        double zoom;
    } cases[] = {{"150 %", 1.5}, {"10", 0.25}, {"75", 0.75}, {"abc", 0.75}, {" 2 0 0 ", 2.0}};
    for (const Case& c : cases) {
        f.ZoomCB->setFocus();
        f.ZoomCB->lineEdit()->setText(QString::fromUtf8(c.typed));
        key(f.ZoomCB->lineEdit(), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(f.frxPreview1->zoom(), c.zoom) << c.typed;
    }
    // Choosing from the list.
    f.ZoomCB->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself. Index 1 is the 50% entry.
    emit f.ZoomCB->activated(1);
    EXPECT_DOUBLE_EQ(f.frxPreview1->zoom(), 0.5);
    f.RzBitBtn4->click();
    EXPECT_DOUBLE_EQ(f.frxPreview1->zoom(), 1.0);
    f.RzBitBtn2->click();
    EXPECT_LT(f.frxPreview1->zoom(), 1.0);
    EXPECT_EQ(f.frxPreview1->pageCount(), 1);
    // isVisible is false for any child of a hidden window, so this check tells something only
    // because the form was shown above.
    EXPECT_FALSE(f.BT_SaeGumPrint->isVisible());
    EXPECT_EQ(f.L_HS->text(), "Morvane ");
}

// The statement previews' invoice button works only once its window exists:
// greyed with the common tooltip until then, never a click that does nothing.
TEST_F(Preview, InvoiceButtonWaitsForItsWindow) {
    const QString form = QStringLiteral("TSaeGumMiFormA");
    // The window registry outlives a single test, so a registration left from elsewhere would
    // spoil the first pass.
    unregisterWindow(form);
    int opened = 0;
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered);
        if (registered)
            registerWindow(form, [&](QWidget*, const QVariantMap&) -> QWidget* {
                // Counting the call is enough; the null result means no real window has to be
                // built.
                ++opened;
                return nullptr;
            });
        // A new form is built in each pass, after the registry has been set up for that pass.
        TMain_Print_Form f;
        f.BT_SaeGumPrint->setVisible(true);
        f.show();
        EXPECT_EQ(f.BT_SaeGumPrint->isEnabled(), registered);
        EXPECT_EQ(f.BT_SaeGumPrint->toolTip(),
                  registered ? QString() : ui::notAvailableText());
        // Qt ignores click() on a disabled button, so the count stays 0 in the first pass.
        f.BT_SaeGumPrint->click();
        EXPECT_EQ(opened, registered ? 1 : 0);
    }
    // The registered function refers to the local counter, so it must be removed before this test
    // returns.
    unregisterWindow(form);
    EXPECT_TRUE(rec.messages.isEmpty());
}

// Under the default caption, GEUN_PRT is set only when the slip is of the right kind and the
// printer accepted the job. T32LOGI stays '0' in each case.
TEST_F(Preview, F9OnAQuotationSetsGeunPrt) {
    struct Case {
        int slip;
        bool printerAnswers;
        const char* geun;
    } cases[] = {{1, false, "0"}, {2, true, "0"}, {1, true, "1"}};
    for (const Case& c : cases) {
        top->locate("PANMAE_TOP_COUNT", c.slip);
        printed = Printed{};
        printed.answer = c.printerAnswers;
        TMain_Print_Form f;
        f.showReport(simple(), report::standardReportData(db.dm()));
        key(&f, Qt::Key_F9, Qt::ShiftModifier);  // only without Shift, Ctrl or Alt
        EXPECT_EQ(printed.calls, 0);
        key(&f, Qt::Key_F9);
        EXPECT_EQ(printed.calls, 1);
        EXPECT_TRUE(printed.dialog) << "the default caption prints with the set-up dialog";
        EXPECT_EQ(stored(c.slip, "GEUN_PRT"), c.geun) << c.slip << " " << c.printerAnswers;
        EXPECT_EQ(stored(c.slip, "T32LOGI"), "0");
    }
}

TEST_F(Preview, PreprintedFormsPrintDirectlyAndMarkOnlyAfterThePrint) {
    top->locate("PANMAE_TOP_COUNT", 2);
    TMain_Print_Form f;
    // The window caption selects the way of printing. With this one the print button loads a
    // separate template instead of printing the report on show.
    f.setWindowTitle("폼 영수증 미리보기");
    f.showReport(simple(), report::standardReportData(db.dm()));
    // The template is missing: a message naming it, nothing printed, nothing marked.
    rec.answer = false;
    f.RzBitBtn1Click();
    EXPECT_EQ(printed.calls, 0);
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_TRUE(rec.messages.last().contains("R_거래영수21_1.fr3"));
    EXPECT_EQ(stored(2, "T32LOGI"), "0");

    // The same form finds the template on its next print, so the file is looked up at each print
    // and not just once when the preview opens.
    QFile::copy(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V/R_거래영수21_1.fr3"),
                ProgramFolder::sub("Report_V") + "R_거래영수21_1.fr3");
    printed.answer = false;  // the printer refused
    f.RzBitBtn1Click();
    EXPECT_EQ(printed.calls, 1);
    EXPECT_FALSE(printed.dialog) << "straight to the default printer";
    EXPECT_EQ(stored(2, "T32LOGI"), "0");
    printed.answer = true;
    f.RzBitBtn1Click();
    EXPECT_EQ(stored(2, "T32LOGI"), "1");
    // Holds the template loaded for printing, named after its file without the .fr3 ending.
    ASSERT_TRUE(f.frxReport_PR1.has_value());
    EXPECT_EQ(f.frxReport_PR1->name, "R_거래영수21_1");

    // Plain paper prints what is shown, with the dialog, and marks the statement.
    top->locate("PANMAE_TOP_COUNT", 1);
    // Changing the caption on the open form is enough to switch the way of printing. The earlier
    // prints left dialog false, so the check below proves a new call. Slip 1 would get GEUN_PRT
    // under the default caption, but here only T32LOGI is marked.
    f.setWindowTitle("순백지 출력물 미리보기");
    key(&f, Qt::Key_F9);
    EXPECT_TRUE(printed.dialog);
    EXPECT_EQ(stored(1, "T32LOGI"), "1");
    EXPECT_EQ(stored(1, "GEUN_PRT"), "0");
}

TEST_F(Preview, FaxWithoutNumberAndOverlayAndTempFolder) {
    // The file must exist before the form is built, because building the form is what empties
    // Temp.
    QFile leftover(ProgramFolder::sub("Temp") + "old.jpg");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    QMainWindow main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    {
        // The inner scope destroys the form before its parent window; a parent that went first
        // would try to delete this stack object.
        TMain_Print_Form f(&main);
        EXPECT_FALSE(QFile::exists(ProgramFolder::sub("Temp") + "old.jpg"))
            << "a preview starts with Temp empty";
        ASSERT_NE(f.overlay(), nullptr);
        // The overlay is compared in screen coordinates, against the frame rather than the client
        // area. For a frame at (100, 100) of 800 x 600 it lies at (110, 125) and measures 780 x
        // 540.
        const QRect g = main.frameGeometry();
        EXPECT_EQ(QRect(f.overlay()->mapToGlobal(QPoint(0, 0)), f.overlay()->size()),
                  QRect(g.left() + 10, g.top() + 25, g.width() - 20, g.height() - 60));
        EXPECT_EQ(TMain_PR_DSP_fm::tint().alpha(), 105);
        // The preview with its title bar and frame fits the screen's free area.
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        // Leaves 40 pixels for the title bar and 16 for the side frames: on a free area of 800 x
        // 600 the form may be at most 784 x 560.
        EXPECT_LE(f.height() + 40, free.height());
        EXPECT_LE(f.width() + 16, free.width());
        EXPECT_EQ(f.y(), free.top());
        f.showReport(simple(), report::standardReportData(db.dm()));
        // The customer was inserted with only a number and a name, so both buttons must stop at a
        // message before they export a file to Temp.
        f.bt_Fax->click();
        EXPECT_EQ(rec.messages.last(), "거래처 팩스번호가 없습니다.");
        f.bt_eMail2->click();
        EXPECT_EQ(rec.messages.last(), "거래처 이메일 주소가 없습니다.");
        EXPECT_TRUE(QDir(ProgramFolder::sub("Temp")).entryList(QDir::Files).isEmpty())
            << "nothing exported";
        // Exports through the menu: PDF, JPEG and Excel.
        QTemporaryDir out;
        const TMain_Print_Form::SaveFileAsker savedAsker = TMain_Print_Form::saveFileAsker();
        // Answers in place of the file dialog and tells the exports apart by their filter. The
        // names carry no ending, so the checks below also prove that the export adds .pdf, .jpg or
        // .xlsx. It refers to the local folder and must be replaced again before that goes away.
        TMain_Print_Form::saveFileAsker() = [&](QWidget*, const QString&, const QString& filter) {
            return out.filePath(filter.startsWith("PDF")    ? "a"
                                : filter.startsWith("JPEG") ? "b"
                                                            : "c");
        };
        for (QAction* a : f.ExportPopup->actions()) a->trigger();
        EXPECT_TRUE(QFile::exists(out.filePath("a.pdf")));
        EXPECT_TRUE(QFile::exists(out.filePath("b.jpg")));
        EXPECT_TRUE(QFile::exists(out.filePath("c.xlsx")));
        TMain_Print_Form::saveFileAsker() = savedAsker;
        // The form object is still alive here, so it is closing the preview, not destroying it,
        // that removes the overlay.
        key(&f, Qt::Key_F12);
        EXPECT_EQ(f.overlay(), nullptr) << "the overlay goes with the preview";
    }
}

// The preview opens alone over the main window, whatever its size: the main
// window shows tinted under it and no other window shows with it; the tint
// goes with the preview. With VIMBO_SCREENSHOTS set, the screen is saved
// there while the preview shows.
TEST_F(Preview, OpensAloneOverTheTintedMainWindow) {
    for (const QSize size : {QSize(1024, 768), QSize(1400, 950)}) {
        SCOPED_TRACE(size.width());
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("Vimbo_22"));
        // A plain white background gives the tint a known colour to be blended with.
        QPalette white = main.palette();
        white.setColor(QPalette::Window, Qt::white);
        main.setPalette(white);
        main.setAutoFillBackground(true);
        main.setGeometry(QRect(QPoint(0, 0), size));
        main.show();
        test::settle();
        QStringList others;
        QColor under;
        bool shown = false;
        // showReport blocks while the preview is open, so the observations are made in this
        // callback, which must be set up first. They are stored in the variables above and checked
        // after showReport returns.
        test::WhenModal run([&](QWidget* preview) {
            shown = true;
            test::settle();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != preview && w != &main)
                    others << w->metaObject()->className() + QStringLiteral(" ") + w->objectName();
            // grab() paints the window together with its child widgets, so this pixel includes the
            // overlay lying on it. The overlay is not among the top-level windows collected above.
            under = main.grab().toImage().pixelColor(size.width() / 2, size.height() / 2);
            const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS");
            if (!shots.isEmpty())
                preview->screen()->grabWindow(0).save(QDir(shots).filePath(
                    QStringLiteral("preview_over_%1x%2.png").arg(size.width()).arg(size.height())));
            // Closes the preview; without it showReport would not return and the test would hang.
            key(preview, Qt::Key_F12);
        });
        ShowOptions o;
        o.dimmed = &main;
        o.parent = &main;
        report::Report rep = simple();
        EXPECT_EQ(showReport(rep, report::standardReportData(db.dm()), o), ShowResult::Previewed);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(others.isEmpty()) << others.join(", ").toStdString();
        // White under 105 of 255 of the tint.
        const QColor t = TMain_PR_DSP_fm::tint();
        // Works in whole numbers: with alpha 105, a tint channel of 0 gives 255 - 105 = 150, and
        // one of 255 stays 255. The tolerance of 2 allows for different rounding when painting.
        auto blend = [&](int c) { return 255 + (c - 255) * t.alpha() / 255; };
        EXPECT_NEAR(under.red(), blend(t.red()), 2);
        EXPECT_NEAR(under.blue(), blend(t.blue()), 2);
        EXPECT_TRUE(main.findChildren<TMain_PR_DSP_fm*>().isEmpty());
        EXPECT_EQ(main.grab().toImage().pixelColor(size.width() / 2, size.height() / 2),
                  QColor(Qt::white));
    }
}

// Follows a template from missing, through editing and saving, to a preview of the saved file.
TEST_F(Preview, DesignerMovesEditsAndSavesBack) {
    const QString path = report::templatePath("R_새양식.fr3");
    // A missing template offers the designer; accepting opens it on a new one.
    rec.answer = false;
    EXPECT_EQ(showTemplate("R_새양식.fr3", report::standardReportData(db.dm()), {}),
              ShowResult::Missing);
    EXPECT_TRUE(rec.messages.last().contains("R_새양식.fr3"));

    TReportDesigner d(report::newTemplate(path));
    d.select(0, 2, -1);  // the master data band
    d.dataSetEdit->setText("고객업체");
    // Writes the edit fields to the current selection. It has to run before addObject, which moves
    // the selection to the new memo, or the data set name would not reach the band.
    d.applyProperties();
    d.addObject(report::ObjectKind::Memo);
    d.textEdit->setPlainText(R"([고객업체."GOGAEKNAME"])");
    d.formatEdit->setEditText("#,##0");
    d.widthEdit->setValue(80);
    d.applyProperties();
    // The page position 35.5 less the margin of 10 is stored as a left of 25.5 within the band.
    d.moveSelectedTo(10 + 25.5, 1.5);  // page coordinates include the left margin
    ASSERT_TRUE(d.save());
    const report::Report r = report::loadReport(path);
    // object() and band() are not const, hence the casts; they are used here only to look things
    // up.
    const report::ReportObject* o = const_cast<report::Report&>(r).object("Memo3");
    ASSERT_NE(o, nullptr);
    EXPECT_DOUBLE_EQ(o->left, 25.5);
    EXPECT_DOUBLE_EQ(o->top, 1.5);
    EXPECT_DOUBLE_EQ(o->width, 80);
    EXPECT_EQ(o->format, "#,##0");
    EXPECT_EQ(const_cast<report::Report&>(r).band("MasterData1")->dataSet, "고객업체");
    // The saved template previews.
    TMain_Print_Form f;
    f.showReport(r, report::standardReportData(db.dm()));
    ASSERT_EQ(f.frxPreview1->pageCount(), 1);
    bool found = false;
    // Finding the name proves that the field was evaluated against the data, and that the number
    // format leaves text that is not a number as it is.
    for (const auto& it : f.shownReport().pages[0].items) found |= it.text == "가나상사";
    EXPECT_TRUE(found);
}

// Lays out a template from the source tree on one page and, when VIMBO_REPORT_OUT names a folder,
// leaves a picture there to look at.
TEST_F(Preview, LooksLikeAPreview) {
    QFile::copy(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V/R_업체원장_1.fr3"),
                ProgramFolder::sub("Report_V") + "R_업체원장_1.fr3");
    settings::setSysUser("USERSANGHO", "(주)한빛상사");
    TMain_Print_Form f;
    f.showReport(report::loadReport(report::templatePath("R_업체원장_1.fr3")),
                 report::standardReportData(db.dm()));
    f.resize(1000, 800);
    f.show();
    // Fitting depends on the size of the view, so it comes after the resize and show; the pending
    // events are then handled before the picture is taken.
    f.frxPreview1->fitPageWidth();
    QApplication::processEvents();
    const QString out = qEnvironmentVariable("VIMBO_REPORT_OUT");
    if (!out.isEmpty()) f.grab().save(out + "/preview.png");
    EXPECT_EQ(f.frxPreview1->pageCount(), 1);
}
