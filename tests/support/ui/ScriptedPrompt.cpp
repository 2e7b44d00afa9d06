/*
 * Answers prompts and file dialogs from queues a test fills in advance, and records every question
 * in asked or filesAsked. Each call takes the first queued answer or file name. When the queue is
 * empty, a prompt gets a default answer and a file dialog gets an empty result. All three file
 * dialogs draw from the one files queue.
 */
#include "ScriptedPrompt.h"

namespace clb::test {

ui::kit::PromptAnswer ScriptedPrompt::ask(QWidget*, const QString& caption, const QString& text,
                                     ui::kit::PromptIcon icon, ui::kit::PromptButtons buttons)
{
    asked.append({caption, text, icon, buttons});
    if (!answers.isEmpty())
        return answers.takeFirst();
    // With nothing queued, an Ok-only prompt is answered Ok, and any other prompt is answered No.
    return buttons == ui::kit::PromptButtons::Ok ? ui::kit::PromptAnswer::Ok : ui::kit::PromptAnswer::No;
}

QString ScriptedPrompt::saveFileName(QWidget*, const QString& caption, const QString& proposedPath,
                                     const QString& filter, const QString&)
{
    filesAsked.append({caption, proposedPath, filter});
    return files.isEmpty() ? QString() : files.takeFirst();
}

QString ScriptedPrompt::openFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter)
{
    filesAsked.append({caption, dir, filter});
    return files.isEmpty() ? QString() : files.takeFirst();
}

QStringList ScriptedPrompt::openFileNames(QWidget*, const QString& caption, const QString& dir, const QString& filter)
{
    filesAsked.append({caption, dir, filter});
    if (files.isEmpty())
        return {};
    // Returns at most one queued file per call, even from a multi-file dialog.
    return {files.takeFirst()};
}

} // namespace clb::test
