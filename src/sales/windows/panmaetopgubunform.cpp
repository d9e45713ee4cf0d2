/*
 * Edits the list of slip categories in one dialog: a grid and a single text box stand over the
 * same dataset, and the buttons move that dataset between browsing, inserting and editing. The
 * handlers that add, change, delete and save run inside guard, which drops an open edit and
 * reports the error when something throws. Saving an empty name deletes the row unless
 * categoryRemovable refuses its key. Closing goes through FormCloseQuery once per showing, so an
 * unfinished edit is saved or dropped before the window goes.
 */
#include "sales/windows/panmaetopgubunform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/ui/captions.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/theme.h"
#include "core/ui/formkit.h"
#include "core/ui/windowshell.h"
#include "core/ui/namedwidgets.h"
#include "sales/salerules.h"

namespace vimbo::sales {

namespace {
const QString kName = QStringLiteral("GUBUN2_NAME");
const QString kKey = QStringLiteral("GUBUN_COUNT2");

using ui::button;

void refuseBasic() {
    ui::showMessage(QStringLiteral("[ 삭제불가 ] 자료집계를 위해 기본 자료는 있어야 합니다."),
                    QStringLiteral("삭제불가"));
}
}  // namespace

TPanMae_Top_GuBun_Form::TPanMae_Top_GuBun_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PanMae_Top_GuBun_Form"));
    setWindowTitle(QStringLiteral("전표_구분_분류"));
    ds_ = DM1->dataset(QStringLiteral("PanTop_BuLu_Query1"));
    ds_->setSelectSql(QStringLiteral("Select * From PANMAETOP_GUBUN2 Order By GUBUN_COUNT2"));
    // The list is read afresh each time the window opens.
    if (ds_->isOpen()) ds_->close();
    // Runs outside guard, so a failing select leaves the constructor as an exception for the
    // caller to handle.
    ds_->open();

    auto* grid = new QGridLayout(this);
    RzLabel1 = new QLabel(QStringLiteral("전표구분 분류"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel2 = new QLabel(QStringLiteral("전표구분명"), this);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    DBGrid1 = new ui::TkccxGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({kName}, {QStringLiteral("전표구분명")});
    DBGrid1->setDataSource(ds_);
    RzDBEdit1 = new QLineEdit(this);
    RzDBEdit1->setObjectName(QStringLiteral("RzDBEdit1"));
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("등록[F2]"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("수정[F3]"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("삭제[F4]"));
    RzBitBtn4 = button(this, "RzBitBtn4", QStringLiteral("저장[F5]"));
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("닫기[F12]"));
    grid->addWidget(RzLabel1, 0, 0, 1, 2);
    grid->addWidget(RzBitBtn5, 0, 2);
    grid->addWidget(DBGrid1, 1, 0, 1, 3);
    grid->addWidget(RzLabel2, 2, 0);
    grid->addWidget(RzDBEdit1, 2, 1, 1, 2);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4}) row->addWidget(b);
    grid->addLayout(row, 3, 0, 1, 3);
    resize(360, 420);

    binder_ = new ui::FieldBinder(ds_, this);
    binder_->bindText(RzDBEdit1, kName);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TPanMae_Top_GuBun_Form::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TPanMae_Top_GuBun_Form::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TPanMae_Top_GuBun_Form::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TPanMae_Top_GuBun_Form::RzBitBtn4Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TPanMae_Top_GuBun_Form::RzBitBtn5Click);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4})
        ui::installHoverEmphasis(b, true);
    ui::installHoverEmphasis(RzBitBtn5, false);
    RzLabel2->installEventFilter(this);
    ui::Form_Theme_Set(this);
    ui::applyUserCaptions(this);
}

// Without the cancel, a failed post would leave the dataset editing, and the add, change and
// delete handlers, which return early in that state, would stop answering. The price is that the
// name just typed is dropped along with the edit.
template <class F>
void TPanMae_Top_GuBun_Form::guard(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        if (ds_->isOpen() && ds_->editing()) ds_->cancel();
        ui::showError(e, ui::Icon::Error);
    }
}

void TPanMae_Top_GuBun_Form::RzBitBtn1Click() {
    guard([&] {
        if (ds_->editing()) return;
        ds_->append();
        binder_->refresh();
        RzDBEdit1->setFocus();
    });
}

void TPanMae_Top_GuBun_Form::RzBitBtn2Click() {
    guard([&] {
        if (ds_->isEmpty() || ds_->editing()) return;
        ds_->edit();
        RzDBEdit1->setFocus();
    });
}

void TPanMae_Top_GuBun_Form::RzBitBtn3Click() {
    guard([&] {
        // An unfinished insert or edit must be saved or dropped first; until then the delete does
        // nothing and shows no message.
        if (ds_->isEmpty() || ds_->editing()) return;
        if (!categoryRemovable(ds_->integer(kKey))) {
            refuseBasic();
            return;
        }
        ds_->remove();
    });
}

void TPanMae_Top_GuBun_Form::RzBitBtn4Click() {
    guard([&] {
        if (!ds_->editing()) return;
        // Trimming is for the test only: a name of blanks counts as empty, while other text is
        // posted with its blanks.
        if (!ds_->text(kName).trimmed().isEmpty()) {
            ds_->post();
            return;
        }
        // An empty name takes the row away, but never the basic category.
        if (!categoryRemovable(ds_->integer(kKey))) {
            ds_->cancel();
            refuseBasic();
            return;
        }
        // Read before the cancel, which ends the insert or edit and with it the state tested here.
        const bool inserting = ds_->state() == db::Dataset::State::Insert;
        ds_->cancel();
        // A cancelled insert leaves nothing stored to delete. After a cancelled edit the old row
        // is still there, and it is this row that goes.
        if (!inserting) ds_->remove();
        binder_->refresh();
    });
}

void TPanMae_Top_GuBun_Form::RzBitBtn5Click() { close(); }

void TPanMae_Top_GuBun_Form::FormCloseQuery() {
    if (!ds_->isOpen() || !ds_->editing()) return;
    if (ui::askToSave())
        RzBitBtn4Click();
    else
        guard([&] { ds_->cancel(); });
    // Whatever became of the save, the dataset must not stay in an edit once the window is gone,
    // because it is shared and outlives the dialog.
    if (ds_->editing()) guard([&] { ds_->cancel(); });
}

void TPanMae_Top_GuBun_Form::showEvent(QShowEvent* event) {
    // The same dialog can be shown again, and each showing needs its own question about unsaved
    // work.
    checked_ = false;
    QDialog::showEvent(event);
}

void TPanMae_Top_GuBun_Form::closeEvent(QCloseEvent* event) {
    if (!checked_) {
        checked_ = true;
        FormCloseQuery();
    }
    QDialog::closeEvent(event);
}

void TPanMae_Top_GuBun_Form::done(int result) {
    // Esc gets here through reject with no closeEvent before it, while close() passes closeEvent
    // first and then this method. The flag is set before asking, so whichever comes first asks and
    // the other goes straight on.
    if (!checked_) {
        checked_ = true;
        FormCloseQuery();
    }
    QDialog::done(result);
}

void TPanMae_Top_GuBun_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TPanMae_Top_GuBun_Form::eventFilter(QObject* watched, QEvent* event) {
    // The double click is consumed even when the caption editor is cancelled or there is no main
    // window.
    if (watched == RzLabel2 && event->type() == QEvent::MouseButtonDblClick) {
        if (Main_Form && Main_Form->Caption_Button1Click(RzLabel2))
            RzLabel2->setText(Main_Form->Caption_Edit_Result);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vimbo::sales
