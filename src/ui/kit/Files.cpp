#include "ui/kit/Files.h"
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QUrl>
#include "core/store/IniFile.h"
#include "ui/kit/PromptService.h"

namespace clb::ui::kit {

namespace {

const QString kSection = QStringLiteral("Cartelle");

struct FolderMemory {
    QMap<QString, QString> folders;   // kind in lower case -> folder
    QString stateFile;
};

FolderMemory& memory()
{
    static FolderMemory m;
    return m;
}

} // namespace

void keepFoldersIn(const QString& stateFile)
{
    FolderMemory& m = memory();
    m.stateFile = stateFile;
    m.folders.clear();
    if (stateFile.isEmpty()) return;
    for (const auto& [kind, folder] : store::IniFile::load(stateFile).section(kSection))
        if (!folder.isEmpty()) m.folders.insert(kind.toLower(), folder);
}

QString proposedFolder(const QString& kind)
{
    QString dir = memory().folders.value(kind.toLower());
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A file dialog in a folder that is not there opens in the working folder.
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return dir;
}

QString proposedPath(const QString& kind, const QString& fileName)
{
    return QDir(proposedFolder(kind)).filePath(fileName);
}

void rememberFolder(const QString& kind, const QString& chosenPath)
{
    FolderMemory& m = memory();
    const QString folder = QFileInfo(chosenPath).absolutePath();
    if (m.folders.value(kind.toLower()) == folder) return;
    m.folders[kind.toLower()] = folder;
    if (m.stateFile.isEmpty()) return;
    store::IniFile::Entries entries;
    for (auto it = m.folders.cbegin(); it != m.folders.cend(); ++it) entries.append({it.key(), it.value()});
    // A folder not kept is only a convenience lost: nothing to tell the user.
    store::IniFile::writeSection(m.stateFile, kSection, entries);
}

std::function<void(const QUrl&)>& fileOpener()
{
    static std::function<void(const QUrl&)> open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

void offerToOpen(QWidget* parent, PromptService& prompt, const QString& path)
{
    const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (prompt.question(parent, QStringLiteral("File salvato in:\n%1\n\nAprirlo ora?").arg(where),
                        QStringLiteral("Esportazione completata")))
        fileOpener()(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace clb::ui::kit
