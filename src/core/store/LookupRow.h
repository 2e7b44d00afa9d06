#pragma once
#include <QList>
#include <QString>
#include <QVariantList>

namespace clb::store {

class Database;

// One row of a picker list: the key and the text shown.
struct LookupRow {
    qint64 id = 0;
    QString text;
};

// The rows of a two-column statement (key, text) with bound values; the
// repositories build their picker lists on it.
QList<LookupRow> readLookup(Database& db, const QString& sql, const QVariantList& params = {});

} // namespace clb::store
