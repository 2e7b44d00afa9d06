#pragma once
#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>
#include "ui/kit/grid/GridColumn.h"
#include "ui/kit/grid/GridModel.h"

class QMenu;
class QTableView;

namespace clb::ui::kit {

class GridFooter;

// The shared grid: a table over a GridModel with a footer strip, column
// chooser, sorting, grouping and a stored layout.
//
//   grid->setColumns({GridColumn::date("data", "Data", 41).fixed(),
//                     GridColumn::text("operazione", "Operazione", 101).countFooter("N° Movimenti: "),
//                     GridColumn::money("entrate", "Entrate", 44).sumFooter()});
//   grid->setRows(rows);                       // QVector<GridRow>, values in column order
//   connect(grid, &GridView::rowActivated, ...);
//   grid->restoreLayout(paths.gridLayoutFile(), "dbgcontalibro");   // when the page is shown
//   grid->storeLayout(paths.gridLayoutFile(), "dbgcontalibro");     // when the program closes
//   exportGridToXlsx(this, ctx.prompt, ctx.files, *grid, "contalibro", "Movimenti");      // kit/XlsxWriter.h
//
// Rows are addressed by their index in the rows given to setRows ("source
// rows"), whatever the sorting and grouping on screen.
class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    // -- columns and rows
    void setColumns(const QVector<GridColumn>& columns);
    void setRows(QVector<GridRow> rows);
    void setRowSource(std::shared_ptr<const GridRowSource> source);   // rows the page keeps itself
    GridModel* model() const { return model_; }
    QTableView* tableView() const { return table_; }
    int columnIndex(const QString& field) const { return model_->columnIndex(field); }
    int rowCount() const { return model_->sourceRowCount(); }
    QVariant value(int sourceRow, const QString& field) const { return model_->value(sourceRow, field); }
    void setCurrencySymbol(const QString& s);

    // -- behaviour (defaults: read-only, single row selection, no sorting,
    //    no grouping by the user, columns fixed in place, footer shown)
    void setEditable(bool on);
    void setNewItemRow(bool on);
    void setMultiSelect(bool on);
    void setSortingEnabled(bool on);          // sorting by header click
    void setColumnsMovable(bool on);
    void setUserGrouping(bool on);            // header menu offers grouping
    void setColumnChooserEnabled(bool on);    // header menu offers shown columns
    void setFitColumnsToWidth(bool on);       // widths are weights sharing the width
    void setRowsFitText(bool on);             // rows grow to their wrapped text
    void setFooterVisible(bool on);
    bool isFooterVisible() const;
    void setGridFont(const QFont& f);

    // -- sorting and grouping
    void sortBy(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);  // "" = list order
    QString sortField() const;
    void setGroupBy(const QStringList& fields);
    QStringList groupBy() const;
    void setGroupFootersShown(bool on) { model_->setGroupFootersShown(on); }

    // -- shown columns
    // Refuses (false) to hide a column that is not hideable and to show one
    // that is not allowed right now.
    bool setColumnShown(const QString& field, bool shown);
    bool isColumnShown(const QString& field) const;
    // The page decides which columns may appear right now (journal: competence
    // columns only while competence analysis is on). Disallowed columns are
    // hidden at once and after every restore, and are not offered.
    void setColumnAllowed(std::function<bool(const QString& field)> allowed);
    void applyColumnRules();
    // Fields offered by the column chooser, in column order.
    QStringList chooserFields() const;
    // Shown fields in their shown order (what export and print use).
    QStringList shownFields() const;
    int columnWidth(const QString& field) const;
    // The narrowest a column may be made by fitting: dates and figures show
    // whole (cells, caption and footer), icons and check boxes their caption,
    // text columns their count; other columns only the style's least.
    int contentWidth(const QString& field) const;
    void setColumnWidth(const QString& field, int width);

    // -- footer
    QString footerText(const QString& field) const;
    clb::store::Money footerSum(const QString& field) const;
    QColor footerColor(const QString& field) const;
    void setFooterText(const QString& field, const QString& text, const QColor& color = QColor());
    void setFooterAmount(const QString& field, clb::store::Money amount, const QColor& color = QColor());

    // -- selection
    int currentRow() const;                   // source row, -1 when none
    void setCurrentRow(int sourceRow);
    void selectFirstRow();                    // first data row in display order
    QVector<int> selectedRows() const;        // source rows, in display order

    // -- layout in "dbgrid": one section per key, others kept as they are
    bool storeLayout(const QString& path, const QString& key) const;
    bool restoreLayout(const QString& path, const QString& key);
    // The layout as section entries (what storeLayout writes).
    QList<QPair<QString, QString>> layoutEntries() const;
    void applyLayoutEntries(const QMap<QString, QString>& entries);

    // The header context menu (column chooser, grouping); public for tests.
    void fillHeaderMenu(class QMenu* menu, int logicalColumn);

signals:
    void rowActivated(int sourceRow);         // double click or Enter
    void currentRowChanged(int sourceRow);
    void selectionChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fitColumns();
    int contentWidthOf(int column) const;
    void refitRows();
    void scheduleRowFit();
    void headerMenuRequested(const QPoint& pos);
    void sectionResizedByUser(int logical, int oldSize, int newSize);

    GridModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    GridFooter* footer_ = nullptr;
    std::function<bool(const QString&)> allowed_;
    bool fit_ = true;
    bool fitting_ = false;
    bool rowsFit_ = false;
    bool fitQueued_ = false;
    bool followBottom_ = false;
    QVector<char> measured_;        // rows already grown to their text
    bool sorting_ = false;
    bool userGrouping_ = false;
    bool chooser_ = true;
    QVector<double> weights_;
    mutable QVector<int> contentWidths_;   // per column, -1 until measured; cleared with the rows
};

} // namespace clb::ui::kit
