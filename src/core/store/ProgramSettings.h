#pragma once
#include <QString>
#include "core/store/IniFile.h"

namespace clb::store {

// The program-wide switches of "settings.ini".
struct ProgramSettings {
    static constexpr const char* kDefaultCipherKey = "kvr736205573310";
    static constexpr int kMaxBackupCount = 999;

    bool fileFound = false;
    bool gestIva = false;
    bool gestAllegati = false;
    QString currencyString;   // empty when there is no settings file
    int exportPers = 0;
    QString archivePath;      // [Database] Path as written; empty for the default
    QString cipherKey = QString::fromLatin1(kDefaultCipherKey);
    QString updateUrl;        // base address of the update check; empty: no check
    QString webUrl;           // the program's web site; empty: none is shown or printed
    // automatic backups kept: the newest of so many days, weeks and months
    int backupDaily = 7;
    int backupWeekly = 4;
    int backupMonthly = 12;
    // days a deleted item stays in the bin before the opening empties it; 0: until removed by hand
    static constexpr int kMaxBinDays = 3650;
    int binDays = 60;

    // The web address as printed: without its scheme and closing slash.
    QString webCaption() const;

    static ProgramSettings read(const QString& iniPath);
};

} // namespace clb::store