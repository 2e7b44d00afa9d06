/*
 * Reads settings.ini into ProgramSettings, starting from the struct's defaults so a missing or
 * invalid key keeps its default. Without a file the defaults come back with fileFound false and an
 * empty currency string.
 */
#include "core/store/ProgramSettings.h"
#include "core/store/Money.h"

namespace clb::store {

ProgramSettings ProgramSettings::read(const QString& iniPath)
{
    ProgramSettings s;
    const IniFile ini = IniFile::load(iniPath);
    if (!ini.existed())
        return s;
    s.fileFound = true;
    const QString sec = QStringLiteral("Setting");
    s.gestIva = IniFile::toBool(ini.value(sec, QStringLiteral("gest_iva")));
    s.gestAllegati = IniFile::toBool(ini.value(sec, QStringLiteral("gest_allegati")));
    s.currencyString = ini.value(sec, QStringLiteral("currency_string"));
    // An empty currency_string takes the default symbol.
    if (s.currencyString.isEmpty())
        s.currencyString = defaultCurrencySymbol();
    s.exportPers = IniFile::toInt(ini.value(sec, QStringLiteral("export_pers")));
    const QString key = ini.value(sec, QStringLiteral("cipher_key"));
    // An empty cipher_key keeps the built-in default.
    if (!key.isEmpty())
        s.cipherKey = key;
    s.updateUrl = ini.value(sec, QStringLiteral("update_url"));
    s.webUrl = ini.value(sec, QStringLiteral("web_url")).trimmed();
    s.archivePath = ini.value(QStringLiteral("Database"), QStringLiteral("Path"));
    // A count outside 0..999 keeps the default: backup_giornalieri=1000 leaves 7.
    auto count = [&](const char* key, int def) {
        const int n = IniFile::toInt(ini.value(sec, QString::fromLatin1(key)), def);
        return n >= 0 && n <= kMaxBackupCount ? n : def;
    };
    s.backupDaily = count("backup_giornalieri", s.backupDaily);
    s.backupWeekly = count("backup_settimanali", s.backupWeekly);
    s.backupMonthly = count("backup_mensili", s.backupMonthly);
    const int days = IniFile::toInt(ini.value(sec, QStringLiteral("giorni_cestino")), s.binDays);
    // Days from 0 to 3650 are taken; anything else keeps 60.
    if (days >= 0 && days <= kMaxBinDays)
        s.binDays = days;
    return s;
}

QString ProgramSettings::webCaption() const
{
    QString s = webUrl;
    // Drops everything up to "://", then every closing slash, so a scheme-less address is only
    // trimmed of its slashes.
    const qsizetype scheme = s.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        s = s.mid(scheme + 3);
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

} // namespace clb::store
