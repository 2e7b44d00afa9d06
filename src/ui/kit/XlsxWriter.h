#pragma once
#include <QString>
#include <functional>
#include "core/reports/XlsxSheet.h"

class QWidget;

namespace clb::ui::kit {

class GridView;
class FileFolders;
class PromptService;

// Writes a grid as an .xlsx worksheet: the shown columns in their shown order,
// the captions as the first row, every row with groups expanded (group
// captions on rows of their own, group footers under their groups), and the
// footer as the last row. Amounts are numbers with a currency format, dates
// are dates, check boxes are TRUE/FALSE.
class XlsxWriter {
public:
    // The grid as a neutral sheet; core writes it. A grid of many rows takes
    // a while: `progress` is told along and may stop it (the sheet is then
    // incomplete and is not to be written).
    static reports::XlsxSheet sheetOf(const GridView& grid, const QString& sheetName = QStringLiteral("Foglio1"),
                                      const reports::Progress& progress = {});
    // false on failure; *error (when given) then holds an Italian message.
    static bool writeGrid(const GridView& grid, const QString& path, const QString& sheetName = QStringLiteral("Foglio1"),
                          QString* error = nullptr);
};

// The export flow of the pages: the save dialog (filter "Excel (*.xlsx)",
// suffix "xlsx", proposing <stem>.xlsx in dir, or where worksheets were saved
// last), then the worksheet under a progress dialog with "Annulla", then where
// it went with the offer to open it. Returns the path written, or an empty
// string when the user cancelled (no file is left). A failure to write is told
// in the "Contalibro" error box and also gives an empty string. The sheet is
// named after the window or list it comes from.
QString exportGridToXlsx(QWidget* parent, PromptService& prompt, FileFolders& folders, const GridView& grid,
                         const QString& stem, const QString& sheetName, const QString& dir = QString());
// The same with a sheet of the caller's making, made once the file is chosen,
// under the same progress dialog (a big grid takes as long to turn into a
// sheet as the sheet takes to write).
using SheetMaker = std::function<reports::XlsxSheet(const reports::Progress& progress)>;
QString exportSheetToXlsx(QWidget* parent, PromptService& prompt, FileFolders& folders, const SheetMaker& makeSheet,
                          const QString& stem, const QString& dir = QString());

} // namespace clb::ui::kit