#include <gtest/gtest.h>
#include "FileSizeLimit.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include "TestHome.h"
#include "core/store/ArchiveLock.h"
#include "core/store/Archives.h"
#include "core/store/AutoBackup.h"
#include "core/store/Backups.h"
#include "core/store/Database.h"
#include "core/store/ArchiveSettings.h"
#include "core/store/TDM.h"
#include "core/store/Upgrade.h"

using namespace clb;
using clb::test::TestHome;
namespace backups = clb::store::backups;
namespace archives = clb::store::archives;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QDateTime at(const char* when) { return QDateTime::fromString(s(when), QStringLiteral("yyyy-MM-dd HH:mm")); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every file under a folder with its bytes, by path relative to it.
QMap<QString, QByteArray> filesUnder(const QString& dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        out.insert(QDir(dir).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<illeggibile>"));
    }
    return out;
}

// Every row of every table, in table and row order, as text.
QStringList rowsOf(const QString& path)
{
    QStringList out;
    store::Database db;
    db.openRaw(path, false);
    QStringList tables;
    {
        store::Query q(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        q.exec();
        while (q.next())
            tables << q.value(0).toString();
    }
    for (const QString& t : tables) {
        // some tables have no rowid: the rows are compared as a sorted list
        store::Query q(db, QStringLiteral("SELECT * FROM \"%1\"").arg(t));
        q.exec();
        QStringList rows;
        while (q.next()) {
            QStringList cells{t};
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        out << rows;
    }
    return out;
}

// An upgraded archive Casa.clb with movements, a receipt and an imported invoice's files.
struct Books {
    TestHome home;
    QString archive;
    QString backupDir;
    explicit Books(int movements = 3, const QByteArray& receipt = "ricevuta")
    {
        archive = home.newArchive(QStringLiteral("Casa"));
        backupDir = home.paths().backupDir();
        // not through the data services: their close would take a backup of its own
        store::Database db;
        db.open(archive);
        store::upgradeArchive(db, QStringLiteral("Casa.clb"));
        add(db, movements);
        db.close();
        writeFile(archives::attachmentsFolder(archive) + QStringLiteral("/cb/1/ricevuta.pdf"), receipt);
        writeFile(archives::attachmentsFolder(archive) + QStringLiteral("/cb/fatture/1/fattura.xml"), "<fattura/>");
    }
    static void add(store::Database& db, int movements)
    {
        store::Transaction tx(db);
        for (int i = 0; i < movements; ++i)
            db.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, importo, operazione) VALUES (1, ?, ?)"),
                    {i + 1, QStringLiteral("movimento %1").arg(i)});
        tx.commit();
    }
    QString folder() const { return backups::folderFor(backupDir, archive); }
    QStringList names() const
    {
        QStringList out;
        for (const backups::Entry& e : backups::list(backupDir, archive))
            out << QFileInfo(e.path).fileName();
        return out;
    }
};


} // namespace

// The retention over dates across months and years: which stay.
TEST(Backups, RetentionKeepsTheNewestOfEachRecentPeriod)
{
    struct Case {
        const char* what;
        std::vector<const char*> taken;
        const char* today;
        backups::Retention keep;
        std::vector<const char*> stay;
    };
    const std::vector<Case> cases = {
        {"eight days in a row, seven kept",
         {"2026-12-01 10:00", "2026-12-02 10:00", "2026-12-03 10:00", "2026-12-04 10:00", "2026-12-05 10:00",
          "2026-12-06 10:00", "2026-12-07 10:00", "2026-12-08 10:00"},
         "2026-12-08", {7, 0, 0},
         {"2026-12-02 10:00", "2026-12-03 10:00", "2026-12-04 10:00", "2026-12-05 10:00", "2026-12-06 10:00",
          "2026-12-07 10:00", "2026-12-08 10:00"}},
        {"two on one day: the later counts for the day",
         {"2026-12-08 09:00", "2026-12-08 18:00", "2026-12-07 18:00"}, "2026-12-08", {7, 0, 0},
         {"2026-12-08 18:00", "2026-12-07 18:00"}},
        {"days with no backup do not use up the count",
         {"2026-11-02 10:00", "2026-11-20 10:00", "2026-12-08 10:00"}, "2026-12-14", {3, 0, 0},
         {"2026-11-02 10:00", "2026-11-20 10:00", "2026-12-08 10:00"}},
        // 2026 has 53 weeks: Tue 29 Dec 2026 and Sun 3 Jan 2027 are one week
        {"weeks across the new year",
         {"2026-12-21 10:00", "2026-12-27 10:00", "2026-12-29 10:00", "2027-01-03 10:00", "2027-01-04 10:00"},
         "2027-01-04", {0, 3, 0}, {"2026-12-27 10:00", "2027-01-03 10:00", "2027-01-04 10:00"}},
        {"weeks start on Monday",
         {"2026-12-13 23:00", "2026-12-14 08:00", "2026-12-15 08:00"}, "2026-12-15", {0, 2, 0},
         {"2026-12-13 23:00", "2026-12-15 08:00"}},
        {"months across the new year",
         {"2025-11-30 10:00", "2025-12-01 10:00", "2025-12-31 10:00", "2026-01-15 10:00", "2026-02-01 10:00",
          "2026-02-28 10:00"},
         "2026-03-01", {0, 0, 3}, {"2025-12-31 10:00", "2026-01-15 10:00", "2026-02-28 10:00"}},
        {"twelve months out of two years",
         {"2025-01-15 10:00", "2025-04-15 10:00", "2025-07-15 10:00", "2025-10-15 10:00", "2025-12-15 10:00",
          "2026-01-15 10:00", "2026-02-15 10:00", "2026-03-15 10:00", "2026-04-15 10:00", "2026-05-15 10:00",
          "2026-06-15 10:00", "2026-07-15 10:00", "2026-08-15 10:00", "2026-09-15 10:00", "2026-10-15 10:00",
          "2026-11-15 10:00", "2026-12-15 10:00"},
         "2026-12-15", {0, 0, 12},
         {"2026-01-15 10:00", "2026-02-15 10:00", "2026-03-15 10:00", "2026-04-15 10:00", "2026-05-15 10:00",
          "2026-06-15 10:00", "2026-07-15 10:00", "2026-08-15 10:00", "2026-09-15 10:00", "2026-10-15 10:00",
          "2026-11-15 10:00", "2026-12-15 10:00"}},
        {"the rules add up: days, then weeks, then months",
         {"2026-10-31 10:00", "2026-11-10 10:00", "2026-11-29 10:00", "2026-12-01 10:00", "2026-12-06 10:00",
          "2026-12-07 10:00", "2026-12-12 10:00", "2026-12-13 10:00", "2026-12-14 10:00"},
         "2026-12-14", {2, 3, 3},
         // days: 14, 13; weeks: 14 (7-13 Dec: 13), (30 Nov-6 Dec: 6); months: Dec 14, Nov 29, Oct 31
         {"2026-10-31 10:00", "2026-11-29 10:00", "2026-12-06 10:00", "2026-12-13 10:00", "2026-12-14 10:00"}},
        {"after a pause of years the history stays",
         {"2024-03-01 10:00", "2024-06-01 10:00", "2026-12-14 10:00"}, "2026-12-14", {7, 4, 12},
         {"2024-03-01 10:00", "2024-06-01 10:00", "2026-12-14 10:00"}},
        {"all rules at zero: never the only one",
         {"2026-12-12 10:00", "2026-12-13 10:00", "2026-12-14 10:00"}, "2026-12-14", {0, 0, 0},
         {"2026-12-14 10:00"}},
        {"one backup alone stays", {"2020-02-29 10:00"}, "2026-12-14", {0, 0, 0}, {"2020-02-29 10:00"}},
        {"dated after today: kept and not counted",
         {"2030-01-01 10:00", "2026-12-13 10:00", "2026-12-14 10:00"}, "2026-12-14", {1, 0, 0},
         {"2030-01-01 10:00", "2026-12-14 10:00"}},
        {"none", {}, "2026-12-14", {7, 4, 12}, {}},
    };
    for (const Case& c : cases) {
        std::vector<QDateTime> taken;
        for (const char* t : c.taken)
            taken.push_back(at(t));
        const std::vector<bool> stay = backups::retained(taken, QDate::fromString(s(c.today), Qt::ISODate), c.keep);
        ASSERT_EQ(stay.size(), taken.size()) << c.what;
        QStringList got, want;
        for (size_t i = 0; i < taken.size(); ++i)
            if (stay[i])
                got << s(c.taken[i]);
        for (const char* t : c.stay)
            want << s(t);
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.what;
    }
}

// The names carry the moment; only the program's own names count as its backups.
TEST(Backups, NamesCarryTheMomentAndOnlyTheirsAreBackups)
{
    const QString casa = QStringLiteral("/x/Archivi/Casa.clb");
    const QDateTime when = at("2026-12-14 16:20").addSecs(5);
    EXPECT_EQ(backups::fileNameFor(casa, when), QStringLiteral("Casa_2026-12-14_16-20-05.clb"));
    EXPECT_EQ(backups::fileNameFor(casa, when, 2), QStringLiteral("Casa_2026-12-14_16-20-05_2.clb"));
    EXPECT_EQ(backups::takenAt(backups::fileNameFor(casa, when, 2), casa), when);
    EXPECT_EQ(backups::folderFor(QStringLiteral("/p/Backup"), casa), QStringLiteral("/p/Backup/Casa"));
    EXPECT_EQ(backups::restoreName(casa, QDate(2026, 12, 14)), QStringLiteral("Casa (ripristino 14-12-2026)"));
    struct Case {
        const char* name;
        bool backup;
    };
    for (const Case& c : std::vector<Case>{{"Casa_2026-12-14_16-20-05.clb", true},
                                           {"Casa_2026-12-14_16-20-05_12.clb", true},
                                           {"Casa_14-12-2026.clb", false},            // a manual backup's name
                                           {"Casa_2026-13-01_10-00-00.clb", false},   // no such month
                                           {"Casa_2026-02-30_10-00-00.clb", false},
                                           {"Casa_2026-12-14_25-00-00.clb", false},
                                           {"Casato_2026-12-14_16-20-05.clb", false},
                                           {"Casa_2026-12-14_16-20-05.clb.part", false},
                                           {"Casa_2026-12-14_16-20-05", false}})
        EXPECT_EQ(backups::takenAt(s(c.name), casa).has_value(), c.backup) << c.name;
}

// A backup holds the archive row for row with its attachments and invoice
// files, goes into Backup/<archive>/, and the retention runs after it.
TEST(Backups, TakenWholeIntoTheArchivesFolderThenRotated)
{
    Books b;
    QString written;
    QString why;
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-14 16:20"), {}, &why, &written)) << why.toStdString();
    EXPECT_EQ(written, b.folder() + QStringLiteral("/Casa_2026-12-14_16-20-00.clb"));
    EXPECT_EQ(rowsOf(written), rowsOf(b.archive));
    EXPECT_EQ(filesUnder(archives::attachmentsFolder(written)), filesUnder(archives::attachmentsFolder(b.archive)));
    EXPECT_TRUE(filesUnder(archives::attachmentsFolder(written)).contains(QStringLiteral("cb/fatture/1/fattura.xml")));
    EXPECT_EQ(QFileInfo(written).permissions() & 0x0077, 0) << "private like the archive";
    // a second one in the same second does not clash
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-14 16:20"), {}, &why, &written));
    EXPECT_EQ(QFileInfo(written).fileName(), QStringLiteral("Casa_2026-12-14_16-20-00_2.clb"));

    // a week later with one a day kept: the older day goes, with its attachments
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-21 09:00"), {1, 0, 0}, &why));
    EXPECT_EQ(b.names(), QStringList{QStringLiteral("Casa_2026-12-21_09-00-00.clb")});
    EXPECT_EQ(QDir(b.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Casa_2026-12-21_09-00-00"), QStringLiteral("Casa_2026-12-21_09-00-00.clb")}));

    // the user's own files in the folder are never the rotation's
    writeFile(b.folder() + QStringLiteral("/Casa_1-1-2026.clb"), "mio");
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-22 09:00"), {1, 0, 0}, &why));
    EXPECT_TRUE(QFileInfo::exists(b.folder() + QStringLiteral("/Casa_1-1-2026.clb")));
    EXPECT_EQ(b.names(), QStringList{QStringLiteral("Casa_2026-12-22_09-00-00.clb")});
}

// What a backup cut short by a crash leaves (its staging folder, an
// attachments folder whose archive file never came) is cleared by the next.
TEST(Backups, LeftoversOfABackupCutShortAreCleared)
{
    Books b;
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-13 10:00"), {}));
    writeFile(b.folder() + QStringLiteral("/.in-corso-Casa_2026-12-14_09-00-00/Casa_2026-12-14_09-00-00.clb.part"), "mezzo");
    writeFile(b.folder() + QStringLiteral("/Casa_2026-12-14_09-30-00/cb/1/ricevuta.pdf"), "senza archivio");
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-14 10:00"), {}));
    QStringList left = QDir(b.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("Casa_2026-12-13_10-00-00"), QStringLiteral("Casa_2026-12-13_10-00-00.clb"),
                                 QStringLiteral("Casa_2026-12-14_10-00-00"), QStringLiteral("Casa_2026-12-14_10-00-00.clb")}));
}

// A backup that cannot be written (the disk full, the folder gone) fails
// with its reason and leaves nothing of itself; the earlier backups stay
// byte for byte.
TEST(Backups, AFailedBackupLeavesNothingAndTheEarlierOnesIntact)
{
    Books b(600, QByteArray(20000, 'r'));
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-12 10:00"), {}));
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-13 10:00"), {}));
    const QMap<QString, QByteArray> before = filesUnder(b.backupDir);
    ASSERT_GT(QFileInfo(b.archive).size(), 16 * 1024);

    QString why;
    {
        const clb::test::FileSizeLimit full(16 * 1024);
        EXPECT_FALSE(backups::take(b.archive, b.backupDir, at("2026-12-14 10:00"), {0, 0, 0}, &why));
    }
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(filesUnder(b.backupDir), before);
    EXPECT_EQ(QDir(b.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4);

    // the backup folder replaced by a file
    QDir(b.backupDir).removeRecursively();
    writeFile(b.backupDir, "non una cartella");
    why.clear();
    EXPECT_FALSE(backups::take(b.archive, b.backupDir, at("2026-12-14 11:00"), {}, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("cartella dei backup"))) << why.toStdString();
    EXPECT_TRUE(QFileInfo(b.backupDir).isFile());
}

// Another program holds the archive: its advisory lock, a reader, a writer
// in the middle of a save. The backup goes through the engine and waits for
// a save to end, so it holds either all of it or none of it.
TEST(Backups, TakenWhileAnotherProgramHoldsTheArchive)
{
    Books b;
    const QStringList before = rowsOf(b.archive);
    store::ArchiveLock lock;
    ASSERT_TRUE(lock.acquire(b.archive, store::ArchiveLock::Mode::Write));
    {
        store::Database reader;
        reader.openRaw(b.archive, false);
        reader.begin();
        reader.scalar(QStringLiteral("SELECT count(*) FROM contalibro"));
        QString why, written;
        EXPECT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-14 10:00"), {}, &why, &written)) << why.toStdString();
        EXPECT_EQ(rowsOf(written), before);
        reader.rollback();
    }
    std::atomic<bool> holding{false};
    std::thread writer([&] {
        store::Database w;
        w.openRaw(b.archive, false);
        w.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        w.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, importo, operazione) VALUES (1, 99, 'salvato mentre')"));
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        w.exec(QStringLiteral("COMMIT"));
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QString why, written;
    const bool done = backups::take(b.archive, b.backupDir, at("2026-12-14 11:00"), {}, &why, &written);
    writer.join();
    ASSERT_TRUE(done) << why.toStdString();
    EXPECT_EQ(rowsOf(written), rowsOf(b.archive));
    EXPECT_NE(rowsOf(written), before);
}

// Restoring makes a new archive equal row for row to the backup, with its
// attachments and invoice files; it never replaces a file nor mixes with a
// folder already there.
TEST(Backups, RestoredAsANewArchiveRowForRow)
{
    Books b;
    QString written;
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-14 10:00"), {}, nullptr, &written));
    const QString name = backups::restoreName(b.archive, QDate(2026, 12, 14));
    const QString restored = archives::pathFor(b.home.archiveDir(), name);
    QString why;
    ASSERT_TRUE(backups::restoreAsNew(written, restored, &why)) << why.toStdString();
    EXPECT_EQ(rowsOf(restored), rowsOf(b.archive));
    EXPECT_EQ(filesUnder(archives::attachmentsFolder(restored)), filesUnder(archives::attachmentsFolder(b.archive)));
    {
        store::TDM dm(b.home.paths());
        ASSERT_NO_THROW(dm.ConnectionDB(restored));
    }

    // never over a file, never into a folder in use
    const QByteArray original = filesUnder(b.home.archiveDir()).value(QStringLiteral("Casa.clb"));
    for (const QString& target : {restored, b.archive}) {
        const QMap<QString, QByteArray> beforeTry = filesUnder(b.home.archiveDir());
        why.clear();
        EXPECT_FALSE(backups::restoreAsNew(written, target, &why));
        EXPECT_TRUE(why.contains(QStringLiteral("Esiste già un archivio"))) << why.toStdString();
        EXPECT_EQ(filesUnder(b.home.archiveDir()), beforeTry);
    }
    writeFile(b.home.archiveDir() + QStringLiteral("/Vecchio/cb/3/nota.txt"), "di un archivio eliminato");
    why.clear();
    EXPECT_FALSE(backups::restoreAsNew(written, archives::pathFor(b.home.archiveDir(), QStringLiteral("Vecchio")), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("cartella \"Vecchio\""))) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(archives::pathFor(b.home.archiveDir(), QStringLiteral("Vecchio"))));
    EXPECT_EQ(filesUnder(b.home.archiveDir()).value(QStringLiteral("Casa.clb")), original);
}

// The list tells each backup's moment, size and movements; a protected
// archive's backup stays protected and its movements are not counted.
TEST(Backups, ListedWithSizeAndMovementsAndProtectedStaysProtected)
{
    Books b(4);
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-13 10:00"), {}));
    {
        store::Database db;
        db.open(b.archive);
        Books::add(db, 2);
        store::ArchiveSettings(db).setPassword(QStringLiteral("segreta"));
    }
    ASSERT_TRUE(backups::take(b.archive, b.backupDir, at("2026-12-14 10:00"), {}));
    const std::vector<backups::Entry> all = backups::list(b.backupDir, b.archive);
    ASSERT_EQ(b.names(), (QStringList{QStringLiteral("Casa_2026-12-14_10-00-00.clb"), QStringLiteral("Casa_2026-12-13_10-00-00.clb")}));
    EXPECT_EQ(all[0].taken, at("2026-12-14 10:00"));
    EXPECT_EQ(all[1].taken, at("2026-12-13 10:00"));
    EXPECT_EQ(all[1].bytes, QFileInfo(all[1].path).size() + qint64(QByteArray("ricevuta").size() + QByteArray("<fattura/>").size()));

    const backups::Contents older = backups::inspect(all[1].path);
    EXPECT_TRUE(older.readable);
    EXPECT_FALSE(older.protectedArchive);
    EXPECT_EQ(older.movements, 4);
    const backups::Contents newer = backups::inspect(all[0].path);
    EXPECT_TRUE(newer.readable);
    EXPECT_TRUE(newer.protectedArchive);

    // restored, it asks for the same password
    const QString restored = archives::pathFor(b.home.archiveDir(), QStringLiteral("Ripristinato"));
    ASSERT_TRUE(backups::restoreAsNew(all[0].path, restored));
    store::TDM dm(b.home.paths());
    EXPECT_TRUE(dm.connect(restored).protectedArchive);
    EXPECT_TRUE(store::ArchiveSettings(dm.ConnessioneDB()).checkPassword(QStringLiteral("segreta"), dm.settings().cipherKey));
    dm.closeArchive();

    // a damaged file in the folder is listed as unreadable, never counted
    writeFile(b.folder() + QStringLiteral("/Casa_2026-12-14_11-00-00.clb"), QByteArray(4096, 'x'));
    const backups::Contents junk = backups::inspect(b.folder() + QStringLiteral("/Casa_2026-12-14_11-00-00.clb"));
    EXPECT_FALSE(junk.readable);
    EXPECT_FALSE(junk.problem.isEmpty());
}

// The note of failed backups is told once: read, then gone.
TEST(Backups, AFailureIsNotedAndToldOnce)
{
    TestHome home;
    const QString note = backups::noteFile(home.path());
    EXPECT_TRUE(backups::takeNote(note).isEmpty());
    backups::noteFailure(note, QStringLiteral("/a/Casa.clb"), at("2026-12-14 18:05"), QStringLiteral("il disco è pieno."));
    backups::noteFailure(note, QStringLiteral("/a/Studio.clb"), at("2026-12-14 18:06"), QStringLiteral("il disco è pieno."));
    const QString told = backups::takeNote(note);
    EXPECT_TRUE(told.contains(QStringLiteral("14/12/2026 18:05, archivio \"Casa.clb\": il disco è pieno."))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("\"Studio.clb\""))) << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(note));
    EXPECT_TRUE(backups::takeNote(note).isEmpty());
}

// The archive open here: a backup at the close only after a change, at most
// one a day while it stays open, in the background.
TEST(AutoBackup, AtTheCloseAfterAChangeAndDailyInTheBackground)
{
    Books b;
    const QString note = backups::noteFile(b.home.path());
    store::Database db;
    db.open(b.archive);
    store::AutoBackup auto_(b.backupDir, note);
    auto_.opened(db);
    EXPECT_FALSE(auto_.changed(db));
    db.scalar(QStringLiteral("SELECT count(*) FROM contalibro"));
    EXPECT_FALSE(auto_.daily(db, at("2026-12-14 10:00"), {}));
    auto_.closing(db, at("2026-12-14 10:00"), {});
    EXPECT_TRUE(b.names().isEmpty()) << "read only: nothing to back up";

    auto_.opened(db);
    Books::add(db, 1);
    EXPECT_TRUE(auto_.changed(db));
    ASSERT_TRUE(auto_.daily(db, at("2026-12-14 10:00"), {}));
    auto_.wait();
    EXPECT_EQ(b.names(), QStringList{QStringLiteral("Casa_2026-12-14_10-00-00.clb")});
    EXPECT_FALSE(auto_.changed(db));
    Books::add(db, 1);
    EXPECT_FALSE(auto_.daily(db, at("2026-12-14 15:00"), {})) << "one a day";
    ASSERT_TRUE(auto_.daily(db, at("2026-12-15 09:00"), {}));
    auto_.wait();
    EXPECT_EQ(b.names().size(), 2);

    // the next day's change is taken at the close, holding it; the day keeps its newest
    Books::add(db, 1);
    auto_.closing(db, at("2026-12-15 18:00"), {});
    ASSERT_EQ(b.names(), (QStringList{QStringLiteral("Casa_2026-12-15_18-00-00.clb"), QStringLiteral("Casa_2026-12-14_10-00-00.clb")}));
    EXPECT_EQ(rowsOf(backups::list(b.backupDir, b.archive).front().path), rowsOf(b.archive));
    EXPECT_FALSE(QFileInfo::exists(note));
}

// The daily backup waits for the engine on its own thread: while another
// program's save holds the archive, daily() has returned and the copy is
// still pending; it completes once the save ends.
TEST(AutoBackup, TheDailyBackupNeverMakesTheCallerWait)
{
    Books b;
    store::Database db;
    db.open(b.archive);
    store::AutoBackup auto_(b.backupDir, backups::noteFile(b.home.path()));
    auto_.opened(db);
    Books::add(db, 1);
    store::Database other;
    other.openRaw(b.archive, false);
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(auto_.daily(db, at("2026-12-14 10:00"), {}));
    EXPECT_TRUE(auto_.running());
    other.exec(QStringLiteral("COMMIT"));
    auto_.wait();
    EXPECT_EQ(b.names().size(), 1);
}

// A daily backup that fails is noted, and the close tries again.
TEST(AutoBackup, AFailedDailyBackupIsNotedAndRetriedAtTheClose)
{
    Books b;
    const QString note = backups::noteFile(b.home.path());
    store::Database db;
    db.open(b.archive);
    store::AutoBackup auto_(b.backupDir, note);
    auto_.opened(db);
    Books::add(db, 1);
    writeFile(b.backupDir, "non una cartella");
    ASSERT_TRUE(auto_.daily(db, at("2026-12-14 10:00"), {}));
    auto_.wait();
    EXPECT_TRUE(QFileInfo::exists(note));
    EXPECT_TRUE(auto_.changed(db));
    QFile::remove(b.backupDir);
    auto_.closing(db, at("2026-12-14 18:00"), {});
    EXPECT_EQ(b.names(), QStringList{QStringLiteral("Casa_2026-12-14_18-00-00.clb")});
    EXPECT_TRUE(backups::takeNote(note).contains(QStringLiteral("cartella dei backup")));
}

// Through the data services: the upgrade at the opening is no change; a
// change is backed up when the archive closes, whichever way it closes, with
// the retention of settings.ini.
TEST(AutoBackup, TheDataServicesBackUpAtTheCloseAfterAChange)
{
    TestHome home;
    home.writeSettings("[Setting]\nbackup_giornalieri=2\nbackup_settimanali=0\nbackup_mensili=0\n");
    const QString casa = home.newArchive(QStringLiteral("Casa"));
    const QString studio = home.newArchive(QStringLiteral("Studio"));
    auto clock = std::make_shared<store::FixedClock>(at("2026-12-14 09:00"));
    const QString backupDir = home.paths().backupDir();
    auto names = [&](const QString& archive) {
        QStringList out;
        for (const backups::Entry& e : backups::list(backupDir, archive))
            out << QFileInfo(e.path).fileName();
        return out;
    };
    {
        store::TDM dm(home.paths(), clock);
        dm.ConnectionDB(casa);
        dm.closeArchive();
        EXPECT_TRUE(names(casa).isEmpty()) << "upgraded on opening, not changed";
        for (const char* when : {"2026-12-14 10:00", "2026-12-15 10:00", "2026-12-16 10:00"}) {
            dm.ConnectionDB(casa);
            Books::add(dm.ConnessioneDB(), 1);
            clock->set(at(when));
            dm.closeArchive();
        }
        EXPECT_EQ(names(casa), (QStringList{QStringLiteral("Casa_2026-12-16_10-00-00.clb"),
                                            QStringLiteral("Casa_2026-12-15_10-00-00.clb")}));
        // opening another archive closes this one
        dm.ConnectionDB(casa);
        Books::add(dm.ConnessioneDB(), 1);
        dm.ConnectionDB(studio);
        EXPECT_EQ(names(casa).size(), 2);
        EXPECT_EQ(names(casa).first(), QStringLiteral("Casa_2026-12-16_10-00-00_2.clb"));
        Books::add(dm.ConnessioneDB(), 1);
    }
    // and so does the program's end
    EXPECT_EQ(names(studio), QStringList{QStringLiteral("Studio_2026-12-16_10-00-00.clb")});
}

// The counts in settings.ini: a value that cannot be read, or out of range,
// leaves the default of its own key.
TEST(AutoBackup, RetentionReadFromTheSettings)
{
    struct Case {
        const char* ini;
        int daily, weekly, monthly;
    };
    for (const Case& c : std::vector<Case>{{"", 7, 4, 12},
                                           {"[Setting]\nbackup_giornalieri=3\nbackup_settimanali=0\nbackup_mensili=36\n", 3, 0, 36},
                                           {"[Setting]\nbackup_giornalieri=tre\nbackup_settimanali=-1\nbackup_mensili=1000\n", 7, 4, 12},
                                           {"[Setting]\nbackup_giornalieri= 5 \n", 5, 4, 12}}) {
        TestHome home;
        if (*c.ini)
            home.writeSettings(c.ini);
        store::TDM dm(home.paths());
        EXPECT_EQ(dm.settings().backupDaily, c.daily) << c.ini;
        EXPECT_EQ(dm.settings().backupWeekly, c.weekly) << c.ini;
        EXPECT_EQ(dm.settings().backupMonthly, c.monthly) << c.ini;
    }
}
