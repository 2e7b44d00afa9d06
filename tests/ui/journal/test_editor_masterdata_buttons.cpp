/*
 * Checks that the master-data buttons of the movement and transfer editors open the matching
 * management window, and that the editors' combo boxes pick up what was added while it was open.
 * whileOpen queues a zero-delay single shot before the mouse click, so that call runs once the
 * window the click opens is up. There it checks the modal window's object name, runs the given
 * action and closes the window if the action left it open. The actions insert rows straight into
 * the database, so the lists only show them if the editor reads them again after the window
 * closes.
 */
#include <gtest/gtest.h>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include "EditorFixture.h"
#include "ui/journal/TFContalibro.h"
#include "ui/journal/TFGiroConto.h"
#include "ui/masterdata/TFAnagrafiche.h"

using namespace clb;
using namespace clb::test;

namespace {

// Runs `inside` on the modal window the click opens, then closes that window.
void whileOpen(QWidget* button, const char* window, std::function<void(QWidget*)> inside)
{
    // Stays false unless the queued call ran before the click returned, which the last line
    // checks.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        // An ASSERT here only returns from the lambda, so a missing window shows up as seen
        // staying false.
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), window);
        seen = true;
        inside(w);
        if (w->isVisible())
            w->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(seen) << window;
}

// Every item text in list order, so comparisons also see order and duplicates.
QStringList items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

TEST(EditorMasterData, ButtonsOpenTheWindowsAndTheListsFollow)
{
    EditorFixture fx;
    ui::journal::TFContalibro f(fx.ctx);
    // ID 0 opens a new movement; with kind 1 it is a payment, as the category check below relies
    // on.
    ASSERT_TRUE(f.load(0, 1));
    show(&f);
    auto* conto = child<QComboBox>(&f, "CBConto");
    auto* categoria = child<QComboBox>(&f, "CBCategoria");
    auto* controparte = child<QComboBox>(&f, "CBControparte");
    // Banca is chosen first so the check after the reload shows the selection survives it.
    choose(conto, "Banca");

    whileOpen(child<QToolButton>(&f, "BConto"), "FGestioneConti", [&](QWidget*) {
        fx.db().exec("INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (0, 'Carta prepagata', 0)");
    });
    // The list comes back sorted by name, which puts the new account between the two existing
    // ones.
    EXPECT_EQ(items(conto), QStringList({"Banca", "Carta prepagata", "Cassa"}));
    EXPECT_EQ(conto->currentText(), "Banca");

    whileOpen(child<QToolButton>(&f, "BCategoria"), "FGestioneCategorie", [&](QWidget*) {
        // Kind 1 matches the payment being edited and kind 0 does not, so only one of the two new
        // categories may appear.
        fx.db().exec("INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (1, 'Regali', 0)");
        fx.db().exec("INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (0, 'Interessi', 0)");
    });
    EXPECT_TRUE(items(categoria).contains("Regali"));
    EXPECT_FALSE(items(categoria).contains("Interessi"));   // a payment lists payment categories

    fx.db().exec("INSERT INTO anagrafiche (codice, denominazione) VALUES ('C01', 'Rossi Mario')");
    const qint64 rossi = fx.db().lastInsertId();
    whileOpen(child<QToolButton>(&f, "BControparte"), "FAnagraficheSeleziona", [&](QWidget* w) {
        auto* page = w->findChild<ui::masterdata::TFAnagrafiche*>();
        ASSERT_TRUE(page);
        // The contact is picked in the page inside the selection window and confirmed with
        // BSeleziona, which is what fills the editor's counterpart.
        page->selectContact(rossi);
        QTest::mouseClick(child<QPushButton>(w, "BSeleziona"), Qt::LeftButton);
    });
    // The counterpart shows the name followed by its code in brackets.
    EXPECT_EQ(controparte->currentText(), "Rossi Mario (C01)");

    // The transfer editor's two accounts buttons.
    ui::journal::TFGiroConto g(fx.ctx);
    ASSERT_TRUE(g.load(0));
    show(&g);
    // Only BConto1 is clicked, yet both account lists of the transfer editor are expected to gain
    // the new account.
    whileOpen(child<QToolButton>(&g, "BConto1"), "FGestioneConti", [&](QWidget*) {
        fx.db().exec("INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (1, 'Deposito', 0)");
    });
    EXPECT_TRUE(items(child<QComboBox>(&g, "CBContoPrelievo")).contains("Deposito"));
    EXPECT_TRUE(items(child<QComboBox>(&g, "CBContoDeposito")).contains("Deposito"));
}
