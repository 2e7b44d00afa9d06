#include "ui/shell/TFPassword.h"
#include "core/store/ArchiveSettings.h"
#include "ui/kit/DialogButtons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    setFixedSize(sizeHint());
}

TFPassword::TFPassword(kit::AppContext& ctx, QWidget* parent) : PasswordWindow(ctx, parent)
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
    finish(v);
    password_->setFocus();
}

void TFPassword::BConfermaClick()
{
    bool has = false, right = false;
    if (!kit::guarded(ctx_.prompt, this, [&] {
            store::ArchiveSettings row = ctx_.dm.Impostazioni();
            has = row.hasPassword();
            right = has && row.checkPassword(password_->text(), ctx_.dm.settings().cipherKey);
        }))
        return;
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