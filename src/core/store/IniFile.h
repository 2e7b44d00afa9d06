#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace clb::store {

// The program's one INI codec ("settings.ini", the grid layouts in "dbgrid").
// Reading is forgiving: a byte-order mark, CRLF line ends, blanks around names,
// comments (';' or '#'), lines that are not "key=value" and a missing section
// are all tolerated. Section and key names ignore letter case; when a key
// appears twice in a section the first one counts.
// Writing replaces one section and keeps every other byte of the file.
class IniFile {
public:
    using Entries = QList<QPair<QString, QString>>;

    static IniFile load(const QString& path);   // a missing file gives an empty one
    static IniFile parse(const QByteArray& bytes);
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& def = QString()) const;
    // The entries of a section in file order, keys as written; empty when missing.
    Entries section(const QString& name) const;

    // Conversions with the program's rules: a boolean is true for a non-zero
    // whole number or "True" in any case, false otherwise; an integer is a
    // decimal number, anything else gives the default.
    static bool toBool(const QString& v, bool def = false);
    static int toInt(const QString& v, int def = 0);
    bool existed() const { return existed_; }

    // `bytes` with every section called `name` replaced by one holding
    // `entries` (at the place of the first; appended when there is none).
    // Other sections, comments and blank lines stay byte for byte. Line breaks
    // inside values become blanks.
    static QByteArray replaceSection(const QByteArray& bytes, const QString& name, const Entries& entries);
    // The same on a file, written whole or not at all; false when it cannot
    // be read or written.
    static bool writeSection(const QString& path, const QString& name, const Entries& entries);

    // `bytes` with the given keys of section `name` set: a key's first line
    // gets the new value with its own spacing around '=' kept; a key not there
    // is appended at the end of its section (the section at the end of the
    // file when missing). Every other line, comment and section stays byte for
    // byte; a later copy of a key stays as written (readers take the first).
    static QByteArray setValues(const QByteArray& bytes, const QString& name, const Entries& entries);
    // The same on a file, replaced whole by one rename or left as it was.
    static bool writeValues(const QString& path, const QString& name, const Entries& entries);

private:
    QHash<QString, QString> values_;    // "section\nkey" in lower case
    QHash<QString, Entries> sections_;  // lower-case section name
    bool existed_ = false;
};

} // namespace clb::store
