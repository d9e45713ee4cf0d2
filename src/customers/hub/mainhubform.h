#pragma once
// The customer window, hub of daily work: the customer list, the chosen
// customer's details and slips and the lines of the chosen slip. It is shown
// inside the main window: its content panel SUB_RzPanel1 is moved there.
#include <QHash>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/ui/mainhandovers.h"
#include "customers/slipconflict.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;

namespace Ui {
class TMain_GoGaek_Form;
}

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::customers {

enum class HubMode { Customer, Slip };

class TMain_GoGaek_Form : public QWidget,
                          public PresetTarget<ui::SlipNumberSearch>,
                          public PresetTarget<ui::ListAllCustomers> {
    Q_OBJECT
  public:
    explicit TMain_GoGaek_Form(HubMode mode, QWidget* parent = nullptr);
    // The main window's jump to a slip number and its "every customer again".
    void takePreset(const ui::SlipNumberSearch& search) override;
    void takePreset(const ui::ListAllCustomers&) override;
    ~TMain_GoGaek_Form() override;

    // The main window's openers: prepare the shared datasets, create the window
    // and preset it for the mode. The caller embeds SUB_RzPanel1.
    static TMain_GoGaek_Form* openHub(HubMode mode, QWidget* parent = nullptr);

    HubMode mode() const { return mode_; }
    bool slipMode() const { return mode_ == HubMode::Slip; }

  public slots:
    // The window's own commands (other windows reload through customers/hubqueries.h).
    void RzBitBtn22_1Click();       // reload the slip list (다시보기)
    void RzBitBtn22_1_JCHEClick();  // every slip (목록전체)
    void btSaeBeClick();            // the current slip's lines
    void RzBitBtn4Click() { btSaeBeClick(); }
    void RzBitBtn8Click();  // every customer (전체보기)
    void Go_GuBun_RzComboBox1Change();
    void Go_GuBun_RzComboBox1DropDown();
    void List_RzComboBox1Change();
    void BuLu_RzComboBox1Change();
    void Go_RzEdit1ButtonClick();  // the search command
    void RzBitBtn8_1Click();       // count of every customer
    void Go_Hap_Button1Click();    // count and totals of the listed customers
    void RzBitBtn44Click();        // detail panel toggle
    void btTopListClick();
    void btSaeBuListClick();
    void RzBitBtn1Click();  // message list
    void RzBitBtn2Click();   // 조건검색: the multi-criteria search
    void RzBitBtn33Click();  // 목록: the reminder list
    void RzBitBtn3Click();  // close
    void Caption_List_Button1Click();
    void Go_RzEdit1Change();
    void GG_TimeTimer();
    void Go_SearchClick();
    void GG_dbgdTitleClick(int column);
    void DBGridEh1DblClick();
    void bt_HDPClick();
    void bt_ParcelClick();
    void bt_PalletClick();  // pallet입고출고
    // Maintenance commands (maintenancecommands.cpp).
    void Button10Click();  // one-time re-tidy of collections and payments with lines
    void bt_OnlineClick();
    void bt_GR_SHClick();
    void RzBitBtn16Click();  // new customer
    void RzBitBtn17Click();  // change customer
    void RzBitBtn47Click();  // delete customer
    // New slips (newslipcommands.cpp): the header, then its entry window.
    void RzBitBtn38Click();  // 판매작성[F6]
    void RzBitBtn18Click();  // 구매작성[F7]
    void RzBitBtn10Click();  // 수금지불[F5]
    void RzBitBtn29Click();  // 견적발주[F8]
    void bt_JaeJuClick();    // 인테리어견적
    void RzBitBtn28Click();  // 메모작성[F10]
    // TMain_Form.RzBitBtn21Click for the current customer of Go_Query1 (without
    // a main window the same walk directly).
    void recomputeRunningBalance();
    // Commands on the current slip (slipcommands.cpp).
    void RzBitBtn34Click();  // 전표수정: opens the slip in its entry window
    void RzBitBtn35Click();  // 전표삭제
    // The edit-conflict check the entry windows run before they save
    // (slipconflict.h); tells the user when the slip or line is gone.
    hub::SlipConflict bt_Top_BiGoClick();
    // Print menu, slip search and the other commands (printcommands.cpp).
    void Go_PrintClick(int tag);  // items of PopupMenu1 by tag
    void RzBitBtn45Click();       // find a slip by number (or key)
    void RzBitBtn43Click();       // 수동매출계산발행
    void RzBitBtn80Click();       // 수동매입계산입력
    void RzBitBtn42Click();       // 거래일괄발행
    void N1Click();               // 세금일괄발행 취소
    void RzBitBtn40_1Click();     // 목록일괄삭제
    void RzBitBtn14Click();       // 엑셀전환 of the slips
    void RzBitBtn37Click();       // 엑셀읽기
    void RzBitBtn30Click();       // restarts the working-date timer
    void RzBitBtn21_1Click();     // 금액재계산
    void RzBitBtn5Click();  // 엑셀전환: the listed customers to a workbook

  public:
    // Function keys of the window's own key preview; true when the key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The keys the main window forwards while the window is embedded: F5, F6,
    // F7, F8 and F10 in slip mode, F9 in both. True when used.
    Q_INVOKABLE bool forwardMainKey(int key, int modifiers = 0);
    // Moves the panel back, clears Sub_Screen_Name, keeps the line panel height.
    bool FormCloseQuery();

    // Commands of later windows by handler name; an absent one does nothing.
    using Command = std::function<void(TMain_GoGaek_Form&)>;
    static QHash<QString, Command>& commands();

    // The controls other code drives.
    QWidget* SUB_RzPanel1;
    QLabel* Label3;
    QLineEdit* Go_RzEdit1;
    QLineEdit* RzEdit2;
    QComboBox *Go_GuBun_RzComboBox1, *BuLu_RzComboBox1, *List_RzComboBox1;
    ui::TkccxGrid *GG_dbgd, *TOP_dbgd_1, *SB_dbgd, *DBGridEh1;
    QLabel *L_GG_Count, *RzPanel15, *L_1, *L_2, *L_3, *L_11, *L_22, *L_33;
    QFrame *RzSizePanel1, *RzSizePanel2, *RzSizePanel3, *RzPanel16, *pn_Memo, *pn_Right_bt,
        *Go_RzPanel_List;
    QFrame *pn_OnLine, *pn_Parcel, *pn_GG_Search, *RzPanel34;
    QTabWidget *RzPageControl1, *RzPageControl2;
    QPushButton *RzBitBtn44, *RzBitBtn48, *RzBitBtn22_1, *RzBitBtn22_1_JCHE, *RzBitBtn40_1,
        *RzBitBtn10, *bt_HDP, *bt_Pallet;
    QPushButton *btTopList, *btSaeBuList, *RzBitBtn2, *RzBitBtn5, *RzBitBtn37, *RzBitBtn3,
        *bt_Top_BiGo;
    QCheckBox* Print_RzCheckBox1;
    QLabel* JP_Label;  // "전표번호검색"; the main window's jump searches by key
    QToolButton* RzMenuButton1;
    QCheckBox *RzCheckBox1, *RzCheckBox2, *RzCheckBox3, *RzCheckBox4, *RzCheckBox5, *RzCheckBox6,
        *RzCheckBox7, *RzCheckBox8;
    QLabel *RzDBLabel1, *RzDBLabel8, *Image1, *Image2;
    QPlainTextEdit* RzDBMemo1;
    QTimer* GG_Time;

    // Collapsed width of the size panels.
    static constexpr int kCollapsed = 8;
    // Height of the line panel in slip mode, and the least that shows a line.
    static constexpr int kLinePanelHeight = 135;
    static constexpr int kMinLinePanelHeight = 100;
    // The line panel is never opened lower than six of its rows need.
    int linePanelFloor() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* customerField(QWidget* panel, const char* group, const char* field);
    void FormCreate();
    void buildUi();
    void installMaintenanceCommands();
    void installSlipCommands();
    void installPrintCommands();
    bool invoiceCustomerReady(bool checkBranch);
    void handFilledInvoice(bool sales);
    // The one rule for commands whose window or handler a later part of the
    // program brings: until it is registered the control is disabled with the
    // "not available" tooltip, and its key does nothing.
    void disableUnbuiltCommands();
    bool commandAvailable(const char* control) const;
    void runCommand(const QString& name, bool guarded);
    bool runSlipKey(int key);
    void setPanelWidth(QFrame* panel, int width);
    void fillPanel(QFrame* panel);
    void showCount(int count, bool customerPane);
    void writeTotals(int count, double receivable, double payable);
    void refreshCustomerLabels();
    void slipRowChanged();
    void customerRowChanged();
    void cacheSlipPaint();
    void setComboIndex(QComboBox* combo, int index);
    int orderItemFromConfig() const;

    std::unique_ptr<Ui::TMain_GoGaek_Form> ui_;
    HubMode mode_;
    db::Dataset *go_, *top_, *lines_;
    QList<QPair<QLabel*, QString>> customerLabels_;
    QList<QRadioButton*> vatRadios_;
    QColor slipColours_[15];
    QString closingText_;
    bool releasing_ = false;
};

// The one customer window while it exists.
extern TMain_GoGaek_Form* Main_GoGaek_Form;
// 1 while a search-as-you-type is pending; slip commands and keys wait.
extern int Search_Pending;

}  // namespace vimbo::customers
