/*
 * Builds an amount axis: the range is widened to hold zero and split into maxTicks-1 gaps, each
 * gap is raised to 1, 2, 5 or 10 times a power of ten, and both bounds are snapped outward to that
 * step.
 */
#include "core/analysis/ValueScale.h"
#include <algorithm>
#include <cmath>

namespace clb::analysis {

ValueScale valueScale(double lo, double hi, int maxTicks)
{
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo <= 0) {
        lo = 0;
        hi = 100;
    }
    maxTicks = std::max(maxTicks, 2);
    // 1, 2 or 5 times a power of ten, never below 1: labels are whole figures
    const double raw = (hi - lo) / (maxTicks - 1);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * mag;
    for (double n : {1.0, 2.0, 5.0}) {
        // For example, -80..1234 with 6 ticks gives raw 262.8 and mag 100, so the step is 500 and
        // the axis runs -500..1500 with 5 ticks.
        if (raw <= n * mag) {
            step = n * mag;
            break;
        }
    }
    step = std::max(step, 1.0);
    ValueScale s;
    s.step = step;
    s.min = std::floor(lo / step) * step;
    s.max = std::ceil(hi / step) * step;
    s.ticks = int(std::lround((s.max - s.min) / step)) + 1;
    return s;
}

} // namespace clb::analysis
