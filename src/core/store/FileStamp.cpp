/*
 * Identifies a file's exact on-disk state by a stamp built from stat fields, and keeps a short
 * list of archives known to have been closed cleanly. The list file holds one line per archive,
 * with the stamp, a tab and the canonical path. isClean needs its line to match exactly. remember
 * rewrites the list with a fresh stamp on top, and forget drops the archive's line.
 */
#include "core/store/FileStamp.h"
#include "core/store/PrivateFiles.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <sys/stat.h>

namespace clb::store {

namespace {

// Enough for the archives one uses; the oldest fall off.
constexpr int kKept = 32;

QString key(const QString& archive)
{
    // Resolves links and relative forms, so one archive always has one key. A missing file gives
    // an empty path, which FileStamp::of refuses.
    return QFileInfo(archive).canonicalFilePath();
}

QStringList readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A missing or unreadable list gives no lines, so no archive counts as clean.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat st {};
    // Only an existing regular file gets a stamp.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // The stamp combines device, inode, size, and modification and status-change times to the
    // nanosecond, so a change to any of them gives a different stamp.
    return FileStamp{QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
                         .arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino)).arg(qlonglong(st.st_size))
                         .arg(qlonglong(st.st_mtim.tv_sec)).arg(qlonglong(st.st_mtim.tv_nsec))
                         .arg(qlonglong(st.st_ctim.tv_sec)).arg(qlonglong(st.st_ctim.tv_nsec))};
}

// One line per archive: its stamp, a tab, its path.
bool CleanArchives::isClean(const QString& archive) const
{
    const QString path = key(archive);
    const std::optional<FileStamp> now = FileStamp::of(path);
    if (!now)
        return false;
    const QString line = now->text + QLatin1Char('\t') + path;
    for (const QString& l : readLines(file_))
        if (l == line)
            return true;
    return false;
}

void CleanArchives::remember(const QString& archive) const
{
    keep(archive, true);
}

void CleanArchives::forget(const QString& archive) const
{
    keep(archive, false);
}

void CleanArchives::keep(const QString& archive, bool withStamp) const
{
    const QString path = key(archive);
    const std::optional<FileStamp> now = withStamp ? FileStamp::of(path) : std::nullopt;
    QStringList lines;
    // The new line goes first, so the newest stay at the top and the oldest beyond kKept are
    // dropped.
    if (now)
        lines << now->text + QLatin1Char('\t') + path;
    for (const QString& l : readLines(file_))
        if (l.section(QLatin1Char('\t'), 1) != path && lines.size() < kKept)
            lines << l;
    // QSaveFile replaces the list only on commit, so a failed write leaves the previous list
    // whole.
    QSaveFile f(file_);
    if (!f.open(QIODevice::WriteOnly))
        return;   // not remembered: the next opening checks the archive
    f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    if (f.commit())
        makePrivateFile(file_);
}

} // namespace clb::store
