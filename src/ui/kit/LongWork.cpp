/*
 * Runs long jobs under a progress dialog that stays hidden for the first half second, then updates
 * the bar and serves events. It wraps pagination, file writing and the whole export flow around
 * that dialog. Core code receives progress(), whose callback goes to step(); a false return asks
 * the job to stop. Afterwards, callers read cancelled() to tell a cancelled result from a finished
 * one. exportFile() chains the save dialog, the remembered folder, writeWithProgress() and the
 * closing prompts.
 */
#include "ui/kit/LongWork.h"
#include "core/store/OutputFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include "ui/kit/Files.h"
#include "ui/kit/PromptService.h"

namespace clb::ui::kit {

namespace {
// Milliseconds before the dialog may appear, and the least gap between two bar updates.
constexpr qint64 kShowAfterMs = 500;
constexpr qint64 kUpdateEveryMs = 40;
} // namespace

LongWork::LongWork(QWidget* parent, const QString& label)
    : dialog_(std::make_unique<QProgressDialog>(label, QStringLiteral("Annulla"), 0, 100, parent)),
      started_(std::make_unique<QElapsedTimer>()), lastUpdate_(std::make_unique<QElapsedTimer>())
{
    dialog_->setObjectName(QStringLiteral("FAvanzamento"));
    dialog_->setWindowTitle(QStringLiteral("Contalibro"));
    dialog_->setWindowModality(Qt::ApplicationModal);   // nothing else runs while events are served
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setMinimumWidth(360);
    // It shows when this job decides, not by its own timer.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    dialog_->hide();
    started_->start();
}

LongWork::~LongWork() = default;

LongWork::Watcher& LongWork::watcher()
{
    // One watcher for the whole program, empty unless a test sets it; step() calls it before
    // anything else.
    static Watcher w;
    return w;
}

reports::Progress LongWork::progress()
{
    // The callback holds `this`, so it must not be called after the LongWork is destroyed.
    return [this](qint64 done, qint64 total) { return step(done, total); };
}

void LongWork::setLabel(const QString& label)
{
    dialog_->setLabelText(label);
    dialog_->setValue(0);
}

bool LongWork::cancelled() const
{
    return dialog_->wasCanceled();
}

bool LongWork::step(qint64 done, qint64 total)
{
    if (watcher())
        watcher()(*this, done, total);
    if (cancelled())
        return false;
    const bool last = done >= total;
    // Steps closer than 40 ms apart return at once unless the job is done. The first step always
    // passes, since lastUpdate_ has not been started yet.
    if (!last && lastUpdate_->isValid() && lastUpdate_->elapsed() < kUpdateEveryMs)
        return true;
    lastUpdate_->start();
    if (!dialog_->isVisible()) {
        // Before 500 ms, or when the job ends before the dialog showed, nothing appears, so a
        // short job shows no dialog at all.
        if (started_->elapsed() < kShowAfterMs || last)
            return true;
        dialog_->show();
    }
    // The bar in percent, whatever the count of steps.
    dialog_->setValue(total > 0 ? int(std::min<qint64>(done, total) * 100 / total) : 0);
    // Repaints the windows and lets an "Annulla" click reach the dialog; the application-modal
    // dialog keeps other windows inert meanwhile. Example: 30 of 120 sets the bar to 25 above.
    QApplication::processEvents();
    return !cancelled();
}

std::optional<reports::Document> paginateWithProgress(QWidget* parent, const reports::Layout& layout,
                                                      const reports::ReportData& data, reports::RenderOptions options)
{
    LongWork work(parent, QStringLiteral("Preparazione della stampa…"));
    options.progress = work.progress();
    reports::Document doc = reports::paginate(layout, data, options);
    if (work.cancelled())
        return std::nullopt;
    return doc;
}

WriteOutcome writeWithProgress(QWidget* parent, const QString& label, const QString& target, const FileWriter& write,
                               QString* error)
{
    // The program's one rule for output files: see store/OutputFile.h.
    std::optional<LongWork> work;
    const bool ok = store::writeOutputFileThrough(
        target,
        [&](const QString& path, QString* why) {
            // The LongWork is made only when the writer runs, so its half second counts from the
            // write. It outlives the lambda, so cancelled() can still be read afterwards.
            work.emplace(parent, label);
            return write(path, why, work->progress());
        },
        error);
    if (work && work->cancelled())
        return WriteOutcome::Cancelled;   // the temporary file is gone and the target untouched
    return ok ? WriteOutcome::Written : WriteOutcome::Failed;
}

QString exportFile(QWidget* parent, PromptService& prompt, FileFolders& folders, const QString& caption,
                   const QString& fileName, const QString& filter, const QString& label, const FileWriter& write,
                   const QString& dir)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // An explicit `dir` wins over the folder remembered for this suffix.
    const QString proposed = dir.isEmpty() ? folders.proposedPath(suffix, fileName) : QDir(dir).filePath(fileName);
    QString path = prompt.saveFileName(parent, caption, proposed, filter, suffix);
    if (path.isEmpty())
        return {};
    // Example: "conti" with suffix xlsx becomes "conti.xlsx"; "conti.txt" has a different suffix
    // and becomes "conti.txt.xlsx".
    if (!suffix.isEmpty() && QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;
    // Remembered before writing, so the folder is kept even when the write then fails or is
    // cancelled.
    folders.rememberFolder(suffix, path);
    QString error;
    switch (writeWithProgress(parent, label, path, write, &error)) {
    case WriteOutcome::Written:
        folders.offerToOpen(parent, prompt, path);
        return path;
    case WriteOutcome::Failed:
        prompt.error(parent, error);
        return {};
    case WriteOutcome::Cancelled:
        // A cancelled write returns empty with no message.
        break;
    }
    return {};
}

} // namespace clb::ui::kit
