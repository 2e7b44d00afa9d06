#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/store/IniFile.h"
#include "ui/kit/Files.h"

using namespace clb;
using clb::ui::kit::FileFolders;

namespace {

QString firstTimeFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The folder chosen last for each kind of file is where the next run's dialog
// starts; the program's state file keeps whatever else it holds, and a folder
// that has gone since falls back to the first-time folder.
TEST(Files, LastFoldersOutliveTheRun)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("stato.ini");
    const QByteArray foreign = "; scritto a mano\n[Altro]\nchiave=valore\n";
    {
        QFile f(state);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(foreign);
    }
    const QString pdfDir = dir.filePath("Stampe"), sheetDir = dir.filePath("Fogli di conto 2026 €");
    ASSERT_TRUE(QDir().mkpath(pdfDir));
    ASSERT_TRUE(QDir().mkpath(sheetDir));

    {
        FileFolders first;
        first.keepIn(state);
        EXPECT_EQ(first.proposedPath("pdf", "a.pdf"), QDir(firstTimeFolder()).filePath("a.pdf"));
        first.rememberFolder("pdf", pdfDir + "/a.pdf");
        first.rememberFolder("xlsx", sheetDir + "/b.xlsx");
        EXPECT_EQ(first.proposedPath("pdf", "c.pdf"), pdfDir + "/c.pdf");
    }
    // A run without a state file starts from the first-time folder.
    EXPECT_EQ(FileFolders().proposedPath("xlsx", "d.xlsx"), QDir(firstTimeFolder()).filePath("d.xlsx"));

    // Another run: the folders come from the file.
    FileFolders next;
    next.keepIn(state);
    const struct {
        const char* kind;
        QString folder;
    } cases[] = {{"pdf", pdfDir}, {"PDF", pdfDir}, {"xlsx", sheetDir}, {"txt", firstTimeFolder()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(next.proposedPath(c.kind, "e.x"), QDir(c.folder).filePath("e.x"));
    }
    const QByteArray written = readAll(state);
    EXPECT_TRUE(written.startsWith(foreign)) << written.toStdString();
    EXPECT_EQ(store::IniFile::load(state).value("Cartelle", "xlsx"), sheetDir);

    ASSERT_TRUE(QDir(pdfDir).removeRecursively());
    FileFolders later;
    later.keepIn(state);
    EXPECT_EQ(later.proposedPath("pdf", "f.pdf"), QDir(firstTimeFolder()).filePath("f.pdf"));
}
