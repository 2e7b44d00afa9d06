#pragma once
#include "core/duedates/DueDate.h"
#include "core/duedates/DueDateQuery.h"
#include "core/journal/EditorPrint.h"
#include "core/reports/DataSet.h"

namespace clb::duedates {

// The list printout's rows (data set "frxDBDatasetMovimenti", every field of
// the list under its own name, in list order) and its variables PERIODO_SCAD,
// TOT_ENTRATE and TOT_USCITE.
reports::ReportData dueListReportData(const DueResult& result);

// The one-page sheet of a due date as the editor shows it, unsaved edits
// included: layout "scadenza" (or "rep_sc_pers.fr3" beside the program), its
// named boxes and the one row of data set "dati". An empty firm name prints
// as "Movimento".
journal::PrintSheet dueDateSheet(const journal::Firm& firm, const DueDate& d, const QString& conto,
                                 const QString& categoria, const QString& controparte);

} // namespace clb::duedates
