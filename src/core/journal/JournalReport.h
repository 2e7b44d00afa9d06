#pragma once
#include "core/journal/JournalQuery.h"
#include "core/reports/DataSet.h"
#include <memory>

namespace clb::journal {

// The list printout's rows (data set "movimenti") and variables: PERIODO_MOV,
// RIPORTO (the balance label as plain text), TOT_ENTRATE, TOT_USCITE, SALDO.
reports::ReportData journalReportData(const JournalResult& result);
// The same without copying a row: each value is read from `result` when it is
// printed (a long list is printed page by page).
reports::ReportData journalReportData(std::shared_ptr<const JournalResult> result);

} // namespace clb::journal
