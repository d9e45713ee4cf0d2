#include "products/windows/excelloadform.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/dm1.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/sheetmodel.h"
#include "core/ui/windowshell.h"
#include "products/productimport.h"
#include "products/windows/bulkforms.h"
#include "products/windows/productwindow.h"

namespace vimbo::products {

namespace {

const QString kReadError =
    QStringLiteral("[ 자료읽기에러 ] 엑셀파일의 자료구조에 문제가 있습니다. 다시한번 엑셀파일 "
                   "타이틀제목을 확인하시기 바랍니다..");
const QString kDataError = QStringLiteral("자료에러");

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    ui::installHoverEmphasis(b, b->objectName() != QLatin1String("RzBitBtn2"));
    return b;
}

}  // namespace


TJaePum_Excel_Load_Form::TJaePum_Excel_Load_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TJaePum_Excel_Load_Form"));
    setWindowTitle(QStringLiteral("엑셀자료 불러오기"));
    resize(1000, 620);
    auto* top = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("제품(상품) 엑셀자료를 불러오기 "), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() + 3);
    title->setFont(big);
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("닫기[F12]"));
    header->addWidget(title, 1);
    header->addWidget(RzBitBtn2);
    top->addLayout(header);

    auto* tools = new QHBoxLayout;
    auto* note = new QLabel(QStringLiteral("[참고] 제품제목과 같은 엑셀구조이어야 엑셀자료를 "
                                           "불러올수 있습니다. (엑셀 97~2003통합파일 적용) "),
                            this);
    note->setObjectName(QStringLiteral("RzLabel1"));
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("엑셀불러오기"));
    tools->addWidget(note, 1);
    tools->addWidget(RzBitBtn5);
    top->addLayout(tools);
    const ui::SheetPreview preview = ui::addSheetPreview(this, tools, top);
    RzPanel_Count = preview.count;
    DBGridEh1 = preview.grid;
    model_ = preview.model;
    frozen_ = preview.frozen;

    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    RzProgressBar1->setRange(0, 1);
    RzProgressBar1->setValue(0);
    top->addWidget(RzProgressBar1);

    auto* bottom = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("※ 기초재고는 현재고 수량에 입력하시기 바랍니다."), this));
    notes->addWidget(new QLabel(QStringLiteral("※ .xls 파일의 수식 셀은 빈 값으로 읽힙니다."), this));
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("제품자료 추가저장"));
    bottom->addLayout(notes, 1);
    bottom->addWidget(RzBitBtn1);
    top->addLayout(bottom);

    connect(RzBitBtn5, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { RzBitBtn5Click(); }); });
    connect(RzBitBtn1, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { RzBitBtn1Click(); }); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TJaePum_Excel_Load_Form::~TJaePum_Excel_Load_Form() { model_->setSheet(nullptr); }

void TJaePum_Excel_Load_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TJaePum_Excel_Load_Form::RzBitBtn5Click() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("엑셀불러오기"), QString(),
                                                      QStringLiteral("Excel (*.xls *.xlsx);;*.* (*)"));
    if (path.isEmpty()) return;
    loadWorkbook(path);
}

bool TJaePum_Excel_Load_Form::loadWorkbook(const QString& path) {
    // The previous sheet goes first: a failed read leaves no stale preview.
    model_->setSheet(nullptr);
    sheet_.reset();
    RzPanel_Count->setText(QStringLiteral("0 건"));
    RzProgressBar1->setRange(0, 1);
    RzProgressBar1->setValue(0);
    if (QFileInfo(path).size() > kLargestFile) {
        ui::showMessage(kReadError + QStringLiteral("\r\r파일이 너무 큽니다. (최대 %1MB)")
                                         .arg(kLargestFile / (1024 * 1024)),
                        kDataError);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        sheet_ = std::make_unique<excel::Sheet>(excel::readFirstSheet(path));
    } catch (const std::exception&) {
        // A damaged, encrypted or foreign file, or one too large to hold.
        QApplication::restoreOverrideCursor();
        ui::showMessage(kReadError, kDataError);
        return false;
    }
    QApplication::restoreOverrideCursor();
    model_->setSheet(sheet_.get());
    const int rows = model_->rowCount();
    RzPanel_Count->setText(QLocale(QLocale::English).toString(rows) + QStringLiteral(" 건"));
    RzProgressBar1->setRange(0, std::max(1, rows));
    frozen_->place();
    return true;
}

void TJaePum_Excel_Load_Form::RzBitBtn1Click() {
    if (!sheet_ || model_->rowCount() == 0) {
        ui::showMessage(QStringLiteral("[ 엑셀불러오기 ] 엑셀불러오기를 하십시요..."),
                        QStringLiteral("엑셀불러오기"));
        return;
    }
    RzProgressBar1->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        import::importProducts(*DM1->pFIBDatabase1, *sheet_, productWorkingDate(),
                               [this](int done, int) {
                                   RzProgressBar1->setValue(done);
                                   // Paint the bar, take no input while the import runs.
                                   QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                               });
    } catch (const import::ImportCheckError& e) {
        QApplication::restoreOverrideCursor();
        RzProgressBar1->setValue(0);
        ui::showMessage(e.userMessage(), kDataError, ui::Icon::Warning);
        return;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        RzProgressBar1->setValue(0);
        throw;  // the window's edge shows it; nothing was written
    }
    QApplication::restoreOverrideCursor();
    if (Main_JaePum_Form) Main_JaePum_Form->RzBitBtn26Click();
    ui::showMessage(QStringLiteral("[ 엑셀전환완료 ] 엑셀자료를 정상적으로 자료에 등록됬습니다..."),
                    QStringLiteral("저장완료"));
    accept();
}

}  // namespace vimbo::products
