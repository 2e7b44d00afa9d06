/*
 * Runs sql after calling bind once per value in list order, and turns each row's first column into
 * a 64-bit key and its second into text.
 */
#include "core/store/LookupRow.h"
#include "core/store/Database.h"

namespace clb::store {

QList<LookupRow> readLookup(Database& db, const QString& sql, const QVariantList& params)
{
    Query q(db, sql);
    for (const QVariant& v : params)
        q.bind(v);
    q.exec();
    QList<LookupRow> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

} // namespace clb::store
