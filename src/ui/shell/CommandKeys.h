#pragma once
#include <QKeySequence>
#include <vector>
#include "ui/kit/Page.h"

namespace clb::ui::shell {

class CommandTable;

// A key of the page commands: it serves the first command of its row that
// the current tab's page handles.
struct CommandKey {
    QKeySequence key;
    std::vector<kit::PageCommand> commands;
};

// Ctrl+N, Ctrl+U, Ctrl+G, Ctrl+P, Ctrl+E.
const std::vector<CommandKey>& commandKeys();
// Delete: on a page's list only (in a filter field it empties the field).
QKeySequence deleteKey();
// The key of a command; empty when it has none.
QKeySequence keyOf(kit::PageCommand c);

// The keys shown where their commands are: in a button's tool tip, beside a
// menu entry.
void showKeyHints(const CommandTable& commands);

} // namespace clb::ui::shell
