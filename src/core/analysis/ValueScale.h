#pragma once

namespace clb::analysis {

// A value axis for amounts: round bounds, zero included, and a whole-number
// step so that labels without decimals never repeat.
struct ValueScale {
    double min = 0;
    double max = 0;
    double step = 1;
    int ticks = 2;   // labels from min to max, both included
};

// At most maxTicks labels; every value zero (or none) gives 0 to 100.
ValueScale valueScale(double lo, double hi, int maxTicks = 6);

} // namespace clb::analysis
