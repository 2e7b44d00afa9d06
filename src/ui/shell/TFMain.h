#pragma once
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <vector>
#include "core/journal/JournalQuery.h"
#include "ui/kit/AppContext.h"
#include "ui/kit/Page.h"
#include "ui/shell/CommandTable.h"
#include "ui/shell/PageFactories.h"
#include "ui/shell/PageHost.h"

class QAction;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace clb::ui::kit {
class Ribbon;
}
namespace clb::ui::shell {
class Backstage;
class SettingsPage;
class UpdateChecker;

// What the archive manager reports back to the main window.
struct ShellState {
    // An archive was chosen in the manager (StartDb).
    bool StartDb = false;
    // No archive has been opened yet in this run: closing the manager ends the program.
    bool firstOpening = true;
    // Wrong archive passwords typed in a row in this run: each next try waits longer.
    int wrongPasswords = 0;
};

// The main window "FMain": ribbon, page area PMain, status bar and the "File" backstage.
class TFMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFMain(kit::AppContext& ctx, QWidget* parent = nullptr);
    ~TFMain() override;

    ShellState& state() { return state_; }
    bool StarApp() const { return starApp_; }
    PageHost* PMain() const { return pmain_; }
    kit::Ribbon* ribbon() const { return ribbon_; }

    // Pages: created once per tab and kept until the archive changes.
    kit::Page* ShowOnce(int tab);
    kit::Page* page(int tab) const { return pmain_->page(tab); }
    kit::Page* pageByName(const QString& name) const { return pmain_->pageByName(name); }
    bool IsFormOpen(const QString& name) const { return pageByName(name) != nullptr; }
    void CloseAllForm();
    // Stores the grid layouts of the existing pages; one guard for all.
    void storeLayouts() { pmain_->storeLayouts(); }

    // Replacements for tests and for pages not yet in the table.
    void setPageFactory(int tab, PageFactory f) { pmain_->setPageFactory(tab, std::move(f)); }
    void setDialogRunner(Dialog d, DialogRunner r);
    // What each control of the ribbon and the backstage does.
    const CommandTable& commands() const { return *commands_; }

    // How the program ends (tests replace it).
    std::function<void()> endApplication;

    QString titleText() const;
    // An archive to open at the first activation instead of asking the manager
    // ("contalibro FILE.clb"); the manager still comes when it cannot be opened.
    void setStartArchive(const QString& path) { startArchive_ = path; }

    // The right-click menu of a page's list: the ribbon's commands of that tab
    // for the selected row, enabled as the ribbon's are (null when the tab has none).
    QMenu* listMenu(int tab, QWidget* parent);

    // The journal's tab and page shown, the page filtered as given (the way
    // a click on the tab shows it, with the filter in place of the page's own).
    void showJournal(const clb::journal::JournalFilter& filter);

public slots:
    void FormActivate();      // the first activation: archive manager, home page, update check
    void manageArchives();   // "File" > "Gestione Archivi"
    void showBackstage();
    void hideBackstage();
    // What the saved settings change on the ribbon, at once.
    void applySettings();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // What the archive and the settings were at a page's last showing (the
    // engine's count of rows written, the settings pages show): a page shown
    // again after a change made elsewhere
    // in the program (a backstage window, a dialog) reloads, one that saw
    // everything is left as it is.
    QString changeMark() const;
    void showPage(kit::Page* p, const std::function<void()>& show);
    void refreshIfChanged();
    void buildStatusBar();
    void execute(const CommandBinding& b);
    void runShellCommand(ShellCommand c, QObject* control);
    void runPageCommand(const PageTarget& c);
    bool allowed(const CommandBinding& b) const;
    // A key: the first of these commands that the current tab's page handles.
    void runKey(const std::vector<kit::PageCommand>& commands);
    void buildKeys();
    void wireLists(int tab, kit::Page* p);
    // An account chosen on the home page or in the summary opens its movements.
    void wireAccountLinks(int tab, kit::Page* p);
    void runDialog(Dialog d);
    void runManager();
    void afterArchiveChosen();
    void showHome();
    void onTabChanged(int tab);
    void updateCommands();
    void updateTitle();
    DialogRunner runnerFor(Dialog d) const;
    void startUpdateCheck();
    // Tells what the opening's checks found, once they have ended.
    void followOpeningCheck();
    // Tells once the automatic backups that failed since the last start.
    void tellFailedBackups();

    kit::AppContext& ctx_;
    ShellState state_;
    QString startArchive_;
    bool starApp_ = false;
    bool shownOnce_ = false;
    bool switching_ = false;
    kit::Ribbon* ribbon_ = nullptr;
    QStackedWidget* central_ = nullptr;
    QWidget* mainView_ = nullptr;
    Backstage* backstage_ = nullptr;
    PageHost* pmain_ = nullptr;
    QCheckBox* analisi_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* readOnly_ = nullptr;           // the status bar's word on an archive opened read-only
    QToolButton* vatRegister_ = nullptr;   // "Registri Iva", shown with VAT management on
    QString textExportCaption_;           // its caption without export_pers
    SettingsPage* settingsPage_ = nullptr;
    QAction* textExport_ = nullptr;        // "Conti (.txt)", renamed by the export_pers setting
    std::map<Dialog, DialogRunner> dialogOverride_;
    CommandTable* commands_ = nullptr;
    QPointer<UpdateChecker> update_;
    QTimer* openingCheck_ = nullptr;
    std::optional<clb::journal::JournalFilter> journalRequest_;   // for the journal page's next showing
    QTimer* dailyBackup_ = nullptr;        // asks now and then for the day's backup of the open archive
};

} // namespace clb::ui::shell