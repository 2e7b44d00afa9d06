/*
 * Table model over a list of contacts held by value. setContacts replaces the list, at and rowOf
 * map between rows and contacts, and the static column table together with field gives the text
 * that data and headerData show for each cell.
 */
#pragma once
#include <QAbstractTableModel>
#include <QList>
#include "masterdata/Contacts.h"

namespace clb::ui::masterdata {

// The contacts list of the page: one row per contact, the columns of
// "DBGClienti" under their field names.
class ContactsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        const char* field;
        const char* caption;
        bool shownByDefault;
    };
    static const QList<Column>& columns();
    static int columnOf(const char* field);

    using QAbstractTableModel::QAbstractTableModel;
    void setContacts(QList<clb::masterdata::Contact> rows);
    const QList<clb::masterdata::Contact>& contacts() const { return rows_; }
    const clb::masterdata::Contact* at(int row) const
    {
        // Any row outside the list gives null rather than an out-of-range read, so callers check
        // the result instead of indexing rows_ themselves.
        return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
    }
    int rowOf(qint64 id) const;
    static QString field(const clb::masterdata::Contact& c, int column);

    // Rows and columns exist only under the invisible root; any valid parent reports none, which
    // keeps the model a flat table.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(columns().size()); }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;

private:
    QList<clb::masterdata::Contact> rows_;
};

} // namespace clb::ui::masterdata
