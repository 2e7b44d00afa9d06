#include <gtest/gtest.h>
#include "JournalFixture.h"
#include "core/journal/JournalQuery.h"

using namespace Qt::StringLiterals;

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using namespace clb::journal;
using clb::store::JournalPeriod;
using clb::store::Money;
using clb::test::at;
using clb::test::JournalArchive;

// Amounts written by other tools with more than two decimals: each is rounded
// to cents once, from the value as written, in the rows and in the sums the
// engine makes for the carried-forward balance alike.
TEST(JournalFigures, StoredAmountsRoundOnceToCents)
{
    JournalArchive j;   // clock on 15 May 2026
    j.db().exec(u"UPDATE tab_conti SET saldo_iniziale = 0.00499 WHERE ID = 1"_s);
    j.movement({1, 0, at(2026, 4, 10), 1.00499});
    j.movement({1, 0, at(2026, 4, 11), 2.675});
    j.movement({1, 0, at(2026, 5, 2), 1.00499});
    j.movement({1, 0, at(2026, 5, 3), 1.005});
    j.movement({1, 1, at(2026, 5, 4), 2.675});
    JournalFilter f;
    f.conto = 1;
    const JournalResult r = CalcolaMov(j.dm->ConnessioneDB(), j.dm->clock(), f);
    EXPECT_EQ(r.opening, Money());
    EXPECT_EQ(r.carried, Money::fromCents(368));
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0].entrate(), Money::fromCents(100));
    EXPECT_EQ(r.rows[1].entrate(), Money::fromCents(101));
    EXPECT_EQ(r.rows[2].uscite(), Money::fromCents(268));
    EXPECT_EQ(r.closing, Money::fromCents(368 + 100 + 101 - 268));
}

// A running balance past the range of Money is an error with the words the user
// sees, never a wrapped figure: in the rows and in the carried-forward sum.
TEST(JournalFigures, BalancePastTheRangeIsAnError)
{
    JournalArchive j;
    for (int i = 0; i < 24; ++i)
        j.movement({1, 0, at(2026, 4, 1 + i), 40000000000000.0});
    for (JournalPeriod p : {JournalPeriod::Tutto, JournalPeriod::MeseCorrente}) {
        JournalFilter f;
        f.period = p;
        try {
            const JournalResult r = CalcolaMov(j.dm->ConnessioneDB(), j.dm->clock(), f);
            ADD_FAILURE() << "closing balance " << r.closing.toPlain().toStdString();
        } catch (const store::AmountTooLarge& e) {
            EXPECT_STREQ(e.what(), "Importo troppo grande");
        }
    }
    // Twenty-three of them still add up.
    j.db().exec(u"DELETE FROM contalibro WHERE ID = (SELECT max(ID) FROM contalibro)"_s);
    JournalFilter f;
    f.period = JournalPeriod::Tutto;
    f.conto = 1;
    const JournalResult r = CalcolaMov(j.dm->ConnessioneDB(), j.dm->clock(), f);
    EXPECT_EQ(r.closing - r.opening, Money::fromCents(23 * 4000000000000000LL));
}
