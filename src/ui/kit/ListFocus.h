#pragma once

class QAbstractItemView;

namespace clb::ui::kit {

class GridView;

// After a row was deleted: the row that took its place (or the new last row)
// becomes current and the list keeps the focus, so the user can go on with
// the keyboard. `row` is the deleted row's position on screen.
void focusNeighbour(QAbstractItemView* view, int row);
void focusNeighbour(GridView* grid, int row);
// The current row's position on screen, -1 when none.
int shownRow(const QAbstractItemView* view);
int shownRow(const GridView* grid);

} // namespace clb::ui::kit
