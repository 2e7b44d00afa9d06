// Opening archives: a fresh one from the template (which runs the whole
// upgrade chain) against one that is already current.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include "store/TDM.h"

namespace {

QTemporaryDir* g_dir = nullptr;
std::map<std::string, double> g_ns;

void BM_OpenFreshArchive(benchmark::State& state)
{
    clb::TDM dm{clb::AppPaths(g_dir->path())};
    static int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = g_dir->path() + QStringLiteral("/fresh%1.clb").arg(i++);
        clb::TDM::writeTemplate(path);
        state.ResumeTiming();
        dm.ConnectionDB(path);
        dm.closeArchive();
    }
}

void BM_OpenCurrentArchive(benchmark::State& state)
{
    clb::TDM dm{clb::AppPaths(g_dir->path())};
    const QString path = g_dir->path() + QStringLiteral("/current.clb");
    if (!QFile::exists(path)) {
        clb::TDM::writeTemplate(path);
        dm.ConnectionDB(path);
        dm.closeArchive();
    }
    for (auto _ : state) {
        dm.ConnectionDB(path);
        dm.closeArchive();
    }
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            g_ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_OpenFreshArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCurrentArchive)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    if (g_ns.count("BM_OpenFreshArchive") && g_ns.count("BM_OpenCurrentArchive") && g_ns["BM_OpenCurrentArchive"] > 0)
        std::printf("ratio: open fresh archive (upgrade 1.0.2 -> 1.0.7) / open current archive = %.2f\n",
                    g_ns["BM_OpenFreshArchive"] / g_ns["BM_OpenCurrentArchive"]);
    return 0;
}
