/*
 * Checks an archive for damage on a worker thread and compares its stored running totals with its
 * movements. The constructor starts the thread at run, which calls check up to options.attempts
 * times, each time after options.beforeAttempt when that is set. check opens its own read-only
 * connection, runs quick_check and then compareRunningTotals, and stores the result in finding_.
 * running_ holds the open handle under m_, so the destructor can set stopping_, interrupt the
 * statement and join. wait blocks until the thread ends.
 */
#include "core/store/OpeningCheck.h"
#include <sqlite3.h>
#include "core/store/Database.h"
#include "core/store/Upgrade.h"

namespace clb::store {

CheckFinding compareRunningTotals(Database& db)
{
    CheckFinding f;
    if (!hasRunningTotals(db))
        return f;
    try {
        // Totals less movements, by account and type: any remainder is a difference.
        const bool differ = db.scalar(QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM ("
            " SELECT ID_conto, tipo_movimento, centesimi AS c FROM %1"
            " UNION ALL SELECT ID_conto, tipo_movimento, -COALESCE(cents(importo), 0) FROM contalibro"
            "  WHERE ID_conto IS NOT NULL AND tipo_movimento IN (0, 1))"
            " GROUP BY ID_conto, tipo_movimento HAVING SUM(c) <> 0)").arg(QLatin1String(kRunningTotalsTable)))
                                .toLongLong() != 0;
        if (differ)
            f.kind = CheckFinding::Kind::TotalsOff;
    } catch (const DbError& e) {
        // Sums past 64-bit cents cannot be compared; the totals are then not used anyway.
        if (e.message() != QString::fromUtf8(AmountTooLarge().what()))
            throw;
    }
    return f;
}

BackgroundCheck::BackgroundCheck(const QString& path, Options options)
    : thread_([this, path, options = std::move(options)] { run(path, options); })
{
}

BackgroundCheck::~BackgroundCheck()
{
    {
        std::lock_guard lock(m_);
        stopping_ = true;
        if (running_)
            sqlite3_interrupt(running_);
    }
    if (thread_.joinable())
        thread_.join();
}

CheckFinding BackgroundCheck::wait()
{
    if (thread_.joinable())
        thread_.join();
    return finding_;
}

void BackgroundCheck::run(QString path, Options options)
{
    // Another program's save makes it wait; a long one makes it try again, and
    // one that outlasts every attempt leaves the check unfinished, never sound.
    finding_.kind = CheckFinding::Kind::Unfinished;
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        if (options.beforeAttempt)
            options.beforeAttempt();
        if (check(path))
            break;
        std::lock_guard lock(m_);
        if (stopping_)
            break;
    }
    finished_ = true;
}

bool BackgroundCheck::check(const QString& path)
{
    CheckFinding f;
    try {
        Database db;
        db.open(path, Database::Access::ReadOnly, true);
        {
            std::lock_guard lock(m_);
            // Under m_, the destructor either finds this handle and interrupts it, or has already
            // set stopping_, in which case no handle is published.
            if (!stopping_)
                running_ = db.handle();
        }
        const QString ok = db.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        if (ok != QLatin1String("ok")) {
            f.kind = CheckFinding::Kind::Damaged;
            f.detail = ok;
        } else {
            f = compareRunningTotals(db);
        }
        std::lock_guard lock(m_);
        running_ = nullptr;
    } catch (const DbError& e) {
        std::lock_guard lock(m_);
        running_ = nullptr;
        // Extended codes are reduced to their primary code. Busy or locked returns false, so run
        // tries again.
        const int code = e.code() & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return false;
        // Stopped on purpose: nothing was found.
        if (!stopping_ && code != SQLITE_INTERRUPT) {
            f.kind = CheckFinding::Kind::Damaged;
            f.detail = e.detail().isEmpty() ? e.message() : e.detail();
        }
    }
    finding_ = f;
    return true;
}

} // namespace clb::store
