#include "core/store/ArchiveLock.h"
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clb::store {

namespace {

constexpr off_t kWriterByte = 0;
constexpr off_t kUserByte = 1;
// What is read of a lock file: it is written by whoever can write the folder.
constexpr int kMaxHolderBytes = 256;
constexpr int kMaxHostChars = 64;

// Locks of the open file (not of the process): a second opening in the same
// process conflicts, and closing another descriptor of the file keeps them.
bool setLock(int fd, short type, off_t start, off_t len)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool writerHolds(int fd)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kWriterByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// The host the writer wrote, cut to a short line of printable characters.
QString readHost(int fd)
{
    char buf[kMaxHolderBytes];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    if (n <= 0)
        return {};
    const QString text = QString::fromUtf8(buf, int(n));
    QString host;
    for (QChar c : text) {
        if (c == QLatin1Char('\n'))
            break;
        if (c.isPrint())
            host.append(c);
    }
    return host.trimmed().left(kMaxHostChars);
}

// Opens the lock file without following a link and without blocking on
// anything that is not a plain file; -1 when it cannot.
int openLockFile(const QByteArray& path, bool create)
{
    const int flags = (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd;
    do {
        fd = ::open(path.constData(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The path still names the file the lock was taken on: a program that
// released it may have removed it in between.
bool stillThere(int fd, const QByteArray& path)
{
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::lstat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

QString ArchiveLock::fileOf(const QString& archivePath) { return archivePath + QStringLiteral(".lock"); }

QString heldElsewhere(const QString& host)
{
    return host.isEmpty() ? QStringLiteral("aperto da un altro programma")
                          : QStringLiteral("aperto da un altro programma su %1").arg(host);
}

bool ArchiveLock::acquire(const QString& archivePath, Mode mode)
{
    release();
    holder_.clear();
    error_.clear();
    const QByteArray path = QFile::encodeName(fileOf(archivePath));
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = openLockFile(path, mode != Mode::Read);
        if (fd < 0) {
            // nobody made it: nobody writes, and a reader leaves no trace
            if (mode == Mode::Read && errno == ENOENT)
                return true;
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        bool ok = false;
        switch (mode) {
        case Mode::Write:
            ok = setLock(fd, F_WRLCK, kWriterByte, 1) && setLock(fd, F_RDLCK, kUserByte, 1);
            break;
        case Mode::Read:
            ok = setLock(fd, F_RDLCK, kUserByte, 1);
            break;
        case Mode::Exclusive:
            ok = setLock(fd, F_WRLCK, kWriterByte, 2);
            break;
        }
        if (!ok) {
            if (writerHolds(fd))
                holder_ = readHost(fd);
            ::close(fd);
            return false;
        }
        if (!stillThere(fd, path)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        path_ = QString::fromLocal8Bit(path);
        if (mode == Mode::Write) {
            const QByteArray me = QSysInfo::machineHostName().toUtf8() + '\n' + QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, me.constData(), size_t(me.size()), 0) != me.size()) {
                // the lock holds without the host: others are told without it
            }
        }
        return true;
    }
    error_ = QStringLiteral("il file di blocco cambia di continuo");
    return false;
}

void ArchiveLock::release()
{
    if (fd_ < 0)
        return;
    // Removed only while nobody else holds any part of it; a reader's
    // descriptor cannot take the whole lock and leaves the file in place.
    if (setLock(fd_, F_WRLCK, kWriterByte, 2))
        ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

std::optional<QString> ArchiveLock::writerOf(const QString& archivePath)
{
    const int fd = openLockFile(QFile::encodeName(fileOf(archivePath)), false);
    if (fd < 0)
        return std::nullopt;
    std::optional<QString> host;
    if (writerHolds(fd))
        host = readHost(fd);
    ::close(fd);
    return host;
}

} // namespace clb::store
