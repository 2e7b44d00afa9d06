/*
 * Checks the VAT document register that analysis::vatDocuments builds for a period, then its
 * printed report and its worksheet export. VatArchive seeds one archive with the company name,
 * hand-entered ledger movements and e-invoices, which go in through the importer's
 * preview-then-run path. march() asks for period 7, which is March 2026. The helpers line and
 * rates flatten each side's rows and per-rate totals into pipe-separated strings, so a whole
 * register compares against one expectation. The first test also ties the movement rows to
 * CalcolaRegistroIva, and the later tests feed the same register to pagination and to writeXlsx.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "DueFixture.h"
#include "InvoiceFixtures.h"
#include "ReportFixtures.h"
#include "XlsxReader.h"

// The fixtures name only the fields a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "core/analysis/VatDocuments.h"
#include "core/analysis/VatRegister.h"
#include "core/einvoice/Importer.h"
#include "core/einvoice/InvoiceFiles.h"
#include "core/einvoice/Loader.h"
#include "core/masterdata/Company.h"
#include "core/reports/Layout.h"
#include "core/reports/Pagination.h"
#include "core/reports/XlsxSheet.h"

using namespace clb;
using clb::analysis::VatDocument;
using clb::analysis::VatDocuments;
using clb::store::Money;
namespace fe = clb::test::fe;

namespace {

// Dereferences the parse result at once, so it must only get well-formed amounts such as "35.80";
// the expectations use it to compare totals as exact Money.
Money eur(const char* s) { return *store::parseDecimal(QString::fromLatin1(s)); }

// March 2026: three sales (two entered, one issued e-invoice), purchases
// entered and received (one invoice with two rates, one credit note), and what
// must stay out: a movement without VAT, one whose VAT rounds to nothing, one
// in April, an invoice dated in April.
struct VatArchive : test::DueArchive {
    // Folder of the kept invoice files for this archive; the import stores files under it, and the
    // second test removes one folder from it.
    QString root;
    // Contact IDs for the sale and purchase counterparties, set before any movement refers to
    // them.
    qint64 cliente = 0, fornitore = 0;

    // The company name is saved first because the register, the printout and the sheet heading all
    // show it. Of the six movements and four invoices, only V/1, V/2, F-88 and three invoices (all
    // but A-2) appear in March.
    VatArchive()
    {
        masterdata::CompanyData c = masterdata::Company::load(db());
        c.denominazione = QStringLiteral("Ditta Prova Srl");
        c.partitaIva = QStringLiteral("01234567897");
        masterdata::Company::save(db(), c);
        root = einvoice::InvoiceFiles::rootFor(archive);
        cliente = contact(QStringLiteral("Cliente Uno"), QStringLiteral("C1"));
        fornitore = contact(QStringLiteral("Fornitore Due"), QStringLiteral("F2"));
        // V/1 has a document date of 5 March and an operation date of 10 March; the expected row
        // shows 05/03, so the document date is used when present. Taxable is 122 - 22 = 100.
        mov(0, "2026-03-10 09:00:00", QStringLiteral("2026-03-05 00:00:00"), "V/1", 122.0, 22, 22.0, cliente);
        // With no document date and no counterparty, the row shows the operation day 20/03 and an
        // empty counterparty; taxable is 110 - 10 = 100 at 10%.
        mov(0, "2026-03-20 09:00:00", {}, "V/2", 110.0, 10, 10.0, {});
        // A purchase (tipo 1): 61 - 11 gives the 50,00 taxable at 22% expected among the acquisti.
        mov(1, "2026-03-15 12:00:00", {}, "F-88", 61.0, 22, 11.0, fornitore);
        // Zero VAT, so it is absent from the purchase rows although it is dated in March.
        mov(1, "2026-03-16 12:00:00", {}, "esente", 40.0, 0, 0.0, fornitore);
        // VAT of 0.004 rounds to 0,00, so this sale is left out and adds nothing to any total.
        mov(0, "2026-03-17 12:00:00", {}, "briciola", 0.02, 22, 0.004, {});
        mov(0, "2026-04-01 00:00:00", {}, "aprile", 122.0, 22, 22.0, cliente);

        // Two summaries, 22% on 100 and 10% on 50, which the register lists as two A-1 rows.
        fe::File twoRates;
        twoRates.bodies[0].numero = QStringLiteral("A-1");
        twoRates.bodies[0].riepilogo = {fe::Summary{QStringLiteral("22.00"), QStringLiteral("100.00"), QStringLiteral("22.00")},
                                        fe::Summary{QStringLiteral("10.00"), QStringLiteral("50.00"), QStringLiteral("5.00")}};
        fe::File credit;
        credit.bodies[0].numero = QStringLiteral("NC-1");
        // TD04 makes this a credit note: its 10,00 and 2,20 come out negative and reduce the 22%
        // purchase totals.
        credit.bodies[0].tipo = QStringLiteral("TD04");
        credit.bodies[0].data = QStringLiteral("2026-03-12");
        credit.bodies[0].riepilogo = {fe::Summary{QStringLiteral("22.00"), QStringLiteral("10.00"), QStringLiteral("2.20")}};
        // Seller and buyer come from the firm and customer helpers, which makes this an issued
        // invoice listed among the sales as V-9.
        fe::File issued;
        issued.cedente = fe::firm();
        issued.cessionario = fe::customer();
        issued.bodies[0].numero = QStringLiteral("V-9");
        // Dated 2 April, so it is out of March and is the only purchase of period 8.
        fe::File april;
        april.bodies[0].numero = QStringLiteral("A-2");
        april.bodies[0].data = QStringLiteral("2026-04-02");
        importInvoices({twoRates, credit, issued, april});
    }

    // Inserts one ledger row on account 1, category 1. A null documento or contact leaves
    // data_documento or ID_controparte NULL, which the register then shows as a fallback date or
    // an empty name.
    void mov(int tipo, const char* when, const QVariant& documento, const char* riferimento, double importo, int rate,
             double iva, const QVariant& contact)
    {
        db().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento,"
                                 " data_operazione, data_documento, riferimento, importo, iva_percentuale, iva)"
                                 " VALUES (1, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {contact, tipo, QString::fromLatin1(when), documento, QString::fromLatin1(riferimento), importo,
                   rate, iva});
    }

    // Builds the invoices from the fixture files and imports them the way the application does, so
    // the register reads them as the importer stored them.
    void importInvoices(const std::vector<fe::File>& files)
    {
        std::vector<einvoice::Document> docs;
        int n = 0;
        for (const fe::File& f : files) {
            // The names f1.xml, f2.xml and so on give each document its own file name.
            const QString name = QStringLiteral("f%1.xml").arg(++n);
            docs.push_back(einvoice::Loader().readBytes(name, name, fe::xml(f)));
        }
        einvoice::ImportPlan p = einvoice::Importer(db()).preview(std::move(docs));
        // Importable rows that the preview left without an account get account 1 and category 1,
        // the same pair the movements use.
        for (einvoice::PlanRow& r : p.rows)
            if (r.importable() && r.idConto == 0) {
                r.idConto = 1;
                r.idCategoria = 1;
            }
        // A failing ASSERT here returns only from this helper; the constructor carries on and the
        // test's later expectations fail.
        const einvoice::ImportResult res = einvoice::Importer(db()).run(p, root, clock->now());
        ASSERT_EQ(res.imported, int(files.size()));
    }

    // The caption "2026 - MARZO" checked in the first test shows that period 7 is March.
    VatDocuments march() { return analysis::vatDocuments(db(), archive, 2026, 7); }
};

// One row as date|number|counterparty|taxable|rate|VAT|kind, with amounts in plain form with a
// decimal comma, and M for a movement or F for an e-invoice.
QString line(const VatDocument& d)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(d.data.toString(QStringLiteral("dd/MM")), d.numero, d.controparte, d.imponibile.toPlain(), d.aliquota,
             d.iva.toPlain(), d.fattura ? QStringLiteral("F") : QStringLiteral("M"));
}

QStringList lines(const analysis::VatSide& side)
{
    QStringList out;
    for (const VatDocument& d : side.documenti)
        out << line(d);
    return out;
}

// One entry per rate as rate|taxable|VAT, in the register's own order; an invoice counted without
// its file gives an entry with an empty rate.
QStringList rates(const analysis::VatSide& side)
{
    QStringList out;
    for (const analysis::VatRateTotal& t : side.aliquote)
        out << t.aliquota + QLatin1Char('|') + t.imponibile.toPlain() + QLatin1Char('|') + t.iva.toPlain();
    return out;
}

} // namespace

// The documents of the period from both sources, by date; a movement's taxable
// amount is what it holds less its VAT; an invoice gives a row per rate; a
// credit note takes back; totals by rate and in all. The movements' VAT is
// what the three totals count.
TEST(VatDocuments, MovementsAndImportedInvoicesOfThePeriodWithTotalsByRate)
{
    VatArchive a;
    const VatDocuments d = a.march();
    EXPECT_EQ(d.ditta, QStringLiteral("Ditta Prova Srl"));
    EXPECT_EQ(d.periodo, QStringLiteral("2026 - MARZO"));
    // Sales in date order: V/1 on 05/03, the issued V-9 on 10/03, V/2 on 20/03. briciola and
    // aprile are absent.
    EXPECT_EQ(lines(d.vendite), (QStringList{
        QStringLiteral("05/03|V/1|Cliente Uno|100,00|22%|22,00|M"),
        QStringLiteral("10/03|V-9|Cliente Beta Snc|100,00|22%|22,00|F"),
        QStringLiteral("20/03|V/2||100,00|10%|10,00|M"),
    }));
    // A-1 is split into its two rates, the credit note is negative, and F-88 comes from the
    // ledger; esente is missing because its VAT is zero.
    EXPECT_EQ(lines(d.acquisti), (QStringList{
        QStringLiteral("10/03|A-1|Fornitore Alfa Spa|100,00|22%|22,00|F"),
        QStringLiteral("10/03|A-1|Fornitore Alfa Spa|50,00|10%|5,00|F"),
        QStringLiteral("12/03|NC-1|Fornitore Alfa Spa|-10,00|22%|-2,20|F"),
        QStringLiteral("15/03|F-88|Fornitore Due|50,00|22%|11,00|M"),
    }));
    // At 22%, V/1's 100 plus V-9's 100 gives 200, with 22 + 22 = 44 of VAT; the 10% entry is V/2
    // alone.
    EXPECT_EQ(rates(d.vendite), (QStringList{QStringLiteral("10%|100,00|10,00"), QStringLiteral("22%|200,00|44,00")}));
    // At 22%, 100 - 10 + 50 = 140 and 22 - 2.20 + 11 = 30.80.
    EXPECT_EQ(rates(d.acquisti), (QStringList{QStringLiteral("10%|50,00|5,00"), QStringLiteral("22%|140,00|30,80")}));
    EXPECT_EQ(d.vendite.imponibile, eur("300"));
    EXPECT_EQ(d.vendite.iva, eur("54"));
    EXPECT_EQ(d.acquisti.imponibile, eur("190"));
    // The totals over all rates are 140 + 50 = 190 and 30.80 + 5 = 35.80; the printout's balance
    // 54 - 35.80 = 18.20 comes from these.
    EXPECT_EQ(d.acquisti.iva, eur("35.80"));
    EXPECT_TRUE(d.avvisi.isEmpty()) << d.avvisi.join(QLatin1Char('\n')).toStdString();

    // The movements-only register for the same period has debito 22 + 10 = 32 from V/1 and V/2 and
    // credito 11 from F-88; the sums of the M rows must match them.
    const analysis::VatTotals totals = analysis::CalcolaRegistroIva(a.db(), 2026, 7);
    Money movSales, movPurchases;
    for (const VatDocument& x : d.vendite.documenti)
        if (!x.fattura) movSales += x.iva;
    for (const VatDocument& x : d.acquisti.documenti)
        if (!x.fattura) movPurchases += x.iva;
    EXPECT_EQ(movSales, totals.debito);
    EXPECT_EQ(movPurchases, totals.credito);

    // The first quarter holds the same; April only what is dated there.
    EXPECT_EQ(lines(analysis::vatDocuments(a.db(), a.archive, 2026, 1).acquisti), lines(d.acquisti));
    const VatDocuments april = analysis::vatDocuments(a.db(), a.archive, 2026, 8);
    EXPECT_EQ(lines(april.vendite), QStringList{QStringLiteral("01/04|aprile|Cliente Uno|100,00|22%|22,00|M")});
    ASSERT_EQ(april.acquisti.documenti.size(), 1u);
    EXPECT_EQ(april.acquisti.documenti[0].numero, QStringLiteral("A-2"));
    // Period 17 is past the last period and is refused with std::out_of_range, as it is by
    // CalcolaRegistroIva.
    EXPECT_THROW(analysis::vatDocuments(a.db(), a.archive, 2026, 17), std::out_of_range);
}

// An invoice whose kept file is gone still counts with the totals stored at
// its import, without a rate, and the register says which one it is.
TEST(VatDocuments, InvoiceWithoutItsFileCountsItsStoredTotals)
{
    VatArchive a;
    // Looks up A-1's stored ID by its number so its kept folder can be removed, leaving only the
    // totals saved at import.
    const qint64 id = a.db().scalar(QStringLiteral("SELECT ID FROM fatture_elettroniche WHERE numero = 'A-1'")).toLongLong();
    einvoice::InvoiceFiles(a.root).removeFolder(id);
    const VatDocuments d = a.march();
    // The two rates collapse into one row of 100 + 50 = 150 taxable and 22 + 5 = 27 VAT, with no
    // rate.
    EXPECT_TRUE(lines(d.acquisti).contains(QStringLiteral("10/03|A-1|Fornitore Alfa Spa|150,00||27,00|F")))
        << lines(d.acquisti).join(QLatin1Char('\n')).toStdString();
    // The purchase VAT total stays 35.80, because the stored 27 equals the VAT of the two rates.
    EXPECT_EQ(d.acquisti.iva, eur("35.80"));
    ASSERT_EQ(d.avvisi.size(), 1);
    // There is exactly one warning, and it names the invoice by number and date.
    EXPECT_TRUE(d.avvisi[0].startsWith(QStringLiteral("Fattura N. A-1 del 10/03/2026"))) << d.avvisi[0].toStdString();
    // The rateless 150/27 entry comes after the 10% and 22% entries.
    EXPECT_EQ(rates(d.acquisti).last(), QStringLiteral("|150,00|27,00"));
}

// The printout: firm, period, both registers with their counts and totals,
// the totals by rate and the balance.
TEST(VatDocuments, PrintoutListsBothRegistersWithTheirTotals)
{
    VatArchive a;
    const reports::Layout layout = reports::loadLayoutFrom(QStringLiteral(":/reports/registro_iva_documenti.json"), QString());
    const reports::Document doc = reports::paginate(layout, analysis::vatDocumentsReportData(a.march()), test::fixedOptions());
    // The seven document rows and the totals fit on one page, which is why the footer reads 1 di
    // 1.
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList texts = doc.pages[0].texts();
    // Documenti: 3 and 4 count the sale and purchase rows, with A-1 counting twice. € 18,20 is 54
    // - 35,80, and -€ 2,20 is the credit note's VAT.
    for (const char* s : {"REGISTRO IVA DEI DOCUMENTI", "Ditta Prova Srl", "Periodo: 2026 - MARZO", "Vendite (Iva a debito)",
                          "Acquisti (Iva a credito)", "Documenti: 3", "Documenti: 4", "V/1", "NC-1", "05/03/2026",
                          "€ 300,00", "€ 54,00", "€ 190,00", "€ 35,80", "-€ 2,20", "€ 140,00", "€ 30,80", "€ 18,20",
                          "1 di 1"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(s))) << s;
}

// The worksheet read back: the heading, each block with its captions, rows as
// data with amounts in the currency format, labelled totals and rates.
TEST(VatDocuments, SheetReadBack)
{
    CLB_REQUIRE_UNZIP();
    VatArchive a;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registro.xlsx"));
    QString error;
    // writeXlsx reports a failure through the error string, which is printed when the assertion
    // fails.
    ASSERT_TRUE(reports::writeXlsx(analysis::vatDocumentsSheet(a.march(), QStringLiteral("€")), path, &error))
        << error.toStdString();
    const test::Sheet s = test::readSheet(path);
    EXPECT_EQ(s.name, QStringLiteral("Registro IVA"));
    // Row 1 holds the column captions, Data in A and Iva in F; the heading is in row 2 and the
    // sales caption in row 3.
    EXPECT_EQ(s.at(QStringLiteral("A1")).value, QStringLiteral("Data"));
    EXPECT_EQ(s.at(QStringLiteral("F1")).value, QStringLiteral("Iva"));
    EXPECT_EQ(s.at(QStringLiteral("A2")).value, QStringLiteral("Ditta Prova Srl - Registro IVA dei documenti - 2026 - MARZO"));
    EXPECT_EQ(s.at(QStringLiteral("A3")).value, QStringLiteral("Vendite (Iva a debito)"));
    // V/1: a date, its number, counterparty, amounts as currency.
    EXPECT_EQ(s.at(QStringLiteral("B4")).value, QStringLiteral("V/1"));
    // Type n means the date is stored as a number rather than as text.
    EXPECT_EQ(s.at(QStringLiteral("A4")).type, QStringLiteral("n"));
    EXPECT_EQ(s.at(QStringLiteral("D4")).value.toDouble(), 100.0);
    EXPECT_TRUE(s.at(QStringLiteral("D4")).format.contains(QStringLiteral("€"))) << s.at(QStringLiteral("D4")).format.toStdString();
    EXPECT_EQ(s.at(QStringLiteral("F4")).value.toDouble(), 22.0);
    EXPECT_EQ(s.at(QStringLiteral("G4")).value, QStringLiteral("Movimento"));
    EXPECT_EQ(s.at(QStringLiteral("G5")).value, QStringLiteral("Fattura elettronica"));
    // The sales rows fill rows 4 to 6, so their total lands on row 7, followed by one row per rate
    // on 8 and 9 and the purchases caption on 10.
    const QString total = s.find(QStringLiteral("Totale vendite"));
    ASSERT_EQ(total, QStringLiteral("A7"));
    EXPECT_TRUE(s.at(total).bold);
    EXPECT_EQ(s.at(QStringLiteral("D7")).value.toDouble(), 300.0);
    EXPECT_EQ(s.at(QStringLiteral("F7")).value.toDouble(), 54.0);
    EXPECT_EQ(s.at(QStringLiteral("E8")).value, QStringLiteral("10%"));
    EXPECT_EQ(s.at(QStringLiteral("E9")).value, QStringLiteral("22%"));
    EXPECT_EQ(s.at(QStringLiteral("F9")).value.toDouble(), 44.0);
    EXPECT_EQ(s.at(QStringLiteral("A10")).value, QStringLiteral("Acquisti (Iva a credito)"));
    const QString saldo = s.find(QStringLiteral("Saldo Iva"));
    ASSERT_FALSE(saldo.isEmpty());
    // Drops the one-letter column from a reference such as A23 to get the row number, which only
    // works while the caption sits in columns A to Z.
    const int row = saldo.mid(1).toInt();
    // The balance 54 - 35.80 = 18.20 is in column F; it is compared with a tolerance because the
    // cell holds a double.
    EXPECT_NEAR(s.at(QStringLiteral("F%1").arg(row)).value.toDouble(), 18.2, 1e-9);
}
