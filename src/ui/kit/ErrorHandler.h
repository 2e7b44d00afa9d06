#pragma once
#include <QApplication>
#include <QString>
#include <exception>
#include <utility>
#include "core/store/Database.h"
#include "core/store/RowVersion.h"

class QWidget;

namespace clb::ui::kit {
class PromptService;

// The text the user sees for an error: the engine's message for a DbError,
// what() for anything else.
QString errorText(const std::exception& e);

// Shows an error the way the general handler does: a box captioned
// "Contalibro" with the critical icon. Without a prompt service it falls back
// to the standard error stream, so nothing is ever lost silently.
void showError(PromptService* prompt, QWidget* parent, const QString& text);

// Runs f; an error it throws is shown by the general handler and the program
// goes on. Returns false when f failed. This is the one way a window catches
// an error: wrap the action in it (or let the error reach GuardedApplication,
// which shows it the same way).
template <class F>
bool guarded(PromptService& prompt, QWidget* parent, F&& f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        showError(&prompt, parent, errorText(e));
    }
    return false;
}

// Tells that another program changed or deleted the row an editor saves
// (caption "Attenzione!", warning icon). For a changed row the editor has
// just put the stored values in its fields, and the text says so.
void tellConflict(PromptService& prompt, QWidget* parent, const store::RowConflict& e);

// How an editor's save went: stored; failed (told, the editor stays as it
// was); changed elsewhere (told, the editor now shows the stored values);
// deleted elsewhere (told, nothing left to edit).
enum class SaveOutcome { Saved, Failed, Changed, Deleted };

// Runs an editor's save. A RowConflict is told with tellConflict after
// `reload` (which shows the values now stored; false when the row is gone
// after all, then told as deleted); any other error as guarded() tells it.
template <class F, class R>
SaveOutcome savedOrTold(PromptService& prompt, QWidget* parent, F&& save, R&& reload)
{
    try {
        std::forward<F>(save)();
        return SaveOutcome::Saved;
    } catch (const store::RowConflict& e) {
        if (e.kind() == store::RowConflict::Kind::Changed) {
            bool shown = false;
            if (!guarded(prompt, parent, [&] { shown = std::forward<R>(reload)(); }))
                return SaveOutcome::Failed;
            if (shown) {
                tellConflict(prompt, parent, e);
                return SaveOutcome::Changed;
            }
        }
        tellConflict(prompt, parent, e.kind() == store::RowConflict::Kind::Deleted ? e : e.deleted());
        return SaveOutcome::Deleted;
    } catch (const std::exception& e) {
        showError(&prompt, parent, errorText(e));
    }
    return SaveOutcome::Failed;
}

// The application object with the general error handler: an error escaping
// any slot or event handler reaches the user in the "Contalibro" box and the
// program goes on.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    void setPromptService(PromptService* prompt) { prompt_ = prompt; }
    PromptService* promptService() const { return prompt_; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    PromptService* prompt_ = nullptr;
};

} // namespace clb::ui::kit