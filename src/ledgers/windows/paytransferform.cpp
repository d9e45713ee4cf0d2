/*
 * Takes a date, an amount and two accounts and has the money book write the move between them. The
 * accounts are read once, when the dialog is built, and kept in memory; a change in either combo
 * looks up the number there and shows it in that side's label. The labels are more than display:
 * the transfer takes the account numbers from them, so they must stay in step with the combos. The
 * dialog accepts only after the rows are stored.
 */
#include "ledgers/windows/paytransferform.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <tuple>

#include "core/dm1.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/ui/datebox.h"
#include "core/ui/theme.h"
#include "core/ui/windowshell.h"
#include "ledgers/accounts.h"
#include "ledgers/moneybook.h"
#include "ledgers/windows/cashbookkit.h"
#include "ledgers/windows/currencyedit.h"

namespace vimbo::ledgers {

using namespace cashbook;

TMain_Pay_Bank_Form::TMain_Pay_Bank_Form(const QDate& workingDate, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Main_Pay_Bank_Form"));
    setWindowTitle(QStringLiteral("통장이체 관련"));
    auto* box = new QVBoxLayout(this);
    QLabel* heading = label(this, "RzLabel10", QStringLiteral("통장이체 관리"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    box->addWidget(heading);
    for (const char* text :
         {"- 서로 다른 통장간의 금액을 이동하는 부분입니다.",
          "- 통장 이체를 적용하면, 이체할통장에는 지출금액과 이체받은통장에는 수입금액이 생김니다.",
          "- 이체적용한 자료를 수정및삭제할 경우,이체한 일자에 지출통장과 수입통장의 자료을 "
          "각각 수정및삭제하셔야 합니다.",
          "[참고] 같은 통장명으로는 이체할수 없습니다."}) {
        QLabel* l = label(this, "", QString::fromUtf8(text));
        l->setWordWrap(true);
        box->addWidget(l);
    }
    auto* g = new QGridLayout;
    box->addLayout(g);
    DateEdit1 = new ui::DateBox(workingDate, this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    NuEdit = new CurrencyEdit(this);
    NuEdit->setObjectName(QStringLiteral("NuEdit"));
    NuEdit->setDecimals(2);
    // Negative amounts can be entered too, down to -1e12; the check before storing turns away only
    // zero.
    NuEdit->setMinimum(-1e12);
    g->addWidget(label(this, "RzLabel1", QStringLiteral("이체 일자")), 0, 0);
    g->addWidget(DateEdit1, 0, 1);
    g->addWidget(label(this, "RzLabel2", QStringLiteral("이체 금액")), 1, 0);
    g->addWidget(NuEdit, 1, 1);
    // Builds one account box across both grid columns and returns its combo with its number label,
    // so that the two can be stored in the members and later wired as a pair.
    auto side = [&](const char* title, const char* comboName, const char* numberName, int row) {
        auto* group = new QGroupBox(QString::fromUtf8(title), this);
        auto* gl = new QGridLayout(group);
        auto* c = new ListCombo(group, comboName);
        QLabel* number = label(group, numberName, QString());
        gl->addWidget(label(group, "", QStringLiteral("관련통장 / 계좌번호")), 0, 0);
        gl->addWidget(c, 0, 1);
        gl->addWidget(number, 1, 1);
        g->addWidget(group, row, 0, 1, 2);
        return std::make_pair(c, number);
    };
    std::tie(RzComboBox1, RzLabel3) = side("[이체할 통장]", "RzComboBox1", "RzLabel3", 2);
    std::tie(RzComboBox2, RzLabel5) = side("[이체 받을 통장]", "RzComboBox2", "RzLabel5", 3);
    auto* buttons = new QHBoxLayout;
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("이체하기"));
    RzBitBtn7 = button(this, "RzBitBtn7", QStringLiteral("닫기[F12]"));
    buttons->addStretch();
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn7);
    box->addLayout(buttons);
    ui::Form_Theme_Set(this);

    // The whole list is fetched before the loop adds anything, so a failed read leaves accounts_
    // empty. The dialog still opens, but without names to choose from.
    ui::runGuarded([this] {
        for (const accounts::Account& a : accounts::list(*DM1->pFIBDatabase1))
            accounts_.emplace_back(a.name, a.number);
    });
    QStringList names;
    for (const auto& a : accounts_) names << a.first;
    for (auto [c, number] : {std::make_pair(RzComboBox1, RzLabel3), std::make_pair(RzComboBox2, RzLabel5)}) {
        c->addItems(names);
        // Adding items selects the first one, which would start both sides on the same account.
        // The selection is removed before the signal is connected, while the number labels are
        // still empty.
        c->setCurrentIndex(-1);
        c->takeFirstWhenClosedEmpty();
        // Each combo updates only its own label, also when the selection is cleared from code.
        connect(c, &QComboBox::currentTextChanged, this,
                [this, number](const QString& t) { number->setText(numberOf(t)); });
    }
    connect(RzBitBtn1, &QPushButton::clicked, this, &TMain_Pay_Bank_Form::RzBitBtn1Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &QDialog::close);
}

// Returns an empty text for a name that is not in the list, which includes the empty name of a
// cleared combo. If two accounts share a name, the number of the first is returned for both.
QString TMain_Pay_Bank_Form::numberOf(const QString& name) const {
    for (const auto& a : accounts_)
        if (a.first == name) return a.second;
    return {};
}

// The checks run in order and the first one that fails shows its message and returns, so nothing
// is written until all of them have passed and the entries stay as typed.
void TMain_Pay_Bank_Form::RzBitBtn1Click() {
    if (!DateEdit1->date().isValid()) {
        ui::showMessage(QStringLiteral("[이체일자 입력요망] 이체일자를 입력하시기 바랍니다..."),
                        QStringLiteral("이체금액"));
        return;
    }
    if (NuEdit->value() == 0) {
        ui::showMessage(QStringLiteral("[이체금액 입력요망] 이체금액을 입력하시기 바랍니다..."),
                        QStringLiteral("이체금액"));
        return;
    }
    const QString from = RzComboBox1->currentText().trimmed();
    const QString to = RzComboBox2->currentText().trimmed();
    if (from.isEmpty()) {
        ui::showMessage(QStringLiteral("[이체할 통장] 이체할 통장명을 선택하시기 바랍니다..."),
                        QStringLiteral("통장선택"));
        return;
    }
    if (to.isEmpty()) {
        ui::showMessage(QStringLiteral("[이체받을 통장] 이체받을 통장명을 선택하시기 바랍니다..."),
                        QStringLiteral("통장선택"));
        return;
    }
    // Refused only when name and number both match. Two different names pass even if their numbers
    // are equal, for instance when both are empty.
    if (from == to && RzLabel3->text() == RzLabel5->text()) {
        ui::showMessage(QStringLiteral("[이체통장] 이체받을통장명을 다른명으로 입력하시기 바랍니다..."),
                        QStringLiteral("이체금액"));
        return;
    }
    // Both rows or neither: on a failure the entries stay for another try.
    const bool stored = ui::runGuarded([&] {
        // The numbers are read from the labels at this moment, so the labels may be cleared only
        // after the transfer has run.
        moneybook::transfer(*DM1->pFIBDatabase1, DateEdit1->date(), NuEdit->value(),
                            {from, RzLabel3->text()}, {to, RzLabel5->text()});
    });
    // Resetting the fields below this point would lose the user's entries if it were also done
    // after a failure.
    if (!stored) return;
    RzComboBox1->setCurrentIndex(-1);
    RzComboBox2->setCurrentIndex(-1);
    RzLabel3->clear();
    RzLabel5->clear();
    NuEdit->setValue(0);
    ui::showMessage(QStringLiteral("[이체처리 완료] 통장 이체가 정상적으로 처리했습니다..."),
                    QStringLiteral("이체처리 완료"));
    // Ends the dialog as accepted, while the close button and F12 end it as rejected, so a caller
    // can tell from the result whether a transfer was stored.
    accept();
}

// F12 closes without storing; other keys keep their QDialog meaning, such as Escape to cancel.
void TMain_Pay_Bank_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && plainKey(event)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::ledgers
