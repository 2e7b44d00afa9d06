/*
 * Creates folders and files readable by their owner only, setting the permissions after creation,
 * and copies a folder tree the same way. copyTreePrivate recurses through makePrivateDir and
 * makePrivateFile; syncPath flushes one path on its own.
 */
#include "core/store/PrivateFiles.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace clb::store {

namespace {
constexpr QFile::Permissions kFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
} // namespace

bool makePrivateDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Parents are made first by recursion, which stops at the root, whose parent is itself.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makePrivateDir(parent))
        return false;
    // A failed mkdir still counts when the folder exists by now; the mode is set on it either way.
    if (!QDir().mkdir(clean, kDir) && !QFileInfo(clean).isDir())
        return false;
    return QFile::setPermissions(clean, kDir);
}

bool makePrivateFile(const QString& path)
{
    return QFile::setPermissions(path, kFile);
}

bool createPrivateFile(const QString& path)
{
    QFile f(path);
    // NewOnly turns an existing file into a failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFile))
        return false;
    f.close();
    return makePrivateFile(path);
}

bool copyTreePrivate(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isDir() || !makePrivateDir(to))
        return false;
    const QDir src(from);
    const QFileInfoList entries = src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The entries include hidden and system files.
    for (const QFileInfo& e : entries) {
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isSymLink())
            continue;   // a link could lead anywhere; attachments are plain files
        if (e.isDir()) {
            // The first failure ends the copy, leaving what was already copied.
            if (!copyTreePrivate(e.absoluteFilePath(), target))
                return false;
        } else if (!QFile::copy(e.absoluteFilePath(), target) || !makePrivateFile(target)) {
            return false;
        }
    }
    return true;
}

bool syncPath(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace clb::store
