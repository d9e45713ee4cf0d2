#pragma once
// TPanMae_Parcel "CJ택배-엑셀": the sale slips of a period as parcel rows in
// the memory table KBMT_DB, adjusted in the editing grid (selection, boxes,
// box type, freight terms) and written as the courier's workbook. The
// customer window opens it in the hosted mode. Nothing goes to the database.
#include <QDialog>
#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::sales {

class TPanMae_Parcel : public QDialog {
    Q_OBJECT
  public:
    explicit TPanMae_Parcel(QWidget* parent = nullptr);
    ~TPanMae_Parcel() override;

    // Asks for the workbook's file name (title, filter); empty: cancelled.
    // Tests replace it.
    using FileNameAsk = std::function<QString(QWidget* parent, const QString& title)>;
    static FileNameAsk& askFileName();

    db::Dataset* KBMT_DB;
    QDateEdit *DateEdit1, *DateEdit2;
    QTableView* DBGridEh1;    // the editing grid: 선택, 박스수량, 박스타입, 운임구분
    ui::TkccxGrid* DBGridEh2;  // the main grid: the workbook's columns
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn3, *RzBitBtn4, *RzBitBtn5, *RzBitBtn6,
        *RzBitBtn7, *RzBitBtn8, *RzBitBtn9, *RzBitBtn10;

  public slots:
    void RzBitBtn1Click();   // 확인
    void RzBitBtn2Click();   // 전일
    void RzBitBtn3Click();   // 당일
    void RzBitBtn4Click();   // 익일
    void RzBitBtn5Click();   // 전체선택
    void RzBitBtn6Click();   // 선택취소
    void RzBitBtn7Click();   // CJ택배 엑셀파일
    void RzBitBtn8Click();   // 엑셀전환
    void RzBitBtn9Click();   // 도움

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void setPeriod(int days);
    void markAll(int mark);
    // The main grid's columns as shown (moved columns in their new place).
    void shownColumns(QStringList& fields, QStringList& titles) const;
};

// TPanMae_Parcel_HelP "CJ택배 설정": the courier program's import settings in
// two pictures of the program folder.
class TPanMae_Parcel_HelP : public QDialog {
    Q_OBJECT
  public:
    explicit TPanMae_Parcel_HelP(QWidget* parent = nullptr);
    QLabel *Image1, *Image2;
};

}  // namespace vimbo::sales
