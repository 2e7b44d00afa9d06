/*
 * Puts the current row back on the list after a deletion and reads the current row. There is one
 * version for any item view and one for the shared grid. The grid version skips rows with no data
 * and works through the grid's inner table view.
 */
#include "ui/kit/ListFocus.h"
#include <QAbstractItemView>
#include <QTableView>
#include "ui/kit/grid/GridView.h"

namespace clb::ui::kit {

void focusNeighbour(QAbstractItemView* view, int row)
{
    QAbstractItemModel* m = view->model();
    const int rows = m ? m->rowCount(view->rootIndex()) : 0;
    if (rows > 0) {
        const QModelIndex cur = view->currentIndex();
        const int col = cur.isValid() ? cur.column() : 0;
        // qBound keeps the place on a row that exists. Example: deleting the last of 5 rows (row
        // 4) leaves 4 rows, so qBound(0, 4, 3) gives row 3. The column stays the current one, or 0
        // when there is none.
        const QModelIndex at = m->index(qBound(0, row, rows - 1), col, view->rootIndex());
        view->setCurrentIndex(at);
        view->scrollTo(at);
    }
    view->setFocus(Qt::OtherFocusReason);
}

void focusNeighbour(GridView* grid, int row)
{
    // The nearest data row at or above that place: not the row for typing a
    // new item, nor a group line.
    const GridModel* m = grid->model();
    // Starts at the deleted place, or at the new last row, and walks up. If no data row is found,
    // the current row is left as it was.
    for (int d = qMin(row, m->rowCount() - 1); d >= 0; --d) {
        const int source = m->sourceRowOf(d);
        if (source >= 0) {
            grid->setCurrentRow(source);
            break;
        }
    }
    grid->tableView()->setFocus(Qt::OtherFocusReason);
}

int shownRow(const QAbstractItemView* view)
{
    const QModelIndex cur = view->currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

int shownRow(const GridView* grid)
{
    return shownRow(grid->tableView());
}

} // namespace clb::ui::kit
