/*
 * Tests the set-based period summary Calcola, mostly by comparing each of its five tables row for
 * row with referenceSummary. One generated archive packed with edge rows is built once and shared
 * by the comparison tests. The worked examples each build a fresh Small archive and check
 * hand-computed figures, often against the reference as well. The last two tests cover the line
 * naming the summary's basis in every summary layout and the worksheet written from the complete
 * summary.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include "SummaryFixture.h"
#include "SummaryReference.h"
#include "core/analysis/SummaryReport.h"
#include "core/reports/Layout.h"
#include "core/reports/Pagination.h"
#include "core/reports/DocumentSheet.h"
#include "core/reports/XlsxSheet.h"
#include "XlsxReader.h"
#include <QRegularExpression>
#include "core/store/Upgrade.h"
#include "generator/ArchiveGenerator.h"

using namespace Qt::StringLiterals;

using namespace clb;
using namespace clb::analysis;
using clb::store::Money;
using clb::test::at;
using clb::test::SummaryWriter;

namespace {

// Money from a double literal, for the expected figures.
Money eur(double v) { return Money::fromDouble(v); }

// Owns the test home, the clock and the TDM. dm is declared last, so it is destroyed before the
// home and clock it uses.
struct Archive {
    test::TestHome home;
    // The clock is shared with the TDM and fixed, so every run sees the same current date.
    std::shared_ptr<store::FixedClock> clock = std::make_shared<store::FixedClock>(at(2024, 5, 15));
    std::unique_ptr<store::TDM> dm;
    store::Database& db() { return dm->ConnessioneDB(); }
    SummaryWriter w() { return SummaryWriter{db()}; }

    // A fresh archive, or a generated one when options are given.
    explicit Archive(const bench::GeneratorOptions* generated = nullptr)
    {
        // A generated archive is written to a fixed file name first and opened only afterwards;
        // otherwise a new empty archive is opened.
        const QString path = generated ? home.archiveDir() + QStringLiteral("/Gen.clb") : home.newArchive();
        if (generated)
            bench::generateArchive(path, *generated);
        dm = std::make_unique<store::TDM>(home.paths(), clock);
        dm->ConnectionDB(path);
    }
};

// A generated archive over 2022-2025 with the awkward rows the generator
// does not write: periods' edges and times of day, a leap February, amounts
// that round on their half, gone accounts, categories and contacts, contacts
// without code or name, competence periods of every shape, transfers.
Archive* variedArchive()
{
    // Built once on first use and kept for the whole run. The tests that take it only compute
    // summaries from it, so the order in which they run does not matter.
    static Archive* a = [] {
        bench::GeneratorOptions o;
        o.accounts = 6;
        o.contacts = 40;
        o.mainCategories = 5;
        o.subcategoriesPerMain = 2;
        o.movements = 3000;
        o.dueDates = 0;
        o.reminders = 0;
        o.seed = 7;
        auto* arch = new Archive(&o);
        SummaryWriter w = arch->w();
        const qint64 main = w.category(u"Zeta"_s);
        const qint64 sub = w.category(u"alfa"_s, main);
        const qint64 orphan = w.category(u"Orfana"_s, 6666);      // its main category is gone
        const qint64 loose = w.category(u"Sciolta"_s, QVariant());  // no main category stored
        const qint64 noCode = w.contact(u"Senza codice"_s, QVariant());
        const qint64 noName = w.contact(QVariant(), u"X-1"_s);
        // An account with an opening balance and no movements must still get its row.
        const qint64 bare = w.account(u"Conto senza movimenti"_s, 12.345);
        // Each edge row is also written on this account, which is deleted at the end, leaving
        // movements that point at no account.
        const qint64 gone = w.account(u"Conto chiuso"_s, 0);
        Q_UNUSED(bare);
        // Each row brings its own edge. They include the last second before 2024, a leap day,
        // halves such as 1.005 and 2.675, and NULL VAT. Competence periods are empty, single-day,
        // open at either end, inverted, or running past the year. Some category and contact IDs
        // match no row written here.
        const struct {
            QDateTime when;
            int tipo;
            double importo;
            QVariant iva;
            qint64 cat, contact;
            QDate ci, cf;
        } rows[] = {
            {at(2023, 12, 31, 23, 59, 59), 0, 1.005, 0.18, main, noCode, {}, {}},
            {at(2024, 1, 1, 0, 0, 0), 1, 0.333, QVariant(), sub, noName, {}, {}},
            {at(2024, 1, 31, 23, 59, 59), 0, 2.675, 0.005, sub, 7777, {}, {}},
            {at(2024, 2, 29, 12, 0, 0), 1, 300.0, 54.1, main, noCode, QDate(2024, 1, 1), QDate(2024, 3, 31)},
            {at(2024, 3, 1, 0, 0, 0), 1, 100.0, QVariant(), orphan, noCode, QDate(2023, 11, 15), QDate(2024, 2, 10)},
            {at(2024, 6, 30, 23, 59, 59), 0, 1.115, 0.0, loose, noName, QDate(2024, 6, 15), QDate(2024, 6, 15)},
            {at(2024, 7, 1, 0, 0, 0), 0, 99.995, 9.995, 8888, noCode, QDate(2024, 7, 10), QDate()},
            {at(2024, 8, 8, 8, 8, 8), 1, 45.5, 8.2, main, 0, QDate(), QDate(2024, 8, 31)},
            {at(2024, 9, 9, 9, 9, 9), 1, 70.0, 12.62, sub, 0, QDate(2024, 10, 31), QDate(2024, 10, 1)},
            {at(2024, 12, 31, 23, 59, 59), 1, 1234.567, 222.63, sub, noCode, QDate(2023, 12, 1), QDate(2025, 1, 31)},
            {at(2025, 1, 1, 0, 0, 0), 0, 10.0, 1.8, main, 0, QDate(2024, 12, 31), QDate(2024, 12, 31)},
            {at(2024, 4, 4, 4, 4, 4), 0, 55.0, QVariant(), main, noCode, QDate(2025, 2, 1), QDate(2025, 2, 28)},
        };
        for (const auto& r : rows) {
            SummaryWriter::Mov m;
            m.conto = 1;
            m.tipo = r.tipo;
            m.data = r.when;
            m.importo = r.importo;
            m.iva = r.iva;
            m.categoria = r.cat;
            m.controparte = r.contact;
            m.compInizio = r.ci;
            m.compFine = r.cf;
            m.operazione = QStringLiteral("Bordo");
            // Receipts get a reference and no document date; payments get a document date three
            // days earlier and no reference, so both forms of riferimento_data_doc occur.
            m.riferimento = r.tipo == 0 ? QVariant(QStringLiteral("R-%1").arg(r.importo)) : QVariant();
            m.dataDocumento = r.tipo == 0 ? QDate() : r.when.date().addDays(-3);
            w.movement(m);
            // The same movement again, on the account deleted below.
            m.conto = gone;
            w.movement(m);
        }
        // Names that only the Italian order puts among the others, and two
        // that it holds equal (their IDs decide).
        const qint64 emile = w.category(QStringLiteral("Émile"));
        const qint64 emileSub = w.category(QStringLiteral("ábaco"), main);
        w.account(QStringLiteral("Émile"));
        w.account(QStringLiteral("émile"));
        const qint64 accented[] = {w.contact(QStringLiteral("Élite"), QVariant()), w.contact(QStringLiteral("elite"), QVariant())};
        // Default Mov: a 3.00 payment on account 1 on 2024-04-04. The contact alternates between
        // the two accented names by the parity of the category ID.
        for (const qint64 c : {emile, emileSub, sub}) {
            SummaryWriter::Mov m;
            m.data = at(2024, 4, 4);
            m.importo = 3.0;
            m.categoria = c;
            m.controparte = accented[c % 2];
            w.movement(m);
        }
        // Transfers between kept accounts, into the deleted account and out of it, one of them
        // with its own description.
        w.transfer(1, 2, at(2024, 2, 29, 0, 0, 0), 100.0, QVariant());
        w.transfer(2, gone, at(2024, 5, 31, 23, 59, 59), 12.5, QStringLiteral("Giro con descrizione"));
        w.transfer(gone, 1, at(2024, 6, 1, 0, 0, 0), 7.25, QVariant());
        // Deleting the account last leaves its movements and transfer legs in place, with no
        // account row behind them.
        arch->db().exec(u"DELETE FROM tab_conti WHERE ID = ?"_s, {gone});
        return arch;
    }();
    return a;
}

// ASSERT_* inside a helper returns only from the helper; a caller that must stop checks
// HasFatalFailure, as the first comparison test does.
template <class Row>
void expectSame(const std::vector<Row>& got, const std::vector<Row>& want, const char* table, const QString& what)
{
    ASSERT_EQ(got.size(), want.size()) << table << " " << what.toStdString();
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << table << " row " << i << " " << what.toStdString();
}

// Labels any failure with the inputs, then compares the tables in order; the first one that
// differs stops the comparison.
void expectSameSummary(store::TDM& dm, const SummaryInputs& in)
{
    const QString what = QStringLiteral("year %1 period %2 %3 %4")
                             .arg(in.year)
                             .arg(in.period)
                             .arg(in.amount == AmountBasis::IvaInclusa ? u"IVA inclusa"_s : u"IVA esclusa"_s)
                             .arg(in.date == DateBasis::DataMovimento ? u"data movimento"_s : u"competenza"_s);
    const Riepilogo got = Calcola(dm.ConnessioneDB(), in);
    const Riepilogo want = test::referenceSummary(dm, in);
    expectSame(got.VTRiepilogoConti, want.VTRiepilogoConti, "VTRiepilogoConti", what);
    expectSame(got.VTRiepilogoCategorie, want.VTRiepilogoCategorie, "VTRiepilogoCategorie", what);
    expectSame(got.VTMovimenti, want.VTMovimenti, "VTMovimenti", what);
    expectSame(got.VTRiepilogoAnagrafiche, want.VTRiepilogoAnagrafiche, "VTRiepilogoAnagrafiche", what);
    expectSame(got.VTSaldoGiornaliero, want.VTSaldoGiornaliero, "VTSaldoGiornaliero", what);
}

TEST(PeriodSummary, EqualsTheRowByRowReferenceOnEveryPeriodAndBasis)
{
    Archive* a = variedArchive();
    // 13 periods (0 for the year) × 2 amount bases × 2 date bases = 52 comparisons.
    for (int period = 0; period <= 12; ++period)
        for (AmountBasis amount : {AmountBasis::IvaInclusa, AmountBasis::IvaEsclusa})
            for (DateBasis date : {DateBasis::DataMovimento, DateBasis::DataCompetenza}) {
                SummaryInputs in;
                in.year = 2024;
                in.period = period;
                in.amount = amount;
                in.date = date;
                // Competence dates appear in the movement rows, and are compared, only on the
                // competence basis.
                in.analisiPeriodo = date == DateBasis::DataCompetenza;
                expectSameSummary(*a->dm, in);
                // Stops at the first differing summary, so one fault is reported once rather than
                // for every remaining combination.
                if (HasFatalFailure())
                    return;
            }
}

TEST(PeriodSummary, EqualsTheReferenceOnTheFirstYearAndOnAnEmptyYear)
{
    Archive* a = variedArchive();
    // The first generated year, one of its months, a month of 2025, and 2030, a year outside the
    // generated data.
    for (const auto& [year, period] : {std::pair{2022, 0}, {2022, 1}, {2025, 2}, {2030, 0}})
        for (DateBasis date : {DateBasis::DataMovimento, DateBasis::DataCompetenza}) {
            SummaryInputs in;
            in.year = year;
            in.period = period;
            in.amount = AmountBasis::IvaEsclusa;
            in.date = date;
            expectSameSummary(*a->dm, in);
        }
}

// The comparison above only means something if the awkward rows show up.
TEST(PeriodSummary, TheVariedArchiveReachesItsAwkwardRows)
{
    Archive* a = variedArchive();
    SummaryInputs in;
    in.year = 2024;
    in.period = 0;
    const Riepilogo r = Calcola(a->db(), in);
    auto has = [&](auto pred) { return std::any_of(r.VTMovimenti.begin(), r.VTMovimenti.end(), pred); };
    // Transfer legs are described by texts starting with these prefixes, one for each direction.
    EXPECT_TRUE(has([](const RigaMovimento& m) { return m.operazione.startsWith(u"[Deposito sul conto: "_s); }));
    EXPECT_TRUE(has([](const RigaMovimento& m) { return m.operazione.startsWith(u"[Prelievo dal conto: "_s); }));
    // An edge row whose category row is missing is listed with an empty category.
    EXPECT_TRUE(has([](const RigaMovimento& m) { return m.operazione == u"Bordo"_s && m.categoria.isEmpty(); }));
    EXPECT_TRUE(has([](const RigaMovimento& m) { return m.riferimento_data_doc.contains(QChar(13)); }));
    EXPECT_TRUE(has([](const RigaMovimento& m) { return m.riferimento_data_doc.startsWith(u"Data Doc.: "_s); }));
    EXPECT_FALSE(r.VTMovimenti.front().categoria.size());   // uncategorised rows come first
    const auto noCode = std::find_if(r.VTRiepilogoAnagrafiche.begin(), r.VTRiepilogoAnagrafiche.end(),
                                     [](const RigaAnagrafica& c) { return c.anagrafica == u"Senza codice ()"_s; });
    ASSERT_NE(noCode, r.VTRiepilogoAnagrafiche.end());
    EXPECT_GT(noCode->n_movimenti, 0);
    // 2024 is a leap year, so one daily row per day makes 366.
    EXPECT_EQ(r.VTSaldoGiornaliero.size(), 366u);
}

// ------------------------------------------------------------ worked examples

struct Small : Archive {
    qint64 x = 0, y = 0, cat = 0;
    // A fresh archive plus one main category, Affitti. inputs() and catRow() keep the worked
    // examples short.
    Small()
    {
        x = 1;   // "Cassa"
        y = 2;   // "Banca"
        cat = w().category(u"Affitti"_s);
    }
    SummaryInputs inputs(int year, int period, DateBasis date = DateBasis::DataMovimento,
                         AmountBasis amount = AmountBasis::IvaInclusa)
    {
        SummaryInputs in;
        in.year = year;
        in.period = period;
        in.date = date;
        in.amount = amount;
        return in;
    }
    // Dereferences without a check, so the category must be in the result.
    const RigaCategoria& catRow(const Riepilogo& r)
    {
        return *std::find_if(r.VTRiepilogoCategorie.begin(), r.VTRiepilogoCategorie.end(),
                             [&](const RigaCategoria& c) { return c.ID_categoria == cat; });
    }
};

TEST(PeriodSummary, CompetenceSpreadsTheAmountAndRoundsEachShare)
{
    Small s;
    SummaryWriter::Mov m;
    m.tipo = 1;
    m.data = at(2025, 4, 20);   // outside the competence period on purpose
    m.importo = 300.0;
    m.categoria = s.cat;
    m.compInizio = QDate(2025, 1, 1);
    m.compFine = QDate(2025, 3, 31);
    s.w().movement(m);
    // 300 over 2025-01-01..03-31 is 90 days. January's 31 days give 300 × 31 ÷ 90 = 103.333…, kept
    // as 103.33. February gives 93.33 and March 103.33. April has no overlap. The whole year takes
    // all 90 days, 300.00.
    const struct { int period; double share; } cases[] = {
        {1, 103.33}, {2, 93.33}, {3, 103.33}, {4, 0.0}, {0, 300.0},
    };
    for (const auto& c : cases) {
        const Riepilogo r = Calcola(s.db(), s.inputs(2025, c.period, DateBasis::DataCompetenza));
        const RigaCategoria& row = s.catRow(r);
        EXPECT_EQ(row.uscite, eur(c.share)) << "period " << c.period;
        // A movement is counted only where its competence period overlaps; the three monthly
        // shares sum to 299.99.
        EXPECT_EQ(row.numero_movimenti, c.share ? 1 : 0) << "period " << c.period;
        // The detailed analysis lists the whole amount.
        ASSERT_EQ(r.VTMovimenti.size(), c.share ? 1u : 0u) << "period " << c.period;
        if (c.share) {
            EXPECT_EQ(r.VTMovimenti[0].uscite, eur(300.0));
        }
    }
    // On the movement date the payment belongs to April only.
    EXPECT_EQ(s.catRow(Calcola(s.db(), s.inputs(2025, 4))).uscite, eur(300.0));
    EXPECT_EQ(s.catRow(Calcola(s.db(), s.inputs(2025, 1))).uscite, Money());
}

// The VAT is taken off the amount as money, then the net is rounded, in every
// table: 2.675 less 0.10 is 2.58 (the doubles' difference, 2.57499…, gave 2.57).
TEST(PeriodSummary, VatExcludedAmountsAreTakenOffAsMoney)
{
    // 1.015 − 0.01 = 1.005 rounds up to 1.01, and 99.995 − 9.995 is exactly 90.00.
    struct Case { double importo, iva; double net; };
    const Case cases[] = {
        {2.675, 0.10, 2.58},
        {1.015, 0.01, 1.01},
        {0.3, 0.1, 0.20},
        {99.995, 9.995, 90.0},
    };
    for (const Case& c : cases) {
        Small s;
        const qint64 contact = s.w().contact(u"Rossi"_s, u"R1"_s);
        SummaryWriter::Mov m;
        m.tipo = 0;
        m.data = at(2025, 5, 7);
        m.importo = c.importo;
        m.iva = c.iva;
        m.categoria = s.cat;
        m.controparte = contact;
        s.w().movement(m);
        const SummaryInputs in = s.inputs(2025, 5, DateBasis::DataMovimento, AmountBasis::IvaEsclusa);
        const Riepilogo r = Calcola(s.db(), in);
        const std::string what = std::to_string(c.importo) + " - " + std::to_string(c.iva);
        ASSERT_EQ(r.VTMovimenti.size(), 1u);
        EXPECT_EQ(r.VTMovimenti[0].entrate, eur(c.net)) << what;
        EXPECT_EQ(s.catRow(r).entrate, eur(c.net)) << what;
        const auto a = std::find_if(r.VTRiepilogoAnagrafiche.begin(), r.VTRiepilogoAnagrafiche.end(),
                                    [&](const RigaAnagrafica& x) { return x.ID_anagrafica == contact; });
        ASSERT_NE(a, r.VTRiepilogoAnagrafiche.end());
        EXPECT_EQ(a->entrate, eur(c.net)) << what;
        // Index 6 is 7 May, the movement's day, since the daily table starts on the 1st.
        EXPECT_EQ(r.VTSaldoGiornaliero[6].Saldo, eur(c.net)) << what;
        // The competence basis over a period wholly inside the month takes it all.
        s.db().exec(u"UPDATE contalibro SET data_competenza_inizio = '2025-05-01 00:00:00',"
                    " data_competenza_fine = '2025-05-20 00:00:00'"_s);
        EXPECT_EQ(s.catRow(Calcola(s.db(), s.inputs(2025, 5, DateBasis::DataCompetenza, AmountBasis::IvaEsclusa))).entrate,
                  eur(c.net)) << what;
        // The reference must agree on the movement-date basis too.
        expectSameSummary(*s.dm, in);
    }
}

// A share is the amount times the shared days divided by the period's days,
// the division last: the share of a competence period wholly inside the
// summary period is the amount as the journal shows it.
TEST(PeriodSummary, ACompetenceShareIsExactToTheCent)
{
    Small s;
    SummaryWriter::Mov m;
    m.data = at(2025, 3, 1);
    m.importo = 1787.975;
    m.categoria = s.cat;
    m.compInizio = QDate(2025, 3, 1);
    m.compFine = QDate(2025, 4, 23);   // 54 days, 31 in March and 23 in April
    s.w().movement(m);
    // March gets 1,787.975 × 31 ÷ 54 = 1,026.4301…, kept as 1,026.43. April gets × 23 ÷ 54 =
    // 761.5449…, kept as 761.54. The year takes all 54 days; the two months sum to 1,787.97.
    const struct { int period; double share; } cases[] = {
        {0, 1787.98},   // in doubles 1,787.975 ÷ 54 × 54 came to 1,787.97
        {3, 1026.43},   // 1,026.4301
        {4, 761.54},    // 761.5449
    };
    for (const auto& c : cases) {
        const SummaryInputs in = s.inputs(2025, c.period, DateBasis::DataCompetenza);
        EXPECT_EQ(s.catRow(Calcola(s.db(), in)).uscite, eur(c.share)) << "period " << c.period;
        expectSameSummary(*s.dm, in);
    }
}

TEST(PeriodSummary, ATransferCountsOnItsAccountsAndNetsToZero)
{
    Small s;
    test::SummaryWriter w = s.w();
    // Both legs fall on 10 March: Cassa pays 100 and Banca receives it.
    w.transfer(s.x, s.y, at(2025, 3, 10, 0, 0, 0), 100.0, QVariant());
    const Riepilogo r = Calcola(s.db(), s.inputs(2025, 3));

    ASSERT_EQ(r.VTRiepilogoConti.size(), 2u);   // by name: Banca, Cassa
    EXPECT_EQ(r.VTRiepilogoConti[0].nome_conto, u"Banca"_s);
    EXPECT_EQ(r.VTRiepilogoConti[0].entrate, eur(100));
    EXPECT_EQ(r.VTRiepilogoConti[0].saldo, eur(100));
    EXPECT_EQ(r.VTRiepilogoConti[1].uscite, eur(100));
    EXPECT_EQ(r.VTRiepilogoConti[1].saldo, eur(-100));

    // Both legs have category 0 and no counterparty, so no category or contact counts them.
    for (const RigaCategoria& c : r.VTRiepilogoCategorie)
        EXPECT_EQ(c.numero_movimenti, 0) << c.nome_categoria.toStdString();
    for (const RigaAnagrafica& c : r.VTRiepilogoAnagrafiche)
        EXPECT_EQ(c.n_movimenti, 0);

    ASSERT_EQ(r.VTMovimenti.size(), 2u);
    QStringList texts;
    for (const RigaMovimento& m : r.VTMovimenti) {
        EXPECT_TRUE(m.categoria.isEmpty());
        texts << m.operazione;
    }
    texts.sort();
    EXPECT_EQ(texts, QStringList({u"[Deposito sul conto: Banca]"_s, u"[Prelievo dal conto: Cassa]"_s}));

    // The legs fall on the same day and cancel, so every day of March nets to zero.
    ASSERT_EQ(r.VTSaldoGiornaliero.size(), 31u);
    for (const RigaGiorno& d : r.VTSaldoGiornaliero)
        EXPECT_EQ(d.Saldo, Money()) << d.Data.toString(Qt::ISODate).toStdString();
}

// The legs of a transfer may fall on different days: a leg without
// description still names the other leg's account when that leg lies outside
// the period.
TEST(PeriodSummary, ATransferLegNamesTheOtherLegOutsideThePeriod)
{
    Small s;
    // Only the receipt leg moves into February; the payment stays on 31 January.
    const auto [out, in] = s.w().transfer(s.x, s.y, at(2025, 1, 31, 0, 0, 0), 40.0, QVariant());
    s.db().exec(u"UPDATE contalibro SET data_operazione = ? WHERE ID = ?"_s, {store::dates::toDb(at(2025, 2, 1, 0, 0, 0)), in});
    // Each month shows one leg, and each leg's text names the other account although that leg lies
    // in the other month.
    const struct { int period; qint64 id; const char* text; } cases[] = {
        {1, out, "[Deposito sul conto: Banca]"},
        {2, in, "[Prelievo dal conto: Cassa]"},
    };
    for (const auto& c : cases) {
        const Riepilogo r = Calcola(s.db(), s.inputs(2025, c.period));
        ASSERT_EQ(r.VTMovimenti.size(), 1u) << c.period;
        EXPECT_EQ(r.VTMovimenti[0].ID, c.id) << c.period;
        EXPECT_EQ(r.VTMovimenti[0].operazione, QString::fromUtf8(c.text)) << c.period;
        expectSameSummary(*s.dm, s.inputs(2025, c.period));
    }
}

TEST(PeriodSummary, PeriodEdgesAndTimesOfDay)
{
    Small s;
    test::SummaryWriter w = s.w();
    // An opening balance with a third decimal; after the 10.00 January payment, February's carried
    // balance is expected as 990.00.
    s.db().exec(u"UPDATE tab_conti SET saldo_iniziale = 1000.004 WHERE ID = 1"_s);
    auto pay = [&](const QDateTime& when, double amount, int tipo = 1) {
        SummaryWriter::Mov m;
        m.conto = s.x;
        m.tipo = tipo;
        m.data = when;
        m.importo = amount;
        m.categoria = s.cat;
        w.movement(m);
    };
    pay(at(2024, 1, 31, 23, 59, 59), 10.0);        // the day before February
    pay(at(2024, 2, 1, 0, 0, 0), 1.005, 0);        // first instant of February
    pay(at(2024, 2, 29, 23, 59, 59), 20.0);       // last instant of a leap February
    pay(at(2024, 3, 1, 0, 0, 0), 5.0);
    const Riepilogo feb = Calcola(s.db(), s.inputs(2024, 2));
    // Index 1 is Cassa, since accounts sort Banca, Cassa.
    const RigaConto& cassa = feb.VTRiepilogoConti[1];
    EXPECT_EQ(cassa.saldo_precedente, eur(990.0));
    // The 1.005 receipt is expected as 1.01, its half rounded up.
    EXPECT_EQ(cassa.entrate, eur(1.01));
    EXPECT_EQ(cassa.uscite, eur(20.0));
    // 990.00 + 1.01 − 20.00 = 971.01.
    EXPECT_EQ(cassa.saldo, eur(971.01));
    const RigaConto& banca = feb.VTRiepilogoConti[0];   // no movements: its opening balance throughout
    EXPECT_EQ(banca.saldo_precedente, Money());
    EXPECT_EQ(banca.saldo, Money());
    ASSERT_EQ(feb.VTSaldoGiornaliero.size(), 29u);
    // Only 1 and 29 February have movements: +1.01 and −20.00.
    EXPECT_EQ(feb.VTSaldoGiornaliero.front().Saldo, eur(1.01));
    EXPECT_EQ(feb.VTSaldoGiornaliero.back().Saldo, eur(-20.0));
    // The balance at the end of one month is the previous balance of the next.
    const Riepilogo mar = Calcola(s.db(), s.inputs(2024, 3));
    EXPECT_EQ(mar.VTRiepilogoConti[1].saldo_precedente, cassa.saldo);
    // Daily rows follow the calendar: 366 for the leap year 2024, 365 for 2023.
    EXPECT_EQ(Calcola(s.db(), s.inputs(2024, 0)).VTSaldoGiornaliero.size(), 366u);
    EXPECT_EQ(Calcola(s.db(), s.inputs(2023, 0)).VTSaldoGiornaliero.size(), 365u);
}

// The balance before the period comes from the running totals when they are
// exact: an amount from 1e11 up (which cents() rounds otherwise) sends it back
// to the movements, and a date stored past the last second of the month
// before stays out of it, as the plain comparison of texts leaves it out.
TEST(PeriodSummary, TheBalanceBeforeThePeriodIsExactWhateverIsStored)
{
    Small s;
    // Raw SQL stores the date text exactly as given, fractions of a second included.
    auto add = [&](const char* when, int tipo, double amount) {
        s.db().exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo) VALUES (?, ?, ?, ?)"_s,
                    {s.x, tipo, QString::fromLatin1(when), amount});
        return s.db().scalar(u"SELECT last_insert_rowid()"_s).toLongLong();
    };
    const qint64 large = add("2024-01-10 09:00:00", 0, 40246462723768.27);   // …828 through cents()
    add("2024-01-15 12:00:00", 0, 10.0);
    // Stored at 23:59:59.500, above the text 2024-01-31 23:59:59 that bounds the balance before
    // February, and below 2024-02-01 00:00:00.
    add("2024-01-31 23:59:59.500", 1, 1.005);
    auto before = [&](int period) { return Calcola(s.db(), s.inputs(2024, period)).VTRiepilogoConti[1].saldo_precedente; };

    // The single large amount makes mayHoldLargeAmounts true; deleting it below makes it false
    // again.
    EXPECT_TRUE(store::mayHoldLargeAmounts(s.db()));
    EXPECT_EQ(before(2), Money::fromCents(4024646272377827));
    s.db().exec(u"DELETE FROM contalibro WHERE ID = ?"_s, {large});
    EXPECT_FALSE(store::mayHoldLargeAmounts(s.db()));
    // Without the large amount, only the 10.00 counts before February; before March the 1.005
    // payment counts too, giving 10.00 − 1.01 = 8.99.
    EXPECT_EQ(before(2), eur(10.0));
    EXPECT_EQ(before(3), eur(8.99));
    for (const int period : {1, 2, 3})
        expectSameSummary(*s.dm, s.inputs(2024, period));
}

TEST(PeriodSummary, NamesSubcategoriesAndEmptyValues)
{
    Small s;
    test::SummaryWriter w = s.w();
    const qint64 sub = w.category(u"Uffici"_s, s.cat);
    const qint64 noCode = w.contact(u"Rossi"_s, QVariant());
    SummaryWriter::Mov m;
    m.tipo = 1;
    m.data = at(2025, 6, 5);
    m.importo = 50.0;          // no VAT amount stored
    m.categoria = sub;
    m.controparte = noCode;
    m.operazione = QStringLiteral("Affitto giugno");
    w.movement(m);
    const Riepilogo r = Calcola(s.db(), s.inputs(2025, 6, DateBasis::DataMovimento, AmountBasis::IvaEsclusa));

    const auto& cats = r.VTRiepilogoCategorie;
    const auto main = std::find_if(cats.begin(), cats.end(), [&](const RigaCategoria& c) { return c.ID_categoria == s.cat; });
    ASSERT_NE(main, cats.end());
    ASSERT_NE(main + 1, cats.end());
    // Figures are per category ID and not rolled up: the main category counts none of its
    // subcategory's movements.
    EXPECT_EQ(main->numero_movimenti, 0);
    // The subcategory's row comes right after its main category's row.
    EXPECT_EQ((main + 1)->nome_categoria, u"Affitti -> Uffici"_s);
    EXPECT_EQ((main + 1)->categoria_principale, u"Affitti"_s);
    EXPECT_EQ((main + 1)->numero_movimenti, 1);    // counted, though the amount has no value
    EXPECT_EQ((main + 1)->uscite, Money());

    ASSERT_EQ(r.VTMovimenti.size(), 1u);
    EXPECT_EQ(r.VTMovimenti[0].categoria, u"Affitti -> Uffici"_s);
    EXPECT_EQ(r.VTMovimenti[0].denominazione, u""_s);   // no code: no counterparty text
    EXPECT_EQ(r.VTMovimenti[0].uscite, Money());

    const auto c = std::find_if(r.VTRiepilogoAnagrafiche.begin(), r.VTRiepilogoAnagrafiche.end(),
                                [&](const RigaAnagrafica& a) { return a.ID_anagrafica == noCode; });
    ASSERT_NE(c, r.VTRiepilogoAnagrafiche.end());
    // The contact summary's own name text keeps the missing code as empty parentheses.
    EXPECT_EQ(c->anagrafica, u"Rossi ()"_s);
    EXPECT_EQ(c->n_movimenti, 1);
}

// Names and contact codes sort the Italian way, as in every other list of the
// program: case and accents ignored, so "Émile" comes between "alfa" and
// "Zeta", and the code "à03" between "A02" and "b01".
TEST(PeriodSummary, NamesInItalianOrder)
{
    Small s;
    test::SummaryWriter w = s.w();
    // Categories and contacts are emptied first so only these names take part, while the archive's
    // Cassa and Banca accounts stay.
    s.db().exec(u"DELETE FROM tab_cat_movimenti"_s);
    s.db().exec(u"DELETE FROM anagrafiche"_s);
    for (const auto& [name, code] : {std::pair{"Zeta", "b01"}, {"Émile", "à03"}, {"alfa", "A02"}}) {
        const QString n = QString::fromUtf8(name);
        w.account(n);
        w.contact(n, QString::fromUtf8(code));
        SummaryWriter::Mov m;
        m.data = at(2025, 5, 5);
        m.importo = 1.0;
        m.categoria = w.category(n);
        w.movement(m);
    }
    const Riepilogo r = Calcola(s.db(), s.inputs(2025, 5));
    QStringList conti, categorie, movimenti, anagrafiche, codici;
    for (const RigaConto& c : r.VTRiepilogoConti)
        conti << c.nome_conto;
    for (const RigaCategoria& c : r.VTRiepilogoCategorie)
        categorie << c.nome_categoria;
    for (const RigaMovimento& m : r.VTMovimenti)
        movimenti << m.categoria;
    for (const RigaAnagrafica& a : r.VTRiepilogoAnagrafiche) {
        anagrafiche << a.denominazione;
        codici << a.codice;
    }
    const QStringList italian = {u"alfa"_s, QString::fromUtf8("Émile"), u"Zeta"_s};
    // Accounts include Banca and Cassa; with case and accents ignored, the order is alfa, Banca,
    // Cassa, Émile, Zeta.
    EXPECT_EQ(conti, QStringList({u"alfa"_s, u"Banca"_s, u"Cassa"_s, QString::fromUtf8("Émile"), u"Zeta"_s}));
    EXPECT_EQ(categorie, italian);
    EXPECT_EQ(movimenti, italian);
    EXPECT_EQ(anagrafiche, italian);
    EXPECT_EQ(codici, QStringList({u"A02"_s, QString::fromUtf8("à03"), u"b01"_s}));
}

TEST(PeriodSummary, AnArchiveWithoutMasterDataStillHasItsDays)
{
    Small s;
    // With accounts, categories and contacts gone, the other tables are empty, but each of April's
    // 30 days still gets a daily row.
    s.db().exec(u"DELETE FROM tab_conti"_s);
    s.db().exec(u"DELETE FROM tab_cat_movimenti"_s);
    s.db().exec(u"DELETE FROM anagrafiche"_s);
    const Riepilogo r = Calcola(s.db(), s.inputs(2025, 4));
    EXPECT_TRUE(r.VTRiepilogoConti.empty());
    EXPECT_TRUE(r.VTRiepilogoCategorie.empty());
    EXPECT_TRUE(r.VTRiepilogoAnagrafiche.empty());
    EXPECT_TRUE(r.VTMovimenti.empty());
    EXPECT_EQ(r.VTSaldoGiornaliero.size(), 30u);
}

} // namespace

// On the competence basis a movement of the period without a competence
// period counts in no category; the summary says how many and how much, on
// the amounts' basis, and every printout carries the line under its title.
TEST(SummaryBasis, NamesTheBasisAndWhatTheCompetenceBasisLeavesOut)
{
    Small s;
    // Each movement goes to Small's category Affitti, with optional competence dates.
    auto mov = [&s](int tipo, QDateTime when, double amount, QVariant iva, QDate from = {}, QDate to = {}) {
        SummaryWriter::Mov m;
        m.tipo = tipo;
        m.data = when;
        m.importo = amount;
        m.iva = iva;
        m.categoria = s.cat;
        m.compInizio = from;
        m.compFine = to;
        s.w().movement(m);
    };
    mov(0, at(2025, 3, 10), 122.0, 22.0);                                          // left out
    mov(1, at(2025, 3, 12), 30.5, QVariant());                                     // left out
    mov(1, at(2025, 3, 14), 40.0, QVariant(), QDate(2025, 3, 1), QDate(2025, 3, 31)); // counted
    mov(0, at(2025, 4, 1), 99.0, QVariant());                                      // another month
    s.w().transfer(s.x, s.y, at(2025, 3, 20), 500.0, QVariant());                  // no category at all

    const SummaryInputs gross = s.inputs(2025, 3, DateBasis::DataCompetenza);
    const SummaryInputs net = s.inputs(2025, 3, DateBasis::DataCompetenza, AmountBasis::IvaEsclusa);
    // Two March movements have no competence period: 122.00 received and 30.50 paid. The transfer
    // has no category and is not among them.
    const CompetenceLeftOut a = competenceLeftOut(s.db(), gross);
    EXPECT_EQ(a.movimenti, 2);
    EXPECT_EQ(a.entrate, eur(122.0));
    EXPECT_EQ(a.uscite, eur(30.5));
    // Net of VAT, the left-out receipt is 122 − 22 = 100.00.
    EXPECT_EQ(competenceLeftOut(s.db(), net).entrate, eur(100.0));
    // the figures themselves are unchanged: the category holds the one counted payment
    EXPECT_EQ(s.catRow(Calcola(s.db(), gross)).uscite, eur(40.0));
    EXPECT_EQ(s.catRow(Calcola(s.db(), gross)).entrate, Money());

    // One line per amount basis on the movement date; on the competence basis, a line giving the
    // count and sums in the given currency, worded in the singular for one movement, and a line
    // for none.
    const struct {
        SummaryInputs in;
        CompetenceLeftOut out;
        const char* line;
    } cases[] = {
        {s.inputs(2025, 3), {}, "Importi IVA inclusa, per data del movimento."},
        {s.inputs(2025, 3, DateBasis::DataMovimento, AmountBasis::IvaEsclusa), {}, "Importi IVA esclusa, per data del movimento."},
        {gross, a,
         "Importi IVA inclusa; categorie per data di competenza, il resto per data del movimento. 2 movimenti del periodo "
         "senza periodo di competenza non sono conteggiati nelle categorie (entrate € 122,00, uscite € 30,50)."},
        {net, {1, eur(5.0), Money()},
         "Importi IVA esclusa; categorie per data di competenza, il resto per data del movimento. 1 movimento del periodo "
         "senza periodo di competenza non è conteggiato nelle categorie (entrate € 5,00, uscite € 0,00)."},
        {gross, {}, "Importi IVA inclusa; categorie per data di competenza, il resto per data del movimento. "
                    "Nessun movimento del periodo è senza periodo di competenza."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summaryBasis(c.in, c.out, QStringLiteral("€")), QString::fromUtf8(c.line));

    const QString line = summaryBasis(gross, a, QStringLiteral("€"));
    // Every summary layout must carry the basis line in its BASE item, fitting its rect and placed
    // below the TITOLO item.
    for (const StampaKind k : {StampaKind::Completo, StampaKind::Conti, StampaKind::CategorieSintetica,
                               StampaKind::CategorieDettagliata, StampaKind::Anagrafiche, StampaKind::SaldoGiornaliero}) {
        SCOPED_TRACE(layoutName(k).toStdString());
        const reports::Layout layout =
            reports::loadLayoutFrom(QStringLiteral(":/reports/") + layoutName(k) + QStringLiteral(".json"), QString());
        const reports::Document doc = reports::paginate(layout, summaryReportData(Calcola(s.db(), gross),
                                                                                  QStringLiteral("RIEPILOGO"), line));
        ASSERT_GE(doc.pageCount(), 1);
        const reports::PlacedItem* item = doc.pages[0].findNamed(QStringLiteral("BASE"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text, line);
        EXPECT_GE(item->lines.size(), 1);
        // the whole line fits its place under the title
        EXPECT_LE(double(item->lines.size()) * item->lineHeight, item->rect.height() + 0.01);
        EXPECT_GE(item->rect.top(), doc.pages[0].findNamed(QStringLiteral("TITOLO"))->rect.bottom() - 0.01);
    }
}

// The complete summary as a worksheet holds data: no page numbers or print
// dates, each table's headings once although its pages reprint them, a blank
// row before each table, the daily amounts and their labelled total in the
// currency format like every other amount.
TEST(SummarySheet, TheCompleteSummaryIsOneBlockPerTable)
{
    Small s;
    for (int day = 0; day < 200; ++day) {   // enough days for the daily table to take pages
        SummaryWriter::Mov m;
        // Receipts and payments alternate, one a day from 1 January, with amounts from 10 upward.
        m.tipo = day % 2;
        m.data = at(2025, 1, 1).addDays(day);
        m.importo = 10.0 + day;
        m.categoria = s.cat;
        s.w().movement(m);
    }
    const SummaryInputs in = s.inputs(2025, 0);
    const reports::Layout layout = reports::loadLayoutFrom(QStringLiteral(":/reports/riepilogo_completo.json"), QString());
    reports::RenderOptions options;
    // A print date is set so its absence from the sheet can be checked.
    options.printDate = QDateTime(QDate(2026, 5, 15), QTime(10, 30));
    const reports::Document doc = reports::paginate(
        layout, summaryReportData(Calcola(s.db(), in), QStringLiteral("RIEPILOGO RELATIVO ALL'ANNO: 2025"),
                                  summaryBasis(in, {}, QStringLiteral("€"))),
        options);
    ASSERT_GE(doc.pageCount(), 4);   // the daily table runs over several pages
    test::TestHome dir;
    const QString path = dir.path() + QStringLiteral("/riepilogo.xlsx");
    QString error;
    ASSERT_TRUE(reports::writeXlsx(reports::documentSheet(doc, QStringLiteral("Riepilogo"), QStringLiteral("€")), path, &error))
        << error.toStdString();
    CLB_REQUIRE_UNZIP();
    const test::Sheet sheet = test::readSheet(path);

    QMap<QString, int> seen;
    // Counts each string cell's value, to check which texts appear exactly once.
    for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it)
        if (it->type == QLatin1String("s"))
            ++seen[it->value];
    for (const char* once : {"RIEPILOGO RELATIVO ALL'ANNO: 2025", "Importi IVA inclusa, per data del movimento.",
                             "Riepilogo conti gestiti", "Riepilogo categorie", "Riepilogo anagrafiche", "Riepilogo giornaliero",
                             "Totale saldo:"})
        EXPECT_EQ(seen.value(QString::fromUtf8(once)), 1) << once;
    EXPECT_EQ(seen.value(QStringLiteral("Saldo")), 4);   // one column heading in each of the four tables
    for (auto it = seen.begin(); it != seen.end(); ++it)
        EXPECT_FALSE(QRegularExpression(QStringLiteral("^\\d+ di \\d+$")).match(it.key()).hasMatch()) << it.key().toStdString();
    EXPECT_TRUE(sheet.find(QStringLiteral("15/05/2026")).isEmpty());   // the print date stays on paper

    // every day's amount and the total are figures in the currency format
    const QString headingRef = sheet.find(QStringLiteral("Riepilogo giornaliero"));
    // References are a single column letter followed by the row, so mid(1) is the row number.
    const int headingRow = headingRef.mid(1).toInt();
    ASSERT_GT(headingRow, 1);
    EXPECT_TRUE(sheet.at(QStringLiteral("A%1").arg(headingRow - 1)).value.isEmpty());   // a blank row before the table
    const QString totalRef = sheet.find(QStringLiteral("Totale saldo:"));
    const int totalRow = totalRef.mid(1).toInt();
    int days = 0;
    // From two rows under the heading, past the column headings, up to the total row: a numeric
    // cell outside column A without a date format is that day's amount.
    for (int row = headingRow + 2; row < totalRow; ++row) {
        QString amountCol;
        for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it)
            if (it.key().mid(1).toInt() == row && it.key().left(1) != QLatin1String("A") && it->type == QLatin1String("n")
                && !it->format.contains(QLatin1String("dd/mm")))
                amountCol = it->format;
        if (amountCol.isEmpty())
            continue;
        ++days;
        EXPECT_TRUE(amountCol.contains(QStringLiteral("€"))) << row << " " << amountCol.toStdString();
    }
    // At least the 200 days with movements must show an amount in the currency format.
    EXPECT_GE(days, 200);
    bool totalIsMoney = false;
    // The total row must hold a numeric cell whose format carries the currency.
    for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it)
        if (it.key().mid(1).toInt() == totalRow && it->type == QLatin1String("n"))
            totalIsMoney = it->format.contains(QStringLiteral("€"));
    EXPECT_TRUE(totalIsMoney);
}
