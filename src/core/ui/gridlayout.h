#pragma once
// Column layouts of a window's dataset grids kept between runs, and the
// common look every grid gets when its window is created.
//
// V_22_ehGird.Ini in the program folder holds one section per grid,
// "<window>_<grid>", and one key per column, "<grid>.<field>", whose value is
// nine integers: position from 0, width, sort marker (0 none, 1 ascending,
// 2 descending), visibility (1/0) and five reserved numbers written as 0.
//
// The grids of a window are its table views (a TkccxGrid counts by its own
// name), in creation order, including those on the window's content panel
// while it is shown inside the main window, and leaving out the panel of
// another window shown inside this one.
#include <QList>
#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

namespace vimbo::ui {

// Restores position, width and visibility of every column that has a key
// (not the sort marker), then styles the grid: even-row colour, options,
// compact heights when GRID_CON_N1 is 1, the colour scheme's colours.
void Grid_Layout_Load(QWidget* window);
// Rereads the file, writes every column's key of every grid, writes it back;
// other keys and sections stay.
void Grid_Layout_Save(QWidget* window);

// The whole column list of each grid in CFG/<login ID>/<window>_<grid>.CFG.
// A missing file leaves the grid as designed; an error with one grid is
// passed over and the next one handled.
void Grid_CFG_Load(QWidget* window);
void Grid_CFG_Save(QWidget* window);

// Full path of V_22_ehGird.Ini.
QString gridLayoutFile();
// The data grids of a window as the routines above see them.
QList<QTableView*> dataGrids(QWidget* window);
// A grid's name: a TkccxGrid's, else the view's.
QString gridName(QTableView* view);
// The field shown in a model column (the header text where no field is known).
QString gridColumnField(QTableView* view, int column);
// The .CFG file of one grid of window for the signed-in user.
QString gridCfgFile(QWidget* window, QTableView* view);

// The look the load gives: colours of even rows and of the title cells.
struct GridColours {
    int evenRow[3];
    int fixed[3];  // -1: as designed
};
GridColours gridColours(int scheme);

}  // namespace vimbo::ui
