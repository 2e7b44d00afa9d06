#pragma once
#include <QObject>
#include <functional>
#include <variant>
#include <vector>
#include "ui/kit/Page.h"
#include "ui/shell/PageFactories.h"

class QAction;
class QToolButton;

namespace clb::ui::shell {

// What the main window itself does for a control of the ribbon or the backstage.
enum class ShellCommand {
    OpenBackstage,      // "File"
    CloseBackstage,     // "Indietro"
    ManageArchives,     // "Gestione Archivi"
    ShowSettings,       // "Impostazioni", the backstage's one page: stays chosen
    Close,              // "Chiudi"
    CompetenceAnalysis, // the check box "Analisi per periodo di competenza"
    GoToAnagrafiche,    // "Vai a" > "Anagrafiche"
    GoToMovimenti,      // "Vai a" > "Movimenti"
    GoToScadenzario,    // "Vai a" > "Scadenzario"
    GoToReportistica,   // "Vai a" > "Reportistica"
    ImportInvoices,     // backstage "Importa fatture": the Scadenzario page's import
    ImportStatement,    // backstage "Importa estratto conto": the Contalibro page's import
};

// A page command for the page of a ribbon tab.
struct PageTarget {
    int tab = 0;
    kit::Command command;
};
// A drop-down button: usable while any of its menu's entries is.
struct MenuTarget {};

using CommandTarget = std::variant<PageTarget, Dialog, ShellCommand, MenuTarget>;

// One row of the table: this control (a button, a menu entry or a check box)
// does this, and only while an archive is open when `needsArchive`.
struct CommandBinding {
    QObject* control = nullptr;
    CommandTarget target;
    bool needsArchive = true;
};

// Every control of the ribbon and the backstage with what it does, typed from
// the control to its handler: a misspelt command does not build. A click (or
// toggle, or menu choice) hands the row to the table's handler.
class CommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const CommandBinding&)>;
    explicit CommandTable(Handler handler, QObject* parent = nullptr);

    void bind(QObject* control, CommandTarget target, bool needsArchive = true);

    // The row of a control; null when the control does nothing.
    const CommandBinding* bindingOf(const QObject* control) const;
    const std::vector<CommandBinding>& rows() const { return rows_; }

    // Sets every control's enabled state: `allowed` says whether a row may run now.
    void updateEnabled(const std::function<bool(const CommandBinding&)>& allowed) const;

private:
    Handler handler_;
    std::vector<CommandBinding> rows_;
};

// The text a button or a menu entry shows.
QString controlText(const QObject* control);

} // namespace clb::ui::shell
