/*
 * Orders the source rows into order_, splits them into nested groups_ and flattens both into
 * display_, the rows the view shows. sortBy and setGroupColumns call rebuild. rebuild takes
 * per-column keys with keysOf, stable-sorts a permutation of source row indexes, then calls
 * buildGroups and rebuildDisplay. Folding a group or toggling footers reruns only rebuildDisplay.
 * collapsed_ holds the value paths of folded groups, so a fold survives a rebuild when the same
 * values group again. With neither a sort column nor a group column the model is in identity mode:
 * order_, groups_ and display_ stay empty, and callers check identity_ first.
 */
#include "ui/kit/grid/GridModel.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>

namespace clb::ui::kit {

namespace {

// The path of a group: its values from the outermost level down.
QString pathKey(const QString& parent, const QVariant& v)
{
    // Joining with a control character keeps levels apart, so the path for "a" then "bc" differs
    // from "ab" then "c", as long as no value contains that character.
    return parent + QChar(0x1f) + v.toString();
}

} // namespace

void GridModel::sortBy(int column, Qt::SortOrder order)
{
    // Only indexes past the last column become -1, which rebuild reads as no sort, so sortBy(-1,
    // ...) clears the sort.
    if (column >= columns_.size()) column = -1;
    beginResetModel();
    sortColumn_ = column;
    sortOrder_ = order;
    rebuild();
    endResetModel();
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // Has the signature of QAbstractItemModel::sort, so a view calling sort reaches the same reset
    // as sortBy.
    sortBy(column, order);
}

void GridModel::setGroupColumns(const QVector<int>& columns)
{
    QVector<int> valid;
    // Out-of-range and repeated columns are dropped, and each kept one stays at its first
    // position: {2, 9, 2, 0} with five columns becomes {2, 0}, with column 2 outermost.
    for (int c : columns)
        if (c >= 0 && c < columns_.size() && !valid.contains(c)) valid.append(c);
    beginResetModel();
    groupColumns_ = valid;
    // Paths remembered under the old levels do not match the new ones, so every group starts
    // expanded.
    collapsed_.clear();
    rebuild();
    endResetModel();
}

void GridModel::setGroupFootersShown(bool on)
{
    if (groupFooters_ == on) return;
    beginResetModel();
    groupFooters_ = on;
    // Footers add or remove display rows only, so the groups need not be rebuilt.
    rebuildDisplay();
    endResetModel();
}

void GridModel::setGroupExpanded(int displayRow, bool expanded)
{
    // Only group header rows can fold, and identity mode has no display_ entries to index.
    if (identity_ || displayRow < 0 || displayRow >= display_.size()) return;
    const DisplayEntry e = display_[displayRow];
    if (e.kind != GroupHeaderRow) return;
    Group& g = groups_[e.index];
    if (g.expanded == expanded) return;
    // The path of a group: its values from the outermost level down.
    QString path;
    QVector<int> chain;
    // Walks the parent links up to the root and prepends each one, so chain lists the outermost
    // group first, the same order buildGroups uses for its paths.
    for (int gi = e.index; gi >= 0; gi = groups_[gi].parent) chain.prepend(gi);
    for (int gi : chain) path = pathKey(path, groups_[gi].value);
    beginResetModel();
    g.expanded = expanded;
    // The path is remembered, not the group index, because indexes are reassigned at every
    // rebuild.
    if (expanded) collapsed_.remove(path); else collapsed_.insert(path);
    rebuildDisplay();
    endResetModel();
}

bool GridModel::isGroupExpanded(int displayRow) const
{
    if (identity_ || displayRow < 0 || displayRow >= display_.size()) return false;
    const DisplayEntry e = display_[displayRow];
    return e.kind == GroupHeaderRow && groups_[e.index].expanded;
}

void GridModel::expandAll()
{
    beginResetModel();
    // Clearing the paths too keeps a later rebuild from folding groups again.
    collapsed_.clear();
    for (Group& g : groups_) g.expanded = true;
    rebuildDisplay();
    endResetModel();
}

void GridModel::setGroupCaption(std::function<QString(const GridColumn&, const QString&, int)> f)
{
    // Only stored here; groupHeaderText reads it, and nothing is reset or signalled.
    groupCaption_ = std::move(f);
}

// Order: group columns ascending (outermost first), then the sort column.
// Sort keys of one column, taken once per rebuild so that sorting 100,000
// rows compares plain numbers and prepared texts, not variants.
struct GridModel::ColumnKeys {
    // Only the vector matching kind is filled; null marks rows without a value, whatever the kind.
    enum Kind { Int, Real, Text } kind = Int;
    QVector<char> null;
    QVector<qint64> i;
    QVector<double> d;
    QVector<QString> s;

    int compare(int a, int b) const
    {
        // Nulls sort first: a null against a value gives -1, and two nulls are equal, so the next
        // key decides.
        if (null[a] || null[b]) return null[a] == null[b] ? 0 : (null[a] ? -1 : 1);
        switch (kind) {
        case Int: return i[a] < i[b] ? -1 : (i[b] < i[a] ? 1 : 0);
        case Real: return d[a] < d[b] ? -1 : (d[b] < d[a] ? 1 : 0);
        case Text: {
            // s holds case-folded text, so "ABC" and "abc" compare equal and fall into one group.
            const int r = s[a].compare(s[b]);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        }
        return 0;
    }
};

GridModel::ColumnKeys GridModel::keysOf(int column) const
{
    ColumnKeys k;
    const GridColumn& col = columns_[column];
    // Each vector is sized to every source row, so compare accepts any source row index.
    const int n = sourceRowCount();
    k.null.resize(n);
    switch (col.kind) {
    case ColumnKind::Number: k.kind = ColumnKeys::Real; k.d.resize(n); break;
    case ColumnKind::Text: k.kind = ColumnKeys::Text; k.s.resize(n); break;
    // Money, Date, DateTime and every other non-Number, non-Text kind use 64-bit integer keys.
    default: k.kind = ColumnKeys::Int; k.i.resize(n); break;
    }
    for (int r = 0; r < n; ++r) {
        const QVariant v = cell(r, column);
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
            // A value that gives no valid date counts as null and sorts first.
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
    groups_.clear();
    display_.clear();
    order_.clear();
    // With no sort and no grouping, display rows are the source rows, so nothing is built.
    identity_ = sortColumn_ < 0 && groupColumns_.isEmpty();
    if (identity_) return;

    std::vector<ColumnKeys> groupKeys;
    for (int gc : groupColumns_) groupKeys.push_back(keysOf(gc));
    const ColumnKeys sortKeys = sortColumn_ >= 0 ? keysOf(sortColumn_) : ColumnKeys();
    order_.resize(sourceRowCount());
    // order_ starts as 0..n-1; after sorting, order_[k] is the source row at sorted position k.
    std::iota(order_.begin(), order_.end(), 0);
    auto less = [&](int a, int b) {
        for (size_t l = 0; l < groupKeys.size(); ++l) {
            // Group levels decide first, from the outermost level. If the sort column is also a
            // group column and the order is descending, that level compares reversed, so its
            // groups run high to low. Other group levels stay ascending.
            const int r = groupKeys[l].compare(a, b);
            // Groups follow the sort order when sorted by their own column.
            if (r != 0) return (groupColumns_[int(l)] == sortColumn_ && sortOrder_ == Qt::DescendingOrder) ? r > 0 : r < 0;
        }
        if (sortColumn_ >= 0) {
            const int r = sortKeys.compare(a, b);
            if (r != 0) return sortOrder_ == Qt::AscendingOrder ? r < 0 : r > 0;
        }
        // When all keys are equal, stable_sort keeps the rows in source order.
        return false;
    };
    std::stable_sort(order_.begin(), order_.end(), less);
    // Groups are cut from the sorted order, which already puts equal group values next to each
    // other.
    if (!groupColumns_.isEmpty()) buildGroups(groupKeys, 0, 0, int(order_.size()), -1);
    rebuildDisplay();
}

void GridModel::buildGroups(const std::vector<ColumnKeys>& keys, int level, int from, int to, int parent)
{
    const int gc = groupColumns_[level];
    // The parent's path is computed once per call, and each child value below extends it.
    const QString parentPath = [&] {
        QString p;
        QVector<int> chain;
        for (int gi = parent; gi >= 0; gi = groups_[gi].parent) chain.prepend(gi);
        for (int gi : chain) p = pathKey(p, groups_[gi].value);
        return p;
    }();
    int i = from;
    while (i < to) {
        // j runs over the rows whose key at this level equals row i's key; [i, j) becomes one
        // group.
        int j = i + 1;
        while (j < to && keys[level].compare(order_[i], order_[j]) == 0) ++j;
        Group g;
        g.level = level;
        g.column = gc;
        // The group takes the raw cell of its first row as its value, for the header and the path.
        g.value = cell(order_[i], gc);
        g.first = i;
        g.count = j - i;
        g.parent = parent;
        g.expanded = !collapsed_.contains(pathKey(parentPath, g.value));
        groups_.append(g);
        // A group is appended before its children, so groups_ is pre-order and a parent's index is
        // always below its children's.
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
    // put appends group gi when shown and returns the index just past its subtree. Hidden subtrees
    // are still walked with shown false so that next skips them. For a folded outer group with two
    // inner groups, only its header is appended, then put(next, false) runs twice and appends
    // nothing.
    std::function<int(int, bool)> put = [&](int gi, bool shown) -> int {
        const Group& g = groups_[gi];
        if (shown) display_.append({GroupHeaderRow, gi});
        int next = gi + 1;
        const bool inner = shown && g.expanded;
        if (g.level == last) {
            if (inner)
                for (int k = g.first; k < g.first + g.count; ++k) display_.append({DataRow, order_[k]});
        } else {
            while (next < groups_.size() && groups_[next].parent == gi) next = put(next, inner);
        }
        // A footer closes only an expanded group; a folded group shows just its header.
        if (shown && groupFooters_ && g.expanded) display_.append({GroupFooterRow, gi});
        return next;
    };
    int gi = 0;
    while (gi < groups_.size()) gi = put(gi, true);
}

QVector<GridModel::DisplayEntry> GridModel::expandedEntries() const
{
    QVector<DisplayEntry> out;
    if (identity_) {
        const int n = sourceRowCount();
        out.reserve(n);
        for (int i = 0; i < n; ++i) out.append({DataRow, i});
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

} // namespace clb::ui::kit
