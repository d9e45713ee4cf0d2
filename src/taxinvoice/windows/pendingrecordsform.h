#pragma once
// "취소요청 내역" of TMain_SaeGum_JJ_Form: every electronic invoice whose claim
// was released without proof and whose record still waits for the service's
// answer, each with whether the settles still ask about it and until when;
// the administrator ends the wait for the chosen one ("확인 종료").
//
//   "확인 종료" -> endWaitQuestion, endWaitByAdministrator (claimsettle.h)
#include <QDialog>
#include <vector>

#include "core/slips/releasedrecord.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vimbo::taxinvoice {

class PendingRecordsForm : public QDialog {
    Q_OBJECT
  public:
    explicit PendingRecordsForm(QWidget* parent);
    QTableView* grid = nullptr;
    QPushButton* btEndWait = nullptr;  // 확인 종료: the administrator only
    QPushButton* btClose = nullptr;    // 닫기
    QLabel* count = nullptr;
    const std::vector<slips::PendingRecord>& records() const { return records_; }

  public slots:
    void reload();
    void endWaitClick();

  private:
    // The record of the current row; nullptr when none.
    const slips::PendingRecord* current() const;
    void followRow();
    QStandardItemModel* model_ = nullptr;
    std::vector<slips::PendingRecord> records_;
};

}  // namespace vimbo::taxinvoice
