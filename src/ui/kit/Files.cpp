#include "ui/kit/Files.h"
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QUrl>
#include "ui/kit/PromptService.h"

namespace clb::ui::kit {

namespace {

QMap<QString, QString>& lastFolders()
{
    static QMap<QString, QString> folders;
    return folders;
}

} // namespace

QString proposedPath(const QString& kind, const QString& fileName)
{
    QString dir = lastFolders().value(kind);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A file dialog in a folder that is not there opens in the working folder.
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return QDir(dir).filePath(fileName);
}

void rememberFolder(const QString& kind, const QString& chosenPath)
{
    lastFolders()[kind] = QFileInfo(chosenPath).absolutePath();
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
