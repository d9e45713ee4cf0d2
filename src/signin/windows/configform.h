#pragma once
// The settings window "프로그램 환경설정": the company row, the options of
// LAN_CON1 and CON_2 and the per-PC INI keys, loaded when it is created and
// written back whenever it closes, with its tools (recalculations, agent
// pages, own-address lookup) and the closing-date unlock. The opener frees
// it, so editors can read its outcome (ui::SettingsWindow) after it closed.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/ui/settingshandover.h"

namespace vimbo::platform {
class TaxInvoiceAgent;
}

class QLineEdit;

namespace Ui {
class TConfig_Form;
}

namespace vimbo::db {
class Dataset;
}

namespace vimbo::signin {

class TConfig_Form : public QDialog, public ui::SettingsWindow {
    Q_OBJECT
  public:
    explicit TConfig_Form(QWidget* parent = nullptr);
    ~TConfig_Form() override;

    // A slip editor's statement print box; what it reads back after the window closed.
    void takePreset(const ui::SettingsPreset& preset) override;
    ui::SettingsOutcome settingsOutcome() const override;

    Ui::TConfig_Form* ui;

    // The window open now, for the administrator-password dialog.
    static TConfig_Form* current();

    // Asks for the seal's bitmap file (from the folder chosen last); tests put their own here.
    using OpenFileAsker = std::function<QString(QWidget* parent, const QString& folder)>;
    static OpenFileAsker& openFileAsker();

    // Whether the restriction applied when it was created.
    bool restricted() const { return restricted_; }

  public slots:
    void FormCreate();
    // Saves; false when a database error stopped it (the window stays open).
    bool FormCloseQuery();
    void RzBitBtn3Click();   // seal image upload
    void RzBitBtn4Click();   // seal image clear
    void RzBitBtn6Click();   // e-invoice manual
    void RzBitBtn7Click();   // closing-date unlock
    void RzBitBtn12Click();  // member registration
    void RzBitBtn13Click();  // certificate application
    void RzBitBtn14Click();  // certificate management
    void RzBitBtn15Click();  // agent update step
    void bt_SunClick();      // profit recalculation
    void bt_JPClick();       // price recalculation
    void ePost_NameButtonClick();
    void cbHGClick();
    void cbPrint_MiriClick();
    void cbGoGaekClick();
    // The closing-date control after a successful administrator check.
    void unlockClosingDate();

  protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void bindCompanyFields();
    void focusPendingField();
    void loadCompanyFields();
    void applyRestriction();
    void loadOptions();
    void saveOptions();
    bool agentUpdate();
    struct AgentReply {
        bool ok = false;
        QString message;
    };
    std::optional<AgentReply> onAgent(
        const std::function<AgentReply(platform::TaxInvoiceAgent&)>& fn);
    void openAgentPage(const QString& page);

  public:
    // The business number filled once: its box disabled, with the
    // administrator's way to correct it.
    void lockBusinessNumber();
    // Opens at the company field of the column named (a refusal named it):
    // its page shown and, once the window shows, the window active and the
    // cursor in that field.
    void focusCompanyField(const QString& column);

  private:
    void pickSealPath();
    QString chooseBitmap();
    void showSeal();
    db::Dataset* company() const;

    bool restricted_ = false;
    bool saving_ = false;
    QString lastBitmap_;  // the picture dialog's last file in this opening
    QList<QLineEdit*> companyEdits_;
    QPointer<QLineEdit> focusOnShow_;
    static QPointer<TConfig_Form> current_;
};

// The administrator-password dialog "비밀번호변경" that unlocks the closing
// date of the open settings window.
class TPass_ADM_Fm : public QDialog {
    Q_OBJECT
  public:
    explicit TPass_ADM_Fm(QWidget* parent = nullptr);
    QLineEdit* RzEdit1;
    QWidget* RzBitBtn4;
    QWidget* RzBitBtn1;

  public slots:
    void RzBitBtn4Click();
    void RzBitBtn1Click() { close(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Registers TConfig_Form (args: "page", "businessNumberLocked") with the
// window registry.
void registerConfigWindows();

}  // namespace vimbo::signin
