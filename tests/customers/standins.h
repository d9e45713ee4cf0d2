#pragma once
// Registered stand-ins for windows other subsystems build: each carries the
// controls the customer window presets, and its exec() runs a scripted step
// instead of waiting for a user.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "core/ui/settingshandover.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/newslipcontract.h"

namespace vimbo::test {

// It shows the typed presets on its controls as the real windows do.
class StandIn : public QDialog,
                public PresetTarget<customers::newslip::EditorPreset>,
                public PresetTarget<customers::newslip::InvoiceWindowPreset>,
                public PresetTarget<customers::newslip::BatchStatementPreset>,
                public PresetTarget<customers::newslip::OnlineImportPreset>,
                public customers::newslip::CollectionTarget,
                public ui::SettingsWindow {
  public:
    using Step = std::function<void(StandIn&)>;
    StandIn(const QString& form, QWidget* parent, Step step)
        : QDialog(parent), form_(form), step_(std::move(step)) {
        setObjectName(form);
        new QVBoxLayout(this);
    }
    ~StandIn() override { ++destroyed; }

    // A control by object name, as the real window would have it.
    template <class T>
    T* add(const QString& name) {
        auto* w = new T(this);
        w->setObjectName(name);
        layout()->addWidget(w);
        return w;
    }
    template <class T>
    T* child(const QString& name) const {
        return findChild<T*>(name);
    }

    void takePreset(const customers::newslip::EditorPreset& p) override {
        customers::newslip::showEditorPreset(this, p, customers::newslip::editorControls(form_));
    }
    void takePreset(const customers::newslip::CollectionPreset& p) override {
        customers::newslip::showCollectionPreset(this, p);
    }
    // Of its own handlers a stand-in has only Button1's click.
    void takePreset(const customers::newslip::InvoiceWindowPreset& p) override {
        customers::newslip::showInvoiceWindowPreset(
            this, form_, p, [this](customers::newslip::InvoiceStep s) {
                if (s != customers::newslip::InvoiceStep::DrawCells) return;
                if (auto* b = child<QPushButton>(QStringLiteral("Button1"))) b->click();
            });
    }
    void takePreset(const customers::newslip::BatchStatementPreset& p) override {
        customers::newslip::showBatchStatementPreset(this, p);
    }
    void takePreset(const customers::newslip::OnlineImportPreset& p) override {
        if (auto* l = child<QLabel>(QStringLiteral("Label_A"))) l->setText(p.heading);
    }
    void takePreset(const ui::SettingsPreset& p) override {
        if (auto* box = child<QCheckBox>(QStringLiteral("cbPrint_Miri")))
            box->setChecked(p.directStatementPrint);
    }
    ui::SettingsOutcome settingsOutcome() const override {
        auto* box = child<QCheckBox>(QStringLiteral("cbPrint_Miri"));
        auto* group = child<QWidget>(QStringLiteral("RadioGroup12"));
        return {box && box->isChecked(), group ? group->property("itemIndex").toInt() : -1};
    }
    customers::newslip::CollectionAccount startAccount() const override {
        auto* combo = child<QComboBox>(customers::newslip::kAccountCombo);
        auto* number = child<QLabel>(customers::newslip::kAccountNumber);
        return {combo ? combo->currentText() : QString(), number ? number->text() : QString()};
    }

    int exec() override {
        ++runs;
        if (step_) step_(*this);
        return result();
    }

    QString form_;
    Step step_;
    int runs = 0;
    inline static int destroyed = 0;
};

// Registers form with an opener that builds a stand-in (of class W, a StandIn
// that takes further presets); build adds the controls.
template <class W = StandIn>
void standIn(const QString& form, std::function<void(StandIn&)> build, StandIn::Step step,
             QList<StandIn*>* opened = nullptr) {
    registerWindow(form, [form, build, step, opened](QWidget* parent, const QVariantMap&) {
        auto* w = new W(form, parent, step);
        if (build) build(*w);
        if (opened) opened->append(w);
        return static_cast<QWidget*>(w);
    });
}

// The controls of the sale, purchase and quotation editors.
inline void editorControls(StandIn& w) {
    auto* vat = w.add<QWidget>(QStringLiteral("RzComboBox1"));
    vat->setProperty("itemIndex", -1);
    w.add<QLabel>(QStringLiteral("JG_RzLabel_1"));
    w.add<QWidget>(QStringLiteral("RzDBDateTimeEdit1"));
}

// The controls of the collection window, its default account filled in.
inline void collectionControls(StandIn& w) {
    auto* combo = w.add<QComboBox>(QStringLiteral("RzDBComboBox1"));
    combo->addItems({QStringLiteral("국민은행"), QStringLiteral("농협")});
    w.add<QLabel>(QStringLiteral("lb_bank2"))->setText(QStringLiteral("123-456-789"));
    for (const char* b : {"RzBitBtn8", "RzBitBtn6", "RzBitBtn9", "RzBitBtn10", "RzBitBtn11",
                          "RzBitBtn12", "RzBitBtn13", "RzBitBtn14"})
        w.add<QPushButton>(QString::fromLatin1(b));
}

}  // namespace vimbo::test
