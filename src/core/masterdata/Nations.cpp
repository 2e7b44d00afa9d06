/*
 * Reads and edits the nation table, a flat list of names keyed by ID. ListaNazioni returns names
 * only, sorted with the ITALIAN collation, while list keeps the table's ID order with IDs. Names
 * are cut to kMaxLength on both insert and rename.
 */
#include "core/masterdata/Nations.h"

namespace clb::masterdata {

QStringList Nations::ListaNazioni()
{
    QStringList out;
    store::Query q(db_, QStringLiteral("SELECT nazione FROM tab_nazioni ORDER BY nazione COLLATE ITALIAN"));
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QList<Nation> Nations::list()
{
    QList<Nation> out;
    store::Query q(db_, QStringLiteral("SELECT ID, nazione FROM tab_nazioni ORDER BY ID"));
    q.exec();
    while (q.next())
        out.append({q.integer(QStringLiteral("ID")), q.text(QStringLiteral("nazione"))});
    return out;
}

int Nations::count()
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM tab_nazioni")).toInt();
}

qint64 Nations::add(const QString& name)
{
    // New nations are always written with predefinito 0.
    store::Query q(db_, QStringLiteral("INSERT INTO tab_nazioni (nazione, predefinito) VALUES (?, 0)"));
    // The returned ID comes from the insert just executed on this query.
    q.bind(name.left(kMaxLength)).exec();
    return q.lastInsertId();
}

void Nations::rename(qint64 id, const QString& name)
{
    db_.exec(QStringLiteral("UPDATE tab_nazioni SET nazione = ? WHERE ID = ?"), {name.left(kMaxLength), id});
}

void Nations::remove(qint64 id)
{
    db_.exec(QStringLiteral("DELETE FROM tab_nazioni WHERE ID = ?"), {id});
}

} // namespace clb::masterdata
