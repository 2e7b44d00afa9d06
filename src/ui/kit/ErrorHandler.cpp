/*
 * Turns exceptions into messages for the user. errorText picks the text, showError shows it
 * through the prompt service or writes it to stderr, and tellConflict adds a hint when a row was
 * changed elsewhere. GuardedApplication wraps every event delivery so that an exception from a
 * handler is shown rather than ending the program.
 */
#include "ui/kit/ErrorHandler.h"
#include <QWidget>
#include <cstdio>
#include "ui/kit/PromptService.h"

namespace clb::ui::kit {

QString errorText(const std::exception& e)
{
    // DbError is checked first so its own message is used instead of what(); an empty what() gets
    // a generic text.
    if (const auto* db = dynamic_cast<const store::DbError*>(&e))
        return db->message();
    const QString what = QString::fromLocal8Bit(e.what());
    return what.isEmpty() ? QStringLiteral("Errore imprevisto.") : what;
}

void showError(PromptService* prompt, QWidget* parent, const QString& text)
{
    if (prompt) {
        prompt->error(parent, text);
        return;
    }
    std::fprintf(stderr, "Contalibro: %s\n", text.toLocal8Bit().constData());
}

void tellConflict(PromptService& prompt, QWidget* parent, const store::RowConflict& e)
{
    QString text = e.message();
    if (e.kind() == store::RowConflict::Kind::Changed)
        text += QStringLiteral("\nOra la finestra mostra i valori salvati dall'altro programma: rifare le modifiche e "
                               "premere di nuovo Conferma.");
    prompt.ask(parent, QStringLiteral("Attenzione!"), text, PromptIcon::Warning, PromptButtons::Ok);
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // Preferring the active modal dialog puts the box over the window the user is working in.
        // After a caught error, notify reports the event as not handled.
        QWidget* parent = activeModalWidget() ? activeModalWidget() : activeWindow();
        showError(prompt_, parent, errorText(e));
    } catch (...) {
        QWidget* parent = activeModalWidget() ? activeModalWidget() : activeWindow();
        showError(prompt_, parent, QStringLiteral("Errore imprevisto."));
    }
    return false;
}

} // namespace clb::ui::kit
