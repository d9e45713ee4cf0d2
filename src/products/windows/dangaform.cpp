/*
 * Shows product categories beside the products of one category and sets one price column of that
 * whole category to a typed amount. listCategoryProducts fills the product grid for the category
 * at the cursor. bt_ApplyClick writes only if the current product row belongs to that same
 * category, so the change matches what is on screen. amount_ keeps the entered figure while its
 * edit switches between bare digits and formatted text as the focus comes and goes. After a change
 * the products are read again, so the grid shows the stored prices.
 */
#include "products/windows/dangaform.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/formkit.h"
#include "core/ui/gridlayout.h"
#include "core/ui/namedwidgets.h"
#include "core/ui/typedfigure.h"
#include "core/ui/windowshell.h"
#include "products/bulktools.h"
#include "products/productpicks.h"

namespace vimbo::products {

namespace {

// An empty format means that no display format is set for the column; listCategoryProducts tests
// the first character for that.
struct Column {
    const char* field;
    const char* title;
    const char* format;
};
// The order here is the order in which fields and titles are handed to the product grid.
const Column kColumns[] = {
    {"JAEPUMNAME", "품명", ""},           {"GUGAEK", "규격", ""},
    {"JAEPUMCODE", "바코드", ""},         {"COLOR", "자재번호", ""},
    {"DANWI", "단위", ""},                {"BOGUANWICHI", "보관위치", ""},
    {"JAEGUBUNK2_S", "주구입처", ""},     {"HEUNJAEGO", "현재고", "#,###.##"},
    {"ANJUNGJAEGO", "안전재고", "#,###.##"}, {"BUJOKJAEGO", "부족재고", "#,###.##"},
    {"MAECHULDANGA", "매출단가", "#,##0.##"}, {"SOBIJAGA", "소매단가", "#,##0.##"},
    {"PANMAEPAY1", "A_단가", "#,##0.##"},  {"PANMAEPAY2", "B_단가", "#,##0.##"},
    {"PANMAEPAY3", "C_단가", "#,##0.##"},  {"MAEIBDANGA", "매입단가", "#,##0.##"},
    {"JAE_IBGO_DATE", "마지막구매일자", "yyyy-mm-dd"},
};

const QString kCategory = QStringLiteral("BULU_NAME");

// The typed amount; thousands separators allowed, anything else unreadable is 0.
double parseAmount(QString t) {
    t = t.trimmed();
    // Commas go wherever they stand, so "1,234.5" reads as 1234.5 and "1,2,3" as 123.
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

using ui::hoverButton;

}  // namespace

TJaePum_DanGa_Form::TJaePum_DanGa_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TJaePum_DanGa_Form"));
    setWindowTitle(QStringLiteral("분류별 단가 일괄수정  --  분류항목을 더블클릭을 해주시기 바랍니다."));
    resize(1100, 640);
    // Copies of the rows: the change is one statement, never a save of a row.
    bulu_ = new db::Dataset(nullptr, QStringLiteral("JaePum_BuLu_Q"), this);
    jae_ = new db::Dataset(nullptr, QStringLiteral("JaePum_DanGa_Q"), this);

    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("단가구분"), this));
    cb_Danga = new QComboBox(this);
    cb_Danga->setObjectName(QStringLiteral("cb_Danga"));
    cb_Danga->addItems(bulk::priceItems());
    bar->addWidget(cb_Danga);
    bar->addWidget(new QLabel(QStringLiteral("변경단가"), this));
    Danga_Edit = new QLineEdit(this);
    Danga_Edit->setObjectName(QStringLiteral("Danga_Edit"));
    Danga_Edit->setAlignment(Qt::AlignRight);
    ui::takeFiguresOnly({Danga_Edit});
    // Focus changes of this edit arrive in eventFilter, which swaps its text between the two
    // forms.
    Danga_Edit->installEventFilter(this);
    bar->addWidget(Danga_Edit);
    bt_Apply = hoverButton(this, "bt_Apply", QStringLiteral("선택분류 일괄 단가수정"));
    bar->addWidget(bt_Apply);
    bar->addStretch(1);
    RzBitBtn2 = hoverButton(this, "RzBitBtn2", QStringLiteral("닫기[F12]"));
    bar->addWidget(RzBitBtn2);
    top->addLayout(bar);

    auto* grids = new QHBoxLayout;
    BuLu_DB_1 = new QTableView(this);
    BuLu_DB_1->setObjectName(QStringLiteral("BuLu_DB_1"));
    ui::bindGrid(BuLu_DB_1, bulu_, {kCategory}, {QStringLiteral("제품/상품 분류")});
    BuLu_DB_1->setMaximumWidth(260);
    JP_DB_1 = new QTableView(this);
    JP_DB_1->setObjectName(QStringLiteral("JP_DB_1"));
    QStringList fields, titles;
    for (const Column& c : kColumns) {
        fields << QString::fromLatin1(c.field);
        titles << QString::fromUtf8(c.title);
    }
    ui::bindGrid(JP_DB_1, jae_, fields, titles);
    grids->addWidget(BuLu_DB_1);
    grids->addWidget(JP_DB_1, 1);
    top->addLayout(grids, 1);

    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    RzProgressBar1->setRange(0, 1);
    RzProgressBar1->setValue(0);
    top->addWidget(RzProgressBar1);

    connect(BuLu_DB_1, &QTableView::doubleClicked, this,
            [this] { ui::runGuarded([this] { listCategoryProducts(); }); });
    // A double-click on a product lists again for the category at the left grid's cursor, not for
    // the product clicked.
    connect(JP_DB_1, &QTableView::doubleClicked, this,
            [this] { ui::runGuarded([this] { listCategoryProducts(); }); });
    connect(bt_Apply, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { bt_ApplyClick(); }); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Comes after both grids are named and bound; the destructor saves the layout in turn.
    ui::Grid_Layout_Load(this);
    showAmount(false);
    // The categories, and the products of the first one.
    ui::runGuarded([this] {
        db::QueryResult r = DM1->pFIBDatabase1->select(
            QStringLiteral("Select * From JAEPUM_BULU Order By BULU_NO"));
        bulu_->setRows(std::move(r.columns), std::move(r.rows));
        // Puts the cursor on a row, because listCategoryProducts takes its category from there.
        bulu_->first();
        listCategoryProducts();
    });
}

// The grids still exist here: Qt deletes child widgets later, in the base class destructor.
TJaePum_DanGa_Form::~TJaePum_DanGa_Form() { ui::Grid_Layout_Save(this); }

void TJaePum_DanGa_Form::listCategoryProducts() {
    ProductQuery q;
    // Equal but for the case of Latin letters, folded in SQL; no pattern, so
    // a "_" or "%" in a category name matches only itself.
    q.where = QStringLiteral("(upper(JAEGUBUNK1_S) = upper(:SJuso1))");
    q.orderBy = QStringLiteral("JAEGUBUNK1,JAEPUMNAME,GUGAEK");
    // Without a current category the parameter is a null string, so nothing is read from a row
    // that does not exist.
    q.params.insert(QStringLiteral("SJuso1"),
                    bulu_->isEmpty() || bulu_->recNo() < 0 ? QString() : bulu_->text(kCategory));
    openProductQuery(*DM1->pFIBDatabase1, *jae_, q);
    for (const Column& c : kColumns)
        if (*c.format) jae_->setDisplayFormat(QString::fromLatin1(c.field), QString::fromLatin1(c.format));
}

// Works from the text and not from amount_, which changes only when the edit loses the focus.
double TJaePum_DanGa_Form::amount() const {
    // The field shows the amount formatted or bare; both read back.
    return parseAmount(Danga_Edit->text());
}

void TJaePum_DanGa_Form::showAmount(bool editing) {
    if (editing) {
        // Fifteen digits keep 1234567 as "1234567", where the default of six would give
        // "1.23457e+06". Zero becomes an empty field, ready for typing.
        Danga_Edit->setText(amount_ == 0 ? QString() : QString::number(amount_, 'g', 15));
        // Selecting waits for the next turn of the event loop, because the mouse press that brings
        // the focus would otherwise set the caret afterwards and drop the selection. With the edit
        // as context, the call lapses if the edit is destroyed first.
        QTimer::singleShot(0, Danga_Edit, [e = Danga_Edit] { e->selectAll(); });
        return;
    }
    Danga_Edit->setText(fmt::formatFloat(amount_, QStringLiteral(",0.##;-,0.##")));
}

bool TJaePum_DanGa_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Danga_Edit) {
        if (event->type() == QEvent::FocusIn) showAmount(true);
        if (event->type() == QEvent::FocusOut) {
            // Stored first, since showAmount(false) writes the text from amount_: "15x" becomes 0
            // and the field then shows that.
            amount_ = parseAmount(Danga_Edit->text());
            showAmount(false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TJaePum_DanGa_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TJaePum_DanGa_Form::bt_ApplyClick() {
    const double value = amount();
    // Zero stands for an empty field, unreadable text and a typed 0 alike, so this window cannot
    // set a price to 0.
    if (value == 0) {
        ui::showMessage(QStringLiteral("변경할 단가금액을 먼저 입력해주세요"));
        Danga_Edit->setFocus();
        return;
    }
    const QString category =
        bulu_->isEmpty() || bulu_->recNo() < 0 ? QString() : bulu_->text(kCategory);
    // Selecting another category without a double-click leaves the old products listed; the names
    // then differ and nothing is written. An empty product list is refused too. Case is ignored
    // here as it is in the query's upper().
    const bool matches = !jae_->isEmpty() && jae_->recNo() >= 0 &&
                         category.compare(jae_->text(QStringLiteral("JAEGUBUNK1_S")),
                                          Qt::CaseInsensitive) == 0;
    if (!matches) {
        ui::showMessage(
            QStringLiteral("분류명과 상품자료와 틀립니다. 분류명을 더블클릭을 해주시기 바랍니다."));
        BuLu_DB_1->setFocus();
        return;
    }
    // The lower bound of 1 matters because Qt turns a bar with the range 0 to 0 into a busy
    // indicator.
    RzProgressBar1->setRange(0, std::max(1, jae_->rowCount()));
    RzProgressBar1->setValue(0);
    // One call changes the whole category, so the bar goes from empty to full with no steps
    // between.
    bulk::setCategoryPrice(*DM1->pFIBDatabase1, category, cb_Danga->currentText(), value);
    RzProgressBar1->setValue(RzProgressBar1->maximum());
    // The row is noted before the reload and put back within the new count: row 7 of a list that
    // now has 5 rows becomes row 4.
    const int row = jae_->recNo();
    listCategoryProducts();
    if (!jae_->isEmpty()) jae_->moveTo(std::min(row, jae_->rowCount() - 1));
    ui::showMessage(QStringLiteral("상품 단가변경을 완료했습니다."));
}

}  // namespace vimbo::products
