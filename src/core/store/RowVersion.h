#pragma once
#include <QString>
#include "core/store/Database.h"

namespace clb::store {

// The rows two programs may edit at once carry a version, raised by every
// UPDATE in the same statement that checks it ("... versione = versione + 1
// WHERE ID = ? AND versione = ?"): a row changed or deleted by another
// program since it was read is never written over.

// How the sentences name a row: "Il movimento", "La scadenza" (feminine).
struct RowNoun {
    const char* subject;
    bool feminine = false;
};

// A row another program changed or deleted since it was read here; nothing
// of the update was written.
class RowConflict : public DbError {
public:
    enum class Kind { Changed, Deleted };
    RowConflict(Kind kind, const RowNoun& noun);
    Kind kind() const { return kind_; }
    // The same row told as deleted (it went between the update and the reading).
    RowConflict deleted() const { return RowConflict(Kind::Deleted, noun_); }

private:
    Kind kind_;
    RowNoun noun_;
};

// After a versioned UPDATE of the row `id` of `table` (a name of ours, never
// the user's) that changed `affected` rows: nothing for one; otherwise throws
// RowConflict saying whether the row is still there.
void checkVersioned(Database& db, const char* table, qint64 id, int affected, const RowNoun& noun);

} // namespace clb::store
