/*
 * Tests the due date editor and the recurring series dialog on a DueUiFixture archive whose clock
 * stands at 15/05/2026 15:42:10. Each test loads a new due date (id 0) or a stored one, with kind
 * 0 for a receipt ("Entrata") or 1 for a payment ("Uscita"). It fills the fields through the real
 * widgets and then reads the scadenzario table. The hooks onSeries, onCategories and onPrint
 * replace the windows the editor would open, so a test can drive the series dialog, a deletion
 * made while the editor is open, or printing in place. Refusals come back through the scripted
 * prompt; its last text and caption show which check stopped a confirmation.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include "DuePageFixture.h"
#include "core/duedates/DueDate.h"
#include "core/reports/Pagination.h"
#include "core/store/Dates.h"
#include "ui/duedates/TFScadenza.h"
#include "ui/duedates/TFScadenzeRicorrenti.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/SheetPreview.h"
#include "ui/kit/GridView.h"

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using clb::store::Money;
using clb::test::at;
using clb::test::child;
using clb::test::choose;
using clb::test::DueUiFixture;
using clb::ui::duedates::TFScadenza;
using clb::ui::duedates::TFScadenzeRicorrenti;
using clb::ui::kit::PromptAnswer;

namespace {

// Collects every entry text of a combo in order, so a test can check which categories are offered.
QStringList items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Types into the money field as a user would. It focuses the field and selects all, Backspace
// clears the old amount, the new text is typed with a decimal comma, and Return ends the entry.
// For example, "1234,5" is stored as 1234.5.
void typeAmount(TFScadenza& w, const QString& text)
{
    auto* e = child<ui::kit::MoneyField>(&w, "EImporto");
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

TEST(DueDateEditor, NewDueDateConfirmedAtOnceAfterTheChecks)
{
    DueUiFixture f;
    TFScadenza w(f.ctx);
    // Id 0 means no stored row, and kind 1 gives a payment, hence the "Uscita" title.
    ASSERT_TRUE(w.load(0, 1));
    EXPECT_EQ(w.objectName(), "FScadenza");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Nuova scadenza - Uscita"));
    // The series button is shown for a new due date; the stored one in the next test hides it.
    EXPECT_FALSE(child<QPushButton>(&w, "BRicorrente")->isHidden());
    // Payments: main categories for payments or both kinds, each with its subcategories.
    const QStringList cats = items(child<QComboBox>(&w, "CBCategoria"));
    EXPECT_TRUE(cats.contains("Spese -> Luce"));
    // "Vendite" was created with kind 0, so it is a receipt category and is left out of a
    // payment's list.
    EXPECT_FALSE(cats.contains("Vendite"));

    auto* conferma = child<QPushButton>(&w, "BConferma");
    // Confirmation checks run in a fixed order. With nothing chosen, the account message comes
    // first; the category message appears only once an account is picked. Nothing is stored until
    // both pass.
    conferma->click();
    EXPECT_EQ(f.prompt.lastText(), "Selezionare il conto!");
    choose(child<QComboBox>(&w, "CBConto"), "Conto Banca");
    conferma->click();
    EXPECT_EQ(f.prompt.lastText(), "Selezionare la categoria!");
    EXPECT_EQ(f.prompt.asked.last().caption, "Attenzione!");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM scadenzario"), 0);
    choose(child<QComboBox>(&w, "CBCategoria"), "Spese -> Luce");
    conferma->click();
    // With both chosen, confirming accepts the dialog and stores the row at once.
    EXPECT_EQ(w.result(), QDialog::Accepted);

    clb::store::Query q(f.db(), "SELECT * FROM scadenzario");
    q.exec();
    ASSERT_TRUE(q.next());
    // No date was typed, so the due date is the fixture's clock, stored as text with its seconds.
    EXPECT_EQ(q.text("data_scadenza"), "2026-05-15 15:42:10");
    // The untouched amount is stored as 0, while the missing counterpart and document date are
    // stored as NULL.
    EXPECT_EQ(q.real("importo"), 0.0);
    EXPECT_EQ(q.integer("pagato"), 0);
    EXPECT_EQ(q.integer("tipo_scadenza"), 1);
    EXPECT_EQ(q.integer("ID_conto"), f.banca);
    EXPECT_EQ(q.integer("ID_categoria"), f.luce);
    EXPECT_TRUE(q.isNull("ID_controparte"));
    EXPECT_TRUE(q.isNull("data_documento"));
}

TEST(DueDateEditor, ChangingAStoredDueDate)
{
    DueUiFixture f;
    // The stored record names a counterpart and has a description with an apostrophe, which must
    // come back unchanged in the field and, after confirming, in the table.
    const qint64 id = f.a.due({.conto = f.cassa, .categoria = f.vendite, .controparte = f.rossi, .tipo = 0,
                               .data = at(2026, 6, 1, 0, 0), .operazione = "Fattura 'A'", .importo = 10,
                               .riferimento = "F1"});
    TFScadenza w(f.ctx);
    ASSERT_TRUE(w.load(id, 0));
    EXPECT_EQ(w.windowTitle(), "Modifica Scadenza - Entrata");
    EXPECT_TRUE(child<QPushButton>(&w, "BRicorrente")->isHidden());
    EXPECT_EQ(child<QComboBox>(&w, "CBControparte")->currentText(), "Rossi (R1)");
    EXPECT_EQ(child<QPlainTextEdit>(&w, "MDescrizione")->toPlainText(), "Fattura 'A'");
    // After confirming, the typed amount replaces 10, and the ticked "CBCompletato" is stored as
    // pagato = 1.
    typeAmount(w, "1234,5");
    child<QCheckBox>(&w, "CBCompletato")->setChecked(true);
    child<QPushButton>(&w, "BConferma")->click();
    EXPECT_EQ(f.db().scalar("SELECT importo FROM scadenzario WHERE ID = ?", {id}).toDouble(), 1234.5);
    EXPECT_EQ(f.count("SELECT pagato FROM scadenzario WHERE ID = ?", {id}), 1);
    EXPECT_EQ(f.db().scalar("SELECT operazione FROM scadenzario WHERE ID = ?", {id}).toString(), "Fattura 'A'");

    // A due date deleted meanwhile is not opened.
    f.db().exec("DELETE FROM scadenzario WHERE ID = ?", {id});
    TFScadenza gone(f.ctx);
    // For a row deleted after it was listed, load tells the user and returns false instead of
    // opening an empty editor.
    EXPECT_FALSE(gone.load(id, 0));
    EXPECT_EQ(f.prompt.lastText(), "La scadenza non esiste più.");
}

TEST(DueDateEditor, DeletedAccountOrCategoryIsNoSelection)
{
    DueUiFixture f;
    const qint64 chiuso = f.a.account("Chiuso", 0);
    const qint64 vecchia = f.a.category("Vecchia", 0, 0);
    const qint64 id = f.a.due({.conto = chiuso, .categoria = f.vendite, .tipo = 0, .data = at(2026, 6, 1)});
    const qint64 id2 = f.a.due({.conto = f.cassa, .categoria = vecchia, .tipo = 0, .data = at(2026, 6, 1)});
    // After these deletions the stored due dates point at an account ID and a category ID that no
    // longer exist.
    f.db().exec("DELETE FROM tab_conti WHERE ID = ?", {chiuso});
    f.db().exec("DELETE FROM tab_cat_movimenti WHERE ID = ?", {vecchia});

    // Each case pairs a due date with the message its missing reference must bring. The editor
    // opens the row but shows no selection, so confirming stops just as it would for an empty
    // field.
    struct Case { qint64 id; QString message; } cases[] = {
        {id, "Selezionare il conto!"},
        {id2, "Selezionare la categoria!"},
    };
    for (const Case& c : cases) {
        TFScadenza w(f.ctx);
        ASSERT_TRUE(w.load(c.id, 0));
        child<QPushButton>(&w, "BConferma")->click();
        EXPECT_EQ(f.prompt.lastText(), c.message);
        EXPECT_NE(w.result(), QDialog::Accepted);
    }

    // A category deleted from the categories window while the editor is open.
    const qint64 temp = f.a.category("Temporanea", 0, 0);
    TFScadenza w(f.ctx);
    ASSERT_TRUE(w.load(0, 0));
    choose(child<QComboBox>(&w, "CBConto"), "Contanti");
    choose(child<QComboBox>(&w, "CBCategoria"), "Temporanea");
    // The hook stands in for the categories window and deletes the chosen category while the
    // editor is open. After the button returns, the combo is reloaded and left with no selection
    // (index -1), so the deleted ID cannot be stored.
    w.onCategories = [&] { f.db().exec("DELETE FROM tab_cat_movimenti WHERE ID = ?", {temp}); };
    child<QToolButton>(&w, "BCategoria")->click();
    EXPECT_EQ(child<QComboBox>(&w, "CBCategoria")->currentIndex(), -1);
    child<QPushButton>(&w, "BConferma")->click();
    EXPECT_EQ(f.prompt.lastText(), "Selezionare la categoria!");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM scadenzario WHERE ID_categoria = ?", {temp}), 0);
}

TEST(DueDateEditor, SeriesMadeInTheDialogIsStoredWithTheDueDate)
{
    DueUiFixture f;
    TFScadenza w(f.ctx);
    ASSERT_TRUE(w.load(0, 1));
    choose(child<QComboBox>(&w, "CBConto"), "Contanti");
    choose(child<QComboBox>(&w, "CBCategoria"), "Spese");
    // A start on 31 January makes the monthly steps meet shorter months.
    child<ui::kit::DateField>(&w, "DBDataScadenza")->setDate(QDate(2014, 1, 31));
    child<QPlainTextEdit>(&w, "MDescrizione")->setPlainText("Rata d'affitto");
    typeAmount(w, "100");

    auto* ricorrente = child<QPushButton>(&w, "BRicorrente");
    // Closed with no rows: the caption stays.
    w.onSeries = [&](std::vector<duedates::SeriesRow>& s, const QDateTime& start, const QString& d, Money m) {
        TFScadenzeRicorrenti dlg(f.ctx, s, &w);
        dlg.prepare(start, d, m);
        dlg.done(QDialog::Accepted);
    };
    ricorrente->click();
    EXPECT_EQ(ricorrente->text(), "Scadenza Ricorrente");

    w.onSeries = [&](std::vector<duedates::SeriesRow>& s, const QDateTime& start, const QString& d, Money m) {
        TFScadenzeRicorrenti dlg(f.ctx, s, &w);
        dlg.prepare(start, d, m);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Scadenze Ricorrenti"));
        EXPECT_EQ(child<QComboBox>(&dlg, "CBFrequenza")->currentText(), "Mensile");
        child<QSpinBox>(&dlg, "cxSENScadenze")->setValue(3);
        child<QPushButton>(&dlg, "cxButton3")->click();
        ASSERT_EQ(dlg.grid()->rowCount(), 3);
        EXPECT_EQ(dlg.grid()->value(0, "data_scad").toDate(), QDate(2014, 2, 28));
        // Three monthly steps from 31/01/2014 give 28/02, then 28/03 and 28/04. After the clip to
        // February each later date keeps day 28, because "Fine mese" is off by default.
        EXPECT_EQ(dlg.grid()->value(2, "data_scad").toDate(), QDate(2014, 4, 28));
        // Generating again asks first; No keeps the series.
        child<QSpinBox>(&dlg, "cxSENScadenze")->setValue(5);
        // The scripted No answers the recalculation question, so the three rows stay and the new
        // count of 5 is not applied.
        f.prompt.answers = {PromptAnswer::No};
        child<QPushButton>(&dlg, "cxButton3")->click();
        EXPECT_EQ(f.prompt.asked.last().caption, "Attenzione");
        EXPECT_EQ(f.prompt.lastText(), "Verranno ricalcolate le scadenze, continuare?");
        EXPECT_EQ(dlg.grid()->rowCount(), 3);
        // "Nuova" adds the start date with the start text and amount; the list is editable in place.
        child<QPushButton>(&dlg, "cxButton1")->click();
        ASSERT_EQ(dlg.grid()->rowCount(), 4);
        // The added row takes the start date 31/01/2014, the start description and the start
        // amount 100.
        EXPECT_EQ(dlg.grid()->value(3, "data_scad").toDate(), QDate(2014, 1, 31));
        auto* m2 = dlg.grid()->model();
        // Edits go straight into the model. The added row's amount becomes 55.5, and the second
        // row's description gets quotes, a percent sign, an underscore and a backslash, which must
        // reach the table unchanged.
        m2->setData(m2->index(3, m2->columnIndex("importo")), 55.5, Qt::EditRole);
        m2->setData(m2->index(1, m2->columnIndex("descrizione")), "Rata \"marzo\" 10%_\\", Qt::EditRole);
        // The footer counts the rows: four before the deletion below.
        EXPECT_EQ(dlg.grid()->footerText("descrizione"), QString::fromUtf8("N°: 4"));
        // "Elimina" removes the selected entry at once.
        dlg.grid()->setCurrentRow(2);
        // Removing row 2 (28/04/2014) leaves three rows, which the editor's caption then shows as
        // "(3)".
        child<QPushButton>(&dlg, "cxButton2")->click();
        EXPECT_EQ(dlg.grid()->rowCount(), 3);
        child<QPushButton>(&dlg, "BConferma")->click();
    };
    ricorrente->click();
    EXPECT_EQ(ricorrente->text(), "Scadenza Ricorrente (3)");
    ASSERT_EQ(w.series().size(), 3u);

    child<QPushButton>(&w, "BConferma")->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    QStringList rows;
    clb::store::Query q(f.db(), "SELECT data_scadenza, operazione, importo, pagato, tipo_scadenza FROM scadenzario ORDER BY ID");
    q.exec();
    while (q.next())
        rows << QStringList{q.text("data_scadenza").left(10), q.text("operazione"), QString::number(q.real("importo")),
                            QString::number(q.integer("pagato")), QString::number(q.integer("tipo_scadenza"))}.join("|");
    // In ID order the three series rows come first, in list order: 28/02, then 28/03 with its
    // edited description, then the added 31/01 at 55.5. The due date itself comes last on 31/01 at
    // 100. The untouched rows keep the start amount of 100.
    EXPECT_EQ(rows, (QStringList{"2014-02-28|Rata d'affitto|100|0|1", "2014-03-28|Rata \"marzo\" 10%_\\|100|0|1",
                                 "2014-01-31|Rata d'affitto|55.5|0|1", "2014-01-31|Rata d'affitto|100|0|1"}));
}

// "Fine mese" is offered for a first date on its month's last day and a step
// of months; ticked, every generated date is its month's last day.
TEST(DueDateEditor, SeriesDialogOffersMonthEnd)
{
    DueUiFixture f;
    std::vector<duedates::SeriesRow> s;
    // Built with no parent, the dialog still writes its rows into the vector it is given.
    TFScadenzeRicorrenti dlg(f.ctx, s);
    auto* fineMese = child<QCheckBox>(&dlg, "CBFineMese");
    auto* frequenza = child<QComboBox>(&dlg, "CBFrequenza");

    dlg.prepare(QDateTime(QDate(2014, 1, 30), QTime(9, 0)), "Rata", Money::fromCents(100));
    // 30 January is not its month's last day, so "Fine mese" is not offered.
    EXPECT_FALSE(fineMese->isEnabled());

    dlg.prepare(QDateTime(QDate(2014, 1, 31), QTime(9, 0)), "Rata", Money::fromCents(100));
    EXPECT_TRUE(fineMese->isEnabled());
    EXPECT_FALSE(fineMese->isChecked());   // the old behaviour stays the default
    frequenza->setCurrentText("Settimanale");
    // A weekly step disables "Fine mese" again, and switching back to monthly enables it.
    EXPECT_FALSE(fineMese->isEnabled());
    frequenza->setCurrentText("Mensile");
    fineMese->setChecked(true);
    child<QSpinBox>(&dlg, "cxSENScadenze")->setValue(3);
    child<QPushButton>(&dlg, "cxButton3")->click();
    ASSERT_EQ(dlg.grid()->rowCount(), 3);
    EXPECT_EQ(dlg.grid()->value(0, "data_scad").toDate(), QDate(2014, 2, 28));
    EXPECT_EQ(dlg.grid()->value(1, "data_scad").toDate(), QDate(2014, 3, 31));
    // With "Fine mese" ticked each date is its month's end: 28/02, 31/03 and 30/04, where without
    // it the dates would be 28/03 and 28/04.
    EXPECT_EQ(dlg.grid()->value(2, "data_scad").toDate(), QDate(2014, 4, 30));
    dlg.done(QDialog::Accepted);
    // Accepting copies the generated rows into the caller's vector.
    EXPECT_EQ(s.back().dataScad, QDate(2014, 4, 30));
}

// Before "Genera" the window says which dates the series will have: the first
// date is the due date itself, then one per instalment; a long series shows
// its first dates and its last.
TEST(DueDateEditor, SeriesDialogShowsTheDatesBeforeGenerating)
{
    DueUiFixture f;
    std::vector<duedates::SeriesRow> s;
    TFScadenzeRicorrenti dlg(f.ctx, s);
    dlg.prepare(QDateTime(QDate(2026, 1, 31), QTime(9, 0)), QStringLiteral("Rata"), Money::fromCents(100));
    auto* preview = child<QLabel>(&dlg, "LAnteprima");
    auto* count = child<QSpinBox>(&dlg, "cxSENScadenze");
    // The default count of one instalment lists a single date; 31/01/2026 plus one month is
    // clipped to 28/02/2026.
    EXPECT_EQ(preview->text(), QStringLiteral("Oltre alla prima del 31/01/2026, le rate saranno 1: 28/02/2026."));
    count->setValue(6);
    // Unticked, every later month keeps day 28, as in the generated series.
    EXPECT_EQ(preview->text(), QStringLiteral("Oltre alla prima del 31/01/2026, le rate saranno 6: 28/02/2026, 28/03/2026, "
                                              "28/04/2026, 28/05/2026, 28/06/2026, 28/07/2026."));
    child<QCheckBox>(&dlg, "CBFineMese")->setChecked(true);
    EXPECT_EQ(preview->text(), QStringLiteral("Oltre alla prima del 31/01/2026, le rate saranno 6: 28/02/2026, 31/03/2026, "
                                              "30/04/2026, 31/05/2026, 30/06/2026, 31/07/2026."));
    count->setValue(24);
    // Twenty-four monthly steps from 31/01/2026 end on 31/01/2028. The text lists the early dates
    // through 31/07/2026, then an ellipsis and the last date.
    EXPECT_TRUE(preview->text().endsWith(QStringLiteral("30/06/2026, 31/07/2026, …, 31/01/2028."))) << preview->text().toStdString();
    // The preview only describes the series; it does not fill the caller's vector.
    EXPECT_TRUE(s.empty());   // nothing generated yet
    child<QComboBox>(&dlg, "CBFrequenza")->setCurrentIndex(-1);
    // With no frequency selected, a prompt replaces the dates.
    EXPECT_EQ(preview->text(), QStringLiteral("Selezionare la frequenza per vedere le date."));
}

TEST(DueDateEditor, AFailingSeriesStoresNothingAndKeepsTheWindow)
{
    DueUiFixture f;
    // The temporary trigger refuses only rows whose description is 'rotta', so the due date itself
    // and the first series row would pass it.
    f.db().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON scadenzario WHEN NEW.operazione = 'rotta'"
                " BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END");
    TFScadenza w(f.ctx);
    ASSERT_TRUE(w.load(0, 0));
    choose(child<QComboBox>(&w, "CBConto"), "Contanti");
    choose(child<QComboBox>(&w, "CBCategoria"), "Vendite");
    child<QPlainTextEdit>(&w, "MDescrizione")->setPlainText("buona");
    // The hook fills two series rows directly, skipping the dialog.
    w.onSeries = [](std::vector<duedates::SeriesRow>& s, const QDateTime&, const QString&, Money) {
        s = {{QDate(2026, 6, 1), "buona", Money()}, {QDate(2026, 7, 1), "rotta", Money()}};
    };
    child<QPushButton>(&w, "BRicorrente")->click();
    child<QPushButton>(&w, "BConferma")->click();
    // A single refused row undoes the whole confirmation: the count stays 0, so neither the due
    // date nor "buona" is kept. The dialog is not accepted, the database error is shown under
    // "Contalibro", and the typed description survives for another try.
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(f.prompt.asked.last().caption, "Contalibro");
    EXPECT_TRUE(f.prompt.lastText().contains("riga rifiutata"));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM scadenzario"), 0);
    EXPECT_EQ(child<QPlainTextEdit>(&w, "MDescrizione")->toPlainText(), "buona");
}

TEST(DueDateEditor, PrintingStoresANewDueDateOnceAndShowsEdits)
{
    DueUiFixture f;
    // With an empty company name the sheet heading falls back to "Movimento", and the city is
    // printed below it.
    f.db().exec("UPDATE azienda SET denominazione = '', citta = 'Pavia'");
    TFScadenza w(f.ctx);
    ASSERT_TRUE(w.load(0, 0));
    choose(child<QComboBox>(&w, "CBConto"), "Contanti");
    choose(child<QComboBox>(&w, "CBCategoria"), "Vendite");
    choose(child<QComboBox>(&w, "CBControparte"), "Rossi (R1)");
    QList<journal::PrintSheet> printed;
    w.onPrint = [&](const journal::PrintSheet& s) { printed << s; };
    child<QPushButton>(&w, "BStampa")->click();
    child<QPushButton>(&w, "BStampa")->click();
    ASSERT_EQ(printed.size(), 2);
    // Printing a new due date stores it first; the second print reuses the stored row, so only one
    // row exists.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM scadenzario"), 1);
    EXPECT_EQ(printed[0].texts.value("denominazione"), "Movimento");
    EXPECT_EQ(printed[0].texts.value("tipo"), "Tipo movimento: Entrata");

    // The built-in sheet: positions from the top-left corner of the printable area.
    const reports::Document doc = ui::kit::sheetDocument(f.ctx, printed[0]);
    ASSERT_EQ(doc.pageCount(), 1);
    const reports::RenderedPage& page = doc.pages[0];
    // Expected top-left corners of the built-in sheet. The date is printed with dots (15.05.2026),
    // and the amount label sits far below the other fields.
    struct Item { const char* text; double x, y; } items[] = {
        {"Movimento", 10, 10}, {"Pavia", 10, 22}, {"Tipo movimento: Entrata", 10, 34.6},
        {"15.05.2026", 23, 45.3}, {"Rossi (R1)", 37, 55}, {"Contanti", 26, 65.3}, {"Vendite", 33, 75.1},
        {"Importo:", 10, 140.3},
    };
    for (const Item& it : items) {
        const reports::PlacedItem* p = page.findText(it.text);
        ASSERT_TRUE(p) << it.text << " in " << page.texts().join("|").toStdString();
        EXPECT_NEAR(p->rect.x(), it.x, 0.01) << it.text;
        EXPECT_NEAR(p->rect.y(), it.y, 0.01) << it.text;
    }

    // A stored due date: the printout shows the edit, the archive keeps the old value until Conferma.
    const qint64 id = w.idScadenza();
    TFScadenza e(f.ctx);
    ASSERT_TRUE(e.load(id, 0));
    e.onPrint = [&](const journal::PrintSheet& s) { printed << s; };
    child<QPlainTextEdit>(&e, "MDescrizione")->setPlainText("cambiata");
    child<QPushButton>(&e, "BStampa")->click();
    EXPECT_EQ(printed.last().row.value("operazione").toString(), "cambiata");
    // The printout took the unsaved description, while the table still holds the old empty one;
    // COALESCE lets a NULL and an empty value compare alike.
    EXPECT_EQ(f.db().scalar("SELECT COALESCE(operazione, '') FROM scadenzario WHERE ID = ?", {id}).toString(), "");
    child<QPushButton>(&e, "BAnnulla")->click();
    // Cancelling after printing discards the edit, so the stored description is unchanged and no
    // extra row was made.
    EXPECT_EQ(f.db().scalar("SELECT COALESCE(operazione, '') FROM scadenzario WHERE ID = ?", {id}).toString(), "");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM scadenzario"), 1);
}
