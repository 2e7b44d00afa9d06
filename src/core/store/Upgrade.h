#pragma once
#include <QString>

namespace clb::store {
class Database;

// The schema version this program writes and expects.
inline constexpr const char* kLastDbVersion = "1.0.7";

// Dots removed, read as a whole number ("1.0.7" gives 107); false when it is not one.
bool versionNumber(const QString& version, long long* out);

// True when the open archive is older than kLastDbVersion; a version row that
// is missing or not a number throws DbError naming the archive.
bool needsUpgrade(Database& db, const QString& archiveName);

// Brings the open archive up to kLastDbVersion, one transaction per step, and
// adds the indexes such an archive has when some are missing.
// A version row that is missing or not a number throws DbError naming the archive.
void upgradeArchive(Database& db, const QString& archiveName);

} // namespace clb::store