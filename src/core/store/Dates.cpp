#include "core/store/Dates.h"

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
    QDateTime dt = QDateTime::fromString(s.left(19), kDbFormat);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QString startOfDay(const QDate& d) { return toDb(d); }

QString endOfDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

QString toItalian(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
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
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "dd-MM-yyyy", "d-M-yyyy", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

QDateTime startOfMonth(const QDate& today, int n)
{
    const QDate m = today.addMonths(n);
    return QDateTime(QDate(m.year(), m.month(), 1), QTime(0, 0, 0, 0));
}

QDateTime endOfMonth(const QDate& today, int n)
{
    const QDate m = today.addMonths(n);
    return QDateTime(QDate(m.year(), m.month(), m.daysInMonth()), QTime(23, 59, 59, 999));
}

} // namespace clb::store::dates