/*
 * Decides the home folder for the program's files and the archive folder. resolve and locate
 * follow the same order: a --home argument or the CONTALIBRO_HOME variable, then the executable's
 * own folder when it is not an installed copy and can be written, else the per-user application
 * data location. resolve creates the folders and probes writability with a temporary file; locate
 * only inspects and creates nothing. archiveDir turns a configured archive path into an absolute
 * one below home, with a documents-folder default for installed copies.
 */
#include "core/store/AppPaths.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace clb::store {

namespace {
// Creates the folder, then proves it writable by opening a temporary file, which QTemporaryFile
// removes on destruction.
bool writableDir(const QString& dir)
{
    QDir().mkpath(dir);
    QTemporaryFile probe(dir + QStringLiteral("/.contalibro-XXXXXX"));
    return probe.open();
}
// --home DIR or --home=DIR, else CONTALIBRO_HOME; empty when neither is given.
QString homeArgument(const QStringList& arguments)
{
    QString home;
    // The first --home wins; a trailing "--home" with no value is ignored, and an empty value
    // falls back to the environment variable.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--home") && i + 1 < arguments.size()) {
            home = arguments.at(i + 1);
            break;
        }
        if (a.startsWith(QLatin1String("--home="))) {
            // Skips the seven characters of "--home=".
            home = a.mid(7);
            break;
        }
    }
    return home.isEmpty() ? qEnvironmentVariable("CONTALIBRO_HOME") : home;
}
} // namespace

// An installed copy runs from a folder named "bin" with the desktop entry under
// ../share/applications beside it.
bool AppPaths::isInstalledCopy(const QString& executableDir)
{
    const QDir bin(executableDir);
    return bin.dirName() == QLatin1String("bin")
        && QFileInfo::exists(bin.absoluteFilePath(QStringLiteral("../share/applications/it.contalibro.Contalibro.desktop")));
}

QString AppPaths::archiveArgument(const QStringList& arguments)
{
    // Starts after the program name and returns the first argument that is not an option, made
    // absolute.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--home")) {
            ++i;   // its value is a folder, not an archive
            continue;
        }
        if (a.isEmpty() || a.startsWith(QLatin1Char('-')))
            continue;
        return QFileInfo(a).absoluteFilePath();
    }
    return QString();
}

// An empty home means the current folder; the path is cleaned either way.
AppPaths::AppPaths(const QString& home) : home_(QDir::cleanPath(home.isEmpty() ? QDir::currentPath() : home)) {}

AppPaths AppPaths::resolve(const QStringList& arguments, const QString& executableDir)
{
    QString home = homeArgument(arguments);
    if (!home.isEmpty()) {
        home = QDir(normalize(home)).absolutePath();
        QDir().mkpath(home);
        return AppPaths(home);
    }
    const bool installed = isInstalledCopy(executableDir);
    if (!installed && writableDir(executableDir))
        return AppPaths(executableDir);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    AppPaths paths(data);
    // installed_ is set only on this fallback, so archiveDir's documents default applies only to
    // installed copies.
    paths.installed_ = installed;
    return paths;
}

AppPaths AppPaths::locate(const QStringList& arguments, const QString& executableDir)
{
    const QString home = homeArgument(arguments);
    if (!home.isEmpty())
        return AppPaths(QDir(normalize(home)).absolutePath());
    const bool installed = isInstalledCopy(executableDir);
    const QFileInfo exe(executableDir);
    // Checks only the folder's write permission instead of creating a probe file.
    if (!installed && exe.isDir() && exe.isWritable())
        return AppPaths(executableDir);
    AppPaths paths(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    paths.installed_ = installed;
    return paths;
}

QString AppPaths::file(const QString& name) const
{
    return home_ + QLatin1Char('/') + name;
}

QString AppPaths::normalize(const QString& path)
{
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString AppPaths::archiveDir(const QString& configured) const
{
    QString p = normalize(configured);
    // Empty configuration on an installed copy goes to a folder in the documents location, if that
    // location is known.
    if (p.isEmpty() && installed_) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty())
            return QDir::cleanPath(documents + QStringLiteral("/Contalibro"));
    }
    if (p.isEmpty())
        return file(QStringLiteral("Archivi"));
    // A relative path is taken from home and cleaned: home /h with "dati/../a" gives "/h/a".
    if (QDir::isRelativePath(p))
        p = home_ + QLatin1Char('/') + p;
    p = QDir::cleanPath(p);
    return p;
}

} // namespace clb::store
