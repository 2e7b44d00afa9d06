#pragma once
#include "core/analysis/PeriodSummary.h"

namespace clb::store {
class TDM;
}
namespace clb::test {

// The period summary computed row by row, the plain way: an aggregate
// statement per figure of every account, category, contact and day (with
// bound values), the rows appended one by one. Slow on purpose; the tests
// compare the set-based computation with it, and the benchmark measures
// against it.
analysis::Riepilogo referenceSummary(store::TDM& dm, const analysis::SummaryInputs& in);

} // namespace clb::test
