#pragma once
#include <QString>

namespace clb::store {
class Database;

// The schema version this program writes and expects.
inline constexpr const char* kLastDbVersion = "1.1.2";

// Whole cents of the movements by account, month and type, kept by triggers;
// an archive opened without writing may not have it.
inline constexpr const char* kRunningTotalsTable = "contalibro_totali";

// True when the open archive has the running totals with all their triggers
// and every total is still exact; otherwise sums are made from the movements.
bool hasRunningTotals(Database& db);

// Drops the running totals and builds them again from the movements (when
// they no longer agree with them).
void rebuildRunningTotals(Database& db);

// cents() rounds an amount as Money does only below 1e11; larger amounts are
// listed in a partial index that is normally empty. True when the archive
// holds such an amount, or when the index is missing and nobody can tell.
bool mayHoldLargeAmounts(Database& db);

// Dots removed, read as a whole number ("1.0.7" gives 107); false when it is not one.
bool versionNumber(const QString& version, long long* out);

// True when the open archive is older than kLastDbVersion; a version row that
// is missing or not a number throws DbError naming the archive.
bool needsUpgrade(Database& db, const QString& archiveName);

// Brings the open archive up to kLastDbVersion, one transaction per step, and
// adds the indexes and running totals such an archive has when some are missing.
// A version row that is missing or not a number throws DbError naming the archive.
void upgradeArchive(Database& db, const QString& archiveName);

} // namespace clb::store