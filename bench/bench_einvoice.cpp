// Electronic invoices: a generated zip of 1,000 invoices previewed (read,
// unwrapped, parsed and matched against the archive) against a bare XML
// parse of the same 1,000 files, and imported into a fresh archive.
#include <benchmark/benchmark.h>
#include "RatioReporter.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>
#include <memory>
#include "InvoiceFixtures.h"

// The fixtures name only the fields a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "core/einvoice/Importer.h"
#include "core/einvoice/InvoiceFiles.h"
#include "core/einvoice/Loader.h"
#include "core/masterdata/Company.h"
#include "core/store/TDM.h"

namespace fe = clb::test::fe;

namespace {

// Sets the number of invoices generated. The preview check expects twice this many rows, the
// import check expects exactly this many imported, and main divides the import time by it to get a
// per-invoice figure.
constexpr int kInvoices = 1000;
// Points at the temporary directory owned by main. It is set before generate runs, and the zip and
// every archive are created under it.
QTemporaryDir* g_dir = nullptr;
// Holds the plain XML of each invoice in generation order. The bare-parse baseline reads the same
// documents the zip contains, including those that the zip stores signed.
std::vector<QByteArray> g_xml;
QString g_zip;

// Fifty suppliers, one to three installments, a few lines each; every tenth
// file signed, as a portal download mixes them.
void generate()
{
    std::vector<std::pair<QByteArray, QByteArray>> entries;
    for (int i = 0; i < kInvoices; ++i) {
        fe::File f;
        f.cedente.denominazione = QStringLiteral("Fornitore %1 Srl").arg(i % 50);
        // The VAT number is derived from the supplier index: for example, i = 3 gives 10000000000
        // + 3 * 7919 = 10000023757, padded to 11 digits. There are fifty distinct values, which
        // repeat every 50 invoices.
        f.cedente.piva = QStringLiteral("%1").arg(10000000000LL + (i % 50) * 7919, 11, 10, QLatin1Char('0'));
        fe::Body& b = f.bodies[0];
        // Invoice numbers run from 1/2026 to 1000/2026, one per invoice.
        b.numero = QStringLiteral("%1/2026").arg(i + 1);
        // Invoice dates cycle through the first 300 days of 2026.
        b.data = QDate(2026, 1, 1).addDays(i % 300).toString(Qt::ISODate);
        b.riepilogo = {fe::Summary{QStringLiteral("22.00"), QStringLiteral("300.00"), QStringLiteral("66.00")},
                       fe::Summary{QStringLiteral("10.00"), QStringLiteral("50.00"), QStringLiteral("5.00")}};
        b.totale = QStringLiteral("421.00");
        // Gives 1, 2 or 3 installments, chosen by i modulo 3.
        const int rate = 1 + i % 3;
        // The first installment takes the remainder so that the installments add up to the total.
        // With three installments it is 421 - 200 = 221.00, followed by two of 100.00. Due dates
        // start at the end of February and move forward k + i % 10 months.
        for (int k = 0; k < rate; ++k)
            b.pagamenti << fe::Pay{k == 0 ? QStringLiteral("%1").arg(421.0 - (rate - 1) * 100.0, 0, 'f', 2) : QStringLiteral("100.00"),
                                   QDate(2026, 2, 28).addMonths(k + i % 10).toString(Qt::ISODate)};
        QByteArray xml = fe::xml(f);
        g_xml.push_back(xml);
        // The index is appended because VAT numbers repeat every 50 invoices, and this keeps the
        // entry names unique.
        const QByteArray name = "IT" + f.cedente.piva.toLatin1() + "_" + QByteArray::number(i);
        // Invoices 0, 10, 20 and so on are stored signed under .p7m, and the rest are stored as
        // plain XML. Every invoice also gets a metadata companion entry.
        if (i % 10 == 0)
            entries.push_back({name + ".xml.p7m", fe::sign(xml)});
        else
            entries.push_back({name + ".xml", xml});
        entries.push_back({name + "_metaDato.xml", "<FileMetadati/>"});
    }
    g_zip = g_dir->path() + QStringLiteral("/fatture.zip");
    QFile z(g_zip);
    z.open(QIODevice::WriteOnly);
    // The entries are zipped, and that zip becomes the only member of an outer zip, so loading has
    // to unwrap a nested archive.
    z.write(fe::zip({{"interno.zip", fe::zip(entries)}}));
}

// A fresh archive with the firm's VAT number set, so every invoice is received.
std::unique_ptr<clb::store::TDM> archive(const QString& name)
{
    auto dm = std::make_unique<clb::store::TDM>(clb::store::AppPaths(g_dir->path()));
    QDir().mkpath(g_dir->path() + QStringLiteral("/Archivi"));
    const QString path = g_dir->path() + QStringLiteral("/Archivi/") + name + QStringLiteral(".clb");
    // The file is removed before the template is written, so a name that is used again starts from
    // the template rather than from a previous import.
    QFile::remove(path);
    clb::store::TDM::writeTemplate(path);
    dm->ConnectionDB(path);
    clb::masterdata::CompanyData c = clb::masterdata::Company::load(dm->ConnessioneDB());
    c.partitaIva = QStringLiteral("01234567897");
    // The company record is saved before the archive is returned, so an Importer built on this
    // connection already sees the VAT number.
    clb::masterdata::Company::save(dm->ConnessioneDB(), c);
    return dm;
}

// This is the baseline: every token of each XML is read with no interpretation. The token total
// goes to DoNotOptimize so the loop is kept.
void BM_BareXmlParse1000(benchmark::State& state)
{
    for (auto _ : state) {
        qint64 tokens = 0;
        for (const QByteArray& x : g_xml) {
            QXmlStreamReader r(x);
            while (!r.atEnd()) {
                r.readNext();
                ++tokens;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
}

// Reading alone (unzip, envelopes, parse), without the archive.
void BM_Read1000(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(clb::einvoice::Loader().load({g_zip}));
}

void BM_Preview1000(benchmark::State& state)
{
    auto dm = archive(QStringLiteral("anteprima"));
    for (auto _ : state) {
        // The preview only plans and writes nothing here, so every iteration previews against the
        // same unchanged archive.
        clb::einvoice::ImportPlan plan = clb::einvoice::Importer(dm->ConnessioneDB()).preview(clb::einvoice::Loader().load({g_zip}));
        if (plan.rows.size() != size_t(2 * kInvoices))
            state.SkipWithError("unexpected rows");
        benchmark::DoNotOptimize(plan);
    }
}

void BM_Import1000(benchmark::State& state)
{
    // A static counter gives every iteration a new archive name, and therefore an empty archive to
    // import into.
    static int n = 0;
    for (auto _ : state) {
        // Creating the archive is left out of the timing. Only loading, preview and import are
        // measured.
        state.PauseTiming();
        auto dm = archive(QStringLiteral("importa%1").arg(n++));
        state.ResumeTiming();
        clb::einvoice::ImportPlan plan = clb::einvoice::Importer(dm->ConnessioneDB()).preview(clb::einvoice::Loader().load({g_zip}));
        // Every row is given account 1 and category 3 before run is called.
        for (auto& r : plan.rows) {
            r.idConto = 1;
            r.idCategoria = 3;
        }
        const auto res = clb::einvoice::Importer(dm->ConnessioneDB())
                             .run(plan, clb::einvoice::InvoiceFiles::rootFor(dm->archivePath()), dm->clock().now());
        if (res.imported != kInvoices)
            state.SkipWithError("not all imported");
    }
}

} // namespace

BENCHMARK(BM_BareXmlParse1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview1000)->Unit(benchmark::kMillisecond);
// The benchmark is fixed at three iterations because each one builds a new archive and imports all
// the invoices.
BENCHMARK(BM_Import1000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // g_dir must be set before generate is called, because generate writes the zip into it.
    g_dir = &dir;
    generate();
    benchmark::Initialize(&argc, argv);
    clb::bench::RatioReporter rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    // This is the import's real time divided by the invoice count: for example, 2500 ms gives 2.5
    // ms per invoice.
    std::printf("einvoice import: %.3f ms per invoice (preview included)\n", rec.real("BM_Import1000") / kInvoices);
    rec.printRatio("einvoice preview 1000 / bare XML parse 1000", "BM_Preview1000", "BM_BareXmlParse1000", true);
    rec.printRatio("einvoice reading 1000 (no archive) / bare XML parse 1000", "BM_Read1000", "BM_BareXmlParse1000", true);
    return 0;
}
