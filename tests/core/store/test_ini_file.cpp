/*
 * Checks IniFile's byte-level editing and reading of INI text. replaceSection swaps one section's
 * entries for a new list and setValues changes only the named keys of one section; both keep every
 * other byte of the input. parse, section and value read the result back, matching section and key
 * names regardless of case. writeSection and writeValues apply the same edits to a file and return
 * false when the target can't be written.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "core/store/IniFile.h"

using namespace Qt::StringLiterals;

using clb::store::IniFile;

namespace {

// The empty Sort value checks that an entry is written as a bare "Sort=" line. The list order is
// the order of the written lines.
const IniFile::Entries kLayout = {{u"Version"_s, u"1"_s}, {u"Columns"_s, u"data,operazione"_s}, {u"Sort"_s, u""_s}};

// An unreadable file gives a marker instead of empty bytes, so a missing file can't pass against
// an expected empty content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The section is found whatever its case ("DBGContalibro") but written back with the name passed
// in. Its old keys, such as Widths, go away. New lines take the file's own line end: CRLF in, CRLF
// out.
TEST(IniFile, ReplaceSectionKeepsEverythingElseByteForByte)
{
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    };
    // The cases cover an empty file, a section in the middle, an appended section, a duplicate
    // section, a byte-order mark, non-text bytes and a commented-out header. The blank line ending
    // the replaced section stays between it and the next one.
    const QList<Case> cases = {
        {"empty file", "", "[dbgcontalibro]\nVersion=1\nColumns=data,operazione\nSort=\n"},
        {"CRLF file: own section replaced in place, comments, odd lines and blank lines kept",
         "; note\r\n[dbganagrafiche]\r\nColumns=codice\r\nStrange = value ; kept\r\n\r\n[DBGContalibro]\r\nColumns=old\r\n"
         "Widths=x:1\r\n\r\n[dbgscadenze]\r\nWidths=x:1",
         "; note\r\n[dbganagrafiche]\r\nColumns=codice\r\nStrange = value ; kept\r\n\r\n[dbgcontalibro]\r\nVersion=1\r\n"
         "Columns=data,operazione\r\nSort=\r\n\r\n[dbgscadenze]\r\nWidths=x:1"},
        {"missing section appended after a last line without its line end",
         "[other]\nk=v", "[other]\nk=v\n[dbgcontalibro]\nVersion=1\nColumns=data,operazione\nSort=\n"},
        {"a second copy of the section disappears, the first place is kept",
         "[dbgcontalibro]\nColumns=a\n[x]\nk=1\n [dbgcontalibro] \nColumns=b\n",
         "[dbgcontalibro]\nVersion=1\nColumns=data,operazione\nSort=\n[x]\nk=1\n"},
        {"byte-order mark before the section itself", "\xEF\xBB\xBF[dbgcontalibro]\nColumns=a\n[x]\nk=1\n",
         "\xEF\xBB\xBF[dbgcontalibro]\nVersion=1\nColumns=data,operazione\nSort=\n[x]\nk=1\n"},
        {"byte-order mark before another section stays", "\xEF\xBB\xBF[x]\nk=1\n",
         "\xEF\xBB\xBF[x]\nk=1\n[dbgcontalibro]\nVersion=1\nColumns=data,operazione\nSort=\n"},
        {"bytes that are not text stay as they are", "[x]\n\x01\x02\xff\n[dbgcontalibro]\nColumns=a\n",
         "[x]\n\x01\x02\xff\n[dbgcontalibro]\nVersion=1\nColumns=data,operazione\nSort=\n"},
        {"a commented-out header is not a section", ";[dbgcontalibro]\nk=1\n",
         ";[dbgcontalibro]\nk=1\n[dbgcontalibro]\nVersion=1\nColumns=data,operazione\nSort=\n"},
    };
    for (const Case& c : cases) {
        // The call works on bytes in and bytes out, so no disk is involved.
        const QByteArray out = IniFile::replaceSection(c.before, u"dbgcontalibro"_s, kLayout);
        EXPECT_EQ(out, c.after) << c.what;
        // Writing the same entries again changes nothing.
        EXPECT_EQ(IniFile::replaceSection(out, u"dbgcontalibro"_s, kLayout), out) << c.what;
    }
}

// A round trip through replaceSection and parse. The newline inside the Group value comes back as
// a space, so a value can't spill onto a second line. Lookups use a different case from the file.
TEST(IniFile, WhatIsWrittenReadsBack)
{
    const QByteArray before = "[Setting]\r\ngest_iva=1\r\n\r\n[dbgcontalibro]\r\nColumns=old\r\nExtra=gone\r\n";
    const IniFile::Entries entries = {{u"Version"_s, u"1"_s}, {u"Columns"_s, u"conto,entrate"_s}, {u"Group"_s, u"two\nlines"_s}};
    const IniFile ini = IniFile::parse(IniFile::replaceSection(before, u"dbgcontalibro"_s, entries));

    const IniFile::Entries expected = {{u"Version"_s, u"1"_s}, {u"Columns"_s, u"conto,entrate"_s}, {u"Group"_s, u"two lines"_s}};
    // Only the new entries are read back; Extra from the old section is gone.
    EXPECT_EQ(ini.section(u"DBGCONTALIBRO"_s), expected);
    EXPECT_EQ(ini.value(u"setting"_s, u"GEST_IVA"_s), u"1"_s);
    EXPECT_FALSE(ini.contains(u"dbgcontalibro"_s, u"Extra"_s));
    EXPECT_TRUE(ini.section(u"dbgscadenze"_s).isEmpty());
}

// A line starting with ';', a line without '=' and a line with an empty key are skipped. Spaces
// around keys and values are trimmed. The later "sort" loses to the first Sort. The entries of [G]
// join those of [g] in file order.
TEST(IniFile, SectionEntriesInFileOrderFirstKeyWins)
{
    const IniFile ini = IniFile::parse("[g]\nSort=a,desc\n; Sort=comment\nnoequals\n=x\nColumns = a, b \nsort=b\n"
                                       "[h]\nk=1\n[G]\nWidths=a:40\n");
    const IniFile::Entries expected = {{u"Sort"_s, u"a,desc"_s}, {u"Columns"_s, u"a, b"_s}, {u"Widths"_s, u"a:40"_s}};
    EXPECT_EQ(ini.section(u"g"_s), expected);
    EXPECT_EQ(ini.value(u"G"_s, u"SORT"_s), u"a,desc"_s);
}

TEST(IniFile, WriteSectionOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"dbgrid"_s);
    // The first call creates the file; the second appends another section after the first.
    ASSERT_TRUE(IniFile::writeSection(path, u"dbgcontalibro"_s, kLayout));   // a new file
    ASSERT_TRUE(IniFile::writeSection(path, u"dbgpromemoria"_s, {{u"Columns"_s, u"descrizione"_s}}));
    EXPECT_EQ(readAll(path), "[dbgcontalibro]\nVersion=1\nColumns=data,operazione\nSort=\n"
                             "[dbgpromemoria]\nColumns=descrizione\n");
    EXPECT_EQ(IniFile::load(path).section(u"dbgpromemoria"_s), (IniFile::Entries{{u"Columns"_s, u"descrizione"_s}}));

    // A folder that does not exist, or a folder in place of the file: refused, nothing made.
    EXPECT_FALSE(IniFile::writeSection(dir.filePath(u"none/dbgrid"_s), u"dbgcontalibro"_s, kLayout));
    EXPECT_FALSE(QDir(dir.filePath(u"none"_s)).exists());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder"_s));
    // When the path is a folder, the folder is left in place.
    EXPECT_FALSE(IniFile::writeSection(dir.filePath(u"folder"_s), u"dbgcontalibro"_s, kLayout));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"folder"_s)).isDir());
}

// The section header and keys are matched without regard to case or surrounding spaces. A key is
// replaced only after its '=', so the spacing before the value stays. A missing key is added after
// the last non-blank line of the section.
TEST(IniFile, SetValuesChangesOnlyItsKeys)
{
    const IniFile::Entries set = {{u"gest_iva"_s, u"1"_s}, {u"currency_string"_s, u"CHF"_s}};
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    };
    const QList<Case> cases = {
        {"empty file: the section is made", "", "[Setting]\ngest_iva=1\ncurrency_string=CHF\n"},
        {"foreign sections and comments stay, the keys change in place",
         "; mine\n[Database]\nPath=/x\n\n[Setting]\n# iva\ngest_iva=0\nweb_url=http://a\ncurrency_string=EUR\n\n[Altro]\nk=v\n",
         "; mine\n[Database]\nPath=/x\n\n[Setting]\n# iva\ngest_iva=1\nweb_url=http://a\ncurrency_string=CHF\n\n[Altro]\nk=v\n"},
        {"a missing key goes after the section's last line, not after the blank before the next",
         "[setting]\ngest_iva=0\n\n[Database]\nPath=/x\n",
         "[setting]\ngest_iva=1\ncurrency_string=CHF\n\n[Database]\nPath=/x\n"},
        {"CRLF kept, also on the lines added", "[Setting]\r\nGEST_IVA = 0\r\n",
         "[Setting]\r\nGEST_IVA = 1\r\ncurrency_string=CHF\r\n"},
        {"odd spacing around the name and '=' kept",
         "  [ Setting ]  \n\tgest_iva\t=   False\n currency_string =EUR",
         "  [ Setting ]  \n\tgest_iva\t=   1\n currency_string =CHF"},
        {"a key twice: the first (the one read) changes, the second stays",
         "[Setting]\ngest_iva=0\ngest_iva=0\ncurrency_string=€\n",
         "[Setting]\ngest_iva=1\ngest_iva=0\ncurrency_string=CHF\n"},
        {"the same key in a foreign section is not touched; the section is appended",
         "[Altro]\ngest_iva=0", "[Altro]\ngest_iva=0\n[Setting]\ngest_iva=1\ncurrency_string=CHF\n"},
        {"a byte-order mark and a last line without its end", "\xEF\xBB\xBF[Setting]\ngest_iva=0",
         "\xEF\xBB\xBF[Setting]\ngest_iva=1\ncurrency_string=CHF\n"},
    };
    // Each output is also parsed back, to check that value() sees the new values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray out = IniFile::setValues(c.before, QStringLiteral("Setting"), set);
        EXPECT_EQ(out, c.after);
        const IniFile back = IniFile::parse(out);
        EXPECT_EQ(back.value(QStringLiteral("Setting"), QStringLiteral("gest_iva")), QStringLiteral("1"));
        EXPECT_EQ(back.value(QStringLiteral("Setting"), QStringLiteral("currency_string")), QStringLiteral("CHF"));
    }
    // a value cannot add a line of its own
    const QByteArray out = IniFile::setValues("[Setting]\n", QStringLiteral("Setting"), {{u"web_url"_s, u"a\n[x]\nk=v"_s}});
    // Line breaks in a value become spaces, so the value can't open a section of its own.
    EXPECT_EQ(out, QByteArray("[Setting]\nweb_url=a [x] k=v\n"));
}

TEST(IniFile, WriteValuesOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    ASSERT_TRUE(IniFile::writeValues(path, QStringLiteral("Setting"), {{u"gest_iva"_s, u"1"_s}}));
    EXPECT_EQ(readAll(path), QByteArray("[Setting]\ngest_iva=1\n"));
    // The second write changes the key in place rather than adding a line.
    ASSERT_TRUE(IniFile::writeValues(path, QStringLiteral("Setting"), {{u"gest_iva"_s, u"0"_s}}));
    EXPECT_EQ(readAll(path), QByteArray("[Setting]\ngest_iva=0\n"));
    // a folder that cannot be written: false, the file unchanged
    if (QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner) && !QFileInfo(dir.path()).isWritable()) {
        EXPECT_FALSE(IniFile::writeValues(path, QStringLiteral("Setting"), {{u"gest_iva"_s, u"1"_s}}));
        EXPECT_EQ(readAll(path), QByteArray("[Setting]\ngest_iva=0\n"));
    }
    // Write permission is restored so that QTemporaryDir can remove the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
