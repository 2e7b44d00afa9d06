#pragma once
#include <QString>
#include <QStringList>

namespace clb::store {

// Where the program keeps its files: settings.ini, dbgrid, Archivi/, Backup/,
// the custom report layouts and the text exports.
class AppPaths {
public:
    // --home DIR on the command line, else CONTALIBRO_HOME, else the folder of
    // the executable; a folder that cannot be written falls back to the
    // per-user data folder.
    static AppPaths resolve(const QStringList& arguments, const QString& executableDir);
    // The same choice made without creating or writing anything, for tools
    // that only read.
    static AppPaths locate(const QStringList& arguments, const QString& executableDir);
    explicit AppPaths(const QString& home = QString());

    // An installed copy (a "bin" folder whose "share" holds the program's desktop
    // entry) keeps nothing beside its executable, even when that folder could be
    // written: its program folder is the per-user data folder.
    static bool isInstalledCopy(const QString& executableDir);
    // The archive named on the command line ("contalibro FILE.clb", as the desktop
    // entry passes it), as an absolute path; empty when none is named.
    static QString archiveArgument(const QStringList& arguments);

    QString home() const { return home_; }
    QString file(const QString& name) const;      // a file beside the program
    QString settingsFile() const { return file(QStringLiteral("settings.ini")); }
    QString gridLayoutFile() const { return file(QStringLiteral("dbgrid")); }
    // What the program remembers between runs for itself (the folders of the
    // file dialogs); never edited by hand.
    QString stateFile() const { return file(QStringLiteral("stato.ini")); }
    QString backupDir() const { return file(QStringLiteral("Backup")); }
    // The archive folder: [Database] Path when set (relative to home, '\' accepted),
    // else "Archivi" beside the program. Always ends without a separator.
    QString archiveDir(const QString& configured) const;

    // Turns a Windows-style path into this platform's form.
    static QString normalize(const QString& path);

private:
    QString home_;
    bool installed_ = false;
};

} // namespace clb::store