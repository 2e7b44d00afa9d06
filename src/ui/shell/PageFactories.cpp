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
#include "ui/masterdata/UGestioneNazioni.h"
#include "ui/shell/TFHome.h"
#include "ui/shell/UDatiAzienda.h"
// One include per page or dialog, one line each in the tables below.

namespace clb::ui::shell {

namespace {

template <class T>
kit::Page* makePage(kit::AppContext& ctx, QWidget* parent)
{
    return new T(ctx, parent);
}

// A dialog constructed as T(ctx, parent) and run with exec().
template <class T>
void runDialog(kit::AppContext& ctx, QWidget* parent)
{
    T dlg(ctx, parent);
    dlg.exec();
}

const std::map<int, PageFactory>& pages()
{
    static const std::map<int, PageFactory> table = {
        {TabHome, makePage<TFHome>},
        {TabAnagrafiche, makePage<masterdata::TFAnagrafiche>},
        {TabContalibro, makePage<journal::TFElencoContalibro>},
        {TabScadenzario, makePage<duedates::TFElencoScadenze>},
        {TabReportistica, makePage<analysis::TFRiepilogo>},
    };
    return table;
}

const std::map<QString, DialogRunner>& dialogs()
{
    static const std::map<QString, DialogRunner> table = {
        {QStringLiteral("TFGestioneConti"), runDialog<masterdata::TFGestioneConti>},
        {QStringLiteral("TFGestioneCategorie"), runDialog<masterdata::TFGestioneCategorie>},
        {QStringLiteral("TFCategorieAnagrafiche"), runDialog<masterdata::TFCategorieAnagrafiche>},
        {QStringLiteral("TFDatiAzienda"), [](kit::AppContext& c, QWidget* p) { TFDatiAzienda d(c, p); d.Enter(); d.exec(); }},
        {QStringLiteral("TFGestioneNazioni"), runDialog<masterdata::TFGestioneNazioni>},
        {QStringLiteral("TFRegistroIva"), runDialog<analysis::TFRegistroIva>},
    };
    return table;
}

} // namespace

PageFactory pageFactory(int tab)
{
    const auto it = pages().find(tab);
    return it == pages().end() ? PageFactory() : it->second;
}

DialogRunner dialogRunner(const QString& className)
{
    const auto it = dialogs().find(className);
    return it == dialogs().end() ? DialogRunner() : it->second;
}

} // namespace clb::ui::shell