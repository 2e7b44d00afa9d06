#pragma once
#include <QString>
#include "core/analysis/PeriodSummary.h"
#include "core/analysis/StampaKind.h"
#include "core/reports/DataSet.h"

namespace clb::analysis {

// The built-in layout (":/reports/<name>.json") and the file name the
// preview proposes for the PDF.
QString layoutName(StampaKind k);
QString pdfName(StampaKind k);

// The tables as the printouts read them: data sets "conti", "categorie",
// "movimenti", "anagrafiche" and "giorni" with the tables' field names, and
// the variable TITOLO.
reports::ReportData summaryReportData(const Riepilogo& r, const QString& titolo);

} // namespace clb::analysis
