/*
 * Main window of the program. A stacked central widget switches between the ribbon view (ribbon
 * plus a stack of pages) and the backstage panel. Every ribbon, menu and backstage control is
 * bound in a CommandTable to a target: a page command, a dialog or a shell command. execute
 * dispatches a triggered binding by its target, and updateCommands re-enables each control through
 * allowed. Pages are created lazily, one per tab, and cached in pages_. Factories and dialog
 * runners can be overridden per tab or per dialog. The first show runs the archive manager, and
 * the program ends if no archive comes out of it. Switching archives stores the page layouts,
 * destroys every page and runs the manager again.
 */
#include "ui/shell/UMain.h"
#include "core/store/Impostazioni.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QMenu>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/GridView.h"
#include "ui/kit/Page.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/Ribbon.h"
#include "ui/shell/UAbout.h"
#include "ui/shell/UGestioneArchivi.h"
#include "ui/shell/USetPassword.h"
#include "ui/shell/UUpdate.h"
#include "core/store/TDM.h"

namespace clb::ui::shell {

namespace {

// Builds a resource path from a bare name, e.g. icon("stampa") loads ":/icons/stampa.png".
QIcon icon(const char* name)
{
    return QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
}

// The page windows in the order their layouts are stored on closing.
const char* const kStoreOrder[] = {"FElencoContalibro", "FElencoScadenze", "FAnagrafiche", "FHome"};

} // namespace

// Build order matters. buildKeys reads commands_->rows() to set tooltips, so the ribbon and
// backstage bindings must exist first. currentChanged is connected only after the tabs are added.
// onTabChanged also ignores changes until FormActivate sets starApp_.
TFMain::TFMain(kit::AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Contalibro"));
    setWindowIcon(icon("contalibro"));
    // Hides the window now and quits from a zero-delay timer. The quit therefore happens after the
    // current handler, e.g. closeEvent or a dialog's button, has returned to the event loop.
    endApplication = [this] {
        hide();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };

    // Every triggered binding comes back to execute, which routes it by the kind of its target.
    commands_ = new CommandTable([this](const CommandBinding& b) { execute(b); }, this);
    central_ = new QStackedWidget(this);
    central_->setObjectName(QStringLiteral("Central"));
    setCentralWidget(central_);

    mainView_ = new QWidget(central_);
    auto* v = new QVBoxLayout(mainView_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    ribbon_ = new kit::Ribbon(mainView_);
    ribbon_->setObjectName(QStringLiteral("dxRibbon1"));
    v->addWidget(ribbon_);
    pmain_ = new QStackedWidget(mainView_);
    pmain_->setObjectName(QStringLiteral("PMain"));
    // Shown whenever no archive is open, no page exists for a tab, or a page failed to be created.
    emptyPage_ = new QWidget(pmain_);
    emptyPage_->setObjectName(QStringLiteral("PaginaVuota"));
    pmain_->addWidget(emptyPage_);
    v->addWidget(pmain_, 1);
    central_->addWidget(mainView_);

    backstage_ = new QWidget(central_);
    backstage_->setObjectName(QStringLiteral("Backstage"));
    backstage_->setAttribute(Qt::WA_StyledBackground, true);
    buildBackstage(backstage_);
    central_->addWidget(backstage_);
    central_->setCurrentWidget(mainView_);

    buildRibbon();
    buildKeys();
    buildStatusBar();
    connect(ribbon_, &kit::Ribbon::currentChanged, this, &TFMain::onTabChanged);
    updateCommands();
}

TFMain::~TFMain() = default;

// ---------------------------------------------------------------- ribbon

void TFMain::buildRibbon()
{
    using Cmd = kit::PageCommand;
    // The tabs are added in the order of the tab constants, because addGroup and setCurrentIndex
    // address tabs by position.
    kit::Ribbon* r = ribbon_;
    // a page command for the page of its tab
    auto bind = [this](QObject* control, int tab, kit::Command command) { commands_->bind(control, PageTarget{tab, command}); };
    commands_->bind(r->fileButton(), ShellCommand::OpenBackstage, false);
    r->addTab(QStringLiteral("Home"));
    r->addTab(QStringLiteral("Anagrafiche"));
    r->addTab(QStringLiteral("Contalibro"));
    r->addTab(QStringLiteral("Scadenzario"));
    r->addTab(QStringLiteral("Reportistica"));

    // Adds a named entry to a drop-down menu; a null icon name leaves the entry without an icon.
    auto menuAction = [](QMenu* m, const char* name, const QString& text, const char* ic = nullptr) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (ic)
            a->setIcon(icon(ic));
        return a;
    };

    // Home
    kit::RibbonGroup* g = r->addGroup(TabHome, QStringLiteral("Promemoria"));
    bind(g->addLarge(QStringLiteral("BPromNuovo"), QStringLiteral("Nuovo"), icon("promemoria_nuovo")), TabHome, Cmd::NewReminder);
    bind(g->addLarge(QStringLiteral("BPromModifica"), QStringLiteral("Modifica"), icon("promemoria_modifica")), TabHome, Cmd::EditReminder);
    bind(g->addLarge(QStringLiteral("BPromElimina"), QStringLiteral("Elimina"), icon("promemoria_elimina")), TabHome, Cmd::DeleteReminder);
    g = r->addGroup(TabHome, QStringLiteral("Vai a"));
    // These buttons only change the ribbon tab; onTabChanged then creates or refreshes the page.
    const struct { const char* name; const char* text; const char* ic; ShellCommand command; } links[] = {
        {"BVaiAnagrafiche", "Anagrafiche", "anagrafiche", ShellCommand::GoToAnagrafiche},
        {"BVaiMovimenti", "Movimenti", "movimenti", ShellCommand::GoToMovimenti},
        {"BVaiScadenzario", "Scadenzario", "scadenzario", ShellCommand::GoToScadenzario},
        {"BVaiReportistica", "Reportistica", "reportistica", ShellCommand::GoToReportistica},
    };
    for (const auto& l : links)
        commands_->bind(g->addLarge(QLatin1String(l.name), QString::fromUtf8(l.text), icon(l.ic)), l.command);
    g = r->addGroup(TabHome, QStringLiteral("Informazioni"));
    commands_->bind(g->addLarge(QStringLiteral("BSupporto"), QStringLiteral("Supporto e info"), icon("info")),
                    Dialog::About, false);

    // Anagrafiche
    g = r->addGroup(TabAnagrafiche, QStringLiteral("Azioni"));
    bind(g->addLarge(QStringLiteral("BAnagNuova"), QStringLiteral("Nuova"), icon("nuovo")), TabAnagrafiche, Cmd::New);
    bind(g->addLarge(QStringLiteral("BAnagModifica"), QStringLiteral("Modifica"), icon("modifica")), TabAnagrafiche, Cmd::Edit);
    bind(g->addLarge(QStringLiteral("BAnagElimina"), QStringLiteral("Elimina"), icon("elimina")), TabAnagrafiche, Cmd::Delete);
    g = r->addGroup(TabAnagrafiche, QStringLiteral("Stampa"));
    bind(g->addLarge(QStringLiteral("BAnagStampa"), QStringLiteral("Stampa"), icon("stampa")), TabAnagrafiche, Cmd::Print);
    g = r->addGroup(TabAnagrafiche, QStringLiteral("Altro"));
    bind(g->addLarge(QStringLiteral("BAnagEsporta"), QStringLiteral("Esporta"), icon("esporta")), TabAnagrafiche, Cmd::Export);
    g->setVisible(false);   // the contacts export stays off the ribbon

    // Contalibro
    g = r->addGroup(TabContalibro, QStringLiteral("Azioni"));
    auto* movMenu = new QMenu(this);
    movMenu->setObjectName(QStringLiteral("MNuovoMovimento"));
    bind(menuAction(movMenu, "AMovEntrata", QStringLiteral("Entrata"), "entrata"), TabContalibro, Cmd::NewReceipt);
    bind(menuAction(movMenu, "AMovUscita", QStringLiteral("Uscita"), "uscita"), TabContalibro, Cmd::NewPayment);
    bind(menuAction(movMenu, "AMovGiroConto", QStringLiteral("Giro conto"), "giroconto"), TabContalibro, Cmd::NewTransfer);
    // The drop-down button carries a MenuTarget, which execute ignores. The work is done by the
    // three menu actions bound just above.
    commands_->bind(g->addLargeMenu(QStringLiteral("BMovNuova"), QStringLiteral("Nuova"), icon("nuovo"), movMenu), MenuTarget{});
    bind(g->addLarge(QStringLiteral("BMovModifica"), QStringLiteral("Modifica"), icon("modifica")), TabContalibro, Cmd::Edit);
    bind(g->addLarge(QStringLiteral("BMovElimina"), QStringLiteral("Elimina"), icon("elimina")), TabContalibro, Cmd::Delete);
    g = r->addGroup(TabContalibro, QStringLiteral("Stampa"));
    bind(g->addLarge(QStringLiteral("BMovStampa"), QStringLiteral("Stampa"), icon("stampa")), TabContalibro, Cmd::Print);
    g = r->addGroup(TabContalibro, QStringLiteral("Altro"));
    // Kept so showEvent can hide it when the archive has no VAT management.
    vatRegister_ = g->addLarge(QStringLiteral("dxBarLargeButton21"), QStringLiteral("Registri Iva"), icon("registro_iva"));
    commands_->bind(vatRegister_, Dialog::RegistroIva);
    bind(g->addLarge(QStringLiteral("BMovEsporta"), QStringLiteral("Esporta"), icon("esporta")), TabContalibro, Cmd::Export);

    // Scadenzario
    g = r->addGroup(TabScadenzario, QStringLiteral("Azioni"));
    auto* scadMenu = new QMenu(this);
    scadMenu->setObjectName(QStringLiteral("MNuovaScadenza"));
    bind(menuAction(scadMenu, "AScadEntrata", QStringLiteral("Entrata"), "entrata"), TabScadenzario, Cmd::NewReceipt);
    bind(menuAction(scadMenu, "AScadUscita", QStringLiteral("Uscita"), "uscita"), TabScadenzario, Cmd::NewPayment);
    commands_->bind(g->addLargeMenu(QStringLiteral("BScadNuova"), QStringLiteral("Nuova"), icon("nuovo"), scadMenu), MenuTarget{});
    bind(g->addLarge(QStringLiteral("BScadModifica"), QStringLiteral("Modifica"), icon("modifica")), TabScadenzario, Cmd::Edit);
    bind(g->addLarge(QStringLiteral("BScadElimina"), QStringLiteral("Elimina"), icon("elimina")), TabScadenzario, Cmd::Delete);
    g = r->addGroup(TabScadenzario, QStringLiteral("Stampa"));
    bind(g->addLarge(QStringLiteral("BScadStampa"), QStringLiteral("Stampa"), icon("stampa")), TabScadenzario, Cmd::Print);
    g = r->addGroup(TabScadenzario, QStringLiteral("Altro"));
    bind(g->addLarge(QStringLiteral("BScadEsporta"), QStringLiteral("Esporta"), icon("esporta")), TabScadenzario, Cmd::Export);

    // Reportistica: the two menus in their order on screen
    g = r->addGroup(TabReportistica, QStringLiteral("Stampa"));
    auto* printMenu = new QMenu(this);
    printMenu->setObjectName(QStringLiteral("MStampaRiepilogo"));
    using Rep = clb::analysis::StampaKind;
    // All six entries run the same PrintSummary command on the Reportistica page, and each passes
    // its own report kind inside the command.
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
    commands_->bind(g->addLargeMenu(QStringLiteral("BRiepStampa"), QStringLiteral("Stampa"), icon("stampa"), printMenu), MenuTarget{});
    g = r->addGroup(TabReportistica, QStringLiteral("Esporta"));
    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("MEsportaRiepilogo"));
    const struct { const char* name; const char* text; Rep report; } exports[] = {
        {"AEsportaCompleto", "Riepilogo completo (.xls)", Rep::Completo},
        {"AEsportaConti", "Conti (.xls)", Rep::Conti},
        {"AEsportaCatSintetica", "Categorie analisi sintetica (.xls)", Rep::CategorieSintetica},
        {"AEsportaCatDettagliata", "Categorie analisi dettagliata (.xls)", Rep::CategorieDettagliata},
        {"AEsportaAnagrafiche", "Anagrafiche (.xls)", Rep::Anagrafiche},
        {"AEsportaGiornaliero", "Saldo giornaliero (.xls)", Rep::SaldoGiornaliero},
    };
    for (const auto& e : exports)
        bind(menuAction(exportMenu, e.name, QString::fromUtf8(e.text), "excel"), TabReportistica, {Cmd::ExportSummary, e.report});
    // Kept so afterArchiveChosen can rename the entry when ctx_.dm.ExportPer is 1.
    textExport_ = menuAction(exportMenu, "dxBarButton33", QStringLiteral("Conti (.txt)"), "testo");
    bind(textExport_, TabReportistica, Cmd::ExportSummaryText);
    commands_->bind(g->addLargeMenu(QStringLiteral("BRiepEsporta"), QStringLiteral("Esporta"), icon("esporta"), exportMenu), MenuTarget{});
}

// ---------------------------------------------------------------- backstage

void TFMain::buildBackstage(QWidget* host)
{
    auto* h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    auto* side = new QWidget(host);
    side->setObjectName(QStringLiteral("BackstageMenu"));
    side->setAttribute(Qt::WA_StyledBackground, true);
    side->setFixedWidth(210);
    auto* sv = new QVBoxLayout(side);
    sv->setContentsMargins(0, 8, 0, 8);
    sv->setSpacing(2);
    auto sideButton = [side, sv](const char* name, const QString& text, const char* ic) {
        auto* b = new QToolButton(side);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        if (ic)
            b->setIcon(icon(ic));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(40);
        b->setCursor(Qt::PointingHandCursor);
        sv->addWidget(b);
        return b;
    };
    commands_->bind(sideButton("BIndietro", QStringLiteral("Indietro"), "indietro"), ShellCommand::CloseBackstage, false);
    sv->addSpacing(10);
    commands_->bind(sideButton("BGestioneArchivi", QStringLiteral("Gestione Archivi"), "archivi"),
                    ShellCommand::ManageArchives, false);
    commands_->bind(sideButton("BPassword", QStringLiteral("Password"), "password"), Dialog::SetPassword);
    QToolButton* settings = sideButton("BImpostazioni", QStringLiteral("Impostazioni"), "impostazioni");
    // Always checked. ShowSettings re-checks it on every click, so clicking it can never clear it.
    settings->setCheckable(true);
    settings->setChecked(true);
    commands_->bind(settings, ShellCommand::ShowSettings, false);
    commands_->bind(sideButton("BChiudi", QStringLiteral("Chiudi"), "chiudi"), ShellCommand::Close, false);
    sv->addStretch(1);
    h->addWidget(side);

    auto* pageArea = new QWidget(host);
    pageArea->setObjectName(QStringLiteral("BackstagePage"));
    pageArea->setAttribute(Qt::WA_StyledBackground, true);
    auto* pv = new QVBoxLayout(pageArea);
    pv->setContentsMargins(36, 24, 36, 24);
    pv->setSpacing(14);
    auto* heading = new QLabel(QStringLiteral("Impostazioni"), pageArea);
    heading->setObjectName(QStringLiteral("BackstageHeading"));
    pv->addWidget(heading);
    auto* sub = new QLabel(QStringLiteral("Dati dell'archivio aperto e tabelle di base"), pageArea);
    sub->setObjectName(QStringLiteral("BackstageSubheading"));
    pv->addWidget(sub);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    const struct { const char* name; const char* text; const char* ic; Dialog dialog; } buttons[] = {
        {"cxButton3", "Dati Aziendali", "azienda", Dialog::DatiAzienda},
        {"cxButton4", "Conti", "conti", Dialog::GestioneConti},
        {"cxButton5", "Categorie Movimenti", "categorie", Dialog::GestioneCategorie},
        {"cxButton6", "Categorie Anagrafiche", "categorie_anagrafiche", Dialog::CategorieAnagrafiche},
        {"cxButton7", "Nazioni", "nazioni", Dialog::GestioneNazioni},
    };
    // The tiles fill a three-column grid at (i / 3, i % 3): the five tiles take row 0 fully, then
    // (1,0) and (1,1). The stretch on column 3 keeps them packed to the left.
    int i = 0;
    for (const auto& b : buttons) {
        auto* btn = new QToolButton(pageArea);
        btn->setObjectName(QLatin1String(b.name));
        btn->setProperty("backstageTile", true);
        btn->setText(QString::fromUtf8(b.text));
        btn->setIcon(icon(b.ic));
        btn->setIconSize(QSize(32, 32));
        btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        btn->setFixedSize(150, 86);
        btn->setCursor(Qt::PointingHandCursor);
        commands_->bind(btn, b.dialog);
        grid->addWidget(btn, i / 3, i % 3);
        ++i;
    }
    grid->setColumnStretch(3, 1);
    pv->addLayout(grid);

    auto* analisiRow = new QHBoxLayout;
    analisi_ = new QCheckBox(QStringLiteral("Analisi per periodo di competenza"), pageArea);
    analisi_->setObjectName(QStringLiteral("cxDBCheckBox1"));
    analisiRow->addWidget(analisi_);
    auto* hint = new QLabel(pageArea);
    hint->setObjectName(QStringLiteral("ImageHint"));
    hint->setPixmap(icon("suggerimento").pixmap(20, 20));
    hint->setToolTip(QStringLiteral("La funzione consente di inserire il periodo di competenza del movimento e di effettuare le relative analisi."));
    hint->setCursor(Qt::WhatsThisCursor);
    analisiRow->addWidget(hint);
    analisiRow->addStretch(1);
    pv->addSpacing(6);
    pv->addLayout(analisiRow);
    pv->addStretch(1);
    // The value is written to the archive as soon as the box changes (see CompetenceAnalysis).
    commands_->bind(analisi_, ShellCommand::CompetenceAnalysis);
    h->addWidget(pageArea, 1);

    // Parented to the backstage, so Esc returns to the ribbon only while the backstage is shown.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), host);
    connect(esc, &QShortcut::activated, this, &TFMain::hideBackstage);
}

void TFMain::showBackstage()
{
    // The check box is reloaded from the archive each time the backstage opens. If the read fails,
    // the box shows unchecked; with no archive open, it keeps its last state.
    if (ctx_.dm.isOpen()) {
        // Loading the stored value must not emit the box's signals, or the value would be written
        // straight back.
        const QSignalBlocker block(analisi_);
        bool on = false;
        kit::guarded(ctx_.prompt, this, [&] { on = clb::store::Impostazioni(ctx_.dm.ConnessioneDB()).analisiPeriodo(); });
        analisi_->setChecked(on);
    }
    updateCommands();
    central_->setCurrentWidget(backstage_);
}

void TFMain::hideBackstage() { central_->setCurrentWidget(mainView_); }

// ---------------------------------------------------------------- status bar

void TFMain::buildStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("dxRibbonStatusBar1"));
    auto linkButton = [sb](const char* name, const QString& text, const QString& url) {
        auto* b = new QToolButton(sb);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("link", true);
        b->setToolTip(url);
        QObject::connect(b, &QToolButton::clicked, b, [url] { QDesktopServices::openUrl(QUrl(url)); });
        return b;
    };
    // A link only to an address settings.ini gives: no dead links.
    const store::AppSettings& settings = ctx_.dm.settings();
    if (!settings.webUrl.isEmpty())
        sb->addWidget(linkButton("BSitoWeb", settings.webCaption(), settings.webUrl));
    auto* second = new QWidget(sb);
    auto* h = new QHBoxLayout(second);
    h->setContentsMargins(0, 0, 6, 0);
    h->setSpacing(6);
    version_ = new QLabel(second);
    version_->setObjectName(QStringLiteral("LVersioneStato"));
    h->addWidget(version_);
    sb->addPermanentWidget(second);
}

// ---------------------------------------------------------------- pages

PageFactory TFMain::factoryFor(int tab) const
{
    // An override wins even when it holds an empty factory. That disables the tab's page: ShowOnce
    // then shows emptyPage_.
    const auto it = pageOverride_.find(tab);
    return it != pageOverride_.end() ? it->second : pageFactory(tab);
}

void TFMain::setDialogRunner(Dialog d, DialogRunner r)
{
    // Commands are recomputed because allowed disables a dialog button whose runner is empty.
    dialogOverride_[d] = std::move(r);
    updateCommands();
}

DialogRunner TFMain::runnerFor(Dialog d) const
{
    const auto it = dialogOverride_.find(d);
    return it != dialogOverride_.end() ? it->second : dialogRunner(d);
}

kit::Page* TFMain::page(int tab) const
{
    const auto it = pages_.find(tab);
    return it == pages_.end() ? nullptr : it->second.data();
}

// Linear search by objectName over the created pages; storeLayouts uses it with the names in
// kStoreOrder.
kit::Page* TFMain::pageByName(const QString& name) const
{
    for (const auto& [tab, p] : pages_) {
        if (p && p->objectName() == name)
            return p.data();
    }
    return nullptr;
}

// Creates each tab's page at most once and caches it. If the factory throws or returns null,
// nothing is cached, emptyPage_ is shown, and the next visit tries again. wireLists runs once,
// right after the page is added. Commands are then recomputed, because page commands are enabled
// only when their page exists.
kit::Page* TFMain::ShowOnce(int tab)
{
    kit::Page* p = page(tab);
    if (!p) {
        const PageFactory make = factoryFor(tab);
        if (make) {
            kit::guarded(ctx_.prompt, this, [&] { p = make(ctx_, pmain_); });
            if (p) {
                pages_[tab] = p;
                pmain_->addWidget(p);
                wireLists(tab, p);
            }
        }
    }
    pmain_->setCurrentWidget(p ? static_cast<QWidget*>(p) : emptyPage_);
    updateCommands();
    return p;
}

void TFMain::CloseAllForm()
{
    // The stack is switched to the empty page before the pages are deleted, so it never shows a
    // widget being destroyed.
    pmain_->setCurrentWidget(emptyPage_);
    for (auto& [tab, p] : pages_) {
        if (p) {
            pmain_->removeWidget(p);
            delete p.data();
        }
    }
    pages_.clear();
    // any other window the pages left behind (a dialog is never open here: they are modal)
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only the main window, the archive manager, menus, tooltips and popups survive. Every
        // other visible top-level window is deleted.
        if (w != this && w->isVisible() && !w->inherits("TFGestioneArchivi") && !qobject_cast<QMenu*>(w)
            && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            w->deleteLater();
    }
    // With pages_ empty, every page command is now disabled.
    updateCommands();
}

// Pages are stored in kStoreOrder; names with no created page are skipped.
void TFMain::storeLayouts()
{
    try {
        for (const char* name : kStoreOrder) {
            if (kit::Page* p = pageByName(QLatin1String(name)))
                p->storeLayout();
        }
    } catch (...) {
        // a layout that cannot be stored is not worth bothering the user: the rest are skipped
    }
}

// Home is refreshed through pageShown on every visit, not only when it is first created.
void TFMain::showHome()
{
    kit::Page* home = ShowOnce(TabHome);
    if (!home)
        return;
    kit::guarded(ctx_.prompt, this, [&] { home->pageShown(); });
}

void TFMain::onTabChanged(int tab)
{
    // switching_ is set by GestioneArchivi while it resets the tab, so the closing archive's Home
    // page is not loaded again.
    if (!starApp_ || switching_)
        return;
    if (!ctx_.dm.isOpen()) {
        pmain_->setCurrentWidget(emptyPage_);
        updateCommands();
        return;
    }
    if (tab == TabHome) {
        showHome();
        return;
    }
    kit::Page* p = ShowOnce(tab);
    if (p)
        kit::guarded(ctx_.prompt, this, [&] { p->pageShown(); });
}

// ---------------------------------------------------------------- commands

void TFMain::execute(const CommandBinding& b)
{
    // Only three target kinds do anything here; a MenuTarget falls through every branch.
    if (const auto* page = std::get_if<PageTarget>(&b.target))
        runPageCommand(*page);
    else if (const auto* dialog = std::get_if<Dialog>(&b.target))
        runDialog(*dialog);
    else if (const auto* shell = std::get_if<ShellCommand>(&b.target))
        runShellCommand(*shell, b.control);
}

void TFMain::runShellCommand(ShellCommand c, QObject* control)
{
    switch (c) {
    case ShellCommand::OpenBackstage: showBackstage(); break;
    case ShellCommand::CloseBackstage: hideBackstage(); break;
    case ShellCommand::ManageArchives:
        hideBackstage();
        GestioneArchivi();
        break;
    // ShowSettings is bound only to the checkable settings button, so control is that button.
    case ShellCommand::ShowSettings: static_cast<QToolButton*>(control)->setChecked(true); break;
    case ShellCommand::Close:
        hideBackstage();
        close();
        break;
    case ShellCommand::CompetenceAnalysis: {
        // written to the archive at once
        const bool on = static_cast<QCheckBox*>(control)->isChecked();
        kit::guarded(ctx_.prompt, this, [&] { clb::store::Impostazioni(ctx_.dm.ConnessioneDB()).setAnalisiPeriodo(on); });
        break;
    }
    // setCurrentIndex emits currentChanged, and onTabChanged then loads the page.
    case ShellCommand::GoToAnagrafiche: ribbon_->setCurrentIndex(TabAnagrafiche); break;
    case ShellCommand::GoToMovimenti: ribbon_->setCurrentIndex(TabContalibro); break;
    case ShellCommand::GoToScadenzario: ribbon_->setCurrentIndex(TabScadenzario); break;
    case ShellCommand::GoToReportistica: ribbon_->setCurrentIndex(TabReportistica); break;
    }
}

// Does nothing when the tab's page was never created or does not handle the command.
void TFMain::runPageCommand(const PageTarget& c)
{
    kit::Page* p = page(c.tab);
    if (!p || !p->handles(c.command.id))
        return;
    kit::guarded(ctx_.prompt, this, [&] { p->run(c.command); });
}

namespace {

// The keys of the page commands; a key serves the first command of its row
// that the current page handles.
struct CommandKey {
    QKeySequence key;
    std::vector<kit::PageCommand> commands;
};
using PC = kit::PageCommand;
// One key can serve several pages. Ctrl+N runs NewReceipt on Contalibro and Scadenzario, New on
// Anagrafiche and NewReminder on Home.
const CommandKey kCommandKeys[] = {
    {QKeySequence(Qt::CTRL | Qt::Key_N), {PC::NewReceipt, PC::New, PC::NewReminder}},
    {QKeySequence(Qt::CTRL | Qt::Key_U), {PC::NewPayment}},
    {QKeySequence(Qt::CTRL | Qt::Key_G), {PC::NewTransfer}},
    {QKeySequence(Qt::CTRL | Qt::Key_P), {PC::Print}},
    {QKeySequence(Qt::CTRL | Qt::Key_E), {PC::Export}},
};
// Not in kCommandKeys: Delete is bound per list in wireLists, so it does not act while a filter
// field has focus.
const QKeySequence kDeleteKey(Qt::Key_Delete);

// Reverse lookup used to show keys. keyOf(PC::New) gives Ctrl+N, and keyOf(PC::Edit) gives an
// empty sequence because Edit has no key. The first row that lists a command wins.
QKeySequence keyOf(PC c)
{
    if (c == PC::Delete || c == PC::DeleteReminder)
        return kDeleteKey;
    for (const CommandKey& k : kCommandKeys)
        for (PC x : k.commands)
            if (x == c)
                return k.key;
    return {};
}

} // namespace

void TFMain::buildKeys()
{
    for (const CommandKey& k : kCommandKeys) {
        // on the ribbon's view, so the backstage and the dialogs leave them alone
        auto* sc = new QShortcut(k.key, mainView_);
        // The command list is copied into the lambda, so the shortcut does not refer back to the
        // table.
        const auto commands = k.commands;
        connect(sc, &QShortcut::activated, this, [this, commands] { runKey(commands); });
    }
    auto* recompute = new QShortcut(QKeySequence(Qt::Key_F5), mainView_);
    // F5 refreshes the visible page. The empty page is not a kit::Page, so nothing happens there.
    connect(recompute, &QShortcut::activated, this, [this] {
        if (auto* p = qobject_cast<kit::Page*>(pmain_->currentWidget()))
            kit::guarded(ctx_.prompt, this, [&] { p->pageShown(); });
    });
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), mainView_);
    connect(find, &QShortcut::activated, this, [this] {
        // Ctrl+F reaches only pages that have a field named cxOperazione.
        if (auto* text = pmain_->currentWidget()->findChild<QLineEdit*>(QStringLiteral("cxOperazione"))) {
            text->setFocus(Qt::ShortcutFocusReason);
            text->selectAll();
        }
    });
    // Parented to the window itself, not to mainView_, so Alt+F also works while the backstage is
    // shown.
    auto* file = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F), this);
    connect(file, &QShortcut::activated, this, &TFMain::showBackstage);
    ribbon_->fileButton()->setToolTip(QStringLiteral("File (%1)").arg(file->key().toString(QKeySequence::NativeText)));

    // the keys shown where the commands are
    for (const CommandBinding& c : commands_->rows()) {
        const auto* target = std::get_if<PageTarget>(&c.target);
        const QKeySequence key = target ? keyOf(target->command.id) : QKeySequence();
        if (key.isEmpty())
            continue;
        // E.g. a button with text "Stampa" bound to Print gets the tooltip "Stampa (Ctrl+P)" in
        // the platform's key notation.
        const QString hint = QStringLiteral("%1 (%2)").arg(controlText(c.control), key.toString(QKeySequence::NativeText));
        if (auto* b = qobject_cast<QToolButton*>(c.control))
            b->setToolTip(hint);
        if (auto* a = qobject_cast<QAction*>(c.control)) {
            // shown beside the entry; only live while its menu is open
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetShortcut);
        }
    }
}

// Commands are tried in row order. For each one, the first binding on the current tab with that id
// ends the search, whether or not the page can run it. Ctrl+N on Anagrafiche skips NewReceipt (not
// bound there) and runs New. The page must also be the visible widget in pmain_, so nothing runs
// while the empty page is shown.
void TFMain::runKey(const std::vector<kit::PageCommand>& commands)
{
    const int tab = ribbon_->currentIndex();
    for (kit::PageCommand id : commands)
        for (const CommandBinding& row : commands_->rows()) {
            const auto* c = std::get_if<PageTarget>(&row.target);
            if (c && c->tab == tab && c->command.id == id) {
                kit::Page* p = page(tab);
                if (p && pmain_->currentWidget() == p && p->handles(id))
                    runPageCommand(*c);
                return;
            }
        }
}

// Builds the right-click menu of a list from the tab's bindings, in binding order. For Contalibro
// this gives Nuova entrata, Nuova uscita, Nuovo giro conto, Modifica, Elimina, Stampa, Esporta.
// Each entry is enabled only while an archive is open and the page handles it. A tab with no
// matching bindings gets no menu: the empty menu is deleted and null is returned.
QMenu* TFMain::listMenu(int tab, QWidget* parent)
{
    static const PC rowCommands[] = {PC::NewReceipt, PC::NewPayment, PC::NewTransfer, PC::New, PC::NewReminder,
                                     PC::Edit, PC::EditReminder, PC::Delete, PC::DeleteReminder, PC::Print, PC::Export};
    kit::Page* p = page(tab);
    if (!p)
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("MRiga"));
    for (const CommandBinding& row : commands_->rows()) {
        const auto* target = std::get_if<PageTarget>(&row.target);
        if (!target || target->tab != tab
            || std::find(std::begin(rowCommands), std::end(rowCommands), target->command.id) == std::end(rowCommands))
            continue;
        const PageTarget c = *target;
        // the entries of the "Nuova" drop-down say what they make
        QString text = controlText(row.control);
        if (c.command.id == PC::NewReceipt)
            text = QStringLiteral("Nuova entrata");
        else if (c.command.id == PC::NewPayment)
            text = QStringLiteral("Nuova uscita");
        else if (c.command.id == PC::NewTransfer)
            text = QStringLiteral("Nuovo giro conto");
        QAction* a = menu->addAction(text);
        if (auto* ic = qobject_cast<QAction*>(row.control))
            a->setIcon(ic->icon());
        else if (auto* b = qobject_cast<QToolButton*>(row.control))
            a->setIcon(b->icon());
        a->setShortcut(keyOf(c.command.id));
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setEnabled(ctx_.dm.isOpen() && p->handles(c.command.id));
        connect(a, &QAction::triggered, this, [this, c] { runPageCommand(c); });
    }
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void TFMain::wireLists(int tab, kit::Page* p)
{
    // On Home, only the reminders list is kept; every other grid is dropped before wiring.
    QList<kit::GridView*> grids = p->findChildren<kit::GridView*>();
    if (tab == TabHome)   // the balances beside the reminders are figures, not rows to act on
        grids.removeIf([](kit::GridView* g) { return g->objectName() != QStringLiteral("DBGPromemoria"); });
    for (kit::GridView* g : grids) {
        QTableView* table = g->tableView();
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this, [this, tab, table](const QPoint& pos) {
            const QModelIndex at = table->indexAt(pos);
            // A right-click on a row makes that row current first, so Modifica and Elimina act on
            // it. A click below the rows leaves the current row alone.
            if (at.isValid())
                table->setCurrentIndex(at);
            if (QMenu* m = listMenu(tab, table)) {
                // A fresh menu is built on every right-click and deleted on close, so its enabled
                // states are never stale.
                m->setAttribute(Qt::WA_DeleteOnClose);
                m->popup(table->viewport()->mapToGlobal(pos));
            }
        });
        // Delete acts on the list only: in the filters it empties a field
        auto* del = new QShortcut(kDeleteKey, table, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        // The same lookup as a key press: Delete on the lists, DeleteReminder on Home's reminders.
        connect(del, &QShortcut::activated, this, [this] { runKey({PC::Delete, PC::DeleteReminder}); });
    }
}

void TFMain::runDialog(Dialog dialog)
{
    const DialogRunner run = runnerFor(dialog);
    if (!run)
        return;
    kit::guarded(ctx_.prompt, this, [&] { run(ctx_, this); });
}

// Page commands need an open archive, a created page and a page that handles the id. Every other
// binding is first gated by needsArchive. Dialogs then need a non-empty runner, and shell and menu
// targets are always allowed.
bool TFMain::allowed(const CommandBinding& b) const
{
    const bool open = ctx_.dm.isOpen();
    if (const auto* c = std::get_if<PageTarget>(&b.target)) {
        kit::Page* p = page(c->tab);
        return open && p && p->handles(c->command.id);
    }
    if (b.needsArchive && !open)
        return false;
    if (const auto* d = std::get_if<Dialog>(&b.target))
        return bool(runnerFor(*d));
    return true;
}

void TFMain::updateCommands()
{
    commands_->updateEnabled([this](const CommandBinding& b) { return allowed(b); });
}

void TFMain::updateTitle()
{
    setWindowTitle(titleText());
}

// E.g. "Contalibro - Vers. [<version>] <<archive file>>"; the file part is left out while no
// archive name is set.
QString TFMain::titleText() const
{
    QString t = QStringLiteral("Contalibro - Vers. [%1]").arg(store::TDM::GetVersion());
    if (!ctx_.dm.DbFileName.isEmpty())
        t += QStringLiteral(" <%1>").arg(ctx_.dm.DbFileName);
    return t;
}

// ---------------------------------------------------------------- life cycle

void TFMain::showEvent(QShowEvent* e)
{
    // The base handler runs on every show, but the rest runs only on the first one.
    QMainWindow::showEvent(e);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // FormShow
    updateTitle();
    version_->setText(QStringLiteral("Versione %1").arg(store::TDM::GetVersion()));
    // The VAT register button is hidden when ctx_.dm.GestioneIva is false.
    vatRegister_->setVisible(ctx_.dm.GestioneIva);
    // the first activation runs once the window is on screen
    QTimer::singleShot(0, this, &TFMain::FormActivate);
}

void TFMain::runManager()
{
    // Modal. The archive manager may open an archive in ctx_.dm and writes its outcome into
    // state_.
    TFGestioneArchivi manager(ctx_, state_, this);
    manager.exec();
}

void TFMain::FormActivate()
{
    if (starApp_)
        return;
    // Set before the manager runs, so a second activation cannot start it again, and tab changes
    // are handled from here on.
    starApp_ = true;
    runManager();
    // The program ends unless the manager asked to start with an archive, it was not a first
    // opening, and an archive is actually open.
    if (!state_.StartDb || state_.firstOpening || !ctx_.dm.isOpen()) {
        // closed without an archive: the program ends
        state_.StartDb = false;
        if (endApplication)
            endApplication();
        return;
    }
    afterArchiveChosen();
    startUpdateCheck();
}

// Shared by start-up and archive switching. With an archive open, Home is shown and refreshed;
// without one, the empty page is shown.
void TFMain::afterArchiveChosen()
{
    if (ctx_.dm.ExportPer == 1)
        textExport_->setText(QStringLiteral("Dati Bilancio.txt"));
    if (ctx_.dm.isOpen())
        showHome();
    else
        pmain_->setCurrentWidget(emptyPage_);
    updateTitle();
    updateCommands();
}

// Unlike FormActivate, closing the manager without an archive does not end the program: the window
// stays on the empty page with page commands disabled.
void TFMain::GestioneArchivi()
{
    switching_ = true;
    ribbon_->setCurrentIndex(TabHome);
    switching_ = false;
    // layouts changed in this session are kept, then every page goes
    storeLayouts();
    CloseAllForm();
    ctx_.dm.closeArchive();
    updateTitle();
    updateCommands();
    runManager();
    afterArchiveChosen();
}

void TFMain::startUpdateCheck()
{
    const QString base = ctx_.dm.settings().updateUrl.trimmed();
    // An empty update address in the settings means no check is made.
    if (base.isEmpty())
        return;
    update_ = new UpdateChecker(this);
    connect(update_, &UpdateChecker::newVersionAvailable, this, [this](const QString& url) {
        // The dialog runs modally on the stack and shares the window's endApplication, so
        // "Aggiorna adesso" quits the program.
        TFUpdate dlg(url, this);
        dlg.endApplication = endApplication;
        dlg.exec();
    });
    update_->start(base, store::TDM::GetVersion());
}

void TFMain::closeEvent(QCloseEvent* e)
{
    // Layouts are stored before the base handler runs. The program is ended only when the close is
    // accepted.
    storeLayouts();
    QMainWindow::closeEvent(e);
    if (e->isAccepted() && endApplication)
        endApplication();
}

} // namespace clb::ui::shell
