#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "core/store/AppPaths.h"

using clb::store::AppPaths;

TEST(ProgramFolder, CommandLineThenEnvironmentThenExecutableFolder)
{
    QTemporaryDir a, b, exe;
    qunsetenv("CONTALIBRO_HOME");
    EXPECT_EQ(clb::store::AppPaths::resolve({"contalibro"}, exe.path()).home(), QDir::cleanPath(exe.path()));
    qputenv("CONTALIBRO_HOME", b.path().toUtf8());
    EXPECT_EQ(clb::store::AppPaths::resolve({"contalibro"}, exe.path()).home(), QDir::cleanPath(b.path()));
    EXPECT_EQ(clb::store::AppPaths::resolve({"contalibro", "--home", a.path()}, exe.path()).home(), QDir::cleanPath(a.path()));
    EXPECT_EQ(clb::store::AppPaths::resolve({"contalibro", "--home=" + a.path() + "/nuova"}, exe.path()).home(),
              QDir::cleanPath(a.path() + "/nuova"));
    EXPECT_TRUE(QFileInfo(a.path() + "/nuova").isDir());
    qunsetenv("CONTALIBRO_HOME");

    const clb::store::AppPaths p(a.path());
    EXPECT_EQ(p.settingsFile(), a.path() + "/settings.ini");
    EXPECT_EQ(p.gridLayoutFile(), a.path() + "/dbgrid");
    EXPECT_EQ(p.backupDir(), a.path() + "/Backup");
    EXPECT_EQ(p.archiveDir(""), a.path() + "/Archivi");
    EXPECT_EQ(p.archiveDir("Dati\\Conti"), a.path() + "/Dati/Conti");
    EXPECT_EQ(p.archiveDir("/srv/conti/"), "/srv/conti");
}

// A tool that only reads finds the same program folder and makes nothing.
TEST(ProgramFolder, LocateChoosesAsResolveWithoutCreating)
{
    QTemporaryDir a, exe;
    qunsetenv("CONTALIBRO_HOME");
    const QString missing = a.path() + "/nuova";
    const QList<QStringList> cases = {
        {"contalibro"},
        {"contalibro", "--home", a.path()},
        {"contalibro", "--home=" + missing},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const QStringList before = QDir(a.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QStringList exeBefore = QDir(exe.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString located = AppPaths::locate(args, exe.path()).home();
        EXPECT_EQ(QDir(a.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(QDir(exe.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), exeBefore);
        EXPECT_EQ(located, AppPaths::resolve(args, exe.path()).home());
    }
    EXPECT_TRUE(QFileInfo(missing).isDir());   // made by resolve, after locate had left it alone
}

// An installed copy writes nothing beside its executable, even as root where
// /usr/bin could be written: its program folder is the user's data folder and
// its archives go to the documents folder.
TEST(ProgramFolder, InstalledCopyKeepsUserDataInTheUsersFolders)
{
    QTemporaryDir prefix, user;
    qunsetenv("CONTALIBRO_HOME");
    ASSERT_TRUE(QDir().mkpath(prefix.path() + "/bin"));
    ASSERT_TRUE(QDir().mkpath(prefix.path() + "/share/applications"));
    const QString bin = prefix.path() + "/bin";
    EXPECT_FALSE(AppPaths::isInstalledCopy(bin));   // a bare bin folder is a build or a copy
    QFile entry(prefix.path() + "/share/applications/it.contalibro.Contalibro.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    EXPECT_TRUE(AppPaths::isInstalledCopy(bin));

    const QByteArray savedData = qgetenv("XDG_DATA_HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", (user.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (user.path() + "/config").toUtf8());
    QDir().mkpath(user.path() + "/config");
    QFile dirs(user.path() + "/config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write(("XDG_DOCUMENTS_DIR=\"" + user.path() + "/Documenti\"\n").toUtf8());
    dirs.close();

    const AppPaths resolved = AppPaths::resolve({"contalibro"}, bin);
    EXPECT_TRUE(resolved.home().startsWith(user.path() + "/data/")) << resolved.home().toStdString();
    EXPECT_EQ(resolved.archiveDir(""), user.path() + "/Documenti/Contalibro");
    EXPECT_EQ(resolved.archiveDir("Conti"), resolved.home() + "/Conti");   // a configured folder still wins
    EXPECT_EQ(AppPaths::locate({"contalibro"}, bin).archiveDir(""), user.path() + "/Documenti/Contalibro");
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // --home still names the program folder, and its archives stay in it.
    EXPECT_EQ(AppPaths::resolve({"contalibro", "--home", user.path() + "/casa"}, bin).archiveDir(""),
              user.path() + "/casa/Archivi");

    qputenv("XDG_DATA_HOME", savedData);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    if (savedData.isEmpty()) qunsetenv("XDG_DATA_HOME");
    if (savedConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
}

TEST(ProgramFolder, ArchiveNamedOnTheCommandLine)
{
    const QString cwd = QDir::currentPath();
    const struct { QStringList args; QString archive; } cases[] = {
        {{"contalibro"}, ""},
        {{"contalibro", "/srv/conti/Casa.clb"}, "/srv/conti/Casa.clb"},
        {{"contalibro", "Casa.clb"}, cwd + "/Casa.clb"},
        {{"contalibro", "--home", "/tmp/casa"}, ""},                       // a folder, not an archive
        {{"contalibro", "--home", "/tmp/casa", "Studio.clb"}, cwd + "/Studio.clb"},
        {{"contalibro", "--home=/tmp/casa", "/a/b.clb"}, "/a/b.clb"},
        {{"contalibro", "-x", "/a/b.clb"}, "/a/b.clb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppPaths::archiveArgument(c.args), c.archive) << c.args.join(' ').toStdString();
}
