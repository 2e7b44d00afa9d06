#pragma once
#include <QPointer>
#include <QStackedWidget>
#include <map>
#include "ui/kit/Page.h"
#include "ui/shell/PageFactories.h"

namespace clb::ui::shell {

// The page area "PMain" of the main window: one page per ribbon tab, made on
// its first visit and kept until the archive changes; an empty page
// "PaginaVuota" while a tab has none.
class PageHost : public QStackedWidget {
    Q_OBJECT
public:
    PageHost(kit::AppContext& ctx, QWidget* parent = nullptr);

    kit::Page* page(int tab) const;
    kit::Page* pageByName(const QString& name) const;
    // The page of the tab, made now when it is not there yet (an error doing
    // so is shown and leaves none), and shown; the empty page when there is none.
    kit::Page* showOnce(int tab);
    void showEmpty();
    // Every page goes.
    void closeAll();
    // Stores the grid layouts of the pages there are, in a fixed order; one
    // guard for all: a layout that cannot be stored ends the storing silently.
    void storeLayouts();

    // Replacements for tests and for pages not yet in the table.
    void setPageFactory(int tab, PageFactory f) { pageOverride_[tab] = std::move(f); }

signals:
    // A page was just made (the main window wires its lists).
    void pageCreated(int tab, kit::Page* page);

private:
    PageFactory factoryFor(int tab) const;

    kit::AppContext& ctx_;
    QWidget* emptyPage_ = nullptr;
    std::map<int, QPointer<kit::Page>> pages_;
    std::map<int, PageFactory> pageOverride_;
};

} // namespace clb::ui::shell
