/*
 * Lists earlier slips and copies the marked lines of one of them into a slip editor. The window
 * title is more than a caption: slipcopy::modeOf turns it into the mode that decides which slips
 * are listed and which editor receives the copy, so takePreset sets it before the first query.
 * Geun_Top_Q holds the slips and Geun_SB_Q the lines of the current one; moving in the first
 * reloads the second, except while listing_ is set. The marks live in the line rows themselves,
 * and RzBitBtn22Click walks those rows, feeds each marked one to a SlipCopyTarget and then closes
 * the dialog.
 */
#include "purchases/windows/geunpanform.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "core/db/dataset.h"
#include "core/db/datasetmodel.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/ui/connectguarded.h"
#include "core/ui/datebox.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/namedwidgets.h"
#include "core/ui/theme.h"
#include "core/ui/windowshell.h"
#include "customers/windows/pickers.h"
#include "purchases/slipcopy.h"
#include "purchases/windows/slipcopytarget.h"
#include "sales/slipfamily.h"

namespace vimbo::purchases {

namespace {

using slipcopy::Mode;

// Line column that carries the mark: 1 is marked, any other value is not. The check box and the
// copy both go by it.
const QString kMark = QStringLiteral("H_COUNT");
// The resource's banner; the interior opener puts its own.
const QString kSaleBanner = QStringLiteral("전표내역을 판매전표로 자동 입력함.");
// The date edits' lowest date stands for an emptied date.
const QDate kEmptyDate(1800, 1, 1);

// An edit standing on its minimum date shows the special text, here a blank, so an emptied date
// does not appear as 1800-01-01. The two exit handlers look for that same date.
QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = new ui::DateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumDate(kEmptyDate);
    d->setSpecialValueText(QStringLiteral(" "));
    return d;
}

using Columns = std::vector<std::pair<const char*, const char*>>;

// Pairs of field and heading, in the order of the grid's columns. The constructor freezes the
// first two, so the date and the kind have to stay in front.
const Columns kSlipColumns = {
    {"PANMAEDATE", "전표일자"},      {"JUNPU_GUBUN_S", "구분"},     {"PANMAENAME", "거래내역"},
    {"PANMAEPAY", "합계금액"},       {"TOPGITAN2", "공급가"},       {"TOPGITAN1", "세액"},
    {"TOPGITAN3", "전미수금"},       {"T28N1", "누적잔액"},         {"IBGUM_PAY1", "수금액"},
    {"IBGUMPAY", "결제액"},          {"DCPAY", "DC액"},             {"BANGK", "통장결제"},
    {"NMONEY", "현금결제"},          {"NCACHE", "카드결제"},        {"MAEIB_MISU_PAY", "지불액"},
    {"GITANAME1", "수금/지불  참고내역"}, {"T32LOGI", "거래인쇄"},  {"JAE_VAT_SS", "세금인쇄"},
    {"TOP_SG_SERIALNUM", "전자세금SN"}, {"LOGIN_NAME", "작성자"},
};

// The constructor sets the widths of columns 0, 1 and 2 by position, meaning the mark, the number
// and the product name; reordering this list moves those widths to other fields.
const Columns kLineColumns = {
    {"H_COUNT", "선택"},          {"PANMAE_NO", "No"},
    {"S_JAEPUM_NAME", "품명"},    {"S_GUGAEK", "규격"},
    {"SURANG", "수량"},           {"DANGA", "단가"},
    {"PANMAEPAY", "금액"},        {"S_DANWI", "단위"},
    {"S_COLOR", "자재번호"},      {"S_BIGO", "비고"},
    {"S_BOGUANWICHI", "보관위치"}, {"S_JAEPUMCODE", "품명-바코드"},
    {"SAEBU_GIBUN_NAME", "구분"}, {"MAECHUL_MAEIB_HAP_SURANG", "실수량"},
    {"MAECHUL_MAEIB_HAP", "실금액"}, {"DATA_EDIT_GUBUN", "자료_구분"},
    {"DATA_EDIT_DATE", "자료수정일"},
};

// Appends to both lists without clearing them, so a caller that reuses its lists must empty them
// first. The headings are Korean and need UTF-8; the field names are plain ASCII.
void split(const Columns& columns, QStringList& fields, QStringList& titles) {
    for (const auto& [f, t] : columns) {
        fields << QString::fromLatin1(f);
        titles << QString::fromUtf8(t);
    }
}

// The line grid: only the mark is changed, as a check box, in the copy.
class MarkModel : public db::DatasetModel {
  public:
    // The model does not write the mark itself. It hands row and state to the callback, which the
    // form points at setMark.
    MarkModel(db::Dataset* lines, std::function<void(int, bool)> mark, QObject* parent)
        : db::DatasetModel(lines, parent), mark_(std::move(mark)) {}

    // The mark column alone becomes checkable; the other cells can be selected.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = db::DatasetModel::flags(index) | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (fieldAt(index.column()) == kMark) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && fieldAt(index.column()) == kMark) {
            if (role == Qt::CheckStateRole)
                return marked(index.row()) ? Qt::Checked : Qt::Unchecked;
            // The number is held back so that 0 or 1 is not painted next to the check box.
            if (role == Qt::DisplayRole) return {};
        }
        return db::DatasetModel::data(index, role);
    }
    // Accepts nothing but a check state in the mark column, so no other field can be altered
    // through the grid. The row is changed first and dataChanged sent after it, so that the view
    // repaints with the new state.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::CheckStateRole || fieldAt(index.column()) != kMark)
            return false;
        mark_(index.row(), value.toInt() == Qt::Checked);
        emit dataChanged(index, index);
        return true;
    }
    // Reads the row by its index and leaves the current row alone, which matters because painting
    // asks for many rows.
    bool marked(int row) const {
        return dataset()->valueAt(row, dataset()->fieldIndex(kMark)).toInt() == 1;
    }

  private:
    std::function<void(int, bool)> mark_;
};

}  // namespace

// Builds the window and sets the default period but runs no query; the first list comes with
// takePreset.
TGeun_Pan_Form::TGeun_Pan_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Geun_Pan_Form"));
    setWindowTitle(customers::newslip::kSlipCopyTitle);
    Geun_Top_Q = new db::Dataset(nullptr, QStringLiteral("Geun_Top_Q"), this);
    Geun_SB_Q = new db::Dataset(nullptr, QStringLiteral("Geun_SB_Q"), this);

    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    Label10 = ui::label(this, "Label10", kSaleBanner);
    QFont heading = Label10->font();
    heading.setBold(true);
    Label10->setFont(heading);
    l_INOUT = ui::label(this, "l_INOUT", QStringLiteral("매출"));
    RzBitBtn6 = ui::button(this, "RzBitBtn6", QStringLiteral("닫기[F12]"));
    RzBitBtn2 = ui::button(this, "RzBitBtn2", QStringLiteral("다시보기"));
    // The button is hidden, but its handler is still the one place that loads the list, called
    // from the presets, the period buttons and the customer search.
    RzBitBtn2->hide();
    bar->addWidget(Label10);
    bar->addWidget(l_INOUT);
    bar->addStretch();
    bar->addWidget(RzBitBtn2);
    bar->addWidget(RzBitBtn6);
    top->addLayout(bar);

    auto* search = new QHBoxLayout;
    RzBitBtn95 = ui::button(this, "RzBitBtn95", QStringLiteral("전월"));
    RzBitBtn96 = ui::button(this, "RzBitBtn96", QStringLiteral("당월"));
    PanMae_DateEdit1 = dateEdit(this, "PanMae_DateEdit1");
    PanMae_DateEdit2 = dateEdit(this, "PanMae_DateEdit2");
    ui::setSearchDates({PanMae_DateEdit1, PanMae_DateEdit2});
    Go_RzEdit1 = new QLineEdit(this);
    Go_RzEdit1->setObjectName(QStringLiteral("Go_RzEdit1"));
    Go_RzEdit1->setMaxLength(38);
    Go_RzEdit1->setToolTip(QStringLiteral("거래처 검색시 꼭 엔터를 치세요"));
    Go_RzEdit1->setPlaceholderText(QStringLiteral("거래처 검색시 꼭 엔터를 치세요"));
    QAction* find = Go_RzEdit1->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
    find->setObjectName(QStringLiteral("Go_RzEdit1_Button"));
    RzBitBtn89 = ui::button(this, "RzBitBtn89", QStringLiteral("확인"));
    search->addWidget(RzBitBtn95);
    search->addWidget(RzBitBtn96);
    search->addWidget(PanMae_DateEdit1);
    search->addWidget(new QLabel(QStringLiteral("~"), this));
    search->addWidget(PanMae_DateEdit2);
    search->addWidget(new QLabel(QStringLiteral("까지"), this));
    search->addSpacing(12);
    search->addWidget(new QLabel(QStringLiteral("거래처명"), this));
    search->addWidget(Go_RzEdit1, 1);
    search->addWidget(RzBitBtn89);
    top->addLayout(search);

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    TOP_dbgd = new ui::TkccxGrid(splitter);
    TOP_dbgd->setObjectName(QStringLiteral("TOP_dbgd"));
    QStringList fields, titles;
    split(kSlipColumns, fields, titles);
    TOP_dbgd->setColumns(fields, titles);
    TOP_dbgd->setDataSource(Geun_Top_Q);
    ui::tickPrintMarks(TOP_dbgd);
    frozen_ = new ui::FrozenColumns(TOP_dbgd, 2);

    GJ_SB_dbgd = new QTableView(splitter);
    GJ_SB_dbgd->setObjectName(QStringLiteral("GJ_SB_dbgd"));
    // The lambda ties the check boxes to setMark, so a click in the grid changes the row in
    // Geun_SB_Q that the copy reads later.
    auto* lines = new MarkModel(
        Geun_SB_Q, [this](int row, bool on) { setMark(row, on); }, GJ_SB_dbgd);
    // The lists still hold the slip columns, and split() would add to them.
    fields.clear();
    titles.clear();
    split(kLineColumns, fields, titles);
    lines->setColumns(fields, titles);
    GJ_SB_dbgd->setModel(lines);
    GJ_SB_dbgd->setSelectionBehavior(QAbstractItemView::SelectRows);
    GJ_SB_dbgd->verticalHeader()->hide();
    GJ_SB_dbgd->setColumnWidth(0, 40);
    GJ_SB_dbgd->setColumnWidth(1, 40);
    GJ_SB_dbgd->setColumnWidth(2, 180);
    splitter->addWidget(TOP_dbgd);
    splitter->addWidget(GJ_SB_dbgd);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    top->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    RzBitBtn22 = ui::button(this, "RzBitBtn22", QStringLiteral("전표을 자동입력"));
    bottom->addStretch();
    bottom->addWidget(RzBitBtn22);
    top->addLayout(bottom);

    connect(RzBitBtn2, &QPushButton::clicked, this, &TGeun_Pan_Form::RzBitBtn2Click);
    connect(RzBitBtn89, &QPushButton::clicked, this, &TGeun_Pan_Form::RzBitBtn89Click);
    connect(RzBitBtn95, &QPushButton::clicked, this, &TGeun_Pan_Form::RzBitBtn95Click);
    connect(RzBitBtn96, &QPushButton::clicked, this, &TGeun_Pan_Form::RzBitBtn96Click);
    connect(RzBitBtn22, &QPushButton::clicked, this, &TGeun_Pan_Form::RzBitBtn22Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TGeun_Pan_Form::RzBitBtn6Click);
    connect(find, &QAction::triggered, this, &TGeun_Pan_Form::Go_RzEdit1ButtonClick);
    connect(PanMae_DateEdit1, &QDateEdit::editingFinished, this,
            &TGeun_Pan_Form::PanMae_DateEdit1Exit);
    connect(PanMae_DateEdit2, &QDateEdit::editingFinished, this,
            &TGeun_Pan_Form::PanMae_DateEdit2Exit);
    // Moving in the list shows that slip's lines with fresh marks.
    connect(Geun_Top_Q, &db::Dataset::currentChanged, this, [this] {
        if (!listing_) ui::runGuarded([this] { loadLines(); });
    });
    Go_RzEdit1->installEventFilter(this);
    // Hover: the close button bold, the copy button blue and bold.
    ui::installHoverEmphasis(RzBitBtn6, false);
    ui::installHoverEmphasis(RzBitBtn22, true);

    // FormCreate: the period from January 1 to the working date.
    const QDate today = workingDay();
    // On a working date of 2024-03-15 the period runs from 2024-01-01 to 2024-03-15. takePreset
    // may replace either end.
    PanMae_DateEdit1->setDate(QDate(today.year(), 1, 1));
    PanMae_DateEdit2->setDate(today);
    resize(1000, 640);
    // Comes after the columns and widths are set up, so that the layout is applied to finished
    // grids; the destructor saves it again.
    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
}

// FormDestroy.
TGeun_Pan_Form::~TGeun_Pan_Form() { ui::Grid_Layout_Save(this); }

// Empty texts and invalid dates leave the constructor's defaults in place. The query comes last
// because it reads the title and both dates from the widgets set here.
void TGeun_Pan_Form::takePreset(const customers::newslip::SlipCopyPreset& preset) {
    if (!preset.title.isEmpty()) setWindowTitle(preset.title);
    if (!preset.kind.isEmpty()) l_INOUT->setText(preset.kind);
    if (!preset.banner.isEmpty()) Label10->setText(preset.banner);
    if (preset.from.isValid()) PanMae_DateEdit1->setDate(preset.from);
    if (preset.to.isValid()) PanMae_DateEdit2->setDate(preset.to);
    RzBitBtn2Click();
}

// The main form's date goes first and the session's stands in when there is no main form. A text
// that is not yyyy-MM-dd gives the computer's own date.
QDate TGeun_Pan_Form::workingDay() const {
    const QDate d = QDate::fromString(Main_Form ? Main_Form->workingDate() : session().workingDate,
                                      QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}

// ---- the list -------------------------------------------------------------------------------

void TGeun_Pan_Form::RzBitBtn2Click() {
    ui::runGuarded([&] {
        const std::optional<Mode> mode = slipcopy::modeOf(windowTitle());
        slipcopy::SourceFilter f;
        // A title that matches no mode still lists slips, as for a sale, but the copy then does
        // nothing.
        f.mode = mode.value_or(Mode::Sale);
        db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
        // Key 0 stands for no open customer.
        f.customerKey =
            go->isOpen() && !go->isEmpty() ? go->integer(QStringLiteral("GOGAEKCOUNT")) : 0;
        f.name = Go_RzEdit1->text();
        f.from = PanMae_DateEdit1->date();
        f.to = PanMae_DateEdit2->date();
        // The query runs before the list is touched, so a failure here leaves the old rows on
        // screen.
        db::QueryResult r = slipcopy::sourceSlips(*DM1->pFIBDatabase1, f);
        listing_ = true;
        TOP_dbgd->setUpdatesEnabled(false);
        try {
            Geun_Top_Q->setRows(std::move(r.columns), std::move(r.rows));
            Geun_Top_Q->setDisplayFormat(QStringLiteral("PANMAEDATE"), QStringLiteral("yy-mm-dd"));
            for (const char* c : {"PANMAEPAY", "TOPGITAN2", "TOPGITAN1", "TOPGITAN3", "T28N1",
                                  "IBGUM_PAY1", "IBGUMPAY", "DCPAY", "BANGK", "NMONEY", "NCACHE",
                                  "MAEIB_MISU_PAY"})
                Geun_Top_Q->setDisplayFormat(QString::fromLatin1(c), QStringLiteral("#,###"));
            // The newest slip is the one offered first.
            Geun_Top_Q->last();
        } catch (...) {
            // Both settings have to be undone on this path too. A listing_ left set would stop the
            // lines from following the list, and the grid would stay unpainted.
            listing_ = false;
            TOP_dbgd->setUpdatesEnabled(true);
            throw;
        }
        listing_ = false;
        TOP_dbgd->setUpdatesEnabled(true);
        // The current-row signals were ignored during the fill, so the lines of the slip now
        // current are loaded here, once.
        loadLines();
    });
}

// Replaces all rows of Geun_SB_Q, so marks set on the slip shown before are gone. It lets
// exceptions out; both callers run it inside runGuarded.
void TGeun_Pan_Form::loadLines() {
    const bool onSlip = Geun_Top_Q->isOpen() && !Geun_Top_Q->isEmpty();
    // Without a slip the lines' columns stay, with no rows.
    db::QueryResult r = slipcopy::sourceLines(
        *DM1->pFIBDatabase1, onSlip ? Geun_Top_Q->integer(QStringLiteral("PANMAE_TOP_COUNT")) : 0);
    Geun_SB_Q->setRows(std::move(r.columns), std::move(r.rows));
    for (const char* c : {"SURANG", "DANGA"})
        Geun_SB_Q->setDisplayFormat(QString::fromLatin1(c), QStringLiteral("#,##0.##"));
    Geun_SB_Q->setDisplayFormat(QStringLiteral("PANMAEPAY"), QStringLiteral("#,##0"));
    Geun_SB_Q->setDisplayFormat(QStringLiteral("MAECHUL_MAEIB_HAP_SURANG"),
                                QStringLiteral("#,###.##"));
    Geun_SB_Q->setDisplayFormat(QStringLiteral("DATA_EDIT_DATE"),
                                QStringLiteral("yy-mm-dd hh:nn:ss"));
    Geun_SB_Q->first();
}

void TGeun_Pan_Form::setMark(int row, bool on) {
    // The copy's own rows: nothing reaches the database.
    Geun_SB_Q->moveTo(row);
    Geun_SB_Q->edit();
    Geun_SB_Q->setValue(kMark, on ? 1 : 0);
    Geun_SB_Q->post();
}

// ---- period -----------------------------------------------------------------------------------

void TGeun_Pan_Form::RzBitBtn95Click() {
    const QDate today = workingDay();
    // One day before the first of this month is the last day of the previous one, whatever its
    // length and across the year's end. From 2024-03-15 it is 2024-02-29, which gives 2024-02-01
    // to 2024-02-29; from any day in January 2024 it gives December 2023.
    const QDate lastOfPrevious = QDate(today.year(), today.month(), 1).addDays(-1);
    PanMae_DateEdit1->setDate(QDate(lastOfPrevious.year(), lastOfPrevious.month(), 1));
    PanMae_DateEdit2->setDate(lastOfPrevious);
    RzBitBtn2Click();
}

// Ends at the working date, not at the end of the month.
void TGeun_Pan_Form::RzBitBtn96Click() {
    const QDate today = workingDay();
    PanMae_DateEdit1->setDate(QDate(today.year(), today.month(), 1));
    PanMae_DateEdit2->setDate(today);
    RzBitBtn2Click();
}

// An emptied start becomes the first day of the working month, not the January 1 the dialog opens
// with. Only the field is corrected; the list is not loaded again.
void TGeun_Pan_Form::PanMae_DateEdit1Exit() {
    if (PanMae_DateEdit1->date() != kEmptyDate) return;
    const QDate today = workingDay();
    PanMae_DateEdit1->setDate(QDate(today.year(), today.month(), 1));
}

void TGeun_Pan_Form::PanMae_DateEdit2Exit() {
    if (PanMae_DateEdit2->date() == kEmptyDate) PanMae_DateEdit2->setDate(workingDay());
}

// ---- customer search --------------------------------------------------------------------------

void TGeun_Pan_Form::Go_RzEdit1ButtonClick() {
    // Set only when a customer was settled on, so an unknown name or a cancelled choice leaves the
    // list as it is. The reload waits until the guarded block is over, since RzBitBtn2Click has
    // one of its own.
    bool found = false;
    ui::runGuarded([&] {
        db::Dataset* temp = DM1->dataset(QStringLiteral("Go_Temp_Query2"));
        const bool administrator = Main_Form ? Main_Form->administrator() : session().administrator;
        const int n = slipcopy::openCustomerSearch(*temp, Go_RzEdit1->text(), administrator);
        if (n == 0) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 입력하신 거래처명이 없습니다.. 다시한번 "
                                           "확인하시기 바랍니다."),
                            QStringLiteral("자료없음"));
            return;
        }
        // A single match is taken without asking. With several, the name is read afterwards from
        // the current row of Go_Temp_Query2, so the picker has to leave that dataset on the chosen
        // customer.
        if (n > 1 && !customers::chooseFromTempCustomers(this)) return;
        Go_RzEdit1->setText(temp->text(QStringLiteral("GOGAEKNAME")));
        RzBitBtn89->setFocus();
        found = true;
    });
    if (found) RzBitBtn2Click();
}

// ---- copy -------------------------------------------------------------------------------------

void TGeun_Pan_Form::RzBitBtn22Click() {
    ui::runGuarded([&] {
        const std::optional<Mode> mode = slipcopy::modeOf(windowTitle());
        if (!mode) return;
        const std::unique_ptr<SlipCopyTarget> target = openTarget(*mode);
        if (!target || !Geun_SB_Q->isOpen() || Geun_SB_Q->isEmpty()) return;
        // The grid does not follow the copy's walk.
        GJ_SB_dbgd->setUpdatesEnabled(false);
        const QString amountChoice = settings::option(QStringLiteral("P_PAN_HAP"));
        const QString sourceName = Geun_Top_Q->text(QStringLiteral("PANMAENAME"));
        // Every key the copy draws, in one commit before the first line.
        std::vector<slipcopy::TypedRow> marked;
        // Both passes use the same test and the same typedRow arguments, so the rows the keys are
        // reserved for are the rows added later.
        for (int row = 0; row < Geun_SB_Q->rowCount(); ++row) {
            Geun_SB_Q->moveTo(row);
            if (Geun_SB_Q->integer(kMark) == 1)
                marked.push_back(slipcopy::typedRow(*mode, *Geun_SB_Q, amountChoice));
        }
        // Held in a variable until the block ends, so the reservation object outlives the add()
        // calls below.
        const std::unique_ptr<KeyReserve> keys =
            slipcopy::reserveCopyKeys(*DM1->pFIBDatabase1, *mode, marked);
        auto meter = std::make_unique<TMain_Temp_Bar_2_Form>(this);
        // The meter counts all lines, marked or not: with 10 lines and 3 marks it makes 10 steps
        // while 3 lines are added.
        meter->start(Geun_SB_Q->rowCount());
        // The editor may go away during the walk, so alive() is asked before each row and once
        // more after the loop, before the terms and the tax choice touch it.
        for (int row = 0; row < Geun_SB_Q->rowCount() && target->alive(); ++row) {
            Geun_SB_Q->moveTo(row);
            if (Geun_SB_Q->integer(kMark) == 1) {
                target->reset();
                if (*mode == Mode::Interior) {
                    // A title already typed in the editor is kept. Only an empty one, or one still
                    // holding the writing mark, takes the source slip's name, and that happens
                    // before add() because an interior slip needs its title before the first line.
                    const QString name = target->slipName();
                    if (name.isEmpty() || name == Slip_Writing_Mark) target->setSlipName(sourceName);
                }
                target->fillRow(slipcopy::typedRow(*mode, *Geun_SB_Q, amountChoice));
                // A refused line shows the editor's message; the copy goes on.
                target->add();
            }
            meter->step();
        }
        if (!target->alive()) return;
        // Only quotations take over the terms: four header columns, plus whether the source slip
        // was an official letter.
        if (*mode == Mode::Quotation) {
            QVariantMap terms;
            for (const char* f : {"NABPUM_YESNO", "NABPUM_DATE", "GULJAE_IF", "NABPUM_JANGSO"})
                terms.insert(QString::fromLatin1(f), Geun_Top_Q->value(QString::fromLatin1(f)));
            target->copyTerms(terms, Geun_Top_Q->text(QStringLiteral("JUNPU_GUBUN_S")) ==
                                         sales::kOfficialLetterText);
        }
        const int vat = slipcopy::vatItemOf(Geun_Top_Q->text(QStringLiteral("TOPGITAS3")));
        // A negative result means there is no tax choice to carry over, and the editor keeps its
        // own.
        if (vat >= 0) target->chooseVat(vat);
        target->reset();
    });
    // Stands outside the guarded block so that the early returns, which leave only the lambda,
    // cannot leave the grid without painting.
    GJ_SB_dbgd->setUpdatesEnabled(true);
    close();
}

// ---- keys ---------------------------------------------------------------------------------

void TGeun_Pan_Form::keyPressEvent(QKeyEvent* event) {
    const bool plain =
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (event->key() == Qt::Key_F12 && plain) {
        RzBitBtn6Click();
        return;
    }
    // Esc closes as the close button does; Enter presses nothing by itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

bool TGeun_Pan_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Go_RzEdit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter in the customer name starts the search and stops here; passed on, it would
            // reach the edit and then the dialog as well.
            Go_RzEdit1ButtonClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vimbo::purchases
