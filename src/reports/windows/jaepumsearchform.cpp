/*
 * Collects a period, a category, two product codes and two customer codes and runs the window that
 * opened the dialog with them. The constructor builds and wires the widgets and copies the
 * window's period. Enter in a code or customer field goes through eventFilter to a lookup, which
 * replaces the typed part with a stored value and moves the focus on. RzBitBtn1Click bundles the
 * fields through conditions(), checks the category and calls the window's Go_Button_2Click, whose
 * result decides whether the dialog closes. The lookups work on datasets held by DM1, so each
 * reads its result right after its own query.
 */
#include "reports/windows/jaepumsearchform.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/captions.h"
#include "core/ui/datebox.h"
#include "core/ui/listcombo.h"
#include "core/ui/theme.h"
#include "core/ui/windowshell.h"
#include "customers/windows/pickers.h"
#include "products/productpicks.h"
#include "products/windows/productpickers.h"
#include "reports/producttotals.h"
#include "reports/windows/jibgaejaepumnewform.h"

namespace vimbo::reports {

namespace {

const QString kNoData = QStringLiteral("자료없음");

// A QPushButton inside a QDialog is auto-default unless told otherwise, and Enter could then click
// it. It is switched off here because Enter belongs to the fields and their lookups.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The lookups wrap the text in two percent signs, so a full field of 140 characters makes a search
// pattern of 142.
QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(140);
    return e;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

}  // namespace

// The window must not be null and must already have its date fields and page control, since they
// are read at the end of this constructor. As Qt parent it also deletes the dialog, so window_
// stays valid as long as the dialog lives.
TMain_JibGae_JaePum_Search_Form::TMain_JibGae_JaePum_Search_Form(
    TMain_JibGae_JaePum_New_Form* window)
    : QDialog(window), window_(window) {
    setObjectName(QStringLiteral("Main_JibGae_JaePum_Search_Form"));
    setWindowTitle(QStringLiteral("제품[상품] 다중조건 검색"));
    // setWindowFlags replaces the whole set, so Qt::Dialog has to be named again to keep this a
    // separate window although it has a parent.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* top = new QVBoxLayout(this);
    auto* banner = new QHBoxLayout;
    banner->addWidget(label(this, "RzLabel_Header", QStringLiteral("제품[상품] 조건검색")));
    banner->addStretch();
    RzBitBtn6 = button(this, "RzBitBtn6", QStringLiteral("닫기[F12]"));
    banner->addWidget(RzBitBtn6);
    top->addLayout(banner);

    auto* group = new QGroupBox(QStringLiteral("[ 자료 검색 조건 ]"), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* g = new QGridLayout(group);
    RzBitBtn95 = button(group, "RzBitBtn95", QStringLiteral("전월"));
    RzBitBtn96 = button(group, "RzBitBtn96", QStringLiteral("당월"));
    auto* months = new QHBoxLayout;
    months->addWidget(RzBitBtn95);
    months->addWidget(RzBitBtn96);
    months->addStretch();
    g->addLayout(months, 0, 1, 1, 3);

    // Lays one condition on grid row r: caption in column 0, first field in 1, second field in 3,
    // with the words for "from" and "to" in 2 and 4. With a null second field, as for the
    // category, columns 2 to 4 stay empty. The extra labels take their names from the caption's,
    // so RzLabel1 gives RzLabel1_a and RzLabel1_b.
    auto row = [&](int r, const char* name, const QString& caption, QWidget* from, QWidget* to) {
        g->addWidget(label(group, name, caption), r, 0);
        g->addWidget(from, r, 1);
        if (to) {
            // The temporary QByteArray lives until the end of the whole statement, so the pointer
            // from constData() is still valid while label() copies the name.
            g->addWidget(label(group, (QByteArray(name) + "_a").constData(),
                               QStringLiteral("부터")),
                         r, 2);
            g->addWidget(to, r, 3);
            g->addWidget(label(group, (QByteArray(name) + "_b").constData(),
                               QStringLiteral("까지")),
                         r, 4);
        }
    };
    auto date = [&](const char* name) {
        auto* d = new ui::DateBox(group);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    PanMae_DateEdit1 = date("PanMae_DateEdit1");
    PanMae_DateEdit2 = date("PanMae_DateEdit2");
    ui::setSearchDates({PanMae_DateEdit1, PanMae_DateEdit2});
    row(1, "RzLabel1", QStringLiteral("거래기간"), PanMae_DateEdit1, PanMae_DateEdit2);

    JaePum_GuBun_RzComboBox1 = new ui::ListCombo(group, "JaePum_GuBun_RzComboBox1", true);
    JaePum_GuBun_RzComboBox1->setMaxVisibleItems(50);
    row(2, "RzLabel2", QStringLiteral("품목분류"), JaePum_GuBun_RzComboBox1, nullptr);

    // Puts a field and its small button into one wrapper so that the pair fills a single grid
    // cell. The field is reparented to the wrapper, and the new button comes back through the
    // reference b. NoFocus keeps the button out of the Tab order and leaves the focus in the field
    // when it is clicked.
    auto withButton = [&](QLineEdit* e, QPushButton*& b, const char* name) {
        auto* w = new QWidget(group);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(1);
        e->setParent(w);
        h->addWidget(e);
        b = button(w, name, QStringLiteral("…"));
        b->setFixedWidth(26);
        b->setFocusPolicy(Qt::NoFocus);
        h->addWidget(b);
        return w;
    };
    JaePum_Code_Name_RzEdit1 = edit(group, "JaePum_Code_Name_RzEdit1");
    JaePum_Code_Name_RzEdit2 = edit(group, "JaePum_Code_Name_RzEdit2");
    QWidget* code1 = withButton(JaePum_Code_Name_RzEdit1, CodeButton1, "JaePum_Code_Name_Button1");
    QWidget* code2 = withButton(JaePum_Code_Name_RzEdit2, CodeButton2, "JaePum_Code_Name_Button2");
    row(3, "RzLabel3", QStringLiteral("검색코드"), code1, code2);
    RzEdit1 = edit(group, "RzEdit1");
    RzEdit2 = edit(group, "RzEdit2");
    row(4, "RzLabel4", QStringLiteral("업체코드"), RzEdit1, RzEdit2);
    top->addWidget(group);

    auto* buttons = new QHBoxLayout;
    List_RzComboBox3 = new ui::ListCombo(this, "List_RzComboBox3");
    List_RzComboBox3->addItems(kindItems(false));
    List_RzComboBox3->setCurrentIndex(0);
    List_RzComboBox3->takeFirstWhenClosedEmpty();
    buttons->addWidget(List_RzComboBox3);
    buttons->addStretch();
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("조건검색"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("조건지움"));
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    top->addLayout(buttons);

    // The chain runs through the conditions from top to bottom and ends at the confirm button.
    // Enter in a date or category field uses focusNextChild, so it follows this same order.
    setTabOrder(PanMae_DateEdit1, PanMae_DateEdit2);
    setTabOrder(PanMae_DateEdit2, JaePum_GuBun_RzComboBox1);
    setTabOrder(JaePum_GuBun_RzComboBox1, JaePum_Code_Name_RzEdit1);
    setTabOrder(JaePum_Code_Name_RzEdit1, JaePum_Code_Name_RzEdit2);
    setTabOrder(JaePum_Code_Name_RzEdit2, RzEdit1);
    setTabOrder(RzEdit1, RzEdit2);
    setTabOrder(RzEdit2, RzBitBtn1);
    for (QWidget* w : std::initializer_list<QWidget*>{
             PanMae_DateEdit1, PanMae_DateEdit2, JaePum_GuBun_RzComboBox1,
             JaePum_Code_Name_RzEdit1, JaePum_Code_Name_RzEdit2, RzEdit1, RzEdit2})
        w->installEventFilter(this);
    // QComboBox has an inner line edit while it is editable and returns null otherwise, hence the
    // test.
    if (JaePum_GuBun_RzComboBox1->lineEdit())
        JaePum_GuBun_RzComboBox1->lineEdit()->installEventFilter(this);

    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBitBtn1, &QPushButton::clicked, this,
            &TMain_JibGae_JaePum_Search_Form::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this,
            &TMain_JibGae_JaePum_Search_Form::RzBitBtn2Click);
    connect(RzBitBtn95, &QPushButton::clicked, this,
            &TMain_JibGae_JaePum_Search_Form::RzBitBtn95Click);
    connect(RzBitBtn96, &QPushButton::clicked, this,
            &TMain_JibGae_JaePum_Search_Form::RzBitBtn96Click);
    connect(CodeButton1, &QPushButton::clicked, this,
            [this] { codeLookup(JaePum_Code_Name_RzEdit1); });
    connect(CodeButton2, &QPushButton::clicked, this,
            [this] { codeLookup(JaePum_Code_Name_RzEdit2); });
    // The categories are read again at each drop-down, so one added in the meantime shows up
    // without reopening the dialog.
    connect(JaePum_GuBun_RzComboBox1, &ui::ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] {
            JaePum_GuBun_RzComboBox1->setEntries(productCategories(*DM1->pFIBDatabase1));
        });
    });

    // A copy made once: changing the dates here leaves the window's own date fields as they are,
    // and the reverse.
    PanMae_DateEdit1->setDate(window->PanMae_DateEdit1->date());
    PanMae_DateEdit2->setDate(window->PanMae_DateEdit2->date());
    // Hidden or not, the list keeps the index 0 set above, so conditions() reads the first kind
    // when the user had no choice to make.
    List_RzComboBox3->setVisible(window->RzPageControl1->currentIndex() == 2);

    // The size is adjusted last, so that whatever the theme and the user's captions change is
    // counted in it.
    ui::Form_Theme_Set(this);
    ui::applyUserCaptions(this);
    adjustSize();
}

QDate TMain_JibGae_JaePum_Search_Form::workingDate() const { return window_->workingDate(); }

// A combo box without a selection has index -1, which std::max turns into the first kind. The
// category is trimmed, so one made of blanks counts as empty in RzBitBtn1Click, while codes and
// customers are passed on exactly as typed.
ProductConditions TMain_JibGae_JaePum_Search_Form::conditions() const {
    ProductConditions c;
    c.from = PanMae_DateEdit1->date();
    c.to = PanMae_DateEdit2->date();
    c.kind = std::max(0, List_RzComboBox3->currentIndex());
    c.category = JaePum_GuBun_RzComboBox1->currentText().trimmed();
    c.codeFrom = JaePum_Code_Name_RzEdit1->text();
    c.codeTo = JaePum_Code_Name_RzEdit2->text();
    c.customerFrom = RzEdit1->text();
    c.customerTo = RzEdit2->text();
    return c;
}

// Gets the keys that eventFilter and the focused widget let through. F12 closes without accepting,
// but together with a modifier key it goes on to QDialog.
void TMain_JibGae_JaePum_Search_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    // Enter never confirms by itself: the fields move on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// Sees a key press before the watched field does. Returning true ends the event here, and
// returning false lets the field handle it as usual, which is what ordinary typing needs.
bool TMain_JibGae_JaePum_Search_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_F12 && k->modifiers() == Qt::NoModifier) {
        reject();
        return true;
    }
    // Key_Return is the main key and Key_Enter the one on the keypad, which carries a modifier of
    // its own, so modifiers are not tested here as they are for F12.
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    if (watched == JaePum_Code_Name_RzEdit1 || watched == JaePum_Code_Name_RzEdit2)
        codeLookup(static_cast<QLineEdit*>(watched));
    else if (watched == RzEdit1 || watched == RzEdit2)
        customerLookup(static_cast<QLineEdit*>(watched));
    else
        focusNextChild();
    // Enter counts as handled even when a lookup found nothing or was cancelled; the focus then
    // simply stays in the field.
    return true;
}

// Both ends come from one PeriodRange based on the window's working date, not on the computer's
// clock read here, and they replace whatever range was typed.
void TMain_JibGae_JaePum_Search_Form::RzBitBtn95Click() {
    const PeriodRange r = periodButton(PeriodButton::PreviousMonth, workingDate());
    PanMae_DateEdit1->setDate(r.from);
    PanMae_DateEdit2->setDate(r.to);
}

void TMain_JibGae_JaePum_Search_Form::RzBitBtn96Click() {
    const PeriodRange r = periodButton(PeriodButton::CurrentMonth, workingDate());
    PanMae_DateEdit1->setDate(r.from);
    PanMae_DateEdit2->setDate(r.to);
}

// The period is not emptied but goes back to the current month, and the kind list keeps its
// choice.
void TMain_JibGae_JaePum_Search_Form::RzBitBtn2Click() {
    // If the index is already -1 because the user typed a text, this call changes nothing, so the
    // text needs the separate call after it.
    JaePum_GuBun_RzComboBox1->setCurrentIndex(-1);
    JaePum_GuBun_RzComboBox1->setEditText(QString());
    for (QLineEdit* e : {JaePum_Code_Name_RzEdit1, JaePum_Code_Name_RzEdit2, RzEdit1, RzEdit2})
        e->clear();
    RzBitBtn96Click();
    JaePum_GuBun_RzComboBox1->setFocus();
}

// Completes a partly typed product code. The text may stand anywhere in JAEPUMCODE: A1 becomes the
// pattern %A1%, and an empty field becomes %%, which matches every code that is not NULL. No hit
// shows a message, one hit is taken at once, and several open the list; without a choice the field
// stays as typed.
void TMain_JibGae_JaePum_Search_Form::codeLookup(QLineEdit* field) {
    ui::runGuarded([&] {
        products::ProductQuery q;
        // Products whose category or supplier fell back to a missing code are found too.
        q.where = QStringLiteral("( JAEPUMCODE like :SJuso1 )");
        q.orderBy = QStringLiteral("JAEGUBUNK1, JAEGUBUNK1_2, JAEPUMNAME, GUGAEK, JAEPUMCOUNT");
        q.params.insert(QStringLiteral("SJUSO1"),
                        QLatin1Char('%') + field->text() + QLatin1Char('%'));
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        products::openProductQuery(*DM1->pFIBDatabase1, *jae, q);
        if (jae->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 입력하신 제품코드명이 없습니다.. 다시한번 "
                                           "확인하시기 바랍니다."),
                            kNoData);
            return;
        }
        if (jae->rowCount() > 1 &&
            products::pickFromProductList(this, q) != products::PickOutcome::Chosen)
            return;
        // Read from the current row of Jae_Q1 for a single hit and for a pick alike, so this
        // relies on the list leaving the chosen row current. The focus then goes from the first
        // code to the second, and from there to the first customer field.
        field->setText(jae->text(QStringLiteral("JAEPUMCODE")));
        (field == JaePum_Code_Name_RzEdit1 ? static_cast<QWidget*>(JaePum_Code_Name_RzEdit2)
                                           : static_cast<QWidget*>(RzEdit1))
            ->setFocus();
    });
}

// Works like codeLookup, but over Go_Temp_Query2 with the select from conditionCustomerSelect. The
// field receives SAUP_GOGAEKNAME, so that is the value conditions() later hands to the run.
void TMain_JibGae_JaePum_Search_Form::customerLookup(QLineEdit* field) {
    ui::runGuarded([&] {
        db::Dataset* temp = DM1->dataset(QStringLiteral("Go_Temp_Query2"));
        temp->setSelectSql(conditionCustomerSelect());
        temp->setParam(QStringLiteral("SJuso1"), QLatin1Char('%') + field->text() + QLatin1Char('%'));
        temp->open();
        if (temp->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 입력하신 업체코드명이 없습니다.. 다시한번 "
                                           "확인하시기 바랍니다."),
                            kNoData);
            return;
        }
        if (temp->rowCount() > 1 && !customers::chooseFromTempCustomers(this)) return;
        // The next stop is a line edit or a button; the two pointer types have no common type for
        // the conditional operator, hence the casts to QWidget.
        field->setText(temp->text(QStringLiteral("SAUP_GOGAEKNAME")));
        (field == RzEdit1 ? static_cast<QWidget*>(RzEdit2) : static_cast<QWidget*>(RzBitBtn1))
            ->setFocus();
    });
}

// The window's own two product fields are emptied first, so they are cleared even when the
// category check below stops the run. The flag is set inside the guarded block and accept() is
// called after it, so work that breaks off early leaves the dialog open with its conditions.
void TMain_JibGae_JaePum_Search_Form::RzBitBtn1Click() {
    bool close = false;
    ui::runGuarded([&] {
        window_->JaePum_RzEdit1->clear();
        window_->JaePum_RzEdit2->clear();
        const ProductConditions c = conditions();
        // An empty category means no restriction and skips the query for its existence.
        if (!c.category.isEmpty() && !productCategoryExists(*DM1->pFIBDatabase1, c.category)) {
            ui::showMessage(QStringLiteral("[품목분류 자료없음] 찾고자 하는 품목분류가 없습니다."),
                            kNoData);
            return;
        }
        if (window_->Go_Button_2Click(c) > 0) {
            close = true;
            return;
        }
        ui::showMessage(QStringLiteral("[ 자료없음] 찾고자 하는 제품(상품) 자료가 없습니다."),
                        kNoData);
    });
    if (close) accept();
}

}  // namespace vimbo::reports
