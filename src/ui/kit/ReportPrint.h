#pragma once
#include "core/reports/PagedReport.h"
#include "core/reports/Pagination.h"
#include "core/reports/Progress.h"

class QPrinter;

namespace clb::ui::kit {

// Prints every page on the printer (full page, each page with its own orientation).
// `progress` counts the pages; when it says stop, the result is false and the
// print job is aborted. A preview's printer only stops drawing: aborting the
// preview's recorder frees its pages, and the preview frees them again.
enum class PrintTarget { Printer, Preview };
bool printReport(const reports::Document& doc, QPrinter& printer, const reports::Progress& progress = {},
                 PrintTarget target = PrintTarget::Printer);
// Pages `from`..`to` (0-based) of a laid-out source, one page in memory at a time.
bool printReport(const reports::PageSource& pages, int from, int to, QPrinter& printer,
                 const reports::Progress& progress = {}, PrintTarget target = PrintTarget::Printer);

} // namespace clb::ui::kit
