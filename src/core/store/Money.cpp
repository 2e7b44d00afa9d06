#include "core/store/Money.h"
#include <cmath>

namespace clb::store {

namespace {
QString g_symbol = QStringLiteral("€");

std::int64_t roundHalfAway(std::int64_t value, std::int64_t step)
{
    const std::int64_t q = value / step;
    const std::int64_t r = value % step;
    if (2 * std::llabs(r) >= step)
        return (q + (value < 0 ? -1 : 1)) * step;
    return q * step;
}
} // namespace

Money Money::fromDouble(double d)
{
    if (!std::isfinite(d))
        return Money();
    return fromUnits(std::llround(d * 10000.0));
}

Money Money::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Money();
    return fromDouble(v.toDouble());
}

Money Money::rounded2() const
{
    return fromUnits(roundHalfAway(v_, 100));
}

double round2(double d)
{
    return Money::fromDouble(d).rounded2().toDouble();
}

std::optional<Money> Money::parse(const QString& input)
{
    QString t = input;
    t.remove(QChar(0x20AC)); // €
    t.remove(g_symbol);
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
    // Digits beyond the fourth decimal round half away from zero.
    std::int64_t frac = 0;
    for (int i = 0; i < 4; ++i)
        frac = frac * 10 + (i < fracPart.size() ? fracPart.at(i).digitValue() : 0);
    if (fracPart.size() > 4 && fracPart.at(4).digitValue() >= 5)
        frac += 1;
    units += frac;
    return fromUnits(neg ? -units : units);
}

QString Money::toPlain(int decimals) const
{
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i) step *= 10;
    std::int64_t r = roundHalfAway(v_, step) / step;
    const bool neg = r < 0;
    std::uint64_t a = neg ? std::uint64_t(-r) : std::uint64_t(r);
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
    const QString sym = symbol.isEmpty() ? g_symbol : symbol;
    QString plain = Money::fromUnits(v_ < 0 ? -v_ : v_).toPlain(2);
    const bool neg = rounded2().units() < 0;
    return (neg ? QStringLiteral("-") : QString()) + sym + QLatin1Char(' ') + plain;
}

void setCurrencySymbol(const QString& symbol)
{
    g_symbol = symbol.isEmpty() ? QStringLiteral("€") : symbol;
}

QString currencySymbol() { return g_symbol; }

} // namespace clb::store