#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Period bounds and the period choices of the lists, computed on the injectable
// clock and on calendar dates only (a day is a day across a summer-time change).
//
//   store::PeriodBounds b = store::periodBounds(store::JournalPeriod::MeseCorrente, dm.clock());
//   if (!b.all())
//       q.bind(b.dbStart()).bind(b.dbEnd());     // "... BETWEEN ? AND ?"
//
//   store::vatPeriodBounds(2026, store::vatPeriodIndex(dm.clock()));   // the VAT register's drop-down
//   store::summaryPeriodBounds(2026, 0);                               // the summary's whole year
//
// A period always runs from 00:00:00 of its first day to 23:59:59 of its last.

namespace clb::store {

class Clock;

// First and last day of a period; both invalid for "Tutto" (no bounds).
struct PeriodBounds {
    QDate start;
    QDate end;
    bool all() const { return !start.isValid(); }
    QDateTime startTime() const;    // 00:00:00 of the first day
    QDateTime endTime() const;      // 23:59:59 of the last day
    QString dbStart() const;        // the same as bound values: "YYYY-MM-DD 00:00:00"
    QString dbEnd() const;          // "YYYY-MM-DD 23:59:59"
    QString dbBeforeStart() const;  // 23:59:59 of the day before the first: carried-forward sums
};

PeriodBounds monthBounds(int year, int month);      // month 1..12
PeriodBounds quarterBounds(int year, int quarter);  // quarter 1..4
PeriodBounds yearBounds(int year);

// The journal list's ten choices, in the order of its panel.
enum class JournalPeriod {
    Oggi,
    SettimanaCorrente,
    MeseCorrente,
    Ultimi30Giorni,
    MeseScorso,
    UltimoSemestre,
    AnnoCorrente,
    AnnoScorso,
    Tutto,
    Personalizzato,
};
constexpr int kJournalPeriodCount = 10;

// The due-date list's eight choices, in the order of its panel.
enum class DueDatePeriod {
    Tutto,
    Oggi,
    SettimanaCorrente,
    MeseCorrente,
    MeseProssimo,
    ProssimoSemestre,
    AnnoCorrente,
    Personalizzato,
};
constexpr int kDueDatePeriodCount = 8;

QString periodCaption(JournalPeriod p);
QString periodCaption(DueDatePeriod p);

// The bounds of a choice on the clock's today. For the custom period an empty
// (invalid) "Dal" or "al" counts as today.
PeriodBounds periodBounds(JournalPeriod p, const Clock& clock, const QDate& dal = {}, const QDate& al = {});
PeriodBounds periodBounds(DueDatePeriod p, const Clock& clock, const QDate& dal = {}, const QDate& al = {});

// The summary's period: 0 the whole year ("- ANNUALE -"), 1..12 a month
// ("GENNAIO" ...). Its default is the current month.
QStringList summaryPeriodCaptions();
PeriodBounds summaryPeriodBounds(int year, int period);
int summaryPeriodIndex(const Clock& clock);

// The VAT register's seventeen periods: 0 "ANNUALE", 1..4 the quarters
// ("1° TRIMESTRE" ...), 5..16 the months. Its default is the current month.
QStringList vatPeriodCaptions();
PeriodBounds vatPeriodBounds(int year, int index);
int vatPeriodIndex(const Clock& clock);

} // namespace clb::store
