#pragma once
// The built-in statement: TGuRaePRKForm holds the two layouts, their line
// table and label values; TGuRae_MiRi_PRKForm previews and prints them. The
// first preview of a layout opens the preview window, which then owns the
// layout until it closes.
#include <QObject>
#include <QWidget>
#include <array>
#include <memory>

#include "core/preview/renderer.h"
#include "core/report/reportdata.h"
#include "core/report/reportmodel.h"
#include "ledgers/builtinstatement.h"

class QAction;
class QCheckBox;
class QLabel;
class QPrinter;
class QPushButton;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class RadioGroup;
}  // namespace vimbo::ui
namespace vimbo::preview {
class ReportPageView;
}

namespace vimbo::ledgers {

class TGuRae_MiRi_PRKForm;

class TGuRaePRKForm : public QObject {
    Q_OBJECT
  public:
    explicit TGuRaePRKForm(QObject* parent = nullptr);
    ~TGuRaePRKForm() override;

    // Arms the one-shot flag: the next preview opens the preview window.
    void FormCreate();
    // Table1 and the labels from the slip.
    void fill(const statement::StatementData& data);
    // Opens the preview window (a child of parent, shown maximized) when the
    // flag is armed and hands this layout to it; otherwise nothing.
    TGuRae_MiRi_PRKForm* QuickRep1Preview(QWidget* parent);

    int slipKey() const { return slipKey_; }
    const QString& customerMisuPrint() const { return misuPrint_; }
    const QString& slipDate() const { return date_; }

    // Steps 2 and 3 on both layouts, then the chosen one's pages.
    report::PreparedReport prepare(statement::Paper paper, bool balances, bool dates);
    report::Report& quickRep(statement::Paper paper) { return reps_[size_t(paper)]; }
    // The printer a set-up chose for this layout; nullptr until then.
    QPrinter* printer(statement::Paper paper) const { return printers_[size_t(paper)].get(); }
    QPrinter& setUpPrinter(statement::Paper paper);
    void forgetPrinter(statement::Paper paper);

  private:
    bool armed_ = false;
    int slipKey_ = 0;
    QString misuPrint_;
    QString date_;
    std::unique_ptr<db::Dataset> table1_;
    std::unique_ptr<db::Dataset> seal_;
    report::ReportData data_;
    std::array<report::Report, 2> reps_;
    std::array<std::unique_ptr<QPrinter>, 2> printers_;
};

class TGuRae_MiRi_PRKForm : public QWidget {
    Q_OBJECT
  public:
    static const QString kCaption;  // "미리보기"
    static const QString kHeading;

    // Takes the layout over; frees itself (and the layout) on close.
    TGuRae_MiRi_PRKForm(TGuRaePRKForm* layout, QWidget* parent);
    ~TGuRae_MiRi_PRKForm() override;

    void FormCreate();
    void RzBitBtn3Click();  // 거래명세인쇄
    void RzBitBtn2Click();  // 설정
    void RzBitBtn4Click();  // first page
    void RzBitBtn5Click();  // previous page
    void RzBitBtn6Click();  // next page
    void RzBitBtn7Click();  // last page
    void RzBitBtn1Click();  // 닫기(F12)

    statement::Paper paper() const;
    TGuRaePRKForm* layout() const { return layout_; }

    QLabel* lb_Heading;
    ui::RadioGroup* RadioGroup8;
    ui::RadioGroup* RadioGroup6;
    QCheckBox* RzCheckBox1;
    QPushButton* RzBitBtn3;
    QPushButton* RzBitBtn2;
    QPushButton *RzBitBtn4, *RzBitBtn5, *RzBitBtn6, *RzBitBtn7;
    QPushButton* RzBitBtn1;
    QAction* N2;
    preview::ReportPageView* QRPreview1;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The page view follows the choices, so what is shown is what prints.
    void showChosen();
    void FormClose();

    TGuRaePRKForm* layout_;
};

// The layout filled from the slip and previewed; nullptr when the slip is gone
// (said to the user).
QWidget* openBuiltinStatement(int slipKey, QWidget* parent);

}  // namespace vimbo::ledgers
