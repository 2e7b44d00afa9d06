#pragma once
#include <QString>

namespace clb::store {

// The order of COLLATE ITALIAN, for names sorted in memory: case and accents
// ignored. Negative, zero or positive as a sorts before, with or after b.
int compareItalian(const QString& a, const QString& b);

} // namespace clb::store
