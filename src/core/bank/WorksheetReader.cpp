/*
 * Reads the first worksheet of an xlsx file into CSV-style records, one per non-empty row. It
 * unzips only the XML parts under xl/ and the workbook relationships, finds the first sheet
 * through workbook.xml and its relationship target, then builds the shared strings and the list of
 * cell styles that show dates. Only after that does it walk the sheet, because cells index into
 * both lists. Every part is parsed by walk, whose callbacks share local state with read. Byte,
 * field-length and row limits come from limits_.
 */
#include "core/bank/WorksheetReader.h"
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include "core/store/Decimal.h"
#include "core/store/XmlGuard.h"
#include "core/store/ZipReader.h"

namespace clb::bank {

namespace {

// Walks an XML part, refusing declarations; `element` gets each start
// element, `text` the characters of the innermost one. False on a malformed part.
bool walk(const QByteArray& xml, const std::function<void(QXmlStreamReader&)>& start,
          const std::function<void(QStringView name)>& end, QString* error, QString* text = nullptr)
{
    // An absent part comes back from QHash::value as an empty array, so optional parts such as
    // sharedStrings or styles simply contribute nothing.
    if (xml.isEmpty())
        return true;   // a part the file does without
    QXmlStreamReader r(xml);
    int depth = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (store::refusedXmlToken(token, error))
            return false;
        if (token == QXmlStreamReader::StartElement) {
            // Depth counts open elements, so a part nested more than 64 levels fails instead of
            // being walked.
            if (++depth > 64) {
                *error = QStringLiteral("struttura XML troppo profonda");
                return false;
            }
            // Clearing at every start means that, at an end element, text holds only the
            // characters after the innermost start: for <c><v>12</v></c> it is "12" at the end of
            // v.
            if (text)
                text->clear();
            start(r);
        } else if (token == QXmlStreamReader::Characters && text) {
            // The check comes before appending, so one chunk can carry the text somewhat past 64K,
            // but never far past it.
            if (text->size() < 64 * 1024)
                *text += r.text();
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            end(r.name());
        }
    }
    if (r.hasError()) {
        *error = QStringLiteral("foglio non valido alla riga %1, colonna %2 (%3)").arg(r.lineNumber()).arg(r.columnNumber()).arg(r.errorString());
        return false;
    }
    return true;
}

// "AB12" to column 27 (from 0); -1 when it is no reference.
int columnOf(QStringView ref)
{
    // For "AB12": A gives 1, B gives 1*26+2 = 28, the digit stops the loop, and 27 is returned. A
    // fourth letter, or no letter at all, gives -1.
    int col = 0, letters = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters ? col - 1 : -1;
}

// IDs 14–22 and 45–47 count as dates and other IDs under 164 never do. From 164 up the format code
// decides: "dd/mm/yyyy" is a date, while "0.00\"d\"" loses its quoted d and is not.
bool dateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    if (id < 164)
        return false;
    // a custom format showing a day or a year, not counting quoted text and [..] parts
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\."));
    const QString c = QString(code).remove(noise).toLower();
    return c.contains(QLatin1Char('d')) || c.contains(QLatin1Char('y'));
}

} // namespace

bool WorksheetReader::looksLikeXlsx(const QByteArray& head)
{
    return head.startsWith("PK\x03\x04");
}

bool WorksheetReader::read(const QByteArray& xlsx, std::vector<CsvReader::Record>& rows, QString* error) const
{
    // The total unpacked size is capped at four times the file limit, with 2000 entries at most.
    // The budget is passed by reference and spent across the whole archive.
    store::ZipLimits zl;
    zl.maxFileBytes = limits_.maxFileBytes;
    zl.maxTotalBytes = limits_.maxFileBytes * 4;
    zl.maxEntries = 2000;
    zl.maxDepth = 1;
    qint64 budget = zl.maxTotalBytes;
    int entries = 0;
    QHash<QString, QByteArray> parts;
    // The relationships file ends in .rels, not .xml, so it needs its own branch. Returning true
    // lets the archive go on being read.
    const bool ok = store::ZipReader::read(xlsx, zl, budget, entries, [&](const QString& name, const QByteArray& bytes) {
        if (name.startsWith(QLatin1String("xl/")) && name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            parts.insert(name, bytes);
        else if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
            parts.insert(name, bytes);
        return true;
    }, error);
    if (!ok)
        return false;
    if (!parts.contains(QStringLiteral("xl/workbook.xml"))) {
        *error = QStringLiteral("non è un foglio xlsx (manca xl/workbook.xml)");
        return false;
    }

    // the first sheet of the workbook, through its relationship
    QString firstId;
    // Matching the local name "id" picks up the prefixed r:id. Only the first sheet element met
    // sets firstId.
    if (!walk(parts.value(QStringLiteral("xl/workbook.xml")), [&](QXmlStreamReader& r) {
            if (firstId.isEmpty() && r.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute& a : r.attributes())
                    if (a.name() == QLatin1String("id"))
                        firstId = a.value().toString();
        }, [](QStringView) {}, error))
        return false;
    // This default stands when the relationships part is absent or has no matching Id.
    QString target = QStringLiteral("worksheets/sheet1.xml");
    if (!walk(parts.value(QStringLiteral("xl/_rels/workbook.xml.rels")), [&](QXmlStreamReader& r) {
            if (r.name() == QLatin1String("Relationship") && r.attributes().value(QLatin1String("Id")) == firstId)
                target = r.attributes().value(QLatin1String("Target")).toString();
        }, [](QStringView) {}, error))
        return false;
    // A target starting with '/' is taken from the package root. Any other target is relative to
    // xl/, so "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
    const QString sheetName = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    if (!parts.contains(sheetName)) {
        *error = QStringLiteral("il foglio %1 manca nel file").arg(sheetName.left(80));
        return false;
    }

    QStringList shared;
    {
        QString text, current;
        // Each si joins its t runs in order and skips the runs inside rPh. Its position in shared
        // is the index that cells of type s refer to.
        bool inSi = false, phonetic = false;
        if (!walk(parts.value(QStringLiteral("xl/sharedStrings.xml")), [&](QXmlStreamReader& r) {
                if (r.name() == QLatin1String("si")) {
                    inSi = true;
                    current.clear();
                } else if (r.name() == QLatin1String("rPh")) {
                    phonetic = true;
                }
            }, [&](QStringView name) {
                if (name == QLatin1String("t") && inSi && !phonetic)
                    current += text.left(limits_.maxFieldChars);
                else if (name == QLatin1String("rPh"))
                    phonetic = false;
                else if (name == QLatin1String("si")) {
                    shared << current;
                    inSi = false;
                }
            }, error, &text))
            return false;
    }

    // styles: which cell formats show dates
    std::vector<bool> dateStyle;
    {
        QHash<int, QString> custom;
        bool inXfs = false;
        // dateStyle follows the order of xf elements inside cellXfs, which is the order a cell's s
        // attribute indexes. Custom formats are looked up as each xf is met, so only numFmt
        // elements that come earlier count.
        if (!walk(parts.value(QStringLiteral("xl/styles.xml")), [&](QXmlStreamReader& r) {
                if (r.name() == QLatin1String("numFmt"))
                    custom.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(),
                                  r.attributes().value(QLatin1String("formatCode")).toString());
                else if (r.name() == QLatin1String("cellXfs"))
                    inXfs = true;
                else if (inXfs && r.name() == QLatin1String("xf")) {
                    const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
                    dateStyle.push_back(dateFormat(id, custom.value(id)));
                }
            }, [&](QStringView name) {
                if (name == QLatin1String("cellXfs"))
                    inXfs = false;
            }, error))
            return false;
    }

    CsvReader::Record row;
    bool inRow = false;
    int col = -1;
    QString type, value, text;
    int style = 0;
    int rowNumber = 0;
    bool failed = false;
    const bool walked = walk(parts.value(sheetName), [&](QXmlStreamReader& r) {
            const QStringView n = r.name();
            if (n == QLatin1String("row")) {
                inRow = true;
                row = CsvReader::Record();
                const int at = r.attributes().value(QLatin1String("r")).toInt();
                // A row without a valid r attribute takes the number after the previous row's.
                rowNumber = at > 0 ? at : rowNumber + 1;
                row.line = rowNumber;
            } else if (n == QLatin1String("c") && inRow) {
                const QStringView ref = r.attributes().value(QLatin1String("r"));
                // A cell without a reference takes the next free position.
                col = ref.isEmpty() ? int(row.cells.size()) : columnOf(ref);
                type = r.attributes().value(QLatin1String("t")).toString();
                style = r.attributes().value(QLatin1String("s")).toInt();
                value.clear();
            }
        }, [&](QStringView name) {
            // Once the row limit has failed, later end elements change nothing.
            if (failed)
                return;
            if (name == QLatin1String("v")) {
                value = text;
            } else if (name == QLatin1String("t") && type == QLatin1String("inlineStr")) {
                value += text;
            } else if (name == QLatin1String("c") && inRow && col >= 0 && col < 1000) {
                QString cell;
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int i = value.toInt(&ok);
                    // A shared index that is not a number or is out of range gives an empty cell.
                    cell = ok && i >= 0 && i < shared.size() ? shared[i] : QString();
                } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                    cell = value;
                } else if (type == QLatin1String("b") || type == QLatin1String("e")) {
                    cell = value;
                } else if (!value.isEmpty()) {
                    bool ok = false;
                    const double d = value.toDouble(&ok);
                    // A serial such as 45000.75 under a date style becomes the ISO date 45000 days
                    // after 1899-12-30. The time of day is dropped.
                    if (ok && style >= 0 && size_t(style) < dateStyle.size() && dateStyle[size_t(style)] && d > 0 && d < 2958466) {
                        // days from 1899-12-30, as spreadsheets count them
                        cell = QDate(1899, 12, 30).addDays(qint64(std::floor(d))).toString(Qt::ISODate);
                    } else if (ok && std::isfinite(d)) {
                        // Text that parseDecimal accepts is kept as written. Otherwise the double
                        // is printed with four decimals.
                        cell = store::parseDecimal(value) ? value : QString::number(d, 'f', 4);
                    } else {
                        cell = value;
                    }
                }
                // Missing columns are padded with empty cells. A column already filled, for
                // example from a repeated or backward reference, drops the new cell.
                while (row.cells.size() < col)
                    row.cells << QString();
                if (row.cells.size() == col)
                    row.cells << cell.left(limits_.maxFieldChars);
                col = -1;
            } else if (name == QLatin1String("row")) {
                inRow = false;
                // Rows without cells are not kept, but their number still advances rowNumber.
                if (!row.cells.isEmpty())
                    rows.push_back(row);
                // The limit is checked after the push, so the rows read so far stay in rows when
                // the walk fails.
                if (int(rows.size()) > limits_.maxLines) {
                    *error = QStringLiteral("il foglio ha più di %1 righe").arg(limits_.maxLines);
                    failed = true;
                }
            }
        }, error, &text);
    return walked && !failed;
}

} // namespace clb::bank
