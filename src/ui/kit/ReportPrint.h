#pragma once
#include "core/reports/Pagination.h"
#include "core/reports/Progress.h"

class QPrinter;

namespace clb::ui::kit {

// Prints every page on the printer (full page, each page with its own orientation).
// `progress` counts the pages; when it says stop, the print job is aborted and
// the result is false.
bool printReport(const reports::Document& doc, QPrinter& printer, const reports::Progress& progress = {});

} // namespace clb::ui::kit
