/*
 * Builds a dialog that lists PanMaeTop rows whose check flag is set, picked by how their date lies
 * to the session's working date. The constructor binds the grid to a dataset held by DM1 and loads
 * it once, ignoring the result; showEvent then reports an empty first list. Later loads start from
 * the radio buttons or the reload button, which share one slot that reports emptiness itself. The
 * file also registers the factories that open this dialog and the information box by name.
 */
#include "core/mainform/messageform.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/db/datasetmodel.h"
#include "core/mainform/aboutform.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/windowregistry.h"
#include "core/ui/gridlayout.h"

namespace vimbo {

TMessage_Form::TMessage_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Message_Form"));
    setWindowTitle(QStringLiteral("메세지 목록"));
    resize(860, 480);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    RzRadioGroup1 = new QGroupBox(QStringLiteral("메세지 설정"), this);
    RzRadioGroup1->setObjectName(QStringLiteral("RzRadioGroup1"));
    auto* radios = new QHBoxLayout(RzRadioGroup1);
    const char* captions[3] = {"현재내역", "이전내역", "이후내역"};
    for (int i = 0; i < 3; ++i) {
        items[i] = new QRadioButton(QString::fromUtf8(captions[i]), RzRadioGroup1);
        radios->addWidget(items[i]);
        // clicked fires only on a user's click or a click() call, so the setChecked below does not
        // start a load while the dialog is still being built. toggled would fire twice per change,
        // once for the button going off and once for the one going on.
        connect(items[i], &QRadioButton::clicked, this, &TMessage_Form::RzBitBtn2Click);
    }
    items[0]->setChecked(true);
    top->addWidget(RzRadioGroup1);
    top->addStretch();
    RzBitBtn2 = new QPushButton(QStringLiteral("다시보기"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn6 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn6->setObjectName(QStringLiteral("RzBitBtn6"));
    top->addWidget(RzBitBtn2);
    top->addWidget(RzBitBtn6);
    layout->addLayout(top);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TMessage_Form::RzBitBtn2Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::reject);

    TOP_dbgd = new QTableView(this);
    TOP_dbgd->setObjectName(QStringLiteral("TOP_dbgd"));
    TOP_dbgd->setSelectionBehavior(QAbstractItemView::SelectRows);
    TOP_dbgd->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(TOP_dbgd);

    // Without DM1 or the dataset the grid stays without a model and rowCount() gives 0.
    if (DM1) {
        if (db::Dataset* q = DM1->dataset(QStringLiteral("Temp_Message_Query1"))) {
            model_ = new db::DatasetModel(q, this);
            // Fields and headings pair up by position, so both lists must keep the same length and
            // order: PANMAEDATE stands under 전표일자, JUNPU_GUBUN_S under 구분.
            model_->setColumns(
                {QStringLiteral("PANMAEDATE"), QStringLiteral("TOP_GOGAEKNAME"),
                 QStringLiteral("PANMAENAME"), QStringLiteral("SUB_MEMO"),
                 QStringLiteral("JUNPU_GUBUN_S")},
                {QStringLiteral("전표일자"), QStringLiteral("거래처명"), QStringLiteral("메모제목"),
                 QStringLiteral("메모내역"), QStringLiteral("구분")});
            TOP_dbgd->setModel(model_);
        }
    }
    // Runs after setModel so the grid already has its columns; the destructor makes the matching
    // save.
    ui::Grid_Layout_Load(this);
    // The first list is said to be empty once the window is there to say it
    // over, not before it opens.
    load();
}

void TMessage_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event comes again whenever the dialog is hidden and reshown; the flag keeps the
    // notice to the first time.
    if (shown_) return;
    shown_ = true;
    // The zero timer waits for the event loop, so this show event ends before the message opens.
    // Passing this as context drops the call if the dialog is destroyed first, and isVisible()
    // covers one closed in between.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && rowCount() == 0) sayEmpty();
    });
}

void TMessage_Form::sayEmpty() {
    ui::showMessage(QStringLiteral("[ 자료없음 ] 해당 메세지 자료가 없습니다.."),
                    QStringLiteral("자료없음"));
}

// The child widgets still exist here, since the QWidget base destructor deletes them later, so the
// grid can still be read.
TMessage_Form::~TMessage_Form() { ui::Grid_Layout_Save(this); }

int TMessage_Form::rowCount() const { return model_ ? model_->rowCount() : 0; }

void TMessage_Form::RzBitBtn2Click() {
    if (load()) sayEmpty();
}

// Gives false both when rows were found and when nothing could be opened, so a caller must not
// read false as "there are rows".
bool TMessage_Form::load() {
    db::Dataset* q = DM1 ? DM1->dataset(QStringLiteral("Temp_Message_Query1")) : nullptr;
    if (!q) return false;
    const QDate today = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    // The flag is bound as the text True, not as a boolean.
    QHash<QString, QVariant> params{
        {QStringLiteral("Top_MaeSaeGe_check7"), QStringLiteral("True")}};
    QString where;
    // Both bounds are exclusive, so the working date itself belongs to the first list only. With a
    // working date on the 10th, items[1] takes dates up to the 9th and items[2] dates from the
    // 11th; the fixed far dates merely close the open side.
    if (items[1]->isChecked() || items[2]->isChecked()) {
        where = QStringLiteral(
            "(PanMaeDate > :GDate1 And PanMaeDate < :GDate2) And (TOP_MAESAEGE_CHECK = "
            ":Top_MaeSaeGe_check7)");
        const bool before = items[1]->isChecked();
        params[QStringLiteral("GDate1")] = before ? QDate(2000, 1, 1) : today;
        params[QStringLiteral("GDate2")] = before ? today : QDate(2200, 1, 1);
    } else {
        where = QStringLiteral(
            "(PanMaeDate = :GDate1) And (TOP_MAESAEGE_CHECK = :Top_MaeSaeGe_check7)");
        params[QStringLiteral("GDate1")] = today;
    }
    DM1->Open_Select(q, QStringLiteral("PanMaeTop"), QStringLiteral("*"), where, QString(),
                     QStringLiteral("PanMaeDate"), 0, params);
    // isOpen() keeps a query that did not open from being reported as an empty list.
    return q->isOpen() && q->isEmpty();
}

void TMessage_Form::keyPressEvent(QKeyEvent* event) {
    // Only the bare keys close the dialog; with Shift, Ctrl or Alt held the event goes on to
    // QDialog.
    if ((event->key() == Qt::Key_F12 || event->key() == Qt::Key_Escape) &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Stores factories only; a window is built when its factory is called. The message list ignores
// the arguments, while TAbort_Form reads "version" and gets an empty string if the caller left it
// out.
void registerCoreWindows() {
    registerWindow(QStringLiteral("TMessage_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TMessage_Form(parent);
                   });
    registerWindow(QStringLiteral("TAbort_Form"),
                   [](QWidget* parent, const QVariantMap& args) -> QWidget* {
                       return new TAbort_Form(args.value(QStringLiteral("version")).toString(),
                                              parent);
                   });
}

}  // namespace vimbo
