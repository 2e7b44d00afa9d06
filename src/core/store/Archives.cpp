#include "core/store/Archives.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "core/store/TDM.h"

namespace clb::store::archives {

namespace {
const QString kForbidden = QStringLiteral("*/:<>?\\|");
}

QStringList list(const QString& archiveDir)
{
    QDir dir(archiveDir);
    QStringList out;
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.clb")}, QDir::Files | QDir::Hidden,
                                                   QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : files)
        out.append(fi.absoluteFilePath());
    return out;
}

QString displayName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    const int at = name.indexOf(QStringLiteral(".clb"));
    if (at >= 0)
        name.remove(at, 4);
    return name;
}

QString stripForbidden(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed) {
        if (!kForbidden.contains(c) && c != QDir::separator() && c.unicode() >= 0x20)
            out.append(c);
    }
    return out;
}

NameProblem checkName(const QString& name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return NameProblem::Blank;
    if (stripForbidden(name) != name)
        return NameProblem::Invalid;
    bool onlyDots = true;
    for (QChar c : t)
        onlyDots = onlyDots && c == QLatin1Char('.');
    return onlyDots ? NameProblem::Invalid : NameProblem::None;
}

QString pathFor(const QString& archiveDir, const QString& name)
{
    QString dir = archiveDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + name + QStringLiteral(".clb");
}

QString backupName(const QString& fileName, const QDate& today)
{
    QString name = QStringLiteral("%1_%2-%3-%4").arg(fileName).arg(today.day()).arg(today.month()).arg(today.year());
    const int at = name.indexOf(QStringLiteral(".clb"));
    if (at >= 0)
        name.remove(at, 4);
    return name;
}

bool rename(const QString& oldPath, const QString& newPath)
{
    if (QFileInfo::exists(newPath) || !QFile::rename(oldPath, newPath))
        return false;
    // the attachments folder is named as the file without its last extension
    const QFileInfo from(oldPath), to(newPath);
    const QString oldFolder = from.absolutePath() + QLatin1Char('/') + TDM::ExtractFileNameEX(oldPath);
    const QString newFolder = to.absolutePath() + QLatin1Char('/') + TDM::ExtractFileNameEX(newPath);
    if (QFileInfo(oldFolder).isDir() && !QFileInfo::exists(newFolder))
        QDir().rename(oldFolder, newFolder);
    return true;
}

bool duplicate(const QString& path, const QString& newPath)
{
    if (QFileInfo::exists(newPath))
        return false;
    return QFile::copy(path, newPath);
}

} // namespace clb::store::archives