#pragma once
// Tax-invoice management, opened modally from the main window:
// TMain_SaeGum_Form "세금계산관리" (paper invoices, with the search dialog
// TSaeGum_Search_Form and the list and half-year prints) and
// TMain_SaeGum_JJ_Form "전자세금계산관리" (electronic, card and paper detail
// lists and the submission list).
#include <QDate>
#include <QDialog>
#include <QVariantMap>
#include <memory>

#include "taxinvoice/claimsettle.h"
#include "taxinvoice/invoicelists.h"

class QMenu;
class QPushButton;
class QTimer;

namespace Ui {
class TMain_SaeGum_Form;
class TMain_SaeGum_JJ_Form;
class TSaeGum_Search_Form;
}  // namespace Ui
namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::taxinvoice {

class TMain_SaeGum_Form : public QDialog {
    Q_OBJECT
  public:
    TMain_SaeGum_Form(QWidget* parent, const QVariantMap& args);
    ~TMain_SaeGum_Form() override;
    std::unique_ptr<Ui::TMain_SaeGum_Form> ui;
    QMenu* PopupMenu4 = nullptr;  // "인쇄하기", tags 301-306
    db::Dataset* list() const;    // PanTop_SAEGUM_Query1
    // The list and its strip from a result (the window's own or the search's).
    void showList(const db::QueryResult& rows, bool onLastRow);
    QDate workingDate() const { return workingDate_; }

  public slots:
    void RzBitBtn64Click();  // 확인
    void RzBitBtn95Click();  // 전월
    void RzBitBtn96Click();  // 당월
    void RzBitBtn67Click();  // 삭제
    void RzBitBtn68Click();  // 조건검색
    void RzBitBtn63Click();  // 엑셀전환
    void bt_VAT_JungLiClick();
    void SaeGum_PrintClick(int tag);

  protected:
    // Every way of closing (F12, Esc, the close box) ends here.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QDate workingDate_;
    bool ascending_ = false;
};

class TSaeGum_Search_Form : public QDialog {
    Q_OBJECT
  public:
    TSaeGum_Search_Form(TMain_SaeGum_Form* window, const QDate& workingDate);
    ~TSaeGum_Search_Form() override;
    std::unique_ptr<Ui::TSaeGum_Search_Form> ui;

  public slots:
    void RzBitBtn1Click();  // 조건검색
    void RzBitBtn2Click();  // 조건지움
    void Go_RzBitBtn1Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TMain_SaeGum_Form* window_;
    QDate workingDate_;
};

class TMain_SaeGum_JJ_Form : public QDialog {
    Q_OBJECT
  public:
    TMain_SaeGum_JJ_Form(QWidget* parent, const QVariantMap& args);
    ~TMain_SaeGum_JJ_Form() override;
    std::unique_ptr<Ui::TMain_SaeGum_JJ_Form> ui;
    db::Dataset *Top_SaeGum_Q1, *Top_SaeGum_Q12, *Top_SaeGum_Q1_1, *Top_GR_Q2;
    // A round of questions about unsettled sends is running.
    bool settling() const { return settle_ != nullptr; }
    // "취소요청 내역" beside "전송확인" (PendingRecordsForm).
    QPushButton* btPendingRecords = nullptr;

  public slots:
    void SpeedButton1Click();  // 확인
    void BitBtn1Click();       // the three detail lists
    void BitBtn2Click();       // the submission list
    void RadioGroup2Click();
    void suiButton7Click();
    void btDeleteClick();
    void RzBitBtn3Click();
    void RzBitBtn9Click();
    void bt_VAT_JungLiClick();
    void RzBitBtn63Click();
    void Button1Click();
    void pendingRecordsClick();

  protected:
    // Every way of closing (F12, Esc, the close box) ends here.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ListFilter filter() const;
    void takeBack(db::Dataset* list, TakeBackButton button);
    void webPage(const QString& page);
    void homePage(const char* setting);
    // "전송확인": the unsettled sends asked about with a progress window that
    // can be closed (the round then stops), and the counts said.
    void settleSends();
    // The round the window's opening starts: in the background, silent; the
    // state column follows through vimbo::changes().
    void startSettle();
    // Records what the round's answers have brought so far.
    void pumpSettle();
    // The lists built again on the current filter, each on the row it stood on.
    void reloadKeepingRows();
    // The administrator's release of the current row's unsettled claim:
    // false when the row carries none that may be released.
    bool releaseUnsettled(db::Dataset* list);
    void excel(db::Dataset* list, ui::TkccxGrid* grid);
    QDate workingDate_;
    bool building_ = false;
    std::unique_ptr<SettleRun> settle_;
    SettleResult lastSettle_;
    bool settleWatched_ = false;  // "전송확인" shows the round's result itself
    size_t lateShown_ = 0;        // of the round's late acceptances, those shown already
    size_t stoppedShown_ = 0;     // of its records asked no more, those named already
    QTimer* settleTimer_ = nullptr;
    QTimer* reloadTimer_ = nullptr;
};

}  // namespace vimbo::taxinvoice
