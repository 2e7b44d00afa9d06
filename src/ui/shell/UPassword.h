#pragma once
#include <QDialog>
#include "ui/kit/AppContext.h"

class QLineEdit;

namespace clb::ui::shell {

// The password prompt at the opening of a protected archive; ends with
// kAccepted when the password typed is right.
class TFPassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAccepted = 1337;
    explicit TFPassword(kit::AppContext& ctx, QWidget* parent = nullptr);

public slots:
    void BConfermaClick();

private:
    kit::AppContext& ctx_;
    QLineEdit* password_ = nullptr;
};

} // namespace clb::ui::shell