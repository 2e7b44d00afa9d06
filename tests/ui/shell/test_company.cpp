/*
 * Window tests for the company dialog and the nations list. CompanyFixture opens a new archive
 * Casa on the shell's store, and stored() rereads the company row from it each time. Each dialog
 * lives in its own block, so it is destroyed before the database is checked. The company tests
 * cover confirm, Escape and a blank name; the nation tests cover adding, renaming, deleting,
 * Enter-only edits of stored names, and the company dialog picking up a nation added from it.
 */
#include <QLayout>
#include <QComboBox>
#include "core/masterdata/Nations.h"
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include "WindowFixture.h"
#include "core/masterdata/Company.h"
#include "ui/masterdata/TFGestioneNazioni.h"
#include "ui/shell/TFDatiAzienda.h"

using namespace clb;
using namespace clb::test;

namespace {

struct CompanyFixture : ShellFixture {
    CompanyFixture() { dm->ConnectionDB(home.newArchive(QStringLiteral("Casa"))); }
    masterdata::CompanyData stored() { return masterdata::Company::load(dm->ConnessioneDB()); }
};

} // namespace

TEST(CompanyData, ConfirmStoresEscapeDiscards)
{
    CompanyFixture f;
    {
        // Enter is called before show in every company test here.
        ui::shell::TFDatiAzienda dlg(f.ctx);
        dlg.Enter();
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Azienda"));
        // Fixed in size (no resize handle under it), with every field in it.
        EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
        EXPECT_GE(dlg.width(), dlg.layout()->minimumSize().width());
        EXPECT_GE(dlg.height(), dlg.layout()->minimumSize().height());
        EXPECT_EQ(dlg.focusWidget(), child<QLineEdit>(&dlg, "EDenominazione"));
        type(&dlg, "EDenominazione", QStringLiteral("Bottega Bianchi"));
        type(&dlg, "ECitta", QStringLiteral("Cesena"));
        auto* nation = child<QComboBox>(&dlg, "CBNazione");
        // The new archive starts with seven nations, Francia first.
        EXPECT_EQ(nation->count(), 7);
        EXPECT_EQ(nation->itemText(0), QStringLiteral("Francia"));
        nation->setEditText(QStringLiteral("San Marino"));   // free text is kept
        click(&dlg, "BConferma");
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_EQ(f.stored().denominazione, QStringLiteral("Bottega Bianchi"));
    EXPECT_EQ(f.stored().citta, QStringLiteral("Cesena"));
    EXPECT_EQ(f.stored().nazione, QStringLiteral("San Marino"));
    // GetDenominazione reads back the stored name.
    EXPECT_EQ(clb::masterdata::Company::GetDenominazione(f.dm->ConnessioneDB()), QStringLiteral("Bottega Bianchi"));

    {
        ui::shell::TFDatiAzienda dlg(f.ctx);
        dlg.Enter();
        dlg.show();
        EXPECT_EQ(child<QLineEdit>(&dlg, "EDenominazione")->text(), QStringLiteral("Bottega Bianchi"));
        type(&dlg, "EDenominazione", QStringLiteral("scritto e poi scartato"));
        // Escape closes without storing what was typed.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_EQ(f.stored().denominazione, QStringLiteral("Bottega Bianchi"));

    // a blank name greets with "Benvenuto"
    {
        ui::shell::TFDatiAzienda dlg(f.ctx);
        dlg.Enter();
        dlg.show();
        type(&dlg, "EDenominazione", QString());
        click(&dlg, "BConferma");
    }
    // A blank stored name reads back as "Benvenuto".
    EXPECT_EQ(clb::masterdata::Company::GetDenominazione(f.dm->ConnessioneDB()), QStringLiteral("Benvenuto"));
}

TEST(CompanyData, LostRowIsRecreatedOnConfirm)
{
    CompanyFixture f;
    // With the company row gone, confirming inserts exactly one new row.
    f.dm->ConnessioneDB().exec(QStringLiteral("DELETE FROM azienda"));
    ui::shell::TFDatiAzienda dlg(f.ctx);
    dlg.Enter();
    dlg.show();
    type(&dlg, "EDenominazione", QStringLiteral("Di nuovo"));
    click(&dlg, "BConferma");
    EXPECT_EQ(f.dm->ConnessioneDB().scalar(QStringLiteral("SELECT COUNT(*) FROM azienda")).toInt(), 1);
    EXPECT_EQ(clb::masterdata::Company::GetDenominazione(f.dm->ConnessioneDB()), QStringLiteral("Di nuovo"));
}

TEST(Nations, AddRenameDeleteAndPendingRowOnClose)
{
    CompanyFixture f;
    {
        ui::masterdata::TFGestioneNazioni dlg(f.ctx);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Nazioni"));
        // Seven nations at start, as in the company combo.
        EXPECT_EQ(child<QLabel>(&dlg, "LFooter")->text(), QStringLiteral("N° Nazioni: 7"));
        auto* view = child<QTableView>(&dlg, "DBGMovimenti");

        // new: the cell opens for typing; moving on stores it
        click(&dlg, "BConferma");
        QWidget* editor = dlg.focusWidget();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(view->viewport()->isAncestorOf(editor));   // the cell editor
        QTest::keyClicks(editor, QStringLiteral("Austria"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();   // the editor hands its text over queued
        EXPECT_TRUE(clb::masterdata::Nations(f.dm->ConnessioneDB()).ListaNazioni().contains(QStringLiteral("Austria")));
        EXPECT_EQ(child<QLabel>(&dlg, "LFooter")->text(), QStringLiteral("N° Nazioni: 8"));

        // rename in place
        dlg.model()->item(0)->setText(QStringLiteral("Italia (IT)"));
        EXPECT_TRUE(clb::masterdata::Nations(f.dm->ConnessioneDB()).ListaNazioni().contains(QStringLiteral("Italia (IT)")));
        EXPECT_FALSE(clb::masterdata::Nations(f.dm->ConnessioneDB()).ListaNazioni().contains(QStringLiteral("Italia")));

        // delete asks first
        view->setCurrentIndex(dlg.model()->index(1, 0));   // Germania
        // The first answer No keeps Germania; the second, Yes, deletes it.
        f.prompt.answers = {ui::kit::PromptAnswer::No};
        click(&dlg, "cxButton1");
        EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Eliminare la nazione Germania?"));
        // The delete question defaults to No.
        EXPECT_EQ(f.prompt.asked.last().buttons, ui::kit::PromptButtons::YesNoDefaultNo);
        EXPECT_TRUE(clb::masterdata::Nations(f.dm->ConnessioneDB()).ListaNazioni().contains(QStringLiteral("Germania")));
        f.prompt.answers = {ui::kit::PromptAnswer::Yes};
        click(&dlg, "cxButton1");
        EXPECT_FALSE(clb::masterdata::Nations(f.dm->ConnessioneDB()).ListaNazioni().contains(QStringLiteral("Germania")));

        // closing while a new name is still being typed keeps it
        click(&dlg, "BConferma");
        QTest::keyClicks(dlg.focusWidget(), QStringLiteral("Svizzera"));
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    }
    const QStringList names = clb::masterdata::Nations(f.dm->ConnessioneDB()).ListaNazioni();
    EXPECT_TRUE(names.contains(QStringLiteral("Svizzera")));
    EXPECT_EQ(names.size(), 8);   // 7 + Austria + Svizzera - Germania
    // a blank new row is not a nation
    {
        ui::masterdata::TFGestioneNazioni dlg(f.ctx);
        dlg.show();
        // A new row left blank is not stored, so the count stays 8.
        click(&dlg, "BConferma");
        dlg.close();
    }
    EXPECT_EQ(clb::masterdata::Nations(f.dm->ConnessioneDB()).ListaNazioni().size(), 8);
}

// A key pressed on a stored name opens it for typing; only Enter replaces
// the name, not another row, Tab or closing the window.
TEST(Nations, TypingOverAStoredNameNeedsEnter)
{
    CompanyFixture f;
    auto names = [&f] { return clb::masterdata::Nations(f.dm->ConnessioneDB()).ListaNazioni(); };
    const QStringList before = names();
    ASSERT_TRUE(before.contains(QStringLiteral("Italia")));
    {
        ui::masterdata::TFGestioneNazioni dlg(f.ctx);
        dlg.show();
        // Made active so keys reach the view and its editor.
        QApplication::setActiveWindow(&dlg);
        auto* view = child<QTableView>(&dlg, "DBGMovimenti");
        const QModelIndex italia = dlg.model()->indexFromItem(dlg.model()->findItems(QStringLiteral("Italia")).value(0));
        ASSERT_TRUE(italia.isValid());
        // Any row other than Italia's: row 1 when Italia is row 0, else row 0.
        const QModelIndex other = dlg.model()->index(italia.row() == 0 ? 1 : 0, 0);
        // The first key goes to the view and opens the editor; the rest go to the editor that then
        // has focus.
        auto typeOn = [&](const QModelIndex& at, const QString& text) {
            view->setFocus();
            view->setCurrentIndex(at);
            QTest::keyClicks(view, text.left(1));   // the first key opens the cell
            QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
            QCoreApplication::processEvents();
        };
        typeOn(italia, QStringLiteral("Zz"));
        view->setCurrentIndex(other);       // another row
        QCoreApplication::processEvents();
        EXPECT_EQ(names(), before);
        typeOn(italia, QStringLiteral("Yy"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(names(), before);
        // After Tab the model item itself still reads Italia.
        EXPECT_EQ(dlg.model()->itemFromIndex(italia)->text(), QStringLiteral("Italia"));
        typeOn(italia, QStringLiteral("Italia (IT)"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(names().contains(QStringLiteral("Italia (IT)")));
        // Left open as the dialog closes; the final check shows it is not stored.
        typeOn(italia, QStringLiteral("Ww"));
        dlg.close();                         // closing with a stored name open
    }
    // Expected: the starting names with Italia renamed, both sorted so order does not matter.
    QStringList after = before;
    after.replaceInStrings(QStringLiteral("Italia"), QStringLiteral("Italia (IT)"));
    after.sort();
    QStringList now = names();
    now.sort();
    EXPECT_EQ(now, after);
}

TEST(Nations, CompanyWindowOffersANationJustAdded)
{
    CompanyFixture f;
    ui::shell::TFDatiAzienda dlg(f.ctx);
    dlg.Enter();
    dlg.show();
    // Adds Belgio and closes with it still typed, which stores it; queued before BNazioni opens
    // the dialog.
    onModal(QStringLiteral("FGestioneNazioni"), [](QWidget* n) {
        click(n, "BConferma");
        QTest::keyClicks(n->focusWidget(), QStringLiteral("Belgio"));
        n->close();
    });
    click(&dlg, "BNazioni");
    auto* nation = child<QComboBox>(&dlg, "CBNazione");
    // The combo is refilled after the nations dialog, and Belgio sorts before Francia.
    EXPECT_EQ(nation->itemText(0), QStringLiteral("Belgio"));   // alphabetical place
}
