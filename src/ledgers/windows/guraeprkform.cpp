/*
 * Builds the pages of a trade statement for one slip, previews them in a window of their own and
 * prints them. openBuiltinStatement loads the slip, fill copies it into the datasets and variables
 * the layouts read, and QuickRep1Preview opens the window, which then owns the layout object.
 * Preview and printing both go through prepare with the window's current choices, so the paper
 * matches the screen. fill must run before QuickRep1Preview, because the window draws its first
 * pages while it is being constructed. Closing the window saves two of the choices and frees
 * window and layout together.
 */
#include "ledgers/windows/guraeprkform.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/preview/pageview.h"
#include "core/preview/printflags.h"
#include "core/preview/printform.h"
#include "core/preview/output.h"
#include "core/settings.h"
#include "customers/slipconflict.h"
#include "core/ui/radiogroup.h"

namespace vimbo::ledgers {

using statement::Paper;

namespace {

// Each button's object name is the group's name plus its position from 0, so the second item of
// RadioGroup6 is "RadioGroup6_1". The order of the items matters, since the window reads its
// choices by index.
ui::RadioGroup* radioGroup(QWidget* parent, const QString& name,
                               std::initializer_list<const char*> items) {
    auto* g = new ui::RadioGroup(parent);
    g->setObjectName(name);
    auto* l = new QVBoxLayout(g);
    int i = 0;
    for (const char* item : items) {
        auto* r = new QRadioButton(QString::fromUtf8(item), g);
        r->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i++));
        l->addWidget(r);
    }
    return g;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// ---- the layout ----

TGuRaePRKForm::TGuRaePRKForm(QObject* parent)
    : QObject(parent),
      table1_(std::make_unique<db::Dataset>(nullptr, QStringLiteral("Table1"))),
      seal_(std::make_unique<db::Dataset>(nullptr, QStringLiteral("Seal"))) {
    // The two layouts sit in reps_ at the numeric value of their Paper, and printers_ uses the
    // same index. data_ receives plain pointers to the datasets, so fill changes their contents
    // and leaves the objects themselves in place.
    setObjectName(QStringLiteral("GuRaePRKForm"));
    reps_[size_t(Paper::Form)] = statement::layout(Paper::Form);
    reps_[size_t(Paper::Plain)] = statement::layout(Paper::Plain);
    data_.addDataset(QStringLiteral("Table1"), table1_.get());
    data_.addDataset(QStringLiteral("Seal"), seal_.get());
    FormCreate();
}

TGuRaePRKForm::~TGuRaePRKForm() = default;

void TGuRaePRKForm::FormCreate() { armed_ = true; }

// Keeps the slip's key for the check made after printing, and the date for prepare. A missing key
// converts to 0. The customer's balance setting is trimmed because FormCreate compares it with the
// exact text "True".
void TGuRaePRKForm::fill(const statement::StatementData& data) {
    slipKey_ = data.slip.header.value(QStringLiteral("PANMAE_TOP_COUNT")).toInt();
    misuPrint_ = data.slip.customer.value(QStringLiteral("MISU_PRINT")).toString().trimmed();
    date_ = statement::slipDate(data);
    statement::fillTable1(*table1_, data);
    db::ColumnInfo c;
    c.name = c.field = QStringLiteral("SYS_IMAGE_1");
    // The seal image is offered to the layouts as a dataset of one row and one column.
    seal_->setRows({c}, {db::Row{data.supplier.value(QStringLiteral("SYS_IMAGE_1"))}});
    const QHash<QString, QVariant> values = statement::labelValues(data);
    for (auto it = values.begin(); it != values.end(); ++it)
        data_.setVariable(it.key(), it.value());
}

// Works once per layout object: armed_ is cleared before the window is built, and a later call
// returns null. The window takes the layout as its child, so a second window could not share it.
TGuRae_MiRi_PRKForm* TGuRaePRKForm::QuickRep1Preview(QWidget* parent) {
    if (!armed_) return nullptr;
    armed_ = false;
    auto* w = new TGuRae_MiRi_PRKForm(this, parent);
    w->showMaximized();
    return w;
}

// The choices are applied to both layouts, though only the one for the asked paper is turned into
// pages. Each call applies them anew, so nothing depends on what an earlier call chose.
report::PreparedReport TGuRaePRKForm::prepare(Paper paper, bool balances, bool dates) {
    for (report::Report& r : reps_) statement::applyChoices(r, data_, balances, dates, date_);
    return report::prepareReport(reps_[size_t(paper)], data_);
}

// Creates the printer for this paper on first use, as A4 portrait. Later calls return the same
// object, so what the user set in the dialog lasts as long as the layout object, separately for
// each paper.
QPrinter& TGuRaePRKForm::setUpPrinter(Paper paper) {
    auto& p = printers_[size_t(paper)];
    if (!p) {
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setDocName(reps_[size_t(paper)].name);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPageOrientation(QPageLayout::Portrait);
    }
    return *p;
}

void TGuRaePRKForm::forgetPrinter(Paper paper) { printers_[size_t(paper)].reset(); }

// ---- the preview window ----

const QString TGuRae_MiRi_PRKForm::kCaption = QStringLiteral("미리보기");
const QString TGuRae_MiRi_PRKForm::kHeading =
    QStringLiteral("거래명세서 미리보기-(판매전표의 내역을 출력함)");

TGuRae_MiRi_PRKForm::TGuRae_MiRi_PRKForm(TGuRaePRKForm* layout, QWidget* parent)
    : QWidget(parent, Qt::Window), layout_(layout) {
    setObjectName(QStringLiteral("GuRae_MiRi_PRKForm"));
    // Closing deletes the window, and with it the layout, which becomes its child below. Pointers
    // to either must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    layout_->setParent(this);

    auto* top = new QVBoxLayout(this);
    lb_Heading = new QLabel(kHeading, this);
    lb_Heading->setObjectName(QStringLiteral("lb_Heading"));
    QFont f = lb_Heading->font();
    f.setBold(true);
    lb_Heading->setFont(f);
    top->addWidget(lb_Heading);

    auto* bar = new QHBoxLayout;
    RadioGroup8 = radioGroup(this, QStringLiteral("RadioGroup8"),
                             {"1. 거래명세 미수금 인쇄 함.", "2. 거래명세 미수금 인쇄 안함."});
    RadioGroup6 = radioGroup(this, QStringLiteral("RadioGroup6"),
                             {"1. 폼용지 인쇄 (라인처리 안함)", "2. 순백지 인쇄 (라인처리 A4)"});
    RzCheckBox1 = new QCheckBox(QStringLiteral("날짜인쇄 안함"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    RzBitBtn3 = button(this, QStringLiteral("RzBitBtn3"), QStringLiteral("거래명세인쇄"));
    RzBitBtn2 = button(this, QStringLiteral("RzBitBtn2"), QStringLiteral("설정"));
    RzBitBtn4 = button(this, QStringLiteral("RzBitBtn4"), QStringLiteral("Skip Backward"));
    RzBitBtn5 = button(this, QStringLiteral("RzBitBtn5"), QStringLiteral("Rewind"));
    RzBitBtn6 = button(this, QStringLiteral("RzBitBtn6"), QStringLiteral("Fast Forward"));
    RzBitBtn7 = button(this, QStringLiteral("RzBitBtn7"), QStringLiteral("Skip Forward"));
    RzBitBtn1 = button(this, QStringLiteral("RzBitBtn1"), QStringLiteral("닫기(F12)"));
    bar->addWidget(RadioGroup8);
    bar->addWidget(RadioGroup6);
    bar->addWidget(RzCheckBox1);
    for (QPushButton* b : {RzBitBtn3, RzBitBtn2, RzBitBtn4, RzBitBtn5, RzBitBtn6, RzBitBtn7})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(RzBitBtn1);
    top->addLayout(bar);

    QRPreview1 = new preview::ReportPageView(this);
    QRPreview1->setObjectName(QStringLiteral("QRPreview1"));
    top->addWidget(QRPreview1, 1);

    N2 = new QAction(QStringLiteral("닫기"), this);
    N2->setObjectName(QStringLiteral("N2"));
    N2->setShortcut(Qt::Key_F12);
    N2->setShortcutContext(Qt::WindowShortcut);
    // A shortcut only works once its action is added to a widget; having the window as parent is
    // not enough.
    addAction(N2);

    connect(RzBitBtn3, &QPushButton::clicked, this, &TGuRae_MiRi_PRKForm::RzBitBtn3Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TGuRae_MiRi_PRKForm::RzBitBtn2Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TGuRae_MiRi_PRKForm::RzBitBtn4Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TGuRae_MiRi_PRKForm::RzBitBtn5Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TGuRae_MiRi_PRKForm::RzBitBtn6Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &TGuRae_MiRi_PRKForm::RzBitBtn7Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TGuRae_MiRi_PRKForm::RzBitBtn1Click);
    connect(N2, &QAction::triggered, this, &TGuRae_MiRi_PRKForm::RzBitBtn1Click);

    // Runs before the toggle signals are connected, so setting the starting choices does not
    // prepare the pages again for each control. FormCreate draws them once at its end.
    FormCreate();
    // The editor closing closes this window too, so its choices are kept.
    if (parent) parent->installEventFilter(this);
    for (QRadioButton* r : RadioGroup8->items())
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Changing the choice toggles two buttons, one off and one on. Reacting only to the
            // one switched on gives a single redraw.
            if (on) showChosen();
        });
    for (QRadioButton* r : RadioGroup6->items())
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) showChosen();
        });
    connect(RzCheckBox1, &QCheckBox::toggled, this, [this] { showChosen(); });
}

TGuRae_MiRi_PRKForm::~TGuRae_MiRi_PRKForm() = default;

void TGuRae_MiRi_PRKForm::FormCreate() {
    ui::runGuarded([&] {
        RzCheckBox1->setChecked(!settings::printIssueDate());
        // The starting choice comes from the customer's record, not from the value FormClose
        // saves. Anything but "True", an empty text included, selects the second item, which
        // leaves the balance out.
        RadioGroup8->setItemIndex(layout_->customerMisuPrint() == QLatin1String("True") ? 0 : 1);
        RadioGroup6->setItemIndex(settings::statementOnFormPaper() ? 0 : 1);
    });
    QRPreview1->setZoom(1.5);
    showChosen();
}

// With no button selected the index is -1, which counts as form paper.
Paper TGuRae_MiRi_PRKForm::paper() const {
    return RadioGroup6->itemIndex() == 1 ? Paper::Plain : Paper::Form;
}

// The check box means "no date", so it is inverted for prepare. With the first balance item
// selected and the box clear, the call is prepare(paper(), true, true).
void TGuRae_MiRi_PRKForm::showChosen() {
    ui::runGuarded([&] {
        QRPreview1->setReport(
            layout_->prepare(paper(), RadioGroup8->itemIndex() == 0, !RzCheckBox1->isChecked()));
    });
}

void TGuRae_MiRi_PRKForm::RzBitBtn3Click() {
    ui::runGuarded([&] {
        const Paper p = paper();
        // Prepared afresh from the controls instead of being taken from the preview.
        const report::PreparedReport pages =
            layout_->prepare(p, RadioGroup8->itemIndex() == 0, !RzCheckBox1->isChecked());
        bool ok;
        // A printer exists here only after its set-up was accepted for this paper; the pages then
        // go straight to it. Otherwise the shared print function handles them. The failure message
        // belongs to the first path only.
        if (QPrinter* printer = layout_->printer(p)) {
            ok = report::printOn(pages, *printer);
            if (!ok)
                ui::showMessage(QStringLiteral("[ 인쇄 실패 ] 프린터로 보내지 못했습니다."),
                                ui::Icon::Warning);
        } else {
            ok = preview::TMain_Print_Form::printFunction()(pages, false, this);
        }
        if (!ok) return;
        // Counted as printed only once the print went out.
        db::Dataset* top = DM1 ? DM1->dataset(QStringLiteral("PanTop_Query1")) : nullptr;
        // The open query may be closed, empty or on another slip by now. The key is compared so
        // that only the slip just printed gets marked.
        if (top && top->isOpen() && !top->isEmpty() &&
            top->integer(QStringLiteral("PANMAE_TOP_COUNT")) == layout_->slipKey()) {
            // A pending edit is posted before the row is marked.
            if (top->editing()) top->post();
            preview::markStatementPrinted(*top);
        }
    });
}

void TGuRae_MiRi_PRKForm::RzBitBtn2Click() {
    ui::runGuarded([&] {
        const Paper p = paper();
        // Must be read before setUpPrinter, which creates the printer. Cancelling the dialog then
        // discards only a printer made for this visit, and one accepted earlier stays.
        const bool had = layout_->printer(p) != nullptr;
        QPrintDialog dlg(&layout_->setUpPrinter(p), this);
        dlg.setWindowTitle(QStringLiteral("프린터 설정"));
        // A set-up never accepted leaves the default printer in charge.
        if (dlg.exec() != QDialog::Accepted && !had) layout_->forgetPrinter(p);
    });
}

void TGuRae_MiRi_PRKForm::RzBitBtn4Click() { QRPreview1->firstPage(); }

void TGuRae_MiRi_PRKForm::RzBitBtn5Click() {
    if (QRPreview1->currentPage() > 0) QRPreview1->priorPage();
}

void TGuRae_MiRi_PRKForm::RzBitBtn6Click() {
    // Pages count from 0: with 3 pages the last is 2, so the step is allowed from 0 and 1. With no
    // pages the limit is -1 and nothing happens.
    if (QRPreview1->currentPage() < QRPreview1->pageCount() - 1) QRPreview1->nextPage();
}

void TGuRae_MiRi_PRKForm::RzBitBtn7Click() { QRPreview1->lastPage(); }

void TGuRae_MiRi_PRKForm::RzBitBtn1Click() { close(); }

// Choices are saved counting from 1, so index 0 is stored as 1 and index 1 as 2. An unselected
// group, index -1, is raised to 0 first and also stored as 1.
void TGuRae_MiRi_PRKForm::FormClose() {
    ui::runGuarded([&] {
        settings::setChoice(QStringLiteral("P_GURAE_MISU8"),
                            std::max(0, RadioGroup8->itemIndex()) + 1);
        settings::setChoice(QStringLiteral("P_GURAE_FORM6"),
                            std::max(0, RadioGroup6->itemIndex()) + 1);
    });
}

// Closing the parent hides it, and that Hide event closes this window through closeEvent. The
// visibility test skips a window already hidden. The event is only observed and still goes on to
// the parent.
bool TGuRae_MiRi_PRKForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Hide && isVisible()) close();
    return QWidget::eventFilter(watched, event);
}

// The button, F12, the title bar and the parent's hiding all end here, so the choices are saved
// whichever way the window closes.
void TGuRae_MiRi_PRKForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

// Returns null when there is no data module, when the slip cannot be loaded, which is also
// reported to the user, or when no window was made. In the last case the unique_ptr still holds
// the layout and frees it.
QWidget* openBuiltinStatement(int slipKey, QWidget* parent) {
    if (!DM1) return nullptr;
    const std::optional<statement::StatementData> data =
        statement::loadStatement(*DM1->pFIBDatabase1, slipKey);
    if (!data) {
        ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
        return nullptr;
    }
    auto layout = std::make_unique<TGuRaePRKForm>();
    layout->fill(*data);
    TGuRae_MiRi_PRKForm* w = layout->QuickRep1Preview(parent);
    if (w) layout.release();  // the window owns it now
    return w;
}

}  // namespace vimbo::ledgers
