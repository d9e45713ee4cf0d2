/*
 * Takes a period and a mode from the user, has the customer's slips summed and pushes the result
 * into the invoice form behind target_. The constructor builds the widgets and presets the period;
 * suiButton7Click then collects the request from the widgets, the target and the current customer
 * row of Go_Query1. After consolidate returns, Temp_Query2 is opened on the same request and the
 * target receives amounts, title and panel state. Go_Query1 must therefore be open on a customer
 * before the apply button is used.
 */
#include "taxinvoice/windows/saegumgibgaeform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/datebox.h"
#include "core/ui/windowshell.h"
#include "taxinvoice/windows/consolidationtarget.h"
#include "taxinvoice/windows/formkeys.h"

namespace vimbo::taxinvoice {

namespace {

const QString kElectronicFlag = QStringLiteral("전자세금계산서");

// The session keeps the date as yyyy-MM-dd text. Text that does not parse, an empty one included,
// falls back to today's date, so callers get a valid date in either case.
QDate workingDate() {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(const QString& text, QWidget* parent, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter would click one of them. Switching that
    // off keeps Enter from starting a consolidation by accident.
    b->setAutoDefault(false);
    return b;
}

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = new ui::DateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

}  // namespace

TSaeGum_GibGae_Form::TSaeGum_GibGae_Form(QWidget* parent, ConsolidationTarget* target)
    : QDialog(parent), target_(target) {
    setObjectName(QStringLiteral("SaeGum_GibGae_Form"));
    setWindowTitle(QStringLiteral("세금계산서 일괄집계"));
    auto* top = new QVBoxLayout(this);
    lb_Heading = label(QStringLiteral("세금계산서 일괄집계 기간설정"), this, "lb_Heading");
    QFont big = lb_Heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    lb_Heading->setFont(big);
    L_GG_SG_GG_N = label(QStringLiteral(" (본사/지사  일괄집계)"), this, "L_GG_SG_GG_N");
    auto* head = new QHBoxLayout;
    head->addWidget(lb_Heading);
    head->addWidget(L_GG_SG_GG_N);
    head->addStretch();
    top->addLayout(head);

    auto* period = new QHBoxLayout;
    DateEdit19 = dateEdit(this, "DateEdit19");
    DateEdit29 = dateEdit(this, "DateEdit29");
    ui::setSearchDates({DateEdit19, DateEdit29});
    RzBitBtn95 = button(QStringLiteral("전월"), this, "RzBitBtn95");
    RzBitBtn96 = button(QStringLiteral("당월"), this, "RzBitBtn96");
    period->addWidget(label(QStringLiteral("기간설정"), this));
    period->addWidget(DateEdit19);
    period->addWidget(label(QStringLiteral("~"), this));
    period->addWidget(DateEdit29);
    period->addWidget(label(QStringLiteral("까지"), this));
    period->addWidget(RzBitBtn95);
    period->addWidget(RzBitBtn96);
    period->addStretch();
    top->addLayout(period);

    auto* mode = new QHBoxLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The order of these texts has to match the values of ConsolidationMode, because
    // suiButton7Click casts the selected index straight to that enum.
    ComboBox1->addItems(consolidationModeTexts());
    mode->addWidget(label(QStringLiteral("[ 집계설정 ]"), this));
    mode->addWidget(ComboBox1, 1);
    top->addLayout(mode);
    cb_CARD_1 = new QCheckBox(QStringLiteral("1번 판매금액에서 카드수금액 제외한 합계집계"), this);
    cb_CARD_1->setObjectName(QStringLiteral("cb_CARD_1"));
    cb_CARD_1->setChecked(true);
    top->addWidget(cb_CARD_1);

    for (const char* note :
         {"기간내의 전표 매출을 집계하여, 세금계산서를 일괄로 발행할수 있습니다.",
          "발행된 세금계산서 전표 자료는, 별도로 이중 세금계산서 발행이 안됍니다.",
          "(일괄세금세금계산서 삭제후, 개별 세금계산서를 발행 할수있습니다.)"})
        top->addWidget(label(QString::fromUtf8(note), this));

    auto* buttons = new QHBoxLayout;
    suiButton7 = button(QStringLiteral("세금계산서 적용"), this, "suiButton7");
    RzBitBtn6 = button(QStringLiteral("닫기[F12]"), this, "RzBitBtn6");
    buttons->addWidget(suiButton7);
    buttons->addStretch();
    buttons->addWidget(RzBitBtn6);
    top->addLayout(buttons);
    RzPanel3 = label(QString(), this, "RzPanel3");
    RzPanel3->setFrameShape(QFrame::Panel);
    top->addWidget(RzPanel3);
    // The panel's text is the state itself: suiButton7Click compares it with kElectronicFlag to
    // fill the request. Without a target, or with a paper one, it stays empty and the request
    // counts as paper.
    if (target_ && target_->electronicTarget()) RzPanel3->setText(kElectronicFlag);

    const db::Dataset* go = DM1 ? DM1->dataset(QStringLiteral("Go_Query1")) : nullptr;
    // Decided once, while the dialog is built, from the customer row current at that moment. A
    // missing data module, a closed or empty query, or any value other than 1 hides the label.
    L_GG_SG_GG_N->setVisible(go && go->isOpen() && !go->isEmpty() &&
                             go->integer(QStringLiteral("GG_SG_GG_N")) == 1);

    connect(suiButton7, &QPushButton::clicked, this, &TSaeGum_GibGae_Form::suiButton7Click);
    connect(RzBitBtn95, &QPushButton::clicked, this, &TSaeGum_GibGae_Form::RzBitBtn95Click);
    connect(RzBitBtn96, &QPushButton::clicked, this, &TSaeGum_GibGae_Form::RzBitBtn96Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::close);
    for (QPushButton* b : {suiButton7, RzBitBtn95, RzBitBtn96}) ui::installHoverEmphasis(b, true);
    ui::installHoverEmphasis(RzBitBtn6, false);
    presetPeriod();
}

// With a working date of 2024-03-15 the period becomes 2024-03-01 to 2024-03-15. The card checkbox
// is left as it stands.
void TSaeGum_GibGae_Form::presetPeriod() {
    const QDate today = workingDate();
    DateEdit19->setDate(QDate(today.year(), today.month(), 1));
    DateEdit29->setDate(today);
    ComboBox1->setCurrentIndex(0);
}

// Works from the working date and not from the dates shown, so a second click does not go back
// another month. For 2024-03-15 the start is 2024-02-01, and one month on less one day gives
// 2024-02-29. In January the start falls in December of the year before.
void TSaeGum_GibGae_Form::RzBitBtn95Click() {
    const QDate first = QDate(workingDate().year(), workingDate().month(), 1).addMonths(-1);
    DateEdit19->setDate(first);
    DateEdit29->setDate(first.addMonths(1).addDays(-1));
}

// Sets the same period as presetPeriod but keeps the mode the user has chosen.
void TSaeGum_GibGae_Form::RzBitBtn96Click() {
    const QDate today = workingDate();
    DateEdit19->setDate(QDate(today.year(), today.month(), 1));
    DateEdit29->setDate(today);
}

void TSaeGum_GibGae_Form::suiButton7Click() {
    try {
        db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
        // Checked before anything is changed, so without a target or a customer row the invoice
        // form and Temp_Query2 stay as they were.
        if (!target_ || !go || !go->isOpen() || go->isEmpty())
            throw Error(QStringLiteral("[ 거래처/업체 자료없음 ] 거래처를 먼저 선택하세요."));
        ConsolidationRequest q;
        q.customerKey = go->integer(QStringLiteral("GOGAEKCOUNT"));
        q.from = DateEdit19->date();
        q.to = DateEdit29->date();
        // A combo box with no selection reports -1, which is raised to 0, the first mode.
        q.mode = ConsolidationMode(std::max(0, ComboBox1->currentIndex()));
        q.excludeCards = cb_CARD_1->isChecked();
        q.invoiceKind = settings::option(QStringLiteral("P_SAUPJA_GUBUN12"));
        q.electronic = RzPanel3->text() == kElectronicFlag;
        q.targetExempt = target_->exemptTitleShown();
        q.targetButtonShown = target_->consolidateButtonShown();
        q.workingDate = workingDate();
        // Runs before the hand-over: if it throws, neither Temp_Query2 nor the target has been
        // touched.
        const ConsolidationResult r = consolidate(*DM1->pFIBDatabase1, q);

        // The hand-over: Temp_Query2 on the selected slips, in the selection's order.
        db::Dataset* hand = DM1->dataset(QStringLiteral("Temp_Query2"));
        // Built from the same request as the sums, so both follow one period and mode. The dataset
        // is closed before its SQL changes, and the parameters are set after the SQL and before
        // opening.
        const SelectText select = consolidationSelect(q);
        hand->close();
        hand->setSelectSql(select.sql);
        for (const auto& [name, value] : select.params) hand->setParam(name, value);
        hand->open();
        target_->setConsolidationBasis(r.basis);

        // The question is asked only when the result calls for it. On "no" the three amounts go to
        // zero and the dialog stays open; the hand-over query and the basis have been set by then.
        if (r.reverseQuestion && !ui::askYesNo(kReverseQuestion, kReverseTitle)) {
            target_->setInvoiceAmounts(0, 0, 0);
            return;
        }
        // A reset empties the invoice instead of filling it: item, quantity, price and amounts are
        // cleared, the tax title returns, the panel is hidden and the boxes are enabled. The
        // invoice date moves to the period's end only if the result says so, and the dialog stays
        // open.
        if (r.reset) {
            target_->setItemAndSize(QString(), QString());
            target_->setQuantityAndPrice(0, 0);
            target_->setInvoiceAmounts(0, 0, 0);
            target_->taxTitle();
            target_->drawCells();
            target_->showConsolidationPanel(false, q.from, q.to);
            target_->enableBoxes();
            if (r.invoiceDateSet) target_->setInvoiceDate(q.to);
            ui::showMessage(r.message, r.messageTitle);
            return;
        }
        target_->setItemAndSize(r.item, QString());
        target_->setInvoiceAmounts(r.supply, r.vat, r.total);
        // A title that is neither Exempt nor Tax leaves the form's present title alone.
        if (r.title == ConsolidationResult::Title::Exempt)
            target_->exemptTitle();
        else if (r.title == ConsolidationResult::Title::Tax)
            target_->taxTitle();
        // The title switch may have moved the total: the result stands.
        target_->setInvoiceAmounts(r.supply, r.vat, r.total);
        target_->drawCells();
        target_->showConsolidationPanel(true, q.from, q.to);
        if (!r.message.isEmpty()) ui::showMessage(r.message, r.messageTitle);
        // The result decides whether the dialog closes; otherwise it stays open for another run.
        if (r.closes) close();
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

void TSaeGum_GibGae_Form::keyPressEvent(QKeyEvent* event) {
    // invoiceDialogKey sees the key first. What it does not handle goes to QDialog, which keeps
    // standard keys such as Escape working.
    if (!invoiceDialogKey(this, event)) QDialog::keyPressEvent(event);
}

}  // namespace vimbo::taxinvoice
