#include "core/reports/DocumentSheet.h"
#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <set>
#include <vector>
#include "core/store/Money.h"

namespace clb::reports {

namespace {

// Item edges closer than this share a row or a column (mm).
constexpr double kRowTolerance = 1.5;
constexpr double kColumnTolerance = 2.0;

struct Cell {
    QString text;
    bool bold = false;
    bool right = false;
};

double edgeOf(const PlacedItem& it) { return it.align == HAlign::Right ? it.rect.right() : it.rect.left(); }

bool shown(const PlacedItem& it) { return it.kind == ElementKind::Text && !it.text.isEmpty(); }

// What a cell's text reads as: an amount, a count, a date, or the text itself.
SheetCell cellOf(const Cell& cell, const QString& symbol)
{
    static const QRegularExpression dateRx(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    // Counts, and amounts printed without a format (the daily net): the
    // program's decimal comma, no thousands separators.
    static const QRegularExpression countRx(QStringLiteral("^-?\\d{1,15}(,\\d{1,4})?$"));
    QString t = cell.text;
    t.replace(QChar(13), QLatin1Char('\n'));
    if (t.contains(symbol) && cell.right)
        if (const auto m = store::Money::parse(t, 4, symbol))
            return {QVariant::fromValue(*m), CellFormat::Money, cell.bold, CellAlign::General};
    if (cell.right && countRx.match(t).hasMatch())
        return {QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), CellFormat::Number, cell.bold,
                CellAlign::Right};
    if (const auto dm = dateRx.match(t); dm.hasMatch()) {
        const QDate d(dm.captured(3).toInt(), dm.captured(2).toInt(), dm.captured(1).toInt());
        if (d.isValid())
            return {d, CellFormat::Date, false, CellAlign::Left};
    }
    return {t, CellFormat::Text, cell.bold, cell.right ? CellAlign::Right : CellAlign::General};
}

} // namespace

XlsxSheet documentSheet(const Document& doc, const QString& name, const QString& currencySymbol)
{
    XlsxSheet sheet;
    sheet.name = name;
    sheet.currencySymbol = currencySymbol;
    sheet.captionRow = false;
    QString symbol = currencySymbol.isEmpty() ? store::defaultCurrencySymbol() : currencySymbol;
    symbol.remove(QLatin1Char('"'));

    // A sheet holds the data, not the paper: page headers and footers (page
    // numbers, print date) stay out, and a table's headings reprinted at the
    // top of each page are written once.
    std::vector<std::vector<const PlacedItem*>> kept(doc.pages.size());
    std::set<QString> headings;
    for (size_t p = 0; p < doc.pages.size(); ++p)
        for (const auto& it : doc.pages[p].items) {
            if (!shown(it) || it.band == BandKind::PageHeader || it.band == BandKind::PageFooter)
                continue;
            if (it.band == BandKind::ColumnHeader
                && !headings.insert(it.name + QChar(31) + it.text + QChar(31) + QString::number(qRound(edgeOf(it)))).second)
                continue;
            kept[p].push_back(&it);
        }

    // Columns: the distinct edges of every text item.
    std::vector<double> edges;
    for (const auto& page : kept)
        for (const PlacedItem* it : page)
            edges.push_back(edgeOf(*it));
    std::sort(edges.begin(), edges.end());
    std::vector<double> columns;
    for (double e : edges)
        if (columns.empty() || e - columns.back() > kColumnTolerance)
            columns.push_back(e);
    auto columnOf = [&](double e) {
        const auto it = std::lower_bound(columns.begin(), columns.end(), e - kColumnTolerance);
        return int(it - columns.begin());
    };
    // Widths from the distance to the next column (roughly two characters per mm of 8 pt text).
    for (size_t i = 0; i < columns.size(); ++i) {
        const double next = i + 1 < columns.size() ? columns[i + 1] : columns[i] + 25.0;
        SheetColumn c;
        c.width = std::clamp((next - columns[i]) / 2.0, 4.0, 60.0);
        sheet.columns.append(c);
    }

    bool lastWasHeading = false;
    for (const auto& page : kept) {
        // Rows of the page by the top edge of their items.
        std::vector<double> tops;
        for (const PlacedItem* it : page)
            tops.push_back(it->rect.top());
        std::sort(tops.begin(), tops.end());
        std::vector<double> lines;
        for (double t : tops)
            if (lines.empty() || t - lines.back() > kRowTolerance)
                lines.push_back(t);
        std::map<int, std::map<int, Cell>> rows;   // line -> column -> cell
        std::set<int> headingLines;
        for (const PlacedItem* it : page) {
            const auto l = std::lower_bound(lines.begin(), lines.end(), it->rect.top() - kRowTolerance);
            const int line = int(l - lines.begin());
            Cell& c = rows[line][columnOf(edgeOf(*it))];
            c.text = c.text.isEmpty() ? it->text : c.text + QLatin1Char(' ') + it->text;
            c.bold = it->font.bold;
            c.right = it->align == HAlign::Right;
            if (it->band == BandKind::ColumnHeader)
                headingLines.insert(line);
        }
        for (const auto& [line, cells] : rows) {
            // one block per table: a blank row before the headings of the next
            const bool heading = headingLines.count(line) > 0;
            if (heading && !lastWasHeading && !sheet.rows.isEmpty())
                sheet.rows.append(SheetRow());
            lastWasHeading = heading;
            SheetRow row;
            for (const auto& [col, cell] : cells) {
                while (row.cells.size() < col)
                    row.cells.append(QVariant());
                row.cells.append(QVariant::fromValue(cellOf(cell, symbol)));
            }
            sheet.rows.append(row);
        }
    }
    return sheet;
}

} // namespace clb::reports
