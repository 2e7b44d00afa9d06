/*
 * Checks the single-sheet printouts of the movement and transfer editors. movementSheet and
 * transferSheet build a PrintSheet from a firm name and town, the record and the names of its
 * account, category and counterpart. sheetDocument renders it with the context into one page. The
 * tests look up placed items by text or name and compare their positions in millimetres with the
 * layout table. The last test writes rep_cb_pers.fr3 into the fixture's home folder: a readable
 * custom layout replaces the built-in one, and an unreadable one falls back to it with a warning.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "EditorFixture.h"
#include "core/journal/EditorPrint.h"
#include "core/journal/Movement.h"
#include "ui/kit/SheetPreview.h"
#include "core/journal/Transfer.h"

using namespace clb;
using namespace clb::test;
using clb::ui::kit::sheetDocument;

namespace {

// Where an element sits on the paper: band origin is the 10 mm margin.
void expectAt(const reports::RenderedPage& page, const QString& text, double x, double y)
{
    // findText gives a pointer or null; the assertion ends this helper before a null is
    // dereferenced.
    const reports::PlacedItem* it = page.findText(text);
    ASSERT_TRUE(it) << text.toStdString();
    // Rects are measured from the paper edge, so the given x and y are offsets within the band and
    // the margin is added here: a label at band y 35.3 is expected at 45.3.
    EXPECT_NEAR(it->rect.x(), 10 + x, 0.01) << text.toStdString();
    EXPECT_NEAR(it->rect.y(), 10 + y, 0.01) << text.toStdString();
}

journal::Movement sample()
{
    // The first argument 1 is the kind the sheet prints as 'Tipo movimento: Uscita'.
    journal::Movement m = journal::Movement::nuovo(1, QDateTime(QDate(2026, 5, 15), QTime(15, 42)));
    m.operazione = "Biglietti del treno";
    m.riferimento = "F-12";
    // Written in the Italian form, '1.234,5' is the amount 1234.50, which the sheet prints back as
    // € 1.234,50.
    m.importo = *clb::store::Money::parse("1.234,5");
    return m;
}

} // namespace

TEST(EditorPrintouts, MovementSheetFollowsTheLayoutTable)
{
    EditorFixture fx;
    // The firm's name is empty and only the town 'Verona' is given; the box named denominazione
    // then carries the title 'Movimento' instead.
    const journal::PrintSheet s =
        journal::movementSheet({"", "Verona"}, sample(), "Banca", "Viaggi -> Treni", "Rossi Mario (C01)");
    const reports::Document doc = sheetDocument(fx.ctx, s);
    ASSERT_EQ(doc.pageCount(), 1);
    const reports::RenderedPage& p = doc.pages[0];
    EXPECT_NEAR(p.paperSize.width(), 210, 0.1);
    const reports::PlacedItem* firm = p.findNamed("denominazione");
    ASSERT_TRUE(firm);
    EXPECT_EQ(firm->text, "Movimento");
    EXPECT_EQ(firm->font.size, 26);
    EXPECT_EQ(firm->align, reports::HAlign::Center);
    expectAt(p, "Verona", 0, 12.0);
    expectAt(p, "Tipo movimento: Uscita", 0, 24.6);
    EXPECT_TRUE(p.findText("Tipo movimento: Uscita")->font.bold);
    // Each value sits on its label's line, shifted right by x mm. For example the date row at y
    // 35.3 with x 13 puts '15.05.2026' at (23, 45.3) on the paper.
    struct Row { const char* label; double y; double x; QString value; };
    const QList<Row> rows = {
        {"Data: ", 35.3, 13, "15.05.2026"},
        {"Controparte:", 45.0, 27, "Rossi Mario (C01)"},
        {"Conto: ", 55.3, 16, "Banca"},
        {"Categoria: ", 65.1, 23, "Viaggi -> Treni"},
        {"Descrizione operazione: ", 75.3, 50, "Biglietti del treno"},
        {"Riferimento: ", 110.0, 27, "F-12"},
        {"Importo:", 130.3, 19, "€ 1.234,50"},
    };
    for (const Row& r : rows) {
        expectAt(p, r.label, 0, r.y);
        EXPECT_TRUE(p.findText(r.label)->font.bold) << r.label;
        expectAt(p, r.value, r.x, r.y);
        EXPECT_FALSE(p.findText(r.value)->font.bold) << r.label;
    }
    // The description box is 140 by 30 mm, so from 75.3 it reaches 105.3, just above the
    // Riferimento line at 110.
    EXPECT_NEAR(p.findText("Biglietti del treno")->rect.width(), 140, 0.01);
    EXPECT_NEAR(p.findText("Biglietti del treno")->rect.height(), 30, 0.01);
    // No document date: its label alone.
    expectAt(p, "Data documento: ", 0, 120.0);
    // Raw rects include the 10 mm margin, so (47, 130) is band (37, 120): the value's place on the
    // Data documento line. Any item found there must be empty.
    for (const reports::PlacedItem& it : p.items)
        if (std::abs(it.rect.y() - 130.0) < 0.01 && std::abs(it.rect.x() - 47.0) < 0.01) {
            EXPECT_TRUE(it.text.isEmpty()) << it.text.toStdString();
        }
    // VAT is not printed.
    EXPECT_FALSE(p.texts().join("|").contains("Iva"));
}

TEST(EditorPrintouts, TransferSheetFollowsTheLayoutTable)
{
    EditorFixture fx;
    // nuovo sets the withdrawal date; the deposit date is set one day later so both dates can be
    // told apart on the sheet.
    journal::Transfer t = journal::Transfer::nuovo(QDate(2026, 3, 15));
    t.dataDeposito = QDate(2026, 3, 16);
    t.operazione = "Versamento";
    t.importo = *clb::store::Money::parse("100");
    // This time a firm name is given, and it lands at the band origin in place of the title.
    const reports::Document doc = sheetDocument(fx.ctx, journal::transferSheet({"Rossi Srl", "Padova"}, t, "Cassa", "Banca"));
    ASSERT_EQ(doc.pageCount(), 1);
    const reports::RenderedPage& p = doc.pages[0];
    // With a firm name, the name takes the top-left box and the title 'Giro Conto' moves to the
    // kind line at 24.6.
    expectAt(p, "Rossi Srl", 0, 0);
    expectAt(p, "Padova", 0, 12.0);
    expectAt(p, "Giro Conto", 0, 24.6);
    struct Row { const char* label; double y; double x; QString value; };
    const QList<Row> rows = {
        {"Data prelievo: ", 35.3, 32, "15.03.2026"},
        {"Conto prelievo: ", 45.0, 33, "Cassa"},
        {"Data deposito: ", 55.0, 32, "16.03.2026"},
        {"Conto deposito: ", 65.3, 34, "Banca"},
        {"Descrizione operazione: ", 75.3, 50, "Versamento"},
        {"Importo:", 110.3, 19, "€ 100,00"},
    };
    for (const Row& r : rows) {
        expectAt(p, r.label, 0, r.y);
        expectAt(p, r.value, r.x, r.y);
    }
}

TEST(EditorPrintouts, CustomLayoutBesideTheProgramReplacesTheBuiltInOne)
{
    EditorFixture fx;
    // Only two of the six boxes, and a field of the row.
    fx.a.home.writeFile("rep_cb_pers.fr3", R"({"format": "contalibro-report", "version": 1, "title": "Mio",
        "sections": [{"data": {"height": 50, "elements": [
          {"type": "text", "name": "conto", "x": 0, "y": 0, "w": 100, "h": 5, "text": ""},
          {"type": "text", "name": "tipo", "x": 0, "y": 10, "w": 100, "h": 5, "text": ""},
          {"type": "text", "x": 0, "y": 20, "w": 100, "h": 5, "text": "Totale [importo]", "format": "%2.2m"}]}}]})");
    // The custom layout above fills only the boxes named conto and tipo, plus a text with the
    // row's [importo] field in the %2.2m format.
    QString warning;
    const auto doc = sheetDocument(fx.ctx, journal::movementSheet({}, sample(), "Cassa", "Cibo", ""), &warning);
    EXPECT_TRUE(warning.isEmpty());
    ASSERT_EQ(doc.pageCount(), 1);
    // Exactly these three texts: nothing of the built-in layout is added, and [importo] becomes
    // the amount in the currency form.
    EXPECT_EQ(doc.pages[0].texts(), QStringList({"Cassa", "Tipo movimento: Uscita", "Totale € 1.234,50"}));

    // An unreadable custom file: the built-in layout, with the reason.
    fx.a.home.writeFile("rep_cb_pers.fr3", "object TfrxReport");
    // The same warning string, left empty by the first call, must now carry the reason the custom
    // file was not used.
    const auto fallback = sheetDocument(fx.ctx, journal::movementSheet({}, sample(), "Cassa", "Cibo", ""), &warning);
    EXPECT_FALSE(warning.isEmpty());
    EXPECT_TRUE(fallback.pages[0].findText("Tipo movimento: Uscita"));
    EXPECT_TRUE(fallback.pages[0].findText("Importo:"));
}
