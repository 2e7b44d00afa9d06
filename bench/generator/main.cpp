// Writes a synthetic archive: clb_generate OUT.clb [--movements N] [--accounts N]
// [--contacts N] [--main-categories N] [--subcategories N] [--due N] [--seed N]
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include "generator/ArchiveGenerator.h"
#include "core/store/Database.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: clb_generate OUT.clb [--movements N] [--accounts N] [--contacts N] [--main-categories N] [--subcategories N] [--due N] [--seed N]\n");
        return 2;
    }
    clb::bench::GeneratorOptions o;
    for (int i = 2; i + 1 < args.size(); i += 2) {
        const QString k = args.at(i);
        const int v = args.at(i + 1).toInt();
        if (k == "--movements") o.movements = v;
        else if (k == "--accounts") o.accounts = v;
        else if (k == "--contacts") o.contacts = v;
        else if (k == "--main-categories") o.mainCategories = v;
        else if (k == "--subcategories") o.subcategoriesPerMain = v;
        else if (k == "--due") o.dueDates = v;
        else if (k == "--seed") o.seed = std::uint64_t(v);
        else { std::fprintf(stderr, "unknown option %s\n", qPrintable(k)); return 2; }
    }
    QFile::remove(args.at(1));
    try {
        const auto c = clb::bench::generateArchive(args.at(1), o);
        std::printf("%d movements (%d transfers), %d due dates, %d contacts\n", c.movements, c.transfers, c.dueDates, c.contacts);
    } catch (const clb::store::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
