#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include "core/reports/Pagination.h"
#include "core/reports/Progress.h"

class QElapsedTimer;
class QProgressDialog;
class QWidget;

namespace clb::ui::kit {

// A job that may take a while (printouts, exports): once it has run for half a
// second a progress dialog with "Annulla" shows, and from then on the windows
// keep repainting. Hand progress() to the core writers; they stop when the
// user cancels.
//
//   LongWork work(this, QStringLiteral("Esportazione in corso…"));
//   reports::writeXlsx(sheet, path, &error, work.progress());
//   if (work.cancelled()) ...
class LongWork {
public:
    LongWork(QWidget* parent, const QString& label);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    reports::Progress progress();
    // The next phase of the same job: a new caption, the bar from the start.
    void setLabel(const QString& label);
    bool cancelled() const;
    QProgressDialog* dialog() const { return dialog_.get(); }

    // Tests: sees every step of every job (and may cancel it through the dialog).
    using Watcher = std::function<void(LongWork& work, qint64 done, qint64 total)>;
    static Watcher& watcher();

private:
    bool step(qint64 done, qint64 total);

    std::unique_ptr<QProgressDialog> dialog_;
    std::unique_ptr<QElapsedTimer> started_;
    std::unique_ptr<QElapsedTimer> lastUpdate_;
};

// Lays the report out under a LongWork; nothing when the user cancelled.
std::optional<reports::Document> paginateWithProgress(QWidget* parent, const reports::Layout& layout,
                                                      const reports::ReportData& data, reports::RenderOptions options);

// Writes `target` under a LongWork through a temporary file in the same
// folder, renamed over the target once complete: a cancelled or failed write
// leaves no file and an existing target untouched.
enum class WriteOutcome { Written, Cancelled, Failed };
using FileWriter = std::function<bool(const QString& path, QString* error, const reports::Progress& progress)>;
WriteOutcome writeWithProgress(QWidget* parent, const QString& label, const QString& target, const FileWriter& write,
                               QString* error);

class FileFolders;
class PromptService;

// The whole export of a file: the save dialog (`caption`, `filter`) proposing
// `fileName` in `dir`, or where files of this suffix went last, or the
// documents folder (as `folders` keep them); the suffix added when the name has none; the write under a
// LongWork; then where it went, with the offer to open it. The path written,
// or empty when the user cancelled (no file left) or the write failed (told
// in the error box).
QString exportFile(QWidget* parent, PromptService& prompt, FileFolders& folders, const QString& caption,
                   const QString& fileName, const QString& filter, const QString& label, const FileWriter& write,
                   const QString& dir = QString());

} // namespace clb::ui::kit
