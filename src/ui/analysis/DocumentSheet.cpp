/*
 * Turns a paginated printout into one worksheet by rebuilding a grid from item positions. Column
 * edges are clustered once over all pages and rows are clustered per page from top edges. Texts
 * falling in the same row and column are joined into one cell. Each cell is typed in a fixed order
 * (currency amount, plain number, date, text) and written with one of the formats created up
 * front. Column widths come from the gaps between the clustered edges.
 */
#include "ui/analysis/DocumentSheet.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <xlsxwriter.h>
#include "core/store/Money.h"

namespace clb::ui::analysis {

namespace {

// Item edges closer than this share a row or a column (mm).
constexpr double kRowTolerance = 1.5;
// Clustering compares each edge with the last kept one, not with its neighbour, so a long run of
// close edges can still open new columns.
constexpr double kColumnTolerance = 2.0;

// The text gathered for one grid cell, with the bold and right alignment of the last item placed
// in it.
struct Cell {
    QString text;
    bool bold = false;
    bool right = false;
};

} // namespace

bool writeDocumentSheet(const reports::Document& doc, const QString& path, const QString& currencySymbol,
                        QString* error)
{
    // Columns: the distinct left edges of every text item (right-aligned items
    // by their right edge, so a figure sits under its heading).
    std::vector<double> edges;
    auto edgeOf = [](const reports::PlacedItem& it) {
        return it.align == reports::HAlign::Right ? it.rect.right() : it.rect.left();
    };
    for (const auto& page : doc.pages)
        for (const auto& it : page.items)
            if (it.kind == reports::ElementKind::Text && !it.text.isEmpty())
                edges.push_back(edgeOf(it));
    // Sorted edges are kept only when more than kColumnTolerance past the last kept one. Example:
    // edges 10.0, 11.5 and 14.0 give columns 10.0 and 14.0, since 11.5 is within 2 mm of 10.0.
    std::sort(edges.begin(), edges.end());
    std::vector<double> columns;
    for (double e : edges)
        if (columns.empty() || e - columns.back() > kColumnTolerance)
            columns.push_back(e);
    // Index of the first column not below e minus the tolerance. Example with columns 10.0 and
    // 14.0: an edge of 11.5 searches from 9.5 and lands in column 0, and 14.0 searches from 12.0
    // and lands in column 1.
    auto columnOf = [&](double e) {
        const auto it = std::lower_bound(columns.begin(), columns.end(), e - kColumnTolerance);
        return int(it - columns.begin());
    };

    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("Impossibile creare il file \"%1\".").arg(QDir::toNativeSeparators(path));
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Riepilogo");
    // Quotes are removed because the format wraps the symbol in quotes. With € the format reads
    // "€" #,##0.00 for positive amounts and -"€" #,##0.00 for negative ones.
    QString sym = currencySymbol.isEmpty() ? QStringLiteral("€") : currencySymbol;
    sym.remove(QLatin1Char('"'));
    const QByteArray cf = (QStringLiteral("\"%1\" #,##0.00;-\"%1\" #,##0.00").arg(sym)).toUtf8();
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* right = workbook_add_format(wb);
    format_set_align(right, LXW_ALIGN_RIGHT);
    lxw_format* boldRight = workbook_add_format(wb);
    format_set_bold(boldRight);
    format_set_align(boldRight, LXW_ALIGN_RIGHT);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, cf.constData());
    lxw_format* boldMoney = workbook_add_format(wb);
    format_set_num_format(boldMoney, cf.constData());
    format_set_bold(boldMoney);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    format_set_align(date, LXW_ALIGN_LEFT);

    // Matches only two-digit day and month and a four-digit year; whether the date exists is left
    // to QDate below.
    static const QRegularExpression dateRx(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    // Counts, and amounts printed without a format (the daily net): the
    // program's decimal comma, no thousands separators.
    static const QRegularExpression countRx(QStringLiteral("^-?\\d{1,15}(,\\d{1,4})?$"));

    lxw_row_t row = 0;
    for (const auto& page : doc.pages) {
        // Rows of the page by the top edge of their items.
        std::map<int, std::map<int, Cell>> rows;   // tenth of mm -> column -> cell
        // The same clustering as for columns, with the row tolerance and per page, so row indices
        // start again on each page.
        std::vector<double> tops;
        for (const auto& it : page.items)
            if (it.kind == reports::ElementKind::Text && !it.text.isEmpty())
                tops.push_back(it.rect.top());
        std::sort(tops.begin(), tops.end());
        std::vector<double> lines;
        for (double t : tops)
            if (lines.empty() || t - lines.back() > kRowTolerance)
                lines.push_back(t);
        for (const auto& it : page.items) {
            if (it.kind != reports::ElementKind::Text || it.text.isEmpty())
                continue;
            const auto l = std::lower_bound(lines.begin(), lines.end(), it.rect.top() - kRowTolerance);
            // The std::map keys keep rows top to bottom and cells left to right, whatever the
            // order of the page's items.
            Cell& c = rows[int(l - lines.begin())][columnOf(edgeOf(it))];
            // Two items landing in one cell are joined with a space, and the cell then takes the
            // later item's bold and alignment.
            c.text = c.text.isEmpty() ? it.text : c.text + QLatin1Char(' ') + it.text;
            c.bold = it.font.bold;
            c.right = it.align == reports::HAlign::Right;
        }
        for (const auto& [line, cells] : rows) {
            for (const auto& [col, cell] : cells) {
                const lxw_col_t x = lxw_col_t(col);
                QString t = cell.text;
                // Carriage returns become line feeds, so multi-line text keeps its breaks inside
                // the cell.
                t.replace(QChar(13), QLatin1Char('\n'));
                const auto dm = dateRx.match(t);
                // Only right-aligned text containing the symbol is tried as money; when
                // Money::parse fails, the cell falls through to the checks below.
                if (t.contains(sym) && cell.right) {
                    if (const auto m = store::Money::parse(t)) {
                        worksheet_write_number(ws, row, x, m->rounded2().toDouble(), cell.bold ? boldMoney : money);
                        continue;
                    }
                }
                // Example: a right-aligned "-1234,5" matches and is written as -1234.5 once the
                // comma becomes a point.
                if (cell.right && countRx.match(t).hasMatch()) {
                    worksheet_write_number(ws, row, x, QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                                           cell.bold ? boldRight : right);
                    continue;
                }
                if (dm.hasMatch()) {
                    // QDate takes year, month, day, so the captures are read in reverse. An
                    // impossible date such as 31/02/2024 is invalid and is written as a string.
                    const QDate d(dm.captured(3).toInt(), dm.captured(2).toInt(), dm.captured(1).toInt());
                    if (d.isValid()) {
                        lxw_datetime v{};
                        v.year = d.year();
                        v.month = d.month();
                        v.day = d.day();
                        worksheet_write_datetime(ws, row, x, &v, date);
                        continue;
                    }
                }
                const QByteArray u = t.toUtf8();
                worksheet_write_string(ws, row, x, u.constData(),
                                       cell.bold ? (cell.right ? boldRight : bold) : (cell.right ? right : nullptr));
            }
            // One worksheet row per clustered line.
            ++row;
        }
        ++row;   // a blank row between pages
    }
    // Widths from the distance to the next column (roughly two characters per mm... of 8 pt text).
    for (size_t i = 0; i < columns.size(); ++i) {
        // The last column has no neighbour and is given 25 mm. Example: columns at 10 and 30 mm
        // give a width of 10, and the last column gets 12.5. Every width is clamped to 4..60.
        const double next = i + 1 < columns.size() ? columns[i + 1] : columns[i] + 25.0;
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), std::clamp((next - columns[i]) / 2.0, 4.0, 60.0), nullptr);
    }
    // libxlsxwriter writes the file at close, so errors such as an unwritable path surface only
    // here; wb is released by this call either way.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
}

} // namespace clb::ui::analysis
