#pragma once
#include <QWidget>
#include "ui/kit/AppContext.h"

namespace clb::ui::kit {

// A page of the main window's page area: created once, kept until the archive
// changes. Ribbon commands reach a page by calling its public slots by name
// (NewMov, EditMov, DeleteMov, Stampa, ExportXls, AppendAnag, ...); a command
// whose page lacks the slot stays disabled.
class Page : public QWidget {
    Q_OBJECT
public:
    Page(AppContext& ctx, QWidget* parent = nullptr) : QWidget(parent), ctx_(ctx) {}

    // Each time its tab is chosen: restore the grid layout, reload, recompute.
    virtual void pageShown() {}
    // On closing the main window: store the grid layout in "dbgrid".
    virtual void storeLayout() {}

protected:
    AppContext& ctx_;
};

} // namespace clb::ui::kit