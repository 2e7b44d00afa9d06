#pragma once
#include <gtest/gtest.h>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <algorithm>

namespace clb::test {

// The one reader of worksheets the tests write and read back: what the first
// sheet holds, cell -> (type, text) and the number format, boldness and
// alignment of each cell. It reads the zip with the unzip tool; a test that
// needs it starts its reading with CLB_REQUIRE_UNZIP().
struct Sheet {
    struct Cell {
        QString type;    // "s" shared string, "n" number, "b" boolean
        QString value;   // the string itself for "s"
        QString format;  // number format code ("" for General)
        bool bold = false;
        QString align;   // horizontal alignment ("" for General)
    };
    QMap<QString, Cell> cells;
    int lastRow = 0;

    Cell at(const QString& ref) const { return cells.value(ref); }
    // The first cell holding exactly this text; empty when none does.
    QString find(const QString& text) const
    {
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it->value == text)
                return it.key();
        return {};
    }
    // The first sheet's name, how it prints and its column widths (1-based).
    QString name;
    QString orientation;    // "landscape", "portrait" or "" (the default)
    bool fitToPage = false;
    int fitToWidth = -1, fitToHeight = -1;
    QString printTitles;    // the repeated rows, e.g. "Movimenti!$1:$1"
    QMap<int, double> widths;
};

inline bool haveUnzip() { return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(); }

// One member of a zip as it is stored once inflated; empty when it is not there.
inline QByteArray unzipEntry(const QString& file, const QString& entry)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished();
    return p.readAllStandardOutput();
}

// The texts of the shared-string table, in their order.
inline QStringList sharedStrings(const QString& file)
{
    QStringList shared;
    QXmlStreamReader ss(unzipEntry(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd()) {
        ss.readNext();
        if (ss.isStartElement() && ss.name() == u"t")
            shared << ss.readElementText();
    }
    return shared;
}

} // namespace clb::test

// Reading a worksheet back needs the unzip tool: without it the test is
// skipped, saying why, the same way in every test.
#define CLB_REQUIRE_UNZIP()                                                                \
    do {                                                                                   \
        if (!::clb::test::haveUnzip())                                                     \
            GTEST_SKIP() << "unzip is not installed: the worksheet cannot be read back"; \
    } while (false)

namespace clb::test {

inline Sheet readSheet(const QString& file)
{
    Sheet sheet;
    QStringList shared;
    QXmlStreamReader ss(unzipEntry(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd()) {
        ss.readNext();
        if (ss.isStartElement() && ss.name() == u"t") shared << ss.readElementText();
    }
    QMap<int, QString> fmtCodes{{0, QStringLiteral("")}, {14, QStringLiteral("m/d/yyyy")}};
    struct Xf {
        int numFmt = 0, font = 0;
        QString align;
    };
    QVector<Xf> xfs;
    QVector<bool> boldFonts;
    QXmlStreamReader st(unzipEntry(file, QStringLiteral("xl/styles.xml")));
    bool inXfs = false, inFonts = false;
    while (!st.atEnd()) {
        st.readNext();
        if (st.isStartElement() && st.name() == u"numFmt")
            fmtCodes[st.attributes().value(QStringLiteral("numFmtId")).toInt()] = st.attributes().value(QStringLiteral("formatCode")).toString();
        if (st.isStartElement() && st.name() == u"fonts") inFonts = true;
        if (st.isEndElement() && st.name() == u"fonts") inFonts = false;
        if (inFonts && st.isStartElement() && st.name() == u"font") boldFonts << false;
        if (inFonts && st.isStartElement() && st.name() == u"b" && !boldFonts.isEmpty()) boldFonts.last() = true;
        if (st.isStartElement() && st.name() == u"cellXfs") inXfs = true;
        if (st.isEndElement() && st.name() == u"cellXfs") inXfs = false;
        if (inXfs && st.isStartElement() && st.name() == u"xf")
            xfs.append({st.attributes().value(QStringLiteral("numFmtId")).toInt(), st.attributes().value(QStringLiteral("fontId")).toInt(), QString()});
        if (inXfs && st.isStartElement() && st.name() == u"alignment" && !xfs.isEmpty())
            xfs.last().align = st.attributes().value(QStringLiteral("horizontal")).toString();
    }
    QXmlStreamReader wb(unzipEntry(file, QStringLiteral("xl/workbook.xml")));
    while (!wb.atEnd()) {
        wb.readNext();
        if (wb.isStartElement() && wb.name() == u"sheet" && sheet.name.isEmpty())
            sheet.name = wb.attributes().value(QStringLiteral("name")).toString();
        if (wb.isStartElement() && wb.name() == u"definedName"
            && wb.attributes().value(QStringLiteral("name")) == u"_xlnm.Print_Titles")
            sheet.printTitles = wb.readElementText();
    }
    QXmlStreamReader x(unzipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    int style = 0;
    while (!x.atEnd()) {
        x.readNext();
        const auto a = x.attributes();
        if (x.isStartElement() && x.name() == u"pageSetup") {
            sheet.orientation = a.value(QStringLiteral("orientation")).toString();
            sheet.fitToWidth = a.hasAttribute(QStringLiteral("fitToWidth")) ? a.value(QStringLiteral("fitToWidth")).toInt() : 1;
            sheet.fitToHeight = a.hasAttribute(QStringLiteral("fitToHeight")) ? a.value(QStringLiteral("fitToHeight")).toInt() : 1;
        } else if (x.isStartElement() && x.name() == u"pageSetUpPr") {
            sheet.fitToPage = a.value(QStringLiteral("fitToPage")) == u"1";
        } else if (x.isStartElement() && x.name() == u"col") {
            for (int c = a.value(QStringLiteral("min")).toInt(); c <= a.value(QStringLiteral("max")).toInt(); ++c)
                sheet.widths[c] = a.value(QStringLiteral("width")).toDouble();
        } else if (x.isStartElement() && x.name() == u"c") {
            ref = x.attributes().value(QStringLiteral("r")).toString();
            type = x.attributes().hasAttribute(QStringLiteral("t")) ? x.attributes().value(QStringLiteral("t")).toString() : QStringLiteral("n");
            style = x.attributes().value(QStringLiteral("s")).toInt();
        } else if (x.isStartElement() && x.name() == u"v") {
            QString v = x.readElementText();
            if (type == QStringLiteral("s")) v = shared.value(v.toInt());
            const Xf xf = xfs.value(style);
            sheet.cells[ref] = {type, v, fmtCodes.value(xf.numFmt), boldFonts.value(xf.font), xf.align};
            QString digits = ref;
            digits.remove(QRegularExpression(QStringLiteral("[A-Z]")));
            sheet.lastRow = std::max(sheet.lastRow, digits.toInt());
        }
    }
    return sheet;
}


// What every cell of a column holds below its caption (blank cells aside).
enum class Holds { Money, Date, Integer, Words };
struct ColumnRule {
    QString caption;
    Holds holds;
    QStringList words = {};   // Words: the words allowed; empty: any text
};

// The cells of a worksheet that a reader could not count with, as
// "B7 'text': why": cells of rows firstRow..lastRow (0: the last) breaking
// their column's rule, a rule's caption missing from row 1, and anywhere a
// text that reads as an amount or a date ("€ 1,00", "-34289,59", "01/05/2026").
// The last row may be a footer: a count there ("N° Giorni: 31") is its caption;
// a row holding only a text in column A is a group's caption.
inline QStringList cellsNotCountable(const Sheet& s, const QVector<ColumnRule>& rules, int firstRow = 2, int lastRow = 0)
{
    static const QRegularExpression refParts(QStringLiteral("^([A-Z]+)(\\d+)$"));
    static const QRegularExpression figure(QStringLiteral(
        "^(-?\\s*€?\\s*-?[\\d.]*\\d,\\d+|-?\\s*€\\s*-?[\\d.]*\\d|\\d{1,2}/\\d{1,2}/\\d{2,4}( \\d{1,2}[:.]\\d{2})?)$"));
    if (lastRow <= 0) lastRow = s.lastRow;
    QStringList out;
    QMap<QString, QString> captionOf;   // column letters -> caption
    QMap<int, int> cellsInRow;
    for (auto it = s.cells.begin(); it != s.cells.end(); ++it) {
        const auto m = refParts.match(it.key());
        if (m.captured(2).toInt() == 1) captionOf[m.captured(1)] = it->value;
        ++cellsInRow[m.captured(2).toInt()];
        if (it->type == QStringLiteral("s") && figure.match(it->value.trimmed()).hasMatch())
            out << QStringLiteral("%1 '%2': a figure written as text").arg(it.key(), it->value);
    }
    for (const ColumnRule& rule : rules) {
        const QString column = captionOf.key(rule.caption);
        if (column.isEmpty()) {
            out << QStringLiteral("no column '%1'").arg(rule.caption);
            continue;
        }
        for (int r = firstRow; r <= lastRow; ++r) {
            const QString ref = column + QString::number(r);
            if (!s.cells.contains(ref)) continue;
            const Sheet::Cell c = s.at(ref);
            static const QRegularExpression count(QStringLiteral("^\\D.*: \\d+$"));
            if (r == s.lastRow && c.type == QStringLiteral("s") && count.match(c.value).hasMatch()) continue;
            // A group's caption row: its one text in the first column.
            if (column == QStringLiteral("A") && cellsInRow.value(r) == 1 && c.type == QStringLiteral("s")) continue;
            QString why;
            switch (rule.holds) {
            case Holds::Money:
                if (c.type != QStringLiteral("n") || !c.format.contains(QStringLiteral("#,##0.00"))) why = QStringLiteral("not an amount in the currency format");
                break;
            case Holds::Date:
                if (c.type != QStringLiteral("n") || !c.format.startsWith(QStringLiteral("dd/mm/yyyy"))) why = QStringLiteral("not a date");
                break;
            case Holds::Integer:
                if (c.type != QStringLiteral("n") || c.value.contains(u'.')) why = QStringLiteral("not a whole number");
                break;
            case Holds::Words:
                if (c.type != QStringLiteral("s") || (!rule.words.isEmpty() && !rule.words.contains(c.value))) why = QStringLiteral("not one of its words");
                break;
            }
            if (!why.isEmpty()) out << QStringLiteral("%1 '%2' (%3): %4").arg(ref, c.value, rule.caption, why);
        }
    }
    return out;
}

} // namespace clb::test
