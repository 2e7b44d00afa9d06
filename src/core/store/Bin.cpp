/*
 * Moves deleted rows into a bin and back. put() records an entry in cestino with a summary for
 * display, copies the matching rows into the shadow table cestino_<table> tagged with that entry's
 * ID, and deletes the originals, all in one transaction. restore() checks missing links, closed
 * periods, clashing IDs and codes, copies the rows back, applies replacement IDs, and drops the
 * entry. removeForGood() drops the entry and its shadow rows, then the movements' attachment
 * folders; purge() does that for old entries. Shadow tables are created on first use and widened
 * as their tables gain columns.
 */
#include "core/store/Bin.h"
#include <QDir>
#include <QSet>
#include <QStringList>
#include "core/store/ClosedPeriod.h"
#include "core/store/Dates.h"

namespace clb::store {

namespace {

QString quoted(const QString& name)
{
    // Table and column names go into SQL text, so embedded quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString shadowOf(const QString& table)
{
    return QStringLiteral("cestino_") + table;
}

// The columns of one of our tables, in their order.
QStringList columnsOf(Database& db, const QString& table)
{
    QStringList out;
    // The table name is bound as a parameter; a table that does not exist gives no rows, which
    // ensureShadow() reads as no shadow yet.
    Query q(db, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    q.bind(table).exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The shadow table of `table`: made with untyped columns (so every value is
// kept exactly as it was stored), or given the columns added to the table
// since it was made.
void ensureShadow(Database& db, const QString& table)
{
    const QString shadow = shadowOf(table);
    const QStringList live = columnsOf(db, table);
    const QStringList kept = columnsOf(db, shadow);
    if (kept.isEmpty()) {
        // ID_cestino ties each copied row to its bin entry; the copied columns get no type, so
        // SQLite keeps each value's storage class.
        QStringList cols{QStringLiteral("ID_cestino INTEGER NOT NULL")};
        for (const QString& c : live)
            cols << quoted(c);
        db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(shadow), cols.join(QStringLiteral(", "))));
        // Every later query on a shadow table selects by ID_cestino.
        db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (ID_cestino)").arg(quoted(shadow + QStringLiteral("_ID_cestino")),
                                                                        quoted(shadow)));
        return;
    }
    QSet<QString> have;
    // Names are compared in lower case because SQLite treats column names without regard to case.
    for (const QString& c : kept)
        have.insert(c.toLower());
    // Columns are only ever added, never dropped; one removed from the live table stays in the
    // shadow, and sharedColumns() leaves it out.
    for (const QString& c : live)
        if (!have.contains(c.toLower()))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(shadow), quoted(c)));
}

// The columns both the table and its shadow have, quoted, for copying rows either way.
QString sharedColumns(Database& db, const QString& table)
{
    QSet<QString> kept;
    for (const QString& c : columnsOf(db, shadowOf(table)))
        kept.insert(c.toLower());
    QStringList out;
    // Order follows the live table; only these columns travel either way, so a column the table
    // gained after the deletion gets its default on restore.
    for (const QString& c : columnsOf(db, table))
        if (kept.contains(c.toLower()))
            out << quoted(c);
    return out.join(QStringLiteral(", "));
}

QString tableOf(BinKind k)
{
    switch (k) {
    case BinKind::Movimento:
    // Transfers are kept as rows of contalibro, like single movements.
    case BinKind::Giroconto: return QStringLiteral("contalibro");
    case BinKind::Scadenza: return QStringLiteral("scadenzario");
    case BinKind::Anagrafica: return QStringLiteral("anagrafiche");
    }
    return {};
}

struct Summary {
    QVariant data, descrizione, importo;
};

// What the entry says of its rows, read before they move.
Summary summaryOf(Database& db, BinKind kind, const QString& table, const QString& column, qint64 value)
{
    QString sql;
    switch (kind) {
    case BinKind::Movimento:
        sql = QStringLiteral("SELECT data_operazione, operazione, importo FROM contalibro WHERE %1 = ? ORDER BY ID LIMIT 1");
        break;
    case BinKind::Giroconto:
        // "Banca → Cassa: text", from the withdrawal and the deposit
        sql = QStringLiteral(
            "SELECT MIN(m.data_operazione), COALESCE(MAX(CASE WHEN m.tipo_movimento = 1 THEN c.nome END), '?') || ' → ' ||"
            " COALESCE(MAX(CASE WHEN m.tipo_movimento = 0 THEN c.nome END), '?') ||"
            " COALESCE(': ' || NULLIF(MAX(m.operazione), ''), ''), MAX(m.importo)"
            " FROM contalibro m LEFT JOIN tab_conti c ON c.ID = m.ID_conto WHERE m.%1 = ?");
        break;
    case BinKind::Scadenza:
        sql = QStringLiteral("SELECT data_scadenza, operazione, importo FROM scadenzario WHERE %1 = ? ORDER BY ID LIMIT 1");
        break;
    case BinKind::Anagrafica:
        // Entries of this kind carry no date or amount; the text is "denominazione (codice)", with
        // the parenthesis left out when the code is empty or null.
        sql = QStringLiteral("SELECT NULL, COALESCE(denominazione, '') || COALESCE(' (' || NULLIF(codice, '') || ')', ''), NULL"
                             " FROM anagrafiche WHERE %1 = ? ORDER BY ID LIMIT 1");
        break;
    }
    Q_UNUSED(table);
    Query q(db, sql.arg(quoted(column)));
    q.bind(value).exec();
    // With no matching row the summary's three fields stay null.
    if (!q.next())
        return {};
    return {q.value(0), q.value(1), q.value(2)};
}

} // namespace

QString binKindText(BinKind k)
{
    switch (k) {
    case BinKind::Movimento: return QStringLiteral("Movimento");
    case BinKind::Giroconto: return QStringLiteral("Giro conto");
    case BinKind::Scadenza: return QStringLiteral("Scadenza");
    case BinKind::Anagrafica: return QStringLiteral("Anagrafica");
    }
    return {};
}

MissingLinks::MissingLinks(QList<MissingLink> links)
    : DbError([&] {
          bool conto = false, categoria = false;
          for (const MissingLink& l : links)
              (l.what == MissingLink::What::Conto ? conto : categoria) = true;
          if (conto && categoria)
              return QStringLiteral("Impossibile ripristinare: il conto e la categoria non esistono più. Sceglierne altri.");
          return conto ? QStringLiteral("Impossibile ripristinare: il conto non esiste più. Sceglierne un altro.")
                       : QStringLiteral("Impossibile ripristinare: la categoria non esiste più. Sceglierne un'altra.");
      }()),
      links_(std::move(links))
{
}

int Bin::put(BinKind kind, const char* table, const char* column, qint64 value, const QDateTime& when)
{
    const QString t = QLatin1String(table);
    const QString c = QLatin1String(column);
    // Unless commit() is reached, everything below, entry included, is undone.
    Transaction tx(db_);
    // The shadow is made or widened before copying, so every current column has a place.
    ensureShadow(db_, t);
    const Summary s = summaryOf(db_, kind, t, c, value);
    db_.exec(QStringLiteral("INSERT INTO cestino (tipo, data, descrizione, importo, data_eliminazione) VALUES (?, ?, ?, ?, ?)"),
             {int(kind), s.data, s.descrizione, s.importo, dates::toDbVariant(when)});
    // The new entry's ID tags the rows copied next.
    const qint64 entry = db_.lastInsertId();
    const QString cols = sharedColumns(db_, t);
    // n is the number of rows copied; it is also put()'s result.
    const int n = db_.exec(QStringLiteral("INSERT INTO %1 (ID_cestino, %2) SELECT ?, %2 FROM %3 WHERE %4 = ?")
                               .arg(quoted(shadowOf(t)), cols, quoted(t), quoted(c)),
                           {entry, value});
    if (n == 0)
        return 0;   // nothing there: the entry goes with the transaction
    // The same condition as the copy, inside the same transaction, so exactly the copied rows are
    // deleted.
    db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(t), quoted(c)), {value});
    tx.commit();
    return n;
}

QList<BinEntry> Bin::entries()
{
    QList<BinEntry> out;
    Query q(db_, QStringLiteral("SELECT ID, tipo, data, descrizione, importo, data_eliminazione FROM cestino"
                                " ORDER BY data_eliminazione DESC, ID DESC"));
    q.exec();
    while (q.next()) {
        BinEntry e;
        e.id = q.integer(QStringLiteral("ID"));
        e.tipo = BinKind(q.integer(QStringLiteral("tipo")));
        e.data = q.dateTime(QStringLiteral("data"));
        e.descrizione = q.text(QStringLiteral("descrizione"));
        // A null amount leaves importo at its default, as with Anagrafica entries.
        if (!q.isNull(QStringLiteral("importo")))
            e.importo = q.money(QStringLiteral("importo"));
        e.eliminatoIl = q.dateTime(QStringLiteral("data_eliminazione"));
        out.append(e);
    }
    return out;
}

namespace {

std::optional<BinKind> kindOf(Database& db, qint64 entry)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT tipo FROM cestino WHERE ID = ?"), {entry});
    // An invalid value is taken to mean that no such entry exists.
    if (!v.isValid())
        return std::nullopt;
    return BinKind(v.toInt());
}

BinKind existingKind(Database& db, qint64 entry)
{
    const auto k = kindOf(db, entry);
    if (!k)
        throw DbError(QStringLiteral("L'elemento non è più nel cestino."));
    return *k;
}

} // namespace

QList<MissingLink> Bin::missingLinks(qint64 entry)
{
    QList<MissingLink> out;
    const BinKind kind = existingKind(db_, entry);
    // Anagrafica rows are not checked for accounts or categories.
    if (kind == BinKind::Anagrafica)
        return out;
    // Movimento and Giroconto rows come from contalibro and carry tipo_movimento; Scadenza rows
    // carry tipo_scadenza.
    const bool journal = kind != BinKind::Scadenza;
    const QString shadow = quoted(shadowOf(tableOf(kind)));
    const QString tipo = journal ? QStringLiteral("tipo_movimento") : QStringLiteral("tipo_scadenza");
    {
        // Null and 0 both mean no account; each missing (ID, type) pair is listed once, in ID
        // order.
        Query q(db_, QStringLiteral("SELECT DISTINCT ID_conto, %1 FROM %2 WHERE ID_cestino = ? AND COALESCE(ID_conto, 0) <> 0"
                                    " AND NOT EXISTS (SELECT 1 FROM tab_conti c WHERE c.ID = %2.ID_conto) ORDER BY 1, 2")
                         .arg(tipo, shadow));
        q.bind(entry).exec();
        while (q.next())
            out.append({MissingLink::What::Conto, q.value(0).toLongLong(), q.value(1).toInt()});
    }
    // a transfer's legs carry no category
    Query q(db_, QStringLiteral("SELECT DISTINCT ID_categoria, %1 FROM %2 WHERE ID_cestino = ? AND COALESCE(ID_categoria, 0) <> 0"
                                " AND NOT EXISTS (SELECT 1 FROM tab_cat_movimenti c WHERE c.ID = %2.ID_categoria) ORDER BY 1, 2")
                     .arg(tipo, shadow));
    q.bind(entry).exec();
    while (q.next())
        out.append({MissingLink::What::Categoria, q.value(0).toLongLong(), q.value(1).toInt()});
    return out;
}

void Bin::restore(qint64 entry, const Replacements& replacements)
{
    Transaction tx(db_);
    const BinKind kind = existingKind(db_, entry);
    const QString table = tableOf(kind);
    const QString shadow = quoted(shadowOf(table));

    QList<MissingLink> unresolved;
    for (const MissingLink& l : missingLinks(entry)) {
        const bool conto = l.what == MissingLink::What::Conto;
        // The replacement is looked up by the missing ID; 0 means none was given.
        const qint64 to = (conto ? replacements.conti : replacements.categorie).value(l.id, 0);
        // A replacement counts only if it exists now: for a missing account 5 with {5→9}, the link
        // is resolved only when tab_conti has ID 9.
        const bool there = to != 0 && db_.scalar(conto ? QStringLiteral("SELECT COUNT(*) FROM tab_conti WHERE ID = ?")
                                                       : QStringLiteral("SELECT COUNT(*) FROM tab_cat_movimenti WHERE ID = ?"),
                                                 {to}).toLongLong() > 0;
        if (!there)
            unresolved.append(l);
    }
    // All unresolved links are reported together, before anything has been written.
    if (!unresolved.isEmpty())
        throw MissingLinks(unresolved);

    if (kind != BinKind::Anagrafica) {
        // Each shadow row's date is passed to ClosedPeriod::check together with the sentence for
        // its kind.
        const ClosedPeriod closed(db_);
        const bool journal = kind != BinKind::Scadenza;
        Query q(db_, QStringLiteral("SELECT %1 FROM %2 WHERE ID_cestino = ?")
                         .arg(journal ? QStringLiteral("data_operazione") : QStringLiteral("data_scadenza"), shadow));
        q.bind(entry).exec();
        const QString clause = kind == BinKind::Movimento ? QStringLiteral("impossibile ripristinare il movimento del %1")
                             : kind == BinKind::Giroconto ? QStringLiteral("impossibile ripristinare il giro conto del %1")
                                                          : QStringLiteral("impossibile ripristinare la scadenza del %1");
        while (q.next())
            closed.check(dates::fromDb(q.value(0)), clause);
    }
    // Rows return with their old IDs, so an ID reused since the deletion blocks the restore.
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID IN (SELECT ID FROM %2 WHERE ID_cestino = ?)")
                       .arg(quoted(table), shadow), {entry}).toLongLong() > 0)
        throw DbError(QStringLiteral("Impossibile ripristinare: nell'archivio c'è di nuovo una riga con lo stesso numero."));
    if (kind == BinKind::Anagrafica) {
        // Only a non-empty code is checked; if a live record already holds it, the restore is
        // refused.
        const QString code = db_.scalar(QStringLiteral("SELECT codice FROM %1 WHERE ID_cestino = ?").arg(shadow), {entry})
                                 .toString().trimmed();
        if (!code.isEmpty()
            && db_.scalar(QStringLiteral("SELECT COUNT(*) FROM anagrafiche WHERE codice = ?"), {code}).toLongLong() > 0)
            throw DbError(QStringLiteral("Impossibile ripristinare l'anagrafica: il codice \"%1\" è ora di un'altra anagrafica.")
                              .arg(code));
    }

    const QString cols = sharedColumns(db_, table);
    // ORDER BY ID reinserts the rows in their original order, with their IDs among the shared
    // columns.
    db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE ID_cestino = ? ORDER BY ID")
                 .arg(quoted(table), cols, shadow), {entry});
    const QString rows = QStringLiteral(" WHERE ID IN (SELECT ID FROM %1 WHERE ID_cestino = ?)").arg(shadow);
    if (kind != BinKind::Anagrafica) {
        // Each replacement changes only this entry's rows and only where the old ID matches: {5→9}
        // turns ID_conto 5 into 9.
        for (auto it = replacements.conti.cbegin(); it != replacements.conti.cend(); ++it)
            db_.exec(QStringLiteral("UPDATE %1 SET ID_conto = ?").arg(quoted(table)) + rows + QStringLiteral(" AND ID_conto = ?"),
                     {it.value(), entry, it.key()});
        for (auto it = replacements.categorie.cbegin(); it != replacements.categorie.cend(); ++it)
            db_.exec(QStringLiteral("UPDATE %1 SET ID_categoria = ?").arg(quoted(table)) + rows
                         + QStringLiteral(" AND ID_categoria = ?"),
                     {it.value(), entry, it.key()});
    }
    // Checked after replacement: a transfer of more than one leg must still use at least two
    // accounts, and the throw undoes the insert.
    if (kind == BinKind::Giroconto
        && db_.scalar(QStringLiteral("SELECT COUNT(*) > 1 AND COUNT(DISTINCT ID_conto) < 2 FROM contalibro") + rows, {entry})
                   .toLongLong() != 0)
        throw DbError(QStringLiteral("Il conto deposito deve essere diverso dal conto di prelievo!"));
    // The shadow rows and the entry go last, in the same transaction as the copy back.
    db_.exec(QStringLiteral("DELETE FROM %1 WHERE ID_cestino = ?").arg(shadow), {entry});
    db_.exec(QStringLiteral("DELETE FROM cestino WHERE ID = ?"), {entry});
    tx.commit();
}

void Bin::removeForGood(qint64 entry)
{
    // An entry that is already gone leaves nothing to do.
    const auto kind = kindOf(db_, entry);
    if (!kind)
        return;
    const QString shadow = quoted(shadowOf(tableOf(*kind)));
    QList<qint64> movements;
    Transaction tx(db_);
    // The movement IDs are read before their shadow rows go, because the attachment folders are
    // named after them.
    if (*kind == BinKind::Movimento || *kind == BinKind::Giroconto) {
        Query q(db_, QStringLiteral("SELECT ID FROM %1 WHERE ID_cestino = ?").arg(shadow));
        q.bind(entry).exec();
        while (q.next())
            movements.append(q.value(0).toLongLong());
    }
    // put() creates a shadow table only on first use, so its presence is checked before deleting
    // from it.
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                   {shadowOf(tableOf(*kind))}).toLongLong() > 0)
        db_.exec(QStringLiteral("DELETE FROM %1 WHERE ID_cestino = ?").arg(shadow), {entry});
    db_.exec(QStringLiteral("DELETE FROM cestino WHERE ID = ?"), {entry});
    tx.commit();
    // the files go once the rows are gone for good; the folder of a movement
    // is <attachments root>/<its ID>, as journal::Attachments lays it out
    if (attachmentsRoot_.isEmpty())
        return;
    // Folders are removed after the commit, so a transaction that fails never loses files; IDs of
    // 0 or less are skipped.
    for (qint64 id : movements) {
        QDir folder(attachmentsRoot_ + QLatin1Char('/') + QString::number(id));
        if (id > 0 && folder.exists())
            folder.removeRecursively();
    }
}

int Bin::purge(const QDateTime& now, int days)
{
    // A count below 1 day or an invalid time removes nothing.
    if (days < 1 || !now.isValid())
        return 0;
    // an archive of a later or unknown version, left as it was, may have no bin
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'cestino'"))
            .toLongLong() == 0)
        return 0;
    QList<qint64> old;
    {
        Query q(db_, QStringLiteral("SELECT ID FROM cestino WHERE data_eliminazione < ? ORDER BY ID"));
        // The cutoff is now minus `days`; only entries deleted strictly before it are selected.
        q.bind(dates::toDb(now.addDays(-days))).exec();
        while (q.next())
            old.append(q.value(0).toLongLong());
    }
    // Each entry goes in its own transaction through removeForGood(); the result is the number of
    // entries found.
    for (qint64 id : old)
        removeForGood(id);
    return int(old.size());
}

} // namespace clb::store
