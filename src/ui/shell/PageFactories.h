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

// The modal windows the ribbon and the backstage open.
enum class Dialog {
    DatiAzienda,            // backstage "Dati Aziendali": TFDatiAzienda, loaded first
    GestioneConti,          // backstage "Conti": TFGestioneConti
    GestioneCategorie,      // backstage "Categorie Movimenti": TFGestioneCategorie
    CategorieAnagrafiche,   // backstage "Categorie Anagrafiche": TFCategorieAnagrafiche
    GestioneNazioni,        // backstage "Nazioni": TFGestioneNazioni
    RegistroIva,            // ribbon "Registri Iva": TFRegistroIva
    SetPassword,            // backstage "Password": TFSetPassword
    ChiudiPeriodo,          // backstage "Chiudi periodo": TFChiudiPeriodo
    Cestino,                // backstage "Cestino": TFCestino
    About,                  // ribbon "Supporto e info": TFAbout
};

inline constexpr Dialog kDialogs[] = {Dialog::DatiAzienda,     Dialog::GestioneConti, Dialog::GestioneCategorie,
                                      Dialog::CategorieAnagrafiche, Dialog::GestioneNazioni, Dialog::RegistroIva,
                                      Dialog::SetPassword,     Dialog::ChiudiPeriodo, Dialog::Cestino,
                                      Dialog::About};

// Runs a dialog modally; a new dialog is one enumerator above and one case in
// dialogRunner().
DialogRunner dialogRunner(Dialog d);

} // namespace clb::ui::shell
