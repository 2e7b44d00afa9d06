#pragma once
#include <QDateTime>
#include <QString>
#include <atomic>
#include <thread>
#include "core/store/Backups.h"

namespace clb::store {

class Database;

// The automatic backups of the open archive: one when it is closed after a
// change, and at most one a day while it stays open, taken on a worker
// thread with its own connection so the window never waits for it. A
// failure never stops the work: it is written to the note that the next
// start shows.
class AutoBackup {
public:
    // backupDir: the program's "Backup" folder; noteFile: see backups::noteFile.
    AutoBackup(QString backupDir, QString noteFile);
    ~AutoBackup();
    AutoBackup(const AutoBackup&) = delete;
    AutoBackup& operator=(const AutoBackup&) = delete;

    // The archive is open for writing: its changes count from now.
    void opened(Database& db);
    // Whether it changed since it was opened or last backed up.
    bool changed(Database& db) const;

    // While the archive is open: when it changed and has no backup of today
    // yet, starts one in the background and returns at once (true).
    bool daily(Database& db, const QDateTime& now, const backups::Retention& keep);
    bool running() const { return worker_.joinable() && !finished_; }
    // Waits for the backup in the background, if any.
    void wait();

    // The archive is about to close: after the one in the background, a
    // backup when it changed since. Never throws.
    void closing(Database& db, const QDateTime& now, const backups::Retention& keep);

    // The engine's count of rows this connection changed since it opened (0
    // when closed): the main window compares it to tell a page is out of date.
    static qint64 changesOf(Database& db);

private:
    void start(const QString& path, const QDateTime& now, const backups::Retention& keep);

    QString backupDir_;
    QString noteFile_;
    QString path_;          // the archive watched; empty when none
    qint64 mark_ = 0;       // its change count at the opening or the last backup
    qint64 markBefore_ = 0; // the one before the backup running
    std::atomic<bool> failed_ {false};
    std::thread worker_;
    std::atomic<bool> finished_ {true};
};

} // namespace clb::store
