/*
 * Shows a fixed-size modal prompt for the archive password and checks what is typed against the
 * archive through ctx_.dm. The confirm button of the shared confirm/cancel row drives
 * BConfermaClick. That method closes the dialog with kAccepted only on a match; otherwise it
 * empties the field for another try.
 */
#include "ui/shell/UPassword.h"
#include "ui/kit/DialogButtons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "core/store/TDM.h"

namespace clb::ui::shell {

TFPassword::TFPassword(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint), ctx_(ctx)
{
    setObjectName(QStringLiteral("FPassword"));
    setWindowTitle(QStringLiteral("Password"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 12);
    auto* row = new QHBoxLayout;
    auto* pic = new QLabel(this);
    pic->setPixmap(QIcon(QStringLiteral(":/icons/password.png")).pixmap(32, 32));
    row->addWidget(pic);
    auto* label = new QLabel(QStringLiteral("Password"), this);
    row->addWidget(label);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("EPassword"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setMinimumWidth(220);
    label->setBuddy(password_);
    row->addWidget(password_, 1);
    v->addLayout(row);
    // kit::addConfirmCancelRow adds its buttons to v and returns the confirm button, so only that
    // button's click reaches BConfermaClick.
    connect(kit::addConfirmCancelRow(this, v), &QPushButton::clicked, this, &TFPassword::BConfermaClick);
    setFixedSize(sizeHint());
    password_->setFocus();
}

void TFPassword::BConfermaClick()
{
    bool has = false, right = false;
    // Both archive reads run inside kit::guarded. When it returns false, the click ends here with
    // the dialog still open.
    if (!kit::guarded(ctx_.prompt, this, [&] {
            has = ctx_.dm->hasPassword();
            right = has && ctx_.dm->checkPassword(password_->text());
        }))
        return;
    // An archive with no password leaves the dialog open, and checkPassword is not called.
    if (!has)
        return;
    if (right) {
        done(kAccepted);
        return;
    }
    password_->clear();
    password_->setFocus();
}

} // namespace clb::ui::shell
