/*
 * Keeps the program's single open archive and its settings. Opening takes the file lock, opens the
 * database and reads its version. finishOpening, or finishReadOnly for a reader, then prepares
 * attachment folders, upgrades the schema, repairs totals and purges the bin. When the database's
 * own opening ran no check, a background check starts and writes are held until settleOpeningCheck
 * accepts its finding. closeCleanly undoes this in order: it drops the check, takes the closing
 * backup, records whether the archive can be trusted next time, and only then releases the lock.
 * saveSettings validates the new settings and writes back only the INI keys that changed.
 */
#include "core/store/TDM.h"
#include "core/store/Archives.h"
#include "core/store/ArchiveSettings.h"
#include "core/store/AutoBackup.h"
#include "core/store/Bin.h"
#include "core/store/Backups.h"
#include "core/store/PrivateFiles.h"
#include "core/store/Dates.h"
#include "core/store/FileStamp.h"
#include "core/store/Upgrade.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <sqlite3.h>
#include <utility>

namespace clb::store {

namespace {
backups::Retention retentionOf(const ProgramSettings& s) { return {s.backupDaily, s.backupWeekly, s.backupMonthly}; }
} // namespace

TDM::TDM(const AppPaths& paths, ClockPtr clock)
    : paths_(paths), clock_(std::move(clock)),
      backups_(std::make_unique<AutoBackup>(paths_.backupDir(), backups::noteFile(paths_.home())))
{
    // Settings are read once here. Later changes arrive only through saveSettings, which replaces
    // settings_ after a successful write.
    settings_ = ProgramSettings::read(paths_.settingsFile());
}

TDM::~TDM()
{
    closeCleanly();
}

// The archives closed cleanly are trusted unread on their next opening.
CleanArchives TDM::cleanArchives() const
{
    return CleanArchives(paths_.file(QStringLiteral("archivi_chiusi")));
}

void TDM::closeCleanly()
{
    // The pending background check is discarded first; its finding no longer matters once the
    // archive closes.
    check_.reset();
    // taken while the lock still keeps every other writer out
    if (db_.isOpen() && !readOnly_)
        backups_->closing(db_, clock_->now(), retentionOf(settings_));
    // An archive that met damage or a failed read or write is read through next time.
    const QString path = db_.isOpen() && trusted_ ? db_.path() : QString();
    const bool sound = !db_.metEngineError();
    db_.close();
    notice_.clear();
    trusted_ = false;
    // remembered (or forgotten) while the lock still keeps every other writer out
    if (!path.isEmpty() && sound)
        cleanArchives().remember(path);
    else if (!path.isEmpty())
        cleanArchives().forget(path);
    lock_.release();
    readOnly_ = false;
    readOnlyReason_.clear();
}

QString TDM::saveSettings(const ProgramSettings& changed)
{
    // Works on a copy. settings_ changes only after every check and the file write succeed, so a
    // rejected or failed save leaves the running settings as they were. An empty return means
    // success; any other text is the message to show.
    ProgramSettings s = changed;
    s.currencyString = s.currencyString.trimmed();
    s.webUrl = s.webUrl.trimmed();
    s.archivePath = s.archivePath.trimmed();
    if (s.currencyString.isEmpty())
        return QStringLiteral("Indicare il simbolo di valuta.");
    if (s.currencyString.size() > 8)
        return QStringLiteral("Il simbolo di valuta è troppo lungo (al massimo 8 caratteri).");
    // Each retention count is checked in turn, and the first one out of range names its kind in
    // the message.
    for (const auto& [n, what] : {std::pair{s.backupDaily, "giornalieri"}, std::pair{s.backupWeekly, "settimanali"},
                                  std::pair{s.backupMonthly, "mensili"}}) {
        if (n < 0 || n > ProgramSettings::kMaxBackupCount)
            return QStringLiteral("Il numero di backup %1 da conservare deve essere un numero intero da 0 a %2.")
                .arg(QLatin1String(what)).arg(ProgramSettings::kMaxBackupCount);
    }
    if (s.binDays < 0 || s.binDays > ProgramSettings::kMaxBinDays)
        return QStringLiteral("I giorni nel cestino devono essere un numero intero da 0 a %1.").arg(ProgramSettings::kMaxBinDays);
    if (!s.webUrl.isEmpty()) {
        const QString lower = s.webUrl.toLower();
        if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
            return QStringLiteral("L'indirizzo web deve iniziare con http:// o https://.");
    }
    if (s.archivePath != settings_.archivePath) {
        // a folder that is there and takes a file, tried for real
        const QString dir = paths_.archiveDir(s.archivePath);
        // mkpath runs first so a new folder exists before the test. The probe file is then really
        // created, and QTemporaryFile removes it when probe goes out of scope.
        QTemporaryFile probe(dir + QStringLiteral("/.prova-XXXXXX"));
        if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir() || !probe.open())
            return QStringLiteral("Nella cartella degli archivi \"%1\" non si può scrivere: scegliere un'altra cartella.")
                .arg(QDir::toNativeSeparators(dir));
    }

    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    IniFile::Entries setting;
    // only what changed, so that a hand-written file keeps its own spelling
    if (s.gestIva != settings_.gestIva)
        setting.append({QStringLiteral("gest_iva"), flag(s.gestIva)});
    if (s.gestAllegati != settings_.gestAllegati)
        setting.append({QStringLiteral("gest_allegati"), flag(s.gestAllegati)});
    if (s.currencyString != settings_.currencyString)
        setting.append({QStringLiteral("currency_string"), s.currencyString});
    if (s.exportPers != settings_.exportPers)
        setting.append({QStringLiteral("export_pers"), QString::number(s.exportPers)});
    if (s.webUrl != settings_.webUrl)
        setting.append({QStringLiteral("web_url"), s.webUrl});
    if (s.backupDaily != settings_.backupDaily)
        setting.append({QStringLiteral("backup_giornalieri"), QString::number(s.backupDaily)});
    if (s.backupWeekly != settings_.backupWeekly)
        setting.append({QStringLiteral("backup_settimanali"), QString::number(s.backupWeekly)});
    if (s.backupMonthly != settings_.backupMonthly)
        setting.append({QStringLiteral("backup_mensili"), QString::number(s.backupMonthly)});
    if (s.binDays != settings_.binDays)
        setting.append({QStringLiteral("giorni_cestino"), QString::number(s.binDays)});
    // A changed archive folder is written under [Database] Path. When nothing changed at all, the
    // file is not touched.
    const bool newFolder = s.archivePath != settings_.archivePath;
    if (setting.isEmpty() && !newFolder)
        return {};
    const QString file = paths_.settingsFile();
    QFile f(file);
    QByteArray bytes;
    // A missing file starts from empty bytes, so setValues builds it from nothing. A file that
    // exists but cannot be read stops the save instead of being overwritten.
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("Impossibile leggere il file delle impostazioni \"%1\".").arg(QDir::toNativeSeparators(file));
        bytes = f.readAll();
        f.close();
    }
    if (!setting.isEmpty())
        bytes = IniFile::setValues(bytes, QStringLiteral("Setting"), setting);
    if (newFolder)
        bytes = IniFile::setValues(bytes, QStringLiteral("Database"), {{QStringLiteral("Path"), s.archivePath}});
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old settings file intact.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return QStringLiteral("Impossibile scrivere il file delle impostazioni \"%1\".").arg(QDir::toNativeSeparators(file));

    // The file now exists on disk, whether or not it did before.
    s.fileFound = true;
    settings_ = s;
    // attachments turned on while an archive is open: its folder is made now
    if (s.gestAllegati && db_.isOpen() && !readOnly_ && attachmentsRoot_.isEmpty()) {
        const QString folder = archives::attachmentsFolder(db_.path());
        if (!folder.isEmpty() && makePrivateDir(folder)) {
            attachmentsRoot_ = folder + QStringLiteral("/cb");
            makePrivateDir(attachmentsRoot_);
        }
    }
    return {};
}

QString TDM::archiveDir() const { return paths_.archiveDir(settings_.archivePath); }

// Opens for writing and finishes the opening; the ArchiveCheck with the version and password facts
// is discarded here.
void TDM::ConnectionDB(const QString& path)
{
    connect(path);
    finishOpening();
}

TDM::ArchiveCheck TDM::connect(const QString& path, Database::Access access)
{
    // Any archive already open is closed cleanly first, so at most one archive is open and its
    // lock is released before the new one is taken.
    closeCleanly();
    dbFileName_.clear();
    const bool ro = access == Database::Access::ReadOnly;
    takeLock(path, ro);
    try {
        // a reader's opening is no clean close of its own to trust
        db_.open(path, access, !ro && cleanArchives().isClean(path));
    } catch (...) {
        // A failed open gives the lock back before rethrowing, leaving nothing held.
        lock_.release();
        throw;
    }
    trusted_ = !ro;
    readOnly_ = ro;
    // For the reason text, passes the lock's current writer to heldElsewhere, or an empty text
    // when none is known.
    if (ro)
        readOnlyReason_ = QStringLiteral("Archivio in sola lettura: è %1.")
                              .arg(heldElsewhere(ArchiveLock::writerOf(path).value_or(QString())));
    if (!ro && db_.lastCheck() == Database::Check::None) {
        // Unchanged since a clean close is no proof against damage below the
        // file system: the check runs meanwhile, and writes wait for it.
        check_ = std::make_unique<BackgroundCheck>(path, checkOptions_);
        // Every write now waits on settleOpeningCheck, which blocks on the check's finding and
        // then either releases the hold or keeps it.
        db_.holdWrites([this] { return settleOpeningCheck(); });
    }
    dbFileName_ = QFileInfo(path).fileName();
    ArchiveCheck check;
    try {
        // a missing version table is told by the upgrade
        check.version = db_.scalar(QStringLiteral("SELECT versione_db FROM \"database\"")).toString();
    } catch (const DbError&) {
    }
    // Both versions are turned into numbers before comparing. An archive version that parses above
    // kLastDbVersion sets newer; an unparsable one leaves newer false.
    long long version = 0, last = 0;
    versionNumber(QString::fromLatin1(kLastDbVersion), &last);
    check.newer = versionNumber(check.version, &version) && version > last;
    // the password column comes with version 1.0.6
    const bool hasColumn = db_.scalar(QStringLiteral(
        "SELECT count(*) FROM pragma_table_info('impostazioni') WHERE name = 'password'")).toLongLong() > 0;
    // hasPassword is asked only when the column exists, since older archives lack it.
    check.protectedArchive = hasColumn && ArchiveSettings(db_).hasPassword();
    return check;
}

void TDM::takeLock(const QString& path, bool readOnly)
{
    // When the lock is acquired, this returns at once. Otherwise an empty lock error means another
    // program holds the lock, and ArchiveInUse names that holder.
    if (lock_.acquire(path, readOnly ? ArchiveLock::Mode::Read : ArchiveLock::Mode::Write))
        return;
    const QString name = QFileInfo(path).fileName();
    if (lock_.error().isEmpty())
        throw ArchiveInUse(name, lock_.holder());
    // a missing file or a read-only folder is told in the opening's own words
    db_.open(path, readOnly ? Database::Access::ReadOnly : Database::Access::ReadWrite);
    db_.close();
    throw DbError(QStringLiteral("Impossibile aprire l'archivio \"%1\": il file di blocco \"%2\" non può essere usato (%3).")
                      .arg(name, QFileInfo(ArchiveLock::fileOf(path)).fileName(), lock_.error()));
}

void TDM::finishOpening()
{
    const QString path = db_.path();
    if (readOnly_) {
        finishReadOnly();
        return;
    }
    try {
        // With attachments on, a writer's opening fails unless the archive's own attachment folder
        // can be derived and created.
        if (GestioneAllegati()) {
            const QString folder = archives::attachmentsFolder(path);
            if (folder.isEmpty())
                throw DbError(QStringLiteral("Impossibile aprire l'archivio \"%1\": il suo nome non può dare una cartella "
                                             "degli allegati propria. Rinominarlo con \"Modifica\" e riaprirlo.")
                                  .arg(dbFileName_));
            if (!makePrivateDir(folder))
                throw DbError(QStringLiteral("Impossibile creare la cartella degli allegati \"%1\".").arg(folder));
            attachmentsRoot_ = folder + QStringLiteral("/cb");
            makePrivateDir(attachmentsRoot_);
        }
        // The upgrade runs after the folders and before the totals comparison. That comparison
        // happens here only when no background check is pending; otherwise settleOpeningCheck
        // repairs the totals on a TotalsOff finding.
        UpdateDB();
        // Read through already: the totals are compared now.
        if (!check_ && compareRunningTotals(db_).kind == CheckFinding::Kind::TotalsOff)
            repairTotals();
        // the bin keeps what was deleted for the days of the settings
        const QString folder = archives::attachmentsFolder(path);
        // The bin gets the cb subfolder, or an empty path when the archive name gives no folder.
        Bin(db_, folder.isEmpty() ? QString() : folder + QStringLiteral("/cb")).purge(clock_->now(), settings_.binDays);
        // what the opening itself wrote is no change of the user's
        backups_->opened(db_);
    } catch (...) {
        // Any failure undoes the whole opening (check, connection, trust and lock), so the caller
        // never sees a half-open archive. The clean-archive record is left as it was.
        check_.reset();
        db_.close();
        trusted_ = false;
        lock_.release();
        dbFileName_.clear();
        throw;
    }
}

void TDM::finishReadOnly()
{
    try {
        // nothing is made nor upgraded: the folders and the schema are the writer's
        if (GestioneAllegati()) {
            const QString folder = archives::attachmentsFolder(db_.path());
            attachmentsRoot_ = folder.isEmpty() ? QString() : folder + QStringLiteral("/cb");
        }
        // A read-only opening refuses an archive that still needs an upgrade, since it may not
        // write the new schema.
        if (needsUpgrade(db_, dbFileName_))
            throw DbError(QStringLiteral("Impossibile aprire l'archivio \"%1\" in sola lettura: è in un formato precedente "
                                         "e va prima aggiornato dal programma che lo ha aperto.").arg(dbFileName_));
    } catch (...) {
        // Here closeCleanly also releases the read lock, and readOnly_ makes it skip the closing
        // backup.
        closeCleanly();
        dbFileName_.clear();
        throw;
    }
}

bool TDM::settleOpeningCheck()
{
    // With no check running, the answer is simply whether writes are still held.
    if (!check_)
        return !db_.writesHeld();
    // Blocks until the background check gives its finding.
    const CheckFinding f = check_->wait();
    if (f.kind == CheckFinding::Kind::Unfinished) {
        // Another program kept the archive busy throughout: nothing is known,
        // so writes stay held, the check starts again and the user retries.
        check_ = std::make_unique<BackgroundCheck>(db_.path(), checkOptions_);
        throw DbError(QStringLiteral("L'archivio \"%1\" è in uso da un altro programma che lo sta salvando. "
                                     "Riprovare tra qualche istante.").arg(dbFileName_),
                      QString(), SQLITE_BUSY);
    }
    check_.reset();
    if (f.kind == CheckFinding::Kind::Damaged) {
        trusted_ = false;
        cleanArchives().forget(db_.path());
        const QString message = QStringLiteral(
            "L'archivio \"%1\" è danneggiato: il controllo dopo l'apertura ha trovato errori e le modifiche non "
            "vengono salvate. Chiudere l'archivio e ripristinarne un backup.").arg(dbFileName_);
        // Writes stay held for good: every later write attempt calls this lambda, which throws the
        // same damage message.
        db_.holdWrites([message, detail = f.detail]() -> bool { throw DbError(message, detail); });
        throw DbError(message, f.detail);
    }
    // Writes are released before any totals repair, so the repair's own writes are not held back.
    db_.releaseWrites();
    if (f.kind == CheckFinding::Kind::TotalsOff)
        repairTotals();
    return true;
}

void TDM::pollOpeningCheck()
{
    // Non-blocking counterpart of settleOpeningCheck for polling; it acts only once the check has
    // finished.
    if (!check_ || !check_->finished())
        return;
    // An unfinished check is restarted quietly here instead of throwing, since no write is waiting
    // on it.
    if (check_->wait().kind == CheckFinding::Kind::Unfinished) {
        check_ = std::make_unique<BackgroundCheck>(db_.path(), checkOptions_);
        return;
    }
    // A damage finding still throws from here to the caller.
    settleOpeningCheck();
}

void TDM::repairTotals()
{
    rebuildRunningTotals(db_);
    // The notice is kept until takeOpeningNotice hands it out once and clears it.
    notice_ = QStringLiteral("I totali per conto dell'archivio \"%1\" non corrispondevano ai movimenti e sono stati "
                             "ricalcolati dai movimenti. Controllare i saldi: se qualcosa non torna, ripristinare un backup.")
                  .arg(dbFileName_);
}

QString TDM::takeOpeningNotice()
{
    return std::exchange(notice_, QString());
}

void TDM::dailyBackup()
{
    if (db_.isOpen() && !readOnly_)
        backups_->daily(db_, clock_->now(), retentionOf(settings_));
}

QString TDM::takeBackupNote()
{
    return backups::takeNote(backups::noteFile(paths_.home()));
}

void TDM::closeArchive()
{
    closeCleanly();
    dbFileName_.clear();
}

void TDM::UpdateDB()
{
    upgradeArchive(db_, dbFileName_.isEmpty() ? QFileInfo(db_.path()).fileName() : dbFileName_);
}

QString TDM::GetVersion() { return QStringLiteral(CONTALIBRO_VERSION); }

QString TDM::currency(Money m) const { return m.toCurrency(currencySymbol()); }

QByteArray TDM::templateBytes()
{
    // The template is a Qt resource; an empty result means it is missing or unreadable.
    QFile f(QStringLiteral(":/template/template.clb"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TDM::writeTemplate(const QString& path)
{
    const QByteArray bytes = templateBytes();
    if (bytes.isEmpty())
        throw DbError(QStringLiteral("Modello di archivio non disponibile."));
    // a journal without its archive would be replayed into the new file
    if (!QFileInfo::exists(path))
        QFile::remove(archives::journalOf(path));
    QFile f(path);
    // NewOnly refuses an existing file, so no archive is ever overwritten. The new file is
    // readable and writable by its owner only.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        throw DbError(QStringLiteral("Impossibile creare l'archivio \"%1\": %2").arg(QFileInfo(path).fileName(), f.errorString()));
    // On each later failure, the half-made file is closed and removed, so no unusable archive is
    // left behind.
    if (!makePrivateFile(path)) {
        f.close();
        QFile::remove(path);
        throw DbError(QStringLiteral("Impossibile creare l'archivio \"%1\".").arg(QFileInfo(path).fileName()));
    }
    // flush pushes the bytes to the file before success is reported; closing is left to f's
    // destructor.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.close();
        QFile::remove(path);
        throw DbError(QStringLiteral("Impossibile scrivere l'archivio \"%1\".").arg(QFileInfo(path).fileName()));
    }
}

} // namespace clb::store
