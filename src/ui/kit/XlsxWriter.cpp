/*
 * Turns a grid view's model into a neutral worksheet and hands it to the reports writer. sheetOf
 * walks the shown columns in shown order and the model's entries as if every group were expanded,
 * making group caption rows, group footer rows and data rows, then an optional footer row.
 * exportGridToXlsx wraps sheetOf in a SheetMaker for exportSheetToXlsx, which passes it to
 * exportFile. exportFile runs the save dialog and progress. Its callback first makes the sheet,
 * then writes it.
 */
#include "ui/kit/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ui/kit/Files.h"
#include "ui/kit/GridView.h"
#include "ui/kit/LongWork.h"
#include "ui/kit/PromptService.h"

namespace clb::ui::kit {

namespace {

// Icon columns map to Integer because, without a word in iconTexts, the worksheet gets the icon's
// key number. Text and any kind not listed end up as Text.
reports::CellFormat formatOf(ColumnKind k)
{
    switch (k) {
    case ColumnKind::Money: return reports::CellFormat::Money;
    case ColumnKind::Integer: return reports::CellFormat::Integer;
    case ColumnKind::Number: return reports::CellFormat::Number;
    case ColumnKind::Date: return reports::CellFormat::Date;
    case ColumnKind::DateTime: return reports::CellFormat::DateTime;
    case ColumnKind::Check: return reports::CellFormat::Boolean;
    case ColumnKind::Icon: return reports::CellFormat::Integer;
    case ColumnKind::Text: break;
    }
    return reports::CellFormat::Text;
}

// A figure of a footer: sums as numbers, everything else as its text.
QVariant footerCell(const GridColumn& col, const FooterCell& fc, const QString& text, store::Money sum)
{
    // Only an uncaptioned sum becomes a number: Money columns keep the Money type, so the writer
    // can apply the currency format, and others become a double. A sum with a caption, a Count or
    // a Text footer goes as the shown text.
    if (fc.kind == FooterKind::Sum && fc.caption.isEmpty())
        return col.kind == ColumnKind::Money ? QVariant::fromValue(sum) : QVariant(sum.toDouble());
    return text;
}

// A value of a data row as the sheet takes it: the text the row chose where it
// hides the value, blanks for zeros the column hides, icons as their word.
QVariant dataCell(const GridColumn& col, const GridRow& row, const QVariant& v)
{
    // For non-numeric columns any text from textFor wins. For numeric columns only an empty text
    // wins and blanks the cell; otherwise the raw value below is written. For example, a Money
    // column whose textFor gives "—" still writes its amount, and one giving "" writes nothing.
    if (col.textFor) {
        const QString t = col.textFor(row);
        if (t.isEmpty() || (col.kind != ColumnKind::Money && col.kind != ColumnKind::Integer && col.kind != ColumnKind::Number))
            return t;
    }
    if (v.isNull())
        return {};
    switch (col.kind) {
    case ColumnKind::Money: {
        const store::Money m = GridModel::toMoney(v);
        // The zero test uses the amount rounded to two decimals, so with blankWhenZero an amount
        // such as 0.004 is left blank.
        return col.blankWhenZero && m.rounded2().isZero() ? QVariant() : QVariant::fromValue(m);
    }
    case ColumnKind::Integer:
        return col.blankWhenZero && v.toLongLong() == 0 ? QVariant() : QVariant(v.toLongLong());
    case ColumnKind::Number:
        return col.blankWhenZero && v.toDouble() == 0 ? QVariant() : QVariant(v.toDouble());
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        const QDateTime dt = GridModel::toDateTime(v);
        // A value that does not convert to a valid date gives an empty cell rather than text.
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnKind::Check:
        return v.toBool();
    case ColumnKind::Icon:
        // An icon key with a word in iconTexts is written as that word; otherwise the key is
        // written as a number.
        if (col.iconTexts.contains(v.toInt())) return col.iconTexts.value(v.toInt());
        return v.toLongLong();
    case ColumnKind::Text:
        return v.toString();
    }
    return {};
}

} // namespace

reports::XlsxSheet XlsxWriter::sheetOf(const GridView& grid, const QString& sheetName, const reports::Progress& progress)
{
    const GridModel* m = grid.model();
    QVector<int> cols;
    // Column indices follow grid.shownFields(), so hidden columns are left out and the user's
    // column order is kept.
    for (const QString& f : grid.shownFields()) cols.append(grid.columnIndex(f));

    reports::XlsxSheet sheet;
    sheet.name = sheetName;
    sheet.currencySymbol = m->currencySymbol();
    // Widths: pixels of the grid, roughly seven per character.
    for (int c : cols) {
        const GridColumn& col = m->column(c);
        // The width in characters never drops below 6: 28 px gives 4, raised to 6, while 140 px
        // gives 20.
        sheet.columns.append({col.caption, formatOf(col.kind), std::max(6.0, grid.columnWidth(col.field) / 7.0), col.field});
    }

    const QVector<GridModel::DisplayEntry> entries = m->expandedEntries();
    const qint64 total = entries.size();
    sheet.rows.reserve(entries.size() + 1);
    qint64 done = 0;
    for (const auto& e : entries) {
        // Progress is reported every 512 entries (done = 512, 1024, …). When goOn says stop, the
        // sheet built so far is returned incomplete.
        if ((++done & 0x1FF) == 0 && !reports::goOn(progress, done, total)) return sheet;
        reports::SheetRow out;
        if (e.kind == GridModel::GroupHeaderRow) {
            out.kind = reports::SheetRowKind::Group;
            // The group caption is indented two spaces per group level, so a level-2 header gets
            // four spaces before its text.
            out.cells.append(QString(QString(m->groupLevel(e.index) * 2, QLatin1Char(' ')) + m->groupHeaderText(e.index)));
        } else if (e.kind == GridModel::GroupFooterRow) {
            out.kind = reports::SheetRowKind::GroupFooter;
            for (int c : cols) {
                const GridColumn& col = m->column(c);
                // A column with no group footer gets an empty cell; the others take the group's
                // footer text and that column's sum within the group.
                out.cells.append(col.groupFooter.kind == FooterKind::None
                                     ? QVariant()
                                     : footerCell(col, col.groupFooter, m->groupFooterTextOfGroup(e.index, c),
                                                  m->groupSum(e.index, c)));
            }
        } else {
            // Row values are indexed by model column, and the whole row, hidden columns included,
            // is what textFor sees.
            const GridRow row = m->row(e.index);
            for (int c : cols)
                out.cells.append(dataCell(m->column(c), row, row[c]));
        }
        sheet.rows.append(out);
    }

    // The footer, as the last row.
    bool anyFooter = false;
    // Only shown columns count, so a footer defined only on a hidden column adds no footer row.
    for (int c : cols) anyFooter = anyFooter || m->column(c).footer.kind != FooterKind::None;
    if (anyFooter && grid.isFooterVisible()) {
        reports::SheetRow foot;
        foot.kind = reports::SheetRowKind::Footer;
        for (int c : cols) {
            const GridColumn& col = m->column(c);
            if (col.footer.kind == FooterKind::None)
                foot.cells.append(QString());
            else if (const auto amount = m->footerAmount(c))
                foot.cells.append(QVariant::fromValue(*amount));
            else
                foot.cells.append(footerCell(col, col.footer, m->footerText(c), m->footerSum(c)));
        }
        sheet.rows.append(foot);
    }
    // This final call marks completion; its answer is ignored because the sheet is already whole.
    reports::goOn(progress, total, total);
    return sheet;
}

bool XlsxWriter::writeGrid(const GridView& grid, const QString& path, const QString& sheetName, QString* error)
{
    // No progress is passed, so the sheet is always built in full before writing.
    return reports::writeXlsx(sheetOf(grid, sheetName), path, error);
}

QString exportSheetToXlsx(QWidget* parent, PromptService& prompt, FileFolders& folders, const SheetMaker& makeSheet,
                          const QString& stem, const QString& dir)
{
    QString name = stem;
    // The suffix test ignores case: "Cassa" becomes "Cassa.xlsx", while "Cassa.XLSX" is kept as
    // is.
    if (!name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) name += QStringLiteral(".xlsx");
    return exportFile(
        parent, prompt, folders, QStringLiteral("Esporta"), name, QStringLiteral("Excel (*.xlsx)"),
        QStringLiteral("Esportazione in corso…"),
        [&makeSheet](const QString& to, QString* why, const reports::Progress& progress) {
            // Making the sheet takes about two fifths of the whole.
            const reports::XlsxSheet sheet = makeSheet(reports::phase(progress, 0, 400));
            // Cancelling while the sheet was being made stops here, so an incomplete sheet is
            // never written.
            if (!reports::goOn(progress, 400, 1000)) return false;
            return reports::writeXlsx(sheet, to, why, reports::phase(progress, 400, 1000));
        },
        dir);
}

QString exportGridToXlsx(QWidget* parent, PromptService& prompt, FileFolders& folders, const GridView& grid,
                         const QString& stem, const QString& sheetName, const QString& dir)
{
    // grid and sheetName are captured by reference; the maker only runs inside this call, while
    // both are still alive.
    return exportSheetToXlsx(
        parent, prompt, folders,
        [&](const reports::Progress& progress) { return XlsxWriter::sheetOf(grid, sheetName, progress); }, stem, dir);
}

} // namespace clb::ui::kit
