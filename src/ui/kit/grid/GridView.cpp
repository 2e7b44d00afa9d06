/*
 * A QWidget that puts a QTableView over a GridModel, with a GridFooter beneath it. It speaks in
 * source rows and field names, while the model works in display rows and column indexes. Column
 * widths come from weights_, which fitColumns spreads over the viewport width when fitting is on,
 * never below each column's measured content width, and user drags rewrite the weights. When row
 * fitting is on, rows grow to fit wrapped text only as they come into view, queued through
 * scheduleRowFit. The header's context menu offers sorting, grouping and a column chooser, each
 * behind its own switch.
 */
#include "ui/kit/grid/GridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QDateTime>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/kit/grid/GridDelegate.h"
#include "ui/kit/grid/GridFooter.h"

namespace clb::ui::kit {

GridView::GridView(QWidget* parent) : QWidget(parent)
{
    // The model and the table are children of this widget, so QWidget deletes them with it.
    model_ = new GridModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("GridTable"));
    table_->setModel(model_);
    table_->setItemDelegate(newGridDelegate(table_, model_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(false);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A row is one font height plus a margin tall; setRowsFitText and setGridFont apply the same
    // rule.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->setTabKeyNavigation(false);
    table_->setShowGrid(false);
    QHeaderView* h = table_->horizontalHeader();
    h->setHighlightSections(false);
    // Header clicks stay off until setSortingEnabled turns them on.
    h->setSectionsClickable(false);
    h->setSectionsMovable(false);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(16);
    // A right-click on the header opens the menu built by fillHeaderMenu.
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    h->setTextElideMode(Qt::ElideRight);

    // The footer is repainted whenever footers, section sizes, section order or the horizontal
    // scroll change, as connected below.
    footer_ = new GridFooter(this, table_, model_);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(table_, 1);
    lay->addWidget(footer_);

    auto repaintFooter = [this] { footer_->update(); };
    connect(model_, &GridModel::footersChanged, footer_, repaintFooter);
    connect(h, &QHeaderView::sectionResized, this, &GridView::sectionResizedByUser);
    connect(h, &QHeaderView::sectionMoved, footer_, repaintFooter);
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    connect(h, &QHeaderView::customContextMenuRequested, this, &GridView::headerMenuRequested);
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!sorting_) return;
        // A click on the column already sorted ascending flips it to descending; any other click
        // sorts ascending.
        const Qt::SortOrder order = (model_->sortColumn() == logical && model_->sortOrder() == Qt::AscendingOrder)
                                        ? Qt::DescendingOrder : Qt::AscendingOrder;
        sortBy(model_->column(logical).field, order);
    });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const int src = model_->sourceRowOf(i.row());
        // Only data rows activate, and not on editable or checkable cells, where the double click
        // belongs to the editor.
        if (src >= 0 && !(model_->flags(i) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) emit rowActivated(src);
    });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // A single click on a group header folds or unfolds it.
        if (model_->rowKind(i.row()) == GridModel::GroupHeaderRow)
            model_->setGroupExpanded(i.row(), !model_->isGroupExpanded(i.row()));
    });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentRowChanged(model_->sourceRowOf(cur.row())); });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit selectionChanged(); });
    // New figures may be wider than the old ones.
    const auto remeasure = [this] {
        const QVector<int> before = contentWidths_;
        // Dropping the cache makes the next contentWidthOf measure again, whether or not fitting
        // is on.
        contentWidths_.clear();
        if (!fit_) return;
        // Refitted only when a width changes: sorting or the same figures
        // again leave the columns where the user sees them.
        bool changed = before.size() != model_->columnCount();
        for (int c = 0; c < model_->columnCount() && !changed; ++c)
            changed = !table_->horizontalHeader()->isSectionHidden(c) && before[c] != contentWidthOf(c);
        if (changed) fitColumns();
    };
    connect(model_, &QAbstractItemModel::dataChanged, this, remeasure);
    connect(model_, &QAbstractItemModel::rowsInserted, this, remeasure);
    connect(model_, &GridModel::footersChanged, this, remeasure);
    connect(model_, &QAbstractItemModel::modelReset, this, [this, remeasure] {
        remeasure();
        // Display rows change on reset, so no row counts as measured and following the bottom
        // stops.
        measured_.clear();
        followBottom_ = false;
        if (rowsFit_) scheduleRowFit();
    });
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!rowsFit_) return;
        // Being at the end of a scrolled list is remembered, so rows that grow keep the last ones
        // in view; position 0 does not count.
        followBottom_ = v > 0 && v == table_->verticalScrollBar()->maximum();
        scheduleRowFit();
    });
    // Grown rows push the last ones out of view: at the end of the list, stay there.
    connect(table_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (rowsFit_ && followBottom_) table_->verticalScrollBar()->setValue(max);
    });
    // The filter handles viewport resizes and Enter on the table.
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
}

GridView::~GridView()
{
    // QWidget deletes the table and the footer after this part of the grid is
    // gone; whatever they signal or filter on the way out must not reach it.
    const QList<QObject*> children = findChildren<QObject*>();
    // findChildren recurses by default, so every descendant is covered, not only direct children.
    for (QObject* o : children) {
        o->disconnect(this);
        o->disconnect(footer_);
        o->removeEventFilter(this);
    }
}

void GridView::setColumns(const QVector<GridColumn>& columns)
{
    model_->setColumns(columns);
    weights_.clear();
    QHeaderView* h = table_->horizontalHeader();
    for (int c = 0; c < columns.size(); ++c) {
        // Weights start at each column's width, but at least 1, so every column gets some share.
        weights_.append(std::max(1, columns[c].width));
        h->setSectionHidden(c, !columns[c].visible);
        h->setSectionResizeMode(c, QHeaderView::Interactive);
    }
    h->setSortIndicatorShown(false);
    // The rules run after the column's own visibility, so allowed_ can still hide a column marked
    // visible.
    applyColumnRules();
    fitColumns();
}

void GridView::setRows(QVector<GridRow> rows)
{
    model_->setRows(std::move(rows));
    footer_->update();
}

void GridView::setRowSource(std::shared_ptr<const GridRowSource> source)
{
    model_->setRowSource(std::move(source));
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
    table_->setEditTriggers(on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked)
                               : QAbstractItemView::NoEditTriggers);
    // Editing selects single cells so the editor opens on the clicked one; read-only grids select
    // whole rows.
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
    // The indicator appears only if a sort is already set.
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

void GridView::setRowsFitText(bool on)
{
    rowsFit_ = on;
    table_->setWordWrap(on);
    // Heights measured before no longer apply once wrapping changes.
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
    // Several requests before the event loop runs again collapse into one refitRows call.
    if (fitQueued_) return;
    fitQueued_ = true;
    QTimer::singleShot(0, this, &GridView::refitRows);
}

// Rows grow as they come into view: the cost follows what is looked at, not
// the length of the list (scrolling is by rows, so later growth does not jump).
void GridView::refitRows()
{
    fitQueued_ = false;
    if (!rowsFit_) return;
    const int n = model_->rowCount();
    // measured_ is sized to the current row count; a changed count starts every row as unmeasured.
    if (measured_.size() != n) measured_.fill(0, n);
    const int height = table_->viewport()->height();
    // rowAt(0) is -1 on an empty view, hence the clamp.
    int r = std::max(0, table_->rowAt(0));
    for (; r < n; ++r) {
        if (!measured_[r]) {
            table_->resizeRowToContents(r);
            measured_[r] = 1;
        }
        // The loop stops after the first row whose bottom reaches the viewport's height, so rows
        // below the view stay unmeasured.
        if (table_->rowViewportPosition(r) + table_->rowHeight(r) >= height) break;
    }
}

void GridView::setFooterVisible(bool on) { footer_->setVisible(on); }
bool GridView::isFooterVisible() const { return !footer_->isHidden(); }

void GridView::setGridFont(const QFont& f)
{
    table_->setFont(f);
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 8);
    footer_->setFont(f);
    footer_->updateGeometry();
    // Widths were measured with the old font.
    contentWidths_.clear();
    if (fit_) fitColumns();
}

void GridView::sortBy(const QString& field, Qt::SortOrder order)
{
    // An empty or unknown field gives -1, which clears the sort.
    const int c = field.isEmpty() ? -1 : columnIndex(field);
    // The current row is kept as a source row because its display row moves with the new order.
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
        const int c = columnIndex(f);
        // Unknown fields are skipped without notice.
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
    // If the column is already in the asked state, this succeeds without refitting.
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
    QHeaderView* h = table_->horizontalHeader();
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn& col = model_->column(c);
        const bool allowed = !allowed_ || allowed_(col.field);
        // Columns rejected by allowed_ are hidden, allowed non-hideable ones are forced shown, and
        // the rest keep their state.
        if (!allowed) h->setSectionHidden(c, true);
        else if (!col.hideable) h->setSectionHidden(c, false);
    }
    footer_->update();
}

QStringList GridView::chooserFields() const
{
    QStringList out;
    for (const GridColumn& col : model_->columns())
        if (col.inChooser && (!allowed_ || allowed_(col.field))) out << col.field;
    return out;
}

QStringList GridView::shownFields() const
{
    QStringList out;
    QHeaderView* h = table_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        // The list follows visual order, not model order, so moved columns appear where the user
        // sees them.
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
    // In fit mode the width becomes a weight, so the column keeps that share rather than that
    // exact size.
    weights_[c] = width;
    if (fit_) fitColumns();
    else table_->horizontalHeader()->resizeSection(c, width);
}

// An unknown field reaches the model as a negative column, which gives an empty result.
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
    // When the source row has no display row (d < 0), the current index is cleared.
    const int d = model_->displayRowOf(sourceRow);
    if (d < 0) {
        table_->setCurrentIndex(QModelIndex());
        return;
    }
    QHeaderView* h = table_->horizontalHeader();
    // The index goes to the first visible column in visual order, so the current cell never sits
    // on a hidden section.
    int col = 0;
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v))) { col = h->logicalIndex(v); break; }
    const QModelIndex i = model_->index(d, col);
    table_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(i);
}

void GridView::selectFirstRow()
{
    for (int d = 0; d < model_->rowCount(); ++d) {
        // Header and footer rows give a negative source row and are skipped.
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
    const QItemSelection sel = table_->selectionModel()->selection();
    for (const QItemSelectionRange& r : sel)
        for (int d = r.top(); d <= r.bottom(); ++d) display.append(d);
    std::sort(display.begin(), display.end());
    // Several ranges can cover one row, as with per-cell selection in an editable grid, so
    // duplicates are removed before mapping.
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
    // Until setColumns has set one weight per column there is nothing to fit.
    if (weights_.size() != model_->columnCount()) return;
    // fitting_ tells sectionResizedByUser that the resizes below are not the user's.
    fitting_ = true;
    if (!fit_) {
        // Without fitting, every column, hidden or not, takes its weight as its width.
        for (int c = 0; c < weights_.size(); ++c) h->resizeSection(c, int(weights_[c]));
        fitting_ = false;
        footer_->update();
        return;
    }
    const int avail = table_->viewport()->width();
    QVector<int> shown;
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l)) shown.append(l);
    }
    if (avail > 0 && !shown.isEmpty()) {
        // Widths by weight; a column whose share is below what its content
        // needs keeps that and leaves the rest to the others. When even the
        // least widths do not fit, the grid scrolls sideways.
        QVector<int> least(shown.size());
        for (int i = 0; i < shown.size(); ++i)
            least[i] = std::max(h->minimumSectionSize(), contentWidthOf(shown[i]));
        QVector<bool> pinned(shown.size(), false);
        int pool = avail;
        double poolWeight = 0;
        for (int l : shown) poolWeight += weights_[l];
        // Pinning repeats until no free column falls short, since each pinned column shrinks the
        // pool for the rest. Take 600 px, weights 1, 1 and 4, least widths 150, 50 and 50: shares
        // of 100, 100 and 400 pin the first column. Then a pool of 450 over weight 5 gives 90 and
        // 360, both enough.
        for (bool again = true; again;) {
            again = false;
            for (int i = 0; i < shown.size(); ++i) {
                if (pinned[i]) continue;
                const double share = poolWeight > 0 ? weights_[shown[i]] / poolWeight * pool : 0;
                if (share < least[i]) {
                    pinned[i] = true;
                    pool -= least[i];
                    poolWeight -= weights_[shown[i]];
                    again = true;
                }
            }
        }
        // The last free column takes what is left of the pool, so int() truncation loses no
        // pixels: 150 + 90 + 360 = 600. When every column is pinned, lastFree stays -1 and each
        // column takes its least width.
        int lastFree = -1;
        for (int i = 0; i < shown.size(); ++i)
            if (!pinned[i]) lastFree = i;
        int used = 0;
        for (int i = 0; i < shown.size(); ++i) {
            int w = least[i];
            if (!pinned[i])
                w = i == lastFree ? std::max(least[i], pool - used) : int(weights_[shown[i]] / poolWeight * pool);
            if (!pinned[i]) used += w;
            h->resizeSection(shown[i], w);
        }
    }
    fitting_ = false;
    footer_->update();
}

int GridView::contentWidth(const QString& field) const
{
    const int c = columnIndex(field);
    return c < 0 ? 0 : std::max(table_->horizontalHeader()->minimumSectionSize(), contentWidthOf(c));
}

int GridView::contentWidthOf(int c) const
{
    // -1 marks a column not yet measured; the cache is rebuilt whenever the column count changes.
    if (contentWidths_.size() != model_->columnCount())
        contentWidths_ = QVector<int>(model_->columnCount(), -1);
    if (contentWidths_[c] >= 0)
        return contentWidths_[c];
    const GridColumn& col = model_->column(c);
    int need = 0;
    const bool figure = col.kind == ColumnKind::Money || col.kind == ColumnKind::Integer || col.kind == ColumnKind::Number;
    const bool date = col.kind == ColumnKind::Date || col.kind == ColumnKind::DateTime;
    if (figure || date) {
        // the cell text, the margins the delegate keeps and a little air
        constexpr int pad = 14;
        QFont cf = table_->font();
        if (col.pointSize > 0) cf.setPointSize(col.pointSize);
        cf.setBold(col.bold);
        const QFontMetrics cm(cf);
        QStringList texts;
        if (date) {
            // every digit as wide as any other: one date stands for all
            texts << model_->formatValue(col, QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)));
        } else {
            // the widest figure is the largest one or the most negative one
            const int rows = model_->sourceRowCount();
            QVariant lo, hi;
            store::Money loM, hiM;
            // Figures known to the row source give min and max directly; otherwise every source
            // row is scanned.
            const auto known = model_->sourceFigures(c);
            if (known) {
                lo = QVariant::fromValue(known->min);
                hi = QVariant::fromValue(known->max);
            }
            for (int r = 0; r < rows && !known; ++r) {
                const QVariant v = model_->value(r, c);
                if (!v.isValid() || v.isNull()) continue;
                store::Money m;
                try {
                    m = GridModel::toMoney(v);
                } catch (const store::AmountTooLarge&) {
                    continue;   // shown as the too-large marker, narrower than any figure
                }
                // Money comparisons pick the rows, but the original values are formatted, so the
                // measured text matches the cell.
                if (!lo.isValid() || m < loM) { lo = v; loM = m; }
                if (!hi.isValid() || hiM < m) { hi = v; hiM = m; }
            }
            if (lo.isValid()) texts << model_->formatValue(col, lo) << model_->formatValue(col, hi);
        }
        for (const QString& t : texts)
            need = std::max(need, cm.horizontalAdvance(t) + pad);
        QFont ff = table_->font();
        ff.setBold(col.footer.bold);
        if (col.footer.pointSize > 0) ff.setPointSize(col.footer.pointSize);
        const QString foot = model_->footerText(c);
        // A Count footer's text does not widen a figure column.
        if (!foot.isEmpty() && col.footer.kind != FooterKind::Count)
            need = std::max(need, QFontMetrics(ff).horizontalAdvance(foot) + pad);
        QHeaderView* h = table_->horizontalHeader();
        // The caption is measured with the header's font.
        need = std::max(need, h->fontMetrics().horizontalAdvance(col.caption) + pad + 6);
    } else if (col.kind == ColumnKind::Icon || col.kind == ColumnKind::Check) {
        // An icon or a check box is narrower than its caption ("Tipo",
        // "Completato"): the caption decides.
        need = table_->horizontalHeader()->fontMetrics().horizontalAdvance(col.caption) + 20;
    } else if (col.footer.kind == FooterKind::Count) {
        // A text column's count ("N° Movimenti: 99545") shows whole.
        QFont ff = table_->font();
        ff.setBold(col.footer.bold);
        if (col.footer.pointSize > 0) ff.setPointSize(col.footer.pointSize);
        need = QFontMetrics(ff).horizontalAdvance(model_->footerText(c)) + 14;
    }
    // Plain text columns without a Count footer store 0, so fitColumns falls back to the header's
    // minimum section size.
    contentWidths_[c] = need;
    return need;
}

void GridView::sectionResizedByUser(int logical, int, int newSize)
{
    footer_->update();
    // Any width change rewraps text, so row heights are measured again.
    if (rowsFit_) {
        measured_.clear();
        scheduleRowFit();
    }
    // Resizes made by fitColumns (fitting_) stop here, after the repaint and the row refit.
    if (fitting_ || logical < 0 || logical >= weights_.size()) return;
    if (table_->horizontalHeader()->isSectionHidden(logical) || newSize <= 0) return;
    // A width the user dragged: the proportions follow the shown sizes from now on.
    QHeaderView* h = table_->horizontalHeader();
    // Every shown width becomes its weight, not only the dragged one, so a later fit keeps the
    // layout the user sees.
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
        // Fitting waits for the next event loop pass, after the viewport has its new width.
        if (fit_) QTimer::singleShot(0, this, &GridView::fitColumns);
        if (rowsFit_) scheduleRowFit();
        footer_->update();
    }
    if (o == table_ && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            const QModelIndex i = table_->currentIndex();
            // Enter on a group header folds or unfolds it and is consumed.
            if (i.isValid() && model_->rowKind(i.row()) == GridModel::GroupHeaderRow) {
                model_->setGroupExpanded(i.row(), !model_->isGroupExpanded(i.row()));
                return true;
            }
            const int src = currentRow();
            // In a read-only grid, Enter on a data row activates it; in an editable grid, Enter
            // passes on to the table.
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
    QMenu menu(this);
    fillHeaderMenu(&menu, h->logicalIndexAt(pos));
    // An empty menu, with every option turned off, is not shown.
    if (!menu.isEmpty()) menu.exec(h->mapToGlobal(pos));
}

void GridView::fillHeaderMenu(QMenu* menu, int logical)
{
    const bool onColumn = logical >= 0 && logical < model_->columnCount();
    // Sort entries need sorting on and a column under the cursor; the remove entry appears only
    // when a sort is set.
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
            // A new grouping level goes innermost, after those already set.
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
                // A non-hideable column can be ticked on but not off.
                a->setEnabled(col.hideable || !isColumnShown(f));
                a->setData(f);
                // Toggling goes through setColumnShown, which may refuse, as for the last shown
                // column.
                connect(a, &QAction::toggled, this, [this, f](bool on) { setColumnShown(f, on); });
            }
        }
    }
}

} // namespace clb::ui::kit
