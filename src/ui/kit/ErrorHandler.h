#pragma once
#include <QApplication>
#include <QString>
#include <exception>
#include <utility>
#include "core/store/Database.h"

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