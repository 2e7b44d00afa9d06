#include "core/store/Money.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace clb::store {

namespace {

std::int64_t roundHalfAway(std::int64_t value, std::int64_t step)
{
    const std::int64_t q = value / step;
    const std::int64_t r = value % step;
    std::int64_t out = q * step;
    if (2 * std::llabs(r) >= step && __builtin_add_overflow(out, value < 0 ? -step : step, &out))
        Money::tooLarge();
    return out;
}

// d rounded to `decimals` places, halves away from zero, and scaled by
// 10^decimals. The rounding works on the shortest decimal text that reads back
// as d, the value as it was written: 1.005 is stored as 1.00499999999999989…
// but was written, and is rounded, as 1.005. Non-finite values give 0.
std::int64_t scaledDecimal(double d, int decimals)
{
    if (!std::isfinite(d))
        return 0;
    // Most amounts were written with no more decimals than asked for: then the
    // nearest double to the scaled whole number divided back is d itself, and
    // below 1e13 that whole number is the shortest text's value (two decimals
    // of at most 15 digits that read back as one double are the same number).
    static constexpr double kPow10[] = {1, 10, 100, 1000, 10000};
    if (decimals >= 0 && decimals <= 4) {
        const double p = kPow10[decimals];
        const double c = std::nearbyint(d * p);
        if (std::fabs(c) < 1e13 && c / p == d)
            return std::int64_t(c);
        // Further from a half than the two can differ (2.3e-16 relative), the
        // double and the text it was written as round alike; the text is only
        // needed near a half.
        const double x = std::fabs(d) * p;
        if (x < 4503599627370496.0) {   // 2^52: x - floor(x) is exact below it
            const double whole = std::floor(x);
            const double frac = x - whole;
            if (std::fabs(frac - 0.5) > x * 1e-15 + 1e-300) {
                const std::int64_t k = std::int64_t(whole) + (frac > 0.5 ? 1 : 0);
                return d < 0 ? -k : k;
            }
        }
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const char* p = buf;
    const char* const end = res.ptr;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Mantissa digits without the point, then the exponent: value = digits × 10^(exp - count + 1).
    char digits[32];
    int count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
    const int shift = exp - count + 1 + decimals;
    __int128 scaled = 0;
    if (shift >= 0) {
        if (count + shift > 20)
            Money::tooLarge();
        for (int i = 0; i < count; ++i)
            scaled = scaled * 10 + (digits[i] - '0');
        for (int i = 0; i < shift; ++i)
            scaled *= 10;
    } else {
        const int keep = count + shift;   // digits before the first one dropped
        if (keep >= 0) {
            for (int i = 0; i < keep; ++i)
                scaled = scaled * 10 + (digits[i] - '0');
            if (digits[keep] >= '5')
                ++scaled;
        }
    }
    if (scaled > INT64_MAX)
        Money::tooLarge();
    return negative ? -std::int64_t(scaled) : std::int64_t(scaled);
}
} // namespace

void Money::tooLarge()
{
    throw AmountTooLarge();
}

Money Money::fromDouble(double d)
{
    return fromUnits(scaledDecimal(d, 4));
}

Money Money::fromDoubleRounded2(double d)
{
    return fromCents(scaledDecimal(d, 2));
}

namespace {

// d as written (its shortest decimal text) in units of 1e-20: every digit of
// an amount from 0.001 up is kept. Beyond what Money can hold it throws.
__int128 exactDecimal(double d)
{
    if (!std::isfinite(d) || d == 0)
        return 0;
    if (std::fabs(d) >= 1e15)
        Money::tooLarge();
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    __int128 digits = 0;
    int count = 0;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') {
            digits = digits * 10 + (*p - '0');
            ++count;
        }
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exp);
    int shift = exp - count + 1 + 20;   // value = digits × 10^(shift − 20)
    if (shift >= 0) {
        while (shift-- > 0)
            digits *= 10;
    } else {
        // Digits below 1e-20 only matter to amounts far under a cent.
        __int128 cut = 1;
        while (shift++ < 0 && cut < (__int128(1) << 100))
            cut *= 10;
        const __int128 rest = digits % cut;
        digits = digits / cut + (2 * rest >= cut ? 1 : 0);
    }
    return negative ? -digits : digits;
}

} // namespace

Money Money::shareRounded2(double a, double b, std::int64_t num, std::int64_t den)
{
    if (den <= 0)
        throw std::invalid_argument("share of a non-positive whole");
    // Below 1e15 the difference is under 2e35 in units of 1e-20; times a
    // numerator up to 800 it stays inside 128 bits.
    __int128 diff = 0;
    const double ua = std::nearbyint(a * 10000), ub = std::nearbyint(b * 10000);
    if (std::fabs(ua) < 1e13 && std::fabs(ub) < 1e13 && ua / 10000 == a && ub / 10000 == b)
        diff = __int128(std::int64_t(ua) - std::int64_t(ub)) * 10000000000000000LL;   // as scaledDecimal's fast path
    else
        diff = exactDecimal(a) - exactDecimal(b);
    __int128 x = 0;
    if (__builtin_mul_overflow(diff, __int128(num), &x))
        tooLarge();
    __int128 step = den;
    for (int i = 0; i < 18; ++i)   // from 1e-20 to cents
        if (__builtin_mul_overflow(step, __int128(10), &step))
            tooLarge();
    const __int128 q = x / step, r = x % step;
    const __int128 rr = r < 0 ? -r : r;
    const __int128 cents = q + (2 * rr >= step ? (x < 0 ? -1 : 1) : 0);
    if (cents > INT64_MAX / 100 || cents < INT64_MIN / 100)
        tooLarge();
    return fromCents(std::int64_t(cents));
}

Money Money::fromCents(std::int64_t cents)
{
    Money m;
    if (__builtin_mul_overflow(cents, std::int64_t(100), &m.v_))
        tooLarge();
    return m;
}

Money Money::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Money();
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    return fromDouble(v.toDouble());
}

Money Money::fromVariantRounded2(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Money();
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().rounded2();
    return fromDoubleRounded2(v.toDouble());
}

Money Money::rounded2() const
{
    return fromUnits(roundHalfAway(v_, 100));
}

double round2(double d)
{
    if (!std::isfinite(d))
        return d;
    // Beyond 2^53 a double has no fractional part left to round.
    if (std::fabs(d) >= 9007199254740992.0)
        return d;
    const std::int64_t cents = scaledDecimal(d, 2);
    // cents/100 in decimal, read back: the double nearest to the rounded value,
    // which is what dividing gives while the cents are exact as a double.
    if (std::llabs(cents) < (std::int64_t(1) << 53))
        return double(cents) / 100.0;
    char buf[40];
    char* e = std::to_chars(buf, buf + sizeof buf, cents).ptr;
    std::memcpy(e, "e-2", 3);
    double out = 0;
    std::from_chars(buf, e + 3, out);
    return out;
}

std::optional<Money> Money::parse(const QString& input, int decimals, const QString& symbol)
{
    decimals = std::clamp(decimals, 0, 4);
    QString t = input;
    t.remove(QChar(0x20AC)); // €
    if (!symbol.isEmpty())
        t.remove(symbol);
    t = t.simplified();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    if (t.isEmpty())
        return std::nullopt;
    bool neg = false;
    if (t.startsWith(QLatin1Char('-'))) { neg = true; t.remove(0, 1); }
    else if (t.startsWith(QLatin1Char('+'))) { t.remove(0, 1); }
    if (t.isEmpty())
        return std::nullopt;
    // Italian form: '.' groups thousands, ',' is the decimal mark. A text with
    // only dots and exactly one dot followed by 1, 2 or more than 3 digits is
    // taken as a decimal point (typed on the numeric keypad).
    QString intPart, fracPart;
    const int comma = t.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        intPart = t.left(comma);
        fracPart = t.mid(comma + 1);
        intPart.remove(QLatin1Char('.'));
    } else {
        const int dots = t.count(QLatin1Char('.'));
        const int dot = t.lastIndexOf(QLatin1Char('.'));
        if (dots == 1 && (t.size() - dot - 1) != 3) {
            intPart = t.left(dot);
            fracPart = t.mid(dot + 1);
        } else {
            intPart = t;
            intPart.remove(QLatin1Char('.'));
        }
    }
    if (intPart.isEmpty() && fracPart.isEmpty())
        return std::nullopt;
    for (QChar c : intPart)
        if (!c.isDigit()) return std::nullopt;
    for (QChar c : fracPart)
        if (!c.isDigit()) return std::nullopt;
    if (intPart.size() > 14)
        return std::nullopt;
    std::int64_t units = intPart.isEmpty() ? 0 : intPart.toLongLong() * 10000;
    // Digits beyond the last kept decimal round half away from zero, in one step.
    std::int64_t frac = 0;
    for (int i = 0; i < decimals; ++i)
        frac = frac * 10 + (i < fracPart.size() ? fracPart.at(i).digitValue() : 0);
    if (fracPart.size() > decimals && fracPart.at(decimals).digitValue() >= 5)
        frac += 1;
    for (int i = decimals; i < 4; ++i)
        frac *= 10;
    units += frac;
    if (units > kMaxEnteredUnits)
        return std::nullopt;
    return fromUnits(neg ? -units : units);
}

QString Money::toPlain(int decimals) const
{
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i) step *= 10;
    std::int64_t r = roundHalfAway(v_, step) / step;
    const bool neg = r < 0;
    std::uint64_t a = neg ? 0 - std::uint64_t(r) : std::uint64_t(r);
    std::uint64_t div = 1;
    for (int i = 0; i < decimals; ++i) div *= 10;
    const std::uint64_t ip = a / div, fp = a % div;
    QString digits = QString::number(ip);
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += digits.at(i);
    }
    QString s = grouped;
    if (decimals > 0)
        s += QLatin1Char(',') + QString::number(fp).rightJustified(decimals, QLatin1Char('0'));
    if (neg && (ip != 0 || fp != 0))
        s.prepend(QLatin1Char('-'));
    return s;
}

QString Money::toCurrency(const QString& symbol) const
{
    const QString& sym = symbol;
    QString plain = toPlain(2);
    const bool neg = plain.startsWith(QLatin1Char('-'));
    if (neg)
        plain.remove(0, 1);
    return (neg ? QStringLiteral("-") : QString()) + sym + QLatin1Char(' ') + plain;
}


} // namespace clb::store