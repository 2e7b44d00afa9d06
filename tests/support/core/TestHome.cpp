/*
 * Creates the temporary program folder with its Archivi subfolder, and writes files and template
 * archives into it. OpenArchive builds a fixed clock, optionally writes settings, creates TDM over
 * the folder's paths, then creates and connects a fresh archive.
 */
#include "TestHome.h"
#include <QDir>
#include <QFile>

namespace clb::test {

TestHome::TestHome()
{
    QDir().mkpath(archiveDir());
}

void TestHome::writeFile(const QString& name, const QByteArray& content) const
{
    QFile f(dir_.path() + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

QString TestHome::newArchive(const QString& name) const
{
    const QString path = archiveDir() + QLatin1Char('/') + name + QStringLiteral(".clb");
    // Removing any earlier file means a repeated name gets a new archive from the template.
    QFile::remove(path);
    clb::store::TDM::writeTemplate(path);
    return path;
}

OpenArchive::OpenArchive(const QDateTime& now, const QByteArray& settingsIni)
    : clock(std::make_shared<clb::store::FixedClock>(now))
{
    // The settings are written before TDM is created over the same paths.
    if (!settingsIni.isEmpty())
        home.writeSettings(settingsIni);
    dm = std::make_unique<clb::store::TDM>(home.paths(), clock);
    archive = home.newArchive();
    dm->ConnectionDB(archive);
}

} // namespace clb::test
