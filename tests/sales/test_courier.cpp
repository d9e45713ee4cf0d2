// The courier export: the sale slips of a period as parcel rows, and the
// workbook of the ticked rows read back with the program's Excel reader.
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include "core/excel/excelreader.h"
#include "core/ui/gridexcel.h"
#include "core/ui/kccxgrid.h"
#include "sale_fixture.h"
#include "sales/parcel.h"
#include "sales/windows/panmaeparcelform.h"

namespace vimbo::test {
namespace {

using sales::TPanMae_Parcel;
namespace parcel = sales::parcel;

// Fixture whose eight slips centre on 20 May 2024: three sales that day (10, 11, 12), three slips
// of other kinds that day (13 to 15), and one sale on each neighbouring day (16, 17). The tests'
// expected counts follow from this mix, so a slip added here changes them.
class Courier : public SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        ASSERT_TRUE(out.isValid());
        // Both phone numbers and the postcode start with 0, which a numeric cell would lose; the
        // workbook test relies on that.
        h.conn().execute(QStringLiteral(
            "UPDATE GOGAEK SET TEL1 = '0212345678', HANDPHON = '01098765432', PC_POST = '04524', "
            "PC_ADDR1 = '서울 중구 세종대로', PC_ADDR2 = '1층' WHERE GOGAEKCOUNT = 1"));
        // The tab and the line break inside the address are deliberate: the workbook test checks
        // that they are gone from the exported cell.
        h.addCustomer(3, QStringLiteral("다라물산"),
                      {{"TEL1", "031-555-0101"}, {"PC_POST", "13487"},
                       {"PC_ADDR1", "경기\t성남시"}, {"PC_ADDR2", "2층\r\n안쪽"}});
        const QDate day(2024, 5, 20);
        h.addSlip(10, 1, 5, QStringLiteral("판 매"), day, QStringLiteral("사과 외 1건"));
        h.addSlip(11, 3, 5, QStringLiteral("판 매"), day, QStringLiteral("배"));
        h.addSlip(12, 1, 5, QStringLiteral("판 매"), day, QStringLiteral("전표작성중.."));
        h.addSlip(13, 1, 6, QStringLiteral("구 매"), day);
        h.addSlip(14, 1, 3, QStringLiteral("수 금"), day);
        h.addSlip(15, 3, 7, QStringLiteral("메 모"), day);
        h.addSlip(16, 3, 5, QStringLiteral("판 매"), day.addDays(-1), QStringLiteral("어제"));
        h.addSlip(17, 3, 5, QStringLiteral("판 매"), day.addDays(1), QStringLiteral("내일"));
        // Late on the last day still counts.
        h.conn().execute(QStringLiteral(
            "UPDATE PANMAETOP SET PANMAEDATE = '2024-05-20 23:30:00' WHERE PANMAE_TOP_COUNT = 11"));
        // Stands in for the file name prompt. It records the title and returns whatever the test
        // last put in answer; an empty string counts as cancelling.
        TPanMae_Parcel::askFileName() = [this](QWidget*, const QString& title) {
            asked << title;
            return answer;
        };
    }
    void TearDown() override {
        // The hook is static and captures this fixture, so it must be dropped before the fixture
        // is destroyed.
        TPanMae_Parcel::askFileName() = nullptr;
        SalesDb::TearDown();
    }
    // The caller owns the window, so it is destroyed when the test body ends, before TearDown
    // removes the hook.
    std::unique_ptr<TPanMae_Parcel> window() {
        std::unique_ptr<TPanMae_Parcel> w(
            qobject_cast<TPanMae_Parcel*>(openWindow(QStringLiteral("TPanMae_Parcel"))));
        EXPECT_TRUE(w);
        return w;
    }
    // Reads one field from every row in grid order. Values become text, so a box count of 1
    // compares as "1".
    static QStringList column(TPanMae_Parcel& w, const char* field) {
        QStringList out;
        for (int r = 0; r < w.KBMT_DB->rowCount(); ++r)
            out << w.KBMT_DB->valueAt(r, w.KBMT_DB->fieldIndex(QString::fromLatin1(field))).toString();
        return out;
    }
    QTemporaryDir out;
    QString answer;
    QStringList asked;
    MessageRecorder messages;
};

// Also pins the row order: slips 10, 12, 11, with both rows of the first customer ahead of the
// other's, so not in slip number order. Slip 12 is listed although its item text still reads
// "전표작성중..".
TEST_F(Courier, PeriodsListEverySaleSlipAndNothingElse) {
    auto w = window();  // "당일" at creation
    EXPECT_EQ(w->DateEdit1->date(), QDate(2024, 5, 20));
    EXPECT_EQ(column(*w, "S_JP_NAME"),
              (QStringList{QStringLiteral("사과 외 1건"), QStringLiteral("전표작성중.."),
                           QStringLiteral("배")}));
    EXPECT_EQ(column(*w, "G_NAME"), (QStringList{QStringLiteral("가나상사"),
                                                  QStringLiteral("가나상사"),
                                                  QStringLiteral("다라물산")}));
    // The two address parts are joined by two spaces.
    EXPECT_EQ(column(*w, "G_ADD").first(), QStringLiteral("서울 중구 세종대로  1층"));
    // These fields hold the same value in each of the three rows, so checking the first row below
    // covers the others.
    for (const char* field : {"S_BOX_SR", "S_BOX_TYPE", "PAY_GB", "NO_N", "T_GB_S", "T_DATE"})
        EXPECT_EQ(column(*w, field).count(column(*w, field).first()), 3) << field;
    EXPECT_EQ(column(*w, "S_BOX_TYPE").first(), QStringLiteral("극소"));
    EXPECT_EQ(column(*w, "PAY_GB").first(), QStringLiteral("선불"));
    EXPECT_EQ(column(*w, "S_BOX_SR").first(), QStringLiteral("1"));
    EXPECT_EQ(column(*w, "T_GB_S").first(), QStringLiteral("일반"));
    // The date is a plain number, year * 10000 + month * 100 + day: 20240000 + 500 + 20.
    EXPECT_EQ(w->KBMT_DB->value(QStringLiteral("T_DATE")).toDouble(), 20240520);
    EXPECT_EQ(column(*w, "S_JP_GG"), column(*w, "S_JP_NAME"));

    struct Case {
        void (TPanMae_Parcel::*button)();
        QStringList names;
    };
    // The order matters. After the first button shows the 19th, the second must show the 21st, not
    // the 20th, so the buttons do not step from the period on screen. The last expected list is
    // read here, before any button changes the rows.
    const Case cases[] = {
        {&TPanMae_Parcel::RzBitBtn2Click, {QStringLiteral("어제")}},
        {&TPanMae_Parcel::RzBitBtn4Click, {QStringLiteral("내일")}},
        {&TPanMae_Parcel::RzBitBtn3Click, column(*w, "S_JP_NAME")},
    };
    for (const Case& c : cases) {
        (w.get()->*c.button)();
        EXPECT_EQ(column(*w, "S_JP_NAME"), c.names);
    }
    // A period over several days.
    w->DateEdit1->setDate(QDate(2024, 5, 19));
    w->DateEdit2->setDate(QDate(2024, 5, 21));
    w->RzBitBtn1Click();
    // The three sales of the 20th plus slips 16 and 17, so both end days are included.
    EXPECT_EQ(w->KBMT_DB->rowCount(), 5);
    // The main grid: the workbook's columns in order.
    EXPECT_EQ(w->DBGridEh2->columns(), parcel::mainFields());
    const QStringList titles = parcel::mainTitles();
    EXPECT_EQ(titles.size(), 17);
    EXPECT_EQ(titles.first(), QStringLiteral("예약구분"));
    EXPECT_EQ(titles.mid(14), (QStringList{QStringLiteral("배송메세지2"), QStringLiteral("운임구분"),
                                           QStringLiteral("품목명")}));
}

TEST_F(Courier, WorkbookOfTheTickedRowsKeepsLeadingZeros) {
    auto w = window();
    // Unticked in the editing grid: left out of the workbook.
    QAbstractItemModel* edits = w->DBGridEh1->model();
    // Grid row 1 is slip 12; row 2, edited next, is slip 11. Column 0 holds the tick, column 1 the
    // box count and column 3 the fare type.
    ASSERT_TRUE(edits->setData(edits->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_TRUE(edits->setData(edits->index(2, 1), 3, Qt::EditRole));
    ASSERT_TRUE(edits->setData(edits->index(2, 3), QStringLiteral("착불"), Qt::EditRole));
    answer = out.filePath(QStringLiteral("택배.xlsx"));
    // A file that is not a workbook already sits at the chosen path. The export has to replace it,
    // or the reader below could not find the rows.
    QFile old(answer);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file");
    old.close();
    w->RzBitBtn7Click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("저장할 Excel 파일명을 입력하세요.")});
    // The message gives the bare file name, without its folder.
    EXPECT_EQ(messages.messages,
              QStringList{parcel::kSavedMessage + QStringLiteral("택배.xlsx")});

    const excel::Sheet s = excel::readFirstSheet(answer);
    // One title line plus the two ticked rows.
    ASSERT_EQ(s.rowCount(), 3);
    QStringList titles;
    for (int c = 0; c < s.columnCount(); ++c) titles << s.at(0, c).text;
    EXPECT_EQ(titles, parcel::mainTitles());
    // Finds a cell by its field's position in mainFields(), which works because the sheet's
    // columns follow that order. Row 0 is the title line.
    auto cell = [&](int row, const char* field) {
        return s.at(row, int(parcel::mainFields().indexOf(QString::fromLatin1(field))));
    };
    // The cell kind is checked as well as the text: stored as a number, 0212345678 would come back
    // as 212345678.
    EXPECT_EQ(cell(1, "G_TEL1").kind, excel::Cell::Kind::Text);
    EXPECT_EQ(cell(1, "G_TEL1").text, QStringLiteral("0212345678"));
    EXPECT_EQ(cell(1, "G_TEL2").text, QStringLiteral("01098765432"));
    EXPECT_EQ(cell(1, "G_POST").kind, excel::Cell::Kind::Text);
    EXPECT_EQ(cell(1, "G_POST").text, QStringLiteral("04524"));
    EXPECT_EQ(cell(1, "S_BOX_SR").kind, excel::Cell::Kind::Number);
    EXPECT_EQ(cell(1, "S_BOX_SR").number, 1);
    EXPECT_EQ(cell(1, "T_DATE").kind, excel::Cell::Kind::Number);
    EXPECT_EQ(cell(1, "T_DATE").number, 20240520);
    EXPECT_TRUE(cell(1, "S_PAY").isEmpty());
    // The second ticked row: the other customer, with its changes, its tab and
    // line break taken out.
    EXPECT_EQ(cell(2, "G_NAME").text, QStringLiteral("다라물산"));
    EXPECT_EQ(cell(2, "S_BOX_SR").number, 3);
    EXPECT_EQ(cell(2, "PAY_GB").text, QStringLiteral("착불"));
    // The characters are removed, not replaced by spaces: "경기\t성남시" becomes "경기성남시", and only the
    // two joining spaces remain.
    EXPECT_EQ(cell(2, "G_ADD").text, QStringLiteral("경기성남시  2층안쪽"));
    EXPECT_EQ(cell(2, "G_POST").text, QStringLiteral("13487"));
}

TEST_F(Courier, EmptyCancelledAndAllRows) {
    auto w = window();
    answer = out.filePath(QStringLiteral("none.xlsx"));
    w->RzBitBtn6Click();  // 선택취소
    EXPECT_EQ(w->KBMT_DB->recNo(), 0);
    w->RzBitBtn7Click();
    const excel::Sheet empty = excel::readFirstSheet(answer);
    EXPECT_EQ(empty.rowCount(), 1);  // the title line only
    EXPECT_EQ(empty.at(0, 2).text, QStringLiteral("받는분성명"));

    // Cancelled: nothing written.
    answer.clear();
    // The recorder still holds the message of the first export, which would hide whether the
    // cancelled one stayed silent.
    messages.messages.clear();
    // With all rows ticked, only the empty file name can be the reason that nothing is written.
    w->RzBitBtn5Click();  // 전체선택
    w->RzBitBtn7Click();
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("none.xlsx")});

    // "엑셀전환": every row, ticked or not.
    ui::setExcelFolder(out.path());
    QStringList opened;
    // This export asks for no name; the test learns the path from the hook that would open the
    // finished file. The hook refers to a local list, so it must be reset before the test ends.
    mainFormServices().openFile = [&opened](const QString& p) {
        opened << p;
        return true;
    };
    // Clearing every tick first makes the four lines below, title plus three rows, prove that
    // ticks are ignored here.
    w->RzBitBtn6Click();
    w->RzBitBtn8Click();
    mainFormServices().openFile = nullptr;
    ui::setExcelFolder(QString());
    // Comes after both resets because a failed ASSERT leaves the test at once and would skip them.
    ASSERT_EQ(opened.size(), 1) << messages.messages.join('|').toStdString();
    EXPECT_EQ(excel::readFirstSheet(opened[0]).rowCount(), 4);

    // No rows: refused.
    w->DateEdit1->setDate(QDate(2023, 1, 1));
    w->DateEdit2->setDate(QDate(2023, 1, 1));
    w->RzBitBtn1Click();
    messages.messages.clear();
    w->RzBitBtn8Click();
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("[ 자료없음 ] 자료가 없습니다...")});
}

// The customer window is opened under one session mode and the mode is then switched; the parcel
// button must still be shown, enabled and working.
TEST_F(Courier, HostedCustomerWindowOpensIt) {
    session().mode = QStringLiteral("서버 제품");
    auto* hub = openHub(1);
    session().mode = QStringLiteral("단일 제품");
    auto* button = hub->findChild<QPushButton*>(QStringLiteral("bt_Parcel"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisibleTo(hub) && button->isEnabled());
    // Stays at -1 if the parcel window never appears, which tells that case from an empty list.
    int rows = -1;
    // Must exist before the click, since the windows it handles open during that call. It notes
    // the row count, then sends F12 to each window it is given.
    EachModal drive([&](QWidget* w) {
        if (auto* p = qobject_cast<TPanMae_Parcel*>(w)) rows = p->KBMT_DB->rowCount();
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(w, &f12);
    });
    button->click();
    EXPECT_EQ(rows, 3);
}

TEST_F(Courier, HelpShowsTheMissingPicturesByName) {
    sales::TPanMae_Parcel_HelP help;
    EXPECT_EQ(help.windowTitle(), QStringLiteral("CJ택배 설정"));
    // Only the end of the text is compared, so the wording or folder before the picture's name is
    // left open.
    EXPECT_TRUE(help.Image1->text().endsWith(QStringLiteral("1_01.png")));
    EXPECT_TRUE(help.Image2->text().endsWith(QStringLiteral("1_02.png")));
}

}  // namespace
}  // namespace vimbo::test
