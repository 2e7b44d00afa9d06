// The due-date list on 50,000 due dates (half of them paid), default filters
// ("Da Pagare", period "Tutto"): one recomputation of the page, grid rows
// included, against a bare read of the same rows' columns from scadenzario
// with no joins and no computed fields.
#include <benchmark/benchmark.h>
#include "RatioReporter.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include "core/duedates/DueDateQuery.h"
#include "core/store/StatementReader.h"
#include "core/store/TDM.h"
#include "generator/ArchiveGenerator.h"
#include "ui/duedates/TFElencoScadenze.h"
#include "ui/kit/AppContext.h"
#include "ui/kit/GridView.h"
#include "ui/kit/PromptService.h"

namespace {

using namespace clb;

// Built in main in this order. The page is built on the context, and the context on the archive
// and the prompt service.
std::unique_ptr<store::TDM> g_dm;
std::unique_ptr<ui::kit::DialogPromptService> g_prompt;
std::unique_ptr<ui::kit::AppContext> g_ctx;
std::unique_ptr<ui::duedates::TFElencoScadenze> g_page;

// The bare read: the columns the list shows, the rows the default filter keeps.
void bareScan(const QString& where)
{
    // The filter is appended as is, so an empty string reads the whole table.
    store::StatementReader r(g_dm->ConnessioneDB(), QStringLiteral(
        "SELECT ID, tipo_scadenza, data_scadenza, ID_controparte, ID_conto, operazione, ID_categoria, pagato, importo,"
        " riferimento, data_documento FROM scadenzario") + where);
    // Every column is read through its typed accessor, so the bare scan still pays for converting
    // each value, just without joins or computed fields.
    qint64 rows = 0;
    while (r.next()) {
        benchmark::DoNotOptimize(r.integer(0));
        benchmark::DoNotOptimize(r.integer(1));
        benchmark::DoNotOptimize(r.text(2));
        benchmark::DoNotOptimize(r.integer(3));
        benchmark::DoNotOptimize(r.integer(4));
        benchmark::DoNotOptimize(r.text(5));
        benchmark::DoNotOptimize(r.integer(6));
        benchmark::DoNotOptimize(r.integer(7));
        benchmark::DoNotOptimize(r.real(8));
        benchmark::DoNotOptimize(r.text(9));
        benchmark::DoNotOptimize(r.text(10));
        ++rows;
    }
    benchmark::DoNotOptimize(rows);
}

// The same read through the general driver path (a value object per column),
// as the journal's benchmark reads its bare select.
void bareSelect(const QString& where)
{
    // Same statement and filter as bareScan. Only the way values are fetched differs, so the ratio
    // between the two isolates the driver's general path.
    store::Query q(g_dm->ConnessioneDB(), QStringLiteral(
        "SELECT ID, tipo_scadenza, data_scadenza, ID_controparte, ID_conto, operazione, ID_categoria, pagato, importo,"
        " riferimento, data_documento FROM scadenzario") + where);
    q.exec();
    qint64 rows = 0;
    while (q.next()) {
        // 11 matches the number of columns in the select list above.
        for (int i = 0; i < 11; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    benchmark::DoNotOptimize(rows);
}

// pagato = 0 keeps the rows the page's default "Da Pagare" filter shows.
void BM_BareSelect_DaPagare(benchmark::State& state)
{
    for (auto _ : state)
        bareSelect(QStringLiteral(" WHERE pagato = 0"));
}

void BM_BareScan_DaPagare(benchmark::State& state)
{
    for (auto _ : state)
        bareScan(QStringLiteral(" WHERE pagato = 0"));
}

// The page's own recomputation with its default filters, grid rows included. Reading the grid's
// row count keeps the result in use.
void BM_ElencoScadenze_DaPagare(benchmark::State& state)
{
    for (auto _ : state) {
        g_page->CalcolaScad();
        benchmark::DoNotOptimize(g_page->grid()->rowCount());
    }
}

// No filter, so every due date is read, matching the every-state query below.
void BM_BareScan_Tutti(benchmark::State& state)
{
    for (auto _ : state)
        bareScan(QString());
}

// The query alone, with no page and no grid, for every state. Its pair is BM_BareScan_Tutti.
void BM_CalcolaScad_Tutti(benchmark::State& state)
{
    duedates::DueFilter f;
    f.stato = duedates::Stato::Tutti;
    for (auto _ : state) {
        duedates::DueResult r = duedates::CalcolaScad(g_dm->ConnessioneDB(), g_dm->clock(), f);
        benchmark::DoNotOptimize(r.rows.size());
    }
}

} // namespace

BENCHMARK(BM_BareScan_DaPagare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareSelect_DaPagare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ElencoScadenze_DaPagare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareScan_Tutti)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CalcolaScad_Tutti)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::GeneratorOptions o;
    // Few movements are needed, since only the due-date list is measured.
    o.movements = 1000;
    o.dueDates = 50000;
    // Half of the 50,000 are marked paid, so about 25,000 rows pass the default filter.
    o.paidShare = 0.5;
    o.contacts = 2000;
    const QString path = dir.path() + QStringLiteral("/Archivi/Bench.clb");
    // The folder must exist before the generator writes the archive into it.
    QDir().mkpath(dir.path() + QStringLiteral("/Archivi"));
    const bench::GeneratedCounts counts = bench::generateArchive(path, o);
    std::printf("archive: %d due dates\n", counts.dueDates);
    g_dm = std::make_unique<store::TDM>(store::AppPaths(dir.path()));
    g_dm->ConnectionDB(path);
    g_prompt = std::make_unique<ui::kit::DialogPromptService>();
    g_ctx = std::make_unique<ui::kit::AppContext>(*g_dm, *g_prompt);
    g_page = std::make_unique<ui::duedates::TFElencoScadenze>(*g_ctx);
    // A fixed size gives every run the same grid. The first CalcolaScad outside the timing means
    // the timed iterations all recompute a page that has already been shown once.
    g_page->resize(1400, 800);
    g_page->CalcolaScad();
    std::printf("listed with the default filters: %d\n", g_page->grid()->rowCount());

    benchmark::Initialize(&argc, argv);
    clb::bench::RatioReporter rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    // Real time is what the user waits (limit 3); CPU time is printed too.
    rec.printRatio("due-date list / bare scan", "BM_ElencoScadenze_DaPagare", "BM_BareScan_DaPagare");
    // The real-time ratio keeps its plain "ratio: ... =" line, and the CPU ratio gets a line of
    // its own.
    if (const double b = rec.cpu("BM_BareScan_DaPagare"); b > 0)
        std::printf("ratio: due-date list / bare scan, cpu time = %.2f\n", rec.cpu("BM_ElencoScadenze_DaPagare") / b);
    rec.printRatio("due-date list / bare select through the driver's general path", "BM_ElencoScadenze_DaPagare",
                   "BM_BareSelect_DaPagare", true);
    rec.printRatio("due-date query, every state, without the grid / bare scan", "BM_CalcolaScad_Tutti",
                   "BM_BareScan_Tutti", true);
    // Torn down in reverse of construction: the page goes before the context it was built on, and
    // the context before the archive it refers to.
    g_page.reset();
    g_ctx.reset();
    g_dm.reset();
    return 0;
}
