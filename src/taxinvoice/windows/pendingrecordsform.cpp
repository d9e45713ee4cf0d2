/*
 * Shows the cancelled issue requests still waiting for the service's answer and lets an
 * administrator stop the asking for the chosen one. The constructor builds the widgets and ends in
 * reload, which reads the records into records_ and mirrors them row by row in the grid. A grid
 * row number is therefore an index into records_, and current() depends on that. Moving through
 * the grid runs followRow, which switches the button; endWaitClick asks, ends the wait by serial
 * number and reloads.
 */
#include "taxinvoice/windows/pendingrecordsform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/windowshell.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/windows/invoiceformkit.h"

namespace vimbo::taxinvoice {

namespace {

// An invalid date gives "-", as toString would leave the cell empty.
QString dayText(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
}

}  // namespace

PendingRecordsForm::PendingRecordsForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PendingRecordsForm"));
    setWindowTitle(kPendingRecordsButton);
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(
        QStringLiteral("발행 요청을 취소했지만 서비스가 받았는지 아직 확인되지 않은 "
                       "전자세금계산서입니다. 서비스가 받았다고 답하면 발행된 계산서로 다시 "
                       "기록됩니다.\n접수 여부는 전자세금계산서 서비스(Web전송조회)에서 "
                       "확인할 수 있습니다."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("PendingRecordsGrid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // The column order is repeated by hand in reload: a column moved here must move there too,
    // along with the row[3] that right-aligns the total.
    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("일련번호"), QStringLiteral("거래처"),
                                       QStringLiteral("작성일자"), QStringLiteral("합계금액"),
                                       QStringLiteral("발행요청 취소"), QStringLiteral("확인")});
    grid->setModel(model_);
    grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    count = new QLabel(this);
    count->setObjectName(QStringLiteral("PendingRecordsCount"));
    buttons->addWidget(count);
    buttons->addStretch(1);
    btEndWait = new QPushButton(kEndWaitCaption, this);
    btEndWait->setObjectName(QStringLiteral("btEndWait"));
    // Push buttons in a QDialog are auto-default, so Enter could press one; ending a wait should
    // take a deliberate press.
    btEndWait->setAutoDefault(false);
    btEndWait->setToolTip(QStringLiteral(
        "고른 계산서의 접수 여부를 더 이상 [전송확인]에서 묻지 않습니다(관리자만)."));
    btClose = new QPushButton(QStringLiteral("닫기"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setAutoDefault(false);
    buttons->addWidget(btEndWait);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    connect(btEndWait, &QPushButton::clicked, this, &PendingRecordsForm::endWaitClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {btEndWait, btClose}) ui::installHoverEmphasis(b, true);
    resize(820, 420);
    // Comes last because reload and followRow use the grid, the model, the count label and
    // btEndWait.
    reload();
}

// When the query throws, records_ and the rows both keep their earlier content, so they still
// match.
void PendingRecordsForm::reload() {
    guard([&] {
        records_ = slips::pendingRecords(*DM1->pFIBDatabase1);
        // removeRows keeps the column headings, which clear() would drop as well.
        model_->removeRows(0, model_->rowCount());
        for (const slips::PendingRecord& r : records_) {
            QList<QStandardItem*> row;
            row << new QStandardItem(r.named.serial)
                << new QStandardItem(r.named.buyer.isEmpty() ? QStringLiteral("-") : r.named.buyer)
                << new QStandardItem(dayText(r.named.date))
                << new QStandardItem(fmt::formatFloat(r.named.total, QStringLiteral("#,##0")))
                << new QStandardItem(r.releasedAt.isValid()
                                         ? r.releasedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                         : QStringLiteral("-"))
                << new QStandardItem(
                       r.asked
                           ? QStringLiteral("확인 중 (%1부터 묻지 않음)").arg(dayText(r.askedUntil))
                           : QStringLiteral("더 묻지 않음"));
            row[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model_->appendRow(row);
        }
        count->setText(QStringLiteral("%1 건").arg(records_.size()));
        if (!records_.empty()) grid->setCurrentIndex(model_->index(0, 0));
    });
    // The connection is made again on each reload; UniqueConnection keeps followRow from running
    // several times per row change.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PendingRecordsForm::followRow, Qt::UniqueConnection);
    // Needed besides the signal: on the first load the current row is set before the connection
    // exists, and an empty list has no row to report.
    followRow();
}

// The pointer refers into records_ and is good until the next reload replaces the vector. Without
// a current row the index is -1 and the result nullptr.
const slips::PendingRecord* PendingRecordsForm::current() const {
    const int row = grid->currentIndex().row();
    return row >= 0 && size_t(row) < records_.size() ? &records_[size_t(row)] : nullptr;
}

void PendingRecordsForm::followRow() {
    // Only a record still asked about has a wait to end, and only for the administrator.
    const slips::PendingRecord* r = current();
    btEndWait->setEnabled(session().administrator && r && r->asked);
}

// The returns leave the lambda and not the method, so the list is read again even after a declined
// question.
void PendingRecordsForm::endWaitClick() {
    guard([&] {
        const slips::PendingRecord* r = current();
        if (!r || !r->asked) return;
        if (!ui::askYesNo(endWaitQuestion(*r), kEndWaitCaption, ui::Icon::Warning)) return;
        const EndedWait ended = endWaitByAdministrator(*DM1->pFIBDatabase1, r->named.serial);
        ui::showMessage(ended.message, kEndWaitCaption,
                        ended.ended ? ui::Icon::Information : ui::Icon::Warning);
    });
    reload();
}

}  // namespace vimbo::taxinvoice
