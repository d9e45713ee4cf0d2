#include "dataimport/windows/gogaekexcelloadform.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/sheetmodel.h"
#include "core/ui/windowshell.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "dataimport/customerimport.h"
#include "dataimport/windows/gudataloadform.h"
#include "dataimport/windows/gudataloadform3.h"
#include "dataimport/windows/onlineorderform.h"

namespace vimbo::dataimport {

namespace {


QString errorText(const std::exception& e) {
    if (auto* v = dynamic_cast<const vimbo::Error*>(&e)) return v->userMessage();
    return QString::fromUtf8(e.what());
}

}  // namespace


TGoGaek_Excel_Load_Form::TGoGaek_Excel_Load_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TGoGaek_Excel_Load_Form"));
    setWindowTitle(QStringLiteral("엑셀자료 불러오기"));
    resize(1000, 620);
    auto* top = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("거래처[업체] 엑셀자료를 불러오기"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() + 3);
    title->setFont(big);
    RzBitBtn2 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    header->addWidget(title, 1);
    header->addWidget(RzBitBtn2);
    top->addLayout(header);

    auto* tools = new QHBoxLayout;
    auto* note = new QLabel(
        QStringLiteral(
            "[참고] 거래처(업체)제목과 같은 엑셀구조이어야 엑셀자료를 불러올수 있습니다."),
        this);
    note->setObjectName(QStringLiteral("RzLabel1"));
    RzBitBtn5 = new QPushButton(QStringLiteral("엑셀불러오기"), this);
    RzBitBtn5->setObjectName(QStringLiteral("RzBitBtn5"));
    tools->addWidget(note, 1);
    tools->addWidget(RzBitBtn5);
    top->addLayout(tools);
    const ui::SheetPreview preview = ui::addSheetPreview(this, tools, top);
    RzPanel_Count = preview.count;
    DBGridEh1 = preview.grid;
    model_ = preview.model;
    frozen_ = preview.frozen;
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { RzBitBtn1Click(); });
    connect(frozen_->view(), &QTableView::doubleClicked, this, [this] { RzBitBtn1Click(); });

    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    RzProgressBar1->setRange(0, 1);
    RzProgressBar1->setValue(0);
    top->addWidget(RzProgressBar1);

    auto* bottom = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    notes->addWidget(
        new QLabel(QStringLiteral("※ 업체/고객의 총미수금액은 자동계산부분 입니다."), this));
    notes->addWidget(
        new QLabel(QStringLiteral("※ .xls 파일의 수식 셀은 빈 값으로 읽힙니다."), this));
    RzBitBtn1 = new QPushButton(QStringLiteral("업체자료 추가저장"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    bottom->addLayout(notes, 1);
    bottom->addWidget(RzBitBtn1);
    top->addLayout(bottom);

    // The buttons turn bold (the two action buttons also blue) under the pointer.
    for (QPushButton* b : {RzBitBtn5, RzBitBtn1, RzBitBtn2}) {
        b->setAutoDefault(false);
        ui::installHoverEmphasis(b, b != RzBitBtn2);
    }
    connect(RzBitBtn5, &QPushButton::clicked, this, &TGoGaek_Excel_Load_Form::RzBitBtn5Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TGoGaek_Excel_Load_Form::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TGoGaek_Excel_Load_Form::~TGoGaek_Excel_Load_Form() { model_->setSheet(nullptr); }

void TGoGaek_Excel_Load_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TGoGaek_Excel_Load_Form::RzBitBtn5Click() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("엑셀불러오기"), QString(),
                                     QStringLiteral("Excel (*.xls *.xlsx *.xtl);;*.* (*)"));
    if (path.isEmpty()) return;
    loadWorkbook(path);
}

bool TGoGaek_Excel_Load_Form::loadWorkbook(const QString& path) {
    // The previous sheet goes first: a failed read leaves no stale preview.
    model_->setSheet(nullptr);
    sheet_.reset();
    RzPanel_Count->setText(QStringLiteral("0 건"));
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto sheet = std::make_unique<excel::Sheet>(excel::readFirstSheet(path));
        QApplication::restoreOverrideCursor();
        sheet_ = std::move(sheet);
    } catch (const std::exception&) {
        QApplication::restoreOverrideCursor();
        ui::showMessage(QStringLiteral("[ 자료읽기에러 ] 엑셀파일의 자료구조에 문제가 있습니다. "
                                       "다시한번 엑셀파일 타이틀제목을 확인하시기 바랍니다.."),
                        QStringLiteral("자료에러"));
        return false;
    }
    model_->setSheet(sheet_.get());
    const int rows = model_->rowCount();
    RzPanel_Count->setText(QLocale(QLocale::English).toString(rows) + QStringLiteral(" 건"));
    RzProgressBar1->setRange(0, std::max(1, rows));
    RzProgressBar1->setValue(0);
    frozen_->place();
    return true;
}

void TGoGaek_Excel_Load_Form::RzBitBtn1Click() {
    if (!sheet_ || model_->rowCount() == 0) {
        ui::showMessage(QStringLiteral("[ 엑셀불러오기 ] 엑셀불러오기를 하십시요..."),
                        QStringLiteral("엑셀불러오기"));
        return;
    }
    RzProgressBar1->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        importCustomers(*DM1, *sheet_, [this](int done, int) {
            RzProgressBar1->setValue(done);
            // Paint the bar, take no input while the import runs.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        RzProgressBar1->setValue(0);
        ui::showMessage(errorText(e), QStringLiteral("자료확인"), ui::Icon::Warning);
        return;
    }
    QApplication::restoreOverrideCursor();
    if (customers::Main_GoGaek_Form) customers::Main_GoGaek_Form->RzBitBtn8Click();
    ui::showMessage(QStringLiteral("[ 엑셀전환완료 ] 엑셀자료를 정상적으로 자료에 등록됬습니다..."),
                    QStringLiteral("저장완료"));
    accept();
}

void registerDataImportWindows() {
    registerWindow(QStringLiteral("TGoGaek_Excel_Load_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TGoGaek_Excel_Load_Form(parent);
                   });
    registerWindow(QStringLiteral("TON_Line_Excel_Load_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TON_Line_Excel_Load_Form(parent);
                   });
    registerEarlierEditionWindow();
    registerOlderProgramWindow();
}

}  // namespace vimbo::dataimport
