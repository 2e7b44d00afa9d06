#include "ui/kit/LongWork.h"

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
    static Watcher w;
    return w;
}

reports::Progress LongWork::progress()
{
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
    if (!last && lastUpdate_->isValid() && lastUpdate_->elapsed() < kUpdateEveryMs)
        return true;
    lastUpdate_->start();
    if (!dialog_->isVisible()) {
        if (started_->elapsed() < kShowAfterMs || last)
            return true;
        dialog_->show();
    }
    // The bar in percent, whatever the count of steps.
    dialog_->setValue(total > 0 ? int(std::min<qint64>(done, total) * 100 / total) : 0);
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
    const QFileInfo fi(target);
    QTemporaryFile tmp(fi.absolutePath() + QStringLiteral("/.") + fi.completeBaseName() + QStringLiteral("-XXXXXX.")
                       + fi.suffix());
    if (!tmp.open()) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                         .arg(QDir::toNativeSeparators(target), tmp.errorString());
        return WriteOutcome::Failed;
    }
    tmp.close();
    LongWork work(parent, label);
    QString why;
    const bool ok = write(tmp.fileName(), &why, work.progress());
    if (work.cancelled())
        return WriteOutcome::Cancelled;   // the temporary file goes with `tmp`
    if (!ok) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("Impossibile scrivere il file \"%1\".").arg(QDir::toNativeSeparators(target))
                                   : why;
        return WriteOutcome::Failed;
    }
    // The temporary file is private to its owner; the written one reads like any other.
    QFile::setPermissions(tmp.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                         .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno)));
        return WriteOutcome::Failed;
    }
    tmp.setAutoRemove(false);
    return WriteOutcome::Written;
}

QString exportFile(QWidget* parent, PromptService& prompt, FileFolders& folders, const QString& caption,
                   const QString& fileName, const QString& filter, const QString& label, const FileWriter& write,
                   const QString& dir)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const QString proposed = dir.isEmpty() ? folders.proposedPath(suffix, fileName) : QDir(dir).filePath(fileName);
    QString path = prompt.saveFileName(parent, caption, proposed, filter, suffix);
    if (path.isEmpty())
        return {};
    if (!suffix.isEmpty() && QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;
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
        break;
    }
    return {};
}

} // namespace clb::ui::kit
