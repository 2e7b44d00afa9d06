#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace clb::store::dates {

// Archive form: ISO text "YYYY-MM-DD HH:MM:SS", local time, no zone.
QString toDb(const QDateTime& dt);          // invalid gives a null string
QString toDb(const QDate& d);               // "YYYY-MM-DD 00:00:00"
QVariant toDbVariant(const QDateTime& dt);  // invalid gives a null QVariant
QVariant toDbVariant(const QDate& d);
QDateTime fromDb(const QVariant& v);        // null or unreadable gives invalid
// The day alone, read off the text without going through local time (which
// costs a time-zone lookup per value): for long reads that need no time.
QDate dateFromDb(const QVariant& v);
QString startOfDay(const QDate& d);         // "YYYY-MM-DD 00:00:00"
QString endOfDay(const QDate& d);           // "YYYY-MM-DD 23:59:59"

// Screen forms.
QString toItalian(const QDate& d);          // dd/MM/yyyy
QString toItalian(const QDateTime& dt, bool withTime = false);
QDate parseItalian(const QString& text);    // dd/MM/yyyy or d/M/yyyy; invalid on failure
// What a user types into a date field: day, month and year split by "/", "-" or
// ".", or run together as ddmmyy / ddmmyyyy. A two-digit year is 2000-2069 up to
// 69 and 1970-1999 from 70. Invalid on failure.
QDate parseTyped(const QString& text);

// Month bounds n months from the given day (n may be negative).
QDateTime startOfMonth(const QDate& today, int n);   // 00:00:00.000 of the 1st
QDateTime endOfMonth(const QDate& today, int n);     // 23:59:59.999 of the last day

} // namespace clb::store::dates