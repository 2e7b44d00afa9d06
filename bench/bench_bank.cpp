// Bank statements: a CSV statement of 10,000 lines previewed (read and
// matched) against an archive of 100,000 movements and 5,000 open due dates,
// against the bare reading of the same file; and its import.
#include <benchmark/benchmark.h>
#include "RatioReporter.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include "core/bank/CsvReader.h"
#include "core/bank/StatementImporter.h"
#include "core/store/TDM.h"
#include "generator/ArchiveGenerator.h"

namespace {

// Every check below is tied to this count: the parse and the preview must give exactly this many
// lines or rows, and the import must account for at least half of them.
constexpr int kLines = 10000;
// Points at main's QTemporaryDir, so it is only valid while main runs; BM_Import10k puts its
// archive copies under it.
QTemporaryDir* g_dir = nullptr;
QString g_archive;
QByteArray g_csv;
clb::bank::CsvProfile g_profile;
// Opened once on the generated archive and used only by the preview benchmark; the import works on
// copies, so its writes never reach this archive.
std::unique_ptr<clb::store::TDM> g_dm;

// A year of lines: shop payments, salaries, a few words that repeat, amounts
// that now and then meet a due date or a movement of the archive.
void generateStatement()
{
    // A fixed seed gives every run the same statement, so timings from different runs compare.
    QRandomGenerator rnd(7);
    const char* const words[] = {"Supermercato", "Carburante", "AUTOSTRADE", "Farmacia", "Bonifico da Rossi", "Affitto",
                                 "Telefono", "Ristorante", "Commissioni", "Assicurazione"};
    QStringList rows;
    for (int i = 0; i < kLines; ++i) {
        // Spreads the lines evenly over 2025: for example, i = 5000 gives 5000 * 365 / 10000 = 182
        // days, which is 2 July 2025.
        const QDate d = QDate(2025, 1, 1).addDays(i * 365 / kLines);
        // Amounts go from 100 to 200,099 cents, that is from 1,00 to 2000,99.
        const qint64 cents = 100 + qint64(rnd.bounded(200000));
        // About one line in ten is a receipt and has no minus sign; the rest are payments.
        const bool in = rnd.bounded(10) == 0;
        // The chained arg calls fill %1 and %2 first, then %3 to %6 in order. %1 is used for both
        // dates. The line number after the word keeps every description distinct. Cents are padded
        // to two digits, so a payment of 1205 cents prints as "-12,05".
        rows << QStringLiteral("%1;%1;%2 %3;%4%5,%6")
                    .arg(d.toString(QStringLiteral("dd/MM/yyyy")), QString::fromLatin1(words[rnd.bounded(10)]))
                    .arg(i)
                    .arg(in ? QString() : QStringLiteral("-"))
                    .arg(cents / 100)
                    .arg(cents % 100, 2, 10, QLatin1Char('0'));
    }
    // A header row, CRLF line ends and a final CRLF, as a bank export would have.
    g_csv = "Data contabile;Data valuta;Descrizione;Importo\r\n" + rows.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    // The profile is guessed once here and reused by all three benchmarks, so guessing is never
    // part of a timing.
    g_profile = clb::bank::CsvReader().guess(g_csv);
}

// Baseline for the preview ratio: the same read with no matching against the archive.
void BM_BareParse10k(benchmark::State& state)
{
    for (auto _ : state) {
        const clb::bank::Reading r = clb::bank::CsvReader().read(g_csv, g_profile);
        // A reader that dropped or merged lines would look faster, so the run is flagged instead
        // of being reported as a valid time.
        if (r.statement.lines.size() != size_t(kLines))
            state.SkipWithError("unexpected lines");
        benchmark::DoNotOptimize(r);
    }
}

void BM_Preview10k(benchmark::State& state)
{
    for (auto _ : state) {
        const clb::bank::Reading r = clb::bank::CsvReader().read(g_csv, g_profile);
        clb::bank::ImportPlan plan = clb::bank::StatementImporter(g_dm->ConnessioneDB()).preview(r.statement, 1, QStringLiteral("x.csv"));
        if (plan.rows.size() != size_t(kLines))
            state.SkipWithError("unexpected rows");
        benchmark::DoNotOptimize(plan);
    }
}

void BM_Import10k(benchmark::State& state)
{
    // Gives each iteration a new file name. QFile::copy does not overwrite an existing file, so
    // reusing a name would leave a stale or missing copy.
    static int n = 0;
    for (auto _ : state) {
        // Copying and opening are left out of the timing. Each import starts from the untouched
        // generated archive.
        state.PauseTiming();
        const QString copy = g_dir->path() + QStringLiteral("/Archivi/Importa%1.clb").arg(n++);
        QFile::copy(g_archive, copy);
        auto dm = std::make_unique<clb::store::TDM>(clb::store::AppPaths(g_dir->path()));
        dm->ConnectionDB(copy);
        state.ResumeTiming();
        // The timed part covers reading, preview and run, which is why main reports this time with
        // the preview included.
        const clb::bank::Reading r = clb::bank::CsvReader().read(g_csv, g_profile);
        clb::bank::StatementImporter imp(dm->ConnessioneDB());
        clb::bank::ImportPlan plan = imp.preview(r.statement, 1, QStringLiteral("x.csv"));
        for (clb::bank::PlanRow& row : plan.rows) {
            // Gives a category to every row that has none, and its first candidate due date to
            // every due-date payment with no choice yet, so that run receives a decision for each
            // row.
            if (row.idCategoria == 0)
                row.idCategoria = 1;
            if (row.state == clb::bank::PlanRow::State::PagaScadenza && row.idScadenza == 0)
                row.idScadenza = row.scadenze.front();
        }
        const clb::bank::ImportResult res = imp.run(plan, dm->clock().now());
        // Movements already in the archive count too, since the statement's amounts sometimes meet
        // existing movements.
        if (res.movimenti + res.giaPresenti < kLines / 2)
            state.SkipWithError("too little imported");
        // Printing, closing and deleting the copy are left out of the timing. The archive is
        // closed before its file is removed.
        state.PauseTiming();
        std::printf("imported: %s\n", res.summary().toUtf8().constData());
        dm.reset();
        QFile::remove(copy);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_BareParse10k)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Preview10k)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// A single iteration, because every import needs its own fresh copy of a 100,000-movement archive.
BENCHMARK(BM_Import10k)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    clb::bench::GeneratorOptions o;
    o.movements = 100000;
    // With half of the due dates paid, about 5,000 stay open for the statement lines to meet.
    o.dueDates = 10000;
    o.paidShare = 0.5;
    o.contacts = 2000;
    // Four years from 2022 reach the end of 2025, so the archive covers the statement's dates.
    o.firstDay = QDate(2022, 1, 1);
    o.days = 365 * 4;
    QDir().mkpath(dir.path() + QStringLiteral("/Archivi"));
    g_archive = dir.path() + QStringLiteral("/Archivi/Bench.clb");
    const clb::bench::GeneratedCounts counts = clb::bench::generateArchive(g_archive, o);
    g_dm = std::make_unique<clb::store::TDM>(clb::store::AppPaths(dir.path()));
    g_dm->ConnectionDB(g_archive);
    // The open due dates are counted from the archive itself rather than taken from the
    // generator's counts.
    const int open = g_dm->ConnessioneDB().scalar(QStringLiteral("SELECT COUNT(*) FROM scadenzario WHERE pagato = 0")).toInt();
    std::printf("archive: %d movements, %d open due dates; statement: %d lines\n", counts.movements, open, kLines);
    generateStatement();

    benchmark::Initialize(&argc, argv);
    clb::bench::RatioReporter rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    // CPU time is printed too, since other work on a shared machine inflates real time unevenly.
    rec.printRatio("statement preview 10k / bare parse 10k", "BM_Preview10k", "BM_BareParse10k", true);
    // With one iteration, the reported real time is the single import's duration.
    std::printf("statement import 10k: %.0f ms (preview included)\n", rec.real("BM_Import10k"));
    // Globals are destroyed after main returns, which is after dir. Resetting here closes the
    // archive while its folder still exists.
    g_dm.reset();
    return 0;
}
