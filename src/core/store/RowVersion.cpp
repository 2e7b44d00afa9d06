/*
 * Builds the Italian message for a version conflict. After a versioned UPDATE that did not touch
 * exactly one row, it counts the row again to tell whether another program changed it or deleted
 * it.
 */
#include "core/store/RowVersion.h"

namespace clb::store {

namespace {

QString sentence(RowConflict::Kind kind, const RowNoun& noun)
{
    const bool changed = kind == RowConflict::Kind::Changed;
    // Picks the participle that agrees with the noun's gender; for example, a feminine noun with
    // Changed gives "stata modificata".
    const char* what = changed ? (noun.feminine ? "stata modificata" : "stato modificato")
                               : (noun.feminine ? "stata eliminata" : "stato eliminato");
    return QStringLiteral("%1 è %2 da un altro programma nel frattempo: le modifiche fatte qui non sono state salvate.")
        .arg(QString::fromUtf8(noun.subject), QString::fromUtf8(what));
}

} // namespace

RowConflict::RowConflict(Kind kind, const RowNoun& noun) : DbError(sentence(kind, noun)), kind_(kind), noun_(noun) {}

void checkVersioned(Database& db, const char* table, qint64 id, int affected, const RowNoun& noun)
{
    // One row means the version matched. Zero means the row changed or is gone, and the count
    // below tells which.
    if (affected == 1)
        return;
    const bool there = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(QLatin1String(table)), {id})
                           .toLongLong() > 0;
    throw RowConflict(there ? RowConflict::Kind::Changed : RowConflict::Kind::Deleted, noun);
}

} // namespace clb::store
