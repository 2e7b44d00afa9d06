// The journal and the home balances on an archive of 1,000,000 movements
// against the same pages on 10,000: "Tutto" against a raw scan of the same
// columns through the engine's C API; the current month and the balances
// against themselves on the small archive, since what lists few rows must not
// pay for all rows; "Tutto" of the account holding most rows (a fifth of them)
// against "Tutto" of all accounts, since fewer rows must not take longer.
// Archives: CLB_BENCH_1M and CLB_BENCH_10K name existing ones (made by
// clb_generate with --accounts 30 --contacts 2000 --first-account-share 17),
// otherwise they are generated here.
#include <benchmark/benchmark.h>
#include "RatioReporter.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include "ProcStatus.h"
#include <fstream>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include "generator/ArchiveGenerator.h"
#include "core/journal/AccountSummary.h"
#include "core/journal/JournalQuery.h"
#include "core/store/Database.h"
#include "core/store/TDM.h"
#include "core/journal/JournalReport.h"
#include "core/reports/Layout.h"
#include "core/reports/PagedReport.h"
#include "ui/journal/JournalGridRows.h"
#include "ui/kit/Files.h"
#include "ui/kit/GridView.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/ReportPreview.h"

namespace {

using clb::bench::statusKb;

using namespace clb;

std::unique_ptr<store::TDM> g_big, g_small;

// Inside the generated data, so "Mese corrente" is a month after the last
// movement: the page lists nothing and pays only for what it must add up.
const QDateTime kNow(QDate(2026, 1, 20), QTime(10, 0));

ui::kit::GridModel* journalModel()
{
    static ui::kit::GridModel* model = [] {
        auto* m = new ui::kit::GridModel;
        QVector<ui::kit::GridColumn> cols;
        for (const QString& field : ui::journal::journalGridFields())
            cols << ui::kit::GridColumn::text(field, field);
        m->setColumns(cols);
        return m;
    }();
    return model;
}

// The account with the most movements in the big archive, and its share of them.
qint64 g_account = 0;
double g_accountShare = 0;

// What the page does for a filter: the rows, then the grid's own.
void showJournal(store::TDM& dm, store::JournalPeriod period, std::optional<qint64> account = std::nullopt,
                 journal::ReadPlan plan = journal::ReadPlan::Auto)
{
    journal::JournalFilter f;
    f.period = period;
    f.conto = account;
    journalModel()->setRows({});   // the page lets the old rows go first
    auto r = std::make_shared<journal::JournalResult>(
        journal::CalcolaMov(dm.ConnessioneDB(), dm.clock(), f, {dm.currencySymbol(), plan}));
    journalModel()->setRowSource(std::make_shared<ui::journal::JournalRowSource>(r));
    // The footers under the list: receipts and payments added up.
    const int entrate = int(ui::journal::journalGridFields().indexOf(QStringLiteral("entrate")));
    benchmark::DoNotOptimize(journalModel()->footerSum(entrate));
    benchmark::DoNotOptimize(journalModel()->footerSum(entrate + 1));
    benchmark::DoNotOptimize(journalModel()->rowCount());
}

// Every column the list reads, straight from the engine, each value touched.
void rawScan(store::Database& db)
{
    sqlite3* h = db.handle();
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT ID, tipo_movimento, data_operazione, ID_conto, ID_categoria, ID_controparte, operazione, importo,"
        " giro_conto, ID_giro_conto, riferimento, data_documento FROM contalibro";
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        throw store::DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    qint64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1) + sqlite3_column_bytes(st, 2)
            + sqlite3_column_int64(st, 3) + sqlite3_column_int64(st, 4) + sqlite3_column_int64(st, 5)
            + sqlite3_column_bytes(st, 6) + qint64(sqlite3_column_double(st, 7)) + sqlite3_column_int64(st, 8)
            + sqlite3_column_int64(st, 9) + sqlite3_column_bytes(st, 10) + sqlite3_column_bytes(st, 11);
        benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
        benchmark::DoNotOptimize(sqlite3_column_text(st, 6));
        benchmark::DoNotOptimize(sqlite3_column_text(st, 10));
        benchmark::DoNotOptimize(sqlite3_column_text(st, 11));
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
}

void BM_RawScan_1M(benchmark::State& state)
{
    for (auto _ : state)
        rawScan(g_big->ConnessioneDB());
}

void BM_JournalTutto_1M(benchmark::State& state)
{
    for (auto _ : state)
        showJournal(*g_big, store::JournalPeriod::Tutto);
    journalModel()->setRows({});
}

void BM_JournalOneAccount_1M(benchmark::State& state)
{
    for (auto _ : state)
        showJournal(*g_big, store::JournalPeriod::Tutto, g_account);
    journalModel()->setRows({});
}

// The same through the account's index, as the engine would choose.
void BM_JournalOneAccountByIndex_1M(benchmark::State& state)
{
    for (auto _ : state)
        showJournal(*g_big, store::JournalPeriod::Tutto, g_account, journal::ReadPlan::AccountIndex);
    journalModel()->setRows({});
}

void BM_JournalMonth_1M(benchmark::State& state)
{
    for (auto _ : state)
        showJournal(*g_big, store::JournalPeriod::MeseCorrente);
}

void BM_JournalMonth_10k(benchmark::State& state)
{
    for (auto _ : state)
        showJournal(*g_small, store::JournalPeriod::MeseCorrente);
}

void BM_HomeBalances_1M(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(journal::RiepilogoConti(g_big->ConnessioneDB()));
}

void BM_HomeBalances_10k(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(journal::RiepilogoConti(g_small->ConnessioneDB()));
}

// The page's rows for "Tutto" on the big archive: resident memory held once
// they are built (large lists live outside the heap's own accounts), and the
// peak of resident memory while building them, both over what was there before.
void printJournalMemory()
{
    malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }   // peak := current
    const long rssBefore = statusKb("VmRSS");
    showJournal(*g_big, store::JournalPeriod::Tutto);
    const long rssAfter = statusKb("VmRSS");
    const long peak = statusKb("VmHWM");
    std::printf("journal rows 1M: %d rows, resident held %.0f MB, resident peak while building %.0f MB over %.0f MB\n",
                journalModel()->rowCount(), double(rssAfter - rssBefore) / 1024.0,
                double(peak - rssBefore) / 1024.0, double(rssBefore) / 1024.0);
    std::printf("memory: journal rows 1M = %.0f MB\n", double(peak - rssBefore) / 1024.0);
    journalModel()->setRows({});
}

// "Tutto" as the journal page holds it, for the printout benchmarks.
std::shared_ptr<const journal::JournalResult> g_tuttoBig, g_tuttoSmall;

std::shared_ptr<const journal::JournalResult> tutto(store::TDM& dm)
{
    journal::JournalFilter f;
    f.period = store::JournalPeriod::Tutto;
    return std::make_shared<journal::JournalResult>(
        journal::CalcolaMov(dm.ConnessioneDB(), dm.clock(), f, {dm.currencySymbol(), journal::ReadPlan::Auto}));
}

// Never asked: the benchmarks do not click.
class SilentPrompt final : public ui::kit::PromptService {
public:
    ui::kit::PromptAnswer ask(QWidget*, const QString&, const QString&, ui::kit::PromptIcon,
                              ui::kit::PromptButtons) override { return ui::kit::PromptAnswer::Ok; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

std::shared_ptr<reports::PagedReport> journalPrintout(const std::shared_ptr<const journal::JournalResult>& rows)
{
    reports::Layout layout = reports::loadLayoutFrom(QStringLiteral(":/reports/elenco_contalibro.json"), QString());
    reports::RenderOptions o;
    o.printDate = kNow;
    return std::make_shared<reports::PagedReport>(std::move(layout), journal::journalReportData(rows), o,
                                                  QStringLiteral("Contalibro"));
}

// From "Stampa" on the journal's "Tutto" to its first page painted in the preview.
void previewFirstPage(benchmark::State& state, const std::shared_ptr<const journal::JournalResult>& rows)
{
    SilentPrompt prompt;
    ui::kit::FileFolders folders;
    for (auto _ : state) {
        ui::kit::ReportPreview preview(journalPrintout(rows), prompt, folders);
        benchmark::DoNotOptimize(preview.findChild<QWidget*>(QStringLiteral("Pagina"))->grab());
    }
}

void BM_PreviewFirstPage_1M(benchmark::State& state) { previewFirstPage(state, g_tuttoBig); }
void BM_PreviewFirstPage_10k(benchmark::State& state) { previewFirstPage(state, g_tuttoSmall); }

// The preview of "Tutto" on 1M laid out to its last page, its last page shown,
// then closed: the peak of resident memory over what was there before, and
// what stays once it is closed.
void printPreviewMemory()
{
    malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }   // peak := current
    const long rssBefore = statusKb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    int pages = 0;
    qint64 firstMs = 0;
    {
        SilentPrompt prompt;
        ui::kit::FileFolders folders;
        ui::kit::ReportPreview preview(journalPrintout(g_tuttoBig), prompt, folders);
        benchmark::DoNotOptimize(preview.findChild<QWidget*>(QStringLiteral("Pagina"))->grab());
        firstMs = clock.elapsed();
        while (!preview.pages().complete())
            QCoreApplication::processEvents();
        pages = preview.pageCount();
        preview.setCurrentPage(pages);
        benchmark::DoNotOptimize(preview.findChild<QWidget*>(QStringLiteral("Pagina"))->grab());
    }
    const long peak = statusKb("VmHWM");
    malloc_trim(0);
    const long rssAfter = statusKb("VmRSS");
    std::printf("print preview 1M: %d pages, first page after %lld ms, all laid out after %lld ms, resident peak %.0f MB "
                "over %.0f MB, %.0f MB kept after closing\n",
                pages, static_cast<long long>(firstMs), static_cast<long long>(clock.elapsed()),
                double(peak - rssBefore) / 1024.0, double(rssBefore) / 1024.0, double(rssAfter - rssBefore) / 1024.0);
    std::printf("memory: print preview 1M = %.0f MB\n", double(peak - rssBefore) / 1024.0);
}

std::unique_ptr<store::TDM> openArchive(const char* env, const QString& folder, int movements, int due)
{
    QString path = qEnvironmentVariable(env);
    if (path.isEmpty()) {
        QDir().mkpath(folder + QStringLiteral("/Archivi"));
        path = folder + QStringLiteral("/Archivi/Bench%1.clb").arg(movements);
        bench::GeneratorOptions o;
        o.movements = movements;
        o.accounts = 30;
        o.contacts = 2000;
        o.dueDates = due;
        o.firstAccountShare = 0.17;   // with its even share, a fifth of the movements
        const bench::GeneratedCounts c = bench::generateArchive(path, o);
        std::printf("generated: %d movements, %d transfers\n", c.movements, c.transfers);
    }
    auto dm = std::make_unique<store::TDM>(store::AppPaths(folder), std::make_shared<store::FixedClock>(kNow));
    dm->ConnectionDB(path);
    return dm;
}

} // namespace

BENCHMARK(BM_RawScan_1M)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_JournalTutto_1M)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_JournalOneAccount_1M)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_JournalOneAccountByIndex_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JournalMonth_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JournalMonth_10k)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HomeBalances_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HomeBalances_10k)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PreviewFirstPage_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PreviewFirstPage_10k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_big = openArchive("CLB_BENCH_1M", dir.path(), 1000000, 20000);
    g_small = openArchive("CLB_BENCH_10K", dir.path(), 10000, 200);
    printJournalMemory();
    g_tuttoBig = tutto(*g_big);
    g_tuttoSmall = tutto(*g_small);
    printPreviewMemory();
    {
        store::Query q(g_big->ConnessioneDB(), QStringLiteral(
            "SELECT ID_conto, COUNT(*), (SELECT COUNT(*) FROM contalibro) FROM contalibro"
            " GROUP BY ID_conto ORDER BY 2 DESC LIMIT 1"));
        q.exec();
        if (q.next()) {
            g_account = q.value(0).toLongLong();
            g_accountShare = q.value(1).toDouble() / std::max(1.0, q.value(2).toDouble());
        }
        journal::JournalFilter f;
        f.period = store::JournalPeriod::Tutto;
        f.conto = g_account;
        const bool tableOrder = journal::chooseReadPlan(g_big->ConnessioneDB(), g_big->clock(), f)
            == journal::ReadPlan::TableOrder;
        std::printf("journal one account 1M: account %lld holds %.1f%% of the movements, read %s\n", g_account,
                    100.0 * g_accountShare, tableOrder ? "in table order" : "through its index");
    }

    benchmark::Initialize(&argc, argv);
    clb::bench::RatioReporter rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    // Real time is what the user waits; CPU time, on lines of their own, shows
    // how much of it other work on a shared machine took.
    const char* pairs[][3] = {
        {"journal Tutto 1M / raw C-API scan", "BM_JournalTutto_1M", "BM_RawScan_1M"},
        {"journal one account 1M / journal Tutto 1M", "BM_JournalOneAccount_1M", "BM_JournalTutto_1M"},
        {"journal one account 1M through its index / journal Tutto 1M", "BM_JournalOneAccountByIndex_1M",
         "BM_JournalTutto_1M"},
        {"journal current month 1M / journal current month 10k", "BM_JournalMonth_1M", "BM_JournalMonth_10k"},
        {"home balances 1M / home balances 10k", "BM_HomeBalances_1M", "BM_HomeBalances_10k"},
        {"print preview first page 1M / first page 10k", "BM_PreviewFirstPage_1M", "BM_PreviewFirstPage_10k"},
    };
    for (const auto& p : pairs)
        rec.printRatio(p[0], p[1], p[2]);
    for (const auto& p : pairs)
        if (const double d = rec.cpu(p[2]); d > 0)
            std::printf("cpu time: %s = %.2f\n", p[0], rec.cpu(p[1]) / d);
    g_tuttoBig.reset();
    g_tuttoSmall.reset();
    g_big.reset();
    g_small.reset();
    return 0;
}
