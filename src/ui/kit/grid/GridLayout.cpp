/*
 * Saves and restores a grid's column layout as the key/value entries of an ini section: a version,
 * the shown fields in visual order, the widths of visible columns as field:width pairs, the sort
 * field with its direction, and the grouping fields. Columns are named by field rather than by
 * index, and each field is resolved back through columnIndex on restore. Restoring skips unknown
 * or repeated fields and unusable widths, then reapplies the column rules and refits the columns.
 */
#include "ui/kit/grid/GridView.h"

#include <QHeaderView>
#include <QTableView>

#include "core/store/IniFile.h"

namespace clb::ui::kit {

QList<QPair<QString, QString>> GridView::layoutEntries() const
{
    QList<QPair<QString, QString>> e;
    QHeaderView* h = table_->horizontalHeader();
    QStringList widths;
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        // Hidden columns get no width entry; the pairs follow visual order, as in
        // "Name:120,Amount:90".
        if (!h->isSectionHidden(l)) widths << model_->column(l).field + QLatin1Char(':') + QString::number(h->sectionSize(l));
    }
    e.append({QStringLiteral("Version"), QStringLiteral("1")});
    e.append({QStringLiteral("Columns"), shownFields().join(QLatin1Char(','))});
    e.append({QStringLiteral("Widths"), widths.join(QLatin1Char(','))});
    const QString sf = sortField();
    // An empty value means no sort; otherwise the value looks like "Date,desc".
    e.append({QStringLiteral("Sort"), sf.isEmpty() ? QString()
                                                   : sf + (model_->sortOrder() == Qt::AscendingOrder ? QStringLiteral(",asc") : QStringLiteral(",desc"))});
    e.append({QStringLiteral("Group"), groupBy().join(QLatin1Char(','))});
    return e;
}

void GridView::applyLayoutEntries(const QMap<QString, QString>& entries)
{
    QHeaderView* h = table_->horizontalHeader();
    const int n = model_->columnCount();
    // Keeps only trimmed fields that name a known column, each once. For example, "a, b,,a,zz"
    // gives [a, b] when zz is unknown.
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
        // An empty or all-unknown Columns entry leaves both order and visibility untouched.
        if (!shown.isEmpty()) {
            // Order: the stored columns first, in their order, then the rest as they were.
            QVector<int> target;
            for (const QString& f : shown) target.append(columnIndex(f));
            // Every column not listed follows, in its current visual order.
            for (int v = 0; v < h->count(); ++v) {
                const int l = h->logicalIndex(v);
                if (!target.contains(l)) target.append(l);
            }
            // Each target is moved into position v in turn; positions before v are already final,
            // so a later move only shifts sections at or after v.
            for (int v = 0; v < target.size(); ++v) {
                const int from = h->visualIndex(target[v]);
                if (from != v) h->moveSection(from, v);
            }
            for (int c = 0; c < n; ++c) {
                const GridColumn& col = model_->column(c);
                // A column that is not hideable stays shown even when the stored list leaves it
                // out.
                const bool show = shown.contains(col.field) || !col.hideable;
                h->setSectionHidden(c, !show);
            }
        }
    }
    if (entries.contains(QStringLiteral("Widths"))) {
        for (const QString& part : entries.value(QStringLiteral("Widths")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // lastIndexOf splits at the final colon, so the number after it is always taken as the
            // width; colon <= 0 skips entries with no field name.
            const int colon = part.lastIndexOf(QLatin1Char(':'));
            if (colon <= 0) continue;
            const int c = columnIndex(part.left(colon).trimmed());
            bool ok = false;
            const int w = part.mid(colon + 1).trimmed().toInt(&ok);
            // Unparsable widths and widths outside 8..10000 are skipped. Accepted ones go into
            // weights_ rather than onto the header; fitColumns runs at the end.
            if (c < 0 || !ok || w < 8 || w > 10000) continue;
            weights_[c] = w;
        }
    }
    // Grouping is applied before the sort.
    if (entries.contains(QStringLiteral("Group"))) setGroupBy(fieldsOf(entries.value(QStringLiteral("Group"))));
    if (entries.contains(QStringLiteral("Sort"))) {
        const QStringList parts = entries.value(QStringLiteral("Sort")).split(QLatin1Char(','));
        const QString f = parts.value(0).trimmed();
        // Anything but "desc" (case-insensitive), including a missing second part, means
        // ascending.
        const bool desc = parts.value(1).trimmed().compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0;
        // An empty field clears the sort; an unknown field leaves the current sort as it is.
        if (f.isEmpty()) sortBy(QString());
        else if (columnIndex(f) >= 0) sortBy(f, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    applyColumnRules();
    fitColumns();
}

bool GridView::storeLayout(const QString& path, const QString& key) const
{
    return store::IniFile::writeSection(path, key, layoutEntries());
}

bool GridView::restoreLayout(const QString& path, const QString& key)
{
    QMap<QString, QString> e;
    for (const auto& [k, v] : store::IniFile::load(path).section(key))
        e.insert(k, v);
    // The column rules are applied even when no section is stored, so the default layout gets them
    // too; false tells the caller that nothing was restored.
    applyColumnRules();
    if (e.isEmpty()) return false;
    applyLayoutEntries(e);
    return true;
}

} // namespace clb::ui::kit
