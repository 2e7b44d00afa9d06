/*
 * Tests the due date list page over PageFixture's four due dates, with the clock at 15/05/2026. d1
 * is a receipt from Rossi on 03/05, d2 a payment under Spese -> Luce on 20/05, d3 an already paid
 * payment on 05/06, and d4 a receipt on 01/07. Each test opens a shown 1400×800 page and then
 * changes filters, settles, deletes or opens rows through the real widgets or the page's commands.
 * It checks the list rows and footers, the scadenzario and contalibro tables, and the scripted
 * prompts. The hooks movementEditor, dueDateEditor and previewer stand in for the windows the page
 * would open. The printout and worksheet tests read back the generated document and xlsx file.
 */
#include <gtest/gtest.h>
#include "XlsxReader.h"
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QXmlStreamReader>
#include "DuePageFixture.h"
#include <QSpinBox>
#include "ui/duedates/TFElencoScadenze.h"
#include "ui/duedates/TFScadenza.h"
#include "ui/duedates/TFScadenzeRicorrenti.h"
#include "core/reports/ReportPainter.h"
#include "ui/journal/TFContalibro.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/GridView.h"

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using clb::store::Money;
using clb::test::at;
using clb::test::child;
using clb::test::choose;
using clb::ui::duedates::TFElencoScadenze;
using clb::ui::kit::PromptAnswer;
using clb::ui::kit::PromptIcon;

namespace {

struct PageFixture : clb::test::DueUiFixture {
    qint64 d1, d2, d3, d4;
    PageFixture()
    {
        // d1 alone has a reference and a document date, which the printout shows together in one
        // cell.
        d1 = a.due({.conto = cassa, .categoria = vendite, .controparte = rossi, .tipo = 0, .data = at(2026, 5, 3, 0, 0),
                    .operazione = "Fattura 12", .importo = 122, .riferimento = "F12", .dataDocumento = at(2026, 4, 30, 0, 0)});
        d2 = a.due({.conto = banca, .categoria = luce, .tipo = 1, .data = at(2026, 5, 20, 0, 0), .operazione = "Bolletta luce",
                    .importo = 80.5});
        d3 = a.due({.conto = banca, .categoria = spese, .tipo = 1, .data = at(2026, 6, 5, 0, 0), .operazione = "Spese varie",
                    .importo = 10, .pagato = true});
        d4 = a.due({.conto = cassa, .categoria = vendite, .tipo = 0, .data = at(2026, 7, 1, 0, 0), .operazione = "Saldo luglio",
                    .importo = 300});
    }
    // The page is sized, shown and told it is shown before it is returned, because tests read its
    // rows and click its cells straight away.
    std::unique_ptr<TFElencoScadenze> page()
    {
        auto p = std::make_unique<TFElencoScadenze>(ctx);
        p->resize(1400, 800);
        p->show();
        p->pageShown();
        return p;
    }
    // Reads the pagato flag of one due date.
    int paid(qint64 id) { return count("SELECT pagato FROM scadenzario WHERE ID = ?", {id}); }
};

// Lists the descriptions of the page's result rows in list order, independent of how the grid
// formats them.
QStringList ops(const TFElencoScadenze& p)
{
    QStringList out;
    for (const auto& r : p.result().rows) out << r.operazione;
    return out;
}

// Returns the text the grid shows, for example "€ 80,50", or an empty cell in "uscite" for a
// receipt.
QString display(const TFElencoScadenze& p, int row, const QString& field)
{
    auto* m = p.grid()->model();
    return m->data(m->index(row, m->columnIndex(field)), Qt::DisplayRole).toString();
}

// A real click in the row's "Pagato" cell.
void clickPagato(TFElencoScadenze& p, int row)
{
    QTableView* t = p.grid()->tableView();
    // The click lands in the centre of the cell's rectangle, which is why the page has to be shown
    // and laid out first.
    const QRect r = t->visualRect(t->model()->index(row, p.grid()->columnIndex("Pagato")));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

TEST(DueDatePage, DefaultsColumnsAndFooters)
{
    PageFixture f;
    auto p = f.page();
    EXPECT_TRUE(child<QRadioButton>(p.get(), "cxRBStatoDaSaldare")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(p.get(), "cxRBTipoTutti")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(p.get(), "cxRBTutto")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(p.get(), "cxCBSottoCategorie")->isEnabled());
    EXPECT_FALSE(child<ui::kit::DateField>(p.get(), "cxDateStart")->isEnabled());
    EXPECT_TRUE(child<QLabel>(p.get(), "LPeriodo")->text().contains("Periodo selezionato: Tutto"));

    // The default "da saldare" filter hides paid d3, and the rows run in date order.
    EXPECT_EQ(ops(*p), (QStringList{"Fattura 12", "Bolletta luce", "Saldo luglio"}));
    EXPECT_EQ(display(*p, 0, "categoria"), "Vendite");
    EXPECT_EQ(display(*p, 1, "categoria"), "Spese -> Luce");
    EXPECT_EQ(display(*p, 0, "denominazione"), "Rossi");
    EXPECT_EQ(display(*p, 0, "data_operazione"), "03/05/2026");
    EXPECT_EQ(display(*p, 0, "uscite"), "");
    EXPECT_EQ(display(*p, 1, "entrate"), "");
    EXPECT_EQ(display(*p, 1, "uscite"), QString::fromUtf8("€ 80,50"));
    EXPECT_EQ(p->grid()->footerText("operazione"), QString::fromUtf8("N° Scadenze: 3"));
    // The receipts total is d1's 122 plus d4's 300; the payments total holds only d2's 80,50.
    EXPECT_EQ(p->grid()->footerText("entrate"), QString::fromUtf8("€ 422,00"));
    EXPECT_EQ(p->grid()->footerText("uscite"), QString::fromUtf8("€ 80,50"));
    EXPECT_FALSE(p->grid()->isColumnShown("riferimento"));
    // "Riferimento" starts hidden; hiding "entrate" is refused, and the call reports false.
    EXPECT_FALSE(p->grid()->setColumnShown("entrate", false));

    // Filters recompute at once.
    child<QRadioButton>(p.get(), "cxRBStatoSaldati")->click();
    child<QRadioButton>(p.get(), "cxRBTipoEntrate")->click();
    // There are no paid receipts, since d3 is a payment; the empty footer shows € 0,00 rather than
    // a blank.
    EXPECT_TRUE(ops(*p).isEmpty());
    EXPECT_EQ(p->grid()->footerText("uscite"), QString::fromUtf8("€ 0,00"));
    child<QRadioButton>(p.get(), "cxRBStatoTutti")->click();
    child<QRadioButton>(p.get(), "cxRBTipoTutti")->click();
    child<QRadioButton>(p.get(), "cxRBMeseCorrente")->click();
    // The current month with every status gives d1 and d2, while d3 falls in June.
    EXPECT_EQ(ops(*p), (QStringList{"Fattura 12", "Bolletta luce"}));
    EXPECT_TRUE(child<QLabel>(p.get(), "LPeriodo")->text().contains("Periodo selezionato: 01/05/2026 al 31/05/2026"));
    child<QRadioButton>(p.get(), "cxRBPeriodo")->click();
    EXPECT_TRUE(child<ui::kit::DateField>(p.get(), "cxDateStart")->isEnabled());
    child<ui::kit::DateField>(p.get(), "cxDateStart")->setDate(QDate(2026, 7, 1));
    child<ui::kit::DateField>(p.get(), "cxDateEnd")->setDate(QDate(2026, 5, 1));
    EXPECT_TRUE(ops(*p).isEmpty());   // start after end
    child<QRadioButton>(p.get(), "cxRBTutto")->click();
    QTest::keyClicks(child<QLineEdit>(p.get(), "cxOperazione"), "LUCE");
    // The search "LUCE" matches "Bolletta luce" regardless of case.
    EXPECT_EQ(ops(*p), (QStringList{"Bolletta luce"}));
    child<QLineEdit>(p.get(), "cxOperazione")->clear();

    // A subcategory disables "Includi sottocategorie"; a main category with it ticked takes its subcategories.
    auto* cat = child<QComboBox>(p.get(), "CBCategoria");
    choose(cat, "Spese -> Luce");
    EXPECT_FALSE(child<QCheckBox>(p.get(), "cxCBSottoCategorie")->isEnabled());
    choose(cat, "Spese");
    EXPECT_TRUE(child<QCheckBox>(p.get(), "cxCBSottoCategorie")->isEnabled());
    // The status is still "tutti" from the earlier clicks, so paid d3 is listed under Spese;
    // ticking subcategories adds d2 from Luce.
    EXPECT_EQ(ops(*p), (QStringList{"Spese varie"}));
    child<QCheckBox>(p.get(), "cxCBSottoCategorie")->setChecked(true);
    EXPECT_EQ(ops(*p), (QStringList{"Bolletta luce", "Spese varie"}));
}

TEST(DueDatePage, SettlementPaths)
{
    // paid -> movement created from the due date -> journal row exists
    {
        PageFixture f;
        auto p = f.page();
        // The real movement editor is opened with the due date's ID, so the stored movement shows
        // what it takes over from the due date.
        p->movementEditor = [&](qint64 idScad, int tipo) {
            ui::journal::TFContalibro m(f.ctx, p.get());
            ASSERT_TRUE(m.load(0, tipo, idScad));
            child<QPushButton>(&m, "BConferma")->click();
        };
        // The two Yes answers confirm the payment and then the creation of the movement.
        f.prompt.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        clickPagato(*p, 0);
        ASSERT_EQ(f.prompt.asked.size(), 2);
        EXPECT_EQ(f.prompt.asked[0].text, "Segnare la scadenza Fattura 12 come PAGATA?");
        EXPECT_EQ(f.prompt.asked[0].icon, PromptIcon::Question);
        EXPECT_EQ(f.prompt.asked[0].caption, "Attenzione!");
        EXPECT_EQ(f.prompt.asked[1].text, "Si desidera creare un movimento di Contalibro a partire da questa scadenza?");
        EXPECT_EQ(f.paid(f.d1), 1);
        clb::store::Query q(f.db(), "SELECT * FROM contalibro");
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.integer("tipo_movimento"), 0);
        EXPECT_EQ(q.integer("ID_conto"), f.cassa);
        EXPECT_EQ(q.integer("ID_categoria"), f.vendite);
        EXPECT_EQ(q.integer("ID_controparte"), f.rossi);
        EXPECT_EQ(q.text("operazione"), "Fattura 12");
        EXPECT_EQ(q.real("importo"), 122.0);
        EXPECT_EQ(q.text("riferimento"), "F12");
        // The movement is dated on the clock's day, 15/05, not on the due date of 03/05.
        EXPECT_EQ(q.text("data_operazione").left(10), "2026-05-15");
        EXPECT_FALSE(q.next());
        // The paid row dropped out; the row that took its place is selected.
        EXPECT_EQ(ops(*p), (QStringList{"Bolletta luce", "Saldo luglio"}));
        EXPECT_EQ(p->grid()->currentRow(), 0);
        EXPECT_TRUE(p->grid()->isEnabled());
    }
    // paid -> editor cancelled -> still paid, no movement; the last row leaves no selection
    {
        PageFixture f;
        auto p = f.page();
        int opened = 0;
        p->movementEditor = [&](qint64, int) { ++opened; };
        f.prompt.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        // Row 2 is d4, the last row in the list.
        p->settle(2);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(f.paid(f.d4), 1);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM contalibro"), 0);
        // No row moves up to replace the last one, so nothing stays selected.
        EXPECT_EQ(p->grid()->currentRow(), -1);
    }
    // not paid again -> the movement made before stays untouched; No changes nothing
    {
        PageFixture f;
        // A movement made earlier for d3, which unpaying must leave alone.
        f.a.movement({.conto = f.banca, .tipo = 1, .data = at(2026, 6, 5), .importo = 10, .operazione = "Spese varie",
                      .categoria = f.spese});
        auto p = f.page();
        // Every status has to be shown, or paid d3 would not be listed.
        child<QRadioButton>(p.get(), "cxRBStatoTutti")->click();
        const int row = int(ops(*p).indexOf("Spese varie"));
        f.prompt.answers = {PromptAnswer::No};
        p->settle(row);
        EXPECT_EQ(f.paid(f.d3), 1);
        // After No nothing changed and only the first question was asked.
        EXPECT_EQ(f.prompt.asked.size(), 1);
        f.prompt.answers = {PromptAnswer::Yes};
        p->settle(row);
        EXPECT_EQ(f.prompt.lastText(), "Segnare la scadenza Spese varie come NON PAGATA?");
        EXPECT_EQ(f.paid(f.d3), 0);
        // Marking a due date not paid asks one question and offers no movement, so two questions
        // were asked in all.
        EXPECT_EQ(f.prompt.asked.size(), 2);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM contalibro WHERE operazione = 'Spese varie' AND importo = 10"), 1);
        // Under "tutti" the row stays listed, so the selection stays on it.
        EXPECT_EQ(p->grid()->currentRow(), row);
    }
}

TEST(DueDatePage, ErrorsAreToldAndTheListStaysUsable)
{
    PageFixture f;
    auto p = f.page();
    // Settlement refused by the engine.
    f.db().exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON scadenzario BEGIN SELECT RAISE(ABORT, 'bloccata'); END");
    int opened = 0;
    p->movementEditor = [&](qint64, int) { ++opened; };
    f.prompt.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    p->settle(0);
    EXPECT_EQ(f.prompt.asked.last().caption, "Contalibro");
    EXPECT_EQ(f.prompt.asked.last().icon, PromptIcon::Critical);
    EXPECT_TRUE(f.prompt.lastText().contains("bloccata"));
    // The movement question is never reached, because the failed update stops the settlement
    // before the editor.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(f.paid(f.d1), 0);
    EXPECT_TRUE(p->grid()->isEnabled());
    f.db().exec("DROP TRIGGER refuse");

    // A recomputation that fails empties the list and says why; the next one works.
    f.db().exec("ALTER TABLE tab_conti RENAME TO conti_altrove");
    f.prompt.clear();
    child<QRadioButton>(p.get(), "cxRBStatoTutti")->click();
    ASSERT_FALSE(f.prompt.asked.isEmpty());
    EXPECT_EQ(f.prompt.asked.last().caption, "Contalibro");
    EXPECT_EQ(p->grid()->rowCount(), 0);
    f.db().exec("ALTER TABLE conti_altrove RENAME TO tab_conti");
    child<QRadioButton>(p.get(), "cxRBStatoDaSaldare")->click();
    EXPECT_EQ(p->grid()->rowCount(), 3);
}

TEST(DueDatePage, DeleteAsksAndEditKeepsThePosition)
{
    PageFixture f;
    auto p = f.page();
    p->grid()->setCurrentRow(1);
    f.prompt.answers = {PromptAnswer::No};
    // Row 1 is d2, "Bolletta luce". The question defaults to No, and the scripted No keeps all
    // four rows.
    p->run(ui::kit::PageCommand::Delete);
    EXPECT_EQ(f.prompt.lastText(), "Eliminare la scadenza Bolletta luce del 20/05/2026 ?");
    EXPECT_EQ(f.prompt.asked.last().icon, PromptIcon::Warning);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM scadenzario"), 4);
    EXPECT_EQ(f.prompt.asked.last().buttons, ui::kit::PromptButtons::YesNoDefaultNo);
    f.prompt.answers = {PromptAnswer::Yes};
    p->run(ui::kit::PageCommand::Delete);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM scadenzario WHERE ID = ?", {f.d2}), 0);
    EXPECT_EQ(ops(*p), (QStringList{"Fattura 12", "Saldo luglio"}));
    // the list keeps the focus, on the row that moved up
    EXPECT_EQ(p->focusWidget(), p->grid()->tableView());
    // d4 moved up into row 1, which stays current with the focus on the table.
    EXPECT_EQ(p->grid()->currentRow(), 1);
    // a row another program deleted after the list was read: told, not passed over
    {
        PageFixture g;
        auto q = g.page();
        q->grid()->setCurrentRow(1);
        clb::store::Database other;
        // A second connection to the same archive deletes d2 after the page has read its list.
        other.openRaw(g.a.archive, false);
        other.exec("DELETE FROM scadenzario WHERE ID = ?", {g.d2});
        g.prompt.answers = {PromptAnswer::Yes};
        q->run(ui::kit::PageCommand::Delete);
        EXPECT_EQ(g.prompt.lastText(), "La scadenza era già stata eliminata da un altro programma.");
        // The user is told that the row is gone, and the list is refreshed without it.
        EXPECT_EQ(ops(*q), (QStringList{"Fattura 12", "Saldo luglio"}));
    }

    QList<QPair<qint64, int>> opened;
    p->dueDateEditor = [&](qint64 id, int tipo) { opened << qMakePair(id, tipo); };
    p->grid()->setCurrentRow(1);
    QTest::keyClick(p->grid()->tableView(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    // Return on the current row opens the editor with its ID and kind; row 1 is d4 now that d2 is
    // deleted.
    EXPECT_EQ(opened[0], qMakePair(f.d4, 0));
    EXPECT_EQ(p->grid()->currentRow(), 1);
    // A new payment; a category made from inside the editor joins the filter list.
    p->dueDateEditor = [&](qint64 id, int tipo) {
        opened << qMakePair(id, tipo);
        // The hook creates a category as if it were made inside the editor. After the editor
        // returns, the filter combo is expected to list it.
        f.a.category("Fatta nell'editor", 0, 1);
    };
    p->run(ui::kit::PageCommand::NewPayment);
    EXPECT_EQ(opened.last(), qMakePair(qint64(0), 1));
    EXPECT_GE(child<QComboBox>(p.get(), "CBCategoria")->findText("Fatta nell'editor"), 0);
    EXPECT_TRUE(p->handles(ui::kit::PageCommand::Print));
    EXPECT_FALSE(p->handles(ui::kit::PageCommand::NewTransfer));
}

TEST(DueDatePage, PrintoutPositionsAndHeadings)
{
    PageFixture f;
    auto p = f.page();
    std::optional<reports::Document> shown;
    p->previewer = [&](const reports::Document& d) { shown = d; };
    p->Stampa();
    ASSERT_TRUE(shown);
    const reports::RenderedPage& page = shown->pages[0];
    // The printout is A4 landscape: 297 by 210.
    EXPECT_EQ(page.paperSize, QSizeF(297, 210));
    ASSERT_TRUE(page.findText("Scadenze"));
    EXPECT_NEAR(page.findText("Scadenze")->rect.x(), 10, 0.01);
    EXPECT_NEAR(page.findText("Scadenze")->rect.y(), 10, 0.01);

    // Column headings: 15.3 mm of title, then the heading band; x from the left margin.
    struct Heading { const char* text; double x, w; } headings[] = {
        {"Tipo", 0, 12}, {"Pagato", 13, 11}, {"Data", 25, 18}, {"Conto", 44, 34}, {"Categoria", 79, 37},
        {"Controparte", 117, 36}, {"Operazione", 154, 49}, {"Riferimento", 204, 30.8}, {"Entrate", 235.8, 20},
        {"Uscite", 257, 20},
    };
    for (const Heading& h : headings) {
        const reports::PlacedItem* it = page.findText(h.text);
        ASSERT_TRUE(it) << h.text;
        EXPECT_NEAR(it->rect.x(), 10 + h.x, 0.01) << h.text;
        EXPECT_NEAR(it->rect.width(), h.w, 0.01) << h.text;
        // Headings sit at 10 + 15.3 + 0.3 = 25.6 from the top and are bold.
        EXPECT_NEAR(it->rect.top(), 10 + 15.3 + 0.3, 0.01) << h.text;
        EXPECT_TRUE(it->font.bold) << h.text;
    }
    EXPECT_EQ(page.findText("Entrate")->align, reports::HAlign::Right);

    // Rows in list order; a receipt's amount under "Entrate" only; the category's own text.
    const QStringList texts = page.texts();
    EXPECT_LT(texts.indexOf("Fattura 12"), texts.indexOf("Bolletta luce"));
    EXPECT_LT(texts.indexOf("Bolletta luce"), texts.indexOf("Saldo luglio"));
    const reports::PlacedItem* fattura = page.findText(QString::fromUtf8("€ 122,00"));
    ASSERT_TRUE(fattura);
    // d1's receipt amount is placed in the "Entrate" column at 10 + 235.8 = 245.8.
    EXPECT_NEAR(fattura->rect.x(), 10 + 235.8, 0.01);
    EXPECT_TRUE(page.findText("Luce"));
    // The category is printed under its own name, without its main category.
    EXPECT_FALSE(page.findText("Spese -> Luce"));
    // The reference and the document date share one cell, separated either by a carriage return or
    // by a newline.
    EXPECT_TRUE(page.findText(QString("F12") + QChar(13) + "Data Doc.: 30/04/2026")
                || page.findText("F12\nData Doc.: 30/04/2026"))
        << texts.join("|").toStdString();
    // One check box per listed row: three in all, each 4 wide at x 25.
    int boxes = 0;
    for (const reports::PlacedItem& it : page.items)
        if (it.kind == reports::ElementKind::CheckBox) {
            ++boxes;
            EXPECT_NEAR(it.rect.x(), 10 + 15, 0.01);
            EXPECT_NEAR(it.rect.width(), 4, 0.01);
        }
    EXPECT_EQ(boxes, 3);

    // Summary: count and the list footer's totals.
    const reports::PlacedItem* n = page.findText(QString::fromUtf8("N° Scadenze: 3"));
    ASSERT_TRUE(n);
    const reports::PlacedItem* te = page.findText(QString::fromUtf8("€ 422,00"));
    const reports::PlacedItem* tu = page.findNamed("TOT_USCITE");
    ASSERT_TRUE(te);
    ASSERT_TRUE(tu);
    EXPECT_NEAR(te->rect.x(), 10 + 234, 0.01);
    EXPECT_NEAR(tu->rect.x(), 10 + 256, 0.01);
    EXPECT_EQ(tu->text, QString::fromUtf8("€ 80,50"));
    // The totals sit 1.8 and 1 to the left of their columns, on the same line as the count.
    EXPECT_NEAR(te->rect.y(), n->rect.y(), 0.01);
    ASSERT_TRUE(page.findText("1 di 1"));
    EXPECT_NEAR(page.findText("1 di 1")->rect.x(), 10 + 100, 0.01);
    // The print date is the fixture's clock.
    EXPECT_TRUE(page.findText("15/05/2026"));

    // Another period: its bounds in the heading.
    child<QRadioButton>(p.get(), "cxRBMeseCorrente")->click();
    p->Stampa();
    // A period filter puts its bounds in the title, and the count follows the two rows in May.
    EXPECT_TRUE(shown->pages[0].findText("Scadenze dal 01/05/2026 al 31/05/2026"));
    EXPECT_TRUE(shown->pages[0].findText(QString::fromUtf8("N° Scadenze: 2")));
}

TEST(DueDatePage, WorksheetReadBack)
{
    PageFixture f;
    auto p = f.page();
    const QString path = f.a.home.path() + "/scad.xlsx";
    // The scripted prompt answers the save dialog with this path.
    f.prompt.files = {path};
    p->ExportXls();
    ASSERT_EQ(f.prompt.filesAsked.size(), 1);
    EXPECT_TRUE(f.prompt.filesAsked[0].proposed.endsWith("scadenzario.xlsx"));
    EXPECT_EQ(f.prompt.filesAsked[0].filter, "Excel (*.xlsx)");
    ASSERT_TRUE(QFile::exists(path));

    CLB_REQUIRE_UNZIP();
    // The shared strings hold the headings, the text values, and the kind written as the words
    // "Entrata" and "Uscita".
    const QStringList shared = test::sharedStrings(path);
    for (const char* s : {"Tipo", "Pagato", "Data", "Conto", "Categoria", "Controparte", "Operazione", "Entrate", "Uscite",
                          "Fattura 12", "Spese -> Luce", "Entrata", "Uscita"})
        EXPECT_TRUE(shared.contains(s)) << s;
    EXPECT_TRUE(shared.contains(QString::fromUtf8("N° Scadenze: 3")));
    // A hidden column is not exported.
    EXPECT_FALSE(shared.contains("Riferimento"));   // hidden column
    // Amounts are numbers: 80.5 appears as a value, not as text.
    const QByteArray sheet = test::unzipEntry(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<v>80.5</v>")) << sheet.left(2000).toStdString();
    // Amounts are stored as numeric values, such as d2's 80.5 and the total 422.
    EXPECT_TRUE(sheet.contains("<v>422</v>"));
    using test::Holds;
    const test::Sheet read = test::readSheet(path);
    // Lists every cell under the named headings whose content does not fit the kind given for that
    // column.
    const QStringList bad = test::cellsNotCountable(read, {{"Tipo", Holds::Words, {"Entrata", "Uscita"}},
                                                           {"Data", Holds::Date},
                                                           {"Entrate", Holds::Money},
                                                           {"Uscite", Holds::Money}});
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
    bool paidIsTrueOrFalse = true;
    for (auto it = read.cells.begin(); it != read.cells.end(); ++it)
        if (it.key().startsWith('B') && it.key() != "B1") paidIsTrueOrFalse = paidIsTrueOrFalse && it->type == "b";
    EXPECT_TRUE(paidIsTrueOrFalse) << "\"Pagato\" is a true or false cell";

    QFile::remove(path);
    // After the file is removed, a second export is expected to be cancelled and to write no file.
    p->ExportXls();   // cancelled: no file
    EXPECT_FALSE(QFile::exists(path));
}

// Pictures of the page, the editor, the series dialog and the printout for
// looking at them; only when CLB_SHOT_DIR names a folder.
TEST(Screens, DueDateWindowsAsTheUserSeesThem)
{
    const QString out = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    // Without a target folder the test only reports that it was skipped.
    if (out.isEmpty())
        GTEST_SKIP() << "CLB_SHOT_DIR not set";
    PageFixture f;
    // A long description and reference show wrapping in the page and in the printout.
    f.a.due({.conto = f.cassa, .categoria = f.luce, .tipo = 1, .data = at(2026, 5, 28, 0, 0),
             .operazione = "Una descrizione piuttosto lunga che va a capo nella stampa dell'elenco", .importo = 1234.5,
             .riferimento = "Fatt. 2026/118", .dataDocumento = at(2026, 5, 2, 0, 0)});
    auto p = f.page();
    child<QRadioButton>(p.get(), "cxRBStatoTutti")->click();
    // The short wait lets the page lay out and paint before it is captured.
    QTest::qWait(200);
    p->grab().save(out + "/scadenzario.png");

    ui::duedates::TFScadenza e(f.ctx);
    e.load(f.d1, 0);
    e.show();
    QTest::qWait(150);
    e.grab().save(out + "/scadenza.png");
    e.close();

    std::vector<duedates::SeriesRow> series;
    ui::duedates::TFScadenzeRicorrenti s(f.ctx, series);
    s.prepare(at(2026, 1, 31), "Rata mensile del finanziamento", Money::fromCents(25000));
    child<QSpinBox>(&s, "cxSENScadenze")->setValue(4);
    // Four rows are generated before the dialog is shown, so the picture shows a filled list.
    child<QPushButton>(&s, "cxButton3")->click();
    s.show();
    QTest::qWait(150);
    s.grab().save(out + "/ricorrenti.png");
    s.close();

    std::optional<reports::Document> shown;
    p->previewer = [&](const reports::Document& d) { shown = d; };
    p->Stampa();
    // The printout is written as a PDF next to the pictures.
    reports::writeReportPdf(*shown, out + "/elenco_scadenze.pdf");
}
