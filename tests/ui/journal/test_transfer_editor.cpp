/*
 * Exercises the transfer editor, which writes one transfer as two contalibro rows. A withdrawal
 * (tipo_movimento 1) goes on the source account and a deposit (tipo_movimento 0) on the target
 * account, and both carry the withdrawal's ID in ID_giro_conto. Each test loads a TFGiroConto with
 * 0 for a new transfer or with either leg's ID, fills it through the fill helper or single
 * controls, and checks prompts from fx.prompt and rows in the database. The cases cover storing on
 * Confirm or Print without duplicates, the validation order, rollback when the second insert
 * fails, and the deposit date following the withdrawal date.
 */
#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <QPushButton>
#include "EditorFixture.h"
#include "ui/journal/TFGiroConto.h"
#include "ui/kit/PromptService.h"

using namespace clb;
using namespace clb::test;
using clb::ui::journal::TFGiroConto;
using clb::ui::kit::DateField;
using clb::ui::kit::MoneyField;

namespace {


// Fills every field a transfer needs, with the deposit one day after the withdrawal so the two
// stored dates can be told apart.
void fill(TFGiroConto& f, const char* from, const char* to, const QString& text, const QString& amount)
{
    typeDate(&f, "DBDatePrelievo", "15/03/2026");
    typeDate(&f, "DBDateDeposito", "16/03/2026");
    choose(child<QComboBox>(&f, "CBContoPrelievo"), from);
    choose(child<QComboBox>(&f, "CBContoDeposito"), to);
    child<QPlainTextEdit>(&f, "MDescrizione")->setPlainText(text);
    typeIn(child<MoneyField>(&f, "EImporto"), amount);
}

} // namespace

// Opening the editor with either row's ID must show the same dates, accounts, text and amount.
TEST(TransferEditor, NewTransferIsTwoLinkedRowsAndOpensTheSameFromEitherLeg)
{
    EditorFixture fx;
    {
        TFGiroConto f(fx.ctx);
        ASSERT_TRUE(f.load(0));
        show(&f);
        EXPECT_EQ(f.windowTitle(), "Nuovo Giroconto");
        EXPECT_EQ(child<DateField>(&f, "DBDatePrelievo")->date(), QDate(2026, 5, 15));
        EXPECT_EQ(child<DateField>(&f, "DBDateDeposito")->date(), QDate(2026, 5, 15));
        EXPECT_EQ(QApplication::focusWidget(), child<DateField>(&f, "DBDatePrelievo")->lineEdit());
        fill(f, "Cassa", "Banca", "Versamento dell'incasso", "100");
        click(&f, "BConferma");
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    clb::store::Query q(fx.db(), "SELECT ID, ID_conto, tipo_movimento, data_operazione, operazione, importo, ID_categoria, "
                     "ID_controparte, giro_conto, ID_giro_conto FROM contalibro ORDER BY ID");
    q.exec();
    ASSERT_TRUE(q.next());
    // The withdrawal row is inserted first, and its own ID becomes the link shared by both rows.
    const qint64 link = q.integer("ID");
    EXPECT_EQ(q.integer("tipo_movimento"), 1);
    EXPECT_EQ(q.integer("ID_conto"), 1);
    EXPECT_EQ(q.text("data_operazione"), "2026-03-15 00:00:00");
    EXPECT_EQ(q.integer("ID_giro_conto"), link);
    ASSERT_TRUE(q.next());
    const qint64 deposit = q.integer("ID");
    EXPECT_EQ(q.integer("tipo_movimento"), 0);
    EXPECT_EQ(q.integer("ID_conto"), 2);
    EXPECT_EQ(q.text("data_operazione"), "2026-03-16 00:00:00");
    EXPECT_EQ(q.text("operazione"), "Versamento dell'incasso");
    EXPECT_EQ(q.real("importo"), 100.0);
    // A transfer leg is stored with category and counterpart 0, and giro_conto 1 sets the deposit
    // apart from ordinary movements, which store 0.
    EXPECT_EQ(q.integer("ID_categoria"), 0);
    EXPECT_EQ(q.integer("ID_controparte"), 0);
    EXPECT_EQ(q.integer("giro_conto"), 1);
    EXPECT_EQ(q.integer("ID_giro_conto"), link);
    // Exactly two rows were written.
    EXPECT_FALSE(q.next());

    for (qint64 id : {link, deposit}) {
        TFGiroConto f(fx.ctx);
        ASSERT_TRUE(f.load(id));
        EXPECT_EQ(f.windowTitle(), "Modifica Giroconto");
        EXPECT_EQ(child<DateField>(&f, "DBDatePrelievo")->date(), QDate(2026, 3, 15));
        EXPECT_EQ(child<DateField>(&f, "DBDateDeposito")->date(), QDate(2026, 3, 16));
        EXPECT_EQ(child<QComboBox>(&f, "CBContoPrelievo")->currentText(), "Cassa");
        EXPECT_EQ(child<QComboBox>(&f, "CBContoDeposito")->currentText(), "Banca");
        EXPECT_EQ(child<QPlainTextEdit>(&f, "MDescrizione")->toPlainText(), "Versamento dell'incasso");
        EXPECT_EQ(child<MoneyField>(&f, "EImporto")->value().toPlain(2), "100,00");
    }
}

// Print stores the pair before handing a sheet to onPrint. A later print saves the amount edited
// meanwhile onto both existing rows instead of adding two more, and Confirm afterwards adds
// nothing.
TEST(TransferEditor, PrintStoresFirstAndConfirmDoesNotStoreTwice)
{
    EditorFixture fx;
    fx.db().exec("UPDATE azienda SET denominazione = 'Rossi Srl', citta = 'Padova'");
    QList<journal::PrintSheet> printed;
    TFGiroConto f(fx.ctx);
    f.onPrint = [&](const journal::PrintSheet& s) { printed << s; };
    ASSERT_TRUE(f.load(0));
    show(&f);
    // 250,5 uses the comma as decimal separator.
    fill(f, "Banca", "Cassa", "Prelievo bancomat", "250,5");
    click(&f, "BStampa");
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 2);
    ASSERT_EQ(printed.size(), 1);
    // Unlike the movement test, a non-empty company name reaches the sheet as is.
    EXPECT_EQ(printed[0].customFileName, "rep_gc_pers.fr3");
    EXPECT_EQ(printed[0].texts["denominazione"], "Rossi Srl");
    EXPECT_EQ(printed[0].texts["citta"], "Padova");
    EXPECT_EQ(printed[0].texts["conto_prelievo"], "Banca");
    EXPECT_EQ(printed[0].texts["conto_deposito"], "Cassa");
    EXPECT_EQ(printed[0].row["data_prelievo"].toDate(), QDate(2026, 3, 15));
    // A second print stores the edit made meanwhile, on the same pair.
    typeIn(child<MoneyField>(&f, "EImporto"), "260");
    click(&f, "BStampa");
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro WHERE importo = 260"), 2);
    click(&f, "BConferma");
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 2);
    // All rows still share a single link ID.
    EXPECT_EQ(fx.count("SELECT COUNT(DISTINCT ID_giro_conto) FROM contalibro"), 1);
}

// Each Confirm click must raise one warning for the first failing check. The order is withdrawal
// date, withdrawal account, deposit account, deposit date, and only then the two accounts being
// equal. Nothing is stored while any check fails.
TEST(TransferEditor, ChecksInOrderSameAccountOnlyAfterBothDates)
{
    EditorFixture fx;
    TFGiroConto f(fx.ctx);
    ASSERT_TRUE(f.load(0));
    show(&f);
    child<DateField>(&f, "DBDatePrelievo")->clear();   // the deposit date follows it
    auto expect = [&](const QString& text, const char* focus) {
        fx.prompt.asked.clear();
        click(&f, "BConferma");
        ASSERT_EQ(fx.prompt.asked.size(), 1);
        EXPECT_EQ(fx.prompt.asked[0].caption, "Attenzione!");
        EXPECT_EQ(fx.prompt.asked[0].text, text);
        QWidget* fw = QApplication::focusWidget();
        QWidget* want = child<QWidget>(&f, focus);
        EXPECT_TRUE(fw == want || (fw && want->isAncestorOf(fw))) << focus;
        EXPECT_TRUE(f.isVisible());
    };
    expect("Selezionare la data di prelievo!", "DBDatePrelievo");
    child<DateField>(&f, "DBDatePrelievo")->pick(QDate(2026, 4, 1));
    // Cleared after the pick, because picking the withdrawal date also fills the deposit date.
    child<DateField>(&f, "DBDateDeposito")->clear();
    expect("Selezionare il conto per il prelievo!", "CBContoPrelievo");
    choose(child<QComboBox>(&f, "CBContoPrelievo"), "Cassa");
    expect("Selezionare il conto per il deposito!", "CBContoDeposito");
    choose(child<QComboBox>(&f, "CBContoDeposito"), "Cassa");
    expect("Selezionare la data di deposito!", "DBDateDeposito");
    child<DateField>(&f, "DBDateDeposito")->pick(QDate(2026, 3, 1));   // before the withdrawal: allowed
    expect("Il conto deposito deve essere diverso dal conto di prelievo!", "CBContoDeposito");
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 0);
    choose(child<QComboBox>(&f, "CBContoDeposito"), "Banca");
    fx.prompt.asked.clear();
    click(&f, "BConferma");   // amount 0 is accepted
    EXPECT_TRUE(fx.prompt.asked.isEmpty());
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro WHERE importo = 0"), 2);
}

// The trigger aborts only inserts with tipo_movimento 0, so the withdrawal insert succeeds and the
// deposit fails. The count of 0 shows the withdrawal is undone too, and the database error text
// reaches a Critical prompt captioned Contalibro.
TEST(TransferEditor, AFailingSecondInsertStoresNothingAndTheEditorStaysOpen)
{
    EditorFixture fx;
    fx.db().exec("CREATE TRIGGER no_deposit BEFORE INSERT ON contalibro WHEN NEW.tipo_movimento = 0 "
                 "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    TFGiroConto f(fx.ctx);
    ASSERT_TRUE(f.load(0));
    show(&f);
    fill(f, "Cassa", "Banca", "Versamento", "100");
    click(&f, "BConferma");
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(fx.prompt.asked.size(), 1);
    EXPECT_EQ(fx.prompt.asked[0].caption, "Contalibro");
    EXPECT_EQ(fx.prompt.asked[0].icon, ui::kit::PromptIcon::Critical);
    EXPECT_TRUE(fx.prompt.asked[0].text.contains("disco pieno"));
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 0);
    EXPECT_FALSE(f.stored());

    // Once the cause is gone the same window stores the pair, once.
    fx.db().exec("DROP TRIGGER no_deposit");
    // The retry in the same window stores exactly two rows, with no leftover from the failed
    // attempt.
    click(&f, "BConferma");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 2);
}

// "Data deposito" takes each new "Data prelievo" until the user sets it to
// another day; a stored transfer with two dates keeps them apart.
TEST(TransferEditor, DepositDateFollowsTheWithdrawalUntilSetApart)
{
    EditorFixture fx;
    auto dates = [](TFGiroConto& f) {
        return std::pair{child<DateField>(&f, "DBDatePrelievo")->date(), child<DateField>(&f, "DBDateDeposito")->date()};
    };
    qint64 apart = 0;
    {
        TFGiroConto f(fx.ctx);
        ASSERT_TRUE(f.load(0));
        show(&f);
        typeDate(&f, "DBDatePrelievo", QStringLiteral("10/03/2026"));
        EXPECT_EQ(dates(f), std::pair(QDate(2026, 3, 10), QDate(2026, 3, 10)));
        child<DateField>(&f, "DBDatePrelievo")->pick(QDate(2026, 3, 11));
        EXPECT_EQ(dates(f), std::pair(QDate(2026, 3, 11), QDate(2026, 3, 11)));
        // Typing a deposit day different from the withdrawal detaches it, so the next withdrawal
        // change leaves 13/03 alone.
        typeDate(&f, "DBDateDeposito", QStringLiteral("13/03/2026"));
        typeDate(&f, "DBDatePrelievo", QStringLiteral("12/03/2026"));
        EXPECT_EQ(dates(f), std::pair(QDate(2026, 3, 12), QDate(2026, 3, 13)));
        choose(child<QComboBox>(&f, "CBContoPrelievo"), QStringLiteral("Cassa"));
        choose(child<QComboBox>(&f, "CBContoDeposito"), QStringLiteral("Banca"));
        click(&f, "BConferma");
        ASSERT_EQ(f.result(), QDialog::Accepted);
        // fx.count returns the query's single value, here the smaller ID of the pair, which is the
        // withdrawal row.
        apart = fx.count("SELECT MIN(ID) FROM contalibro");
    }
    TFGiroConto f(fx.ctx);
    ASSERT_TRUE(f.load(apart));
    show(&f);
    typeDate(&f, "DBDatePrelievo", QStringLiteral("01/03/2026"));
    // A stored transfer with different dates opens with the deposit already detached, so it keeps
    // 13/03.
    EXPECT_EQ(dates(f), std::pair(QDate(2026, 3, 1), QDate(2026, 3, 13)));
}
