#pragma once
#include <QDialog>
#include "ui/kit/AppContext.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace clb::ui::shell {

// The name dialog of the archive manager: a new archive, a new name for one,
// or the name of a copy.
class TFEditArchivio : public QDialog {
    Q_OBJECT
public:
    enum Kind { New = 0, Rename = 1, Duplicate = 2 };
    explicit TFEditArchivio(kit::AppContext& ctx, QWidget* parent = nullptr);
    void Enter(int kind, const QString& archiveDir, const QString& selectedPath = QString());

public slots:
    void BConfermaClick();

private:
    void refuse(const QString& text, bool warning = false);
    kit::AppContext& ctx_;
    int kind_ = New;
    QString dir_;
    QString selected_;
    QLabel* title_ = nullptr;
    QLineEdit* name_ = nullptr;
};

} // namespace clb::ui::shell