#pragma once
#include <QString>
#include "journal/EditorPrint.h"
#include "kit/AppContext.h"

class QWidget;

namespace clb::ui::journal {

// Shows an editor's printout in the report preview.
void showSheetPreview(AppContext& ctx, QWidget* parent, const clb::journal::PrintSheet& sheet, const QString& title);

} // namespace clb::ui::journal
