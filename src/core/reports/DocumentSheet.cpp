#include "core/reports/DocumentSheet.h"
#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <map>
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

    // Columns: the distinct edges of every text item.
    std::vector<double> edges;
    for (const auto& page : doc.pages)
        for (const auto& it : page.items)
            if (shown(it))
                edges.push_back(edgeOf(it));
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

    for (const auto& page : doc.pages) {
        // Rows of the page by the top edge of their items.
        std::vector<double> tops;
        for (const auto& it : page.items)
            if (shown(it))
                tops.push_back(it.rect.top());
        std::sort(tops.begin(), tops.end());
        std::vector<double> lines;
        for (double t : tops)
            if (lines.empty() || t - lines.back() > kRowTolerance)
                lines.push_back(t);
        std::map<int, std::map<int, Cell>> rows;   // line -> column -> cell
        for (const auto& it : page.items) {
            if (!shown(it))
                continue;
            const auto l = std::lower_bound(lines.begin(), lines.end(), it.rect.top() - kRowTolerance);
            Cell& c = rows[int(l - lines.begin())][columnOf(edgeOf(it))];
            c.text = c.text.isEmpty() ? it.text : c.text + QLatin1Char(' ') + it.text;
            c.bold = it.font.bold;
            c.right = it.align == HAlign::Right;
        }
        for (const auto& [line, cells] : rows) {
            SheetRow row;
            for (const auto& [col, cell] : cells) {
                while (row.cells.size() < col)
                    row.cells.append(QVariant());
                row.cells.append(QVariant::fromValue(cellOf(cell, symbol)));
            }
            sheet.rows.append(row);
        }
        sheet.rows.append(SheetRow());   // a blank row between pages
    }
    return sheet;
}

} // namespace clb::reports
