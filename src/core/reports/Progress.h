#pragma once
#include <QtGlobal>
#include <algorithm>
#include <functional>

namespace clb::reports {

// Told how far a long job has got (`done` of `total` steps, `total` at the end);
// returns false to stop the job. Writers that take one stop early, leave no file
// behind and report failure.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// True to go on: no callback, or the callback says so.
inline bool goOn(const Progress& progress, qint64 done, qint64 total)
{
    return !progress || progress(done, total);
}

// One phase of a job told in thousandths: the phase's own steps fill the span
// [from, to) of `whole`, so the bar runs once across all phases.
inline Progress phase(const Progress& whole, qint64 from, qint64 to)
{
    if (!whole) return {};
    return [whole, from, to](qint64 done, qint64 total) {
        const qint64 at = total > 0 ? from + (to - from) * std::clamp<qint64>(done, 0, total) / total : from;
        return whole(at, 1000);
    };
}

} // namespace clb::reports
