#pragma once
#include <QDialog>
#include "ui/kit/AppContext.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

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
// kAccepted when the password typed is right. A wrong one is said under the
// field, and from the second wrong try in a row "Conferma" waits a growing
// time before it takes the next one (the window stays usable meanwhile).
class TFPassword : public PasswordWindow {
    Q_OBJECT
public:
    static constexpr int kAccepted = 1337;
    // wrongTries counts the wrong passwords in a row and outlives the window,
    // so closing and reopening it does not start the wait from nothing.
    TFPassword(kit::AppContext& ctx, int& wrongTries, QWidget* parent = nullptr);
    // Seconds "Conferma" stays off after that many wrong tries in a row.
    static int waitAfter(int wrongTries);

public slots:
    void BConfermaClick() override;

private:
    void tick();

    int& wrongTries_;
    int secondsLeft_ = 0;
    QLineEdit* password_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace clb::ui::shell
