/*
 * Maps page commands to shortcut keys and writes those keys into the tool tips and menu entries of
 * the command table's page-bound controls.
 */
#include "ui/shell/CommandKeys.h"
#include <QAction>
#include <QToolButton>
#include "ui/shell/CommandTable.h"

namespace clb::ui::shell {

using PC = kit::PageCommand;

const std::vector<CommandKey>& commandKeys()
{
    // Built once on first use and shared. Ctrl+N appears for three commands, so keyOf returns
    // Ctrl+N for each of them.
    static const std::vector<CommandKey> keys = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), {PC::NewReceipt, PC::New, PC::NewReminder}},
        {QKeySequence(Qt::CTRL | Qt::Key_U), {PC::NewPayment}},
        {QKeySequence(Qt::CTRL | Qt::Key_G), {PC::NewTransfer}},
        {QKeySequence(Qt::CTRL | Qt::Key_P), {PC::Print}},
        {QKeySequence(Qt::CTRL | Qt::Key_E), {PC::Export}},
    };
    return keys;
}

QKeySequence deleteKey()
{
    return QKeySequence(Qt::Key_Delete);
}

QKeySequence keyOf(PC c)
{
    // Delete is answered here, before the table is searched, because it is not in commandKeys.
    if (c == PC::Delete || c == PC::DeleteReminder)
        return deleteKey();
    for (const CommandKey& k : commandKeys())
        for (PC x : k.commands)
            if (x == c)
                return k.key;
    return {};
}

void showKeyHints(const CommandTable& commands)
{
    for (const CommandBinding& c : commands.rows()) {
        const auto* target = std::get_if<PageTarget>(&c.target);
        // Only PageTarget rows can have a key; dialog, shell and drop-down rows get an empty
        // sequence and are skipped.
        const QKeySequence key = target ? keyOf(target->command.id) : QKeySequence();
        if (key.isEmpty())
            continue;
        // Builds the hint in the platform's native key notation, for example "Stampa (Ctrl+P)" for
        // the Print buttons.
        const QString hint = QStringLiteral("%1 (%2)").arg(controlText(c.control), key.toString(QKeySequence::NativeText));
        if (auto* b = qobject_cast<QToolButton*>(c.control))
            b->setToolTip(hint);
        if (auto* a = qobject_cast<QAction*>(c.control)) {
            // shown beside the entry; only live while its menu is open
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetShortcut);
        }
    }
}

} // namespace clb::ui::shell
