/*
 * Turns a Table into TSV, CSV, JSON or a worksheet. cellText renders one value by its column's
 * kind and serves the text formats, JSON dates and the sheet's column widths. allLines joins lead,
 * rows and footer in print order for the text and sheet forms, while JSON leaves the lead out and
 * puts the footer under "totali". A row shorter than the columns is padded with nulls, which print
 * empty or null, and values past the last column are ignored.
 */
#include "cli/Table.h"
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include "core/store/Money.h"

namespace clb::cli {

// Units are ten-thousandths: 12345000 gives 1234 and "5000", chopped to "1234.50"; 12345 keeps
// "1.2345".
QString decimalText(const QVariant& money, QChar point)
{
    const store::Money m = money.userType() == qMetaTypeId<store::Money>() ? money.value<store::Money>()
                                                                       : store::Money::fromVariant(money);
    const qint64 u = m.units();
    // Absolute value taken as -(u+1)+1 so the most negative qint64 does not overflow when negated.
    const quint64 a = u < 0 ? quint64(-(u + 1)) + 1 : quint64(u);
    // Four decimals only when the last two digits are not zero; otherwise two.
    const bool fourDecimals = a % 100 != 0;
    QString frac = QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
    if (!fourDecimals)
        frac.chop(2);
    // The sign is added apart from the integer part, so -3000 units gives "-0.30" and not "0.30".
    return (u < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + point + frac;
}

namespace {

QString cellText(const QVariant& v, Kind kind, bool italian)
{
    // Null or invalid values print as an empty cell in every kind.
    if (v.isNull() || !v.isValid())
        return {};
    switch (kind) {
    case Kind::Money:
        return decimalText(v, italian ? QLatin1Char(',') : QLatin1Char('.'));
    case Kind::Date: {
        if (v.typeId() == QMetaType::QString)   // a footer's caption in a date column
            return v.toString();
        // A date-time is shown as its date only; an invalid date prints empty.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!d.isValid())
            return {};
        return d.toString(italian ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("yyyy-MM-dd"));
    }
    case Kind::Integer:
        return QString::number(v.toLongLong());
    case Kind::Boolean:
        // Booleans are "1" or "0" in the text forms; the sheet uses words instead.
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Text:
        break;
    }
    return v.toString();
}

QList<QVariantList> allLines(const Table& t)
{
    QList<QVariantList> out;
    if (t.lead)
        out.append(*t.lead);
    for (const QVariantList& r : t.rows)
        out.append(r);
    if (t.footer)
        out.append(*t.footer);
    return out;
}

QString tsvField(QString s)
{
    // One line per row, one tab between fields: the separators never occur inside.
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // CRLF is replaced before the lone LF and CR, so a Windows line break becomes one space rather
    // than two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// A text cell a spreadsheet would take for a formula (= + - @, or a leading
// tab or CR) gets a leading apostrophe: the file's texts come from outside
// (invoices, statements) and must stay texts once opened.
QString csvText(const QString& s, Kind kind)
{
    // Only Text columns are guarded: a negative amount such as "-1.00" in a Money column stays a
    // number.
    if (kind != Kind::Text || s.isEmpty())
        return s;
    switch (s.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + s;
    default:
        return s;
    }
}

QString csvField(const QString& s, QChar sep)
{
    // Quoted only when needed; inner quotes are doubled, so a"b becomes "a""b".
    if (s.contains(sep) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'))) {
        QString q = s;
        q.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return s;
}

QJsonValue jsonValue(const QVariant& v, Kind kind)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    switch (kind) {
    case Kind::Money:
        // Amounts are JSON strings with a decimal point, keeping every digit exact instead of a
        // floating number.
        return decimalText(v);
    case Kind::Date: {
        const QString s = cellText(v, kind, false);
        return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
    }
    case Kind::Integer:
        return QJsonValue(v.toLongLong());
    case Kind::Boolean:
        return v.toBool();
    case Kind::Text:
        break;
    }
    return v.toString();
}

// Typed by the value itself, not by a column; Money is tested first because it is not a built-in
// type.
QJsonValue metaValue(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    if (v.userType() == qMetaTypeId<store::Money>())
        return decimalText(v);
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? QJsonValue(v.toDate().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QJsonValue(v.toLongLong());
    case QMetaType::Bool:
        return v.toBool();
    default:
        return v.toString();
    }
}

QJsonObject rowObject(const Table& t, const QVariantList& r)
{
    QJsonObject o;
    // Keyed by each column's JSON name; a missing value becomes null.
    for (int i = 0; i < t.columns.size(); ++i)
        o.insert(t.columns.at(i).key, jsonValue(i < r.size() ? r.at(i) : QVariant(), t.columns.at(i).kind));
    return o;
}

} // namespace

QByteArray toTsv(const Table& t, bool italian)
{
    QStringList out;
    QStringList head;
    for (const Column& c : t.columns)
        head << tsvField(c.caption);
    out << head.join(QLatin1Char('\t'));
    for (const QVariantList& r : allLines(t)) {
        QStringList f;
        for (int i = 0; i < t.columns.size(); ++i)
            f << tsvField(cellText(i < r.size() ? r.at(i) : QVariant(), t.columns.at(i).kind, italian));
        out << f.join(QLatin1Char('\t'));
    }
    // Every line, the last included, ends with LF; the whole text is UTF-8.
    return (out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QByteArray toCsv(const Table& t, bool italian)
{
    // With Italian output the comma is the decimal mark, so fields are split by ';'.
    const QChar sep = italian ? QLatin1Char(';') : QLatin1Char(',');
    QStringList out;
    QStringList head;
    for (const Column& c : t.columns)
        head << csvField(c.caption, sep);
    out << head.join(sep);
    for (const QVariantList& r : allLines(t)) {
        QStringList f;
        for (int i = 0; i < t.columns.size(); ++i)
            f << csvField(csvText(cellText(i < r.size() ? r.at(i) : QVariant(), t.columns.at(i).kind, italian),
                                  t.columns.at(i).kind),
                          sep);
        out << f.join(sep);
    }
    // CSV lines end with CRLF, the last one included.
    return (out.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
}

reports::XlsxSheet toSheet(const Table& t, const QString& currencySymbol)
{
    reports::XlsxSheet s;
    // Sheet names may not hold : / \ ? * [ ]
    QString name = t.title;
    for (QChar& c : name)
        if (QStringLiteral(":/\\?*[]").contains(c))
            c = QLatin1Char(' ');
    // Forbidden characters become spaces, runs of spaces collapse, and the name is cut to 31
    // characters.
    s.name = name.simplified().left(31);
    s.currencySymbol = currencySymbol;
    const QList<QVariantList> lines = allLines(t);
    // sheetColumns chooses which columns show and in what order; each entry must be a valid index
    // into columns.
    QList<int> shown = t.sheetColumns;
    if (shown.isEmpty())
        for (int i = 0; i < t.columns.size(); ++i)
            shown.append(i);
    for (const int i : shown) {
        const Column& c = t.columns.at(i);
        reports::CellFormat f = reports::CellFormat::Text;
        switch (c.kind) {
        case Kind::Money: f = reports::CellFormat::Money; break;
        case Kind::Date: f = reports::CellFormat::Date; break;
        case Kind::Integer: f = reports::CellFormat::Integer; break;
        case Kind::Boolean:
        case Kind::Text: break;
        }
        // Wide enough for the caption and the longest text shown.
        qsizetype chars = c.caption.size();
        for (const QVariantList& r : lines)
            chars = std::max(chars, cellText(r.value(i), c.kind, true).size() + (c.kind == Kind::Money ? 4 : 0));
        s.columns.append({c.caption, f, double(std::clamp<qsizetype>(chars + 2, 6, 60)), QString()});
    }
    const auto cells = [&t, &shown](const QVariantList& r) {
        QVariantList out;
        for (const int i : shown) {
            QVariant v = r.value(i);
            // Non-null booleans become "Sì"/"No", and date-times are cut to their date so the
            // sheet's date format applies.
            if (t.columns.at(i).kind == Kind::Boolean && !v.isNull())
                v = v.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
            else if (v.typeId() == QMetaType::QDateTime)
                v = v.toDateTime().date();
            out.append(v);
        }
        return out;
    };
    // The lead is written as an ordinary data row; only the footer is marked as a footer row.
    if (t.lead)
        s.rows.append({reports::SheetRowKind::Data, cells(*t.lead)});
    for (const QVariantList& r : t.rows)
        s.rows.append({reports::SheetRowKind::Data, cells(r)});
    if (t.footer)
        s.rows.append({reports::SheetRowKind::Footer, cells(*t.footer)});
    return s;
}

QByteArray toJson(const Table& t)
{
    QJsonObject o;
    o.insert(QStringLiteral("titolo"), t.title);
    // Meta figures sit at the top level beside "titolo" and "righe"; the lead is not written
    // anywhere in JSON.
    for (const auto& m : t.meta)
        o.insert(m.first, metaValue(m.second));
    QJsonArray rows;
    for (const QVariantList& r : t.rows)
        rows.append(rowObject(t, r));
    o.insert(QStringLiteral("righe"), rows);
    if (t.footer)
        o.insert(QStringLiteral("totali"), rowObject(t, *t.footer));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace clb::cli
