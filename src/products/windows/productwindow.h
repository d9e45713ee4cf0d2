#pragma once
// TMain_JaePum_Form "제품/상품 관리": the product list of the shared dataset
// Jae_Q1 with its footer totals, quick search, in-use filter and sort order,
// the current product's detail panel, prints, export, registration, change,
// deletion and the per-product stock tools. It is shown inside the main
// window: its content panel SUB_RzPanel1 is moved there.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::products {

class TMain_JaePum_Form : public QWidget {
    Q_OBJECT
  public:
    explicit TMain_JaePum_Form(QWidget* parent = nullptr);
    ~TMain_JaePum_Form() override;

    // The main window's opener: creates the window with the detail panel
    // closed, reloads the list, and clears and focuses the search field. The
    // caller embeds SUB_RzPanel1.
    static TMain_JaePum_Form* openScreen(QWidget* parent = nullptr);

    static const QString kTitle;  // "제품[상품]관리"

  public slots:
    void RzBitBtn26_1Click();  // reload: list and footer by one aggregate
    void RzBitBtn26Click();    // 전체보기: list, footer by walking
    void Hap_Button1Click();   // footer by walking the rows
    void MenuItem5Click();     // the current product's transaction totals
    void N2Click();            // stock recompute of the current product
    void N3Click();            // relink of the current product's lines
    void N4Click();            // every line's copies from its product
    void JaePum_RzEdit1ButtonClick();  // quick search
    void RzBitBtn16Click();    // 제품등록
    void RzBitBtn17Click();    // 수정
    void RzBitBtn47Click();    // 삭제
    void RzBitBtn5Click();     // 엑셀전환
    void RzBitBtn44Click();    // 상세정보 / 숨기기
    void RzBitBtn3Click();     // 닫기[F12]
    void printList(int tag);   // 인쇄하기 101..106

  public:
    // The keys the main window forwards while the window is embedded (F9).
    Q_INVOKABLE bool forwardMainKey(int key, int modifiers = 0);

    QWidget* SUB_RzPanel1;
    QLabel* Label3;  // the title; batch callers of N2 change it
    QLineEdit* JaePum_RzEdit1;
    QComboBox *JP_GuBun_ComboBox, *JP_Sort_ComboBox;
    ui::TkccxGrid* JP_DB_1;
    QFrame* RzSizePanel2;
    QLabel *L_Count, *L_Stock, *L_Value;
    QCheckBox* Print_RzCheckBox1;
    QToolButton* RzMenuButton1;
    QMenu *PopupMenu1, *JP_PopupMenu;
    QPushButton *RzBitBtn2, *RzBitBtn3, *RzBitBtn5, *RzBitBtn6, *RzBitBtn9, *RzBitBtn16,
        *RzBitBtn17, *RzBitBtn26, *RzBitBtn44, *RzBitBtn47, *RzBitBtn48, *bt_Move, *bt_DanGa_Edit,
        *JaePum_SearchButton;
    QTimer* JP_Time;

    static constexpr int kCollapsed = 8;
    static constexpr int kDetailWidth = 476;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildUi();
    void buildDetailPanel();
    void FormCreate();
    void refreshDetails();
    void setPanelWidth(int width);
    void openList();
    void showFooter(int count, double stock, double value);
    void refreshFooter();
    void JaePum_RzEdit1Change();
    void titleClicked(int column);
    void stockLabelDoubleClicked();
    void openOptional(const QString& form);
    bool mayChange(bool deleting);
    bool administrator() const;
    int filterIndex() const;
    int orderIndex() const;

    db::Dataset* jae_;
    QList<QPair<QLabel*, QString>> details_;
    QList<QLabel*> stockLabels_;
    QList<QWidget*> warehouseRows_;
    QLabel* stockCaption_ = nullptr;
    bool ascending_ = false;
};

// The one product window while it exists.
extern TMain_JaePum_Form* Main_JaePum_Form;

}  // namespace vimbo::products
