/*
 * Tests the start and end dates of the journal, due-date, summary and VAT period choices. "Today"
 * is fixed by a FixedClock in each case, so the results never depend on the real date.
 * periodBounds turns a choice and a clock into a PeriodBounds, and a default PeriodBounds stands
 * for all dates. The journal cases run twice: once in the machine's zone, or UTC when TZ is unset,
 * and once in Europe/Rome through InZone, which sets TZ and restores it afterwards. Captions are
 * checked in enum order, which pins each enum's integer values.
 */
#include <gtest/gtest.h>
#include <QByteArray>
#include <ctime>
#include "core/store/Clock.h"
#include "core/store/Periods.h"

using namespace Qt::StringLiterals;

using namespace clb::store;

namespace {

// Cases that do not pass a time get 10:30. Cases near midnight pass their own time to catch
// off-by-one-day errors across zones.
QDateTime at(int y, int m, int d, int h = 10, int mi = 30)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi));
}

// Runs the cases once in the machine's zone and once in Italy's, where a
// summer-time change falls inside some periods.
class InZone {
public:
    // Whether TZ was set is recorded separately from its value, so the destructor can unset a
    // variable that was absent instead of leaving it empty. tzset makes the C library reread TZ
    // after each change.
    explicit InZone(const QByteArray& tz) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~InZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(Periods, JournalChoicesOnFixedDates)
{
    struct Case {
        QDateTime now;
        JournalPeriod p;
        QDate start, end;
    };
    // 15 May 2026 is a Friday, so the current week runs from Monday 11 to Sunday 17. The last 30
    // days start on 15 April, since April 15 plus 30 days is May 15. The last half-year starts on
    // the first of the month six months back, 1 November 2025, and ends today.
    const QDateTime may15 = at(2026, 5, 15);
    const QList<Case> cases = {
        {may15, JournalPeriod::Oggi, {2026, 5, 15}, {2026, 5, 15}},
        {may15, JournalPeriod::SettimanaCorrente, {2026, 5, 11}, {2026, 5, 17}},
        {at(2026, 5, 17, 23, 0), JournalPeriod::SettimanaCorrente, {2026, 5, 11}, {2026, 5, 17}},
        {at(2026, 1, 5), JournalPeriod::SettimanaCorrente, {2026, 1, 5}, {2026, 1, 11}},
        {may15, JournalPeriod::MeseCorrente, {2026, 5, 1}, {2026, 5, 31}},
        {may15, JournalPeriod::Ultimi30Giorni, {2026, 4, 15}, {2026, 5, 15}},
        // Summer time starts on 30 March 2025 in Italy: still thirty calendar days.
        {at(2025, 4, 15, 0, 30), JournalPeriod::Ultimi30Giorni, {2025, 3, 16}, {2025, 4, 15}},
        {at(2025, 11, 20, 23, 30), JournalPeriod::Ultimi30Giorni, {2025, 10, 21}, {2025, 11, 20}},
        {may15, JournalPeriod::MeseScorso, {2026, 4, 1}, {2026, 4, 30}},
        {at(2026, 3, 31), JournalPeriod::MeseScorso, {2026, 2, 1}, {2026, 2, 28}},
        {at(2026, 1, 5), JournalPeriod::MeseScorso, {2025, 12, 1}, {2025, 12, 31}},
        {may15, JournalPeriod::UltimoSemestre, {2025, 11, 1}, {2026, 5, 15}},
        {at(2026, 8, 31), JournalPeriod::UltimoSemestre, {2026, 2, 1}, {2026, 8, 31}},
        {may15, JournalPeriod::AnnoCorrente, {2026, 1, 1}, {2026, 12, 31}},
        {at(2024, 2, 29), JournalPeriod::AnnoScorso, {2023, 1, 1}, {2023, 12, 31}},
    };
    for (const QByteArray& zone : {qgetenv("TZ"), QByteArray("Europe/Rome")}) {
        // An unset TZ is run as UTC, so the first pass always has a definite zone.
        InZone z(zone.isEmpty() ? QByteArray("UTC") : zone);
        for (const Case& c : cases) {
            const PeriodBounds b = periodBounds(c.p, FixedClock(c.now));
            const std::string what = periodCaption(c.p).toStdString() + " " + c.now.toString().toStdString()
                + " TZ=" + zone.toStdString();
            EXPECT_EQ(b.start, c.start) << what;
            EXPECT_EQ(b.end, c.end) << what;
        }
    }
    // With the custom choice, an empty "from" date (shown below for due dates) or an empty "to"
    // date falls back to today.
    const FixedClock clock(may15);
    EXPECT_TRUE(periodBounds(JournalPeriod::Tutto, clock).all());
    const PeriodBounds custom = periodBounds(JournalPeriod::Personalizzato, clock, QDate(2026, 2, 3), QDate());
    EXPECT_EQ(custom.start, QDate(2026, 2, 3));
    EXPECT_EQ(custom.end, QDate(2026, 5, 15));   // an empty "al" is today
}

TEST(Periods, DueDateChoicesOnFixedDates)
{
    struct Case {
        QDateTime now;
        DueDatePeriod p;
        QDate start, end;
    };
    const QDateTime may15 = at(2026, 5, 15);
    // Next month crosses the year end from December. The next half-year starts today and ends on
    // the first of the month six months later: 11 December 2026 gives 1 June 2027, and 31 August
    // gives 1 February 2027.
    const QList<Case> cases = {
        {may15, DueDatePeriod::Oggi, {2026, 5, 15}, {2026, 5, 15}},
        {may15, DueDatePeriod::SettimanaCorrente, {2026, 5, 11}, {2026, 5, 17}},
        {may15, DueDatePeriod::MeseCorrente, {2026, 5, 1}, {2026, 5, 31}},
        {at(2026, 1, 31), DueDatePeriod::MeseProssimo, {2026, 2, 1}, {2026, 2, 28}},
        {at(2026, 12, 11), DueDatePeriod::MeseProssimo, {2027, 1, 1}, {2027, 1, 31}},
        {at(2026, 12, 11), DueDatePeriod::ProssimoSemestre, {2026, 12, 11}, {2027, 6, 1}},
        {at(2026, 8, 31), DueDatePeriod::ProssimoSemestre, {2026, 8, 31}, {2027, 2, 1}},
        {may15, DueDatePeriod::AnnoCorrente, {2026, 1, 1}, {2026, 12, 31}},
    };
    for (const Case& c : cases) {
        const PeriodBounds b = periodBounds(c.p, FixedClock(c.now));
        EXPECT_EQ(b.start, c.start) << periodCaption(c.p).toStdString();
        EXPECT_EQ(b.end, c.end) << periodCaption(c.p).toStdString();
    }
    const FixedClock clock(may15);
    EXPECT_TRUE(periodBounds(DueDatePeriod::Tutto, clock).all());
    const PeriodBounds custom = periodBounds(DueDatePeriod::Personalizzato, clock, QDate(), QDate(2026, 9, 1));
    EXPECT_EQ(custom.start, QDate(2026, 5, 15));
    EXPECT_EQ(custom.end, QDate(2026, 9, 1));

    QStringList captions;
    // Tutto is the first due-date choice but the ninth journal choice, so the two enums cannot
    // share indexes.
    for (int i = 0; i < kDueDatePeriodCount; ++i)
        captions << periodCaption(DueDatePeriod(i));
    EXPECT_EQ(captions, QStringList({u"Tutto"_s, u"Oggi"_s, u"Settimana corrente"_s, u"Mese corrente"_s, u"Mese prossimo"_s,
                                     u"Prossimo semestre"_s, u"Anno corrente"_s, u"Periodo personalizzato"_s}));
    captions.clear();
    for (int i = 0; i < kJournalPeriodCount; ++i)
        captions << periodCaption(JournalPeriod(i));
    EXPECT_EQ(captions, QStringList({u"Oggi"_s, u"Settimana corrente"_s, u"Mese corrente"_s, u"Ultimi 30 giorni"_s, u"Mese scorso"_s,
                                     u"Ultimo semestre"_s, u"Anno corrente"_s, u"Anno scorso"_s, u"Tutto"_s,
                                     u"Periodo personalizzato"_s}));
}

TEST(Periods, SummaryAndVatRegisterPeriods)
{
    const QStringList summary = summaryPeriodCaptions();
    // The summary list has the annual entry at index 0 and then the twelve months, so a month's
    // index equals its number.
    ASSERT_EQ(summary.size(), 13);
    EXPECT_EQ(summary.first(), u"- ANNUALE -"_s);
    EXPECT_EQ(summary.at(2), u"FEBBRAIO"_s);
    EXPECT_EQ(summary.last(), u"DICEMBRE"_s);

    const QStringList vat = vatPeriodCaptions();
    // The VAT list is annual, then four quarters at indexes 1 to 4, then the months at 5 to 16, so
    // month m sits at index m + 4. Index 6 in 2024 is February, which ends on the 29th in that
    // leap year.
    ASSERT_EQ(vat.size(), 17);
    EXPECT_EQ(vat.mid(0, 6), QStringList({u"ANNUALE"_s, QString::fromUtf8("1° TRIMESTRE"), QString::fromUtf8("2° TRIMESTRE"),
                                          QString::fromUtf8("3° TRIMESTRE"), QString::fromUtf8("4° TRIMESTRE"),
                                          u"GENNAIO"_s}));
    EXPECT_EQ(vat.last(), u"DICEMBRE"_s);

    struct Case {
        PeriodBounds got;
        QDate start, end;
    };
    const QList<Case> cases = {
        {summaryPeriodBounds(2024, 0), {2024, 1, 1}, {2024, 12, 31}},
        {summaryPeriodBounds(2024, 2), {2024, 2, 1}, {2024, 2, 29}},
        {summaryPeriodBounds(2025, 2), {2025, 2, 1}, {2025, 2, 28}},
        {summaryPeriodBounds(2025, 12), {2025, 12, 1}, {2025, 12, 31}},
        {vatPeriodBounds(2026, 0), {2026, 1, 1}, {2026, 12, 31}},
        {vatPeriodBounds(2026, 1), {2026, 1, 1}, {2026, 3, 31}},
        {vatPeriodBounds(2026, 2), {2026, 4, 1}, {2026, 6, 30}},
        {vatPeriodBounds(2026, 3), {2026, 7, 1}, {2026, 9, 30}},
        {vatPeriodBounds(2026, 4), {2026, 10, 1}, {2026, 12, 31}},
        {vatPeriodBounds(2024, 6), {2024, 2, 1}, {2024, 2, 29}},
        {vatPeriodBounds(2026, 16), {2026, 12, 1}, {2026, 12, 31}},
    };
    for (size_t i = 0; i < size_t(cases.size()); ++i) {
        EXPECT_EQ(cases[i].got.start, cases[i].start) << "case " << i;
        EXPECT_EQ(cases[i].got.end, cases[i].end) << "case " << i;
    }

    const FixedClock may(at(2026, 5, 15));
    EXPECT_EQ(summaryPeriodIndex(may), 5);
    // May is month 5: index 5 in the summary list and index 9 (5 + 4) in the VAT list.
    EXPECT_EQ(vatPeriodIndex(may), 9);
    EXPECT_EQ(vatPeriodCaptions().at(vatPeriodIndex(may)), u"MAGGIO"_s);
}

TEST(Periods, BoundsAsTimesAndBoundValues)
{
    // The start is the first second of the first day and the end the last second of the last day.
    // The database strings use the `yyyy-MM-dd HH:mm:ss` form. dbBeforeStart is the last second
    // before the start, here 28 February 2026.
    const PeriodBounds b = monthBounds(2026, 3);
    EXPECT_EQ(b.startTime(), QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)));
    EXPECT_EQ(b.endTime(), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
    EXPECT_EQ(b.dbStart(), u"2026-03-01 00:00:00"_s);
    EXPECT_EQ(b.dbEnd(), u"2026-03-31 23:59:59"_s);
    EXPECT_EQ(b.dbBeforeStart(), u"2026-02-28 23:59:59"_s);
    // A default PeriodBounds means all dates: no database string and no valid start time.
    const PeriodBounds all;
    EXPECT_TRUE(all.all());
    EXPECT_TRUE(all.dbStart().isNull());
    EXPECT_FALSE(all.startTime().isValid());
}
