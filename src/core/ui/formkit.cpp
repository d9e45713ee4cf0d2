/*
 * Ties form widgets to the current row of a dataset and adds the small behaviours that forms
 * share. In FieldBinder, dataset signals lead to load, which fills the widgets, and user edits
 * lead to write, which puts the dataset into editing and sets the field. Two marks keep these
 * paths from feeding each other: loading_ silences the widgets' change signals during a load, and
 * writing_ keeps the widget being typed in from being reloaded. The remaining functions cover key
 * navigation, window sizes, grids that follow the dataset's record, and labels that elide or
 * shrink their text, mostly through event filters.
 */
#include "core/ui/formkit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <algorithm>
#include <functional>

#include "core/businessnumber.h"
#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/db/datasetmodel.h"
#include "core/displayformat.h"
#include "core/inifile.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/programfolder.h"
#include "core/storedfigures.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"

namespace vimbo::ui {

// The signal goes out before the list opens, so a directly connected slot can fill the items in
// time to be seen.
void DropDownComboBox::showPopup() {
    emit dropDown();
    QComboBox::showPopup();
}

// ---------------------------------------------------------------------------
// FieldBinder

FieldBinder::FieldBinder(db::Dataset* dataset, QObject* parent) : QObject(parent), ds_(dataset) {
    // A move to another row, a change of state or a reset can affect all fields, so each of these
    // reloads the whole form.
    connect(ds_, &db::Dataset::currentChanged, this, &ui::FieldBinder::refresh);
    connect(ds_, &db::Dataset::stateChanged, this, &ui::FieldBinder::refresh);
    connect(ds_, &db::Dataset::rowsReset, this, &ui::FieldBinder::refresh);
    // One field changed: widgets on that field are reloaded, names compared without case, and so
    // are all computed ones, since what their functions read is not known here. The widget being
    // typed in is skipped, or its text and cursor would be disturbed.
    connect(ds_, &db::Dataset::fieldChanged, this, [this](const QString& field) {
        for (const Binding& b : std::as_const(bindings_))
            if (b.widget && b.widget != writing_ &&
                (b.kind == Binding::Computed || b.field.compare(field, Qt::CaseInsensitive) == 0))
                load(b);
    });
    // Plain fields already follow fieldChanged, so a row update reloads just the computed texts.
    connect(ds_, &db::Dataset::rowUpdated, this, [this] {
        for (const Binding& b : std::as_const(bindings_))
            if (b.widget && b.kind == Binding::Computed) load(b);
    });
}

// An explicit limit wins over the column's own width; 0 means no limit, which is also the answer
// while the dataset is closed.
int FieldBinder::widthOf(const QString& field, int maxBytes) const {
    if (maxBytes > 0) return maxBytes;
    return ds_->isOpen() ? ds_->fieldWidth(field) : 0;
}

// Each keystroke is cut to the field's width and written at once. The slots keep the binding's
// index, not a reference, because later binds may make the list move its elements.
void FieldBinder::bindText(QLineEdit* edit, const QString& field, int maxBytes) {
    Binding b{edit, field, Binding::Text};
    b.maxBytes = maxBytes;
    bindings_ << b;
    const int i = int(bindings_.size()) - 1;
    connect(edit, &QLineEdit::textEdited, this, [this, edit, i](const QString& typed) {
        QString text = typed;
        const int limit = widthOf(bindings_[i].field, bindings_[i].maxBytes);
        // The limit counts bytes as codec measures them, not characters. The setText below does
        // not emit textEdited, so the cut does not call this slot again.
        if (limit > 0 && codec::byteLength(text) > limit) {
            const int pos = edit->cursorPosition();
            text = codec::cutToBytes(text, limit);
            edit->setText(text);
            // setText sends the cursor to the end, so it is put back, held within the shorter
            // text: position 8 in a text cut to 6 becomes 6.
            edit->setCursorPosition(std::min(pos, int(text.size())));
        }
        write(bindings_[i], text);
    });
    // A business number shows in its written form once typed, as it is stored.
    if (isBusinessNumberColumn(field))
        connect(edit, &QLineEdit::editingFinished, this, [this, i] {
            if (bindings_[i].widget && bindings_[i].widget != writing_) load(bindings_[i]);
        });
    load(b);
}

// Writes every usable value while it is typed, but judges the entry only when editing ends, since
// half-typed text may not be a number yet. before_ remembers the value from before the first
// keystroke for a refusal.
void FieldBinder::bindNumber(QLineEdit* edit, const QString& field, const QString& format) {
    Binding b{edit, field, Binding::Number};
    b.format = format;
    bindings_ << b;
    const int i = int(bindings_.size()) - 1;
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The range of what the column stores: a field takes what its post takes.
    const auto figure = storedFigure(ds_->table(), field);
    // A column with no stored figure of its own is held to the range of an amount.
    const Measure measure = figure ? figure->measure : Measure::Amount;
    connect(edit, &QLineEdit::textEdited, this, [this, i, measure](const QString& typed) {
        // What the field held before this edit: a refused entry puts it back.
        if (!before_.contains(i))
            before_.insert(i, ds_->isOpen() && ds_->hasField(bindings_[i].field) &&
                                      (ds_->editing() || !ds_->isEmpty())
                                  ? ds_->value(bindings_[i].field)
                                  : QVariant());
        // Clearing the field writes null, not zero.
        if (typed.trimmed().isEmpty()) {
            write(bindings_[i], QVariant());
            return;
        }
        // "nan" and "inf" read as numbers to toDouble: only finite ones within
        // the measure's range are written.
        if (const auto d = parseTypedNumber(typed); d && inRange(*d, measure))
            write(bindings_[i], *d);
    });
    // Say the field held 10 and the user types 12, then goes on to text that does not parse: 12
    // was already written, so the 10 in before_ is written back. An accepted entry stays as
    // written, and either way load shows the dataset's value in the field's format.
    connect(edit, &QLineEdit::editingFinished, this, [this, i, edit, measure] {
        const QString typed = edit->text();
        const std::optional<double> d = parseTypedNumber(typed);
        const bool notNumber = !typed.trimmed().isEmpty() && !d;
        const bool tooLarge = d && !inRange(*d, measure);
        // take also removes the entry, so the next edit remembers a fresh starting value.
        const QVariant before = before_.take(i);
        if ((notNumber || tooLarge) && before.isValid()) write(bindings_[i], before);
        load(bindings_[i]);
        // Typed text that is no number, or one too large, is named, not silently dropped.
        if ((notNumber || tooLarge) && !refusing_) {
            // The message takes the focus, which can make the field report editingFinished again;
            // the flag stops a second message on top of the first.
            refusing_ = true;
            const QString label = fieldLabel(edit, bindings_[i].field);
            ui::showMessage(notNumber ? notFiniteMessage(label) : rangeMessage(label, measure),
                            ui::Icon::Warning);
            refusing_ = false;
        }
    });
    load(b);
}

// Finds the caption to use in messages: the form layout's label for the edit, or the nearest label
// to its left in a grid, or else the field name itself.
QString FieldBinder::fieldLabel(QWidget* edit, const QString& field) {
    // The label beside the field in its grid or form, spaces taken out ("단   위").
    auto clean = [](QString t) {
        t.remove(QLatin1Char(' '));
        t.remove(QLatin1Char(':'));
        return t;
    };
    // The layout that holds the edit itself, however deep in its parent's.
    std::function<QLayout*(QLayout*)> holder = [&](QLayout* l) -> QLayout* {
        if (!l) return nullptr;
        // indexOf sees only a layout's direct items, so nested layouts are searched one by one
        // until one holds the edit.
        if (l->indexOf(edit) >= 0) return l;
        for (int k = 0; k < l->count(); ++k)
            if (QLayout* found = holder(l->itemAt(k)->layout())) return found;
        return nullptr;
    };
    QWidget* parent = edit->parentWidget();
    if (QLayout* layout = parent ? holder(parent->layout()) : nullptr) {
        if (auto* form = qobject_cast<QFormLayout*>(layout))
            if (auto* l = qobject_cast<QLabel*>(form->labelForField(edit)))
                return clean(l->text());
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            const int at = grid->indexOf(edit);
            if (at >= 0) {
                int row, col, rs, cs;
                grid->getItemPosition(at, &row, &col, &rs, &cs);
                // Walks left past empty cells, other widgets and blank labels: for an edit in
                // column 3 with a button in column 2 and a label in column 1, the label is used.
                for (int c = col - 1; c >= 0; --c)
                    if (QLayoutItem* it = grid->itemAtPosition(row, c))
                        if (auto* l = qobject_cast<QLabel*>(it->widget()))
                            if (!clean(l->text()).isEmpty()) return clean(l->text());
            }
        }
    }
    return field;
}

// textChanged also fires when load sets the text, unlike a line edit's textEdited, so the slot has
// to check loading_ or each load would write back.
void FieldBinder::bindMemo(QPlainTextEdit* edit, const QString& field) {
    Binding b{edit, field, Binding::Memo};
    bindings_ << b;
    const int i = int(bindings_.size()) - 1;
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, i] {
        if (!loading_) write(bindings_[i], edit->toPlainText());
    });
    load(b);
}

void FieldBinder::bindCombo(QComboBox* combo, const QString& field, int maxBytes) {
    Binding b{combo, field, Binding::Combo};
    b.maxBytes = maxBytes;
    bindings_ << b;
    const int i = int(bindings_.size()) - 1;
    // An editable combo is followed by its text and cut like a line edit. A fixed list is followed
    // by its index, though the text is what gets stored.
    if (combo->isEditable()) {
        connect(combo, &QComboBox::editTextChanged, this, [this, combo, i](const QString& typed) {
            if (loading_) return;
            QString text = typed;
            const int limit = widthOf(bindings_[i].field, bindings_[i].maxBytes);
            if (limit > 0 && codec::byteLength(text) > limit) {
                text = codec::cutToBytes(text, limit);
                // Setting the cut text would emit editTextChanged again; blocking the signals
                // leaves the single write below.
                QSignalBlocker block(combo);
                combo->setEditText(text);
            }
            write(bindings_[i], text);
        });
    } else {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, i](int) {
            if (!loading_) write(bindings_[i], combo->currentText());
        });
    }
    load(b);
}

void FieldBinder::bindCheck(QCheckBox* box, const QString& field, const QVariant& checkedValue,
                            const QVariant& uncheckedValue) {
    Binding b{box, field, Binding::Check};
    b.on = checkedValue;
    b.off = uncheckedValue;
    bindings_ << b;
    const int i = int(bindings_.size()) - 1;
    // clicked comes from the user's click and not from setChecked, so a load cannot trigger this
    // write.
    connect(box, &QCheckBox::clicked, this, [this, i](bool checked) {
        write(bindings_[i], checked ? bindings_[i].on : bindings_[i].off);
    });
    load(b);
}

// A date edit cannot be empty, so its minimum, 1900-01-01, stands for no date: it shows as a blank
// and is written as null.
void FieldBinder::bindDate(QDateEdit* edit, const QString& field) {
    Binding b{edit, field, Binding::Date};
    bindings_ << b;
    const int i = int(bindings_.size()) - 1;
    edit->setMinimumDate(QDate(1900, 1, 1));
    // A single space, because an empty string would turn the special text off and show the minimum
    // as a real date.
    edit->setSpecialValueText(QStringLiteral(" "));
    connect(edit, &QDateEdit::dateChanged, this, [this, edit, i](const QDate& d) {
        if (loading_) return;
        // Any other date is stored as a date and time at midnight.
        write(bindings_[i],
              d == edit->minimumDate() ? QVariant() : QVariant(QDateTime(d, QTime(0, 0))));
    });
    load(b);
}

void FieldBinder::bindChoice(const QList<QRadioButton*>& buttons, const QStringList& values,
                             const QString& field) {
    // The first button stands in as the binding's widget. With no buttons it is null, and load
    // then returns at once.
    Binding b{buttons.value(0), field, Binding::Choice};
    b.radios = buttons;
    b.values = values;
    // Read only, and seen to be: a button that looked live would take clicks
    // that change nothing.
    for (QRadioButton* r : buttons) {
        r->setEnabled(false);
        r->setFocusPolicy(Qt::NoFocus);
    }
    bindings_ << b;
    load(b);
}

// The binding has no field, so nothing is ever written from it; the function is called again
// whenever the dataset reports a change.
void FieldBinder::bindComputed(QLineEdit* edit, std::function<QString()> text) {
    Binding b{edit, QString(), Binding::Computed};
    b.computed = std::move(text);
    edit->setReadOnly(true);
    bindings_ << b;
    load(b);
}

// When write calls edit(), a stateChanged from it can arrive here before the new value is set.
// Skipping the widget being written keeps the old value from replacing what the user typed.
void FieldBinder::refresh() {
    for (const Binding& b : std::as_const(bindings_))
        if (b.widget && b.widget != writing_) load(b);
}

void FieldBinder::load(const Binding& b) {
    if (!b.widget) return;
    if (b.kind == Binding::Computed) {
        // An edit in progress counts as a row even when the dataset is otherwise empty. Without a
        // row the function is not called and the text is blank.
        const bool row = ds_->isOpen() && (ds_->editing() || !ds_->isEmpty());
        auto* e = static_cast<QLineEdit*>(b.widget.data());
        const QString t = row ? b.computed() : QString();
        // Setting equal text would still move the cursor and drop the undo history, so it is set
        // only when it differs; the cases below do the same.
        if (e->text() != t) e->setText(t);
        return;
    }
    // With a closed dataset, no row or an unknown field the widget shows as empty instead of
    // failing.
    const bool has = ds_->isOpen() && (ds_->editing() || !ds_->isEmpty()) && ds_->hasField(b.field);
    const QVariant v = has ? ds_->value(b.field) : QVariant();
    const bool null = !v.isValid() || v.isNull();
    // From here to the end, the change signals of memos, combos and dates are ignored by their
    // slots.
    loading_ = true;
    switch (b.kind) {
        case Binding::Text: {
            auto* e = static_cast<QLineEdit*>(b.widget.data());
            // A business number reads as every list prints it; the stored text
            // stays as it is until it is typed over.
            QString t = null ? QString() : v.toString();
            if (isBusinessNumberColumn(b.field)) t = BusinessNumber(t).printed();
            if (e->text() != t) e->setText(t);
            break;
        }
        case Binding::Number: {
            auto* e = static_cast<QLineEdit*>(b.widget.data());
            const QString t = null ? QString() : fmt::formatFloat(v.toDouble(), b.format);
            if (e->text() != t) e->setText(t);
            break;
        }
        case Binding::Memo: {
            auto* e = static_cast<QPlainTextEdit*>(b.widget.data());
            const QString t = null ? QString() : v.toString();
            if (e->toPlainText() != t) e->setPlainText(t);
            break;
        }
        case Binding::Combo: {
            auto* c = static_cast<QComboBox*>(b.widget.data());
            const QString t = null ? QString() : v.toString();
            if (c->isEditable()) {
                if (c->currentText() != t) c->setEditText(t);
            } else {
                // A stored text that is not in the list gives -1 and clears the selection, while
                // loading_ keeps the stored text unchanged.
                c->setCurrentIndex(c->findText(t));
            }
            break;
        }
        case Binding::Check: {
            auto* c = static_cast<QCheckBox*>(b.widget.data());
            // Compared as text, so a number 1 in the column matches a checked value of "1". Null,
            // or a value that is neither of the two, shows as unchecked.
            c->setChecked(!null && v.toString() == b.on.toString());
            break;
        }
        case Binding::Date: {
            auto* e = static_cast<QDateEdit*>(b.widget.data());
            e->setDate(null ? e->minimumDate() : v.toDate());
            break;
        }
        case Binding::Computed:
            break;  // above
        case Binding::Choice: {
            // Null or a value outside the list gives -1, which leaves all buttons unchecked.
            const int at = null ? -1 : int(b.values.indexOf(v.toString()));
            for (int k = 0; k < b.radios.size(); ++k) {
                // An exclusive button refuses to be unchecked while it is the checked one, so
                // exclusivity is lifted around the change; otherwise "none" could not be shown.
                b.radios[k]->setAutoExclusive(false);
                b.radios[k]->setChecked(k == at);
                b.radios[k]->setAutoExclusive(true);
            }
            break;
        }
    }
    loading_ = false;
}

// The one way from a widget into the dataset. It starts an edit if none is open, and a value that
// codec refuses is reported and replaced by what the dataset still holds.
void FieldBinder::write(Binding& b, const QVariant& value) {
    if (loading_ || !ds_->isOpen()) return;
    writing_ = b.widget;
    try {
        if (!ds_->editing()) {
            // With no row to write to, the typed text is taken back by loading the blank state; no
            // new row is started here.
            if (ds_->isEmpty()) {
                writing_ = nullptr;
                load(b);
                return;
            }
            ds_->edit();
        }
        ds_->setValue(b.field, value);
    } catch (const codec::EncodingError& e) {
        // Cleared before the message opens, so that a refresh arriving while it is up reaches this
        // widget too.
        writing_ = nullptr;
        ui::showError(e, ui::Icon::Warning);
        load(b);
    } catch (const codec::TooLongError& e) {
        writing_ = nullptr;
        ui::showError(e, ui::Icon::Warning);
        load(b);
    }
    writing_ = nullptr;
}

// ---------------------------------------------------------------------------
// Captions

namespace {
IniFile configIni() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); }

// Moves the focus through a fixed list of fields with Enter, and with Up and Down when arrows_ is
// set. The list's order is the order of travel, not the window's tab order.
class NavigationFilter : public QObject {
  public:
    NavigationFilter(QList<QWidget*> fields, bool arrows, QObject* parent)
        : QObject(parent), fields_(std::move(fields)), arrows_(arrows) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Keys held with Ctrl, Alt or Shift are left to the field. The keypad flag is not in this
        // mask, so the keypad's Enter works like the main one.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
            return false;
        int step = 0;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) step = 1;
        if (arrows_ && k->key() == Qt::Key_Down) step = 1;
        if (arrows_ && k->key() == Qt::Key_Up) step = -1;
        if (!step) return false;
        const int at = int(fields_.indexOf(static_cast<QWidget*>(o)));
        if (at < 0) return false;
        // Disabled and hidden fields are passed over: from the first of three with the second
        // disabled, Enter lands on the third. isVisibleTo also works before the window itself is
        // shown.
        for (int i = at + step; i >= 0 && i < fields_.size(); i += step) {
            QWidget* w = fields_[i];
            if (w && w->isEnabled() && w->isVisibleTo(w->window())) {
                w->setFocus(Qt::TabFocusReason);
                if (auto* le = qobject_cast<QLineEdit*>(w)) le->selectAll();
                return true;
            }
        }
        // A forward step with nowhere to go is swallowed, so Enter does not reach a dialog's
        // default button; Up with nowhere to go is left to the field.
        return step == 1;  // Enter on the last field does nothing else
    }

  private:
    QList<QWidget*> fields_;
    bool arrows_;
};

}  // namespace

void installFieldNavigation(const QList<QWidget*>& fields, bool arrows) {
    if (fields.isEmpty()) return;
    // One filter serves all the fields and is owned by the window. The window is looked up now, so
    // the fields should already be placed in it.
    auto* filter = new NavigationFilter(fields, arrows, fields.first()->window());
    for (QWidget* w : fields) w->installEventFilter(filter);
}

void restoreWindowSize(QWidget* window, const QString& section) {
    const IniFile ini = configIni();
    // The current size is the default, so a missing entry changes nothing.
    const int w = ini.readInteger(section, QStringLiteral("Garo_Form"), window->width());
    const int h = ini.readInteger(section, QStringLiteral("Saero_Form"), window->height());
    // Both sides must exceed 100 or neither is used: a stored 80 by 600 leaves the window as it
    // was.
    if (w > 100 && h > 100) window->resize(w, h);
}

void saveWindowSize(QWidget* window, const QString& section) {
    IniFile ini = configIni();
    ini.writeInteger(section, QStringLiteral("Garo_Form"), window->width());
    ini.writeInteger(section, QStringLiteral("Saero_Form"), window->height());
}

// ---------------------------------------------------------------------------

db::DatasetModel* bindGrid(QTableView* view, db::Dataset* ds, const QStringList& fields,
                           const QStringList& headers) {
    // Shows the dataset in the table and keeps the two positions in step: follow moves the table
    // to the dataset's record, and the slot below moves the dataset to the row picked. The view
    // owns the model.
    auto* model = new db::DatasetModel(ds, view);
    model->setColumns(fields, headers);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setWordWrap(false);
    auto follow = [view, ds] {
        if (!ds->isOpen() || ds->isEmpty() || ds->recNo() < 0) return;
        const QModelIndex cur = view->currentIndex();
        // Stops the round trip: when the table itself moved the dataset, the rows already match
        // and nothing more is done.
        if (cur.isValid() && cur.row() == ds->recNo()) return;
        // The column is kept, so only the row changes when the record moves; a table with no
        // current cell starts at column 0.
        const QModelIndex target =
            view->model()->index(ds->recNo(), cur.isValid() ? cur.column() : 0);
        view->selectionModel()->setCurrentIndex(
            target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(target);
    };
    QObject::connect(ds, &db::Dataset::currentChanged, view, follow);
    // A model reset clears the view's current row, so it is set again from the dataset.
    QObject::connect(model, &QAbstractItemModel::modelReset, view, follow);
    // Connected after setModel, because that call gives the view a new selection model.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [ds](const QModelIndex& current) {
                         if (current.isValid() && ds->isOpen() && current.row() != ds->recNo())
                             ds->moveTo(current.row());
                     });
    // The dataset may already stand on a record, so the table is brought to it without waiting for
    // a signal.
    follow();
    return model;
}

namespace {

// Runs a function on Enter in one widget. It is that widget's child and so lives exactly as long
// as needed.
class EnterRuns : public QObject {
  public:
    EnterRuns(QWidget* w, std::function<void()> f, bool plainOnly)
        : QObject(w), f_(std::move(f)), plainOnly_(plainOnly) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        // Keypad Enter carries the keypad flag, which is masked out so that it counts as plain;
        // Shift+Enter, for one, is passed on.
        if (plainOnly_ && (k->modifiers() & ~Qt::KeypadModifier)) return false;
        f_();
        // The key is consumed, so neither the widget nor a dialog's default button acts on it.
        return true;
    }

  private:
    std::function<void()> f_;
    bool plainOnly_;
};

}  // namespace

namespace {

// Takes over a label's painting only when its text is too wide, drawing it with an ellipsis and
// offering the full text as a tooltip.
class ElidingPainter : public QObject {
  public:
    explicit ElidingPainter(QLabel* label) : QObject(label), label_(label) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != label_ || event->type() != QEvent::Paint) return false;
        const QRect room = label_->contentsRect();
        const QString text = label_->text();
        const QString shown = label_->fontMetrics().elidedText(text, Qt::ElideRight, room.width());
        if (shown == text) {
            // The tooltip is cleared once the text fits again. It is set only on a change, since
            // this code runs at every paint.
            if (!label_->toolTip().isEmpty()) label_->setToolTip(QString());
            return false;  // the label draws itself
        }
        if (label_->toolTip() != text) label_->setToolTip(text);
        QPainter p(label_);
        const auto group = label_->isEnabled() ? QPalette::Active : QPalette::Disabled;
        p.setPen(label_->palette().color(group, label_->foregroundRole()));
        p.drawText(room, int(label_->alignment()), shown);
        return true;
    }

  private:
    QLabel* label_;
};

}  // namespace

void elideWhenCut(QLabel* label) { label->installEventFilter(new ElidingPainter(label)); }

void keepToColumn(QLabel* label) {
    QSizePolicy policy = label->sizePolicy();
    // With the Ignored policy a long text no longer widens its column; the label takes the width
    // it is given and elides the rest.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    label->setMinimumWidth(0);
    elideWhenCut(label);
}

namespace {

// Paints a label's text in a smaller font when it is too wide, down to 6 points. The label's own
// font is not changed, so each paint measures from the full size again.
class ShrinkingPainter : public QObject {
  public:
    explicit ShrinkingPainter(QLabel* label) : QObject(label), label_(label) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != label_ || event->type() != QEvent::Paint) return false;
        const int margin = label_->margin();
        const QRect room = label_->contentsRect().adjusted(margin, 0, -margin, 0);
        const QString text = label_->text();
        QFont font = label_->font();
        int width = QFontMetrics(font).horizontalAdvance(text);
        if (width <= room.width() || width <= 0) return false;  // the label draws itself
        // A font set in pixels reports no point size (-1), so 9 points is assumed.
        const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
        // A 12 point text 200 wide in a room of 150 starts at 12 * 150 / 200 = 9 points.
        font.setPointSizeF(std::max(6.0, size * room.width() / width));
        // Glyph widths do not shrink quite in proportion, so quarter-point steps finish the fit.
        // At 6 points the loop ends even if the text is still too wide.
        while (font.pointSizeF() > 6.0 && QFontMetrics(font).horizontalAdvance(text) > room.width())
            font.setPointSizeF(std::max(6.0, font.pointSizeF() - 0.25));
        QPainter p(label_);
        p.setFont(font);
        const auto group = label_->isEnabled() ? QPalette::Active : QPalette::Disabled;
        p.setPen(label_->palette().color(group, label_->foregroundRole()));
        p.drawText(room, int(label_->alignment()), text);
        // Returning true skips all of QLabel's painting, its frame included, so the frame is drawn
        // here.
        drawFrame(p);
        return true;
    }

  private:
    // The frame as QLabel draws it, around the smaller text.
    void drawFrame(QPainter& p) {
        QStyleOptionFrame opt;
        opt.initFrom(label_);
        opt.rect = label_->frameRect();
        opt.lineWidth = label_->lineWidth();
        opt.midLineWidth = label_->midLineWidth();
        opt.frameShape = QFrame::Shape(label_->frameShape());
        // The style reads sunken or raised from the state flags, not from the label, so the shadow
        // is translated by hand.
        if (label_->frameShadow() == QFrame::Sunken) opt.state |= QStyle::State_Sunken;
        else if (label_->frameShadow() == QFrame::Raised) opt.state |= QStyle::State_Raised;
        label_->style()->drawControl(QStyle::CE_ShapedFrame, &opt, &p, label_);
    }
    QLabel* label_;
};

}  // namespace

void shrinkToFit(QLabel* label) {
    label->setProperty("shrinksToFit", true);
    label->installEventFilter(new ShrinkingPainter(label));
}

void onEnter(QWidget* w, std::function<void()> f, bool plainOnly) {
    // The object attaches itself to w as child and event filter, so the pointer need not be kept.
    new EnterRuns(w, std::move(f), plainOnly);
}

}  // namespace vimbo::ui
