// Every kind of refusal at every close that saves, as one table: a guard of
// the invoices, an item another PC changed since the window read it, input
// the row cannot hold, a wait for another PC given up, and an engine error no
// handler names (a trigger of the test's own). Whatever the kind, the window
// stays with what was typed (an item another PC changed shows its value), and
// one box names what was refused and says the typing is kept. Esc then asks
// one question in every window, "저장하시겠습니까?": 아니요 backs out (no
// header left, the stored rows as they were before the press), 예 saves the
// typing as the close does, or, refused again, keeps it in the window.
// A refusal found later joins kKinds; a window whose close saves joins kWindows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/db/fbconnection.h"
#include "core/db/savewait.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/slips/cardsoff.h"
#include "core/slips/slips.h"
#include "core/ui/messagebox.h"
#include "core/ui/windowshell.h"
#include "customers/windows/customercommands.h"
#include "customers/windows/registercustomers.h"
#include "ledgers/hang_ui.h"
#include "ledgers/windows/panmaehangform.h"
#include "ledgers/windows/registerledgers.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/sale_fixture.h"
#include "sales/windows/panmaepaletteform.h"
#include "sales/windows/slipeditorbase.h"
#include "support/duewalks.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

enum class Kind { Guard, ChangedSinceRead, RefusedInput, GivenUpWait, EngineError };

struct KindCase {
    Kind kind;
    const char* name;
};
const KindCase kKinds[] = {
    {Kind::Guard, "Guard"},
    {Kind::ChangedSinceRead, "ChangedSinceRead"},
    {Kind::RefusedInput, "RefusedInput"},
    {Kind::GivenUpWait, "GivenUpWait"},
    {Kind::EngineError, "EngineError"},
};

// The answer to Esc's question after the refusal.
enum class Esc { Leave, Save };

struct EscCase {
    Esc answer;
    const char* name;
};
const EscCase kEscAnswers[] = {{Esc::Leave, "EscLeaves"}, {Esc::Save, "EscSaves"}};

constexpr int kSale = 30;
constexpr int kMemo = 36;
constexpr int kPallet = 38;
constexpr int kCustomer = 1;
const QString kOtherValue = QStringLiteral("02-999-9999");

// A text no column can hold: a character without a cp949 form.
const QString kOverlong = QStringLiteral("이 PC \U0001F600");
const char kTriggerText[] = "refused by the test trigger";

using Drive = std::function<void(QWidget*)>;

// How a window is opened, where the clerk types, and how its close saves.
struct WindowCase {
    const char* name;
    enum class Opens { NewCollection, SlipList, SalePayment, CustomerForm } opens;
    const char* table;  // the row the close writes: PANMAETOP or GOGAEK
    int row;            // its key (0: the header the opening made)
    const char* item;   // the typed text item's column
    const char* edit;   // its line edit
    const char* typed;  // what the clerk types there

    // The guard that refuses what is typed here, if any can: the card payment
    // of a card-excluded invoice's period, or the invoice another PC issued.
    enum class Guard { None, CardHold, InvoiceHold } guard;
    // Its fields keep out, as it is typed, what no column can hold: no such
    // input ever reaches its close.
    bool typingRefused;
    // The other item typed besides, as stored once saved: its column and value.
    const char* alsoColumn;
    const char* alsoValue;
};

const WindowCase kWindows[] = {
    {"NewCollection", WindowCase::Opens::NewCollection, "PANMAETOP", 0, "GITANAME1", "RzDBEdit1",
     "이 PC 참고", WindowCase::Guard::CardHold, false, "NCACHE", "700"},
    {"SalePayment", WindowCase::Opens::SalePayment, "PANMAETOP", kSale, "GITANAME1", "RzDBEdit1",
     "이 PC 참고", WindowCase::Guard::CardHold, false, "NCACHE", "700"},
    {"SalesEditor", WindowCase::Opens::SlipList, "PANMAETOP", kSale, "GITANAME2", "RzDBEdit3",
     "이 PC 메모", WindowCase::Guard::InvoiceHold, true, "EXTRACT(DAY FROM PANMAEDATE)", "11"},
    {"MemoWindow", WindowCase::Opens::SlipList, "PANMAETOP", kMemo, "PANMAENAME", "RzDBEdit5",
     "이 PC 제목", WindowCase::Guard::None, true, "SUB_MEMO", "이 PC 내용"},
    {"CustomerForm", WindowCase::Opens::CustomerForm, "GOGAEK", kCustomer, "TEL1", "RzDBEdit3",
     "02-333-3333", WindowCase::Guard::None, true, "FAX", "02-444-4444"},
    {"PalletDialog", WindowCase::Opens::SlipList, "PANMAETOP", kPallet, "GITANAME1", "Edit1",
     "이 PC 참고", WindowCase::Guard::None, false, "TOP_N_1", "4"},
};

QString keyColumn(const char* table) {
    return QLatin1String(table) == QLatin1String("GOGAEK") ? QStringLiteral("GOGAEKCOUNT")
                                                           : QStringLiteral("PANMAE_TOP_COUNT");
}

using Cell = std::tuple<WindowCase, KindCase, EscCase>;

void PrintTo(const WindowCase& w, std::ostream* os) { *os << w.name; }
void PrintTo(const KindCase& k, std::ostream* os) { *os << k.name; }
void PrintTo(const EscCase& e, std::ostream* os) { *os << e.name; }

class RefusedCloses : public test::SalesDb, public testing::WithParamInterface<Cell> {
  protected:
    void SetUp() override {
        if (kind() == Kind::Guard && window().guard == WindowCase::Guard::None)
            GTEST_SKIP() << "no guard refuses what this window writes";
        if (kind() == Kind::RefusedInput && window().typingRefused)
            GTEST_SKIP() << "its fields keep such input out as it is typed";
        test::SalesDb::SetUp();
        customers::registerCustomerWindows();
        ledgers::registerLedgerWindows();
        purchases::registerPurchaseWindows();
        session().workingDate = QStringLiteral("2024-05-20");
        db::Connection& c = h.conn();
        c.execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 5000 WHERE TABLE_NAME = 'PANMAETOP'"));
        c.execute(QStringLiteral(
            "INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, BANK_NO, H_COUNT) "
            "VALUES (1, '*금고(현금)', '*사무실내 현금', 1, 1)"));
        h.addSlip(kSale, kCustomer, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.addSlip(kMemo, kCustomer, 7, QStringLiteral("메 모"), QDate(2024, 5, 10),
                  QStringLiteral("메모제목"));
        h.addSlip(kPallet, kCustomer, 22, QStringLiteral("입고파렛"), QDate(2024, 5, 10),
                  QStringLiteral("입고 파렛트"));
        c.execute(QStringLiteral(
            "UPDATE PANMAETOP SET PANMAE_TOP_JUNPU_NAME = '240510-' || PANMAE_TOP_COUNT, "
            "TOPGITAS3 = '세별도', SAEGUM_PRINT = '0', LOGIN_NAME = '관리자'"));
        c.execute(QStringLiteral(
                      "UPDATE PANMAETOP SET TOP_N_1 = 3, TOP_N_2 = 0 WHERE PANMAE_TOP_COUNT = ?"),
                  {kPallet});
        // The shop as the program's writer leaves it: every walk written.
        test::writeEveryDueWalk(c);
        // The engine error no handler names: the test's own triggers refuse
        // any change of a row marked in REFUSE_MARK.
        c.executeDdl(QStringLiteral("CREATE TABLE REFUSE_MARK (TBL VARCHAR(31), ROW_KEY INTEGER)"));
        c.executeDdl(QStringLiteral("CREATE EXCEPTION TEST_REFUSED '%1'").arg(kTriggerText));
        for (const char* table : {"PANMAETOP", "GOGAEK"})
            c.executeDdl(QStringLiteral("CREATE TRIGGER T_TEST_REFUSE_%1 FOR %1 BEFORE UPDATE AS "
                                        "BEGIN IF (EXISTS (SELECT 1 FROM REFUSE_MARK WHERE TBL = "
                                        "'%1' AND ROW_KEY = OLD.%2)) THEN EXCEPTION "
                                        "TEST_REFUSED; END")
                             .arg(QLatin1String(table), keyColumn(table)));
        other_ = h.t.secondConnection();
        db::setSaveWaitLimitMs(1500);
    }
    void TearDown() override {
        if (held_ && held_->active()) held_->rollback();
        held_.reset();
        db::setSaveWaitLimitMs(0);
        unregisterWindow(customers::newslip::kCollectionWindow);
        test::SalesDb::TearDown();
    }

    const WindowCase& window() const { return std::get<0>(GetParam()); }
    Kind kind() const { return std::get<1>(GetParam()).kind; }
    Esc esc() const { return std::get<2>(GetParam()).answer; }
    // Whether the refusal still stands once lift() ran: a guard's hold and
    // the input no column can hold do; a hold, a wait and the trigger's mark end.
    bool refusedAgain() const { return kind() == Kind::Guard || kind() == Kind::RefusedInput; }

    // What is stored of the row the close writes, as the window shows it:
    // compared before the close and after Esc.
    QString stored() {
        const bool customer = QLatin1String(window().table) == QLatin1String("GOGAEK");
        const QString columns = customer
                                    ? QStringLiteral("TEL1, FAX, MEMOTOP")
                                    : QStringLiteral(
                                          "PANMAEDATE, PANMAENAME, GITANAME1, GITANAME2, SUB_MEMO, "
                                          "NMONEY, NCACHE, BANGK, DCPAY, SAEGUM_PRINT, TOP_N_1");
        QString out;
        for (const db::Row& r : h.conn()
                                    .select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                .arg(columns, QLatin1String(window().table),
                                                     keyColumn(window().table)),
                                            {row_})
                                    .rows)
            for (const QVariant& v : r) out += v.toString() + QLatin1Char('|');
        return out;
    }
    int writingHeaders() {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAENAME = ?"),
                    {Slip_Writing_Mark})
            .toInt();
    }

    // The refusal put in place after the typing, before the press.
    void inject(int slip) {
        db::Connection& c = h.conn();
        const QString table = QLatin1String(window().table);
        const QString where = keyColumn(window().table) + QStringLiteral(" = ?");
        switch (kind()) {
            case Kind::Guard:
                if (window().guard == WindowCase::Guard::CardHold) {
                    // A paper invoice of May that took the card payments off.
                    c.execute(QStringLiteral(
                        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                        "JUNPU_GUBUN_S, SAEGUM_CODE_GUBUN, PANMAEDATE, SAEGUM_PRINT, "
                        "SAEGUM_PRINT_INT, TOPGITAN2, PANMAEPAY) VALUES (900, 1, 16, '매출세금', "
                        "16, '2024-05-31', '1', 900, 1000, 1000)"));
                    auto tr = c.begin();
                    slips::keepCardsTakenOff(c, *tr, 900, kCustomer, QDate(2024, 5, 1),
                                             QDate(2024, 5, 31), {});
                    tr->commit();
                } else {
                    // Another PC issued the slip's own paper invoice.
                    other_->execute(
                        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1', "
                                       "SAEGUM_CODE_GUBUN = 16 WHERE PANMAE_TOP_COUNT = ?"),
                        {slip});
                }
                break;
            case Kind::ChangedSinceRead:
                other_->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                                    .arg(table, QLatin1String(window().item), where),
                                {kOtherValue, slip});
                break;
            case Kind::GivenUpWait:
                held_ = other_->begin();
                // Held as a walk holds it: a column the window does not write.
                other_->execute(
                    QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                        .arg(table,
                             table == QLatin1String("GOGAEK") ? QStringLiteral("TOTALMISUPAY = 1")
                                                              : QStringLiteral("MISUPAY = 1"),
                             where),
                    {slip}, held_.get());
                break;
            case Kind::EngineError:
                c.execute(QStringLiteral("INSERT INTO REFUSE_MARK (TBL, ROW_KEY) VALUES (?, ?)"),
                          {table, slip});
                break;
            case Kind::RefusedInput:
                break;  // typed
        }
    }
    // What must end before Esc can back out: the hold, the trigger's mark.
    void lift() {
        if (held_) held_->rollback();
        held_.reset();
        h.conn().execute(QStringLiteral("DELETE FROM REFUSE_MARK"));
    }
    // The box names what was refused.
    QString refusalWords() const {
        switch (kind()) {
            case Kind::Guard:
                return QString::fromUtf8(window().guard == WindowCase::Guard::CardHold
                                             ? "카드결제"
                                             : "세금계산서 발행전표");
            case Kind::ChangedSinceRead:
                return QStringLiteral("고쳐 저장했습니다");
            case Kind::RefusedInput:
                return QStringLiteral("[ 입력 문자 오류 ]");
            case Kind::GivenUpWait:
                return QStringLiteral("같은 자료를 저장하고 있습니다");
            case Kind::EngineError:
                return QString::fromLatin1(kTriggerText);
        }
        return {};
    }

    // The clerk's typing: the text item, and a card payment or a date besides.
    void type(QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(QString::fromLatin1(window().edit));
        ASSERT_TRUE(edit);
        if (kind() == Kind::RefusedInput) {
            // The emoji comes as one key with both halves of its character.
            test::retype(edit, QStringLiteral("이 PC "));
            test::key(edit, Qt::Key_unknown, QStringLiteral("\U0001F600"));
        } else {
            test::retype(edit, QString::fromUtf8(window().typed));
        }
        if (auto* d = qobject_cast<ledgers::TPanMae_Hang_Form*>(w)) {
            d->ui()->CurrencyEdit2->setFocus();
            d->ui()->CurrencyEdit2->setValue(700);
        } else if (auto* e = qobject_cast<sales::SlipEditorBase*>(w)) {
            e->editorWidgets().RzDBDateTimeEdit1->setDate(QDate(2024, 5, 11));
        } else if (auto* p = qobject_cast<sales::TPanMae_Palette_Form*>(w)) {
            p->CurrencyEdit1->setFocus();
            p->CurrencyEdit1->setValue(4);
        } else if (window().opens == WindowCase::Opens::CustomerForm) {
            auto* fax = w->findChild<QLineEdit*>(QStringLiteral("RzDBEdit6"));
            ASSERT_TRUE(fax);
            test::retype(fax, QStringLiteral("02-444-4444"));
        } else {
            auto* body = w->findChild<QPlainTextEdit*>(QStringLiteral("RzDBMemo2"));
            ASSERT_TRUE(body);
            body->setPlainText(QStringLiteral("이 PC 내용"));
        }
    }
    // Everything typed is still there; an item another PC changed shows its value.
    void expectTyped(QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(QString::fromLatin1(window().edit));
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), kind() == Kind::ChangedSinceRead ? kOtherValue
                                : kind() == Kind::RefusedInput   ? kOverlong
                                                               : QString::fromUtf8(window().typed));
        if (auto* d = qobject_cast<ledgers::TPanMae_Hang_Form*>(w)) {
            EXPECT_EQ(d->ui()->CurrencyEdit2->value(), 700);
        } else if (auto* e = qobject_cast<sales::SlipEditorBase*>(w)) {
            EXPECT_EQ(e->editorWidgets().RzDBDateTimeEdit1->date(), QDate(2024, 5, 11));
        } else if (auto* p = qobject_cast<sales::TPanMae_Palette_Form*>(w)) {
            EXPECT_EQ(p->CurrencyEdit1->value(), 4);
        } else if (window().opens == WindowCase::Opens::CustomerForm) {
            EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("RzDBEdit6"))->text(),
                      QStringLiteral("02-444-4444"));
        } else {
            EXPECT_EQ(w->findChild<QPlainTextEdit*>(QStringLiteral("RzDBMemo2"))->toPlainText(),
                      QStringLiteral("이 PC 내용"));
        }
    }

    // The other item as stored, where the row is.
    QString storedAlso() {
        const QVariant v =
            h.conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                .arg(QLatin1String(window().alsoColumn),
                                     QLatin1String(window().table), keyColumn(window().table)),
                            {row_});
        return v.isNull() ? QString() : v.toString();
    }
    QString storedItem() {
        const QVariant v =
            h.conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                .arg(QLatin1String(window().item), QLatin1String(window().table),
                                     keyColumn(window().table)),
                            {row_});
        return v.isNull() ? QString() : v.toString();
    }

    // Esc's one question, asked once: "저장하시겠습니까?" under "저장확인".
    void expectSaveQuestion() {
        EXPECT_EQ(rec.questionTitles, QStringList{ui::kSaveTitle});
        EXPECT_EQ(rec.messages.count(ui::kSaveQuestion), 1)
            << rec.messages.join('\n').toStdString();
    }

    // The cell on the window under test: typed, refused, kept, then Esc.
    void refuseAndBackOut(QWidget* w) {
        QPointer<QWidget> window(w);
        int& slip = row_;
        slip = this->window().row;
        if (slip == 0)
            slip = h.conn()
                       .scalar(QStringLiteral("SELECT MAX(PANMAE_TOP_COUNT) FROM PANMAETOP "
                                              "WHERE GOGAEKCOUNT = 1"))
                       .toInt();
        type(w);
        inject(slip);
        const QString before = stored();
        rec.messages.clear();
        rec.answer = true;  // "저장하시겠습니까?" at the close, where it is asked
        test::key(w, Qt::Key_F12);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        expectTyped(w);
        // The boxes, the save question some windows ask left out.
        rec.messages.removeIf(
            [](const QString& m) { return m.startsWith(QStringLiteral("[자료 저장확인]")); });
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('\n').toStdString();
        EXPECT_TRUE(rec.messages[0].contains(refusalWords())) << rec.messages[0].toStdString();
        EXPECT_TRUE(rec.messages[0].contains(ui::kTypingKept)) << rec.messages[0].toStdString();
        EXPECT_EQ(stored(), before);
        // A card payment the period refuses: the cursor is where the clerk can type.
        if (kind() == Kind::Guard && this->window().guard == WindowCase::Guard::CardHold) {
            auto* d = qobject_cast<ledgers::TPanMae_Hang_Form*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(QApplication::focusWidget(), d->ui()->CurrencyEdit2);
        }
        lift();
        rec.messages.clear();
        rec.questionTitles.clear();
        if (esc() == Esc::Save) {
            // 예: saved as the close saves it, or refused again and kept.
            rec.answer = true;
            test::key(w, Qt::Key_Escape);
            ASSERT_TRUE(window);
            expectSaveQuestion();
            if (refusedAgain()) {
                EXPECT_TRUE(window->isVisible());
                expectTyped(w);
                EXPECT_EQ(stored(), before);
                EXPECT_TRUE(
                    std::any_of(rec.messages.begin(), rec.messages.end(),
                                [&](const QString& m) { return m.contains(refusalWords()); }))
                    << rec.messages.join('\n').toStdString();
            } else {
                EXPECT_FALSE(window->isVisible()) << rec.messages.join('\n').toStdString();
                EXPECT_EQ(storedAlso(), QString::fromUtf8(this->window().alsoValue));
                EXPECT_EQ(storedItem(), kind() == Kind::ChangedSinceRead
                                            ? kOtherValue
                                            : QString::fromUtf8(this->window().typed));
                saved_ = true;
            }
            if (!window->isVisible()) return;
            rec.messages.clear();
            rec.questionTitles.clear();
        }
        // 아니요: backed out, nothing of the window saved.
        rec.answer = false;
        test::key(w, Qt::Key_Escape);
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->isVisible());
        expectSaveQuestion();
        if (window->isVisible()) window->close();
        backedOut_ = before;
    }

    // Opens the window as the clerk does and runs the cell on it.
    void run() {
        const bool customerForm = window().opens == WindowCase::Opens::CustomerForm;
        customers::TMain_GoGaek_Form* hub = nullptr;
        if (customerForm)
            h.chooseCustomer(kCustomer);
        else
            hub = openHub(kCustomer);
        ASSERT_TRUE(hub || customerForm);
        int driven = 0;
        {
            test::EachModal each([&](QWidget* w) {
                auto* editor = qobject_cast<sales::SlipEditorBase*>(w);
                if (window().opens == WindowCase::Opens::SalePayment && editor) {
                    // The sale's 수금 결제[F5]; the editor then closes untouched.
                    test::key(editor->editorWidgets().RzEdit2, Qt::Key_F5);
                    if (w->isVisible()) w->close();
                    return;
                }
                if (driven++) {
                    w->close();
                    return;
                }
                refuseAndBackOut(w);
            });
            if (customerForm) {
                customers::changeCustomer(nullptr);
            } else if (window().opens == WindowCase::Opens::NewCollection) {
                hub->RzBitBtn10Click();
            } else {
                EXPECT_TRUE(
                    h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), window().row));
                hub->RzBitBtn34Click();
            }
        }
        delete hub;
        EXPECT_EQ(driven, 1);
        EXPECT_EQ(writingHeaders(), 0);
        if (saved_) return;
        // A header the opening made is gone; a stored row is as it was.
        if (window().row == 0)
            EXPECT_TRUE(stored().isEmpty()) << stored().toStdString();
        else
            EXPECT_EQ(stored(), backedOut_);
    }

    std::unique_ptr<db::Connection> other_;
    std::unique_ptr<db::Transaction> held_;
    QString backedOut_;
    bool saved_ = false;
    int row_ = 0;
    test::MessageRecorder rec;
};

TEST_P(RefusedCloses, TheWindowKeepsTheTypingAndEscAsksWhetherToSave) { run(); }

INSTANTIATE_TEST_SUITE_P(EveryKindAtEveryClose, RefusedCloses,
                         testing::Combine(testing::ValuesIn(kWindows), testing::ValuesIn(kKinds),
                                          testing::ValuesIn(kEscAnswers)),
                         [](const testing::TestParamInfo<Cell>& i) {
                             return std::string(std::get<0>(i.param).name) + "_" +
                                    std::get<1>(i.param).name + "_" + std::get<2>(i.param).name;
                         });

// The question's default answer, Enter's, is the one that keeps the typing.
TEST(EscQuestion, ItsDefaultAnswerSaves) {
    test::ensureApp("customers_test_refused_closes");
    std::unique_ptr<ui::MessageBox> box(
        ui::makeQuestionBox(ui::kSaveQuestion, ui::kSaveTitle, int(ui::Icon::Warning), nullptr));
    box->show();
    QApplication::processEvents();
    auto* yes = box->buttonBox()->button(QDialogButtonBox::Yes);
    ASSERT_TRUE(yes);
    EXPECT_TRUE(yes->isDefault());
    test::key(box.get(), Qt::Key_Return);
    EXPECT_EQ(box->answer(), QDialogButtonBox::Yes);
}

}  // namespace
