// The home page's account summary: one grouped statement for all accounts
// against one pair of statements per account.
#include <benchmark/benchmark.h>
#include "RatioReporter.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include "generator/ArchiveGenerator.h"
#include "core/journal/AccountSummary.h"
#include "core/store/TDM.h"

namespace {

// Opened in main before the benchmarks run. Both benchmarks only read from this archive.
clb::store::TDM* g_dm = nullptr;

void BM_SummaryOneStatement(benchmark::State& state)
{
    // The result is passed to DoNotOptimize so that the whole computation is kept.
    for (auto _ : state)
        benchmark::DoNotOptimize(clb::journal::RiepilogoConti(g_dm->ConnessioneDB()));
}

// The per-account form: an opening-balance list, then two sums per account.
void BM_SummaryPerAccount(benchmark::State& state)
{
    clb::store::Database& db = g_dm->ConnessioneDB();
    for (auto _ : state) {
        // The accounts are listed once per iteration, and each account then costs two more
        // statements. With 30 accounts, that is 1 + 60 = 61 statements per iteration.
        clb::store::Query acc(db, QStringLiteral("SELECT ID, round2(saldo_iniziale) AS s FROM tab_conti ORDER BY nome"));
        acc.exec();
        clb::store::Money total;
        while (acc.next()) {
            // tipo takes the values 0 and 1, giving one sum per movement type for each account.
            for (int tipo = 0; tipo < 2; ++tipo) {
                // The query object is built anew for every sum, so its construction is counted
                // each time, just as the per-account form would do it.
                clb::store::Query q(db, QStringLiteral(
                    "SELECT SUM(round2(importo)) FROM ((contalibro "
                    "LEFT JOIN tab_cat_movimenti ON tab_cat_movimenti.ID = contalibro.ID_categoria) "
                    "INNER JOIN tab_conti ON tab_conti.ID = contalibro.ID_conto) "
                    "LEFT JOIN anagrafiche ON anagrafiche.ID = contalibro.ID_controparte "
                    "WHERE tipo_movimento = ? AND ID_conto = ?"));
                q.bind(tipo).bind(acc.value(0)).exec();
                q.next();
                // Both kinds of sum are added into one total, regardless of tipo. The total is
                // only kept alive so the work isn't optimized away.
                total += clb::store::Money::fromVariant(q.value(0));
            }
        }
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

BENCHMARK(BM_SummaryOneStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryPerAccount)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    clb::bench::GeneratorOptions opt;
    // These sizes match the label printed with the ratio at the end of main.
    opt.accounts = 30;
    opt.movements = 100000;
    const QString path = dir.path() + QStringLiteral("/home.clb");
    clb::bench::generateArchive(path, opt);
    clb::store::TDM dm{clb::store::AppPaths(dir.path())};
    dm.ConnectionDB(path);
    g_dm = &dm;

    benchmark::Initialize(&argc, argv);
    clb::bench::RatioReporter rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    rec.printRatio("account summary per account / one statement (30 accounts, 100000 movements)",
                   "BM_SummaryPerAccount", "BM_SummaryOneStatement");
    return 0;
}
