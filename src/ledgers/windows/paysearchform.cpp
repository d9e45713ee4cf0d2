/*
 * Turns the conditions typed in a dialog into one query on the Pay_Query1 dataset and passes the
 * resulting totals to the money book window. Subject names depend on the chosen category and memo
 * names on the chosen subject, so those two lists are read again when they open. A search checks
 * the dates, then that some condition exists, and only then touches the book and the dataset. The
 * dataset is fetched from DM1 by name, so the found rows replace what it held before, even when
 * nothing is found. The dialog closes itself only when there are rows to show.
 */
#include "ledgers/windows/paysearchform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QDateEdit>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/captions.h"
#include "core/ui/theme.h"
#include "core/ui/windowshell.h"
#include "ledgers/accounts.h"
#include "ledgers/moneybook.h"
#include "ledgers/paytree.h"
#include "ledgers/windows/cashbookkit.h"
#include "ledgers/windows/mainpayform.h"

namespace vimbo::ledgers {

using namespace cashbook;

namespace {

// DM1 is dereferenced on each call, so it and its database must exist before the dialog is built:
// the constructor already reads lists through here.
db::Connection& conn() { return *DM1->pFIBDatabase1; }

// Gives an invalid date both for empty text and for text that is no real date, such as 2024-02-30.
// The caller has to look at the text itself to tell the two apart.
QDate parseDate(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// The book is the parent widget and also the target of the search. It must not be null, because
// its date editors are read here.
TPay_Search_Form::TPay_Search_Form(TMain_Pay_Form* book, const QDate& workingDate)
    : QDialog(book), book_(book), workingDate_(workingDate) {
    setObjectName(QStringLiteral("Pay_Search_Form"));
    setWindowTitle(QStringLiteral("수입지출 다중조건 검색"));
    auto* box = new QVBoxLayout(this);
    QLabel* heading = label(this, "RzLabel10", QStringLiteral("금전관리 조건검색"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    box->addWidget(heading);
    box->addWidget(label(this, "RzLabel11", QStringLiteral("[ 자료 검색 조건 ]")));
    auto* g = new QGridLayout;
    box->addLayout(g);
    auto dateEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
        return e;
    };
    RzDateTimeEdit1 = dateEdit("RzDateTimeEdit1");
    RzDateTimeEdit2 = dateEdit("RzDateTimeEdit2");
    int r = 0;
    // Puts the label in the current grid row without moving on. The control that belongs to it
    // advances r, so a caption has to be placed before its control.
    auto caption = [&](const char* name, const char* text) {
        QLabel* l = label(this, name, QString::fromUtf8(text));
        ui::enableCaptionEditing(l);
        g->addWidget(l, r, 0);
    };
    caption("RzLabel1", "입출일자");
    auto* dates = new QHBoxLayout;
    dates->addWidget(RzDateTimeEdit1);
    dates->addWidget(label(this, "RzLabel12", QStringLiteral("부터")));
    dates->addWidget(RzDateTimeEdit2);
    dates->addWidget(label(this, "RzLabel13", QStringLiteral("까지")));
    g->addLayout(dates, r++, 1);
    auto combo = [&](const char* name, const char* labelName, const char* text) {
        auto* c = new ListCombo(this, name, true);
        caption(labelName, text);
        g->addWidget(c, r++, 1);
        return c;
    };
    RzComboBox2 = combo("RzComboBox2", "RzLabel2", "계정분류");
    RzComboBox3 = combo("RzComboBox3", "RzLabel3", "계정과목");
    RzComboBox1_Name = combo("RzComboBox1_Name", "RzLabel4", "적요내용");
    RzComboBox1 = combo("RzComboBox1", "RzLabel5", "관련통장");
    RzComboBox44 = combo("RzComboBox44", "RzLabel6", "결제구분");
    RzComboBox44->addItems({QStringLiteral("현금"), QStringLiteral("카드"), QStringLiteral("어음")});
    // QComboBox selects the first item added to an empty list. Without this reset the dialog would
    // open with a payment type already set as a condition.
    RzComboBox44->setEditText(QString());
    // The combo helper has already advanced r, so r - 1 is the row of RzComboBox44: the dates take
    // row 0, the five combos rows 1 to 5, and r is now 6.
    g->addWidget(label(this, "RzLabel7", QStringLiteral("(업체 수금/지급만 볼여줌)")), r - 1, 2);
    Pay_RzCheckBox1 = new QCheckBox(QStringLiteral("업체(수금/지불) 보여줌."), this);
    Pay_RzCheckBox1->setObjectName(QStringLiteral("Pay_RzCheckBox1"));
    Pay_RzCheckBox1->setChecked(true);
    g->addWidget(Pay_RzCheckBox1, r++, 1);
    auto* buttons = new QHBoxLayout;
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("조건검색"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("조건지움"));
    RzBitBtn6 = button(this, "RzBitBtn6", QStringLiteral("닫기[F12]"));
    buttons->addStretch();
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn6}) buttons->addWidget(b);
    box->addLayout(buttons);
    ui::Form_Theme_Set(this);
    ui::applyUserCaptions(this);

    // The search starts with the period the book shows, so unless the user changes or clears these
    // dates they limit the result.
    RzDateTimeEdit1->setText(book->DateEdit1->date().toString(QStringLiteral("yyyy-MM-dd")));
    RzDateTimeEdit2->setText(book->DateEdit2->date().toString(QStringLiteral("yyyy-MM-dd")));
    // Guarded so that a failed read of the lists does not keep the dialog from being built.
    ui::runGuarded([this] { fillLists(); });

    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { RzBitBtn1Click(); }); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &TPay_Search_Form::RzBitBtn2Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::close);
    // The category may have changed since the last fill, so the subjects are read at the moment
    // the list opens instead of on each change of the category text.
    connect(RzComboBox3, &ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] { RzComboBox3->setEntries(subjects()); });
    });
    connect(RzComboBox1_Name, &ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] { RzComboBox1_Name->setEntries(memos()); });
    });
    auto accounts = [this] {
        ui::runGuarded([this] {
            RzComboBox1->setEntries(accounts::names(conn()));
        });
    };
    connect(RzComboBox1, &ListCombo::aboutToOpen, this, accounts);
    connect(RzComboBox44, &ListCombo::aboutToOpen, this, accounts);
    // Dates left empty take the start of the working month and the working date.
    connect(RzDateTimeEdit1, &QLineEdit::editingFinished, this, [this] {
        // Runs on Enter or when the field loses focus. With a working date of 2024-03-15 an empty
        // start becomes 2024-03-01 and an empty end, below, 2024-03-15.
        if (RzDateTimeEdit1->text().trimmed().isEmpty())
            RzDateTimeEdit1->setText(QDate(workingDate_.year(), workingDate_.month(), 1)
                                         .toString(QStringLiteral("yyyy-MM-dd")));
    });
    connect(RzDateTimeEdit2, &QLineEdit::editingFinished, this, [this] {
        if (RzDateTimeEdit2->text().trimmed().isEmpty())
            RzDateTimeEdit2->setText(workingDate_.toString(QStringLiteral("yyyy-MM-dd")));
    });
}

// Follows the dependence of the lists: subjects() reads the category box and memos() reads the
// subject box, so a new dependent list belongs after the one it reads.
void TPay_Search_Form::fillLists() {
    RzComboBox2->setEntries(paytree::searchCategoryNames(conn()));
    RzComboBox3->setEntries(subjects());
    RzComboBox1_Name->setEntries(memos());
    RzComboBox1->setEntries(accounts::names(conn()));
}

// Uses the text in the category box as it stands, without surrounding blanks; with no category
// chosen an empty name is passed on.
QStringList TPay_Search_Form::subjects() const {
    return paytree::searchSubjectNames(conn(), RzComboBox2->currentText().trimmed());
}

QStringList TPay_Search_Form::memos() const {
    return paytree::searchMemoNames(conn(), RzComboBox3->currentText().trimmed());
}

// Clearing a line edit from code does not emit editingFinished, so the default dates are not put
// back here and a search can run with open ends.
void TPay_Search_Form::RzBitBtn2Click() {
    for (QLineEdit* e : {RzDateTimeEdit1, RzDateTimeEdit2}) e->clear();
    for (QComboBox* c : {static_cast<QComboBox*>(RzComboBox2), static_cast<QComboBox*>(RzComboBox3),
                         static_cast<QComboBox*>(RzComboBox1_Name)})
        c->setEditText(QString());
    Pay_RzCheckBox1->setChecked(true);
}

void TPay_Search_Form::RzBitBtn1Click() {
    moneybook::Conditions c;
    const QString fromText = RzDateTimeEdit1->text().trimmed();
    const QString toText = RzDateTimeEdit2->text().trimmed();
    c.from = parseDate(fromText);
    c.to = parseDate(toText);
    // Only text that was typed and cannot be read is refused. An empty field passes and leaves its
    // end of the period invalid in the conditions, which stands for no limit.
    if ((!fromText.isEmpty() && !c.from.isValid()) || (!toText.isEmpty() && !c.to.isValid())) {
        ui::showMessage(QStringLiteral("[ 날짜 확인 ] 날짜는 YYYY-MM-DD 형식으로 입력하십시오."),
                        QStringLiteral("날짜 확인"));
        return;
    }
    c.category = RzComboBox2->currentText();
    c.subject = RzComboBox3->currentText();
    c.memo = RzComboBox1_Name->currentText();
    c.account = RzComboBox1->currentText();
    c.payType = RzComboBox44->currentText();
    c.withCustomers = Pay_RzCheckBox1->isChecked();
    // Stops before the book's dates or the dataset are changed, so a refused search leaves the
    // book as it was.
    if (!moneybook::hasCondition(c)) {
        ui::showMessage(QStringLiteral("[ 조건 없음 ] 조건을 입력하십시요."), QStringLiteral("조건 없음"));
        return;
    }
    // An open end is shown in the book as a very wide period. The conditions keep their invalid
    // date, so the query is not built from these substitutes.
    if (!c.from.isValid()) book_->DateEdit1->setDate(QDate(2000, 1, 1));
    if (!c.to.isValid()) book_->DateEdit2->setDate(QDate(2100, 12, 31));
    db::Dataset* pay = DM1->dataset(QStringLiteral("Pay_Query1"));
    moneybook::openQuery(*pay, moneybook::searchQuery(c));
    const double forward = moneybook::searchBroughtForward(conn(), c);
    // Counts the rows just loaded, so it has to follow openQuery. The amount brought forward is
    // asked for separately, through the connection and the same conditions.
    const moneybook::Totals t = moneybook::totalsOfRows(*pay);
    book_->showSearchTotals(t.count, t.income, t.expense, forward);
    // With no rows the dialog stays open for other conditions, but the book has by then received
    // the empty result and its totals.
    if (t.count > 0) {
        accept();
        return;
    }
    ui::showMessage(QStringLiteral("[ 검색자료없음 ] 검색한 자료가 없습니다.."), QStringLiteral("자료없음"));
}

// Down and Up move the focus like Tab and Shift+Tab. A focused control that uses the arrows
// itself, such as a combo box, takes them before they get here. Remaining keys go to QDialog,
// which handles Escape and Enter.
void TPay_Search_Form::keyPressEvent(QKeyEvent* event) {
    if (plainKey(event)) {
        if (event->key() == Qt::Key_F12) {
            close();
            return;
        }
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
            focusNextPrevChild(event->key() == Qt::Key_Down);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::ledgers
