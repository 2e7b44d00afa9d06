#pragma once
#include <QDialog>
#include "ui/kit/AppContext.h"

class QBoxLayout;
class QLabel;
class QLineEdit;

namespace clb::ui::shell {

// What the two password windows share: the fixed-size frame, the key picture,
// masked fields with their captions and the "Conferma"/"Annulla" row.
class PasswordWindow : public QDialog {
    Q_OBJECT
public slots:
    virtual void BConfermaClick() = 0;

protected:
    PasswordWindow(kit::AppContext& ctx, QWidget* parent);
    QLabel* keyPicture(int size);
    // A masked field; a click on its caption focuses it.
    QLineEdit* passwordField(const char* name, QLabel* caption, int minWidth);
    // Adds the button row under the content and fixes the window to its size.
    void finish(QBoxLayout* layout);

    kit::AppContext& ctx_;
};

// The password prompt at the opening of a protected archive; ends with
// kAccepted when the password typed is right.
class TFPassword : public PasswordWindow {
    Q_OBJECT
public:
    static constexpr int kAccepted = 1337;
    explicit TFPassword(kit::AppContext& ctx, QWidget* parent = nullptr);

public slots:
    void BConfermaClick() override;

private:
    QLineEdit* password_ = nullptr;
};

} // namespace clb::ui::shell
