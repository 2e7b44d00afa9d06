#pragma once
#include <QString>
#include "core/reports/Pagination.h"

namespace clb::ui::analysis {

// Writes a laid-out printout as one .xlsx worksheet, page after page: the
// text items of a line become the cells of a row, placed in columns by their
// left edge. Amounts in the currency format become numbers with a currency
// format, dates become dates, counts and unformatted amounts ("-1234,5")
// become numbers; bold stays bold.
// false with *error set when the file cannot be written.
bool writeDocumentSheet(const reports::Document& doc, const QString& path, const QString& currencySymbol,
                        QString* error = nullptr);

} // namespace clb::ui::analysis
