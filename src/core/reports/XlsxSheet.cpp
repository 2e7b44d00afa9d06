/*
 * Writes an XlsxSheet as an .xlsx workbook through libxlsxwriter. writeXlsx creates the workbook
 * and its shared formats, writes the caption row, then each row by its kind: data cells by their
 * column's format, SheetCell values by their own format with formats created once per combination,
 * footer cells as figures or styled text. Column widths are either set from the columns up front
 * or measured with shownLength while the rows are written. Packing runs on another thread while
 * progress is polled, and the finished file is then checked for its closing zip record before
 * success is reported.
 */
#include "core/reports/XlsxSheet.h"
#include "core/store/OutputFile.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <tuple>
#include <xlsxwriter.h>
#include "core/store/Dates.h"
#include "core/store/Money.h"

namespace clb::reports {

namespace {

// "€ 1.234,50" in the worksheet: the symbol quoted, two decimals.
QByteArray currencyFormat(const QString& symbol)
{
    // An empty symbol falls back to the default; quotes are removed because the symbol sits inside
    // a quoted literal of the number format.
    QString s = symbol.isEmpty() ? store::defaultCurrencySymbol() : symbol;
    s.replace(QLatin1Char('"'), QString());
    const QString pos = QStringLiteral("\"%1\" #,##0.00").arg(s);
    // A positive section and a negative one with a leading minus, joined by ';' as number formats
    // expect.
    return (pos + QLatin1Char(';') + QLatin1Char('-') + pos).toUtf8();
}

lxw_datetime toLxw(const QDateTime& dt)
{
    // Zero-initialised; only whole seconds are copied, so milliseconds are dropped.
    lxw_datetime d{};
    d.year = dt.date().year();
    d.month = dt.date().month();
    d.day = dt.date().day();
    d.hour = dt.time().hour();
    d.min = dt.time().minute();
    d.sec = dt.time().second();
    return d;
}

std::optional<store::Money> asMoney(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<store::Money>())
        return v.value<store::Money>();
    // Integers are whole amounts scaled by 10000 (12 becomes fromUnits(120000)); anything else,
    // text included, is not money.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return store::Money::fromUnits(v.toLongLong() * 10000);
    case QMetaType::Double:
    case QMetaType::Float:
        return store::Money::fromDouble(v.toDouble());
    default:
        return std::nullopt;
    }
}

QDateTime asDateTime(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    default: break;
    }
    // Other values are tried in the stored form first, then as ISO text; the result is invalid
    // when neither parses.
    QDateTime dt = store::dates::fromDb(v);
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    return dt;
}

struct Formats {
    lxw_format* head;
    lxw_format* money;
    lxw_format* date;
    lxw_format* dateTime;
    lxw_format* group;
    lxw_format* groupFoot;
    lxw_format* groupFootMoney;
    lxw_format* foot;
    lxw_format* footMoney;
};

// Created once per workbook and shared by every cell that uses them; the workbook owns them.
Formats makeFormats(lxw_workbook* wb, const QByteArray& cf)
{
    Formats f{};
    f.head = workbook_add_format(wb);
    format_set_bold(f.head);
    format_set_bottom(f.head, LXW_BORDER_THIN);
    f.money = workbook_add_format(wb);
    format_set_num_format(f.money, cf.constData());
    f.date = workbook_add_format(wb);
    format_set_num_format(f.date, "dd/mm/yyyy");
    f.dateTime = workbook_add_format(wb);
    format_set_num_format(f.dateTime, "dd/mm/yyyy hh:mm");
    f.group = workbook_add_format(wb);
    format_set_bold(f.group);
    format_set_bg_color(f.group, 0xDDE8F5);
    f.groupFoot = workbook_add_format(wb);
    format_set_bold(f.groupFoot);
    format_set_italic(f.groupFoot);
    f.groupFootMoney = workbook_add_format(wb);
    format_set_bold(f.groupFootMoney);
    format_set_italic(f.groupFootMoney);
    format_set_num_format(f.groupFootMoney, cf.constData());
    f.foot = workbook_add_format(wb);
    format_set_bold(f.foot);
    format_set_top(f.foot, LXW_BORDER_THIN);
    f.footMoney = workbook_add_format(wb);
    format_set_bold(f.footMoney);
    format_set_top(f.footMoney, LXW_BORDER_THIN);
    format_set_num_format(f.footMoney, cf.constData());
    return f;
}

// How many characters a cell shows, for the column widths.
int shownLength(const SheetColumn& col, const QVariant& v, const QString& symbol)
{
    // An empty cell counts zero characters, so it never widens its column.
    if (!v.isValid() || v.isNull())
        return 0;
    // A SheetCell is measured by its own format through a temporary column.
    if (v.metaType() == QMetaType::fromType<SheetCell>()) {
        const SheetCell c = v.value<SheetCell>();
        SheetColumn own;
        own.format = c.format;
        return shownLength(own, c.value, symbol);
    }
    // The same text rule as writeData: a string counts its length unless it is a readable date in
    // a date column.
    if (v.typeId() == QMetaType::QString && !((col.format == CellFormat::Date || col.format == CellFormat::DateTime)
                                              && asDateTime(v).isValid()))
        return int(v.toString().size());
    // Money counts the characters of its two-decimal currency text.
    if (const auto m = asMoney(v); m && (col.format == CellFormat::Money || v.metaType() == QMetaType::fromType<store::Money>()))
        return int(m->rounded2().toCurrency(symbol.isEmpty() ? store::defaultCurrencySymbol() : symbol).size());
    switch (col.format) {
    // Dates count the length of their display patterns, "dd/mm/yyyy" and "dd/mm/yyyy hh:mm";
    // booleans count five.
    case CellFormat::Date: return 10;
    case CellFormat::DateTime: return 16;
    case CellFormat::Boolean: return 5;
    default: return int(v.toString().size());
    }
}

} // namespace

// One Data row per data-set row, with cells in column order read by each column's field.
XlsxSheet sheetFromDataSet(const DataSet& data, const QVector<SheetColumn>& columns)
{
    XlsxSheet s;
    s.columns = columns;
    for (int r = 0; r < data.rowCount(); ++r) {
        SheetRow row;
        for (const SheetColumn& c : columns)
            row.cells.append(data.value(r, c.field));
        s.rows.append(row);
    }
    return s;
}

bool writeXlsx(const XlsxSheet& sheet, const QString& path, QString* error, const Progress& progress)
{
    // Cleared first so a stop returns with *error empty.
    if (error) error->clear();
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("Impossibile creare il file \"%1\".").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QByteArray name = sheet.name.left(31).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
    const QByteArray cf = currencyFormat(sheet.currencySymbol);
    const Formats f = makeFormats(wb, cf);

    // An empty text writes a blank only when it carries a format, so an empty footer cell keeps
    // its row's style and an unstyled one writes nothing.
    auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString& text, lxw_format* fmt) {
        if (text.isEmpty()) {
            if (fmt) worksheet_write_blank(ws, r, c, fmt);
            return;
        }
        const QByteArray t = text.toUtf8();
        worksheet_write_string(ws, r, c, t.constData(), fmt);
    };

    // Widths from the content are measured while the rows are written.
    QVector<int> longest(sheet.columns.size());
    for (int i = 0; i < sheet.columns.size(); ++i) {
        const SheetColumn& col = sheet.columns[i];
        if (sheet.captionRow) {
            // The caption seeds the measured width, so a column is never narrower than its
            // caption.
            longest[i] = int(col.caption.size());
            writeText(0, lxw_col_t(i), col.caption, f.head);
        }
        // Fixed widths are set here only when they are not measured from content.
        if (!sheet.widthsFromContent)
            worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), col.width, nullptr);
    }
    if (sheet.landscape)
        worksheet_set_landscape(ws);
    if (sheet.onePageWide)
        worksheet_fit_to_pages(ws, 1, 0);
    if (sheet.repeatCaptions)
        worksheet_repeat_rows(ws, 0, 0);

    // The looks of cells that carry their own, each made once.
    std::map<std::tuple<CellFormat, bool, CellAlign>, lxw_format*> looks;
    auto lookOf = [&](const SheetCell& c) -> lxw_format* {
        const bool numberFormat = c.format == CellFormat::Money || c.format == CellFormat::Date
                                  || c.format == CellFormat::DateTime;
        // A plain cell with no number format uses the default format.
        if (!c.bold && c.align == CellAlign::General && !numberFormat)
            return nullptr;
        // operator[] inserts a null pointer the first time; the reference is filled below and
        // reused afterwards.
        lxw_format*& look = looks[{c.format, c.bold, c.align}];
        if (look)
            return look;
        look = workbook_add_format(wb);
        if (c.bold)
            format_set_bold(look);
        if (c.align != CellAlign::General)
            format_set_align(look, c.align == CellAlign::Left ? LXW_ALIGN_LEFT : LXW_ALIGN_RIGHT);
        if (c.format == CellFormat::Money)
            format_set_num_format(look, cf.constData());
        else if (c.format == CellFormat::Date)
            format_set_num_format(look, "dd/mm/yyyy");
        else if (c.format == CellFormat::DateTime)
            format_set_num_format(look, "dd/mm/yyyy hh:mm");
        return look;
    };
    auto writeOwn = [&](lxw_row_t r, lxw_col_t x, const SheetCell& c) {
        lxw_format* look = lookOf(c);
        switch (c.format) {
        case CellFormat::Money:
            // A Money cell whose value cannot be read as money is left empty.
            if (const auto m = asMoney(c.value))
                worksheet_write_number(ws, r, x, m->rounded2().toDouble(), look);
            break;
        case CellFormat::Integer:
            worksheet_write_number(ws, r, x, double(c.value.toLongLong()), look);
            break;
        case CellFormat::Number:
            worksheet_write_number(ws, r, x, c.value.toDouble(), look);
            break;
        case CellFormat::Date:
        case CellFormat::DateTime: {
            const QDateTime dt = asDateTime(c.value);
            if (!dt.isValid()) break;
            // A Date cell drops the time by taking the start of its day.
            lxw_datetime d = toLxw(c.format == CellFormat::Date ? dt.date().startOfDay() : dt);
            worksheet_write_datetime(ws, r, x, &d, look);
            break;
        }
        case CellFormat::Boolean:
            worksheet_write_boolean(ws, r, x, c.value.toBool() ? 1 : 0, look);
            break;
        case CellFormat::Text:
            writeText(r, x, c.value.toString(), look);
            break;
        }
    };

    // A cell of a data row, by its column's format.
    auto writeData = [&](lxw_row_t r, lxw_col_t x, const SheetColumn& col, const QVariant& v) {
        if (v.metaType() == QMetaType::fromType<SheetCell>()) {
            writeOwn(r, x, v.value<SheetCell>());
            return;
        }
        // A text is written as text, but for a date in the archive's stored form.
        const bool dateColumn = col.format == CellFormat::Date || col.format == CellFormat::DateTime;
        // A string is written as text unless it is a readable date in a date column.
        if (v.typeId() == QMetaType::QString && !(dateColumn && asDateTime(v).isValid())) {
            writeText(r, x, v.toString(), nullptr);
            return;
        }
        switch (col.format) {
        case CellFormat::Money:
            if (const auto m = asMoney(v))
                worksheet_write_number(ws, r, x, m->rounded2().toDouble(), f.money);
            break;
        case CellFormat::Integer:
            worksheet_write_number(ws, r, x, double(v.toLongLong()), nullptr);
            break;
        case CellFormat::Number:
            worksheet_write_number(ws, r, x, v.toDouble(), nullptr);
            break;
        case CellFormat::Date:
        case CellFormat::DateTime: {
            const QDateTime dt = asDateTime(v);
            if (!dt.isValid()) break;
            const bool dateOnly = col.format == CellFormat::Date;
            lxw_datetime d = toLxw(dateOnly ? dt.date().startOfDay() : dt);
            worksheet_write_datetime(ws, r, x, &d, dateOnly ? f.date : f.dateTime);
            break;
        }
        case CellFormat::Boolean:
            worksheet_write_boolean(ws, r, x, v.toBool() ? 1 : 0, nullptr);
            break;
        case CellFormat::Text:
            writeText(r, x, v.toString(), nullptr);
            break;
        }
    };

    // A cell of a footer row: amounts and numbers as figures, anything else as text.
    auto writeFooter = [&](lxw_row_t r, lxw_col_t x, const QVariant& v, lxw_format* textFmt, lxw_format* moneyFmt) {
        // Money gets the money format; Double, LongLong and Int are figures in the text style;
        // every other type is written as text.
        if (v.metaType() == QMetaType::fromType<store::Money>())
            worksheet_write_number(ws, r, x, v.value<store::Money>().rounded2().toDouble(), moneyFmt);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            worksheet_write_number(ws, r, x, v.toDouble(), textFmt);
        else
            writeText(r, x, v.toString(), textFmt);
    };

    // Packing the file at the end costs about a third of writing the rows.
    const qint64 rowCount = sheet.rows.size();
    // Packing is counted as a third of the rows: 300 rows give 300 + 100 + 1 = 401 steps, with 300
    // reached once the rows are written.
    const qint64 total = rowCount + rowCount / 3 + 1;
    lxw_row_t r = sheet.captionRow ? 1 : 0;
    for (const SheetRow& row : sheet.rows) {
        // Progress is asked only when the row index is a multiple of 256; the index includes the
        // caption row.
        if ((r & 0xFF) == 0 && !goOn(progress, r, total)) {
            lxw_workbook_free(wb);   // nothing has been written to `path` yet
            return false;
        }
        // Cells beyond the columns are ignored, and missing trailing cells are skipped.
        const int n = std::min(int(row.cells.size()), int(sheet.columns.size()));
        switch (row.kind) {
        case SheetRowKind::Group:
            writeText(r, 0, row.cells.value(0).toString(), f.group);
            // Blanks in the group format carry the tint across every column.
            for (int i = 1; i < sheet.columns.size(); ++i) worksheet_write_blank(ws, r, lxw_col_t(i), f.group);
            break;
        case SheetRowKind::Data:
            for (int i = 0; i < n; ++i)
                if (row.cells[i].isValid() && !row.cells[i].isNull())
                    writeData(r, lxw_col_t(i), sheet.columns[i], row.cells[i]);
            break;
        case SheetRowKind::GroupFooter:
        case SheetRowKind::Footer: {
            const bool group = row.kind == SheetRowKind::GroupFooter;
            // Footer cells skip only invalid values; a null one becomes a styled blank through
            // writeText.
            for (int i = 0; i < n; ++i)
                if (row.cells[i].isValid())
                    writeFooter(r, lxw_col_t(i), row.cells[i], group ? f.groupFoot : f.foot,
                                group ? f.groupFootMoney : f.footMoney);
            break;
        }
        }
        // Group rows are left out of the widths because their text spans the row.
        if (sheet.widthsFromContent && row.kind != SheetRowKind::Group)
            for (int i = 0; i < n; ++i)
                longest[i] = std::max(longest[i], shownLength(sheet.columns[i], row.cells[i], sheet.currencySymbol));
        ++r;
    }
    // Width is the longest text plus two, capped at 60: 12 characters give 14, 80 give 60.
    if (sheet.widthsFromContent)
        for (int i = 0; i < sheet.columns.size(); ++i)   // a little air; a long note wraps off the page otherwise
            worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), std::min(60, longest[i] + 2), nullptr);

    // Packing cannot be told along or stopped: it runs aside while the caller
    // keeps hearing from here, so its window stays alive. A stop that comes
    // meanwhile waits for it and removes the file.
    bool stopped = false;
    // errno belongs to the thread that packed.
    std::future<std::pair<lxw_error, int>> packing = std::async(std::launch::async, [wb] {
        // Reset so the value read after closing comes from the close itself.
        errno = 0;
        const lxw_error rc = workbook_close(wb);
        return std::pair{rc, errno};
    });
    // With a progress callback the loop reports rowCount every 40 ms until packing ends; a stop is
    // remembered but still waits for it. Without one, get() below simply blocks.
    if (progress)
        do
            stopped = stopped || !progress(rowCount, total);
        while (packing.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready);
    const auto [rc, packingErrno] = packing.get();
    if (stopped) {
        // The packed file already exists by now, so a stop removes it.
        QFile::remove(path);
        return false;
    }
    if (rc != LXW_NO_ERROR) {
        // The full-disk text from writeErrorText is used only when the thread's errno maps to it;
        // otherwise libxlsxwriter's own message for the code.
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path),
                              store::writeErrorText(packingErrno) == QLatin1String("disco pieno")
                                  ? store::writeErrorText(packingErrno)
                                  : QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    // The packer does not check every write: a file cut short (a full disk)
    // lacks the zip's closing record, which is always its last 22 bytes here.
    QFile written(path);
    QByteArray tail;
    // A file that cannot be opened or is shorter than 22 bytes leaves tail empty and fails the
    // check.
    if (written.open(QIODevice::ReadOnly) && written.size() >= 22 && written.seek(written.size() - 22))
        tail = written.read(4);
    if (tail != QByteArray("PK\x05\x06", 4)) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path),
                              packingErrno == 0 || store::writeErrorText(packingErrno) == QLatin1String("disco pieno")
                                  ? QStringLiteral("disco pieno")
                                  : store::writeErrorText(packingErrno));
        return false;
    }
    // The final call reports total of total, completing the count.
    goOn(progress, total, total);
    return true;
}

} // namespace clb::reports
