/*
 * Tracks whether the watched archive's connection has changed rows since it was opened or last
 * backed up, using the engine's change count as a mark. daily() takes a backup on a worker thread,
 * and closing() takes one on the calling thread. opened() must come first, so that path_ and mark_
 * refer to the current archive. wait() joins the worker and, if it failed, restores the earlier
 * mark. closing() clears path_, so changed() stays false until the next opened().
 */
#include "core/store/AutoBackup.h"
#include <sqlite3.h>
#include "core/store/Database.h"

namespace clb::store {

AutoBackup::AutoBackup(QString backupDir, QString noteFile)
    : backupDir_(std::move(backupDir)), noteFile_(std::move(noteFile))
{
}

AutoBackup::~AutoBackup()
{
    // The worker's lambda captures this, so it is joined here before the members it reads are
    // destroyed.
    wait();
}

qint64 AutoBackup::changesOf(Database& db)
{
    sqlite3* h = db.handle();
    // The count covers every insert, update and delete on this connection; with no handle it is 0,
    // so a closed database never reads as changed.
    return h ? qint64(sqlite3_total_changes64(h)) : 0;
}

void AutoBackup::opened(Database& db)
{
    wait();
    path_ = db.isOpen() ? db.path() : QString();
    mark_ = changesOf(db);
}

bool AutoBackup::changed(Database& db) const
{
    return !path_.isEmpty() && db.isOpen() && db.path() == path_ && changesOf(db) != mark_;
}

void AutoBackup::wait()
{
    if (!worker_.joinable())
        return;
    worker_.join();
    // a failed one leaves the changes still to be backed up at the close
    if (failed_)
        mark_ = markBefore_;
    failed_ = false;
}

void AutoBackup::start(const QString& path, const QDateTime& now, const backups::Retention& keep)
{
    finished_ = false;
    worker_ = std::thread([this, path, now, keep] {
        QString why;
        bool done = false;
        try {
            done = backups::take(path, backupDir_, now, keep, &why);
        } catch (...) {
            why = QStringLiteral("errore imprevisto.");
        }
        if (!done)
            backups::noteFailure(noteFile_, path, now, why);
        // failed_ is stored before finished_, so once running() turns false the outcome is already
        // recorded for wait().
        failed_ = !done;
        finished_ = true;
    });
}

bool AutoBackup::daily(Database& db, const QDateTime& now, const backups::Retention& keep)
{
    if (running())
        return false;
    wait();
    if (!changed(db))
        return false;
    // Any listed backup dated today skips the daily one, whether it was taken by this object or
    // not.
    for (const backups::Entry& e : backups::list(backupDir_, path_))
        if (e.taken.date() == now.date())
            return false;
    // The mark moves ahead before the copy starts, so changes made while it runs still count as
    // new; markBefore_ lets wait() undo this when the copy fails.
    markBefore_ = mark_;
    mark_ = changesOf(db);
    start(path_, now, keep);
    return true;
}

void AutoBackup::closing(Database& db, const QDateTime& now, const backups::Retention& keep)
{
    wait();
    const bool due = changed(db);
    const QString path = path_;
    path_.clear();
    if (!due)
        return;
    try {
        QString why;
        if (!backups::take(path, backupDir_, now, keep, &why))
            backups::noteFailure(noteFile_, path, now, why);
    } catch (...) {
        // a backup never stops the program from closing
        backups::noteFailure(noteFile_, path, now, QStringLiteral("errore imprevisto."));
    }
}

} // namespace clb::store
