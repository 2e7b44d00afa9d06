/*
 * Tests TFMain, the main window, mostly with fake pages from FakePages.h put in through
 * setPageFactory. Each fake logs its pageShown, storeLayout and the commands it receives into a
 * PageLog. MainFixture fixes the clock, takes optional settings INI text, replaces endApplication
 * with a flag so a test can see that the program ended, and gives Scadenzario no page at all.
 * start queues the archive manager's handling with onModal before FormActivate, because
 * FormActivate shows the manager as a modal window. The tests then work the ribbon, backstage,
 * keys and list menus, and check which page or dialog each control reaches and what closing or
 * changing archive does to the pages.
 */
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <set>
#include "FakePages.h"
#include "core/store/ArchiveSettings.h"
#include "WindowFixture.h"
#include "UpdateServer.h"
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include "ui/kit/GridView.h"
#include "ui/kit/Ribbon.h"
#include "ui/shell/TFGestioneArchivi.h"
#include "ui/shell/TFMain.h"

using namespace clb;
using namespace clb::test;
using clb::ui::shell::TFMain;

namespace {

// ASSERT_EQ returns only from this helper. When the name is missing or listed twice, the caller's
// test fails but the caller goes on with no selection.
void selectArchive(ui::shell::TFGestioneArchivi* m, const QString& name)
{
    const auto items = m->list()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    m->list()->setCurrentItem(items.first());
}

// Opens `name` in the manager when it shows.
void openInManager(const QString& name)
{
    // onModal must run before the call that shows the manager, since that call does not return
    // until the manager closes.
    onModal(QStringLiteral("FGestioneArchivi"), [name](QWidget* w) {
        auto* m = static_cast<ui::shell::TFGestioneArchivi*>(w);
        selectArchive(m, name);
        m->openArchive();
    });
}

// settings is INI text handed to ShellFixture. An empty array leaves every setting at its default,
// as the "" case of the VAT test uses.
struct MainFixture : ShellFixture {
    explicit MainFixture(const QByteArray& settings = QByteArray())
        : ShellFixture(QDateTime(QDate(2026, 12, 25), QTime(9, 0)), settings), main(ctx)
    {
        // In place of really quitting, ending the program only sets the flag.
        main.endApplication = [this] { ended = true; };
        main.setPageFactory(ui::shell::TabHome, [this](ui::kit::AppContext& c, QWidget* p) { return new FakeHome(c, p, &log); });
        main.setPageFactory(ui::shell::TabContalibro, [this](ui::kit::AppContext& c, QWidget* p) {
            auto* j = new FakeJournal(c, p, &log);
            // failJournalStore is read when the journal page is created, so a test must set it
            // before the Contalibro tab is first visited.
            j->failStore = failJournalStore;
            return j;
        });
        main.setPageFactory(ui::shell::TabAnagrafiche, [this](ui::kit::AppContext& c, QWidget* p) { return new FakeContacts(c, p, &log); });
        // An empty factory: this tab never gets a page, so the tests can see the empty page and
        // its disabled commands.
        main.setPageFactory(ui::shell::TabScadenzario, {});
    }
    void start(const QString& archive = QStringLiteral("Casa"))
    {
        openInManager(archive);
        main.FormActivate();
    }
    // Shared by every fake page, so call order across pages can be checked in one list.
    PageLog log;
    bool ended = false;
    bool failJournalStore = false;
    clb::ui::shell::TFMain main;
};

} // namespace

// The manager is closed with nothing to open. The program ends, no database is open, StartDb stays
// false and no home page is built.
TEST(MainWindow, ClosingTheManagerWithAnEmptyFolderEndsTheProgram)
{
    MainFixture f;
    onModal(QStringLiteral("FGestioneArchivi"), [](QWidget* w) {
        auto* m = static_cast<ui::shell::TFGestioneArchivi*>(w);
        EXPECT_EQ(m->list()->count(), 0);
        m->close();
    });
    f.main.FormActivate();
    EXPECT_TRUE(f.ended);
    EXPECT_FALSE(f.main.state().StartDb);
    EXPECT_FALSE(f.dm->isOpen());
    EXPECT_EQ(f.main.page(ui::shell::TabHome), nullptr);
}

TEST(MainWindow, OpeningAnArchiveShowsHomeAndNamesTheFileInTheTitle)
{
    MainFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    // Before an archive is open the title carries only the program name and version.
    EXPECT_EQ(f.main.titleText(), QStringLiteral("Contalibro - Vers. [1.5.1.0]"));
    f.start();
    EXPECT_FALSE(f.ended);
    EXPECT_TRUE(f.main.state().StartDb);
    // After the opening, the archive's file name is added in angle brackets.
    EXPECT_EQ(f.main.titleText(), QStringLiteral("Contalibro - Vers. [1.5.1.0] <Casa.clb>"));
    EXPECT_EQ(f.main.windowTitle(), f.main.titleText());
    ui::kit::Page* home = f.main.page(ui::shell::TabHome);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(f.main.PMain()->currentWidget(), home);
    EXPECT_TRUE(f.log.calls.contains(QStringLiteral("FHome.pageShown")));
}

// "contalibro FILE.clb", as the desktop entry passes a double-clicked file: that
// archive opens at once, wherever it lies; one that cannot be opened is told and
// the manager comes as it always does.
TEST(MainWindow, AnArchiveNamedOnTheCommandLineOpensWithoutTheManager)
{
    // A folder outside the fixture's archive folder shows that a start archive may lie anywhere.
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.path() + QStringLiteral("/Studio Rossi.clb");
    {
        MainFixture f;
        // newArchive returns the created file's path, which is copied under another name. The
        // checks below expect that name, not "Casa".
        ASSERT_TRUE(QFile::copy(f.home.newArchive(QStringLiteral("Casa")), copy));
        f.main.setStartArchive(copy);
        f.main.FormActivate();   // a manager shown here would wait for ever
        EXPECT_FALSE(f.ended);
        ASSERT_TRUE(f.dm->isOpen());
        EXPECT_EQ(f.dm->DbFileName(), QStringLiteral("Studio Rossi.clb"));
        EXPECT_EQ(f.main.titleText(), QStringLiteral("Contalibro - Vers. [1.5.1.0] <Studio Rossi.clb>"));
        EXPECT_EQ(f.main.PMain()->currentWidget(), f.main.page(ui::shell::TabHome));
    }
    {
        MainFixture f;
        f.home.newArchive(QStringLiteral("Casa"));
        // A file that does not exist: the user is told, with its name in the message, and the
        // manager comes as usual. Closing the manager then ends the program.
        f.main.setStartArchive(elsewhere.path() + QStringLiteral("/Manca.clb"));
        bool managerShown = false;
        onModal(QStringLiteral("FGestioneArchivi"), [&managerShown](QWidget* w) {
            managerShown = true;
            w->close();
        });
        f.main.FormActivate();
        EXPECT_TRUE(managerShown);
        ASSERT_FALSE(f.prompt.asked.isEmpty());
        EXPECT_TRUE(f.prompt.asked.first().text.contains(QStringLiteral("Manca.clb"))) << f.prompt.asked.first().text.toStdString();
        EXPECT_TRUE(f.ended);
        EXPECT_FALSE(f.dm->isOpen());
    }
}

TEST(MainWindow, VatRegisterButtonFollowsTheSetting)
{
    // An empty INI counts as VAT off.
    const struct { QByteArray ini; bool shown; } cases[] = {
        {"[Setting]\ngest_iva=0\n", false},
        {"[Setting]\ngest_iva=1\n", true},
        {"", false},
    };
    for (const auto& c : cases) {
        MainFixture f(c.ini);
        f.home.newArchive(QStringLiteral("Casa"));
        // The VAT dialog is replaced by a runner that does nothing.
        f.main.setDialogRunner(ui::shell::Dialog::RegistroIva, [](ui::kit::AppContext&, QWidget*) {});
        f.main.show();   // FormShow decides, then the first activation runs
        openInManager(QStringLiteral("Casa"));
        // After show, the activation runs from the event loop, so the test waits for StarApp
        // instead of calling FormActivate.
        ASSERT_TRUE(waitFor([&f] { return f.main.StarApp(); }));
        auto* b = f.main.findChild<QToolButton*>(QStringLiteral("dxBarLargeButton21"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(!b->isHidden(), c.shown) << c.ini.constData();
        EXPECT_EQ(b->text(), QStringLiteral("Registri Iva"));
        // Hidden before the next case builds a new fixture.
        f.main.hide();
    }
}

TEST(MainWindow, ExportPersRenamesTheTextExport)
{
    // export_pers=1 renames the text export, but only once an archive is open. Before start both
    // cases show "Conti (.txt)".
    for (int pers : {0, 1}) {
        MainFixture f("[Setting]\nexport_pers=" + QByteArray::number(pers) + "\n");
        auto* a = f.main.findChild<QAction*>(QStringLiteral("dxBarButton33"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QStringLiteral("Conti (.txt)"));
        f.home.newArchive(QStringLiteral("Casa"));
        f.start();
        EXPECT_EQ(a->text(), pers == 1 ? QStringLiteral("Dati Bilancio.txt") : QStringLiteral("Conti (.txt)"));
        // last entry of the menu, after the six worksheets
        auto* menu = f.main.findChild<QMenu*>(QStringLiteral("MEsportaRiepilogo"));
        ASSERT_EQ(menu->actions().size(), 7);
        EXPECT_EQ(menu->actions().last(), a);
        // the captions name the file kind written
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(menu->actions().at(i)->text().endsWith(QStringLiteral(" (.xlsx)"))) << menu->actions().at(i)->text().toStdString();
    }
}

// Only the fake journal's handled commands are enabled, a page error is shown by the window, and
// each page is built on first visit and kept.
TEST(MainWindow, CommandsReachThePageOfTheirTabAndErrorsReachTheUser)
{
    MainFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    f.start();
    f.main.ribbon()->setCurrentIndex(ui::shell::TabContalibro);
    auto* journal = f.main.page(ui::shell::TabContalibro);
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(f.main.PMain()->currentWidget(), journal);
    EXPECT_TRUE(f.log.calls.contains(QStringLiteral("FElencoContalibro.pageShown")));

    auto* uscita = f.main.findChild<QAction*>(QStringLiteral("AMovUscita"));
    ASSERT_TRUE(uscita->isEnabled());
    // The action sends its command only to the current tab's page, which logs NewPayment alone.
    uscita->trigger();
    EXPECT_EQ(f.log.commands, std::vector<ui::kit::Command>{ui::kit::PageCommand::NewPayment});

    // the fake journal page handles no Edit, Print or Export
    EXPECT_FALSE(f.main.findChild<QToolButton*>(QStringLiteral("BMovModifica"))->isEnabled());
    EXPECT_FALSE(f.main.findChild<QToolButton*>(QStringLiteral("BMovStampa"))->isEnabled());
    EXPECT_TRUE(f.main.findChild<QToolButton*>(QStringLiteral("BMovNuova"))->isEnabled());

    // an engine error from the page reaches the general handler and the window goes on
    QTest::mouseClick(f.main.findChild<QToolButton*>(QStringLiteral("BMovElimina")), Qt::LeftButton);
    ASSERT_EQ(f.prompt.asked.size(), 1);
    EXPECT_EQ(f.prompt.asked[0].caption, QStringLiteral("Contalibro"));
    EXPECT_EQ(f.prompt.asked[0].text, QStringLiteral("database is locked"));
    EXPECT_EQ(f.prompt.asked[0].icon, ui::kit::PromptIcon::Critical);
    EXPECT_FALSE(f.ended);

    // a tab whose page is not there yet shows the empty page, its commands disabled
    f.main.ribbon()->setCurrentIndex(ui::shell::TabScadenzario);
    EXPECT_EQ(f.main.page(ui::shell::TabScadenzario), nullptr);
    EXPECT_EQ(f.main.PMain()->currentWidget()->objectName(), QStringLiteral("PaginaVuota"));
    EXPECT_FALSE(f.main.findChild<QToolButton*>(QStringLiteral("BScadNuova"))->isEnabled());
    EXPECT_FALSE(f.main.findChild<QToolButton*>(QStringLiteral("BScadModifica"))->isEnabled());

    // pages are created once and kept
    f.main.ribbon()->setCurrentIndex(ui::shell::TabContalibro);
    // Same pointer as before: going back to a tab does not rebuild its page.
    EXPECT_EQ(f.main.page(ui::shell::TabContalibro), journal);
}

TEST(MainWindow, EveryRibbonCommandReachesThePageOfItsTabTyped)
{
    using C = ui::kit::PageCommand;
    using R = clb::analysis::StampaKind;
    using ui::kit::Command;
    // Every command, handed to each RecordingPage so that each page accepts them all.
    const std::vector<C> all = {C::NewReceipt, C::NewPayment, C::NewTransfer, C::New, C::Edit, C::Delete,
                                C::Print, C::Export, C::NewReminder, C::EditReminder, C::DeleteReminder,
                                C::PrintSummary, C::ExportSummary, C::ExportSummaryText, C::ImportStatement};
    // Each row pairs a control with its tab and the command it must send. Report commands also
    // carry the StampaKind that chooses the printout or worksheet.
    const struct { const char* control; int tab; Command sent; } table[] = {
        {"BPromNuovo", ui::shell::TabHome, C::NewReminder},
        {"BPromModifica", ui::shell::TabHome, C::EditReminder},
        {"BPromElimina", ui::shell::TabHome, C::DeleteReminder},
        {"BAnagNuova", ui::shell::TabAnagrafiche, C::New},
        {"BAnagModifica", ui::shell::TabAnagrafiche, C::Edit},
        {"BAnagElimina", ui::shell::TabAnagrafiche, C::Delete},
        {"BAnagStampa", ui::shell::TabAnagrafiche, C::Print},
        {"BAnagEsporta", ui::shell::TabAnagrafiche, C::Export},
        {"AMovEntrata", ui::shell::TabContalibro, C::NewReceipt},
        {"AMovUscita", ui::shell::TabContalibro, C::NewPayment},
        {"AMovGiroConto", ui::shell::TabContalibro, C::NewTransfer},
        {"BMovModifica", ui::shell::TabContalibro, C::Edit},
        {"BMovElimina", ui::shell::TabContalibro, C::Delete},
        {"BMovStampa", ui::shell::TabContalibro, C::Print},
        {"BMovEsporta", ui::shell::TabContalibro, C::Export},
        {"BMovImportaEstratto", ui::shell::TabContalibro, C::ImportStatement},
        {"AScadEntrata", ui::shell::TabScadenzario, C::NewReceipt},
        {"AScadUscita", ui::shell::TabScadenzario, C::NewPayment},
        {"BScadModifica", ui::shell::TabScadenzario, C::Edit},
        {"BScadElimina", ui::shell::TabScadenzario, C::Delete},
        {"BScadStampa", ui::shell::TabScadenzario, C::Print},
        {"BScadEsporta", ui::shell::TabScadenzario, C::Export},
        {"AStampaCompleto", ui::shell::TabReportistica, {C::PrintSummary, R::Completo}},
        {"AStampaConti", ui::shell::TabReportistica, {C::PrintSummary, R::Conti}},
        {"AStampaCatSintetica", ui::shell::TabReportistica, {C::PrintSummary, R::CategorieSintetica}},
        {"AStampaCatDettagliata", ui::shell::TabReportistica, {C::PrintSummary, R::CategorieDettagliata}},
        {"AStampaAnagrafiche", ui::shell::TabReportistica, {C::PrintSummary, R::Anagrafiche}},
        {"AStampaGiornaliero", ui::shell::TabReportistica, {C::PrintSummary, R::SaldoGiornaliero}},
        {"AEsportaCompleto", ui::shell::TabReportistica, {C::ExportSummary, R::Completo}},
        {"AEsportaConti", ui::shell::TabReportistica, {C::ExportSummary, R::Conti}},
        {"AEsportaCatSintetica", ui::shell::TabReportistica, {C::ExportSummary, R::CategorieSintetica}},
        {"AEsportaCatDettagliata", ui::shell::TabReportistica, {C::ExportSummary, R::CategorieDettagliata}},
        {"AEsportaAnagrafiche", ui::shell::TabReportistica, {C::ExportSummary, R::Anagrafiche}},
        {"AEsportaGiornaliero", ui::shell::TabReportistica, {C::ExportSummary, R::SaldoGiornaliero}},
        {"dxBarButton33", ui::shell::TabReportistica, C::ExportSummaryText},
    };
    // Pages that handle everything: each control sends its command to its own tab's page.
    {
        MainFixture f;
        // One log per tab. The loops take the tabs to be numbered 0 to 4.
        PageLog logs[5];
        for (int tab = 0; tab < 5; ++tab)
            f.main.setPageFactory(tab, [&logs, tab, all](ui::kit::AppContext& c, QWidget* p) {
                return new RecordingPage(c, p, &logs[tab], all);
            });
        f.home.newArchive(QStringLiteral("Casa"));
        f.start();
        for (const auto& row : table) {
            f.main.ribbon()->setCurrentIndex(row.tab);
            // Logs are cleared per control so each check sees only this control's effect.
            for (PageLog& l : logs)
                l.commands.clear();
            // Menu entries and drop-down items are QActions and are triggered. Plain ribbon
            // buttons are QToolButtons and are clicked.
            if (auto* a = f.main.findChild<QAction*>(QLatin1String(row.control))) {
                ASSERT_TRUE(a->isEnabled()) << row.control;
                a->trigger();
            } else {
                auto* b = f.main.findChild<QToolButton*>(QLatin1String(row.control));
                ASSERT_NE(b, nullptr) << row.control;
                ASSERT_TRUE(b->isEnabled()) << row.control;
                QTest::mouseClick(b, Qt::LeftButton);
            }
            for (int tab = 0; tab < 5; ++tab) {
                // Only the page of the control's tab may log the command, exactly once. Any other
                // tab must log nothing.
                const auto expected = tab == row.tab ? std::vector<Command>{row.sent} : std::vector<Command>{};
                EXPECT_EQ(logs[tab].commands, expected) << row.control << " on tab " << tab;
            }
        }
    }
    // Pages that handle nothing: every command and every drop-down button is disabled.
    {
        // Every page here accepts no command, so the enabled state comes only from what the
        // current page handles.
        MainFixture f;
        PageLog log;
        for (int tab = 0; tab < 5; ++tab)
            f.main.setPageFactory(tab, [&log](ui::kit::AppContext& c, QWidget* p) { return new RecordingPage(c, p, &log, {}); });
        f.home.newArchive(QStringLiteral("Casa"));
        f.start();
        // Visiting every tab builds every page, so each control's state is checked against a real
        // page and not a missing one.
        for (int tab = 0; tab < 5; ++tab)
            f.main.ribbon()->setCurrentIndex(tab);
        for (const auto& row : table) {
            if (auto* a = f.main.findChild<QAction*>(QLatin1String(row.control)))
                EXPECT_FALSE(a->isEnabled()) << row.control;
            else
                EXPECT_FALSE(f.main.findChild<QToolButton*>(QLatin1String(row.control))->isEnabled()) << row.control;
        }
        // Drop-down buttons are disabled too when none of their entries is enabled.
        for (const char* menu : {"BMovNuova", "BScadNuova", "BRiepStampa", "BRiepEsporta"})
            EXPECT_FALSE(f.main.findChild<QToolButton*>(QLatin1String(menu))->isEnabled()) << menu;
        // Nothing was sent, since every control was disabled.
        EXPECT_TRUE(log.commands.empty());
    }
}

// Every control on the ribbon and the backstage is a row of the command table:
// a page command, a dialog or one of the window's own commands.
TEST(MainWindow, EveryRibbonAndBackstageControlIsBound)
{
    MainFixture f;
    QList<QObject*> controls;
    auto* backstage = f.main.findChild<QWidget*>(QStringLiteral("Backstage"));
    ASSERT_NE(backstage, nullptr);
    // Collects every button under the ribbon and the backstage, plus the entries of their
    // drop-down menus, to check that each has a binding.
    for (QWidget* area : {static_cast<QWidget*>(f.main.ribbon()), backstage})
        for (QAbstractButton* b : area->findChildren<QAbstractButton*>()) {
            // The tab bar's own scroll arrows are QAbstractButtons too, but they are not commands.
            if (qobject_cast<QTabBar*>(b->parent()))
                continue;   // the tab strip's own scroll arrows
            bool ownForm = false;   // the settings form's fields and buttons act on the form
            // Any ancestor named SettingsPage marks the button as part of the settings form, so it
            // is skipped.
            for (QObject* p = b->parent(); p && !ownForm; p = p->parent())
                ownForm = p->objectName() == QLatin1String("SettingsPage");
            if (ownForm)
                continue;
            controls << b;
            // Menu entries are checked one by one, since a drop-down button's binding does not
            // cover its entries. Separators are not commands.
            if (auto* tb = qobject_cast<QToolButton*>(b); tb && tb->menu())
                for (QAction* a : tb->menu()->actions())
                    if (!a->isSeparator())
                        controls << a;
        }
    QStringList names;
    for (QObject* c : controls)
        names << c->objectName();
    // the walk reaches every kind of control: buttons, menu entries, backstage tiles, the check box
    for (const char* known : {"BFile", "BVaiScadenzario", "BSupporto", "AMovGiroConto", "AStampaGiornaliero",
                              "dxBarButton33", "dxBarLargeButton21", "BIndietro", "BPassword", "cxButton7",
                              "cxDBCheckBox1", "BChiudi"})
        EXPECT_TRUE(names.contains(QLatin1String(known))) << known;
    for (QObject* c : controls)
        EXPECT_NE(f.main.commands().bindingOf(c), nullptr) << c->objectName().toStdString();
}

// The dialog buttons open their own windows, and every dialog of the table has
// its button.
TEST(MainWindow, DialogButtonsOpenTheirWindows)
{
    // VAT is on, so the "Registri Iva" button is shown and can open its window like the others.
    MainFixture f("[Setting]\ngest_iva=1\n");
    f.home.newArchive(QStringLiteral("Casa"));
    f.start();
    const struct { const char* control; const char* window; } table[] = {
        {"BSupporto", "FAbout"},
        {"dxBarLargeButton21", "FRegistroIva"},
        {"BPassword", "FSetPassword"},
        {"BChiusuraPeriodo", "FChiudiPeriodo"},
        {"BCestino", "FCestino"},
        {"cxButton3", "FDatiAzienda"},
        {"cxButton4", "FGestioneConti"},
        {"cxButton5", "FGestioneCategorie"},
        {"cxButton6", "FCategorieAnagrafiche"},
        {"cxButton7", "FGestioneNazioni"},
    };
    for (const auto& row : table) {
        auto* b = f.main.findChild<QAbstractButton*>(QLatin1String(row.control));
        ASSERT_NE(b, nullptr) << row.control;
        EXPECT_TRUE(b->isEnabled()) << row.control;
        // Each window is closed at once. withModal gives back its object name, or an empty string
        // when none opened.
        const QString seen = withModal([b] { b->click(); }, [](QWidget* w) { w->close(); });
        EXPECT_EQ(seen, QLatin1String(row.window)) << row.control;
    }
    // Opening these dialogs never goes through the prompt.
    EXPECT_TRUE(f.prompt.asked.isEmpty());
    std::set<ui::shell::Dialog> bound;
    for (const ui::shell::CommandBinding& b : f.main.commands().rows())
        if (const auto* d = std::get_if<ui::shell::Dialog>(&b.target))
            bound.insert(*d);
    // The dialogs bound in the command table must equal kDialogs exactly: none without a binding
    // and none extra.
    EXPECT_EQ(bound, std::set<ui::shell::Dialog>(std::begin(ui::shell::kDialogs), std::end(ui::shell::kDialogs)));
}

// On closing, each built page stores its layout, first the journal, then the contacts, then home.
// When the journal's store fails, no later page stores, no message is shown, and the program still
// ends.
TEST(MainWindow, ClosingStoresTheLayoutsInOrderUnderOneGuard)
{
    for (bool fail : {false, true}) {
        MainFixture f;
        f.failJournalStore = fail;
        f.home.newArchive(QStringLiteral("Casa"));
        f.start();
        // Visiting both tabs makes sure the contacts and journal pages exist when the window
        // closes.
        f.main.ribbon()->setCurrentIndex(ui::shell::TabAnagrafiche);
        f.main.ribbon()->setCurrentIndex(ui::shell::TabContalibro);
        // Earlier pageShown calls are dropped so only the closing calls are left.
        f.log.calls.clear();
        f.main.close();
        QStringList stores;
        for (const QString& c : f.log.calls)
            if (c.endsWith(QStringLiteral(".storeLayout")))
                stores << c;
        if (fail)
            EXPECT_EQ(stores, QStringList{QStringLiteral("FElencoContalibro.storeLayout")});
        else
            EXPECT_EQ(stores, (QStringList{QStringLiteral("FElencoContalibro.storeLayout"),
                                           QStringLiteral("FAnagrafiche.storeLayout"),
                                           QStringLiteral("FHome.storeLayout")}));
        EXPECT_TRUE(f.prompt.asked.isEmpty());   // swallowed silently
        EXPECT_TRUE(f.ended);
    }
}

// Opening another archive throws away every page of the old one. It rebuilds home, goes back to
// the home tab and leaves the other pages unbuilt until they are visited.
TEST(MainWindow, ChangingArchiveRebuildsThePagesForTheNewArchive)
{
    MainFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    const QString studio = f.home.newArchive(QStringLiteral("Studio"));
    {
        // The firm name is written into Studio's file before the program opens it. The Database
        // goes out of scope at the closing brace.
        clb::store::Database db;
        db.open(studio);
        db.exec(QStringLiteral("UPDATE azienda SET denominazione = ?"), {QStringLiteral("Studio Rossi")});
    }
    f.start();
    f.main.ribbon()->setCurrentIndex(ui::shell::TabContalibro);
    // QPointer turns null when the page is destroyed, which the checks below use to see the old
    // pages are gone.
    QPointer<ui::kit::Page> oldJournal = f.main.page(ui::shell::TabContalibro);
    QPointer<ui::kit::Page> oldHome = f.main.page(ui::shell::TabHome);
    openInManager(QStringLiteral("Studio"));
    // Cleared after start, so the pageShown checked below comes from the new home page.
    f.log.calls.clear();
    f.main.manageArchives();
    EXPECT_EQ(f.main.titleText(), QStringLiteral("Contalibro - Vers. [1.5.1.0] <Studio.clb>"));
    EXPECT_EQ(f.main.ribbon()->currentIndex(), ui::shell::TabHome);
    EXPECT_TRUE(oldJournal.isNull());
    EXPECT_EQ(f.main.page(ui::shell::TabContalibro), nullptr);
    // a new home page, shown for the new archive (it greets with the firm's name: test_home_in_main)
    EXPECT_TRUE(oldHome.isNull());
    ui::kit::Page* home = f.main.page(ui::shell::TabHome);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(f.main.PMain()->currentWidget(), home);
    EXPECT_TRUE(f.log.calls.contains(QStringLiteral("FHome.pageShown")));
    EXPECT_FALSE(f.ended);
}

// When the manager is closed on a later opening, the archive closes, the title goes back to name
// and version only, and the archive commands are disabled. Unlike the first opening, the program
// goes on.
TEST(MainWindow, ManagerClosedAfterTheFirstOpeningLeavesNoArchiveButTheProgramGoesOn)
{
    MainFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    f.start();
    onModal(QStringLiteral("FGestioneArchivi"), [](QWidget* w) { w->close(); });
    f.main.manageArchives();
    EXPECT_FALSE(f.ended);
    EXPECT_FALSE(f.dm->isOpen());
    EXPECT_EQ(f.main.titleText(), QStringLiteral("Contalibro - Vers. [1.5.1.0]"));
    EXPECT_EQ(f.main.page(ui::shell::TabHome), nullptr);
    EXPECT_FALSE(f.main.findChild<QToolButton*>(QStringLiteral("BPassword"))->isEnabled());
    f.main.ribbon()->setCurrentIndex(ui::shell::TabContalibro);
    // With no archive open, visiting a tab builds no page.
    EXPECT_EQ(f.main.page(ui::shell::TabContalibro), nullptr);
}

TEST(MainWindow, CompetenceCheckBoxIsWrittenAtOnce)
{
    MainFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    f.start();
    f.main.showBackstage();
    auto* box = f.main.findChild<QCheckBox*>(QStringLiteral("cxDBCheckBox1"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    // Each click writes the setting to the archive's settings at once, with no save button.
    box->click();
    EXPECT_TRUE(f.dm->Impostazioni().analisiPeriodo());
    box->click();
    EXPECT_FALSE(f.dm->Impostazioni().analisiPeriodo());
    // backstage buttons whose dialog is missing are disabled; present ones enabled
    f.main.setDialogRunner(ui::shell::Dialog::GestioneConti, [](ui::kit::AppContext&, QWidget*) {});
    EXPECT_TRUE(f.main.findChild<QToolButton*>(QStringLiteral("cxButton4"))->isEnabled());
}

TEST(MainWindow, UpdateCheckRunsAfterTheFirstOpeningWithoutHoldingTheWindow)
{
    UpdateServer server("1.5.2.0", "http://127.0.0.1/nuova-versione");
    MainFixture f("[Setting]\nupdate_url=" + server.base().toUtf8() + "\n");
    f.home.newArchive(QStringLiteral("Casa"));
    bool offered = false;
    onModal(QStringLiteral("FUpdate"), [&offered](QWidget* u) {
        offered = true;
        click(u, "BDopo");
    });
    QElapsedTimer t;
    t.start();
    f.start();
    // Right after start nothing has been offered yet: the check runs in the background and
    // FormActivate returns first.
    EXPECT_FALSE(offered);   // the window did not wait for the network
    // waitFor runs the event loop until the update window has shown and been answered.
    EXPECT_TRUE(waitFor([&offered] { return offered; }));
    EXPECT_FALSE(f.ended);   // "Dopo": the program goes on
    // The number of requests the check makes to the server is part of what is checked.
    EXPECT_EQ(server.requests.size(), 2);
}

// The keys a desktop user expects reach the current tab's page, as the ribbon
// button with the same command would, and the buttons say their key.
TEST(MainWindow, KeysSendTheCurrentTabsCommands)
{
    using C = ui::kit::PageCommand;
    // Every command except ImportStatement.
    const std::vector<C> all = {C::NewReceipt, C::NewPayment, C::NewTransfer, C::New, C::Edit, C::Delete,
                                C::Print, C::Export, C::NewReminder, C::EditReminder, C::DeleteReminder,
                                C::PrintSummary, C::ExportSummary, C::ExportSummaryText};
    MainFixture f;
    PageLog logs[5];
    for (int tab = 0; tab < 5; ++tab)
        f.main.setPageFactory(tab, [&logs, tab, all](ui::kit::AppContext& c, QWidget* p) {
            auto* page = new RecordingPage(c, p, &logs[tab], all);
            (new QLineEdit(page))->setObjectName("cxOperazione");
            return page;
        });
    f.home.newArchive(QStringLiteral("Casa"));
    f.start();
    // The window must be shown for key presses to reach it and for focus to move.
    show(&f.main);
    // Each row: the tab made current, the key pressed and what that tab's page must receive. An
    // empty list means the key sends nothing there.
    const struct { int tab; QKeyCombination key; std::vector<C> sent; } table[] = {
        {ui::shell::TabContalibro, Qt::CTRL | Qt::Key_N, {C::NewReceipt}},
        {ui::shell::TabContalibro, Qt::CTRL | Qt::Key_U, {C::NewPayment}},
        {ui::shell::TabContalibro, Qt::CTRL | Qt::Key_G, {C::NewTransfer}},
        {ui::shell::TabContalibro, Qt::CTRL | Qt::Key_P, {C::Print}},
        {ui::shell::TabContalibro, Qt::CTRL | Qt::Key_E, {C::Export}},
        {ui::shell::TabScadenzario, Qt::CTRL | Qt::Key_U, {C::NewPayment}},
        {ui::shell::TabScadenzario, Qt::CTRL | Qt::Key_G, {}},   // due dates have no transfers
        {ui::shell::TabAnagrafiche, Qt::CTRL | Qt::Key_N, {C::New}},
        {ui::shell::TabHome, Qt::CTRL | Qt::Key_N, {C::NewReminder}},
        {ui::shell::TabReportistica, Qt::CTRL | Qt::Key_P, {}},   // the summary's printouts are a menu
    };
    for (const auto& row : table) {
        f.main.ribbon()->setCurrentIndex(row.tab);
        for (PageLog& l : logs)
            l.commands.clear();
        // Keys go to the main window, not to a page. The window sends them on to the current tab's
        // page only.
        QTest::keyClick(&f.main, row.key.key(), row.key.keyboardModifiers());
        for (int tab = 0; tab < 5; ++tab) {
            std::vector<ui::kit::Command> expected;
            if (tab == row.tab)
                expected.assign(row.sent.begin(), row.sent.end());
            EXPECT_EQ(logs[tab].commands, expected) << "tab " << row.tab << " key " << QKeySequence(row.key).toString().toStdString();
        }
    }
    // The tooltip names the key after the caption.
    EXPECT_EQ(f.main.findChild<QToolButton*>("BMovStampa")->toolTip(), "Stampa (Ctrl+P)");
    EXPECT_EQ(f.main.findChild<QToolButton*>("BScadEsporta")->toolTip(), "Esporta (Ctrl+E)");
    EXPECT_EQ(f.main.findChild<QAction*>("AMovGiroConto")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));

    // Ctrl+F goes to the text filter; Alt+F opens the backstage, Esc closes it.
    f.main.ribbon()->setCurrentIndex(ui::shell::TabContalibro);
    QTest::keyClick(&f.main, Qt::Key_F, Qt::ControlModifier);
    // Ctrl+F puts focus in the current page's widget named cxOperazione.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "cxOperazione");
    auto* central = f.main.findChild<QStackedWidget*>("Central");
    QTest::keyClick(&f.main, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(central->currentWidget()->objectName(), "Backstage");
    // Esc is sent to the backstage itself, which then gives way to the previous widget.
    QTest::keyClick(central->currentWidget(), Qt::Key_Escape);
    EXPECT_NE(central->currentWidget()->objectName(), "Backstage");
}

// A page's list offers the ribbon's commands of its tab on a right click, and
// Delete there deletes the selected row (in a filter field it does not).
TEST(MainWindow, ListsHaveTheRibbonsCommandsOnTheirMenuAndDelete)
{
    using C = ui::kit::PageCommand;
    MainFixture f;
    PageLog log;
    f.main.setPageFactory(ui::shell::TabContalibro, [&log](ui::kit::AppContext& c, QWidget* p) {
        // The page accepts only these five commands. Any other entry of the tab's menu shows
        // disabled.
        auto* page = new RecordingPage(c, p, &log, {C::NewReceipt, C::NewPayment, C::Edit, C::Delete, C::Print});
        auto* lay = new QVBoxLayout(page);
        auto* grid = new ui::kit::GridView(page);
        grid->setObjectName("DBGMovimenti");
        lay->addWidget(grid);
        auto* filter = new QLineEdit(page);
        filter->setObjectName("cxOperazione");
        lay->addWidget(filter);
        return page;
    });
    f.home.newArchive(QStringLiteral("Casa"));
    f.start();
    show(&f.main);
    f.main.ribbon()->setCurrentIndex(ui::shell::TabContalibro);

    // listMenu builds the context menu for a tab's list. The test takes ownership through
    // unique_ptr.
    std::unique_ptr<QMenu> menu(f.main.listMenu(ui::shell::TabContalibro, nullptr));
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->text() + (a->isEnabled() ? "" : " (spento)");
    EXPECT_EQ(entries, (QStringList{"Nuova entrata", "Nuova uscita", "Nuovo giro conto (spento)", "Modifica", "Elimina",
                                    "Stampa", "Esporta (spento)"}));
    // The fifth entry, Elimina, carries the Delete key as its shortcut.
    EXPECT_EQ(menu->actions().at(4)->shortcut(), QKeySequence(Qt::Key_Delete));
    menu->actions().at(3)->trigger();
    EXPECT_EQ(log.commands, std::vector<ui::kit::Command>{C::Edit});

    auto* table = f.main.findChild<ui::kit::GridView*>("DBGMovimenti")->tableView();
    // The grid's table asks for a custom context menu, which is where the window's list menu comes
    // in.
    EXPECT_EQ(table->contextMenuPolicy(), Qt::CustomContextMenu);
    log.commands.clear();
    table->setFocus();
    // Delete in the table sends the tab's Delete command.
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(log.commands, std::vector<ui::kit::Command>{C::Delete});
    log.commands.clear();
    auto* filter = f.main.findChild<QLineEdit*>("cxOperazione");
    filter->setFocus();
    // Delete in the filter field edits the text and sends nothing.
    QTest::keyClick(filter, Qt::Key_Delete);
    EXPECT_TRUE(log.commands.empty());
    // The reports tab has no list menu.
    EXPECT_EQ(f.main.listMenu(ui::shell::TabReportistica, nullptr), nullptr);
}

// The main window with its real pages on every tab, and the backstage, saved
// for a look (and a comparison pixel for pixel after a change of shape).
TEST(Screens, MainWindowAsTheUserSeesIt)
{
    const QString out = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    // Without CLB_SHOT_DIR the test is skipped, so ordinary runs write no images.
    if (out.isEmpty())
        GTEST_SKIP() << "CLB_SHOT_DIR not set";
    MainFixture f("[Setting]\ngest_iva=1\n");
    for (int tab = 0; tab < 5; ++tab)
        f.main.setPageFactory(tab, ui::shell::pageFactory(tab));
    f.home.newArchive(QStringLiteral("Casa"));
    f.main.resize(1280, 800);
    openInManager(QStringLiteral("Casa"));
    f.main.show();
    // Waits until the first opening is done and the home page exists, so the first image is not
    // taken during startup.
    ASSERT_TRUE(waitFor([&f] { return f.main.StarApp() && f.main.page(ui::shell::TabHome); }));
    const char* names[] = {"home", "anagrafiche", "contalibro", "scadenzario", "reportistica"};
    for (int tab = 0; tab < 5; ++tab) {
        f.main.ribbon()->setCurrentIndex(tab);
        // A short wait lets the new tab paint before grab.
        QTest::qWait(50);
        EXPECT_TRUE(f.main.grab().save(out + QStringLiteral("/main_%1.png").arg(QLatin1String(names[tab]))));
    }
    f.main.showBackstage();
    QTest::qWait(50);
    EXPECT_TRUE(f.main.grab().save(out + QStringLiteral("/main_backstage.png")));
    f.main.hideBackstage();
    f.main.hide();
}

// "Registri Iva" on the ribbon follows VAT turned on in the backstage's
// settings, without a restart.
TEST(MainWindow, SettingsPageTurnsVatOnAtOnce)
{
    // VAT starts off, so "Registri Iva" is hidden until the settings page turns it on.
    MainFixture f("[Setting]\ngest_iva=0\n");
    f.home.newArchive(QStringLiteral("Casa"));
    f.main.show();
    openInManager(QStringLiteral("Casa"));
    ASSERT_TRUE(waitFor([&f] { return f.main.StarApp(); }));
    auto* vat = f.main.findChild<QToolButton*>(QStringLiteral("dxBarLargeButton21"));
    ASSERT_NE(vat, nullptr);
    EXPECT_TRUE(vat->isHidden());
    f.main.showBackstage();
    auto* box = child<QCheckBox>(&f.main, "CBGestioneIva");
    ASSERT_TRUE(box);
    // The click lands near the left edge, on the check indicator, rather than at the centre of the
    // box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    // The change is applied only on saving. After the save the button shows at once and the
    // archive settings hold gestIva.
    click(&f.main, "BSalvaImpostazioni");
    EXPECT_FALSE(vat->isHidden());
    EXPECT_TRUE(f.ctx.dm.settings().gestIva);
}
