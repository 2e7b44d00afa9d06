#pragma once
#include <QWidget>
#include "core/analysis/StampaKind.h"
#include "ui/kit/AppContext.h"

namespace clb::ui::kit {

// What a ribbon button asks of the page of its tab.
enum class PageCommand {
    NewReceipt,       // "Nuova" > "Entrata"
    NewPayment,       // "Nuova" > "Uscita"
    NewTransfer,      // "Nuova" > "Giro conto"
    New,              // "Nuova" of a page with one kind of row (contacts)
    Edit,             // "Modifica": the selected row
    Delete,           // "Elimina": the selected row, after asking
    Print,            // "Stampa": the page's list printout
    Export,           // "Esporta": the page's list as a worksheet
    NewReminder,      // home "Promemoria" > "Nuovo"
    EditReminder,     // home "Promemoria" > "Modifica"
    DeleteReminder,   // home "Promemoria" > "Elimina"
    PrintSummary,     // "Reportistica" > "Stampa" menu: Command::report says which
    ExportSummary,    // "Reportistica" > "Esporta" menu, the worksheets: Command::report says which
    ExportSummaryText,   // "Reportistica" > "Esporta" > "Conti (.txt)" / "Dati Bilancio.txt"
    ImportInvoices,   // "Importa fatture": electronic invoices into due dates
    ImportStatement,  // "Importa estratto conto": a bank's statement into the journal
    ShowInvoice,      // "Visualizza fattura": the invoice the selected due date came from
};

// A command as the ribbon sends it: what, and for PrintSummary/ExportSummary
// which printout (ignored by every other command).
struct Command {
    PageCommand id;
    clb::analysis::StampaKind report = clb::analysis::StampaKind::Completo;

    constexpr Command(PageCommand c) : id(c) {}   // implicit: page.run(PageCommand::Edit)
    constexpr Command(PageCommand c, clb::analysis::StampaKind r) : id(c), report(r) {}
    friend constexpr bool operator==(const Command&, const Command&) = default;
};

// A page of the main window's page area: created once, kept until the archive
// changes.
//
// Ribbon commands: the main window keeps one table {button, tab, command}; a
// button is enabled while its tab's page exists and handles() says yes, and a
// click calls run() on that page. A page handles a command completely,
// refreshing itself afterwards (recompute, reload the filter choices): nothing
// else is called after run(). Errors may be thrown out of run(); the main
// window hands them to the general error handler. Typical page:
//
//     bool TFElencoScadenze::handles(kit::PageCommand c) const
//     {
//         using enum kit::PageCommand;
//         return c == NewReceipt || c == NewPayment || c == Edit || c == Delete || c == Print || c == Export;
//     }
//     void TFElencoScadenze::run(const kit::Command& c)
//     {
//         switch (c.id) {
//         case kit::PageCommand::NewReceipt: NewScad(0); break;
//         case kit::PageCommand::NewPayment: NewScad(1); break;
//         case kit::PageCommand::Edit: EditScad(); break;
//         ...
//         default: break;
//         }
//     }
//
// The summary page handles PrintSummary, ExportSummary and ExportSummaryText
// and reads c.report for the first two. Tests drive a page the same way:
// page.run(kit::PageCommand::Delete), page.run({kit::PageCommand::PrintSummary,
// clb::analysis::StampaKind::Conti}).
class Page : public QWidget {
    Q_OBJECT
public:
    Page(AppContext& ctx, QWidget* parent = nullptr) : QWidget(parent), ctx_(ctx) {}

    // Each time its tab is chosen: restore the grid layout, reload, recompute.
    virtual void pageShown() {}
    // On closing the main window: store the grid layout in "dbgrid".
    virtual void storeLayout() {}

    // Whether the page carries out this command (its button is enabled).
    virtual bool handles(PageCommand) const { return false; }
    // Carries out a command the page handles, then refreshes what it shows.
    virtual void run(const Command&) {}

protected:
    AppContext& ctx_;
};

} // namespace clb::ui::kit
