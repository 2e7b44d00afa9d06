/*
 * Keeps the grid's rows, either in its own vector or read through a shared row source, and maps
 * them to display rows. The mapping is the identity or goes through display_, built by rebuild for
 * sorting and grouping, and an optional new-item row follows at the end. Mutators follow one
 * order: begin the reset, change the rows, bump generation_ when rows are replaced, rebuild, end
 * the reset, then call computeFooters. Any edit first copies a source's rows in through
 * takeRowsFromSource, after which the source is dropped. data() answers roles differently for
 * data, group and new-item rows, and formatValue turns values into text by column kind.
 */
#include "ui/kit/grid/GridModel.h"

#include <QFont>

#include "core/store/Dates.h"

namespace clb::ui::kit {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QVector<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    // Grouping and sorting hold column indices of the old set, so both are cleared.
    groupColumns_.clear();
    sortColumn_ = -1;
    footerTexts_.clear();
    footerAmounts_.clear();
    // Stored rows are padded or cut to the new column count, so rows_[r][c] stays in range.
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

void GridModel::setRowSource(std::shared_ptr<const GridRowSource> source)
{
    beginResetModel();
    rows_.clear();
    source_ = std::move(source);
    // The generation lets setData notice when an edit handler replaced the rows.
    ++generation_;
    rebuild();
    endResetModel();
    computeFooters();
}

void GridModel::takeRowsFromSource()
{
    if (!source_) return;
    // The local keeps the source alive while it is copied; afterwards cell() reads rows_.
    const std::shared_ptr<const GridRowSource> source = std::move(source_);
    source_.reset();
    const int n = source->rowCount();
    rows_.reserve(n);
    for (int r = 0; r < n; ++r) {
        GridRow row(columns_.size());
        for (int c = 0; c < columns_.size(); ++c) row[c] = source->value(r, c);
        rows_.append(std::move(row));
    }
}

GridRow GridModel::row(int sourceRow) const
{
    // Out of range gives an empty row, not one padded to the column count.
    if (sourceRow < 0 || sourceRow >= sourceRowCount()) return {};
    if (!source_) return rows_[sourceRow];
    GridRow row(columns_.size());
    for (int c = 0; c < columns_.size(); ++c) row[c] = source_->value(sourceRow, c);
    return row;
}

void GridModel::setRows(QVector<GridRow> rows)
{
    beginResetModel();
    source_.reset();
    rows_ = std::move(rows);
    ++generation_;
    const int n = int(columns_.size());
    // Each row is fitted to the column count; for example, a 3-value row under 5 columns gains two
    // null values.
    for (GridRow& r : rows_)
        if (r.size() != n) r.resize(n);
    rebuild();
    endResetModel();
    computeFooters();
}

QVariant GridModel::value(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= sourceRowCount() || column < 0 || column >= columns_.size()) return {};
    return cell(sourceRow, column);
}

std::optional<GridRowSource::Figures> GridModel::sourceFigures(int column) const
{
    // nullopt without a source, with an empty source or for a bad column, so stored rows never
    // report source figures.
    if (!source_ || source_->rowCount() == 0 || column < 0 || column >= columns_.size()) return std::nullopt;
    return source_->figures(column);
}

QVariant GridModel::value(int sourceRow, const QString& field) const
{
    return value(sourceRow, columnIndex(field));
}

void GridModel::setValue(int sourceRow, int column, const QVariant& v)
{
    if (sourceRow < 0 || sourceRow >= sourceRowCount() || column < 0 || column >= columns_.size()) return;
    // Copying keeps row order, so sourceRow still names the same row afterwards.
    takeRowsFromSource();
    rows_[sourceRow][column] = v;
    computeFooters();
    const int d = displayRowOf(sourceRow);
    // A row inside a collapsed group has no display row, so no signal is sent.
    if (d >= 0) emit dataChanged(index(d, 0), index(d, columnCount() - 1));
}

void GridModel::appendRow(const GridRow& row)
{
    beginResetModel();
    takeRowsFromSource();
    rows_.append(row);
    // The appended row is fitted to the column count.
    rows_.last().resize(columns_.size());
    ++generation_;
    rebuild();
    endResetModel();
    computeFooters();
}

void GridModel::removeSourceRow(int sourceRow)
{
    if (sourceRow < 0 || sourceRow >= sourceRowCount()) return;
    beginResetModel();
    takeRowsFromSource();
    rows_.removeAt(sourceRow);
    ++generation_;
    rebuild();
    endResetModel();
    computeFooters();
}

int GridModel::displayRowOf(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= sourceRowCount()) return -1;
    if (identity_) return sourceRow;
    // A linear scan; a row hidden in a collapsed group has no entry and gives -1.
    for (int i = 0; i < display_.size(); ++i)
        if (display_[i].kind == DataRow && display_[i].index == sourceRow) return i;
    return -1;
}

int GridModel::sourceRowOf(int displayRow) const
{
    if (identity_) return (displayRow >= 0 && displayRow < sourceRowCount()) ? displayRow : -1;
    if (displayRow < 0 || displayRow >= display_.size()) return -1;
    return display_[displayRow].kind == DataRow ? display_[displayRow].index : -1;
}

GridModel::RowKind GridModel::rowKind(int displayRow) const
{
    const int n = identity_ ? sourceRowCount() : int(display_.size());
    // Any index at or past the data and group rows is reported as the new-item row.
    if (displayRow >= n) return NewItemRow;
    return identity_ ? DataRow : display_[displayRow].kind;
}

void GridModel::setNewItemRow(bool on)
{
    // No reset when the setting is unchanged.
    if (newItemRow_ == on) return;
    beginResetModel();
    newItemRow_ = on;
    endResetModel();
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
    case QMetaType::Bool: {
        std::int64_t units = 0;
        // Integers and bools are multiplied by 10000 to get Money units; for example, 12 gives
        // 120000 and true gives 10000. A product that overflows 64 bits goes to Money::tooLarge.
        if (__builtin_mul_overflow(std::int64_t(v.toLongLong()), std::int64_t(10000), &units))
            store::Money::tooLarge();
        return store::Money::fromUnits(units);
    }
    case QMetaType::QString: {
        if (auto m = store::Money::parse(v.toString())) return *m;
        return store::Money::fromDouble(v.toDouble());
    }
    default:
        return store::Money::fromDouble(v.toDouble());
    }
}

store::Money GridModel::toShownMoney(const QVariant& v)
{
    if (v.isNull()) return {};
    // Stored Money is rounded to two decimals; integers go through toMoney unrounded, since they
    // are whole.
    if (v.metaType() == QMetaType::fromType<store::Money>()) return v.value<store::Money>().rounded2();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return toMoney(v);
    case QMetaType::QString:
        if (auto m = store::Money::parse(v.toString(), 2)) return *m;
        return store::Money::fromDoubleRounded2(v.toDouble());
    default:
        return store::Money::fromDoubleRounded2(v.toDouble());
    }
}

QDateTime GridModel::toDateTime(const QVariant& v)
{
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    // A plain date becomes the start of that day.
    case QMetaType::QDate: return v.toDate().startOfDay();
    default: break;
    }
    // Other types are tried as a database value first, then as an ISO string; the result is
    // invalid if neither form matches.
    QDateTime dt = store::dates::fromDb(v);
    if (!dt.isValid()) dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    return dt;
}

QString GridModel::currencySymbol() const
{
    return currency_.isEmpty() ? store::defaultCurrencySymbol() : currency_;
}

QString GridModel::formatValue(const GridColumn& col, const QVariant& v) const
{
    // Null shows blank for every kind but Text, where toString already gives an empty string.
    if (v.isNull() && col.kind != ColumnKind::Text) return {};
    switch (col.kind) {
    case ColumnKind::Text:
        return v.toString();
    case ColumnKind::Integer: {
        const qlonglong n = v.toLongLong();
        return (n == 0 && col.blankWhenZero) ? QString() : QString::number(n);
    }
    case ColumnKind::Number:
    case ColumnKind::Money: {
        // Painting asks again and again: a value past what Money holds shows a
        // marker instead of raising on every repaint.
        store::Money m;
        try {
            // Number columns go through double and round to cents; Money columns use toShownMoney,
            // so stored Money values are not passed through double.
            m = col.kind == ColumnKind::Number ? store::Money::fromDoubleRounded2(v.toDouble()) : toShownMoney(v);
        } catch (const store::AmountTooLarge&) {
            return QString::fromLatin1(kTooLarge);
        }
        if (m.isZero() && col.blankWhenZero) return {};
        // Number shows plain two decimals with no symbol; Money shows the currency form with the
        // model's symbol.
        return col.kind == ColumnKind::Number ? m.toPlain(2) : m.toCurrency(currencySymbol());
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
        // Check and Icon cells show no text; their content comes from CheckStateRole and IconRole.
        return {};
    }
    return {};
}

QString GridModel::displayText(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= sourceRowCount() || column < 0 || column >= columns_.size()) return {};
    const GridColumn& col = columns_[column];
    // A textFor callback replaces formatting and receives the whole row.
    if (col.textFor) return col.textFor(row(sourceRow));
    return formatValue(col, cell(sourceRow, column));
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    const int n = identity_ ? sourceRowCount() : int(display_.size());
    // The new-item row is counted after all data and group rows.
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
    // A header with an icon shows no text; its caption moves to the tooltip.
    case Qt::DisplayRole: return c.headerIcon.isNull() ? c.caption : QString();
    case Qt::DecorationRole: return c.headerIcon.isNull() ? QVariant() : QVariant(c.headerIcon);
    case Qt::ToolTipRole: return c.headerIcon.isNull() ? QVariant() : QVariant(c.caption);
    case Qt::TextAlignmentRole: return QVariant::fromValue(headerAlignment(c));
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
    // These two roles are answered for every row kind before any kind-specific handling.
    if (role == RowKindRole) return int(kind);
    if (role == SourceRowRole) return sourceRowOf(displayRow);

    if (kind == GroupHeaderRow || kind == GroupFooterRow) {
        // For group rows, the display entry's index is a group index into groups_.
        const int gi = display_[displayRow].index;
        switch (role) {
        case GroupLevelRole: return groups_[gi].level;
        case GroupCaptionRole: return groupHeaderText(gi);
        case Qt::DisplayRole:
            // The header caption is shown in the first column only; other columns stay blank.
            if (kind == GroupHeaderRow) return column == 0 ? groupHeaderText(gi) : QString();
            return groupFooterFigure(groups_[gi], column);
        case RawValueRole:
            // A group footer has a raw value only where the column's group footer is a Sum.
            if (kind == GroupFooterRow && col.groupFooter.kind == FooterKind::Sum) return QVariant::fromValue(groupSum(gi, column));
            return {};
        case Qt::TextAlignmentRole: return QVariant::fromValue(cellAlignment(col));
        default: return {};
        }
    }
    if (kind == NewItemRow) {
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(cellAlignment(col));
        if (role == Qt::EditRole) {
            // Editing starts from the new-row defaults; date defaults are converted so date
            // editors get a QDate or a QDateTime, or nothing when the default is not a valid date.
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
    const QVariant v = cell(src, column);
    switch (role) {
    case Qt::DisplayRole:
        return col.textFor ? col.textFor(row(src)) : formatValue(col, v);
    case Qt::EditRole:
        switch (col.kind) {
        case ColumnKind::Date: return toDateTime(v).date();
        case ColumnKind::DateTime: return toDateTime(v);
        // Money is edited as a double.
        case ColumnKind::Money: return toMoney(v).toDouble();
        case ColumnKind::Check: return v.toBool();
        default: return v;
        }
    case Qt::CheckStateRole:
        if (col.kind == ColumnKind::Check) return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: return QVariant::fromValue(cellAlignment(col));
    case Qt::ForegroundRole: {
        // A per-row colorFor takes precedence over the fixed column colour; an invalid colour
        // leaves the role unset.
        QColor c = col.colorFor ? col.colorFor(row(src)) : col.color;
        if (c.isValid()) return c;
        return {};
    }
    case Qt::FontRole:
        // A font is returned only when a size or bold is set; otherwise the view's font applies.
        if (col.pointSize > 0 || col.bold) {
            QFont f;
            if (col.pointSize > 0) f.setPointSize(col.pointSize);
            f.setBold(col.bold);
            return f;
        }
        return {};
    case RawValueRole: return v;
    case IconRole:
        // The icon is looked up by the cell's integer value.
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
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // Group rows are enabled but never selectable or editable.
    if (kind == DataRow || kind == NewItemRow) f |= Qt::ItemIsSelectable;
    const GridColumn& col = columns_[index.column()];
    // Editing needs both the model-wide flag and the column's flag; Check columns become checkable
    // rather than editable, and Icon columns are never editable.
    if (editable_ && col.editable && (kind == DataRow || kind == NewItemRow)) {
        if (col.kind == ColumnKind::Check) f |= Qt::ItemIsUserCheckable;
        else if (col.kind != ColumnKind::Icon) f |= Qt::ItemIsEditable;
    }
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The flags gate rejects group rows, read-only columns and an invalid index before any role
    // handling.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    const int column = index.column();
    const GridColumn& col = columns_[column];
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (col.kind != ColumnKind::Check) return false;
        // A check-state value becomes a bool: Qt::Checked gives true, anything else false.
        v = (value.toInt() == Qt::Checked);
    } else if (role != Qt::EditRole) {
        return false;
    }
    if (col.kind == ColumnKind::Check) v = v.toBool();

    const RowKind kind = rowKind(index.row());
    if (kind == NewItemRow) {
        // Nothing typed: no row.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())) return false;
        GridRow row = newRowDefaults_;
        row.resize(columns_.size());
        row[column] = v;
        // The handler may complete or veto the row; it is fitted again because the handler may
        // change its size.
        if (newRowHandler_ && !newRowHandler_(row)) return false;
        row.resize(columns_.size());
        appendRow(row);
        // The appended row is the last source row.
        emit rowAppended(sourceRowCount() - 1);
        return true;
    }
    const int src = sourceRowOf(index.row());
    if (src < 0) return false;
    // An unchanged value returns true without calling the handler or sending signals.
    if (cell(src, column) == v) return true;
    // The handler may replace all rows (a page reloading): then keep its rows.
    const quint64 generation = generation_;
    if (editHandler_ && !editHandler_(src, column, v)) {
        // On a veto with the rows unchanged, the cell is refreshed so the view shows the stored
        // value again.
        if (generation == generation_) emit dataChanged(index, index);
        return false;
    }
    // The handler replaced the rows, so this index belongs to the old rows and nothing is stored.
    if (generation != generation_) return true;
    takeRowsFromSource();
    rows_[src][column] = v;
    computeFooters();
    const int d = index.row();
    // The whole row is refreshed, since textFor and colorFor of other columns may read this value.
    emit dataChanged(this->index(d, 0), this->index(d, columnCount() - 1));
    emit valueEdited(src, column);
    return true;
}

} // namespace clb::ui::kit
