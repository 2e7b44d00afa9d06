#pragma once
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace clb::store {

// A figure beyond what Money can hold. Arithmetic throws it instead of
// wrapping around; the general error handler shows its text to the user.
class AmountTooLarge : public std::range_error {
public:
    AmountTooLarge() : std::range_error("Importo troppo grande") {}
};

// Fixed-point currency: a signed count of ten-thousandths. Every sum, balance
// and total is held in this type so that repeated additions stay exact; a
// result out of range throws AmountTooLarge.
class Money {
public:
    // The largest amount a field accepts: a million of them still add up.
    static constexpr std::int64_t kMaxEnteredUnits = INT64_MAX / 1000000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { Money m; m.v_ = tenThousandths; return m; }
    // Rounds to four decimals, halves away from zero, on the decimal value as
    // written (the shortest text that reads back as d).
    static Money fromDouble(double d);
    // Rounds to two decimals in one step the same way: 1.00499 gives 1.00,
    // 1.005 gives 1.01 (never through four decimals first).
    static Money fromDoubleRounded2(double d);
    static Money fromVariant(const QVariant& v);   // null gives 0; a Money as it is
    static Money fromVariantRounded2(const QVariant& v);
    static Money fromCents(std::int64_t cents);
    // (a − b) × num ÷ den rounded to two decimals in one step, halves away
    // from zero, on a and b as written: 2.675 − 0.10 gives 2.58, which the
    // difference of the two doubles (2.57499…) would send down. The division
    // comes last, so a share of the whole (num == den) is the whole amount
    // rounded. den must be positive.
    static Money shareRounded2(double a, double b, std::int64_t num = 1, std::int64_t den = 1);

    // Parses an amount typed the Italian way ("1.234,50", "-12,3", "€ 5",
    // "1234.5" is read as 12345 only when it cannot be a decimal point: see .cpp),
    // rounded to `decimals` places (at most 4) in one step. Refuses amounts
    // beyond kMaxEnteredUnits. "€" and the given currency symbol are ignored.
    static std::optional<Money> parse(const QString& text, int decimals = 4, const QString& symbol = QString());

    std::int64_t units() const { return v_; }
    double toDouble() const { return double(v_) / 10000.0; }
    // Two-decimal rounding, halves away from zero.
    Money rounded2() const;
    bool isZero() const { return v_ == 0; }

    // "1.234,50" (Italian grouping and decimal comma, two decimals).
    QString toPlain(int decimals = 2) const;
    // "€ 1.234,50" / "-€ 1.234,50" with the given symbol (the data services'
    // currencySymbol(), which comes from the settings).
    QString toCurrency(const QString& symbol) const;

    Money operator+(Money o) const { Money r; if (__builtin_add_overflow(v_, o.v_, &r.v_)) tooLarge(); return r; }
    Money operator-(Money o) const { Money r; if (__builtin_sub_overflow(v_, o.v_, &r.v_)) tooLarge(); return r; }
    Money operator-() const { return Money() - *this; }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    auto operator<=>(const Money&) const = default;

    [[noreturn]] static void tooLarge();

private:
    std::int64_t v_ = 0;
};

// Round a double to two decimals in one step, halves away from zero on the
// decimal value as written: 1.005 gives 1.01 (which a plain binary rounding
// would send down), 1.00499 gives 1.00, 2.675 gives 2.68.
double round2(double d);

// The currency symbol when the settings name none.
inline QString defaultCurrencySymbol() { return QStringLiteral("€"); }

} // namespace clb::store