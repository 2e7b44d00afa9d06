/*
 * Drives the master-data windows (accounts, categories and subcategories, contact categories,
 * contacts) through their named buttons and fields, against the database set up by WindowFixture.
 * The fixture's ScriptedPrompt stands in for every message box and file dialog: tests queue
 * answers and file names in it and read back what was asked. Windows that open a dialog either
 * take a runDialog hook or are answered by a zero-delay timer that finds the active modal widget.
 * Printouts are caught with setReportPreviewHook, and the last tests write pictures only when
 * CLB_SHOT_DIR is set and check that a list ten times bigger opens and filters in far less than a
 * hundred times the time.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <limits>
#include <QFileInfo>
#include <QStandardPaths>
#include <iostream>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include "WindowFixture.h"
#include "XlsxReader.h"
#include "ui/kit/AppContext.h"
#include "ui/kit/GridView.h"
#include "ui/kit/ReportPreview.h"
#include "core/reports/ReportPainter.h"
#include "core/masterdata/Categories.h"
#include "core/masterdata/Contacts.h"
#include "core/masterdata/MasterDataReports.h"
#include "ui/masterdata/TFAnagrafiche.h"
#include "ui/masterdata/TFCategoria.h"
#include "ui/masterdata/TFCategorieAnagrafiche.h"
#include "ui/masterdata/TFGestioneCategorie.h"
#include "ui/masterdata/TFGestioneConti.h"
#include "core/store/TDM.h"

using namespace clb;
using namespace clb::ui::masterdata;
using clb::test::child;
using clb::test::click;
using clb::test::type;
using clb::test::ScriptedPrompt;
using clb::test::WindowFixture;
using clb::ui::kit::PromptAnswer;

namespace {

QString contactsFooter(TFAnagrafiche& page)
{
    // Reads the footer the grid shows under the "denominazione" column, which holds the row count.
    return page.grid()->footerText(QStringLiteral("denominazione"));
}

QString footer(QWidget* w)
{
    // Returns an empty string when the window has no LFooter label, so the comparison fails
    // instead of the test crashing.
    auto* l = child<QLabel>(w, "LFooter");
    return l ? l->text() : QString();
}

void addMovement(clb::store::Database& db, qint64 conto, qint64 categoria)
{
    // Adds one movement of amount 10 for the given account and category, enough to make the delete
    // guards refuse.
    db.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, ID_categoria, tipo_movimento, data_operazione, importo, "
                           "giro_conto) VALUES (?, ?, 1, '2026-05-01 00:00:00', 10, 0)"), {conto, categoria});
}

} // namespace

// ---------------------------------------------------------------- accounts

TEST(GestioneConti, NewAccountNeedsAKindThenStores)
{
    WindowFixture f;
    TFGestioneConti w(f.ctx);
    EXPECT_EQ(w.objectName(), "FGestioneConti");
    // The fixture starts with two accounts.
    EXPECT_EQ(footer(&w), "N° Conti: 2");
    EXPECT_FALSE(child<QPushButton>(&w, "BStampa")->isVisibleTo(&w));   // export_pers is 0

    click(&w, "BConferma");
    // After BConferma the kind list has no choice and the amount shows zero, ready for a new
    // account.
    EXPECT_EQ(child<QComboBox>(&w, "CBConto")->currentIndex(), -1);
    EXPECT_EQ(child<QLineEdit>(&w, "EImporto")->text(), "0,00");
    type(&w, "ENomeConto", "Posta");
    click(&w, "cxButton2");
    EXPECT_EQ(f.prompt.lastText(), "Scegliere un tipo di conto.");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM tab_conti"), 2);
    EXPECT_EQ(child<QLineEdit>(&w, "ENomeConto")->text(), "Posta");   // kept for correction
    // The refused save leaves the record pending, so the window is still dirty.
    EXPECT_TRUE(w.isDirty());

    auto* kind = child<QComboBox>(&w, "CBConto");
    kind->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so the
    // test emits it to run the window's handler.
    emit kind->activated(2);
    // The amount is typed the Italian way, with a dot for thousands and a comma for decimals, and
    // is stored as -1234.5.
    type(&w, "EImporto", "-1.234,5");
    click(&w, "cxButton2");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM tab_conti WHERE nome = 'Posta' AND tipo = 2 "
                      "AND saldo_iniziale = -1234.5 AND data_apertura IS NULL"), 1);
    EXPECT_EQ(footer(&w), "N° Conti: 3");
    auto* grid = child<QTableView>(&w, "DBGMovimenti");
    EXPECT_EQ(grid->model()->index(2, 0).data().toString(), "C/C Postale");
}

TEST(GestioneConti, EmptyNameRefusedAndDeleteGuard)
{
    // The extra settings text turns export_pers on, which shows the BStampa button.
    WindowFixture f(WindowFixture::defaultNow(), "[Setting]\nexport_pers=1\n");
    addMovement(f.db(), 1, 4);
    addMovement(f.db(), 1, 4);
    TFGestioneConti w(f.ctx);
    EXPECT_TRUE(child<QPushButton>(&w, "BStampa")->isVisibleTo(&w));

    type(&w, "ENomeConto", "");
    click(&w, "cxButton2");
    EXPECT_EQ(f.prompt.lastText(), "Il nome del conto non può essere lasciato vuoto.");
    click(&w, "cxButton3");   // Annulla brings the stored name back
    EXPECT_EQ(child<QLineEdit>(&w, "ENomeConto")->text(), "Cassa");

    click(&w, "cxButton1");   // "Cassa" has two movements
    EXPECT_EQ(f.prompt.lastText(),
              "Non è possibile eliminare il conto in quanto esistono 2 movimenti relazionati al conto.");
    // Two messages so far: the empty name and the refused delete.
    EXPECT_EQ(f.prompt.asked.size(), 2);

    auto* grid = child<QTableView>(&w, "DBGMovimenti");
    // Row 1 is the second account, which has no movements, so the delete goes on to ask.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    // Answering No to the delete question leaves both accounts stored.
    f.prompt.answers = {clb::ui::kit::PromptAnswer::No};
    click(&w, "cxButton1");
    EXPECT_EQ(f.prompt.lastText(), "Eliminare il conto?");
    EXPECT_EQ(f.prompt.asked.last().buttons, clb::ui::kit::PromptButtons::YesNoDefaultNo);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM tab_conti"), 2);
    f.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
    click(&w, "cxButton1");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM tab_conti"), 1);
    EXPECT_EQ(footer(&w), "N° Conti: 1");
}

// -------------------------------------------------------------- categories

TEST(GestioneCategorie, NewCategoryDialogChecksDuplicatesThenStores)
{
    WindowFixture f;
    TFGestioneCategorie w(f.ctx);
    EXPECT_EQ(footer(&w), "N° Categorie: 5");
    int runs = 0;
    // runDialog stands in for running the dialog modally; the window uses what it returns as the
    // dialog's result.
    w.runDialog = [&](QDialog* d) {
        ++runs;
        EXPECT_EQ(d->objectName(), "FCategoria");
        EXPECT_TRUE(child<QRadioButton>(d, "CBEntrata")->isChecked());
        type(d, "ECategoria", "cibo");
        click(d, "cxButton2");
        EXPECT_EQ(f.prompt.lastText(), "Esiste già una categoria: cibo");
        // A refused confirmation does not accept the dialog, so the user can go on correcting it.
        EXPECT_EQ(d->result(), QDialog::Rejected);   // still open
        type(d, "ECategoria", "   ");
        click(d, "cxButton2");
        EXPECT_EQ(f.prompt.lastText(), "Inserire la categoria!");
        type(d, "ECategoria", "Casa");
        click(d, "CBUscita");
        click(d, "cxButton2");
        return d->result();
    };
    click(&w, "BNuovaCategoria");
    EXPECT_EQ(runs, 1);
    // The test expects tipo 1 after CBUscita was chosen, and id_principale 0 for a main category.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM tab_cat_movimenti WHERE descrizione = 'Casa' AND tipo = 1 "
                      "AND id_principale = 0"), 1);
    EXPECT_EQ(footer(&w), "N° Categorie: 6");
    // The new category, the sixth after the five of the fixture, becomes the current one.
    EXPECT_EQ(w.currentMainId(), 6);
    EXPECT_EQ(child<QLabel>(&w, "LSottoCategorie")->text(), "Sottocategorie di: Casa");

    // Renaming in letter case only is refused; confirming unchanged is not.
    w.selectMain(4);
    w.runDialog = [&](QDialog* d) {
        EXPECT_TRUE(child<QRadioButton>(d, "CBUscita")->isChecked());
        f.prompt.clear();
        click(d, "cxButton2");
        // Confirming without changes asks nothing, so a name is not a duplicate of itself.
        EXPECT_TRUE(f.prompt.asked.isEmpty());
        return d->result();
    };
    click(&w, "BModificaCategoria");
    w.runDialog = [&](QDialog* d) {
        type(d, "ECategoria", "CIBO");
        click(d, "CBEntrataUscita");
        click(d, "cxButton2");
        EXPECT_EQ(f.prompt.lastText(), "Esiste già una categoria: CIBO");
        click(d, "cxButton3");
        return d->result();
    };
    click(&w, "BModificaCategoria");
    // Counting a column here reads tipo itself; the value 1 shows that Annulla left the kind
    // chosen in the dialog unsaved.
    EXPECT_EQ(f.count("SELECT tipo FROM tab_cat_movimenti WHERE ID = 4"), 1);
}

TEST(GestioneCategorie, SubcategoriesAndDeleteGuards)
{
    WindowFixture f;
    TFGestioneCategorie w(f.ctx);
    w.selectMain(4);
    w.runDialog = [&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "FSottoCategoria");
        EXPECT_EQ(child<QLabel>(d, "LSottoCategorie")->text(), "Sottocategorie di: Cibo");
        type(d, "ECategoria", "Ristorante");
        click(d, "cxButton2");
        return d->result();
    };
    click(&w, "BNuovaSottoCategoria");
    click(&w, "BNuovaSottoCategoria");   // the same name again under "Cibo"
    // The second run types the same name under "Cibo" and is refused, leaving one subcategory.
    EXPECT_EQ(f.prompt.lastText(), "Esiste già una sottocategoria: Ristorante, per la categoria: Cibo");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM tab_cat_movimenti WHERE id_principale = 4 AND tipo = -1"), 1);
    const qint64 sub = w.currentSubId();
    // The new subcategory takes ID 6 after the five categories of the fixture.
    EXPECT_EQ(sub, 6);

    click(&w, "BEliminaCategoria");
    EXPECT_EQ(f.prompt.lastText(), "Non è possibile eliminare la categoria in quanto contiene 1 sottocategoria. "
                                   "Eliminare prima la sottocategoria.");
    addMovement(f.db(), 1, sub);
    click(&w, "BEliminaSottoCategoria");
    // With a movement tied to the subcategory, its delete is refused before any question.
    EXPECT_EQ(f.prompt.lastText(), "Non è possibile eliminare la categoria in quanto esistono 1 movimenti relazionati.");
    f.db().exec(QStringLiteral("DELETE FROM contalibro"));
    f.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
    click(&w, "BEliminaSottoCategoria");
    EXPECT_EQ(f.prompt.asked.last().text, "Eliminare la sottocategoria Ristorante?");
    EXPECT_EQ(f.prompt.asked.last().buttons, clb::ui::kit::PromptButtons::YesNoDefaultNo);
    // After deleting a subcategory, focus stays on the subcategory list.
    EXPECT_EQ(w.focusWidget(), child<QTableView>(&w, "DBGSottoCategorie"));   // not the main list
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM tab_cat_movimenti WHERE ID = 6"), 0);
    f.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
    click(&w, "BEliminaCategoria");
    EXPECT_EQ(f.prompt.asked.last().text, "Eliminare la categoria Cibo?");
    EXPECT_EQ(footer(&w), "N° Categorie: 4");
}

TEST(GestioneCategorie, NewSubcategoryWithoutMainDoesNothing)
{
    WindowFixture f;
    f.db().exec(QStringLiteral("DELETE FROM tab_cat_movimenti"));
    TFGestioneCategorie w(f.ctx);
    int runs = 0;
    // With no categories at all, none of the three buttons may open a dialog or ask anything.
    w.runDialog = [&](QDialog*) { ++runs; return int(QDialog::Rejected); };
    click(&w, "BNuovaSottoCategoria");
    click(&w, "BModificaCategoria");
    click(&w, "BEliminaCategoria");
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(f.prompt.asked.isEmpty());
}

// ------------------------------------------------------ contact categories

TEST(CategorieAnagrafiche, NameTypedInPlaceIsKeptOnClosing)
{
    WindowFixture f;
    TFCategorieAnagrafiche w(f.ctx);
    w.show();
    EXPECT_EQ(footer(&w), "N° Categorie: 4");
    // In this window BConferma adds a row and opens its first cell for typing.
    click(&w, "BConferma");
    auto* grid0 = child<QTableView>(&w, "DBGMovimenti");
    QLineEdit* le = nullptr;
    // The cell's editor is a visible QLineEdit inside the grid's viewport; hidden editors are
    // skipped.
    for (auto* e : grid0->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            le = e;
    ASSERT_TRUE(le);   // the new row's cell is open for typing
    QTest::keyClicks(le, "Banche");
    // Closing the window with the cell still open has to store the typed name.
    w.close();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM tab_cat_anagrafiche WHERE categoria = 'Banche'"), 1);

    TFCategorieAnagrafiche again(f.ctx);
    EXPECT_EQ(footer(&again), "N° Categorie: 5");
    auto* grid = child<QTableView>(&again, "DBGMovimenti");
    // Row 4 is the fifth, the new category; after the delete the current row moves back to row 3.
    grid->setCurrentIndex(grid->model()->index(4, 0));
    f.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
    click(&again, "cxButton1");
    EXPECT_EQ(f.prompt.lastText(), "Eliminare la categoria Banche?");
    EXPECT_EQ(f.prompt.asked.last().buttons, clb::ui::kit::PromptButtons::YesNoDefaultNo);
    EXPECT_EQ(again.focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(footer(&again), "N° Categorie: 4");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM tab_cat_anagrafiche"), 4);
}

// ---------------------------------------------------------------- contacts

TEST(Anagrafiche, NewContactsGetProposedCodesAndADuplicateIsRefused)
{
    WindowFixture f;
    TFAnagrafiche page(f.ctx);
    EXPECT_EQ(page.objectName(), "FAnagrafiche");
    EXPECT_FALSE(page.findChild<QPushButton*>("BSeleziona"));   // picker buttons only in the picker
    EXPECT_EQ(contactsFooter(page), "N° Anagrafiche: 0");

    // With no contacts, New proposes code "0001"; the next one gets "0002".
    page.run(ui::kit::PageCommand::New);
    EXPECT_EQ(child<QLineEdit>(&page, "ECodice")->text(), "0001");
    type(&page, "EDenominazione", "Rossi Mario");
    type(&page, "ECitta", "Milano");
    auto* cat = child<QComboBox>(&page, "CBCategoria");
    cat->setCurrentIndex(cat->findText("Clienti"));
    emit cat->activated(cat->currentIndex());
    click(&page, "BConferma");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM anagrafiche WHERE codice = '0001' AND citta = 'Milano' "
                      "AND ID_tab_cat_anagrafiche = 2"), 1);
    EXPECT_EQ(contactsFooter(page), "N° Anagrafiche: 1");
    ui::kit::GridView* grid = page.grid();
    EXPECT_EQ(grid->objectName(), "DBGClienti");
    EXPECT_EQ(grid->value(0, "lkp_categoria").toString(), "Clienti");

    page.run(ui::kit::PageCommand::New);
    EXPECT_EQ(child<QLineEdit>(&page, "ECodice")->text(), "0002");
    type(&page, "ECodice", "0001");
    type(&page, "EDenominazione", "Bianchi");
    click(&page, "BConferma");
    EXPECT_EQ(f.prompt.lastText(), "Il codice 0001 è già assegnato all'anagrafica \"Rossi Mario\".\n"
                                   "Indicare un codice diverso.");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM anagrafiche"), 1);
    // The refused duplicate keeps the form dirty and the typed values in place.
    EXPECT_TRUE(page.isDirty());
    EXPECT_EQ(child<QLineEdit>(&page, "ECodice")->text(), "0001");
    EXPECT_EQ(child<QLineEdit>(&page, "EDenominazione")->text(), "Bianchi");

    // Leaving for another row is refused too and the row stays.
    grid->setCurrentRow(0);
    // Moving to row 0 is refused while the duplicate is pending, so the form still shows the new
    // contact.
    EXPECT_EQ(child<QLineEdit>(&page, "EDenominazione")->text(), "Bianchi");
    type(&page, "ECodice", "0002");
    click(&page, "BConferma");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM anagrafiche"), 2);
    EXPECT_FALSE(page.isDirty());
}

TEST(Anagrafiche, SearchAndDelete)
{
    WindowFixture f;
    masterdata::Contacts ct(f.db());
    for (auto [code, name, city] : {std::tuple{"0001", "Alfa", "Roma"}, {"0002", "Beta", "Milano"},
                                    {"0003", "Gamma", "Roma"}}) {
        masterdata::Contact c;
        c.codice = code;
        c.denominazione = name;
        c.citta = city;
        ct.store(c);
    }
    TFAnagrafiche page(f.ctx);
    EXPECT_EQ(contactsFooter(page), "N° Anagrafiche: 3");
    // The search matches the city, and below the code, ignoring letter case.
    type(&page, "ECerca", "roma");
    EXPECT_EQ(contactsFooter(page), "N° Anagrafiche: 2");
    type(&page, "ECerca", "0002");
    EXPECT_EQ(contactsFooter(page), "N° Anagrafiche: 1");
    EXPECT_EQ(child<QLineEdit>(&page, "EDenominazione")->text(), "Beta");

    f.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
    page.run(ui::kit::PageCommand::Delete);
    EXPECT_EQ(f.prompt.lastText(), "Eliminare Beta (0002) ?");
    EXPECT_EQ(f.prompt.asked.last().buttons, clb::ui::kit::PromptButtons::YesNoDefaultNo);
    EXPECT_EQ(contactsFooter(page), "N° Anagrafiche: 0");
    // With the list empty, Delete asks nothing, so the count of questions stays at one.
    page.run(ui::kit::PageCommand::Delete);   // empty list: nothing asked
    EXPECT_EQ(f.prompt.asked.size(), 1);
    // A search of a single space shows every remaining contact: the two left after deleting Beta.
    type(&page, "ECerca", " ");
    EXPECT_EQ(contactsFooter(page), "N° Anagrafiche: 2");
}

TEST(Anagrafiche, PickerReturnsTheChosenContact)
{
    WindowFixture f;
    masterdata::Contacts ct(f.db());
    masterdata::Contact a;
    a.codice = "0001";
    a.denominazione = "Alfa";
    ct.store(a);
    masterdata::Contact b;
    b.codice = "0002";
    b.denominazione = "Beta";
    ct.store(b);

    bool checked = false;
    // The timer fires inside the picker's modal loop, after pick has opened it.
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_TRUE(dlg);
        auto* page = dlg->findChild<TFAnagrafiche*>("FAnagrafiche");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->OpenFrom(), "Scadenza");
        EXPECT_EQ(page->selectedId(), b.id);   // the current one is selected
        // A new contact added in the picker is the one taken.
        click(page, "BNuovaAnag");
        EXPECT_EQ(child<QLineEdit>(page, "ECodice")->text(), "0003");
        type(page, "EDenominazione", "Gamma");
        checked = true;
        click(page, "BSeleziona");
    });
    // pick opens the picker with b as the current contact and "Scadenza" as the window it is
    // opened from.
    const auto chosen = TFAnagrafiche::pick(f.ctx, nullptr, b.id, "Scadenza");
    EXPECT_TRUE(checked);
    ASSERT_TRUE(chosen);
    // The contact added in the picker, code "0003", is the one returned.
    EXPECT_EQ(*chosen, f.db().scalar("SELECT ID FROM anagrafiche WHERE codice = '0003'").toLongLong());

    QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
    // Closing the picker without choosing returns no value.
    EXPECT_FALSE(TFAnagrafiche::pick(f.ctx, nullptr, 0));
}

namespace {

void addContacts(clb::store::Database& db)
{
    masterdata::Contacts ct(db);
    // Stored out of code order and with different categories, so ordering and the category column
    // can be checked.
    for (auto [code, name, city, cat] : {std::tuple{"0002", "Beta", "Milano", 3}, {"0001", "Alfa", "Roma", 2},
                                         {"0010", "Gamma", "Roma", 0}}) {
        masterdata::Contact c;
        c.codice = code;
        c.denominazione = name;
        c.citta = city;
        c.idCategoria = cat;
        ct.store(c);
    }
}

QString unzipped(const QString& xlsx, const QString& member)
{
    // Reads one member of the xlsx, which is a zip file, as UTF-8 text.
    return QString::fromUtf8(test::unzipEntry(xlsx, member));
}

} // namespace

TEST(Anagrafiche, GridLayoutIsStoredUnderItsKeyAndRestored)
{
    WindowFixture f;
    addContacts(f.db());
    {
        TFAnagrafiche page(f.ctx);
        // The stored layout is applied by pageShown; the grid starts with its default columns.
        page.pageShown();
        ui::kit::GridView* g = page.grid();
        EXPECT_FALSE(g->isColumnShown("citta"));
        EXPECT_FALSE(g->setColumnShown("denominazione", false));   // cannot be hidden
        EXPECT_TRUE(g->setColumnShown("citta", true));
        g->sortBy("denominazione", Qt::DescendingOrder);
        // Writes the grid's columns and sort to the layout file under the grid's section.
        page.storeLayout();
    }
    QFile file(f.ctx.dm.paths().gridLayoutFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[dbganagrafiche]"));

    TFAnagrafiche again(f.ctx);
    // Until pageShown runs, the new page still has the default columns; the stored layout appears
    // only after it.
    EXPECT_FALSE(again.grid()->isColumnShown("citta"));
    again.pageShown();
    EXPECT_TRUE(again.grid()->isColumnShown("citta"));
    EXPECT_EQ(again.grid()->sortField(), "denominazione");
    EXPECT_EQ(again.grid()->shownFields(), QStringList({"codice", "denominazione", "citta", "lkp_categoria"}));
}

TEST(Anagrafiche, ExportWritesTheShownColumnsAndTheFooter)
{
    WindowFixture f;
    addContacts(f.db());
    TFAnagrafiche page(f.ctx);
    page.pageShown();
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");

    // No file name is queued in the prompt, so the save question is answered with none.
    page.run(ui::kit::PageCommand::Export);   // cancelled: no file
    ASSERT_EQ(f.prompt.filesAsked.size(), 1);
    // The first time in the documents folder (the home folder where there is
    // none); each test runs in its own process.
    const QFileInfo first(f.prompt.filesAsked[0].proposed);
    EXPECT_EQ(first.fileName(), "anagrafiche.xlsx");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(first.absolutePath(),
              QFileInfo(QDir(documents).exists() ? documents : QDir::homePath()).absoluteFilePath());
    EXPECT_EQ(f.prompt.filesAsked[0].filter, "Excel (*.xlsx)");
    EXPECT_FALSE(QFile::exists(path));

    type(&page, "ECerca", "roma");
    f.prompt.files = {path};
    f.prompt.answers = {PromptAnswer::No};   // do not open it
    page.run(ui::kit::PageCommand::Export);
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_EQ(f.prompt.asked.size(), 1);
    EXPECT_TRUE(f.prompt.asked[0].text.contains(QDir::toNativeSeparators(path)));
    // The next worksheet is proposed where this one went.
    page.run(ui::kit::PageCommand::Export);
    // The third question is for the export that follows the written one.
    ASSERT_EQ(f.prompt.filesAsked.size(), 3);
    EXPECT_EQ(f.prompt.filesAsked[2].proposed, dir.filePath("anagrafiche.xlsx"));
    CLB_REQUIRE_UNZIP();
    const QString strings = unzipped(path, "xl/sharedStrings.xml");
    const QString sheet = unzipped(path, "xl/worksheets/sheet1.xml");
    // Captions, then the rows the search lists in code order, then the footer.
    QStringList texts;
    // Captures the text of each <t> element in the shared strings, in the order they appear.
    static const QRegularExpression t(QStringLiteral("<t[^>]*>([^<]*)</t>"));
    for (auto m = t.globalMatch(strings); m.hasNext();)
        texts << m.next().captured(1);
    EXPECT_EQ(texts.mid(0, 3), QStringList({"Codice", "Denominazione", "Categoria"}));
    EXPECT_TRUE(texts.contains("Alfa"));
    EXPECT_TRUE(texts.contains("Clienti"));
    EXPECT_TRUE(texts.contains("Gamma"));
    EXPECT_FALSE(texts.contains("Beta"));
    EXPECT_TRUE(texts.contains("N° Anagrafiche: 2"));
    // Row 4 is the last: the header, the two Rome contacts and the footer.
    EXPECT_TRUE(sheet.contains("<row r=\"4\"")) << "header, two rows and the footer";
    EXPECT_FALSE(sheet.contains("<row r=\"5\""));
    // Codes stay texts: "0001" keeps its zeros.
    EXPECT_TRUE(texts.contains("0001"));
    const test::Sheet read = test::readSheet(path);
    EXPECT_EQ(read.name, "Anagrafiche");
    // Rows 2 to the one before the last skip the header and the footer, so only the contact rows
    // are checked for codes kept as text.
    const QStringList bad = test::cellsNotCountable(read, {{"Codice", test::Holds::Words}}, 2, read.lastRow - 1);
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
}

TEST(Anagrafiche, PrintoutListsTheSearchedContactsInCodeOrder)
{
    WindowFixture f;
    addContacts(f.db());
    TFAnagrafiche page(f.ctx);
    page.pageShown();
    page.grid()->sortBy("denominazione", Qt::DescendingOrder);   // the grid's order does not matter
    type(&page, "ECerca", "roma");

    reports::Document shown;
    QString name;
    ui::kit::setReportPreviewHook([&](const reports::Document& d, const QString& n) { shown = d; name = n; });
    page.run(ui::kit::PageCommand::Print);
    ui::kit::setReportPreviewHook({});
    EXPECT_EQ(name, "Anagrafiche");
    ASSERT_EQ(shown.pageCount(), 1);
    const QStringList texts = shown.pages[0].texts();
    // The report writes the name, two spaces and the code in brackets.
    const int alfa = texts.indexOf("Alfa  (0001)");
    const int gamma = texts.indexOf("Gamma  (0010)");
    EXPECT_GE(alfa, 0);
    EXPECT_GT(gamma, alfa);
    EXPECT_EQ(texts.indexOf("Beta  (0002)"), -1);
    EXPECT_TRUE(shown.pages[0].findText("15/05/2026"));   // the fixed clock's day

    // Looked at as a user would: the PDF of the page.
    if (const QByteArray out = qgetenv("CLB_SHOT_DIR"); !out.isEmpty()) {
        // Fills every field of the stored contacts and gives code "0002" a note repeated 12 times,
        // so the PDF written for looking at shows long texts wrapping.
        QList<masterdata::Contact> many = masterdata::Contacts(f.db()).list();
        for (auto& c : many) {
            c.indirizzo = "Via Garibaldi 12";
            c.cap = "20121";
            c.provincia = "MI";
            c.nazione = "Italia";
            c.referente = "Mario Bianchi";
            c.telefono = "02 1234567";
            c.fax = "02 7654321";
            c.email = "info@example.it";
            c.note = "Consegna il martedì. " + QString("Nota lunga che va a capo. ").repeated(c.codice == "0002" ? 12 : 1);
        }
        const auto doc = reports::paginate(masterdata::contactsLayout(), masterdata::contactsReportData(many));
        reports::writeReportPdf(doc, QString::fromUtf8(out) + "/anagrafiche.pdf");
    }
}

TEST(GestioneConti, PrintoutHeadsWithTheFirm)
{
    // export_pers=1 shows BStampa, which the printout needs.
    WindowFixture f(WindowFixture::defaultNow(), "[Setting]\nexport_pers=1\n");
    // The firm's name and city are the first two texts of the printout, as the check below
    // expects.
    f.db().exec(QStringLiteral("UPDATE azienda SET denominazione = 'Rossi S.r.l.', citta = 'Pavia'"));
    TFGestioneConti w(f.ctx);
    reports::Document shown;
    ui::kit::setReportPreviewHook([&](const reports::Document& d, const QString&) { shown = d; });
    click(&w, "BStampa");
    ui::kit::setReportPreviewHook({});
    ASSERT_EQ(shown.pageCount(), 1);
    const QStringList texts = shown.pages[0].texts();
    EXPECT_EQ(texts.mid(0, 5), QStringList({"Rossi S.r.l.", "Pavia", "Lista Conti:", "Tipo", "Nome Conto"}));
    EXPECT_TRUE(texts.contains("Banca"));
    EXPECT_TRUE(texts.contains("C/C Bancario"));
}

// Pictures of the windows for looking at them; only when CLB_SHOT_DIR names a folder.
TEST(Screens, WindowsAsTheUserSeesThem)
{
    const QString out = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    if (out.isEmpty())
        GTEST_SKIP() << "CLB_SHOT_DIR not set";
    WindowFixture f;
    addContacts(f.db());
    {
        masterdata::Contacts ct(f.db());
        auto c = ct.list().first();
        c.indirizzo = "Via Garibaldi 12";
        c.cap = "00184";
        c.provincia = "RM";
        c.nazione = "Italia";
        c.referente = "Mario Bianchi";
        c.telefono = "06 1234567";
        c.email = "info@alfa.it";
        c.note = "Consegna il martedì.";
        ct.store(c);
    }
    masterdata::Categories cats(f.db());
    masterdata::Category sub{0, 0, "Ristorante", 4};
    cats.store(sub);
    // Shows the window, waits 150 ms so it is painted, saves its picture and closes it.
    auto shoot = [&](QWidget* w, const char* name) {
        w->show();
        QTest::qWait(150);
        w->grab().save(out + "/" + name + ".png");
        w->close();
    };
    TFGestioneConti conti(f.ctx);
    shoot(&conti, "conti");
    TFGestioneCategorie categorie(f.ctx);
    categorie.selectMain(4);
    shoot(&categorie, "categorie");
    TFCategorieAnagrafiche catAn(f.ctx);
    shoot(&catAn, "categorie_anagrafiche");
    TFCategoria cat(f.ctx);
    cat.load(4);
    shoot(&cat, "categoria");
    TFSottoCategoria sc(f.ctx);
    sc.load(0, 4);
    shoot(&sc, "sottocategoria");
    TFAnagrafiche page(f.ctx);
    page.resize(1280, 720);
    page.pageShown();
    shoot(&page, "anagrafiche");
    // A page built with an open-from name is the picker form of the window.
    TFAnagrafiche picker(f.ctx, nullptr, "Contalibro");
    picker.resize(1100, 680);
    shoot(&picker, "anagrafiche_picker");
}

TEST(Anagrafiche, NationAndCategoryButtonsRefreshTheChoices)
{
    WindowFixture f;
    TFAnagrafiche page(f.ctx);
    auto* nations = child<QComboBox>(&page, "CBNazione");
    EXPECT_EQ(nations->findText("Austria"), -1);
    page.run(ui::kit::PageCommand::New);
    type(&page, "EDenominazione", "Nuovo");
    QString opened;
    // The timer runs inside the modal dialog opened by the button, adds a nation while it is open
    // and closes it, so the list must be reloaded after it.
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_TRUE(dlg);
        opened = dlg->objectName();
        f.db().exec(QStringLiteral("INSERT INTO tab_nazioni (nazione) VALUES ('Austria')"));
        dlg->close();
    });
    click(&page, "cxButton2");
    EXPECT_EQ(opened, "FGestioneNazioni");
    // "Austria" lands first, so the reloaded list is sorted.
    EXPECT_EQ(nations->findText("Austria"), 0);   // alphabetical place, before "Francia"
    EXPECT_EQ(child<QLineEdit>(&page, "EDenominazione")->text(), "Nuovo");   // the pending row is kept

    auto* cats = child<QComboBox>(&page, "CBCategoria");
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_TRUE(dlg);
        opened = dlg->objectName();
        f.db().exec(QStringLiteral("INSERT INTO tab_cat_anagrafiche (categoria) VALUES ('Banche')"));
        dlg->close();
    });
    // The category button works the same way: the new category is in the list afterwards and the
    // pending row is still dirty.
    click(&page, "cxButton1");
    EXPECT_EQ(opened, "FCategorieAnagrafiche");
    EXPECT_GE(cats->findText("Banche"), 0);
    EXPECT_TRUE(page.isDirty());
}

// A big contact list opens and filters without a pause: 20,000 contacts
// against 2,000 cost about ten times as much, not a hundred.
TEST(Anagrafiche, LargeListStaysQuick)
{
    WindowFixture f;
    int inserted = 0;
    // Adds only the rows past those already inserted, in one transaction, so the second
    // measurement grows the table from 2,000 to 20,000; codes are padded to five digits, e.g. 7
    // becomes "00007".
    auto fill = [&](int n) {
        f.db().begin();
        for (int i = inserted + 1; i <= n; ++i)
            f.db().exec(QStringLiteral("INSERT INTO anagrafiche (codice, denominazione, citta) VALUES (?, ?, ?)"),
                        {QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Cliente %1").arg(i),
                         i % 2 ? QStringLiteral("Roma") : QStringLiteral("Milano")});
        f.db().commit();
        inserted = n;
    };
    struct Times {
        qint64 open = 0, search = 0;
    };
    auto measure = [&](int n) {
        fill(n);
        // Keeps the better of two attempts for each time, which lessens the effect of a slow first
        // run.
        Times best{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
        for (int attempt = 0; attempt < 2; ++attempt) {
            QElapsedTimer t;
            t.start();
            TFAnagrafiche page(f.ctx);
            page.resize(1200, 700);
            page.show();
            QTest::qWait(1);
            page.pageShown();
            QCoreApplication::processEvents();
            // At least one nanosecond is kept so that a ratio below never divides by zero.
            best.open = std::min(best.open, std::max<qint64>(t.nsecsElapsed(), 1));
            t.restart();
            type(&page, "ECerca", "milano");
            QCoreApplication::processEvents();
            best.search = std::min(best.search, std::max<qint64>(t.nsecsElapsed(), 1));
            EXPECT_EQ(contactsFooter(page), QStringLiteral("N° Anagrafiche: %1").arg(n / 2));
        }
        return best;
    };
    const Times small = measure(2000), large = measure(20000);
    const double open = double(large.open) / double(small.open), search = double(large.search) / double(small.search);
    std::cout << "20000 against 2000 contacts: open " << open << " times, typing a 6-letter search " << search
              << " times" << std::endl;
    // A cost that grows with the list gives about 10; 40 leaves room for noise while still failing
    // a cost that grows with its square, about 100.
    EXPECT_LT(open, 40.0);
    EXPECT_LT(search, 40.0);
}
