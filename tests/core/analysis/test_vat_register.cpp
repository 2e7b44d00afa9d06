/*
 * Checks CalcolaRegistroIva, which sums the VAT of ledger movements in a year and period into a
 * debit from receipts, a credit from payments and a balance of debit less credit. The first test
 * runs a table of cases, each in a fresh archive, and inserts only the columns the sums read. The
 * second test checks each period's first and last day, its caption, and the arguments that are
 * refused.
 */
#include <gtest/gtest.h>
#include <QVariant>
#include <stdexcept>
#include <vector>
#include "TestHome.h"
#include "core/analysis/VatRegister.h"
#include "core/store/Periods.h"

using namespace Qt::StringLiterals;

using clb::analysis::CalcolaRegistroIva;
using clb::store::Money;

namespace {

struct Mov {
    const char* when;
    int tipo;          // 0 receipt, 1 payment
    QVariant iva;      // null: a movement without VAT (a transfer leg)
};

// One case: its movements, the year and period asked, and the expected debit, credit and balance
// in cents, compared as Money.
struct Case {
    const char* what;
    std::vector<Mov> movements;
    int year;
    int period;
    qint64 debitCents, creditCents, balanceCents;
};

} // namespace

TEST(VatRegister, PeriodsBoundsAndSums)
{
    // Period 0 is the whole year, 1 to 4 are the quarters, and months start at 5, so 6 is
    // February, 7 March and 9 May. Bounds include the last second of the last day. Null VAT and
    // tipo 2 add nothing, and a negative VAT subtracts: -22 + 30 = 8.
    const std::vector<Case> cases = {
        {"empty period shows zero", {}, 2026, 0, 0, 0, 0},
        {"receipt 22 and payment 30 in one month",
         {{"2026-03-10 09:00:00", 0, 22.0}, {"2026-03-20 18:00:00", 1, 30.0}}, 2026, 7, 2200, 3000, -800},
        {"second quarter is April to June",
         {{"2026-03-31 23:59:59", 0, 1.0}, {"2026-04-01 00:00:00", 0, 2.0}, {"2026-06-30 23:59:59", 0, 4.0},
          {"2026-07-01 00:00:00", 0, 8.0}},
         2026, 2, 600, 0, 600},
        {"every quarter of another year keeps the calendar",
         {{"2031-09-30 12:00:00", 1, 5.0}, {"2031-10-01 00:00:00", 1, 7.0}}, 2031, 3, 0, 500, -500},
        {"leap February ends on the 29th",
         {{"2024-02-29 23:59:59", 0, 3.0}, {"2024-03-01 00:00:00", 0, 100.0}}, 2024, 6, 300, 0, 300},
        {"February of a common year ends on the 28th",
         {{"2025-02-28 10:00:00", 0, 3.0}, {"2025-03-01 00:00:00", 0, 100.0}}, 2025, 6, 300, 0, 300},
        {"December and the whole year",
         {{"2026-01-01 00:00:00", 0, 1.0}, {"2026-12-31 23:59:59", 1, 2.0}, {"2027-01-01 00:00:00", 0, 50.0},
          {"2025-12-31 23:59:59", 1, 50.0}},
         2026, 0, 100, 200, -100},
        {"each amount is rounded before the sum",
         {{"2026-05-02 00:00:00", 0, 0.005}, {"2026-05-03 00:00:00", 0, 0.005}, {"2026-05-04 00:00:00", 1, 1.005}},
         2026, 9, 2, 101, -99},
        {"transfer legs and other types add nothing",
         {{"2026-05-02 00:00:00", 0, QVariant()}, {"2026-05-02 00:00:00", 1, QVariant()},
          {"2026-05-05 00:00:00", 2, 40.0}, {"2026-05-06 00:00:00", 0, 10.0}},
         2026, 9, 1000, 0, 1000},
        {"negative VAT of a refund counts with its sign",
         {{"2026-05-02 00:00:00", 0, -22.0}, {"2026-05-03 00:00:00", 0, 30.0}}, 2026, 9, 800, 0, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new archive, so no movement carries over into the next case.
        clb::test::OpenArchive a;
        for (const Mov& m : c.movements)
            a.db().exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo, iva) "
                        "VALUES (1, ?, ?, 100, ?)"_s,
                        {m.tipo, QString::fromLatin1(m.when), m.iva});
        // Each VAT amount is rounded to cents before the sum: the two 0.005 receipts give 0.01 +
        // 0.01 = 2 cents rather than 1, and 1.005 gives 1.01, so the balance is 2 - 101 = -99.
        const auto t = CalcolaRegistroIva(a.db(), c.year, c.period);
        EXPECT_EQ(t.debito, Money::fromCents(c.debitCents));
        EXPECT_EQ(t.credito, Money::fromCents(c.creditCents));
        EXPECT_EQ(t.saldo, Money::fromCents(c.balanceCents));
    }
}

TEST(VatRegister, PeriodDaysCaptionsAndRefusals)
{
    clb::test::OpenArchive a;
    struct Days { int year, period; QDate first, last; const char* caption; };
    // 2100 is not a leap year, so its February ends on the 28th; periods 13 and 16 are September
    // and December.
    const std::vector<Days> days = {
        {2026, 0, {2026, 1, 1}, {2026, 12, 31}, "ANNUALE"},
        {2026, 1, {2026, 1, 1}, {2026, 3, 31}, "1° TRIMESTRE"},
        {2026, 4, {2026, 10, 1}, {2026, 12, 31}, "4° TRIMESTRE"},
        {2024, 6, {2024, 2, 1}, {2024, 2, 29}, "FEBBRAIO"},
        {2100, 6, {2100, 2, 1}, {2100, 2, 28}, "FEBBRAIO"},
        {2026, 13, {2026, 9, 1}, {2026, 9, 30}, "SETTEMBRE"},
        {2026, 16, {2026, 12, 1}, {2026, 12, 31}, "DICEMBRE"},
    };
    for (const Days& d : days) {
        const auto t = CalcolaRegistroIva(a.db(), d.year, d.period);
        EXPECT_EQ(t.first, d.first) << d.period;
        EXPECT_EQ(t.last, d.last) << d.period;
        EXPECT_EQ(clb::store::vatPeriodCaptions().at(d.period), QString::fromUtf8(d.caption));
    }
    // There is one caption per period, so the list can be indexed by the period number, as the
    // loop above does.
    EXPECT_EQ(clb::store::vatPeriodCaptions().size(), clb::analysis::kVatPeriodCount);
    EXPECT_EQ(clb::analysis::vatPeriodText(2026, 1), QString::fromUtf8("2026 - 1° TRIMESTRE"));
    // Periods outside 0 to 16, and the year 1899, are refused with std::out_of_range.
    EXPECT_THROW(CalcolaRegistroIva(a.db(), 2026, 17), std::out_of_range);
    EXPECT_THROW(CalcolaRegistroIva(a.db(), 2026, -1), std::out_of_range);
    EXPECT_THROW(CalcolaRegistroIva(a.db(), 1899, 0), std::out_of_range);
}
