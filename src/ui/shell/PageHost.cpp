/*
 * Holds at most one page per tab in a QStackedWidget, built on first visit, plus a shared empty
 * placeholder shown when a tab has no page. showOnce builds a missing page through the override
 * map or the factory table, then stores it, adds it to the stack and announces it with
 * pageCreated. closeAll deletes every page, and storeLayouts finds pages by object name and saves
 * their layouts in a fixed order.
 */
#include "ui/shell/PageHost.h"
#include "ui/kit/ErrorHandler.h"

namespace clb::ui::shell {

namespace {

// The page windows in the order their layouts are stored on closing.
const char* const kStoreOrder[] = {"FElencoContalibro", "FElencoScadenze", "FAnagrafiche", "FHome"};

} // namespace

PageHost::PageHost(kit::AppContext& ctx, QWidget* parent) : QStackedWidget(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("PMain"));
    // Created once and never removed, so every fallback to the empty page has a widget to show.
    emptyPage_ = new QWidget(this);
    emptyPage_->setObjectName(QStringLiteral("PaginaVuota"));
    addWidget(emptyPage_);
}

PageFactory PageHost::factoryFor(int tab) const
{
    const auto it = pageOverride_.find(tab);
    // An override set with setPageFactory wins over the table entry for the same tab.
    return it != pageOverride_.end() ? it->second : pageFactory(tab);
}

kit::Page* PageHost::page(int tab) const
{
    const auto it = pages_.find(tab);
    // pages_ holds QPointer, so a page deleted elsewhere reads as null here and the next showOnce
    // builds a new one.
    return it == pages_.end() ? nullptr : it->second.data();
}

kit::Page* PageHost::pageByName(const QString& name) const
{
    for (const auto& [tab, p] : pages_) {
        if (p && p->objectName() == name)
            return p.data();
    }
    return nullptr;
}

kit::Page* PageHost::showOnce(int tab)
{
    kit::Page* p = page(tab);
    if (!p) {
        const PageFactory make = factoryFor(tab);
        if (make) {
            // p is written only when make returns, so a failed construction leaves it null and the
            // empty page is shown below.
            kit::guarded(ctx_.prompt, this, [&] { p = make(ctx_, this); });
            if (p) {
                pages_[tab] = p;
                addWidget(p);
                emit pageCreated(tab, p);
            }
        }
    }
    setCurrentWidget(p ? static_cast<QWidget*>(p) : emptyPage_);
    return p;
}

void PageHost::showEmpty()
{
    setCurrentWidget(emptyPage_);
}

void PageHost::closeAll()
{
    // Switches to the empty page first, so the stack is not showing a page while that page is
    // deleted.
    setCurrentWidget(emptyPage_);
    for (auto& [tab, p] : pages_) {
        if (p) {
            removeWidget(p);
            delete p.data();
        }
    }
    pages_.clear();
}

void PageHost::storeLayouts()
{
    try {
        for (const char* name : kStoreOrder) {
            if (kit::Page* p = pageByName(QLatin1String(name)))
                p->storeLayout();
        }
    } catch (...) {
        // a layout that cannot be stored is not worth bothering the user: the rest are skipped
    }
}

} // namespace clb::ui::shell
