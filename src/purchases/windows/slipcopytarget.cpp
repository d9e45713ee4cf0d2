#include "purchases/windows/slipcopytarget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/ui/radiogroup.h"
#include "purchases/windows/geuninform.h"
#include "purchases/windows/maeibinform.h"
#include "sales/slipfamily.h"
#include "sales/windows/panmaeinform.h"
#include "ui_geuninform.h"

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
            break;
    }
    return nullptr;
}

}  // namespace vimbo::purchases
