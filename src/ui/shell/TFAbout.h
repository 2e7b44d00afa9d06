#pragma once
#include <QDialog>
#include <functional>
#include "ui/kit/AppContext.h"

namespace clb::ui::shell {

// "Informazioni su Contalibro": version, what the program does and, when settings.ini names it, a
// link to its web site.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(kit::AppContext& ctx, QWidget* parent = nullptr);
    // How an address is handed to the desktop (tests replace it).
    std::function<void(const QString&)> openUrl;
};

} // namespace clb::ui::shell