// The business side of printing: payment split, print memory tables, the message
// list, the print flags, the preprinted-form choice, the typed zoom and the
// hand-over of report images to the outside fax program.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "core/db/dataset.h"
#include "core/payment/paymentsplit.h"
#include "core/payment/printmemory.h"
#include "core/preview/printflags.h"
#include "core/programfolder.h"
#include "core/report/fax.h"
#include "core/settings.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

// Stores only the key and the name. The key is what insertSlip writes beside each slip and what
// openSlips filters on, so a test has to pass the same number to all three.
void insertCustomer(db::Connection& c, int key, const QString& name) {
    c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)", {key, name});
}

// The four amounts differ from one another, so a split that mixes up two columns shows in the
// comparison. Both print flags start at '0', and an empty message is stored as NULL. The day must
// be in ISO form, since any other text gives an invalid QDate.
void insertSlip(db::Connection& c, int key, int customer, int kind, const QString& day,
                const QString& message = {}) {
    c.execute(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, NMONEY, "
        "NCACHE, BANGK, "
        "DCPAY, GEUN_PRT, T32LOGI, TOP_MAESAEGE_CHECK, PANMAENAME) VALUES (?, ?, ?, ?, 1000, 2000, "
        "3000, 400, "
        "'0', '0', ?, 'x')",
        {key, customer, kind, QDateTime(QDate::fromString(day, Qt::ISODate), QTime(0, 0)),
         message.isEmpty() ? QVariant() : QVariant(message)});
}

// Opens the customer first and then the slips, which get no key of their own here: the slip query
// relies on the customer already being the current one. The returned dataset comes from dm, so use
// it only while the test's TestDb lives.
db::Dataset& openSlips(TDM1& dm, int customer) {
    db::Dataset* go = dm.dataset("Go_Query1");
    dm.Open_Select(go, "GoGaek", "*", "GOGAEKCOUNT = :K", {}, {}, 0, {{"K", customer}});
    db::Dataset* top = dm.dataset("PanTop_Query1");
    top->open();
    return *top;
}

}  // namespace

TEST(PrintBusiness, PaymentSplitFillsOneSideAndLocksTheOther) {
    test::TestDb t;
    insertCustomer(t.conn(), 100, "가");
    insertSlip(t.conn(), 1, 100, 5, "2024-03-01");
    insertSlip(t.conn(), 2, 100, 6, "2024-03-02");
    insertSlip(t.conn(), 3, 100, 4, "2024-03-03");
    db::Dataset& top = openSlips(t.dm(), 100);
    // Same order as insertSlip writes them: NMONEY, NCACHE, BANGK, DCPAY. The side that does not
    // apply must be zero throughout.
    const std::array<double, 4> amounts{1000, 2000, 3000, 400}, zero{};
    // Kind 5 belongs to the receipt side; kinds 6 and 4 both belong to the payment side.
    struct Case {
        int key;
        bool sale;
    } cases[] = {{1, true}, {2, false}, {3, false}};
    for (const Case& c : cases) {
        // Stops on a missed key, because the split reads the current row and would otherwise be
        // judged against another slip.
        ASSERT_TRUE(top.locate("PANMAE_TOP_COUNT", c.key));
        const payment::PaymentSplit s = payment::splitPayment(top);
        EXPECT_EQ(s.sale, c.sale) << c.key;
        EXPECT_EQ(s.receipt, c.sale ? amounts : zero) << c.key;
        EXPECT_EQ(s.payment, c.sale ? zero : amounts) << c.key;
        EXPECT_EQ(s.receiptEnabled, c.sale);
        EXPECT_EQ(s.paymentEnabled, !c.sale);
    }
    // With the dataset closed there is no current slip, and the split must give zeros instead of
    // old amounts.
    top.close();
    EXPECT_EQ(payment::splitPayment(top).receipt, zero);
}

TEST(PrintBusiness, PrintTablesKeepTheirColumnsAndLoseTheirRows) {
    test::TestDb t;
    TDM1& dm = t.dm();
    db::Dataset* head = dm.dataset("kbmMemTable1");
    db::Dataset* lines = dm.dataset("kbmMemTable2");
    db::Dataset* tax = dm.dataset("kbmMemTable3");
    // The columns can be listed before the table has been opened, so the names and the count of 59
    // are taken ahead of the first reset.
    EXPECT_FALSE(head->isOpen());
    EXPECT_EQ(head->fieldNames().first(), "PANMAE_TOP_COUNT");
    EXPECT_EQ(head->fieldNames().last(), "DCPAY_2");
    EXPECT_EQ(lines->fieldNames().last(), "SB_JP_TOP_GB_S");
    EXPECT_EQ(tax->fieldNames().last(), "HANDPHON");
    const QStringList headCols = head->fieldNames(), lineCols = lines->fieldNames();
    EXPECT_EQ(headCols.size(), 59);
    // The first round resets tables that were never opened, the second resets tables holding the
    // row posted at the end of the first. Only the second shows that rows are really dropped.
    for (int round = 0; round < 2; ++round) {
        payment::resetSlipPrintTables(dm);
        EXPECT_TRUE(head->isOpen() && lines->isOpen());
        EXPECT_TRUE(head->isEmpty() && lines->isEmpty()) << round;
        EXPECT_EQ(head->fieldNames(), headCols);
        EXPECT_EQ(lines->fieldNames(), lineCols);
        head->append();
        head->setValue("GOGAEKNAME", "가나");
        head->setValue("PANMAEPAY", 1500.0);
        head->post();
        lines->append();
        lines->setValue("JAEPUMNAME", "볼트");
        lines->post();
    }
    // Two rounds each posted one row; 1 and not 2 remains because the second reset removed the
    // first.
    EXPECT_EQ(head->rowCount(), 1);
    // The provisional tax-invoice table keeps its columns between prints.
    payment::prepareTaxInvoicePrintTable(dm);
    // Taken after the first preparation, so the later comparison is between two prepared states
    // and not with the columns the table had at the start.
    const QStringList taxCols = tax->fieldNames();
    tax->append();
    tax->setValue("GOGAEKNAME", "다라");
    tax->post();
    payment::prepareTaxInvoicePrintTable(dm);
    EXPECT_TRUE(tax->isOpen() && tax->isEmpty());
    EXPECT_EQ(tax->fieldNames(), taxCols);
    payment::prepareTaxInvoiceListTable(dm);
    EXPECT_TRUE(dm.dataset("SaeGum_P_LIST_kbmMemTable1")->isOpen());
}

TEST(PrintBusiness, MessageListCoversAllCustomersNewestLast) {
    test::TestDb t;
    // Without a single slip the list must still open, just with no rows.
    payment::reloadMessageList(t.dm());
    db::Dataset* q = t.dm().dataset("Temp_Message_Query1");
    EXPECT_TRUE(q->isOpen());
    EXPECT_TRUE(q->isEmpty());
    insertCustomer(t.conn(), 100, "가");
    insertCustomer(t.conn(), 200, "나");
    // By date the "True" slips run 3 (1 March), 1 (5 March), 2 (9 March), which is neither key
    // order nor insertion order. Slip 4 is the newest of all but is marked "False"; if it slipped
    // through, there would be four rows and it would be the current one.
    insertSlip(t.conn(), 1, 100, 7, "2024-03-05", "True");
    insertSlip(t.conn(), 2, 200, 7, "2024-03-09", "True");
    insertSlip(t.conn(), 3, 200, 7, "2024-03-01", "True");
    insertSlip(t.conn(), 4, 100, 7, "2024-03-20", "False");
    payment::reloadMessageList(t.dm());
    ASSERT_EQ(q->rowCount(), 3);
    EXPECT_EQ(q->integer("PANMAE_TOP_COUNT"), 2) << "the newest message is current";
}

TEST(PrintBusiness, PrintFlagsAfterAPrint) {
    test::TestDb t;
    insertCustomer(t.conn(), 100, "가");
    insertSlip(t.conn(), 1, 100, 9, "2024-03-01");   // quotation
    insertSlip(t.conn(), 2, 100, 5, "2024-03-02");   // sale
    insertSlip(t.conn(), 3, 100, 15, "2024-03-03");  // statement
    db::Dataset& top = openSlips(t.dm(), 100);
    // Reads the table through the connection, not the open dataset, so a flag changed only in
    // memory would be noticed. The column name is put into the text because a placeholder can bind
    // values only.
    auto stored = [&](int key, const char* col) {
        return t.conn()
            .scalar(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?").arg(col),
                    {key})
            .toString();
    };
    top.locate("PANMAE_TOP_COUNT", 1);
    EXPECT_TRUE(preview::markQuotationPrinted(top));
    EXPECT_EQ(stored(1, "GEUN_PRT"), "1");
    EXPECT_FALSE(preview::markQuotationPrinted(top)) << "already printed: untouched";
    // A sale is refused by the quotation mark and its flag stays '0'.
    top.locate("PANMAE_TOP_COUNT", 2);
    EXPECT_FALSE(preview::markQuotationPrinted(top));
    EXPECT_EQ(stored(2, "GEUN_PRT"), "0");
    // Kind 15 is accepted by the same routine as kind 9.
    top.locate("PANMAE_TOP_COUNT", 3);
    EXPECT_TRUE(preview::markQuotationPrinted(top));
    // The statement mark uses its own column, T32LOGI, and like the other one reports true only
    // for the call that changes it.
    top.locate("PANMAE_TOP_COUNT", 2);
    EXPECT_TRUE(preview::markStatementPrinted(top));
    EXPECT_EQ(stored(2, "T32LOGI"), "1");
    EXPECT_FALSE(preview::markStatementPrinted(top));
    top.close();
    EXPECT_FALSE(preview::markStatementPrinted(top)) << "no slip, nothing to mark";
}

TEST(PrintBusiness, PreprintedTemplateByCaptionAndSettings) {
    // Where both settings are given, gugaek5 "3" wins over form6, be it "PRT_1" or "True". The
    // receipt caption gets its one file despite both settings, and the captions without "폼" get an
    // empty name.
    struct Case {
        const char* caption;
        const char* form6;
        const char* gugaek5;
        const char* file;
    } cases[] = {
        {"폼 거래명세서 미리보기", "True", "", "R_거래명세21_1.fr3"},
        {"폼 거래명세서 미리보기", "", "1", "R_거래명세21_1.fr3"},
        {"폼 거래명세서 미리보기", "PRT_1", "", "K_GR_A12_BIGO_111a.fr3"},
        {"폼 거래명세서 미리보기", "PRT_1", "3", "K_명세21_1_자재2.fr3"},
        {"폼 거래명세서 미리보기", "True", "3", "K_명세21_1_자재2.fr3"},
        {"폼 영수증 미리보기", "PRT_1", "3", "R_거래영수21_1.fr3"},
        {"순백지 출력물 미리보기", "True", "", ""},
        {"출력물 미리보기", "PRT_1", "", ""},
        {"견적서 미리보기", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preview::preprintedTemplate(QString::fromUtf8(c.caption), c.form6, c.gugaek5),
                  QString::fromUtf8(c.file))
            << c.caption << " " << c.form6 << " " << c.gugaek5;
}

TEST(PrintBusiness, TypedZoom) {
    // Blanks and the percent sign are ignored and the number is divided by 100. "10" would be 0.1
    // but is raised to the lower bound of 0.25.
    struct Case {
        const char* typed;
        double zoom;  // 0: nothing
    } cases[] = {
        {"150", 1.5},  {"150%", 1.5}, {" 1 5 0 % ", 1.5}, {"150 %", 1.5}, {"10", 0.25},
        {"25%", 0.25}, {"", 0},       {"%", 0},           {"abc", 0},     {"200.5", 2.005}};
    for (const Case& c : cases) {
        const std::optional<double> z = preview::parseZoom(QString::fromUtf8(c.typed));
        if (c.zoom == 0)
            EXPECT_FALSE(z.has_value()) << c.typed;
        else {
            // Must stop here on an empty result, since the next line dereferences the optional.
            ASSERT_TRUE(z.has_value()) << c.typed;
            EXPECT_DOUBLE_EQ(*z, c.zoom) << c.typed;
        }
    }
}

TEST(PrintBusiness, SenderTitleAndArguments) {
    // Blanks inside both names are removed, so the title is a single word; the flag chooses
    // between the fax and the e-mail wording.
    EXPECT_EQ(report::senderTitle("가나 상사", "다라", true),
              "가나상사_=>다라_께_팩스를_보내드립니다");
    EXPECT_EQ(report::senderTitle("가나 상사", "다 라", false),
              "가나상사_=>다라_께_이메일을_보내드립니다");
    // The order is mode, recipient, title, files, with mode "2" for fax and "3" for e-mail. Blanks
    // go from the recipient but must stay in the file paths, or the files would not be found.
    const QStringList a = report::senderArguments(true, "02 123 4567", "T",
                                                  {"/p q/Temp/e1.jpg", "/p q/Temp/e1_2.jpg"});
    EXPECT_EQ(a, QStringList({"2", "021234567", "T", "/p q/Temp/e1.jpg", "/p q/Temp/e1_2.jpg"}));
    EXPECT_EQ(report::senderArguments(false, " a@b.kr ", "T", {})[0], "3");
}

TEST(PrintBusiness, FaxHandsTheImagesToTheOutsideProgram) {
    test::TestDb t;
    test::MessageRecorder rec;
    // A program folder with a blank in its path: every attachment stays one argument.
    QTemporaryDir dir;
    const QString home = dir.filePath("프로그램 폴더");
    // Has to come before ProgramFolder::sub, whose result is built on this path.
    ProgramFolder::setPath(home);
    settings::setSysUser("USERSANGHO", "가나 상사");
    insertCustomer(t.conn(), 100, "다라");
    // No slip exists here; the call is needed to make "다라" the current customer, whose name
    // appears in the expected title.
    openSlips(t.dm(), 100);
    const QString temp = ProgramFolder::sub("Temp");

    EXPECT_FALSE(report::Send_Fax("02-1234"));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0], "파일목록이 없습니다, 다시 확인하시기 바랍니다..");

    // Six files are one more than the limit of five. They are left empty, as the count and the
    // names are what is tested.
    for (int i = 1; i <= 6; ++i) {
        QFile f(temp + QStringLiteral("e%1.jpg").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(report::Send_Mail("a@b.kr"));
    EXPECT_EQ(rec.messages.last(), "첨부파일은 최대 5장까지만 이메일로 발송할수 있습니다.");
    EXPECT_FALSE(report::Send_Fax("02-1234"));
    EXPECT_TRUE(
        rec.messages.last().startsWith("팩스 자동 첨부파일은 최대 5장까지 보낼수 있습니다."));
    // Leaves exactly five, the largest number accepted, so the next refusal can only come from the
    // absent program.
    QFile::remove(temp + "e6.jpg");

    // Without the outside program nothing pretends to have been sent.
    EXPECT_FALSE(report::Send_Fax("02-1234"));
    EXPECT_TRUE(rec.messages.last().contains("VU_VAD.exe"));

    // A stand-in that writes its arguments, one a line.
    const QString program = home + "/VU_VAD.exe";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The arguments go to args.tmp, which is renamed when complete. The wait below looks only for
    // args.txt and so cannot read a half-written list.
    script.write(
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname "
        "\"$0\")/args.tmp\"\n"
        "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    // Closing flushes the text and releases the file; a file still open for writing cannot be
    // started on Linux. The execute permission is needed for the same start.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A successful send must add no message, so the count is compared before and after.
    const int before = int(rec.messages.size());
    EXPECT_TRUE(report::Send_Fax("02 123 4567"));
    EXPECT_EQ(rec.messages.size(), before);
    // The program runs as a separate process, so its output may appear after Send_Fax has
    // returned. The wait ends after a minute at the latest, and opening the file then fails the
    // test.
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(home + "/args.txt") && timer.elapsed() < 60000) QThread::msleep(50);
    QFile out(home + "/args.txt");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Drops the empty piece after the last line break. A path cut at its blank would show up as
    // two lines and break the comparison.
    const QStringList args = QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList expected{"2", "021234567", "가나상사_=>다라_께_팩스를_보내드립니다"};
    for (int i = 1; i <= 5; ++i) expected << temp + QStringLiteral("e%1.jpg").arg(i);
    EXPECT_EQ(args, expected);

    // Every preview starts with an empty Temp folder.
    preview::emptyTempFolder();
    EXPECT_TRUE(QDir(temp).entryList(QDir::Files).isEmpty());
}
