#pragma once
#include <QDialog>
#include <QStringList>
#include "ui/kit/AppContext.h"

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;

namespace clb::ui::shell {
struct ShellState;

// "Contalibro - Gestione Archivi": lists the archives of the archive folder,
// creates, renames, duplicates, deletes, backs up, restores and opens them.
class TFGestioneArchivi : public QDialog {
    Q_OBJECT
public:
    TFGestioneArchivi(kit::AppContext& ctx, ShellState& state, QWidget* parent = nullptr);

    QString archiveDir() const { return dir_; }
    // The full paths of the listed archives, in list order.
    QStringList paths() const { return paths_; }
    QListWidget* list() const { return list_; }
    // The menu a right click on an item opens.
    QMenu* contextMenu() const { return menu_; }

public slots:
    void listArchives();
    void newArchive();
    void renameArchive();
    void duplicateArchive();
    void deleteArchive();
    void backUpArchive();
    void restoreArchive();
    // "Ripristina": the selected archive's automatic backups, one restored as a new archive.
    void showBackups();
    void openArchive();
    // Opens the archive at this path as "Apri" does the chosen one: the newer-version
    // question and the password prompt included; on success the manager is accepted.
    void openPath(const QString& path);
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // The selected archive's path; empty (after telling the user) when none is.
    QString selectedOrTell();
    QString selectedPath() const;
    // Tells that another program has the archive open, so it cannot be <what>; false when none has.
    bool tellInUse(const QString& path, const QString& what);
    void runNameDialog(int kind, const QString& selected);
    void showContextMenu(const QPoint& pos);

    kit::AppContext& ctx_;
    ShellState& state_;
    QString dir_;
    QStringList paths_;
    QListWidget* list_ = nullptr;
    QMenu* menu_ = nullptr;
};

} // namespace clb::ui::shell