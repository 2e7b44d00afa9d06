#pragma once
#include <QStringView>
#include <optional>
#include "core/store/Money.h"

namespace clb::store {

// Exact decimal text with a point ("1234.50", "-3.1", up to eight decimals)
// to Money, rounded to four decimals halves away from zero past that;
// nullopt for anything else (comma, exponent, blanks inside, beyond
// Money::kMaxEnteredUnits). The form machine-written files use.
std::optional<Money> parseDecimal(QStringView text);

} // namespace clb::store
