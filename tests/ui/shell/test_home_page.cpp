/*
 * Drives the home page TFHome on its own, over a WindowFixture archive. It covers the greeting
 * label, the balances grid with its footer and bar chart, and the reminders grid with its tick,
 * in-place typing, editor dialog and delete command. Each test first writes rows straight into the
 * archive, then builds the page or calls pageShown so the page reads them again. Questions go to
 * the fixture's scripted prompt: answers are queued before the action and the asked list is
 * checked after it, so a test sees both the wording and what a No or a Yes leaves in the database.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QBarCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QValueAxis>
#include <cmath>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include "WindowFixture.h"
#include "core/duedates/Reminders.h"
#include "ui/duedates/TFPromemoria.h"
#include "ui/kit/GridView.h"
#include "ui/shell/TFHome.h"

using namespace clb;
using clb::test::ScriptedPrompt;
using clb::test::withModal;
using clb::ui::kit::GridModel;
using clb::ui::kit::GridView;
using clb::ui::kit::PromptAnswer;
using clb::ui::kit::PromptIcon;
using clb::ui::shell::TFHome;

namespace {

// The fixture with one helper. reminder stores a reminder through Reminders::add and returns the
// new id, so tests can read it back with get. A test must build the page after these calls, or
// call pageShown, for the grid to show them.
struct Home : clb::test::WindowFixture {
    // The default date is 20 May 2026 at 09:00. Passing an empty QDateTime stores a reminder
    // without a date, which the date-order test relies on.
    qint64 reminder(const QString& descr, bool done = false,
                    const QDateTime& when = QDateTime(QDate(2026, 5, 20), QTime(9, 0)))
    {
        clb::duedates::Reminder r;
        r.data = when;
        r.descrizione = descr;
        r.completato = done;
        return clb::duedates::Reminders(db()).add(r);
    }
};

// Collects the descriptions of the reminders grid through GridView::value, row 0 to rowCount-1.
// Tests compare this list as a whole, so its order is part of what they check.
QStringList listed(clb::ui::shell::TFHome& page)
{
    QStringList out;
    clb::ui::kit::GridView* g = page.remindersGrid();
    for (int i = 0; i < g->rowCount(); ++i)
        out << g->value(i, "descrizione").toString();
    return out;
}

// Returns -1 when no row has that description, as QStringList::indexOf does. Passing that -1 on to
// tick or setCurrentRow would address no reminder.
int rowOf(clb::ui::shell::TFHome& page, const QString& descr)
{
    return listed(page).indexOf(descr);
}

// Ticks or clears the "Completato" cell of a row as a click on it does.
bool tick(clb::ui::shell::TFHome& page, int sourceRow, bool on)
{
    // The row passed in is mapped with displayRowOf before the index is built, so the index names
    // the same reminder as the row that listed and rowOf return. The result is setData's own, and
    // it is false when the model refuses the edit, for example a tick on the new-item row.
    clb::ui::kit::GridModel* m = page.remindersGrid()->model();
    const QModelIndex idx = m->index(m->displayRowOf(sourceRow), m->columnIndex("completato"));
    return m->setData(idx, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

} // namespace

// A new archive has the two accounts Banca and Cassa with zero balances. The chart's value axis
// must still have whole, distinct steps even when every value is zero.
TEST(TFHome, FreshArchiveBalancesTableAndChart)
{
    Home h;
    // The page loads its data while it is being built. No pageShown call is needed for the first
    // checks.
    clb::ui::shell::TFHome page(h.ctx);
    EXPECT_EQ(page.objectName(), "FHome");
    auto* label = page.findChild<QLabel*>("LDenominazione");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Benvenuto");
    // The "Completato" filter starts on, so completed reminders are hidden until the box is
    // cleared.
    EXPECT_TRUE(page.findChild<QCheckBox*>("CBCompletati")->isChecked());

    clb::ui::kit::GridView* g = page.summaryGrid();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->value(0, "nome_conto").toString(), "Banca");
    EXPECT_EQ(g->value(1, "nome_conto").toString(), "Cassa");
    EXPECT_EQ(g->model()->displayText(0, g->columnIndex("saldo")), "€ 0,00");
    EXPECT_EQ(g->footerText("saldo"), "€ 0,00");
    // every balance zero: the value axis still reads as distinct whole figures
    auto* y = qobject_cast<QValueAxis*>(page.chart()->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(y);
    EXPECT_EQ(y->min(), 0);
    EXPECT_GT(y->max(), 0);
    // The step between ticks is (max - min) / (ticks - 1). With all balances at zero, min stays 0,
    // and the checks ask for a step of at least 1 that is also a whole number.
    const double step = (y->max() - y->min()) / (y->tickCount() - 1);
    EXPECT_GE(step, 1.0);
    EXPECT_EQ(step, std::round(step));

    // The firm's name after the tab is shown; balances recomputed.
    h.db().exec("UPDATE azienda SET denominazione = 'Ferramenta Rossi S.r.l.'");
    // Cassa opens at 100. Posta gets two type-0 movements of 0.333 each, and Cassa (ID 1, as the
    // Cassa checks below bear out) gets one type-1 movement of 30.5. The chart shows type 0 under
    // Entrate and type 1 under Uscite.
    h.db().exec("UPDATE tab_conti SET saldo_iniziale = 100 WHERE nome = 'Cassa'");
    h.db().exec("INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (0, 'Posta', 0)");
    const qint64 posta = h.db().lastInsertId();
    for (int i = 0; i < 2; ++i)
        h.db().exec("INSERT INTO contalibro (ID_conto, tipo_movimento, importo, giro_conto) VALUES (?, 0, 0.333, 0)", {posta});
    h.db().exec("INSERT INTO contalibro (ID_conto, tipo_movimento, importo, giro_conto) VALUES (1, 1, 30.5, 0)");
    // The archive was changed behind the page, so only pageShown brings the new firm name and
    // balances in.
    page.pageShown();
    EXPECT_EQ(label->text(), "Ferramenta Rossi S.r.l.");
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->value(1, "nome_conto").toString(), "Cassa");
    // Cassa: 100 - 30.5 = 69.50.
    EXPECT_EQ(g->model()->displayText(1, g->columnIndex("saldo")), "€ 69,50");
    // Posta shows 0,66 and not 0,67: the two 0.333 amounts count as 0.33 each rather than as a
    // rounded 0.666.
    EXPECT_EQ(g->model()->displayText(2, g->columnIndex("saldo")), "€ 0,66");
    // Footer total: 0 (Banca) + 69.50 + 0.66 = 70.16.
    EXPECT_EQ(g->footerText("saldo"), "€ 70,16");

    // One group of bars per account; the three series with their colours.
    QChart* chart = page.chart();
    ASSERT_EQ(chart->series().size(), 1);
    auto* series = qobject_cast<QBarSeries*>(chart->series().first());
    ASSERT_TRUE(series);
    const auto sets = series->barSets();
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets[0]->label(), "Entrate");
    EXPECT_EQ(sets[1]->label(), "Uscite");
    EXPECT_EQ(sets[2]->label(), "Saldo");
    // Incomes are drawn greener than red and outgoings redder than green. Only the balance of the
    // colour channels is checked, not exact colours.
    EXPECT_GT(sets[0]->color().green(), sets[0]->color().red());
    EXPECT_GT(sets[1]->color().red(), sets[1]->color().green());
    // Bar values are read by category position: 2 is Posta and 1 is Cassa, in the Banca, Cassa,
    // Posta order the axis check below confirms.
    EXPECT_DOUBLE_EQ(sets[0]->at(2), 0.66);
    EXPECT_DOUBLE_EQ(sets[1]->at(1), 30.5);
    EXPECT_DOUBLE_EQ(sets[2]->at(1), 69.5);
    const auto axes = chart->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(qobject_cast<QBarCategoryAxis*>(axes.first())->categories(),
              QStringList({"Banca", "Cassa", "Posta"}));
}

// Ticking a reminder first asks the user. No keeps both the stored flag and the cell unchanged.
// Yes stores the change, and with the filter on the reminder drops out of the list.
TEST(TFHome, TickingAsksAndAppliesTheFilter)
{
    Home h;
    const qint64 a = h.reminder("Telefonare al fornitore");
    h.reminder("Spedire fatture");
    // Stored as completed, so the default filter hides it from the starting list.
    h.reminder("Già fatto", true);
    clb::ui::shell::TFHome page(h.ctx);
    EXPECT_EQ(listed(page), QStringList({"Telefonare al fornitore", "Spedire fatture"}));

    // No: nothing changes and the reminder stays listed.
    h.prompt.answers = {clb::ui::kit::PromptAnswer::No};
    // tick returns false here, but the test checks the effects instead: one question asked, and
    // nothing stored or shown as changed.
    tick(page, rowOf(page, "Telefonare al fornitore"), true);
    ASSERT_EQ(h.prompt.asked.size(), 1);
    EXPECT_EQ(h.prompt.asked[0].caption, "Attenzione!");
    EXPECT_EQ(h.prompt.asked[0].text, "Segnare il promemoria Telefonare al fornitore come completato?");
    EXPECT_EQ(h.prompt.asked[0].icon, clb::ui::kit::PromptIcon::Question);
    EXPECT_FALSE(clb::duedates::Reminders(h.db()).get(a)->completato);
    EXPECT_EQ(listed(page), QStringList({"Telefonare al fornitore", "Spedire fatture"}));
    EXPECT_FALSE(page.remindersGrid()->value(rowOf(page, "Telefonare al fornitore"), "completato").toBool());

    // Yes, by a click on the cell: stored as done and gone from the list.
    page.resize(1000, 600);
    page.show();
    QTableView* view = page.remindersGrid()->tableView();
    clb::ui::kit::GridModel* m = page.remindersGrid()->model();
    const QModelIndex cell = m->index(m->displayRowOf(rowOf(page, "Telefonare al fornitore")), m->columnIndex("completato"));
    h.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
    // This click goes through the view rather than tick, so it shows that clicking the check cell
    // asks the same question as setData does.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    ASSERT_EQ(h.prompt.asked.size(), 2);
    EXPECT_TRUE(clb::duedates::Reminders(h.db()).get(a)->completato);
    EXPECT_EQ(listed(page), QStringList({"Spedire fatture"}));

    // Showing the completed ones: clearing one asks the other question.
    QTest::mouseClick(page.findChild<QCheckBox*>("CBCompletati"), Qt::LeftButton);
    // The click clears the box, so hideCompleted turns false and all three reminders show again.
    EXPECT_FALSE(page.hideCompleted());
    EXPECT_EQ(listed(page).size(), 3);
    // Old answers and questions are cleared so that index 0 below is this untick's question.
    h.prompt.clear();
    h.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
    tick(page, rowOf(page, "Già fatto"), false);
    ASSERT_EQ(h.prompt.asked.size(), 1);
    EXPECT_EQ(h.prompt.asked[0].text, "Segnare il promemoria Già fatto come non completato?");
    // The count of 2 assumes list(true) returns every reminder and list(false) only those not
    // done. The two done would be "Telefonare" and "Già fatto", but after the Yes "Già fatto" is
    // not done any more. This count rests on that Reminders behaviour.
    EXPECT_EQ(clb::duedates::Reminders(h.db()).list(true).size(), 2);
    // With the filter off the untick changes no row count: all three stay listed.
    EXPECT_EQ(listed(page).size(), 3);
}

TEST(TFHome, TypingInPlaceAddsAndChangesReminders)
{
    Home h;
    clb::ui::shell::TFHome page(h.ctx);
    clb::ui::kit::GridModel* m = page.remindersGrid()->model();
    // The model keeps a trailing new-item row. Typing a description there creates a reminder at
    // once, with no dialog and no question.
    ASSERT_TRUE(m->hasNewItemRow());
    // The new-item row: a reminder typed in place starts not done.
    const int newRow = m->rowCount() - 1;
    ASSERT_EQ(m->rowKind(newRow), clb::ui::kit::GridModel::NewItemRow);
    // A tick alone there stores nothing.
    EXPECT_FALSE(m->setData(m->index(newRow, m->columnIndex("completato")), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(clb::duedates::Reminders(h.db()).count(), 0);
    ASSERT_TRUE(m->setData(m->index(newRow, m->columnIndex("descrizione")), "Rinnovare il dominio"));
    auto all = clb::duedates::Reminders(h.db()).list(false);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].descrizione, "Rinnovare il dominio");
    EXPECT_FALSE(all[0].completato);
    // After the insert, row 0 holds the new reminder and carries its database id.
    EXPECT_EQ(page.remindersGrid()->value(0, "ID").toLongLong(), all[0].id);

    // Editing the date and text of the row writes them at once.
    const QDateTime when(QDate(2026, 6, 3), QTime(16, 45));
    // Edits on an existing row are written straight away. The reads from a fresh Reminders below
    // prove it, with no save step in between.
    ASSERT_TRUE(m->setData(m->index(0, m->columnIndex("data")), when));
    ASSERT_TRUE(m->setData(m->index(0, m->columnIndex("descrizione")), "Rinnovare dominio e certificato"));
    const clb::duedates::Reminder back = *clb::duedates::Reminders(h.db()).get(all[0].id);
    EXPECT_EQ(back.data, when);
    EXPECT_EQ(back.descrizione, "Rinnovare dominio e certificato");
    // The date is shown as day/month/year and 24-hour time.
    EXPECT_EQ(m->displayText(0, m->columnIndex("data")), "03/06/2026 16:45");
    // In-place edits never go through the prompt.
    EXPECT_TRUE(h.prompt.asked.isEmpty());
}

TEST(TFHome, EliminaAsksAndDeletesNothingOnEmptyList)
{
    Home h;
    clb::ui::shell::TFHome page(h.ctx);
    // On an empty list Delete asks nothing. The empty question list at the next checks covers both
    // commands.
    page.run(ui::kit::PageCommand::DeleteReminder);
    // An empty list: "Modifica" opens nothing.
    EXPECT_EQ(withModal([&] { page.run(ui::kit::PageCommand::EditReminder); }, [](QWidget* w) { w->close(); }), "");
    EXPECT_TRUE(h.prompt.asked.isEmpty());

    const qint64 id = h.reminder("Pagare F24");
    // pageShown loads the reminder written after the page was built. setCurrentRow picks it as the
    // target of the delete.
    page.pageShown();
    page.remindersGrid()->setCurrentRow(0);
    h.prompt.answers = {clb::ui::kit::PromptAnswer::No};
    page.run(ui::kit::PageCommand::DeleteReminder);
    ASSERT_EQ(h.prompt.asked.size(), 1);
    EXPECT_EQ(h.prompt.asked[0].text, "Eliminare il promemoria Pagare F24 ?");
    // Delete asks with a Warning icon, where ticking uses Question.
    EXPECT_EQ(h.prompt.asked[0].icon, clb::ui::kit::PromptIcon::Warning);
    EXPECT_TRUE(clb::duedates::Reminders(h.db()).get(id).has_value());
    h.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
    page.run(ui::kit::PageCommand::DeleteReminder);
    EXPECT_FALSE(clb::duedates::Reminders(h.db()).get(id).has_value());
    EXPECT_TRUE(listed(page).isEmpty());
}

// The list reads by date whatever order the reminders were written in, those
// without a date last; a delete asks with No as the default and leaves the
// list focused on the reminder that took the deleted one's place.
TEST(TFHome, RemindersByDateAndDeleteKeepsTheListFocused)
{
    Home h;
    h.reminder("Giugno", false, QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
    h.reminder("Maggio alle nove", false, QDateTime(QDate(2026, 5, 20), QTime(9, 0)));
    // An empty QDateTime: the list shows it after every dated reminder.
    h.reminder("Senza data", false, QDateTime());
    h.reminder("Maggio alle otto", false, QDateTime(QDate(2026, 5, 20), QTime(8, 0)));
    // The oldest reminder is written last, so the sort cannot come from the order of insertion.
    h.reminder("Aprile", false, QDateTime(QDate(2025, 4, 30), QTime(23, 59)));
    clb::ui::shell::TFHome page(h.ctx);
    page.show();
    page.pageShown();
    EXPECT_EQ(listed(page), QStringList({"Aprile", "Maggio alle otto", "Maggio alle nove", "Giugno", "Senza data"}));

    struct Case {
        int row;
        const char* left;   // current after the delete
    };
    // in the middle the next one moves up; at the end the new last one
    for (const Case c : {Case{1, "Maggio alle nove"}, Case{3, "Giugno"}}) {
        const QString victim = listed(page).at(c.row);
        SCOPED_TRACE(victim.toStdString());
        page.remindersGrid()->setCurrentRow(c.row);
        // Focus is put on the page itself, so the check at the end shows that the delete moved
        // focus into the table view.
        page.setFocus();
        h.prompt.clear();
        h.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
        page.run(ui::kit::PageCommand::DeleteReminder);
        ASSERT_EQ(h.prompt.asked.size(), 1);
        // The default button is No, so Enter on the question deletes nothing.
        EXPECT_EQ(h.prompt.asked[0].buttons, clb::ui::kit::PromptButtons::YesNoDefaultNo);
        EXPECT_FALSE(listed(page).contains(victim));
        const clb::ui::kit::GridView* g = page.remindersGrid();
        ASSERT_GE(g->currentRow(), 0);
        EXPECT_EQ(g->value(g->currentRow(), "descrizione").toString(), c.left);
        EXPECT_EQ(page.focusWidget(), g->tableView());
    }
}

TEST(TFHome, NuovoAndModificaRunTheEditor)
{
    Home h;
    // The clock is 23:30 on 15 May. The new reminder's default date, checked below, is 00:30 on 16
    // May, one hour later and past midnight.
    h.a.clock->set(QDateTime(QDate(2026, 5, 15), QTime(23, 30)));
    // Dated 1 May so that it sorts before the new reminder and keeps index 0.
    h.reminder("Primo", false, QDateTime(QDate(2026, 5, 1), QTime(9, 0)));   // before the new one
    clb::ui::shell::TFHome page(h.ctx);

    const QString opened = withModal([&] { page.run(ui::kit::PageCommand::NewReminder); }, [](QWidget* w) {
        QTest::keyClicks(w->findChild<QPlainTextEdit*>("MDescrizione"), "Secondo");
        QTest::mouseClick(w->findChild<QPushButton*>("BConferma"), Qt::LeftButton);
    });
    EXPECT_EQ(opened, "FPromemoria");
    EXPECT_EQ(listed(page), QStringList({"Primo", "Secondo"}));
    const auto all = clb::duedates::Reminders(h.db()).list(false);
    // all[1] is the new reminder, which assumes list(false) returns reminders in date order, as
    // the grid does.
    EXPECT_EQ(all[1].data, QDateTime(QDate(2026, 5, 16), QTime(0, 30)));
    // The new reminder is the current one: "Modifica" changes it.
    EXPECT_EQ(page.currentReminderId(), all[1].id);
    withModal([&] { page.run(ui::kit::PageCommand::EditReminder); }, [](QWidget* w) {
        auto* d = w->findChild<QPlainTextEdit*>("MDescrizione");
        d->selectAll();
        QTest::keyClicks(d, "Secondo, cambiato");
        QTest::mouseClick(w->findChild<QPushButton*>("BConferma"), Qt::LeftButton);
    });
    EXPECT_EQ(listed(page), QStringList({"Primo", "Secondo, cambiato"}));
    // Closing by the title bar changes nothing.
    withModal([&] { page.run(ui::kit::PageCommand::EditReminder); }, [](QWidget* w) {
        auto* d = w->findChild<QPlainTextEdit*>("MDescrizione");
        d->selectAll();
        QTest::keyClicks(d, "Perso");
        w->close();
    });
    EXPECT_EQ(listed(page), QStringList({"Primo", "Secondo, cambiato"}));
}

TEST(TFHome, LayoutStoredUnderItsKey)
{
    Home h;
    clb::ui::shell::TFHome page(h.ctx);
    // A changed column width gives the page a layout to write. storeLayout then writes it into the
    // shared grid-layout file under the section named for the reminders grid.
    page.remindersGrid()->setColumnWidth("descrizione", 333);
    page.storeLayout();
    QFile f(h.a.dm->paths().gridLayoutFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("[dbgpromemoria]"));
}
