/*
 * Converts dates between the archive's fixed text form, Qt date types and the Italian screen
 * forms. It also parses what a user types into a date field and computes month bounds. Reading
 * back accepts more than toDb writes: it takes the fixed form, then ISO, then a bare day.
 * dateFromDb reads a well-formed day straight off the text and falls back to fromDb for everything
 * else.
 */
#include "core/store/Dates.h"
#include <QRegularExpression>
#include <QStringList>

namespace clb::store::dates {

static const QString kDbFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString toDb(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(kDbFormat) : QString();
}

QString toDb(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00") : QString();
}

QVariant toDbVariant(const QDateTime& dt)
{
    // An invalid value becomes a null QVariant that still carries the string type, so a bound
    // parameter is stored as NULL.
    return dt.isValid() ? QVariant(toDb(dt)) : QVariant(QMetaType(QMetaType::QString));
}

QVariant toDbVariant(const QDate& d)
{
    return d.isValid() ? QVariant(toDb(d)) : QVariant(QMetaType(QMetaType::QString));
}

QDateTime fromDb(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return {};
    // Only the first 19 characters are read, so anything after the seconds, such as fractions, is
    // ignored.
    QDateTime dt = QDateTime::fromString(s.left(19), kDbFormat);
    // Falls back to ISO text, for example with a 'T' between the day and the time.
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    // Last resort: a leading "yyyy-MM-dd" alone is taken as midnight of that day.
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QDate dateFromDb(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // Fast path: only text with dashes at positions 4 and 7 is read by hand, with no time-zone
        // work.
        if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
            auto num = [&](int from, int len) {
                int r = 0;
                for (int i = from; i < from + len; ++i) {
                    const char16_t c = s[i].unicode();
                    // Any non-digit returns -1, which fails the check below and sends the value
                    // through fromDb.
                    if (c < u'0' || c > u'9')
                        return -1;
                    r = r * 10 + (c - u'0');
                }
                return r;
            };
            const int y = num(0, 4), m = num(5, 2), d = num(8, 2);
            // QDate::isValid rejects impossible days, such as month 13 or day 31 in a 30-day
            // month; those fall through to fromDb.
            if (y >= 0 && m >= 0 && d >= 0 && QDate::isValid(y, m, d))
                return QDate(y, m, d);
        }
    }
    // Reached by non-string values, such as QDateTime, QDate and null, and by text the fast path
    // could not read.
    return fromDb(v).date();
}

QString startOfDay(const QDate& d) { return toDb(d); }

QString endOfDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

QString toItalian(const QDate& d)
{
    if (!d.isValid())
        return {};
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    // The hand-written form assumes exactly four year digits, so other years go through Qt's
    // formatter.
    if (y < 1000 || y > 9999)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    // Written digit by digit: lists call this once per row.
    QString t(10, Qt::Uninitialized);
    QChar* c = t.data();
    c[0] = QChar(u'0' + day / 10); c[1] = QChar(u'0' + day % 10); c[2] = QChar(u'/');
    c[3] = QChar(u'0' + m / 10); c[4] = QChar(u'0' + m % 10); c[5] = QChar(u'/');
    // Each year digit is taken by division: 1987 gives 1987/1000 = 1, 1987/100%10 = 9, 1987/10%10
    // = 8 and 1987%10 = 7.
    c[6] = QChar(u'0' + y / 1000); c[7] = QChar(u'0' + y / 100 % 10);
    c[8] = QChar(u'0' + y / 10 % 10); c[9] = QChar(u'0' + y % 10);
    return t;
}

QString toItalian(const QDateTime& dt, bool withTime)
{
    if (!dt.isValid())
        return {};
    return dt.toString(withTime ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
}

QDate parseItalian(const QString& text)
{
    const QString t = text.trimmed();
    // The formats are tried in order and the first valid one wins. The single-letter forms accept
    // one or two digits.
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "dd-MM-yyyy", "d-M-yyyy", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

QDate parseTyped(const QString& text)
{
    const QString t = text.trimmed();
    QStringList parts;
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d{6}$|^\\d{8}$"));
    // Six or eight bare digits split into two for the day, two for the month and the rest for the
    // year.
    if (digitsOnly.match(t).hasMatch())
        parts = {t.left(2), t.mid(2, 2), t.mid(4)};
    else
        parts = t.split(QRegularExpression(QStringLiteral("[/.-]")));
    if (parts.size() != 3)
        return {};
    static const QRegularExpression dayOrMonth(QStringLiteral("^\\d{1,2}$"));
    static const QRegularExpression year(QStringLiteral("^\\d{2}$|^\\d{4}$"));
    if (!dayOrMonth.match(parts[0]).hasMatch() || !dayOrMonth.match(parts[1]).hasMatch()
        || !year.match(parts[2]).hasMatch())
        return {};
    int y = parts[2].toInt();
    if (parts[2].size() == 2)
        y += y < 70 ? 2000 : 1900;
    // An impossible combination, such as day 30 in month 2, yields an invalid QDate rather than a
    // rolled-over one.
    return QDate(y, parts[1].toInt(), parts[0].toInt());
}

QDateTime startOfMonth(const QDate& today, int n)
{
    // Only the year and month of the shifted day are kept. When addMonths clamps the day, for
    // example from the 31st, the result does not change.
    const QDate m = today.addMonths(n);
    return QDateTime(QDate(m.year(), m.month(), 1), QTime(0, 0, 0, 0));
}

QDateTime endOfMonth(const QDate& today, int n)
{
    const QDate m = today.addMonths(n);
    return QDateTime(QDate(m.year(), m.month(), m.daysInMonth()), QTime(23, 59, 59, 999));
}

} // namespace clb::store::dates
