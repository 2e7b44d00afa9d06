#pragma once
#include "cli/Commands.h"

namespace clb::cli {

// "einvoice FILE|CARTELLA|ZIP...": what electronic invoice files hold, one
// line per invoice and per installment, reading no archive.
Output einvoiceList(const Args& args);

} // namespace clb::cli
