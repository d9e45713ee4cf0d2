/*
 * Edits one row of a money book dataset handed in by the caller. The controls write what the user
 * enters straight into the current row through put(), while loadRow() goes the other way and sets
 * loading_ so that filling the controls is not taken for typing. Edit mode of the dataset
 * therefore tells whether there is something to save. Save_Button1Click() checks and posts the
 * row, the save-and-close and save-and-add buttons build on it, and closing passes through
 * reject() and FormCloseQuery(). The code search and the tree window fill several classification
 * columns at once and then reload the controls.
 */
#include "ledgers/windows/payinform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <iterator>

#include "core/db/dataset.h"
#include "core/db/inputrefusal.h"
#include "core/db/savewait.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/stamps.h"
#include "core/ui/captions.h"
#include "core/ui/connectguarded.h"
#include "core/ui/datebox.h"
#include "core/ui/theme.h"
#include "core/ui/windowshell.h"
#include "ledgers/accounts.h"
#include "ledgers/moneybook.h"
#include "ledgers/paytree.h"
#include "ledgers/windows/cashbookkit.h"
#include "ledgers/windows/currencyedit.h"
#include "ledgers/windows/paybankform.h"
#include "ledgers/windows/paybuluform.h"

namespace vimbo::ledgers {

using namespace cashbook;

namespace {

// Stands for an empty date, since a QDateEdit always holds some date. It is also the minimum of
// both date boxes, and Qt shows the special value text at the minimum, so the user sees a blank
// instead of 1900-01-01.
const QDate kNoDate(1900, 1, 1);

db::Connection& conn() { return *DM1->pFIBDatabase1; }

// Reads a date column whose value may be a date or a date with a time. Null gives an invalid
// QDate, which loadRow() turns into kNoDate.
QDate dateOf(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.canConvert<QDateTime>() && v.toDateTime().isValid()) return v.toDateTime().date();
    return v.toDate();
}

// Judges by the text on display: a cleared field and a plain 0 both count as no amount.
bool shows(const CurrencyEdit* e) {
    const QString t = e->text().trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

}  // namespace

TPay_IN_Form::TPay_IN_Form(db::Dataset* pay, const QDate& workingDate, QWidget* parent)
    : QDialog(parent), pay_(pay), workingDate_(workingDate) {
    setObjectName(QStringLiteral("Pay_IN_Form"));
    setProperty(ui::kCloseSavesProperty, true);
    setWindowTitle(QStringLiteral("금전관리- 입력,수정 관련"));
    buildUi();
    ui::Form_Theme_Set(this);
    ui::applyUserCaptions(this);
    // The prefix leaves out RzDBLabel2, which shows data from the row, and the hint line named
    // StatusBar.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().startsWith(QLatin1String("RzLabel"))) ui::enableCaptionEditing(l);
    // itemCaptions() reads the texts of the labels, so this has to follow applyUserCaptions() for
    // changed captions to be picked up.
    captions_ = std::make_unique<db::Dataset::Captions>(*pay_, itemCaptions());
    // The first fill is unfiltered. Later the category, subject and memo lists are narrowed each
    // time they are opened.
    ui::runGuarded([this] {
        fillAccounts();
        RzDBComboBox3->setEntries(paytree::categoryNames(conn()));
        RzDBComboBox4->setEntries(paytree::subjectNames(conn()));
        RzDBComboBox1->setEntries(paytree::memoNames(conn()));
    });
}

void TPay_IN_Form::buildUi() {
    auto* grid = new QGridLayout(this);
    auto* heading = label(this, "RzLabel10", QStringLiteral("금전관리 - 수입지출"));
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    grid->addWidget(heading, 0, 0, 1, 4);
    int row = 1;
    // Adds one row of caption and control to the four-column grid. The control spans three
    // columns, or two when an extra widget takes the fourth.
    auto line = [&](const char* name, const QString& caption, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(label(this, name, caption), row, 0);
        grid->addWidget(w, row, 1, 1, extra ? 2 : 3);
        if (extra) grid->addWidget(extra, row, 3);
        ++row;
    };
    RzDBDateTimeEdit1 = new ui::DateBox(this);
    RzDBDateTimeEdit1->setObjectName(QStringLiteral("RzDBDateTimeEdit1"));
    RzDBDateTimeEdit2 = new ui::DateBox(this);
    RzDBDateTimeEdit2->setObjectName(QStringLiteral("RzDBDateTimeEdit2"));
    for (QDateEdit* d : {RzDBDateTimeEdit1, RzDBDateTimeEdit2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setMinimumDate(kNoDate);
        d->setSpecialValueText(QStringLiteral(" "));
    }
    // The settlement date comes from its calendar only.
    RzDBDateTimeEdit2->setCalendarOnly(true);
    line("RzLabel1", QStringLiteral("입출일자"), RzDBDateTimeEdit1);
    line("RzLabel2", QStringLiteral("실결제일"), RzDBDateTimeEdit2);
    RzComboBox1 = new ListCombo(this, "RzComboBox1", true);
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("..."));
    line("RzLabel3", QStringLiteral("코드검색"), RzComboBox1, RzBitBtn1);
    RzDBComboBox2 = new ListCombo(this, "RzDBComboBox2");
    RzDBComboBox2->addItems({moneybook::kIncome, moneybook::kExpense});
    line("RzLabel4", QStringLiteral("구   분"), RzDBComboBox2);
    RzDBComboBox3 = new ListCombo(this, "RzDBComboBox3", true);
    line("RzLabel5", QStringLiteral("계정 분류"), RzDBComboBox3);
    RzDBComboBox4 = new ListCombo(this, "RzDBComboBox4", true);
    line("RzLabel6", QStringLiteral("계정과목 (코드검색)"), RzDBComboBox4);
    RzDBEdit1 = new QLineEdit(this);
    RzDBEdit1->setObjectName(QStringLiteral("RzDBEdit1"));
    line("RzLabel7", QStringLiteral("계정코드"), RzDBEdit1);
    RzDBComboBox1 = new ListCombo(this, "RzDBComboBox1", true);
    line("RzLabel8", QStringLiteral("적요내용"), RzDBComboBox1,
         label(this, "RzLabel9", QStringLiteral("(적요내용은 임의로 입력할수 있음.)")));
    RzDBEdit4 = new CurrencyEdit(this);
    RzDBEdit4->setObjectName(QStringLiteral("RzDBEdit4"));
    line("RzLabel11", QStringLiteral("수입금액"), RzDBEdit4);
    RzDBEdit5 = new CurrencyEdit(this);
    RzDBEdit5->setObjectName(QStringLiteral("RzDBEdit5"));
    line("RzLabel12", QStringLiteral("지출금액"), RzDBEdit5);
    RzDBComboBox6 = new ListCombo(this, "RzDBComboBox6");
    RzBitBtn4 = button(this, "RzBitBtn4", QStringLiteral("..."));
    line("RzLabel13", QStringLiteral("관련통장"), RzDBComboBox6, RzBitBtn4);
    RzDBLabel2 = label(this, "RzDBLabel2", QString());
    RzDBLabel2->setFrameShape(QFrame::Panel);
    RzDBLabel2->setFrameShadow(QFrame::Sunken);
    line("RzLabel14", QStringLiteral("계좌번호 및 기타내용"), RzDBLabel2);

    ck_Copy = new QCheckBox(QStringLiteral("복사 연속입력"), this);
    ck_Copy->setObjectName(QStringLiteral("ck_Copy"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("저장후 추가"));
    RzBitBtn2->setToolTip(QStringLiteral("저장후 추가 단축키 : F6"));
    RzBitBtn7 = button(this, "RzBitBtn7", QStringLiteral("저장후 닫기"));
    RzBitBtn7->setToolTip(QStringLiteral("저장후 닫기 단축키 : F5"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("닫기[F12]"));
    Save_Button1 = button(this, "Save_Button1", QStringLiteral("저장"));
    Save_Button1->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ck_Copy);
    buttons->addStretch();
    for (QPushButton* b : {RzBitBtn2, RzBitBtn7, RzBitBtn3}) buttons->addWidget(b);
    grid->addLayout(buttons, row++, 0, 1, 4);
    grid->addWidget(label(this, "StatusBar", QStringLiteral("한글자료 입력시, 꼭 엔터를 치시기바랍니다.")),
                    row, 0, 1, 4);

    ui::connectGuarded(RzBitBtn7, &QPushButton::clicked, this, &TPay_IN_Form::RzBitBtn7Click);
    ui::connectGuarded(RzBitBtn2, &QPushButton::clicked, this, &TPay_IN_Form::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &QDialog::close);
    connect(Save_Button1, &QPushButton::clicked, this, [this] {
        ui::runGuarded([this] { Save_Button1Click(); });
    });
    ui::connectGuarded(RzBitBtn1, &QPushButton::clicked, this, &TPay_IN_Form::RzBitBtn1Click);
    ui::connectGuarded(RzBitBtn4, &QPushButton::clicked, this, &TPay_IN_Form::RzBitBtn4Click);

    // Values go into the row as they are typed.
    connect(RzDBDateTimeEdit1, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // kNoDate is translated back to null here, so that clearing the box clears the column.
        if (!loading_) put("PANMAEDATE", d == kNoDate ? QVariant() : QVariant(d));
    });
    // Leaving the entry date blank brings back the working date, and setDate() stores it through
    // the handler above. The settlement date has no such fallback and may stay empty.
    connect(RzDBDateTimeEdit1, &QDateEdit::editingFinished, this, [this] {
        if (RzDBDateTimeEdit1->date() == kNoDate) RzDBDateTimeEdit1->setDate(workingDate_);
    });
    connect(RzDBDateTimeEdit2, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!loading_) put("TOP_PANMAEDATE_2", d == kNoDate ? QVariant() : QVariant(d));
    });
    // The direction decides which amount field accepts input, so storing it and switching the
    // fields belong together.
    connect(RzDBComboBox2, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (loading_) return;
        put("SUIB_JICHUL_GUBUN_S", t);
        enableAmount();
    });
    connect(RzDBComboBox3, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!loading_) put("PAY_T_NAME_S", t);
    });
    connect(RzDBComboBox4, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (loading_) return;
        put("PAY_GRUB_NAME_S", t);
        ui::runGuarded([&] {
            // The handler runs on each change of the text, so a half-typed name may match no
            // subject. The code already in the row is then left as it is.
            const std::optional<QString> code = paytree::subjectCode(conn(), t);
            if (!code) return;
            // Stored explicitly, because setText() does not emit textEdited, the signal that
            // otherwise carries the code into the row.
            put("PAY_GRUB_CODE_NAME_S", *code);
            const QSignalBlocker b(RzDBEdit1);
            RzDBEdit1->setText(*code);
        });
    });
    connect(RzDBEdit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!loading_) put("PAY_GRUB_CODE_NAME_S", t);
    });
    connect(RzDBComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!loading_) put("GITANAME1", t);
    });
    // activated comes from a choice by the user and not from setEditText() in loadRow(), so
    // showing a stored row does not replace its amount with the preset.
    connect(RzDBComboBox1, &QComboBox::activated, this, [this](int index) {
        ui::runGuarded([&] { applyPreset(RzDBComboBox1->itemText(index)); });
    });
    // One amount at a time.
    connect(RzDBEdit4, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (loading_) return;
        put("IBGUM_PAY1", v);
        if (!copying_ && RzDBEdit5->value() != 0) RzDBEdit5->setValue(0);
    });
    connect(RzDBEdit5, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (loading_) return;
        put("MAEIB_MISU_PAY", v);
        if (!copying_ && RzDBEdit4->value() != 0) RzDBEdit4->setValue(0);
    });
    connect(RzDBComboBox6, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (loading_) return;
        put("BANK_NAME_S1", t);
        ui::runGuarded([&] {
            // The row keeps the account's number beside its name, so a change of name must update
            // both columns. A name that matches no account leaves the stored number unchanged.
            for (const accounts::Account& a : accounts::list(*DM1->pFIBDatabase1))
                if (a.name == t) {
                    put("BANK_NAME_S2", a.number);
                    RzDBLabel2->setText(a.number);
                    return;
                }
        });
    });

    // Lists filled as they open.
    connect(RzComboBox1, &ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] {
            RzComboBox1->setEntries(paytree::subjectCodes(conn()));
        });
    });
    connect(RzComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        ui::runGuarded([this] { RzComboBox1Enter(); });
    });
    // The lists narrow from top to bottom: the direction selects the categories, the category the
    // subjects and the subject the memos. Any text but income, an empty one included, asks for
    // direction 2.
    connect(RzDBComboBox3, &ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] {
            const int direction = RzDBComboBox2->currentText() == moneybook::kIncome ? 1 : 2;
            RzDBComboBox3->setEntries(paytree::categoryNames(conn(), direction));
        });
    });
    connect(RzDBComboBox4, &ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] {
            RzDBComboBox4->setEntries(paytree::subjectNames(conn(), RzDBComboBox3->currentText()));
        });
    });
    connect(RzDBComboBox1, &ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] {
            RzDBComboBox1->setEntries(paytree::memoNames(conn(), RzDBComboBox4->currentText()));
        });
    });
    // Enter applies the preset only while both amounts are empty, so a typed amount survives;
    // picking a memo from the list applies it regardless. The focus then goes to the amount field
    // that the direction has enabled.
    connect(RzDBComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        ui::runGuarded([this] {
            if (!shows(RzDBEdit4) && !shows(RzDBEdit5)) applyPreset(RzDBComboBox1->currentText());
            (RzDBEdit4->isEnabled() ? RzDBEdit4 : RzDBEdit5)->setFocus();
        });
    });
    connect(RzDBComboBox6, &ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] { fillAccounts(); });
    });
    RzDBComboBox6->takeFirstWhenClosedEmpty();
    RzDBComboBox2->takeFirstWhenClosedEmpty();
    // Leaving the memo puts the caret at the end of its text.
    connect(RzDBComboBox1->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { RzDBComboBox1->lineEdit()->end(false); });
}

// Builds a table from column name to caption out of the labels on screen, so its wording follows
// captions the user has changed. A label that is not found is left out.
QHash<QString, QString> TPay_IN_Form::itemCaptions() const {
    static const char* const kItems[][2] = {
        {"RzLabel1", "PANMAEDATE"},          {"RzLabel2", "TOP_PANMAEDATE_2"},
        {"RzLabel4", "SUIB_JICHUL_GUBUN_S"}, {"RzLabel5", "PAY_T_NAME_S"},
        {"RzLabel6", "PAY_GRUB_NAME_S"},     {"RzLabel7", "PAY_GRUB_CODE_NAME_S"},
        {"RzLabel8", "GITANAME1"},           {"RzLabel11", "IBGUM_PAY1"},
        {"RzLabel12", "MAEIB_MISU_PAY"},     {"RzLabel13", "BANK_NAME_S1"},
        {"RzLabel14", "BANK_NAME_S2"}};
    static const QRegularExpression hint(QStringLiteral("\\s*\\(.*\\)$"));
    static const QRegularExpression spaced(QStringLiteral("^(\\S )+\\S$"));
    QHash<QString, QString> out;
    for (const auto& [label, column] : kItems)
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(label))) {
            // "계정과목 (코드검색)" names the item without its hint, "구   분" as 구분.
            QString caption = l->text().simplified().remove(hint);
            // The pattern wants single characters separated by single spaces, which simplified()
            // has already produced from longer gaps. "구 분" fits and is joined, while "계정 분류" does
            // not fit and keeps its space.
            if (spaced.match(caption).hasMatch()) caption.remove(QLatin1Char(' '));
            out.insert(QString::fromLatin1(column), caption);
        }
    return out;
}

void TPay_IN_Form::fillAccounts() {
    RzDBComboBox6->setEntries(accounts::names(*DM1->pFIBDatabase1));
}

// Writes one column of the current row. It does nothing on a closed dataset or when there is no
// row; a row still being inserted is accepted because editing() is true then. The first change
// calls edit(), and FormCloseQuery() later sees from that state that there is something to save.
void TPay_IN_Form::put(const char* field, const QVariant& value) {
    if (!pay_->isOpen() || (!pay_->editing() && pay_->isEmpty())) return;
    if (!pay_->editing()) pay_->edit();
    pay_->setValue(QString::fromLatin1(field), value);
}

// Shows the current row in the controls. Filling them emits many of the signals that an entry by
// the user does. loading_ makes the handlers return early; without it, merely showing a row could
// put it into edit mode.
void TPay_IN_Form::loadRow() {
    loading_ = true;
    auto text = [this](const char* f) { return pay_->text(QString::fromLatin1(f)); };
    const QDate d1 = dateOf(pay_->value(QStringLiteral("PANMAEDATE")));
    const QDate d2 = dateOf(pay_->value(QStringLiteral("TOP_PANMAEDATE_2")));
    RzDBDateTimeEdit1->setDate(d1.isValid() ? d1 : kNoDate);
    RzDBDateTimeEdit2->setDate(d2.isValid() ? d2 : kNoDate);
    // A stored direction that is not in the list gives the index -1, an empty choice, and
    // enableAmount() then opens the expense field.
    RzDBComboBox2->setCurrentIndex(RzDBComboBox2->findText(text("SUIB_JICHUL_GUBUN_S").trimmed()));
    RzDBComboBox3->setEditText(text("PAY_T_NAME_S"));
    RzDBComboBox4->setEditText(text("PAY_GRUB_NAME_S"));
    RzDBEdit1->setText(text("PAY_GRUB_CODE_NAME_S"));
    RzDBComboBox1->setEditText(text("GITANAME1"));
    RzDBEdit4->setValue(pay_->number(QStringLiteral("IBGUM_PAY1")));
    RzDBEdit5->setValue(pay_->number(QStringLiteral("MAEIB_MISU_PAY")));
    const QString bank = text("BANK_NAME_S1");
    // If the row holds "A" and the list does not, the box becomes editable and shows "A". A later
    // row with a listed or empty name turns it back into a plain list.
    int at = RzDBComboBox6->findText(bank);
    // An account renamed or deleted since: its stored name as free text.
    RzDBComboBox6->setEditable(at < 0 && !bank.isEmpty());
    if (at >= 0)
        RzDBComboBox6->setCurrentIndex(at);
    else if (!bank.isEmpty())
        RzDBComboBox6->setEditText(bank);
    else
        RzDBComboBox6->setCurrentIndex(-1);
    RzDBLabel2->setText(text("BANK_NAME_S2"));
    loading_ = false;
    // Needed here because the direction handler, which normally does this, returned early while
    // loading_ was set.
    enableAmount();
}

// Exactly one of the two fields is enabled. The test is for income, so an empty direction opens
// the expense field.
void TPay_IN_Form::enableAmount() {
    const bool income = RzDBComboBox2->currentText() == moneybook::kIncome;
    RzDBEdit4->setEnabled(income);
    RzDBEdit5->setEnabled(!income);
}

void TPay_IN_Form::directionChanged() { enableAmount(); }

bool TPay_IN_Form::amountsEmpty() const { return !shows(RzDBEdit4) && !shows(RzDBEdit5); }

// A memo without a preset leaves the amount alone. Otherwise the amount goes into the enabled
// field, whose own handler writes it to the row.
void TPay_IN_Form::applyPreset(const QString& memo) {
    const std::optional<double> amount = paytree::presetAmount(conn(), memo);
    if (!amount) return;
    (RzDBEdit4->isEnabled() ? RzDBEdit4 : RzDBEdit5)->setValue(*amount);
}

// Searches by subject code. On a hit, direction, category, subject and code go into the row
// together, and loadRow() is needed to show them because put() does not touch the controls. An
// unknown code changes nothing in the row, yet the caret moves on to the memo in both cases.
void TPay_IN_Form::RzComboBox1Enter() {
    const QString code = RzComboBox1->currentText().trimmed();
    if (!code.isEmpty()) {
        if (const std::optional<paytree::SubjectPath> path = paytree::subjectByCode(conn(), code)) {
            put("SUIB_JICHUL_GUBUN_S", path->direction);
            put("PAY_T_NAME_S", path->category);
            put("PAY_GRUB_NAME_S", path->subject);
            put("PAY_GRUB_CODE_NAME_S", path->code);
            loadRow();
        }
        RzDBComboBox1->setFocus();
    }
    enableAmount();
}

void TPay_IN_Form::RzBitBtn1Click() {
    bool picked = false;
    {
        // The block limits the life of the window: its caption has to be read while it exists,
        // whereas the chosen rows are read from DM1's datasets after it is gone.
        TPay_BuLu_Form tree(this);
        tree.exec();
        // The tree window's caption is its answer; the datasets stand on the choice.
        picked = tree.windowTitle() == TPay_BuLu_Form::kPicked;
    }
    if (!picked) return;
    db::Dataset* dir = DM1->dataset(QStringLiteral("PAY_SUIBJICHUL_Query1"));
    db::Dataset* cat = DM1->dataset(QStringLiteral("PAY_T_GRUB_Query1"));
    db::Dataset* sub = DM1->dataset(QStringLiteral("PAY_GRUB_Query1"));
    auto has = [](db::Dataset* d) { return d && d->isOpen() && !d->isEmpty(); };
    // Cleared first, because a level without a row is not written below. If the chosen category
    // has no subjects, subject and code end up null instead of keeping the values of the earlier
    // choice.
    put("PAY_T_NAME_S", QVariant());
    put("PAY_GRUB_NAME_S", QVariant());
    put("PAY_GRUB_CODE_NAME_S", QVariant());
    if (has(dir)) put("SUIB_JICHUL_GUBUN_S", dir->value(QStringLiteral("PAY_SELECT")));
    if (has(cat)) put("PAY_T_NAME_S", cat->value(QStringLiteral("PAY_T_NAME")));
    if (has(sub)) {
        put("PAY_GRUB_NAME_S", sub->value(QStringLiteral("PAY_GRUB_NAME")));
        put("PAY_GRUB_CODE_NAME_S", sub->value(QStringLiteral("PAY_GRUB_CODE_NAME")));
    }
    loadRow();
}

void TPay_IN_Form::RzBitBtn4Click() {
    // The accounts may have changed while the window was open, so the list is read again
    // afterwards.
    ui::runGuarded([this] { openAccountWindow(this); });
    fillAccounts();
}

// Checks the entry and posts it. The classification is looked up in the row, the amounts in the
// controls. It returns true only after a successful post; on false the user has already seen a
// message. Other failures leave as exceptions, which the guarded callers or FormCloseQuery() take.
bool TPay_IN_Form::Save_Button1Click() {
    if (pay_->text(QStringLiteral("PAY_T_NAME_S")).trimmed().isEmpty() ||
        pay_->text(QStringLiteral("PAY_GRUB_NAME_S")).trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("[ 계정부분선택 ] 계정부분을 정확히 선택하셔야만 자료 저장이 됩니다.."),
                        QStringLiteral("자료선택"));
        return false;
    }
    if (amountsEmpty()) {
        ui::showMessage(QStringLiteral("[ 저장불가 ] 수입금액이나 지출금액을 입력하셔야 합니다.."),
                        QStringLiteral("자료없음"));
        return false;
    }
    // Saving can be requested for a row that was not touched, and the columns below are to be
    // written in edit mode.
    if (!pay_->editing()) pay_->edit();
    const QString direction = pay_->text(QStringLiteral("SUIB_JICHUL_GUBUN_S"));
    // The direction is stored twice more, as text and as a number: 1 for income, 2 for anything
    // else. Deriving both at each save keeps them in step with SUIB_JICHUL_GUBUN_S.
    pay_->setValue(QStringLiteral("JUNPU_GUBUN_S"), direction);
    pay_->setValue(QStringLiteral("JUNPU_GUBUN"), direction == moneybook::kIncome ? 1 : 2);
    try {
        pay_->post();
    } catch (const db::ChangedSinceReadError&) {
        // The row took the other PC's values: shown before the next press.
        loadRow();
        emit storedElsewhere();
        // Passed on so that no caller goes on as if the row were saved: RzBitBtn7Click() stops
        // before close(), and RzBitBtn2Click() before append().
        throw;
    } catch (const db::RowGoneError& gone) {
        emit storedElsewhere();
        // Nothing left to save: the book drops the row and the entry closes,
        // so that no later press edits whatever row comes next.
        pay_->cancel();
        pay_->forgetCurrentRow();
        ui::showMessage(gone.userMessage(), QStringLiteral("자료없음"), ui::Icon::Warning);
        // The base class is called directly, since the window's own reject() would run the closing
        // checks for a row that no longer exists.
        QDialog::reject();
        return false;
    }
    return true;
}

// An unchanged row is closed without a save. After a successful post editing() is false and
// closing asks nothing. If the checks refused the entry it is still in edit mode, and
// FormCloseQuery() decides what happens to it.
void TPay_IN_Form::RzBitBtn7Click() {
    if (pay_->editing()) Save_Button1Click();
    close();
}

void TPay_IN_Form::RzBitBtn2Click() {
    if (RzDBComboBox1->currentText().trimmed().isEmpty() && amountsEmpty()) {
        ui::showMessage(QStringLiteral("[ 저장불가 ] 수입금액이나 지출금액을 입력하셔야 합니다.."),
                        QStringLiteral("자료없음"));
        return;
    }
    // No new row is begun unless the current one has been stored.
    if (!Save_Button1Click()) return;
    // Read before append() makes another row current; the same goes for the amounts and the copied
    // columns below. The new entry takes this date for both date columns, with or without copying.
    const QDate date = RzDBDateTimeEdit1->date();
    // The columns carried over when copying. kept holds their values in the same order, and the
    // two are matched by index, so both loops must run over this one array. The amounts travel
    // separately in income and expense.
    static const char* const kCopied[] = {"SUIB_JICHUL_GUBUN_S", "PAY_T_NAME_S", "PAY_GRUB_NAME_S",
                                          "PAY_GRUB_CODE_NAME_S", "GITANAME1", "BANK_NAME_S1",
                                          "BANK_NAME_S2"};
    std::vector<QVariant> kept;
    const bool copy = ck_Copy->isChecked();
    const double income = pay_->number(QStringLiteral("IBGUM_PAY1"));
    const double expense = pay_->number(QStringLiteral("MAEIB_MISU_PAY"));
    if (copy)
        for (const char* f : kCopied) kept.push_back(pay_->value(QString::fromLatin1(f)));
    pay_->append();
    // The stamp columns are not in the copied list, so a copied entry gets a date and time of its
    // own.
    const AuditStamp stamp = makeAuditStamp(conn(), true);
    pay_->setValue(QStringLiteral("DATA_EDIT_DATE"), stamp.date);
    pay_->setValue(QStringLiteral("DATA_EDIT_TIME"), stamp.time);
    pay_->setValue(QStringLiteral("PANMAEDATE"), date);
    pay_->setValue(QStringLiteral("TOP_PANMAEDATE_2"), date);
    if (copy) {
        for (size_t i = 0; i < std::size(kCopied); ++i)
            pay_->setValue(QString::fromLatin1(kCopied[i]), kept[i]);
        copying_ = true;
        pay_->setValue(QStringLiteral("IBGUM_PAY1"), income);
        pay_->setValue(QStringLiteral("MAEIB_MISU_PAY"), expense);
    }
    // So far the new row exists only in the dataset, unposted. If it is closed with no memo and no
    // amount, FormCloseQuery() drops it unasked; a copied entry brings its amount along, so the
    // user is asked.
    loadRow();
    copying_ = false;
    RzDBDateTimeEdit1->setFocus();
}

// Decides whether the window may close: true lets it go, false keeps it open. Outside edit mode
// there is nothing to lose, so no question is asked.
bool TPay_IN_Form::FormCloseQuery() {
    if (!pay_->editing()) return true;
    // An entry with neither memo nor amount counts as not begun. It is cancelled without a
    // question, even if a date or a classification was already set.
    if (RzDBComboBox1->currentText().trimmed().isEmpty() && amountsEmpty()) {
        pay_->cancel();
        return true;
    }
    if (!ui::askToSave()) {
        // Declining discards the typed values, so that the caller's dataset is not left in edit
        // mode.
        pay_->cancel();
        return true;
    }
    try {
        Save_Button1Click();
    } catch (const std::exception& e) {
        // Whatever refused it, nothing was written: the entry stays with
        // what was typed, but over a lost connection.
        return !ui::keepsWindowAfterFailedSave(e);
    }
    return true;
}

// Closing by any way (the button, F12, Escape, the title bar) asks here.
void TPay_IN_Form::reject() {
    // A false answer keeps the window open before the question about saving comes up.
    if (!ui::typedDatesTaken(this)) return;
    if (!FormCloseQuery()) return;
    QDialog::reject();
}

// Handles the window's shortcuts. F5 and F6 call the button handlers directly and not through
// connectGuarded(), so they are wrapped in runGuarded() here. Qt passes on keys that the focused
// control did not use, so a list that works with the arrow keys keeps them, while elsewhere Up and
// Down move between the fields.
void TPay_IN_Form::keyPressEvent(QKeyEvent* event) {
    if (plainKey(event)) {
        switch (event->key()) {
            case Qt::Key_F12:
                close();
                return;
            case Qt::Key_F5:
                ui::runGuarded([this] { RzBitBtn7Click(); });
                return;
            case Qt::Key_F6:
                ui::runGuarded([this] { RzBitBtn2Click(); });
                return;
            case Qt::Key_Down:
            case Qt::Key_Up:
                focusNextPrevChild(event->key() == Qt::Key_Down);
                return;
            default:
                break;
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::ledgers
