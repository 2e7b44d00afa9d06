#pragma once
#include <QString>
#include <functional>

class QUrl;
class QWidget;

namespace clb::ui::kit {

class PromptService;

// Where the save dialogs of one kind of file ("xlsx", "pdf") start: the
// user's documents folder the first time, then the folder chosen last for that
// kind during this run.
QString proposedPath(const QString& kind, const QString& fileName);
void rememberFolder(const QString& kind, const QString& chosenPath);

// Opens a written file with the desktop's program for it; tests replace it.
std::function<void(const QUrl&)>& fileOpener();

// After a file was written: says where it went and offers to open it.
void offerToOpen(QWidget* parent, PromptService& prompt, const QString& path);

} // namespace clb::ui::kit
