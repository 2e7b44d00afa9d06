#pragma once
#include "core/journal/JournalQuery.h"
#include "core/reports/DataSet.h"

namespace clb::journal {

// The list printout's rows (data set "movimenti") and variables: PERIODO_MOV,
// RIPORTO (the balance label as plain text), TOT_ENTRATE, TOT_USCITE, SALDO.
reports::ReportData journalReportData(const JournalResult& result);

} // namespace clb::journal
