/*
 * Asks for a period and a customer category and loads the customers who traded in it into the
 * shared Go_Query1 dataset. The dialog starts with the current month and closes as accepted only
 * after a search that found someone; an empty search leaves it open. If the customer window
 * exists, its category box, count text and slip list are brought into line with the new customers
 * before the dialog closes.
 */
#include "customers/hub/tradedform.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "core/dm1.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/datebox.h"
#include "core/ui/formkit.h"
#include "customers/hubqueries.h"
#include "customers/hub/mainhubform.h"

namespace vimbo::customers {

namespace {
QDate workingDate() {
    // Only the first ten characters are read, so a time after the date does no harm: "2024-03-15
    // 09:30" gives 2024-03-15. An empty or unreadable text falls back to this PC's date.
    const QDate d = QDate::fromString(session().workingDate.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}
QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* e = new ui::DateBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}
}  // namespace

TGo_GR_SH_Form::TGo_GR_SH_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Go_GR_SH_Form"));
    setWindowTitle(QStringLiteral("거래 조건 검색"));
    auto* box = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("거래처[업체] 거래 조건검색"), this);
    heading->setObjectName(QStringLiteral("RzLabel_Top_1"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    box->addWidget(heading);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("기간설정"), this), 0, 0);
    DateEdit3 = dateEdit(this, "DateEdit3");
    DateEdit4 = dateEdit(this, "DateEdit4");
    ui::setSearchDates({DateEdit3, DateEdit4});
    g->addWidget(DateEdit3, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("~"), this), 0, 2);
    g->addWidget(DateEdit4, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("까지"), this), 0, 4);
    auto* prev = new QPushButton(QStringLiteral("전월"), this);
    prev->setObjectName(QStringLiteral("RzBitBtn3"));
    auto* cur = new QPushButton(QStringLiteral("당월"), this);
    cur->setObjectName(QStringLiteral("RzBitBtn4"));
    g->addWidget(prev, 0, 5);
    g->addWidget(cur, 0, 6);
    g->addWidget(new QLabel(QStringLiteral("업체분류"), this), 1, 0);
    auto* combo = new ui::DropDownComboBox(this);
    Go_GuBun_RzComboBox1 = combo;
    Go_GuBun_RzComboBox1->setObjectName(QStringLiteral("Go_GuBun_RzComboBox1"));
    Go_GuBun_RzComboBox1->setEditable(true);
    Go_GuBun_RzComboBox1->setMaxVisibleItems(25);
    g->addWidget(Go_GuBun_RzComboBox1, 1, 1, 1, 3);
    box->addLayout(g);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    RzBitBtn1 = new QPushButton(QStringLiteral("조건검색"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn6 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn6->setObjectName(QStringLiteral("RzBitBtn6"));
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn6);
    box->addLayout(buttons);
    connect(prev, &QPushButton::clicked, this, &TGo_GR_SH_Form::RzBitBtn3Click);
    connect(cur, &QPushButton::clicked, this, &TGo_GR_SH_Form::RzBitBtn4Click);
    // The categories are read each time the list drops down, not here, so building the dialog
    // needs no query for them.
    connect(combo, &ui::DropDownComboBox::dropDown, this,
            &TGo_GR_SH_Form::Go_GuBun_RzComboBox1DropDown);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::reject);
    // Must follow the creation of both date boxes, since it sets them to the starting period.
    RzBitBtn4Click();
}

void TGo_GR_SH_Form::RzBitBtn4Click() {
    // The period ends on the working date, not at the end of the month: 2024-03-15 gives
    // 2024-03-01 to 2024-03-15.
    const QDate today = workingDate();
    DateEdit3->setDate(QDate(today.year(), today.month(), 1));
    DateEdit4->setDate(today);
}

void TGo_GR_SH_Form::RzBitBtn3Click() {
    // Both ends are counted from the first of the working month, which gets month lengths and the
    // turn of the year right. From 2024-03-15 this is 2024-03-01, so the period is 2024-02-01 to
    // 2024-02-29.
    const QDate first = QDate(workingDate().year(), workingDate().month(), 1);
    DateEdit3->setDate(first.addMonths(-1));
    DateEdit4->setDate(first.addDays(-1));
}

void TGo_GR_SH_Form::Go_GuBun_RzComboBox1DropDown() {
    // Kept because clear() also empties the edit line; without it a typed category would be lost
    // whenever the list is opened.
    const QString text = Go_GuBun_RzComboBox1->currentText();
    Go_GuBun_RzComboBox1->clear();
    for (const db::Row& r :
         DM1->pFIBDatabase1->select(QStringLiteral("Select GOSELECT From GO_GUBUN")).rows)
        Go_GuBun_RzComboBox1->addItem(r.at(0).toString());
    Go_GuBun_RzComboBox1->setCurrentText(text);
}

bool TGo_GR_SH_Form::RzBitBtn1Click() {
    const QDate from = DateEdit3->date(), to = DateEdit4->date();
    const QString category = Go_GuBun_RzComboBox1->currentText();
    // One statement reads the customers; nothing is marked in the database, so
    // searches on several PCs do not overwrite each other.
    if (!hub::anyTradedCustomer(*DM1->pFIBDatabase1, from, to, category)) {
        // Go_Query1 has not been touched at this point, so a search without a hit leaves the
        // customer list as it was.
        ui::showMessage(QStringLiteral("기간내의 거래한 거래처가 없습니다."));
        return false;
    }
    TMain_GoGaek_Form* hubForm = Main_GoGaek_Form;
    // The new list takes the sort order chosen in the customer window, or -1 when there is no such
    // window.
    const int order = hubForm ? hubForm->List_RzComboBox1->currentIndex() : -1;
    db::Dataset& go = *DM1->dataset(QStringLiteral("Go_Query1"));
    const int count = hub::openTradedCustomers(go, from, to, category, order);
    if (hubForm) {
        // Setting the box to its first item would otherwise signal a change, and a handler
        // connected to it could replace the list just opened.
        const QSignalBlocker block(hubForm->Go_GuBun_RzComboBox1);
        hubForm->Go_GuBun_RzComboBox1->setCurrentIndex(0);
        hubForm->RzPanel15->setText(hub::countText(count));
        hubForm->RzBitBtn22_1Click();
    }
    go.first();
    accept();
    return true;
}

void TGo_GR_SH_Form::keyPressEvent(QKeyEvent* event) {
    // Only a plain F12 closes the dialog. With Shift, Ctrl or Alt it goes on to QDialog like other
    // keys, which keeps Escape and Enter working.
    if (event->key() == Qt::Key_F12 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::customers
