#pragma once
#include <QtGlobal>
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

} // namespace clb::reports
