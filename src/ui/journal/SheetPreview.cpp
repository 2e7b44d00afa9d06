#include "journal/SheetPreview.h"
#include "kit/PromptService.h"

namespace clb::ui::journal {

void showSheetPreview(AppContext& ctx, QWidget* parent, const clb::journal::PrintSheet& sheet, const QString& title)
{
    Q_UNUSED(sheet);
    Q_UNUSED(title);
    // Interim until the report preview is available.
    ctx.prompt->info(parent, QStringLiteral("Anteprima di stampa non ancora disponibile."));
}

} // namespace clb::ui::journal
