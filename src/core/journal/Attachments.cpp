#include "core/journal/Attachments.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "core/store/PrivateFiles.h"
#include "core/store/TDM.h"

namespace clb::journal {

QString Attachments::folderFor(const QString& root, qint64 movementId)
{
    QString r = root;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r + QLatin1Char('/') + QString::number(movementId);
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

int Attachments::count() const { return store::TDM::CountFiles(folder_); }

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
    if (!ensureFolder())
        return false;
    return store::TDM::CopiaFile(sourcePath, targetFor(sourcePath));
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
