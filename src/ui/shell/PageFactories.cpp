/*
 * Maps ribbon tabs to page constructors, and dialog enumerators to functions that build a dialog
 * and run it modally. pageFactory looks the tab up in a static table that is built on first use.
 * For any tab not listed it returns an empty PageFactory, which callers must test before calling.
 * dialogRunner returns one callable per Dialog, and all but DatiAzienda go through the generic
 * runDialog template.
 */
#include "ui/shell/PageFactories.h"
#include <QDialog>
#include <map>
#include "ui/kit/Page.h"
#include "ui/analysis/TFRegistroIva.h"
#include "ui/analysis/TFRiepilogo.h"
#include "ui/duedates/TFElencoScadenze.h"
#include "ui/journal/TFElencoContalibro.h"
#include "ui/masterdata/TFAnagrafiche.h"
#include "ui/masterdata/TFCategorieAnagrafiche.h"
#include "ui/masterdata/TFGestioneCategorie.h"
#include "ui/masterdata/TFGestioneConti.h"
#include "ui/masterdata/TFGestioneNazioni.h"
#include "ui/shell/TFHome.h"
#include "ui/shell/TFAbout.h"
#include "ui/shell/TFDatiAzienda.h"
#include "ui/shell/TFCestino.h"
#include "ui/shell/TFChiudiPeriodo.h"
#include "ui/shell/TFSetPassword.h"
// One include per page or dialog, one line each in the tables below.

namespace clb::ui::shell {

namespace {

// Adapts any page class constructed as T(ctx, parent) to the PageFactory signature; the page is
// heap-allocated and handed to the caller as a raw pointer.
template <class T>
kit::Page* makePage(kit::AppContext& ctx, QWidget* parent)
{
    return new T(ctx, parent);
}

// A dialog constructed as T(ctx, parent) and run with exec().
template <class T>
void runDialog(kit::AppContext& ctx, QWidget* parent)
{
    // The dialog lives on the stack, so it is destroyed as soon as exec() returns.
    T dlg(ctx, parent);
    dlg.exec();
}

const std::map<int, PageFactory>& pages()
{
    // Function-local static, built once on the first call and shared afterwards; a tab missing
    // here has no page.
    static const std::map<int, PageFactory> table = {
        {TabHome, makePage<TFHome>},
        {TabAnagrafiche, makePage<masterdata::TFAnagrafiche>},
        {TabContalibro, makePage<journal::TFElencoContalibro>},
        {TabScadenzario, makePage<duedates::TFElencoScadenze>},
        {TabReportistica, makePage<analysis::TFRiepilogo>},
    };
    return table;
}

} // namespace

PageFactory pageFactory(int tab)
{
    const auto it = pages().find(tab);
    // Both calls return the same static map, so the iterator is compared against the end() of the
    // map it came from.
    return it == pages().end() ? PageFactory() : it->second;
}

DialogRunner dialogRunner(Dialog d)
{
    switch (d) {
    case Dialog::DatiAzienda:
        // DatiAzienda needs Enter() before exec(), so it cannot use runDialog.
        return [](kit::AppContext& c, QWidget* p) {
            TFDatiAzienda dlg(c, p);
            dlg.Enter();
            dlg.exec();
        };
    case Dialog::GestioneConti: return runDialog<masterdata::TFGestioneConti>;
    case Dialog::GestioneCategorie: return runDialog<masterdata::TFGestioneCategorie>;
    case Dialog::CategorieAnagrafiche: return runDialog<masterdata::TFCategorieAnagrafiche>;
    case Dialog::GestioneNazioni: return runDialog<masterdata::TFGestioneNazioni>;
    case Dialog::RegistroIva: return runDialog<analysis::TFRegistroIva>;
    case Dialog::SetPassword: return runDialog<TFSetPassword>;
    case Dialog::ChiudiPeriodo: return runDialog<TFChiudiPeriodo>;
    case Dialog::Cestino: return runDialog<TFCestino>;
    case Dialog::About: return runDialog<TFAbout>;
    }
    // Reached only for a value outside the listed enumerators, which gets an empty DialogRunner.
    return {};
}

} // namespace clb::ui::shell
