#pragma once
#include <QString>

namespace clb::store::update {

// A version with its dots removed: "1.5.1.0" gives "1510".
QString versionDigits(const QString& version);

// Whether the endpoint's reply names a newer version than ours. Both are read
// as the whole number their digits form once the dots are gone, so "1.5.2.0"
// (1520) is newer than "1.5.1.0" (1510) and "1.6" (16) is not. A reply that
// is empty or not a whole number is never newer.
bool isNewer(const QString& reply, const QString& ownVersion);

// The two requests of the check, on the base address of the setting update_url.
QString latestVersionUrl(const QString& base, const QString& ownVersion);
QString downloadUrl(const QString& base, const QString& ownVersion);

} // namespace clb::store::update