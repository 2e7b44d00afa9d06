#pragma once
#include <QString>
#include "core/reports/Pagination.h"
#include "core/reports/XlsxSheet.h"

namespace clb::reports {

// A laid-out printout as one worksheet of its data: page headers and footers
// left out, a table's headings reprinted on later pages written once, a blank
// row before each table's headings. The text items of a line become the cells of a row, placed
// in columns by their left edge (right-aligned items by their right edge, so
// a figure sits under its heading). Amounts in the currency format become
// numbers with the currency format, dates become dates, counts and
// unformatted amounts ("-1234,5") become numbers; bold stays bold. No caption
// row; each column as wide as the room to the next one.
XlsxSheet documentSheet(const Document& doc, const QString& name, const QString& currencySymbol);

} // namespace clb::reports
