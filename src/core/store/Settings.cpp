/*
 * Reads INI text into one flat map and turns the program's [Setting] and [Database] entries into
 * an AppSettings. load reads the file and marks it as existing, and parse decodes and splits the
 * text. value and contains look keys up in the same lower-case "section\nkey" form that parse
 * stored. When the file cannot be opened, AppSettings::read leaves every field at its default.
 */
#include "core/store/Settings.h"
#include <QFile>

namespace clb::store {

IniFile IniFile::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    IniFile ini = parse(f.readAll());
    ini.existed_ = true;
    return ini;
}

IniFile IniFile::parse(const QByteArray& raw)
{
    IniFile ini;
    QByteArray bytes = raw;
    // A leading UTF-8 byte-order mark is dropped before decoding. A UTF-16 one instead selects
    // UTF-16 decoding of the remaining bytes, counted in whole 16-bit units.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else
        text = QString::fromUtf8(bytes);
    QString section;
    // Splitting on the newline alone leaves a carriage return at the end of CRLF lines, and
    // trimmed() then removes it.
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int end = line.indexOf(QLatin1Char(']'));
            // A header without a closing bracket is skipped and the previous section stays
            // current. Keys that come before any header go into the empty section.
            if (end > 0)
                section = line.mid(1, end - 1).trimmed().toLower();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Also skips lines that start with '=', which would give an empty key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        QString value = line.mid(eq + 1).trimmed();
        // Only a matching pair of surrounding quotes is removed, so a lone quote stays part of the
        // value.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        const QString k = section + QLatin1Char('\n') + key;
        if (!ini.values_.contains(k))
            ini.values_.insert(k, value);
    }
    return ini;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return values_.contains(section.toLower() + QLatin1Char('\n') + key.toLower());
}

QString IniFile::value(const QString& section, const QString& key, const QString& def) const
{
    return values_.value(section.toLower() + QLatin1Char('\n') + key.toLower(), def);
}

bool IniFile::toBool(const QString& v, bool def)
{
    const QString t = v.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return n != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

int IniFile::toInt(const QString& v, int def)
{
    bool ok = false;
    const int n = v.trimmed().toInt(&ok, 10);
    return ok ? n : def;
}

AppSettings AppSettings::read(const QString& iniPath)
{
    AppSettings s;
    const IniFile ini = IniFile::load(iniPath);
    if (!ini.existed())
        return s;
    s.fileFound = true;
    const QString sec = QStringLiteral("Setting");
    s.gestIva = IniFile::toBool(ini.value(sec, QStringLiteral("gest_iva")));
    s.gestAllegati = IniFile::toBool(ini.value(sec, QStringLiteral("gest_allegati")));
    s.currencyString = ini.value(sec, QStringLiteral("currency_string"));
    if (s.currencyString.isEmpty())
        s.currencyString = QStringLiteral("€");
    s.exportPers = IniFile::toInt(ini.value(sec, QStringLiteral("export_pers")));
    const QString key = ini.value(sec, QStringLiteral("cipher_key"));
    if (!key.isEmpty())
        s.cipherKey = key;
    s.updateUrl = ini.value(sec, QStringLiteral("update_url"));
    s.archivePath = ini.value(QStringLiteral("Database"), QStringLiteral("Path"));
    return s;
}

} // namespace clb::store
