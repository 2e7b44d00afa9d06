/*
 * Asks for the password of a protected archive and lets the dialog accept only when it is right.
 * PasswordWindow gives the shared pieces (key picture, masked fields tied to their captions, the
 * button row and the fixed size), and TFPassword lays out one field and a message line. On
 * "Conferma" it reads the archive's settings row and checks the typed text with the cipher key. A
 * right password zeroes the caller's counter of wrong tries and ends with kAccepted. A wrong one
 * raises that counter and may start a one-second timer that counts the wait down in the message
 * line before "Conferma" comes back on.
 */
#include "ui/shell/TFPassword.h"
#include "core/store/ArchiveSettings.h"
#include "ui/kit/DialogButtons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "core/store/TDM.h"

namespace clb::ui::shell {

PasswordWindow::PasswordWindow(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint), ctx_(ctx)
{
}

QLabel* PasswordWindow::keyPicture(int size)
{
    auto* pic = new QLabel(this);
    pic->setPixmap(QIcon(QStringLiteral(":/icons/password.png")).pixmap(size, size));
    return pic;
}

QLineEdit* PasswordWindow::passwordField(const char* name, QLabel* caption, int minWidth)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMinimumWidth(minWidth);
    caption->setBuddy(e);
    return e;
}

void PasswordWindow::finish(QBoxLayout* layout)
{
    connect(kit::addConfirmCancelRow(this, layout), &QPushButton::clicked, this, &PasswordWindow::BConfermaClick);
    // The size is taken only after the button row is in, so the fixed window has room for every
    // row.
    setFixedSize(sizeHint());
}

TFPassword::TFPassword(kit::AppContext& ctx, int& wrongTries, QWidget* parent)
    : PasswordWindow(ctx, parent), wrongTries_(wrongTries)
{
    setObjectName(QStringLiteral("FPassword"));
    setWindowTitle(QStringLiteral("Password"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 12);
    auto* row = new QHBoxLayout;
    row->addWidget(keyPicture(32));
    auto* label = new QLabel(QStringLiteral("Password"), this);
    row->addWidget(label);
    password_ = passwordField("EPassword", label, 220);
    row->addWidget(password_, 1);
    v->addLayout(row);
    // the line is there from the start so the fixed-size window has room for it
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("LMessaggio"));
    message_->setStyleSheet(QStringLiteral("color: #b00020;"));
    message_->setMinimumHeight(message_->fontMetrics().height());
    // The width of the longest message, the 30-second one, keeps any later text from being clipped
    // by the fixed size.
    message_->setMinimumWidth(message_->fontMetrics().horizontalAdvance(
        QStringLiteral("Password errata. Si potrà riprovare tra 30 secondi.")));
    v->addWidget(message_);
    finish(v);
    // The button is found by its object name, so the row built in finish() must keep the name
    // "BConferma".
    confirm_ = findChild<QPushButton*>(QStringLiteral("BConferma"));
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TFPassword::tick);
    password_->setFocus();
}

int TFPassword::waitAfter(int wrongTries)
{
    // a first slip costs nothing; then 1, 2, 4, ... seconds, at most 30
    if (wrongTries < 2)
        return 0;
    // Worked values: 2 tries give 1 s, 3 give 2, 4 give 4, 5 give 8, 6 give 16, and 7 or more give
    // 30. The early check keeps the shift small however large the count grows.
    return wrongTries >= 7 ? 30 : qMin(30, 1 << (wrongTries - 2));
}

void TFPassword::tick()
{
    // The count drops before it is shown, so the text always gives the seconds still to wait. At
    // zero the timer stops and the button comes back.
    if (--secondsLeft_ > 0) {
        message_->setText(secondsLeft_ == 1 ? QStringLiteral("Password errata. Si potrà riprovare tra 1 secondo.")
                                            : QStringLiteral("Password errata. Si potrà riprovare tra %1 secondi.")
                                                  .arg(secondsLeft_));
        return;
    }
    timer_->stop();
    confirm_->setEnabled(true);
    message_->setText(QStringLiteral("Password errata. Riprovare."));
}

void TFPassword::BConfermaClick()
{
    // A wait in progress takes no try, even when the slot is reached while the button is off.
    if (!confirm_->isEnabled())
        return;
    bool has = false, right = false;
    // When the settings cannot be read, the click ends here with no try counted and the window
    // stays open.
    if (!kit::guarded(ctx_.prompt, this, [&] {
            store::ArchiveSettings row = ctx_.dm.Impostazioni();
            has = row.hasPassword();
            right = has && row.checkPassword(password_->text(), ctx_.dm.settings().cipherKey);
        }))
        return;
    // An archive without a password leaves the click with no effect.
    if (!has)
        return;
    if (right) {
        wrongTries_ = 0;
        done(kAccepted);
        return;
    }
    ++wrongTries_;
    password_->clear();
    password_->setFocus();
    secondsLeft_ = waitAfter(wrongTries_);
    if (secondsLeft_ == 0) {
        message_->setText(QStringLiteral("Password errata. Riprovare."));
        return;
    }
    confirm_->setEnabled(false);
    // Example: a second wrong try gives 1 s. The value becomes 2, tick() drops it to 1 and shows
    // "1 secondo", and the next timeout reaches 0 and turns "Conferma" back on.
    ++secondsLeft_;   // tick() counts the first second down at once
    tick();
    timer_->start();
}

} // namespace clb::ui::shell
