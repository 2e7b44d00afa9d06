#pragma once
#include <QString>
#include "core/analysis/PeriodSummary.h"
#include "core/reports/DataSet.h"

namespace clb::analysis {

// The six printouts of the summary, in the order of their kinds.
enum class StampaKind { Completo = 0, Conti = 1, CategorieSintetica = 2, Anagrafiche = 3, SaldoGiornaliero = 4,
                        CategorieDettagliata = 5 };

// The built-in layout (":/reports/<name>.json") and the file name the
// preview proposes for the PDF.
QString layoutName(StampaKind k);
QString pdfName(StampaKind k);

// The tables as the printouts read them: data sets "conti", "categorie",
// "movimenti", "anagrafiche" and "giorni" with the tables' field names, and
// the variable TITOLO.
reports::ReportData summaryReportData(const Riepilogo& r, const QString& titolo);

} // namespace clb::analysis
