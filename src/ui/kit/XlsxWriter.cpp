#include "ui/kit/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <xlsxwriter.h>

#include "ui/kit/GridView.h"
#include "ui/kit/PromptService.h"

namespace clb::ui::kit {

namespace {

// "€ 1.234,50" in the worksheet: the symbol quoted, two decimals.
QByteArray currencyFormat(const QString& symbol)
{
    QString s = symbol;
    s.replace(QLatin1Char('"'), QString());
    const QString pos = QStringLiteral("\"%1\" #,##0.00").arg(s);
    return (pos + QLatin1Char(';') + QLatin1Char('-') + pos).toUtf8();
}

lxw_datetime toLxw(const QDateTime& dt)
{
    lxw_datetime d{};
    d.year = dt.date().year();
    d.month = dt.date().month();
    d.day = dt.date().day();
    d.hour = dt.time().hour();
    d.min = dt.time().minute();
    d.sec = dt.time().second();
    return d;
}

} // namespace

bool XlsxWriter::writeGrid(const GridView& grid, const QString& path, const QString& sheetName, QString* error)
{
    const GridModel* m = grid.model();
    QVector<int> cols;
    for (const QString& f : grid.shownFields()) cols.append(grid.columnIndex(f));

    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("Impossibile creare il file \"%1\".").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QByteArray sheet = sheetName.left(31).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.constData());

    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_bottom(head, LXW_BORDER_THIN);
    lxw_format* money = workbook_add_format(wb);
    const QByteArray cf = currencyFormat(m->currencySymbol());
    format_set_num_format(money, cf.constData());
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");
    lxw_format* group = workbook_add_format(wb);
    format_set_bold(group);
    format_set_bg_color(group, 0xDDE8F5);
    lxw_format* groupFoot = workbook_add_format(wb);
    format_set_bold(groupFoot);
    format_set_italic(groupFoot);
    lxw_format* groupFootMoney = workbook_add_format(wb);
    format_set_bold(groupFootMoney);
    format_set_italic(groupFootMoney);
    format_set_num_format(groupFootMoney, cf.constData());
    lxw_format* foot = workbook_add_format(wb);
    format_set_bold(foot);
    format_set_top(foot, LXW_BORDER_THIN);
    lxw_format* footMoney = workbook_add_format(wb);
    format_set_bold(footMoney);
    format_set_top(footMoney, LXW_BORDER_THIN);
    format_set_num_format(footMoney, cf.constData());

    auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString& text, lxw_format* fmt) {
        if (text.isEmpty()) {
            if (fmt) worksheet_write_blank(ws, r, c, fmt);
            return;
        }
        const QByteArray t = text.toUtf8();
        worksheet_write_string(ws, r, c, t.constData(), fmt);
    };

    // Captions and widths (pixels of the grid, roughly seven per character).
    for (int i = 0; i < cols.size(); ++i) {
        const GridColumn& col = m->column(cols[i]);
        writeText(0, lxw_col_t(i), col.caption, head);
        const int px = grid.columnWidth(col.field);
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), std::max(6.0, px / 7.0), nullptr);
    }

    // A figure of a footer: sums as numbers, everything else as its text.
    auto writeFooterCell = [&](lxw_row_t r, lxw_col_t c, const GridColumn& col, const FooterCell& fc,
                               const QString& text, store::Money sum, lxw_format* textFmt, lxw_format* moneyFmt) {
        if (fc.kind == FooterKind::Sum && fc.caption.isEmpty()) {
            if (col.kind == ColumnKind::Money) worksheet_write_number(ws, r, c, sum.rounded2().toDouble(), moneyFmt);
            else worksheet_write_number(ws, r, c, sum.toDouble(), textFmt);
        } else {
            writeText(r, c, text, textFmt);
        }
    };

    lxw_row_t r = 1;
    const auto entries = m->expandedEntries();
    for (const auto& e : entries) {
        if (e.kind == GridModel::GroupHeaderRow) {
            const QString indent(m->groupLevel(e.index) * 2, QLatin1Char(' '));
            writeText(r, 0, indent + m->groupHeaderText(e.index), group);
            for (int i = 1; i < cols.size(); ++i) worksheet_write_blank(ws, r, lxw_col_t(i), group);
            ++r;
            continue;
        }
        if (e.kind == GridModel::GroupFooterRow) {
            for (int i = 0; i < cols.size(); ++i) {
                const GridColumn& col = m->column(cols[i]);
                if (col.groupFooter.kind == FooterKind::None) continue;
                writeFooterCell(r, lxw_col_t(i), col, col.groupFooter, m->groupFooterTextOfGroup(e.index, cols[i]),
                                m->groupSum(e.index, cols[i]), groupFoot, groupFootMoney);
            }
            ++r;
            continue;
        }
        const int src = e.index;
        const GridRow& row = m->rows()[src];
        for (int i = 0; i < cols.size(); ++i) {
            const int c = cols[i];
            const GridColumn& col = m->column(c);
            const QVariant& v = row[c];
            const lxw_col_t x = lxw_col_t(i);
            // A text chosen by the row wins where it hides the value ("" under "Entrate" of a payment).
            if (col.textFor) {
                const QString t = col.textFor(row);
                if (t.isEmpty() || (col.kind != ColumnKind::Money && col.kind != ColumnKind::Integer && col.kind != ColumnKind::Number)) {
                    writeText(r, x, t, nullptr);
                    continue;
                }
            }
            if (v.isNull()) continue;
            switch (col.kind) {
            case ColumnKind::Money: {
                const store::Money mv = GridModel::toMoney(v);
                if (col.blankWhenZero && mv.rounded2().isZero()) break;
                worksheet_write_number(ws, r, x, mv.rounded2().toDouble(), money);
                break;
            }
            case ColumnKind::Integer:
                if (col.blankWhenZero && v.toLongLong() == 0) break;
                worksheet_write_number(ws, r, x, double(v.toLongLong()), nullptr);
                break;
            case ColumnKind::Number:
                if (col.blankWhenZero && v.toDouble() == 0) break;
                worksheet_write_number(ws, r, x, v.toDouble(), nullptr);
                break;
            case ColumnKind::Date:
            case ColumnKind::DateTime: {
                const QDateTime dt = GridModel::toDateTime(v);
                if (!dt.isValid()) break;
                lxw_datetime d = toLxw(col.kind == ColumnKind::Date ? dt.date().startOfDay() : dt);
                worksheet_write_datetime(ws, r, x, &d, col.kind == ColumnKind::Date ? date : dateTime);
                break;
            }
            case ColumnKind::Check:
                worksheet_write_boolean(ws, r, x, v.toBool() ? 1 : 0, nullptr);
                break;
            case ColumnKind::Icon: {
                // The picture stands for a value: its word when the page gave one, else the value.
                if (col.iconTexts.contains(v.toInt())) writeText(r, x, col.iconTexts.value(v.toInt()), nullptr);
                else worksheet_write_number(ws, r, x, double(v.toLongLong()), nullptr);
                break;
            }
            case ColumnKind::Text:
                writeText(r, x, v.toString(), nullptr);
                break;
            }
        }
        ++r;
    }

    // The footer, as the last row.
    bool anyFooter = false;
    for (int c : cols) anyFooter = anyFooter || m->column(c).footer.kind != FooterKind::None;
    if (anyFooter && grid.isFooterVisible()) {
        for (int i = 0; i < cols.size(); ++i) {
            const GridColumn& col = m->column(cols[i]);
            if (col.footer.kind == FooterKind::None) {
                worksheet_write_blank(ws, r, lxw_col_t(i), foot);
                continue;
            }
            if (const auto amount = m->footerAmount(cols[i])) {
                worksheet_write_number(ws, r, lxw_col_t(i), amount->rounded2().toDouble(), footMoney);
                continue;
            }
            writeFooterCell(r, lxw_col_t(i), col, col.footer, m->footerText(cols[i]), m->footerSum(cols[i]), foot, footMoney);
        }
    }

    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
}

QString exportGridToXlsx(QWidget* parent, PromptService& prompt, const GridView& grid, const QString& stem, const QString& dir)
{
    QString name = stem;
    if (!name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) name += QStringLiteral(".xlsx");
    const QString proposed = dir.isEmpty() ? name : QDir(dir).filePath(name);
    QString path = prompt.saveFileName(parent, QStringLiteral("Esporta"), proposed, QStringLiteral("Excel (*.xlsx)"),
                                       QStringLiteral("xlsx"));
    if (path.isEmpty()) return {};
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
    QString error;
    if (!XlsxWriter::writeGrid(grid, path, QStringLiteral("Foglio1"), &error)) {
        prompt.error(parent, error);
        return {};
    }
    return path;
}

} // namespace clb::ui::kit