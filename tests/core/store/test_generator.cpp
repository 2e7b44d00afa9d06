#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include "TestHome.h"
#include "generator/ArchiveGenerator.h"

using namespace Qt::StringLiterals;

using namespace clb;

// The benchmarks and the comparison tests rely on a generated archive being
// the same for the same options, and on its transfers being well-formed pairs.
TEST(Generator, SameOptionsGiveTheSameRowsAndTransfersArePairs)
{
    test::TestHome home;
    bench::GeneratorOptions o;
    o.movements = 2000;
    o.dueDates = 50;
    const QString a = home.archiveDir() + u"/a.clb"_s, b = home.archiveDir() + u"/b.clb"_s;
    const auto ca = bench::generateArchive(a, o);
    bench::generateArchive(b, o);
    EXPECT_EQ(ca.movements, 2000);
    EXPECT_GT(ca.transfers, 40);

    auto digest = [&](const QString& path) {
        clb::store::TDM dm(home.paths());
        dm.ConnectionDB(path);
        QCryptographicHash h(QCryptographicHash::Sha1);
        clb::store::Query q(dm.ConnessioneDB(), u"SELECT ID, ID_conto, tipo_movimento, data_operazione, operazione, importo, ID_giro_conto FROM contalibro ORDER BY ID"_s);
        q.exec();
        while (q.next())
            for (int i = 0; i < 7; ++i)
                h.addData(QByteArray(q.value(i).toString().toUtf8() + '|'));
        // every transfer key names exactly one payment and one receipt on different accounts
        const int bad = dm.ConnessioneDB().scalar(
            u"SELECT count(*) FROM (SELECT ID_giro_conto FROM contalibro WHERE giro_conto = 1 GROUP BY ID_giro_conto "
            "HAVING count(*) <> 2 OR sum(tipo_movimento) <> 1 OR count(DISTINCT ID_conto) <> 2)"_s).toInt();
        EXPECT_EQ(bad, 0);
        return h.result();
    };
    EXPECT_EQ(digest(a), digest(b));
}
