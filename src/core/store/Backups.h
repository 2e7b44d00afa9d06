#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace clb::store::backups {

// The automatic backups of an archive live in Backup/<archive name>/, one
// archive file per backup named after the archive and the moment it was
// taken ("Casa_2026-12-14_16-20-05.clb"), each with its attachments in the
// folder of the same name beside it. Files there of any other name are the
// user's and are never touched.

// How many to keep: the newest of each of the most recent days, weeks
// (Monday to Sunday) and months that have one.
struct Retention {
    int daily = 7;
    int weekly = 4;
    int monthly = 12;
};

// Which backups stay, in the order given. Each rule keeps the newest backup
// of each of its most recent periods that have one (so a pause of months
// does not wipe the history); the newest backup always stays, and so does
// any dated after today (taken while the clock was wrong: nothing to judge
// it by). Of two taken in the same second, the first in the list counts as
// the newer, as list() orders them.
std::vector<bool> retained(const std::vector<QDateTime>& taken, const QDate& today, const Retention& keep);

// Backup/<name> for the archive (its file name without ".clb", stripped of
// characters a file name may not hold).
QString folderFor(const QString& backupDir, const QString& archivePath);
// "Casa_2026-12-14_16-20-05.clb"; `serial` > 1 adds "_2" and so on for a
// second backup within the same second.
QString fileNameFor(const QString& archivePath, const QDateTime& when, int serial = 1);
// When a backup of that archive was taken, read from its file name; nullopt
// for a file that is not one of its automatic backups.
std::optional<QDateTime> takenAt(const QString& fileName, const QString& archivePath);

struct Entry {
    QString path;
    QDateTime taken;
    qint64 bytes = 0;   // the archive file and its attachments
};
// The archive's automatic backups, newest first.
std::vector<Entry> list(const QString& backupDir, const QString& archivePath);

// Takes a backup of the archive through the engine (it may be open here or
// in another program meanwhile), with its attachments and imported invoice
// files, then removes the backups the retention leaves out. Written under a
// temporary name and put in place last: on failure nothing of it is left and
// the earlier backups are as they were. False with the Italian reason.
bool take(const QString& archivePath, const QString& backupDir, const QDateTime& now, const Retention& keep,
          QString* why = nullptr, QString* written = nullptr);
// Removes what the retention leaves out, and what a backup cut short by a
// crash left behind. The number of backups removed.
int rotate(const QString& backupDir, const QString& archivePath, const QDate& today, const Retention& keep);

// What a backup holds, read without changing it.
struct Contents {
    bool readable = false;
    bool protectedArchive = false;   // its movements are not counted: a password guards them
    qint64 movements = 0;
    QString problem;                 // when not readable
};
Contents inspect(const QString& backupPath);

// "Casa (ripristino 14-12-2026)" for a backup of Casa.clb taken on that day.
QString restoreName(const QString& archivePath, const QDate& taken);
// Puts the backup in place as a new archive at newPath, attachments and
// invoice files included; never replaces a file, and refuses when the new
// archive's attachments folder is there already (it would be mixed).
bool restoreAsNew(const QString& backupPath, const QString& newPath, QString* why = nullptr);

// The note of failed backups in the program folder: told once at the next
// start, then removed.
QString noteFile(const QString& programFolder);
void noteFailure(const QString& noteFile, const QString& archivePath, const QDateTime& when, const QString& why);
// The note's text (empty when there is none), the file removed.
QString takeNote(const QString& noteFile);

} // namespace clb::store::backups
