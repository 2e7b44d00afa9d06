#pragma once
#include "core/reports/Pagination.h"

class QPrinter;

namespace clb::ui::kit {

// Prints every page on the printer (full page, each page with its own orientation).
bool printReport(const reports::Document& doc, QPrinter& printer);

} // namespace clb::ui::kit
