/*
 * Drives the bank statement import window end to end on a fixture database. The fixture adds one
 * category and writes a two-row semicolon CSV. A single test then loads the file, corrects the
 * guessed date order, imports the rows, saves a profile, loads the same file in a second window
 * and undoes the import. Every step shares one database, so each check depends on the steps before
 * it. The second window finds both rows already present only because the first window imported
 * them and saved the profile.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include "WindowFixture.h"
#include "ui/bank/TFImportaEstratto.h"
#include "ui/kit/GridView.h"

using namespace Qt::StringLiterals;

using namespace clb;
using clb::test::child;
using clb::test::choose;
using clb::ui::bank::TFImportaEstratto;

namespace {

struct StatementWindow : clb::test::WindowFixture {
    // Owning the temporary folder here keeps the CSV alive for as long as the fixture and removes
    // it with the fixture.
    QTemporaryDir dir;
    QString csv;
    StatementWindow()
    {
        // This is the only category the test later assigns to both rows.
        db().exec(u"INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (2, 'Spese bancarie', 0)"_s);
        // every day is 12 or less: the guess reads them day first, the bank wrote them month first
        csv = dir.path() + QStringLiteral("/movimenti.csv");
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        // Amounts use a decimal comma and a leading minus, and lines end in CR LF; the header line
        // gives the field names and is not counted as a row.
        f.write("Data;Descrizione;Importo\r\n03/04/2026;Canone conto;-5,00\r\n03/05/2026;Bollo;-2,00\r\n");
    }
    // Looks a cell up by the model's column name, not its position, and returns the text the grid
    // shows.
    static QString cell(const TFImportaEstratto& w, int row, const char* field)
    {
        auto* m = w.grid()->model();
        return m->data(m->index(row, m->columnIndex(QLatin1String(field))), Qt::DisplayRole).toString();
    }
};

} // namespace

TEST(StatementImportWindow, GuessCorrectImportAgainAndUndo)
{
    StatementWindow f;
    TFImportaEstratto w(f.ctx);
    w.show();
    w.chooseFile = [&] { return f.csv; };
    child<QPushButton>(w, "BFile")->click();
    ASSERT_EQ(w.grid()->rowCount(), 2);
    EXPECT_EQ(StatementWindow::cell(w, 0, "data"), QStringLiteral("03/04/2026"));
    // "nuovo" marks a row that is not yet in the archive.
    EXPECT_EQ(StatementWindow::cell(w, 0, "stato"), QStringLiteral("nuovo"));

    // the user corrects the date order and reads again
    choose(child<QComboBox>(w, "CBOrdineData"), QStringLiteral("mm/gg/aaaa"));
    child<QPushButton>(w, "BRileggi")->click();
    // Read month first, 03/04/2026 becomes 4 March and is shown day first as 04/03/2026;
    // 03/05/2026 becomes 5 March in the same way.
    EXPECT_EQ(StatementWindow::cell(w, 0, "data"), QStringLiteral("04/03/2026"));
    EXPECT_EQ(StatementWindow::cell(w, 1, "data"), QStringLiteral("05/03/2026"));

    // without a category nothing is written
    child<QPushButton>(w, "BImporta")->click();
    EXPECT_TRUE(f.prompt.lastText().contains(QStringLiteral("categoria"))) << f.prompt.lastText().toStdString();
    // A count of zero shows that the refused import wrote nothing.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM contalibro"), 0);

    // Every row is selected so the category reaches both rows; checking row 1 shows the second row
    // got it too.
    w.grid()->tableView()->selectAll();
    choose(child<QComboBox>(w, "CBCategoria"), QStringLiteral("Spese bancarie"));
    child<QPushButton>(w, "BCategoria")->click();
    EXPECT_EQ(StatementWindow::cell(w, 1, "categoria"), QStringLiteral("Spese bancarie"));
    child<QPushButton>(w, "BImporta")->click();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM contalibro"), 2);
    EXPECT_TRUE(w.summary().contains(QStringLiteral("2 movimenti scritti"))) << w.summary().toStdString();
    // The stored ISO date 2026-03-04 shows that the month-first reading reached the archive, not
    // just the grid.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM contalibro WHERE data_operazione LIKE '2026-03-04%'"), 1);

    // the profile is kept for files of that shape
    child<QLineEdit>(w, "ENomeProfilo")->setText(QStringLiteral("Banca prova"));
    child<QPushButton>(w, "BSalvaProfilo")->click();

    // the same file again: everything already there
    TFImportaEstratto again(f.ctx);
    again.show();
    again.loadFile(f.csv);
    ASSERT_EQ(again.grid()->rowCount(), 2);
    // The date is read month first without choosing the order again, so the second window applied
    // the saved profile.
    EXPECT_EQ(StatementWindow::cell(again, 0, "data"), QStringLiteral("04/03/2026"));   // with the saved profile
    EXPECT_EQ(StatementWindow::cell(again, 0, "stato"), QStringLiteral("già presente"));
    EXPECT_EQ(StatementWindow::cell(again, 1, "stato"), QStringLiteral("già presente"));
    // With every row already present, nothing is left to import and the button is disabled.
    EXPECT_FALSE(child<QPushButton>(again, "BImporta")->isEnabled());

    // undo after confirming
    f.prompt.answers = {ui::kit::PromptAnswer::Yes};
    child<QPushButton>(again, "BAnnullaImportazione")->click();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM contalibro"), 0);
    EXPECT_EQ(StatementWindow::cell(again, 0, "stato"), QStringLiteral("nuovo"));
    // Both rows are gone and the first is back to "nuovo", so nothing remains to undo and the
    // button is disabled.
    EXPECT_FALSE(child<QPushButton>(again, "BAnnullaImportazione")->isEnabled());
}
