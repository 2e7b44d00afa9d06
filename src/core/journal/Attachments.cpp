#include "core/journal/Attachments.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "core/store/OutputFile.h"
#include "core/store/PrivateFiles.h"

namespace clb::journal {

QString Attachments::folderFor(const QString& root, qint64 movementId)
{
    QString r = root;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r + QLatin1Char('/') + QString::number(movementId);
}

QSet<qint64> Attachments::movementsWithFiles(const QString& root)
{
    QSet<qint64> out;
    if (root.isEmpty())
        return out;
    const QDir d(root);
    for (const QString& name : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 id = name.toLongLong(&ok);
        // only the folder the editor opens for that movement counts ("7", not "007")
        if (ok && id > 0 && name == QString::number(id) && Attachments(d.filePath(name)).count() > 0)
            out.insert(id);
    }
    return out;
}

bool Attachments::ensureFolder() const
{
    return !folder_.isEmpty() && store::makePrivateDir(folder_);
}

QStringList Attachments::files() const
{
    QDir d(folder_);
    if (folder_.isEmpty() || !d.exists())
        return {};
    return d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

int Attachments::count() const
{
    QDir d(folder_);
    if (folder_.isEmpty() || !d.exists())
        return 0;
    return int(d.entryList(QDir::Files | QDir::Hidden | QDir::System).size());
}

QString Attachments::targetFor(const QString& sourcePath) const
{
    return pathOf(QFileInfo(sourcePath).fileName());
}

bool Attachments::exists(const QString& fileName) const
{
    return QFileInfo::exists(pathOf(fileName));
}

bool Attachments::import(const QString& sourcePath) const
{
    if (!ensureFolder() || !QFileInfo(sourcePath).isFile())
        return false;
    const QString target = targetFor(sourcePath);
    // a file of the folder chosen again is there already
    if (QFileInfo(sourcePath).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    // Copied under a short name beside the target and renamed over it: the
    // old file stays whole until the new one is, and a name near the file
    // system's limit still has room.
    return store::copyFileReplacing(sourcePath, target);
}

bool Attachments::remove(const QString& fileName) const
{
    // Only a plain name inside the folder: never a path leading elsewhere.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..")
        || fileName == QLatin1String("."))
        return false;
    const QFileInfo fi(pathOf(fileName));
    if (!fi.isFile())
        return false;
    return QFile::remove(fi.filePath());
}

QString Attachments::pathOf(const QString& fileName) const
{
    return folder_ + QLatin1Char('/') + fileName;
}

} // namespace clb::journal
