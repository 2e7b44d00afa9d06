#pragma once
#include <QDialog>
#include "kit/AppContext.h"

class QLineEdit;

namespace clb::ui {

// "Password archivio": sets, changes or removes the password of the open archive.
class TFSetPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFSetPassword(AppContext& ctx, QWidget* parent = nullptr);

public slots:
    void BConfermaClick();

private:
    AppContext& ctx_;
    QLineEdit* old_ = nullptr;
    QLineEdit* new_ = nullptr;
    QLineEdit* confirm_ = nullptr;
};

} // namespace clb::ui
