#pragma once
// A row of controls that wraps onto further rows when the window is too
// narrow for it, so that no control is pushed off a small screen.
#include <QLayout>
#include <QList>

namespace vimbo::ui {

class FlowLayout : public QLayout {
  public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~FlowLayout() override;

    // Items after this one are pushed to the right end of their row.
    void addTrailingWidget(QWidget* w);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

  private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int trailingFrom_ = -1;
};

}  // namespace vimbo::ui
