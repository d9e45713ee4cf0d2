#pragma once
// Two small modal windows of the entry windows: the storage-location editor
// of one product and the negative-stock warning.
#include <QDialog>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo::db {
class Dataset;
}

namespace vimbo::products {

class TJP_BOGUANWICHI_fm : public QDialog {
    Q_OBJECT
  public:
    // Edits the location of the product with this key, shown as location (as
    // stored when read); products is reopened after a save (may be null).
    TJP_BOGUANWICHI_fm(int productKey, const QVariant& location, db::Dataset* products,
                       QWidget* parent = nullptr);
    ~TJP_BOGUANWICHI_fm() override;

    void RzBitBtn1Click();  // "저장후 닫기"

    QLineEdit* RzEdit1;
    QPushButton* RzBitBtn1;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    bool save();
    int key_;
    db::Dataset* products_;
    QVariant asRead_;  // the location the box showed, as stored
    bool saved_ = false;
};

class TJaePum_Message_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TJaePum_Message_Form(QWidget* parent = nullptr);
    ~TJaePum_Message_Form() override;

    QLabel* Label1;  // the red text; the caller may replace it
    QLabel* Label2;
    QPushButton* RzBitBtn1;  // "확   인"
};

// The location editor for the current row of products; nothing when it has
// no current product.
void editStorageLocation(QWidget* parent, db::Dataset* products, const QString& caption = {});

// Shows the warning when the settings ask for it and stock is below 1, with a
// beep first when asked. text replaces the red label when not empty. True
// when it was shown; the caller goes on either way.
bool warnOfShortStock(QWidget* parent, double stock, bool beep, const QString& text = {});

}  // namespace vimbo::products
