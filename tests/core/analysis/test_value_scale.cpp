#include <gtest/gtest.h>
#include <cmath>
#include "core/analysis/ValueScale.h"

using clb::analysis::valueScale;

// Round bounds around the figures, zero included, and a whole step so that
// labels printed without decimals read as distinct figures.
TEST(ValueScale, RoundBoundsAndWholeSteps)
{
    struct Case {
        double lo, hi;
        double min, max, step;
        int ticks;
    };
    const Case cases[] = {
        {0, 0, 0, 100, 20, 6},              // nothing but zeros
        {0, 0.66, 0, 1, 1, 2},              // cents only: no 0,0,0,1,1,1
        {0, 69.5, 0, 80, 20, 5},
        {-30.5, 69.5, -40, 80, 20, 7},
        {-250, -10, -250, 0, 50, 6},        // all negative: zero still shown
        {0, 1512345.67, 0, 2000000, 500000, 5},
        {NAN, 5, 0, 100, 20, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi);
        const auto s = valueScale(c.lo, c.hi);
        EXPECT_DOUBLE_EQ(s.min, c.min);
        EXPECT_DOUBLE_EQ(s.max, c.max);
        EXPECT_DOUBLE_EQ(s.step, c.step);
        EXPECT_EQ(s.ticks, c.ticks);
        EXPECT_DOUBLE_EQ(s.min + (s.ticks - 1) * s.step, s.max);
    }
}
