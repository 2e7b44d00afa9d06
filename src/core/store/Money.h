#pragma once
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace clb::store {

// Fixed-point currency: a signed count of ten-thousandths. Every sum, balance
// and total is held in this type so that repeated additions stay exact.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { Money m; m.v_ = tenThousandths; return m; }
    // Rounds to four decimals, halves away from zero.
    static Money fromDouble(double d);
    static Money fromVariant(const QVariant& v);   // null gives 0
    static Money fromCents(std::int64_t cents) { return fromUnits(cents * 100); }

    // Parses an amount typed the Italian way ("1.234,50", "-12,3", "€ 5",
    // "1234.5" is read as 12345 only when it cannot be a decimal point: see .cpp).
    static std::optional<Money> parse(const QString& text);

    std::int64_t units() const { return v_; }
    double toDouble() const { return double(v_) / 10000.0; }
    // Two-decimal rounding, halves away from zero.
    Money rounded2() const;
    bool isZero() const { return v_ == 0; }

    // "1.234,50" (Italian grouping and decimal comma, two decimals).
    QString toPlain(int decimals = 2) const;
    // "€ 1.234,50" / "-€ 1.234,50" with the given symbol (empty: "€").
    QString toCurrency(const QString& symbol = QString()) const;

    Money operator+(Money o) const { return fromUnits(v_ + o.v_); }
    Money operator-(Money o) const { return fromUnits(v_ - o.v_); }
    Money operator-() const { return fromUnits(-v_); }
    Money& operator+=(Money o) { v_ += o.v_; return *this; }
    Money& operator-=(Money o) { v_ -= o.v_; return *this; }
    auto operator<=>(const Money&) const = default;

private:
    std::int64_t v_ = 0;
};

// Round a double to two decimals, halves away from zero, exact on two-decimal
// inputs such as 1.005 (which a plain binary rounding would send down).
double round2(double d);

// The process-wide currency symbol used by toCurrency() when none is given.
void setCurrencySymbol(const QString& symbol);
QString currencySymbol();

} // namespace clb::store