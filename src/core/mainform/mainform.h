#pragma once
// The main window: a frame whose client area hosts one sub-screen at a time,
// the start-up sequence that runs while it is created, and the shared state
// every other window reads (working date, user, rights, mode, program folder).
// Other code uses the typed accessors below, never the captions; the
// accessors keep vimbo::session() and the panes in step.
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace Ui {
class TMain_Form;
}

namespace vimbo {

class IniFile;

class TMain_Form : public QMainWindow {
    Q_OBJECT
  public:
    explicit TMain_Form(QWidget* parent = nullptr);
    ~TMain_Form() override;

    static const QString kProgramVersion;  // "2412201"
    static const QString kOrderVersion;    // "410011"
    static const QString kIdleDate;        // "서버날짜"
    static const QString kAdminClass;      // "관리자용"
    static const QString kUserClass;       // "사용자용"

    // The start-up steps that run while the window is created, the login
    // among them. Afterwards signedIn() tells whether the program goes on.
    void FormCreate(const QStringList& arguments);
    // The splash window, hidden before the login shows.
    void setSplash(QWidget* splash) { splash_ = splash; }

    // Shared state.
    QString workingDate() const;  // RzGlyphStatus1
    void setWorkingDate(const QString& date);
    bool signedIn() const;
    bool administrator() const;  // RzPanel11 reads "관리자용"
    void setAdministrator(bool administrator);
    QString userName() const;  // RzPanel16_Name
    void setUserName(const QString& name);
    QString loginId() const;  // NaeBu_ID_Label
    void setLoginId(const QString& id);
    QString modeCaption() const;  // RzGlyphStatus_JaePum
    void setModeCaption(const QString& caption);
    QString right(int n) const;  // Label_CON_n: "Yes" / "No"
    void setRight(int n, const QString& value);
    QString programFolder() const;  // Main_FilePath_Label1, with its trailing '/'
    void setProgramFolderVisible(bool visible);
    QString hostedCompanyName() const;  // SV_SangHo
    void setHostedCompanyName(const QString& name);
    QString sealImagePath() const;  // Main_Dojang_FilePath_Label1
    void setSealImagePath(const QString& path);
    // Label28, Label29; a long name is left-justified, a short one centred.
    void setCompanyName(const QString& name, bool leftAligned = false);
    void setDeveloperMark(const QString& mark);  // L_adm
    QString developerMark() const;
    bool printTimeOnStatements() const;      // cb_PRT_TIME
    void setUsersMenuVisible(bool visible);  // N67
    void setResetMenuVisible(bool visible);  // N96

    // What the rights step left usable: actions of a menu group check this as
    // well, so a shortcut of a hidden item does nothing.
    bool groupAllowed(int right) const;
    // The administrator-only maintenance items (data reset, the old imports).
    bool maintenanceItemsAllowed() const;

    IniFile& Config_Ini();
    IniFile& System_Ini();
    int Color_Scheme = 0;
    bool Customer_Search_Duplicates = false;
    QString Last_Upgrade_Version = QStringLiteral("0");
    QString Last_Order_Upgrade_Version = QStringLiteral("0");
    bool restartMode() const { return restartMode_; }
    // Set when start-up refused to go on; the login is then not shown.
    bool terminating() const { return terminating_; }
    void requestTermination() { terminating_ = true; }

    QTimer* S_Timer;
    QTimer* Form_Start_Form_Timer1;

    // Handlers other code calls by name.
    void RzBitBtn2Click();   // fixes the program folder
    void RzBitBtn32Click();  // prepares and shows the login window
    void S_TimerTimer();     // one refresh of the working date
    void bt_TimeClick();     // restarts the working-date timer
    void Form_StartForm_Timer1Timer();
    void bt_SV_DownClick();  // start-up downloads

    // The label or button of the window by its object name.
    QLabel* labelNamed(const QString& name) const;
    QPushButton* buttonNamed(const QString& name) const;
    QAction* actionNamed(const QString& name) const;

    Ui::TMain_Form* ui;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormResize();
    void applyRights();
    void applyScheduledPriceDates();
    void placeWindow();
    void pickColorScheme();
    void openStartScreen(int code);
    QLabel* rightLabel(int n) const;

    QWidget* splash_ = nullptr;
    std::unique_ptr<IniFile> configIni_;
    std::unique_ptr<IniFile> systemIni_;
    bool restartMode_ = false;
    bool terminating_ = false;
    bool rightsApplied_ = false;
    bool adminAtRightsStep_ = true;
};

// The one main window, set while it exists.
extern TMain_Form* Main_Form;

// What the main window takes from other libraries (the platform layer, the
// self-update, the data repair), set by the program before the window is
// created. An empty entry does nothing or gives the stated fallback.
struct MainFormServices {
    // Firewall registration: rule name, program path.
    std::function<void(const QString&, const QString&)> firewallRemove;
    std::function<void(const QString&, const QString&)> firewallAdd;
    // The Windows version as "major.minor" read as a number (fallback: supported).
    std::function<double()> windowsVersion;
    // This PC's own IPv4 address (fallback "127.0.0.1").
    std::function<QString()> ownAddress;
    // Full path of System.ini (fallback: in the program folder).
    std::function<QString()> systemIniPath;
    // Opens a web page with the desktop's browser.
    std::function<bool(const QString&)> openUrl;
    // Self-update check with the program version and the download path.
    std::function<void(const QString& version, const QString& path)> selfUpdateCheck;
    // The start-up data repair, run after a sign-in while the company row is open.
    std::function<void()> startupDataRepair;
};
MainFormServices& mainFormServices();

}  // namespace vimbo
