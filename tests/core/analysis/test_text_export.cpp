/*
 * Checks the plain-text export of a summary: righeEsportaTesto turns sample tables into rows for
 * an export mode, testoFile joins them into file bytes, and the result is compared byte for byte.
 * Amount formatting, titles and writing to disk through scriviTesto are checked separately.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "core/analysis/TextExport.h"

using namespace Qt::StringLiterals;

using namespace clb::analysis;
using clb::store::Money;

namespace {

Money eur(double v) { return Money::fromDouble(v); }

// The tab inside one account description and the empty code of the second registry row must pass
// through unchanged.
Riepilogo sample()
{
    Riepilogo r;
    r.VTRiepilogoConti.push_back({1, u"Banca"_s, eur(1000), eur(12.5), eur(0), eur(1012.5)});
    r.VTRiepilogoConti.push_back({2, u"Cassa\tpiccola"_s, eur(0), eur(0), eur(80), eur(-80)});
    r.VTRiepilogoConti.push_back({3, u"Vuoto"_s, eur(0), eur(0), eur(0), eur(0)});
    r.VTRiepilogoAnagrafiche.push_back({7, u"Rossi (C01)"_s, 2, eur(12.5), eur(0), eur(12.5), u"C01"_s, u"Rossi"_s});
    r.VTRiepilogoAnagrafiche.push_back({8, u"Bianchi ()"_s, 1, eur(0), eur(1234.56), eur(-1234.56), u""_s, u"Bianchi"_s});
    return r;
}

TEST(TextExport, FilesByteForByte)
{
    const Riepilogo r = sample();
    // Mode 0 lists accounts with four amounts, mode 1 lists accounts with an empty code and then
    // registry rows, and mode 2 yields no bytes.
    const struct { int exportPers; QByteArray bytes; } cases[] = {
        {0, "Descrizione\tSaldoPreedente\tEntrate\tUscite\tSaldo\r\n"
            "Banca\t1000,00\t12,50\t0,00\t1012,50\r\n"
            "Cassa\tpiccola\t0,00\t0,00\t80,00\t-80,00\r\n"
            "Vuoto\t0,00\t0,00\t0,00\t0,00\r\n"},
        {1, "Codice\tDescrizione\tSaldo\r\n"
            "\tBanca\t1012,50\r\n"
            "\tCassa\tpiccola\t-80,00\r\n"
            "\tVuoto\t0,00\r\n"
            "C01\tRossi\t12,50\r\n"
            "\tBianchi\t-1234,56\r\n"},
        {2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testoFile(righeEsportaTesto(r, c.exportPers)), c.bytes) << "export_pers " << c.exportPers;
    // Empty tables: the heading line only.
    EXPECT_EQ(testoFile(righeEsportaTesto(Riepilogo{}, 1)), QByteArray("Codice\tDescrizione\tSaldo\r\n"));
}

TEST(TextExport, AmountPattern)
{
    // Amounts use a decimal comma, two decimals and no grouping, and keep the sign when the whole
    // part is zero, as with -0.05 giving -0,05.
    const struct { double v; const char* text; } cases[] = {
        {0, "0,00"}, {12.5, "12,50"}, {-80, "-80,00"}, {0.05, "0,05"}, {-0.05, "-0,05"}, {1234567.8, "1234567,80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(importoTesto(eur(c.v)), QString::fromLatin1(c.text)) << c.v;
}

TEST(TextExport, TitleFollowsPeriodAndYear)
{
    EXPECT_EQ(TitoloRiepilogo(2026, 1), u"RIEPILOGO RELATIVO AL MESE: GENNAIO 2026"_s);
    EXPECT_EQ(TitoloRiepilogo(2025, 12), u"RIEPILOGO RELATIVO AL MESE: DICEMBRE 2025"_s);
    // Period 0 gives the yearly title instead of a month.
    EXPECT_EQ(TitoloRiepilogo(2024, 0), u"RIEPILOGO RELATIVO ALL'ANNO: 2024"_s);
}

TEST(TextExport, WritesUtf8WithoutMarkAndReportsAFolderItCannotWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DatiBilancioDaContalibro.txt"_s);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old content is longer than the new one, so a tail would remain if the file were not
    // truncated.
    old.write("vecchio contenuto, più lungo del nuovo\r\n");
    old.close();
    const QByteArray bytes = testoFile({QStringLiteral("\tCittà\t1,00")});
    QString error;
    ASSERT_TRUE(scriviTesto(path, bytes, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // testoFile appends CRLF, no byte order mark is written, and the accented letter takes two
    // UTF-8 bytes.
    EXPECT_EQ(f.readAll(), QByteArray("\tCitt\xc3\xa0\t1,00\r\n"));

    EXPECT_FALSE(scriviTesto(dir.filePath(u"manca/file.txt"_s), bytes, &error));
    EXPECT_TRUE(error.contains(u"manca/file.txt"_s)) << error.toStdString();
}

} // namespace
