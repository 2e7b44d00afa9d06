/*
 * A data grid widget built from four parts. GridModel keeps rows of variants, one per column, and
 * builds a display order by sorting and by nested grouping; from that order it serves display
 * text, edit values and footer figures. GridDelegate paints group headers and footers, checkboxes,
 * icons and the new-row hint, and edits dates. GridFooter paints the column footers lined up with
 * the table's scrolled sections. GridView joins them: it fits column widths to stored weights,
 * grows rows to their text as they come into view, and saves or restores its layout as one
 * key=value section of an INI-like file through GridLayoutStore. Any change to rows, sort or
 * grouping resets the model, so a display row index is only valid until the next reset.
 */
#include "ui/kit/GridView.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "core/store/Dates.h"

namespace clb::ui::kit {

namespace {

const QLocale& italian()
{
    static const QLocale l(QLocale::Italian, QLocale::Italy);
    return l;
}

// Integer, Number and Money count as numeric, and numeric columns get right alignment when they
// set none of their own.
bool isNumericKind(ColumnKind k)
{
    return k == ColumnKind::Integer || k == ColumnKind::Number || k == ColumnKind::Money;
}

// An explicit column alignment wins. Otherwise numbers go right, check and icon columns go to the
// centre, and everything else goes left, all centred vertically.
Qt::Alignment defaultAlign(const GridColumn& c)
{
    if (c.align) return c.align;
    if (isNumericKind(c.kind)) return Qt::AlignRight | Qt::AlignVCenter;
    if (c.kind == ColumnKind::Check || c.kind == ColumnKind::Icon) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// With no headerAlign, the header keeps only the horizontal part of the cell alignment and always
// centres vertically. A Money column with no align therefore gets AlignRight|AlignVCenter.
Qt::Alignment headerAlignOf(const GridColumn& c)
{
    if (c.headerAlign) return c.headerAlign;
    return (defaultAlign(c) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
}

// A group path appends each level's value to its parent's path after the 0x1f control character,
// so "A" then "B" gives "\x1fA\x1fB". Values are compared by their toString text, so values that
// print alike share a path.
QString pathKey(const QString& parent, const QVariant& v)
{
    return parent + QChar(0x1f) + v.toString();
}

} // namespace

// ---------------------------------------------------------------- GridColumn

GridColumn GridColumn::make(const QString& field, const QString& caption, ColumnKind kind, int width)
{
    // Only field, caption, kind and width are set here; every other member keeps its default from
    // GridColumn's declaration.
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.kind = kind;
    c.width = width;
    return c;
}

// ---------------------------------------------------------------- GridModel

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Grouping, sort and footer overrides refer to column indices, so all of them are dropped when the
// columns change. Existing rows are padded or cut to the new column count, which keeps every
// rows_[r][c] access in range. computeFooters runs after endResetModel so listeners see a
// consistent model.
void GridModel::setColumns(const QVector<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    groupColumns_.clear();
    sortColumn_ = -1;
    footerTexts_.clear();
    footerAmounts_.clear();
    for (GridRow& r : rows_) r.resize(columns_.size());
    rebuild();
    endResetModel();
    computeFooters();
}

int GridModel::columnIndex(const QString& field) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].field == field) return i;
    return -1;
}

// Rows of the wrong width are resized to the column count. generation_ goes up so that setData can
// tell when an edit handler reloaded the rows while it ran.
void GridModel::setRows(QVector<GridRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    ++generation_;
    const int n = int(columns_.size());
    for (GridRow& r : rows_)
        if (r.size() != n) r.resize(n);
    rebuild();
    endResetModel();
    computeFooters();
}

// An out-of-range row or column yields an invalid QVariant instead of failing.
QVariant GridModel::value(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= rows_.size() || column < 0 || column >= columns_.size()) return {};
    return rows_[sourceRow][column];
}

QVariant GridModel::value(int sourceRow, const QString& field) const
{
    // An unknown field gives column -1, which value(int,int) turns into an empty variant.
    return value(sourceRow, columnIndex(field));
}

// The value is stored without calling the edit handler and without emitting valueEdited. The
// display order is not rebuilt, so a changed sort or group key leaves the row where it was until
// the next rebuild. A row inside a collapsed group has no display row and gets no dataChanged.
void GridModel::setValue(int sourceRow, int column, const QVariant& v)
{
    if (sourceRow < 0 || sourceRow >= rows_.size() || column < 0 || column >= columns_.size()) return;
    rows_[sourceRow][column] = v;
    computeFooters();
    const int d = displayRowOf(sourceRow);
    if (d >= 0) emit dataChanged(index(d, 0), index(d, columnCount() - 1));
}

// The whole model is reset because the new row may belong anywhere in the sorted or grouped order.
// Its width is forced to the column count.
void GridModel::appendRow(const GridRow& row)
{
    beginResetModel();
    rows_.append(row);
    rows_.last().resize(columns_.size());
    ++generation_;
    rebuild();
    endResetModel();
    computeFooters();
}

// Every source index after the removed row shifts down by one. The reset also invalidates every
// display row held by views.
void GridModel::removeSourceRow(int sourceRow)
{
    if (sourceRow < 0 || sourceRow >= rows_.size()) return;
    beginResetModel();
    rows_.removeAt(sourceRow);
    ++generation_;
    rebuild();
    endResetModel();
    computeFooters();
}

// In identity mode display rows and source rows are the same. Otherwise display_ is scanned
// linearly, so a row hidden in a collapsed group also returns -1.
int GridModel::displayRowOf(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= rows_.size()) return -1;
    if (identity_) return sourceRow;
    for (int i = 0; i < display_.size(); ++i)
        if (display_[i].kind == DataRow && display_[i].index == sourceRow) return i;
    return -1;
}

int GridModel::sourceRowOf(int displayRow) const
{
    // Group header rows, group footer rows and the trailing new-item row all map to -1, meaning
    // they hold no data row.
    if (identity_) return (displayRow >= 0 && displayRow < rows_.size()) ? displayRow : -1;
    if (displayRow < 0 || displayRow >= display_.size()) return -1;
    return display_[displayRow].kind == DataRow ? display_[displayRow].index : -1;
}

// Any row at or past the count of data and group rows is the trailing new-item row. Callers pass
// rows below rowCount().
GridModel::RowKind GridModel::rowKind(int displayRow) const
{
    const int n = identity_ ? int(rows_.size()) : int(display_.size());
    if (displayRow >= n) return NewItemRow;
    return identity_ ? DataRow : display_[displayRow].kind;
}

void GridModel::sortBy(int column, Qt::SortOrder order)
{
    // A column past the last turns sorting off as -1; rebuild treats any negative column as
    // unsorted. collapsed_ is kept, so open and closed groups survive a re-sort.
    if (column >= columns_.size()) column = -1;
    beginResetModel();
    sortColumn_ = column;
    sortOrder_ = order;
    rebuild();
    endResetModel();
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // This is the standard QAbstractItemModel sort hook; it goes through sortBy so both routes
    // behave the same.
    sortBy(column, order);
}

void GridModel::setGroupColumns(const QVector<int>& columns)
{
    // Invalid and repeated indices are dropped and first-seen order is kept, and that order
    // becomes the nesting, outermost first. For example {2, 5, 2, 9} with six columns becomes {2,
    // 5}.
    QVector<int> valid;
    for (int c : columns)
        if (c >= 0 && c < columns_.size() && !valid.contains(c)) valid.append(c);
    beginResetModel();
    groupColumns_ = valid;
    // Collapsed paths built under the old grouping would not match the new one, so all groups
    // start open.
    collapsed_.clear();
    rebuild();
    endResetModel();
}

void GridModel::setGroupFootersShown(bool on)
{
    if (groupFooters_ == on) return;
    beginResetModel();
    groupFooters_ = on;
    // Footers do not change group boundaries, so groups_ is reused and only display_ is rebuilt.
    rebuildDisplay();
    endResetModel();
}

void GridModel::setGroupExpanded(int displayRow, bool expanded)
{
    // Only a group header row can be expanded or collapsed; any other row, or identity mode,
    // leaves the call with no effect.
    if (identity_ || displayRow < 0 || displayRow >= display_.size()) return;
    const DisplayEntry e = display_[displayRow];
    if (e.kind != GroupHeaderRow) return;
    Group& g = groups_[e.index];
    if (g.expanded == expanded) return;
    // The path of a group: its values from the outermost level down.
    QString path;
    QVector<int> chain;
    // The chain follows parent links up to -1 and prepends each step, so it lists the groups
    // outermost first. The path then matches the key buildGroups looks up, and the open or closed
    // state survives sorting and reloaded rows.
    for (int gi = e.index; gi >= 0; gi = groups_[gi].parent) chain.prepend(gi);
    for (int gi : chain) path = pathKey(path, groups_[gi].value);
    beginResetModel();
    g.expanded = expanded;
    // A value at the same place under the same parents keeps its state. Group "B" under "A" is
    // stored as pathKey(pathKey("", "A"), "B").
    if (expanded) collapsed_.remove(path); else collapsed_.insert(path);
    rebuildDisplay();
    endResetModel();
}

bool GridModel::isGroupExpanded(int displayRow) const
{
    // Data rows, footer rows, rows out of range and identity mode all report false.
    if (identity_ || displayRow < 0 || displayRow >= display_.size()) return false;
    const DisplayEntry e = display_[displayRow];
    return e.kind == GroupHeaderRow && groups_[e.index].expanded;
}

void GridModel::expandAll()
{
    beginResetModel();
    // Clearing the stored paths as well as the flags keeps every group open after later rebuilds
    // too.
    collapsed_.clear();
    for (Group& g : groups_) g.expanded = true;
    rebuildDisplay();
    endResetModel();
}

void GridModel::setGroupCaption(std::function<QString(const GridColumn&, const QString&, int)> f)
{
    // This replaces the default "caption: value (count)" header. The function gets the column, the
    // formatted value and the group's row count. No reset is emitted, so headers already shown
    // pick it up when they are next painted.
    groupCaption_ = std::move(f);
}

void GridModel::setNewItemRow(bool on)
{
    // The new-item row is only one extra count in rowCount and rowKind, so no rebuild is needed.
    if (newItemRow_ == on) return;
    beginResetModel();
    newItemRow_ = on;
    endResetModel();
}

// Order: group columns ascending (outermost first), then the sort column.
// Sort keys of one column, taken once per rebuild so that sorting 100,000
// rows compares plain numbers and prepared texts, not variants.
struct GridModel::ColumnKeys {
    // Kind selects the one array that is filled: i for integers, money units and timestamps, d for
    // Number, s for Text. The null array marks rows with no usable value, one byte per source row.
    enum Kind { Int, Real, Text } kind = Int;
    QVector<char> null;
    QVector<qint64> i;
    QVector<double> d;
    QVector<QString> s;

    // Nulls sort before every value and two nulls compare equal, so an ascending sort puts empty
    // cells first. For example, null against 5 gives -1.
    int compare(int a, int b) const
    {
        if (null[a] || null[b]) return null[a] == null[b] ? 0 : (null[a] ? -1 : 1);
        switch (kind) {
        case Int: return i[a] < i[b] ? -1 : (i[b] < i[a] ? 1 : 0);
        case Real: return d[a] < d[b] ? -1 : (d[b] < d[a] ? 1 : 0);
        case Text: {
            const int r = s[a].compare(s[b]);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        }
        return 0;
    }
};

// Number becomes a double. Text is case-folded, so "rossi" and "Rossi" fall together, and is then
// compared by UTF-16 code units, not by locale. Money becomes its fixed-point units and dates
// become milliseconds since the epoch. Integer, Check and Icon go through toLongLong.
GridModel::ColumnKeys GridModel::keysOf(int column) const
{
    ColumnKeys k;
    const GridColumn& col = columns_[column];
    const int n = int(rows_.size());
    k.null.resize(n);
    switch (col.kind) {
    case ColumnKind::Number: k.kind = ColumnKeys::Real; k.d.resize(n); break;
    case ColumnKind::Text: k.kind = ColumnKeys::Text; k.s.resize(n); break;
    default: k.kind = ColumnKeys::Int; k.i.resize(n); break;
    }
    for (int r = 0; r < n; ++r) {
        const QVariant& v = rows_[r][column];
        if (v.isNull()) {
            k.null[r] = 1;
            continue;
        }
        switch (col.kind) {
        case ColumnKind::Number: k.d[r] = v.toDouble(); break;
        case ColumnKind::Text: k.s[r] = v.toString().toCaseFolded(); break;
        case ColumnKind::Money: k.i[r] = toMoney(v).units(); break;
        case ColumnKind::Date:
        case ColumnKind::DateTime: {
            const QDateTime dt = toDateTime(v);
            // A date that cannot be parsed counts as null, so it sorts with the empty cells rather
            // than as time zero.
            if (dt.isValid()) k.i[r] = dt.toMSecsSinceEpoch(); else k.null[r] = 1;
            break;
        }
        default: k.i[r] = v.toLongLong(); break;
        }
    }
    return k;
}

// Order: group columns ascending (outermost first), then the sort column.
void GridModel::rebuild()
{
    // Every rebuild throws away the groups and the display list. In identity mode, with no sort
    // and no groups, none are built and every mapping goes straight to rows_.
    groups_.clear();
    display_.clear();
    order_.clear();
    identity_ = sortColumn_ < 0 && groupColumns_.isEmpty();
    if (identity_) return;

    // Keys are taken once before sorting, so the comparator does no QVariant conversion. It runs
    // about n log n times.
    std::vector<ColumnKeys> groupKeys;
    for (int gc : groupColumns_) groupKeys.push_back(keysOf(gc));
    const ColumnKeys sortKeys = sortColumn_ >= 0 ? keysOf(sortColumn_) : ColumnKeys();
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), 0);
    // Group levels are compared first, each ascending unless that level is the sort column and the
    // order is descending. The sort column comes next. Ties return false, so stable_sort keeps the
    // load order. Grouped and sorted descending by the same column, the groups run from highest
    // value to lowest.
    auto less = [&](int a, int b) {
        for (size_t l = 0; l < groupKeys.size(); ++l) {
            const int r = groupKeys[l].compare(a, b);
            // Groups follow the sort order when sorted by their own column.
            if (r != 0) return (groupColumns_[int(l)] == sortColumn_ && sortOrder_ == Qt::DescendingOrder) ? r > 0 : r < 0;
        }
        if (sortColumn_ >= 0) {
            const int r = sortKeys.compare(a, b);
            if (r != 0) return sortOrder_ == Qt::AscendingOrder ? r < 0 : r > 0;
        }
        return false;
    };
    std::stable_sort(order_.begin(), order_.end(), less);
    // buildGroups depends on rows with equal keys lying next to each other at every level, and the
    // comparator above guarantees that.
    if (!groupColumns_.isEmpty()) buildGroups(groupKeys, 0, 0, int(order_.size()), -1);
    rebuildDisplay();
}

// Each call splits order_[from, to) into runs of equal key at this level. Each run becomes a Group
// appended before its subgroups are built, so groups_ ends up in pre-order with children right
// after their parent. first and count index order_, not rows_.
void GridModel::buildGroups(const std::vector<ColumnKeys>& keys, int level, int from, int to, int parent)
{
    const int gc = groupColumns_[level];
    const QString parentPath = [&] {
        QString p;
        QVector<int> chain;
        for (int gi = parent; gi >= 0; gi = groups_[gi].parent) chain.prepend(gi);
        for (int gi : chain) p = pathKey(p, groups_[gi].value);
        return p;
    }();
    int i = from;
    while (i < to) {
        int j = i + 1;
        while (j < to && keys[level].compare(order_[i], order_[j]) == 0) ++j;
        Group g;
        g.level = level;
        g.column = gc;
        // The group's value comes from the run's first row. Rows that only match after case
        // folding, such as "Rossi" and "ROSSI" in a Text column, share one group shown with the
        // first spelling.
        g.value = rows_[order_[i]][gc];
        g.first = i;
        g.count = j - i;
        g.parent = parent;
        // The open or closed state is looked up with the same path setGroupExpanded stores, so it
        // carries over across rebuilds.
        g.expanded = !collapsed_.contains(pathKey(parentPath, g.value));
        groups_.append(g);
        const int self = int(groups_.size()) - 1;
        if (level + 1 < groupColumns_.size()) buildGroups(keys, level + 1, i, j, self);
        i = j;
    }
}

void GridModel::rebuildDisplay()
{
    display_.clear();
    if (identity_) return;
    if (groupColumns_.isEmpty()) {
        display_.reserve(order_.size());
        for (int r : order_) display_.append({DataRow, r});
        return;
    }
    // groups_ is in pre-order, so children follow their parent directly.
    const int last = int(groupColumns_.size()) - 1;
    // put emits one group and recurses over its direct children, the entries whose parent is gi,
    // then returns the index just past its subtree. A hidden or collapsed group still walks its
    // children with shown set to false, only to step over them. The outer loop therefore starts
    // only at top-level groups.
    std::function<int(int, bool)> put = [&](int gi, bool shown) -> int {
        const Group& g = groups_[gi];
        if (shown) display_.append({GroupHeaderRow, gi});
        int next = gi + 1;
        const bool inner = shown && g.expanded;
        // Only innermost groups hold data rows, taken from their run in order_, and only while the
        // group and all its parents are open.
        if (g.level == last) {
            if (inner)
                for (int k = g.first; k < g.first + g.count; ++k) display_.append({DataRow, order_[k]});
        } else {
            while (next < groups_.size() && groups_[next].parent == gi) next = put(next, inner);
        }
        // A footer follows only a shown, open group; a collapsed group shows as its header alone.
        if (shown && groupFooters_ && g.expanded) display_.append({GroupFooterRow, gi});
        return next;
    };
    int gi = 0;
    while (gi < groups_.size()) gi = put(gi, true);
}

// This gives the whole tree as if every group were open, with footers whenever they are turned on.
// It reads groups_ and order_ but leaves display_ and collapsed_ untouched.
QVector<GridModel::DisplayEntry> GridModel::expandedEntries() const
{
    QVector<DisplayEntry> out;
    if (identity_) {
        out.reserve(rows_.size());
        for (int i = 0; i < rows_.size(); ++i) out.append({DataRow, i});
        return out;
    }
    if (groupColumns_.isEmpty()) {
        for (int r : order_) out.append({DataRow, r});
        return out;
    }
    const int last = int(groupColumns_.size()) - 1;
    std::function<int(int)> walk = [&](int gi) -> int {
        const Group& g = groups_[gi];
        out.append({GroupHeaderRow, gi});
        int next = gi + 1;
        if (g.level == last) {
            for (int k = g.first; k < g.first + g.count; ++k) out.append({DataRow, order_[k]});
        } else {
            while (next < groups_.size() && groups_[next].parent == gi) next = walk(next);
        }
        if (groupFooters_) out.append({GroupFooterRow, gi});
        return next;
    };
    int gi = 0;
    while (gi < groups_.size()) gi = walk(gi);
    return out;
}

store::Money GridModel::toMoney(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.metaType() == QMetaType::fromType<store::Money>()) return v.value<store::Money>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return store::Money::fromUnits(v.toLongLong() * 10000);
    case QMetaType::QString: {
        if (auto m = store::Money::parse(v.toString())) return *m;
        return store::Money::fromDouble(v.toDouble());
    }
    default:
        return store::Money::fromDouble(v.toDouble());
    }
}

// A QDate becomes the start of that day in local time. Other types try store::dates::fromDb and
// then ISO-8601 text; an invalid result means no date.
QDateTime GridModel::toDateTime(const QVariant& v)
{
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    default: break;
    }
    QDateTime dt = store::dates::fromDb(v);
    if (!dt.isValid()) dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    return dt;
}

QString GridModel::currencySymbol() const
{
    // A symbol set on this model takes precedence over the store-wide one.
    return currency_.isEmpty() ? clb::store::currencySymbol() : currency_;
}

QString GridModel::formatValue(const GridColumn& col, const QVariant& v) const
{
    // Null cells render empty for every kind except Text, which shows null as its empty toString.
    if (v.isNull() && col.kind != ColumnKind::Text) return {};
    switch (col.kind) {
    case ColumnKind::Text:
        return v.toString();
    case ColumnKind::Integer: {
        const qlonglong n = v.toLongLong();
        return (n == 0 && col.blankWhenZero) ? QString() : QString::number(n);
    }
    case ColumnKind::Number: {
        // Number goes through Money so it prints with the same two-decimal plain rendering as
        // amounts.
        const store::Money m = store::Money::fromDouble(v.toDouble());
        return (m.isZero() && col.blankWhenZero) ? QString() : m.toPlain(2);
    }
    case ColumnKind::Money: {
        const store::Money m = toMoney(v);
        // For Money, blankWhenZero checks the rounded2() value, so an amount that rounds to zero
        // is left blank too.
        return (m.rounded2().isZero() && col.blankWhenZero) ? QString() : m.toCurrency(store::currencySymbol());
    }
    case ColumnKind::Date: {
        const QDateTime dt = toDateTime(v);
        return dt.isValid() ? dt.toString(col.format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : col.format) : QString();
    }
    case ColumnKind::DateTime: {
        const QDateTime dt = toDateTime(v);
        return dt.isValid() ? dt.toString(col.format.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm") : col.format) : QString();
    }
    case ColumnKind::Check:
    case ColumnKind::Icon:
        return {};
    }
    return {};
}

QString GridModel::displayText(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= rows_.size() || column < 0 || column >= columns_.size()) return {};
    const GridColumn& col = columns_[column];
    // textFor receives the whole row, so it can build text from several fields. It replaces
    // formatting altogether.
    if (col.textFor) return col.textFor(rows_[sourceRow]);
    return formatValue(col, rows_[sourceRow][column]);
}

// This only marks the sums stale and notifies listeners. The sums are rebuilt on the next footer
// read in ensureSums, so a run of setValue calls costs one pass.
void GridModel::computeFooters()
{
    sumsStale_ = true;
    emit footersChanged();
}

// The cache is mutable state behind a const method. It sums only columns whose footer is Sum, over
// every row, including rows inside collapsed groups; the other columns keep a default Money.
void GridModel::ensureSums() const
{
    if (!sumsStale_) return;
    sums_.fill(store::Money(), columns_.size());
    for (int c = 0; c < columns_.size(); ++c) {
        if (columns_[c].footer.kind != FooterKind::Sum) continue;
        store::Money s;
        for (const GridRow& r : rows_) s += toMoney(r[c]);
        sums_[c] = s;
    }
    sumsStale_ = false;
}

// Count and Sum put the footer caption first. An Integer sum is turned back into whole numbers, so
// cells 3 and 4 give 70000 units, shown as "7". Money uses the store-wide currency symbol.
QString GridModel::footerFigure(const FooterCell& f, int column, store::Money sum, int count) const
{
    const GridColumn& col = columns_[column];
    switch (f.kind) {
    case FooterKind::None: return {};
    case FooterKind::Count: return f.caption + QString::number(count);
    case FooterKind::Text: return f.text;
    case FooterKind::Sum:
        if (col.kind == ColumnKind::Money) return f.caption + sum.toCurrency(store::currencySymbol());
        if (col.kind == ColumnKind::Integer) return f.caption + QString::number(sum.rounded2().units() / 10000);
        return f.caption + sum.toPlain(2);
    }
    return {};
}

QString GridModel::footerText(int column) const
{
    if (column < 0 || column >= columns_.size()) return {};
    const FooterCell& f = columns_[column].footer;
    // Text set through setFooterText overrides the column's footer. Count counts every row,
    // whether or not it is shown.
    if (f.kind == FooterKind::Text && footerTexts_.contains(column)) return footerTexts_[column].first;
    ensureSums();
    return footerFigure(f, column, sums_.value(column), int(rows_.size()));
}

store::Money GridModel::footerSum(int column) const
{
    if (column < 0 || column >= columns_.size()) return {};
    // Sum columns read the cached total. For any other column the total is computed again on each
    // call, bypassing the cache.
    if (columns_[column].footer.kind == FooterKind::Sum) {
        ensureSums();
        return sums_.value(column);
    }
    store::Money s;
    for (const GridRow& r : rows_) s += toMoney(r[column]);
    return s;
}

QColor GridModel::footerColor(int column) const
{
    if (column < 0 || column >= columns_.size()) return {};
    const FooterCell& f = columns_[column].footer;
    // Colour priority: a valid colour given with setFooterText, then colorFor applied to the
    // cached sum, then the column's fixed colour.
    if (f.kind == FooterKind::Text && footerTexts_.contains(column) && footerTexts_[column].second.isValid())
        return footerTexts_[column].second;
    if (f.colorFor && f.kind == FooterKind::Sum) {
        ensureSums();
        return f.colorFor(sums_.value(column));
    }
    return f.color;
}

void GridModel::setFooterText(int column, const QString& text, const QColor& color)
{
    if (column < 0 || column >= columns_.size()) return;
    // The column's footer stays Text until setColumns replaces the columns. Any stored amount is
    // removed so that footerAmount cannot report a figure that no longer matches the text.
    columns_[column].footer.kind = FooterKind::Text;
    footerTexts_[column] = {text, color};
    footerAmounts_.remove(column);
    emit footersChanged();
}

void GridModel::setFooterAmount(int column, store::Money amount, const QColor& color)
{
    if (column < 0 || column >= columns_.size()) return;
    // setFooterText removes the stored amount, so the amount has to be stored after that call, not
    // before.
    setFooterText(column, amount.toCurrency(store::currencySymbol()), color);
    footerAmounts_[column] = amount;
}

std::optional<store::Money> GridModel::footerAmount(int column) const
{
    // Only columns filled through setFooterAmount have an amount; all others give nullopt.
    if (!footerAmounts_.contains(column)) return std::nullopt;
    return footerAmounts_.value(column);
}

// This sums the group's whole run in order_, which includes the rows of every nested subgroup.
// groupIndex is only valid until the next rebuild.
store::Money GridModel::groupSum(int groupIndex, int column) const
{
    if (groupIndex < 0 || groupIndex >= groups_.size() || column < 0 || column >= columns_.size()) return {};
    const Group& g = groups_[groupIndex];
    store::Money s;
    for (int k = g.first; k < g.first + g.count; ++k) s += toMoney(rows_[order_[k]][column]);
    return s;
}

int GridModel::groupLevel(int groupIndex) const
{
    return (groupIndex >= 0 && groupIndex < groups_.size()) ? groups_[groupIndex].level : 0;
}

QString GridModel::groupHeaderText(int groupIndex) const
{
    if (groupIndex < 0 || groupIndex >= groups_.size()) return {};
    const Group& g = groups_[groupIndex];
    const GridColumn& col = columns_[g.column];
    QString v = formatValue(col, g.value);
    // formatValue returns nothing for Check columns, so their groups are captioned "Sì" or "No"
    // instead.
    if (col.kind == ColumnKind::Check) v = g.value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    if (groupCaption_) return groupCaption_(col, v, g.count);
    return col.caption + QStringLiteral(": ") + v + QStringLiteral(" (") + QString::number(g.count) + QLatin1Char(')');
}

QString GridModel::groupFooterFigure(const Group& g, int column) const
{
    const FooterCell& f = columns_[column].groupFooter;
    if (f.kind == FooterKind::None) return {};
    store::Money s;
    // Only Sum footers add anything up; Count uses the group's row count and Text its fixed text.
    if (f.kind == FooterKind::Sum)
        for (int k = g.first; k < g.first + g.count; ++k) s += toMoney(rows_[order_[k]][column]);
    return footerFigure(f, column, s, g.count);
}

QString GridModel::groupFooterTextOfGroup(int groupIndex, int column) const
{
    if (groupIndex < 0 || groupIndex >= groups_.size() || column < 0 || column >= columns_.size()) return {};
    return groupFooterFigure(groups_[groupIndex], column);
}

QString GridModel::groupFooterText(int displayRow, int column) const
{
    if (identity_ || displayRow < 0 || displayRow >= display_.size()) return {};
    const DisplayEntry e = display_[displayRow];
    // Header rows answer too, with the same figures as the footer of their group.
    if (e.kind != GroupFooterRow && e.kind != GroupHeaderRow) return {};
    return groupFooterTextOfGroup(e.index, column);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat, so any valid parent has no children.
    if (parent.isValid()) return 0;
    const int n = identity_ ? int(rows_.size()) : int(display_.size());
    return n + (newItemRow_ ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
    const GridColumn& c = columns_[section];
    switch (role) {
    case Qt::DisplayRole: return c.caption;
    case Qt::TextAlignmentRole: return QVariant::fromValue(headerAlignOf(c));
    default: return {};
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    return cellData(index.row(), index.column(), role);
}

QVariant GridModel::cellData(int displayRow, int column, int role) const
{
    const RowKind kind = rowKind(displayRow);
    const GridColumn& col = columns_[column];
    // The two custom roles are answered for every row kind, before the column's data is used. The
    // column must be in range; data() passes only valid indices.
    if (role == RowKindRole) return int(kind);
    if (role == SourceRowRole) return sourceRowOf(displayRow);

    if (kind == GroupHeaderRow || kind == GroupFooterRow) {
        const int gi = display_[displayRow].index;
        switch (role) {
        case GroupLevelRole: return groups_[gi].level;
        case GroupCaptionRole: return groupHeaderText(gi);
        case Qt::DisplayRole:
            // A header's caption is given only in column 0 for plain views. The delegate paints it
            // across the whole row from GroupCaptionRole instead.
            if (kind == GroupHeaderRow) return column == 0 ? groupHeaderText(gi) : QString();
            return groupFooterFigure(groups_[gi], column);
        case RawValueRole:
            if (kind == GroupFooterRow && col.groupFooter.kind == FooterKind::Sum) return QVariant::fromValue(groupSum(gi, column));
            return {};
        case Qt::TextAlignmentRole: return QVariant::fromValue(defaultAlign(col));
        default: return {};
        }
    }
    if (kind == NewItemRow) {
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(defaultAlign(col));
        if (role == Qt::EditRole) {
            // The new-item row's editor opens filled with newRowDefaults_. Date defaults are
            // converted to the QDate or QDateTime that the date editor expects.
            const QVariant d = newRowDefaults_.value(column);
            if (col.kind == ColumnKind::Date || col.kind == ColumnKind::DateTime) {
                const QDateTime dt = toDateTime(d);
                if (!dt.isValid()) return {};
                return col.kind == ColumnKind::Date ? QVariant(dt.date()) : QVariant(dt);
            }
            return d;
        }
        return {};
    }

    const int src = sourceRowOf(displayRow);
    if (src < 0) return {};
    const GridRow& row = rows_[src];
    const QVariant& v = row[column];
    switch (role) {
    case Qt::DisplayRole:
        return col.textFor ? col.textFor(row) : formatValue(col, v);
    // Money is edited as a double so the standard numeric editor can hold it. Dates come as QDate
    // or QDateTime for the delegate's date editor.
    case Qt::EditRole:
        switch (col.kind) {
        case ColumnKind::Date: return toDateTime(v).date();
        case ColumnKind::DateTime: return toDateTime(v);
        case ColumnKind::Money: return toMoney(v).toDouble();
        case ColumnKind::Check: return v.toBool();
        default: return v;
        }
    case Qt::CheckStateRole:
        if (col.kind == ColumnKind::Check) return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: return QVariant::fromValue(defaultAlign(col));
    case Qt::ForegroundRole: {
        QColor c = col.colorFor ? col.colorFor(row) : col.color;
        if (c.isValid()) return c;
        return {};
    }
    case Qt::FontRole:
        if (col.pointSize > 0 || col.bold) {
            QFont f;
            if (col.pointSize > 0) f.setPointSize(col.pointSize);
            f.setBold(col.bold);
            return f;
        }
        return {};
    case RawValueRole: return v;
    case IconRole:
        // Icons are looked up by the cell's integer value. A missing key yields a null icon, which
        // the delegate leaves undrawn.
        if (col.kind == ColumnKind::Icon) return col.icons.value(v.toInt());
        return {};
    case Qt::ToolTipRole:
        if (col.kind == ColumnKind::Icon && col.iconTexts.contains(v.toInt())) return col.iconTexts.value(v.toInt());
        return {};
    default: return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    const RowKind kind = rowKind(index.row());
    // Group rows are enabled but cannot be selected. Editing needs both the grid and the column to
    // be editable. Check columns toggle through the check state, and icon columns are never
    // edited.
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (kind == DataRow || kind == NewItemRow) f |= Qt::ItemIsSelectable;
    const GridColumn& col = columns_[index.column()];
    if (editable_ && col.editable && (kind == DataRow || kind == NewItemRow)) {
        if (col.kind == ColumnKind::Check) f |= Qt::ItemIsUserCheckable;
        else if (col.kind != ColumnKind::Icon) f |= Qt::ItemIsEditable;
    }
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The row's flags are checked first, so group rows, read-only grids and read-only columns
    // refuse every write.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    const int column = index.column();
    const GridColumn& col = columns_[column];
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (col.kind != ColumnKind::Check) return false;
        v = (value.toInt() == Qt::Checked);
    } else if (role != Qt::EditRole) {
        return false;
    }
    // A check column always stores a plain bool, whichever role delivered the value.
    if (col.kind == ColumnKind::Check) v = v.toBool();

    const RowKind kind = rowKind(index.row());
    if (kind == NewItemRow) {
        // Nothing typed: no row.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())) return false;
        // The row starts from the defaults plus the typed cell. newRowHandler_ may refuse it, and
        // the row is resized again afterwards, whatever the handler did to its size.
        GridRow row = newRowDefaults_;
        row.resize(columns_.size());
        row[column] = v;
        if (newRowHandler_ && !newRowHandler_(row)) return false;
        row.resize(columns_.size());
        appendRow(row);
        // appendRow resets the model, so rows_.size() - 1 is the new row's source index, not a
        // display row.
        emit rowAppended(int(rows_.size()) - 1);
        return true;
    }
    const int src = sourceRowOf(index.row());
    if (src < 0) return false;
    // An unchanged value returns true without calling the edit handler or emitting anything.
    if (rows_[src][column] == v) return true;
    // The handler may replace all rows (a page reloading): then keep its rows.
    const quint64 generation = generation_;
    if (editHandler_ && !editHandler_(src, column, v)) {
        // When the handler refuses, the view is told to re-read the cell, which drops the typed
        // value. If the handler reloaded the rows, the reset has already refreshed everything.
        if (generation == generation_) emit dataChanged(index, index);
        return false;
    }
    // When the rows were reloaded, src may no longer name the edited row, so nothing is written.
    if (generation != generation_) return true;
    rows_[src][column] = v;
    computeFooters();
    const int d = index.row();
    emit dataChanged(this->index(d, 0), this->index(d, columnCount() - 1));
    emit valueEdited(src, column);
    return true;
}

// ---------------------------------------------------------------- delegate

class GridDelegate : public QStyledItemDelegate {
public:
    // The delegate reads the row kind through RowKindRole on every call, so it stays in step with
    // the model's current display list.
    GridDelegate(QTableView* view, GridModel* model) : QStyledItemDelegate(view), view_(view), model_(model) {}

    // The view's own grid is switched off in GridView, so lines are drawn here, on the right and
    // bottom of data and new-item cells only. They are drawn after the cell so its background
    // cannot cover them.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        paintCell(p, option, index);
        // Our own grid lines: none across group rows, so their captions read as one line.
        const auto kind = GridModel::RowKind(index.data(GridModel::RowKindRole).toInt());
        if (kind == GridModel::DataRow || kind == GridModel::NewItemRow) {
            p->save();
            p->setPen(QColor(0xd4, 0xdd, 0xe8));
            p->drawLine(option.rect.topRight(), option.rect.bottomRight());
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            p->restore();
        }
    }

    void paintCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const auto kind = GridModel::RowKind(index.data(GridModel::RowKindRole).toInt());
        const GridColumn& col = model_->column(index.column());
        if (kind == GridModel::GroupHeaderRow) return paintGroupHeader(p, option, index);
        if (kind == GridModel::GroupFooterRow) return paintGroupFooter(p, option, index, col);

        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // In the new-item row the text and check indicator are cleared so the row looks empty
        // apart from the hint.
        if (kind == GridModel::NewItemRow) {
            opt.text.clear();
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            QStyledItemDelegate::paint(p, opt, index);
            // The hint goes in the first visible column in visual order, so moving or hiding
            // columns moves the hint with them.
            if (index.column() == firstShownColumn()) {
                p->save();
                p->setPen(option.palette.color(QPalette::PlaceholderText));
                // The hint lives in the first cell only (the others stay editable),
                // so a narrow first column gets the short form instead of a cut one.
                const QRect r = option.rect.adjusted(4, 0, -2, 0);
                QString hint = QStringLiteral("Fare clic qui per aggiungere una riga");
                if (option.fontMetrics.horizontalAdvance(hint) > r.width())
                    hint = option.fontMetrics.elidedText(QStringLiteral("Nuova riga"), Qt::ElideRight, r.width());
                p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, hint);
                p->restore();
            }
            return;
        }
        // The background is drawn without the standard indicator, then one indicator is centred in
        // the cell and always looks enabled. With a 100x24 cell at the origin and a 13-pixel
        // indicator, the centre is (49, 11) and the box sits at (43, 5).
        if (col.kind == ColumnKind::Check) {
            const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            opt.text.clear();
            QStyle* style = view_->style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, p, view_);
            QStyleOptionViewItem box = option;
            const int s = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view_);
            box.rect = QRect(option.rect.center().x() - s / 2, option.rect.center().y() - s / 2, s, s);
            box.state = option.state | QStyle::State_Enabled;
            box.state |= checked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, p, view_);
            return;
        }
        // The icon is at most 16 pixels with a 1-pixel margin, centred in the cell. In a 24-pixel
        // row s is 16 and its top is 1 + (22 - 16) / 2 = 4.
        if (col.kind == ColumnKind::Icon) {
            opt.text.clear();
            opt.icon = QIcon();
            opt.features &= ~QStyleOptionViewItem::HasDecoration;
            view_->style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, view_);
            const QIcon icon = index.data(GridModel::IconRole).value<QIcon>();
            if (!icon.isNull()) {
                const int s = std::min(16, option.rect.height() - 2);
                const QRect r(option.rect.center().x() - s / 2, option.rect.top() + 1 + (option.rect.height() - 2 - s) / 2, s, s);
                icon.paint(p, r);
            }
            return;
        }
        QStyledItemDelegate::paint(p, opt, index);
    }

    // Group, footer and new-item rows report the font height plus 6. Data rows report the standard
    // hint plus 6 pixels, which is the height resizeRowToContents uses when rows fit their text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto kind = GridModel::RowKind(index.data(GridModel::RowKindRole).toInt());
        if (kind != GridModel::DataRow) {
            const int h = option.fontMetrics.height() + 6;
            return QSize(40, h);
        }
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 6);
    }

    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        const GridColumn& col = model_->column(index.column());
        // Checkable cells toggle on a left-button release inside the cell or on Space. Other
        // events are refused, so they never open an editor.
        if (col.kind == ColumnKind::Check && (index.flags() & Qt::ItemIsUserCheckable)) {
            bool toggle = false;
            if (e->type() == QEvent::MouseButtonRelease) {
                auto* me = static_cast<QMouseEvent*>(e);
                toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
            } else if (e->type() == QEvent::MouseButtonDblClick) {
                return true;  // no second toggle, no activation
            } else if (e->type() == QEvent::KeyPress) {
                toggle = static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space;
            }
            if (toggle) {
                const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                m->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                return true;
            }
            return false;
        }
        return QStyledItemDelegate::editorEvent(e, m, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const GridColumn& col = model_->column(index.column());
        // Date columns edit in a QDateTimeEdit with a calendar popup and the same default formats
        // as formatValue.
        if (col.kind == ColumnKind::Date || col.kind == ColumnKind::DateTime) {
            auto* e = new QDateTimeEdit(parent);
            e->setCalendarPopup(true);
            e->setDisplayFormat(col.format.isEmpty()
                                    ? (col.kind == ColumnKind::Date ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy hh:mm"))
                                    : col.format);
            return e;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<QDateTimeEdit*>(editor)) {
            QDateTime dt = GridModel::toDateTime(index.data(Qt::EditRole));
            // An empty date opens the editor at the current date and time, not at an invalid date.
            if (!dt.isValid()) dt = QDateTime::currentDateTime();
            e->setDateTime(dt);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<QDateTimeEdit*>(editor)) {
            const GridColumn& col = model_->column(index.column());
            // A Date column stores a QDate and a DateTime column a QDateTime. setData then passes
            // either through the edit handler like any other value.
            m->setData(index, col.kind == ColumnKind::Date ? QVariant(e->date()) : QVariant(e->dateTime()), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, m, index);
    }

private:
    // This returns the first visible logical column in visual order, or 0 when every column is
    // hidden.
    int firstShownColumn() const
    {
        QHeaderView* h = view_->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int l = h->logicalIndex(v);
            if (!h->isSectionHidden(l)) return l;
        }
        return 0;
    }

    // Each cell fills its own background but draws the whole caption, starting at the first
    // visible column plus 4 pixels and 16 more per level, clipped to the cell. At level 1 the text
    // starts 20 pixels in. The 10000-pixel width keeps the text from being cut short before
    // clipping.
    void paintGroupHeader(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        p->save();
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.color(QPalette::Highlight) : QColor(0xdd, 0xe8, 0xf5));
        p->setPen(QColor(0xb5, 0xc8, 0xe0));
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        // The caption runs across the whole row: every cell draws its own slice.
        p->setClipRect(option.rect);
        const int level = index.data(GridModel::GroupLevelRole).toInt();
        const int x0 = view_->columnViewportPosition(firstShownColumn()) + 4 + level * 16;
        QFont f = option.font;
        f.setBold(true);
        p->setFont(f);
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(0x1f, 0x3a, 0x5f));
        const bool expanded = model_->isGroupExpanded(index.row());
        const QString text = (expanded ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + index.data(GridModel::GroupCaptionRole).toString();
        const QRect r(x0, option.rect.top(), 10000, option.rect.height());
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p->restore();
    }

    void paintGroupFooter(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index, const GridColumn& col) const
    {
        p->save();
        p->fillRect(option.rect, QColor(0xf0, 0xf4, 0xfa));
        p->setPen(QColor(0xb5, 0xc8, 0xe0));
        p->drawLine(option.rect.topLeft(), option.rect.topRight());
        // The footer text comes from DisplayRole, which gives groupFooterFigure for this column.
        // Empty cells get only the background and the top line.
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            QFont f = option.font;
            f.setBold(col.groupFooter.bold || true);
            if (col.groupFooter.pointSize > 0) f.setPointSize(col.groupFooter.pointSize);
            p->setFont(f);
            QColor c = col.groupFooter.color.isValid() ? col.groupFooter.color : option.palette.color(QPalette::Text);
            if (col.groupFooter.colorFor && col.groupFooter.kind == FooterKind::Sum)
                c = col.groupFooter.colorFor(index.data(GridModel::RawValueRole).value<store::Money>());
            p->setPen(c);
            const QRect r = option.rect.adjusted(4, 0, -4, 0);
            p->drawText(r, int(defaultAlign(col)), QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
        }
        p->restore();
    }

    QTableView* view_;
    GridModel* model_;
};

// ---------------------------------------------------------------- footer strip

class GridFooter : public QWidget {
public:
    // The strip below the table draws each visible column's footer at the header's current section
    // position. It must be repainted whenever sections move, resize or scroll, and GridView
    // connects those signals.
    GridFooter(GridView* grid, QTableView* table, GridModel* model)
        : QWidget(grid), grid_(grid), table_(table), model_(model)
    {
        setObjectName(QStringLiteral("GridFooter"));
        setAutoFillBackground(false);
    }

    // The strip is one line high, the font height plus 10 pixels.
    QSize sizeHint() const override { return QSize(100, fontMetrics().height() + 10); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xe9, 0xef, 0xf7));
        p.setPen(QColor(0xa9, 0xbf, 0xd6));
        p.drawLine(rect().topLeft(), rect().topRight());
        QHeaderView* h = table_->horizontalHeader();
        QWidget* vp = table_->viewport();
        // The viewport starts to the right of the footer's own left edge by the table frame's
        // width. The offset lines each footer cell up with its column, and the clip keeps text out
        // of the area outside the viewport.
        const int offset = vp->mapTo(grid_, QPoint(0, 0)).x() - mapTo(grid_, QPoint(0, 0)).x();
        p.setClipRect(QRect(offset, 0, vp->width(), height()));
        for (int c = 0; c < model_->columnCount(); ++c) {
            if (h->isSectionHidden(c)) continue;
            const QString text = model_->footerText(c);
            if (text.isEmpty()) continue;
            const GridColumn& col = model_->column(c);
            // sectionViewportPosition already takes off the horizontal scroll, so the footer
            // scrolls along with the table.
            const QRect cell(offset + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
            QFont f = table_->font();
            f.setBold(col.footer.bold);
            if (col.footer.pointSize > 0) f.setPointSize(col.footer.pointSize);
            p.setFont(f);
            const QColor color = model_->footerColor(c);
            p.setPen(color.isValid() ? color : palette().color(QPalette::Text));
            const QRect r = cell.adjusted(4, 1, -4, 0);
            // A count caption is wider than its column more often than not: let it run on.
            const bool runOn = col.footer.kind == FooterKind::Count;
            const int flags = int(defaultAlign(col) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            if (runOn) {
                // A count may run past its column up to the width of its text, into the columns to
                // its right.
                p.drawText(QRect(r.left(), r.top(), std::max(r.width(), QFontMetrics(f).horizontalAdvance(text) + 2), r.height()),
                           int(Qt::AlignLeft | Qt::AlignVCenter), text);
            } else {
                p.drawText(r, flags, QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
            }
        }
    }

private:
    GridView* grid_;
    QTableView* table_;
    GridModel* model_;
};

// ---------------------------------------------------------------- GridView

GridView::GridView(QWidget* parent) : QWidget(parent)
{
    // The model and table are children of this widget, so they go with it.
    model_ = new GridModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("GridTable"));
    table_->setModel(model_);
    // The delegate gets both the table and the model because it reads columns and group state
    // directly as well as through the index.
    table_->setItemDelegate(new GridDelegate(table_, model_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells stay read-only until setEditable turns edit triggers on.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(false);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height of font height plus 8 pixels holds until setRowsFitText switches rows to
    // fit their text.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->setTabKeyNavigation(false);
    table_->setShowGrid(false);
    QHeaderView* h = table_->horizontalHeader();
    h->setHighlightSections(false);
    // Header clicks do nothing until setSortingEnabled makes sections clickable.
    h->setSectionsClickable(false);
    h->setSectionsMovable(false);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(16);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    h->setTextElideMode(Qt::ElideRight);

    footer_ = new GridFooter(this, table_, model_);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(table_, 1);
    lay->addWidget(footer_);

    auto repaintFooter = [this] { footer_->update(); };
    connect(model_, &GridModel::footersChanged, footer_, repaintFooter);
    // Section resizes go through sectionResizedByUser, which repaints the footer as well as
    // tracking the user's width proportions.
    connect(h, &QHeaderView::sectionResized, this, &GridView::sectionResizedByUser);
    connect(h, &QHeaderView::sectionMoved, footer_, repaintFooter);
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    connect(h, &QHeaderView::customContextMenuRequested, this, &GridView::headerMenuRequested);
    // Clicking the column already sorted ascending switches it to descending; any other click
    // sorts that column ascending.
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!sorting_) return;
        const Qt::SortOrder order = (model_->sortColumn() == logical && model_->sortOrder() == Qt::AscendingOrder)
                                        ? Qt::DescendingOrder : Qt::AscendingOrder;
        sortBy(model_->column(logical).field, order);
    });
    // A double-click activates the row only when the cell cannot be edited or checked, so a
    // double-click that starts editing does not also open the row.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const int src = model_->sourceRowOf(i.row());
        if (src >= 0 && !(model_->flags(i) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) emit rowActivated(src);
    });
    // One click on a group header opens or closes the group. The model reset that follows rebuilds
    // the display rows.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (model_->rowKind(i.row()) == GridModel::GroupHeaderRow)
            model_->setGroupExpanded(i.row(), !model_->isGroupExpanded(i.row()));
    });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentRowChanged(model_->sourceRowOf(cur.row())); });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit selectionChanged(); });
    // After a reset the measured flags refer to rows that no longer exist, so they are cleared and
    // the rows are fitted again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        measured_.clear();
        followBottom_ = false;
        if (rowsFit_) scheduleRowFit();
    });
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!rowsFit_) return;
        // Following the bottom needs the bar at its maximum and above 0, so a list that has not
        // been scrolled is not pinned to its end.
        followBottom_ = v > 0 && v == table_->verticalScrollBar()->maximum();
        scheduleRowFit();
    });
    // Grown rows push the last ones out of view: at the end of the list, stay there.
    connect(table_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (rowsFit_ && followBottom_) table_->verticalScrollBar()->setValue(max);
    });
    // The table is filtered for Enter and Return, and the viewport for resize events.
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
}

GridView::~GridView() = default;

void GridView::setColumns(const QVector<GridColumn>& columns)
{
    // The model drops sort and grouping here, so the sort indicator is hidden to match. Each width
    // becomes a weight of at least 1 for fitColumns.
    model_->setColumns(columns);
    weights_.clear();
    QHeaderView* h = table_->horizontalHeader();
    for (int c = 0; c < columns.size(); ++c) {
        weights_.append(std::max(1, columns[c].width));
        h->setSectionHidden(c, !columns[c].visible);
        h->setSectionResizeMode(c, QHeaderView::Interactive);
    }
    h->setSortIndicatorShown(false);
    applyColumnRules();
    fitColumns();
}

void GridView::setRows(QVector<GridRow> rows)
{
    model_->setRows(std::move(rows));
    // The footer is repainted straight away as well as through footersChanged.
    footer_->update();
}

void GridView::setCurrencySymbol(const QString& s)
{
    model_->setCurrencySymbol(s);
    table_->viewport()->update();
    footer_->update();
}

void GridView::setEditable(bool on)
{
    model_->setEditable(on);
    // An editable grid selects single cells, so typing edits the current cell; a read-only grid
    // selects whole rows.
    table_->setEditTriggers(on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked)
                               : QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

void GridView::setNewItemRow(bool on) { model_->setNewItemRow(on); }

void GridView::setMultiSelect(bool on)
{
    table_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void GridView::setSortingEnabled(bool on)
{
    sorting_ = on;
    table_->horizontalHeader()->setSectionsClickable(on);
    // The sort indicator shows only while sorting is enabled and a sort column is set.
    table_->horizontalHeader()->setSortIndicatorShown(on && model_->sortColumn() >= 0);
}

void GridView::setColumnsMovable(bool on) { table_->horizontalHeader()->setSectionsMovable(on); }
void GridView::setUserGrouping(bool on) { userGrouping_ = on; }
void GridView::setColumnChooserEnabled(bool on) { chooser_ = on; }

void GridView::setFitColumnsToWidth(bool on)
{
    fit_ = on;
    fitColumns();
}

// Word wrap follows this switch so that resizeRowToContents can make rows taller. Turning it off
// goes back to the fixed font height plus 8.
void GridView::setRowsFitText(bool on)
{
    rowsFit_ = on;
    table_->setWordWrap(on);
    measured_.clear();
    QHeaderView* v = table_->verticalHeader();
    if (on) {
        v->setSectionResizeMode(QHeaderView::Interactive);
        scheduleRowFit();
    } else {
        v->setSectionResizeMode(QHeaderView::Fixed);
        v->setDefaultSectionSize(table_->fontMetrics().height() + 8);
        // Resetting the rows drops the sizes grown before.
        v->reset();
    }
}

void GridView::scheduleRowFit()
{
    // Many triggers within one event-loop turn collapse into one zero-delay refit.
    if (fitQueued_) return;
    fitQueued_ = true;
    QTimer::singleShot(0, this, &GridView::refitRows);
}

// Rows grow as they come into view: the cost follows what is looked at, not
// the length of the list (scrolling is by rows, so later growth does not jump).
void GridView::refitRows()
{
    // The queue flag is cleared first so that triggers arriving during the refit schedule a new
    // one.
    fitQueued_ = false;
    if (!rowsFit_) return;
    const int n = model_->rowCount();
    // measured_ holds one byte per display row and is cleared whenever the row count changes.
    if (measured_.size() != n) measured_.fill(0, n);
    const int height = table_->viewport()->height();
    // rowAt(0) is the top visible row, or -1 when nothing is shown, in which case fitting starts
    // from row 0.
    int r = std::max(0, table_->rowAt(0));
    for (; r < n; ++r) {
        if (!measured_[r]) {
            table_->resizeRowToContents(r);
            measured_[r] = 1;
        }
        // Fitting stops at the first row that reaches the bottom of the viewport, so rows below it
        // are measured only once they are scrolled into view.
        if (table_->rowViewportPosition(r) + table_->rowHeight(r) >= height) break;
    }
}

void GridView::setFooterVisible(bool on) { footer_->setVisible(on); }
bool GridView::isFooterVisible() const { return !footer_->isHidden(); }

void GridView::setGridFont(const QFont& f)
{
    table_->setFont(f);
    // The fixed row height and the footer's height both follow the new font.
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 8);
    footer_->setFont(f);
    footer_->updateGeometry();
}

void GridView::sortBy(const QString& field, Qt::SortOrder order)
{
    const int c = field.isEmpty() ? -1 : columnIndex(field);
    // The current row is kept as a source index and selected again after the reset, so the same
    // record stays current.
    const int cur = currentRow();
    model_->sortBy(c, order);
    QHeaderView* h = table_->horizontalHeader();
    h->setSortIndicatorShown(sorting_ && c >= 0);
    if (c >= 0) h->setSortIndicator(c, order);
    if (cur >= 0) setCurrentRow(cur);
}

QString GridView::sortField() const
{
    const int c = model_->sortColumn();
    return c >= 0 ? model_->column(c).field : QString();
}

void GridView::setGroupBy(const QStringList& fields)
{
    QVector<int> cols;
    for (const QString& f : fields) {
        // Unknown fields are skipped silently; the rest keep their order as nesting, outermost
        // first.
        const int c = columnIndex(f);
        if (c >= 0) cols.append(c);
    }
    const int cur = currentRow();
    model_->setGroupColumns(cols);
    if (cur >= 0) setCurrentRow(cur);
}

QStringList GridView::groupBy() const
{
    QStringList out;
    for (int c : model_->groupColumns()) out << model_->column(c).field;
    return out;
}

bool GridView::setColumnShown(const QString& field, bool shown)
{
    // This returns false for an unknown field, when hiding a column that is not hideable or is the
    // last one shown, and when showing a column the rule refuses. It returns true when the column
    // is already in the wanted state.
    const int c = columnIndex(field);
    if (c < 0) return false;
    const GridColumn& col = model_->column(c);
    QHeaderView* h = table_->horizontalHeader();
    if (!shown) {
        if (!col.hideable) return false;
        if (!h->isSectionHidden(c) && shownFields().size() <= 1) return false;  // never an empty grid
    } else if (allowed_ && !allowed_(field)) {
        return false;
    }
    if (h->isSectionHidden(c) == !shown) return true;
    h->setSectionHidden(c, !shown);
    fitColumns();
    footer_->update();
    return true;
}

bool GridView::isColumnShown(const QString& field) const
{
    const int c = columnIndex(field);
    return c >= 0 && !table_->horizontalHeader()->isSectionHidden(c);
}

void GridView::setColumnAllowed(std::function<bool(const QString&)> allowed)
{
    allowed_ = std::move(allowed);
    applyColumnRules();
    fitColumns();
}

void GridView::applyColumnRules()
{
    // Columns the rule refuses are hidden and allowed columns that cannot be hidden are forced on.
    // Any other column keeps its current state.
    QHeaderView* h = table_->horizontalHeader();
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn& col = model_->column(c);
        const bool allowed = !allowed_ || allowed_(col.field);
        if (!allowed) h->setSectionHidden(c, true);
        else if (!col.hideable) h->setSectionHidden(c, false);
    }
    footer_->update();
}

QStringList GridView::chooserFields() const
{
    // These are the columns offered in the header menu's chooser: marked inChooser and allowed by
    // the rule.
    QStringList out;
    for (const GridColumn& col : model_->columns())
        if (col.inChooser && (!allowed_ || allowed_(col.field))) out << col.field;
    return out;
}

QStringList GridView::shownFields() const
{
    // Visible fields come out in visual order, the order the user sees, not model order.
    QStringList out;
    QHeaderView* h = table_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l)) out << model_->column(l).field;
    }
    return out;
}

int GridView::columnWidth(const QString& field) const
{
    const int c = columnIndex(field);
    return c >= 0 ? table_->horizontalHeader()->sectionSize(c) : 0;
}

void GridView::setColumnWidth(const QString& field, int width)
{
    const int c = columnIndex(field);
    if (c < 0 || width <= 0) return;
    // The width is stored as a weight. In fit mode it only sets the proportion, otherwise it is
    // applied as it is.
    weights_[c] = width;
    if (fit_) fitColumns();
    else table_->horizontalHeader()->resizeSection(c, width);
}

QString GridView::footerText(const QString& field) const { return model_->footerText(columnIndex(field)); }
store::Money GridView::footerSum(const QString& field) const { return model_->footerSum(columnIndex(field)); }
QColor GridView::footerColor(const QString& field) const { return model_->footerColor(columnIndex(field)); }

void GridView::setFooterText(const QString& field, const QString& text, const QColor& color)
{
    model_->setFooterText(columnIndex(field), text, color);
}

void GridView::setFooterAmount(const QString& field, store::Money amount, const QColor& color)
{
    model_->setFooterAmount(columnIndex(field), amount, color);
}

int GridView::currentRow() const
{
    const QModelIndex i = table_->currentIndex();
    return i.isValid() ? model_->sourceRowOf(i.row()) : -1;
}

void GridView::setCurrentRow(int sourceRow)
{
    // A row that is unknown or hidden in a collapsed group clears the current index instead.
    const int d = model_->displayRowOf(sourceRow);
    if (d < 0) {
        table_->setCurrentIndex(QModelIndex());
        return;
    }
    QHeaderView* h = table_->horizontalHeader();
    int col = 0;
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v))) { col = h->logicalIndex(v); break; }
    const QModelIndex i = model_->index(d, col);
    table_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(i);
}

void GridView::selectFirstRow()
{
    // Group header and footer rows are skipped. An empty grid or one with every group closed
    // leaves the selection as it was.
    for (int d = 0; d < model_->rowCount(); ++d) {
        const int s = model_->sourceRowOf(d);
        if (s >= 0) {
            setCurrentRow(s);
            return;
        }
    }
}

QVector<int> GridView::selectedRows() const
{
    QVector<int> rows;
    QVector<int> display;
    // Ranges may overlap when whole rows are selected across columns. Sorting and unique leave
    // each display row once, and group rows are dropped by sourceRowOf.
    const QItemSelection sel = table_->selectionModel()->selection();
    for (const QItemSelectionRange& r : sel)
        for (int d = r.top(); d <= r.bottom(); ++d) display.append(d);
    std::sort(display.begin(), display.end());
    display.erase(std::unique(display.begin(), display.end()), display.end());
    for (int d : display) {
        const int s = model_->sourceRowOf(d);
        if (s >= 0) rows.append(s);
    }
    return rows;
}

void GridView::fitColumns()
{
    QHeaderView* h = table_->horizontalHeader();
    // Until setColumns has filled the weights, sizes are left alone.
    if (weights_.size() != model_->columnCount()) return;
    // fitting_ tells sectionResizedByUser that these resizes are not user drags, so the stored
    // weights stay as they are.
    fitting_ = true;
    if (!fit_) {
        for (int c = 0; c < weights_.size(); ++c) h->resizeSection(c, int(weights_[c]));
        fitting_ = false;
        footer_->update();
        return;
    }
    const int avail = table_->viewport()->width();
    double total = 0;
    QVector<int> shown;
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l)) { shown.append(l); total += weights_[l]; }
    }
    if (avail > 0 && total > 0) {
        int used = 0;
        for (int i = 0; i < shown.size(); ++i) {
            const int l = shown[i];
            // Each visible column gets weight / total of the viewport width, and the last one
            // takes the remainder. Weights 100 and 300 in 800 pixels give 200 and then 600. The
            // minimum section size may push the total past the width.
            int w = (i == shown.size() - 1) ? avail - used : int(weights_[l] / total * avail);
            w = std::max(w, h->minimumSectionSize());
            h->resizeSection(l, w);
            used += w;
        }
    }
    fitting_ = false;
    footer_->update();
}

void GridView::sectionResizedByUser(int logical, int, int newSize)
{
    footer_->update();
    // Any column width change can change wrapped row heights, so every row is measured again.
    if (rowsFit_) {
        measured_.clear();
        scheduleRowFit();
    }
    if (fitting_ || logical < 0 || logical >= weights_.size()) return;
    if (table_->horizontalHeader()->isSectionHidden(logical) || newSize <= 0) return;
    // A width the user dragged: the proportions follow the shown sizes from now on.
    QHeaderView* h = table_->horizontalHeader();
    // The current visible sizes become the new weights, so fitColumns keeps the user's proportions
    // when the grid is resized.
    for (int c = 0; c < weights_.size(); ++c)
        if (!h->isSectionHidden(c)) weights_[c] = std::max(1, h->sectionSize(c));
}

void GridView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    footer_->update();
}

bool GridView::eventFilter(QObject* o, QEvent* e)
{
    if (o == table_->viewport() && e->type() == QEvent::Resize) {
        // The fit waits one event-loop turn so that it reads the viewport width after the layout
        // has settled.
        if (fit_) QTimer::singleShot(0, this, &GridView::fitColumns);
        if (rowsFit_) scheduleRowFit();
        footer_->update();
    }
    if (o == table_ && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Enter on a group header opens or closes it. On a read-only grid Enter activates the
        // current row. On an editable grid the table handles the key itself.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            const QModelIndex i = table_->currentIndex();
            if (i.isValid() && model_->rowKind(i.row()) == GridModel::GroupHeaderRow) {
                model_->setGroupExpanded(i.row(), !model_->isGroupExpanded(i.row()));
                return true;
            }
            const int src = currentRow();
            if (src >= 0 && !model_->isEditable()) {
                emit rowActivated(src);
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void GridView::headerMenuRequested(const QPoint& pos)
{
    QHeaderView* h = table_->horizontalHeader();
    // The menu is built anew on each request and shown only when it has at least one action.
    QMenu menu(this);
    fillHeaderMenu(&menu, h->logicalIndexAt(pos));
    if (!menu.isEmpty()) menu.exec(h->mapToGlobal(pos));
}

void GridView::fillHeaderMenu(QMenu* menu, int logical)
{
    // Clicking beyond the last section gives logical -1, which leaves out the per-column actions.
    const bool onColumn = logical >= 0 && logical < model_->columnCount();
    if (sorting_ && onColumn) {
        const QString f = model_->column(logical).field;
        menu->addAction(QStringLiteral("Ordine crescente"), this, [this, f] { sortBy(f, Qt::AscendingOrder); });
        menu->addAction(QStringLiteral("Ordine decrescente"), this, [this, f] { sortBy(f, Qt::DescendingOrder); });
        if (model_->sortColumn() >= 0)
            menu->addAction(QStringLiteral("Rimuovi ordinamento"), this, [this] { sortBy(QString()); });
    }
    if (userGrouping_) {
        if (!menu->isEmpty()) menu->addSeparator();
        if (onColumn) {
            const QString f = model_->column(logical).field;
            QStringList g = groupBy();
            if (!g.contains(f))
                menu->addAction(QStringLiteral("Raggruppa per \"%1\"").arg(model_->column(logical).caption), this,
                                [this, f] { QStringList gg = groupBy(); gg << f; setGroupBy(gg); });
        }
        if (!groupBy().isEmpty())
            menu->addAction(QStringLiteral("Rimuovi raggruppamento"), this, [this] { setGroupBy({}); });
    }
    if (chooser_) {
        const QStringList fields = chooserFields();
        if (!fields.isEmpty()) {
            if (!menu->isEmpty()) menu->addSeparator();
            menu->addSection(QStringLiteral("Colonne visibili"));
            for (const QString& f : fields) {
                const GridColumn& col = model_->column(columnIndex(f));
                QAction* a = menu->addAction(col.caption.isEmpty() ? f : col.caption);
                a->setCheckable(true);
                a->setChecked(isColumnShown(f));
                // A shown column that cannot be hidden is greyed out so it cannot be unticked; a
                // hidden one can always be ticked.
                a->setEnabled(col.hideable || !isColumnShown(f));
                a->setData(f);
                connect(a, &QAction::toggled, this, [this, f](bool on) { setColumnShown(f, on); });
            }
        }
    }
}

// ---------------------------------------------------------------- layout

QList<QPair<QString, QString>> GridView::layoutEntries() const
{
    // The entries are Version, Columns, Widths, Sort and Group, for example
    // "Widths=name:120,amount:80" and "Sort=amount,desc". Widths cover visible columns only, in
    // visual order.
    QList<QPair<QString, QString>> e;
    QHeaderView* h = table_->horizontalHeader();
    QStringList widths;
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l)) widths << model_->column(l).field + QLatin1Char(':') + QString::number(h->sectionSize(l));
    }
    e.append({QStringLiteral("Version"), QStringLiteral("1")});
    e.append({QStringLiteral("Columns"), shownFields().join(QLatin1Char(','))});
    e.append({QStringLiteral("Widths"), widths.join(QLatin1Char(','))});
    const QString sf = sortField();
    e.append({QStringLiteral("Sort"), sf.isEmpty() ? QString()
                                                   : sf + (model_->sortOrder() == Qt::AscendingOrder ? QStringLiteral(",asc") : QStringLiteral(",desc"))});
    e.append({QStringLiteral("Group"), groupBy().join(QLatin1Char(','))});
    return e;
}

void GridView::applyLayoutEntries(const QMap<QString, QString>& entries)
{
    QHeaderView* h = table_->horizontalHeader();
    const int n = model_->columnCount();
    // Unknown and repeated fields are dropped and blanks around names are trimmed.
    auto fieldsOf = [this](const QString& text) {
        QStringList out;
        for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString f = part.trimmed();
            if (columnIndex(f) >= 0 && !out.contains(f)) out << f;
        }
        return out;
    };

    if (entries.contains(QStringLiteral("Columns"))) {
        const QStringList shown = fieldsOf(entries.value(QStringLiteral("Columns")));
        // An empty or fully unknown column list leaves order and visibility as they were, so the
        // grid never ends up empty.
        if (!shown.isEmpty()) {
            // Order: the stored columns first, in their order, then the rest as they were.
            QVector<int> target;
            for (const QString& f : shown) target.append(columnIndex(f));
            for (int v = 0; v < h->count(); ++v) {
                const int l = h->logicalIndex(v);
                if (!target.contains(l)) target.append(l);
            }
            // Each target column is moved to position v in turn. Earlier positions are already
            // fixed, so from is always at least v.
            for (int v = 0; v < target.size(); ++v) {
                const int from = h->visualIndex(target[v]);
                if (from != v) h->moveSection(from, v);
            }
            // Columns missing from the stored list are hidden unless they cannot be hidden.
            for (int c = 0; c < n; ++c) {
                const GridColumn& col = model_->column(c);
                const bool show = shown.contains(col.field) || !col.hideable;
                h->setSectionHidden(c, !show);
            }
        }
    }
    if (entries.contains(QStringLiteral("Widths"))) {
        for (const QString& part : entries.value(QStringLiteral("Widths")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int colon = part.lastIndexOf(QLatin1Char(':'));
            if (colon <= 0) continue;
            const int c = columnIndex(part.left(colon).trimmed());
            bool ok = false;
            const int w = part.mid(colon + 1).trimmed().toInt(&ok);
            // Widths outside 8 to 10000 are ignored. Valid ones are only stored as weights here;
            // fitColumns at the end applies them.
            if (c < 0 || !ok || w < 8 || w > 10000) continue;
            weights_[c] = w;
        }
    }
    // Grouping is applied before sorting, and each call keeps the other's setting, so both end up
    // combined.
    if (entries.contains(QStringLiteral("Group"))) setGroupBy(fieldsOf(entries.value(QStringLiteral("Group"))));
    if (entries.contains(QStringLiteral("Sort"))) {
        const QStringList parts = entries.value(QStringLiteral("Sort")).split(QLatin1Char(','));
        const QString f = parts.value(0).trimmed();
        // Only "desc", in any case, sorts descending; anything else or a missing part sorts
        // ascending.
        const bool desc = parts.value(1).trimmed().compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0;
        if (f.isEmpty()) sortBy(QString());
        else if (columnIndex(f) >= 0) sortBy(f, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    // The rules come last so a stored layout cannot show a column the rule refuses or hide one
    // that cannot be hidden.
    applyColumnRules();
    fitColumns();
}

bool GridView::storeLayout(const QString& path, const QString& key) const
{
    // The whole key=value list is written as one section named by key, replacing any earlier
    // section with that name.
    return GridLayoutStore::writeSection(path, key, layoutEntries());
}

bool GridView::restoreLayout(const QString& path, const QString& key)
{
    // The column rules are applied even when nothing is stored, so a fresh grid still respects
    // them; that case returns false.
    const QMap<QString, QString> e = GridLayoutStore::readSection(path, key);
    applyColumnRules();
    if (e.isEmpty()) return false;
    applyLayoutEntries(e);
    return true;
}

namespace GridLayoutStore {

namespace {

// A section header line: "[name]" with blanks allowed around.
bool sectionName(const QByteArray& line, QString* name)
{
    // The name between the brackets is trimmed, so "[ Grid ]" names "Grid".
    const QByteArray t = line.trimmed();
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    *name = QString::fromUtf8(t.mid(1, t.size() - 2)).trimmed();
    return true;
}

// Each piece keeps its own '\n' and any '\r' before it, and a last line without a newline is kept
// as it is. "a\nb" gives "a\n" and "b", so joining the pieces restores the data byte for byte.
QList<QByteArray> splitKeepingEnds(const QByteArray& data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype nl = data.indexOf('\n', start);
        if (nl < 0) nl = data.size() - 1;
        lines.append(data.mid(start, nl - start + 1));
        start = nl + 1;
    }
    return lines;
}

} // namespace

// The section name is matched without regard to case. Lines starting with ';' or '#' and lines
// with no key before '=' are skipped, and the first value of a repeated key wins. A file that
// cannot be opened gives an empty map.
QMap<QString, QString> readSection(const QString& path, const QString& key)
{
    QMap<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    bool inside = false, seen = false;
    for (const QByteArray& raw : splitKeepingEnds(f.readAll())) {
        QString name;
        if (sectionName(raw, &name)) {
            if (inside) break;  // the first section of that name counts
            inside = name.compare(key, Qt::CaseInsensitive) == 0 && !seen;
            seen = seen || inside;
            continue;
        }
        if (!inside) continue;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString k = line.left(eq).trimmed();
        // Keys keep their case, so a stored "columns" would not match the "Columns" that
        // applyLayoutEntries asks for.
        if (!out.contains(k)) out.insert(k, line.mid(eq + 1).trimmed());
    }
    return out;
}

// The file's line-ending style is kept. The first section with this name, in any case, is replaced
// in place, and later ones lose their content but keep their blank lines. With no such section the
// new one is added at the end.
bool writeSection(const QString& path, const QString& key, const QList<QPair<QString, QString>>& entries)
{
    QByteArray old;
    {
        QFile f(path);
        if (f.exists()) {
            // A file that exists but cannot be read is not overwritten, since its other sections
            // would be lost.
            if (!f.open(QIODevice::ReadOnly)) return false;
            old = f.readAll();
        }
    }
    const QByteArray eol = old.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray section = '[' + key.toUtf8() + ']' + eol;
    for (const auto& [k, v] : entries) {
        QString value = v;
        // Line breaks in a value become spaces so that one value cannot spill into further lines
        // of the file.
        value.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        section += k.toUtf8() + '=' + value.toUtf8() + eol;
    }

    QByteArray out;
    bool replaced = false;
    bool skipping = false;
    const QList<QByteArray> lines = splitKeepingEnds(old);
    for (const QByteArray& line : lines) {
        QString name;
        if (sectionName(line, &name)) {
            if (name.compare(key, Qt::CaseInsensitive) == 0) {
                skipping = true;
                if (!replaced) {
                    out += section;
                    replaced = true;
                }
                continue;
            }
            skipping = false;
        }
        // Blank lines between sections stay where they were.
        if (!skipping || line.trimmed().isEmpty()) out += line;
    }
    if (!replaced) {
        // When the old file does not end in a newline, one is added so the new section header
        // starts on its own line.
        if (!out.isEmpty() && !out.endsWith('\n')) out += eol;
        out += section;
    }

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old file whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace GridLayoutStore

} // namespace clb::ui::kit
