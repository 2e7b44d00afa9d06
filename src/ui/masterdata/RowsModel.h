/*
 * Keeps a flat list of ID-keyed rows of strings behind a Qt table model, with notifications around
 * each change so attached views stay in step. setRows replaces everything, appendRow and
 * removeRowAt change one row, and setId writes an ID into a row afterwards without telling the
 * views. Editing runs through flags, which marks only editableColumn, and setData, which asks
 * onEdit before the cell is written.
 */
#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <functional>

namespace clb::ui::masterdata {

// In-memory rows of texts keyed by the archive's ID, for the small lists of
// the master-data windows. Optionally one column is editable in place; the
// edit is handed to `onEdit`, which stores it and says whether it was taken.
class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QStringList headers, QObject* parent = nullptr)
        : QAbstractTableModel(parent), headers_(std::move(headers)) {}

    struct Row {
        qint64 id = 0;
        QStringList cells;
    };

    void setRows(QList<Row> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const QList<Row>& rows() const { return rows_; }
    // Out-of-range rows give 0, the same value setData treats as a row without an ID.
    qint64 idAt(int row) const { return row >= 0 && row < rows_.size() ? rows_[row].id : 0; }
    // Linear search; with duplicate IDs the first match wins, and -1 means the ID is not listed.
    int rowOf(qint64 id) const
    {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].id == id)
                return i;
        return -1;
    }
    void appendRow(const Row& r)
    {
        beginInsertRows({}, rows_.size(), rows_.size());
        rows_.append(r);
        endInsertRows();
    }
    void removeRowAt(int row)
    {
        if (row < 0 || row >= rows_.size())
            return;
        beginRemoveRows({}, row, row);
        rows_.removeAt(row);
        endRemoveRows();
    }
    // No bounds check and no dataChanged: row must be valid, and views need no update since data
    // never returns the ID.
    void setId(int row, qint64 id) { rows_[row].id = id; }

    // -1 means no column is editable, since no valid index has column -1.
    int editableColumn = -1;
    // Gets the row and the new text before the cell changes; returning false leaves the cell as it
    // was, and when unset every edit is taken.
    std::function<bool(int row, const QString& text)> onEdit;

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(headers_.size()); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const QStringList& c = rows_[i.row()].cells;
        // A row may hold fewer cells than there are headers; the missing cells read as empty text.
        return i.column() < c.size() ? c[i.column()] : QString();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s < headers_.size())
            return headers_[s];
        return QAbstractTableModel::headerData(s, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        if (i.isValid() && i.column() == editableColumn)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        if (!i.isValid() || role != Qt::EditRole || i.column() != editableColumn)
            return false;
        const QString text = v.toString();
        // The same text on a row that has an ID is a no-op, but on a row with ID 0 it still goes
        // to onEdit, so a row not yet given an ID is handed over even when the text did not
        // change.
        if (rows_[i.row()].cells.value(i.column()) == text && rows_[i.row()].id != 0)
            return false;
        if (onEdit && !onEdit(i.row(), text))
            return false;
        // Pads short rows first: with one cell and editableColumn 2, two empty cells are appended
        // before cell 2 is written.
        while (rows_[i.row()].cells.size() <= i.column())
            rows_[i.row()].cells.append(QString());
        rows_[i.row()].cells[i.column()] = text;
        emit dataChanged(i, i);
        return true;
    }

private:
    QStringList headers_;
    QList<Row> rows_;
};

} // namespace clb::ui::masterdata
