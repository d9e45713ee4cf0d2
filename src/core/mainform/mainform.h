#pragma once
// The main window: a frame whose client area hosts one sub-screen at a time,
// the start-up sequence that runs while it is created, and the shared state
// every other window reads (working date, user, rights, mode, program folder).
// Other code uses the typed accessors below, never the captions; the
// accessors keep vimbo::session() and the panes in step.
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace Ui {
class TMain_Form;
}

namespace vimbo {

class IniFile;
namespace download {
class DownloadRun;
}
namespace startup {
struct InstallerRow;
}
namespace db {
class Dataset;
}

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
    // The customers whose receivables the program is still bringing up to
    // their slips (money::DueWriter), in the status bar while any are left.
    void showDueBacklog(int customers);
    QString dueBacklogText() const;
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
    void setPrintTimeOnStatements(bool on);
    // e_TOP: newslip::kEditorShowing while a slip editor shows, "^^*" after.
    void setSlipEditorMark(const QString& mark);
    void hideBanner();  // Main_Image1, under the login
    void setUsersMenuVisible(bool visible);  // N67
    bool administratorMenusShown() const;    // N5 or N67 visible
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

    // The one close path: a user's close and a stop signal both end in
    // closeEvent. FormCloseQuery decides whether the window may close (a stop
    // signal asks nothing); FormClose gives up open edits, closes the
    // sub-screens and the database connections.
    void FormClose();
    // A stop signal: answers every question No, rejects the modal windows and
    // ends every running event loop; the windows close (finishSignalClose)
    // only once no nested loop is left whose caller could still use them.
    // The program ends with status 0.
    void closeOnSignal();
    bool closingOnSignal() const { return closingBySignal_; }
    // Closes this window and its sub-screens through the close path after a
    // stop signal; main() calls it when the application's loop has returned.
    void finishSignalClose();

    QTimer* S_Timer;
    QTimer* Form_Start_Form_Timer1;
    QTimer* JP_Time;  // one shot, 1 s: the money book's jump to Find_Slip_No

    // After the login: hides what the user has no right to and lets the menu
    // actions check rights. FormCreate runs it; tests call it after setting
    // the session by hand.
    void finishSignIn();

    // Sub-screens and dialogs.
    void SubForm_Close_Button1Click();  // closes every sub-screen and dialog
    void File_Close_Button1Click();     // closes the shared datasets but the tag-1 ones
    QWidget* subScreen() const { return subScreen_; }  // the embedded window, if any
    // Closes a sub-screen window: when it is docked here, the main window
    // owns it and closes it once the caller's handler has returned.
    static void closeSubScreen(QWidget* window);

    // Openers of the menu and toolbar.
    void A_RzBitBtn23Click();  // customer mode
    void RzBitBtn19Click();    // slip mode
    void RzBitBtn7Click();     // product window
    void RzBitBtn6Click();     // money book
    void RzBitBtn8Click();     // daily ledger
    void bt_JPSSClick();       // production view (INSTALL_PRODUCTION "1" shows the button)
    void RzBitBtn31Click();    // tax-invoice management
    void RzBitBtn20Click();    // totals pop-up
    void N34Click();
    void N86Click();
    void N5Click();
    void N67Click();
    void N30Click();
    void N4Click();
    void N18Click();
    void N54Click();
    void N53Click();
    void DDDMM1Click();
    void N70Click();
    void N37Click();
    void N21Click();
    void N72Click();
    void N56Click();
    void N57Click();
    void N39Click();
    void N73Click();
    void N_JP_DeleteClick();
    void MenuItem3Click();
    void MenuItem5Click();
    void N8Click();
    void MenuItem6Click();
    void N299Click();
    void N14Click();
    void N3Click();
    void MenuItem9Click();
    void N62Click();
    void N24Click();
    void N27Click();
    void EDI1Click();
    void N61Click();
    void N59Click();
    void N28Click();
    void N96Click();
    void N36Click();  // grid layouts back to their design
    void Pro1Click();
    void PlusData1Click();
    void N64Click();
    void RzBitBtn36Click();
    void RzBitBtn79Click();
    void RzBitBtn81Click();
    void Top_RzBitBtn1Click();

    // Hover effect other windows attach to their buttons.
    void Main_Button1Click(QWidget* sender);
    void Main_Button2Click(QWidget* sender);
    void bt_JPSSMouseEnter(QWidget* sender);
    void bt_JPSSMouseLeave(QWidget* sender);
    // The caption editor's entry for a label (administrators only). True when
    // the editor ran: the caller then shows Caption_Edit_Result on the label.
    bool Caption_Button1Click(QWidget* label);
    QString Caption_Edit_Result;
    // Keys forwarded to the embedded sub-screen; true when used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    void JP_TimeTimer();
    void bt_TopSaeBuClick();  // clean-up of unfinished slips

    // Shared routines on hidden buttons.
    void RzBitBtn15Click();  // sale totals
    void RzBitBtn23Click();  // purchase totals
    void RzBitBtn24Click();  // quotation totals
    void RzBitBtn21Click();  // running receivable of Go_Query1's customer
    void RzBitBtn21_AClick();
    void RzBitBtn3Click();
    void RzBitBtn27_1Click();
    void bt_Chogi_MiSuClick();
    void Button6Click();
    void Button7Click();
    void Button4Click();
    void Button5_1Click();
    void Button5_2Click();
    void Button5_ReBackClick();
    void kbmMemTable1_Button1Click();
    void SaeGum_Temp_PrintClick();
    void SaeGum_P_List_Temp_PrintClick();
    void RzBitBtn30Click();
    // The first n fields of a dataset to a new workbook, opened for the user.
    void excelConv_2(db::Dataset* dataset, int n);
    void bt_Sun_IN_OUTClick();  // first-in-first-out undo of SaeBu_Query1's current line

    // The remote-support program in the program folder (menu item AS21 and
    // the login window's item of the same name).
    static QString remoteSupportProgram(const QString& programFolder);
    void startRemoteSupport();

    // Menu items and toolbar buttons whose window is not built yet are
    // disabled with this tooltip; the check runs again when a menu opens.
    static const QString kNotAvailable;
    void refreshAvailability();
    // The stored start-screen position → the toolbar button that opens it
    // (empty: none).
    static QString startScreenButton(const QString& stored);

    // Handlers other code calls by name.
    void RzBitBtn2Click();   // fixes the program folder
    void RzBitBtn32Click();  // prepares and shows the login window
    void S_TimerTimer();     // one refresh of the working date
    void bt_TimeClick();     // restarts the working-date timer
    void Form_StartForm_Timer1Timer();
    void bt_SV_DownClick();  // start-up downloads
    void UpDate1Click();     // forced re-download of the program
    // Whether the main window may close: placement, exit window and backup.
    bool FormCloseQuery();
    // The close of a stop signal: the placement is saved, no exit window.
    void closeForSignal();
    void savePlacement();
    // The fax-program check of the start-up downloads on an installer table.
    void bt_SMS_DownClick(const QList<startup::InstallerRow>& installers,
                          download::DownloadRun* run = nullptr);

    // The label or button of the window by its object name.
    QLabel* labelNamed(const QString& name) const;
    QPushButton* buttonNamed(const QString& name) const;
    QAction* actionNamed(const QString& name) const;

    Ui::TMain_Form* ui;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormResize();
    void applyRights();
    void buildMenus();
    bool guardWaiting(const char* button) const;
    bool allowed(int right) const { return right == 0 || groupAllowed(right); }
    QWidget* openSubScreen(const char* guard, const QString& form, const QVariantMap& args);
    void openHub(bool slipMode);
    void openTotals(const QString& screen);
    void showModal(const QString& form, const QVariantMap& args = {}, const QSize& size = {});
    void refreshTimerError(const QString& message);
    void applyScheduledPriceDates();
    void placeWindow();
    void pickColorScheme();
    QLabel* rightLabel(int n) const;

    QWidget* splash_ = nullptr;
    std::unique_ptr<IniFile> configIni_;
    std::unique_ptr<IniFile> systemIni_;
    bool restartMode_ = false;
    bool terminating_ = false;
    bool closingBySignal_ = false;
    bool skipExitWindow_ = false;
    bool closed_ = false;
    bool rightsApplied_ = false;
    bool adminAtRightsStep_ = true;
    bool timerErrorShown_ = false;
    QSet<QString> rightBlocked_;
    QPointer<QWidget> subScreen_;
    QList<QPointer<QWidget>> openWindows_;
    QMenu* Main_GiJae_PopupMenu_1 = nullptr;
    struct Availability {
        QObject* item;
        QStringList forms;
    };
    QList<Availability> availability_;
};

// The slip key the money book asks the main window to show (JP_Time).
extern QString Find_Slip_No;

// The one main window, set while it exists.
extern TMain_Form* Main_Form;

class TDM1;
// How the program ends when the data module reports a lost server: the box
// once (every grid over that connection already empty), then the main
// window's stop-signal close, ending with status 0.
void installLostConnectionEnd(TDM1& dm);

// What a self-update check did.
struct UpdateOutcome {
    bool endNow = false;  // a newer copy was started: this program ends
    QString tried;        // when none was: the address or file tried last
    QString reason;       // and why it failed, in Korean
};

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
    // Opens a file with the desktop's program; false when none could.
    std::function<bool(const QString&)> openFile;
    // Self-update check with the program version and the download path.
    std::function<UpdateOutcome(const QString& version, const QString& path)> selfUpdateCheck;
    // The start-up data repair, run after a sign-in while the company row is open.
    std::function<void()> startupDataRepair;
};
MainFormServices& mainFormServices();

}  // namespace vimbo
