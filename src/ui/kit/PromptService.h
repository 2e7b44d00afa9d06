#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace clb::ui::kit {

enum class PromptIcon { Information, Warning, Question, Critical };
// YesNoDefaultNo: Yes and No with No as the default, for a question whose
// careless Enter must not do the risky thing.
enum class PromptButtons { Ok, YesNo, YesNoCancel, OkCancel, YesNoDefaultNo };
enum class PromptAnswer { Ok, Yes, No, Cancel };

// Every message box and file dialog of the program goes through this service,
// so tests can answer them and record what was asked.
class PromptService {
public:
    virtual ~PromptService() = default;

    virtual PromptAnswer ask(QWidget* parent, const QString& caption, const QString& text,
                             PromptIcon icon, PromptButtons buttons) = 0;
    // Empty result: the user cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                 const QString& filter, const QString& defaultSuffix) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter) = 0;

    // "Attenzione!" with the information icon.
    void info(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("Attenzione!"));
    // What went well: "Informazione" with the information icon.
    void success(QWidget* parent, const QString& text);
    // "Attenzione!" with the warning icon, Yes and No; true for Yes.
    bool confirm(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("Attenzione!"));
    // For what cannot be undone: the warning icon, Yes and No with No as the
    // default, so a careless Enter keeps the data. True for Yes.
    bool confirmDelete(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("Attenzione!"));
    // The question icon, Yes and No; true for Yes.
    bool question(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("Attenzione!"));
    // "Contalibro" with the critical icon: the general error handler's box.
    void error(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("Contalibro"));
};

// The real dialogs: QMessageBox with Italian buttons, QFileDialog.
class DialogPromptService final : public PromptService {
public:
    PromptAnswer ask(QWidget* parent, const QString& caption, const QString& text,
                     PromptIcon icon, PromptButtons buttons) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                         const QString& filter, const QString& defaultSuffix) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter) override;
};

} // namespace clb::ui::kit