#pragma once
#include <QDialog>
#include <vector>
#include "core/store/Backups.h"
#include "ui/kit/AppContext.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace clb::ui::shell {

// "Ripristina": the automatic backups of one archive, newest first, with
// size and movements, and one of them restored as a new archive beside it.
class TFRipristina : public QDialog {
    Q_OBJECT
public:
    // archivePath: the archive whose backups are listed; archiveDir: where
    // the new archive goes.
    TFRipristina(kit::AppContext& ctx, const QString& archivePath, const QString& archiveDir, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    // The archive made by the last restore; empty before one.
    QString restoredPath() const { return restored_; }

public slots:
    void restoreChosen();

private:
    void selectionChanged();
    kit::AppContext& ctx_;
    QString archive_;
    QString dir_;
    QString restored_;
    std::vector<store::backups::Entry> entries_;
    QTableWidget* grid_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* restore_ = nullptr;
};

} // namespace clb::ui::shell
