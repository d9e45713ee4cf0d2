/*
 * Collects products, sizes, quantities and units in a memory list and moves their stock between
 * two warehouses in one batch. Search fills the input fields from a product, add and change both
 * pass checkRow() before the fields go into the list, and a double click brings a row back to the
 * fields. The last step copies the list into plain rows for processMove(), recomputes the stock of
 * the products it returns, refreshes the product window if there is one, and closes. The handlers
 * share the list's current row, so where each one leaves the cursor matters to the next.
 */
#include "products/windows/stockmoveform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/searchtext.h"
#include "core/session.h"
#include "core/ui/connectguarded.h"
#include "core/ui/datebox.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/texthelpers.h"
#include "core/ui/typedfigure.h"
#include "products/productpicks.h"
#include "products/stockmoves.h"
#include "products/stockrecompute.h"
#include "products/windows/productdialogs.h"
#include "products/windows/productpickers.h"
#include "products/windows/productwindow.h"

namespace vimbo::products {

namespace {

// The shown form carries grouping commas (1234.5 as 1,234.5), so both places that parse the text
// remove commas first.
const QString kNumberFormat = QStringLiteral(",0.##;-,0.##");
const QString kEnterName = QStringLiteral("품명을 입력하세요.");
const QString kEnterTitle = QStringLiteral("자료입력");

QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

}  // namespace

// ---- quantity field -------------------------------------------------------------------

QuantityEdit::QuantityEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new ui::TypedFigure(this, Measure::Quantity));
    show(false);
}

// Parses the text instead of returning value_, because Enter in the field runs the add handler
// while the focus is still here and focusOutEvent() has not yet stored what was typed. "1,234.5"
// gives 1234.5 and an empty field gives 0.
double QuantityEdit::value() const {
    // The text as it stands, typed or shown; anything else counts as 0.
    QString t = text().trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// value_ is set first because show() renders from it. The current focus picks the form, so a value
// set while the clerk stands in the field appears without commas.
void QuantityEdit::setValue(double v) {
    value_ = v;
    show(hasFocus());
}

// Writes the text from value_; it does not change the widget's visibility, though the name hides
// QWidget::show() inside this class. Fifteen significant digits keep a typed decimal as it was,
// without trailing zeros: 1234.5 reads "1234.5" with focus, and 0 is blank so typing starts on an
// empty field.
void QuantityEdit::show(bool focused) {
    if (focused)
        setText(value_ == 0 ? QString() : QString::number(value_, 'g', 15));
    else
        setText(fmt::formatFloat(value_, kNumberFormat));
}

void QuantityEdit::focusInEvent(QFocusEvent* e) {
    show(true);
    QLineEdit::focusInEvent(e);
    // Selecting waits for the event loop, since a mouse press that gives the focus sets the cursor
    // afterwards and would drop a selection made here. With the field as context, the call lapses
    // if the field is destroyed first.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

// The typed text must reach value_ before show(false), which rewrites the text from value_; the
// other way round the old number would replace what was typed. The base handler runs in between,
// so editingFinished is emitted while the text is still as typed.
void QuantityEdit::focusOutEvent(QFocusEvent* e) {
    QString t = text().trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Text that is no number counts as 0.
    value_ = ok ? v : 0;
    QLineEdit::focusOutEvent(e);
    show(false);
}

// ---- the window ------------------------------------------------------------------------

TJaePum_Move_Form::TJaePum_Move_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("JaePum_Move_Form"));
    setWindowTitle(QStringLiteral("제품[상품]관리 - 창고이동 처리"));
    resize(760, 560);

    // The list starts with columns and no rows. Adding, changing and deleting touch only this
    // memory; the database is written from RzBitBtn5Click() on.
    mt_ = new db::Dataset(nullptr, QStringLiteral("Move_MT"), this);
    std::vector<db::ColumnInfo> cols;
    // The grid columns and the handlers address the list by these names, so a renamed column must
    // change in all of them. SAEBU_COUN is the running number from 1, kept without gaps by
    // renumber().
    for (const char* n : {"SAEBU_COUN", "JAEPUM", "GUGAEK", "SURANG", "DANWI"}) {
        db::ColumnInfo c;
        c.name = c.field = QLatin1String(n);
        cols.push_back(c);
    }
    mt_->setRows(cols, {});
    mt_->setDisplayFormat(QStringLiteral("SAEBU_COUN"), QStringLiteral("#,##0"));
    mt_->setDisplayFormat(QStringLiteral("SURANG"), QStringLiteral("#,##0.##"));

    auto* box = new QVBoxLayout(this);
    auto* note = new QLabel(
        QStringLiteral("- 창고 이동이란, (등록된 상품/제품만 창고 이동이 가능합니다.)\n"
                       "상품/제품에 등록된 재고수량을 거래처 \"<<재고관리>>\"에 상품/제품을 "
                       "A창고에서 B창고로 재고수량을 이동하는것의 말합니다.\n"
                       "- 거래처 \"<<재고관리>>\"에는 A창고에 판매전표가 생성데고(재고빠짐), "
                       "B창고에는 구매전표가 발생됍니다(재고증가)."),
        this);
    note->setObjectName(QStringLiteral("Memo1"));
    note->setWordWrap(true);
    note->setFrameShape(QFrame::Panel);
    box->addWidget(note);

    auto* input = new QGridLayout;
    JaePum_Edit = edit(this, "JaePum_Edit");
    Search_Button = button(this, "Search_Button", "검색");
    GuGaek_Edit = edit(this, "GuGaek_Edit");
    SuRang_Edit = new QuantityEdit(this);
    SuRang_Edit->setObjectName(QStringLiteral("SuRang_Edit"));
    DanWi_Edit = edit(this, "DanWi_Edit");
    input->addWidget(new QLabel(QStringLiteral("품   명[바코드사용가능]"), this), 0, 0);
    input->addWidget(new QLabel(QStringLiteral("규   격"), this), 0, 2);
    input->addWidget(new QLabel(QStringLiteral("수 량"), this), 0, 3);
    input->addWidget(new QLabel(QStringLiteral("단 위"), this), 0, 4);
    input->addWidget(JaePum_Edit, 1, 0);
    input->addWidget(Search_Button, 1, 1);
    input->addWidget(GuGaek_Edit, 1, 2);
    input->addWidget(SuRang_Edit, 1, 3);
    input->addWidget(DanWi_Edit, 1, 4);
    input->setColumnStretch(0, 3);
    input->setColumnStretch(2, 2);
    box->addLayout(input);

    auto* rowButtons = new QHBoxLayout;
    RzBitBtn1 = button(this, "RzBitBtn1", "추가저장");
    RzBitBtn2 = button(this, "RzBitBtn2", "수정저장");
    RzBitBtn3 = button(this, "RzBitBtn3", "항목삭제");
    RzBitBtn4 = button(this, "RzBitBtn4", "초기화");
    // Hidden, yet still created and connected, so the handler stays callable.
    RzBitBtn4->hide();
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4}) rowButtons->addWidget(b);
    rowButtons->addStretch(1);
    box->addLayout(rowButtons);

    Move_Grid = new ui::TkccxGrid(this);
    Move_Grid->setObjectName(QStringLiteral("Move_Grid"));
    Move_Grid->setColumns({QStringLiteral("SAEBU_COUN"), QStringLiteral("JAEPUM"),
                           QStringLiteral("GUGAEK"), QStringLiteral("SURANG"),
                           QStringLiteral("DANWI")},
                          {QStringLiteral("순번"), QStringLiteral("품명(제품명)"),
                           QStringLiteral("규  격"), QStringLiteral("수   량"),
                           QStringLiteral("단위")});
    Move_Grid->setDataSource(mt_);
    box->addWidget(Move_Grid, 1);

    auto* bottom = new QHBoxLayout;
    JunPu_Date = new ui::DateBox(this);
    JunPu_Date->setObjectName(QStringLiteral("JunPu_Date"));
    JunPu_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    JunPu_Date->setCalendarPopup(true);
    // The slip date starts at the session's working date; text that is not a valid yyyy-MM-dd date
    // falls back to the computer's date.
    const QDate today = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    JunPu_Date->setDate(today.isValid() ? today : QDate::currentDate());
    ChangGo_Out = new QComboBox(this);
    ChangGo_Out->setObjectName(QStringLiteral("ChangGo_Out"));
    ChangGo_In = new QComboBox(this);
    ChangGo_In->setObjectName(QStringLiteral("ChangGo_In"));
    // The position in the box is the warehouse number less one: RzBitBtn5Click() passes index + 1,
    // so item 0 is warehouse 1 and item 5 is warehouse 6. Inserting or sorting items would change
    // which warehouse is moved.
    for (int w = 1; w <= 6; ++w) {
        ChangGo_Out->addItem(QStringLiteral("창고_%1").arg(w));
        ChangGo_In->addItem(QStringLiteral("창고_%1").arg(w));
    }
    // The two boxes start on different warehouses because RzBitBtn5Click() refuses a move from a
    // warehouse to itself.
    ChangGo_Out->setCurrentIndex(0);
    ChangGo_In->setCurrentIndex(1);
    RzBitBtn5 = button(this, "RzBitBtn5", "재고이동 처리");
    RzBitBtn6 = button(this, "RzBitBtn6", "닫기[F12]");
    bottom->addWidget(new QLabel(QStringLiteral("전표일자"), this));
    bottom->addWidget(JunPu_Date);
    bottom->addWidget(new QLabel(QStringLiteral("이동전 창고"), this));
    bottom->addWidget(ChangGo_Out);
    bottom->addWidget(new QLabel(QStringLiteral("이동후 창고"), this));
    bottom->addWidget(ChangGo_In);
    bottom->addStretch(1);
    bottom->addWidget(RzBitBtn5);
    bottom->addWidget(RzBitBtn6);
    box->addLayout(bottom);

    ui::connectGuarded(Search_Button, &QPushButton::clicked, this, &TJaePum_Move_Form::SearchClick);
    // Enter drives the whole entry: in the name it searches, in the size or unit it goes to the
    // quantity, and in the quantity it adds the row. A barcode reader that ends with Enter
    // therefore starts the search by itself.
    ui::connectGuarded(JaePum_Edit, &QLineEdit::returnPressed, this,
                       &TJaePum_Move_Form::SearchClick);
    ui::connectGuarded(SuRang_Edit, &QLineEdit::returnPressed, this,
                       &TJaePum_Move_Form::RzBitBtn1Click);
    connect(GuGaek_Edit, &QLineEdit::returnPressed, SuRang_Edit,
            [this] { SuRang_Edit->setFocus(); });
    connect(DanWi_Edit, &QLineEdit::returnPressed, SuRang_Edit,
            [this] { SuRang_Edit->setFocus(); });
    ui::connectGuarded(RzBitBtn1, &QPushButton::clicked, this, &TJaePum_Move_Form::RzBitBtn1Click);
    ui::connectGuarded(RzBitBtn2, &QPushButton::clicked, this, &TJaePum_Move_Form::RzBitBtn2Click);
    ui::connectGuarded(RzBitBtn3, &QPushButton::clicked, this, &TJaePum_Move_Form::RzBitBtn3Click);
    ui::connectGuarded(RzBitBtn4, &QPushButton::clicked, this, &TJaePum_Move_Form::RzBitBtn4Click);
    ui::connectGuarded(RzBitBtn5, &QPushButton::clicked, this, &TJaePum_Move_Form::RzBitBtn5Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::reject);
    ui::connectGuarded(Move_Grid, &ui::TkccxGrid::doubleClicked, this,
                       &TJaePum_Move_Form::GridDblClick);
    // Buttons in a QDialog are auto-default, so without this Enter in a field could also press one
    // of them.
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn5, RzBitBtn6, Search_Button})
        b->setAutoDefault(false);
}

TJaePum_Move_Form::~TJaePum_Move_Form() = default;

// F12 closes like the close button and drops the rows not yet moved. Escape still goes to QDialog,
// which rejects as well.
void TJaePum_Move_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) {
        reject();
        return;
    }
    // Enter belongs to the fields, not to a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// Looks for products in use whose name or code contains the typed text; blank text lists all
// products in use. A single hit is taken at once, several go through the pick list, and the fields
// are then filled from the dataset's current row.
void TJaePum_Move_Form::SearchClick() {
    if (Main_Form) Main_Form->bt_TimeClick();
    const QString typed = JaePum_Edit->text().trimmed();
    if (!ui::acceptsText(typed, QStringLiteral("품명"))) return;
    ProductQuery q;
    q.where = QStringLiteral("(JAE_STOP = :A_JAE_STOP)");
    q.params.insert(QStringLiteral("A_JAE_STOP"), QStringLiteral("사용"));
    if (!typed.isEmpty()) {
        // One parameter serves both the name and the code test, as arg() replaces both %1 marks.
        // The length 150 is given to the parameter and to the pattern alike and must stay the same
        // in both.
        const QString p = containsParam(150, QStringLiteral("SJuso1"));
        q.where += QStringLiteral(" and (( upper(JaePumName) like upper(%1)) OR "
                                  "( upper(JaePumCode) like upper(%1)))")
                       .arg(p);
        q.params.insert(QStringLiteral("SJuso1"), containsPattern(typed, 150));
    }
    q.orderBy = QStringLiteral("JAEPUMNAME,GUGAEK,JAEGUBUNK1");
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    openProductQuery(*DM1->pFIBDatabase1, *jae, q);
    if (jae->isEmpty()) {
        ui::showMessage(QStringLiteral("[상품없음] 찾는 상품이 없습니다.\r\r 제품관리에서 "
                                       "신규상품을 등록하시기 바랍니다."),
                        QStringLiteral("상품없음"));
        JaePum_Edit->setFocus();
        return;
    }
    jae->first();
    if (jae->rowCount() > 1) {
        // Leaving the pick list without a choice keeps the input fields as they were.
        if (pickFromProductList(this, q) != PickOutcome::Chosen) return;
    }
    // The result is not looked at, so a warning about stock does not stop the product from being
    // filled in.
    warnOfShortStock(this, jae->number(QStringLiteral("HEUNJAEGO")), false);
    JaePum_Edit->setText(jae->text(QStringLiteral("JAEPUMNAME")));
    DanWi_Edit->setText(jae->text(QStringLiteral("DANWI")));
    GuGaek_Edit->setText(jae->text(QStringLiteral("GUGAEK")));
    // The quantity is emptied and takes the focus, so the clerk types the number and Enter adds
    // the row.
    SuRang_Edit->setValue(0);
    SuRang_Edit->setFocus();
}

// The gate before add and change; false means a message was due or a text was refused, and the
// list must stay untouched. An empty size becomes "." first, so the lookup and the stored row both
// carry that mark.
bool TJaePum_Move_Form::checkRow() {
    if (GuGaek_Edit->text().trimmed().isEmpty()) GuGaek_Edit->setText(QStringLiteral("."));
    if (JaePum_Edit->text().trimmed().isEmpty()) {
        ui::showMessage(kEnterName, kEnterTitle);
        JaePum_Edit->setFocus();
        return false;
    }
    if (!ui::acceptsText(JaePum_Edit->text(), QStringLiteral("품명")) ||
        !ui::acceptsText(GuGaek_Edit->text(), QStringLiteral("규격")) ||
        !ui::acceptsText(DanWi_Edit->text(), QStringLiteral("단위")))
        return false;
    // The name and size can be typed by hand without a search, so the pair is looked up here
    // again, trimmed the same way as it is stored in the list.
    if (!findMoveProduct(*DM1->pFIBDatabase1, nullptr, JaePum_Edit->text().trimmed(),
                         GuGaek_Edit->text().trimmed())) {
        ui::showMessage(QStringLiteral("[제품등록요망] 미등록 제품(상품)입니다..\r\r   "
                                       "제품관리에서 미리 등록하시고 다시 작성하시기바랍니다.."),
                        QStringLiteral("등록요망"));
        JaePum_Edit->setFocus();
        return false;
    }
    return true;
}

void TJaePum_Move_Form::clearInput() {
    JaePum_Edit->clear();
    GuGaek_Edit->clear();
    DanWi_Edit->clear();
    SuRang_Edit->setValue(0);
}

void TJaePum_Move_Form::RzBitBtn1Click() {
    if (Main_Form) Main_Form->bt_TimeClick();
    if (!checkRow()) return;
    // Counted before append(), which adds the new row: with 3 rows in the list the new one gets
    // number 4.
    const int n = mt_->rowCount();
    mt_->last();
    mt_->append();
    mt_->setValue(QStringLiteral("SAEBU_COUN"), n + 1);
    mt_->setValue(QStringLiteral("JAEPUM"), JaePum_Edit->text().trimmed());
    mt_->setValue(QStringLiteral("GUGAEK"), GuGaek_Edit->text().trimmed());
    mt_->setValue(QStringLiteral("SURANG"), SuRang_Edit->value());
    mt_->setValue(QStringLiteral("DANWI"), DanWi_Edit->text().trimmed());
    mt_->post();
    clearInput();
    mt_->last();
    JaePum_Edit->setFocus();
}

// Overwrites the list's current row and keeps its running number. GridDblClick() loads the fields
// from that same row without remembering it, so the cursor has to stay there until the change is
// saved.
void TJaePum_Move_Form::RzBitBtn2Click() {
    if (Main_Form) Main_Form->bt_TimeClick();
    if (!checkRow()) return;
    if (mt_->isEmpty()) {
        ui::showMessage(kEnterName, kEnterTitle);
        return;
    }
    mt_->edit();
    mt_->setValue(QStringLiteral("JAEPUM"), JaePum_Edit->text().trimmed());
    mt_->setValue(QStringLiteral("GUGAEK"), GuGaek_Edit->text().trimmed());
    mt_->setValue(QStringLiteral("SURANG"), SuRang_Edit->value());
    mt_->setValue(QStringLiteral("DANWI"), DanWi_Edit->text().trimmed());
    mt_->post();
    clearInput();
    mt_->last();
}

// Walks the cursor over all rows and leaves it on the last, so the caller must put it back. After
// the second of four rows is removed, the numbers 1, 3, 4 become 1, 2, 3.
void TJaePum_Move_Form::renumber() {
    for (int r = 0; r < mt_->rowCount(); ++r) {
        mt_->moveTo(r);
        mt_->edit();
        mt_->setValue(QStringLiteral("SAEBU_COUN"), r + 1);
        mt_->post();
    }
}

void TJaePum_Move_Form::RzBitBtn3Click() {
    if (Main_Form) Main_Form->bt_TimeClick();
    if (mt_->isEmpty()) {
        ui::showMessage(kEnterName, kEnterTitle);
        return;
    }
    // Kept before the removal and renumber() move the cursor. The row that slid into the gap
    // becomes current, or the new last one: removing index 3 of 4 rows gives min(3, 2) = 2.
    const int removed = mt_->recNo();
    mt_->remove();
    renumber();
    if (!mt_->isEmpty()) mt_->moveTo(std::min(removed, mt_->rowCount() - 1));
    clearInput();
    JaePum_Edit->setFocus();
}

void TJaePum_Move_Form::RzBitBtn4Click() { clearInput(); }

// Loads the current row for RzBitBtn2Click() to write back. Nothing in the list changes until
// then.
void TJaePum_Move_Form::GridDblClick() {
    if (mt_->isEmpty()) return;
    JaePum_Edit->setText(mt_->text(QStringLiteral("JAEPUM")));
    GuGaek_Edit->setText(mt_->text(QStringLiteral("GUGAEK")));
    DanWi_Edit->setText(mt_->text(QStringLiteral("DANWI")));
    SuRang_Edit->setValue(mt_->number(QStringLiteral("SURANG")));
}

void TJaePum_Move_Form::RzBitBtn5Click() {
    if (ChangGo_Out->currentIndex() == ChangGo_In->currentIndex()) {
        ui::showMessage(
            QStringLiteral("[창고 이동불가 ] 이동전 창고명과 이동후 창고명이 같으면 안됍니다."),
            QStringLiteral("창고이동 불가"));
        return;
    }
    if (mt_->isEmpty()) {
        ui::showMessage(QStringLiteral("[자료없음 ] 창고 이동할 자료가 없습니다."),
                        QStringLiteral("자료없음"));
        return;
    }
    // The rows are read by index without moving the cursor, so recNo() in the processMove() call
    // still tells the row the clerk stood on.
    std::vector<MoveRow> rows;
    for (int r = 0; r < mt_->rowCount(); ++r) {
        auto v = [&](const char* f) { return mt_->valueAt(r, mt_->fieldIndex(QLatin1String(f))); };
        rows.push_back({v("JAEPUM").toString(), v("GUGAEK").toString(), v("DANWI").toString(),
                        v("SURANG").toDouble()});
    }
    // A failure rolls the whole move back and keeps the list for another try.
    const MoveResult moved =
        processMove(*DM1->pFIBDatabase1, *DM1, rows, std::max(0, ChangGo_Out->currentIndex()) + 1,
                    std::max(0, ChangGo_In->currentIndex()) + 1, JunPu_Date->date(),
                    std::max(0, mt_->recNo()));
    // May be null when there is no product window; the move and the recompute do not depend on it.
    // The dots after its title show that the recompute is running.
    TMain_JaePum_Form* products = Main_JaePum_Form;
    if (products) products->Label3->setText(TMain_JaePum_Form::kTitle + QStringLiteral("..."));
    // Runs once processMove() has returned. Each product has its own guard instead of one around
    // the loop, so trouble with one is handled apart from the rest.
    for (int key : moved.products)
        ui::runGuarded([&] { recomputeProductStock(*DM1->pFIBDatabase1, key, false); });
    if (products) {
        products->Label3->setText(TMain_JaePum_Form::kTitle);
        // Comes after the loop, when the recompute of the moved products has been through.
        products->RzBitBtn26_1Click();
    }
    ui::showMessage(QStringLiteral("[재고이동처리 완료]\r\r재고 이동처리가 정상 처리됐습니다."),
                    QStringLiteral("처리완료"));
    accept();
}

}  // namespace vimbo::products
