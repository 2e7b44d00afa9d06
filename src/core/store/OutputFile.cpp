/*
 * Writes files the user asks for so that a failure never leaves a half-written target.
 * writeOutputFile and writeOutputFileThrough share one path: resolve follows symbolic links to the
 * real file, and allowed refuses folders, sockets, avoided files, SQLite databases and read-only
 * files. A device or FIFO is then written in place; anything else is written to a temporary file
 * in the target's folder, flushed and renamed over the target by settle. copyFileReplacing uses
 * the same temporary-and-rename step, without the checks. Every failure becomes one Italian
 * message through fail, with writeErrorText turning errno into words.
 */
#include "core/store/OutputFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clb::store {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Fills *error only when a pointer is given and always returns false, so callers can end with
// "return fail(...)" or "e == 0 || fail(...)".
bool fail(QString* error, const QString& target, const QString& why)
{
    if (error)
        *error = QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(native(target), why);
    return false;
}

// The file a target names once symbolic links are followed; it may not exist yet.
struct Resolved {
    QString path;
    bool exists = false;
    struct stat st {};
    // A character or block device or a FIFO: such a target is written in place, because renaming a
    // regular file over it would replace the node itself.
    bool stream() const { return exists && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)); }
};

// Follows links one by one, at most 40 hops, so the path returned is the real file: its folder
// gets the temporary file and the rename replaces it rather than the link. lstat, not stat, lets
// each link be seen. A missing last component (ENOENT) is not an error, since the target will be
// created.
bool resolve(const QString& target, Resolved* out, QString* why)
{
    QString p = QFileInfo(target).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray enc = QFile::encodeName(p);
        struct stat st {};
        if (::lstat(enc.constData(), &st) != 0) {
            if (errno != ENOENT) {
                *why = writeErrorText(errno);
                return false;
            }
            out->path = p;
            out->exists = false;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            out->path = p;
            out->exists = true;
            out->st = st;
            return true;
        }
        char buf[PATH_MAX];
        // readlink adds no terminating zero, so the byte count n sizes the QByteArray and one byte
        // of the buffer stays spare.
        const ssize_t n = ::readlink(enc.constData(), buf, sizeof buf - 1);
        if (n < 0) {
            *why = writeErrorText(errno);
            return false;
        }
        QString link = QFile::decodeName(QByteArray(buf, int(n)));
        // A relative link is read against the folder holding the link: /a/b/x pointing to ../y
        // gives /a/b/../y, cleaned to /a/y.
        if (QDir::isRelativePath(link))
            link = QFileInfo(p).absolutePath() + QLatin1Char('/') + link;
        p = QDir::cleanPath(link);
    }
    *why = QStringLiteral("troppi collegamenti simbolici");
    return false;
}

bool isDatabase(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Compares the 16-byte header at the start of every SQLite database file, its terminating zero
    // included; a file that cannot be opened counts as no database.
    return f.read(16) == QByteArray("SQLite format 3", 16);
}

// Matches by device and inode, so another spelling of an avoided file or a link to it is still
// caught; an empty name or one that cannot be stat'ed never matches.
bool sameFile(const struct stat& st, const QString& other)
{
    struct stat o {};
    return !other.isEmpty() && ::stat(QFile::encodeName(other).constData(), &o) == 0 && o.st_dev == st.st_dev
           && o.st_ino == st.st_ino;
}

// Whether the resolved target may be written; the reason when not.
bool allowed(const Resolved& r, const QStringList& avoid, QString* why)
{
    // A target that does not exist yet is always allowed.
    if (!r.exists)
        return true;
    const mode_t m = r.st.st_mode;
    if (S_ISDIR(m)) {
        *why = QStringLiteral("è una cartella");
        return false;
    }
    if (S_ISSOCK(m)) {
        *why = QStringLiteral("non è un file");
        return false;
    }
    // Devices and FIFOs skip the avoid, database and read-only checks.
    if (r.stream())
        return true;
    for (const QString& a : avoid)
        if (sameFile(r.st, a)) {
            *why = QStringLiteral("è l'archivio che si sta leggendo");
            return false;
        }
    if (isDatabase(r.path)) {
        *why = QStringLiteral("è un archivio, non lo si sostituisce con un'esportazione");
        return false;
    }
    // The mode bits too: the superuser passes access() on any file.
    if ((m & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(QFile::encodeName(r.path).constData(), W_OK) != 0) {
        *why = QStringLiteral("il file è in sola lettura");
        return false;
    }
    return true;
}

// errno of the first failure, 0 when every byte went out.
int writeAll(int fd, const char* data, qint64 size)
{
    // Loops over short writes, at most 1 MiB per call; EINTR retries, and a write of zero bytes is
    // taken as a full disk.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 20)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

// A new file under a short name in `dir`: a long target name plus a suffix
// could pass the file system's limit. With `mode` < 0 the umask decides.
int makeTemp(const QString& dir, int mode, QString* path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Up to 100 random names are tried: O_EXCL makes a name already taken fail with EEXIST and
    // another is drawn, while any other error ends at once with errno as open left it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = dir + QStringLiteral("/.clb-");
        for (int i = 0; i < 8; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              mode < 0 ? 0666 : mode);
        if (fd >= 0) {
            // fchmod sets the exact mode, which the umask may have narrowed at open; if it fails
            // the new file is removed and fchmod's errno is restored for the caller.
            if (mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0) {
                const int e = errno;
                ::close(fd);
                ::unlink(QFile::encodeName(name).constData());
                errno = e;
                return -1;
            }
            *path = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Flushes the folder so the rename itself reaches the disk; its failures are not reported.
void syncFolder(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Flushes the finished temporary file and renames it over `final`; errno or 0.
int settle(const QString& tmp, const QString& final)
{
    // Reopens the closed temporary file to fsync its data before the rename, so after a crash the
    // target holds either the old content or the whole new one. The first error wins, the rename
    // runs only when nothing failed, and the caller removes the temporary file on failure.
    const QByteArray t = QFile::encodeName(tmp);
    const int fd = ::open(t.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int e = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e == 0 && ::rename(t.constData(), QFile::encodeName(final).constData()) != 0)
        e = errno;
    if (e == 0)
        syncFolder(QFileInfo(final).absolutePath());
    return e;
}

// Streams a file's bytes into an open descriptor; errno or 0.
int copyInto(const QString& from, int fd)
{
    QFile in(from);
    // A source that cannot be opened, or a failed read, is reported as EIO.
    if (!in.open(QIODevice::ReadOnly))
        return EIO;
    QByteArray buf;
    while (!in.atEnd()) {
        buf = in.read(1 << 20);
        // An empty read without an error flag is just the end of the file.
        if (buf.isEmpty() && in.error() != QFileDevice::NoError)
            return EIO;
        if (const int e = writeAll(fd, buf.constData(), buf.size()))
            return e;
    }
    return 0;
}

int openStream(const QString& path)
{
    // O_NOCTTY keeps a terminal device from becoming the process's controlling terminal.
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
}

// The mode a replaced file keeps, or -1 for the umask's.
int modeFor(const Resolved& r) { return r.exists ? int(r.st.st_mode & 07777) : -1; }

} // namespace

QString writeErrorText(int errnum)
{
    // Full disk, exceeded quota and file too large all read "disco pieno".
    if (errnum == ENOSPC || errnum == EDQUOT || errnum == EFBIG)
        return QStringLiteral("disco pieno");
    return QString::fromLocal8Bit(std::strerror(errnum));
}

QString writeErrorText(const QFileDevice& file)
{
    // The file's own text is often "Unknown error": the system's code, read
    // right after the failure, says more.
    const int e = errno;
    // Uses errno as the caller left it; when it is no full-disk code, the file's own text is
    // matched against the system's words for each of the three.
    if (e == ENOSPC || e == EDQUOT || e == EFBIG)
        return writeErrorText(e);
    for (int full : {ENOSPC, EDQUOT, EFBIG})
        if (file.errorString() == QString::fromLocal8Bit(std::strerror(full)))
            return writeErrorText(full);
    return file.errorString();
}

bool writeOutputFile(const QString& target, const QByteArray& bytes, QString* error, const QStringList& avoid)
{
    if (error)
        error->clear();
    Resolved r;
    QString why;
    // why stays empty only for an empty target, because resolve and allowed set it on every false
    // return.
    if (target.isEmpty() || !resolve(target, &r, &why) || !allowed(r, avoid, &why))
        return fail(error, target, why.isEmpty() ? QStringLiteral("nome mancante") : why);
    // A device or FIFO gets the bytes directly; a close error is reported only when the writes
    // themselves succeeded.
    if (r.stream()) {
        const int fd = openStream(r.path);
        if (fd < 0)
            return fail(error, target, writeErrorText(errno));
        int e = writeAll(fd, bytes.constData(), bytes.size());
        if (::close(fd) != 0 && e == 0)
            e = errno;
        return e == 0 || fail(error, target, writeErrorText(e));
    }
    QString tmp;
    // The temporary file sits in the target's folder so the rename stays on one file system; it
    // takes a replaced file's mode, or the umask's for a new one.
    const int fd = makeTemp(QFileInfo(r.path).absolutePath(), modeFor(r), &tmp);
    if (fd < 0)
        return fail(error, target, writeErrorText(errno));
    int e = writeAll(fd, bytes.constData(), bytes.size());
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e == 0)
        e = settle(tmp, r.path);
    // On any failure the temporary file is removed and the target is left as it was.
    if (e != 0) {
        ::unlink(QFile::encodeName(tmp).constData());
        return fail(error, target, writeErrorText(e));
    }
    return true;
}

bool writeOutputFileThrough(const QString& target, const PathWriter& write, QString* error, const QStringList& avoid)
{
    if (error)
        error->clear();
    Resolved r;
    QString why;
    if (target.isEmpty() || !resolve(target, &r, &why) || !allowed(r, avoid, &why))
        return fail(error, target, why.isEmpty() ? QStringLiteral("nome mancante") : why);
    // A device or FIFO has no folder of its own to write beside: the file is
    // made in the temporary folder and then sent through.
    const bool stream = r.stream();
    QString tmp;
    // A device or FIFO has no folder to rename into, so its temporary file goes to the system
    // temporary folder with mode 0600.
    const int fd = makeTemp(stream ? QDir::tempPath() : QFileInfo(r.path).absolutePath(), stream ? 0600 : modeFor(r),
                            &tmp);
    if (fd < 0)
        return fail(error, target, writeErrorText(errno));
    // The mode of the temporary file is recorded before the writer runs, to be put back
    // afterwards.
    struct stat made {};
    ::fstat(fd, &made);
    ::close(fd);
    const QByteArray t = QFile::encodeName(tmp);
    QString writerWhy;
    if (!write(tmp, &writerWhy)) {
        ::unlink(t.constData());
        // The writer names the file it was given; the user knows the target.
        writerWhy.replace(native(tmp), native(target));
        // Both the native and the given spelling are replaced, so a message naming the temporary
        // file names the target.
        writerWhy.replace(tmp, target);
        if (error)
            *error = writerWhy.isEmpty() ? QStringLiteral("Impossibile scrivere il file \"%1\".").arg(native(target))
                                         : writerWhy;
        return false;
    }
    int e = 0;
    // For a device or FIFO the finished file is copied into it and then removed.
    if (stream) {
        const int out = openStream(r.path);
        if (out < 0) {
            e = errno;
        } else {
            e = copyInto(tmp, out);
            if (::close(out) != 0 && e == 0)
                e = errno;
        }
    } else {
        // A writer may have made the file anew: the mode chosen above stays.
        ::chmod(t.constData(), made.st_mode & 07777);
        e = settle(tmp, r.path);
    }
    // The temporary file is removed after a failure, and always for a stream, whose copy has
    // already gone out.
    if (e != 0 || stream)
        ::unlink(t.constData());
    return e == 0 || fail(error, target, writeErrorText(e));
}

bool copyFileReplacing(const QString& source, const QString& destination, QString* error)
{
    if (error)
        error->clear();
    QString tmp;
    // No link or type checks here; the copy is 0600 whatever the source's mode, and the
    // destination changes only at the final rename.
    const int fd = makeTemp(QFileInfo(destination).absolutePath(), 0600, &tmp);
    if (fd < 0)
        return fail(error, destination, writeErrorText(errno));
    int e = copyInto(source, fd);
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e == 0)
        e = settle(tmp, destination);
    if (e != 0) {
        ::unlink(QFile::encodeName(tmp).constData());
        return fail(error, destination, writeErrorText(e));
    }
    return true;
}

} // namespace clb::store
