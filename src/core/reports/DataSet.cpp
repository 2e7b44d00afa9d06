/*
 * Keeps report rows either copied in or read on demand from a RowSource, with a lowercased name
 * index so column lookups ignore case. rowCount and value use the source whenever one is set, so
 * the two storage modes never mix in one DataSet.
 */
#include "core/reports/DataSet.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace clb::reports {

DataSet::DataSet(QStringList columns) : columns_(std::move(columns))
{
    for (int i = 0; i < columns_.size(); ++i)
        index_.insert(columns_[i].toLower(), i);
}

DataSet::DataSet(QStringList columns, int rows, RowSource source)
    : DataSet(std::move(columns))
{
    source_ = std::move(source);
    // Without a source the row count is forced to 0, and a negative count becomes 0.
    sourceRows_ = source_ ? std::max(0, rows) : 0;
}

int DataSet::column(const QString& name) const
{
    return index_.value(name.toLower(), -1);
}

void DataSet::addRow(QVariantList values)
{
    Q_ASSERT(!source_);
    while (values.size() < columns_.size())
        values.append(QVariant());
    rows_.push_back(std::move(values));
}

void DataSet::addRow(const QVariantMap& values)
{
    // New names are appended as columns, so rows added earlier are shorter than the column list;
    // value reads null there because it checks each row's own length.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (column(it.key()) < 0) {
            index_.insert(it.key().toLower(), int(columns_.size()));
            columns_.append(it.key());
        }
    QVariantList row;
    row.reserve(columns_.size());
    for (const QString& c : columns_)
        row.append(values.value(c));
    rows_.push_back(std::move(row));
}

QVariant DataSet::value(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0) return {};
    if (source_) return col < columns_.size() ? source_(row, col) : QVariant();
    const QVariantList& r = rows_[size_t(row)];
    return col < r.size() ? r[col] : QVariant();
}

QVariant DataSet::value(int row, const QString& col) const
{
    return value(row, column(col));
}

DataSet DataSet::fromQuery(QSqlQuery& query)
{
    const QSqlRecord rec = query.record();
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i)
        cols.append(rec.fieldName(i));
    DataSet ds(cols);
    // Rows are read from the query's current position onward, so rows the query has already
    // stepped past are not included.
    while (query.next()) {
        QVariantList row;
        row.reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i)
            row.append(query.value(i));
        ds.addRow(std::move(row));
    }
    return ds;
}

} // namespace clb::reports
