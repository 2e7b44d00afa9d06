/*
 * Checks how AppPaths chooses the program folder and the paths beneath it. resolve takes `--home`
 * from the command line first, then CONTALIBRO_HOME, then the executable's folder, and creates a
 * chosen folder that is missing. locate makes the same choice but creates nothing. A `bin` folder
 * that has a desktop entry under `share/applications` beside it counts as an installed copy, and
 * that copy keeps its data in the user's XDG folders. The environment is shared by the whole
 * process, so the tests that resolve a folder unset CONTALIBRO_HOME first and never inherit an
 * outside value.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "core/store/AppPaths.h"

using namespace Qt::StringLiterals;

using clb::store::AppPaths;

// The three sources are layered one at a time. With nothing set, home is the executable's folder.
// Setting CONTALIBRO_HOME overrides that. `--home` then wins even while the variable is still set.
// Both the `--home X` and `--home=X` spellings are accepted, and home() is compared in its
// QDir::cleanPath form.
TEST(ProgramFolder, CommandLineThenEnvironmentThenExecutableFolder)
{
    QTemporaryDir a, b, exe;
    qunsetenv("CONTALIBRO_HOME");
    EXPECT_EQ(clb::store::AppPaths::resolve({u"contalibro"_s}, exe.path()).home(), QDir::cleanPath(exe.path()));
    qputenv("CONTALIBRO_HOME", b.path().toUtf8());
    EXPECT_EQ(clb::store::AppPaths::resolve({u"contalibro"_s}, exe.path()).home(), QDir::cleanPath(b.path()));
    EXPECT_EQ(clb::store::AppPaths::resolve({u"contalibro"_s, u"--home"_s, a.path()}, exe.path()).home(), QDir::cleanPath(a.path()));
    EXPECT_EQ(clb::store::AppPaths::resolve({u"contalibro"_s, u"--home="_s + a.path() + u"/nuova"_s}, exe.path()).home(),
              QDir::cleanPath(a.path() + u"/nuova"_s));
    // resolve made the `--home` folder that did not exist yet.
    EXPECT_TRUE(QFileInfo(a.path() + u"/nuova"_s).isDir());
    // Cleared before the direct construction below and before the next test.
    qunsetenv("CONTALIBRO_HOME");

    // Built straight from a folder, with no resolving. An empty archive path falls back to Archivi
    // under home. A relative one has its backslashes turned into slashes and is placed under home.
    // An absolute one is used as it is, minus the trailing slash.
    const clb::store::AppPaths p(a.path());
    EXPECT_EQ(p.settingsFile(), a.path() + u"/settings.ini"_s);
    EXPECT_EQ(p.gridLayoutFile(), a.path() + u"/dbgrid"_s);
    EXPECT_EQ(p.backupDir(), a.path() + u"/Backup"_s);
    EXPECT_EQ(p.archiveDir(u""_s), a.path() + u"/Archivi"_s);
    EXPECT_EQ(p.archiveDir(u"Dati\\Conti"_s), a.path() + u"/Dati/Conti"_s);
    EXPECT_EQ(p.archiveDir(u"/srv/conti/"_s), u"/srv/conti"_s);
}

// A tool that only reads finds the same program folder and makes nothing.
TEST(ProgramFolder, LocateChoosesAsResolveWithoutCreating)
{
    QTemporaryDir a, exe;
    qunsetenv("CONTALIBRO_HOME");
    // A folder that does not exist yet, so any folder locate created would show up.
    const QString missing = a.path() + u"/nuova"_s;
    const QList<QStringList> cases = {
        {u"contalibro"_s},
        {u"contalibro"_s, u"--home"_s, a.path()},
        {u"contalibro"_s, u"--home="_s + missing},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        // Hidden entries are listed too, so that even a dot-file written by locate counts as a
        // change.
        const QStringList before = QDir(a.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QStringList exeBefore = QDir(exe.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString located = AppPaths::locate(args, exe.path()).home();
        EXPECT_EQ(QDir(a.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(QDir(exe.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), exeBefore);
        // resolve runs only after both listings are compared, because resolve is the call that may
        // create the folder.
        EXPECT_EQ(located, AppPaths::resolve(args, exe.path()).home());
    }
    EXPECT_TRUE(QFileInfo(missing).isDir());   // made by resolve, after locate had left it alone
}

// An installed copy writes nothing beside its executable, even as root where
// /usr/bin could be written: its program folder is the user's data folder and
// its archives go to the documents folder.
TEST(ProgramFolder, InstalledCopyKeepsUserDataInTheUsersFolders)
{
    // A fake install tree: `prefix/bin` for the executable and `prefix/share/applications` for the
    // desktop entry.
    QTemporaryDir prefix, user;
    qunsetenv("CONTALIBRO_HOME");
    ASSERT_TRUE(QDir().mkpath(prefix.path() + u"/bin"_s));
    ASSERT_TRUE(QDir().mkpath(prefix.path() + u"/share/applications"_s));
    const QString bin = prefix.path() + u"/bin"_s;
    EXPECT_FALSE(AppPaths::isInstalledCopy(bin));   // a bare bin folder is a build or a copy
    // The entry only has to exist; an empty file is enough to mark `bin` as an installed copy.
    QFile entry(prefix.path() + u"/share/applications/it.contalibro.Contalibro.desktop"_s);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    EXPECT_TRUE(AppPaths::isInstalledCopy(bin));

    // The XDG variables are saved for restoring at the end and are pointed into the temporary user
    // folder. user-dirs.dirs then names Documenti as the documents folder, so no real user folder
    // is read or written.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", (user.path() + u"/data"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", (user.path() + u"/config"_s).toUtf8());
    QDir().mkpath(user.path() + u"/config"_s);
    QFile dirs(user.path() + u"/config/user-dirs.dirs"_s);
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write((u"XDG_DOCUMENTS_DIR=\""_s + user.path() + u"/Documenti\"\n"_s).toUtf8());
    dirs.close();

    // For an installed copy, home lies under XDG_DATA_HOME. The default archive folder is
    // Contalibro inside the documents folder, while a configured relative folder is still put
    // under home.
    const AppPaths resolved = AppPaths::resolve({u"contalibro"_s}, bin);
    EXPECT_TRUE(resolved.home().startsWith(user.path() + u"/data/"_s)) << resolved.home().toStdString();
    EXPECT_EQ(resolved.archiveDir(u""_s), user.path() + u"/Documenti/Contalibro"_s);
    EXPECT_EQ(resolved.archiveDir(u"Conti"_s), resolved.home() + u"/Conti"_s);   // a configured folder still wins
    EXPECT_EQ(AppPaths::locate({u"contalibro"_s}, bin).archiveDir(u""_s), user.path() + u"/Documenti/Contalibro"_s);
    // Neither resolve nor locate wrote anything into `bin`.
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // --home still names the program folder, and its archives stay in it.
    EXPECT_EQ(AppPaths::resolve({u"contalibro"_s, u"--home"_s, user.path() + u"/casa"_s}, bin).archiveDir(u""_s),
              user.path() + u"/casa/Archivi"_s);

    // A variable that was set but empty ends up unset, since an empty saved value cannot be told
    // apart from an absent one.
    qputenv("XDG_DATA_HOME", savedData);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    if (savedData.isEmpty()) qunsetenv("XDG_DATA_HOME");
    if (savedConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
}

TEST(ProgramFolder, ArchiveNamedOnTheCommandLine)
{
    // The archive is the first argument that is neither an option nor the value of `--home`. A
    // relative archive is made absolute against the current folder. `--home=` carries its value
    // inside itself, and an unrecognised option such as `-x` is skipped on its own. When no
    // archive is named the result is an empty string.
    const QString cwd = QDir::currentPath();
    const struct { QStringList args; QString archive; } cases[] = {
        {{u"contalibro"_s}, u""_s},
        {{u"contalibro"_s, u"/srv/conti/Casa.clb"_s}, u"/srv/conti/Casa.clb"_s},
        {{u"contalibro"_s, u"Casa.clb"_s}, cwd + u"/Casa.clb"_s},
        {{u"contalibro"_s, u"--home"_s, u"/tmp/casa"_s}, u""_s},                       // a folder, not an archive
        {{u"contalibro"_s, u"--home"_s, u"/tmp/casa"_s, u"Studio.clb"_s}, cwd + u"/Studio.clb"_s},
        {{u"contalibro"_s, u"--home=/tmp/casa"_s, u"/a/b.clb"_s}, u"/a/b.clb"_s},
        {{u"contalibro"_s, u"-x"_s, u"/a/b.clb"_s}, u"/a/b.clb"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppPaths::archiveArgument(c.args), c.archive) << c.args.join(u' ').toStdString();
}
