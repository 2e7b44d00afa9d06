#pragma once
#include <QDialog>
#include "kit/AppContext.h"

class QLineEdit;

namespace clb::ui {

// The password prompt at the opening of a protected archive; ends with
// kAccepted when the password typed is right.
class TFPassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAccepted = 1337;
    explicit TFPassword(AppContext& ctx, QWidget* parent = nullptr);

public slots:
    void BConfermaClick();

private:
    AppContext& ctx_;
    QLineEdit* password_ = nullptr;
};

} // namespace clb::ui
