#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include "core/store/AppPaths.h"
#include "core/store/ArchiveLock.h"
#include "core/store/ArchiveSettings.h"
#include "core/store/Clock.h"
#include "core/store/Database.h"
#include "core/store/FileStamp.h"
#include "core/store/Money.h"
#include "core/store/OpeningCheck.h"
#include "core/store/ProgramSettings.h"

namespace clb::store {

class AutoBackup;

// Another program has the archive open for writing: this one may only read it.
class ArchiveInUse : public DbError {
public:
    ArchiveInUse(const QString& fileName, const QString& host)
        : DbError(QStringLiteral("L'archivio \"%1\" è %2.").arg(fileName, heldElsewhere(host))), host_(host) {}
    const QString& host() const { return host_; }
private:
    QString host_;
};

// The data services: the one archive connection, the program-wide settings
// (read-only), the program paths and the clock. main() owns the single
// instance and hands it down; each table's rows are read and written by its
// subsystem's repository on ConnessioneDB().
class TDM {
public:
    // DataModuleCreate: reads settings.ini from the program folder.
    explicit TDM(const AppPaths& paths, ClockPtr clock = std::make_shared<SystemClock>());
    ~TDM();

    // The settings of settings.ini: read from settings(), the one copy,
    // under the names the windows know them by.
    const ProgramSettings& settings() const { return settings_; }
    bool GestioneIva() const { return settings_.gestIva; }
    bool GestioneAllegati() const { return settings_.gestAllegati; }
    int ExportPer() const { return settings_.exportPers; }
    const QString& CurString() const { return settings_.currencyString; }   // empty without a settings file
    // The settings page's changes: checked, written into settings.ini (every
    // other line kept) and in force from now on. An Italian sentence saying
    // what is wrong when a value is refused or the file cannot be written;
    // then nothing is written and the settings stay as they were.
    QString saveSettings(const ProgramSettings& changed);
    const AppPaths& paths() const { return paths_; }
    const Clock& clock() const { return *clock_; }
    ClockPtr clockPtr() const { return clock_; }
    void setClock(ClockPtr c) { clock_ = std::move(c); }
    // The folder of the archives ([Database] Path or "Archivi" beside the program).
    QString archiveDir() const;

    // The archive connection.
    Database& ConnessioneDB() { return db_; }
    bool isOpen() const { return db_.isOpen(); }
    QString archivePath() const { return db_.path(); }
    // The open archive's file name and its attachments folder (<archive
    // folder>/<name>/cb; empty while attachments were never on).
    const QString& DbFileName() const { return dbFileName_; }
    const QString& DBSourceAllegati() const { return attachmentsRoot_; }
    // The open archive's own settings row.
    ArchiveSettings Impostazioni() { return ArchiveSettings(db_); }
    // Opens an archive: attachments folders, upgrade, settings row. Throws
    // DbError with an Italian message naming the file; on failure nothing stays open.
    // An archive's password is the program's to ask (ArchiveSettings): the
    // engine file itself is never keyed, so the path is all it takes.
    void ConnectionDB(const QString& path);

    // ConnectionDB in two steps, for the questions asked in between.
    struct ArchiveCheck {
        QString version;          // versione_db as stored
        bool newer = false;       // written by a newer program
        bool protectedArchive = false;
    };
    // Opens the archive without writing anything of it (a save interrupted
    // by a crash is still rolled back) and tells what to ask before going on.
    // Throws ArchiveInUse when another program has it open for writing; with
    // Access::ReadOnly it is opened all the same, and nothing can be written.
    ArchiveCheck connect(const QString& path, Database::Access access = Database::Access::ReadWrite);
    // Opened read-only because another program writes it; why, in a sentence.
    bool readOnly() const { return readOnly_; }
    QString readOnlyReason() const { return readOnlyReason_; }
    // Makes the attachments folders and upgrades an older archive; closes
    // the archive when it fails.
    void finishOpening();
    void closeArchive();
    void UpdateDB();

    // An archive trusted at its opening (closed cleanly, its file unchanged)
    // is still read through in the background; writes wait for that check.
    bool openingCheckPending() const { return bool(check_); }
    // Settles the check once it has ended (the windows call it now and then):
    // throws DbError when it found the archive damaged.
    void pollOpeningCheck();
    // How the background check of the next openings runs (tests hold it back).
    void setOpeningCheckOptions(BackgroundCheck::Options options) { checkOptions_ = std::move(options); }
    // What the opening's checks repaired, told once; empty when nothing.
    QString takeOpeningNotice();

    // Automatic backups into Backup/<archive>/: one when the archive is
    // closed after a change (here), and this, called now and then while it
    // is open, starts the day's one in the background when it is due.
    void dailyBackup();
    AutoBackup& autoBackup() { return *backups_; }
    // The failed backups' note, told once at the start; empty when none failed.
    QString takeBackupNote();

    static QString GetVersion();

    // The currency symbol of the settings ("€" without a settings file): the
    // one every amount on screen, in print and in sheets is shown with.
    QString currencySymbol() const { return CurString().isEmpty() ? defaultCurrencySymbol() : CurString(); }
    // "€ 1.234,50" with that symbol.
    QString currency(Money m) const;

    // The built-in template at version 1.0.2, written out byte for byte.
    static QByteArray templateBytes();
    static void writeTemplate(const QString& path);   // throws DbError

private:
    CleanArchives cleanArchives() const;
    // Closes the archive; one opened and closed here without a failure is
    // remembered as closed cleanly.
    void closeCleanly();
    // The writer's lock, or a reader's; throws ArchiveInUse or DbError.
    void takeLock(const QString& path, bool readOnly);
    void finishReadOnly();
    // Waits for the check in the background and acts on what it found.
    bool settleOpeningCheck();
    void repairTotals();
    AppPaths paths_;
    QString dbFileName_;
    QString attachmentsRoot_;
    bool trusted_ = false;
    bool readOnly_ = false;
    QString readOnlyReason_;
    ArchiveLock lock_;
    ClockPtr clock_;
    ProgramSettings settings_;
    Database db_;
    std::unique_ptr<BackgroundCheck> check_;
    BackgroundCheck::Options checkOptions_;
    QString notice_;
    std::unique_ptr<AutoBackup> backups_;
};

} // namespace clb::store