#pragma once
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <limits>

namespace clb::test {

// How many times longer `run(large)` takes than `run(small)`, each the best of
// `tries` runs so that a busy machine's pauses count less. A cost that grows
// with the size gives about large/small; one that grows with its square gives
// the square of that. Tests bound this ratio, never a time in milliseconds.
inline double growth(const std::function<void(int)>& run, int small, int large, int tries = 2)
{
    auto best = [&](int n) {
        qint64 b = std::numeric_limits<qint64>::max();
        for (int i = 0; i < tries; ++i) {
            QElapsedTimer t;
            t.start();
            run(n);
            b = std::min(b, t.nsecsElapsed());
        }
        return std::max<qint64>(b, 1);
    };
    const double s = double(best(small));
    return double(best(large)) / s;
}

} // namespace clb::test
