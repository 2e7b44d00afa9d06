#pragma once
#include <QWidget>

class QTableView;

namespace clb::ui::kit {

class GridModel;
class GridView;

// The strip under the table with each column's footer figure, kept under its
// column as the columns move, resize and scroll.
class GridFooter : public QWidget {
public:
    GridFooter(GridView* grid, QTableView* table, GridModel* model);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;   // the tooltip of a sum too large to show

private:
    GridView* grid_;
    QTableView* table_;
    GridModel* model_;
};

} // namespace clb::ui::kit
