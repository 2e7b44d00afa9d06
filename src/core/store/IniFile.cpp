/*
 * Reads INI text into case-blind lookups, and rewrites one section or a few keys of an INI file
 * while keeping the rest of its bytes. parse builds values_, keyed by lower-case section, '\n' and
 * lower-case key, and sections_, which holds each section's entries in file order with names as
 * written. load also records whether the file could be opened. replaceSection and setValues split
 * the raw bytes with splitKeepingEnds, so untouched lines keep their own line ends, and a leading
 * UTF-8 mark is carried over. writeSection and writeValues read the whole file, build the new
 * bytes and hand them to QSaveFile, which replaces the file only on commit.
 */
#include "core/store/IniFile.h"
#include <QFile>
#include <QSaveFile>
#include <optional>

namespace clb::store {

namespace {

// The name of a section header line ("[name]", blanks allowed around).
std::optional<QString> sectionName(const QString& trimmedLine)
{
    if (!trimmedLine.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const int end = trimmedLine.indexOf(QLatin1Char(']'));
    // A missing ']' gives -1 here, so the line is no header. Text after the bracket is ignored:
    // "[grid] ; note" gives "grid".
    if (end <= 0)
        return std::nullopt;
    return trimmedLine.mid(1, end - 1).trimmed();
}

// Lines with their line ends, so that unchanged ones are written back as they were.
QList<QByteArray> splitKeepingEnds(const QByteArray& data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        // A last line without '\n' runs to the final byte, so joining the pieces gives the input
        // back exactly: "a\nb" gives "a\n" and "b".
        qsizetype nl = data.indexOf('\n', start);
        if (nl < 0)
            nl = data.size() - 1;
        lines.append(data.mid(start, nl - start + 1));
        start = nl + 1;
    }
    return lines;
}

} // namespace

IniFile IniFile::load(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened, whether missing or not, gives an IniFile with nothing in it
    // and existed() false.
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
    // A UTF-8 mark is dropped first. A UTF-16 little-endian mark switches decoding to (size − 2) /
    // 2 code units, so an odd trailing byte is ignored. Anything else is read as UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else
        text = QString::fromUtf8(bytes);
    QString section;
    // Splitting on '\n' alone also handles CRLF, because trimming removes the '\r' left at each
    // line end.
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A line that starts with '[' but has no ']' is skipped and leaves the current section
            // unchanged.
            if (const auto name = sectionName(line))
                section = name->toLower();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // eq of 0 means an empty name and -1 means no '='; both lines are skipped.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Only one pair of enclosing double quotes is removed; a lone '"' stays, because the value
        // needs at least two characters.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        const QString k = section + QLatin1Char('\n') + key.toLower();
        // The first occurrence wins in both lookups; a later line with the same key in any letter
        // case is ignored.
        if (!ini.values_.contains(k)) {
            ini.values_.insert(k, value);
            ini.sections_[section].append({key, value});
        }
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

IniFile::Entries IniFile::section(const QString& name) const
{
    return sections_.value(name.toLower());
}

bool IniFile::toBool(const QString& v, bool def)
{
    const QString t = v.trimmed();
    bool ok = false;
    // Any whole number decides by being non-zero ("2" and "-1" are true, "0" is false). Otherwise
    // only true or false, in any case, count, and any other text returns def.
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
    // Only base 10 is accepted, and the number must fit an int: "0x10", "12.5" or "99999999999"
    // give def.
    const int n = v.trimmed().toInt(&ok, 10);
    return ok ? n : def;
}

QByteArray IniFile::replaceSection(const QByteArray& old, const QString& name, const Entries& entries)
{
    // One CRLF anywhere in the file makes every line written here end in CRLF.
    const QByteArray eol = old.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray section = '[' + name.toUtf8() + ']' + eol;
    for (const auto& [k, v] : entries) {
        QString value = v;
        value.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        section += k.toUtf8() + '=' + value.toUtf8() + eol;
    }

    // A byte-order mark belongs to the file, not to its first line.
    const QByteArray bom = old.startsWith("\xEF\xBB\xBF") ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    QByteArray out = bom;
    bool replaced = false;
    bool skipping = false;
    for (const QByteArray& line : splitKeepingEnds(old.mid(bom.size()))) {
        // Trimming removes the line end before the header test, so "[Grid]\r\n" is recognised.
        if (const auto found = sectionName(QString::fromUtf8(line).trimmed())) {
            // Every section with this name is dropped, together with its keys and comments; only
            // the first one's place receives the new block.
            if (found->compare(name, Qt::CaseInsensitive) == 0) {
                skipping = true;
                if (!replaced) {
                    out += section;
                    replaced = true;
                }
                continue;
            }
            // Any other header ends skipping, so the sections after it are copied unchanged.
            skipping = false;
        }
        // Blank lines between sections stay where they were.
        if (!skipping || line.trimmed().isEmpty())
            out += line;
    }
    if (!replaced) {
        // The size test keeps an empty file from starting with a bare line end. A last line
        // lacking '\n' gets one, so the new header starts on its own line.
        if (out.size() > bom.size() && !out.endsWith('\n'))
            out += eol;
        out += section;
    }
    return out;
}

namespace {

QByteArray oneLine(const QString& v)
{
    QString value = v;
    value.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return value.toUtf8();
}

std::optional<QByteArray> readWhole(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return QByteArray();
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool writeWhole(const QString& path, const QByteArray& out)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels, so the file keeps its old bytes; commit reports whether the
    // replacement took place.
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace

QByteArray IniFile::setValues(const QByteArray& old, const QString& name, const Entries& entries)
{
    const QByteArray eol = old.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray bom = old.startsWith("\xEF\xBB\xBF") ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    QList<QByteArray> lines = splitKeepingEnds(old.mid(bom.size()));
    // done marks entries already written, so only the first line holding a key is changed. Entries
    // never found go to the appended block.
    QList<bool> done(entries.size(), false);
    bool inSection = false;
    qsizetype sectionEnd = -1;   // index after the last non-blank line of the (first) section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = QString::fromUtf8(lines[i]);
        const QString trimmed = text.trimmed();
        if (const auto found = sectionName(trimmed)) {
            // Each header with this name, in any letter case, turns matching back on, so keys in a
            // later section of the same name can be set too.
            inSection = found->compare(name, Qt::CaseInsensitive) == 0;
            if (inSection && sectionEnd < 0)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        // Each non-blank line inside a section of this name, comments included, moves sectionEnd.
        // New keys therefore land after the last such line and before any trailing blank lines.
        if (!trimmed.isEmpty())
            sectionEnd = i + 1;
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = lines[i].indexOf('=');
        if (eq <= 0)
            continue;
        const QString key = QString::fromUtf8(lines[i].left(eq)).trimmed();
        for (qsizetype e = 0; e < entries.size(); ++e) {
            if (done[e] || key.compare(entries[e].first, Qt::CaseInsensitive) != 0)
                continue;
            // the blanks after '=' and the line end are the file's own
            const QByteArray& line = lines[i];
            // Example: "Width = 12\r\n" has eq 6. v skips the blank to 8, and end stops at 10
            // before "\r\n", so setting 30 gives "Width = 30\r\n".
            qsizetype v = eq + 1;
            while (v < line.size() && (line[v] == ' ' || line[v] == '\t'))
                ++v;
            qsizetype end = line.size();
            while (end > v && (line[end - 1] == '\n' || line[end - 1] == '\r'))
                --end;
            lines[i] = line.left(v) + oneLine(entries[e].second) + line.mid(end);
            done[e] = true;
            break;
        }
    }
    QByteArray added;
    for (qsizetype e = 0; e < entries.size(); ++e)
        if (!done[e])
            added += entries[e].first.toUtf8() + '=' + oneLine(entries[e].second) + eol;
    if (!added.isEmpty()) {
        // When no section has this name, the header and all new keys go at the end of the file,
        // after an unterminated last line is closed.
        if (sectionEnd < 0) {
            if (!lines.isEmpty() && !lines.last().endsWith('\n'))
                lines.last() += eol;
            lines.append('[' + name.toUtf8() + ']' + eol + added);
        } else {
            if (!lines[sectionEnd - 1].endsWith('\n'))
                lines[sectionEnd - 1] += eol;
            lines.insert(sectionEnd, added);
        }
    }
    return bom + lines.join();
}

bool IniFile::writeValues(const QString& path, const QString& name, const Entries& entries)
{
    // readWhole gives an empty array for a missing file, so a new file holding just this section
    // is written. It gives nullopt when the file exists but cannot be read, and that returns false
    // without writing.
    const auto old = readWhole(path);
    return old && writeWhole(path, setValues(*old, name, entries));
}

bool IniFile::writeSection(const QString& path, const QString& name, const Entries& entries)
{
    // A missing file counts as empty, so the new section becomes its whole content; a file that
    // exists but cannot be opened stops here.
    QByteArray old;
    {
        QFile f(path);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                return false;
            old = f.readAll();
        }
    }
    const QByteArray out = replaceSection(old, name, entries);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace clb::store
