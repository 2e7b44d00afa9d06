/*
 * Fills the ribbon in screen order: the File button, the five tabs, then each tab's groups and
 * buttons. Page buttons go through the local bind helper as PageTargets with their tab. Shell
 * commands and dialogs are bound directly, and each drop-down button is bound as a MenuTarget
 * after its entries, so its enablement comes from those entries. The menus are parented to
 * menuOwner. Only the VAT register button and the text export entry are returned, for later
 * changes.
 */
#include "ui/shell/MainRibbon.h"
#include <QAction>
#include <QMenu>
#include <QToolButton>
#include "ui/kit/Ribbon.h"

namespace clb::ui::shell {

QIcon shellIcon(const char* name)
{
    // For example, shellIcon("stampa") loads ":/icons/stampa.png" from the Qt resources.
    return QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
}

MainRibbonControls buildMainRibbon(kit::Ribbon& ribbon, CommandTable& commands, QWidget* menuOwner)
{
    using Cmd = kit::PageCommand;
    kit::Ribbon* r = &ribbon;
    MainRibbonControls made;
    // a page command for the page of its tab
    auto bind = [&commands](QObject* control, int tab, kit::Command command) { commands.bind(control, PageTarget{tab, command}); };
    // File opens the backstage even with no archive open.
    commands.bind(r->fileButton(), ShellCommand::OpenBackstage, false);
    r->addTab(QStringLiteral("Home"));
    r->addTab(QStringLiteral("Anagrafiche"));
    r->addTab(QStringLiteral("Contalibro"));
    r->addTab(QStringLiteral("Scadenzario"));
    r->addTab(QStringLiteral("Reportistica"));

    // Appends an entry to the menu, so entries appear in call order; a null icon name leaves the
    // entry without an icon.
    auto menuAction = [](QMenu* m, const char* name, const QString& text, const char* ic = nullptr) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (ic)
            a->setIcon(shellIcon(ic));
        return a;
    };

    // Home
    kit::RibbonGroup* g = r->addGroup(TabHome, QStringLiteral("Promemoria"));
    // NewReminder shares Ctrl+N, and DeleteReminder gets the Delete key from CommandKeys.
    bind(g->addLarge(QStringLiteral("BPromNuovo"), QStringLiteral("Nuovo"), shellIcon("promemoria_nuovo")), TabHome, Cmd::NewReminder);
    bind(g->addLarge(QStringLiteral("BPromModifica"), QStringLiteral("Modifica"), shellIcon("promemoria_modifica")), TabHome, Cmd::EditReminder);
    bind(g->addLarge(QStringLiteral("BPromElimina"), QStringLiteral("Elimina"), shellIcon("promemoria_elimina")), TabHome, Cmd::DeleteReminder);
    g = r->addGroup(TabHome, QStringLiteral("Vai a"));
    // These are shell commands that the main window handles itself, not the Home page; they keep
    // needsArchive true.
    const struct { const char* name; const char* text; const char* ic; ShellCommand command; } links[] = {
        {"BVaiAnagrafiche", "Anagrafiche", "anagrafiche", ShellCommand::GoToAnagrafiche},
        {"BVaiMovimenti", "Movimenti", "movimenti", ShellCommand::GoToMovimenti},
        {"BVaiScadenzario", "Scadenzario", "scadenzario", ShellCommand::GoToScadenzario},
        {"BVaiReportistica", "Reportistica", "reportistica", ShellCommand::GoToReportistica},
    };
    for (const auto& l : links)
        commands.bind(g->addLarge(QLatin1String(l.name), QString::fromUtf8(l.text), shellIcon(l.ic)), l.command);
    g = r->addGroup(TabHome, QStringLiteral("Informazioni"));
    // Supporto e info needs no archive.
    commands.bind(g->addLarge(QStringLiteral("BSupporto"), QStringLiteral("Supporto e info"), shellIcon("info")),
                    Dialog::About, false);

    // Anagrafiche
    g = r->addGroup(TabAnagrafiche, QStringLiteral("Azioni"));
    bind(g->addLarge(QStringLiteral("BAnagNuova"), QStringLiteral("Nuova"), shellIcon("nuovo")), TabAnagrafiche, Cmd::New);
    bind(g->addLarge(QStringLiteral("BAnagModifica"), QStringLiteral("Modifica"), shellIcon("modifica")), TabAnagrafiche, Cmd::Edit);
    bind(g->addLarge(QStringLiteral("BAnagElimina"), QStringLiteral("Elimina"), shellIcon("elimina")), TabAnagrafiche, Cmd::Delete);
    g = r->addGroup(TabAnagrafiche, QStringLiteral("Stampa"));
    bind(g->addLarge(QStringLiteral("BAnagStampa"), QStringLiteral("Stampa"), shellIcon("stampa")), TabAnagrafiche, Cmd::Print);
    g = r->addGroup(TabAnagrafiche, QStringLiteral("Altro"));
    bind(g->addLarge(QStringLiteral("BAnagEsporta"), QStringLiteral("Esporta"), shellIcon("esporta")), TabAnagrafiche, Cmd::Export);
    // The hidden group's button still has its binding row, so updateEnabled and showKeyHints still
    // process it.
    g->setVisible(false);   // the contacts export stays off the ribbon

    // Contalibro
    g = r->addGroup(TabContalibro, QStringLiteral("Azioni"));
    // menuOwner parents the menu, so the menu is deleted with that widget.
    auto* movMenu = new QMenu(menuOwner);
    movMenu->setObjectName(QStringLiteral("MNuovoMovimento"));
    bind(menuAction(movMenu, "AMovEntrata", QStringLiteral("Entrata"), "entrata"), TabContalibro, Cmd::NewReceipt);
    bind(menuAction(movMenu, "AMovUscita", QStringLiteral("Uscita"), "uscita"), TabContalibro, Cmd::NewPayment);
    bind(menuAction(movMenu, "AMovGiroConto", QStringLiteral("Giro conto"), "giroconto"), TabContalibro, Cmd::NewTransfer);
    // Clicking the button itself runs no command: as a MenuTarget it only opens its menu, and it
    // is enabled while any entry is.
    commands.bind(g->addLargeMenu(QStringLiteral("BMovNuova"), QStringLiteral("Nuova"), shellIcon("nuovo"), movMenu), MenuTarget{});
    bind(g->addLarge(QStringLiteral("BMovModifica"), QStringLiteral("Modifica"), shellIcon("modifica")), TabContalibro, Cmd::Edit);
    bind(g->addLarge(QStringLiteral("BMovElimina"), QStringLiteral("Elimina"), shellIcon("elimina")), TabContalibro, Cmd::Delete);
    g = r->addGroup(TabContalibro, QStringLiteral("Stampa"));
    bind(g->addLarge(QStringLiteral("BMovStampa"), QStringLiteral("Stampa"), shellIcon("stampa")), TabContalibro, Cmd::Print);
    g = r->addGroup(TabContalibro, QStringLiteral("Altro"));
    // Kept in the returned struct so the main window can show or hide it.
    made.vatRegister = g->addLarge(QStringLiteral("dxBarLargeButton21"), QStringLiteral("Registri Iva"), shellIcon("registro_iva"));
    commands.bind(made.vatRegister, Dialog::RegistroIva);
    bind(g->addLarge(QStringLiteral("BMovEsporta"), QStringLiteral("Esporta"), shellIcon("esporta")), TabContalibro, Cmd::Export);
    g = r->addGroup(TabContalibro, QStringLiteral("Banca"));
    // The same import is also reachable from the backstage, as the ImportStatement shell command.
    bind(g->addLarge(QStringLiteral("BMovImportaEstratto"), QStringLiteral("Importa estratto conto"), shellIcon("conti")),
         TabContalibro, Cmd::ImportStatement);

    // Scadenzario
    g = r->addGroup(TabScadenzario, QStringLiteral("Azioni"));
    auto* scadMenu = new QMenu(menuOwner);
    scadMenu->setObjectName(QStringLiteral("MNuovaScadenza"));
    bind(menuAction(scadMenu, "AScadEntrata", QStringLiteral("Entrata"), "entrata"), TabScadenzario, Cmd::NewReceipt);
    bind(menuAction(scadMenu, "AScadUscita", QStringLiteral("Uscita"), "uscita"), TabScadenzario, Cmd::NewPayment);
    // This menu has no transfer entry, so NewTransfer and Ctrl+G belong only to the Contalibro
    // tab.
    commands.bind(g->addLargeMenu(QStringLiteral("BScadNuova"), QStringLiteral("Nuova"), shellIcon("nuovo"), scadMenu), MenuTarget{});
    bind(g->addLarge(QStringLiteral("BScadModifica"), QStringLiteral("Modifica"), shellIcon("modifica")), TabScadenzario, Cmd::Edit);
    bind(g->addLarge(QStringLiteral("BScadElimina"), QStringLiteral("Elimina"), shellIcon("elimina")), TabScadenzario, Cmd::Delete);
    g = r->addGroup(TabScadenzario, QStringLiteral("Stampa"));
    bind(g->addLarge(QStringLiteral("BScadStampa"), QStringLiteral("Stampa"), shellIcon("stampa")), TabScadenzario, Cmd::Print);
    g = r->addGroup(TabScadenzario, QStringLiteral("Altro"));
    bind(g->addLarge(QStringLiteral("BScadEsporta"), QStringLiteral("Esporta"), shellIcon("esporta")), TabScadenzario, Cmd::Export);
    g = r->addGroup(TabScadenzario, QStringLiteral("Fatture elettroniche"));
    bind(g->addLarge(QStringLiteral("BScadImportaFatture"), QStringLiteral("Importa fatture"), shellIcon("archivio_nuovo")),
         TabScadenzario, Cmd::ImportInvoices);
    bind(g->addLarge(QStringLiteral("BScadVisualizzaFattura"), QStringLiteral("Visualizza fattura"), shellIcon("testo")),
         TabScadenzario, Cmd::ShowInvoice);

    // Reportistica: the two menus in their order on screen
    g = r->addGroup(TabReportistica, QStringLiteral("Stampa"));
    auto* printMenu = new QMenu(menuOwner);
    printMenu->setObjectName(QStringLiteral("MStampaRiepilogo"));
    using Rep = clb::analysis::StampaKind;
    // All six entries carry PrintSummary and differ only in the StampaKind passed with it. keyOf
    // looks only at the command id, and PrintSummary has no key, so these entries get no key hint.
    const struct { const char* name; const char* text; Rep report; } prints[] = {
        {"AStampaCompleto", "Riepilogo completo", Rep::Completo},
        {"AStampaConti", "Conti", Rep::Conti},
        {"AStampaCatSintetica", "Categorie analisi sintetica", Rep::CategorieSintetica},
        {"AStampaCatDettagliata", "Categorie analisi dettagliata", Rep::CategorieDettagliata},
        {"AStampaAnagrafiche", "Anagrafiche", Rep::Anagrafiche},
        {"AStampaGiornaliero", "Saldo giornaliero", Rep::SaldoGiornaliero},
    };
    for (const auto& p : prints)
        bind(menuAction(printMenu, p.name, QString::fromUtf8(p.text), "stampa"), TabReportistica, {Cmd::PrintSummary, p.report});
    commands.bind(g->addLargeMenu(QStringLiteral("BRiepStampa"), QStringLiteral("Stampa"), shellIcon("stampa"), printMenu), MenuTarget{});
    g = r->addGroup(TabReportistica, QStringLiteral("Esporta"));
    auto* exportMenu = new QMenu(menuOwner);
    exportMenu->setObjectName(QStringLiteral("MEsportaRiepilogo"));
    // Offers the same six report kinds, in the same order as the print menu.
    const struct { const char* name; const char* text; Rep report; } exports[] = {
        {"AEsportaCompleto", "Riepilogo completo (.xlsx)", Rep::Completo},
        {"AEsportaConti", "Conti (.xlsx)", Rep::Conti},
        {"AEsportaCatSintetica", "Categorie analisi sintetica (.xlsx)", Rep::CategorieSintetica},
        {"AEsportaCatDettagliata", "Categorie analisi dettagliata (.xlsx)", Rep::CategorieDettagliata},
        {"AEsportaAnagrafiche", "Anagrafiche (.xlsx)", Rep::Anagrafiche},
        {"AEsportaGiornaliero", "Saldo giornaliero (.xlsx)", Rep::SaldoGiornaliero},
    };
    for (const auto& e : exports)
        bind(menuAction(exportMenu, e.name, QString::fromUtf8(e.text), "excel"), TabReportistica, {Cmd::ExportSummary, e.report});
    // Added last, after the six .xlsx entries, and returned so its text can be changed later.
    made.textExport = menuAction(exportMenu, "dxBarButton33", QStringLiteral("Conti (.txt)"), "testo");
    bind(made.textExport, TabReportistica, Cmd::ExportSummaryText);
    // Bound after all of its entries, with the same MenuTarget rule as the other drop-down
    // buttons.
    commands.bind(g->addLargeMenu(QStringLiteral("BRiepEsporta"), QStringLiteral("Esporta"), shellIcon("esporta"), exportMenu), MenuTarget{});
    return made;
}

} // namespace clb::ui::shell
