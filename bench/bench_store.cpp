// Opening archives: a fresh one from the template (which runs the whole
// upgrade chain) against one that is already current.
#include <benchmark/benchmark.h>
#include "RatioReporter.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include "core/store/TDM.h"

namespace {

// Set by main before the benchmarks run, and used by both benchmarks for their files.
QTemporaryDir* g_dir = nullptr;

void BM_OpenFreshArchive(benchmark::State& state)
{
    clb::store::TDM dm{clb::store::AppPaths(g_dir->path())};
    // A static counter gives every iteration a new file, so each open starts from the template and
    // runs the upgrades.
    static int i = 0;
    for (auto _ : state) {
        // Writing the template is left out of the timing. Only opening and closing are measured.
        state.PauseTiming();
        const QString path = g_dir->path() + QStringLiteral("/fresh%1.clb").arg(i++);
        clb::store::TDM::writeTemplate(path);
        state.ResumeTiming();
        dm.ConnectionDB(path);
        dm.closeArchive();
    }
}

void BM_OpenCurrentArchive(benchmark::State& state)
{
    clb::store::TDM dm{clb::store::AppPaths(g_dir->path())};
    const QString path = g_dir->path() + QStringLiteral("/current.clb");
    // The file is prepared once: that first open upgrades it, so the timed opens find it current.
    // A file already present from an earlier run in the same process is reused.
    if (!QFile::exists(path)) {
        clb::store::TDM::writeTemplate(path);
        dm.ConnectionDB(path);
        dm.closeArchive();
    }
    for (auto _ : state) {
        dm.ConnectionDB(path);
        dm.closeArchive();
    }
}

} // namespace

BENCHMARK(BM_OpenFreshArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCurrentArchive)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    clb::bench::RatioReporter rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    rec.printRatio("open fresh archive (upgrade 1.0.2 -> 1.0.9) / open current archive",
                   "BM_OpenFreshArchive", "BM_OpenCurrentArchive");
    return 0;
}
