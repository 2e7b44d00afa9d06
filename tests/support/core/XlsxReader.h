#pragma once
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

// A small reader of what the worksheet holds: cell -> (type, text) and the
// number format of each cell.
struct Sheet {
    struct Cell {
        QString type;    // "s" shared string, "n" number, "b" boolean
        QString value;   // the string itself for "s"
        QString format;  // number format code ("" for General)
    };
    QMap<QString, Cell> cells;
    int lastRow = 0;

    Cell at(const QString& ref) const { return cells.value(ref); }
    // The first sheet's name, how it prints and its column widths (1-based).
    QString name;
    QString orientation;    // "landscape", "portrait" or "" (the default)
    bool fitToPage = false;
    int fitToWidth = -1, fitToHeight = -1;
    QString printTitles;    // the repeated rows, e.g. "Movimenti!$1:$1"
    QMap<int, double> widths;
};

inline QByteArray unzipEntry(const QString& file, const QString& entry)
{
    QProcess p;
    p.start("unzip", {"-p", file, entry});
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

inline Sheet readSheet(const QString& file)
{
    Sheet sheet;
    QStringList shared;
    QXmlStreamReader ss(unzipEntry(file, "xl/sharedStrings.xml"));
    while (!ss.atEnd()) {
        ss.readNext();
        if (ss.isStartElement() && ss.name() == u"t") shared << ss.readElementText();
    }
    QMap<int, QString> fmtCodes{{0, ""}, {14, "m/d/yyyy"}};
    QVector<int> xfFormats;
    QXmlStreamReader st(unzipEntry(file, "xl/styles.xml"));
    bool inXfs = false;
    while (!st.atEnd()) {
        st.readNext();
        if (st.isStartElement() && st.name() == u"numFmt")
            fmtCodes[st.attributes().value("numFmtId").toInt()] = st.attributes().value("formatCode").toString();
        if (st.isStartElement() && st.name() == u"cellXfs") inXfs = true;
        if (st.isEndElement() && st.name() == u"cellXfs") inXfs = false;
        if (inXfs && st.isStartElement() && st.name() == u"xf") xfFormats << st.attributes().value("numFmtId").toInt();
    }
    QXmlStreamReader wb(unzipEntry(file, "xl/workbook.xml"));
    while (!wb.atEnd()) {
        wb.readNext();
        if (wb.isStartElement() && wb.name() == u"sheet" && sheet.name.isEmpty())
            sheet.name = wb.attributes().value("name").toString();
        if (wb.isStartElement() && wb.name() == u"definedName"
            && wb.attributes().value("name") == u"_xlnm.Print_Titles")
            sheet.printTitles = wb.readElementText();
    }
    QXmlStreamReader x(unzipEntry(file, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    int style = 0;
    while (!x.atEnd()) {
        x.readNext();
        const auto a = x.attributes();
        if (x.isStartElement() && x.name() == u"pageSetup") {
            sheet.orientation = a.value("orientation").toString();
            sheet.fitToWidth = a.hasAttribute("fitToWidth") ? a.value("fitToWidth").toInt() : 1;
            sheet.fitToHeight = a.hasAttribute("fitToHeight") ? a.value("fitToHeight").toInt() : 1;
        } else if (x.isStartElement() && x.name() == u"pageSetUpPr") {
            sheet.fitToPage = a.value("fitToPage") == u"1";
        } else if (x.isStartElement() && x.name() == u"col") {
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                sheet.widths[c] = a.value("width").toDouble();
        } else if (x.isStartElement() && x.name() == u"c") {
            ref = x.attributes().value("r").toString();
            type = x.attributes().hasAttribute("t") ? x.attributes().value("t").toString() : QStringLiteral("n");
            style = x.attributes().value("s").toInt();
        } else if (x.isStartElement() && x.name() == u"v") {
            QString v = x.readElementText();
            if (type == "s") v = shared.value(v.toInt());
            sheet.cells[ref] = {type, v, fmtCodes.value(xfFormats.value(style))};
            QString digits = ref;
            digits.remove(QRegularExpression("[A-Z]"));
            sheet.lastRow = std::max(sheet.lastRow, digits.toInt());
        }
    }
    return sheet;
}

inline bool haveUnzip() { return !QStandardPaths::findExecutable("unzip").isEmpty(); }

} // namespace clb::test
