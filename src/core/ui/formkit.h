#pragma once
// Small window helpers: data-aware fields over a dataset, Enter / arrow
// navigation, window sizes kept in VOSK_CONFIG.INI, a combo box that announces
// its drop-down, and a grid bound to a dataset's current row.
#include <QComboBox>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>

class QCheckBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableView;
class QWidget;

namespace vimbo::db {
class Dataset;
class DatasetModel;
}  // namespace vimbo::db

namespace vimbo::ui {

// A combo box that says when its list is about to open (the DropDown handlers).
class DropDownComboBox : public QComboBox {
    Q_OBJECT
  public:
    using QComboBox::QComboBox;
    void showPopup() override;
  signals:
    void dropDown();
};

// Keeps widgets and the fields of one dataset in step, as data-aware controls:
// typing into a field puts the dataset into edit state and writes the value.
class FieldBinder : public QObject {
    Q_OBJECT
  public:
    FieldBinder(db::Dataset* dataset, QObject* parent);

    // maxBytes 0 takes the column's width; text is cut by cp949 bytes. A
    // business number (isBusinessNumberColumn) shows in its written form
    // ("123-45-67890"), also once typed and left; it is stored as typed.
    void bindText(QLineEdit* edit, const QString& field, int maxBytes = 0);
    // Numbers shown by a display format ("#,###"); typed with or without commas.
    // A number that is not finite, or beyond the range of what the column
    // stores (storedfigures.h; amounts where it names none), is refused naming
    // the field, and the value before it stays.
    void bindNumber(QLineEdit* edit, const QString& field, const QString& format);
    void bindMemo(QPlainTextEdit* edit, const QString& field);
    void bindCombo(QComboBox* combo, const QString& field, int maxBytes = 0);
    void bindCheck(QCheckBox* box, const QString& field, const QVariant& checkedValue,
                   const QVariant& uncheckedValue);
    void bindDate(QDateEdit* edit, const QString& field);
    // A read-only figure computed from the current row (its fields as the
    // dataset holds them, unposted edits included); empty without a row.
    void bindComputed(QLineEdit* edit, std::function<QString()> text);
    // Shows which of the values the field holds; read only (the buttons disabled).
    void bindChoice(const QList<QRadioButton*>& buttons, const QStringList& values,
                    const QString& field);

    void refresh();
    db::Dataset* dataset() const { return ds_; }

  private:
    struct Binding {
        enum Kind { Text, Number, Memo, Combo, Check, Date, Choice, Computed };
        Binding(QWidget* w, const QString& f, Kind k) : widget(w), field(f), kind(k) {}
        QPointer<QWidget> widget;
        QString field;
        Kind kind;
        int maxBytes = 0;
        QString format;
        QVariant on, off;
        QList<QRadioButton*> radios;
        QStringList values;
        std::function<QString()> computed;
    };
    void load(const Binding& b);
    // The Korean label shown beside a field, for messages that name it.
    static QString fieldLabel(QWidget* edit, const QString& field);
    void write(Binding& b, const QVariant& value);
    int widthOf(const QString& field, int maxBytes) const;

    db::Dataset* ds_;
    QList<Binding> bindings_;
    bool loading_ = false;
    bool refusing_ = false;  // a refusal's message box is showing
    QHash<int, QVariant> before_;  // a number field's value when its edit began
    QWidget* writing_ = nullptr;
};

// A label whose text may be longer than the room its window gives it: the
// text is drawn cut with "…" where it does not fit, the whole of it in the
// tooltip.
void elideWhenCut(QLabel* label);

// A caption over a field of an input row: whatever its text, it keeps to its
// column and never widens it, so the fields after it stay in place; what does
// not fit is cut as elideWhenCut does. A minimum width set later still holds.
void keepToColumn(QLabel* label);

// A label of a figure that must show whole (an amount to the won): where its
// box is narrower than the text, the text is drawn in a smaller size that
// fits (not below 6 points) instead of being cut. The label's property
// "shrinksToFit" says it does.
void shrinkToFit(QLabel* label);

// Enter (Return or the keypad's) in w runs f instead of reaching w; with
// plainOnly, Enter held with Shift, Ctrl or Alt still reaches w.
void onEnter(QWidget* w, std::function<void()> f, bool plainOnly = false);

// Enter moves to the next field, Up and Down to the previous or next one.
// Widgets that handle Enter themselves are left out by the caller.
void installFieldNavigation(const QList<QWidget*>& fields, bool arrows = true);

// Window size in VOSK_CONFIG.INI: [section] Garo_Form, Saero_Form.
void restoreWindowSize(QWidget* window, const QString& section);
void saveWindowSize(QWidget* window, const QString& section);

// A read-only, whole-row grid over a dataset: the view follows the dataset's
// current row and a click makes the clicked row current.
db::DatasetModel* bindGrid(QTableView* view, db::Dataset* dataset, const QStringList& fields,
                           const QStringList& headers);

}  // namespace vimbo::ui
