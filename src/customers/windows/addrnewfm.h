#pragma once
// TADDR_New_Fm: the address lookup. Road-name addresses come from the postal
// server, old addresses from the file "Zip_Post.DAT". The caller reads the
// window title after it closes ("도로명 선택", "지번 도로명 선택", "구주소 선택"
// or unchanged) and the chosen row from the properties K_POST, K_ADDR_LIST,
// K_ADDR_JI_LIST, ZCODE and ZADDR.
#include <QDialog>
#include <memory>

#include "core/db/dataset.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::customers {

class TADDR_New_Fm : public QDialog {
    Q_OBJECT
  public:
    explicit TADDR_New_Fm(QWidget* parent = nullptr);
    // Switches the old-address filter off and disconnects the postal server.
    ~TADDR_New_Fm() override;

    void FormCreate();
    void ePostButtonClick();
    void ePost_2ButtonClick();
    void PCChange(int index);
    void RzBitBtn5Click();  // 선  택
    void RzBitBtn4Click();  // 취  소

    QLabel *Label1, *Label_Hint;
    QTabWidget* PC;
    QLineEdit *ePost, *ePost_2;
    QTableView* Post_dbgd;
    ui::TkccxGrid* kccxGrid1;
    QLabel* kccxGrid1_Empty;
    QSpinBox* nE_Count;
    QCheckBox* cb_JIBun;
    QPushButton *RzBitBtn5, *RzBitBtn4, *RzBitBtn1;
    db::Dataset* SV_FIB_Q;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showOldCount();
    std::unique_ptr<db::Connection> server_;
    db::Dataset* post_;  // DM1's Post_kbmMemTable1
};

// The caller protocol's steps before showing: create, load the old
// addresses once, put the search text in both fields and search.
QWidget* openAddressLookup(QWidget* parent, const QString& searchText);

}  // namespace vimbo::customers
