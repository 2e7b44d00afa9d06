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
// the variables TITOLO and BASE (summaryBasis).
reports::ReportData summaryReportData(const Riepilogo& r, const QString& titolo, const QString& base = QString());

// On the competence basis a movement without a competence period counts in no
// category: those of the period (by their date, transfers and movements of a
// deleted account aside), their number and amounts on the chosen basis.
struct CompetenceLeftOut {
    qint64 movimenti = 0;
    store::Money entrate;
    store::Money uscite;
};
CompetenceLeftOut competenceLeftOut(store::Database& db, const SummaryInputs& in);

// The line that says what a summary counts: "Importi IVA inclusa, per data del
// movimento." and, on the competence basis, what it leaves out.
QString summaryBasis(const SummaryInputs& in, const CompetenceLeftOut& leftOut, const QString& currencySymbol);

} // namespace clb::analysis
