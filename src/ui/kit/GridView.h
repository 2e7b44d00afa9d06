#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
#include "core/store/Money.h"

class QTableView;
class QHeaderView;

namespace clb::ui::kit {

// One row of a grid: the values of every column, in column order (including
// hidden columns). The grid shows them; it never owns archive cursors.
//
// Value forms by column kind:
//  - Money: a double is an amount in currency units (rounded to 4 decimals);
//    an integer is a whole amount (SQL may hand back 0 or 100 as integers);
//    an exact fixed-point amount is QVariant::fromValue(clb::store::Money).
//  - Date/DateTime: QDate, QDateTime or the archive's ISO text.
//  - Check: bool or 0/1. Icon: an integer key into GridColumn::icons.
using GridRow = QVector<QVariant>;

enum class ColumnKind { Text, Integer, Number, Money, Date, DateTime, Check, Icon };
enum class FooterKind { None, Count, Sum, Text };

// A footer cell (grid footer or group footer) under one column.
struct FooterCell {
    FooterKind kind = FooterKind::None;
    QString caption;      // written before the figure: "N° Movimenti: "
    QString text;         // the fixed text of FooterKind::Text
    QColor color;         // invalid: the normal text colour
    bool bold = false;
    int pointSize = 0;    // 0: the grid's font
    // Colour chosen by the figure (sums; Text cells get the value set with the text).
    std::function<QColor(clb::store::Money)> colorFor;
};

struct GridColumn {
    QString field;                 // row field name; key of the stored layout
    QString caption;
    ColumnKind kind = ColumnKind::Text;
    int width = 100;               // weight when the grid fits its width, else pixels
    bool visible = true;           // shown at start
    bool hideable = true;          // false: the column can never be hidden
    bool inChooser = true;         // offered in the column chooser
    bool editable = false;         // editable in place (grid must be editable too)
    Qt::Alignment align = {};      // empty: right for numbers and amounts, centre for checks/icons
    Qt::Alignment headerAlign = {};// empty: follows align horizontally
    QString name;                  // object name ("DBGMovimentiDBTableView1entrate"), optional
    QString format;                // date format override ("dd/MM/yyyy", "dd/MM/yyyy hh:mm")
    bool blankWhenZero = false;    // amounts and numbers: nothing shown for 0
    int pointSize = 0;             // 0: the grid's font
    bool bold = false;
    QColor color;                  // fixed text colour (invalid: normal)
    // Text colour chosen by the row (coloured amounts).
    std::function<QColor(const GridRow&)> colorFor;
    // Text chosen by the row (overrides the formatted value; "" shows nothing).
    // The footer still sums the raw values.
    std::function<QString(const GridRow&)> textFor;
    QMap<int, QIcon> icons;        // Icon columns: value -> picture
    QMap<int, QString> iconTexts;  // Icon columns: value -> word for the tooltip and the worksheet
                                   // ("Entrata"); without it the worksheet gets the value
    FooterCell footer;             // grid footer
    FooterCell groupFooter;        // group footers (when grouping)

    // Builders: GridColumn::money("entrate", "Entrate", 44).sum().bold()
    static GridColumn make(const QString& field, const QString& caption, ColumnKind kind, int width = 100);
    static GridColumn text(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Text, width); }
    static GridColumn integer(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Integer, width); }
    static GridColumn money(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Money, width); }
    static GridColumn date(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Date, width); }
    static GridColumn dateTime(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::DateTime, width); }
    static GridColumn check(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Check, width); }
    static GridColumn icon(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Icon, width); }

    GridColumn& hidden() { visible = false; return *this; }
    GridColumn& fixed() { hideable = false; inChooser = false; return *this; }       // never hidden, not offered
    GridColumn& notInChooser() { inChooser = false; return *this; }
    GridColumn& notHideable() { hideable = false; return *this; }
    GridColumn& editableInPlace(bool on = true) { editable = on; return *this; }
    GridColumn& objectName(const QString& n) { name = n; return *this; }
    GridColumn& countFooter(const QString& cap) { footer.kind = FooterKind::Count; footer.caption = cap; return *this; }
    GridColumn& sumFooter(bool withGroupFooter = true) {
        footer.kind = FooterKind::Sum;
        if (withGroupFooter) groupFooter.kind = FooterKind::Sum;
        return *this;
    }
    GridColumn& textFooter(const QString& t) { footer.kind = FooterKind::Text; footer.text = t; return *this; }
};

// The in-memory rows behind a GridView, with sorting and grouping. Display rows
// are data rows, group header rows and group footer rows (and the new-item row
// at the end when the grid has one).
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum RowKind { DataRow, GroupHeaderRow, GroupFooterRow, NewItemRow };
    enum Roles {
        RowKindRole = Qt::UserRole + 1,  // RowKind
        SourceRowRole,                   // index into rows() (-1 for other kinds)
        GroupLevelRole,                  // nesting level of a group row
        RawValueRole,                    // the row's value (group footers: the figure)
        IconRole,                        // QIcon of an Icon column
        GroupCaptionRole,                // caption of a group header row
    };

    explicit GridModel(QObject* parent = nullptr);

    void setColumns(const QVector<GridColumn>& columns);
    const QVector<GridColumn>& columns() const { return columns_; }
    const GridColumn& column(int c) const { return columns_[c]; }
    int columnIndex(const QString& field) const;   // -1 when unknown

    // Replaces all rows at once (cheap for 100,000 rows).
    void setRows(QVector<GridRow> rows);
    const QVector<GridRow>& rows() const { return rows_; }
    int sourceRowCount() const { return int(rows_.size()); }
    QVariant value(int sourceRow, int column) const;
    QVariant value(int sourceRow, const QString& field) const;
    // Changes one stored value (no edit handler involved) and refreshes the view.
    void setValue(int sourceRow, int column, const QVariant& v);
    void appendRow(const GridRow& row);
    void removeSourceRow(int sourceRow);

    int displayRowOf(int sourceRow) const;   // -1 when inside a collapsed group
    int sourceRowOf(int displayRow) const;   // -1 for group rows and the new-item row
    RowKind rowKind(int displayRow) const;

    // Sorting (-1: list order) and grouping.
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    void setGroupColumns(const QVector<int>& columns);
    const QVector<int>& groupColumns() const { return groupColumns_; }
    void setGroupFootersShown(bool on);
    bool groupFootersShown() const { return groupFooters_; }
    // Groups start expanded; a group header toggles.
    void setGroupExpanded(int displayRow, bool expanded);
    bool isGroupExpanded(int displayRow) const;
    void expandAll();
    // Group header caption; default "<caption>: <value> (<rows>)".
    void setGroupCaption(std::function<QString(const GridColumn&, const QString& value, int rows)> f);

    void setNewItemRow(bool on);
    bool hasNewItemRow() const { return newItemRow_; }
    void setEditable(bool on) { editable_ = on; }
    bool isEditable() const { return editable_; }
    // Called before an edited value is stored; false keeps the old value.
    void setEditHandler(std::function<bool(int sourceRow, int column, const QVariant& value)> h) { editHandler_ = std::move(h); }
    // Called when a value is typed into the new-item row: the row starts from
    // the defaults with that value set; the handler may complete it (an ID).
    // false drops it.
    void setNewRowHandler(std::function<bool(GridRow& row)> h) { newRowHandler_ = std::move(h); }
    void setNewRowDefaults(const GridRow& defaults) { newRowDefaults_ = defaults; }

    // Footer figures, computed over all rows (not only expanded ones).
    QString footerText(int column) const;
    clb::store::Money footerSum(int column) const;
    QColor footerColor(int column) const;
    void setFooterText(int column, const QString& text, const QColor& color = QColor());
    // A figure the page computed (the closing balance): shown in the currency
    // format, written to worksheets as a number.
    void setFooterAmount(int column, clb::store::Money amount, const QColor& color = QColor());
    std::optional<clb::store::Money> footerAmount(int column) const;
    // Group footers: figure of the group whose footer (or header) is at displayRow.
    QString groupFooterText(int displayRow, int column) const;

    // Text and value forms used by painting, export and tests.
    QString displayText(int sourceRow, int column) const;
    QString formatValue(const GridColumn& col, const QVariant& v) const;
    static clb::store::Money toMoney(const QVariant& v);
    static QDateTime toDateTime(const QVariant& v);
    void setCurrencySymbol(const QString& s) { currency_ = s; }
    QString currencySymbol() const;

    // Every display row as if all groups were expanded, without the new-item
    // row (for export and printing).
    struct DisplayEntry { RowKind kind; int index; };  // DataRow: source row; group rows: group index
    QVector<DisplayEntry> expandedEntries() const;
    QString groupHeaderText(int groupIndex) const;
    QString groupFooterTextOfGroup(int groupIndex, int column) const;
    int groupLevel(int groupIndex) const;
    clb::store::Money groupSum(int groupIndex, int column) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    void footersChanged();
    // An edit was stored (after the handler accepted it).
    void valueEdited(int sourceRow, int column);
    void rowAppended(int sourceRow);

private:
    struct Group {
        int level = 0;
        int column = 0;
        QVariant value;
        int first = 0, count = 0;     // range in order_
        int parent = -1;
        bool expanded = true;
    };
    void rebuild();               // order, groups, display
    void rebuildDisplay();
    void computeFooters();        // marks the sums stale; they are added up when asked
    void ensureSums() const;
    struct ColumnKeys;
    ColumnKeys keysOf(int column) const;
    void buildGroups(const std::vector<ColumnKeys>& keys, int level, int from, int to, int parent);
    QString groupFooterFigure(const Group& g, int column) const;
    QString footerFigure(const FooterCell& f, int column, clb::store::Money sum, int count) const;
    QVariant cellData(int displayRow, int column, int role) const;

    QVector<GridColumn> columns_;
    QVector<GridRow> rows_;
    QVector<int> order_;          // sorted (and grouped) source rows; empty: identity
    QVector<Group> groups_;
    QVector<DisplayEntry> display_;
    bool identity_ = true;        // display_ not used: display row == source row
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QVector<int> groupColumns_;
    bool groupFooters_ = true;
    QSet<QString> collapsed_;     // group paths the user collapsed
    bool newItemRow_ = false;
    bool editable_ = false;
    GridRow newRowDefaults_;
    std::function<bool(int, int, const QVariant&)> editHandler_;
    std::function<bool(GridRow&)> newRowHandler_;
    std::function<QString(const GridColumn&, const QString&, int)> groupCaption_;
    mutable QVector<clb::store::Money> sums_;
    mutable bool sumsStale_ = true;
    quint64 generation_ = 0;      // bumped whenever the rows are replaced
    QHash<int, QPair<QString, QColor>> footerTexts_;
    QHash<int, clb::store::Money> footerAmounts_;
    QString currency_;
};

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
//   exportGridToXlsx(this, *ctx.prompt, *grid, "contalibro");      // kit/XlsxWriter.h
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
};

// "dbgrid": an INI-style file with one section per grid key. Reading skips
// anything it does not understand; writing replaces one section and keeps the
// rest of the file byte for byte.
namespace GridLayoutStore {
QMap<QString, QString> readSection(const QString& path, const QString& key);
bool writeSection(const QString& path, const QString& key, const QList<QPair<QString, QString>>& entries);
}

} // namespace clb::ui::kit