/*
 * Lets the user combine several product criteria and loads the matches into the shared dataset
 * Jae_Q1, which the product window lists. The constructor builds the fields and fills the two
 * combo boxes from the database. A search gathers the fields into a Criteria, has it checked,
 * opens the query and refreshes the product window's footer, and the dialog closes only when rows
 * were found. An event filter on the fields adds movement by arrow keys and Page Down.
 */
#include "products/windows/searchform.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/captions.h"
#include "core/ui/texthelpers.h"
#include "core/ui/windowshell.h"
#include "core/ui/namedwidgets.h"
#include "products/windows/productwindow.h"

namespace vimbo::products {

namespace {

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// The box is editable, so a name that is not in the list can be searched for too. NoInsert keeps
// such typed text from being added to the list on Enter.
QComboBox* combo(QWidget* parent, const char* name, int visible) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(visible);
    return c;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

using ui::hoverButton;

// Only Shift, Ctrl and Alt count as modifiers. Arrow keys on the numeric keypad carry
// KeypadModifier and still pass as plain.
bool plain(QKeyEvent* e) {
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Puts a blank entry ahead of the query's first column and selects it, so the box starts with no
// criterion chosen. The blank also gives bt_ClearClick an index 0 to return to, even if the query
// yields no rows.
void fill(QComboBox* c, const QString& sql) {
    c->clear();
    c->addItem(QString());
    for (const db::Row& r : DM1->pFIBDatabase1->select(sql).rows) c->addItem(r[0].toString());
    c->setCurrentIndex(0);
}

}  // namespace

TJaePum_Search_Form::TJaePum_Search_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TJaePum_Search_Form"));
    setWindowTitle(QStringLiteral("제품[상품] 다중조건 검색"));
    auto* top = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("제품[상품] 조건검색"), this);
    title->setObjectName(QStringLiteral("lb_Title"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 3);
    title->setFont(f);
    top->addWidget(title);

    auto* group = new QGroupBox(QStringLiteral("[ 자료 검색 조건 ]"), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* grid = new QGridLayout(group);
    cb_BuLu = combo(group, "cb_BuLu", 50);
    ed_Code1 = edit(group, "ed_Code1");
    ed_Code2 = edit(group, "ed_Code2");
    ed_Name = edit(group, "ed_Name");
    ed_GuGaek = edit(group, "ed_GuGaek");
    ed_Color = edit(group, "ed_Color");
    ed_BoGuan = edit(group, "ed_BoGuan");
    cb_MaeIb = combo(group, "cb_MaeIb", 30);
    ed_Memo = edit(group, "ed_Memo");
    // row is shared with caption by reference. caption places its label without advancing, and the
    // last field of a line does row++. So the category takes row 0, both code fields share row 1,
    // the four text fields take 2 to 5, supplier 6, memo 7 and the check boxes 8 to 10.
    int row = 0;
    auto caption = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), group);
        l->setObjectName(QString::fromLatin1(name));
        ui::enableCaptionEditing(l);
        grid->addWidget(l, row, 0);
        return l;
    };
    caption("lb_BuLu", "품목분류");
    grid->addWidget(cb_BuLu, row++, 1, 1, 3);
    caption("lb_Code", "검색코드");
    grid->addWidget(ed_Code1, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("~"), group), row, 2);
    grid->addWidget(ed_Code2, row++, 3);
    const std::pair<const char*, const char*> labels[] = {{"lb_Name", "제 품 명"},
                                                          {"lb_GuGaek", "규   격"},
                                                          {"lb_Color", "색   상"},
                                                          {"lb_BoGuan", "보관위치"}};
    // Paired with labels by index, so both arrays must keep the same order and length, as must the
    // loop bound.
    QLineEdit* edits[] = {ed_Name, ed_GuGaek, ed_Color, ed_BoGuan};
    for (int i = 0; i < 4; ++i) {
        caption(labels[i].first, labels[i].second);
        grid->addWidget(edits[i], row++, 1, 1, 3);
    }
    caption("lb_MaeIb", "주구입처");
    grid->addWidget(cb_MaeIb, row++, 1, 1, 3);
    caption("lb_Memo", "메모사항");
    grid->addWidget(ed_Memo, row++, 1, 1, 3);
    ck_JaeGo = check(group, "ck_JaeGo", QStringLiteral("재고가 있는 제품만 검색"));
    ck_BuJok = check(group, "ck_BuJok", QStringLiteral("안전재고에서 부족재고만 검색"));
    ck_Stop = check(group, "ck_Stop", QStringLiteral("거래중지 제품도 모두보기"));
    for (QCheckBox* c : {ck_JaeGo, ck_BuJok, ck_Stop}) grid->addWidget(c, row++, 1, 1, 3);
    top->addWidget(group);

    auto* buttons = new QHBoxLayout;
    bt_Search = hoverButton(this, "bt_Search", QStringLiteral("조건검색"));
    bt_Clear = hoverButton(this, "bt_Clear", QStringLiteral("조건지움"));
    RzBitBtn2 = hoverButton(this, "RzBitBtn2", QStringLiteral("닫기[F12]"));
    buttons->addStretch(1);
    buttons->addWidget(bt_Search);
    buttons->addWidget(bt_Clear);
    buttons->addWidget(RzBitBtn2);
    top->addLayout(buttons);

    // The order here is the order in which Up and Down move, from cb_BuLu at 0 to ck_Stop at 11. A
    // new field must be added at its visual position, or the arrow keys will skip it.
    fields_ = {cb_BuLu, ed_Code1, ed_Code2, ed_Name, ed_GuGaek, ed_Color, ed_BoGuan,
               cb_MaeIb, ed_Memo, ck_JaeGo, ck_BuJok, ck_Stop};
    for (QWidget* w : fields_) w->installEventFilter(this);

    connect(bt_Search, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { bt_SearchClick(); }); });
    connect(bt_Clear, &QPushButton::clicked, this, &TJaePum_Search_Form::bt_ClearClick);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Runs after the captions exist, since it works on the finished widgets of this dialog.
    ui::applyUserCaptions(this);
    ck_Stop->setChecked(true);
    ui::runGuarded([this] {
        fill(cb_BuLu, QStringLiteral("Select BULU_NAME From JAEPUM_BULU Order By BULU_NO"));
        fill(cb_MaeIb, QStringLiteral("Select MAEIBCHU_NAME From JAEPUM_MAEIB"));
    });
}

// Takes the texts as they stand, without trimming. The combo boxes are read by currentText rather
// than by index, so typed text counts as much as a chosen entry. Note that ed_Color supplies
// partNo.
search::Criteria TJaePum_Search_Form::criteria() const {
    search::Criteria c;
    c.category = cb_BuLu->currentText();
    c.codeFrom = ed_Code1->text();
    c.codeTo = ed_Code2->text();
    c.name = ed_Name->text();
    c.spec = ed_GuGaek->text();
    c.partNo = ed_Color->text();
    c.location = ed_BoGuan->text();
    c.supplier = cb_MaeIb->currentText();
    c.memo = ed_Memo->text();
    c.stockOnly = ck_JaeGo->isChecked();
    c.shortageOnly = ck_BuJok->isChecked();
    c.withStopped = ck_Stop->isChecked();
    return c;
}

// Every refusal returns before the dataset is touched, so the product window keeps its present
// list. Exceptions from the query travel to the runGuarded wrapper around the button's handler.
void TJaePum_Search_Form::bt_SearchClick() {
    const search::Criteria c = criteria();
    switch (search::check(c)) {
        case search::Refusal::NoCriteria:
            ui::showMessage(QStringLiteral("[ 조건 없음 ] 조건을 입력하십시요."),
                            QStringLiteral("조건 없음"));
            return;
        case search::Refusal::HalfCodeRange:
            ui::showMessage(QStringLiteral("[ 검색코드 자료입력 요망 ] 검색코드 자료입력를 정확기 "
                                           "두개모두 입력하시기바랍니다..."),
                            QStringLiteral("지료입력요망"));
            return;
        case search::Refusal::None:
            break;
    }
    // The first text that acceptsText refuses ends the search. All nine free texts are listed, so
    // a new text criterion has to be added here as well.
    for (const QString& text : {c.category, c.codeFrom, c.codeTo, c.name, c.spec, c.partNo,
                                c.location, c.supplier, c.memo})
        if (!ui::acceptsText(text, QStringLiteral("검색조건"))) return;
    // The result follows the sort order chosen in the product window: index 1 sorts by entry. Any
    // other index, or no product window at all, sorts by name.
    const browse::Order order =
        Main_JaePum_Form && Main_JaePum_Form->JP_Sort_ComboBox->currentIndex() == 1
            ? browse::Order::ByEntry
            : browse::Order::ByName;
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    try {
        openProductQuery(*DM1->pFIBDatabase1, *jae, search::query(c, order));
    } catch (...) {
        jae->close();
        throw;
    }
    // Comes before the empty check on purpose: a search without hits has also replaced the list,
    // and the footer totals must follow it.
    if (Main_JaePum_Form) Main_JaePum_Form->Hap_Button1Click();
    if (!jae->isEmpty()) {
        accept();
        return;
    }
    // The dialog stays open here with its criteria intact, so the user can loosen them and search
    // again.
    ui::showMessage(QStringLiteral("[ 자료없음] 찾고자 하는 제품(상품) 자료가 없습니다."),
                    QStringLiteral("자료없음"));
}

// Resets the fields only; the list loaded by the last search stays in Jae_Q1. The combo boxes need
// their edit text emptied too, because typed text need not belong to any entry.
void TJaePum_Search_Form::bt_ClearClick() {
    for (QComboBox* c : {cb_BuLu, cb_MaeIb}) {
        c->setCurrentIndex(0);
        c->setEditText(QString());
    }
    for (QLineEdit* e : {ed_Code1, ed_Code2, ed_Name, ed_GuGaek, ed_Color, ed_BoGuan, ed_Memo})
        e->clear();
    for (QCheckBox* c : {ck_JaeGo, ck_BuJok, ck_Stop}) c->setChecked(false);
}

// F12 reaches the dialog from a focused field because eventFilter does not consume it. With Shift,
// Ctrl or Alt held it is left to QDialog.
void TJaePum_Search_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && plain(event)) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Sees the keys of the widgets in fields_ before they do. Returning true swallows the key, and
// everything not handled goes on to the base class and then to the field itself.
bool TJaePum_Search_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const int at = fields_.indexOf(qobject_cast<QWidget*>(watched));
    if (at < 0 || !plain(k)) return QDialog::eventFilter(watched, event);
    auto* c = qobject_cast<QComboBox*>(watched);
    // For a plain line edit list stays null, so Page Down keeps its normal effect there.
    if (k->key() == Qt::Key_PageDown) {
        // The supplier box opens its own list; the category box and the
        // check boxes open the categories.
        QComboBox* list = c == cb_MaeIb ? cb_MaeIb : (c || qobject_cast<QCheckBox*>(watched)) ? cb_BuLu : nullptr;
        if (!list) return QDialog::eventFilter(watched, event);
        list->setFocus();
        list->showPopup();
        return true;
    }
    if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) {
        // While a drop-down list is open the arrows must move within it, so the key is let
        // through.
        if (c && c->view()->isVisible()) return false;
        // Clamped at both ends without wrapping: Down on ck_Stop gives min(12, 11) = 11 and Up on
        // cb_BuLu gives max(-1, 0) = 0, so focus stays put. Swallowing the key also keeps a closed
        // combo box from changing its selection.
        const int next = k->key() == Qt::Key_Down ? std::min(at + 1, int(fields_.size()) - 1)
                                                 : std::max(at - 1, 0);
        fields_[next]->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vimbo::products
