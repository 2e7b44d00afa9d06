#include "core/store/Archives.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include "core/store/ArchiveLock.h"
#include "core/store/Database.h"
#include "core/store/PrivateFiles.h"

namespace clb::store::archives {

namespace {
const QString kForbidden = QStringLiteral("*/:<>?\\|");
const QString kSuffix = QStringLiteral(".clb");

QString partOf(const QString& path) { return path + QStringLiteral(".part"); }

void removeFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(journalOf(path));
}

// Copies with the engine's online backup. All at once (pagesPerStep < 0)
// the source stays locked for reading throughout; in steps, a writer gets
// in between two and the engine starts over from a consistent state.
int engineBackup(sqlite3* to, sqlite3* from, int pagesPerStep)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        return sqlite3_errcode(to);
    // Busy is final: the engine's busy handler has waited already. The
    // rounds are bounded: a source rewritten without pause would start the
    // copy over for ever.
    int rc = sqlite3_backup_step(b, pagesPerStep);
    for (int round = 0; pagesPerStep > 0 && rc == SQLITE_OK && round < 1'000'000; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        rc = sqlite3_backup_step(b, pagesPerStep);
    }
    const int finished = sqlite3_backup_finish(b);
    return rc == SQLITE_DONE && finished == SQLITE_OK ? SQLITE_DONE : (rc == SQLITE_DONE ? finished : rc);
}

// A private copy of the archive made by the engine's online backup, which
// reads through the engine (rolling back an interrupted save first). On
// failure `why` (when given) says what stopped it.
bool engineCopy(const QString& source, const QString& copy, QString* why = nullptr, int pagesPerStep = -1)
{
    QString reason;
    auto failed = [&](const QString& r) {
        if (reason.isEmpty())
            reason = r;
        return false;
    };
    removeFile(copy);
    bool done = QFileInfo(source).isFile() ? true : failed(QStringLiteral("L'archivio non esiste più."));
    if (done && !createPrivateFile(copy))
        done = failed(QStringLiteral("Impossibile creare il file \"%1\".").arg(QDir::toNativeSeparators(copy)));
    try {
        if (done) {
            Database from;
            from.openRaw(source, false);
            Database to;
            to.openRaw(copy, false);
            const int rc = engineBackup(to.handle(), from.handle(), pagesPerStep);
            done = rc == SQLITE_DONE;
            if (!done)
                failed(engineErrorSentence(rc));
            if (done && to.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
                done = failed(QStringLiteral("La copia non ha superato il controllo: l'archivio è danneggiato."));
        }
    } catch (const DbError& e) {
        done = failed(e.message());
    }
    if (done && !(!QFileInfo::exists(journalOf(copy)) && makePrivateFile(copy) && syncPath(copy)))
        done = failed(QStringLiteral("Impossibile completare la scrittura della copia."));
    if (!done)
        removeFile(copy);
    if (why)
        *why = reason;
    return done;
}

// Puts the finished copy in place in one step. Replacing an archive removes
// its journal first: left there it would be replayed into the new file.
bool place(const QString& copy, const QString& destination, bool replace)
{
    bool ok = false;
    if (replace) {
        if (QFileInfo::exists(destination))
            settle(destination);
        QFile::remove(journalOf(destination));
        ok = !QFileInfo::exists(journalOf(destination))
             && std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(destination).constData()) == 0;
    } else {
        // link fails when the destination exists: never replaces, with no race;
        // where the file system has no links, a rename that refuses to replace
        ok = ::link(QFile::encodeName(copy).constData(), QFile::encodeName(destination).constData()) == 0;
        if (!ok && errno != EEXIST)
            ok = QFile::rename(copy, destination);
        QFile::remove(copy);
    }
    if (!ok)
        QFile::remove(copy);
    syncPath(QFileInfo(destination).absolutePath());
    return ok;
}

QString cbOf(const QString& folder) { return folder + QStringLiteral("/cb"); }
QString stagedCb(const QString& folder) { return folder + QStringLiteral("/cb.nuovo"); }

// Copies the attachments (fromCb, or nothing when it is empty) beside the
// destination's own, to be swapped in once the archive file is in place.
bool stageAttachments(const QString& fromCb, const QString& toFolder)
{
    const QString staged = stagedCb(toFolder);
    QDir(staged).removeRecursively();
    if (!makePrivateDir(toFolder))
        return false;
    const bool ok = fromCb.isEmpty() ? makePrivateDir(staged) : copyTreePrivate(fromCb, staged);
    if (!ok)
        QDir(staged).removeRecursively();
    return ok;
}

bool swapAttachments(const QString& toFolder)
{
    const QString cb = cbOf(toFolder);
    const QString old = toFolder + QStringLiteral("/cb.vecchio");
    QDir(old).removeRecursively();
    if (QFileInfo::exists(cb) && !QDir().rename(cb, old))
        return false;
    if (!QDir().rename(stagedCb(toFolder), cb)) {
        QDir().rename(old, cb);
        return false;
    }
    QDir(old).removeRecursively();
    return true;
}

enum class Attach { None, IfAny, Always };

// The copy of an archive with its attachments: archive file and attachments
// are both made ready first, then put in place.
bool transfer(const QString& source, const QString& destination, bool replace, Attach attach, QString* why = nullptr,
              int pagesPerStep = -1)
{
    if (!replace && QFileInfo::exists(destination))
        return false;
    // nobody opens the archive being replaced while it is
    ArchiveLock lock;
    if (replace && QFileInfo::exists(destination) && !lock.acquire(destination, ArchiveLock::Mode::Exclusive))
        return false;
    const QString fromFolder = attachmentsFolder(source);
    const QString toFolder = attachmentsFolder(destination);
    const QString fromCb = fromFolder.isEmpty() ? QString() : cbOf(fromFolder);
    const bool hasCb = !fromCb.isEmpty() && QFileInfo(fromCb).isDir();
    const bool carry = attach == Attach::Always || (attach == Attach::IfAny && hasCb);
    if (carry && toFolder.isEmpty())
        return false;
    const QString copy = partOf(destination);
    if (!engineCopy(source, copy, why, pagesPerStep))
        return false;
    if (carry && !stageAttachments(hasCb ? fromCb : QString(), toFolder)) {
        removeFile(copy);
        return false;
    }
    if (!place(copy, destination, replace)) {
        if (carry)
            QDir(stagedCb(toFolder)).removeRecursively();
        return false;
    }
    return !carry || swapAttachments(toFolder);
}

} // namespace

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

QString nameProblemText(NameProblem problem)
{
    switch (problem) {
    case NameProblem::Blank:
        return QStringLiteral("Inserire il nome dell'archivio!");
    case NameProblem::Invalid:
        return QStringLiteral("Il nome dell'archivio non è valido: non può contenere i caratteri * / : < > ? \\ | "
                              "né essere composto da soli punti.");
    case NameProblem::None:
        break;
    }
    return QString();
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

QString journalOf(const QString& archivePath) { return archivePath + QStringLiteral("-journal"); }

bool isArchiveFileName(const QString& fileName)
{
    if (!fileName.endsWith(kSuffix))
        return false;
    return checkName(fileName.left(fileName.size() - kSuffix.size())) == NameProblem::None;
}

QString attachmentsFolder(const QString& archivePath)
{
    const QFileInfo fi(archivePath);
    if (!isArchiveFileName(fi.fileName()))
        return {};
    const QString name = fi.fileName().left(fi.fileName().size() - kSuffix.size());
    return fi.absolutePath() + QLatin1Char('/') + name;
}

bool settle(const QString& path)
{
    const QString journal = journalOf(path);
    if (!QFileInfo::exists(journal))
        return true;
    if (!QFileInfo(path).isFile())
        return false;   // a journal without its archive: the caller decides
    try {
        Database db;
        db.openRaw(path, false);
        // taking the write lock makes the engine roll back a hot journal and
        // proves no other program is in the middle of a save
        db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        db.exec(QStringLiteral("COMMIT"));
        db.close();
    } catch (const DbError&) {
        return false;
    }
    QFile::remove(journal);
    return !QFileInfo::exists(journal);
}

std::optional<QString> openElsewhere(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    ArchiveLock lock;
    if (lock.acquire(path, ArchiveLock::Mode::Exclusive) || !lock.error().isEmpty())
        return std::nullopt;   // free, or no lock to tell by: the action says how it went
    return lock.holder();
}

QString inUseRefusal(const QString& path, const QString& host, const QString& what)
{
    return QStringLiteral("L'archivio \"%1\" è %2: non può essere %3. Chiuderlo nell'altro programma e riprovare.")
        .arg(QFileInfo(path).fileName(), heldElsewhere(host), what);
}

bool rename(const QString& oldPath, const QString& newPath)
{
    if (QFileInfo::exists(newPath) || !QFileInfo(oldPath).isFile())
        return false;
    ArchiveLock lock;
    if (!lock.acquire(oldPath, ArchiveLock::Mode::Exclusive))
        return false;
    if (!settle(oldPath))
        return false;
    // a journal without its archive would be replayed into the renamed one
    QFile::remove(journalOf(newPath));
    const QString oldFolder = attachmentsFolder(oldPath);
    const QString newFolder = attachmentsFolder(newPath);
    const bool carry = !oldFolder.isEmpty() && QFileInfo(oldFolder).isDir();
    if (carry && (newFolder.isEmpty() || QFileInfo::exists(newFolder)))
        return false;
    if (!QFile::rename(oldPath, newPath))
        return false;
    if (carry && !QDir().rename(oldFolder, newFolder)) {
        QFile::rename(newPath, oldPath);
        return false;
    }
    syncPath(QFileInfo(newPath).absolutePath());
    return true;
}

bool duplicate(const QString& path, const QString& newPath, QString* why)
{
    return transfer(path, newPath, false, Attach::IfAny, why);
}

bool backup(const QString& path, const QString& target, QString* why, int pagesPerStep)
{
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return false;
    return makePrivateDir(QFileInfo(target).absolutePath())
           && transfer(path, target, true, Attach::Always, why, pagesPerStep);
}

bool restore(const QString& backupPath, const QString& destination)
{
    if (!isArchiveFileName(QFileInfo(destination).fileName()))
        return false;
    if (QFileInfo(backupPath).canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
        return settle(destination);
    return transfer(backupPath, destination, true, Attach::IfAny);
}

bool remove(const QString& path)
{
    ArchiveLock lock;
    if (QFileInfo::exists(path) && !lock.acquire(path, ArchiveLock::Mode::Exclusive))
        return false;
    settle(path);
    if (!QFile::remove(path))
        return false;
    QFile::remove(journalOf(path));
    const QString folder = attachmentsFolder(path);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        QDir(folder).removeRecursively();
    return true;
}

bool hasAttachments(const QString& path)
{
    const QString folder = attachmentsFolder(path);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    return it.hasNext();
}

} // namespace clb::store::archives
