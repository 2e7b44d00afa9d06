#include "core/reports/Format.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "core/store/Dates.h"
#include "core/store/Money.h"

namespace clb::reports {

namespace {

const QLocale& italian()
{
    static const QLocale l(QLocale::Italian, QLocale::Italy);
    return l;
}

bool isMoney(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<store::Money>();
}

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        // Money counts as a number too, so code that needs the exact amount tests isMoney first,
        // as toMoney and isZeroValue do.
        return isMoney(v);
    }
}

// Numbers arrive as numbers, Money, or text from a query.
std::optional<store::Money> toMoney(const QVariant& v)
{
    if (isMoney(v)) return v.value<store::Money>();
    if (isNumber(v)) return store::Money::fromDouble(v.toDouble());
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok) return store::Money::fromDouble(d);
    }
    return std::nullopt;
}

std::optional<double> toDouble(const QVariant& v)
{
    if (isMoney(v)) return v.value<store::Money>().toDouble();
    if (isNumber(v)) return v.toDouble();
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok) return d;
    }
    return std::nullopt;
}

QDateTime toDateTime(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().startOfDay();
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        // Tried in order: the database form, ISO 8601, then store::dates::parseItalian taken at
        // the start of the day. A string matching none gives an invalid QDateTime.
        QDateTime dt = store::dates::fromDb(s);
        if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = store::dates::parseItalian(s);
            if (d.isValid()) dt = d.startOfDay();
        }
        return dt;
    }
    default:
        return {};
    }
}

QString plainNumber(double d)
{
    // Whole values below 1e15 print as integers, so 3.0 gives "3". Others print in Italian form
    // with up to 15 significant digits and no grouping, so 1234.5 gives "1234,5".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    QLocale l = italian();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(d, 'g', 15);
}

QString qtDateFormat(QString f)
{
    // A capital M marks a format already in Qt's letters, which is left as it is. Otherwise mm
    // becomes MM before nn becomes mm, because the reverse order would turn the minutes into
    // months: "dd/mm/yyyy hh:nn" gives "dd/MM/yyyy hh:mm".
    if (!f.contains(QLatin1Char('M'))) {
        f.replace(QLatin1String("mm"), QLatin1String("MM"));
        f.replace(QLatin1String("nn"), QLatin1String("mm"));
    }
    return f;
}

} // namespace

QString formatValue(const QVariant& value, const QString& format, const QString& currencySymbol)
{
    if (!value.isValid() || value.isNull()) return {};
    if (format.startsWith(QLatin1Char('%'))) {
        // The width digits are matched but ignored, and the decimals default to 2: "%2.2m" and
        // "%m" both mean currency with 2 decimals.
        static const QRegularExpression re(QStringLiteral("^%(\\d*)(?:\\.(\\d+))?([mnfgd])$"));
        const auto m = re.match(format);
        if (m.hasMatch()) {
            const int decimals = m.captured(2).isEmpty() ? 2 : m.captured(2).toInt();
            const QChar kind = m.captured(3).at(0);
            if (kind == QLatin1Char('m') || kind == QLatin1Char('n')) {
                const auto money = toMoney(value);
                if (!money) return value.toString();
                if (kind == QLatin1Char('n')) return money->toPlain(decimals);
                const QString sym = currencySymbol.isEmpty() ? store::defaultCurrencySymbol() : currencySymbol;
                if (decimals == 2) return money->toCurrency(sym);
                // For other decimals the text is built from the absolute amount, so the minus goes
                // before the symbol: a negative amount with "%.3m" reads "-", the symbol, a space
                // and the three-decimal plain body.
                const QString body = store::Money::fromUnits(std::llabs(money->units())).toPlain(decimals);
                return (money->units() < 0 ? QStringLiteral("-") : QString()) + sym + QLatin1Char(' ') + body;
            }
            const auto d = toDouble(value);
            if (!d) return value.toString();
            if (kind == QLatin1Char('f')) {
                QLocale l = italian();
                l.setNumberOptions(QLocale::OmitGroupSeparator);
                return l.toString(*d, 'f', decimals);
            }
            // std::llround rounds halves away from zero, so 2.5 prints "3" and -2.5 prints "-3".
            if (kind == QLatin1Char('d')) return QString::number(std::llround(*d));
            return plainNumber(*d);
        }
        return value.toString();
    }
    if (!format.isEmpty()) {
        // Any other non-empty format is a date format; a value that cannot be read as a date
        // prints as its plain text.
        const QDateTime dt = toDateTime(value);
        if (dt.isValid()) return italian().toString(dt, qtDateFormat(format));
        return value.toString();
    }
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return store::dates::toItalian(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // The time is shown only when it is not midnight.
        return store::dates::toItalian(dt, dt.time() != QTime(0, 0));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    default:
        break;
    }
    if (isMoney(value)) return value.value<store::Money>().toPlain();
    if (isNumber(value)) return plainNumber(value.toDouble());
    return value.toString();
}

bool isZeroValue(const QVariant& value)
{
    // Null is never zero, so a missing value is not hidden as a zero; the text "0.0" counts as
    // zero, "0,0" does not.
    if (!value.isValid() || value.isNull()) return false;
    if (isMoney(value)) return value.value<store::Money>().isZero();
    if (isNumber(value)) return value.toDouble() == 0.0;
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok && d == 0.0;
    }
    return false;
}

bool isTrueValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return false;
    if (value.metaType().id() == QMetaType::Bool) return value.toBool();
    if (isMoney(value)) return !value.value<store::Money>().isZero();
    if (isNumber(value)) return value.toDouble() != 0.0;
    // Lower-casing lets "S", "SI" and "TRUE" match too; any other text, including "0" and "no", is
    // false.
    const QString s = value.toString().trimmed().toLower();
    return s == QLatin1String("1") || s == QLatin1String("-1") || s == QLatin1String("true") ||
           s == QLatin1String("s") || s == QLatin1String("sì") || s == QLatin1String("si");
}

} // namespace clb::reports
