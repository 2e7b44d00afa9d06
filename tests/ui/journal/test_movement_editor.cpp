/*
 * Drives the movement editor dialog through its visible controls against an EditorFixture
 * database, and checks both what the window shows and the contalibro rows it writes. Each test
 * builds a TFContalibro on the fixture context and calls load with a movement ID (0 for a new
 * one), a movement type and optionally a due-date ID. It then shows the window and types, picks or
 * clicks controls by object name. Prompts the editor raises are captured in fx.prompt, so tests
 * assert on caption, text, icon and focus instead of blocking on a dialog. Rows are written on
 * BConferma, and also on BStampa or BAllegati for a movement not yet stored.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include "EditorFixture.h"
#include "core/store/ArchiveSettings.h"
#include "ui/journal/TFContalibro.h"
#include "ui/kit/PromptService.h"

using namespace clb;
using namespace clb::test;
using clb::ui::journal::TFContalibro;
using clb::ui::kit::DateField;
using clb::ui::kit::LookupCombo;
using clb::ui::kit::MoneyField;

namespace {

// Chooses only an account and a category, the two fields the validation test shows to be required
// before any period check; every other field keeps the editor's defaults.
void fillMinimum(TFContalibro& f, const char* conto = "Cassa", const char* categoria = "Stipendio")
{
    choose(child<QComboBox>(&f, "CBConto"), conto);
    choose(child<QComboBox>(&f, "CBCategoria"), categoria);
}


} // namespace

// Stores three movements and reads them back in insert order: a receipt retyped to the same day,
// an expense typed to another day, and an expense whose same day is picked from the calendar. Only
// the first keeps the time 15:42:10 that a new editor starts with. Typing a different day or
// picking from the calendar gives midnight.
TEST(MovementEditor, NewReceiptKeepsItsTimeOfDayUntilADateIsPicked)
{
    EditorFixture fx;
    {
        TFContalibro f(fx.ctx);
        ASSERT_TRUE(f.load(0, 0));
        show(&f);
        EXPECT_EQ(f.windowTitle(), "Nuovo Movimento - Entrata");
        // The fixture's current day; the full starting value is 15/05/2026 15:42:10, as the
        // due-date test reads it.
        EXPECT_EQ(child<DateField>(&f, "DBDateMovimento")->lineEdit()->text(), "15/05/2026");
        EXPECT_EQ(QApplication::focusWidget(), child<DateField>(&f, "DBDateMovimento")->lineEdit());
        // Retyping the same day keeps the time of day.
        typeDate(&f, "DBDateMovimento", "15/05/2026");
        fillMinimum(f);
        click(&f, "BConferma");
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_TRUE(f.stored());
    }
    {
        TFContalibro f(fx.ctx);
        ASSERT_TRUE(f.load(0, 1));
        show(&f);
        typeDate(&f, "DBDateMovimento", "10/05/2026");
        fillMinimum(f, "Banca", "Cibo");
        click(&f, "BConferma");
    }
    {
        TFContalibro f(fx.ctx);
        ASSERT_TRUE(f.load(0, 1));
        child<DateField>(&f, "DBDateMovimento")->pick(QDate(2026, 5, 15));   // the calendar
        fillMinimum(f, "Banca", "Cibo");
        // Salva(false) is called directly on a window that was never shown, and the third result
        // row proves it still writes.
        f.Salva(false);
    }
    clb::store::Query q(fx.db(), "SELECT data_operazione, tipo_movimento, iva_percentuale, giro_conto, ID_giro_conto "
                     "FROM contalibro ORDER BY ID");
    q.exec();
    const char* dates[] = {"2026-05-15 15:42:10", "2026-05-10 00:00:00", "2026-05-15 00:00:00"};
    // Type 0 for the receipt loaded with load(0, 0) and 1 for the two expenses. Every row gets the
    // default VAT rate 22 and none is a transfer leg.
    const int types[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text("data_operazione"), dates[i]);
        EXPECT_EQ(q.integer("tipo_movimento"), types[i]);
        EXPECT_EQ(q.integer("iva_percentuale"), 22);
        EXPECT_EQ(q.integer("giro_conto"), 0);
        EXPECT_TRUE(q.isNull("ID_giro_conto"));
    }
    // None of the three saves raised a prompt.
    EXPECT_TRUE(fx.prompt.asked.isEmpty());
}

// The VAT field holds the tax included in the gross amount, amount - amount / (1 + rate/100),
// rounded to cents. For example, 100 at 22% gives 100 - 81.97 = 18.03, and 0,05 at 10% gives
// 0.0045, which rounds to 0,00.
TEST(MovementEditor, VatFollowsAmountAndRate)
{
    EditorFixture fx;
    TFContalibro f(fx.ctx);
    ASSERT_TRUE(f.load(0, 1));
    show(&f);
    auto* importo = child<MoneyField>(&f, "EImporto");
    auto* rate = child<QComboBox>(&f, "cxDBCIva");
    auto* iva = child<MoneyField>(&f, "cxDBIvaSulTotale");
    EXPECT_TRUE(iva->isVisible());
    // With VAT handled, the amount field sits at y 156; the VAT-off test expects it at 232.
    EXPECT_EQ(importo->y(), 156);
    struct Case { QString amount, rate, vat; };
    const QList<Case> cases = {
        {"122", "22", "22,00"}, {"100", "22", "18,03"}, {"0,05", "10", "0,00"}, {"-122", "22", "-22,00"},
        {"100", "4", "3,85"}, {"100", "0", "0,00"}, {"1.000", "21", "173,55"},   // a rate not in the list
    };
    for (const Case& c : cases) {
        typeIn(rate->lineEdit(), c.rate);
        typeIn(importo, c.amount);
        // Each case types the rate and then the amount, and the VAT is read right after, so no
        // Ricalcola click is needed here.
        EXPECT_EQ(iva->value().toPlain(2), c.vat) << c.amount.toStdString() << " at " << c.rate.toStdString();
    }
    // Overwritten by hand, then replaced by the next recalculation.
    typeIn(iva, "5");
    EXPECT_EQ(iva->value().toPlain(2), "5,00");
    typeIn(rate->lineEdit(), "22");
    // cxBRicalcola discards the hand-typed 5 and recomputes 1000 at 22%: 1000 - 819.67 = 180.33.
    // That is the value then stored in the iva column, next to the gross 1000.
    QTest::mouseClick(child<QWidget>(&f, "cxBRicalcola"), Qt::LeftButton);
    EXPECT_EQ(iva->value().toPlain(2), "180,33");
    fillMinimum(f, "Cassa", "Cibo");
    click(&f, "BConferma");
    EXPECT_EQ(fx.db().scalar("SELECT iva FROM contalibro").toDouble(), 180.33);
    EXPECT_EQ(fx.db().scalar("SELECT importo FROM contalibro").toDouble(), 1000.0);
}

TEST(MovementEditor, VatOffHidesItsControlsAndLeavesTheAmountAlone)
{
    // gest_iva=0 in the [Setting] section turns VAT handling off. The rate, recalc and VAT
    // controls and the attachments button are hidden, and the amount moves to y 232 with its label
    // at 219.
    EditorFixture fx("[Setting]\ngest_iva=0\n");
    TFContalibro f(fx.ctx);
    ASSERT_TRUE(f.load(0, 0));
    show(&f);
    for (const char* n : {"cxDBCIva", "cxBRicalcola", "cxDBIvaSulTotale"})
        EXPECT_FALSE(child<QWidget>(&f, n)->isVisible()) << n;
    EXPECT_FALSE(child<QWidget>(&f, "BAllegati")->isVisible());
    auto* importo = child<MoneyField>(&f, "EImporto");
    EXPECT_EQ(importo->y(), 232);
    for (QLabel* l : f.findChildren<QLabel*>())
        if (l->text() == "Importo Totale") {
            EXPECT_EQ(l->y(), 219);
        }
    typeIn(importo, "122");
    // With VAT off, typing 122 leaves the VAT field at zero. The row still stores rate 22, but iva
    // is 0 and the amount is the full 122.
    EXPECT_TRUE(child<MoneyField>(&f, "cxDBIvaSulTotale")->value().isZero());
    fillMinimum(f);
    click(&f, "BConferma");
    clb::store::Query q(fx.db(), "SELECT importo, iva_percentuale, iva FROM contalibro");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.real("importo"), 122.0);
    EXPECT_EQ(q.integer("iva_percentuale"), 22);
    EXPECT_EQ(q.real("iva"), 0.0);
}

// Runs twice, with period analysis off and on. Confirm is clicked after each correction, and each
// time exactly one prompt must name the first missing field and move focus into it. The order is
// account, category, then period end when only the start is set, then period start when only the
// end is set.
TEST(MovementEditor, ValidationOrderMessagesAndFocus)
{
    // Compared verbatim with the editor's message text, wording included.
    const QString fine = "Se selezionata la data di inizio periodo è necessario inserire anche la da di fine periodo!";
    const QString inizio = "Se selezionata la data di fine periodo è necessario inserire anche la da di inizio periodo!";
    for (bool analisi : {false, true}) {
        EditorFixture fx;
        fx.a.dm->Impostazioni().setAnalisiPeriodo(analisi);
        TFContalibro f(fx.ctx);
        ASSERT_TRUE(f.load(0, 1));
        show(&f);
        EXPECT_EQ(child<QWidget>(&f, "cxDBDatePeriodoCInizio")->isVisible(), analisi);
        EXPECT_EQ(child<QWidget>(&f, "cxDBDatePeriodoCFine")->isVisible(), analisi);
        // Every date field must be at least as wide as its own size hint.
        for (DateField* d : f.findChildren<DateField*>())   // no date clipped
            EXPECT_GE(d->width(), d->minimumSizeHint().width()) << d->objectName().toStdString();

        auto expectRefused = [&](const QString& message, const char* focus) {
            fx.prompt.asked.clear();
            click(&f, "BConferma");
            ASSERT_EQ(fx.prompt.asked.size(), 1);
            EXPECT_EQ(fx.prompt.asked[0].caption, "Attenzione!");
            EXPECT_EQ(fx.prompt.asked[0].text, message);
            EXPECT_EQ(fx.prompt.asked[0].icon, ui::kit::PromptIcon::Information);
            EXPECT_TRUE(f.isVisible());
            QWidget* fw = QApplication::focusWidget();
            QWidget* want = child<QWidget>(&f, focus);
            // Focus may land on the control itself or on one of its children, such as a combo's
            // line edit.
            EXPECT_TRUE(fw == want || (fw && want->isAncestorOf(fw))) << focus;
        };
        expectRefused("Selezionare il conto!", "CBConto");
        choose(child<QComboBox>(&f, "CBConto"), "Banca");
        expectRefused("Selezionare la categoria!", "CBCategoria");
        choose(child<QComboBox>(&f, "CBCategoria"), "Viaggi");
        // The start date is checked even when analysis is off and its control is hidden, so this
        // refusal happens in both passes.
        child<DateField>(&f, "cxDBDatePeriodoCInizio")->pick(QDate(2026, 1, 1));
        expectRefused(fine, "cxDBDatePeriodoCFine");
        child<DateField>(&f, "cxDBDatePeriodoCInizio")->clear();
        child<DateField>(&f, "cxDBDatePeriodoCFine")->pick(QDate(2026, 12, 31));
        // An end date without a start is refused only with analysis on. With it off, the next
        // click stores the row, and the stored end date is 2026-12-31 either way.
        if (analisi) {
            expectRefused(inizio, "cxDBDatePeriodoCInizio");
            child<DateField>(&f, "cxDBDatePeriodoCInizio")->pick(QDate(2026, 1, 1));
        }
        fx.prompt.asked.clear();
        click(&f, "BConferma");
        EXPECT_TRUE(fx.prompt.asked.isEmpty());
        EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 1);
        EXPECT_EQ(fx.db().scalar("SELECT data_competenza_fine FROM contalibro").toString(), "2026-12-31 00:00:00");
    }
}

// Category 4 is deleted after a movement referencing it is stored, so the editor finds no matching
// entry. The combo opens at index -1, and Confirm is refused until another category is chosen;
// Acquisti is stored as ID 3.
TEST(MovementEditor, DeletedCategoryOpensEmptyAndMustBeChosen)
{
    EditorFixture fx;
    fx.db().exec("INSERT INTO contalibro (ID_conto, ID_categoria, tipo_movimento, data_operazione, operazione, importo) "
                 "VALUES (1, 4, 1, '2026-05-02 09:00:00', 'Pranzo', 18.5)");
    const qint64 id = fx.db().lastInsertId();
    fx.db().exec("DELETE FROM tab_cat_movimenti WHERE ID = 4");
    TFContalibro f(fx.ctx);
    ASSERT_TRUE(f.load(id, 1));
    show(&f);
    EXPECT_EQ(f.windowTitle(), "Modifica Movimento - Uscita");
    // An existing movement opens with focus on the counterpart field, whereas a new one starts in
    // the date field.
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&f, "CBControparte"));
    auto* cat = child<QComboBox>(&f, "CBCategoria");
    EXPECT_EQ(cat->currentIndex(), -1);
    EXPECT_EQ(cat->currentText(), "");
    EXPECT_EQ(child<QComboBox>(&f, "CBConto")->currentText(), "Cassa");
    EXPECT_EQ(child<QPlainTextEdit>(&f, "MDescrizione")->toPlainText(), "Pranzo");
    // A stored movement shows its attachment count, here zero; a new one shows the bare label, as
    // the attachments test checks.
    EXPECT_EQ(child<QPushButton>(&f, "BAllegati")->text(), "Allegati (0)");
    click(&f, "BConferma");
    EXPECT_EQ(fx.prompt.lastText(), "Selezionare la categoria!");
    EXPECT_TRUE(f.isVisible());
    choose(cat, "Acquisti");
    click(&f, "BConferma");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(fx.db().scalar("SELECT ID_categoria FROM contalibro").toInt(), 3);
    // The time of day of a stored movement is kept when the date is not picked.
    EXPECT_EQ(fx.db().scalar("SELECT data_operazione FROM contalibro").toString(), "2026-05-02 09:00:00");
}

// Printing a new movement first stores it and keeps its ID, so a second print and the final
// Confirm update that one row instead of inserting again.
TEST(MovementEditor, PrintingStoresANewMovementOnceAndAnExistingOneNever)
{
    EditorFixture fx;
    fx.db().exec("UPDATE azienda SET denominazione = '', citta = 'Verona'");
    QList<journal::PrintSheet> printed;
    {
        TFContalibro f(fx.ctx);
        f.onPrint = [&](const journal::PrintSheet& s) { printed << s; };
        ASSERT_TRUE(f.load(0, 1));
        show(&f);
        fillMinimum(f, "Banca", "Viaggi");
        typeIn(child<MoneyField>(&f, "EImporto"), "50");
        click(&f, "BStampa");
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 1);
        EXPECT_GT(f.idMovimento(), 0);
        click(&f, "BStampa");
        EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 1);
        child<QPlainTextEdit>(&f, "MDescrizione")->setPlainText("Treno");
        click(&f, "BConferma");
        EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 1);
        EXPECT_EQ(fx.db().scalar("SELECT operazione FROM contalibro").toString(), "Treno");
    }
    const journal::PrintSheet& s = printed.first();
    EXPECT_EQ(s.customFileName, "rep_cb_pers.fr3");
    // The company name was emptied above, so the sheet falls back to Movimento while the city is
    // passed through.
    EXPECT_EQ(s.texts["denominazione"], "Movimento");
    EXPECT_EQ(s.texts["citta"], "Verona");
    EXPECT_EQ(s.texts["tipo"], "Tipo movimento: Uscita");
    EXPECT_EQ(s.texts["conto"], "Banca");
    EXPECT_EQ(s.texts["categoria"], "Viaggi");
    EXPECT_EQ(s.texts["controparte"], "");

    // Stored movement: the preview shows the edits, the archive keeps the old text.
    const qint64 id = fx.db().scalar("SELECT ID FROM contalibro").toLongLong();
    {
        TFContalibro f(fx.ctx);
        f.onPrint = [&](const journal::PrintSheet& s) { printed << s; };
        ASSERT_TRUE(f.load(id, 1));
        show(&f);
        child<QPlainTextEdit>(&f, "MDescrizione")->setPlainText("Treno e bus");
        click(&f, "BStampa");
        // The sheet row is built from the editor's current values, not from the stored row, so
        // printing never writes an existing movement.
        EXPECT_EQ(printed.last().row.value("operazione").toString(), "Treno e bus");
        EXPECT_EQ(fx.db().scalar("SELECT operazione FROM contalibro").toString(), "Treno");
        // Annulla discards the edit: the result is Rejected, stored() is false, and the archive
        // still holds Treno after the window is destroyed.
        click(&f, "BAnnulla");
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_FALSE(f.stored());
    }
    EXPECT_EQ(fx.db().scalar("SELECT operazione FROM contalibro").toString(), "Treno");
}

// Esc is sent in turn to six controls of a filled new movement: buttons, text, money and combo.
// Every window closes as Rejected, and no row is written across all six.
TEST(MovementEditor, EscClosesFromAnyControlWithoutStoring)
{
    EditorFixture fx;
    for (const char* name : {"BConferma", "BAllegati", "BStampa", "MDescrizione", "EImporto", "CBConto"}) {
        TFContalibro f(fx.ctx);
        ASSERT_TRUE(f.load(0, 0));
        show(&f);
        fillMinimum(f);
        QWidget* w = child<QWidget>(&f, name);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible()) << name;
        EXPECT_EQ(f.result(), QDialog::Rejected) << name;
    }
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 0);
}

// A due-date ID as load's third argument copies account, category and reference from the
// scadenzario row. The VAT is derived from its 244 at the default 22%: 244 - 244/1.22 = 44. The
// movement date stays at the current moment, not the due date 2026-06-01.
TEST(MovementEditor, DueDatePrefillsANewMovement)
{
    EditorFixture fx;
    fx.db().exec("INSERT INTO scadenzario (ID_conto, ID_categoria, ID_controparte, tipo_scadenza, data_scadenza, "
                 "operazione, importo, riferimento) VALUES (2, 3, 0, 1, '2026-06-01 00:00:00', 'Fornitura', 244, 'F-7')");
    const qint64 due = fx.db().lastInsertId();
    TFContalibro f(fx.ctx);
    ASSERT_TRUE(f.load(0, 1, due));
    EXPECT_EQ(child<QComboBox>(&f, "CBConto")->currentText(), "Banca");
    EXPECT_EQ(child<QComboBox>(&f, "CBCategoria")->currentText(), "Acquisti");
    EXPECT_EQ(child<QLineEdit>(&f, "ERiferimento")->text(), "F-7");
    EXPECT_EQ(child<MoneyField>(&f, "cxDBIvaSulTotale")->value().toPlain(2), "44,00");
    EXPECT_EQ(child<DateField>(&f, "DBDateMovimento")->value(), QDateTime(QDate(2026, 5, 15), QTime(15, 42, 10)));
}

// Opening attachments on an unsaved movement stores it first, so the files are kept under
// DBSourceAllegati() followed by the movement ID. The button label then shows how many files that
// folder holds.
TEST(MovementEditor, AttachmentsStoreANewMovementFirstAndCountItsFiles)
{
    EditorFixture fx;
    const QString src = fx.a.home.path() + "/ricevuta.pdf";
    fx.a.home.writeFile("ricevuta.pdf", "pdf");
    TFContalibro f(fx.ctx);
    ASSERT_TRUE(f.load(0, 0));
    show(&f);
    auto* button = child<QPushButton>(&f, "BAllegati");
    EXPECT_EQ(button->text(), "Allegati");
    fillMinimum(f);

    // In the attachments window: import one file, then close.
    fx.prompt.files = {src};
    // The click below blocks inside the modal attachments window. This zero-delay timer therefore
    // fires from that window's event loop, drives it, and closes it so the click can return.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_TRUE(w && w->objectName() == "FAllegati");
        QTest::mouseClick(child<QPushButton>(w, "BAllegati"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "BAnnulla"), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 1);
    const qint64 id = f.idMovimento();
    EXPECT_TRUE(QFile::exists(fx.a.dm->DBSourceAllegati() + "/" + QString::number(id) + "/ricevuta.pdf"));
    EXPECT_EQ(button->text(), "Allegati (1)");

    // Again: delete the only file.
    fx.prompt.answers = {ui::kit::PromptAnswer::Yes};
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_TRUE(w && w->objectName() == "FAllegati");
        auto* list = child<QListWidget>(w, "cxShellListView1");
        ASSERT_EQ(list->count(), 1);
        list->setCurrentRow(0);
        QTest::mouseClick(child<QPushButton>(w, "cxButton2"), Qt::LeftButton);
        EXPECT_EQ(list->count(), 0);
        w->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->text(), "Allegati (0)");
    EXPECT_EQ(fx.prompt.lastText(), "File eliminato.");
    // Leaving with Annulla keeps the stored movement.
    click(&f, "BAnnulla");
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 1);
}
