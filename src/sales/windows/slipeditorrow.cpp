// The sales, purchase and quotation editors' line brought into the input row
// for a change: what the row showed and what the line held then, so that the
// change writes only what the clerk changed since, and after a refusal the
// row showing the line as stored with the clerk's other changes kept.
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/db/dataset.h"
#include "core/db/sinceread.h"
#include "core/shownnames.h"
#include "sales/windows/slipeditorbase.h"

namespace vimbo::sales {

void SlipEditorBase::rememberRowLine() {
    if (!lines_->isOpen() || lines_->isEmpty()) return;
    RowLine line;
    line.key = lines_->integer(QStringLiteral("PANMAE_COUNT"));
    line.asRead.stored = lineColumnsAsRead(
        traits_.family, [this](const QString& column) { return lines_->value(column); });
    line.asRead.shown = inputRow();
    rowLine_ = line;
}

LineAsRead SlipEditorBase::currentLineAsRead() const {
    if (rowLine_ && rowLine_->key == lines_->integer(QStringLiteral("PANMAE_COUNT")))
        return rowLine_->asRead;
    const LineColumn column = [this](const QString& c) { return lines_->value(c); };
    return {lineAsRow(traits_.family, column), lineColumnsAsRead(traits_.family, column)};
}

QWidget* SlipEditorBase::rowBox(LineItem item) const {
    const std::pair<LineItem, QWidget*> boxes[] = {{LineItem::Name, w_.RzEdit2},
                                                   {LineItem::Spec, w_.RzEdit3},
                                                   {LineItem::Unit, w_.eDanWi},
                                                   {LineItem::MaterialNo, w_.eJaJaeNO},
                                                   {LineItem::Remark, w_.eBigo},
                                                   {LineItem::RoomName, w_.eBigo_Name},
                                                   {LineItem::Quantity, w_.CurrencyEdit3},
                                                   {LineItem::Price, w_.CurrencyEdit2},
                                                   {LineItem::Amount, w_.CurrencyEdit4},
                                                   {LineItem::Weight, w_.JR_ne},
                                                   {LineItem::Kind, w_.SaeBu_GuBun_RzComboBox1}};
    for (const auto& [i, box] : boxes)
        if (i == item) return box;
    return nullptr;
}

bool SlipEditorBase::showStoredLine(const db::ChangedSinceReadError& refusal, int lineKey) {
    // What the clerk changed and the other PC did not stays as typed, but
    // for figures shown as stored with a refused one.
    const std::vector<LineItem> stored = lineItemsShownStored(traits_.family, refusal.stored());
    std::vector<std::pair<QWidget*, QString>> kept;
    for (LineItem item : changedLineItems(traits_.family, inputRow(), currentLineAsRead().shown)) {
        const bool refused = std::find(stored.begin(), stored.end(), item) != stored.end();
        QWidget* box = rowBox(item);
        if (refused || !box) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(box)) kept.emplace_back(box, edit->text());
        if (auto* combo = qobject_cast<QComboBox*>(box))
            kept.emplace_back(box, combo->currentText());
    }
    if (lines_->isOpen()) lines_->close();
    lines_->open();
    if (!lines_->locate(QStringLiteral("PANMAE_COUNT"), lineKey)) {
        rowLine_.reset();
        return false;
    }
    SB_dbgdDblClick();
    // A figure the box says it loaded shows as the column it names stores it
    // (a twin another writer set alone), and the change after it starts there.
    settingRow_ = true;
    bool figures = false;
    for (const auto& [item, value] : refusedFigures(traits_.family, refusal.stored()))
        if (auto* edit = qobject_cast<QLineEdit*>(rowBox(item)); edit && numberOf(edit) != value) {
            setNumber(edit, value, item == LineItem::Amount && wholeAmountShown());
            figures = true;
        }
    settingRow_ = false;
    if (figures) rememberRowLine();
    settingRow_ = true;
    for (const auto& [box, text] : kept) {
        if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->setText(text);
        if (auto* combo = qobject_cast<QComboBox*>(box)) combo->setCurrentText(text);
    }
    settingRow_ = false;
    return true;
}

QString SlipEditorBase::shownLine(const db::ColumnsAsRead& line) const {
    const QString slip =
        top_->isOpen() && !top_->isEmpty() ? top_->shownAs().recordName() : shownSlip({});
    return shownSlipLine(slip, [&line](const QString& column) {
        for (const auto& [c, v] : line)
            if (c.compare(column, Qt::CaseInsensitive) == 0) return v;
        return QVariant();
    });
}

}  // namespace vimbo::sales
