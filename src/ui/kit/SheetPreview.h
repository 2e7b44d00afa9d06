#pragma once
#include <QString>
#include "core/journal/EditorPrint.h"
#include "ui/kit/AppContext.h"
#include "core/reports/Pagination.h"

class QWidget;

namespace clb::ui::kit {

// An editor's printout (movement, transfer, due date) laid out: the built-in
// layout, or the custom file of the sheet beside the program, with the named
// boxes filled in and the one row as its data set "dati". A custom file that cannot be read falls back to
// the built-in layout, its reason in *warning.
reports::Document sheetDocument(AppContext& ctx, const clb::journal::PrintSheet& sheet, QString* warning = nullptr);

// Lays out the sheet and shows it in the report preview.
void showSheetPreview(AppContext& ctx, QWidget* parent, const clb::journal::PrintSheet& sheet, const QString& title);

} // namespace clb::ui::kit
