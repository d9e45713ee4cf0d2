#pragma once
// The month-end batch issue windows, docked in the main window:
// TMain_SaeGum_Print_Form "세금계산 일괄발행 [출력]" (paper) and
// TMain_SaeGum_Print_JJ_Form "전자세금계산서 일괄발행" (electronic). Both
// list one row per VAT mode and customer (head office) in the data module's
// SaeGum_P_LIST_kbmMemTable1; what differs is the issue box.
#include <QDate>
#include <QVariantMap>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "taxinvoice/batchissue.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TMain_SaeGum_Print_Form;
class TMain_SaeGum_Print_JJ_Form;
}  // namespace Ui
namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class RadioGroup;
}  // namespace vimbo::ui
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::taxinvoice {

class BatchIssueForm : public QWidget {
    Q_OBJECT
  public:
    ~BatchIssueForm() override;

    // The widgets both windows have, by their given names.
    QFrame* SUB_RzPanel1 = nullptr;
    QDateEdit *SaeGum_RzDateTimeEdit1 = nullptr, *SaeGum_RzDateTimeEdit2 = nullptr;
    QDateEdit* issueDate = nullptr;  // SaeGum_RzDateTimeEdit3 or DateEdit1
    QLineEdit* Go_RzEdit1 = nullptr;
    QComboBox *Go_GuBun_RzComboBox1 = nullptr, *RzComboBox2 = nullptr;
    QCheckBox* P_CB = nullptr;
    ui::RadioGroup* ComboBox1 = nullptr;
    ui::TkccxGrid* DBGridEh2 = nullptr;
    QLabel *L_Count = nullptr, *L_Supply = nullptr, *L_Vat = nullptr, *L_Total = nullptr;
    db::Dataset* list() const;

    // The list's rows as they stand, and the request the list was built with.
    std::vector<BatchRow> rows() const;
    BatchRequest request() const;
    // The conditions the list was built by, with the issue date as it stands:
    // what a save or a send selects again.
    BatchRequest listedRequest() const;

  public slots:
    void RzBitBtn64Click();  // 확인
    void RzBitBtn95Click();  // 전월
    void RzBitBtn96Click();  // 당월
    void Go_RzBitBtn1Click();
    void DBGridEh2DblClick();
    void RzBitBtn2Click();  // 모두선택
    void RzBitBtn3Click();  // 모두해제
    void RzBitBtn63Click();  // 엑셀전환
    void RzBitBtn54Click();  // 닫기[F12]

  protected:
    BatchIssueForm(bool electronic, QWidget* parent);
    // The shared widgets of a generated form (issueDate set by the window).
    template <class Form>
    void takeWidgets(Form& f) {
        SUB_RzPanel1 = f.SUB_RzPanel1;
        SaeGum_RzDateTimeEdit1 = f.SaeGum_RzDateTimeEdit1;
        SaeGum_RzDateTimeEdit2 = f.SaeGum_RzDateTimeEdit2;
        Go_RzEdit1 = f.Go_RzEdit1;
        Go_GuBun_RzComboBox1 = f.Go_GuBun_RzComboBox1;
        RzComboBox2 = f.RzComboBox2;
        P_CB = f.P_CB;
        ComboBox1 = f.ComboBox1;
        DBGridEh2 = f.DBGridEh2;
        L_Count = f.L_Count;
        L_Supply = f.L_Supply;
        L_Vat = f.L_Vat;
        L_Total = f.L_Total;
    }
    template <class Form>
    void startWith(Form& f, const QVariantMap& args) {
        start(args.value(QStringLiteral("workingDate")).toDate(), f.RzBitBtn64, f.RzBitBtn95,
              f.RzBitBtn96, f.Go_RzBitBtn1, f.RzBitBtn2, f.RzBitBtn3, f.RzBitBtn63, f.RzBitBtn54);
    }
    // After the derived window's setupUi: connects, presets, the first list.
    void start(const QDate& workingDate, QPushButton* confirm, QPushButton* previous,
               QPushButton* current, QPushButton* find, QPushButton* all, QPushButton* none,
               QPushButton* excel, QPushButton* close);
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void writeRow(int row, const BatchRow& values);
    int claim() const;
    // A row sent leaves the list: the footer follows, counting one row less.
    void removeSentRow(int row);
    // The footer from the list as it stands.
    void showSums();
    QDate workingDate_;
    bool listHasGroups_ = false;
    std::optional<BatchRequest> listRequest_;
    // Each listed row's slips as the list summed them, by customer and VAT mode.
    std::map<std::pair<int, QString>, std::vector<SummedSlip>> listedSlips_;
    const bool electronic_;

  private:
    void showList(const BatchList& l);
    void setAllTicks(bool ticked);
    void refillCategories();
};

class TMain_SaeGum_Print_Form : public BatchIssueForm {
    Q_OBJECT
  public:
    TMain_SaeGum_Print_Form(QWidget* parent, const QVariantMap& args);
    ~TMain_SaeGum_Print_Form() override;
    std::unique_ptr<Ui::TMain_SaeGum_Print_Form> ui;

  public slots:
    void RzBitBtn1Click();  // 인쇄 저장
    void RzBitBtn5Click();  // 저장만함 (hidden): the save of every ticked row
    void RzBitBtn4Click();  // 인쇄만함 (hidden): the print of every ticked row

  private:
    bool saveTicked();
    // Every ticked row straight to the printer; justSaved: "인쇄 저장" wrote them.
    void printTicked(bool justSaved);
};

class TMain_SaeGum_Print_JJ_Form : public BatchIssueForm {
    Q_OBJECT
  public:
    TMain_SaeGum_Print_JJ_Form(QWidget* parent, const QVariantMap& args);
    ~TMain_SaeGum_Print_JJ_Form() override;
    std::unique_ptr<Ui::TMain_SaeGum_Print_JJ_Form> ui;

  public slots:
    void RzBitBtn10Click();  // 전자계산발행
    void RzBitBtn15Click();  // 자동업데이트1 (hidden)
    void RzBitBtn5Click();   // Web매출조회
    void RzBitBtn6Click();   // Web전송조회

  private:
    bool agentInstalled();
};

}  // namespace vimbo::taxinvoice
