#include "shell/PageFactories.h"
#include <QDialog>
#include <map>
#include "kit/Page.h"
#include "journal/TFElencoContalibro.h"
#include "masterdata/TFAnagrafiche.h"
#include "masterdata/TFCategorieAnagrafiche.h"
#include "masterdata/TFGestioneCategorie.h"
#include "masterdata/TFGestioneConti.h"
#include "masterdata/UGestioneNazioni.h"
#include "shell/TFHome.h"
#include "shell/UDatiAzienda.h"
// One include per page or dialog, one line each in the tables below.

namespace clb::ui {

namespace {

template <class T>
Page* makePage(AppContext& ctx, QWidget* parent)
{
    return new T(ctx, parent);
}

// A dialog constructed as T(ctx, parent) and run with exec().
template <class T>
void runDialog(AppContext& ctx, QWidget* parent)
{
    T dlg(ctx, parent);
    dlg.exec();
}

const std::map<int, PageFactory>& pages()
{
    static const std::map<int, PageFactory> table = {
        {TabHome, makePage<TFHome>},
        {TabAnagrafiche, makePage<masterdata::TFAnagrafiche>},
        {TabContalibro, makePage<TFElencoContalibro>},
    };
    return table;
}

const std::map<QString, DialogRunner>& dialogs()
{
    static const std::map<QString, DialogRunner> table = {
        // {QStringLiteral("TFGestioneConti"), runDialog<TFGestioneConti>},
        {QStringLiteral("TFGestioneConti"), runDialog<masterdata::TFGestioneConti>},
        {QStringLiteral("TFGestioneCategorie"), runDialog<masterdata::TFGestioneCategorie>},
        {QStringLiteral("TFCategorieAnagrafiche"), runDialog<masterdata::TFCategorieAnagrafiche>},
        {QStringLiteral("TFDatiAzienda"), [](AppContext& c, QWidget* p) { TFDatiAzienda d(c, p); d.Enter(); d.exec(); }},
        {QStringLiteral("TFGestioneNazioni"), runDialog<TFGestioneNazioni>},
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

} // namespace clb::ui
