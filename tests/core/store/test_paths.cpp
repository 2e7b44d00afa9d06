#include <gtest/gtest.h>
#include <QDir>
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
