// The customer window's commands on an existing slip against a real database,
// the entry windows played by registered stand-ins with the given control
// names: which window opens for which kind, user and invoice state and how it
// is preset; the edit-conflict check against a second connection; deleting
// from the window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/editrights.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/settings.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"
#include "core/ui/windowregistry.h"
#include "customers/customerhub.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/slipconflict.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::HubDb;
using vimbo::test::MessageRecorder;

namespace {

// What a stand-in looked like while it was showing.
struct Seen {
    // The value of Slip_Editor_Flag during exec(). It has to be copied there, since the tests
    // expect the global to be empty again once the command returns.
    QString form, title, flag;
    QStringList disabled, hidden, handlers;
    // Texts by object name. Numbers, dates and the current combo entry are turned into text too,
    // so one map serves every kind of control.
    QMap<QString, QString> texts;
    // The itemIndex property by object name, for the few plain widgets that carry one.
    QMap<QString, int> items;
    // Width of the quotation's wide edit, but only if its minimum and maximum are equal, that is,
    // if the preset fixed it. It stays 0 otherwise.
    int wideWidth = 0;
};

// An entry window with every control the customer window may preset.
class SlipWindow : public QDialog,
                   public PresetTarget<newslip::EditorPreset>,
                   public PresetTarget<newslip::MemoPreset>,
                   public PresetTarget<newslip::DemandLetterPreset>,
                   public PresetTarget<newslip::PalletPreset>,
                   public PresetTarget<newslip::InvoiceWindowPreset>,
                   public newslip::CollectionTarget {
    Q_OBJECT
  public:
    // Builds the controls of all the entry windows at once, whichever form is asked for, so a
    // preset finds its control by name and a wrong one shows up in the snapshot. The list behind
    // seen belongs to the caller and must outlive the window. The step, if given, runs inside
    // exec().
    SlipWindow(const QString& form, QWidget* parent, QList<Seen>* seen, std::function<void()> step)
        : QDialog(parent), seen_(seen), step_(std::move(step)) {
        // The name must be set before any preset arrives: takePreset() passes it on to pick the
        // controls of that form, and exec() records it as the form that opened.
        setObjectName(form);
        // Constructing the layout with this installs it on the dialog, and add() relies on that
        // through layout(). It must therefore come before the first add().
        auto* box = new QVBoxLayout(this);
        // Everything a preset may disable or hide is made a button, as only the enabled and hidden
        // states of these are looked at.
        QStringList buttons =
            newslip::kSaleInvoiceLocked + newslip::kSaleViewOnly + newslip::kPurchaseInvoiceLocked +
            newslip::kPurchaseViewOnly + newslip::kQuotationViewOnly + newslip::kInteriorViewOnly +
            newslip::kCollectionLocked + newslip::kMemoViewOnly + newslip::kElectronicSalesDisabled;
        buttons << newslip::kViewOnlyHidden << newslip::kSaleNewSlipButton
                << newslip::kPurchaseNewSlipButton << newslip::kQuotationNewSlipButton
                << newslip::kElectronicResendButton << newslip::kNoticePanel
                << newslip::kWarehouseLabel << newslip::kVatGroup << QStringLiteral("RzBitBtn1")
                << QStringLiteral("RzBitBtn4");
        // One control per name: with two of the same name a lookup would find only one of them,
        // and the snapshot could report the untouched other.
        buttons.removeDuplicates();
        for (const QString& n : buttons) {
            // These two are created below with types of their own, a plain widget and a label. A
            // button here would give the name twice.
            if (n == newslip::kWarehouseLabel || n == newslip::kNoticePanel) continue;
            add(new QPushButton(this), n);
        }
        auto* panel = add(new QWidget(this), newslip::kNoticePanel);
        // Starts hidden, so a case can tell a preset that shows the notice from one that leaves it
        // alone.
        panel->hide();
        add(new QLabel(this), newslip::kWarehouseLabel);
        // Each label starts with a text of its own, such as "own RzLabel11". A case can then check
        // that a preset showed the panel without rewriting its labels.
        for (const QString& n : newslip::kNoticeLabels)
            add(new QLabel(QStringLiteral("own ") + n, this), n);
        // Plain text fields that start empty, so any text in the snapshot came from a preset.
        for (const char* n : {"lb_1", "JP_Date", "Edit1", "Edit2", "eBigo1", "eBigo2", "FlatEdit1",
                              "FlatEdit2", "eGo_Tel", "lb_bank2"})
            add(new QLineEdit(this), QString::fromLatin1(n));
        for (const char* n :
             {"RxCalcEdit1", "CurrencyEdit1", "CurrencyEdit2", "CurrencyEdit3", "CurrencyEdit4",
              "CurrencyEdit5", "CurrencyEdit6", "CurrencyEdit7", "CurrencyEdit8"}) {
            auto* e = new QDoubleSpinBox(this);
            // A spin box holds 0 to 99.99 by default and would silently clamp amounts and negative
            // values to that.
            e->setRange(-1e12, 1e12);
            add(e, QString::fromLatin1(n));
        }
        add(new QDateEdit(this), QStringLiteral("DateEdit1"));
        add(new QDateEdit(this), newslip::kCollectionDate);
        // Radio groups and combos that the presets set through an itemIndex property. Plain
        // widgets are enough, as nothing but the property is read back.
        for (const QString& n : {newslip::kQuotationTitleCombo, newslip::kInvoiceRadioGroup,
                                 newslip::kInvoiceKindCombo}) {
            auto* w = add(new QWidget(this), n);
            // -1 means nothing chosen. The property has to exist from the start, because exec()
            // records only widgets on which it is valid.
            w->setProperty("itemIndex", -1);
        }
        auto* accounts = add(new QComboBox(this), newslip::kAccountCombo);
        // Two entries for an account preset to choose from. A filled combo stands on its first one
        // until something selects another.
        accounts->addItems({QStringLiteral("국민은행"), QStringLiteral("농협")});
        add(new QLineEdit(this), newslip::kQuotationWideEdit);
        (void)box;
    }

    void takePreset(const newslip::EditorPreset& p) override {
        newslip::showEditorPreset(this, p, newslip::editorControls(objectName()));
    }
    void takePreset(const newslip::CollectionPreset& p) override {
        newslip::showCollectionPreset(this, p);
    }
    newslip::CollectionAccount startAccount() const override { return {}; }
    void takePreset(const newslip::MemoPreset& p) override { newslip::showMemoPreset(this, p); }
    void takePreset(const newslip::DemandLetterPreset& p) override {
        newslip::showDemandLetterPreset(this, p);
    }
    void takePreset(const newslip::PalletPreset& p) override { newslip::showPalletPreset(this, p); }
    // An invoice preset also asks the window to run steps. Each step is mapped to the handler that
    // does it in the window, and the handlers only log their names, so a case can check which
    // steps ran and in what order.
    void takePreset(const newslip::InvoiceWindowPreset& p) override {
        newslip::showInvoiceWindowPreset(this, objectName(), p, [this](newslip::InvoiceStep s) {
            if (s == newslip::InvoiceStep::DrawCells) Button1Click();
            if (s == newslip::InvoiceStep::TaxTitle) RzBitBtn9Click();
            if (s == newslip::InvoiceStep::ExemptTitle) RzBitBtn8Click();
        });
    }

    // Replaces the modal loop: takes the snapshot, runs the step and returns at once as accepted.
    // The command under test thus runs to its end without anyone closing a dialog.
    int exec() override {
        Seen s;
        s.form = objectName();
        s.title = windowTitle();
        s.flag = Slip_Editor_Flag;
        s.handlers = handlers_;
        for (QWidget* w : findChildren<QWidget*>()) {
            const QString n = w->objectName();
            // Leaves out unnamed widgets and Qt's own inner ones, such as the line edit inside a
            // spin box, which carry names starting with qt_.
            if (n.isEmpty() || n.startsWith(QLatin1String("qt_"))) continue;
            if (!w->isEnabled()) s.disabled << n;
            // isHidden() and not isVisible(): the dialog is never shown, so every child is
            // invisible, but only those hidden explicitly count as hidden.
            if (w->isHidden()) s.hidden << n;
            if (auto* l = qobject_cast<QLabel*>(w)) s.texts[n] = l->text();
            if (auto* e = qobject_cast<QLineEdit*>(w)) s.texts[n] = e->text();
            // The buttons are created without text, so only a caption written by a preset gets
            // into the map.
            if (auto* b = qobject_cast<QPushButton*>(w); b && !b->text().isEmpty())
                s.texts[n] = b->text();
            if (auto* d = qobject_cast<QDoubleSpinBox*>(w))
                s.texts[n] = QString::number(d->value());
            if (auto* d = qobject_cast<QDateEdit*>(w)) s.texts[n] = d->date().toString(Qt::ISODate);
            if (auto* c = qobject_cast<QComboBox*>(w)) s.texts[n] = c->currentText();
            if (w->property("itemIndex").isValid()) s.items[n] = w->property("itemIndex").toInt();
        }
        // setFixedWidth() makes minimum and maximum equal, which is how a fixed width is told from
        // one the layout happened to give.
        if (QWidget* e = findChild<QWidget*>(newslip::kQuotationWideEdit))
            s.wideWidth = e->maximumWidth() == e->minimumWidth() ? e->width() : 0;
        // Appended before the step runs, so a step can already read the snapshot, and later
        // changes by the step do not alter it.
        seen_->append(s);
        if (step_) step_();
        return Accepted;
    }

  public slots:
    // These log the call and do nothing else; the names are the ones the cases list as expected
    // handlers.
    void Button1Click() { handlers_ << QStringLiteral("Button1Click"); }
    void RzBitBtn8Click() { handlers_ << QStringLiteral("RzBitBtn8Click"); }
    void RzBitBtn9Click() { handlers_ << QStringLiteral("RzBitBtn9Click"); }

  private:
    // Names the control and puts it into the dialog's layout, then returns it with its own type
    // for further setup. The layout must exist already.
    template <class T>
    T* add(T* w, const QString& name) {
        w->setObjectName(name);
        layout()->addWidget(w);
        return w;
    }
    QList<Seen>* seen_;
    std::function<void()> step_;
    QStringList handlers_;
};

const QStringList kForms{newslip::kSaleEditor,
                         newslip::kPurchaseEditor,
                         newslip::kQuotationEditor,
                         newslip::kInteriorEditor,
                         newslip::kCollectionWindow,
                         newslip::kMemoWindow,
                         newslip::kPaperPurchaseInvoice,
                         newslip::kPaperSalesInvoice,
                         newslip::kElectronicSalesInvoice,
                         newslip::kElectronicPurchaseInvoice};

class SlipCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        registerHubWindows();
        // The registration number is what the electronic invoice case expects to find in
        // FlatEdit1.
        h.addCustomer(1, QStringLiteral("가나상사"), {{"SAUPNO", "123-45-67890"}});
        // One of the stock-keeping customers, whose slips the window refuses to edit.
        // RefusalsAndGapsOpenNothing uses it.
        h.addCustomer(3, QStringLiteral("반입반출(소모성자재)"));
        for (const QString& f : kForms) standIn(f);
    }
    void TearDown() override {
        // The tests delete their window themselves at the end; this takes care of one left behind
        // when a failed ASSERT returned early. It depends on the global being null once the window
        // is gone, as deleting null does nothing.
        delete Main_GoGaek_Form;
        // The registered creators hold a pointer to this fixture and must not outlive it.
        for (const QString& f : kForms) unregisterWindow(f);
        // These are globals, and a value left here would change what the next test's commands do.
        Search_Pending = 0;
        Slip_Editor_Flag.clear();
        signIn(QStringLiteral("관리자"), true);
    }

    // Registers a creator for the form that builds a SlipWindow reporting into seen. It captures
    // the fixture, so the registration has to be taken back before the fixture ends.
    void standIn(const QString& form, std::function<void()> step = {}) {
        registerWindow(form, [this, form, step](QWidget* parent, const QVariantMap&) {
            return static_cast<QWidget*>(new SlipWindow(form, parent, &seen, step));
        });
    }

    // Sets the session directly, without a sign-in window, so a test can change user while the
    // customer window stays open.
    static void signIn(const QString& user, bool admin) {
        session().userName = user;
        session().administrator = admin;
    }

    // A slip with its stamps and more columns.
    void slip(int key, int customer, int kind, const QString& kindText,
              const QVariantMap& cols = {}) {
        // Dated 2024-05-10, while the edit stamp below says 2024-05-20. The closing date is tried
        // against the first of these.
        h.addSlip(key, customer, kind, kindText, QDate(2024, 5, 10));
        QVariantMap all{{"LOGIN_NAME", "이영희"},
                        {"DATA_EDIT_DATE", QDateTime(QDate(2024, 5, 20), QTime(9, 0))},
                        {"DATA_EDIT_TIME", "09:00:00"},
                        {"SAEGUM_PRINT", "0"}};
        // The caller's columns win over the defaults: a LOGIN_NAME of 김철수 replaces 이영희, and a null
        // QVariant writes NULL where a default would have stood.
        for (auto it = cols.begin(); it != cols.end(); ++it) all[it.key()] = it.value();
        // Set as an issue would leave it, marks and the columns beside them.
        for (auto it = all.begin(); it != all.end(); ++it)
            test::executeAsInvoicePath(
                h.conn(),
                QStringLiteral("UPDATE PANMAETOP SET %1 = ? WHERE PANMAE_TOP_COUNT = ?")
                    .arg(it.key()),
                {it.value(), key});
    }

    // Opens the customer window and brings it to the given customer and slip. The order matters:
    // the customer is located first, then the slip list is read, then the slip is looked up in
    // that list. With slipKey 0 the list keeps the row it stands on.
    TMain_GoGaek_Form* openHub(int customer, int slipKey) {
        auto* w = qobject_cast<TMain_GoGaek_Form*>(
            openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                       {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
        EXPECT_TRUE(w);
        EXPECT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), customer));
        w->RzBitBtn22_1_JCHEClick();
        if (slipKey) {
            EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), slipKey));
        }
        w->btSaeBeClick();
        return w;
    }

    QList<Seen> seen;
    HubDb h;
};

}  // namespace

// Table-driven: each case writes slip 100 anew, opens it with RzBitBtn34Click and compares the
// message or the one window that came up. A new kind or right needs only another row.
TEST_F(SlipCommands, OpensEachKindUnderRightsAndInvoiceLock) {
    const QString viewOnly = newslip::kViewOnlyTexts.join('|');
    // The own paper invoice named, and where it is taken back.
    const QString invoice = QStringLiteral(
        "[발행한 세금계산서 전표]|세금계산서(작성일자 2024-05-10)로 발행한 전표는 수정할 수 "
        "없습니다.|('발행취소'나 세금계산관리의 삭제로 그 계산서를 취소한 뒤 수정하세요.)");
    // What the constructor wrote into the three labels; finding it again proves that the preset
    // left them untouched.
    const QString own = QStringLiteral("own RzLabel11|own RzLabel12|own RzLabel13");
    struct Case {
        const char* name;
        int kind;
        QString kindText;
        // Whether 김철수, who clicks in every case, is an administrator. A slip last saved by 이영희 is
        // another user's to him, and without this right it opens view only or is refused.
        bool admin;
        // Columns laid over the defaults of slip(); an empty map leaves another user's slip with
        // no invoice.
        QVariantMap cols;
        QString message;       // expected message; empty: a window opens (or nothing)
        QString form;          // the window that opens, empty: none
        QStringList disabled;  // among others
        QStringList hidden;
        QMap<QString, QString> texts;
        // Compared exactly, order included. A TOPGITAN1 of 0.0 gives RzBitBtn8Click and then
        // Button1Click, while 100.0 gives RzBitBtn9Click first.
        QStringList handlers;
        // Expected indexes by control. For example a TOPGITAS3 of 세포함 is index 2 in RzComboBox1,
        // and in RzComboBox2 kind 12 is index 3 and kind 20000 is index 7.
        QMap<QString, int> items;
        // Compared exactly: the slip editors run with kEditorShowing, while the invoice and memo
        // windows are expected to leave the flag empty.
        QString flag;
        QString notice;  // the three notice labels joined
    };
    // Lists that are left empty check nothing, except handlers, flag, message and notice, where
    // empty means there must be none. An empty form means that no window may open, either because
    // of the refusal named in message or, as for A/S, without a word.
    const Case cases[] = {
        {"another user's purchase invoice is refused",
         17,
         "매입세금",
         false,
         {},
         rights::kNoRights,
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         {}},
        {"another user's purchase opens view only",
         6,
         "구 매",
         false,
         {},
         {},
         newslip::kPurchaseEditor,
         newslip::kPurchaseViewOnly,
         {newslip::kViewOnlyHidden, newslip::kPurchaseNewSlipButton},
         {{"lb_1", "수정"}, {"JP_Date", "2024-05-10"}},
         {},
         {},
         newslip::kEditorShowing,
         viewOnly},
        {"own sale today, own invoice issued",
         5,
         "판 매",
         false,
         {{"LOGIN_NAME", "김철수"}, {"SAEGUM_PRINT", "1"}, {"TOPGITAS3", "세포함"}},
         {},
         newslip::kSaleEditor,
         newslip::kSaleInvoiceLocked,
         {newslip::kSaleNewSlipButton},
         {{"lb_1", "수정"}},
         {},
         {{"RzComboBox1", 2}},
         newslip::kEditorShowing,
         invoice},
        {"sale covered by an invoice no longer there keeps the panel's texts",
         5,
         "판 매",
         true,
         {{"SAEGUM_PRINT", QVariant()}, {"SAEGUM_PRINT_INT", 999}},
         {},
         newslip::kSaleEditor,
         newslip::kSaleInvoiceLocked,
         {},
         {},
         {},
         {{"RzComboBox1", 0}},
         newslip::kEditorShowing,
         own},
        {"processing slip opens in the sales editor",
         15,
         "가 공",
         true,
         {},
         {},
         newslip::kSaleEditor,
         {},
         {},
         {{"lb_1", "수정"}},
         {},
         {},
         newslip::kEditorShowing,
         {}},
        {"paper sales invoice without VAT",
         16,
         "매출세금",
         true,
         {{"TOPGITAN1", 0.0}, {"HAISA_SANGHO_NAME", "영수"}, {"SS_GUBUN_S", "(면세)계 산 서"}},
         {},
         newslip::kPaperSalesInvoice,
         {},
         {},
         {{"RzBitBtn1", "수정 저장"}},
         {"RzBitBtn8Click", "Button1Click"},
         {{"RadioGroup1", 1}, {"cb", 1}},
         {},
         {}},
        {"paper sales invoice with VAT",
         16,
         "매출세금",
         true,
         {{"TOPGITAN1", 100.0}},
         {},
         newslip::kPaperSalesInvoice,
         {},
         {},
         {},
         {"RzBitBtn9Click", "Button1Click"},
         {},
         {},
         {}},
        {"electronic sales invoice: only a resend",
         18,
         "매출전자",
         true,
         {{"SS_GUBUN_S", "영세계산서"}},
         {},
         newslip::kElectronicSalesInvoice,
         newslip::kElectronicSalesDisabled,
         {},
         {{"FlatEdit1", "123-45-67890"}, {"FlatEdit2", "가나상사"}},
         {"Button1Click"},
         {{"cb", 2}},
         {},
         {}},
        {"official letter",
         20000,
         "공문서",
         true,
         {},
         {},
         newslip::kQuotationEditor,
         {},
         {newslip::kQuotationNewSlipButton},
         {},
         {},
         {{"RzComboBox2", 7}},
         newslip::kEditorShowing,
         {}},
        {"delivery note of another user, view only",
         12,
         "납품서",
         false,
         {},
         {},
         newslip::kQuotationEditor,
         newslip::kQuotationViewOnly,
         {},
         {},
         {},
         {{"RzComboBox2", 3}},
         newslip::kEditorShowing,
         {}},
        {"interior quotation, in the interior editor",
         9,
         "견적2",
         true,
         {{"TOPGITAS3", "세포함"}},
         {},
         newslip::kInteriorEditor,
         {},
         {newslip::kQuotationNewSlipButton},
         {},
         {},
         {{"RzComboBox1", 2}},
         newslip::kEditorShowing,
         {}},
        {"interior quotation of another user, view only",
         9,
         "견적2",
         false,
         {},
         {},
         newslip::kInteriorEditor,
         newslip::kInteriorViewOnly,
         {},
         {},
         {},
         {},
         newslip::kEditorShowing,
         {}},
        {"memo of another user, view only",
         7,
         "메 모",
         false,
         {},
         {},
         newslip::kMemoWindow,
         newslip::kMemoViewOnly,
         {newslip::kMemoAddButton},
         {},
         {},
         {},
         {},
         {}},
        {"A/S opens nothing", 8, "A/S", true, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is opened as administrator and the case's user signs in afterwards, so the
        // outcome depends on the rights at the moment of the click.
        signIn(QStringLiteral("관리자"), true);
        // The case before's slip, cleared as its invoice's take-back would.
        test::executeAsInvoicePath(h.conn(), QStringLiteral("DELETE FROM PANMAE"));
        // The slip rows go after their lines. Every case can then use key 100 again.
        test::executeAsInvoicePath(h.conn(), QStringLiteral("DELETE FROM PANMAETOP"));
        slip(100, 1, c.kind, c.kindText, c.cols);
        TMain_GoGaek_Form* hub = openHub(1, 100);
        signIn(QStringLiteral("김철수"), c.admin);
        // A new recorder for each case, so the list holds only what this click said.
        MessageRecorder messages;
        seen.clear();
        hub->RzBitBtn34Click();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages.messages, QStringList{c.message});
        } else {
            EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
        }
        if (c.form.isEmpty()) {
            EXPECT_TRUE(seen.isEmpty());
        } else {
            // Stops here if no window or several opened, since seen[0] below needs one entry.
            // TearDown() then removes the customer window.
            ASSERT_EQ(seen.size(), 1);
            const Seen& s = seen[0];
            EXPECT_EQ(s.form, c.form);
            // Only the listed names are checked; other controls may be disabled as well.
            for (const QString& n : c.disabled)
                EXPECT_TRUE(s.disabled.contains(n)) << n.toStdString();
            for (const QString& n : c.hidden) EXPECT_TRUE(s.hidden.contains(n)) << n.toStdString();
            for (auto it = c.texts.begin(); it != c.texts.end(); ++it)
                EXPECT_EQ(s.texts.value(it.key()), it.value()) << it.key().toStdString();
            // The default of -9 cannot be mistaken for -1, the index of an untouched control, so a
            // missing control fails too.
            for (auto it = c.items.begin(); it != c.items.end(); ++it)
                EXPECT_EQ(s.items.value(it.key(), -9), it.value()) << it.key().toStdString();
            EXPECT_EQ(s.handlers, c.handlers);
            EXPECT_EQ(s.flag, c.flag);
            // A notice means the panel is showing and its three labels, joined with bars, read as
            // given. In the other cases the panel must have stayed hidden.
            if (!c.notice.isEmpty()) {
                EXPECT_FALSE(s.hidden.contains(newslip::kNoticePanel));
                QStringList labels;
                for (const QString& l : newslip::kNoticeLabels) labels << s.texts.value(l);
                EXPECT_EQ(labels.join('|'), c.notice);
            } else {
                EXPECT_TRUE(s.hidden.contains(newslip::kNoticePanel));
            }
            // Only the official letter is checked for the widened edit, which the snapshot reports
            // as 0 if its width was not fixed.
            if (c.kind == 20000) {
                EXPECT_EQ(s.wideWidth, newslip::kQuotationWideWidth);
            }
        }
        // The flag holds only while an entry window is open; left set, it would leak into the next
        // command.
        EXPECT_TRUE(Slip_Editor_Flag.isEmpty());
        // Each case opens a window of its own, so no list or position is carried over.
        delete hub;
    }
}

// Goes through the reasons for opening nothing, one after another on the same window. The recorder
// is never cleared, so each later message is checked by its index.
TEST_F(SlipCommands, RefusalsAndGapsOpenNothing) {
    slip(100, 1, 9, QStringLiteral("견적서"));
    // Belongs to customer 3 and is needed only for the last part.
    slip(300, 3, 5, QStringLiteral("판 매"));
    TMain_GoGaek_Form* hub = openHub(1, 100);
    MessageRecorder messages;

    // A pending search: nothing at all.
    Search_Pending = 1;
    hub->RzBitBtn34Click();
    // Cleared at once, as it would silence the commands that follow too.
    Search_Pending = 0;
    EXPECT_TRUE(messages.messages.isEmpty());

    // Dated on the closing date.
    settings::setClosingDate(QDate(2024, 5, 10));
    // The closing date itself counts as closed: a slip of 2024-05-10 is refused when the closing
    // date is 2024-05-10.
    hub->RzBitBtn34Click();
    // One day earlier opens the slip again, so the next refusals cannot come from the closing
    // date.
    settings::setClosingDate(QDate(2024, 5, 9));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("[자료 마감]")));

    // A window not built yet: the message, nothing written.
    unregisterWindow(newslip::kQuotationEditor);
    // The whole table as text, to prove that a command which ends in a message changed no slip.
    const QStringList before =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    hub->RzBitBtn34Click();
    EXPECT_EQ(messages.messages.value(1), TMain_Form::kNotAvailable);
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);

    // The stock-keeping customers.
    ASSERT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 3));
    hub->RzBitBtn34Click();
    // The refusal hangs on the customer here: the same command got as far as looking for a window
    // with customer 1.
    EXPECT_EQ(messages.messages.value(2),
              QStringLiteral("[ 자료접근 권한없음 ] 본 자료는 수정할수 없는 자료입니다."));
    EXPECT_TRUE(seen.isEmpty());
    delete hub;
}

// An administrator's save stamps the slip with the administrator's name: the
// owner can no longer change it, even the same day. A viewer of an old
// purchase gets its empty corrections filled without becoming its last saver.
TEST_F(SlipCommands, StampsDecideAndViewingStampsNothing) {
    // Saves are stamped with the server's date: work on that day.
    const QDate today = h.conn()
                            .scalar(QStringLiteral("SELECT CAST('NOW' AS DATE) FROM RDB$DATABASE"))
                            .toDateTime()
                            .date();
    // The check for a save made the same day needs the working date and the server's stamp to
    // agree, whatever day the test runs.
    session().workingDate = today.toString(Qt::ISODate);
    // A purchase invoice last saved by 김철수 today, so he may still open it. This kind is refused
    // outright to others, which makes the change of right plain to see.
    slip(100, 1, 17, QStringLiteral("매입세금"),
         {{"LOGIN_NAME", "김철수"}, {"DATA_EDIT_DATE", QDateTime(today, QTime(8, 0))}});
    // Another user's purchase with both correction columns NULL, which viewing is expected to fill
    // with zero.
    slip(200, 1, 6, QStringLiteral("구 매"),
         {{"MI_VAT_OC", QVariant()}, {"MI_GONG_OC", QVariant()}});
    TMain_GoGaek_Form* hub = openHub(1, 100);
    MessageRecorder messages;
    signIn(QStringLiteral("김철수"), false);
    hub->RzBitBtn34Click();
    EXPECT_EQ(seen.size(), 1);

    signIn(QStringLiteral("관리자"), true);
    // Saves through the window's own dataset and not by plain SQL, because it is the post that
    // puts the signed-in user's name on the slip.
    db::Dataset& top = h.ds("PanTop_Query1");
    top.edit();
    top.setValue(QStringLiteral("PANMAENAME"), QStringLiteral("고친 계산서"));
    top.post();
    signIn(QStringLiteral("김철수"), false);
    hub->RzBitBtn34Click();
    EXPECT_EQ(messages.messages, QStringList{rights::kNoRights});
    // Still one: the refused click opened no second window.
    EXPECT_EQ(seen.size(), 1);

    ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 200));
    // Of the three selected columns only the first, LOGIN_NAME, is kept; the time is compared
    // below with the value slip() wrote.
    const QString stamps = h.conn()
                               .select(QStringLiteral("SELECT LOGIN_NAME, DATA_EDIT_DATE, "
                                                      "DATA_EDIT_TIME FROM PANMAETOP WHERE "
                                                      "PANMAE_TOP_COUNT = 200"))
                               .rows[0][0]
                               .toString();
    hub->RzBitBtn34Click();
    ASSERT_EQ(seen.size(), 2);
    const db::Row r = h.conn()
                          .select(QStringLiteral("SELECT MI_VAT_OC, MI_GONG_OC, LOGIN_NAME, "
                                                 "DATA_EDIT_TIME FROM PANMAETOP WHERE "
                                                 "PANMAE_TOP_COUNT = 200"))
                          .rows[0];
    EXPECT_EQ(r[0].toDouble(), 0);
    // A NULL would also convert to 0, so only this line proves that the column was really filled.
    EXPECT_FALSE(r[0].isNull());
    EXPECT_EQ(r[1].toDouble(), 0);
    EXPECT_EQ(r[2].toString(), stamps);
    EXPECT_EQ(r[3].toString(), QStringLiteral("09:00:00"));
    // The cached row agrees, so the next conflict check finds nothing.
    EXPECT_FALSE(top.isNull(QStringLiteral("MI_VAT_OC")));
    // Had the filling changed the stamps, or left the cached row behind the database, this would
    // report a conflict the user made by merely looking.
    EXPECT_EQ(hub->bt_Top_BiGoClick(), hub::SlipConflict::Unchanged);
    delete hub;
}

// The window keeps one slip open while a second connection changes it, step by step: unstamped,
// stamped, line deleted, slip deleted. Each step builds on the state the one before left.
TEST_F(SlipCommands, ConflictCheckAgainstAnotherPc) {
    slip(100, 1, 5, QStringLiteral("판 매"));
    slip(200, 1, 5, QStringLiteral("판 매"));
    TMain_GoGaek_Form* hub = openHub(1, 100);
    db::Dataset& top = h.ds("PanTop_Query1");
    db::Dataset& lines = h.ds("SaeBu_Query1");
    // Stands on a chosen line, so that the reload can be seen to return to it and its deletion can
    // be noticed.
    ASSERT_TRUE(lines.locate(QStringLiteral("PANMAE_COUNT"), 1002));
    auto other = h.t.secondConnection();
    MessageRecorder messages;

    // A change without new stamps is no conflict: nothing is reloaded.
    other->execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAENAME = '몰래' WHERE PANMAE_TOP_COUNT = 100"));
    // The check goes by the edit stamps and not by the contents, so a change that leaves them
    // alone is not seen, and the list keeps its old name below.
    EXPECT_EQ(hub->bt_Top_BiGoClick(), hub::SlipConflict::Unchanged);
    EXPECT_EQ(top.text(QStringLiteral("PANMAENAME")), QStringLiteral("거래"));

    // Another PC saved it: reloaded, on the same slip and line, and the memo
    // typed here but not yet posted survives.
    top.edit();
    // Left unposted on purpose: the reload has to carry this text over to the row it reads anew.
    top.setValue(QStringLiteral("GITANAME2"), QStringLiteral("입력중인 메모"));
    other->execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAENAME = '다른PC', DATA_EDIT_TIME = "
                       "'10:00:00' WHERE PANMAE_TOP_COUNT = 100"));
    EXPECT_EQ(hub->bt_Top_BiGoClick(), hub::SlipConflict::Reloaded);
    EXPECT_EQ(top.integer(QStringLiteral("PANMAE_TOP_COUNT")), 100);
    EXPECT_EQ(top.text(QStringLiteral("PANMAENAME")), QStringLiteral("다른PC"));
    // The row must still be in edit mode, otherwise the rescued memo would be shown but never
    // saved.
    EXPECT_TRUE(top.editing());
    EXPECT_EQ(top.text(QStringLiteral("GITANAME2")), QStringLiteral("입력중인 메모"));
    EXPECT_EQ(lines.integer(QStringLiteral("PANMAE_COUNT")), 1002);
    top.post();
    // Read from the database, as the dataset would show the memo even if the post had not written
    // it.
    EXPECT_EQ(
        h.conn()
            .scalar(QStringLiteral("SELECT GITANAME2 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 100"))
            .toString(),
        QStringLiteral("입력중인 메모"));
    EXPECT_TRUE(messages.messages.isEmpty());

    // The current line deleted elsewhere.
    other->execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT = 1002"));
    EXPECT_EQ(hub->bt_Top_BiGoClick(), hub::SlipConflict::LineGone);
    // Told by the slip and the line as the editor names them.
    EXPECT_TRUE(messages.messages.value(0).contains(QRegularExpression(
        QStringLiteral("^\\[ 자료없음 \\] 2024-05-10 .+의 No \\d+ 세부자료.*[은는] 다른 PC에서 "
                       "삭제되었습니다\\.$"))))
        << messages.messages.value(0).toStdString();

    // The slip deleted elsewhere: reported, and nothing opens.
    other->execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 100"));
    // After its lines, and through the other connection, so the list here still shows a slip that
    // no longer exists.
    other->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 100"));
    seen.clear();
    // Uses the open command this time, which has to notice the loss before it opens an editor.
    hub->RzBitBtn34Click();
    EXPECT_EQ(messages.messages.value(1), hub::kSlipGoneMessage);
    EXPECT_TRUE(seen.isEmpty());
    // The list was reloaded and has moved off the deleted slip.
    EXPECT_NE(top.integer(QStringLiteral("PANMAE_TOP_COUNT")), 100);
    delete hub;
}

// Other windows reach the check (and the window's lists) through the services
// the window registers; none outlives the window.
TEST_F(SlipCommands, ServicesOfTheWindowEndWithIt) {
    slip(100, 1, 5, QStringLiteral("판 매"));
    TMain_GoGaek_Form* hub = openHub(1, 100);
    ASSERT_TRUE(h.ds("SaeBu_Query1").locate(QStringLiteral("PANMAE_COUNT"), 1002));
    MessageRecorder messages;
    // Held by reference on purpose: the same object is looked at again after the window is gone.
    const CustomerHub& services = customerHub();
    // Checked before the call, as calling an empty std::function throws.
    ASSERT_TRUE(services.slipStillThere);
    EXPECT_TRUE(services.slipStillThere());
    h.t.secondConnection()->execute(
        QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT = 1002"));
    // The service answers with a plain bool, but also tells the user which line is gone.
    EXPECT_FALSE(services.slipStillThere());
    // Told by the slip and the line as the editor names them.
    EXPECT_TRUE(messages.messages.value(0).contains(QRegularExpression(
        QStringLiteral("^\\[ 자료없음 \\] 2024-05-10 .+의 No \\d+ 세부자료.*[은는] 다른 PC에서 "
                       "삭제되었습니다\\.$"))))
        << messages.messages.value(0).toStdString();
    EXPECT_TRUE(services.messageCustomer && services.listAllCustomers && services.reloadSlipList);
    delete hub;
    // They must be emptied with the window, or a later caller would run into a deleted object.
    EXPECT_FALSE(services.slipStillThere || services.messageCustomer ||
                 services.listAllCustomers || services.reloadSlipList);
}

// After another PC's save the list reads the newest slips and stands on the
// slip; every slip of the customer only when the slip is older than all of them.
TEST_F(SlipCommands, AConflictReadsTheNewestSlipsUnlessTheSlipIsOlder) {
    slip(100, 1, 5, QStringLiteral("판 매"));
    // 120 slips, one a day from 2024-06-01 to 2024-09-28, all newer than slip 100 of 2024-05-10.
    for (int i = 0; i < 120; ++i)
        h.addSlip(1000 + i, 1, 5, QStringLiteral("판 매"), QDate(2024, 6, 1).addDays(i));
    // Created with the same date as slip 100 and then moved to 2025-01-01, which makes it the
    // newest of all.
    slip(300, 1, 5, QStringLiteral("판 매"));
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET PANMAEDATE = '2025-01-01' WHERE PANMAE_TOP_COUNT = 300"));
    // No slip is chosen yet; each case picks its own.
    TMain_GoGaek_Form* hub = openHub(1, 0);
    db::Dataset& top = h.ds("PanTop_Query1");
    auto other = h.t.secondConnection();
    MessageRecorder messages;
    // The customer has 122 slips: the 120 and the two single ones. Slip 300 is among the newest,
    // so the shorter list of 99 is enough, while slip 100 is older than those and needs all 122.
    const struct {
        int slip;
        int rows;
    } cases[] = {{300, 99}, {100, 122}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slip);
        // Reads the list anew, because the first case leaves 99 rows behind and slip 100 would not
        // be among them.
        hub->RzBitBtn22_1_JCHEClick();
        ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), c.slip));
        // Moving to the slip by locate() is followed by reading its lines, so the check starts
        // with slip and lines that belong together.
        hub::reloadLines(h.dm());
        other->execute(QStringLiteral("UPDATE PANMAETOP SET DATA_EDIT_TIME = '11:00:00' WHERE "
                                      "PANMAE_TOP_COUNT = ?"),
                       {c.slip});
        EXPECT_EQ(hub->bt_Top_BiGoClick(), hub::SlipConflict::Reloaded);
        EXPECT_EQ(top.rowCount(), c.rows);
        EXPECT_EQ(top.integer(QStringLiteral("PANMAE_TOP_COUNT")), c.slip);
    }
    EXPECT_TRUE(messages.messages.isEmpty());
    delete hub;
}

// Deletes a slip by the button, first declined and then confirmed, then tries one covered by an
// invoice and one that vanishes while the question is open.
TEST_F(SlipCommands, DeleteFromTheWindow) {
    // 7000 here and 3000 on slip 200 make up the balance; deleting this slip must leave 3000.
    slip(100, 1, 5, QStringLiteral("판 매"), {{"MISUPAY", 7000.0}});
    slip(200, 1, 5, QStringLiteral("판 매"), {{"MISUPAY", 3000.0}});
    // The consolidated invoice. Slip 400 points to it through SAEGUM_PRINT_INT, with its own
    // SAEGUM_PRINT left NULL.
    slip(300, 1, 16, QStringLiteral("매출세금"),
         {{"SAEGUM_PRINT", "1"}, {"SAEGUM_PRINT_INT", 300}});
    slip(400, 1, 5, QStringLiteral("판 매"),
         {{"SAEGUM_PRINT", QVariant()}, {"SAEGUM_PRINT_INT", 300}});
    // The slips were written by plain SQL, so the balance is worked out before the window reads
    // the customer.
    money::recomputeCustomerBalance(h.conn(), 1);
    TMain_GoGaek_Form* hub = openHub(1, 100);
    db::Dataset& top = h.ds("PanTop_Query1");
    // Asks the database and not the window's list, which could drop a row without the slip being
    // deleted.
    auto exists = [&](int key) {
        return h.conn()
                   .scalar(
                       QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                       {key})
                   .toInt() > 0;
    };
    {
        MessageRecorder messages;
        // Answering no must leave the slip in place, with the question asked just once.
        messages.answer = false;
        hub->RzBitBtn35Click();
        EXPECT_TRUE(exists(100));
        EXPECT_EQ(messages.questionTitles, QStringList{QStringLiteral("삭제확인")});

        messages.answer = true;
        hub->RzBitBtn35Click();
        EXPECT_FALSE(exists(100));
        EXPECT_EQ(
            h.conn()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = 100"))
                .toInt(),
            0);
        // The customer row in the window must show the new balance without being reopened.
        EXPECT_DOUBLE_EQ(h.ds("Go_Query1").number(QStringLiteral("TOTALMISUPAY")), 3000);
        EXPECT_FALSE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 100));

        // Covered by the consolidated invoice: refused, naming it; no question.
        ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 400));
        hub->RzBitBtn35Click();
        EXPECT_TRUE(exists(400));
        EXPECT_TRUE(
            messages.messages.last().startsWith(QStringLiteral("[ 일괄세금계산서 발행전표 ]")));
        // Still the two questions asked for slip 100, one declined and one confirmed: the refusal
        // comes before any question.
        EXPECT_EQ(messages.questionTitles.size(), 2);
    }
    // Deleted by another PC while the question was open.
    ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 200));
    auto other = h.t.secondConnection();
    MessageRecorder messages;
    // Set after the recorder so that it answers in its place. It deletes slip 200 through the
    // other connection and then says yes, so the window's own delete finds nothing left.
    ui::setQuestionHandler([&](const QString&, const QString&, ui::Icon) {
        slips::deleteSlip(*other, 200);
        return true;
    });
    hub->RzBitBtn35Click();
    EXPECT_EQ(
        messages.messages,
        QStringList{QStringLiteral("[ 자료없음 ] 자료가 없는 상태에서는 삭제할수 없습니다..")});
    // The list has dropped the slip too, although it was not this window that deleted it.
    EXPECT_FALSE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 200));
    delete hub;
}

#include "test_slip_commands.moc"
