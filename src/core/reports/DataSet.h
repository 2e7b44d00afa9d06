#pragma once
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <vector>

class QSqlQuery;

namespace clb::reports {

// Rows of named values that a report section prints, one data band per row.
// Values may be text, numbers, QDate/QDateTime, booleans or clb::store::Money.
class DataSet {
public:
    DataSet() = default;
    explicit DataSet(QStringList columns);
    // Rows that already live compactly elsewhere (a long journal): each value
    // is asked of `source` when printed, none is copied. addRow is not for these.
    using RowSource = std::function<QVariant(int row, int column)>;
    DataSet(QStringList columns, int rows, RowSource source);

    const QStringList& columns() const { return columns_; }
    int column(const QString& name) const;   // -1 when absent
    int rowCount() const { return source_ ? sourceRows_ : int(rows_.size()); }

    // Values in column order; missing trailing values are null.
    void addRow(QVariantList values);
    // Values by column name; unknown names add a column.
    void addRow(const QVariantMap& values);
    QVariant value(int row, const QString& column) const;
    QVariant value(int row, int column) const;

    // Every row of an executed query, columns under their result names.
    static DataSet fromQuery(QSqlQuery& query);

private:
    QStringList columns_;
    QHash<QString, int> index_;
    std::vector<QVariantList> rows_;
    RowSource source_;
    int sourceRows_ = 0;
};

// What a report is printed with: its data sets by name and its variables.
struct ReportData {
    QMap<QString, DataSet> dataSets;
    QVariantMap variables;
};

} // namespace clb::reports
