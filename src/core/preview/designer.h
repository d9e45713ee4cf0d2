#pragma once
// A simple template designer: bands and objects in a tree, their position, size,
// text, font and format editable, objects moved with the mouse on the page, saved
// back to the template file.
#include <QDialog>

#include "core/report/reportmodel.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsScene;
class QGraphicsView;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace vimbo::preview {

class TReportDesigner : public QDialog {
    Q_OBJECT
  public:
    explicit TReportDesigner(report::Report report, QWidget* parent = nullptr);

    report::Report& currentReport() { return report_; }
    // Writes the template to its file; shows the message and returns false on failure.
    bool save();
    // Selects a band (object -1) or an object for editing.
    void select(int page, int band, int object);
    // Moves the selected object as the mouse does (mm).
    void moveSelectedTo(double left, double top);
    void applyProperties();
    void addObject(report::ObjectKind kind);
    void addBand(report::BandKind kind);
    void removeSelected();

    QTreeWidget* tree;
    QGraphicsView* view;
    QLineEdit* nameEdit;
    QDoubleSpinBox* leftEdit;
    QDoubleSpinBox* topEdit;
    QDoubleSpinBox* widthEdit;
    QDoubleSpinBox* heightEdit;
    QPlainTextEdit* textEdit;
    QFontComboBox* fontEdit;
    QDoubleSpinBox* fontSizeEdit;
    QCheckBox* boldEdit;
    QComboBox* formatEdit;
    QComboBox* alignEdit;
    QCheckBox* frameEdit;
    QLineEdit* dataSetEdit;
    QSpinBox* columnsEdit;

  private:
    void rebuild();
    void rebuildScene();
    void loadProperties();
    report::Band* selectedBand();
    report::ReportObject* selectedObject();

    report::Report report_;
    QGraphicsScene* scene_;
    int page_ = 0, band_ = -1, object_ = -1;
    bool loading_ = false;
    std::vector<double> bandTops_;  // design position of each band of the page (mm)
};

// Opens the designer modally on a template.
void openDesigner(report::Report report, QWidget* parent = nullptr);

}  // namespace vimbo::preview
