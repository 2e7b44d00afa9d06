/*
 * A read-only table model over a list of contacts. columns() fixes each column's field name,
 * caption and a flag, and field() maps a column index to a Contact member purely by position, so
 * the two lists must keep the same order. setContacts() replaces all rows at once, and rowOf()
 * finds the row for a contact id.
 */
#include "masterdata/ContactsModel.h"
#include <cstring>

namespace clb::ui::masterdata {

using clb::masterdata::Contact;

const QList<ContactsModel::Column>& ContactsModel::columns()
{
    // Built once on first use and then shared. Its positions must match the cases in field(); for
    // example, index 15, "lkp_categoria", is answered by c.categoria.
    static const QList<Column> cols = {
        {"codice", "Codice", true},
        {"denominazione", "Denominazione", true},
        {"indirizzo", "Indirizzo", false},
        {"cap", "Cap", false},
        {"citta", "Citta", false},
        {"provincia", "Provincia", false},
        {"nazione", "Nazione", false},
        {"referente", "Referente", false},
        {"telefono", "Telefono", false},
        {"cellulare", "Cellulare", false},
        {"fax", "Fax", false},
        {"altro", "Altro", false},
        {"email", "E-mail", false},
        {"pec", "Pec", false},
        {"web", "Web", false},
        {"lkp_categoria", "Categoria", true},
    };
    return cols;
}

// A linear search by exact string match that returns -1 for an unknown field name.
int ContactsModel::columnOf(const char* field)
{
    for (int i = 0; i < columns().size(); ++i)
        if (std::strcmp(columns()[i].field, field) == 0)
            return i;
    return -1;
}

QString ContactsModel::field(const Contact& c, int column)
{
    switch (column) {
    case 0: return c.codice;
    case 1: return c.denominazione;
    case 2: return c.indirizzo;
    case 3: return c.cap;
    case 4: return c.citta;
    case 5: return c.provincia;
    case 6: return c.nazione;
    case 7: return c.referente;
    case 8: return c.telefono;
    case 9: return c.cellulare;
    case 10: return c.fax;
    case 11: return c.altro;
    case 12: return c.email;
    case 13: return c.pec;
    case 14: return c.web;
    // Returns the category's text, not its id.
    case 15: return c.categoria;
    default: return QString();
    }
}

void ContactsModel::setContacts(QList<Contact> rows)
{
    // Wrapping the swap in a model reset makes attached views drop their old indexes and reread
    // every row.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ContactsModel::rowOf(qint64 id) const
{
    // Returns the first row with the given id, or -1 if no row has it.
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return i;
    return -1;
}

QVariant ContactsModel::data(const QModelIndex& i, int role) const
{
    // A column past the last one falls through to field()'s default case and shows an empty
    // string.
    if (!i.isValid() || i.row() >= rows_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return field(rows_[i.row()], i.column());
    return {};
}

QVariant ContactsModel::headerData(int s, Qt::Orientation o, int role) const
{
    // Only horizontal display captions come from columns(); every other request gets the base
    // class behaviour.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < columns().size())
        return QString::fromUtf8(columns()[s].caption);
    return QAbstractTableModel::headerData(s, o, role);
}

} // namespace clb::ui::masterdata
