/*
 * Turns the period choices of the journal, due-date, summary and VAT lists into first and last
 * calendar days, always from the Clock's today, so a test clock moves every period at once.
 * periodBounds picks one case per choice, using month edges from Dates, and PeriodBounds turns the
 * days into times and database strings. The summary and VAT lists work by fixed indexes into
 * caption lists built from the same twelve month names, so their Bounds and Index functions must
 * keep the numbering of those captions.
 */
#include "core/store/Periods.h"
#include "core/store/Clock.h"
#include "core/store/Dates.h"

namespace clb::store {

namespace {

// months shifts from d's month as the calls below use it: 0 this month, -1 the one before, 1 the
// next; only the date part is kept.
QDate firstOfMonth(const QDate& d, int months) { return dates::startOfMonth(d, months).date(); }
QDate lastOfMonth(const QDate& d, int months) { return dates::endOfMonth(d, months).date(); }

PeriodBounds custom(const QDate& today, const QDate& dal, const QDate& al)
{
    // An invalid Dal or al falls back to today, so an empty custom range is today alone; a Dal
    // after al is returned as given.
    return {dal.isValid() ? dal : today, al.isValid() ? al : today};
}

const QStringList& monthNames()
{
    static const QStringList names = {
        QStringLiteral("GENNAIO"), QStringLiteral("FEBBRAIO"), QStringLiteral("MARZO"),
        QStringLiteral("APRILE"), QStringLiteral("MAGGIO"), QStringLiteral("GIUGNO"),
        QStringLiteral("LUGLIO"), QStringLiteral("AGOSTO"), QStringLiteral("SETTEMBRE"),
        QStringLiteral("OTTOBRE"), QStringLiteral("NOVEMBRE"), QStringLiteral("DICEMBRE")};
    return names;
}

} // namespace

QDateTime PeriodBounds::startTime() const
{
    // An invalid start, as for "Tutto", gives an invalid time instead of a midnight.
    return start.isValid() ? QDateTime(start, QTime(0, 0, 0)) : QDateTime();
}

QDateTime PeriodBounds::endTime() const
{
    return end.isValid() ? QDateTime(end, QTime(23, 59, 59)) : QDateTime();
}

QString PeriodBounds::dbStart() const { return start.isValid() ? dates::startOfDay(start) : QString(); }
QString PeriodBounds::dbEnd() const { return end.isValid() ? dates::endOfDay(end) : QString(); }
// The last second of the day before the first: a period from 2026-03-01 gives the end of
// 2026-02-28.
QString PeriodBounds::dbBeforeStart() const { return start.isValid() ? dates::endOfDay(start.addDays(-1)) : QString(); }

PeriodBounds monthBounds(int year, int month)
{
    const QDate first(year, month, 1);
    // daysInMonth gives the last day, so February of a leap year ends on the 29th.
    return {first, QDate(year, month, first.daysInMonth())};
}

PeriodBounds quarterBounds(int year, int quarter)
{
    // Quarter q spans months 3q-2 to 3q: quarter 2 runs from the first of April to the last of
    // June.
    return {monthBounds(year, quarter * 3 - 2).start, monthBounds(year, quarter * 3).end};
}

PeriodBounds yearBounds(int year)
{
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

QString periodCaption(JournalPeriod p)
{
    switch (p) {
    case JournalPeriod::Oggi: return QStringLiteral("Oggi");
    case JournalPeriod::SettimanaCorrente: return QStringLiteral("Settimana corrente");
    case JournalPeriod::MeseCorrente: return QStringLiteral("Mese corrente");
    case JournalPeriod::Ultimi30Giorni: return QStringLiteral("Ultimi 30 giorni");
    case JournalPeriod::MeseScorso: return QStringLiteral("Mese scorso");
    case JournalPeriod::UltimoSemestre: return QStringLiteral("Ultimo semestre");
    case JournalPeriod::AnnoCorrente: return QStringLiteral("Anno corrente");
    case JournalPeriod::AnnoScorso: return QStringLiteral("Anno scorso");
    case JournalPeriod::Tutto: return QStringLiteral("Tutto");
    case JournalPeriod::Personalizzato: return QStringLiteral("Periodo personalizzato");
    }
    // Reached only for a value outside the enum: an empty caption.
    return {};
}

QString periodCaption(DueDatePeriod p)
{
    switch (p) {
    case DueDatePeriod::Tutto: return QStringLiteral("Tutto");
    case DueDatePeriod::Oggi: return QStringLiteral("Oggi");
    case DueDatePeriod::SettimanaCorrente: return QStringLiteral("Settimana corrente");
    case DueDatePeriod::MeseCorrente: return QStringLiteral("Mese corrente");
    case DueDatePeriod::MeseProssimo: return QStringLiteral("Mese prossimo");
    case DueDatePeriod::ProssimoSemestre: return QStringLiteral("Prossimo semestre");
    case DueDatePeriod::AnnoCorrente: return QStringLiteral("Anno corrente");
    case DueDatePeriod::Personalizzato: return QStringLiteral("Periodo personalizzato");
    }
    return {};
}

PeriodBounds periodBounds(JournalPeriod p, const Clock& clock, const QDate& dal, const QDate& al)
{
    const QDate today = clock.today();
    switch (p) {
    case JournalPeriod::Oggi:
        return {today, today};
    case JournalPeriod::SettimanaCorrente: {
        // dayOfWeek is 1 for Monday to 7 for Sunday, so on a Thursday (4) this steps back 3 days;
        // the week runs Monday to Sunday.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    case JournalPeriod::MeseCorrente:
        return {firstOfMonth(today, 0), lastOfMonth(today, 0)};
    case JournalPeriod::Ultimi30Giorni:
        // Thirty calendar days back, not 720 hours: a summer-time change in
        // between would otherwise move the start by a day.
        return {today.addDays(-30), today};
    case JournalPeriod::MeseScorso:
        return {firstOfMonth(today, -1), lastOfMonth(today, -1)};
    case JournalPeriod::UltimoSemestre:
        // From the first of the month six months back to today: on 15 March, 1 September to 15
        // March.
        return {firstOfMonth(today, -6), today};
    case JournalPeriod::AnnoCorrente:
        return yearBounds(today.year());
    case JournalPeriod::AnnoScorso:
        // addMonths(-12) lands in the year before today's.
        return yearBounds(today.addMonths(-12).year());
    case JournalPeriod::Tutto:
        // Both dates stay invalid, so all() is true and callers bind no bound.
        return {};
    case JournalPeriod::Personalizzato:
        return custom(today, dal, al);
    }
    return {};
}

PeriodBounds periodBounds(DueDatePeriod p, const Clock& clock, const QDate& dal, const QDate& al)
{
    const QDate today = clock.today();
    switch (p) {
    case DueDatePeriod::Tutto:
        return {};
    case DueDatePeriod::Oggi:
        return {today, today};
    case DueDatePeriod::SettimanaCorrente: {
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    case DueDatePeriod::MeseCorrente:
        return {firstOfMonth(today, 0), lastOfMonth(today, 0)};
    case DueDatePeriod::MeseProssimo:
        return {firstOfMonth(today, 1), lastOfMonth(today, 1)};
    case DueDatePeriod::ProssimoSemestre:
        // Up to the first day of the month six months ahead, that day included.
        return {today, firstOfMonth(today, 6)};
    case DueDatePeriod::AnnoCorrente:
        return yearBounds(today.year());
    case DueDatePeriod::Personalizzato:
        return custom(today, dal, al);
    }
    return {};
}

QStringList summaryPeriodCaptions()
{
    return QStringList{QStringLiteral("- ANNUALE -")} + monthNames();
}

PeriodBounds summaryPeriodBounds(int year, int period)
{
    // Any period outside 1..12, 0 included, is the whole year.
    return period >= 1 && period <= 12 ? monthBounds(year, period) : yearBounds(year);
}

int summaryPeriodIndex(const Clock& clock)
{
    // The month number 1..12 is its index, because caption 0 is the year.
    return clock.today().month();
}

QStringList vatPeriodCaptions()
{
    QStringList out{QStringLiteral("ANNUALE")};
    for (int q = 1; q <= 4; ++q)
        out << QString::number(q) + QStringLiteral("° TRIMESTRE");
    return out + monthNames();
}

PeriodBounds vatPeriodBounds(int year, int index)
{
    if (index >= 1 && index <= 4)
        return quarterBounds(year, index);
    // Indexes 5..16 are the months: 5 January, 16 December.
    if (index >= 5 && index <= 16)
        return monthBounds(year, index - 4);
    return yearBounds(year);
}

int vatPeriodIndex(const Clock& clock)
{
    // The current month plus the four quarter rows: March gives 7.
    return clock.today().month() + 4;
}

} // namespace clb::store
