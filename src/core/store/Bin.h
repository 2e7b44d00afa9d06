#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include "core/store/Database.h"
#include "core/store/Money.h"

namespace clb::store {

// The bin ("Cestino"): a deleted movement, transfer (both legs), due date or
// contact is moved, in the transaction that deletes it, into a shadow table
// beside its own (cestino_contalibro, cestino_scadenzario,
// cestino_anagrafiche), under one entry of `cestino` that says what and when.
// Nothing that reads the live tables needs to know; restoring puts the rows
// back with their own IDs (never reused: the tables count up), so links,
// attachments folders and running totals (kept by triggers on insert and
// delete) come back as they were.
enum class BinKind { Movimento = 0, Giroconto = 1, Scadenza = 2, Anagrafica = 3 };
QString binKindText(BinKind k);   // "Movimento", "Giro conto", "Scadenza", "Anagrafica"

struct BinEntry {
    qint64 id = 0;
    BinKind tipo = BinKind::Movimento;
    QDateTime data;               // the row's own day (movements, transfers, due dates)
    QString descrizione;
    std::optional<Money> importo;
    QDateTime eliminatoIl;
};

// What a row's restoring lacks: an account or a category deleted since.
struct MissingLink {
    enum class What { Conto, Categoria };
    What what = What::Conto;
    qint64 id = 0;                // the key the rows hold
    int tipo = 0;                 // the movement's or due date's kind (0 receipt, 1 payment): the categories offered
};

// A restore that needs another account or category first; nothing was written.
class MissingLinks : public DbError {
public:
    explicit MissingLinks(QList<MissingLink> links);
    const QList<MissingLink>& links() const { return links_; }

private:
    QList<MissingLink> links_;
};

// In place of a missing key, the one the user chose: old ID -> new ID.
struct Replacements {
    QHash<qint64, qint64> conti;
    QHash<qint64, qint64> categorie;
};

class Bin {
public:
    // `attachmentsRoot`: the archive's attachments folder (empty: none),
    // where a movement's files stay until it is removed for good.
    explicit Bin(Database& db, QString attachmentsRoot = {}) : db_(db), attachmentsRoot_(std::move(attachmentsRoot)) {}

    // Moves the rows of `table` (contalibro, scadenzario or anagrafiche)
    // whose `column` holds `value` into the bin as one entry; the number of
    // rows moved (0: none there, and no entry is made). Joins the caller's
    // transaction.
    int put(BinKind kind, const char* table, const char* column, qint64 value, const QDateTime& when);

    // Newest first.
    QList<BinEntry> entries();
    // The accounts and categories an entry's rows point at that are gone.
    QList<MissingLink> missingLinks(qint64 entry);
    // Puts the entry's rows back, with the replacements for missing keys.
    // Throws MissingLinks while a missing key has none, ClosedPeriodError for a
    // day of a closed period, DbError when a row of that ID or a contact of
    // that code is there again; nothing is written then.
    void restore(qint64 entry, const Replacements& replacements = {});
    // Removes the entry and its rows for good, and a movement's attachments.
    void removeForGood(qint64 entry);
    // Removes for good every entry deleted more than `days` days before
    // `now` (days < 1: none); the number removed.
    int purge(const QDateTime& now, int days);

private:
    Database& db_;
    QString attachmentsRoot_;
};

} // namespace clb::store
