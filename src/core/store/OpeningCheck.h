#pragma once
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace clb::store {

class Database;

// What the checks of an opening found.
struct CheckFinding {
    // Unfinished: another program kept the archive busy through every
    // attempt, so nothing is known yet.
    enum class Kind { Sound, Damaged, TotalsOff, Unfinished };
    Kind kind = Kind::Sound;
    QString detail;   // the engine's words, for damage
};

// The running totals of every account and type against the sums of its
// movements (one pass over the movements). Sound when they agree or when the
// archive keeps no totals to compare; TotalsOff otherwise.
CheckFinding compareRunningTotals(Database& db);

// The quick check and the totals comparison of an archive trusted at its
// opening, on a read-only connection of its own in a thread of its own, so
// the archive can be shown meanwhile.
struct BackgroundCheckOptions {
    int attempts = 5;                     // each waits out the engine's busy timeout
    std::function<void()> beforeAttempt;  // lets a test take the archive first
};

class BackgroundCheck {
public:
    using Options = BackgroundCheckOptions;
    explicit BackgroundCheck(const QString& path, Options options = {});
    // Stops the check where it is and waits for its thread.
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;

    bool finished() const { return finished_.load(); }
    // Waits for the end of the check.
    CheckFinding wait();

private:
    void run(QString path, Options options);
    // One attempt; false when another program kept the archive busy.
    bool check(const QString& path);
    std::mutex m_;
    sqlite3* running_ = nullptr;   // the check's connection while it may be interrupted
    bool stopping_ = false;
    std::atomic<bool> finished_{false};
    CheckFinding finding_;
    std::thread thread_;
};

} // namespace clb::store
