#pragma once
// The windows of the customer code tables: categories (TGoGuBun_Form),
// salespersons (TJikWon_Form) and regions (TGO_JIYEG_GUBUN_Form), over the
// data module's shared datasets.
#include <QDialog>

#include "customers/codetables.h"

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vimbo::db {
class Dataset;
}

namespace vimbo::ui {
class FieldBinder;
}

namespace vimbo::customers {

// The heading band of a code-table window: its title in bold and
// "닫기[F12]" (RzBitBtn6).
struct HeadingBand {
    QFrame* frame;
    QLabel* heading;
    QPushButton* close;
};
HeadingBand headingBand(QWidget* parent, const QString& title);

// What the region and category windows share.
class CodeTableForm : public QDialog {
    Q_OBJECT
  public:
    void RzBitBtn1Click();  // "등록[F2]": add
    void RzBitBtn2Click();  // "수정[F3]": change
    void RzBitBtn3Click();  // "삭제[F4]": delete
    virtual void RzBitBtn4Click();  // "저장[F5]": save
    void RzBitBtn6Click();  // "닫기[F12]"

    db::Dataset* dataset() const { return ds_; }
    QTableView* grid;
    QLineEdit* RzDBEdit1;  // the name field
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn3, *RzBitBtn4, *RzBitBtn6;

    ~CodeTableForm() override;

  protected:
    CodeTableForm(const CodeTable& table, const QString& formName, const QString& caption,
                  const QString& heading, QWidget* parent);
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Closing with an unsaved row: ask (true) or post silently (false).
    bool askOnClose_ = true;
    // Whether the grid's layout is restored and saved in V_22_ehGird.Ini.
    bool keepsGridLayout_ = true;
    const CodeTable& table_;
    db::Dataset* ds_;
    ui::FieldBinder* binder_;
    QString form_;
    QLabel* heading_;
    QGridLayout* fields_;
    QHBoxLayout* buttons_;
};

// Regions and categories: with an order column, move up and down.
class OrderedCodeTableForm : public CodeTableForm {
    Q_OBJECT
  public:
    void RzBitBtn5Click();  // "위로 이동"
    void RzBitBtn7Click();  // "아래 이동"
    QPushButton *RzBitBtn5, *RzBitBtn7;
    QLabel* k_G1_GO_JIYEG;

  protected:
    OrderedCodeTableForm(const CodeTable& table, const QString& formName, const QString& caption,
                         const QString& heading, const QString& nameTitle, QWidget* parent,
                         bool readUserCaptions = true, bool keepsGridLayout = true);
    void keyPressEvent(QKeyEvent* event) override;
};

class TGO_JIYEG_GUBUN_Form : public OrderedCodeTableForm {
    Q_OBJECT
  public:
    explicit TGO_JIYEG_GUBUN_Form(QWidget* parent = nullptr);
};

class TGoGuBun_Form : public OrderedCodeTableForm {
    Q_OBJECT
  public:
    explicit TGoGuBun_Form(QWidget* parent = nullptr);
};

class TJikWon_Form : public CodeTableForm {
    Q_OBJECT
  public:
    explicit TJikWon_Form(QWidget* parent = nullptr);
    void RzBitBtn5Click();                         // "거래처 영업담당 일괄변경"
    void Caption_List_Button1Click();              // captions again from VOSK_User.INI
    QLineEdit *RzDBEdit2, *RzDBEdit3, *RzDBEdit4;  // TEL1, TEL2, GITA
    QLineEdit* GO_YUDD;                            // the old name
    QLineEdit* RzDBEdit5;                          // the new name (read only)
    QPushButton* RzBitBtn5;
};

// The main menu's openers: reopen (and renumber) the table, then the window.
// The caller shows it modally and deletes it.
QDialog* createCategoryWindow(QWidget* parent);     // TMain_Form.N18Click
QDialog* createSalespersonWindow(QWidget* parent);  // TMain_Form.N53Click
QDialog* createRegionWindow(QWidget* parent);       // TMain_Form.N54Click

}  // namespace vimbo::customers
