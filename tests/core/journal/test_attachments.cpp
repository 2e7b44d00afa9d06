#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include "TestHome.h"
#include "core/journal/Attachments.h"
#include "core/journal/Movement.h"
#include "core/store/TDM.h"

using namespace Qt::StringLiterals;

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
    EXPECT_EQ(a.dm->DBSourceAllegati(), a.home.archiveDir() + u"/Test/cb"_s);
    const QString folder = Attachments::folderFor(a.dm->DBSourceAllegati(), 17);
    EXPECT_EQ(folder, a.home.archiveDir() + u"/Test/cb/17"_s);
    EXPECT_EQ(Attachments::folderFor(u"C:\\Archivi\\Libro\\cb\\"_s, 3), u"C:/Archivi/Libro/cb/3"_s);

    Attachments att(folder);
    EXPECT_EQ(att.count(), 0);             // no folder yet
    EXPECT_EQ(ContaAllegati(folder), u"Allegati (0)"_s);
    const QString src = a.home.path() + u"/scontrino.pdf"_s;
    write(src, "primo");
    EXPECT_FALSE(att.exists(u"scontrino.pdf"_s));
    ASSERT_TRUE(att.import(src));
    EXPECT_TRUE(att.exists(u"scontrino.pdf"_s));
    EXPECT_EQ(read(folder + u"/scontrino.pdf"_s), "primo");

    // Same name again: replaced in place.
    write(src, "secondo");
    ASSERT_TRUE(att.import(src));
    EXPECT_EQ(read(folder + u"/scontrino.pdf"_s), "secondo");

    QDir(folder).mkdir(u"sotto"_s);           // folders are neither listed nor counted
    write(a.home.path() + u"/fattura 3.jpg"_s, "x");
    ASSERT_TRUE(att.import(a.home.path() + u"/fattura 3.jpg"_s));
    EXPECT_EQ(att.files(), QStringList({u"fattura 3.jpg"_s, u"scontrino.pdf"_s}));
    EXPECT_EQ(ContaAllegati(folder), u"Allegati (2)"_s);

    EXPECT_TRUE(att.remove(u"scontrino.pdf"_s));
    EXPECT_FALSE(att.remove(u"scontrino.pdf"_s));   // already gone
    EXPECT_FALSE(att.remove(u"sotto"_s));            // a folder is not an attachment
    EXPECT_FALSE(att.remove(u"../Test.clb"_s));      // nothing outside the folder
    EXPECT_TRUE(QFile::exists(a.archive));
    EXPECT_TRUE(att.remove(u"fattura 3.jpg"_s));
    EXPECT_EQ(att.count(), 0);
    EXPECT_FALSE(att.import(a.home.path() + u"/missing.txt"_s));
}

// Hidden files count as attachments, folders do not; a file chosen from the
// folder itself is already there and stays as it is.
TEST(AttachmentsFolder, CountsFilesAndKeepsOneChosenFromItself)
{
    clb::test::TestHome home;
    const QString folder = home.path() + u"/f"_s;
    Attachments att(folder);
    EXPECT_EQ(att.count(), 0);
    QDir().mkpath(folder + u"/sotto"_s);
    EXPECT_EQ(att.count(), 0);
    home.writeFile(u"f/a.txt"_s, "uno");
    home.writeFile(u"f/.nascosto"_s, "due");
    EXPECT_EQ(att.count(), 2);
    EXPECT_EQ(ContaAllegati(folder), u"Allegati (2)"_s);
    EXPECT_TRUE(att.import(folder + u"/a.txt"_s));
    EXPECT_EQ(read(folder + u"/a.txt"_s), "uno");
    EXPECT_EQ(att.count(), 2);
    EXPECT_FALSE(att.import(folder + u"/manca.txt"_s));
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
