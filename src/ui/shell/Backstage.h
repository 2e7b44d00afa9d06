#pragma once
#include <QWidget>
#include "ui/shell/CommandTable.h"

class QCheckBox;
class QVBoxLayout;

namespace clb::ui::shell {

// The full-window page behind the ribbon's "File" button: "Indietro",
// "Gestione Archivi", "Password", "Impostazioni" and "Chiudi" on the left, the
// settings page with its dialog tiles and the competence check box on the
// right. Every control is bound in the main window's command table.
class Backstage : public QWidget {
    Q_OBJECT
public:
    Backstage(CommandTable& commands, QWidget* parent = nullptr);

    // "Analisi per periodo di competenza" (cxDBCheckBox1).
    QCheckBox* competence() const { return competence_; }
    // The program's settings, under the archive's own.
    void addSettingsPage(QWidget* page);

signals:
    // Esc: back to the ribbon.
    void closeRequested();

private:
    QCheckBox* competence_ = nullptr;
    QVBoxLayout* page_ = nullptr;
};

} // namespace clb::ui::shell
