// Writes a synthetic archive: clb_generate OUT.clb [--movements N] [--accounts N]
// [--contacts N] [--main-categories N] [--subcategories N] [--due N] [--seed N]
// [--first-account-share PERCENT]
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include "generator/ArchiveGenerator.h"
#include "core/store/Database.h"

using namespace Qt::StringLiterals;

namespace {

// Printed whole to standard output on --help, and after a one-line reason on standard error for
// every usage error, so a slip always shows the full list of options.
const char* kUsage =
    "usage: clb_generate OUT.clb [--movements N] [--accounts N] [--contacts N] [--main-categories N]\n"
    "                            [--subcategories N] [--due N] [--seed N] [--first-account-share PERCENT]\n"
    "Writes a synthetic archive (replacing OUT.clb) for benchmarks and tests; the same options\n"
    "always give the same archive.\n";

// Exit code 2 marks bad usage, kept apart from 1, which main returns when generateArchive throws a
// DbError.
int usageError(const QString& why)
{
    std::fprintf(stderr, "%s\n%s", qPrintable(why), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The first argument is the file; an option there would become a file named like it.
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-')))
        return usageError(QStringLiteral("missing output file"));
    clb::bench::GeneratorOptions o;
    // Options are read in pairs starting after the file name, so every option must carry a value:
    // "--movements 500 --seed 7" steps i from 1 to 3. A trailing option with nothing after it is
    // refused before its value is read.
    for (int i = 1; i < args.size(); i += 2) {
        const QString k = args.at(i);
        if (i + 1 >= args.size())
            return usageError(QStringLiteral("option %1 needs a value").arg(k));
        bool ok = false;
        const int v = args.at(i + 1).toInt(&ok);
        // Every option shares this check, so negative numbers are refused everywhere.
        // --first-account-share additionally needs at most 100, otherwise it falls through to
        // "unknown option"; 25 becomes a share of 0.25.
        if (!ok || v < 0)
            return usageError(QStringLiteral("option %1 needs a whole number, not %2").arg(k, args.at(i + 1)));
        if (k == u"--movements"_s) o.movements = v;
        else if (k == u"--accounts"_s) o.accounts = v;
        else if (k == u"--contacts"_s) o.contacts = v;
        else if (k == u"--main-categories"_s) o.mainCategories = v;
        else if (k == u"--subcategories"_s) o.subcategoriesPerMain = v;
        else if (k == u"--due"_s) o.dueDates = v;
        else if (k == u"--seed"_s) o.seed = std::uint64_t(v);
        else if (k == u"--first-account-share"_s && v <= 100) o.firstAccountShare = v / 100.0;
        else return usageError(QStringLiteral("unknown option %1").arg(k));
    }
    const QString out = args.first();
    // generateArchive requires that the path not exist, so any earlier archive of the same name is
    // deleted first; this is what makes OUT.clb replaced rather than refused.
    QFile::remove(out);
    try {
        const auto c = clb::bench::generateArchive(out, o);
        std::printf("%d movements (%d transfers), %d due dates, %d contacts\n", c.movements, c.transfers, c.dueDates, c.contacts);
    } catch (const clb::store::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
