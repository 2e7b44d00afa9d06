#pragma once
#include <QMap>
#include <QString>
#include <functional>

class QUrl;
class QWidget;

namespace clb::ui::kit {

class PromptService;

// Where the file dialogs of one kind of file ("xlsx", "pdf", "allegati")
// start: the user's documents folder the first time, then the folder chosen
// last for that kind. A folder that is gone counts as none. The program keeps
// one in its context; a test makes its own.
class FileFolders {
public:
    FileFolders();

    QString proposedPath(const QString& kind, const QString& fileName) const;
    QString proposedFolder(const QString& kind) const;
    void rememberFolder(const QString& kind, const QString& chosenPath);

    // Keeps the folders chosen last in `stateFile` (section "Cartelle", one key
    // per kind, every other line of the file kept), so the next run starts there
    // too; read at once. Without it (tests, tools) they last for the run only.
    void keepIn(const QString& stateFile);

    // After a file was written: says where it went and offers to open it.
    void offerToOpen(QWidget* parent, PromptService& prompt, const QString& path) const;

    // Opens a written file with the desktop's program for it; tests replace it.
    std::function<void(const QUrl&)> opener;

private:
    QMap<QString, QString> folders_;   // kind in lower case -> folder
    QString stateFile_;
};

} // namespace clb::ui::kit
