#pragma once
#include <QDialog>
#include "core/journal/Attachments.h"
#include "ui/kit/AppContext.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QFileSystemWatcher;

namespace clb::ui::journal {

// The attachments of one movement ("FAllegati"): the files of its folder,
// added with "Importa", removed with "Elimina", opened with a double click.
class TFAllegati : public QDialog {
    Q_OBJECT
public:
    TFAllegati(kit::AppContext& ctx, const QString& folder, QWidget* parent = nullptr);

    void BAllegatiClick();   // Importa
    void cxButton2Click();   // Elimina
    // Lists the folder again; the list always shows what is on disk.
    void refresh();
    QStringList shownFiles() const;

private:
    void openItem(QListWidgetItem* item);
    kit::AppContext& ctx_;
    clb::journal::Attachments att_;
    QListWidget* cxShellListView1;
    QPushButton* BAllegati;
    QPushButton* cxButton2;
    QPushButton* BAnnulla;
    QFileSystemWatcher* watcher_;
};

} // namespace clb::ui::journal
