/*
 * Collects search conditions in a dialog and runs them as one customer search over the shared
 * dataset Go_Query1. The search button gathers the fields into a SearchCriteria, checks the free
 * texts, searches, and then refreshes totals, count and slip list through the customer hub. The
 * dialog is accepted only when at least one customer was found; after a refused text, a failed
 * search, no condition or no match it stays open with its fields intact. Three of the combo boxes
 * fetch their choices from the database each time they drop down.
 */
#include "customers/windows/gosearchform.h"

#include <QKeyEvent>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/texthelpers.h"
#include "customers/customerhub.h"
#include "customers/customersearch.h"
#include "core/ui/captions.h"
#include "customers/hub/mainhubform.h"
#include "customers/hubqueries.h"
#include "core/ui/formkit.h"
#include "core/ui/windowshell.h"
#include "ui_gosearchform.h"

namespace vimbo::customers {

namespace {
const QString kForm = QStringLiteral("Go_Search_Form");

// A masked date field: empty, or a date "YYYY-MM-DD".
QDate dateOf(const QLineEdit* edit) {
    // Text that is no full calendar date, such as an empty field or 2024-02-30, gives an invalid
    // QDate, so the criteria carry no usable date for it.
    return QDate::fromString(edit->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
}

// Page Down opens the list of a combo box.
class PageDownOpens : public QObject {
  public:
    // The combo box is the parent, so it deletes this filter with itself and combo_ cannot outlive
    // its target.
    explicit PageDownOpens(QComboBox* c) : QObject(c), combo_(c) { c->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(e)->key() == Qt::Key_PageDown) {
            combo_->showPopup();
            // Returning true consumes the key, so the combo box does not also act on Page Down
            // itself.
            return true;
        }
        return false;
    }

  private:
    QComboBox* combo_;
};
}  // namespace

TGo_Search_Form::TGo_Search_Form(QWidget* parent) : QDialog(parent), ui(new Ui::Go_Search_Form) {
    ui->setupUi(this);
    setObjectName(kForm);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // The query runs at drop-down rather than here, so opening the dialog costs no database access
    // for these lists and they show the current rows.
    connect(ui->Go_GuBun_RzComboBox1, &ui::DropDownComboBox::dropDown, this,
            [this] { fillList("Go_GuBun_RzComboBox1", "Select GOSELECT From GO_GUBUN"); });
    connect(ui->Go_JikWon_RzComboBox1, &ui::DropDownComboBox::dropDown, this,
            [this] { fillList("Go_JikWon_RzComboBox1", "Select JIKWONNAME From JIKWON"); });
    connect(ui->Go_JIYEG_RzComboBox1, &ui::DropDownComboBox::dropDown, this, [this] {
        fillList("Go_JIYEG_RzComboBox1", "Select GO_JIYEG_NAME From GO_JIYEG_GUBUN");
    });
    // The casts give the braced list one element type; the promoted combo classes would otherwise
    // not deduce to a common pointer.
    for (QComboBox* c : {static_cast<QComboBox*>(ui->Go_GuBun_RzComboBox1),
                         static_cast<QComboBox*>(ui->Go_JikWon_RzComboBox1),
                         static_cast<QComboBox*>(ui->RzComboBox2),
                         static_cast<QComboBox*>(ui->Go_JIYEG_RzComboBox1),
                         static_cast<QComboBox*>(ui->Go_Memo_Name_RzComboBox1)})
        new PageDownOpens(c);
    ui::installFieldNavigation({ui->Go_Name_RzEdit1, ui->Go_Code_Name_RzEdit1, ui->Go_Code_Name_RzEdit2,
                            ui->Go_Date_RzDateTimeEdit1, ui->Go_Date_RzDateTimeEdit2,
                            ui->Go_GuBun_RzComboBox1, ui->Go_JikWon_RzComboBox1, ui->RzComboBox2,
                            ui->Go_JIYEG_RzComboBox1, ui->RzCheckBox1, ui->RzCheckBox2,
                            ui->Go_Memo_Name_RzComboBox1});
    ui::installHoverEmphasis(ui->RzBitBtn1, true);
    ui::installHoverEmphasis(ui->RzBitBtn2, true);
    ui::installHoverEmphasis(ui->RzBitBtn3, false);
    ui::applyUserCaptions(this);
    // Labels outside the RzLabel prefix, and the heading RzLabel_Top_1, keep fixed captions.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().startsWith(QStringLiteral("RzLabel")) &&
            l->objectName() != QStringLiteral("RzLabel_Top_1"))
            ui::enableCaptionEditing(l);
}

TGo_Search_Form::~TGo_Search_Form() { delete ui; }

// Replaces the items with the first column of the query result while keeping what the user typed.
// The name must match a combo box of this form, because the lookup result is used unchecked.
void TGo_Search_Form::fillList(const char* comboName, const char* sql) {
    auto* combo = findChild<QComboBox*>(QString::fromLatin1(comboName));
    const QString keep = combo->currentText();
    // Clearing and refilling change the current text; blocked signals keep those passing states
    // from listeners until the function returns.
    QSignalBlocker block(combo);
    combo->clear();
    // Temp_Query3 is a shared scratch dataset, so it is closed and its old parameters dropped
    // before it takes the new SQL. It stays open afterwards.
    db::Dataset* temp = DM1->dataset(QStringLiteral("Temp_Query3"));
    temp->close();
    temp->clearParams();
    temp->setSelectSql(QString::fromLatin1(sql));
    temp->open();
    for (int r = 0; r < temp->rowCount(); ++r) combo->addItem(temp->valueAt(r, 0).toString());
    combo->setEditText(keep);
}

SearchCriteria TGo_Search_Form::criteria() const {
    SearchCriteria c;
    c.name = ui->Go_Name_RzEdit1->text();
    c.codeFrom = ui->Go_Code_Name_RzEdit1->text();
    c.codeTo = ui->Go_Code_Name_RzEdit2->text();
    c.dateFrom = dateOf(ui->Go_Date_RzDateTimeEdit1);
    c.dateTo = dateOf(ui->Go_Date_RzDateTimeEdit2);
    c.category = ui->Go_GuBun_RzComboBox1->currentText();
    c.salesperson = ui->Go_JikWon_RzComboBox1->currentText();
    c.priceLevel = ui->RzComboBox2->currentText();
    c.region = ui->Go_JIYEG_RzComboBox1->currentText();
    c.receivable = ui->RzCheckBox1->isChecked();
    c.payable = ui->RzCheckBox2->isChecked();
    c.memo = ui->Go_Memo_Name_RzComboBox1->currentText();
    return c;
}

void TGo_Search_Form::RzBitBtn1Click() {
    const SearchCriteria c = criteria();
    // The pairs hold references into c, which must therefore stay alive through the loop. Dates
    // and check boxes are absent because they reach the criteria as parsed values, not as free
    // text.
    const std::pair<const QString&, const char*> fields[] = {
        {c.name, "거래처명"},     {c.codeFrom, "업체코드"},    {c.codeTo, "업체코드"},
        {c.category, "업체분류"}, {c.salesperson, "영업담당"}, {c.priceLevel, "가격등급"},
        {c.region, "지역그룹"},   {c.memo, "메모사항"},
    };
    for (const auto& [text, field] : fields)
        if (!ui::acceptsText(text, QString::fromUtf8(field))) return;
    db::Dataset& go = *DM1->dataset(QStringLiteral("Go_Query1"));
    // Starts negative, the value that means no condition was given; zero means a search without a
    // match. With 3 matches both tests below are passed and 3 goes to the count hook.
    int found = -1;
    if (!ui::runGuarded([&] { found = multiCriteriaSearch(go, c); })) return;
    if (found < 0) {
        ui::showMessage(QStringLiteral("[ 조건 없음 ] 조건을 입력하십시요."),
                        QStringLiteral("조건 없음"));
        return;
    }
    const CustomerHub& hub = customerHub();
    // Runs before the test for zero, so the totals are recomputed for an empty result too. Hub
    // hooks may be unset, hence the check before each call.
    if (hub.recomputeListedTotals) hub.recomputeListedTotals();
    if (found == 0) {
        ui::showMessage(QStringLiteral("[ 자료없음] 찾고자 하는 거래처/업체가 없습니다."),
                        QStringLiteral("자료없음"));
        return;
    }
    // An unset hook counts as not being in customer mode. In customer mode the count and the slip
    // list are left alone, but the dialog still closes as accepted.
    const bool customerMode = hub.customerModeOnly && hub.customerModeOnly();
    if (!customerMode) {
        if (hub.showCustomerCount) hub.showCustomerCount(found);
        if (Main_GoGaek_Form) customers::hub::reloadSlipList(*DM1, customers::hub::oldestFirst());
    }
    accept();
}

void TGo_Search_Form::RzBitBtn2Click() {
    for (QLineEdit* e : {ui->Go_Name_RzEdit1, ui->Go_Code_Name_RzEdit1, ui->Go_Code_Name_RzEdit2,
                         ui->Go_Date_RzDateTimeEdit1, ui->Go_Date_RzDateTimeEdit2})
        e->clear();
    // Only the edit text is emptied; clear() on a combo box would remove its items as well.
    for (QComboBox* c : {static_cast<QComboBox*>(ui->Go_GuBun_RzComboBox1),
                         static_cast<QComboBox*>(ui->Go_JikWon_RzComboBox1),
                         static_cast<QComboBox*>(ui->Go_JIYEG_RzComboBox1),
                         static_cast<QComboBox*>(ui->Go_Memo_Name_RzComboBox1)})
        c->setEditText(QString());
    // This box returns to its first entry instead of an empty text, so that entry is its reset
    // state.
    ui->RzComboBox2->setCurrentIndex(0);
    ui->RzCheckBox1->setChecked(false);
    ui->RzCheckBox2->setChecked(false);
}

void TGo_Search_Form::keyPressEvent(QKeyEvent* event) {
    // Plain F12 cancels like the third button. With Shift, Ctrl or Alt it goes on to QDialog, as
    // do other keys, which keeps Esc working.
    if (event->key() == Qt::Key_F12 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::customers
