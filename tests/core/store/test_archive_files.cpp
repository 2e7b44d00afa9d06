#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <fcntl.h>
#include "TestHome.h"
#include "core/journal/Attachments.h"
#include "core/store/Archives.h"
#include "core/store/Database.h"
#include "core/store/FileStamp.h"
#include "core/store/OpeningCheck.h"
#include "core/store/TDM.h"
#include "core/store/Upgrade.h"

using namespace Qt::StringLiterals;

using namespace clb;
using clb::test::TestHome;
namespace archives = clb::store::archives;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the engine says of an archive, read without the opening's own checks.
struct Seen {
    QString integrity;
    int movements = -1;
};

Seen look(const QString& path)
{
    Seen s;
    try {
        clb::store::Database db;
        db.openRaw(path, false);
        s.integrity = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        s.movements = db.scalar(QStringLiteral("SELECT count(*) FROM contalibro")).toInt();
    } catch (const clb::store::DbError& e) {
        s.integrity = e.message();
    }
    return s;
}

// An archive with `rows` committed movements and one attached receipt.
void makeArchive(const QString& path, int rows, const QByteArray& receipt)
{
    clb::store::TDM::writeTemplate(path);
    clb::store::Database db;
    db.openRaw(path, false);
    clb::store::Transaction tx(db);
    for (int i = 0; i < rows; ++i)
        db.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, importo, operazione) VALUES (1, ?, ?)"),
                {i, QStringLiteral("movimento %1 ").arg(i).repeated(8)});
    tx.commit();
    writeFile(archives::attachmentsFolder(path) + QStringLiteral("/cb/1/ricevuta.pdf"), receipt);
}

// Copies what a crash in the middle of a big save leaves on disk: the archive
// with some new pages already written (a small page cache spills them) and
// the journal holding the old ones. Returns the committed movement count.
int leaveCrashImage(const QString& scratchDir, const QString& path, const QByteArray& receipt)
{
    const int committed = 400;
    const QString live = scratchDir + QStringLiteral("/live.clb");
    makeArchive(live, committed, receipt);
    clb::store::Database db;
    db.openRaw(live, false);
    db.exec(QStringLiteral("PRAGMA cache_size = 4"));
    db.begin();
    db.exec(QStringLiteral("UPDATE contalibro SET operazione = operazione || operazione"));
    for (int i = 0; i < 300; ++i)
        db.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, importo, operazione) VALUES (2, 1, ?)"),
                {QString(300, QLatin1Char('z'))});
    EXPECT_TRUE(QFile::copy(live, path));
    EXPECT_TRUE(QFile::copy(archives::journalOf(live), archives::journalOf(path)));
    db.rollback();
    writeFile(archives::attachmentsFolder(path) + QStringLiteral("/cb/1/ricevuta.pdf"), receipt);
    return committed;
}

// An archive whose index is ordered differently from its table: the engine's
// own ASCII-only NOCASE orders it otherwise than the program's, a damage the
// quick check cannot see.
void makeIndexDamage(const QString& path)
{
    clb::store::TDM::writeTemplate(path);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw-index"));
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE voci (x TEXT COLLATE NOCASE)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX voci_x ON voci (x)")));
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        for (int i = 0; i < 40; ++i)
            for (const char* v : {"é", "É", "à", "À", "ü", "Ü"})
                ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO voci VALUES ('%1%2')").arg(QString::fromUtf8(v)).arg(i % 3)));
        ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw-index"));
}

QStringList leftovers(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(QLatin1String("-journal")) || f.endsWith(QLatin1String(".part")) || f.contains(QLatin1String("cb.")))
            out << f;
    }
    return out;
}

// Overwrites the nations table's root page with junk through a closed file,
// so the engine finds the archive damaged when it next reads that table.
void damageNationsPage(clb::store::Database& db, const QString& path)
{
    const int root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'tab_nazioni'")).toInt();
    const int size = db.scalar(QStringLiteral("PRAGMA page_size")).toInt();
    db.close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(qint64(root - 1) * size);
    f.write(QByteArray(size, '\x55'));
}

} // namespace

// Each manager action on an archive whose last save was cut by a crash: the
// result holds exactly the committed rows, passes the full check, carries the
// attachments, and no journal or half copy is left anywhere.
TEST(ArchiveFiles, ActionsAfterAnInterruptedSave)
{
    struct Result {
        QString archive;
        int movements;
        QString receipt;   // where the receipt must be ("" for nowhere)
    };
    struct Case {
        const char* action;
        std::function<Result(const TestHome&, const QString& crashed, int committed)> run;
    };
    const QList<Case> cases = {
        {"rename", [](const TestHome& h, const QString& crashed, int committed) {
             const QString to = h.archiveDir() + QStringLiteral("/Studio.clb");
             EXPECT_TRUE(archives::rename(crashed, to));
             EXPECT_FALSE(QFile::exists(crashed));
             return Result{to, committed, h.archiveDir() + QStringLiteral("/Studio/cb/1/ricevuta.pdf")};
         }},
        {"duplicate", [](const TestHome& h, const QString& crashed, int committed) {
             const QString to = h.archiveDir() + QStringLiteral("/Copia.clb");
             EXPECT_TRUE(archives::duplicate(crashed, to));
             EXPECT_EQ(look(crashed).movements, committed);
             return Result{to, committed, h.archiveDir() + QStringLiteral("/Copia/cb/1/ricevuta.pdf")};
         }},
        {"backup", [](const TestHome& h, const QString& crashed, int committed) {
             const QString to = h.path() + QStringLiteral("/Backup/Casa_25-12-2026.clb");
             EXPECT_TRUE(archives::backup(crashed, to));
             return Result{to, committed, h.path() + QStringLiteral("/Backup/Casa_25-12-2026/cb/1/ricevuta.pdf")};
         }},
        {"restore over it", [](const TestHome& h, const QString& crashed, int) {
             const QString good = h.path() + QStringLiteral("/Backup/Casa.clb");
             QDir().mkpath(h.path() + QStringLiteral("/Backup"));
             makeArchive(good, 7, "dal backup");
             EXPECT_TRUE(archives::restore(good, crashed));
             EXPECT_EQ(readFile(h.archiveDir() + QStringLiteral("/Casa/cb/1/ricevuta.pdf")), "dal backup");
             return Result{crashed, 7, h.archiveDir() + QStringLiteral("/Casa/cb/1/ricevuta.pdf")};
         }},
        {"delete, then new", [](const TestHome&, const QString& crashed, int) {
             EXPECT_TRUE(archives::remove(crashed));
             EXPECT_FALSE(QFileInfo::exists(archives::attachmentsFolder(crashed)));
             clb::store::TDM::writeTemplate(crashed);
             return Result{crashed, 0, QString()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        TestHome home;
        const QString scratch = home.path() + QStringLiteral("/scratch");
        QDir().mkpath(scratch);
        const QString crashed = home.archiveDir() + QStringLiteral("/Casa.clb");
        const int committed = leaveCrashImage(scratch, crashed, "ricevuta");
        ASSERT_TRUE(QFileInfo(archives::journalOf(crashed)).size() > 0);
        // the fixture shows the fault: the archive bytes alone are not the committed state
        const QString torn = scratch + QStringLiteral("/torn.clb");
        ASSERT_TRUE(QFile::copy(crashed, torn));
        const Seen tornSeen = look(torn);
        ASSERT_TRUE(tornSeen.integrity != QLatin1String("ok") || tornSeen.movements != committed)
            << tornSeen.integrity.toStdString();
        QDir(scratch).removeRecursively();

        const Result r = c.run(home, crashed, committed);
        const Seen seen = look(r.archive);
        EXPECT_EQ(seen.integrity.toStdString(), "ok");
        EXPECT_EQ(seen.movements, r.movements);
        if (!r.receipt.isEmpty()) {
            EXPECT_EQ(readFile(r.receipt), QLatin1String(c.action) == QLatin1String("restore over it") ? "dal backup" : "ricevuta");
        }
        EXPECT_EQ(leftovers(home.path()).join(QLatin1Char(' ')).toStdString(), "");
        // and the program's own opening accepts it
        clb::store::TDM dm(home.paths());
        EXPECT_NO_THROW(dm.ConnectionDB(r.archive));
    }
}

// An archive that was not closed cleanly gets the full check, which compares
// indexes with their tables; a clean one gets the quick check only.
TEST(ArchiveFiles, OpeningChecksInFullAfterAnInterruptedSave)
{
    TestHome home;
    const QString path = home.archiveDir() + QStringLiteral("/Casa.clb");
    makeIndexDamage(path);
    {
        clb::store::Database db;
        db.openRaw(path, false);
        ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        ASSERT_NE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
    clb::store::Database clean;
    EXPECT_NO_THROW(clean.open(path));
    clean.close();

    writeFile(archives::journalOf(path), QByteArray(1024, '\0'));   // a save was cut here
    clb::store::Database crashed;
    try {
        crashed.open(path);
        ADD_FAILURE() << "opened a damaged archive";
    } catch (const clb::store::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("danneggiato"))) << e.message().toStdString();
    }
}

// Reading a large archive through to check it takes longer than the rest of
// opening it, so an archive the program closed cleanly is trusted unread the
// next time, as long as its file is exactly as it was left; any change to the
// file, even with its old modification time put back, and an interrupted
// save bring the checks back.
TEST(ArchiveFiles, AnArchiveClosedCleanlyIsOpenedUncheckedUntilItsFileChanges)
{
    using Check = clb::store::Database::Check;
    auto damage = [](const QString& path) {
        clb::store::Database db;
        db.openRaw(path, false);
        damageNationsPage(db, path);
    };
    auto mtime = [](const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mtim;
    };
    auto setMtime = [](const QString& path, timespec t) {
        const timespec times[2] = {t, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    struct Case {
        const char* name;
        std::function<void(const QString& path)> change;
        Check expected;
        bool refused;
    };
    const Case cases[] = {
        {"unchanged", [](const QString&) {}, Check::None, false},
        {"modification time moved", [&](const QString& path) {
             timespec t = mtime(path);
             t.tv_sec += 5;
             setMtime(path, t);
         }, Check::Quick, false},
        {"damaged", damage, Check::Quick, true},
        {"damaged, old time put back", [&](const QString& path) {
             const timespec t = mtime(path);
             damage(path);
             setMtime(path, t);
         }, Check::Quick, true},
        {"replaced by a copy of itself", [](const QString& path) {
             ASSERT_TRUE(QFile::copy(path, path + u".copia"_s));
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(path + u".copia"_s, path));
         }, Check::Quick, false},
        {"save cut by a crash", [](const QString& path) {
             writeFile(clb::store::archives::journalOf(path), QByteArray(1024, '\0'));
         }, Check::Full, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        const QString path = home.newArchive(QStringLiteral("Casa"));
        {
            clb::store::TDM dm(home.paths());
            dm.ConnectionDB(path);
            EXPECT_EQ(dm.ConnessioneDB().lastCheck(), Check::Quick);
            dm.ConnessioneDB().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, tipo_movimento, importo) VALUES (1, 0, 3)"));
        }   // closed cleanly
        c.change(path);
        clb::store::TDM dm(home.paths());
        try {
            dm.ConnectionDB(path);
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(dm.ConnessioneDB().lastCheck(), c.expected);
            EXPECT_EQ(dm.ConnessioneDB().scalar(QStringLiteral("SELECT count(*) FROM contalibro")).toInt(), 1);
        } catch (const clb::store::DbError& e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("danneggiato"))) << e.message().toStdString();
        }
    }
}

// Every file and folder under `dir` with its bytes, to show nothing was touched.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        out.insert(QDir(dir).relativeFilePath(f), QFileInfo(f).isDir() ? QByteArray("<dir>") : readFile(f));
    }
    return out;
}

// A read-only connection skips the checks that need to write, never changes
// the archive nor makes a file beside it, and still refuses what the program
// would refuse: a damaged archive, and one whose interrupted save must first
// be rolled back by a connection that may write.
TEST(ArchiveFiles, ReadOnlyOpeningWritesNothingAndRefusesWhatItCannotTrust)
{
    struct Case {
        const char* name;
        std::function<void(const QString& scratch, const QString& path)> make;
        const char* refusal;   // "" when it opens
        bool interrupted = false;
    };
    const QList<Case> cases = {
        {"clean, file and folder read-only", [](const QString&, const QString& path) {
             makeArchive(path, 5, "ricevuta");
             QFile::setPermissions(path, QFileDevice::ReadOwner);
             QFile::setPermissions(QFileInfo(path).absolutePath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         }, ""},
        {"save cut by a crash", [](const QString& scratch, const QString& path) {
             leaveCrashImage(scratch, path, "ricevuta");
         }, "l'ultimo salvataggio è stato interrotto. Aprire l'archivio una volta con Contalibro", true},
        {"index damage, journal left beside it", [](const QString&, const QString& path) {
             makeIndexDamage(path);
             writeFile(archives::journalOf(path), QByteArray(1024, '\0'));
         }, "danneggiato"},
        {"truncated", [](const QString&, const QString& path) {
             writeFile(path, clb::store::TDM::templateBytes().left(6000));
         }, "danneggiato"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        const QString scratch = home.path() + QStringLiteral("/scratch");
        QDir().mkpath(scratch);
        const QString path = home.archiveDir() + QStringLiteral("/Casa.clb");
        c.make(scratch, path);
        QDir(scratch).removeRecursively();
        const QMap<QString, QByteArray> before = snapshot(home.path());

        clb::store::Database db;
        QString refusal;
        bool interrupted = false;
        try {
            db.open(path, clb::store::Database::Access::ReadOnly);
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM contalibro")).toInt(), 5);
            EXPECT_THROW(db.exec(QStringLiteral("DELETE FROM contalibro")), clb::store::DbError);
        } catch (const clb::store::DbError& e) {
            refusal = e.message();
            interrupted = dynamic_cast<const clb::store::InterruptedSave*>(&e) != nullptr;
        }
        db.close();
        EXPECT_EQ(interrupted, c.interrupted);
        if (*c.refusal) {
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("Impossibile aprire l'archivio \"Casa.clb\": ")))
                << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
            EXPECT_FALSE(db.isOpen());
        } else {
            EXPECT_EQ(refusal.toStdString(), "");
        }
        QFile::setPermissions(home.archiveDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(snapshot(home.path()) == before) << "files changed beside the archive";
    }
}

// The attachments folder comes from the whole file name, so it is unique to
// its archive and always inside the archive folder; names that cannot give
// one are refused by opening and restore alike.
TEST(ArchiveFiles, AttachmentsFolderNames)
{
    const QString dir = QStringLiteral("/a/Archivi");
    const struct { QString file; QString folder; } cases[] = {
        {QStringLiteral("Casa.clb"), QStringLiteral("Casa")},
        {QStringLiteral("bilancio.2024.clb"), QStringLiteral("bilancio.2024")},
        {QStringLiteral("b.clb"), QStringLiteral("b")},
        {QStringLiteral("...clb"), QString()},     // ".." would be the program folder
        {QStringLiteral(".clb"), QString()},
        {QStringLiteral("a:b.clb"), QString()},    // once shared b.clb's folder
        {QStringLiteral("x\\b.clb"), QString()},
        {QStringLiteral("Casa.CLB"), QString()},   // would share Casa.clb's folder
        {QStringLiteral("Casa"), QString()},
    };
    for (const auto& c : cases) {
        const QString got = archives::attachmentsFolder(dir + QLatin1Char('/') + c.file);
        EXPECT_EQ(got, c.folder.isEmpty() ? QString() : dir + QLatin1Char('/') + c.folder) << c.file.toStdString();
        EXPECT_EQ(archives::isArchiveFileName(c.file), !c.folder.isEmpty()) << c.file.toStdString();
    }

    // with attachments on, such a name cannot be opened, and nothing is made outside
    TestHome home;
    home.writeSettings("[Setting]\ngest_allegati=1\n");
    for (const QString& name : {QStringLiteral("...clb"), QStringLiteral("a:b.clb")}) {
        const QString path = home.archiveDir() + QLatin1Char('/') + name;
        clb::store::TDM::writeTemplate(path);
        clb::store::TDM dm(home.paths());
        EXPECT_THROW(dm.ConnectionDB(path), clb::store::DbError) << name.toStdString();
        EXPECT_FALSE(dm.isOpen());
    }
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/cb")));
    EXPECT_FALSE(QFileInfo::exists(home.archiveDir() + QStringLiteral("/b")));
    EXPECT_FALSE(archives::restore(home.archiveDir() + QStringLiteral("/...clb"), home.archiveDir() + QStringLiteral("/x/...clb")));
}

// Archives, backups, attachments and their folders are private whatever the umask.
TEST(ArchiveFiles, CreatedFilesAreOwnerOnly)
{
    const mode_t before = ::umask(0);
    TestHome home;
    home.writeSettings("[Setting]\ngest_allegati=1\n");
    const QString archive = home.archiveDir() + QStringLiteral("/Casa.clb");
    clb::store::TDM::writeTemplate(archive);
    clb::store::TDM dm(home.paths());
    dm.ConnectionDB(archive);
    dm.ConnessioneDB().exec(QStringLiteral("INSERT INTO promemoria (descrizione) VALUES ('x')"));
    const QString receipt = home.path() + QStringLiteral("/ricevuta.pdf");
    writeFile(receipt, "pdf");
    QFile::setPermissions(receipt, QFile::Permissions(0x6644));
    const journal::Attachments att(journal::Attachments::folderFor(dm.DBSourceAllegati(), 3));
    ASSERT_TRUE(att.import(receipt));
    dm.closeArchive();
    const QString backup = home.path() + QStringLiteral("/Backup/Casa_1-1-2027.clb");
    ASSERT_TRUE(archives::backup(archive, backup));
    ASSERT_TRUE(archives::duplicate(archive, home.archiveDir() + QStringLiteral("/Copia.clb")));
    ::umask(before);

    const struct { QString path; int mode; } cases[] = {
        {archive, 0600},
        {home.archiveDir() + QStringLiteral("/Casa"), 0700},
        {home.archiveDir() + QStringLiteral("/Casa/cb"), 0700},
        {home.archiveDir() + QStringLiteral("/Casa/cb/3"), 0700},
        {home.archiveDir() + QStringLiteral("/Casa/cb/3/ricevuta.pdf"), 0600},
        {home.path() + QStringLiteral("/Backup"), 0700},
        {backup, 0600},
        {home.path() + QStringLiteral("/Backup/Casa_1-1-2027"), 0700},
        {home.path() + QStringLiteral("/Backup/Casa_1-1-2027/cb/3"), 0700},
        {home.path() + QStringLiteral("/Backup/Casa_1-1-2027/cb/3/ricevuta.pdf"), 0600},
        {home.archiveDir() + QStringLiteral("/Copia.clb"), 0600},
        {home.archiveDir() + QStringLiteral("/Copia/cb/3/ricevuta.pdf"), 0600},
    };
    for (const auto& c : cases) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(c.path).constData(), &st), 0) << c.path.toStdString();
        EXPECT_EQ(int(st.st_mode & 07777), c.mode) << c.path.toStdString();
    }
}

// The common engine failures reach the user as an Italian sentence, with the
// engine's own text kept as the detail.
TEST(ArchiveFiles, EngineErrorsInItalian)
{
    struct Case {
        const char* what;
        QString sentence;
        std::function<void(clb::store::Database&, const QString& path)> provoke;
    };
    const QList<Case> cases = {
        {"full", QStringLiteral("Il disco è pieno"), [](clb::store::Database& db, const QString&) {
             const int pages = db.scalar(QStringLiteral("PRAGMA page_count")).toInt();
             db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 1));
             db.exec(QStringLiteral("INSERT INTO promemoria (descrizione) VALUES (?)"), {QString(20000, QLatin1Char('x'))});
         }},
        {"read-only", QStringLiteral("L'archivio è in sola lettura"), [](clb::store::Database& db, const QString&) {
             db.exec(QStringLiteral("PRAGMA query_only = 1"));
             db.exec(QStringLiteral("INSERT INTO promemoria (descrizione) VALUES ('x')"));
         }},
        {"busy", QStringLiteral("L'archivio è in uso da un altro programma"), [](clb::store::Database& db, const QString& path) {
             clb::store::Database other;
             other.openRaw(path, false);
             other.exec(QStringLiteral("BEGIN IMMEDIATE"));
             db.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
             db.exec(QStringLiteral("BEGIN IMMEDIATE"));
         }},
        {"damaged", QStringLiteral("L'archivio è danneggiato"), [](clb::store::Database& db, const QString& path) {
             damageNationsPage(db, path);
             db.openRaw(path, false);
             db.scalar(QStringLiteral("SELECT count(*) FROM tab_nazioni"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        const QString path = home.newArchive(QStringLiteral("Casa"));
        clb::store::Database db;
        db.openRaw(path, false);
        try {
            c.provoke(db, path);
            ADD_FAILURE() << "no error";
        } catch (const clb::store::DbError& e) {
            EXPECT_TRUE(e.message().startsWith(c.sentence)) << e.message().toStdString();
            EXPECT_FALSE(e.detail().isEmpty());
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("Dettaglio: ") + e.detail())) << e.message().toStdString();
        }
    }
}

// The rollback journal needs the archive's folder: a read-only folder is told
// at opening, not at the first save.
TEST(ArchiveFiles, ReadOnlyFolderIsToldAtOpening)
{
    TestHome home;
    const QString dir = home.path() + QStringLiteral("/Chiusa");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/Casa.clb");
    clb::store::TDM::writeTemplate(path);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    clb::store::Database db;
    QString message;
    try {
        db.open(path);
    } catch (const clb::store::DbError& e) {
        message = e.message();
    }
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Impossibile aprire l'archivio \"Casa.clb\""))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("sola lettura"))) << message.toStdString();
    EXPECT_FALSE(db.isOpen());
}

namespace {

// Writes junk over the nations table's root page behind the back of any
// connection that has the archive open.
void damageNationsPageUnderneath(const QString& path)
{
    clb::store::Database db;
    db.openRaw(path, false);
    damageNationsPage(db, path);
}

void cleanlyClosedWithMovements(const TestHome& home, const QString& path)
{
    clb::store::TDM dm(home.paths());
    dm.ConnectionDB(path);
    for (int i = 0; i < 20; ++i)
        dm.ConnessioneDB().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo) "
                                               "VALUES (?, ?, '2026-03-04 00:00:00', ?)"), {1 + i % 2, i % 2, 10.25 * i});
}

QString refusal(const std::function<void()>& open)
{
    try {
        open();
    } catch (const clb::store::DbError& e) {
        return e.message();
    }
    return QStringLiteral("<aperto>");
}

} // namespace

// Another program in the middle of a save holds the archive for a while:
// opening it and backing it up say so and to retry, never that it is damaged
// (a user told "damaged" may restore an old backup over a live archive).
TEST(ArchiveFiles, AnArchiveInUseIsToldSoNotDamaged)
{
    TestHome home;
    const QString path = home.newArchive(QStringLiteral("Casa"));
    clb::store::Database other;
    other.openRaw(path, false);
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    const QString opening = refusal([&] { clb::store::Database db; db.open(path); });
    EXPECT_TRUE(opening.contains(QStringLiteral("è in uso da un altro programma"))) << opening.toStdString();
    EXPECT_TRUE(opening.contains(QStringLiteral("Riprovare"))) << opening.toStdString();
    EXPECT_FALSE(opening.contains(QStringLiteral("danneggiato"))) << opening.toStdString();
    QString why;
    EXPECT_FALSE(archives::backup(path, home.path() + QStringLiteral("/Copia.clb"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("in uso da un altro programma"))) << why.toStdString();
    other.exec(QStringLiteral("COMMIT"));
    EXPECT_TRUE(archives::backup(path, home.path() + QStringLiteral("/Copia.clb"), &why)) << why.toStdString();
    EXPECT_EQ(refusal([&] { clb::store::Database db; db.open(path); }), QStringLiteral("<aperto>"));
}

// A page that went bad while the archive was open shows as an engine error;
// the archive is then not taken as closed cleanly, and the next opening reads
// it through and refuses it.
TEST(ArchiveFiles, AnArchiveThatMetDamageWhileOpenIsCheckedAgain)
{
    TestHome home;
    const QString path = home.newArchive(QStringLiteral("Casa"));
    cleanlyClosedWithMovements(home, path);
    {
        clb::store::TDM dm(home.paths());
        dm.ConnectionDB(path);
        ASSERT_EQ(dm.ConnessioneDB().lastCheck(), clb::store::Database::Check::None);
        damageNationsPageUnderneath(path);
        EXPECT_THROW(dm.ConnessioneDB().scalar(QStringLiteral("SELECT count(*) FROM tab_nazioni")), clb::store::DbError);
        EXPECT_TRUE(dm.ConnessioneDB().metEngineError());
    }
    clb::store::TDM dm(home.paths());
    const QString again = refusal([&] { dm.ConnectionDB(path); });
    EXPECT_TRUE(again.contains(QStringLiteral("danneggiato"))) << again.toStdString();
}

// An archive trusted at its opening (its file as the program left it, as far
// as the file system tells) opens without being read through, is read through
// meanwhile, and takes writes only once that check has passed: damage the
// file system cannot show is refused at the first write, and at the next
// opening.
TEST(ArchiveFiles, ATrustedOpeningIsCheckedBeforeItsFirstWrite)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged underneath" : "sound");
        TestHome home;
        const QString path = home.newArchive(QStringLiteral("Casa"));
        cleanlyClosedWithMovements(home, path);
        if (damaged) {
            damageNationsPageUnderneath(path);
            // damage below the file system leaves no trace in its stamp
            clb::store::CleanArchives(home.paths().file(QStringLiteral("archivi_chiusi"))).remember(path);
        }
        clb::store::TDM dm(home.paths());
        dm.ConnectionDB(path);
        EXPECT_EQ(dm.ConnessioneDB().lastCheck(), clb::store::Database::Check::None);
        EXPECT_EQ(dm.ConnessioneDB().scalar(QStringLiteral("SELECT count(*) FROM contalibro")).toInt(), 20);
        const QString write = refusal([&] {
            clb::store::Transaction tx(dm.ConnessioneDB());
            dm.ConnessioneDB().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, tipo_movimento, importo) VALUES (1, 0, 5)"));
            tx.commit();
            dm.ConnessioneDB().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, tipo_movimento, importo) VALUES (1, 0, 6)"));
        });
        EXPECT_FALSE(dm.openingCheckPending());
        if (!damaged) {
            EXPECT_EQ(write, QStringLiteral("<aperto>"));
            EXPECT_EQ(dm.ConnessioneDB().scalar(QStringLiteral("SELECT count(*) FROM contalibro")).toInt(), 22);
            continue;
        }
        EXPECT_TRUE(write.contains(QStringLiteral("danneggiato"))) << write.toStdString();
        EXPECT_EQ(dm.ConnessioneDB().scalar(QStringLiteral("SELECT count(*) FROM contalibro")).toInt(), 20);
        dm.closeArchive();
        const QString again = refusal([&] { dm.ConnectionDB(path); });
        EXPECT_TRUE(again.contains(QStringLiteral("danneggiato"))) << again.toStdString();
    }
}

// A background check that another program kept busy through every attempt
// knows nothing: writes stay held, the first one is told the archive is busy
// (not damaged), the check starts again and the next write passes once the
// other program has finished.
TEST(ArchiveFiles, ACheckKeptBusyByAnotherProgramIsDoneAgainBeforeWriting)
{
    TestHome home;
    const QString path = home.newArchive(QStringLiteral("Casa"));
    cleanlyClosedWithMovements(home, path);
    std::promise<void> held;
    const std::shared_future<void> taken = held.get_future().share();
    const auto first = std::make_shared<std::atomic<bool>>(true);
    clb::store::TDM dm(home.paths());
    dm.setOpeningCheckOptions({1, [taken, first] {
                                   if (first->exchange(false))
                                       taken.wait();
                               }});
    dm.ConnectionDB(path);
    ASSERT_TRUE(dm.openingCheckPending());
    clb::store::Database other;
    other.openRaw(path, false);
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    held.set_value();
    const auto insert = [&] {
        dm.ConnessioneDB().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, tipo_movimento, importo) VALUES (1, 0, 5)"));
    };
    const QString busy = refusal(insert);
    EXPECT_TRUE(busy.contains(QStringLiteral("in uso da un altro programma"))) << busy.toStdString();
    EXPECT_FALSE(busy.contains(QStringLiteral("danneggiato"))) << busy.toStdString();
    EXPECT_TRUE(dm.openingCheckPending());
    other.exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(refusal(insert), QStringLiteral("<aperto>"));
    EXPECT_FALSE(dm.openingCheckPending());
    EXPECT_EQ(dm.ConnessioneDB().scalar(QStringLiteral("SELECT count(*) FROM contalibro")).toInt(), 21);
}

// A file whose length is not the page count its header gives times the page
// size is damaged, whatever the quick check says: cut short by a few bytes,
// or grown.
TEST(ArchiveFiles, AFileOfAnotherLengthThanItsHeaderSaysIsRefused)
{
    for (const int change : {-1, -7, -10, 3}) {
        SCOPED_TRACE(change);
        TestHome home;
        const QString path = home.newArchive(QStringLiteral("Casa"));
        cleanlyClosedWithMovements(home, path);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            if (change < 0)
                ASSERT_TRUE(f.resize(f.size() + change));
            else
                f.seek(f.size()), f.write(QByteArray(change, 'x'));
        }
        clb::store::TDM dm(home.paths());
        const QString program = refusal([&] { dm.ConnectionDB(path); });
        EXPECT_TRUE(program.contains(QStringLiteral("danneggiato"))) << program.toStdString();
        const QString reading = refusal([&] { clb::store::Database db; db.open(path, clb::store::Database::Access::ReadOnly); });
        EXPECT_TRUE(reading.contains(QStringLiteral("danneggiato"))) << reading.toStdString();
    }
}

// Running totals that no longer match the movements are rebuilt at the
// opening and the user is told, whether the archive was read through at once
// or checked in the background after a trusted opening.
TEST(ArchiveFiles, RunningTotalsOffTheMovementsAreRebuiltAndTold)
{
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "trusted opening" : "checked opening");
        TestHome home;
        const QString path = home.newArchive(QStringLiteral("Casa"));
        cleanlyClosedWithMovements(home, path);
        {
            clb::store::Database raw;
            raw.openRaw(path, false);
            raw.exec(QStringLiteral("UPDATE contalibro_totali SET centesimi = centesimi + 25484 WHERE ID_conto = 1"));
        }
        if (trusted)
            clb::store::CleanArchives(home.paths().file(QStringLiteral("archivi_chiusi"))).remember(path);
        clb::store::TDM dm(home.paths());
        dm.ConnectionDB(path);
        clb::store::Database& db = dm.ConnessioneDB();
        if (trusted) {
            EXPECT_EQ(db.lastCheck(), clb::store::Database::Check::None);
            // the first write waits for the check, which rebuilds them first
            db.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, tipo_movimento, importo) VALUES (1, 0, 5)"));
        }
        EXPECT_TRUE(dm.takeOpeningNotice().contains(QStringLiteral("ricalcolati")));
        EXPECT_TRUE(dm.takeOpeningNotice().isEmpty());   // told once
        EXPECT_EQ(clb::store::compareRunningTotals(db).kind, clb::store::CheckFinding::Kind::Sound);
        EXPECT_TRUE(clb::store::hasRunningTotals(db));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT SUM(centesimi) FROM contalibro_totali WHERE ID_conto = 1 AND tipo_movimento = 0")),
                  db.scalar(QStringLiteral("SELECT SUM(cents(importo)) FROM contalibro WHERE ID_conto = 1 AND tipo_movimento = 0")));
    }
}
