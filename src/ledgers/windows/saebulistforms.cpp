/*
 * Builds two read-only dialogs that list slip lines for a period, on a common base that owns the
 * controls, the dataset and the search. A derived constructor adds its own search fields to the
 * row the base left open, makes its connections and calls finishCreation() last. A search gathers
 * the controls into a LineListFilter, lets the derived window add its part through fillFilter(),
 * turns the result into SQL with lineListSelect() and opens the dataset behind the grid. Both
 * windows take the current customer from the shared Go_Query1 of DM1, and a double-click in the
 * all-lines window reloads that same dataset.
 */
#include "ledgers/windows/saebulistforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/datebox.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/theme.h"
#include "core/ui/windowshell.h"
#include "core/ui/windowregistry.h"
#include "core/searchtext.h"
#include "core/ui/namedwidgets.h"
#include "customers/hub/mainhubform.h"
#include "customers/hubqueries.h"
#include "products/productpicks.h"
#include "products/windows/productdialogs.h"
#include "products/windows/productpickers.h"

namespace vimbo::ledgers {

// Replaces the window's own heading for users without administrator rights. It has to agree with
// search(), which forces the kind to sales for the same users.
const QString SaeBuListBase::kSalesOnlyHeading =
    QStringLiteral("전체 세부전표 리스트 [판매(매출) 전표만 볼수있습니다.]");

namespace {

// Pairs of field name and column title. The constructor splits them into two parallel lists, so
// the order here is the order handed to the grid. Field names are decoded as Latin-1 and titles as
// UTF-8, so Korean text belongs in the second place only.
const char* const kColumns[][2] = {
    {"PANMAEDATE", "전표일자"},       {"SAEBU_GIBUN_NAME", "구분"},
    {"S_TOP_GOGAEKNAME", "거래처명"}, {"S_TOP_GOGUBUN_S", "업체구분"},
    {"S_TOP_DAMDANGNAME_S", "담당자명"}, {"S_TOP_GO_JIYEG_S", "지역그룹"},
    {"S_JAEPUM_NAME", "품명"},        {"S_GUGAEK", "규격"},
    {"SURANG", "수량"},               {"DANGA", "단가"},
    {"PANMAEPAY", "금액"},            {"S_DANWI", "단위"},
    {"S_COLOR", "자재번호"},          {"S_BIGO", "비고"},
    {"S_BOGUANWICHI", "보관위치"},    {"S_JAEPUMCODE", "품명-바코드"},
    {"MAECHUL_MAEIB_HAP_SURANG", "실수량"}, {"MAECHUL_MAEIB_HAP", "실금액"},
    {"J_MAEIB_DANGA_SUN", "이익금"},  {"SB_J_MAEIB_DANGA_SUN_PER", "이익률%"},
    {"DATA_EDIT_GUBUN", "자료_구분"}, {"DATA_EDIT_DATE", "자료수정일"},
};

const QString kNoDataTitle = QStringLiteral("자료없음");

using ui::button;

// Hands back the same pointer with its own type, so a widget can be created, named and assigned in
// one expression.
template <class T>
T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The file name is appended without a separator, so path() has to end with one. A new IniFile is
// made for each call.
IniFile configIni() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); }
// Place of the exact-name choice of the product window. Its constructor reads it and its
// destructor writes it, so both must go on using the same section and key.
const QString kExactSection = QStringLiteral("프로그램정보");
const QString kExactKey = QStringLiteral("세부화면_품명");

// Key of the customer on the current row of Go_Query1, or 0 when there is no data module, no such
// dataset, or the dataset is closed or empty. The tests run left to right, so a null pointer is
// never asked whether it is open.
int currentCustomer() {
    db::Dataset* go = DM1 ? DM1->dataset(QStringLiteral("Go_Query1")) : nullptr;
    return go && go->isOpen() && !go->isEmpty() ? go->integer(QStringLiteral("GOGAEKCOUNT")) : 0;
}

}  // namespace

// ---- both windows --------------------------------------------------------------------

SaeBuListBase::SaeBuListBase(LineList list, const QString& formName, const QString& caption,
                             const QString& heading, const QString& allKinds, int scope,
                             QWidget* parent)
    : QDialog(parent), list_(list) {
    setObjectName(formName);
    setWindowTitle(caption);
    // Read once and kept for the life of the window. The heading, the export button and the
    // restriction to sales lines all rest on this one value, so they can't disagree with each
    // other.
    administrator_ = Main_Form ? Main_Form->administrator() : session().administrator;
    // Owned by the dialog and deleted with it. DM1 has to exist before one of these windows is
    // created.
    SaeBu_List_Q = new db::Dataset(DM1->pFIBDatabase1, QStringLiteral("SaeBu_List_Q"), this);

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    RzLabel1 = named(new QLabel(administrator_ ? heading : kSalesOnlyHeading, this), "RzLabel1");
    DateEdit1 = named(new ui::DateBox(this), "DateEdit1");
    DateEdit2 = named(new ui::DateBox(this), "DateEdit2");
    ui::setSearchDates({DateEdit1, DateEdit2});
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // Both ends start on the working date, a period of one day. The product window widens this
        // to the month in its own constructor.
        d->setDate(workingDate());
    }
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("전월"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("당월"));
    RzBitBtn50 = button(this, "RzBitBtn50", QStringLiteral("확인"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("엑셀전환"));
    RzBitBtn4 = button(this, "RzBitBtn4", QStringLiteral("닫기[F12]"));
    top->addWidget(RzLabel1);
    top->addStretch();
    top->addWidget(DateEdit1);
    top->addWidget(new QLabel(QStringLiteral("~"), this));
    top->addWidget(DateEdit2);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn50, RzBitBtn3, RzBitBtn4}) top->addWidget(b);
    v->addLayout(top);

    auto* row = new QHBoxLayout;
    cb_GB = named(new QComboBox(this), "cb_GB");
    // The "all" entry must stay at index 0, because search() takes an index above 0 as a real kind
    // and passes its text on.
    cb_GB->addItem(allKinds);
    cb_GB->addItems(lineKinds());
    cb_Jun_Dan = named(new QComboBox(this), "cb_Jun_Dan");
    cb_Jun_Dan->addItems({QStringLiteral("개별업체"), QStringLiteral("전체업체")});
    // 0 limits the list to the current customer and 1 takes all of them. The all-lines window
    // passes 1 and the product window 0.
    cb_Jun_Dan->setCurrentIndex(scope);
    row->addWidget(new QLabel(QStringLiteral("구분"), this));
    row->addWidget(cb_GB);
    row->addWidget(cb_Jun_Dan);
    // Created here but put into no layout. The derived addSearchFields() decides where it goes in
    // the row.
    RzEdit2 = named(new QLineEdit(this), "RzEdit2");
    // Kept for the derived constructors. A virtual call from this constructor would not reach the
    // derived class, so each window fills the row itself once the base is complete.
    searchRow_ = row;
    v->addLayout(row);

    DBGridEh1 = named(new ui::TkccxGrid(this), "DBGridEh1");
    QStringList fields, titles;
    for (const auto& c : kColumns) {
        fields << QString::fromLatin1(c[0]);
        titles << QString::fromUtf8(c[1]);
    }
    DBGridEh1->setColumns(fields, titles);
    DBGridEh1->setDataSource(SaeBu_List_Q);
    v->addWidget(DBGridEh1, 1);
    resize(1000, 620);

    // Without the administrator's rights: no export.
    RzBitBtn3->setVisible(administrator_);
    // RzBitBtn2 is left out on purpose of this list: each derived constructor connects it.
    // Connecting it here as well would run the search twice for one click.
    connect(RzBitBtn50, &QPushButton::clicked, this, &SaeBuListBase::RzBitBtn50Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &SaeBuListBase::RzBitBtn1Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &SaeBuListBase::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &QDialog::close);
}

// Call it at the end of the derived constructor, so that layout and theme are applied to a window
// that already has its own search fields.
void SaeBuListBase::finishCreation() {
    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
}

// The derived destructor has already run, but the child widgets live until the QWidget destructor,
// so the grid can still be read here.
SaeBuListBase::~SaeBuListBase() { ui::Grid_Layout_Save(this); }

// Falls back to today when the text is empty or no real date; "2024-02-30", for example, gives
// today.
QDate SaeBuListBase::workingDate() const {
    const QString text = Main_Form ? Main_Form->workingDate() : session().workingDate;
    const QDate d = QDate::fromString(text, Qt::ISODate);
    return d.isValid() ? d : QDate::currentDate();
}

// The common way into search(). The month buttons, the all-lines window's combo boxes and the
// preset end here too, so they all run under the same guard.
void SaeBuListBase::RzBitBtn50Click() {
    ui::runGuarded([this] { search(); });
}

void SaeBuListBase::RzBitBtn1Click() {
    // Counted from the working date, not from the dates in the boxes, so a second press gives the
    // same period again and does not go back another month.
    const Period p = previousMonth(workingDate());
    DateEdit1->setDate(p.from);
    DateEdit2->setDate(p.to);
    RzBitBtn50Click();
}

// Reads the controls afresh on each run, so a change made since the last search counts without
// further bookkeeping.
void SaeBuListBase::search() {
    LineListFilter f;
    f.from = DateEdit1->date();
    f.to = DateEdit2->date();
    // The customer is looked up at this moment, so the list follows whichever customer Go_Query1
    // stands on when the search runs, not the one from when the window opened.
    if (cb_Jun_Dan->currentIndex() == 0) f.customerKey = currentCustomer();
    // This has to stay ahead of the restriction below, or the kind picked in the box would replace
    // the forced one.
    if (cb_GB->currentIndex() > 0) f.kind = cb_GB->currentText();
    // The heading promises only sales lines to other users.
    if (!administrator_) f.kind = QStringLiteral("매출");
    // Runs after the restriction to sales lines, so an override must leave f.kind alone. The two
    // present ones set only text, name and size fields.
    fillFilter(f);
    const LineListSelect s = lineListSelect(list_, f);
    // Closed before its SQL is replaced. clearParams() then drops the values of the previous
    // search, so only the names that belong to this statement are bound.
    SaeBu_List_Q->close();
    SaeBu_List_Q->setSelectSql(s.sql);
    SaeBu_List_Q->clearParams();
    for (auto it = s.params.begin(); it != s.params.end(); ++it)
        SaeBu_List_Q->setParam(it.key(), it.value());
    SaeBu_List_Q->open();
    // Up to two decimals, for quantities, prices and percentages: 1234.5 reads 1,234.5. The
    // amounts in the second loop are shown as whole numbers.
    const QString fine = QStringLiteral("#,##0.##");
    for (const char* c : {"SURANG", "DANGA", "MAECHUL_MAEIB_HAP_SURANG", "MAECHUL_MAEIB_HAP",
                          "J_MAEIB_DANGA_SUN", "SB_J_MAEIB_DANGA_SUN_PER", "BOX_JAEGO"})
        SaeBu_List_Q->setDisplayFormat(QString::fromLatin1(c), fine);
    for (const char* c : {"PANMAEPAY", "PANMAE_NO"})
        SaeBu_List_Q->setDisplayFormat(QString::fromLatin1(c), QStringLiteral("#,##0"));
    // A date such as 2024-03-05 reads 24-03-05. In the time format below, nn stands for minutes
    // because mm is already the month.
    SaeBu_List_Q->setDisplayFormat(QStringLiteral("PANMAEDATE"), QStringLiteral("yy-mm-dd"));
    SaeBu_List_Q->setDisplayFormat(QStringLiteral("DATA_EDIT_DATE"),
                                   QStringLiteral("yy-mm-dd hh:nn:ss"));
}

void SaeBuListBase::RzBitBtn3Click() {
    ui::runGuarded([this] {
        // Neither constructor runs a search, so the dataset can still be closed here. That is
        // tested before asking whether it is empty.
        if (!SaeBu_List_Q->isOpen() || SaeBu_List_Q->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("엑셀불가"));
            return;
        }
        ui::Grid_To_Excel(DBGridEh1);
    });
}

void SaeBuListBase::keyPressEvent(QKeyEvent* event) {
    // Only F12 without Shift, Ctrl or Alt closes the window. Other keys go on to QDialog, which
    // keeps its own handling of Esc.
    if (event->key() == Qt::Key_F12 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- all lines ----------------------------------------------------------------------

TPanMae_SaeBuList_Form::TPanMae_SaeBuList_Form(QWidget* parent)
    : SaeBuListBase(LineList::AllLines, QStringLiteral("PanMae_SaeBuList_Form"),
                    QStringLiteral("전체 세부자료 보기"), QStringLiteral("전체 세부전표 리스트"),
                    QStringLiteral("전체보기"), 1, parent) {
    // Must come before the connections below, since it creates cb_Jae_Bigo, which has no value
    // until then.
    addSearchFields(searchRow_);
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] {
        const Period p = currentMonth(workingDate());
        DateEdit1->setDate(p.from);
        DateEdit2->setDate(p.to);
        RzBitBtn50Click();
    });
    // activated is sent only when the user picks an entry, so setting an index from code starts no
    // search.
    for (QComboBox* c : {cb_GB, cb_Jun_Dan, cb_Jae_Bigo})
        connect(c, &QComboBox::activated, this, &SaeBuListBase::RzBitBtn50Click);
    connect(RzEdit2, &QLineEdit::returnPressed, this, &SaeBuListBase::RzBitBtn50Click);
    connect(DBGridEh1, &ui::TkccxGrid::doubleClicked, this,
            &TPanMae_SaeBuList_Form::DBGridEh1DblClick);
    finishCreation();
}

void TPanMae_SaeBuList_Form::addSearchFields(QHBoxLayout* row) {
    RzEdit2->setMaxLength(30);
    cb_Jae_Bigo = named(new QComboBox(this), "cb_Jae_Bigo");
    // The order of these entries must match the values of LineText, because fillFilter() casts the
    // index straight to it.
    cb_Jae_Bigo->addItems({QStringLiteral("품명/규격 검색"), QStringLiteral("자재/비고 검색"),
                           QStringLiteral("품목_바코드")});
    row->addWidget(cb_Jae_Bigo);
    row->addWidget(RzEdit2);
    row->addStretch();
}

void TPanMae_SaeBuList_Form::fillFilter(LineListFilter& f) {
    f.text = RzEdit2->text();
    // A combo box without a selection reports -1. That is raised to 0, so it counts as the first
    // entry, name and size.
    f.textField = static_cast<LineText>(std::max(0, cb_Jae_Bigo->currentIndex()));
}

// Loads the line's customer into Go_Query1, then looks for its slip. The window closes only when
// the slip is found; otherwise a message tells which of the two was not there.
void TPanMae_SaeBuList_Form::DBGridEh1DblClick() {
    ui::runGuarded([this] {
        if (!SaeBu_List_Q->isOpen() || SaeBu_List_Q->isEmpty()) {
            ui::showMessage(QStringLiteral("[자료없음] 자료가 없습니다..."),
                            QStringLiteral("자료이동불가"));
            return;
        }
        const QVariant customer = SaeBu_List_Q->value(QStringLiteral("SAE_GO_COUNT"));
        const QVariant slip = SaeBu_List_Q->value(QStringLiteral("PANMAE_TOP_COUNT"));
        db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
        // Leaves Go_Query1 holding this one customer, also when the slip is not found and the
        // window stays open. The next search for a single customer then uses the new one. A null
        // customer is bound as -1.
        DM1->Open_Select(go, QStringLiteral("GoGaek"), QStringLiteral("*"),
                         QStringLiteral("GOGAEKCOUNT = :SJuso2"), QString(), QString(), 0,
                         {{QStringLiteral("SJuso2"), customer.isNull() ? QVariant(-1) : customer}});
        // The result is kept and judged after the customer check, so a missing customer is
        // reported as such and not as a missing slip. A null slip number becomes 0.
        const bool found = customers::hub::locateSlip(*DM1, slip.toInt());
        if (!go->isOpen() || go->isEmpty()) {
            ui::showMessage(QStringLiteral("[자료없음] 찾고자 하는 거래처/업체가 없습니다."),
                            kNoDataTitle);
            return;
        }
        if (found) {
            close();
            return;
        }
        ui::showMessage(QStringLiteral("[ 자료없음] 찾고자 하는 자료가 없습니다."), kNoDataTitle);
    });
}

// ---- one product's lines ------------------------------------------------------------

TPanMae_SaeBuList_2_Form::TPanMae_SaeBuList_2_Form(QWidget* parent)
    : SaeBuListBase(LineList::ProductLines, QStringLiteral("PanMae_SaeBuList_2_Form"),
                    QStringLiteral("전표 세부 거래내역"), QStringLiteral("전표 세부거래내역"),
                    QStringLiteral("전체"), 0, parent) {
    addSearchFields(searchRow_);
    // The same button under a second name, not another one. It is renamed before finishCreation(),
    // and from then on a lookup by the object name RzBitBtn2 does not find it in this window.
    RzBitBtn96 = RzBitBtn2;
    RzBitBtn96->setObjectName(QStringLiteral("RzBitBtn96"));
    connect(RzBitBtn96, &QPushButton::clicked, this, &TPanMae_SaeBuList_2_Form::RzBitBtn96Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TPanMae_SaeBuList_2_Form::RzBitBtn5Click);
    RzEdit2->installEventFilter(this);
    // Only the text "1" ticks the box. A value that is absent or different leaves it clear.
    cb_JP->setChecked(configIni().readString(kExactSection, kExactKey) == QLatin1String("1"));
    // Sets the month without searching. The list stays empty until the user starts a search or
    // takePreset() does.
    const Period p = currentMonth(workingDate());
    DateEdit1->setDate(p.from);
    DateEdit2->setDate(p.to);
    finishCreation();
}

TPanMae_SaeBuList_2_Form::~TPanMae_SaeBuList_2_Form() {
    // The check box is a child widget and still exists at this point. Clear is stored as an empty
    // text, which the constructor reads back as not ticked.
    configIni().writeString(kExactSection, kExactKey,
                            cb_JP->isChecked() ? QStringLiteral("1") : QString());
}

// Creates RzEdit3, RzBitBtn5 and cb_JP, which the constructor uses right afterwards, so it has to
// be called first there.
void TPanMae_SaeBuList_2_Form::addSearchFields(QHBoxLayout* row) {
    RzEdit3 = named(new QLineEdit(this), "RzEdit3");
    RzEdit2->setMaxLength(40);
    RzEdit3->setMaxLength(40);
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("찾기"));
    cb_JP = named(new QCheckBox(QStringLiteral("품명 정확한 명칭으로 찾기"), this), "cb_JP");
    row->addWidget(new QLabel(QStringLiteral("품명"), this));
    row->addWidget(RzEdit2);
    row->addWidget(RzBitBtn5);
    row->addWidget(new QLabel(QStringLiteral("규격"), this));
    row->addWidget(RzEdit3);
    row->addWidget(cb_JP);
    row->addStretch();
}

void TPanMae_SaeBuList_2_Form::fillFilter(LineListFilter& f) {
    // With this option set to "2" the size box itself is emptied, so the user sees that the size
    // takes no part in the search. A size from a preset or from the product search is dropped here
    // as well.
    if (settings::option(QStringLiteral("P_GuGaek5")) == QLatin1String("2")) RzEdit3->clear();
    f.name = RzEdit2->text();
    f.spec = RzEdit3->text();
    f.exactName = cb_JP->isChecked();
}

void TPanMae_SaeBuList_2_Form::takePreset(const customers::newslip::LineHistoryPreset& preset) {
    RzEdit2->setText(preset.name);
    RzEdit3->setText(preset.spec);
    // With only one of the two filled, the texts are put in the boxes and the user starts the
    // search. With both, the period is reset to the current month, replacing dates chosen before.
    if (!preset.name.isEmpty() && !preset.spec.isEmpty()) RzBitBtn96Click();
}

void TPanMae_SaeBuList_2_Form::RzBitBtn96Click() {
    const Period p = currentMonth(workingDate());
    DateEdit1->setDate(p.from);
    DateEdit2->setDate(p.to);
    RzBitBtn50Click();
}

// Looks up products by the typed name or code and copies the chosen one into the name and size
// boxes. One hit is taken at once, several open a picker, none gives a message. It does not search
// the slip lines itself.
void TPanMae_SaeBuList_2_Form::RzBitBtn5Click() {
    ui::runGuarded([this] {
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        products::ProductQuery q;
        q.where = QStringLiteral("(JAE_STOP = :A_JAE_STOP)");
        q.params.insert(QStringLiteral("A_JAE_STOP"), QStringLiteral("사용"));
        const QString text = RzEdit2->text().trimmed();
        // With nothing typed, no text condition is added and the query covers every product whose
        // JAE_STOP is "사용".
        if (!text.isEmpty()) {
            // The parameter is folded by the server too, so extended syllables match.
            q.where += QStringLiteral(
                           " and (( upper(JaePumName) like upper(%1)) OR ( upper(JaePumCode) like "
                           "upper(%2)))")
                           .arg(containsParam(150, QStringLiteral("SJuso1")),
                                containsParam(150, QStringLiteral("SJuso2")));
            // One pattern serves both parameters, so a hit in the name or in the code is enough.
            // Keep its 150 equal to the length given to containsParam() above.
            const QString pattern = containsPattern(text, 150);
            q.params.insert(QStringLiteral("SJuso1"), pattern);
            q.params.insert(QStringLiteral("SJuso2"), pattern);
        }
        q.orderBy = QStringLiteral("JAEPUMNAME,GUGAEK,JAEGUBUNK1");
        products::openProductQuery(*DM1->pFIBDatabase1, *jae, q);
        if (jae->isEmpty()) {
            ui::showMessage(QStringLiteral("[상품없음] 찾는 상품이 없습니다."));
            RzEdit2->setFocus();
            return;
        }
        // The picker works on the shared Jae_Q1: nothing is passed back, and the code below reads
        // whichever row is current there. Without a choice the boxes keep their text.
        if (jae->rowCount() > 1) {
            jae->first();
            auto picker = std::make_unique<products::TJaePum_DongName_Form>(this);
            ui::prepareWindow(picker.get());
            picker->exec();
            if (!picker->chosen()) return;
        }
        // The outcome is not looked at, so the product is taken over whether or not a warning
        // appeared.
        products::warnOfShortStock(this, jae->number(QStringLiteral("HEUNJAEGO")), false);
        RzEdit2->setText(jae->text(QStringLiteral("JAEPUMNAME")));
        RzEdit3->setText(jae->text(QStringLiteral("GUGAEK")));
        RzEdit3->setFocus();
    });
}

bool TPanMae_SaeBuList_2_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RzEdit2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter are different keys in Qt. Returning true ends the event
        // here; passed on, it could also press a default button of the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RzBitBtn5Click();
            return true;
        }
    }
    return SaeBuListBase::eventFilter(watched, event);
}

// ---- registration -------------------------------------------------------------------

void registerLineListWindows() {
    // Ties the class name to a function that creates the window, so callers can open it by name.
    // The window is returned without being shown.
    registerWindow(QStringLiteral("TPanMae_SaeBuList_Form"),
                   [](QWidget* parent, const QVariantMap& args) {
                       auto* w = new TPanMae_SaeBuList_Form(parent);
                       // The customer window opens it on one period, searched at once.
                       const QDate from = QDate::fromString(
                           args.value(QStringLiteral("dateFrom")).toString(), Qt::ISODate);
                       const QDate to = QDate::fromString(
                           args.value(QStringLiteral("dateTo")).toString(), Qt::ISODate);
                       // An argument that was not given turns into an invalid date. Unless both
                       // are valid, the window keeps the working date and runs no search. The
                       // dates go in before the click because the search reads them from the
                       // boxes.
                       if (from.isValid() && to.isValid()) {
                           w->DateEdit1->setDate(from);
                           w->DateEdit2->setDate(to);
                           w->RzBitBtn50Click();
                       }
                       return w;
                   });
    // The arguments are ignored here, since name and size reach this window through takePreset().
    registerWindow(QStringLiteral("TPanMae_SaeBuList_2_Form"),
                   [](QWidget* parent, const QVariantMap&) {
                       return new TPanMae_SaeBuList_2_Form(parent);
                   });
}

}  // namespace vimbo::ledgers
