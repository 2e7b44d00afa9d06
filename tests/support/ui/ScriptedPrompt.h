#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include "ui/kit/PromptService.h"

namespace clb::test {

// Answers message boxes and file dialogs from a script and records every one.
class ScriptedPrompt final : public ui::kit::PromptService {
public:
    struct Asked {
        QString caption;
        QString text;
        ui::kit::PromptIcon icon;
        ui::kit::PromptButtons buttons;
    };
    struct FileAsked {
        QString caption;
        QString proposed;
        QString filter;
    };

    // Answers used in order; when the script runs out: Ok, or No for Yes/No boxes.
    QList<ui::kit::PromptAnswer> answers;
    // File names returned by the file dialogs in order; when empty: cancelled.
    QStringList files;

    QList<Asked> asked;
    QList<FileAsked> filesAsked;

    ui::kit::PromptAnswer ask(QWidget*, const QString& caption, const QString& text,
                         ui::kit::PromptIcon icon, ui::kit::PromptButtons buttons) override;
    QString saveFileName(QWidget*, const QString& caption, const QString& proposedPath,
                         const QString& filter, const QString& defaultSuffix) override;
    QString openFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
    QStringList openFileNames(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;

    QString lastText() const { return asked.isEmpty() ? QString() : asked.last().text; }
    void clear() { answers.clear(); files.clear(); asked.clear(); filesAsked.clear(); }
};

} // namespace clb::test
