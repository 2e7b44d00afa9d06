#pragma once
#include "core/einvoice/Envelope.h"
#include "core/einvoice/Invoice.h"
#include "core/reports/DataSet.h"
#include "core/reports/Layout.h"

namespace clb::einvoice {

// An invoice as the program prints it: title, the two parties, the lines,
// the VAT summary, the payments and the totals, on A4 pages. Every text
// taken from the file is printed literally, never read as an expression.
reports::Layout invoiceLayout(const Invoice& inv, Signature signature);
reports::ReportData invoiceData(const Invoice& inv);

} // namespace clb::einvoice
