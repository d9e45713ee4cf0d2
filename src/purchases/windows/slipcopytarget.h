#pragma once
// The input row of the entry editor the copy dialog writes into: what the
// dialog does to it, as a user would, for every line it copies. One adapter
// per editor; each works on the editor's single open instance.
#include <QString>
#include <QVariantMap>
#include <memory>

#include "purchases/slipcopy.h"

namespace vimbo::purchases {

class SlipCopyTarget {
  public:
    virtual ~SlipCopyTarget() = default;
    // The editor's "초기화".
    virtual void reset() = 0;
    // The row typed in the contract's order: kind, name and size, quantity,
    // price, amount, unit, material, remark, then the weight (where the
    // editor shows it) or the curtain kind.
    virtual void fillRow(const slipcopy::TypedRow& row) = 0;
    // The editor's "추가저장"; its checks and messages are its own.
    virtual void add() = 0;
    // The VAT group's item, then the editor's handler of a chosen mode.
    virtual void chooseVat(int item) = 0;
    // Quotation: the four terms lines of the source slip; an official letter
    // also chooses that title where the list offers it.
    virtual void copyTerms(const QVariantMap& terms, bool officialLetter) {
        Q_UNUSED(terms);
        Q_UNUSED(officialLetter);
    }
    // Interior: the slip's name as typed in the editor.
    virtual QString slipName() const { return {}; }
    virtual void setSlipName(const QString& name) { Q_UNUSED(name); }
    // The editor still exists.
    virtual bool alive() const = 0;
};

// The open editor of the mode; nullptr when none is open.
std::unique_ptr<SlipCopyTarget> openTarget(slipcopy::Mode mode);

}  // namespace vimbo::purchases
