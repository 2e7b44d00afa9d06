#pragma once
#include <QIcon>
#include "ui/shell/CommandTable.h"

class QAction;
class QToolButton;
class QWidget;

namespace clb::ui::kit {
class Ribbon;
}
namespace clb::ui::shell {

// The picture ":/icons/<name>.png" of a control.
QIcon shellIcon(const char* name);

// The ribbon's controls the main window changes after building it.
struct MainRibbonControls {
    QToolButton* vatRegister = nullptr;   // "Registri Iva", shown with VAT management on
    QAction* textExport = nullptr;        // "Conti (.txt)", renamed by the export_pers setting
};

// Fills the main window's ribbon: its five tabs, their groups and buttons, each
// bound in `commands`; the drop-down menus belong to `menuOwner`.
MainRibbonControls buildMainRibbon(kit::Ribbon& ribbon, CommandTable& commands, QWidget* menuOwner);

} // namespace clb::ui::shell
