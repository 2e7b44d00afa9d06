/*
 * Names, writes, rotates, inspects and restores an archive's automatic backups, and keeps the note
 * of failed ones. A backup's name carries the archive's base name and the moment it was taken.
 * takenAt() parses that name back, and list() keeps only files that parse, so rotation ignores
 * every other file in the folder. take() copies the archive through archives::backup into a
 * staging folder, moves the attachments folder and then the archive file into place, and calls
 * rotate(). rotate() applies retained() to list()'s newest-first order. removeLeftovers() runs
 * before every take and rotate.
 */
#include "core/store/Backups.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <set>
#include <sqlite3.h>
#include "core/store/Archives.h"
#include "core/store/Database.h"
#include "core/store/ArchiveSettings.h"
#include "core/store/PrivateFiles.h"

namespace clb::store::backups {

namespace {

const QString kSuffix = QStringLiteral(".clb");
// Prefix of the staging folder of a take in progress; removeLeftovers() deletes any folder whose
// name starts with it.
const QString kStaging = QStringLiteral(".in-corso-");
// the note is ours, but a file of the program folder is read with a bound all the same
constexpr qint64 kMaxNote = 64 * 1024;

// The archive's name as a backup carries it: a file name without ".clb"
// and without what a file name may not hold.
QString baseOf(const QString& archivePath)
{
    QString name = QFileInfo(archivePath).fileName();
    if (name.endsWith(kSuffix))
        name.chop(kSuffix.size());
    name = archives::stripForbidden(name).trimmed();
    // When checkName reports any problem with what is left, every such archive shares the
    // "archivio" folder and file prefix.
    return archives::checkName(name) == archives::NameProblem::None ? name : QStringLiteral("archivio");
}

// "2026-12-14_16-20-05" with an optional "_2"
const QRegularExpression& stampPattern()
{
    // Captures 1 to 6 are the date and time fields read by takenAt(); capture 7, the serial, is
    // not read, so a "_2" backup takes the same moment as the first one.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})_(\\d{2})-(\\d{2})-(\\d{2})(?:_(\\d{1,3}))?$"));
    return re;
}

qint64 treeBytes(const QString& folder)
{
    qint64 total = 0;
    // Hidden and system files in subfolders are counted too, so Entry::bytes covers the whole
    // attachments tree.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Assumes the name ends with ".clb" and drops those four characters, giving the name of the
// backup's attachments folder.
QString stemOf(const QString& fileName) { return fileName.left(fileName.size() - kSuffix.size()); }

void removeBackup(const QString& path)
{
    // the file first: a folder left without it is a leftover, never a backup without attachments
    QFile::remove(path);
    QFile::remove(archives::journalOf(path));
    const QString folder = archives::attachmentsFolder(path);
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

// What a backup cut short (a crash, a power cut) left: the staging folders,
// and attachment folders whose archive file never arrived.
void removeLeftovers(const QString& folder, const QString& archivePath)
{
    const QFileInfoList dirs = QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& d : dirs) {
        const QString name = d.fileName();
        const bool staging = name.startsWith(kStaging);
        // A folder counts as an orphan only when its name parses as one of this archive's backups
        // and no file of that name plus ".clb" sits beside it; folders of other names are kept.
        const bool orphan = takenAt(name + kSuffix, archivePath) && !QFileInfo::exists(d.absoluteFilePath() + kSuffix);
        if (staging || orphan)
            QDir(d.absoluteFilePath()).removeRecursively();
    }
}

QString plainReason(const QString& why)
{
    // the engine's sentence speaks of changes not saved: here the archive is untouched
    if (why.startsWith(engineErrorSentence(SQLITE_FULL)))
        return QStringLiteral("il disco è pieno.");
    if (why.isEmpty())
        return QStringLiteral("la copia non è stata scritta.");
    return why;
}

} // namespace

std::vector<bool> retained(const std::vector<QDateTime>& taken, const QDate& today, const Retention& keep)
{
    std::vector<bool> out(taken.size(), false);
    std::vector<size_t> order;
    for (size_t i = 0; i < taken.size(); ++i) {
        // Invalid or future moments stay, and are left out of the ranking, so they neither fill a
        // period nor push others out.
        if (!taken[i].isValid() || taken[i].date() > today)
            out[i] = true;
        else
            order.push_back(i);
    }
    // newest first; of two taken at the same moment, the first in the list (list() gives the later serial first)
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return taken[a] > taken[b]; });
    if (order.empty())
        return out;
    // The newest stays even when every count in keep is zero.
    out[order.front()] = true;
    // Walks newest first: the first backup met in a new period is that period's newest and stays.
    // The walk stops once `periods` distinct periods are seen. For example, with daily 2 and
    // backups at Mon 18:00, Mon 09:00, Sun 20:00 and Fri 10:00, it keeps Mon 18:00 and Sun 20:00.
    // Days without a backup never use up a slot.
    auto rule = [&](int periods, auto periodOf) {
        std::set<qint64> seen;
        for (size_t i : order) {
            if (int(seen.size()) >= periods)
                break;
            // The rules only ever set entries to true, so a backup kept by one rule is never
            // dropped by another.
            if (seen.insert(periodOf(taken[i].date())).second)
                out[i] = true;
        }
    };
    rule(keep.daily, [](const QDate& d) { return d.toJulianDay(); });
    rule(keep.weekly, [](const QDate& d) {
        int year = 0;
        const int week = d.weekNumber(&year);   // ISO weeks: Monday to Sunday
        // Weeks are at most 53, so year*100+week is unique. The year is the ISO one weekNumber
        // gives, so days at the turn of the year fall in the week they belong to.
        return qint64(year) * 100 + week;
    });
    // year*100+month gives each month a distinct key.
    rule(keep.monthly, [](const QDate& d) { return qint64(d.year()) * 100 + d.month(); });
    return out;
}

QString folderFor(const QString& backupDir, const QString& archivePath)
{
    return backupDir + QLatin1Char('/') + baseOf(archivePath);
}

QString fileNameFor(const QString& archivePath, const QDateTime& when, int serial)
{
    // The moment to the second; two takes in the same second are told apart by the serial.
    QString name = baseOf(archivePath) + QLatin1Char('_') + when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    if (serial > 1)
        name += QLatin1Char('_') + QString::number(serial);
    return name + kSuffix;
}

std::optional<QDateTime> takenAt(const QString& fileName, const QString& archivePath)
{
    const QString prefix = baseOf(archivePath) + QLatin1Char('_');
    if (!fileName.startsWith(prefix) || !fileName.endsWith(kSuffix))
        return std::nullopt;
    // The text between the prefix and ".clb", which must match the stamp pattern as a whole.
    const QString stamp = fileName.mid(prefix.size(), fileName.size() - prefix.size() - kSuffix.size());
    const QRegularExpressionMatch m = stampPattern().match(stamp);
    if (!m.hasMatch())
        return std::nullopt;
    auto n = [&](int i) { return m.captured(i).toInt(); };
    const QDate day(n(1), n(2), n(3));
    const QTime time(n(4), n(5), n(6));
    // The pattern admits month 13 or hour 25; QDate and QTime validity rejects them.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time);
}

std::vector<Entry> list(const QString& backupDir, const QString& archivePath)
{
    std::vector<Entry> out;
    const QFileInfoList files = QDir(folderFor(backupDir, archivePath))
                                    .entryInfoList({QStringLiteral("*.clb")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& f : files) {
        const std::optional<QDateTime> when = takenAt(f.fileName(), archivePath);
        if (!when)
            continue;
        const QString folder = archives::attachmentsFolder(f.absoluteFilePath());
        out.push_back({f.absoluteFilePath(), *when, f.size() + (folder.isEmpty() ? 0 : treeBytes(folder))});
    }
    // names sort by time within an archive, serials last
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        // On equal moments the larger path comes first: for the same stem, "_2.clb" sorts above
        // ".clb" because '_' is greater than '.'.
        return a.taken != b.taken ? a.taken > b.taken : a.path > b.path;
    });
    return out;
}

bool take(const QString& archivePath, const QString& backupDir, const QDateTime& now, const Retention& keep,
          QString* why, QString* written)
{
    // Reasons go through plainReason(), so an empty reason still yields a sentence.
    auto fail = [&](const QString& reason) {
        if (why)
            *why = plainReason(reason);
        return false;
    };
    if (!QFileInfo(archivePath).isFile())
        return fail(QStringLiteral("l'archivio non esiste più."));
    const QString folder = folderFor(backupDir, archivePath);
    // Checks separately that a folder is really at that path after makePrivateDir().
    if (!makePrivateDir(folder) || !QFileInfo(folder).isDir())
        return fail(QStringLiteral("impossibile creare la cartella dei backup \"%1\".").arg(QDir::toNativeSeparators(folder)));
    // Cleaning first frees names whose orphaned attachment folders would otherwise block them in
    // the loop below.
    removeLeftovers(folder, archivePath);

    QString name;
    // A serial is free only when neither its file nor its attachments folder exists, so a new
    // backup never takes over an older folder; at most 999 serials are tried.
    for (int serial = 1; serial < 1000 && name.isEmpty(); ++serial) {
        const QString candidate = fileNameFor(archivePath, now, serial);
        if (!QFileInfo::exists(folder + QLatin1Char('/') + candidate)
            && !QFileInfo::exists(folder + QLatin1Char('/') + stemOf(candidate)))
            name = candidate;
    }
    if (name.isEmpty())
        return fail(QStringLiteral("troppi backup nello stesso secondo."));
    const QString target = folder + QLatin1Char('/') + name;
    const QString targetFolder = folder + QLatin1Char('/') + stemOf(name);

    // Everything is written in a staging folder; the attachments' folder
    // moves out first and the archive file last, so a backup is listed only
    // once it is whole.
    const QString staging = folder + QLatin1Char('/') + kStaging + stemOf(name);
    const QString staged = staging + QLatin1Char('/') + name;
    // target and targetFolder were free when chosen, so removing them removes only what this take
    // moved in.
    auto abandon = [&](const QString& reason) {
        QDir(staging).removeRecursively();
        QDir(targetFolder).removeRecursively();
        QFile::remove(target);
        return fail(reason);
    };
    QString reason;
    if (!makePrivateDir(staging))
        return abandon(QStringLiteral("impossibile scrivere nella cartella dei backup \"%1\".")
                           .arg(QDir::toNativeSeparators(folder)));
    // steps: a write in the program meanwhile waits for one step, not for the whole copy
    if (!archives::backup(archivePath, staged, &reason, 256))
        return abandon(reason);
    // The attachments folder the copy wrote under staging moves first; std::rename then moves the
    // archive file. If the file fails to move, abandon() removes the folder already moved.
    if (!QDir().rename(staging + QLatin1Char('/') + stemOf(name), targetFolder)
        || std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0)
        return abandon(QStringLiteral("impossibile completare la scrittura del backup."));
    QDir(staging).removeRecursively();
    syncPath(folder);
    if (written)
        *written = target;
    // Rotation runs only after a successful take, using the day of `now`, and its outcome does not
    // change take()'s result.
    rotate(backupDir, archivePath, now.date(), keep);
    return true;
}

int rotate(const QString& backupDir, const QString& archivePath, const QDate& today, const Retention& keep)
{
    const QString folder = folderFor(backupDir, archivePath);
    if (!QFileInfo(folder).isDir())
        return 0;
    removeLeftovers(folder, archivePath);
    // retained() keeps the order it is given, so stay[i] belongs to all[i].
    const std::vector<Entry> all = list(backupDir, archivePath);
    std::vector<QDateTime> when;
    for (const Entry& e : all)
        when.push_back(e.taken);
    const std::vector<bool> stay = retained(when, today, keep);
    int removed = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (stay[i])
            continue;
        removeBackup(all[i].path);
        ++removed;
    }
    if (removed)
        syncPath(folder);
    return removed;
}

Contents inspect(const QString& backupPath)
{
    Contents c;
    try {
        Database db;
        // our own copy, checked when it was written: the opening's full read is spared
        db.open(backupPath, Database::Access::ReadOnly, true);
        // ArchiveSettings is asked only when the settings table has a password column; without one
        // the backup counts as unprotected.
        const bool hasColumn = db.scalar(QStringLiteral(
            "SELECT count(*) FROM pragma_table_info('impostazioni') WHERE name = 'password'")).toLongLong() > 0;
        c.protectedArchive = hasColumn && ArchiveSettings(db).hasPassword();
        if (!c.protectedArchive)
            c.movements = db.scalar(QStringLiteral("SELECT count(*) FROM contalibro")).toLongLong();
        c.readable = true;
    } catch (const DbError& e) {
        c.problem = e.message();
    }
    return c;
}

QString restoreName(const QString& archivePath, const QDate& taken)
{
    return QStringLiteral("%1 (ripristino %2)").arg(baseOf(archivePath), taken.toString(QStringLiteral("dd-MM-yyyy")));
}

bool restoreAsNew(const QString& backupPath, const QString& newPath, QString* why)
{
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString file = QFileInfo(newPath).fileName();
    if (!archives::isArchiveFileName(file))
        return fail(QStringLiteral("Il nome \"%1\" non può essere il nome di un archivio.").arg(file));
    // exists() follows links, so isSymLink() also catches a link whose target is missing.
    if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink())
        return fail(QStringLiteral("Esiste già un archivio \"%1\": indicare un altro nome.").arg(file));
    // its attachments would mix with what a deleted archive of that name left there
    const QString folder = archives::attachmentsFolder(newPath);
    // An existing but empty folder is accepted; hidden and system entries count as content.
    if (QFileInfo::exists(folder) && !QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return fail(QStringLiteral("Accanto agli archivi c'è già una cartella \"%1\": indicare un altro nome.")
                        .arg(QFileInfo(folder).fileName()));
    QString reason;
    if (!archives::duplicate(backupPath, newPath, &reason))
        return fail(reason.isEmpty() ? QStringLiteral("Impossibile ripristinare il backup.")
                                     : QStringLiteral("Impossibile ripristinare il backup: %1").arg(reason));
    return true;
}

QString noteFile(const QString& programFolder)
{
    return programFolder + QStringLiteral("/backup_non_riusciti.txt");
}

void noteFailure(const QString& noteFile, const QString& archivePath, const QDateTime& when, const QString& why)
{
    QFile f(noteFile);
    // size() of a missing file is 0, so the first failure creates the note. Once the note is over
    // 64 KB, later failures are dropped until takeNote() removes it.
    if (f.size() > kMaxNote || !f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Called after open(), so it also applies to a note that open() has just created.
    makePrivateFile(noteFile);
    const QString line = QStringLiteral("- %1, archivio \"%2\": %3\n")
                             .arg(when.toString(QStringLiteral("dd/MM/yyyy HH:mm")), QFileInfo(archivePath).fileName(), why);
    f.write(line.toUtf8());
}

QString takeNote(const QString& noteFile)
{
    QFile f(noteFile);
    if (!f.exists())
        return {};
    QString lines;
    if (f.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(f.read(kMaxNote)).trimmed();
    f.close();
    // The note is removed even when it is unreadable or empty, so each failure is shown at most
    // once.
    QFile::remove(noteFile);
    if (lines.isEmpty())
        return {};
    return QStringLiteral("Alcuni backup automatici non sono riusciti:\n\n%1\n\n"
                          "Gli archivi e i backup precedenti non sono stati toccati. Controllare lo spazio libero sul "
                          "disco e la cartella dei backup; il prossimo backup verrà fatto alla chiusura dell'archivio "
                          "dopo una modifica.")
        .arg(lines);
}

} // namespace clb::store::backups
