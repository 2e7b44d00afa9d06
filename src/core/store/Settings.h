#pragma once
#include <QHash>
#include <QString>

namespace clb::store {

// A forgiving reader of Windows-style INI files: a byte-order mark, CRLF line
// ends, blanks around names, lines that are not "key=value" and a missing
// section are all tolerated. Section and key names ignore letter case; when a
// key appears twice in a section the first one counts.
class IniFile {
public:
    static IniFile load(const QString& path);   // a missing file gives an empty one
    static IniFile parse(const QByteArray& bytes);
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& def = QString()) const;

    // Conversions with the program's rules: a boolean is true for a non-zero
    // whole number or "True" in any case, false otherwise; an integer is a
    // decimal number, anything else gives the default.
    static bool toBool(const QString& v, bool def = false);
    static int toInt(const QString& v, int def = 0);
    bool existed() const { return existed_; }

private:
    QHash<QString, QString> values_;   // "section\nkey" in lower case
    bool existed_ = false;
};

// The program-wide switches of "settings.ini".
struct AppSettings {
    static constexpr const char* kDefaultCipherKey = "kvr736205573310";

    bool fileFound = false;
    bool gestIva = false;
    bool gestAllegati = false;
    QString currencyString;   // empty when there is no settings file
    int exportPers = 0;
    QString archivePath;      // [Database] Path as written; empty for the default
    QString cipherKey = QString::fromLatin1(kDefaultCipherKey);
    QString updateUrl;        // base address of the update check; empty: no check

    static AppSettings read(const QString& iniPath);
};

} // namespace clb::store