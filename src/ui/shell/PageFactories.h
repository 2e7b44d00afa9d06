#pragma once
#include <QString>
#include <functional>
#include "ui/kit/AppContext.h"

class QWidget;

namespace clb::ui::kit {
class Page;
}
namespace clb::ui::shell {

// Builds the page of a ribbon tab inside the page area.
using PageFactory = std::function<kit::Page*(kit::AppContext&, QWidget*)>;
// Runs a dialog modally over the given parent.
using DialogRunner = std::function<void(kit::AppContext&, QWidget*)>;

// The ribbon tabs of the main window.
enum RibbonTab { TabHome = 0, TabAnagrafiche = 1, TabContalibro = 2, TabScadenzario = 3, TabReportistica = 4 };

// The page of a tab; empty while that page is not part of the program yet
// (its tab then shows an empty page and its commands stay disabled).
PageFactory pageFactory(int tab);

// A dialog by its class name ("TFGestioneConti", "TFGestioneCategorie",
// "TFCategorieAnagrafiche", "TFGestioneNazioni", "TFDatiAzienda",
// "TFRegistroIva", ...); empty when it is not part of the program yet (the
// command that opens it is then disabled).
DialogRunner dialogRunner(const QString& className);

} // namespace clb::ui::shell