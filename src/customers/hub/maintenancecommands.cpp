// The customer window's maintenance commands: the online-order import, the
// trade-condition search and the one-time re-tidy of collection and payment
// slips with lines; and which commands a user can reach.
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/retidy.h"

namespace vimbo::customers {

namespace {

const QString kOnlineImport = QStringLiteral("TON_Line_Excel_Load_Form");
const QString kTradedSearch = QStringLiteral("TGo_GR_SH_Form");

QString errorText(const std::exception& e) {
    if (auto* v = dynamic_cast<const vimbo::Error*>(&e)) return v->userMessage();
    return QString::fromUtf8(e.what());
}

// Shows a window of the registry modally and frees it.
void runModal(QWidget* w) {
    if (!w) return;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
}

// A control whose window is not built yet stays disabled and says so.
void requireWindow(QWidget* control, const QString& form) {
    if (!control || windowRegistered(form)) return;
    control->setEnabled(false);
    control->setToolTip(TMain_Form::kNotAvailable);
}

}  // namespace

void TMain_GoGaek_Form::installMaintenanceCommands() {
    if (auto* online = findChild<QPushButton*>(QStringLiteral("bt_Online"))) {
        connect(online, &QPushButton::clicked, this, &TMain_GoGaek_Form::bt_OnlineClick);
        requireWindow(online, kOnlineImport);
    }
    // An administrator's tool beside the online-order button.
    auto* search = new QPushButton(QStringLiteral("거래조건검색"), pn_OnLine->parentWidget());
    search->setObjectName(QStringLiteral("bt_GR_SH"));
    search->setFocusPolicy(Qt::TabFocus);
    if (auto* box = qobject_cast<QBoxLayout*>(pn_OnLine->parentWidget()->layout()))
        box->insertWidget(box->indexOf(pn_OnLine), search);
    connect(search, &QPushButton::clicked, this, &TMain_GoGaek_Form::bt_GR_SHClick);
    search->setVisible(session().administrator);
    requireWindow(search, kTradedSearch);

    // The new-slip commands wait for their windows.
    const std::pair<const char*, const QString&> slipButtons[] = {
        {"RzBitBtn38", newslip::kSaleEditor},
        {"RzBitBtn18", newslip::kPurchaseEditor},
        {"RzBitBtn29", newslip::kQuotationEditor},
        {"RzBitBtn10", newslip::kCollectionWindow},
        {"RzBitBtn28", newslip::kMemoWindow}};
    for (const auto& [name, form] : slipButtons)
        requireWindow(findChild<QPushButton*>(QString::fromLatin1(name)), form);
}

void TMain_GoGaek_Form::bt_OnlineClick() {
    try {
        QWidget* w = openWindow(kOnlineImport, this);
        if (!w) return;
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("Label_A")))
            label->setText(QStringLiteral("쇼핑몰-선택"));
        runModal(w);
    } catch (const std::exception& e) {
        ui::showMessage(errorText(e), ui::Icon::Error);
    }
}

void TMain_GoGaek_Form::bt_GR_SHClick() {
    if (Main_Form) Main_Form->bt_TimeClick();
    try {
        runModal(openWindow(kTradedSearch, this));
    } catch (const std::exception& e) {
        ui::showMessage(errorText(e), ui::Icon::Error);
    }
}

void TMain_GoGaek_Form::Button10Click() {
    std::unique_ptr<TMain_Temp_Bar_2_Form> wait;
    auto progress = [&](int value, int maximum) {
        if (!wait) {
            wait = std::make_unique<TMain_Temp_Bar_2_Form>(this);
            wait->setWindowTitle(money::kProgressCaption);
            wait->start(maximum);
        }
        wait->RzMeter1->setMaximum(std::max(1, maximum));
        wait->RzMeter1->setValue(std::min(value, maximum));
        wait->keepPainting();
    };
    try {
        const retidy::Result r = retidy::retidyCollectionSlips(*DM1->pFIBDatabase1, progress);
        wait.reset();
        if (!r.ran) return;
        RzBitBtn8Click();
        ui::showMessage(retidy::kDoneMessage);
    } catch (const std::exception& e) {
        wait.reset();
        RzBitBtn8Click();
        ui::showMessage(errorText(e), ui::Icon::Error);
    }
}

}  // namespace vimbo::customers
