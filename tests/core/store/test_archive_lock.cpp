/*
 * Tests that separate program instances sharing one program folder coordinate over an archive
 * through a lock file kept beside it. Each test builds a fresh TestHome, creates an archive, and
 * opens it from separate TDM instances made by program(). The first writer holds the lock, and a
 * later writer gets ArchiveInUse naming the host. A reader opens with ReadOnly access and makes no
 * lock file of its own. The tests also check that leftover locks block nobody, that archive
 * management leaves an archive in use alone, and that a linked lock file is refused.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include "TestHome.h"
#include "core/store/ArchiveLock.h"
#include "core/store/Archives.h"
#include "core/store/TDM.h"

using namespace Qt::StringLiterals;

using namespace clb;
using clb::store::ArchiveLock;
using clb::test::TestHome;

namespace {

// One program: its own data services on the shared program folder.
std::unique_ptr<store::TDM> program(const TestHome& home)
{
    // Each call makes a separate TDM over the same paths, so two calls act as two programs sharing
    // one program folder.
    return std::make_unique<store::TDM>(home.paths());
}

} // namespace

TEST(TwoPrograms, TheSecondWriterIsToldWhoHasItAndMayOnlyRead)
{
    TestHome home;
    const QString path = home.newArchive(u"Casa"_s);
    auto first = program(home);
    first->ConnectionDB(path);
    // The first opening takes the write lock, so it is not read-only.
    EXPECT_FALSE(first->readOnly());

    auto second = program(home);
    try {
        second->ConnectionDB(path);
        // Reached only if ConnectionDB returned instead of throwing.
        ADD_FAILURE() << "a second writer was let in";
    } catch (const store::ArchiveInUse& e) {
        // Both instances run on this machine, so the host recorded in the lock is the local host
        // name.
        EXPECT_EQ(e.host(), QSysInfo::machineHostName());
        EXPECT_TRUE(e.message().contains(QStringLiteral("aperto da un altro programma su ") + QSysInfo::machineHostName()))
            << e.message().toStdString();
    }
    // A refused opening leaves the second instance with no archive open.
    EXPECT_FALSE(second->isOpen());

    // connect with ReadOnly, then finishOpening, opens without the write lock, and readOnlyReason
    // names the host that holds it.
    second->connect(path, store::Database::Access::ReadOnly);
    second->finishOpening();
    EXPECT_TRUE(second->readOnly());
    EXPECT_TRUE(second->readOnlyReason().contains(QSysInfo::machineHostName()));
    // A new archive holds two rows in tab_conti, and the read-only connection refuses the insert
    // with DbError.
    EXPECT_EQ(second->ConnessioneDB().scalar(u"SELECT COUNT(*) FROM tab_conti"_s).toInt(), 2);
    EXPECT_THROW(second->ConnessioneDB().exec(u"INSERT INTO tab_conti (nome) VALUES ('Carta')"_s), store::DbError);
    // the first one writes on; the reader sees each save once it is whole
    first->ConnessioneDB().exec(u"INSERT INTO tab_conti (nome) VALUES ('Carta')"_s);
    // After the writer's insert, the reader counts 3 (the 2 it had plus 1).
    EXPECT_EQ(second->ConnessioneDB().scalar(u"SELECT COUNT(*) FROM tab_conti"_s).toInt(), 3);

    // once the writer has gone, the next opening writes
    first->closeArchive();
    second->closeArchive();
    // With both closed the lock is free, so ConnectionDB gets write access again.
    second->ConnectionDB(path);
    EXPECT_FALSE(second->readOnly());
    second->ConnessioneDB().exec(u"INSERT INTO tab_conti (nome) VALUES ('Libretto')"_s);
}

TEST(TwoPrograms, TheLockFileGoesWithTheLastProgramAndAReaderMakesNone)
{
    TestHome home;
    const QString path = home.newArchive(u"Casa"_s);
    const QString lockFile = ArchiveLock::fileOf(path);
    auto reader = program(home);
    reader->connect(path, store::Database::Access::ReadOnly);
    // A ReadOnly opening on its own leaves no lock file.
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    reader->closeArchive();

    auto writer = program(home);
    writer->ConnectionDB(path);
    EXPECT_TRUE(QFileInfo::exists(lockFile));
    // The lock file beside the archive is not taken for an archive, so the list holds only the
    // archive itself.
    EXPECT_EQ(store::archives::list(home.archiveDir()), QStringList{path});   // never listed as an archive
    reader->connect(path, store::Database::Access::ReadOnly);
    writer->closeArchive();
    // a reader still holds its part: the file stays, and blocks no writer
    EXPECT_TRUE(QFileInfo::exists(lockFile));
    // The reader's share keeps the file present, yet the writer still reopens for writing.
    writer->ConnectionDB(path);
    writer->closeArchive();
    reader->closeArchive();
    writer->ConnectionDB(path);
    writer->closeArchive();
    // The lock file is removed only once the last program has closed.
    EXPECT_FALSE(QFileInfo::exists(lockFile));
}

TEST(TwoPrograms, ALockLeftByAProgramThatDiedBlocksNobody)
{
    TestHome home;
    const QString path = home.newArchive(u"Casa"_s);
    // a file left behind, naming a program that is gone
    {
        QFile f(ArchiveLock::fileOf(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file naming another host and a process id; the writer's opening below must go through
        // regardless.
        f.write("altro-pc\n4242\n");
    }
    auto writer = program(home);
    writer->ConnectionDB(path);
    writer->closeArchive();

    // a program killed while it holds the lock
    int ready[2];
    // The pipe makes the parent wait until the child reports its acquire, so the refusal check
    // runs only while the child holds the lock.
    ASSERT_EQ(::pipe(ready), 0);
    // fork gives a separate process, so its lock counts as another program's.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child takes the write lock directly, then pause() keeps it held until SIGKILL ends
        // the process.
        ArchiveLock held;
        const char ok = held.acquire(path, ArchiveLock::Mode::Write) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_THROW(writer->ConnectionDB(path), store::ArchiveInUse);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Once the child is killed and reaped, its lock blocks nothing, even though it ran no cleanup.
    writer->ConnectionDB(path);
    EXPECT_TRUE(writer->isOpen());
}

// Delete, rename and restore over an archive another program has open,
// writing or only reading, are refused and change nothing; once it is closed
// they go through.
TEST(TwoPrograms, TheManagerLeavesAnArchiveInUseAlone)
{
    // Each case pairs an archive operation with a check that it took effect: the check must fail
    // while the archive is open elsewhere and pass after it closes.
    struct Case {
        const char* what;
        std::function<bool(const TestHome&, const QString&)> act;
        std::function<bool(const TestHome&)> done;
    };
    const Case cases[] = {
        {"delete", [](const TestHome&, const QString& p) { return store::archives::remove(p); },
         [](const TestHome& h) { return !QFileInfo::exists(h.archiveDir() + u"/Casa.clb"_s); }},
        {"rename", [](const TestHome& h, const QString& p) { return store::archives::rename(p, h.archiveDir() + u"/Studio.clb"_s); },
         [](const TestHome& h) { return QFileInfo::exists(h.archiveDir() + u"/Studio.clb"_s); }},
        {"restore", [](const TestHome& h, const QString& p) { return store::archives::restore(h.path() + u"/Backup/Casa.clb"_s, p); },
         [](const TestHome& h) {
             // The backup was emptied of accounts, so a count of zero tells a restore apart from
             // the live archive, which holds one.
             store::Database db;
             db.openRaw(h.archiveDir() + u"/Casa.clb"_s, false);
             return db.scalar(u"SELECT COUNT(*) FROM tab_conti"_s).toInt() == 0;
         }},
    };
    for (const Case& c : cases)
        for (const auto access : {store::Database::Access::ReadWrite, store::Database::Access::ReadOnly}) {
            SCOPED_TRACE(std::string(c.what) + (access == store::Database::Access::ReadOnly ? " under a reader" : " under a writer"));
            TestHome home;
            const QString path = home.newArchive(u"Casa"_s);
            // a backup without accounts, to tell a restore by
            {
                // The backup is taken after closing, from an archive with no accounts; then
                // 'Cassa' is added so the live archive counts 1.
                auto maker = program(home);
                maker->ConnectionDB(path);
                maker->ConnessioneDB().exec(u"DELETE FROM tab_conti"_s);
                maker->closeArchive();
                ASSERT_TRUE(store::archives::backup(path, home.path() + u"/Backup/Casa.clb"_s));
                maker->ConnectionDB(path);
                maker->ConnessioneDB().exec(u"INSERT INTO tab_conti (nome) VALUES ('Cassa')"_s);
                maker->closeArchive();
            }
            auto other = program(home);
            if (access == store::Database::Access::ReadOnly) {
                // a reader comes while a writer has it, and stays after
                auto writer = program(home);
                writer->ConnectionDB(path);
                other->connect(path, access);
            } else {
                other->ConnectionDB(path);
            }
            const std::optional<QString> host = store::archives::openElsewhere(path);
            ASSERT_TRUE(host.has_value());
            // openElsewhere gives the writer's host when a writer holds the archive, and an empty
            // string when only a reader does.
            EXPECT_EQ(*host, access == store::Database::Access::ReadOnly ? QString() : QSysInfo::machineHostName());
            EXPECT_FALSE(c.act(home, path));
            EXPECT_FALSE(c.done(home));
            EXPECT_TRUE(QFileInfo::exists(path));
            // The refused operation left the open archive with its one account.
            EXPECT_EQ(other->ConnessioneDB().scalar(u"SELECT COUNT(*) FROM tab_conti"_s).toInt(), 1);

            other->closeArchive();
            EXPECT_FALSE(store::archives::openElsewhere(path).has_value());
            EXPECT_TRUE(c.act(home, path));
            EXPECT_TRUE(c.done(home));
            // After the operation no lock file remains at the original path.
            EXPECT_FALSE(QFileInfo::exists(ArchiveLock::fileOf(path)));
        }
}

TEST(TwoPrograms, ALockFileThatIsNoPlainFileIsRefusedNotFollowed)
{
    TestHome home;
    const QString path = home.newArchive(u"Casa"_s);
    const QString elsewhere = home.path() + u"/altrove"_s;
    // The lock path is made a symbolic link to a path that does not exist.
    ASSERT_TRUE(QFile::link(elsewhere, ArchiveLock::fileOf(path)));
    auto writer = program(home);
    try {
        writer->ConnectionDB(path);
        ADD_FAILURE() << "opened through a linked lock file";
    } catch (const store::ArchiveInUse&) {
        ADD_FAILURE() << "a link told as another program";
    } catch (const store::DbError& e) {
        EXPECT_TRUE(e.message().contains(u"Casa.clb.lock"_s)) << e.message().toStdString();
    }
    // The opening must not follow the link and create its target.
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_FALSE(writer->isOpen());
}
