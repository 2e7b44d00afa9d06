#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include "FileSizeLimit.h"
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include "core/reports/XlsxSheet.h"
#include "core/store/Database.h"
#include "core/store/OutputFile.h"
#include "core/store/TDM.h"

using namespace Qt::StringLiterals;

using namespace clb;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes, mode_t mode = 0644)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

// The names in a folder: a failed write leaves no temporary file behind.
QStringList namesIn(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}


class Umask {
public:
    explicit Umask(mode_t m) : old_(::umask(m)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

} // namespace

// Regular files: written beside the target and renamed; a new one takes the
// umask's mode, a replaced one keeps its own; a link is followed.
TEST(OutputFile, RegularFilesAndLinks)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const Umask mask(027);

    ASSERT_TRUE(store::writeOutputFile(d + u"/nuovo.csv"_s, "uno", nullptr));
    EXPECT_EQ(readAll(d + u"/nuovo.csv"_s), "uno");
    EXPECT_EQ(modeOf(d + u"/nuovo.csv"_s) & 0777, 0640u);

    put(d + u"/vecchio.csv"_s, "vecchio", 0604);
    ASSERT_TRUE(store::writeOutputFile(d + u"/vecchio.csv"_s, "nuovo", nullptr));
    EXPECT_EQ(readAll(d + u"/vecchio.csv"_s), "nuovo");
    EXPECT_EQ(modeOf(d + u"/vecchio.csv"_s) & 0777, 0604u);

    // A link stays a link; the file it names is written, even one not there yet.
    QDir().mkdir(d + u"/altrove"_s);
    put(d + u"/altrove/vero.csv"_s, "prima");
    ASSERT_EQ(::symlink("altrove/vero.csv", QFile::encodeName(d + u"/link.csv"_s).constData()), 0);
    ASSERT_EQ(::symlink("altrove/manca.csv", QFile::encodeName(d + u"/pendente.csv"_s).constData()), 0);
    ASSERT_TRUE(store::writeOutputFile(d + u"/link.csv"_s, "dopo", nullptr));
    ASSERT_TRUE(store::writeOutputFileThrough(
        d + u"/pendente.csv"_s,
        [](const QString& path, QString*) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("scritto") == 7;
        },
        nullptr));
    EXPECT_TRUE(S_ISLNK(modeOf(d + u"/link.csv"_s)));
    EXPECT_TRUE(S_ISLNK(modeOf(d + u"/pendente.csv"_s)));
    EXPECT_EQ(readAll(d + u"/altrove/vero.csv"_s), "dopo");
    EXPECT_EQ(readAll(d + u"/altrove/manca.csv"_s), "scritto");

    // A name at the file system's limit: the temporary name is short.
    const QString longName = d + u"/"_s + QString(251, QLatin1Char('n')) + u".csv"_s;
    EXPECT_TRUE(store::writeOutputFile(longName, "lungo", nullptr));
    EXPECT_EQ(readAll(longName), "lungo");

    EXPECT_EQ(namesIn(d), QStringList({u"altrove"_s, u"link.csv"_s, QString(251, QLatin1Char('n')) + u".csv"_s, u"nuovo.csv"_s,
                                       u"pendente.csv"_s, u"vecchio.csv"_s}));
}

// What is never replaced by an export: the archive being read, any archive,
// a read-only file, a folder, a socket; each refused with the file untouched.
TEST(OutputFile, RefusedTargetsStayAsTheyWere)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const QString archive = d + u"/Casa.clb"_s;
    {
        store::Database db;
        db.openRaw(archive, true);
        db.exec(u"CREATE TABLE t (x)"_s);
        db.close();
    }
    ::link(QFile::encodeName(archive).constData(), QFile::encodeName(d + u"/stesso.dat"_s).constData());
    const QString other = d + u"/Altro.clb"_s;
    QFile::copy(archive, other);
    put(d + u"/sola-lettura.csv"_s, "intatto", 0444);
    QDir().mkdir(d + u"/cartella"_s);
    const QString sock = d + u"/s"_s;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, QFile::encodeName(sock).constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const struct {
        QString target;
        const char* why;
    } cases[] = {
        {archive, "è l'archivio che si sta leggendo"},
        {d + u"/stesso.dat"_s, "è l'archivio che si sta leggendo"},   // a hard link to it
        {other, "è un archivio"},
        {d + u"/sola-lettura.csv"_s, "in sola lettura"},
        {d + u"/cartella"_s, "è una cartella"},
        {sock, "non è un file"},
    };
    for (const auto& c : cases) {
        const QByteArray before = readAll(c.target);
        const mode_t mode = modeOf(c.target);
        QString error;
        EXPECT_FALSE(store::writeOutputFile(c.target, "sovrascritto", &error, {archive})) << c.target.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
        error.clear();
        EXPECT_FALSE(store::writeOutputFileThrough(
            c.target, [](const QString& path, QString*) { return QFile(path).open(QIODevice::WriteOnly); }, &error,
            {archive}));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
        EXPECT_EQ(readAll(c.target), before);
        EXPECT_EQ(modeOf(c.target), mode);
    }
    ::close(fd);
    EXPECT_EQ(namesIn(d), QStringList({u"Altro.clb"_s, u"Casa.clb"_s, u"cartella"_s, u"s"_s, u"sola-lettura.csv"_s, u"stesso.dat"_s}));
}

// A device or FIFO is written to and stays what it is; a full device says
// "disco pieno".
TEST(OutputFile, DevicesAndFifosAreWrittenNotReplaced)
{
    EXPECT_TRUE(store::writeOutputFile(u"/dev/null"_s, "niente", nullptr));
    EXPECT_TRUE(S_ISCHR(modeOf(u"/dev/null"_s)));
    EXPECT_TRUE(store::writeOutputFileThrough(
        u"/dev/null"_s, [](const QString& path, QString*) { return QFile(path).open(QIODevice::WriteOnly); }, nullptr));
    EXPECT_TRUE(S_ISCHR(modeOf(u"/dev/null"_s)));

    QString error;
    EXPECT_FALSE(store::writeOutputFile(u"/dev/full"_s, "troppo", &error));
    EXPECT_TRUE(error.contains(u"disco pieno"_s)) << error.toStdString();
    EXPECT_TRUE(S_ISCHR(modeOf(u"/dev/full"_s)));

    QTemporaryDir dir;
    const QString fifo = dir.path() + u"/tubo"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray got;
    std::thread reader([&] {
        QFile f(fifo);
        if (f.open(QIODevice::ReadOnly))
            got = f.readAll();
    });
    const bool written = store::writeOutputFile(fifo, "attraverso", nullptr);
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(got, "attraverso");
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
}

// A full disk while writing, for plain bytes, a path writer and a worksheet:
// "disco pieno", the old file as it was, no temporary file left.
TEST(OutputFile, AFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const QByteArray big(64 * 1024, 'x');
    reports::XlsxSheet sheet;
    reports::SheetColumn column;
    column.caption = QStringLiteral("Testo");
    column.width = 40;
    sheet.columns.append(column);
    for (int i = 0; i < 20000; ++i) {
        reports::SheetRow row;
        // Texts that do not pack well, so the file is far beyond the limit.
        row.cells.append(QString::fromLatin1(QByteArray::number(QRandomGenerator::global()->generate64(), 36)
                                             + QByteArray::number(QRandomGenerator::global()->generate64(), 36)));
        sheet.rows.append(row);
    }
    const struct {
        const char* what;
        std::function<bool(const QString&, QString*)> write;
    } cases[] = {
        {"bytes", [&](const QString& t, QString* e) { return store::writeOutputFile(t, big, e); }},
        {"path writer",
         [&](const QString& t, QString* e) {
             return store::writeOutputFileThrough(
                 t,
                 [&](const QString& path, QString* why) {
                     QFile f(path);
                     const bool ok = f.open(QIODevice::WriteOnly) && f.write(big) == big.size() && f.flush();
                     if (!ok) *why = u"Impossibile scrivere il file "_s + path + u": "_s + store::writeErrorText(f);
                     return ok;
                 },
                 e);
         }},
        {"xlsx",
         [&](const QString& t, QString* e) {
             return store::writeOutputFileThrough(
                 t, [&](const QString& path, QString* why) { return reports::writeXlsx(sheet, path, why); }, e);
         }},
    };
    for (const auto& c : cases) {
        const QString target = d + u"/uscita"_s;
        put(target, "vecchio");
        QString error;
        bool ok = true;
        {
            const clb::test::FileSizeLimit limit(8 * 1024);
            ok = c.write(target, &error);
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(error.contains(u"disco pieno"_s)) << c.what << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(u".clb-"_s)) << error.toStdString();   // the user's name, not the temporary one
        EXPECT_EQ(readAll(target), "vecchio") << c.what;
        EXPECT_EQ(namesIn(d), QStringList({u"uscita"_s})) << c.what;
        // Without the limit the same write goes through.
        EXPECT_TRUE(c.write(target, &error)) << c.what << ": " << error.toStdString();
    }
}

// Attachments and copies: replaced whole through one rename, private, and a
// name of 255 bytes fits.
TEST(OutputFile, CopyReplacesThroughOneRename)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    put(d + u"/sorgente"_s, "contenuto nuovo");
    const QString longName = d + u"/"_s + QString(251, QLatin1Char('a')) + u".pdf"_s;
    const QString existing = d + u"/esistente.pdf"_s;
    put(existing, "vecchio", 0600);
    for (const QString& target : {longName, existing}) {
        EXPECT_TRUE(store::copyFileReplacing(d + u"/sorgente"_s, target)) << target.size();
        EXPECT_EQ(readAll(target), "contenuto nuovo");
        EXPECT_EQ(modeOf(target) & 0777, 0600u);
    }

    // A failed copy leaves the old file.
    put(existing, "vecchio", 0600);
    {
        const clb::test::FileSizeLimit limit(4);
        EXPECT_FALSE(store::copyFileReplacing(d + u"/sorgente"_s, existing));
    }
    EXPECT_EQ(readAll(existing), "vecchio");
    EXPECT_EQ(namesIn(d), QStringList({QString(251, QLatin1Char('a')) + u".pdf"_s, u"esistente.pdf"_s, u"sorgente"_s}));
}
