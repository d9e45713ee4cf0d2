// The program's message boxes on a screen of 1024x768, as showMessage and
// askYesNo show them: the longest messages the program has (the refusals of a
// slip or an invoice an invoice holds, the agent's errors and the send
// checks, the clean-ups' refusals) and longer ones show whole: the box lies
// on the screen with its frame, its text wraps to its width (a long word
// inside itself), scrolls to its last line where the screen ends, and its
// buttons show whole. With VIMBO_SCREENSHOTS set to a folder the test leaves
// screenshots there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/db/txrunner.h"
#include "core/messages.h"
#include "core/slips/invoicecleanup.h"
#include "core/slips/invoicemarks.h"
#include "core/ui/messagebox.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowshell.h"
#include "platform/taxagent.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/issueclaim.h"

using namespace vimbo;

namespace {

const struct Screen1024 {
    Screen1024() { test::useOffscreenScreen(1024, 768); }
} screen1024;

const QString kSerial = QStringLiteral("V_D240531101010_1234567");
const QString kCustomer = QStringLiteral("주식회사 가나다라마바사아자차카타파하상사 본점 영업부");

InvoiceHold longestHold() {
    InvoiceHold hold;
    hold.electronic = true;
    hold.date = QDate(2024, 5, 31);
    hold.serial = kSerial;
    hold.sendState = SendState::Unsettled;
    return hold;
}

// A clean-up's refusal as the database gives it: an electronic invoice of a
// customer with a long name whose send is not settled.
QString cleanUpRefusal() {
    test::TestDb t;
    db::Connection& c = t.conn();
    c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, ?)"),
              {kCustomer});
    c.execute(QStringLiteral(
                  "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                  "SAEGUM_CODE_GUBUN, PANMAEDATE, SAEGUM_PRINT, SAEGUM_PRINT_INT, "
                  "TOP_SG_SERIALNUM, TOP_SG_SEND_STATE, TOP_SG_SEND_TIME) VALUES (500, 1, 18, 18, "
                  "'2024-05-31', '1', 500, ?, 'CHECK', '2024-05-31 10:10:10')"),
              {kSerial});
    try {
        db::runInTransaction(c, [&](db::Transaction& tr) {
            slips::refuseCuttingInvoices(c, tr, slips::CleanUpSet{});
        });
    } catch (const slips::CleanUpRefused& e) {
        return e.userMessage();
    }
    return {};
}

struct Message {
    const char* name;
    QString text;
};

QList<Message> longestMessages() {
    const InvoiceHold hold = longestHold();
    InvoiceHold row = hold;
    row.own = true;
    row.row = true;
    row.slips = 12;
    taxinvoice::SettleResult settled;
    settled.accepted = 3;
    settled.left = 4;
    settled.unanswered = 2;
    settled.message = platform::agentBusyMessage();
    for (int k = 0; k < 240; ++k) {
        taxinvoice::LateAcceptance a;
        a.serial = QStringLiteral("V_D2405%1101010_%2").arg(10 + k % 20).arg(k);
        a.date = QDate(2024, 5, 10 + k % 20);
        a.buyer = QStringLiteral("(주)가나다라마바사 종합상사 본점");
        a.total = 1100000 + k;
        a.recorded = true;
        a.covered = 3;
        // Every tenth one's slips were invoiced again meanwhile.
        if (k % 10 == 0) {
            a.doubled = 1;
            taxinvoice::CoveringInvoice other;
            other.key = 9000 + k;
            other.date = a.date.addDays(3);
            other.serial = a.serial + QStringLiteral("_2");
            other.kind = QStringLiteral("전자세금계산서");
            other.slips = 1;
            a.others.push_back(other);
        }
        settled.lateAccepted.push_back(a);
    }
    // The service's own words, as the agent passes them on: a long line with
    // an address and no blank in it.
    const QString agent = QStringLiteral(
                              "오류 : E9999 SmTaxInvoiceSend failed: certificate chain rejected "
                              "by https://edi.example.invalid/api/v2/taxinvoice/submit?serial=%1&"
                              "check=%2 인증서를 다시 등록하신 뒤 발행하시기 바랍니다.")
                              .arg(kSerial, QString(300, u'x'));
    const QList<Message> out{
        {"slip an invoice holds", invoiceHoldMessage(hold)},
        {"invoice row held", invoiceRowHoldMessage(row)},
        {"electronic release", electronicReleaseRefusal(hold)},
        {"electronic delete", electronicDeleteRefusal(hold)},
        {"unsettled send", kUnsettledSendRefusal},
        {"unclear answer", taxinvoice::kUnclearMessage.arg(kSerial)},
        {"record lost", taxinvoice::kRecordLostMessage.arg(kSerial)},
        {"refused send",
         taxinvoice::refusedSendMessage(kSerial, true) + taxinvoice::notSentNote(true, true)},
        {"agent's words", agent},
        {"agent failure", platform::agentFailureText(std::runtime_error("no answer"))},
        {"send checks", taxinvoice::settleMessage(settled)},
        {"clean-up", cleanUpRefusal()},
        {"many lines", QStringList(120, QStringLiteral("한 줄의 안내입니다.")).join(u'\r')},
    };
    return out;
}

// While the box shows: it lies with its frame on the screen's free area, its
// text is the message and reads whole (wrapped within its width, all of it
// shown or reached by its bar), and its buttons show whole.
void expectReadable(ui::MessageBox* box, const QString& text) {
    const QRect free = box->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(box->geometry().marginsAdded(ui::frameAllowance(box))))
        << box->width() << "x" << box->height();
    QTextEdit* view = box->textView();
    EXPECT_EQ(view->toPlainText(), ui::displayText(text));
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(box->rect().contains(QRect(view->mapTo(box, QPoint()), view->size())));
    // Wide enough to read: a line as long as the longest, or at least 25
    // syllables.
    const QTextDocument* doc = view->document();
    const int viewport = view->viewport()->width();
    int longest = 0;
    for (const QString& line : ui::displayText(text).split(u'\n'))
        longest = std::max(longest, view->fontMetrics().horizontalAdvance(line));
    EXPECT_GE(viewport,
              std::min(view->fontMetrics().horizontalAdvance(QString(25, u'가')), longest));
    EXPECT_LE(doc->idealWidth(), viewport) << "a line reaches beyond the box";
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    const int textHeight = int(std::ceil(doc->size().height()));
    const QScrollBar* bar = view->verticalScrollBar();
    if (textHeight > view->viewport()->height()) {
        EXPECT_TRUE(bar->isVisible()) << "the text is cut with no bar";
        EXPECT_GE(bar->maximum() + view->viewport()->height(), textHeight);
    } else {
        EXPECT_FALSE(bar->isVisible());
    }
    EXPECT_GE(view->viewport()->height(), view->fontMetrics().lineSpacing());
    const QList<QAbstractButton*> buttons = box->buttonBox()->buttons();
    EXPECT_FALSE(buttons.isEmpty());
    for (QAbstractButton* b : buttons) {
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_TRUE(box->rect().contains(QRect(b->mapTo(box, QPoint()), b->size())))
            << b->text().toStdString();
    }
}

class MessageBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureApp("messagebox");
        ui::installMessageBoxes();
    }
    void TearDown() override {
        ui::setMessageHandler({});
        ui::setQuestionHandler({});
        ui::setCaptionedMessageHandler({});
    }
};

TEST_F(MessageBoxTest, TheLongestMessagesShowWholeAt1024x768) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
    int shown = 0;
    for (const Message& m : longestMessages()) {
        SCOPED_TRACE(m.name);
        ASSERT_FALSE(m.text.isEmpty());
        bool seen = false;
        test::WhenModal drive([&](QWidget* w) {
            test::settle();
            auto* box = qobject_cast<ui::MessageBox*>(w);
            ASSERT_TRUE(box);
            seen = true;
            expectReadable(box, m.text);
            test::saveShot(box, QStringLiteral("1024_message_%1").arg(++shown));
            QTest::keyClick(box, Qt::Key_Return);
        });
        ui::showMessage(m.text, QStringLiteral("자료수정 불가"), ui::Icon::Error);
        EXPECT_TRUE(seen);
    }
}

// A short message keeps a small box; a question shows Yes and No whole, Enter
// answers Yes, Esc No.
TEST_F(MessageBoxTest, ShortMessagesStaySmallAndQuestionsAnswerByTheirKeys) {
    test::WhenModal small([](QWidget* w) {
        test::settle();
        auto* box = qobject_cast<ui::MessageBox*>(w);
        ASSERT_TRUE(box);
        expectReadable(box, QStringLiteral("[ 저장완료 ]"));
        EXPECT_LT(box->width(), 400);
        EXPECT_FALSE(box->textView()->verticalScrollBar()->isVisible());
        box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    ui::showMessage(QStringLiteral("[ 저장완료 ]"));
    EXPECT_TRUE(small.fired);
    const QString question =
        invoiceHoldMessage(longestHold()) + QStringLiteral("\r\r그래도 계속하시겠습니까?");
    for (const auto& [key, answer] : {std::pair{Qt::Key_Return, true}, {Qt::Key_Escape, false}}) {
        test::WhenModal ask([&, key = key](QWidget* w) {
            test::settle();
            auto* box = qobject_cast<ui::MessageBox*>(w);
            ASSERT_TRUE(box);
            expectReadable(box, question);
            EXPECT_EQ(box->buttonBox()->buttons().size(), 2);
            QTest::keyClick(box, key);
        });
        EXPECT_EQ(ui::askYesNo(question, QStringLiteral("계속확인")), answer);
        EXPECT_TRUE(ask.fired);
    }
}

}  // namespace
