#include "purchases/windows/slipcopytarget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/ui/radiogroup.h"
#include "purchases/windows/geuninform.h"
#include "purchases/windows/geuninform2.h"
#include "purchases/windows/maeibinform.h"
#include "sales/slipfamily.h"
#include "sales/windows/panmaeinform.h"
#include "ui_geuninform.h"
#include "ui_geuninform2.h"

namespace vimbo::purchases {

namespace {

using sales::setNumber;

// The sale, purchase and quotation editors share their input row's controls;
// the line kind and the weight are there where the form has them.
template <class Editor>
class EditorTarget : public SlipCopyTarget {
  public:
    explicit EditorTarget(Editor* editor) : e_(editor) {}

    bool alive() const override { return !e_.isNull(); }
    void reset() override { e_->RzBitBtn5Click(); }
    void add() override { e_->RzBitBtn1Click(); }

    void fillRow(const slipcopy::TypedRow& r) override {
        const sales::SlipEditorWidgets& w = e_->editorWidgets();
        if (w.SaeBu_GuBun_RzComboBox1 && r.kindItem >= 0)
            w.SaeBu_GuBun_RzComboBox1->setCurrentIndex(r.kindItem);
        w.RzEdit2->setText(r.name);
        w.RzEdit3->setText(r.spec);
        setNumber(w.CurrencyEdit3, r.quantity);
        setNumber(w.CurrencyEdit2, r.price);
        setNumber(w.CurrencyEdit4, r.amount);
        for (QLineEdit* e : {w.eDanWi, w.eJaJaeNO, w.eBigo}) e->clear();
        w.eDanWi->setText(r.unit);
        w.eJaJaeNO->setText(r.material);
        w.eBigo->setText(r.remark);
        if (w.JR_ne && !w.JR_ne->isHidden()) setNumber(w.JR_ne, r.weight);
    }

    void chooseVat(int item) override {
        // Setting the item runs nothing: the editor's handler writes the mode.
        e_->editorWidgets().RzComboBox1->setItemIndex(item);
        e_->RzComboBox1Click();
    }

  protected:
    QPointer<Editor> e_;
};

class QuotationTarget : public EditorTarget<TGeun_IN_Form> {
  public:
    using EditorTarget::EditorTarget;

    void copyTerms(const QVariantMap& terms, bool officialLetter) override {
        db::Dataset* top = DM1->dataset(QStringLiteral("PanTop_Query1"));
        if (!top->isOpen() || top->isEmpty()) return;
        if (!top->editing()) top->edit();
        for (auto it = terms.cbegin(); it != terms.cend(); ++it) top->setValue(it.key(), it.value());
        top->post();
        if (!officialLetter) return;
        // Without the official letter in the list the title stays; the kind
        // change still recomputes the totals.
        QComboBox* titles = e_->ui->RzComboBox2;
        if (titles->count() > sales::kOfficialLetterItem)
            titles->setCurrentIndex(sales::kOfficialLetterItem);
        e_->RzComboBox2Change();
    }
};

// The interior editor: a room and a curtain kind on each line, the amount as
// stored, and the slip's title taken from the source while it has none.
class InteriorTarget : public SlipCopyTarget {
  public:
    explicit InteriorTarget(TGeun_IN_Form_2* editor) : e_(editor) {}

    bool alive() const override { return !e_.isNull(); }
    void reset() override { e_->RzBitBtn5Click(); }
    void add() override { e_->RzBitBtn1Click(); }

    void fillRow(const slipcopy::TypedRow& r) override {
        Ui::Geun_IN_Form_2* ui = e_->ui;
        ui->RzEdit2->setText(r.name);
        ui->RzEdit3->setText(r.spec);
        setNumber(ui->CurrencyEdit3, r.quantity);
        setNumber(ui->CurrencyEdit2, r.price);
        // Set last: the amount follows quantity and price as they are typed.
        setNumber(ui->CurrencyEdit4, r.amount);
        ui->eDanWi->clear();
        ui->eJaJaeNO->setEditText(QString());
        ui->eBigo->clear();
        ui->eDanWi->setText(r.unit);
        ui->eJaJaeNO->setEditText(r.material);
        ui->eBigo->setText(r.remark);
        ui->eBigo_Name->setEditText(r.curtainKind);
    }

    void chooseVat(int item) override {
        e_->ui->RzComboBox1->setItemIndex(item);
        e_->RzComboBox1Click();
    }

    QString slipName() const override { return e_->ui->RzDBEdit5->text(); }
    void setSlipName(const QString& name) override {
        // As typed into the title: the add posts the header first.
        db::Dataset* top = DM1->dataset(QStringLiteral("PanTop_Query1"));
        if (!top->isOpen() || top->isEmpty()) return;
        if (!top->editing()) top->edit();
        top->setValue(QStringLiteral("PANMAENAME"), name);
    }

  private:
    QPointer<TGeun_IN_Form_2> e_;
};

}  // namespace

std::unique_ptr<SlipCopyTarget> openTarget(slipcopy::Mode mode) {
    using slipcopy::Mode;
    switch (mode) {
        case Mode::Sale:
            if (auto* e = sales::saleEditor())
                return std::make_unique<EditorTarget<sales::TPanMae_IN_Form>>(e);
            break;
        case Mode::Purchase:
            if (auto* e = purchaseEditor()) return std::make_unique<EditorTarget<TMaeIB_IN_Form>>(e);
            break;
        case Mode::Quotation:
            if (auto* e = quotationEditor()) return std::make_unique<QuotationTarget>(e);
            break;
        case Mode::Interior:
            if (auto* e = interiorEditor()) return std::make_unique<InteriorTarget>(e);
            break;
    }
    return nullptr;
}

}  // namespace vimbo::purchases
