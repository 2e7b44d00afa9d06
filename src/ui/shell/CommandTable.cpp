/*
 * Keeps the bindings in the order they were made and connects each control's signal to a lambda
 * holding that row's index, which passes the row to the handler. updateEnabled first applies the
 * caller's predicate to each ordinary row, then enables each drop-down button from its menu's
 * entries.
 */
#include "ui/shell/CommandTable.h"
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

namespace clb::ui::shell {

namespace {

void setControlEnabled(QObject* control, bool on)
{
    // QWidget covers buttons and check boxes, and QAction covers menu entries; any other control
    // is left as it is.
    if (auto* w = qobject_cast<QWidget*>(control))
        w->setEnabled(on);
    else if (auto* a = qobject_cast<QAction*>(control))
        a->setEnabled(on);
}

} // namespace

CommandTable::CommandTable(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

void CommandTable::bind(QObject* control, CommandTarget target, bool needsArchive)
{
    // The lambda captures the row's index rather than a reference, because push_back may
    // reallocate rows_. Rows are never removed here, so the index stays valid.
    const size_t row = rows_.size();
    rows_.push_back({control, std::move(target), needsArchive});
    if (std::holds_alternative<MenuTarget>(rows_.back().target))
        return;   // its menu's entries carry the commands
    auto run = [this, row] { handler_(rows_[row]); };
    // QCheckBox is tested before QAbstractButton because it is one too. The toggled state is
    // dropped, so the handler reads the box itself.
    if (auto* box = qobject_cast<QCheckBox*>(control))
        connect(box, &QCheckBox::toggled, this, run);
    else if (auto* b = qobject_cast<QAbstractButton*>(control))
        connect(b, &QAbstractButton::clicked, this, run);
    else if (auto* a = qobject_cast<QAction*>(control))
        connect(a, &QAction::triggered, this, run);
}

const CommandBinding* CommandTable::bindingOf(const QObject* control) const
{
    // A linear search; if a control was bound twice, its first row is returned.
    for (const CommandBinding& b : rows_)
        if (b.control == control)
            return &b;
    return nullptr;
}

void CommandTable::updateEnabled(const std::function<bool(const CommandBinding&)>& allowed) const
{
    // This pass must finish first, because the second pass reads the enabled state this one gave
    // the menu entries.
    for (const CommandBinding& b : rows_)
        if (!std::holds_alternative<MenuTarget>(b.target))
            setControlEnabled(b.control, allowed(b));
    // then the drop-down buttons, from their entries
    for (const CommandBinding& b : rows_) {
        auto* button = qobject_cast<QToolButton*>(b.control);
        // A MenuTarget button without a menu is skipped by both passes, so its enabled state is
        // never changed.
        if (!button || !std::holds_alternative<MenuTarget>(b.target) || !button->menu())
            continue;
        bool any = false;
        for (QAction* a : button->menu()->actions())
            any = any || a->isEnabled();
        button->setEnabled(any);
    }
}

QString controlText(const QObject* control)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(control))
        return b->text();
    if (const auto* a = qobject_cast<const QAction*>(control))
        return a->text();
    return {};
}

} // namespace clb::ui::shell
