#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "ui/kit/grid/GridColumn.h"

namespace clb::ui::kit {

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
    // Replaces all rows with rows a page keeps itself; nothing is copied.
    void setRowSource(std::shared_ptr<const GridRowSource> source);
    // The rows given to setRows (empty while a source gives them).
    const QVector<GridRow>& rows() const { return rows_; }
    int sourceRowCount() const { return source_ ? source_->rowCount() : int(rows_.size()); }
    // One row's values in column order, wherever the rows are kept.
    GridRow row(int sourceRow) const;
    QVariant value(int sourceRow, int column) const;
    // The source's own figures of a column, when it has rows and knows them.
    std::optional<GridRowSource::Figures> sourceFigures(int column) const;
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
    // A sum past what Money holds shows kTooLarge, with kTooLargeTip as its
    // tooltip; footerSum() then throws AmountTooLarge.
    static constexpr const char* kTooLarge = "###";
    static constexpr const char* kTooLargeTip = "Importo troppo grande";
    QString footerText(int column) const;
    bool footerTooLarge(int column) const;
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
    // The value as a cell shows it: rounded to cents once, from what is stored.
    static clb::store::Money toShownMoney(const QVariant& v);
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
    // Unchecked access to a value, from the rows or the source.
    QVariant cell(int sourceRow, int column) const
    {
        return source_ ? source_->value(sourceRow, column) : rows_[sourceRow][column];
    }
    // Edits need rows of their own: a source's rows are copied in first.
    void takeRowsFromSource();

    QVector<GridColumn> columns_;
    QVector<GridRow> rows_;
    std::shared_ptr<const GridRowSource> source_;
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
    mutable QVector<bool> sumsTooLarge_;
    mutable bool sumsStale_ = true;
    quint64 generation_ = 0;      // bumped whenever the rows are replaced
    QHash<int, QPair<QString, QColor>> footerTexts_;
    QHash<int, clb::store::Money> footerAmounts_;
    QString currency_;
};

} // namespace clb::ui::kit
