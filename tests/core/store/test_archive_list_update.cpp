#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include "TestHome.h"
#include "core/store/Archives.h"
#include "core/store/UpdateVersion.h"

using namespace clb;
using namespace clb::test;

TEST(Archives, NamesAreCheckedAndCleaned)
{
    // Empty and whitespace-only names give Blank. Names that are only dots, contain a path
    // separator or contain a question mark give Invalid, even when padded, as " ... " shows.
    const struct { QString name; clb::store::archives::NameProblem expected; } cases[] = {
        {QStringLiteral("Casa"), clb::store::archives::NameProblem::None},
        {QStringLiteral("Casa 2026"), clb::store::archives::NameProblem::None},
        {QStringLiteral("bilancio.vecchio"), clb::store::archives::NameProblem::None},
        {QStringLiteral(""), clb::store::archives::NameProblem::Blank},
        {QStringLiteral("   "), clb::store::archives::NameProblem::Blank},
        {QStringLiteral("."), clb::store::archives::NameProblem::Invalid},
        {QStringLiteral(".."), clb::store::archives::NameProblem::Invalid},
        {QStringLiteral(" ... "), clb::store::archives::NameProblem::Invalid},
        {QStringLiteral("../Casa"), clb::store::archives::NameProblem::Invalid},
        {QStringLiteral("a/b"), clb::store::archives::NameProblem::Invalid},
        {QStringLiteral("a\\b"), clb::store::archives::NameProblem::Invalid},
        {QStringLiteral("Casa?"), clb::store::archives::NameProblem::Invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clb::store::archives::checkName(c.name), c.expected) << c.name.toStdString();
    EXPECT_EQ(clb::store::archives::stripForbidden(QStringLiteral("C*a/s:a<>?\\|")), QStringLiteral("Casa"));
}

TEST(Archives, CaptionsAndBackupNames)
{
    EXPECT_EQ(clb::store::archives::displayName(QStringLiteral("/x/Casa.clb")), QStringLiteral("Casa"));
    // Only the last ".clb" suffix is dropped, so a doubled extension still leaves "a.clb".
    EXPECT_EQ(clb::store::archives::displayName(QStringLiteral("/x/a.clb.clb")), QStringLiteral("a.clb"));
    EXPECT_EQ(clb::store::archives::backupName(QStringLiteral("Casa.clb"), QDate(2026, 12, 25)), QStringLiteral("Casa_25-12-2026"));
    // Day and month are not zero-padded, so 5 March gives 5-3, and the ".clb" extension is dropped
    // before the underscore.
    EXPECT_EQ(clb::store::archives::backupName(QStringLiteral("Casa.clb"), QDate(2026, 3, 5)), QStringLiteral("Casa_5-3-2026"));
}

TEST(Archives, ListingRenameAndDuplicate)
{
    TestHome home;
    const QString dir = home.archiveDir();
    home.newArchive(QStringLiteral("Studio"));
    const QString casa = home.newArchive(QStringLiteral("Casa"));
    // Creates an attachment tree beside the Casa archive, so rename and duplicate can be checked
    // to carry it along.
    QDir(dir).mkpath(QStringLiteral("Casa/cb/1"));
    QFile note(dir + QStringLiteral("/Casa/cb/1/ricevuta.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    QDir(dir).mkpath(QStringLiteral("Cartella.clb"));   // a folder is not an archive
    // A stray plain file that the listing must skip, like the folder above.
    QFile(dir + QStringLiteral("/note.txt")).open(QIODevice::WriteOnly);

    QStringList names;
    for (const QString& p : clb::store::archives::list(dir))
        names << clb::store::archives::displayName(p);
    // The folder and the stray file are left out, and the order is Casa then Studio even though
    // Studio was created first.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Casa"), QStringLiteral("Studio")}));

    const QString nuovo = clb::store::archives::pathFor(dir, QStringLiteral("Ufficio"));
    EXPECT_FALSE(clb::store::archives::rename(casa, clb::store::archives::pathFor(dir, QStringLiteral("Studio"))));   // never replaces
    // Renaming moves both the archive file and its Casa attachment folder, which is why the old
    // folder must be gone afterwards.
    ASSERT_TRUE(clb::store::archives::rename(casa, nuovo));
    EXPECT_FALSE(QFile::exists(casa));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/Ufficio/cb/1/ricevuta.txt")));
    EXPECT_FALSE(QDir(dir + QStringLiteral("/Casa")).exists());

    EXPECT_FALSE(clb::store::archives::duplicate(nuovo, clb::store::archives::pathFor(dir, QStringLiteral("Studio"))));
    ASSERT_TRUE(clb::store::archives::duplicate(nuovo, clb::store::archives::pathFor(dir, QStringLiteral("Copia"))));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/Copia/cb/1/ricevuta.txt")));   // the attachments come along
}

TEST(UpdateVersion, OnlyAWholeNewerNumberCounts)
{
    const struct { const char* reply; bool newer; } cases[] = {
        {"1.5.2.0", true},  {"1520", true},     {" 1.5.2.0\r\n", true}, {"2.0.0.0", true},
        {"1.5.1.0", false}, {"1510", false},    {"1.5.2", false},       {"1.6", false},
        {"", false},        {"nuova", false},   {"1.5.x", false},       {"-2000", false},
        {"99999999999999999999999", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clb::store::update::isNewer(QString::fromLatin1(c.reply), QStringLiteral("1.5.1.0")), c.newer) << c.reply;
    // The dotless version is appended as app_version, and a base ending in a slash does not
    // produce a doubled slash.
    EXPECT_EQ(clb::store::update::latestVersionUrl(QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("1.5.1.0")),
              QStringLiteral("http://127.0.0.1:8080/swupdate/lastvers.php?app_version=1510"));
    EXPECT_EQ(clb::store::update::downloadUrl(QStringLiteral("http://h"), QStringLiteral("1.5.1.0")),
              QStringLiteral("http://h/swupdate/urlupdate.php?app_version=1510"));
}

