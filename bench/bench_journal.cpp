// The journal list on 100,000 movements (10% transfer legs, half without
// description), period "Tutto": one recomputation with the grid model rebuilt,
// against a bare SELECT of the same rows' columns from contalibro, no joins.
#include <benchmark/benchmark.h>
#include "RatioReporter.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include "generator/ArchiveGenerator.h"
#include "ui/journal/JournalGridRows.h"
#include "core/journal/JournalQuery.h"
#include "core/store/TDM.h"
#include "ui/kit/GridView.h"

namespace {

using namespace clb;

// Held in a unique_ptr so main can reset it while the temporary directory still exists.
std::unique_ptr<clb::store::TDM> g_dm;
// The same filter text is used by the bare select and by the recomputation, so both read
// comparable row sets.
const QString kDescription = QStringLiteral("fattura");

// The bare read: every column the list needs, straight from the table.
void bareSelect(clb::store::Database& db, const QString& like)
{
    const QString cols = QStringLiteral(
        "SELECT ID, tipo_movimento, data_operazione, ID_conto, ID_categoria, ID_controparte, operazione, importo,"
        " giro_conto, ID_giro_conto, riferimento, data_documento, data_competenza_inizio, data_competenza_fine"
        " FROM contalibro");
    // An empty filter reads the whole table. Otherwise the text is wrapped in percent signs, so
    // "fattura" becomes "%fattura%".
    clb::store::Query q(db, like.isEmpty() ? cols : cols + QStringLiteral(" WHERE operazione LIKE ?"));
    if (!like.isEmpty())
        q.bind(QString(QLatin1Char('%') + like + QLatin1Char('%')));
    q.exec();
    // The column count is read once. Every value of every row is then fetched, so the baseline
    // pays for reading each column.
    const int n = q.record().count();
    qint64 rows = 0;
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    benchmark::DoNotOptimize(rows);
}

void recompute(const QString& description)
{
    journal::JournalFilter f;
    f.period = store::JournalPeriod::Tutto;
    f.operazione = description;
    // The result is wrapped in a shared_ptr so that the row source handed to the model can keep it
    // alive after recompute returns.
    auto r = std::make_shared<journal::JournalResult>(journal::CalcolaMov(g_dm->ConnessioneDB(), g_dm->clock(), f));
    // The model and its columns are built on the first call only, with one text column per journal
    // field. Later calls only swap the row source, so column setup is not timed after the first
    // iteration.
    static ui::kit::GridModel* model = [] {
        auto* m = new ui::kit::GridModel;
        QVector<ui::kit::GridColumn> cols;
        for (const QString& field : ui::journal::journalGridFields())
            cols << ui::kit::GridColumn::text(field, field);
        m->setColumns(cols);
        return m;
    }();
    // Replacing the row source lets the previous result go once nothing else holds it.
    model->setRowSource(std::make_shared<ui::journal::JournalRowSource>(r));
    benchmark::DoNotOptimize(model->rowCount());
}

void BM_BareSelect_Tutto(benchmark::State& state)
{
    for (auto _ : state)
        bareSelect(g_dm->ConnessioneDB(), QString());
}

void BM_CalcolaMov_Tutto(benchmark::State& state)
{
    for (auto _ : state)
        recompute(QString());
}

void BM_BareSelect_Descrizione(benchmark::State& state)
{
    for (auto _ : state)
        bareSelect(g_dm->ConnessioneDB(), kDescription);
}

void BM_CalcolaMov_Descrizione(benchmark::State& state)
{
    for (auto _ : state)
        recompute(kDescription);
}

} // namespace

// Each of the four benchmarks runs for at least two seconds.
BENCHMARK(BM_BareSelect_Tutto)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CalcolaMov_Tutto)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareSelect_Descrizione)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CalcolaMov_Descrizione)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // A full QApplication is created because the journal grid model comes from the UI kit.
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::GeneratorOptions o;
    o.movements = 100000;
    // These settings give transfer legs about 10% of the rows and leave half of the descriptions
    // empty.
    o.transferShare = 0.10;
    o.noDescriptionShare = 0.5;
    o.contacts = 2000;
    // The archive goes under an Archivi folder of the temporary home, and that folder is created
    // first.
    const QString path = dir.path() + QStringLiteral("/Archivi/Bench.clb");
    QDir().mkpath(dir.path() + QStringLiteral("/Archivi"));
    const bench::GeneratedCounts counts = bench::generateArchive(path, o);
    std::printf("archive: %d movements, %d transfers\n", counts.movements, counts.transfers);
    g_dm = std::make_unique<clb::store::TDM>(clb::store::AppPaths(dir.path()));
    g_dm->ConnectionDB(path);

    benchmark::Initialize(&argc, argv);
    clb::bench::RatioReporter rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    // Real time is what the user waits; CPU time is printed too.
    rec.printRatio("journal recomputation with model rebuild / bare select, period Tutto (limit 3)",
                   "BM_CalcolaMov_Tutto", "BM_BareSelect_Tutto", true);
    rec.printRatio("journal recomputation with model rebuild / bare select, description filter (limit 2)",
                   "BM_CalcolaMov_Descrizione", "BM_BareSelect_Descrizione", true);
    // Locals are destroyed before the global, so without this reset the temporary directory would
    // be removed while the archive was still open.
    g_dm.reset();
    return 0;
}
