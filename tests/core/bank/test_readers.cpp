/*
 * Tests the bank statement readers for CAMT.053, OFX, CSV and XLSX, each fed bytes built by the
 * bankfile fixtures. Read lines are flattened by show and shown into one string each, so a whole
 * statement is compared in one assertion, order included. Error cases check only that the error
 * contains a fragment, because messages may carry a line or column prefix. CSV reading takes two
 * steps: guess works out a CsvProfile from the bytes, and read then uses that profile.
 * StatementFile::fromBytes picks the reader by looking at the content, and it can use saved
 * CsvProfiles in place of a guess.
 */
#include <gtest/gtest.h>
// The fixtures name only the fields a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>
#include "BankFixtures.h"
#include "core/bank/CamtReader.h"
#include "core/bank/CsvProfiles.h"
#include "core/bank/CsvReader.h"
#include "core/bank/OfxReader.h"
#include "core/bank/StatementFile.h"

using namespace clb::bank;
using clb::store::Money;
namespace bf = clb::test::bankfile;

namespace {

// "2026-01-10 -12,50 text|name|iban|ref" for a compact comparison.
QString show(const StatementLine& l)
{
    // The fields are joined with '|', and "|storno" is added only for a reversal, so a normal line
    // ends with its reference. As the expectations show, toPlain writes amounts with a dot between
    // thousands and a decimal comma, for example "1.220,00" and "-3,50".
    return QStringLiteral("%1 %2 %3|%4|%5|%6%7").arg(l.data.toString(Qt::ISODate), l.importo.toPlain(), l.descrizione,
                                                     l.controparte, l.iban, l.riferimento,
                                                     l.storno ? QStringLiteral("|storno") : QString());
}

// Lines keep the statement's order, so a comparison with an expected list also checks that the
// order is right.
QStringList shown(const Reading& r)
{
    QStringList out;
    for (const StatementLine& l : r.statement.lines)
        out << show(l);
    return out;
}

QList<bf::CamtEntry> camtEntries()
{
    // These five entries give five expected lines: the first gives one, the adding-up batch gives
    // two, the mismatched batch and the reversal give one each, and the pending entry gives none.
    return {
        // one credit with one detail
        {QStringLiteral("1220.00"), true, QStringLiteral("2026-01-10"), QStringLiteral("REF-1"), QStringLiteral("BOOK"), false,
         QString(), {{QStringLiteral("1220.00"), QStringLiteral("Rossi Srl"), QStringLiteral("IT02A0300203280000400162854"),
                      QStringLiteral("Saldo fattura 12/2026"), QString()}}},
        // a batch of two payments that add up: two lines
        {QStringLiteral("300.50"), false, QStringLiteral("2026-01-12"), QStringLiteral("REF-2"), QStringLiteral("BOOK"), false,
         QString(), {{QStringLiteral("100.25"), QStringLiteral("Luce Spa"), QString(), QStringLiteral("Bolletta"), QStringLiteral("D-1")},
                     {QStringLiteral("200.25"), QStringLiteral("Gas Spa"), QString(), QStringLiteral("Bolletta gas"), QString()}}},
        // a batch whose details do not add up: one line
        {QStringLiteral("50.00"), false, QStringLiteral("2026-01-13"), QStringLiteral("REF-3"), QStringLiteral("BOOK"), false,
         QStringLiteral("Pagamenti vari"), {{QStringLiteral("20.00"), QStringLiteral("A"), QString(), QString(), QString()},
                                            {QStringLiteral("20.00"), QStringLiteral("B"), QString(), QString(), QString()}}},
        // a reversal
        {QStringLiteral("30.00"), true, QStringLiteral("2026-01-14"), QStringLiteral("REF-4"), QStringLiteral("BOOK"), true,
         QStringLiteral("Storno addebito"), {}},
        // pending: not taken
        {QStringLiteral("9.99"), false, QStringLiteral("2026-01-15"), QStringLiteral("REF-5"), QStringLiteral("PDNG"), false,
         QStringLiteral("In attesa"), {}},
    };
}

} // namespace

TEST(Camt, ReadsEntriesBatchesAndReversalsInEachVersion)
{
    // Debits come out negative. The batch detail that has its own reference keeps it ("D-1"),
    // while the one without a reference gets the entry reference plus its position ("REF-2/2"). In
    // the third entry the details add up to 20+20=40, not 50, so the entry stays whole with its
    // own text. A reversal's text is prefixed with "Storno: ".
    const QStringList expected = {
        QStringLiteral("2026-01-10 1.220,00 Saldo fattura 12/2026|Rossi Srl|IT02A0300203280000400162854|REF-1"),
        QStringLiteral("2026-01-12 -100,25 Bolletta|Luce Spa||D-1"),
        QStringLiteral("2026-01-12 -200,25 Bolletta gas|Gas Spa||REF-2/2"),
        QStringLiteral("2026-01-13 -50,00 Pagamenti vari|||REF-3"),
        QStringLiteral("2026-01-14 30,00 Storno: Storno addebito|||REF-4|storno"),
    };
    // The same entries must read back identically in every supported schema version.
    for (int version : {2, 4, 8}) {
        SCOPED_TRACE(version);
        const Reading r = CamtReader().read(bf::camt(version, camtEntries()));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // The version is padded to two digits, so 8 gives "CAMT.053.001.08".
        EXPECT_EQ(r.statement.formato, QStringLiteral("CAMT.053.001.%1").arg(version, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(r.statement.iban, QString::fromLatin1(bf::kIban));
        EXPECT_EQ(shown(r), expected);
        // When the bank gives a reference, the line key is "R:" followed by that reference.
        EXPECT_EQ(r.statement.lines[0].chiave, QStringLiteral("R:REF-1"));
    }
}

TEST(Camt, RefusesWhatItMustNotRead)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    QByteArray dtd = bf::camt(2, camtEntries());
    // A DOCTYPE with an external entity is put before the root element, and any DTD must be
    // refused.
    dtd.replace("<Document", "<!DOCTYPE Document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<Document");
    QByteArray v9 = bf::camt(2, camtEntries());
    // Version 09 is not one of the handled versions, so the file is refused by name.
    v9.replace("camt.053.001.02", "camt.053.001.09");
    QList<bf::CamtEntry> badDate = camtEntries();
    // February 30 does not exist, so the date is refused even though its form is valid.
    badDate[1].date = QStringLiteral("2026-02-30");
    QList<bf::CamtEntry> badAmount = camtEntries();
    // CAMT amounts use a decimal point, so a comma here is an invalid amount.
    badAmount[0].amount = QStringLiteral("12,50");
    QByteArray twoAccounts = bf::camt(2, camtEntries());
    // A second Stmt element brings a second account, and a statement must hold only one.
    twoAccounts.replace("</Stmt>", "</Stmt><Stmt><Acct><Id><IBAN>IT02A0300203280000400162854</IBAN></Id></Acct></Stmt>");
    // The last case cuts the XML at 400 bytes, so the parser meets an unclosed document and
    // reports the line.
    const Case cases[] = {
        {"dtd", dtd, "DTD"},
        {"version", v9, "versione camt.053.001.09 non gestita"},
        {"date outside the calendar", bf::camt(2, badDate), "data non valida \"2026-02-30\""},
        {"amount", bf::camt(2, badAmount), "importo non valido"},
        {"two accounts", twoAccounts, "più conti"},
        {"broken xml", bf::camt(2, camtEntries()).left(400), "XML non valido alla riga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = CamtReader().read(c.bytes);
        EXPECT_FALSE(r.ok());
        // The test checks that the message contains the fragment rather than equals it, so
        // prefixes such as "riga N" do not break the check.
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.message))) << r.error.toStdString();
    }
    // a date error names the line
    EXPECT_TRUE(CamtReader().read(bf::camt(2, badDate)).error.startsWith(QStringLiteral("riga ")));
}

TEST(Ofx, ReadsBothFlavoursWithAndWithoutBankIds)
{
    // The first two transactions are identical except for FITID. The "&amp;" in the input must
    // come back decoded as "&".
    const QList<bf::OfxTrn> trns = {
        {QStringLiteral("20260105"), QStringLiteral("-3.50"), QStringLiteral("BAR CENTRALE"), QStringLiteral("Caffe &amp; brioche"), QStringLiteral("F1")},
        {QStringLiteral("20260105"), QStringLiteral("-3.50"), QStringLiteral("BAR CENTRALE"), QStringLiteral("Caffe &amp; brioche"), QStringLiteral("F2")},
        {QStringLiteral("20260107"), QStringLiteral("1500.00"), QStringLiteral("STIPENDIO"), QString(), QStringLiteral("F3")},
    };
    // false builds the SGML-style OFX 1 file and true the XML OFX 2 file, and both must give the
    // same lines.
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml);
        Reading r = OfxReader().read(bf::ofx(xml, trns));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.statement.formato, xml ? QStringLiteral("OFX 2") : QStringLiteral("OFX 1"));
        EXPECT_EQ(r.statement.iban, QString::fromLatin1(bf::kIban));
        // The third fixture value becomes the counterpart. When the fourth value is empty, as for
        // STIPENDIO, the description repeats the third.
        EXPECT_EQ(shown(r), (QStringList{QStringLiteral("2026-01-05 -3,50 Caffe & brioche|BAR CENTRALE||F1"),
                                          QStringLiteral("2026-01-05 -3,50 Caffe & brioche|BAR CENTRALE||F2"),
                                          QStringLiteral("2026-01-07 1.500,00 STIPENDIO|STIPENDIO||F3")}));
        // A FITID gives a key of the form "R:" followed by the FITID.
        EXPECT_EQ(r.statement.lines[2].chiave, QStringLiteral("R:F3"));

        // without FITID two identical coffees keep two keys, and the same file gives the same keys again
        QList<bf::OfxTrn> bare = trns;
        for (bf::OfxTrn& t : bare)
            t.fitid.clear();
        const Reading a = OfxReader().read(bf::ofx(xml, bare));
        const Reading b = OfxReader().read(bf::ofx(xml, bare));
        ASSERT_TRUE(a.ok()) << a.error.toStdString();
        ASSERT_EQ(a.statement.lines.size(), 3u);
        // Without FITID the key is made from the content: it starts with "K:" and the date, and
        // ends with "#" and the count of identical lines so far.
        EXPECT_TRUE(a.statement.lines[0].chiave.startsWith(QStringLiteral("K:2026-01-05|")));
        EXPECT_TRUE(a.statement.lines[0].chiave.endsWith(QStringLiteral("#1")));
        // The second identical coffee differs from the first only in its last character, "#2"
        // instead of "#1", so the two never collide. This check assumes the count has a single
        // digit.
        EXPECT_EQ(a.statement.lines[1].chiave, a.statement.lines[0].chiave.chopped(1) + QLatin1Char('2'));
        // Two reads of the same bytes must give the same keys, or a re-imported file would look
        // new.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(a.statement.lines[i].chiave, b.statement.lines[i].chiave);
    }
    // Month 13 does not exist, so the reader reports an invalid date.
    QByteArray bad = bf::ofx(false, {{QStringLiteral("20261305"), QStringLiteral("1.00"), QStringLiteral("X"), QString(), QStringLiteral("1")}});
    const Reading r = OfxReader().read(bad);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("data non valida"))) << r.error.toStdString();
    QByteArray dtd = bf::ofx(true, trns);
    // The XML flavour refuses a DTD just as CAMT does, even an internal one with no external
    // entity.
    dtd.replace("<OFX>", "<!DOCTYPE OFX [<!ENTITY e \"x\">]><OFX>");
    EXPECT_TRUE(OfxReader().read(dtd).error.contains(QStringLiteral("DTD")));
}

TEST(Csv, GuessesTheLayoutOfBanksExports)
{
    using DO = CsvProfile::DateOrder;
    struct Case {
        const char* name;
        QByteArray bytes;
        QChar separatore;
        bool virgola;
        DO ordine;
        CsvProfile::Encoding codifica;
        int salta;
        QStringList lines;
    };
    // The italian fixture has a BOM and two preamble lines before its header, hence a skip of 2.
    const Case cases[] = {
        {"italian, BOM, preamble", bf::italianCsv({QStringLiteral("02/01/2026;02/01/2026;Pagamento POS Bar;-3,50"),
                                                   QStringLiteral("15/01/2026;15/01/2026;Stipendio;1.500,00")}),
         QLatin1Char(';'), true, DO::GiornoMeseAnno, CsvProfile::Encoding::Utf8, 2,
         {QStringLiteral("2026-01-02 -3,50 Pagamento POS Bar|||"), QStringLiteral("2026-01-15 1.500,00 Stipendio|||")}},
        {"dare/avere, windows-1252, quoted newline",
         QByteArray("Data;Descrizione;Dare;Avere\r\n"
                    "03/02/2026;\"Caff\xE8 al bar\r\nvia Roma\";2,00;\r\n"
                    "04/02/2026;Bonifico da Bianchi;;250,00\r\n"
                    "05/02/2026;=HYPERLINK(\"x\");1.000,00;\r\n"),
         QLatin1Char(';'), true, DO::GiornoMeseAnno, CsvProfile::Encoding::Windows1252, 0,
         {QStringLiteral("2026-02-03 -2,00 Caffè al bar via Roma|||"), QStringLiteral("2026-02-04 250,00 Bonifico da Bianchi|||"),
          QStringLiteral("2026-02-05 -1.000,00 =HYPERLINK(\"x\")|||")}},
        {"comma separated, decimal point, month first",
         QByteArray("Date,Description,Amount,Reference\n01/13/2026,Grocery,-45.10,A1\n01/02/2026,Refund,12.00,A2\n"),
         QLatin1Char(','), false, DO::MeseGiornoAnno, CsvProfile::Encoding::Utf8, 0,
         {QStringLiteral("2026-01-13 -45,10 Grocery|||A1"), QStringLiteral("2026-01-02 12,00 Refund|||A2")}},
        {"no header, year first, tabs",
         QByteArray("2026-03-01\tAffitto marzo\t-800,00\n2026-03-02\tRimborso\t20,00\n"),
         QLatin1Char('\t'), true, DO::AnnoMeseGiorno, CsvProfile::Encoding::Utf8, 0,
         {QStringLiteral("2026-03-01 -800,00 Affitto marzo|||"), QStringLiteral("2026-03-02 20,00 Rimborso|||")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guess and read are separate calls, and read uses only the profile passed to it.
        const CsvProfile p = CsvReader().guess(c.bytes);
        EXPECT_EQ(p.separatore, c.separatore);
        EXPECT_EQ(p.virgolaDecimale, c.virgola);
        EXPECT_EQ(p.ordineData, c.ordine);
        EXPECT_EQ(p.codifica, c.codifica);
        EXPECT_EQ(p.righeDaSaltare, c.salta);
        const Reading r = CsvReader().read(c.bytes, p);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(shown(r), c.lines);
    }
}

TEST(Csv, TellsWhatIsWrongWithLineAndColumn)
{
    struct Case {
        const char* name;
        QByteArray row;
        const char* message;
    };
    const Case cases[] = {
        {"day outside the calendar", "31/02/2026;31/02/2026;X;-1,00", "riga 5, colonna 1: data non valida \"31/02/2026\""},
        {"amount beyond what the program holds", "01/02/2026;01/02/2026;X;-99999999999999999,00",
         "riga 5, colonna 4: importo troppo grande"},
        {"not an amount", "01/02/2026;01/02/2026;X;dieci", "riga 5, colonna 4: importo non valido"},
        {"quote left open", "01/02/2026;01/02/2026;\"X;-1,00", "virgolette aperte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = bf::italianCsv({QStringLiteral("01/01/2026;01/01/2026;Primo;1,00"), QString::fromUtf8(c.row)});
        // The profile is guessed from a clean one-row file of the same shape, so the bad row
        // cannot change the guess itself.
        const Reading r = CsvReader().read(bytes, CsvReader().guess(bf::italianCsv({QStringLiteral("01/01/2026;01/01/2026;A;1,00")})));
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.message))) << r.error.toStdString();
    }
    // a line past the bound is refused, not read on
    Limits small;
    // The long line is about 200 characters, well above the limit of 100. The guess uses the
    // default limits and only the read uses the small ones.
    small.maxLineChars = 100;
    const QByteArray longLine = bf::italianCsv({QStringLiteral("01/01/2026;01/01/2026;%1;1,00").arg(QString(200, QLatin1Char('x')))});
    const Reading r = CsvReader(small).read(longLine, CsvReader().guess(longLine));
    EXPECT_TRUE(r.error.contains(QStringLiteral("riga 4: riga troppo lunga"))) << r.error.toStdString();
}

TEST(Csv, TheUserCorrectsTheDateOrderAndSavesTheProfile)
{
    // every day is 12 or less: the guess is day first, the user knows better
    const QByteArray bytes("Data;Importo;Descrizione\n03/04/2026;-1,00;A\n05/06/2026;2,00;B\n");
    CsvProfile p = CsvReader().guess(bytes);
    // Every day here is 12 or less, so the guess falls back to day-first.
    EXPECT_EQ(p.ordineData, CsvProfile::DateOrder::GiornoMeseAnno);
    EXPECT_EQ(CsvReader().read(bytes, p).statement.lines[0].data, QDate(2026, 4, 3));
    // Only the order changes, and the same bytes then give 4 March instead of 3 April.
    p.ordineData = CsvProfile::DateOrder::MeseGiornoAnno;
    EXPECT_EQ(CsvReader().read(bytes, p).statement.lines[0].data, QDate(2026, 3, 4));

    QTemporaryDir dir;
    const CsvProfiles saved(dir.filePath(QStringLiteral("profili.json")));
    p.nome = QStringLiteral("Banca di prova");
    ASSERT_TRUE(saved.save(p));
    // Lookup by name ignores case: the lowercase name finds the saved profile, and the whole
    // profile must compare equal.
    EXPECT_EQ(saved.byName(QStringLiteral("banca di prova")), p);
    // a later file of the same shape is read with the saved profile, not the guess
    const QByteArray later("Data;Importo;Descrizione\n01/02/2026;-5,00;C\n");
    const StatementFile f = StatementFile::fromBytes(later, std::nullopt, &saved);
    ASSERT_TRUE(f.reading.ok()) << f.reading.error.toStdString();
    EXPECT_FALSE(f.profileGuessed);
    EXPECT_EQ(f.profile.nome, QStringLiteral("Banca di prova"));
    // 01/02/2026 read month-first is 2 January. A day-first guess would have given 1 February, so
    // this proves the saved profile was used.
    EXPECT_EQ(f.reading.statement.lines[0].data, QDate(2026, 1, 2));
    // one of another shape is not
    EXPECT_TRUE(StatementFile::fromBytes(bf::italianCsv({QStringLiteral("01/02/2026;01/02/2026;C;-5,00")}), std::nullopt, &saved)
                    .profileGuessed);
}

TEST(StatementFileTest, TellsTheFormatByContent)
{
    // No format is passed, so the reader is chosen only by what the bytes contain.
    EXPECT_TRUE(StatementFile::fromBytes(bf::camt(8, camtEntries())).reading.statement.formato.startsWith(QStringLiteral("CAMT")));
    EXPECT_EQ(StatementFile::fromBytes(bf::ofx(false, {{QStringLiteral("20260101"), QStringLiteral("1.00"), QStringLiteral("X"), QString(), QString()}}))
                  .reading.statement.formato, QStringLiteral("OFX 1"));
    EXPECT_TRUE(StatementFile::fromBytes(bf::italianCsv({QStringLiteral("01/01/2026;01/01/2026;A;1,00")})).csv);
    // Content that is only whitespace counts as an empty file.
    EXPECT_EQ(StatementFile::fromBytes(QByteArray("  \n")).reading.error, QStringLiteral("file vuoto"));
    Limits tiny;
    tiny.maxFileBytes = 10;
    // 11 bytes against a 10-byte limit: the content does not matter, only the size.
    EXPECT_TRUE(StatementFile::fromBytes(QByteArray(11, 'x'), std::nullopt, nullptr, tiny).reading.error.contains(QStringLiteral("troppo grande")));
}

TEST(Xlsx, ReadsTheFirstSheetLikeACsvAndKeepsFormulasAsText)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("movimenti.xlsx")).toLocal8Bit();
    // libxlsxwriter writes a real workbook to the temporary folder, and the test then reads that
    // file back as bytes.
    lxw_workbook* wb = workbook_new(path.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Movimenti");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    // A title on row 0 and an empty row 1 come before the header on row 2, like the preamble of a
    // CSV export.
    worksheet_write_string(ws, 0, 0, "Estratto conto al 31/01/2026", nullptr);
    const char* head[] = {"Data operazione", "Data valuta", "Descrizione", "Dare", "Avere"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 2, lxw_col_t(c), head[c], nullptr);
    lxw_datetime d1 = {2026, 1, 7, 0, 0, 0};
    lxw_datetime d2 = {2026, 1, 20, 0, 0, 0};
    // Dates are written as date values with a display format, and they must come back as calendar
    // dates.
    worksheet_write_datetime(ws, 3, 0, &d1, date);
    worksheet_write_datetime(ws, 3, 1, &d1, date);
    // A string that looks like a formula is stored as a string, and it must come out as that text.
    worksheet_write_string(ws, 3, 2, "=SOMMA(A1:A9)", nullptr);
    // A number in the Dare column becomes -1.234,56.
    worksheet_write_number(ws, 3, 3, 1234.56, nullptr);
    worksheet_write_datetime(ws, 4, 0, &d2, date);
    worksheet_write_string(ws, 4, 2, "Accredito stipendio", nullptr);
    // A real formula in the Avere column, with a stored result of 1500.25, must read as that
    // result, positive.
    worksheet_write_formula_num(ws, 4, 4, "=1000+500.25", nullptr, 1500.25);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    QFile f(QString::fromLocal8Bit(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const StatementFile s = StatementFile::fromBytes(f.readAll());
    ASSERT_TRUE(s.reading.ok()) << s.reading.error.toStdString();
    EXPECT_EQ(s.reading.statement.formato, QStringLiteral("XLSX"));
    // The profile shape of a workbook starts with "xlsx|", which sets it apart from CSV shapes.
    EXPECT_TRUE(s.profile.forma.startsWith(QStringLiteral("xlsx|")));
    EXPECT_EQ(shown(s.reading), (QStringList{QStringLiteral("2026-01-07 -1.234,56 =SOMMA(A1:A9)|||"),
                                             QStringLiteral("2026-01-20 1.500,25 Accredito stipendio|||")}));
    // a damaged one is told, not read
    const StatementFile bad = StatementFile::fromBytes(QByteArray("PK\x03\x04 broken"));
    // The bytes start with the ZIP local-file signature but are not a full archive.
    EXPECT_FALSE(bad.reading.ok());
}
