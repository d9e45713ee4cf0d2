#pragma once
// The common print preview TMain_Print_Form and the overlay TMain_PR_DSP_fm that
// dims the main window behind it.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/preview/renderer.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace vimbo::preview {

class ReportPageView;

class TMain_PR_DSP_fm : public QWidget {
    Q_OBJECT
  public:
    // A see-through tint over dimmed's window (its frame's left + 10, top + 25,
    // width - 20, height - 60). It is painted inside that window, never a window
    // of its own: a window manager shows a window of its own as an empty one
    // behind the preview, under the program's name.
    explicit TMain_PR_DSP_fm(QWidget* dimmed);

    // The tint: the colour at 105 of 255.
    static QColor tint();

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class TMain_Print_Form : public QDialog {
    Q_OBJECT
  public:
    // dimmed: the window to dim while the preview shows (the main window); may be
    // nullptr. Creating the preview empties the Temp folder.
    explicit TMain_Print_Form(QWidget* dimmed = nullptr, QWidget* parent = nullptr);
    ~TMain_Print_Form() override;

    // Prepares the report from its data and shows it (the caller's report).
    void showReport(const report::Report& report, const report::ReportData& data);
    void showPrepared(report::PreparedReport prepared);
    const report::PreparedReport& shownReport() const;

    // How pages reach the printer; tests put their own here.
    using PrintFunction =
        std::function<bool(const report::PreparedReport&, bool showDialog, QWidget* parent)>;
    static PrintFunction& printFunction();
    // Asks for the file of an export; tests put their own here.
    using SaveFileAsker =
        std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
    static SaveFileAsker& saveFileAsker();

    // Components.
    ReportPageView* frxPreview1;
    QPushButton* RzBitBtn1;      // 인쇄하기[F9]
    QPushButton* RzBitBtn5;      // 닫기[F12]
    QPushButton* RzBitBtn2;      // whole page
    QPushButton* RzBitBtn3;      // page width
    QPushButton* RzBitBtn4;      // 100 %
    QPushButton* RzBitBtn6;      // several pages
    QPushButton* RzBitBtn7;      // first page
    QPushButton* RzBitBtn8;      // previous page
    QPushButton* RzBitBtn9;      // next page
    QPushButton* RzBitBtn10;     // last page
    QToolButton* RzMenuButton1;  // 보조기능
    QMenu* ExportPopup;
    QComboBox* ZoomCB;
    QPushButton* BT_SaeGumPrint;
    QPushButton* bt_Fax;
    QPushButton* bt_eMail;
    QPushButton* bt_eMail2;
    QLabel* lp_Hap;
    QLabel* lp_Gong;
    QLabel* lp_Vat;
    QLabel* lp_Top_Name;
    QDateEdit* RzDateTimeEdit1;
    QDateEdit* RzDateTimeEdit2;
    QLabel* L_HS;
    TMain_PR_DSP_fm* overlay() const { return overlay_; }

    // The preview's own report, loaded by the print button for the preprinted forms.
    std::optional<report::Report> frxReport_PR1;

  signals:
    // A print of the shown report went out (not cancelled, not refused).
    void reportPrinted();

  public slots:
    void RzBitBtn1Click();   // print
    void RzBitBtn5Click();   // close
    void ZoomCBChange();     // zoom from the list or typed
    void exportBy(int tag);  // 0 PDF, 1 JPEG, 2 Excel
    void bt_FaxClick();
    void bt_eMailClick();
    void bt_eMail2Click();
    void BT_SaeGumPrintClick();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    // The sales tax-invoice window the invoice button opens (paper or electronic).
    QString invoiceWindow() const;
    void sendTo(int kind);  // 0 fax, 1 e-mail (Name2), 2 e-mail (E_MAIL_2)
    void releaseOverlay();
    void showError(const std::exception& e);

    QPointer<TMain_PR_DSP_fm> overlay_;
};

}  // namespace vimbo::preview
