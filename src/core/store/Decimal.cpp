/*
 * Reads strict machine-written decimal text into Money's ten-thousandths. It takes an optional
 * sign, up to 13 ASCII whole digits and an optional point with one to eight decimals. Past four
 * decimals, only the fifth decides rounding. Any other character, or a value beyond the entry
 * limit, gives nullopt.
 */
#include "core/store/Decimal.h"

namespace clb::store {

std::optional<Money> parseDecimal(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // Whole part: at most 13 digits, so four decimals still fit in 64 bits
    // with room for sums.
    std::int64_t whole = 0;
    int wholeDigits = 0;
    // The code-point test keeps out the digits of other scripts, which isDigit alone accepts.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        if (++wholeDigits > 13)
            return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - '0');
        ++i;
    }
    std::int64_t frac = 0;   // ten-thousandths
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            const int d = t[i].unicode() - '0';
            if (fracDigits < 4)
                frac = frac * 10 + d;
            else if (fracDigits == 4)
                roundUp = d >= 5;   // halves away from zero
            if (++fracDigits > 8)
                return std::nullopt;
            ++i;
        }
        // A point with no digits after it, as in "5.", is refused.
        if (fracDigits == 0)
            return std::nullopt;
    }
    // This refuses trailing characters and a bare sign or point. ".5" is accepted: no whole
    // digits, but one decimal.
    if (i != t.size() || (wholeDigits == 0 && fracDigits == 0))
        return std::nullopt;
    // Scales short fractions up to four places: "3.1" has frac 1, which becomes 1000, so 31000
    // units.
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    std::int64_t units = whole * 10000 + frac + (roundUp ? 1 : 0);
    // The limit is checked on the magnitude before the sign is applied, so it bounds negative
    // values alike.
    if (units > Money::kMaxEnteredUnits)
        return std::nullopt;
    return Money::fromUnits(negative ? -units : units);
}

} // namespace clb::store
