#pragma once

class QAbstractItemDelegate;
class QTableView;

namespace clb::ui::kit {

class GridModel;

// Paints and edits the grid's cells: check boxes and pictures centred, group
// header and footer rows, the new-item hint, date editors.
QAbstractItemDelegate* newGridDelegate(QTableView* view, GridModel* model);

} // namespace clb::ui::kit
