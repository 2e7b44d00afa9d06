#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include "TestHome.h"
#include "core/journal/Attachments.h"
#include "core/journal/Movement.h"
#include "core/store/TDM.h"

using namespace clb;
using namespace clb::journal;
using clb::test::OpenArchive;

namespace {

void write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AttachmentsFolder, ImportReplaceDeleteCount)
{
    OpenArchive a(QDateTime(QDate(2026, 5, 15), QTime(10, 30)), "[Setting]\ngest_allegati=1\n");
    ASSERT_FALSE(a.dm->DBSourceAllegati().isEmpty());
    EXPECT_EQ(a.dm->DBSourceAllegati(), a.home.archiveDir() + "/Test/cb");
    const QString folder = Attachments::folderFor(a.dm->DBSourceAllegati(), 17);
    EXPECT_EQ(folder, a.home.archiveDir() + "/Test/cb/17");
    EXPECT_EQ(Attachments::folderFor("C:\\Archivi\\Libro\\cb\\", 3), "C:/Archivi/Libro/cb/3");

    Attachments att(folder);
    EXPECT_EQ(att.count(), 0);             // no folder yet
    EXPECT_EQ(ContaAllegati(folder), "Allegati (0)");
    const QString src = a.home.path() + "/scontrino.pdf";
    write(src, "primo");
    EXPECT_FALSE(att.exists("scontrino.pdf"));
    ASSERT_TRUE(att.import(src));
    EXPECT_TRUE(att.exists("scontrino.pdf"));
    EXPECT_EQ(read(folder + "/scontrino.pdf"), "primo");

    // Same name again: replaced in place.
    write(src, "secondo");
    ASSERT_TRUE(att.import(src));
    EXPECT_EQ(read(folder + "/scontrino.pdf"), "secondo");

    QDir(folder).mkdir("sotto");           // folders are neither listed nor counted
    write(a.home.path() + "/fattura 3.jpg", "x");
    ASSERT_TRUE(att.import(a.home.path() + "/fattura 3.jpg"));
    EXPECT_EQ(att.files(), QStringList({"fattura 3.jpg", "scontrino.pdf"}));
    EXPECT_EQ(ContaAllegati(folder), "Allegati (2)");

    EXPECT_TRUE(att.remove("scontrino.pdf"));
    EXPECT_FALSE(att.remove("scontrino.pdf"));   // already gone
    EXPECT_FALSE(att.remove("sotto"));            // a folder is not an attachment
    EXPECT_FALSE(att.remove("../Test.clb"));      // nothing outside the folder
    EXPECT_TRUE(QFile::exists(a.archive));
    EXPECT_TRUE(att.remove("fattura 3.jpg"));
    EXPECT_EQ(att.count(), 0);
    EXPECT_FALSE(att.import(a.home.path() + "/missing.txt"));
}

// Hidden files count as attachments, folders do not; a file chosen from the
// folder itself is already there and stays as it is.
TEST(AttachmentsFolder, CountsFilesAndKeepsOneChosenFromItself)
{
    clb::test::TestHome home;
    const QString folder = home.path() + "/f";
    Attachments att(folder);
    EXPECT_EQ(att.count(), 0);
    QDir().mkpath(folder + "/sotto");
    EXPECT_EQ(att.count(), 0);
    home.writeFile("f/a.txt", "uno");
    home.writeFile("f/.nascosto", "due");
    EXPECT_EQ(att.count(), 2);
    EXPECT_EQ(ContaAllegati(folder), "Allegati (2)");
    EXPECT_TRUE(att.import(folder + "/a.txt"));
    EXPECT_EQ(read(folder + "/a.txt"), "uno");
    EXPECT_EQ(att.count(), 2);
    EXPECT_FALSE(att.import(folder + "/manca.txt"));
    EXPECT_EQ(att.count(), 2);
}

// The journal's paperclip: which movements hold files, read from the folders
// alone. An empty folder, a folder of folders and a name that is no
// movement's own folder do not count.
TEST(AttachmentsFolder, MovementsWithFilesAreReadFromTheFolders)
{
    clb::test::TestHome home;
    const QString root = home.path() + QStringLiteral("/cb");
    EXPECT_TRUE(Attachments::movementsWithFiles(root).isEmpty());   // no folder yet
    for (const char* dir : {"3", "12", "5", "6/sotto", "007", "note"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(dir));
    // 5 was emptied, 6 holds only a folder, 007 is not the folder of 7
    for (const char* file : {"3/fattura.pdf", "12/.nascosto", "007/a.txt", "note/a.txt", "9"})
        home.writeFile(QStringLiteral("cb/") + QLatin1String(file), QByteArrayLiteral("x"));
    EXPECT_EQ(Attachments::movementsWithFiles(root), (QSet<qint64>{3, 12}));
}
