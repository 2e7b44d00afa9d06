/*
 * Lays out one editor print sheet as a paginated report document and shows it in the report
 * preview. sheetDocument loads the layout, overwrites its named text boxes with the sheet's texts,
 * wraps the sheet's single row in the data set "dati" and takes the print date, currency symbol
 * and site caption from the data manager. showSheetPreview runs that under guarded, tells the user
 * when the custom layout could not be read, then hands the document to showReportPreview.
 */
#include "ui/kit/SheetPreview.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/ReportPreview.h"
#include "core/reports/DataSet.h"
#include "core/reports/Layout.h"
#include "core/store/TDM.h"

namespace clb::ui::kit {

reports::Document sheetDocument(AppContext& ctx, const clb::journal::PrintSheet& sheet, QString* warning)
{
    reports::Layout layout = reports::loadLayout(sheet.builtinName, sheet.customFileName, ctx.dm.paths(), warning);
    // A box the layout lacks is skipped.
    for (auto it = sheet.texts.cbegin(); it != sheet.texts.cend(); ++it)
        layout.setText(it.key(), it.value());
    // The layout reads its fields from a data set named "dati"; the sheet's one row is its only
    // record.
    reports::ReportData data;
    reports::DataSet rows;
    rows.addRow(sheet.row);
    data.dataSets.insert(QStringLiteral("dati"), rows);
    reports::RenderOptions options;
    // The print date comes from the data manager's clock rather than straight from the system
    // time.
    options.printDate = ctx.dm.clock().now();
    options.currencySymbol = ctx.dm.currencySymbol();
    options.site = ctx.dm.settings().webCaption();
    return reports::paginate(layout, data, options);
}

void showSheetPreview(AppContext& ctx, QWidget* parent, const clb::journal::PrintSheet& sheet, const QString& title)
{
    QString warning;
    reports::Document doc;
    // doc is declared outside the lambda so the lambda can fill it by reference; when guarded
    // reports failure nothing is shown.
    if (!guarded(ctx.prompt, parent, [&] { doc = sheetDocument(ctx, sheet, &warning); }))
        return;
    if (!warning.isEmpty())
        ctx.prompt.info(parent, QStringLiteral("Il modello di stampa \"%1\" non è leggibile; si usa quello predefinito.\n%2")
                                     .arg(sheet.customFileName, warning));
    // An empty title falls back to the title the document carries.
    showReportPreview(doc, ctx.prompt, ctx.files, title.isEmpty() ? doc.title : title, parent);
}

} // namespace clb::ui::kit
