/*
 * Exercises the electronic invoice import window and the due-date page that launches it, on a
 * database whose company has a VAT number set. The fixture writes a zip holding a signed invoice,
 * an unsigned one whose seller is fe::firm(), a file that is not an invoice and a truncated XML,
 * so that one preview shows each row state. Loading files fills a grid, and an account and a
 * category must be chosen and applied before BImporta writes due dates and contacts. Rows already
 * imported are marked as such and block a second import. The page test then shows an imported
 * invoice through a captured previewer.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include "InvoiceFixtures.h"
#include "WindowFixture.h"
#include "core/masterdata/Company.h"
#include "ui/duedates/TFElencoScadenze.h"
#include "ui/einvoice/TFImportaFatture.h"
#include "ui/kit/GridView.h"

// The fixtures name only the fields a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
namespace fe = clb::test::fe;
using clb::test::child;
using clb::test::choose;
using clb::ui::einvoice::TFImportaFatture;

namespace {

// Each instance owns its own temporary folder holding lotto.zip, and the folder is removed
// together with the fixture.
struct ImportWindow : clb::test::WindowFixture {
    QTemporaryDir dir;
    QString zip;
    ImportWindow()
    {
        // Stores the company's VAT number before the window reads any invoice.
        masterdata::CompanyData c = masterdata::Company::load(db());
        c.partitaIva = QStringLiteral("01234567897");
        masterdata::Company::save(db(), c);
        // Invoice A-1 has two installments of 61.00, so its total shows as € 122,00 and its rate
        // column shows 2.
        fe::File a;
        a.bodies[0].numero = QStringLiteral("A-1");
        a.bodies[0].pagamenti = {fe::Pay{QStringLiteral("61.00"), QStringLiteral("2026-06-30")},
                                 fe::Pay{QStringLiteral("61.00"), QStringLiteral("2026-07-31")}};
        a.bodies[0].descrizione = QStringLiteral("Manutenzione caldaia");
        // Invoice V-7 names fe::firm() as seller and fe::customer() as buyer, and the test expects
        // it to read as issued.
        fe::File b;
        b.cedente = fe::firm();
        b.cessionario = fe::customer();
        b.bodies[0].numero = QStringLiteral("V-7");
        zip = dir.path() + QStringLiteral("/lotto.zip");
        QFile f(zip);
        f.open(QIODevice::WriteOnly);
        // Four entries: the signed A-1, the plain V-7, a well-formed XML that is not an invoice
        // and a truncated document that does not parse.
        f.write(fe::zip({{"a.xml.p7m", fe::sign(fe::xml(a))}, {"b.xml", fe::xml(b)}, {"a_MT_001.xml", "<x/>"},
                         {"rotta.xml", "<FatturaElettronica"}}));
    }
    // Returns the display text of one grid cell, finding the column by its field name so that
    // tests do not depend on column order.
    static QString cell(const TFImportaFatture& w, int row, const char* field)
    {
        auto* m = w.grid()->model();
        return m->data(m->index(row, m->columnIndex(QLatin1String(field))), Qt::DisplayRole).toString();
    }
};

} // namespace

TEST(InvoiceImportWindow, PreviewChoicesImportAndTheSameZipAgain)
{
    ImportWindow f;
    TFImportaFatture w(f.ctx);
    w.show();
    // chooseFiles replaces the file dialog, so BFile loads the zip without user input.
    w.chooseFiles = [&] { return QStringList{f.zip}; };
    child<QPushButton>(w, "BFile")->click();
    // There is one row per zip entry, named as zip › entry, in the order the rows are checked
    // below.
    ASSERT_EQ(w.grid()->rowCount(), 4);
    EXPECT_EQ(ImportWindow::cell(w, 0, "file"), QStringLiteral("lotto.zip › a.xml.p7m"));
    EXPECT_EQ(ImportWindow::cell(w, 0, "direzione"), "ricevuta");
    EXPECT_EQ(ImportWindow::cell(w, 0, "firma"), "firmata");
    EXPECT_EQ(ImportWindow::cell(w, 0, "rate"), "2");
    EXPECT_EQ(ImportWindow::cell(w, 0, "totale"), QStringLiteral("€ 122,00"));
    EXPECT_EQ(ImportWindow::cell(w, 0, "stato"), "contatto nuovo");
    EXPECT_EQ(ImportWindow::cell(w, 1, "direzione"), "emessa");
    EXPECT_EQ(ImportWindow::cell(w, 1, "controparte"), "Cliente Beta Snc");
    EXPECT_TRUE(ImportWindow::cell(w, 2, "stato").startsWith("non è una fattura"));
    EXPECT_TRUE(ImportWindow::cell(w, 3, "stato").startsWith("XML non valido"));
    EXPECT_TRUE(child<QPushButton>(w, "BImporta")->isEnabled());

    // without account and category nothing is written
    child<QPushButton>(w, "BImporta")->click();
    EXPECT_TRUE(f.prompt.lastText().contains("conto e la categoria"));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM scadenzario"), 0);

    choose(child<QComboBox>(w, "CBConto"), "Banca");
    choose(child<QComboBox>(w, "CBCategoria"), "Acquisti");
    w.grid()->setCurrentRow(0);
    child<QPushButton>(w, "BApplica")->click();
    EXPECT_EQ(ImportWindow::cell(w, 0, "conto"), "Banca");
    EXPECT_EQ(ImportWindow::cell(w, 1, "categoria"), "Acquisti");   // the batch's choice reaches the other rows
    child<QPushButton>(w, "BImporta")->click();
    // The summary counts two imports, one file that is not an invoice and one unreadable file, and
    // it ends with the parse message stored for row 3.
    EXPECT_EQ(w.summary(), QStringLiteral("2 fatture importate, 1 file non è una fattura, 1 file non leggibile: "
                                          "lotto.zip › rotta.xml: ") + w.plan().rows[3].message);
    // Three due dates carry the chosen account and category: A-1's two installments and the
    // remainder from V-7.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM scadenzario WHERE ID_conto = 2 AND ID_categoria = 3"), 3);
    // One contact is created for each counterparty.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM anagrafiche"), 2);
    EXPECT_EQ(ImportWindow::cell(w, 0, "stato"), QStringLiteral("già importata"));
    // Once every invoice row has been imported, BImporta turns off.
    EXPECT_FALSE(child<QPushButton>(w, "BImporta")->isEnabled());

    // a new window on the same zip: nothing left to import
    TFImportaFatture again(f.ctx);
    // loadPaths fills the grid without the file dialog, and the earlier import is recognised from
    // the shared database.
    again.loadPaths({f.zip});
    EXPECT_EQ(ImportWindow::cell(again, 0, "stato"), QStringLiteral("già importata"));
    EXPECT_EQ(ImportWindow::cell(again, 1, "stato"), QStringLiteral("già importata"));
    EXPECT_FALSE(child<QPushButton>(again, "BImporta")->isEnabled());
}

TEST(InvoiceImportWindow, TheDueDatePageImportsAndShowsTheInvoice)
{
    ImportWindow f;
    ui::duedates::TFElencoScadenze page(f.ctx);
    page.resize(1400, 800);
    page.show();
    page.pageShown();
    ASSERT_TRUE(page.handles(ui::kit::PageCommand::ImportInvoices));
    // The invoiceImport hook is set to a lambda that runs a complete import with Cassa and
    // Acquisti, with no user in the loop.
    page.invoiceImport = [&] {
        TFImportaFatture w(f.ctx);
        w.loadPaths({f.zip});
        choose(child<QComboBox>(w, "CBConto"), "Cassa");
        choose(child<QComboBox>(w, "CBCategoria"), "Acquisti");
        child<QPushButton>(w, "BApplica")->click();
        child<QPushButton>(w, "BImporta")->click();
    };
    page.run(ui::kit::PageCommand::ImportInvoices);
    ASSERT_EQ(page.result().rows.size(), 3u);   // listed at once
    EXPECT_EQ(page.result().rows[0].operazione, QStringLiteral("Fattura N. V-7 del 10/03/2026 – Cliente Beta Snc"));

    reports::Document shown;
    // invoicePreviewer is set to copy the built document into shown so that its pages can be
    // inspected.
    page.invoicePreviewer = [&](const reports::Document& d) { shown = d; };
    // The row is found by riferimento instead of by position, because the list order is not what
    // this test checks.
    int row = -1;
    for (size_t i = 0; i < page.result().rows.size(); ++i)
        if (page.result().rows[i].riferimento == QLatin1String("A-1"))
            row = int(i);
    ASSERT_GE(row, 0);
    page.grid()->setCurrentRow(row);
    page.run(ui::kit::PageCommand::ShowInvoice);
    ASSERT_GE(shown.pageCount(), 1);
    const QStringList texts = shown.pages[0].texts();
    // The texts are joined with | only to give a readable message when a check fails.
    const QString all = texts.join(QLatin1Char('|'));
    EXPECT_TRUE(texts.contains(QStringLiteral("Fattura N. A-1 del 10/03/2026"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Fornitore Alfa Spa"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("firmata digitalmente")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Manutenzione caldaia")));
    EXPECT_TRUE(texts.contains(QStringLiteral("30/06/2026")));
    EXPECT_TRUE(texts.contains(QStringLiteral("€ 122,00")));

    // a due date typed by hand has no invoice behind it
    f.db().exec(QStringLiteral("INSERT INTO scadenzario (ID_conto, ID_categoria, tipo_scadenza, data_scadenza, operazione, importo, pagato)"
                               " VALUES (1, 3, 1, '2026-01-01 00:00:00', 'A mano', 5, 0)"));
    // CalcolaScad reloads the list so that the hand-entered row appears, and the test expects that
    // row at position 0.
    page.CalcolaScad();
    page.grid()->setCurrentRow(0);
    // shown is reset so that a page count of 0 proves nothing was previewed.
    shown = {};
    page.run(ui::kit::PageCommand::ShowInvoice);
    EXPECT_EQ(shown.pageCount(), 0);
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("La scadenza non viene da una fattura elettronica importata."));
}
