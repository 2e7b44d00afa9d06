/*
 * A bin test in two steps. A transfer of 40.00 from account 2 to account 1 is saved as two linked
 * rows; deleting one row from the journal removes both, the bin shows them as one line, and
 * restoring it brings back both rows unchanged. Then a movement is sent to the bin and its account
 * deleted, so restoring it first says so and asks, in the FSostituisci dialog, for another
 * account.
 */
#include <QComboBox>
#include <QTreeWidget>
#include "WindowFixture.h"
#include "core/journal/Movement.h"
#include "core/journal/Transfer.h"
#include "core/store/Dates.h"
#include "ui/journal/TFElencoContalibro.h"
#include "ui/kit/GridView.h"
#include "ui/kit/Page.h"
#include "ui/shell/TFCestino.h"

using namespace Qt::StringLiterals;
using namespace clb;
using namespace clb::test;
using ui::kit::PromptAnswer;

// As a user: a transfer deleted from the journal is one line of the bin and
// comes back as the same pair; a movement whose account was deleted meanwhile
// is restored into the account chosen.
TEST(BinWindow, DeleteAndRestoreATransferThenAMovementWithoutItsAccount)
{
    WindowFixture fx;
    journal::Transfer t = journal::Transfer::nuovo(QDate(2026, 5, 12));
    t.contoPrelievo = 2;
    t.contoDeposito = 1;
    t.operazione = u"Versamento"_s;
    t.importo = store::Money::fromCents(4000);
    t.save(fx.db());
    const QStringList pair = {QString::number(t.idPrelievo), QString::number(t.idDeposito)};
    // The transfer rows as ID|ID_conto|ID_giro_conto|versione in ID order, to compare before and
    // after.
    auto legs = [&] {
        QStringList out;
        store::Query q(fx.db(), u"SELECT ID, ID_conto, ID_giro_conto, versione FROM contalibro WHERE giro_conto = 1 ORDER BY ID"_s);
        q.exec();
        while (q.next())
            out << u"%1|%2|%3|%4"_s.arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                         q.value(3).toString());
        return out;
    };
    const QStringList before = legs();
    ASSERT_EQ(before.size(), 2);

    ui::journal::TFElencoContalibro page(fx.ctx);
    page.resize(1200, 700);
    page.show();
    page.pageShown();
    ASSERT_EQ(page.grid()->rowCount(), 2);
    // Only the second row is chosen, yet both rows leave the journal and the table.
    page.grid()->setCurrentRow(1);
    // One Yes, for the delete confirmation.
    fx.prompt.answers = {PromptAnswer::Yes};
    page.run(ui::kit::PageCommand::Delete);
    EXPECT_EQ(page.grid()->rowCount(), 0);
    EXPECT_TRUE(legs().isEmpty());

    {
        ui::shell::TFCestino bin(fx.ctx);
        show(&bin);
        auto* list = child<QTreeWidget>(&bin, "TVCestino");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), u"Giro conto"_s);
        EXPECT_EQ(list->topLevelItem(0)->text(1), u"12/05/2026"_s);
        EXPECT_EQ(list->topLevelItem(0)->text(4), u"15/05/2026 10:30"_s);
        list->setCurrentItem(list->topLevelItem(0));
        click(&bin, "BRipristina");
        EXPECT_EQ(list->topLevelItemCount(), 0);
    }
    // The same IDs, accounts, link and versione as before deletion.
    EXPECT_EQ(legs(), before);
    // pageShown reloads the journal from the database.
    page.pageShown();
    EXPECT_EQ(page.grid()->rowCount(), 2);

    // a movement on an account deleted after it went to the bin
    fx.db().exec(u"INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (0, 'Posta', 0)"_s);
    const qint64 posta = fx.db().lastInsertId();
    journal::Movement m = journal::Movement::nuovo(1, QDateTime(QDate(2026, 5, 13), QTime(9, 0)));
    m.idConto = posta;
    m.idCategoria = 1;
    m.importo = store::Money::fromCents(1250);
    m.operazione = u"Francobolli"_s;
    m.insert(fx.db());
    journal::Movement::remove(fx.db(), m.id, fx.a.clock->now());
    // The account goes after the movement is in the bin, so the bin holds a movement with no
    // account.
    fx.db().exec(u"DELETE FROM tab_conti WHERE ID = ?"_s, {posta});
    // Account 1's name, to choose in the replacement dialog.
    const QString banca = fx.db().scalar(u"SELECT nome FROM tab_conti WHERE ID = 1"_s).toString();

    fx.prompt.clear();
    ui::shell::TFCestino bin(fx.ctx);
    show(&bin);
    auto* list = child<QTreeWidget>(&bin, "TVCestino");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    QString offered;
    // Registered before the click that shows it: keeps the first offered item and confirms account
    // 1.
    onModal(u"FSostituisci"_s, [&](QWidget* w) {
        auto* combo = child<QComboBox>(w, "CBSostituto");
        offered = combo->itemText(0);
        choose(combo, banca);
        click(w, "BConferma");
    });
    click(&bin, "BRipristina");
    ASSERT_FALSE(fx.prompt.asked.isEmpty());
    // The message comes before the dialog.
    EXPECT_EQ(fx.prompt.asked[0].text, u"Impossibile ripristinare: il conto non esiste più. Sceglierne un altro."_s);
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    const auto back = journal::Movement::load(fx.db(), m.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->idConto, 1);
    EXPECT_EQ(back->operazione, u"Francobolli"_s);
}
