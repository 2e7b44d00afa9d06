#pragma once
#include <QString>
#include <QVariant>
#include <QVector>
#include "core/reports/DataSet.h"
#include "core/reports/Progress.h"

// A worksheet as a plain table, written as .xlsx without any window: the
// captions as the first row, then the rows in order, each cell by its
// column's format. Grids, lists and a command-line export all fill one.
//
//   reports::XlsxSheet s;
//   s.currencySymbol = dm.currencySymbol();
//   s.columns = {{"Data", reports::CellFormat::Date, 12}, {"Importo", reports::CellFormat::Money, 14}};
//   s.rows.push_back({reports::SheetRowKind::Data, {QDate(2026, 5, 1), QVariant::fromValue(amount)}});
//   QString error;
//   if (!reports::writeXlsx(s, path, &error)) ...
//
// A cell holding a QString is written as text whatever the column's format
// (a text chosen for the row), except a stored date ("YYYY-MM-DD HH:MM:SS")
// in a date column; a null or invalid cell is left out. A SheetCell carries
// its own format and look instead of its column's.

namespace clb::reports {

enum class CellFormat { Text, Integer, Number, Money, Date, DateTime, Boolean };

enum class CellAlign { General, Left, Right };

// A data cell with a format and a look of its own, for a sheet whose columns
// hold no one kind (a printout laid out as cells).
struct SheetCell {
    QVariant value;
    CellFormat format = CellFormat::Text;
    bool bold = false;
    CellAlign align = CellAlign::General;
};

struct SheetColumn {
    QString caption;
    CellFormat format = CellFormat::Text;
    double width = 10;   // in characters
    QString field;       // the data set column it is read from (sheetFromDataSet)
};

// Data rows are plain; a group caption row is bold on a tinted band across
// every column; group footers are bold italic; the footer is bold under a rule.
// In caption, group and footer rows numbers and Money are figures, everything
// else text; an empty text in a footer row still carries the row's style.
enum class SheetRowKind { Data, Group, GroupFooter, Footer };

struct SheetRow {
    SheetRowKind kind = SheetRowKind::Data;
    QVariantList cells;   // one per column; missing trailing cells are left out
};

struct XlsxSheet {
    QString name = QStringLiteral("Foglio1");   // cut to 31 characters
    QString currencySymbol;                       // empty: the default symbol
    QVector<SheetColumn> columns;
    QVector<SheetRow> rows;
    // How it prints: landscape, one page wide (as many high as it takes),
    // the caption row on top of every page.
    bool landscape = false;
    bool onePageWide = false;
    bool repeatCaptions = false;
    // Column widths from the longest text shown in each (caption included)
    // instead of the columns' own widths.
    bool widthsFromContent = false;
    // false: no caption row, the rows start on the first line.
    bool captionRow = true;
};

// The rows of a data set as data rows, the columns picked by their `field`.
XlsxSheet sheetFromDataSet(const DataSet& data, const QVector<SheetColumn>& columns);

// Writes the sheet; false with *error (an Italian message) when the file
// cannot be written. `progress` counts the rows; when it says stop, the result
// is false with *error empty and no file is left. The file is packed at the
// end, replacing `path`; a stop then removes it, so write through a temporary
// name to keep an existing file.
bool writeXlsx(const XlsxSheet& sheet, const QString& path, QString* error = nullptr,
               const Progress& progress = {});

} // namespace clb::reports
