/*
 * Remembers, for each file kind, the folder last chosen in a file dialog. It keeps these in a map
 * with lower-case keys and, once keepIn has named a state file, in its "Cartelle" section too, so
 * later runs start there. proposedFolder falls back to the documents folder, then the home folder,
 * when the remembered folder is missing.
 */
#include "ui/kit/Files.h"
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include "core/store/IniFile.h"
#include "ui/kit/PromptService.h"

namespace clb::ui::kit {

namespace {

const QString kSection = QStringLiteral("Cartelle");

} // namespace

FileFolders::FileFolders() : opener([](const QUrl& url) { QDesktopServices::openUrl(url); }) {}

void FileFolders::keepIn(const QString& stateFile)
{
    stateFile_ = stateFile;
    folders_.clear();
    if (stateFile.isEmpty()) return;
    // Kinds are lower-cased, so "PDF" and "pdf" share one folder; entries with an empty folder are
    // skipped.
    for (const auto& [kind, folder] : store::IniFile::load(stateFile).section(kSection))
        if (!folder.isEmpty()) folders_.insert(kind.toLower(), folder);
}

QString FileFolders::proposedFolder(const QString& kind) const
{
    QString dir = folders_.value(kind.toLower());
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A file dialog in a folder that is not there opens in the working folder.
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return dir;
}

QString FileFolders::proposedPath(const QString& kind, const QString& fileName) const
{
    return QDir(proposedFolder(kind)).filePath(fileName);
}

void FileFolders::rememberFolder(const QString& kind, const QString& chosenPath)
{
    const QString folder = QFileInfo(chosenPath).absolutePath();
    // Choosing the same folder again writes nothing.
    if (folders_.value(kind.toLower()) == folder) return;
    folders_[kind.toLower()] = folder;
    if (stateFile_.isEmpty()) return;
    store::IniFile::Entries entries;
    // The whole section is rewritten from the map each time, not just the changed kind.
    for (auto it = folders_.cbegin(); it != folders_.cend(); ++it) entries.append({it.key(), it.value()});
    // A folder not kept is only a convenience lost: nothing to tell the user.
    store::IniFile::writeSection(stateFile_, kSection, entries);
}

void FileFolders::offerToOpen(QWidget* parent, PromptService& prompt, const QString& path) const
{
    const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // The file is opened only if the user says yes and an opener is set.
    if (prompt.question(parent, QStringLiteral("File salvato in:\n%1\n\nAprirlo ora?").arg(where),
                        QStringLiteral("Esportazione completata"))
        && opener)
        opener(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace clb::ui::kit
