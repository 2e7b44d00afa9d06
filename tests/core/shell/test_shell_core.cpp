/*
 * Exercises the shell's archive helpers (name checks, display and backup names, listing, renaming
 * and duplicating archive files), the update check's version comparison and address building, and
 * the company and nations master data. TestHome supplies an archive folder and makes archives in
 * it. OpenArchive exposes both a raw connection, db(), and the data manager, dm, so each test can
 * write through one and check that the other sees the change.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include "TestHome.h"
#include "masterdata/Company.h"
#include "masterdata/Nations.h"
#include "store/Archives.h"
#include "store/UpdateVersion.h"

using namespace clb;
using namespace clb::test;

TEST(Archives, NamesAreCheckedAndCleaned)
{
    // Blank covers empty and all-space names; Invalid covers names made only of dots, either path
    // separator and characters such as '?'. A dot inside an otherwise plain name is accepted.
    const struct { QString name; archives::NameProblem expected; } cases[] = {
        {QStringLiteral("Casa"), archives::NameProblem::None},
        {QStringLiteral("Casa 2026"), archives::NameProblem::None},
        {QStringLiteral("bilancio.vecchio"), archives::NameProblem::None},
        {QStringLiteral(""), archives::NameProblem::Blank},
        {QStringLiteral("   "), archives::NameProblem::Blank},
        {QStringLiteral("."), archives::NameProblem::Invalid},
        {QStringLiteral(".."), archives::NameProblem::Invalid},
        {QStringLiteral(" ... "), archives::NameProblem::Invalid},
        {QStringLiteral("../Casa"), archives::NameProblem::Invalid},
        {QStringLiteral("a/b"), archives::NameProblem::Invalid},
        {QStringLiteral("a\\b"), archives::NameProblem::Invalid},
        {QStringLiteral("Casa?"), archives::NameProblem::Invalid},
    };
    // The streamed name labels which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(archives::checkName(c.name), c.expected) << c.name.toStdString();
    // Each forbidden character is dropped and the remaining letters keep their order, so the mixed
    // string collapses to the plain name.
    EXPECT_EQ(archives::stripForbidden(QStringLiteral("C*a/s:a<>?\\|")), QStringLiteral("Casa"));
}

TEST(Archives, CaptionsAndBackupNames)
{
    // Only the folder and one trailing archive extension are removed; a second extension stays
    // part of the name.
    EXPECT_EQ(archives::displayName(QStringLiteral("/x/Casa.clb")), QStringLiteral("Casa"));
    EXPECT_EQ(archives::displayName(QStringLiteral("/x/a.clb.clb")), QStringLiteral("a.clb"));
    // The day, month and year are appended with hyphens and no zero padding, as the second case
    // shows with a single-digit day and month.
    EXPECT_EQ(archives::backupName(QStringLiteral("Casa.clb"), QDate(2026, 12, 25)), QStringLiteral("Casa_25-12-2026"));
    EXPECT_EQ(archives::backupName(QStringLiteral("Casa.clb"), QDate(2026, 3, 5)), QStringLiteral("Casa_5-3-2026"));
}

TEST(Archives, ListingRenameAndDuplicate)
{
    // The setup adds an attachments tree under Casa, a folder whose name ends in the archive
    // extension, and a stray text file; list must skip both of the last two.
    TestHome home;
    const QString dir = home.archiveDir();
    home.newArchive(QStringLiteral("Studio"));
    const QString casa = home.newArchive(QStringLiteral("Casa"));
    QDir(dir).mkpath(QStringLiteral("Casa/cb/1"));
    QFile note(dir + QStringLiteral("/Casa/cb/1/ricevuta.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    QDir(dir).mkpath(QStringLiteral("Cartella.clb"));   // a folder is not an archive
    QFile(dir + QStringLiteral("/note.txt")).open(QIODevice::WriteOnly);

    QStringList names;
    for (const QString& p : archives::list(dir))
        names << archives::displayName(p);
    // Studio was made first, yet the expected order is alphabetical.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Casa"), QStringLiteral("Studio")}));

    const QString nuovo = archives::pathFor(dir, QStringLiteral("Ufficio"));
    // An existing target makes rename fail instead of overwriting it.
    EXPECT_FALSE(archives::rename(casa, archives::pathFor(dir, QStringLiteral("Studio"))));   // never replaces
    // A successful rename also moves the attachments folder named after the archive, as the next
    // three checks show.
    ASSERT_TRUE(archives::rename(casa, nuovo));
    EXPECT_FALSE(QFile::exists(casa));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/Ufficio/cb/1/ricevuta.txt")));
    EXPECT_FALSE(QDir(dir + QStringLiteral("/Casa")).exists());

    // duplicate also refuses an existing target, and the copy it makes gets no attachments folder.
    EXPECT_FALSE(archives::duplicate(nuovo, archives::pathFor(dir, QStringLiteral("Studio"))));
    ASSERT_TRUE(archives::duplicate(nuovo, archives::pathFor(dir, QStringLiteral("Copia"))));
    EXPECT_FALSE(QDir(dir + QStringLiteral("/Copia")).exists());   // attachments are not copied
}

TEST(UpdateVersion, OnlyAWholeNewerNumberCounts)
{
    // Against the current version, a reply counts only as a dotted four-part version or the same
    // digits run together, with surrounding whitespace ignored. Three-part or shorter forms,
    // words, negatives and a number too large to fit are never newer.
    const struct { const char* reply; bool newer; } cases[] = {
        {"1.5.2.0", true},  {"1520", true},     {" 1.5.2.0\r\n", true}, {"2.0.0.0", true},
        {"1.5.1.0", false}, {"1510", false},    {"1.5.2", false},       {"1.6", false},
        {"", false},        {"nuova", false},   {"1.5.x", false},       {"-2000", false},
        {"99999999999999999999999", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::isNewer(QString::fromLatin1(c.reply), QStringLiteral("1.5.1.0")), c.newer) << c.reply;
    EXPECT_EQ(update::latestVersionUrl(QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("1.5.1.0")),
              QStringLiteral("http://127.0.0.1:8080/swupdate/lastvers.php?app_version=1510"));
    EXPECT_EQ(update::downloadUrl(QStringLiteral("http://h"), QStringLiteral("1.5.1.0")),
              QStringLiteral("http://h/swupdate/urlupdate.php?app_version=1510"));
}

TEST(Company, SavesTheRowAndRecreatesALostOne)
{
    // A freshly opened archive has its company row with id 1.
    OpenArchive a;
    masterdata::CompanyData d = masterdata::Company::load(a.db());
    EXPECT_EQ(d.id, 1);
    d.denominazione = QStringLiteral("Rossi & Figli S.r.l.");
    d.citta = QStringLiteral("Forlì");
    d.nazione = QStringLiteral("Italia");
    masterdata::Company::save(a.db(), d);
    // The name saved through the raw connection is read back through the data manager.
    EXPECT_EQ(a.dm->GetDenominazione(), QStringLiteral("Rossi & Figli S.r.l."));
    EXPECT_EQ(masterdata::Company::load(a.db()).citta, QStringLiteral("Forlì"));

    // With the row deleted, load returns id 0. save then inserts a new row instead of updating,
    // giving a positive id and exactly one row.
    a.db().exec(QStringLiteral("DELETE FROM azienda"));
    masterdata::CompanyData lost = masterdata::Company::load(a.db());
    EXPECT_EQ(lost.id, 0);
    lost.denominazione = QStringLiteral("Nuova");
    const qint64 id = masterdata::Company::save(a.db(), lost);
    EXPECT_GT(id, 0);
    EXPECT_EQ(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM azienda")).toInt(), 1);
    EXPECT_EQ(a.dm->GetDenominazione(), QStringLiteral("Nuova"));
}

TEST(Nations, AddRenameDeleteLeaveContactsAlone)
{
    OpenArchive a;
    masterdata::Nations n(a.db());
    // The template holds seven nations, and the new id continues the table's counter from the
    // template.
    EXPECT_EQ(n.count(), 7);
    const qint64 id = n.add(QStringLiteral("Austria"));
    EXPECT_EQ(id, 9);   // the template's counter continues
    EXPECT_EQ(a.dm->ListaNazioni().indexOf(QStringLiteral("Austria")), 0);   // alphabetical place
    // A contact refers to the nation by its name. Renaming and removing the nation never touch it,
    // so the contact still says Austria afterwards.
    a.db().exec(QStringLiteral("INSERT INTO anagrafiche (codice, denominazione, nazione) VALUES ('C1', 'Huber', 'Austria')"));
    n.rename(id, QStringLiteral("Österreich"));
    EXPECT_TRUE(a.dm->ListaNazioni().contains(QStringLiteral("Österreich")));
    n.remove(id);
    EXPECT_EQ(n.count(), 7);
    EXPECT_EQ(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM anagrafiche WHERE nazione = 'Austria'")).toInt(), 1);
}
