#pragma once
// The chart of the totals windows' "그래프" tabs (DBChart1): the sales and
// collections of the group rows as lines over an ascending date axis, or as
// bars side by side per group. Painted with QPainter; a print takes it as a
// PNG picture.
#include <QColor>
#include <QDate>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace vimbo::db {
class Dataset;
}

namespace vimbo::reports {

class TotalsChart : public QWidget {
    Q_OBJECT
  public:
    enum class Style { Lines, Bars };
    struct Series {
        QString name;  // the legend's entry ("판매(매출)")
        QColor colour;
        QString column;  // the group row's column the values come from
        std::vector<double> values;
    };

    explicit TotalsChart(QWidget* parent = nullptr, const char* name = "DBChart1");

    void setTitle(const QString& title);
    QString title() const { return title_; }
    void setStyle(Style style);
    Style style() const { return style_; }
    // The value written over each point or bar.
    void setValueMarks(bool on);

    // The series the chart shows (name, colour, column); values come with fill.
    void setSeries(std::vector<Series> series);
    // "판매(매출)" red from TOP_PANMAE_PAY and "수금(수입)" green from IBGUM_PAY1.
    void setSalesAndCollections();
    // One red "합계금액" from PANMAEPAY (the quotation totals).
    void setQuotationTotal();

    // Reads every row of rows: the label (a date on the line chart, text on
    // bars) from labelColumn and each series' value from its column. The line
    // chart orders its points by date.
    void fill(const db::Dataset& rows, const QString& labelColumn);
    void clear();

    const std::vector<Series>& series() const { return series_; }
    const QStringList& labels() const { return labels_; }

    // The chart drawn at a size of its own, for prints.
    QImage render(const QSize& size) const;
    QByteArray png(const QSize& size = QSize(1600, 800)) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void paint(QPainter& p, const QRect& area) const;

    QString title_;
    Style style_ = Style::Bars;
    bool marks_ = false;
    std::vector<Series> series_;
    QStringList labels_;
    std::vector<QDate> dates_;  // the line chart's axis
};

}  // namespace vimbo::reports
