/*
 * Main window: a stacked central widget switches between the ribbon view (ribbon over the PageHost
 * with its pages) and the backstage. Every ribbon control, backstage entry and key binding reaches
 * execute through the CommandTable, which dispatches by target kind to a page command, a dialog or
 * a shell command, while allowed decides each binding's enabled state from whether an archive is
 * open or read-only and whether the page handles it. Pages are always shown through showPage,
 * which stamps them with changeMark so refreshIfChanged reloads a page only when rows or settings
 * changed. Start-up waits for the first show: FormActivate opens an archive, then
 * afterArchiveChosen shows home and starts the opening-check polling and the backup timer;
 * starApp_ and switching_ hold back tab handling until then.
 */
#include "ui/shell/TFMain.h"
#include "core/store/AutoBackup.h"
#include "core/store/ArchiveSettings.h"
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
#include <utility>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/GridView.h"
#include "ui/kit/Page.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/Ribbon.h"
#include "ui/shell/Backstage.h"
#include "ui/shell/SettingsPage.h"
#include "ui/shell/CommandKeys.h"
#include "ui/shell/MainRibbon.h"
#include "ui/shell/PageHost.h"
#include "ui/shell/TFGestioneArchivi.h"
#include "ui/shell/TFHome.h"
#include "ui/analysis/TFRiepilogo.h"
#include "ui/journal/TFElencoContalibro.h"
#include "ui/shell/TFUpdate.h"
#include "core/store/TDM.h"

namespace clb::ui::shell {

using PC = kit::PageCommand;

TFMain::TFMain(kit::AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Contalibro"));
    setWindowIcon(shellIcon("contalibro"));
    // Hides at once and quits on the next event-loop turn, after the current handler has returned.
    endApplication = [this] {
        hide();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };

    // The table calls execute for every binding that is triggered, whatever control it belongs to.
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
    pmain_ = new PageHost(ctx_, mainView_);
    // Each page, when created, gets its row context menus and its links to the journal.
    connect(pmain_, &PageHost::pageCreated, this, &TFMain::wireLists);
    connect(pmain_, &PageHost::pageCreated, this, &TFMain::wireAccountLinks);
    v->addWidget(pmain_, 1);
    central_->addWidget(mainView_);

    backstage_ = new Backstage(*commands_, central_);
    connect(backstage_, &Backstage::closeRequested, this, &TFMain::hideBackstage);
    // The backstage's competence-analysis check box; showBackstage loads it from the archive.
    analisi_ = backstage_->competence();
    settingsPage_ = new SettingsPage(ctx_);
    backstage_->addSettingsPage(settingsPage_);
    connect(settingsPage_, &SettingsPage::settingsSaved, this, &TFMain::applySettings);
    central_->addWidget(backstage_);
    central_->setCurrentWidget(mainView_);

    const MainRibbonControls made = buildMainRibbon(*ribbon_, *commands_, this);
    vatRegister_ = made.vatRegister;
    textExport_ = made.textExport;
    // The original caption is kept so applySettings can put it back when the export mode is not 1.
    textExportCaption_ = textExport_->text();
    buildKeys();
    buildStatusBar();
    connect(ribbon_, &kit::Ribbon::currentChanged, this, &TFMain::onTabChanged);
    updateCommands();
}

TFMain::~TFMain() = default;

// ---------------------------------------------------------------- backstage

void TFMain::showBackstage()
{
    // Loaded from the archive only when one is open; the blocker keeps setChecked from firing
    // CompetenceAnalysis and writing the value straight back.
    if (ctx_.dm.isOpen()) {
        const QSignalBlocker block(analisi_);
        bool on = false;
        kit::guarded(ctx_.prompt, this, [&] { on = ctx_.dm.Impostazioni().analisiPeriodo(); });
        analisi_->setChecked(on);
    }
    // The settings page rereads its values on every opening, so it never shows values from a
    // previous showing.
    settingsPage_->reload();
    updateCommands();
    central_->setCurrentWidget(backstage_);
}

void TFMain::applySettings()
{
    vatRegister_->setVisible(ctx_.dm.GestioneIva());
    textExport_->setText(ctx_.dm.ExportPer() == 1 ? QStringLiteral("Dati Bilancio.txt") : textExportCaption_);
    updateCommands();
}

void TFMain::hideBackstage()
{
    // Only leaving a backstage that was really showing triggers the refresh; commands from the
    // ribbon view call this too.
    const bool wasShown = central_->currentWidget() != mainView_;
    central_->setCurrentWidget(mainView_);
    // the backstage's windows write master data, settings, passwords
    if (wasShown)
        refreshIfChanged();
}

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
    const store::ProgramSettings& settings = ctx_.dm.settings();
    if (!settings.webUrl.isEmpty())
        sb->addWidget(linkButton("BSitoWeb", settings.webCaption(), settings.webUrl));
    readOnly_ = new QLabel(sb);
    readOnly_->setObjectName(QStringLiteral("LSolaLettura"));
    readOnly_->setStyleSheet(QStringLiteral("color: #9c2b00; font-weight: bold; padding: 0 8px;"));
    // Hidden until updateTitle finds the archive open read-only.
    readOnly_->setVisible(false);
    sb->addWidget(readOnly_);
    auto* second = new QWidget(sb);
    auto* h = new QHBoxLayout(second);
    h->setContentsMargins(0, 0, 6, 0);
    h->setSpacing(6);
    version_ = new QLabel(second);
    version_->setObjectName(QStringLiteral("LVersioneStato"));
    h->addWidget(version_);
    // Permanent widgets sit on the right and are not covered by status messages.
    sb->addPermanentWidget(second);
}

// ---------------------------------------------------------------- pages

void TFMain::setDialogRunner(Dialog d, DialogRunner r)
{
    // The override replaces dialogRunner(d) for that dialog; commands are updated because allowed
    // depends on whether a runner exists.
    dialogOverride_[d] = std::move(r);
    updateCommands();
}

DialogRunner TFMain::runnerFor(Dialog d) const
{
    const auto it = dialogOverride_.find(d);
    return it != dialogOverride_.end() ? it->second : dialogRunner(d);
}

kit::Page* TFMain::ShowOnce(int tab)
{
    // Command states are refreshed since allowed asks the page whether it handles each command.
    kit::Page* p = pmain_->showOnce(tab);
    updateCommands();
    return p;
}

void TFMain::CloseAllForm()
{
    pmain_->closeAll();
    // any other window the pages left behind (a dialog is never open here: they are modal)
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Keeps the window itself, the archive manager, menus, tooltips and popups; other visible
        // top-level windows are deleted on the next event-loop turn.
        if (w != this && w->isVisible() && !w->inherits("TFGestioneArchivi") && !qobject_cast<QMenu*>(w)
            && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            w->deleteLater();
    }
    updateCommands();
}

void TFMain::showHome()
{
    // A null page means the host has none for this tab, and nothing is shown.
    kit::Page* home = ShowOnce(TabHome);
    if (!home)
        return;
    showPage(home, [home] { home->pageShown(); });
}

QString TFMain::changeMark() const
{
    if (!ctx_.dm.isOpen())
        return {};
    // the rows the connection has written, and the settings pages show
    const store::ProgramSettings& s = ctx_.dm.settings();
    // Example: 123 rows written, VAT on, attachments off, export mode 1, currency "EUR" gives
    // "123/101/EUR"; a change in any part gives a different string.
    return QString::number(store::AutoBackup::changesOf(ctx_.dm.ConnessioneDB())) + QLatin1Char('/')
           + QString::number(int(s.gestIva)) + QString::number(int(s.gestAllegati)) + QString::number(s.exportPers)
           + QLatin1Char('/') + s.currencyString;
}

void TFMain::showPage(kit::Page* p, const std::function<void()>& show)
{
    kit::guarded(ctx_.prompt, this, show);
    // marked after: what the page itself wrote while showing is seen by it
    p->setProperty("changeMark", changeMark());
}

void TFMain::refreshIfChanged()
{
    // Only after start-up, with an archive open and the ribbon view showing; otherwise the page is
    // refreshed when shown next.
    if (!starApp_ || !ctx_.dm.isOpen() || central_->currentWidget() != mainView_)
        return;
    auto* p = qobject_cast<kit::Page*>(pmain_->currentWidget());
    // Same mark as when last shown: nothing changed, so the page is left as it is.
    if (!p || p->property("changeMark").toString() == changeMark())
        return;
    showPage(p, [p] { p->pageShown(); });
}

void TFMain::onTabChanged(int tab)
{
    // A filter asked for is for this showing only.
    const std::optional<clb::journal::JournalFilter> request = std::exchange(journalRequest_, std::nullopt);
    // The request is cleared even on this early return, so it cannot reach a later showing.
    if (!starApp_ || switching_)
        return;
    if (!ctx_.dm.isOpen()) {
        pmain_->showEmpty();
        updateCommands();
        return;
    }
    if (tab == TabHome) {
        showHome();
        return;
    }
    kit::Page* p = ShowOnce(tab);
    if (!p)
        return;
    // Only the journal tab takes a filter; any other page just reloads.
    auto* journalPage = tab == TabContalibro ? qobject_cast<journal::TFElencoContalibro*>(p) : nullptr;
    showPage(p, [&] {
        if (journalPage && request)
            journalPage->showFiltered(*request);
        else
            p->pageShown();
    });
}

void TFMain::showJournal(const clb::journal::JournalFilter& filter)
{
    if (!ctx_.dm.isOpen())
        return;
    hideBackstage();
    journalRequest_ = filter;
    // On the journal tab already, the index does not change, so onTabChanged is called directly to
    // use the request.
    if (ribbon_->currentIndex() != TabContalibro)
        ribbon_->setCurrentIndex(TabContalibro);
    else
        onTabChanged(TabContalibro);
}

void TFMain::wireAccountLinks(int tab, kit::Page* p)
{
    // From home: that account's movements over the whole period.
    if (auto* home = tab == TabHome ? qobject_cast<TFHome*>(p) : nullptr) {
        connect(home, &TFHome::accountChosen, this, [this](qint64 id) {
            clb::journal::JournalFilter f;
            f.period = store::JournalPeriod::Tutto;
            f.conto = id;
            showJournal(f);
        });
    }
    // From the report: that account's movements between the report's two dates.
    if (auto* summary = tab == TabReportistica ? qobject_cast<analysis::TFRiepilogo*>(p) : nullptr) {
        connect(summary, &analysis::TFRiepilogo::accountChosen, this,
                [this](qint64 id, const QDate& from, const QDate& to) {
                    clb::journal::JournalFilter f;
                    f.period = store::JournalPeriod::Personalizzato;
                    f.dal = from;
                    f.al = to;
                    f.conto = id;
                    showJournal(f);
                });
    }
}

// ---------------------------------------------------------------- commands

void TFMain::execute(const CommandBinding& b)
{
    // The target is a variant; exactly one branch matches its kind.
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
        manageArchives();
        break;
    // Checking the settings button is all this does; what the check shows is handled elsewhere.
    case ShellCommand::ShowSettings: static_cast<QToolButton*>(control)->setChecked(true); break;
    case ShellCommand::Close:
        hideBackstage();
        close();
        break;
    case ShellCommand::CompetenceAnalysis: {
        // written to the archive at once
        const bool on = static_cast<QCheckBox*>(control)->isChecked();
        // Written immediately, not kept for a later save.
        kit::guarded(ctx_.prompt, this, [&] { ctx_.dm.Impostazioni().setAnalisiPeriodo(on); });
        break;
    }
    case ShellCommand::GoToAnagrafiche: ribbon_->setCurrentIndex(TabAnagrafiche); break;
    case ShellCommand::GoToMovimenti: ribbon_->setCurrentIndex(TabContalibro); break;
    case ShellCommand::GoToScadenzario: ribbon_->setCurrentIndex(TabScadenzario); break;
    case ShellCommand::GoToReportistica: ribbon_->setCurrentIndex(TabReportistica); break;
    // Backstage first closed and the tab switched, so the page exists and shows before the command
    // runs on it.
    case ShellCommand::ImportInvoices:
        hideBackstage();
        ribbon_->setCurrentIndex(TabScadenzario);
        runPageCommand({TabScadenzario, kit::PageCommand::ImportInvoices});
        break;
    case ShellCommand::ImportStatement:
        hideBackstage();
        ribbon_->setCurrentIndex(TabContalibro);
        runPageCommand({TabContalibro, kit::PageCommand::ImportStatement});
        break;
    }
}

void TFMain::runPageCommand(const PageTarget& c)
{
    // A missing page or a command it does not handle is ignored.
    kit::Page* p = page(c.tab);
    if (!p || !p->handles(c.command.id))
        return;
    showPage(p, [&] { p->run(c.command); });
}

void TFMain::buildKeys()
{
    for (const CommandKey& k : commandKeys()) {
        // on the ribbon's view, so the backstage and the dialogs leave them alone
        auto* sc = new QShortcut(k.key, mainView_);
        const auto commands = k.commands;
        // The command list is copied into the lambda, since k only lives for this loop turn.
        connect(sc, &QShortcut::activated, this, [this, commands] { runKey(commands); });
    }
    // F5 reloads the page showing, stamping it again through showPage.
    auto* recompute = new QShortcut(QKeySequence(Qt::Key_F5), mainView_);
    connect(recompute, &QShortcut::activated, this, [this] {
        if (auto* p = qobject_cast<kit::Page*>(pmain_->currentWidget()))
            showPage(p, [p] { p->pageShown(); });
    });
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), mainView_);
    connect(find, &QShortcut::activated, this, [this] {
        // Only pages with a field named "cxOperazione" react to Ctrl+F.
        if (auto* text = pmain_->currentWidget()->findChild<QLineEdit*>(QStringLiteral("cxOperazione"))) {
            text->setFocus(Qt::ShortcutFocusReason);
            text->selectAll();
        }
    });
    // On the window itself rather than the ribbon view, so Alt+F works while the backstage is
    // showing too.
    auto* file = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F), this);
    connect(file, &QShortcut::activated, this, &TFMain::showBackstage);
    ribbon_->fileButton()->setToolTip(QStringLiteral("File (%1)").arg(file->key().toString(QKeySequence::NativeText)));

    showKeyHints(*commands_);
}

// The commands are tried in order, and the first one bound on the current tab ends the search,
// whether or not it could run; Delete with {Delete, DeleteReminder} thus reaches DeleteReminder
// only on a tab where Delete is not bound.
void TFMain::runKey(const std::vector<kit::PageCommand>& commands)
{
    const int tab = ribbon_->currentIndex();
    for (kit::PageCommand id : commands)
        for (const CommandBinding& row : commands_->rows()) {
            const auto* c = std::get_if<PageTarget>(&row.target);
            if (c && c->tab == tab && c->command.id == id) {
                kit::Page* p = page(tab);
                // Runs only when that page is the one showing and handles the command.
                if (p && pmain_->currentWidget() == p && p->handles(id))
                    runPageCommand(*c);
                return;
            }
        }
}

QMenu* TFMain::listMenu(int tab, QWidget* parent)
{
    // Commands a row menu may offer; the entries follow the order of the command table, not of
    // this array.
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
        // The key shows next to the entry; WidgetShortcut keeps the action from acting as a second
        // window-wide shortcut beside those of buildKeys.
        a->setShortcut(keyOf(c.command.id));
        a->setShortcutContext(Qt::WidgetShortcut);
        // Same rule as the ribbon, so a read-only archive shows writing entries greyed.
        a->setEnabled(allowed(row));
        connect(a, &QAction::triggered, this, [this, c] { runPageCommand(c); });
    }
    // No entry for this tab: the empty menu is freed and null tells the caller to open nothing.
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void TFMain::wireLists(int tab, kit::Page* p)
{
    QList<kit::GridView*> grids = p->findChildren<kit::GridView*>();
    if (tab == TabHome)   // the balances beside the reminders are figures, not rows to act on
        grids.removeIf([](kit::GridView* g) { return g->objectName() != QStringLiteral("DBGPromemoria"); });
    for (kit::GridView* g : grids) {
        QTableView* table = g->tableView();
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this, [this, tab, table](const QPoint& pos) {
            const QModelIndex at = table->indexAt(pos);
            // A right click on a row makes it current first, so the chosen command acts on that
            // row.
            if (at.isValid())
                table->setCurrentIndex(at);
            if (QMenu* m = listMenu(tab, table)) {
                // A new menu is built on every right click and freed when it closes.
                m->setAttribute(Qt::WA_DeleteOnClose);
                m->popup(table->viewport()->mapToGlobal(pos));
            }
        });
        // Delete acts on the list only: in the filters it empties a field
        auto* del = new QShortcut(deleteKey(), table, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        // Delete on a list tries the journal-style deletion first, then the reminder one, as
        // runKey orders them.
        connect(del, &QShortcut::activated, this, [this] { runKey({PC::Delete, PC::DeleteReminder}); });
    }
}

void TFMain::runDialog(Dialog dialog)
{
    // An override set through setDialogRunner wins over the default runner; a dialog with no
    // runner does nothing.
    const DialogRunner run = runnerFor(dialog);
    if (!run)
        return;
    kit::guarded(ctx_.prompt, this, [&] { run(ctx_, this); });
    // what came back from the bin shows on the page behind the backstage
    if (dialog == Dialog::Cestino)
        if (auto* p = qobject_cast<kit::Page*>(pmain_->currentWidget()))
            showPage(p, [p] { p->pageShown(); });
    // Whatever the dialog wrote is shown by the page if its change mark moved.
    refreshIfChanged();
}

namespace {

// What writes to the archive: off while it is open read-only.
bool writes(const CommandBinding& b)
{
    // Page commands that create, change, delete or import count as writing; every dialog except
    // the VAT register and About does too.
    if (const auto* c = std::get_if<PageTarget>(&b.target)) {
        switch (c->command.id) {
        case PC::NewReceipt: case PC::NewPayment: case PC::NewTransfer: case PC::New: case PC::Edit:
        case PC::Delete: case PC::NewReminder: case PC::EditReminder: case PC::DeleteReminder:
        case PC::ImportInvoices: case PC::ImportStatement:
            return true;
        default:
            return false;
        }
    }
    if (const auto* d = std::get_if<Dialog>(&b.target))
        return *d != Dialog::RegistroIva && *d != Dialog::About;
    if (const auto* s = std::get_if<ShellCommand>(&b.target))
        return *s == ShellCommand::CompetenceAnalysis || *s == ShellCommand::ImportInvoices
            || *s == ShellCommand::ImportStatement;
    return false;
}

} // namespace

bool TFMain::allowed(const CommandBinding& b) const
{
    const bool open = ctx_.dm.isOpen();
    // A read-only archive disables every writing command before any other check.
    if (open && ctx_.dm.readOnly() && writes(b))
        return false;
    if (const auto* c = std::get_if<PageTarget>(&b.target)) {
        kit::Page* p = page(c->tab);
        // Page commands need an open archive, an existing page and a page that handles the
        // command.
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
    // why nothing can be changed, for as long as that lasts
    const bool ro = ctx_.dm.isOpen() && ctx_.dm.readOnly();
    readOnly_->setText(ro ? ctx_.dm.readOnlyReason() : QString());
    readOnly_->setVisible(ro);
}

QString TFMain::titleText() const
{
    // Version always, then the archive file name in angle brackets when set, then the read-only
    // mark.
    QString t = QStringLiteral("Contalibro - Vers. [%1]").arg(store::TDM::GetVersion());
    if (!ctx_.dm.DbFileName().isEmpty())
        t += QStringLiteral(" <%1>").arg(ctx_.dm.DbFileName());
    if (ctx_.dm.isOpen() && ctx_.dm.readOnly())
        t += QStringLiteral(" - sola lettura");
    return t;
}

// ---------------------------------------------------------------- life cycle

void TFMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Everything below runs on the first show only.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // FormShow
    updateTitle();
    version_->setText(QStringLiteral("Versione %1").arg(store::TDM::GetVersion()));
    vatRegister_->setVisible(ctx_.dm.GestioneIva());
    // the first activation runs once the window is on screen
    QTimer::singleShot(0, this, &TFMain::FormActivate);
}

void TFMain::runManager()
{
    // Modal: returns when the user closes the manager, which works on the shared state_.
    TFGestioneArchivi manager(ctx_, state_, this);
    manager.exec();
}

void TFMain::FormActivate()
{
    // Runs once; starApp_ also lets onTabChanged and refreshIfChanged act from now on.
    if (starApp_)
        return;
    starApp_ = true;
    tellFailedBackups();
    // An archive given at start is opened as "Apri" would open it, password included.
    if (!startArchive_.isEmpty()) {
        TFGestioneArchivi opener(ctx_, state_, this);
        opener.openPath(startArchive_);
    }
    if (state_.firstOpening)
        runManager();
    // No archive open at this point ends the program instead of showing an empty window.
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

void TFMain::afterArchiveChosen()
{
    if (ctx_.dm.ExportPer() == 1)
        textExport_->setText(QStringLiteral("Dati Bilancio.txt"));
    if (ctx_.dm.isOpen())
        showHome();
    else
        pmain_->showEmpty();
    updateTitle();
    updateCommands();
    followOpeningCheck();
    // Created once and reused across archive changes; it fires every 10 minutes.
    if (!dailyBackup_) {
        dailyBackup_ = new QTimer(this);
        dailyBackup_->setInterval(10 * 60 * 1000);
        // the copy runs on a thread of its own: the window never waits for it
        connect(dailyBackup_, &QTimer::timeout, this, [this] { ctx_.dm.dailyBackup(); });
    }
    // Runs only while an archive is open.
    if (ctx_.dm.isOpen())
        dailyBackup_->start();
    else
        dailyBackup_->stop();
}

void TFMain::tellFailedBackups()
{
    const QString note = ctx_.dm.takeBackupNote();
    if (!note.isEmpty())
        ctx_.prompt.ask(this, QStringLiteral("Contalibro"), note, kit::PromptIcon::Warning, kit::PromptButtons::Ok);
}

void TFMain::followOpeningCheck()
{
    // Created once; while the check is pending it calls this method again every 150 ms.
    if (!openingCheck_) {
        openingCheck_ = new QTimer(this);
        openingCheck_->setInterval(150);
        connect(openingCheck_, &QTimer::timeout, this, &TFMain::followOpeningCheck);
    }
    if (!ctx_.dm.isOpen()) {
        openingCheck_->stop();
        return;
    }
    kit::guarded(ctx_.prompt, this, [this] { ctx_.dm.pollOpeningCheck(); });
    // Still pending: poll again after the interval.
    if (ctx_.dm.openingCheckPending()) {
        openingCheck_->start();
        return;
    }
    openingCheck_->stop();
    // The notice is taken, so it is shown once only.
    const QString notice = ctx_.dm.takeOpeningNotice();
    if (notice.isEmpty())
        return;
    ctx_.prompt.info(this, notice);
    showHome();   // its balances came from the totals just rebuilt
}

void TFMain::manageArchives()
{
    // switching_ keeps onTabChanged from showing the home page of the archive about to close.
    switching_ = true;
    ribbon_->setCurrentIndex(TabHome);
    switching_ = false;
    // layouts changed in this session are kept, then every page goes
    storeLayouts();
    CloseAllForm();
    // closing after a change takes the archive's backup
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor covers the close, which may take the archive's backup.
    ctx_.dm.closeArchive();
    QApplication::restoreOverrideCursor();
    updateTitle();
    updateCommands();
    runManager();
    // Whatever the manager left open, or nothing, decides the pages, title and timers.
    afterArchiveChosen();
}

void TFMain::startUpdateCheck()
{
    // An empty update address in the settings means no check at all.
    const QString base = ctx_.dm.settings().updateUrl.trimmed();
    if (base.isEmpty())
        return;
    update_ = new UpdateChecker(this);
    connect(update_, &UpdateChecker::newVersionAvailable, this, [this](const QString& url) {
        TFUpdate dlg(url, this);
        // The update dialog can end the program the same way the window does.
        dlg.endApplication = endApplication;
        dlg.exec();
    });
    update_->start(base, store::TDM::GetVersion());
}

void TFMain::closeEvent(QCloseEvent* e)
{
    // Layouts are saved before the close; endApplication runs only if the close was accepted.
    storeLayouts();
    QMainWindow::closeEvent(e);
    if (e->isAccepted() && endApplication)
        endApplication();
}

} // namespace clb::ui::shell
