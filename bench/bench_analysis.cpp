// The period summary on 200,000 movements (30 accounts, 300 categories, 2,000
// contacts) for the last whole year of the archive, on every basis: the
// set-based computation of all five tables, against the statement-per-row
// algorithm (an aggregate statement per figure of every account, category,
// contact and day, bound values, prepared once) and against a bare scan of
// the same year's movements with the columns the summary needs (read the
// quickest way: straight through the table, which beats the date index when a
// year is a quarter of the table).
#include <benchmark/benchmark.h>
#include "RatioReporter.h"
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include "SummaryReference.h"
#include "core/analysis/PeriodSummary.h"
#include "core/store/Periods.h"
#include "core/store/StatementReader.h"
#include "core/store/TDM.h"
#include "generator/ArchiveGenerator.h"
#include "ui/analysis/TFRiepilogo.h"
#include "ui/kit/AppContext.h"
#include "ui/kit/PromptService.h"

namespace {

using namespace clb;

std::unique_ptr<store::TDM> g_dm;
constexpr int kYear = 2025;   // the generator's last year: three years of history before it

analysis::SummaryInputs inputs(int basis)
{
    analysis::SummaryInputs in;
    in.year = kYear;
    in.period = 0;
    in.amount = basis & 1 ? analysis::AmountBasis::IvaEsclusa : analysis::AmountBasis::IvaInclusa;
    in.date = basis & 2 ? analysis::DateBasis::DataCompetenza : analysis::DateBasis::DataMovimento;
    in.analisiPeriodo = true;
    return in;
}

const char* basisName(int basis)
{
    static const char* names[] = {"IVA inclusa, data movimento", "IVA esclusa, data movimento",
                                  "IVA inclusa, competenza", "IVA esclusa, competenza"};
    return names[basis];
}

void BM_BareScan(benchmark::State& state)
{
    const store::PeriodBounds b = store::yearBounds(kYear);
    for (auto _ : state) {
        store::StatementReader r(g_dm->ConnessioneDB(), QStringLiteral(
            "SELECT ID, ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, operazione, importo, iva,"
            " giro_conto, ID_giro_conto, riferimento, data_documento, data_competenza_inizio, data_competenza_fine"
            " FROM contalibro NOT INDEXED WHERE data_operazione BETWEEN ? AND ?"), {b.dbStart(), b.dbEnd()});
        qint64 n = 0;
        double sum = 0;
        while (r.next()) {
            for (int c : {0, 1, 2, 3, 4, 9, 10})
                n += r.integer(c);
            sum += r.real(7) + r.real(8);
            int len = 0;
            for (int c : {5, 6, 11, 12, 13, 14})
                benchmark::DoNotOptimize(r.utf8(c, &len));
        }
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_SetBased(benchmark::State& state)
{
    const analysis::SummaryInputs in = inputs(int(state.range(0)));
    for (auto _ : state) {
        analysis::Riepilogo r = analysis::Calcola(g_dm->ConnessioneDB(), in);
        benchmark::DoNotOptimize(r.VTMovimenti.size());
    }
    state.SetLabel(basisName(int(state.range(0))));
}

void BM_StatementPerRow(benchmark::State& state)
{
    const analysis::SummaryInputs in = inputs(int(state.range(0)));
    for (auto _ : state) {
        analysis::Riepilogo r = test::referenceSummary(*g_dm, in);
        benchmark::DoNotOptimize(r.VTMovimenti.size());
    }
    state.SetLabel(basisName(int(state.range(0))));
}

// What the user waits for on the page: all five tables computed and put
// into the four tabs' grids, for the whole year (0) or one month.
void BM_PageRecompute(benchmark::State& state)
{
    ui::kit::DialogPromptService prompt;
    ui::kit::AppContext ctx{*g_dm, prompt};
    ui::analysis::TFRiepilogo page(ctx);
    page.findChild<QSpinBox*>(QStringLiteral("EAnno"))->setValue(kYear);
    page.findChild<QComboBox*>(QStringLiteral("CBPeriodo"))->setCurrentIndex(int(state.range(0)));
    for (auto _ : state)
        page.Calcola();
    benchmark::DoNotOptimize(page.tables().VTMovimenti.size());
}

} // namespace

BENCHMARK(BM_PageRecompute)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SetBased)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StatementPerRow)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // CLB_BENCH_HOME keeps the generated archive between runs; without it, a
    // fresh one in a temporary folder.
    QTemporaryDir tmp;
    const QString home = qEnvironmentVariableIsEmpty("CLB_BENCH_HOME") ? tmp.path()
                                                                        : qEnvironmentVariable("CLB_BENCH_HOME");
    bench::GeneratorOptions o;
    o.movements = 200000;
    o.accounts = 30;
    o.contacts = 2000;
    o.mainCategories = 59;        // with their four subcategories and the template's five: 300
    o.subcategoriesPerMain = 4;
    const QString path = home + QStringLiteral("/Archivi/Bench.clb");
    QDir().mkpath(home + QStringLiteral("/Archivi"));
    if (!QFile::exists(path))
        bench::generateArchive(path, o);
    g_dm = std::make_unique<store::TDM>(store::AppPaths(home));
    g_dm->ConnectionDB(path);
    store::Database& db = g_dm->ConnessioneDB();
    std::printf("archive: %lld movements (%lld transfer legs), %lld categories, %lld contacts, %lld accounts; year %d\n",
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM contalibro")).toLongLong(),
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM contalibro WHERE giro_conto <> 0")).toLongLong(),
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM tab_cat_movimenti")).toLongLong(),
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM anagrafiche")).toLongLong(),
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM tab_conti")).toLongLong(), kYear);

    benchmark::Initialize(&argc, argv);
    clb::bench::RatioReporter rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();

    // The worst basis of each: the smallest gain over the per-row algorithm,
    // the largest cost over the bare scan; in real time, and in CPU time too,
    // since other work on a shared machine inflates real time unevenly.
    for (const bool cpu : {false, true}) {
        auto time = [&](const std::string& name) { return cpu ? rec.cpu(name) : rec.real(name); };
        double gain = 0, cost = 0;
        bool first = true;
        for (int b = 0; b <= 3; ++b) {
            const double set = time("BM_SetBased/" + std::to_string(b));
            const double row = time("BM_StatementPerRow/" + std::to_string(b));
            const double bare = time("BM_BareScan");
            if (set <= 0 || bare <= 0)
                continue;
            std::printf("basis %s%s: statement-per-row / set-based = %.1f, set-based / bare scan = %.2f\n",
                        basisName(b), cpu ? " (cpu time)" : "", row / set, set / bare);
            gain = first ? row / set : std::min(gain, row / set);
            cost = first ? set / bare : std::max(cost, set / bare);
            first = false;
        }
        if (!first) {
            const char* suffix = cpu ? ", cpu time" : "";
            std::printf("ratio: yearly summary statement-per-row / set-based%s = %.1f\n", suffix, gain);
            std::printf("ratio: yearly summary set-based / bare scan%s = %.2f\n", suffix, cost);
        }
    }
    g_dm.reset();
    return 0;
}
