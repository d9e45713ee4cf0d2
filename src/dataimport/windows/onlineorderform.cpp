/*
 * Lets the user pick a marketplace and its order workbook, shows the sheet in a grid and hands it
 * to market::importOrders with the chosen payment kind and account. The marketplace buttons go
 * through chooseMarket to loadWorkbook, which puts the sheet in sheet_; RzBitBtn1Click later reads
 * that sheet together with Label_A, whose text selects the column layout. model_ holds a raw
 * pointer to the sheet that sheet_ owns, so the two must be changed in step. The payment and
 * account choices are restored from the INI file in FormCreate and written back through done(),
 * which accept and reject both reach.
 */
#include "dataimport/windows/onlineorderform.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

#include "core/dm1.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/sheetmodel.h"
#include "core/ui/windowshell.h"
#include "customers/customerhub.h"
#include "dataimport/marketorders.h"
#include "ledgers/accounts.h"
#include "core/ui/radiogroup.h"

namespace vimbo::dataimport {

namespace {

// Both values are stored as list positions, not as names, so a saved account number refers to
// whatever stands at that place in the account list at the next start.
const QString kPaySection = QStringLiteral("Pay");
const QString kPayKey = QStringLiteral("GB");
const QString kAccountSection = QStringLiteral("cb_BK_Name");
const QString kAccountKey = QStringLiteral("cb_BK_Name_1");

// A drop-down list that tells when its list closes.
class CloseUpComboBox : public QComboBox {
  public:
    using QComboBox::QComboBox;
    std::function<void()> closeUp;
    void hidePopup() override {
        QComboBox::hidePopup();
        // The base call comes first, so the callback sees the list already closed. Calling an
        // empty std::function would throw, hence the test.
        if (closeUp) closeUp();
    }
};

// Auto-default is switched off because a QDialog otherwise lets Enter in a line edit press one of
// its buttons, which here could start an import or a file dialog.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Builds the widgets in code, connects them and calls FormCreate last, since that fills
// cb_BK_Name, lb_bank2 and cb_Pay and needs them all to exist.
TON_Line_Excel_Load_Form::TON_Line_Excel_Load_Form(QWidget* parent)
    : QDialog(parent), ini_(ProgramFolder::path() + QStringLiteral("VOSK_CON.ini")) {
    setObjectName(QStringLiteral("TON_Line_Excel_Load_Form"));
    setWindowTitle(QStringLiteral("온라인_주문서"));
    resize(1000, 640);
    auto* top = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* banner = new QLabel(QStringLiteral("온라인-주문서 엑셀자료를 불러오기"), this);
    banner->setObjectName(QStringLiteral("Label1"));
    QFont big = banner->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() + 3);
    banner->setFont(big);
    RzBitBtn6 = button(this, "RzBitBtn6", "닫기[F12]");
    header->addWidget(banner, 1);
    header->addWidget(RzBitBtn6);
    top->addLayout(header);

    auto* market = new QHBoxLayout;
    Label_A = new QLabel(QStringLiteral("쇼핑몰-선택"), this);
    Label_A->setObjectName(QStringLiteral("Label_A"));
    Label_A->setFrameShape(QFrame::Panel);
    Label_A->setFrameShadow(QFrame::Sunken);
    Label_A->setMinimumWidth(110);
    Label_A->setAlignment(Qt::AlignCenter);
    QFont bold = Label_A->font();
    bold.setBold(true);
    Label_A->setFont(bold);
    auto* homepage = new QLabel(QStringLiteral("고객-홈페이지"), this);
    e_GB_DDJ = new QLineEdit(this);
    e_GB_DDJ->setObjectName(QStringLiteral("e_GB_DDJ"));
    homepage->setBuddy(e_GB_DDJ);
    market->addWidget(Label_A);
    market->addWidget(homepage);
    market->addWidget(e_GB_DDJ, 1);
    top->addLayout(market);

    auto* buttons = new QHBoxLayout;
    bt_G_Excel = button(this, "bt_G_Excel", "옥션/G마켓_엑셀");
    bt_GP_Excel = button(this, "bt_GP_Excel", "쿠팡_엑셀");
    bt_11_Excel = button(this, "bt_11_Excel", "11번가_엑셀");
    bt_Inte_Excel = button(this, "bt_Inte_Excel", "인터파크_엑셀");
    bt_Naver_Excel = button(this, "bt_Naver_Excel", "네이버_엑셀");
    for (QPushButton* b : {bt_G_Excel, bt_GP_Excel, bt_11_Excel, bt_Inte_Excel, bt_Naver_Excel})
        buttons->addWidget(b);
    buttons->addStretch();
    top->addLayout(buttons);

    // The save row: "n 건" beside the save button, filled by the preview.
    auto* save = new QHBoxLayout;
    // The save layout passed here is placed in the window further down, when it is added to the
    // bottom row.
    const ui::SheetPreview preview = ui::addSheetPreview(this, save, top);
    RzPanel6 = preview.count;
    RzPanel6->setObjectName(QStringLiteral("RzPanel6"));
    RzPanel6->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    DBGridEh1 = preview.grid;
    model_ = preview.model;
    frozen_ = preview.frozen;
    // The main grid and the frozen-columns view get the same row height, header height and column
    // width, so that their rows line up side by side.
    for (QTableView* v : {DBGridEh1, frozen_->view()}) {
        v->verticalHeader()->setDefaultSectionSize(24);
        v->horizontalHeader()->setFixedHeight(18);
        v->horizontalHeader()->setDefaultSectionSize(113);
    }

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The range is 0 to 1 because a QProgressBar with the range 0 to 0 shows a moving busy bar
    // instead of an empty one.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    top->addWidget(ProgressBar1);

    auto* bottom = new QHBoxLayout;
    cb_Pay = new ui::RadioGroup(this);
    cb_Pay->setObjectName(QStringLiteral("cb_Pay"));
    cb_Pay->setTitle(QStringLiteral("* 수금/결제 부분"));
    auto* payItems = new QHBoxLayout(cb_Pay);
    int n = 0;
    // The order gives the numbers 0, 1 and 2 that are saved in the INI file and passed on as
    // options.payment; reordering the items would change the meaning of saved values.
    for (const char* item : {"현금_수금", "카드_수금", "통장/어음"}) {
        auto* r = new QRadioButton(QString::fromUtf8(item), cb_Pay);
        r->setObjectName(QStringLiteral("cb_Pay_%1").arg(n++));
        payItems->addWidget(r);
    }
    auto* accountBox = new QVBoxLayout;
    auto* accountLabel = new QLabel(QStringLiteral("관련통장"), this);
    auto* accounts = new CloseUpComboBox(this);
    accounts->closeUp = [this] { cb_BK_NameCloseUp(); };
    cb_BK_Name = accounts;
    cb_BK_Name->setObjectName(QStringLiteral("cb_BK_Name"));
    cb_BK_Name->setMinimumWidth(160);
    accountLabel->setBuddy(cb_BK_Name);
    lb_bank2 = new QLineEdit(this);
    lb_bank2->setObjectName(QStringLiteral("lb_bank2"));
    lb_bank2->setReadOnly(true);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(accountLabel);
    accountRow->addWidget(cb_BK_Name, 1);
    accountBox->addLayout(accountRow);
    accountBox->addWidget(lb_bank2);
    RzBitBtn1 = button(this, "RzBitBtn1", "전표료 추가저장");
    bottom->addWidget(cb_Pay);
    bottom->addLayout(accountBox, 1);
    bottom->addLayout(save);
    bottom->addWidget(RzBitBtn1);
    top->addLayout(bottom);

    for (QPushButton* b : {bt_G_Excel, bt_GP_Excel, bt_11_Excel, bt_Inte_Excel, bt_Naver_Excel,
                           RzBitBtn1, RzBitBtn6})
        ui::installHoverEmphasis(b, b != RzBitBtn6);
    connect(bt_G_Excel, &QPushButton::clicked, this, &TON_Line_Excel_Load_Form::bt_G_ExcelClick);
    connect(bt_GP_Excel, &QPushButton::clicked, this, &TON_Line_Excel_Load_Form::bt_GP_ExcelClick);
    connect(bt_11_Excel, &QPushButton::clicked, this, &TON_Line_Excel_Load_Form::bt_11_ExcelClick);
    connect(bt_Inte_Excel, &QPushButton::clicked, this,
            &TON_Line_Excel_Load_Form::bt_Inte_ExcelClick);
    connect(bt_Naver_Excel, &QPushButton::clicked, this,
            &TON_Line_Excel_Load_Form::bt_Naver_ExcelClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TON_Line_Excel_Load_Form::RzBitBtn1Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TON_Line_Excel_Load_Form::RzBitBtn6Click);
    // activated fires when the user picks an entry, not on setCurrentIndex, so code that sets the
    // index calls cb_BK_NameChange itself.
    connect(cb_BK_Name, &QComboBox::activated, this, &TON_Line_Excel_Load_Form::cb_BK_NameChange);

    FormCreate();
}

// Members are destroyed before the QDialog base deletes its child widgets, so the model drops its
// pointer before sheet_ frees the sheet.
TON_Line_Excel_Load_Form::~TON_Line_Excel_Load_Form() { model_->setSheet(nullptr); }

// Loads the account names, selects the first one and then applies the saved choices over that; the
// order matters because a saved position means nothing until the list is filled.
void TON_Line_Excel_Load_Form::FormCreate() {
    ui::runGuarded([this] {
        for (const ledgers::accounts::Account& a : ledgers::accounts::list(*DM1->pFIBDatabase1))
            cb_BK_Name->addItem(a.name);
    });
    cb_BK_Name->setCurrentIndex(cb_BK_Name->count() > 0 ? 0 : -1);
    cb_BK_NameChange();

    const QString pay = ini_.readString(kPaySection, kPayKey, QStringLiteral("0"));
    // Anything but "1" or "2" becomes 0, so a saved "-1" or "7" selects the first payment item.
    const int item = pay == QLatin1String("1") ? 1 : pay == QLatin1String("2") ? 2 : 0;
    cb_Pay->setItemIndex(item);

    const QString chosen = ini_.readString(kAccountSection, kAccountKey, QStringLiteral("0"));
    bool whole = false;
    const int index = chosen.trimmed().toInt(&whole);
    if (!whole) {
        // The window still opens, on the first account.
        ui::showMessage(QStringLiteral("'%1'은(는) 올바른 정수 값이 아닙니다.").arg(chosen),
                        QStringLiteral("변환오류"), ui::Icon::Error);
        return;
    }
    // A number outside the list selects nothing: with three accounts, 2 picks the last one and 5
    // gives -1. That -1 is written back on close and read as "no selection" again, until the user
    // opens and closes the list.
    cb_BK_Name->setCurrentIndex(index >= 0 && index < cb_BK_Name->count() ? index : -1);
    cb_BK_NameChange();
}

// Shows the number of the selected account. The accounts are read from the database again at each
// call and matched by name, so of two accounts with the same name the first in the list wins.
void TON_Line_Excel_Load_Form::cb_BK_NameChange() {
    const QString name = cb_BK_Name->currentText();
    if (name.isEmpty()) return;
    ui::runGuarded([&] {
        for (const ledgers::accounts::Account& a : ledgers::accounts::list(*DM1->pFIBDatabase1))
            if (a.name == name) {
                lb_bank2->setText(a.number);
                return;
            }
    });
}

// Closing the list with nothing selected falls back to the first account; an existing selection is
// left alone.
void TON_Line_Excel_Load_Form::cb_BK_NameCloseUp() {
    if (cb_BK_Name->currentIndex() < 0 && cb_BK_Name->count() > 0) {
        cb_BK_Name->setCurrentIndex(0);
        cb_BK_NameChange();
    }
}

// F12 counts only without modifiers. Other keys go to QDialog, where Escape rejects and so saves
// the choices as well.
void TON_Line_Excel_Load_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        RzBitBtn6Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TON_Line_Excel_Load_Form::RzBitBtn6Click() { reject(); }

// accept, reject and the window's close button all end here, which makes this the one place where
// saving has to be hooked in.
void TON_Line_Excel_Load_Form::done(int result) {
    FormCloseQuery();
    QDialog::done(result);
}

void TON_Line_Excel_Load_Form::FormCloseQuery() {
    ui::runGuarded([this] {
        ini_.writeString(kPaySection, kPayKey, QString::number(cb_Pay->itemIndex()));
        ini_.writeString(kAccountSection, kAccountKey, QString::number(cb_BK_Name->currentIndex()));
    });
}

// Sets the name in two places with different roles: Label_A selects the layout at import, while
// e_GB_DDJ is passed on as the homepage and may be edited without affecting the layout.
void TON_Line_Excel_Load_Form::chooseMarket(const QString& market) {
    Label_A->setText(market);
    e_GB_DDJ->setText(market);
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("엑셀불러오기"), QString(),
                                     QStringLiteral("Excel (*.xls *.xlsx *.xtl);;*.* (*)"));
    // A cancel keeps the name and the sheet loaded before.
    if (path.isEmpty()) return;
    loadWorkbook(path);
}

// These five names are what RzBitBtn1Click hands to market::layoutFor, so a changed spelling here
// has to match the names known there.
void TON_Line_Excel_Load_Form::bt_G_ExcelClick() { chooseMarket(QStringLiteral("옥션/G마켓")); }
void TON_Line_Excel_Load_Form::bt_GP_ExcelClick() { chooseMarket(QStringLiteral("쿠팡")); }
void TON_Line_Excel_Load_Form::bt_11_ExcelClick() { chooseMarket(QStringLiteral("11번가")); }
void TON_Line_Excel_Load_Form::bt_Inte_ExcelClick() { chooseMarket(QStringLiteral("인터파크")); }
void TON_Line_Excel_Load_Form::bt_Naver_ExcelClick() { chooseMarket(QStringLiteral("네이버")); }

bool TON_Line_Excel_Load_Form::loadWorkbook(const QString& path) {
    std::unique_ptr<excel::Sheet> sheet = ui::readSheetForPreview(path);
    if (!sheet) return false;
    // The model moves to the new sheet before the assignment below frees the old one; the other
    // way round it would point at freed memory in between.
    model_->setSheet(sheet.get());
    sheet_ = std::move(sheet);
    const int rows = market::sheetRows(*sheet_);
    // The English locale groups the digits, so 1234 rows read "1,234 건".
    RzPanel6->setText(QLocale(QLocale::English).toString(rows) + QStringLiteral(" 건"));
    ProgressBar1->setRange(0, std::max(1, rows));
    ProgressBar1->setValue(0);
    frozen_->place();
    return true;
}

// Checks that a sheet with rows is loaded, gathers the options and runs the import. A failure
// leaves the window open with the sheet still loaded, so the user can try again; success closes
// it.
void TON_Line_Excel_Load_Form::RzBitBtn1Click() {
    if (!sheet_ || market::sheetRows(*sheet_) == 0) {
        ui::showMessage(QStringLiteral("[ 엑셀불러오기 ] 엑셀불러오기를 하십시요..."),
                        QStringLiteral("엑셀불러오기"));
        return;
    }
    // A null layout means that the text of Label_A matches no known marketplace; the click then
    // ends without a message.
    const market::Layout* layout = market::layoutFor(Label_A->text());
    if (!layout) return;
    market::ImportOptions options;
    options.homepage = e_GB_DDJ->text();
    // With no payment item selected itemIndex can be -1, which is passed on as 0, the first item.
    options.payment = std::max(0, cb_Pay->itemIndex());
    options.account = cb_BK_Name->currentText();

    ProgressBar1->setValue(0);
    // Override cursors form a stack, so each way out has to restore exactly once: the three
    // handlers do it before their message, and the success path does it after the try block.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    market::ImportResult result;
    try {
        result = market::importOrders(*DM1, *layout, *sheet_, options, [this](int done, int total) {
            ProgressBar1->setRange(0, std::max(1, total));
            ProgressBar1->setValue(done);
            // Paint the bar, take no input while the import runs.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const market::NoOptionColumnError& e) {
        QApplication::restoreOverrideCursor();
        ProgressBar1->setValue(0);
        ui::showMessage(e.userMessage());
        return;
    } catch (const excel::ImportCheckError& e) {
        QApplication::restoreOverrideCursor();
        ProgressBar1->setValue(0);
        ui::showError(e, QStringLiteral("자료확인"), ui::Icon::Warning);
        return;
    } catch (...) {
        // Rolled back: nothing of the sheet was written.
        QApplication::restoreOverrideCursor();
        ProgressBar1->setValue(0);
        // This call is given no exception object, so it belongs inside the handler, while the
        // exception is still the current one.
        ui::showCurrentError(QStringLiteral("자료에러"), ui::Icon::Error);
        return;
    }
    QApplication::restoreOverrideCursor();
    // listAllCustomers may be unset, so it is tested before the call. It runs after a successful
    // import so that a customer list on screen takes in the new customers.
    if (const auto& relist = customers::customerHub().listAllCustomers)
        ui::runGuarded([&relist] { relist(); });
    ui::showMessage(QStringLiteral("[ 엑셀전환완료 ] 엑셀자료를 정상적으로 자료에 등록됬습니다..."),
                    QStringLiteral("저장완료"));
    const QString note = market::missingNameNote(result);
    if (!note.isEmpty()) ui::showMessage(note, market::kMissingNameTitle);
    // Goes through done(), so a successful import also saves the payment and account choices.
    accept();
}

// Only the heading is taken over. As Label_A selects the layout, this changes what RzBitBtn1Click
// will look up, while e_GB_DDJ keeps its text.
void TON_Line_Excel_Load_Form::takePreset(const customers::newslip::OnlineImportPreset& preset) {
    Label_A->setText(preset.heading);
}

}  // namespace vimbo::dataimport
