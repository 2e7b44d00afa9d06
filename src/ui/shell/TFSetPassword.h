#pragma once
#include "ui/shell/TFPassword.h"

class QLineEdit;

namespace clb::ui::shell {

// "Password archivio": sets, changes or removes the password of the open archive.
class TFSetPassword : public PasswordWindow {
    Q_OBJECT
public:
    explicit TFSetPassword(kit::AppContext& ctx, QWidget* parent = nullptr);

public slots:
    void BConfermaClick() override;

private:
    QLineEdit* old_ = nullptr;
    QLineEdit* new_ = nullptr;
    QLineEdit* confirm_ = nullptr;
};

} // namespace clb::ui::shell